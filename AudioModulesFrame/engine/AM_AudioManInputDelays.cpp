// The audio manager's 16 input delay lines: the latency-compensated bypass
// that passes the host's input to the output delayed by the latency the host
// was told, so a bypassed instance stays aligned with the rest of the mix,
// and the adapters' block entry that switches between it and rendering
// without a click.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <atomic>
#include <cmath>
#include <cstring>

static_assert(AM_AudioMan::kInputDelayLines <= kHostChannels,
              "every input delay line has a host channel");

namespace
{

// The channels of the lines: the first channelsPerBus.
int32_t lineChannels(const ProcessDescription& descriptor)
{
    const uint32_t n = descriptor.channelsPerBus;
    return static_cast<int32_t>(n < AM_AudioMan::kInputDelayLines ? n
                                                                  : AM_AudioMan::kInputDelayLines);
}

void storeRelaxed(float& at, float value)
{
    std::atomic_ref<float>(at).store(value, std::memory_order_relaxed);
}

} // namespace

void AM_AudioMan::createInputDelays(int32_t capacity)
{
    for (auto& line : inputDelays)
        if (!line)
            line = std::make_unique<AM_SampleDelay>(capacity);
    if (!bypassSwitch.fadeSource)
        bypassSwitch.fadeSource = std::make_unique<float[]>(static_cast<size_t>(kInputDelayLines) *
                                                            AM_BypassSwitch::kFadeSamples);
}

AM_SampleDelay* AM_AudioMan::bypassLine(int32_t channel)
{
    AM_SampleDelay* line = inputDelays[channel].get();
    const auto latency = static_cast<int32_t>(descriptor.latency);
    // Set only on a change: a latency beyond the capacity logs once.
    if (line && line->getRequestedLength() != latency)
        line->set(latency);
    return line;
}

void AM_AudioMan::writeInputDelays()
{
    const AM_ProcessContext* context = getProcessContext();
    if (!context)
        return;
    const int32_t samples = static_cast<int32_t>(context->numSamples);
    for (int32_t c = 0; c < lineChannels(descriptor); ++c)
        if (inputDelays[c])
            inputDelays[c]->write(context->hostInputs[c], samples);
}

void AM_AudioMan::readInputDelays()
{
    AM_ProcessContext* context = getProcessContext();
    if (!context)
        return;
    const int32_t samples = static_cast<int32_t>(context->numSamples);
    bool handled[kHostChannels] = {};
    for (int32_t c = 0; c < lineChannels(descriptor); ++c)
    {
        AM_SampleDelay* line = bypassLine(c);
        if (!line)
            continue;
        float* out = context->hostOutputs[c];
        for (int32_t earlier = 0; earlier < c && out; ++earlier)
            if (context->hostOutputs[earlier] == out)
                out = nullptr;
        line->process(context->hostInputs[c], out, samples);
        handled[c] = context->hostOutputs[c] != nullptr;
    }
    for (int32_t which = 0; which < 2; ++which)
    {
        for (int32_t c = 0; c < kHostChannels; ++c)
        {
            storeRelaxed(levels[which][c], handled[c] ? 0.0f : -1.0f);
            storeRelaxed(peaks[which][c], 0.0f);
        }
        meterRestFrom[which] = kHostChannels;
    }
    inputMetersAtRest = false;
}

void AM_AudioMan::renderOrBypass(bool bypass)
{
    AM_ProcessContext* context = getProcessContext();
    if (!context)
        return;
    const auto samples = static_cast<int32_t>(context->numSamples);
    if (samples <= 0)
    {
        // No audio to switch in: the state stays for the next block.
        if (bypass)
            dropBypassedEvents();
        else
            render();
        return;
    }
    const bool switched = bypass != bypassSwitch.bypassed;
    bypassSwitch.bypassed = bypass;
    const int32_t channels = lineChannels(descriptor);
    int32_t fade = 0; // samples of this block under the crossfade
    if (bypass)
    {
        // The bypassed block's events are dropped, as a bypassed render
        // drops them: they would pile up until the bypass ends.
        dropBypassedEvents();
        // A preset chosen meanwhile mutes from the bypass's sound, which the
        // crossfade at its end takes out, not from the patch's last sample
        // before the bypass.
        forgetPresetFadeOutput();
        bypassSwitch.fadeLeft = 0;
        if (inputDelays[0])
            readInputDelays();
        else
            for (int32_t c = 0; c < channels; ++c)
                if (float* out = context->hostOutputs[c])
                    std::memset(out, 0, sizeof(float) * static_cast<size_t>(samples));
    }
    else
    {
        if (switched)
        {
            reset();
            endBypassedNotes();
            bypassSwitch.fadeLeft = bypassSwitch.fadeSource ? AM_BypassSwitch::kFadeSamples : 0;
        }
        fade = samples < bypassSwitch.fadeLeft ? samples : bypassSwitch.fadeLeft;
        if (fade > 0)
            takeFadeSource(fade);
        else
            writeInputDelays();
        render();
    }
    for (int32_t c = 0; c < channels; ++c)
    {
        float* out = context->hostOutputs[c];
        bool repeated = false;
        for (int32_t earlier = 0; earlier < c && out; ++earlier)
            repeated = repeated || context->hostOutputs[earlier] == out;
        if (!out || repeated)
            continue;
        if (bypass)
            declickBypass(c, out, samples, switched);
        else if (fade > 0)
            crossfadeFromBypass(c, out, fade);
        else
            bypassSwitch.step[c] = 0.0f;
        bypassSwitch.lastOutput[c] = out[samples - 1];
    }
    bypassSwitch.fadeLeft -= fade;
    // No block of the patch is measured while bypassed: the meters show
    // silence, not the level of the last rendered block for as long as the
    // bypass lasts.
    if (bypass)
        silenceMeters();
}

void AM_AudioMan::endBypassedNotes()
{
    if (!getNextMidi())
    {
        bypassedControllers.clear();
        bypassEndWaiting = false;
        return;
    }
    if (!enterPatch())
    {
        // A preset is being loaded: the block renders without the patch and
        // carries its events on. The notes end, and the controllers act,
        // ahead of them in the first block that runs the patch.
        bypassEndWaiting = true;
        return;
    }
    endNotesHeldThroughBypass();
    leavePatch();
}

void AM_AudioMan::endNotesHeldThroughBypass()
{
    // The reset leaves the voices as they were: a chord let go while
    // bypassed would sound on for good. They end at once: the patch made no
    // sound while bypassed, so a fade would bring the old notes back into
    // the crossfade out of the bypass for its length.
    bypassEndWaiting = false;
    AM_MidiEventChain* first = getNextMidi();
    if (!first)
    {
        bypassedControllers.clear();
        return;
    }
    AM_runPendingChunks(context);
    for (int32_t channel = 0; channel < AM_MidiEventType::kChannels; ++channel)
        first->handleMidiEvent(AM_MidiEventType::kAllNotesOff, channel,
                               AM_MidiEventType::kAllSoundCut, 0.0f, 0);
    // The bend let back to the centre, the pedal let go and the other
    // controllers moved while bypassed play from the first sample on.
    bypassedControllers.apply(*first);
}

void AM_AudioMan::dropBypassedEvents()
{
    swapEventQueues();
    sortEvents();
    for (const AM_MidiEvent* event = eventQueue.readBegin(); event != eventQueue.readEnd(); ++event)
        bypassedControllers.keep(*event);
}

void AM_AudioMan::takeFadeSource(int32_t fade)
{
    const AM_ProcessContext* context = getProcessContext();
    const auto samples = static_cast<int32_t>(context->numSamples);
    for (int32_t c = 0; c < lineChannels(descriptor); ++c)
    {
        float* source = bypassSwitch.fadeSource.get() +
                        static_cast<ptrdiff_t>(c) * AM_BypassSwitch::kFadeSamples;
        AM_SampleDelay* line = bypassLine(c);
        if (!line)
        {
            std::memset(source, 0, sizeof(float) * static_cast<size_t>(fade));
            continue;
        }
        const float* in = context->hostInputs[c];
        line->process(in, source, fade);
        line->write(in ? in + fade : nullptr, samples - fade);
    }
}

void AM_AudioMan::declickBypass(int32_t channel, float* out, int32_t samples, bool switched)
{
    // At a switch the whole difference between the last sample out and the
    // new signal is the step; the rest of an earlier one belonged to the
    // signal that ends here.
    float step = switched ? bypassSwitch.lastOutput[channel] - out[0] : bypassSwitch.step[channel];
    for (int32_t i = 0; i < samples && step != 0.0f; ++i)
    {
        step *= AM_BypassSwitch::kDecay;
        if (std::fabs(step) < AM_BypassSwitch::kNegligible)
            step = 0.0f;
        out[i] += step;
    }
    bypassSwitch.step[channel] = step;
}

void AM_AudioMan::crossfadeFromBypass(int32_t channel, float* out, int32_t fade)
{
    // The bypass output keeps the rest of its step while it fades out.
    const float* source = bypassSwitch.fadeSource.get() +
                          static_cast<ptrdiff_t>(channel) * AM_BypassSwitch::kFadeSamples;
    constexpr float kGainStep = 1.0f / static_cast<float>(AM_BypassSwitch::kFadeSamples);
    const int32_t done = AM_BypassSwitch::kFadeSamples - bypassSwitch.fadeLeft;
    float step = bypassSwitch.step[channel];
    for (int32_t k = 0; k < fade; ++k)
    {
        step *= AM_BypassSwitch::kDecay;
        const float gain = static_cast<float>(done + k + 1) * kGainStep;
        out[k] = out[k] * gain + (source[k] + step) * (1.0f - gain);
    }
    bypassSwitch.step[channel] = step;
}

const AM_SampleDelay* AM_AudioMan::getInputDelay(int32_t index) const
{
    return index >= 0 && index < kInputDelayLines ? inputDelays[index].get() : nullptr;
}
