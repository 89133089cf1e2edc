// The connection of one X11 child window to its display: the window, its
// drawing resources, the atoms it uses and its input method. Shared by the
// files that make up X11ChildWindow; nothing outside them includes it.
//
// Thread: user interface, the one thread of the window's connection.
#pragma once

#include "platform/AM_X11Errors.h"
#include "platform/AM_X11Window.h"
#include "platform/AM_Xdnd.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <string>
#include <sys/shm.h>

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
    Atom clipboard = 0;
    Atom utf8 = 0;
    Atom targets = 0;
    Atom transfer = 0;
    Cursor waitCursor = 0;
    // Drags over the window and out of it.
    XdndAtoms xdnd;
    std::unique_ptr<XdndTarget> dropTarget;
    // The window went with its parent: requests on it are left out.
    bool gone = false;
    // The window's size as last asked for or told by the server (its
    // ConfigureNotify): presenting clips to it without asking the server.
    int width = 1;
    int height = 1;
    // The host's window the child was made in; 0 for a top-level window.
    Window parent = 0;
    // Keys become text through an input method, which knows every keyboard
    // layout's symbols and composes dead keys; none where it cannot open.
    XIM inputMethod = nullptr;
    XIC inputContext = nullptr;

    // The input method the user chose (XMODIFIERS), else Xlib's own, which
    // needs no server; the process's modifiers are put back for its other
    // users.
    void openInputContext()
    {
        const char* current = XSetLocaleModifiers(nullptr);
        const std::string previous = current ? current : "";
        for (const char* modifiers : {"", "@im=none"})
        {
            if (inputContext || !XSetLocaleModifiers(modifiers))
                continue;
            inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
            if (!inputMethod)
                continue;
            inputContext =
                XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                          XNClientWindow, window, XNFocusWindow, window, nullptr);
            if (!inputContext)
            {
                XCloseIM(inputMethod);
                inputMethod = nullptr;
            }
        }
        XSetLocaleModifiers(previous.c_str());
        if (!inputContext)
            return;
        // The events the method needs beside the window's own.
        long wanted = 0;
        XWindowAttributes attributes{};
        if (!XGetICValues(inputContext, XNFilterEvents, &wanted, nullptr) && wanted &&
            XGetWindowAttributes(display, window, &attributes))
            XSelectInput(display, window, attributes.your_event_mask | wanted);
    }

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
        if (inputContext)
            XDestroyIC(inputContext);
        if (inputMethod)
            XCloseIM(inputMethod);
        if (gc)
            XFreeGC(display, gc);
        if (waitCursor)
            XFreeCursor(display, waitCursor);
        // A window the host destroyed first (with its own) answers the
        // request with an error, which stays on this connection.
        if (window && !gone)
            XDestroyWindow(display, window);
        if (colormap)
            XFreeColormap(display, colormap);
        XCloseDisplay(display);
        releaseDisplayErrors(display);
    }
};

} // namespace AM_Platform
