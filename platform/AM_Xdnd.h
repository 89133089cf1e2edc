// The XDND protocol (version 5) over Xlib for one window of a connection of
// our own: the target side of the drags that other clients, or the window
// itself, run over the window, and the source side of the drags that leave
// it. What moves is text/uri-list: the files of a drag.
//
// Thread: user interface, the one thread of the window's connection.
#pragma once

#include "platform/AM_DragData.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace AM_Platform
{

// The atoms of the protocol on one connection.
struct XdndAtoms
{
    Atom aware = 0;
    Atom proxy = 0;
    Atom enter = 0;
    Atom position = 0;
    Atom status = 0;
    Atom leave = 0;
    Atom drop = 0;
    Atom finished = 0;
    Atom selection = 0;
    Atom typeList = 0;
    Atom actionList = 0;
    Atom actionCopy = 0;
    Atom actionMove = 0;
    Atom actionLink = 0;
    Atom uriList = 0;
    Atom targets = 0;
    Atom incr = 0;
    // The property of our window that receives the dragged data.
    Atom transfer = 0;

    void intern(Display* display);
    // The DropEffect bit of an action (none for ask, private and others).
    uint32_t effectOf(Atom action) const;
    // The action of one DropEffect bit; 0 for none or several.
    Atom actionOf(uint32_t effect) const;
    // The action a source asks for first among the effects it allows:
    // copy, else move, else link; with Shift held move, with Control copy,
    // when allowed.
    Atom preferredAction(uint32_t effects, unsigned keyMask) const;
};

// The protocol's version this side speaks, and the oldest one it takes.
constexpr long kXdndVersion = 5;
constexpr long kXdndOldestVersion = 3;
// The most bytes of a uri-list taken from another client.
constexpr size_t kMaxUriListBytes = size_t(1) << 20;

// The target side of one window.
class XdndTarget
{
public:
    // The target is known to the process's outgoing drags from its
    // construction to its destruction (see runXdndDrag).
    XdndTarget(Display* display, Window window, const XdndAtoms& atoms);
    ~XdndTarget();
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    // Marks the window as a drop target of this version (XdndAware).
    void advertise();
    // The receiver of the drags from now on (null: drags are refused). A
    // drag that runs keeps going without the old receiver.
    void setHandler(DropTargetHandler* handler);
    // Handles a message of the protocol sent to the window: true when it
    // was one (also when it came from a source that is not the current one
    // and was ignored), false for any other event.
    bool handleMessage(const XClientMessageEvent& message);
    // A window of another client was destroyed: when it is the source of
    // the drag that runs, the drag ends as if the source had left (a source
    // that crashes sends no XdndLeave). The window's connection hears of the
    // destruction because begin() watches the source for it.
    void windowDestroyed(Window destroyed);
    // The target of the window `to` when it is a window of this process on
    // the same server but another connection than `from`; null otherwise.
    static XdndTarget* otherLocalTarget(Display* from, Window to);
    // The idle handlers of the targets of the other windows of this process
    // on the same server as `from`.
    static void idleOtherLocalTargets(Display* from);
    // Called while another window of this process runs a drag over this
    // one (see runXdndDrag), for the window's drawing timer, which nobody
    // reads meanwhile.
    void setIdleHandler(std::function<void()> handler) { onIdle = std::move(handler); }
    void idle()
    {
        if (onIdle)
            onIdle();
    }
    // While the window's own drag runs, the keys of its latest pointer event
    // (its X mask): a drop on the window takes those, not the keys of the
    // moment it is handled, when Control may already be let go. None when
    // no own drag runs.
    void setOwnDragKeys(std::optional<unsigned> keyMask) { ownDragKeys = keyMask; }

private:
    void begin(const XClientMessageEvent& message);
    void position(const XClientMessageEvent& message);
    void leave();
    void drop(const XClientMessageEvent& message);
    void reset();
    // Watches the source's window for its destruction, or stops watching.
    void watchSource(bool watch);
    void answer(Atom type, long accepted, Atom action);
    // The files of the drag from the selection's owner, asked with the time
    // of the message; nothing when it does not answer within a second.
    std::optional<std::string> fetchUriList(Time time);
    uint32_t listedEffects() const;
    // The action answered for the receiver's effect.
    Atom reported(uint32_t effect) const;
    // The drag keys: those of the own drag; for another client's drag, the
    // keys held now, or once its button is let go, those held with it.
    uint32_t keyState();

    Display* display;
    Window window;
    const XdndAtoms& atoms;
    DropTargetHandler* handler = nullptr;
    Window source = 0;
    long version = 0;
    Atom askedAction = 0;    // the source's action at the last position
    Atom answeredAction = 0; // the action of the last status, 0 when refused
    bool offersFiles = false;
    bool entered = false;
    DragData data;
    int32_t lastX = 0;
    int32_t lastY = 0;
    std::optional<unsigned> ownDragKeys;
    std::optional<uint32_t> keysWithButton; // another client's drag
    std::function<void()> onIdle;
};

// Runs one outgoing drag of the data's files from the window, modally: the
// pointer and the keyboard are grabbed until the button is released or
// Escape is pressed; the window under the pointer that takes drops (the
// deepest one along the way down from the root, or its proxy) hears of
// the drag, the window itself through its own target, another window of
// this process (a second editor, on a connection of its own that nobody
// reads while the drag holds the thread) through its target directly; the
// idle handlers of those targets run with the drag's own.
// Events that are not
// the drag's go to otherEvent; idle is called after each event and at
// least every kXdndIdleMs while the drag runs (the window's drawing timer
// has no other way to run meanwhile). Answers the DropEffect the target
// performed, none when the drag was cancelled or refused.
constexpr int kXdndIdleMs = 25;
uint32_t runXdndDrag(Display* display, Window window, const XdndAtoms& atoms, XdndTarget& own,
                     const DragData& data, uint32_t effects,
                     const std::function<void(XEvent&)>& otherEvent,
                     const std::function<void()>& idle);

} // namespace AM_Platform
