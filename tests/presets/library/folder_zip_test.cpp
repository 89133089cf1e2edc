// Zip archives of preset folders on real folders and real archives: the
// layout of a zipped favourite folder with clashing names, breadth-first
// order, a taken archive path, an archive that misses a file, names from
// metadata, packing a directory with an empty file, and unpacking: what is
// created and listed, refused archives, a target that cannot be written,
// hostile entry names, files without a folder entry that never overwrite,
// and top names taken in another Unicode form or too long to number.
#include "CategoryRig.h"

#include "platform/AM_Environment.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderZip.h"
#include "soundsets/AM_FileArchive.h"
#include "soundsets/ZipFixture.h"
#include "support/FileReplacements.h"
#include "support/LogCapture.h"
#include "support/NamedPipe.h"
#include "support/OtherFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = boost::filesystem;
namespace stdfs = std::filesystem;
using qxr_test::folderEntries;
using qxr_test::readFile;

namespace
{

constexpr const char* kFits = "#AM=QuintarXR\n#cm=main\n";

// The archive's entries as "name" (folders "name/") in archive order.
std::vector<std::string> zipEntries(const std::string& path)
{
    AM_FileArchive::ZIP::Reader reader;
    std::vector<std::string> out;
    if (!reader.open(path, false, AM_FileArchive::keepAllEntries()))
        return out;
    for (const AM_FileArchive::Entry& entry : reader.entries())
        out.push_back(entry.path.string() + (entry.isFolder ? "/" : ""));
    return out;
}

// An archive written with libzip itself, so names no writer of ours would
// make can be stored: a name ending in "/" is a folder.
void writeZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries)
    {
        if (!name.empty() && name.back() == '/')
        {
            ASSERT_GE(zip_dir_add(archive, name.substr(0, name.size() - 1).c_str(), 0), 0);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, 0), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

class FolderZip : public qxr_test::CategoryLibrary
{
protected:
    std::string out(const std::string& name) { return root.file("out/" + name); }
    void SetUp() override
    {
        CategoryLibrary::SetUp();
        stdfs::create_directories(root.file("out"));
        stdfs::create_directories(root.file("target"));
    }
    // Unpacks into "target" and answers the listed paths relative to it.
    std::vector<std::string> unpack(const std::string& archive, bool expectOk = true)
    {
        std::vector<fs::path> listed;
        EXPECT_EQ(unpackPresetZip(archive, target(), listed, "QuintarXR", "main"), expectOk);
        std::vector<std::string> names;
        names.reserve(listed.size());
        for (const fs::path& path : listed)
            names.push_back(path.lexically_relative(target()).string());
        return names;
    }
    std::string target(const std::string& relative = "") const
    {
        return root.file("target") + (relative.empty() ? "" : "/" + relative);
    }
    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& record : dialogs.questions())
            texts.push_back(record.message.title + " | " + record.message.text);
        return texts;
    }
};

TEST_F(FolderZip, AFavouriteFolderWithTwoPadsStoresTheSecondUnderANumber)
{
    const std::string first = preset("A/Pad.qxp");
    const std::string second = preset("B/Pad.qxp", "Author:\n'bob'\n");
    library();
    impl().setFavouriteMark(idOf(first), 1);
    impl().setFavouriteMark(idOf(second), 1);
    ASSERT_TRUE(writeFolderZip(out("fav.zip"), folder("\\Favourites\\Favourite 1")));
    EXPECT_EQ(
        zipEntries(out("fav.zip")),
        (std::vector<std::string>{"Favourite 1/", "Favourite 1/Pad.qxp", "Favourite 1/Pad 2.qxp"}));
    AM_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.open(out("fav.zip"), false, AM_FileArchive::keepAllEntries()));
    const auto bytes = reader.getFile("Favourite 1/Pad 2.qxp");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(AM_FileView::data(bytes), AM_FileView::size(bytes)), readFile(second));
}

TEST_F(FolderZip, FoldersAreWrittenBreadthFirst)
{
    preset("Top/A/Deep/d.qxp");
    preset("Top/B/b.qxp");
    preset("Top/t.qxp");
    library();
    ASSERT_TRUE(writeFolderZip(out("top.zip"), folder("\\Local\\Top")));
    EXPECT_EQ(zipEntries(out("top.zip")),
              (std::vector<std::string>{"Top/", "Top/t.qxp", "Top/A/", "Top/B/", "Top/B/b.qxp",
                                        "Top/A/Deep/", "Top/A/Deep/d.qxp"}));
}

TEST_F(FolderZip, ATakenPathOrAMissingFileLeavesNoArchive)
{
    const std::string gone = preset("Gone/x.qxp");
    preset("Gone/y.qxp");
    library();
    qxr_test::writeFile(out("taken.zip"), "not mine");
    qxr_test::LogCapture log;
    EXPECT_FALSE(writeFolderZip(out("taken.zip"), folder("\\Local\\Gone")));
    EXPECT_TRUE(log.contains("ERROR: could not create zip archive at '" + out("taken.zip") + "'."));
    EXPECT_EQ(readFile(out("taken.zip")), "not mine");

    // The database still lists x.qxp: an archive without it is no copy.
    stdfs::remove(gone);
    EXPECT_FALSE(writeFolderZip(out("gone.zip"), folder("\\Local\\Gone")));
    EXPECT_TRUE(log.contains("ERROR: Could not add file '" + gone + "'"));
    EXPECT_FALSE(stdfs::exists(out("gone.zip")));
}

// A folder dragged out of the browser as a ZIP archive whose archive cannot
// be made: a preset the library lists gone or replaced by a pipe since, or
// a promises folder that is no longer there. The drop target is handed no
// file and no archive is left, and the editor's box (at its next tick)
// tells the user who dragged, where only the log said so.
TEST_F(FolderZip, AFolderZipThatCannotBeWrittenIsTold)
{
    const std::string b = preset("Bank/B.qxp");
    preset("Bank/A.qxp");
    library();
    PresetFolder& bank = folder("\\Local\\Bank");
    PresetFolderPromiser promiser(bank);
    const std::string unread = "box 'Export Folder Error' 'The preset file 'B.qxp' could not be "
                               "read. No ZIP archive of the folder 'Bank' was made.'";
    const std::string unwritten = "box 'Export Folder Error' 'The ZIP archive of the folder "
                                  "'Bank' could not be written to '" +
                                  out("Bank.zip") + "'.'";
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
        std::string box;
    };
    const Case cases[] = {
        {"a listed preset removed", [&] { stdfs::remove(b); }, unread},
        {"a listed preset replaced by a pipe",
         [&]
         {
             stdfs::remove(b);
             EXPECT_TRUE(qxr_test::makeNamedPipe(b));
         },
         unread},
        {"no promises folder", [&] { stdfs::remove_all(out("")); }, unwritten},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.spoil();
        std::vector<AM_Clipboard::Item> items;
        bank.addClipboardItems(items, &promiser, PresetFolder::kClipboardZip);
        ASSERT_EQ(items.size(), 1u);
        viewMan.takeLines();
        EXPECT_TRUE(AM_Clipboard::Item::fulfilPromise(items.front(), out("")).empty());
        EXPECT_FALSE(stdfs::exists(out("Bank.zip")));
        EXPECT_EQ(viewMan.takeLines(), std::vector<std::string>{c.box});
        stdfs::remove(b);
        qxr_test::writeFile(b, kFits);
        stdfs::create_directories(out(""));
    }

    // The folder's directory packed for a promise into a folder that is gone.
    stdfs::remove_all(out(""));
    AM_Clipboard::Item item;
    EXPECT_FALSE(bank.writePromisedItem(item, out("Bank.zip")));
    EXPECT_EQ(viewMan.takeLines(), std::vector<std::string>{unwritten});
}

TEST_F(FolderZip, NamesFromMetadataStayInsideTheArchive)
{
    PresetVirtualFolder top("a/../b", std::nullopt);
    PresetFolder* child = top.addChild(std::make_unique<PresetVirtualFolder>("..", std::nullopt));
    PresetFolder* grandchild =
        child->addChild(std::make_unique<PresetVirtualFolder>(" :x\\y ", std::nullopt));
    EXPECT_EQ(folderArchivePath(top, top).string(), "a .. b");
    EXPECT_EQ(folderArchivePath(*grandchild, top).string(), "a .. b\\_.\\x y");
}

// Authors "Bob", "Bob " and "Bob?" are three folders whose names, made fit
// for a file name, are one: each keeps a folder of its own in the archive
// (the archive was not written at all).
TEST_F(FolderZip, FoldersWhoseNamesMeetAreKeptApart)
{
    const std::string one = preset("A/one.qxp", "Author:\n'Bob'\n");
    const std::string two = preset("A/two.qxp", "Author:\n'Bob '\n");
    const std::string three = preset("A/three.qxp", "Author:\n'Bob?'\n");
    library();
    ASSERT_TRUE(writeFolderZip(out("authors.zip"), folder("\\Author")));
    std::vector<std::string> folders;
    for (const std::string& name : zipEntries(out("authors.zip")))
        if (name.ends_with("/"))
            folders.push_back(name);
    EXPECT_EQ(folders, (std::vector<std::string>{"Author/", "Author/Bob/", "Author/Bob 2/",
                                                 "Author/Bob 3/", "Author/[no Author]/"}));
    AM_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.open(out("authors.zip"), false, AM_FileArchive::keepAllEntries()));
    for (const auto& [entry, source] : {std::pair{"Author/Bob/one.qxp", one},
                                        {"Author/Bob 2/two.qxp", two},
                                        {"Author/Bob 3/three.qxp", three}})
    {
        const auto bytes = reader.getFile(entry);
        ASSERT_TRUE(bytes) << entry;
        EXPECT_EQ(std::string(AM_FileView::data(bytes), AM_FileView::size(bytes)),
                  readFile(source));
    }
}

// A preset or folder named in Latin-1 (as old unzip tools leave names) is
// listed by the library; its name is stored as UTF-8 text of the same
// letters, and the folder zips and unpacks again (no archive was written).
TEST_F(FolderZip, NamesThatAreNoUtf8AreStoredAsTheirLatin1Letters)
{
    touch(local("L/B\xe4sse.qxp"), kFits);
    touch(local("L/Ok.qxp"), kFits);
    touch(local("L/D\xfcnn/Pad.qxp"), kFits);
    library();
    ASSERT_TRUE(writeFolderZip(out("latin.zip"), folder("\\Local\\L")));
    EXPECT_EQ(zipEntries(out("latin.zip")),
              (std::vector<std::string>{"L/", "L/B\u00e4sse.qxp", "L/Ok.qxp", "L/D\u00fcnn/",
                                        "L/D\u00fcnn/Pad.qxp"}));
    EXPECT_EQ(unpack(out("latin.zip")), std::vector<std::string>{"L"});
    EXPECT_EQ(readFile(target("L/B\u00e4sse.qxp")), kFits);
    EXPECT_EQ(readFile(target("L/D\u00fcnn/Pad.qxp")), kFits);
}

// Zipping a folder writes its archive once, at the close: 1,500 presets
// took about ten seconds on the editor's thread while the archive was closed
// and opened again after every file, which rewrote every entry written so
// far.
TEST_F(FolderZip, AFolderIsZippedInOneWriteOfItsArchive)
{
    const std::string body = kFits + std::string(5000, 'x') + "\n";
    for (int i = 0; i < 300; ++i)
        touch(local("Big/P" + std::to_string(i) + ".qxp"), body);
    library();
    qxr_test::FileReplacements replacements(out(""));
    ASSERT_TRUE(replacements.watching());
    ASSERT_TRUE(writeFolderZip(out("big.zip"), folder("\\Local\\Big")));
    EXPECT_EQ(replacements.countOnto("big.zip"), 1);
    EXPECT_EQ(zipEntries(out("big.zip")).size(), 301u);
}

// Past the bound of the views held, the archive is flushed early and the
// views released; the archive still holds every file whole.
TEST_F(FolderZip, ViewsPastTheBoundAreWrittenEarlyAndTheArchiveStaysWhole)
{
    const size_t piece = 1000;
    HeldArchiveViews held(2 * piece);
    AM_FileArchive::ZIP::Writer writer;
    ASSERT_TRUE(writer.create(out("held.zip")));
    for (const char letter : {'a', 'b', 'c', 'd', 'e'})
    {
        AM_FileView::Handle handle =
            std::make_unique<AM_FileView::Buffered::Impl>(std::vector<char>(piece, letter));
        ASSERT_TRUE(writer.addFile(std::string(1, letter) + ".qxp", handle, false));
        ASSERT_TRUE(held.keep(writer, std::move(handle)));
    }
    ASSERT_TRUE(writer.close());
    AM_FileArchive::ZIP::Reader reader;
    ASSERT_TRUE(reader.open(out("held.zip"), false, AM_FileArchive::keepAllEntries()));
    ASSERT_EQ(reader.entries().size(), 5u);
    for (const char letter : {'a', 'b', 'c', 'd', 'e'})
    {
        const auto bytes = reader.getFile(std::string(1, letter) + ".qxp");
        ASSERT_TRUE(bytes) << letter;
        EXPECT_EQ(std::string(AM_FileView::data(bytes), AM_FileView::size(bytes)),
                  std::string(piece, letter));
    }
}

// A backslash in a preset's file name (as unzip tools leave names from
// archives made elsewhere) is a folder separator to every archive reader:
// the entry keeps the file's whole name, its backslash written as a blank as
// in folder names, and the preset unpacks in its own folder again (it went
// into a new folder "Pad", and "..\Up.qxp" was refused as a step out).
TEST_F(FolderZip, APresetWithABackslashInItsNameStaysAFileOfItsFolder)
{
    touch(local("L/Pad\\Lead.qxp"), kFits);
    touch(local("L/..\\Up.qxp"), kFits);
    touch(local("L/Pad Lead.qxp"), kFits + std::string("#nm=plain\n"));
    library();
    ASSERT_TRUE(writeFolderZip(out("slash.zip"), folder("\\Local\\L")));
    std::vector<std::string> entries = zipEntries(out("slash.zip"));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"L/", "L/.. Up.qxp", "L/Pad Lead 2.qxp",
                                                 "L/Pad Lead.qxp"}));
    // Unpacking leaves out names beginning with a dot, as every hidden file.
    EXPECT_EQ(unpack(out("slash.zip")), std::vector<std::string>{"L"});
    EXPECT_EQ(folderEntries(target("L")),
              (std::vector<std::string>{"Pad Lead 2.qxp", "Pad Lead.qxp"}));

    // Packing a folder's directory names its files and folders the same
    // way; what is below a folder so named goes with it.
    qxr_test::writeFile(root.file("Bank/Pad Lead.qxp"), kFits);
    qxr_test::writeFile(root.file("Bank/Pad\\Lead.qxp"), kFits);
    qxr_test::writeFile(root.file("Bank/Sub\\Dir/c.qxp"), kFits);
    ASSERT_TRUE(packDirectoryZip(root.file("Bank"), out("bank.zip")));
    EXPECT_EQ(
        zipEntries(out("bank.zip")),
        (std::vector<std::string>{"Pad Lead.qxp", "Pad Lead 2.qxp", "Sub Dir/", "Sub Dir/c.qxp"}));
}

// A folder holding named pipes and a symbolic link (which the archive never
// holds) packs what it can, and says what is missing from the archive for
// the user who asked for the folder, where only the log said so.
TEST_F(FolderZip, PackingTellsWhatTheFolderReaderLeftOut)
{
    qxr_test::writeFile(target("Bank/A.qxp"), kFits);
    ASSERT_TRUE(qxr_test::makeNamedPipe(target("Bank/Pipe.qxp")));
    stdfs::create_directories(target("Bank/Sub"));
    ASSERT_TRUE(qxr_test::makeNamedPipe(target("Bank/Sub/Pipe.qxp")));
    stdfs::create_symlink(target("Bank/A.qxp"), target("Bank/Link.qxp"));
    std::string leftOut;
    ASSERT_TRUE(packDirectoryZip(target("Bank"), out("bank.zip"), &leftOut));
    EXPECT_EQ(zipEntries(out("bank.zip")), (std::vector<std::string>{"A.qxp", "Sub/"}));
    EXPECT_EQ(leftOut, "3 files of the folder were left out of the ZIP archive:\nsymbolic link: "
                       "1\nnot a regular file: 2");

    stdfs::remove(target("Bank/Link.qxp"));
    stdfs::remove(target("Bank/Sub/Pipe.qxp"));
    ASSERT_TRUE(packDirectoryZip(target("Bank"), out("bank 2.zip"), &leftOut));
    EXPECT_EQ(leftOut, "1 file of the folder was left out of the ZIP archive:\nnot a regular "
                       "file: 1");
    stdfs::remove(target("Bank/Pipe.qxp"));
    ASSERT_TRUE(packDirectoryZip(target("Bank"), out("bank 3.zip"), &leftOut));
    EXPECT_EQ(leftOut, "");
    EXPECT_TRUE(boxTexts().empty()) << "the caller tells the user";
}

TEST_F(FolderZip, PackingKeepsEmptyFilesAndLeavesOutSkippedEntries)
{
    qxr_test::writeFile(target("Bank/Sub/A.qxp"), kFits);
    qxr_test::writeFile(target("Bank/empty.txt"), "");
    qxr_test::writeFile(target("Bank/config.json"), "{}");
    qxr_test::LogCapture log;
    ASSERT_TRUE(packDirectoryZip(target("Bank"), out("bank.zip")));
    EXPECT_TRUE(log.contains("packing '" + target("Bank") + "' into '" + out("bank.zip") + "'"));
    EXPECT_EQ(zipEntries(out("bank.zip")),
              (std::vector<std::string>{"Sub/", "Sub/A.qxp", "empty.txt"}));
    EXPECT_TRUE(boxTexts().empty()) << "nothing the user asked for was left out";
    EXPECT_FALSE(packDirectoryZip(target("Bank"), out("bank.zip")));
    EXPECT_FALSE(packDirectoryZip(target("missing"), out("missing.zip")));
    EXPECT_TRUE(log.contains("ERROR: pack failed, source dir '" + target("missing") +
                             "' has not archive format or doesn't exists."));
}

// A preset folder below a hidden folder (the data folder of a plug-in in
// "~/.vst3") is zipped whole: its files were all taken for hidden ones, and
// the archive came out empty.
TEST_F(FolderZip, AFolderBelowAHiddenFolderIsZippedWhole)
{
    qxr_test::writeFile(target(".vst3/Bank/Sub/A.qxp"), kFits);
    qxr_test::writeFile(target(".vst3/Bank/.DS_Store"), "finder");
    ASSERT_TRUE(packDirectoryZip(target(".vst3/Bank"), out("bank.zip")));
    EXPECT_EQ(zipEntries(out("bank.zip")), (std::vector<std::string>{"Sub/", "Sub/A.qxp"}));
}

TEST_F(FolderZip, UnpackingCreatesTheFoldersThatHoldPresetsOnly)
{
    const std::string fixture = out("fixture.zip");
    writeZip(fixture, {{"Bass/", ""},
                       {"Docs/", ""},
                       {"Bass/A.qxp", kFits},
                       {"Docs/readme.txt", "read me"},
                       {"__MACOSX/._A.qxp", kFits},
                       {"Top.qxp", kFits}});
    EXPECT_EQ(unpack(fixture), (std::vector<std::string>{"Bass", "Top.qxp"}));
    EXPECT_EQ(readFile(target("Bass/A.qxp")), kFits);
    EXPECT_FALSE(stdfs::exists(target("Docs")));
    EXPECT_FALSE(stdfs::exists(target("__MACOSX")));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Import Error | 1 file of the ZIP archive was "
                                                   "left out:\nnot a preset: 1"})
        << "the readme; never what other systems add";

    // Taken top names get the next counter; what was there stays.
    EXPECT_EQ(unpack(fixture), (std::vector<std::string>{"Bass 2", "Top 2.qxp"}));
    EXPECT_EQ(readFile(target("Bass 2/A.qxp")), kFits);
    EXPECT_TRUE(stdfs::exists(target("Bass/A.qxp")));
}

TEST_F(FolderZip, RefusedArchivesWriteNothing)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> entries;
        std::string box;
    };
    const Case cases[] = {
        {{{"Bass/", ""}, {"Bass/A.qxp", kFits}, {"Bass/K.qxp", "#AM=Koravin\n#cm=main\n"}},
         "Import Error | Presets inside of the ZIP archive are designed for a different product."},
        {{{"Bass/", ""}, {"Bass/O.qxp", "#AM=QuintarXR\n#cm=Osc\n"}},
         "Import Error | Presets inside of the ZIP archive are designed for a different module."},
        {{{"Docs/", ""}, {"Docs/readme.txt", "text"}}, "Import Error | Nothing to install."},
        {{{"notes.qxp", "just some text"}}, "Import Error | Nothing to install."},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string archive = out("refused" + std::to_string(n++) + ".zip");
        writeZip(archive, c.entries);
        dialogs.answerButton(AM_Platform::kButtonOk);
        EXPECT_TRUE(unpack(archive, false).empty());
        EXPECT_EQ(boxTexts().back(), c.box);
        EXPECT_TRUE(qxr_test::folderEntries(target()).empty()) << c.box;
    }
}

// A file that is no ZIP archive, and an archive with an entry that fails its
// checksum, are refused with a box that names them (nothing was said), and
// nothing is unpacked.
TEST_F(FolderZip, ANonArchiveOrADamagedEntryIsToldAndWritesNothing)
{
    qxr_test::writeFile(out("junk.zip"), std::string(200, '\x07'));
    std::string damaged = out("damaged.zip");
    ASSERT_TRUE(qxr_test::writeZip(damaged, {{"Bass/", "", true},
                                             {"Bass/A.qxp", kFits, false, false, true},
                                             {"Bass/B.qxp", kFits, false, false, true}}));
    std::string bytes = qxr_test::fileBytes(damaged);
    const size_t at = bytes.find("#cm=main");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4] = 'X';
    qxr_test::writeBytes(damaged, bytes);
    const std::pair<std::string, std::string> cases[] = {
        {out("junk.zip"),
         "Import Error | 'junk.zip' is not a ZIP archive that can be read. Nothing was unpacked."},
        {damaged, "Import Error | 'Bass/A.qxp' in 'damaged.zip' cannot be read: the archive is "
                  "damaged. Nothing was unpacked."},
    };
    for (const auto& [archive, box] : cases)
    {
        dialogs.answerButton(AM_Platform::kButtonOk);
        EXPECT_TRUE(unpack(archive, false).empty());
        ASSERT_FALSE(boxTexts().empty()) << archive;
        EXPECT_EQ(boxTexts().back(), box);
        EXPECT_TRUE(qxr_test::folderEntries(target()).empty()) << archive;
    }
}

// The target folder went away (another program removed it) while the
// archive was dropped on it: the unpacking stops, is told, and leaves
// nothing behind.
TEST_F(FolderZip, ATargetThatCannotBeWrittenIsToldAndKeepsNothing)
{
    const std::string archive = out("good.zip");
    writeZip(archive, {{"Bass/", ""}, {"Bass/A.qxp", kFits}, {"Top.qxp", kFits}});
    const std::string gone = root.file("gone");
    std::vector<fs::path> listed;
    dialogs.answerButton(AM_Platform::kButtonOk);
    EXPECT_FALSE(unpackPresetZip(archive, gone, listed, "QuintarXR", "main"));
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(stdfs::exists(gone));
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Import Error | 'good.zip' could not be unpacked into '" +
                                       gone + "'. Nothing was changed."});
}

TEST_F(FolderZip, HostileNamesAreNeverWrittenOutsideTheTarget)
{
    const std::string archive = out("hostile.zip");
    writeZip(archive, {{"../evil.qxp", kFits},
                       {"/abs.qxp", kFits},
                       {"Bass/../../up.qxp", kFits},
                       {"Ok.qxp", kFits}});
    EXPECT_EQ(unpack(archive), (std::vector<std::string>{"Ok.qxp"}));
    EXPECT_FALSE(stdfs::exists(root.file("evil.qxp")));
    EXPECT_FALSE(stdfs::exists(root.file("up.qxp")));
    EXPECT_FALSE(stdfs::exists("/abs.qxp"));
    EXPECT_EQ(qxr_test::folderEntries(target()), (std::vector<std::string>{"Ok.qxp"}));
}

// Some archivers begin every name with "./": such an archive unpacks as if
// the prefix were not there (it is no hidden name to leave out).
TEST_F(FolderZip, NamesBeginningWithTheCurrentFolderUnpackIntoTheTarget)
{
    const std::string archive = out("dotted.zip");
    writeZip(archive, {{"./Bass/", ""}, {"./Bass/A.qxp", kFits}, {"./Top.qxp", kFits}});
    EXPECT_EQ(unpack(archive), (std::vector<std::string>{"Bass", "Top.qxp"}));
    EXPECT_EQ(readFile(target("Bass/A.qxp")), kFits);
    EXPECT_EQ(readFile(target("Top.qxp")), kFits);
    EXPECT_EQ(qxr_test::folderEntries(target()), (std::vector<std::string>{"Bass", "Top.qxp"}));
    EXPECT_TRUE(boxTexts().empty());

    // Without the prefix a name may repeat an earlier one: it is refused and
    // told like any name listed twice.
    const std::string twice = out("twice.zip");
    writeZip(twice, {{"Lead/A.qxp", kFits}, {"./Lead/A.qxp", "#AM=QuintarXR\n#cm=main\n#nm=2\n"}});
    EXPECT_EQ(unpack(twice), std::vector<std::string>{"Lead"});
    EXPECT_EQ(qxr_test::folderEntries(target("Lead")), std::vector<std::string>{"A.qxp"});
    EXPECT_EQ(readFile(target("Lead/A.qxp")), kFits);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Import Error | 1 file of the ZIP archive was "
                                       "left out:\nname listed twice in the archive: 1"});
}

// Python's zipfile and "zip -D" write no folder entries: the folders are
// made from the entries' paths, taken top names get the next counter, and
// what is left out is told.
TEST_F(FolderZip, FoldersImpliedByEntryPathsAreMadeAndNothingIsOverwritten)
{
    const std::string archive = out("nofolders.zip");
    writeZip(archive, {{"Bass/x.qxp", kFits},
                       {"Lead/x.qxp", "#AM=QuintarXR\n#cm=main\n#nm=lead\n"},
                       {"Lead/Deep/y.qxp", kFits},
                       {"Bass/empty.txt", ""},
                       {"Top.qxp", kFits}});
    qxr_test::writeFile(target("Bass/mine.qxp"), "mine");
    EXPECT_EQ(unpack(archive), (std::vector<std::string>{"Bass 2", "Lead", "Top.qxp"}));
    EXPECT_EQ(readFile(target("Bass/mine.qxp")), "mine");
    EXPECT_EQ(qxr_test::folderEntries(target("Bass")), std::vector<std::string>{"mine.qxp"});
    EXPECT_EQ(readFile(target("Bass 2/x.qxp")), kFits);
    EXPECT_EQ(readFile(target("Lead/x.qxp")), "#AM=QuintarXR\n#cm=main\n#nm=lead\n");
    EXPECT_EQ(readFile(target("Lead/Deep/y.qxp")), kFits);
    EXPECT_EQ(qxr_test::folderEntries(target()),
              (std::vector<std::string>{"Bass", "Bass 2", "Lead", "Top.qxp"}));
    // The empty file is a file of unknown format, never a folder.
    EXPECT_FALSE(stdfs::exists(target("Bass 2/empty.txt")));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Import Error | 1 file of the ZIP archive was "
                                                   "left out:\nnot a preset: 1"});
}

// A top name the target holds in the other Unicode form (archives made on
// some systems store decomposed names) is taken, as the browser would show
// both under one name; and a numbered top name of a name near the longest a
// file system takes loses characters from its end for the counter instead
// of failing the whole unpacking.
TEST_F(FolderZip, TopNamesTakenInAnotherFormOrTooLongToNumberGetAFreeName)
{
    const std::string composed = "Caf\xC3\xA9";    // Café
    const std::string decomposed = "Cafe\xCC\x81"; // Café
    const std::string longFolder(254, 'L');
    const std::string longStem(250, 'P');
    struct Case
    {
        std::vector<std::string> there; // files in the target before
        std::string folder;             // the archive's top folder and file
        std::string stem;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {{composed + "/mine.qxp", composed + ".qxp"},
         decomposed,
         decomposed,
         {decomposed + " 2", decomposed + " 2.qxp"}},
        {{longFolder + "/mine.qxp", longStem + ".qxp"},
         longFolder,
         longStem,
         {std::string(253, 'L') + " 2", std::string(249, 'P') + " 2.qxp"}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        for (const std::string& file : c.there)
            qxr_test::writeFile(target(file), "mine");
        const std::string archive = out("top" + std::to_string(n++) + ".zip");
        writeZip(archive,
                 {{c.folder + "/", ""}, {c.folder + "/A.qxp", kFits}, {c.stem + ".qxp", kFits}});
        EXPECT_EQ(unpack(archive), c.listed);
        EXPECT_EQ(readFile(target(c.listed[0] + "/A.qxp")), kFits);
        EXPECT_EQ(readFile(target(c.listed[1])), kFits);
        for (const std::string& file : c.there)
            EXPECT_EQ(readFile(target(file)), "mine");
        EXPECT_TRUE(boxTexts().empty());
        stdfs::remove_all(target());
        stdfs::create_directories(target());
    }
}

TEST_F(FolderZip, NamesTheReaderRefusesAreLeftOutAndTold)
{
    const std::string archive = out("refused.zip");
    writeZip(archive, {{"Bass/", ""},
                       {"Bass/A.qxp", kFits},
                       {"Bass/Q.qxp", "#AM=QuintarXR\n#cm=main\n#nm=second\n"},
                       {"Bass/line\nbreak.qxp", kFits},
                       {"Bass/Sub\r/c.qxp", kFits}});
    ASSERT_TRUE(qxr_test::replaceInFile(archive, "Bass/Q.qxp", "Bass/A.qxp"));
    qxr_test::LogCapture log;
    EXPECT_EQ(unpack(archive), std::vector<std::string>{"Bass"});
    EXPECT_EQ(qxr_test::folderEntries(target("Bass")), std::vector<std::string>{"A.qxp"});
    EXPECT_EQ(readFile(target("Bass/A.qxp")), kFits);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Import Error | 3 files of the ZIP archive were left out:\nname "
                              "listed twice in the archive: 1\nname holds a control character: 2"});
}

TEST_F(FolderZip, UnpackingIntoAnotherFileSystemThanThePrivateFolderMovesEverything)
{
    const std::string other = qxr_test::otherFileSystemFolder(target());
    if (other.empty())
        GTEST_SKIP() << "no second file system";
    // The private folder lies on the other file system, the target here.
    ASSERT_EQ(::chmod(other.c_str(), 0700), 0);
    const char* runtime = AM_getEnvironment("XDG_RUNTIME_DIR");
    const std::string saved = runtime ? runtime : "";
    AM_setEnvironment("XDG_RUNTIME_DIR", other.c_str());
    const std::string archive = out("across.zip");
    writeZip(archive, {{"Bass/", ""}, {"Bass/Sub/", ""}, {"Bass/Sub/A.qxp", kFits}});
    EXPECT_EQ(unpack(archive), (std::vector<std::string>{"Bass"}));
    EXPECT_EQ(readFile(target("Bass/Sub/A.qxp")), kFits);
    EXPECT_TRUE(qxr_test::folderEntries(other).empty()) << "the private folder is gone";
    if (runtime)
        AM_setEnvironment("XDG_RUNTIME_DIR", saved.c_str());
    else
        AM_setEnvironment("XDG_RUNTIME_DIR", nullptr);
    stdfs::remove_all(other);
}

} // namespace
