// End-to-end checks of the render frame, each in a fresh process: the chunk
// lines of a sequence of host blocks, the rendered stream 16 samples late in
// the written file, the gain ramp between two levels, and the traces of the
// first renders of a process.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Joined to the macro at compile time as adjacent string literals, so QXR_TEST_BIN_DIR has to
// expand to a quoted path.
const char* const kProbe = QXR_TEST_BIN_DIR "/render_probe";

// The search resumes one character past each hit, not past the whole match, so overlapping
// occurrences count too.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(RenderEndToEnd, BlocksPrintTheirChunksAndTheFileIsSixteenSamplesLate)
{
    qxr_test::TempDir dir;
    const std::string out = dir.file("out.raw");
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(kProbe, {"render", "--blocks", "512,100,100,8", "--out", out}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    // After each block in + out stays 16. The first 100 samples fill six blocks of 16 (96) and
    // leave 4 waiting; the next 100 make 104, which leaves 8; the last 8 complete one more block
    // of 16.
    EXPECT_EQ(result.out, "512: 64x8 in=0 out=16\n"
                          "100: 64,32 in=4 out=12\n"
                          "100: 64,32 in=8 out=8\n"
                          "8: 16 in=0 out=16\n");
    const std::string raw = qxr_test::readFile(out);
    ASSERT_EQ(raw.size(), sizeof(float) * 720);
    std::vector<float> samples(720);
    std::memcpy(samples.data(), raw.data(), raw.size());
    // Whole numbers this small are exact in a float, so plain equality holds: sample 16 must be 0
    // and sample 719 must be 703.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], i < 16 ? 0.0f : static_cast<float>(i - 16)) << "sample " << i;
}

TEST(RenderEndToEnd, GainRampsFromTheOldLevelToTheNewOne)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(kProbe, {"gain", "--from", "100", "--to", "50", "--block", "64"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    // Block 2 falls by 0.5 / 64 = 0.0078125 a sample. The first sample already has one step taken,
    // giving 0.9921875, and the 64th lands exactly on 0.5, where block 3 stays.
    EXPECT_EQ(result.out, "block 1: first 0 last 1 min 0 max 1\n"
                          "block 2: first 0.9921875 last 0.5 min 0.5 max 0.9921875\n"
                          "block 3: first 0.5 last 0.5 min 0.5 max 0.5\n");
}

TEST(RenderEndToEnd, OnlyTheFirstNineteenRendersOfAProcessAreTraced)
{
    const qxr_test::ProcessResult result =
        qxr_test::runProcess(kProbe, {"render", "--blocks", "512,100,100,8", "--repeat", "7"}, {});
    ASSERT_EQ(result.status, 0) << result.err;
    // Four blocks repeated seven times make 28 renders, each printing its line although the traces
    // stop at 19.
    EXPECT_EQ(countOf(result.out, "\n"), 28u);
    EXPECT_EQ(countOf(result.err, "AM_MultiChannelRenderer::render "), 19u);
    // The 512 block is render 1, 5, 9, 13 and 17 of the 19 traced ones, hence five.
    EXPECT_EQ(countOf(result.err, "AM_MultiChannelRenderer::render 512\n"), 5u);
    EXPECT_EQ(countOf(result.err, "post everything inLatencyCounter"), 19u);
    EXPECT_NE(result.err.find("start inLatencyCounter 0 outLatencyCounter 16"), std::string::npos);
    EXPECT_NE(result.err.find("copyBuffers AudioOutBuffers + 0 to output + 0, numsamples 64"),
              std::string::npos);
    EXPECT_NE(result.err.find("copyBuffers outLatency + 0 to output + 0, numsamples 16"),
              std::string::npos);
    EXPECT_NE(result.err.find("copyBuffers AudioOutBuffers + 48 to outLatency + 0, numsamples 16"),
              std::string::npos);
    // The 12 is what the first block of 100 leaves ready, the same out=12 as in its chunk line.
    EXPECT_NE(result.err.find("numSamplesReadyForOutputLatency 12"), std::string::npos);
}

} // namespace
