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

// Checks which path comes back for the temporary, desktop, documents, downloads and config folders
// as the environment changes. The tests set variables through AM_setEnvironment, ask AM_Platform,
// and compare the answer with paths inside a TempDir. The environment belongs to the whole process
// and outlives a test, so a test has to set or clear the variables its answers depend on before it
// asks.
TEST(KnownFolders, TemporaryFolderIsThePrivateRuntimeFolder)
{
    TempDir runtime; // mkdtemp: mode 0700, ours
    // The slash is added on purpose: the expected value has none, so the answer must come back
    // without it.
    AM_setEnvironment("XDG_RUNTIME_DIR", (runtime.path() + "/").c_str());
    EXPECT_EQ(AM_Platform::temporaryFolder(), runtime.path());
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Temporary), runtime.path());
    AM_setEnvironment("XDG_RUNTIME_DIR", nullptr);
}

TEST(KnownFolders, TemporaryFolderFallsBackToAPrivateFolderOfItsOwn)
{
    TempDir shared;
    chmod(shared.path().c_str(), 0755); // others may enter: not private
    // Three ways to be unsuitable: an existing folder that others may enter, a path that is not
    // absolute, and an empty value.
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
        // The mask drops the file type bits, leaving the permissions: 0700 gives group and others
        // nothing.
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
    // A null value clears the variable, so the answer has to come from the default below HOME.
    AM_setEnvironment("XDG_DOWNLOAD_DIR", nullptr);
    AM_setEnvironment("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Desktop), "/custom/Desktop");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Downloads), home.path() + "/Downloads");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::ConfigHome), home.path() + "/.config");
}

// user-dirs.dirs is written with shell quoting: '"', '\', '$' and '`' in a
// folder name carry a backslash before them.
TEST(KnownFolders, UserDirsFileNamesFoldersWithQuotesAndBackslashes)
{
    TempDir home;
    AM_setEnvironment("HOME", home.path().c_str());
    AM_setEnvironment("XDG_CONFIG_HOME", nullptr);
    // XDG_DESKTOP_DIR may still hold the test above's /custom/Desktop/ when both run in one
    // process; cleared, the file is the source left.
    for (const char* key : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR"})
        AM_setEnvironment(key, nullptr);
    ASSERT_TRUE(
        qxr_test::writeFile(home.file(".config/user-dirs.dirs"),
                            "# written by xdg-user-dirs-update\n"
                            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                            "XDG_DOCUMENTS_DIR=\"$HOME/Docs \\\"Work\\\" \\$5 \\`x\\` a\\\\b\"\n"
                            "XDG_DOWNLOAD_DIR=\"/srv/Down loads/\"\n"));
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Desktop), home.file("Schreibtisch"));
    // Two layers of escapes: the C++ literal puts \"Work\" \$5 \`x\` a\\b into the file, and
    // reading it drops one backslash from each pair. The bare $HOME is expanded, the escaped $5 is
    // not.
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Documents),
              home.path() + "/Docs \"Work\" $5 `x` a\\b");
    EXPECT_EQ(AM_Platform::knownFolder(KnownFolder::Downloads), "/srv/Down loads");
}

} // namespace
