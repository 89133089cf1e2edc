// Every test program runs in a private home of its own. A test program that
// a test runs as a child (planted tests) may end without removing its home;
// that home lies inside the parent's, so the parent's removal takes it.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Run only as a child: prints its home and leaves by exit, past the removal
// at the end of the test program's main.
TEST(TestHomePlanted, DISABLED_LeavesByExit)
{
    std::printf("home=%s\n", std::getenv("HOME"));
    std::fflush(stdout);
    std::exit(3);
}

TEST(TestHome, AChildThatLeavesByExitLeavesItsHomeInsideItsParents)
{
    // The program's own home, which main made: a test before this one in
    // the same run may have pointed HOME elsewhere.
    const char* own = std::getenv("QXR_TEST_HOME");
    ASSERT_NE(own, nullptr);
    const std::string parent = own;
    const std::string program = qxr_test::ownProgram();
    ASSERT_FALSE(program.empty());
    const qxr_test::ProcessResult run = qxr_test::runProcess(
        program,
        {"--gtest_also_run_disabled_tests", "--gtest_filter=TestHomePlanted.DISABLED_LeavesByExit"},
        {});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    const std::size_t at = run.out.find("home=");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string child = run.out.substr(at + 5, run.out.find('\n', at) - at - 5);
    EXPECT_EQ(std::filesystem::path(child).parent_path(), std::filesystem::path(parent));
    EXPECT_TRUE(std::filesystem::is_directory(child));
    std::error_code ec;
    std::filesystem::remove_all(child, ec);
}

} // namespace
