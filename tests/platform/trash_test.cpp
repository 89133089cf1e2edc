// The freedesktop Trash as the recycle bin.
#include "platform/AM_Trash.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using qxr_test::readFile;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

class Trash : public ::testing::Test
{
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", data.path().c_str(), 1); }

    std::string trash() const { return data.file("Trash"); }

    TempDir data;
    TempDir work;
};

TEST_F(Trash, FileMovesIntoTheTrashWithItsRecord)
{
    ASSERT_TRUE(writeFile(work.file("My Lead%.qxp"), "preset"));
    std::string error;
    ASSERT_TRUE(AM_Platform::moveToTrash(work.file("My Lead%.qxp"), error)) << error;
    EXPECT_FALSE(stdfs::exists(work.file("My Lead%.qxp")));
    EXPECT_EQ(readFile(trash() + "/files/My Lead%.qxp"), "preset");
    const std::string info = readFile(trash() + "/info/My Lead%.qxp.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    EXPECT_NE(info.find("Path=" + work.path() + "/My%20Lead%25.qxp\n"), std::string::npos);
    EXPECT_NE(info.find("\nDeletionDate=2"), std::string::npos);
    EXPECT_EQ(AM_Platform::trashFolder(), trash());
}

TEST_F(Trash, SecondEntryOfTheSameNameGetsAFreeName)
{
    std::string error;
    for (const char* content : {"first", "second"})
    {
        ASSERT_TRUE(writeFile(work.file("Bass.qxp"), content));
        ASSERT_TRUE(AM_Platform::moveToTrash(work.file("Bass.qxp"), error)) << error;
    }
    EXPECT_EQ(readFile(trash() + "/files/Bass.qxp"), "first");
    EXPECT_EQ(readFile(trash() + "/files/Bass.2.qxp"), "second");
    EXPECT_TRUE(stdfs::exists(trash() + "/info/Bass.2.qxp.trashinfo"));
}

TEST_F(Trash, MissingEntryFailsWithoutARecord)
{
    std::string error;
    EXPECT_FALSE(AM_Platform::moveToTrash(work.file("missing"), error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(stdfs::exists(trash() + "/info/missing.trashinfo"));
    EXPECT_FALSE(AM_Platform::moveToTrash(trash(), error));
}

TEST_F(Trash, FolderOnAnotherFileSystemIsCopiedThenRemoved)
{
    struct stat shm
    {
    }, tmp{};
    if (stat("/dev/shm", &shm) != 0 || stat(data.path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    char pattern[] = "/dev/shm/qxr-trash-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string folder = std::string(pattern) + "/Bank";
    ASSERT_TRUE(writeFile(folder + "/Sub/Lead.qxp", "lead"));
    stdfs::create_symlink("Sub/Lead.qxp", folder + "/link");

    std::string error;
    ASSERT_TRUE(AM_Platform::moveToTrash(folder, error)) << error;
    EXPECT_FALSE(stdfs::exists(folder));
    EXPECT_EQ(readFile(trash() + "/files/Bank/Sub/Lead.qxp"), "lead");
    EXPECT_TRUE(stdfs::is_symlink(trash() + "/files/Bank/link"));
    stdfs::remove_all(pattern);
}

} // namespace
