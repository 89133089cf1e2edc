// Shared by the tests of the file operations, the copy engine, batch
// conversion and navigation: the patch library as the preset manager builds
// it over a real database in a private data folder, a private trash, the
// scripted dialogs, and helpers that find items and database rows.
#pragma once

#include "LibraryRig.h"

#include "platform/AM_DialogService.h"
#include "platform/AM_Environment.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_PresetManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qxr_test
{

class FileOpsTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Deleting moves to this trash, never to the user's own.
        AM_setEnvironment("XDG_DATA_HOME", trashHome.path().c_str());
        AM_Platform::setDialogService(&dialogs);
        writeScripts();
    }
    void TearDown() override
    {
        list.reset();
        AM_Platform::setDialogService(nullptr);
        LibraryTest::TearDown();
    }
    // The patch library with the presets as they are on disk now.
    ModulePresetList& library(uint64_t maxNameLength = 64)
    {
        list = manager->createModulePresetList(viewMan, "Presets", "main", 0, maxNameLength);
        settle(*list);
        viewMan.presetLists["Presets"] = list.get();
        viewMan.takeLines();
        return *list;
    }
    AM_Presets::Database::Impl& db() { return list->getDatabase()->impl(); }
    PresetFileFolder* fileFolder(const std::string& treePath)
    {
        return dynamic_cast<PresetFileFolder*>(folderAt(*list, treePath));
    }
    // Selects the folder and answers its item of the file name.
    PresetListItem* item(const std::string& treePath, const std::string& fileName)
    {
        PresetFileFolder* folder = fileFolder(treePath);
        if (!folder)
            return nullptr;
        list->selectFolder(folder, false);
        return list->findItemByFullPath(folder->getDirectory() / fileName);
    }
    std::optional<int64_t> idOf(const std::string& path) { return db().presetIDForFile(path); }
    // The trash's entries, sorted.
    std::vector<std::string> trashed() const
    {
        return folderEntries(trashHome.file("Trash/files"));
    }
    std::vector<std::string> boxes()
    {
        std::vector<std::string> found;
        for (const std::string& line : viewMan.takeLines())
            if (line.rfind("box ", 0) == 0)
                found.push_back(line);
        return found;
    }
    // The titles and texts of the questions asked so far.
    std::vector<std::string> questionLines() const
    {
        std::vector<std::string> found;
        for (const auto& record : dialogs.questions())
            found.push_back(record.message.title + " | " + record.message.text);
        return found;
    }

    TempDir trashHome;
    AM_Platform::ScriptedDialogService dialogs;
    // Held by pointer: a test may end the first instance while a second one
    // goes on.
    std::unique_ptr<AM_PresetManagerImpl> manager = std::make_unique<AM_PresetManagerImpl>();
    std::unique_ptr<ModulePresetList> list;
};

} // namespace qxr_test
