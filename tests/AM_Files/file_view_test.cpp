// Mapped and buffered file views.
#include "AM_Files/AM_FileView.h"

#include "support/LogCapture.h"
#include "support/NamedPipe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <fstream>

using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::TempDir;
using qxr_test::writeFile;
namespace fs = boost::filesystem;

namespace
{

TEST(FileView, NullHandleHasNoBytes)
{
    const AM_FileView::Handle none;
    EXPECT_EQ(AM_FileView::data(none), nullptr);
    EXPECT_EQ(AM_FileView::size(none), 0u);
}

TEST(FileView, MapsTheWholeFile)
{
    TempDir t;
    const std::string content = std::string("skin\0script", 11) + std::string(70000, 'x');
    ASSERT_TRUE(writeFile(t.file("skin.txt"), content));
    const AM_FileView::Handle view = AM_FileView::mapFile(t.file("skin.txt"));
    ASSERT_TRUE(view);
    ASSERT_EQ(AM_FileView::size(view), content.size());
    EXPECT_EQ(std::memcmp(AM_FileView::data(view), content.data(), content.size()), 0);
}

TEST(FileView, UnmappableFilesGiveNullAndALogLine)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("empty"), ""));
    for (const char* name : {"missing", "empty", ""})
    {
        LogCapture log;
        EXPECT_FALSE(AM_FileView::mapFile(t.file(name))) << name;
        EXPECT_EQ(log.text().rfind("ERROR: FileMap::Impl::load", 0), 0u) << log.text();
        EXPECT_TRUE(log.contains("failed - ")) << name;
    }
}

// The whole-file view takes an empty file for the empty text it is (an
// emptied favourites file, a skin script cleared in an editor), without an
// error in the log; a file it cannot read is still null with its log line.
TEST(FileView, TheWholeFileViewTakesAnEmptyFileWithoutAnError)
{
    TempDir t;
    ASSERT_TRUE(writeFile(t.file("Favourites.json"), ""));
    {
        LogCapture log;
        const AM_FileView::Handle view = AM_FileView::viewOfFile(t.file("Favourites.json"));
        ASSERT_TRUE(view);
        EXPECT_EQ(AM_FileView::size(view), 0u);
        EXPECT_EQ(log.text(), "");
    }
    LogCapture log;
    EXPECT_FALSE(AM_FileView::viewOfFile(t.file("missing.json")));
    EXPECT_EQ(log.text().rfind("ERROR: FileMap::Impl::load", 0), 0u) << log.text();
}

// Another program may cut a file short or write into it while a view of it
// is held (a sync tool, an editor saving in place): the view keeps the bytes
// it was taken with, and reading them never faults.
TEST(FileView, KeepsItsBytesWhenTheFileChangesUnderIt)
{
    const std::string content = std::string(3 * 4096 + 17, 'p') + "end";
    const struct
    {
        const char* name;
        void (*change)(const boost::filesystem::path&);
    } kChanges[] = {
        {"cut to nothing",
         [](const boost::filesystem::path& p) { boost::filesystem::resize_file(p, 0); }},
        {"cut to one page",
         [](const boost::filesystem::path& p) { boost::filesystem::resize_file(p, 4096); }},
        {"written in place",
         [](const boost::filesystem::path& p)
         {
             std::fstream file(p.string(), std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096);
             file << std::string(4096, 'X');
         }},
    };
    for (const auto& change : kChanges)
    {
        TempDir t;
        ASSERT_TRUE(writeFile(t.file("tuning.tun"), content));
        const AM_FileView::Handle view = AM_FileView::mapFile(t.file("tuning.tun"));
        ASSERT_TRUE(view) << change.name;
        change.change(t.file("tuning.tun"));
        ASSERT_EQ(AM_FileView::size(view), content.size()) << change.name;
        EXPECT_EQ(std::string(AM_FileView::data(view), AM_FileView::size(view)), content)
            << change.name;
    }
}

// A named pipe or a device named like a preset in a user's folder is no
// file to read: it is refused at once, never waited on for a writer.
TEST(FileView, SpecialFilesAreRefusedWithoutWaiting)
{
    TempDir t;
    const std::string pipe = t.file("Pad.qxp");
    ASSERT_TRUE(qxr_test::makeNamedPipe(pipe));
    for (const std::string& path : {pipe, std::string("/dev/null")})
    {
        LogCapture log;
        bool viewed = true;
        EXPECT_TRUE(qxr_test::endsWithoutAWriter(
            pipe, [&] { viewed = AM_FileView::viewOfFile(path) != nullptr; }))
            << path;
        EXPECT_FALSE(viewed) << path;
        EXPECT_TRUE(log.contains("failed - not a regular file")) << log.text();
    }
}

// The stream open that the skin's readers share: a regular file is read,
// or made and emptied for writing; a named pipe, a device or a folder is
// refused at once with the reason, and one to be written is left as it is.
TEST(FileView, StreamsAreOpenedOnRegularFilesOnly)
{
    TempDir t;
    const std::string file = t.file("Setup.txt");
    ASSERT_TRUE(writeFile(file, "old text"));
    std::FILE* reading = AM_FileView::openRegularFile(file, false);
    ASSERT_NE(reading, nullptr);
    char first[4] = {};
    EXPECT_EQ(std::fread(first, 1, 3, reading), 3u);
    EXPECT_STREQ(first, "old");
    std::fclose(reading);
    for (const std::string& path : {file, t.file("New.txt")})
    {
        std::FILE* writing = AM_FileView::openRegularFile(path, true);
        ASSERT_NE(writing, nullptr) << path;
        std::fputs("new", writing);
        std::fclose(writing);
        EXPECT_EQ(readFile(path), "new") << path;
    }

    const std::string pipe = t.file("Pipe.txt");
    ASSERT_TRUE(qxr_test::makeNamedPipe(pipe));
    for (const std::string& path : {pipe, std::string("/dev/null"), t.path()})
        for (const bool forWriting : {false, true})
        {
            std::FILE* opened = nullptr;
            std::string why;
            EXPECT_TRUE(qxr_test::endsWithoutAWriter(
                pipe, [&] { opened = AM_FileView::openRegularFile(path, forWriting, &why); }))
                << path;
            EXPECT_EQ(opened, nullptr) << path;
            if (opened)
                std::fclose(opened);
            EXPECT_FALSE(why.empty()) << path;
        }
    std::string why;
    EXPECT_EQ(AM_FileView::openRegularFile(pipe, true, &why), nullptr);
    EXPECT_EQ(why, "not a regular file");
    EXPECT_EQ(AM_FileView::openRegularFile(t.file("missing/x.txt"), true, &why), nullptr);
    EXPECT_FALSE(fs::exists(t.file("missing")));
}

TEST(FileView, BufferedViewOwnsItsBytes)
{
    AM_FileView::Handle view =
        std::make_unique<AM_FileView::Buffered::Impl>(std::vector<char>{'c', 'o', 'n', 'f'});
    ASSERT_EQ(AM_FileView::size(view), 4u);
    EXPECT_EQ(std::string(AM_FileView::data(view), 4), "conf");
}

} // namespace
