// Effect mapping, the session core and the choice of a drop effect.
#include "AM_Files/AM_DragDrop.h"

#include "platform/AM_DragData.h"

namespace AM_DragDrop
{

namespace ole = AM_Platform::DropEffect;

// Compares the whole value, so a set of bits such as 6 (move and copy) gives none; sets go through
// toOleEffects. The drop target's answeredEffect handles kAny itself and does not use the move
// given here.
uint32_t toOleEffect(uint32_t effect)
{
    switch (effect)
    {
        case Effect::kAny:
        case Effect::kMove:
        case Effect::kLabelMove:
            return ole::kMove;
        case Effect::kCopy:
        case Effect::kLabelCopy:
            return ole::kCopy;
        case Effect::kLink:
            return ole::kLink;
        default:
            return ole::kNone;
    }
}

uint32_t toOleEffects(uint32_t effects)
{
    // The name before "::" is looked up among namespaces and types only, so it still means the
    // namespace although the variable has the same name.
    uint32_t ole = ole::kLink;
    if (effects & (Effect::kAny | Effect::kMove | Effect::kLabelMove))
        ole |= ole::kMove;
    if (effects & (Effect::kCopy | Effect::kLabelCopy))
        ole |= ole::kCopy;
    return ole;
}

uint32_t fromOleEffects(uint32_t oleEffects)
{
    uint32_t effects = 0;
    if (oleEffects & ole::kMove)
        effects |= Effect::kMove;
    if (oleEffects & ole::kCopy)
        effects |= Effect::kCopy;
    if (oleEffects & ole::kLink)
        effects |= Effect::kLink;
    // kAny lets chooseDropEffect accept a source that offers only a link: the set becomes 9, and a
    // receiver that wants 1 gets 1.
    if (effects)
        effects |= Effect::kAny;
    return effects;
}

int32_t dropImageOf(uint32_t effect)
{
    namespace image = AM_Platform::DropImage;
    switch (effect)
    {
        case Effect::kNone:
            return image::kNone;
        case Effect::kAny:
        case Effect::kMove:
            return image::kMove;
        case Effect::kCopy:
            return image::kCopy;
        case Effect::kLink:
            return image::kLink;
        case Effect::kLabelMove:
        case Effect::kLabelCopy:
            return image::kLabel;
        default:
            return image::kNoImage;
    }
}

SessionCore::SessionCore() = default;

// Leaves the pointer, the modifiers and droppedHere alone; doDragDrop and DragEnter clear
// droppedHere themselves.
void SessionCore::reset()
{
    contents.items.clear();
    contents.initiator = nullptr;
    contents.allowedEffects = 0;
    state = kNoDrag;
    setNotAllowed();
}

// Only compares and stores nothing, so it must run before next is moved into response.
void SessionCore::updateTarget(const ReceiverResponse& next)
{
    if (next.message != response.message ||
        (!response.message.empty() && next.insert != response.insert))
        feedbackChanged = true;
}

void SessionCore::setNotAllowed()
{
    // The default message is itself not empty, so a repeated call raises the flag again even
    // though the text stays the same.
    if (!response.message.empty())
        feedbackChanged = true;
    response = ReceiverResponse();
}

uint32_t Session::chooseDropEffect(ReceiverResponse& response, Session& session, uint32_t wanted,
                                   bool moveFirst)
{
    SessionCore& core = session.getCore();
    const uint32_t allowed = core.contents.allowedEffects & wanted;
    const bool control = (core.modifiers & Modifier::kControl) != 0;
    static constexpr uint32_t kCopyFirst[] = {Effect::kCopy, Effect::kMove, Effect::kLabelMove,
                                              Effect::kLabelCopy};
    static constexpr uint32_t kMoveFirst[] = {Effect::kMove, Effect::kCopy, Effect::kLabelCopy,
                                              Effect::kLabelMove};
    // Control reverses the receiver's preference. With 6 allowed and moveFirst set, the result is
    // 2 without Control and 4 with it.
    const uint32_t* order = moveFirst == control ? kCopyFirst : kMoveFirst;
    // Used only if none of the four ordered effects is allowed. A link is in neither order, so a
    // set of just 8 ends as kNone.
    uint32_t chosen = (allowed & Effect::kAny) ? Effect::kAny : Effect::kNone;
    for (int i = 0; i < 4; ++i)
        if (allowed & order[i])
        {
            chosen = order[i];
            break;
        }
    response.effect = chosen;
    core.response.effect = chosen;
    return chosen;
}

void Receiver::dragEntered(Session&) {}

void Receiver::dragLeft(Session&) {}

} // namespace AM_DragDrop
