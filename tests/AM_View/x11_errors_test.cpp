// The X errors of the editor's connections stay with the editor: while a
// connection of ours is open our handler notes its errors and hands every
// other connection's errors to the handler the host installed; the last of
// ours puts the host's handler back, unless the host installed another one
// over ours meanwhile.
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Errors.h"
#include "platform/AM_X11Window.h"

#include <gtest/gtest.h>

// Xlib after the test framework: its None macro would clash with it.
#include <X11/Xlib.h>

#include <string>

namespace
{

int g_hostErrors = 0;

int hostHandler(Display*, XErrorEvent*)
{
    ++g_hostErrors;
    return 0;
}

int laterHostHandler(Display*, XErrorEvent*)
{
    return 0;
}

// A request that fails with BadWindow on the connection.
void failOn(Display* display)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, 0x7FFFFFF, &attributes);
    XSync(display, False);
}

TEST(X11Errors, OursAreNotedOthersReachTheHostsHandlerWhichComesBackAfterTheLast)
{
    qxr_test::Xvfb server;
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    Display* host = XOpenDisplay(server.display());
    Display* ours = XOpenDisplay(server.display());
    ASSERT_NE(host, nullptr);
    ASSERT_NE(ours, nullptr);
    const XErrorHandler before = XSetErrorHandler(hostHandler);
    g_hostErrors = 0;

    ASSERT_TRUE(AM_Platform::adoptDisplayErrors(ours));
    failOn(ours);
    EXPECT_EQ(g_hostErrors, 0) << "our error stays with us";
    const AM_Platform::DisplayErrors noted = AM_Platform::takeDisplayErrors(ours);
    EXPECT_EQ(noted.count, 1u);
    EXPECT_EQ(noted.lastCode, BadWindow);
    EXPECT_EQ(AM_Platform::takeDisplayErrors(ours).count, 0u) << "taken once";
    failOn(host);
    EXPECT_EQ(g_hostErrors, 1) << "the host's error reaches the host's handler";

    // A window of ours on a parent that names no window is refused and
    // leaves the host's handler alone.
    std::string error;
    EXPECT_EQ(AM_Platform::X11ChildWindow::create(server.display(), 0x7FFFFFF, 10, 10, error),
              nullptr);
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    EXPECT_EQ(g_hostErrors, 1);

    XCloseDisplay(ours);
    AM_Platform::releaseDisplayErrors(ours);
    EXPECT_EQ(XSetErrorHandler(hostHandler), hostHandler) << "the host's handler is back";

    // A handler the host puts over ours stays when our last connection goes.
    Display* again = XOpenDisplay(server.display());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(AM_Platform::adoptDisplayErrors(again));
    XSetErrorHandler(laterHostHandler);
    XCloseDisplay(again);
    AM_Platform::releaseDisplayErrors(again);
    EXPECT_EQ(XSetErrorHandler(before), laterHostHandler);
    XCloseDisplay(host);
}

} // namespace
