// The display's clicks, drags (with drag painting across a row of like
// displays), double clicks and the wheel, and the beam that picks a
// modulation target.
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_Beam.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>

namespace
{

// Turns mouse events into parameter values. mouseDown settles what a press does: start a beam,
// open a menu, step the value or begin a drag; mouseDrag then tests beamActive, valueDrag and
// iterate in that order. The display's own new values leave through send, while drag painting and
// some beams change another control instead. A beam lives from mouseDown to endBeam, and its
// target and area sit in one state shared by all displays, so the target has to be cleared at both
// ends.
constexpr uint32_t kSecondary = 2;
constexpr float kDragRange = 49.0f;
constexpr float kMenuRange = 40.0f;
constexpr uint32_t kModDestination = AM_ParamFlag::kLearnable;

AM_ViewControl* rootOf(AM_ViewMan* viewMan)
{
    // Prefers the root view and falls back to the root pane; null without a view manager, which
    // callers have to check.
    AM_ViewControl* root = viewMan ? viewMan->getRootView() : nullptr;
    return root ? root : (viewMan ? viewMan->getRootPane() : nullptr);
}

} // namespace

AM_View_Display::BeamState& AM_View_Display::beamState()
{
    // Created on first use and then kept, so every display gets the same target and area.
    static BeamState state;
    return state;
}

AM_ViewControl* AM_View_Display::getBeamTarget() const
{
    return beamState().target;
}

void AM_View_Display::getBounds(AM_Rect& out) const
{
    out = beamState().area;
}

// ------------------------------------------------------------------ press

bool AM_View_Display::pressOpensMenu(uint32_t modifiers)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!parameter || parameter->minValue == parameter->maxValue || isReference() ||
        (modifiers & kSecondary) != 0 || iterate)
        return false;
    return !dragsValue();
}

bool AM_View_Display::dragsValue() const
{
    // In auto mode the range must exceed 49: 0 to 49 opens the list, 0 to 50 drags. A forced mode
    // ignores the range.
    return dragMode == kForceDrag || (dragMode == kAuto && maxValue - minValue > kDragRange);
}

bool AM_View_Display::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    // A parameter whose minimum equals its maximum has nothing to choose, so the press is refused.
    if (!parameter || !viewMan || parameter->minValue == parameter->maxValue)
        return false;
    const bool context = (modifiers & kSecondary) != 0;
    if (isReference())
    {
        if (context)
            return buildModulationMenu(point);
        pointer = point;
        // The beam starts at the control's centre, wherever the press landed.
        beamOrigin = {bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f};
        beamActive = 1;
        // Clears the shared target before updateBeamArea reads it, so the new area starts without
        // one.
        beamState().target = nullptr;
        viewMan->captureMouse(this);
        viewMan->addToOverlayList(this, true);
        updateBeamArea(true);
        viewMan->invalidateRect(&beamState().area);
        return true;
    }
    if (context)
    {
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        // Values are listed for stepping displays and for ranges below 40; a longer range gets
        // just the learn items.
        if (iterate || maxValue - minValue < kMenuRange)
        {
            buildValueMenu();
            viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        }
        // Sorting comes before the learn items are added, so they are not sorted in among the
        // values.
        if (sortMenu)
            viewMan->sortMenus();
        AM_View_ControlMenus::addLearnItems(this, kValuePort);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    if (iterate)
    {
        float v = value + 1.0f;
        // Steps past the top wrap round: in a range of 0 to 16, a press at 16 sends 0.
        if (v > maxValue)
            v = minValue;
        send(v);
        // The press goes on: a drag paints the value onto like displays.
        return true;
    }
    if (dragsValue())
    {
        pointer = point;
        valueDrag = 1;
        return true;
    }
    // The press opens the list, which began no gesture (pressOpensMenu): a
    // menu left without a choice tells the host nothing, and a choice sends
    // its value in a gesture of its own.
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    buildValueMenu();
    if (sortMenu)
        viewMan->sortMenus();
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// ------------------------------------------------------------------ drags

void AM_View_Display::mouseDrag(const AM_Point& point, uint32_t)
{
    AM_ViewMan* viewMan = getViewMan();
    if (beamActive)
    {
        AM_View_OverlayState::hideOverlays(overlayState, true, viewMan);
        // Order matters here. The area is first rebuilt around the old pointer and target, then
        // grown by the new ones, so that the repaint covers both the beam being erased and the one
        // being drawn.
        updateBeamArea(true);
        pointer = point;
        findBeamTarget(point);
        updateBeamArea(false);
        if (viewMan)
            viewMan->invalidateRect(&beamState().area);
        return;
    }
    if (valueDrag)
    {
        float dy = point.y - pointer.y;
        const AM_ViewControl* root = rootOf(viewMan);
        // The share of the root's height that spans the whole range. With 50 percent and a root
        // 600 high, travel is 300; in a range of 0 to 100, moving up by 15 gives dy = -5, so 20
        // becomes 25. Without it, one unit of movement is one value step.
        const float travel =
            static_cast<float>(normedMouseTravel) / 100.0f * (root ? root->getRect()->h : 0.0f);
        if (normedMouseTravel != 0 && travel > 0.0f)
            dy = dy / travel * (maxValue - minValue);
        // The pointer is stored only once a full step is reached, so slow movements add up instead
        // of being lost. Subtracting dy makes an upward drag raise the value.
        if (std::fabs(dy) >= 1.0f)
        {
            pointer = point;
            send(std::clamp(std::round(value - dy), minValue, maxValue));
        }
        return;
    }
    if (iterate)
        paintNeighbour(point);
}

void AM_View_Display::paintNeighbour(const AM_Point& point)
{
    AM_ViewControl* parent = getParentControl();
    AM_ViewControl* under = parent ? parent->getControlInPoint(point, false, nullptr) : nullptr;
    // Only a sibling of exactly the same size counts as a like display. Below, its parameter must
    // also have the same range and a short name with the same first character.
    if (!under || under == this || under->getParentControl() != parent ||
        under->getRect()->w != bounds.w || under->getRect()->h != bounds.h)
        return;
    const ParamInfo* own = getParamInfo(kValuePort);
    const ParamInfo* theirs = under->getParamInfo(0);
    if (!own || !theirs || own->minValue != theirs->minValue || own->maxValue != theirs->maxValue ||
        own->shortName[0] != theirs->shortName[0])
        return;
    // Skips a neighbour that already has the value, so that resting on it does not set it again
    // with each drag event.
    if (under->getValue(0) != value)
        under->changeParameterValue(0, &value);
}

void AM_View_Display::mouseUp(const AM_Point&, uint32_t)
{
    if (beamActive)
        endBeam();
}

void AM_View_Display::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    if (isReference() || !getParamInfo(kValuePort))
        return;
    if (iterate)
    {
        float v = std::round(value + 1.0f);
        send(v > maxValue ? minValue : v);
    }
    else if (valueDrag)
        send(std::round(defaultValue));
}

// ------------------------------------------------------------------ wheel

bool AM_View_Display::stepInMenu(int32_t steps, int32_t& v) const
{
    // The caller must have checked valueMenu. v is written only on success; a value that is not in
    // the menu has no neighbour.
    const std::vector<AM_MenuRegistry::Item>& items = valueMenu->items;
    const auto at = std::find_if(items.begin(), items.end(),
                                 [v](const AM_MenuRegistry::Item& item) { return item.id == v; });
    if (at == items.end())
        return false;
    auto i = static_cast<size_t>(at - items.begin());
    const ParamInfo* parameter = const_cast<AM_View_Display*>(this)->getParamInfo(kValuePort);
    // The neighbour that the menu offers: separators, the closing item, and
    // sources beyond the selector's range or outside its mask are passed
    // over (clamped into the range, a source beyond it was another one).
    do
    {
        // The end is tested before i moves, because i is unsigned and would wrap below 0.
        if (steps < 1 ? i == 0 : i + 1 >= items.size())
            return false;
        i = steps < 1 ? i - 1 : i + 1;
    } while (!AM_MenuRegistry::offersValueTo(items[i], *parameter));
    v = items[i].id;
    return true;
}

void AM_View_Display::mouseWheel(int32_t steps, uint32_t)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    if (!parameter || !viewMan)
        return;
    recordParameterUndo(parameter, true);
    if (parameter->type != AM_ParamType::kInteger ||
        (parameter->flags & AM_View_ControlMenus::kResends) != 0 || steps == 0)
        return;
    auto v = static_cast<int32_t>(std::round(value));
    if (valueMenu)
    {
        if (!stepInMenu(steps, v))
            return;
    }
    else
    {
        // Reduces any wheel movement to a single step: 3 becomes 1 and -4 becomes -1.
        const int32_t step = steps >= 2 ? 1 : (steps >= -1 ? steps : -1);
        do
        {
            // Values the parameter does not allow are passed over: from 4, with 5 barred, the
            // wheel lands on 6. A barred value at or beyond the range's end stops the search with
            // nothing sent.
            v += step;
            if (!parameter->allowsValue(v) &&
                (v >= static_cast<int32_t>(maxValue) || v <= static_cast<int32_t>(minValue)))
                return;
        } while (!parameter->allowsValue(v));
    }
    // A step beyond the range is clamped back, so at the limit next equals value and nothing is
    // sent.
    const float next = std::clamp(static_cast<float>(v), parameter->minValue, parameter->maxValue);
    if (next != value)
        send(next);
}

bool AM_View_Display::mouseEnter(const AM_Point&, const AM_Point&)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (!parameter)
        return true;
    if ((parameter->flags & AM_View_ControlMenus::kNoValueHint) != 0)
        return false;
    postValueInfo();
    return true;
}

// ------------------------------------------------------------------- beam

void AM_View_Display::updateBeamArea(bool start)
{
    AM_View_Beam::updateArea(beamState().area, pointer, beamOrigin, bounds, beamState().target,
                             start);
}

void AM_View_Display::findBeamTarget(const AM_Point& point)
{
    AM_ViewControl* root = rootOf(getViewMan());
    AM_ViewControl* under = root ? root->getControlInPoint(point, false, nullptr) : nullptr;
    const ParamInfo* own = getParamInfo(kValuePort);
    beamState().target = nullptr;
    if (!under || under == this || !own)
        return;
    // Asked without a name or index, the control answers with the parameter it offers as a target.
    // Failing that, it can still qualify by accepting a drop, in the last case of this display's
    // own parameter number.
    const ParamInfo* target = under->assignModSourceKind1(kTargetDrop, nullptr, nullptr);
    auto ownId = static_cast<int32_t>(own->ParamID);
    if ((target && (target->flags & kModDestination) != 0) ||
        under->canAcceptModSource1(kTargetDrop, nullptr, nullptr) ||
        under->canAcceptModSource(kParameterDrop, nullptr, &ownId))
        beamState().target = under;
}

void AM_View_Display::endBeam()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_OverlayState::hideOverlays(overlayState, false, viewMan);
    // Rebuilt while the target is still set, so the repaint also covers its frame.
    updateBeamArea(true);
    beamActive = 0;
    if (viewMan)
    {
        viewMan->releaseMouse();
        viewMan->addToOverlayList(this, false);
        viewMan->invalidateRect(&beamState().area);
    }
    // Kept locally so that the shared state holds no target once the beam is over. A press
    // released without a drag has none and changes nothing.
    AM_ViewControl* target = beamState().target;
    beamState().target = nullptr;
    const ParamInfo* own = getParamInfo(kValuePort);
    if (!target || !own)
        return;
    const ParamInfo* chosen = target->assignModSourceKind1(kTargetDrop, nullptr, nullptr);
    auto ownId = static_cast<int32_t>(own->ParamID);
    if (!chosen)
    {
        // The reverse direction: the target offers no parameter but accepts this display's, so the
        // target changes and this display's value stays.
        if (target->canAcceptModSource(kParameterDrop, nullptr, &ownId))
            target->assignModSource(kParameterDrop, nullptr, &ownId);
    }
    else if ((chosen->flags & kModDestination) != 0 && static_cast<float>(chosen->ParamID) != value)
        send(static_cast<float>(chosen->ParamID));
}
