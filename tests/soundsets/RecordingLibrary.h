// Recording stand-ins for the preset database and the "Presets" preset list:
// every call is kept, in order, with the thread it came from.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "soundsets/AM_SoundsetDatabase.h"

#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qxr_test
{

// Calls may arrive from a worker thread while the test reads the log, so the log is only touched
// under the mutex.
class RecordingDatabase : public AM_FileArchive::PresetDatabaseLink
{
public:
    uint32_t updateState() const override { return state; }
    void execute(const std::string& statement) override
    {
        // Logged before the throw, so a failed statement still shows up in calls().
        record("execute " + statement);
        if (failStatements)
            throw std::runtime_error("database is locked");
    }
    void publishUpdateState(uint32_t value) override
    {
        // Later updateState() calls return the published value.
        state = value;
        record("state " + std::to_string(value));
    }
    void rebuildFolderCache() override { record("rebuildFolderCache"); }
    void applyFileChanges(const std::vector<boost::filesystem::path>& replacedFiles,
                          const std::vector<boost::filesystem::path>& addedFiles,
                          const std::function<void(int32_t, int32_t)>& progress) override
    {
        // Waits before taking the mutex, so calls() and record() stay usable from other threads
        // while the job is held. Until the release, nothing of this call is recorded.
        if (hold)
            hold->wait();
        {
            // The scope ends before record(), which locks the same mutex; holding it across that
            // call could deadlock.
            std::lock_guard<AM_STD::Mutex> guard(mutex);
            replaced = replacedFiles;
            added = addedFiles;
            applyThread = std::this_thread::get_id();
        }
        record("applyFileChanges");
        const int32_t total = static_cast<int32_t>(replacedFiles.size() + addedFiles.size());
        // Progress runs from 0 to total - 1, with no lock held: two replaced files and one added
        // give (3, 0), (3, 1), (3, 2). Empty lists report nothing.
        for (int32_t i = 0; i < total; ++i)
            progress(total, i);
    }

    std::vector<std::string> calls() const
    {
        // The log is copied under the lock, so the caller can walk the result while calls are
        // still being recorded.
        std::lock_guard<AM_STD::Mutex> guard(mutex);
        return log;
    }
    void record(const std::string& call)
    {
        std::lock_guard<AM_STD::Mutex> guard(mutex);
        log.push_back(call);
    }

    uint32_t state = kStateReady;
    bool failStatements = false;
    // When set, applyFileChanges waits for it: a job that keeps running.
    std::optional<std::shared_future<void>> hold;
    std::vector<boost::filesystem::path> replaced, added;
    // Keeps the default id, which stands for no thread, until applyFileChanges has run.
    std::thread::id applyThread;

private:
    mutable AM_STD::Mutex mutex;
    std::vector<std::string> log;
};

class RecordingLibrary : public AM_FileArchive::PresetLibraryLink
{
public:
    // A null database is accepted; this list's calls then go to its own log.
    explicit RecordingLibrary(std::shared_ptr<RecordingDatabase> db) : db(std::move(db)) {}
    std::shared_ptr<AM_FileArchive::PresetDatabaseLink> database() override { return db; }
    void notifyPresetsChanged() override { record("notifyPresetsChanged"); }
    void notifyFoldersChanged() override { record("notifyFoldersChanged"); }
    void notifyContentInstalled() override { record("notifyContentInstalled"); }
    void rescanLibrary() override { record("rescanLibrary"); }
    // Reports success for every title, so the caller goes on as if the folder exists.
    bool selectUserFolder(const std::string& title) override
    {
        record("selectUserFolder " + title);
        return true;
    }

    // The database's calls and this list's, in one order.
    void record(const std::string& call)
    {
        // With a database present, own stays empty and the calls have to be read from db->calls().
        if (db)
            db->record(call);
        else
            own.push_back(call);
    }

    std::shared_ptr<RecordingDatabase> db;
    std::vector<std::string> own;
};

} // namespace qxr_test
