// The step sequencer as the voice process plays it: segments cut by the Seq
// sources in use, clocking, note restarts by Gate/Trigger, snapshot morphing
// (negative positions included), gate messages and the editor display.
#include "VoiceProcessRig.h"
#include "modules/Quintar_OscSourceList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{

using qxr_test::VoiceProcessRig;
namespace S = Quintar_OscSourceList;

// Every snapshot holds step k as k + 1 (percent), so that a Seq source
// names the step it plays.
void numberTheSteps(VoiceProcessRig& rig)
{
    float* values = rig.rig.osc->getStepValues();
    for (int32_t s = 0; s < 8; ++s)
        for (int32_t k = 0; k < 16; ++k)
            values[s * 16 + k] = static_cast<float>(k + 1);
}

int32_t stepOf(float value)
{
    return static_cast<int32_t>(std::lround(value * 100.0f)) - 1;
}

// Sixteenth-note steps at 1406.25 bpm with Divide 16: half a step per block.
void halfAStepPerBlock(VoiceProcessRig& rig)
{
    rig.params().SeqTime = 0;
    rig.params().SeqDivide = 16.0f;
    rig.context().tempo = 1406.25;
}

struct SegmentCase
{
    std::vector<int32_t> used; // Seq sources named by selectors
    std::map<int32_t, std::set<int32_t>> steps;
};

class Segments : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(Segments, EndAt4And8And12OnlyWhereTheirSeqSourceIsUsed)
{
    const SegmentCase& c = GetParam();
    VoiceProcessRig rig(1);
    numberTheSteps(rig);
    halfAStepPerBlock(rig);
    Quintar_OscParams& p = rig.params();
    int32_t* selectors[] = {&p.InverterSource1, &p.InverterSource2, &p.RectifierSource1};
    for (size_t i = 0; i < c.used.size(); ++i)
        *selectors[i] = c.used[i];
    std::map<int32_t, std::set<int32_t>> seen;
    std::map<int32_t, int32_t> last;
    for (int32_t block = 0; block < 96; ++block)
    {
        rig.run(0, 0, 1);
        for (int32_t source : {S::kSeq4, S::kSeq8, S::kSeq12, S::kSeq16})
        {
            const float value = rig.source(0, source);
            if (value == 0.0f)
                continue;
            const int32_t step = stepOf(value);
            // Within a segment the steps follow one another, then wrap.
            if (last.count(source))
            {
                EXPECT_TRUE(step == last[source] || step == last[source] + 1 ||
                            step == *c.steps.at(source).begin())
                    << source << " " << last[source] << " -> " << step;
            }
            last[source] = step;
            seen[source].insert(step);
        }
    }
    EXPECT_EQ(seen, c.steps);
}

std::set<int32_t> range(int32_t first, int32_t end)
{
    std::set<int32_t> steps;
    for (int32_t k = first; k < end; ++k)
        steps.insert(k);
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    SeqSourcesInUse, Segments,
    ::testing::Values(
        SegmentCase{{}, {{S::kSeq16, range(0, 16)}}},
        SegmentCase{{S::kSeq8}, {{S::kSeq8, range(0, 8)}, {S::kSeq16, range(8, 16)}}},
        SegmentCase{{S::kSeq12}, {{S::kSeq12, range(0, 12)}, {S::kSeq16, range(12, 16)}}},
        SegmentCase{
            {S::kSeq12, S::kSeq4},
            {{S::kSeq4, range(0, 4)}, {S::kSeq12, range(4, 12)}, {S::kSeq16, range(12, 16)}}},
        SegmentCase{{S::kSeq4, S::kSeq8, S::kSeq12},
                    {{S::kSeq4, range(0, 4)},
                     {S::kSeq8, range(4, 8)},
                     {S::kSeq12, range(8, 12)},
                     {S::kSeq16, range(12, 16)}}}));

TEST(Sequencer, StepRatesOfTheThreeTimeUnitsAndTheMultiplyFactor)
{
    struct Case
    {
        int32_t time;
        float divide;
        int32_t multiply;
        double tempo;
        double stepsPerBlock;
    };
    const double t = 1.0 / 48000.0;
    const Case cases[] = {
        {0, 1.0f, 1, 120.0, t * 64.0 * 120.0 / 60.0},
        {0, 4.0f, 2, 90.0, t * 64.0 * 90.0 * 4.0 / 60.0 / 2.0},
        {1, 2.0f, 1, 120.0, t * 4.0 * 120.0 * 2.0 / 60.0},
        {2, 3.0f, 4, 120.0, t * 16.0 * 3.0 / 4.0},
        {7, 1.0f, 1, 120.0, t * 64.0 * 120.0 / 60.0}, // other values count as 0
    };
    for (const Case& c : cases)
    {
        VoiceProcessRig rig(1);
        Quintar_OscParams& p = rig.params();
        p.SeqTime = c.time;
        p.SeqDivide = c.divide;
        p.SeqMultiply[3] = c.multiply;
        rig.context().tempo = c.tempo;
        rig.run(0, 0, 4);
        EXPECT_NEAR(rig.voice(0).segmentPhase[0], 4.0 * c.stepsPerBlock, 1e-9) << c.time;
    }
}

TEST(Sequencer, GateTrigger2RestartsTheSegmentsOnEveryNoteAnd0KeepsThemRunning)
{
    for (int32_t mode : {2, 0})
    {
        VoiceProcessRig rig(1);
        numberTheSteps(rig);
        halfAStepPerBlock(rig);
        rig.params().SeqGateTrigger = mode;
        for (int32_t block = 0; block < 11; ++block)
            rig.run(0, 0, 1);
        EXPECT_EQ(stepOf(rig.source(0, S::kSeq16)), 5);
        rig.rig.osc->onGateEvent(0, AM_GateEvent::kStart);
        rig.run(0, 0, 1);
        EXPECT_EQ(stepOf(rig.source(0, S::kSeq16)), mode == 2 ? 0 : 6) << mode;
    }
}

TEST(Sequencer, SyncAlignsTheSegmentsWithTheSongPosition)
{
    VoiceProcessRig rig(1);
    numberTheSteps(rig);
    Quintar_OscParams& p = rig.params();
    p.SeqGateTrigger = 1;
    p.InverterSource1 = S::kSeq8;
    rig.context().tempo = 120.0;
    // Quarter 2.5 is sixteenth 10: step 2 of the 8-step segment 0 .. 7 and
    // step 10 of the segment 8 .. 15.
    rig.context().currentQuarter = 2.5;
    rig.run(0, 0, 1);
    EXPECT_EQ(stepOf(rig.source(0, S::kSeq8)), 2);
    EXPECT_EQ(stepOf(rig.source(0, S::kSeq16)), 10);
}

TEST(Sequencer, SyncWithATempoOf0StartsAtTheFirstStep)
{
    VoiceProcessRig rig(1);
    numberTheSteps(rig);
    rig.params().SeqGateTrigger = 1;
    rig.context().tempo = 0.0;
    rig.context().currentQuarter = 7.25;
    for (int32_t call = 0; call < 4; ++call)
        rig.run(0, 0, 4);
    const Quintar_OscVoiceState& v = rig.voice(0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(v.segmentPhase[i])) << i;
    EXPECT_EQ(v.segmentPhase[0], 0.0);
    EXPECT_EQ(stepOf(rig.source(0, S::kSeq16)), 0);
    EXPECT_TRUE(std::isfinite(v.snapshotPhase));
}

TEST(Sequencer, StepsTurnTheSegmentGatesOnAndOff)
{
    VoiceProcessRig rig(2);
    halfAStepPerBlock(rig);
    float* values = rig.rig.osc->getStepValues();
    for (int32_t k = 0; k < 16; ++k)
        values[k] = k % 4 == 2 ? 0.0f : 30.0f; // every fourth step rests
    rig.params().InverterSource1 = S::kSeq8;
    auto& sent = rig.rig.recorder.received;
    for (int32_t block = 0; block < 32; ++block)
        rig.run(1, 0, 1);
    std::vector<std::pair<uint32_t, uint32_t>> gates; // (message, mask)
    for (const auto& m : sent)
    {
        if (m.number == 80 || m.number == 81)
        {
            EXPECT_EQ(m.argument, 1u);
            gates.emplace_back(m.number, m.mask);
        }
    }
    // Segment 0 (steps 0 .. 7, mask 1) and segment 1 (8 .. 15, mask 2) both
    // open at once, close at steps 2 and 6 (10 and 14) and open after.
    ASSERT_GE(gates.size(), 6u);
    EXPECT_EQ(gates[0], std::make_pair(80u, 1u));
    EXPECT_EQ(gates[1], std::make_pair(80u, 2u));
    EXPECT_EQ(gates[2], std::make_pair(81u, 1u));
    EXPECT_EQ(gates[3], std::make_pair(81u, 2u));
    EXPECT_EQ(gates[4], std::make_pair(80u, 1u));
    EXPECT_EQ(gates[5], std::make_pair(80u, 2u));
    // The envelope's query reads the latest value of the segment.
    float answer = 0.0f;
    EXPECT_TRUE(rig.rig.osc->textRequest("GateOn V:1|M:2", &answer));
    EXPECT_FLOAT_EQ(answer, rig.source(1, S::kSeq16));
}

// Snapshot a gets weight 1 - f, a + 1 weight f; the display shows the same.
TEST(Sequencer, SnapshotMorphBlendsNeighbouringSnapshots)
{
    VoiceProcessRig rig(1);
    float* values = rig.rig.osc->getStepValues();
    for (int32_t s = 0; s < 8; ++s)
        for (int32_t k = 0; k < 16; ++k)
            values[s * 16 + k] = 10.0f * s + k;
    Quintar_OscParams& p = rig.params();
    p.SeqSnapshotMorph = 7.25f;
    rig.run(0, 0, 1);
    float* meters = rig.rig.osc->getSeqValueMeters();
    for (int32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(meters[k], (0.75f * (70.0f + k) + 0.25f * k) * 0.01f, 1e-5f) << k;
    EXPECT_FLOAT_EQ(*rig.rig.osc->getSnapshotMeter(), 7.25f);
    EXPECT_EQ(rig.rig.osc->getStepLights()[0], 1.0f);
    EXPECT_EQ(rig.rig.osc->getStepLights()[1], 0.0f);
}

// The modulation term can take the position far below 0 (source -10 x depth
// 8): the snapshot index is the floor of the position modulo 8, in 0 .. 7.
TEST(Sequencer, NegativeSnapshotPositionsWrapIntoTheEightSnapshots)
{
    VoiceProcessRig rig(1);
    float* values = rig.rig.osc->getStepValues();
    for (int32_t s = 0; s < 8; ++s)
        for (int32_t k = 0; k < 16; ++k)
            values[s * 16 + k] = 10.0f * s + 1.0f;
    Quintar_OscParams& p = rig.params();
    // Multiple1 = 4 x Current, Multiple2 = 4 x Multiple1 held at 10.
    p.Input1[0] = p.Input2[0] = p.Input3[0] = p.Input4[0] = S::kCurrent;
    p.Input1[1] = p.Input2[1] = p.Input3[1] = p.Input4[1] = S::kMultiple1;
    p.SnapshotModSource = S::kMultiple2;
    p.SnapshotModDepth = -8.0f;
    p.SeqSnapshotMorph = 3.5f;
    rig.run(0);
    rig.run(0);
    ASSERT_EQ(rig.source(0, S::kMultiple2), 10.0f);
    // Position -80 + 32 + 3.5 = -44.5: snapshot 3 half way to 4.
    EXPECT_FLOAT_EQ(*rig.rig.osc->getSnapshotMeter(), 3.5f);
    EXPECT_FLOAT_EQ(rig.rig.osc->getSeqValueMeters()[0], 0.36f);
    EXPECT_FLOAT_EQ(rig.source(0, S::kSeq16), 0.36f);
}

TEST(Sequencer, WithoutAModulationSourceTheDepthMorphsAutomatically)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    p.SnapshotModDepth = 8.0f; // 1 snapshot per beat
    rig.context().tempo = 120.0;
    // 0.5 s is one beat at 120 bpm: 1500 blocks.
    for (int32_t call = 0; call < 375; ++call)
    {
        rig.run(0, 0, 4);
        rig.context().runningBlockCounter += 4;
    }
    EXPECT_NEAR(rig.voice(0).snapshotPhase, 1.0, 1e-6);
    EXPECT_NEAR(*rig.rig.osc->getSnapshotMeter(), 1.0f, 1e-5f);
}

TEST(Sequencer, OnlyTheShownVoiceWritesTheDisplay)
{
    VoiceProcessRig rig(2);
    rig.context().shownVoice = 1;
    rig.context().runningBlockCounter = 100;
    rig.rig.osc->setDisplayBlockCounter(0);
    rig.run(0, 1, 2);
    EXPECT_EQ(rig.rig.osc->getDisplayBlockCounter(), 0u);
    rig.run(1, 1, 2);
    EXPECT_EQ(rig.rig.osc->getDisplayBlockCounter(), 101u);
    EXPECT_EQ(rig.voice(1).resetRequest, 0u);
    EXPECT_EQ(rig.voice(0).resetRequest, 0u);
}

} // namespace
