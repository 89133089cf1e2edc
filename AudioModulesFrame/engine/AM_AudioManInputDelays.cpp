// The audio manager's 16 input delay lines: the latency-compensated bypass
// that passes the host's input to the output delayed by the plug-in's
// latency, so a bypassed instance stays aligned with the rest of the mix.
#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include "AudioModulesFrame/framework/AM_ProcessContext.h"

static_assert(AM_AudioMan::kInputDelayLines <= kHostChannels,
              "every input delay line has a host channel");

void AM_AudioMan::createInputDelays(int32_t capacity)
{
    for (auto& line : inputDelays)
        if (!line)
            line = std::make_unique<AM_SampleDelay>(capacity);
}

void AM_AudioMan::writeInputDelays()
{
    const AM_ProcessContext* context = getProcessContext();
    if (!context)
        return;
    const int32_t samples = static_cast<int32_t>(context->numSamples);
    for (int32_t c = 0; c < kInputDelayLines; ++c)
        if (inputDelays[c])
            inputDelays[c]->write(context->hostInputs[c], samples);
}

void AM_AudioMan::readInputDelays()
{
    AM_ProcessContext* context = getProcessContext();
    if (!context)
        return;
    const int32_t latency = static_cast<int32_t>(descriptor.latency);
    const int32_t samples = static_cast<int32_t>(context->numSamples);
    for (int32_t c = 0; c < kInputDelayLines; ++c)
    {
        AM_SampleDelay* line = inputDelays[c].get();
        if (!line)
            continue;
        // Set only on a change: a latency beyond the capacity logs once.
        if (line->getRequestedLength() != latency)
            line->set(latency);
        float* out = context->hostOutputs[c];
        bool repeated = false;
        for (int32_t earlier = 0; earlier < c && out; ++earlier)
            repeated = repeated || context->hostOutputs[earlier] == out;
        if (!repeated)
            line->process(context->hostInputs[c], out, samples);
    }
}

const AM_SampleDelay* AM_AudioMan::getInputDelay(int32_t index) const
{
    return index >= 0 && index < kInputDelayLines ? inputDelays[index].get() : nullptr;
}
