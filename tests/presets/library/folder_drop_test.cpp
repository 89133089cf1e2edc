// Folder drag, drop and clipboard over a real library: the clipboard items
// of folders, the drop answers of file folders for folders, presets and
// archives, unpacking and copying drops with their format checks (and no
// mark of a deleted preset whose row is left for what is unpacked), and the
// delivery of promised folders: the question for a taken name, Replace into
// the trash and never over a source, names from metadata, numbered clashes
// and the records of where each delivered file came from.
#include "CategoryRig.h"

#include "platform/AM_Environment.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderZip.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = boost::filesystem;
namespace stdfs = std::filesystem;
using qxr_test::readFile;
using Strings = std::vector<std::string>;

namespace
{

constexpr const char* kFits = "#AM=QuintarXR\n#cm=main\n";

class FolderDrop : public qxr_test::CategoryLibrary
{
protected:
    void SetUp() override
    {
        CategoryLibrary::SetUp();
        // Replacing moves to this trash, never to the user's own.
        AM_setEnvironment("XDG_DATA_HOME", trashHome.path().c_str());
        stdfs::create_directories(root.file("drop"));
    }
    PresetFileFolder& fileFolder(const std::string& treePath)
    {
        return dynamic_cast<PresetFileFolder&>(folder(treePath));
    }
    // "type promise|real name-or-path" of each item the folder describes.
    Strings itemsOf(PresetFolder& f, uint32_t kind)
    {
        std::vector<AM_Clipboard::Item> items;
        f.addClipboardItems(items, nullptr, kind);
        Strings out;
        for (const AM_Clipboard::Item& item : items)
            out.push_back(std::to_string(static_cast<uint32_t>(item.type)) +
                          (item.promised ? " promise " + item.getValue(AM_Clipboard::kDropName)
                                         : " real " + item.getPaths().front().string()));
        return out;
    }
    // A folder promise of the folder, as its view would put it in a drag.
    AM_Clipboard::Item promiseOf(PresetFolder& f, uint32_t kind = PresetFolder::kClipboardFolder)
    {
        std::vector<AM_Clipboard::Item> items;
        promisers.push_back(std::make_unique<PresetFolderPromiser>(f));
        f.addClipboardItems(items, promisers.back().get(), kind);
        return items.front();
    }
    Strings questionTexts()
    {
        Strings texts;
        for (const auto& record : dialogs.questions())
        {
            std::string labels;
            for (const std::string& label : record.message.labels)
                labels += "/" + label;
            texts.push_back(record.message.title + " | " + record.message.text + " | " + labels);
        }
        return texts;
    }
    std::string drop(const std::string& relative = "") const
    {
        return root.file("drop") + (relative.empty() ? "" : "/" + relative);
    }

    qxr_test::TempDir trashHome;
    std::vector<std::unique_ptr<PresetFolderPromiser>> promisers;
};

TEST_F(FolderDrop, FoldersDescribeThemselvesForTheClipboard)
{
    preset("Bass/a.qxp");
    library();
    PresetVirtualFolder odd(" .a:b/c ", std::nullopt);
    PresetVirtualFolder empty(" ?* ", std::nullopt);
    PresetVirtualFolder up(" .. ", std::nullopt);
    EXPECT_EQ(itemsOf(fileFolder("\\Local\\Bass"), 0), (Strings{"1 real " + local("Bass")}));
    EXPECT_EQ(itemsOf(fileFolder("\\Local\\Bass"), 1), (Strings{"1 real " + local("Bass")}));
    EXPECT_EQ(itemsOf(fileFolder("\\Local\\Bass"), 2), (Strings{"2 promise Bass.zip"}));
    EXPECT_TRUE(itemsOf(fileFolder("\\Local\\Bass"), 3).empty());
    EXPECT_EQ(itemsOf(odd, 0), (Strings{"1 promise .a b c"}));
    EXPECT_EQ(itemsOf(up, 0), (Strings{"1 promise _."}));
    EXPECT_EQ(itemsOf(empty, 0), (Strings{"1 promise folder"}));
    EXPECT_EQ(fileFolder("\\Local\\Bass").getDragEffects(0), 54u);
    EXPECT_EQ(odd.getDragEffects(0), 52u);
}

TEST_F(FolderDrop, FileFoldersAnswerWhatADropWouldDo)
{
    for (const char* name :
         {"Bass/a.qxp", "Bass/b.qxp", "Bass/c.qxp", "Bass/Sub/s.qxp", "Pads/p.qxp", "Pads/q.qxp"})
        preset(name);
    library();
    qxr_test::writeFile(drop("some.zip"), "zip");
    qxr_test::FolderViewDouble view(list.get(), &folder("\\Author"));
    const Strings presetsHere{local("Bass/a.qxp"), local("Bass/b.qxp"), local("Bass/c.qxp")};
    const Strings twoOfFive{local("Bass/a.qxp"), local("Bass/b.qxp"), local("Pads/p.qxp"),
                            local("Pads/q.qxp"), local("Bass/Sub/s.qxp")};
    struct Case
    {
        std::function<void(qxr_test::Drag&)> fill;
        std::string target;
        std::string answer;
    };
    const Case cases[] = {
        {[&](auto& d) { d.folders({local("Bass")}); }, "\\Local", "Duplicate||1|4"},
        {[&](auto& d) { d.folders({local("Bass")}); }, "\\Local\\Bass", "Not Allowed||0|0"},
        {[&](auto& d) { d.folders({local("Bass")}); }, "\\Local\\Bass\\Sub", "Copy To %1|Sub|1|4"},
        {[&](auto& d) {
             d.folders({local("Bass/Sub"), local("Pads")});
         },
         "\\User", "Move To %1|User|2|2"},
        {[&](auto& d) { d.promised(view); }, "\\User", "Copy To %1|User|1|4"},
        {[&](auto& d) { d.presets(presetsHere); }, "\\Local\\Bass", "Not Allowed||3|0"},
        {[&](auto& d) { d.presets(presetsHere).control(); }, "\\Local\\Bass", "Duplicate||3|4"},
        {[&](auto& d) { d.presets(twoOfFive); }, "\\Local\\Bass", "Move To %1|Bass|3|2"},
        {[&](auto& d) { d.presets(twoOfFive).control(); }, "\\Local\\Bass", "Copy To %1|Bass|5|4"},
        {[&](auto& d) { d.presets({drop("some.zip")}, AM_Clipboard::Type::ZipArchive); }, "\\Local",
         "Unpack In %1|Local|1|1"},
    };
    for (const Case& c : cases)
    {
        qxr_test::Drag drag;
        c.fill(drag);
        EXPECT_EQ(drag.answer(folder(c.target)), c.answer) << c.target;
    }
    qxr_test::Drag zipPromise;
    zipPromise.core.contents.items.push_back(promiseOf(folder("\\Author"), 2));
    EXPECT_EQ(zipPromise.answer(folder("\\Local")), "Not Allowed||0|0");
}

TEST_F(FolderDrop, InsideFolderIsATextualTestOnTheParent)
{
    EXPECT_TRUE(isInsideFolder("/A/Bass/Soft", "/A/Bass"));
    EXPECT_TRUE(isInsideFolder("/A/Bass2/Deep/", "/A/Bass/"));
    EXPECT_FALSE(isInsideFolder("/A/Pads", "/A/Bass"));
    EXPECT_FALSE(isInsideFolder("/A/Bass", "/A/Bass"));
}

TEST_F(FolderDrop, ADroppedArchiveIsUnpackedAndScannedIn)
{
    preset("Old.qxp");
    library();
    int error = 0;
    zip_t* archive = zip_open(drop("fixture.zip").c_str(), ZIP_CREATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_dir_add(archive, "Bass", 0);
    zip_dir_add(archive, "Docs", 0);
    zip_file_add(archive, "Bass/A.qxp", zip_source_buffer(archive, kFits, strlen(kFits), 0), 0);
    zip_file_add(archive, "Docs/readme.txt", zip_source_buffer(archive, "hi", 2, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    qxr_test::Drag drag;
    drag.presets({drop("fixture.zip")}, AM_Clipboard::Type::ZipArchive);
    ASSERT_TRUE(drag.drop(folder("\\Local")));
    EXPECT_EQ(readFile(local("Bass/A.qxp")), kFits);
    EXPECT_FALSE(stdfs::exists(local("Docs")));
    settle(*list);
    EXPECT_EQ(listed(folder("\\Local\\Bass")), (Strings{"A"}));
}

// Presets deleted in a file manager keep their rows until the next scan: an
// archive that brings presets of their names back is unpacked as new
// presets, never with the junk mark of the deleted ones (which would hide
// them).
TEST_F(FolderDrop, AnArchiveUnpackedOntoDeletedPresetsTakesNoneOfTheirMarks)
{
    preset("Top.qxp");
    preset("Bass/A.qxp");
    preset("Keep.qxp");
    library();
    const int64_t keep = idOf(local("Keep.qxp"));
    impl().setFavouriteMark(keep, 2);
    impl().setFavouriteMark(idOf(local("Top.qxp")), 0);
    impl().setFavouriteMark(idOf(local("Bass/A.qxp")), 0);
    stdfs::remove(local("Top.qxp"));
    stdfs::remove_all(local("Bass"));
    int error = 0;
    zip_t* archive = zip_open(drop("fixture.zip").c_str(), ZIP_CREATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_file_add(archive, "Top.qxp", zip_source_buffer(archive, kFits, strlen(kFits), 0), 0);
    zip_file_add(archive, "Bass/A.qxp", zip_source_buffer(archive, kFits, strlen(kFits), 0), 0);
    // A name in another case is another preset, which keeps its row.
    zip_file_add(archive, "keep.qxp", zip_source_buffer(archive, kFits, strlen(kFits), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    qxr_test::Drag drag;
    drag.presets({drop("fixture.zip")}, AM_Clipboard::Type::ZipArchive);
    ASSERT_TRUE(drag.drop(folder("\\Local")));
    settle(*list);
    EXPECT_EQ(idOf(local("Keep.qxp")), keep);
    EXPECT_EQ(impl().favouriteMark(keep), 2);
    for (const char* file : {"Top.qxp", "Bass/A.qxp", "keep.qxp"})
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(readFile(local(file)), kFits);
        EXPECT_EQ(impl().favouriteMark(idOf(local(file))), std::nullopt);
    }
    EXPECT_EQ(listed(folder("\\Local\\Bass")), (Strings{"A"}));
    EXPECT_EQ(listed(folder("\\Local")), (Strings{"Keep", "keep", "Top"}));
}

// An archive, a folder and presets chosen together in a file manager: the
// archive is unpacked and scanned in, the folder and the presets are copied
// in beside it, and a foreign preset among them refuses the drop before
// anything is unpacked.
TEST_F(FolderDrop, FoldersAndPresetsDroppedWithAnArchiveAreCopiedInBesideIt)
{
    library();
    int error = 0;
    zip_t* archive = zip_open(drop("fixture.zip").c_str(), ZIP_CREATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_file_add(archive, "Bass/A.qxp", zip_source_buffer(archive, kFits, strlen(kFits), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    qxr_test::writeFile(drop("x.qxp"), kFits);
    qxr_test::writeFile(drop("Kit/k.qxp"), kFits);
    qxr_test::writeFile(drop("K.qxp"), "#AM=Koravin\n#cm=main\n");

    dialogs.answerButton(AM_Platform::kButtonOk);
    qxr_test::Drag refused;
    refused.presets({drop("fixture.zip")}, AM_Clipboard::Type::ZipArchive)
        .presets({drop("x.qxp"), drop("K.qxp")});
    EXPECT_FALSE(refused.drop(folder("\\User")));
    ASSERT_FALSE(dialogs.questions().empty());
    EXPECT_EQ(dialogs.questions().back().message.text,
              "Presets in drag are designed for a different product.");
    EXPECT_TRUE(qxr_test::folderEntries(user()).empty());

    qxr_test::Drag drag;
    drag.presets({drop("fixture.zip")}, AM_Clipboard::Type::ZipArchive)
        .folders({drop("Kit")})
        .presets({drop("x.qxp")});
    EXPECT_EQ(drag.answer(folder("\\User")), "Unpack In %1|User|3|1");
    ASSERT_TRUE(drag.drop(folder("\\User")));
    EXPECT_EQ(readFile(user("Bass/A.qxp")), kFits);
    EXPECT_EQ(readFile(user("x.qxp")), kFits);
    EXPECT_EQ(readFile(user("Kit/k.qxp")), kFits);
    EXPECT_TRUE(stdfs::exists(drop("x.qxp")));
    EXPECT_TRUE(stdfs::exists(drop("Kit/k.qxp")));
    settle(*list);
    for (const char* file : {"Bass/A.qxp", "x.qxp", "Kit/k.qxp"})
        EXPECT_TRUE(impl().presetIDForFile(user(file)).has_value()) << file;
    EXPECT_EQ(listed(folder("\\User\\Bass")), (Strings{"A"}));
}

TEST_F(FolderDrop, DropsOfAnotherProductOrOfNoPresetsAreRefusedWithTheirReason)
{
    preset("Mine.qxp");
    qxr_test::writeFile(drop("Foreign/K.qxp"), "#AM=Koravin\n#cm=main\n");
    qxr_test::writeFile(drop("Odd/notes.txt"), "text");
    // Only a preset's extension: no product, no module, no preset at all.
    qxr_test::writeFile(drop("Junk/notes.qxp"), "just some text");
    int error = 0;
    zip_t* junk = zip_open(drop("junk.zip").c_str(), ZIP_CREATE, &error);
    ASSERT_NE(junk, nullptr);
    zip_file_add(junk, "notes.qxp", zip_source_buffer(junk, "just some text", 14, 0), 0);
    ASSERT_EQ(zip_close(junk), 0);
    library();
    struct Case
    {
        std::function<void(qxr_test::Drag&)> fill;
        std::string box;
    };
    const Case cases[] = {
        {[&](auto& d) { d.folders({drop("Foreign")}); },
         "Drag & Drop Error | Folder contains presets designed for a different product."},
        {[&](auto& d) { d.folders({drop("Odd")}); },
         "Drag & Drop Error | Folder contains files of unknown format."},
        {[&](auto& d) { d.presets({drop("Foreign/K.qxp")}); },
         "Drag & Drop Error | Presets in drag are designed for a different product."},
        {[&](auto& d) { d.presets({drop("Odd/notes.txt")}); },
         "Drag & Drop Error | Files of unknown format."},
        {[&](auto& d) { d.folders({drop("Junk")}); },
         "Drag & Drop Error | Folder contains files of unknown format."},
        {[&](auto& d) { d.presets({drop("Junk/notes.qxp")}); },
         "Drag & Drop Error | Files of unknown format."},
        {[&](auto& d) { d.presets({drop("junk.zip")}, AM_Clipboard::Type::ZipArchive); },
         "Import Error | Nothing to install."},
    };
    for (const Case& c : cases)
    {
        dialogs.answerButton(AM_Platform::kButtonOk);
        qxr_test::Drag drag;
        c.fill(drag);
        EXPECT_FALSE(drag.drop(folder("\\User")));
        ASSERT_FALSE(dialogs.questions().empty());
        EXPECT_EQ(dialogs.questions().back().message.title + " | " +
                      dialogs.questions().back().message.text,
                  c.box);
    }
    EXPECT_TRUE(qxr_test::folderEntries(user()).empty());
}

// Bytes this process has read so far (the kernel's count of every read).
uint64_t bytesReadByThisProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A folder dropped with a film beside its presets is told of at once: the
// check judges the film by its name and never reads it into memory (it held
// the editor for as long as reading it took).
TEST_F(FolderDrop, AFilmInADroppedFolderIsRefusedWithoutReadingIt)
{
    constexpr uintmax_t kFilmBytes = uintmax_t{512} << 20;
    qxr_test::writeFile(drop("Session/Lead.qxp"), kFits);
    qxr_test::writeFile(drop("Session/take.mp4"), "");
    stdfs::resize_file(drop("Session/take.mp4"), kFilmBytes); // sparse: no disk taken
    library();
    dialogs.answerButton(AM_Platform::kButtonOk);
    for (const bool asFolder : {true, false})
    {
        qxr_test::Drag drag;
        if (asFolder)
            drag.folders({drop("Session")});
        else
            drag.presets({drop("Session/take.mp4")});
        const uint64_t before = bytesReadByThisProcess();
        EXPECT_FALSE(drag.drop(folder("\\User")));
        EXPECT_LT(bytesReadByThisProcess() - before, kFilmBytes / 16) << asFolder;
        ASSERT_FALSE(dialogs.questions().empty());
        EXPECT_EQ(dialogs.questions().back().message.text,
                  asFolder ? "Folder contains files of unknown format."
                           : "Files of unknown format.");
    }
}

// Folders and presets chosen together in the file manager come as one item
// of each: the drop offers and carries out all of them, with one answer for
// the presets and folders, and a preset of another product refuses the whole
// drop before anything is written.
TEST_F(FolderDrop, FoldersAndPresetsDroppedTogetherAllArrive)
{
    for (const char* round : {"moved", "copied"})
    {
        qxr_test::writeFile(drop(std::string(round) + "/Kit/a.qxp"), kFits);
        qxr_test::writeFile(drop(std::string(round) + "/x.qxp"), kFits);
        qxr_test::writeFile(drop(std::string(round) + "/y.qxp"), kFits);
        stdfs::create_directories(user(round));
    }
    qxr_test::writeFile(drop("refused/Kit/a.qxp"), kFits);
    qxr_test::writeFile(drop("refused/K.qxp"), "#AM=Koravin\n#cm=main\n");
    library();
    struct Case
    {
        const char* round;
        uint32_t allowed;
        std::string answer;
    };
    const Case cases[] = {
        {"moved", 55, "Move To %1|moved|3|2"},
        {"copied", 4, "Copy To %1|copied|3|4"},
    };
    for (const Case& c : cases)
    {
        const std::string from = drop(c.round);
        const std::string into = user(c.round);
        qxr_test::Drag drag(c.allowed);
        drag.folders({from + "/Kit"}).presets({from + "/x.qxp", from + "/y.qxp"});
        PresetFolder& target = folder(std::string("\\User\\") + c.round);
        EXPECT_EQ(drag.answer(target), c.answer);
        ASSERT_TRUE(drag.drop(target)) << c.round;
        for (const char* file : {"Kit/a.qxp", "x.qxp", "y.qxp"})
        {
            EXPECT_EQ(readFile(into + "/" + file), kFits) << c.round << " " << file;
            EXPECT_EQ(stdfs::exists(from + "/" + file), c.allowed == 4) << c.round << " " << file;
        }
        settle(*list);
        for (const char* file : {"Kit/a.qxp", "x.qxp", "y.qxp"})
            EXPECT_TRUE(impl().presetIDForFile(into + "/" + file).has_value())
                << c.round << " " << file;
    }
    dialogs.answerButton(AM_Platform::kButtonOk);
    qxr_test::Drag refused(4);
    refused.folders({drop("refused/Kit")}).presets({drop("refused/K.qxp")});
    EXPECT_FALSE(refused.drop(folder("\\User")));
    ASSERT_FALSE(dialogs.questions().empty());
    EXPECT_EQ(dialogs.questions().back().message.text,
              "Presets in drag are designed for a different product.");
    EXPECT_FALSE(stdfs::exists(user("Kit")));
}

// A folder named "a\\b" in a file manager is one the library cannot show
// (its folder paths take the backslash for their separator). Copied or
// moved in, it arrives as "a b", and so do such folders inside it, so that
// every preset dropped shows in the library instead of vanishing after a
// drop that said it went well.
TEST_F(FolderDrop, ADroppedFolderNamedWithABackslashArrivesWithABlank)
{
    for (const char* round : {"copied", "moved"})
    {
        qxr_test::writeFile(drop(std::string(round) + "/a\\b/k.qxp"), kFits);
        qxr_test::writeFile(drop(std::string(round) + "/a\\b/c\\d/s.qxp"), kFits);
        stdfs::create_directories(user(round));
    }
    library();
    for (const auto& [round, allowed] : {std::pair{"copied", 4u}, std::pair{"moved", 55u}})
    {
        qxr_test::Drag drag(allowed);
        drag.folders({drop(std::string(round) + "/a\\b")});
        ASSERT_TRUE(drag.drop(folder(std::string("\\User\\") + round))) << round;
        settle(*list);
        const std::string into = user(round) + "/a b";
        EXPECT_TRUE(impl().presetIDForFile(into + "/k.qxp").has_value()) << round;
        EXPECT_NE(folderAt(*list, std::string("\\User\\") + round + "\\a b"), nullptr) << round;
        EXPECT_TRUE(impl().presetIDForFile(into + "/c d/s.qxp").has_value()) << round;
        EXPECT_NE(folderAt(*list, std::string("\\User\\") + round + "\\a b\\c d"), nullptr)
            << round;
    }
}

TEST_F(FolderDrop, ACopiedFolderLeavesItsResultingPaths)
{
    touch(local("Bass/a.qxp"), kFits);
    library();
    qxr_test::Drag drag(4);
    drag.folders({local("Bass")});
    ASSERT_TRUE(drag.drop(folder("\\User")));
    EXPECT_TRUE(stdfs::exists(user("Bass/a.qxp")));
    EXPECT_TRUE(stdfs::exists(local("Bass/a.qxp")));
    const auto& item = drag.core.contents.items.front();
    EXPECT_EQ(item.getValueAs<AM_Clipboard::Paths>(AM_Clipboard::kResultingPaths),
              (AM_Clipboard::Paths{user("Bass")}));
}

TEST_F(FolderDrop, APromisedFolderIsWrittenWithEveryAuthorAndItsSources)
{
    const std::string a = preset("X/Pad.qxp", "Author:\n'a/../b'\n");
    const std::string b = preset("Y/Pad.qxp", "Author:\n'a/../b'\n");
    const std::string c = preset("Z/Lead.qxp", "Author:\n'..'\n");
    library();
    AM_Clipboard::Item item = promiseOf(folder("\\Author"));
    const AM_Clipboard::Paths delivered = AM_Clipboard::Item::fulfilPromise(item, drop());
    ASSERT_EQ(delivered, (AM_Clipboard::Paths{drop("Author")}));
    EXPECT_EQ(readFile(drop("Author/a .. b/Pad.qxp")), readFile(a));
    EXPECT_TRUE(stdfs::exists(drop("Author/a .. b/Pad 2.qxp")));
    EXPECT_TRUE(stdfs::exists(drop("Author/_./Lead.qxp")));
    const std::vector<fs::path> files{drop("Author/a .. b/Pad.qxp"),
                                      drop("Author/a .. b/Pad 2.qxp"), drop("nothing.qxp")};
    const auto sources = sourcesOfPromisedFiles(item, files);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(*sources[0], fs::path(a));
    EXPECT_EQ(*sources[1], fs::path(b));
    EXPECT_FALSE(sources[2].has_value());
    (void)c;
}

TEST_F(FolderDrop, ATakenNameAsksAndReplaceMovesToTheTrash)
{
    preset("X/Pad.qxp", "Author:\n'alice'\n");
    library();
    qxr_test::writeFile(drop("Author/old.txt"), "old");
    PresetFolder& authors = folder("\\Author");

    answerOption(2, 3); // Stop
    AM_Clipboard::Item stopped = promiseOf(authors);
    EXPECT_TRUE(authors.getPromisedPaths(stopped, drop()).empty());
    EXPECT_EQ(questionTexts().back(), "At '" + drop() +
                                          "' Folder 'Author' already exists. | What to do? | "
                                          "/Replace/Keep Both/Stop");

    answerOption(1, 3); // Keep Both
    AM_Clipboard::Item kept = promiseOf(authors);
    EXPECT_EQ(authors.getPromisedPaths(kept, drop()), (std::vector<fs::path>{drop("Author 2")}));
    EXPECT_TRUE(stdfs::exists(drop("Author 2/alice/Pad.qxp")));

    answerOption(0, 3); // Replace
    AM_Clipboard::Item replaced = promiseOf(authors);
    EXPECT_EQ(authors.getPromisedPaths(replaced, drop()), (std::vector<fs::path>{drop("Author")}));
    EXPECT_FALSE(stdfs::exists(drop("Author/old.txt")));
    EXPECT_TRUE(stdfs::exists(drop("Author/alice/Pad.qxp")));
    EXPECT_EQ(qxr_test::readFile(trashHome.file("Trash/files/Author/old.txt")), "old");

    // Zip promises take the next free name without asking.
    const size_t asked = dialogs.questions().size();
    AM_Clipboard::Item zip = promiseOf(authors, PresetFolder::kClipboardZip);
    EXPECT_EQ(authors.getPromisedPaths(zip, drop()), (std::vector<fs::path>{drop("Author.zip")}));
    AM_Clipboard::Item again = promiseOf(authors, PresetFolder::kClipboardZip);
    EXPECT_EQ(authors.getPromisedPaths(again, drop()),
              (std::vector<fs::path>{drop("Author 2.zip")}));
    EXPECT_EQ(dialogs.questions().size(), asked);
}

TEST_F(FolderDrop, ReplaceIsNotOfferedWhereASourceOfTheSubtreeLies)
{
    // The author folder's presets lie in Local/Author/Deep: replacing
    // Local/Author would destroy them.
    const std::string deep = preset("Author/Deep/Pad.qxp", "Author:\n'alice'\n");
    library();
    answerOption(1, 2); // Stop
    AM_Clipboard::Item item = promiseOf(folder("\\Author"));
    EXPECT_TRUE(folder("\\Author").getPromisedPaths(item, local()).empty());
    EXPECT_EQ(questionTexts().back(), "At '" + local() +
                                          "' Folder 'Author' already exists. | What to do? | "
                                          "/Keep Both/Stop");
    EXPECT_TRUE(stdfs::exists(deep));
}

// A folder of the tree dragged onto a file folder that holds a folder of
// its name, with "Replace": the presets of the folder that went to the trash
// leave the database, and the delivered preset of an old one's name is a
// new preset, without the old one's mark.
TEST_F(FolderDrop, APromiseReplacingALibraryFolderTakesItsPresetsOutOfTheDatabase)
{
    preset("X/Pad.qxp", "Author:\n'alice'\n");
    touch(user("alice/Old.qxp"), kFits);
    touch(user("alice/Pad.qxp"), kFits);
    library();
    impl().setFavouriteMark(idOf(user("alice/Pad.qxp")), 3);
    answerOption(0, 3); // Replace
    qxr_test::Drag drag;
    drag.core.contents.items.push_back(promiseOf(folder("\\Author\\alice")));
    ASSERT_TRUE(drag.drop(folder("\\User")));
    EXPECT_FALSE(stdfs::exists(user("alice/Old.qxp")));
    EXPECT_TRUE(stdfs::exists(trashHome.file("Trash/files/alice/Old.qxp")));
    settle(*list);
    EXPECT_FALSE(impl().presetIDForFile(user("alice/Old.qxp")).has_value());
    EXPECT_EQ(listed(folder("\\User\\alice")), (Strings{"Pad"}));
    EXPECT_FALSE(impl().favouriteMark(idOf(user("alice/Pad.qxp"))).has_value());
}

TEST_F(FolderDrop, ADroppedFolderPromiseRegistersTheDeliveredFiles)
{
    const std::string a = preset("X/Pad.qxp", "Author:\n'alice'\n");
    library();
    qxr_test::Drag drag;
    drag.core.contents.items.push_back(promiseOf(folder("\\Author\\alice")));
    ASSERT_TRUE(drag.drop(folder("\\User")));
    EXPECT_EQ(readFile(user("alice/Pad.qxp")), readFile(a));
    settle(*list);
    EXPECT_TRUE(impl().presetIDForFile(user("alice/Pad.qxp")).has_value());
}

} // namespace
