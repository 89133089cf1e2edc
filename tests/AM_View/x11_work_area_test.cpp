// The work area of an X11 editor window: the window manager's
// _NET_WORKAREA when the root window carries one, else the whole screen.
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"

#include <gtest/gtest.h>

// Xlib after the test framework: its None macro would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace
{

TEST(X11WorkArea, TheWindowManagersAreaElseTheScreen)
{
    qxr_test::Xvfb server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    std::string error;
    auto window = AM_Platform::X11ChildWindow::create(server.display(), 0, 10, 10, error);
    ASSERT_TRUE(window) << error;
    const AM_Platform::ScreenSize screen = window->screenSize();
    const AM_Platform::ScreenSize bare = window->workArea();
    EXPECT_TRUE(bare.valid);
    EXPECT_EQ(bare.width, screen.width) << "no window manager: the whole screen";
    EXPECT_EQ(bare.height, screen.height);

    // A window manager publishes its area on the root window.
    Display* display = XOpenDisplay(server.display());
    ASSERT_NE(display, nullptr);
    const long area[4] = {0, 40, screen.width, screen.height - 40};
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(display, False);
    const AM_Platform::ScreenSize managed = window->workArea();
    EXPECT_EQ(managed.width, screen.width);
    EXPECT_EQ(managed.height, screen.height - 40);
    XCloseDisplay(display);
}

} // namespace
