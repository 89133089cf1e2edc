// Plays a popup menu from a test's own X11 client: events sent to the
// popup windows the editor maps, and where those windows lie.
#pragma once

// GoogleTest before Xlib, whose macros (None, Bool) its names would meet.
#include <gtest/gtest.h>

#include "AM_View/AM_X11PopupMenu.h"
#include "support/X11PointerEvent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

namespace qxr_test
{

// Plays events, on a connection of its own, at the first popup window
// mapped after it started.
class PopupPlayer
{
public:
    PopupPlayer(const char* display, const std::function<void(Display*, Window)>& play)
    {
        std::promise<void> listening;
        std::future<void> ready = listening.get_future();
        worker = std::thread(
            [this, name = std::string(display), play, &listening]
            {
                Display* d = XOpenDisplay(name.c_str());
                XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
                XSync(d, False);
                listening.set_value();
                XEvent event{};
                do
                    XNextEvent(d, &event);
                while (!(event.type == MapNotify && event.xmap.override_redirect));
                play(d, event.xmap.window);
                XCloseDisplay(d);
            });
        ready.wait();
    }
    ~PopupPlayer() { worker.join(); }

    static void send(Display* d, Window w, int type, int x, int y, KeySym key = 0)
    {
        if (type != KeyPress)
        {
            qxr_test::sendPointerEvent(d, w, type, x, y, 0);
            return;
        }
        XEvent event{};
        event.type = type;
        event.xany.window = w;
        event.xkey.keycode = XKeysymToKeycode(d, key);
        event.xkey.same_screen = True;
        XSendEvent(d, w, False, 0, &event);
        XFlush(d);
    }

private:
    std::thread worker;
};

// A point inside a row of a popup's first column, from its top.
inline int rowY(int row)
{
    return AM_X11PopupMenu::kMargin + row * AM_X11PopupMenu::kRowHeight + 5;
}

// Where a popup lies on the screen, read by the client that plays it.
inline AM_Platform::ScreenRect placeOf(Display* d, Window w)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(d, w, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height, true};
}

inline bool onScreen(const AM_Platform::ScreenRect& r, int width, int height)
{
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height;
}

} // namespace qxr_test
