// The timer services: identifiers, manual ticks, due times of the run-loop
// service, and procedures that stop timers while they are called.
#include "platform/AM_TimerService.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using AM_Platform::ManualTimerService;
using AM_Platform::RunLoopTimerService;
using AM_Platform::TimerId;

// Drives the two timer services with plain function procedures and checks who is called, in what
// order and when. Procedures receive only a timer's identifier, so they log it here, and stopper
// finds its service and victim in the globals below. A test clears the log first. Time is never
// slept through: manual timers are ticked by hand, and the run-loop service is given made-up
// times.
std::vector<TimerId> g_calls;
// Borrowed from a test's local service; set it before a tick can reach stopper, and clear it
// before that service dies.
AM_Platform::TimerService* g_service = nullptr;
TimerId g_victim = 0;

void record(TimerId id)
{
    g_calls.push_back(id);
}

// Stops the victim timer, then its own.
void stopper(TimerId id)
{
    g_calls.push_back(id);
    g_service->killTimer(g_victim);
    g_service->killTimer(id);
}

TEST(TimerService, ManualTicksCallEveryTimerInStartOrder)
{
    g_calls.clear();
    ManualTimerService timers;
    // Without a procedure no timer starts, and 0 is the answer, so 0 is never a running timer.
    EXPECT_EQ(timers.startTimer(50, nullptr), 0u);
    const TimerId a = timers.startTimer(50, &record);
    // An interval of 0 is accepted, and a manual tick calls both timers whatever their intervals.
    const TimerId b = timers.startTimer(0, &record);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(timers.runningTimers(), 2u);
    timers.tick();
    EXPECT_EQ(g_calls, (std::vector<TimerId>{a, b}));
    EXPECT_TRUE(timers.fire(b));
    EXPECT_FALSE(timers.fire(b + 100));
    EXPECT_TRUE(timers.killTimer(a));
    EXPECT_FALSE(timers.killTimer(a));
    timers.tick();
    // The first tick gives a and b, fire adds b, and the second tick adds b alone because a was
    // stopped.
    EXPECT_EQ(g_calls, (std::vector<TimerId>{a, b, b, b}));
    // Identifiers are not reused.
    EXPECT_GT(timers.startTimer(50, &record), b);
}

TEST(TimerService, AProcedureMayStopTimersDuringATick)
{
    g_calls.clear();
    ManualTimerService timers;
    g_service = &timers;
    // Started before its victim so that it is called first, while the victim's turn in the same
    // tick is still to come.
    const TimerId first = timers.startTimer(50, &stopper);
    g_victim = timers.startTimer(50, &record);
    timers.tick();
    // The victim is missing: a timer stopped during a tick is not called later in that tick.
    EXPECT_EQ(g_calls, (std::vector<TimerId>{first}));
    EXPECT_EQ(timers.runningTimers(), 0u);
    g_service = nullptr;
}

TEST(TimerService, TheRunLoopCallsTimersWhoseIntervalPassed)
{
    g_calls.clear();
    RunLoopTimerService timers;
    // Read before the timers start, so neither can be due at this time.
    const uint64_t start = AM_Platform::monotonicNanoseconds();
    const TimerId fast = timers.startTimer(50, &record);
    const TimerId slow = timers.startTimer(200, &record);
    EXPECT_EQ(timers.runDue(start), 0u);
    const uint64_t ms = 1000000;
    // Past the 50 ms of the fast timer but well short of the 200 ms of the slow one.
    EXPECT_EQ(timers.runDue(start + 60 * ms), 1u);
    EXPECT_EQ(g_calls, (std::vector<TimerId>{fast}));
    // A stalled run loop calls once, then waits a whole interval again.
    EXPECT_EQ(timers.runDue(start + 1000 * ms), 2u);
    EXPECT_EQ(timers.runDue(start + 1020 * ms), 0u);
    // The fast timer was last called at 1000 ms and is due again at 1050: nothing at 1020, one
    // call at 1051. The slow one waits until 1200.
    EXPECT_EQ(timers.runDue(start + 1051 * ms), 1u);
    EXPECT_EQ(g_calls, (std::vector<TimerId>{fast, fast, slow, fast}));
    EXPECT_GE(AM_Platform::monotonicNanoseconds(), start);
}

} // namespace
