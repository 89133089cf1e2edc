// The ThreadSanitizer stage itself: in a ThreadSanitizer build a planted
// data race must be reported and fail the test that makes it.
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{

int g_plantedCounter = 0;

// The planted fault, run by the test below in a child process; it fails
// when run under ThreadSanitizer, so it stays disabled here.
TEST(ThreadSanitizerPlanted, DISABLED_TwoThreadsWriteOneCounter)
{
    std::thread other([] { ++g_plantedCounter; });
    ++g_plantedCounter;
    other.join();
}

TEST(ThreadSanitizerStage, ReportsAPlantedRace)
{
#ifndef __SANITIZE_THREAD__
    GTEST_SKIP() << "not a ThreadSanitizer build (tools/test runs this in build/tsan)";
#endif
    const std::string program = qxr_test::ownProgram();
    ASSERT_FALSE(program.empty());
    const qxr_test::ProcessResult run = qxr_test::runProcess(
        program,
        {"--gtest_also_run_disabled_tests",
         "--gtest_filter=ThreadSanitizerPlanted.DISABLED_TwoThreadsWriteOneCounter"},
        {"TSAN_OPTIONS=halt_on_error=1"});
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_THAT(run.err, testing::HasSubstr("WARNING: ThreadSanitizer: data race"));
}

} // namespace
