// The write side of the preset database for folders and files: moving and
// removing folders of presets, deleting presets, rescanning changed files,
// applying the file changes of a soundset installation, and the change
// notifications to the delegates.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

namespace AM_Presets
{

namespace fs = boost::filesystem;

// Rewrites the stored path of the folder and of those that folderPathsUnder lists, one UPDATE per
// distinct path. Moving "\Lib\Old" to "\New" turns "\Lib\Old\Pads" into "\New\Pads": the first 8
// characters are cut and the rest is appended to the new path.
void Database::Impl::movePresetFolder(const std::string& oldPath, const std::string& newPath,
                                      bool rebuildCache)
{
    std::vector<std::string> paths = folderPathsUnder(oldPath);
    paths.push_back(oldPath);
    for (const std::string& path : paths)
    {
        // A path below the old one keeps its rest, which begins with the
        // backslash that followed the old path.
        const std::string target =
            path == oldPath ? newPath : newPath + path.substr(oldPath.size());
        // The try sits inside the loop, so a path whose update throws is logged and the remaining
        // paths are still moved.
        try
        {
            const auto writer = lockWriter();
            AM_Sqlite::Statement update(db, "UPDATE main.presets SET path=? WHERE path=?;");
            update.bindText(1, target);
            update.bindText(2, path);
            update.step();
        }
        catch (const std::runtime_error& e)
        {
            AM_STD::log("sqlite error:%s\n", e.what());
        }
    }
    if (rebuildCache)
        rebuildFolderCache();
    // One change is counted for the whole move, however many paths it touched.
    countChange();
}

void Database::Impl::removePresetFolder(const std::string& dbFolderPath)
{
    const std::string inFolder = folderPathCondition("path", dbFolderPath);
    // The tag rows are found through the preset rows, so this statement has to run before the
    // presets are deleted; afterwards the inner SELECT would match nothing and the tags would stay
    // behind.
    const std::string tagRows = "DELETE FROM main.tagMap WHERE presetID IN (SELECT presetID FROM "
                                "main.presets WHERE " +
                                inFolder + ");";
    const std::string presetRows = "DELETE FROM main.presets WHERE " + inFolder + ";";
    const std::string cacheRows =
        "DELETE FROM main.dirCache WHERE " + folderPathCondition("dbPath", dbFolderPath) + ";";
    // The cache is re-read inside the transaction, so the folder cache mutex
    // comes first (the lock order of every bulk operation).
    std::lock_guard<AM_STD::Mutex> folders(folderMutex);
    const bool removed = runTransaction(
        [&]
        {
            // write() takes the writer lock again while runTransaction holds it, so that lock must
            // allow nested locking by one thread.
            write(tagRows);
            write(presetRows);
            write(cacheRows);
            countChange();
            restoreFolderCacheLocked();
        },
        FailureReport::beforeRollback,
        [&](const std::exception& e)
        {
            AM_STD::log("could not delete presets in dir '%s', error: %s\n", dbFolderPath.c_str(),
                        e.what());
        });
    // The cache may already have been re-read from the state with the rows deleted. After the
    // rollback those rows are back, so it is read once more, still under the folder mutex.
    if (!removed)
        restoreFolderCacheLocked();
}

// Opens no transaction of its own; the callers wrap it so that tags and preset go together. With
// keepMarks, tag rows below 10000 stay: of tags 12 and 10005, only 10005 is deleted. An ID without
// rows still gives true and counts a change, since a DELETE that matches nothing completes
// normally.
bool Database::Impl::deletePresetRows(int64_t presetID, bool keepMarks)
{
    const auto writer = lockWriter();
    if (AM_Sqlite::stepWithIntegers(db,
                                    keepMarks
                                        ? "DELETE FROM main.tagMap WHERE presetID=? AND tagID >= "
                                          "10000;"
                                        : "DELETE FROM main.tagMap WHERE presetID=?;",
                                    {presetID}) != SQLITE_DONE ||
        AM_Sqlite::stepWithIntegers(db, "DELETE FROM main.presets WHERE presetID=?;", {presetID}) !=
            SQLITE_DONE)
        return false;
    countChange();
    return true;
}

bool Database::Impl::deletePreset(int64_t presetID, bool keepMarks)
{
    // Filled in by the lambda, because runTransaction's own result tells whether the work threw,
    // not whether both deletes completed. It stays false if a delete throws.
    bool deleted = false;
    runTransaction([&] { deleted = deletePresetRows(presetID, keepMarks); },
                   FailureReport::afterRollback,
                   [&](const std::exception& e)
                   {
                       AM_STD::log("could not delete preset with id=%d, error: %s\n",
                                   static_cast<int32_t>(presetID), e.what());
                   });
    return deleted;
}

// With a presetID the file is entered again under that ID; with nullopt it comes in without a
// given one. An empty result means that nothing was entered.
std::optional<int64_t> Database::Impl::scanFileInRoot(const fs::path& file,
                                                      std::optional<int64_t> presetID)
{
    // A file outside every root would be stored under a folder path that no
    // root maps, where no listing ever shows it.
    const RootFolder* root = rootHolding(file);
    if (!root)
    {
        AM_STD::log("scanFileInRoot: '%s' lies in no root folder, not scanned.\n",
                    file.string().c_str());
        return std::nullopt;
    }
    return scanPresetFile(file, root->dbRootPath, root->folder, presetID);
}

void Database::Impl::rescanPresetFile(int64_t presetID, const fs::path& file)
{
    // The old row goes only together with the new one coming in: a failed
    // insert leaves the preset listed as it was.
    const bool rescanned = runTransaction(
        [&]
        {
            // runTransaction rolls back on an exception, not on a false result, so both failures
            // are turned into a runtime_error here. Keeping the marks works because the file comes
            // back under the same ID.
            if (!deletePresetRows(presetID, true))
                throw std::runtime_error("the old rows stayed");
            if (isNotResourceForkFile(file) && !scanFileInRoot(file, presetID))
                throw std::runtime_error("the file could not be entered again");
        },
        FailureReport::afterRollback,
        [&](const std::exception& e)
        {
            AM_logFormatted("could not rescan preset with id={} from '{}', error: {}", presetID,
                            file, e.what());
        });
    if (!rescanned || !isNotResourceForkFile(file))
        return;
    countChange();
    // Sent after the commit, so that delegates which query the database on hearing this find the
    // new row.
    notifyPresetsChanged(nullptr);
    notifyFoldersChanged(nullptr);
}

// Walks the folder and all its subfolders. Each file is entered, counted and announced by itself,
// with no transaction around the walk, so files entered before an error stay.
void Database::Impl::addPresetsInFolder(const fs::path& folder)
{
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
    {
        if (!fs::is_regular_file(it->status()) || !isNotResourceForkFile(it->path()))
            continue;
        scanFileInRoot(it->path(), std::nullopt);
        countChange();
        notifyPresetsChanged(nullptr);
        notifyFoldersChanged(nullptr);
    }
}

// Applies all changes in one transaction: a runtime_error from any file, or from the progress
// callback, undoes the whole batch.
void Database::Impl::applyFileChanges(const std::vector<fs::path>& changed,
                                      const std::vector<fs::path>& added,
                                      const FileProgress& progress)
{
    // Taken before runTransaction takes the writer lock, as in removePresetFolder; the opposite
    // order in one place could deadlock two threads.
    std::lock_guard<AM_STD::Mutex> folders(folderMutex);
    runTransaction(
        [&]
        {
            // This is the last index, not the number of files: 3 changed and 2 added files give 4,
            // with the index running from 0 to 4. A changed file without an ID is skipped and does
            // not advance the index.
            const auto total = static_cast<int32_t>(changed.size() + added.size()) - 1;
            int32_t index = 0;
            for (const fs::path& file : changed)
            {
                const std::optional<int64_t> id = presetIDForFile(file);
                if (!id)
                    continue;
                deletePresetRows(*id, true);
                scanFileInRoot(file, *id);
                progress(total, index++);
            }
            for (const fs::path& file : added)
            {
                const std::string fileName = file.filename().string();
                // The extension keeps its dot and starts at the last one: "Pad.v2.abc" gives
                // ".abc", a name without a dot gives an empty string.
                const size_t dot = fileName.find_last_of('.');
                scanNewFile(file.parent_path(), presetNameOf(file),
                            dot == std::string::npos ? std::string() : fileName.substr(dot));
                progress(total, index++);
            }
        },
        FailureReport::afterRollback,
        [](const std::exception& e)
        { AM_STD::log("could not rescan presets, error: %s\n", e.what()); });
}

// While publishState is running, just the asker is told, and with a null asker nobody is. At other
// times the asker is ignored and every registered delegate hears of the change.
void Database::Impl::notifyDelegates(DatabaseUpdatesDelegate* asker,
                                     void (DatabaseUpdatesDelegate::*notification)(Database&))
{
    if (publishing)
    {
        if (asker)
            (asker->*notification)(facade);
        return;
    }
    // A delegate may unregister while it hears of the change.
    for (DatabaseUpdatesDelegate* delegate : std::vector(delegateList))
        (delegate->*notification)(facade);
}

void Database::Impl::notifyPresetsChanged(DatabaseUpdatesDelegate* asker)
{
    notifyDelegates(asker, &DatabaseUpdatesDelegate::presetsChanged);
}

void Database::Impl::notifyFoldersChanged(DatabaseUpdatesDelegate* asker)
{
    notifyDelegates(asker, &DatabaseUpdatesDelegate::foldersChanged);
}

// Unlike notifyDelegates this does not look at the publishing flag, so the delegates are told even
// in the middle of a state change. The list is copied here too, as a delegate may unregister
// during the call.
void Database::Impl::notifySearchesChanged()
{
    for (DatabaseUpdatesDelegate* delegate : std::vector(delegateList))
        delegate->searchesChanged(facade);
}

} // namespace AM_Presets
