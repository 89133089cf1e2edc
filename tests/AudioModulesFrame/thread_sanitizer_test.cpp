// The ThreadSanitizer stage itself: in a ThreadSanitizer build a planted
// data race must be reported and fail the test that makes it.
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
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

// The runtime reads the test binaries' suppressions from a dynamic symbol:
// a hidden one is never found, and the suppressed reports fail the stage at
// random (glibc's time-zone re-read).
TEST(ThreadSanitizerStage, TheRuntimeFindsTheSuppressions)
{
#ifndef __SANITIZE_THREAD__
    GTEST_SKIP() << "not a ThreadSanitizer build (tools/test runs this in build/tsan)";
#endif
    using Suppressions = const char* (*)();
    const auto suppressions =
        reinterpret_cast<Suppressions>(dlsym(RTLD_DEFAULT, "__tsan_default_suppressions"));
    ASSERT_NE(suppressions, nullptr);
    // The runtime's own weak default answers none.
    const char* text = suppressions();
    ASSERT_NE(text, nullptr) << "the test binary's suppressions are not a dynamic symbol";
    EXPECT_NE(std::strstr(text, "race:tzset_internal"), nullptr);
}

} // namespace
