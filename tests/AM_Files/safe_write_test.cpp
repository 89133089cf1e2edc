// Whole-file replacement: new and replaced files, kept permissions and links,
// and failures that leave the old file and no temporary file behind.
#include "AM_Files/AM_SafeWrite.h"

#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/NamedPipe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qxr_test::FileSizeLimit;
using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

// Three writes go to one path: a new file, a replacement after the mode was changed, and an empty
// one. The folder is listed once at the end, so a temporary file left by one of the three would
// show up as a second entry.
TEST(SafeWrite, CreatesAndReplacesWholeFilesLeavingNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    ASSERT_TRUE(AM_SafeWrite::writeWholeFile(path, "first\n"));
    EXPECT_EQ(readFile(path), "first\n");
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // 0600 differs from the 0644 of a new file, so the check below can tell kept permissions from
    // default ones.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The length is given because a string built from the bare literal would end at the zero byte
    // and hold just "a". The file has to receive all three bytes.
    ASSERT_TRUE(AM_SafeWrite::writeWholeFile(path, std::string("a\0b", 3)));
    EXPECT_EQ(readFile(path), std::string("a\0b", 3));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "an existing file keeps its permissions";

    // Empty content must leave a file of length zero, not remove it: the listing below still
    // expects prefs.txt.
    ASSERT_TRUE(AM_SafeWrite::writeWholeFile(path, ""));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), std::vector<std::string>{"prefs.txt"});
}

TEST(SafeWrite, ReplacesTheTargetOfALinkAndKeepsTheLink)
{
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("real/prefs.txt"), "old"));
    // The link stands outside the folder real, so the listing of real shows what the replacement
    // left beside the target.
    stdfs::create_symlink(dir.file("real/prefs.txt"), dir.file("link.txt"));
    ASSERT_TRUE(AM_SafeWrite::writeWholeFile(dir.file("link.txt"), "new"));
    // Replacing the link's own path would turn it into a regular file and leave "old" in the real
    // one; this check and the next catch both.
    EXPECT_TRUE(stdfs::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(readFile(dir.file("real/prefs.txt")), "new");
    EXPECT_EQ(qxr_test::folderEntries(dir.file("real")), std::vector<std::string>{"prefs.txt"});
}

TEST(SafeWrite, AFullDiskLeavesTheOldFileWhole)
{
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    ASSERT_TRUE(writeFile(path, "the old content\n"));
    LogCapture log;
    {
        // The limit plays the full disk: 4096 bytes don't fit under 8. The inner block ends the
        // limit's lifetime before the checks, while the log capture goes on to the end.
        FileSizeLimit limit(8);
        EXPECT_FALSE(AM_SafeWrite::writeWholeFile(path, std::string(4096, 'x')));
    }
    EXPECT_EQ(readFile(path), "the old content\n");
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), std::vector<std::string>{"prefs.txt"});
    EXPECT_TRUE(log.contains("ERROR: AM_SafeWrite: can't write"));
}

TEST(SafeWrite, RefusesMissingFoldersAndTargetsThatAreNoFiles)
{
    TempDir dir;
    LogCapture log;
    EXPECT_FALSE(AM_SafeWrite::writeWholeFile(dir.file("missing/prefs.txt"), "x"));
    // The refused write must not have made the missing folder on its way.
    EXPECT_FALSE(stdfs::exists(dir.file("missing")));

    // The inner folder makes taken non-empty, and finding it afterwards shows that the folder was
    // not cleared away to make room for a file.
    stdfs::create_directories(dir.file("taken/inner"));
    EXPECT_FALSE(AM_SafeWrite::writeWholeFile(dir.file("taken"), "x"));
    EXPECT_TRUE(stdfs::is_directory(dir.file("taken/inner")));
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_TRUE(log.contains("ERROR: AM_SafeWrite"));
}

// The log line that refuses a target says what stands there: a named pipe
// was once reported as "Is a directory".
TEST(SafeWrite, TheRefusalOfATargetThatIsNoFileNamesWhatItIs)
{
    TempDir dir;
    stdfs::create_directories(dir.file("folder"));
    ASSERT_TRUE(qxr_test::makeNamedPipe(dir.file("pipe")));
    for (const auto& [name, kind] :
         {std::pair{"folder", "it is a folder"}, std::pair{"pipe", "it is a named pipe"}})
    {
        // A new capture for each target keeps the line logged for the folder out of the checks for
        // the pipe.
        LogCapture log;
        EXPECT_FALSE(AM_SafeWrite::writeWholeFile(dir.file(name), "x"));
        EXPECT_TRUE(log.contains("ERROR: AM_SafeWrite: can't replace (not a regular file) '" +
                                 dir.file(name) + "': " + kind))
            << name;
        EXPECT_FALSE(log.contains("Is a directory")) << name;
    }
    // Both targets still stand with nothing beside them. The parentheses keep the comma in the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), (std::vector<std::string>{"folder", "pipe"}));
}

} // namespace

// The file writes of the preferences and MIDI assignments go through the
// same replacement: a temporary file that a killed writer left is removed
// by the next write of that file.
TEST(SafeWrite, TheNextWriteRemovesTheTemporaryFileOfAKilledWriter)
{
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    ASSERT_TRUE(AM_SafeWrite::writeWholeFile(path, "first\n"));
    // The child exits at once and is reaped below, which gives the test a real process number that
    // no longer belongs to a running writer. _exit skips the exit handlers the child inherited
    // from the test process.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    // The leftover's name joins the target's name, the writer's process number and six characters:
    // for child 4321 it is prefs.txt.tmp-4321-Qw3rTy.
    ASSERT_TRUE(writeFile(dir.file("prefs.txt.tmp-" + std::to_string(child) + "-Qw3rTy"), "ha"));
    ASSERT_TRUE(AM_SafeWrite::writeWholeFile(path, "second\n"));
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), std::vector<std::string>{"prefs.txt"});
    EXPECT_EQ(readFile(path), "second\n");
}
