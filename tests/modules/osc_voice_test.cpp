// The oscillator voice module: construction, where its parameters live,
// set-up, reset, the gate hook, the sequencer gates and the "GateOn" query.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "OscTestRig.h"
#include "modules/Quintar_OscCall.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace
{

using qxr_test::OscRig;

// The live count is shared by the whole class, so it is compared with the value taken before, not
// with a fixed number. The inner block ends the rig's life, and the count must then be back where
// it was.
TEST(OscVoice, ConstructorSetsTheCountsAndKindBitsAndCountsLiveObjects)
{
    const int32_t before = Quintar_Osc::liveCount();
    {
        // With 0 the rig lays out no voice memory, which is enough for what the constructor alone
        // sets.
        OscRig rig(0);
        Quintar_Osc& osc = *rig.osc;
        EXPECT_STREQ(osc.getName(), "PhsIV: QuintarXR");
        EXPECT_STREQ(osc.getShortName(), "PhsIV");
        // Masking first lets the object carry further kind bits; only bits 4, 18 and 26 are
        // required here.
        EXPECT_EQ(osc.getKind() & 0x4040010u, 0x4040010u);
        EXPECT_TRUE(osc.hasKind(AM_Kind::kAudioObject));
        EXPECT_EQ(osc.getParameterCount(), 37);
        EXPECT_EQ(osc.getChannels(), 2);
        EXPECT_EQ(osc.getModulationOutputs(), 2);
        EXPECT_EQ(osc.getSecondIndexCount(), 2);
        EXPECT_EQ(osc.getStateSize(), static_cast<int32_t>(sizeof(Quintar_OscVoiceState)));
        EXPECT_EQ(osc.getParameterBlockSize(), static_cast<int32_t>(sizeof(Quintar_OscParams)));
        EXPECT_EQ(Quintar_Osc::liveCount(), before + 1);
    }
    EXPECT_EQ(Quintar_Osc::liveCount(), before);
}

TEST(OscVoice, ReportsCV1AndCV2AsSourcesOfKind3)
{
    OscRig rig(0);
    for (int32_t n : {0, 1})
    {
        AM_ModSourceInfo entry{};
        rig.osc->getModSourceName(n, &entry);
        EXPECT_STREQ(entry.name, n == 0 ? "CV1" : "CV2");
        // The kind sits in bits 16 to 19 of the flags: 0x30000 shifted right by 16 and masked with
        // 0xF gives 3. The entry starts zeroed, so the value must come from the call.
        EXPECT_EQ((entry.flags >> 16) & 0xF, 3u);
        EXPECT_EQ(entry.count, 1u);
    }
}

TEST(OscVoice, ParameterInfoIsNullOutsideTheTable)
{
    OscRig rig(0);
    // With 37 parameters the valid indices are 0 to 36, so 37 is the first one past the end. The
    // last entry is asserted because the line after it dereferences the pointer.
    EXPECT_EQ(rig.osc->getParameterInfo(-1), nullptr);
    EXPECT_EQ(rig.osc->getParameterInfo(37), nullptr);
    EXPECT_EQ(rig.osc->getParameterInfo(1000), nullptr);
    ASSERT_NE(rig.osc->getParameterInfo(36), nullptr);
    EXPECT_STREQ(rig.osc->getParameterInfo(36)->shortName, "Cmap");
}

TEST(OscVoice, ParametersLiveInTheirFieldsOfTheBlockAndTheObject)
{
    OscRig rig;
    Quintar_OscParams& p = rig.params();
    Quintar_Osc& osc = *rig.osc;
    // Addresses are compared, not values, so two parameters swapped in the lookup are found even
    // when both hold the same number. Entries 22 and 36 are texts kept in the object itself; the
    // others point into the voice's parameter block.
    const std::pair<int32_t, const void*> fields[] = {
        {0, &p.KeySource},
        {1, &p.VibratoSrc},
        {2, &p.Vibrato},
        {3, &p.VelocitySource},
        {4, &p.Quantiser1},
        {5, &p.Quantiser1Src},
        {6, &p.OutputSource1},
        {7, &p.OutputSource2},
        {8, &p.CVSource1},
        {9, &p.CVSource2},
        {10, &p.FilterLink},
        {11, &p.FilterSat},
        {12, &p.Quality},
        {13, &p.InverterSource1},
        {14, &p.InverterSource2},
        {15, &p.RectifierSource1},
        {16, &p.RectifierSource2},
        {17, &p.FilterHP},
        {18, &p.FilterPreShape},
        {19, &p.TempFilterTune},
        {20, &p.SampleHoldSrc1},
        {21, &p.SampleHoldTrg1},
        {22, osc.getWireSequence()},
        {23, &p.Map[0]},
        {24, &p.Map[1]},
        {25, &p.Map[2]},
        {26, &p.Map[3]},
        {27, &p.ModMap1Source},
        {28, &p.ModMap2Source},
        {29, &p.Ramp1Source},
        {30, &p.Ramp2Source},
        {31, &p.OutputSource1B},
        {32, &p.OutputSource2B},
        {33, &p.RandomSource},
        {34, &p.AlternateSource},
        {35, &p.StackSource},
        {36, osc.getWireColorMap()},
    };
    for (const auto& [index, field] : fields)
        EXPECT_EQ(osc.getParameterPointer(index), field) << index;
    EXPECT_EQ(osc.getParameterPointer(37), nullptr);
    EXPECT_EQ(osc.getParameterPointer(-1), nullptr);
}

TEST(OscVoice, WithoutABlockOnlyTheTextFieldsHaveStorage)
{
    // Without laid-out memory there is no block, so a parameter stored there has no address. The
    // two texts belong to the object and can be reached before layout.
    OscRig rig(0);
    EXPECT_EQ(rig.osc->getParameterPointer(Quintar_Osc::kOutSrc1), nullptr);
    EXPECT_NE(rig.osc->getParameterPointer(Quintar_Osc::kWireSequence), nullptr);
    EXPECT_NE(rig.osc->getParameterPointer(Quintar_Osc::kWireColorMap), nullptr);
}

TEST(OscVoice, ValueListsNameSourcesFilterLinkAndMaps)
{
    OscRig rig(0);
    struct Case
    {
        int32_t index;
        int32_t count;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {Quintar_Osc::kOutSrc1, 75, "none", "Current"},
        {Quintar_Osc::kSHTrg1, 75, "none", "Current"},
        {Quintar_Osc::kFilterLink, 3, "Cutoff", "Offset"},
        {Quintar_Osc::kMap1, 2, "Cosine", "TapMap1"},
        {Quintar_Osc::kMap4, 2, "Cosine", "TapMap1"},
    };
    for (const Case& c : cases)
    {
        const AM_String32* names = nullptr;
        // The count is asserted before the names are read, because a count of 0 would leave the
        // pointer null.
        ASSERT_EQ(rig.osc->getValueNames(c.index, &names), c.count) << c.index;
        EXPECT_STREQ(names[0].c_str(), c.first);
        EXPECT_STREQ(names[1].c_str(), c.second);
    }
    const AM_String32* maps = nullptr;
    rig.osc->getValueNames(Quintar_Osc::kMap2, &maps);
    EXPECT_STREQ(maps[2].c_str(), "TapMap2"); // held, not offered
    // The condition of ?: is evaluated before the chosen operand, so the call has already stored
    // the filter link list in maps when maps[2] is read. With another count the empty text is
    // compared and the check fails without reading the array.
    EXPECT_STREQ(rig.osc->getValueNames(Quintar_Osc::kFilterLink, &maps) == 3 ? maps[2].c_str()
                                                                              : "",
                 "Spread");
    // These indices have no value list and return 0, which must also work with a null output
    // pointer. Index 12 is Quality: its two names are reached through qualityNames() instead.
    for (int32_t index : {0, 2, 11, 12, 18, 22, 27, 36, 37, -1})
        EXPECT_EQ(rig.osc->getValueNames(index, nullptr), 0) << index;
    EXPECT_STREQ(Quintar_Osc::qualityNames()[0].c_str(), "Good");
    EXPECT_STREQ(Quintar_Osc::qualityNames()[1].c_str(), "High");
}

TEST(OscVoice, SetupWritesTheFixedBusesAndRequestsAResetOfEveryVoice)
{
    // Laying out the memory runs set-up; message 12 has given the voice no
    // lanes yet, so the CV bus is 0.
    OscRig rig;
    Quintar_OscParams& p = rig.params();
    EXPECT_EQ(p.CVOutputBus, 0);
    EXPECT_EQ(p.EnvelopeBus, 13);
    EXPECT_EQ(p.ModWheelBus, 1);
    EXPECT_EQ(p.PitchWheelBus, 2);
    EXPECT_EQ(p.BreathBus, 3);
    EXPECT_EQ(p.XPressBus, 4);
    EXPECT_EQ(p.GateBus, 5);
    EXPECT_EQ(p.PressureBus, 1);
    for (int32_t v = 0; v < 8; ++v)
        EXPECT_EQ(rig.osc->getVoiceState(v)->resetRequest, 1u) << v;

    // Message 12 passes a running lane counter through the modules. The voice takes two lanes for
    // its second indices, here 20 and 21, and leaves 22 for the next taker. The CV bus follows
    // only at the next setup(), which stores the first lane, 20.
    int32_t lanes = 20;
    rig.host.broadcast(nullptr, 0, AM_Msg::kSecondIndices, 0, &lanes);
    EXPECT_EQ(lanes, 22);
    // The pressure bus is the velocity source plus one: 7 gives 8, and the unwired 0 gave the 1
    // checked above.
    p.VelocitySource = 7;
    rig.osc->setup(&rig.owner.context);
    EXPECT_EQ(p.CVOutputBus, 20);
    EXPECT_EQ(p.PressureBus, 8);
}

TEST(OscVoice, VoiceStatesAreAlignedAndApart)
{
    OscRig rig;
    const auto* first = reinterpret_cast<const uint8_t*>(rig.osc->getVoiceState(0));
    for (int32_t v = 0; v < 8; ++v)
    {
        const Quintar_OscVoiceState* state = rig.osc->getVoiceState(v);
        ASSERT_NE(state, nullptr);
        // Inner members are checked as well as the state's start: SIMD loads need these buffers on
        // 16-byte boundaries, so both the spacing of the states and the offsets inside the struct
        // must keep to them.
        EXPECT_TRUE(AM_Polyphase::isAligned(state->oversampled));
        EXPECT_TRUE(AM_Polyphase::isAligned(&state->decimator[1]));
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(state) - first, v * rig.stateBytes);
    }
    EXPECT_EQ(rig.osc->getVoiceState(8), nullptr);
    EXPECT_EQ(rig.osc->getVoiceState(-1), nullptr);
}

TEST(OscVoice, ResetRequestsEveryVoiceAndCopiesTheTapMaps)
{
    OscRig rig;
    // The block takes over the pointers and not the contents, so the checks below compare
    // addresses. Both tables are all zeros and could not be told apart by value.
    const float tableA[4] = {}, tableB[4] = {};
    rig.osc->setTapMap(0, tableA);
    rig.osc->setTapMap(1, tableB);
    // Set-up has already requested a reset of each voice, so the requests are cleared first;
    // otherwise the checks would pass even if reset() did nothing.
    for (int32_t v = 0; v < 8; ++v)
        rig.osc->getVoiceState(v)->resetRequest = 0;
    rig.params().VelocitySource = 6;
    rig.osc->reset();
    for (int32_t v = 0; v < 8; ++v)
    {
        const Quintar_OscVoiceState* state = rig.osc->getVoiceState(v);
        EXPECT_EQ(state->resetRequest, 1u) << v;
        EXPECT_EQ(state->sourceTable[Quintar_OscSourceList::kCurrent], 1.0f) << v;
    }
    EXPECT_EQ(rig.params().TapMapTable[0], tableA);
    EXPECT_EQ(rig.params().TapMapTable[1], tableB);
    // The velocity bus wired after set-up moves the pressure bus with it.
    EXPECT_EQ(rig.params().PressureBus, 7);
}

// The expected catch phases come from the generator's definition: y := y +
// 859219139, x := (x XOR 0x8C52F) + y, the float of the low 23 bits of x with
// the exponent of 1.0, minus 1.
TEST(OscVoice, ResetDrawsTheCatchPhasesFromTheModuleGenerator)
{
    OscRig rig;
    // The words are set after the rig is built, so that draws made during its layout cannot shift
    // the sequence.
    rig.osc->setRandomWords(0, 0);
    rig.osc->reset();
    uint32_t x = 0, y = 0;
    for (int32_t lane = 0; lane < 4; ++lane)
    {
        // The order matters: y advances first and x then uses the new y. From 0 and 0 the first
        // step gives y = 859219139 and x = 859793906; the low 23 bits of x are 4155890, which over
        // 8388608 is about 0.4954. The unsigned sums wrap at 32 bits by definition.
        y += 859219139u;
        x = (x ^ 0x8C52Fu) + y;
        const float expected = std::bit_cast<float>((x & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
        EXPECT_EQ(rig.osc->getCatchPhase(lane), expected) << lane;
        EXPECT_GE(rig.osc->getCatchPhase(lane), 0.0f);
        EXPECT_LT(rig.osc->getCatchPhase(lane), 1.0f);
    }
    // Matching end words show that reset() made just these four draws, one for each lane, and left
    // the generator ready for the next.
    uint32_t wordX = 0, wordY = 0;
    rig.osc->getRandomWords(&wordX, &wordY);
    EXPECT_EQ(wordX, x);
    EXPECT_EQ(wordY, y);
}

// Stands for the filter calibration: answers what it is told and counts.
class CalibratingOsc : public Quintar_Osc
{
public:
    using Quintar_Osc::Quintar_Osc;
    // Keeps the rate of each call and returns the preset answer without building a table, so the
    // tests can see whether and with what rate the base class asks.
    bool calibrate(float inSampleRate) override
    {
        rates.push_back(inSampleRate);
        return answer;
    }
    std::vector<float> rates;
    bool answer = true;
};

TEST(OscVoice, ResetRecalibratesAboveTheMinimumRateAndAnnouncesANewTable)
{
    struct Case
    {
        float rate;
        bool answer;
        size_t calls;
        bool message16;
    };
    // For reset() the limit is exclusive: at exactly 36000 calibrate is not called. Message 16
    // needs a call that also returned true, so the second row calls once and sends nothing.
    const Case cases[] = {
        {44100.0f, true, 1, true},
        {44100.0f, false, 1, false},
        {36000.0f, true, 0, false},
        {22050.0f, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // The parts are put together by hand because the test needs the overriding class as its
        // oscillator. Osc and recorder share one host, which carries the announcement from one to
        // the other.
        qxr_test::OscTestOwner owner;
        AM_ObjectHost host(8);
        qxr_test::MessageRecorder recorder;
        CalibratingOsc osc(&owner);
        osc.setHost(&host);
        recorder.setHost(&host);
        // The rate must be in the owner's context before reset(), which takes it from there.
        owner.context.setSampleRate(c.rate);
        osc.answer = c.answer;
        osc.reset();
        EXPECT_EQ(osc.rates.size(), c.calls);
        if (c.calls)
        {
            EXPECT_EQ(osc.rates[0], c.rate);
        }
        // The test for an empty list comes first, so the first element is not read when nothing
        // was sent.
        const bool sent = !recorder.received.empty() && recorder.received[0].number == 16;
        EXPECT_EQ(sent, c.message16);
        osc.setHost(nullptr);
        recorder.setHost(nullptr);
    }
}

// From 36000 on through calibrate; below, the table is built for the rate
// itself, with the corrections of 36000 (calibrate refuses such a rate).
TEST(OscVoice, ProcessFunctionChoiceCalibratesForTheContextRate)
{
    qxr_test::OscTestOwner owner;
    CalibratingOsc osc(&owner);
    alignas(16) Quintar_OscParams block{};
    uint8_t* paramCursor = reinterpret_cast<uint8_t*>(&block);
    // The state buffer is static to keep a large array off the stack, and 16 spare bytes leave
    // room for alignment.
    alignas(16) static uint8_t state[sizeof(Quintar_OscVoiceState) + 16];
    uint8_t* stateCursor = state;
    // The parameter and state sizes are worked out before assignMemory, which hands the module its
    // places in the two buffers.
    AM_AudioObject::computeParamSize(&osc);
    AM_AudioObject::computeStateSize(&osc);
    osc.assignMemory(stateCursor, paramCursor, &owner.context);

    AM_ProcessContext context;
    // Below 36000 the block records the rate itself and still counts as calibrated, though
    // calibrate was not called.
    context.setSampleRate(22050.0);
    EXPECT_NE(osc.getProcessFunction(&context), nullptr);
    EXPECT_TRUE(osc.rates.empty());
    EXPECT_EQ(block.CalibratedSampleRate, 22050.0f);
    EXPECT_EQ(block.Uncalibrated, 0);
    context.setSampleRate(96000.0);
    osc.getProcessFunction(&context);
    ASSERT_EQ(osc.rates.size(), 1u);
    EXPECT_EQ(osc.rates.back(), 96000.0f);
    // Half a hertz is too low for a table: calibrate is not called, so the count stays at 1, and
    // the block is marked uncalibrated.
    context.setSampleRate(0.5);
    osc.getProcessFunction(&context);
    EXPECT_EQ(osc.rates.size(), 1u);
    EXPECT_EQ(block.Uncalibrated, 1);
}

TEST(OscVoice, SequenceGatesSendOnlyChanges)
{
    OscRig rig;
    auto& sent = rig.recorder.received;
    // The arguments are on or off, voice, and segment; the result tells whether the gate changed.
    // The message carries the voice as its argument and the segment as a bit, so segment 2 gives
    // mask 1 << 2 = 4. Message 80 opens a gate and 81 closes it.
    EXPECT_TRUE(rig.osc->setSequenceGate(true, 3, 2));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].number, 80u);
    EXPECT_EQ(sent[0].argument, 3u);
    EXPECT_EQ(sent[0].mask, 4u);
    EXPECT_EQ(rig.osc->getVoiceState(3)->sequenceGates[2], 1);

    // The gate is already open, so the call returns false and sends no second message.
    EXPECT_FALSE(rig.osc->setSequenceGate(true, 3, 2));
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(rig.osc->setSequenceGate(false, 3, 2));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].number, 81u);
    EXPECT_EQ(sent[1].mask, 4u);
    EXPECT_TRUE(rig.osc->setSequenceGate(true, 0, 3));
    EXPECT_EQ(sent.back().mask, 8u);

    // Each pair has one index just outside voices 0 to 7 or segments 0 to 3. Such a call must
    // return false before a state is touched, and the message count stays at 3.
    for (auto [voice, segment] : {std::pair{8, 0}, {-1, 0}, {0, 4}, {0, -1}})
        EXPECT_FALSE(rig.osc->setSequenceGate(true, voice, segment)) << voice << " " << segment;
    EXPECT_EQ(sent.size(), 3u);
}

TEST(OscVoice, NoteStartClosesTheVoiceSequencerGatesAndRequestsItsReset)
{
    OscRig rig;
    rig.osc->setSequenceGate(true, 2, 0);
    rig.osc->setSequenceGate(true, 2, 3);
    rig.osc->setSequenceGate(true, 5, 1);
    // Set-up left the reset requests at 1 and opening the gates sent messages; both are cleared so
    // that what follows can come only from the gate events.
    for (int32_t v = 0; v < 8; ++v)
        rig.osc->getVoiceState(v)->resetRequest = 0;
    rig.recorder.received.clear();

    int32_t voice = 2;
    int32_t kind = AM_GateEvent::kRelease;
    float velocity = 0.5f, pitch = 60.0f;
    // The hook receives the address of each argument as an integer. The lambda captures by
    // reference, so changing kind or voice between calls changes what the hook reads.
    auto send = [&]
    {
        rig.osc->handleGateEvent(
            reinterpret_cast<uintptr_t>(&voice), reinterpret_cast<uintptr_t>(&kind),
            reinterpret_cast<uintptr_t>(&velocity), reinterpret_cast<uintptr_t>(&pitch),
            reinterpret_cast<uintptr_t>(&rig.owner.context));
    };
    // Release, fast release and continue must leave the sequencer gates open and request no reset;
    // only a start does both.
    for (int32_t other :
         {AM_GateEvent::kRelease, AM_GateEvent::kFastRelease, AM_GateEvent::kContinue})
    {
        kind = other;
        send();
    }
    EXPECT_TRUE(rig.recorder.received.empty());
    EXPECT_EQ(rig.osc->getVoiceState(2)->resetRequest, 0u);

    kind = AM_GateEvent::kStart;
    send();
    // Only segments 0 and 3 were open, so two closing messages are sent, in segment order, with
    // masks 1 << 0 = 1 and 1 << 3 = 8.
    ASSERT_EQ(rig.recorder.received.size(), 2u);
    EXPECT_EQ(rig.recorder.received[0].number, 81u);
    EXPECT_EQ(rig.recorder.received[0].mask, 1u);
    EXPECT_EQ(rig.recorder.received[1].mask, 8u);
    EXPECT_EQ(rig.osc->getVoiceState(2)->resetRequest, 1u);
    EXPECT_EQ(rig.osc->getVoiceState(5)->sequenceGates[1], 1);
    EXPECT_EQ(rig.osc->getVoiceState(5)->resetRequest, 0u);

    voice = 9; // out of range: nothing to close or reset
    rig.recorder.received.clear();
    send();
    EXPECT_TRUE(rig.recorder.received.empty());
}

TEST(OscVoice, GateOnQueryAnswersTheSegmentOfTheMask)
{
    OscRig rig;
    // Each slot gets its own number, so an answer tells where it was read: voice 3, segment 1
    // holds 10 * 3 + 1 + 0.5 = 31.5.
    for (int32_t v = 0; v < 8; ++v)
        for (int32_t s = 0; s < 4; ++s)
            rig.osc->getVoiceState(v)->sequenceValues[s] = 10.0f * v + s + 0.5f;
    struct Case
    {
        const char* text;
        bool answered;
        float value;
    };
    // Masks 1, 2, 4 and 8 name segments 0 to 3. Mask 3 also answers segment 3, giving 73.5 for
    // voice 7, and mask 0 answers segment 0. A missing voice or mask counts as 0, so plain
    // "GateOn" reads 0.5.
    const Case cases[] = {
        {"GateOn V:0|M:4", true, 2.5f},
        {"GateOn V:0|M:8", true, 3.5f},
        {"GateOn V:0|M:1", true, 0.5f},
        {"GateOn V:3|M:2", true, 31.5f},
        {"GateOn V:7|M:3", true, 73.5f},
        {"GateOn V:7|M:0", true, 70.5f},
        {"GateOn V:5", true, 50.5f},
        {"GateOn", true, 0.5f},
        // Names no stored value: voices outside 0 .. 7, other masks.
        {"GateOn V:8|M:1", false, 0.0f},
        {"GateOn V:-1|M:1", false, 0.0f},
        {"GateOn V:4000000000|M:1", false, 0.0f},
        {"GateOn V:0|M:5", false, 0.0f},
        {"GateOn V:0|M:16", false, 0.0f},
        {"GateOn V:0|M:-4", false, 0.0f},
        {"Velocity", false, 0.0f},
        {"", false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The start value matches no stored value, so the comparison below also shows that a
        // refused query leaves the caller's variable unchanged.
        float answer = -99.0f;
        EXPECT_EQ(rig.osc->textRequest(c.text, &answer), c.answered);
        EXPECT_EQ(answer, c.answered ? c.value : -99.0f);
    }
    float answer = 0.0f;
    EXPECT_FALSE(rig.osc->textRequest(nullptr, &answer));
    EXPECT_FALSE(rig.osc->textRequest("GateOn V:0|M:1", nullptr));

    // Before layout there are no voice states, so even a well-formed query is refused.
    OscRig unlaid(0);
    EXPECT_FALSE(unlaid.osc->textRequest("GateOn V:0|M:1", &answer));
}

TEST(OscVoice, GatesAndQueriesAllocateNothingOnTheAudioThread)
{
    OscRig rig;
    // Room is reserved up front so that recording the eight messages does not itself allocate and
    // spoil the count.
    rig.recorder.received.reserve(64);
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        float answer = 0.0f;
        for (int32_t s = 0; s < 4; ++s)
            rig.osc->setSequenceGate(true, 1, s);
        // The note start closes the four gates just opened, which gives the second four of the
        // eight messages expected below.
        rig.osc->onGateEvent(1, AM_GateEvent::kStart);
        rig.osc->textRequest("GateOn V:1|M:8", &answer);
        rig.osc->textRequest("GateOn V:9|M:8", &answer);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(rig.recorder.received.size(), 8u);
}

TEST(OscVoice, PreShapeHookMapsTheRowsOfLaneZerosLastNote)
{
    OscRig rig(0);
    // The table and the filter trace are shared by the whole class, so what one instance does can
    // be seen by the next.
    Quintar_CutoffRow* rows = Quintar_Osc::preShapeTable();
    for (int32_t i = 0; i < Quintar_Osc::kPreShapeRows; ++i)
    {
        EXPECT_EQ(rows[i].note, 6.0f * i);
        EXPECT_EQ(rows[i].mapped, 6.0f * i);
        EXPECT_EQ(rows[i].coefficient, 0.0f);
    }
    Quintar_OscFilterTrace& trace = Quintar_Osc::filterTrace();
    // The traced note 60.0005 is slightly off row 10, whose note is 6 * 10 = 60, so the match must
    // allow a small tolerance. Setting an unrelated parameter first shows that only
    // kFilterPreShape copies the trace into the table.
    trace = Quintar_OscFilterTrace{60.0005f, 57.25f, 0.125f};
    rig.osc->setParameter(Quintar_Osc::kOutSrc1, 1.0f, 44100.0f);
    EXPECT_EQ(rows[10].mapped, 60.0f);
    rig.osc->setParameter(Quintar_Osc::kFilterPreShape, 1.0f, 44100.0f);
    for (int32_t i = 0; i < Quintar_Osc::kPreShapeRows; ++i)
    {
        EXPECT_EQ(rows[i].mapped, i == 10 ? 57.25f : 6.0f * i) << i;
        EXPECT_EQ(rows[i].coefficient, i == 10 ? 0.125f : 0.0f) << i;
    }
    // A new instance makes the table the identity again.
    OscRig another(0);
    EXPECT_EQ(rows[10].mapped, 60.0f);
    EXPECT_EQ(rows[10].coefficient, 0.0f);
    // The shared trace is put back to its empty state so that later tests do not start with this
    // note.
    trace = Quintar_OscFilterTrace{};
}

} // namespace

namespace
{

TEST(OscVoice, FinishingACallStartsOnlyTheLanesWithAStateThatIsNotFiniteAgain)
{
    OscRig rig(0);
    Quintar_OscVoiceState v{};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Lane 3 holds a value close to the largest float but still finite, so it must survive; size
    // alone is no reason to clear a lane.
    const float lag[4] = {0.5f, nan, 0.25f, 3.0e38f};
    for (int32_t L = 0; L < 4; ++L)
    {
        v.lanes.lag[L] = lag[L];
        // Each stage and lane gets a different value, so one copied from or cleared in the wrong
        // place is noticed. The eighths are exact in a float, which allows plain equality below.
        for (int32_t i = 0; i < 6; ++i)
            v.lanes.filter[i][L] = 0.125f * static_cast<float>(i + 1) - static_cast<float>(L);
    }
    v.lanes.filter[4][2] = -inf; // lane 2: only one filter stage broken
    Quintar_OscVoice::Call call{};
    call.v = &v;
    call.osc = rig.osc;
    Quintar_OscVoice::finishCall(call);
    for (int32_t L = 0; L < 4; ++L)
    {
        // One bad value clears the lag and all six filter stages of its lane: the NaN lag clears
        // lane 1, the infinite stage clears lane 2. Lanes 0 and 3 must come through unchanged.
        const bool cleared = L == 1 || L == 2;
        // Comparing bit patterns is stricter than comparing floats: a cleared lag must be positive
        // zero, while -0.0f would pass an ordinary equality test.
        EXPECT_EQ(std::bit_cast<uint32_t>(v.lanes.lag[L]),
                  cleared ? 0u : std::bit_cast<uint32_t>(lag[L]))
            << L;
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(v.lanes.filter[i][L],
                      cleared ? 0.0f : 0.125f * static_cast<float>(i + 1) - static_cast<float>(L))
                << L << " " << i;
    }
}

} // namespace
