// The module preset list: its tree and selection, the current and marked
// presets, loading with an undo step, the "PCore" folder and name
// parameters, the host's preset hand-over and the browser switches.
#include "presets/library/ModulePresetList.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_PresetRecords.h"
#include "presets/AM_PresetFileType.h"
#include "presets/library/AM_ModuleNames.h"
#include "presets/library/AM_ScopeGuards.h"
#include "presets/library/PresetFileFolder.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kCoreModule = "PCore";
constexpr const char* kFileParameter = "PFile";
constexpr const char* kFolderParameter = "PFold";
constexpr const char* kCurrentFolderParameter = "DFold";

// Names of "Folder Expansion Level", by level; the last means every level.
constexpr const char* kExpansionNames[] = {"none",     "top level only", "one down",
                                           "two down", "three down",     "all levels"};
constexpr int32_t kAllLevels = 999;
constexpr int32_t kNamedLevels = 5;

// The extensions of the preset files that MIDI programs are made from.
constexpr const char* kProgramExtensions[] = {".qxp", ".fxp"};

// A MIDI program is named "bank:number stem" after the preset file it was
// made from. The stem, or none for a name of another form.
std::optional<std::string> programFileStem(const std::string& name)
{
    size_t at = 0;
    const auto digits = [&]
    {
        const size_t first = at;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
            ++at;
        return at > first;
    };
    if (!digits() || at >= name.size() || name[at++] != ':' || !digits() || at + 1 >= name.size() ||
        name[at] != ' ')
        return std::nullopt;
    return name.substr(at + 1);
}

bool isBelow(const PresetFolder* folder, const PresetFolder* ancestor)
{
    for (const PresetFolder* up = folder; up; up = up->getParent())
        if (up == ancestor)
            return true;
    return false;
}

// Whether the database's record of the preset has the name and extension.
bool recordIsNamed(AM_Presets::Database::Impl& impl, int64_t presetID, const std::string& name,
                   const std::string& extension)
{
    const std::unique_ptr<AM_Presets::PresetEntry> entry = impl.presetEntry(presetID);
    return entry && entry->name == name && entry->extension == extension;
}

// The full paths of the items, for looking marks up without a pass over the
// items for each mark.
std::set<fs::path> itemPaths(const PresetListItems& items)
{
    std::set<fs::path> paths;
    for (const PresetListItem& item : items)
        paths.insert(item.getFullPath());
    return paths;
}

} // namespace

// ---------------------------------------------------- construction and helpers

ModulePresetList::ModulePresetList(AM_PresetLibraryViewMan& owner, std::string product,
                                   std::string module, std::string shortName, uint32_t mode)
    : moduleName(std::move(module)), moduleShortName(std::move(shortName)),
      moduleTypeName(getModuleLongName(moduleName)),
      moduleTypeShortName(getModuleShortName(moduleShortName)), productName(std::move(product)),
      listMode(mode), viewMan(owner)
{
    viewMan.addTimerTask(this);
    preferences = std::make_unique<AM_PresetBrowserPreferences>(
        viewMan.preferences(), [this](bool showJunk) { onShowJunkChanged(showJunk); });
    everyList().push_back(this);
}

ModulePresetList::~ModulePresetList()
{
    std::vector<ModulePresetList*>& lists = everyList();
    lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
    viewMan.removeTimerTask(this);
    if (database)
    {
        if (databaseTimer)
            viewMan.removeTimerTask(databaseTimer);
        database->impl().removeDelegate(this);
    }
    if (fileObserver)
        fileObserver->removeListener(this);
}

std::vector<ModulePresetList*>& ModulePresetList::everyList()
{
    // Never destroyed: a list that goes after the exit-time destructors
    // still takes itself out.
    static auto* lists = new std::vector<ModulePresetList*>();
    return *lists;
}

std::string ModulePresetList::treePathOf(const PresetFolder* folder)
{
    return folder ? folder->getTreePath() : std::string();
}

PresetFolder* ModulePresetList::folderAtPath(const std::string& treePath,
                                             bool fileFoldersOnly) const
{
    if (!root || treePath.empty())
        return nullptr;
    if (sameTreePath(treePath, root->getTreePath()))
        return root.get();
    return root->findChildByPath(treePath, fileFoldersOnly);
}

std::string ModulePresetList::readCoreText(const char* parameter)
{
    const auto id = engine().findParameter(kCoreModule, parameter);
    return id ? engine().getParameterText(*id) : std::string();
}

void ModulePresetList::writeCoreText(const char* parameter, const std::string& text)
{
    if (const auto id = engine().findParameter(kCoreModule, parameter))
        engine().setParameterText(*id, text);
}

void ModulePresetList::sendMessage(uint32_t message, int32_t value, const void* pointer)
{
    viewMan.sendMessage(message, value, pointer);
}

void ModulePresetList::sendModuleMessage(uint32_t message, int32_t value)
{
    viewMan.sendMessage(message, value, moduleName.c_str());
}

void ModulePresetList::visitAll(const std::function<void(PresetFolder&)>& function)
{
    PresetFolder::visit(root.get(), function);
}

bool ModulePresetList::hasUsableDatabase() const
{
    if (!database)
        return false;
    const int32_t state = database->impl().state();
    return state == AM_Presets::Ready || state == AM_Presets::Parsing ||
           state == AM_Presets::Scanning;
}

bool ModulePresetList::hasReadyDatabase() const
{
    return database && database->impl().state() == AM_Presets::Ready;
}

void ModulePresetList::setFilesystemObserver(std::shared_ptr<AM_FilesystemObserver> observer)
{
    if (fileObserver)
        fileObserver->removeListener(this);
    fileObserver = std::move(observer);
    if (fileObserver)
        fileObserver->addListener(this);
}

// ---------------------------------------------------------------- the tree

PresetRootFolder* ModulePresetList::createRootFolder()
{
    root = std::make_unique<PresetRootFolder>(this);
    root->setParent(nullptr, false);
    selectedFolderPath = root->getTreePath();
    currentFolderPath = root->getTreePath();
    return root.get();
}

std::vector<PresetFileFolder*> ModulePresetList::getDomainFolders() const
{
    std::vector<PresetFileFolder*> folders;
    if (!root)
        return folders;
    for (const char* name : {kLocalFolder, kUserFolder})
        if (auto* folder = dynamic_cast<PresetFileFolder*>(root->findChildByName(name, true)))
            folders.push_back(folder);
    return folders;
}

int32_t ModulePresetList::getFolderExpansionLevel()
{
    const auto value = viewMan.getPreference("PresetManager", "Folder Expansion Level");
    if (!value)
        return 1;
    for (int32_t level = 0; level <= kNamedLevels; ++level)
        if (*value == kExpansionNames[level])
            return level == kNamedLevels ? kAllLevels : level;
    const char* text = value->c_str();
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != 0)
        return -1;
    return number < kNamedLevels ? static_cast<int32_t>(number) : kAllLevels;
}

void ModulePresetList::applyFolderExpansion()
{
    if (!root)
        return;
    const int32_t level = getFolderExpansionLevel();
    root->setExpanded(true);
    if (root->numChildren() == 0)
        return;
    for (PresetFolder* folder = root->firstChild(); folder; folder = folder->nextFolder(true))
        folder->setExpanded(folder->getDepth() <= level);
}

void ModulePresetList::selectFolder(PresetFolder* folder, bool announce)
{
    if (selecting || !folder)
        return;
    FlagScope guard(selecting);
    if (auto* fileSystemFolder = dynamic_cast<PresetFSFolder*>(folder))
        if (!reportMissingFile(fileSystemFolder->getDirectory(), true))
            return;

    const bool changed = !sameTreePath(folder->getTreePath(), selectedFolderPath);
    items.clear();
    selectedFolderPath = folder->getTreePath();
    for (PresetFolder* up = folder->getParent(); up; up = up->getParent())
        if (!up->isExpanded())
            up->setExpanded(true);
    items = folder->listPresets();
    renumberCurrentPreset(*folder);

    if (changed)
    {
        markedPaths.clear();
        if (currentPresetID)
            markAfterSelection(*folder);
        sendMessage(AM_LibraryMessage::kFolderSelected, 0, moduleShortName.c_str());
    }
    else
    {
        const std::set<fs::path> shown = itemPaths(items);
        std::erase_if(markedPaths,
                      [&shown](const fs::path& path) { return !shown.contains(path); });
    }
    if (announce)
    {
        announcePresetsChanged();
        announceFoldersChanged();
        sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
    }
}

void ModulePresetList::markAfterSelection(PresetFolder& folder)
{
    const bool fileSystemFolder = dynamic_cast<PresetFSFolder*>(&folder) != nullptr;
    if (fileSystemFolder && !sameTreePath(currentPresetFolder, folder.getTreePath()))
        return;
    for (PresetListItem& item : items)
    {
        const bool match = fileSystemFolder ? item.entry().name == currentName
                                            : item.entry().presetID == *currentPresetID;
        if (match)
        {
            markItem(&item, 0);
            return;
        }
    }
}

void ModulePresetList::renumberCurrentPreset(const PresetFolder& folder)
{
    // The items of a folder on disk are numbered in the order the directory
    // lists their files, which a file added or removed there may change.
    if (!currentPresetID || !dynamic_cast<const PresetFSFolder*>(&folder) ||
        !sameTreePath(currentPresetFolder, folder.getTreePath()))
        return;
    for (const PresetListItem& item : items)
        if (item.entry().name == currentName && item.entry().extension == currentExtension)
        {
            currentPresetID = item.entry().presetID;
            return;
        }
}

void ModulePresetList::reselectFolder(bool announce)
{
    if (database && !hasUsableDatabase())
    {
        items.clear();
        currentPresetID.reset();
        return;
    }
    if (!root)
        return;
    PresetFolder* folder = getSelectedFolder();
    if (!folder)
        folder = root->numChildren() ? root->firstChild() : root.get();
    selectFolder(folder, announce);
}

void ModulePresetList::setCurrentFolder(PresetFolder* folder)
{
    if (!folder || !folder->holdsFiles() || sameTreePath(folder->getTreePath(), currentFolderPath))
        return;
    currentFolderPath = folder->getTreePath();
    sendCurrentFolderToAudioMan();
    if (!folder->isExpanded())
        folder->setExpanded(true);
    visitAll([](PresetFolder& f) { f.onCurrentPresetChanged(); });
    reselectFolder(true);
    sendModuleMessage(AM_LibraryMessage::kCurrentFolderChanged);
    folderRowsState = 1;
}

PresetFolder* ModulePresetList::getSelectedFolder() const
{
    if (!root || selectedFolderPath.empty())
        return nullptr;
    PresetFolder* folder = root->findChildByPath(selectedFolderPath, false);
    if (const auto* fileFolder = dynamic_cast<PresetFileFolder*>(folder))
        if (!fileFolder->directoryExists())
            return nullptr;
    return folder;
}

PresetFolder* ModulePresetList::getCurrentFolder() const
{
    if (!root || currentFolderPath.empty())
        return nullptr;
    if (sameTreePath(currentFolderPath, root->getTreePath()))
        return root.get();
    return root->findChildByPath(currentFolderPath, false);
}

// ---------------------------------------------------------- current preset

void ModulePresetList::setCurrentPreset(const std::string& name, const std::string& extension,
                                        std::optional<int64_t> presetID)
{
    if (audioSyncDepth > 0)
        return;
    syncFoldersFromAudioSide();
    currentName = name;
    currentExtension = !extension.empty() && extension.front() != '.' ? "." + extension : extension;
    if (presetID)
        currentPresetID = presetID;
    else if (hasUsableDatabase() && !takeProgramFile(database->impl()))
    {
        AM_Presets::Database::Impl& impl = database->impl();
        // A host's state written where names take the other Unicode form
        // (composed or decomposed) names a preset this library holds in its
        // own form: found only in that form, the preset takes its file's name.
        const std::string other = AM_Presets::otherUnicodeForm(currentName);
        // Outside a file folder the ID is kept only while it stands for this
        // name: an undo or a host state that names another preset must not
        // leave the ID of the one loaded before, or the views would show and
        // edit that preset.
        if (!selectedFolderPath.empty() && folderAtPath(selectedFolderPath, true))
        {
            currentPresetID = presetIDInFolder(currentName, currentExtension, selectedFolderPath);
            if (!currentPresetID && !other.empty())
            {
                currentPresetID = presetIDInFolder(other, currentExtension, selectedFolderPath);
                if (currentPresetID)
                    currentName = other;
            }
        }
        else if (!currentPresetID ||
                 !recordIsNamed(impl, *currentPresetID, currentName, currentExtension))
        {
            currentPresetID.reset();
            std::vector<int64_t> ids = impl.findPresetIDByName(currentName, currentExtension);
            if (ids.empty() && !other.empty())
            {
                ids = impl.findPresetIDByName(other, currentExtension);
                if (!ids.empty())
                    currentName = other;
            }
            if (!ids.empty())
            {
                currentPresetID = ids.front();
                const bool listed =
                    std::any_of(items.begin(), items.end(),
                                [&](auto& item) { return item.entry().presetID == ids.front(); });
                if (!listed)
                    selectedFolderPath = impl.presetPath(ids.front());
            }
        }
    }
    if (const auto [item, index] = findCurrentItem(); item)
    {
        currentPresetFolder = item->entry().dbFolderPath;
        clearMarks();
        markItem(item, 1);
    }
    if (!presetStateStored)
    {
        presetStateStored = true;
        storePresetState();
    }
    notifyCurrentPresetChanged(false);
}

bool ModulePresetList::takeProgramFile(AM_Presets::Database::Impl& impl)
{
    const std::optional<std::string> stem = programFileStem(currentName);
    if (!stem)
        return false;
    // The program's state holds the folder of its file on disk.
    const fs::path folder(readCoreText(kFolderParameter));
    if (folder.empty())
        return false;
    // A preset whose own name has the program's form is no program.
    for (const char* extension : kProgramExtensions)
        if (impl.presetIDForFile(folder / (currentName + extension)))
            return false;
    for (const char* extension : kProgramExtensions)
    {
        if (const auto id = impl.presetIDForFile(folder / (*stem + extension)))
        {
            currentPresetID = id;
            currentExtension = extension;
            currentPresetFolder = impl.databasePath(folder);
            return true;
        }
    }
    return false;
}

std::string ModulePresetList::saveNameOfCurrent()
{
    const std::optional<std::string> stem = programFileStem(currentName);
    // A program's state names no file, only the program; a preset whose own
    // file has the program's form names that file, with its extension.
    if (!stem || readCoreText(kFileParameter) != currentName)
        return currentName;
    return *stem;
}

std::optional<int64_t> ModulePresetList::lookUpCurrentPreset()
{
    if (!database)
        return std::nullopt;
    // In its own folder when that is known: the selected one may be a tag,
    // favourite or search folder, or a folder with a preset of the same name.
    const std::string& folder =
        currentPresetFolder.empty() ? selectedFolderPath : currentPresetFolder;
    std::optional<int64_t> found = presetIDInFolder(currentName, currentExtension, folder);
    // A MIDI program stands for the preset file it was made from.
    if (const std::optional<std::string> stem = programFileStem(currentName); !found && stem)
        found = presetIDInFolder(*stem, currentExtension, folder);
    return found;
}

std::optional<int64_t> ModulePresetList::presetIDInFolder(const std::string& name,
                                                          const std::string& extension,
                                                          const std::string& dbFolder) const
{
    // A name from a host's state that holds a folder step names no file of
    // this folder.
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    AM_Presets::Database::Impl& impl = database->impl();
    const fs::path folder = impl.fileSystemPath(dbFolder);
    if (folder.empty())
        return std::nullopt;
    return impl.presetIDForFile(folder / (name + extension));
}

void ModulePresetList::findPresetIDsAgain()
{
    if (!database)
        return;
    if (currentPresetID && currentExtension != kHostExtension && !currentPresetFolder.empty())
        if (const std::optional<int64_t> found = lookUpCurrentPreset())
            currentPresetID = found;
    if (snapshot && snapshot->presetID && !snapshot->folderPath.empty())
        if (const std::optional<int64_t> found =
                presetIDInFolder(snapshot->name, snapshot->extension, snapshot->folderPath))
            snapshot->presetID = found;
}

std::pair<PresetListItem*, int32_t> ModulePresetList::findCurrentItem()
{
    const auto find = [&](const std::string& name) -> std::pair<PresetListItem*, int32_t>
    {
        for (size_t i = 0; i < items.size(); ++i)
        {
            const AM_Presets::PresetEntry& entry = items[i].entry();
            if (entry.name == name && entry.extension == currentExtension &&
                (!currentPresetID || entry.presetID == *currentPresetID))
                return {&items[i], static_cast<int32_t>(i)};
        }
        return {nullptr, -1};
    };
    const auto found = find(currentName);
    // A MIDI program stands for the preset file it was made from (a preset
    // whose own name has the program's form is found by that name first).
    if (found.first)
        return found;
    const std::optional<std::string> stem = programFileStem(currentName);
    return stem ? find(*stem) : found;
}

PresetListItem* ModulePresetList::findItemByFullPath(const fs::path& path)
{
    for (PresetListItem& item : items)
        if (item.getFullPath() == path)
            return &item;
    return nullptr;
}

PresetListItem* ModulePresetList::findItemByPresetID(int64_t presetID, bool relist)
{
    if (relist)
        if (PresetFolder* folder = getSelectedFolder())
            items = folder->listPresets();
    for (PresetListItem& item : items)
        if (item.entry().presetID == presetID)
            return &item;
    return nullptr;
}

void ModulePresetList::storePresetState()
{
    auto record = std::make_unique<PresetStateSnapshot>();
    record->name = currentName;
    record->extension = currentExtension;
    if (const auto [item, index] = findCurrentItem(); item)
        record->folderPath = item->entry().dbFolderPath;
    record->presetID = currentPresetID;
    record->state = engine().getStateInfo(moduleName);
    snapshot = std::move(record);
}

bool ModulePresetList::loadPresetFile(const fs::path& path)
{
    viewMan.recordPresetUndo();
    if (moduleName != kLibraryModule)
        viewMan.recordModulePresetUndo(*this);
    const CurrentPreset before = currentPreset();
    if (database)
    {
        if (PresetListItem* item = findItemByFullPath(path))
            return loadPreset(*item);
        AM_Presets::Database::Impl& impl = database->impl();
        currentPresetID = impl.presetIDForFile(path);
        if (currentPresetID)
            currentPresetFolder = impl.databasePath(path.parent_path());
        else
            currentPresetFolder.clear();
    }
    else
    {
        // The preset is the file in the folder that shows it (none outside
        // the tree): the steps go on from there, not from the preset loaded
        // before. The number its folder's listing gives it is learnt once
        // that folder is listed.
        currentPresetFolder =
            treePathOf(root ? root->findFileFolderByDirectory(path.parent_path()) : nullptr);
        currentPresetID.reset();
    }
    currentName = fileStemOf(path);
    currentExtension = fileExtensionOf(path);
    // A list without a database keeps its selection where it is: it lists
    // the file's folder only when it is chosen.
    if (database && !currentPresetFolder.empty() &&
        !sameTreePath(selectedFolderPath, currentPresetFolder))
    {
        const bool listed =
            currentPresetID &&
            std::any_of(items.begin(), items.end(),
                        [&](auto& item) { return item.entry().presetID == *currentPresetID; });
        if (!listed)
            selectedFolderPath = currentPresetFolder;
    }
    return applyLoadedPreset(path, nullptr, before);
}

bool ModulePresetList::loadPreset(PresetListItem& item)
{
    viewMan.recordPresetUndo();
    if (moduleName != kLibraryModule)
        viewMan.recordModulePresetUndo(*this);
    const CurrentPreset before = currentPreset();
    const AM_Presets::PresetEntry& entry = item.entry();
    currentName = entry.name;
    currentExtension = entry.extension;
    currentPresetFolder = entry.dbFolderPath;
    currentPresetID = entry.presetID;
    if (!sameTreePath(selectedFolderPath, currentPresetFolder))
    {
        const bool listed =
            std::any_of(items.begin(), items.end(),
                        [&](auto& other) { return other.entry().presetID == *currentPresetID; });
        if (selectedFolderPath.empty() || !listed)
            selectedFolderPath = currentPresetFolder;
    }
    return applyLoadedPreset(item.getFullPath(), &item, before);
}

bool ModulePresetList::applyLoadedPreset(const fs::path& path, PresetListItem* item,
                                         const CurrentPreset& before)
{
    DepthRaise echoes(audioSyncDepth);
    const bool library = moduleName == kLibraryModule;
    const PublishedPreset published = publishedPreset();
    const bool loaded = loadPreset(path);
    // The sound is unchanged, and so is the preset that names it.
    if (!loaded)
        takeCurrentPreset(before);
    clearMarks();
    if (item && loaded)
        markItem(findItemByFullPath(path), 1);
    else
        sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
    if (library && loaded)
    {
        sendPresetNameToAudioMan();
        sendPresetFolderToAudioMan(getSelectedFolder());
    }
    else
        // A reader may have named the file before the engine refused it.
        republish(published);
    notifyCurrentPresetChanged(true);
    engine().sendInterComMessage(AM_InterComAddressee::kAudioMan,
                                 AM_InterComSubject::kPresetChangedViaGui, "");
    return loaded;
}

void ModulePresetList::takeCurrentPreset(const CurrentPreset& preset)
{
    currentName = preset.name;
    currentExtension = preset.extension;
    currentPresetFolder = preset.folder;
    currentPresetID = preset.id;
}

void ModulePresetList::restoreCurrentPreset(const std::string& name, const std::string& extension,
                                            const std::string& folder, std::optional<int64_t> id)
{
    takeCurrentPreset({name, extension, folder, id});
    clearMarks();
    if (const auto [item, index] = findCurrentItem(); item)
        markItem(item, 0);
    sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
    notifyCurrentPresetChanged(false);
}

ModulePresetList::PublishedPreset ModulePresetList::publishedPreset()
{
    if (moduleName != kLibraryModule)
        return {};
    return {readCoreText(kFileParameter), readCoreText(kFolderParameter)};
}

void ModulePresetList::republish(const PublishedPreset& published)
{
    if (moduleName != kLibraryModule)
        return;
    DepthRaise echoes(audioSyncDepth);
    writeCoreText(kFileParameter, published.file);
    writeCoreText(kFolderParameter, published.folder);
}

// ------------------------------------------------------------------- marks

void ModulePresetList::markItem(const PresetListItem* item, int32_t announce)
{
    if (!item)
        return;
    const fs::path path = item->getFullPath();
    if (std::find(markedPaths.begin(), markedPaths.end(), path) == markedPaths.end())
        markedPaths.push_back(path);
    if (announce == 1)
        sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
}

void ModulePresetList::unmarkItem(const PresetListItem* item, int32_t announce)
{
    if (!item)
        return;
    const auto it = std::find(markedPaths.begin(), markedPaths.end(), item->getFullPath());
    if (it != markedPaths.end())
        markedPaths.erase(it);
    if (announce == 1)
        sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
}

bool ModulePresetList::isItemMarked(const PresetListItem* item) const
{
    return item && std::find(markedPaths.begin(), markedPaths.end(), item->getFullPath()) !=
                       markedPaths.end();
}

void ModulePresetList::markItemsInOrder(const std::vector<const PresetListItem*>& inOrder)
{
    // The last place of a path in the order is the one it keeps.
    std::set<fs::path> taken;
    std::vector<fs::path> added;
    added.reserve(inOrder.size());
    for (auto it = inOrder.rbegin(); it != inOrder.rend(); ++it)
        if (*it)
            if (fs::path path = (*it)->getFullPath(); taken.insert(path).second)
                added.push_back(std::move(path));
    std::erase_if(markedPaths, [&taken](const fs::path& path) { return taken.contains(path); });
    markedPaths.insert(markedPaths.end(), std::make_move_iterator(added.rbegin()),
                       std::make_move_iterator(added.rend()));
}

bool ModulePresetList::allItemsMarked() const
{
    const std::set<fs::path> marked(markedPaths.begin(), markedPaths.end());
    return std::all_of(items.begin(), items.end(),
                       [&marked](const PresetListItem& item)
                       { return marked.contains(item.getFullPath()); });
}

std::vector<PresetListItem*>
ModulePresetList::findItemsByFullPaths(const std::vector<fs::path>& paths)
{
    std::map<fs::path, PresetListItem*> byPath;
    for (PresetListItem& item : items)
        byPath.emplace(item.getFullPath(), &item); // the first item of a path stays
    std::vector<PresetListItem*> found;
    found.reserve(paths.size());
    for (const fs::path& path : paths)
    {
        const auto it = byPath.find(path);
        found.push_back(it == byPath.end() ? nullptr : it->second);
    }
    return found;
}

size_t ModulePresetList::countMarksInItems() const
{
    const std::set<fs::path> shown = itemPaths(items);
    return static_cast<size_t>(std::count_if(markedPaths.begin(), markedPaths.end(),
                                             [&shown](const fs::path& path)
                                             { return shown.contains(path); }));
}

// ---------------------------------------------------------- engine's side

void ModulePresetList::sendPresetNameToAudioMan(const std::string* name,
                                                const std::string* extension)
{
    const std::string& useName = name ? *name : currentName;
    const std::string& useExtension = extension ? *extension : currentExtension;
    std::string text = useName;
    if (!useExtension.empty() && useExtension.front() != '.')
        text += '.';
    text += useExtension;
    DepthRaise echoes(audioSyncDepth);
    AM_STD::log("AM_View_Interface::sendPresetNameToAudioMan() %s", text.c_str());
    writeCoreText(kFileParameter, text);
}

void ModulePresetList::sendPresetFolderToAudioMan(const PresetFolder* folder)
{
    const PresetFolder* target = folder ? folder : getSelectedFolder();
    if (target)
        writeCoreText(kFolderParameter, target->getTreePath());
}

void ModulePresetList::moveEngineFolders(
    bool withCurrentFolder,
    const std::function<std::optional<std::string>(const std::string&)>& move)
{
    // The engine keeps these folders with the song: after a folder or the
    // current preset moved, a reopened song must look for its preset where
    // it is now.
    if (moduleName != kLibraryModule)
        return;
    DepthRaise echoes(audioSyncDepth);
    for (const char* parameter : {kFolderParameter, kCurrentFolderParameter})
    {
        if (parameter == kCurrentFolderParameter && !withCurrentFolder)
            continue;
        const std::string path = readCoreText(parameter);
        if (const std::optional<std::string> moved = path.empty() ? std::nullopt : move(path))
            writeCoreText(parameter, *moved);
    }
}

void ModulePresetList::sendCurrentFolderToAudioMan()
{
    if (!currentFolderPath.empty())
        writeCoreText(kCurrentFolderParameter, currentFolderPath);
}

void ModulePresetList::syncFoldersFromAudioSide()
{
    if (audioSyncDepth > 0 || !root)
        return;
    const std::string folderPath = readCoreText(kFolderParameter);

    PresetFolder* current = nullptr;
    if (applyingHostPreset)
        current = getCurrentFolder();
    else
    {
        const std::string displayed = readCoreText(kCurrentFolderParameter);
        current = displayed.empty() ? nullptr : folderAtPath(displayed, true);
        if (!current)
            current = root.get();
    }

    PresetFolder* found = folderAtPath(folderPath, false);
    // An empty path names no folder; "/" alone would name the root.
    if (!found && !folderPath.empty() && folderPath.front() != '/')
        found = folderAtPath("/" + folderPath, false);
    if (!found && !folderPath.empty())
        found = root->findChildByName(lastTreePathElement(folderPath), true);
    const bool inside = found && current && isBelow(found, current);

    bool current7 = false;
    if (found)
    {
        PresetFolder* selected = getSelectedFolder();
        if (found != selected && dynamic_cast<PresetFileFolder*>(selected))
        {
            if (inside)
            {
                selectFolder(found, true);
                current7 = true;
            }
        }
        else
            current7 = inside;
    }
    if (current7 && current->holdsFiles() && !applyingHostPreset &&
        !sameTreePath(currentFolderPath, current->getTreePath()))
    {
        currentFolderPath = current->getTreePath();
        if (!current->isExpanded())
            current->setExpanded(true);
        visitAll([](PresetFolder& f) { f.onCurrentPresetChanged(); });
        folderRowsState = 1;
    }
    clearMarks();
    sendMessage(AM_LibraryMessage::kMarksChanged, 0, this);
}

void ModulePresetList::postPendingPreset(std::string_view name, std::string_view extension)
{
    pendingPreset.post(name, extension);
}

bool ModulePresetList::onTimer()
{
    withdrawReplacedSave();
    tellMarksNotCopied();
    // A file or folder reported gone ("Will refresh now") leaves a list read
    // from the disk at the next tick: its folders and the selected folder's
    // presets are read again. What that reading reports gone itself is
    // dropped with it, not refreshed again tick after tick.
    if (refreshPending && !database)
    {
        updateFolderList();
        reselectFolder(true);
        folderRowsState = 1;
        refreshPending = false;
    }
    const auto taken = pendingPreset.take();
    if (!taken)
        return true;
    {
        FlagScope applying(applyingHostPreset);
        setCurrentPreset(taken->first, taken->second, std::nullopt);
    }
    viewMan.setStateChanged();
    viewMan.presetNameChanged();
    return true;
}

// ------------------------------------------------- switches and favourites

bool ModulePresetList::isTagInspectorShown()
{
    if (hasUsableDatabase() && database->impl().tagModel().groups.size() < 2)
        return false;
    return preference(kShowTagInspector);
}

void ModulePresetList::toggleTagInspector()
{
    PreferencesSyncedValue<bool>& shown = (*preferences)[kShowTagInspector];
    if (!shown.setValue(!isTagInspectorShown()))
    {
        viewMan.queueSimpleMessageBox(AM_Preferences::kNotSavedHeadline,
                                      AM_Preferences::notSavedMessage(shown.getRow()->key.c_str()));
        return;
    }
    sendModuleMessage(AM_LibraryMessage::kTagInspectorToggled);
}

void ModulePresetList::setFavouriteMark(const std::vector<PresetListItem*>& marked, int32_t mark)
{
    if (!hasReadyDatabase())
        return;
    AM_Presets::Database::Impl& impl = database->impl();
    size_t asked = 0;
    size_t stored = 0;
    // A mark the database could not store (another program writing to the
    // library longer than the wait) keeps the item's old mark and is told.
    DropRefusals refused = {{kTagRefusedNotStored, {}}};
    for (PresetListItem* item : marked)
    {
        if (!item || !item->hasEntry())
            continue;
        ++asked;
        // After one refusal the others are not tried: each would wait for
        // the write lock in vain.
        if (!refused.front().second.empty() || !impl.setFavouriteMark(item->entry().presetID, mark))
        {
            refused.front().second.push_back(item->entry().name);
            continue;
        }
        ++stored;
        item->entry().mark = mark;
    }
    if (stored > 0)
        for (AM_Presets::DatabaseUpdatesDelegate* listener : std::vector(impl.delegates()))
            listener->tagsChanged(*database);
    if (!refused.front().second.empty())
        viewMan.queueSimpleMessageBox(kMarkRefusedHeadline,
                                      dropRefusalText("Marked", asked, stored, refused));
}

int32_t ModulePresetList::setFavouriteMarkForFiles(const std::vector<fs::path>& paths, int32_t mark)
{
    if (!hasReadyDatabase())
        return 0;
    std::deque<fs::path> queue(paths.begin(), paths.end());
    std::vector<fs::path> files;
    while (!queue.empty())
    {
        const fs::path next = queue.front();
        queue.pop_front();
        boost::system::error_code ec;
        // Links are not followed into directories: a link loop would never
        // empty the queue.
        const fs::file_status own = fs::symlink_status(next, ec);
        if (fs::is_directory(own))
        {
            for (fs::directory_iterator it(next, ec), end; !ec && it != end; it.increment(ec))
                queue.push_back(it->path());
        }
        else if (fs::is_regular_file(fs::status(next, ec)))
            files.push_back(next);
    }
    AM_Presets::Database::Impl& impl = database->impl();
    int32_t count = 0;
    size_t found = 0;
    // A mark the database could not store (another program writing to the
    // library longer than the wait) is neither shown nor counted, but told.
    DropRefusals refused = {{kTagRefusedNotStored, {}}};
    for (const fs::path& file : files)
    {
        const std::optional<int64_t> id = impl.presetIDForFile(file);
        if (!id)
            continue;
        ++found;
        // After one refusal the others are not tried: each would wait for
        // the write lock in vain.
        if (!refused.front().second.empty() || !impl.setFavouriteMark(*id, mark))
        {
            refused.front().second.push_back(file.stem().string());
            continue;
        }
        ++count;
        for (PresetListItem& item : items)
            if (item.entry().presetID == *id)
            {
                item.entry().mark = mark;
                break;
            }
    }
    if (count > 0)
        for (AM_Presets::DatabaseUpdatesDelegate* listener : std::vector(impl.delegates()))
            listener->tagsChanged(*database);
    if (!refused.front().second.empty())
        viewMan.queueSimpleMessageBox(
            kMarkRefusedHeadline,
            dropRefusalText("Marked", found, static_cast<size_t>(count), refused));
    return count;
}

void ModulePresetList::onShowJunkChanged(bool /*showJunk*/)
{
    visitAll([](PresetFolder& f) { f.onFolderTreeChanged(0); });
    folderRowsState = 1;
    announceFoldersChanged();
    reselectFolder(false);
}
