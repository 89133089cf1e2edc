// The temporary-folder rule beside the existing known folders.
#include "platform/AM_KnownFolders.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using AM_Platform::KnownFolder;
using qxr_test::TempDir;

namespace
{

TEST(KnownFolders, TemporaryFolderIsThePrivateRuntimeFolder)
{
    TempDir runtime; // mkdtemp: mode 0700, ours
    setenv("XDG_RUNTIME_DIR", (runtime.path() + "/").c_str(), 1);
    EXPECT_EQ(AM_Platform::temporaryFolder(), runtime.path());
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Temporary), runtime.path());
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(KnownFolders, TemporaryFolderFallsBackToAPrivateFolderOfItsOwn)
{
    TempDir shared;
    chmod(shared.path().c_str(), 0755); // others may enter: not private
    for (const char* runtime : {shared.path().c_str(), "relative/dir", ""})
    {
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        const auto folder = AM_Platform::temporaryFolder();
        ASSERT_TRUE(folder);
        EXPECT_NE(*folder, shared.path());
        EXPECT_NE(*folder, "/tmp");
        struct stat st
        {
        };
        ASSERT_EQ(stat(folder->c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(AM_Platform::temporaryFolder(), folder) << "made once per process";
    }
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(KnownFolders, UserFoldersStillFollowTheEnvironmentAndFallBacks)
{
    TempDir home;
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DESKTOP_DIR", "/custom/Desktop/", 1);
    unsetenv("XDG_DOWNLOAD_DIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Desktop), "/custom/Desktop");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Downloads), home.path() + "/Downloads");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::ConfigHome), home.path() + "/.config");
}

} // namespace
