// The voice circuit's event entry: note, bend, wheel, pressure, pedal,
// all-notes-off and controller events, and the held-note bookkeeping (the
// ring of held notes, the key counts, the deferred note-offs of the pedal and
// the key bitmap). Runs on the audio thread; nothing here allocates.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{

float clampTo(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// The event types the voice circuit plays; others pass it by.
bool isVoiceEvent(int32_t type)
{
    switch (type)
    {
        case AM_MidiEventType::kNote:
        case AM_MidiEventType::kPitchBend:
        case AM_MidiEventType::kModWheel:
        case AM_MidiEventType::kAftertouch:
        case AM_MidiEventType::kAllNotesOff:
        case AM_MidiEventType::kSustain:
        case AM_MidiEventType::kControlA:
        case AM_MidiEventType::kControlB:
            return true;
        default:
            return false;
    }
}

// Channels and keys index per-channel and per-key tables; hosts may hand
// over wider integers than MIDI has, and values that are not finite.
bool acceptsEventFields(int32_t type, int32_t channel, float number, float value)
{
    if (channel < 0 || channel >= AM_VoiceCircuit::kChannels)
    {
        AM_STD::log("ALERT! AM_VoiceCircuit::handleEvent ignores event %d on channel %d", type,
                    channel);
        return false;
    }
    if (!std::isfinite(number) || !std::isfinite(value))
    {
        AM_STD::log("ALERT! AM_VoiceCircuit::handleEvent ignores event %d without a finite value",
                    type);
        return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------ events

void AM_VoiceCircuit::receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                                       int32_t timestamp)
{
    handleEvent(type, id, field1, field2, timestamp);
}

void AM_VoiceCircuit::handleEvent(int32_t type, int32_t channel, float number, float value,
                                  int32_t offset)
{
    if (!isVoiceEvent(type) || !data() || !acceptsEventFields(type, channel, number, value))
        return;
    // The chunks put off ran before the event.
    runWaitingChunks();
    if (offset < 0)
        offset = 0;
    settleFallBacksBefore(type, value, offset);
    ChannelData& ch = channels[channel];
    AM_VoiceSettings& s = settings();
    switch (type)
    {
        case AM_MidiEventType::kNote:
            handleNoteEvent(channel, number, value, offset);
            break;
        case AM_MidiEventType::kPitchBend:
            ch.controllers[1] = clampTo(value, -1.0f, 1.0f);
            // The editor's wheels read the meters on their own thread.
            AM_Relaxed::storeFloat(&s.pitchWheelMeter, ch.controllers[1] * 100.0f);
            break;
        case AM_MidiEventType::kModWheel:
            ch.controllers[0] = clampTo(value, 0.0f, 1.0f);
            AM_Relaxed::storeFloat(&s.modWheelMeter, ch.controllers[0] * 100.0f);
            break;
        case AM_MidiEventType::kControlA:
            ch.controllers[2] = clampTo(value, 0.0f, 1.0f);
            break;
        case AM_MidiEventType::kControlB:
            ch.controllers[3] = clampTo(value, 0.0f, 1.0f);
            break;
        case AM_MidiEventType::kAftertouch:
            handlePressure(ch, number, value);
            break;
        case AM_MidiEventType::kSustain:
            if (value >= 64.0f)
            {
                ch.sustain = 1;
            }
            else
            {
                ch.sustain = 0;
                releaseDeferred(channel, offset, true);
            }
            break;
        case AM_MidiEventType::kAllNotesOff:
            allNotesOff(channel, offset);
            // All sound off (controller 120) also fades every voice of the
            // channel now, release tails and all.
            if (number == AM_MidiEventType::kAllSoundOff)
                fadeChannel(channel);
            else if (number == AM_MidiEventType::kAllSoundCut)
                cutChannel(channel);
            break;
        default:
            break;
    }
}

void AM_VoiceCircuit::fadeChannel(int32_t channel)
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = voice(v);
        const int32_t owner = d.state == voiceData::startScheduled ? d.pendingChannel : d.channel;
        // Voices already fading keep their fade.
        if (owner == channel && d.state < voiceData::scheduleFastRelease)
            fadeVoice(d);
    }
}

void AM_VoiceCircuit::cutChannel(int32_t channel)
{
    for (int32_t v = 0; v < kMaxVoices; ++v)
    {
        voiceData& d = voice(v);
        const int32_t owner = d.state == voiceData::startScheduled ? d.pendingChannel : d.channel;
        if (owner != channel || (d.state == voiceData::idle && d.playing == 0))
            continue;
        d.fullReset = 1;
        d.age = 0;
        d.tie = 0;
        d.releasePending = 0;
        d.pendingVelocity = 0;
        silenceVoice(d, voiceData::kIdle);
        gatedVoices &= ~(1u << v);
    }
    // The cut voices send no gate event that would report the silence: the
    // next note would not be taken for the first after it.
    reportVoiceActivity(false);
}

void AM_VoiceCircuit::silenceVoice(voiceData& d, int32_t why)
{
    d.state = voiceData::idle;
    d.chunksTillNextEvent = why;
    d.playing = 0;
    d.gain = 0.0f;
    d.fadeStep = 0.0f;
    d.fadeLength = voiceData::kNoFade;
}

void AM_VoiceCircuit::handlePressure(ChannelData& ch, float key, float value)
{
    const float pressure = clampTo(value, 0.0f, 1.0f);
    lastPressure = pressure;
    if (key >= 0.0f)
    {
        const auto k = static_cast<int32_t>(clampTo(std::floor(key + 0.5f), 0, 127));
        ch.pressure[k] = pressure;
        keyPressure[k] = pressure;
    }
    else
    {
        for (float& p : ch.pressure)
            p = pressure;
    }
}

void AM_VoiceCircuit::handleNoteEvent(int32_t channel, float number, float value, int32_t offset)
{
    const float rounded = std::floor(number + 0.5f);
    if (rounded < 0.0f || rounded >= static_cast<float>(kKeys))
    {
        AM_STD::log("ALERT! AM_VoiceCircuit::handleEvent ignores note %f", number);
        return;
    }
    const auto key = static_cast<int32_t>(rounded);
    // Only a velocity of 0 is a note-off: a note-on softer than one step (a
    // host's velocity of 0..1 times 127) plays at velocity 1.
    const float velocity =
        value > 0.0f ? std::max(1.0f, std::floor(clampTo(value, 0.0f, 127.0f) + 0.5f)) : 0.0f;
    if (AM_ProcessContext* context = setupContext)
        blockTime = context->runningBlockCounter;
    if (key == 0)
        return;
    ChannelData& ch = channels[channel];
    const int32_t mode = settings().internalMode;
    if (velocity == 0.0f)
    {
        if (ch.sustain && ((mode != kMono && mode != kLegato) || ch.keysDownTotal < 2))
        {
            // A note-off for no press of the key the pedal does not already
            // hold (a host's for a note begun before its loop or playback
            // started) waits for nothing: kept, the pedal's lift would end
            // the key when it is next struck and held.
            if (ch.keysDown[key] <= ch.deferred[key])
                return;
            if (ch.deferred[key] < INT16_MAX)
                ++ch.deferred[key];
            return;
        }
        noteUp(channel, rounded);
    }
    else
    {
        noteDown(channel, rounded, velocity);
    }
    updateKeyPressed();
    handleNote(channel, rounded, velocity, offset);
    if (velocity > 0.0f && (mode == kMono || mode == kLegato) && ch.sustain)
        releaseDeferred(channel, offset, false);
    compactHeldNotes();
}

// Sends the deferred note-offs of a channel: through the event entry after
// the pedal went up, or straight to the note-off handling while the pedal
// stays down (which would defer them again).
void AM_VoiceCircuit::releaseDeferred(int32_t channel, int32_t offset, bool throughEvents)
{
    ChannelData& ch = channels[channel];
    for (int32_t key = 1; key < kKeys; ++key)
    {
        int32_t count = ch.deferred[key];
        if (count <= 0)
            continue;
        ch.deferred[key] = 0;
        while (count-- > 0)
        {
            if (throughEvents)
            {
                handleEvent(AM_MidiEventType::kNote, channel, static_cast<float>(key), 0.0f,
                            offset);
                continue;
            }
            noteUp(channel, static_cast<float>(key));
            updateKeyPressed();
            handleNote(channel, static_cast<float>(key), 0.0f, offset);
        }
    }
    compactHeldNotes();
}

// The channel's keys, pedal and held notes are let go first, so that each
// note-off releases the voice on the note it sounds: in the one-voice modes
// a key still down would otherwise take the voice over (a new note started,
// or a legato voice moved to that key, just as the panic ended it).
void AM_VoiceCircuit::allNotesOff(int32_t channel, int32_t offset)
{
    ChannelData& ch = channels[channel];
    for (HeldNote& entry : ring)
        if (entry.channel == channel)
            entry.velocity = 0.0f;
    // Only this channel's keys: the keys and the pedal of the other
    // channels still hold their notes.
    for (int32_t key = 0; key < kKeys; ++key)
    {
        const int32_t left = ch.keysDown[key];
        keyCounter[key] = static_cast<uint8_t>(keyCounter[key] > left ? keyCounter[key] - left : 0);
    }
    ch.sustain = 0;
    ch.keysDownTotal = 0;
    std::memset(ch.keysDown, 0, sizeof ch.keysDown);
    std::memset(ch.deferred, 0, sizeof ch.deferred);
    updateKeyPressed();
    // A note-off releases the voice that the note-off handling picks for the
    // key, which may be another one sounding it (a held voice goes before a
    // start of the same key): the voices are walked again until none is
    // left holding a note. A start that took its note-off ends by itself.
    for (int32_t pass = 0; pass < kMaxVoices; ++pass)
    {
        bool sent = false;
        for (int32_t v = 0; v < kMaxVoices; ++v)
        {
            const voiceData& d = voice(v);
            const bool starting = d.state == voiceData::startScheduled &&
                                  d.pendingChannel == channel && !d.releasePending;
            const bool playingNote =
                d.state == voiceData::held && d.channel == channel && d.pendingVelocity > 0;
            if (!starting && !playingNote)
                continue;
            const int32_t key1 = starting ? d.pendingKey1 : d.key1;
            const int32_t key2 = starting ? d.pendingKey2 : d.key2;
            handleEvent(AM_MidiEventType::kNote, channel, static_cast<float>(key1), 0.0f, offset);
            if (key2 != key1)
                handleEvent(AM_MidiEventType::kNote, channel, static_cast<float>(key2), 0.0f,
                            offset);
            sent = true;
        }
        if (!sent)
            break;
    }
    compactHeldNotes();
}

// ------------------------------------------------------------ held notes

void AM_VoiceCircuit::noteDown(int32_t channel, float note, float velocity)
{
    ringHead = (ringHead + 1) % kRingSize;
    ring[ringHead] = HeldNote{channel, note, velocity};
    const auto key = static_cast<int32_t>(note);
    ChannelData& ch = channels[channel];
    if (ch.keysDown[key] < INT16_MAX)
    {
        ++ch.keysDown[key];
        ++ch.keysDownTotal;
    }
    if (keyCounter[key] < 255)
        ++keyCounter[key];
}

// The key's count of all channels falls only with the count of this
// channel: a note-off for a key this channel does not hold (a stray one,
// or one for a key held on another channel) leaves the other channels'
// notes down.
void AM_VoiceCircuit::keyUp(ChannelData& ch, int32_t key)
{
    if (ch.keysDown[key] <= 0)
        return;
    --ch.keysDown[key];
    --ch.keysDownTotal;
    if (keyCounter[key] > 0)
        --keyCounter[key];
}

void AM_VoiceCircuit::noteUp(int32_t channel, float note)
{
    const auto key = static_cast<int32_t>(note);
    ChannelData& ch = channels[channel];
    keyUp(ch, key);
    for (int32_t i = 0, at = ringHead; i < kRingSize; ++i, at = (at + kRingSize - 1) % kRingSize)
    {
        HeldNote& entry = ring[at];
        if (entry.channel == channel && entry.note == note && entry.velocity > 0.0f)
        {
            if (ch.keysDown[key] == 0)
                entry.velocity = 0.0f;
            break;
        }
    }
}

void AM_VoiceCircuit::releaseHeldEntry(int32_t entry)
{
    HeldNote& held = ring[entry];
    held.velocity = 0.0f;
    keyUp(channels[held.channel & 15], static_cast<int32_t>(held.note));
}

void AM_VoiceCircuit::updateKeyPressed()
{
    // The editor's keyboard and the plug-in face read the bits while the
    // audio side writes them.
    uint8_t* shown = settings().keyPressed;
    uint8_t bits[sizeof settings().keyPressed];
    AM_Relaxed::loadBytes(bits, shown, sizeof bits);
    for (int32_t key = 0; key < kKeys; ++key)
    {
        const auto mask = static_cast<uint8_t>(1u << (key & 7));
        if (keyCounter[key])
            bits[key >> 3] |= mask;
        else
            bits[key >> 3] &= static_cast<uint8_t>(~mask);
    }
    AM_Relaxed::storeBytes(shown, bits, sizeof bits);
}

// Moves the notes still held together below the head, newest at the head,
// keeping their order, so that new notes overwrite released entries first.
void AM_VoiceCircuit::compactHeldNotes()
{
    int32_t write = ringHead;
    for (int32_t i = 0, at = ringHead; i < kRingSize; ++i, at = (at + kRingSize - 1) % kRingSize)
    {
        if (ring[at].velocity <= 0.0f)
            continue;
        if (at != write)
        {
            ring[write] = ring[at];
            ring[at].velocity = 0.0f;
        }
        write = (write + kRingSize - 1) % kRingSize;
    }
}

int32_t AM_VoiceCircuit::keysDown(int32_t channel, int32_t key) const
{
    return channels[channel & 15].keysDown[key & 127];
}

int32_t AM_VoiceCircuit::deferredNoteOffs(int32_t channel, int32_t key) const
{
    return channels[channel & 15].deferred[key & 127];
}

int32_t AM_VoiceCircuit::heldNotes(int32_t* channelsOut, float* notesOut, int32_t count) const
{
    int32_t n = 0;
    for (int32_t i = 0, at = ringHead; i < kRingSize && n < count;
         ++i, at = (at + kRingSize - 1) % kRingSize)
    {
        if (ring[at].velocity <= 0.0f)
            continue;
        if (channelsOut)
            channelsOut[n] = ring[at].channel;
        if (notesOut)
            notesOut[n] = ring[at].note;
        ++n;
    }
    return n;
}
