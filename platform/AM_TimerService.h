// Windowless interval timers run from the user-interface thread: a small
// service interface, the implementation a host's run loop drives, and a
// manual one whose ticks a test pumps by hand.
//
// Thread: every operation of a service runs on the one user-interface thread
// that owns it (the host's run loop or a test); a timer procedure runs there
// too and never concurrently with another call of that thread. A procedure
// may start or stop timers, its own included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace AM_Platform
{

// Identifies a running timer, unique in the process; 0 is never valid.
using TimerId = uint64_t;
// Called with the identifier of the timer that elapsed.
using TimerProc = void (*)(TimerId id);

class TimerService
{
public:
    virtual ~TimerService() = default;
    // Starts a timer that calls proc every intervalMs milliseconds (at least
    // 1). Returns its identifier, or 0 when proc is null.
    virtual TimerId startTimer(uint32_t intervalMs, TimerProc proc) = 0;
    // Stops the timer; false when no timer of that identifier runs.
    virtual bool killTimer(TimerId id) = 0;
    // Timers running now.
    virtual size_t runningTimers() const = 0;
};

// The timers of one process, kept in the order they were started.
class TimerTable : public TimerService
{
public:
    TimerId startTimer(uint32_t intervalMs, TimerProc proc) override;
    bool killTimer(TimerId id) override;
    size_t runningTimers() const override { return timers.size(); }
    bool isRunning(TimerId id) const { return timers.count(id) != 0; }

protected:
    struct Timer
    {
        uint32_t intervalMs;
        TimerProc proc;
        uint64_t dueNs; // the monotonic time of the next call
    };
    // Calls the procedures of the given timers that still run, in order.
    void call(const std::vector<TimerId>& ids);

    std::map<TimerId, Timer> timers;
};

// Driven by the host's run loop (the editor's idle call, the host's run-loop
// timer): every call of runDue calls each timer whose interval has passed
// since its last call, once, measured on CLOCK_MONOTONIC.
class RunLoopTimerService : public TimerTable
{
public:
    TimerId startTimer(uint32_t intervalMs, TimerProc proc) override;
    // Calls the due timers; returns how many were called.
    size_t runDue();
    // The same with the time given in monotonic nanoseconds.
    size_t runDue(uint64_t nowNs);
};

// A test's timers: nothing elapses until the test says so.
class ManualTimerService : public TimerTable
{
public:
    // Calls every running timer once, in the order they were started.
    void tick();
    // Calls the timer of that identifier once; false when none runs.
    bool fire(TimerId id);
};

// CLOCK_MONOTONIC in nanoseconds.
uint64_t monotonicNanoseconds();

// The process's run-loop timers, which the plug-in adapters drive.
RunLoopTimerService& runLoopTimers();

} // namespace AM_Platform
