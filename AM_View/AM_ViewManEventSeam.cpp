// The smallest form of the view manager's double click that the drawing
// subclass and its window need: a double click goes to the control under the
// pointer, and the undo record it opened is closed. The view menu is in
// AM_ViewManViewMenu.cpp; the press, drag, release, hover, wheel and point
// conversion are in AM_ViewManMouse.cpp.
#include "AM_View/AM_EventFlag.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

void AM_ViewMan::handleDoubleClick(AM_Point point, uint32_t modifiers)
{
    if (eventsBlocked)
        return;
    if (inEvent)
    {
        AM_STD::log("not taking handleDoubleClick Event");
        return;
    }
    const AM_EventFlag guard(inEvent);
    lastMousePoint = convertPoint(point);
    lastModifiers = modifiers;
    AM_ViewControl* control =
        rootPane ? rootPane->getControlInPoint(lastMousePoint, false, nullptr) : nullptr;
    if (control && control->doubleClickIsPress() &&
        (control->getStateFlags() & AM_ControlState::kEditMode) == 0)
    {
        // Tracked as a press: without it the release would find nothing
        // tracked, and a key that ends its note on release would sound on.
        // A press still tracked (its release never came) ends first.
        if (tracking && currentControl)
            currentControl->endDrag(lastMousePoint, modifiers);
        setCurrentControl(control);
        tracking = control->beginDrag(lastMousePoint, modifiers) ? 1 : 0;
        if (!tracking)
            endUndo();
        return;
    }
    if (control)
        control->mouseDoubleClick(lastMousePoint, modifiers);
    // The record the double click opened (a knob's reset to its default) is
    // one step of the history: left open, the next gesture would join it and
    // one undo would take back both.
    endUndo();
}
