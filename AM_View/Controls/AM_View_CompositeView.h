// The composite view (skin type "CompositeView"): a skin-editing viewer that
// shows one of the skin's graphics at a time, fitted into the control, steps
// through the graphics and sets the graphic's six colour adjustments from
// sliders bound to its listener ports; adjustments are copied and pasted
// between graphics through a process-wide buffer.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_ViewControl.h"

#include <array>
#include <cstdint>

class AM_CompositeView : public AM_ViewControl
{
public:
    // Listener ports.
    static constexpr int32_t kPrevPort = 0;
    static constexpr int32_t kNextPort = 1;
    static constexpr int32_t kBackgroundPort = 2;
    static constexpr int32_t kValuePort = 3;
    static constexpr int32_t kFirstAdjustmentPort = 4; // adjustment n on port 4 + n
    static constexpr int32_t kListenerPorts = 10;
    // Menu items (index in the command's high half, kind 5).
    static constexpr int32_t kCopyAdjustments = 1;
    static constexpr int32_t kPasteAdjustments = 2;
    static constexpr int32_t kResetAdjustments = 3;
    static constexpr int32_t kCopyGraphic = 4;
    static constexpr int32_t kEditCopied = 5;
    // The item kind of the graphics submenus.
    static constexpr int32_t kGraphicItem = 4;
    static constexpr int32_t kKeyLeft = AM_ProgramKey::kKeyLeft;
    static constexpr int32_t kKeyRight = AM_ProgramKey::kKeyRight;

    // The travel a bound slider is given for one adjustment.
    struct SliderSetup
    {
        float minimum;
        float maximum;
        float defaultValue;
        float step;
    };
    static const std::array<SliderSetup, AM_Graphic::kAdjustments>& sliderSetups();

    // Named "CompositeView <id>", no graphic, background and frame 0.
    AM_CompositeView(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "CompositeView"; }

    void listenerValueChanged(int32_t k, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // A left press steps forward; the context gesture opens the menu.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    // Arrow left and right step back and forward.
    bool requestValueEntry(int32_t key, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;

    // The next (previous) top-level graphic of the skin after the edited
    // one, wrapping to the first (last).
    void nextGraphic();
    void previousGraphic();
    // Gives each bound adjustment slider its travel and the edited graphic's
    // summed adjustment (0 without a graphic).
    void syncAdjustmentSliders();
    // Makes the graphic the edited one: sliders, caption, redraw.
    void setEditGraphic(AM_Graphic* graphic);

    // The rectangle the graphic is painted in: the natural size shrunk to
    // the width, then to the height, never enlarged, rounded and centred.
    static AM_Rect fitRect(const AM_Rect& bounds, float width, float height);

    AM_Graphic* getEditGraphic() const { return editGraphic; }
    float getBackgroundLevel() const { return background; }
    float getFramePosition() const { return framePosition; }
    // The process-wide copied adjustment set.
    static bool hasCopiedAdjustments();
    static const std::array<float, AM_Graphic::kAdjustments>& copiedAdjustments();
    static void clearCopiedAdjustments();

private:
    void showMenu(const AM_Point& point);
    // The graphic's six own adjustments, as one step of the history.
    void writeAdjustments(const float (&values)[AM_Graphic::kAdjustments], const char* stepName);

    AM_Graphic* editGraphic = nullptr;
    float background = 0.0f;
    float framePosition = 0.0f;
    // Set while the sliders are told the values, so that their echo through
    // the listener ports does not write the summed value back.
    bool syncing = false;
};
