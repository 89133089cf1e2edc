// Layout containers: controls that place their children themselves before
// they are painted. A stack puts its children one after the other, sharing
// the free space among its flexible children by weight; a line flow wraps
// its children into lines of a fixed height; a spacer is an empty flexible
// filler with an optional separator line. Any control can carry the resize
// policy that a stack reads from its children.
//
// Layout runs lazily: changes flag the container's layout dirty and its next
// paint lays it out, nested containers top-down.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <vector>

class AM_Context;
class AM_View_ControlsRegistrar;

namespace AM_Layout
{

// Names of the value tables the descriptors offer.
namespace Value
{
constexpr uint32_t kVertical = 0;
constexpr uint32_t kHorizontal = 1;
constexpr uint32_t kMin = 0;
constexpr uint32_t kCenter = 1;
constexpr uint32_t kMax = 2;
constexpr uint32_t kFixed = 0;
constexpr uint32_t kFlexible = 1;
constexpr uint32_t kSingles = 0;
constexpr uint32_t kPairs = 1;
} // namespace Value

// The choice names of the descriptors, each list ended by an empty name.
extern const AM_PropertyName kOrientationNames[];
extern const AM_PropertyName kAlignmentNames[];
extern const AM_PropertyName kResizeTypeNames[];
extern const AM_PropertyName kFlowModeNames[];
// The slots of the three types: colours "Background" and "Border", the
// graphic "Background".
extern const AM_SlotName kLayoutColours[];
extern const AM_SlotName kLayoutGraphics[];
constexpr int32_t kLayoutColourCount = 2;
constexpr int32_t kLayoutGraphicCount = 1;

// The resize type and weight of a control on each axis.
class ResizePolicy
{
public:
    virtual ~ResizePolicy() = default;
    virtual uint32_t getResizeTypeH() const = 0;
    virtual uint32_t getResizeTypeV() const = 0;
    virtual float getWeightH() const = 0;
    virtual float getWeightV() const = 0;
    virtual void setResizeTypeH(uint32_t type) = 0;
    virtual void setResizeTypeV(uint32_t type) = 0;
    virtual void setWeightH(float weight) = 0;
    virtual void setWeightV(float weight) = 0;
};

// The mixin that stores a resize policy: "Fixed" on both axes, weights 100.
class ResizeSetable : public ResizePolicy
{
public:
    static constexpr int32_t kPropertyCount = 4;
    static constexpr float kDefaultWeight = 100.0f;

    uint32_t getResizeTypeH() const override { return static_cast<uint32_t>(resizeTypeH); }
    uint32_t getResizeTypeV() const override { return static_cast<uint32_t>(resizeTypeV); }
    float getWeightH() const override { return weightH; }
    float getWeightV() const override { return weightV; }
    void setResizeTypeH(uint32_t type) override { resizeTypeH = static_cast<int32_t>(type); }
    void setResizeTypeV(uint32_t type) override { resizeTypeV = static_cast<int32_t>(type); }
    void setWeightH(float weight) override { weightH = weight; }
    void setWeightV(float weight) override { weightV = weight; }

    // Appends "Resize Type H", "Resize Type V", "Weight H" and "Weight V" and
    // answers 4.
    int32_t addProperties(AM_View_Property* out);

private:
    int32_t resizeTypeH = 0;
    int32_t resizeTypeV = 0;
    float weightH = kDefaultWeight;
    float weightV = kDefaultWeight;
};

// The resize policy of a control; null for a control without one (which
// counts as "Fixed" on both axes).
ResizePolicy* policyOf(AM_ViewControl* control);

// What the constructors of the layout types share: the name of the type
// with the control's number ("Layout-Stack 12"), and the layout slots, the
// background graphic with them when withGraphic (a spacer has none).
void nameAndSlots(AM_ViewControl& control, bool withGraphic);

// The hit of a click-transparent control: none instead of the control
// itself outside the skin editor.
AM_ViewControl* clickThrough(AM_ViewControl* control, AM_ViewControl* hit);

// What a container does to lay itself out.
class ILayouter
{
public:
    virtual ~ILayouter() = default;
    // Lays out the nested containers, then this one; true.
    virtual bool performLayout(AM_Context* context, const AM_Rect& clip) = 0;
    // Moves the laid-out content to the container's current position.
    virtual void relocate() = 0;
};

class Base : public AM_ViewControl, public ILayouter
{
public:
    using AM_ViewControl::addChild;

    Base(AM_ViewMan* viewMan, const AM_Rect& rect);

    // Flags this container's layout and that of every nested container
    // (through nested containers only).
    void invalidateLayout();
    // Children that are controls and visible (hidden ones not).
    uint32_t countVisibleChildren() const;
    // All children in sibling order.
    virtual std::vector<AM_ViewControl*> getChildren() const;

    // Links the node as last child with the container's host and flags the
    // layout (the control base's addChild does not come here).
    void addChild(AM_Tree* node) override;
    // False while the container is not shown.
    bool isVisible(bool considerHidden) const override;
    // The base's records, each preceded by flagging the layout, so that undo
    // and redo come back to a laid-out state.
    void recordUndo(const char* name, int32_t kind, bool children, bool siblings) override;

    // A visible container lays itself out first when its layout is flagged
    // (or its state flags are set); then it paints as every control.
    void paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls, bool decorations,
                   bool siblings) override;
    // A command of the edit menu flags the layout, then goes to the base.
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    // Outside the skin editor a press on the container itself falls through
    // to what lies below.
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;

    bool performLayout(AM_Context* context, const AM_Rect& clip) override;
    // The container's own algorithm.
    virtual void layoutChildren(AM_Context* context, const AM_Rect& clip) = 0;

    bool isShown() const { return shown != 0; }
    void setShown(bool on) { shown = on ? 1 : 0; }
    bool isLayoutDirty() const { return layoutDirty != 0; }
    bool isFitToContent() const { return fitToContent != 0; }
    void setFitToContent(bool on) { fitToContent = on ? 1 : 0; }

protected:
    void invalidateChildLayouts();
    // The rectangle of a child, written directly (its own children stay).
    static void place(AM_ViewControl* child, const AM_Rect& rect);
    void drawContainer(AM_Context* context);

    uint8_t shown = 1;
    uint8_t layoutDirty = 1;
    uint8_t fitToContent = 0;
};

class Stack : public Base, public ResizeSetable
{
public:
    static constexpr int32_t kPropertyCount = 9;

    Stack(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Layout-Stack"; }
    // The background graphic, the background colour, a border of width 2.
    void draw(AM_Context* context) override { drawContainer(context); }
    void layoutChildren(AM_Context* context, const AM_Rect& clip) override;
    // The placement pass of the orientation, from the current rectangle,
    // when a child is visible.
    void relocate() override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void outputProperties(std::string* out) override;
    AM_Colour* getLayoutColour(int32_t i) const { return getColour(i); }
    AM_Graphic* getLayoutGraphic(int32_t i) const { return getGraphic(i); }

    uint32_t getOrientation() const { return static_cast<uint32_t>(orientation); }
    void setOrientation(uint32_t value) { orientation = static_cast<int32_t>(value); }
    void setMargins(float horizontal, float vertical)
    {
        marginH = horizontal;
        marginV = vertical;
    }
    void setSpacing(float value) { spacing = value; }
    void setAlign(uint32_t value) { align = static_cast<int32_t>(value); }

private:
    // Sizes the flexible children along the axis.
    void sizeChildren(bool vertical);
    // Places the visible children and answers the end of the last plus the
    // margin.
    float placeChildren(bool vertical);

    int32_t orientation = 0;
    float marginH = 0.0f;
    float marginV = 0.0f;
    float spacing = 0.0f;
    int32_t align = 1;
};

class LineFlow : public Base, public ResizeSetable
{
public:
    static constexpr int32_t kPropertyCount = 11;
    static constexpr float kDefaultLineHeight = 16.0f;

    LineFlow(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Layout-LineFlow"; }
    void draw(AM_Context* context) override { drawContainer(context); }
    void layoutChildren(AM_Context* context, const AM_Rect& clip) override;
    // Places the items of one line at y and answers the item that starts
    // the next line, or null.
    AM_ViewControl* layoutLine(AM_ViewControl* first, float y);
    AM_ViewControl* layoutLinePairs(AM_ViewControl* first, float y);
    // Moves every child so that the first lies at the margins.
    void relocate() override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    AM_Colour* getLayoutColour(int32_t i) const { return getColour(i); }
    AM_Graphic* getLayoutGraphic(int32_t i) const { return getGraphic(i); }

    void setLineHeight(float value) { lineHeight = value; }
    void setItemSpacing(float value) { itemSpacing = value; }
    void setFlowMode(uint32_t mode) { flowMode = static_cast<int32_t>(mode); }
    void setAlignLine(uint32_t value) { alignLine = static_cast<int32_t>(value); }
    void setAlignItem(uint32_t value) { alignItem = static_cast<int32_t>(value); }
    void setMargins(float horizontal, float vertical)
    {
        marginH = horizontal;
        marginV = vertical;
    }

private:
    float lineX(float lineWidth) const;
    float itemY(const AM_ViewControl* item, float y) const;

    float lineHeight = kDefaultLineHeight;
    float marginH = 0.0f;
    float marginV = 0.0f;
    float itemSpacing = 0.0f;
    int32_t flowMode = 0;
    int32_t alignLine = 1;
    int32_t alignItem = 1;
};

class Spacer : public AM_ViewControl, public ResizeSetable
{
public:
    static constexpr int32_t kPropertyCount = 6;

    Spacer(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);

    const char* getTypeName() const override { return "Layout-Spacer"; }
    // The background colour, then the separator line in the border colour.
    void draw(AM_Context* context) override;
    // Click-transparent outside the skin editor.
    AM_ViewControl* getControlInPoint(const AM_Point& point, bool relative,
                                      AM_ViewControl* best) override;
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;

    void setLineSize(float value) { lineSize = value; }
    void setLineAlign(uint32_t value) { lineAlign = static_cast<int32_t>(value); }
    // The separator line across the spacer (both points), from the line
    // size and alignment.
    void separatorLine(AM_Point& from, AM_Point& to) const;

private:
    float lineSize = 1.0f;
    int32_t lineAlign = 1;
};

// Registers the three layout types over their rows of the type table.
void registerTypes(AM_View_ControlsRegistrar& registrar);

} // namespace AM_Layout
