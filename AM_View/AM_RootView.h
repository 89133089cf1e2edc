// The root view "root": the control under which a skin places its panes,
// and the skin editor's drawing aids and settings: the snapping grid, the
// cloning mode, the clone array count and the inspector's transform fields.
// Its context menu is the skin editor's main menu.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_RootView : public AM_ViewControl
{
public:
    static constexpr int32_t kCloneModes = 19; // the menu offers the first 18
    static constexpr int32_t kOfferedCloneModes = 18;
    static constexpr int32_t kFirstSpacing = 8;
    static constexpr int32_t kLastSpacing = 32;
    // Half the distance within which a coordinate snaps onto a grid line.
    static constexpr float kSnapDistance = 8.0f;

    // Named "root", a container in edit mode, locked and not resizable.
    AM_RootView(AM_ViewMan* viewMan, const AM_Rect& rect);

    // 40 writes the properties even when not editable; 64 toggles the grid;
    // 74 binds the skin editor's inspector fields to the settings.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // No type: the skin writer writes no line for the root view.
    const char* getTypeName() const override { return nullptr; }
    // A listener's provider changed: the view is drawn again.
    void listenerValueChanged(int32_t k, const void* value) override;
    // Tells every control (message 77) and takes no press.
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void drawDecorations(AM_Context* context) override;
    // The grid, in edit mode with the grid on.
    void drawAfterChildren(AM_Context* context) override;
    // The offset to the nearest grid line for each coordinate less than 8
    // past one; whether y snapped, else whether x did. False with the grid
    // off.
    virtual bool snapToGrid(const AM_Point& point, AM_Point& offset);

    int32_t getGridSpacing() const { return gridSpacing; }
    void setGridSpacing(int32_t pixels) { gridSpacing = pixels; }
    bool isGridOn() const { return gridOn != 0; }
    void setGridOn(bool on) { gridOn = on ? 1 : 0; }
    int32_t getCloneArrayCount() const { return cloneArrayCount; }
    void setCloneArrayCount(int32_t count) { cloneArrayCount = count; }
    // The inspector's transform fields: offsets in units, scales in percent.
    struct Transform
    {
        int32_t xOffset = 0;
        int32_t yOffset = 0;
        int32_t xScalePercent = 100;
        int32_t yScalePercent = 100;
    };
    Transform getTransform() const { return {transformX, transformY, transformW, transformH}; }
    void setTransform(const Transform& t)
    {
        transformX = t.xOffset;
        transformY = t.yOffset;
        transformW = t.xScalePercent;
        transformH = t.yScalePercent;
    }
    // The cloning-mode names (32 characters each, process-wide).
    static const char* getCloneModeName(int32_t index);

private:
    void toggleGrid();

    int32_t gridSpacing = 20;
    int32_t gridOn = 0;
    int32_t cloneArrayCount = 8;
    int32_t transformX = 0;
    int32_t transformY = 0;
    int32_t transformW = 100;
    int32_t transformH = 100;
};
