// The voice circuit's chunks while every voice rests: put off, at most 16 at
// a time, and run before a note, a parameter set or a reset changes what
// they read, played through the product's own instance. That the put-off
// chunks give the bits of running each chunk when it comes is the fast-path
// comparison's part (ReferencePaths, the table_rests scenes).
#include "ReferenceRenders.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using qxr_test::reference::ProductPlayer;

// The patch's voice circuit in the player's main loop (null without one).
AM_VoiceCircuit* voiceCircuit(const ProductPlayer& player)
{
    return dynamic_cast<AM_VoiceCircuit*>(
        AM_AudioObject::findByShortName(player.manager->getMainLoop(), "VCC"));
}

class IdleChunks : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(player.context, nullptr);
        circuit = voiceCircuit(player);
        ASSERT_NE(circuit, nullptr);
    }
    void TearDown() override { AM_FastPaths::setOff(0); }

    // Host blocks of 16 samples; the most chunks that waited after any.
    int32_t render(int32_t blocks)
    {
        int32_t most = 0;
        for (int32_t b = 0; b < blocks; ++b)
        {
            player.context->numSamples = 16;
            player.manager->render();
            most = std::max(most, circuit->pendingChunkCount());
            EXPECT_EQ(player.context->pendingChunks != nullptr, circuit->pendingChunkCount() > 0);
        }
        return most;
    }

    ProductPlayer player{48000.0};
    AM_VoiceCircuit* circuit = nullptr;
};

TEST_F(IdleChunks, WaitWhileEveryVoiceRestsAtMostSixteen)
{
    EXPECT_EQ(render(40), 16);
    EXPECT_GT(circuit->pendingChunkCount(), 0);

    AM_FastPaths::setOff(AM_FastPaths::kIdleChunksLater);
    circuit->runPendingChunks(player.context);
    EXPECT_EQ(render(20), 0);
}

TEST_F(IdleChunks, RunBeforeWhatChangesThem)
{
    render(5);
    ASSERT_GT(circuit->pendingChunkCount(), 0);

    // A note: the chunks ran, and none waits while it sounds.
    const uint8_t on[3] = {0x90, 60, 100};
    player.manager->receiveMidiBytes(on, 0);
    EXPECT_EQ(render(10), 0);
    const uint8_t off[3] = {0x80, 60, 0};
    player.manager->receiveMidiBytes(off, 0);
    // Until the release has faded (a few seconds at most).
    for (int32_t b = 0; b < 30000 && circuit->pendingChunkCount() == 0; ++b)
        render(1);
    ASSERT_GT(circuit->pendingChunkCount(), 0);

    // A reset runs them first.
    player.manager->reset();
    EXPECT_EQ(circuit->pendingChunkCount(), 0);
    EXPECT_EQ(player.context->pendingChunks, nullptr);

    // A parameter set on the audio side: none of the waiting chunks is left
    // for after it.
    render(3);
    ASSERT_GT(circuit->pendingChunkCount(), 0);
    const int32_t rate = player.id("LFO1", "Rate");
    ASSERT_GE(rate, 0);
    {
        AM_STD::AudioThreadScope audio;
        player.manager->setParameterValue(rate, 1.5f, false);
    }
    EXPECT_EQ(circuit->pendingChunkCount(), 0);
}

// The put-off chunks run the voice circuit: only the thread that renders,
// or a reset (the host holds the processing), may run them. Another
// thread's write (an editor's data block, a state loaded, while the host
// renders) leaves them to the render. (The load comes last: until a timer
// tick serves the mapper's maps that it asks for, no chunk waits.)
TEST_F(IdleChunks, OnlyTheRenderingThreadOrAResetRunsThem)
{
    const int32_t file = player.id("PCore", "PFile");
    ASSERT_GE(file, 0);
    int32_t size = 0;
    const std::string state = player.manager->getStateInfo(&size, 0, nullptr);
    ASSERT_FALSE(state.empty());
    const auto onAnotherThread = [](const std::function<void()>& work)
    {
        std::thread other(work);
        other.join();
    };
    struct Row
    {
        const char* what;
        std::function<void()> call;
        bool runs;
    };
    const char text[] = "Other.qxp";
    const Row rows[] = {
        {"a data block written by another thread",
         [&] {
             onAnotherThread(
                 [&] { player.manager->setParameterValueComplex(file, text, sizeof text); });
         },
         false},
        {"a data block written by the rendering thread between its blocks",
         [&] { player.manager->setParameterValueComplex(file, text, sizeof text); }, true},
        {"a reset by another thread", [&] { onAnotherThread([&] { player.manager->reset(); }); },
         true},
        {"a state loaded by another thread",
         [&]
         {
             onAnotherThread(
                 [&] {
                     player.manager->setStateInfo(state.c_str(), static_cast<int32_t>(state.size()),
                                                  0);
                 });
         },
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        render(3);
        for (int32_t b = 0; b < 40 && circuit->pendingChunkCount() == 0; ++b)
            render(1);
        ASSERT_GT(circuit->pendingChunkCount(), 0);
        row.call();
        EXPECT_EQ(circuit->pendingChunkCount() == 0, row.runs);
        // The render that follows runs whatever still waits before its own.
        const uint8_t on[3] = {0x90, 60, 100};
        player.manager->receiveMidiBytes(on, 0);
        render(1);
        EXPECT_EQ(circuit->pendingChunkCount(), 0);
        const uint8_t off[3] = {0x80, 60, 0};
        player.manager->receiveMidiBytes(off, 0);
        for (int32_t b = 0; b < 30000 && circuit->pendingChunkCount() == 0; ++b)
            render(1);
    }
}

// The current values of the circuit's lanes (its modules' outputs) after a
// few resting 16-sample host blocks, after a 48-sample one, then after a
// note's first block.
struct CurrentValues
{
    std::vector<float> resting;
    std::vector<float> waited;
    std::vector<float> afterNote;
};

CurrentValues currentValuesAcrossARest()
{
    ProductPlayer player{48000.0};
    AM_VoiceCircuit* circuit = voiceCircuit(player);
    EXPECT_NE(circuit, nullptr);
    if (!circuit)
        return {};
    const float* current = player.context->modCurrentValues + circuit->getFirstModulationOutput();
    const auto lanes = [&]
    { return std::vector<float>(current, current + circuit->getModulationOutputs()); };
    const auto play = [&](int32_t n)
    {
        player.context->numSamples = static_cast<uint32_t>(n);
        player.manager->render();
    };
    // A row of 16 ran with the chunk after it (the LFO's lanes moved),
    // then three chunks wait.
    for (int32_t b = 0; b < 100 && circuit->pendingChunkCount() < 16; ++b)
        play(16);
    for (int32_t b = 0; b < 4; ++b)
        play(16);
    EXPECT_EQ(circuit->pendingChunkCount(), 3);
    CurrentValues values;
    values.resting = lanes();
    // A longer chunk waits, too.
    play(48);
    EXPECT_EQ(circuit->pendingChunkCount(), 4);
    values.waited = lanes();
    const uint8_t on[3] = {0x90, 60, 100};
    player.manager->receiveMidiBytes(on, 0);
    play(16);
    EXPECT_EQ(circuit->pendingChunkCount(), 0);
    values.afterNote = lanes();
    return values;
}

// While the circuit's chunks wait, the main loop publishes none of its
// lanes' current values (those of a chunk that ran none of them); once a
// chunk runs again they are what publishing every chunk gives.
TEST(IdleChunksPublish, WaitingChunksPublishNothingAndTheNextRunCatchesUp)
{
    AM_FastPaths::setOff(AM_FastPaths::kRestPublishSkipped);
    const CurrentValues plain = currentValuesAcrossARest();
    AM_FastPaths::setOff(0);
    const CurrentValues fast = currentValuesAcrossARest();
    ASSERT_FALSE(fast.resting.empty());
    EXPECT_EQ(fast.waited, fast.resting);
    // Publishing the waiting chunk took the 48-sample chunk's last values
    // from lanes only 16-sample chunks had written.
    EXPECT_NE(plain.waited, plain.resting);
    EXPECT_EQ(fast.afterNote, plain.afterNote);
}

} // namespace
