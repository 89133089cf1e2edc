// What the soundset code needs of the preset database and of the "Presets"
// preset list, as narrow seams: LinkedPresetDatabase implements the first
// over the preset database, the preset library the second. An install is
// bracketed in the database's scan flag and update state, hands the preset
// files it wrote to the database, and then has the library refreshed.
#pragma once

#include "soundsets/AM_SoundsetInstall.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AM_Presets
{
class Database;
}

namespace AM_FileArchive
{

class PresetDatabaseLink
{
public:
    // Update states the soundset code sets or waits for.
    static constexpr uint32_t kStateInstalling = 2;
    static constexpr uint32_t kStateReady = 6;

    virtual ~PresetDatabaseLink() = default;

    // Thread: UI. The update state; kStateReady when no scan or install runs.
    virtual uint32_t updateState() const = 0;
    // Thread: UI. Runs one statement on the database's connection; an error
    // throws the database layer's exception.
    virtual void execute(const std::string& statement) = 0;
    // Thread: UI. Stores the update state and publishes it to the listeners.
    virtual void publishUpdateState(uint32_t state) = 0;
    // Thread: UI.
    virtual void rebuildFolderCache() = 0;

    // Thread: the install worker. Rescans the replaced preset files and
    // scans the new ones as one batch; progress gets (total, index) of the
    // files processed so far.
    virtual void applyFileChanges(const std::vector<boost::filesystem::path>& replaced,
                                  const std::vector<boost::filesystem::path>& added,
                                  const std::function<void(int32_t, int32_t)>& progress) = 0;
};

// The link over a real preset database: every call goes to the database's
// implementation on the caller's thread.
class LinkedPresetDatabase : public PresetDatabaseLink
{
public:
    explicit LinkedPresetDatabase(std::shared_ptr<AM_Presets::Database> database);

    uint32_t updateState() const override;
    // Runs the statement with the database's writer lock held, so that it
    // never lands inside another thread's transaction.
    void execute(const std::string& statement) override;
    void publishUpdateState(uint32_t state) override;
    void rebuildFolderCache() override;
    void applyFileChanges(const std::vector<boost::filesystem::path>& replaced,
                          const std::vector<boost::filesystem::path>& added,
                          const std::function<void(int32_t, int32_t)>& progress) override;

    const std::shared_ptr<AM_Presets::Database>& database() const { return linked; }

private:
    std::shared_ptr<AM_Presets::Database> linked;
};

// The preset list of the "Presets" module, as the archive receiver uses it.
class PresetLibraryLink
{
public:
    virtual ~PresetLibraryLink() = default;
    // Thread: UI. The list's preset database; null when it has none.
    virtual std::shared_ptr<PresetDatabaseLink> database() = 0;
    // Thread: UI. Presets, folders and installed content changed: the lists
    // hear it through the database's listeners (this list asking), or this
    // list alone when there is no database.
    virtual void notifyPresetsChanged() = 0;
    virtual void notifyFoldersChanged() = 0;
    virtual void notifyContentInstalled() = 0;
    // Thread: UI. Rebuilds the folder list and starts a full scan.
    virtual void rescanLibrary() = 0;
    // Thread: UI. Selects the folder named after the title inside the folder
    // "User"; false when either is missing.
    virtual bool selectUserFolder(const std::string& title) = 0;
};

// The completion an install runs on its worker: when the database exists
// and the install replaced or added preset files, "scanning" is shown and
// the files go to applyFileChanges, whose progress drives the percentage.
InstallCompletion makeDatabaseUpdate(std::shared_ptr<PresetDatabaseLink> database);

} // namespace AM_FileArchive
