// The folder cache: the tree of folders below the root folders, kept in
// main.dirCache so that the preset browser can show it without walking the
// disk, rebuilt from the disk when folders change and re-read when another
// thread or process changed the table.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem/operations.hpp>

#include <deque>

namespace AM_Presets
{

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kCreateDirCache =
    "CREATE TABLE main.dirCache(level INTEGER NOT NULL,fsPath TEXT NOT NULL,dbPath TEXT NOT "
    "NULL);";
constexpr const char* kRootPath = "\\";

void insertTree(AM_Sqlite::Statement& insert, const FolderCacheEntry& entry, int64_t level)
{
    insert.bindInt64(1, level);
    insert.bindText(2, entry.path.string());
    insert.bindText(3, entry.dbPath);
    insert.stepRow();
    insert.reset();
    for (const auto& child : entry.children)
        insertTree(insert, *child, level + 1);
}

// The last element of a database folder path.
std::string_view lastDbElement(std::string_view dbPath)
{
    while (!dbPath.empty() && dbPath.back() == kDbSeparator)
        dbPath.remove_suffix(1);
    const size_t separator = dbPath.find_last_of(kDbSeparator);
    return separator == std::string_view::npos ? dbPath : dbPath.substr(separator + 1);
}

} // namespace

void Database::Impl::saveFolderCache(const FolderCacheEntry& root,
                                     const AM_Sqlite::Connection& connection, bool profile)
{
    const uint64_t start = nowNs();
    const auto writer = lockWriter();
    // It looks for the table before it writes: the write lock is taken
    // first, so that another process's commit cannot come between.
    AM_Sqlite::TransactionGuard transaction(connection,
                                            AM_Sqlite::TransactionGuard::Begin::immediate);
    if (AM_Sqlite::tableExists(connection, "dirCache"))
        AM_Sqlite::execute(connection, "DELETE FROM dirCache;");
    else
        AM_Sqlite::execute(connection, kCreateDirCache);
    AM_Sqlite::Statement insert(
        connection, "INSERT INTO main.dirCache (level, fsPath, dbPath) VALUES(?, ?, ?);");
    insertTree(insert, root, 0);
    if (profile)
        logStep("update directory cache", start);
    transaction.commit();
}

bool Database::Impl::loadFolderCache(FolderCacheEntry& root,
                                     const AM_Sqlite::Connection& connection, bool profile)
{
    const uint64_t start = nowNs();
    root.children.clear();
    try
    {
        AM_Sqlite::Statement rows(connection, "SELECT level, fsPath, dbPath FROM main.dirCache");
        std::vector<FolderCacheEntry*> parents;
        FolderCacheEntry* parent = &root;
        FolderCacheEntry* last = &root;
        int64_t level = 0;
        while (rows.stepRow())
        {
            const int64_t rowLevel = rows.columnInt64(0);
            if (rowLevel == 0)
                continue;
            if (rowLevel < level)
                while (level > rowLevel && !parents.empty())
                {
                    parent = parents.back();
                    parents.pop_back();
                    --level;
                }
            else if (rowLevel > level)
            {
                // A row that jumps levels goes one level down, whatever the
                // jump: the tree never holds a folder without its parent.
                parents.push_back(parent);
                parent = last;
                ++level;
            }
            auto entry = std::make_unique<FolderCacheEntry>();
            entry->path = rows.columnText(1);
            entry->dbPath = rows.columnText(2);
            entry->canonicalPath.clear();
            last = entry.get();
            parent->children.push_back(std::move(entry));
        }
        if (profile)
            logStep("restore directory cache", start);
        return true;
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

const FolderCacheEntry* Database::Impl::findCachedFolder(const FolderCacheEntry& entry,
                                                         const std::string& name)
{
    for (const auto& child : entry.children)
        if (lastDbElement(child->dbPath) == name)
            return child.get();
    return nullptr;
}

bool Database::Impl::containsCanonicalPath(const FolderCacheEntry& entry, const fs::path& path)
{
    if (entry.canonicalPath == path)
        return true;
    for (const auto& child : entry.children)
        if (containsCanonicalPath(*child, path))
            return true;
    return false;
}

bool Database::Impl::isCachedFolder(const fs::path& path)
{
    // The scan thread rebuilds the scan cache while it holds the mutex; the
    // browser's cache, which only this thread changes, answers meanwhile.
    // It answers too while no walk or reload has completed the scan cache
    // (an open without a scan, a scan stopped part-way): the stored tree
    // then holds the folders whose rows a move must take along.
    std::unique_lock<AM_STD::Mutex> folders(folderMutex, std::try_to_lock);
    const bool scanCacheAnswers = folders.owns_lock() && scanCacheIsComplete();
    std::deque<const FolderCacheEntry*> queue{scanCacheAnswers ? &scanCache : &browserCache};
    while (!queue.empty())
    {
        const FolderCacheEntry* entry = queue.front();
        queue.pop_front();
        if (entry->path == path)
            return true;
        for (const auto& child : entry->children)
            queue.push_back(child.get());
    }
    return false;
}

bool Database::Impl::rebuildFolderCache()
{
    std::lock_guard<AM_STD::Mutex> folders(folderMutex);
    scanCacheComplete.store(false, std::memory_order_release);
    scanCache.children.clear();
    for (const RootFolder& root : rootTable)
    {
        try
        {
            const fs::path absolute = fs::absolute(root.folder);
            if (fs::is_directory(absolute))
                scanDirectory(scanCache, false, absolute, root.dbRootPath, absolute, root, false,
                              scanCache);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: during recreating folder cache '{}' - {}", root.folder,
                            e.what());
            AM_logFormatted("       some folders and presets might be missing in the preset "
                            "browser.");
        }
    }
    try
    {
        saveFolderCache(scanCache, db, false);
    }
    catch (const std::runtime_error& e)
    {
        // The table keeps the old tree, which the browser's cache still shows.
        AM_STD::log("sqlite error:%s\n", e.what());
        scanCacheComplete.store(true, std::memory_order_release);
        return false;
    }
    scanCacheComplete.store(true, std::memory_order_release);
    cacheRestored = false;
    loadFolderCache(browserCache, db, false);
    cacheRestored = true;
    countChange();
    return true;
}

bool Database::Impl::checkFolderCache(bool profile)
{
    std::lock_guard<AM_STD::Mutex> folders(folderMutex);
    try
    {
        if (!AM_Sqlite::tableExists(db, "dirCache"))
            return false;
        std::optional<std::string> rootRow;
        {
            AM_Sqlite::Statement root(db, "SELECT fsPath FROM main.dirCache WHERE level=0");
            if (root.stepRow())
                rootRow = root.columnText(0);
        }
        if (rootRow && *rootRow != kRootPath)
        {
            write("DELETE FROM dirCache");
            return false;
        }
        cacheRestored = false;
        loadFolderCache(browserCache, db, profile);
        cacheRestored = true;
        return true;
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

void Database::Impl::restoreFolderCache()
{
    std::lock_guard<AM_STD::Mutex> folders(folderMutex);
    restoreFolderCacheLocked();
}

void Database::Impl::restoreFolderCacheLocked()
{
    cacheRestored = false;
    loadFolderCache(browserCache, db, false);
    cacheRestored = true;
    scanCacheComplete.store(false, std::memory_order_release);
    loadFolderCache(scanCache, db, false);
    scanCacheComplete.store(true, std::memory_order_release);
}

} // namespace AM_Presets
