// The zip writer: new archives only, names, flushes, a destructor that still
// writes, and discarding a failed archive.
#include "soundsets/AM_FileArchive.h"

#include "ZipFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace AM_FileArchive;
using qxr_test::LogCapture;
using qxr_test::TempDir;
using qxr_test::zipNames;
namespace stdfs = std::filesystem;

namespace
{

std::string entryText(const std::string& archive, const std::string& name)
{
    ZIP::Reader reader;
    if (!reader.open(archive, false, keepAllEntries()))
        return "<no archive>";
    const AM_FileView::Handle view = reader.getFile(name);
    return view ? std::string(AM_FileView::data(view), AM_FileView::size(view)) : "<no entry>";
}

TEST(ZipWriter, WritesFilesFoldersAndSourceFilesWithSlashNames)
{
    TempDir dir;
    qxr_test::writeFile(dir.file("source.txt"), "from disk");
    const std::string archive = dir.file("out.vexo-soundset");
    std::unique_ptr<Writer> writer = createWriter(kSoundsetArchive);
    ASSERT_TRUE(writer->create(archive));
    const std::vector<char> bytes{'v', 'e', 'c'};
    const AM_FileView::Handle view =
        std::make_unique<AM_FileView::Buffered::Impl>(std::vector<char>{'v', 'i', 'e', 'w'});
    EXPECT_TRUE(writer->addDirectory("Presets"));
    EXPECT_TRUE(writer->addFile("Presets\\QuintarXR\\v.qxp", view, false));
    EXPECT_TRUE(writer->addFile("vector.bin", bytes, false));
    EXPECT_TRUE(writer->addFile("disk.txt", dir.file("source.txt"), false));
    EXPECT_TRUE(writer->addFile("empty.txt", AM_FileView::Handle(), false));
    EXPECT_FALSE(writer->addFile("vector.bin", bytes, false)) << "a taken name needs overwrite";
    EXPECT_TRUE(writer->addFile("vector.bin", view, true));
    {
        LogCapture log;
        EXPECT_FALSE(writer->addFile("x", dir.file("missing.txt"), false));
        EXPECT_TRUE(log.contains("ERROR: Could not add file x to archive, no reader for source"));
    }
    EXPECT_TRUE(writer->close());
    EXPECT_TRUE(writer->path().empty());
    EXPECT_FALSE(writer->close()) << "nothing left to close";

    EXPECT_EQ(zipNames(archive), (std::vector<std::string>{"Presets/", "Presets/QuintarXR/v.qxp",
                                                           "vector.bin", "disk.txt", "empty.txt"}));
    EXPECT_EQ(entryText(archive, "vector.bin"), "view");
    EXPECT_EQ(entryText(archive, "disk.txt"), "from disk");
    ZIP::Reader reader;
    ASSERT_TRUE(reader.open(archive, false, keepAllEntries()));
    EXPECT_FALSE(reader.findEntry("empty.txt")->isFolder);
    EXPECT_TRUE(reader.findEntry("Presets")->isFolder);
}

TEST(ZipWriter, NeverTouchesAnExistingPath)
{
    TempDir dir;
    qxr_test::writeFile(dir.file("taken.zip"), "not mine");
    ZIP::Writer writer(".zip");
    LogCapture log;
    EXPECT_FALSE(writer.create(dir.file("taken.zip")));
    EXPECT_TRUE(log.contains("ERROR: Archive " + dir.file("taken.zip") + " already exists."));
    EXPECT_EQ(qxr_test::readFile(dir.file("taken.zip")), "not mine");
    ASSERT_TRUE(writer.create(dir.file("new.zip")));
    EXPECT_FALSE(writer.create(dir.file("other.zip")));
    EXPECT_TRUE(log.contains("ERROR: Zip archive already open at " + dir.file("new.zip")));
}

TEST(ZipWriter, DestructorWritesAnArchiveLeftOpen)
{
    TempDir dir;
    const std::vector<char> bytes{'a', 'b'};
    {
        ZIP::Writer writer;
        ASSERT_TRUE(writer.create(dir.file("left.zip")));
        ASSERT_TRUE(writer.addFile("a.txt", bytes, false));
    }
    EXPECT_EQ(entryText(dir.file("left.zip"), "a.txt"), "ab");
}

TEST(ZipWriter, FlushWritesABatchAndKeepsAdding)
{
    TempDir dir;
    const std::string archive = dir.file("batches.zip");
    ZIP::Writer writer;
    ASSERT_TRUE(writer.create(archive));
    {
        const std::vector<char> first{'1'};
        ASSERT_TRUE(writer.addFile("first.txt", first, false));
        ASSERT_TRUE(writer.flush());
    } // the first batch's bytes are gone: flush wrote them
    EXPECT_EQ(entryText(archive, "first.txt"), "1");
    const std::vector<char> second{'2'};
    ASSERT_TRUE(writer.addFile("second.txt", second, false));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(zipNames(archive), (std::vector<std::string>{"first.txt", "second.txt"}));
    EXPECT_EQ(entryText(archive, "first.txt"), "1");
}

TEST(ZipWriter, DiscardLeavesNoArchive)
{
    TempDir dir;
    const std::string archive = dir.file("failed.zip");
    const std::vector<char> bytes{'x'};
    ZIP::Writer writer;
    ASSERT_TRUE(writer.create(archive));
    ASSERT_TRUE(writer.addFile("a.txt", bytes, false));
    ASSERT_TRUE(writer.flush());
    ASSERT_TRUE(writer.addFile("b.txt", bytes, false));
    writer.discard();
    EXPECT_FALSE(stdfs::exists(archive));
    EXPECT_FALSE(writer.addFile("c.txt", bytes, false));
}

} // namespace
