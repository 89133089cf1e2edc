// The CLIPBOARD selection of the X11 child window: taking it, serving it to
// other clients (TARGETS, MULTIPLE, UTF8_STRING and STRING), handing it to a
// clipboard manager before the window goes, and reading another owner's
// text.
#include "platform/AM_X11Connection.h"
#include "platform/AM_X11Selection.h"

#include <X11/Xatom.h>
#include <utf8cpp/utf8.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace AM_Platform
{

void X11ChildWindow::answerSelectionRequest(void* raw)
{
    const XSelectionRequestEvent& request = static_cast<XEvent*>(raw)->xselectionrequest;
    XEvent reply = selectionNotifyFor(request);
    const Atom property = request.property ? request.property : request.target;
    const Atom multiple = XInternAtom(x->display, "MULTIPLE", False);
    if (request.selection == x->clipboard && ownClipboard)
    {
        if (request.target == multiple && request.property)
        {
            if (answerMultiple(request.requestor, request.property))
                reply.xselection.property = request.property;
        }
        else if (convertOwnClipboard(request.requestor, request.target, property))
            reply.xselection.property = property;
    }
    XSendEvent(x->display, request.requestor, False, 0, &reply);
    XFlush(x->display);
}

bool X11ChildWindow::convertOwnClipboard(unsigned long requestor, unsigned long target,
                                         unsigned long property)
{
    if (target == x->targets)
    {
        const Atom multiple = XInternAtom(x->display, "MULTIPLE", False);
        const Atom offered[] = {x->targets, multiple, x->utf8, XA_STRING};
        XChangeProperty(x->display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 4);
        return true;
    }
    if (target != x->utf8 && target != XA_STRING)
        return false;
    const std::string text = target == XA_STRING ? latin1Of(*ownClipboard) : *ownClipboard;
    XChangeProperty(x->display, requestor, property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    return true;
}

bool X11ChildWindow::answerMultiple(unsigned long requestor, unsigned long property)
{
    // The property holds pairs of a target and the property to put it in;
    // a pair that cannot be converted gets None for its property.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    constexpr long kMostPairs = 64;
    if (XGetWindowProperty(x->display, requestor, property, 0, kMostPairs * 2, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success)
        return false;
    std::vector<Atom> pairs;
    if (data && format == 32)
    {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        pairs.assign(atoms, atoms + (count & ~1UL));
    }
    if (data)
        XFree(data);
    if (pairs.empty())
        return false;
    for (size_t i = 0; i < pairs.size(); i += 2)
        if (!pairs[i + 1] || !convertOwnClipboard(requestor, pairs[i], pairs[i + 1]))
            pairs[i + 1] = 0;
    XChangeProperty(x->display, requestor, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()),
                    static_cast<int>(pairs.size()));
    return true;
}

void X11ChildWindow::handOverClipboard()
{
    // A text copied here outlives the window through a clipboard manager,
    // else through another editor window of the process that stays open.
    if (!x || !x->display || !ownClipboard)
        return;
    const Window owner = XGetSelectionOwner(x->display, x->clipboard);
    if (x->gone || owner != x->window)
    {
        // A window the host destroyed first owns nothing any more, and no
        // manager can be served from it; its text still stays with another
        // editor, unless another client copied since (its notice waits).
        XEvent lost;
        if (owner == 0 && !XCheckTypedWindowEvent(x->display, x->window, SelectionClear, &lost))
            handClipboardToLocalWindow(x->display, x->window, *ownClipboard);
        return;
    }
    const Atom manager = XInternAtom(x->display, "CLIPBOARD_MANAGER", False);
    if (XGetSelectionOwner(x->display, manager) != 0)
        askManagerToSave(manager);
    if (XGetSelectionOwner(x->display, x->clipboard) == x->window)
        handClipboardToLocalWindow(x->display, x->window, *ownClipboard);
}

void X11ChildWindow::askManagerToSave(unsigned long manager)
{
    // The manager is asked to save the clipboard (SAVE_TARGETS), and served
    // until it answers, at most a second.
    const Atom saved[] = {x->utf8, XA_STRING};
    XChangeProperty(x->display, x->window, x->transfer, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(saved), 2);
    XConvertSelection(x->display, manager, XInternAtom(x->display, "SAVE_TARGETS", False),
                      x->transfer, x->window, CurrentTime);
    XFlush(x->display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    const auto wanted = [manager](const XEvent& e)
    {
        return e.type == SelectionRequest ||
               (e.type == SelectionNotify && e.xselection.selection == manager);
    };
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        XEvent event;
        if (left.count() <= 0 || !waitForEvent(x->display, event, left, wanted) ||
            event.type == SelectionNotify)
            return;
        answerSelectionRequest(&event);
    }
}

bool X11ChildWindow::setText(const std::string& text)
{
    XSetSelectionOwner(x->display, x->clipboard, x->window, CurrentTime);
    if (XGetSelectionOwner(x->display, x->clipboard) != x->window)
        return false;
    ownClipboard = text;
    XFlush(x->display);
    return true;
}

std::optional<std::string> X11ChildWindow::getText()
{
    textCut = false;
    const Window owner = XGetSelectionOwner(x->display, x->clipboard);
    if (owner == x->window)
        return ownClipboard;
    if (owner == 0)
        return std::nullopt;
    // Another editor of the process cannot answer while this thread waits.
    std::optional<std::string> local;
    if (localClipboardOf(x->display, owner, local))
        return local;
    bool refused = false;
    std::optional<std::string> text = convertClipboard(x->utf8, refused);
    // An older owner that has no UTF8_STRING may still have STRING, which
    // holds Latin-1.
    if (!text && refused)
    {
        text = convertClipboard(XA_STRING, refused);
        if (text && !utf8::is_valid(text->begin(), text->end()))
            text = utf8OfLatin1(*text);
    }
    return text;
}

std::optional<std::string> X11ChildWindow::convertClipboard(unsigned long target, bool& refused)
{
    refused = false;
    XDeleteProperty(x->display, x->window, x->transfer);
    XConvertSelection(x->display, x->clipboard, target, x->transfer, x->window, CurrentTime);
    XFlush(x->display);
    // The answer arrives as an event; other events wait in the queue.
    XEvent event;
    if (!waitForEvent(x->display, event, std::chrono::seconds(1),
                      [window = x->window](const XEvent& e)
                      { return e.type == SelectionNotify && e.xselection.requestor == window; }))
        return std::nullopt;
    if (event.xselection.property == 0)
    {
        refused = true;
        return std::nullopt;
    }
    std::optional<SelectionData> data = readSelectionProperty(
        x->display, x->window, x->transfer, kMaxClipboardBytes, std::chrono::seconds(1), true);
    // Text of either kind is taken: some owners answer one for the other.
    if (!data || (data->type != x->utf8 && data->type != XA_STRING))
        return std::nullopt;
    textCut = data->cut;
    if (data->cut && data->type == x->utf8)
        data->bytes.resize(wholeCharactersLength(data->bytes));
    return std::move(data->bytes);
}

} // namespace AM_Platform
