// The oscillator voice's source list: its 76 names, of which the selectors
// offer 75, and of those the ones the voice plays.
#include "OscTestRig.h"
#include "ProductPatchRig.h"
#include "modules/Quintar_OscSourceList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(OscSourceList, NamesTheEntriesInPresetOrder)
{
    struct Entry
    {
        int32_t index;
        const char* name;
    };
    const Entry entries[] = {
        {0, "none"},       {1, "Current"},   {4, "Osc1 raw wave"}, {8, "Osc1"},
        {19, "Multiple4"}, {27, "Lag2B"},    {31, "Seq16"},        {38, "Velocity"},
        {43, "XPress"},    {51, "LP18_2"},   {54, "Quantiser1"},   {55, "S&H1"},
        {56, "LFO1 Sqr"},  {59, "LFO2 Rnd"}, {65, "Filter4 BP"},   {70, "Key2"},
        {71, "n/a"},       {72, "Random"},   {74, "StackIndex"},   {75, "n/a"},
    };
    const AM_String32* names = Quintar_OscSourceList::names();
    for (const Entry& e : entries)
        EXPECT_STREQ(names[e.index].c_str(), e.name) << e.index;
    EXPECT_EQ(Quintar_OscSourceList::kEntries, 76);
    EXPECT_EQ(names[Quintar_OscSourceList::kOsc1].c_str(), std::string("Osc1"));
    EXPECT_EQ(names[Quintar_OscSourceList::kStackIndex].c_str(), std::string("StackIndex"));
}

TEST(OscSourceList, EveryNameFitsAndTheListHasNoOtherDuplicates)
{
    const AM_String32* names = Quintar_OscSourceList::names();
    for (int32_t i = 0; i < Quintar_OscSourceList::kEntries; ++i)
    {
        EXPECT_FALSE(names[i].empty()) << i;
        for (int32_t j = 0; j < i; ++j)
        {
            if (std::string(names[i].c_str()) == names[j].c_str())
            {
                EXPECT_TRUE(i == 75 && j == 71) << i << " repeats " << j;
            }
        }
    }
}

// Every selector over the voice's list, of the voice and of its children,
// ends at 74: the last entry can never be selected.
TEST(OscSourceList, SelectorsOfferTheFirst75Entries)
{
    qxr_test::OscRig rig(0);
    EXPECT_EQ(rig.osc->getSourceCount(), 75);
    EXPECT_EQ(rig.osc->getSourceNames(), Quintar_OscSourceList::names());
    std::vector<AM_AudioObject*> modules = rig.children();
    modules.push_back(rig.osc);
    int32_t selectors = 0;
    for (AM_AudioObject* module : modules)
    {
        for (int32_t i = 0; i < module->getParameterCount(); ++i)
        {
            const AM_String32* names = nullptr;
            if (module->getValueNames(i, &names) != 75)
                continue;
            ++selectors;
            EXPECT_EQ(names, Quintar_OscSourceList::names());
            const ParamInfo* info = module->getParameterInfo(i);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->minValue, 0.0f) << module->getName() << " " << i;
            EXPECT_EQ(info->maxValue, 74.0f) << module->getName() << " " << i;
        }
    }
    // 13 of the voice, 5 per oscillator, 5 per multiple, 5 of the filter, 2
    // of the lag.
    EXPECT_EQ(selectors, 13 + 2 * 5 + 2 * 5 + 5 + 2);
}

// What the editor offers for a selector over the voice's list is what the
// voice plays: a source the descriptor lets through stays set after a block,
// one it refuses is stored back as "none". The editor's menus offered every
// name, so a filter input set to "Osc3" showed "Osc3" while the voice
// played and saved "none". "LFO2 Tri" stays set but is not offered: the
// patch has no second LFO (see the test after this one).
TEST(OscSourceList, TheProductsSelectorsOfferTheSourcesTheVoicePlays)
{
    qxr_test::ProductRig rig;
    AM_AudioMan& m = *rig.manager;
    // A held note: the voice checks its selectors while it plays.
    rig.noteOn(69.0f);
    rig.play(512);
    int32_t selectors = 0;
    for (int32_t id = 0; id < m.getNumParameters(false); ++id)
    {
        const AM_String32* names = nullptr;
        if (m.getParameterValueStrings(id, &names, false) != Quintar_OscSourceList::kSelectable ||
            names != Quintar_OscSourceList::names())
            continue;
        const ParamInfo* info = m.getParamInfo(id, false);
        ASSERT_NE(info, nullptr);
        const AM_ModuleInfo* module = m.getModuleInfo(info->moduleIndex);
        ASSERT_NE(module, nullptr);
        ++selectors;
        std::string wrong;
        for (int32_t source = 0; source < Quintar_OscSourceList::kSelectable; ++source)
        {
            m.setParameterValue(id, static_cast<float>(source), false);
            rig.play(64, 64);
            const bool kept = m.getParameterValue(id, false) == static_cast<float>(source);
            const bool offered = kept && source != Quintar_OscSourceList::kLFO2Tri;
            if (offered != info->allowsValue(source))
                wrong += std::string(" ") + names[source].c_str() + (kept ? " (played)" : "");
        }
        m.setParameterValue(id, info->defaultValue, false);
        EXPECT_EQ(wrong, "") << module->shortName << ":" << info->shortName;
    }
    // The voice and its children, and the sequencer's snapshot source.
    EXPECT_EQ(selectors, 13 + 2 * 5 + 2 * 5 + 5 + 2 + 1);
}

// The voice reads "LFO2 Tri" four lanes after the LFO's triangle. The
// product's patch has one LFO, and that lane is the mapper's: an oscillator
// whose frequency modulation a user set to "LFO2 Tri" in the menu took a
// new pitch from the mapper's steps at every note instead of a vibrato. The
// menus of every selector over the voice's list now leave it out (as the
// patch bay does); a preset that stored it keeps it and plays as it did.
TEST(OscSourceList, TheMenusLeaveOutTheSecondLfoThePatchLacks)
{
    namespace S = Quintar_OscSourceList;
    qxr_test::ProductRig rig;
    AM_AudioMan& m = *rig.manager;
    EXPECT_EQ(m.findModSource("LFO2 Tri"), 0);
    const int32_t vibrato = m.findModSource("LFO1 Tri");
    ASSERT_GT(vibrato, 0);
    EXPECT_EQ(m.findModSource("MMap1"), vibrato + 4);

    int32_t selectors = 0;
    for (int32_t id = 0; id < m.getNumParameters(false); ++id)
    {
        const AM_String32* names = nullptr;
        if (m.getParameterValueStrings(id, &names, false) != S::kSelectable || names != S::names())
            continue;
        const ParamInfo* info = m.getParamInfo(id, false);
        ASSERT_NE(info, nullptr);
        ++selectors;
        EXPECT_FALSE(info->allowsValue(S::kLFO2Tri)) << info->shortName;
        EXPECT_TRUE(info->allowsValue(S::kLFO1Tri)) << info->shortName;
        EXPECT_TRUE(info->allowsValue(S::kMap1)) << info->shortName;
    }
    EXPECT_GT(selectors, 0);

    const int32_t fm = rig.id("Osc1", "FMSrc");
    rig.set("Osc1", "FMSrc", float{S::kLFO2Tri});
    rig.noteOn(69.0f);
    rig.play(1024, 64);
    EXPECT_EQ(m.getParameterValue(fm, false), float{S::kLFO2Tri});
}

} // namespace
