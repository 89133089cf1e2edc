// The parameter manager's script keywords: values by path text (read,
// write, method call), the fallbacks, the lines on standard output, the
// text position, and the end-to-end path checks through the probe.
#include "ScriptRig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ScriptPatch;

// A single bit. The tests raise it by hand on the data block's entry and then look for it to be
// gone after a member write or a method call.
constexpr uint32_t kSaveFlag = 0x04000000;

// Result and value are checked apart because success does not mean that something was found: an
// unknown module, an unknown parameter and an unknown property all give true with 1.0.
TEST(ParamKeyWordsValues, PathReads)
{
    ScriptPatch patch;
    // The row for Chan1.Level2.id expects this ID plus one, so the test relies on the two levels
    // having neighbouring IDs.
    const int32_t level1 = patch.id(0, qxr_test::kChLevel1);
    // A parameter of another module, read by its global ID.
    const int32_t other = patch.id(1, qxr_test::kChLevel2);
    const int32_t chan1 = patch.channels[0]->getModuleIndex();
    // Must be set before the loop, since the row for Blocks.Block.count reads this member back and
    // expects 6.
    patch.blockModule->memberCount = 6.0f;
    const struct
    {
        std::string path;
        bool ok;
        float value;
    } cases[] = {
        {"Nope.X", true, 1.0f},
        {"Chan1.id", true, static_cast<float>(chan1)},
        {"Chan1.NumParameters", true, 15.0f},
        {"Chan1.Level2", true, 20.0f},
        {"Chan1.Level2.id", true, static_cast<float>(level1 + 1)},
        {"Chan1.Meter.type", true, 3.0f},
        {"Chan1.Level1.min", true, 0.0f},
        {"Chan1.Level1.max", true, 100.0f},
        {"Chan1.Sel.isModSource", true, 1.0f},
        {"Chan1.Level1.isModSource", true, 0.0f},
        {"Chan1.Level1.weird", true, 1.0f},
        {"Chan1.Nothing", true, 1.0f},
        {"Chan1.Meter", true, 0.0f},
        {"Chan1.Parameter0", false, 0.0f},
        {"Chan1.Parameter" + std::to_string(other), true, 20.0f},
        {"Chan1.Parameter99999", true, 1.0f},
        {"Blocks.Block.count", true, 6.0f},
        {"Blocks.Block.other", true, 1.0f},
        {"Modulator.count", true, static_cast<float>(patch.manager().getNumModSources())},
        {"Modulator.none", true, 0.0f},
        {"Modulator.Nada", false, 0.0f},
        {"Chan1." + std::string(40, 'x'), false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Starts at zero for every row, so a value left from the row before can't satisfy a check.
        // The rows that fail expect this zero still to be there.
        float value = 0.0f;
        EXPECT_EQ(patch.keyWords().getPathValue(c.path.c_str(), &value), c.ok) << c.path;
        EXPECT_EQ(value, c.value) << c.path;
    }
}

TEST(ParamKeyWordsValues, PathWrites)
{
    ScriptPatch patch;
    ParamKeyWords& k = patch.keyWords();
    AM_ParaMan& manager = patch.manager();
    const int32_t mode = patch.id(0, qxr_test::kChMode);

    // An integer parameter takes the value truncated; the manager alone
    // rounds it.
    EXPECT_TRUE(k.setPathValue("Chan1.Mode", 2.9f));
    EXPECT_EQ(patch.value(0, qxr_test::kChMode), 2.0f);
    // The same 2.9 goes straight to the manager and gives 3, where the path write above gave 2.
    // The difference therefore comes from the path code, not from the parameter.
    manager.setParam(mode, 2.9f, 44100.0f, true);
    EXPECT_EQ(patch.value(0, qxr_test::kChMode), 3.0f);
    EXPECT_TRUE(k.setPathValue("Chan1.Level3", 3.9f));
    EXPECT_EQ(patch.value(0, qxr_test::kChLevel3), 3.9f);
    // The path names Chan2 but the ID belongs to Chan1's Mode. Mode stands at 3 from the step
    // before, so reading 1 afterwards proves that this write reached it.
    EXPECT_TRUE(k.setPathValue(("Chan2.Parameter" + std::to_string(mode)).c_str(), 1.0f));
    EXPECT_EQ(patch.value(0, qxr_test::kChMode), 1.0f) << "a global ID, whatever the module";

    // True does not promise a write. An unknown module or parameter name and a read-only property
    // such as min are accepted without effect, while ID 0, the meter and a block without a member
    // name return false.
    EXPECT_TRUE(k.setPathValue("Nope.Level1", 5.0f));
    EXPECT_FALSE(k.setPathValue("Chan1.Parameter0", 5.0f));
    EXPECT_FALSE(k.setPathValue("Chan1.Meter", 1.0f));
    EXPECT_FALSE(k.setPathValue("Blocks.Block", 1.0f));
    EXPECT_TRUE(k.setPathValue("Chan1.Nothing", 1.0f));
    EXPECT_TRUE(k.setPathValue("Chan1.Level1.min", 1.0f));
    EXPECT_EQ(manager.getParamsInfo()[patch.id(0, qxr_test::kChLevel1)].minValue, 0.0f);

    // A data block's member: the module takes it, and the block is saved
    // from the module's copy no more.
    ParamInfo& block = manager.getParamsInfo()[patch.id(-1, 0)];
    // Raised first so that the check below proves the write cleared it, and not that it was never
    // set.
    block.flags |= kSaveFlag;
    EXPECT_TRUE(k.setPathValue("Blocks.Block.count", 4.0f));
    EXPECT_EQ(patch.blockModule->memberCount, 4.0f);
    EXPECT_EQ(block.flags & kSaveFlag, 0u);
}

// A value that is no number changes no parameter, integer or float: the
// set path refuses it. Infinities go to the ends of the range.
TEST(ParamKeyWordsValues, PathWritesOfNonFiniteValues)
{
    // All rows share this patch, so their order matters. The NaN rows come first and expect the
    // starting values 1 and 30; after the infinity rows these would be 3 and 100.
    ScriptPatch patch;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* path;
        qxr_test::ChannelLocal local;
        float value;
        float expected;
    } cases[] = {
        {"Chan1.Mode", qxr_test::kChMode, nan, 1.0f},
        {"Chan1.Level3", qxr_test::kChLevel3, nan, 30.0f},
        {"Chan1.Mode", qxr_test::kChMode, inf, 3.0f},
        {"Chan1.Mode", qxr_test::kChMode, -inf, 0.0f},
        {"Chan1.Level3", qxr_test::kChLevel3, inf, 100.0f},
        {"Chan1.Level3", qxr_test::kChLevel3, -inf, 0.0f},
    };
    for (const auto& c : cases)
    {
        // A refused NaN still returns true, so only the parameter's value shows that nothing was
        // written.
        EXPECT_TRUE(patch.keyWords().setPathValue(c.path, c.value)) << c.path << " " << c.value;
        EXPECT_EQ(patch.value(0, c.local), c.expected) << c.path << " " << c.value;
    }
}

TEST(ParamKeyWordsValues, MethodCallsByPath)
{
    ScriptPatch patch;
    ParamKeyWords& k = patch.keyWords();
    ParamInfo& block = patch.manager().getParamsInfo()[patch.id(-1, 0)];
    block.flags |= kSaveFlag;
    int anything = 0;
    EXPECT_EQ(k.callPathMethod("Blocks.Block.reset", &anything, 3, 9), 1);
    ASSERT_EQ(patch.blockModule->calls.size(), 1u);
    // The recorded text does not follow the argument order: 9, passed last, comes first, and 3
    // comes at the end.
    EXPECT_EQ(patch.blockModule->calls[0], "9,a,3");
    EXPECT_EQ(block.flags & kSaveFlag, 0u);
    // From here each path must return 0: too few parts, an unknown module, an ordinary parameter
    // in place of a data block, and a method name the block does not know.
    EXPECT_EQ(k.callPathMethod("Blocks", nullptr, 0, 0), 0);
    EXPECT_EQ(k.callPathMethod("Blocks.Block", nullptr, 0, 0), 0);
    EXPECT_EQ(k.callPathMethod("Nope.Block.reset", nullptr, 0, 0), 0);
    EXPECT_EQ(k.callPathMethod("Chan1.Level1.reset", nullptr, 0, 0), 0);
    EXPECT_EQ(k.callPathMethod("Blocks.Block.explode", nullptr, 0, 0), 0);
}

TEST(ParamKeyWordsValues, ErrorsGoToTheLog)
{
    ScriptPatch patch;
    ParamKeyWords& k = patch.keyWords();
    float value = 0.0f;
    // Created after the patch, so that the expected text holds only what the calls below print.
    LogCapture log;
    k.getPathValue("Chan1.Nothing", &value);
    k.getPathValue("Modulator.Nada", &value);
    k.setPathValue("Chan1.Nothing", 1.0f);
    k.setPathValue("Chan1.Level1.min", 1.0f);
    k.setPathValue("Chan1.Meter", 1.0f);
    k.callPathMethod("Chan1.Nope.x", nullptr, 0, 0);
    k.callPathMethod("Chan1.Level1.reset", nullptr, 0, 0);
    const std::string out = log.text();
    // Seven calls give eight lines, as the last call reports both the full path and the path
    // without its method. Comparing the whole text also fixes the order and the spacing, including
    // the two blanks before Chan1.Meter.
    EXPECT_EQ(out, "Couldn't find ParameterID\n"
                   "ERROR: No Modulator with that name: Nada\n"
                   "ERROR: Can't find writable Parameter Nothing in Module Chan1\n"
                   "ERROR: Can't write to Chan1.Level1.min\n"
                   "ERROR: Can't write numerical value to  Chan1.Meter\n"
                   "ERROR: Can't find method for Nope in Module Chan1\n"
                   "ERROR: No method for Chan1.Level1.reset\n"
                   "ERROR: No method for Chan1.Level1\n");
}

TEST(ParamKeyWordsValues, TheTextPositionIsThePresetReadersPosition)
{
    ScriptPatch patch;
    // Each direction uses its own number, 77 and then 12, so the second check can't pass on what
    // the first one left.
    patch.keyWords().setTextPosition(77);
    EXPECT_EQ(patch.manager().getParsePosition(), 77);
    patch.manager().setParsePosition(12);
    EXPECT_EQ(patch.keyWords().getTextPosition(), 12u);
}

// Every call starts a new process, so a value set by one call is not there for the next.
qxr_test::ProcessResult probe(const std::vector<std::string>& args)
{
    return qxr_test::runProcess(QXR_TEST_BIN_DIR "/pscript_probe", args, {});
}

TEST(ParamKeyWordsEndToEnd, PathsReadAndWriteTheCoreModule)
{
    // The core module "PCore: Core" is found by its display name.
    qxr_test::ProcessResult r = probe({"path-get", "Core.Swing.max"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "100.00 ok\n");
    r = probe({"path-get", "Nope.X"});
    EXPECT_EQ(r.out, "1.00 ok\n");
    // Long names are matched; the loose match needs the stored name to end
    // first, so "Rev" does not find "Revision".
    r = probe({"path-get", "Core.Rev"});
    EXPECT_EQ(r.out, "1.00 ok\n");
    EXPECT_NE(r.err.find("Couldn't find ParameterID\n"), std::string::npos) << r.err;
    r = probe({"path-set", "Core.Revision", "5"});
    EXPECT_EQ(r.out, "ok\n");
    // Searched for rather than compared whole, so other lines on the error stream do not matter.
    EXPECT_NE(r.err.find("Preset for rev 5 loaded into rev 12185, Revision"), std::string::npos)
        << r.err;
}

TEST(ParamKeyWordsEndToEnd, RandDrawsFromTheProcessNoiseGenerator)
{
    const qxr_test::ProcessResult r = probe({"rand", "2", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Works only while a new generator starts in the same state as the probe's and the probe's
    // rand takes the first number from it.
    AM_NoiseGenerator fresh;
    const float u = fresh.next() - 1.0f;
    char expected[64];
    // The lower bound plus the width of the range times u: a draw of 1.25 gives u = 0.25 and the
    // text 2.500000.
    AM_STD::sprintv(expected, "%.6f\n", 2.0f + 2.0f * u);
    EXPECT_EQ(r.out, expected);
}

} // namespace
