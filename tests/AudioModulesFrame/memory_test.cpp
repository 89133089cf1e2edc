// The tracked allocator (layout, record, log texts, teardown, threads) and the
// float check.
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using qxr_test::LogCapture;

TEST(TrackedMalloc, UserAddressesAreAlignedAndWholeAreaIsUsable)
{
    // The file's base name and the line text take up room in the block, so names and line numbers
    // of different lengths would shift the user area if the allocator did not pad. The line texts
    // here are 1, 5, 2 and 9 characters long.
    const char* files[] = {"a.cpp", "/src/AudioModulesFrame/AM_View_SomeRatherLongControlName.cpp",
                           "", "C:\\src\\x"};
    const int lines[] = {1, 12345, -7, 100000000};
    // Sizes just below, at and just above 16 show that the requested size does not disturb the
    // 16-byte alignment either.
    const size_t sizes[] = {1, 7, 15, 16, 17, 100, 4096};
    for (const char* file : files)
        for (const int line : lines)
            for (const size_t size : sizes)
            {
                auto* block = static_cast<unsigned char*>(AM_STD::trackedMalloc(size, file, line));
                ASSERT_NE(block, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u)
                    << file << " " << line << " " << size;
                // The sanitizer catches a user area that outgrows the reservation.
                std::memset(block, 0xA5, size);
                AM_STD::trackedFree(block, file, line);
            }
}

TEST(TrackedMalloc, ReservationIsSizePlus60PlusTagLengths)
{
    struct Case
    {
        const char* file;
        int line;
        size_t size;
        size_t tagLengths; // base name + line text
    };
    const Case cases[] = {
        {"/src/dir/Knob.cpp", 42, 100, 8 + 2},
        {"C:\\src\\win\\a.cpp", 7, 1, 5 + 1},
        {"mixed/dir\\Fader.cpp", 12345, 33, 9 + 5},
        {"plain.cpp", -1, 4096, 9 + 2},
        {"/trailing/", 3, 8, 0 + 1},
    };
    for (const Case& c : cases)
    {
        // The statistics cover the whole process and the byte counts keep growing, so each case
        // compares snapshots taken around its own calls instead of absolute values.
        const AM_STD::MemoryStats before = AM_STD::memoryStats();
        void* block = AM_STD::trackedMalloc(c.size, c.file, c.line);
        const AM_STD::MemoryStats during = AM_STD::memoryStats();
        AM_STD::trackedFree(block, c.file, c.line);
        const AM_STD::MemoryStats after = AM_STD::memoryStats();

        const uint64_t reservation = c.size + 60 + c.tagLengths;
        EXPECT_EQ(during.bytesRequested - before.bytesRequested, c.size) << c.file;
        EXPECT_EQ(during.bytesReserved - before.bytesReserved, reservation) << c.file;
        // trackedFree gets no size from the caller, yet it has to book exactly the amount that was
        // reserved, or the reserved and released totals would drift apart.
        EXPECT_EQ(after.bytesReleased - during.bytesReleased, reservation) << c.file;
        EXPECT_EQ(during.outstandingBlocks, before.outstandingBlocks + 1);
        EXPECT_EQ(after.outstandingBlocks, before.outstandingBlocks);
    }
}

TEST(TrackedMalloc, ZeroBytesAndNullFreesAreLoggedAndIgnored)
{
    LogCapture log;
    const AM_STD::MemoryStats before = AM_STD::memoryStats();
    EXPECT_EQ(AM_STD::trackedMalloc(0, "/src/x.cpp", 12), nullptr);
    AM_STD::trackedFree(nullptr, "/src/y.cpp", 34);
    const AM_STD::MemoryStats after = AM_STD::memoryStats();
    // These two messages carry the full path as passed in, not the base name, and they separate
    // path and line differently. The texts are compared exactly, so a change of spacing or wording
    // fails here.
    EXPECT_EQ(log.text(), "Allocating 0 bytes in /src/x.cpp - 12\nfreeing NULL in /src/y.cpp 34\n");
    EXPECT_EQ(after.outstandingBlocks, before.outstandingBlocks);
    // Neither call may touch a counter: a request for 0 bytes is no allocation and a null pointer
    // is no free. Counting them would spoil the "allocations vs freed" line logged at teardown.
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.frees, before.frees);
    EXPECT_EQ(after.bytesRequested, before.bytesRequested);
}

TEST(TrackedMalloc, FreedBlockLeavesOccupiedCountAndCursorOnItsSlot)
{
    LogCapture log;
    void* warmUp = AM_STD::trackedMalloc(8, __FILE__, __LINE__); // activates the record
    const AM_STD::MemoryStats before = AM_STD::memoryStats();
    void* block = AM_STD::trackedMalloc(24, __FILE__, __LINE__);
    const AM_STD::MemoryStats during = AM_STD::memoryStats();
    AM_STD::trackedFree(block, __FILE__, __LINE__);
    const AM_STD::MemoryStats after = AM_STD::memoryStats();

    EXPECT_TRUE(during.active);
    EXPECT_EQ(during.occupiedSlots, before.occupiedSlots + 1);
    EXPECT_EQ(after.occupiedSlots, before.occupiedSlots);
    // The free empties the slot but leaves the cursor where the allocation put it.
    EXPECT_EQ(after.cursor, during.cursor);
    EXPECT_EQ(after.allocations, before.allocations + 1);
    EXPECT_EQ(after.frees, before.frees + 1);

    // Blocks freed in the order they were made are found as well.
    void* first = AM_STD::trackedMalloc(8, __FILE__, __LINE__);
    void* second = AM_STD::trackedMalloc(8, __FILE__, __LINE__);
    AM_STD::trackedFree(first, __FILE__, __LINE__);
    AM_STD::trackedFree(second, __FILE__, __LINE__);
    AM_STD::trackedFree(warmUp, __FILE__, __LINE__);
    // The "before" snapshot already included warmUp, and warmUp is now free too, so one slot fewer
    // is occupied than then.
    EXPECT_EQ(AM_STD::memoryStats().occupiedSlots, before.occupiedSlots - 1);
    // An empty log means that each free found its block in the record; a miss would have logged
    // "free on non-existant memory block".
    EXPECT_EQ(log.text(), "");
}

TEST(TrackedMalloc, FullTableLosesTrackButFreeStillReleases)
{
    std::vector<void*> blocks;
    // This allocation comes before the occupied slots are counted, so that the record is active
    // and the number of missing blocks is right even when this test runs alone.
    void* first = AM_STD::trackedMalloc(1, "/src/fill.cpp", 1);
    blocks.push_back(first);
    const int missing = AM_MemoryRecord::kSlots - AM_STD::memoryStats().occupiedSlots;
    for (int i = 0; i < missing; ++i)
        blocks.push_back(AM_STD::trackedMalloc(1, "/src/fill.cpp", 1));
    ASSERT_EQ(AM_STD::memoryStats().occupiedSlots, AM_MemoryRecord::kSlots);

    const AM_STD::MemoryStats before = AM_STD::memoryStats();
    // With no slot left the allocation still succeeds and is counted; it just gets no entry. That
    // is why outstandingBlocks rises while occupiedSlots stays at kSlots.
    void* untracked = AM_STD::trackedMalloc(64, "/src/full.cpp", 2);
    const AM_STD::MemoryStats during = AM_STD::memoryStats();
    EXPECT_EQ(during.occupiedSlots, AM_MemoryRecord::kSlots);
    EXPECT_EQ(during.allocations, before.allocations + 1);
    EXPECT_EQ(during.outstandingBlocks, before.outstandingBlocks + 1);

    LogCapture log;
    AM_STD::trackedFree(untracked, "/src/full.cpp", 3);
    const AM_STD::MemoryStats after = AM_STD::memoryStats();
    EXPECT_EQ(log.text(), "free on non-existant memory block /src/full.cpp\n");
    // The amount is right although no slot knows this block, so the release does not depend on the
    // table: 64 + 60 + 8 for "full.cpp" + 1 for the line digit = 133 bytes.
    EXPECT_EQ(after.bytesReleased - during.bytesReleased, 64u + 60 + 8 + 1);
    EXPECT_EQ(after.occupiedSlots, AM_MemoryRecord::kSlots);
    EXPECT_EQ(after.outstandingBlocks, before.outstandingBlocks);

    log.clear();
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        AM_STD::trackedFree(*it, "/src/fill.cpp", 4);
    EXPECT_EQ(log.text(), "");
    // The loop freed "first" and the "missing" fillers, which leaves the slots that were taken
    // before the test. If "first" was the sole entry, missing is kSlots - 1 and the result is 0.
    EXPECT_EQ(AM_STD::memoryStats().occupiedSlots, AM_MemoryRecord::kSlots - missing - 1);
}

TEST(TrackedMalloc, ImpossibleSizeAssertsOutOfMemory)
{
    LogCapture log;
    const AM_STD::MemoryStats before = AM_STD::memoryStats();
    // The reservation of these sizes would wrap around.
    for (const size_t size :
         {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() - 60})
    {
        try
        {
            // Both sizes overflow at a different step. The maximum wraps as soon as anything is
            // added; the maximum - 60 just reaches the maximum with the fixed 60 bytes and wraps
            // with the 9 tag characters of "huge.cpp" and "1". An unchecked sum would then reserve
            // a handful of bytes for a huge request.
            AM_STD::trackedMalloc(size, "/src/huge.cpp", 1);
            ADD_FAILURE() << "no assertion for " << size;
        }
        catch (const char* text)
        {
            // The assertion is thrown as a plain C string, so the handler has to catch const
            // char*; a std::exception handler would miss it.
            const std::string t = text;
            // rfind with position 0 can match at the very start only, so this is a "starts with"
            // test. The middle of the text, which depends on where the assertion stands, is left
            // unchecked.
            EXPECT_EQ(t.rfind("Assert failed at ", 0), 0u) << t;
            EXPECT_TRUE(t.ends_with(": \"Out of Memory?\"")) << t;
        }
    }
    const AM_STD::MemoryStats after = AM_STD::memoryStats();
    // The assertion has to fire before anything is booked, otherwise the refused request would
    // count as a block that nobody can free.
    EXPECT_EQ(after.outstandingBlocks, before.outstandingBlocks);
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.bytesRequested, before.bytesRequested);
    EXPECT_TRUE(log.contains("Out of Memory?"));
}

TEST(TrackedMalloc, ExhaustedHeapAssertsOutOfMemory)
{
    // The sanitizers' allocators must answer an impossible request with null.
    const auto result = qxr_test::runProcess(
        QXR_TEST_BIN_DIR "/memory_probe", {"huge"},
        {"ASAN_OPTIONS=allocator_may_return_null=1", "TSAN_OPTIONS=allocator_may_return_null=1"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The probe exits with 0 and prints "caught:" in front of the text, so the assertion arrived
    // as an exception the caller could handle and did not end the process.
    EXPECT_EQ(result.out.rfind("caught:Assert failed at ", 0), 0u) << result.out;
    EXPECT_NE(result.out.find(": \"Out of Memory?\""), std::string::npos) << result.out;
}

TEST(TrackedMalloc, ConcurrentCallsKeepTheRecordConsistent)
{
    LogCapture log;
    const AM_STD::MemoryStats before = AM_STD::memoryStats();
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    // The line number i grows from one to four digits, so the reservations change
                    // size during the run, and the size 16 + t differs between the threads.
                    void* a = AM_STD::trackedMalloc(16 + t, "/src/worker.cpp", t);
                    void* b = AM_STD::trackedMalloc(32, "/src/worker.cpp", i);
                    // Free out of order now and then, so that searches cross
                    // the other threads' slots.
                    if (i % 3)
                    {
                        // Two rounds out of three free the older block first; the rounds with i
                        // divisible by 3 free the newer one first.
                        AM_STD::trackedFree(a, "/src/worker.cpp", 1);
                        AM_STD::trackedFree(b, "/src/worker.cpp", 2);
                    }
                    else
                    {
                        AM_STD::trackedFree(b, "/src/worker.cpp", 2);
                        AM_STD::trackedFree(a, "/src/worker.cpp", 1);
                    }
                }
            });
    for (auto& thread : threads)
        thread.join();

    // The totals are read after the joins, when no worker can change them any more. Four threads
    // with 3000 rounds of two blocks make 24000 allocations and as many frees; a lost update in
    // either counter would show as a smaller difference.
    const AM_STD::MemoryStats after = AM_STD::memoryStats();
    EXPECT_EQ(after.outstandingBlocks, before.outstandingBlocks);
    EXPECT_EQ(after.occupiedSlots, before.occupiedSlots);
    EXPECT_EQ(after.allocations - before.allocations, 2 * kThreads * kRounds);
    EXPECT_EQ(after.frees - before.frees, 2 * kThreads * kRounds);
    EXPECT_EQ(after.bytesReserved - before.bytesReserved,
              after.bytesReleased - before.bytesReleased);
    // A free that missed its slot because of another thread would have logged a message here.
    EXPECT_EQ(log.text(), "");
}

// Runs in a forked child: exits 0 when the scenario's check found nothing,
// else 1 with the finding on standard error.
[[noreturn]] void finishChild(const std::string& failure)
{
    if (!failure.empty())
        std::fputs(failure.c_str(), stderr);
    std::fflush(stderr);
    // _Exit runs neither static destructors nor atexit handlers, so nothing the child inherited
    // from the test program runs or logs after the check. It need not flush streams, hence the
    // explicit fflush before it.
    std::_Exit(failure.empty() ? 0 : 1);
}

// The late-free rule counts every tracked block still out, so the scenario
// runs in a process of its own (a forked child would inherit the blocks other
// tests' statics hold).
TEST(MemoryTeardown, LogsClosingLineThenLateFreesByTheirRule)
{
    const auto result = qxr_test::runProcess(QXR_TEST_BIN_DIR "/memory_probe", {"late"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string& err = result.err;
    // 202 allocations (201 kept, one freed at once), one free.
    EXPECT_NE(err.find("AM_MemoryRecord closing down with 202 allocations vs 1 freed\n"
                       "active after closeDown: 0\n"),
              std::string::npos)
        << err;
    // What the record logged at each free, by the number of blocks left.
    std::map<int, std::string> loggedAt;
    std::map<int, std::string> addressAt;
    // Stays -1 until the first "block" line, so the closing lines above it are not credited to any
    // free.
    int left = -1;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line) && line.rfind("frees: ", 0) != 0;)
    {
        if (line.rfind("block ", 0) == 0)
        {
            std::istringstream fields(line.substr(6));
            // The left side of >> is evaluated before the right one since C++17, so addressAt is
            // indexed with the number just read. "block 4 <address>" sets left to 4 and stores the
            // address under 4; the log lines that follow go to the same key.
            fields >> left >> addressAt[left];
        }
        else if (left >= 0)
            loggedAt[left] += line + "\n";
    }
    // A late free's message holds the number of blocks still out, the block's address, and the
    // base name and line of its tag.
    EXPECT_EQ(loggedAt[4], "4 late free " + addressAt[4] + " - Late.cpp-77\n");
    EXPECT_EQ(loggedAt[0], "0 allocations left, all memory purged.\n");
    std::set<int> logged;
    // The key is the count the probe announced, while the number inserted is the one the record
    // printed at the start of its message. The entry for 0 is the "all memory purged" line and is
    // left out.
    for (const auto& [blocksLeft, text] : loggedAt)
        if (blocksLeft > 0)
            logged.insert(std::atoi(text.c_str()));
    // With 201 blocks kept, the first late free leaves 200. Within that range the rule logs the
    // hundreds, the tens below 100, and each of the last four: 190 and 7 stay silent, 200, 90 and
    // 3 are logged.
    const std::set<int> expected = {200, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 4, 3, 2, 1};
    EXPECT_EQ(logged, expected) << err;
    // Late frees are not counted as frees.
    EXPECT_NE(err.find("frees: 1\n"), std::string::npos) << err;
}

// Returns an empty string when all checks pass, else the first finding. It closes the record of
// the process it runs in, so it has to run in a child: in the test program itself, the later tests
// would lose track of their blocks.
std::string reactivationScenario()
{
    LogCapture log;
    void* before = AM_STD::trackedMalloc(8, "/src/old.cpp", 1);
    AM_MemoryRecord::closeDown();
    void* after = AM_STD::trackedMalloc(8, "/src/new.cpp", 2);
    const AM_STD::MemoryStats stats = AM_STD::memoryStats();
    // The numbers describe the new record alone: one slot and one allocation for "after", and
    // nothing carried over from "before".
    if (!stats.active || stats.occupiedSlots != 1 || stats.allocations != 1 || stats.frees != 0)
        return "record not restarted empty";
    log.clear();
    // The new table does not know blocks from before the teardown.
    AM_STD::trackedFree(before, "/src/old.cpp", 3);
    if (log.text() != "free on non-existant memory block /src/old.cpp\n")
        return "old block: " + log.text();
    log.clear();
    AM_STD::trackedFree(after, "/src/new.cpp", 4);
    if (!log.text().empty())
        return "new block: " + log.text();
    if (AM_STD::memoryStats().occupiedSlots != 0)
        return "slot of the new block not cleared";
    return {};
}

TEST(MemoryTeardown, AllocationAfterTeardownRestartsAnEmptyRecord)
{
    // EXPECT_EXIT evaluates its statement in a child process. A finding makes finishChild exit
    // with 1, which fails the predicate, and the finding itself is written to standard error.
    EXPECT_EXIT(finishChild(reactivationScenario()), testing::ExitedWithCode(0), "");
}

TEST(MemoryTeardown, UnloadClosesTheRecordBeforeLaterExitTimeFrees)
{
    const auto result = qxr_test::runProcess(QXR_TEST_BIN_DIR "/memory_probe", {"unload"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string& err = result.err;
    // Three allocations against one free leave two blocks out at closing. The first late free
    // leaves 1 and is logged as such, the second leaves 0 and logs the purge line.
    const size_t closing = err.find("AM_MemoryRecord closing down with 3 allocations vs 1 freed\n");
    const size_t late = err.find(" late free ");
    const size_t purged = err.find("0 allocations left, all memory purged.\n");
    ASSERT_NE(closing, std::string::npos) << err;
    ASSERT_NE(late, std::string::npos) << err;
    ASSERT_NE(purged, std::string::npos) << err;
    EXPECT_LT(closing, late);
    EXPECT_LT(late, purged);
    // "late" is the position of the space in front of the word, so the character before it is the
    // last digit of the number of blocks left.
    EXPECT_EQ(err.substr(late - 1, 1), "1") << err;
    EXPECT_NE(err.find(" - Probe.cpp-5\n", late), std::string::npos) << err;
}

TEST(TestFloat, ClassifiesByBitsAndLogsWhatItFinds)
{
    struct Case
    {
        float value;
        const char* context;
        int result;
        const char* logged;
    };
    // Both zeros have no mantissa bits and pass silently, while 1e-40 lies below the smallest
    // normal float (about 1.18e-38) and is logged, yet still returns 0. A null context silences
    // the messages for big values, infinities and NaN but not the denormal one, which prints
    // "NULL" instead. Infinity returns 1, not the 3 of a big finite value.
    const Case cases[] = {
        {-0.0f, "ctx", 0, ""},
        {0.0f, nullptr, 0, ""},
        {1.0f, "ctx", 0, ""},
        {100000.0f, "ctx", 0, ""},
        {1e-40f, "ctx", 0, "test_Float denormal at check ctx\n"},
        {-1e-40f, nullptr, 0, "test_Float denormal at check NULL\n"},
        {200000.0f, "ctx", 3, "test_Float BIGZAHL at 200000.000000 - ctx\n"},
        {-200000.0f, "ctx", 3, "test_Float BIGZAHL at -200000.000000 - ctx\n"},
        {200000.0f, nullptr, 3, ""},
        {INFINITY, "ctx", 1, "test_Float infinity at check ctx\n"},
        {-INFINITY, nullptr, 1, ""},
        {NAN, "ctx", 2, "test_Float NaN at check ctx\n"},
        {NAN, nullptr, 2, ""},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps one case's message out of the next comparison.
        LogCapture log;
        EXPECT_EQ(AM_STD::testFloat(c.value, c.context), c.result) << c.value;
        EXPECT_EQ(log.text(), c.logged) << c.value;
    }
}

} // namespace
