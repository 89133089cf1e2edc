// Symbolic links and one-line path files as shortcuts.
#include "platform/AM_ShellLink.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>

using AM_Platform::LinkStatus;
using qxr_test::TempDir;
using qxr_test::writeFile;

namespace
{

// Checks how a path is judged as a shortcut: resolved, dangling or no link at all. Each test
// builds its entries in a fresh TempDir, passes them to resolveLink and compares status, target
// and sometimes the error number. Both symbolic links and small files holding one absolute path
// count as links, so the last test covers the entries that come close to that form without meeting
// it.
TEST(ShellLink, SymbolicLinksResolveAbsoluteAndRelativeTargets)
{
    TempDir t;
    std::filesystem::create_directories(t.file("target/QuintarXR.data"));
    ASSERT_EQ(AM_Platform::createLink(t.file("target"), t.file("absolute.lnk")), 0);
    // Made with symlink directly so that the stored text stays relative. It has to be resolved
    // against the folder of the link, not the working directory of the test.
    ASSERT_EQ(symlink("target/QuintarXR.data", t.file("relative.lnk").c_str()), 0);

    auto absolute = AM_Platform::resolveLink(t.file("absolute.lnk"));
    EXPECT_EQ(absolute.status, LinkStatus::Resolved);
    EXPECT_EQ(absolute.target, t.file("target"));
    auto relative = AM_Platform::resolveLink(t.file("relative.lnk"));
    EXPECT_EQ(relative.status, LinkStatus::Resolved);
    EXPECT_EQ(relative.target, t.file("target/QuintarXR.data"));
}

TEST(ShellLink, OneLinePathFilesAreLinks)
{
    TempDir t;
    std::filesystem::create_directories(t.file("folder"));
    ASSERT_TRUE(writeFile(t.file("unix.lnk"), t.file("folder") + "\n"));
    // The carriage return must go along with the line feed, or the target would name a folder that
    // does not exist.
    ASSERT_TRUE(writeFile(t.file("dos.lnk"), t.file("folder") + "\r\n"));
    for (const char* name : {"unix.lnk", "dos.lnk"})
    {
        const auto r = AM_Platform::resolveLink(t.file(name));
        EXPECT_EQ(r.status, LinkStatus::Resolved) << name;
        EXPECT_EQ(r.target, t.file("folder")) << name;
    }
}

TEST(ShellLink, MissingTargetsAndLoopsAreDangling)
{
    TempDir t;
    ASSERT_EQ(AM_Platform::createLink(t.file("nowhere"), t.file("dangling")), 0);
    // At this moment "b" does not exist, so createLink has to accept a missing target; the next
    // line closes the loop.
    ASSERT_EQ(AM_Platform::createLink(t.file("b"), t.file("a")), 0);
    ASSERT_EQ(AM_Platform::createLink(t.file("a"), t.file("b")), 0);

    const auto dangling = AM_Platform::resolveLink(t.file("dangling"));
    EXPECT_EQ(dangling.status, LinkStatus::Dangling);
    // The target is reported even though nothing is there, so a caller can name what is missing.
    EXPECT_EQ(dangling.target, t.file("nowhere"));
    const auto loop = AM_Platform::resolveLink(t.file("a"));
    EXPECT_EQ(loop.status, LinkStatus::Dangling);
    // A loop shares its status with a missing target; the error number tells them apart.
    EXPECT_EQ(loop.error, ELOOP);
}

TEST(ShellLink, OtherEntriesAreNoLinks)
{
    TempDir t;
    std::filesystem::create_directories(t.file("folder"));
    ASSERT_TRUE(writeFile(t.file("two-lines"), "/a\n/b\n"));
    ASSERT_TRUE(writeFile(t.file("relative-line"), "folder\n"));
    // The explicit length keeps all four bytes. Without it the string would stop at the null byte
    // and leave "/a", an absolute one-line path, which is the very thing this case must not be.
    ASSERT_TRUE(writeFile(t.file("binary"), std::string("/a\0b", 4)));
    ASSERT_TRUE(writeFile(t.file("empty"), ""));
    // 5001 bytes starting with a slash: longer than the 4096 of Linux's PATH_MAX, though otherwise
    // shaped like a path.
    ASSERT_TRUE(writeFile(t.file("large"), "/" + std::string(5000, 'a')));
    for (const char* name :
         {"folder", "two-lines", "relative-line", "binary", "empty", "large", "missing"})
        EXPECT_EQ(AM_Platform::resolveLink(t.file(name)).status, LinkStatus::NotALink) << name;
    // The error number adds the reason to the status: this entry is a folder.
    EXPECT_EQ(AM_Platform::resolveLink(t.file("folder")).error, EISDIR);
}

} // namespace
