// Moving through the library and keeping its picture fresh: the next and
// previous preset across folders with their wrap-around, finding items by
// path, the folder rows of the browser's tree with their budgeted recount,
// the folder list and rescans, following another instance's changes of the
// shared database, the generational save name, and returning to the stored
// sound.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_TextHelpers.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/AM_ScopeGuards.h"
#include "presets/library/PresetFileFolder.h"

#include <limits>
#include <mutex>

namespace fs = boost::filesystem;

namespace
{

// The folder named so is left out of the rows unless "ShowJunk" is on.
constexpr const char* kJunkFolder = "Junk";
// What one timer tick may spend on recounting folders.
constexpr double kRecountBudgetSeconds = 0.01;

// Classes derived from PresetFileFolder count as well, and a null folder gives false, because
// dynamic_cast passes null through.
bool isFileFolder(const PresetFolder* folder)
{
    return dynamic_cast<const PresetFileFolder*>(folder) != nullptr;
}

// Walks the parent links upward from the folder's parent, so a folder is not its own ancestor.
// collectFolderRows therefore tests for the current folder itself separately. A null folder has no
// ancestors.
bool isAncestorOf(const PresetFolder* candidate, const PresetFolder* folder)
{
    for (const PresetFolder* up = folder ? folder->getParent() : nullptr; up; up = up->getParent())
        if (up == candidate)
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------------ stepping

bool ModulePresetList::selectForWalk(PresetFolder* folder)
{
    if (!folder)
        return false;
    selectFolder(folder, false);
    // A folder whose directory is gone is not selected; its list would be
    // the previous folder's.
    return sameTreePath(selectedFolderPath, folder->getTreePath());
}

// The item must point into items, since its index comes from pointer subtraction. The index is
// taken before the load so that it does not depend on what loading does to the list. A null item
// loads nothing and gives -1, which lets callers pass a failed search straight in.
int32_t ModulePresetList::loadListed(PresetListItem* item)
{
    if (!item)
        return -1;
    const int32_t index = static_cast<int32_t>(item - items.data());
    loadPreset(*item);
    return index;
}

// Brings the current preset into the list if it can and returns its item and index. The call may
// change the selected folder and refill items, so callers read the selection and the list
// afterwards. The item is null if the preset is still not found.
std::pair<PresetListItem*, int32_t> ModulePresetList::listCurrentItem(PresetFolder& presetFolder)
{
    // A current preset without an ID counts as not listed, so its own folder gets selected before
    // the search.
    const bool listed = currentPresetID && findItemByPresetID(*currentPresetID, false);
    if (!listed)
        selectFolder(&presetFolder, false);
    auto found = findCurrentItem();
    PresetFolder* selected = getSelectedFolder();
    // The found item can belong to a folder other than the selected one. The selected folder is
    // then listed again and the search repeated, because the earlier pointer refers to the list as
    // it was before.
    if (found.first && found.first->getOwnerFolder() != selected && selected)
    {
        selectFolder(selected, false);
        found = findCurrentItem();
    }
    return found;
}

// Gives the index of the first entry that sorts after the current name. With A, C, D listed and B
// current the result is 1: the next step loads items[1], C, and the previous step loads items[0],
// A. If no name sorts later the result is the list size, one past the last item. Nothing is
// returned when another folder is selected, as its list says nothing about this preset's place.
std::optional<size_t> ModulePresetList::placeOfUnlistedCurrent(const PresetFolder& presetFolder)
{
    if (getSelectedFolder() != &presetFolder)
        return std::nullopt;
    // The listing's own order: the names' natural order.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].hasEntry() && compareNatural(items[i].sortKey(), currentName) > 0)
            return i;
    return items.size();
}

// Tries the rest of the list, then the first preset of a later folder, then the first one from the
// local folder on. The result is the index in the list now shown. The last resort returns -1 even
// when it has loaded a preset, so -1 alone does not mean that the sound stayed the same.
int32_t ModulePresetList::selectNextPreset()
{
    // Only a database that is present but not usable stops the step. A list that has no database
    // at all carries on.
    if (database && !hasUsableDatabase())
        return -1;
    // Held for the whole step, because indexes and item pointers are carried from one helper to
    // the next while the selection may refill items.
    std::lock_guard<AM_STD::RecursiveMutex> hold(mutex);
    PresetFolder* presetFolder = folderAtPath(currentPresetFolder, false);
    if (presetFolder)
    {
        const auto [item, index] = listCurrentItem(*presetFolder);
        PresetFolder* selected = getSelectedFolder();
        // A current preset its list does not show any more steps on from
        // the place it had, not from the start of the library.
        const std::optional<size_t> next =
            item ? std::optional<size_t>(index + 1) : placeOfUnlistedCurrent(*presetFolder);
        if (next)
        {
            if (*next < items.size())
            {
                loadPreset(items[*next]);
                return static_cast<int32_t>(*next);
            }
            selected = getSelectedFolder();
            // The walk is about to leave a folder that stands for a search, so the controls hear
            // of it before another folder is selected.
            if (selected && selected->getSearchItem())
            {
                sendMessage(AM_LibraryMessage::kSearchLeft, 0, moduleShortName.c_str());
                sendMessage(AM_LibraryMessage::kFolderSelected, 0, moduleShortName.c_str());
            }
            // Folders that cannot be selected or that list nothing are passed over. Each attempt
            // changes the selection, so items belongs to the folder just tried.
            for (PresetFolder* next = selected ? selected->nextFolder(true) : nullptr; next;
                 next = next->nextFolder(true))
                if (selectForWalk(next) && !items.empty())
                {
                    loadPreset(items.front());
                    return 0;
                }
            if (root)
                selectFolder(root->findChildByName(kLocalFolder, true), false);
        }
    }
    // Reached after the last folder, and also when the current preset's folder is not in the tree
    // or its place is unknown. All these cases start over from the local folder.
    loadListed(findFirstPresetFromLocal());
    return -1;
}

int32_t ModulePresetList::selectPreviousPreset()
{
    if (database && !hasUsableDatabase())
        return -1;
    std::lock_guard<AM_STD::RecursiveMutex> hold(mutex);
    PresetFolder* presetFolder = folderAtPath(currentPresetFolder, false);
    if (!presetFolder)
    {
        loadListed(findLastPresetItem(true));
        return -1;
    }
    const auto [item, index] = listCurrentItem(*presetFolder);
    PresetFolder* selected = getSelectedFolder();
    const std::optional<size_t> at =
        item ? std::optional<size_t>(index) : placeOfUnlistedCurrent(*presetFolder);
    if (!at)
    {
        loadListed(findLastPresetItem(true));
        return -1;
    }
    // The index is unsigned, so zero has to be ruled out before subtracting. At 3 this loads
    // items[2] and returns 2. For an unlisted preset that sorts after all others, the index is the
    // list size and the last item is loaded.
    if (*at > 0)
    {
        loadPreset(items[*at - 1]);
        return static_cast<int32_t>(*at) - 1;
    }
    // Without a selected folder there is nothing to walk back from.
    selected = getSelectedFolder();
    for (PresetFolder* previous = selected && selected->getParent() ? selected->previousFolder(true)
                                                                    : nullptr;
         previous; previous = previous->previousFolder(true))
        if (selectForWalk(previous) && !items.empty())
            return loadListed(&items.back());
    // Wraps round to the end of the whole tree, folders that are not file folders included. The
    // two fallbacks above, used when the starting place is unknown, keep to the run of file
    // folders instead.
    loadListed(findLastPresetItem(false));
    return -1;
}

// Selects folders as it searches, so the returned pointer refers to the list of the folder
// selected last and holds only until items is refilled. The search ends at the first folder that
// is not a file folder.
PresetListItem* ModulePresetList::findFirstPresetFromLocal()
{
    PresetFolder* folder = root ? root->findChildByName(kLocalFolder, true) : nullptr;
    for (; folder && isFileFolder(folder); folder = folder->nextFolder(true))
        if (selectForWalk(folder) && !items.empty())
            return &items.front();
    return nullptr;
}

// Works in two passes: forward without selecting anything, to find the last folder, then backward,
// selecting each folder until one lists a preset. The backward pass may go past the starting
// folder and stops at the root.
PresetListItem* ModulePresetList::findLastPresetItem(bool fileFoldersOnly)
{
    PresetFolder* folder = folderAtPath(currentPresetFolder, false);
    if (!folder && root)
        folder = root->findChildByName(kLocalFolder, true);
    if (!folder)
        return nullptr;
    for (PresetFolder* next = folder->nextFolder(true); next; next = next->nextFolder(true))
    {
        // Stops at the first folder of another kind, so file folders that come after it in the
        // tree are not reached.
        if (fileFoldersOnly && !isFileFolder(next))
            break;
        folder = next;
    }
    for (; folder && !folder->isRoot();
         folder = folder->getParent() ? folder->previousFolder(true) : nullptr)
        if (selectForWalk(folder) && !items.empty())
            return &items.back();
    return nullptr;
}

// The parent folder must match too, since a list can hold files of the same name from different
// folders.
PresetListItem* ModulePresetList::findItemByPath(const fs::path& path)
{
    const std::string stem = fileStemOf(path);
    const std::string extension = fileExtensionOf(path);
    const fs::path folder = path.parent_path();
    for (PresetListItem& item : items)
    {
        const AM_Presets::PresetEntry& entry = item.entry();
        if (entry.name == stem && entry.extension == extension && entry.folderPath == folder)
            return &item;
    }
    return nullptr;
}

// Compares stem and extension but not the folder, and returns the first match with its index, or
// null and -1.
std::pair<PresetListItem*, int32_t> ModulePresetList::findItemIndexByPath(const fs::path& path)
{
    const std::string stem = fileStemOf(path);
    const std::string extension = fileExtensionOf(path);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].entry().name == stem && items[i].entry().extension == extension)
            return {&items[i], static_cast<int32_t>(i)};
    return {nullptr, -1};
}

// --------------------------------------------------------------- folder rows

std::vector<ModulePresetList::FolderRow> ModulePresetList::collectFolderRows(bool descend)
{
    std::vector<FolderRow> rows;
    PresetFolder* current = getCurrentFolder();
    if (!current)
        return rows;
    if (!current->isExpanded())
        current->setExpanded(true);
    const bool showJunk = preference(kShowJunk);
    const auto junk = [&](const PresetFolder& folder)
    { return !showJunk && folder.getNameRef() == kJunkFolder; };

    const int32_t base = current->getDepth();
    // A left-out folder takes its sub-folders with it: they would show as
    // those of the row before it.
    // (No folder lies deeper than the largest depth: none left out.)
    constexpr int32_t kNoneSkipped = std::numeric_limits<int32_t>::max();
    int32_t skippedDepth = kNoneSkipped;
    // The walk goes in tree order, so the first folder no deeper than the current one marks the
    // end of its subtree.
    for (PresetFolder* folder = current->nextFolder(descend); folder && folder->getDepth() > base;
         folder = folder->nextFolder(descend))
    {
        // With the junk folder at depth 2, skippedDepth is 2 and folders at depth 3 or more are
        // passed over. The next folder at depth 2 is not deeper, so it clears the mark and is
        // judged on its own name.
        if (folder->getDepth() > skippedDepth)
            continue;
        skippedDepth = kNoneSkipped;
        if (junk(*folder))
            skippedDepth = folder->getDepth();
        else
            rows.emplace_back(folder->getDepth() - base, folder);
    }
    if (current->isRoot() || !root)
        return rows;

    // Below the current folder's rows come the other top-level branches that are not file folders.
    // The branch holding the current folder is left out. Depths here are the folders' own, not
    // relative to the current folder.
    for (PresetFolder* top : root->getChildren())
    {
        if (top == current || isAncestorOf(top, current) || isFileFolder(top) || junk(*top))
            continue;
        rows.emplace_back(top->getDepth(), top);
        for (PresetFolder* folder = top->nextFolder(false);
             folder && folder->getDepth() > top->getDepth(); folder = folder->nextFolder(false))
            rows.emplace_back(folder->getDepth(), folder);
    }
    return rows;
}

void ModulePresetList::setFolderRowsClock(
    std::function<std::chrono::steady_clock::time_point()> clock)
{
    folderRowsClock = std::move(clock);
}

// State 0 means nothing to do, 1 that the rows must be collected anew, and 2 that collected rows
// still need a look at their counts. Returns true if at least one folder was recounted.
bool ModulePresetList::updateFolderRowsCache(bool enabled)
{
    if (!enabled || folderRowsState == 0 || !hasReadyDatabase())
        return false;
    if (folderRowsState == 1)
    {
        // The rows keep plain folder pointers, so whatever replaces folders in the tree must set
        // the state to 1 before the next call uses them.
        folderRows = collectFolderRows(true);
        folderRowsState = 2;
    }
    if (folderRows.empty())
    {
        folderRowsState = 0;
        return false;
    }
    const auto now = [this]
    { return folderRowsClock ? folderRowsClock() : std::chrono::steady_clock::now(); };
    const auto start = now();
    bool recounted = false;
    bool pending = false;
    for (const FolderRow& row : folderRows)
    {
        PresetFolder* folder = row.second;
        if (!folder->isCountDirty())
            continue;
        // A folder that is not drawn costs no counting time now. It stays dirty, and pending keeps
        // the state at 2 so that a later call looks again.
        if (!folder->isDrawn())
        {
            pending = true;
            continue;
        }
        folder->recount();
        recounted = true;
        if (std::chrono::duration<double>(now() - start).count() > kRecountBudgetSeconds)
            break;
    }
    folderRowsState = pending ? 2 : 0;
    return recounted;
}

// ------------------------------------------------------------------- rescans

void ModulePresetList::updateFolderList()
{
    // Cleared before the rebuild, so that a request raised while rebuilding stays set.
    refreshPending = false;
    const auto start = std::chrono::steady_clock::now();
    rebuildDomainFolders();
    AM_STD::log("update folder list in %.3f sec.\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void ModulePresetList::rescanLibrary()
{
    updateFolderList();
    if (database)
        database->impl().startScan(preference(kProfilePresetScan), preference(kSlowPresetScan),
                                   false);
    else if (root)
        selectFolder(root->findChildByName(kLocalFolder, true), true);
    folderRowsState = 1;
}

// Requires a database, which checkExternalDatabaseChanges has checked.
void ModulePresetList::refreshAfterExternalChange()
{
    AM_Presets::Database::Impl& impl = database->impl();
    try
    {
        if (!impl.changedSinceSeen())
            return;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite exception: %s", e.what());
        return;
    }
    // The cache has to be restored before the folder list is updated, because rebuildDomainFolders
    // builds the database folders from it.
    impl.restoreFolderCache();
    updateFolderList();
    // The other instance may have scanned in full, which numbers the rows
    // anew, without this one ever seeing it scan.
    findPresetIDsAgain();
    broadcastFoldersChanged();
    impl.notifyPresetsChanged(this);
    impl.notifyFoldersChanged(this);
    // Both lists are loaded before the searches notice goes out, since its handler has the folders
    // rebuild their search rows.
    if (impl.savedSearches())
        impl.savedSearches()->load();
    if (impl.searchHistory())
        impl.searchHistory()->load();
    impl.notifySearchesChanged();
}

void ModulePresetList::checkExternalDatabaseChanges()
{
    if (!database)
        return;
    AM_Presets::Database::Impl& impl = database->impl();
    // Read before the next call, which may take the lock itself. The default case below needs to
    // know whether this process already had it.
    const bool heldBefore = impl.holdsLock();
    if (!impl.holdOrTakeLock())
    {
        refreshAfterExternalChange();
        return;
    }
    switch (impl.scanState())
    {
        case AM_Presets::kScanInterrupted:
            try
            {
                impl.startScan(preference(kProfilePresetScan), preference(kSlowPresetScan), false);
            }
            catch (const std::exception& e)
            {
                // Another program writes to the file for longer than the
                // wait: the status stays interrupted, and a later check
                // starts the scan.
                AM_STD::log("sqlite exception: %s", e.what());
            }
            break;
        case AM_Presets::kScanIdle:
            refreshAfterExternalChange();
            break;
        default:
            // A scan status this process did not write while it held the
            // lock: the process that scanned has ended without finishing.
            if (!heldBefore)
                impl.resumeAbandonedScan(preference(kProfilePresetScan),
                                         preference(kSlowPresetScan));
            break;
    }
}

// ------------------------------------------------------------------- saving

std::string ModulePresetList::makeSavePath(const std::string& proposedName)
{
    // "..." stands for a sound that is no preset: no file may have it.
    std::string name =
        proposedName.empty() || proposedName == kNoPresetName ? moduleTypeName : proposedName;
    // An empty or "..." proposal falls back to the module type name, and if that is empty too,
    // "..." is used after all, so the result is not empty.
    if (name.empty())
        name = kNoPresetName;
    if (!preference(kGenerationalSave) || suppressGenerationalSave)
        return name;
    const PresetFileFolder* folder = getSaveFolder();
    if (!folder)
        return name;
    const std::string extension = currentExtension == kHostExtension ? ".qxp" : currentExtension;
    // A name that is still free in the save folder is returned unchanged. A numbered or otherwise
    // altered one is made only when something already has that path.
    if (!somethingAt(makeFilePath(folder->getDirectory(), name, extension)))
        return name;
    // The generated name is reduced to its stem, so every path of this method returns a name
    // without the extension it adds for the check.
    return fileStemOf(
        makeGenerationalName(folder->getDirectory(), name, saveNameLength(), extension));
}

// ------------------------------------------------------------ the snapshot

void ModulePresetList::restorePresetState()
{
    if (!snapshot)
        return;
    // A copy: the steps below may store a new snapshot.
    const PresetStateSnapshot stored = *snapshot;
    engine().setStateInfo(stored.state.data(), stored.state.size(), stored.name);
    if (moduleName == kLibraryModule)
    {
        sendPresetNameToAudioMan();
        sendPresetFolderToAudioMan();
    }
    viewMan.recordPresetUndo();
    currentName = stored.name;
    currentExtension = stored.extension;
    currentPresetID = stored.presetID;
    // A snapshot without a folder leaves the current preset folder as it is.
    if (!stored.folderPath.empty())
        currentPresetFolder = stored.folderPath;

    // The engine echoes every parameter it is given; the list wrote them.
    DepthRaise echoes(audioSyncDepth);
    engine().setStateInfo(stored.state.data(), stored.state.size(), stored.name);
    if (!currentPresetFolder.empty() && !sameTreePath(currentPresetFolder, selectedFolderPath))
    {
        selectedFolderPath = currentPresetFolder;
        reselectFolder(false);
        sendPresetFolderToAudioMan();
        sendMessage(AM_LibraryMessage::kFolderSelected, 0, moduleShortName.c_str());
    }
    if (moduleName == kLibraryModule)
    {
        sendPresetNameToAudioMan();
        sendPresetFolderToAudioMan();
    }
    clearMarks();
    // Looked up only after the folder has been reselected, so that the mark goes to an item of the
    // list now shown. Without an item the marks are still cleared, and the controls are told so
    // here.
    PresetListItem* item = currentPresetID ? findItemByPresetID(*currentPresetID, false) : nullptr;
    if (item)
        markItem(item, 0);
    else
        sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
    notifyCurrentPresetChanged(true);
}
