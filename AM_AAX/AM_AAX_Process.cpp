// The native process procedures of the AAX effect: MIDI pass-through and
// intake, buffers and transport into the process context, then render or
// the latency-compensated bypass, and the block's peaks into the meters.
#include "AM_AAX/AM_AAX_Describe.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_FloatMode.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/framework/AM_MidiEvent.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kDefaultTempo = 120.0;
constexpr double kSlowestTempo = 10.0;
constexpr uint32_t kDefaultTicksPerQuarter = 192;

struct Transport
{
    double tempo = kDefaultTempo;
    int64_t ticks = 0;
    uint32_t ticksPerQuarter = kDefaultTicksPerQuarter;
    int32_t beat = 1;
    int64_t ticksInBeat = 0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool looping = false;
    int64_t loopStartTicks = 0;
    int64_t loopEndTicks = 0;
};

Transport readTransport(const AAX_ITransport* transport)
{
    Transport out;
    if (!transport)
        return out;
    double tempo = kDefaultTempo;
    if (transport->GetCurrentTempo(&tempo) == AAX_SUCCESS)
        out.tempo = tempo < kSlowestTempo || !(tempo == tempo) ? kDefaultTempo : tempo;
    transport->GetCurrentTickPosition(&out.ticks);
    uint32_t ticksPerQuarter = 0;
    if (transport->GetTicksPerQuarter(&ticksPerQuarter) == AAX_SUCCESS)
        out.ticksPerQuarter = ticksPerQuarter == 0 ? kDefaultTicksPerQuarter : ticksPerQuarter;
    int64_t location = 0;
    transport->GetCurrentNativeSampleLocation(&location);
    int32_t bars = 0;
    transport->GetBarBeatPosition(&bars, &out.beat, &out.ticksInBeat, location);
    transport->GetCurrentMeter(&out.numerator, &out.denominator);
    if (out.denominator == 0)
        out.denominator = 1;
    transport->IsTransportPlaying(&out.playing);
    transport->GetCurrentLoopPosition(&out.looping, &out.loopStartTicks, &out.loopEndTicks);
    return out;
}

// Each packet goes on to the MIDI out node unchanged and to the engine at its
// place in the block: a stamp outside the block counts at its edge, since
// the engine would keep a later one, and every event after it, for blocks
// that may never reach it.
void passMidi(AM_AudioMan* audioMan, AAX_IMIDINode* in, AAX_IMIDINode* out, int32_t samples)
{
    AAX_CMidiStream* stream = in ? in->GetNodeBuffer() : nullptr;
    if (!stream || !stream->mBuffer)
        return;
    for (uint32_t i = 0; i < stream->mBufferSize; ++i)
    {
        AAX_CMidiPacket* packet = &stream->mBuffer[i];
        if (out)
            out->PostMIDIPacket(packet);
        if (packet->mLength > 0)
            audioMan->receiveMidiBytes(
                packet->mData, AM_offsetInBlock(static_cast<int32_t>(packet->mTimestamp), samples));
    }
}

void setBuffers(AM_ProcessContext* context, const AM_AAX_AlgorithmContext& instance, bool mono,
                bool sideChainBus)
{
    for (int32_t c = 0; c < kHostChannels; ++c)
    {
        context->hostInputs[c] = nullptr;
        context->hostOutputs[c] = nullptr;
        context->hostSideChains[c] = nullptr;
    }
    const float* const* inputs = instance.inputs;
    float* const* outputs = instance.outputs;
    // The engine reads its inputs through the same pointer type it writes.
    auto input = [inputs](int32_t c) { return inputs ? const_cast<float*>(inputs[c]) : nullptr; };
    context->hostInputs[0] = input(0);
    context->hostInputs[1] = input(mono ? 0 : 1);
    context->hostOutputs[0] = outputs ? outputs[0] : nullptr;
    context->hostOutputs[1] = outputs ? outputs[mono ? 0 : 1] : nullptr;
    // The side-chain channel follows the stem's channels in the inputs.
    const int32_t channels = mono ? 1 : 2;
    const int32_t k = instance.sideChainIndex ? *instance.sideChainIndex : 0;
    if (sideChainBus && k > 0 && k <= channels)
    {
        context->hostSideChains[0] = input(k);
        context->hostSideChains[1] = input(k);
    }
}

// The largest absolute sample of a block; 0 for a missing buffer.
float peakOf(const float* samples, int32_t count)
{
    float peak = 0.0f;
    for (int32_t i = 0; samples && i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// Raises the meter tap to the peak: the host takes and clears the taps
// between its reads, so a tap holds the largest peak since then.
void raiseMeter(float* const* meters, int32_t tap, float peak)
{
    if (meters && meters[tap])
        *meters[tap] = std::max(*meters[tap], peak);
}

void processInstance(const AM_AAX_AlgorithmContext& instance, bool mono)
{
    const int32_t samples = instance.bufferLength ? *instance.bufferLength : 0;
    const int32_t bypass = instance.bypass ? *instance.bypass : 0;
    AM_AudioMan* audioMan = instance.audioMan ? *instance.audioMan : nullptr;
    if (!audioMan)
        return;
    AM_ProcessContext* context = audioMan->getProcessContext();
    if (!context || samples < 0)
        return;

    AAX_ITransport* transport =
        instance.midiTransport ? instance.midiTransport->GetTransport() : nullptr;
    passMidi(audioMan, instance.midiIn, instance.midiOut, samples);

    const ProcessDescription* product = audioMan->getProductDescriptor();
    setBuffers(context, instance, mono, product->inputBusses > 1);

    const Transport host = readTransport(transport);
    context->numSamples = static_cast<uint32_t>(samples);
    context->tempo = host.tempo;
    context->quartersPerBar =
        static_cast<float>(host.numerator * 4.0 / static_cast<double>(host.denominator));
    const double quarterTicks = static_cast<double>(host.ticksPerQuarter);
    const double position = static_cast<double>(host.ticks) / quarterTicks;
    const double barStart = position - ((host.beat - 1) * 4.0 / host.denominator +
                                        static_cast<double>(host.ticksInBeat) / quarterTicks);
    setCurrentQuarter(context, position, barStart, host.playing ? 1 : 0);
    // The loop's ticks count in the host's ticks per quarter like the play
    // position, so the cycle is in quarters as the context's fields say.
    context->cycleActive = host.looping ? 1 : 0;
    context->cycleStartQuarter = static_cast<double>(host.loopStartTicks) / quarterTicks;
    context->cycleEndQuarter = static_cast<double>(host.loopEndTicks) / quarterTicks;

    // A block without samples only delivers its MIDI; the events wait for
    // the next block.
    if (samples == 0)
        return;
    // The meters are declared as the stem's inputs, then its outputs (one
    // each for mono, left and right for stereo). The inputs are measured
    // before the render, which may write into them when the host processes
    // in place.
    const int32_t channels = mono ? 1 : 2;
    for (int32_t c = 0; c < channels && instance.inputs; ++c)
        raiseMeter(instance.meters, c, peakOf(instance.inputs[c], samples));
    audioMan->renderOrBypass(bypass != 0);
    for (int32_t c = 0; c < channels && instance.outputs; ++c)
        raiseMeter(instance.meters, channels + c, peakOf(instance.outputs[c], samples));
}

void processRange(void* const instancesBegin[], const void* instancesEnd, bool mono)
{
    AM_STD::AudioThreadScope audioThread;
    const AM_STD::FlushDenormalsScope denormals;
    AM_STD::callGuarded(
        "AAX process",
        [&]
        {
            for (void* const* walk = instancesBegin; walk && walk != instancesEnd; ++walk)
            {
                if (*walk)
                    processInstance(*static_cast<const AM_AAX_AlgorithmContext*>(*walk), mono);
            }
        });
}

} // namespace

void AM_AAX::processMono(void* const instancesBegin[], const void* instancesEnd)
{
    processRange(instancesBegin, instancesEnd, true);
}

void AM_AAX::processStereo(void* const instancesBegin[], const void* instancesEnd)
{
    processRange(instancesBegin, instancesEnd, false);
}
