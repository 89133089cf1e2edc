// The XDND protocol: the drop target of a window, and the outgoing drag.
#include "platform/AM_Xdnd.h"

#include "platform/AM_X11Selection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <vector>

namespace AM_Platform
{

namespace
{

using Clock = std::chrono::steady_clock;

// How long a source waits for the target's status once the button is up,
// and for its finish once the drop was sent; how long a target waits for
// the data it asked for.
constexpr auto kStatusWait = std::chrono::seconds(2);
constexpr auto kFinishedWait = std::chrono::seconds(5);
constexpr auto kDataWait = std::chrono::seconds(1);
// How often a drag loop without events looks whether the button is still
// held (a release that another client took).
constexpr int kButtonCheckMs = 100;
// The deepest window the search for a target goes down to.
constexpr int kMaxWindowDepth = 32;
// The most types a source may list.
constexpr long kMaxTypes = 64;
// The wheel's buttons 4 and 5 are left out, so turning the wheel does not count as holding a drag.
constexpr unsigned kHeldButtons = Button1Mask | Button2Mask | Button3Mask;
constexpr unsigned kKeyMasks = ShiftMask | ControlMask | Mod1Mask;
// Flags of the messages.
constexpr long kManyTypes = 1;    // XdndEnter: the types are in XdndTypeList
constexpr long kAccepted = 1;     // XdndStatus and XdndFinished
constexpr long kAllMoves = 2;     // XdndStatus: a position for every move
// The version sits in the top byte of the word that also holds kManyTypes in bit 0: version 5 with
// a type list is 0x05000001.
constexpr int kVersionShift = 24; // XdndEnter: the version's place

// The drag this process runs now, so that a window of ours that it passes
// over takes its files without asking the server.
struct Outgoing
{
    // Both members are borrowed from the caller of runXdndDrag and hold for the length of that
    // call; a null data means that no drag runs.
    Window window = 0;
    const DragData* data = nullptr;
};
Outgoing g_outgoing;

// The drop targets of this process, for the drags between its windows.
std::mutex g_targetsMutex;
// Raw pointers that own nothing: the constructor of XdndTarget adds one and its destructor removes
// it, both under g_targetsMutex.
std::vector<XdndTarget*> g_targets;

// Rounds down to whole milliseconds and stops at 0 for a deadline that has passed, since poll
// takes a negative timeout as a wait without end.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits at most that long for the connection to have events.
bool waitForEvents(Display* display, int timeoutMs)
{
    // Events that Xlib has already read into its queue no longer make the socket readable, so poll
    // alone could sleep on them. XPending also flushes the requests still waiting to go out.
    if (XPending(display) > 0)
        return true;
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    // Readable bytes may be an error or part of an event, so XPending has the last word. A poll
    // cut short by a signal counts as no events; the callers measure their own deadlines and come
    // round again.
    return ::poll(&wait, 1, timeoutMs) > 0 && XPending(display) > 0;
}

// A 32-bit property of the window as longs; empty when it has none of that
// type.
std::vector<long> longProperty(Display* display, Window window, Atom property, Atom type, long most)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* bytes = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format,
                           &count, &after, &bytes) == Success &&
        bytes && actual == type && format == 32)
    {
        // Xlib hands out format 32 data as an array of C longs, 8 bytes each on 64-bit Linux,
        // whatever the 32 suggests; a cast to a 32-bit type would read every value wrongly.
        const auto* longs = reinterpret_cast<const long*>(bytes);
        values.assign(longs, longs + count);
    }
    // On a type mismatch Xlib may still return a buffer, so it is freed whether or not the values
    // were taken.
    if (bytes)
        XFree(bytes);
    return values;
}

// The event is delivered to `to` but names `target` as its window; the two differ when a proxy
// receives the messages of another window. With an empty event mask the server sends it to the
// client that created `to`.
void sendMessage(Display* display, Window to, Window target, Atom type, const long (&l)[5])
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = l[i];
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// The key and button masks the pointer holds now; none when the pointer is
// on another screen.
unsigned pointerMask(Display* display, Window window)
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return 0;
    return mask;
}

} // namespace

// ------------------------------------------------------------ atoms

void XdndAtoms::intern(Display* display)
{
    // Atoms are numbered per server, not per connection. Two windows of this process on the same
    // server therefore hold equal values here, which the direct delivery in sendToTarget relies
    // on.
    const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    aware = atom("XdndAware");
    proxy = atom("XdndProxy");
    enter = atom("XdndEnter");
    position = atom("XdndPosition");
    status = atom("XdndStatus");
    leave = atom("XdndLeave");
    drop = atom("XdndDrop");
    finished = atom("XdndFinished");
    selection = atom("XdndSelection");
    typeList = atom("XdndTypeList");
    actionList = atom("XdndActionList");
    actionCopy = atom("XdndActionCopy");
    actionMove = atom("XdndActionMove");
    actionLink = atom("XdndActionLink");
    uriList = atom("text/uri-list");
    targets = atom("TARGETS");
    incr = atom("INCR");
    transfer = atom("QXR_XDND_DATA");
}

// An action this code has no effect for gives kNone rather than a guess; position() then falls
// back on the source's action list, and on copy when that yields nothing either.
uint32_t XdndAtoms::effectOf(Atom action) const
{
    if (action == 0)
        return DropEffect::kNone;
    if (action == actionCopy)
        return DropEffect::kCopy;
    if (action == actionMove)
        return DropEffect::kMove;
    if (action == actionLink)
        return DropEffect::kLink;
    return DropEffect::kNone;
}

// Takes a single effect, not a mask: copy and move combined match no case and give 0, which the
// callers send as "no action".
Atom XdndAtoms::actionOf(uint32_t effect) const
{
    switch (effect)
    {
        case DropEffect::kCopy:
            return actionCopy;
        case DropEffect::kMove:
            return actionMove;
        case DropEffect::kLink:
            return actionLink;
        default:
            return 0;
    }
}

// Shift asks for a move where the source allows one. Otherwise the first allowed effect in the
// order copy, move, link wins: move and link without Shift give move. An empty mask gives copy, so
// the result is never 0 once the atoms are interned.
Atom XdndAtoms::preferredAction(uint32_t effects, unsigned keyMask) const
{
    if ((keyMask & ShiftMask) && (effects & DropEffect::kMove))
        return actionMove;
    for (const uint32_t effect : {DropEffect::kCopy, DropEffect::kMove, DropEffect::kLink})
        if (effects & effect)
            return actionOf(effect);
    return actionCopy;
}

// ------------------------------------------------------------ target

XdndTarget::XdndTarget(Display* connection, Window own, const XdndAtoms& names)
    : display(connection), window(own), atoms(names)
{
    const std::lock_guard<std::mutex> hold(g_targetsMutex);
    g_targets.push_back(this);
}

XdndTarget::~XdndTarget()
{
    const std::lock_guard<std::mutex> hold(g_targetsMutex);
    g_targets.erase(std::remove(g_targets.begin(), g_targets.end(), this), g_targets.end());
}

XdndTarget* XdndTarget::otherLocalTarget(Display* from, Window to)
{
    // A window of the same server (the same display name) on another
    // connection of this process.
    const std::lock_guard<std::mutex> hold(g_targetsMutex);
    // Window ids are unique within one server, hence the comparison of display names as well. A
    // target on the calling connection is passed over: its messages come back through the very
    // loop that runs the drag.
    for (XdndTarget* target : g_targets)
        if (target->window == to && target->display != from &&
            std::strcmp(DisplayString(target->display), DisplayString(from)) == 0)
            return target;
    return nullptr;
}

void XdndTarget::idleOtherLocalTargets(Display* from)
{
    // The list is copied because a handler may create or destroy targets, which changes g_targets
    // and takes the same non-recursive mutex.
    std::vector<XdndTarget*> others;
    {
        const std::lock_guard<std::mutex> hold(g_targetsMutex);
        for (XdndTarget* target : g_targets)
            if (target->display != from &&
                std::strcmp(DisplayString(target->display), DisplayString(from)) == 0)
                others.push_back(target);
    }
    // Each handler runs without the lock, as it draws; one that closed a
    // window leaves that window's target out.
    for (XdndTarget* target : others)
    {
        {
            const std::lock_guard<std::mutex> hold(g_targetsMutex);
            // Compares the pointer's value without following it, as the target may have been
            // destroyed by a handler that ran earlier in this loop.
            if (std::find(g_targets.begin(), g_targets.end(), target) == g_targets.end())
                continue;
        }
        target->idle();
    }
}

void XdndTarget::advertise()
{
    // A long and not an int, because Xlib reads format 32 data as longs.
    const long version = kXdndVersion;
    XChangeProperty(display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

void XdndTarget::setHandler(DropTargetHandler* next)
{
    // The old receiver may be on its way out: it hears nothing more.
    if (next != handler)
        entered = false;
    // With `entered` cleared, the next position message fetches the files again and opens with
    // DragEnter, so a handler set in the middle of a drag gets the full sequence. Setting the same
    // handler again changes nothing.
    handler = next;
}

// True means the message belonged to the drop protocol's target side, even if it was then ignored;
// false leaves it to the caller. XdndStatus and XdndFinished give false, being answers to a drag's
// source.
bool XdndTarget::handleMessage(const XClientMessageEvent& message)
{
    const Atom type = message.message_type;
    const bool ours =
        type == atoms.enter || type == atoms.position || type == atoms.leave || type == atoms.drop;
    if (!ours || message.format != 32)
        return false;
    if (type == atoms.enter)
    {
        begin(message);
        return true;
    }
    // Messages of a source that never entered, was refused for its version or has been replaced by
    // a newer one are swallowed here. An enter is handled before this test, as it is what sets the
    // source.
    if (source == 0 || static_cast<Window>(message.data.l[0]) != source)
        return true;
    if (type == atoms.position)
        position(message);
    else if (type == atoms.leave)
        leave();
    else
        drop(message);
    return true;
}

void XdndTarget::begin(const XClientMessageEvent& message)
{
    // A source that enters while an earlier drag is still open has cut that one short; the handler
    // hears its leave first, so each DragEnter is closed before the next.
    if (entered && handler)
        handler->DragLeave();
    reset();
    // For 0x05000001 the shift gives 5, and bit 0 says that the types must be read from the
    // source's property. A version that is too old leaves source at 0, so the rest of that drag is
    // ignored.
    const long theirs = (message.data.l[1] >> kVersionShift) & 0xFF;
    if (theirs < kXdndOldestVersion)
        return;
    source = static_cast<Window>(message.data.l[0]);
    version = std::min(theirs, kXdndVersion);
    watchSource(true);
    std::vector<long> types;
    if (message.data.l[1] & kManyTypes)
        types = longProperty(display, source, atoms.typeList, XA_ATOM, kMaxTypes);
    else
        types.assign(message.data.l + 2, message.data.l + 5);
    // Up to three types travel in the message itself, in words 2 to 4, with 0 in unused places.
    // Files are fetched later, at the first position, and only if this flag is set.
    offersFiles =
        std::find(types.begin(), types.end(), static_cast<long>(atoms.uriList)) != types.end();
}

// The property is optional for a source: a missing one gives an empty list and so no effects,
// which position() allows for.
uint32_t XdndTarget::listedEffects() const
{
    uint32_t effects = 0;
    for (const long action : longProperty(display, source, atoms.actionList, XA_ATOM, kMaxTypes))
        effects |= atoms.effectOf(static_cast<Atom>(action));
    return effects;
}

uint32_t XdndTarget::keyState()
{
    // The drag keys are the X masks of Shift, Control and Alt.
    if (ownDragKeys && source == window)
        return *ownDragKeys & kKeyMasks;
    // The keys are remembered from the last look at which a button was still down. A drop message
    // arrives after the release, when the user may have let go of Shift too: Shift seen at the
    // last position then still counts for the drop. Without a remembered value the present keys
    // are taken.
    const unsigned mask = pointerMask(display, window);
    if ((mask & kHeldButtons) != 0 || !keysWithButton)
        keysWithButton = mask & kKeyMasks;
    return *keysWithButton;
}

void XdndTarget::position(const XClientMessageEvent& message)
{
    // The root position is packed as x in the upper and y in the lower 16 bits: 19661000 is x 300,
    // y 200.
    const long point = message.data.l[2];
    const int rootX = static_cast<int>((point >> 16) & 0xFFFF);
    const int rootY = static_cast<int>(point & 0xFFFF);
    const auto time = static_cast<Time>(message.data.l[3]);
    const auto action = static_cast<Atom>(message.data.l[4]);
    Window child = 0;
    int x = 0;
    int y = 0;
    XTranslateCoordinates(display, DefaultRootWindow(display), window, rootX, rootY, &x, &y,
                          &child);
    // The drop message carries no position, so drop() uses the one kept here.
    lastX = x;
    lastY = y;
    const uint32_t keys = keyState();
    const uint32_t asked = atoms.effectOf(action);
    if (!entered)
    {
        // XdndEnter brings neither a position nor a time, so the handler's DragEnter waits for the
        // first position message. The file list is fetched once at that point; a failed fetch
        // leaves it as the list for an empty text.
        entered = true;
        if (offersFiles)
            data.files = pathsFromUriList(fetchUriList(time).value_or(std::string()));
        // The action asked for need not appear in the source's list, so both are joined: copy
        // asked and move listed allow copy and move. If neither names a known effect, copy is
        // offered.
        uint32_t allowed = asked | listedEffects();
        if (allowed == DropEffect::kNone)
            allowed = DropEffect::kCopy;
        if (handler)
            handler->DragEnter(&data, keys, x, y, allowed);
    }
    // Starts as what the source asked for; without a handler it becomes kNone, and the status then
    // refuses the drop.
    uint32_t effect = asked;
    if (handler)
        handler->DragOver(keys, x, y, effect);
    else
        effect = DropEffect::kNone;
    askedAction = action;
    const Atom answered = reported(effect);
    // Kept for drop(), which calls the handler's Drop only if the last status accepted.
    answeredAction = answered;
    // An accepting status has the flags 3 and a refusing one 2. Asking for all moves goes with the
    // empty rectangle in words 2 and 3: the source is to report each move, as the handler's answer
    // may change with any of them.
    answer(atoms.status, (answered ? kAccepted : 0) | kAllMoves, answered);
}

void XdndTarget::leave()
{
    if (entered && handler)
        handler->DragLeave();
    reset();
}

void XdndTarget::drop(const XClientMessageEvent& message)
{
    (void)message;
    uint32_t effect = DropEffect::kNone;
    // A source may drop without waiting for the status of its last
    // position: where that status refused the drop, the drag ends as if it
    // had left, and the receiver there does nothing.
    if (entered && handler && answeredAction == 0)
        handler->DragLeave();
    else if (entered && handler)
        handler->Drop(&data, keyState(), lastX, lastY, effect);
    // A refused drop leaves the effect at kNone and is still answered, so that the source need not
    // wait out its time limit.
    const Atom performed = reported(effect);
    // A source with a lower version than ours gets no action in the third word; such a source, as
    // in OutgoingDrag::finished, goes by the action of the last status. The answer must precede
    // reset(), which forgets the source and the version.
    answer(atoms.finished, performed ? kAccepted : 0, version >= kXdndVersion ? performed : 0);
    reset();
}

void XdndTarget::answer(Atom type, long flags, Atom action)
{
    // XdndStatus carries the action in its last word, XdndFinished in its
    // third.
    long message[5] = {static_cast<long>(window), flags, 0, 0, 0};
    message[type == atoms.status ? 4 : 2] = static_cast<long>(action);
    sendMessage(display, source, source, type, message);
}

// Example: a source that asked for copy and a handler that chose move yield a copy answer, while
// move asked and move chosen stay a move. kNone gives 0, a refusal.
Atom XdndTarget::reported(uint32_t effect) const
{
    // A source deletes its files after a move: the editor answers one only
    // when the user asked the source for it, never for a drop that only
    // reads the files (a preset loaded from a file manager stays there).
    if (effect == DropEffect::kMove && askedAction != atoms.actionMove)
        return atoms.actionCopy;
    return atoms.actionOf(effect);
}

void XdndTarget::watchSource(bool watch)
{
    // The window's own drag is not watched: the mask would replace the
    // window's own events. Event masks are per connection, so this one
    // leaves the source's client as it was; a source already gone answers
    // with an error that the connection's error handler notes.
    if (source == 0 || source == window)
        return;
    // StructureNotifyMask brings the DestroyNotify that windowDestroyed handles, so a source that
    // dies in the middle of a drag does not leave the handler entered.
    XSelectInput(display, source, watch ? StructureNotifyMask : NoEventMask);
    XFlush(display);
}

// Ends the drag as a leave would, since no leave message can come from a window that is gone.
// Other windows, and 0, are ignored.
void XdndTarget::windowDestroyed(Window destroyed)
{
    if (destroyed == 0 || destroyed != source)
        return;
    if (entered && handler)
        handler->DragLeave();
    source = 0; // nothing is left to stop watching
    reset();
}

void XdndTarget::reset()
{
    // Must come before source is cleared, because watchSource needs it to know which window to
    // stop watching. The handler itself survives a reset.
    watchSource(false);
    source = 0;
    askedAction = 0;
    answeredAction = 0;
    version = 0;
    offersFiles = false;
    entered = false;
    keysWithButton.reset();
    data = DragData();
}

std::optional<std::string> XdndTarget::fetchUriList(Time time)
{
    const Window owner = XGetSelectionOwner(display, atoms.selection);
    if (owner == 0)
        return std::nullopt;
    // This may run inside the drag's own loop, called from sendToTarget. A request over the server
    // would then wait the whole of kDataWait, as the loop that answers requests is further up the
    // same call stack.
    if (g_outgoing.data && owner == g_outgoing.window)
        return uriListFromPaths(g_outgoing.data->files);
    // Removes what an earlier transfer may have left, so that old data is not taken for the new
    // answer.
    XDeleteProperty(display, window, atoms.transfer);
    XConvertSelection(display, atoms.selection, atoms.uriList, atoms.transfer, window,
                      time ? time : CurrentTime);
    XFlush(display);
    XEvent event{};
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kDataWait);
    if (!waitForEvent(display, event, wait,
                      [own = window, selection = atoms.selection](const XEvent& e)
                      {
                          return e.type == SelectionNotify && e.xselection.requestor == own &&
                                 e.xselection.selection == selection;
                      }))
        return std::nullopt;
    // A notify without a property is the owner's refusal to convert.
    if (event.xselection.property == 0)
        return std::nullopt;
    // A long list (many files) may come in pieces.
    std::optional<SelectionData> list =
        readSelectionProperty(display, window, atoms.transfer, kMaxUriListBytes, wait);
    if (!list)
        return std::nullopt;
    return std::move(list->bytes);
}

// ------------------------------------------------------------ source

namespace
{

// One outgoing drag.
class OutgoingDrag
{
public:
    // The atoms, the own target and both callbacks are held by reference and must outlive the
    // drag. The file list is turned into text once, here, so every request during the drag gets
    // the same bytes.
    OutgoingDrag(Display* display, Window window, const XdndAtoms& atoms, XdndTarget& own,
                 const DragData& data, uint32_t effects,
                 const std::function<void(XEvent&)>& otherEvent, const std::function<void()>& idle)
        : display(display), window(window), atoms(atoms), own(own), effects(effects),
          otherEvent(otherEvent), idle(idle), uriList(uriListFromPaths(data.files))
    {
    }

    uint32_t run();

private:
    // A release goes to AwaitingStatus if a position is still unanswered, otherwise straight to
    // the decision: AwaitingFinish after a sent drop, Done after a refusal. Escape, a release over
    // no target and the deadlines also lead to Done.
    enum class Phase
    {
        Dragging,
        AwaitingStatus,
        AwaitingFinish,
        Done,
    };
    // `window` is the window under the pointer that the messages name, `sendTo` the one they are
    // sent to, its proxy or itself. A zero window means no target; version is the lower of the
    // target's and ours.
    struct Found
    {
        Window window = 0;
        Window sendTo = 0;
        long version = 0;
    };

    Found findTarget(int rootX, int rootY) const;
    long awareVersion(Window candidate) const;
    void handle(XEvent& event);
    void moveTo(int rootX, int rootY, unsigned keyMask, Time time);
    void release(Time time);
    void decide();
    void status(const XClientMessageEvent& message);
    void finished(const XClientMessageEvent& message);
    void answerRequest(const XSelectionRequestEvent& request);
    void sendToTarget(Atom type, long l1, long l2, long l3, long l4);
    void sendPosition();
    void leaveTarget();
    bool buttonsHeld() const;

    Display* display;
    Window window;
    const XdndAtoms& atoms;
    XdndTarget& own;
    uint32_t effects;
    const std::function<void(XEvent&)>& otherEvent;
    const std::function<void()>& idle;
    std::string uriList;

    Phase phase = Phase::Dragging;
    // Has a meaning only in the two awaiting phases; while dragging, run() goes by its button
    // check instead.
    Clock::time_point deadline;
    Found target;
    // At most one position is unanswered at a time; moves made meanwhile set positionPending.
    bool awaitingStatus = false;
    bool positionPending = false;
    bool accepted = false;
    // From the last status; it stands in for the result when the target's version is too low for
    // its finish message to carry one.
    Atom acceptedAction = 0;
    Atom requested = 0;
    int lastRootX = 0;
    int lastRootY = 0;
    Time lastTime = CurrentTime;
    Time dropTime = CurrentTime;
    // What run() returns; it stays kNone unless the target's finish message reports an action.
    uint32_t performed = DropEffect::kNone;
};

long OutgoingDrag::awareVersion(Window candidate) const
{
    const std::vector<long> version = longProperty(display, candidate, atoms.aware, XA_ATOM, 1);
    return version.empty() ? 0 : version.front();
}

OutgoingDrag::Found OutgoingDrag::findTarget(int rootX, int rootY) const
{
    // Walks down from the root through the child under the point. Each aware window overwrites the
    // one found above it, so the deepest wins; a child that is not aware leaves its ancestor as
    // the target.
    Found found;
    const Window root = DefaultRootWindow(display);
    Window at = root;
    for (int depth = 0; depth < kMaxWindowDepth; ++depth)
    {
        Window child = 0;
        int x = 0;
        int y = 0;
        if (!XTranslateCoordinates(display, root, at, rootX, rootY, &x, &y, &child) || !child)
            break;
        at = child;
        // A window may hand its drags to a proxy that says it is one.
        Window sendTo = at;
        const std::vector<long> proxy = longProperty(display, at, atoms.proxy, XA_WINDOW, 1);
        if (!proxy.empty())
        {
            // The proxy must name itself in its own property. This keeps out a stale entry whose
            // proxy has gone and whose id may now belong to an unrelated window.
            const std::vector<long> self =
                longProperty(display, static_cast<Window>(proxy[0]), atoms.proxy, XA_WINDOW, 1);
            if (!self.empty() && self[0] == proxy[0])
                sendTo = static_cast<Window>(proxy[0]);
        }
        const long version = awareVersion(sendTo);
        if (version >= kXdndOldestVersion)
            found = {at, sendTo, std::min(version, kXdndVersion)};
    }
    return found;
}

void OutgoingDrag::sendToTarget(Atom type, long l1, long l2, long l3, long l4)
{
    const long l[5] = {static_cast<long>(window), l1, l2, l3, l4};
    // A window of this process on another connection would hear of the
    // drag only once the drag ended and its connection is read again: its
    // target takes the message now. Its answers come over the server.
    if (XdndTarget* local = XdndTarget::otherLocalTarget(display, target.sendTo))
    {
        // Only the fields that handleMessage and the methods behind it read are filled in; the
        // rest stay zero.
        XClientMessageEvent message{};
        message.type = ClientMessage;
        message.window = target.window;
        message.message_type = type;
        message.format = 32;
        for (int i = 0; i < 5; ++i)
            message.data.l[i] = l[i];
        local->handleMessage(message);
        return;
    }
    sendMessage(display, target.sendTo, target.window, type, l);
}

void OutgoingDrag::sendPosition()
{
    sendToTarget(atoms.position, 0,
                 static_cast<long>((lastRootX & 0xFFFF) << 16 | (lastRootY & 0xFFFF)),
                 static_cast<long>(lastTime), static_cast<long>(requested));
    // Setting this after the send is in time even for a target called directly: its status travels
    // over the server and is read by a later pass of run().
    awaitingStatus = true;
    positionPending = false;
}

void OutgoingDrag::leaveTarget()
{
    if (target.window)
        sendToTarget(atoms.leave, 0, 0, 0, 0);
    // Once the target is cleared, a late status from the old window no longer matches in handle()
    // and cannot accept a drop for the next one.
    target = Found();
    awaitingStatus = positionPending = accepted = false;
}

void OutgoingDrag::moveTo(int rootX, int rootY, unsigned keyMask, Time time)
{
    lastRootX = rootX;
    lastRootY = rootY;
    lastTime = time;
    // Gives the own target the keys of this very event, for when the drag passes over the window
    // it started from.
    own.setOwnDragKeys(keyMask);
    requested = atoms.preferredAction(effects, keyMask);
    const Found under = findTarget(rootX, rootY);
    if (under.window != target.window)
    {
        leaveTarget();
        // The old target hears its leave before the new one its enter. The enter lists one type in
        // the message, so the many-types bit stays clear: version 5 gives 0x05000000.
        target = under;
        if (target.window)
            sendToTarget(atoms.enter, target.version << kVersionShift,
                         static_cast<long>(atoms.uriList), 0, 0);
    }
    if (!target.window)
        return;
    // Holds moves back while a status is due. Three motions in that time send nothing; the status
    // then triggers one position with the last point, so a slow target is not flooded.
    if (awaitingStatus)
        positionPending = true;
    else
        sendPosition();
}

// A release over no target ends the drag at once. With a status outstanding the decision waits for
// it, for at most kStatusWait.
void OutgoingDrag::release(Time time)
{
    dropTime = time;
    if (!target.window)
    {
        phase = Phase::Done;
        return;
    }
    if (awaitingStatus)
    {
        phase = Phase::AwaitingStatus;
        deadline = Clock::now() + kStatusWait;
        return;
    }
    decide();
}

void OutgoingDrag::decide()
{
    // A target that refused gets a leave instead of a drop, so that it closes the drag on its
    // side.
    if (!accepted)
    {
        leaveTarget();
        phase = Phase::Done;
        return;
    }
    sendToTarget(atoms.drop, 0, static_cast<long>(dropTime), 0, 0);
    phase = Phase::AwaitingFinish;
    deadline = Clock::now() + kFinishedWait;
}

void OutgoingDrag::status(const XClientMessageEvent& message)
{
    // Frees the way for the next position. While dragging, a held-back move is sent now; once the
    // button is up, this status settles the drop.
    awaitingStatus = false;
    accepted = (message.data.l[1] & kAccepted) != 0;
    acceptedAction = static_cast<Atom>(message.data.l[4]);
    if (phase == Phase::AwaitingStatus)
        decide();
    else if (phase == Phase::Dragging && positionPending)
        sendPosition();
}

void OutgoingDrag::finished(const XClientMessageEvent& message)
{
    // Targets of the current version say in the finish message whether and how they took the drop.
    // For older ones the action of their last accepted status is taken as the result.
    if (target.version >= kXdndVersion)
        performed = (message.data.l[1] & kAccepted)
                        ? atoms.effectOf(static_cast<Atom>(message.data.l[2]))
                        : DropEffect::kNone;
    else
        performed = atoms.effectOf(acceptedAction);
    phase = Phase::Done;
}

void OutgoingDrag::answerRequest(const XSelectionRequestEvent& request)
{
    XEvent reply = selectionNotifyFor(request);
    // Obsolete clients may leave the property at 0; by the selection conventions the target's name
    // then serves as the property.
    const Atom property = request.property ? request.property : request.target;
    if (request.target == atoms.targets)
    {
        const Atom offered[] = {atoms.targets, atoms.uriList};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        reply.xselection.property = property;
    }
    else if (request.target == atoms.uriList)
    {
        XChangeProperty(display, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uriList.data()),
                        static_cast<int>(uriList.size()));
        reply.xselection.property = property;
    }
    // Sent after the property is written, since the requestor reads the property as soon as the
    // notify arrives. For a target that is not offered, nothing is written and the reply goes out
    // as selectionNotifyFor made it.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// Takes the pointer and key events for the drag, whatever the phase, and passes on what is not the
// drag's. Motion and releases act only while dragging, so the target stays fixed once the button
// is up.
void OutgoingDrag::handle(XEvent& event)
{
    switch (event.type)
    {
        case MotionNotify:
            if (phase == Phase::Dragging)
                moveTo(event.xmotion.x_root, event.xmotion.y_root, event.xmotion.state,
                       event.xmotion.time);
            return;
        case ButtonRelease:
            if (phase != Phase::Dragging)
                return;
            // The release may be at a point no motion event reported, so the target is brought up
            // to date before the drop is decided.
            moveTo(event.xbutton.x_root, event.xbutton.y_root, event.xbutton.state,
                   event.xbutton.time);
            release(event.xbutton.time);
            return;
        case ButtonPress:
            return;
        case KeyPress:
            if (phase == Phase::Dragging && XLookupKeysym(&event.xkey, 0) == XK_Escape)
            {
                leaveTarget();
                phase = Phase::Done;
            }
            return;
        case KeyRelease:
            return;
        case ClientMessage:
        {
            const XClientMessageEvent& message = event.xclient;
            // Requires the sender to be the present target. Messages that fail this go to the own
            // target, which is how the window receives its own drag, and then to otherEvent.
            const bool fromTarget = target.window && message.window == window &&
                                    static_cast<Window>(message.data.l[0]) == target.window;
            if (fromTarget && message.message_type == atoms.status)
                status(message);
            else if (fromTarget && message.message_type == atoms.finished &&
                     phase == Phase::AwaitingFinish)
                finished(message);
            else if (!own.handleMessage(message))
                otherEvent(event);
            return;
        }
        // The window may also own other selections, such as the clipboard; requests for those must
        // still be served during the drag and go to otherEvent.
        case SelectionRequest:
            if (event.xselectionrequest.selection == atoms.selection)
                answerRequest(event.xselectionrequest);
            else
                otherEvent(event);
            return;
        case SelectionClear:
            if (event.xselectionclear.selection != atoms.selection)
                otherEvent(event);
            return;
        default:
            otherEvent(event);
            return;
    }
}

bool OutgoingDrag::buttonsHeld() const
{
    return (pointerMask(display, window) & kHeldButtons) != 0;
}

uint32_t OutgoingDrag::run()
{
    XSetSelectionOwner(display, atoms.selection, window, CurrentTime);
    // Setting an owner gives no answer, so ownership is read back. Without it no target could
    // fetch the files, and the drag does not start.
    if (XGetSelectionOwner(display, atoms.selection) != window)
        return DropEffect::kNone;
    // Published before the first enter, because a target may read the list as soon as it hears of
    // the drag, as listedEffects does.
    std::vector<Atom> listed;
    for (const uint32_t effect : {DropEffect::kCopy, DropEffect::kMove, DropEffect::kLink})
        if (effects & effect)
            listed.push_back(atoms.actionOf(effect));
    XChangeProperty(display, window, atoms.actionList, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(listed.data()),
                    static_cast<int>(listed.size()));
    // The press that started the drag holds the pointer for this window; the
    // grab keeps it, and the keyboard's Escape, until the drag ends.
    XGrabPointer(display, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime);
    XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);

    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    // Starts from where the pointer is now, so a target already under it is entered without
    // waiting for a motion.
    if (XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        moveTo(rootX, rootY, mask, CurrentTime);
    Clock::time_point buttonCheck = Clock::now() + std::chrono::milliseconds(kButtonCheckMs);
    while (phase != Phase::Done)
    {
        // Sleeps until the next button check or the phase's deadline, but no longer than
        // kXdndIdleMs, so that the idle calls below keep coming while nothing happens.
        const int waitMs = std::min(
            kXdndIdleMs, millisecondsUntil(phase == Phase::Dragging ? buttonCheck : deadline));
        if (waitForEvents(display, waitMs))
        {
            // One event per pass; the idle calls follow each, so a stream of motion events does
            // not starve the drawing.
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        else if (phase == Phase::Dragging && millisecondsUntil(buttonCheck) <= 0)
        {
            // The release went elsewhere: the drag ends where it is.
            buttonCheck = Clock::now() + std::chrono::milliseconds(kButtonCheckMs);
            // With no time of a release event to go by, CurrentTime stands for it. This check runs
            // in passes without events, as arriving events take the branch above.
            if (!buttonsHeld())
                release(CurrentTime);
        }
        else if (phase != Phase::Dragging && millisecondsUntil(deadline) <= 0)
        {
            // A target that never sent its status is told that the drag left. One that was sent
            // the drop gets nothing more, and the result stays kNone.
            if (phase == Phase::AwaitingStatus)
                leaveTarget();
            phase = Phase::Done;
        }
        if (idle)
            idle();
        // Other windows of this process get their turn too, as the thread that would serve them is
        // held in this loop.
        XdndTarget::idleOtherLocalTargets(display);
    }
    // From here on the own target reads the pointer's keys from the server again, as for a drag
    // from another client.
    own.setOwnDragKeys(std::nullopt);
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XDeleteProperty(display, window, atoms.actionList);
    // Gives the selection up only if it is still held: another client may have started a drag
    // since, and clearing the owner would take the selection from it.
    if (XGetSelectionOwner(display, atoms.selection) == window)
        XSetSelectionOwner(display, atoms.selection, 0, CurrentTime);
    XFlush(display);
    return performed;
}

} // namespace

// Blocks until the drag has ended and returns the effect the target reported, kNone for a
// cancelled, refused or unanswered one. The data must stay valid and unchanged for the whole call,
// since fetchUriList reads it through g_outgoing.
uint32_t runXdndDrag(Display* display, Window window, const XdndAtoms& atoms, XdndTarget& own,
                     const DragData& data, uint32_t effects,
                     const std::function<void(XEvent&)>& otherEvent,
                     const std::function<void()>& idle)
{
    OutgoingDrag drag(display, window, atoms, own, data, effects, otherEvent, idle);
    // The former value is put back by a destructor, so it returns on an exception as well, and a
    // drag started from within another one's callbacks leaves the outer drag's entry intact.
    const Outgoing before = g_outgoing;
    g_outgoing = {window, &data};
    struct Restore
    {
        Outgoing saved;
        ~Restore() { g_outgoing = saved; }
    } restore{before};
    return drag.run();
}

} // namespace AM_Platform
