// The X11 child window: creation, presenting with XPutImage or MIT-SHM,
// Expose and the drawing timer.
#include "platform/AM_X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace AM_Platform
{

struct X11ChildWindow::Connection
{
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    Colormap colormap = 0;
    bool shmAvailable = false;
    XShmSegmentInfo shm{};
    XImage* shmImage = nullptr;
    int shmWidth = 0;
    int shmHeight = 0;

    void releaseShared()
    {
        if (!shmImage)
            return;
        XShmDetach(display, &shm);
        XSync(display, False);
        XDestroyImage(shmImage);
        shmdt(shm.shmaddr);
        shmImage = nullptr;
        shm = XShmSegmentInfo();
    }

    ~Connection()
    {
        if (!display)
            return;
        releaseShared();
        if (gc)
            XFreeGC(display, gc);
        if (window)
            XDestroyWindow(display, window);
        if (colormap)
            XFreeColormap(display, colormap);
        XCloseDisplay(display);
    }
};

namespace
{

// Set by the error handler that guards the MIT-SHM attach.
bool g_sharedMemoryFailed = false;

int noteSharedMemoryError(Display*, XErrorEvent*)
{
    g_sharedMemoryFailed = true;
    return 0;
}

// Shared memory works only with a display on this machine.
bool localDisplay(Display* display)
{
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

} // namespace

std::unique_ptr<X11ChildWindow> X11ChildWindow::create(const char* displayName,
                                                       unsigned long parent, int width, int height,
                                                       std::string& error)
{
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(displayName);
    if (!x->display)
    {
        error = "cannot open the display";
        return nullptr;
    }
    const int screen = DefaultScreen(x->display);
    XVisualInfo info{};
    if (!XMatchVisualInfo(x->display, screen, 24, TrueColor, &info) || info.red_mask != 0xFF0000 ||
        info.green_mask != 0xFF00 || info.blue_mask != 0xFF)
    {
        error = "no 24-bit true-colour visual with blue, green, red bytes";
        return nullptr;
    }
    x->visual = info.visual;
    x->depth = info.depth;
    const Window root = RootWindow(x->display, screen);
    x->colormap = XCreateColormap(x->display, root, x->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = x->colormap;
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    x->window = XCreateWindow(x->display, parent ? static_cast<Window>(parent) : root, 0, 0,
                              static_cast<unsigned>(width > 0 ? width : 1),
                              static_cast<unsigned>(height > 0 ? height : 1), 0, x->depth,
                              InputOutput, x->visual,
                              CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (!x->window)
    {
        error = "cannot create the window";
        return nullptr;
    }
    XStoreName(x->display, x->window, kWindowName);
    XClassHint hint;
    hint.res_name = const_cast<char*>(kWindowName);
    hint.res_class = const_cast<char*>(kWindowName);
    XSetClassHint(x->display, x->window, &hint);
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    x->shmAvailable = XShmQueryExtension(x->display) && localDisplay(x->display);
    XMapWindow(x->display, x->window);
    XSync(x->display, False);
    std::unique_ptr<X11ChildWindow> window(new X11ChildWindow(std::move(x)));
    return window;
}

X11ChildWindow::X11ChildWindow(std::unique_ptr<Connection> connection) : x(std::move(connection))
{
    timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer >= 0)
    {
        itimerspec interval{};
        interval.it_interval.tv_nsec = long(kTimerIntervalMs) * 1000000L;
        interval.it_value = interval.it_interval;
        timerfd_settime(timer, 0, &interval, nullptr);
    }
}

X11ChildWindow::~X11ChildWindow()
{
    if (timer >= 0)
        ::close(timer);
}

unsigned long X11ChildWindow::windowId() const
{
    return x->window;
}

int X11ChildWindow::connectionFd() const
{
    return ConnectionNumber(x->display);
}

bool X11ChildWindow::usesSharedMemory() const
{
    return x->shmAvailable;
}

void X11ChildWindow::setExposeHandler(std::function<void(int, int, int, int)> handler)
{
    onExpose = std::move(handler);
}

int X11ChildWindow::processEvents()
{
    int handled = 0;
    while (XPending(x->display) > 0)
    {
        XEvent event;
        XNextEvent(x->display, &event);
        ++handled;
        if (event.type == Expose && event.xexpose.window == x->window && onExpose)
            onExpose(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
    }
    return handled;
}

void X11ChildWindow::sync()
{
    XSync(x->display, False);
}

uint64_t X11ChildWindow::readTimer()
{
    uint64_t expirations = 0;
    if (timer < 0 || ::read(timer, &expirations, sizeof expirations) != sizeof expirations)
        return 0;
    return expirations;
}

void X11ChildWindow::putPixels(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX,
                               int srcY, int dstX, int dstY, int w, int h)
{
    XWindowAttributes window{};
    XGetWindowAttributes(x->display, x->window, &window);
    if (!buffer || !clipCopy(bufferWidth, bufferHeight, window.width, window.height, srcX, srcY,
                             dstX, dstY, w, h))
        return;
    if (x->shmAvailable)
    {
        putShared(buffer, bufferWidth, bufferHeight, srcX, srcY, dstX, dstY, w, h);
        if (x->shmAvailable)
            return;
    }
    // The image only borrows the buffer's rows for the request.
    XImage* image = XCreateImage(x->display, x->visual, static_cast<unsigned>(x->depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint8_t*>(buffer)),
                                 static_cast<unsigned>(bufferWidth),
                                 static_cast<unsigned>(bufferHeight), 32, bufferWidth * 4);
    if (!image)
        return;
    image->byte_order = LSBFirst;
    XPutImage(x->display, x->window, x->gc, image, srcX, srcY, dstX, dstY, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(x->display);
}

void X11ChildWindow::putShared(const uint8_t* buffer, int bufferWidth, int bufferHeight, int srcX,
                               int srcY, int dstX, int dstY, int w, int h)
{
    if (!x->shmImage || x->shmWidth != bufferWidth || x->shmHeight != bufferHeight)
    {
        x->releaseShared();
        XImage* image = XShmCreateImage(
            x->display, x->visual, static_cast<unsigned>(x->depth), ZPixmap, nullptr, &x->shm,
            static_cast<unsigned>(bufferWidth), static_cast<unsigned>(bufferHeight));
        if (!image)
        {
            x->shmAvailable = false;
            return;
        }
        x->shm.shmid =
            shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
        void* memory =
            x->shm.shmid >= 0 ? shmat(x->shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
        if (memory == reinterpret_cast<void*>(-1))
        {
            if (x->shm.shmid >= 0)
                shmctl(x->shm.shmid, IPC_RMID, nullptr);
            XDestroyImage(image);
            x->shm = XShmSegmentInfo();
            x->shmAvailable = false;
            return;
        }
        x->shm.shmaddr = image->data = static_cast<char*>(memory);
        x->shm.readOnly = False;
        // A server that cannot attach reports an error instead of ending
        // the process: the handler notes it for this one request.
        g_sharedMemoryFailed = false;
        XErrorHandler previous = XSetErrorHandler(noteSharedMemoryError);
        XShmAttach(x->display, &x->shm);
        XSync(x->display, False);
        XSetErrorHandler(previous);
        // The segment goes away once both sides have detached.
        shmctl(x->shm.shmid, IPC_RMID, nullptr);
        if (g_sharedMemoryFailed)
        {
            XDestroyImage(image);
            shmdt(memory);
            x->shm = XShmSegmentInfo();
            x->shmAvailable = false;
            return;
        }
        x->shmImage = image;
        x->shmWidth = bufferWidth;
        x->shmHeight = bufferHeight;
    }
    XImage* image = x->shmImage;
    for (int row = 0; row < h; ++row)
        std::memcpy(image->data + size_t(srcY + row) * image->bytes_per_line + size_t(srcX) * 4,
                    buffer + (size_t(srcY + row) * bufferWidth + srcX) * 4, size_t(w) * 4);
    XShmPutImage(x->display, x->window, x->gc, image, srcX, srcY, dstX, dstY,
                 static_cast<unsigned>(w), static_cast<unsigned>(h), False);
    // The server reads the segment asynchronously: wait before it changes.
    XSync(x->display, False);
}

} // namespace AM_Platform
