// The CLIPBOARD selection between the editor's window and another X11
// client under Xvfb. The other client is written here from the selection
// rules themselves (ICCCM): it asks for a target as an old client does, or
// owns the clipboard and hands its text over, in pieces (INCR) when it is
// large.
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;
using qxr_test::Xvfb;

Atom atom(Display* d, const char* name)
{
    return XInternAtom(d, name, False);
}

// The next event that matches within the deadline.
template <typename Match>
bool nextEvent(Display* d, XEvent& event, Clock::time_point deadline, Match match)
{
    for (;;)
    {
        while (XPending(d) > 0)
        {
            XNextEvent(d, &event);
            if (match(event))
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{ConnectionNumber(d), POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(left));
    }
}

struct Answer
{
    std::string type;
    std::string bytes;
};

// Asks the clipboard's owner for one target, as another client would.
Answer requestClipboard(const std::string& display, const char* target)
{
    Answer answer;
    Display* d = XOpenDisplay(display.c_str());
    const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = atom(d, "PEER_PASTE");
    XConvertSelection(d, atom(d, "CLIPBOARD"), atom(d, target), property, own, CurrentTime);
    XFlush(d);
    XEvent event{};
    if (nextEvent(d, event, Clock::now() + std::chrono::seconds(5),
                  [](const XEvent& e) { return e.type == SelectionNotify; }) &&
        event.xselection.property == property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, own, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data)
        {
            char* name = XGetAtomName(d, type);
            answer.type = name ? name : "";
            if (name)
                XFree(name);
            answer.bytes.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data)
            XFree(data);
    }
    XDestroyWindow(d, own);
    XCloseDisplay(d);
    return answer;
}

// Another client that owns the clipboard and answers one request for
// `target` with the text, typed so; a text over `chunk` bytes goes in
// pieces of that size (INCR). With `vanish` it closes its connection right
// after the first piece.
class ClipboardOwner
{
public:
    ClipboardOwner(const std::string& display, std::string text, const char* target,
                   size_t chunk = 1 << 16, bool vanish = false, const char* answeredAs = nullptr)
    {
        std::promise<void> owning;
        std::future<void> ready = owning.get_future();
        worker = std::thread([=, this, &owning, text = std::move(text)]
                             { serve(display, text, target, answeredAs, chunk, vanish, owning); });
        ready.wait();
    }
    ~ClipboardOwner() { worker.join(); }

private:
    void serve(const std::string& display, const std::string& text, const char* target,
               const char* answeredAs, size_t chunk, bool vanish, std::promise<void>& owning)
    {
        Display* d = XOpenDisplay(display.c_str());
        const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, atom(d, "CLIPBOARD"), own, CurrentTime);
        XSync(d, False);
        owning.set_value();
        const Atom wanted = atom(d, target);
        const Atom answered = answeredAs ? atom(d, answeredAs) : wanted;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        XEvent event{};
        while (nextEvent(d, event, deadline,
                         [](const XEvent& e) { return e.type == SelectionRequest; }))
        {
            const XSelectionRequestEvent request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            if (request.target != wanted)
            {
                XSendEvent(d, request.requestor, False, 0, &reply);
                XFlush(d);
                continue;
            }
            reply.xselection.property = request.property;
            if (text.size() <= chunk)
            {
                XChangeProperty(d, request.requestor, request.property, answered, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
                XSendEvent(d, request.requestor, False, 0, &reply);
                XFlush(d);
                break;
            }
            sendInPieces(d, request, reply, text, wanted, chunk, vanish);
            break;
        }
        XCloseDisplay(d);
    }

    static void sendInPieces(Display* d, const XSelectionRequestEvent& request, XEvent& reply,
                             const std::string& text, Atom type, size_t chunk, bool vanish)
    {
        XSelectInput(d, request.requestor, PropertyChangeMask);
        const long size = static_cast<long>(text.size());
        XChangeProperty(d, request.requestor, request.property, atom(d, "INCR"), 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
        XSendEvent(d, request.requestor, False, 0, &reply);
        XFlush(d);
        const auto deleted = [&request](const XEvent& e)
        {
            return e.type == PropertyNotify && e.xproperty.window == request.requestor &&
                   e.xproperty.atom == request.property && e.xproperty.state == PropertyDelete;
        };
        for (size_t at = 0;; at += chunk)
        {
            XEvent event{};
            if (!nextEvent(d, event, Clock::now() + std::chrono::seconds(5), deleted))
                return;
            const size_t n = at < text.size() ? std::min(chunk, text.size() - at) : 0;
            XChangeProperty(d, request.requestor, request.property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data() + at),
                            static_cast<int>(n));
            XFlush(d);
            if (n == 0 || vanish)
                return;
        }
    }

    std::thread worker;
};

// A clipboard manager, as the desktops run one: asked to save the
// clipboard (SAVE_TARGETS) by an owner that goes, it takes the text with
// MULTIPLE (as managers that save every target do), then owns the
// clipboard itself and serves the text until it is stopped.
class ClipboardManager
{
public:
    explicit ClipboardManager(const std::string& display)
    {
        std::promise<void> owning;
        std::future<void> ready = owning.get_future();
        worker = std::thread([=, this, &owning] { run(display, owning); });
        ready.wait();
    }
    ~ClipboardManager()
    {
        stop = true;
        worker.join();
    }
    std::string savedText()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return saved;
    }

private:
    void run(const std::string& display, std::promise<void>& owning)
    {
        Display* d = XOpenDisplay(display.c_str());
        const Window own = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, atom(d, "CLIPBOARD_MANAGER"), own, CurrentTime);
        XSync(d, False);
        owning.set_value();
        XEvent event{};
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        if (nextEvent(d, event, deadline,
                      [d](const XEvent& e) {
                          return e.type == SelectionRequest &&
                                 e.xselectionrequest.target == atom(d, "SAVE_TARGETS");
                      }))
        {
            const XSelectionRequestEvent request = event.xselectionrequest;
            {
                const std::lock_guard<std::mutex> hold(lock);
                saved = fetchWithMultiple(d, own, request.time);
            }
            XSetSelectionOwner(d, atom(d, "CLIPBOARD"), own, CurrentTime);
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.property = request.property;
            reply.xselection.time = request.time;
            XSendEvent(d, request.requestor, False, 0, &reply);
            XFlush(d);
        }
        while (!stop)
        {
            if (!nextEvent(d, event, Clock::now() + std::chrono::milliseconds(20),
                           [](const XEvent& e) { return e.type == SelectionRequest; }))
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            const std::string text = savedText();
            if (request.target == atom(d, "UTF8_STRING"))
            {
                XChangeProperty(d, request.requestor, request.property, request.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(d, request.requestor, False, 0, &reply);
            XFlush(d);
        }
        XCloseDisplay(d);
    }

    // The UTF8_STRING of the clipboard, asked for in one MULTIPLE request.
    static std::string fetchWithMultiple(Display* d, Window own, Time time)
    {
        const Atom pairs[] = {atom(d, "UTF8_STRING"), atom(d, "MANAGER_TEXT"),
                              atom(d, "NO_SUCH_TARGET"), atom(d, "MANAGER_NONE")};
        const Atom multiple = atom(d, "MANAGER_MULTIPLE");
        XChangeProperty(d, own, multiple, atom(d, "ATOM_PAIR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(pairs), 4);
        XConvertSelection(d, atom(d, "CLIPBOARD"), atom(d, "MULTIPLE"), multiple, own, time);
        XFlush(d);
        XEvent event{};
        if (!nextEvent(d, event, Clock::now() + std::chrono::seconds(5),
                       [](const XEvent& e) { return e.type == SelectionNotify; }) ||
            event.xselection.property != multiple)
            return "(MULTIPLE refused)";
        std::string text;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, own, atom(d, "MANAGER_TEXT"), 0, 1 << 16, True, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        // The pair of the target that could not be converted names no
        // property any more.
        data = nullptr;
        if (XGetWindowProperty(d, own, multiple, 0, 4, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 4 && reinterpret_cast<const long*>(data)[3] != 0)
            text += " (a failed pair was left)";
        if (data)
            XFree(data);
        return text;
    }

    std::mutex lock;
    std::string saved;
    std::atomic<bool> stop{false};
    std::thread worker;
};

std::unique_ptr<AM_Platform::X11ChildWindow> openWindow(const Xvfb& server)
{
    std::string error;
    auto window = AM_Platform::X11ChildWindow::create(server.display(), 0, 10, 10, error);
    EXPECT_TRUE(window) << error;
    return window;
}

// A client that asks for STRING takes Latin-1 (what STRING holds), one that
// asks for UTF8_STRING the text as it was copied.
TEST(X11Clipboard, AStringRequestIsAnsweredInLatin1)
{
    Xvfb server;
    NEED_XVFB(server);
    auto owner = openWindow(server);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(owner->setText("Caf\xC3\xA9 \xE2\x82\xAC 1"));
    struct Case
    {
        const char* target;
        std::string bytes;
    };
    for (const Case& c :
         {Case{"STRING", "Caf\xE9 ? 1"}, Case{"UTF8_STRING", "Caf\xC3\xA9 \xE2\x82\xAC 1"}})
    {
        std::future<Answer> asked = std::async(std::launch::async, requestClipboard,
                                               std::string(server.display()), c.target);
        while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            owner->processEvents();
        const Answer answer = asked.get();
        EXPECT_EQ(answer.type, c.target);
        EXPECT_EQ(answer.bytes, c.bytes) << c.target;
    }
}

// An owner that offers only STRING: its Latin-1 text is pasted, as UTF-8.
// One that answers UTF8_STRING with text typed STRING is taken as it is.
TEST(X11Clipboard, AnOwnerWithOnlyStringIsPasted)
{
    Xvfb server;
    NEED_XVFB(server);
    auto window = openWindow(server);
    ASSERT_TRUE(window);
    {
        ClipboardOwner owner(server.display(), "Caf\xE9", "STRING");
        EXPECT_EQ(window->getText(), std::string("Caf\xC3\xA9"));
    }
    ClipboardOwner owner(server.display(), "Pad \xC3\xA4", "UTF8_STRING", 1 << 16, false, "STRING");
    EXPECT_EQ(window->getText(), std::string("Pad \xC3\xA4"));
}

// A large text comes in pieces (INCR) and is pasted whole; one whose owner
// goes after the first piece is nothing, and the window takes the next
// paste as before. A text over the window's limit gives its first bytes,
// in pieces or in one, without the character the limit cuts in two (it
// was nothing, and the paste did nothing without a word).
TEST(X11Clipboard, ALargeTextInPiecesIsPastedWhole)
{
    Xvfb server;
    NEED_XVFB(server);
    auto window = openWindow(server);
    ASSERT_TRUE(window);
    std::string large;
    for (int i = 0; large.size() < 300000; ++i)
        large += "line " + std::to_string(i) + " \xC3\xA4\n";
    {
        ClipboardOwner owner(server.display(), large, "UTF8_STRING");
        const std::optional<std::string> pasted = window->getText();
        ASSERT_TRUE(pasted.has_value());
        EXPECT_EQ(pasted->size(), large.size());
        EXPECT_TRUE(*pasted == large);
    }
    constexpr size_t kLimit = AM_Platform::X11ChildWindow::kMaxClipboardBytes;
    const std::string over = std::string(kLimit - 1, 'x') + "\xC3\xA4 and more";
    for (const size_t chunk : {size_t(1) << 16, over.size()})
    {
        ClipboardOwner owner(server.display(), over, "UTF8_STRING", chunk);
        const std::optional<std::string> pasted = window->getText();
        ASSERT_TRUE(pasted.has_value()) << "over the limit, pieces of " << chunk;
        EXPECT_EQ(pasted->size(), kLimit - 1) << chunk;
        EXPECT_TRUE(*pasted == over.substr(0, kLimit - 1)) << chunk;
        EXPECT_TRUE(window->lastTextCut()) << chunk;
    }
    {
        ClipboardOwner owner(server.display(), std::string(kLimit, 'y'), "UTF8_STRING");
        EXPECT_EQ(window->getText(), std::string(kLimit, 'y')) << "at the limit";
        EXPECT_FALSE(window->lastTextCut());
    }
    {
        ClipboardOwner owner(server.display(), large, "UTF8_STRING", 1 << 16, true);
        EXPECT_FALSE(window->getText().has_value()) << "the owner went";
    }
    ClipboardOwner owner(server.display(), "short", "UTF8_STRING");
    EXPECT_EQ(window->getText(), std::string("short"));
}

// Two editors of one host process, each on a connection of its own that the
// host's one thread reads: a text copied in one is pasted in the other at
// once, both ways, though the owner's connection is not read meanwhile. An
// editor that closes leaves its text with one that stays open, where no
// clipboard manager runs.
TEST(X11Clipboard, ATextCopiedInOneEditorIsPastedInAnotherOfTheProcess)
{
    Xvfb server;
    NEED_XVFB(server);
    auto first = openWindow(server);
    auto second = openWindow(server);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->setText("Bass 2 \xC3\xA4"));
    auto started = Clock::now();
    EXPECT_EQ(second->getText(), std::string("Bass 2 \xC3\xA4"));
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(500)) << "waited for an answer";
    ASSERT_TRUE(second->setText("Lead"));
    started = Clock::now();
    EXPECT_EQ(first->getText(), std::string("Lead")) << "the second's copy replaced the first's";
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(500));
    first->processEvents();
    second.reset();
    EXPECT_EQ(first->getText(), std::string("Lead")) << "kept by the editor that stays open";
    first->processEvents();
    std::future<Answer> asked = std::async(std::launch::async, requestClipboard,
                                           std::string(server.display()), "UTF8_STRING");
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        first->processEvents();
    EXPECT_EQ(asked.get().bytes, "Lead") << "and served to other clients";
    first.reset();
    auto later = openWindow(server);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->getText().has_value()) << "the last editor closed and no manager runs";
}

// An editor whose events were not read while another one copied (a host
// that reads a hidden editor's connection only now and then) still holds
// the notice that it lost the clipboard when the other one closes and hands
// its text back: that old notice does not throw away the text it was handed.
TEST(X11Clipboard, AnOldLossNoticeKeepsTheTextAClosingEditorHandedOver)
{
    Xvfb server;
    NEED_XVFB(server);
    auto stays = openWindow(server);
    auto closes = openWindow(server);
    ASSERT_TRUE(stays && closes);
    ASSERT_TRUE(stays->setText("Old Bass"));
    ASSERT_TRUE(closes->setText("Warm Pad \xC3\xA4"));
    closes.reset();
    stays->processEvents();
    EXPECT_EQ(stays->getText(), std::string("Warm Pad \xC3\xA4"));
    std::future<Answer> asked = std::async(std::launch::async, requestClipboard,
                                           std::string(server.display()), "UTF8_STRING");
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        stays->processEvents();
    EXPECT_EQ(asked.get().bytes, "Warm Pad \xC3\xA4") << "and served to other clients";
}

// A host that destroys its frame (and with it the editor's window) before
// it closes the editor leaves the clipboard with no owner: the text copied
// there still goes to the editor that stays open. A text that another client
// copied afterwards is not taken back by the closing editor.
TEST(X11Clipboard, AnEditorWhoseWindowTheHostDestroyedStillHandsItsTextOver)
{
    Xvfb server;
    NEED_XVFB(server);
    Display* host = XOpenDisplay(server.display());
    ASSERT_NE(host, nullptr);
    auto stays = openWindow(server);
    auto destroyed = openWindow(server);
    ASSERT_TRUE(stays && destroyed);
    ASSERT_TRUE(destroyed->setText("Warm Pad \xC3\xA4"));
    XDestroyWindow(host, destroyed->windowId());
    XSync(host, False);
    destroyed->processEvents();
    destroyed.reset();
    EXPECT_EQ(stays->getText(), std::string("Warm Pad \xC3\xA4"));

    auto closes = openWindow(server);
    ASSERT_TRUE(closes);
    ASSERT_TRUE(closes->setText("Old Bass"));
    const Window other = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(host, atom(host, "CLIPBOARD"), other, CurrentTime);
    XDestroyWindow(host, other);
    XSync(host, False);
    closes.reset();
    EXPECT_FALSE(stays->getText().has_value()) << "the newer copy went with its window";
    XCloseDisplay(host);
}

// A text copied in the editor stays on the clipboard after the editor's
// window closed, where a clipboard manager runs: the window hands the text
// over before it goes.
TEST(X11Clipboard, AClipboardManagerKeepsTheTextOfAClosedWindow)
{
    Xvfb server;
    NEED_XVFB(server);
    auto other = openWindow(server);
    ASSERT_TRUE(other);
    ClipboardManager manager(server.display());
    {
        auto owner = openWindow(server);
        ASSERT_TRUE(owner);
        ASSERT_TRUE(owner->setText("Warm Pad \xC3\xA4"));
    }
    EXPECT_EQ(manager.savedText(), "Warm Pad \xC3\xA4");
    EXPECT_EQ(other->getText(), std::string("Warm Pad \xC3\xA4"));
}

} // namespace
