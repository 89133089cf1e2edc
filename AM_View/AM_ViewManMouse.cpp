// The view manager's mouse input that the controls need so far: point
// conversion from window pixels and the wheel with its gestures.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"

#include <cmath>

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
    inEvent = 1;
    lastModifiers = modifiers;
    const AM_Point point = convertPoint(windowPoint);
    lastMousePoint = point;
    const auto steps = static_cast<int32_t>(std::trunc(amount));
    if (excludedRect.w > 0.0f && excludedRect.contains(point))
    {
        inEvent = 0;
        return;
    }
    if (wheelGestureControl && wheelGestureControl->getRect()->contains(point))
    {
        AM_ViewControl* control = wheelGestureControl;
        control->mouseWheel(steps, modifiers);
        if (control->wheelChangedValue())
            startWheelGesture(control);
    }
    else
    {
        if (AM_ViewControl* open = wheelGestureControl)
        {
            wheelGestureControl = nullptr;
            wheelGestureTicks = 0;
            open->endWheelGesture();
        }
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
    if (pendingUndo && !keepUndoOpen)
        endUndo();
    inEvent = 0;
}
