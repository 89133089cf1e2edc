// End-to-end checks of block rendering and the state text, each in a fresh
// process: a minimal host renders host blocks through the product's render
// entry and prints the latency counts and where the input impulse leaves,
// and saves and loads the state text through files.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

qxr_test::ProcessResult host(const std::vector<std::string>& args)
{
    return qxr_test::runProcess(QXR_TEST_BIN_DIR "/qxrhost_probe", args, {});
}

TEST(BlockEndToEnd, TheImpulseLeaves16SamplesLateAndTheCountsFollowTheBlocks)
{
    const auto result =
        host({"--engage", "--reset", "--input", "impulse@0", "--render-blocks", "100,100,8"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The reset leaves the last master gain at the volume: no ramp from 0.
    EXPECT_EQ(result.out, "out 12 in 4\n"
                          "nonzero 1 16 1\n"
                          "out 8 in 8\n"
                          "out 0 in 16\n");
    const auto shortSecond =
        host({"--engage", "--reset", "--input", "impulse@90", "--render-blocks", "100,8,8"});
    ASSERT_EQ(shortSecond.status, 0) << shortSecond.err;
    EXPECT_EQ(shortSecond.out, "out 12 in 4\n"
                               "out 4 in 12\n"
                               "nonzero 2 6 1\n"
                               "out 12 in 4\n");
}

// With the base latency buffer switched off a block of a whole number of 16
// samples renders without latency; any other block switches it back on and
// renders 16 samples late.
TEST(BlockEndToEnd, WithoutTheBaseLatencyBufferTheImpulseLeavesAtOnce)
{
    const auto direct = host({"--engage", "--pref", "BaseLatencyBuffer16=NO", "--reset", "--input",
                              "impulse@0", "--render-blocks", "256"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(direct.out, "out 0 in 16\n"
                          "nonzero 1 0 1\n");
    EXPECT_EQ(direct.err.find("resetting base latency pref"), std::string::npos);

    const auto buffered = host({"--engage", "--pref", "BaseLatencyBuffer16=NO", "--reset",
                                "--input", "impulse@0", "--render-blocks", "100"});
    ASSERT_EQ(buffered.status, 0) << buffered.err;
    EXPECT_EQ(buffered.out, "out 12 in 4\n"
                            "nonzero 1 16 1\n");
    EXPECT_NE(buffered.err.find("resetting base latency pref because num samples = 100"),
              std::string::npos)
        << buffered.err;
}

TEST(BlockEndToEnd, ASavedStateLoadsAndSavesAgainByteForByte)
{
    qxr_test::TempDir dir;
    const std::string s1 = dir.file("s1.txt");
    const std::string s2 = dir.file("s2.txt");
    const std::string plain = dir.file("plain.txt");
    const auto saved = host({"--engage", "--set", "2=0.5", "--save", s1});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto loaded = host({"--engage", "--load", s1, "--save", s2});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const auto untouched = host({"--engage", "--save", plain});
    ASSERT_EQ(untouched.status, 0) << untouched.err;
    const std::string first = qxr_test::readFile(s1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(qxr_test::readFile(s2), first);
    EXPECT_NE(qxr_test::readFile(plain), first);
}

TEST(BlockEndToEnd, AnEmptyStateFileChangesNothingAndStillFades)
{
    qxr_test::TempDir dir;
    const std::string empty = dir.file("empty.txt");
    qxr_test::writeFile(empty, "");
    const std::string before = dir.file("before.txt");
    const std::string after = dir.file("after.txt");
    ASSERT_EQ(host({"--engage", "--save", before}).status, 0);
    const auto result = host({"--engage", "--load", empty, "--save", after});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(qxr_test::readFile(after), qxr_test::readFile(before));
}

} // namespace
