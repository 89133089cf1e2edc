// Where the VST2 plug-in object with the real product places its output in
// time as the host's blocks and the base latency buffer change: what the
// host hears at a switch of the latency is what the patch rendered then.
#include "ProductPlugin.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

// The host's player: blocks of any length into one recording.
struct Player
{
    Player()
    {
        plugin.start(48000.0f, 512);
        plugin.host.recordCalls = false;
    }
    void send(int status, int key, int value) { plugin.sendMidi(status, key, value); }
    // Blocks of the given length; returns where the first of them starts in
    // the recording.
    size_t play(VstInt32 frames, int blocks)
    {
        const size_t start = recorded.size();
        std::vector<float> left(static_cast<size_t>(frames));
        std::vector<float> right(static_cast<size_t>(frames));
        float* outputs[] = {left.data(), right.data()};
        for (int block = 0; block < blocks; ++block)
        {
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, frames);
            recorded.insert(recorded.end(), left.begin(), left.end());
        }
        return start;
    }
    size_t countAudible(size_t from, size_t to) const
    {
        size_t count = 0;
        for (size_t i = from; i < to && i < recorded.size(); ++i)
            count += std::fabs(recorded[i]) > 1e-6f ? 1 : 0;
        return count;
    }

    ProductPlugin plugin;
    std::vector<float> recorded;
};

// A musician plays with the base latency buffer on in a host whose blocks
// are not a multiple of 16 samples (a few rendered samples wait for the next
// block), turns the buffer off, and the host goes on with blocks of 512. A
// note ends and dies away; later the host hands one block of 500 again,
// which turns the buffer back on. That block began with the samples that had
// waited since the buffer was turned off, seconds old: a click of the old
// note out of silence, and every later sample that much late.
TEST(Vst2Timing, TurningTheBaseLatencyBackOnPlaysNoOldSamples)
{
    Player player;
    AM_AudioMan& engine = player.plugin.engine();
    player.send(0x90, 60, 127);
    player.play(500, 41);
    ASSERT_GT(engine.getOutputLatencyCount(), 0) << "rendered samples should wait";
    const size_t held = player.play(500, 1);
    ASSERT_GT(player.countAudible(held, held + 500), 400u) << "the note should sound";

    engine.setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);
    player.play(512, 1);
    player.send(0x80, 60, 0);
    const size_t dying = player.play(512, 48000 * 15 / 512);
    ASSERT_EQ(player.countAudible(player.recorded.size() - 4096, player.recorded.size()), 0u)
        << "the note and its echoes should have died away";
    ASSERT_GT(player.countAudible(dying, dying + 512), 0u);

    const size_t switched = player.play(500, 4);
    EXPECT_EQ(engine.getOptionValue(AM_AudioMan::kOptionBaseLatency), 1u);
    EXPECT_EQ(player.countAudible(switched, player.recorded.size()), 0u);
}

} // namespace
