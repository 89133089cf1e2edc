// Scalar arithmetic shared by the per-voice modulators (envelopes, LFO): the
// cubic 2^x with exponent arithmetic, reading a lane of the modulation bus,
// the usage-bit test of a lane, the bipolar flag of a lane, and the LFO's
// sine and triangle (which the editor draws too).
//
// Thread: any. Pure functions; nothing here allocates. Results depend on the
// order of the single-precision operations, so callers are built without
// -ffast-math.
#pragma once

#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace AM_ModulatorMath
{

// 2^x: n is the integer nearest to x - 0.5 (ties to even, by adding
// 1.5 x 2^23 and reading the sum's bits), f = x - n in [0, 1], the cubic
// ((0.079440236 f + 0.22449434) f + 0.69606566) f + 1 with n added to its
// exponent. x is clamped to -126 .. 126 first (NaN to -126) so that n stays
// inside the exponent range.
inline float fastPow2(float x)
{
    if (!(x >= -126.0f))
        x = -126.0f;
    else if (x > 126.0f)
        x = 126.0f;
    constexpr float kMagic = 12582912.0f;
    const float sum = (x - 0.5f) + kMagic;
    const int32_t n =
        static_cast<int32_t>(std::bit_cast<uint32_t>(sum) - std::bit_cast<uint32_t>(kMagic));
    const float f = x - static_cast<float>(n);
    const float p = ((0.079440236f * f + 0.22449434f) * f + 0.69606566f) * f + 1.0f;
    return std::bit_cast<float>(std::bit_cast<uint32_t>(p) + (static_cast<uint32_t>(n) << 23));
}

// Control value `tick` (0 .. 15) of a lane of the chunk; 0 for a lane outside
// the bus or a context without one.
inline float laneValue(const AM_ProcessContext* context, int32_t lane, uint32_t tick)
{
    if (!context || !context->modValues || lane < 0 ||
        static_cast<uint32_t>(lane) >= context->modSourceCount || tick >= kModValuesPerChunk)
        return 0.0f;
    return context->modValues[static_cast<std::size_t>(lane) * kModValuesPerChunk + tick];
}

// The 16 control values of a lane of the chunk, or null for a lane outside
// the bus.
inline float* laneValues(AM_ProcessContext* context, int32_t lane)
{
    if (!context || !context->modValues || lane < 0 ||
        static_cast<uint32_t>(lane) >= context->modSourceCount)
        return nullptr;
    return context->modValues + static_cast<std::size_t>(lane) * kModValuesPerChunk;
}

// The 16 control values of a lane of the chunk, or 16 zeros for a lane
// outside the bus or a context without one: value t is laneValue(context,
// lane, t) for t in 0 .. 15, the checks made once.
inline const float* laneOrZeros(const AM_ProcessContext* context, int32_t lane)
{
    static constexpr float kZeros[kModValuesPerChunk] = {};
    if (!context || !context->modValues || lane < 0 ||
        static_cast<uint32_t>(lane) >= context->modSourceCount)
        return kZeros;
    return context->modValues + static_cast<std::size_t>(lane) * kModValuesPerChunk;
}

// Positions of the ticks of a call inside the chunk: 4 x first up to
// 4 x (first + count), at most the chunk's 16 values.
inline void tickRange(uint32_t first, uint32_t count, uint32_t* begin, uint32_t* end)
{
    const uint64_t b = 4ull * first;
    const uint64_t e = 4ull * (static_cast<uint64_t>(first) + count);
    *begin = b < kModValuesPerChunk ? static_cast<uint32_t>(b) : kModValuesPerChunk;
    *end = e < kModValuesPerChunk ? static_cast<uint32_t>(e) : kModValuesPerChunk;
}

// The usage word (0 or 1) and bit of a lane: lanes 1 to 23 use bit lane - 1
// of the first word, lanes from 24 on bit lane - 24 of the second. Lane 0
// and lanes past 55 have no bit (mask 0).
inline void usageBit(int32_t lane, int32_t* word, uint32_t* mask)
{
    *word = 0;
    *mask = 0;
    if (lane >= 1 && lane <= 23)
        *mask = 1u << (lane - 1);
    else if (lane >= 24 && lane < 56)
    {
        *word = 1;
        *mask = 1u << (lane - 24);
    }
}

// The bipolar word (0 or 1) and bit of a lane in the context's bipolarLanes:
// lanes 0 to 22 use bit lane of the first word, lanes 23 to 54 bit lane - 23
// of the second. Negative lanes and lanes past 54 have no bit (mask 0).
inline void bipolarBit(int32_t lane, int32_t* word, uint32_t* mask)
{
    *word = 0;
    *mask = 0;
    if (lane >= 0 && lane < 23)
        *mask = 1u << lane;
    else if (lane >= 23 && lane - 23 < 32)
    {
        *word = 1;
        *mask = 1u << (lane - 23);
    }
}

// Flags a lane in the context's bipolarLanes as running from -1 to 1, or
// clears it (a source whose range follows a setting, as the LFO's polarity).
inline void markBipolar(AM_ProcessContext* context, int32_t lane, bool bipolar)
{
    int32_t word = 0;
    uint32_t mask = 0;
    bipolarBit(lane, &word, &mask);
    if (!context || mask == 0)
        return;
    if (bipolar)
        context->bipolarLanes[word] |= mask;
    else
        context->bipolarLanes[word] &= ~mask;
}

// Whether the context's usage words flag the lane (the words are floats
// whose bits carry the flags).
inline bool laneInUse(const AM_ProcessContext* context, int32_t word, uint32_t mask)
{
    if (!context || mask == 0)
        return false;
    return (std::bit_cast<uint32_t>(context->modUsage[word & 1]) & mask) != 0;
}

// The LFO's sine at the cycle position q (0 <= q < 1): with t = q - 0.5
// and y = (8 - 16 |t|) t, -((|y| y - y) 0.225 + y), in single precision.
inline float lfoSine(double q)
{
    const float centred = static_cast<float>(q - 0.5);
    const float y = (8.0f - 16.0f * std::fabs(centred)) * centred;
    return -((std::fabs(y) * y - y) * 0.225f + y);
}

// The LFO's triangle at the cycle position q (0 <= q < 1) for the symmetry
// s (0 < s < 1): rising from -1 while s > q, falling to -1 after.
inline double lfoTriangle(double q, double s)
{
    return s > q ? 2.0 * q / s - 1.0 : 1.0 - 2.0 * (q - s) / (1.0 - s);
}

} // namespace AM_ModulatorMath
