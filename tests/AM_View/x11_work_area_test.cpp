// The screen and work area of an X11 editor window: the RandR monitor the
// window lies on, that monitor's share of the window manager's
// _NET_WORKAREA when the root window carries one, and what the editor's
// view manager (whose view menu greys the sizes that do not fit) sees of
// them in a host's window.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/TickRig.h"
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"

#include <gtest/gtest.h>

// Xlib after the test framework: its None macro would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <string>

namespace
{

void expectSize(const AM_Platform::ScreenSize& size, int width, int height, const char* what)
{
    EXPECT_TRUE(size.valid) << what;
    EXPECT_EQ(size.width, width) << what;
    EXPECT_EQ(size.height, height) << what;
}

void setWorkArea(Display* display, long x, long y, long width, long height)
{
    const long area[4] = {x, y, width, height};
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(display, False);
}

// Two monitors side by side on a 1600 x 900 screen, as `xrandr
// --setmonitor` makes them: a large one (1000 x 900) on the screen's output
// at the left, and a small one (600 x 400) without an output at its right.
void defineTwoMonitors(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    ASSERT_NE(resources, nullptr);
    XRRMonitorInfo* large = XRRAllocateMonitor(display, resources->noutput);
    large->name = XInternAtom(display, "LARGE", False);
    large->width = 1000;
    large->height = 900;
    large->mwidth = 300;
    large->mheight = 270;
    for (int i = 0; i < resources->noutput; ++i)
        large->outputs[i] = resources->outputs[i];
    XRRSetMonitor(display, root, large);
    XRRMonitorInfo* small = XRRAllocateMonitor(display, 0);
    small->name = XInternAtom(display, "SMALL", False);
    small->x = 1000;
    small->width = 600;
    small->height = 400;
    small->mwidth = 180;
    small->mheight = 120;
    XRRSetMonitor(display, root, small);
    XSync(display, False);
    XRRFreeMonitors(large);
    XRRFreeMonitors(small);
    XRRFreeScreenResources(resources);
}

TEST(X11WorkArea, TheWindowManagersAreaElseTheScreen)
{
    qxr_test::Xvfb server;
    NEED_XVFB(server);
    std::string error;
    auto window = AM_Platform::X11ChildWindow::create(server.display(), 0, 10, 10, error);
    ASSERT_TRUE(window) << error;
    const AM_Platform::ScreenSize screen = window->screenSize();
    expectSize(screen, 320, 240, "one monitor: the whole screen");
    expectSize(window->workArea(), 320, 240, "no window manager: the whole monitor");

    // A window manager publishes its area on the root window.
    Display* display = XOpenDisplay(server.display());
    ASSERT_NE(display, nullptr);
    setWorkArea(display, 0, 40, screen.width, screen.height - 40);
    expectSize(window->workArea(), screen.width, screen.height - 40, "less the panel");
    XCloseDisplay(display);
}

TEST(X11WorkArea, TheMonitorUnderTheWindowGivesTheSizes)
{
    qxr_test::Xvfb server("1600x900x24");
    NEED_XVFB(server);
    Display* display = XOpenDisplay(server.display());
    ASSERT_NE(display, nullptr);
    defineTwoMonitors(display);
    std::string error;
    // The host's window on the small monitor, the editor's window in it.
    auto host = AM_Platform::X11ChildWindow::create(server.display(), 0, 300, 200, error, "host");
    ASSERT_TRUE(host) << error;
    XMoveWindow(display, host->windowId(), 1100, 50);
    XSync(display, False);
    auto window =
        AM_Platform::X11ChildWindow::create(server.display(), host->windowId(), 200, 120, error);
    ASSERT_TRUE(window) << error;
    expectSize(window->screenSize(), 600, 400, "the small monitor");
    expectSize(window->workArea(), 600, 400, "the small monitor, no window manager");

    // A panel along the top of the whole desktop takes its share of both.
    setWorkArea(display, 0, 40, 1600, 860);
    expectSize(window->workArea(), 600, 360, "the small monitor less the panel");

    // Dragged onto the large monitor; then mostly there, its centre too.
    XMoveWindow(display, host->windowId(), 100, 100);
    XSync(display, False);
    expectSize(window->screenSize(), 1000, 900, "the large monitor");
    expectSize(window->workArea(), 1000, 860, "the large monitor less the panel");
    XMoveWindow(display, host->windowId(), 850, 100);
    XSync(display, False);
    expectSize(window->screenSize(), 1000, 900, "the monitor that holds its centre");
    XCloseDisplay(display);
}

// The editor in a host's window on the small monitor: the work area its
// view manager asks for (the view menu's sizes) is that monitor's.
class WorkAreaEditor : public qxr_test::EditorRig
{
protected:
    void TearDown() override
    {
        window.reset();
        host.reset();
        if (display)
            XCloseDisplay(display);
        EditorRig::TearDown();
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }

    qxr_test::Xvfb server{"1600x900x24"};
    Display* display = nullptr;
    std::unique_ptr<AM_Platform::X11ChildWindow> host;
    std::unique_ptr<AM_WindowsWindow> window;
};

TEST_F(WorkAreaEditor, TheEditorSeesTheMonitorItsHostWindowIsOn)
{
    NEED_XVFB(server);
    display = XOpenDisplay(server.display());
    ASSERT_NE(display, nullptr);
    defineTwoMonitors(display);
    openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
    editor().setUpTopControl({0, 0, 200, 120});
    editor().setWindowRect({0, 0, 200, 120});
    std::string error;
    host = AM_Platform::X11ChildWindow::create(server.display(), 0, 240, 160, error, "host");
    ASSERT_TRUE(host) << error;
    XMoveWindow(display, host->windowId(), 1200, 100);
    XSync(display, False);
    window =
        std::make_unique<AM_WindowsWindow>(200, 120, host->windowId(), &editor(), server.display());
    ASSERT_TRUE(window->isOpen());
    const AM_ViewMan::WorkArea area = editor().getWorkArea();
    EXPECT_TRUE(area.known);
    EXPECT_EQ(area.width, 600);
    EXPECT_EQ(area.height, 400);
    expectSize(editor().getScreenSize(), 600, 400, "the editor's screen");
}

} // namespace
