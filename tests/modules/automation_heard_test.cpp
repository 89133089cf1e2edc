// Host automation as a held note hears it: a jump of a continuous parameter
// that a host automates, made at a block boundary through the engine's
// parameter entry (the one every plug-in face calls), rendered through the
// render entry in host blocks of 16 and 512 samples.
#include "ProductPatchRig.h"
#include "modules/Quintar_OscSourceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using qxr_test::ProductRig;
namespace S = Quintar_OscSourceList;

constexpr size_t kJumpAt = 16384; // samples rendered before the jump
constexpr size_t kAfter = 12288;  // and after it
// Past the longest ramp (50 chunks of 64 samples) and the filter's ringing.
constexpr size_t kSettled = 6144;

enum class Patch
{
    Dry,      // the initial patch with the delay's echoes off
    Lowpass,  // the voice's output through the resonant low-pass
    Multiple, // the voice's output through Multiple1, fed by both oscillators
};

struct Row
{
    const char* module;
    const char* parameter;
    float from;
    float to;
    Patch patch;
};

// Continuous parameters a host automates, each where the held note hears it.
// The envelope's sustain and a resonance that makes the filter ring by
// itself are left out: their sound after a ramp keeps the ramp's length (the
// envelope approaches the new level at its decay rate, the ringing keeps the
// phase it started with), and a ramp lasts 50 chunks, which are 16 samples
// long at host blocks of 16 and 64 at blocks of 512.
const Row kRows[] = {
    {"main", "CcOp", 50.0f, 150.0f, Patch::Dry},
    {"VCA1", "Vol", 25.0f, 75.0f, Patch::Dry},
    {"VCA1", "PanDpt", -50.0f, 50.0f, Patch::Dry},
    {"Osc1", "Vol", 25.0f, 75.0f, Patch::Dry},
    {"Osc1", "PDVal", 25.0f, 75.0f, Patch::Dry},
    {"Filt1", "Cutoff", 60.0f, 100.0f, Patch::Lowpass},
    {"Filt1", "Res", 50.0f, 20.0f, Patch::Lowpass},
    {"Filt1", "FMDpt", -12.0f, 12.0f, Patch::Lowpass},
    {"Multi1", "Gain12", 25.0f, 75.0f, Patch::Multiple},
};

void setUp(ProductRig& rig, Patch patch)
{
    rig.set("Delay1", "SVol", 0.0f);
    rig.set("Delay1", "CVol", 0.0f);
    rig.set("Delay1", "FeedB", 0.0f);
    if (patch == Patch::Lowpass)
    {
        rig.set("PhsIV", "OutSrc1", static_cast<float>(S::kLowpass1));
        rig.set("Filt1", "FMSrc", static_cast<float>(S::kOsc1));
        rig.set("Filt1", "Cutoff", 80.0f);
        rig.set("Filt1", "Res", 50.0f);
    }
    if (patch == Patch::Multiple)
    {
        rig.set("PhsIV", "OutSrc1", static_cast<float>(S::kMultiple1));
        rig.set("Multi1", "In1A", static_cast<float>(S::kOsc1));
        rig.set("Multi1", "In1B", static_cast<float>(S::kOsc2));
        rig.set("Osc2", "Vol", 50.0f);
    }
}

// Both channels, one after the other, of a held note with row's parameter
// at from, set to to at kJumpAt when jump says so.
std::vector<float> render(const Row& row, bool jump, uint32_t block)
{
    ProductRig rig;
    setUp(rig, row.patch);
    const int32_t id = rig.id(row.module, row.parameter);
    EXPECT_GE(id, 0) << row.module << ":" << row.parameter;
    rig.manager->setParameterValue(id, row.from, false);
    rig.play(4096, block);
    rig.noteOn(57.0f);
    rig.play(kJumpAt - 4096, block);
    if (jump)
        rig.manager->setParameterValue(id, row.to, false);
    rig.play(kAfter, block);
    std::vector<float> both = rig.recordedLeft;
    both.insert(both.end(), rig.recordedRight.begin(), rig.recordedRight.end());
    return both;
}

// The largest difference of two renders over [from, to) of each channel.
float largestDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from,
                        size_t to)
{
    const size_t half = a.size() / 2;
    float largest = 0.0f;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = from; i < to; ++i)
            largest = std::max(largest, std::fabs(a[c * half + i] - b[c * half + i]));
    return largest;
}

// A jump ramps over 50 chunks, which take 800 samples at host blocks of 16
// and 3,200 at blocks of 512; once both ramps are over, the note sounds the
// same at either block size.
TEST(HostAutomation, AJumpEndsInTheSameSoundAtHostBlocksOf16And512)
{
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << row.module << ":" << row.parameter << " from "
                                        << row.from << " to " << row.to);
        const size_t end = kJumpAt + kAfter;
        const float still =
            largestDifference(render(row, false, 16), render(row, false, 512), kJumpAt, end);
        const auto at16 = render(row, true, 16);
        const auto at512 = render(row, true, 512);
        const float ramp = largestDifference(at16, at512, kJumpAt, kJumpAt + kSettled);
        const float late = largestDifference(at16, at512, kJumpAt + kSettled, end);
        // Without the jump the two agree to float rounding (under 1e-5).
        EXPECT_LT(still, 1e-4f) << "the same sound without automation";
        EXPECT_GT(ramp, 1e-2f) << "the jump is heard, in ramps of their own lengths";
        EXPECT_LT(late, 1e-4f) << "and ends in the same sound";
    }
}

// The largest sample-to-sample step of the left channel over [from, to).
float largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    float largest = 0.0f;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
    return largest;
}

// The voice circuit's stepped parameters start every voice afresh when they
// change: a host that switches one under a held chord hears the chord fade
// out without a click; a key struck then plays, and once all keys are let
// go no voice sounds on.
TEST(HostAutomation, AVoiceModeCountOrPrioritySwitchedUnderAChordFadesItAndKeysPlayOn)
{
    const struct
    {
        const char* parameter;
        float to;
    } rows[] = {
        {"Mode", 1.0f}, {"Mode", 3.0f}, {"Voices", 0.0f}, {"Voices", 5.0f}, {"Prior", 2.0f}};
    for (const auto& row : rows)
        for (uint32_t block : {16u, 512u})
        {
            SCOPED_TRACE(testing::Message()
                         << "VCC:" << row.parameter << " to " << row.to << ", blocks of " << block);
            ProductRig rig;
            setUp(rig, Patch::Dry);
            ASSERT_NE(rig.get("VCC", row.parameter), row.to);
            rig.play(2048, block);
            for (float key : {57.0f, 60.0f, 64.0f})
                rig.noteOn(key);
            rig.play(8192, block);
            const size_t at = rig.recordedLeft.size();
            rig.set("VCC", row.parameter, row.to);
            rig.play(4096, block);
            EXPECT_LE(largestStep(rig.recordedLeft, at, at + 4096),
                      largestStep(rig.recordedLeft, at - 4096, at))
                << "the chord fades out without a step larger than its own";
            EXPECT_EQ(rig.soundingVoices(), 0) << "the chord has faded out";
            rig.noteOn(67.0f);
            rig.play(4096, block);
            const auto level =
                std::max_element(rig.recordedLeft.end() - 2048, rig.recordedLeft.end(),
                                 [](float a, float b) { return a * a < b * b; });
            EXPECT_GT(std::fabs(*level), 0.05f) << "a key struck after the switch plays";
            for (float key : {57.0f, 60.0f, 64.0f, 67.0f})
                rig.noteOff(key);
            rig.play(48000, block);
            EXPECT_EQ(rig.soundingVoices(), 0) << "and ends with the keys";
        }
}

} // namespace
