// The VST2 editor's provider over the real product: edits reach the host as
// automation framed by the edit gesture, host changes reach the controls,
// and the preset name follows the host's program.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_VST/common/AM_VST_View_Interface.h"
#include "AM_View/AM_ViewMan.h"
#include "ProductPlugin.h"
#include "presets/library/ModulePresetList.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using vst_test::HostCall;
using vst_test::ProductPlugin;

// Tests in this fixture drive the provider directly and read the results from two sides: the calls
// recorded in rig.host.calls and the values the engine holds. The view manager is built on the
// provider and the provider on the plugin, so each must go before the one it was built on.
class Vst2Provider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(rig.effect, nullptr);
        // The VST2 effect holds its object as an untyped pointer, so this cast is unchecked and
        // relies on the product having stored an AM_VST_base there. The pointer is borrowed from
        // rig and not deleted here.
        plugin = static_cast<AM_VST_base*>(rig.effect->object);
        provider = std::make_unique<AM_VST_View_Interface>(plugin);
        viewMan = std::make_unique<AM_ViewMan>(provider.get());
    }
    void TearDown() override
    {
        // beforeDelete runs while the view manager and its provider both still exist; the provider
        // is released last because the view manager was given a raw pointer to it.
        viewMan->beforeDelete();
        viewMan.reset();
        provider.reset();
    }
    // The internal index of the first published float parameter with a
    // range.
    int32_t publishedFloat()
    {
        for (int32_t i = 0; i < provider->getNumParameters(false); ++i)
        {
            const ParamInfo* info = provider->getParamInfo(i, false);
            // The low byte of type is compared alone, so bits above it do not matter. Requiring a
            // maximum above the minimum keeps normalise on its dividing path.
            if (info && (info->flags & AM_ParamFlag::kPublished) && !info->isDataBlock() &&
                (info->type & 0xFF) == AM_ParamType::kFloat && info->maxValue > info->minValue)
                return i;
        }
        // Callers assert an index of at least 0 before using it.
        return -1;
    }
    std::vector<HostCall> callsOf(VstInt32 opcode) const
    {
        std::vector<HostCall> out;
        // Matching calls keep their order among themselves, but their order relative to other
        // opcodes is lost.
        for (const HostCall& call : rig.host.calls)
            if (call.opcode == opcode)
                out.push_back(call);
        return out;
    }

    // Declared first, so destroyed last: the plugin outlives whatever points into it.
    ProductPlugin rig;
    AM_VST_base* plugin = nullptr;
    std::unique_ptr<AM_VST_View_Interface> provider;
    std::unique_ptr<AM_ViewMan> viewMan;
};

TEST_F(Vst2Provider, AnEditIsAutomatedAtItsPublishedIndexWithinAGesture)
{
    const int32_t index = publishedFloat();
    ASSERT_GE(index, 0);
    const ParamInfo& info = *provider->getParamInfo(index, false);
    // Two numberings meet here: the provider and engine take the internal index, while the host is
    // told the published one.
    const int32_t published = rig.engine().getPublishedIndex(index);
    // Drops what the host recorded during setup, since the checks below count exact calls.
    rig.host.calls.clear();
    provider->parameterGesture(index, true);
    const float top = info.maxValue;
    provider->view_setParameter(index, &top);
    provider->parameterGesture(index, false);

    // The sizes are asserted before element 0 is read, because an empty result has none.
    ASSERT_EQ(callsOf(audioMasterBeginEdit).size(), 1u);
    EXPECT_EQ(callsOf(audioMasterBeginEdit)[0].index, published);
    ASSERT_EQ(callsOf(audioMasterAutomate).size(), 1u);
    EXPECT_EQ(callsOf(audioMasterAutomate)[0].index, published);
    EXPECT_FLOAT_EQ(callsOf(audioMasterAutomate)[0].opt, 1.0f) << "the maximum sends 1";
    ASSERT_EQ(callsOf(audioMasterEndEdit).size(), 1u);
    // The engine holds the plain value; only the host gets the normalised one.
    EXPECT_FLOAT_EQ(rig.engine().getParameterValue(index, false), top);
}

TEST_F(Vst2Provider, NormalisingIsNotClampedAndAnEmptyRangeSendsTheMinimum)
{
    ParamInfo info("N", "N", AM_ParamType::kFloat, 10, 20, 10, "");
    // The range is 10 to 20, so 25 gives (25 - 10) / 10 = 1.5, and 5 below gives (5 - 10) / 10 =
    // -0.5.
    EXPECT_FLOAT_EQ(AM_VST_View_Interface::normalise(info, 25), 1.5f);
    EXPECT_FLOAT_EQ(AM_VST_View_Interface::normalise(info, 5), -0.5f);
    // Maximum and minimum are now both 10, which would make the divisor zero; the expected result
    // is the plain minimum, not a position from 0 to 1.
    info.maxValue = 10;
    EXPECT_FLOAT_EQ(AM_VST_View_Interface::normalise(info, 10), 10.0f);
}

TEST_F(Vst2Provider, UnpublishedParametersReachNeitherGestureNorAutomation)
{
    const ParamInfo* select = provider->findParameter("PCore", "SelMod");
    ASSERT_NE(select, nullptr);
    // Guards the premise: with the flag set, the empty lists expected below would be wrong.
    ASSERT_EQ(select->flags & AM_ParamFlag::kPublished, 0u);
    rig.host.calls.clear();
    const auto index = static_cast<int32_t>(select->ParamID);
    const float one = 1.0f;
    provider->parameterGesture(index, true);
    provider->view_setParameter(index, &one);
    provider->parameterGesture(index, false);
    EXPECT_TRUE(callsOf(audioMasterBeginEdit).empty());
    EXPECT_TRUE(callsOf(audioMasterAutomate).empty());
    EXPECT_TRUE(callsOf(audioMasterEndEdit).empty());
}

TEST_F(Vst2Provider, TheHostsProgramNameAndStoredFileReachThePresetsList)
{
    ModulePresetList* presets = provider->createPresetList("Presets", 0, 64);
    ASSERT_NE(presets, nullptr);
    provider->externSetPresetName("Warm Pad");
    EXPECT_EQ(presets->currentName, "Warm Pad");

    // A preset file, and the program name a MIDI program's state holds in
    // its place: each becomes the list's current preset at the next tick,
    // which also refreshes the controls.
    struct Row
    {
        // The name splits at its last dot only: "Pads/Warm.Pad.qxp" keeps "Pads/Warm.Pad" and logs
        // "qxp" after a space. A name without a dot stays whole and is still logged with "qxp".
        const char* stored;
        const char* logged;
        const char* current;
    };
    for (const Row& row : {Row{"Pads/Warm.Pad.qxp", "Pads/Warm.Pad qxp", "Pads/Warm.Pad"},
                           Row{"0:5 Deep Pulse", "0:5 Deep Pulse qxp", "0:5 Deep Pulse"}})
    {
        SCOPED_TRACE(row.stored);
        provider->setParameterText(provider->findParameter("PCore", "PFile"), row.stored);
        // A new capture for each row, so the line logged for the first cannot satisfy the second.
        qxr_test::LogCapture log;
        provider->presentPresetChanged();
        EXPECT_TRUE(
            log.contains(std::string("AM_VST_View_Interface::presentPresetChanged ") + row.logged))
            << log.text();
        // The change is only pending until the list's onTimer takes it over.
        EXPECT_TRUE(presets->pendingPresetChange());
        presets->onTimer();
        EXPECT_FALSE(presets->pendingPresetChange());
        EXPECT_EQ(presets->currentName, row.current);
        EXPECT_TRUE(viewMan->isRefreshRequested());
        viewMan->timer();
        EXPECT_FALSE(viewMan->isRefreshRequested()) << "the tick refreshed the controls";
    }
}

// A program the host renamed comes back from the session with its name in
// the editor as in the host, whichever chunk holds it, not with the name of
// the preset file its state was loaded from; a program named as its file
// keeps the file's extension, so that the list finds the file as current.
TEST_F(Vst2Provider, AProgramNameFromAChunkIsTheNameTheEditorShows)
{
    ModulePresetList* presets = provider->createPresetList("Presets", 0, 64);
    ASSERT_NE(presets, nullptr);
    auto* editor = static_cast<AM_VST_Editor*>(plugin->getEditor());
    ASSERT_NE(editor, nullptr);
    // Attached so that program renames arriving through the plugin reach this provider's list.
    editor->attachView(provider.get());
    const ParamInfo* file = provider->findParameter("PCore", "PFile");
    ASSERT_NE(file, nullptr);
    // The stored file stays "Pad.qxp" for both rows: "My Pad" differs from its stem and gets
    // ".fxp", while "Pad" matches and keeps ".qxp".
    provider->setParameterText(file, "Pad.qxp");
    struct Row
    {
        const char* program;
        const char* extension;
    };
    for (const Row& row : {Row{"My Pad", ".fxp"}, Row{"Pad", ".qxp"}})
        for (const bool program : {false, true})
        {
            SCOPED_TRACE(testing::Message() << row.program << (program ? " program" : " bank"));
            rig.renameProgram(row.program);
            EXPECT_EQ(presets->currentName, row.program);
            const std::string chunk = rig.chunk(program);
            // Renamed after the chunk is taken, so the expected name can only come back from the
            // chunk.
            rig.renameProgram("Other");
            ASSERT_EQ(rig.setChunk(chunk, program), 1);
            presets->onTimer();
            EXPECT_EQ(rig.programName(), row.program);
            EXPECT_EQ(presets->currentName, row.program);
            EXPECT_EQ(presets->currentExtension, row.extension);
        }
    // Detached before TearDown destroys the provider, as the editor belongs to the longer-lived
    // plugin.
    editor->attachView(nullptr);
}

TEST_F(Vst2Provider, AStateFromTheEditorReachesTheEngineAndTheHostsDisplay)
{
    const int32_t index = publishedFloat();
    ASSERT_GE(index, 0);
    const ParamInfo& info = *provider->getParamInfo(index, false);
    const float original = provider->getParameterValue(index, false);
    const std::vector<uint8_t> state = provider->getStateInfo(nullptr);
    ASSERT_FALSE(state.empty());
    const float changed = info.maxValue;
    provider->view_setParameter(index, &changed);
    // Ensures the edit really moved the value, otherwise the restore below would prove nothing.
    ASSERT_NE(provider->getParameterValue(index, false), original);

    rig.host.calls.clear();
    {
        qxr_test::LogCapture log;
        // The data pointer is valid and only the size is 0, so the size alone marks the state as
        // empty.
        provider->setStateInfo(state.data(), 0, nullptr);
        EXPECT_TRUE(log.contains("setStateInfo: an empty state is ignored"));
    }
    EXPECT_EQ(provider->getParameterValue(index, false), changed) << "nothing applied";
    provider->setStateInfo(state.data(), static_cast<int32_t>(state.size()), nullptr);
    EXPECT_EQ(provider->getParameterValue(index, false), original);
    EXPECT_TRUE(provider->isStateApplied());
    // The host's display is updated with its next call.
    rig.dispatch(effGetProgram);
    EXPECT_GE(callsOf(audioMasterUpdateDisplay).size(), 1u);
}

} // namespace
