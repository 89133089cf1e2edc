// The rack: its units, the layout and animation of the shown units on the
// tick, scrolling by wheel and strip, selection by name, the messages it
// answers and its drawing. Its menus and script lines are in
// AM_View_RackMenu.cpp.
#include "AM_View/AM_View_Rack.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_SkinEditSteps.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cmath>
#include <cstring>

namespace
{

// The order matches the Colour values below, which are the indices getColour takes; a new entry
// needs the same place in both, and the counts passed to setupColoursAndGraphics raised with it.
const AM_SlotName kRackColours[] = {"Background", "Border", "ScrollBorder", "ScrollBar"};
const AM_SlotName kRackGraphics[] = {"RackBackground"};

enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kScrollBorder = 2,
    kScrollBar = 3,
};
constexpr float kLineWidth = 0.8f;

// The unit must be 0 to 31: a shift by 32 or more is undefined for a 32-bit value. Unit 3 gives 8.
uint32_t unitBit(int32_t unit)
{
    return 1u << static_cast<uint32_t>(unit);
}

} // namespace

AM_View_Rack::AM_View_Rack(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
{
    char rackName[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(rackName, "%s %d", "Rack", static_cast<int32_t>(getId()));
    setName(rackName);
    setContainer(true);
    // Default names count from 1 while units count from 0, so unit 0 is "RackUnit 1" and unit 31
    // is "RackUnit 32".
    for (int32_t i = 0; i < kUnits; ++i)
        AM_STD::sprintv(unitNames[i], "RackUnit %d", i + 1);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 4, kRackColours, 1, kRackGraphics, true);
    setFactory(&create);
}

AM_ViewControl* AM_View_Rack::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Rack(viewMan, rect);
}

// Searches all 32 names, also those of units beyond layerCount. A null name ends the loop before
// its first comparison and gives -1; of two units with the same name the lower one is found.
int32_t AM_View_Rack::findUnit(const char* unitName) const
{
    for (int32_t i = 0; unitName && i < kUnits; ++i)
        if (std::strcmp(unitNames[i], unitName) == 0)
            return i;
    return -1;
}

const char* AM_View_Rack::getLayerName(int32_t index) const
{
    return index >= 0 && index < kUnits ? unitNames[index] : nullptr;
}

void AM_View_Rack::setCurrentLayer(int32_t layer)
{
    currentLayer = static_cast<uint8_t>(layer);
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kLayerChanged, static_cast<uint32_t>(layer),
                nullptr);
    invalidate();
}

void AM_View_Rack::addLayer()
{
    // At the limit nothing changes: the current unit stays, and an addChild that asked for a new
    // unit puts its child there instead.
    if (layerCount >= kUnits)
    {
        AM_STD::log("ERROR: %s: no unit beyond %d", getName(), kUnits);
        return;
    }
    setLayerCount(layerCount + 1);
    setCurrentLayer(layerCount - 1);
}

// ----------------------------------------------------------------- layout

void AM_View_Rack::moveChild(AM_ViewControl* child, float dx, float dy, bool siblings)
{
    AM_ViewMan* viewMan = getViewMan();
    // The limit is set just for this one call and then cleared to none, not put back to an earlier
    // value, so these helpers must not run inside another paint limit that is still needed.
    if (viewMan)
        viewMan->setPaintLimit(&bounds);
    child->moveBy(dx, dy, siblings, false);
    if (viewMan)
        viewMan->setPaintLimit(nullptr);
}

void AM_View_Rack::showChild(AM_ViewControl* child, bool show)
{
    AM_ViewMan* viewMan = getViewMan();
    if (viewMan)
        viewMan->setPaintLimit(&bounds);
    child->showForLayer(show, kAllLayers, false);
    if (viewMan)
        viewMan->setPaintLimit(nullptr);
}

void AM_View_Rack::clampOffset()
{
    // The order of the two tests matters. While the content fits, lowestOffset is positive and the
    // first test may raise the offset above zero; the second brings it back to 0. With a height of
    // 300 and a content of 800 the range is -500 to 0.
    if (scrollOffset < lowestOffset())
        scrollOffset = lowestOffset();
    if (scrollOffset > 0.0f)
        scrollOffset = 0.0f;
}

// One step of the layout, run on each tick while the rack is visible. It walks the children in
// order, moves each towards its target, hides those outside the rack, then measures the content
// for the next pass.
void AM_View_Rack::arrangeUnits()
{
    // contentHeight is still that of the previous pass, so the inset can be out of date; the end
    // of the method compares it with the new height and corrects it.
    const float offsetX = contentHeight <= bounds.h ? kInset : 0.0f;
    const float top = bounds.y + scrollOffset;
    float running = top;
    bool moved = false;
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
    {
        // A child of hidden units is skipped before running grows, so it leaves no gap in the
        // stack.
        if ((child->getLayerMask() & shownMask) == 0)
        {
            if (child->isVisible(true))
                showChild(child, false);
            continue;
        }
        const AM_Rect& r = *child->getRect();
        const float dx = bounds.x + offsetX - r.x;
        float dy = running - r.y;
        if (dx != 0.0f || dy != 0.0f)
        {
            // Farther than 10 pixels a child covers just a part of the way, nearer it lands at
            // once. With a factor of 0.75 and 100 pixels to go, it moves 75, then 18 (18.75 cut to
            // whole pixels), then the last 7. The horizontal part is never animated.
            if (dy > kSnapDistance || dy < -kSnapDistance)
                dy *= animFactor;
            moveChild(child, dx, std::trunc(dy), false);
            moved = true;
        }
        const AM_Rect& placed = *child->getRect();
        // A child that just touches the edge still counts as inside.
        const bool inside = placed.y <= bounds.y + bounds.h && placed.y + placed.h >= bounds.y;
        if (inside != child->isVisible(true))
            showChild(child, inside);
        // Adds the height to the target position, not to where the child is now, so the targets
        // below don't depend on how far the animation has come.
        running += placed.h;
    }
    // The faster factor of a show, a hide or a scroll lasts until a pass finds each shown child in
    // place; later changes of the layout then run at the slow one.
    if (!moved)
        animFactor = kIdleFactor;
    contentHeight = running - top;
    bool fitChanged = false;
    const bool fits = contentHeight <= bounds.h;
    if (fits)
    {
        scrollOffset = 0.0f;
        // The pass used no inset although the content now fits, so the children have to shift
        // right; the other branch finds the opposite case.
        fitChanged = offsetX == 0.0f;
    }
    else
    {
        if (scrollOffset < lowestOffset())
            scrollOffset = lowestOffset();
        fitChanged = offsetX == kInset;
    }
    if (!fitChanged)
        return;
    if (fits != (contentFits != 0))
        invalidate();
    contentFits = fits ? 1 : 0;
    // Shifts the first child and its siblings together, so that the inset is right now and not one
    // tick later.
    if (AM_ViewControl* first = getFirstChildControl())
        moveChild(first, fits ? kInset : -kInset, 0.0f, true);
}

void AM_View_Rack::timer()
{
    if (isVisible(true))
        arrangeUnits();
}

// -------------------------------------------------------------- selection

void AM_View_Rack::bringUnitIntoView(uint32_t bit)
{
    if (selectMode == kSelectNone)
        return;
    AM_ViewControl* child = getFirstChildControl();
    while (child)
    {
        // Read before moveToFront, which changes the order of the children and with it what
        // follows this one.
        AM_ViewControl* next = child->getNextControl();
        if ((child->getLayerMask() & bit) != 0)
        {
            const AM_Rect& r = *child->getRect();
            if (selectMode == kSelectedOnTop)
            {
                scrollOffset = 0.0f;
                child->moveToFront();
                invalidate();
            }
            else if (selectMode == kAutoScroll &&
                     (r.y < bounds.y || r.y + r.h > bounds.y + bounds.h) &&
                     contentHeight > bounds.h)
            {
                // Centres the child. In a rack at 0 with a height of 300, a child at 400 with a
                // height of 100 gives -400 + 100 = -300 and ends at 100 to 200. clampOffset then
                // holds it at the ends of the content. Only the offset changes here; the next
                // arrangeUnits moves the children.
                scrollOffset += (bounds.y - r.y) + (bounds.h - r.h) * 0.5f;
                clampOffset();
                invalidate();
            }
        }
        child = next;
    }
}

void AM_View_Rack::showUnit(const char* unitName, int32_t mode)
{
    // Set before the name is looked up, so an unknown name also changes the speed of the next
    // moves.
    animFactor = kMoveFactor;
    const int32_t unit = findUnit(unitName);
    if (unit < 0)
        return;
    const uint32_t bit = unitBit(unit);
    switch (mode)
    {
        case kHide:
            // Only the mask changes; the children are hidden or placed by the next arrangeUnits.
            shownMask &= ~bit;
            invalidate();
            break;
        case kShow:
            shownMask |= bit;
            invalidate();
            break;
        case kSelect:
            // The old name is announced with 0 before the new one with 1. Selecting the same unit
            // again sends nothing but still brings it into view.
            if (std::strcmp(unitNames[unit], selectedUnit) != 0)
            {
                if (selectedUnit[0])
                    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kHintText, 0, selectedUnit);
                AM_STD::sprintv(selectedUnit, "%s", unitNames[unit]);
                sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kHintText, 1, selectedUnit);
            }
            bringUnitIntoView(bit);
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------------ mouse

bool AM_View_Rack::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    constexpr uint32_t kSecondary = 2;
    if ((modifiers & kSecondary) != 0)
        return buildViewMenu(point);
    lastMousePoint = point;
    // True within the 12 pixels at the right edge. The press is taken only while there is
    // something to scroll; otherwise false is returned.
    if (point.x - bounds.x - bounds.w > -kStripWidth && contentHeight > bounds.h)
    {
        animFactor = 1.0f;
        return true;
    }
    return false;
}

void AM_View_Rack::mouseDrag(const AM_Point& point, uint32_t)
{
    // Scales the movement from the bar to the content: with a height of 300 and a content of 900,
    // dragging down 10 pixels scrolls by 30. The guard prevents a division by zero.
    if (bounds.h > 0.0f)
        scrollOffset -= std::trunc((point.y - lastMousePoint.y) * (contentHeight / bounds.h));
    clampOffset();
    // A factor of 1 makes the children follow the pointer without animation.
    invalidate();
    animFactor = 1.0f;
    lastMousePoint = point;
}

void AM_View_Rack::mouseWheel(int32_t delta, uint32_t)
{
    if (contentHeight <= bounds.h)
        return;
    scrollOffset += static_cast<float>(delta) * kWheelStep;
    clampOffset();
    invalidate();
    animFactor = 1.0f;
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->startWheelGesture(this);
}

// ------------------------------------------------------------- visibility

void AM_View_Rack::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    if ((layerMask & layerBits) != 0)
    {
        state &= ~AM_ControlState::kSelected;
        visible = show ? 1 : 0;
    }
    if (AM_ViewControl* child = getFirstChildControl())
    {
        // Hide first, then show: a child whose mask has bits in both groups ends up shown. The
        // second call uses the rack's own visible state, not show, because this call may be meant
        // for other layers. Children it shows outside the rack are hidden again by arrangeUnits.
        child->showForLayer(false, ~shownMask, true);
        child->showForLayer(visible != 0, shownMask, true);
    }
    if (siblings)
        if (AM_ViewControl* next = getNextControl())
            next->showForLayer(show, layerBits, true);
    invalidate();
}

void AM_View_Rack::addChild(AM_ViewControl* child, uint32_t mask, bool offsetToParent)
{
    if (!child)
        return;
    if (mask == kAllLayers)
    {
        addLayer();
        // addLayer has made the new unit the current one.
        mask = unitBit(currentLayer);
    }
    AM_ViewControl::addChild(child, mask, offsetToParent);
    // Placed at once when its unit is shown, without waiting for a tick; otherwise only this child
    // is hidden, not its siblings.
    if (visible && (mask & shownMask) != 0)
        arrangeUnits();
    else
        child->showForLayer(false, kAllLayers, false);
}

// --------------------------------------------------------------- messages

void AM_View_Rack::adoptSelected(AM_ViewControl* sender, uint32_t mask)
{
    AM_STD::log("AM_Message_PaneEmbedToLayerReply from %s", sender->getName());
    // A rack cannot become its own child. The second test reads the rack's own state, not the
    // sender's.
    if (sender == this || (state & AM_ControlState::kGroupMember) != 0)
        return;
    // Must come before unlink and addChild, while the control is still at its old place, so that
    // this place is redrawn.
    sender->invalidate();
    sender->unlink();
    addChild(sender, mask, false);
    AM_STD::log("AM_Message_PaneEmbedToLayerReply %s - %f %f", sender->getName(),
                static_cast<double>(sender->getRect()->x),
                static_cast<double>(sender->getRect()->y));
}

void AM_View_Rack::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                  void* pointer)
{
    // Null when the sender is not a control, so the cases that use it test it first. The text is
    // read only in the cases whose message carries a name.
    auto* from = dynamic_cast<AM_ViewControl*>(sender);
    const auto* text = static_cast<const char*>(pointer);
    switch (message)
    {
        case AM_ViewMsg::kModSourceInUse:
            if (text && findUnit(text) >= 0)
                showUnit(text, static_cast<int32_t>(argument));
            break;
        case AM_ViewMsg::kPaneEmbedToLayerReply:
            if (from)
                adoptSelected(from, argument);
            break;
        case AM_ViewMsg::kTextInputDone:
            // The name entered is one step of the history.
            if (renamedUnit >= 0 && pointer == unitNames[renamedUnit])
            {
                AM_SkinEditSteps::keepTextEntered(*this, "layer", unitNames[renamedUnit],
                                                  renamedUnitBefore);
                renamedUnit = -1;
            }
            invalidate();
            break;
        case AM_ViewMsg::kViewInitialized:
            if (hideOnInit)
                showForLayer(false, kAllLayers, false);
            break;
        case AM_ViewMsg::kHintText:
            // An argument of 0 announces a deselection and is ignored. Calling bringUnitIntoView
            // and not showUnit means that the name isn't announced again, which could send racks
            // into a loop.
            if (argument >= 1 && (selectMode == kAutoScroll || selectMode == kSelectedOnTop))
                if (const int32_t unit = findUnit(text); unit >= 0)
                    bringUnitIntoView(unitBit(unit));
            break;
        case AM_ViewMsg::kRackUnitLookup:
            if (from)
                if (const int32_t unit = findUnit(text); unit >= 0)
                    from->setLayerMask(unitBit(unit));
            break;
        default:
            break;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ---------------------------------------------------------------- drawing

bool AM_View_Rack::getThumbRect(AM_Rect& thumb) const
{
    if (contentHeight <= bounds.h || contentHeight <= 0.0f)
        return false;
    const float ratio = bounds.h / contentHeight;
    // With a height of 300 and a content of 600 the ratio is 0.5 and the thumb 148.5 high. It
    // starts 1.5 below the top at offset 0 and 151.5 below it at the lowest offset, -300, ending
    // on the bottom edge.
    thumb = {bounds.x + bounds.w - 10.5f, bounds.y + 1.5f - ratio * scrollOffset, kThumbWidth,
             (bounds.h - 3.0f) * ratio};
    return true;
}

void AM_View_Rack::draw(AM_Context* context)
{
    if (!context)
        return;
    // Pushes the clip once per context even if draw runs again before drawAfterChildren, which
    // pops once; a second push would stay on the context's stack.
    if (clippedContext != context)
    {
        context->pushClip();
        clippedContext = context;
    }
    context->intersectClipRect(bounds);
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), kLineWidth);
    if (AM_Colour* strip = getColour(kScrollBorder))
    {
        context->setPaint(strip);
        context->frameRect({bounds.x + bounds.w - kStripWidth + 0.5f, bounds.y + 0.5f, kStripWidth,
                            bounds.h - 1.0f},
                           kLineWidth);
    }
    AM_Rect thumb;
    if (AM_Colour* bar = getColour(kScrollBar); bar && getThumbRect(thumb))
    {
        context->setPaint(bar);
        context->fillRect(thumb);
    }
}

void AM_View_Rack::drawAfterChildren(AM_Context* context)
{
    // Pops only what draw pushed on this same context, and before the base draws, so the base's
    // drawing is not cut to the rack.
    if (context && context == clippedContext)
    {
        context->popClip();
        clippedContext = nullptr;
    }
    AM_ViewControl::drawAfterChildren(context);
}
