// The oscillator voice's child modules: where each keeps its values in the
// voice's block, the descriptor buffer and the selector maxima, the value
// lists, the labels, and indices outside their tables.
#include "OscTestRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using qxr_test::OscRig;

// The rig is built without a parameter block for the voice, so counts, labels, kinds and
// descriptors have to come from the child modules alone.
TEST(OscChildren, AreProxiesWithTheirCountsAndLabels)
{
    OscRig rig(0);
    struct Case
    {
        AM_AudioObject* module;
        const char* shortName;
        int32_t parameters;
        const char* label;
    };
    const Case cases[] = {
        {rig.osc1, "Osc1", 25, "OSC 1"},         {rig.osc2, "Osc2", 25, "OSC 2"},
        {rig.multi1, "Multi1", 8, "Multiple 1"}, {rig.multi2, "Multi2", 8, "Multiple 2"},
        {rig.filt1, "Filt1", 14, "Filter 1"},    {rig.lag1, "Lag1", 4, "Lag 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shortName);
        // The cast is unchecked. It holds because the module pointers in the cases are
        // Quintar_OscChild objects, so a new row has to name one too.
        auto* child = static_cast<Quintar_OscChild*>(c.module);
        EXPECT_STREQ(child->getShortName(), c.shortName);
        EXPECT_EQ(child->getParameterCount(), c.parameters);
        EXPECT_STREQ(child->getLabel(), c.label);
        EXPECT_TRUE(child->hasKind(AM_Kind::kAudioProxy));
        EXPECT_EQ(child->getChannels(), 2);
        EXPECT_EQ(child->getModulationOutputs(), 0);
        EXPECT_EQ(child->getSecondIndexCount(), 0);
        EXPECT_EQ(child->getStateSize(), 0);
        EXPECT_EQ(child->getParameterBlockSize(), 0);
        EXPECT_EQ(child->getVoice(), rig.osc);
        EXPECT_EQ(child->getParentObject(), rig.osc);
        EXPECT_EQ(child->getParameterInfo(-1), nullptr);
    }
    // For these children the count is also the first refused row. The lag differs: it offers 4
    // rows but holds 5, so its first refused row is 5.
    EXPECT_EQ(rig.osc1->getParameterInfo(25), nullptr);
    EXPECT_EQ(rig.multi1->getParameterInfo(8), nullptr);
    EXPECT_EQ(rig.filt1->getParameterInfo(14), nullptr);
    EXPECT_EQ(rig.lag1->getParameterInfo(5), nullptr);
    // The lag's fifth row is in its table, though not offered.
    ASSERT_NE(rig.lag1->getParameterInfo(4), nullptr);
    EXPECT_STREQ(rig.lag1->getParameterInfo(4)->shortName, "Label");
}

// Addresses are compared rather than values, so two swapped rows of the same type fail here even
// while both fields still hold equal numbers.
TEST(OscChildren, KeepTheirValuesInTheEntryOfTheirIndex)
{
    OscRig rig;
    const Quintar_OscParams& p = rig.params();
    for (int32_t index : {0, 1})
    {
        SCOPED_TRACE(index);
        AM_AudioObject* osc = index == 0 ? static_cast<AM_AudioObject*>(rig.osc1) : rig.osc2;
        AM_AudioObject* multi = index == 0 ? static_cast<AM_AudioObject*>(rig.multi1) : rig.multi2;
        const int i = index;
        // The position in this list is the row number given to getParameterPointer, so the order
        // must follow the parameter rows. It covers rows 0 to 23; row 24, the label, lives in the
        // child and is checked further down.
        const std::vector<const void*> oscFields = {
            &p.TuneModus[i],   &p.Tune[i],         &p.FineTuneType[i],   &p.FineTune[i],
            &p.Phase[i],       &p.PhaseReset[i],   &p.PhaseModSrc[i],    &p.PhaseModDepth[i],
            &p.PhaseModRes[i], &p.FreqModSrc[i],   &p.FreqModDepth[i],   &p.FreqModRes[i],
            &p.Volume[i],      &p.VolumeModSrc[i], &p.VolumeModDepth[i], &p.PDWave1[i],
            &p.PDWave2[i],     &p.PDValue[i],      &p.PDModSrc[i],       &p.PDModDepth[i],
            &p.FractalType[i], &p.FractalValue[i], &p.FractalModSrc[i],  &p.FractalModDepth[i],
        };
        for (size_t row = 0; row < oscFields.size(); ++row)
            EXPECT_EQ(osc->getParameterPointer(static_cast<int32_t>(row)), oscFields[row]) << row;
        const std::vector<const void*> multiFields = {&p.Input1[i], &p.Input2[i], &p.InputRM[i],
                                                      &p.Input3[i], &p.Input4[i], &p.Gain12[i],
                                                      &p.Gain34[i]};
        for (size_t row = 0; row < multiFields.size(); ++row)
            EXPECT_EQ(multi->getParameterPointer(static_cast<int32_t>(row)), multiFields[row])
                << row;
    }
    // The filter's label sits at row 12, inside the table, and ResModDepth follows it at row 13.
    // Code that takes the last row for the label would be wrong for this child.
    const std::vector<const void*> filterFields = {
        &p.Input[0],           &p.InputB[0],        &p.InputGain[0],   &p.Cutoff[0],
        &p.FreqModSrc1[0],     &p.FreqModDepth1[0], &p.FreqModSrc2[0], &p.FreqModDepth2[0],
        &p.KeyFollow[0],       &p.Resonance[0],     &p.ResCVSrc[0],    &p.DCBlock[0],
        rig.filt1->getLabel(), &p.ResModDepth[0],
    };
    for (size_t row = 0; row < filterFields.size(); ++row)
        EXPECT_EQ(rig.filt1->getParameterPointer(static_cast<int32_t>(row)), filterFields[row])
            << row;
    // The lag's pairs read flat: entries 2 x index and 2 x index + 1.
    const auto* inputs = reinterpret_cast<const int32_t*>(p.LagInputs);
    const auto* times = reinterpret_cast<const float*>(p.LagTimes);
    EXPECT_EQ(rig.lag1->getParameterPointer(0), &inputs[0]);
    EXPECT_EQ(rig.lag1->getParameterPointer(1), &inputs[1]);
    EXPECT_EQ(rig.lag1->getParameterPointer(2), &times[0]);
    EXPECT_EQ(rig.lag1->getParameterPointer(3), &times[1]);
    EXPECT_EQ(rig.lag1->getParameterPointer(4), rig.lag1->getLabel());
    // A second lag on the same voice shows the stride of the flat pairs: with index 1 its rows 0
    // and 1 are entries 2 and 3, and row 3 is times[3].
    Quintar_Lag second(&rig.owner, "Lag2: Lag2", rig.osc, 1);
    EXPECT_EQ(second.getParameterPointer(0), &inputs[2]);
    EXPECT_EQ(second.getParameterPointer(3), &times[3]);

    EXPECT_EQ(rig.osc1->getParameterPointer(24), rig.osc1->getLabel());
    EXPECT_EQ(rig.multi2->getParameterPointer(7), rig.multi2->getLabel());
    for (AM_AudioObject* child : rig.children())
    {
        // The probe is count + 1 and not count, because the lag still answers row 4, its own
        // count, with its label. Row 5 is the first without a pointer there.
        EXPECT_EQ(child->getParameterPointer(child->getParameterCount() + 1), nullptr);
        EXPECT_EQ(child->getParameterPointer(-1), nullptr);
    }
}

// getParameterPointer returns an untyped address, so the caller must cast to the type of the
// field: float for gains and depths, int32_t for sources. The checks on the other index show that
// a write stays within its own entry.
TEST(OscChildren, WriteThroughThePointerReachesTheVoiceBlock)
{
    OscRig rig;
    *static_cast<float*>(rig.multi2->getParameterPointer(qxr_test::OscMultiple::kGain12)) = 42.0f;
    *static_cast<float*>(rig.filt1->getParameterPointer(qxr_test::OscFilter::kResModDepth)) =
        -12.5f;
    *static_cast<int32_t*>(rig.osc2->getParameterPointer(Quintar_ModOsc::kPhaseModSrc)) = 74;
    EXPECT_EQ(rig.params().Gain12[1], 42.0f);
    EXPECT_EQ(rig.params().Gain12[0], 0.0f);
    EXPECT_EQ(rig.params().ResModDepth[0], -12.5f);
    EXPECT_EQ(rig.params().PhaseModSrc[1], 74);
    EXPECT_EQ(rig.params().PhaseModSrc[0], 0);
}

// A descriptor from the oscillator is valid only until the next getParameterInfo call on the same
// child, as both calls fill one buffer. After the second call the pointer kept in first reads
// "Vol" with maximum 100, so a caller that needs two rows at once must copy the first.
TEST(OscChildren, SelectorCopiesReport74AndTheNextCallOverwritesTheBuffer)
{
    OscRig rig(0);
    ParamInfo* first = rig.osc1->getParameterInfo(Quintar_ModOsc::kPhaseModSrc);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->shortName, "PMSrc");
    EXPECT_EQ(first->maxValue, 74.0f);
    EXPECT_EQ(first->ParamID, 6u);
    ParamInfo* second = rig.osc1->getParameterInfo(Quintar_ModOsc::kVolume);
    EXPECT_EQ(second, first);
    EXPECT_STREQ(first->shortName, "Vol");
    EXPECT_EQ(first->maxValue, 100.0f);

    // The multiple copies its inputs only; from row 5 on it hands out the
    // static rows.
    ParamInfo* input = rig.multi1->getParameterInfo(0);
    // This call leaves the buffer alone, so input still reads "In1A" afterwards. The static row
    // has one address for both multiples, while the last check shows that each multiple has a
    // buffer of its own.
    ParamInfo* gain = rig.multi1->getParameterInfo(5);
    EXPECT_NE(input, gain);
    EXPECT_EQ(rig.multi2->getParameterInfo(5), gain);
    EXPECT_STREQ(input->shortName, "In1A");
    EXPECT_EQ(input->maxValue, 74.0f);
    EXPECT_NE(rig.multi1->getParameterInfo(0), rig.multi2->getParameterInfo(0));
}

// The list of row 16 starts with "Same", which shifts the shapes by one against row 15: Square is
// value 1 in row 15 but value 2 in row 16. Code that turns the second choice into a shape has to
// subtract 1.
TEST(OscChildren, ValueListsOfTheOscillator)
{
    OscRig rig(0);
    struct Case
    {
        int32_t row;
        int32_t count;
        std::vector<const char*> names; // the names offered
    };
    const Case cases[] = {
        {0, 5, {"Semitone", "Overtone", "Undertone", "Hertz", "Clocked"}},
        {2, 4, {"Cents", "5 Hertz", "Beats", "Multiply"}},
        {5, 3, {"random", "gate", "catch"}},
        {8,
         7,
         {"PM fine", "PM medium", "PM coarse", "lin 100Hz", "lin 1kHz", "rel fine", "rel coarse"}},
        {11, 3, {"Cents", "5 Semi", "50 Semi"}},
        {15, 8, {"Saw", "Square", "Impulse", "2Pulse", "HalfSaw", "Res I", "Res II", "Res III"}},
        {16,
         9,
         {"Same", "Saw", "Square", "Impulse", "2Pulse", "HalfSaw", "Res I", "Res II", "Res III"}},
        {20, 4, {"off", "Saw", "Tri", "Max"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        const AM_String32* names = nullptr;
        // The count is asserted and not just expected, because the loop below reads through names,
        // which stays null if no list is handed out.
        ASSERT_EQ(rig.osc2->getValueNames(c.row, &names), c.count);
        for (size_t k = 0; k < c.names.size(); ++k)
            EXPECT_STREQ(names[k].c_str(), c.names[k]);
    }
    // These are the five modulation source rows of the oscillator: phase, frequency, volume,
    // distortion and fractal. Their 75 names have indices 0 to 74, which agrees with the selector
    // maximum of 74.
    for (int32_t row : {6, 9, 13, 18, 22})
    {
        const AM_String32* names = nullptr;
        EXPECT_EQ(rig.osc1->getValueNames(row, &names), 75) << row;
        EXPECT_STREQ(names[74].c_str(), "StackIndex");
    }
    // Numeric rows, the label row 24 and row 25 past the table have no list. They answer 0 and
    // accept a null output pointer.
    for (int32_t row : {1, 3, 4, 7, 24, 25})
        EXPECT_EQ(rig.osc1->getValueNames(row, nullptr), 0) << row;
}

// Without a voice the child keeps its descriptors and its label, but a selector's maximum falls to
// 0 and its list is empty. A bad index leaves the voice in place and still yields no storage, so
// callers must check the pointer for null in both cases.
TEST(OscChildren, WithoutAVoiceOrWithABadIndexThereIsNoStorage)
{
    // The capture is set up before the modules, so that a line written during their construction
    // is caught as well as one written by a later call.
    qxr_test::LogCapture log;
    qxr_test::OscTestOwner owner;
    Quintar_ModOsc orphan(&owner, "Osc9: Orphan", nullptr, 0);
    EXPECT_EQ(orphan.getParameterPointer(Quintar_ModOsc::kTune), nullptr);
    EXPECT_EQ(orphan.getParameterInfo(Quintar_ModOsc::kPhaseModSrc)->maxValue, 0.0f);
    EXPECT_EQ(orphan.getValueNames(Quintar_ModOsc::kPhaseModSrc, nullptr), 0);
    EXPECT_EQ(orphan.getParameterPointer(Quintar_ModOsc::kLabel), orphan.getLabel());

    OscRig rig;
    Quintar_Lag lag(&owner, "Lag3: Lag3", rig.osc, 2);
    qxr_test::OscFilter filter(&owner, "Filt5: Filter5", rig.osc, 4);
    EXPECT_EQ(lag.getParameterPointer(Quintar_Lag::kAttack), nullptr);
    EXPECT_EQ(filter.getParameterPointer(0), nullptr);
    EXPECT_TRUE(log.contains("ERROR: Lag3: Lag3 has index 2, outside 0 .. 1"));
    EXPECT_TRUE(log.contains("ERROR: Filt5: Filter5 has index 4, outside 0 .. 3"));
}

TEST(OscChildren, LagsCountTheirLiveObjects)
{
    // The counter is shared by the whole process, so the test compares with the count at its start
    // instead of 0. The inner scope destroys the rig, and its one lag with it, before the second
    // reading.
    const int32_t before = Quintar_Lag::liveCount();
    {
        OscRig rig(0);
        EXPECT_EQ(Quintar_Lag::liveCount(), before + 1);
    }
    EXPECT_EQ(Quintar_Lag::liveCount(), before);
}

} // namespace
