// Presenting into a real X11 child window under Xvfb: the drawing reaches
// the window, an Expose brings it back after the window was cleared, and
// the window carries its name and its 25 ms drawing timer.
#include "AM_View/AM_AGG_ViewGraphic.h"
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <sys/timerfd.h>

namespace
{

using qxr_test::Xvfb;

// The window's pixels as the server holds them, read with XGetImage over a
// connection of the test's own.
class Reader
{
public:
    explicit Reader(const char* display) : d(XOpenDisplay(display)) {}
    ~Reader()
    {
        if (d)
            XCloseDisplay(d);
    }
    uint32_t pixel(unsigned long window, int x, int y)
    {
        XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xDEADBEEF;
        const uint32_t value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
    Display* d;
};

struct PresentedWindow
{
    explicit PresentedWindow(const char* display)
    {
        std::string error;
        host = AM_Platform::X11ChildWindow::create(display, 0, 160, 120, error);
        EXPECT_TRUE(host) << error;
        if (host)
            child = AM_Platform::X11ChildWindow::create(display, host->windowId(), 100, 60, error);
        EXPECT_TRUE(child) << error;
        context.setTargetRect({0, 0, 100, 60});
        context.setWindow(child.get());
        context.setColour(0xFF0000FFu);
        context.fillRect({0, 0, 50, 60});
        context.setColour(0x00FF00FFu);
        context.drawLine({50, 30}, {100, 30}, 4.0f);
    }
    std::unique_ptr<AM_Platform::X11ChildWindow> host;
    std::unique_ptr<AM_Platform::X11ChildWindow> child;
    AM_AGG_Context context{0UL};
};

TEST(X11Presenting, TheDrawingReachesTheChildWindowAndComesBackOnExpose)
{
    Xvfb server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    PresentedWindow w(server.display());
    ASSERT_TRUE(w.child);
    EXPECT_TRUE(w.child->usesSharedMemory());
    w.context.beginPaint();
    w.context.flushRect({0, 0, 100, 60}, false);
    w.child->sync();
    Reader reader(server.display());
    ASSERT_NE(reader.d, nullptr);
    const unsigned long id = w.child->windowId();
    EXPECT_EQ(reader.pixel(id, 10, 10), 0xFF0000u);
    EXPECT_EQ(reader.pixel(id, 49, 59), 0xFF0000u);
    EXPECT_EQ(reader.pixel(id, 75, 30), 0x00FF00u);
    EXPECT_EQ(reader.pixel(id, 75, 10), 0x000000u);

    // Unmapping and mapping clears the window to its background; the
    // Expose that follows presents the buffer again.
    int exposes = 0;
    w.child->setExposeHandler(
        [&](int x, int y, int width, int height)
        {
            ++exposes;
            w.context.flushRect({float(x), float(y), float(width), float(height)}, true);
        });
    w.child->processEvents();
    XUnmapWindow(reader.d, id);
    XMapWindow(reader.d, id);
    XSync(reader.d, False);
    EXPECT_EQ(reader.pixel(id, 10, 10), 0x000000u);
    exposes = 0;
    w.child->sync();
    w.child->processEvents();
    w.child->sync();
    EXPECT_GE(exposes, 1);
    EXPECT_EQ(reader.pixel(id, 10, 10), 0xFF0000u);
}

// Each rectangle presented is one put and one wait for the server to have
// read the shared pixels; the copy is clipped to the window's size as the
// window's own events tell it, not asked of the server every time. A size
// another client gives the window is followed.
TEST(X11Presenting, APresentCostsOnePutAndOneWaitAndFollowsTheWindowsSize)
{
    Xvfb server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    PresentedWindow w(server.display());
    ASSERT_TRUE(w.child);
    ASSERT_TRUE(w.child->usesSharedMemory());
    w.context.beginPaint();
    w.context.flushRect({0, 0, 100, 60}, false);
    w.child->processEvents();
    const unsigned long before = w.child->requestsSent();
    constexpr unsigned long kPresents = 10;
    for (unsigned long i = 0; i < kPresents; ++i)
        w.context.flushRect({10, 10, 20, 20}, false);
    EXPECT_LE(w.child->requestsSent() - before, 2 * kPresents);

    Reader reader(server.display());
    ASSERT_NE(reader.d, nullptr);
    const unsigned long id = w.child->windowId();
    for (const unsigned size : {40u, 100u})
    {
        XResizeWindow(reader.d, id, size, 60);
        XSync(reader.d, False);
        w.child->sync();
        w.child->processEvents();
        XClearWindow(reader.d, id);
        XSync(reader.d, False);
        w.context.flushRect({0, 0, 100, 60}, false);
        w.child->sync();
        EXPECT_EQ(reader.pixel(id, 30, 20), 0xFF0000u) << size;
        if (size == 100u)
        {
            EXPECT_EQ(reader.pixel(id, 75, 30), 0x00FF00u) << "the grown window is presented whole";
        }
    }
    EXPECT_EQ(w.child->takeErrors().count, 0u);
}

TEST(X11Presenting, TheWindowIsNamedAndCarriesItsDrawingTimer)
{
    Xvfb server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    PresentedWindow w(server.display());
    ASSERT_TRUE(w.child);
    Reader reader(server.display());
    char* name = nullptr;
    ASSERT_NE(XFetchName(reader.d, w.child->windowId(), &name), 0);
    EXPECT_STREQ(name, "com.vexo.QuintarXR.vst.window");
    XFree(name);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(reader.d, w.child->windowId(), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    EXPECT_EQ(parent, w.host->windowId());

    itimerspec timer{};
    ASSERT_EQ(timerfd_gettime(w.child->timerFd(), &timer), 0);
    EXPECT_EQ(timer.it_interval.tv_sec, 0);
    EXPECT_EQ(timer.it_interval.tv_nsec, 25L * 1000000L);
}

TEST(X11Presenting, AMissingDisplayIsAnError)
{
    std::string error;
    EXPECT_FALSE(AM_Platform::X11ChildWindow::create(":987654", 0, 10, 10, error));
    EXPECT_EQ(error, "cannot open the display");
}

} // namespace
