// The wavetable file tree over a real folder tree: which files and folders
// it keeps and in which order, the node paths and the log, the large-tree
// flag, and folders it must not trip over (links back up, unreadable ones,
// names that are not UTF-8, trees deeper than the cap, broken links and
// pipes).
#include "AM_View/Controls/WavetableRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// Fixture for the tests below. A test fills the folder with make(), calls build() to scan it into
// the shared tree, and compares the result through shape() or the path searches.
class WavetableTree : public qxr_test::WavetableRig
{
protected:
    // The names of the node's children in order, folders with their own
    // children in braces.
    static std::string shape(const WaveTableTree* node)
    {
        std::string out;
        // Walks the siblings and recurses into each folder, so a folder A holding b.vxm and a
        // subfolder C with d.wav reads "A{b.vxm,C{d.wav}}". A folder without children would show
        // as "A{}", so one kept by mistake can't go unnoticed.
        for (const WaveTableTree* child = node->firstChildNode(); child; child = child->nextNode())
        {
            if (!out.empty())
                out += ",";
            out += child->getName();
            if (child->isFolder())
                out += "{" + shape(child) + "}";
        }
        return out;
    }
    WaveTableTree* build()
    {
        WaveTableTree::buildShared(true);
        return WaveTableTree::getShared();
    }
};

TEST_F(WavetableTree, KeepsOnlyAcceptedFilesFilesBeforeFoldersEachSortedByName)
{
    // The extension counts in all lower or all upper case: k.WAV and z.VXM stay, x.Wav and y.vxM
    // go. E, F and H hold no accepted file at any depth, so these folders vanish as well.
    make({"A/b.vxm", "A/C/d.wav", "x.Wav", "y.vxM", "z.VXM", "k.WAV", "noext", "E/readme.txt",
          "F/G/", "H/I/notes.txt", "e.wav", "f.wav", "\xC3\xA9.wav"});
    // Has to exist before build(), or the lines logged during the scan would be missed.
    LogCapture log;
    WaveTableTree* root = build();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getName(), "Wavetables");
    EXPECT_EQ(root->getNodeName(), folder);
    // In C.UTF-8 the decomposed "é" (e and a combining accent) sorts right
    // after "e"; its composed form would sort after "f".
    EXPECT_EQ(shape(root), "e.wav,\xC3\xA9.wav,f.wav,k.WAV,z.VXM,A{b.vxm,C{d.wav}}");
    EXPECT_TRUE(log.contains("A <- " + folder + "/A")) << log.text();
    EXPECT_TRUE(log.contains("C <- " + folder + "/A/C"));
    EXPECT_FALSE(WaveTableTree::isLargeTree());
}

TEST_F(WavetableTree, NodePathsAndTheSearchByFullPath)
{
    make({"A/b.vxm", "A/C/d.wav", "top.wav"});
    WaveTableTree* root = build();
    WaveTableTree* d = WaveTableTree::findByFullPath(root, folder + "/A/C/d.wav");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->getName(), "d.wav");
    EXPECT_EQ(WaveTableTree::getRelativePath(d), "A/C/d.wav");
    EXPECT_EQ(WaveTableTree::getFullPath(d), folder + "/A/C/d.wav");
    const WaveTableTree* top = WaveTableTree::findByFullPath(root, folder + "/top.wav");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(WaveTableTree::getRelativePath(top), "top.wav");
    // The root is where relative paths start, so its own is empty while its full path is the
    // folder itself.
    EXPECT_EQ(WaveTableTree::getRelativePath(root), "");
    EXPECT_EQ(WaveTableTree::getFullPath(root), folder);
    EXPECT_EQ(WaveTableTree::findByFullPath(root, folder + "/A/./C/d.wav"), nullptr)
        << "paths compare element by element, not after normalising";
    EXPECT_EQ(WaveTableTree::findByFullPath(root, folder + "/A/missing.wav"), nullptr);
    EXPECT_TRUE(WaveTableTree::contains(root, d));
    // The address of a plain int stands for a pointer that is no node: contains() must answer
    // false for it.
    int other = 0;
    EXPECT_FALSE(WaveTableTree::contains(root, &other));
}

TEST_F(WavetableTree, LargeTreesAreFlaggedAndTheFlagStays)
{
    struct Row
    {
        int32_t folders;
        int32_t filesEach;
        bool large;
    };
    // Each pair sits on both sides of a limit: 120 folders against 121, and 8000 files against
    // 8001. The row with 121 folders has just 121 files, so there it is the folder count that sets
    // the flag.
    const Row rows[] = {{120, 1, false}, {121, 1, true}, {1, 8000, false}, {1, 8001, true}};
    for (const Row& row : rows)
    {
        // The flag outlives a rebuild, so without this reset the third row would still see the
        // true left by the second.
        WaveTableTree::resetShared();
        std::filesystem::remove_all(folder);
        for (int32_t f = 0; f < row.folders; ++f)
        {
            const std::string sub = folder + "/F" + std::to_string(f);
            std::filesystem::create_directories(sub);
            // The temporary stream creates an empty file and closes it at once; names are enough
            // for the scan.
            for (int32_t i = 0; i < row.filesEach; ++i)
                std::ofstream(sub + "/w" + std::to_string(i) + ".wav");
        }
        build();
        EXPECT_EQ(WaveTableTree::isLargeTree(), row.large)
            << row.folders << " folders of " << row.filesEach;
    }
    // Still set after a rebuild over a small tree.
    std::filesystem::remove_all(folder);
    // No resetShared() this time: the last row left the flag set, and one small file must not
    // clear it.
    make({"one.wav"});
    build();
    EXPECT_TRUE(WaveTableTree::isLargeTree());
}

TEST_F(WavetableTree, LinksBackUpUnreadableFoldersForeignNamesAndDeepTreesAreSkipped)
{
    make({"A/a.wav", "Locked/l.wav", "Linked/k.wav"});
    // Points at its own parent, so following it would lead into A again and again.
    std::filesystem::create_directory_symlink(folder + "/A", folder + "/A/loop");
    // Linked is a sibling and forms no loop, yet a linked folder is not entered either; k.wav must
    // not turn up a second time under Alias.
    std::filesystem::create_directory_symlink(folder + "/Linked", folder + "/Alias");
    std::filesystem::create_symlink(folder + "/A/a.wav", folder + "/A/same.wav");
    std::filesystem::create_symlink(folder + "/A/gone.wav", folder + "/A/broken.wav");
    ASSERT_EQ(::mkfifo((folder + "/A/pipe.wav").c_str(), 0644), 0);
    // The bytes FF and FE never occur in UTF-8. ok.wav lies beside the bad name to show that one
    // entry is skipped and not the whole folder.
    make({std::string("Bad/\xFF\xFE.wav"), "Bad/ok.wav"});
    std::string deep = "Deep";
    // Builds Deep/L0/L1 and so on, two levels more than the cap, so bottom.wav is out of reach
    // while top.wav, directly in Deep, is still found.
    for (int32_t level = 0; level < WaveTableTree::kMaxDepth + 2; ++level)
        deep += "/L" + std::to_string(level);
    make({deep + "/bottom.wav", "Deep/top.wav"});
    ::chmod((folder + "/Locked").c_str(), 0);
    LogCapture log;
    WaveTableTree* root = nullptr;
    // EXPECT rather than ASSERT, so that the folder gets its access rights back even if the scan
    // throws; root then stays null and the check after that ends the test.
    EXPECT_NO_THROW(root = build());
    ::chmod((folder + "/Locked").c_str(), 0755);
    ASSERT_NE(root, nullptr);
    const std::string tree = log.text();
    EXPECT_TRUE(
        log.contains("WaveTableTree: not following the linked folder " + folder + "/A/loop"))
        << tree;
    EXPECT_TRUE(
        log.contains("WaveTableTree: not following the linked folder " + folder + "/Alias"));
    EXPECT_TRUE(
        log.contains("WaveTableTree: skipped a name that is not UTF-8 in " + folder + "/Bad"));
    EXPECT_TRUE(log.contains("lies too deep, not scanned"));
    EXPECT_NE(WaveTableTree::findByFullPath(root, folder + "/A/same.wav"), nullptr)
        << "a linked file is a file";
    EXPECT_NE(WaveTableTree::findByFullPath(root, folder + "/Bad/ok.wav"), nullptr);
    // A broken link and a pipe are no wavetables to offer.
    for (const char* name : {"/A/broken.wav", "/A/pipe.wav"})
    {
        EXPECT_EQ(WaveTableTree::findByFullPath(root, folder + name), nullptr) << name;
        EXPECT_TRUE(log.contains("WaveTableTree: skipped " + folder + name + ": not a file"))
            << name;
    }
    EXPECT_NE(WaveTableTree::findByFullPath(root, folder + "/Deep/top.wav"), nullptr);
    EXPECT_EQ(WaveTableTree::findByFullPath(root, folder + "/" + deep + "/bottom.wav"), nullptr);
    EXPECT_EQ(WaveTableTree::findByFullPath(root, folder + "/Alias/k.wav"), nullptr);
    // The superuser may read a folder of mode 0, so Locked is scanned normally there and these
    // checks would fail.
    if (::geteuid() != 0)
    {
        EXPECT_EQ(WaveTableTree::findByFullPath(root, folder + "/Locked"), nullptr);
        EXPECT_TRUE(log.contains("WaveTableTree: skipped unreadable folder " + folder + "/Locked"));
    }
}

TEST_F(WavetableTree, WithoutAWavetableFolderTheRootIsEmpty)
{
    // No data folder setting: no wavetable folder.
    ASSERT_TRUE(AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                              "DataPath", root.file("nowhere")));
    // With the setting pointing to a path that was not created and the data folder deleted, there
    // is nothing to scan.
    std::filesystem::remove_all(dataFolder);
    WaveTableTree* built = build();
    // Even then the result is a named root without children, not null.
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getFirstChild(), nullptr);
    EXPECT_STREQ(built->getName(), "Wavetables");
}

} // namespace
