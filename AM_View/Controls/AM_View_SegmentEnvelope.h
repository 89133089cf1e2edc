// The segment envelope editor of the skin ("SegmentEnvelope"): a 904-byte
// segment envelope shown as 32 cells, each segment's levels, curve, shape
// and ratchet set with handles, tool squares, the wheel and a menu, as the
// usage profile allows. A second control of the type can serve as its
// magnifier, showing the selected segment's group enlarged and editing the
// same block. Three listener ports keep shape buttons in step with the
// selected segment's shape. Every edit sends the whole block.
//
// Thread: user interface, every entry point.
#pragma once

#include "AM_View/AM_PortGestures.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_SegmentEnvelope.h"

#include <cstdint>

class AM_View_SegmentEnvelope : public AM_ViewControl
{
public:
    static constexpr int32_t kEnvelopePort = 0;
    enum Part : int32_t
    {
        kNoPart = 0,
        kHead = 1,
        kTail = 2,
        kShapeTool = 4,
        kCurveTool = 5,
        kRatchetTool = 6,
        kChooseMagnified = 7,
    };
    enum Profile : int32_t
    {
        kSelectOnly = 0,
        kLevelSelect = 1,
        kHoverTools = 2,
        kMouseAll = 3,
        kMouseMenu = 4,
    };
    // The gestures a usage profile switches on.
    struct Switches
    {
        bool hoverHighlight = false;
        bool levelHandles = false;
        bool toolSquares = false;
        bool followPointer = false;
        bool pressBends = false;
        bool contextShapeMenu = false;
        bool wheelRatchet = false;
        bool contextRatchet = false;
        bool wheelShape = false;
    };
    static Switches switchesOf(int32_t profile);

    AM_View_SegmentEnvelope(AM_ViewMan* viewMan, const AM_Rect& rect);
    ~AM_View_SegmentEnvelope() override;
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "SegmentEnvelope"; }
    void connectParameterPort(int32_t i, ParamInfo* parameter) override;
    void setParameterValue(int32_t i, const void* value) override;
    void listenerValueChanged(int32_t k, const void* value) override;
    void mouseDoubleClick(const AM_Point& point, uint32_t modifiers) override;
    bool beginDrag(const AM_Point& point, uint32_t modifiers) override;
    // The base would hold the host's gesture of this control's own port for
    // every press; a press that drags a handle or a tool holds it itself
    // (mouseDown to mouseUp) on the parameter the drag edits, which for a
    // magnifier is its source's, and on none for a press that edits nothing
    // (choosing the magnified segment, a context drag off the segments).
    bool pressEditsParameters(const AM_Point& point) const override
    {
        (void)point;
        return false;
    }
    bool mouseDown(const AM_Point& point, uint32_t modifiers) override;
    void mouseDrag(const AM_Point& point, uint32_t modifiers) override;
    void mouseUp(const AM_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // Ends, besides the base's, the gesture a magnifier's wheel run holds on
    // its source's parameter.
    void endWheelGesture() override;
    bool mouseEnter(const AM_Point& previous, const AM_Point& point) override;
    void mouseMove(const AM_Point& previous, const AM_Point& point) override;
    void mouseLeave(const AM_Point& previous, const AM_Point& point) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    bool buildContextMenu(const AM_Point& point, bool open) override;
    void draw(AM_Context* context) override;
    void outputProperties(std::string* out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    // An envelope copied in the skin editor together with its magnifier
    // (both in the copied selection, or both inside a copied pane) names the
    // magnifier's copy, in either order of the copy. A magnifier serves one
    // envelope: a copy made without it has none.
    void cloned(AM_ViewControl* copy) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // Called on the magnifier: shows the source's block enlarged at the
    // slot (-1: no slot).
    virtual void setMagnifyStep(AM_View_SegmentEnvelope* from, int32_t step);

    // The cell width and the left edge of a slot's cell.
    float cellWidth() const;
    float cellX(int32_t slot) const;
    // The rectangle of an active slot's segment; false (with a log line)
    // for an inactive slot, whose cells belong to the segment before it.
    bool segmentRect(int32_t slot, AM_Rect& out) const;
    // The active slot whose segment lies under the point's x, or -1.
    int32_t segmentAt(const AM_Point& point) const;
    // The part of the segment under the point (handles and tools as the
    // profile has them), 0 for none.
    int32_t partAt(int32_t slot, const AM_Point& point) const;
    // The three tool squares of a segment rectangle.
    AM_Rect toolRect(const AM_Rect& segment, int32_t k) const;

    const SegmentEnvelopeBlock& getBlock() const { return *shown; }
    int32_t getSelectedSegment() const { return selectedSegment; }
    int32_t getHoveredSegment() const { return hoveredSegment; }
    int32_t getHoveredPart() const { return hoveredPart; }
    int32_t getMagnifyStep() const { return magnifyStep; }
    int32_t getDragPart() const { return dragPart; }
    AM_View_SegmentEnvelope* getMagnifier() const { return magnifier; }
    AM_View_SegmentEnvelope* getSource() const { return source; }
    int32_t getProfile() const { return profile; }

private:
    SegmentEnvelopeBlock& block() { return *shown; }
    // A profile whose wheel edits segments makes the control wheel-driven:
    // a run of notches is one gesture and one undo step, closed when the
    // run ends.
    void applyProfile()
    {
        switches = switchesOf(profile);
        setWheelDriven(switches.wheelShape || switches.wheelRatchet);
    }
    // The control whose port carries the edits: this one with a parameter
    // of its own, else a magnifier's source with one, else none.
    AM_ViewControl* sendingControl();
    void send();
    // Begins the host's gesture of the edited parameter for a drag, and
    // ends the one held.
    void holdGesture();
    void releaseGesture();
    // A block may merge the selected or the magnified slot into the segment
    // before it (the slot no longer starts one): both move to the segment
    // that covers the slot's cell, so the magnifier still shows a segment.
    void followActiveSegments();
    void redrawLinked();
    // This control's shape buttons and those of its magnifier or source,
    // which show the same block.
    void updateShapeButtons();
    void updateOwnShapeButtons();
    // The parameter this control's edits go to: its own, or a magnifier's
    // source's.
    const ParamInfo* editedParameter();
    void recordEditUndo();
    // Makes the control this envelope's magnifier (none: no magnifier),
    // letting go of the one before.
    void linkMagnifier(AM_View_SegmentEnvelope* control);
    void magnifySlot(int32_t slot);
    void openShapeMenu(const AM_Point& point, int32_t slot);
    void addMagnifierMenu(AM_ViewMan& viewMan);
    // Drawing.
    void drawBackground(AM_Context* context);
    void drawSegment(AM_Context* context, int32_t slot);
    void drawTools(AM_Context* context, int32_t slot, const AM_Rect& r);

    SegmentEnvelopeBlock own;
    SegmentEnvelopeBlock* shown = &own;
    AM_View_SegmentEnvelope* magnifier = nullptr;
    AM_View_SegmentEnvelope* source = nullptr;
    int32_t magnifyStep = -1;
    int32_t selectedSegment = -1;
    int32_t hoveredSegment = -1;
    int32_t hoveredPart = kNoPart;
    int32_t pressedSegment = -1;
    int32_t dragPart = kNoPart;
    AM_Point pressPosition;
    float startValue = 0.0f;
    bool followsPointer = false;
    bool upsideDown = false;
    bool feedback = false;
    AM_PortGestures gestures;
    // The control on whose port the gesture is held (this or the source),
    // and whether a wheel run (not a press) holds it.
    AM_ViewControl* gestureHolder = nullptr;
    bool wheelHoldsGesture = false;

    int32_t profile = kHoverTools;
    Switches switches = switchesOf(kHoverTools);
    float handleWidth = 20.0f;
    float handleHeight = 10.0f;
    float toolSize = 10.0f;
    float magnifyInset = 40.0f;
    float hexagonClip = 0.0f;
};
