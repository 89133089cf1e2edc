// The preset database implementation: the connection and its schema, the
// lock file and the scan status shared between processes, the update state
// published to the delegates, the scan thread, the root folder table and the
// preset queries.
//
// Threads: the user-interface thread calls everything unless a comment says
// otherwise; the scan thread runs scanLibrary and a soundset worker
// applyFileChanges on the same connection (SQLite serializes the calls). The
// state, progress, scanning and abort fields are atomics because both threads
// touch them.
//
// Writers: a transaction on the one connection covers the statements of
// every thread until it ends, so every write takes the writer lock, and an
// explicit transaction holds it from its BEGIN to its END. Another thread's
// edit then waits for the transaction instead of joining it, and a rollback
// undoes only the work of the thread that began it. Lock order: the folder
// cache mutex before the writer lock, never the other way round.
#pragma once

#include "AM_Files/AM_FileLock.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "presetdb/AM_PresetDatabase.h"
#include "presetdb/AM_PresetScan.h"
#include "presetdb/AM_Sqlite.h"
#include "presets/AM_TagModel.h"

#include <boost/filesystem/path.hpp>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace AM_Presets
{

class SavedSearches;
class SearchHistory;

// Database and tags file names.
constexpr const char* kDatabaseExtension = ".presetsdb";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kTagsSchema = "tagsDB";
constexpr int32_t kSchemaVersion = 8;

// The texts of the statements the implementation keeps prepared: the
// single-file insert, the per-preset reads of the preset list and the scan
// status that every timer tick of an open editor reads.
constexpr const char* kSingleInsertSql =
    "INSERT INTO main.presets (presetID, name, format, path, last, author, desc, use, bank) "
    "VALUES(?, ?, ?, ?, ?,  ?, ?, ?,?);";
constexpr const char* kPresetEntrySql =
    "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN tagMap "
    "m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE p.presetID=?;";
constexpr const char* kMetaTextsSql =
    "SELECT author, desc, use, bank FROM main.presets WHERE presetID=?;";
constexpr const char* kMetaTagsSql =
    "SELECT tagID FROM main.tagMap WHERE presetID=? ORDER BY tagID;";
constexpr const char* kScanStatusSql = "SELECT scan FROM main.globals;";

// The scan status kept in main.globals.scan.
enum ScanStatus : int32_t
{
    kScanIdle = 0,
    kScanFilling = 1,     // a new or migrated database is being filled
    kScanRunning = 2,     // a scan or an installation runs
    kScanInterrupted = 3, // the last scan did not finish
};

// One root folder table row.
struct RootFolder
{
    std::string dbRootPath;
    boost::filesystem::path folder;
};

class Database::Impl
{
public:
    // The body of a scan thread: mode (0 new, 1 migrated, 2 existing
    // database), profile, slowScan, incremental; true when it completed.
    using ScanProcedure = std::function<bool(Impl&, int32_t, bool, bool, bool)>;

    // Thread: UI. Opens and configures the connection (throws); state 0. A
    // configuration that finds the file locked by another process is left
    // to open.
    Impl(Database& owner, const std::string& path);
    // Thread: UI. Stops the scan, releases the lock and the connection.
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // ---- schema, opening and the shared state ----

    // Brings the schema up to date, builds or refreshes the tags database,
    // takes or follows the lock file and decides whether to scan. True when
    // this process holds the lock and the database is ready or its scan was
    // started. A second call only reloads the search lists.
    //
    // The schema step runs in one write transaction, so that another
    // process never sees half of it. When the file is locked by another
    // process beyond the busy timeout, open throws the busy (or locked)
    // exception with the state back at Closed and nothing changed that a
    // later call would not do again: the caller tries again later, and such
    // a later try fails at once instead of waiting for the busy timeout
    // again.
    bool open(const boost::filesystem::path& tagDefinitionPath,
              const boost::filesystem::path& nksMapPath, bool profile, bool scanOnStartup,
              bool slowScan);
    // 0 new database, 1 migrated from an older version, 2 current version.
    int32_t updateGlobals();
    // Creates presets, tagMap and their indexes; true when older tables
    // existed (they are dropped first). Errors are logged and thrown on.
    bool setupTables();
    // Whether the tags database's creation stamp is the one the presets were
    // last scanned against.
    bool tagsInSync();
    // The scan status 0..3 (1 when it cannot be read). Any thread but audio.
    // A failure is logged once until a read succeeds again: the timer reads
    // the status at every tick.
    int32_t scanState();
    // main.globals.dbcc; errors pass to the caller.
    int64_t changeCounter();
    // Adds one to dbcc. A database that stays busy for the busy timeout, or
    // any other failure ten times 10 ms apart, drops the count silently.
    void countChange();
    int64_t seenChangeCounter() const { return seenCounter; }
    // Another process's change became known: its counter value is the one
    // seen from now on.
    void setSeenChangeCounter(int64_t value) { seenCounter = value; }
    // Whether the database changed since this process last looked, and
    // records what it read. A holder that opens sets dbcc back to 0, and its
    // changes can bring it to the very value seen here, so a process that
    // did not reset it at its own open also compares the count of opens
    // (every open counts itself). Errors pass to the caller.
    bool changedSinceSeen();

    // ---- writers (Thread: any) ----

    // The writer lock (see the file comment); recursive, so that the helpers
    // of a transaction (countChange, the single-file inserts) take it again.
    std::unique_lock<AM_STD::RecursiveMutex> lockWriter()
    {
        return std::unique_lock<AM_STD::RecursiveMutex>(writerMutex);
    }
    // Runs a statement text with the writer lock held; errors throw.
    void write(const std::string& sql);
    // When an edit writes its failure message: before or after the rollback.
    enum class FailureReport
    {
        beforeRollback,
        afterRollback,
    };
    // Runs work in one transaction with the writer lock held throughout.
    // A failing BEGIN is logged and thrown. A std::runtime_error from work
    // rolls back (a failing rollback throws) and is handed to report, before
    // or after the rollback as asked; the result is then false. A failing
    // END throws (rolled back). Any other exception rolls back and passes on.
    bool runTransaction(const std::function<void()>& work, FailureReport when,
                        const std::function<void(const std::exception&)>& report);

    // ---- update state and delegates ----

    int32_t state() const { return currentState.load(std::memory_order_acquire); }
    // Thread: any.
    void setState(int32_t state) { currentState.store(state, std::memory_order_release); }
    int32_t publishedState() const { return published; }
    bool isPublishing() const { return publishing; }
    // Tells every delegate of a changed state.
    void publishState();
    // The timer task: takes a complete tag model when the one in use was
    // read before another process had written the tags database, follows
    // another process's scan status while no scan runs here, joins a
    // finished scan thread and publishes. Always true.
    bool timerCallback();
    // Appends the delegate and tells it the published state.
    void addDelegate(DatabaseUpdatesDelegate* delegate);
    // Removes the delegate; the last one stops a running scan.
    void removeDelegate(DatabaseUpdatesDelegate* delegate);
    const std::vector<DatabaseUpdatesDelegate*>& delegates() const { return delegateList; }

    // ---- the scan thread ----

    // Starts a scan thread when the state is 6 or 1 and the scan status 0
    // or 3; false otherwise. A failed update of the scan status throws.
    bool startScan(bool profile, bool slowScan, bool incremental);
    // Thread: UI. For a process that has just taken the lock file while it
    // followed another one's scan (state 4 or 5, scan status 1 or 2): that
    // holder ended in the middle of its scan, and no one scans now. The scan
    // is marked interrupted and started here, as the next open would start
    // it; false, changing nothing, in any other case, and false (logged)
    // when the database cannot be written.
    bool resumeAbandonedScan(bool profile, bool slowScan);
    // Thread: scan. Marks the scan interrupted (status 3, state 6); false.
    bool markScanInterrupted();
    // Thread: scan, after a store that failed. When the file does not check
    // as sound, keeps the finding for the timer, which tells the user.
    void noteStoreDamage();
    // Asks a running scan thread to stop and joins it.
    void waitForScanAbort();
    // Thread: any.
    float progress() const { return scanProgress.load(std::memory_order_acquire); }
    bool isScanning() const { return scanning.load(std::memory_order_acquire); }
    bool abortRequested() const { return abortFlag.load(std::memory_order_acquire); }
    // Replaces the body of the scan thread (tests); empty restores scanLibrary.
    void setScanProcedure(ScanProcedure procedure);
    // Replaces the clock the scan measures and waits with (tests).
    void setScanClock(std::shared_ptr<ScanClock> clock);
    // Thread: any. Asks a running scan to stop at its next check.
    void requestAbort();

    // Thread: scan. The preset scan: walks the roots, parses the collected
    // files' metadata and replaces (or, incremental, extends) the preset rows
    // in one transaction. True when it completed; a failure or an abort ends
    // it as interrupted (scan status 3) with the rows and marks unchanged.
    bool scanLibrary(int32_t mode, bool profile, bool slowScan, bool incremental);
    // Walks one folder into the parent's folder entries, collecting preset
    // files when scanFiles; false when the folder could not be walked.
    bool scanDirectory(FolderCacheEntry& parent, bool profile,
                       const boost::filesystem::path& folder, const std::string& dbFolder,
                       const boost::filesystem::path& absoluteRoot, const RootFolder& root,
                       bool scanFiles, const FolderCacheEntry& cacheRoot);
    // Collects one preset file of a root into the scan results.
    void scanPresetFile(const boost::filesystem::path& file, const RootFolder& root,
                        const boost::filesystem::path& absoluteRoot);
    void collectTextPreset(const boost::filesystem::path& file, const std::string& dbFolder);
    void collectOtherPreset(const boost::filesystem::path& file, const std::string& dbFolder,
                            uint32_t format);
    // The metadata pass over the scan results.
    void scanTextPreset(std::vector<ScanEntry>& results, bool profile);
    // Stores the results in one transaction; false (rolled back) on failure.
    bool insertPresets(std::vector<ScanEntry>& results, bool profile, bool incremental);
    const std::vector<ScanEntry>& scanResults() const { return results; }
    const FolderCacheEntry& scanFolderCache() const { return scanCache; }

    // ---- single files (Thread: the caller's) ----

    // Scans one file below the given root into the database; its preset ID,
    // or none when it is not indexed.
    std::optional<int64_t> scanPresetFile(const boost::filesystem::path& file,
                                          const std::string& dbRootPath,
                                          const boost::filesystem::path& fileSystemRoot,
                                          std::optional<int64_t> existingID);
    int64_t insertTextPreset(const boost::filesystem::path& file, const std::string& dbFolder,
                             std::optional<int64_t> existingID);
    int64_t insertOtherPreset(const boost::filesystem::path& file, const std::string& dbFolder,
                              std::optional<int64_t> existingID, uint32_t format);
    // Inserts one preset row; its ID, or -1 when it could not be saved.
    int64_t insertPresetRow(const std::string& name, uint32_t format, const std::string& dbFolder,
                            int64_t last, const std::string& author, const std::string& description,
                            const std::string& usage, const std::string& bank,
                            std::optional<int64_t> existingID);
    // Scans folder/name+extension when a root holds the folder.
    std::optional<int64_t> scanNewFile(const boost::filesystem::path& folder,
                                       const std::string& name, const std::string& extension);

    // ---- edits of tags, marks and fields (Thread: the caller's, UI) ----

    // Adds the tag unless the preset has it; true when the preset carries it
    // afterwards. False for -1, when the preset has 10 tags in sub-groups of
    // "Categories" already and the tag lies in a sub-group, and on errors.
    bool addTag(int64_t presetID, int64_t tagID);
    // Whether the category limit refuses the tag on the preset: the tag lies
    // in a sub-group and the preset has 10 tags in sub-groups of
    // "Categories" already (whether it carries this one is not asked).
    // Throws when the preset's record cannot be read.
    bool exceedsCategoryLimit(int64_t presetID, int64_t tagID);
    // Thread: the scan's or the caller's. One tagMap row per ID, unchecked
    // and uncounted; false at the first row that could not be inserted.
    bool tagsNoCheck(int64_t presetID, const std::vector<int64_t>& tagIDs);
    bool removeTag(int64_t presetID, int64_t tagID);
    // Removes the preset's tags with IDs in low..high.
    bool removeTagsInRange(int64_t presetID, int64_t low, int64_t high);
    // Gives the preset the mark (an index into the "Favourites" group: 0
    // junk, 1.. the favourite lists), replacing its mark, or takes its mark
    // away for -1. An index outside the group is logged and ignored. True
    // when the preset's mark is the one asked for afterwards; false when it
    // was ignored or could not be stored (logged).
    bool setFavouriteMark(int64_t presetID, int32_t mark);
    // Writes one text column: field codes 1 author, 2 desc, 3 use, 4 name,
    // 7 bank; any other code is logged and writes nothing. False when the
    // write failed (a busy library, say; logged).
    bool setPresetField(int64_t presetID, int32_t field, const std::string& value);
    // Replaces the author (code 1) or bank (code 7) oldValue by newValue in
    // every preset; any other code does nothing. False when nothing was
    // stored (another code, or a failed write such as a busy library; logged).
    bool renameBankOrAuthor(int32_t field, const std::string& oldValue,
                            const std::string& newValue);
    void renamePreset(int64_t presetID, const std::string& name);
    void setPresetPath(int64_t presetID, const std::string& dbFolderPath);
    // After the preset's file was moved or renamed to where the database
    // still lists a file deleted outside: deletes the other rows of the
    // same name, format and folder with their tags and marks, since the
    // file there is this preset. Counts a change when a row went; an error
    // is logged and leaves the rows.
    void dropOtherRowsOfFile(int64_t presetID);

    // ---- edits of folders and files (Thread: the caller's, UI) ----

    // Moves the presets of the folder and of every folder below it under
    // the new path; a path that fails is logged and the others still move.
    void movePresetFolder(const std::string& oldPath, const std::string& newPath,
                          bool rebuildCache);
    // Deletes the presets, their tags and the folder cache rows of the
    // folder and of every folder below it in one transaction, then re-reads
    // the folder cache (also after a failure, which is logged).
    void removePresetFolder(const std::string& dbFolderPath);
    // Deletes the preset's tag rows (only those from 10000 up when marks are
    // kept) and its row, in no transaction of its own; errors throw.
    bool deletePresetRows(int64_t presetID, bool keepMarks);
    // deletePresetRows in a transaction of its own; false on an error.
    bool deletePreset(int64_t presetID, bool keepMarks);
    // Scans one file into the database under the root that holds it, with
    // the given ID or a new one; none for a file below no root.
    std::optional<int64_t> scanFileInRoot(const boost::filesystem::path& file,
                                          std::optional<int64_t> presetID);
    // Reads a changed file again under its ID, keeping its mark; notifies.
    void rescanPresetFile(int64_t presetID, const boost::filesystem::path& file);
    // Scans every file below the folder, notifying once per file. A folder
    // that cannot be walked throws; what was scanned before stays.
    void addPresetsInFolder(const boost::filesystem::path& folder);
    using FileProgress = std::function<void(int32_t total, int32_t index)>;
    // Thread: a soundset worker. Rescans the changed files under their IDs
    // and scans the added ones, in one transaction, holding the folder cache
    // mutex; progress (total, index) between files. Sends no notification
    // and counts no change of its own (the caller does both); a failure is
    // logged and rolls the whole batch back.
    void applyFileChanges(const std::vector<boost::filesystem::path>& changed,
                          const std::vector<boost::filesystem::path>& added,
                          const FileProgress& progress);

    // ---- notifications (Thread: UI) ----

    // While a state change is being published only the asker hears (nobody
    // without one); otherwise every delegate, in registration order.
    void notifyPresetsChanged(DatabaseUpdatesDelegate* asker);
    void notifyFoldersChanged(DatabaseUpdatesDelegate* asker);
    void notifySearchesChanged();

    // ---- folder cache ----

    // Thread: the scan's or UI. Rewrites main.dirCache from the tree in one
    // transaction (pre-order, level 0 for the root); SQL failures throw, with
    // the transaction rolled back.
    void saveFolderCache(const FolderCacheEntry& root, const AM_Sqlite::Connection& connection,
                         bool profile);
    // Replaces the root's children by the rows of main.dirCache; false, with
    // what was read kept, on an SQL error.
    static bool loadFolderCache(FolderCacheEntry& root, const AM_Sqlite::Connection& connection,
                                bool profile);
    // The direct child whose database path ends in the name, or null.
    static const FolderCacheEntry* findCachedFolder(const FolderCacheEntry& entry,
                                                    const std::string& name);
    static bool containsCanonicalPath(const FolderCacheEntry& entry,
                                      const boost::filesystem::path& path);
    // Whether the scan folder cache holds the file-system folder. While a
    // scan rebuilds that cache, or while it is not complete, the browser's
    // cache answers.
    bool isCachedFolder(const boost::filesystem::path& path);
    // Walks the roots' folders (no files) into the scan cache and stores it;
    // false when it could not be stored.
    bool rebuildFolderCache();
    // Loads the browser cache from main.dirCache; a table whose level-0 row
    // is not a single backslash is emptied. True when the cache was loaded.
    bool checkFolderCache(bool profile);
    // Reloads both caches from main.dirCache.
    void restoreFolderCache();
    const FolderCacheEntry& browserFolderCache() const { return browserCache; }
    bool folderCacheRestored() const { return cacheRestored; }
    bool scanCacheIsComplete() const { return scanCacheComplete.load(std::memory_order_acquire); }

    // ---- marks ----

    // The number of tags of the tag model's first group (the marks).
    int32_t favouritesCount() const;
    // The marks from the given one up to the favourites count minus 1.
    std::vector<int32_t> marksFrom(int32_t first) const;
    bool dumpFavourites(bool profile);
    void clearFavouritesDump(bool profile);
    // Inside the scan's insert transaction: notes the marks again as they
    // are now, so that marks set or cleared (by any process) while the
    // folders were walked are what the new rows get. A table without rows
    // (a new or migrated database) keeps the marks noted before its rows
    // went. Errors throw.
    void noteMarksAgain();
    // False when the marks could not all be put back (the dump stays).
    bool restoreFavourites(bool profile);
    // Thread: scan. Applies an older mark list ("Junk.db.txt",
    // "Favourites.db.txt") with the mark; a missing file does nothing.
    void restoreOldFavourites(const boost::filesystem::path& listPath, int32_t mark, bool profile);
    // Deletes the marks from every preset; no list: every favourite mark
    // (junk stays).
    void removeTagsEverywhere(const std::optional<std::vector<int32_t>>& marks);

    // ---- root folder table ----

    void addRootFolder(const std::string& dbRootPath, const boost::filesystem::path& folder);
    const std::vector<RootFolder>& roots() const { return rootTable; }
    // The database path of a file-system path; empty below no root and below
    // a folder whose name holds the database separator.
    std::string databasePath(const boost::filesystem::path& path) const;
    // The file-system path of a database path; empty below no root.
    boost::filesystem::path fileSystemPath(std::string_view dbPath) const;
    // The file-system folder of the root holding the path, else the path.
    boost::filesystem::path rootFileSystemFolder(std::string_view dbPath) const;
    // The database root path of the root holding the path, else the path.
    std::string rootDatabaseFolder(std::string_view dbPath) const;

    // ---- queries (Thread: any) ----

    std::vector<std::string> queryStrings(const std::string& sql);
    PresetEntryList queryPresets(const std::string& sql, const PresetComparator& comparator);
    PresetEntryList queryPresetsWithParams(const std::string& sql,
                                           const std::vector<std::string>& params,
                                           const PresetComparator& comparator);
    int32_t queryCount(const std::string& sql);
    int32_t queryCountWithParams(const std::string& sql, const std::vector<std::string>& params);
    std::unique_ptr<PresetEntry> presetEntry(int64_t presetID);
    std::string presetPath(int64_t presetID);
    std::unique_ptr<PresetMetaData> presetMetaData(int64_t presetID);
    // Field codes: 1 author, 2 desc, 3 use, 4 name, 7 bank.
    std::string presetField(int32_t field, int64_t presetID);
    std::vector<int64_t> findPresetIDByName(const std::string& name, const std::string& extension);
    // The preset of that name (ASCII letters in any case), format and folder.
    // Of presets whose names differ only in case (two files on a file system
    // that tells them apart) the one of exactly that name wins.
    std::optional<int64_t> findPresetID(const std::string& name, const std::string& extension,
                                        const std::string& dbFolder);
    // The preset the file on disk is; a row whose name differs only in case
    // when no other file of the row's spelling is there.
    std::optional<int64_t> presetIDForFile(const boost::filesystem::path& file);
    bool hasTag(int64_t presetID, int64_t tagID);
    int32_t countDefinedTags(int64_t presetID);
    std::optional<int32_t> favouriteMark(int64_t presetID);
    std::vector<std::string> folderPathsUnder(const std::string& dbFolder);

    // ---- shared members ----

    const AM_Sqlite::Connection& connection() const { return db; }
    // The search lists, made at the first open; null before it.
    const std::shared_ptr<SavedSearches>& savedSearches() const { return saved; }
    const std::shared_ptr<SearchHistory>& searchHistory() const { return history; }
    // The model is replaced whole when it is read again (see
    // refreshIncompleteTagModel): a pointer into it lasts only as long as
    // tagModelLoads stays the same. The count rises with every load.
    const AM_Tags::Description& tagModel() const { return tags; }
    uint64_t tagModelLoads() const { return tagModelLoadCount; }
    const std::string& path() const { return databaseFile; }
    // Whether this process holds the lock file (always for ":memory:").
    bool holdsLock() const { return !lock || lock->isHeld(); }
    // Whether this process holds the lock file afterwards: it takes it when
    // the instance that held it has let it go.
    bool holdOrTakeLock() { return holdsLock() || lock->lock(); }
    // Held by the scan for its whole run and by bulk edits of the folders.
    AM_STD::Mutex& folderCacheMutex() { return folderMutex; }
    Database& owner() { return facade; }
    int32_t version() const { return storedVersion; }

    // Profiling: the start mark of the open or scan, and the timed step line
    // "%.2f:<name> in %.4f sec.".
    static void markStartTime();
    static uint64_t nowNs();
    static double secondsSinceStart();
    static void logStep(const char* name, uint64_t stepStartNs);

private:
    // The three pragmas of the connection; throws.
    void configure();
    // open from the schema step on, with the state at Opening.
    bool openFromSchema(const boost::filesystem::path& tagDefinitionPath,
                        const boost::filesystem::path& nksMapPath, bool profile, bool scanOnStartup,
                        bool slowScan);
    // The schema step of open in one write transaction (rolled back when it
    // fails); returns what updateGlobals gave.
    int32_t updateSchema(bool profile);
    // Throws the corrupt exception when the main.globals row, which the
    // timer reads at every tick, cannot be read whole after the schema step;
    // a lock conflict is thrown as it is.
    void checkGlobalsRow();
    void ensureIndexes();
    // Builds or refreshes the tags database (only when mayBuild: the lock
    // holder), attaches it and loads the tag model. The holder builds a file
    // that is there but cannot be read again from the definition text.
    void openTagsDatabase(const boost::filesystem::path& tagDefinitionPath,
                          const boost::filesystem::path& nksMapPath, bool mayBuild);
    // Attaches the tags database file as tagsDB and loads the tag model from
    // it; without a readable file, a default tags database in memory. Errors
    // of the file are logged when logErrors. False when the file is there
    // but could not be read for another reason than a lock held elsewhere.
    bool attachTagModel(const boost::filesystem::path& tagsPath, bool logErrors);
    // Loads the tag model and its NKS mapping from the attached tagsDB.
    void loadTagModel();

public:
    // When the tag model in use has no favourite marks, or is the default
    // one in memory while a tags database file is expected (another process
    // had not written it yet at open), attaches the file again and loads
    // its model. Only between transactions and while no scan runs here: the
    // scan reads the model. True when a model was loaded again.
    bool refreshIncompleteTagModel();

private:
    void startScanThread(int32_t mode, bool profile, bool slowScan, bool incremental);
    void scanThreadProc(int32_t mode, bool profile, bool slowScan, bool incremental);
    // Makes the search lists at the first open: loads their tables, or
    // creates them, and copies the predefined searches not copied before.
    void openSearchLists();
    // Reloads the saved searches, then the history.
    void reloadSearchLists();
    // Calls the notification of the asker alone while a state change is
    // being published, else of every delegate.
    void notifyDelegates(DatabaseUpdatesDelegate* asker,
                         void (DatabaseUpdatesDelegate::*notification)(Database&));
    // restoreFolderCache with the folder cache mutex already held.
    void restoreFolderCacheLocked();
    // The first root whose file-system folder holds the path, or null.
    const RootFolder* rootHolding(const boost::filesystem::path& file) const;
    // findPresetID, where a row spelt in another case counts only when
    // otherSpellingFits (when set) accepts its name.
    std::optional<int64_t>
    findPresetRow(const std::string& name, const std::string& extension,
                  const std::string& dbFolder,
                  const std::function<bool(const std::string&)>& otherSpellingFits);
    // The scan's closing statements; false (scan interrupted) when one fails.
    // The scan's first step: every root folder walked into the scan cache and
    // the results (the cache is complete after it); false on an abort.
    bool walkRootFolders(bool profile, uint64_t walkStart);
    // A slow scan lasts at least kSlowScanSeconds; false on an abort.
    bool waitOutSlowScan(double scanStart);
    bool finishScan(double scanStart, bool profile);

    Database& facade;
    std::string databaseFile;
    AM_Sqlite::Connection db;
    // Kept prepared on db (after it, so that they go before it).
    AM_Sqlite::CachedStatement singleInsert{db, kSingleInsertSql};
    AM_Sqlite::CachedStatement entryRead{db, kPresetEntrySql};
    AM_Sqlite::CachedStatement metaTextsRead{db, kMetaTextsSql};
    AM_Sqlite::CachedStatement metaTagsRead{db, kMetaTagsSql};
    AM_Sqlite::CachedStatement scanStatusRead{db, kScanStatusSql};
    std::vector<RootFolder> rootTable;
    AM_Tags::Description tags;
    // The tags database file of the last open (empty without a definition
    // path), its definition's stem, and whether the model in use must be
    // read again from it (see refreshIncompleteTagModel).
    boost::filesystem::path tagsFile;
    std::string tagsStem;
    bool tagModelIncomplete = false;
    uint64_t tagModelLoadCount = 0;
    // The state of the tags database file when the model in use was read
    // from it (inode, size, modification time in seconds and nanoseconds);
    // none for the default model in memory.
    std::optional<std::array<int64_t, 4>> tagsFileRead;
    std::shared_ptr<SavedSearches> saved;
    std::shared_ptr<SearchHistory> history;
    std::optional<AM_FileLock> lock;
    std::atomic<int32_t> currentState{Closed};
    int32_t published = Refreshing;
    bool publishing = false;
    int64_t nextPresetID = 0;
    std::vector<DatabaseUpdatesDelegate*> delegateList;
    int64_t seenCounter = 0;
    // main.globals.count when this process last looked, and whether its own
    // open set dbcc back (no later open can, while it holds the lock).
    int64_t seenOpens = 0;
    bool counterReset = false;
    int32_t storedVersion = 0;
    std::thread scanThread;
    std::atomic<float> scanProgress{0.0f};
    std::atomic<bool> scanning{false};
    std::atomic<bool> scanStateFailing{false}; // the last scanState read failed
    std::atomic<bool> scanStateLocked{false};  // ... for a lock conflict
    // Set by the scan thread after storeDamageText, taken by the timer.
    std::atomic<bool> storeDamageFound{false};
    std::string storeDamageText;
    // Thread: user interface. Whether the scan status failed to read because
    // the globals row cannot be read (not for a lock); the reason, once, in
    // globalsDamageText for the box.
    bool globalsUnreadable();
    bool globalsDamageTold = false;
    std::string globalsDamageText;
    std::atomic<bool> abortFlag{false};
    AM_STD::Mutex folderMutex;
    AM_STD::RecursiveMutex writerMutex;
    ScanProcedure scanProcedure;
    std::shared_ptr<ScanClock> clock = steadyScanClock();
    AM_STD::Mutex abortMutex;
    std::condition_variable_any abortSignal;
    std::vector<ScanEntry> results;
    bool cacheRestored = false;
    // The pragmas wait for open: the file was locked at construction.
    bool configurePending = false;
    // The last open found the file locked: the next waits for no lock.
    bool lastOpenBusy = false;
    FolderCacheEntry browserCache;
    FolderCacheEntry scanCache;
    std::atomic<bool> scanCacheComplete{false};
};

} // namespace AM_Presets
