// Navigation, folder rows and rescans over a real database: next and
// previous across folders with the wrap-around, from a current preset
// marked as junk, and from the preset file of a MIDI program after a
// program change, the current preset named without its ID in a database
// folder, the search item folder's messages, finding items, the folder rows
// with and without "Junk", the budgeted recount and its states, the
// generational save name, the stored sound, two instances that share one
// database file, and two instances in one process whose browsers share one
// database object.
#include "FileOpsRig.h"

#include "AudioModulesFrame/MidiProgramFiles.h"
#include "presetdb/AM_SearchItem.h"
#include "presetdb/AM_SearchLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace stdfs = std::filesystem;

namespace
{

class Navigation : public qxr_test::FileOpsTest
{
protected:
    void SetUp() override
    {
        FileOpsTest::SetUp();
        for (const char* file :
             {"Bass/A.qxp", "Bass/B.qxp", "Keys/K.qxp", "Pads/P1.qxp", "Pads/P2.qxp"})
            touch(local(file));
        stdfs::create_directories(local("Empty"));
        touch(user("U.qxp"));
    }
    void load(const std::string& treePath, const std::string& file)
    {
        ASSERT_TRUE(list->loadPreset(*item(treePath, file)));
    }
    std::string current() const { return list->currentPresetFolder + "|" + list->currentName; }
};

TEST_F(Navigation, NextWalksIntoTheFollowingFoldersAndWrapsToLocal)
{
    library();
    load("\\Local\\Bass", "A.qxp");
    struct Step
    {
        int32_t result;
        const char* now;
    };
    // Empty has no presets and is passed over; User follows Local.
    const Step steps[] = {
        {1, "\\Local\\Bass|B"},  {0, "\\Local\\Keys|K"}, {0, "\\Local\\Pads|P1"},
        {1, "\\Local\\Pads|P2"}, {0, "\\User|U"},
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(list->selectNextPreset(), step.result);
        EXPECT_EQ(current(), step.now);
    }
    // The category folders follow User: the walk goes on into the first of
    // them that lists a preset, and from the end of the last one rounds to
    // "Local".
    PresetFolder* following = fileFolder("\\User")->nextFolder(true);
    while (following && following->listPresets().empty())
        following = following->nextFolder(true);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(list->selectNextPreset(), 0);
    EXPECT_EQ(list->getSelectedFolder(), following) << following->getTreePath();
    int32_t result = 0;
    for (int step = 0; step < 100 && result != -1; ++step)
        result = list->selectNextPreset();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(current(), "\\Local\\Bass|A");
}

TEST_F(Navigation, PreviousMirrorsAndWrapsToTheEnd)
{
    library();
    load("\\Local\\Pads", "P1.qxp");
    EXPECT_EQ(list->selectPreviousPreset(), 0) << "the last (only) item of Keys";
    EXPECT_EQ(current(), "\\Local\\Keys|K");
    EXPECT_EQ(list->selectPreviousPreset(), 1);
    EXPECT_EQ(current(), "\\Local\\Bass|B");
    EXPECT_EQ(list->selectPreviousPreset(), 0);
    EXPECT_EQ(list->selectPreviousPreset(), -1) << "wrapped to the end";
    EXPECT_EQ(current(), "\\User|U");
}

// Going through presets and marking the bad ones as junk hides each from
// its list; the next step goes on from the place the hidden preset had, not
// from the start of the library.
TEST_F(Navigation, TheStepsGoOnFromACurrentPresetMarkedAsJunk)
{
    for (const char* file : {"Pads/P3.qxp", "Pads/P4.qxp"})
        touch(local(file));
    library();
    struct Case
    {
        const char* junked;
        bool next;
        int32_t result;
        const char* now;
    };
    const Case cases[] = {
        {"P2.qxp", true, 1, "\\Local\\Pads|P3"},
        {"P3.qxp", false, 1, "\\Local\\Pads|P2"},
        {"P4.qxp", true, 0, "\\User|U"}, // the last one: into the next folder
    };
    for (const Case& c : cases)
    {
        load("\\Local\\Pads", c.junked);
        const int64_t junked = *list->currentPresetID;
        list->setFavouriteMark({item("\\Local\\Pads", c.junked)}, 0);
        ASSERT_EQ(list->findCurrentItem().first, nullptr) << "hidden: " << c.junked;
        EXPECT_EQ(c.next ? list->selectNextPreset() : list->selectPreviousPreset(), c.result)
            << c.junked;
        EXPECT_EQ(current(), c.now) << c.junked;
        db().setFavouriteMark(junked, -1);
    }
}

// A module preset dropped on its saver loads from its file: the steps go on
// from that file in the folder that shows it, not from the preset loaded
// before, and from the start of the library for a file outside it.
TEST_F(Navigation, AModulePresetLoadedFromItsFileStepsOnFromThatFile)
{
    auto module = makeFileSystemList(ModulePresetList::kModeModule, local());
    module->selectFolder(folderAt(*module, "\\Local\\Bass"), false);
    ASSERT_TRUE(module->loadPreset(*module->findItemByFullPath(local("Bass/A.qxp"))));
    const auto now = [&] { return module->currentPresetFolder + "|" + module->currentName; };
    struct Case
    {
        const char* file;
        bool next;
        const char* then;
    };
    const Case cases[] = {
        {"Pads/P1.qxp", true, "\\Local\\Pads|P2"},
        {"Pads/P2.qxp", false, "\\Local\\Pads|P1"},
        {"Keys/K.qxp", true, "\\Local\\Pads|P1"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(module->loadPresetFile(local(c.file))) << c.file;
        EXPECT_EQ(module->currentPresetID, std::nullopt) << c.file;
        c.next ? module->selectNextPreset() : module->selectPreviousPreset();
        EXPECT_EQ(now(), c.then) << c.file;
    }
    const std::string outside = trashHome.file("Solo.qxp");
    touch(outside);
    ASSERT_TRUE(module->loadPresetFile(outside));
    EXPECT_EQ(module->currentPresetFolder, "");
    module->selectNextPreset();
    EXPECT_EQ(now(), "\\Local\\Bass|A");
}

TEST_F(Navigation, NothingLoadsWhileTheDatabaseOpensAndNoFolderStartsAtLocal)
{
    library();
    db().setState(AM_Presets::Opening);
    EXPECT_EQ(list->selectNextPreset(), -1);
    EXPECT_EQ(list->selectPreviousPreset(), -1);
    EXPECT_FALSE(viewMan.saw("undo preset"));
    db().setState(AM_Presets::Ready);

    list->currentPresetFolder.clear();
    EXPECT_EQ(list->selectNextPreset(), -1);
    EXPECT_EQ(current(), "\\Local\\Bass|A");
}

// A MIDI program is named "bank:number stem" after the preset file it was
// made from, and its state holds that file's folder on disk. After a
// program change the steps go on from that file, however the name arrives:
// as the views' request with the native extension, or with the program
// file extension the VST 2 face gives.
TEST_F(Navigation, AfterAProgramChangeTheStepsGoOnFromTheProgramsFile)
{
    for (const char* file : {"MIDI Programs/Acid.qxp", "MIDI Programs/Deep.qxp"})
        touch(local(file));
    touch(local("MIDI Programs/Echo.fxp"), qxr_test::programFile("#AM=QuintarXR\n"));
    struct Case
    {
        const char* program;
        const char* extension;
        bool requested; // through the views' request, else set directly
        bool next;
        int32_t index;
        const char* now;
    };
    const Case cases[] = {
        {"0:1 Deep", "qxp", true, true, 2, "\\Local\\MIDI Programs|Echo"},
        {"0:1 Deep", "fxp", false, false, 0, "\\Local\\MIDI Programs|Acid"},
        {"0:2 Echo", "qxp", true, false, 1, "\\Local\\MIDI Programs|Deep"},
        {"0:0 Acid", "qxp", true, false, 0, "\\Local\\Keys|K"},
    };
    library();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.program) + (c.next ? " next" : " previous"));
        // Another preset was loaded by hand before.
        load("\\Local\\Pads", "P1.qxp");
        engine.find("PCore", "PFold")->text = local("MIDI Programs");
        engine.find("PCore", "PFile")->text = c.program;
        if (c.requested)
        {
            list->postPendingPreset(c.program, c.extension);
            viewMan.tick();
        }
        else
            list->setCurrentPreset(c.program, c.extension, std::nullopt);
        EXPECT_EQ(list->currentName, c.program) << "the header keeps the program's name";
        EXPECT_EQ(c.next ? list->selectNextPreset() : list->selectPreviousPreset(), c.index);
        EXPECT_EQ(current(), c.now);
    }
}

// A preset whose own name has a program's form is a preset like any other.
TEST_F(Navigation, APresetNamedLikeAProgramStepsByItsOwnName)
{
    for (const char* file : {"Odd/0:1 Deep.qxp", "Odd/Deep.qxp", "Odd/Zeta.qxp"})
        touch(local(file));
    library();
    load("\\Local\\Odd", "0:1 Deep.qxp");
    EXPECT_EQ(list->selectNextPreset(), 1);
    EXPECT_EQ(current(), "\\Local\\Odd|Deep");
    load("\\Local\\Odd", "0:1 Deep.qxp");
    engine.find("PCore", "PFold")->text = local("Odd");
    list->postPendingPreset("0:1 Deep", "qxp");
    viewMan.tick();
    EXPECT_EQ(list->selectNextPreset(), 1);
    EXPECT_EQ(current(), "\\Local\\Odd|Deep");
}

// An undo of a load, or a host's state, names the preset without its ID.
// Outside a file folder the name decides which preset is current; the ID of
// the preset loaded before is kept only while it has that name (a second
// "P1" lies in Keys).
TEST_F(Navigation, APresetNamedWithoutItsIDInADatabaseFolderIsTheOneOfThatName)
{
    touch(local("Keys/P1.qxp"));
    library();
    PresetFolder* bank = folderAt(*list, "\\Bank\\[no Bank]");
    ASSERT_NE(bank, nullptr);
    const auto load = [&](const std::string& path)
    {
        list->selectFolder(bank, false);
        PresetListItem* found = list->findItemByFullPath(path);
        ASSERT_NE(found, nullptr) << path;
        ASSERT_TRUE(list->loadPreset(*found));
    };
    struct Case
    {
        const char* name;
        std::string current; // the file of the current preset, empty for none
    };
    const Case cases[] = {
        {"A", local("Bass/A.qxp")},
        {"P1", local("Pads/P1.qxp")},
        {"Gone", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        load(local("Keys/K.qxp"));
        load(local("Pads/P1.qxp"));
        list->setCurrentPreset(c.name, "qxp", std::nullopt);
        if (c.current.empty())
        {
            EXPECT_FALSE(list->currentPresetID);
            continue;
        }
        EXPECT_EQ(list->currentPresetID, idOf(c.current));
        const PresetListItem* marked = list->findCurrentItem().first;
        ASSERT_NE(marked, nullptr);
        EXPECT_EQ(marked->getFullPath(), boost::filesystem::path(c.current));
    }
}

// A folder that stands for a search and lists one preset of the database.
class SearchResultFolder : public PresetFolder
{
public:
    SearchResultFolder(AM_Presets::Database::Impl& impl, int64_t presetID)
        : PresetFolder("Found"), impl(impl), presetID(presetID),
          item(std::make_shared<AM_Presets::SearchItem>())
    {
    }
    std::shared_ptr<AM_Presets::SearchItem> getSearchItem() const override { return item; }
    PresetListItems listPresets() override
    {
        PresetListItems listed;
        listed.emplace_back(impl.presetEntry(presetID), this);
        return listed;
    }

private:
    AM_Presets::Database::Impl& impl;
    int64_t presetID;
    std::shared_ptr<AM_Presets::SearchItem> item;
};

TEST_F(Navigation, TheEndOfASearchLeavesTheSearch)
{
    library();
    load("\\Local\\Pads", "P2.qxp");
    PresetFolder* found = list->getRoot()->addChild(
        std::make_unique<SearchResultFolder>(db(), *list->currentPresetID));
    list->selectFolder(found, false);
    viewMan.takeLines();
    EXPECT_EQ(list->selectNextPreset(), -1);
    const auto lines = viewMan.takeLines();
    const auto at = [&](const std::string& line)
    { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    EXPECT_LT(at("msg 115 0 main"), at("msg 116 0 main"));
    EXPECT_LT(at("msg 116 0 main"), static_cast<long>(lines.size()));
    EXPECT_EQ(current(), "\\Local\\Bass|A") << "nothing follows the search: round to Local";
}

TEST_F(Navigation, ItemsAreFoundByPathAndByName)
{
    library();
    item("\\Local\\Pads", "P1.qxp");
    EXPECT_EQ(list->findItemByPath(local("Pads/P2.qxp")), &list->getItems()[1]);
    EXPECT_EQ(list->findItemByPath(local("Bass/P2.qxp")), nullptr) << "another folder";
    EXPECT_EQ(list->findItemIndexByPath(local("Bass/P2.qxp")).second, 1) << "name only";
    EXPECT_EQ(list->findItemIndexByPath(local("Pads/P3.qxp")).second, -1);
}

std::vector<std::string> rowTexts(const std::vector<ModulePresetList::FolderRow>& rows)
{
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const auto& [depth, folder] : rows)
        texts.push_back(std::to_string(depth) + " " + folder->getNameRef());
    return texts;
}

bool hasRow(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST_F(Navigation, FolderRowsAreRelativeToTheCurrentFolderAndLeaveJunkOut)
{
    library();
    const auto atRoot = rowTexts(list->collectFolderRows(false));
    EXPECT_EQ(atRoot.front(), "1 Local");
    EXPECT_FALSE(hasRow(atRoot, "1 Junk"));

    list->setCurrentFolder(fileFolder("\\Local"));
    auto rows = rowTexts(list->collectFolderRows(false));
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
              (std::vector<std::string>{"1 Bass", "1 Empty", "1 Keys", "1 Pads"}));
    EXPECT_TRUE(hasRow(rows, "1 Bank")) << "the other top-level folders follow";
    for (const char* absent : {"1 Local", "1 User", "1 Junk"})
        EXPECT_FALSE(hasRow(rows, absent)) << absent;

    list->browserPreferences()[ModulePresetList::kShowJunk].setValue(true);
    EXPECT_TRUE(hasRow(rowTexts(list->collectFolderRows(false)), "1 Junk"));
}

// A folder named "Junk" on disk is left out with everything below it: its
// sub-folders would otherwise show as those of the row before it.
TEST_F(Navigation, TheRowsLeaveOutWhatIsBelowAJunkFolder)
{
    touch(local("Junk/Old/x.qxp"));
    library();
    list->setCurrentFolder(fileFolder("\\Local"));
    for (const char* path : {"\\Local\\Junk", "\\Local\\Junk\\Old"})
        fileFolder(path)->setExpanded(true);
    for (const bool descend : {false, true})
    {
        const auto rows = rowTexts(list->collectFolderRows(descend));
        ASSERT_GE(rows.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
                  (std::vector<std::string>{"1 Bass", "1 Empty", "1 Keys", "1 Pads"}))
            << descend;
    }
    list->browserPreferences()[ModulePresetList::kShowJunk].setValue(true);
    const auto rows = rowTexts(list->collectFolderRows(false));
    const auto junk = std::find(rows.begin(), rows.end(), "1 Junk");
    ASSERT_NE(junk, rows.end());
    ASSERT_NE(junk + 1, rows.end());
    EXPECT_EQ(junk[1], "2 Old") << "shown, it holds its folders again";
}

TEST_F(Navigation, TheRowCountsAreRefreshedWithinTheirBudget)
{
    library();
    // Each reading of the clock is 6 ms later: the walk stops after the
    // second recount.
    auto now = std::chrono::steady_clock::time_point();
    list->setFolderRowsClock(
        [&]
        {
            now += std::chrono::milliseconds(6);
            return now;
        });
    list->folderRowsState = 1;
    EXPECT_FALSE(list->updateFolderRowsCache(false)) << "only when enabled";
    EXPECT_EQ(list->folderRowsState, 1u);
    PresetFolder::visit(list->getRoot(),
                        [](PresetFolder& folder)
                        {
                            folder.setDrawn(true);
                            folder.setCountDirty();
                        });
    EXPECT_TRUE(list->updateFolderRowsCache(true));
    const auto& rows = list->getFolderRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_FALSE(rows[0].second->isCountDirty());
    EXPECT_FALSE(rows[1].second->isCountDirty());
    EXPECT_TRUE(rows[2].second->isCountDirty()) << "left for the next tick";
    EXPECT_EQ(list->folderRowsState, 0u) << "no row waits for being shown";

    rows[0].second->setCountDirty();
    rows[0].second->setDrawn(false);
    list->folderRowsState = 2;
    EXPECT_TRUE(list->updateFolderRowsCache(true));
    EXPECT_EQ(list->folderRowsState, 2u) << "a row off screen keeps the state";
    EXPECT_TRUE(rows[0].second->isCountDirty());

    db().setState(AM_Presets::Scanning);
    EXPECT_FALSE(list->updateFolderRowsCache(true)) << "only with a ready database";
}

TEST_F(Navigation, TheSaveNameIsTheNextFreeGeneration)
{
    library();
    EXPECT_EQ(list->getSaveFolder()->getTreePath(), "\\User");
    EXPECT_EQ(list->makeSavePath("U"), "U 2");
    EXPECT_EQ(list->makeSavePath("New"), "New");
    EXPECT_EQ(list->makeSavePath(""), list->moduleTypeName);
    EXPECT_EQ(list->makeSavePath(ModulePresetList::kNoPresetName), list->moduleTypeName);
    // A generation of a name that fills the preset file text is shortened
    // to leave room for the extension there.
    const std::string full(list->saveNameLength() - 1, 'L');
    ASSERT_EQ(full.size() + std::string(".qxp").size(), list->maxNameLength - 1);
    touch(user(full + ".qxp"));
    const std::string next = list->makeSavePath(full);
    EXPECT_LE(next.size(), full.size()) << next;
    EXPECT_NE(next, full);
    EXPECT_EQ(next.back(), '2') << next;
    list->suppressGenerationalSave = true;
    EXPECT_EQ(list->makeSavePath("U"), "U");
    list->suppressGenerationalSave = false;
    list->browserPreferences()[ModulePresetList::kGenerationalSave].setValue(false);
    EXPECT_EQ(list->makeSavePath("U"), "U");
}

// A song saved where names take the other Unicode form (composed against
// decomposed) names its preset in that form: the host's preset is found
// under its file's name, in the song's folder (and marked there) and by its
// name alone.
TEST_F(Navigation, AHostPresetNamedInTheOtherUnicodeFormIsFound)
{
    struct Case
    {
        std::string folder;
        std::string file;
        std::string named;
    };
    const Case cases[] = {
        {"Pads", "\xC3\x89lan", "E\xCC\x81lan"}, // Élan composed, named decomposed
        {"Keys", "Cafe\xCC\x81", "Caf\xC3\xA9"}, // Café decomposed, named composed
    };
    for (const Case& c : cases)
        touch(local(c.folder + "/" + c.file + ".qxp"));
    library();
    for (const Case& c : cases)
        for (const bool inFolder : {true, false})
        {
            SCOPED_TRACE(c.folder + (inFolder ? " selected" : " by name"));
            const std::string folder = "\\Local\\" + c.folder;
            const boost::filesystem::path file = local(c.folder + "/" + c.file + ".qxp");
            const auto id = idOf(file.string());
            ASSERT_TRUE(id);
            // By name alone: the song's folder is gone and another is listed.
            list->selectFolder(fileFolder(inFolder ? folder : "\\Local\\Bass"), false);
            if (!inFolder)
                list->selectedFolderPath = "\\Local\\Gone";
            list->currentPresetID.reset();
            list->postPendingPreset(c.named, ".qxp");
            viewMan.tick();
            EXPECT_EQ(list->currentPresetID, id);
            EXPECT_EQ(list->currentName, c.file);
            EXPECT_EQ(list->selectedFolderPath, folder);
            if (inFolder)
            {
                EXPECT_EQ(list->markedPaths, std::vector<boost::filesystem::path>{file});
            }
        }
}

TEST_F(Navigation, TheStoredSoundComesBackWithItsNameFolderAndMark)
{
    library();
    engine.state = "#AM=QuintarXR\n//A\n";
    load("\\Local\\Bass", "A.qxp");
    list->storePresetState();
    engine.state = "#AM=QuintarXR\n//K\n";
    load("\\Local\\Keys", "K.qxp");
    engine.states.clear();
    std::vector<int32_t> depths;
    engine.onStateGiven = [&] { depths.push_back(list->audioSyncDepth); };
    viewMan.takeLines();
    list->restorePresetState();

    ASSERT_EQ(engine.states.size(), 2u);
    for (const auto& given : engine.states)
    {
        EXPECT_EQ(given.bytes, "#AM=QuintarXR\n//A\n");
        EXPECT_EQ(given.name, "A");
    }
    EXPECT_EQ(depths, (std::vector<int32_t>{0, 1})) << "the second hand-over is not echoed";
    EXPECT_EQ(list->audioSyncDepth, 0);
    EXPECT_EQ(current(), "\\Local\\Bass|A");
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Bass");
    EXPECT_EQ(list->markedPaths, (std::vector<boost::filesystem::path>{local("Bass/A.qxp")}));
    const auto lines = viewMan.takeLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "undo preset"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "msg 116 0 main"), lines.end());
    EXPECT_EQ(lines.back(), "msg 63 0 A");
}

// The browser asks for the database's state when it binds its views. A
// scan that has just finished on the fresh database is ready, but its
// folder tree reaches the list only when the timer publishes the state.
TEST_F(Navigation, AStateReportBeforeTheFirstPublishLeavesTheTreeToThePublish)
{
    list = manager->createModulePresetList(viewMan, "Presets", "main", 0, 64);
    viewMan.presetLists["Presets"] = list.get();
    while (db().isScanning())
        std::this_thread::yield();
    ASSERT_EQ(db().state(), AM_Presets::Ready);
    list->reportDatabaseState();
    viewMan.tick();
    viewMan.tick();
    ASSERT_NE(fileFolder("\\Local\\Bass"), nullptr) << "the tree holds the scanned folders";
    EXPECT_EQ(list->selectNextPreset(), -1);
    EXPECT_EQ(current(), "\\Local\\Bass|A");
}

TEST_F(Navigation, ARescanFindsWhatWasAddedOnDisk)
{
    library();
    touch(local("Keys/New.qxp"));
    list->rescanLibrary();
    settle(*list);
    EXPECT_TRUE(idOf(local("Keys/New.qxp")));
    EXPECT_EQ(list->folderRowsState, 1u);
}

// A folder deleted on disk while the browser shows it: after the rescan the
// list holds none of its presets, and the nearest folder above it that is
// still there is shown.
TEST_F(Navigation, ARescanAfterTheShownFolderWasDeletedShowsTheFolderAboveIt)
{
    touch(local("Keys/Soft/S.qxp"));
    library();
    const struct
    {
        const char* shown;
        const char* deleted;
        const char* shownAfter;
        std::vector<std::string> items;
    } cases[] = {
        {"\\Local\\Keys\\Soft", "Keys/Soft", "\\Local\\Keys", {"K"}},
        {"\\Local\\Pads", "Pads", "\\Local", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.deleted);
        list->selectFolder(fileFolder(c.shown), true);
        ASSERT_FALSE(list->getItems().empty());
        stdfs::remove_all(local(c.deleted));
        list->rescanLibrary();
        settle(*list);
        EXPECT_EQ(list->getSelectedFolder(), fileFolder(c.shownAfter));
        EXPECT_EQ(names(list->getItems()), c.items);
    }
}

// The end of a rescan looks the loaded preset up again (the rows are
// numbered anew) in its own folder, whatever the browser shows then: a
// favourites folder, or a folder with a preset of the same name.
TEST_F(Navigation, ARescanFindsTheLoadedPresetInItsOwnFolder)
{
    touch(local("Keys/A.qxp"));
    library();
    list->setFavouriteMark({item("\\Local\\Pads", "P1.qxp")}, 1);
    PresetFolder* favourites = list->getRoot()->findChildByPath("\\Favourites\\Favourite 1", false);
    ASSERT_NE(favourites, nullptr);
    const auto showFavourites = [&] { list->selectFolder(favourites, true); };
    const auto browseKeys = [&]
    {
        list->setCurrentFolder(fileFolder("\\Local\\Keys"));
        list->selectFolder(fileFolder("\\Local\\Keys"), true);
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Bass/0.qxp", showFavourites}, // before A: the rows after it move on by one
        {"Bass/1.qxp", browseKeys},
    };
    for (const auto& [added, show] : cases)
    {
        SCOPED_TRACE(added);
        load("\\Local\\Bass", "A.qxp");
        show();
        touch(local(added));
        list->rescanLibrary();
        settle(*list);
        EXPECT_EQ(list->currentPresetID, idOf(local("Bass/A.qxp")));
    }
}

// Two instances share one database file, each with a database object of
// its own (as two processes have): the first holds the lock file and scans,
// the second follows its change counter.
class TwoInstances : public Navigation
{
protected:
    void SetUp() override
    {
        Navigation::SetUp();
        library();
        const std::string scripts = dataFolder + "/Data/Scripts";
        auto shared = std::make_shared<AM_Presets::Database>(db().path());
        shared->addRootFolder("\\Local", local());
        shared->addRootFolder("\\User", user());
        shared->impl().open(scripts + "/QuintarXR_Presets.tags", scripts + "/QuintarXR.nksmap",
                            false, false, false);
        second = std::make_unique<ModulePresetList>(secondView, "QuintarXR", "Presets", "main",
                                                    ModulePresetList::kModeLibrary);
        second->maxNameLength = 64;
        second->setDatabase(shared);
        PresetRootFolder* root = second->createRootFolder();
        root->addChild(std::make_unique<PresetDBFolder>("Local", local()));
        root->addChild(std::make_unique<PresetDBFolder>("User", user()));
        shared->impl().addDelegate(second.get());
        tickSecond();
        ASSERT_TRUE(db().holdsLock());
        ASSERT_FALSE(secondDb().holdsLock());
        ASSERT_EQ(secondDb().state(), AM_Presets::Ready);
    }
    void TearDown() override
    {
        second.reset();
        Navigation::TearDown();
    }
    void tickSecond()
    {
        for (int i = 0; i < 2; ++i)
        {
            secondDb().timerCallback();
            secondView.tick();
        }
    }
    AM_Presets::Database::Impl& secondDb() { return second->getDatabase()->impl(); }
    std::vector<std::string> secondNames(const std::string& treePath)
    {
        second->selectFolder(second->getRoot()->findChildByPath(treePath, false), false);
        return names(second->getItems());
    }

    qxr_library::LibraryViewManRecorder secondView{engine};
    std::unique_ptr<ModulePresetList> second;
};

TEST_F(TwoInstances, TheFollowerSeesWhatTheLockHolderChanged)
{
    ASSERT_NE(list->createFolder(*fileFolder("\\Local"), "Strings"), nullptr);
    EXPECT_EQ(second->getRoot()->findChildByPath("\\Local\\Strings", true), nullptr)
        << "not known before the counter is compared";
    second->checkExternalDatabaseChanges();
    EXPECT_NE(second->getRoot()->findChildByPath("\\Local\\Strings", true), nullptr);

    list->duplicatePresets({item("\\Local\\Pads", "P1.qxp")});
    ASSERT_TRUE(stdfs::exists(user("P1 2.qxp")));
    secondView.takeLines();
    second->checkExternalDatabaseChanges();
    EXPECT_TRUE(secondView.saw("msg 71 0 Presets")) << "the follower's views hear of it";
    EXPECT_EQ(secondNames("\\User"), (std::vector<std::string>{"P1 2", "U"}));

    secondView.takeLines();
    second->checkExternalDatabaseChanges();
    EXPECT_TRUE(secondView.takeLines().empty()) << "nothing moved: nothing to do";
    viewMan.takeLines();
    list->checkExternalDatabaseChanges();
    EXPECT_TRUE(viewMan.takeLines().empty()) << "the holder saw its own changes";
}

// The holder's rescan numbers the rows anew, and the follower may not see it
// scan at all. The follower's current preset, and the one its restore goes
// back to, are still the files they were: the inspector shows and tags that
// preset, not the one that now has its old number.
TEST_F(TwoInstances, AfterTheHoldersRescanTheFollowersPresetsAreStillTheirOwn)
{
    second->selectFolder(second->getRoot()->findChildByPath("\\Local\\Bass", false), false);
    ASSERT_TRUE(second->loadPreset(*second->findItemByFullPath(local("Bass/B.qxp"))));
    second->storePresetState();
    ASSERT_TRUE(second->loadPreset(*second->findItemByFullPath(local("Bass/A.qxp"))));
    touch(local("Bass/0.qxp")); // before A and B: both move on by one
    list->rescanLibrary();
    settle(*list);
    ASSERT_NE(secondDb().presetIDForFile(local("Bass/A.qxp")), second->currentPresetID);

    second->checkExternalDatabaseChanges();
    EXPECT_EQ(second->currentPresetID, secondDb().presetIDForFile(local("Bass/A.qxp")));
    second->restorePresetState();
    EXPECT_EQ(second->currentName, "B");
    EXPECT_EQ(second->currentPresetID, secondDb().presetIDForFile(local("Bass/B.qxp")));
}

TEST_F(TwoInstances, TheFollowerSeesTheChangesOfAHolderThatStartedAfterIt)
{
    const int64_t before = db().changeCounter();
    ASSERT_NE(list->createFolder(*fileFolder("\\Local"), "Strings"), nullptr);
    const int64_t perFolder = db().changeCounter() - before;
    second->checkExternalDatabaseChanges();
    const int64_t seen = secondDb().seenChangeCounter();
    ASSERT_GE(seen, perFolder);

    // The first host quits and starts again: its open takes the lock and
    // sets the change counter back to 0; its changes bring the counter back
    // to the value the follower saw last.
    list.reset();
    manager = std::make_unique<AM_PresetManagerImpl>();
    library();
    ASSERT_TRUE(db().holdsLock());
    ASSERT_LT(db().changeCounter(), seen);
    while (db().changeCounter() + perFolder < seen)
        db().countChange();
    ASSERT_NE(list->createFolder(*fileFolder("\\Local"), "Brass"), nullptr);
    ASSERT_EQ(db().changeCounter(), seen);

    second->checkExternalDatabaseChanges();
    EXPECT_NE(second->getRoot()->findChildByPath("\\Local\\Brass", true), nullptr);
    secondView.takeLines();
    second->checkExternalDatabaseChanges();
    EXPECT_TRUE(secondView.takeLines().empty()) << "seen once, nothing more to do";
}

TEST_F(TwoInstances, TheFollowerTakesOverTheLockAndRestartsAnInterruptedScan)
{
    // The first instance ends and lets its lock file go.
    list.reset();
    manager.reset();
    secondDb().write("UPDATE main.globals SET scan=3;");
    touch(local("Keys/Late.qxp"));
    second->checkExternalDatabaseChanges();
    EXPECT_TRUE(secondDb().holdsLock());
    while (secondDb().isScanning())
        std::this_thread::yield();
    tickSecond();
    EXPECT_TRUE(secondView.saw("msg 121 0 Presets")) << "its own scan";
    EXPECT_EQ(secondDb().scanState(), AM_Presets::kScanIdle);
    EXPECT_TRUE(secondDb().presetIDForFile(local("Keys/Late.qxp")));
}

// The follower takes over an interrupted scan while a third program writes
// to the file for longer than it waits: the window's focus handler goes on,
// and the scan starts at a later check once the file is free.
TEST_F(TwoInstances, AnInterruptedScanTheBusyFileCannotStartYetIsStartedAtALaterCheck)
{
    list.reset();
    manager.reset();
    secondDb().write("UPDATE main.globals SET scan=3;");
    touch(local("Keys/Late.qxp"));
    {
        const auto writer = AM_Sqlite::openDatabase(secondDb().path());
        AM_Sqlite::execute(writer, "BEGIN IMMEDIATE;");
        EXPECT_NO_THROW(second->checkExternalDatabaseChanges());
        EXPECT_FALSE(secondDb().isScanning());
        EXPECT_EQ(secondDb().scanState(), AM_Presets::kScanInterrupted);
        AM_Sqlite::execute(writer, "ROLLBACK;");
    }
    second->checkExternalDatabaseChanges();
    while (secondDb().isScanning())
        std::this_thread::yield();
    tickSecond();
    EXPECT_EQ(secondDb().scanState(), AM_Presets::kScanIdle);
    EXPECT_TRUE(secondDb().presetIDForFile(local("Keys/Late.qxp")));
}

TEST_F(TwoInstances, TheFollowerTakesOverTheScanOfAHolderThatEndedWhileScanning)
{
    // The first instance ends in the middle of its scan, as a crashed or
    // killed host does: its lock goes, the scan status still says scanning.
    db().write("UPDATE main.globals SET scan=2;");
    list.reset();
    manager.reset();
    tickSecond();
    ASSERT_EQ(secondDb().state(), AM_Presets::OtherInstanceScanning);
    touch(local("Keys/Late.qxp"));
    secondView.takeLines();
    second->checkExternalDatabaseChanges();
    EXPECT_TRUE(secondDb().holdsLock());
    while (secondDb().isScanning())
        std::this_thread::yield();
    tickSecond();
    EXPECT_EQ(secondDb().state(), AM_Presets::Ready) << "not waiting for a scan nobody runs";
    EXPECT_EQ(secondDb().scanState(), AM_Presets::kScanIdle);
    EXPECT_TRUE(secondDb().presetIDForFile(local("Keys/Late.qxp")));
    EXPECT_TRUE(secondView.saw("msg 120 0 Presets")) << "the search field works again";
}

// Two hosts save searches before either has read the other's: the one that
// writes second finds the first one's ID taken and takes another, so after
// both have looked for changes each shows every search of both, and none
// stands in for another.
TEST_F(TwoInstances, SearchesBothSaveBeforeEitherReloadsAreAllKept)
{
    AM_Presets::Database::Impl& first = db();
    EXPECT_NE(secondDb().savedSearches()->createItem("Pad", {}, {}, std::string("Their Pads")),
              nullptr);
    const auto typed = first.searchHistory()->createItem("Bass", {}, {}, std::nullopt);
    ASSERT_NE(typed, nullptr);
    EXPECT_NE(secondDb().searchHistory()->createItem("Keys", {}, {}, std::nullopt), nullptr)
        << "the second host's history has room for its own search";
    PresetFolder* history = list->getRoot()->findChildByName("Search History", false);
    ASSERT_NE(history, nullptr);
    PresetFolder* entry = history->findDescendant([&](PresetFolder& folder)
                                                  { return folder.getSearchItem() == typed; });
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->performMenuAction("Save Search", {}));

    list->checkExternalDatabaseChanges();
    second->checkExternalDatabaseChanges();
    for (AM_Presets::Database::Impl* impl : {&first, &secondDb()})
    {
        std::vector<std::string> saved, typedSearches;
        for (const auto& item : impl->savedSearches()->items())
            saved.push_back(item->userInput + "|" + item->name);
        for (const auto& item : impl->searchHistory()->items())
            typedSearches.push_back(item->userInput);
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(saved, (std::vector<std::string>{"Bass|", "Pad|Their Pads"}));
        EXPECT_EQ(typedSearches, std::vector<std::string>{"Keys"}) << "Bass went to the saved";
    }
    EXPECT_EQ(qxr_test::rowsOf(first.connection(),
                               "SELECT userInput FROM savedSearches ORDER BY userInput;"),
              "Bass;Pad;");
}

// The second host deletes a saved search and saves a new one, which takes
// the ID that became free. The first host, which has not looked for changes
// yet, still shows the old search: renaming, retyping or deleting that one
// leaves the new search of the other host as it is.
TEST_F(TwoInstances, ASearchTheOtherHostReplacedIsNoLongerTheOneTheFirstHostEdits)
{
    int64_t seconds = 100;
    secondDb().savedSearches()->setClock([&] { return seconds; });
    const auto pads = secondDb().savedSearches()->createItem("Pad", {}, {}, std::string("Pads"));
    ASSERT_NE(pads, nullptr);
    list->checkExternalDatabaseChanges();
    ASSERT_EQ(db().savedSearches()->items().size(), 1u);
    const auto stale = db().savedSearches()->items().front();

    secondDb().savedSearches()->removeItem(pads->ID);
    seconds = 200;
    const auto keys = secondDb().savedSearches()->createItem("Keys", {}, {}, std::string("Keys"));
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->ID, stale->ID) << "the free ID is taken again";

    AM_Presets::DialogMessageQueue messages;
    db().savedSearches()->renameItem(messages, stale, "Soft Pads");
    db().savedSearches()->updateFrom(stale, "Soft", {}, {});
    EXPECT_EQ(qxr_test::rowsOf(db().connection(), "SELECT name, userInput FROM savedSearches;"),
              "Keys|Keys;");
    db().savedSearches()->removeItem(stale->ID);
    EXPECT_TRUE(db().savedSearches()->items().empty());
    EXPECT_EQ(qxr_test::rowsOf(db().connection(), "SELECT name, userInput FROM savedSearches;"),
              "Keys|Keys;");

    list->checkExternalDatabaseChanges();
    second->checkExternalDatabaseChanges();
    for (AM_Presets::Database::Impl* impl : {&db(), &secondDb()})
    {
        ASSERT_EQ(impl->savedSearches()->items().size(), 1u);
        EXPECT_EQ(impl->savedSearches()->items().front()->name, "Keys");
    }
}

// The browser keeps the search it made and types on into it. When the other
// host's change is read in between, the history's folder still holds that
// search: what is typed next is what the folder lists.
TEST_F(TwoInstances, ASearchTypedOnAfterTheOtherHostsChangeListsWhatIsTyped)
{
    const auto typed = db().searchHistory()->createItem("P1", {}, {}, std::nullopt);
    ASSERT_NE(typed, nullptr);
    const auto folderOf = [this](const std::shared_ptr<AM_Presets::SearchItem>& search)
    {
        return list->getRoot()->findDescendant([&](PresetFolder& folder)
                                               { return folder.getSearchItem() == search; });
    };
    ASSERT_NE(folderOf(typed), nullptr);
    list->selectFolder(folderOf(typed), true);
    ASSERT_EQ(names(list->getItems()), std::vector<std::string>{"P1"});

    ASSERT_NE(secondDb().savedSearches()->createItem("K", {}, {}, std::string("Keys")), nullptr);
    list->checkExternalDatabaseChanges();
    ASSERT_EQ(db().savedSearches()->items().size(), 1u) << "the other host's change was read";

    EXPECT_TRUE(db().searchHistory()->updateFrom(typed, "P2", {}, {}));
    list->reselectFolder(true);
    EXPECT_EQ(names(list->getItems()), std::vector<std::string>{"P2"});
    EXPECT_NE(folderOf(typed), nullptr) << "the history still shows the search being typed";
    EXPECT_EQ(db().searchHistory()->items().size(), 1u);
}

// Two instances in one process: their editors' lists share the database
// object the preset manager holds, as a host's two tracks with the editors
// open do. One renames what the other has loaded or shows; the other's
// browser keeps its place and its next preset is the one after it.
class InstancesInOneProcess : public Navigation
{
protected:
    void SetUp() override
    {
        Navigation::SetUp();
        touch(local("Pads/P3.qxp"));
        library();
        secondView.paths[3] = dataFolder + "/Data/Scripts";
        second = manager->createModulePresetList(secondView, "Presets", "main", 0, 64);
        settle(*second);
        ASSERT_EQ(second->getDatabase(), list->getDatabase());
        second->selectFolder(folderAt(*second, "\\Local\\Pads"), false);
        ASSERT_TRUE(second->loadPreset(*second->findItemByFullPath(local("Pads/P2.qxp"))));
        secondView.takeLines();
    }
    void TearDown() override
    {
        second.reset();
        Navigation::TearDown();
    }
    std::string secondCurrent() const
    {
        return second->currentPresetFolder + "|" + second->currentName;
    }

    qxr_test::RecordingEngine secondEngine;
    qxr_library::LibraryViewManRecorder secondView{secondEngine};
    std::unique_ptr<ModulePresetList> second;
};

TEST_F(InstancesInOneProcess, APresetTheOtherHasLoadedIsRenamedThere)
{
    ASSERT_TRUE(list->renamePreset(*item("\\Local\\Pads", "P2.qxp"), "P2b"));
    EXPECT_EQ(secondCurrent(), "\\Local\\Pads|P2b");
    EXPECT_EQ(secondEngine.text("PFile"), "P2b.qxp") << "its engine names the file it has now";
    EXPECT_TRUE(secondView.saw("msg 63 0 P2b")) << "its header hears of the name";
    EXPECT_EQ(second->selectNextPreset(), 2);
    EXPECT_EQ(secondCurrent(), "\\Local\\Pads|P3");
}

TEST_F(InstancesInOneProcess, AFolderTheOtherShowsIsRenamedThere)
{
    second->markItem(second->findItemByFullPath(local("Pads/P3.qxp")), 1);
    ASSERT_TRUE(list->renameFolder(*fileFolder("\\Local\\Pads"), "Strings"));
    ASSERT_NE(second->getSelectedFolder(), nullptr);
    EXPECT_EQ(second->getSelectedFolder()->getTreePath(), "\\Local\\Strings");
    EXPECT_EQ(names(second->getItems()), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_TRUE(second->isItemMarked(second->findItemByFullPath(local("Strings/P3.qxp"))));
    EXPECT_EQ(second->selectNextPreset(), 2);
    EXPECT_EQ(secondCurrent(), "\\Local\\Strings|P3");
}

TEST_F(InstancesInOneProcess, AFolderTheOtherShowsIsMovedThere)
{
    second->markItem(second->findItemByFullPath(local("Pads/P3.qxp")), 1);
    ASSERT_TRUE(list->moveItemsTo({local("Pads")}, *fileFolder("\\Local\\Empty")));
    ASSERT_NE(second->getSelectedFolder(), nullptr);
    EXPECT_EQ(second->getSelectedFolder()->getTreePath(), "\\Local\\Empty\\Pads");
    EXPECT_EQ(names(second->getItems()), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_TRUE(second->isItemMarked(second->findItemByFullPath(local("Empty/Pads/P3.qxp"))));
    EXPECT_EQ(secondCurrent(), "\\Local\\Empty\\Pads|P2");
}

} // namespace
