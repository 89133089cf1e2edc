// A second X11 client for the drag-and-drop tests, written from the XDND
// protocol's own rules and sharing no code with the editor: on a connection
// and a thread of its own it either drops files on the window that takes
// drops under a point, as a file manager does, or shows a top-level window
// that takes a drag and keeps the uri-list it was given.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <future>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace qxr_test
{

class XdndPeer
{
public:
    // What the peer saw of the other side.
    struct Outcome
    {
        Window target = 0;       // the window the drag went to (source)
        bool statusSeen = false; // an XdndStatus came (source)
        bool accepted = false;   // the last status accepted the drop (source)
        std::string statusAction;
        bool finished = false; // XdndFinished came (source) or was sent (target)
        bool finishedAccepted = false;
        std::string performedAction;
        int dataRequests = 0;  // selection requests answered (source)
        std::string uriList;   // the data taken (target)
        std::string askedType; // the type asked for (target)
    };

    explicit XdndPeer(const char* displayName) : name(displayName) {}
    ~XdndPeer()
    {
        if (worker.joinable())
            worker.join();
    }

    // Drags the uri-list to the root point and drops it there, offering
    // the action; the outcome is ready once the target finished (or after
    // ten seconds without an answer). With `vanish` the peer goes (its
    // window and its connection) once the first status came, with neither
    // a leave nor a drop, as a source that crashes does. With `hasty` the
    // peer drops right after its one position, without waiting for the
    // status, as a source does whose button came up at once.
    std::future<Outcome> drop(int rootX, int rootY, const std::string& uriList,
                              const char* action = "XdndActionCopy", bool vanish = false,
                              bool hasty = false)
    {
        std::promise<Outcome> promise;
        std::future<Outcome> outcome = promise.get_future();
        worker = std::thread(
            [=, this, promise = std::move(promise)]() mutable
            { promise.set_value(runSource(rootX, rootY, uriList, action, vanish, hasty)); });
        return outcome;
    }

    // Maps a top-level window at the root rectangle that takes drags with
    // the action; answers once it is mapped. The outcome is ready after a
    // drop (or after ten seconds).
    std::future<Outcome> takeDrops(int x, int y, int width, int height,
                                   const char* action = "XdndActionCopy")
    {
        std::promise<Window> mapped;
        std::future<Window> ready = mapped.get_future();
        std::promise<Outcome> promise;
        std::future<Outcome> outcome = promise.get_future();
        worker = std::thread(
            [=, this, mapped = std::move(mapped), promise = std::move(promise)]() mutable
            { promise.set_value(runTarget(x, y, width, height, action, mapped)); });
        window = ready.get();
        return outcome;
    }
    Window targetWindow() const { return window; }

private:
    using Clock = std::chrono::steady_clock;

    static Atom atom(Display* d, const char* text) { return XInternAtom(d, text, False); }
    static std::string nameOf(Display* d, Atom a)
    {
        if (!a)
            return "";
        char* text = XGetAtomName(d, a);
        std::string out = text ? text : "";
        if (text)
            XFree(text);
        return out;
    }
    // The next event within the deadline; false when none came.
    static bool next(Display* d, XEvent& event, Clock::time_point deadline)
    {
        while (XPending(d) == 0)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return false;
            pollfd wait{ConnectionNumber(d), POLLIN, 0};
            ::poll(&wait, 1, static_cast<int>(left));
        }
        XNextEvent(d, &event);
        return true;
    }
    static void send(Display* d, Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = to;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        const long l[5] = {l0, l1, l2, l3, l4};
        for (int i = 0; i < 5; ++i)
            e.xclient.data.l[i] = l[i];
        XSendEvent(d, to, False, NoEventMask, &e);
        XFlush(d);
    }
    // The deepest window under the root point that says XdndAware.
    static Window awareWindowAt(Display* d, int x, int y)
    {
        const Atom aware = atom(d, "XdndAware");
        Window root = DefaultRootWindow(d);
        Window at = root;
        Window found = 0;
        for (;;)
        {
            Window child = 0;
            int cx = 0;
            int cy = 0;
            if (!XTranslateCoordinates(d, root, at, x, y, &cx, &cy, &child) || !child)
                return found;
            at = child;
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, at, aware, 0, 1, False, XA_ATOM, &type, &format, &count,
                                   &after, &data) == Success &&
                data && count == 1)
                found = at;
            if (data)
                XFree(data);
        }
    }

    // A list longer than this goes in pieces of this size (INCR), as
    // toolkits hand over large data.
    static constexpr size_t kPiece = 1 << 16;

    static void sendInPieces(Display* d, const XSelectionRequestEvent& r, XEvent& reply,
                             const std::string& data)
    {
        const Atom uri = atom(d, "text/uri-list");
        XSelectInput(d, r.requestor, PropertyChangeMask);
        const long size = static_cast<long>(data.size());
        XChangeProperty(d, r.requestor, r.property, atom(d, "INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
        for (size_t at = 0;; at += kPiece)
        {
            // The requestor deletes the property for the next piece.
            XEvent event{};
            bool deleted = false;
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (!deleted && next(d, event, deadline))
                deleted = event.type == PropertyNotify && event.xproperty.window == r.requestor &&
                          event.xproperty.atom == r.property &&
                          event.xproperty.state == PropertyDelete;
            if (!deleted)
                break;
            const size_t n = at < data.size() ? std::min(kPiece, data.size() - at) : 0;
            XChangeProperty(d, r.requestor, r.property, uri, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data() + at),
                            static_cast<int>(n));
            XFlush(d);
            if (n == 0)
                break;
        }
        XSelectInput(d, r.requestor, NoEventMask);
        XFlush(d);
    }

    Outcome runSource(int x, int y, const std::string& uriList, const char* action, bool vanish,
                      bool hasty)
    {
        Outcome out;
        Display* d = XOpenDisplay(name.c_str());
        const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = atom(d, "XdndSelection");
        const Atom uri = atom(d, "text/uri-list");
        XSetSelectionOwner(d, selection, own, CurrentTime);
        out.target = awareWindowAt(d, x, y);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        if (out.target)
        {
            send(d, out.target, atom(d, "XdndEnter"), static_cast<long>(own), 5L << 24,
                 static_cast<long>(uri), 0, 0);
            send(d, out.target, atom(d, "XdndPosition"), static_cast<long>(own), 0,
                 (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(atom(d, action)));
            if (hasty)
                send(d, out.target, atom(d, "XdndDrop"), static_cast<long>(own), 0, CurrentTime, 0,
                     0);
        }
        bool dropped = hasty;
        XEvent event{};
        while (out.target && !out.finished && next(d, event, deadline))
        {
            if (event.type == SelectionRequest)
            {
                const XSelectionRequestEvent& r = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                if (r.target == uri && uriList.size() > kPiece)
                {
                    reply.xselection.property = r.property;
                    ++out.dataRequests;
                    sendInPieces(d, r, reply, uriList);
                    continue;
                }
                if (r.target == uri)
                {
                    XChangeProperty(d, r.requestor, r.property, uri, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uriList.data()),
                                    static_cast<int>(uriList.size()));
                    reply.xselection.property = r.property;
                    ++out.dataRequests;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            }
            else if (event.type == ClientMessage &&
                     event.xclient.message_type == atom(d, "XdndStatus") && !dropped)
            {
                out.statusSeen = true;
                out.accepted = (event.xclient.data.l[1] & 1) != 0;
                out.statusAction = nameOf(d, static_cast<Atom>(event.xclient.data.l[4]));
                dropped = true;
                if (vanish)
                    break;
                if (out.accepted)
                    send(d, out.target, atom(d, "XdndDrop"), static_cast<long>(own), 0, CurrentTime,
                         0, 0);
                else
                {
                    send(d, out.target, atom(d, "XdndLeave"), static_cast<long>(own), 0, 0, 0, 0);
                    break;
                }
            }
            else if (event.type == ClientMessage &&
                     event.xclient.message_type == atom(d, "XdndFinished"))
            {
                out.finished = true;
                out.finishedAccepted = (event.xclient.data.l[1] & 1) != 0;
                out.performedAction = nameOf(d, static_cast<Atom>(event.xclient.data.l[2]));
            }
        }
        XDestroyWindow(d, own);
        XCloseDisplay(d);
        return out;
    }

    Outcome runTarget(int x, int y, int width, int height, const char* action,
                      std::promise<Window>& mapped)
    {
        Outcome out;
        Display* d = XOpenDisplay(name.c_str());
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window own =
            XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect, &attributes);
        const long version = 5;
        XChangeProperty(d, own, atom(d, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XMapRaised(d, own);
        XSync(d, False);
        mapped.set_value(own);
        const Atom property = atom(d, "PEER_DROP");
        Window source = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        XEvent event{};
        while (!out.finished && next(d, event, deadline))
        {
            if (event.type == ClientMessage)
            {
                const XClientMessageEvent& m = event.xclient;
                const std::string type = nameOf(d, m.message_type);
                if (type == "XdndEnter")
                    source = static_cast<Window>(m.data.l[0]);
                else if (type == "XdndPosition")
                    send(d, source, atom(d, "XdndStatus"), static_cast<long>(own), 1 | 2, 0, 0,
                         static_cast<long>(atom(d, action)));
                else if (type == "XdndDrop")
                {
                    out.askedType = "text/uri-list";
                    XConvertSelection(d, atom(d, "XdndSelection"), atom(d, "text/uri-list"),
                                      property, own, static_cast<Time>(m.data.l[2]));
                    XFlush(d);
                }
            }
            else if (event.type == SelectionNotify && event.xselection.property == property)
            {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(d, own, property, 0, 1 << 16, True, AnyPropertyType, &type,
                                       &format, &count, &after, &data) == Success &&
                    data)
                    out.uriList.assign(reinterpret_cast<const char*>(data), count);
                if (data)
                    XFree(data);
                send(d, source, atom(d, "XdndFinished"), static_cast<long>(own), 1,
                     static_cast<long>(atom(d, action)), 0, 0);
                out.finished = true;
                out.finishedAccepted = true;
                out.performedAction = action;
            }
        }
        XDestroyWindow(d, own);
        XCloseDisplay(d);
        return out;
    }

    std::string name;
    std::thread worker;
    Window window = 0;
};

} // namespace qxr_test
