// The run-loop and manual timer services.
#include "platform/AM_TimerService.h"

#include <atomic>

#include <time.h>

namespace AM_Platform
{

namespace
{

// Identifiers are unique across every service of the process, so that one
// table of timers may hold the timers of several services.
std::atomic<TimerId> g_nextId{1};

} // namespace

uint64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

TimerId TimerTable::startTimer(uint32_t intervalMs, TimerProc proc)
{
    if (!proc)
        return 0;
    const TimerId id = g_nextId.fetch_add(1, std::memory_order_relaxed);
    timers[id] = Timer{intervalMs > 0 ? intervalMs : 1, proc, 0};
    return id;
}

bool TimerTable::killTimer(TimerId id)
{
    return timers.erase(id) != 0;
}

void TimerTable::call(const std::vector<TimerId>& ids)
{
    for (TimerId id : ids)
    {
        // A procedure called earlier may have stopped this timer.
        const auto found = timers.find(id);
        if (found != timers.end())
            found->second.proc(id);
    }
}

TimerId RunLoopTimerService::startTimer(uint32_t intervalMs, TimerProc proc)
{
    const TimerId id = TimerTable::startTimer(intervalMs, proc);
    if (id != 0)
    {
        Timer& timer = timers[id];
        timer.dueNs = monotonicNanoseconds() + uint64_t{timer.intervalMs} * 1000000u;
    }
    return id;
}

size_t RunLoopTimerService::runDue()
{
    return runDue(monotonicNanoseconds());
}

size_t RunLoopTimerService::runDue(uint64_t nowNs)
{
    std::vector<TimerId> due;
    for (auto& [id, timer] : timers)
    {
        if (timer.dueNs > nowNs)
            continue;
        due.push_back(id);
        // A run loop that stalled calls a timer once, not once per missed
        // interval.
        timer.dueNs = nowNs + uint64_t{timer.intervalMs} * 1000000u;
    }
    call(due);
    return due.size();
}

void ManualTimerService::tick()
{
    std::vector<TimerId> all;
    all.reserve(timers.size());
    for (const auto& entry : timers)
        all.push_back(entry.first);
    call(all);
}

bool ManualTimerService::fire(TimerId id)
{
    if (timers.count(id) == 0)
        return false;
    call({id});
    return true;
}

RunLoopTimerService& runLoopTimers()
{
    static RunLoopTimerService service;
    return service;
}

} // namespace AM_Platform
