// The machinery the soundset jobs share beside their progress
// (AM_SharedProgress.h): the thread context that owns a job's worker
// thread, carries its questions to the user-interface thread and lets that
// thread join the worker and run the job's finishing step.
//
// Threads: a job's worker and the host's user-interface thread share one
// progress and one context. Every operation says which of them calls it.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "soundsets/AM_SharedProgress.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace AM_FileArchive
{

class ThreadContext
{
public:
    enum : uint32_t
    {
        kStarted = 0,  // no question asked yet
        kRunning = 1,  // the last task on the user-interface thread has run
        kWaiting = 2,  // a task waits for the user-interface thread
        kFinished = 3, // the job body has ended
    };

    ThreadContext() = default;
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;
    // Answers a waiting question with its declined answer and joins a worker
    // that still runs, unless the last reference is dropped on the worker
    // itself: then the ending thread is detached, never joined from inside.
    virtual ~ThreadContext();

    // Thread: UI, after the worker was joined. The job's finishing step;
    // guiAvailable() tells whether it may show dialogs.
    virtual void finish() {}

    // Thread: worker. Hands the task to the user-interface thread and waits
    // until it has run. When no user-interface thread will run it any more
    // (declineGuiTasks), `declined` runs in its place: it writes the answer
    // a closed editor gives ("Skip").
    void runOnGuiThread(std::function<void()> task, std::function<void()> declined = {});

    // Thread: worker. The end of the job body (see JobEndStep).
    void markFinished();

    // Thread: any. The state, read without the lock.
    uint32_t state() const { return currentState.load(std::memory_order_acquire); }

    // Thread: UI. Runs the waiting task, if any, and wakes the worker. True
    // when a task ran.
    bool runPendingTask();
    // Thread: UI (tests and the editor's close). Blocks until a task waits
    // or the job has finished; returns the state then.
    uint32_t waitForGuiWork();
    // Thread: any but the worker. From now on every question of the worker
    // gets its declined answer; a question that waits now is answered so.
    void declineGuiTasks();
    bool guiAvailable() const { return !guiDeclined.load(std::memory_order_acquire); }

    // Thread: UI. Stores the started worker.
    void setWorker(std::thread thread);
    // Thread: UI. Whether a worker was started (and not yet joined).
    bool hasWorker() const { return worker.joinable(); }
    // Thread: any but the worker. Joins a joinable worker; false when there
    // was none or the caller is the worker itself.
    bool joinWorker();

private:
    std::atomic<uint32_t> currentState{kStarted};
    std::atomic<bool> guiDeclined{false};
    AM_STD::Mutex lock;
    std::condition_variable_any wakeUp;
    std::function<void()> pendingTask;
    std::function<void()> pendingDeclined;
    std::thread worker;
};

// The end step of every job body, armed at its start: when the body is left,
// normally or by an exception, the progress is stopped and the context
// marked finished.
class JobEndStep
{
public:
    JobEndStep(Progress& progress, ThreadContext& context) : progress(progress), context(context) {}
    ~JobEndStep()
    {
        progress.cancel();
        context.markFinished();
    }
    JobEndStep(const JobEndStep&) = delete;
    JobEndStep& operator=(const JobEndStep&) = delete;

private:
    Progress& progress;
    ThreadContext& context;
};

// Wall-clock seconds and local calendar time, replaceable in tests.
struct InstallClock
{
    std::function<int64_t()> now;              // seconds since 1970 UTC
    std::function<std::tm(int64_t)> localTime; // the local calendar time of those seconds
    static InstallClock system();
};

class InstallThreadContext : public ThreadContext
{
public:
    // Thread: UI. Runs the result handler when one is stored.
    void finish() override;

    uint32_t conflictDecision = 3; // back up, then replace
    std::vector<boost::filesystem::path> replacedPresetFiles;
    std::vector<boost::filesystem::path> newPresetFiles;
    std::set<std::string> installedModules;
    std::vector<std::string> installedTitles;
    std::string makerName;
    std::string mainProductName;
    std::string subProductName;
    uint32_t errorCount = 0;
    std::string firstError;
    // The install ended early; the worker has told the user why.
    bool stopped = false;
    // An existing file that differed from the archive was moved to the
    // backups and replaced.
    bool modifiedFilesFound = false;
    std::function<void()> resultHandler;
    InstallClock clock = InstallClock::system();
};

// The context of an unpack.
class PackThreadContext : public ThreadContext
{
public:
    enum : uint32_t
    {
        kSkip = 1,    // leave the item out
        kReplace = 3, // move the existing output to the trash
        kAsk = 4,     // ask the user
    };
    // Written by the conflict dialog on the user-interface thread while the
    // worker waits, read by the worker after the wait.
    std::atomic<uint32_t> conflictAnswer{0};
};

} // namespace AM_FileArchive
