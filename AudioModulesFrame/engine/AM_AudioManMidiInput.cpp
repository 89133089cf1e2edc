// MIDI input of the audio manager: short messages decoded into events and
// the events time-stamped into the event queue; controllers and program
// changes go on to their own files.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <atomic>
#include <cstring>

namespace
{

using namespace AM_MidiEventType;

bool isDataByte(uint8_t byte)
{
    return (byte & 0x80) == 0;
}

} // namespace

// Hands over kHostCallback, so a program change that takes effect is reported through callHost.
// The caller gets the number of bytes the message took, which tells it where the next message
// starts.
int32_t AM_AudioMan::receiveMidiBytes(const uint8_t* bytes, int32_t frameOffset)
{
    return decodeMidiMessage(bytes, frameOffset, ProgramChangeReport::kHostCallback).bytes;
}

// The caller must supply as many bytes as the status byte calls for: two for 0xC0 and 0xD0, three
// for the other channel messages.
AM_AudioMan::MidiDecoded AM_AudioMan::decodeMidiMessage(const uint8_t* bytes, int32_t frameOffset,
                                                        ProgramChangeReport report,
                                                        char* programName)
{
    return AM_STD::callGuarded(
        "AM_AudioMan::decodeMidiMessage", MidiDecoded{},
        [&]() -> MidiDecoded
        {
            // Running status is not taken up: the first byte must be a status from 0x80 to 0xEF.
            // Data bytes and system messages from 0xF0 up give the empty result.
            if (!bytes || isDataByte(bytes[0]) || bytes[0] >= 0xF0)
                return {};
            const uint8_t kind = bytes[0] & 0xF0;
            const int32_t channel = bytes[0] & 0x0F;
            // These kinds carry one data byte, so bytes[2] is neither checked nor read for them.
            const bool twoBytes = kind == 0xC0 || kind == 0xD0;
            // A data byte with bit 7 set would give keys, controllers and
            // values above 127: the message is not handled.
            if (!isDataByte(bytes[1]) || (!twoBytes && !isDataByte(bytes[2])))
                return {};
            const uint8_t first = bytes[1];
            const uint8_t second = twoBytes ? 0 : bytes[2];
            switch (kind)
            {
                case 0x80:
                    // A note-off goes on as a note of velocity 0, the same event a 0x90 message
                    // with velocity 0 gives. The release velocity is dropped.
                    receiveMidiEvent(kNote, channel, first, 0.0f, frameOffset);
                    return {3};
                case 0x90:
                    // The velocity stays in 0 to 127, while aftertouch is scaled to 0 to 1.
                    receiveMidiEvent(kNote, channel, first, second, frameOffset);
                    return {3};
                case 0xA0:
                    receiveMidiEvent(kAftertouch, channel, first, second / 127.0f, frameOffset);
                    return {3};
                case 0xB0:
                    handleMidiController(static_cast<uint8_t>(channel), first, second, frameOffset);
                    return {3};
                case 0xC0:
                    return {2, changeProgram(first, report, programName)};
                case 0xD0:
                    // Channel pressure shares the event type of key pressure; key -1 marks that it
                    // belongs to no single key.
                    receiveMidiEvent(kAftertouch, channel, -1.0f, first / 127.0f, frameOffset);
                    return {2};
                case 0xE0:
                {
                    // The low seven bits come first. Bytes 0 and 64 give 64 * 128 - 8192 = 0, the
                    // centre; 0 and 0 give -8192, sent as -1.0; 127 and 127 give 8191, just under
                    // 1.0.
                    const int32_t bend = second * 128 + first - 8192;
                    receiveMidiEvent(kPitchBend, channel, 0.0f,
                                     static_cast<float>(bend) * (1.0f / 8192.0f), frameOffset);
                    return {3};
                }
                default:
                    return {};
            }
        });
}

bool AM_AudioMan::changeProgram(int32_t program, ProgramChangeReport report, char* programName)
{
    if (report == ProgramChangeReport::kNameToCaller)
    {
        // Cleared first, so the caller finds an empty name if setMidiProgram writes none. The
        // buffer must hold kProgramNameBytes.
        if (programName)
            std::memset(programName, 0, kProgramNameBytes);
        return setMidiProgram(program, programName);
    }
    const bool changed = setMidiProgram(program, nullptr);
    if (changed)
        callHost(AM_HostCode::kProgramChanged, 0);
    return changed;
}

void AM_AudioMan::receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                                   int32_t timestamp)
{
    AM_STD::callGuarded(
        "AM_AudioMan::receiveMidiEvent",
        [&]()
        {
            if (eventsAtBlockStart)
                timestamp = 0;
            switch (type)
            {
                case kParameterChange:
                    // A parameter change skips the queue and acts at once, so its timestamp goes
                    // unused. Here id is an internal parameter index, not a channel.
                    if (parameterInterface)
                        parameterInterface->setParameterValue(
                            id, field1, context ? context->sampleRate : 44100.0f, false);
                    return;
                case kNote:
                case kController:
                case kPitchBend:
                case kModWheel:
                case kAftertouch:
                case kAllNotesOff:
                case kSustain:
                case kControlA:
                case kControlB:
                    if (getNextMidi())
                        pushEvent(AM_MidiEvent(static_cast<uint32_t>(type),
                                               static_cast<uint32_t>(id), field1, field2,
                                               static_cast<uint32_t>(timestamp)));
                    // Set even when the event was not queued. getMidiActivity reads this same
                    // value, also atomically.
                    std::atomic_ref<float>(meters[0]).store(1.0f, std::memory_order_relaxed);
                    return;
                default:
                    return;
            }
        });
}
