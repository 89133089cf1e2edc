// Delay lines for the latency-compensated bypass of the AAX procedures.
#include "AM_AAX/AM_SampleDelay.h"

#include "AudioModulesFrame/AM_ProcessContext.h"
#include "AudioModulesFrame/AM_STD_Log.h"

#include <algorithm>

namespace
{

// Circular-buffer delay lines, and a bank of them that delays the host inputs by a given latency.
// Each block goes through either writeInputs, which only fills the lines, or readInputs, which
// fills them and writes the delayed signal out. Both advance the write positions, so running both
// on one block would enter it twice.
int32_t powerOfTwoAtLeast(int32_t value)
{
    int32_t result = 16;
    // Stops at 1 << 24 even for a larger request; 1000 gives 1024.
    while (result < value && result < (1 << 24))
        result <<= 1;
    return result;
}

} // namespace

AM_SampleDelay::AM_SampleDelay(int32_t capacity)
{
    const int32_t size = powerOfTwoAtLeast(capacity);
    buffer = std::make_unique<float[]>(static_cast<size_t>(size));
    std::fill(buffer.get(), buffer.get() + size, 0.0f);
    // With a power-of-two size, & mask wraps an index: for size 16, 15 + 1 becomes 0.
    mask = size - 1;
}

void AM_SampleDelay::set(int32_t newLength)
{
    // Kept unclamped so that readInputs, comparing against it, does not call set and log again on
    // every block when the latency is too long.
    requested = newLength;
    if (newLength >= mask + 1)
    {
        AM_STD::log("ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)", newLength, mask);
        newLength = mask;
    }
    length = newLength < 0 ? 0 : newLength;
}

void AM_SampleDelay::write(const float* in, int32_t samples)
{
    for (int32_t i = 0; i < samples; ++i)
    {
        buffer[static_cast<size_t>(writePosition)] = in ? in[i] : 0.0f;
        writePosition = (writePosition + 1) & mask;
    }
}

void AM_SampleDelay::process(const float* in, float* out, int32_t samples)
{
    for (int32_t i = 0; i < samples; ++i)
    {
        buffer[static_cast<size_t>(writePosition)] = in ? in[i] : 0.0f;
        // Read after the write, so length 0 returns the current sample. A negative index wraps
        // too: position 2, length 5 and mask 15 give 13.
        const float delayed = buffer[static_cast<size_t>((writePosition - length) & mask)];
        writePosition = (writePosition + 1) & mask;
        if (out)
            out[i] = delayed;
    }
}

void AM_SampleDelay::clear()
{
    std::fill(buffer.get(), buffer.get() + mask + 1, 0.0f);
    // The length settings survive a clear.
    writePosition = 0;
}

AM_AAX_InputDelays::AM_AAX_InputDelays(int32_t capacity)
    : lines{AM_SampleDelay(capacity), AM_SampleDelay(capacity), AM_SampleDelay(capacity),
            AM_SampleDelay(capacity), AM_SampleDelay(capacity), AM_SampleDelay(capacity),
            AM_SampleDelay(capacity), AM_SampleDelay(capacity), AM_SampleDelay(capacity),
            AM_SampleDelay(capacity), AM_SampleDelay(capacity), AM_SampleDelay(capacity),
            AM_SampleDelay(capacity), AM_SampleDelay(capacity), AM_SampleDelay(capacity),
            AM_SampleDelay(capacity)}
{
}

void AM_AAX_InputDelays::writeInputs(const AM_ProcessContext* context)
{
    const int32_t samples = static_cast<int32_t>(context->numSamples);
    for (int32_t c = 0; c < kLines; ++c)
        lines[c].write(context->hostInputs[c], samples);
}

void AM_AAX_InputDelays::readInputs(AM_ProcessContext* context, int32_t latency)
{
    const int32_t samples = static_cast<int32_t>(context->numSamples);
    for (int32_t c = 0; c < kLines; ++c)
    {
        if (lines[c].getRequestedLength() != latency)
            lines[c].set(latency);
        float* out = context->hostOutputs[c];
        bool repeated = false;
        // A null output skips this search, so its line is still fed below.
        for (int32_t earlier = 0; earlier < c && out; ++earlier)
            repeated = repeated || context->hostOutputs[earlier] == out;
        if (repeated)
            continue;
        lines[c].process(context->hostInputs[c], out, samples);
    }
}
