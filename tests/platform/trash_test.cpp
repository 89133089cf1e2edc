// The freedesktop Trash as the recycle bin.
#include "platform/AM_Trash.h"

#include "platform/AM_Environment.h"
#include "support/OtherFileSystem.h"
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
    void SetUp() override { AM_setEnvironment("XDG_DATA_HOME", data.path().c_str()); }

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

// An entry on another mount goes to that mount's own trash, its record
// naming the path relative to the mount's top directory.
TEST_F(Trash, FolderOnAnotherFileSystemGoesToThatMountsTrash)
{
    const std::string folder = qxr_test::otherFileSystemFolder(data.path());
    if (folder.empty())
        GTEST_SKIP() << "no second writable file system";
    const std::string name = stdfs::path(folder).filename().string();
    ASSERT_TRUE(writeFile(folder + "/Sub/Lead.qxp", "lead"));
    stdfs::create_symlink("Sub/Lead.qxp", folder + "/link");

    const std::string mountTrash = "/dev/shm/.Trash-" + std::to_string(getuid());
    const bool hadTrash = stdfs::exists(mountTrash);
    std::string error;
    ASSERT_TRUE(AM_Platform::moveToTrash(folder, error)) << error;
    EXPECT_FALSE(stdfs::exists(folder));
    EXPECT_EQ(readFile(mountTrash + "/files/" + name + "/Sub/Lead.qxp"), "lead");
    EXPECT_TRUE(stdfs::is_symlink(mountTrash + "/files/" + name + "/link"));
    const std::string info = readFile(mountTrash + "/info/" + name + ".trashinfo");
    EXPECT_NE(info.find("\nPath=" + name + "\n"), std::string::npos) << info;
    EXPECT_FALSE(stdfs::exists(trash() + "/files/" + name)) << "not copied into the home trash";
    EXPECT_FALSE(AM_Platform::moveToTrash(mountTrash + "/files/" + name, error));
    EXPECT_NE(error.find("lies in the trash"), std::string::npos) << error;
    stdfs::remove_all(mountTrash + "/files/" + name);
    stdfs::remove(mountTrash + "/info/" + name + ".trashinfo");
    if (!hadTrash)
        stdfs::remove_all(mountTrash);
}

} // namespace
