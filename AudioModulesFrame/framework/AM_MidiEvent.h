// The 32-byte timed event of the audio manager's event queue and of the MIDI
// event chain.
#pragma once

#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "AudioModulesFrame/framework/AM_Serializable.h"

#include <cstdint>

struct AM_MidiEvent : public AM_Serializable
{
    // The first word of the stream form.
    static constexpr uint32_t kStreamTag = 999;

    AM_MidiEvent() = default;
    AM_MidiEvent(uint32_t type, uint32_t id, float field1, float field2, uint32_t timestamp)
        : type(type), id(id), field1(field1), field2(field2), timestamp(timestamp)
    {
    }
    AM_MidiEvent(const AM_MidiEvent&) = default;
    AM_MidiEvent& operator=(const AM_MidiEvent&) = default;
    ~AM_MidiEvent() override = default;

    // Six words: the tag 999, type, id, field1, field2, timestamp (24 bytes).
    void write(AM_ByteStream& stream) const override;
    // Reads the tag; another tag, or a stream that ends before the sixth
    // word, leaves the event unchanged and answers false.
    bool read(AM_ByteStream& stream) override;

    // Copies the five data fields; the record keeps its own identity.
    void assign(const AM_MidiEvent& other)
    {
        type = other.type;
        id = other.id;
        field1 = other.field1;
        field2 = other.field2;
        timestamp = other.timestamp;
    }

    uint32_t type = 0;
    uint32_t id = 0;
    float field1 = 0.0f;
    float field2 = 0.0f;
    uint32_t timestamp = 0; // sample offset from the start of the current render
};
static_assert(sizeof(AM_MidiEvent) == 32, "an event is a 32-byte record");

// A host's sample offset for an event of a block of samples, as a position
// in that block: 0 before it, the last sample past it (0 when the length is
// not known). The queue keeps an event beyond its block for a later one and
// holds every event after it back as far, so one stray offset (a negative
// one read unsigned is four billion samples) would keep the notes that
// follow from sounding.
inline int32_t AM_offsetInBlock(int32_t offset, int32_t samples)
{
    if (offset <= 0 || samples <= 0)
        return 0;
    return offset < samples ? offset : samples - 1;
}
