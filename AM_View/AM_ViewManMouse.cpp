// The view manager's mouse input as far as the controls and the skin editor
// need it: window pixels become root coordinates; a press goes to the
// control under the pointer (in edit mode through the selection), which then
// follows the mouse until the release; the wheel turns with its gestures;
// the parameters of the last ten presses are kept for the "Assign Recent"
// menus; a moving pointer enters, moves over and leaves the controls that
// follow the hover. Double clicks and drops are the full dispatch's.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_EventFlag.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>

namespace
{

constexpr uint32_t kSecondaryButton = 2;

// The parameter of the part of the control a press at the point takes hold
// of, or null.
const ParamInfo* pressedParameter(AM_ViewControl* control, const AM_Point& point)
{
    const int32_t port = control ? control->portAtPoint(point) : -1;
    return port >= 0 && port < control->getPortCount() ? control->getParamInfo(port) : nullptr;
}

} // namespace

AM_Point AM_ViewMan::convertPoint(const AM_Point& windowPoint) const
{
    AM_Point p{windowPoint.x - windowOffset.x, windowPoint.y - windowOffset.y};
    if (scale != 1.0f)
    {
        p.x *= inverseScale;
        p.y *= inverseScale;
    }
    return {std::round(p.x), std::round(p.y)};
}

void AM_ViewMan::setWindowOffset(float x, float y)
{
    const AM_Rect origin = rootPane ? *rootPane->getRect() : AM_Rect{};
    windowOffset = {x - origin.x, y - origin.y};
    if (AM_AGG_Context* context = getDrawingContext())
        context->setDeviceOffset(windowOffset.x, windowOffset.y);
}

void AM_ViewMan::handleMouseWheel(const AM_Point& windowPoint, uint32_t modifiers, float amount)
{
    // An open dialog or text field blocks the editor's events.
    if (inEvent || eventsBlocked)
        return;
    const AM_EventFlag guard(inEvent);
    lastModifiers = modifiers;
    endKeyStep();
    const AM_Point point = convertPoint(windowPoint);
    lastMousePoint = point;
    const auto steps = static_cast<int32_t>(std::trunc(amount));
    if (excludedRect.w > 0.0f && excludedRect.contains(point))
        return;
    if (wheelGestureControl && wheelGestureControl->getRect()->contains(point))
    {
        AM_ViewControl* control = wheelGestureControl;
        control->mouseWheel(steps, modifiers);
        if (control->wheelChangedValue())
            startWheelGesture(control);
    }
    else
    {
        endOpenWheelGesture();
        AM_ViewControl* control =
            rootPane ? rootPane->getControlInPoint(point, false, nullptr) : nullptr;
        if (control)
        {
            control->beginWheelGesture();
            control->mouseWheel(steps, modifiers);
            if (control->wheelChangedValue())
                startWheelGesture(control);
        }
    }
    // While a press is held its step stays open to the release: the wheel's
    // records are part of it, and closing it here would leave the rest of
    // the drag outside the step (redo would give back where the wheel
    // turned, not where the drag ended).
    if (pendingUndo && !keepUndoOpen && !tracking)
        endUndo();
}

bool AM_ViewMan::handleMouseDown(AM_Point& point, uint32_t modifiers)
{
    ++mouseDownCount;
    pressedControl = nullptr;
    if (eventsBlocked)
        return false;
    if (inEvent)
    {
        AM_STD::log("not taking handleMouseDown Event");
        return false;
    }
    const AM_EventFlag guard(inEvent);
    point = convertPoint(point);
    lastMousePoint = point;
    lastModifiers = modifiers;
    endOpenWheelGesture();
    endKeyStep();
    if (excludedRect.w > 0.0f && excludedRect.h > 0.0f && excludedRect.contains(point))
        return false;
    if (pendingThemeLoad >= 0)
    {
        AM_STD::log("omg... handleMouseDown during timed setup");
        return false;
    }
    if (absolutelyNoDrawing)
    {
        AM_STD::log("omg... handleMouseDown during absolutelyNoDrawing");
        return false;
    }
    if (tracking && currentControl)
    {
        AM_STD::log("dragging was interrupted. sending mouse up");
        currentControl->mouseUp(point, modifiers);
        currentControl->endDragGesture();
        // The unreleased press is a step of its own, as its release would
        // have made it: left open, this press's records would join it and
        // one undo would take back both.
        endUndo();
    }
    tracking = 0;
    dragSelect = 0;
    if (rootPane)
    {
        navigationDirection = 0;
        setCurrentControl(rootPane->getControlInPoint(point, false, nullptr));
        pressedControl = currentControl;
    }
    AM_ViewControl* control = currentControl;
    if (!control)
        return false;
    const bool editing = (control->getStateFlags() & AM_ControlState::kEditMode) != 0;
    // The parameter of the part pressed (a band, a handle, a step), asked
    // before the press moves anything: the host's click and the recent
    // parameters name it, not the control's first port.
    const ParamInfo* pressed = pressedParameter(control, point);
    if (!editing && pressed && (pressed->flags & AM_ParamFlag::kPublished) != 0 && viewInterface &&
        viewInterface->handleParameterMouseDown(static_cast<int32_t>(pressed->ParamID), modifiers))
        return false;
    if (editing && (modifiers & kSecondaryButton) == 0)
    {
        bool answer = false;
        if (selectByPress(control, modifiers, answer))
            return answer;
    }
    else if (!editing && control->isSavedToScript() && control != rootView)
    {
        rebuildSelection(control, true);
    }
    tracking = control->beginDrag(point, modifiers) ? 1 : 0;
    // The press may have replaced the control (a clone) or removed it.
    if (currentControl)
        rememberRecentParameter(
            currentControl == control ? pressed : pressedParameter(currentControl, point));
    return tracking != 0;
}

void AM_ViewMan::rememberRecentParameter(const ParamInfo* parameter)
{
    if (parameter)
        recentParameters[recentParameterCount++ % kRecentParameters] = parameter;
}

const ParamInfo* AM_ViewMan::getRecentParameter(int32_t k) const
{
    if (k < 1 || k > kRecentParameters || static_cast<uint32_t>(k) > recentParameterCount)
        return nullptr;
    return recentParameters[(recentParameterCount - static_cast<uint32_t>(k)) % kRecentParameters];
}

void AM_ViewMan::setCurrentControl(AM_ViewControl* control)
{
    AM_ViewControl* old = currentControl;
    currentControl = nullptr;
    if (control != old)
        endKeyStep();
    if (pendingUndo && (moveUndoOpen || keepUndoOpen))
        endUndo();
    if (rootPane)
        currentControl = control;
    if (old && control && old != control && old->redrawsOnFocusLoss())
        old->invalidate();
    if (!currentControl)
        return;
    if (isKeyControlEnabled() &&
        (currentControl->getStateFlags() & AM_ControlState::kEditMode) == 0)
        currentControl->updatePortValueString();
    currentControl->showBoundsInfo();
}

bool AM_ViewMan::handleMouseDrag(AM_Point windowPoint)
{
    const AM_Point point = convertPoint(windowPoint);
    if (dragSelectTo(point))
        return false;
    if (!tracking)
    {
        handleMouseHover(windowPoint);
        return false;
    }
    if (eventsBlocked || !currentControl)
        return false;
    if (dragGuard)
    {
        AM_STD::log("MOUSE DRAGS TWICE");
        return false;
    }
    const AM_EventFlag guard(dragGuard);
    lastMousePoint = point;
    currentControl->dragTo(point, lastModifiers);
    return false;
}

void AM_ViewMan::handleMouseUp(AM_Point windowPoint)
{
    // A drag-selection ends with the button that started it.
    dragSelect = 0;
    if (!tracking)
    {
        inEvent = 0;
        AM_STD::log("MouseUp Without Tracking\n");
        return;
    }
    if (!eventsBlocked)
    {
        const AM_Point point = convertPoint(windowPoint);
        lastMousePoint = point;
        if (currentControl)
            currentControl->endDrag(point, lastModifiers);
        endUndo();
    }
    tracking = 0;
    inEvent = 0;
    // The hover stood still while the press was held: it follows the
    // pointer to where it was let go, so that a control left during the
    // press (a knob turned past the window's edge and let go outside it,
    // where no later move is heard) hears the pointer leave.
    handleMouseHover(windowPoint);
}

void AM_ViewMan::endInputOnClose()
{
    if (tracking && currentControl && !eventsBlocked)
    {
        AM_STD::log("the editor closes with a press held: releasing it");
        currentControl->endDrag(lastMousePoint, lastModifiers);
        endUndo();
    }
    tracking = 0;
    dragSelect = 0;
    if (midiLearnCount > 0)
        stopMidiLearn();
    if (rootPane)
        forEachViewControl(rootPane, [](AM_ViewControl* control) { control->editorClosing(); });
}

void AM_ViewMan::handleMouseHover(AM_Point windowPoint)
{
    if (eventsBlocked)
        return;
    const AM_Point point = convertPoint(windowPoint);
    endOpenWheelGesture();
    if (excludedRect.w > 0.0f && excludedRect.h > 0.0f && excludedRect.contains(point))
        return;
    // While a press is held the hover stays as it is and no release is sent.
    if (pendingThemeLoad >= 0 || absolutelyNoDrawing || (tracking && currentControl))
        return;
    AM_ViewControl* under = rootPane ? rootPane->getControlInPoint(point, false, nullptr) : nullptr;
    const AM_Point previous = lastHoverPoint;
    lastHoverPoint = point;
    if (AM_ViewControl* hovered = hoverControl)
    {
        if (hovered == under)
        {
            if (hoverAccepted)
                hovered->mouseMove(previous, point);
            return;
        }
        hoverControl = nullptr;
        if (hoverAccepted)
            hovered->mouseLeave(previous, point);
    }
    if (under)
    {
        hoverAccepted = under->mouseEnter(previous, point) ? 1 : 0;
        hoverControl = under;
    }
}

void AM_ViewMan::handleMouseLeft(AM_Point windowPoint)
{
    if (eventsBlocked || pendingThemeLoad >= 0 || absolutelyNoDrawing ||
        (tracking && currentControl))
        return;
    AM_ViewControl* hovered = hoverControl;
    if (!hovered)
        return;
    const AM_Point point = convertPoint(windowPoint);
    const AM_Point previous = lastHoverPoint;
    lastHoverPoint = point;
    hoverControl = nullptr;
    if (hoverAccepted)
        hovered->mouseLeave(previous, point);
}
