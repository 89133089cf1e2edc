// The copy and import engine: planning the dropped items, the one question
// about the targets that exist, moving and copying files and folder trees
// with their database rows, and registering files that arrived by other
// means. Nothing at a target is ever replaced without first going to the
// trash, and the database follows only what the disk really did.
#include "presets/library/AM_PresetCopyEngine.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_PresetRecords.h"
#include "presets/library/AM_LeftOutFiles.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <set>

namespace fs = boost::filesystem;

namespace
{

using namespace AM_ExistingTargets;

// The longest name of a file or folder the file systems take, in bytes: a
// numbered name past it could never be made.
constexpr uint64_t kLongestNameBytes = NAME_MAX;

// Takes the row that lists the path out of the database, for a file just
// written where nothing was (a copy or an unpacked archive): such a row is
// of a preset deleted outside, whose marks the new one must not take over
// (a junk mark would hide it). Only a row of that very name goes: the
// lookup matches names in any case, and a name in another case is another
// file of the folder.
void forgetRowOfDeletedFile(ModulePresetList& list, AM_Presets::Database::Impl& impl,
                            const fs::path& path)
{
    const std::optional<int64_t> id = impl.presetIDForFile(path);
    if (!id)
        return;
    const std::unique_ptr<AM_Presets::PresetEntry> entry = impl.presetEntry(*id);
    if (entry && entry->name == AM_Presets::presetNameOf(path))
        list.forgetRowsAt(path, false);
}

// Whether the path lies inside the folder (or is it), element by element.
bool inside(const fs::path& path, const fs::path& folder)
{
    auto a = folder.begin(), b = path.begin();
    for (; a != folder.end(); ++a, ++b)
        if (b == path.end() || *a != *b)
            return false;
    return true;
}

fs::path withoutTrailingSeparator(const fs::path& path)
{
    std::string text = path.string();
    if (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return fs::path(text);
}

// Renames the folders inside a moved-in or copied folder whose names hold
// a backslash, which the library cannot show, to their names with a blank
// in its place (as a copy names them), deepest first so that each path is
// still valid when its turn comes. A name already taken is kept (logged).
// Answers the renamed folders that lie inside no other renamed one, under
// their new names: the presets below them were left out of the library.
std::vector<fs::path> renameUnshowableFolders(const fs::path& top)
{
    std::vector<fs::path> found;
    boost::system::error_code ec;
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find('\\') != std::string::npos &&
            fs::is_directory(fs::symlink_status(it->path(), ec)))
            found.push_back(it->path());
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b)
              { return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end()); });
    std::vector<fs::path> renamedOutermost;
    for (const fs::path& folder : found)
    {
        const fs::path renamed = folder.parent_path() / nameWithoutBackslashes(folder);
        boost::system::error_code renameError;
        if (fs::exists(renamed, renameError))
            AM_logFormatted("Warning: folder '{}' keeps its name, '{}' is taken.", folder, renamed);
        else if (fs::rename(folder, renamed, renameError); renameError)
            AM_logFormatted("Warning: folder '{}' keeps its name - {}.", folder,
                            renameError.message());
        else if (std::none_of(found.begin(), found.end(),
                              [&](const fs::path& other)
                              { return other != folder && inside(folder, other); }))
            renamedOutermost.push_back(renamed);
    }
    return renamedOutermost;
}

// The name a folder inside a copied folder arrives under: a backslash in
// it becomes a blank (the library could not show it), unless its folder
// holds an entry of that name already, whose files the two would mix; then
// it keeps its name (logged), as a moved one does.
fs::path arrivingFolderName(const fs::path& folder)
{
    const std::string name = nameWithoutBackslashes(folder);
    if (name == folder.filename().string())
        return folder.filename();
    boost::system::error_code ec;
    if (fs::exists(folder.parent_path() / name, ec))
    {
        AM_logFormatted("Warning: folder '{}' keeps its name, '{}' is taken.", folder,
                        folder.parent_path() / name);
        return folder.filename();
    }
    return name;
}

// The path as collect compares it: one spelling for "a//b", "a/./b" and
// "a/b/".
fs::path comparable(const fs::path& path)
{
    return withoutTrailingSeparator(path).lexically_normal();
}

// The sources without those that lie inside another source folder that
// moves: what a moved folder holds moves with it, and moving it on its own
// as well could only tear it out of the folder or fail. A folder dropped
// onto its own place does not move and keeps nothing back.
std::vector<fs::path> outermostSources(const std::vector<fs::path>& sources,
                                       const fs::path& targetDirectory)
{
    std::vector<fs::path> moving;
    for (const fs::path& source : sources)
    {
        boost::system::error_code ec;
        if (fs::is_directory(source, ec) &&
            comparable(source).parent_path() != comparable(targetDirectory))
            moving.push_back(comparable(source));
    }
    std::vector<fs::path> outermost;
    for (const fs::path& source : sources)
    {
        const fs::path path = comparable(source);
        if (std::none_of(moving.begin(), moving.end(),
                         [&](const fs::path& folder)
                         { return path != folder && inside(path, folder); }))
            outermost.push_back(source);
    }
    return outermost;
}

// The one question about every conflicting item; none when it was
// cancelled (or ended in another way).
std::optional<int32_t> askAboutConflicts(PresetTransfer& transfer, const fs::path& directory)
{
    const std::vector<PresetTransferItem*> conflicts = transfer.conflicts();
    if (conflicts.empty())
        return PresetTransfer::kNoConflict;
    size_t folders = 0;
    for (const PresetTransferItem* item : conflicts)
        folders += item->isFolder ? 1 : 0;
    const size_t presets = conflicts.size() - folders;
    const bool one = conflicts.size() == 1;
    const char* noun = folders == 0   ? (one ? "Preset" : "presets")
                       : presets == 0 ? (one ? "Folder" : "folders")
                                      : "items";
    std::string title, text;
    if (one)
    {
        // The entry that is there: a folder "a\\b" meets the "a b" it
        // would arrive as.
        const std::string name = conflicts.front()->targetPath.filename().string();
        title = fmt::format("{} {} already exists.", noun, name);
        text = fmt::format("{} {} already exists at {}.", noun, name, directory.string());
    }
    else
    {
        title = fmt::format("{} {} already exists.", conflicts.size(), noun);
        text =
            fmt::format("{} {} already exists at {}.", conflicts.size(), noun, directory.string());
    }
    const std::string answer =
        AM_Dialog::ask(title, text, kQuestion, {kReplace, kKeepBoth, kCancel}, kPlainStyle);
    if (answer == kReplace)
        return PresetTransfer::kReplace;
    if (answer == kKeepBoth)
        return PresetTransfer::kKeepBoth;
    if (answer == kSkip)
        return PresetTransfer::kSkip;
    return std::nullopt;
}

} // namespace

// ------------------------------------------------------- PresetTransferItem

void PresetTransferItem::makeUniqueTarget(const ModulePresetList& list)
{
    // The numbered name is kept below its limit: one more than the longest
    // name the file system takes (a long name loses characters from its end
    // for the counter), or the list's shorter one for a preset.
    if (isFolder)
    {
        resultPath = makeGenerationalName(targetPath.parent_path(), targetPath.filename().string(),
                                          kLongestNameBytes + 1, "");
        return;
    }
    const std::string extension = fileExtensionOf(targetPath);
    const uint64_t fileLimit =
        kLongestNameBytes + 1 > extension.size() ? kLongestNameBytes + 1 - extension.size() : 1;
    const uint64_t listLimit = list.nameLengthWithExtension(extension);
    resultPath = makeGenerationalName(targetPath.parent_path(), fileStemOf(targetPath),
                                      listLimit == 0 ? fileLimit : std::min(listLimit, fileLimit),
                                      extension);
}

// ----------------------------------------------------------- PresetTransfer

PresetTransfer::PresetTransfer(ModulePresetList& owner) : list(owner)
{
    if (list.hasReadyDatabase())
        database = list.getDatabase();
}

void PresetTransfer::collect(const std::vector<fs::path>& sources, const fs::path& targetDirectory)
{
    // A path given twice is one item: a second copy or move of it could
    // only fail, or make one more duplicate than was asked for.
    std::set<fs::path> taken;
    std::set<fs::path> targets;
    for (const PresetTransferItem& earlier : items)
    {
        taken.insert(comparable(earlier.sourcePath));
        if (earlier.state != PresetTransferItem::kSamePlace)
            targets.insert(comparable(earlier.targetPath));
    }
    for (const fs::path& given : sources)
    {
        PresetTransferItem item;
        fs::path source = withoutTrailingSeparator(given);
        boost::system::error_code ec;
        const bool folder = fs::is_directory(source, ec);
        if (folder && source.filename() == ".")
            source = source.parent_path();
        if (!taken.insert(comparable(source)).second)
            continue;
        if (folder)
        {
            item.isFolder = 1;
            item.cachedFolder = database && database->impl().isCachedFolder(source);
        }
        else if (database && fs::is_regular_file(source, ec))
            item.presetID = database->impl().presetIDForFile(source);
        item.sourcePath = source;
        // A folder named with a backslash could not be shown in the library
        // (its folder paths take it for their separator): it arrives with a
        // blank in its place, as do such folders inside it.
        item.targetPath = withoutTrailingSeparator(
            targetDirectory /
            (folder ? fs::path(nameWithoutBackslashes(source)) : source.filename()));
        // An entry whose name is the source's in the other Unicode form is
        // the target: the browser would list the two under one name.
        if (const auto same = sameFileInOtherUnicodeForm(item.targetPath);
            same && !sameEntry(*same, source))
            item.targetPath = *same;
        item.resultPath = item.targetPath;
        // The same entry under another spelling is its own place too: it must
        // never count as a target to replace.
        if (item.targetPath == source || sameEntry(item.targetPath, source))
            item.state = PresetTransferItem::kSamePlace;
        else
        {
            item.state = somethingAt(item.targetPath) ? PresetTransferItem::kExists
                                                      : PresetTransferItem::kNew;
            item.sharesTarget = !targets.insert(comparable(item.targetPath)).second;
        }
        items.push_back(std::move(item));
    }
}

std::vector<PresetTransferItem*> PresetTransfer::conflicts()
{
    std::vector<PresetTransferItem*> found;
    for (PresetTransferItem& item : items)
        if (item.state == PresetTransferItem::kExists)
            found.push_back(&item);
    return found;
}

void PresetTransfer::applyAnswer(int32_t answer)
{
    for (PresetTransferItem& item : items)
    {
        const bool exists = item.state == PresetTransferItem::kExists;
        const bool samePlace = item.state == PresetTransferItem::kSamePlace;
        if (answer == kKeepBoth)
            item.makeUnique = exists || samePlace || item.sharesTarget;
        else
            item.makeUnique = samePlace || item.sharesTarget;
        // What an earlier item puts at the target is not replaced.
        if (answer != kReplace || !exists || item.sharesTarget)
            continue;
        // Replacing a folder that holds the source would throw the source
        // away with it.
        if (inside(item.sourcePath, item.resultPath))
        {
            AM_logFormatted("ERROR: Can not replace '{}' - it holds '{}'.", item.resultPath,
                            item.sourcePath);
            item.skipped = true;
        }
        else if (!list.removeConflictingTarget(item.resultPath))
        {
            // The target stays: whatever was asked, it is not written over.
            AM_logFormatted("ERROR: Can not replace '{}' - it could not be removed.",
                            item.resultPath);
            item.skipped = true;
        }
    }
}

bool PresetTransfer::leftOut(const PresetTransferItem& item, int32_t answer)
{
    return item.skipped || item.state == PresetTransferItem::kSamePlace ||
           (answer == kSkip && item.state == PresetTransferItem::kExists);
}

// ------------------------------------------------------------------- moving

void PresetTransfer::moveOne(PresetTransferItem& item, bool secondPass)
{
    ++tried;
    try
    {
        const PresetFolder* fromFolder =
            list.getRoot() ? list.getRoot()->findFileFolderByDirectory(
                                 item.isFolder ? item.sourcePath : item.sourcePath.parent_path())
                           : nullptr;
        const std::string fromTreePath = fromFolder ? fromFolder->getTreePath() : std::string();
        if (!AM_FilesystemSupport::movePath(item.sourcePath, item.resultPath))
        {
            AM_logFormatted("ERROR: Can not move path '{}' to '{}' - {}.", item.sourcePath,
                            item.resultPath, "it stays where it was");
            ++failed;
            return;
        }
        if (fromFolder)
            movedInTree.push_back(
                {item.sourcePath, fromTreePath, item.resultPath, item.isFolder != 0});
        AM_Presets::Database::Impl* impl = database ? &database->impl() : nullptr;
        const fs::path parent = item.resultPath.parent_path();
        if (!item.isFolder)
        {
            movedFile = true;
            if (!impl)
                return;
            const std::string dbFolder = impl->databasePath(parent);
            if (item.presetID && !dbFolder.empty())
            {
                impl->setPresetPath(*item.presetID, dbFolder);
                if (secondPass)
                    impl->renamePreset(*item.presetID, fileStemOf(item.resultPath));
                // The target was free on disk: a row still listing it is
                // of a file deleted outside.
                impl->dropOtherRowsOfFile(*item.presetID);
            }
            else if (!item.presetID)
                impl->scanNewFile(parent, fileStemOf(item.resultPath),
                                  fileExtensionOf(item.resultPath));
            return;
        }
        lastMovedFolder = item.resultPath;
        const std::vector<fs::path> renamed = renameUnshowableFolders(item.resultPath);
        if (!impl)
            return;
        if (item.cachedFolder)
        {
            // Nothing was at the result before the move: rows below it are of
            // a folder deleted outside, beside which the moved rows would list
            // each preset twice. (A folder from outside takes such rows over:
            // they are its own presets when it was moved out and comes back.)
            if (const std::string dbResult = impl->databasePath(item.resultPath); !dbResult.empty())
                impl->removePresetFolder(dbResult);
            impl->movePresetFolder(impl->databasePath(item.sourcePath),
                                   impl->databasePath(item.resultPath), false);
            // The library left the presets of the renamed folders out: they
            // are entered now, as a folder moved in from outside is.
            for (const fs::path& folder : renamed)
                impl->addPresetsInFolder(folder);
        }
        else
            impl->addPresetsInFolder(item.resultPath);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: Can not move path '{}' to '{}' - {}.", item.sourcePath,
                        item.resultPath, e.what());
        ++failed;
    }
}

bool PresetTransfer::moveItems(int32_t answer)
{
    applyAnswer(answer);
    for (PresetTransferItem& item : items)
        if (!leftOut(item, answer) && !item.makeUnique)
            moveOne(item, false);
    for (PresetTransferItem& item : items)
        if (!leftOut(item, answer) && item.makeUnique)
        {
            item.makeUniqueTarget(list);
            moveOne(item, true);
        }
    // The current preset, the marks and the selection follow what moved,
    // so that stepping through the presets goes on from where it was. Before
    // the trees are read again: a moved folder's folders then take their new
    // directories, so that every list finds its selection and open folders
    // at their new place instead of falling back to the top.
    for (const Moved& moved : movedInTree)
        if (const PresetFolder* toParent =
                list.getRoot() ? list.getRoot()->findFileFolderByDirectory(moved.to.parent_path())
                               : nullptr)
            list.followMovedEntry(moved.from, moved.fromTreePath, moved.to,
                                  moved.isFolder ? childTreePath(toParent->getTreePath(),
                                                                 moved.to.filename().string())
                                                 : toParent->getTreePath(),
                                  moved.isFolder);
    if (lastMovedFolder)
    {
        if (database)
            database->impl().rebuildFolderCache();
        // Every list that shares the database shows the folder at its new
        // place, not only this one.
        list.broadcastFoldersChanged();
        if (database && list.getRoot())
            list.selectFolder(list.getRoot()->findFileFolderByDirectory(*lastMovedFolder), true);
    }
    if (!movedFile && !lastMovedFolder)
        return false;
    if (database)
        database->impl().countChange();
    list.announcePresetsChanged();
    return true;
}

// ------------------------------------------------------------------ copying

void PresetTransfer::collectFolderFiles(const fs::path& source, const fs::path& destination,
                                        bool withIDs)
{
    directoriesToMake.push_back(destination);
    boost::system::error_code ec;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
    {
        const fs::path entry = it->path();
        boost::system::error_code statusError;
        const fs::file_type type = fs::symlink_status(entry, statusError).type();
        if (type == fs::directory_file)
            collectFolderFiles(entry, destination / arrivingFolderName(entry), withIDs);
        else if (type == fs::symlink_file && fs::is_directory(entry, statusError))
        {
            AM_logFormatted("Skipped {} - a link to a folder is not followed.", entry);
            leftOutReasons.emplace_back("symbolic link");
        }
        else if (!fs::is_regular_file(entry, statusError))
        {
            // A pipe, a socket, a device, or a link to neither a file nor a
            // folder (a dangling one among them): no preset data to copy, and
            // opening a pipe would block. An entry gone since the listing is
            // nothing the user misses.
            if (type == fs::file_not_found || type == fs::status_error)
                continue;
            AM_logFormatted("Skipped {} - not a file, folder or link.", entry);
            leftOutReasons.emplace_back(type == fs::symlink_file ? "symbolic link"
                                                                 : "not a regular file");
        }
        else
        {
            PresetTransferItem file;
            file.sourcePath = entry;
            file.targetPath = destination / entry.filename();
            file.resultPath = file.targetPath;
            file.insideFolder = true;
            if (withIDs && database)
                file.presetID = database->impl().presetIDForFile(entry);
            folderFiles.push_back(std::move(file));
        }
    }
    if (ec)
        AM_logFormatted("ERROR: Can not read folder '{}' - {}.", source, ec.message());
}

bool PresetTransfer::copyWithoutDatabase(int32_t answer)
{
    bool folder = false, file = false;
    for (PresetTransferItem& item : items)
    {
        if (item.skipped || (answer == kSkip && item.state == PresetTransferItem::kExists))
            continue;
        if (item.makeUnique)
            item.makeUniqueTarget(list);
        ++tried;
        if (!AM_FilesystemSupport::copyDirectory(item.sourcePath, item.resultPath, &leftOutReasons))
        {
            ++failed;
            continue;
        }
        // The tree copy keeps the names of the folders inside: those the
        // list could not show take the names a copy with a database gives.
        if (item.isFolder)
            renameUnshowableFolders(item.resultPath);
        (item.isFolder ? folder : file) = true;
    }
    if (folder)
        list.broadcastFoldersChanged();
    return folder || file;
}

bool PresetTransfer::copyWithDatabase(int32_t answer)
{
    AM_Presets::Database::Impl& impl = database->impl();
    countsFiles = true;
    // The whole listing is taken before anything is made, so that a folder
    // copied into its own subtree is not walked into.
    std::vector<std::pair<bool, size_t>> flat; // (found inside a folder, index)
    bool folder = false;
    for (size_t i = 0; i < items.size(); ++i)
    {
        PresetTransferItem& item = items[i];
        if (item.skipped || (answer == kSkip && item.state == PresetTransferItem::kExists))
            continue;
        if (!item.isFolder)
        {
            flat.emplace_back(false, i);
            continue;
        }
        if (item.makeUnique)
            item.makeUniqueTarget(list);
        folder = true;
        const size_t first = folderFiles.size();
        collectFolderFiles(item.sourcePath, item.resultPath, item.cachedFolder);
        for (size_t f = first; f < folderFiles.size(); ++f)
            flat.emplace_back(true, f);
    }
    for (const fs::path& directory : directoriesToMake)
    {
        boost::system::error_code ec;
        fs::create_directory(directory, ec);
        // A path too long for the file system fails its status as well: the
        // check must not throw out of the drop, the files below are told.
        boost::system::error_code statusError;
        if (ec && !fs::is_directory(directory, statusError))
            AM_logFormatted("ERROR: Can not create folder '{}' - {}.", directory, ec.message());
    }
    bool file = false;
    for (const auto& [insideFolder, index] : flat)
    {
        PresetTransferItem& item = insideFolder ? folderFiles[index] : items[index];
        if (item.makeUnique)
            item.makeUniqueTarget(list);
        ++tried;
        boost::system::error_code ec;
        if (!AM_FilesystemSupport::copyFile(item.sourcePath, item.resultPath, ec))
        {
            AM_logFormatted("ERROR: Can not copy '{}' to '{}' - {}.", item.sourcePath,
                            item.resultPath, ec.message());
            ++failed;
            continue;
        }
        file = true;
        // The copy never writes over a file.
        forgetRowOfDeletedFile(list, impl, item.resultPath);
        const auto id = impl.scanNewFile(item.resultPath.parent_path(), fileStemOf(item.resultPath),
                                         fileExtensionOf(item.resultPath));
        if (id && item.presetID)
            list.copyFavouriteMark(*item.presetID, *id);
    }
    if (folder)
    {
        impl.rebuildFolderCache();
        list.broadcastFoldersChanged();
    }
    if (folder || file)
        impl.countChange();
    return folder || file;
}

bool PresetTransfer::copyItems(int32_t answer)
{
    applyAnswer(answer);
    const bool copied = database ? copyWithDatabase(answer) : copyWithoutDatabase(answer);
    if (copied)
        list.announcePresetsChanged();
    return copied;
}

void PresetTransfer::tellFailures(const fs::path& directory, bool moving) const
{
    if (failed == 0)
        return;
    const char* noun =
        countsFiles ? (tried == 1 ? "file" : "files") : (tried == 1 ? "item" : "items");
    list.getViewMan().queueSimpleMessageBox(
        moving ? "Move Error" : "Copy Error",
        fmt::format("{} of {} {} could not be {} to '{}'.", failed, tried, noun,
                    moving ? "moved" : "copied", directory.string()));
}

void PresetTransfer::tellLeftOut() const
{
    LeftOutFiles files("copy", kPackLeftOutTitle, "1 file of the folder was left out of the copy:",
                       "{} files of the folder were left out of the copy:");
    // Sorted: folders are listed in no fixed order, and the same folder
    // gives the same box.
    std::vector<std::string> reasons = leftOutReasons;
    std::sort(reasons.begin(), reasons.end());
    for (const std::string& reason : reasons)
        files.add(reason);
    const std::string text = files.text();
    if (!text.empty())
        list.getViewMan().queueSimpleMessageBox(kPackLeftOutTitle, text);
}

// ---------------------------------------------- the list's entry operations

bool ModulePresetList::moveItemsTo(const std::vector<fs::path>& sources, PresetFileFolder& target,
                                   std::vector<fs::path>* resulting)
{
    PresetTransfer transfer(*this);
    transfer.collect(outermostSources(sources, target.getDirectory()), target.getDirectory());
    // A copy: the move may rebuild the tree and with it the target folder.
    const fs::path directory = // NOLINT(performance-unnecessary-copy-initialization)
        target.getDirectory();
    const std::optional<int32_t> answer = askAboutConflicts(transfer, directory);
    if (!answer)
        return false;
    const bool moved = transfer.moveItems(*answer);
    transfer.tellFailures(directory, true);
    if (resulting)
        for (const PresetTransferItem& item : transfer.getItems())
            resulting->push_back(item.resultPath);
    return moved;
}

bool ModulePresetList::copyItemsTo(const std::vector<fs::path>& sources, PresetFileFolder& target,
                                   std::vector<fs::path>* resulting)
{
    PresetTransfer transfer(*this);
    transfer.collect(sources, target.getDirectory());
    // A copy: the copy's announcement may rebuild the tree and the folder.
    const fs::path directory = // NOLINT(performance-unnecessary-copy-initialization)
        target.getDirectory();
    const std::optional<int32_t> answer = askAboutConflicts(transfer, directory);
    if (!answer)
        return false;
    const bool copied = transfer.copyItems(*answer);
    transfer.tellFailures(directory, false);
    transfer.tellLeftOut();
    if (resulting)
        for (const PresetTransferItem& item : transfer.getItems())
            if (!item.insideFolder)
                resulting->push_back(item.resultPath);
    return copied;
}

void ModulePresetList::registerReceivedFiles(const std::vector<fs::path>& paths,
                                             const std::vector<std::optional<fs::path>>& sources)
{
    if (!database)
    {
        handlePresetsChanged();
        return;
    }
    if (hasReadyDatabase())
    {
        AM_Presets::Database::Impl& impl = database->impl();
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const fs::path& path = paths[i];
            if (const auto id = impl.presetIDForFile(path))
            {
                impl.rescanPresetFile(*id, path);
                continue;
            }
            if (!isPresetFile(path) || path.filename().string().rfind("._", 0) == 0)
                continue;
            const auto id =
                impl.scanNewFile(path.parent_path(), fileStemOf(path), fileExtensionOf(path));
            if (id && i < sources.size() && sources[i])
                if (const auto sourceID = impl.presetIDForFile(*sources[i]))
                    copyFavouriteMark(*sourceID, *id);
        }
        if (!paths.empty())
            impl.countChange();
    }
    announcePresetsChanged();
}

bool ModulePresetList::addFilesInPlace(const std::vector<fs::path>& paths)
{
    if (!hasReadyDatabase())
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    const auto addFile = [&](const fs::path& path)
    {
        boost::system::error_code ec;
        if (!fs::is_regular_file(path, ec) || !isPresetFile(path) ||
            path.filename().string().rfind("._", 0) == 0)
            return;
        forgetRowOfDeletedFile(*this, impl, path);
        impl.scanNewFile(path.parent_path(), fileStemOf(path), fileExtensionOf(path));
    };
    for (const fs::path& path : paths)
    {
        boost::system::error_code ec;
        if (!fs::is_directory(path, ec))
        {
            addFile(path);
            continue;
        }
        // Links to folders are not followed: a link loop would never end.
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            addFile(it->path());
    }
    impl.countChange();
    return true;
}
