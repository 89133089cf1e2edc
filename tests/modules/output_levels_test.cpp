// The levels a musician hears at the host's outputs from the product's
// engine: a voice panned anywhere reaches a single host output (a mono
// track) as the mean of its left and right, on the path without latency as
// on the buffered one.
#include "tests/modules/ProductPatchRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using qxr_test::ProductRig;

// After the attack, before the delay's first echo (two sixteenths, 12000
// samples at 120 bpm).
constexpr size_t kFrom = 2048;
constexpr size_t kTo = 8192;
constexpr size_t kSettleSamples = 8192;

double rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (size_t s = kFrom; s < kTo && s < samples.size(); ++s)
        sum += static_cast<double>(samples[s]) * samples[s];
    return std::sqrt(sum / static_cast<double>(kTo - kFrom));
}

// How the host hands its outputs: two of them, only the first, or the first
// twice (as the plug-in's faces hand a mono bus or stem to the engine).
enum class Outputs
{
    Stereo,
    First,
    FirstTwice,
};

// A note at pan position pan (-100 .. 100) through host blocks of 512 on the
// direct path or the buffered one.
std::unique_ptr<ProductRig> playPanned(float pan, bool direct, Outputs outputs)
{
    auto rig = std::make_unique<ProductRig>();
    rig->manager->setOptionValue(AM_AudioMan::kOptionBaseLatency, direct ? 0 : 1);
    if (outputs != Outputs::Stereo)
        rig->context->hostOutputs[1] =
            outputs == Outputs::FirstTwice ? rig->context->hostOutputs[0] : nullptr;
    rig->set("VCA1", "PanDpt", pan);
    rig->set("VCA2", "PanDpt", pan);
    // The pan's smoothing ramp ends before the note.
    rig->play(kSettleSamples);
    rig->recordedLeft.clear();
    rig->recordedRight.clear();
    rig->noteOn(60.0f);
    rig->play(kTo);
    return rig;
}

} // namespace

TEST(OutputLevels, ASingleHostOutputCarriesTheMeanOfBothSidesWhereverTheVoiceIsPanned)
{
    for (const bool direct : {true, false})
        for (const float pan : {-100.0f, -40.0f, 0.0f, 100.0f})
        {
            const auto stereo = playPanned(pan, direct, Outputs::Stereo);
            const double left = rms(stereo->recordedLeft);
            const double right = rms(stereo->recordedRight);
            ASSERT_GT(left + right, 0.01);
            for (const Outputs outputs : {Outputs::First, Outputs::FirstTwice})
            {
                SCOPED_TRACE(testing::Message()
                             << (direct ? "direct" : "buffered") << " path, pan " << pan
                             << (outputs == Outputs::First ? ", first output only"
                                                           : ", first output twice"));
                const auto mono = playPanned(pan, direct, outputs);
                // Both sides carry the same wave, each at its gain of the pan.
                EXPECT_NEAR(rms(mono->recordedLeft), 0.5 * (left + right), 1e-3 * (left + right));
            }
        }
}

// A host restarts the engine (a transport start, a bounce) and plays a note
// at once: the single output's first block after the reset is as loud as
// every later one, at the level of either side of a centred voice.
TEST(OutputLevels, ASingleHostOutputStartsAtItsLevelAfterAReset)
{
    for (const Outputs outputs : {Outputs::First, Outputs::FirstTwice})
    {
        SCOPED_TRACE(outputs == Outputs::First ? "first output only" : "first output twice");
        std::unique_ptr<ProductRig> rigs[2];
        for (auto& rig : rigs)
        {
            rig = std::make_unique<ProductRig>();
            rig->play(kSettleSamples);
            rig->recordedLeft.clear();
            rig->recordedRight.clear();
        }
        ProductRig& stereo = *rigs[0];
        ProductRig& mono = *rigs[1];
        mono.context->hostOutputs[1] =
            outputs == Outputs::FirstTwice ? mono.context->hostOutputs[0] : nullptr;
        for (ProductRig* rig : {&stereo, &mono})
        {
            rig->manager->reset();
            rig->noteOn(60.0f);
            rig->play(2048);
        }
        double largest = 0.0;
        for (size_t s = 0; s < 2048; ++s)
        {
            largest = std::max(largest, std::fabs(static_cast<double>(stereo.recordedLeft[s])));
            const double side = stereo.recordedLeft[s];
            ASSERT_NEAR(mono.recordedLeft[s], side, 1e-6 * (std::fabs(side) + 1e-3))
                << "sample " << s;
        }
        EXPECT_GT(largest, 0.01) << "the note sounds in the first blocks";
    }
}
