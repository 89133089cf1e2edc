// The factory bank's generator as a sound designer runs it: measure and
// render over a preset of the bank, and folders, presets and outputs that
// are missing, broken, empty or cannot be made, each told on standard error with
// exit status 1 and nothing written in their place.
#include "support/FactoryBank.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using qxr_test::runProcess;

const std::string kTool = QXR_BINARY_DIR "/tools/factory-bank/qx-factory-bank";
// The note the tool plays: four seconds of mono floats at 48 kHz.
constexpr uintmax_t kNoteBytes = 4 * 48000 * sizeof(float);

fs::path bankPreset()
{
    return qxr_test::factoryProgramsFolder(qxr_test::factoryDataFolder()) / "Acid Glide.qxp";
}

// Each run gets a $TMPDIR of its own: a write's temporary world never shows
// in /tmp, where the check for worlds left behind looks while other tests run.
qxr_test::ProcessResult bank(const std::vector<std::string>& args)
{
    const qxr_test::TempDir temporary;
    return runProcess(kTool, args, {"TMPDIR=" + temporary.path(), "QXR_LOG_LEVEL=error"});
}

TEST(FactoryBankTool, RenderWritesTheNoteOfAPresetAndNothingForOneThatDoesNotLoad)
{
    qxr_test::TempDir dir;
    const auto played = bank({"render", bankPreset().string(), dir.file("note.raw")});
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(fs::file_size(dir.file("note.raw")), kNoteBytes);
    EXPECT_EQ(played.out, "");

    ASSERT_TRUE(qxr_test::writeFile(dir.file("broken.qxp"), "not a preset\n"));
    for (const std::string& preset : {dir.file("missing.qxp"), dir.file("broken.qxp")})
    {
        SCOPED_TRACE(preset);
        const auto refused = bank({"render", preset, dir.file("out.raw")});
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("qx-factory-bank: could not load " + preset), std::string::npos)
            << refused.err;
        EXPECT_FALSE(fs::exists(dir.file("out.raw")));
    }
}

// A write without a world of its own makes the bank's files as the
// repository holds them and leaves no temporary world behind.
TEST(FactoryBankTool, WriteMakesTheBankAndLeavesNoTemporaryWorld)
{
    // The worlds in /tmp, where a world below no $TMPDIR would be left.
    const auto worldsInTmp = []()
    {
        std::vector<std::string> worlds;
        for (const std::string& name : qxr_test::folderEntries("/tmp"))
            if (name.rfind("qx-factory-bank-", 0) == 0)
                worlds.push_back(name);
        return worlds;
    };
    const std::vector<std::string> before = worldsInTmp();
    qxr_test::TempDir temporary;
    qxr_test::TempDir dir;
    const fs::path out = dir.file("bank");
    const auto written = runProcess(kTool, {"write", out.string()},
                                    {"TMPDIR=" + temporary.path(), "QXR_LOG_LEVEL=error"});
    ASSERT_EQ(written.status, 0) << written.err;
    const std::vector<fs::path> bank = qxr_test::factoryPresetFiles();
    ASSERT_FALSE(bank.empty());
    EXPECT_EQ(qxr_test::folderEntries(out.string()).size(), bank.size());
    for (const fs::path& preset : bank)
        EXPECT_EQ(qxr_test::readFile((out / preset.filename()).string()),
                  qxr_test::readFile(preset.string()))
            << preset.filename();
    EXPECT_EQ(qxr_test::folderEntries(temporary.path()), std::vector<std::string>{});
    EXPECT_EQ(worldsInTmp(), before);
}

// A write that fails part-way leaves every file of the folder as it was or
// as the bank makes it: none is removed before the new ones are in place.
// Once it can, the write replaces them all and removes the file the bank no
// longer has.
TEST(FactoryBankTool, AWriteThatFailsLeavesTheOldFilesInPlace)
{
    qxr_test::TempDir dir;
    const fs::path out = dir.file("bank");
    const std::vector<fs::path> presets = qxr_test::factoryPresetFiles();
    ASSERT_GT(presets.size(), 2u);
    for (const fs::path& preset : presets)
        ASSERT_TRUE(qxr_test::writeFile((out / preset.filename()).string(), "older\n"));
    ASSERT_TRUE(qxr_test::writeFile((out / "Gone.qxp").string(), "older\n"));
    // The last of the bank's names is taken by a folder that holds a file.
    const fs::path blocked = out / presets.back().filename();
    fs::remove(blocked);
    ASSERT_TRUE(qxr_test::writeFile((blocked / "kept.txt").string(), "kept\n"));

    // The failed write keeps its world, with its log, below $TMPDIR.
    qxr_test::TempDir temporary;
    const auto failed = runProcess(kTool, {"write", out.string()},
                                   {"TMPDIR=" + temporary.path(), "QXR_LOG_LEVEL=error"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("qx-factory-bank: could not write " + blocked.string()),
              std::string::npos)
        << failed.err;
    for (const fs::path& preset : presets)
    {
        if (preset.filename() == blocked.filename())
            continue;
        const std::string now = qxr_test::readFile((out / preset.filename()).string());
        EXPECT_TRUE(now == "older\n" || now == qxr_test::readFile(preset.string()))
            << preset.filename();
    }
    EXPECT_EQ(qxr_test::readFile((out / "Gone.qxp").string()), "older\n");
    EXPECT_EQ(qxr_test::readFile((blocked / "kept.txt").string()), "kept\n");

    fs::remove_all(blocked);
    const auto written = bank({"write", out.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_FALSE(fs::exists(out / "Gone.qxp"));
    for (const fs::path& preset : presets)
        EXPECT_EQ(qxr_test::readFile((out / preset.filename()).string()),
                  qxr_test::readFile(preset.string()))
            << preset.filename();
}

// A note that cannot be written whole (here past a file size limit) leaves
// the file that was at OUT as it was.
TEST(FactoryBankTool, ARenderThatCannotBeWrittenKeepsTheOldFile)
{
    qxr_test::TempDir dir;
    ASSERT_TRUE(qxr_test::writeFile(dir.file("note.raw"), "an older note"));
    qxr_test::ProcessResult refused;
    {
        const qxr_test::FileSizeLimit limit(64 << 10);
        refused = bank({"render", bankPreset().string(), dir.file("note.raw")});
    }
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("qx-factory-bank: could not write " + dir.file("note.raw")),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(qxr_test::readFile(dir.file("note.raw")), "an older note");
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), std::vector<std::string>{"note.raw"});
}

TEST(FactoryBankTool, MeasureRowsThePresetsThatLoadAndFailsForTheOthers)
{
    qxr_test::TempDir dir;
    fs::copy_file(bankPreset(), dir.file("Acid Glide.qxp"));
    ASSERT_TRUE(qxr_test::writeFile(dir.file("Broken.qxp"), "not a preset\n"));
    const auto measured = bank({"measure", dir.path()});
    EXPECT_EQ(measured.status, 1);
    EXPECT_NE(measured.out.find("Acid Glide "), std::string::npos) << measured.out;
    EXPECT_EQ(measured.out.find("Broken"), std::string::npos) << measured.out;
    EXPECT_NE(measured.err.find("could not load " + dir.file("Broken.qxp")), std::string::npos)
        << measured.err;
}

TEST(FactoryBankTool, FoldersThatAreMissingOrCannotBeMadeAreToldNotAborted)
{
    qxr_test::TempDir dir;
    ASSERT_TRUE(qxr_test::writeFile(dir.file("plain"), "a file\n"));
    fs::create_directories(dir.file("empty"));
    struct Case
    {
        std::vector<std::string> args;
        std::string told;
    };
    const Case cases[] = {
        {{"measure", dir.file("missing")}, "no folder " + dir.file("missing")},
        {{"measure", dir.file("plain")}, "no folder " + dir.file("plain")},
        {{"measure", dir.file("empty")}, "no \".qxp\" presets in " + dir.file("empty")},
        {{"write", dir.file("plain/bank")}, "can't make the folder " + dir.file("plain/bank")},
        {{"write", dir.file("plain")}, "can't make the folder " + dir.file("plain")},
        {{"render", bankPreset().string(), dir.path()}, "could not write " + dir.path()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const auto result = bank(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("qx-factory-bank: " + c.told), std::string::npos) << result.err;
    }
    // Nothing was made beside the file, and no world was left for a write.
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), (std::vector<std::string>{"empty", "plain"}));
}

} // namespace
