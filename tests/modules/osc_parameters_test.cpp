// The oscillator voice and its children under the parameter manager: the
// manager's clamping keeps every value inside the reported ranges, the
// oscillators repair the phase-modulation depth of old states, and the voice
// circuit gives the voice its voice states.
#include "AudioModulesFrame/ParamTestPatch.h"
#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "OscTestRig.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The parameter test owner with the oscillator voice and its six children
// in its main loop, engaged.
class OscParameters : public ::testing::Test
{
protected:
    // The voice is built first because its children take a pointer to it. The last constructor
    // argument picks the child's slot in the arrays of the voice's block: with index 1, Osc2
    // writes FineTuneType[1], while Osc1 writes TuneModus[0]. The tree is complete before engage()
    // runs.
    void SetUp() override
    {
        osc = new Quintar_Osc(&owner);
        osc1 = new Quintar_ModOsc(&owner, "Osc1: Oscillator1", osc, 0);
        osc->add(osc1);
        osc->add(new Quintar_ModOsc(&owner, "Osc2: Oscillator2", osc, 1));
        osc->add(new qxr_test::OscMultiple(&owner, "Multi1: Multiple1", osc, 0));
        osc->add(new qxr_test::OscMultiple(&owner, "Multi2: Multiple2", osc, 1));
        osc->add(new qxr_test::OscFilter(&owner, "Filt1: Filter1", osc, 0));
        osc->add(new Quintar_Lag(&owner, "Lag1: Lag1", osc, 0));
        owner.addToMainLoop(osc);
        owner.engage();
    }

    // An unknown name gives -1. The check is an EXPECT because gtest's ASSERT macros need a
    // function returning void, so after a wrong name the test goes on with -1 and the message
    // names the pair.
    int32_t id(const char* module, const char* parameter) const
    {
        const int32_t found = owner.idOf(module, parameter);
        EXPECT_GE(found, 0) << module << " " << parameter;
        return found;
    }
    // Goes through the parameter manager instead of writing the block, so that the clamping and
    // the hand-over to the module are both part of what is tested.
    void set(const char* module, const char* parameter, float value)
    {
        owner.paraMan->setParameterValue(id(module, parameter), value, 44100.0f, true);
    }
    float value(const char* module, const char* parameter) const
    {
        return owner.value(id(module, parameter));
    }
    Quintar_OscParams& params() const { return *osc->getOscParams(); }

    qxr_test::ParamTestOwner owner;
    Quintar_Osc* osc = nullptr;
    Quintar_ModOsc* osc1 = nullptr;
};

TEST_F(OscParameters, GatheredTableKeepsTheReportedRangesAndDefaults)
{
    // Source parameters hold an index into a list of 75 names starting with "none", so the highest
    // value is 74.
    EXPECT_EQ(owner.info(id("Osc1", "PMSrc")).maxValue, 74.0f);
    EXPECT_EQ(owner.info(id("Filt1", "ResSrc")).maxValue, 74.0f);
    EXPECT_EQ(owner.info(id("Lag1", "Input2")).maxValue, 74.0f);
    EXPECT_EQ(owner.info(id("Multi2", "In2B")).maxValue, 74.0f);
    EXPECT_EQ(owner.info(id("PhsIV", "OutSrc1")).defaultValue, 8.0f);
    EXPECT_EQ(owner.idOf("Lag1", "Label"), -1); // not offered
    // The defaults reach the voice's block through the children.
    EXPECT_EQ(params().OutputSource1, 8);
    // Slots 0 and 1 are both sampled, so a child that wrote to a fixed index would leave one of
    // these without its default.
    EXPECT_EQ(params().Gain12[0], 100.0f);
    EXPECT_EQ(params().Gain34[1], 100.0f);
    EXPECT_EQ(params().Cutoff[0], 150.0f);
    EXPECT_EQ(params().Volume[1], 50.0f);
    EXPECT_EQ(params().PhaseReset[0], 1);
    EXPECT_EQ(params().PhaseModRes[1], 2);
    EXPECT_EQ(params().FilterSat, 3);
}

TEST_F(OscParameters, ValuesAreClampedToTheReportedRanges)
{
    // One write through the manager: the value sent and the value that must be read back after
    // clamping.
    struct Case
    {
        const char* module;
        const char* parameter;
        float value;
        float stored;
    };
    // Several rows sit on a limit and others go past it: FMSrc keeps 74 and turns 75 into 74,
    // Release lifts -1 to 0. Qly stores 0 for 1, so its reported range ends at 0 although a second
    // quality name exists.
    const Case cases[] = {
        {"Filt1", "FMSrc", 74.0f, 74.0f}, {"Filt1", "FMSrc", 75.0f, 74.0f},
        {"Lag1", "Attack", 12.0f, 10.0f}, {"Lag1", "Release", -1.0f, 0.0f},
        {"PhsIV", "Qly", 1.0f, 0.0f},     {"Osc1", "TMode", 4.0f, 4.0f},
        {"Osc2", "FineTy", 3.0f, 3.0f},   {"Osc2", "FineTy", 4.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.module) + ":" + c.parameter);
        set(c.module, c.parameter, c.value);
        EXPECT_EQ(value(c.module, c.parameter), c.stored);
    }
    // The block is read after the loop, so where a parameter has two rows the later one counts.
    // The clamped float arrives in integer fields as the matching whole number.
    EXPECT_EQ(params().Input[0], 74);
    EXPECT_EQ(params().LagTimes[0].Attack, 10.0f);
    EXPECT_EQ(params().LagTimes[0].Release, 0.0f);
    EXPECT_EQ(params().Quality, 0);
    EXPECT_EQ(params().TuneModus[0], 4);
    EXPECT_EQ(params().FineTuneType[1], 3);
}

TEST_F(OscParameters, LabelsAreDataBlocksOfTheirModules)
{
    const char text[] = "Bright";
    // Text takes the manager's complex path, not the float path of set(), and is read back through
    // the module's own parameter pointer. Osc1 must keep its label, which shows that the two
    // oscillators do not share the text storage.
    owner.paraMan->setParameterValueComplex(id("Osc2", "Label"), text, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(
                  owner.findModuleObject("Osc2")->getParameterPointer(Quintar_ModOsc::kLabel))),
              "Bright");
    EXPECT_STREQ(osc1->getLabel(), "OSC 1");
}

// PhaseModRes, PhaseModDepth, Quality, the revision the state carried, and
// the depth after message 89.
struct RepairCase
{
    int32_t range;
    float depth;
    uint32_t revision;
    float expected;
};

TEST_F(OscParameters, OldStatesWithLinearPhaseModulationGetHalfTheDepth)
{
    // Halving needs both conditions: range 3 or 4, and a revision from 1 up to 2402. The rows test
    // both edges: 2402 turns 80 into 40, while 2403 and 0 leave 80; ranges 2 and 5 on either side
    // leave it too. A negative depth keeps its sign, -30 becoming -15.
    const RepairCase cases[] = {
        {4, 80.0f, 2402, 40.0f}, {3, 80.0f, 1, 40.0f},    {4, -30.0f, 100, -15.0f},
        {4, 80.0f, 2403, 80.0f}, {4, 80.0f, 0, 80.0f},    {0, 80.0f, 2402, 80.0f},
        {2, 80.0f, 2402, 80.0f}, {5, 80.0f, 2402, 80.0f},
    };
    for (const RepairCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.depth << " " << c.revision);
        // The capture lives for one row, so a repair logged for an earlier row cannot satisfy the
        // check of a later one. The depths are set again in each round because the row before may
        // have halved them.
        qxr_test::LogCapture log;
        set("Osc1", "PMRes", static_cast<float>(c.range));
        set("Osc1", "PMDpt", c.depth);
        set("Osc2", "PMDpt", c.depth);
        // The fourth argument carries the revision of the state that was read; the range and depth
        // must already be in place, since the repair works on the current values.
        owner.host.broadcast(nullptr, 0, AM_Msg::kStateRead, c.revision, nullptr);
        EXPECT_EQ(value("Osc1", "PMDpt"), c.expected);
        EXPECT_EQ(value("Osc2", "PMDpt"), c.depth); // its own range is "PM coarse"
        // Exact comparison is sound here: halving 80 or -30 loses no bits in a float.
        const bool repaired = c.expected != c.depth;
        EXPECT_EQ(log.contains("Quintar_ModOsc::receiveMessage setting PhaseModDepth to"),
                  repaired);
        if (repaired)
        {
            EXPECT_FALSE(owner.hostCalls.empty()); // the change is reported on
        }
    }
}

TEST_F(OscParameters, OtherMessagesAndLaterRevisionsLeaveTheDepth)
{
    set("Osc1", "PMRes", 4.0f);
    set("Osc1", "PMDpt", 80.0f);
    // Message 88 carries a revision that would cause halving under kStateRead, so the message
    // number alone must stop it. The second revision is the largest unsigned value; read as signed
    // it would be -1 and compare below 2402.
    owner.host.broadcast(nullptr, 0, 88, 2402, nullptr);
    owner.host.broadcast(nullptr, 0, AM_Msg::kStateRead, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(value("Osc1", "PMDpt"), 80.0f);
}

} // namespace

namespace
{

// In the voice circuit the voice gets eight copies of its state, each
// aligned for the decimators and each with its reset request set by set-up.
TEST(OscInVoiceCircuit, EveryVoiceHasAnAlignedStateWithItsResetRequest)
{
    // Created before the circuit so that a misalignment warning logged during construction or
    // engage() is caught by the check near the end.
    qxr_test::LogCapture log;
    qxr_test::ParamTestOwner owner;
    auto* circuit = new AM_VoiceCircuit(&owner, 2);
    auto* osc = new Quintar_Osc(&owner);
    osc->add(new Quintar_ModOsc(&owner, "Osc1: Oscillator1", osc, 0));
    circuit->add(osc);
    owner.addToMainLoop(circuit);
    owner.engage();
    // The loop and the base address below depend on the voices being there, so a wrong count ends
    // the test at once.
    ASSERT_EQ(osc->getVoices(), AM_VoiceCircuit::kChildVoices);
    const auto* first = reinterpret_cast<const uint8_t*>(osc->getVoiceState(0));
    for (int32_t v = 0; v < osc->getVoices(); ++v)
    {
        const Quintar_OscVoiceState* state = osc->getVoiceState(v);
        ASSERT_NE(state, nullptr) << v;
        EXPECT_TRUE(AM_Polyphase::isAligned(state)) << v;
        // Neighbouring states lie one stride apart in bytes. The mask clears the two lowest bits
        // of the reported stride, so 1027 would count as 1024.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(state) - first,
                  static_cast<ptrdiff_t>(v) * (osc->getVoiceStride() & ~3))
            << v;
        EXPECT_EQ(state->resetRequest, 1u) << v;
        EXPECT_EQ(state->sourceTable[Quintar_OscSourceList::kCurrent], 1.0f) << v;
    }
    EXPECT_EQ(osc->getVoiceState(AM_VoiceCircuit::kChildVoices), nullptr);
    EXPECT_FALSE(log.contains("not 16-byte aligned"));
    float answer = 0.0f;
    // Voice 7 is the last of the eight, so the query finds a state there; voice 8 has none and is
    // refused.
    EXPECT_TRUE(osc->textRequest("GateOn V:7|M:8", &answer));
    EXPECT_FALSE(osc->textRequest("GateOn V:8|M:8", &answer));
}

} // namespace
