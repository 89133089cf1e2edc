// Pointer events sent from a test's own X11 client to a window, as the
// server would deliver a press, a release or a motion to it.
#pragma once

#include <X11/Xlib.h>

namespace qxr_test
{

// Sends `type` (ButtonPress, ButtonRelease or MotionNotify) at (x, y) in the
// window's coordinates with the modifier and button `state`; presses and
// releases name `button`. The request is flushed before it returns.
inline void sendPointerEvent(Display* display, Window window, int type, int x, int y,
                             unsigned state, unsigned button = Button1)
{
    XEvent event{};
    event.type = type;
    event.xany.display = display;
    event.xany.window = window;
    if (type == MotionNotify)
    {
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.state = state;
        event.xmotion.same_screen = True;
    }
    else
    {
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = button;
        event.xbutton.state = state;
        event.xbutton.same_screen = True;
    }
    XSendEvent(display, window, False, 0, &event);
    XFlush(display);
}

} // namespace qxr_test
