// The smallest form of the view manager's mouse and key dispatch that the
// drawing subclass and its window need: window pixels become root
// coordinates, a press goes to the control under the pointer, which then
// follows the mouse until the release; keys reach the text input while
// events are blocked. The wheel and the point conversion are in
// AM_ViewManMouse.cpp. The full dispatch (value drags, the skin editor's
// selection, hover, arrow keys) replaces this.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

bool AM_ViewMan::handleMouseDown(AM_Point& point, uint32_t modifiers)
{
    if (eventsBlocked)
        return false;
    if (inEvent)
    {
        AM_STD::log("not taking handleMouseDown Event");
        return false;
    }
    inEvent = 1;
    point = convertPoint(point);
    lastMousePoint = point;
    lastModifiers = modifiers;
    if (tracking && currentControl)
    {
        AM_STD::log("dragging was interrupted. sending mouse up");
        currentControl->mouseUp(point, modifiers);
    }
    tracking = 0;
    if (rootPane)
        setCurrentControl(rootPane->getControlInPoint(point, false, nullptr));
    tracking = currentControl && currentControl->mouseDown(point, modifiers) ? 1 : 0;
    inEvent = 0;
    return tracking != 0;
}

bool AM_ViewMan::handleMouseDrag(AM_Point point)
{
    if (!tracking)
    {
        handleMouseHover(point);
        return false;
    }
    if (eventsBlocked || !currentControl)
        return false;
    lastMousePoint = convertPoint(point);
    currentControl->mouseDrag(lastMousePoint, lastModifiers);
    return false;
}

void AM_ViewMan::handleMouseUp(AM_Point point)
{
    if (!tracking)
    {
        inEvent = 0;
        AM_STD::log("MouseUp Without Tracking\n");
        return;
    }
    if (!eventsBlocked && currentControl)
    {
        lastMousePoint = convertPoint(point);
        currentControl->mouseUp(lastMousePoint, lastModifiers);
    }
    tracking = 0;
    inEvent = 0;
}

void AM_ViewMan::handleDoubleClick(AM_Point point, uint32_t modifiers)
{
    if (eventsBlocked)
        return;
    if (inEvent)
    {
        AM_STD::log("not taking handleDoubleClick Event");
        return;
    }
    inEvent = 1;
    lastMousePoint = convertPoint(point);
    lastModifiers = modifiers;
    if (AM_ViewControl* control =
            rootPane ? rootPane->getControlInPoint(lastMousePoint, false, nullptr) : nullptr)
        control->mouseDoubleClick(lastMousePoint, modifiers);
    inEvent = 0;
}

void AM_ViewMan::handleMouseHover(AM_Point) {}

bool AM_ViewMan::showViewMenu(AM_ViewControl*, const AM_Point&)
{
    return false;
}
