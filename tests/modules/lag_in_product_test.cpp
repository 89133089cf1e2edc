// The oscillator voice's lag as a sound designer meets it in the whole
// product: its two channels fed a rising and a falling step, read in the
// voice's source table while a note plays.
#include "ProductPatchRig.h"

#include "modules/Quintar_OscSourceList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

namespace S = Quintar_OscSourceList;
using qxr_test::ProductRig;

// The voice of the patch's voice circuit that plays, or -1.
int32_t playingVoice(ProductRig& rig)
{
    auto* circuit = dynamic_cast<AM_VoiceCircuit*>(
        rig.manager->getModuleObject(rig.manager->findModule("VCC")));
    if (!circuit)
        return -1;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
        if (circuit->getVoice(v).playing != 0)
            return v;
    return -1;
}

// Where a channel's step stands: when it came within 1 % of its input, and
// how far from its input it ended.
struct Approach
{
    double reachedSeconds = -1.0;
    double finalDistance = 1.0;
};

// At the time 6 (63 x 10 ms to 1 % of a step) the lag's first channel
// rises from 0 to 1 (the voice's constant "Current") by its attack, its
// second falls from 0 to -1 (the constant through the first inverter) by
// its release, both at high quality (four times the rate inside the
// voice). Each comes within 1 % of its input after 0.63 s and goes on
// closing in on it: at twice the time a step stands at 0.01 %. The output
// once stopped short where a sample's part of the distance fell below half
// a float step of the output: 0.16 % short at 96 kHz and 0.3 % at 192 kHz
// here, and at the longest time (10) 1.3 % and 2.6 %, so that a glide
// through 50 semitones ended 0.65 semitones flat.
TEST(LagInTheProduct, ALongTimeArrivesAtItsInputAtHighRates)
{
    constexpr double kTimeSeconds = 0.63;
    for (const double rate : {96000.0, 192000.0})
    {
        ProductRig rig(rate);
        ASSERT_NE(rig.context, nullptr);
        ASSERT_TRUE(rig.setVoiceQuality(1));
        rig.set("PhsIV", "InvSrc1", S::kCurrent);
        rig.set("Lag1", "Input", S::kCurrent);
        rig.set("Lag1", "Input2", S::kInverter1);
        rig.set("Lag1", "Attack", 6.0f);
        rig.set("Lag1", "Release", 6.0f);
        rig.play(4096); // the parameters' smoothing has settled
        rig.noteOn(60);

        constexpr uint32_t kBlock = 512;
        const auto total = static_cast<size_t>(2.0 * kTimeSeconds * rate);
        Approach channel[2];
        int32_t voice = -1;
        for (size_t done = 0; done < total; done += kBlock)
        {
            rig.play(kBlock, kBlock);
            voice = voice < 0 ? playingVoice(rig) : voice;
            ASSERT_GE(voice, 0);
            const float* sources = rig.voice()->getVoiceState(voice)->sourceTable;
            const float targets[2] = {1.0f, -1.0f};
            for (int32_t c = 0; c < 2; ++c)
            {
                Approach& a = channel[c];
                a.finalDistance = std::fabs(sources[S::kLag1A + c] - targets[c]);
                if (a.reachedSeconds < 0.0 && a.finalDistance <= 0.01)
                    a.reachedSeconds = static_cast<double>(done + kBlock) / rate;
            }
        }
        for (int32_t c = 0; c < 2; ++c)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, channel " << (c == 0 ? "A" : "B"));
            // Within 1 % of the time (a block is 0.8 % of it at 96 kHz).
            EXPECT_NEAR(channel[c].reachedSeconds, kTimeSeconds, 0.01 * kTimeSeconds);
            EXPECT_LT(channel[c].finalDistance, 2e-4);
        }
    }
}

} // namespace
