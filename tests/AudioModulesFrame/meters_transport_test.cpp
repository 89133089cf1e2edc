// The level meters of a host block and the per-chunk transport: the song
// position, the bar crossing and the swing clock.
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "BlockRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using qxr_test::BlockRig;

// The returned pointer is dereferenced unchecked, so the meter asked for must be one the manager
// provides.
float meter(BlockRig& rig, AM_OwnerMeter which)
{
    return *rig.manager->getMeterValue(which);
}

// ------------------------------------------------------------ meters

TEST(Meters, LevelAndPeakFollowTheirFormulas)
{
    BlockRig rig;
    for (uint32_t j = 0; j < 64; ++j)
    {
        rig.outL[j] = 0.5f;
        // The one louder sample is negative, so the expected peak comes out only if the meter
        // takes absolute values.
        rig.outR[j] = j == 10 ? -0.75f : 0.25f;
    }
    rig.manager->updateMeters(1, 2, 64);
    const float* levels = rig.manager->getLevels(1);
    const float* peaks = rig.manager->getPeaks(1);
    const float k = 0.03f / 64.0f;
    // The squares add up to 64 x 0.25 = 16, so the level is sqrt(16 x 0.03 / 64) = 0.0866. A fresh
    // rig has no earlier level to add.
    EXPECT_NEAR(levels[0], std::sqrt(64 * 0.25f * k), 1e-6f);
    // The sum is 3.9375 + 0.5625 = 4.5, which gives about 0.0459.
    EXPECT_NEAR(levels[1], std::sqrt((63 * 0.0625f + 0.5625f) * k), 1e-6f);
    // The decayed peak, 0.4985, lies below the next sample of 0.5, so each sample sets its lane to
    // exactly 0.5 again.
    EXPECT_FLOAT_EQ(peaks[0], 0.5f);
    // Sample 10 is in lane 2; the lane's peak then decays 13 times.
    const float lane2 = 0.75f * std::pow(0.997f, 13.0f);
    // Lane 2 takes samples 2, 6, 10 and so on up to 62, so 13 samples follow the loud one. It ends
    // at about 0.721, still above 0.25, and the mean of the four lanes is about 0.368.
    EXPECT_NEAR(peaks[1], (0.25f * 3 + lane2) / 4.0f, 1e-6f);
    // Channels beyond the count passed in are marked by a level of -1 and a peak of 0.
    for (int32_t c = 2; c < 16; ++c)
    {
        EXPECT_EQ(levels[c], -1.0f);
        EXPECT_EQ(peaks[c], 0.0f);
    }
    // The summary meters are in decibels and match channel 0, which is the louder channel here in
    // both measures: level 0.087 against 0.046, peak 0.5 against 0.368.
    EXPECT_FLOAT_EQ(meter(rig, AM_OwnerMeter::OutputVU), AM_math::gainToDb(levels[0]));
    EXPECT_FLOAT_EQ(meter(rig, AM_OwnerMeter::OutputPeak), AM_math::gainToDb(peaks[0]));
}

// The peaks and levels of blocks of seeded noise with a NaN, an infinity,
// -0 and a denormal in it, against the lane formulas worked out sample by
// sample: equal bit for bit, also for blocks that are no multiple of four
// (every sample counts, the last ones in their lanes as well).
TEST(Meters, PeaksAndLevelsEqualTheLaneFormulasBitForBit)
{
    BlockRig rig;
    std::minstd_rand random(23);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // These carry over from block to block as the manager's own values do, so a deviation in one
    // block also shows in the blocks after it.
    float expectedPeak[2] = {0.0f, 0.0f};
    float expectedLevel[2] = {0.0f, 0.0f};
    // Blocks of 3, 1 and 2 samples leave some lanes without a sample; such a lane contributes the
    // previous peak x 0.999 and a sum of 0.
    for (const uint32_t samples : {64u, 48u, 17u, 3u, 1u, 2u, 66u})
    {
        for (uint32_t j = 0; j < samples; ++j)
        {
            rig.outL[j] = noise(random);
            rig.outR[j] = noise(random);
        }
        // Index 9 is the last one written below. The short blocks stay finite, so they show the
        // right channel recovering from the special values before them.
        if (samples > 9)
        {
            // The NaN falls into lane 1 and the infinity into lane 2. The first spoils only the
            // level sum, the second both sum and peak, so the right channel's expected level and
            // peak are 0 after such a block.
            rig.outR[5] = std::numeric_limits<float>::quiet_NaN();
            rig.outR[6] = -std::numeric_limits<float>::infinity();
            rig.outL[7] = -0.0f;
            rig.outL[9] = 1e-40f;
        }
        const float* channels[2] = {rig.outL.data(), rig.outR.data()};
        for (int32_t c = 0; c < 2; ++c)
        {
            float lanePeak[4];
            float laneSum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // Each lane starts from the one stored peak, lowered once per block; the lanes
            // themselves are not kept between blocks.
            for (float& p : lanePeak)
                p = expectedPeak[c] * 0.999f;
            for (uint32_t j = 0; j < samples; ++j)
            {
                const float x = channels[c][j];
                const float decayed = lanePeak[j % 4] * 0.997f;
                // A comparison with NaN is false, so a NaN sample leaves the decayed peak in
                // place. With the comparison turned round, the NaN would enter the lane.
                lanePeak[j % 4] = std::fabs(x) > decayed ? std::fabs(x) : decayed;
                laneSum[j % 4] += x * x;
            }
            // Float addition depends on its order, so the lanes must be added in this sequence for
            // the bits to agree.
            const float sum = laneSum[0] + laneSum[1] + laneSum[2] + laneSum[3];
            // The earlier level is added after the root. Under a constant signal the level
            // therefore settles at the root divided by 0.07: for samples of 0.5 that is 0.0866 /
            // 0.07, about 1.24.
            const float level =
                std::sqrt(sum * (0.03f / static_cast<float>(samples))) + expectedLevel[c] * 0.93f;
            const float peak = (lanePeak[0] + lanePeak[1] + lanePeak[2] + lanePeak[3]) * 0.25f;
            // A value that is not finite is replaced before it is stored, as it would otherwise
            // feed into every later block.
            expectedLevel[c] = std::isfinite(level) ? level : 0.0f;
            expectedPeak[c] = std::isfinite(peak) ? peak : 0.0f;
        }
        rig.manager->updateMeters(1, 2, static_cast<int32_t>(samples));
        for (int32_t c = 0; c < 2; ++c)
        {
            // Comparing the bits also tells -0 from 0, which a float comparison treats as equal.
            EXPECT_EQ(std::bit_cast<uint32_t>(rig.manager->getLevels(1)[c]),
                      std::bit_cast<uint32_t>(expectedLevel[c]))
                << "channel " << c << ", block of " << samples;
            EXPECT_EQ(std::bit_cast<uint32_t>(rig.manager->getPeaks(1)[c]),
                      std::bit_cast<uint32_t>(expectedPeak[c]))
                << "channel " << c << ", block of " << samples;
        }
    }
}

TEST(Meters, ASilentBlockDecaysLevelAndPeak)
{
    BlockRig rig;
    std::fill(rig.outL.begin(), rig.outL.begin() + 256, 0.5f);
    std::fill(rig.outR.begin(), rig.outR.begin() + 256, 0.5f);
    rig.manager->updateMeters(1, 2, 256);
    const float level = rig.manager->getLevels(1)[0];
    const float peak = rig.manager->getPeaks(1)[0];
    std::fill(rig.outL.begin(), rig.outL.begin() + 256, 0.0f);
    std::fill(rig.outR.begin(), rig.outR.begin() + 256, 0.0f);
    rig.manager->updateMeters(1, 2, 256);
    // With a sum of 0 only the carried part remains: 0.0866 becomes about 0.0805. Both channels
    // had the same signal, so channel 1 can be held against the value saved from channel 0.
    EXPECT_FLOAT_EQ(rig.manager->getLevels(1)[1], level * 0.93f);
    // 256 samples are 64 per lane. From 0.5 the peak falls to 0.5 x 0.999 x 0.997^64, about 0.412.
    EXPECT_NEAR(rig.manager->getPeaks(1)[1], peak * 0.999f * std::pow(0.997f, 64.0f), 1e-6f);
}

TEST(Meters, AMissingBufferReadsAsNoChannel)
{
    BlockRig rig;
    // The channel count below stays at 2, so the null pointer alone has to mark the channel as
    // absent.
    rig.context->hostOutputs[1] = nullptr;
    std::fill(rig.outL.begin(), rig.outL.begin() + 64, 0.5f);
    rig.manager->updateMeters(1, 2, 64);
    EXPECT_GT(rig.manager->getLevels(1)[0], 0.0f);
    EXPECT_EQ(rig.manager->getLevels(1)[1], -1.0f);
    EXPECT_EQ(rig.manager->getPeaks(1)[1], 0.0f);
}

TEST(Meters, AProductWithoutInputsShowsThemAt100DbBelow)
{
    BlockRig rig;
    rig.manager->descriptor.inputBusses = 0;
    // The input buffer holds a signal, so a meter that measured it in spite of the missing bus
    // would not read -100.
    std::fill(rig.inL.begin(), rig.inL.begin() + 64, 0.5f);
    rig.manager->updateMeters(0, 2, 64);
    EXPECT_EQ(meter(rig, AM_OwnerMeter::InputVU), -100.0f);
    EXPECT_EQ(meter(rig, AM_OwnerMeter::InputPeak), -100.0f);
    // The markers are the reverse of those for a channel beyond the count: here the level is 0 and
    // the peak -1.
    for (int32_t c = 0; c < 16; ++c)
    {
        EXPECT_EQ(rig.manager->getLevels(0)[c], 0.0f);
        EXPECT_EQ(rig.manager->getPeaks(0)[c], -1.0f);
    }
}

// Everything the meters show after a run of blocks with changing channel
// counts, missing buffers, a product without inputs and a bypassed block:
// the values, bit for bit.
std::vector<uint32_t> meterRun(bool leaveStanding)
{
    // The argument names the fast paths to switch off, so 0 leaves them on. The setting is not
    // tied to the rig and is put back before returning, or later tests would run with it.
    AM_FastPaths::setOff(leaveStanding ? 0u : AM_FastPaths::kMeterRest);
    BlockRig rig;
    // The fixed seed gives both runs the same samples; without it their values could not be
    // compared bit for bit.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<uint32_t> seen;
    // Each call appends 68 values in a fixed order, on which the block and value numbers in the
    // comparison's failure message depend.
    const auto record = [&]
    {
        for (int32_t which = 0; which < 2; ++which)
            for (int32_t c = 0; c < 16; ++c)
            {
                seen.push_back(std::bit_cast<uint32_t>(rig.manager->getLevels(which)[c]));
                seen.push_back(std::bit_cast<uint32_t>(rig.manager->getPeaks(which)[c]));
            }
        for (AM_OwnerMeter m : {AM_OwnerMeter::InputVU, AM_OwnerMeter::InputPeak,
                                AM_OwnerMeter::OutputVU, AM_OwnerMeter::OutputPeak})
            seen.push_back(std::bit_cast<uint32_t>(meter(rig, m)));
    };
    struct Step
    {
        int32_t channels;
        bool noInputs;
        bool bypass;
    };
    // Repeated steps give values a chance to stay unchanged, and the changes between them force a
    // rewrite. From 16 channels to 1, for example, channel 1 has to go from a measured level to
    // -1.
    const Step steps[] = {{2, false, false}, {2, false, false}, {16, false, false},
                          {1, false, false}, {0, false, false}, {2, true, false},
                          {2, true, false},  {2, false, true},  {2, true, false},
                          {4, false, false}, {2, false, false}};
    for (const Step& step : steps)
    {
        for (uint32_t j = 0; j < 64; ++j)
        {
            rig.inL[j] = sample(random);
            rig.outL[j] = sample(random);
            rig.outR[j] = step.channels == 0 ? 0.0f : sample(random);
        }
        rig.manager->descriptor.inputBusses = step.noInputs ? 0 : 1;
        if (step.bypass)
            rig.manager->readInputDelays();
        rig.manager->updateMeters(0, step.channels, 64);
        rig.manager->updateMeters(1, step.channels, 64);
        record();
    }
    AM_FastPaths::setOff(0);
    return seen;
}

TEST(Meters, LeavingUnchangedValuesStandingShowsWhatWritingThemAllShows)
{
    const std::vector<uint32_t> standing = meterRun(true);
    const std::vector<uint32_t> written = meterRun(false);
    // Each run has 11 steps of 68 values, 748 in total. A difference in size ends the test here,
    // before the loop could index past the shorter run.
    ASSERT_EQ(standing.size(), written.size());
    // Per block: levels and peaks of both sides (64 values), then the four
    // summaries.
    for (size_t i = 0; i < standing.size(); ++i)
        EXPECT_EQ(standing[i], written[i]) << "block " << i / 68 << ", value " << i % 68;
}

TEST(Meters, NonFiniteHostSamplesDoNotStickInTheLevel)
{
    BlockRig rig;
    // One NaN makes the whole sum NaN. As 0.93 of the old level goes into the next one, a stored
    // NaN would outlast the silent block that follows.
    rig.outL[3] = std::nanf("");
    rig.manager->updateMeters(1, 2, 64);
    std::fill(rig.outL.begin(), rig.outL.begin() + 64, 0.0f);
    rig.manager->updateMeters(1, 2, 64);
    EXPECT_TRUE(std::isfinite(rig.manager->getLevels(1)[0]));
    EXPECT_TRUE(std::isfinite(meter(rig, AM_OwnerMeter::OutputVU)));
}

TEST(Meters, RenderMeasuresTheHostBuffers)
{
    BlockRig rig;
    rig.manager->reset();
    std::fill(rig.inL.begin(), rig.inL.begin() + 512, 0.5f);
    std::fill(rig.inR.begin(), rig.inR.begin() + 512, 0.5f);
    rig.render(512);
    EXPECT_GT(rig.manager->getLevels(0)[0], 0.0f);
    EXPECT_GT(rig.manager->getLevels(1)[0], 0.0f);
    // A peak of 0.5 is about -6 dB, so the limit leaves room for some loss on the way to the
    // output.
    EXPECT_GT(meter(rig, AM_OwnerMeter::OutputPeak), -10.0f);
}

// --------------------------------------------------------- transport

AM_ProcessContext transportContext(double quarter, double tempo = 120.0)
{
    AM_ProcessContext context;
    context.setSampleRate(48000.0);
    context.tempo = tempo;
    context.currentQuarter = quarter;
    context.quartersPerBar = 4.0f;
    // With four quarters per bar, the bar ends at quarter 4.
    context.barStartQuarter = 0.0;
    return context;
}

TEST(ChunkTransport, AdvancesByTheChunksQuarters)
{
    AM_ProcessContext context = transportContext(1.0);
    // A chunk of 64 samples is 4 blocks of 16, so 5 blocks leave 1 after the first call, and the
    // second call takes 4 from that 1.
    context.blocksLeft = 5;
    AM_AudioMan::chunkTransport(&context, 64);
    // 120 bpm are 2 quarters per second, so 64 samples at 48 kHz advance by about 0.00267
    // quarters.
    const double dq = 120.0 / 60.0 * 64.0 / 48000.0;
    EXPECT_DOUBLE_EQ(context.endQuarter, 1.0 + dq);
    EXPECT_DOUBLE_EQ(context.clockStepIncrement, dq);
    EXPECT_EQ(context.barCrossed, 0u);
    EXPECT_EQ(context.chunkBlocks, 4u);
    EXPECT_EQ(context.blocksLeft, 1u);
    AM_AudioMan::chunkTransport(&context, 64);
    EXPECT_EQ(context.blocksLeft, 0u); // never below 0
    context.firstChunk = 1;
    context.runningBlockCounter = 10;
    // chunkTransport works out the end of the chunk and endChunk makes it the current position, so
    // the two are called in this order for each chunk.
    AM_AudioMan::endChunk(&context, 4);
    EXPECT_DOUBLE_EQ(context.currentQuarter, context.endQuarter);
    EXPECT_EQ(context.runningBlockCounter, 14);
    EXPECT_EQ(context.firstChunk, 0);
}

TEST(ChunkTransport, FlagsTheChunkThatReachesTheBarEnd)
{
    struct Row
    {
        double quarter;
        uint32_t playing;
        uint32_t chunkForm;    // the manager's own paths
        uint32_t rendererForm; // advanceTransport
    };
    const double dq = 120.0 / 60.0 * 64.0 / 48000.0;
    // The first row ends half a chunk past quarter 4, the second one chunk short of it. In the
    // third, 16 samples are a quarter of dq and end at 3.9993, still before the bar line. In the
    // last, the chunk form gives no crossing for a bar end already passed, while the renderer form
    // does.
    const Row rows[] = {
        {4.0 - dq / 2, 1, 1, 1},
        {4.0 - dq * 2, 1, 0, 0},
        {4.0 - dq / 2, 0, 1, 0}, // not playing: the renderer form looks 16 ahead
        {10.0, 1, 0, 1},         // the bar lies behind
    };
    BlockRig rig(false);
    for (const Row& row : rows)
    {
        AM_ProcessContext context = transportContext(row.quarter);
        context.hostPlaying = row.playing;
        AM_AudioMan::chunkTransport(&context, 64);
        EXPECT_EQ(context.barCrossed, row.chunkForm) << row.quarter << " " << row.playing;
        AM_ProcessContext* shared = rig.context;
        // advanceTransport works on the manager's own context, so that one is set to the same
        // values as the local context and restored after each row.
        const AM_ProcessContext saved = *shared;
        shared->setSampleRate(48000.0);
        shared->tempo = 120.0;
        shared->currentQuarter = row.quarter;
        shared->quartersPerBar = 4.0f;
        shared->barStartQuarter = 0.0;
        shared->hostPlaying = row.playing;
        rig.manager->advanceTransport(64);
        EXPECT_EQ(shared->barCrossed, row.rendererForm) << row.quarter << " " << row.playing;
        *shared = saved;
    }
}

TEST(ChunkTransport, SwingOffKeepsTheLightOnAndTheHostTempo)
{
    AM_ProcessContext context = transportContext(2.5, 97.0);
    context.swing = 0.0f;
    AM_AudioMan::chunkTransport(&context, 64);
    EXPECT_EQ(context.swingLight, 1.0f);
    EXPECT_EQ(context.swingTempo, 97.0);
    // With swing off the phase is the fraction of the chunk's start position, 2.5. With swing on,
    // as the tests below show, it is taken at the chunk's end.
    EXPECT_EQ(context.swingPhase, 0.5);
    EXPECT_EQ(context.swungPhase, 0.5);
    EXPECT_EQ(context.clockStepPosition, 2.5);
}

TEST(ChunkTransport, TheSwingBaseChoosesTheCycleRate)
{
    // The entries count cycles per two quarters, hence the factor 0.5 below. Entry 0 gives 8
    // cycles per quarter, entry 4 one cycle in 2 quarters and entry 23 one cycle in 64.
    const double table[24] = {
        16, 8, 4,   2,    1,     0.5,   0.25,     16.0 / 3, 8.0 / 3,  4.0 / 3,  2.0 / 3,  1.0 / 3,
        6,  3, 1.5, 0.75, 0.375, 0.125, 1.0 / 12, 1.0 / 16, 1.0 / 20, 1.0 / 24, 1.0 / 28, 1.0 / 32};
    const double dq = 120.0 / 60.0 * 64.0 / 48000.0;
    for (int32_t base = 0; base < 24; ++base)
    {
        AM_ProcessContext context = transportContext(0.0);
        context.swing = 50.0f;
        context.swingBase = base;
        // Even at the fastest rate the phase is only 8 x 0.00267 = 0.021, so it has not wrapped
        // and dividing by dq yields the rate itself.
        AM_AudioMan::chunkTransport(&context, 64);
        // From position 0 the phase is (0 + dq) x r, below one cycle.
        EXPECT_NEAR(context.swingPhase / dq, table[base] * 0.5, 1e-9) << base;
    }
    // A base outside the table takes its nearest end.
    AM_ProcessContext context = transportContext(0.0);
    context.swing = 50.0f;
    context.swingBase = 99;
    AM_AudioMan::chunkTransport(&context, 64);
    EXPECT_NEAR(context.swingPhase / dq, table[23] * 0.5, 1e-9);
}

TEST(ChunkTransport, TheSwingCurveAndItsLight)
{
    // These values fit x(1 - c) + c x x with c = swing / 100: for 0.5 at 50 that is 0.25 + 0.125.
    // The ends of a cycle stay in place and the middle is delayed.
    EXPECT_DOUBLE_EQ(AM_AudioMan::swingCurve(0.5, 50.0), 0.375);
    EXPECT_DOUBLE_EQ(AM_AudioMan::swingCurve(1.0, 50.0), 1.0);
    EXPECT_DOUBLE_EQ(AM_AudioMan::swingCurve(0.3, 0.0), 0.3);
    // With c = 0.5 the swung phase passes 0.5 at (sqrt(5) - 1) / 2.
    const double threshold = (std::sqrt(5.0) - 1.0) / 2.0;
    const double dq = 120.0 / 60.0 * 64.0 / 48000.0;
    for (double phase : {threshold - 0.002, threshold + 0.002, 0.375, 0.9})
    {
        // The phase is measured at the chunk's end, so the start lies one dq earlier: (2 x phase -
        // dq + dq) x 0.5 is the phase wanted.
        AM_ProcessContext context = transportContext(2.0 * phase - dq);
        context.swing = 50.0f;
        context.swingBase = 4; // r = 0.5: a cycle every two quarters
        AM_AudioMan::chunkTransport(&context, 64);
        EXPECT_NEAR(context.swingPhase, phase, 1e-9);
        // The light is on in the second part of the swung cycle. The threshold is about 0.618 of
        // the unswung phase, so 0.375 is dark and 0.9 is lit.
        EXPECT_EQ(context.swingLight, phase > threshold ? 1.0f : 0.0f) << phase;
    }
}

TEST(ChunkTransport, TheSwingTempoFollowsTheSwungAdvance)
{
    AM_ProcessContext context = transportContext(0.0);
    context.swing = 50.0f;
    context.swingBase = 4;
    double count = 0.0;
    for (int chunk = 0; chunk < 2000; ++chunk)
    {
        AM_AudioMan::chunkTransport(&context, 64);
        const double seconds = 64.0 / 48000.0;
        // The increment is in cycles, so dividing by the seconds and by 0.5 cycles per quarter
        // gives quarters per second. An unswung increment of 0.001333 would come out as 120 bpm.
        // The result is held at 1 bpm or more.
        const double expected = context.clockStepIncrement * 60.0 / (seconds * 0.5);
        ASSERT_DOUBLE_EQ(context.swingTempo, expected > 1.0 ? expected : 1.0) << chunk;
        // Without this the position would stand still and each pass would measure the same chunk.
        AM_AudioMan::endChunk(&context, 4);
        count = context.clockStepPosition;
    }
    // 2000 chunks at 120 bpm are 5.33 quarters: 2.67 cycles of two quarters.
    EXPECT_NEAR(count, 2.0 + AM_AudioMan::swingCurve(2000 * 64 / 24000.0 * 0.5 - 2.0, 50.0), 1e-3);
}

TEST(ChunkTransport, TheSwingOriginStepsBackBehindThePosition)
{
    AM_ProcessContext context = transportContext(3.0);
    context.swing = 50.0f;
    context.swingBase = 4; // a cycle is 2 quarters
    context.swingTrigger = 1;
    context.swingOrigin = 10.0;
    AM_AudioMan::chunkTransport(&context, 64);
    // The origin moves back by whole cycles, 10, 8, 6, 4, 2, until it no longer lies beyond
    // position 3. The phase then counts from there: 1 quarter plus dq, halved.
    EXPECT_DOUBLE_EQ(context.swingOrigin, 2.0);
    const double dq = 120.0 / 60.0 * 64.0 / 48000.0;
    EXPECT_NEAR(context.swingPhase, (1.0 + dq) * 0.5, 1e-9);
}

TEST(ChunkTransport, OnlyTheRendererFormReportsASlowTempo)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    rig.manager->reset();
    rig.context->tempo = 5.0;
    rig.render(256);
    EXPECT_FALSE(log.contains("bpm < 10.0"));
    // The tempo is still 5, so the only difference from the silent render above is the form that
    // is called.
    rig.manager->advanceTransport(64);
    EXPECT_TRUE(log.contains("bpm < 10.0 - 5.0"));
}

TEST(ChunkTransport, RenderMovesThePositionOnByTheRenderedChunks)
{
    BlockRig rig;
    rig.manager->reset();
    rig.context->currentQuarter = 8.0;
    rig.context->runningBlockCounter = 0;
    rig.render(100); // chunks of 64 and 48
    // The 100 samples are rounded up to 112, which are 7 blocks of 16. The position moves by the
    // rounded length, at 2 quarters per second.
    EXPECT_DOUBLE_EQ(rig.context->currentQuarter, 8.0 + 2.0 * 112.0 / 48000.0);
    EXPECT_EQ(rig.context->runningBlockCounter, 7);
    EXPECT_EQ(rig.context->firstChunk, 0);
}

} // namespace
