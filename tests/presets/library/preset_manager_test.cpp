// The preset manager over a real data folder and real database files: the
// patch library's tree, databases shared in the process, the legacy file,
// the failures, the file-system lists and their first selection, the module
// names and the SQLite log filter.
#include "LibraryRig.h"

#include "platform/AM_DialogService.h"
#include "presetdb/AM_Sqlite.h"
#include "presets/library/AM_ModuleNames.h"
#include "presets/library/AM_PresetManager.h"
#include "support/LogCapture.h"
#include "support/NamedPipe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using qxr_test::LogCapture;
namespace stdfs = std::filesystem;

namespace
{

class PresetManager : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        AM_Platform::setDialogService(&dialogs);
    }
    void TearDown() override
    {
        AM_Platform::setDialogService(nullptr);
        LibraryTest::TearDown();
    }
    std::unique_ptr<ModulePresetList> library()
    {
        auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        return list;
    }
    std::string databaseFile() const
    {
        return dataFolder + "/PresetDatabase/QuintarXR_Presets.presetsdb";
    }
    // Makes the preset database afresh through a manager of its own, whose
    // list's scan settles, and answers the first page (counted from 1) of the
    // named table or index in it.
    int64_t freshDatabaseRootPage(const std::string& name)
    {
        stdfs::remove_all(dataFolder + "/PresetDatabase");
        stdfs::create_directories(dataFolder + "/PresetDatabase");
        {
            AM_PresetManagerImpl earlier;
            settle(*earlier.createModulePresetList(viewMan, "Presets", "main", 0, 64));
        }
        const auto connection = AM_Sqlite::openDatabase(databaseFile());
        return AM_Sqlite::queryInt64(connection, "SELECT rootpage FROM sqlite_master WHERE name='" +
                                                     name + "';");
    }

    AM_Platform::ScriptedDialogService dialogs;
    AM_PresetManagerImpl manager;
};

TEST_F(PresetManager, ThePatchLibraryTreeHasItsFoldersInOrder)
{
    writeScripts();
    touch(local("Bass/Fat.qxp"));
    stdfs::create_directories(user("Mine"));
    auto list = library();
    ASSERT_NE(list->getRoot(), nullptr);
    EXPECT_EQ(treeText(*list->getRoot()), "0 - \\\n"
                                          "1 - Local\n"
                                          "2 - Bass\n"
                                          "1 - User\n"
                                          "2 - Mine\n"
                                          "1 - Search History\n"
                                          "1 - Saved Searches\n"
                                          "1 - Bank\n"
                                          "2 - [no Bank]\n"
                                          "1 - Favourites\n"
                                          "2 - Favourite 1\n"
                                          "2 - Favourite 2\n"
                                          "2 - Favourite 3\n"
                                          "2 - Favourite 4\n"
                                          "1 - Junk\n"
                                          "1 - Tags\n"
                                          "2 - Categories\n"
                                          "3 - Bass\n"
                                          "4 - Bass\n"
                                          "4 - Synth Bass\n"
                                          "4 - Sub Bass\n"
                                          "3 - Lead\n"
                                          "4 - Lead\n"
                                          "4 - Soft Lead\n"
                                          "2 - Features\n"
                                          "3 - Mono\n"
                                          "3 - Poly\n"
                                          "2 - Character\n"
                                          "3 - Bright\n"
                                          "3 - Dark\n"
                                          "3 - Warm\n"
                                          "3 - Cold\n"
                                          "2 - [no Tags]\n"
                                          "1 - Author\n"
                                          "2 - [no Author]\n");
    EXPECT_EQ(list->selectedFolderPath, "\\Local");
    EXPECT_FALSE(list->databaseBusy);
    PresetFolder* tags = folderAt(*list, "\\Tags");
    EXPECT_FALSE(tags->isShown(true));
    EXPECT_TRUE(folderAt(*list, "\\Tags\\Character")->isShown(true));
    EXPECT_FALSE(folderAt(*list, "\\Tags\\Features")->isShown(true));
    EXPECT_FALSE(folderAt(*list, "\\Local")->isShown(true));
    EXPECT_TRUE(viewMan.hasTimerTask(list.get()));
    EXPECT_EQ(stdfs::exists(databaseFile()), true);
}

TEST_F(PresetManager, OnlyTheFavouritesGroupMeansNoTagsFolderAndDuplicatesOnRequest)
{
    viewMan.paths[3] = dataFolder + "/Scripts";
    ASSERT_TRUE(
        qxr_test::writeFile(dataFolder + "/Scripts/QuintarXR_Presets.tags", "Favourites: 3\n"));
    viewMan.setPreference("PresetBrowser", "Duplicate Names Folder", "YES", 0, 1, false);
    auto list = library();
    std::vector<std::string> top;
    for (const PresetFolder* folder : list->getRoot()->getChildren())
        top.push_back(folder->getNameRef());
    EXPECT_EQ(top,
              (std::vector<std::string>{"Local", "User", "Search History", "Saved Searches", "Bank",
                                        "Favourites", "Junk", "Author", "Duplicate Names"}));
    EXPECT_FALSE(list->isTagInspectorShown()) << "fewer than two tag groups";
}

TEST_F(PresetManager, TwoEditorsShareOneDatabaseObject)
{
    writeScripts();
    auto first = library();
    qxr_library::LibraryViewManRecorder secondEditor{engine};
    secondEditor.paths = viewMan.paths;
    auto second = manager.createModulePresetList(secondEditor, "Presets", "main", 0, 64);
    EXPECT_EQ(first->getDatabase(), second->getDatabase());
    EXPECT_EQ(manager.databaseCount(), 1u);
    EXPECT_EQ(first->getDatabase()->impl().delegates().size(), 2u);
    second.reset();
    EXPECT_EQ(first->getDatabase()->impl().delegates().size(), 1u);
}

TEST_F(PresetManager, TheLegacyDatabaseIsRenamedOnceAndKeepsItsContent)
{
    writeScripts();
    touch(local("Old.qxp"));
    {
        AM_PresetManagerImpl earlier;
        auto list = earlier.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        ASSERT_TRUE(list->getDatabase()->impl().presetIDForFile(local("Old.qxp")));
    }
    stdfs::rename(databaseFile(), dataFolder + "/PresetDatabase/QuintarXR_Presets.db");
    stdfs::remove(local("Old.qxp"));
    // No scan at the start: what the database holds is what the old file held.
    viewMan.setPreference("PresetBrowser", "Scan On Startup", "NO", 0, 1, false);
    auto list = library();
    EXPECT_TRUE(stdfs::exists(databaseFile()));
    EXPECT_FALSE(stdfs::exists(dataFolder + "/PresetDatabase/QuintarXR_Presets.db"));
    EXPECT_TRUE(list->getDatabase()->impl().presetIDForFile(local("Old.qxp")))
        << "the old rows came along";
}

TEST_F(PresetManager, WithoutAScriptsFolderTheLibraryHasNoTree)
{
    auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
    EXPECT_EQ(list->getRoot(), nullptr);
    EXPECT_EQ(list->getDatabase(), nullptr);
    EXPECT_EQ(list->maxNameLength, 64u);
}

TEST_F(PresetManager, WithoutADataFolderNothingIsFound)
{
    AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR", "DataPath",
                                  root.file("nowhere/QuintarXR.data"));
    viewMan.paths[3] = root.file("Scripts");
    LogCapture log;
    auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
    EXPECT_TRUE(log.contains("AM_View_Interface::scanPresetFolders createDomainFolder failed"));
    EXPECT_TRUE(log.contains("Failed to initialize the database"));
    ASSERT_NE(list->getRoot(), nullptr);
    EXPECT_EQ(list->getRoot()->numChildren(), 0u);
    EXPECT_EQ(list->getDatabase(), nullptr);
}

TEST_F(PresetManager, ADamagedDatabaseGivesABoxAndAMemoryDatabase)
{
    writeScripts();
    stdfs::create_directories(databaseFile());
    LogCapture log;
    auto list = library();
    ASSERT_NE(list->getDatabase(), nullptr);
    EXPECT_EQ(list->getDatabase()->impl().path(), ":memory:");
    EXPECT_TRUE(log.contains("ERROR: Preset Database damaged at " + databaseFile())) << log.text();
    const auto questions = dialogs.questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].message.title, "Preset Database damaged");
    EXPECT_NE(questions[0].message.text.find("The file is left as it is."), std::string::npos);
    EXPECT_NE(questions[0].message.text.find("path: " + databaseFile() + ", error: "),
              std::string::npos);
    EXPECT_TRUE(stdfs::is_directory(databaseFile()));
    EXPECT_NE(folderAt(*list, "\\Local"), nullptr) << "the library still works";

    // The audio side's list and the editor's meet the file in one start:
    // one box, one database in memory.
    auto second = library();
    EXPECT_EQ(second->getDatabase(), list->getDatabase());
    EXPECT_EQ(dialogs.questions().size(), 1u);
}

// A file SQLite opens whose pages are damaged (the open itself meets them):
// the same box and a database in memory over the same folders, whose scan
// lists every preset; the file is left as it is, and a second editor shares
// that database without a second box.
TEST_F(PresetManager, ADatabaseDamagedInsideGivesABoxAndAMemoryDatabase)
{
    writeScripts();
    touch(local("Bass/Fat.qxp"));
    touch(user("Mine/Own.qxp"));
    struct Case
    {
        const char* name;
        bool wholeFile;   // every page after the first, else the globals row's page
        bool lockedFirst; // another process holds the file at the first try
    };
    for (const Case& c :
         {Case{"the globals page", false, false}, Case{"every page but the first", true, false},
          Case{"the globals page, locked at first", false, true}})
    {
        SCOPED_TRACE(c.name);
        const int64_t page = freshDatabaseRootPage("globals");
        std::string bytes = qxr_test::readFile(databaseFile());
        constexpr size_t kPage = 4096;
        ASSERT_GT(bytes.size(), static_cast<size_t>(page) * kPage);
        const size_t from = c.wholeFile ? kPage : static_cast<size_t>(page - 1) * kPage;
        const size_t to = c.wholeFile ? bytes.size() : static_cast<size_t>(page) * kPage;
        for (size_t k = from; k < to; ++k)
            bytes[k] = static_cast<char>('j' + k % 7);
        ASSERT_TRUE(qxr_test::writeFile(databaseFile(), bytes));

        AM_PresetManagerImpl manager;
        const size_t boxesBefore = dialogs.questions().size();
        LogCapture log;
        std::optional<AM_Sqlite::Connection> other;
        if (c.lockedFirst)
        {
            other = AM_Sqlite::openDatabase(databaseFile());
            AM_Sqlite::execute(*other, "BEGIN EXCLUSIVE;");
        }
        auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        if (other)
        {
            viewMan.tick();
            EXPECT_TRUE(log.contains("is locked by another process")) << log.text();
            EXPECT_EQ(dialogs.questions().size(), boxesBefore) << "a lock is no damage";
            AM_Sqlite::execute(*other, "COMMIT;");
            other.reset();
            viewMan.tick();
        }
        settle(*list);
        ASSERT_NE(list->getDatabase(), nullptr) << log.text();
        EXPECT_EQ(list->getDatabase()->impl().path(), ":memory:") << log.text();
        EXPECT_TRUE(log.contains("ERROR: Preset Database damaged at " + databaseFile()))
            << log.text();
        const auto questions = dialogs.questions();
        ASSERT_EQ(questions.size(), boxesBefore + 1);
        EXPECT_EQ(questions.back().message.title, "Preset Database damaged");
        EXPECT_FALSE(list->databaseBusy);
        EXPECT_EQ(list->getDatabase()->impl().state(), AM_Presets::Ready);
        EXPECT_TRUE(list->getDatabase()->impl().presetIDForFile(local("Bass/Fat.qxp")));
        EXPECT_TRUE(list->getDatabase()->impl().presetIDForFile(user("Mine/Own.qxp")));
        EXPECT_NE(folderAt(*list, "\\Favourites"), nullptr) << "the category folders are there";
        EXPECT_EQ(qxr_test::readFile(databaseFile()), bytes) << "the file is left alone";

        qxr_library::LibraryViewManRecorder secondEditor{engine};
        secondEditor.paths = viewMan.paths;
        auto second = manager.createModulePresetList(secondEditor, "Presets", "main", 0, 64);
        settle(*second);
        EXPECT_EQ(second->getDatabase(), list->getDatabase()) << "shared, without a second box";
        EXPECT_EQ(dialogs.questions().size(), boxesBefore + 1);
        second.reset();
        list.reset();
    }
}

// Two editors meet a damaged file that another process keeps locked at
// first: whichever editor's open gets through first finds the damage and
// the library goes on in memory; the other editor, still waiting for the
// lock or opening once it is free, takes that database in memory too, with
// one box, and both browsers tick and list the presets.
TEST_F(PresetManager, TwoEditorsWaitingOnADamagedLockedFileShareOneMemoryDatabase)
{
    writeScripts();
    touch(local("Bass/Fat.qxp"));
    for (const bool secondWaitsToo : {false, true})
    {
        SCOPED_TRACE(secondWaitsToo ? "both wait for the lock" : "the second opens after it");
        const int64_t page = freshDatabaseRootPage("globals");
        std::string bytes = qxr_test::readFile(databaseFile());
        constexpr size_t kPage = 4096;
        for (size_t k = static_cast<size_t>(page - 1) * kPage;
             k < static_cast<size_t>(page) * kPage; ++k)
            bytes[k] = static_cast<char>('j' + k % 7);
        ASSERT_TRUE(qxr_test::writeFile(databaseFile(), bytes));

        AM_PresetManagerImpl manager;
        const size_t boxesBefore = dialogs.questions().size();
        std::optional<AM_Sqlite::Connection> other = AM_Sqlite::openDatabase(databaseFile());
        AM_Sqlite::execute(*other, "BEGIN EXCLUSIVE;");
        auto first = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        qxr_library::LibraryViewManRecorder secondEditor{engine};
        secondEditor.paths = viewMan.paths;
        std::unique_ptr<ModulePresetList> second;
        if (secondWaitsToo)
            second = manager.createModulePresetList(secondEditor, "Presets", "main", 0, 64);
        AM_Sqlite::execute(*other, "COMMIT;");
        other.reset();
        if (secondWaitsToo)
            secondEditor.tick();
        else
            second = manager.createModulePresetList(secondEditor, "Presets", "main", 0, 64);
        settle(*second);
        viewMan.tick();
        settle(*first);
        secondEditor.tick();
        ASSERT_NE(first->getDatabase(), nullptr);
        EXPECT_EQ(first->getDatabase(), second->getDatabase());
        EXPECT_EQ(first->getDatabase()->impl().path(), ":memory:");
        EXPECT_EQ(dialogs.questions().size(), boxesBefore + 1);
        for (ModulePresetList* list : {first.get(), second.get()})
        {
            EXPECT_FALSE(list->databaseBusy);
            EXPECT_EQ(list->getDatabase()->impl().state(), AM_Presets::Ready);
        }
        EXPECT_TRUE(first->getDatabase()->impl().presetIDForFile(local("Bass/Fat.qxp")));
        second.reset();
        viewMan.tick();
        first.reset();
    }
}

// A file whose damage only the scan's store meets (the page of the preset
// rows, of their tags or of an index overwritten): the store fails, and
// where the browser went on with the old rows without a word, the box now
// says that the file is damaged and what to do. The browser stays usable
// and the file is left as it is.
TEST_F(PresetManager, AScanThatCannotBeStoredInADamagedFileGivesABox)
{
    writeScripts();
    for (int i = 0; i < 60; ++i)
        touch(local("Bass/P" + std::to_string(i) + ".qxp"),
              "/*@Meta\nAuthor:\n'Me'\n*/\n#AM=QuintarXR\n");
    for (const char* damaged : {"presets", "tagMap", "idx", "dirCache"})
    {
        SCOPED_TRACE(damaged);
        const int64_t page = freshDatabaseRootPage(damaged);
        std::string bytes = qxr_test::readFile(databaseFile());
        constexpr size_t kPage = 4096;
        ASSERT_GE(bytes.size(), static_cast<size_t>(page) * kPage);
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * kPage),
                  bytes.begin() + static_cast<std::ptrdiff_t>(page * kPage), 'j');
        ASSERT_TRUE(qxr_test::writeFile(databaseFile(), bytes));

        AM_PresetManagerImpl manager;
        const size_t boxesBefore = dialogs.questions().size();
        LogCapture log;
        auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        viewMan.tick();
        EXPECT_TRUE(log.contains("preset scan not stored")) << log.text();
        EXPECT_TRUE(log.contains("ERROR: Preset Database damaged at " + databaseFile()))
            << log.text();
        const auto questions = dialogs.questions();
        ASSERT_EQ(questions.size(), boxesBefore + 1) << "one box for the failed scan";
        EXPECT_EQ(questions.back().message.title, "Preset Database damaged");
        EXPECT_NE(questions.back().message.text.find("cannot be stored"), std::string::npos);
        EXPECT_NE(questions.back().message.text.find("quit, move the file away and start again"),
                  std::string::npos);
        EXPECT_EQ(questions.back().message.text.find('\n'), std::string::npos)
            << "the check's finding on one line";
        EXPECT_FALSE(list->databaseBusy);
        EXPECT_EQ(list->getDatabase()->impl().state(), AM_Presets::Ready);
        EXPECT_EQ(qxr_test::readFile(databaseFile()).substr(0, bytes.size()), bytes);
    }
}

// A tags database that cannot be read (damaged as users meet it) is built
// again from the definition text at the next start: the tag folders are
// there, and the presets are scanned against the tags once more and keep
// theirs, without a line per preset about tags missing from the definitions.
TEST_F(PresetManager, AnUnreadableTagsDatabaseIsBuiltAgain)
{
    const std::string tagsDatabase = writeScripts() + "/QuintarXR_Presets.tagsdb";
    touch(local("Bass/Fat.qxp"), "/*@Meta\nCategories:\n'Bass: Synth Bass'\nFeatures:\n'Mono'\n*/\n"
                                 "#AM=QuintarXR\n");
    const auto damages = std::vector<std::pair<const char*, std::function<void(std::string&)>>>{
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a page overwritten",
         [](std::string& b) { std::fill(b.begin() + 4096, b.begin() + 8192, 'j'); }},
        {"zero bytes", [](std::string& b) { b.clear(); }},
        {"another file", [](std::string& b) { b = "\x89PNG\r\n\x1a\n" + std::string(600, 'p'); }},
    };
    for (const auto& [name, damage] : damages)
    {
        SCOPED_TRACE(name);
        stdfs::remove_all(dataFolder + "/PresetDatabase");
        stdfs::remove(tagsDatabase);
        {
            AM_PresetManagerImpl earlier;
            settle(*earlier.createModulePresetList(viewMan, "Presets", "main", 0, 64));
        }
        std::string bytes = qxr_test::readFile(tagsDatabase);
        ASSERT_GT(bytes.size(), 8192u);
        damage(bytes);
        ASSERT_TRUE(qxr_test::writeFile(tagsDatabase, bytes));

        AM_PresetManagerImpl manager;
        LogCapture log;
        auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        auto& impl = list->getDatabase()->impl();
        EXPECT_GT(impl.tagModel().groups.size(), 1u) << log.text();
        EXPECT_NE(folderAt(*list, "\\Tags\\Categories\\Bass\\Synth Bass"), nullptr);
        EXPECT_FALSE(log.contains("not in definition file")) << log.text();
        const auto id = impl.presetIDForFile(local("Bass/Fat.qxp"));
        ASSERT_TRUE(id);
        const auto meta = impl.presetMetaData(*id);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->tags.size(), 2u) << "a category and a feature";
        EXPECT_NE(qxr_test::readFile(tagsDatabase), bytes);
        EXPECT_FALSE(list->databaseBusy);
    }
}

// Another process (here another connection) keeps the database file locked
// in a write transaction: the list shows its folders without a box, each
// tick tries again without waiting, and the tick after the lock goes opens
// the database and fills the tree. Both a database in write-ahead mode and a
// new file still in the rollback journal (locked before the first pragma).
TEST_F(PresetManager, ALockedDatabaseIsOpenedAtTheTickAfterItIsFreed)
{
    writeScripts();
    touch(local("Bass/Fat.qxp"));
    const auto topNames = [](ModulePresetList& list)
    {
        std::vector<std::string> top;
        for (const PresetFolder* folder : list.getRoot()->getChildren())
            top.push_back(folder->getNameRef());
        return top;
    };
    for (const bool existing : {true, false})
    {
        SCOPED_TRACE(existing ? "write-ahead database" : "new file");
        stdfs::remove_all(dataFolder + "/PresetDatabase");
        stdfs::create_directories(dataFolder + "/PresetDatabase");
        if (existing)
        {
            AM_PresetManagerImpl earlier;
            settle(*earlier.createModulePresetList(viewMan, "Presets", "main", 0, 64));
        }
        const auto other = AM_Sqlite::openDatabase(databaseFile());
        AM_Sqlite::execute(other, "BEGIN EXCLUSIVE; CREATE TABLE IF NOT EXISTS held(a);");

        AM_PresetManagerImpl locked;
        LogCapture log;
        auto list = locked.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        ASSERT_NE(list->getRoot(), nullptr);
        EXPECT_EQ(topNames(*list), (std::vector<std::string>{"Local", "User"}));
        EXPECT_TRUE(log.contains("WARNING: preset database '" + databaseFile() +
                                 "' is locked by another process"))
            << log.text();
        EXPECT_TRUE(dialogs.questions().empty()) << "a lock is no failure";
        EXPECT_EQ(list->selectedFolderPath, "\\Local");
        ASSERT_NE(list->getDatabase(), nullptr);
        EXPECT_EQ(list->getDatabase()->impl().path(), databaseFile());

        viewMan.tick();
        EXPECT_EQ(topNames(*list).size(), 2u) << "still locked";

        AM_Sqlite::execute(other, "COMMIT;");
        viewMan.tick();
        settle(*list);
        EXPECT_EQ(topNames(*list),
                  (std::vector<std::string>{"Local", "User", "Search History", "Saved Searches",
                                            "Bank", "Favourites", "Junk", "Tags", "Author"}));
        EXPECT_TRUE(list->getDatabase()->impl().presetIDForFile(local("Bass/Fat.qxp")));
        EXPECT_FALSE(list->databaseBusy);
        EXPECT_EQ(list->getDatabase()->impl().state(), AM_Presets::Ready);
        EXPECT_EQ(AM_Sqlite::journalMode(list->getDatabase()->impl().connection()),
                  AM_Sqlite::JournalMode::WAL);
        EXPECT_TRUE(log.contains("opened after it was locked")) << log.text();
        EXPECT_TRUE(dialogs.questions().empty());
    }
}

TEST_F(PresetManager, TheManagerTellsItsListsWhenItCloses)
{
    writeScripts();
    auto closing = std::make_unique<AM_PresetManagerImpl>();
    auto list = closing->createModulePresetList(viewMan, "Presets", "main", 0, 64);
    settle(*list);
    closing.reset();
    EXPECT_EQ(list->getDatabase(), nullptr);
}

TEST_F(PresetManager, AFileSystemListSelectsAFactoryFolderWithPresets)
{
    const std::string modules = dataFolder + "/Modules/Osc";
    touch(modules + "/Alpha/A.qxp");
    touch(modules + "/Factory Bass/B.qxp");
    touch(modules + "/Factory Empty/readme.txt");
    auto list = manager.createModulePresetList(viewMan, "Osc 2", "Osc2", 2, 32);
    ASSERT_NE(list->getRoot(), nullptr);
    EXPECT_EQ(list->getDatabase(), nullptr);
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Factory Bass");
    EXPECT_EQ(registeredModuleShortName("Osc"), std::optional<std::string>("Osc"));

    touch(modules + "/Top.qxp");
    auto again = manager.createModulePresetList(viewMan, "Osc 1", "Osc1", 2, 32);
    EXPECT_EQ(again->selectedFolderPath, "\\Local") << "Local holds presets itself";
}

TEST_F(PresetManager, TheTuningListListsTuningFiles)
{
    touch(dataFolder + "/Tunefiles/Just.tun", "[Tuning]\n");
    touch(dataFolder + "/Tunefiles/Other.qxp");
    auto list = manager.createModulePresetList(viewMan, "Tuning", "Tune", 4, 32);
    EXPECT_EQ(names(list->getItems()), (std::vector<std::string>{"Just"}));
}

TEST(PresetManagerNames, ModuleNamesAndRealNativeFiles)
{
    struct Case
    {
        const char* instance;
        const char* type;
        const char* base;
    };
    const Case cases[] = {{"Amp Envelope", "Envelope", "Amp Envelope"},
                          {"Mod Envelope 2", "Envelope", "Mod Envelope 2"},
                          {"Osc 12/B", "Osc", "Osc 12"},
                          {"Presets", "Presets", "Presets"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(getModuleLongName(c.instance), c.type) << c.instance;
        EXPECT_EQ(getModuleBaseName(c.instance), c.base) << c.instance;
    }
    EXPECT_TRUE(isRealNativePresetFile("/x/Lead.qxp"));
    EXPECT_FALSE(isRealNativePresetFile("/x/._Lead.qxp"));
    EXPECT_FALSE(isRealNativePresetFile("/x/Lead.fxp"));
}

TEST(PresetManagerNames, TheFirstRegisteredShortNameWins)
{
    registerModuleNames("First", "Twice Named");
    registerModuleNames("Second", "Twice Named");
    EXPECT_EQ(registeredModuleShortName("Twice Named"), std::optional<std::string>("First"));
}

TEST(PresetManagerSqliteLog, NoticesAndAutoIndexWarningsStayOutOfTheLog)
{
    LogCapture log;
    AM_Sqlite::logSqliteMessage(nullptr, 283, "recovered frames");
    AM_Sqlite::logSqliteMessage(nullptr, 284, "automatic index");
    EXPECT_EQ(log.text(), "");
    AM_Sqlite::logSqliteMessage(nullptr, 17, "schema changed");
    EXPECT_TRUE(log.contains("sqlite log: (17) schema changed\n"));
    AM_PresetManager::getInstance();
}

// SQLite reports a damaged database at every statement that meets it, and
// the editor's timer meets it at every tick: a text it logged a moment ago
// is not logged again, so that the log file (of a bounded number of
// messages) is not filled with it.
TEST(PresetManagerSqliteLog, ARepeatedMessageIsLoggedOnce)
{
    LogCapture log;
    for (int tick = 0; tick < 40; ++tick)
    {
        AM_Sqlite::logSqliteMessage(nullptr, 11, "database corruption at line 1956 of [test]");
        AM_Sqlite::logSqliteMessage(nullptr, 11, "statement aborts at 2: [SELECT 1;] malformed");
    }
    AM_Sqlite::logSqliteMessage(nullptr, 1, "no such table: main.other");
    std::vector<std::string> lines;
    for (const std::string& line : qxr_test::linesOf(log.text()))
        if (!line.empty())
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "sqlite log: (11) database corruption at line 1956 of [test]",
                         "sqlite log: (11) statement aborts at 2: [SELECT 1;] malformed",
                         "sqlite log: (1) no such table: main.other"}));
}

} // namespace

// A file whose globals row cannot be read (the row gone, or a column of it
// missing, as an older or foreign program may leave it) gives the same box
// and the database in memory as a damaged file, where the browser showed
// "updating database..." for ever or listed nothing; the file is left as it
// is, and a second editor shares the database in memory without a box.
TEST_F(PresetManager, ADatabaseWhoseGlobalsCannotBeReadGivesABoxAndAMemoryDatabase)
{
    writeScripts();
    touch(local("Bass/Fat.qxp"));
    for (const char* change : {"DELETE FROM globals;", "ALTER TABLE globals DROP COLUMN scan;"})
    {
        SCOPED_TRACE(change);
        freshDatabaseRootPage("globals");
        {
            const auto connection = AM_Sqlite::openDatabase(databaseFile());
            AM_Sqlite::execute(connection, change);
        }
        const std::string bytes = qxr_test::readFile(databaseFile());
        AM_PresetManagerImpl manager;
        const size_t boxesBefore = dialogs.questions().size();
        LogCapture log;
        auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        ASSERT_NE(list->getDatabase(), nullptr) << log.text();
        EXPECT_EQ(list->getDatabase()->impl().path(), ":memory:") << log.text();
        EXPECT_FALSE(list->databaseBusy) << "no \"updating database...\"";
        EXPECT_EQ(list->getDatabase()->impl().state(), AM_Presets::Ready);
        EXPECT_TRUE(list->getDatabase()->impl().presetIDForFile(local("Bass/Fat.qxp")));
        const auto questions = dialogs.questions();
        ASSERT_EQ(questions.size(), boxesBefore + 1) << log.text();
        EXPECT_EQ(questions.back().message.title, "Preset Database damaged");
        EXPECT_NE(questions.back().message.text.find("the globals row cannot be read"),
                  std::string::npos)
            << questions.back().message.text;
        EXPECT_EQ(qxr_test::readFile(databaseFile()), bytes) << "the file is left alone";

        qxr_library::LibraryViewManRecorder secondEditor{engine};
        secondEditor.paths = viewMan.paths;
        auto second = manager.createModulePresetList(secondEditor, "Presets", "main", 0, 64);
        settle(*second);
        EXPECT_EQ(second->getDatabase(), list->getDatabase());
        EXPECT_EQ(dialogs.questions().size(), boxesBefore + 1);
    }
}

// The skin's Scripts folder with named pipes under the names of the NKS map
// and of its predefined searches (a sync tool's leftovers): the browser
// opens without waiting on them, with the tags of the definition and
// without the searches, where it waited for a program to write into them.
TEST_F(PresetManager, NamedPipesForTheTagFilesDoNotHoldTheBrowser)
{
    for (const char* pipe : {"/QuintarXR.nksmap", "/QuintarXR_PredefinedSearches.json"})
    {
        SCOPED_TRACE(pipe);
        const std::string scripts = writeScripts();
        stdfs::remove_all(dataFolder + "/PresetDatabase");
        stdfs::remove(scripts + "/QuintarXR_Presets.tagsdb");
        stdfs::remove(scripts + pipe);
        ASSERT_TRUE(qxr_test::makeNamedPipe(scripts + pipe));
        AM_PresetManagerImpl manager;
        LogCapture log;
        std::unique_ptr<ModulePresetList> list;
        EXPECT_TRUE(qxr_test::endsWithoutAWriter(
            scripts + pipe,
            [&] { list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64); }));
        ASSERT_NE(list, nullptr);
        settle(*list);
        ASSERT_NE(list->getDatabase(), nullptr) << log.text();
        EXPECT_NE(folderAt(*list, "\\Tags\\Categories\\Bass\\Synth Bass"), nullptr) << log.text();
        EXPECT_TRUE(log.contains("not a regular file")) << log.text();
        stdfs::remove(scripts + pipe);
    }
}

// The globals row of the open database made unreadable by another program
// (the row deleted, or the scan column dropped): where every tick took that
// for another process's scan and the browser said "updating database..."
// for ever, the browser goes on with what the file holds and one box says
// that the file is damaged and what to do.
TEST_F(PresetManager, GlobalsUnreadableWhileOpenEndInTheDamagedBoxNotInUpdating)
{
    writeScripts();
    touch(local("Bass/Fat.qxp"));
    for (const char* change : {"DELETE FROM globals;", "ALTER TABLE globals DROP COLUMN scan;"})
    {
        SCOPED_TRACE(change);
        stdfs::remove_all(dataFolder + "/PresetDatabase");
        AM_PresetManagerImpl manager;
        auto list = manager.createModulePresetList(viewMan, "Presets", "main", 0, 64);
        settle(*list);
        ASSERT_FALSE(list->databaseBusy);
        const size_t boxesBefore = dialogs.questions().size();
        {
            const auto other = AM_Sqlite::openDatabase(databaseFile());
            AM_Sqlite::execute(other, change);
        }
        LogCapture log;
        for (int tick = 0; tick < 4; ++tick)
            viewMan.tick();
        EXPECT_FALSE(list->databaseBusy) << log.text();
        EXPECT_EQ(list->getDatabase()->impl().state(), AM_Presets::Ready);
        const auto questions = dialogs.questions();
        ASSERT_EQ(questions.size(), boxesBefore + 1) << "one box, not one a tick";
        EXPECT_EQ(questions.back().message.title, "Preset Database damaged");
        EXPECT_NE(questions.back().message.text.find("its state cannot be read"),
                  std::string::npos);
        EXPECT_NE(folderAt(*list, "\\Local\\Bass"), nullptr);
    }
}
