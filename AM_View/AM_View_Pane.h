// The container controls of a skin: the pane, which shows one of up to 32
// named layers of its children at a time, draws a background per layer,
// can be moved, collapsed, reordered inside a rack, raised above the tree
// as an overlay and rendered through an off-screen buffer; and the surface,
// a child of a pane that divides that rendering into sections with their
// own compositing. AM_View_OverlayState hides three named overlay panes for
// the time a drag or another pane is shown.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>

class AM_View_Pane : public AM_ViewControl
{
public:
    using AM_ViewControl::addChild;
    static constexpr int32_t kMaxLayers = 32;
    static constexpr int32_t kLayerNameBytes = 32; // 31 characters and the zero
    static constexpr uint32_t kNoHighlight = 32;
    // Compositing modes of a surface.
    static constexpr uint32_t kSwitchBlendMode = 0;
    static constexpr uint32_t kOffscreenBuffer = 1;
    static constexpr uint32_t kLiveDrawing = 2;

    // Named "Pane <id>", a container with one layer "Layer 1" of the
    // layers "Layer 1" to "Layer 32", slots as the type declares them.
    AM_View_Pane(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_Pane() override;

    // The factories of the types "Pane", "CollPane" and "RoundedPane".
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* createCollapsible(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* createRounded(AM_ViewMan* viewMan, const AM_Rect& rect);

    // ------------------------------------------------ control face
    // 59 adopts the sender, 67 ends the rename of the current layer, 74
    // hides a hideOnInit pane, 78 follows the hint text, 100 switches to a
    // layer that shows the sender.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // "CollPane" while collapsible, else "Pane".
    const char* getTypeName() const override;
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void notifyParent(AM_ViewControl* child) override;
    // Port 0 selects the layer, the value truncated toward zero.
    void setParameterValue(int32_t i, const void* value) override;
    // Whatever the index: the background of the current layer.
    void setGraphic(AM_Graphic* graphic, int32_t index) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    // Polls a display-only layer parameter, rounded to the nearest layer.
    void timer() override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void draw(AM_Context* context) override;
    void drawDecorations(AM_Context* context) override;
    // In edit mode, "<name> - Layer <layer + 1>" over the control (the
    // decoration of panes and racks).
    static void drawLayerCaption(const AM_ViewControl& control, AM_Context* context, int32_t layer);
    void paintOverlay(AM_Context* context, const AM_Rect& clip) override;
    bool coversRect(const AM_Rect& rect) override;
    void paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls, bool decorations,
                   bool siblings) override;
    AM_Context* getOffscreenContext() override { return offscreen; }
    void showForLayer(bool show, uint32_t layerBits, bool siblings) override;
    void boundsChanged() override;
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;
    // A mask of all ones puts the child on the current layer.
    void addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent) override;
    void setCurrentLayer(int32_t index) override;
    const char* getLayerName(int32_t index) const override;
    void addLayer() override;
    // The copy takes the layers (count, names, the graphics of layers 1 and
    // up and the names kept for them), the flags the save writes, the
    // collapse state and the current layer, on which the copies of the
    // children then show.
    void cloned(AM_ViewControl* copy) override;
    void outputControl(std::string* out) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    // The blend-mode names as a property's choice list (shared with the
    // surface).
    static const AM_PropertyName* blendModeChoices();

    // --------------------------------------------------- the pane's own
    // Selects the layer; an index outside the layers selects layer 0.
    void selectLayer(int32_t index);
    virtual void setCollapsible();
    // Replaces the buffer with a new one of the pane's size.
    virtual void addOffScreenContext();
    // Names a layer (31 characters at most); an index outside 0..31 is
    // refused with a log line.
    virtual void setLayerName(int32_t index, const char* layerName);

    bool isCollapsible() const { return collapsible != 0; }
    bool isCollapsed() const { return collapsed != 0; }
    bool isMovable() const { return movable != 0; }
    bool isRackMember() const { return rackMember != 0; }
    bool isHideOnInit() const { return hideOnInit != 0; }
    bool isOffscreenValid() const { return offscreenValid != 0; }
    bool usesOffscreen() const { return useOffscreen != 0; }
    uint32_t getBlendMode() const { return static_cast<uint32_t>(blendMode); }
    uint32_t getHighlight() const { return highlight; }
    AM_Graphic* getLayerGraphic(int32_t layer) const;
    // The base layer count as a pane reads and writes it.
    void setPaneLayerCount(int32_t count) { setLayerCount(count); }

protected:
    // The collapse rule of selectLayer for the name of the new layer.
    void applyCollapse(const char* layerName);
    void renderOffscreen(AM_Context* target, bool drawControls, bool drawAfter);
    // The part of the pane inside the editor's top control, which is all an
    // offscreen buffer needs to hold: a pane a skin made far larger than the
    // window (a digit too many) would otherwise take memory for pixels never
    // shown. The whole pane when it lies inside.
    AM_Rect shownPart() const;
    void writeFlagLine(std::string& out, const char* flagName, uint8_t on) const;
    void adoptFromSelection(AM_ViewControl* sender, uint32_t mask);
    void followHint(uint32_t argument, const char* hint);
    void showChildOnItsLayer(AM_ViewControl* child);
    // The pane's own background painted onto the target.
    void drawBackground(AM_Context* target);
    void enumerateChildren();
    void integerizeChildren();

    char layerNames[kMaxLayers][kLayerNameBytes] = {};
    // The layer whose name a text input edits in place (-1: none), and its
    // name when the input began.
    int32_t renamedLayer = -1;
    char renamedLayerBefore[kLayerNameBytes] = {};
    uint32_t highlight = kNoHighlight;
    AM_Context* offscreen = nullptr; // owned
    float radius = 12.0f;
    float inset = 0.0f;
    int32_t blendMode = 1;
    uint8_t movable = 0;
    uint8_t hideOnInit = 0;
    uint8_t isAboveOverlays = 0;
    uint8_t rackMember = 0;
    uint8_t collapsible = 0;
    uint8_t collapsed = 0;
    uint8_t parentHasMouse = 0;
    uint8_t clickThrough = 0;
    uint8_t useOffscreen = 0;
    uint8_t offscreenValid = 0;
    uint8_t keepOffscreenCached = 1;
    uint8_t filtersOnBackground = 1;
    uint8_t lastZLayer = 0;
    uint8_t paintingAsOverlay = 0;
    uint8_t disableStandardMenu = 0;
    uint8_t layerParamIsMeter = 0;
    int32_t polledLayer = 0;
    uint8_t polledLayerValid = 0;
    AM_Graphic* layerGraphics[kMaxLayers] = {};
};

class AM_View_Surface : public AM_ViewControl
{
public:
    using AM_ViewControl::addChild;
    AM_View_Surface(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_Surface() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Surface"; }
    // The parent's rectangle (its own without a parent).
    const AM_Rect* getDrawBounds() const override;
    // The "SurfaceBackground" graphic over the parent's rectangle.
    void draw(AM_Context* context) override;
    AM_Context* getOffscreenContext() override { return offscreen; }
    void boundsChanged() override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // A buffer of the parent's rectangle; none without a parent (logged).
    virtual void addOffScreenContext();

    uint32_t getCompositing() const { return static_cast<uint32_t>(compositing); }
    void setCompositing(uint32_t mode) { compositing = static_cast<int32_t>(mode); }
    int32_t getSurfaceBlendMode() const { return blendMode; }
    void setSurfaceBlendMode(int32_t mode) { blendMode = mode; }
    bool keepsCache() const { return keepOffscreenCached != 0; }
    bool isOffscreenValid() const { return offscreenValid != 0; }
    void setOffscreenValid(bool valid) { offscreenValid = valid ? 1 : 0; }

private:
    AM_Context* offscreen = nullptr; // owned
    int32_t compositing = 0;
    int32_t blendMode = 0;
    uint8_t offscreenValid = 0;
    uint8_t keepOffscreenCached = 1;
};

// Which of the three overlay panes "GeneralLinkOVL", "PresetBrowserOVL" and
// "TagPane" hideOverlays hid, so that it shows them again.
struct AM_View_OverlayState
{
    uint8_t generalLinkHidden = 0;
    uint8_t presetBrowserHidden = 0;
    uint8_t tagPaneHidden = 0;

    // Hiding hides every one of them that is visible; showing shows again
    // those that this record hid.
    static void hideOverlays(AM_View_OverlayState& state, bool hide, AM_ViewMan* viewMan);
};
