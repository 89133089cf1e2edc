// Compressed image data: the runs of visible pixels a capture makes, their
// byte order, long rows split into runs of at most 65,535 pixels, and a
// seeded round trip.
#include "AM_View/AM_ViewCompressedImageData.h"
#include "TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{

using qxr_test::TestContext;

// A context of one row with the given alphas (colour bytes 1, 2, 3).
std::unique_ptr<TestContext> rowOf(const std::vector<int>& alphas)
{
    // A single row as wide as the list, so the pixel at x starts at byte x * 4 and no stride is
    // needed.
    auto c = std::make_unique<TestContext>(static_cast<int>(alphas.size()), 1);
    for (size_t x = 0; x < alphas.size(); ++x)
    {
        uint8_t* p = c->getPixels() + x * 4;
        p[0] = 1;
        p[1] = 2;
        p[2] = 3;
        p[3] = static_cast<uint8_t>(alphas[x]);
    }
    return c;
}

TEST(CompressedImage, RunsCoverExactlyTheVisiblePixels)
{
    struct Case
    {
        std::vector<int> alphas;
        std::vector<std::pair<int, int>> runs; // x, length
    };
    // A pixel is visible as soon as its alpha is not 0, so even alpha 1 starts a run. The hidden
    // pixel in {10, 0, 10} splits the row into two runs of length 1.
    const Case cases[] = {{{0, 0, 0}, {}},
                          {{0, 255, 255, 0}, {{1, 2}}},
                          {{0, 0, 9, 9, 9}, {{2, 3}}},
                          {{10, 0, 10}, {{0, 1}, {2, 1}}},
                          {{1, 1, 1, 1}, {{0, 4}}}};
    for (const Case& c : cases)
    {
        const auto context = rowOf(c.alphas);
        AM_ViewCompressedImageData data;
        data.setFromContext(*context);
        // A capture is ready even when it found no visible pixel, as in the first case.
        EXPECT_TRUE(data.ready);
        EXPECT_FALSE(data.drawn);
        ASSERT_EQ(data.runs.size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i)
        {
            EXPECT_EQ(data.runs[i]->x, c.runs[i].first);
            EXPECT_EQ(data.runs[i]->y, 0);
            EXPECT_EQ(data.runs[i]->length, c.runs[i].second);
        }
    }
}

TEST(CompressedImage, RunsStoreRedGreenBlueAlpha)
{
    const auto context = rowOf({4});
    AM_ViewCompressedImageData data;
    data.setFromContext(*context);
    ASSERT_EQ(data.runs.size(), 1u);
    // The context holds 1, 2, 3, 4 in memory and the run holds 3, 2, 1, 4: the first and third
    // bytes change places, alpha stays last.
    const uint8_t* p = data.runs[0]->pixels;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{3, 2, 1, 4}));
}

TEST(CompressedImage, WithoutABufferThereAreNoRunsButTheCaptureIsReady)
{
    // A context without a size has no pixel buffer, so the capture must not read from it.
    TestContext empty;
    AM_ViewCompressedImageData data;
    data.setFromContext(empty);
    EXPECT_TRUE(data.ready);
    EXPECT_TRUE(data.runs.empty());
    // Set by hand, so that clear() has both flags to reset.
    data.drawn = true;
    data.clear();
    EXPECT_FALSE(data.ready);
    EXPECT_FALSE(data.drawn);
    qxr_test::LogCapture log;
    // A run of length 0 is reported in the log and keeps a null pointer, so its pixels must not be
    // read.
    AM_ViewPixelRun nothing(0, 0, nullptr, 0);
    EXPECT_TRUE(log.contains("error: AM_ViewPixelRun::AM_ViewPixelRun -> dataLengthInPixels == 0"));
    EXPECT_EQ(nothing.pixels, nullptr);
}

TEST(CompressedImage, LongStretchesAreSplitIntoRunsOfAtMost65535)
{
    TestContext wide(140000, 1);
    wide.fill(0xFF102030u);
    AM_ViewCompressedImageData data;
    data.setFromContext(wide);
    // 140,000 is 2 * 65,535 + 8,930, which makes three runs. The later ones start exactly where
    // the one before ends, so neighbouring runs may touch when a stretch was split.
    ASSERT_EQ(data.runs.size(), 3u);
    EXPECT_EQ(data.runs[0]->length, 65535);
    EXPECT_EQ(data.runs[1]->x, 65535);
    EXPECT_EQ(data.runs[1]->length, 65535);
    EXPECT_EQ(data.runs[2]->x, 131070);
    EXPECT_EQ(data.runs[2]->length, 140000 - 131070);
    // The last pixel of the last run, at byte 8,929 * 4, shows that the data reaches to the end of
    // the stretch.
    EXPECT_EQ(data.runs[2]->pixels[static_cast<size_t>(data.runs[2]->length - 1) * 4],
              0x10); // red first
}

TEST(CompressedImage, ASeededImageComesBackFromItsRuns)
{
    // A fixed seed gives the same sequence on each platform, so a failure can be repeated.
    std::mt19937 random(1234);
    TestContext context(97, 41);
    for (int i = 0; i < 97 * 41; ++i)
    {
        uint8_t* p = context.getPixels() + static_cast<ptrdiff_t>(i) * 4;
        const bool visible = random() % 3 == 0;
        for (int b = 0; b < 3; ++b)
            p[b] = static_cast<uint8_t>(random());
        // The remainder plus 1 lies between 1 and 255, so a visible pixel can't become hidden by
        // chance. Hidden pixels keep random colours, which the runs must leave out.
        p[3] = visible ? static_cast<uint8_t>(1 + random() % 255) : 0;
    }
    AM_ViewCompressedImageData data;
    data.setFromContext(context);
    // No run writes the hidden pixels, so their alpha has to be 0 from the start.
    TestContext back(97, 41);
    int previousY = -1, previousEnd = 0;
    for (const AM_ViewPixelRun* run : data.runs)
    {
        // Rows top to bottom, runs left to right, separated by a gap.
        if (run->y == previousY)
        {
            // Strictly greater, because touching runs would have been one. This holds only as a
            // row of 97 pixels is too short to be split.
            EXPECT_GT(run->x, previousEnd);
        }
        EXPECT_GE(run->y, previousY);
        EXPECT_LE(run->x + run->length, 97);
        previousY = run->y;
        previousEnd = run->x + run->length;
        for (int i = 0; i < run->length; ++i)
        {
            uint8_t* p = back.getPixels() + (static_cast<size_t>(run->y) * 97 + run->x + i) * 4;
            // Runs store red first and the context blue first, so bytes 0 and 2 are exchanged on
            // the way back.
            p[0] = run->pixels[i * 4 + 2];
            p[1] = run->pixels[i * 4 + 1];
            p[2] = run->pixels[static_cast<ptrdiff_t>(i) * 4];
            p[3] = run->pixels[i * 4 + 3];
        }
    }
    for (int i = 0; i < 97 * 41; ++i)
    {
        const uint8_t* a = context.getPixels() + static_cast<ptrdiff_t>(i) * 4;
        const uint8_t* b = back.getPixels() + static_cast<ptrdiff_t>(i) * 4;
        // The colour of a hidden pixel is lost in the runs, so only its alpha can be compared.
        if (a[3] == 0)
        {
            EXPECT_EQ(b[3], 0);
        }
        else
        {
            EXPECT_EQ(std::vector<int>(a, a + 4), std::vector<int>(b, b + 4)) << i;
        }
    }
}

} // namespace
