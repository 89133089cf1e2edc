// The chunked multichannel renderer through the audio manager's render path:
// chunk sizes and latency counters, output alignment, skipped host channels,
// the gain ramp, event dispatch and re-queueing, the trace counter and the
// absence of allocations while rendering.
#include "RenderRig.h"

#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::RenderRig;
using qxr_test::SampleSource;

// Drives an audio manager through RenderRig one host block at a time and checks the output, the
// events the sample source received and the state the renderer keeps. Samples are rendered in
// chunks that are multiples of 16 up to 64, and a remainder waits for the next call. So
// inLatencyCounter (samples waiting) and outLatencyCounter (output not yet handed out) carry over
// between blocks and add up to 16. Results depend on the blocks before them, which is why each
// test starts with its own rig or manager. The trace counter is different: it belongs to the class
// and is shared by all renderers of the process.
struct BlockCase
{
    const char* name;
    // Rendered in order on one rig; the blocks before the last just set up the counters that the
    // last one meets.
    std::vector<uint32_t> blocks;
    // For the last block:
    std::vector<int32_t> chunks;
    // Samples still waiting after the last block. For 100 then 100: 0 + 100 - 96 = 4, then 4 + 100
    // - 96 = 8.
    int32_t in;
    int32_t out;
};

TEST(Renderer, ChunksAndLatencyCountersFollowTheHostBlocks)
{
    // Waiting samples count towards the next chunk. After two 100s 8 samples wait, so a block of 8
    // makes 8 + 8 = 16 and gives one chunk, while a fresh block of 8 gives none.
    const BlockCase cases[] = {
        {"fresh 512", {512}, {64, 64, 64, 64, 64, 64, 64, 64}, 0, 16},
        {"fresh 100", {100}, {64, 32}, 4, 12},
        {"100 then 100", {100, 100}, {64, 32}, 8, 8},
        {"fresh 32", {32}, {32}, 0, 16},
        {"fresh 16", {16}, {16}, 0, 16},
        {"fresh 8", {8}, {}, 8, 8},
        {"8 after two 100s", {100, 100, 8}, {16}, 0, 16},
        {"empty block", {100, 0}, {}, 4, 12},
        // Too short for a chunk while samples already wait: they all wait.
        {"4 after two 100s", {100, 100, 4}, {}, 12, 4},
        {"8 after 100", {100, 8}, {}, 12, 4},
        {"1 after 37", {37, 1}, {}, 6, 10},
        {"48 after 100", {100, 48}, {48}, 4, 12},
    };
    for (const BlockCase& c : cases)
    {
        RenderRig rig;
        int32_t rendered = 0;
        for (uint32_t n : c.blocks)
        {
            rendered = rig.render(n);
            // Checked after every block and not just the last, because a pair with another sum is
            // reset at the next render, which would hide the slip.
            EXPECT_EQ(rig.renderer().inLatencyCounter + rig.renderer().outLatencyCounter, 16)
                << c.name;
        }
        // The list covers the latest render alone: for 100 then 0 it is empty, although the first
        // block gave 64 and 32.
        EXPECT_EQ(rig.lastChunks(), c.chunks) << c.name;
        int32_t sum = 0;
        for (int32_t chunk : c.chunks)
            sum += chunk;
        // The return value counts rendered samples, not the host's block length: a fresh block of
        // 100 returns 96.
        EXPECT_EQ(rendered, sum) << c.name;
        EXPECT_EQ(rig.renderer().inLatencyCounter, c.in) << c.name;
        EXPECT_EQ(rig.renderer().outLatencyCounter, c.out) << c.name;
    }
}

TEST(Renderer, ABrokenCounterPairIsResetBeforeRendering)
{
    RenderRig rig;
    // 5 + 5 is not 16, so the pair goes back to 0 and 16 before the block is counted: 0 + 100 - 96
    // leaves 4. Had the 5 been kept, 9 samples would wait at the end.
    rig.renderer().inLatencyCounter = 5;
    rig.renderer().outLatencyCounter = 5;
    EXPECT_EQ(rig.render(100), 96);
    EXPECT_EQ(rig.renderer().inLatencyCounter, 4);
    EXPECT_EQ(rig.renderer().outLatencyCounter, 12);
}

TEST(Renderer, HostOutputIsTheRenderedStreamSixteenSamplesLate)
{
    RenderRig rig;
    std::vector<float> left;
    std::vector<float> right;
    for (uint32_t n : {512u, 100u, 100u, 8u, 37u, 1u, 15u, 64u, 200u, 16u, 3u, 999u})
    {
        // The marker value shows up any sample that the render leaves unwritten, and it lets the
        // check at index n notice a write past the block.
        std::fill(rig.left.begin(), rig.left.end(), 12345.0f);
        std::fill(rig.right.begin(), rig.right.end(), 12345.0f);
        rig.render(n);
        left.insert(left.end(), rig.left.begin(), rig.left.begin() + n);
        right.insert(right.end(), rig.right.begin(), rig.right.begin() + n);
        // Nothing past the block is touched.
        EXPECT_EQ(rig.left[n], 12345.0f);
    }
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The source signal is its own sample index, negated on the right, so a lost, doubled or
        // shifted sample shows at once. Whole numbers of this size are exact in a float, which
        // allows the comparison without a tolerance.
        const float expected = i < 16 ? 0.0f : static_cast<float>(i - 16);
        ASSERT_EQ(left[i], expected) << "sample " << i;
        ASSERT_EQ(right[i], -expected) << "sample " << i;
    }
}

TEST(Renderer, NullAndSharedHostChannelsAreSkipped)
{
    {
        RenderRig rig;
        rig.context->hostOutputs[0] = nullptr;
        rig.render(64);
        // The second block starts at stream sample 64, which is source sample 64 - 16 = 48, and
        // ends at 127 - 16 = 111.
        rig.render(64);
        EXPECT_EQ(rig.right[0], -48.0f);
        EXPECT_EQ(rig.right[63], -111.0f);
    }
    {
        // Two channels on one buffer: written (and scaled) once, by channel 0.
        RenderRig rig;
        rig.setOutputLevel(50.0f);
        rig.context->hostOutputs[1] = rig.left.data();
        rig.render(64);
        // Half of 48 is 24 and half of 111 is 55.5. Scaling the shared buffer once per channel
        // would give 12 and 27.75.
        rig.render(64);
        EXPECT_EQ(rig.left[0], 24.0f);
        EXPECT_EQ(rig.left[63], 55.5f);
    }
}

TEST(Renderer, OutputGainRampsLinearlyToTheNewLevel)
{
    RenderRig rig(SampleSource::Signal::Constant);
    rig.render(64);
    // The first block takes the gain without a ramp.
    EXPECT_EQ(rig.left[16], 1.0f);
    EXPECT_EQ(rig.left[63], 1.0f);
    rig.setOutputLevel(50.0f);
    // The ramp covers the 64 host samples and reaches the target on the last one: sample 0 is 1 -
    // 0.5 / 64 = 0.9921875. The first 16 samples were already rendered in the previous call, yet
    // they follow the new ramp, so the gain belongs to the host output and not to the chunks.
    rig.render(64);
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ(rig.left[k], 1.0f + static_cast<float>(k + 1) * -0.5f / 64.0f) << k;
    EXPECT_EQ(rig.left[0], 0.9921875f);
    EXPECT_EQ(rig.left[63], 0.5f);
    EXPECT_EQ(rig.right[0], 0.9921875f);
    rig.render(64);
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ(rig.left[k], 0.5f) << k;
}

TEST(Renderer, FirstGainIsTakenAtOnceAndBypassGivesUnity)
{
    RenderRig rig(SampleSource::Signal::Constant);
    rig.setOutputLevel(30.0f);
    rig.render(64);
    EXPECT_FLOAT_EQ(rig.left[16], 0.3f);
    EXPECT_FLOAT_EQ(rig.left[63], 0.3f);
    rig.mainLoop()->setOutputLevelBypass(true);
    // This block ramps from 0.3 up to 1.0; the next one shows the settled gain from its first
    // sample.
    rig.render(64);
    rig.render(64);
    EXPECT_EQ(rig.left[0], 1.0f);
    EXPECT_EQ(rig.left[63], 1.0f);
}

TEST(Renderer, AnEmptyBlockOnlyTakesTheTargetGain)
{
    RenderRig rig(SampleSource::Signal::Constant);
    rig.render(64);
    rig.setOutputLevel(20.0f);
    // With no samples to ramp over, currentGain jumps to the target. The next block then starts at
    // 0.2; a ramp from 1.0 would start at 0.9875.
    EXPECT_EQ(rig.render(0), 0);
    EXPECT_FLOAT_EQ(rig.renderer().currentGain, 0.2f);
    rig.render(64);
    EXPECT_FLOAT_EQ(rig.left[0], 0.2f);
}

TEST(Renderer, EventsReachTheirChunkAtTheirOffset)
{
    RenderRig rig;
    // Pushed out of time order on purpose. The 128 samples form two chunks of 64, so offset 70
    // becomes 6 in the second chunk and 127 becomes 63, while 10 stays in the first.
    rig.manager->receiveMidiEvent(0, 1, 60.0f, 100.0f, 70);
    rig.manager->receiveMidiEvent(0, 1, 62.0f, 100.0f, 10);
    rig.manager->receiveMidiEvent(1, 2, 7.0f, 0.5f, 127);
    rig.render(128);
    ASSERT_EQ(rig.source->eventCount, 3u);
    EXPECT_EQ(rig.source->events[0].field1, 62.0f);
    EXPECT_EQ(rig.source->events[0].offset, 10);
    EXPECT_EQ(rig.source->events[1].field1, 60.0f);
    EXPECT_EQ(rig.source->events[1].offset, 6);
    EXPECT_EQ(rig.source->events[2].type, 1);
    EXPECT_EQ(rig.source->events[2].id, 2);
    EXPECT_EQ(rig.source->events[2].field2, 0.5f);
    EXPECT_EQ(rig.source->events[2].offset, 63);
}

TEST(Renderer, EventsBeyondTheRenderedPartComeFirstInTheNextBlock)
{
    RenderRig rig;
    rig.manager->receiveMidiEvent(0, 0, 61.0f, 90.0f, 100);
    rig.manager->receiveMidiEvent(0, 0, 60.0f, 90.0f, 96);
    rig.manager->receiveMidiEvent(0, 0, 59.0f, 90.0f, 95);
    // Rendering ends at sample 96, so the event at 95 is delivered and those at 96 and 100 are
    // carried over, with offsets 96 - 96 = 0 and 100 - 96 = 4.
    EXPECT_EQ(rig.render(100), 96);
    ASSERT_EQ(rig.source->eventCount, 1u);
    EXPECT_EQ(rig.source->events[0].offset, 95 - 64);
    // An event pushed after the render came later in the host's time than
    // the carried ones: stamped earlier than the latest of them, it goes
    // with it, behind them.
    rig.manager->receiveMidiEvent(0, 0, 58.0f, 90.0f, 2);
    rig.render(100);
    ASSERT_EQ(rig.source->eventCount, 4u);
    EXPECT_EQ(rig.source->events[1].field1, 60.0f);
    EXPECT_EQ(rig.source->events[1].offset, 0);
    EXPECT_EQ(rig.source->events[2].field1, 61.0f);
    EXPECT_EQ(rig.source->events[2].offset, 4);
    EXPECT_EQ(rig.source->events[3].field1, 58.0f);
    EXPECT_EQ(rig.source->events[3].offset, 4);
}

TEST(Renderer, EventsOfOneSampleKeepTheirArrivalOrder)
{
    RenderRig rig;
    rig.manager->receiveMidiEvent(0, 0, 1.0f, 100.0f, 10); // note-on A
    rig.manager->receiveMidiEvent(0, 0, 2.0f, 100.0f, 5);  // note-on B
    rig.manager->receiveMidiEvent(0, 0, 1.0f, 0.0f, 10);   // note-off A
    // Ordering by offset must keep equal offsets in arrival order; with the two events at 10
    // swapped, the note-off would come before its note-on and the note would stay on.
    rig.render(64);
    ASSERT_EQ(rig.source->eventCount, 3u);
    EXPECT_EQ(rig.source->events[0].field1, 2.0f);
    EXPECT_EQ(rig.source->events[1].field2, 100.0f);
    EXPECT_EQ(rig.source->events[2].field2, 0.0f);
}

TEST(Renderer, TransportMovesOnChunkByChunk)
{
    RenderRig rig;
    rig.context->tempo = 120.0;
    rig.context->currentQuarter = 8.0;
    rig.render(512);
    // Two quarters per second: 496 samples in chunks after the latency.
    EXPECT_DOUBLE_EQ(rig.context->currentQuarter, 8.0 + 512.0 * 2.0 / 48000.0);
    EXPECT_DOUBLE_EQ(rig.context->clockStepPosition, rig.context->currentQuarter);
    // 512 samples are 32 steps of 16.
    EXPECT_EQ(rig.context->runningBlockCounter, 32);
    EXPECT_EQ(rig.context->blocksLeft, 4u);
}

TEST(Renderer, TracesStopForGoodAfterTheFirstRenders)
{
    RenderRig rig;
    // Runs past the limit, so the shared count reaches zero whether or not earlier tests have used
    // up part of it.
    for (int i = 0; i < AM_MultiChannelRenderer::kTraceRenders + 5; ++i)
        rig.render(64);
    EXPECT_EQ(AM_MultiChannelRenderer::traceRendersLeft(), 0);
    // Opened after the loop, so it sees the log of one render alone.
    qxr_test::LogCapture log;
    rig.render(64);
    EXPECT_FALSE(log.contains("AM_MultiChannelRenderer::render"));
    EXPECT_EQ(AM_MultiChannelRenderer::traceRendersLeft(), 0);
}

TEST(Renderer, RenderingAllocatesNothing)
{
    RenderRig rig;
    rig.context->tempo = 5.0;
    uint64_t allocations = 0;
    {
        AM_STD::AudioThreadScope audio;
        // The rig is built before the counter exists, so its own set-up is left out of the count.
        qxr_test::RenderAllocationCounter counter;
        for (int round = 0; round < 30; ++round)
        {
            for (uint32_t n : {512u, 100u, 100u, 8u, 37u, 4096u, 0u})
            {
                rig.manager->receiveMidiEvent(0, 0, 60.0f, 100.0f, static_cast<int32_t>(n / 2));
                // Lies past the end of the host block. In the first call that is 515 against 512
                // rendered samples, so the carrying of events is covered too.
                rig.manager->receiveMidiEvent(3, 0, 1.0f, 0.5f, static_cast<int32_t>(n + 3));
                rig.render(n);
            }
        }
        // Copied out so that the assertion can run after the counter and the audio thread mark are
        // gone.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

TEST(Renderer, NothingIsRenderedBeforeEngage)
{
    AM_AudioMan manager(nullptr, 2);
    EXPECT_EQ(manager.getProcessContext(), nullptr);
    EXPECT_EQ(manager.renderMultiChannel(), 0);
    EXPECT_EQ(manager.getMultiChannelRenderer()->inLatencyCounter, 0);
    EXPECT_EQ(manager.getMultiChannelRenderer()->outLatencyCounter, 16);
    // Still the starting value: no render has taken a gain yet.
    EXPECT_EQ(manager.getMultiChannelRenderer()->currentGain, -1.0f);
}

} // namespace
