// The audio manager's parameter and state access: the provider face, value
// rounding and filtering, value strings, data blocks, name lookups, the
// preset name, the definition edits, the state text cache, and applying a
// state while the audio thread renders.
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "BlockRig.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using qxr_test::BlockRig;
using qxr_test::LineStateCodec;
using qxr_test::ProbeModule;

// Finds a parameter of the module "Prb" by short name and gives its ParamID as the signed internal
// index, the numbering used when a call's published argument is false. A name that isn't found
// gives -1, which the manager treats as an unknown index, so a misspelt name shows up as a failed
// expectation and not as a read of some other parameter.
int32_t idOf(BlockRig& rig, const char* name)
{
    const ParamInfo* info = rig.manager->findParameter("Prb", name);
    return info ? static_cast<int32_t>(info->ParamID) : -1;
}

// ------------------------------------------------------ provider face

TEST(ParameterAccess, UnknownIndicesAreLoggedAndNeverRead)
{
    // Declared before the rig, so lines logged while the rig is built are captured too.
    qxr_test::LogCapture log;
    BlockRig rig;
    AM_AudioMan& manager = *rig.manager;
    // The count is also the first index past the table, the smallest one that must be refused. The
    // checks below use it and -1 to cover both ends.
    const int32_t count = manager.getNumParameters(false);
    EXPECT_EQ(count, manager.getNumAllParameters());
    EXPECT_EQ(manager.getParamInfo(count, false), nullptr);
    EXPECT_TRUE(log.contains("ALERT! Something is requesting unknown ParamInfo " +
                             std::to_string(count) + " (773)"));
    EXPECT_EQ(manager.getParamInfo(-1, false), nullptr);
    // The published numbering has an end of its own, so its count is tried against the published
    // lookup separately.
    EXPECT_EQ(manager.getParamInfo(manager.getNumParameters(true), true), nullptr);
    EXPECT_EQ(manager.getParameterValue(count, false), 0.0f);
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::getParameterValue - Something is requesting "
                             "unknown ParamInfo"));
    manager.setParameterValue(count, 1.0f, false);
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::setParameterValue - Something is requesting "
                             "unknown ParamInfo " +
                             std::to_string(count)));
    // A refused set must leave no trace: -1 here says that no parameter has been set since the rig
    // was built.
    EXPECT_EQ(manager.getLastSetParameter(), -1);
    // Modules follow the same pattern as parameters: -1 and the module count both lie just outside
    // the range and give null.
    EXPECT_EQ(manager.getModuleInfo(-1), nullptr);
    EXPECT_EQ(manager.getModuleInfo(manager.getNumModules()), nullptr);
    const AM_ModuleInfo* probe = manager.getModuleInfoByName("Prb");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(manager.getModuleInfo(manager.findModule("Prb")), probe);
    EXPECT_FALSE(manager.hasBypassParameter());
    EXPECT_EQ(manager.getParameterValueComplex(count), nullptr);
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::getParameterValueComplex - Something is "
                             "requesting unknown ParamInfo"));
    manager.setParameterValueComplex(-1, "x", 1);
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::setParameterValueComplex - Something is "
                             "requesting unknown ParamInfo -1"));
}

// An integer parameter is rounded first and compared with its stored value afterwards; only a real
// change reaches the module. Halves go up, so 2.5 is stored as 3, where rounding to the nearest
// even number would give 2.
TEST(ParameterAccess, IntegersRoundHalvesUpAndUnchangedValuesStop)
{
    BlockRig rig;
    ProbeModule& probe = *rig.probe();
    const int32_t steps = idOf(rig, "Steps");
    struct Row
    {
        float given;
        float stored;
    };
    // Each row stores a value that differs from the one before it (3, 2, 8, 0), so no set in this
    // loop is dropped as unchanged. The last row leaves 0 for the check below.
    for (const Row& row : {Row{2.5f, 3.0f}, Row{2.49f, 2.0f}, Row{7.5f, 8.0f}, Row{0.4f, 0.0f}})
    {
        rig.manager->setParameterValue(steps, row.given, false);
        EXPECT_EQ(rig.manager->getParameterValue(steps, false), row.stored) << row.given;
        EXPECT_EQ(rig.manager->getLastSetParameter(), steps);
        EXPECT_EQ(rig.manager->getActiveModuleCountdown(), 0);
    }
    // Counted after the loop, so the next lines measure only their own calls. The raw 0.3 differs
    // from the stored 0; it is stopped only because the comparison uses the rounded value.
    const int sets = probe.parameterSets;
    rig.manager->setParameterValue(steps, 0.3f, false); // rounds to the current 0
    EXPECT_EQ(probe.parameterSets, sets);
    const int32_t level = idOf(rig, "Level");
    rig.manager->setParameterValue(level, 0.25f, false);
    // A continuous parameter is filtered as well: the first 0.25 is a change and adds one call to
    // the module, the repeat adds none.
    EXPECT_EQ(probe.parameterSets, sets + 1);
    rig.manager->setParameterValue(level, 0.25f, false);
    EXPECT_EQ(probe.parameterSets, sets + 1);
}

// A meter is refused before anything is stored or passed on: the attempt is logged, the module's
// set counter stays where it was, and the last set parameter remains -1.
TEST(ParameterAccess, MetersAreNotSet)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    const int32_t meter = idOf(rig, "Meter");
    const int sets = rig.probe()->parameterSets;
    rig.manager->setParameterValue(meter, 0.5f, false);
    EXPECT_TRUE(log.contains("type = k_meter!"));
    EXPECT_EQ(rig.probe()->parameterSets, sets);
    EXPECT_EQ(rig.manager->getLastSetParameter(), -1);
}

// A normalized value is stretched over the parameter's own range as minimum + normalized *
// (maximum - minimum). Level runs from -1 to 1, so 0.75 becomes -1 + 0.75 * 2 = 0.5.
TEST(ParameterAccess, NormalizedValuesSpanTheRange)
{
    BlockRig rig;
    const int32_t level = idOf(rig, "Level");
    for (auto [normalized, value] : {std::pair{0.5f, 0.0f}, {0.0f, -1.0f}, {0.75f, 0.5f}})
    {
        rig.manager->setParameterValueNormalized(level, normalized, false);
        EXPECT_FLOAT_EQ(rig.manager->getParameterValue(level, false), value) << normalized;
    }
    // Minimum and maximum equal: the normalized value itself goes on.
    const int32_t dual = idOf(rig, "Dual");
    rig.manager->setParameterValueNormalized(dual, 0.5f, false);
    EXPECT_EQ(rig.manager->getLastSetParameter(), dual);
    // The module is handed its own parameter index, not the manager-wide ID: 5 is the place of
    // Dual within Prb, the same number findParameterIndex takes in the name lookup test.
    EXPECT_EQ(rig.probe()->lastSet.first, 5);
}

// The string list counts from 0 but the values of Shape count from 1, so list[2], "square",
// belongs to the value 3. Both directions of the conversion have to apply this offset of one.
TEST(ParameterAccess, ValueStringsMapToValuesAndBack)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    AM_AudioMan& manager = *rig.manager;
    const int32_t shape = idOf(rig, "Shape");
    const AM_String32* list = nullptr;
    EXPECT_EQ(manager.getParameterValueStrings(shape, &list, false), 4);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[2].c_str(), "square");
    EXPECT_EQ(manager.getValueForValueString(shape, "square", false), 3.0f);
    EXPECT_EQ(manager.getValueForValueString(shape, "sine", false), 1.0f);
    manager.setParameterValue(shape, 3.0f, false);
    EXPECT_STREQ(manager.getParameterValueText(shape, false), "square");
    manager.setParameterValue(shape, 4.0f, false);
    EXPECT_STREQ(manager.getParameterValueText(shape, false), "noise");

    // No match gives 0, which lies below the first value of Shape. The same 0 comes back for a
    // parameter without any strings, so only the log line tells the two cases apart.
    EXPECT_EQ(manager.getValueForValueString(shape, "triangle", false), 0.0f);
    EXPECT_TRUE(log.contains("ALERT: AM_AudioMan::getValueForValueString Param " +
                             std::to_string(shape) + " has no value triangle"));
    const int32_t level = idOf(rig, "Level");
    EXPECT_EQ(manager.getValueForValueString(level, "sine", false), 0.0f);
    EXPECT_TRUE(log.contains("ALERT: AM_AudioMan::getValueForValueString Param " +
                             std::to_string(level) + " has no value strings"));
    EXPECT_STREQ(manager.getParameterValueText(level, false), "n/a");
    // list still points at the strings of Shape from the first call. A count of 0 must come with a
    // cleared pointer, or a caller could go on reading another parameter's strings.
    EXPECT_EQ(manager.getParameterValueStrings(level, &list, false), 0);
    EXPECT_EQ(list, nullptr);
}

// A manager without a parameter manager has to answer each of these queries without one: counts
// and values are 0, indices are -1, descriptors are null and the text is "n/a".
TEST(ParameterAccess, WithoutAParameterManagerTheAnswersAreNeutral)
{
    qxr_test::BlockManager manager(true);
    const AM_String32* list = nullptr;
    EXPECT_EQ(manager.getParameterValueStrings(0, &list, false), 0);
    EXPECT_EQ(manager.getValueForValueString(0, "x", false), 0.0f);
    EXPECT_STREQ(manager.getParameterValueText(0, false), "n/a");
    EXPECT_EQ(manager.getPublishedIndex(0), -1);
    EXPECT_EQ(manager.getInternalIndex(0), -1);
    EXPECT_EQ(manager.getParamInfo(0, false), nullptr);
    EXPECT_EQ(manager.getNumParameters(false), 0);
    EXPECT_EQ(manager.findParameter("Prb", "Level"), nullptr);
}

// Walks the whole published numbering, turning each index into the internal one and back. If the
// two maps disagreed, a host would read or set a different parameter from the one it shows.
TEST(ParameterAccess, PublishedAndInternalIndicesAreInverse)
{
    BlockRig rig;
    AM_AudioMan& manager = *rig.manager;
    const int32_t published = manager.getNumParameters(true);
    for (int32_t p = 0; p < published; ++p)
    {
        const int32_t id = manager.getInternalIndex(p);
        // This stops the test at once, because the id is used as an index in the lines that
        // follow.
        ASSERT_GE(id, 0);
        EXPECT_EQ(manager.getPublishedIndex(id), p);
        // Compares pointers, not contents: both numberings lead to the same descriptor, so an edit
        // made through one is seen through the other.
        EXPECT_EQ(manager.getParamInfo(p, true), manager.getParamInfo(id, false));
    }
    EXPECT_EQ(manager.getInternalIndex(published), -1);
    EXPECT_EQ(manager.getInternalIndex(-1), -1);
    EXPECT_EQ(manager.getPublishedIndex(manager.getNumAllParameters()), -1);
}

// The value of a data block is the address of the module's own memory, so the first check compares
// pointers. An ordinary parameter such as Level has no block and gives null.
TEST(ParameterAccess, DataBlocksAreReadFromTheirModule)
{
    BlockRig rig;
    const int32_t text = idOf(rig, "Text");
    EXPECT_EQ(rig.manager->getParameterValueComplex(text), rig.probe()->text);
    EXPECT_EQ(rig.manager->getParameterValueComplex(idOf(rig, "Level")), nullptr);
    // The size is in bytes and includes the terminator: five letters and one zero make 6. With 5
    // the zero would not be part of what is handed over.
    rig.manager->setParameterValueComplex(text, "hello", 6);
    EXPECT_STREQ(rig.probe()->text, "hello");
    EXPECT_EQ(rig.manager->getActiveModuleCountdown(), 0);
}

// ------------------------------------------------------ name lookups

TEST(NameLookups, ModulesAndParametersAreFoundByExactNames)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    AM_AudioMan& manager = *rig.manager;
    // An unknown module gives null without a log line, while an unknown parameter on a known
    // module is logged. The log is checked here, before any call that does write such a line.
    EXPECT_EQ(manager.findParameter("Nobody", "Level"), nullptr);
    EXPECT_FALSE(log.contains("can't find"));
    EXPECT_EQ(manager.findParameter("Prb", "Lev"), nullptr);
    // The first and the last occurrence are at the same place, so the line is not repeated. Two
    // failed searches would be equal as well, which is why the next check asks for its presence.
    EXPECT_EQ(log.text().find("ALERT! AM_AudioMan::findParameter can't find Prb:Lev"),
              log.text().rfind("ALERT! AM_AudioMan::findParameter can't find Prb:Lev"));
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::findParameter can't find Prb:Lev"));

    // A short-name field with two names matches either, never a prefix.
    const ParamInfo* dual = manager.findParameter("Prb", "Dual");
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(manager.findParameter("Prb", "Twin"), dual);
    EXPECT_EQ(manager.findParameterByName("Twin"), dual);
    EXPECT_EQ(manager.findParameterByName("Tw"), nullptr);
    EXPECT_EQ(manager.findParameter("Prb", "Du"), nullptr);

    // This is the moduleIndex stored in the descriptor, which findParameter, findParameterIndex
    // and getModuleName take. getModuleObject further down takes the position returned by
    // findModule; the two are fetched separately and not mixed.
    const int32_t module = manager.getModuleInfoByName("Prb")->moduleIndex;
    EXPECT_EQ(manager.findParameter(module, "Twin"), dual);
    EXPECT_EQ(manager.findParameter(-1, "Twin"), nullptr);
    EXPECT_EQ(manager.findParameter(module, "Nope"), nullptr);
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::findParameter can't find Module ID " +
                             std::to_string(module) + ":Nope"));
    EXPECT_EQ(manager.findParameterID("Prb", "Twin"), static_cast<int32_t>(dual->ParamID));
    EXPECT_EQ(manager.findParameterID("Prb", "Nope"), -1);
    EXPECT_TRUE(log.contains("ALERT: can't find param Prb Nope"));
    // Turns a module index and the module's own parameter number into the manager-wide ID. 5 is
    // Dual, and 6 has no parameter in this module, so it gives -1.
    EXPECT_EQ(manager.findParameterIndex(module, 5), static_cast<int32_t>(dual->ParamID));
    EXPECT_EQ(manager.findParameterIndex(module, 6), -1);

    EXPECT_STREQ(manager.getModuleName(module), rig.probe()->getName());
    EXPECT_EQ(manager.getModuleName(9999), nullptr);
    const int32_t position = manager.findModule("Prb");
    EXPECT_EQ(manager.getModuleObject(position), rig.probe());
    EXPECT_EQ(manager.getModuleObject(manager.getNumModules()), nullptr);
    EXPECT_EQ(manager.findModuleObject("Prb"), rig.probe());
    // Module names have to match in full too; the prefix "Pr" finds nothing although "Prb" exists.
    EXPECT_EQ(manager.findModule("Pr"), -1);
}

// ------------------------------------------------------ preset name

TEST(PresetName, KnownExtensionsGoAndOddNamesReadAsInitialize)
{
    BlockRig rig;
    struct Row
    {
        const char* stored;
        // The size of the output buffer in bytes, terminator included: 4 leaves room for three
        // bytes of name, so "abcdefg" reads as "abc".
        int32_t size;
        const char* shown;
    };
    // Only a known extension is removed, and only the last one: "a.b.aupreset" keeps "a.b" and
    // "notes.txt" stays whole. For the cuts, size 3 leaves two bytes: in the row that starts with
    // "a" the second would be the first half of a letter, so it is dropped, while in the last row
    // the two bytes are exactly one letter and stay.
    const Row rows[] = {
        {"abc.qxp", 64, "abc"},
        {"", 64, "initialize"},
        {"..", 64, "initialize"},
        {"..x", 64, "initialize"},
        {".a", 64, "initialize"},
        {".abc", 64, ".abc"},
        {"abcdefg", 4, "abc"},
        {"bank.fxb", 64, "bank"},
        {"song.nksfx", 64, "song"},
        {"notes.txt", 64, "notes.txt"},
        {"x.vstpreset", 64, "x"},
        {"a.b.aupreset", 64, "a.b"},
        // A Pro Tools preset loses its extension as the other formats do.
        {"pad.tfx", 64, "pad"},
        // A cut never ends inside a character: "\xC3\x84" is one letter.
        {"a\xC3\x84tna", 3, "a"},
        {"ab\xC3\x84", 4, "ab"},
        {"\xC3\x84tna", 3, "\xC3\x84"},
    };
    for (const Row& row : rows)
    {
        rig.manager->setCurrentPresetName(row.stored);
        char out[64];
        // Filled with a visible character so that a terminator found in the buffer is one the call
        // wrote, not a zero that happened to be there.
        std::memset(out, '#', sizeof out);
        rig.manager->getCurrentPresetName(out, row.size);
        EXPECT_STREQ(out, row.shown) << row.stored;
    }
    // With size 0 there is no room even for the terminator, so nothing may be written and the old
    // text has to survive.
    char untouched[4] = "zz";
    rig.manager->getCurrentPresetName(untouched, 0);
    EXPECT_STREQ(untouched, "zz");
}

// The stored text has 13 characters and is passed with its terminator as 14 bytes. The 8-byte
// buffer takes seven characters and the zero, which gives "/preset".
TEST(PresetName, TheFolderIsCutToTheGivenSize)
{
    BlockRig rig;
    const ParamInfo* folder = rig.manager->findParameter("PCore", "PFold");
    ASSERT_NE(folder, nullptr);
    rig.manager->setParameterValueComplex(static_cast<int32_t>(folder->ParamID), "/presets/lead",
                                          14);
    char out[8];
    rig.manager->getPresetFolder(out, sizeof out);
    EXPECT_STREQ(out, "/preset");
}

// ------------------------------------------------ definition edits

struct EditRow
{
    // Appears in the failure messages, to tell which row broke, since all rows run through the
    // same loop.
    const char* name;
    // Run twice for each row: with "Level", which exists and must change, and with "Nope", which
    // doesn't and must only be logged.
    std::function<void(AM_AudioMan&, const char* parameter)> edit;
    // Gets a copy made before the edit and the live descriptor after it, so a row can test an
    // absolute result or, as increaseMaxValue does, a difference.
    std::function<void(const ParamInfo& before, const ParamInfo& after)> check;
    const char* failure; // the line for an unknown parameter
};

// Runs each edit against a rig of its own and checks both outcomes: the known parameter is changed
// in place, and an unknown name leaves the whole parameter table as it was.
TEST(DefinitionEdits, ChangeTheDescriptorOrLogAndChangeNothing)
{
    // The start value 0x10C has the bits 0x4, 0x8 and 0x100 set, so that clearing shows as well as
    // setting. hideParameter turns it into 0x1000100: both low bits go and 0x1000000 is added. The
    // MIDI learn variant keeps 0x4 and ends at 0x1000104; makeParameterInternal with true keeps
    // 0x8 and ends at 0x10000108.
    constexpr uint32_t kSeed = 0x0000000C | 0x100;
    const EditRow rows[] = {
        {"makeParameterPresetOnly",
         [](AM_AudioMan& m, const char* p) { m.makeParameterPresetOnly("Prb", p); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.flags, 0x11000100u); },
         "ALERT! AM_AudioMan::makeParameterPresetOnly couldn't find Prb Nope"},
        {"hideParameter", [](AM_AudioMan& m, const char* p) { m.hideParameter("Prb", p); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.flags, 0x1000100u); },
         "ALERT! AM_AudioMan::hideParameter couldn't hide Prb Nope"},
        {"hideParameterFromMIDILearn",
         [](AM_AudioMan& m, const char* p) { m.hideParameterFromMIDILearn("Prb", p); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.flags, 0x1000104u); },
         "ALERT! AM_AudioMan::hideParameterFromMIDILearn couldn't hide Prb Nope"},
        {"makeParameterInternal",
         [](AM_AudioMan& m, const char* p) { m.makeParameterInternal("Prb", p, false); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.flags, 0x10000100u); },
         "ALERT! AM_AudioMan::makeParameterInternal couldn't find Prb Nope"},
        {"makeParameterInternal keep",
         [](AM_AudioMan& m, const char* p) { m.makeParameterInternal("Prb", p, true); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.flags, 0x10000108u); },
         "ALERT! AM_AudioMan::makeParameterInternal couldn't find Prb Nope"},
        {"setParameterRevision",
         [](AM_AudioMan& m, const char* p) { m.setParameterRevision("Prb", p, 77); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.revision, 77u); },
         "Couldn't find parameter Nope on module Prb."},
        {"setParameterRange",
         [](AM_AudioMan& m, const char* p) { m.setParameterRange("Prb", p, -5, 5, 2); },
         [](const ParamInfo&, const ParamInfo& a)
         {
             // The arguments are minimum, maximum and default in that order; three different
             // numbers make a swap show up.
             EXPECT_EQ(a.minValue, -5.0f);
             EXPECT_EQ(a.maxValue, 5.0f);
             EXPECT_EQ(a.defaultValue, 2.0f);
         },
         "AM_AudioMan::setParameterRange couldn't find Prb Nope"},
        {"makeAutomatable", [](AM_AudioMan& m, const char* p) { m.makeAutomatable("Prb", p, 9); },
         [](const ParamInfo&, const ParamInfo& a)
         {
             // Only the 0x4 bit is masked out and tested, so this row says nothing about the other
             // flags. The revision is set by the same call.
             EXPECT_EQ(a.flags & 0x4u, 0x4u);
             EXPECT_EQ(a.revision, 9u);
         },
         "AM_AudioMan::makeAutomatable Couldn't find param object Prb Nope"},
        {"setDefaultModulation",
         [](AM_AudioMan& m, const char* p) { m.setDefaultModulation("Prb", p, "none"); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.defaultValue, 0.0f); },
         "AM_AudioMan::setDefaultModulation Couldn't find param object Prb Nope"},
        {"increaseMaxValue",
         [](AM_AudioMan& m, const char* p) { m.increaseMaxValue("Prb", p, 2.5f); },
         [](const ParamInfo& b, const ParamInfo& a) { EXPECT_EQ(a.maxValue, b.maxValue + 2.5f); },
         "AM_AudioMan::increaseMaxValue Couldn't find param object Prb Nope"},
        {"setParameterDefault",
         [](AM_AudioMan& m, const char* p) { m.setParameterDefault("Prb", p, 0.75f); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.defaultValue, 0.75f); },
         "AM_AudioMan::setParameterDefault Couldn't find param object Prb Nope"},
        {"setParameterMaximum",
         [](AM_AudioMan& m, const char* p) { m.setParameterMaximum("Prb", p, 3.0f); },
         [](const ParamInfo&, const ParamInfo& a) { EXPECT_EQ(a.maxValue, 3.0f); },
         "AM_AudioMan::setParameterMaximum Couldn't find param object Prb Nope"},
    };
    for (const EditRow& row : rows)
    {
        qxr_test::LogCapture log;
        // A new rig for each row keeps one edit from becoming the starting point of the next.
        BlockRig rig;
        ParamInfo* info = rig.manager->findParameter("Prb", "Level");
        ASSERT_NE(info, nullptr);
        info->flags = kSeed;
        // Differs from the revisions the rows set, 77 and 9, so those edits can't pass by leaving
        // the old value in place.
        info->revision = 3;
        // A copy, because info points into the live table and the edit changes that same
        // descriptor.
        const ParamInfo before = *info;
        row.edit(*rig.manager, "Level");
        row.check(before, *info);

        const ParamInfo* table = rig.manager->getParaMan()->getParamsInfo();
        const int32_t count = rig.manager->getNumAllParameters();
        // Taken after the successful edit and before the failing one, so the comparison below
        // covers only what the call with the unknown name did.
        const std::vector<ParamInfo> all(table, table + count);
        row.edit(*rig.manager, "Nope");
        EXPECT_TRUE(log.contains(row.failure)) << row.name;
        for (int32_t id = 0; id < count; ++id)
        {
            const ParamInfo& was = all[static_cast<size_t>(id)];
            EXPECT_EQ(table[id].flags, was.flags) << row.name << " " << id;
            EXPECT_EQ(table[id].revision, was.revision) << row.name << " " << id;
            EXPECT_EQ(table[id].minValue, was.minValue) << row.name << " " << id;
            EXPECT_EQ(table[id].maxValue, was.maxValue) << row.name << " " << id;
            EXPECT_EQ(table[id].defaultValue, was.defaultValue) << row.name << " " << id;
        }
    }
}

// Hiding goes by module: the descriptors whose moduleIndex matches lose 0x4 and 0x8, and the
// parameters of the other modules are left alone.
TEST(DefinitionEdits, HidingAModuleHidesEachOfItsParameters)
{
    BlockRig rig;
    const int32_t module = rig.manager->getModuleInfoByName("Prb")->moduleIndex;
    ParamInfo* table = rig.manager->getParaMan()->getParamsInfo();
    const int32_t count = rig.manager->getNumAllParameters();
    // Sets both bits on every parameter first. Otherwise one that never had them would look
    // hidden, and an untouched one couldn't be told from a changed one.
    for (int32_t id = 0; id < count; ++id)
        table[id].flags |= 0xC;
    rig.manager->hideModuleParameters("Prb");
    // An unknown module name must match nothing; the loop below would also catch it changing the
    // parameters of another module.
    rig.manager->hideModuleParameters("Nobody");
    for (int32_t id = 0; id < count; ++id)
    {
        // The mask includes 0x100, so a hidden parameter must have that bit set besides having
        // lost the other two. The branch for other modules leaves 0x100 out of its mask and tests
        // only that both low bits are still there.
        if (table[id].moduleIndex == module)
            EXPECT_EQ(table[id].flags & 0x10C, 0x100u) << id;
        else
            EXPECT_EQ(table[id].flags & 0xC, 0xCu) << id;
    }
}

// The log line depends on the revision found before the call. The first call finds 12, reports it
// as the stronger message and stores 0; the second finds that 0 and gives the milder one. The
// order of the two calls therefore matters.
TEST(DefinitionEdits, MakingAutomatableWithRevision0Warns)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    ParamInfo* info = rig.manager->findParameter("Prb", "Level");
    info->revision = 12;
    rig.manager->makeAutomatable("Prb", "Level", 0);
    EXPECT_TRUE(log.contains("DANGER: makeAutomatable implicitly sets the revision of parameter "
                             "Level of module Prb to 0 but it was 12 before!!!. See FRAME-2049 "
                             "for details."));
    rig.manager->makeAutomatable("Prb", "Level", 0);
    EXPECT_TRUE(log.contains("WARNING: makeAutomatable implicitly sets the revision of parameter "
                             "Level of module Prb to 0 but it was 0 anyways. See FRAME-2049 for "
                             "details."));
    EXPECT_EQ(info->revision, 0u);
}

TEST(DefinitionEdits, ADefaultThroughTheModuleObject)
{
    BlockRig rig;
    rig.manager->setParameterDefault(rig.probe(), "Level", 0.125f);
    EXPECT_EQ(rig.manager->findParameter("Prb", "Level")->defaultValue, 0.125f);
    // The cast picks the overload that takes a module object; a plain nullptr could also stand for
    // a module name. Without an object nothing is changed, so the default stays at 0.125 and
    // doesn't become 0.5.
    rig.manager->setParameterDefault(static_cast<AM_AudioObject*>(nullptr), "Level", 0.5f);
    EXPECT_EQ(rig.manager->findParameter("Prb", "Level")->defaultValue, 0.125f);
}

// ------------------------------------------------------- state cache

TEST(StateCache, FetchWithoutPrepareLogsAndGivesNothing)
{
    qxr_test::LogCapture log;
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    // A start value other than 0, to show that a failed fetch overwrites the size and doesn't
    // leave the caller with a stale length beside a null pointer.
    int32_t size = 99;
    EXPECT_EQ(rig.manager->fetchStateInfo(&size), nullptr);
    EXPECT_EQ(size, 0);
    // Two separate checks fail here: the cache is not in the prepared phase, and it holds no text.
    // Each has its own log line.
    EXPECT_TRUE(log.contains("stateInfoCachePhase not 1 during fetch"));
    EXPECT_TRUE(log.contains("stateInfoCache was empty during fetchStateInfo"));
}

// Prepare moves the cache from phase 0 to phase 1 and fetch expects to find 1. A second prepare
// without a fetch between is logged but still builds the text again, so the host gets the latest
// values.
TEST(StateCache, PrepareBuildsOnceAndFetchHandsOutTheCopy)
{
    qxr_test::LogCapture log;
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    rig.manager->setParameterValue(idOf(rig, "Level"), 0.5f, false);
    const int32_t first = rig.manager->prepareStateInfo(nullptr);
    // Changed between the two calls, so that the fetched text shows which prepare it came from.
    rig.manager->setParameterValue(idOf(rig, "Level"), -0.25f, false);
    const int32_t second = rig.manager->prepareStateInfo(nullptr);
    EXPECT_GT(first, 0);
    const std::string text = log.text();
    const std::string phase = "stateInfoCachePhase not 0 during prepare";
    EXPECT_NE(text.find(phase), std::string::npos);
    // The line appears exactly once: the first prepare finds phase 0 and is silent, the second
    // finds phase 1 and logs it.
    EXPECT_EQ(text.find(phase), text.rfind(phase));
    int32_t size = 0;
    const char* copy = rig.manager->fetchStateInfo(&size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, second);
    // The string is built from the pointer alone and so reads up to the first zero. It can match
    // the codec's text only if the copy is terminated.
    EXPECT_EQ(std::string(copy), codec.state); // the newest, zero-terminated
    EXPECT_NE(codec.state.find("=-0.250000"), std::string::npos);
    EXPECT_FALSE(log.contains("not 1 during fetch"));
}

// Without a codec there is no text to build: saving gives null and size 0, and prepare gives 0 and
// leaves the cache empty for fetch.
TEST(StateCache, WithoutACodecTheStateIsEmpty)
{
    qxr_test::LogCapture log;
    BlockRig rig;
    int32_t size = 5;
    EXPECT_EQ(rig.manager->getStateInfo(&size, 0, nullptr), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(rig.manager->prepareStateInfo(nullptr), 0);
    EXPECT_EQ(rig.manager->fetchStateInfo(&size), nullptr);
    EXPECT_TRUE(log.contains("stateInfoCache was empty during fetchStateInfo"));
    rig.manager->setStateInfo("1=0.5\n", 6, 0);
    // A load without a codec applies no values but still goes through the preset fade, which is at
    // stage 1 when the call returns.
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 1);
}

TEST(StateText, SetStateInfoHandsOnAZeroTerminatedCopy)
{
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    // There is no zero in this array, and the call passes a length of 3. Handing the pointer on as
    // it is would let a codec that looks for a terminator read into "XYZ" and beyond, so the
    // manager has to copy three bytes and add the zero.
    const char unterminated[6] = {'a', 'b', 'c', 'X', 'Y', 'Z'};
    rig.manager->setStateInfo(unterminated, 3, 0);
    EXPECT_EQ(codec.lastText, "abc");
    EXPECT_TRUE(codec.lastTerminated);
    // A length of 0 takes the same path: the codec still gets a valid, empty, terminated text and
    // not a null pointer or the old content.
    rig.manager->setStateInfo(unterminated, 0, 1);
    EXPECT_EQ(codec.lastText, "");
    EXPECT_TRUE(codec.lastTerminated);
    // After a load the output is held at gain 0 with the fade at stage 1, while the loading flag
    // is already down: the codec has finished, and what remains is for the following renders.
    EXPECT_EQ(rig.manager->getPresetFadeGain(), 0.0f);
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 1);
    EXPECT_FALSE(rig.manager->isPresetLoading());
}

TEST(StateText, ASavedStateLoadsBack)
{
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    rig.manager->setParameterValue(idOf(rig, "Level"), 0.5f, false);
    rig.manager->setParameterValue(idOf(rig, "Steps"), 7.0f, false);
    int32_t size = 0;
    // Copied into a string of its own, so that later calls to getStateInfo can't change the text
    // it is compared with.
    const std::string saved = rig.manager->getStateInfo(&size, 0, nullptr);
    // Both values are moved away from the saved ones, 0.5 to -1 and 7 to 2. Without this the load
    // could do nothing and the checks would still pass.
    rig.manager->setParameterValue(idOf(rig, "Level"), -1.0f, false);
    rig.manager->setParameterValue(idOf(rig, "Steps"), 2.0f, false);
    rig.manager->setStateInfo(saved.c_str(), static_cast<int32_t>(saved.size()), 0);
    EXPECT_EQ(rig.manager->getParameterValue(idOf(rig, "Level"), false), 0.5f);
    EXPECT_EQ(rig.manager->getParameterValue(idOf(rig, "Steps"), false), 7.0f);
    // Saving again after the load has to give the same text to the byte, which covers the other
    // saved parameters as well.
    EXPECT_EQ(std::string(rig.manager->getStateInfo(&size, 0, nullptr)), saved);
}

// A state request and a load made while a render runs: the host's calls
// from its other thread, made here on the render thread (inside the first
// of five blocks) to meet the render; what they do is not the render's.
void meetARenderWithStateCalls(BlockRig& rig)
{
    rig.probe()->onProcess = [&rig](uint32_t, uint32_t, AM_ProcessContext*)
    {
        // Setting onProcess to null destroys the closure that is running, along with its captured
        // reference. The rig is therefore bound to a local first, and the lines after it use only
        // host. Clearing the hook also keeps the state calls to a single block.
        BlockRig& host = rig; // the closure ends on the next line
        host.probe()->onProcess = nullptr;
        qxr_test::ExpectedRenderFaults hostThreadWork;
        int32_t size = 0;
        host.manager->getStateInfo(&size, 0, nullptr);
        host.manager->setStateInfo("", 0, 0);
    };
    for (int block = 0; block < 5; ++block)
        rig.render(64);
}

TEST(StateText, OverlappingCallsAreLogged)
{
    qxr_test::LogCapture log;
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    rig.manager->reset();
    rig.render(64);
    // A load started by a load, and a render started by a load.
    codec.onLoad = [&]()
    {
        codec.onLoad = nullptr;
        rig.manager->setStateInfo("", 0, 0);
        rig.render(64);
    };
    // One call produces both alerts: the codec runs the hook while this load is still open, and
    // the hook starts a second load and then a render.
    rig.manager->setStateInfo("", 0, 0);
    EXPECT_TRUE(log.contains("ALERT: setStateInfo interrupts setStateInfo"));
    EXPECT_TRUE(log.contains("ALERT RENDER INTERRUPTS PRESET"));
    // The nested load has ended inside the outer one; once the outer call returns too, the loading
    // flag has to be down, or later renders would still see a load in progress.
    EXPECT_FALSE(rig.manager->isPresetLoading());
    meetARenderWithStateCalls(rig);
    EXPECT_TRUE(log.contains("ALERT getStateInfo INTERRUPTS RENDER"));
    EXPECT_TRUE(log.contains("ALERT PRESET INTERRUPTS RENDER"));
    rig.manager->importStateInfo();
    EXPECT_TRUE(log.contains("Call to deprecated method AM_AudioMan::importStateInfo()"));
}

// A host renders while it loads a preset or saves its session, on its
// other thread: normal use, which the engine handles, so nothing of it
// reaches a user's terminal.
TEST(StateText, OverlapsAHostMakesInNormalUseAreNoWarnings)
{
    // This variable overrides the level at which lines reach the terminal. If it is set, the
    // outcome would depend on the user's environment and not on the code, so the test is skipped.
    if (std::getenv(AM_STD::kLogLevelVariable))
        GTEST_SKIP() << AM_STD::kLogLevelVariable << " sets the level";
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    rig.manager->reset();
    rig.render(64);
    // Starts after the reset and the first render, so only output from the overlapping calls is
    // collected.
    qxr_test::StandardErrorCapture terminal;
    codec.onLoad = [&]()
    {
        codec.onLoad = nullptr;
        rig.render(64);
    };
    rig.manager->setStateInfo("", 0, 0);
    meetARenderWithStateCalls(rig);
    const std::string shown = terminal.text();
    // The alerts for a render meeting a load or a save, as the test above expects them, have this
    // word in capitals in common, so one search covers them.
    EXPECT_EQ(shown.find("INTERRUPTS"), std::string::npos) << shown;
}

// --------------------------------------- a state applied during rendering

// The loader runs on its own thread; the test thread is the audio thread.
// While the codec applies the state, the test thread renders a block: the
// patch must not run and the output must be silent.
TEST(StateDuringRender, ABlockRenderedWhileAStateIsAppliedDoesNotRunThePatch)
{
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    rig.manager->reset();
    rig.probe()->onProcess = [](uint32_t first, uint32_t blocks, AM_ProcessContext* context)
    {
        // A sub-block is 16 samples long, and first and blocks count in that unit: first 1 and
        // blocks 2 fill the samples 16 to 47. The same span is written again 64 samples further on
        // in the work buffer.
        for (uint32_t j = first * 16; j < (first + blocks) * 16; ++j)
            context->workBuffer[j] = context->workBuffer[64 + j] = 0.5f;
    };
    rig.render(64);
    rig.render(64);
    // Confirms that the patch is audible before the load. The declick tail measured below starts
    // from this 0.5, so the later check would mean nothing without it.
    ASSERT_EQ(rig.outL[5], 0.5f);
    rig.manager->pushEvent(AM_MidiEvent(0, 0, 60.0f, 100.0f, 10));

    // Two signals fix the order of the threads: inside says that the loader has reached the codec,
    // rendered says that the test thread has finished its block. Between them the load is held
    // open.
    std::promise<void> inside;
    std::promise<void> rendered;
    std::shared_future<void> renderedDone = rendered.get_future().share();
    codec.onLoad = [&]()
    {
        inside.set_value();
        renderedDone.wait();
    };
    const std::string saved = "0=0.5\n";
    std::thread loader([&]()
                       { rig.manager->setStateInfo(saved.c_str(), int32_t(saved.size()), 0); });
    // Without this wait the block could be rendered before the load has begun, and the patch would
    // rightly run.
    inside.get_future().wait();
    const size_t calls = rig.probe()->calls;
    // A value the render can't leave behind by accident: if the block were skipped without writing
    // the output, 9 would fail the limit of 0.5 below.
    std::fill(rig.outL.begin(), rig.outL.end(), 9.0f);
    rig.render(64);
    EXPECT_EQ(rig.probe()->calls, calls);
    for (uint32_t j = 0; j < 64; ++j)
        ASSERT_LT(std::fabs(rig.outL[j]), 0.5f) << j; // the declick tail of 0.5
    // The event pushed before the load must not reach the module during this block, since the
    // patch doesn't run. The check after the load shows that it isn't lost either.
    EXPECT_TRUE(rig.probe()->events.empty());
    // Has to come before the join: the loader is waiting for this signal inside the codec, and
    // joining first would leave both threads waiting for each other.
    rendered.set_value();
    loader.join();
    // The event waited for the block after the load.
    rig.render(64);
    ASSERT_EQ(rig.probe()->events.size(), 1u);
    // The held event is delivered once, at the start of the first block that runs the patch again.
    EXPECT_EQ(rig.probe()->events[0].position, 0);
}

// The render is already running the patch when the loader starts: the
// loader raises its flag, then waits until the block has left the patch.
TEST(StateDuringRender, ALoaderWaitsForTheBlockThatRunsThePatch)
{
    qxr_test::LogCapture log;
    LineStateCodec codec;
    BlockRig rig(true, &codec);
    rig.manager->reset();
    // Written on the loader's thread and read on the test thread, hence atomic.
    std::atomic<bool> patchRanDuringLoad{false};
    codec.onLoad = [&]()
    {
        // Runs on the loader's thread while the state is being applied. By then the patch must
        // have been left, so inProcess still being true would mean the loader didn't wait.
        if (rig.probe()->inProcess.load())
            patchRanDuringLoad.store(true);
    };
    std::thread loader;
    rig.probe()->onProcess = [&](uint32_t, uint32_t, AM_ProcessContext*)
    {
        // The hook can be called again later in the same render. A joinable thread shows that the
        // loader has already been started, so it is started once only.
        if (loader.joinable())
            return;
        {
            // Starting the loader thread is the test's work, not the render's.
            qxr_test::ExpectedRenderFaults startingTheLoader;
            loader = std::thread([&]() { rig.manager->setStateInfo("0=0.5\n", 6, 0); });
        }
        // Holds the patch until the loader has raised its flag, which makes sure the two overlap.
        // It also fixes the loader's order of steps: if it waited for the patch before raising the
        // flag, this loop would never end.
        while (!rig.manager->isPresetLoading())
            std::this_thread::yield();
    };
    rig.render(128);
    loader.join();
    // The load was delayed, not dropped: the codec was called exactly once.
    EXPECT_EQ(codec.loads, 1);
    EXPECT_FALSE(patchRanDuringLoad.load());
    EXPECT_TRUE(log.contains("ALERT PRESET INTERRUPTS RENDER"));
}

} // namespace
