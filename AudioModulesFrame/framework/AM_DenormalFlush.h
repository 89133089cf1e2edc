// Clears denormals, infinities and NaNs out of a rendered buffer, and tells
// whether a buffer holds nothing but +0 (silence that modules at rest may
// skip).
#pragma once

#include <bit>
#include <cstdint>
#include <emmintrin.h>

// Thread: audio. buffer is 16-byte aligned and holds groups × 4 floats. Every
// float whose exponent field is 0 or all ones (zeros of either sign,
// denormals, infinities, NaNs) becomes +0.0; the rest is kept.
void AM_denormalFlush(float* buffer, int groups);

// Thread: any. Whether x is +0 bit for bit (-0 is not).
inline bool AM_isPositiveZero(float x)
{
    return std::bit_cast<uint32_t>(x) == 0u;
}

// Thread: any. Whether all count floats at values (count a multiple of 4, no
// alignment needed) are +0 bit for bit (-0 is not).
inline bool AM_allPositiveZero(const float* values, int32_t count)
{
    __m128i bits = _mm_setzero_si128();
    for (int32_t i = 0; i < count; i += 4)
        bits = _mm_or_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) == 0xFFFF;
}
