// The product across a new start of its sound: a host that restarts its
// processing, and a preset chosen while the delay's echoes ring, start the
// main loop's modules again from silence (no echo of the sound before, a
// flat scope trace), through the preset loader and the render entry; a
// take started while the last take's echoes ring sounds as one started in
// silence; and a note played right after a new voice configuration sounds.
#include "CodecProduct.h"

#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/AM_Oscilloscope.h"

#include "support/FactoryBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using qxr_test::CodecProduct;

namespace
{

// An engaged product at 48 kHz and 120 bpm rendering 512-sample host
// blocks into buffers of its own, recording its left output.
struct Player
{
    static constexpr uint32_t kBlock = 512;

    Player()
    {
        product.engage();
        context = product.getProcessContext();
        if (!context)
            return;
        context->setSampleRate(48000.0);
        context->tempo = 120.0;
        context->hostOutputs[0] = left.data();
        context->hostOutputs[1] = right.data();
        product.reset();
    }
    void set(const char* module, const char* parameter, float value)
    {
        product.setParameterValue(product.findParameterID(module, parameter), value, false);
    }
    void play(size_t samples)
    {
        for (size_t done = 0; done < samples; done += kBlock)
        {
            context->numSamples = kBlock;
            product.render();
            recorded.insert(recorded.end(), left.begin(), left.end());
        }
    }
    float peak(size_t from) const
    {
        float p = 0.0f;
        for (size_t i = from; i < recorded.size(); ++i)
            p = std::max(p, std::fabs(recorded[i]));
        return p;
    }

    CodecProduct product;
    AM_ProcessContext* context = nullptr;
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
    std::vector<float> recorded;
};

} // namespace

// Only the delay's wet signal reaches the output, with strong feedback; the
// note has ended and only its echoes ring when the host restarts or a preset
// (the instance's own, so that its settings stay) is chosen. After the
// preset fade's mute and the declick tail (4096 samples) nothing of them
// may be heard, and the scope shows the flat line until new sound comes.
TEST(ProductRestart, AHostRestartOrANewPresetSilencesTheOldEchoes)
{
    enum Start
    {
        kHostRestart,
        kPresetChosen,
    };
    for (const Start start : {kHostRestart, kPresetChosen})
    {
        SCOPED_TRACE(start == kHostRestart ? "host restart" : "preset chosen");
        Player player;
        ASSERT_NE(player.context, nullptr);
        player.set("Delay1", "Dry", 0.0f);
        player.set("Delay1", "FeedB", 80.0f);
        player.set("Delay1", "CVol", 80.0f);
        player.set("Delay1", "Wow", 0.0f);
        player.play(8192);
        player.product.receiveMidiEvent(0, 0, 60.0f, 127.0f, 0);
        player.play(24000);
        player.product.receiveMidiEvent(0, 0, 60.0f, 0.0f, 0);
        player.play(48000);
        const size_t ringing = player.recorded.size() - 4096;
        ASSERT_GT(player.peak(ringing), 0.005f) << "the echoes should ring";

        const size_t from = player.recorded.size();
        if (start == kHostRestart)
            player.product.reset();
        else
        {
            const std::string state = player.product.state();
            ASSERT_FALSE(state.empty());
            player.product.setStateInfo(state.c_str(), static_cast<int32_t>(state.size()), 0);
        }
        player.play(48000);
        EXPECT_EQ(player.peak(from + 4096), 0.0f);
        auto* scope = static_cast<AM_Oscilloscope*>(
            AM_AudioObject::findByShortName(player.product.getMainLoop(), "Scope1"));
        ASSERT_NE(scope, nullptr);
        const auto* trace = static_cast<const uint8_t*>(scope->getParameterData(4));
        ASSERT_NE(trace, nullptr);
        EXPECT_TRUE(std::all_of(trace, trace + AM_Oscilloscope::kTraceBytes,
                                [](uint8_t b) { return b == AM_Oscilloscope::kZeroLine; }));
    }
}

// A take that the host starts while the last take's echoes still ring (no
// voice sounds, strong feedback) gives the samples of the first, which it
// started in silence: the play start clears the echoes, and the part of
// them the delay's resampling held rang into the take's first 20 ms (from
// the echoes' level at its first sample).
TEST(ProductRestart, APlayStartWhileEchoesRingGivesTheSamplesOfOneInSilence)
{
    Player player;
    ASSERT_NE(player.context, nullptr);
    player.set("Delay1", "FeedB", 85.0f);
    player.set("Delay1", "CVol", 80.0f);
    player.play(8192);
    std::vector<float> takes[2];
    for (std::vector<float>& take : takes)
    {
        setCurrentQuarter(player.context, 0.0, 0.0, 1);
        player.product.resetForPlayStart();
        const size_t from = player.recorded.size();
        player.product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 0);
        player.play(24576);
        player.product.receiveMidiEvent(0, 0, 60.0f, 0.0f, 0);
        player.play(98304);
        take.assign(player.recorded.begin() + static_cast<std::ptrdiff_t>(from),
                    player.recorded.end());
        ASSERT_GT(player.peak(player.recorded.size() - 4096), 0.005f) << "the echoes should ring";
        setCurrentQuarter(player.context, 0.0, 0.0, 0);
        player.play(Player::kBlock);
    }
    size_t part = takes[0].size();
    for (size_t i = 0; i < takes[0].size() && part == takes[0].size(); ++i)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        part = std::memcmp(&takes[0][i], &takes[1][i], sizeof(float)) != 0 ? i : part;
    EXPECT_EQ(part, takes[0].size()) << "the takes part at sample " << part;
}

// A new voice configuration restarts the voices. Made on the user-interface
// thread while the host renders, it waits for the next block; a note the
// host sends with that block starts after the restart and sounds, whether
// the configuration came from the editor's voice count or from a factory
// preset (all of them offer more voices than the built-in patch).
TEST(ProductRestart, ANoteRightAfterANewVoiceConfigurationSounds)
{
    for (const bool fromPreset : {false, true})
    {
        SCOPED_TRACE(fromPreset ? "factory preset" : "voice count");
        Player player;
        ASSERT_NE(player.context, nullptr);
        player.play(8192);
        if (fromPreset)
            ASSERT_TRUE(player.product.loadPreset(
                qxr_test::factoryProgramsFolder(qxr_test::factoryDataFolder()) / "Velvet Pad.qxp"));
        else
            player.set("VCC", "Voices", 5.0f);
        const size_t from = player.recorded.size();
        player.product.receiveMidiEvent(0, 0, 60.0f, 100.0f, 0);
        player.play(24000);
        EXPECT_GT(player.peak(from), 0.01f);
    }
}
