// The preset database facade that the preset library shares between all its
// preset lists, the update states it publishes and the listener interface
// through which the lists hear of them.
//
// One database object per database file and process; several processes may
// open the same file: a lock file beside it decides which one scans, the
// others follow through the scan status kept in the file.
#pragma once

#include "presetdb/AM_PresetRecords.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace AM_Presets
{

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

private:
    std::unique_ptr<Impl> implementation;
};

// Thread: UI. The database of that file, shared with every earlier caller in
// the process while one of them keeps it; else a new one. When the file
// cannot be opened or configured, logs "ERROR: Preset Database not accessable
// at <path>, <error>. Changes to presets might not be saved.", shows the box
// "Preset Database not accessable" and returns an in-memory database. Never
// null. The first call installs SQLite's log callback.
std::shared_ptr<Database> openDatabase(const std::string& path);

} // namespace AM_Presets
