// The last value of every channel's controllers that the host's bypass kept
// from the patch, so that they act when the bypass ends.
#pragma once

#include "AudioModulesFrame/framework/AM_MidiEvent.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"

#include <cstdint>

class AM_MidiEventChain;

// A bypassed block's events never reach the patch; without this a bend let
// back to the centre, a wheel, a pressure or a pedal let go while bypassed
// would leave every note after the bypass bent, modulated or held. Of each
// controller of a channel only the last value counts; notes and all notes off
// are not kept (the bypass's end ends every note).
// Thread: audio. Fixed storage: nothing allocates.
class AM_BypassedControllers
{
public:
    // Keeps the event when it is a channel's controller, bend, wheel,
    // pressure (a channel's or a key's), pedal or control A or B; a later
    // one of the same controller replaces it. Events come in time order.
    void keep(const AM_MidiEvent& event);
    // Hands the kept values to the chain at offset 0, each channel's
    // pressure before its keys' own, and forgets them.
    void apply(AM_MidiEventChain& chain);
    // The kept values as events stamped 0, pushed by push (a callable taking
    // an AM_MidiEvent), in the order apply hands them; then forgets them.
    template <typename Push>
    void drain(Push&& push);
    // Forgets every kept value.
    void clear();
    bool empty() const { return !anyKept; }

private:
    // The slots of a channel: the 128 controllers, the 128 keys' pressure,
    // then one each for the channel's pressure, bend, wheel, pedal, A and B.
    static constexpr int32_t kControllerSlots = 128;
    static constexpr int32_t kKeySlots = 128;
    static constexpr int32_t kChannelPressure = kControllerSlots + kKeySlots;
    static constexpr int32_t kBend = kChannelPressure + 1;
    static constexpr int32_t kWheel = kBend + 1;
    static constexpr int32_t kPedal = kWheel + 1;
    static constexpr int32_t kControlA = kPedal + 1;
    static constexpr int32_t kControlB = kControlA + 1;
    static constexpr int32_t kSlots = kControlB + 1;

    struct Slot
    {
        float field1 = 0.0f;
        float field2 = 0.0f;
        bool kept = false;
    };
    // The slot of an event, or -1 for one that is not kept.
    static int32_t slotOf(const AM_MidiEvent& event);
    // The event a slot of a channel hands on.
    static AM_MidiEvent eventOf(int32_t channel, int32_t slot, const Slot& kept);
    // The order in which a channel's slots are handed on: its pressure
    // first, as it sets every key's.
    static int32_t slotInOrder(int32_t position);

    Slot slots[AM_MidiEventType::kChannels][kSlots] = {};
    bool anyKept = false;
};

template <typename Push>
void AM_BypassedControllers::drain(Push&& push)
{
    if (!anyKept)
        return;
    for (int32_t channel = 0; channel < AM_MidiEventType::kChannels; ++channel)
        for (int32_t position = 0; position < kSlots; ++position)
        {
            const int32_t slot = slotInOrder(position);
            Slot& kept = slots[channel][slot];
            if (!kept.kept)
                continue;
            push(eventOf(channel, slot, kept));
            kept.kept = false;
        }
    anyKept = false;
}
