// File-backed folders: capabilities, actions, subfolders read from the disk
// or from the database's folder cache, and the presets of a directory or of
// a database folder.
#include "presets/library/PresetFileFolder.h"

#include "AM_Files/AM_TextHelpers.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_PresetRecords.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolderQueries.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <set>

namespace fs = boost::filesystem;

namespace
{

// Deeper than any library a person builds; a walk stops there, whatever
// links the disk holds.
constexpr int32_t kMaxTreeDepth = 64;

// Only one backslash goes, so "D:\Presets\" becomes "D:\Presets"; a forward slash stays, and the
// empty check keeps back() off an empty string.
fs::path withoutTrailingBackslash(const fs::path& directory)
{
    std::string text = directory.string();
    if (!text.empty() && text.back() == '\\')
        text.pop_back();
    return fs::path(text);
}

// Resolves links and relative parts, so that two spellings of one directory compare equal. The
// path has to exist; a failure gives an empty string instead of an exception.
std::string canonicalText(const fs::path& path)
{
    boost::system::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    return ec ? std::string() : canonical.string();
}

} // namespace

// ------------------------------------------------------------ PresetFileFolder

PresetFileFolder::PresetFileFolder(std::string folderName, const fs::path& dir)
    : PresetFolder(std::move(folderName)), directory(withoutTrailingBackslash(dir))
{
}

// Asks the disk on every call, so the capability checks below follow a directory that vanishes
// while the tree still shows it. Links are followed: one whose target is gone counts as missing.
bool PresetFileFolder::directoryExists() const
{
    boost::system::error_code ec;
    const fs::file_status status = fs::status(directory, ec);
    return !ec && status.type() != fs::file_not_found && status.type() != fs::status_error;
}

AM_Graphic* PresetFileFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    return wanted ? viewMan.findGraphic(kIconName) : nullptr;
}

// Folders directly below the root keep their names, and so does a folder named kMidiProgramsFolder
// at any depth. The parent is tested before isRoot() because an unattached folder has none.
bool PresetFileFolder::canRename()
{
    return directoryExists() && getParent() && !getParent()->isRoot() &&
           getNameRef() != kMidiProgramsFolder;
}

bool PresetFileFolder::canMove()
{
    return directoryExists() && getDepth() > 1;
}

bool PresetFileFolder::canDelete()
{
    return directoryExists() && getDepth() > 1;
}

bool PresetFileFolder::canCreateSubfolder()
{
    // The limit is inclusive: a folder exactly at kMaxSubfolderParentDepth may still get a
    // subfolder.
    return directoryExists() && getDepth() <= kMaxSubfolderParentDepth;
}

void PresetFileFolder::rename(const std::string& newName)
{
    if (ModulePresetList* list = getOwnerList())
        list->renameFolder(*this, newName);
}

// The action is recognised by its text, so it must equal what getDeleteActionText() returns at
// this moment. Any other action, or a folder without a list, returns false with nothing done.
bool PresetFileFolder::performMenuAction(const std::string& action,
                                         const std::vector<fs::path>& /*paths*/)
{
    ModulePresetList* list = getOwnerList();
    if (!list || action != getDeleteActionText())
        return false;
    return list->deleteFolder(*this, false);
}

// Adds only the tree node; nothing is created on the disk here. makeChild() lets each subclass
// supply its own folder type, and null from it means no subfolder. The tree owns the new folder,
// the caller just gets a pointer to it.
PresetFolder* PresetFileFolder::addSubfolder(const std::string& name)
{
    std::unique_ptr<PresetFileFolder> child = makeChild(name, directory / name);
    if (!child)
        return nullptr;
    PresetFolder* added = addChild(std::move(child));
    sortChildrenByName();
    return added;
}

// Creates missing parents too. A failure is only logged, so a caller that depends on the directory
// has to check directoryExists() afterwards.
void PresetFileFolder::ensureDirectory()
{
    if (directoryExists())
        return;
    boost::system::error_code ec;
    fs::create_directories(directory, ec);
    if (ec)
        AM_STD::log("Warning: Can't create directory: %s error: %s\n", directory.string().c_str(),
                    ec.message().c_str());
}

// Returns the direct subdirectories in the order the disk yields them; callers sort after adding
// them. The folder must already be attached to its parent, because both the depth limit and the
// link check look up the tree.
std::vector<fs::path> PresetFileFolder::readSubdirectories() const
{
    std::vector<fs::path> found;
    // A folder at depth 63 is still read; its children at depth 64 appear without subfolders.
    if (getDepth() >= kMaxTreeDepth)
    {
        AM_STD::log("Warning: directory '%s' lies too deep, its subfolders are not shown\n",
                    directory.string().c_str());
        return found;
    }
    // The directories this folder and its ancestors show: a link to any of
    // them leads back into the walk.
    std::set<std::string> above;
    // Starts with this folder itself, so a link to its own directory is caught as well. The cast
    // passes over ancestors that have no directory.
    for (const PresetFolder* folder = this; folder; folder = folder->getParent())
        if (const auto* fileFolder = dynamic_cast<const PresetFileFolder*>(folder))
            above.insert(canonicalText(fileFolder->directory));
    try
    {
        for (fs::directory_iterator it(directory), end; it != end; ++it)
        {
            boost::system::error_code ec;
            // Follows links, so a link to a directory is listed like a directory. An entry whose
            // status can't be read is skipped without ending the walk.
            if (!fs::is_directory(it->path(), ec))
                continue;
            // Only links are compared, since a plain subdirectory can't be its own ancestor. With
            // "Lib/A/x" linking to "Lib", the resolved path is in the set and x is skipped;
            // linking to the sibling "Lib/B" it is followed.
            if (fs::is_symlink(fs::symlink_status(it->path(), ec)) &&
                above.count(canonicalText(it->path())))
            {
                AM_STD::log("Warning: directory link '%s' leads back into its own folders, it is "
                            "not followed\n",
                            it->path().string().c_str());
                continue;
            }
            // A tree path cannot name it: "a\b" would read as "b" inside "a",
            // and the list would take one for the other (the database
            // leaves such a folder out for the same reason).
            if (!AM_Presets::fitsDbPath(it->path().filename().string()))
            {
                AM_STD::log("Warning: folder '%s' is left out of the preset library, its name "
                            "holds a backslash\n",
                            it->path().string().c_str());
                continue;
            }
            found.push_back(it->path());
        }
    }
    catch (const fs::filesystem_error& e)
    {
        // Subdirectories found before the failure are kept and returned.
        AM_STD::log("Warning: Can't access directory: %s error: %s\n", directory.string().c_str(),
                    e.code().message().c_str());
    }
    return found;
}

// -------------------------------------------------------------- PresetFSFolder

bool PresetFSFolder::passesFilter(const fs::path& file) const
{
    // The list's mode decides which files count as presets, so without a list no file passes.
    const ModulePresetList* list = getOwnerList();
    if (!list)
        return false;
    switch (list->listMode)
    {
        case ModulePresetList::kModeLibrary:
        case ModulePresetList::kModePatches:
            return isPresetFile(file);
        case ModulePresetList::kModeModule:
            return isNativePresetFile(file);
        case ModulePresetList::kModeTuning:
            return isTuningFile(file);
        default:
            return false;
    }
}

// Returns false only when the visitor stopped the walk. An unreadable directory ends it quietly
// and returns true, just like an empty one.
template <typename Visit>
bool PresetFSFolder::forEachPresetFile(Visit&& visit) const
{
    boost::system::error_code ec;
    for (fs::directory_iterator it(getDirectory(), ec), end; !ec && it != end; it.increment(ec))
    {
        boost::system::error_code statusError;
        if (fs::is_regular_file(it->path(), statusError) && passesFilter(it->path()))
            if (!visit(it->path()))
                return false;
    }
    return true;
}

// Counts by walking the directory each time. A missing directory gives 0 without the
// reportMissingFile() call that listPresets() makes.
uint32_t PresetFSFolder::countPresets()
{
    uint32_t count = 0;
    forEachPresetFile(
        [&](const fs::path&)
        {
            ++count;
            return true;
        });
    return count;
}

PresetListItems PresetFSFolder::listPresets()
{
    PresetListItems items;
    ModulePresetList* list = getOwnerList();
    if (!list || !list->reportMissingFile(getDirectory(), true))
        return items;
    int64_t number = 0;
    forEachPresetFile(
        [&](const fs::path& file)
        {
            // Numbers run 0, 1, 2 in directory order, given out before the sort below.
            items.emplace_back(number++, file, getTreePath(), this);
            return true;
        });
    sortListItems(items);
    return items;
}

bool PresetFSFolder::hasPresets()
{
    ModulePresetList* list = getOwnerList();
    if (!list || !list->reportMissingFile(getDirectory(), true))
        return false;
    // The visitor stops at the first match, so the walk returns false exactly when a preset
    // exists, hence the negation.
    return !forEachPresetFile([](const fs::path&) { return false; });
}

// Subfolders are read here and not in the constructor, as depth and ancestors are known only once
// the folder has a parent.
void PresetFSFolder::onAttached()
{
    PresetFolder::onAttached();
    rescanSubfolders();
}

void PresetFSFolder::rescanSubfolders()
{
    childList().clear();
    for (const fs::path& subdirectory : readSubdirectories())
        addChild(std::make_unique<PresetFSFolder>(subdirectory.filename().string(), subdirectory));
    sortChildrenByName();
}

std::unique_ptr<PresetFileFolder> PresetFSFolder::makeChild(const std::string& name,
                                                            const fs::path& dir)
{
    return std::make_unique<PresetFSFolder>(name, dir);
}

// -------------------------------------------------------------- PresetDBFolder

uint32_t PresetDBFolder::countPresets()
{
    ModulePresetList* list = getOwnerList();
    if (!list || !list->hasUsableDatabase())
        return 0;
    try
    {
        const int32_t count = list->getDatabase()->queryCount(buildConditionCountQuery(
            queryCondition, list->preference(ModulePresetList::kShowJunk), std::nullopt));
        // A negative count is caught before the cast, which would turn -1 into 4294967295.
        return count > 0 ? static_cast<uint32_t>(count) : 0;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return 0;
}

PresetListItems PresetDBFolder::listPresets()
{
    ModulePresetList* list = getOwnerList();
    if (!list || !list->hasUsableDatabase() || !list->reportMissingFile(getDirectory(), true))
        return {};
    try
    {
        // Uses the same condition and ShowJunk preference as countPresets(), so the number shown
        // and the list agree.
        AM_Presets::PresetEntryList entries = list->getDatabase()->impl().queryPresets(
            buildConditionListQuery(queryCondition, list->preference(ModulePresetList::kShowJunk),
                                    std::nullopt),
            [](const std::u16string& a, const std::u16string& b)
            { return compareNaturalWide(a, b); });
        return makeListItems(std::move(entries), this);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return {};
}

// The query condition is derived from the tree path and has to change with it, or counts and lists
// would still ask for the old folder. It tests equality, so presets in subfolders are not
// included. Escaping keeps a quote in a folder name from ending the SQL literal.
void PresetDBFolder::setTreePath(const std::string& path)
{
    PresetFolder::setTreePath(path);
    queryCondition = "p.path = '" + AM_Presets::escapeSqlQuotes(path) + "'";
}

void PresetDBFolder::rescanSubfolders()
{
    childList().clear();
    for (const fs::path& subdirectory : readSubdirectories())
        addChild(std::make_unique<PresetDBFolder>(subdirectory.filename().string(), subdirectory));
    sortChildrenByName();
    // Recurses only after the children are attached, since readSubdirectories() needs their
    // parents. The cast holds because the loop above added nothing but PresetDBFolder objects.
    for (PresetFolder* child : getChildren())
        static_cast<PresetDBFolder*>(child)->rescanSubfolders();
}

std::unique_ptr<PresetFileFolder> PresetDBFolder::makeChild(const std::string& name,
                                                            const fs::path& dir)
{
    return std::make_unique<PresetDBFolder>(name, dir);
}

// Builds the subtree from the cached entries without reading the disk. A null entry leaves the
// folder without children.
void PresetDBFolder::buildFromFolderCache(const AM_Presets::FolderCacheEntry* entry)
{
    childList().clear();
    if (!entry)
        return;
    for (const auto& childEntry : entry->children)
    {
        auto child = std::make_unique<PresetDBFolder>(childEntry->path.filename().string(),
                                                      childEntry->path);
        // Filling a child before attaching it works here, unlike in rescanSubfolders(), because
        // the cache supplies the structure and no ancestor is consulted.
        child->buildFromFolderCache(childEntry.get());
        addChild(std::move(child));
    }
    sortChildrenByName();
}
