// The rack ("Rack"): a scrolling container that stacks its children (panes
// of modules or modulation sources) one under the other in child order. The
// children belong to 32 named units by their layer masks; a unit is shown or
// hidden by name (message 35 follows the modulation sources in use), the
// children of the shown units are animated to their places on every tick,
// children that scroll out are hidden, and a 12-pixel strip on the right
// edge shows the scroll bar and scrolls by dragging, as the wheel does.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_Rack : public AM_ViewControl
{
public:
    using AM_ViewControl::addChild;

    static constexpr int32_t kUnits = 32;
    static constexpr size_t kUnitNameBytes = 32; // 31 characters and the zero
    // A selected unit keeps its whole name (any unit name fits), so that
    // what message 78 announces matches the panes' layer names.
    static constexpr size_t kSelectedUnitBytes = kUnitNameBytes;
    static constexpr float kStripWidth = 12.0f;
    static constexpr float kThumbWidth = 10.0f;
    static constexpr float kInset = 6.0f;
    static constexpr float kSnapDistance = 10.0f;
    static constexpr float kWheelStep = 30.0f;
    static constexpr float kMoveFactor = 0.75f;
    static constexpr float kIdleFactor = 0.35f;
    // Select modes.
    static constexpr int32_t kSelectNone = 0;
    static constexpr int32_t kAutoScroll = 1;
    static constexpr int32_t kSelectedOnTop = 2;
    // showUnit modes.
    static constexpr int32_t kHide = 0;
    static constexpr int32_t kShow = 1;
    static constexpr int32_t kSelect = 2;

    AM_View_Rack(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Rack"; }
    // 35 (a unit's source in or out of use), 59 (adopt a selected control
    // onto a unit), 67 (a rename ended), 74 (view initialised), 78 (a name
    // selected elsewhere), 99 (a member asks for its unit); every message
    // also goes to the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    // Scrolls while the content is taller than the rack; never passed on.
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    // Saves the clip (restored after the children) and draws the background
    // and the scroll bar.
    void draw(AM_Context* context) override;
    void drawDecorations(AM_Context* context) override;
    void drawAfterChildren(AM_Context* context) override;
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    // A mask of all ones puts the child on a new unit.
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void setCurrentLayer(int32_t layer) override;
    const char* getLayerName(int32_t index) const override;
    void addLayer() override;
    void outputControl(std::string* out) override;
    // "layer" lines name units 0 to 31; longer names are cut to 31
    // characters and ids outside 0..31 are logged and ignored.
    void setProperty(const char* name, int32_t id, const char* value) override;

    // Lays out, animates and scrolls the children of the shown units.
    virtual void arrangeUnits();
    // Shows (1), hides (0) or selects (2) the unit of that name.
    virtual void showUnit(const char* unitName, int32_t mode);

    uint32_t getShownMask() const { return shownMask; }
    float getScrollOffset() const { return scrollOffset; }
    float getContentHeight() const { return contentHeight; }
    float getAnimFactor() const { return animFactor; }
    bool doesContentFit() const { return contentFits != 0; }
    int32_t getSelectMode() const { return selectMode; }
    const char* getSelectedUnit() const { return selectedUnit; }
    bool isMovable() const { return movable != 0; }
    bool isHideOnInit() const { return hideOnInit != 0; }
    bool allowsSwapping() const { return allowSwapping != 0; }
    // The first unit of that name, or -1.
    int32_t findUnit(const char* unitName) const;
    // The thumb of the scroll bar (nothing while the content fits).
    bool getThumbRect(AM_Rect& thumb) const;

private:
    // The rack's own menu (tag 0): the two select modes.
    bool buildViewMenu(const AM_Point& point);
    float lowestOffset() const { return bounds.h - contentHeight; }
    void clampOffset();
    // Step 5 of a selection: scroll the unit's children into view or move
    // them to the top.
    void bringUnitIntoView(uint32_t bit);
    // A move or visibility change of a child, with its redraws kept inside
    // the rack.
    void moveChild(AM_ViewControl* child, float dx, float dy, bool siblings);
    void showChild(AM_ViewControl* child, bool show);
    void adoptSelected(AM_ViewControl* sender, uint32_t mask);

    char unitNames[kUnits][kUnitNameBytes] = {};
    // The unit whose name a text input edits in place (-1: none), and its
    // name when the input began.
    int32_t renamedUnit = -1;
    char renamedUnitBefore[kUnitNameBytes] = {};
    uint32_t shownMask = kAllLayers;
    uint8_t movable = 0;
    uint8_t allowSwapping = 1;
    uint8_t hideOnInit = 0;
    uint8_t contentFits = 0;
    float contentHeight = 0.0f;
    float scrollOffset = 0.0f;
    float animFactor = kMoveFactor;
    AM_Point lastMousePoint;
    int32_t selectMode = kAutoScroll;
    char selectedUnit[kSelectedUnitBytes] = {};
    // The context whose clip draw saved, restored after the children.
    AM_Context* clippedContext = nullptr;
};
