// The database facade, the implementation's construction and destruction,
// and the process-wide table of open databases with its in-memory fallback.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AM_Files/AM_Dialog.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include <ctime>

namespace AM_Presets
{

namespace
{

constexpr const char* kMemoryDatabase = ":memory:";

// Stays 0 until markStartTime runs; elapsed times logged before that count from the monotonic
// clock's own origin.
std::atomic<uint64_t> gStartNs{0};

// SQLite gives each connection its own database for both names: an empty path opens a temporary
// one, ":memory:" one held in memory. Such a database cannot be shared by path, so it gets no lock
// file and no entry in the table of open databases.
bool isPrivateDatabase(const std::string& path)
{
    return path.empty() || path == kMemoryDatabase;
}

} // namespace

// ---- facade ----

Database::Database(const std::string& path) : implementation(std::make_unique<Impl>(*this, path)) {}

// Defined here, where Impl is a complete type, because destroying the unique_ptr has to call its
// destructor.
Database::~Database() = default;

void Database::addRootFolder(const std::string& dbRootPath, const boost::filesystem::path& folder)
{
    implementation->addRootFolder(dbRootPath, folder);
}

int32_t Database::queryCount(const std::string& sql)
{
    return implementation->queryCount(sql);
}

int32_t Database::queryCountWithParams(const std::string& sql,
                                       const std::vector<std::string>& params)
{
    return implementation->queryCountWithParams(sql, params);
}

bool Database::startScan(bool profile, bool slowScan, bool incremental)
{
    return implementation->startScan(profile, slowScan, incremental);
}

bool Database::timerCallback()
{
    return implementation->timerCallback();
}

void Database::removeTagsEverywhere(const std::optional<std::vector<int32_t>>& marks)
{
    implementation->removeTagsEverywhere(marks);
}

// ---- implementation ----

Database::Impl::Impl(Database& owner, const std::string& path)
    : facade(owner), databaseFile(path), db(AM_Sqlite::openDatabase(path))
{
    // An in-memory database belongs to this process alone: it needs no lock
    // file, and a lock file relative to the current folder would be shared
    // by every such database of every process started there.
    if (!isPrivateDatabase(path))
        lock.emplace(path + kLockSuffix);
    // Only a lock conflict is survivable: the connection is good and merely could not be set up
    // yet. Any other error leaves the constructor, whose finished members are then destroyed
    // without ~Impl running, and openDatabase turns to its fallback.
    try
    {
        configure();
    }
    catch (const AM_Sqlite::sqlite_exception& e)
    {
        if (!AM_Sqlite::isLockConflict(e))
            throw;
        // Marks the settings as still to be applied; configure() clears it when a call gets all
        // the way through.
        configurePending = true;
    }
}

// May throw at any statement, and can be run again from the start because repeating a setting does
// no harm.
void Database::Impl::configure()
{
    AM_Sqlite::execute(db, std::string("PRAGMA foreign_keys=") + "OFF");
    // In SQLite 3 is EXTRA, the strictest level of syncing. Like foreign_keys it belongs to the
    // connection and is not stored in the file, so it is set on every open.
    AM_Sqlite::execute(db, "PRAGMA synchronous=" + std::to_string(3));
    // WAL mode is stored in the file, and switching to it needs exclusive access. Asking first
    // avoids that step, and a possible lock conflict, when the file is already in WAL mode.
    if (AM_Sqlite::journalMode(db) != AM_Sqlite::JournalMode::WAL)
        AM_Sqlite::execute(db, std::string("PRAGMA journal_mode = ") + "WAL");
    configurePending = false;
}

// The wait comes in the destructor body because the members, the connection and the lock among
// them, are destroyed only after it.
Database::Impl::~Impl()
{
    waitForScanAbort();
}

void Database::Impl::markStartTime()
{
    gStartNs.store(nowNs(), std::memory_order_relaxed);
}

// The monotonic clock is not moved by changes to the system time, so differences stay meaningful.
// Seconds are widened before multiplying: 2 s and 500 ns give 2000000500.
uint64_t Database::Impl::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

double Database::Impl::secondsSinceStart()
{
    return static_cast<double>(nowNs() - gStartNs.load(std::memory_order_relaxed)) / 1e9;
}

// stepStartNs has to be an earlier result of nowNs(); the line shows the time since the start mark
// first, then the duration of the step.
void Database::Impl::logStep(const char* name, uint64_t stepStartNs)
{
    AM_STD::log("%.2f:%s in %.4f sec.", secondsSinceStart(), name,
                static_cast<double>(nowNs() - stepStartNs) / 1e9);
}

// ---- the table of open databases ----

std::shared_ptr<Database> openDatabase(const std::string& path)
{
    AM_Sqlite::installLogCallback();
    // Held through both the search and the opening, so two threads asking for the same file cannot
    // each open it.
    static AM_STD::Mutex tableMutex;
    // Weak pointers, so the table does not keep a database open; it closes when its last user lets
    // go.
    static std::vector<std::weak_ptr<Database>> table;
    std::lock_guard<AM_STD::Mutex> hold(tableMutex);

    std::string wanted = path;
    if (!isPrivateDatabase(path))
    {
        boost::system::error_code ec;
        const auto absolute = boost::filesystem::absolute(path);
        // Brings different spellings of one path, through links or dots, to one name, and also
        // works when the file does not exist yet. If it fails, the plain absolute path is used.
        const auto canonical = boost::filesystem::weakly_canonical(absolute, ec);
        wanted = ec ? absolute.string() : canonical.string();
        for (auto it = table.begin(); it != table.end();)
        {
            // The shared pointer keeps the entry alive during the comparison. Expired entries are
            // removed along the way, and erase supplies the next position.
            std::shared_ptr<Database> open = it->lock();
            if (!open)
            {
                it = table.erase(it);
                continue;
            }
            // Compares with the file name that SQLite holds for the connection, so the table needs
            // no names of its own.
            const char* name = sqlite3_db_filename(open->impl().connection().get(), "main");
            if (name && wanted == name)
                return open;
            ++it;
        }
    }
    try
    {
        auto database = std::make_shared<Database>(wanted);
        // A private database is not entered, so every request for one gets a new, separate
        // database.
        if (!isPrivateDatabase(wanted))
            table.push_back(database);
        return database;
    }
    catch (const std::exception& e)
    {
        reportUnusableDatabase(path, e);
    }
    // Outside the try, so a failure here reaches the caller. The fallback is not in the table
    // either: the next request for the same path tries the file again.
    return std::make_shared<Database>(kMemoryDatabase);
}

// Separates a file whose content is unusable from one that merely cannot be reached, which decides
// the advice the user gets.
bool isDamagedDatabase(const std::string& path, const std::exception& error)
{
    if (dynamic_cast<const AM_Sqlite::exceptions::corrupt*>(&error) ||
        dynamic_cast<const AM_Sqlite::exceptions::notadb*>(&error))
        return true;
    // A folder where the file belongs: no permission lets it be opened.
    boost::system::error_code ec;
    // With the error code form a failed query yields false, so a path that cannot be examined is
    // treated as a permission problem.
    return boost::filesystem::is_directory(path, ec);
}

void reportUnusableDatabase(const std::string& path, const std::exception& error)
{
    // The return in this branch keeps the advice about permissions apart from the advice to move
    // the file away.
    if (!isDamagedDatabase(path, error))
    {
        AM_logFormatted("ERROR: Preset Database not accessable at {}, {}. Changes to presets "
                        "might not be saved.",
                        path, error.what());
        const std::string text = fmt::format(
            "Please fix permission, then restart. path: {}, error: {}.", path, error.what());
        // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
        AM_Dialog("Preset Database not accessable", text, {"OK"}, 0);
        return;
    }
    AM_logFormatted("ERROR: Preset Database damaged at {}, {}. The file is left as it is; a "
                    "database in memory is used until the next start.",
                    path, error.what());
    const std::string text = fmt::format(
        "The preset database file is damaged and cannot be read. The file is left as it is. "
        "Until the next start the library uses an empty database in memory: presets are "
        "found again by a scan, but favourite and junk marks, saved searches and the search "
        "history of this session are not kept. To start a new database, quit, move the file "
        "away and start again. path: {}, error: {}.",
        path, error.what());
    AM_Dialog("Preset Database damaged", text, {"OK"}, 0);
}

// The wording fits only a database that is still open from its file, not the in-memory fallback.
void reportUnreadableGlobals(const std::string& path, const std::string& problem)
{
    AM_logFormatted("ERROR: Preset Database damaged at {}, {}. The browser shows what the file "
                    "holds; no scan can be stored in it.",
                    path, problem);
    const std::string text = fmt::format(
        "The preset database file is damaged: its state cannot be read, so the browser shows "
        "what the file holds and no scan can be stored in it. The preset files are not touched. "
        "To start a new database, quit, move the file away and start again: its presets are "
        "found again by a scan. path: {}, error: {}.",
        path, problem);
    // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
    AM_Dialog("Preset Database damaged", text, {"OK"}, 0);
}

void reportUnstorableScan(const std::string& path, const std::string& problem)
{
    AM_logFormatted("ERROR: Preset Database damaged at {}, {}. The presets found by the scan "
                    "cannot be stored; the browser shows what the file held before.",
                    path, problem);
    const std::string text = fmt::format(
        "The preset database file is damaged: the presets found by the scan cannot be stored, "
        "so the browser shows what the file held before. The preset files are not touched. To "
        "start a new database, quit, move the file away and start again: its presets are found "
        "again by a scan. path: {}, error: {}.",
        path, problem);
    // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
    AM_Dialog("Preset Database damaged", text, {"OK"}, 0);
}

} // namespace AM_Presets
