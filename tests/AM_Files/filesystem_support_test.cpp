// File-system and desktop operations.
#include "AM_Files/AM_FilesystemSupport.h"

#include "platform/AM_Environment.h"
#include "platform/AM_Process.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/OtherFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using qxr_test::LogCapture;
using qxr_test::otherFileSystemFolder;
using qxr_test::readFile;
using qxr_test::runProcess;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace fs = boost::filesystem;
namespace stdfs = std::filesystem;
namespace FS = AM_FilesystemSupport;

namespace
{

// QXR_TEST_BIN_DIR has to be a string literal, because it is joined to the program name at compile
// time. The probe runs as a child since a process that has given up root cannot take it back, and
// the remaining tests would then run as nobody.
const std::string kProbe = QXR_TEST_BIN_DIR "/files_probe";

// The root must not hold these links yet: create_symlink throws when the name is taken, so a
// second call on the same path works only after the first tree was moved away. The writes come
// first because the link in Sub/Deep needs its folder to exist.
void makeTree(const std::string& root)
{
    writeFile(root + "/Lead.qxp", "lead");
    writeFile(root + "/Sub/Deep/Pad.qxp", "pad");
    // The hyphen ends the hex escape. A lone E9 byte followed by a hyphen is not valid UTF-8, so a
    // copy that converts names between encodings would lose or rename this file.
    writeFile(root + "/Sub/caf\xE9-latin1.qxp", "not utf-8");
    stdfs::create_directories(root + "/Empty");
    // The target is relative to the folder that holds the link, so it still resolves inside a
    // copied or moved tree.
    stdfs::create_symlink("Sub", root + "/loop-free-link");
    stdfs::create_symlink(".", root + "/Sub/Deep/self"); // a loop if followed
}

TEST(CopyDirectory, CopiesATreeWithLinksAsLinks)
{
    TempDir t;
    makeTree(t.file("src"));
    ASSERT_TRUE(FS::copyDirectory(t.file("src"), t.file("dst")));
    EXPECT_EQ(readFile(t.file("dst/Lead.qxp")), "lead");
    EXPECT_EQ(readFile(t.file("dst/Sub/Deep/Pad.qxp")), "pad");
    EXPECT_EQ(readFile(t.file("dst/Sub/caf\xE9-latin1.qxp")), "not utf-8");
    EXPECT_TRUE(stdfs::is_directory(t.file("dst/Empty")));
    // read_symlink returns the stored text, so this shows that the relative target was kept as
    // written, neither resolved to a full path nor followed into the loop.
    EXPECT_EQ(stdfs::read_symlink(t.file("dst/Sub/Deep/self")), ".");
    EXPECT_TRUE(stdfs::is_symlink(t.file("dst/loop-free-link")));
}

TEST(CopyDirectory, RefusesAnExistingTargetAndCopiesSingleFiles)
{
    TempDir t;
    makeTree(t.file("src"));
    ASSERT_TRUE(writeFile(t.file("dst/keep.txt"), "mine"));
    // The refusal has to come before anything is written: the next two checks show that the
    // existing folder was neither merged into nor emptied.
    EXPECT_FALSE(FS::copyDirectory(t.file("src"), t.file("dst")));
    EXPECT_FALSE(stdfs::exists(t.file("dst/Lead.qxp")));
    EXPECT_EQ(readFile(t.file("dst/keep.txt")), "mine");

    EXPECT_TRUE(FS::copyDirectory(t.file("src/Lead.qxp"), t.file("copy.qxp")));
    EXPECT_EQ(readFile(t.file("copy.qxp")), "lead");
    // The same call succeeded two lines earlier. Now copy.qxp exists, so the rule against
    // replacing a target holds for single files too.
    EXPECT_FALSE(FS::copyDirectory(t.file("src/Lead.qxp"), t.file("copy.qxp")));
    EXPECT_FALSE(FS::copyDirectory(t.file("missing"), t.file("other")));
}

TEST(CopyDirectory, FailureIsLoggedWithBothPaths)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("src/a.qxp"), "a"));
    // A regular file stands where the target's parent folder should be. That makes the copy fail
    // for root as well, which missing write permission would not.
    ASSERT_TRUE(writeFile(t.file("plain-file"), ""));
    LogCapture log;
    EXPECT_FALSE(FS::copyDirectory(t.file("src"), t.file("plain-file/dst")));
    EXPECT_TRUE(
        log.contains("Could not copy " + t.file("src") + " to " + t.file("plain-file/dst") + " - "))
        << log.text();
}

// The 5 bytes of Small.qxp fit under the limit of 4096, the 65536 bytes of Big.qxp do not. Folder
// order is not fixed, so Small.qxp may or may not have been copied by then; either way the whole
// target has to be gone.
TEST(CopyDirectory, ACopyThatStopsHalfWayLeavesNothing)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("src/Small.qxp"), "small"));
    ASSERT_TRUE(writeFile(t.file("src/Sub/Big.qxp"), std::string(64 * 1024, 'x')));
    {
        // The limit sits in its own block so that it covers the copy alone and not the rest of the
        // test.
        const qxr_test::FileSizeLimit full(4096);
        EXPECT_FALSE(FS::copyDirectory(t.file("src"), t.file("dst")));
    }
    EXPECT_FALSE(stdfs::exists(t.file("dst"))) << "no half copy is left behind";
    EXPECT_EQ(readFile(t.file("src/Sub/Big.qxp")).size(), 64u * 1024);
}

TEST(CopyDirectory, PipesAreNeverOpened)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("src/Lead.qxp"), "lead"));
    // Opening a pipe for reading blocks until a writer comes, and none ever does here, so a copy
    // that opened one would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(t.file("src/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(t.file("lonely-pipe").c_str(), 0600), 0);
    LogCapture log;
    // A pipe inside a tree is skipped with a log line and the copy still counts as done. A pipe
    // that is itself the source leaves nothing to copy, so the call further down returns false.
    EXPECT_TRUE(FS::copyDirectory(t.file("src"), t.file("dst")));
    EXPECT_EQ(readFile(t.file("dst/Lead.qxp")), "lead");
    EXPECT_FALSE(stdfs::exists(t.file("dst/pipe")));
    EXPECT_TRUE(log.contains("Skipped " + t.file("src/pipe") + " - not a file, folder or link."));
    EXPECT_FALSE(FS::copyDirectory(t.file("lonely-pipe"), t.file("copy")));
    EXPECT_FALSE(stdfs::exists(t.file("copy")));
}

TEST(MoveFolder, RenamesAndNeverReplaces)
{
    TempDir t;
    makeTree(t.file("src"));
    ASSERT_TRUE(FS::moveFolder(t.file("src"), t.file("moved")));
    EXPECT_FALSE(stdfs::exists(t.file("src")));
    EXPECT_EQ(readFile(t.file("moved/Lead.qxp")), "lead");

    // A plain POSIX rename silently replaces an empty folder with a folder, and a file with a
    // file. These two targets are the cases where the system itself would not object, so
    // moveFolder has to check for them.
    stdfs::create_directories(t.file("empty-target"));
    ASSERT_TRUE(writeFile(t.file("file-target"), "keep"));
    LogCapture log;
    EXPECT_FALSE(FS::moveFolder(t.file("moved"), t.file("empty-target")));
    EXPECT_FALSE(FS::moveFolder(t.file("moved/Lead.qxp"), t.file("file-target")));
    EXPECT_EQ(readFile(t.file("file-target")), "keep");
    EXPECT_EQ(readFile(t.file("moved/Lead.qxp")), "lead");
    EXPECT_TRUE(log.contains("the target exists"));
}

// A rename cannot cross file systems. moveFolder reports that as a failure and leaves the source
// alone, while movePath copies and then removes in the same situation.
TEST(MoveFolder, AnotherFileSystemFailsWithoutCopying)
{
    TempDir t;
    const std::string other = otherFileSystemFolder(t.path());
    if (other.empty())
        GTEST_SKIP() << "no second writable file system";
    makeTree(t.file("src"));
    EXPECT_FALSE(FS::moveFolder(t.file("src"), other + "/dst"));
    EXPECT_FALSE(stdfs::exists(other + "/dst"));
    EXPECT_EQ(readFile(t.file("src/Lead.qxp")), "lead");
    // This folder lies outside the TempDir, so the test has to remove it itself.
    stdfs::remove_all(other);
}

// Access denied: a read-only folder cannot be renamed into another parent
// (its ".." entry would change), so the move falls back to copying. The
// source must survive whenever that copy or the removal fails.
TEST(MoveFolder, AccessDeniedCopyKeepsTheSourceUnlessAllWasCopied)
{
    TempDir t;
    // The probe may run as user 65534, who must be able to pass through the temporary folder to
    // reach the trees below it.
    stdfs::permissions(t.path(), stdfs::perms::all);
    // The first round makes the copy fail on a file that cannot be read. In the second the copy
    // succeeds, but the read-only source cannot be emptied. Both must report 0 and keep the
    // source.
    for (bool unreadableFile : {true, false})
    {
        const std::string base = t.file(unreadableFile ? "a" : "b");
        const std::string src = base + "/from/src";
        const std::string dst = base + "/to/dst";
        ASSERT_TRUE(writeFile(src + "/Lead.qxp", "lead"));
        if (unreadableFile)
        {
            ASSERT_TRUE(writeFile(src + "/Secret.qxp", "secret"));
        }
        stdfs::create_directories(base + "/to");
        // Both parents are open to everyone, so the only thing that can deny the rename is the
        // mode of the source folder itself.
        for (const std::string& folder : {base, base + "/from", base + "/to"})
            stdfs::permissions(folder, stdfs::perms::all);
        // As root, the tree is handed to the user the probe drops to, so that this user meets the
        // modes as owner. Without root the probe stays the current user, who already owns
        // everything.
        if (geteuid() == 0)
        {
            // The recursive iterator below does not yield its starting folder, so that one is
            // changed separately.
            ASSERT_EQ(chown(src.c_str(), 65534, 65534), 0);
            for (const auto& entry : stdfs::recursive_directory_iterator(src))
                ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
        }
        if (unreadableFile)
            stdfs::permissions(src + "/Secret.qxp", stdfs::perms::none);
        // Read and search without write: the contents can be listed and copied, but no entry can
        // be removed from the folder. This comes last because the files had to be created in it
        // first.
        stdfs::permissions(src, stdfs::perms::owner_read | stdfs::perms::owner_exec |
                                    stdfs::perms::others_read | stdfs::perms::others_exec);

        // The probe prints the result with a newline, and the log messages checked below arrive on
        // its error stream.
        const auto result = runProcess(kProbe, {"--as-nobody", "move", src, dst}, {});
        EXPECT_EQ(result.out, "0\n") << result.err;
        EXPECT_EQ(readFile(src + "/Lead.qxp"), "lead") << "source kept";
        if (unreadableFile)
        {
            EXPECT_NE(result.err.find("Could not copy"), std::string::npos) << result.err;
            EXPECT_EQ(readFile(src + "/Secret.qxp"), "secret");
        }
        else
        {
            // When only the removal fails, the finished copy stays next to the source: two copies
            // are accepted, a lost one is not.
            EXPECT_EQ(readFile(dst + "/Lead.qxp"), "lead") << "the whole copy is in place";
            EXPECT_NE(result.err.find("Could not remove"), std::string::npos) << result.err;
        }
        // Deleting entries needs write permission on their folder, so it is given back before the
        // temporary folder is cleaned up.
        stdfs::permissions(src, stdfs::perms::owner_all);
    }
}

TEST(CopyDirectory, AFolderCopiedIntoItsOwnSubtreeHoldsOnlyWhatWasThere)
{
    TempDir t;
    makeTree(t.file("src"));
    // The target is created inside the tree being read. A copy that lists folders while it writes
    // would meet its own output and descend into it again.
    ASSERT_TRUE(FS::copyDirectory(t.file("src"), t.file("src/Sub/src")));
    EXPECT_EQ(readFile(t.file("src/Sub/src/Sub/Deep/Pad.qxp")), "pad");
    EXPECT_FALSE(stdfs::exists(t.file("src/Sub/src/Sub/src"))) << "the copy is not copied again";
}

// Files and folders, on this file system and onto another one: the source
// is gone only once the whole entry is at the target.
TEST(MovePath, MovesFilesAndFoldersAlsoAcrossFileSystems)
{
    TempDir t;
    const std::string other = otherFileSystemFolder(t.path());
    // The first target is reached by a plain rename, the optional second one only by copy and
    // removal. Without another file system the test still runs one round instead of being skipped.
    std::vector<std::string> targets = {t.file("here")};
    if (!other.empty())
        targets.push_back(other);
    for (const std::string& target : targets)
    {
        SCOPED_TRACE(target);
        // The previous round moved the tree away, so it is built anew for each target.
        makeTree(t.file("src"));
        ASSERT_TRUE(writeFile(t.file("Single.qxp"), "single"));
        stdfs::create_directories(target);
        ASSERT_TRUE(FS::movePath(t.file("Single.qxp"), target + "/Single.qxp"));
        EXPECT_EQ(readFile(target + "/Single.qxp"), "single");
        EXPECT_FALSE(stdfs::exists(t.file("Single.qxp")));
        ASSERT_TRUE(FS::movePath(t.file("src"), target + "/moved"));
        EXPECT_EQ(readFile(target + "/moved/Sub/Deep/Pad.qxp"), "pad");
        EXPECT_TRUE(stdfs::is_symlink(target + "/moved/loop-free-link"));
        EXPECT_FALSE(stdfs::exists(t.file("src")));
    }
    if (!other.empty())
        stdfs::remove_all(other);
}

TEST(MovePath, NeverReplacesNorMovesIntoItself)
{
    TempDir t;
    makeTree(t.file("src"));
    ASSERT_TRUE(writeFile(t.file("taken.qxp"), "keep"));
    LogCapture log;
    EXPECT_FALSE(FS::movePath(t.file("src/Lead.qxp"), t.file("taken.qxp")));
    EXPECT_EQ(readFile(t.file("taken.qxp")), "keep");
    EXPECT_EQ(readFile(t.file("src/Lead.qxp")), "lead");
    // Copying into the own subtree is allowed, moving is not: removing the source afterwards would
    // take the new copy with it.
    EXPECT_FALSE(FS::movePath(t.file("src"), t.file("src/Sub/inner")));
    EXPECT_TRUE(log.contains("the target lies inside the source")) << log.text();
    EXPECT_EQ(readFile(t.file("src/Sub/Deep/Pad.qxp")), "pad");
    EXPECT_FALSE(FS::movePath(t.file("missing"), t.file("elsewhere")));
}

TEST(WritableFolders, MadeWithParentsAndOwnerPermissions)
{
    TempDir t;
    EXPECT_TRUE(FS::makeWritable(t.file("a/b/c")));
    EXPECT_TRUE(stdfs::is_directory(t.file("a/b/c")));
    ASSERT_TRUE(writeFile(t.file("file"), ""));
    EXPECT_FALSE(FS::makeWritable(t.file("file")));

    stdfs::create_directories(t.file("readonly"));
    // Mode 0500 lacks only the owner's write bit. The check masks with owner_all, so the bits of
    // group and others do not matter.
    stdfs::permissions(t.file("readonly"), stdfs::perms::owner_read | stdfs::perms::owner_exec);
    EXPECT_TRUE(FS::ensureOwnerPermissions(t.file("readonly")));
    EXPECT_EQ(stdfs::status(t.file("readonly")).permissions() & stdfs::perms::owner_all,
              stdfs::perms::owner_all);
    // A file with mode 0400 must end as 0600: read and write are added, but the execute bit is
    // added only for folders.
    stdfs::permissions(t.file("file"), stdfs::perms::owner_read);
    EXPECT_TRUE(FS::ensureOwnerPermissions(t.file("file")));
    EXPECT_EQ(stdfs::status(t.file("file")).permissions() & stdfs::perms::owner_all,
              stdfs::perms::owner_read | stdfs::perms::owner_write)
        << "a file is not made executable";

    LogCapture log;
    EXPECT_FALSE(FS::ensureOwnerPermissions(t.file("missing")));
    EXPECT_TRUE(log.contains("Error: Failed to fix permissions for '" + t.file("missing") + "': "));
}

TEST(PermissionWords, BitsBecomeWords)
{
    // Three set bits of one class collapse into its "all" word, so 0755 gives owner_all, then read
    // and exe for the other two. Each listed word carries a trailing space, the two special
    // results do not. 0xFFFF is matched as a whole value before its single bits are looked at.
    const std::pair<unsigned, std::string> cases[] = {
        {0644, "owner_read owner_write group_read others_read "},
        {0755, "owner_all group_read group_exe others_read others_exe "},
        {0777, "owner_all group_all others_all "},
        {0, "no_perms"},
        {0xFFFF, "perms_not_known"},
        {0x4000 | 0x800 | 0x400 | 0x200 | 0x1000 | 0x2000 | 01,
         "others_exe symlink_perms set_uid_on_exe set_gid_on_exe sticky_bit add_perms "
         "remove_perms "},
    };
    for (const auto& [bits, words] : cases)
        EXPECT_EQ(FS::permissionsToString(bits), words) << bits;
}

TEST(ResolveShortcut, FlagsComeFromTheTarget)
{
    TempDir t;
    stdfs::create_directories(t.file("folder"));
    ASSERT_TRUE(writeFile(t.file("file.qxp"), ""));
    stdfs::create_symlink(t.file("folder"), t.file("to-folder.lnk"));
    stdfs::create_symlink(t.file("file.qxp"), t.file("to-file.lnk"));
    // A regular file whose text is a path also counts as a shortcut; the line end is not part of
    // the target.
    ASSERT_TRUE(writeFile(t.file("path-line.lnk"), t.file("folder") + "\n"));

    bool isLink = false, isFolder = false;
    EXPECT_EQ(FS::resolveShortcut(t.file("to-folder.lnk"), isLink, isFolder),
              fs::path(t.file("folder")));
    EXPECT_TRUE(isLink && isFolder);
    EXPECT_EQ(FS::resolveShortcut(t.file("to-file.lnk"), isLink, isFolder),
              fs::path(t.file("file.qxp")));
    EXPECT_TRUE(isLink);
    // The flag was still true from the folder link above, so this also shows that each call sets
    // it afresh.
    EXPECT_FALSE(isFolder) << "a link to a file is no folder link";
    EXPECT_EQ(FS::resolveShortcut(t.file("path-line.lnk"), isLink, isFolder),
              fs::path(t.file("folder")));
    EXPECT_TRUE(isLink && isFolder);
}

TEST(ResolveShortcut, NonLinksAndBrokenLinksAreLogged)
{
    TempDir t;
    stdfs::create_directories(t.file("folder"));
    stdfs::create_symlink(t.file("gone"), t.file("broken.lnk"));
    stdfs::create_symlink(t.file("loop2"), t.file("loop1"));
    stdfs::create_symlink(t.file("loop1"), t.file("loop2"));
    LogCapture log;
    // Both flags start as the opposite of what is expected, which proves that they are written
    // even when the call finds no link.
    bool isLink = true, isFolder = false;
    EXPECT_FALSE(FS::resolveShortcut(t.file("folder"), isLink, isFolder));
    EXPECT_FALSE(isLink);
    EXPECT_TRUE(isFolder);
    EXPECT_TRUE(log.contains("Could not load link " + t.file("folder") +
                             " - most likely that is not a link. Error '"));
    EXPECT_FALSE(FS::resolveShortcut(t.file("broken.lnk"), isLink, isFolder));
    EXPECT_FALSE(isLink || isFolder);
    EXPECT_TRUE(log.contains("Could not resolve link for " + t.file("broken.lnk") + ". Error '"));
    // Each link points at the other, so the target's status cannot be read at all. That is logged
    // differently from a link whose target is merely missing.
    EXPECT_FALSE(FS::resolveShortcut(t.file("loop1"), isLink, isFolder));
    EXPECT_TRUE(log.contains("Could not determine if " + t.file("loop1") + " is a directory."));
}

TEST(RecycleBin, ItemsGoToTheTrash)
{
    TempDir data, t;
    // This must come before the first move, so that the items land in a temporary trash and not in
    // that of the user running the tests.
    AM_setEnvironment("XDG_DATA_HOME", data.path().c_str());
    ASSERT_TRUE(writeFile(t.file("Bank/Lead.qxp"), "lead"));
    EXPECT_TRUE(FS::moveToRecycleBin(t.file("Bank")));
    EXPECT_EQ(readFile(data.file("Trash/files/Bank/Lead.qxp")), "lead");
    EXPECT_TRUE(stdfs::exists(data.file("Trash/info/Bank.trashinfo")));

    LogCapture log;
    std::string reason;
    // The first call took the folder away, so the same call now fails, and the system's reason
    // reaches both the log and the optional string.
    EXPECT_FALSE(FS::moveToRecycleBin(t.file("Bank"), &reason));
    EXPECT_TRUE(log.contains("Error: moving " + t.file("Bank") + " to the trash failed - "));
    EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
}

TEST(Reveal, ExistingItemsAreShownMissingOnesLogged)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("Lead.qxp"), ""));
    std::vector<std::vector<std::string>> calls;
    int exitStatus = 0;
    AM_Platform::setProgramRunner(
        [&](const std::vector<std::string>& argv, bool)
        {
            calls.push_back(argv);
            AM_Platform::ProgramResult r;
            r.started = true;
            r.exitStatus = exitStatus;
            return r;
        });
    EXPECT_TRUE(FS::revealInExplorer(t.file("Lead.qxp")));
    stdfs::create_directories(t.file("Bank"));
    EXPECT_TRUE(FS::revealInExplorer(t.file("Bank/")));
    ASSERT_EQ(calls.size(), 2u);
    // The item is handed over as a file URI in the second to last argument. For "Bank/" the
    // trailing slash is dropped.
    EXPECT_EQ(calls[0][calls[0].size() - 2], "array:string:file://" + t.file("Lead.qxp"));
    EXPECT_EQ(calls[1][calls[1].size() - 2], "array:string:file://" + t.file("Bank"));

    LogCapture log;
    EXPECT_FALSE(FS::revealInExplorer(t.file("missing")));
    EXPECT_TRUE(log.contains("ERROR revealing file or folder '" + t.file("missing") +
                             "': could not create item id list."));
    exitStatus = 3;
    EXPECT_FALSE(FS::revealInExplorer(t.file("Lead.qxp")));
    EXPECT_TRUE(
        log.contains("ERROR revealing file or folder '" + t.file("Lead.qxp") + "': error #3."));
    AM_Platform::setProgramRunner({});
}

TEST(Volumes, SameFileSystemOrNothing)
{
    TempDir t;
    stdfs::create_directories(t.file("a"));
    // The result has three states: same, different, or empty when a path cannot be examined. An
    // empty optional does not equal false, so the comparisons here tell the last two apart.
    EXPECT_EQ(FS::pathsOnSameVolume(t.file("a"), t.path()), true);
    const std::string other = otherFileSystemFolder(t.path());
    if (!other.empty())
    {
        EXPECT_EQ(FS::pathsOnSameVolume(t.file("a"), other), false);
        stdfs::remove_all(other);
    }
    LogCapture log;
    EXPECT_EQ(FS::pathsOnSameVolume(t.file("a"), t.file("missing")), std::nullopt);
    EXPECT_TRUE(log.contains("Error-pathsOnSameVolume: "));
}

TEST(PathElements, FirstElementAndTheRest)
{
    struct Case
    {
        std::string path, first, rest;
    };
    // Joining separators are dropped, also a trailing one: "Bank/Sub/" gives "Bank" and "Sub". A
    // lone root is its own first element with nothing after it.
    const Case cases[] = {
        {"Bank/Sub/Lead.qxp", "Bank", "Sub/Lead.qxp"},
        {"Bank/Sub/", "Bank", "Sub"},
        {"Lead.qxp", "Lead.qxp", ""},
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        const auto [first, rest] = FS::splitFirstElement(c.path);
        EXPECT_EQ(first, fs::path(c.first)) << c.path;
        EXPECT_EQ(rest, fs::path(c.rest)) << c.path;
    }
}

TEST(FolderListing, SortedEntriesAndFileCounts)
{
    TempDir t;
    for (const char* name : {"b.qxp", "a.qxp", ".hidden", "B.qxp"})
        ASSERT_TRUE(writeFile(t.file(name), ""));
    stdfs::create_directories(t.file("Sub/Deeper"));
    ASSERT_TRUE(writeFile(t.file("Sub/inside.qxp"), ""));
    stdfs::create_symlink(t.file("a.qxp"), t.file("link.qxp"));

    const auto entries = FS::listDirectorySorted(t.path());
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const auto& e : entries)
        names.push_back(e.filename().string());
    // Names sort by byte value, not by language rules: the dot comes before capitals and capitals
    // before small letters, so "B.qxp" and "Sub" precede "a.qxp". Folders are mixed in with files
    // and hidden names are kept.
    EXPECT_EQ(names,
              (std::vector<std::string>{".hidden", "B.qxp", "Sub", "a.qxp", "b.qxp", "link.qxp"}));
    // The five are the four plain files and the link, which counts because it leads to a file.
    EXPECT_EQ(FS::countFiles(t.path()), 5u) << "sub-folders are not counted";
    EXPECT_TRUE(FS::listDirectorySorted(t.file("missing")).empty());
    EXPECT_TRUE(FS::listDirectorySorted(t.file("a.qxp")).empty());
    EXPECT_EQ(FS::countFiles(t.file("a.qxp")), 0u);
    // The "." rule looks at the whole path text: a relative folder written
    // "./x" lists nothing.
    const stdfs::path before = stdfs::current_path();
    // The working folder belongs to the whole process, so it is put back at the end, before the
    // temporary folder is removed.
    stdfs::current_path(t.path());
    EXPECT_TRUE(FS::listDirectorySorted("./Sub").empty());
    EXPECT_EQ(FS::listDirectorySorted("Sub").size(), 2u);
    stdfs::current_path(before);
}

} // namespace
