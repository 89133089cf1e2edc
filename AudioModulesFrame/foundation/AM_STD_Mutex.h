// The mutexes of the tree: the standard ones behind a wrapper whose blocking
// lock, taken on a rendering thread, is counted as an audio-thread fault (and
// fails the running test in the test build), so that a lock reachable from
// the render cannot hide.
#pragma once

#include "AudioModulesFrame/foundation/AM_AudioThread.h"

#include <mutex>
#include <shared_mutex>

namespace AM_STD
{

// Meets the standard Lockable requirements, so std::lock_guard,
// std::unique_lock and std::condition_variable_any take it as they stand.
template <typename Native>
class GuardedMutex
{
public:
    GuardedMutex() = default;
    GuardedMutex(const GuardedMutex&) = delete;
    GuardedMutex& operator=(const GuardedMutex&) = delete;

    // Thread: any but audio. On a rendering thread the lock is still taken,
    // and the fault is noted first: it could have waited.
    void lock()
    {
        if (onAudioThread())
            noteAudioThreadFault(AudioThreadFault::blockingLock, nullptr, 0);
        native.lock();
    }

    // Thread: any. Never waits, so it is the form the audio thread may use
    // where a busy lock has a way around it (drop, skip, try later).
    bool try_lock() noexcept { return native.try_lock(); }

    void unlock() noexcept { native.unlock(); }

protected:
    Native native;
};

using Mutex = GuardedMutex<std::mutex>;
using RecursiveMutex = GuardedMutex<std::recursive_mutex>;

// A guarded mutex that readers may also hold together (std::shared_lock
// takes it): a writer holds it alone, and readers on several threads do not
// keep each other out.
class SharedMutex : public GuardedMutex<std::shared_mutex>
{
public:
    // Thread: any but audio, as lock().
    void lock_shared()
    {
        if (onAudioThread())
            noteAudioThreadFault(AudioThreadFault::blockingLock, nullptr, 0);
        native.lock_shared();
    }
    // Thread: any. Never waits; fails while a writer holds the lock, not
    // for other readers.
    bool try_lock_shared() noexcept { return native.try_lock_shared(); }
    void unlock_shared() noexcept { native.unlock_shared(); }
};

} // namespace AM_STD
