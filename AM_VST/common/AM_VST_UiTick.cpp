// The user-interface tick: the process-wide lock, the host's tick and the
// own thread that stands in when the host gives none.
#include "AM_VST/common/AM_VST_UiTick.h"

#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "platform/AM_ThreadName.h"
#include "platform/AM_TimerService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include <pthread.h>

namespace AM_VST_UiTick
{

namespace
{

// The own thread and its wake-up.
struct OwnThread
{
    AM_STD::Mutex mutex;
    std::condition_variable_any wake;
    bool stop = false;
    std::thread thread;
};

void stopOwnThread(OwnThread* own);

// Who may start the own thread, and the one running. A host that exits or
// unloads the library with instances alive still has the thread stopped
// before the library's code goes.
struct State
{
    ~State();

    AM_STD::Mutex mutex;
    int32_t attached = 0;
    bool enabled = true;
    OwnThread* own = nullptr;
};

State& state()
{
    static State instance;
    return instance;
}

std::atomic<uint64_t> g_lastHostTickNs{0};
std::atomic<uint64_t> g_ownTickAttempts{0};

void ownLoop(OwnThread* self)
{
    AM_Platform::setThreadName(pthread_self(), "qxr-ui-tick");
    std::unique_lock<AM_STD::Mutex> hold(self->mutex);
    while (!self->stop)
    {
        self->wake.wait_for(hold, std::chrono::milliseconds(kOwnThreadWakeMs));
        if (self->stop)
            break;
        hold.unlock();
        runOwnTick(AM_Platform::monotonicNanoseconds());
        hold.lock();
    }
}

// With the state's mutex held.
void startOwnThread(State& s)
{
    if (s.own || !s.enabled || s.attached <= 0)
        return;
    s.own = new OwnThread;
    s.own->thread = std::thread(ownLoop, s.own);
}

// Takes the running thread out of the state (with its mutex held); the
// caller stops and joins it after letting the mutex go.
OwnThread* takeOwnThread(State& s)
{
    OwnThread* own = s.own;
    s.own = nullptr;
    return own;
}

State::~State()
{
    OwnThread* stopping = nullptr;
    {
        std::lock_guard<AM_STD::Mutex> hold(mutex);
        stopping = takeOwnThread(*this);
    }
    stopOwnThread(stopping);
}

void stopOwnThread(OwnThread* own)
{
    if (!own)
        return;
    {
        std::lock_guard<AM_STD::Mutex> hold(own->mutex);
        own->stop = true;
    }
    own->wake.notify_all();
    if (own->thread.joinable())
        own->thread.join();
    delete own;
}

} // namespace

AM_STD::RecursiveMutex& lock()
{
    static AM_STD::RecursiveMutex uiLock;
    return uiLock;
}

void runFromHost()
{
    const uint64_t now = AM_Platform::monotonicNanoseconds();
    g_lastHostTickNs.store(now, std::memory_order_relaxed);
    Hold hold(lock());
    AM_STD::callGuarded("the user-interface tick",
                        [now]() { AM_Platform::runLoopTimers().runDue(now); });
}

size_t runOwnTick(uint64_t nowNs)
{
    const uint64_t host = g_lastHostTickNs.load(std::memory_order_relaxed);
    if (host != 0 && nowNs >= host && nowNs - host < kHostTickGraceNs)
        return 0;
    g_ownTickAttempts.fetch_add(1, std::memory_order_relaxed);
    // Never waits for the lock: a host call holds it, and the host's thread
    // may be ending the process, whose static destructors join this thread.
    // The timers then run on a later wake.
    std::unique_lock<AM_STD::RecursiveMutex> hold(lock(), std::try_to_lock);
    if (!hold.owns_lock())
        return 0;
    return AM_STD::callGuarded("the user-interface tick", size_t{0},
                               [nowNs]() { return AM_Platform::runLoopTimers().runDue(nowNs); });
}

void attach()
{
    State& s = state();
    std::lock_guard<AM_STD::Mutex> hold(s.mutex);
    ++s.attached;
    startOwnThread(s);
}

void detach()
{
    State& s = state();
    OwnThread* stopping = nullptr;
    {
        std::lock_guard<AM_STD::Mutex> hold(s.mutex);
        if (s.attached > 0)
            --s.attached;
        if (s.attached == 0)
            stopping = takeOwnThread(s);
    }
    stopOwnThread(stopping);
}

void setOwnThreadEnabled(bool enabled)
{
    State& s = state();
    OwnThread* stopping = nullptr;
    {
        std::lock_guard<AM_STD::Mutex> hold(s.mutex);
        s.enabled = enabled;
        if (enabled)
            startOwnThread(s);
        else
            stopping = takeOwnThread(s);
    }
    stopOwnThread(stopping);
}

uint64_t ownTickAttempts()
{
    return g_ownTickAttempts.load(std::memory_order_relaxed);
}

bool ownThreadRunning()
{
    State& s = state();
    std::lock_guard<AM_STD::Mutex> hold(s.mutex);
    return s.own != nullptr;
}

} // namespace AM_VST_UiTick
