// The preset database facade that the preset library shares between all its
// preset lists, the update states it publishes and the listener interface
// through which the lists hear of them.
//
// One database object per database file and process; several processes may
// open the same file: a lock file beside it decides which one scans, the
// others follow through the scan status kept in the file.
#pragma once

#include "presetdb/AM_PresetRecords.h"
#include "presets/AM_FavouritesFile.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AM_Presets
{

// What writing a favourites file did.
struct FavouritesExportResult
{
    bool written = false; // the file at the path is the new one
    // "db_path/name.extension" (invalid bytes shown as U+FFFD) of each preset
    // left out because its name or folder is no valid UTF-8 text, which a
    // favourites file cannot hold.
    std::vector<std::string> leftOut;
};

// The database's update state.
enum UpdateState : int32_t
{
    Closed = 0,                // constructed, open not called yet
    Opening = 1,               // open runs
    Scanning = 2,              // this process scans (or installs content); rows stay valid
    Parsing = 3,               // the folders are walked, the metadata is being parsed
    OtherInstanceScanning = 4, // another process holds the lock and scans
    Refreshing = 5,            // rows are being replaced or are known to be stale
    Ready = 6,                 // up to date
};

class Database;

// What applying a favourites file did.
struct FavouritesImportResult
{
    std::vector<int32_t> marksFound; // the marks whose lists the file held
    int32_t alreadyMarked = 0;
    int32_t notFound = 0; // listed presets the database does not hold
    int32_t newlyMarked = 0;
    std::optional<std::string> error;
};

// What a preset list hears of the database. Every call comes on the
// user-interface thread. The default bodies do nothing.
class DatabaseUpdatesDelegate
{
public:
    virtual ~DatabaseUpdatesDelegate() = default;
    // The update state changed; extra is always 0.
    virtual void stateChanged(Database&, int32_t /*state*/, int32_t /*extra*/) {}
    virtual void presetsChanged(Database&) {}
    virtual void foldersChanged(Database&) {}
    virtual void folderCacheRebuilt(Database&, bool /*rebuildTree*/) {}
    virtual void tagsChanged(Database&) {}
    virtual void metaDataChanged(Database&, int32_t /*field*/) {}
    virtual void searchesChanged(Database&) {}
    virtual void countsChanged(Database&) {}
    // The delegate must call removeDelegate and drop its reference.
    virtual void databaseClosing(Database&) {}
    virtual void contentInstalled(Database&) {}
};

class Database
{
public:
    class Impl;

    // Thread: UI. Opens the file at the UTF-8 path (or ":memory:") and
    // configures the connection; throws an AM_Sqlite exception when that
    // fails. Nothing is read or created until Impl::open.
    explicit Database(const std::string& path);
    // Thread: UI. Stops a running scan and closes the database.
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Impl& impl() const { return *implementation; }

    // Thread: UI, before open. Maps the file-system folder to the database
    // root path; a root path already in the table is not added again.
    void addRootFolder(const std::string& dbRootPath, const boost::filesystem::path& folder);

    // Thread: any. The first column of the first row, its low 32 bits; 0 for
    // no row or NULL. SQLite errors pass to the caller.
    int32_t queryCount(const std::string& sql);
    // The same with the texts bound to the parameters 1, 2, 3, ...
    int32_t queryCountWithParams(const std::string& sql, const std::vector<std::string>& params);

    // Thread: UI. The one entry point for rescans (the library's rescan
    // command, a soundset installation that changed files): starts a scan
    // thread unless a scan runs here or in another process. Forwards to
    // Impl::startScan.
    bool startScan(bool profile, bool slowScan, bool incremental);

    // Thread: UI. The tick that publishes the update state; the view
    // managers of the editors that show the library call it on every tick.
    bool timerCallback();

    // Thread: UI. Deletes the marks from every preset; without a list every
    // favourite mark (junk stays).
    void removeTagsEverywhere(const std::optional<std::vector<int32_t>>& marks);

    // Thread: UI. Writes a favourites file (".vexo-fav", JSON) with the
    // presets of the mark, or of every favourite list when no mark is given;
    // the old file is replaced whole or not at all. Failures are logged. A
    // preset whose name or folder is no valid UTF-8 text is left out (and
    // logged), the others are written.
    FavouritesExportResult exportFavourites(const boost::filesystem::path& path,
                                            const std::string& manufacturer,
                                            const std::string& mainProduct,
                                            const std::string& subProduct,
                                            std::optional<int32_t> mark);
    // Thread: UI. Marks the presets a favourites file lists: the lists of the
    // source mark (else every mark), each with the target mark (else its
    // own). A file of another product changes nothing and says so in error.
    // With replace, the target mark (without one every favourite mark) is
    // first taken from every preset, once the whole file has been read: a
    // file that cannot be applied, or holds none of the lists asked for,
    // leaves the old marks.
    FavouritesImportResult
    importFavourites(const boost::filesystem::path& path, const std::string& manufacturer,
                     const std::string& mainProduct, const std::string& subProduct,
                     std::optional<int32_t> sourceMark, std::optional<int32_t> targetMark,
                     bool replace = false);
    // Thread: any. Reads a favourites file without applying it.
    static FavouritesFileContents readFavouritesFile(const boost::filesystem::path& path);

private:
    std::unique_ptr<Impl> implementation;
};

// Thread: UI. The database of that file, shared with every earlier caller in
// the process while one of them keeps it; else a new one. When the file
// cannot be opened or configured, reports it (reportUnusableDatabase) and
// returns an in-memory database; the file is left alone. Never null. A file
// that another process keeps locked is no failure here: the pragmas wait for
// the database's open. The first call installs SQLite's log callback.
std::shared_ptr<Database> openDatabase(const std::string& path);

// Whether the failure to open the database file at the path means the file
// is damaged (not a database, a corrupt one, a folder in its place) rather
// than out of reach.
bool isDamagedDatabase(const std::string& path, const std::exception& error);

// Thread: UI. Tells the user that the database file at the path cannot be
// used, with the error. Out of reach: logs "ERROR: Preset Database not
// accessable at <path>, <error>. Changes to presets might not be saved." and
// shows the box "Preset Database not accessable" that asks to fix the
// permissions. Damaged: logs "ERROR: Preset Database damaged at <path>,
// <error>. ..." and shows the box "Preset Database damaged", which says that
// the file is left alone and an empty database in memory is used until the
// next start, and what that keeps and what not.
void reportUnusableDatabase(const std::string& path, const std::exception& error);
// Logs that the state of the open database file at the path (its globals
// row) can no longer be read and shows the box "Preset Database damaged"
// with what to do.
void reportUnreadableGlobals(const std::string& path, const std::string& problem);
// Logs that a scan's presets could not be stored in the damaged file at the
// path and shows the box "Preset Database damaged" with what to do.
void reportUnstorableScan(const std::string& path, const std::string& problem);

} // namespace AM_Presets
