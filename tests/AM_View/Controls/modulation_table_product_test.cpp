// The modulation table over the product's engine: which of the patch's
// selectors it lists as routings of the watched source, and that the
// routings it makes are kept by the preset.
#include "AM_View/AM_View_ModulationTable.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "presets/AM_PresetLoading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class ModulationTableOverTheProduct : public qxr_test::ControlsRig
{
protected:
    AM_View_ModulationTable& watching(const char* source)
    {
        auto* t = static_cast<AM_View_ModulationTable*>(
            AM_View_ModulationTable::create(&viewMan(), {0, 0, 430, 200}));
        pane->addChild(t, kAllLayers, false);
        t->setEditMode(false);
        t->setProperty("watchedModSource", 1, source);
        return *t;
    }
    static std::string nameOf(const ModulationTableRow& row)
    {
        return std::string(row.module ? row.module->displayName : "?") + ":" +
               row.selector->longName;
    }
};

// The voice mixers' "VCA" selector is flagged as a source selector but
// picks from its own list (0 Gate, 1 Env1, 2 Env2): its Env1 is not the
// table's source 1, the mod wheel. Listed as a mod-wheel routing, its
// delete button set it to 0 and so the amplifier to the gate.
TEST_F(ModulationTableOverTheProduct, ASelectorOfAnotherListIsNoRoutingOfTheWatchedSource)
{
    const int32_t vca = id("VCA1", "VCA");
    ASSERT_GE(vca, 0);
    const float envelope = engine->getParameterValue(vca, false);
    ASSERT_EQ(envelope, 1.0f) << "the product's amplifier follows Env1";

    AM_View_ModulationTable& t = watching("ModWhl");
    ASSERT_EQ(t.getWatchedModSource(), 1);
    std::vector<std::string> shown;
    for (int32_t r = 0; r < t.getRowCount(); ++r)
        shown.push_back(nameOf(*t.rowAt(r)));
    EXPECT_EQ(shown, std::vector<std::string>{"LFO1:DepthMod Src1"});
    for (const ModulationTableRow& candidate : t.getCandidates())
        EXPECT_EQ(std::string(candidate.selector->longName).find("VCA"), std::string::npos)
            << nameOf(candidate) << " is offered for the mod wheel";

    // Every routing the table shows deleted: the amplifier keeps Env1.
    while (t.getRowCount() > 0)
        t.deleteRow(0);
    EXPECT_EQ(engine->getParameterValue(vca, false), envelope);
    EXPECT_EQ(engine->getParameterValue(id("LFO1", "DMS1"), false), 0.0f);
}

// A selector takes every source up to its maximum, the maximum too: an
// envelope's rate source takes those up to CV2, the last source of all.
TEST_F(ModulationTableOverTheProduct, ASelectorTakesTheSourceAtItsMaximum)
{
    const struct
    {
        const char* source;
        const char* module;
        const char* selector;
    } cases[] = {{"CV2", "Env1", "RateModSource"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        AM_View_ModulationTable& t = watching(c.source);
        ASSERT_EQ(t.sourceName(t.getWatchedModSource()), c.source);
        const std::string wanted = std::string(c.module) + ":" + c.selector;
        const auto& candidates = t.getCandidates();
        const auto found =
            std::find_if(candidates.begin(), candidates.end(),
                         [&](const ModulationTableRow& row) { return nameOf(row) == wanted; });
        ASSERT_NE(found, candidates.end()) << wanted << " is not offered";
        const auto selector = static_cast<int32_t>(found->selector->ParamID);
        EXPECT_EQ(static_cast<int32_t>(found->selector->maxValue), t.getWatchedModSource());

        engine->setParameterValue(selector, static_cast<float>(t.getWatchedModSource()), false);
        t.refreshRows();
        const int32_t row = t.findRow(found->selector->ParamID);
        ASSERT_GE(row, 0) << wanted << " is not listed";
        t.deleteRow(row);
        EXPECT_EQ(engine->getParameterValue(selector, false), 0.0f);
    }
}

// The patch's own wiring is made of hidden selectors (the oscillator's key
// and vibrato sources, the selectors pinned to MMap1, Random, Alternate and
// StackVoice, the voice mixers' gates): presets do not store them and no
// other control shows them. Listed as routings, their delete buttons cut
// the vibrato or the mapper's input until the plug-in was opened anew.
TEST_F(ModulationTableOverTheProduct, ThePatchsOwnWiringIsNoRouting)
{
    for (const char* source : {"LFO1 Tri", "KeyFollow", "MMap1", "Random", "Gate"})
    {
        SCOPED_TRACE(source);
        AM_View_ModulationTable& t = watching(source);
        ASSERT_EQ(t.sourceName(t.getWatchedModSource()), source);
        for (const ModulationTableRow& candidate : t.getCandidates())
            EXPECT_EQ(candidate.selector->flags & AM_ParamFlag::kHidden, 0u)
                << nameOf(candidate) << " is offered";
        std::vector<std::pair<int32_t, float>> hidden;
        for (int32_t i = 0; i < engine->getNumParameters(false); ++i)
            if (const ParamInfo* info = provider().getParamInfo(i, false);
                info && (info->flags & AM_ParamFlag::kModSource) &&
                (info->flags & AM_ParamFlag::kHidden))
                hidden.emplace_back(i, engine->getParameterValue(i, false));
        while (t.getRowCount() > 0)
        {
            EXPECT_EQ(t.rowAt(0)->selector->flags & AM_ParamFlag::kHidden, 0u)
                << nameOf(*t.rowAt(0)) << " is listed";
            t.deleteRow(0);
        }
        for (const auto& [parameter, value] : hidden)
            EXPECT_EQ(engine->getParameterValue(parameter, false), value)
                << provider().getParamInfo(parameter, false)->longName;
    }
}

// What the sound designer routes through the table is part of the sound:
// saved with the preset, it comes back when the preset is loaded.
TEST_F(ModulationTableOverTheProduct, EveryRoutingTheAddMenuOffersIsKeptByThePreset)
{
    AM_Presets::installPresetLoading(*engine);
    AM_View_ModulationTable& t = watching("LFO1 Sqr");
    ASSERT_EQ(t.getRowCount(), 0);
    // Every free selector chosen in turn from the new row's menu.
    std::vector<std::string> offered;
    for (bool more = true; more;)
    {
        t.setNewRowVisible(true); // as "Add" does
        t.openParameterMenu({5, 5});
        more = false;
        for (int32_t i = 1; i <= viewMan().getLastMenuEntry() && !more; ++i)
            if (const AM_MenuEntry* e = viewMan().getMenuEntry(i); e && e->command == 0x20005)
            {
                const AM_MenuEntry chosen = *e;
                offered.emplace_back(chosen.text);
                t.handleMenuCommand({}, AM_MenuType_ControlMenu, i, &chosen);
                more = true;
            }
    }
    ASSERT_FALSE(offered.empty());
    ASSERT_EQ(t.getRowCount(), static_cast<int32_t>(offered.size()));
    std::vector<int32_t> routed;
    for (int32_t r = 0; r < t.getRowCount(); ++r)
        routed.push_back(static_cast<int32_t>(t.rowAt(r)->selector->ParamID));

    const std::vector<uint8_t> preset = provider().getStateInfo(nullptr);
    ASSERT_FALSE(preset.empty());
    while (t.getRowCount() > 0)
        t.deleteRow(0);
    provider().setStateInfo(preset.data(), static_cast<int32_t>(preset.size()), nullptr);
    provider().nativePresetChanged("routings");
    t.refreshRows();
    EXPECT_EQ(t.getRowCount(), static_cast<int32_t>(routed.size()));
    for (const int32_t selector : routed)
        EXPECT_EQ(engine->getParameterValue(selector, false),
                  static_cast<float>(t.getWatchedModSource()))
            << provider().getParamInfo(selector, false)->longName << " lost its routing";
}

} // namespace
