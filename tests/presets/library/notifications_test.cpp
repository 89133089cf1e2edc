// How a list answers the database's states and notices and the file
// system's events: busy and ready with their messages, the ready handler's
// rebuild over a real database, searches that vanish, and the pending flags.
#include "LibraryRig.h"

#include "presetdb/AM_SearchItem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using qxr_test::LogCapture;
namespace stdfs = std::filesystem;

namespace
{

// A patch library over a real database with "Local" as its root folder.
class Notifications : public qxr_test::LibraryTest
{
protected:
    // The files and the empty folder Sub are made before openScannedDatabase, so the scan finds
    // them. The list is wired up by hand here: root folder, the "Local" domain folder, then the
    // registration as delegate, which lets notices sent by the database reach it. The last
    // takeLines throws away what the setup recorded, so each test sees only its own messages.
    void SetUp() override
    {
        LibraryTest::SetUp();
        touch(local("Bass/Fat.qxp"));
        touch(local("Bass/Deep.qxp"));
        stdfs::create_directories(local("Bass/Sub"));
        database = openScannedDatabase(db);
        list = std::make_unique<ModulePresetList>(viewMan, "QuintarXR", "Presets", "main", 0);
        list->setDatabase(database);
        list->createRootFolder()->addChild(std::make_unique<PresetDBFolder>("Local", local()));
        database->impl().addDelegate(list.get());
        viewMan.takeLines();
    }
    PresetFolder* folder(const std::string& path) { return folderAt(*list, path); }

    qxr_test::DbFolder db;
    std::shared_ptr<AM_Presets::Database> database;
    // Declared last and so destroyed first, before the fixture drops its own reference to the
    // database and before the database folder goes.
    std::unique_ptr<ModulePresetList> list;
};

TEST_F(Notifications, ScanningStatesMakeTheListBusy)
{
    struct Case
    {
        int32_t state;
        const char* line;
    };
    // States 2 to 4 share message 121 and pass their state less 2 as the value, so state 4 gives
    // "msg 121 2"; state 5 has message 122 with value 0.
    const Case cases[] = {{2, "msg 121 0 Presets"},
                          {3, "msg 121 1 Presets"},
                          {4, "msg 121 2 Presets"},
                          {5, "msg 122 0 Presets"}};
    for (const Case& c : cases)
    {
        // Cleared for each case, else the flag set by the first state would make the later checks
        // pass by themselves.
        list->databaseBusy = false;
        list->stateChanged(*database, c.state, 0);
        EXPECT_TRUE(list->databaseBusy) << c.state;
        EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{c.line}));
    }
    // State 1 is outside the busy range and has to stay silent.
    list->stateChanged(*database, 1, 0);
    EXPECT_TRUE(viewMan.takeLines().empty());
}

TEST_F(Notifications, AReadyReportWhileNotBusyOnlyLetsTheImagesLoad)
{
    list->databaseBusy = false;
    list->stateChanged(*database, 6, 0);
    EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{"library ready"}));
    // With 1 as the last argument message 120 goes out ahead of "library ready", although the list
    // was not busy.
    list->stateChanged(*database, 6, 1);
    EXPECT_EQ(viewMan.takeLines(),
              (std::vector<std::string>{"msg 120 0 Presets", "library ready"}));
}

TEST_F(Notifications, TheFirstReadyReportRebuildsAndFindsTheCurrentPreset)
{
    // The folders below Local have to be read first, or there would be no \Local\Bass to select.
    list->rebuildDomainFolders();
    list->selectFolder(folder("\\Local\\Bass"), false);
    // Name and extension together with the selected folder lead to Bass/Fat.qxp, the file whose ID
    // the ready report has to find.
    list->currentName = "Fat";
    list->currentExtension = ".qxp";
    // State 3 makes the list busy. Only then does the ready report below do the rebuild; a list
    // that is not busy would just send "library ready".
    list->stateChanged(*database, 3, 0);
    viewMan.takeLines();
    list->stateChanged(*database, 6, 0);
    EXPECT_FALSE(list->databaseBusy);
    ASSERT_NE(folder("\\Local\\Bass\\Sub"), nullptr) << "domain folders from the folder cache";
    // Asserted, not expected, because the next line dereferences the ID.
    ASSERT_TRUE(list->currentPresetID);
    EXPECT_EQ(*list->currentPresetID, *database->impl().presetIDForFile(local("Bass/Fat.qxp")));
    EXPECT_EQ(list->markedPaths, (std::vector<boost::filesystem::path>{local("Bass/Fat.qxp")}));
    EXPECT_EQ(names(list->getItems()), (std::vector<std::string>{"Deep", "Fat"}));
    EXPECT_TRUE(viewMan.saw("msg 120 0 Presets"));
    EXPECT_TRUE(viewMan.saw("library ready"));
}

TEST_F(Notifications, AReadyReportFromTheHostLooksNothingUp)
{
    // No preset was named here, so the extension is still "host", and with it the ready report
    // leaves the current ID empty.
    list->stateChanged(*database, 6, 0);
    EXPECT_EQ(list->currentExtension, "host");
    EXPECT_FALSE(list->currentPresetID);
}

// A folder that makes its children again when the tree was rebuilt, as the
// category folders do.
class RebuildingFolder : public PresetFolder
{
public:
    using PresetFolder::PresetFolder;
    // The new Sub and Leaf are fresh objects. An expanded state held by the old ones is lost with
    // them, so the list has to restore it after calling this hook.
    void onTreeRebuilt() override
    {
        ++rebuilds;
        childList().clear();
        addChild(std::make_unique<PresetFolder>("Sub"))
            ->addChild(std::make_unique<PresetFolder>("Leaf"));
    }
    int rebuilds = 0;
};

TEST_F(Notifications, OpenFoldersStayOpenAfterTheTreeWasRebuilt)
{
    viewMan.setPreference("PresetManager", "Folder Expansion Level", "all levels", 0, 0, false);
    auto* category = static_cast<RebuildingFolder*>(
        list->getRoot()->addChild(std::make_unique<RebuildingFolder>("Category")));
    // The first call, made by hand, gives Category its children before the list turns busy. The
    // ready report adds the second, hence the 2 expected below.
    category->onTreeRebuilt();
    list->stateChanged(*database, 2, 0);
    LogCapture log;
    // Switched on before the report, since the timing line checked at the end is written while the
    // report is handled.
    list->browserPreferences()[ModulePresetList::kProfilePresetScan].setValue(true);
    list->stateChanged(*database, 6, 0);
    // Looked up by path again, because the rebuild replaced the Sub made earlier.
    PresetFolder* after = folder("\\Category\\Sub");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(category->rebuilds, 2) << "rebuilt by the ready report";
    EXPECT_TRUE(after->isExpanded());
    EXPECT_TRUE(folder("\\Local\\Bass")->isExpanded());
    EXPECT_TRUE(log.contains("database ready update in ")) << log.text();
}

TEST_F(Notifications, TheDatabaseNoticesReachTheMessages)
{
    list->stateChanged(*database, 6, 0);
    viewMan.takeLines();
    // The two notify calls go through the database's delegates and so also test the registration
    // made in SetUp; the two notices after them are called on the list directly.
    database->impl().notifyFoldersChanged(nullptr);
    EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{"msg 70 0 Presets"}));
    database->impl().notifyPresetsChanged(nullptr);
    // Only the last line is compared, so other messages may come before it.
    EXPECT_EQ(viewMan.takeLines().back(), "msg 71 0 Presets");
    list->folderCacheRebuilt(*database, true);
    EXPECT_EQ(viewMan.takeLines().back(), "msg 72 0 Presets");
    list->contentInstalled(*database);
    EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{"viewman msg 198"}));
}

TEST_F(Notifications, AClosingDatabaseIsLetGo)
{
    // Closing has to undo both links: the list's reference to the database and its entry among the
    // database's delegates.
    list->databaseClosing(*database);
    EXPECT_EQ(list->getDatabase(), nullptr);
    EXPECT_TRUE(database->impl().delegates().empty());
    // Nothing is expected of this call except that it gets by without a database.
    list->reselectFolder(false);
}

// A search item folder for the searches notice; the parent drops its
// children when the searches change.
class SearchItemFolder : public PresetFolder
{
public:
    // Within the initializer the inner "item" is the parameter, so the caller's pointer is moved
    // into the member of the same name.
    SearchItemFolder(std::string name, std::shared_ptr<AM_Presets::SearchItem> item)
        : PresetFolder(std::move(name)), item(std::move(item))
    {
    }
    std::shared_ptr<AM_Presets::SearchItem> getSearchItem() const override { return item; }
    std::shared_ptr<AM_Presets::SearchItem> item;
};

class SearchFolder : public PresetFolder
{
public:
    using PresetFolder::PresetFolder;
    // Dropping the children destroys the search folder while it is selected, which is the case the
    // list has to cope with.
    void onSearchesChanged() override { childList().clear(); }
};

class FileSystemNotices : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        touch(local("A.qxp"));
        list = makeFileSystemList(ModulePresetList::kModePatches, local(), "Presets");
        viewMan.takeLines();
    }
    std::unique_ptr<ModulePresetList> list;
};

TEST_F(FileSystemNotices, AVanishedSavedSearchSelectsLocal)
{
    auto item = std::make_shared<AM_Presets::SearchItem>();
    item->ID = 4;
    item->searchString = "bass";
    PresetFolder* searches = list->getRoot()->addChild(std::make_unique<SearchFolder>("Saved"));
    PresetFolder* search = searches->addChild(std::make_unique<SearchItemFolder>("Mine", item));
    list->selectFolder(search, false);
    // Makes sure that the search really is selected; otherwise finding \Local selected later would
    // prove nothing.
    ASSERT_EQ(list->selectedFolderPath, "\\Saved\\Mine");
    viewMan.takeLines();
    // The database is only there to fill the parameter and lives until the end of this statement.
    // After the call the pointer "search" must not be used, as its folder is gone.
    list->searchesChanged(*std::make_shared<AM_Presets::Database>(":memory:"));
    EXPECT_EQ(list->selectedFolderPath, "\\Local");
    const auto lines = viewMan.takeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "msg 114 0 Presets");
}

TEST_F(FileSystemNotices, FileEventsSetPendingFlagsThatAnInconclusiveEventActsOn)
{
    // The event itself only sets a flag; the message goes out when the inconclusive event follows.
    list->modified(local("A.qxp"), AM_FilesystemObserver::kFile);
    list->inconclusive(false);
    EXPECT_EQ(viewMan.takeLines(), (std::vector<std::string>{"msg 70 0 Presets"}))
        << "a modified file: folders only";
    list->reset();
    list->inconclusive(false);
    EXPECT_TRUE(viewMan.takeLines().empty()) << "reset cleared the flags";

    // No B.qxp is written to disk: the event alone is enough to set the flags for presets and
    // folders.
    list->created(local("B.qxp"), AM_FilesystemObserver::kFile);
    list->inconclusive(false);
    const auto lines = viewMan.takeLines();
    // Guards the index below, since size() - 2 is unsigned and would wrap on a shorter list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "msg 71 0 Presets");
    EXPECT_EQ(lines.back(), "msg 70 0 Presets");
    list->reset();

    // This directory has to exist, unlike B.qxp, because the domain folders are read from disk
    // again and must find it.
    stdfs::create_directories(local("New"));
    list->created(local("New"), AM_FilesystemObserver::kDirectory);
    list->inconclusive(false);
    EXPECT_NE(folderAt(*list, "\\Local\\New"), nullptr) << "the domain folders were read again";
    EXPECT_TRUE(viewMan.saw("msg 72 0 Presets"));
}

// Counts the hooks a folder hears.
class HookFolder : public PresetFolder
{
public:
    using PresetFolder::PresetFolder;
    // Keeps the field numbers in the order heard, so the test can check both the value and that it
    // came once.
    void onMetaDataChanged(int32_t field) override { fields.push_back(field); }
    void onFolderTreeChanged(int32_t) override { ++treeChanges; }
    void onRecountAll() override { ++recounts; }
    std::vector<int32_t> fields;
    int treeChanges = 0;
    int recounts = 0;
};

TEST_F(FileSystemNotices, HooksReachEveryFolder)
{
    auto* hooks =
        static_cast<HookFolder*>(list->getRoot()->addChild(std::make_unique<HookFolder>("H")));
    AM_Presets::Database none(":memory:");
    list->metaDataChanged(none, 7);
    list->tagsChanged(none);
    list->countsChanged(none);
    // Setting the preference is enough to reach the folders' tree hook, with no call on the list
    // itself. It is one of the two changes counted below.
    list->browserPreferences().showJunk().setValue(true);
    EXPECT_EQ(hooks->fields, (std::vector<int32_t>{7}));
    EXPECT_EQ(hooks->treeChanges, 2) << "marks changed, and the junk switch";
    EXPECT_EQ(hooks->recounts, 1);
}

} // namespace
