// How the folder trees of other open browsers follow the folders one
// browser creates, renames, moves and deletes on disk, and the tree paths
// of folders named as a file may be named.
#include "LibraryRig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace stdfs = std::filesystem;

namespace
{

// One module's preset browser open in two plug-in instances: two lists
// without a database over the same folder, each with its own editor.
class ModuleBrowserInTwoInstances : public qxr_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        touch(local("Bass/Fat.qxp"));
        stdfs::create_directories(local("Bass/Sub"));
        first = makeFileSystemList(ModulePresetList::kModeModule, local());
        second = std::make_unique<ModulePresetList>(secondView, "QuintarXR", "Osc", "Osc",
                                                    ModulePresetList::kModeModule);
        second->createRootFolder()->addChild(std::make_unique<PresetFSFolder>("Local", local()));
        folderAt(*second, "\\Local\\Bass")->setExpanded(true);
        second->selectFolder(folderAt(*second, "\\Local\\Bass\\Sub"), false);
        secondView.takeLines();
    }
    PresetFileFolder* firstFolder(const std::string& treePath)
    {
        return dynamic_cast<PresetFileFolder*>(folderAt(*first, treePath));
    }

    qxr_test::RecordingEngine secondEngine;
    qxr_library::LibraryViewManRecorder secondView{secondEngine};
    std::unique_ptr<ModulePresetList> first;
    std::unique_ptr<ModulePresetList> second;
};

TEST_F(ModuleBrowserInTwoInstances, TheOtherTreeShowsCreatedRenamedAndDeletedFolders)
{
    ASSERT_NE(first->createFolder(*firstFolder("\\Local"), "Pads"), nullptr);
    EXPECT_NE(folderAt(*second, "\\Local\\Pads"), nullptr);
    EXPECT_TRUE(secondView.saw("msg 72 0 Osc")) << "the other editor's views hear of it";

    ASSERT_TRUE(first->renameFolder(*firstFolder("\\Local\\Bass"), "Low"));
    EXPECT_EQ(folderAt(*second, "\\Local\\Bass"), nullptr) << "no stale row";
    ASSERT_NE(folderAt(*second, "\\Local\\Low"), nullptr);
    EXPECT_TRUE(folderAt(*second, "\\Local\\Low")->isExpanded());
    ASSERT_NE(second->getSelectedFolder(), nullptr);
    EXPECT_EQ(second->getSelectedFolder()->getTreePath(), "\\Local\\Low\\Sub");

    second->selectFolder(folderAt(*second, "\\Local\\Pads"), false);
    ASSERT_TRUE(first->deleteFolder(*firstFolder("\\Local\\Pads"), false));
    EXPECT_EQ(folderAt(*second, "\\Local\\Pads"), nullptr);
    ASSERT_NE(second->getSelectedFolder(), nullptr);
    EXPECT_EQ(second->getSelectedFolder()->getTreePath(), "\\Local");
}

// A folder dragged into another folder of the tree: both browsers show
// the folder they had selected, and the folders they had open, at the new
// place.
TEST_F(ModuleBrowserInTwoInstances, AMovedFolderKeepsTheSelectionAndOpenFoldersInBothTrees)
{
    ASSERT_NE(first->createFolder(*firstFolder("\\Local"), "Pads"), nullptr);
    folderAt(*first, "\\Local\\Bass")->setExpanded(true);
    first->selectFolder(folderAt(*first, "\\Local\\Bass\\Sub"), false);
    ASSERT_TRUE(first->moveItemsTo({local("Bass")}, *firstFolder("\\Local\\Pads")));
    for (ModulePresetList* list : {first.get(), second.get()})
    {
        ASSERT_NE(folderAt(*list, "\\Local\\Pads\\Bass"), nullptr);
        EXPECT_TRUE(folderAt(*list, "\\Local\\Pads\\Bass")->isExpanded());
        ASSERT_NE(list->getSelectedFolder(), nullptr);
        EXPECT_EQ(list->getSelectedFolder()->getTreePath(), "\\Local\\Pads\\Bass\\Sub");
    }
}

// The folder tree shows the rows below the current folder (a double click
// goes into a folder): when that folder is deleted, the browsers go up to
// the folder above it instead of showing no rows at all.
TEST_F(ModuleBrowserInTwoInstances, ADeletedCurrentFolderGivesWayToTheFolderAboveIt)
{
    ASSERT_NE(first->createFolder(*firstFolder("\\Local\\Bass"), "Keys"), nullptr);
    ASSERT_EQ(first->collectFolderRows(false).size(), 4u) << "Local, Bass, Keys and Sub";
    for (ModulePresetList* list : {first.get(), second.get()})
    {
        list->setCurrentFolder(folderAt(*list, "\\Local\\Bass\\Keys"));
        ASSERT_EQ(list->currentFolderPath, "\\Local\\Bass\\Keys");
    }
    ASSERT_TRUE(first->deleteFolder(*firstFolder("\\Local\\Bass\\Keys"), false));
    for (ModulePresetList* list : {first.get(), second.get()})
    {
        EXPECT_EQ(list->currentFolderPath, "\\Local\\Bass");
        EXPECT_EQ(list->collectFolderRows(false).size(), 1u) << "Sub below Bass";
    }
}

// A preset saved in one browser is listed in the other one on the same
// folder, and a step from the preset before it goes to it: the other list
// would otherwise pass over it until its folder was opened again.
TEST_F(ModuleBrowserInTwoInstances, APresetSavedInOneIsListedAndSteppedToInTheOther)
{
    first->selectFolder(folderAt(*first, "\\Local\\Bass"), false);
    second->selectFolder(folderAt(*second, "\\Local\\Bass"), false);
    ASSERT_TRUE(second->loadPreset(*second->findItemByFullPath(local("Bass/Fat.qxp"))));
    secondView.takeLines();
    ASSERT_TRUE(first->savePreset("Gold", false, false, nullptr));
    EXPECT_EQ(names(second->getItems()), (std::vector<std::string>{"Fat", "Gold"}));
    EXPECT_TRUE(secondView.saw("msg 71 0 Osc")) << "the other editor's views hear of it";
    EXPECT_EQ(second->selectNextPreset(), 1);
    EXPECT_EQ(second->currentPresetFolder + "|" + second->currentName, "\\Local\\Bass|Gold");
}

// A preset dragged out of one browser (its file moved away) leaves the
// other one on the same folder too: a step there goes past the place it had
// instead of onto a file that is gone.
TEST_F(ModuleBrowserInTwoInstances, APresetRemovedInOneLeavesTheOtherAndItsSteps)
{
    for (const char* file : {"Bass/Gold.qxp", "Bass/Ham.qxp"})
        touch(local(file));
    first->selectFolder(folderAt(*first, "\\Local\\Bass"), false);
    second->selectFolder(folderAt(*second, "\\Local\\Bass"), false);
    ASSERT_TRUE(second->loadPreset(*second->findItemByFullPath(local("Bass/Fat.qxp"))));
    ASSERT_TRUE(stdfs::remove(local("Bass/Gold.qxp")));
    ASSERT_TRUE(first->removeMissingFiles({local("Bass/Gold.qxp")}, 0));
    EXPECT_EQ(names(second->getItems()), (std::vector<std::string>{"Fat", "Ham"}));
    secondView.takeLines();
    EXPECT_EQ(second->selectNextPreset(), 1);
    EXPECT_EQ(second->currentPresetFolder + "|" + second->currentName, "\\Local\\Bass|Ham");
    for (const std::string& line : secondView.takeLines())
        EXPECT_NE(line.rfind("box ", 0), 0u) << line;
}

// The presets of a folder on disk are numbered in the order the directory
// lists them, which a file added there may change: the other browser's
// current preset is still the one it shows as current (its row, the arrow
// keys' start) once its folder was listed again.
TEST_F(ModuleBrowserInTwoInstances, TheOthersCurrentPresetStaysCurrentWhenPresetsAreSaved)
{
    first->selectFolder(folderAt(*first, "\\Local\\Bass"), false);
    second->selectFolder(folderAt(*second, "\\Local\\Bass"), false);
    ASSERT_TRUE(second->loadPreset(*second->findItemByFullPath(local("Bass/Fat.qxp"))));
    const int64_t loaded = *second->currentPresetID;
    const auto listedNumber = [&]
    {
        for (const PresetListItem& item : folderAt(*second, "\\Local\\Bass")->listPresets())
            if (item.entry().name == "Fat")
                return item.entry().presetID;
        return int64_t{-1};
    };
    for (int saved = 0; saved < 32 && listedNumber() == loaded; ++saved)
        ASSERT_TRUE(first->savePreset("Gold " + std::to_string(saved), false, false, nullptr));
    ASSERT_NE(listedNumber(), loaded) << "the directory lists Fat at another place now";
    const auto [item, index] = second->findCurrentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getFullPath(), boost::filesystem::path(local("Bass/Fat.qxp")));
    EXPECT_EQ(index, 0);
}

// Folder names are file names: on this system one may end in a colon.
class FolderNames : public qxr_test::LibraryTest
{
};

TEST_F(FolderNames, AFolderNamedWithATrailingColonListsThePresetsBelowIt)
{
    touch(local("Mix:/Bass/Fat.qxp"));
    touch(local("Mix:Bass/Other.qxp"));
    qxr_test::DbFolder db;
    const std::shared_ptr<AM_Presets::Database> database = openScannedDatabase(db);
    ModulePresetList library(viewMan, "QuintarXR", "Presets", "main", 0);
    library.setDatabase(database);
    library.createRootFolder()->addChild(std::make_unique<PresetDBFolder>("Local", local()));
    database->impl().addDelegate(&library);

    PresetFolder* below = folderAt(library, "\\Local\\Mix:\\Bass");
    ASSERT_NE(below, nullptr);
    library.selectFolder(below, false);
    EXPECT_EQ(names(library.getItems()), (std::vector<std::string>{"Fat"}));
    PresetFolder* sibling = folderAt(library, "\\Local\\Mix:Bass");
    ASSERT_NE(sibling, nullptr);
    EXPECT_NE(sibling, below) << "two folders, two tree paths";
    library.selectFolder(sibling, false);
    EXPECT_EQ(names(library.getItems()), (std::vector<std::string>{"Other"}));
    database->impl().removeDelegate(&library);
}

} // namespace
