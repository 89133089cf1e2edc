// Helpers of the X11 selections (the clipboard, its hand-over and drags):
// waiting for one event of the connection, the answer to a request, the
// Latin-1 text of the STRING target, and the clipboard texts of this
// process's windows.
//
// Thread: the one thread of the connection.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace AM_Platform
{

// Waits up to `wait` for an event that `match` takes, and takes it out of
// the queue; the other events stay queued in their order. False when none
// came in time.
bool waitForEvent(Display* display, XEvent& event, std::chrono::milliseconds wait,
                  const std::function<bool(const XEvent&)>& match);

// The SelectionNotify that answers the request, as a refusal (no
// property); the owner sets the property it converted into.
XEvent selectionNotifyFor(const XSelectionRequestEvent& request);

// The bytes of a selection's answer, and their type.
struct SelectionData
{
    std::string bytes;
    Atom type = 0;
    // The answer was longer than the reader takes: bytes holds its start.
    bool cut = false;
};

// Reads (and deletes) the answer that a selection owner left in the
// window's property: 8-bit data of any type, at most maxBytes. An INCR
// answer is taken piece by piece, each piece asked for by deleting the last
// and awaited at most `wait` (the window must select PropertyChangeMask),
// until the empty piece. Nothing for data of another format, or an owner
// that stops halfway. More than maxBytes is nothing too, unless keepStart
// asks for its first maxBytes (cut set); the pieces an INCR owner still
// has are then not asked for.
std::optional<SelectionData> readSelectionProperty(Display* display, Window window, Atom property,
                                                   size_t maxBytes, std::chrono::milliseconds wait,
                                                   bool keepStart = false);

// The UTF-8 text as Latin-1, what STRING holds: a character Latin-1 does
// not have becomes "?"; bytes that are no UTF-8 go as they are.
std::string latin1Of(const std::string& text);

// Latin-1 text as UTF-8.
std::string utf8OfLatin1(const std::string& text);

// The length of the text without a UTF-8 character that its end cuts in
// two; other bytes are counted as they are.
size_t wholeCharactersLength(const std::string& text);

// The clipboard texts of this process's windows. Each editor window has a
// connection of its own, and the host reads them all on its one
// user-interface thread: a window that asks the server for the clipboard of
// another window of the process would wait for an answer that only this
// thread could give. A window registers the text it owns (none while it
// owns nothing) and how it takes the clipboard (`adopt`, true when it did)
// from its creation to its end; the registry only reads through the
// pointer and calls adopt on the host's user-interface thread.
void registerLocalClipboard(Display* display, Window window, const std::optional<std::string>* text,
                            std::function<bool(const std::string&)> adopt);
void unregisterLocalClipboard(Display* display, Window window);
// Whether `owner` is a window of this process on the server of `from` but
// another connection; `text` is then the text it owns, if any.
bool localClipboardOf(Display* from, Window owner, std::optional<std::string>& text);
// Hands the text of a window that goes to another window of this process on
// the same server, which takes the clipboard with it; false when none did.
bool handClipboardToLocalWindow(Display* from, Window going, const std::string& text);

} // namespace AM_Platform
