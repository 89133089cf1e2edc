// The VST3 processor's block: parameter changes, note events, transport,
// buffers, rendering and the meter values back to the host. Nothing here
// allocates, locks or logs outside the rare bad-parameter line.
#include "AM_VST3/AM_VST3_Processor.h"

#include "AM_VST3/AM_VST3_VexoParameter.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_FloatMode.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_MidiEvent.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// All sound off, reset all controllers, all notes off and the omni and mono
// mode messages (which end the notes too): commands, not values, so the same
// value again acts again.
bool isChannelCommand(int32_t controller)
{
    return controller == kCtrlAllSoundsOff || controller == kCtrlResetAllCtrlers ||
           controller == kCtrlAllNotesOff ||
           (controller >= kCtrlOmniOff && controller <= kCtrlPolyOn);
}

// The switch controllers: sustain, portamento, sostenuto, soft pedal,
// legato footswitch and hold 2, off below 64 and on from it.
constexpr int32_t kFirstSwitch = 64;
constexpr int32_t kLastSwitch = 69;
constexpr float kSwitchOn = 64.0f;

// The controllers besides the bend and the pressure that the engine's reset
// of all controllers brings to 0: the modulation wheel and the sustain pedal.
constexpr int32_t kResetControllers[] = {1, kFirstSwitch};

float* channelOf(const AudioBusBuffers& bus, int32_t index)
{
    if (!bus.channelBuffers32 || index < 0 || index >= bus.numChannels)
        return nullptr;
    return bus.channelBuffers32[index];
}

// Clears the output channels the engine does not write before it renders.
// The engine writes only the channels it has, each one once; a host that
// hands a wider bus than it was given (or a second channel to a mono bus)
// would otherwise hear whatever its buffers held in the rest. A channel that
// is also a handed input (a host processing in place) is left for the
// engine to read.
void clearOutputChannels(const AudioBusBuffers& output, const AM_ProcessContext& context,
                         int32_t written, int32_t samples)
{
    for (int32_t c = 0; c < output.numChannels; ++c)
    {
        float* channel = channelOf(output, c);
        if (!channel || (c < written && c < kHostChannels && context.hostOutputs[c] == channel))
            continue;
        bool read = false;
        for (int32_t i = 0; i < kHostChannels && !read; ++i)
            read = context.hostInputs[i] == channel || context.hostSideChains[i] == channel;
        if (!read)
            std::fill_n(channel, samples, 0.0f);
    }
}

// The bus's silence flags after a block of samples: the bit of every
// channel whose samples are all zero. A host may hand the flags of an
// earlier block or of the inputs and skips a channel flagged silent, so
// every bit is worked out afresh.
uint64 silentChannels(const AudioBusBuffers& bus, int32_t samples)
{
    uint64 flags = 0;
    const int32_t channels = bus.numChannels < 64 ? bus.numChannels : 64;
    for (int32_t c = 0; c < channels; ++c)
    {
        const float* channel = channelOf(bus, c);
        if (!channel)
            continue;
        bool silent = true;
        for (int32_t i = 0; i < samples && silent; ++i)
            silent = channel[i] == 0.0f;
        if (silent)
            flags |= uint64{1} << c;
    }
    return flags;
}

// Silences every output channel of a block the engine cannot write (no
// first channel, or 64-bit buffers though they were refused at set-up) and
// flags it silent: the host hears nothing rather than whatever its buffers
// held.
template <typename Sample>
void silenceOutputs(ProcessData& data)
{
    if (data.numSamples <= 0 || !data.outputs)
        return;
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        AudioBusBuffers& bus = data.outputs[b];
        Sample** channels = nullptr;
        if constexpr (std::is_same_v<Sample, Sample32>)
            channels = bus.channelBuffers32;
        else
            channels = bus.channelBuffers64;
        if (!channels)
            continue;
        uint64 flags = 0;
        for (int32 c = 0; c < bus.numChannels; ++c)
        {
            if (!channels[c])
                continue;
            std::fill_n(channels[c], data.numSamples, Sample{0});
            if (c < 64)
                flags |= uint64{1} << c;
        }
        bus.silenceFlags = flags;
    }
}

// The channel of a note event as processEvents hands it to the engine.
int32_t noteChannel(int16 channel)
{
    return channel > 15 || channel < 0 ? 0 : channel;
}

} // namespace

// The offsets in the block of a queue's points, in the order the host hands
// them. Hosts hand them in time order; a point handed after one with a
// later offset counts at that offset, so that the engine meets the points
// in the order of the queue and ends the block with the value of its last
// point, the value the host reads back (a pedal's press at 400 handed
// before its lift at 100 would otherwise hold the pedal down for good).
class AM_VST3_Processor::PointOffsets
{
public:
    PointOffsets(IParamValueQueue& source, int32 samples) : queue(source), blockSamples(samples)
    {
        const int32 points = queue.getPointCount();
        for (int32 p = 0; p < points; ++p)
        {
            const int32 offset = read(p);
            if (offset < last)
                ordered = false;
            last = std::max(last, offset);
        }
    }
    // The offset of point p: the largest of those handed up to it.
    int32 at(int32 p) const
    {
        if (ordered)
            return std::max(read(p), 0);
        int32 offset = 0;
        for (int32 q = 0; q <= p; ++q)
            offset = std::max(offset, read(q));
        return offset;
    }
    // The offset of the last point.
    int32 lastOffset() const { return last; }
    int32 samples() const { return blockSamples; }

private:
    // The point's offset within the block; -1 when it cannot be read.
    int32 read(int32 p) const
    {
        int32 offset = 0;
        ParamValue value = 0.0;
        return queue.getPoint(p, offset, value) == kResultOk
                   ? AM_offsetInBlock(offset, blockSamples)
                   : -1;
    }

    IParamValueQueue& queue;
    int32 blockSamples;
    bool ordered = true;
    int32 last = 0;
};

tresult AM_VST3_Processor::process12185(ProcessData& data)
{
    AM_STD::AudioThreadScope audioThread;
    const AM_STD::FlushDenormalsScope denormals;
    if (audioMan)
    {
        applyHostControllerSets();
        collectNoteStarts(data.inputEvents, data.numSamples);
        processParameterChanges(data.inputParameterChanges, data.numSamples);
        processEvents(data.inputEvents, data.numSamples);
        processTransport(data);
        renderBlock(data);
    }
    // Restart flags raised here wait for the host's user-interface thread.
    return kResultOk;
}

void AM_VST3_Processor::processParameterChanges(IParameterChanges* changes, int32 samples)
{
    if (!changes)
        return;
    const int32 count = changes->getParameterCount();
    // The program change of the block goes first, after the bank selects
    // that come before it in time: the host orders the queues as it likes,
    // and a keyboard's bank select followed by its program change must
    // choose from the new bank, whichever queue the host lists first.
    const ProgramPoint program = applyProgramAfterItsBankSelect(*changes, samples);
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = i == program.queue ? nullptr : changes->getParameterData(i);
        if (!queue)
            continue;
        const int32 points = queue->getPointCount();
        if (points <= 0)
            continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        const ParamID id = queue->getParameterId();
        // A bank select whose last point came before the program change
        // was applied with it.
        if (program.applied && isBankSelectID(id) &&
            PointOffsets(*queue, samples).lastOffset() <= program.offset)
            continue;
        if (!isControllerID(id))
        {
            if (queue->getPoint(points - 1, offset, value) == kResultOk && std::isfinite(value))
                applyParameterPoint(id, AM_offsetInBlock(offset, samples), value);
            continue;
        }
        const PointOffsets offsets(*queue, samples);
        applySwitchMoves(id, *queue, offsets);
        applyNoteStartPoints(id, *queue, offsets);
        if (queue->getPoint(points - 1, offset, value) == kResultOk && std::isfinite(value))
            applyParameterPoint(id, offsets.lastOffset(), value);
    }
}

AM_VST3_Processor::ProgramPoint
AM_VST3_Processor::applyProgramAfterItsBankSelect(IParameterChanges& changes, int32 samples)
{
    const int32 count = changes.getParameterCount();
    ProgramPoint program;
    ParamValue value = 0.0;
    for (int32 i = 0; i < count && program.queue < 0; ++i)
    {
        IParamValueQueue* queue = changes.getParameterData(i);
        const int32 points = queue ? queue->getPointCount() : 0;
        if (points > 0 && isProgramID(queue->getParameterId()))
        {
            program.queue = i;
            if (queue->getPoint(points - 1, program.offset, value) != kResultOk ||
                !std::isfinite(value))
                return program;
        }
    }
    if (program.queue < 0)
        return program;
    program.offset = AM_offsetInBlock(program.offset, samples);
    // Each bank select (controller 0, on any channel) as it stands at the
    // program change: its last point at or before it. The points after it
    // follow with the rest of the block.
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = changes.getParameterData(i);
        const int32 points = queue ? queue->getPointCount() : 0;
        const ParamID id = queue ? queue->getParameterId() : 0;
        if (points <= 0 || !isBankSelectID(id))
            continue;
        const PointOffsets offsets(*queue, samples);
        int32 before = -1;
        for (int32 p = 0; p < points && offsets.at(p) <= program.offset; ++p)
            before = p;
        int32 offset = 0;
        ParamValue bank = 0.0;
        if (before >= 0 && queue->getPoint(before, offset, bank) == kResultOk &&
            std::isfinite(bank))
            applyControllerValue(static_cast<int32_t>(id - kControllerBase), bank,
                                 offsets.at(before));
    }
    applyParameterPoint(kProgramID, program.offset, value);
    program.applied = true;
    return program;
}

// A value is the state a controller ends the block in, so the last point
// stands for the rest; a pedal's moves are events, though: a lift and a
// press again between two chords within one block must both reach the
// engine, or the notes the lift should end ring on. Only moves across the
// switch's middle count, so a host's drawn ramp costs no more events than
// its crossings.
void AM_VST3_Processor::applySwitchMoves(ParamID id, IParamValueQueue& queue,
                                         const PointOffsets& offsets)
{
    const auto k = static_cast<int32_t>(id - kControllerBase);
    const int32_t controller = k / kMidiChannels;
    if (controller < kFirstSwitch || controller > kLastSwitch)
        return;
    const int32 points = queue.getPointCount();
    int32 at = 0;
    for (int32 p = 0; p + 1 < points; ++p)
    {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue.getPoint(p, offset, value) != kResultOk)
            continue;
        // The points handed so far set the time, as PointOffsets counts it.
        at = std::max(at, AM_offsetInBlock(offset, offsets.samples()));
        if (!std::isfinite(value))
            continue;
        const float sent = controllerEvents[static_cast<size_t>(k)].load();
        const bool on = static_cast<float>(VexoParameter::toSevenBit(value)) >= kSwitchOn;
        if (std::isfinite(sent) && (sent >= kSwitchOn) == on)
            continue;
        applyControllerValue(k, value, at);
    }
}

void AM_VST3_Processor::collectNoteStarts(IEventList* events, int32 samples)
{
    noteStartCount = 0;
    if (!events)
        return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count && noteStartCount < kNoteStartCapacity; ++i)
    {
        Event e{};
        if (events->getEvent(i, e) != kResultOk || e.type != Event::kNoteOnEvent)
            continue;
        noteStarts[static_cast<size_t>(noteStartCount++)] =
            NoteStart{noteChannel(e.noteOn.channel), AM_offsetInBlock(e.sampleOffset, samples)};
    }
}

// The last point stands for the block, but a note that starts before it
// takes the value its channel has then: an expressive controller sends
// each note's bend, pressure and timbre on the note's channel just before
// the note-on, and a later point in the block would otherwise start the
// note with the value the channel's previous note left (a bend of the last
// note, two semitones off, until the block's last point).
void AM_VST3_Processor::applyNoteStartPoints(ParamID id, IParamValueQueue& queue,
                                             const PointOffsets& offsets)
{
    const auto k = static_cast<int32_t>(id - kControllerBase);
    const int32_t controller = k / kMidiChannels;
    const int32_t channel = k % kMidiChannels;
    const int32 points = queue.getPointCount();
    // Bank select and the channel commands act as commands, the switches
    // through applySwitchMoves.
    if (points < 2 || controller == 0 || isChannelCommand(controller) ||
        (controller >= kFirstSwitch && controller <= kLastSwitch))
        return;
    for (int32_t n = 0; n < noteStartCount; ++n)
    {
        const NoteStart& start = noteStarts[static_cast<size_t>(n)];
        if (start.channel != channel)
            continue;
        // The last point at or before the note among those before the last
        // (their offsets never fall in the order of the queue).
        int32 low = 0;
        int32 high = points - 1;
        while (low < high)
        {
            const int32 middle = (low + high) / 2;
            if (offsets.at(middle) <= start.offset)
                low = middle + 1;
            else
                high = middle;
        }
        int32 offset = 0;
        ParamValue value = 0.0;
        if (low == 0 || queue.getPoint(low - 1, offset, value) != kResultOk ||
            !std::isfinite(value))
            continue;
        applyControllerValue(k, value, offsets.at(low - 1));
    }
}

void AM_VST3_Processor::applyParameterPoint(ParamID id, int32_t sampleOffset, ParamValue v)
{
    if (id < kControllerBase)
    {
        const bool published = id < kUnpublishedBase;
        const int32_t index = static_cast<int32_t>(published ? id : id - kUnpublishedBase);
        const ParamInfo* info = audioMan->getParamInfo(index, published);
        // A data block or a meter takes no number from the host: the engine
        // would refuse it, and the editor must not show it as their value.
        if (!info || info->isDataBlock() || (info->type & 0xFF) == AM_ParamType::kMeter)
            return;
        float plain = VexoParameter::plainFor(*info, v);
        // The engine keeps integer types on their steps; the host, which
        // holds the value it sent, is told at the next tick.
        if (published)
            noteHostValue(id, *info, v);
        if ((info->type & 0xFF) == AM_ParamType::kInteger)
            plain = std::floor(plain + 0.5f);
        audioMan->setParameterValue(static_cast<int32_t>(info->ParamID), plain, false);
        // The view shows what the engine took: a point beyond the range
        // plays at its end.
        queueViewUpdate(index, published);
        return;
    }
    if (isControllerID(id))
    {
        applyControllerValue(static_cast<int32_t>(id - kControllerBase), v, sampleOffset);
        return;
    }
    if (id == kBypassID)
    {
        const bool on = v > 0.5;
        if (on != audioMan->isBypassed())
            audioMan->setBypassed(on);
        return;
    }
    if (isProgramID(id))
    {
        const int32_t program = VexoParameter::toSevenBit(v);
        int32_t old = kNoProgram;
        if (takeProgramChoice(program, old))
        {
            AM_STD::log("Program %d -> %d", old, program);
            playProgram(program);
            presetChangedPending.store(true);
            queueRestart(kParamValuesChanged | kParamTitlesChanged);
        }
        return;
    }
    AM_STD::log("VST3 got bad parameter %d", static_cast<int32_t>(id));
}

void AM_VST3_Processor::applyControllerValue(int32_t k, ParamValue v, int32_t sampleOffset,
                                             ControllerSource source)
{
    const int32_t controller = k / kMidiChannels;
    const int32_t channel = k % kMidiChannels;
    const int32_t value7 = VexoParameter::toSevenBit(v);
    controllerValues[static_cast<size_t>(k)].store(static_cast<uint8_t>(value7),
                                                   std::memory_order_relaxed);
    if (const int32_t wheel = wheelIndex(k); wheel >= 0)
        wheelValues[static_cast<size_t>(wheel)].store(
            std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0, std::memory_order_relaxed);
    // The host sets a proxy parameter and then passes the same change
    // through its next block: that change is its set again, not an event. A
    // point of a block with the value of the one before is the controller
    // sending it again (an endless encoder turned on, each message a step of
    // a learned parameter), and is one. Pressure and bend compare their full
    // value, controllers their seven bits.
    const float eventValue = controller < 128            ? static_cast<float>(value7)
                             : controller == kAfterTouch ? static_cast<float>(v)
                                                         : static_cast<float>(2.0 * v - 1.0);
    if (isChannelCommand(controller))
    {
        // What the command ends or resets on the channel (the pedal, the
        // wheels, the pressure) acts again at the host's next value, the
        // one it sent last included.
        for (size_t at = static_cast<size_t>(channel); at < controllerEvents.size();
             at += kMidiChannels)
            controllerEvents[at].store(std::numeric_limits<float>::quiet_NaN());
        if (controller != kCtrlResetAllCtrlers)
            notesEndedChannels.fetch_or(1u << channel, std::memory_order_relaxed);
        // What the reset brings back is what the host reads, and it hears
        // that these values changed.
        if (controller == kCtrlResetAllCtrlers)
        {
            for (const int32_t reset : kResetControllers)
            {
                const int32_t at = reset * kMidiChannels + channel;
                controllerValues[static_cast<size_t>(at)].store(0, std::memory_order_relaxed);
            }
            for (const int32_t wheel : {kAfterTouch, kPitchBend})
            {
                const int32_t at = wheel * kMidiChannels + channel;
                wheelValues[static_cast<size_t>(wheelIndex(at))].store(restingValue(at),
                                                                       std::memory_order_relaxed);
            }
            sendRestart(kParamValuesChanged);
        }
    }
    else if (source == ControllerSource::kHostSet)
    {
        controllerEchoes[static_cast<size_t>(k)].store(eventValue);
        if (controllerEvents[static_cast<size_t>(k)].exchange(eventValue) == eventValue)
            return;
    }
    else
    {
        controllerEvents[static_cast<size_t>(k)].store(eventValue);
        if (controllerEchoes[static_cast<size_t>(k)].exchange(
                std::numeric_limits<float>::quiet_NaN()) == eventValue)
            return;
    }
    // The host sets its parameters on its user-interface thread: the event
    // waits for the next block. A bank select only chooses the engine's
    // bank, at once, so that a program the host chooses next takes it.
    if (source == ControllerSource::kHostSet && controller != 0)
    {
        hostControllerSets.push(k, eventValue, false, controller < 128);
        return;
    }
    sendControllerEvent(k, eventValue, sampleOffset);
}

void AM_VST3_Processor::applyHostControllerSets()
{
    hostControllerSets.drain([this](int32_t k, float eventValue, bool)
                             { sendControllerEvent(k, eventValue, 0); });
}

void AM_VST3_Processor::sendControllerEvent(int32_t k, float eventValue, int32_t sampleOffset)
{
    const int32_t controller = k / kMidiChannels;
    const int32_t channel = k % kMidiChannels;
    if (controller < 128)
    {
        audioMan->handleMidiController(static_cast<uint8_t>(channel),
                                       static_cast<uint8_t>(controller),
                                       static_cast<uint8_t>(eventValue), sampleOffset);
        if (controller == 0)
            queueRestart(kParamTitlesChanged);
    }
    else if (controller == kAfterTouch)
        audioMan->receiveMidiEvent(AM_MidiEventType::kAftertouch, channel, -1.0f, eventValue,
                                   sampleOffset);
    else
        audioMan->receiveMidiEvent(AM_MidiEventType::kPitchBend, channel, 0.0f, eventValue,
                                   sampleOffset);
}

float AM_VST3_Processor::startedKey(int32_t channel, int32_t pitch, float tuning) const
{
    // The engine acts on the note of the same key. Hosts leave the tuning
    // of a note-off at zero and a pressure event has none: they mean the
    // tuned note that was started, which would otherwise ring on.
    if (tuning == 0.0f && channel >= 0 && channel < kMidiChannels && pitch >= 0 &&
        pitch < kNoteKeys)
        tuning = noteOnTuning[noteKeyIndex(channel, pitch)];
    return static_cast<float>(pitch) + tuning / 100.0f;
}

void AM_VST3_Processor::nameNote(int32_t noteId, int32_t channel, int32_t pitch, float key)
{
    // Two notes of one key without identifiers may start on two keys (each
    // with its own tuning): each keeps an entry, so that each note-off ends
    // one of them.
    NamedNote* entry = findNamedNote(noteId, channel, pitch);
    if (!entry)
    {
        entry = &namedNotes[static_cast<size_t>(namedNoteNext)];
        namedNoteNext = (namedNoteNext + 1) % kNamedNoteCapacity;
    }
    *entry = NamedNote{noteId, channel, pitch, key, ++noteOnCount};
}

AM_VST3_Processor::NamedNote* AM_VST3_Processor::findNamedNote(int32_t noteId, int32_t channel,
                                                               int32_t pitch)
{
    if (noteId == -1)
        return nullptr;
    for (NamedNote& entry : namedNotes)
        if (entry.noteId == noteId && entry.channel == channel && entry.pitch == pitch)
            return &entry;
    return nullptr;
}

AM_VST3_Processor::NamedNote* AM_VST3_Processor::findUnnamedNote(int32_t channel, int32_t pitch,
                                                                 float tuning, bool startedFirst)
{
    const float key = static_cast<float>(pitch) + tuning / 100.0f;
    NamedNote* found = nullptr;
    for (NamedNote& entry : namedNotes)
    {
        if (entry.noteId != -1 || entry.channel != channel || entry.pitch != pitch ||
            (tuning != 0.0f && entry.key != key))
            continue;
        const bool earlier = found && static_cast<int32_t>(entry.started - found->started) < 0;
        if (!found || earlier == startedFirst)
            found = &entry;
    }
    return found;
}

void AM_VST3_Processor::endNote(int32_t channel, int32_t pitch, float tuning, int32_t noteId,
                                int32_t offset)
{
    // A note ends on the key it started on: two notes of one key with their
    // own tunings each end. Of the notes without an identifier, a note-off
    // without a tuning ends the one started first.
    NamedNote* started = noteId == -1 ? findUnnamedNote(channel, pitch, tuning, true)
                                      : findNamedNote(noteId, channel, pitch);
    float key = 0.0f;
    if (started)
    {
        key = started->key;
        *started = kFreeNote;
    }
    else
        key = startedKey(channel, pitch, tuning);
    audioMan->receiveMidiEvent(AM_MidiEventType::kNote, channel, key, 0.0f, offset);
}

void AM_VST3_Processor::processEvents(IEventList* events, int32 samples)
{
    if (const uint32_t ended = notesEndedChannels.exchange(0, std::memory_order_relaxed))
        for (NamedNote& entry : namedNotes)
            if (entry.noteId == -1 && entry.channel >= 0 && ((ended >> entry.channel) & 1u) != 0)
                entry = kFreeNote;
    if (!events)
        return;
    // A host may list the events out of time order (a note-off before the
    // note-on it ends): the note tracking below must meet a note-on before
    // its note-off and pressure, as the engine plays them. Events of one
    // offset keep the host's order; a list in order costs one pass.
    const int32 count = events->getEventCount();
    int32_t ordered = 0;
    int32 i = 0;
    for (; i < count && ordered < kEventOrderCapacity; ++i)
    {
        Event e{};
        if (events->getEvent(i, e) != kResultOk)
            continue;
        const EventPlace place{AM_offsetInBlock(e.sampleOffset, samples), i};
        int32_t at = ordered++;
        for (; at > 0 && eventOrder[static_cast<size_t>(at - 1)].offset > place.offset; --at)
            eventOrder[static_cast<size_t>(at)] = eventOrder[static_cast<size_t>(at - 1)];
        eventOrder[static_cast<size_t>(at)] = place;
    }
    for (int32_t n = 0; n < ordered; ++n)
    {
        const EventPlace& place = eventOrder[static_cast<size_t>(n)];
        Event e{};
        if (events->getEvent(place.index, e) == kResultOk)
            processEvent(e, place.offset);
    }
    for (; i < count; ++i)
    {
        Event e{};
        if (events->getEvent(i, e) == kResultOk)
            processEvent(e, AM_offsetInBlock(e.sampleOffset, samples));
    }
}

void AM_VST3_Processor::processEvent(const Event& e, int32_t offset)
{
    switch (e.type)
    {
        case Event::kNoteOnEvent:
        {
            const int32_t channel = noteChannel(e.noteOn.channel);
            const float velocity = e.noteOn.velocity * 127.0f;
            // The engine takes a note-on of velocity 0 for a note-off,
            // and a host that sends one sends no note-off after it.
            if (velocity <= 0.0f)
            {
                endNote(channel, e.noteOn.pitch, e.noteOn.tuning, e.noteOn.noteId, offset);
                break;
            }
            if (e.noteOn.pitch >= 0 && e.noteOn.pitch < kNoteKeys)
                noteOnTuning[noteKeyIndex(channel, e.noteOn.pitch)] = e.noteOn.tuning;
            const float key = static_cast<float>(e.noteOn.pitch) + e.noteOn.tuning / 100.0f;
            nameNote(e.noteOn.noteId, channel, e.noteOn.pitch, key);
            audioMan->receiveMidiEvent(AM_MidiEventType::kNote, channel, key, velocity, offset);
            break;
        }
        case Event::kNoteOffEvent:
            endNote(noteChannel(e.noteOff.channel), e.noteOff.pitch, e.noteOff.tuning,
                    e.noteOff.noteId, offset);
            break;
        case Event::kPolyPressureEvent:
        {
            // The pressure goes to the channel its note was played on:
            // a channel beyond the bus's sixteen plays on the first. A
            // key's pressure without an identifier goes to the note of
            // the key started last among those still sounding.
            const int32_t channel = noteChannel(e.polyPressure.channel);
            const int32_t pitch = e.polyPressure.pitch;
            const NamedNote* named = e.polyPressure.noteId == -1
                                         ? findUnnamedNote(channel, pitch, 0.0f, false)
                                         : findNamedNote(e.polyPressure.noteId, channel, pitch);
            audioMan->receiveMidiEvent(AM_MidiEventType::kAftertouch, channel,
                                       named ? named->key : startedKey(channel, pitch, 0.0f),
                                       e.polyPressure.pressure, offset);
            break;
        }
        default:
            break;
    }
}

void AM_VST3_Processor::processTransport(const ProcessData& data)
{
    AM_ProcessContext* context = audioMan->getProcessContext();
    if (!context)
        return;
    context->numSamples = data.numSamples > 0 ? static_cast<uint32_t>(data.numSamples) : 0;
    double tempo = 120.0;
    double position = 0.0;
    double barStart = 0.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    if (const ProcessContext* host = data.processContext)
    {
        // A field the host marks as not valid counts as a host without
        // transport would give it.
        const uint32 valid = host->state;
        if ((valid & ProcessContext::kTempoValid) && std::isfinite(host->tempo) &&
            host->tempo > 0.0)
            tempo = host->tempo;
        if ((valid & ProcessContext::kTimeSigValid) && host->timeSigNumerator > 0 &&
            host->timeSigDenominator > 0)
        {
            numerator = host->timeSigNumerator;
            denominator = host->timeSigDenominator;
        }
        if ((valid & ProcessContext::kProjectTimeMusicValid) &&
            std::isfinite(host->projectTimeMusic))
            position = host->projectTimeMusic;
        if ((valid & ProcessContext::kBarPositionValid) && std::isfinite(host->barPositionMusic))
            barStart = host->barPositionMusic;
        playing = (host->state & ProcessContext::kPlaying) != 0;
        if (playing != hostPlaying)
        {
            hostPlaying = playing;
            audioMan->raiseTransportChanged();
            if (playing)
                audioMan->resetForPlayStart();
        }
    }
    context->tempo = tempo;
    context->quartersPerBar =
        static_cast<float>(numerator) * 4.0f / static_cast<float>(denominator);
    setCurrentQuarter(context, position, barStart, playing ? 1 : 0);
}

void AM_VST3_Processor::setUpMultichannelBuffers(const ProcessData& data)
{
    AM_ProcessContext* context = audioMan->getProcessContext();
    const ProcessDescription* product = audioMan->getProductDescriptor();
    if (product->inputBusses > 0)
    {
        const AudioBusBuffers& input = data.inputs[0];
        for (int32_t i = 0; i < kHostChannels; ++i)
            context->hostInputs[i] = channelOf(input, i);
    }
    else
    {
        context->hostInputs[0] = nullptr;
        context->hostInputs[1] = nullptr;
    }
    const AudioBusBuffers& output = data.outputs[0];
    for (int32_t i = 0; i < kHostChannels; ++i)
        context->hostOutputs[i] = channelOf(output, i);
    if (output.numChannels == 1)
        context->hostOutputs[1] = context->hostOutputs[0];
}

void AM_VST3_Processor::setUpStereoBuffers(const ProcessData& data)
{
    AM_ProcessContext* context = audioMan->getProcessContext();
    const ProcessDescription* product = audioMan->getProductDescriptor();
    context->hostInputs[0] = context->hostInputs[1] = nullptr;
    context->hostSideChains[0] = context->hostSideChains[1] = nullptr;
    const int32_t inputBuses = data.inputs ? data.numInputs : 0;
    if (product->inputBusses > 0 && inputBuses > 0 && data.inputs[0].numChannels > 0)
    {
        const AudioBusBuffers& input = data.inputs[0];
        context->hostInputs[0] = channelOf(input, 0);
        const bool mono = input.numChannels == 1 || inputArrangement1 == SpeakerArr::kMono;
        context->hostInputs[1] = mono ? context->hostInputs[0] : channelOf(input, 1);
    }
    if (product->inputBusses == 2 && inputBuses >= 2 && data.inputs[1].channelBuffers32 &&
        data.inputs[1].numChannels > 0)
    {
        const AudioBusBuffers& side = data.inputs[1];
        context->hostSideChains[0] = channelOf(side, 0);
        const bool mono = side.numChannels == 1 || inputArrangement2 == SpeakerArr::kMono;
        context->hostSideChains[1] = mono ? context->hostSideChains[0] : channelOf(side, 1);
    }
    const AudioBusBuffers& output = data.outputs[0];
    context->hostOutputs[0] = channelOf(output, 0);
    // A one-channel bus gets the left channel twice, whatever arrangement
    // was proposed, so the engine never meets a missing right output.
    const bool mono = outputArrangement == SpeakerArr::kMono || output.numChannels < 2;
    context->hostOutputs[1] = mono ? context->hostOutputs[0] : channelOf(output, 1);
    for (int32_t i = 2; i < kHostChannels; ++i)
        context->hostOutputs[i] = nullptr;
}

void AM_VST3_Processor::renderBlock(ProcessData& data)
{
    AM_ProcessContext* context = audioMan->getProcessContext();
    if (!context || data.numSamples < 0)
        return;
    // The engine writes 32-bit buffers with a first output channel. Any
    // other block (a parameter flush, a host that hands no output, 64-bit
    // buffers though set-up refused them) renders into no buffers all the
    // same: its notes start and end in their block rather than pile up and
    // sound at once when the host hands buffers again. No stale pointer of
    // an earlier block stays in the engine's reach.
    const bool writable = data.numSamples > 0 && data.symbolicSampleSize == kSample32 &&
                          data.outputs && data.numOutputs >= 1 &&
                          data.outputs[0].numChannels >= 1 && data.outputs[0].channelBuffers32 &&
                          data.outputs[0].channelBuffers32[0];
    if (writable)
    {
        const bool multichannel =
            data.inputs && data.numInputs > 0 && data.inputs[0].numChannels >= 4;
        if (multichannel)
            setUpMultichannelBuffers(data);
        else
            setUpStereoBuffers(data);
        clearOutputChannels(data.outputs[0], *context,
                            static_cast<int32_t>(audioMan->getProductDescriptor()->channelsPerBus),
                            data.numSamples);
    }
    else
    {
        for (int32_t i = 0; i < kHostChannels; ++i)
            context->hostInputs[i] = context->hostOutputs[i] = context->hostSideChains[i] = nullptr;
    }
    // Every block asks for a latency report at the next tick: a host that
    // takes latency reports only on request (Cubase, Nuendo) hears of a
    // change while it plays, not only at its next reset.
    audioMan->requestLatencyReport();
    // The host's bypass switch: the input delayed by the latency the host
    // was told, switched in and out without a click.
    audioMan->renderOrBypass(audioMan->isBypassed());
    if (writable)
        data.outputs[0].silenceFlags = silentChannels(data.outputs[0], data.numSamples);
    else if (data.symbolicSampleSize == kSample64)
        silenceOutputs<Sample64>(data);
    else if (data.symbolicSampleSize == kSample32)
        silenceOutputs<Sample32>(data);
    sendMeterValues(data.outputParameterChanges);
}

void AM_VST3_Processor::sendMeterValues(IParameterChanges* changes)
{
    for (int32_t i = 0; changes && i < outputChangeCount; ++i)
    {
        const OutputChange& change = outputChanges[static_cast<size_t>(i)];
        const ParamInfo* info = audioMan->getParamInfo(static_cast<int32_t>(change.index), false);
        if (!info || (info->flags & AM_ParamFlag::kPublished) == 0)
            continue;
        float normalized = 0.0f;
        if (info->maxValue != info->minValue)
        {
            normalized = (change.value - info->minValue) / (info->maxValue - info->minValue);
            normalized = normalized < 0.0f ? 0.0f : normalized > 1.0f ? 1.0f : normalized;
            if (!std::isfinite(normalized))
                normalized = 0.0f;
        }
        const ParamID id = info->spare;
        int32 queueIndex = 0;
        IParamValueQueue* queue = changes->addParameterData(id, queueIndex);
        int32 pointIndex = 0;
        if (queue)
            queue->addPoint(0, normalized, pointIndex);
    }
    outputChangeCount = 0;
}
