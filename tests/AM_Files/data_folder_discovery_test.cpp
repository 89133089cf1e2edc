// Finding the data folder beside the library and through links: each case
// runs the probe copied into a folder of its own, so the probe is the
// "library" whose folder is searched.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using qxr_test::runProcess;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

// Each test gets a fresh temporary folder with the probe in "lib" under the library's name. The
// probe's machine root and user settings also point into that folder, so only what a test sets up
// there can be found through them.
class Discovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder must exist before the copy, because copy_file makes no parent folders.
        stdfs::create_directories(t.file("lib"));
        stdfs::create_directories(t.file("machine"));
        stdfs::copy_file(QXR_TEST_BIN_DIR "/files_probe", library());
    }

    std::string library() const { return t.file("lib/QuintarXR.so"); }

    // Runs the probe and returns its output without the last character, the line end. Empty output
    // is returned as it is, since size() - 1 would wrap around.
    std::string run(const std::vector<std::string>& command)
    {
        std::vector<std::string> args{"--machine-root", t.file("machine")};
        args.insert(args.end(), command.begin(), command.end());
        const auto result = runProcess(library(), args, {"XDG_CONFIG_HOME=" + t.file("config")});
        // A fatal ASSERT cannot be used here, as it needs a function that returns void.
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out.empty() ? result.out : result.out.substr(0, result.out.size() - 1);
    }

    void makeDataFolder(const std::string& path) { stdfs::create_directories(path + "/Data"); }

    TempDir t;
};

TEST_F(Discovery, DataFolderBesideTheLibrary)
{
    makeDataFolder(t.file("lib/QuintarXR.data"));
    EXPECT_EQ(run({"find-dir", "1", "0", "0"}), t.file("lib/QuintarXR.data/UserPresets/QuintarXR"));
    EXPECT_TRUE(stdfs::is_directory(t.file("lib/QuintarXR.data/UserPresets/QuintarXR")));

    // The folders made by the first lookup are still there, but without "Data" their parent no
    // longer counts as a data folder.
    stdfs::remove(t.file("lib/QuintarXR.data/Data"));
    EXPECT_EQ(run({"find-dir", "1", "0", "0"}), "none");
}

TEST_F(Discovery, FolderWithoutDataLetsTheSearchGoOn)
{
    // This folder has the right name and place but no "Data", so it must not end the search before
    // the settings are read.
    stdfs::create_directories(t.file("lib/QuintarXR.data"));
    makeDataFolder(t.file("user/QuintarXR.data"));
    ASSERT_TRUE(
        writeFile(t.file("config/VEXO/QuintarXR/DataPath"), t.file("user/QuintarXR.data") + "\n"));
    EXPECT_EQ(run({"data-folder"}), t.file("user/QuintarXR.data"));
    stdfs::remove(t.file("config/VEXO/QuintarXR/DataPath"));
    makeDataFolder(t.file("common/QuintarXR.data"));
    // The machine's setting names the folder that holds the data folder, while the user's setting
    // above names the data folder itself.
    ASSERT_TRUE(writeFile(t.file("machine/VEXO/VST/DataPath"), t.file("common") + "\n"));
    EXPECT_EQ(run({"data-folder"}), t.file("common/QuintarXR.data"));
}

TEST_F(Discovery, LinkNamedLikeTheDataFolder)
{
    makeDataFolder(t.file("elsewhere/QuintarXR.data"));
    stdfs::create_symlink(t.file("elsewhere/QuintarXR.data"), t.file("lib/QuintarXR.data.lnk"));
    EXPECT_EQ(run({"data-folder"}), t.file("elsewhere/QuintarXR.data"));
}

TEST_F(Discovery, AnyDataLinkWhoseFolderHoldsTheDataFolder)
{
    makeDataFolder(t.file("content/QuintarXR.data"));
    stdfs::create_directories(t.file("content/Expansion.data"));
    // The three names fail in different ways: nothing before ".data", capital letters, and an
    // extra ending after ".lnk".
    for (const char* name : {".data.lnk", "Expansion.DATA.lnk", "Expansion.data.lnk.bak"})
        stdfs::create_symlink(t.file("content/Expansion.data"), t.file("lib") + "/" + name);
    EXPECT_EQ(run({"data-folder"}), "none") << "none of these names match";

    // This link is a text file with the target on one line. It leads to Expansion.data, and the
    // folder found is the neighbour of that target.
    ASSERT_TRUE(
        writeFile(t.file("lib/Expansion.data.lnk"), t.file("content/Expansion.data") + "\n"));
    EXPECT_EQ(run({"data-folder"}), t.file("content/QuintarXR.data"));
}

TEST_F(Discovery, LinkTargetsWrittenWithATrailingSlash)
{
    // A shell completes a folder name with "/", so links are often made so.
    makeDataFolder(t.file("content/QuintarXR.data"));
    stdfs::create_directories(t.file("content/Expansion.data"));
    // With the slash kept, the parent of "content/Expansion.data/" would be Expansion.data itself
    // and not "content", where the data folder lies.
    stdfs::create_symlink(t.file("content/Expansion.data") + "/", t.file("lib/Expansion.data.lnk"));
    EXPECT_EQ(run({"data-folder"}), t.file("content/QuintarXR.data"));

    makeDataFolder(t.file("elsewhere/QuintarXR.data"));
    // The Expansion link is still there and valid, so the changed answer shows that the link named
    // like the data folder comes first.
    stdfs::create_symlink(t.file("elsewhere/QuintarXR.data") + "//",
                          t.file("lib/QuintarXR.data.lnk"));
    EXPECT_EQ(run({"data-folder"}), t.file("elsewhere/QuintarXR.data"));
}

TEST_F(Discovery, LinkLoopsBesideTheLibraryAreNoDataFolder)
{
    // Two pairs of links point at each other, one pair under other names and one under the data
    // folder's own name. The probe must still end with status 0, which run() checks.
    stdfs::create_symlink(t.file("lib/b.data.lnk"), t.file("lib/a.data.lnk"));
    stdfs::create_symlink(t.file("lib/a.data.lnk"), t.file("lib/b.data.lnk"));
    stdfs::create_symlink(t.file("lib/QuintarXR.data"), t.file("lib/QuintarXR.data.lnk"));
    stdfs::create_symlink(t.file("lib/QuintarXR.data.lnk"), t.file("lib/QuintarXR.data"));
    EXPECT_EQ(run({"data-folder"}), "none");
}

} // namespace
