// The type numbers of the timed events that travel through the audio
// manager's event queue and down the MIDI event chain.
#pragma once

#include <cstdint>

// The event types of the queue and the chain, the one definition that the
// adapters, the audio manager, the circuits and the MIDI modules share. The
// values are those of the stream form (write, read), so they never change;
// the gaps are types that no member of this product's chain handles.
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
// A duplicate note that the render's de-duplication took out of the block;
// no member of the chain handles it.
constexpr int32_t kRemoved = 18;
// The field1 of a kAllNotesOff that also fades every voice of the channel
// at once, release tails and all (all sound off, controller 120).
constexpr float kAllSoundOff = 120.0f;
// The field1 of a kAllNotesOff that also ends every voice of the channel at
// once, without a fade: for an instance whose host starts it processing
// again after a stop, where the voices' fade would sound what played before
// the stop again (a click out of the silence). No controller sends it.
constexpr float kAllSoundCut = -120.0f;
// The MIDI channels of the events.
constexpr int32_t kChannels = 16;
} // namespace AM_MidiEventType
