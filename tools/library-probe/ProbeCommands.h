// The commands of the library probe: each works on one module preset list
// through the library's own operations and prints what it finds, one line
// each (the list's messages and boxes are printed by the recording view
// manager as they come).
//
// Thread: the one that plays the user-interface thread.
#pragma once

#include "presets/library/AM_PresetLibraryHost.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetFileFolder;
class PresetFolder;
class PresetListItem;

namespace qxr_library
{

class LibraryViewManRecorder;

class ProbeCommands
{
public:
    using Printer = std::function<void(const std::string&)>;

    ProbeCommands(ModulePresetList& list, AM_PresetLibraryEngine& engine,
                  LibraryViewManRecorder& viewMan, Printer print);

    // Runs the commands in order; 0, or 2 at the first unknown command or
    // one without its arguments.
    int run(const std::vector<std::string>& commands);

    // Saves overwrite without asking.
    bool overwrite = false;

private:
    using Handler = bool (ProbeCommands::*)();

    // The next argument; none at the end.
    std::optional<std::string> next();
    // The arguments up to the first that starts with neither "\" nor "/".
    std::vector<std::string> pathArguments();
    PresetFolder* folderAt(const std::string& treePath);
    PresetFileFolder* fileFolderAt(const std::string& treePath);
    // The disk path of a folder's tree path, an item or an absolute path.
    std::optional<boost::filesystem::path> diskPath(const std::string& argument);
    // Selects the item's folder and finds the item in it.
    PresetListItem* itemAt(const std::string& argument);
    std::vector<const PresetListItem*> itemsAt(const std::vector<std::string>& arguments);

    bool tree();
    bool select();
    bool items();
    bool save();
    bool load();
    bool param();
    bool tick();
    bool duplicate();
    bool rename();
    bool renameFolder();
    bool createFolder();
    bool deleteFolder();
    bool copy();
    bool move();
    bool transfer(bool moving);
    bool convert();
    bool nextPreset();
    bool previousPreset();
    bool rows();
    bool countedRows();
    bool dropPresets();
    bool savePath();
    bool rescan();
    bool checkExternal();
    bool store();
    bool restore();
    bool authorAssign();
    bool bankAssign();
    bool assignValue(int32_t field);
    bool authorMerge();
    bool bankMerge();
    bool mergeValue(int32_t field);
    bool tag();
    bool consolidate();
    bool zip();
    bool unzipDrop();

    ModulePresetList& list;
    AM_PresetLibraryEngine& engine;
    LibraryViewManRecorder& viewMan;
    Printer print;
    const std::vector<std::string>* commands = nullptr;
    size_t at = 0;
};

} // namespace qxr_library
