// The preset scan on the scan thread: the walk over the root folders, the
// metadata pass over the collected files, and the bulk insert that replaces
// (or extends) the preset rows in one transaction.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <map>

namespace AM_Presets
{

namespace fs = boost::filesystem;

namespace
{

// Room reserved for the walk's results before it starts, so the vector seldom has to move its
// entries; a larger library still fits, as the vector grows past it.
constexpr size_t kReservedResults = 30000;
// The shortest time a slow scan takes from its start to its insert; waitOutSlowScan fills up the
// rest.
constexpr double kSlowScanSeconds = 60.0;

// The process-wide statistics and dropped tags of the running scans.
struct ScanStatistics
{
    // Guards the times and the tag counts below. It is held for short updates and for logging, not
    // while a preset is parsed.
    AM_STD::Mutex mutex;
    ScanTimes scan, load, parse;
    std::map<std::string, int> droppedTags;
};

// The static is built on the first call, which C++ makes sure happens once even when two threads
// call together.
ScanStatistics& statistics()
{
    static ScanStatistics shared;
    return shared;
}

// The default clock. Its seconds count from an arbitrary point, so only differences between two
// readings mean something; changes to the system time do not disturb them.
class SteadyClock : public ScanClock
{
public:
    double nowSeconds() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Waits until the time is up or stop() holds. stop() is called with the mutex held, and is
    // asked before the first sleep and after each wake-up, so a stop requested earlier returns at
    // once and a spurious wake-up does not end the wait.
    void waitSeconds(double seconds, std::condition_variable_any& signal, AM_STD::Mutex& mutex,
                     const std::function<bool()>& stop) override
    {
        std::unique_lock<AM_STD::Mutex> hold(mutex);
        signal.wait_for(hold, std::chrono::duration<double>(seconds), stop);
    }
};

// Logs one count. A failing query is logged in its place and goes no further, so the statistics
// cannot stop the scan that asked for them.
void logCount(const AM_Sqlite::Connection& db, int indent, const char* label, const char* sql)
{
    try
    {
        const int64_t count = AM_Sqlite::queryInt64(db, sql);
        AM_STD::log("%s%s:%d", std::string(static_cast<size_t>(indent), ' ').c_str(), label,
                    static_cast<int>(count));
    }
    catch (const std::exception& e)
    {
        AM_STD::log("counting %s failed with error:%s.", label, e.what());
    }
}

// The lines indented by 4 split up the count above them. The tag ranges show how marks share the
// tagMap table with ordinary tags: 0 is junk, 1 to 9999 are favourites, and 10000 and up are the
// other tags.
void logLibraryStats(const AM_Sqlite::Connection& db)
{
    AM_STD::log("preset library stats");
    logCount(db, 2, "presets", "SELECT COUNT(*) FROM main.presets;");
    logCount(db, 4, "qxp", "SELECT COUNT(*) FROM main.presets WHERE format=1;");
    logCount(db, 4, "other", "SELECT COUNT(*) FROM main.presets WHERE NOT format=1;");
    logCount(db, 2, "tags in presets", "SELECT COUNT(*) FROM main.tagMap;");
    logCount(db, 4, "fav", "SELECT COUNT(*) FROM main.tagMap WHERE tagID > 0 AND tagID < 10000;");
    logCount(db, 4, "junk", "SELECT COUNT(*) FROM main.tagMap WHERE tagID = 0;");
    logCount(db, 4, "other", "SELECT COUNT(*) FROM main.tagMap WHERE tagID >= 10000;");
    logCount(db, 2, "search entries", "SELECT COUNT(*) FROM main.searchHistory;");
    logCount(db, 2, "saved searches", "SELECT COUNT(*) FROM main.savedSearches;");
    logCount(db, 2, "fav dump cache", "SELECT COUNT(*) FROM main.favDump;");
    logCount(db, 2, "soundbanks cnt", "SELECT COUNT(DISTINCT bank) FROM main.presets;");
}

// With a null whole the share is left out; otherwise it is the percentage of whole's total, so 2
// seconds of 8 print as 25.0. An empty count or a zero total gives 0 instead of a division by
// zero.
void logTimes(const char* label, const ScanTimes& times, const ScanTimes* whole)
{
    const double average = times.count ? times.total / static_cast<double>(times.count) : 0.0;
    if (!whole)
    {
        AM_STD::log("  %s time min %.6f avg %.6f max %.6f total %.4f", label, times.min, average,
                    times.max, times.total);
        return;
    }
    const double share = whole->total > 0 ? times.total * 100.0 / whole->total : 0.0;
    AM_STD::log("  %s time min %.6f avg %.6f max %.6f total %.4f(%.1f)", label, times.min, average,
                times.max, times.total, share);
}

// Runs one step of the bulk insert; false, with the failure line and the
// error text logged, when it throws.
bool insertStep(const char* failureLine, const std::function<void()>& step)
{
    // The exception ends here so that insertPresets can chain its steps with && and do the
    // rollback itself. failureLine is used as a format and must take exactly one text, the error.
    try
    {
        step();
        return true;
    }
    catch (const std::exception& e)
    {
        AM_STD::log(failureLine, e.what());
        return false;
    }
}

// Numbers the rows from firstID upwards. An entry of format 0 is skipped and uses up no ID: with
// firstID 40 and three entries of which the second has format 0, the others get 40 and 41. The tag
// step in insertPresets counts the same way.
void insertPresetRows(const AM_Sqlite::Connection& db, const std::vector<ScanEntry>& entries,
                      int64_t firstID)
{
    AM_Sqlite::Statement insert(db, "INSERT INTO main.presets (presetID, name, format, path, "
                                    "last, author, desc, use, bank) VALUES(?, ?, ?, ?, ?,  ?, ?, "
                                    "?, ?);");
    int64_t id = firstID;
    for (const ScanEntry& entry : entries)
    {
        if (entry.format == kFormatNone)
            continue;
        insert.bindInt64(1, id++);
        insert.bindText(2, presetNameOf(entry.path));
        insert.bindInt64(3, entry.format);
        insert.bindText(4, entry.folder);
        insert.bindInt64(5, entry.last);
        insert.bindText(6, entry.author);
        insert.bindText(7, entry.description);
        insert.bindText(8, entry.usage);
        insert.bindText(9, entry.bank);
        insert.stepRow();
        // SQLite takes new bindings for a statement that has been stepped only after a reset, so
        // each row ends with one.
        insert.reset();
    }
}

const char* const kInsertTagRow = "INSERT INTO main.tagMap(presetID,tagID) VALUES(?,?);";

// Writes one row for each tag. The caller prepares the statement once and passes it in for every
// preset.
void insertTags(AM_Sqlite::Statement& insert, int64_t presetID, const std::vector<int64_t>& tagIDs)
{
    for (int64_t tagID : tagIDs)
    {
        insert.bindInt64(1, presetID);
        insert.bindInt64(2, tagID);
        insert.stepRow();
        insert.reset();
    }
}

} // namespace

std::shared_ptr<ScanClock> steadyScanClock()
{
    return std::make_shared<SteadyClock>();
}

void ScanTimes::add(double seconds)
{
    // The first value sets all three figures; a minimum compared with a starting 0 would stay 0.
    // Adding 0.2 and then 0.5 gives min 0.2, max 0.5, total 0.7 and count 2.
    if (count == 0)
    {
        min = max = total = seconds;
        count = 1;
        return;
    }
    min = std::min(min, seconds);
    max = std::max(max, seconds);
    total += seconds;
    ++count;
}

// A null replacement brings back the steady clock, so the scan can use the clock without testing
// it.
void Database::Impl::setScanClock(std::shared_ptr<ScanClock> replacement)
{
    clock = replacement ? std::move(replacement) : steadyScanClock();
}

void Database::Impl::requestAbort()
{
    {
        // The flag is set under the mutex that waitOutSlowScan waits with. Set without it, the
        // flag could change between the waiter's test and its sleep; the notification would then
        // be lost and the abort would go unnoticed until the wait ran out.
        std::lock_guard<AM_STD::Mutex> hold(abortMutex);
        abortFlag.store(true, std::memory_order_release);
    }
    abortSignal.notify_all();
}

// Runs the whole scan: walk, folder cache, metadata, optional wait, insert, old favourites.
// folderMutex is held from start to end. An abort or a failed store leaves through
// markScanInterrupted, success through finishScan. The mode only decides whether the old
// favourites files are read.
bool Database::Impl::scanLibrary(int32_t mode, bool profile, bool slowScan, bool incremental)
{
    std::lock_guard<AM_STD::Mutex> hold(folderMutex);
    if (profile)
        logLibraryStats(db);
    AM_STD::log("scanning presets:");
    scanning.store(true, std::memory_order_release);
    {
        // The inner block releases the statistics lock again before the scan goes on, because
        // scanTextPreset takes it for each file.
        ScanStatistics& stats = statistics();
        std::lock_guard<AM_STD::Mutex> statsHold(stats.mutex);
        stats.scan = stats.load = stats.parse = ScanTimes();
    }
    scanProgress.store(0.0f, std::memory_order_release);
    const double scanStart = clock->nowSeconds();
    const uint64_t walkStart = nowNs();

    // False here means an abort. A root that cannot be read is logged inside the walk and does not
    // end the scan.
    if (!walkRootFolders(profile, walkStart))
        return markScanInterrupted();
    try
    {
        saveFolderCache(scanCache, db, profile);
    }
    catch (const std::exception& e)
    {
        // The folder cache is the scan's first store: a damaged file may
        // fail it before the presets' store, and is told as that would be.
        AM_STD::log("sqlite error:%s\n", e.what());
        AM_STD::log("preset scan not stored; the previous presets stay.");
        noteStoreDamage();
        return markScanInterrupted();
    }

    if (state() != Refreshing)
        setState(Parsing);
    // In an incremental scan, a file that already has a row gets format 0, the sign by which the
    // metadata pass and both insert steps skip an entry. It is neither parsed again nor stored
    // twice.
    if (incremental)
        for (ScanEntry& entry : results)
            if (presetIDForFile(entry.path))
                entry.format = 0;
    // The files are parsed before insertPresets takes the writer lock, so slow file reading does
    // not hold up other writers. The preset rows are still untouched, and an abort at this point
    // leaves them as they were.
    scanTextPreset(results, profile);
    if (abortRequested())
        return markScanInterrupted();

    if (slowScan && !waitOutSlowScan(scanStart))
        return markScanInterrupted();

    setState(Refreshing);
    const bool inserted = insertPresets(results, profile, incremental);
    // clear() alone keeps the vector's memory; shrink_to_fit() asks for it to be given back, as
    // the entries are not needed after the insert.
    results.clear();
    results.shrink_to_fit();
    if (!inserted)
    {
        AM_STD::log("preset scan not stored; the previous presets stay.");
        noteStoreDamage();
        return markScanInterrupted();
    }
    // The old mark files are looked for in the first root only, which is why the table must not be
    // empty. They are read after the insert has been committed, when the preset rows are in place.
    if (mode == 0 && !rootTable.empty())
    {
        restoreOldFavourites(rootTable.front().folder / "Junk.db.txt", 0, profile);
        restoreOldFavourites(rootTable.front().folder / "Favourites.db.txt", 1, profile);
    }
    return finishScan(scanStart, profile);
}

void Database::Impl::noteStoreDamage()
{
    // Only after a failed store, so that a sound database pays nothing: a
    // store that failed for a lock or a full disk leaves a file that checks
    // as sound, and such a failure is not told as damage.
    std::string problem;
    // quick_check(1) stops at the first problem and answers the single text "ok" for a sound file.
    try
    {
        AM_Sqlite::Statement check(db, "PRAGMA quick_check(1);");
        if (check.stepRow())
            problem = check.columnText(0);
    }
    catch (const std::exception& e)
    {
        // Another connection's lock prevented the check, which says nothing about the file, so no
        // damage is noted. Any other error of the check counts as a finding itself.
        if (AM_Sqlite::isLockConflict(e))
            return;
        problem = e.what();
    }
    if (problem == "ok")
        return;
    std::replace(problem.begin(), problem.end(), '\n', ' '); // the check's finding, one line
    // The text is written before the flag: a thread that sees the flag through an acquire load
    // then also sees the complete text.
    storeDamageText = problem;
    storeDamageFound.store(true, std::memory_order_release);
}

// Fills results and scanCache anew. scanCache itself stands for no folder; the root folders become
// its children. The complete flag is false while the tree is being rebuilt and stays false after
// an abort.
bool Database::Impl::walkRootFolders(bool profile, uint64_t walkStart)
{
    scanCacheComplete.store(false, std::memory_order_release);
    results.clear();
    results.reserve(kReservedResults);
    scanCache.children.clear();
    for (const RootFolder& root : rootTable)
    {
        try
        {
            // The files found carry this absolute path as their beginning, and presetFilePlace
            // later cuts off exactly its length, so the same absolute path is passed down the
            // recursion as the root.
            const fs::path absolute = fs::absolute(root.folder);
            // A root that does not exist, on a drive that is not connected for instance, is passed
            // over without an error and contributes no files.
            if (fs::is_directory(absolute))
            {
                // scanCache is passed twice: as the parent that receives the root's entry, and as
                // the whole tree in which linked folders are looked up.
                scanDirectory(scanCache, profile, absolute, root.dbRootPath, absolute, root, true,
                              scanCache);
                logStep("scan directories", walkStart);
            }
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: during directory scan '{}' - {}", root.folder, e.what());
            AM_logFormatted("       preset browser content might not be correct.");
        }
        if (abortRequested())
            return false;
    }
    scanCacheComplete.store(true, std::memory_order_release);
    return true;
}

bool Database::Impl::waitOutSlowScan(double scanStart)
{
    const double passed = clock->nowSeconds() - scanStart;
    // The seconds passed are cut to a whole number, so the wait is never too short: after 12.7
    // seconds it waits 48, and the scan goes on at about 60.7. An abort ends the wait early, and
    // the return value tells so.
    if (passed < kSlowScanSeconds)
        clock->waitSeconds(kSlowScanSeconds - static_cast<double>(static_cast<int64_t>(passed)),
                           abortSignal, abortMutex, [this] { return abortRequested(); });
    return !abortRequested();
}

bool Database::Impl::finishScan(double scanStart, bool profile)
{
    // The time counts from the scan's start and thus includes the wait of a slow scan.
    AM_STD::log("preset scan completed in %.3f seconds.", clock->nowSeconds() - scanStart);
    if (profile)
    {
        ScanStatistics& stats = statistics();
        std::lock_guard<AM_STD::Mutex> statsHold(stats.mutex);
        logTimes("scan  ", stats.scan, nullptr);
        logTimes("load  ", stats.load, &stats.scan);
        logTimes("parse ", stats.parse, &stats.scan);
    }
    try
    {
        // Keeps the tag database's creation value with the presets just scanned. An error in
        // either write of this block makes the scan count as interrupted although the rows are
        // already committed.
        write("UPDATE main.globals SET tagCreate = (SELECT creation FROM tagsDB.tagGlobals);");
        countChange();
        scanProgress.store(100.0f, std::memory_order_release);
        setState(Ready);
        write("UPDATE main.globals SET scan=0;");
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        return markScanInterrupted();
    }
    scanning.store(false, std::memory_order_release);
    return true;
}

// Adds an entry for the folder to parent, collects the folder's preset files and calls itself for
// each subfolder. False means the folder could not be read; the recursive call ignores it, so the
// siblings are still scanned. An abort also returns true, so callers must ask abortRequested()
// themselves.
bool Database::Impl::scanDirectory(FolderCacheEntry& parent, bool profile, const fs::path& folder,
                                   const std::string& dbFolder, const fs::path& absoluteRoot,
                                   const RootFolder& root, bool scanFiles,
                                   const FolderCacheEntry& cacheRoot)
{
    FolderCacheEntry* entry = nullptr;
    try
    {
        const fs::path canonical = fs::canonical(folder);
        // Stops endless recursion through links. A link "/data/P/again" to "/data/P" has the
        // canonical path "/data/P", which is already in the tree because each folder's entry is
        // added before its subfolders are walked.
        if (fs::is_symlink(fs::symlink_status(folder)) &&
            containsCanonicalPath(cacheRoot, canonical))
            return true;
        try
        {
            // Opening the folder once before the entry is added keeps an unreadable folder out of
            // the cache tree.
            fs::directory_iterator probe(folder);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: during directory scan(w) '{}' - {}", folder, e.what());
            return false;
        }
        parent.children.push_back(std::make_unique<FolderCacheEntry>());
        // The pointer stays valid while the recursion adds further entries, because the vector
        // holds unique_ptrs: growing it moves the pointers, not the entries.
        entry = parent.children.back().get();
        entry->path = folder;
        entry->dbPath = dbFolder;
        entry->canonicalPath = canonical;

        // By name, so that a scan numbers the presets alike on every machine.
        std::vector<fs::path> names;
        for (fs::directory_iterator it(folder), end; it != end; ++it)
            names.push_back(it->path());
        std::sort(names.begin(), names.end());
        for (const fs::path& item : names)
        {
            // One entry that cannot be examined (a link loop, a vanished
            // file) costs only itself, not its siblings.
            try
            {
                // symlink_status does not follow links, so a link to a preset file is no regular
                // file here and is not collected. The is_directory tests below do follow links, so
                // linked folders are walked.
                const fs::file_status own = fs::symlink_status(item);
                if (fs::is_regular_file(own))
                {
                    if (scanFiles && isPresetFileExtension(item) && isNotResourceForkFile(item))
                        scanPresetFile(item, root, absoluteRoot);
                }
                else if (fs::is_directory(item) && !fitsDbPath(item.filename().string()))
                    AM_logFormatted("Warning: folder '{}' is left out of the preset library, "
                                    "its name holds a backslash",
                                    item);
                else if (fs::is_directory(item))
                    scanDirectory(*entry, profile, item,
                                  joinDbPath(dbFolder, item.filename().string()), absoluteRoot,
                                  root, scanFiles, cacheRoot);
            }
            catch (const std::exception& e)
            {
                AM_logFormatted("ERROR: during directory scan '{}' - {}", item, e.what());
            }
            if (abortRequested())
                break;
        }
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: during directory scan '{}' - {}", folder, e.what());
        return false;
    }
    return true;
}

// Gives the database folder and format of a file, or nothing when the file is not to be indexed.
// With file "/data/P/Bass/Deep.qxp", root "/data/P" and database root "\Main", rest is "/Bass",
// then "\Bass", and the result is "\Main\Bass" with format 1.
std::optional<PresetFilePlace> presetFilePlace(const fs::path& file, const std::string& dbRootPath,
                                               const fs::path& fileSystemRoot)
{
    // This test comes first because file_size throws for a missing file.
    if (!fs::exists(file))
        return std::nullopt;
    if (fs::file_size(file) == 0)
    {
        AM_STD::log("scanPresetFile: skipping preset file %s with byte size 0.",
                    file.string().c_str());
        return std::nullopt;
    }
    // Applies in every folder, not just in the root.
    if (file.filename() == "default.qxp")
        return std::nullopt;
    // The root is cut off by its length without a comparison, so the file must lie below
    // fileSystemRoot. For a file directly in the root, rest is empty and the database root itself
    // is the folder.
    std::string rest = file.parent_path().string().substr(fileSystemRoot.string().size());
    if (!fitsDbPath(rest))
    {
        AM_STD::log("skipping preset file %s, a folder name of its path holds a backslash",
                    file.string().c_str());
        return std::nullopt;
    }
    // Must follow the fitsDbPath test: once the slashes are replaced, a backslash that belongs to
    // a folder name can no longer be told from a separator.
    std::replace(rest.begin(), rest.end(), '/', kDbSeparator);
    PresetFilePlace place{joinDbPath(dbRootPath, rest),
                          getPresetFormatFromExtension(file.string())};
    if (place.format == kFormatNone)
    {
        AM_STD::log("skipping scanning file %s", file.string().c_str());
        return std::nullopt;
    }
    return place;
}

void Database::Impl::scanPresetFile(const fs::path& file, const RootFolder& root,
                                    const fs::path& absoluteRoot)
{
    // An error, such as a file that vanishes between the walk and this call, costs only this file.
    try
    {
        const std::optional<PresetFilePlace> place =
            presetFilePlace(file, root.dbRootPath, absoluteRoot);
        if (!place)
            return;
        if (place->format == kFormatNative)
            collectTextPreset(file, place->dbFolder);
        else
            collectOtherPreset(file, place->dbFolder, place->format);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: during preset scan of '{}' - {}", file, e.what());
    }
}

void Database::Impl::collectTextPreset(const fs::path& file, const std::string& dbFolder)
{
    collectOtherPreset(file, dbFolder, kFormatNative);
}

// Notes what is known without opening the file; scanTextPreset hands the entry to the parser for
// the rest. The entry joins results last, so when last_write_time throws, no half-filled entry is
// left behind.
void Database::Impl::collectOtherPreset(const fs::path& file, const std::string& dbFolder,
                                        uint32_t format)
{
    ScanEntry entry;
    entry.format = format;
    entry.path = file;
    entry.folder = dbFolder;
    entry.last = static_cast<int64_t>(fs::last_write_time(file));
    results.push_back(std::move(entry));
}

// Parses every entry whose format is not 0, whatever its format. An entry whose file cannot be
// mapped or parsed is not removed: insertPresets still stores it, with the fields filled so far.
void Database::Impl::scanTextPreset(std::vector<ScanEntry>& entries, bool profile)
{
    ScanStatistics& stats = statistics();
    {
        std::lock_guard<AM_STD::Mutex> statsHold(stats.mutex);
        stats.droppedTags.clear();
    }
    // Counts a dropped tag under the statistics lock. The delegate gets this function for use
    // during parsing, so the loop must not hold that lock around the parse call.
    const auto drop = [&stats](const std::string& text)
    {
        std::lock_guard<AM_STD::Mutex> statsHold(stats.mutex);
        ++stats.droppedTags[text];
    };
    const size_t total = entries.size();
    size_t done = 0;
    for (ScanEntry& entry : entries)
    {
        if (entry.format == kFormatNone)
            continue;
        try
        {
            const double itemStart = clock->nowSeconds();
            // The parser gets a string_view into the mapped file, so the handle has to live until
            // parsing is done.
            const AM_FileView::Handle view = AM_FileView::mapFile(entry.path);
            const double loaded = clock->nowSeconds();
            PresetParseDelegate delegate(db, tags, entry, drop);
            if (view)
                AM_Parser::parse(std::string_view(AM_FileView::data(view), AM_FileView::size(view)),
                                 delegate);
            const double parsed = clock->nowSeconds();
            if (profile)
                AM_STD::log("%.2f:%s in %.4f sec. l:%.6f p:%.6f", secondsSinceStart(),
                            ("scan qxp preset '" + entry.path.string() + "'").c_str(),
                            parsed - itemStart, loaded - itemStart, parsed - loaded);
            std::lock_guard<AM_STD::Mutex> statsHold(stats.mutex);
            // With readings of 10.0, 10.2 and 10.9, the load time is 0.2, the parse time 0.7 and
            // the scan time their sum, 0.9.
            stats.scan.add(parsed - itemStart);
            stats.load.add(loaded - itemStart);
            stats.parse.add(parsed - loaded);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: file not found during scan '{}' - {}", entry.path, e.what());
        }
        ++done;
        scanProgress.store(static_cast<float>(done) / static_cast<float>(total),
                           std::memory_order_release);
        if (abortRequested())
        {
            AM_STD::log("terminate during scan presets detected.");
            return;
        }
    }
    std::lock_guard<AM_STD::Mutex> statsHold(stats.mutex);
    for (const auto& [text, count] : stats.droppedTags)
        AM_STD::log("Dropping tag '%s' %d times.\n", text.c_str(), count);
}

// A full insert deletes all rows, numbers the new ones from 0 and puts the marks back; an
// incremental one keeps the rows and appends. Either way the preset rows, tags and marks become
// visible together at the commit, or not at all when false is returned.
bool Database::Impl::insertPresets(std::vector<ScanEntry>& entries, bool profile, bool incremental)
{
    const uint64_t start = nowNs();
    // Each figure counts from the start of the insert, waiting for the writer lock included, so
    // the logged times add up step by step and are not the length of a single step.
    auto logTime = [&](const char* format)
    {
        if (profile)
            AM_STD::log(format, secondsSinceStart(), static_cast<double>(nowNs() - start) / 1e9);
    };
    // Every failure below rolls the whole insert back: the old rows and the
    // marks kept in favDump stay as they were. The writer lock keeps the
    // edits of other threads out of the transaction, so a rollback here
    // never takes them along.
    try
    {
        // Declared before the transaction and therefore released after it: the transaction has
        // ended before another thread can write.
        const auto writer = lockWriter();
        // It reads (the marks, the highest ID) before it writes: the write
        // lock is taken first, so no other process's commit comes between.
        AM_Sqlite::TransactionGuard transaction(db, AM_Sqlite::TransactionGuard::Begin::immediate);
        int64_t firstID = 0;
        if (incremental)
        {
            // The new rows follow the highest ID in use: with 41 as the highest, the first new
            // preset gets 42.
            firstID = AM_Sqlite::queryInt64(db, "SELECT MAX(presetID) FROM main.presets;") + 1;
            nextPresetID = firstID;
        }
        // Once a step fails, stored stays false and && skips every later step. The marks must be
        // noted before the DELETE, since they are rows of tagMap and would go with it.
        bool stored = incremental || (insertStep("could not note the marks, error: %s\n",
                                                 [&] { noteMarksAgain(); }) &&
                                      insertStep("could not clear tables, error: %s\n",
                                                 [&]
                                                 {
                                                     AM_Sqlite::execute(db, "DELETE FROM presets; "
                                                                            "DELETE FROM tagMap;");
                                                 }));
        stored = stored && insertStep("Database::Impl::insertPresets(preset) - sqlite error:%s\n",
                                      [&] { insertPresetRows(db, entries, firstID); });
        if (stored)
            logTime("%.2f:preset inserted in: %.6f");
        if (stored && !AM_Sqlite::tableExists(db, "idt", "index"))
            AM_STD::log("Performane Warning: index 'idt' does not exist. Operations might be "
                        "slow.");
        stored = stored && insertStep("could not analyse index, error: %s\n",
                                      [&] { AM_Sqlite::execute(db, "ANALYZE idt;"); });
        if (stored)
            logTime("%.2f:index analysed in: %.6f");
        stored = stored && insertStep("Database::Impl::insertPresets(tags) - sqlite error:%s\n",
                                      [&]
                                      {
                                          AM_Sqlite::Statement insert(db, kInsertTagRow);
                                          // Counts again from firstID and skips the same entries
                                          // as insertPresetRows. If the two conditions ever
                                          // differed, tags would end up on the wrong presets.
                                          int64_t id = firstID;
                                          for (const ScanEntry& entry : entries)
                                              if (entry.format != kFormatNone)
                                                  insertTags(insert, id++, entry.tags);
                                      });
        if (stored)
            logTime("%.2f:tags inserted in: %.6f");
        // An incremental insert has deleted no marks and so has none to restore.
        stored = stored && (incremental || restoreFavourites(profile));
        if (!stored)
        {
            transaction.rollback();
            return false;
        }
        // Cleared inside the transaction, so the kept copy of the marks disappears only if the
        // restored marks are committed with it.
        if (!incremental)
            clearFavouritesDump(profile);
        transaction.commit();
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        return false;
    }
    logTime("%.2f:transaction in: %.6f");
    return true;
}

} // namespace AM_Presets
