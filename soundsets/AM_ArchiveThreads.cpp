// The thread context's hand-off of questions to the user-interface thread,
// and the end of a job.
#include "soundsets/AM_ArchiveThreads.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace AM_FileArchive
{

// Questions are declined before the join because a worker blocked in runOnGuiThread would never
// end, and the join would hang.
ThreadContext::~ThreadContext()
{
    declineGuiTasks();
    if (!worker.joinable())
        return;
    // A std::thread destroyed while joinable terminates the program, so a context released on its
    // own worker has to let the thread go.
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();
    else
        worker.join();
}

void ThreadContext::runOnGuiThread(std::function<void()> task, std::function<void()> declined)
{
    std::unique_lock<AM_STD::Mutex> guard(lock);
    // declineGuiTasks sets its flag under this same lock. Either the flag is seen here, or the
    // question is already waiting when declineGuiTasks looks, so none is left without an answer.
    if (!guiAvailable())
    {
        guard.unlock();
        if (declined)
            declined();
        return;
    }
    pendingTask = std::move(task);
    pendingDeclined = std::move(declined);
    currentState.store(kWaiting, std::memory_order_release);
    wakeUp.notify_all();
    // The state is checked under the lock before waiting, so a task run in
    // between is not missed.
    wakeUp.wait(guard, [this] { return state() != kWaiting; });
}

void ThreadContext::markFinished()
{
    std::lock_guard<AM_STD::Mutex> guard(lock);
    currentState.store(kFinished, std::memory_order_release);
    wakeUp.notify_all();
}

bool ThreadContext::runPendingTask()
{
    if (state() != kWaiting)
        return false;
    std::lock_guard<AM_STD::Mutex> guard(lock);
    // Checked again under the lock, since declineGuiTasks may have answered the question after the
    // first, lock-free look.
    if (state() != kWaiting)
        return false;
    try
    {
        pendingTask();
    }
    catch (const std::exception& e)
    {
        // The worker is woken all the same; it then finds no answer written.
        AM_logFormatted("ERROR: soundset question failed - {}", e.what());
    }
    // Both functions are dropped before the worker wakes, so nothing they captured is still held
    // here once runOnGuiThread returns.
    pendingTask = nullptr;
    pendingDeclined = nullptr;
    currentState.store(kRunning, std::memory_order_release);
    wakeUp.notify_all();
    return true;
}

uint32_t ThreadContext::waitForGuiWork()
{
    std::unique_lock<AM_STD::Mutex> guard(lock);
    wakeUp.wait(guard,
                [this]
                {
                    const uint32_t now = state();
                    return now == kWaiting || now == kFinished;
                });
    return state();
}

void ThreadContext::declineGuiTasks()
{
    std::lock_guard<AM_STD::Mutex> guard(lock);
    // Nothing sets the flag back, so later questions are declined on the worker itself.
    guiDeclined.store(true, std::memory_order_release);
    if (state() != kWaiting)
        return;
    // The declined answer is written before the state changes, so the worker finds it when its
    // wait ends.
    if (pendingDeclined)
        pendingDeclined();
    pendingTask = nullptr;
    pendingDeclined = nullptr;
    currentState.store(kRunning, std::memory_order_release);
    wakeUp.notify_all();
}

void ThreadContext::setWorker(std::thread thread)
{
    worker = std::move(thread);
}

bool ThreadContext::joinWorker()
{
    if (!worker.joinable() || worker.get_id() == std::this_thread::get_id())
        return false;
    worker.join();
    return true;
}

InstallClock InstallClock::system()
{
    InstallClock clock;
    clock.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    clock.localTime = [](int64_t seconds)
    {
        const std::time_t at = static_cast<std::time_t>(seconds);
        std::tm local{};
        // localtime_r fills the caller's own structure, where localtime would share one between
        // threads.
        localtime_r(&at, &local);
        return local;
    };
    return clock;
}

void InstallThreadContext::finish()
{
    if (resultHandler)
        resultHandler();
}

} // namespace AM_FileArchive
