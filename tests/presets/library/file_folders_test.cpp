// File-backed folders on real folders: capabilities by depth, the file
// filter by list mode, name order of subfolders, link loops, vanished and
// unreadable directories, and database folders over a real preset database.
#include "LibraryRig.h"

#include "AM_Files/AM_Clipboard.h"
#include "support/LogCapture.h"
#include "support/NamedPipe.h"

#include <gtest/gtest.h>

#include <filesystem>

using qxr_test::LogCapture;
namespace stdfs = std::filesystem;

namespace
{

// Adds nothing to the base. It gives these tests a suite name of their own, apart from those with
// a real database.
class FileFolders : public qxr_test::LibraryTest
{
};

TEST_F(FileFolders, CapabilitiesDependOnDepthAndName)
{
    // The chain puts a folder on both sides of the depth limit: "\Local" has depth 1, A has 2, D
    // has 5 and E has 6. F lies below E on disk already, yet E may not be given a new subfolder.
    stdfs::create_directories(local("A/B/C/D/E/F"));
    stdfs::create_directories(local("MIDI Programs"));
    auto list = makeFileSystemList(ModulePresetList::kModeLibrary, local());
    struct Case
    {
        const char* path;
        int32_t depth;
        bool rename, move, remove, subfolder;
    };
    // The root of the presets is fixed but can take subfolders. "MIDI Programs" can be moved and
    // deleted but not renamed, while A at the same depth can, so its name makes the difference.
    const Case cases[] = {
        {"\\Local", 1, false, false, false, true},
        {"\\Local\\MIDI Programs", 2, false, true, true, true},
        {"\\Local\\A", 2, true, true, true, true},
        {"\\Local\\A\\B\\C\\D", 5, true, true, true, true},
        {"\\Local\\A\\B\\C\\D\\E", 6, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        PresetFolder* folder = folderAt(*list, c.path);
        ASSERT_NE(folder, nullptr) << c.path;
        EXPECT_EQ(folder->getDepth(), c.depth) << c.path;
        EXPECT_EQ(folder->canRename(), c.rename) << c.path;
        EXPECT_EQ(folder->canMove(), c.move) << c.path;
        EXPECT_EQ(folder->canDelete(), c.remove) << c.path;
        EXPECT_EQ(folder->canCreateSubfolder(), c.subfolder) << c.path;
    }
    // The pointer is taken while the directory exists. All four answers turn to false without a
    // rescan, so they come from the disk at the time of the call and not from what the tree read
    // earlier.
    PresetFolder* gone = folderAt(*list, "\\Local\\A\\B");
    stdfs::remove_all(local("A/B"));
    EXPECT_FALSE(gone->canRename() || gone->canMove() || gone->canDelete() ||
                 gone->canCreateSubfolder());
}

TEST_F(FileFolders, TheFileFilterFollowsTheListMode)
{
    // Two of these files should show up in no mode: "U.QXP", as the extension is compared with its
    // case, and "C/D.qxp", as a folder lists its own files and not those of its subfolders.
    touch(local("A.qxp"));
    touch(local("B.fxp"));
    touch(local("T.tun"));
    touch(local("U.QXP"));
    stdfs::create_directories(local("C"));
    touch(local("C/D.qxp"));
    struct Case
    {
        uint32_t mode;
        std::vector<std::string> shown;
    };
    // A mode is a value and not a set of bits: 3 shows nothing, although 1 and 2 each show
    // presets, and so does 7.
    const Case cases[] = {
        {0, {"A", "B (VST)"}}, {1, {"A", "B (VST)"}}, {2, {"A"}}, {4, {"T"}}, {3, {}}, {7, {}},
    };
    for (const Case& c : cases)
    {
        auto list = makeFileSystemList(c.mode, local());
        PresetFolder* folder = folderAt(*list, "\\Local");
        EXPECT_EQ(names(folder->listPresets()), c.shown) << "mode " << c.mode;
        // Listing, counting and asking for any preset must agree, or the number beside a folder
        // would differ from what it opens to.
        EXPECT_EQ(folder->countPresets(), c.shown.size()) << "mode " << c.mode;
        EXPECT_EQ(folder->hasPresets(), !c.shown.empty()) << "mode " << c.mode;
    }
}

TEST_F(FileFolders, SubfoldersAreInNaturalOrderAtEveryDepth)
{
    // The names are created out of order. Sorted by plain characters, "Bass 10" would come before
    // "bass 2". Natural order ignores case here and compares 2 with 10 as numbers.
    for (const char* name : {"Pads", "Bass 10", "bass 2", "Pads/Warm/Deep"})
        stdfs::create_directories(local(name));
    auto list = makeFileSystemList(ModulePresetList::kModeLibrary, local());
    LogCapture log;
    list->getRoot()->logTree();
    EXPECT_EQ(log.text(),
              "0 - \\\n1 - Local\n2 - bass 2\n2 - Bass 10\n2 - Pads\n3 - Warm\n4 - Deep\n");
}

TEST_F(FileFolders, AddingASubfolderAttachesItInOrder)
{
    stdfs::create_directories(local("B"));
    auto list = makeFileSystemList(ModulePresetList::kModeLibrary, local() + "\\");
    auto* localFolder = static_cast<PresetFileFolder*>(folderAt(*list, "\\Local"));
    EXPECT_EQ(localFolder->getDirectory().string(), local()) << "the backslash is dropped";
    // The directory is made after the tree was read, so only addSubfolder can bring it in. It
    // attaches what is on disk already, and A must go before B although it came later.
    stdfs::create_directories(local("A/Inner"));
    PresetFolder* added = localFolder->addSubfolder("A");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(static_cast<PresetFileFolder*>(added)->getDirectory().string(), local("A"));
    EXPECT_EQ(added->getTreePath(), "\\Local\\A");
    EXPECT_EQ(localFolder->firstChild(), added);
    EXPECT_EQ(added->numChildren(), 1u) << "attaching read its subfolders";
}

TEST_F(FileFolders, DirectoryLinkLoopsEndTheWalk)
{
    stdfs::create_directories(local("A/B"));
    stdfs::create_directories(local("Other"));
    // A link is left out when it leads to a folder already on the way down to it. "A/B/up" leads
    // to the presets folder itself. "Other/toA" is shown, but inside it "toOther" leads back to
    // Other and ends the walk.
    stdfs::create_directory_symlink(local(), local("A/B/up"));
    stdfs::create_directory_symlink(local("A"), local("Other/toA"));
    stdfs::create_directory_symlink(local("Other"), local("A/toOther"));
    LogCapture log;
    auto list = makeFileSystemList(ModulePresetList::kModeLibrary, local());
    EXPECT_NE(folderAt(*list, "\\Local\\Other\\toA\\B"), nullptr) << "links elsewhere are shown";
    EXPECT_EQ(folderAt(*list, "\\Local\\A\\B\\up"), nullptr);
    EXPECT_EQ(folderAt(*list, "\\Local\\Other\\toA\\toOther"), nullptr);
    EXPECT_TRUE(log.contains("leads back into its own folders")) << log.text();
    // By that rule seven folders remain: Local, A, A/B, A/toOther, Other, Other/toA and
    // Other/toA/B. A walk that followed the loops would pass the limit at once.
    EXPECT_LT(list->getRoot()->countDescendants(true), 10u);
}

// A file folder dragged out of the browser as a ZIP archive while it holds
// a named pipe: the archive is made without it, and the editor's box (shown
// at its next tick, not while the drop target waits) says what is missing.
TEST_F(FileFolders, AFolderZippedForADragTellsWhatItLeftOut)
{
    touch(local("Bank/A.qxp"));
    // The pipe has the extension of a preset, so its name does not give it away. Opening a pipe to
    // read waits until somebody writes, so the archiver has to look at the file type first.
    ASSERT_TRUE(qxr_test::makeNamedPipe(local("Bank/Pipe.qxp")));
    auto list = makeFileSystemList(ModulePresetList::kModeLibrary, local());
    PresetFolder* bank = folderAt(*list, "\\Local\\Bank");
    ASSERT_NE(bank, nullptr);
    stdfs::create_directories(root.file("out"));
    AM_Clipboard::Item item;
    viewMan.takeLines();
    // Leaving a file out is no failure: the promise counts as kept and the archive exists.
    ASSERT_TRUE(bank->writePromisedItem(item, root.file("out/Bank.zip")));
    EXPECT_TRUE(stdfs::is_regular_file(root.file("out/Bank.zip")));
    EXPECT_EQ(viewMan.takeLines(),
              (std::vector<std::string>{"box 'Files Left Out' '1 file of the folder was left out "
                                        "of the ZIP archive:\nnot a regular file: 1'"}));
}

// A folder named "a\b" in a file manager has the tree path of "b" inside
// "a": beside it, selecting "a/b" listed its presets but saved into "a\b".
// A list without a database leaves it out, as the database does.
TEST_F(FileFolders, AFolderNamedWithABackslashIsLeftOutOfTheTree)
{
    // On this file system a backslash is an ordinary character, so this makes one directory with
    // the name "a\b", while the next line makes b inside a.
    touch(local("a\\b/X.qxp"));
    touch(local("a/b/Y.qxp"));
    LogCapture log;
    auto list = makeFileSystemList(ModulePresetList::kModePatches, local());
    EXPECT_EQ(treeText(*list->getRoot()), "0 - \\\n1 - Local\n2 - a\n3 - b\n");
    EXPECT_TRUE(log.contains("is left out of the preset library")) << log.text();
    PresetFolder* b = folderAt(*list, "\\Local\\a\\b");
    ASSERT_NE(b, nullptr);
    list->selectFolder(b, false);
    // Only Y may be listed. An X here would mean that the path led to the directory with the
    // backslash in its name.
    EXPECT_EQ(names(list->getItems()), std::vector<std::string>{"Y"});
    ASSERT_NE(list->getSaveFolder(), nullptr);
    EXPECT_EQ(list->getSaveFolder()->getDirectory().string(), local("a/b"))
        << "a preset saved now goes where the list shows";
}

TEST_F(FileFolders, AVanishedDirectoryIsReportedWhenListedAndCountsNothing)
{
    stdfs::create_directories(local("Gone"));
    touch(local("Gone/A.qxp"));
    auto list = makeFileSystemList(ModulePresetList::kModeLibrary, local());
    PresetFolder* gone = folderAt(*list, "\\Local\\Gone");
    stdfs::remove_all(local("Gone"));
    // Lines recorded so far are dropped, so the next checks see only what counting and then
    // listing cause.
    viewMan.takeLines();
    EXPECT_EQ(gone->countPresets(), 0u);
    EXPECT_TRUE(viewMan.takeLines().empty()) << "counting is silent";
    EXPECT_FALSE(list->isRefreshPending());
    // Listing is what reports the loss: it returns nothing, shows the box and asks for a refresh.
    // The count before it did neither, so a tree can show its numbers without raising boxes.
    EXPECT_TRUE(gone->listPresets().empty());
    EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{
                                       "box 'Files/Folder Changed Error' 'File at " +
                                       local("Gone") + " could not be found. Will refresh now.'"}));
    EXPECT_TRUE(list->isRefreshPending());
}

TEST_F(FileFolders, AnUnreadableDirectoryKeepsWhatWasFound)
{
    // A plain file in place of a directory makes the read fail for every user, which taking away
    // permissions would not do for root.
    touch(local("NotAFolder"));
    LogCapture log;
    PresetRootFolder rootFolder(nullptr);
    // Attaching the folder reads its directory at once, so the log capture has to be in place
    // before this line.
    rootFolder.addChild(std::make_unique<PresetFSFolder>("X", local("NotAFolder")));
    EXPECT_TRUE(
        log.contains("Warning: Can't access directory: " + local("NotAFolder") + " error: "))
        << log.text();
}

TEST_F(FileFolders, DatabaseFoldersQuoteTheirPathInTheCondition)
{
    PresetRootFolder rootFolder(nullptr);
    PresetFolder* localFolder =
        rootFolder.addChild(std::make_unique<PresetDBFolder>("Local", local()));
    auto* rock = static_cast<PresetDBFolder*>(
        localFolder->addChild(std::make_unique<PresetDBFolder>("Rock'n Roll", local("R"))));
    // The condition is built from the tree path and not from the directory, which is "R" here. The
    // quote in the name is doubled, as SQL would otherwise end the text after "Rock".
    EXPECT_EQ(rock->getQueryCondition(), "p.path = '\\Local\\Rock''n Roll'");
    EXPECT_EQ(rock->countPresets(), 0u) << "no owner list, no database";
}

// A patch library list over a real database whose root "\Local" is the
// data folder's presets folder.
class DatabaseFolders : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        touch(local("Bass/Bass 10.qxp"));
        touch(local("Bass/bass 9.qxp"));
        // The length is given because the text holds zero bytes, and a string made without it
        // would stop at the first one.
        touch(local("Bass/Alpha.fxp"), std::string("CcnK\0\0\0\x10", 8));
        touch(local("Bass/Junked.qxp"));
        stdfs::create_directories(local("Bass/Deep"));
        // The files have to be on disk by now, as opening the database scans them.
        database = openScannedDatabase(db);
        list = std::make_unique<ModulePresetList>(viewMan, "QuintarXR", "Presets", "main", 0);
        list->setDatabase(database);
        list->createRootFolder()->addChild(std::make_unique<PresetDBFolder>("Local", local()));
    }

    // Members are destroyed in reverse order: the list goes first, then the database it uses, and
    // the folder with the database's files last.
    qxr_test::DbFolder db;
    std::shared_ptr<AM_Presets::Database> database;
    std::unique_ptr<ModulePresetList> list;
};

TEST_F(DatabaseFolders, ChildrenComeFromTheDiskOrFromTheFolderCache)
{
    auto* localFolder = static_cast<PresetDBFolder*>(folderAt(*list, "\\Local"));
    EXPECT_EQ(localFolder->numChildren(), 0u) << "attaching a database folder reads nothing";
    localFolder->rescanSubfolders();
    EXPECT_NE(folderAt(*list, "\\Local\\Bass\\Deep"), nullptr);

    // This directory is newer than the database's scan, so its absence below proves that the
    // children came from the cache and not from the disk.
    stdfs::create_directories(local("Later"));
    localFolder->buildFromFolderCache(AM_Presets::Database::Impl::findCachedFolder(
        database->impl().browserFolderCache(), "Local"));
    EXPECT_NE(folderAt(*list, "\\Local\\Bass\\Deep"), nullptr);
    EXPECT_EQ(folderAt(*list, "\\Local\\Later"), nullptr) << "the cache knows nothing of it";
    // A folder the cache does not know gives a null pointer, which empties the children and does
    // not keep the old ones.
    localFolder->buildFromFolderCache(nullptr);
    EXPECT_EQ(localFolder->numChildren(), 0u);
}

TEST_F(DatabaseFolders, PresetsComeFromTheDatabaseInNaturalOrderWithoutJunk)
{
    // Attaching a database folder reads no children, so the tree below "\Local" has to be built
    // before Bass can be found.
    list->rebuildDomainFolders();
    PresetFolder* bass = folderAt(*list, "\\Local\\Bass");
    ASSERT_NE(bass, nullptr);
    // Tag 0 is the junk mark. Writing the row by SQL leaves the folder objects as they are, so the
    // list below must come from a fresh query.
    AM_Sqlite::execute(database->impl().connection(),
                       "INSERT INTO tagMap SELECT presetID, 0 FROM presets WHERE name='Junked';");
    EXPECT_EQ(names(bass->listPresets()),
              (std::vector<std::string>{"Alpha (VST)", "bass 9", "Bass 10"}));
    EXPECT_EQ(bass->countPresets(), 3u);
    list->browserPreferences().showJunk().setValue(true);
    // The same folder object counts one more as soon as the preference changes, with no rebuild
    // between. Unlike the folders of a mark, a plain folder follows Show Junk.
    EXPECT_EQ(bass->countPresets(), 4u);
    const PresetListItems items = bass->listPresets();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].entry().name, "Junked");
    EXPECT_EQ(items[3].entry().mark, 0);
    EXPECT_EQ(items[0].getFullPath(), boost::filesystem::path(local("Bass/Alpha.fxp")));
}

TEST_F(DatabaseFolders, ANotUsableDatabaseListsAndCountsNothing)
{
    list->rebuildDomainFolders();
    PresetFolder* bass = folderAt(*list, "\\Local\\Bass");
    // The folders stay in the tree while the database is busy. They answer with nothing and do not
    // query tables that are being changed.
    database->impl().setState(AM_Presets::Refreshing);
    EXPECT_TRUE(bass->listPresets().empty());
    EXPECT_EQ(bass->countPresets(), 0u);
    database->impl().setState(AM_Presets::Ready);
}

} // namespace
