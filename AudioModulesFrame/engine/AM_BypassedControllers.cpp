// The controllers a host's bypass kept from the patch: kept per channel and
// handed on when the bypass ends.
#include "AudioModulesFrame/engine/AM_BypassedControllers.h"

#include "AudioModulesFrame/framework/AM_AudioObject.h"

namespace
{

using namespace AM_MidiEventType;

// A whole number of 0 to 127 in a controller or key field, or -1.
int32_t sevenBitNumber(float field)
{
    // The negated test also turns NaN away, and it comes before the cast because converting a
    // float that does not fit an int32_t is undefined. A fraction is cut off: 64.9 gives 64.
    if (!(field >= 0.0f && field < 128.0f))
        return -1;
    return static_cast<int32_t>(field);
}

} // namespace

int32_t AM_BypassedControllers::slotOf(const AM_MidiEvent& event)
{
    switch (static_cast<int32_t>(event.type))
    {
        case kController:
            return sevenBitNumber(event.field1);
        case kAftertouch:
        {
            // A negative field1 marks the pressure of the whole channel; otherwise it is the key,
            // so key 60 lands in slot 128 + 60 = 188.
            if (event.field1 < 0.0f)
                return kChannelPressure;
            const int32_t key = sevenBitNumber(event.field1);
            return key < 0 ? -1 : kControllerSlots + key;
        }
        case kPitchBend:
            return kBend;
        case kModWheel:
            return kWheel;
        case kSustain:
            return kPedal;
        case AM_MidiEventType::kControlA:
            return kControlA;
        case AM_MidiEventType::kControlB:
            return kControlB;
        default:
            return -1;
    }
}

void AM_BypassedControllers::keep(const AM_MidiEvent& event)
{
    const int32_t slot = slotOf(event);
    if (slot < 0 || event.id >= static_cast<uint32_t>(kChannels))
        return;
    Slot* channel = slots[event.id];
    // A channel's pressure sets every key's: the keys' earlier values are
    // gone with it.
    if (slot == kChannelPressure)
        for (int32_t key = 0; key < kKeySlots; ++key)
            channel[kControllerSlots + key].kept = false;
    // Both fields are stored untouched, since eventOf takes the controller number, the key or the
    // negative pressure mark back from field1 and not from the slot.
    channel[slot] = Slot{event.field1, event.field2, true};
    anyKept = true;
}

AM_MidiEvent AM_BypassedControllers::eventOf(int32_t channel, int32_t slot, const Slot& kept)
{
    int32_t type = kController;
    // The range 128 to 256 covers the keys and the channel's pressure: both are aftertouch, told
    // apart by the stored field1.
    if (slot >= kControllerSlots && slot <= kChannelPressure)
        type = kAftertouch;
    else if (slot == kBend)
        type = kPitchBend;
    else if (slot == kWheel)
        type = kModWheel;
    else if (slot == kPedal)
        type = kSustain;
    else if (slot == kControlA)
        type = AM_MidiEventType::kControlA;
    else if (slot == kControlB)
        type = AM_MidiEventType::kControlB;
    return {static_cast<uint32_t>(type), static_cast<uint32_t>(channel), kept.field1, kept.field2,
            0};
}

int32_t AM_BypassedControllers::slotInOrder(int32_t position)
{
    // Position 0 gives slot 256, positions 1 to 256 give slots 0 to 255, and from 257 on both
    // agree, so each slot comes up exactly once.
    if (position == 0)
        return kChannelPressure;
    return position <= kChannelPressure ? position - 1 : position;
}

void AM_BypassedControllers::apply(AM_MidiEventChain& chain)
{
    drain(
        [&chain](const AM_MidiEvent& event)
        {
            chain.handleMidiEvent(static_cast<int32_t>(event.type), static_cast<int32_t>(event.id),
                                  event.field1, event.field2, 0);
        });
}

void AM_BypassedControllers::clear()
{
    // Only the flags need resetting: drain skips a slot without its flag, so old field values are
    // not handed on.
    for (auto& channel : slots)
        for (Slot& slot : channel)
            slot.kept = false;
    anyKept = false;
}
