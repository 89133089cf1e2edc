// A delay line of a power-of-two capacity.
#include "ObjectLibrary/AM_SampleDelay.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>

namespace
{

// Doubles from 16 until the value fits: 20 gives 32, 4096 stays 4096 and 5000 gives 8192. Growth
// ends at 1 << 24, which also keeps the shift from overflowing.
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
    // With a power-of-two size, & mask wraps a position: for 16 samples, (15 + 1) & 15 is 0.
    mask = size - 1;
}

void AM_SampleDelay::set(int32_t newLength)
{
    requested = newLength;
    // A length equal to the capacity is logged too, but is then used unchanged.
    if (newLength >= mask + 1)
    {
        AM_STD::log("ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)", newLength, mask);
        newLength = mask + 1;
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
    // The delayed sample is read before the slot is written, so a length of
    // the whole capacity reads the sample that this one replaces.
    for (int32_t i = 0; i < samples; ++i)
    {
        // Copied before out is written, which is what allows in and out to be the same buffer.
        const float sample = in ? in[i] : 0.0f;
        // The mask also wraps negative positions: with 16 samples, position 2 and length 5, -3 &
        // 15 reads slot 13.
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
