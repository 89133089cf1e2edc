// PScript object paths: splitting, attribute words, the resolution of
// module, parameter and sub-parameter families into accessors, index
// mapping at run time, and what accessors read and write.
#include "ScriptRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::ChannelLocal;
using qxr_test::LogCapture;
using qxr_test::MachineRig;
using qxr_test::ScriptPatch;

TEST(ScriptPathText, SplitsAtEachDotIntoAtMostEightParts)
{
    // Splitting needs no parameter manager, hence the null. The parts are stored in the keyword
    // object and each parse overwrites them, so they must be checked before the next call.
    ParamKeyWords keyWords(nullptr);
    EXPECT_EQ(AM_ScriptPath::parse(&keyWords, "Osc1.Pitch.max"), 3);
    EXPECT_STREQ(keyWords.pathParts[0], "Osc1");
    EXPECT_STREQ(keyWords.pathParts[2], "max");
    // There is always one part more than there are dots, so an empty path has one empty part and a
    // trailing dot adds an empty part at the end.
    EXPECT_EQ(AM_ScriptPath::parse(&keyWords, ""), 1);
    EXPECT_STREQ(keyWords.pathParts[0], "");
    EXPECT_EQ(AM_ScriptPath::parse(&keyWords, "a."), 2);
    EXPECT_STREQ(keyWords.pathParts[1], "");

    LogCapture log;
    // Eight dots make nine parts for eight places. The last place is written again, so "n8"
    // replaces "longest7", and nothing of the longer text may remain behind the shorter one.
    EXPECT_EQ(AM_ScriptPath::parse(&keyWords, "p0.p1.p2.p3.p4.p5.p6.longest7.n8"), 8);
    EXPECT_STREQ(keyWords.pathParts[7], "n8");
    EXPECT_STREQ(keyWords.pathParts[6], "p6");
    const std::string line = "Eeeek, more than 7 dots in an Object. That doesn't work here/n";
    const std::string text = log.text();
    // This has to be an ASSERT: if the line were missing, npos + 1 would wrap to 0 and the second
    // search would start from the beginning of the text.
    ASSERT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "logged once";

    // The limit applies to each part and not to the whole path: 31 characters behind "Osc1." still
    // pass, and one more makes the parse fail with -1 instead of cutting the name.
    EXPECT_EQ(AM_ScriptPath::parse(&keyWords, ("Osc1." + std::string(32, 'x')).c_str()), -1);
    EXPECT_TRUE(log.contains("is longer than 31 characters"));
    EXPECT_EQ(AM_ScriptPath::parse(&keyWords, ("Osc1." + std::string(31, 'x')).c_str()), 2);
}

// Words match by exact case, so "Max" is unknown and gives -1. The empty word is not an error but
// has the code 0.
TEST(ScriptPathText, AttributeWords)
{
    const struct
    {
        const char* word;
        int kind;
    } cases[] = {{"", 0},         {"type", 1},      {"id", 2},   {"min", 3},   {"max", 4},
                 {"moduleID", 5}, {"modSource", 6}, {"Max", -1}, {"value", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(AM_ScriptPath::attributeCode(c.word), c.kind) << c.word;
}

// The value through an accessor with the given index values.
float readAt(AMM_ObjectProperty* accessor, int16_t first, int16_t second = 0, int16_t third = 0)
{
    // The slots stand for module, parameter and sub-parameter, in this order. They stay set in the
    // accessor after the read, so all three are written each time and none is left over from an
    // earlier call.
    accessor->indices.values[0] = first;
    accessor->indices.values[1] = second;
    accessor->indices.values[2] = third;
    return accessor->getFloat();
}

TEST(ScriptPaths, AModuleFamilyIsIndexedFromOneAndReadsZeroPastItsEnd)
{
    ScriptPatch patch;
    for (int k = 0; k < 3; ++k)
        patch.manager().setParam(patch.id(k, qxr_test::kChLevel1), 11.0f * (k + 1), 44100.0f, true);
    LogCapture log;
    // Each @ marks an index that is filled in at run time. Resolving the path finds the members
    // once, and the accessor then picks one of them on each read.
    AMM_ObjectProperty* level = patch.keyWords().findObject("Chan@.Level1", ';');
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(log.contains("found Object Array: Chan@.Level1\n"));
    EXPECT_TRUE(log.contains("found 1 x Level1, striding 0 [1 x 0], in 3 * Chan@.Level1\n"));
    EXPECT_EQ(level->valueType, 0u);
    // Members count from one, but index 0 is accepted too and reads the first member, just as
    // index 1 does.
    EXPECT_EQ(readAt(level, 0), 11.0f);
    EXPECT_EQ(readAt(level, 1), 11.0f);
    EXPECT_EQ(readAt(level, 2), 22.0f);
    EXPECT_EQ(readAt(level, 3), 33.0f);
    EXPECT_TRUE(log.contains("ModuleIndex 2!\n"));
    EXPECT_EQ(readAt(level, 4), 0.0f);
    // The test must not delete the accessor, because it stays linked in the keyword manager's
    // list.
    EXPECT_EQ(patch.keyWords().getAccessors(), level) << "the keyword manager keeps it";

    // A family whose member 1 is missing is empty, member 2 or not.
    EXPECT_EQ(patch.keyWords().findObject("Bus@.X", ';'), nullptr);
    EXPECT_NE(patch.keyWords().findObject("Bus2.X", ';'), nullptr);
}

// Chan3 exists but lacks Only12. The family therefore stops at two members, and index 3 reads 0
// like any index past the end.
TEST(ScriptPaths, AModuleFamilyEndsAtTheFirstMemberWithoutTheParameter)
{
    ScriptPatch patch;
    // The patch counts its channels from 0 while the path counts from 1, so channel 1 here is the
    // member read with index 2 below.
    patch.manager().setParam(patch.id(1, qxr_test::kChOnly12), 0.5f, 44100.0f, true);
    LogCapture log;
    // findObject returns the base type. The cast reaches the family's own fields and also proves
    // that a parameter accessor was made and not one of another kind.
    auto* only = dynamic_cast<AM_ParamProperty*>(patch.keyWords().findObject("Chan@.Only12", ';'));
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->moduleCount, 2u);
    EXPECT_TRUE(log.contains("ends before member 3, which has no Only12"));
    EXPECT_EQ(readAt(only, 2), 0.5f);
    EXPECT_EQ(readAt(only, 3), 0.0f);
}

TEST(ScriptPaths, ParameterAndSubParameterFamilies)
{
    ScriptPatch patch;
    const struct
    {
        const char* path;
        uint32_t count;
        // The distance in the parameter table from one member to the next. A path that names a
        // single parameter has a count of 1 and a stride of 0, so its index cannot move it.
        int32_t stride;
        // The second family level is counted apart from the first: in "Tap.Time@" the @ belongs to
        // the sub-parameter, so count stays 1 and subCount is 2.
        uint32_t subCount;
        int32_t subStride;
        int32_t first; // local index of the first member
    } cases[] = {
        {"Chan1.Level@", 3, 1, 1, 0, qxr_test::kChLevel1},
        {"Chan1.Level2", 1, 0, 1, 0, qxr_test::kChLevel2},
        {"Chan1.Send@.Amt", 2, 1, 1, 0, qxr_test::kChSend1Amt},
        {"Chan1.Tap.Time@", 1, 0, 2, 1, qxr_test::kChTapTime1},
        {"Chan1.Send1.Amt", 1, 0, 1, 0, qxr_test::kChSend1Amt},
        {"Chan1.Level@.max", 3, 1, 1, 0, qxr_test::kChLevel1},
        {"Chan@.Tap.Time@.max", 1, 0, 2, 1, qxr_test::kChTapTime1},
    };
    for (const auto& c : cases)
    {
        auto* accessor = dynamic_cast<AM_ParamProperty*>(patch.keyWords().findObject(c.path, ';'));
        ASSERT_NE(accessor, nullptr) << c.path;
        EXPECT_EQ(accessor->count, c.count) << c.path;
        EXPECT_EQ(accessor->stride, c.stride) << c.path;
        EXPECT_EQ(accessor->subCount, c.subCount) << c.path;
        // The pointer must lead into the manager's own table and not to a copy. For paths that
        // start with "Chan@" the first descriptor is that of the first channel.
        EXPECT_EQ(accessor->subStride, c.subStride) << c.path;
        EXPECT_EQ(accessor->descriptors[0], patch.manager().getParamsInfo() + patch.id(0, c.first))
            << c.path;
    }
    AMM_ObjectProperty* levels = patch.keyWords().findObject("Chan1.Level@", ';');
    EXPECT_EQ(readAt(levels, 0, 3), 30.0f);
    EXPECT_EQ(readAt(levels, 0, 4), 0.0f);
    AMM_ObjectProperty* times = patch.keyWords().findObject("Chan@.Tap.Time@", ';');
    // Module 2, no parameter index as that level has none, and the second Time. This shows that
    // the module and sub-parameter indices work together.
    EXPECT_EQ(readAt(times, 2, 0, 2), 200.0f);

    LogCapture log;
    // A name that cannot be resolved gives null, whether the module, the parameter or the whole
    // family is missing, so callers have to test the result.
    EXPECT_EQ(patch.keyWords().findObject("Chan1.Nothing", ';'), nullptr);
    EXPECT_EQ(patch.keyWords().findObject("Chan1.Nothing@", ';'), nullptr);
    EXPECT_EQ(patch.keyWords().findObject("Nope.Level1", ';'), nullptr);
    EXPECT_EQ(patch.keyWords().findObject("Chan1.Nothing.bogus", ';'), nullptr);
    EXPECT_TRUE(log.contains("Chan1.Nothing.bogus must be subparametized\n"));
    // "Level1 bogus" finds "Level1" by the loose match, whose stored name
    // ends first.
    EXPECT_EQ(readAt(patch.keyWords().findObject("Chan1.Level1.bogus", ';'), 0), 10.0f);
}

TEST(ScriptPaths, AnyModuleAndAnyParameterPaths)
{
    ScriptPatch patch;
    const int32_t chan2 = patch.channels[1]->getModuleIndex();
    AMM_ObjectProperty* any = patch.keyWords().findObject("Module@.Parameter@", ';');
    ASSERT_NE(any, nullptr);
    LogCapture log;
    // With "Module@" the first index is the module's own index in the manager, not a member number
    // counted from one. The parameter index is local to the module and counts from 0.
    EXPECT_EQ(readAt(any, static_cast<int16_t>(chan2), qxr_test::kChLevel2), 20.0f);
    EXPECT_TRUE(log.contains("Module 'Ch2: Chan2' has 15 Params, " +
                             std::to_string(patch.id(1, qxr_test::kChLevel2)) + " is 'Level2'\n"));
    // The module has 15 parameters, 0 to 14, so 15 is the first index past the end.
    EXPECT_EQ(readAt(any, static_cast<int16_t>(chan2), 15), 0.0f);
    EXPECT_EQ(readAt(any, static_cast<int16_t>(patch.manager().getManager()->getNumModules())), 0);

    AMM_ObjectProperty* family = patch.keyWords().findObject("Chan@.Parameter@.max", ';');
    ASSERT_NE(family, nullptr);
    // A named family keeps its one-based members even next to "Parameter@": indices 0 and 1 both
    // mean Chan1, and 4 is past the three channels.
    EXPECT_EQ(readAt(family, 0, qxr_test::kChMode), 3.0f);
    EXPECT_EQ(readAt(family, 1, qxr_test::kChMode), 3.0f);
    EXPECT_EQ(readAt(family, 4, qxr_test::kChMode), 0.0f);
    AMM_ObjectProperty* ids = patch.keyWords().findObject("Chan@.Parameter@.id", ';');
    EXPECT_EQ(ids->valueType, 1u);
    EXPECT_EQ(ids->indices.values[0], 0);
    // The two indices count differently: 3 is the third channel, which the patch calls 2, while
    // parameter 2 is the local index itself and means Level3. The similar path "Level@" would
    // count from one.
    ids->indices.values[0] = 3;
    ids->indices.values[1] = 2;
    EXPECT_EQ(ids->getInt(), patch.id(2, qxr_test::kChLevel3));

    EXPECT_EQ(patch.keyWords().findObject("Chan1.Parameter@.a.type", ';'), nullptr);
    EXPECT_TRUE(log.contains("Cannot directly access parameters of Module[] or Parameter[]/n"));
    // "Module@" names no particular module, so there is none in which "Level1" could be looked up,
    // and the path is refused when it is resolved.
    EXPECT_EQ(patch.keyWords().findObject("Module@.Level1", ';'), nullptr);
    EXPECT_TRUE(log.contains("Cannot directly access parameters of Module[]/n"));
}

TEST(ScriptPaths, ModuleFactsAndGlobalCounts)
{
    ScriptPatch patch;
    ParamKeyWords& k = patch.keyWords();
    const int32_t chan3 = patch.channels[2]->getModuleIndex();
    EXPECT_EQ(k.findObject("Chan3.id", ';')->getInt(), chan3);
    // One less than the 15 that Chan2 has, as Chan3 lacks Only12.
    EXPECT_EQ(k.findObject("Chan3.numParameters", ';')->getInt(), 14);
    EXPECT_EQ(k.findObject("Chan3.active", ';')->valueType, 1u);
    AMM_ObjectProperty* ids = k.findObject("Chan@.id", ';');
    ids->indices.values[0] = 2;
    // Module facts are ints, but they can also be read as floats and are then converted.
    EXPECT_EQ(ids->getFloat(), static_cast<float>(patch.channels[1]->getModuleIndex()));
    AMM_ObjectProperty* anyId = k.findObject("Module@.id", ';');
    anyId->indices.values[0] = static_cast<int16_t>(chan3);
    EXPECT_EQ(anyId->getInt(), chan3);
    LogCapture log;
    // A negative index must be caught before the module lookup: it reads as 0 and leaves a line in
    // the log.
    anyId->indices.values[0] = -1;
    EXPECT_EQ(anyId->getInt(), 0);
    EXPECT_TRUE(log.contains("NO MODULE FOUND! -1\n"));

    const int32_t total = patch.manager().getNumParams();
    EXPECT_EQ(k.findObject("Global.numModules", ';')->getInt(),
              patch.manager().getManager()->getNumModules());
    EXPECT_EQ(k.findObject("Global.numParameters", ';')->getInt(), total);
    AMM_ObjectProperty* table = k.findObject("Global.Parameter@", ';');
    EXPECT_EQ(table->valueType, 0u) << "whole-table values are floats";
    // For the global table the parameter slot holds the id that is valid across all modules,
    // counted from 0. The module slot plays no part, and an index equal to the total is already
    // past the end.
    EXPECT_EQ(readAt(table, 0, static_cast<int16_t>(patch.id(0, qxr_test::kChLevel3))), 30.0f);
    EXPECT_EQ(readAt(table, 0, static_cast<int16_t>(total)), 0.0f);
    AMM_ObjectProperty* types = k.findObject("Global.Parameter@.type", ';');
    EXPECT_EQ(types->valueType, 1u);
    EXPECT_EQ(readAt(types, 0, static_cast<int16_t>(patch.id(0, qxr_test::kChMeter))), 3.0f);
    EXPECT_EQ(k.findObject("Global.Parameter@.nonsense", ';'), nullptr);
}

TEST(ScriptPaths, AttributesReadAsTheirTypes)
{
    ScriptPatch patch;
    ParamKeyWords& k = patch.keyWords();
    const ParamInfo& mode = patch.manager().getParamsInfo()[patch.id(0, qxr_test::kChMode)];
    const struct
    {
        const char* path;
        // 1 stands for int and 0 for float. The value, min and max follow the type of the
        // parameter, so they differ between Mode and Level1, while type, id, moduleID and
        // modSource are ints for both kinds.
        uint32_t valueType;
        float value;
    } cases[] = {
        {"Chan1.Mode", 1, 1.0f},
        {"Chan1.Mode.min", 1, 0.0f},
        {"Chan1.Mode.max", 1, 3.0f},
        {"Chan1.Level1.min", 0, 0.0f},
        {"Chan1.Level1.max", 0, 100.0f},
        {"Chan1.Mode.type", 1, 0.0f},
        {"Chan1.Meter.type", 1, 3.0f},
        {"Chan1.Mode.id", 1, static_cast<float>(mode.ParamID)},
        {"Chan1.Mode.moduleID", 1, static_cast<float>(mode.moduleIndex)},
        {"Chan1.Sel.modSource", 1, 1.0f},
        {"Chan1.Mode.modSource", 1, 0.0f},
        {"Chan1.Ref", 1, -1.0f},
    };
    for (const auto& c : cases)
    {
        AMM_ObjectProperty* accessor = k.findObject(c.path, ';');
        ASSERT_NE(accessor, nullptr) << c.path;
        EXPECT_EQ(accessor->valueType, c.valueType) << c.path;
        EXPECT_EQ(accessor->getFloat(), c.value) << c.path;
        // Both getters must agree on each row, whichever type the accessor reports. The values are
        // whole numbers, so the cast loses nothing.
        EXPECT_EQ(accessor->getInt(), static_cast<int32_t>(c.value)) << c.path;
    }
}

// A refused write is silent for the caller: the path still resolves, the setter returns nothing,
// and only the unchanged value shows that it was dropped.
TEST(ScriptPaths, WritesGoOnlyToValuesAScriptMaySet)
{
    ScriptPatch patch;
    ParamKeyWords& k = patch.keyWords();
    LogCapture log;
    k.findObject("Chan1.Level1", ';')->setFloat(42.0f);
    EXPECT_EQ(patch.value(0, qxr_test::kChLevel1), 42.0f);
    EXPECT_TRUE(log.contains("setting Parameter " +
                             std::to_string(patch.id(0, qxr_test::kChLevel1)) +
                             " (Level1) to 42.00\n"));
    k.findObject("Chan1.Mode", ';')->setInt(2);
    EXPECT_EQ(patch.value(0, qxr_test::kChMode), 2.0f);

    const struct
    {
        const char* path;
        ChannelLocal local;
    } ignored[] = {
        {"Chan1.Level2.type", qxr_test::kChLevel2}, {"Chan1.Level2.id", qxr_test::kChLevel2},
        {"Chan1.Level2.min", qxr_test::kChLevel2},  {"Chan1.Gain", qxr_test::kChGain},
        {"Chan1.Shown", qxr_test::kChShown},        {"Chan1.Meter", qxr_test::kChMeter},
    };
    for (const auto& c : ignored)
    {
        // The value is taken afresh for each path, so the check does not depend on the patch's
        // defaults or on the writes before it.
        const float before = patch.value(0, c.local);
        k.findObject(c.path, ';')->setFloat(0.75f);
        EXPECT_EQ(patch.value(0, c.local), before) << c.path;
    }

    // A reference must name a meta-targetable float parameter.
    AMM_ObjectProperty* ref = k.findObject("Chan1.Ref", ';');
    // The value of a reference is the id of another parameter. Level1 does not qualify, so the
    // first write leaves the initial -1 in place, and the second one, with the id of a suitable
    // parameter, is stored.
    ref->setFloat(static_cast<float>(patch.id(0, qxr_test::kChLevel1)));
    EXPECT_EQ(patch.value(0, qxr_test::kChRef), -1.0f);
    ref->setFloat(static_cast<float>(patch.id(0, qxr_test::kChTarget)));
    EXPECT_EQ(patch.value(0, qxr_test::kChRef),
              static_cast<float>(patch.id(0, qxr_test::kChTarget)));

    // Any-parameter writes skip only flags 0x100 and 0x400.
    AMM_ObjectProperty* any = k.findObject("Chan@.Parameter@", ';');
    // Member 2 is Chan2, which the patch reads back as channel 1. The accessor is then pointed at
    // Meter by changing only the parameter slot.
    any->indices.values[0] = 2;
    any->indices.values[1] = qxr_test::kChLevel3;
    any->setFloat(7.0f);
    EXPECT_EQ(patch.value(1, qxr_test::kChLevel3), 7.0f);
    any->indices.values[1] = qxr_test::kChMeter;
    any->setFloat(1.0f);
    EXPECT_EQ(patch.value(1, qxr_test::kChMeter), 0.0f);
}

TEST(ScriptPaths, StridingPastTheTableGivesNoDescriptor)
{
    ScriptPatch patch;
    AM_ParamProperty accessor(&patch.manager(), AM_ScriptAttribute::kValue);
    const ParamInfo* table = patch.manager().getParamsInfo();
    const int32_t last = patch.manager().getNumParams() - 1;
    // The base is the last row of the table and the count of 3 claims two more behind it. Index 2
    // thus passes the check against the count, and only the check against the table's ends can
    // stop it.
    accessor.descriptors[0] = table + last;
    accessor.count = 3;
    accessor.stride = 1;
    accessor.indices.values[1] = 1;
    EXPECT_EQ(accessor.findDescriptor(), table + last);
    accessor.indices.values[1] = 2;
    EXPECT_EQ(accessor.findDescriptor(), nullptr);
    // Now index 2 leads to row last + (-last - 5) = -5, so the lower end of the table is checked
    // as well.
    accessor.stride = -last - 5;
    EXPECT_EQ(accessor.findDescriptor(), nullptr);
    EXPECT_EQ(accessor.getFloat(), 0.0f);
    // Without a descriptor the write must do nothing, and getting past this line is the whole
    // check.
    accessor.setFloat(1.0f);
}

// An index a script computes far past the ends (a member's index plus or
// minus 65536) names no member: writes change nothing and reads give 0, as
// for any index past the end.
TEST(ScriptPaths, AnIndexFarPastTheEndsReachesNoParameter)
{
    // The index slots are 16 bits wide, and 65536 + n cut to 16 bits is n again. An index that was
    // narrowed before its range check would therefore hit a real parameter, which is what these
    // scripts would reveal.
    ScriptPatch patch;
    const std::string level3 = std::to_string(patch.id(0, qxr_test::kChLevel3));
    const std::string local3 = std::to_string(qxr_test::kChLevel3);
    const std::string chan2 = std::to_string(patch.channels[1]->getModuleIndex());
    const std::string scripts[] = {
        "int k; k = 65536 + " + level3 + "; Global.Parameter[k] = 5; v = Global.Parameter[k];",
        "int k; k = 0 - 65536 + " + level3 + "; Global.Parameter[k] = 5; v = Global.Parameter[k];",
        "int k; k = 65536 + 2; Chan[k].Level1 = 5; v = Chan[k].Level1;",
        "int k; k = 65536 + 2; Chan[k].Parameter[1] = 5; v = Chan[k].Parameter[1];",
        "int k; k = 65536 + " + local3 + "; Chan[1].Parameter[k] = 5; v = Chan[1].Parameter[k];",
        "int k; k = 65536 + " + chan2 + "; Module[k].Parameter[0] = 5; v = Module[k].Parameter[0];",
    };
    const int32_t count = patch.manager().getNumParams();
    for (const std::string& script : scripts)
    {
        std::vector<float> before;
        // The whole table is recorded and not just the parameter aimed at, because a wrongly
        // mapped index could write to any of them.
        for (int32_t id = 0; id < count; ++id)
            before.push_back(patch.manager().getParameterValue(id, false));
        // The rig works on the patch's keywords, so that paths in the script resolve to this
        // patch's modules and parameters.
        MachineRig rig(&patch.keyWords());
        // Compiling also runs the script, so no separate run follows. Setting v to -1 first makes
        // a read that gives 0 distinct from one that never happened.
        rig.compile("float v; v = -1; " + script);
        EXPECT_EQ(rig.floatValue("v"), 0.0f) << script;
        for (int32_t id = 0; id < count; ++id)
            EXPECT_EQ(patch.manager().getParameterValue(id, false), before[id])
                << script << " wrote parameter " << id;
    }
    // The same paths with the index itself reach the parameter.
    MachineRig rig(&patch.keyWords());
    // This is the counterpart to the loop above: it proves that such scripts compile and do write,
    // so the unchanged values there come from the index and not from a script that failed.
    rig.compile("int k; k = " + level3 + "; Global.Parameter[k] = 5; k = 2; Chan[k].Level1 = 6;");
    EXPECT_EQ(patch.value(0, qxr_test::kChLevel3), 5.0f);
    EXPECT_EQ(patch.value(1, qxr_test::kChLevel1), 6.0f);
}

// An existing module is not enough for a method call. Chan1 is found but does not know "doIt", so
// it gives the same null as a family or an unknown module name.
TEST(ScriptPaths, MethodCallsResolveOnlyWhereAModuleAnswers)
{
    ScriptPatch patch;
    EXPECT_EQ(patch.keyWords().findObjectFunction("Chan1.doIt"), nullptr);
    EXPECT_EQ(patch.keyWords().findObjectFunction("Chan@.doIt"), nullptr);
    EXPECT_EQ(patch.keyWords().findObjectFunction("Nope.doIt"), nullptr);
}

} // namespace
