// The render guard itself: what it counts on a rendering thread (tracked
// and plain heap use, the C allocation functions, blocking locks of the
// guarded mutexes, the standard ones and POSIX waits), what it lets pass
// (try-locks, the event queue's spin flag), and that a test whose rendering
// thread faulted fails without asking.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/framework/AM_EventQueue.h"
#include "support/AllocationGuard.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

namespace
{

using AM_STD::AudioThreadFault;

// Keeps the compiler from pairing and removing a new with its delete.
void* volatile g_block = nullptr;
AM_STD::Mutex g_mutex;
AM_STD::RecursiveMutex g_recursiveMutex;
std::mutex g_stdMutex;
std::shared_mutex g_sharedMutex;
std::condition_variable g_condition;
pthread_mutex_t g_posixMutex = PTHREAD_MUTEX_INITIALIZER;
// Built during static initialisation, so the queue's own construction is over before a test opens
// an audio scope.
const std::unique_ptr<AM_EventQueue> g_queue = std::make_unique<AM_EventQueue>();

// One planted fault: `before` and `after` run off the audio thread, `act`
// inside an AudioThreadScope.
struct Plant
{
    const char* name;
    void (*before)();
    void (*act)();
    void (*after)();
    // Faults expected from `act` alone, in this order in the table rows below; what `before` and
    // `after` do is never part of them.
    uint64_t allocations, releases, locks;
};

void nothing() {}
// Expected to count as one allocation and also one blocking lock, unlike the plain heap calls,
// which take no counted lock.
void trackedMalloc()
{
    g_block = AM_MALLOC(64);
}
void trackedFree()
{
    AM_FREE(g_block);
}
void plainNew()
{
    g_block = ::operator new(64);
}
void plainDelete()
{
    ::operator delete(g_block);
}
void lockMutex()
{
    std::lock_guard<AM_STD::Mutex> lock(g_mutex);
}
void lockRecursiveMutex()
{
    std::lock_guard<AM_STD::RecursiveMutex> lock(g_recursiveMutex);
}
void tryLockMutex()
{
    // Nothing else holds the mutex here, so the attempt has to succeed; the check shows that a
    // lock was really taken and still not counted.
    std::unique_lock<AM_STD::Mutex> lock(g_mutex, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
}
void rawMalloc()
{
    g_block = std::malloc(64);
}
void rawFree()
{
    std::free(g_block);
}
void rawCalloc()
{
    g_block = std::calloc(4, 16);
}
// Needs a block from rawMalloc. Growing it from 64 to 4096 bytes counts as one allocation and one
// release, and the new pointer replaces the old one so that rawFree releases the right block.
void rawRealloc()
{
    g_block = std::realloc(g_block, 4096);
}
void rawPosixMemalign()
{
    // The call wants a plain void**, which the volatile g_block cannot give, so the result passes
    // through a local.
    void* block = nullptr;
    EXPECT_EQ(posix_memalign(&block, 64, 256), 0);
    g_block = block;
}
void rawAlignedAlloc()
{
    // The size is a multiple of the alignment, 256 = 4 * 64, as aligned_alloc traditionally
    // requires.
    g_block = std::aligned_alloc(64, 256);
}
void lockStdMutex()
{
    std::lock_guard<std::mutex> lock(g_stdMutex);
}
void tryLockStdMutex()
{
    std::unique_lock<std::mutex> lock(g_stdMutex, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock());
}
void lockPosixMutex()
{
    pthread_mutex_lock(&g_posixMutex);
    pthread_mutex_unlock(&g_posixMutex);
}
void lockSharedMutex()
{
    std::shared_lock<std::shared_mutex> lock(g_sharedMutex);
}
// Returns with the mutex still held. It has to be followed on the same thread by unlockStdMutex,
// with waitForCondition allowed in between.
void lockStdMutexOff()
{
    g_stdMutex.lock();
}
void unlockStdMutex()
{
    g_stdMutex.unlock();
}
// Waits once, with the lock taken off the audio thread (its wait is the
// only blocking call here: the wait takes the lock back inside itself).
void waitForCondition()
{
    // Adopting takes over the mutex that lockStdMutexOff left locked; locking here instead would
    // add a second blocking call to the count.
    std::unique_lock<std::mutex> lock(g_stdMutex, std::adopt_lock);
    // Nobody notifies this condition, so the short timeout is what ends the wait. Whether it timed
    // out does not matter, only that the wait was counted once.
    g_condition.wait_for(lock, std::chrono::microseconds(1));
    // Lets go of ownership without unlocking. Otherwise the destructor would unlock here and
    // unlockStdMutex would unlock a mutex that is no longer held.
    lock.release();
}
void swapEventQueue()
{
    g_queue->swap();
}

// Each row has to leave no heap block or lock behind, because the rows share the same globals and
// each runs twice. Where `act` is itself the release, as for AM_FREE, `before` supplies the block
// and `after` does nothing.
const Plant kPlants[] = {
    {"AM_MALLOC", nothing, trackedMalloc, trackedFree, 1, 0, 1},
    {"AM_FREE", trackedMalloc, trackedFree, nothing, 0, 1, 1},
    {"operator new", nothing, plainNew, plainDelete, 1, 0, 0},
    {"operator delete", plainNew, plainDelete, nothing, 0, 1, 0},
    {"Mutex::lock", nothing, lockMutex, nothing, 0, 0, 1},
    {"RecursiveMutex::lock", nothing, lockRecursiveMutex, nothing, 0, 0, 1},
    // try_lock never waits: the one form the audio thread may use.
    {"Mutex::try_lock", nothing, tryLockMutex, nothing, 0, 0, 0},
    {"std::malloc", nothing, rawMalloc, rawFree, 1, 0, 0},
    {"std::free", rawMalloc, rawFree, nothing, 0, 1, 0},
    {"std::calloc", nothing, rawCalloc, rawFree, 1, 0, 0},
    {"std::realloc", rawMalloc, rawRealloc, rawFree, 1, 1, 0},
    {"posix_memalign", nothing, rawPosixMemalign, rawFree, 1, 0, 0},
    {"std::aligned_alloc", nothing, rawAlignedAlloc, rawFree, 1, 0, 0},
    {"std::mutex::lock", nothing, lockStdMutex, nothing, 0, 0, 1},
    {"pthread_mutex_lock", nothing, lockPosixMutex, nothing, 0, 0, 1},
    {"std::shared_mutex shared lock", nothing, lockSharedMutex, nothing, 0, 0, 1},
    {"std::condition_variable::wait_for", lockStdMutexOff, waitForCondition, unlockStdMutex, 0, 0,
     1},
    {"std::mutex::try_lock", nothing, tryLockStdMutex, nothing, 0, 0, 0},
    // The event queue's spin flag never waits on the system.
    {"AM_EventQueue::swap", nothing, swapEventQueue, nothing, 0, 0, 0},
};

TEST(RenderGuard, CountsEachFaultOnARenderingThreadAndNothingElsewhere)
{
    for (const Plant& plant : kPlants)
    {
        SCOPED_TRACE(plant.name);
        {
            // Lives in its own block so that this expectation has ended before the second one
            // below begins.
            qxr_test::ExpectedRenderFaults planted;
            plant.before();
            {
                // Only `act` falls inside the scope. In the std::free row, for example, the malloc
                // before it goes uncounted and the result is 0 allocations, 1 release.
                AM_STD::AudioThreadScope audio;
                plant.act();
            }
            plant.after();
            EXPECT_EQ(planted.count(AudioThreadFault::allocation), plant.allocations);
            EXPECT_EQ(planted.count(AudioThreadFault::release), plant.releases);
            EXPECT_EQ(planted.count(AudioThreadFault::blockingLock), plant.locks);
        }
        // The same three steps without an audio scope: every count has to stay zero, which shows
        // that the guard depends on the thread's state and not on the call.
        qxr_test::ExpectedRenderFaults offTheAudioThread;
        plant.before();
        plant.act();
        plant.after();
        for (const AudioThreadFault fault :
             {AudioThreadFault::allocation, AudioThreadFault::release,
              AudioThreadFault::blockingLock})
            EXPECT_EQ(offTheAudioThread.count(fault), 0u);
    }
}

// Planted faults for the test below, which runs them in a child process;
// they fail when run, so they stay disabled here.
TEST(RenderGuardPlanted, DISABLED_AllocatesOnAnotherRenderingThread)
{
    void* block = nullptr;
    // The scope opens inside the new thread, so starting the thread is not counted, while the
    // fault arises on a thread other than the one running the test.
    std::thread(
        [&]()
        {
            AM_STD::AudioThreadScope audio;
            block = AM_MALLOC(32);
        })
        .join();
    // Runs after the join and outside the scope, which is why the expected report says free 0
    // time(s).
    AM_FREE(block);
}

TEST(RenderGuardPlanted, DISABLED_TakesALockWhileRendering)
{
    AM_STD::AudioThreadScope audio;
    lockRecursiveMutex();
}

TEST(RenderGuardPlanted, DISABLED_MallocsAndFreesWhileRendering)
{
    AM_STD::AudioThreadScope audio;
    rawMalloc();
    rawFree();
}

TEST(RenderGuardPlanted, DISABLED_LocksAStdMutexWhileRendering)
{
    AM_STD::AudioThreadScope audio;
    lockStdMutex();
}

TEST(RenderGuardPlanted, DISABLED_AllocatesOnPurposeUnderAnExpectation)
{
    // Declared before the scope, so it is destroyed after it and covers the whole time on the
    // audio thread. One lock, one allocation and one release then leave the test passing.
    qxr_test::ExpectedRenderFaults planted;
    AM_STD::AudioThreadScope audio;
    lockMutex();
    plainNew();
    plainDelete();
}

TEST(RenderGuard, FailsEveryTestWhoseRenderingThreadFaulted)
{
    const struct
    {
        const char* test;
        bool fails;
        // Part of the failure text to look for; null in the passing row, where the loop moves on
        // before reading it.
        const char* report;
    } rows[] = {
        {"DISABLED_AllocatesOnAnotherRenderingThread", true,
         "allocate 1 time(s), free 0 time(s) and take a blocking lock 1 time(s); the first: a "
         "rendering thread allocated at "},
        {"DISABLED_TakesALockWhileRendering", true,
         "allocate 0 time(s), free 0 time(s) and take a blocking lock 1 time(s)"},
        {"DISABLED_MallocsAndFreesWhileRendering", true,
         "allocate 1 time(s), free 1 time(s) and take a blocking lock 0 time(s)"},
        {"DISABLED_LocksAStdMutexWhileRendering", true,
         "allocate 0 time(s), free 0 time(s) and take a blocking lock 1 time(s)"},
        {"DISABLED_AllocatesOnPurposeUnderAnExpectation", false, nullptr},
    };
    // The test starts its own executable again, so the planted failures count against the child
    // process and not this one.
    const std::string program = qxr_test::ownProgram();
    ASSERT_FALSE(program.empty());
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.test);
        // Both flags are needed: the filter picks the single planted test, and without the other
        // one gtest would skip it as disabled and the child would report success.
        const qxr_test::ProcessResult run =
            qxr_test::runProcess(program,
                                 {"--gtest_also_run_disabled_tests",
                                  std::string("--gtest_filter=RenderGuardPlanted.") + row.test},
                                 {});
        if (!row.fails)
        {
            EXPECT_EQ(run.status, 0) << run.out;
            continue;
        }
        // Exactly 1 is what gtest's run returns for failed tests; a merely nonzero check would
        // also accept a child that ended some other way.
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_THAT(run.out, testing::HasSubstr(row.report));
        EXPECT_THAT(run.out, testing::HasSubstr("[  FAILED  ] RenderGuardPlanted."));
        // The guard also has to speak on the error stream, apart from the gtest report on standard
        // output.
        EXPECT_THAT(run.err, testing::HasSubstr("render guard: a rendering thread"));
    }
}

} // namespace
