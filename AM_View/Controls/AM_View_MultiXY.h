// The multi XY pad of the skin ("MultiXY"): four round handles, each moving
// its own X and Y parameter. One handle is focused (shared with the engine
// through the focus port), handles can be disabled through their state
// ports, and the engine can fill the pad's context menu through a block of
// 32-byte records whose chosen command word goes back through a 4-byte
// command block.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <vector>

namespace AM_Menu
{
class Menu;
}

// One record of the engine's menu block.
struct AM_MultiXYMenuRecord
{
    static constexpr uint32_t kLevelsShift = 8;
    static constexpr uint32_t kLevelsMask = 0x700;
    static constexpr uint32_t kSubMenu = 0x800;
    static constexpr uint32_t kSeparator = 0x2000;
    static constexpr uint32_t kEnd = 0x8000;
    static constexpr int32_t kTextBytes = 28;
    static constexpr int32_t kRecordBytes = 32;

    uint32_t command = 0;
    char text[kTextBytes] = {};
};

class AM_View_MultiXY : public AM_ViewControl
{
public:
    static constexpr int32_t kHandles = 4;
    static constexpr int32_t kFocusPort = 0;
    static constexpr int32_t kMenuPort = 3 * kHandles + 1;
    static constexpr int32_t kCommandPort = 3 * kHandles + 2;
    static constexpr int32_t kPortCount = 3 * kHandles + 3;
    enum State : int32_t
    {
        kDisabled = 0,
        kNormal = 1,
        kFocused = 2,
        kAbsent = 3,
    };

    AM_View_MultiXY(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    static constexpr int32_t statePort(int32_t h) { return 1 + h; }
    static constexpr int32_t xPort(int32_t h) { return kHandles + 1 + 2 * h; }
    static constexpr int32_t yPort(int32_t h) { return kHandles + 2 + 2 * h; }
    // "+05.0/-12.0" for 5 and -12.
    static void formatHint(float x, float y, char* text, size_t bytes);
    // Appends the records of an engine menu block to the menu: at most
    // bytes / 32 records, each text read within its 28 bytes, and never
    // more levels closed than were opened.
    void addEngineMenu(AM_Menu::Menu& menu, const uint8_t* block, size_t bytes);

    const char* getTypeName() const override { return "MultiXY"; }
    // A handle's X or Y moved while the header shows the handle (its name
    // "X/Y1" .. "X/Y4" and both values) updates the header.
    void setParameterValue(int32_t i, const void* value) override;
    bool isMidiLearnable() const override { return true; }
    // The pad begins the host's gestures itself, for the two parameters of
    // the handle a press grabs: the base would begin them for every
    // handle's parameters (and for a press beside the handles), and a host
    // in a touch mode would write automation of parameters nobody moved.
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    // A handle names its X; a press beside the handles moves the focus at
    // most, and names the focus port.
    int32_t portAtPoint(const AM_Point& point) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    // A notch focuses the next (or previous) handle in the normal state.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // The wheel moves the focus only: the wheel's gesture and undo record
    // hold the focus port.
    bool wheelMovesPort(int32_t port) const override { return port == kFocusPort; }
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    int32_t handleState(int32_t h);
    int32_t focusedHandle();
    // The handles in drawing order; the last is drawn on top.
    std::vector<int32_t> drawingOrder();
    int32_t hitTest(const AM_Point& point);
    // The handle's centre, relative to the control.
    AM_Point handlePosition(int32_t h);
    void setHandle(int32_t h, float x, float y);
    // Sends the command word to the "Command" port.
    void callCommand(uint32_t command, const char* text);
    float getHandleRadius() const { return handleRadius; }

private:
    bool readPort(int32_t port, float& out);
    void focus(int32_t h);
    void focusSingleHandle();
    // The header "X/Yn" with the handle's values, and whether the header
    // shows this pad's handle now.
    void showHint(int32_t h, float x, float y);
    bool hintShowsHandle(int32_t h);
    bool showContextMenu(const AM_Point& point, uint32_t modifiers);
    void axisRange(int32_t port, float& minimum, float& maximum, float& fallback);

    float handleRadius = 10.0f;
    float borderOffset = 0.0f;
    uint8_t allowDisable = 0;
    uint32_t focused = 0;
    uint8_t handleDragging = 0;
    uint8_t fine = 0;
    int32_t dragHandle = -1;
    // The gestures of the grabbed handle's X and Y.
    AM_PortGestures gestures;
    AM_Point positionAtPress;
    AM_Point pressPoint;
    float xAtPress = 0.0f;
    float yAtPress = 0.0f;
};
