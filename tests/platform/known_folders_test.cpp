// The temporary-folder rule beside the existing known folders.
#include "platform/AM_KnownFolders.h"

#include "platform/AM_Environment.h"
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
    AM_setEnvironment("XDG_RUNTIME_DIR", (runtime.path() + "/").c_str());
    EXPECT_EQ(AM_Platform::temporaryFolder(), runtime.path());
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Temporary), runtime.path());
    AM_setEnvironment("XDG_RUNTIME_DIR", nullptr);
}

TEST(KnownFolders, TemporaryFolderFallsBackToAPrivateFolderOfItsOwn)
{
    TempDir shared;
    chmod(shared.path().c_str(), 0755); // others may enter: not private
    for (const char* runtime : {shared.path().c_str(), "relative/dir", ""})
    {
        AM_setEnvironment("XDG_RUNTIME_DIR", runtime);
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
    AM_setEnvironment("XDG_RUNTIME_DIR", nullptr);
}

TEST(KnownFolders, UserFoldersStillFollowTheEnvironmentAndFallBacks)
{
    TempDir home;
    AM_setEnvironment("HOME", home.path().c_str());
    AM_setEnvironment("XDG_DESKTOP_DIR", "/custom/Desktop/");
    AM_setEnvironment("XDG_DOWNLOAD_DIR", nullptr);
    AM_setEnvironment("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Desktop), "/custom/Desktop");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Downloads), home.path() + "/Downloads");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::ConfigHome), home.path() + "/.config");
}

} // namespace
