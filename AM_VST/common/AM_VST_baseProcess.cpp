// Block processing and MIDI event translation of the VST2 plug-in object.
#include "AM_VST/common/AM_VST_base.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_FloatMode.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_MidiEvent.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{

std::atomic<bool> surroundLogged{false};
std::atomic<bool> processLogged{false};

// The render mode of a host process level.
int32_t renderModeOf(VstInt32 level)
{
    if (level == kVstProcessLevelOffline)
        return 1;
    return level >= kVstProcessLevelUser && level <= kVstProcessLevelPrefetch ? 0 : -1;
}

float* channelOf(float** buffers, int32_t index, int32_t count)
{
    return buffers && index >= 0 && index < count ? buffers[index] : nullptr;
}

// The lines of the first block after a negotiated speaker arrangement.
void logFirstArrangedBlock(int32_t busses, int32_t inputChannels, int32_t outputChannels)
{
    AM_STD::log("SurroundAware! numInputBusses = %d", busses);
    AM_STD::log("plugOutput->numChannels = %d", outputChannels);
    if (busses == 0)
    {
        // An instrument always comes here (it has no input busses), so this is
        // a note for the debug level, not an error a user could act on.
        AM_STD::logDebug("ERROR?: SurroundAware but busses == 0? not sure we cover that case "
                         "at the moment?");
        return;
    }
    AM_STD::log("VST2ProcessReplacing(): numInputBusses = %d, numChannels = %d", busses,
                inputChannels);
    if (inputChannels == 4 && busses == 2)
        AM_STD::log("yo, stereo input + stereo sidechain");
    else if (inputChannels == 2 && busses == 1)
        AM_STD::log("hm, stereo input.. and nothing else.. thanks host.");
}

// Clears the host's output buffers from the first one the arrangement does
// not write: the host hands numOutputs buffers whatever arrangement it
// negotiated, and after a mono or an empty output arrangement the rest would
// carry whatever the host's buffers held. A buffer that is also a handed
// input (a host processing in place) is left for the engine to read.
void clearUnwrittenOutputs(const AM_ProcessContext& context, float** outputs, int32_t written,
                           int32_t hostOutputs, int32_t frames)
{
    if (!outputs)
        return;
    for (int32_t c = std::max(written, 0); c < hostOutputs; ++c)
    {
        float* channel = outputs[c];
        bool used = channel == nullptr;
        for (int32_t i = 0; i < kHostChannels && !used; ++i)
            used = context.hostOutputs[i] == channel || context.hostInputs[i] == channel ||
                   context.hostSideChains[i] == channel;
        if (!used)
            std::fill_n(channel, frames, 0.0f);
    }
}

} // namespace

void AM_VST_base::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (!processLogged.exchange(true, std::memory_order_relaxed))
        AM_STD::log("VST2.4 doesn't support process() anymore!");
    processReplacing(inputs, outputs, sampleFrames);
}

void AM_VST_base::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    processReplacing12185(inputs, outputs, sampleFrames);
}

void AM_VST_base::processReplacing12185(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    AM_STD::AudioThreadScope audioThread;
    processingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    blockCounter.fetch_add(1, std::memory_order_relaxed);
    if (!audioMan || sampleFrames < 1)
        return;
    AM_ProcessContext* context = audioMan->getProcessContext();
    if (!context)
        return;
    // After a resume the host's transport is read afresh.
    if (resumed != 0)
        transport.known = false;
    if (resumed != 0 || audioMan->getRenderMode() == 1)
    {
        audioMan->setRenderMode(renderModeOf(getCurrentProcessLevel()));
        resumed = 0;
    }
    const AM_STD::FlushDenormalsScope denormals;

    const ProcessDescription* product = audioMan->getProductDescriptor();
    const int32_t channelsPerBus =
        product->channelsPerBus > 0 ? static_cast<int32_t>(product->channelsPerBus) : 2;
    // The host hands exactly numInputs buffers.
    int32_t inputChannels = inputArrangement ? inputArrangement->numChannels : 0;
    inputChannels = inputChannels < cEffect.numInputs ? inputChannels : cEffect.numInputs;
    inputChannels = inputChannels < kHostChannels ? inputChannels : kHostChannels;
    const int32_t busses = synth ? 0 : inputChannels / channelsPerBus;
    if (!arrangementNegotiated)
        connectStereoBuffers(context, inputs, outputs, busses);
    else
    {
        // Only an arrangement of fewer outputs than the host hands leaves
        // buffers unwritten: the stereo connection points at both.
        connectArrangedBuffers(context, inputs, outputs, inputChannels, busses);
        const int32_t written = outputArrangement ? outputArrangement->numChannels : 0;
        if (written < cEffect.numOutputs)
            clearUnwrittenOutputs(*context, outputs, written, cEffect.numOutputs, sampleFrames);
    }

    readTransport(context, sampleFrames);
    context->numSamples = static_cast<uint32_t>(sampleFrames);
    // The events handed for this block, each within it.
    audioMan->boundNextBlockEvents(static_cast<uint32_t>(sampleFrames));
    audioMan->requestLatencyReport();
    audioMan->render();
}

void AM_VST_base::connectStereoBuffers(AM_ProcessContext* context, float** inputs, float** outputs,
                                       int32_t busses)
{
    const int32_t hostInputs = cEffect.numInputs;
    const int32_t hostOutputs = cEffect.numOutputs;
    context->hostSideChains[0] = nullptr;
    context->hostSideChains[1] = nullptr;
    if (busses != 0)
    {
        context->hostInputs[0] = channelOf(inputs, 0, hostInputs);
        context->hostInputs[1] = channelOf(inputs, 1, hostInputs);
        if (busses > 1 && hostInputs > 2)
        {
            context->hostSideChains[0] = channelOf(inputs, 2, hostInputs);
            context->hostSideChains[1] = channelOf(inputs, 3, hostInputs);
        }
    }
    else
    {
        context->hostInputs[0] = nullptr;
        context->hostInputs[1] = nullptr;
    }
    context->hostOutputs[0] = channelOf(outputs, 0, hostOutputs);
    context->hostOutputs[1] = channelOf(outputs, 1, hostOutputs);
}

void AM_VST_base::connectArrangedBuffers(AM_ProcessContext* context, float** inputs,
                                         float** outputs, int32_t inputChannels, int32_t busses)
{
    const int32_t hostInputs = cEffect.numInputs;
    const int32_t hostOutputs = cEffect.numOutputs;
    const int32_t outputChannels = outputArrangement ? outputArrangement->numChannels : 0;
    if (!surroundLogged.exchange(true, std::memory_order_relaxed))
        logFirstArrangedBlock(busses, inputChannels, outputChannels);
    if (busses == 0)
    {
        context->hostInputs[0] = nullptr;
        context->hostInputs[1] = nullptr;
    }
    else
    {
        const int32_t perBus = inputChannels / busses;
        for (int32_t i = 0; i < kHostChannels; ++i)
        {
            context->hostInputs[i] = nullptr;
            context->hostSideChains[i] = nullptr;
        }
        for (int32_t i = 0; i < inputChannels; ++i)
        {
            if (i < perBus)
                context->hostInputs[i] = channelOf(inputs, i, hostInputs);
            else
                context->hostSideChains[i - perBus] = channelOf(inputs, i, hostInputs);
        }
        if (inputChannels == 2 && busses == 2)
        {
            context->hostInputs[1] = context->hostInputs[0];
            context->hostSideChains[1] = context->hostSideChains[0];
        }
    }
    for (int32_t i = 0; i < kHostChannels; ++i)
        context->hostOutputs[i] = i < outputChannels ? channelOf(outputs, i, hostOutputs) : nullptr;
    if (outputChannels == 1)
        context->hostOutputs[1] = context->hostOutputs[0];
}

// The host's full time record costs some hosts far more than the block's
// render at small blocks (a tempo map looked up for the position, tempo and
// bar). Each block asks only for the sample position and the transport
// flags; the full record is asked for when they show anything but the
// transport going on as foreseen (a start or a stop, a jump, a change the
// host reports, a tempo the answer marks that is not the record's) and at
// least every kTransportRefreshSamples. Between, the song position and the
// bar follow the sample position at the record's tempo when the record
// marks its position valid.
void AM_VST_base::readTransport(AM_ProcessContext* context, int32_t frames)
{
    // A full record due anyway is asked for without the block's request. A
    // song position the host marks without a tempo to foresee it by (none,
    // or 0) moves as only the host knows while it plays.
    const bool unforeseen =
        transport.playing && transport.positionMarked && !transport.positionValid;
    const bool due = !transport.known || transport.samplesSinceRecord >= kTransportRefreshSamples ||
                     unforeseen || !AM_FastPaths::on(AM_FastPaths::kHostTimeFollow);
    const VstTimeInfo* state = due ? nullptr : getTimeInfo(kTransportStateFilter);
    double samplePosition = state && std::isfinite(state->samplePos) ? state->samplePos : 0.0;
    // A host may report a change only once, in the first answer after it.
    if (state && (state->flags & kVstTransportChanged) != 0)
        audioMan->raiseTransportChanged();
    if (due || transportNeedsFullRecord(state))
    {
        const VstTimeInfo* time = getTimeInfo(kTimeInfoFilter);
        if (time && std::isfinite(time->samplePos))
            samplePosition = time->samplePos;
        takeFullTransport(context, time, samplePosition);
    }
    else
    {
        context->cycleActive = (state->flags & kVstTransportCycleActive) != 0 ? 1 : 0;
        // A record without a song position (a host without a musical
        // timeline answers 0) or without a tempo to move it on at (a broken
        // host playing at 0, where it stands) gives the engine that same
        // position in every block, as the record of every block would: the
        // engine then moves the song position on itself rather than back to
        // it at each record.
        const double samples =
            transport.positionValid ? samplePosition - transport.recordSample : 0.0;
        const double position = transport.position +
                                samples * transport.tempo / 60.0 * context->sampleRateInverseDouble;
        const double perBar = static_cast<double>(transport.numerator) * 4.0 /
                              static_cast<double>(transport.denominator);
        double barStart = transport.barStart;
        if (position >= barStart + perBar)
            barStart += perBar * std::floor((position - barStart) / perBar);
        context->quartersPerBar = static_cast<float>(perBar);
        context->tempo = transport.tempo;
        setCurrentQuarter(context, position, barStart, transport.playing ? 1 : 0);
    }
    transport.lastSample = samplePosition;
    transport.lastFrames = frames;
    transport.samplesSinceRecord += frames;
}

bool AM_VST_base::transportNeedsFullRecord(const VstTimeInfo* state) const
{
    if (!state || (state->flags & kVstTransportChanged) != 0)
        return true;
    const bool playing = (state->flags & kVstTransportPlaying) != 0;
    if (playing != transport.playing)
        return true;
    // A tempo the answer marks is one the host has at hand: one that differs
    // from the record's would move the song position and every synced step
    // off the host's grid until the next record, by the tempo difference
    // over up to kTransportRefreshSamples, and for good in what runs free.
    if ((state->flags & kVstTempoValid) != 0 && std::isfinite(state->tempo) && state->tempo > 0.0 &&
        state->tempo != transport.tempo)
        return true;
    const double foreseen =
        transport.lastSample + (playing ? static_cast<double>(transport.lastFrames) : 0.0);
    return !(state->samplePos == foreseen);
}

void AM_VST_base::takeFullTransport(AM_ProcessContext* context, const VstTimeInfo* time,
                                    double samplePosition)
{
    double position = 0.0;
    double tempo = 120.0;
    double barStart = 0.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool hostTempo = false;
    if (time)
    {
        // A field the record does not mark valid is one the host does not
        // have (it may hold anything): it counts as a host without a time
        // record would give it.
        if ((time->flags & kVstPpqPosValid) != 0 && std::isfinite(time->ppqPos))
            position = time->ppqPos;
        hostTempo =
            (time->flags & kVstTempoValid) != 0 && std::isfinite(time->tempo) && time->tempo > 0.0;
        if (hostTempo)
            tempo = time->tempo;
        if ((time->flags & kVstBarsValid) != 0 && std::isfinite(time->barStartPos))
            barStart = time->barStartPos;
        // A signature the host did not mark valid, or one with no beats or
        // no beat length, is taken as 4/4.
        if ((time->flags & kVstTimeSigValid) != 0 && time->timeSigNumerator > 0 &&
            time->timeSigDenominator > 0)
        {
            numerator = time->timeSigNumerator;
            denominator = time->timeSigDenominator;
        }
        playing = (time->flags & kVstTransportPlaying) != 0;
        context->cycleActive = (time->flags & kVstTransportCycleActive) != 0 ? 1 : 0;
        if (std::isfinite(time->cycleStartPos))
            context->cycleStartQuarter = time->cycleStartPos;
        if (std::isfinite(time->cycleEndPos))
            context->cycleEndQuarter = time->cycleEndPos;
        if ((time->flags & kVstTransportChanged) != 0)
            audioMan->raiseTransportChanged();
    }
    context->quartersPerBar =
        static_cast<float>(numerator) * 4.0f / static_cast<float>(denominator);
    context->tempo = tempo;
    setCurrentQuarter(context, position, barStart, playing ? 1 : 0);
    transport.known = time != nullptr;
    transport.playing = playing;
    // A position moves on at the tempo the host plays at; without one (a
    // tempo of 0 or none, where the host's position stands) the engine
    // runs on from the record's position, as it does with every record.
    transport.positionMarked = time && (time->flags & kVstPpqPosValid) != 0;
    transport.positionValid = transport.positionMarked && hostTempo;
    transport.position = position;
    transport.tempo = tempo;
    transport.barStart = barStart;
    transport.numerator = numerator;
    transport.denominator = denominator;
    transport.recordSample = samplePosition;
    transport.samplesSinceRecord = 0;
}

VstInt32 AM_VST_base::processEvents(VstEvents* events)
{
    AM_STD::AudioThreadScope audioThread;
    if (!events || !audioMan)
        return 1;
    // The record declares two entries; the host allocates numEvents of them,
    // so they are read through a pointer to the first, not the array.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const uint8_t bytes[3] = {static_cast<uint8_t>(midi->midiData[0]),
                                  static_cast<uint8_t>(midi->midiData[1]),
                                  static_cast<uint8_t>(midi->midiData[2])};
        // The events are for the block that follows, whose length is not
        // known yet (a host may pass a longer one than it declared, or
        // declare none): the block bounds them when it comes.
        const int32_t offset =
            AM_offsetInBlock(midi->deltaFrames, std::numeric_limits<int32_t>::max());
        // A program change names the program and refreshes the editor, in
        // place of the host callback that other intakes get: both wait for
        // the host's next user-interface call, as does its display.
        char name[AM_AudioMan::kProgramNameBytes];
        const AM_AudioMan::MidiDecoded decoded = audioMan->decodeMidiMessage(
            bytes, offset, AM_AudioMan::ProgramChangeReport::kNameToCaller, name);
        if (!decoded.programChanged)
            continue;
        name[sizeof name - 1] = 0;
        audioThreadName.post(name, kNameOfMidiProgram);
        requestDisplayUpdate();
    }
    return 1;
}
