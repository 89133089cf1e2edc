// The product's patch with its parameters at the ends of their ranges,
// played through the render entry as a host plays it.
#include "ProductPatchRig.h"

#include "AudioModulesFrame/framework/AM_FastPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace
{

using qxr_test::ProductRig;

// The root mean square of the left recording from `from` seconds for
// `seconds` seconds.
float rmsOf(const ProductRig& rig, double rateHz, double from, double seconds)
{
    const auto begin = static_cast<size_t>(from * rateHz);
    const auto end =
        std::min(rig.recordedLeft.size(), begin + static_cast<size_t>(seconds * rateHz));
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(rig.recordedLeft[i]) * rig.recordedLeft[i];
    return end > begin ? static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)))
                       : 0.0f;
}

float peakFrom(const std::vector<float>& samples, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// "Gate", the first of the mixer's VCA sources, is the voice's own gate: the
// notes keep their level while the keys are down and end with the short fade
// after the release, as with the envelopes, at every rate.
TEST(RangeEnds, AGateVcaHoldsTheNotesWhileTheKeysAreDownAndEndsThemAfterTheRelease)
{
    for (const bool plain : {false, true})
        for (double rateHz : {44100.0, 192000.0})
        {
            SCOPED_TRACE(testing::Message() << rateHz << (plain ? " Hz, plain paths" : " Hz"));
            AM_FastPaths::setReference(plain);
            ProductRig rig(rateHz);
            rig.set("VCA1", "VCA", 0.0f); // Gate
            rig.manager->setParameterValue(rig.id("main", "#Delay1"), 0.0f, false);
            rig.play(static_cast<size_t>(rateHz * 0.2));
            rig.recordedLeft.clear();
            // A chord: the voices run their modules together.
            for (float key : {60.0f, 64.0f, 67.0f})
                rig.noteOn(key);
            rig.play(static_cast<size_t>(rateHz * 0.5));
            EXPECT_EQ(rig.soundingVoices(), 3);
            for (float key : {60.0f, 64.0f, 67.0f})
                rig.noteOff(key);
            rig.play(static_cast<size_t>(rateHz * 0.3));

            const float early = rmsOf(rig, rateHz, 0.05, 0.1);
            const float late = rmsOf(rig, rateHz, 0.38, 0.1);
            EXPECT_GT(early, 0.02f);
            EXPECT_NEAR(late, early, 0.1f * early); // held, not cut after its first chunk
            // The release fade lasts 111 blocks (37 ms at 48 kHz).
            EXPECT_LT(peakFrom(rig.recordedLeft, static_cast<size_t>(rateHz * 0.6)), 1e-4f);
            EXPECT_EQ(rig.soundingVoices(), 0);
        }
    AM_FastPaths::setReference(false);
}

} // namespace
