// The product's output level meters against what the instance really plays:
// a note through the whole patch, rendered in host blocks of every size.
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "ProductPatchRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using qxr_test::ProductRig;

float meter(ProductRig& rig, AM_OwnerMeter which)
{
    return *rig.manager->getMeterValue(which);
}

// The largest magnitude of the last n samples both channels played.
float recentPeak(const ProductRig& rig, size_t n)
{
    float peak = 0.0f;
    for (const auto* recording : {&rig.recordedLeft, &rig.recordedRight})
        for (size_t i = recording->size() - std::min(n, recording->size()); i < recording->size();
             ++i)
            peak = std::max(peak, std::fabs((*recording)[i]));
    return peak;
}

// A held note shows on the output peak meter within a few decibels of the
// peak the host received, whatever the host's block size: a host that
// renders one, two or three samples at a time is measured too.
TEST(ProductMeters, APlayingNoteShowsItsPeakAtEveryHostBlockSize)
{
    for (const uint32_t block : {1u, 2u, 3u, 16u, 100u, 512u, 4096u})
    {
        ProductRig rig;
        rig.noteOn(57.0f, 127.0f);
        rig.play(48000 / 2 - (48000 / 2) % block, block);
        const float peakDb = AM_math::gainToDb(recentPeak(rig, std::max(block, 4800u)));
        ASSERT_GT(peakDb, -40.0f) << "the note sounds";
        EXPECT_NEAR(meter(rig, AM_OwnerMeter::OutputPeak), peakDb, 3.0f) << "block " << block;
        EXPECT_GT(meter(rig, AM_OwnerMeter::OutputVU), peakDb - 20.0f) << "block " << block;
    }
}

} // namespace
