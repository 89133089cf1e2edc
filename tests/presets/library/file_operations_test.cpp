// The file operations on real folders over a real database: renaming
// presets with the name checks and the case-only rename, renaming, creating
// and deleting folders with their boxes (the engine's folder texts follow a
// rename), deleting into the trash and what a
// failed trash leaves, the conflicting-target removal, forgetting moved
// files, and duplicating with generational names, the User redirect and the
// marks.
#include "FileOpsRig.h"
#include "LockIntruder.h"

#include "platform/AM_Environment.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using qxr_test::LogCapture;
using qxr_test::readFile;
namespace stdfs = std::filesystem;

namespace
{

class FileOperations : public qxr_test::FileOpsTest
{
protected:
    void SetUp() override
    {
        FileOpsTest::SetUp();
        touch(local("Bass/Fat.qxp"), "#AM=QuintarXR\n//fat\n");
        touch(local("Bass/Deep.qxp"));
        touch(local("Pads/Pad.qxp"));
        stdfs::create_directories(local("Bass/Sub"));
        stdfs::create_directories(user("Mine"));
    }
};

TEST_F(FileOperations, PresetNamesAreCheckedBeforeAnythingHappens)
{
    // Names up to 9 bytes: the preset file parameter holds 14 with its
    // terminator and the extension ".qxp".
    library(14);
    struct Case
    {
        std::string typed;
        const char* box; // empty: renamed
    };
    const Case cases[] = {
        {"Fat:Hard", "box 'Renaming preset failed' 'The name 'Fat:Hard' can't be used.'"},
        {"   ", "box 'Renaming preset failed' 'The name '   ' can't be used.'"},
        {"", "box 'Renaming preset failed' 'The name '' can't be used.'"},
        // A file the library never lists: the preset would be gone from it.
        {"._Fat", "box 'Renaming preset failed' 'The name '._Fat' can't be used.'"},
        {"Ten bytes!", "box 'Renaming preset failed' 'The name 'Ten bytes!' is too long. A "
                       "maximum of 9 characters are allowed.'"},
        // Five characters, ten bytes.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "box 'Renaming preset failed' 'The name '\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9' is "
         "too long. A maximum of 9 characters are allowed.'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const PresetListItem* fat = item("\\Local\\Bass", "Fat.qxp");
        ASSERT_NE(fat, nullptr);
        EXPECT_FALSE(list->renamePreset(*fat, c.typed));
        EXPECT_EQ(boxes(), (std::vector<std::string>{c.box}));
        EXPECT_TRUE(stdfs::exists(local("Bass/Fat.qxp")));
    }
    EXPECT_FALSE(list->renamePreset(*item("\\Local\\Bass", "Fat.qxp"), "Fat")) << "same name";
    const auto id = idOf(local("Bass/Fat.qxp"));
    EXPECT_TRUE(list->renamePreset(*item("\\Local\\Bass", "Fat.qxp"), "  Nine byte "));
    EXPECT_EQ(readFile(local("Bass/Nine byte.qxp")), "#AM=QuintarXR\n//fat\n") << "trimmed";
    EXPECT_EQ(idOf(local("Bass/Nine byte.qxp")), id) << "the row keeps its ID";
    EXPECT_TRUE(boxes().empty());
}

// On a file system that tells letter cases apart, "pad" is another file:
// renaming Pad onto it would destroy it.
TEST_F(FileOperations, ACaseOnlyRenameNeverReplacesAnotherFile)
{
    touch(local("Pads/pad.qxp"), "the other pad");
    library();
    EXPECT_TRUE(list->renamePreset(*item("\\Local\\Pads", "Pad.qxp"), "pad"));
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "box 'Rename Preset Error' 'Can not rename preset from 'Pad.qxp' to "
                           "'pad'. Preset already exists.'"}));
    EXPECT_EQ(readFile(local("Pads/pad.qxp")), "the other pad");
    EXPECT_TRUE(stdfs::exists(local("Pads/Pad.qxp")));

    stdfs::remove(local("Pads/pad.qxp"));
    list->reselectFolder(false);
    EXPECT_TRUE(list->renamePreset(*item("\\Local\\Pads", "Pad.qxp"), "pad"));
    EXPECT_TRUE(stdfs::exists(local("Pads/pad.qxp")));
    EXPECT_FALSE(stdfs::exists(local("Pads/Pad.qxp")));
}

// The current preset "pad" is no file the library lists beside "Pad" (a
// host's state names it, or its file went while it was loaded, or it was
// put there outside the library): renaming Pad leaves the current preset's
// name alone, as Pad is not it.
TEST_F(FileOperations, RenamingAPresetNamedInAnotherCaseThanTheCurrentOneKeepsTheCurrentName)
{
    enum class How
    {
        HostNamesAPresetNotThere,
        HostNamesAFileNotListedYet,
        LoadedFileDeletedBeforeARescan,
    };
    for (const How how : {How::HostNamesAPresetNotThere, How::HostNamesAFileNotListedYet,
                          How::LoadedFileDeletedBeforeARescan})
    {
        SCOPED_TRACE(static_cast<int>(how));
        manager = std::make_unique<AM_PresetManagerImpl>();
        stdfs::remove_all(dataFolder + "/PresetDatabase");
        stdfs::create_directories(dataFolder + "/PresetDatabase");
        stdfs::remove_all(local("Pads"));
        touch(local("Pads/Pad.qxp"));
        if (how == How::LoadedFileDeletedBeforeARescan)
            touch(local("Pads/pad.qxp"), "the other pad");
        library();
        list->selectFolder(fileFolder("\\Local\\Pads"), false);
        if (how == How::LoadedFileDeletedBeforeARescan)
        {
            list->loadPreset(*item("\\Local\\Pads", "pad.qxp"));
            stdfs::remove(local("Pads/pad.qxp"));
            list->rescanLibrary();
            settle(*list);
        }
        else
        {
            if (how == How::HostNamesAFileNotListedYet)
                touch(local("Pads/pad.qxp"), "the other pad");
            list->setCurrentPreset("pad", "qxp", std::nullopt);
        }
        EXPECT_NE(list->currentPresetID, idOf(local("Pads/Pad.qxp")));
        ASSERT_TRUE(list->renamePreset(*item("\\Local\\Pads", "Pad.qxp"), "Warm"));
        EXPECT_EQ(list->currentName, "pad");
        list.reset();
        stdfs::remove(local("Pads/Warm.qxp"));
    }
}

// Renamed onto the name of a preset deleted in the file manager, which the
// browser still lists: the folder lists the renamed preset once.
TEST_F(FileOperations, ARenameOntoAPresetDeletedOutsideListsItOnce)
{
    touch(local("Bass/Gone.qxp"), "gone");
    library();
    const auto id = idOf(local("Bass/Fat.qxp"));
    ASSERT_TRUE(id && idOf(local("Bass/Gone.qxp")));
    stdfs::remove(local("Bass/Gone.qxp"));
    EXPECT_TRUE(list->renamePreset(*item("\\Local\\Bass", "Fat.qxp"), "Gone"));
    EXPECT_EQ(db().findPresetIDByName("Gone", ".qxp"), std::vector<int64_t>{*id});
}

TEST_F(FileOperations, ARenamedMarkedPresetStaysMarkedAndCurrent)
{
    library();
    ASSERT_TRUE(list->loadPreset(*item("\\Local\\Bass", "Fat.qxp")));
    list->markItem(item("\\Local\\Bass", "Deep.qxp"), 0);
    engine.find("PCore", "PFile")->text.clear();
    ASSERT_TRUE(list->renamePreset(*item("\\Local\\Bass", "Fat.qxp"), "Fatter"));
    EXPECT_EQ(list->currentName, "Fatter");
    EXPECT_EQ(engine.text("PFile"), "Fatter.qxp") << "the engine hears the new name";
    EXPECT_EQ(list->markedPaths, (std::vector<boost::filesystem::path>{local("Bass/Deep.qxp"),
                                                                       local("Bass/Fatter.qxp")}));
    EXPECT_TRUE(viewMan.saw("msg 70 1 Presets"));
}

TEST_F(FileOperations, AFailedRenameTellsTheOsErrorAndChangesNothing)
{
    library(1000);
    const std::string tooLong(300, 'x'); // longer than any file name may be
    const auto id = idOf(local("Bass/Fat.qxp"));
    EXPECT_TRUE(list->renamePreset(*item("\\Local\\Bass", "Fat.qxp"), tooLong));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].rfind("box 'Rename Preset Error' 'Can not rename preset from 'Fat.qxp' to '" +
                           tooLong + "'. OS Error: '",
                       0),
        0u)
        << shown[0];
    EXPECT_TRUE(stdfs::exists(local("Bass/Fat.qxp")));
    EXPECT_EQ(idOf(local("Bass/Fat.qxp")), id);

    EXPECT_TRUE(list->renameFolder(*fileFolder("\\Local\\Bass"), tooLong));
    const auto folderBoxes = boxes();
    ASSERT_EQ(folderBoxes.size(), 1u);
    EXPECT_NE(folderBoxes[0].find("'Rename Preset Folder Error' 'Can not rename folder from "
                                  "'Bass' to '" +
                                  tooLong + "'. OS Error: '"),
              std::string::npos);
    EXPECT_NE(fileFolder("\\Local\\Bass"), nullptr) << "the tree is unchanged";
    EXPECT_EQ(idOf(local("Bass/Fat.qxp")), id) << "and so is the database";
}

TEST_F(FileOperations, RenamingAFolderMovesItsRowsAndTheSelectionBelowIt)
{
    library();
    const auto id = idOf(local("Bass/Fat.qxp"));
    list->selectFolder(fileFolder("\\Local\\Bass\\Sub"), false);
    list->currentPresetFolder = "\\Local\\Bass";
    EXPECT_TRUE(list->renameFolder(*fileFolder("\\Local\\Bass"), " Low "));
    EXPECT_TRUE(stdfs::is_directory(local("Low/Sub")));
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Low\\Sub");
    EXPECT_EQ(list->currentPresetFolder, "\\Local\\Low");
    EXPECT_NE(fileFolder("\\Local\\Low\\Sub"), nullptr);
    EXPECT_EQ(idOf(local("Low/Fat.qxp")), id) << "rows moved, not scanned again";

    EXPECT_FALSE(list->renameFolder(*fileFolder("\\Local\\Low"), "Low"));
    EXPECT_FALSE(list->renameFolder(*fileFolder("\\Local\\Low"), "  "));
    EXPECT_TRUE(list->renameFolder(*fileFolder("\\Local\\Low"), "Pads"));
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "box 'Renaming folder failed' 'The name '  ' can't be used.'",
                           "box 'Rename Preset Folder Error' 'Can not rename folder from 'Low' "
                           "to 'Pads'. Folder already exists.'"}));
    EXPECT_TRUE(stdfs::exists(local("Pads/Pad.qxp")));
}

TEST_F(FileOperations, TheEngineHearsTheRenamedFolderOfItsPresetSoAReopenedSongFindsIt)
{
    touch(local("Bass/Sub/Soft.qxp"));
    library();
    const auto id = idOf(local("Bass/Sub/Soft.qxp"));
    ASSERT_TRUE(list->loadPreset(*item("\\Local\\Bass\\Sub", "Soft.qxp")));
    list->setCurrentFolder(fileFolder("\\Local\\Bass"));
    ASSERT_EQ(engine.text("PFold"), "\\Local\\Bass\\Sub");
    ASSERT_TRUE(list->renameFolder(*fileFolder("\\Local\\Bass"), "Low"));
    EXPECT_EQ(engine.text("PFold"), "\\Local\\Low\\Sub") << "renamed above the preset";
    EXPECT_EQ(engine.text("DFold"), "\\Local\\Low");
    ASSERT_TRUE(list->renameFolder(*fileFolder("\\Local\\Low\\Sub"), "Soft Ones"));
    EXPECT_EQ(engine.text("PFold"), "\\Local\\Low\\Soft Ones") << "the preset's own folder";
    EXPECT_EQ(engine.text("DFold"), "\\Local\\Low") << "not below the renamed folder";

    // The song is saved with these texts and opened again: a new editor's
    // library takes the preset the engine names.
    library();
    list->setCurrentPreset("Soft", "qxp", std::nullopt);
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Low\\Soft Ones");
    EXPECT_EQ(list->currentPresetID, id);
}

TEST_F(FileOperations, TheRenamedSelectedFolderStaysSelectedAndOpen)
{
    library();
    PresetFileFolder* bass = fileFolder("\\Local\\Bass");
    bass->setExpanded(true);
    list->selectFolder(bass, true);
    EXPECT_TRUE(list->renameFolder(*bass, "Low End"));
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Low End");
    PresetFolder* renamed = list->getSelectedFolder();
    ASSERT_EQ(renamed, fileFolder("\\Local\\Low End"));
    EXPECT_TRUE(renamed->isExpanded()) << "the folder stays open under its new name";
    std::vector<std::string> names;
    for (const PresetListItem& item : list->getItems())
        names.push_back(item.getFullPath().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Deep.qxp", "Fat.qxp"}));
}

TEST_F(FileOperations, CreatingAFolderSelectsItAndRefusesWhatExists)
{
    library();
    PresetFileFolder* created = list->createFolder(*fileFolder("\\Local"), "Keys");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getTreePath(), "\\Local\\Keys");
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Keys");
    EXPECT_TRUE(stdfs::is_directory(local("Keys")));
    EXPECT_EQ(list->createFolder(*fileFolder("\\Local"), "Keys"), nullptr);
    EXPECT_EQ(list->createFolder(*fileFolder("\\Local"), "K?ys"), nullptr);
    EXPECT_EQ(list->createFolder(*fileFolder("\\Local"), " "), nullptr);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "box 'Create Folder Error' 'Folder 'Keys' already exists.'",
                           "box 'Creating folder failed' 'The name 'K?ys' can't be used.'",
                           "box 'Creating folder failed' 'The name ' ' can't be used.'"}));
}

// A folder named "a\b" in a file manager cannot stand in the library's
// folder paths, where it would read as the folder "b" inside "a": the
// library leaves it and its subfolders out (and says so in the log), so
// "a/b" lists only its own presets, and renaming or deleting "a/b" moves
// nothing of the other folder's.
TEST_F(FileOperations, AFolderNamedWithABackslashIsLeftOutAndNeverTakenForAnother)
{
    touch(local("a\\b/X.qxp"));
    touch(local("a\\b/Deep/D.qxp"));
    touch(local("a/b/Y.qxp"));
    LogCapture log;
    library();
    EXPECT_TRUE(log.contains("is left out of the preset library")) << log.text();
    PresetFileFolder* b = fileFolder("\\Local\\a\\b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getDirectory().string(), local("a/b"));
    EXPECT_EQ(fileFolder("\\Local")->findChildByName("a\\b", true), nullptr);
    list->selectFolder(b, false);
    EXPECT_EQ(names(list->getItems()), std::vector<std::string>{"Y"});
    EXPECT_FALSE(idOf(local("a\\b/X.qxp")));
    EXPECT_FALSE(idOf(local("a\\b/Deep/D.qxp")));
    touch(local("a\\b/Saved.qxp"));
    EXPECT_FALSE(db().scanFileInRoot(local("a\\b/Saved.qxp"), std::nullopt))
        << "a file saved there from outside";

    ASSERT_TRUE(list->renameFolder(*b, "Renamed"));
    EXPECT_TRUE(idOf(local("a/Renamed/Y.qxp")));
    EXPECT_EQ(qxr_test::rowsOf(db().connection(),
                               "SELECT name, path FROM presets WHERE path LIKE '%Renamed%';"),
              "Y|\\Local\\a\\Renamed;");
    ASSERT_TRUE(list->deleteFolder(*fileFolder("\\Local\\a\\Renamed"), false));
    EXPECT_EQ(trashed(), std::vector<std::string>{"Renamed"});
    for (const char* file : {"a\\b/X.qxp", "a\\b/Deep/D.qxp", "a\\b/Saved.qxp"})
        EXPECT_TRUE(stdfs::exists(local(file))) << file;
}

TEST_F(FileOperations, DeletingTheSelectedFolderTrashesItAndSelectsANeighbour)
{
    library();
    list->selectFolder(fileFolder("\\Local\\Pads"), false);
    ASSERT_TRUE(list->deleteFolder(*fileFolder("\\Local\\Pads"), false));
    EXPECT_EQ(list->selectedFolderPath, "\\Local\\Bass") << "the previous row";
    EXPECT_EQ(trashed(), (std::vector<std::string>{"Pads"}));
    const std::string info = readFile(trashHome.file("Trash/info/Pads.trashinfo"));
    EXPECT_NE(info.find("Path=" + local("Pads") + "\n"), std::string::npos) << info;
    EXPECT_FALSE(idOf(local("Pads/Pad.qxp")));
    EXPECT_EQ(fileFolder("\\Local\\Pads"), nullptr);

    // A selection below the folder gives way too.
    list->selectFolder(fileFolder("\\Local\\Bass\\Sub"), false);
    ASSERT_TRUE(list->deleteFolder(*fileFolder("\\Local\\Bass"), false));
    EXPECT_EQ(list->selectedFolderPath, "\\Local");
    // The first row has no previous one: the next one outside it.
    ASSERT_TRUE(list->deleteFolder(*fileFolder("\\Local"), false));
    EXPECT_EQ(list->selectedFolderPath, "\\User");
}

TEST_F(FileOperations, AFolderWithoutANeighbourOrATrashIsNotDeleted)
{
    auto alone = makeFileSystemList(ModulePresetList::kModePatches, local());
    PresetFolder* only = folderAt(*alone, "\\Local");
    alone->selectFolder(only, false);
    EXPECT_FALSE(alone->deleteFolder(*dynamic_cast<PresetFileFolder*>(only), false));
    EXPECT_TRUE(trashed().empty());

    library();

    // A data home that is a file: no trash can be made there.
    ASSERT_TRUE(qxr_test::writeFile(trashHome.file("not-a-folder"), ""));
    AM_setEnvironment("XDG_DATA_HOME", trashHome.file("not-a-folder").c_str());
    const auto id = idOf(local("Pads/Pad.qxp"));
    EXPECT_FALSE(list->deleteFolder(*fileFolder("\\Local\\Pads"), false));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].rfind("box 'Delete Folder Error' 'Can not delete folder 'Pads'. OS Error: '", 0),
        0u)
        << shown[0];
    EXPECT_TRUE(stdfs::exists(local("Pads/Pad.qxp")));
    EXPECT_EQ(idOf(local("Pads/Pad.qxp")), id) << "the rows stay";
    EXPECT_NE(fileFolder("\\Local\\Pads"), nullptr) << "and so does the folder";
}

TEST_F(FileOperations, AConflictingTargetGoesToTheTrashAndOutOfTheDatabase)
{
    library();
    ASSERT_TRUE(list->loadPreset(*item("\\Local\\Pads", "Pad.qxp")));
    ASSERT_TRUE(list->currentPresetID);
    EXPECT_TRUE(list->removeConflictingTarget(local("Pads/Pad.qxp")));
    EXPECT_FALSE(list->currentPresetID) << "the current preset was the one replaced";
    EXPECT_FALSE(idOf(local("Pads/Pad.qxp")));
    EXPECT_TRUE(list->removeConflictingTarget(local("Pads/None.qxp"))) << "nothing to remove";
    EXPECT_TRUE(list->removeConflictingTarget(local("Bass")));
    EXPECT_EQ(trashed(), (std::vector<std::string>{"Bass", "Pad.qxp"}));
    EXPECT_EQ(fileFolder("\\Local\\Bass"), nullptr);

    db().setState(AM_Presets::Scanning);
    EXPECT_FALSE(list->removeConflictingTarget(local("Pads"))) << "only with a ready database";
    EXPECT_TRUE(stdfs::exists(local("Pads")));
}

TEST_F(FileOperations, FilesMovedAwayAreForgotten)
{
    library();
    stdfs::rename(local("Pads/Pad.qxp"), root.file("Pad.qxp"));
    EXPECT_TRUE(list->removeMissingFiles({local("Pads/Pad.qxp"), local("Bass/Fat.qxp")}, 0));
    EXPECT_FALSE(idOf(local("Pads/Pad.qxp")));
    EXPECT_TRUE(idOf(local("Bass/Fat.qxp"))) << "a file still there stays";
    EXPECT_FALSE(list->removeMissingFiles({local("Bass/Fat.qxp")}, 0)) << "nothing was missing";

    stdfs::rename(local("Bass"), root.file("Bass"));
    EXPECT_TRUE(list->removeMissingFiles({local("Bass")}, 1));
    EXPECT_EQ(fileFolder("\\Local\\Bass"), nullptr);
    EXPECT_TRUE(trashed().empty()) << "a folder gone by itself is not trashed";
}

TEST_F(FileOperations, DuplicatesTakeTheNextGeneration)
{
    touch(local("Bass/Bass.qxp"));
    touch(local("Bass/Bass 7.qxp"));
    touch(local("Bass/Lead 007.qxp"));
    library();
    list->browserPreferences()[ModulePresetList::kAlwaysSaveIntoUserFolder].setValue(false);
    struct Case
    {
        const char* file;
        const char* copy;
    };
    const Case cases[] = {
        {"Bass.qxp", "Bass 2.qxp"},
        {"Bass 7.qxp", "Bass 8.qxp"},
        {"Lead 007.qxp", "Lead 008.qxp"},
        {"Bass.qxp", "Bass 3.qxp"},
    };
    for (const Case& c : cases)
    {
        list->duplicatePresets({item("\\Local\\Bass", c.file)});
        EXPECT_TRUE(stdfs::exists(local(std::string("Bass/") + c.copy))) << c.copy;
        EXPECT_EQ(list->currentName + list->currentExtension, c.copy) << "the copy is loaded";
        EXPECT_TRUE(idOf(local(std::string("Bass/") + c.copy))) << "and in the database";
    }
}

TEST_F(FileOperations, DuplicatesGoToUserKeepTheMarkAndTheFirstIsLoaded)
{
    library();
    db().setFavouriteMark(*idOf(local("Bass/Fat.qxp")), 2);
    list->markItem(item("\\Local\\Pads", "Pad.qxp"), 0);
    viewMan.takeLines();
    PresetListItem* fat = item("\\Local\\Bass", "Fat.qxp");
    PresetListItem* deep = list->findItemByFullPath(local("Bass/Deep.qxp"));
    list->duplicatePresets({fat, deep});
    EXPECT_TRUE(stdfs::exists(user("Fat 2.qxp")));
    EXPECT_TRUE(stdfs::exists(user("Deep 2.qxp")));
    EXPECT_FALSE(stdfs::exists(local("Bass/Fat 2.qxp")));
    EXPECT_EQ(db().favouriteMark(*idOf(user("Fat 2.qxp"))), 2) << "the mark came along";
    EXPECT_EQ(db().favouriteMark(*idOf(user("Deep 2.qxp"))), std::nullopt);
    EXPECT_EQ(list->selectedFolderPath, "\\User");
    EXPECT_EQ(list->currentName, "Fat 2");
    EXPECT_EQ(list->markedPaths,
              (std::vector<boost::filesystem::path>{user("Fat 2.qxp"), user("Deep 2.qxp")}));
    EXPECT_TRUE(viewMan.saw("msg 126 0 <list>"));

    // Below "User" the copy stays beside its source.
    touch(user("Mine/Own.qxp"));
    list->rescanLibrary();
    settle(*list);
    list->duplicatePresets({item("\\User\\Mine", "Own.qxp")});
    EXPECT_TRUE(stdfs::exists(user("Mine/Own 2.qxp")));
}

} // namespace

// Typed in the other Unicode form than a preset or folder already there
// (composed against decomposed), a name is that name: the browser would
// list two entries no one can tell apart. Renaming an entry into the other
// form of its own name stays possible.
TEST_F(FileOperations, ANameInTheOtherUnicodeFormOfAnExistingOneIsTaken)
{
    const std::string composed = "\xC3\x89lan";    // Élan
    const std::string decomposed = "E\xCC\x81lan"; // Élan
    for (const auto& [there, typed] :
         {std::pair{composed, decomposed}, std::pair{decomposed, composed}})
    {
        SCOPED_TRACE(typed);
        touch(local("Bass/" + there + ".qxp"), "elan");
        stdfs::create_directories(local(there));
        library();
        EXPECT_TRUE(list->renamePreset(*item("\\Local\\Bass", "Fat.qxp"), typed));
        EXPECT_TRUE(list->renameFolder(*fileFolder("\\Local\\Pads"), typed));
        EXPECT_EQ(list->createFolder(*fileFolder("\\Local"), typed), nullptr);
        EXPECT_EQ(boxes(),
                  (std::vector<std::string>{
                      "box 'Rename Preset Error' 'Can not rename preset from 'Fat.qxp' to '" +
                          typed + "'. Preset already exists.'",
                      "box 'Rename Preset Folder Error' 'Can not rename folder from 'Pads' to '" +
                          typed + "'. Folder already exists.'",
                      "box 'Create Folder Error' 'Folder '" + typed + "' already exists.'"}));
        EXPECT_EQ(readFile(local("Bass/Fat.qxp")), "#AM=QuintarXR\n//fat\n");
        std::vector<std::string> kept{"Deep.qxp", "Fat.qxp", "Sub", there + ".qxp"};
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(qxr_test::folderEntries(local("Bass")), kept);
        EXPECT_TRUE(stdfs::exists(local("Pads/Pad.qxp")));

        EXPECT_TRUE(list->renamePreset(*item("\\Local\\Bass", there + ".qxp"), typed));
        EXPECT_TRUE(list->renameFolder(*fileFolder("\\Local\\" + there), typed));
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(readFile(local("Bass/" + typed + ".qxp")), "elan");
        EXPECT_TRUE(stdfs::is_directory(local(typed)));
        stdfs::remove(local("Bass/" + typed + ".qxp"));
        stdfs::remove(local(typed));
    }
}

// The longest names a preset may take (the preset file text of 64 bytes
// holds the name, ".qxp" and its terminator), in ASCII and with letters of
// three bytes at the end: a duplicate's number takes the room of whole
// letters, so that the engine publishes the copy's whole file name and a
// song saved with it finds the copy again.
// Another program takes the library's write lock between the scan of a
// duplicate and its mark: the copy is listed without the mark, as stored,
// and the next tick says in one box which copy did not get it.
TEST_F(FileOperations, ADuplicateTheBusyLibraryCannotMarkIsToldAtTheNextTick)
{
    library();
    db().setFavouriteMark(*idOf(local("Bass/Fat.qxp")), 2);
    viewMan.takeLines();
    qxr_test::LockIntruder intruder(db().path(), db().connection().get(),
                                    "select tagID FROM main.tagMap WHERE presetID = ?");
    list->duplicatePresets({item("\\Local\\Bass", "Fat.qxp")});
    intruder.stop();
    ASSERT_EQ(intruder.beginResult, SQLITE_OK);
    const std::optional<int64_t> copy = idOf(user("Fat 2.qxp"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(db().favouriteMark(*copy), std::nullopt);
    const PresetListItem* listed = list->findItemByFullPath(user("Fat 2.qxp"));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->entry().mark, -1) << "listed as stored";
    EXPECT_TRUE(boxes().empty()) << "told at the tick, with every copy refused until then";
    list->onTimer();
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "box 'Mark could not be set.' 'The preset library could not store the "
                           "mark of the copy. Another program may be writing to the library; mark "
                           "the copy again.'"}));
    list->onTimer();
    EXPECT_TRUE(boxes().empty()) << "once";
}

TEST_F(FileOperations, ADuplicateOfALongNameKeepsRoomForItsExtension)
{
    std::string kana;
    for (int i = 0; i < 19; ++i)
        kana += "\xE3\x81\x82"; // あ
    struct Case
    {
        std::string name;
        std::string copy;
    };
    const Case cases[] = {
        {std::string(59, 'L'), std::string(58, 'L') + "2"},
        {"xy" + kana, "xy" + kana.substr(0, kana.size() - 3) + "2"},
    };
    for (const Case& c : cases)
        touch(local("Bass/" + c.name + ".qxp"));
    library();
    list->browserPreferences()[ModulePresetList::kAlwaysSaveIntoUserFolder].setValue(false);
    for (const Case& c : cases)
    {
        ASSERT_EQ(c.name.size() + std::string(".qxp").size(), list->maxNameLength - 1);
        list->duplicatePresets({item("\\Local\\Bass", c.name + ".qxp")});
        EXPECT_TRUE(boxes().empty());
        EXPECT_TRUE(stdfs::exists(local("Bass/" + c.copy + ".qxp"))) << c.copy;
        EXPECT_EQ(list->currentName, c.copy) << "the copy is loaded";
        EXPECT_EQ(engine.text("PFile"), c.copy + ".qxp") << "and published whole";
    }
}
