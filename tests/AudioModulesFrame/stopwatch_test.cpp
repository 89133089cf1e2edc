// The CPU stopwatch: misuse is logged and ignored, the ring takes one slot
// per 64 samples started, the load follows the ring's totals, chains act on
// their last watch, and the render path times every render.
#include "RenderRig.h"

#include "AudioModulesFrame/framework/AM_CoreModule.h"
#include "AudioModulesFrame/framework/AM_StopWatch.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(StopWatch, StartingARunningAndStoppingAnIdleWatchAreLoggedAndIgnored)
{
    qxr_test::LogCapture log;
    AM_StopWatch watch(nullptr, "watch: test");
    watch.run(AM_StopWatch::kStop, 64, 48000.0);
    EXPECT_TRUE(log.contains("StopWatch watch: test stopped while idle"));
    EXPECT_EQ(watch.getRingIndex(), 0);
    EXPECT_EQ(watch.getTotalSamples(), 0u);

    watch.run(AM_StopWatch::kStart, 64, 48000.0);
    EXPECT_TRUE(watch.isTiming());
    watch.run(AM_StopWatch::kStart, 64, 48000.0);
    EXPECT_TRUE(log.contains("StopWatch watch: test started while running"));
    EXPECT_TRUE(watch.isTiming());
}

TEST(StopWatch, RingAdvancesOncePerSixtyFourSamplesStarted)
{
    const struct
    {
        uint64_t samples;
        int32_t index;
    } rows[] = {{1, 1}, {64, 1}, {65, 2}, {100, 2}, {128, 2}, {129, 3}, {0, 0}, {12800, 0}};
    for (const auto& row : rows)
    {
        AM_StopWatch watch(nullptr, "watch: ring");
        watch.run(AM_StopWatch::kStart, row.samples, 48000.0);
        watch.run(AM_StopWatch::kStop, row.samples, 48000.0);
        EXPECT_EQ(watch.getRingIndex(), row.index % AM_StopWatch::kRingSlots) << row.samples;
        EXPECT_EQ(watch.getTotalSamples(), row.samples) << row.samples;
    }
}

TEST(StopWatch, LoadIsMicrosecondsPerSampleTimesTheRateOverTenThousand)
{
    AM_StopWatch watch(nullptr, "watch: load");
    double maximum = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        watch.run(AM_StopWatch::kStart, 256, 44100.0);
        watch.run(AM_StopWatch::kStop, 256, 44100.0);
        const double expected = (static_cast<double>(watch.getTotalTime()) * 0.001 /
                                 static_cast<double>(watch.getTotalSamples())) *
                                (44100.0 / 10000.0);
        EXPECT_DOUBLE_EQ(watch.getLoad(), expected);
        maximum = expected > maximum ? expected : maximum;
    }
    EXPECT_DOUBLE_EQ(watch.getMaxLoad(), maximum);
}

TEST(StopWatch, AStopWithoutSamplesAddsTimeWithoutAdvancing)
{
    AM_StopWatch watch(nullptr, "watch: zero");
    watch.run(AM_StopWatch::kStart, 0, 48000.0);
    watch.run(AM_StopWatch::kStop, 0, 48000.0);
    EXPECT_EQ(watch.getRingIndex(), 0);
    EXPECT_EQ(watch.getTotalSamples(), 0u);
    EXPECT_EQ(watch.getLoad(), 0.0);
    watch.run(AM_StopWatch::kStart, 64, 48000.0);
    watch.run(AM_StopWatch::kStop, 64, 48000.0);
    const uint64_t before = watch.getTotalTime();
    watch.run(AM_StopWatch::kStart, 0, 48000.0);
    watch.run(AM_StopWatch::kStop, 0, 48000.0);
    EXPECT_EQ(watch.getRingIndex(), 1);
    EXPECT_GE(watch.getTotalTime(), before);
    EXPECT_EQ(watch.getTotalSamples(), 64u);
}

TEST(StopWatch, TheRingCoversTheLastTwoHundredPieces)
{
    AM_StopWatch watch(nullptr, "watch: window");
    for (int i = 0; i < 250; ++i)
    {
        watch.run(AM_StopWatch::kStart, 64, 48000.0);
        watch.run(AM_StopWatch::kStop, 64, 48000.0);
    }
    EXPECT_EQ(watch.getTotalSamples(), 12800u);
    EXPECT_EQ(watch.getRingIndex(), 250 % 200);
}

TEST(StopWatch, ElapsedIsTheLastStretchOnceStopped)
{
    AM_StopWatch watch(nullptr, "watch: elapsed");
    watch.run(AM_StopWatch::kStart, 64, 48000.0);
    const uint64_t early = watch.getElapsed();
    EXPECT_GE(watch.getElapsed(), early);
    watch.run(AM_StopWatch::kStop, 64, 48000.0);
    const uint64_t stretch = watch.getElapsed();
    EXPECT_EQ(watch.getElapsed(), stretch);
    EXPECT_EQ(stretch, watch.getTotalTime());
    EXPECT_EQ(AM_StopWatch::now() % 1000u, 0u);
}

// Before its first stop a watch has timed nothing: its elapsed time is 0,
// not the start time taken from a stop time of 0, which wraps round to
// centuries (the render watchdog reads this figure from its own thread).
TEST(StopWatch, AWatchNeverStoppedHasTimedNothing)
{
    AM_StopWatch watch(nullptr, "watch: fresh");
    EXPECT_EQ(watch.getElapsed(), 0u);
    AM_StopWatch outer(nullptr, "watch: outer");
    outer.setChainedWatch(&watch);
    EXPECT_EQ(outer.getElapsed(), 0u);
    watch.run(AM_StopWatch::kStart, 64, 48000.0);
    watch.run(AM_StopWatch::kStop, 64, 48000.0);
    EXPECT_EQ(outer.getElapsed(), watch.getTotalTime());
}

TEST(StopWatch, AChainedWatchActsOnTheLastWatchOfTheChain)
{
    AM_StopWatch outer(nullptr, "watch: outer");
    AM_StopWatch middle(nullptr, "watch: middle");
    AM_StopWatch inner(nullptr, "watch: inner");
    outer.setChainedWatch(&middle);
    middle.setChainedWatch(&inner);
    outer.run(AM_StopWatch::kStart, 64, 48000.0);
    EXPECT_TRUE(inner.isTiming());
    outer.run(AM_StopWatch::kStop, 64, 48000.0);
    EXPECT_EQ(inner.getTotalSamples(), 64u);
    EXPECT_EQ(outer.getTotalSamples(), 64u);
    middle.setChainedWatch(nullptr);
    EXPECT_EQ(outer.getTotalSamples(), 0u);
}

TEST(StopWatch, AsAModuleItRunsItsModeWithTheChunkSamples)
{
    AM_StopWatch start(nullptr, "start: start", AM_StopWatch::kStart);
    AM_StopWatch stop(nullptr, "stop: stop", AM_StopWatch::kStop);
    stop.setChainedWatch(&start);
    AM_ProcessContext context;
    uint32_t first = 0;
    uint32_t blocks = 3;
    start.process(&first, &blocks, nullptr, &context);
    EXPECT_TRUE(start.isTiming());
    stop.process(&first, &blocks, nullptr, &context);
    EXPECT_FALSE(start.isTiming());
    EXPECT_EQ(start.getTotalSamples(), 48u);
    EXPECT_EQ(start.getKind() & 0x10u, 0x10u);
    EXPECT_EQ(start.getParameterCount(), 0);
    EXPECT_EQ(start.getChannels(), 2);
}

TEST(StopWatch, DestructorReportsTheMaximumLoad)
{
    qxr_test::LogCapture log;
    {
        AM_StopWatch watch(nullptr, "watch: gone");
    }
    EXPECT_TRUE(log.contains("max CPU @ watch: gone: 0.00"));
}

TEST(StopWatch, TheAudioManagerTimesEveryRender)
{
    qxr_test::RenderRig rig;
    for (int i = 0; i < 3; ++i)
        rig.render(100);
    AM_StopWatch* watch = rig.manager->getStopWatch();
    ASSERT_NE(watch, nullptr);
    EXPECT_STREQ(watch->getName(), "watch: watch");
    EXPECT_FALSE(watch->isTiming());
    EXPECT_EQ(watch->getTotalSamples(), 300u);
    EXPECT_EQ(watch->getRingIndex(), 6);
}

// The host's render of blocks of 1 and of 8192 samples, then a stop of the
// host's processing and a block after it: every block is timed once, the
// ring keeps one slot per 64 samples started, and the CPU readout follows
// the watch, showing no load while the host has stopped.
TEST(StopWatch, TheHostsBlocksOfOneAndOf8192SamplesAreTimedAcrossAStop)
{
    qxr_test::RenderRig rig;
    rig.left.assign(8192, 0.0f);
    rig.right.assign(8192, 0.0f);
    rig.context->hostOutputs[0] = rig.left.data();
    rig.context->hostOutputs[1] = rig.right.data();
    AM_AudioMan& manager = *rig.manager;
    AM_StopWatch* watch = manager.getStopWatch();
    ASSERT_NE(watch, nullptr);
    const int32_t cpu = manager.findCoreParameter(AM_Core::kCpuLoad);
    ASSERT_GE(cpu, 0);
    const auto renderBlock = [&](uint32_t samples)
    {
        rig.context->numSamples = samples;
        manager.render();
        EXPECT_FALSE(watch->isTiming()) << samples;
        EXPECT_FLOAT_EQ(manager.getParameterValue(cpu, false), static_cast<float>(watch->getLoad()))
            << samples;
    };

    // A one-sample block takes a slot of its own: the ring holds the last
    // 200 of them.
    for (int i = 0; i < 250; ++i)
        renderBlock(1);
    EXPECT_EQ(watch->getRingIndex(), 50);
    EXPECT_EQ(watch->getTotalSamples(), 200u);

    // 8192 samples take 128 slots, so the ring keeps the last block and,
    // until a third comes, the one before.
    renderBlock(8192);
    EXPECT_EQ(watch->getRingIndex(), 178);
    EXPECT_EQ(watch->getTotalSamples(), 8192u + 72u);
    renderBlock(8192);
    EXPECT_EQ(watch->getRingIndex(), (178 + 128) % 200);
    EXPECT_EQ(watch->getTotalSamples(), 16384u);
    renderBlock(8192);
    EXPECT_EQ(watch->getTotalSamples(), 16384u);

    manager.hostStoppedProcessing();
    EXPECT_EQ(manager.getParameterValue(cpu, false), 0.0f);
    EXPECT_FALSE(watch->isTiming());
    EXPECT_FALSE(AM_AudioMan::renderWatchdog(watch->isTiming(), watch->getElapsed()));
    const int32_t index = watch->getRingIndex();
    renderBlock(64);
    EXPECT_EQ(watch->getRingIndex(), (index + 1) % 200);
    EXPECT_GT(watch->getLoad(), 0.0);
}

} // namespace
