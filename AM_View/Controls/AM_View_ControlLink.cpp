// The control link: the gestures passed to the two linked controls with
// mirroring and the matrix-spot test, the active-state ticks, the link
// menus, the MIDI-learn and lock entries, and the script lines.
#include "AM_View/Controls/AM_View_ControlLink.h"

#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

const uint32_t kIntegerType[] = {AM_ParamType::kInteger};
const AM_ViewPortDefinition kLinkPort[] = {{0, "dummyParam", 1, kIntegerType}};
const AM_SlotName kLinkGraphics[] = {"ControlLinkBackground", "ControlLinkActiveState"};
constexpr uint32_t kSecondary = 2;
constexpr uint32_t kAlt = 8;

// A null control, or one that is not a modulation client, fails the cast and counts as no hit. The
// bounds test includes all four edges.
bool isSpotHit(AM_ViewControl* control, const AM_Point& point)
{
    auto* client = dynamic_cast<AM_View_ModClient*>(control);
    if (!client)
        return false;
    AM_Rect r;
    client->getBounds(r);
    return point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h &&
           client->isSpotActive() && client->isInMatrixSpot(point);
}

} // namespace

AM_View_ControlLink::AM_View_ControlLink(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ControlLink", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The 1 and 2 are the lengths of kLinkPort and kLinkGraphics. draw fetches the graphics by
    // position, so the background has to stay first and the active state second.
    setupColoursAndGraphics(AM_ViewKind::kTimer, 1, kLinkPort, 0, nullptr, 0, nullptr, 2,
                            kLinkGraphics, true);
}

AM_ViewControl* AM_View_ControlLink::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_ControlLink(viewMan, rect);
}

// --------------------------------------------------------------- gestures

bool AM_View_ControlLink::isInSkin(const AM_ViewControl* control)
{
    // A linked control can still exist while flagged as deleted; it must not receive gestures in
    // that state.
    return control && (control->getStateFlags() & AM_ControlState::kDeleted) == 0;
}

AM_ViewControl* AM_View_ControlLink::liveLink(int32_t k) const
{
    AM_ViewControl* link = k == 0 ? linked1 : linked2;
    // When both links name the same control, the second counts as absent. Otherwise that control
    // would get each gesture twice, once mirrored and once not.
    if (!isInSkin(link) || (k == 1 && link == linked1))
        return nullptr;
    return link;
}

void AM_View_ControlLink::spotTest(const AM_Point& point)
{
    // The flags work crosswise: a hit on the first control's matrix spot skips the second, and the
    // other way round, so that a spot gesture reaches only its owner. The first control wins when
    // both are hit, and with no hit both take part.
    skip1 = 0;
    skip2 = 0;
    if (isSpotHit(liveLink(0), point))
        skip2 = 1;
    else if (isSpotHit(liveLink(1), point))
        skip1 = 1;
}

bool AM_View_ControlLink::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    pressed = 1;
    activeTicks = kActiveTicks;
    pressPoint = point;
    lastPoint = point;
    // Decided once at the press and kept for the whole drag. Alt inverts the setting for this
    // gesture: 0 becomes 1 and 1 becomes 0.
    mirror = switchProportionalCtrl;
    if ((modifiers & kAlt) != 0)
        mirror ^= 1;
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* first = liveLink(0);
    AM_ViewControl* second = liveLink(1);
    if ((modifiers & kSecondary) == 0)
    {
        rightClickGesture = 0;
        spotTest(point);
        // Each linked control starts a drag of its own, as a press on it
        // would: the host hears one gesture per parameter for the whole
        // drag, and the drag is one undo step for both.
        bool taken = false;
        // The call stands left of the || on purpose of order: with taken on the left, a first
        // control that accepts the drag would keep the second from ever starting its own.
        if (first && !skip1)
            taken = first->beginDrag(point, modifiers) || taken;
        if (second && !skip2)
            taken = second->beginDrag(point, modifiers) || taken;
        invalidate();
        // No control took the press, so the spot choice is dropped here and cannot leak into a
        // later gesture.
        if (!taken)
            skip1 = skip2 = 0;
        return taken;
    }
    // Marks the gesture so that mouseDrag ignores it and mouseUp sends no endDrag, since no drag
    // was begun on either control.
    rightClickGesture = 1;
    pressed = 0;
    if (!forwardRightClick)
    {
        if ((first || second) && viewMan)
        {
            viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
            collectPortParams(0);
            viewMan->showMenu(this, AM_MenuType_ControlMenu);
            return false;
        }
        invalidate();
        skip1 = skip2 = 0;
        return false;
    }
    // Unlike a left press, a forwarded right press goes to one control only: the first live link
    // whose bounds hold the point, even when the second overlaps it.
    for (AM_ViewControl* link : {first, second})
    {
        AM_Rect r;
        if (!link)
            continue;
        link->getBounds(r);
        if (point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h)
        {
            link->mouseDown(point, modifiers);
            break;
        }
    }
    invalidate();
    skip1 = skip2 = 0;
    return false;
}

void AM_View_ControlLink::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    if (rightClickGesture)
        return;
    activeTicks = kActiveTicks;
    lastPoint = point;
    // Reflects the pointer through the press point. After a press at (100, 100), a move to (110,
    // 95) reaches the first control as (90, 105), while the second gets the real point.
    const AM_Point mirrored{pressPoint.x - (point.x - pressPoint.x),
                            pressPoint.y - (point.y - pressPoint.y)};
    if (AM_ViewControl* first = liveLink(0); first && !skip1)
        first->mouseDrag(mirror ? mirrored : point, modifiers);
    if (AM_ViewControl* second = liveLink(1); second && !skip2)
        second->mouseDrag(point, modifiers);
    invalidate();
}

void AM_View_ControlLink::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // Runs a last drag step, so both controls reach the release position before their drag ends.
    // It must come before rightClickGesture is cleared, or the release of a right press would be
    // passed on as a drag.
    mouseDrag(point, modifiers);
    const bool wasRightClick = rightClickGesture != 0;
    rightClickGesture = 0;
    pressed = 0;
    if (!wasRightClick)
    {
        // The end point needs the same reflection as the drag; the plain point would make the
        // first control jump to the other side of the press.
        const AM_Point mirrored{pressPoint.x - (point.x - pressPoint.x),
                                pressPoint.y - (point.y - pressPoint.y)};
        if (AM_ViewControl* first = liveLink(0); first && !skip1)
            first->endDrag(mirror ? mirrored : point, modifiers);
        if (AM_ViewControl* second = liveLink(1); second && !skip2)
            second->endDrag(point, modifiers);
    }
    skip1 = skip2 = 0;
    invalidate();
}

void AM_View_ControlLink::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    spotTest(point);
    if (AM_ViewControl* first = liveLink(0); first && !skip1)
        first->mouseDoubleClick(point, modifiers);
    if (AM_ViewControl* second = liveLink(1); second && !skip2)
        second->mouseDoubleClick(point, modifiers);
    invalidate();
}

void AM_View_ControlLink::mouseWheel(int32_t delta, uint32_t modifiers)
{
    activeTicks = kActiveTicks;
    AM_ViewMan* viewMan = getViewMan();
    // A wheel event brings no position, so the spot test uses the last known mouse point, or the
    // origin without a view manager.
    spotTest(viewMan ? viewMan->getLastMousePoint() : AM_Point{});
    // The direction follows the setting itself, not the mirror flag of the last press, so Alt has
    // no effect on it here. With the setting on, a delta of 3 reaches the first control as -3.
    if (AM_ViewControl* first = liveLink(0); first && !skip1)
        first->mouseWheel(switchProportionalCtrl ? -delta : delta, modifiers);
    if (AM_ViewControl* second = liveLink(1); second && !skip2)
        second->mouseWheel(delta, modifiers);
    skip1 = skip2 = 0;
    invalidate();
}

void AM_View_ControlLink::beginWheelGesture()
{
    AM_ViewControl::beginWheelGesture();
    AM_ViewMan* viewMan = getViewMan();
    spotTest(viewMan ? viewMan->getLastMousePoint() : AM_Point{});
    if (AM_ViewControl* first = liveLink(0); first && !skip1)
        first->beginWheelGesture();
    if (AM_ViewControl* second = liveLink(1); second && !skip2)
        second->beginWheelGesture();
}

void AM_View_ControlLink::endWheelGesture()
{
    AM_ViewControl::endWheelGesture();
    // Goes to both live links without asking the skip flags, because mouseWheel has cleared them
    // after each turn.
    for (AM_ViewControl* link : {liveLink(0), liveLink(1)})
        if (link)
            link->endWheelGesture();
}

bool AM_View_ControlLink::wheelChangedValue() const
{
    const AM_ViewControl* first = liveLink(0);
    const AM_ViewControl* second = liveLink(1);
    return (first && first->wheelChangedValue()) || (second && second->wheelChangedValue());
}

bool AM_View_ControlLink::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    // Both controls are told wherever the pointer entered, so they react as a pair.
    for (AM_ViewControl* link : {liveLink(0), liveLink(1)})
        if (link)
            link->mouseEnter(previous, point);
    return true;
}

void AM_View_ControlLink::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    for (AM_ViewControl* link : {liveLink(0), liveLink(1)})
        if (link)
            link->mouseLeave(previous, point);
}

void AM_View_ControlLink::timer()
{
    // Counts down to 0 and stays there. The redraw is asked for only on the tick that reaches 0,
    // when the active picture has to vanish.
    if (activeTicks > 0 && --activeTicks == 0)
        invalidate();
}

void AM_View_ControlLink::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                         void* pointer)
{
    // Clears the pointer before the control is gone, as liveLink reads the flags of whatever it
    // points to. Both are compared because they may name the same control.
    if (message == AM_ViewMsg::kGoingAway && sender)
        for (AM_ViewControl** link : {&linked1, &linked2})
            if (*link && static_cast<AM_Object*>(*link) == sender)
                *link = nullptr;
    if (message == AM_ViewMsg::kControlCloned && pointer && (linked1 || linked2))
        takeCopyOfLinked(*static_cast<AM_ViewControl*>(pointer));
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------------- hit tests

AM_ViewControl* AM_View_ControlLink::getControlInPoint(const AM_Point& point, bool relative,
                                                       AM_ViewControl* best)
{
    // While getControlBelow probes, the link hands back the best candidate unchanged and so lets
    // the search see past it. In edit mode it stays hittable.
    if (probing && (getStateFlags() & AM_ControlState::kEditMode) == 0)
        return best;
    return AM_ViewControl::getControlInPoint(point, relative, best);
}

AM_ViewControl* AM_View_ControlLink::getControlBelow()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
    if (!root)
        return nullptr;
    probing = 1;
    // Probes at the centre of the link: bounds at (10, 20) sized 40 by 20 give the point (30, 30).
    // The flag is raised for this one call only, since left on it would hide the link from the
    // mouse.
    AM_ViewControl* below = root->getControlInPoint(
        {bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f}, false, nullptr);
    probing = 0;
    return below;
}

// ------------------------------------------------------------ painting

void AM_View_ControlLink::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    // The active picture lies over the background while the button is held and until the ticks set
    // by the last press, drag or wheel turn run out.
    if (AM_Graphic* active = getGraphic(1); active && (pressed || activeTicks > 0))
        active->paintSimple(context, bounds, 1.0f);
}

void AM_View_ControlLink::paintMidiLearnState(AM_Context* context)
{
    if (!midiLearnable)
        return;
    // One live control paints for the pair, the first if there is one, else the second; with
    // neither, the link paints its own state.
    if (AM_ViewControl* first = liveLink(0) ? liveLink(0) : liveLink(1))
        first->paintMidiLearnState(context);
    else
        AM_ViewControl::paintMidiLearnState(context);
}

void AM_View_ControlLink::collectLearnablePorts(std::vector<ParamInfo*>& list)
{
    // Appends to the list, the first control's ports ahead of the second's; a link that is not
    // live adds nothing.
    for (AM_ViewControl* link : {liveLink(0), liveLink(1)})
        if (link)
            link->collectLearnablePorts(list);
}
