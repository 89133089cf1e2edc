// The core module's parameters: their numbering for given construction
// counts, names and host-dependent definitions, value strings, the packed
// levels, and the side effects of the preset file, controller, MIDI-learn,
// metaparameter-target and matrix parameters.
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "ParamTestPatch.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ParamTestOwner;

// Builds an engaged owner for the tests. The three counts go to the owner's constructor, since
// they fix the core module's numbering. The patch is built next, and prepare, when given, runs
// after it and before engage(), its chance to change the owner before the manager is used. Tests
// read owner->paraMan after this returns.
std::unique_ptr<ParamTestOwner> engaged(int32_t metas = 0, int32_t slots = 0, int32_t matrix = 0,
                                        void (*prepare)(ParamTestOwner&) = nullptr)
{
    auto owner = std::make_unique<ParamTestOwner>(metas, slots, matrix);
    qxr_test::buildParamTestPatch(*owner);
    if (prepare)
        prepare(*owner);
    owner->engage();
    return owner;
}

// Gives an index relative to the core module's base, as getParameterPointer and getParameterData
// take it. The id that info, value and setParam take has getParameterBase() added, so the two must
// not be mixed.
int32_t coreLocal(const AM_ParaMan& manager, AM_Core::Fixed fixed)
{
    return manager.getCoreLayout().firstFixed() + fixed;
}

TEST(CoreParams, WithoutMetasOrMatrixTheCoreHasTheUsageWordsAndFortyNineFixed)
{
    auto owner = engaged();
    AM_ParaMan& manager = *owner->paraMan;
    // Without metas or matrix slots the count is 2 usage words plus 49 fixed parameters. It is an
    // ASSERT because the lines below look up ids as far as base + 50.
    ASSERT_EQ(manager.getParameterCount(), 51);
    const int32_t base = manager.getParameterBase();
    EXPECT_STREQ(owner->info(base).shortName, "ModU1");
    EXPECT_STREQ(owner->info(base + 1).shortName, "ModU2");
    EXPECT_STREQ(owner->info(base + 2).shortName, "SBase");
    EXPECT_STREQ(owner->info(base + 50).shortName, "MetaB");
    // The whole range from base to base + 50 must belong to the core module, so a gap or a
    // neighbour's parameter inside it shows up with its local index.
    for (int32_t local = 0; local < 51; ++local)
        EXPECT_EQ(owner->info(base + local).moduleIndex, manager.getModuleIndex()) << local;
    EXPECT_STREQ(static_cast<const char*>(
                     manager.getParameterPointer(coreLocal(manager, AM_Core::kPatchFileName))),
                 "initialize.qxp");
    // Equal limits leave the revision a single possible value.
    const ParamInfo& revision = owner->info(owner->coreId(AM_Core::kRevision));
    EXPECT_EQ(revision.minValue, 12185.0f);
    EXPECT_EQ(revision.maxValue, 12185.0f);
    EXPECT_EQ(owner->value(owner->coreId(AM_Core::kControlA)), 2.0f);
    EXPECT_EQ(owner->value(owner->coreId(AM_Core::kControlB)), 11.0f);
}

TEST(CoreParams, ValueStringsOfTheCoreParameters)
{
    auto owner = engaged();
    AM_ParaMan& manager = *owner->paraMan;
    // A count of 0 marks a parameter without value strings, and its null names are never compared.
    // For the controllers, 120 strings run from "None" at index 0 to "CC 119" at index 119, so at
    // the upper end the index is the controller number.
    const struct
    {
        AM_Core::Fixed fixed;
        int32_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {AM_Core::kSwingBase, 24, "1/64", "8/1"},
        {AM_Core::kPatchFormat, 3, "native", "qxp extended"},
        {AM_Core::kPatchCompression, 2, "all modules", "active only"},
        {AM_Core::kChannelLayout, 9, "auto/surround", "mono-surround"},
        {AM_Core::kSurroundOptions, 3, "all channels", "dry c + lfe"},
        {AM_Core::kMidiLearn, 8, "none", "fineSelected"},
        {AM_Core::kPluginApi, 1, "VST3", "VST3"},
        {AM_Core::kArchitecture, 1, "Linux x64", "Linux x64"},
        {AM_Core::kControlA, 120, "None", "CC 119"},
        {AM_Core::kControlB, 120, "None", "CC 119"},
        {AM_Core::kSwing, 0, nullptr, nullptr},
        {AM_Core::kPatchFileName, 0, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        const AM_String32* names = nullptr;
        const int32_t count = manager.getParameterComplex(owner->coreId(c.fixed), &names);
        EXPECT_EQ(count, c.count) << c.fixed;
        // Without strings there is no names[0] or names[count - 1] to read.
        if (count == 0 || !c.first)
            continue;
        EXPECT_STREQ(names[0].c_str(), c.first) << c.fixed;
        // rfind with position 0 can match only at the start, so this is a prefix test: the last
        // string may carry more text after the expected part, while the first one must match in
        // full.
        EXPECT_EQ(std::string(names[count - 1].c_str()).rfind(c.last, 0), 0u)
            << c.fixed << ": " << names[count - 1].c_str();
    }
}

TEST(CoreParams, PluginApiNameIsShortenedForAudioUnitHosts)
{
    const struct
    {
        const char* api;
        const char* expected;
    } cases[] = {{"AUv2", "AU"},
                 {"VST3", "VST3"},
                 {"", ""},
                 {"AnAPINameLongerThanThirtyOneCharacters", "AnAPINameLongerThanThirtyOneCha"}};
    // "AUv2" is replaced by "AU", an empty name stays empty, and a long name is cut to its first
    // 31 characters: the 38 of the last case end at "Cha".
    for (const auto& c : cases)
    {
        ParamTestOwner owner;
        // The name is set before the manager is built, so it is in place however early the manager
        // reads it. No engage() is needed here.
        owner.pluginApi = c.api;
        AM_ParaMan manager(&owner, 0, 0, 0);
        EXPECT_STREQ(manager.getPluginApiName(), c.expected) << c.api;
    }
}

TEST(CoreParams, ChannelLayoutDependsOnTheHostAndTheChannelsPerBus)
{
    // With 2 channels per bus both maxima are 0, which leaves choice 0 alone. With 3 they are 8
    // and 2, the last indexes of the nine layout names and three surround names. The host changes
    // just the layout's default: 2 for Live, 0 for Reaper.
    const struct
    {
        uint32_t channelsPerBus;
        const char* host;
        float layoutMax;
        float layoutDefault;
        float surroundMax;
    } cases[] = {
        {2, "Live", 0, 0, 0},
        {2, "Reaper", 0, 0, 0},
        {3, "Live", 8, 2, 2},
        {3, "Reaper", 8, 0, 2},
    };
    for (const auto& c : cases)
    {
        ParamTestOwner owner;
        owner.channelsPerBus = c.channelsPerBus;
        owner.hostName = c.host;
        // Channels and host name have to be set before this call, because the definitions checked
        // below depend on them.
        owner.engage();
        const ParamInfo& layout = owner.info(owner.coreId(AM_Core::kChannelLayout));
        const ParamInfo& surround = owner.info(owner.coreId(AM_Core::kSurroundOptions));
        EXPECT_EQ(layout.maxValue, c.layoutMax) << c.host << c.channelsPerBus;
        EXPECT_EQ(layout.defaultValue, c.layoutDefault) << c.host << c.channelsPerBus;
        // The starting value must follow the host-dependent default too, not just the definition.
        EXPECT_EQ(owner.value(owner.coreId(AM_Core::kChannelLayout)), c.layoutDefault);
        EXPECT_EQ(surround.maxValue, c.surroundMax) << c.host << c.channelsPerBus;
    }
}

TEST(CoreParams, LevelsPackTwoFourBitCodesPerChannel)
{
    auto owner = engaged();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first level goes to the high four bits and the second to the low four. Negative levels
    // and NaN give 0, while 0.0f already gives 1, so silence and an invalid level stay distinct.
    // Levels of 1.0f and above give 15. For example 0.5f gives 8 and 0.0f gives 1, packed as 0x81.
    const struct
    {
        float first;
        float second;
        uint8_t expected;
    } cases[] = {
        {0.5f, 0.0f, 0x81},   {-1.0f, 0.0005f, 0x01}, {nan, 1.0f, 0x0F},
        {2.0f, 0.999f, 0xFE}, {0.001f, -0.1f, 0x20},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        // The first index picks which of the two levels, the second the channel, so case c ends up
        // in byte c.
        owner->levels[0][c] = cases[c].first;
        owner->levels[1][c] = cases[c].second;
    }
    AM_ParaMan& manager = *owner->paraMan;
    const auto* bytes =
        static_cast<const uint8_t*>(manager.getParameterData(coreLocal(manager, AM_Core::kLevels)));
    ASSERT_NE(bytes, nullptr);
    for (size_t c = 0; c < std::size(cases); ++c)
        EXPECT_EQ(bytes[c], cases[c].expected) << c;
    // Channel 15 was given no level here, and both its codes are 1, the code of 0.0f.
    EXPECT_EQ(bytes[15], 0x11);
    EXPECT_EQ(owner->levelRequests, 2000);
    // The capture starts after the valid read, so the message can come only from the call below. A
    // parameter without a data block gives null and logs; the "|n" in the text is two literal
    // characters, not a line break.
    LogCapture log;
    EXPECT_EQ(manager.getParameterData(coreLocal(manager, AM_Core::kSwing)), nullptr);
    EXPECT_TRUE(log.contains("AM_ParaMan::getParameterData ( int id ) wrong id!!!|n"));
}

TEST(CoreParams, MidiLearnCommandsReachTheAudioManager)
{
    // Commands 2 and 9 must reach the audio manager with no call at all, so an unknown command is
    // ignored rather than mapped to a neighbour.
    const struct
    {
        int32_t command;
        std::vector<std::string> calls;
    } cases[] = {
        {0, {"unlearn 7"}}, {1, {"learn 7"}}, {2, {}}, {3, {"add 7"}}, {4, {"clear"}}, {9, {}},
    };
    auto owner = engaged();
    const int32_t id = owner->coreId(AM_Core::kMidiLearnCommand);
    for (const auto& c : cases)
    {
        // Without this the calls of earlier cases would add up: the second case would see "unlearn
        // 7" before "learn 7".
        owner->learnCalls.clear();
        // The value is two words, the parameter number first and the command second, and its size
        // is passed in bytes.
        const int32_t words[2] = {7, c.command};
        owner->paraMan->setParameterValueComplex(id, words, sizeof words);
        EXPECT_EQ(owner->learnCalls, c.calls) << c.command;
    }
}

TEST(CoreParams, PresetFileAndControllerChoicesCallTheHost)
{
    auto owner = engaged();
    AM_ParaMan& manager = *owner->paraMan;
    // Drops whatever was recorded during setup, so the comparison sees just the call made by the
    // file name change.
    owner->hostCalls.clear();
    manager.setParameterValueComplex(owner->coreId(AM_Core::kPatchFileName), "pad.qxp", 0);
    EXPECT_EQ(owner->hostCalls, (std::vector<std::pair<int32_t, intptr_t>>{{2, 0}}));
    EXPECT_STREQ(static_cast<const char*>(
                     manager.getParameterPointer(coreLocal(manager, AM_Core::kPatchFileName))),
                 "pad.qxp");
    owner->hostCalls.clear();
    // While the manager is parsing, a new file name must not call the host. The flag is cleared
    // again at once, since the controller changes below have to reach it.
    manager.setParsing(true);
    manager.setParameterValueComplex(owner->coreId(AM_Core::kPatchFileName), "lead.qxp", 0);
    manager.setParsing(false);
    EXPECT_TRUE(owner->hostCalls.empty());

    manager.setParam(owner->coreId(AM_Core::kControlA), 7.0f, 44100.0f, true);
    manager.setParam(owner->coreId(AM_Core::kControlB), 64.0f, 44100.0f, true);
    // One call for each of the two controller changes, neither merged nor dropped. The list was
    // still empty after the parsing step.
    EXPECT_EQ(owner->hostCalls, (std::vector<std::pair<int32_t, intptr_t>>{{8, 0}, {8, 0}}));
    EXPECT_EQ(owner->value(owner->coreId(AM_Core::kControlB)), 64.0f);
    manager.resetPresetName();
    EXPECT_STREQ(static_cast<const char*>(
                     manager.getParameterPointer(coreLocal(manager, AM_Core::kPatchFileName))),
                 "initialize.qxp");
    EXPECT_EQ(manager.getPresetRevision(), AM_ParaMan::kInitialPresetRevision);
}

TEST(CoreParams, ConstructionCountsAreLimited)
{
    // Metas are limited to 8 and slots to 16, and going over either limit is logged. Negative
    // counts become 0 silently, and so do slots without metas, as in the first case.
    const struct
    {
        int32_t metas;
        int32_t slots;
        int32_t matrix;
        int32_t keptMetas;
        int32_t keptSlots;
        bool logged;
    } cases[] = {
        {0, 5, 0, 0, 0, false},  {2, 3, 1, 2, 3, false}, {10, 1, 0, 8, 1, true},
        {4, 20, 0, 4, 16, true}, {8, 8, 0, 8, 8, false}, {-3, -1, -2, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        ParamTestOwner owner;
        LogCapture log;
        AM_ParaMan manager(&owner, c.metas, c.slots, c.matrix);
        const AM_Core::Layout& layout = manager.getCoreLayout();
        EXPECT_EQ(layout.metas, c.keptMetas) << c.metas << "x" << c.slots;
        EXPECT_EQ(layout.slots, c.keptSlots) << c.metas << "x" << c.slots;
        // A meta takes one value and three parameters per slot, a matrix slot takes five. For 2
        // metas, 3 slots and 1 matrix slot that is 2 * (1 + 9) + 2 + 5 + 49 = 76.
        EXPECT_EQ(manager.getParameterCount(),
                  layout.metas * (1 + 3 * layout.slots) + 2 + 5 * layout.matrix + 49);
        EXPECT_EQ(log.contains("ALERT! AM_ParaMan:"), c.logged) << log.text();
    }
}

TEST(CoreParams, MetaparameterAndTargetDefinitions)
{
    auto owner = engaged(2, 2);
    const int32_t base = owner->paraMan->getParameterBase();
    const int32_t n = owner->paraMan->getNumParams();
    // Numbering with 2 metas and 2 slots: the metas are 0 and 1, the first meta's slots 2 to 7,
    // the second's 8 to 13, and the usage words start at 2 * (1 + 3 * 2) = 14. A target's range
    // ends at n - 1, the last id, and -1 stands for no target.
    const struct
    {
        int32_t local;
        const char* shortName;
        const char* longName;
        uint32_t type;
        float minValue;
        float maxValue;
        float defaultValue;
    } cases[] = {
        {0, "X_1", "X1", AM_ParamType::kMeta, -100, 100, 0},
        {1, "Y_1", "Y1", AM_ParamType::kMeta, -100, 100, 0},
        {2, "MT11", "XY1 TargetX1", AM_ParamType::kReference, -1, static_cast<float>(n - 1), -1},
        {3, "ML11", "XY1 Right1", AM_ParamType::kFloat, -100, 100, 50},
        {4, "MR11", "XY1 Left1", AM_ParamType::kFloat, -100, 100, -50},
        {5, "MT12", "XY1 TargetX2", AM_ParamType::kReference, -1, static_cast<float>(n - 1), -1},
        {8, "MT21", "XY1 TargetY1", AM_ParamType::kReference, -1, static_cast<float>(n - 1), -1},
        {9, "ML21", "XY1 Up1", AM_ParamType::kFloat, -100, 100, 50},
        {10, "MR21", "XY1 Down1", AM_ParamType::kFloat, -100, 100, -50},
        {14, "ModU1", "Mod usage1", AM_ParamType::kMeter, 1, 2, 1},
    };
    for (const auto& c : cases)
    {
        const ParamInfo& info = owner->info(base + c.local);
        EXPECT_STREQ(info.shortName, c.shortName) << c.local;
        EXPECT_STREQ(info.longName, c.longName) << c.local;
        EXPECT_EQ(info.type, c.type) << c.local;
        EXPECT_EQ(info.minValue, c.minValue) << c.local;
        EXPECT_EQ(info.maxValue, c.maxValue) << c.local;
        EXPECT_EQ(info.defaultValue, c.defaultValue) << c.local;
        EXPECT_EQ(owner->value(base + c.local), c.defaultValue) << c.local;
    }
    EXPECT_EQ(owner->info(base).flags & 0x7, 0x7u);
    EXPECT_EQ(owner->paraMan->getState()->metaCount, 2);
}

TEST(CoreParams, MetaTargetsOutsideTheRulesReadBackMinusOne)
{
    auto owner = engaged(2, 2);
    // Local index 2 is the first target, right behind the two metas.
    const int32_t target = owner->paraMan->getParameterBase() + 2;
    const int32_t n = owner->paraMan->getNumParams();
    const int32_t cutoff = owner->idOf("VCF", "Cut");
    // The valid target comes first, so the integer parameter after it has to replace a stored id
    // by -1 and cannot pass on a value that was -1 all along.
    const struct
    {
        const char* name;
        float value;
        float expected;
    } cases[] = {
        {"a float parameter", static_cast<float>(cutoff), static_cast<float>(cutoff)},
        {"an integer parameter", static_cast<float>(owner->idOf("Osc1", "Wave")), -1},
        {"minus five", -5, -1},
        {"below three targets per slot", 3, -1},
    };
    for (const auto& c : cases)
    {
        owner->paraMan->setParam(target, c.value, 44100.0f, true);
        EXPECT_EQ(owner->value(target), c.expected) << c.name;
        // The record must agree with the value that reads back, or the two would point at
        // different parameters.
        EXPECT_EQ(owner->paraMan->getMetaTargetRecord(0, 0)->target,
                  static_cast<int32_t>(c.expected))
            << c.name;
    }
    // The set path clamps to N - 1 first; the module itself refuses N.
    float beyond = static_cast<float>(n);
    // updateParameter takes the local index, not the id, and writes the corrected value back
    // through the pointer.
    owner->paraMan->updateParameter(2, &beyond, 44100.0f);
    EXPECT_EQ(beyond, -1.0f);
    EXPECT_EQ(owner->paraMan->getMetaTargetRecord(0, 0)->target, -1);
}

TEST(CoreParams, MatrixParametersLiveInTheContextsMatrix)
{
    auto owner = engaged(0, 0, 2);
    AM_ParaMan& manager = *owner->paraMan;
    // Five parameters per slot follow from here: offset 0 is the first slot's target and 1 its
    // source, 5 is the second slot's target and 7 its depth.
    const int32_t first = manager.getParameterBase() + manager.getCoreLayout().firstMatrix();
    const ParamInfo& source = owner->info(first + 1);
    EXPECT_STREQ(source.shortName, "MMS1");
    EXPECT_STREQ(source.longName, "Matrix1 Source");
    // The longName buffer holds a second string at a fixed offset, the short name of a paired
    // parameter. Entry 8, for instance, names entry 9, "MMVD2".
    EXPECT_STREQ(source.longName + ParamInfo::kPairedNameOffset, "MMD1");
    EXPECT_STREQ(owner->info(first + 8).longName + ParamInfo::kPairedNameOffset, "MMVD2");
    EXPECT_EQ(source.maxValue, static_cast<float>(owner->modSources - 1));
    EXPECT_STREQ(owner->info(first + 9).shortName, "MMVD2");

    manager.setParam(first + 1, 3.0f, 44100.0f, true);
    manager.setParam(first + 7, 40.0f, 44100.0f, true);
    EXPECT_EQ(owner->slots[0].source, 3);
    EXPECT_EQ(owner->slots[1].depth, 40.0f);

    const int32_t pitch = owner->idOf("Osc1", "Pitch");
    const int32_t rate = owner->idOf("Lfo", "Rate");
    // Read after the source and depth changes, so that the difference at the end counts the three
    // target changes alone. The two refused targets count as well.
    const int32_t updates = owner->matrixUpdates;
    manager.setParam(first, static_cast<float>(pitch), 44100.0f, true);
    EXPECT_EQ(owner->slots[0].target, pitch);
    EXPECT_EQ(owner->value(first), static_cast<float>(pitch));
    // A module outside any voice group, or a parameter that is not a float,
    // is no target.
    manager.setParam(first + 5, static_cast<float>(rate), 44100.0f, true);
    EXPECT_EQ(owner->slots[1].target, -1);
    EXPECT_EQ(owner->value(first + 5), -1.0f);
    // The first slot held the pitch target until now, so a refusal has to clear it, not keep the
    // old one.
    manager.setParam(first, static_cast<float>(owner->idOf("Osc1", "Wave")), 44100.0f, true);
    EXPECT_EQ(owner->slots[0].target, -1);
    EXPECT_EQ(owner->matrixUpdates, updates + 3);
}

TEST(CoreParams, SelectorValueStringsAreTheSourceNames)
{
    auto owner = engaged();
    AM_ParaMan& manager = *owner->paraMan;
    const AM_String32* names = nullptr;
    const int32_t count = manager.getParameterComplex(owner->idOf("Lfo", "MSrc"), &names);
    // An ASSERT, as the indexes below depend on the count: one name per source, with "none" at 0.
    ASSERT_EQ(count, owner->modSources);
    EXPECT_STREQ(names[0].c_str(), "none");
    EXPECT_STREQ(names[1].c_str(), "ModWhl");
    EXPECT_STREQ(names[count - 1].c_str(), "LFO Main 1");
    EXPECT_GT(manager.getParameterComplex(owner->idOf("VCC", "Mode"), &names), 0);
    EXPECT_EQ(manager.getParameterComplex(owner->idOf("Lfo", "Rate"), &names), 0);
    // An id of -1 gives no strings, like a parameter that has none.
    EXPECT_EQ(manager.getParameterComplex(-1, &names), 0);
}

} // namespace
