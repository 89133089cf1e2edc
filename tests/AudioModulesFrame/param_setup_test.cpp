// The parameter table set-up: modulation source names, selector ranges and
// defaults, the checks of smoothing and storage, published IDs and the
// custom published table, defaults, controller choices, held sources, and
// the end-to-end parameter table of the test patch against its golden file.
//
// Regenerate the golden file after an intended change with
//   build/<dir>/tests/params_probe > tests/data/params_test_patch.txt
// and review the difference.
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "ParamTestPatch.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::flagged;
using qxr_test::intParam;
using qxr_test::LogCapture;
using qxr_test::ModuleShape;
using qxr_test::ParamTestOwner;
using qxr_test::RecordingModule;

// No module names the two extra sources, so they end up in the last two places. Set-up has to give
// them a name, clear their flags and log each one, while the sources that were filled keep their
// own names.
TEST(ParamSetup, SourceZeroIsNoneAndUnfilledSourcesStayUndefined)
{
    ParamTestOwner owner;
    qxr_test::buildParamTestPatch(owner);
    // Has to be set before engage(), which runs the set-up that sizes the source list.
    owner.extraSources = 2;
    LogCapture log;
    owner.engage();
    const AM_ParaMan& manager = *owner.paraMan;
    const int32_t m = manager.getNumModSources();
    ASSERT_EQ(m, owner.modSources + 2);
    const AM_ModSourceInfo* sources = manager.getModSourceNames();
    EXPECT_STREQ(sources[0].name, "none");
    EXPECT_EQ(sources[0].flags, 2u);
    EXPECT_STREQ(sources[1].name, "ModWhl");
    EXPECT_STREQ(sources[5].name, "Gate");
    EXPECT_STREQ(sources[12].name, "StackVoice");
    EXPECT_STREQ(sources[14].name, "Envelope1");
    EXPECT_STREQ(sources[15].name, "LFO Main 0");
    for (int32_t i = m - 2; i < m; ++i)
    {
        EXPECT_STREQ(sources[i].name, "undefined");
        EXPECT_EQ(sources[i].flags, 0u);
        EXPECT_TRUE(log.contains("ModulationSourceNames[ " + std::to_string(i) +
                                 " ] undefined not initialized"));
    }
    // Source 5 was filled ("Gate" above), so the warning must not name it.
    EXPECT_FALSE(log.contains("ModulationSourceNames[ 5 ]"));
    // First output offsets are the running sums of the counts.
    EXPECT_EQ(manager.getSourceFirstOutputs()[0], 0);
    // Starts at 1 because each offset needs the one before it. Source 1 has one output, so source
    // 2 starts one place after source 1.
    for (int32_t i = 1; i < m; ++i)
        EXPECT_EQ(manager.getSourceFirstOutputs()[i],
                  manager.getSourceFirstOutputs()[i - 1] + manager.getSourceOutputCounts()[i - 1]);
    EXPECT_EQ(manager.getSourceOutputCounts()[1], 1);
    // An undefined source has no outputs and so takes no room in the running sums.
    EXPECT_EQ(manager.getSourceOutputCounts()[m - 1], 0);
}

// A module with four sources of chosen flags, and one with selectors that
// use every rule.
struct SelectorPatch
{
    // Adds the source module before the selector module and ends with engage(), so ranges,
    // defaults and masks are final once the object exists. A test that wants the set-up messages
    // must start its log capture before constructing this.
    explicit SelectorPatch(bool hasModSources = true)
    {
        owner.modSourcesFlag = hasModSources;
        ModuleShape sourceShape;
        sourceShape.modOutputs = 4;
        auto* sourceModule = new RecordingModule(&owner, "Src: Sources", sourceShape);
        // One flag word per output, in output order. The module's outputs become sources 5 to 8,
        // so source 5 has 0x400000, 6 has 0x500000, 7 has 0x800000 and 8 has 0xE0003.
        sourceModule->sourceFlags = {0x400000, 0x500000, 0x800000, 0xE0003};
        owner.addToMainLoop(sourceModule);
        ModuleShape shape;
        shape.paramBytes = 32;
        // Only "Fixed" brings a range of its own; the zero ranges are filled in by set-up. The
        // bits above the common 0x14 decide which sources a selector offers or starts on.
        shape.params = {
            flagged(intParam("Plain", "Plain", 0, 0, 0), 0x14),
            flagged(intParam("Fixed", "Fixed", -1, 3, 0), 0x14),
            flagged(intParam("Cat", "Category", 0, 0, 0), 0x60014),
            flagged(intParam("Red", "Reduced", 0, 0, 0), 0x400014),
            flagged(intParam("Pref", "Preferred", 0, 0, 0), 0x100014),
            flagged(intParam("Def", "Default", 0, 0, 0), 0x800014),
            flagged(intParam("Mask", "Masked", 0, 0, 0), 0xE0014),
        };
        owner.addToMainLoop(new RecordingModule(&owner, "Sel: Selectors", shape));
        owner.engage();
    }
    // Looks a row up by the module's name before the colon and the row's short name. The reference
    // is into the owner's table, so it must not outlive the patch.
    const ParamInfo& selector(const char* name) const
    {
        return owner.info(owner.idOf("Sel", name));
    }
    ParamTestOwner owner;
};

// Sources 0 to 4 exist without the module and its four outputs add 5 to 8, which makes nine. An
// open selector therefore ends at 8.
TEST(ParamSetup, SelectorsTakeTheirRangesAndDefaultsFromTheSources)
{
    SelectorPatch patch;
    const AM_ParaMan& manager = *patch.owner.paraMan;
    ASSERT_EQ(manager.getNumModSources(), 9);
    // "Fixed" keeps its maximum of 3, but its minimum of -1 is raised to 0. "Def" starts on source
    // 7, which shares its bit 0x800000, and "Mask" on source 8, which shares 0xE0000. "Red" ends
    // at 1 because its value counts through the reduced list, not through all sources.
    const struct
    {
        const char* name;
        float maxValue;
        float defaultValue;
    } cases[] = {
        {"Plain", 8, 0}, {"Fixed", 3, 0}, {"Cat", 8, 1},  {"Red", 1, 0},
        {"Pref", 8, 1},  {"Def", 8, 7},   {"Mask", 8, 8},
    };
    for (const auto& c : cases)
    {
        const ParamInfo& info = patch.selector(c.name);
        EXPECT_EQ(info.minValue, 0.0f) << c.name;
        EXPECT_EQ(info.maxValue, c.maxValue) << c.name;
        EXPECT_EQ(info.defaultValue, c.defaultValue) << c.name;
        EXPECT_EQ(info.maskInUse, std::strcmp(c.name, "Mask") == 0 ? 1 : 0) << c.name;
    }
    const ParamInfo& masked = patch.selector("Mask");
    // 0x11F has bits 0 to 4 and bit 8 set, one bit per source: sources 5, 6 and 7 are not offered.
    EXPECT_EQ(masked.sourceMask[0], 0x11Fu);
    EXPECT_EQ(masked.sourceMask[1], 0u);
    EXPECT_EQ(manager.getReducedSourceCount(), 2);
    // The list holds source numbers. Sources 5 and 6 are the two whose flags contain 0x400000, so
    // value 1 of "Red" means source 6.
    EXPECT_EQ(manager.getReducedSourceList()[0], 5);
    EXPECT_EQ(manager.getReducedSourceList()[1], 6);
    EXPECT_EQ(manager.getSourceMaskWord(0), (1u << 2) | (1u << 8));
    const AM_String32* names = nullptr;
    // The number of names returned must fit the selector's range: two names for values 0 and 1, in
    // the order of the reduced list.
    ASSERT_EQ(patch.owner.paraMan->getParameterComplex(patch.owner.idOf("Sel", "Red"), &names), 2);
    EXPECT_STREQ(names[0].c_str(), "Sources 0");
    EXPECT_STREQ(names[1].c_str(), "Sources 1");
}

TEST(ParamSetup, SelectorsInAProductWithoutModSourcesAreReported)
{
    // Capture has to begin before the patch is built, since its constructor already runs the
    // set-up that logs.
    LogCapture log;
    SelectorPatch patch(false);
    EXPECT_TRUE(log.contains("QuintarXR has Modsoucres, please add\nProcessDescription."
                             "hasModSources = true;\nto constructor to enable CTRL A/B "
                             "preferences"));
}

TEST(ParamSetup, VoiceModuleSelectorsEndBeforeTheirOwnOutputs)
{
    // Each round needs a new owner because a manager sets up its parameters only once.
    for (const bool ownOutputs : {false, true})
    {
        ParamTestOwner owner;
        const qxr_test::ParamTestPatch patch = qxr_test::buildParamTestPatch(owner);
        // The display flag 0x8 lets the selector reach the module's own first output. If that
        // output were source 14, the maximum would be 13 without the flag and 14 with it. The row
        // must be changed before engage() works out the range.
        patch.env->shape.params[2].displayFlags = ownOutputs ? 0x8 : 0;
        owner.engage();
        const int32_t first = patch.env->getFirstModulationOutput();
        EXPECT_EQ(owner.info(owner.idOf("Env1", "Src")).maxValue,
                  static_cast<float>(first - 1 + (ownOutputs ? 1 : 0)));
        // A selector outside the voice circuit offers every source.
        EXPECT_EQ(owner.info(owner.idOf("Lfo", "MSrc")).maxValue,
                  static_cast<float>(owner.modSources - 1));
    }
}

// Puts three problems into one set-up: a smoothed parameter without storage, two parameters on the
// same storage, and a row whose ID differs from its place. Each must be logged, and none may stop
// the later steps.
TEST(ParamSetup, StorageAndIdProblemsAreReportedAndSetUpGoesOn)
{
    ParamTestOwner owner;
    ModuleShape shape;
    shape.paramBytes = 16;
    shape.params = {flagged(qxr_test::floatParam("Sm", "Smoothless", 0, 1, 0), 0x2),
                    qxr_test::floatParam("A", "First", 0, 1, 0),
                    qxr_test::floatParam("B", "Second", 0, 1, 0)};
    auto* module = new RecordingModule(&owner, "Chk: Checked", shape);
    float shared = 0.0f;
    module->storageFor[0] = nullptr;
    module->storageFor[1] = &shared;
    module->storageFor[2] = &shared;
    owner.addToMainLoop(module);
    // Changes row 5 while engage() is running, once the table exists but before the IDs are
    // checked; changing it after engage() would come too late for the message.
    owner.onAdjust = [](ParamTestOwner& o) { o.paraMan->getParamsInfo()[5].ParamID = 999; };
    LogCapture log;
    owner.engage();
    const int32_t smoothless = owner.idOf("Chk", "Sm");
    EXPECT_TRUE(log.contains("ALERT! Can't smooth " + std::to_string(smoothless) +
                             "/Smoothless with NULL pointer"));
    EXPECT_FALSE(owner.info(smoothless).flags & AM_ParamFlag::kSmoothed);
    // -1 means that no ramp belongs to this parameter, in step with the cleared flag.
    EXPECT_EQ(owner.paraMan->getState()->smootherIndex[smoothless], -1);
    EXPECT_TRUE(log.contains("Parm " + std::to_string(owner.idOf("Chk", "B")) +
                             " Second same ptr as param " + std::to_string(owner.idOf("Chk", "A")) +
                             " First"));
    EXPECT_TRUE(log.contains("ALERT! params_Info[ i ].ParamID 999 != Param 5"));
    // Publishing comes out with entries, so set-up did go on after the problems.
    EXPECT_GT(owner.paraMan->getNumPublished(), 0);
}

// Works out the expected order independently and compares the whole published table with it. Rows
// of the same revision must keep their table order.
TEST(ParamSetup, PublishedIdsFollowAStableSortByRevision)
{
    ParamTestOwner owner;
    const qxr_test::ParamTestPatch patch = qxr_test::buildParamTestPatch(owner);
    // Reaches "Time" but not "Fb", which still has 9000 below, so one module ends up with rows at
    // both ends of the order.
    patch.delay->setRevision(5000);
    owner.engage();
    AM_ParaMan& manager = *owner.paraMan;
    const ParamInfo* table = manager.getParamsInfo();
    EXPECT_EQ(owner.info(owner.idOf("Dly", "Time")).revision, 5000u);
    EXPECT_EQ(owner.info(owner.idOf("Dly", "Fb")).revision, 9000u);
    std::vector<int32_t> expected;
    for (int32_t id = 0; id < manager.getNumParams(); ++id)
    {
        // Rows that are not published hold -1 in spare, an unsigned field, hence the cast below.
        if (table[id].flags & AM_ParamFlag::kPublished)
            expected.push_back(id);
        else
            EXPECT_EQ(static_cast<int32_t>(table[id].spare), -1) << id;
    }
    // The sort has to be stable: an ordinary sort may swap rows of equal revision, and the
    // expected IDs would then be arbitrary.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int32_t a, int32_t b) { return table[a].revision < table[b].revision; });
    ASSERT_EQ(manager.getNumPublished(), static_cast<int32_t>(expected.size()));
    for (size_t j = 0; j < expected.size(); ++j)
    {
        // Both directions are checked: the table leads from published to internal ID, and spare
        // leads back.
        EXPECT_EQ(manager.getPublishedIDTable()[j], expected[j]) << j;
        EXPECT_EQ(table[expected[j]].spare, j) << j;
    }
    EXPECT_EQ(expected.back(), owner.idOf("Dly", "Fb"));
    // Gives the published place of an internal ID. An ID that is not in the list yields the list's
    // size, past every real place.
    const auto at = [&](int32_t id)
    { return std::find(expected.begin(), expected.end(), id) - expected.begin(); };
    EXPECT_LT(at(owner.idOf("Dly", "Time")), at(owner.idOf("Osc1", "Pitch")));
    EXPECT_GT(at(owner.idOf("Dly", "Time")), at(owner.idOf("Dly", "Time") - 1));
    // Reading by published ID maps through the table.
    EXPECT_EQ(manager.getParameterValue(static_cast<int32_t>(expected.size()) - 1, true), 40.0f);
}

// Counts by internal alone, so names must have an entry for each of its elements. Neither look-up
// checks its index; callers must stay within 0 to getCount() - 1.
struct TestPublishedTable : AM_CustomPublishedTable
{
    int32_t getCount() const override { return static_cast<int32_t>(internal.size()); }
    int32_t getInternalIDFromPublished(int32_t published) const override
    {
        return internal[static_cast<size_t>(published)];
    }
    // The pointer is into the stored string, so it holds only while this object lives and names is
    // left unchanged.
    const char* getDisplayName(int32_t published) const override
    {
        return names[static_cast<size_t>(published)].c_str();
    }
    std::vector<int32_t> internal;
    std::vector<std::string> names;
};

TEST(ParamSetup, CustomTableRemapsPublishedIdsAndCutsNames)
{
    ParamTestOwner owner;
    qxr_test::buildParamTestPatch(owner);
    owner.engage();
    AM_ParaMan& manager = *owner.paraMan;
    const int32_t count = manager.getNumPublished();
    ASSERT_GT(count, 3);
    // A copy, because setCustomParamTable() rewrites the manager's own table.
    std::vector<int32_t> before(manager.getPublishedIDTable(),
                                manager.getPublishedIDTable() + count);
    TestPublishedTable custom;
    // Lists all but the last entry in reverse. With five published parameters, places 0 to 3 take
    // the old entries 3, 2, 1 and 0, and old entry 4 is left out.
    for (int32_t j = 0; j < count - 1; ++j)
    {
        custom.internal.push_back(before[static_cast<size_t>(count - 2 - j)]);
        custom.names.push_back(j == 0 ? "A display name of thirty chars" : "");
    }
    const std::string lastName = owner.info(before.back()).longName;
    LogCapture log;
    manager.setCustomParamTable(&custom);
    // The custom table is one entry shorter than the published one, so the last place has nothing
    // to ask for and is logged.
    EXPECT_TRUE(log.contains("CustomParamTable::getInternalIDFromPublished out of bounds!"));
    for (int32_t j = 0; j < count - 1; ++j)
    {
        const int32_t internal = before[static_cast<size_t>(count - 2 - j)];
        EXPECT_EQ(manager.getPublishedIDTable()[j], internal) << j;
        EXPECT_EQ(owner.info(internal).spare, static_cast<uint32_t>(j)) << j;
    }
    // The 30 characters given are cut to 22.
    EXPECT_STREQ(owner.info(before[static_cast<size_t>(count - 2)]).longName,
                 "A display name of thir");
    // The place beyond the custom table becomes 0, while the parameter left out of it keeps its
    // long name.
    EXPECT_EQ(manager.getPublishedIDTable()[count - 1], 0);
    EXPECT_EQ(owner.info(before.back()).longName, lastName);
}

TEST(ParamSetup, EveryValueParameterHoldsItsDefaultAfterSetUp)
{
    ParamTestOwner owner(2, 2, 1);
    qxr_test::buildParamTestPatch(owner);
    owner.engage();
    AM_ParaMan& manager = *owner.paraMan;
    const ParamInfo* table = manager.getParamsInfo();
    for (int32_t id = 0; id < manager.getNumParams(); ++id)
    {
        const uint32_t type = table[id].type;
        if (type != AM_ParamType::kInteger && type != AM_ParamType::kFloat &&
            type != AM_ParamType::kMeta && type != AM_ParamType::kReference)
            continue;
        // Integers and references are stored rounded to the nearest whole number, with halves
        // going up: 2.5 gives 3 and -2.5 gives -2. Floats and metas keep the default as it is.
        const float expected = type == AM_ParamType::kFloat || type == AM_ParamType::kMeta
                                   ? table[id].defaultValue
                                   : std::floor(table[id].defaultValue + 0.5f);
        EXPECT_EQ(owner.value(id), expected) << id << " " << table[id].shortName;
    }
    // Defaults must land at once; a ramp still running would mean that a smoothed parameter is
    // only on its way to its default.
    EXPECT_EQ(manager.getState()->activeRampCount, 0);
    EXPECT_EQ(*static_cast<const float*>(manager.getValuePointer(owner.idOf("VCF", "Cut"))), 64.0f);
    EXPECT_EQ(manager.getFirstIDAfterMetas(), manager.getParameterBase() + 2);
}

// Preferred values within 0 to 119 are taken as they are, and 0 counts as a real choice. A
// negative one falls back, here -1 to 2, and one that is too large stops at the maximum, 200 at
// 119.
TEST(ParamSetup, ControllerChoicesTakeThePreferredDefaults)
{
    const struct
    {
        int32_t preferredA;
        int32_t preferredB;
        float defaultA;
        float defaultB;
    } cases[] = {{7, 64, 7, 64}, {-1, 200, 2, 119}, {0, 11, 0, 11}};
    for (const auto& c : cases)
    {
        ParamTestOwner owner;
        owner.controllerDefaults[0] = c.preferredA;
        owner.controllerDefaults[1] = c.preferredB;
        owner.engage();
        const ParamInfo& a = owner.info(owner.coreId(AM_Core::kControlA));
        const ParamInfo& b = owner.info(owner.coreId(AM_Core::kControlB));
        EXPECT_EQ(a.maxValue, 119.0f);
        EXPECT_EQ(a.defaultValue, c.defaultA);
        EXPECT_EQ(b.defaultValue, c.defaultB);
        // The stored value must follow too, not just the default in the row.
        EXPECT_EQ(owner.value(owner.coreId(AM_Core::kControlA)), c.defaultA);
        EXPECT_EQ(owner.value(owner.coreId(AM_Core::kControlB)), c.defaultB);
    }
}

TEST(ParamSetup, ChannelLayoutIsSetThroughTheAudioManagerForHostsWithoutLayouts)
{
    const struct
    {
        uint32_t channelsPerBus;
        float expected;
    } cases[] = {{3, 2.0f}, {2, 0.0f}};
    for (const auto& c : cases)
    {
        ParamTestOwner owner;
        owner.channelsPerBus = c.channelsPerBus;
        owner.multichannelLayout = false;
        owner.engage();
        EXPECT_EQ(owner.value(owner.coreId(AM_Core::kChannelLayout)), c.expected);
        // The layout has to go through the owner exactly once. In the two-channel case the value
        // is 0, so the value alone would not show that a set took place.
        EXPECT_EQ(owner.ownerSets, 1);
    }
}

TEST(ParamSetup, AlwaysActiveModulesHoldTheirSources)
{
    ParamTestOwner owner;
    ModuleShape shape;
    shape.modOutputs = 2;
    shape.kindBits = AM_Kind::kAlwaysActive;
    auto* module = new RecordingModule(&owner, "Hold: Holder", shape);
    owner.addToMainLoop(module);
    owner.engage();
    const int32_t first = module->getFirstModulationOutput();
    // 255 is the use count of a held source. Both outputs of the module have it, while the source
    // just before them stays at 0.
    EXPECT_EQ(owner.paraMan->getSourceUseCount(first), 255);
    EXPECT_EQ(owner.paraMan->getSourceUseCount(first + 1), 255);
    EXPECT_EQ(owner.paraMan->getSourceUseCount(first - 1), 0);
}

TEST(ParamSetup, SetUpRunsOnce)
{
    ParamTestOwner owner;
    owner.engage();
    const int32_t count = owner.paraMan->getNumParams();
    // Capture starts after the first set-up, so the alert can come only from the second call.
    LogCapture log;
    owner.paraMan->setupParameters(&owner.context);
    EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::setupParameters called twice"));
    EXPECT_EQ(owner.paraMan->getNumParams(), count);
}

// Runs the probe as a separate process and compares its whole output with the stored text, so any
// change to a printed row shows up here.
TEST(ParamSetup, ParameterTableOfTheTestPatchMatchesTheGoldenFile)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/params_probe", {}, {});
    // Stops here if the probe failed, with its error output in the message, rather than comparing
    // partial output.
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string golden = qxr_test::readFile(QXR_TEST_DATA_DIR "/params_test_patch.txt");
    // An empty golden file would match a probe that printed nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(result.out, golden);
}

} // namespace
