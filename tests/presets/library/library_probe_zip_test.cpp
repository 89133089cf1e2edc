// The library probe's archive commands in a child process: a favourite
// folder whose presets come from two folders zipped with a numbered second
// Pad, and an archive unpacked into "\Local" that creates only the folder
// holding presets.
#include "LibraryRig.h"

#include "platform/AM_DialogService.h"
#include "presets/library/AM_PresetManager.h"
#include "soundsets/AM_FileArchive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using qxr_test::linesOf;
using qxr_test::runProcess;
namespace stdfs = std::filesystem;

namespace
{

// Both product and module lines are present, matching the product name and the "main" module of
// the list made in the zip test.
constexpr const char* kFits = "#AM=QuintarXR\n#cm=main\n";

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class LibraryProbeZip : public qxr_test::LibraryTest
{
protected:
    // Takes the arguments by value because it puts the data folder option ahead of them: {"zip",
    // ...} runs as {"--data", root, "zip", ...}. The child therefore works on the same folder the
    // test fills.
    qxr_test::ProcessResult probe(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--data", root.path()});
        return runProcess(QXR_LIBRARY_PROBE, args, {});
    }
};

TEST_F(LibraryProbeZip, AFavouriteFolderZipsItsPadsUnderFreeNames)
{
    writeScripts();
    touch(local("A/Pad.qxp"), kFits);
    touch(local("B/Pad.qxp"), kFits);
    {
        // Marks are set through a library of this process, in the shared file.
        AM_PresetManagerImpl manager;
        auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        // Both files must take the mark, since the child finds them only through the stored marks,
        // as the contents of "Favourite 1".
        ASSERT_EQ(list->setFavouriteMarkForFiles({local("A/Pad.qxp"), local("B/Pad.qxp")}, 1), 2);
    }
    const std::string archive = root.file("out.zip");
    const auto run = probe({"zip", "\\Favourites\\Favourite 1", archive});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(linesOf(run.out), "zipped")) << run.out;
    AM_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.open(archive, false, AM_FileArchive::keepAllEntries()));
    std::vector<std::string> names;
    // The slash tells a folder entry from a file entry of the same name in the comparison below.
    for (const AM_FileArchive::Entry& entry : reader.entries())
        names.push_back(entry.path.string() + (entry.isFolder ? "/" : ""));
    // Order counts here: the folder comes first, then the pads, and the second "Pad.qxp" gets its
    // number before the extension.
    EXPECT_EQ(names, (std::vector<std::string>{"Favourite 1/", "Favourite 1/Pad.qxp",
                                               "Favourite 1/Pad 2.qxp"}));
}

TEST_F(LibraryProbeZip, UnzipDropCreatesOnlyTheFolderWithPresets)
{
    const std::string fixture = root.file("fixture.zip");
    int error = 0;
    zip_t* archive = zip_open(fixture.c_str(), ZIP_CREATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_dir_add(archive, "Bass", 0);
    zip_dir_add(archive, "Docs", 0);
    // libzip reads a source buffer only at zip_close and, with a last argument of 0, does not free
    // it, so the bytes must outlive that call; constants do.
    zip_file_add(archive, "Bass/A.qxp", zip_source_buffer(archive, kFits, strlen(kFits), 0), 0);
    zip_file_add(archive, "Docs/readme.txt", zip_source_buffer(archive, "hi", 2, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    const auto run = probe({"unzip-drop", fixture, "\\Local"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesOf(run.out);
    const auto out = std::find(lines.begin(), lines.end(), "out: " + local("Bass"));
    ASSERT_NE(out, lines.end()) << run.out;
    // Guards the dereference of the following line, in case the path was the last output.
    ASSERT_NE(out + 1, lines.end());
    EXPECT_EQ(*(out + 1), "unpacked") << "one listed path only";
    EXPECT_TRUE(stdfs::exists(local("Bass/A.qxp")));
    EXPECT_FALSE(stdfs::exists(local("Docs")));
}

} // namespace
