// The lock file object, within one process and between processes.
#include "AM_Files/AM_FileLock.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using qxr_test::LogCapture;
using qxr_test::runProcess;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

// The probe is a separate program, so these checks see the lock as another process does.
const std::string kProbe = QXR_TEST_BIN_DIR "/files_probe";

TEST(FileLock, SecondObjectWaitsForTheFirstToGo)
{
    TempDir t;
    const std::string path = t.file("QuintarXR.presetsdb.lock");
    // The pointer lets the test end the first holder midway through. Its destructor gives up the
    // lock and removes the file.
    auto first = std::make_unique<AM_FileLock>(path);
    AM_FileLock second(path);
    ASSERT_TRUE(first->lock());
    EXPECT_FALSE(first->lock()) << "a holder does not take it again";
    EXPECT_FALSE(second.lock());
    first.reset();
    EXPECT_FALSE(stdfs::exists(path));
    // A failed attempt does not spoil the object: the same one succeeds once the holder has gone.
    EXPECT_TRUE(second.lock());
    EXPECT_TRUE(stdfs::exists(path));
}

TEST(FileLock, NonHolderLeavesTheFileAlone)
{
    TempDir t;
    const std::string path = t.file("db.lock");
    AM_FileLock holder(path);
    ASSERT_TRUE(holder.lock());
    {
        // Neither an object whose lock attempt failed nor one that never tried may remove the file
        // in its destructor, as it belongs to the holder.
        AM_FileLock other(path);
        EXPECT_FALSE(other.lock());
    }
    {
        AM_FileLock never(path);
    }
    EXPECT_TRUE(stdfs::exists(path));
    EXPECT_TRUE(holder.isHeld());
}

TEST(FileLock, UnusableLockFolderIsAQuietFalse)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("file"), ""));
    LogCapture log;
    // The parent of the lock path is a regular file, so the lock file cannot be created there,
    // whatever rights the user has.
    AM_FileLock lock(t.file("file/db.lock"));
    EXPECT_FALSE(lock.lock());
    EXPECT_EQ(log.text(), "");
}

TEST(FileLock, HeldLockIsBusyForAnotherProcess)
{
    TempDir t;
    const std::string path = t.file("f.lock");
    {
        AM_FileLock holder(path);
        ASSERT_TRUE(holder.lock());
        const auto busy = runProcess(kProbe, {"try-lock", path}, {});
        // Busy is a normal answer of the probe: it exits with 0 and tells the outcome in its
        // output.
        EXPECT_EQ(busy.status, 0) << busy.err;
        EXPECT_EQ(busy.out, "busy\n");
    }
    const auto free = runProcess(kProbe, {"try-lock", path}, {});
    EXPECT_EQ(free.out, "locked\n");
    EXPECT_FALSE(stdfs::exists(path)) << "the other process removed it when it let go";
}

TEST(FileLock, UnwritableLockFolderFailsForAnUnprivilegedUser)
{
    TempDir t;
    // r-x for everyone: not writable for the owner either, unless root.
    stdfs::permissions(t.path(), stdfs::perms::owner_read | stdfs::perms::owner_exec |
                                     stdfs::perms::group_read | stdfs::perms::group_exec |
                                     stdfs::perms::others_read | stdfs::perms::others_exec);
    // Root is not bound by the permission bits, so the probe gives up its rights first. The answer
    // "failed" is kept apart from "busy", which means another holder.
    const auto result = runProcess(kProbe, {"--as-nobody", "try-lock", t.file("db.lock")}, {});
    EXPECT_EQ(result.out, "failed\n") << result.err;
    EXPECT_FALSE(stdfs::exists(t.file("db.lock")));
    // The rights are restored before TempDir's destructor runs. The checks above are EXPECTs, so
    // this line is reached even when one of them fails.
    stdfs::permissions(t.path(), stdfs::perms::owner_all);
}

} // namespace
