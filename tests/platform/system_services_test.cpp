// Lock files, module paths, the write check and thread names.
#include "platform/AM_AccessCheck.h"
#include "platform/AM_LockFile.h"
#include "platform/AM_ModulePath.h"
#include "platform/AM_ThreadName.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

using qxr_test::TempDir;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

// Exercises small system services against the real file system, loader and threads: exclusive and
// shared lock files, the module that an address belongs to, the write check for folders, and
// thread names. This function exists so that its address, which lies in the test program, can be
// looked up. The lock tests depend on order: errno is read right after the refused attempt, and a
// lock's lifetime is set by its scope or an explicit release.
int localFunction()
{
    return 1;
}

TEST(LockFile, OneHolderAtATimeAndTheFileGoesWithTheLock)
{
    TempDir t;
    const std::string path = t.file("db.lock");
    const int first = AM_Platform::acquireLockFile(path);
    ASSERT_GE(first, 0);
    // The same process asks again and is still refused: the lock counts per acquisition, not per
    // process.
    EXPECT_EQ(AM_Platform::acquireLockFile(path), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    AM_Platform::releaseLockFile(path, first);
    EXPECT_FALSE(stdfs::exists(path));

    // What counts is whether someone holds the lock, not whether the file exists, so a leftover
    // does not block forever.
    ASSERT_TRUE(writeFile(path, "left by a crashed holder"));
    const int second = AM_Platform::acquireLockFile(path);
    EXPECT_GE(second, 0) << "a file nobody holds is free";
    AM_Platform::releaseLockFile(path, second);
}

// A shared lock waits for a holder that lets go, and gives up on one that
// does not within the wait.
TEST(LockFile, ASharedLockWaitsForTheHolderAndGivesUpOnAHungOne)
{
    TempDir t;
    const std::string path = t.file("prefs.lock");
    {
        const AM_Platform::SharedFileLock first(path);
        ASSERT_TRUE(first.held());
        // "first" lives until the end of this block, so the wait is bound to run out.
        const AM_Platform::SharedFileLock hung(path, 30);
        EXPECT_FALSE(hung.held());
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    EXPECT_TRUE(stdfs::exists(path)) << "the file stays for the next holder";
    // Held by pointer so that the test can let go at a chosen moment while the waiter may be
    // trying.
    auto first = std::make_unique<AM_Platform::SharedFileLock>(path);
    bool held = false;
    // The lock is a temporary, taken and dropped within this statement. The thread may reach it
    // before or after the reset below, and both orders must end with the lock held.
    std::thread waiter([&] { held = AM_Platform::SharedFileLock(path).held(); });
    first.reset();
    // Joining first makes it sound to read "held", which the other thread writes.
    waiter.join();
    EXPECT_TRUE(held);
}

TEST(LockFile, ReleaseLeavesAFileThatReplacedTheLockedOne)
{
    TempDir t;
    const std::string path = t.file("db.lock");
    const int fd = AM_Platform::acquireLockFile(path);
    ASSERT_GE(fd, 0);
    // The descriptor keeps the removed file open while a new file takes over its name. Release
    // must notice that the path no longer leads to the locked file, or it would delete another
    // holder's.
    stdfs::remove(path);
    ASSERT_TRUE(writeFile(path, "someone else's"));
    AM_Platform::releaseLockFile(path, fd);
    EXPECT_TRUE(stdfs::exists(path));
}

TEST(LockFile, LinksAndUnopenablePathsAreRefused)
{
    TempDir t;
    stdfs::create_symlink(t.file("elsewhere"), t.file("link.lock"));
    EXPECT_EQ(AM_Platform::acquireLockFile(t.file("link.lock")), -1);
    // Had the link been followed, opening the lock would have created its missing target.
    EXPECT_FALSE(stdfs::exists(t.file("elsewhere")));
    ASSERT_TRUE(writeFile(t.file("file"), ""));
    // The parent is a regular file, so nothing can be opened below it.
    EXPECT_EQ(AM_Platform::acquireLockFile(t.file("file/inside.lock")), -1);
    EXPECT_EQ(AM_Platform::acquireLockFile(""), -1);
}

TEST(ModulePath, CodeOfTheProgramNamesTheProgram)
{
    char self[PATH_MAX];
    // The kernel's own link to the running program gives the expected path independently of the
    // code under test.
    ASSERT_TRUE(realpath("/proc/self/exe", self));
    EXPECT_EQ(AM_Platform::modulePathOf(reinterpret_cast<const void*>(&localFunction)), self);
    EXPECT_EQ(AM_Platform::processImageName(), stdfs::path(self).filename().string());
    EXPECT_FALSE(AM_Platform::modulePathOf(nullptr));

    // An address in a shared library must name that library instead of the program.
    const auto libc = AM_Platform::modulePathOf(reinterpret_cast<const void*>(&dladdr));
    ASSERT_TRUE(libc);
    EXPECT_NE(libc->find("libc"), std::string::npos);
}

TEST(AccessCheck, OnlyExistingFoldersCanBeWritable)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("file"), "x"));
    EXPECT_TRUE(AM_Platform::mayWriteFolder(t.path()));
    EXPECT_FALSE(AM_Platform::mayWriteFolder(t.file("file")));
    EXPECT_FALSE(AM_Platform::mayWriteFolder(t.file("missing")));
    EXPECT_FALSE(AM_Platform::mayWriteFolder(""));
}

TEST(ThreadName, NamesAreCutTo15BytesOnCharacterBoundaries)
{
    struct Case
    {
        std::string name, shown;
    };
    // Linux keeps 15 bytes and a terminating null. Thirteen letters and a two-byte é fill 15
    // exactly; after fourteen letters the é would end at 16, so it is dropped whole. In the last
    // row 12 + 3 bytes keep the first euro sign and lose the second.
    const Case cases[] = {
        {"vexo preset scan", "vexo preset sca"},
        {"com.vexo.install-soundarchive", "com.vexo.instal"},
        {"short", "short"},
        {"abcdefghijklm\xC3\xA9xyz", "abcdefghijklm\xC3\xA9"}, // é ends at byte 15
        {"abcdefghijklmn\xC3\xA9xyz", "abcdefghijklmn"},       // é would straddle the cut
        {"abcdefghijkl\xE2\x82\xAC\xE2\x82\xAC", "abcdefghijkl\xE2\x82\xAC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AM_Platform::shortThreadName(c.name), c.shown) << c.name;
}

TEST(ThreadName, AThreadShowsItsShortName)
{
    // Larger than the 16 bytes a name can take, so any shortening seen is not due to this buffer.
    char shown[32] = {};
    std::thread worker(
        [&]
        {
            AM_Platform::setThreadName(pthread_self(), "com.vexo.QuintarXR.image-loader");
            pthread_getname_np(pthread_self(), shown, sizeof shown);
        });
    worker.join();
    EXPECT_STREQ(shown, "com.vexo.Quinta");
}

} // namespace
