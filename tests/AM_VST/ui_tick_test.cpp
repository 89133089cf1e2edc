// The user-interface tick shared by the adapters: the own thread stands in
// when the host gives no tick, leaves the timers to a host that ticks, and
// every tick holds the user-interface lock.
#include "AM_VST/common/AM_VST_UiTick.h"
#include "platform/AM_TimerService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{

struct Calls
{
    static void record(AM_Platform::TimerId)
    {
        // Another thread must find the lock taken while a timer runs.
        bool taken = false;
        std::thread probe(
            [&]()
            {
                taken = !AM_VST_UiTick::lock().try_lock();
                if (!taken)
                    AM_VST_UiTick::lock().unlock();
            });
        probe.join();
        std::lock_guard<std::mutex> hold(mutex);
        ++count;
        lockHeld = lockHeld && taken;
        thread = std::this_thread::get_id();
        ran.notify_all();
    }
    static void reset()
    {
        std::lock_guard<std::mutex> hold(mutex);
        count = 0;
        lockHeld = true;
    }
    static std::mutex mutex;
    static std::condition_variable ran;
    static int count;
    static bool lockHeld;
    static std::thread::id thread;
};
std::mutex Calls::mutex;
std::condition_variable Calls::ran;
int Calls::count = 0;
bool Calls::lockHeld = true;
std::thread::id Calls::thread;

// A timer of the process's run-loop timers, stopped at the end of the scope.
struct ScopedTimer
{
    ScopedTimer() : id(AM_Platform::runLoopTimers().startTimer(50, &Calls::record)) {}
    ~ScopedTimer()
    {
        AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
        AM_Platform::runLoopTimers().killTimer(id);
    }
    AM_Platform::TimerId id;
};

TEST(UiTick, TheOwnTickLeavesTheTimersToAHostThatTicksAndHoldsTheLock)
{
    AM_VST_UiTick::setOwnThreadEnabled(false);
    Calls::reset();
    ScopedTimer timer;
    AM_VST_UiTick::runFromHost();
    const uint64_t host = AM_Platform::monotonicNanoseconds();
    // Due, but the host ticked within the grace time.
    EXPECT_EQ(AM_VST_UiTick::runOwnTick(host + AM_VST_UiTick::kHostTickGraceNs / 2), 0u);
    // Past the grace time the own tick runs it.
    EXPECT_EQ(AM_VST_UiTick::runOwnTick(host + 1'000'000'000), 1u);
    EXPECT_TRUE(Calls::lockHeld);
    EXPECT_GE(Calls::count, 1);
}

TEST(UiTick, WithoutAHostTheOwnThreadRunsTheTimersUntilTheLastDetach)
{
    AM_VST_UiTick::setOwnThreadEnabled(true);
    Calls::reset();
    ScopedTimer timer;
    AM_VST_UiTick::attach();
    EXPECT_TRUE(AM_VST_UiTick::ownThreadRunning());
    {
        std::unique_lock<std::mutex> hold(Calls::mutex);
        EXPECT_TRUE(
            Calls::ran.wait_for(hold, std::chrono::seconds(30), []() { return Calls::count > 0; }));
        EXPECT_NE(Calls::thread, std::this_thread::get_id());
        EXPECT_TRUE(Calls::lockHeld);
    }
    AM_VST_UiTick::detach();
    EXPECT_FALSE(AM_VST_UiTick::ownThreadRunning());
}

// Planted, run in a child process below: the host's thread ends the process
// from inside a host call (as Xlib's default error handler does), holding
// the user-interface lock while the own thread goes for it. The static
// destructors that stop the own thread must still let the process end.
TEST(UiTickPlanted, DISABLED_ExitsInsideAHostCallWhileTheOwnThreadTicks)
{
    AM_VST_UiTick::setOwnThreadEnabled(true);
    AM_VST_UiTick::attach();
    AM_VST_UiTick::lock().lock();
    // Once counted, the own thread goes for the lock whatever comes next.
    const uint64_t before = AM_VST_UiTick::ownTickAttempts();
    while (AM_VST_UiTick::ownTickAttempts() == before)
        std::this_thread::yield();
    // NOLINTNEXTLINE(concurrency-mt-unsafe): ending the process with the thread running is the case
    std::exit(0);
}

TEST(UiTick, AProcessEndingInsideAHostCallIsNotHeldByTheOwnThread)
{
    const std::string program = qxr_test::ownProgram();
    ASSERT_FALSE(program.empty());
    // A process that hangs is ended after a minute (status 124).
    const qxr_test::ProcessResult run = qxr_test::runProcess(
        "/usr/bin/timeout",
        {"-k", "5", "60", program, "--gtest_also_run_disabled_tests",
         "--gtest_filter=UiTickPlanted.DISABLED_ExitsInsideAHostCallWhileTheOwnThreadTicks"},
        {});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
}

} // namespace
