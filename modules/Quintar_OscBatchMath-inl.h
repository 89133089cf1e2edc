// The fast maths of the oscillator voice (Quintar_OscMath) for the batch
// loop, one voice per vector lane: the same single-precision operations in
// the same order, so each lane gets the bits the voice's own loop gets.
// Included once per Highway target by the batch loop (the toggling guard
// below is Highway's convention for per-target headers).
#if defined(QUINTAR_OSC_BATCH_MATH_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUINTAR_OSC_BATCH_MATH_INL_H_
#undef QUINTAR_OSC_BATCH_MATH_INL_H_
#else
#define QUINTAR_OSC_BATCH_MATH_INL_H_
#endif

#include "hwy/highway.h"
#include "modules/Quintar_OscBatchKernel.h"

HWY_BEFORE_NAMESPACE();
namespace Quintar_OscBatchKernel
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;
using DU = hn::RebindToUnsigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

HWY_INLINE V Get(const Row& row)
{
    return hn::Load(D(), row);
}

HWY_INLINE void Put(Row& row, V value)
{
    hn::Store(value, D(), row);
}

HWY_INLINE V Constant(float value)
{
    return hn::Set(D(), value);
}

// NaN goes to lo (min and max answer their second operand when one is
// unordered).
HWY_INLINE V ClampTo(V v, V lo, V hi)
{
    return hn::Min(hn::Max(v, lo), hi);
}

// 2^y through the cubic on the fraction, y clamped to -126 .. 126.
HWY_INLINE V Pow2(V y)
{
    const D d;
    const DI di;
    y = ClampTo(y, Constant(-126.0f), Constant(126.0f));
    const V magic = Constant(12582912.0f);
    const V sum = hn::Add(hn::Sub(y, Constant(0.5f)), magic);
    const VI n = hn::Sub(hn::BitCast(di, sum), hn::BitCast(di, magic));
    const V f = hn::Sub(y, hn::ConvertTo(d, n));
    V r = hn::Add(hn::Mul(Constant(0.079440236f), f), Constant(0.22449434f));
    r = hn::Add(hn::Mul(r, f), Constant(0.69606566f));
    r = hn::Add(hn::Mul(r, f), Constant(1.0f));
    return hn::BitCast(d, hn::Add(hn::BitCast(di, r), hn::ShiftLeft<23>(n)));
}

// The saturation S / sqrt(1 + S^2) through the reciprocal square root
// estimate, x clamped to -64 .. 64. The square of the clamped x is taken as
// min(x^2, 4096), the same bits (the rounding of x^2 grows with |x| and
// 4096 is exact; NaN gives 4096 either way), so that the clamp is not on
// the way to it.
HWY_INLINE V Saturate(V x)
{
    const V x2 = hn::Min(hn::Mul(x, x), Constant(4096.0f));
    x = ClampTo(x, Constant(-64.0f), Constant(64.0f));
    V s = hn::Add(hn::Mul(Constant(0.00985468f), x2), Constant(0.16489087f));
    s = hn::Add(hn::Mul(s, x2), Constant(1.0f));
    s = hn::Mul(s, x);
    return hn::Mul(s, hn::ApproximateReciprocalSqrt(hn::Add(Constant(1.0f), hn::Mul(s, s))));
}

HWY_INLINE V Tangent(V w)
{
    const V w2 = hn::Mul(w, w);
    V t = hn::Add(hn::Mul(Constant(0.13333334f), w2), Constant(0.33333334f));
    t = hn::Add(hn::Mul(t, w2), Constant(1.0f));
    return hn::Mul(t, w);
}

// 1 / x: the estimate refined by one Newton step.
HWY_INLINE V Reciprocal(V x)
{
    const V r = hn::ApproximateReciprocal(x);
    return hn::Mul(r, hn::Sub(Constant(2.0f), hn::Mul(x, r)));
}

// Truncation toward zero into integers of values the caller has clamped to
// 0 .. 2^31 (so never NaN): the plain conversion instruction, without the
// fix-up Highway's conversion adds for values out of the integers' range.
HWY_INLINE VI IndexOf(V x)
{
#if HWY_TARGET == HWY_AVX2
    return VI{_mm256_cvttps_epi32(x.raw)};
#elif HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3
    return VI{_mm_cvttps_epi32(x.raw)};
#else
    return hn::ConvertTo(DI(), x);
#endif
}

// Truncation toward zero; values of 2^23 and more in size (and NaN) come
// back unchanged.
HWY_INLINE V TruncateOf(V x)
{
    const D d;
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
    // The rounding instruction gives the same, but for the sign of a zero
    // result (the conversions give +0; adding +0 makes -0 into +0).
    return hn::Add(hn::Trunc(x), hn::Zero(d));
#else
    const DI di;
    const M small = hn::Lt(hn::Abs(x), Constant(8388608.0f));
    const V t = hn::ConvertTo(d, hn::ConvertTo(di, x));
    return hn::IfThenElse(small, t, x);
#endif
}

// x - trunc(x), plus 1 where that is negative; not-finite lanes give 0.
// The rounding instruction's truncation serves without TruncateOf's sign
// fix-up: x - trunc(x) can differ by it only in the sign of a zero, and the
// +0 or 1 added next makes every zero +0.
HWY_INLINE V Wrap(V x)
{
    const D d;
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4
    V f = hn::Sub(x, hn::Trunc(x));
#else
    V f = hn::Sub(x, TruncateOf(x));
#endif
    f = hn::Add(f, hn::IfThenElseZero(hn::Lt(f, hn::Zero(d)), Constant(1.0f)));
    // f == f is false only for NaN.
    return hn::IfThenElseZero(hn::Eq(f, f), f);
}

// std::floor for every input: zeros keep their sign, NaN stays NaN.
HWY_INLINE V FloorOf(V x)
{
    const D d;
    V t = TruncateOf(x);
    t = hn::Sub(t, hn::IfThenElseZero(hn::Gt(t, x), Constant(1.0f)));
    return hn::IfThenElse(hn::Eq(t, hn::Zero(d)), hn::CopySign(t, x), t);
}

} // namespace HWY_NAMESPACE
} // namespace Quintar_OscBatchKernel
HWY_AFTER_NAMESPACE();

#endif
