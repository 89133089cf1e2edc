// The denormal flush keeps normal floats and clears everything else to +0.0.
#include "AudioModulesFrame/foundation/AM_STD_FloatMode.h"
#include "AudioModulesFrame/framework/AM_DenormalFlush.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

TEST(DenormalFlush, ClearsZerosDenormalsInfinitiesAndNaNsKeepsNormals)
{
    using L = std::numeric_limits<float>;
    // Twelve floats make three groups of four, the unit that AM_denormalFlush counts in; the array
    // is aligned to 16 bytes. The smallest normal value of either sign is included as the edge
    // that must survive.
    alignas(16) float values[12] = {-0.0f,         L::denorm_min(), -L::denorm_min(),
                                    L::infinity(), -L::infinity(),  L::quiet_NaN(),
                                    L::min(),      -L::min(),       1.5f,
                                    -3.25f,        L::max(),        1e-30f};
    const float expected[12] = {0,        0,         0,    0,      0,        0,
                                L::min(), -L::min(), 1.5f, -3.25f, L::max(), 1e-30f};
    AM_denormalFlush(values, 3);
    for (int i = 0; i < 12; ++i)
    {
        // Compares bits, because -0.0f == 0.0f would hide a zero that kept its sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(values[i]), std::bit_cast<uint32_t>(expected[i]))
            << "index " << i;
    }
}

TEST(DenormalFlush, TouchesOnlyTheGivenGroups)
{
    // 1e-40f lies below the smallest normal float, about 1.18e-38, so a flush reaching past the
    // first group would clear it.
    alignas(16) float values[8] = {0, 0, 0, 0, 1e-40f, 1e-40f, 1e-40f, 1e-40f};
    AM_denormalFlush(values, 1);
    EXPECT_EQ(values[4], 1e-40f);
}

} // namespace

TEST(FlushDenormalsScope, DenormalResultsBecomeZeroUntilTheHostsModeReturns)
{
    // volatile keeps the compiler from folding the product, so it is computed at run time under
    // the current mode. 1e-20 squared is 1e-40, a denormal.
    volatile float tiny = 1e-20f;
    const uint32_t hostMode = _mm_getcsr();
    {
        const AM_STD::FlushDenormalsScope scope;
        EXPECT_EQ(_mm_getcsr() & AM_STD::FlushDenormalsScope::kFlushBits,
                  AM_STD::FlushDenormalsScope::kFlushBits);
        const float product = tiny * tiny;
        EXPECT_EQ(product, 0.0f);
    }
    // Leaving the block ended the scope, which must restore the whole control register, not just
    // the flush bits.
    EXPECT_EQ(_mm_getcsr(), hostMode);
    const float product = tiny * tiny;
    EXPECT_GT(product, 0.0f);
    EXPECT_EQ(std::fpclassify(product), FP_SUBNORMAL);
}
