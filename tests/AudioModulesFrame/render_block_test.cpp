// The audio manager's render entry and its buffered path: the latency of
// exactly 16 samples across host blocks of any length, the chunk sizes, the
// timing of events, duplicate notes, the master gain, bad host buffers and
// module output, bypass, reset and the switch to the path without latency.
#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"
#include "BlockRig.h"
#include "ObjectLibrary/AudioPrefEnum.h"
#include "ProductRig.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using qxr_test::BlockRig;
using qxr_test::ProbeModule;

std::vector<uint32_t> callsSince(const ProbeModule& probe, size_t from)
{
    return std::vector<uint32_t>(probe.blocks.begin() + static_cast<ptrdiff_t>(from),
                                 probe.blocks.begin() + static_cast<ptrdiff_t>(probe.calls));
}

struct LatencyCase
{
    std::vector<uint32_t> blocks;
    // After the last block.
    int32_t outputCount;
    int32_t inputCount;
    // Blocks (16 samples) of each process call during the last block.
    std::vector<uint32_t> lastChunks;
};

class LatencyCounts : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P(LatencyCounts, FollowTheHostBlocksFromAReset)
{
    const LatencyCase& c = GetParam();
    BlockRig rig;
    rig.manager->reset();
    size_t before = 0;
    for (uint32_t n : c.blocks)
    {
        before = rig.probe()->calls;
        rig.render(n);
        EXPECT_EQ(rig.manager->getOutputLatencyCount() + rig.manager->getInputLatencyCount(), 16);
    }
    EXPECT_EQ(rig.manager->getOutputLatencyCount(), c.outputCount);
    EXPECT_EQ(rig.manager->getInputLatencyCount(), c.inputCount);
    EXPECT_EQ(callsSince(*rig.probe(), before), c.lastChunks);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, LatencyCounts,
    ::testing::Values(LatencyCase{{100}, 12, 4, {4, 3}}, LatencyCase{{100, 100}, 8, 8, {4, 2}},
                      LatencyCase{{100, 8}, 4, 12, {}}, LatencyCase{{100, 100, 8}, 0, 16, {}},
                      LatencyCase{{0}, 0, 16, {}}, LatencyCase{{17}, 15, 1, {2}},
                      LatencyCase{{64, 64}, 0, 16, {4}}, LatencyCase{{1, 1}, 14, 2, {}},
                      LatencyCase{{8192}, 0, 16, std::vector<uint32_t>(128, 4u)}));

// Fills the first n input samples with the ramp's next values (the right
// channel negated) and keeps them in `in`.
void feedRamp(BlockRig& rig, uint32_t n, float& next, std::vector<float>& in)
{
    for (uint32_t j = 0; j < n; ++j)
    {
        rig.inL[j] = next;
        rig.inR[j] = -next;
        in.push_back(next);
        next += 1.0f;
    }
}

// The patch is empty but for the probe, so the work buffer's input channels
// are its output: the host output is the host input 16 samples later.
TEST(BufferedRender, DelaysTheHostInputByExactly16Samples)
{
    BlockRig rig;
    rig.manager->reset();
    const std::vector<uint32_t> sizes = {100, 100, 8, 17, 1, 64, 15, 333, 4096, 16, 0, 47};
    std::vector<float> in;
    std::vector<float> outL;
    std::vector<float> outR;
    float next = 1.0f;
    for (uint32_t n : sizes)
    {
        feedRamp(rig, n, next, in);
        rig.render(n);
        outL.insert(outL.end(), rig.outL.begin(), rig.outL.begin() + n);
        outR.insert(outR.end(), rig.outR.begin(), rig.outR.begin() + n);
    }
    ASSERT_EQ(outL.size(), in.size());
    for (size_t j = 0; j < outL.size(); ++j)
    {
        const float expected = j < 16 ? 0.0f : in[j - 16];
        ASSERT_EQ(outL[j], expected) << "sample " << j;
        ASSERT_EQ(outR[j], -expected) << "sample " << j;
    }
}

// A host that processes in place hands one buffer for each channel's input
// and output: the output written into it never overtakes the input still
// to be read, whatever the blocks leave waiting.
TEST(BufferedRender, InPlaceBuffersDelayTheInputByExactly16Samples)
{
    BlockRig rig;
    rig.manager->reset();
    rig.context->hostOutputs[0] = rig.inL.data();
    rig.context->hostOutputs[1] = rig.inR.data();
    std::vector<float> in;
    std::vector<float> out;
    float next = 1.0f;
    for (uint32_t n : {614u, 185u, 100u, 8u, 17u, 1u, 64u, 15u, 333u, 4096u, 16u, 0u, 47u})
    {
        feedRamp(rig, n, next, in);
        rig.render(n);
        for (uint32_t j = 0; j < n; ++j)
        {
            ASSERT_EQ(rig.inR[j], -rig.inL[j]);
            out.push_back(rig.inL[j]);
        }
    }
    for (size_t j = 0; j < out.size(); ++j)
        ASSERT_EQ(out[j], j < 16 ? 0.0f : in[j - 16]) << "sample " << j;
}

TEST(BufferedRender, AnImpulseAtInputSample0LeavesAtOutputSample16)
{
    BlockRig rig;
    rig.manager->reset();
    rig.inL[0] = 1.0f;
    rig.inR[0] = 1.0f;
    rig.render(100);
    for (uint32_t j = 0; j < 100; ++j)
        EXPECT_EQ(rig.outL[j], j == 16 ? 1.0f : 0.0f) << j;
}

TEST(BufferedRender, AMissingRightChannelTakesTheLeftOne)
{
    BlockRig rig;
    rig.manager->reset();
    rig.context->hostInputs[1] = nullptr;
    for (uint32_t j = 0; j < 64; ++j)
        rig.inL[j] = static_cast<float>(j + 1);
    rig.render(64);
    for (uint32_t j = 16; j < 64; ++j)
    {
        EXPECT_EQ(rig.outL[j], static_cast<float>(j - 15));
        EXPECT_EQ(rig.outR[j], static_cast<float>(j - 15));
    }
}

TEST(BufferedRender, ASingleOutputCarriesTheMeanOfBothChannelsFromTheFirstBlock)
{
    BlockRig rig;
    rig.manager->reset();
    rig.context->hostOutputs[1] = nullptr;
    for (uint32_t j = 0; j < 256; ++j)
    {
        rig.inL[j] = 0.25f;
        rig.inR[j] = 0.75f;
    }
    // The halving is in the mean, not in the gain: the reset leaves the gain
    // at the volume, and the first block after it is already at the mean
    // once the input arrives, 16 samples late.
    for (uint32_t block = 0; block < 2; ++block)
    {
        rig.render(256);
        for (uint32_t j = block == 0 ? 16 : 0; j < 256; ++j)
            ASSERT_FLOAT_EQ(rig.outL[j], 0.5f) << "block " << block << " sample " << j;
    }
    EXPECT_FLOAT_EQ(rig.manager->getLastMasterGain(), 1.0f);
}

TEST(BufferedRender, TheMasterGainRampsLinearlyOverTheBlock)
{
    BlockRig rig;
    rig.manager->reset();
    EXPECT_FLOAT_EQ(rig.manager->getLastMasterGain(), 1.0f);
    rig.render(64); // the output count is 0 from here on
    std::fill(rig.inL.begin(), rig.inL.end(), 1.0f);
    std::fill(rig.inR.begin(), rig.inR.end(), 1.0f);
    rig.render(64);
    rig.setOutputLevel(50.0f);
    rig.render(64);
    for (uint32_t j = 0; j < 64; ++j)
        EXPECT_NEAR(rig.outL[j], 1.0f - 0.5f * static_cast<float>(j + 1) / 64.0f, 1e-5f) << j;
    EXPECT_FLOAT_EQ(rig.manager->getLastMasterGain(), 0.5f);
}

// The main loop's channels above the input are silence over every chunk,
// whatever the patch left in them before, also in the longer chunks'
// samples after a short chunk.
TEST(BufferedRender, TheFreeChannelsStartEveryChunkSilent)
{
    constexpr uint32_t kChannels = 6;
    BlockRig rig(true, nullptr, false, kChannels);
    rig.manager->reset();
    int32_t calls = 0;
    int32_t dirty = 0;
    rig.probe()->onProcess = [&](uint32_t first, uint32_t blocks, AM_ProcessContext* context)
    {
        ++calls;
        for (uint32_t c = 2; c < kChannels; ++c)
        {
            float* channel = context->workBuffer + static_cast<size_t>(kWorkChannelSamples) * c;
            for (uint32_t j = first * 16; j < (first + blocks) * 16; ++j)
                dirty += channel[j] != 0.0f ? 1 : 0;
            std::fill(channel, channel + kWorkChannelSamples, 1.0f);
        }
    };
    for (const uint32_t block : {64u, 16u, 16u, 64u, 17u, 100u, 64u})
        rig.render(block);
    EXPECT_GT(calls, 6);
    EXPECT_EQ(dirty, 0);
}

TEST(BufferedRender, NonFiniteModuleOutputIsFlushedToZero)
{
    BlockRig rig;
    rig.manager->reset();
    rig.probe()->onProcess = [](uint32_t first, uint32_t blocks, AM_ProcessContext* context)
    {
        float* left = context->workBuffer;
        float* right = left + 64;
        for (uint32_t j = first * 16; j < (first + blocks) * 16; ++j)
        {
            left[j] = j % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
            right[j] = j % 3 == 1 ? std::numeric_limits<float>::infinity() : 0.5f;
        }
    };
    rig.render(64);
    rig.render(64);
    for (uint32_t j = 0; j < 64; ++j)
    {
        EXPECT_EQ(rig.outL[j], j % 3 == 0 ? 0.0f : 0.5f) << j;
        EXPECT_EQ(rig.outR[j], j % 3 == 1 ? 0.0f : 0.5f) << j;
    }
}

TEST(BufferedRender, EventsReachThePatchAtTheirStampsAndLaterOnesWait)
{
    BlockRig rig;
    rig.manager->reset();
    rig.render(100); // output count 12: the next block renders 88 (96 in chunks)
    ProbeModule& probe = *rig.probe();
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 100.0f, 5));
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 61.0f, 100.0f, 70));
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 62.0f, 100.0f, 97));
    rig.render(100);
    ASSERT_EQ(probe.events.size(), 2u);
    EXPECT_EQ(probe.events[0].position, 5);
    EXPECT_EQ(probe.events[1].position, 70);
    rig.render(100);
    ASSERT_EQ(probe.events.size(), 3u);
    EXPECT_EQ(probe.events[2].key, 62.0f);
    EXPECT_EQ(probe.events[2].position, 1); // 97 - 96
}

// A note-on carried past short blocks (the host's blocks of 4 render
// nothing) waits through a block rendered while a preset loads: a note-off
// that the host sends after it still reaches the patch after it, so the
// note ends instead of ringing on.
TEST(BufferedRender, ANoteCarriedThroughABlockWhileLoadingStaysBeforeItsNoteOff)
{
    qxr_test::LineStateCodec codec;
    BlockRig rig(true, &codec);
    rig.manager->reset();
    rig.render(4); // output count 12: blocks of 4 render nothing now
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 100.0f, 3));
    rig.render(4);
    ASSERT_TRUE(rig.probe()->events.empty());
    codec.onLoad = [&]()
    {
        codec.onLoad = nullptr;
        rig.render(2);
    };
    rig.manager->setStateInfo("", 0, 0);
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 0.0f, 0));
    rig.render(64);
    std::vector<float> velocities;
    for (const ProbeModule::Event& e : rig.probe()->events)
        if (e.type == 0 && e.key == 60.0f)
            velocities.push_back(e.velocity);
    EXPECT_EQ(velocities, (std::vector<float>{100.0f, 0.0f}));
}

// The events a host handed for a block it then bounds to its length play
// within that block, and never ahead of the ones carried into it: a
// note-on carried past short blocks keeps its note-off (handed for the
// next block at its start) behind it, and a note handed a million samples
// on sounds in the block after instead of holding back the events after it.
TEST(BufferedRender, EventsBoundToTheirBlockPlayInItAfterTheCarriedOnes)
{
    BlockRig rig;
    rig.manager->reset();
    rig.render(4); // output count 12: blocks of 4 render nothing now
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 100.0f, 3));
    rig.render(4);
    ASSERT_TRUE(rig.probe()->events.empty());
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 0.0f, 0));
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 64.0f, 100.0f, 1u << 20));
    rig.manager->boundNextBlockEvents(2);
    rig.render(2);
    rig.render(64);
    std::vector<std::pair<float, float>> notes;
    for (const ProbeModule::Event& e : rig.probe()->events)
        if (e.type == 0)
            notes.emplace_back(e.key, e.velocity);
    EXPECT_EQ(notes, (std::vector<std::pair<float, float>>{
                         {60.0f, 100.0f}, {60.0f, 0.0f}, {64.0f, 100.0f}}));
}

TEST(BufferedRender, DuplicateNotesOfOneKeyWithin128SamplesAreRemoved)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    rig.manager->reset();
    for (auto [velocity, stamp] : {std::pair{100.0f, 10u}, {90.0f, 20u}, {0.0f, 30u}, {0.0f, 40u}})
        rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, velocity, stamp));
    // Another key is left alone.
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 64.0f, 100.0f, 25));
    rig.render(256);
    EXPECT_TRUE(log.contains("Removing 1 duplicate NoteOn/Offs"));
    std::vector<int32_t> types;
    for (const ProbeModule::Event& e : rig.probe()->events)
        types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int32_t>{0, 18, 0, 18, 0}));
}

TEST(BufferedRender, NotesFurtherApartThan128SamplesStay)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    rig.manager->reset();
    for (auto [velocity, stamp] :
         {std::pair{100.0f, 0u}, {0.0f, 129u}, {100.0f, 130u}, {0.0f, 200u}})
        rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, velocity, stamp));
    rig.render(512);
    EXPECT_FALSE(log.contains("duplicate"));
    for (const ProbeModule::Event& e : rig.probe()->events)
        EXPECT_EQ(e.type, 0);
}

TEST(BufferedRender, ABusyBlockLogsItsNoteTotals)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    for (uint32_t k = 0; k < 17; ++k)
        rig.manager->pushEvent(AM_MidiEvent(0, 0, static_cast<float>(40 + k), 100.0f, k));
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 40.0f, 0.0f, 300));
    rig.render(512);
    EXPECT_TRUE(log.contains("totalNoteOns 17 - totalNoteOffs 1"));
}

TEST(BufferedRender, BypassLeavesTheHostBuffersAndDropsTheEvents)
{
    BlockRig rig;
    rig.manager->reset();
    rig.render(64);
    rig.manager->setStateInfo("", 0, 0); // the fade waits at stage 1
    std::fill(rig.outL.begin(), rig.outL.end(), 7.0f);
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 100.0f, 3));
    rig.manager->setBypassed(true);
    const size_t calls = rig.probe()->calls;
    rig.render(64);
    EXPECT_FALSE(rig.manager->isRendering());
    EXPECT_EQ(rig.probe()->calls, calls);
    EXPECT_EQ(rig.outL[0], 7.0f);
    EXPECT_EQ(rig.outL[63], 7.0f);
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 1);
    rig.manager->setBypassed(false);
    rig.render(64);
    EXPECT_TRUE(rig.probe()->events.empty());
}

TEST(BufferedRender, WhileThePresetFadeSettlesChunksRunOneBlock)
{
    BlockRig rig;
    rig.manager->reset();
    rig.render(128);
    rig.manager->setStateInfo("", 0, 0);
    size_t before = rig.probe()->calls;
    rig.render(128);
    EXPECT_EQ(callsSince(*rig.probe(), before), (std::vector<uint32_t>{1, 1}));
    rig.render(128);
    rig.render(128); // stage 4 from here
    before = rig.probe()->calls;
    rig.render(128);
    EXPECT_EQ(callsSince(*rig.probe(), before), (std::vector<uint32_t>{4, 4}));
}

TEST(BufferedRender, RendersWithoutAllocating)
{
    BlockRig rig;
    rig.manager->reset();
    qxr_test::RenderAllocationCounter counter;
    for (int round = 0; round < 20; ++round)
        for (uint32_t n : {512u, 100u, 8u, 37u, 4096u, 0u, 1u})
        {
            rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 100.0f, n / 2));
            rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 0.0f, n + 3));
            rig.render(n);
        }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(BufferedRender, TheStopWatchTimesEachBlock)
{
    BlockRig rig;
    AM_StopWatch* watch = rig.manager->getStopWatch();
    ASSERT_NE(watch, nullptr);
    const uint64_t before = watch->getTotalSamples();
    for (uint32_t n : {100u, 100u, 8u})
        rig.render(n);
    EXPECT_EQ(watch->getTotalSamples() - before, 208u);
    EXPECT_FALSE(watch->isTiming());
    EXPECT_GE(watch->getLoad(), 0.0);
}

// ------------------------------------------------------------- reset

TEST(RenderReset, OnlyTheFirstResetBeforeABlockDoesTheWork)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    rig.render(100);
    EXPECT_EQ(rig.manager->getResetCount(), 0);
    rig.manager->reset();
    EXPECT_TRUE(log.contains("AM_AudioMan::reset()"));
    EXPECT_EQ(rig.manager->getOutputLatencyCount(), 0);
    EXPECT_EQ(rig.manager->getInputLatencyCount(), 16);
    EXPECT_EQ(rig.mainLoop()->getVolume(), 100.0f);
    EXPECT_FLOAT_EQ(rig.manager->getLastMasterGain(), 1.0f);
    rig.setOutputLevel(40.0f);
    rig.manager->reset();
    EXPECT_EQ(rig.manager->getResetCount(), 2);
    EXPECT_FLOAT_EQ(rig.manager->getLastMasterGain(), 1.0f); // only counted
    rig.render(100);
    EXPECT_EQ(rig.manager->getResetCount(), 0);
    rig.manager->reset();
    EXPECT_FLOAT_EQ(rig.manager->getLastMasterGain(), 0.4f);
}

intptr_t countCalls(int32_t code, intptr_t, void* context, intptr_t)
{
    if (code == 3)
        ++*static_cast<int*>(context);
    return 0;
}

TEST(RenderReset, ReportsTheLatencyAtOnceWhenTheMaskIsExactly4)
{
    for (uint32_t mask : {4u, 0xCu})
    {
        BlockRig rig;
        int reports = 0;
        rig.manager->setHostCallback(&countCalls, &reports);
        rig.manager->setLatencyReportMask(mask);
        rig.manager->setLatencySamples(32);
        rig.manager->reset();
        EXPECT_EQ(reports, mask == 4u ? 1 : 0) << mask;
    }
}

// A host that activates (resets) the instance on its user-interface thread
// while its audio thread still renders a block: the reset cleared the
// latency buffers and reset the patch's modules under the running block,
// so its output was broken off and the modules started afresh in the middle
// of their work. The reset now waits until the block has left the patch,
// then does all of its work.
TEST(ResetDuringRender, AResetOnAnotherThreadWaitsForTheBlockThatRuns)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    rig.render(100);
    std::atomic<bool> inBlock{false};
    std::atomic<bool> resetDone{false};
    bool firstChunk = true;
    bool doneDuringBlock = true;
    rig.probe()->onProcess = [&](uint32_t, uint32_t, AM_ProcessContext*)
    {
        if (!firstChunk)
            return;
        firstChunk = false;
        // The test's own wait for the other thread, not the render's work.
        qxr_test::ExpectedRenderFaults testWork;
        inBlock.store(true);
        while (!resetDone.load() && !log.contains("ALERT! AM_AudioMan::reset while rendering"))
            std::this_thread::yield();
        doneDuringBlock = resetDone.load();
    };
    std::thread audio([&]() { rig.render(100); });
    while (!inBlock.load())
        std::this_thread::yield();
    rig.manager->reset();
    resetDone.store(true);
    audio.join();
    EXPECT_FALSE(doneDuringBlock) << "the reset ran while the block ran the patch";
    EXPECT_EQ(rig.manager->getResetCount(), 1);
    EXPECT_EQ(rig.manager->getOutputLatencyCount(), 0);
    EXPECT_EQ(rig.manager->getInputLatencyCount(), 16);
    const size_t calls = rig.probe()->calls;
    rig.render(100);
    EXPECT_GT(rig.probe()->calls, calls) << "the next block runs the patch";
}

// ------------------------------------------------ base latency switch

TEST(DirectRender, WithTheSwitchOffWholeBlocksRenderWithoutLatency)
{
    BlockRig rig;
    rig.manager->setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);
    rig.manager->reset();
    for (uint32_t j = 0; j < 128; ++j)
        rig.inL[j] = rig.inR[j] = static_cast<float>(j + 1);
    const size_t before = rig.probe()->calls;
    rig.render(128);
    for (uint32_t j = 0; j < 128; ++j)
        ASSERT_EQ(rig.outL[j], static_cast<float>(j + 1)) << j;
    EXPECT_EQ(callsSince(*rig.probe(), before), (std::vector<uint32_t>{4, 4}));
    EXPECT_EQ(rig.manager->getOptionValue(AM_AudioMan::kOptionBaseLatency), 0u);
}

TEST(DirectRender, ABlockThatIsNotAWholeNumberOf16SwitchesTheLatencyOnForGood)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    rig.manager->setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);
    rig.manager->reset();
    rig.render(100);
    EXPECT_TRUE(log.contains("resetting base latency pref because num samples = 100"));
    EXPECT_EQ(rig.manager->getOptionValue(AM_AudioMan::kOptionBaseLatency), 1u);
    EXPECT_EQ(rig.manager->getOutputLatencyCount(), 12);
    rig.render(64); // buffered from now on
    EXPECT_EQ(rig.manager->getOutputLatencyCount(), 12);
}

// The block itself only switches the option; the preference and the editor
// are served by the next timer tick, off the audio thread.
TEST(DirectRender, TheNextTickStoresThePreferenceAndTellsTheEditor)
{
    struct Receiver : AM_InterComReceiver
    {
        void receiveCom(const AM_InterComMessage& message) override
        {
            subjects.push_back(std::string(message.addressees[0]) + ":" + message.subject + ":" +
                               message.body);
        }
        std::vector<std::string> subjects;
    } receiver;
    qxr_test::ProductRig rig;
    AM_InterComPoller poller;
    poller.poll(*rig.product.getParaMan(), receiver);
    receiver.subjects.clear();
    rig.product.setPreference("BaseLatencyBuffer16", "NO");
    ASSERT_EQ(rig.product.getOptionValue(AM_AudioMan::kOptionBaseLatency), 0u);
    rig.context->numSamples = 100;
    rig.product.render();
    EXPECT_EQ(rig.product.getOptionValue(AM_AudioMan::kOptionBaseLatency), 1u);
    poller.poll(*rig.product.getParaMan(), receiver);
    EXPECT_TRUE(receiver.subjects.empty());
    rig.tick();
    EXPECT_EQ(rig.product.getPreference("BaseLatencyBuffer16")->getName(), "YES");
    poller.poll(*rig.product.getParaMan(), receiver);
    EXPECT_NE(std::find(receiver.subjects.begin(), receiver.subjects.end(),
                        "ViewMan:COM_LATENCY_EMERGENCY:reset"),
              receiver.subjects.end());
}

TEST(RenderEntry, NothingRendersBeforeEngage)
{
    qxr_test::BlockManager manager(true);
    manager.render();
    EXPECT_FALSE(manager.isRendering());
    EXPECT_EQ(manager.getProcessContext(), nullptr);
}

} // namespace
