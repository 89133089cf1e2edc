// The delay line: capacity rounding, length limits with their log line, the
// delayed output across blocks and in place, writes across the ring's end,
// and clearing.
#include "ObjectLibrary/AM_SampleDelay.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{

std::vector<float> ramp(size_t n, float first)
{
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(SampleDelay, CapacityIsAPowerOfTwoOfAtLeastSixteen)
{
    const std::pair<int32_t, int32_t> rows[] = {{-5, 16},     {0, 16},      {16, 16},    {17, 32},
                                                {4095, 4096}, {4096, 4096}, {4097, 8192}};
    for (const auto& [asked, capacity] : rows)
        EXPECT_EQ(AM_SampleDelay(asked).getCapacity(), capacity) << asked;
}

TEST(SampleDelay, LengthsOutsideTheCapacityAreLimitedAndLogged)
{
    AM_SampleDelay line;
    qxr_test::LogCapture log;
    line.set(5000);
    EXPECT_EQ(line.getLength(), 4096);
    EXPECT_EQ(line.getRequestedLength(), 5000);
    EXPECT_TRUE(log.contains("ALERT! sampleDelay::set(): inLen (5000) >= mask (4095)"))
        << log.text();
    line.set(-3);
    EXPECT_EQ(line.getLength(), 0);
    log.clear();
    line.set(4095);
    EXPECT_EQ(line.getLength(), 4095);
    EXPECT_FALSE(log.contains("ALERT!"));
}

TEST(SampleDelay, TheClampedLineDelaysByItsWholeCapacity)
{
    // 5000 on a 4,096-sample line: the impulse leaves 4,096 samples later.
    AM_SampleDelay line(4096);
    line.set(5000);
    std::vector<float> block(4096, 0.0f);
    block[7] = 1.0f;
    line.process(block.data(), block.data(), 4096);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0.0f), 4096);
    line.process(nullptr, block.data(), 4096);
    EXPECT_EQ(block[7], 1.0f);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0.0f), 4095);
}

TEST(SampleDelay, OutputIsTheInputOfLengthSamplesEarlierAcrossBlocksAndInPlace)
{
    AM_SampleDelay line(16);
    line.set(5);
    std::vector<float> first = ramp(4, 1.0f);
    line.write(first.data(), 4);
    // In place: the block's own buffer is input and output.
    std::vector<float> block = ramp(8, 5.0f);
    line.process(block.data(), block.data(), 8);
    EXPECT_EQ(block, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    // A null input feeds silence; a null output only advances the line.
    line.process(nullptr, nullptr, 5);
    std::vector<float> out(6, -1.0f);
    line.process(nullptr, out.data(), 6);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 0, 0, 0}));
    // Length 0 passes the input through.
    line.set(0);
    std::vector<float> now = ramp(3, 9.0f);
    line.process(now.data(), now.data(), 3);
    EXPECT_EQ(now, (std::vector<float>{9, 10, 11}));
}

// Writes of every length from 0 to beyond the capacity, across the ring's
// end and with silence: the line then delays as if the same samples had
// gone through process one block after the other.
TEST(SampleDelay, WritesAcrossTheRingsEndDelayAsProcessedBlocksDo)
{
    for (int32_t blockLength : {0, 1, 5, 15, 16, 17, 31, 40})
    {
        SCOPED_TRACE(blockLength);
        AM_SampleDelay written(16);
        AM_SampleDelay processed(16);
        written.set(16);
        processed.set(16);
        float next = 1.0f;
        for (int32_t block = 0; block < 5; ++block)
        {
            std::vector<float> in = ramp(static_cast<size_t>(blockLength), next);
            next += static_cast<float>(blockLength);
            const float* from = block == 3 ? nullptr : in.data();
            written.write(from, blockLength);
            processed.process(from, nullptr, blockLength);
        }
        std::vector<float> a(16, -1.0f);
        std::vector<float> b(16, -2.0f);
        written.process(nullptr, a.data(), 16);
        processed.process(nullptr, b.data(), 16);
        EXPECT_EQ(a, b);
    }
}

TEST(SampleDelay, ClearForgetsThePast)
{
    AM_SampleDelay line(16);
    line.set(2);
    std::vector<float> in = ramp(4, 1.0f);
    line.write(in.data(), 4);
    line.clear();
    std::vector<float> out(3, -1.0f);
    line.process(in.data(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 1}));
}

} // namespace
