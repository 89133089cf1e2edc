// The X11 child window: creation, presenting with XPutImage or MIT-SHM,
// its input events and the drawing timer (the CLIPBOARD selection is in
// AM_X11Clipboard.cpp).
#include "platform/AM_X11Window.h"

#include "platform/AM_X11Connection.h"
#include "platform/AM_X11Errors.h"
#include "platform/AM_X11Selection.h"
#include "platform/AM_Xdnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <utf8cpp/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace AM_Platform
{

namespace
{

// Shared memory works only with a display on this machine.
bool localDisplay(Display* display)
{
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// A rectangle of the root window, in pixels.
struct RootArea
{
    long x = 0;
    long y = 0;
    long width = 0;
    long height = 0;
};

long overlap(long a, long aLength, long b, long bLength)
{
    return std::max(0L, std::min(a + aLength, b + bLength) - std::max(a, b));
}

RootArea intersection(const RootArea& a, const RootArea& b)
{
    const long x = std::max(a.x, b.x);
    const long y = std::max(a.y, b.y);
    return {x, y, overlap(a.x, a.width, b.x, b.width), overlap(a.y, a.height, b.y, b.height)};
}

// The monitor (RandR 1.5) that holds the window: the one that holds its
// centre, else the one it overlaps most, else the first active one. The
// whole screen when the server names no monitor or has no RandR 1.5.
RootArea monitorOfWindow(Display* display, Window window, const XWindowAttributes& attributes)
{
    const RootArea screen{0, 0, WidthOfScreen(attributes.screen),
                          HeightOfScreen(attributes.screen)};
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 5))
        return screen;
    const Window root = RootWindowOfScreen(attributes.screen);
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return screen;
    const RootArea placed{x, y, attributes.width, attributes.height};
    const long centreX = placed.x + placed.width / 2;
    const long centreY = placed.y + placed.height / 2;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    RootArea chosen = screen;
    long bestOverlap = -1;
    for (int i = 0; monitors && i < count; ++i)
    {
        const RootArea monitor{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (monitor.width <= 0 || monitor.height <= 0)
            continue;
        if (centreX >= monitor.x && centreX < monitor.x + monitor.width && centreY >= monitor.y &&
            centreY < monitor.y + monitor.height)
        {
            chosen = monitor;
            break;
        }
        const RootArea shared = intersection(monitor, placed);
        const long covered = shared.width * shared.height;
        if (covered > bestOverlap)
        {
            bestOverlap = covered;
            chosen = monitor;
        }
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    return chosen;
}

// A symbol's character, or 0: Latin-1 symbols are their own code, Unicode
// symbols carry it below 0x01000000.
uint32_t symbolCharacter(KeySym symbol)
{
    if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF))
        return static_cast<uint32_t>(symbol);
    if ((symbol & 0xFF000000UL) != 0x01000000UL)
        return 0;
    const auto code = static_cast<uint32_t>(symbol & 0xFFFFFF);
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return control || surrogate || code > 0x10FFFF ? 0 : code;
}

// The text a key press types, as UTF-8 without control characters. The
// input context gives it for every layout in any locale; without one it is
// the character of the key's symbol, since a plain lookup gives Latin-1 or
// the bytes of the process's locale.
std::string typedText(XIC context, XKeyEvent& key)
{
    std::string text;
    if (context)
    {
        text.resize(64);
        KeySym symbol = 0;
        Status status = 0;
        int n = Xutf8LookupString(context, &key, text.data(), static_cast<int>(text.size()),
                                  &symbol, &status);
        // Overflow answers the size the text needs.
        if (status == XBufferOverflow && n > 0)
        {
            text.resize(static_cast<size_t>(n));
            n = Xutf8LookupString(context, &key, text.data(), n, &symbol, &status);
        }
        const bool chars = status == XLookupChars || status == XLookupBoth;
        text.resize(chars && n > 0 ? std::min(text.size(), static_cast<size_t>(n)) : 0);
        if (!utf8::is_valid(text.begin(), text.end()))
            text.clear();
    }
    else
    {
        KeySym symbol = 0;
        char ignored[16];
        XLookupString(&key, ignored, sizeof ignored, &symbol, nullptr);
        if (const uint32_t code = symbolCharacter(symbol))
            utf8::append(code, std::back_inserter(text));
    }
    // Control characters are single bytes, never inside a sequence.
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c)
                              {
                                  const auto byte = static_cast<unsigned char>(c);
                                  return byte < 0x20 || byte == 0x7F;
                              }),
               text.end());
    return text;
}

} // namespace

std::unique_ptr<X11ChildWindow> X11ChildWindow::create(const char* displayName,
                                                       unsigned long parent, int width, int height,
                                                       std::string& error, const char* windowName)
{
    return open(displayName, parent, {0, 0, width, height}, false, error,
                windowName ? windowName : kWindowName);
}

std::unique_ptr<X11ChildWindow> X11ChildWindow::createPopup(const char* displayName, int x, int y,
                                                            int width, int height,
                                                            std::string& error)
{
    return open(displayName, 0, {x, y, width, height}, true, error, "popup menu");
}

std::unique_ptr<X11ChildWindow> X11ChildWindow::open(const char* displayName, unsigned long parent,
                                                     const Placement& at, bool popup,
                                                     std::string& error, const char* named)
{
    const int width = at.width;
    const int height = at.height;
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(displayName);
    if (!x->display)
    {
        error = "cannot open the display";
        return nullptr;
    }
    // From here on no error of this connection reaches the host's handler.
    if (!adoptDisplayErrors(x->display))
    {
        error = "too many editor connections are open";
        return nullptr;
    }
    // A parent id that names no window is refused before a child is made.
    XWindowAttributes parentAttributes{};
    if (parent && !XGetWindowAttributes(x->display, static_cast<Window>(parent), &parentAttributes))
    {
        takeDisplayErrors(x->display);
        char text[64];
        std::snprintf(text, sizeof text, "the parent window 0x%lx does not exist", parent);
        error = text;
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
    // PropertyChangeMask: a large clipboard text comes in pieces, each told
    // by a change of the transfer property. LeaveWindowMask: a pointer that
    // leaves the window sends no motion that would end a control's hover.
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask | PropertyChangeMask | LeaveWindowMask;
    // A popup lies over every other window and no window manager moves it.
    attributes.override_redirect = popup ? True : False;
    x->window = XCreateWindow(
        x->display, parent ? static_cast<Window>(parent) : root, at.x, at.y,
        static_cast<unsigned>(width > 0 ? width : 1),
        static_cast<unsigned>(height > 0 ? height : 1), 0, x->depth, InputOutput, x->visual,
        CWBackPixel | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect, &attributes);
    if (!x->window)
    {
        error = "cannot create the window";
        return nullptr;
    }
    x->parent = static_cast<Window>(parent);
    x->width = width > 0 ? width : 1;
    x->height = height > 0 ? height : 1;
    XStoreName(x->display, x->window, named);
    XClassHint hint;
    hint.res_name = const_cast<char*>(named);
    hint.res_class = const_cast<char*>(named);
    XSetClassHint(x->display, x->window, &hint);
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    x->shmAvailable = XShmQueryExtension(x->display) && localDisplay(x->display);
    x->clipboard = XInternAtom(x->display, "CLIPBOARD", False);
    x->utf8 = XInternAtom(x->display, "UTF8_STRING", False);
    x->targets = XInternAtom(x->display, "TARGETS", False);
    x->transfer = XInternAtom(x->display, "QXR_CLIPBOARD", False);
    x->xdnd.intern(x->display);
    if (!popup)
    {
        x->dropTarget = std::make_unique<XdndTarget>(x->display, x->window, x->xdnd);
        x->dropTarget->advertise();
        x->openInputContext();
    }
    XMapRaised(x->display, x->window);
    XSync(x->display, False);
    // The parent may have gone since it was looked at.
    const DisplayErrors failed = takeDisplayErrors(x->display);
    if (failed.count > 0)
    {
        error = "cannot create the window: X error " + std::to_string(failed.lastCode) +
                " of request " + std::to_string(failed.lastRequest);
        return nullptr;
    }
    std::unique_ptr<X11ChildWindow> window(new X11ChildWindow(std::move(x)));
    return window;
}

std::string X11ChildWindow::displayName() const
{
    const char* name = DisplayString(x->display);
    return name ? name : "";
}

bool X11ChildWindow::toScreen(int windowX, int windowY, int& screenX, int& screenY) const
{
    Window child = 0;
    return XTranslateCoordinates(x->display, x->window, DefaultRootWindow(x->display), windowX,
                                 windowY, &screenX, &screenY, &child) != 0;
}

bool X11ChildWindow::grabInput(bool on)
{
    bool held = true;
    if (on)
    {
        held = XGrabPointer(x->display, x->window, True,
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                            GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
        held = XGrabKeyboard(x->display, x->window, True, GrabModeAsync, GrabModeAsync,
                             CurrentTime) == GrabSuccess &&
               held;
    }
    else
    {
        XUngrabPointer(x->display, CurrentTime);
        XUngrabKeyboard(x->display, CurrentTime);
        // A round trip: every event the server sent under the grab is in
        // the queue afterwards, so that the window's last read takes input
        // that followed the one that closed it (a release after the press).
        XSync(x->display, False);
    }
    return held;
}

bool X11ChildWindow::waitForEvents(int timeoutMs)
{
    if (XPending(x->display) > 0)
        return true;
    pollfd wait{ConnectionNumber(x->display), POLLIN, 0};
    return ::poll(&wait, 1, timeoutMs) > 0;
}

X11ChildWindow::X11ChildWindow(std::unique_ptr<Connection> connection) : x(std::move(connection))
{
    // Popups never own the clipboard, nor keep one of a window that goes.
    registerLocalClipboard(x->display, x->window, &ownClipboard,
                           x->dropTarget
                               ? std::function<bool(const std::string&)>(
                                     [this](const std::string& text) { return setText(text); })
                               : nullptr);
    if (x->dropTarget)
        x->dropTarget->setIdleHandler([this] { tickDuringDrag(); });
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
    // The hand-over is a courtesy: nothing it meets stops the window's end.
    try
    {
        handOverClipboard();
    }
    catch (...)
    {
    }
    unregisterLocalClipboard(x->display, x->window);
    if (timer >= 0)
        ::close(timer);
}

void X11ChildWindow::watchWindow(unsigned long window)
{
    watched = window;
    watchedGone = false;
    // The mask is this connection's own: the other window's owner keeps
    // its events. A window destroyed before the request fails both
    // requests (an error noted on this connection).
    XSelectInput(x->display, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x->display, window, &attributes))
        watchedGone = true;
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

void X11ChildWindow::setEventHandler(std::function<void(const WindowEvent&)> handler)
{
    onEvent = std::move(handler);
}

int X11ChildWindow::processEvents()
{
    int handled = 0;
    while (XPending(x->display) > 0)
    {
        XEvent event;
        XNextEvent(x->display, &event);
        ++handled;
        dispatch(&event);
    }
    return handled;
}

void X11ChildWindow::dispatch(void* raw)
{
    XEvent& event = *static_cast<XEvent*>(raw);
    // The input method takes what it needs: a dead key's press, its own
    // messages.
    if (x->inputContext && XFilterEvent(&event, 0))
        return;
    if (event.type == MappingNotify)
    {
        // A new keyboard layout: the lookups below read the new symbols.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    if (event.type == SelectionRequest)
    {
        answerSelectionRequest(raw);
        return;
    }
    if (event.type == SelectionClear && event.xselectionclear.selection == x->clipboard)
    {
        // The notice may be older than a later take of the clipboard (an
        // editor that closed handed its text back before this one read its
        // events): only a clipboard that another client holds now is let go.
        if (XGetSelectionOwner(x->display, x->clipboard) != x->window)
            ownClipboard.reset();
        return;
    }
    if (event.type == DestroyNotify && event.xdestroywindow.window != x->window)
    {
        if (watched && event.xdestroywindow.window == watched)
            watchedGone = true;
        // The source of a drag over the window went without a leave.
        if (x->dropTarget)
            x->dropTarget->windowDestroyed(event.xdestroywindow.window);
        return;
    }
    if (event.xany.window != x->window)
        return;
    if (event.type == ClientMessage && x->dropTarget && x->dropTarget->handleMessage(event.xclient))
        return;
    if (event.type == DestroyNotify && event.xdestroywindow.window == x->window)
    {
        x->gone = true;
        return;
    }
    if (event.type == ConfigureNotify && event.xconfigure.window == x->window)
    {
        x->width = event.xconfigure.width;
        x->height = event.xconfigure.height;
        return;
    }
    WindowEvent out;
    switch (event.type)
    {
        case Expose:
            if (onExpose)
                onExpose(event.xexpose.x, event.xexpose.y, event.xexpose.width,
                         event.xexpose.height);
            out.x = event.xexpose.x;
            out.y = event.xexpose.y;
            out.width = event.xexpose.width;
            out.height = event.xexpose.height;
            break;
        case ButtonPress:
        case ButtonRelease:
            out.kind =
                event.type == ButtonPress ? WindowEvent::kButtonPress : WindowEvent::kButtonRelease;
            out.x = event.xbutton.x;
            out.y = event.xbutton.y;
            out.button = event.xbutton.button;
            out.state = event.xbutton.state;
            break;
        case MotionNotify:
            out.kind = WindowEvent::kMotion;
            out.x = event.xmotion.x;
            out.y = event.xmotion.y;
            out.state = event.xmotion.state;
            break;
        case KeyPress:
        case KeyRelease:
        {
            const bool press = event.type == KeyPress;
            out.kind = press ? WindowEvent::kKeyPress : WindowEvent::kKeyRelease;
            out.x = event.xkey.x;
            out.y = event.xkey.y;
            out.state = event.xkey.state;
            out.keySym = XLookupKeysym(&event.xkey, 0);
            // Only a press types text.
            if (press)
                out.text = typedText(x->inputContext, event.xkey);
            out.keyCode = event.xkey.keycode;
            out.sent = event.xkey.send_event != False;
            break;
        }
        case LeaveNotify:
            // A grab (a popup menu taking the pointer) moves no pointer, and
            // a pointer gone into a window inside this one is still over it.
            if (event.xcrossing.mode != NotifyNormal || event.xcrossing.detail == NotifyInferior)
                return;
            out.kind = WindowEvent::kLeave;
            out.x = event.xcrossing.x;
            out.y = event.xcrossing.y;
            out.state = event.xcrossing.state;
            break;
        case FocusIn:
        case FocusOut:
            // A keyboard grab (another program's shortcut, a popup menu)
            // lends the keys for a moment and moves no focus: its FocusOut
            // must not end the text being typed.
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab)
                return;
            out.kind = event.type == FocusIn ? WindowEvent::kFocusIn : WindowEvent::kFocusOut;
            if (x->inputContext && event.type == FocusIn)
                XSetICFocus(x->inputContext);
            else if (x->inputContext)
                XUnsetICFocus(x->inputContext);
            break;
        default:
            return;
    }
    if (onEvent)
        onEvent(out);
}

void X11ChildWindow::runDragLoop(DragData& data, uint32_t effects)
{
    uint32_t performed = DropEffect::kNone;
    if (x->dropTarget && !x->gone)
        performed = runXdndDrag(
            x->display, x->window, x->xdnd, *x->dropTarget, data, effects,
            [this](XEvent& event) { dispatch(&event); }, [this] { tickDuringDrag(); });
    data.setValue(kPerformedDropEffect, performed);
}

void X11ChildWindow::tickDuringDrag()
{
    if (readTimer() > 0 && onTick)
        onTick();
}

void X11ChildWindow::setDropTarget(DropTargetHandler* target)
{
    if (x->dropTarget)
        x->dropTarget->setHandler(target);
}

void X11ChildWindow::setWaitCursor(bool waiting)
{
    if (waiting && !x->waitCursor)
        x->waitCursor = XCreateFontCursor(x->display, XC_watch);
    if (waiting)
        XDefineCursor(x->display, x->window, x->waitCursor);
    else
        XUndefineCursor(x->display, x->window);
    XFlush(x->display);
}

ScreenSize X11ChildWindow::screenSize()
{
    const ScreenRect monitor = monitorArea();
    return {monitor.width, monitor.height, monitor.valid};
}

ScreenRect X11ChildWindow::monitorArea() const
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x->display, x->window, &attributes) || !attributes.screen)
        return {};
    const RootArea monitor = monitorOfWindow(x->display, x->window, attributes);
    return {static_cast<int>(monitor.x), static_cast<int>(monitor.y),
            static_cast<int>(monitor.width), static_cast<int>(monitor.height), true};
}

ScreenSize X11ChildWindow::workArea()
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x->display, x->window, &attributes) || !attributes.screen)
        return {};
    const RootArea monitor = monitorOfWindow(x->display, x->window, attributes);
    RootArea area = monitor;
    const Atom atom = XInternAtom(x->display, "_NET_WORKAREA", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The first desktop's area: x, y, width, height as 32-bit cardinals
    // (held in longs by Xlib). It spans every monitor less the panels, so
    // the monitor's share of it is what windows may cover there.
    if (atom != None &&
        XGetWindowProperty(x->display, RootWindowOfScreen(attributes.screen), atom, 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count >= 4)
    {
        const auto* values = reinterpret_cast<const long*>(data);
        const RootArea shared = intersection(monitor, {values[0], values[1], values[2], values[3]});
        if (shared.width > 0 && shared.height > 0)
            area = shared;
    }
    if (data)
        XFree(data);
    return {static_cast<int>(area.width), static_cast<int>(area.height), true};
}

void X11ChildWindow::takeFocus()
{
    XWindowAttributes attributes{};
    if (!x->gone && XGetWindowAttributes(x->display, x->window, &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(x->display, x->window, RevertToParent, CurrentTime);
    XFlush(x->display);
}

void X11ChildWindow::passKeyToParent(const WindowEvent& key)
{
    if (x->gone || !x->parent ||
        (key.kind != WindowEvent::kKeyPress && key.kind != WindowEvent::kKeyRelease))
        return;
    XEvent event{};
    const bool press = key.kind == WindowEvent::kKeyPress;
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = x->display;
    event.xkey.window = x->parent;
    event.xkey.root = DefaultRootWindow(x->display);
    event.xkey.time = CurrentTime;
    event.xkey.state = key.state;
    event.xkey.keycode = key.keyCode;
    event.xkey.same_screen = True;
    // Where the key was pressed, in the parent's coordinates.
    Window child = 0;
    XTranslateCoordinates(x->display, x->window, x->parent, key.x, key.y, &event.xkey.x,
                          &event.xkey.y, &child);
    XTranslateCoordinates(x->display, x->window, event.xkey.root, key.x, key.y, &event.xkey.x_root,
                          &event.xkey.y_root, &child);
    // Propagated up to the first ancestor whose client takes the key.
    XSendEvent(x->display, x->parent, True, press ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(x->display);
}

void X11ChildWindow::resize(int width, int height)
{
    x->width = width > 0 ? width : 1;
    x->height = height > 0 ? height : 1;
    XResizeWindow(x->display, x->window, static_cast<unsigned>(x->width),
                  static_cast<unsigned>(x->height));
    XFlush(x->display);
}

void X11ChildWindow::sync()
{
    XSync(x->display, False);
}

unsigned long X11ChildWindow::requestsSent() const
{
    return NextRequest(x->display) - 1;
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
    // The size is the one kept from the window's own events: asking the
    // server would cost two round trips for every rectangle presented.
    if (x->gone || !buffer ||
        !clipCopy(bufferWidth, bufferHeight, x->width, x->height, srcX, srcY, dstX, dstY, w, h))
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
        // A server that cannot attach reports an error on this connection,
        // which the attach alone may have caused once the older ones are
        // taken.
        XSync(x->display, False);
        takeDisplayErrors(x->display);
        XShmAttach(x->display, &x->shm);
        XSync(x->display, False);
        const bool attachFailed = takeDisplayErrors(x->display).count > 0;
        // The segment goes away once both sides have detached.
        shmctl(x->shm.shmid, IPC_RMID, nullptr);
        if (attachFailed)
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

bool X11ChildWindow::isGone() const
{
    return x->gone;
}

DisplayErrors X11ChildWindow::takeErrors()
{
    return takeDisplayErrors(x->display);
}

} // namespace AM_Platform
