// How a module preset list answers the preset database's and the file
// system's notifications, and the notices it sends itself: the folders are
// updated first, then the controls hear the numbered messages.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_FileNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/library/PresetFileFolder.h"

#include <chrono>
#include <set>

namespace fs = boost::filesystem;

namespace
{

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// ---------------------------------------------------------------- notices

void ModulePresetList::announcePresetsChanged()
{
    if (database)
        database->impl().notifyPresetsChanged(this);
    else
        handlePresetsChanged();
}

void ModulePresetList::announceFoldersChanged()
{
    if (database)
        database->impl().notifyFoldersChanged(this);
    else
        handleFoldersChanged();
}

void ModulePresetList::broadcastFoldersChanged()
{
    if (!database)
    {
        // No database tells the other lists that show these files (a
        // module's browser in another instance): each reads its folders
        // from the disk again, or it keeps showing the folders as they were.
        for (ModulePresetList* list : listsSharingFiles())
            list->handleFolderCacheRebuilt(true);
        return;
    }
    // A copy: a listener may leave the list while it is told.
    const std::vector<AM_Presets::DatabaseUpdatesDelegate*> listeners =
        database->impl().delegates();
    for (AM_Presets::DatabaseUpdatesDelegate* listener : listeners)
        listener->folderCacheRebuilt(*database, true);
}

void ModulePresetList::notifyCurrentPresetChanged(bool byUser)
{
    sendModuleMessage(AM_LibraryMessage::kCurrentPresetChanged, byUser ? 1 : 0);
    if (moduleName == kLibraryModule)
        sendMessage(AM_LibraryMessage::kCurrentPresetName, 0, currentName.c_str());
}

// ------------------------------------------------------ database delegate

void ModulePresetList::stateChanged(AM_Presets::Database& /*db*/, int32_t state, int32_t announce)
{
    switch (state)
    {
        case AM_Presets::Scanning:
        case AM_Presets::Parsing:
        case AM_Presets::OtherInstanceScanning:
            databaseBusy = true;
            sendModuleMessage(AM_LibraryMessage::kDatabaseScanning, state - AM_Presets::Scanning);
            break;
        case AM_Presets::Refreshing:
            databaseBusy = true;
            sendModuleMessage(AM_LibraryMessage::kDatabaseRefreshing);
            break;
        case AM_Presets::Ready:
            onDatabaseReady(announce != 0);
            break;
        default:
            break;
    }
}

void ModulePresetList::reportDatabaseState()
{
    // The state the database last published: a scan that has just finished
    // is ready only once the timer has loaded its folder cache, and the
    // list's ready handler builds the folder tree from that cache.
    if (database)
        stateChanged(*database, database->impl().publishedState(), 1);
}

void ModulePresetList::onDatabaseReady(bool announce)
{
    if (!databaseBusy)
    {
        if (announce)
            sendModuleMessage(AM_LibraryMessage::kDatabaseReady);
        viewMan.setPresetLibraryReady();
        folderRowsState = 1;
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    rebuildDomainFolders();
    const std::string remembered = selectedFolderPath;
    databaseBusy = false;
    applyFolderExpansion();
    syncFoldersFromAudioSide();

    if (currentExtension != kHostExtension && database)
    {
        currentPresetID = lookUpCurrentPreset();
        if (const auto [item, index] = findCurrentItem(); item && !isItemMarked(item))
        {
            clearMarks();
            markItem(item, 1);
        }
        // A full scan numbers the rows anew: the preset a restore goes back
        // to is found again by its file, as the current one is (a snapshot
        // that knows no folder keeps only its name).
        if (snapshot && snapshot->presetID)
            snapshot->presetID =
                snapshot->folderPath.empty()
                    ? std::nullopt
                    : presetIDInFolder(snapshot->name, snapshot->extension, snapshot->folderPath);
    }

    std::vector<std::string> expanded;
    visitAll(
        [&](PresetFolder& folder)
        {
            if (folder.isExpanded())
                expanded.push_back(folder.getTreePath());
        });
    visitAll([](PresetFolder& folder) { folder.onTreeRebuilt(); });
    if (root)
        for (const std::string& path : expanded)
            if (PresetFolder* folder = root->findChildByPath(path, false))
                folder->setExpanded(true);

    if (!remembered.empty())
    {
        // A folder deleted on disk is gone from the rebuilt tree, and the
        // items listed from it name files that are gone: the nearest folder
        // above it that is still there is shown instead.
        std::string path = remembered;
        PresetFolder* folder = folderAtPath(path, false);
        while (!folder && !path.empty())
        {
            const size_t separator = path.find_last_of("\\/");
            path.resize(separator == std::string::npos ? 0 : separator);
            folder = folderAtPath(path, false);
        }
        if (folder)
            selectFolder(folder, true);
        else
            reselectFolder(true);
    }

    sendModuleMessage(AM_LibraryMessage::kDatabaseReady);
    if (preference(kProfilePresetScan))
        AM_STD::log("database ready update in %.3f sec.\n", secondsSince(start));
    viewMan.setPresetLibraryReady();
    folderRowsState = 1;
}

void ModulePresetList::foldersChanged(AM_Presets::Database& /*db*/)
{
    handleFoldersChanged();
}

void ModulePresetList::handleFoldersChanged()
{
    sendModuleMessage(AM_LibraryMessage::kCurrentPresetChanged, 0);
    folderRowsState = 1;
}

void ModulePresetList::presetsChanged(AM_Presets::Database& /*db*/)
{
    handlePresetsChanged();
}

void ModulePresetList::handlePresetsChanged()
{
    reselectFolder(false);
    visitAll([](PresetFolder& folder) { folder.onPresetsChanged(); });
    sendModuleMessage(AM_LibraryMessage::kPresetsChanged);
    folderRowsState = 1;
}

void ModulePresetList::folderCacheRebuilt(AM_Presets::Database& /*db*/, bool rebuildDomain)
{
    handleFolderCacheRebuilt(rebuildDomain);
}

void ModulePresetList::handleFolderCacheRebuilt(bool rebuildDomain)
{
    if (rebuildDomain)
        rebuildDomainFolders();
    reselectFolder(false);
    visitAll([](PresetFolder& folder) { folder.onPresetsChanged(); });
    sendModuleMessage(AM_LibraryMessage::kCurrentFolderChanged);
    folderRowsState = 1;
}

void ModulePresetList::tagsChanged(AM_Presets::Database& /*db*/)
{
    visitAll([](PresetFolder& folder) { folder.onFolderTreeChanged(0); });
    announceFoldersChanged();
    reselectFolder(true);
    folderRowsState = 1;
}

void ModulePresetList::metaDataChanged(AM_Presets::Database& /*db*/, int32_t field)
{
    visitAll([field](PresetFolder& folder) { folder.onMetaDataChanged(field); });
    broadcastFoldersChanged();
    announcePresetsChanged();
    announceFoldersChanged();
    reselectFolder(true);
    folderRowsState = 1;
}

void ModulePresetList::searchesChanged(AM_Presets::Database& /*db*/)
{
    // Who the selected search item folder is, before the search folders
    // rebuild their children.
    PresetFolder* selected = getSelectedFolder();
    const std::shared_ptr<AM_Presets::SearchItem> item =
        selected ? selected->getSearchItem() : nullptr;
    std::string itemName;
    int64_t itemID = 0;
    const PresetFolder* parent = nullptr;
    std::shared_ptr<AM_Presets::SearchItem> equal;
    if (item)
    {
        itemName = selected->getNameRef();
        itemID = item->ID;
        parent = selected->getParent();
        if (const AM_Presets::SearchList* list = parent ? parent->getSearchList() : nullptr)
            for (const auto& other : list->items())
                if (other && other != item && !other->isEmpty() && *other == *item)
                {
                    equal = other;
                    break;
                }
    }

    folderRowsState = 1;
    visitAll([](PresetFolder& folder) { folder.onSearchesChanged(); });
    sendMessage(AM_LibraryMessage::kSearchesChanged, 0, moduleTypeShortName.c_str());
    if (!item || !root)
        return;

    PresetFolder* again = root->findDescendant(
        [&](PresetFolder& folder)
        {
            const auto search = folder.getSearchItem();
            return search && search->ID == itemID && folder.getNameRef() == itemName &&
                   folder.getParent() == parent;
        });
    if (!again && equal)
        again = root->findDescendant([&](PresetFolder& folder)
                                     { return folder.getSearchItem() == equal; });
    if (!again)
        again = root->findChildByName(kLocalFolder, true);
    selectFolder(again, true);
    folderRowsState = 1;
}

void ModulePresetList::countsChanged(AM_Presets::Database& /*db*/)
{
    visitAll([](PresetFolder& folder) { folder.onRecountAll(); });
    folderRowsState = 1;
}

void ModulePresetList::databaseClosing(AM_Presets::Database& /*db*/)
{
    if (!database)
        return;
    if (databaseTimer)
        viewMan.removeTimerTask(databaseTimer);
    database->impl().removeDelegate(this);
    database.reset();
}

void ModulePresetList::contentInstalled(AM_Presets::Database& /*db*/)
{
    viewMan.sendViewManMessage(AM_LibraryMessage::kContentInstalled);
}

// ------------------------------------------------------ file-system events

void ModulePresetList::created(const fs::path& /*path*/, uint32_t kind)
{
    if (kind == AM_FilesystemObserver::kDirectory)
        directoriesChangedPending = true;
    else
        presetsChangedPending = foldersChangedPending = true;
}

void ModulePresetList::removed(const fs::path& path, uint32_t kind)
{
    created(path, kind);
}

void ModulePresetList::modified(const fs::path& /*path*/, uint32_t kind)
{
    if (kind == AM_FilesystemObserver::kDirectory)
        directoriesChangedPending = true;
    else
        foldersChangedPending = true;
}

void ModulePresetList::renamed(const fs::path& /*oldPath*/, const fs::path& newPath, uint32_t kind)
{
    created(newPath, kind);
}

void ModulePresetList::moved(const fs::path& /*oldPath*/, const fs::path& newPath, uint32_t kind)
{
    created(newPath, kind);
}

void ModulePresetList::reset()
{
    presetsChangedPending = foldersChangedPending = directoriesChangedPending = false;
}

void ModulePresetList::inconclusive(bool everything)
{
    if (everything)
        presetsChangedPending = foldersChangedPending = directoriesChangedPending = true;
    if (everything || directoriesChangedPending)
    {
        if (hasUsableDatabase())
            database->impl().rebuildFolderCache();
        else if (fileObserver)
            fileObserver->inconclusive(everything);
        rebuildDomainFolders();
        broadcastFoldersChanged();
    }
    if (presetsChangedPending)
        announcePresetsChanged();
    if (foldersChangedPending)
        announceFoldersChanged();
}

// ------------------------------------------------------------ domain folders

void ModulePresetList::rebuildDomainFolders()
{
    if (!root)
        return;
    std::set<fs::path> expandedDirectories;
    visitAll(
        [&](PresetFolder& folder)
        {
            if (const auto* fileFolder = dynamic_cast<PresetFileFolder*>(&folder))
                if (fileFolder->isExpanded())
                    expandedDirectories.insert(fileFolder->getDirectory());
        });

    if (!database)
    {
        if (auto* local =
                dynamic_cast<PresetFileFolder*>(root->findChildByName(kLocalFolder, true)))
        {
            local->ensureDirectory();
            local->rescanSubfolders();
        }
    }
    else
    {
        const std::vector<PresetFileFolder*> domains = getDomainFolders();
        for (PresetFileFolder* domain : domains)
            domain->ensureDirectory();
        AM_Presets::Database::Impl& impl = database->impl();
        if (impl.folderCacheRestored())
        {
            const AM_Presets::FolderCacheEntry& cache = impl.browserFolderCache();
            if (cache.children.empty())
                return;
            for (PresetFileFolder* domain : domains)
                if (auto* dbFolder = dynamic_cast<PresetDBFolder*>(domain))
                    if (const auto* entry = AM_Presets::Database::Impl::findCachedFolder(
                            cache, dbFolder->getNameRef()))
                        dbFolder->buildFromFolderCache(entry);
            folderRowsState = 1;
        }
    }

    visitAll(
        [&](PresetFolder& folder)
        {
            const auto* fileFolder = dynamic_cast<PresetFileFolder*>(&folder);
            if (fileFolder && !folder.isExpanded() &&
                expandedDirectories.count(fileFolder->getDirectory()))
                folder.setExpanded(true);
        });
    keepCurrentFolderInTree();
}

void ModulePresetList::keepCurrentFolderInTree()
{
    // The folder tree shows the rows below the current folder: one deleted
    // on disk (here or by another browser) left it without a single row and
    // nothing to go up from. The nearest folder above it that is still
    // there becomes the current folder.
    if (!root || currentFolderPath.empty() || getCurrentFolder())
        return;
    std::string path = currentFolderPath;
    PresetFolder* folder = nullptr;
    while (!folder && !path.empty())
    {
        const size_t separator = path.find_last_of("\\/");
        path.resize(separator == std::string::npos ? 0 : separator);
        folder = folderAtPath(path, true);
    }
    currentFolderPath = (folder ? folder : root.get())->getTreePath();
    sendCurrentFolderToAudioMan();
    folderRowsState = 1;
}
