// The common part of the layout containers (the lazy layout, its dirty flag
// and the container's drawing), the resize policy and the spacer.
#include "AM_View/AM_Layout.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

namespace AM_Layout
{

namespace
{

// Supplies the machinery the containers share and leaves the placing of children to a container's
// own layoutChildren. An added child, an undo record or an edit menu command sets layoutDirty here
// and in nested containers; paintTree later finds the flag and calls performLayout, which runs the
// nested layouts, then layoutChildren, then clears the flag. Placing a nested container sets its
// flag again, so its own paintTree lays it out within its new rectangle. The resize values and the
// spacer take part through policyOf, by which a parent finds out how a child may be sized.
constexpr float kMinWeight = 1.0f;
constexpr float kMaxWeight = 1000.0f;
constexpr float kBorderWidth = 2.0f;

} // namespace

// The position of a name is the value stored for it and must match the constants in Value:
// "horizontal" stands at index 1, which is kHorizontal. Reordering a list changes what stored
// values mean.
const AM_PropertyName kOrientationNames[] = {"vertical", "horizontal", ""};
const AM_PropertyName kAlignmentNames[] = {"min", "center", "max", ""};
const AM_PropertyName kResizeTypeNames[] = {"Fixed", "Flexible", ""};
const AM_PropertyName kFlowModeNames[] = {"none", "pairs", ""};
// The order fixes the indices the drawing code uses: getColour(0) is the background, getColour(1)
// the border.
const AM_SlotName kLayoutColours[] = {"Background", "Border"};
const AM_SlotName kLayoutGraphics[] = {"Background"};

// The entries point at the members themselves, so they are valid only as long as this object, and
// the caller needs room for four from d on. The weight range stands in the descriptor alone;
// setWeightH and setWeightV store any number.
int32_t ResizeSetable::addProperties(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    d[0] = {kInteger, "Resize Type H", kResizeTypeNames, &resizeTypeH, 0, 1, 0, 1};
    d[1] = {kInteger, "Resize Type V", kResizeTypeNames, &resizeTypeV, 0, 1, 0, 1};
    d[2] = {kFloat, "Weight H", nullptr, &weightH, kMinWeight, kMaxWeight, kDefaultWeight, 1};
    d[3] = {kFloat, "Weight V", nullptr, &weightV, kMinWeight, kMaxWeight, kDefaultWeight, 1};
    return kPropertyCount;
}

// A cast across to an unrelated base, decided by the object's runtime type; a null control gives
// null as well.
ResizePolicy* policyOf(AM_ViewControl* control)
{
    return dynamic_cast<ResizePolicy*>(control);
}

void nameAndSlots(AM_ViewControl& control, bool withGraphic)
{
    // Called from the constructors: the type name is the constructed type's.
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", control.getTypeName(),
                    static_cast<int32_t>(control.getNumber()));
    control.setName(name);
    control.setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, kLayoutColourCount, kLayoutColours,
                                    withGraphic ? kLayoutGraphicCount : 0,
                                    withGraphic ? kLayoutGraphics : nullptr, false);
}

// ------------------------------------------------------------------ Base

Base::Base(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect) {}

// The flag travels down, never up: a container around this one stays as it is, so a change that
// affects the parent's arrangement must be flagged at the parent.
void Base::invalidateLayout()
{
    layoutDirty = 1;
    invalidateChildLayouts();
}

void Base::invalidateChildLayouts()
{
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
        if (auto* nested = dynamic_cast<Base*>(child))
            nested->invalidateLayout();
}

uint32_t Base::countVisibleChildren() const
{
    uint32_t count = 0;
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
        count += child->isVisible(true) ? 1u : 0u;
    return count;
}

std::vector<AM_ViewControl*> Base::getChildren() const
{
    std::vector<AM_ViewControl*> children;
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
        children.push_back(child);
    return children;
}

void Base::addChild(AM_Tree* node)
{
    // Linking comes first, so that the walk in invalidateLayout reaches the new child too if it is
    // a container.
    AM_Tree::addChild(node);
    invalidateLayout();
}

bool Base::isVisible(bool considerHidden) const
{
    // Layout passes ask the same question of children, so a container with shown at 0 takes no
    // room in a stack or line flow.
    return shown != 0 && AM_ViewControl::isVisible(considerHidden);
}

void Base::recordUndo(const char* name, int32_t kind, bool children, bool siblings)
{
    invalidateLayout();
    AM_ViewControl::recordUndo(name, kind, children, siblings);
}

void Base::paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls, bool decorations,
                     bool siblings)
{
    // A call that includes the siblings is handed on without a layout; this container lays itself
    // out only when asked to paint with siblings false.
    if (siblings)
    {
        AM_ViewControl::paintTree(context, dirty, drawControls, decorations, true);
        return;
    }
    // Any state flag, edit mode among them, forces a layout at each such paint even if nothing was
    // flagged. A container that is not visible keeps its flag and catches up at its first paint
    // after it is visible again.
    if (isVisible(true) && (layoutDirty || getStateFlags() != 0))
        performLayout(context, dirty);
    AM_ViewControl::paintTree(context, dirty, drawControls, decorations, false);
}

bool Base::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                             const AM_MenuEntry* entry)
{
    if (menuContext == AM_MenuType_EditMenu && entry && entry->command != 0)
        invalidateLayout();
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

AM_ViewControl* Base::getControlInPoint(const AM_Point& point, bool relative, AM_ViewControl* best)
{
    return clickThrough(this, AM_ViewControl::getControlInPoint(point, relative, best));
}

AM_ViewControl* clickThrough(AM_ViewControl* control, AM_ViewControl* hit)
{
    // Only a hit on the control itself is dropped; a hit on one of its children is passed on
    // unchanged. In edit mode the control stays selectable.
    const bool editing = (control->getStateFlags() & AM_ControlState::kEditMode) != 0;
    return hit == control && !editing ? nullptr : hit;
}

bool Base::performLayout(AM_Context* context, const AM_Rect& clip)
{
    // Nested containers go first because their layout can change their own size, which
    // layoutChildren then reads. A vertical stack fitted to three children of height 20 with
    // spacing 5 and no margins becomes 70 high, and the next sibling in an outer stack must start
    // below that. Their dirty flags are not consulted here.
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
        if (auto* nested = dynamic_cast<ILayouter*>(child))
            nested->performLayout(context, clip);
    layoutChildren(context, clip);
    layoutDirty = 0;
    return true;
}

void Base::place(AM_ViewControl* child, const AM_Rect& rect)
{
    child->setRectDirect(rect);
    // The nested container's children still lie where its previous rectangle put them. Without the
    // flag its next paint could skip the layout and draw them at the old position.
    if (auto* nested = dynamic_cast<Base*>(child))
        nested->invalidateLayout();
}

void Base::drawContainer(AM_Context* context)
{
    if (!context)
        return;
    // The order is the stacking: the colour is filled over the graphic, and the border comes last
    // so that neither covers it. An empty slot just leaves its layer out.
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* background = getColour(0))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(1))
    {
        context->setPaint(border);
        context->frameRect(bounds, kBorderWidth);
    }
}

// ---------------------------------------------------------------- Spacer

Spacer::Spacer(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    nameAndSlots(*this, false);
    // A spacer is a gap: only its separator line takes a default colour.
    if (getColour(0))
        setColour(nullptr, 0);
}

AM_ViewControl* Spacer::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new Spacer(viewMan, rect);
}

int32_t Spacer::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    d[0] = {kFloat, "Line Size", nullptr, &lineSize, 0, 999, 1, 1};
    d[1] = {kInteger, "Line Align", kAlignmentNames, &lineAlign, 0, 2, 1, 1};
    // Two entries here and four from the mixin make up kPropertyCount; the caller must provide
    // room for all six.
    return 2 + addProperties(d + 2);
}

void Spacer::separatorLine(AM_Point& from, AM_Point& to) const
{
    const AM_Rect& r = bounds;
    const float half = lineSize * 0.5f;
    // The line runs along the longer side, and a square counts as upright. With x 10, y 20, width
    // 100, height 10 and line size 2 it goes from x 10 to 110, at y 21 for min, 25 for center and
    // 29 for max. The inset of half the thickness lets a line centred on these points touch the
    // edge without crossing it.
    if (r.w > r.h)
    {
        float y = r.y + r.h * 0.5f;
        if (lineAlign == static_cast<int32_t>(Value::kMin))
            y = r.y + half;
        else if (lineAlign == static_cast<int32_t>(Value::kMax))
            y = r.y + r.h - half;
        from = {r.x, y};
        to = {r.x + r.w, y};
        return;
    }
    float x = r.x + r.w * 0.5f;
    if (lineAlign == static_cast<int32_t>(Value::kMin))
        x = r.x + half;
    else if (lineAlign == static_cast<int32_t>(Value::kMax))
        x = r.x + r.w - half;
    from = {x, r.y};
    to = {x, r.y + r.h};
}

void Spacer::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Colour* background = getColour(0))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(1))
    {
        AM_Point from;
        AM_Point to;
        separatorLine(from, to);
        context->setPaint(border);
        context->drawLine(from, to, lineSize);
    }
}

AM_ViewControl* Spacer::getControlInPoint(const AM_Point& point, bool relative,
                                          AM_ViewControl* best)
{
    return clickThrough(this, AM_ViewControl::getControlInPoint(point, relative, best));
}

void registerTypes(AM_View_ControlsRegistrar& registrar)
{
    registrar.takeOverType("Layout-Stack", &Stack::create, sizeof(Stack));
    registrar.takeOverType("Layout-LineFlow", &LineFlow::create, sizeof(LineFlow));
    registrar.takeOverType("Layout-Spacer", &Spacer::create, sizeof(Spacer));
}

} // namespace AM_Layout
