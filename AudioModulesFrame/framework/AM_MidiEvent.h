// The 32-byte timed event of the audio manager's event queue and of the MIDI
// event chain.
#pragma once

#include "AudioModulesFrame/framework/AM_Serializable.h"

#include <cstdint>

// The event types of the queue and the chain.
namespace AM_MidiEventType
{
constexpr int32_t kNote = 0;            // field1 key, field2 velocity (0: off)
constexpr int32_t kController = 1;      // field1 controller, field2 value / 127
constexpr int32_t kPitchBend = 2;       // field2 -1 to 1
constexpr int32_t kModWheel = 3;        // field1 1, field2 value / 127
constexpr int32_t kAftertouch = 4;      // field1 key (-1: channel pressure), field2 / 127
constexpr int32_t kAllNotesOff = 6;     // field1 123, field2 the value
constexpr int32_t kParameterChange = 7; // id the parameter, field1 its value
constexpr int32_t kSustain = 8;         // field1 64, field2 the value (0 to 127)
constexpr int32_t kValuePair = 11;
constexpr int32_t kValueIndex = 12;
constexpr int32_t kControlA = 16; // field1 controller, field2 value / 127
constexpr int32_t kControlB = 17;
} // namespace AM_MidiEventType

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
