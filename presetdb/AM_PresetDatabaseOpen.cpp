// Opening the preset database: the main.globals row and its migration, the
// preset tables and their indexes, the tags database, the lock file and the
// decision whether to scan.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_SearchLists.h"
#include "presetdb/AM_TagsDatabase.h"
#include "presets/NKS_Mapping.h"

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include <array>
#include <ctime>
#include <optional>
#include <sys/stat.h>

namespace AM_Presets
{

namespace
{

const char* const kCreatePresetTables =
    "CREATE TABLE main.presets(presetID INTEGER PRIMARY KEY NOT NULL,name TEXT NOT NULL,format "
    "INT NOT NULL,path TEXT NOT NULL,last INT NOT NULL,author TEXT,desc TEXT,use TEXT,bank "
    "TEXT);CREATE TABLE main.tagMap(presetID INTEGER NOT NULL,tagID INTEGER NOT NULL);CREATE "
    "UNIQUE INDEX idi ON presets(presetID);CREATE INDEX idb ON presets(bank);CREATE INDEX idx ON "
    "presets(name, format, path);CREATE INDEX idn ON presets(lower(name));CREATE "
    "INDEX idp ON tagMap(presetID);CREATE INDEX idt ON tagMap(tagID);";

const char* const kCreateGlobals =
    "CREATE TABLE main.globals(version INT NOT NULL,product TEXT NOT NULL,creation INT NOT "
    "NULL,lastUp INT,count INT,dbcc INT NOT NULL,scan INT NOT NULL,tagCreate INT NO "
    "NULL);INSERT INTO main.globals(version, product, creation, lastUp, count, dbcc, scan, "
    "tagCreate) VALUES(";

struct IndexRow
{
    const char* name;
    const char* create;
};

const IndexRow kIndexes[] = {
    {"idi", "CREATE UNIQUE INDEX idi ON presets(presetID);"},
    {"idx", "CREATE INDEX idx ON presets(name, format, path);"},
    // The look-up of a file's row matches its name in any ASCII case, as
    // lower() folds it; without this index every look-up read the whole
    // table. It holds no name as stored, so that no listing or sorted
    // search reads its rows through it, in another order than before.
    {"idn", "CREATE INDEX idn ON presets(lower(name));"},
    {"idp", "CREATE INDEX idp ON tagMap(presetID);"},
    {"idt", "CREATE INDEX idt ON tagMap(tagID);"},
};

int64_t nowSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// What tells one state of a file from another: its inode (a file renamed
// into its place), its size and its modification time in nanoseconds. None
// when the file cannot be examined.
std::optional<std::array<int64_t, 4>> fileStamp(const boost::filesystem::path& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return std::array<int64_t, 4>{
        static_cast<int64_t>(status.st_ino), static_cast<int64_t>(status.st_size),
        static_cast<int64_t>(status.st_mtim.tv_sec), static_cast<int64_t>(status.st_mtim.tv_nsec)};
}

} // namespace

bool Database::Impl::open(const boost::filesystem::path& tagDefinitionPath,
                          const boost::filesystem::path& nksMapPath, bool profile,
                          bool scanOnStartup, bool slowScan)
{
    markStartTime();
    if (state() != Closed)
    {
        reloadSearchLists();
        for (DatabaseUpdatesDelegate* delegate : std::vector(delegateList))
            delegate->searchesChanged(facade);
        return false;
    }
    setState(Opening);
    try
    {
        const bool opened =
            openFromSchema(tagDefinitionPath, nksMapPath, profile, scanOnStartup, slowScan);
        lastOpenBusy = false;
        return opened;
    }
    catch (const AM_Sqlite::sqlite_exception& e)
    {
        if (AM_Sqlite::isLockConflict(e))
        {
            lastOpenBusy = true;
            setState(Closed);
        }
        throw;
    }
}

int32_t Database::Impl::updateSchema(bool profile)
{
    // No scan thread runs before open: the connection is this thread's. A
    // try after a busy one asks whether the lock is free now instead of
    // waiting for it on the user-interface thread once more.
    if (lastOpenBusy)
        AM_Sqlite::setBusyTimeout(db, 0);
    try
    {
        if (configurePending)
            configure();
        AM_Sqlite::execute(db, "BEGIN IMMEDIATE;");
    }
    catch (const std::exception&)
    {
        AM_Sqlite::setBusyTimeout(db, AM_Sqlite::kBusyTimeoutMs);
        throw;
    }
    AM_Sqlite::setBusyTimeout(db, AM_Sqlite::kBusyTimeoutMs);
    try
    {
        int32_t r = updateGlobals();
        if (r == 0)
        {
            // A file that lost only its globals table still holds presets
            // with marks: they are kept for the scan that fills it again.
            if (AM_Sqlite::tableExists(db, "main.presets", "table"))
                dumpFavourites(profile);
            setupTables();
        }
        else
        {
            dumpFavourites(profile);
            // A current file that lost its preset or tag table (another
            // program dropped it) has rows that tell nothing without the
            // other: both are made again and filled as a migrated file's
            // are, and the marks of the last dump come back with the scan.
            if (r == 2 && (!AM_Sqlite::tableExists(db, "main.presets", "table") ||
                           !AM_Sqlite::tableExists(db, "main.tagMap", "table")))
                r = 1;
            if (r == 1)
                setupTables();
        }
        ensureIndexes();
        checkGlobalsRow();
        AM_Sqlite::execute(db, "COMMIT;");
        return r;
    }
    catch (const std::exception&)
    {
        try
        {
            AM_Sqlite::execute(db, "ROLLBACK;");
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: rollback of the database setup failed - {}", e.what());
        }
        throw;
    }
}

void Database::Impl::checkGlobalsRow()
{
    // A row the schema step could neither read nor make again (gone, or a
    // column of it missing) left the scan status unreadable: every tick took
    // that for another process's scan and the browser showed "updating
    // database..." for ever. Such a file is told as damaged, as one whose
    // pages cannot be read is, and the library goes on in memory.
    std::string problem;
    try
    {
        AM_Sqlite::Statement row(
            db, "SELECT version, product, creation, lastUp, count, dbcc, scan, tagCreate FROM "
                "main.globals;");
        if (!row.stepRow())
            problem = "the globals row is missing";
    }
    catch (const AM_Sqlite::sqlite_exception& e)
    {
        if (AM_Sqlite::isLockConflict(e))
            throw;
        problem = e.what();
    }
    if (!problem.empty())
        throw AM_Sqlite::exceptions::corrupt("the globals row cannot be read (" + problem + ")");
}

bool Database::Impl::openFromSchema(const boost::filesystem::path& tagDefinitionPath,
                                    const boost::filesystem::path& nksMapPath, bool profile,
                                    bool scanOnStartup, bool slowScan)
{
    const int32_t r = updateSchema(profile);
    try
    {
        seenOpens = AM_Sqlite::queryInt64(db, "SELECT count FROM main.globals;");
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what()); // the first look then counts as a change
    }
    if (browserCache.children.empty())
        checkFolderCache(true);

    // The lock decides who may rebuild the tags database, so it is tried
    // before the tags step; what a follower does follows below.
    const bool holder = holdsLock() || lock->lock();
    openTagsDatabase(tagDefinitionPath, nksMapPath, holder);
    openSearchLists();

    if (!holder)
    {
        const int32_t s = scanState();
        setState(s == kScanFilling || s == kScanInterrupted ? Refreshing : OtherInstanceScanning);
        return false;
    }
    if (AM_Sqlite::tableExists(db, "main.globals", "table"))
    {
        write("UPDATE main.globals SET dbcc = 0;");
        counterReset = true;
    }

    // A new or migrated database starts with a filling status and is
    // scanned in any case, so only a current one can have a scan to
    // recover from or tags to catch up with.
    if (r == 2)
    {
        bool recovery = false;
        bool tagsChanged = false;
        const int32_t s = scanState();
        if (s == kScanFilling || s == kScanRunning)
        {
            AM_STD::log("ALERT! Recovering database from crash or misbehaving host...");
            recovery = true;
        }
        else if (s == kScanInterrupted)
        {
            AM_STD::log("Recovering database from quitting while scanning...");
            recovery = true;
        }
        else if (!tagsInSync())
        {
            AM_STD::log(
                "TagsDB and PresetDB out of sync (tag creation changed). Requires scanning...");
            recovery = true;
            tagsChanged = true;
        }
        if (!scanOnStartup && !recovery)
        {
            setState(Ready);
            return true;
        }
        write("UPDATE main.globals SET scan=2;");
        setState(tagsChanged ? Refreshing : Scanning);
    }
    else
    {
        write("UPDATE main.globals SET scan=1;");
        setState(Refreshing);
    }
    publishState();
    startScanThread(r, profile, slowScan, false);
    return true;
}

int32_t Database::Impl::updateGlobals()
{
    int32_t result = 0;
    try
    {
        if (AM_Sqlite::tableExists(db, "main.globals", "table"))
        {
            const int64_t v = AM_Sqlite::queryInt64(db, "SELECT version FROM main.globals;");
            if (v >= kSchemaVersion)
            {
                try
                {
                    const int64_t count =
                        AM_Sqlite::queryInt64(db, "SELECT count FROM main.globals;");
                    AM_Sqlite::execute(
                        db, "UPDATE main.globals SET lastUp=" + std::to_string(nowSeconds()) +
                                ", count=" + std::to_string(count + 1) + ";");
                }
                catch (const std::exception& e)
                {
                    AM_STD::log("could not create tables, error: %s\n", e.what());
                }
                try
                {
                    storedVersion = static_cast<int32_t>(
                        AM_Sqlite::queryInt64(db, "SELECT version FROM globals;"));
                }
                catch (const std::exception& e)
                {
                    AM_STD::log("could not find version, error: %s\n", e.what());
                }
                return 2;
            }
            AM_Sqlite::execute(db, "DROP TABLE IF EXISTS main.globals;");
            result = 1;
            if (v < 3)
                AM_Sqlite::execute(
                    db, "DROP TABLE IF EXISTS main.tags; DROP TABLE IF EXISTS main.tagGroups;");
        }
        const char* file = sqlite3_db_filename(db.get(), "main");
        const std::string now = std::to_string(nowSeconds());
        AM_Sqlite::execute(db, kCreateGlobals + std::to_string(kSchemaVersion) + ", '" +
                                   AM_Sqlite::doubleQuotes(file ? file : "") + "', " + now + "," +
                                   now + "," + " 1, 0, 1, 0);");
    }
    catch (const std::exception& e)
    {
        if (AM_Sqlite::isLockConflict(e))
            throw; // another process writes: the open is tried again later
        AM_STD::log("could not create tables, error: %s\n", e.what());
    }
    return result;
}

bool Database::Impl::setupTables()
{
    bool existed = false;
    try
    {
        existed = AM_Sqlite::tableExists(db, "main.presets", "table");
        if (existed || AM_Sqlite::tableExists(db, "main.tagMap", "table"))
        {
            const uint64_t start = nowNs();
            AM_Sqlite::execute(db, "DROP TABLE IF EXISTS main.tagMap; DROP TABLE IF EXISTS "
                                   "main.search; DROP TABLE IF EXISTS main.presets;");
            logStep("clean old scan tables", start);
        }
        const uint64_t start = nowNs();
        AM_Sqlite::execute(db, kCreatePresetTables);
        logStep("database setup", start);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("could not create tables, error: %s\n", e.what());
        throw;
    }
    return existed;
}

void Database::Impl::ensureIndexes()
{
    for (const IndexRow& index : kIndexes)
    {
        try
        {
            if (AM_Sqlite::tableExists(db, index.name, "index"))
                continue;
            AM_logFormatted("WARNING: index {} didn't exist. Trying to create.", index.name);
            AM_Sqlite::execute(db, index.create);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: could not create index {}. {}", index.name, e.what());
        }
    }
}

void Database::Impl::openTagsDatabase(const boost::filesystem::path& tagDefinitionPath,
                                      const boost::filesystem::path& nksMapPath, bool mayBuild)
{
    // A try after a failed one finds the tags database still attached.
    if (AM_Sqlite::queryInt64(db, std::string("SELECT count(*) FROM pragma_database_list WHERE "
                                              "name='") +
                                      kTagsSchema + "';") != 0)
        AM_Sqlite::execute(db, std::string("DETACH DATABASE ") + kTagsSchema + ";");
    boost::filesystem::path tagsPath;
    if (!tagDefinitionPath.empty())
        tagsPath = AM_Tags::tagsDatabasePathFor(tagDefinitionPath);
    if (mayBuild && !tagsPath.empty())
    {
        try
        {
            AM_Tags::createTagsDatabase(tagsPath, tagDefinitionPath, nksMapPath);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: tags database '{}' not rebuilt - {}", tagsPath, e.what());
        }
    }
    tagsFile = tagsPath;
    tagsStem = tagDefinitionPath.stem().string();
    if (attachTagModel(tagsPath, true) || !mayBuild)
        return;
    // The file is there but cannot be read (cut short, overwritten, emptied,
    // another file in its place), and it is never brought up to date while
    // the definition text is older. It holds nothing that the definition
    // text and the NKS map do not give, so the holder builds it again from
    // them; kept, it would leave the browser without its tags and every
    // preset scanned against the favourites alone. The new creation stamp
    // has the presets scanned against the new tags.
    AM_logFormatted("tags database '{}' is built again from '{}'", tagsPath, tagDefinitionPath);
    try
    {
        AM_Sqlite::execute(db, std::string("DETACH DATABASE ") + kTagsSchema + ";");
        boost::filesystem::remove(tagsPath);
        AM_Tags::createTagsDatabase(tagsPath, tagDefinitionPath, nksMapPath);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: tags database '{}' not rebuilt - {}", tagsPath, e.what());
    }
    attachTagModel(tagsPath, true);
}

bool Database::Impl::attachTagModel(const boost::filesystem::path& tagsPath, bool logErrors)
{
    bool readable = true;
    boost::system::error_code ec;
    tagsFileRead.reset();
    if (!tagsPath.empty() && boost::filesystem::is_regular_file(tagsPath, ec))
    {
        try
        {
            // Taken before the read: a file written meanwhile differs from
            // it and is read again.
            const auto stamp = fileStamp(tagsPath);
            AM_Sqlite::attachDatabase(db, tagsPath.string(), kTagsSchema);
            loadTagModel();
            tagsFileRead = stamp;
            return true;
        }
        catch (const std::exception& e)
        {
            readable = AM_Sqlite::isLockConflict(e);
            if (logErrors)
                AM_logFormatted("ERROR: tags database '{}' unreadable - {}", tagsPath, e.what());
            try
            {
                AM_Sqlite::execute(db, std::string("DETACH DATABASE ") + kTagsSchema + ";");
            }
            catch (const std::exception&)
            {
                // not attached
            }
        }
    }
    // No tags database to use (a follower whose holder has not built it yet,
    // a first build that failed, an unreadable file): a default one in
    // memory keeps every tag query working, and nothing is left on disk that
    // a later open would take as current. While a file is expected, the
    // model is read again once it is there.
    AM_Sqlite::attachDatabase(db, ":memory:", kTagsSchema);
    AM_Tags::createDefaultTagTables(db, std::string(kTagsSchema) + ".", tagsStem);
    loadTagModel();
    tagModelIncomplete = tagModelIncomplete || !tagsPath.empty();
    return readable;
}

bool Database::Impl::refreshIncompleteTagModel()
{
    if (!tagModelIncomplete || state() == Closed || isScanning() ||
        sqlite3_get_autocommit(db.get()) == 0)
        return false;
    boost::system::error_code ec;
    if (tagsFile.empty() || !boost::filesystem::is_regular_file(tagsFile, ec))
        return false;
    // A model read from the file as it still is stays: a definition without
    // favourite marks gives a finished tags database without them, and
    // reading it at every tick replaced the model under the views.
    if (tagsFileRead && tagsFileRead == fileStamp(tagsFile))
        return false;
    const auto writer = lockWriter();
    try
    {
        AM_Sqlite::execute(db, std::string("DETACH DATABASE ") + kTagsSchema + ";");
        // Errors were logged at open; a file still being written is tried
        // again at the next call.
        attachTagModel(tagsFile, false);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: tags database '{}' not read again - {}", tagsFile, e.what());
        return false;
    }
    if (!tagModelIncomplete)
        AM_logFormatted("tags database '{}' read again: {} tag groups", tagsFile,
                        tags.groups.size());
    return true;
}

void Database::Impl::loadTagModel()
{
    AM_Tags::Description model;
    AM_Tags::loadDescription(model, db);
    if (model.groups.size() > 1)
    {
        auto mapping = std::make_shared<NKS_DefaultMapping>();
        AM_Tags::feedNksMapping(model, db, *mapping);
        model.nksMapping = std::move(mapping);
    }
    tags = std::move(model);
    ++tagModelLoadCount;
    const AM_Tags::TagGroup* marks = tags.findGroupByName("Favourites", AM_Tags::sameName);
    tagModelIncomplete = !marks || marks->tags.empty();
}

bool Database::Impl::tagsInSync()
{
    // The model in use stands in for a tags database file that could not be
    // read (another program writes it, or it could not be built): its stamp
    // is its own, and a scan against it would take every definition tag off
    // the presets. Once the file is read, a later open compares its stamp.
    if (!tagsFile.empty() && !tagsFileRead)
        return true;
    try
    {
        return AM_Sqlite::queryInt64(db, "SELECT creation FROM tagsDB.tagGlobals;") ==
               AM_Sqlite::queryInt64(db, "SELECT tagCreate FROM main.globals;");
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        return false;
    }
}

// ---- search lists ----

void Database::Impl::openSearchLists()
{
    if (history)
        return;
    constexpr uint64_t kHistoryLimit = 10;
    history = std::make_shared<SearchHistory>(facade, kHistoryLimit);
    if (AM_Sqlite::tableExists(db, "main.searchHistory"))
        history->load();
    else
        history->createTable();
    saved = std::make_shared<SavedSearches>(facade);
    if (AM_Sqlite::tableExists(db, "main.savedSearches"))
    {
        saved->installPredefinedSearches(db);
        saved->load();
    }
    else
    {
        saved->createTable();
        saved->installPredefinedSearches(db);
    }
}

void Database::Impl::reloadSearchLists()
{
    if (!history)
        return;
    saved->load();
    history->load();
}

} // namespace AM_Presets
