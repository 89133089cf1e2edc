// Drag-and-drop sessions inside the editor: the effect bits, the receivers
// that accept drops and their answers, the session state of one editor and
// the handle receivers get.
//
// Thread: user interface.
#pragma once

#include "AM_Files/AM_Clipboard.h"

#include <cstdint>
#include <string>

namespace AM_DragDrop
{

// Effect bits. 16 and 32 are a move and a copy that show a label.
namespace Effect
{
constexpr uint32_t kNone = 0;
constexpr uint32_t kAny = 1;
constexpr uint32_t kMove = 2;
constexpr uint32_t kCopy = 4;
constexpr uint32_t kLink = 8;
constexpr uint32_t kLabelMove = 16;
constexpr uint32_t kLabelCopy = 32;
} // namespace Effect

namespace Modifier
{
constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 2;
constexpr uint32_t kAlt = 4;
} // namespace Modifier

// The one windowing-system effect an effect bit reports (none for 0 and
// for anything but a single known bit).
uint32_t toOleEffect(uint32_t effect);
// The windowing-system effects a set of effect bits allows: move for 1, 2
// or 16, copy for 4 or 32, and link always.
uint32_t toOleEffects(uint32_t effects);
// The effect bits of the windowing-system effects a source allows: move 2,
// copy 4, link 8, and 1 when any of them is set.
uint32_t fromOleEffects(uint32_t oleEffects);
// The drop-description image of an effect bit.
int32_t dropImageOf(uint32_t effect);

// A receiver's answer for the current position. Moved, not copied, into
// the session core.
struct ReceiverResponse
{
    ReceiverResponse() = default;
    ReceiverResponse(const ReceiverResponse&) = delete;
    ReceiverResponse& operator=(const ReceiverResponse&) = delete;
    ReceiverResponse(ReceiverResponse&&) = default;
    ReceiverResponse& operator=(ReceiverResponse&&) = default;

    uint32_t number = 0;
    std::string message = "Not Allowed"; // may hold "%1"
    std::string insert;                  // stands for "%1"
    uint32_t effect = Effect::kNone;
};

// The drag state of one editor (kept by its view manager).
class SessionCore
{
public:
    static constexpr uint32_t kNoDrag = 0;
    static constexpr uint32_t kEditorDrag = 1; // started in the editor, still inside it
    static constexpr uint32_t kSystemDrag = 2; // a windowing-system drag runs

    SessionCore();
    SessionCore(const SessionCore&) = delete;
    SessionCore& operator=(const SessionCore&) = delete;
    virtual ~SessionCore() = default;

    // Empties the contents, clears the initiator and the allowed effects,
    // sets the state to 0 and the response to "Not Allowed".
    virtual void reset();
    // Sets feedbackChanged when the response's message differs from the
    // current one, or, when the current message is not empty, when the
    // inserts differ.
    void updateTarget(const ReceiverResponse& next);
    // feedbackChanged when the message was not empty; then the response
    // becomes number 0, effect 0, "Not Allowed" and no insert.
    void setNotAllowed();

    uint32_t state = kNoDrag;
    AM_Clipboard::Clipboard contents;
    int32_t x = 0; // the pointer, in editor coordinates
    int32_t y = 0;
    uint32_t modifiers = 0;
    ReceiverResponse response;
    bool feedbackChanged = false;
    bool droppedHere = false;
};

// The handle that receivers get; the view manager makes one per drag.
class Session
{
public:
    explicit Session(SessionCore& sessionCore) : core(&sessionCore) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session() = default;

    virtual void setDroppedHere(bool dropped) { core->droppedHere = dropped; }
    virtual bool droppedHere() const { return core->droppedHere; }

    SessionCore& getCore() const { return *core; }

    // For receivers' getDropAction: the effect among the contents' allowed
    // effects AND wanted, copy first (4, 2, 16, 32) when moveFirst and
    // Control are both clear or both set, else move first (2, 4, 32, 16);
    // 1 when only it is allowed, else 0. Stored in the response and the
    // core, and returned.
    static uint32_t chooseDropEffect(ReceiverResponse& response, Session& session, uint32_t wanted,
                                     bool moveFirst);

private:
    SessionCore* core;
};

// A control or object that accepts drops.
class Receiver
{
public:
    virtual ~Receiver() = default;
    // The pointer came over the receiver.
    virtual void dragEntered(Session& session);
    // What a drop here would do.
    virtual ReceiverResponse getDropAction(Session& session) = 0;
    // The pointer left the receiver.
    virtual void dragLeft(Session& session);
    // Does the drop; true when something was done.
    virtual bool performDrop(Session& session) = 0;
};

} // namespace AM_DragDrop
