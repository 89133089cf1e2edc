// Helpers of the X11 selections: waiting for one event, and the Latin-1
// that the STRING target holds.
#include "platform/AM_X11Selection.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <vector>

namespace AM_Platform
{

bool waitForEvent(Display* display, XEvent& event, std::chrono::milliseconds wait,
                  const std::function<bool(const XEvent&)>& match)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const auto matches = [](Display*, XEvent* e, XPointer argument) -> Bool
    { return (*reinterpret_cast<const std::function<bool(const XEvent&)>*>(argument))(*e); };
    while (!XCheckIfEvent(
        display, &event, matches,
        reinterpret_cast<XPointer>(const_cast<std::function<bool(const XEvent&)>*>(&match))))
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Wait for bytes from the server, then read them into the queue.
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
        XSync(display, False);
    }
    return true;
}

XEvent selectionNotifyFor(const XSelectionRequestEvent& request)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = 0;
    return reply;
}

namespace
{

// One read of the property, deleted when it was read whole (or its start
// kept); `room` bytes at most are taken.
struct Piece
{
    bool read = false; // false: the request failed
    Atom type = 0;     // 0: the property was not there
    int format = 0;
    bool whole = false; // all of it fitted into room
    std::string bytes;  // when whole, or its first room bytes when keepStart
};

Piece readPiece(Display* display, Window window, Atom property, size_t room, bool keepStart)
{
    Piece piece;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const long longs = static_cast<long>(room / 4 + 1);
    piece.read =
        XGetWindowProperty(display, window, property, 0, longs, True, AnyPropertyType, &piece.type,
                           &piece.format, &items, &remaining, &data) == Success;
    piece.whole = piece.read && remaining == 0 && items <= room;
    if (data && piece.format == 8 && (piece.whole || keepStart))
        piece.bytes.assign(reinterpret_cast<const char*>(data), std::min<size_t>(items, room));
    if (data)
        XFree(data);
    // The read deletes only a property it read to its end; an answer cut
    // short is not left for the next read to find.
    if (piece.read && remaining > 0 && keepStart)
        XDeleteProperty(display, window, property);
    return piece;
}

std::optional<SelectionData> receivePieces(Display* display, Window window, Atom property,
                                           size_t maxBytes, std::chrono::milliseconds wait,
                                           bool keepStart)
{
    SelectionData out;
    const auto newValue = [window, property](const XEvent& e)
    {
        return e.type == PropertyNotify && e.xproperty.window == window &&
               e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
    };
    for (;;)
    {
        XEvent event;
        if (!waitForEvent(display, event, wait, newValue))
            return std::nullopt;
        const Piece piece =
            readPiece(display, window, property, maxBytes - out.bytes.size(), keepStart);
        if (!piece.read)
            return std::nullopt;
        if (piece.type == 0)
            continue; // gone before it was read (a notice of an earlier value)
        if (piece.format != 8 || (out.type && piece.type != out.type))
            return std::nullopt; // a piece of another kind
        out.type = piece.type;
        if (!piece.whole)
        {
            // One piece too many: its start completes what is kept.
            if (!keepStart)
                return std::nullopt;
            out.bytes += piece.bytes;
            out.cut = true;
            return out;
        }
        if (piece.bytes.empty())
            return out;
        out.bytes += piece.bytes;
    }
}

} // namespace

std::optional<SelectionData> readSelectionProperty(Display* display, Window window, Atom property,
                                                   size_t maxBytes, std::chrono::milliseconds wait,
                                                   bool keepStart)
{
    const Piece first = readPiece(display, window, property, maxBytes, keepStart);
    // Deleting the INCR property, as the read above did, asks for the
    // first piece.
    if (first.read && first.type == XInternAtom(display, "INCR", False))
        return receivePieces(display, window, property, maxBytes, wait, keepStart);
    if (!first.read || first.type == 0 || first.format != 8 || (!first.whole && !keepStart))
        return std::nullopt;
    return SelectionData{first.bytes, first.type, !first.whole};
}

std::string latin1Of(const std::string& text)
{
    if (!utf8::is_valid(text.begin(), text.end()))
        return text;
    std::string out;
    out.reserve(text.size());
    for (auto at = text.begin(); at != text.end();)
    {
        const uint32_t code = utf8::next(at, text.end());
        out += code <= 0xFF ? static_cast<char>(code) : '?';
    }
    return out;
}

size_t wholeCharactersLength(const std::string& text)
{
    // The last byte that starts a character, at most three bytes back.
    size_t start = text.size();
    for (size_t back = 1; back <= 4 && back <= text.size(); ++back)
    {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) != 0x80)
        {
            start = text.size() - back;
            break;
        }
    }
    if (start == text.size())
        return text.size();
    const auto lead = static_cast<unsigned char>(text[start]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start + length > text.size() ? start : text.size();
}

std::string utf8OfLatin1(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text)
        utf8::append(static_cast<unsigned char>(c), std::back_inserter(out));
    return out;
}

namespace
{

struct LocalClipboard
{
    Display* display = nullptr;
    Window window = 0;
    const std::optional<std::string>* text = nullptr;
    std::function<bool(const std::string&)> adopt;
};

std::mutex g_clipboardsMutex;
std::vector<LocalClipboard> g_clipboards;

// The same server is the same display name; window ids are the server's.
bool sameServer(Display* a, Display* b)
{
    return std::strcmp(DisplayString(a), DisplayString(b)) == 0;
}

} // namespace

void registerLocalClipboard(Display* display, Window window, const std::optional<std::string>* text,
                            std::function<bool(const std::string&)> adopt)
{
    const std::lock_guard<std::mutex> hold(g_clipboardsMutex);
    g_clipboards.push_back({display, window, text, std::move(adopt)});
}

void unregisterLocalClipboard(Display* display, Window window)
{
    const std::lock_guard<std::mutex> hold(g_clipboardsMutex);
    std::erase_if(g_clipboards, [display, window](const LocalClipboard& c)
                  { return c.display == display && c.window == window; });
}

bool localClipboardOf(Display* from, Window owner, std::optional<std::string>& text)
{
    // A window of the server on another connection is another one of ours.
    const std::lock_guard<std::mutex> hold(g_clipboardsMutex);
    for (const LocalClipboard& c : g_clipboards)
        if (c.window == owner && c.display != from && sameServer(c.display, from))
        {
            text = *c.text;
            return true;
        }
    return false;
}

bool handClipboardToLocalWindow(Display* from, Window going, const std::string& text)
{
    std::vector<std::function<bool(const std::string&)>> others;
    {
        const std::lock_guard<std::mutex> hold(g_clipboardsMutex);
        for (const LocalClipboard& c : g_clipboards)
            if (c.display != from && c.window != going && c.adopt && sameServer(c.display, from))
                others.push_back(c.adopt);
    }
    // Taking the clipboard talks to the server: not under the lock.
    return std::any_of(others.begin(), others.end(),
                       [&text](const std::function<bool(const std::string&)>& adopt)
                       { return adopt(text); });
}

} // namespace AM_Platform
