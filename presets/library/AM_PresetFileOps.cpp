// The file operations the preset browser starts on presets and folders:
// renaming presets and folders, creating and deleting folders, removing what
// a copy replaces, forgetting files that were moved away, and duplicating
// presets. Each changes the disk first, then the database (only when it is
// ready), then the tree with the selection, the current preset and the
// marks, and sends the notices last; a step that fails leaves the later
// steps undone and tells the user in a box.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/PresetFileFolder.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kRenamePresetFailed = "Renaming preset failed";
constexpr const char* kRenamePresetError = "Rename Preset Error";
constexpr const char* kRenameFolderFailed = "Renaming folder failed";
constexpr const char* kRenameFolderError = "Rename Preset Folder Error";
constexpr const char* kCreateFolderFailed = "Creating folder failed";
constexpr const char* kCreateFolderError = "Create Folder Error";
constexpr const char* kDeleteFolderError = "Delete Folder Error";
constexpr const char* kReplaceError = "Replace Error";
constexpr const char* kDuplicateError = "Duplicate Error";
// Removing missing entries: mode 1 stands for folders.
constexpr int32_t kMissingFolders = 1;
// The field code of a preset's name in the metadata notices.
constexpr int32_t kNameField = 4;

std::string cannotUse(const std::string& name)
{
    return "The name '" + name + "' can't be used.";
}

// The tree path of a child named name below the folder's parent.
std::string siblingTreePath(const PresetFolder& folder, const std::string& name)
{
    const PresetFolder* parent = folder.getParent();
    return childTreePath(parent ? parent->getTreePath() : std::string(), name);
}

// The path with the old tree path at its beginning (a whole element)
// replaced by the new one; none when it does not begin with it.
std::optional<std::string> rebased(const std::string& path, const std::string& oldPath,
                                   const std::string& newPath)
{
    if (sameTreePath(path, oldPath))
        return newPath;
    if (path.size() > oldPath.size() && path.compare(0, oldPath.size(), oldPath) == 0 &&
        (path[oldPath.size()] == '\\' || path[oldPath.size()] == '/'))
        return newPath + path.substr(oldPath.size());
    return std::nullopt;
}

// Whether an entry other than `own` (none for a new one) has the name of
// path, byte for byte or in the other Unicode form: the browser shows both
// forms alike, so a second entry under the same name would be two presets
// or folders no one can tell apart.
bool takenByAnother(const fs::path& path, const fs::path& own)
{
    if (somethingAt(path))
        return own.empty() || !sameEntry(own, path);
    const auto other = sameFileInOtherUnicodeForm(path);
    return other && (own.empty() || !sameEntry(own, *other));
}

bool isBelowOrSame(const PresetFolder* folder, const PresetFolder* ancestor)
{
    for (const PresetFolder* up = folder; up; up = up->getParent())
        if (up == ancestor)
            return true;
    return false;
}

// Lists the copies, loads the first and marks the others. The copies are
// listed before they are looked up: with "Always Save Into User Folder"
// they lie in a folder that is not the selected one; `target` is the folder
// that holds them all, if one does.
void showDuplicates(ModulePresetList& list, const std::vector<fs::path>& copies,
                    PresetFolder* target)
{
    if (target && dynamic_cast<PresetFileFolder*>(list.getSelectedFolder()))
        list.selectFolder(target, true);
    else
        list.reselectFolder(true);
    for (size_t i = 0; i < copies.size(); ++i)
    {
        PresetListItem* item = list.findItemByFullPath(copies[i]);
        if (!item)
            continue;
        if (i == 0)
            list.loadPreset(*item);
        else
            list.markItem(item, 1);
    }
}

} // namespace

// ------------------------------------------------------------------ helpers

bool ModulePresetList::checkNewPresetName(const std::string& typed, const std::string& name,
                                          const char* headline, uint64_t lengthLimit,
                                          bool presetFile)
{
    // A name that is blank once trimmed would give a file named by its
    // extension alone: the check refuses it like a forbidden character.
    if (!(presetFile ? isNewPresetFileName(name) : isValidFileName(name)))
    {
        viewMan.queueSimpleMessageBox(headline, cannotUse(typed));
        return false;
    }
    if (lengthLimit != 0 && name.size() >= lengthLimit)
    {
        viewMan.queueSimpleMessageBox(
            headline, "The name '" + name + "' is too long. A maximum of " +
                          std::to_string(lengthLimit - 1) + " characters are allowed.");
        return false;
    }
    return true;
}

bool ModulePresetList::selectionInside(const PresetFolder& folder) const
{
    PresetFolder* selected = root ? root->findChildByPath(selectedFolderPath, false) : nullptr;
    return sameTreePath(selectedFolderPath, folder.getTreePath()) ||
           (selected && isBelowOrSame(selected, &folder));
}

PresetFolder* ModulePresetList::neighbourOutside(PresetFolder& going)
{
    if (PresetFolder* previous = going.getParent() ? going.previousFolder(false) : nullptr)
        return previous;
    for (PresetFolder* next = going.nextFolder(false); next; next = next->nextFolder(false))
        if (!isBelowOrSame(next, &going))
            return next;
    return nullptr;
}

void ModulePresetList::moveTreePaths(const std::string& oldTreePath, const std::string& newTreePath)
{
    for (std::string* path : {&selectedFolderPath, &currentPresetFolder, &currentFolderPath})
        if (const auto moved = rebased(*path, oldTreePath, newTreePath))
            *path = *moved;
}

void ModulePresetList::followMovedEntry(const fs::path& oldPath, const std::string& oldTreePath,
                                        const fs::path& newPath, const std::string& newTreePath,
                                        bool isFolder)
{
    // Copies: the old path may be the very directory of a folder that
    // changes below.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string from = oldPath.string();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string to = newPath.string();
    for (ModulePresetList* list : listsSharingFiles())
    {
        // A moved preset that a list still shows (a favourites, tag or
        // search folder) stays marked there.
        for (fs::path& marked : list->markedPaths)
            if (const auto moved = rebased(marked.string(), from, to))
                marked = *moved;
        if (isFolder)
        {
            list->moveTreePaths(oldTreePath, newTreePath);
            list->moveEngineFolders(true, [&](const std::string& path)
                                    { return rebased(path, oldTreePath, newTreePath); });
            // The folders that still stand for the old directories take the
            // new ones, so that the tree read next keeps them open.
            list->visitAll(
                [&](PresetFolder& folder)
                {
                    if (auto* fileFolder = dynamic_cast<PresetFileFolder*>(&folder))
                        if (const auto moved =
                                rebased(fileFolder->getDirectory().string(), from, to))
                            fileFolder->setDirectory(*moved);
                });
            continue;
        }
        if (sameTreePath(list->currentPresetFolder, oldTreePath) &&
            list->currentName == fileStemOf(oldPath) &&
            list->currentExtension == fileExtensionOf(oldPath))
        {
            list->currentPresetFolder = newTreePath;
            list->currentName = fileStemOf(newPath);
            // The folder the preset was loaded from, when that is the file's
            // own (not a favourites or search folder that still lists it).
            list->moveEngineFolders(false,
                                    [&](const std::string& path) -> std::optional<std::string>
                                    {
                                        if (sameTreePath(path, oldTreePath))
                                            return newTreePath;
                                        return std::nullopt;
                                    });
        }
    }
}

std::vector<ModulePresetList*> ModulePresetList::listsSharingFiles()
{
    std::vector<ModulePresetList*> lists{this};
    const auto take = [&lists](ModulePresetList* other)
    {
        if (other && std::find(lists.begin(), lists.end(), other) == lists.end())
            lists.push_back(other);
    };
    if (database)
        for (AM_Presets::DatabaseUpdatesDelegate* listener : database->impl().delegates())
            take(dynamic_cast<ModulePresetList*>(listener));
    if (listMode == kModeModule)
        for (ModulePresetList* other : everyList())
            if (other->listMode == kModeModule && other->productName == productName &&
                other->moduleTypeName == moduleTypeName)
                take(other);
    return lists;
}

void ModulePresetList::relistOtherFileLists()
{
    for (ModulePresetList* list : listsSharingFiles())
        if (list != this && !list->database)
            list->reselectFolder(true);
}

bool ModulePresetList::takeRenamedCurrentPreset(const AM_Presets::PresetEntry& entry,
                                                const std::string& name)
{
    const bool byID = database && currentPresetID && *currentPresetID == entry.presetID;
    if (!byID && !(entry.name == currentName && entry.extension == currentExtension &&
                   sameTreePath(entry.dbFolderPath, currentPresetFolder)))
        return false;
    currentName = name;
    if (byID && moduleName == kLibraryModule)
        sendPresetNameToAudioMan();
    // A module's preset box shows the module's name parameter, and "Save ...
    // Settings" offers it: while it still names the file it takes the new
    // name. A name the user typed, or one a patch brought, stays.
    if (listMode == kModeModule && nameParameterID &&
        engine().getParameterText(*nameParameterID) == entry.name)
        engine().setParameterText(*nameParameterID, name);
    return true;
}

bool ModulePresetList::copyFavouriteMark(int64_t from, int64_t to)
{
    if (!hasReadyDatabase())
        return true;
    AM_Presets::Database::Impl& impl = database->impl();
    const std::optional<int32_t> markTag = impl.favouriteMark(from);
    const AM_Tags::TagGroup* marks =
        impl.tagModel().findGroupByName("Favourites", AM_Tags::sameName);
    if (!markTag || !marks)
        return true;
    for (size_t index = 0; index < marks->tags.size(); ++index)
    {
        if (marks->tags[index].tagID != *markTag)
            continue;
        ++marksToCopy;
        if (impl.setFavouriteMark(to, static_cast<int32_t>(index)))
            return true;
        std::string name = "preset " + std::to_string(to);
        try
        {
            if (const std::unique_ptr<AM_Presets::PresetEntry> entry = impl.presetEntry(to))
                name = entry->name;
        }
        catch (const std::exception& e)
        {
            AM_STD::log("ModulePresetList::copyFavouriteMark: %s\n", e.what());
        }
        AM_logFormatted("ModulePresetList: the copy '{}' did not get the mark of its source", name);
        marksNotCopied.push_back(std::move(name));
        return false;
    }
    return true;
}

void ModulePresetList::tellMarksNotCopied()
{
    if (!marksNotCopied.empty())
        viewMan.queueSimpleMessageBox(kMarkRefusedHeadline,
                                      dropRefusalText("Marked", marksToCopy,
                                                      marksToCopy - marksNotCopied.size(),
                                                      {{kMarkNotCopied, marksNotCopied}}));
    marksNotCopied.clear();
    marksToCopy = 0;
}

// ------------------------------------------------------------ rename preset

bool ModulePresetList::renamePreset(const PresetListItem& item, const std::string& newName)
{
    const std::string name = trimmedName(newName);
    const AM_Presets::PresetEntry& entry = item.entry();
    // The renamed preset, once loaded, publishes its name with the
    // extension: the name leaves room for it.
    if (!checkNewPresetName(newName, name, kRenamePresetFailed,
                            nameLengthWithExtension(entry.extension), true))
        return false;
    const fs::path oldPath = item.getFullPath();
    const fs::path newPath = entry.folderPath / (name + entry.extension);
    if (!reportMissingFile(oldPath, true))
        return false;
    if (newPath == oldPath)
        return false;

    const std::string failure =
        "Can not rename preset from '" + oldPath.filename().string() + "' to '" + name + "'.";
    // Only the same file under another letter case or Unicode form may be
    // renamed onto an existing name; any other file there would be lost, or
    // listed twice under one name.
    if (takenByAnother(newPath, oldPath))
    {
        viewMan.queueSimpleMessageBox(kRenamePresetError, failure + " Preset already exists.");
        return true;
    }
    const auto marked = std::find(markedPaths.begin(), markedPaths.end(), oldPath);
    const bool wasMarked = marked != markedPaths.end();
    if (wasMarked)
        markedPaths.erase(marked);

    boost::system::error_code ec;
    fs::rename(oldPath, newPath, ec);
    if (ec)
    {
        AM_STD::log("Rename preset from '%s' to '%s' error: %s", oldPath.string().c_str(),
                    newPath.string().c_str(), ec.message().c_str());
        viewMan.queueSimpleMessageBox(kRenamePresetError,
                                      failure + " OS Error: '" + ec.message() + "'.");
        return true;
    }

    if (hasReadyDatabase())
    {
        database->impl().renamePreset(entry.presetID, name);
        // Nothing else was at the new name: a row still listing it is of a
        // file deleted outside.
        database->impl().dropOtherRowsOfFile(entry.presetID);
    }
    // A copy: a list that takes the new name may list its items again. The
    // other instances' lists follow too, so that their next preset is the
    // one after the renamed file.
    const AM_Presets::PresetEntry renamed = entry;
    for (ModulePresetList* list : listsSharingFiles())
        if (list->takeRenamedCurrentPreset(renamed, name) && list != this)
            list->notifyCurrentPresetChanged(false);
    relistOtherFileLists();

    reselectFolder(true);
    if (database)
    {
        for (AM_Presets::DatabaseUpdatesDelegate* listener :
             std::vector(database->impl().delegates()))
            listener->metaDataChanged(*database, kNameField);
        database->impl().notifyFoldersChanged(this);
    }
    else
        handleFoldersChanged();
    notifyCurrentPresetChanged(true);
    if (wasMarked)
        markItem(findItemByFullPath(newPath), 1);
    return true;
}

// ------------------------------------------------------------ rename folder

bool ModulePresetList::renameFolder(PresetFileFolder& folder, const std::string& newName)
{
    const std::string name = trimmedName(newName);
    if (!checkNewPresetName(newName, name, kRenameFolderFailed, 0, false))
        return false;
    const fs::path& directory = folder.getDirectory();
    const std::string& treePath = folder.getTreePath();
    if (!reportMissingFile(directory, true))
        return false;
    const fs::path newDirectory = directory.parent_path() / name;
    const std::string newTreePath = siblingTreePath(folder, name);
    if (newDirectory == directory)
        return false;

    const std::string failure =
        "Can not rename folder from '" + directory.filename().string() + "' to '" + newName + "'.";
    if (takenByAnother(newDirectory, directory))
    {
        viewMan.queueSimpleMessageBox(kRenameFolderError, failure + " Folder already exists.");
        return true;
    }
    boost::system::error_code ec;
    fs::rename(directory, newDirectory, ec);
    if (ec)
    {
        AM_STD::log("Rename preset folder from '%s' to '%s' error: %s", directory.string().c_str(),
                    newDirectory.string().c_str(), ec.message().c_str());
        viewMan.queueSimpleMessageBox(kRenameFolderError,
                                      failure + " OS Error: '" + ec.message() + "'.");
        return true;
    }
    // The directory has its new name: the database and the tree follow it
    // even when one of them fails, so that they show what the disk holds.
    try
    {
        if (hasReadyDatabase())
            database->impl().movePresetFolder(treePath, newTreePath, true);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("Rename preset folder from '%s' to '%s' error: %s", directory.string().c_str(),
                    newDirectory.string().c_str(), e.what());
        viewMan.queueSimpleMessageBox(kRenameFolderError, failure + " Database Error: '" +
                                                              e.what() +
                                                              "'. A rescan will repair it.");
    }
    // The other instances' browsers keep showing the folder under its new
    // name, and their current preset stays where it is.
    followMovedEntry(directory, treePath, newDirectory, newTreePath, true);
    updateFolderList();
    broadcastFoldersChanged();
    return true;
}

// ------------------------------------------------------------ create folder

PresetFileFolder* ModulePresetList::createFolder(PresetFileFolder& parent, const std::string& name)
{
    if (!checkNewPresetName(name, name, kCreateFolderFailed, 0, false))
        return nullptr;
    const fs::path path = parent.getDirectory() / name;
    if (takenByAnother(path, fs::path()))
    {
        viewMan.queueSimpleMessageBox(kCreateFolderError, "Folder '" + name + "' already exists.");
        return nullptr;
    }
    boost::system::error_code ec;
    fs::create_directory(path, ec);
    if (ec && !fs::is_directory(path))
    {
        AM_logFormatted("ERROR: Can not create folder '{}' - {}.", path, ec.message());
        viewMan.queueSimpleMessageBox(kCreateFolderError, "Can not create folder '" + name +
                                                              "'. OS Error: '" + ec.message() +
                                                              "'.");
        return nullptr;
    }
    if (hasReadyDatabase())
        database->impl().rebuildFolderCache();
    folderRowsState = 1;
    broadcastFoldersChanged();
    auto* created =
        root ? dynamic_cast<PresetFileFolder*>(root->findFileFolderByDirectory(path)) : nullptr;
    if (created)
        selectFolder(created, true);
    return created;
}

// ------------------------------------------------------------ delete folder

bool ModulePresetList::deleteFolder(PresetFileFolder& folder, bool alreadyGone)
{
    const fs::path directory = folder.getDirectory();
    const std::string treePath = folder.getTreePath();
    if (!alreadyGone && !reportMissingFile(directory, true))
        return false;
    // The selection (also one below the folder) moves away first: the list
    // items must not outlive their folder.
    PresetFolder* neighbour = nullptr;
    if (selectionInside(folder))
    {
        neighbour = neighbourOutside(folder);
        if (!neighbour)
            return false;
    }
    std::string reason;
    if (!alreadyGone && !AM_FilesystemSupport::moveToRecycleBin(directory, &reason))
    {
        viewMan.queueSimpleMessageBox(kDeleteFolderError, "Can not delete folder '" +
                                                              directory.filename().string() +
                                                              "'. OS Error: '" + reason + "'.");
        return false;
    }
    if (hasReadyDatabase())
    {
        database->impl().removePresetFolder(treePath);
        forgetDeletedCurrentPresets();
    }
    if (neighbour)
        selectFolder(neighbour, false);
    if (PresetFolder* parent = folder.getParent())
        parent->removeChild(&folder);
    announcePresetsChanged();
    broadcastFoldersChanged();
    return true;
}

// ------------------------------------------------- remove conflicting target

bool ModulePresetList::removeConflictingTarget(const fs::path& path)
{
    if (database && !hasReadyDatabase())
        return false;
    if (!somethingAt(path))
        return true;
    std::string reason;
    const auto refuse = [&]
    {
        viewMan.queueSimpleMessageBox(kReplaceError, "Can not replace '" +
                                                         path.filename().string() +
                                                         "'. OS Error: '" + reason + "'.");
        return false;
    };
    boost::system::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec)))
    {
        PresetFolder* folder = root ? root->findFileFolderByDirectory(path) : nullptr;
        PresetFolder* chosen = nullptr;
        if (folder && selectionInside(*folder))
        {
            chosen = neighbourOutside(*folder);
            if (!chosen)
                return false;
        }
        else if (database && !selectedFolderPath.empty() &&
                 !folderAtPath(selectedFolderPath, false))
            chosen = root->findChildByName(kLocalFolder, true);
        if (!AM_FilesystemSupport::moveToRecycleBin(path, &reason))
            return refuse();
        if (folder)
        {
            forgetRowsAt(path, true);
            if (chosen)
                selectFolder(chosen, false);
            if (PresetFolder* parent = folder->getParent())
                parent->removeChild(folder);
        }
    }
    else
    {
        if (!AM_FilesystemSupport::moveToRecycleBin(path, &reason))
            return refuse();
        forgetRowsAt(path, false);
    }
    announcePresetsChanged();
    broadcastFoldersChanged();
    return true;
}

void ModulePresetList::forgetRowsAt(const fs::path& path, bool isFolder)
{
    if (!hasReadyDatabase())
        return;
    AM_Presets::Database::Impl& impl = database->impl();
    if (isFolder)
    {
        const PresetFolder* folder = root ? root->findFileFolderByDirectory(path) : nullptr;
        if (!folder)
            return;
        impl.removePresetFolder(folder->getTreePath());
    }
    else if (const std::optional<int64_t> id = impl.presetIDForFile(path))
        impl.deletePreset(*id, false);
    else
        return;
    forgetDeletedCurrentPresets();
}

// ---------------------------------------------------- remove missing files

bool ModulePresetList::removeMissingFiles(const std::vector<fs::path>& paths, int32_t mode)
{
    if (mode == kMissingFolders)
    {
        if (!hasReadyDatabase())
        {
            broadcastFoldersChanged();
            return false;
        }
        for (const fs::path& path : paths)
        {
            auto* folder =
                root ? dynamic_cast<PresetFileFolder*>(root->findFileFolderByDirectory(path))
                     : nullptr;
            if (folder && !folder->directoryExists())
                deleteFolder(*folder, true);
        }
        return true;
    }
    if (!database)
    {
        handlePresetsChanged();
        relistOtherFileLists();
        return true;
    }
    if (!hasReadyDatabase())
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    int32_t deleted = 0;
    for (const fs::path& path : paths)
    {
        if (somethingAt(path))
            continue;
        if (const auto id = impl.presetIDForFile(path))
            if (impl.deletePreset(*id, false))
                ++deleted;
    }
    if (deleted == 0)
        return false;
    forgetDeletedCurrentPresets();
    announcePresetsChanged();
    return true;
}

void ModulePresetList::forgetDeletedCurrentPresets()
{
    if (!hasReadyDatabase())
        return;
    AM_Presets::Database::Impl& impl = database->impl();
    const auto gone = [&](const std::optional<int64_t>& id)
    { return id && !impl.presetEntry(*id); };
    for (ModulePresetList* list : listsSharingFiles())
    {
        if (gone(list->currentPresetID))
            list->currentPresetID.reset();
        // A restore to the preset the browser opened with must not take the
        // number either.
        if (list->snapshot && gone(list->snapshot->presetID))
            list->snapshot->presetID.reset();
    }
}

// ---------------------------------------------------------------- duplicate

void ModulePresetList::duplicatePresets(const std::vector<const PresetListItem*>& chosen)
{
    if (chosen.empty() || !root)
        return;
    // The items are gone once the list is listed again: what the loop needs
    // of them is taken first.
    std::vector<AM_Presets::PresetEntry> entries;
    for (const PresetListItem* item : chosen)
        if (item)
            entries.push_back(item->entry());

    auto* user = dynamic_cast<PresetFileFolder*>(root->findChildByName(kUserFolder, true));
    const bool intoUser = user && moduleName == kLibraryModule &&
                          preference(kAlwaysSaveIntoUserFolder) && !suppressUserFolderSave;
    std::vector<fs::path> copies;
    std::vector<std::string> failures; // the names of the presets not copied
    std::string firstReason;
    size_t tried = 0;
    PresetFolder* firstTarget = nullptr;
    bool oneFolder = true;
    bool scanned = false;
    for (const AM_Presets::PresetEntry& entry : entries)
    {
        PresetFolder* target = root->findChildByPath(entry.dbFolderPath, true);
        fs::path directory = entry.folderPath;
        const fs::path source = makeFilePath(directory, entry.name, entry.extension);
        // The copy, once loaded, publishes its name with the extension: the
        // numbered name leaves room for it.
        const uint64_t lengthLimit = nameLengthWithExtension(entry.extension);
        fs::path copy = makeGenerationalName(directory, entry.name, lengthLimit, entry.extension);
        if (intoUser && !isBelowOrSame(target, user))
        {
            target = user;
            directory = user->getDirectory();
            copy = makeGenerationalName(directory, fileStemOf(copy), lengthLimit,
                                        fileExtensionOf(copy));
        }
        if (!reportMissingFile(source, true))
            continue;
        ++tried;
        boost::system::error_code ec;
        if (!AM_FilesystemSupport::copyFile(source, copy, ec))
        {
            AM_logFormatted("ERROR: Can not copy '{}' to '{}' - {}.", source, copy, ec.message());
            if (failures.empty())
                firstReason = ec.message();
            failures.push_back(entry.name);
            continue;
        }
        if (hasReadyDatabase())
        {
            const auto id =
                database->impl().scanNewFile(directory, fileStemOf(copy), fileExtensionOf(copy));
            scanned = scanned || id.has_value();
            if (id)
                copyFavouriteMark(entry.presetID, *id);
        }
        copies.push_back(copy);
        if (!firstTarget)
            firstTarget = target;
        oneFolder = oneFolder && target == firstTarget;
    }
    // Other instances follow the shared database through its change counter.
    if (scanned)
        database->impl().countChange();
    if (!failures.empty())
        viewMan.queueSimpleMessageBox(kDuplicateError,
                                      failedItemsText(failures, tried, "preset", "presets",
                                                      "could not be copied", firstReason));
    // Nothing copied: the presets stay marked, so the user can try again.
    if (copies.empty())
        return;
    announcePresetsChanged();
    clearMarks();
    sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);

    showDuplicates(*this, copies, oneFolder ? firstTarget : nullptr);
}
