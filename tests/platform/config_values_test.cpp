// The one-line value files that stand in for registry values.
#include "platform/AM_ConfigValues.h"

#include "platform/AM_Environment.h"
#include "support/NamedPipe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using AM_Platform::ConfigScope;
using qxr_test::readFile;
using qxr_test::TempDir;
using qxr_test::writeFile;

namespace
{

// Gives the tests two separate folders, one behind each scope: user values resolve under config,
// machine values under machine. GoogleTest builds a new fixture object for each test, so a value
// written by one test is not found by the next.
class ConfigValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both roots are process-wide settings rather than arguments, so they have to be in place
        // before the first read or write of the test body.
        AM_setEnvironment("XDG_CONFIG_HOME", config.path().c_str());
        AM_Platform::setMachineConfigRoot(machine.path());
    }
    // Runs before the members are destroyed, so the machine root no longer names this test's
    // folder once that object is gone.
    void TearDown() override { AM_Platform::setMachineConfigRoot(""); }

    // Counts the direct children, hidden names included, and does not descend. A folder that does
    // not exist makes the iterator throw, which fails the test instead of counting as 0.
    size_t entriesIn(const std::string& folder) const
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    }

    TempDir config;
    TempDir machine;
};

TEST_F(ConfigValues, WrittenValueIsReadBackAndLeavesNoTemporaryFile)
{
    // The space in the path shows that a value is stored as it is, without quoting or splitting.
    ASSERT_TRUE(AM_Platform::writeConfigValue(ConfigScope::User, "VEXO/QuintarXR", "DataPath",
                                              "/opt/a b/QuintarXR.data"));
    // The raw file ends in a newline that the write adds; the read below has to take it off again.
    EXPECT_EQ(readFile(config.file("VEXO/QuintarXR/DataPath")), "/opt/a b/QuintarXR.data\n");
    EXPECT_EQ(AM_Platform::readConfigValue(ConfigScope::User, "VEXO/QuintarXR", "DataPath"),
              "/opt/a b/QuintarXR.data");

    ASSERT_TRUE(
        AM_Platform::writeConfigValue(ConfigScope::User, "VEXO/QuintarXR", "DataPath", "/second"));
    EXPECT_EQ(AM_Platform::readConfigValue(ConfigScope::User, "VEXO/QuintarXR", "DataPath"),
              "/second");
    // After two writes the single entry is DataPath itself: the second write replaced the file,
    // and neither write left another name beside it.
    EXPECT_EQ(entriesIn(config.file("VEXO/QuintarXR")), 1u);
}

TEST_F(ConfigValues, ReadTakesTheFirstLineWithoutZeroBytes)
{
    // The length 13 is given because the text holds a zero byte, at which a plain C string would
    // end. The read drops that byte, stops at the line end and leaves out the carriage return, so
    // "/a", zero, "b" becomes "/ab".
    ASSERT_TRUE(writeFile(config.file("VEXO/P/DataPath"), std::string("/a\0b\r\nignored", 13)));
    EXPECT_EQ(AM_Platform::readConfigValue(ConfigScope::User, "VEXO/P", "DataPath"), "/ab");
    EXPECT_FALSE(AM_Platform::readConfigValue(ConfigScope::User, "VEXO/Missing", "DataPath"));
}

// A value that is no file (a folder, or a named pipe that no one writes) is
// no value, and reading it does not wait for a writer: the plug-in reads its
// data folder's path as it is loaded.
TEST_F(ConfigValues, AValueThatIsNoFileIsNoValue)
{
    std::filesystem::create_directories(config.file("VEXO/Folder/DataPath"));
    EXPECT_FALSE(AM_Platform::readConfigValue(ConfigScope::User, "VEXO/Folder", "DataPath"));

    std::filesystem::create_directories(config.file("VEXO/Pipe"));
    const std::string pipe = config.file("VEXO/Pipe/DataPath");
    ASSERT_TRUE(qxr_test::makeNamedPipe(pipe));
    // Starts with a value, so that an empty optional at the end must come from the read inside the
    // lambda.
    std::optional<std::string> value = "unread";
    EXPECT_TRUE(qxr_test::endsWithoutAWriter(
        pipe,
        [&] { value = AM_Platform::readConfigValue(ConfigScope::User, "VEXO/Pipe", "DataPath"); }));
    EXPECT_FALSE(value);
}

TEST_F(ConfigValues, MachineValuesComeFromTheMachineRoot)
{
    ASSERT_TRUE(writeFile(machine.file("VEXO/VST/DataPath"), "/usr/share/vexo\n"));
    EXPECT_EQ(AM_Platform::readConfigValue(ConfigScope::Machine, "VEXO/VST", "DataPath"),
              "/usr/share/vexo");
    // A user read does not fall back to the machine root, so a caller that wants both has to ask
    // twice.
    EXPECT_FALSE(AM_Platform::readConfigValue(ConfigScope::User, "VEXO/VST", "DataPath"));
}

TEST_F(ConfigValues, UnsafeKeysNamesAndValuesAreRefusedWithoutWriting)
{
    struct Case
    {
        std::string key, name, value;
    };
    // In order: an empty key, a parent step at the start and in the middle of a key, an absolute
    // key, a name with a slash, a name that is a parent step, and values with a newline or a zero
    // byte. Such values could not be read back whole, since a read stops at the first line and
    // drops zero bytes.
    const Case cases[] = {
        {"", "DataPath", "/x"},           {"../escape", "DataPath", "/x"},
        {"VEXO/../x", "DataPath", "/x"},  {"/abs", "DataPath", "/x"},
        {"VEXO/P", "a/b", "/x"},          {"VEXO/P", "..", "/x"},
        {"VEXO/P", "DataPath", "/x\n/y"}, {"VEXO/P", "DataPath", std::string("/x\0y", 4)},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(
            AM_Platform::writeConfigValue(ConfigScope::User, c.key, c.name, c.value, &error))
            << c.key << " " << c.name;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(AM_Platform::readConfigValue(ConfigScope::User, c.key, c.name));
    }
    // Checked at the root after all cases, so even an empty key folder created before a refusal
    // would show up here.
    EXPECT_EQ(entriesIn(config.path()), 0u);
}

TEST_F(ConfigValues, FailedRenameKeepsNoTemporaryFile)
{
    // A folder where the value file belongs makes the final rename fail.
    std::filesystem::create_directories(config.file("VEXO/P/DataPath/inside"));
    std::string error;
    EXPECT_FALSE(
        AM_Platform::writeConfigValue(ConfigScope::User, "VEXO/P", "DataPath", "/x", &error));
    EXPECT_NE(error.find("DataPath"), std::string::npos);
    // The one entry left is the DataPath folder that blocked the rename; a forgotten temporary
    // file would make it 2.
    EXPECT_EQ(entriesIn(config.file("VEXO/P")), 1u);
}

} // namespace

namespace
{

// The number of a process that has ended (and was reaped).
pid_t endedProcess()
{
    const pid_t child = fork();
    // The child leaves through _exit so that it neither runs the test program's exit handlers nor
    // flushes output buffers copied from the parent.
    if (child == 0)
        _exit(0);
    int status = 0;
    // Until it is reaped, an ended child still holds its process number and would look like an
    // existing process.
    waitpid(child, &status, 0);
    return child;
}

} // namespace

// A writer killed during a write leaves its temporary file; the next write
// of the same file removes it. A running writer's file stays.
TEST_F(ConfigValues, TheNextWriteRemovesTemporaryFilesOfEndedWriters)
{
    ASSERT_TRUE(
        AM_Platform::writeConfigValue(ConfigScope::User, "VEXO/QuintarXR", "DataPath", "/first"));
    const std::string folder = config.file("VEXO/QuintarXR");
    // Temporary names are made of the value's name, ".tmp-", the writer's process number and a
    // suffix. The number is what tells a leftover from a write in progress.
    const std::string stale =
        folder + "/DataPath.tmp-" + std::to_string(endedProcess()) + "-a1B2c3";
    const std::string running = folder + "/DataPath.tmp-" + std::to_string(getpid()) + "-z9Y8x7";
    // Shares the start "DataPath." but not the ".tmp-" part, so it shows that the removal does not
    // take neighbours that merely look similar.
    const std::string other = folder + "/DataPath.backup";
    for (const std::string& path : {stale, running, other})
        ASSERT_TRUE(writeFile(path, "half"));
    ASSERT_TRUE(
        AM_Platform::writeConfigValue(ConfigScope::User, "VEXO/QuintarXR", "DataPath", "/second"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(readFile(config.file("VEXO/QuintarXR/DataPath")), "/second\n");
}
