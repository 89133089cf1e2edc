// The modulation table over the product's engine: which of the patch's
// selectors it lists as routings of the watched source.
#include "AM_View/AM_View_ModulationTable.h"
#include "AM_View/Controls/ControlsRig.h"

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

// A selector takes every source up to its maximum, the maximum too: the
// oscillator's vibrato source takes the sources up to MMap1, an envelope's
// rate source those up to CV2, the last source of all.
TEST_F(ModulationTableOverTheProduct, ASelectorTakesTheSourceAtItsMaximum)
{
    const struct
    {
        const char* source;
        const char* module;
        const char* selector;
    } cases[] = {{"MMap1", "QuintarXR", "Vibrato Src"}, {"CV2", "Env1", "RateModSource"}};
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

} // namespace
