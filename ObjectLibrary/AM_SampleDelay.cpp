// A delay line of a power-of-two capacity.
#include "ObjectLibrary/AM_SampleDelay.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cstring>

namespace
{

int32_t powerOfTwoAtLeast(int32_t value)
{
    int32_t result = 16;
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
    mask = size - 1;
}

void AM_SampleDelay::set(int32_t newLength)
{
    requested = newLength;
    if (newLength >= mask + 1)
    {
        AM_STD::log("ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)", newLength, mask);
        newLength = mask + 1;
    }
    length = newLength < 0 ? 0 : newLength;
}

void AM_SampleDelay::write(const float* in, int32_t samples)
{
    // In at most two stretches: up to the end of the ring, then from its
    // start (a block longer than the ring leaves its last samples in it).
    const int32_t size = mask + 1;
    int32_t done = 0;
    if (samples > size)
    {
        writePosition = (writePosition + (samples - size)) & mask;
        done = samples - size;
    }
    while (done < samples)
    {
        const int32_t count = std::min(samples - done, size - writePosition);
        float* to = buffer.get() + writePosition;
        if (in)
            std::memcpy(to, in + done, sizeof(float) * static_cast<size_t>(count));
        else
            std::memset(to, 0, sizeof(float) * static_cast<size_t>(count));
        writePosition = (writePosition + count) & mask;
        done += count;
    }
}

void AM_SampleDelay::process(const float* in, float* out, int32_t samples)
{
    // The delayed sample is read before the slot is written, so a length of
    // the whole capacity reads the sample that this one replaces.
    for (int32_t i = 0; i < samples; ++i)
    {
        const float sample = in ? in[i] : 0.0f;
        const float delayed =
            length > 0 ? buffer[static_cast<size_t>((writePosition - length) & mask)] : sample;
        buffer[static_cast<size_t>(writePosition)] = sample;
        writePosition = (writePosition + 1) & mask;
        if (out)
            out[i] = delayed;
    }
}

void AM_SampleDelay::clear()
{
    std::fill(buffer.get(), buffer.get() + mask + 1, 0.0f);
    writePosition = 0;
}
