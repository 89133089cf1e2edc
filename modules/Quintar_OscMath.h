// The fast arithmetic of the oscillator voice, four lanes at a time in SSE2
// vectors: the cubic 2^x, the saturation T(x), the tangent polynomial of the
// filter coefficient, reciprocal estimates and a sign-keeping fraction.
//
// Thread: any. Pure functions; nothing here allocates. The results depend on
// the order of the single-precision operations, so the unit is built without
// -ffast-math.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace Quintar_OscMath
{

using V4 = __m128;

inline V4 splat(float value)
{
    return _mm_set1_ps(value);
}

// Four floats in and out. The unaligned forms cost nothing on the aligned
// state that the framework lays out, and keep a misaligned state from
// faulting on the audio thread.
inline V4 load(const float* four)
{
    return _mm_loadu_ps(four);
}

inline void store(float* four, V4 value)
{
    _mm_storeu_ps(four, value);
}

inline float lane(V4 value, int index)
{
    alignas(16) float out[4];
    _mm_store_ps(out, value);
    return out[index & 3];
}

// NaN goes to lo (the SSE min and max answer their second operand when one
// operand is unordered).
inline V4 clamp(V4 value, V4 lo, V4 hi)
{
    return _mm_min_ps(_mm_max_ps(value, lo), hi);
}

inline V4 absolute(V4 value)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), value);
}

// mask ? a : b, lane by lane (mask lanes all ones or all zeros).
inline V4 select(V4 mask, V4 a, V4 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// 2^y: n is the integer nearest to y - 0.5 (ties to even, by adding 1.5 x 2^23
// and reading the sum's bits), f = y - n in [0, 1], the cubic on f with n
// added to the exponent. y is first clamped to -126 .. 126 (NaN to -126), so
// that n stays inside the exponent range; within it the clamp changes
// nothing.
inline V4 pow2(V4 y)
{
    y = clamp(y, _mm_set1_ps(-126.0f), _mm_set1_ps(126.0f));
    const V4 magic = _mm_set1_ps(12582912.0f);
    const V4 sum = _mm_add_ps(_mm_sub_ps(y, _mm_set1_ps(0.5f)), magic);
    const __m128i n = _mm_sub_epi32(_mm_castps_si128(sum), _mm_castps_si128(magic));
    const V4 f = _mm_sub_ps(y, _mm_cvtepi32_ps(n));
    V4 r = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.079440236f), f), _mm_set1_ps(0.22449434f));
    r = _mm_add_ps(_mm_mul_ps(r, f), _mm_set1_ps(0.69606566f));
    r = _mm_add_ps(_mm_mul_ps(r, f), _mm_set1_ps(1.0f));
    return _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(r), _mm_slli_epi32(n, 23)));
}

inline float pow2(float y)
{
    return _mm_cvtss_f32(pow2(_mm_set1_ps(y)));
}

// T(x) = S / sqrt(1 + S^2) with S = ((0.00985468 x^2 + 0.16489087) x^2 + 1) x,
// through the reciprocal square root estimate. x is clamped to -64 .. 64
// first, where T is 1 to single precision, so that S^2 cannot overflow.
inline V4 saturate(V4 x)
{
    x = clamp(x, _mm_set1_ps(-64.0f), _mm_set1_ps(64.0f));
    const V4 x2 = _mm_mul_ps(x, x);
    V4 s = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.00985468f), x2), _mm_set1_ps(0.16489087f));
    s = _mm_add_ps(_mm_mul_ps(s, x2), _mm_set1_ps(1.0f));
    s = _mm_mul_ps(s, x);
    return _mm_mul_ps(s, _mm_rsqrt_ps(_mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(s, s))));
}

inline float saturate(float x)
{
    return _mm_cvtss_f32(saturate(_mm_set1_ps(x)));
}

// tan(w) ~ ((0.13333334 w^2 + 0.33333334) w^2 + 1) w, for 0 <= w <= 0.395.
inline V4 tangent(V4 w)
{
    const V4 w2 = _mm_mul_ps(w, w);
    V4 t = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.13333334f), w2), _mm_set1_ps(0.33333334f));
    t = _mm_add_ps(_mm_mul_ps(t, w2), _mm_set1_ps(1.0f));
    return _mm_mul_ps(t, w);
}

inline float tangent(float w)
{
    const float w2 = w * w;
    return ((0.13333334f * w2 + 0.33333334f) * w2 + 1.0f) * w;
}

// 1 / x: the estimate refined by one Newton step.
inline V4 reciprocal(V4 x)
{
    const V4 r = _mm_rcp_ps(x);
    return _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(x, r)));
}

// x truncated toward zero, as floats; values of 2^23 and more in size are
// integers already and come back unchanged (NaN stays NaN).
inline V4 truncate(V4 x)
{
    const V4 small = _mm_cmplt_ps(absolute(x), _mm_set1_ps(8388608.0f));
    const V4 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    return select(small, t, x);
}

// floor(x) as the library gives it: -0 stays -0, and values of 2^23 and more
// in size, infinities and NaN come back unchanged.
inline V4 floorOf(V4 x)
{
    const V4 t = truncate(x);
    const V4 down = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
    // Only x = -0 truncates to a zero of the other sign; every other floor
    // has the sign x has already.
    return _mm_or_ps(down, _mm_and_ps(x, _mm_set1_ps(-0.0f)));
}

// x - trunc(x), plus 1 where that is negative: a value in [0, 1] (1 only
// where a tiny negative fraction rounds up). Not-finite lanes give 0.
inline V4 wrap(V4 x)
{
    V4 f = _mm_sub_ps(x, truncate(x));
    f = _mm_add_ps(f, _mm_and_ps(_mm_cmplt_ps(f, _mm_setzero_ps()), _mm_set1_ps(1.0f)));
    return _mm_and_ps(f, _mm_cmpord_ps(f, f));
}

// Four table values at the lanes' indices (each below the table's length).
inline V4 gather(const float* table, const int32_t* indices)
{
    return _mm_setr_ps(table[indices[0]], table[indices[1]], table[indices[2]], table[indices[3]]);
}

} // namespace Quintar_OscMath
