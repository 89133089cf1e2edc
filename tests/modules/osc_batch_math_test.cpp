// The batch loop's wrap and table index against the voice's own, on every
// instruction set the processor offers: the batch takes shortcuts (the
// rounding instruction's truncation without a sign fix-up, the plain
// conversion of a clamped position) that must give the voice's bits for
// the values where the shortcuts could differ: zeros of both signs, tiny
// and subnormal fractions, integers, values of 2^23 and more, infinities
// and NaN.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modules/osc_batch_math_test.cpp"
#define HWY_DISABLED_TARGETS (HWY_AVX3 | HWY_AVX3_DL)
#include "hwy/foreach_target.h" // IWYU pragma: keep
#include "hwy/highway.h"

#include "modules/Quintar_OscBatchMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace osc_batch_math_test
{
namespace HWY_NAMESPACE
{

namespace hn = hwy::HWY_NAMESPACE;
namespace K = Quintar_OscBatchKernel::HWY_NAMESPACE;

// Wrap of each of `count` values (a multiple of 8).
void WrapValues(const float* in, float* out, int32_t count)
{
    const K::D d;
    for (int32_t i = 0; i < count; i += static_cast<int32_t>(hn::Lanes(d)))
        hn::StoreU(K::Wrap(hn::LoadU(d, in + i)), d, out + i);
}

// The table index of each wrapped value p, as the oscillator step takes it.
void IndexValues(const float* in, int32_t* out, int32_t count)
{
    const K::D d;
    for (int32_t i = 0; i < count; i += static_cast<int32_t>(hn::Lanes(d)))
    {
        const K::V position = hn::Mul(K::Wrap(hn::LoadU(d, in + i)), K::Constant(2048.0f));
        hn::StoreU(K::IndexOf(position), K::DI(), out + i);
    }
}

} // namespace HWY_NAMESPACE
} // namespace osc_batch_math_test
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include "modules/Quintar_OscMath.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace osc_batch_math_test
{

HWY_EXPORT(WrapValues);
HWY_EXPORT(IndexValues);

namespace
{

std::vector<float> edgeValues()
{
    std::vector<float> values = {
        0.0f,   -0.0f,       1e-30f,       -1e-30f,     1e-40f,     -1e-40f,     0.25f,
        -0.25f, 0.99999994f, -0.99999994f, 1.0f,        -1.0f,      1.5f,        -1.5f,
        7.0f,   -7.0f,       8388607.5f,   -8388607.5f, 8388608.0f, -8388608.0f, 3e9f,
        -3e9f,  INFINITY,    -INFINITY,    NAN,         -NAN,       2.7182817f,  -3.1415927f};
    while (values.size() % 8 != 0)
        values.push_back(0.5f);
    return values;
}

uint32_t bits(float x)
{
    return std::bit_cast<uint32_t>(x);
}

TEST(OscBatchMath, WrapAndTableIndexGiveTheVoicesBitsOnEveryTarget)
{
    const std::vector<float> values = edgeValues();
    const auto count = static_cast<int32_t>(values.size());
    // Each target set for the test hides the others from SupportedTargets.
    const int64_t supported = hwy::SupportedTargets();
    for (const int64_t target :
         {int64_t{HWY_AVX2}, int64_t{HWY_SSE4}, int64_t{HWY_SSSE3}, int64_t{HWY_EMU128}})
    {
        if ((supported & target) == 0)
            continue;
        hwy::SetSupportedTargetsForTest(target);
        std::vector<float> wrapped(values.size());
        std::vector<int32_t> indices(values.size());
        HWY_DYNAMIC_DISPATCH(WrapValues)(values.data(), wrapped.data(), count);
        HWY_DYNAMIC_DISPATCH(IndexValues)(values.data(), indices.data(), count);
        for (size_t i = 0; i < values.size(); ++i)
        {
            const float own = _mm_cvtss_f32(Quintar_OscMath::wrap(_mm_set1_ps(values[i])));
            EXPECT_EQ(bits(wrapped[i]), bits(own))
                << hwy::TargetName(target) << " wrap of " << values[i];
            // The voice's loop clamps the position to 0 .. 2048 first.
            const float position = std::fmin(std::fmax(own * 2048.0f, 0.0f), 2048.0f);
            EXPECT_EQ(indices[i], static_cast<int32_t>(position))
                << hwy::TargetName(target) << " index of " << values[i];
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

} // namespace
} // namespace osc_batch_math_test

#endif
