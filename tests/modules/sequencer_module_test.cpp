// The step sequencer module: its counts, where its parameters live in the
// oscillator voice, its value lists, and the display fallback of its own
// process while no voice plays.
#include "OscTestRig.h"
#include "modules/Quintar_Sequencer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::OscRig;

// The sequencer with its one-pointer parameter block, as the framework lays
// it out, beside a voice with memory.
struct SequencerRig
{
    // Members are built in declaration order, so rig must stay declared before sequencer: the
    // initialiser passes rig.owner and rig.osc to it.
    SequencerRig() : sequencer(&rig.owner, "Seq1: Sequencer1", rig.osc, 0)
    {
        // A null state cursor is enough because the module's state size is 0.
        uint8_t* stateCursor = nullptr;
        uint8_t* paramCursor = reinterpret_cast<uint8_t*>(block);
        AM_AudioObject::computeParamSize(&sequencer);
        AM_AudioObject::computeStateSize(&sequencer);
        sequencer.assignMemory(stateCursor, paramCursor, &rig.owner.context);
    }

    // Runs the process function for the chunk at the block counter.
    void run(int64_t blockCounter, uint32_t first = 0)
    {
        // The fallback measures the display's age against this counter, so a test picks the block
        // number to decide whether the display counts as stale.
        rig.owner.context.runningBlockCounter = blockCounter;
        AM_RunRecord record{};
        record.parameters = sequencer.getParameterBlock();
        record.module = &sequencer;
        uint32_t offset = first;
        uint32_t length = 1;
        AM_ProcessFunction process = sequencer.getProcessFunction(&rig.owner.context);
        process(&offset, &length, &record, &rig.owner.context);
    }

    // Gives each of the 128 step values a distinct number, so a reading shows its snapshot and
    // step: snapshot 2, step 3 holds 23, which the meters show as 0.23.
    void fillSnapshots()
    {
        float* values = rig.osc->getStepValues();
        for (int32_t s = 0; s < 8; ++s)
            for (int32_t k = 0; k < 16; ++k)
                values[s * 16 + k] = 10.0f * s + k;
    }

    OscRig rig{1};
    // Starts zeroed, so the controller pointer in it is null until reset() has run; tests that
    // want the display written call reset() first.
    alignas(16) float block[4] = {};
    Quintar_Sequencer sequencer;
};

// The 171 parameters are 11 single ones, 16 value meters, 16 step lights and 8 x 16 step values.
TEST(SequencerModule, CountsKindLabelAndLiveObjects)
{
    // Taken as a baseline, so sequencers alive elsewhere in the process don't disturb the check.
    const int32_t before = Quintar_Sequencer::liveCount();
    {
        OscRig rig(0);
        Quintar_Sequencer sequencer(&rig.owner, "Seq1: Sequencer1", rig.osc, 0);
        EXPECT_EQ(sequencer.getParameterCount(), 171);
        EXPECT_EQ(sequencer.getChannels(), 2);
        EXPECT_EQ(sequencer.getModulationOutputs(), 0);
        EXPECT_TRUE(sequencer.hasKind(0x100));
        EXPECT_STREQ(sequencer.getLabel(), "Sequencer 1");
        EXPECT_STREQ(sequencer.getShortName(), "Seq1");
        EXPECT_EQ(sequencer.getStateSize(), 0);
        EXPECT_EQ(Quintar_Sequencer::liveCount(), before + 1);
    }
    EXPECT_EQ(Quintar_Sequencer::liveCount(), before);
}

TEST(SequencerModule, ParametersLiveInTheController)
{
    SequencerRig s;
    Quintar_OscParams& p = s.rig.params();
    Quintar_Osc& osc = *s.rig.osc;
    // The first and last index of each array pin its range. Step values start at 43 and run
    // snapshot by snapshot: index 43 + 16 * s + k, so 59 is the first step of the second snapshot
    // and 170 the last step of the eighth.
    const std::pair<int32_t, const void*> fields[] = {
        {0, &p.SeqTime},
        {1, &p.SeqDivide},
        {2, &p.SeqGateTrigger},
        {3, &p.SeqMultiply[0]},
        {6, &p.SeqMultiply[3]},
        {7, &p.SeqSnapshotMorph},
        {8, &p.SnapshotModSource},
        {9, &p.SnapshotModDepth},
        {10, osc.getSnapshotMeter()},
        {11, osc.getSeqValueMeters()},
        {26, osc.getSeqValueMeters() + 15},
        {27, osc.getStepLights()},
        {42, osc.getStepLights() + 15},
        {43, osc.getStepValues()},
        {58, osc.getStepValues() + 15},
        {59, osc.getStepValues() + 16},
        {170, osc.getStepValues() + 127},
    };
    for (const auto& [index, field] : fields)
        EXPECT_EQ(s.sequencer.getParameterPointer(index), field) << index;
    EXPECT_EQ(s.sequencer.getParameterPointer(-1), nullptr);
    EXPECT_EQ(s.sequencer.getParameterPointer(171), nullptr);
    EXPECT_EQ(s.sequencer.getParameterInfo(171), nullptr);
    // A sequencer without a voice has no fields to point at, and its source selector ends at 0
    // instead of 74.
    Quintar_Sequencer orphan(&s.rig.owner, "Seq2: Sequencer2", nullptr, 1);
    EXPECT_EQ(orphan.getParameterPointer(43), nullptr);
    EXPECT_EQ(orphan.getParameterInfo(8)->maxValue, 0.0f);
}

TEST(SequencerModule, DescriptorBufferIsRefilledByEachCall)
{
    SequencerRig s;
    // Index 59 is 16 past the first step value, hence second snapshot, first step: "V2_1", counted
    // from one.
    const ParamInfo* first = s.sequencer.getParameterInfo(59);
    EXPECT_STREQ(first->shortName, "V2_1");
    EXPECT_EQ(first->ParamID, 59u);
    const ParamInfo* second = s.sequencer.getParameterInfo(8);
    // Both calls return the same address, so a caller must copy what it needs before asking for
    // another descriptor.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first->shortName, "SnMS");
    EXPECT_EQ(first->maxValue, 74.0f);
}

TEST(SequencerModule, ValueNames)
{
    SequencerRig s;
    const AM_String32* names = nullptr;
    // ASSERT rather than EXPECT, since a failed lookup could leave names null for the lines below.
    ASSERT_EQ(s.sequencer.getValueNames(0, &names), 3);
    EXPECT_STREQ(names[0].c_str(), "1/16");
    EXPECT_STREQ(names[2].c_str(), "1s");
    ASSERT_EQ(s.sequencer.getValueNames(2, &names), 3);
    EXPECT_STREQ(names[1].c_str(), "sync");
    ASSERT_EQ(s.sequencer.getValueNames(8, &names), 75);
    EXPECT_STREQ(names[0].c_str(), "none");
    // A parameter without a value list reports a count of 0.
    EXPECT_EQ(s.sequencer.getValueNames(1, &names), 0);
}

TEST(SequencerModule, WithoutAControllerInTheBlockTheProcessOnlyLogs)
{
    SequencerRig s;
    s.fillSnapshots();
    s.rig.params().SeqSnapshotMorph = 1.0f;
    qxr_test::LogCapture log;
    s.run(100);
    s.run(101);
    EXPECT_EQ(s.rig.osc->getSeqValueMeters()[3], 0.0f);
    const std::string text = log.text();
    EXPECT_NE(text.find("no controller..."), std::string::npos);
    // The second search starts just past the first match, so the message has to appear twice, once
    // for each run.
    EXPECT_NE(text.find("no controller...", text.find("no controller...") + 1), std::string::npos);
    s.sequencer.reset();
    s.run(102);
    // After the reset the same process writes the display: morph 1 selects snapshot 1, whose step
    // 3 holds 13, shown as 0.13.
    EXPECT_FLOAT_EQ(s.rig.osc->getSeqValueMeters()[3], 0.13f);
}

TEST(SequencerModule, FallbackShowsTheMorphedSnapshotWhileNoVoicePlays)
{
    struct Case
    {
        float morph;
        int32_t s;
        int32_t t;
        float f;
    };
    // The whole part of the morph picks snapshot s, the fraction f blends towards t, and both wrap
    // at 8. For 7.5, step 0 goes halfway from 70 to 0 and shows 0.35; 8.0 lands on snapshot 0
    // again.
    const Case cases[] = {{2.25f, 2, 3, 0.25f}, {8.0f, 0, 1, 0.0f}, {7.5f, 7, 0, 0.5f}};
    for (const Case& c : cases)
    {
        // A new rig per case starts with a fresh display counter, so an earlier case's write can't
        // hold back this one.
        SequencerRig s;
        s.sequencer.reset();
        s.fillSnapshots();
        s.rig.params().SeqSnapshotMorph = c.morph;
        s.run(20, 2);
        // The counter is stored eight blocks back and includes the chunk's offset: 20 + 2 - 8 =
        // 14.
        EXPECT_EQ(s.rig.osc->getDisplayBlockCounter(), 14u);
        for (int32_t k = 0; k < 16; ++k)
        {
            const float vs = 10.0f * c.s + k;
            const float vt = 10.0f * c.t + k;
            EXPECT_NEAR(s.rig.osc->getSeqValueMeters()[k], ((vt - vs) * c.f + vs) * 0.01f, 1e-6f)
                << c.morph << " " << k;
        }
        // The snapshot meter shows the wrapped position, so a morph of 8.0 reads 0.
        EXPECT_FLOAT_EQ(*s.rig.osc->getSnapshotMeter(), c.s + c.f) << c.morph;
    }
}

TEST(SequencerModule, FallbackWaitsEightBlocksAndLeavesAPlayingVoicesDisplay)
{
    SequencerRig s;
    s.sequencer.reset();
    s.fillSnapshots();
    s.rig.params().SeqSnapshotMorph = 1.0f;
    float* meters = s.rig.osc->getSeqValueMeters();
    // The display counter starts at 0, and at block 8 it is exactly eight blocks old, which is not
    // yet enough; the write comes at block 9.
    for (int64_t counter = 0; counter <= 8; ++counter)
        s.run(counter);
    EXPECT_EQ(meters[0], 0.0f);
    s.run(9);
    EXPECT_FLOAT_EQ(meters[0], 0.1f);
    EXPECT_EQ(s.rig.osc->getDisplayBlockCounter(), 1u);
    // A voice that wrote its display at block 50 keeps it until block 59.
    meters[0] = -0.5f;
    s.rig.osc->setDisplayBlockCounter(50);
    s.run(58);
    EXPECT_EQ(meters[0], -0.5f);
    s.run(59);
    EXPECT_FLOAT_EQ(meters[0], 0.1f);
    // The fallback fills the value meters but leaves this step light dark.
    EXPECT_EQ(s.rig.osc->getStepLights()[0], 0.0f);
}

} // namespace
