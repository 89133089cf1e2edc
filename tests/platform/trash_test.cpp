// The freedesktop Trash as the recycle bin.
#include "platform/AM_Trash.h"

#include "platform/AM_Environment.h"
#include "support/OtherFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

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

// A name too long to take ".trashinfo" behind it still goes to the trash,
// under a shorter name (never cut inside a character); its record keeps
// the whole original path.
TEST_F(Trash, ANameTooLongForItsRecordIsShortenedInTheTrash)
{
    std::string error;
    const std::string umlauts = std::string(40, 'U') +
                                []
    {
        std::string a;
        for (int i = 0; i < 103; ++i)
            a += "\xC3\xA4";
        return a;
    }() + ".qxp";
    for (const std::string& name : {std::string(250, 'L') + ".qxp", umlauts, umlauts})
    {
        ASSERT_TRUE(writeFile(work.file(name), name.substr(0, 3)));
        ASSERT_TRUE(AM_Platform::moveToTrash(work.file(name), error)) << error;
        EXPECT_FALSE(stdfs::exists(work.file(name)));
    }
    std::vector<std::string> records;
    for (const auto& entry : stdfs::directory_iterator(trash() + "/info"))
    {
        const std::string info = entry.path().filename().string();
        EXPECT_LE(info.size(), 255u);
        const std::string inTrash = info.substr(0, info.size() - 10);
        EXPECT_TRUE(stdfs::exists(trash() + "/files/" + inTrash)) << inTrash;
        EXPECT_NE(inTrash.find(".qxp"), std::string::npos) << "the extension stays";
        EXPECT_EQ(std::count(inTrash.begin(), inTrash.end(), '\xC3'),
                  std::count(inTrash.begin(), inTrash.end(), '\xA4'))
            << "a character cut in two";
        records.push_back(readFile(entry.path().string()));
    }
    ASSERT_EQ(records.size(), 3u) << "the second of two equal names is numbered";
    const std::string longPath = "Path=" + work.path() + "/" + std::string(250, 'L') + ".qxp\n";
    EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                            [&](const std::string& r)
                            { return r.find(longPath) != std::string::npos; }));
}

TEST_F(Trash, MissingEntryFailsWithoutARecord)
{
    std::string error;
    EXPECT_FALSE(AM_Platform::moveToTrash(work.file("missing"), error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(stdfs::exists(trash() + "/info/missing.trashinfo"));
    EXPECT_FALSE(AM_Platform::moveToTrash(trash(), error));
}

// A file system of the test's own, mounted at a folder (needs the right
// to mount; empty path when there is none).
struct TestMount
{
    explicit TestMount(const std::string& at) : path(at)
    {
        stdfs::create_directories(at);
        if (mount("none", at.c_str(), "tmpfs", 0, "size=1m") != 0)
            path.clear();
    }
    ~TestMount()
    {
        if (!path.empty())
            umount2(path.c_str(), MNT_DETACH);
    }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    std::string path;
};

// The top folder of a mounted drive (a preset library on a stick) is not
// moved: where its mount has no trash, the move would be a copy into the
// home trash followed by emptying the drive.
TEST_F(Trash, TheTopOfAMountedFileSystemStaysWhereItIs)
{
    TestMount parent(work.file("Media"));
    if (parent.path.empty())
        GTEST_SKIP() << "no right to mount a file system";
    TestMount drive(parent.path + "/Drive");
    ASSERT_FALSE(drive.path.empty());
    ASSERT_TRUE(writeFile(drive.path + "/Lead.qxp", "lead"));
    // The parent's own trash cannot be made.
    ASSERT_TRUE(writeFile(parent.path + "/.Trash-" + std::to_string(getuid()), ""));
    std::string error;
    EXPECT_FALSE(AM_Platform::moveToTrash(drive.path, error));
    EXPECT_NE(error.find("mounted file system"), std::string::npos) << error;
    EXPECT_EQ(readFile(drive.path + "/Lead.qxp"), "lead");
    EXPECT_FALSE(stdfs::exists(trash() + "/files/Drive"));
    EXPECT_FALSE(AM_Platform::moveToTrash("/", error));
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

// A folder named with a trailing slash (as a folder picker or a shell gives
// it) is recorded under its own path, so a restore puts it back there.
TEST_F(Trash, FolderNamedWithATrailingSlashKeepsItsOwnPath)
{
    std::string error;
    ASSERT_TRUE(writeFile(work.file("Bank/Lead.qxp"), "lead"));
    ASSERT_TRUE(AM_Platform::moveToTrash(work.file("Bank") + "//", error)) << error;
    EXPECT_EQ(readFile(trash() + "/files/Bank/Lead.qxp"), "lead");
    EXPECT_NE(readFile(trash() + "/info/Bank.trashinfo").find("\nPath=" + work.file("Bank") + "\n"),
              std::string::npos);

    const std::string folder = qxr_test::otherFileSystemFolder(data.path());
    if (folder.empty())
        GTEST_SKIP() << "no second writable file system";
    const std::string name = stdfs::path(folder).filename().string();
    ASSERT_TRUE(writeFile(folder + "/Lead.qxp", "lead"));
    const std::string mountTrash = "/dev/shm/.Trash-" + std::to_string(getuid());
    const bool hadTrash = stdfs::exists(mountTrash);
    ASSERT_TRUE(AM_Platform::moveToTrash(folder + "/", error)) << error;
    const std::string info = readFile(mountTrash + "/info/" + name + ".trashinfo");
    EXPECT_NE(info.find("\nPath=" + name + "\n"), std::string::npos) << info;
    stdfs::remove_all(mountTrash + "/files/" + name);
    stdfs::remove(mountTrash + "/info/" + name + ".trashinfo");
    if (!hadTrash)
        stdfs::remove_all(mountTrash);
}

} // namespace
