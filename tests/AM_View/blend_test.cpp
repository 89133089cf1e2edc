// The blend modes of premultiplied pixels and the drawing of one context
// into another: direct copy, nearest sampling and bilinear resize.
#include "AM_View/AM_BlendModes.h"
#include "TestContext.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

using qxr_test::TestContext;

std::vector<int> blended(std::vector<int> d, uint32_t source, int mode)
{
    uint8_t px[4] = {static_cast<uint8_t>(d[0]), static_cast<uint8_t>(d[1]),
                     static_cast<uint8_t>(d[2]), static_cast<uint8_t>(d[3])};
    blendPixel(px, source, mode);
    return {px[0], px[1], px[2], px[3]};
}

TEST(BlendPixel, EveryModeFollowsItsByteFormula)
{
    // Worked out by hand from the formulas for S = (100, 50, 25, 200) and
    // D = (80, 160, 240, 255), bytes blue, green, red, alpha. The union
    // alpha 255 - 199 + 200 = 256 of modes 4 to 9 is kept at 255.
    const uint32_t s = pixelWord(100, 50, 25, 200);
    const std::vector<int> d = {80, 160, 240, 255};
    struct Case
    {
        int mode;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, {117, 84, 77, 255}},   {1, {117, 84, 77, 255}},   {2, {48, 66, 75, 254}},
        {3, {148, 178, 241, 254}}, {4, {79, 122, 230, 255}},  {5, {80, 84, 76, 255}},
        {6, {117, 159, 239, 255}}, {7, {142, 201, 251, 255}}, {8, {17, 34, 157, 255}},
        {9, {55, 110, 215, 255}},  {10, {79, 65, 67, 255}},   {11, {62, 125, 187, 199}},
        {12, {17, 34, 52, 55}},    {13, {80, 160, 240, 255}}, {99, {80, 160, 240, 255}},
        {-1, {80, 160, 240, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blended(d, s, c.mode), c.expected)
            << "mode " << c.mode << " ("
            << (c.mode >= 0 && c.mode < 13 ? blendModeNames[c.mode].c_str() : "none") << ")";
}

TEST(BlendPixel, OpaqueAndTransparentSources)
{
    const std::vector<int> d = {10, 20, 30, 40};
    EXPECT_EQ(blended(d, pixelWord(1, 2, 3, 255), 1), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(blended(d, 0, 1), d);
    EXPECT_EQ(blended(d, 0, 11), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(blended(d, 0, 12), d);
    for (int mode : {4, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(blended(d, pixelWord(9, 9, 9, 0), mode), d) << mode;
    // "colour" on opaque white with opaque red gives red: (255 × 255) >> 8.
    EXPECT_EQ(blended({255, 255, 255, 255}, pixelWord(0, 0, 255, 255), 10),
              (std::vector<int>{0, 0, 254, 255}));
}

TEST(BlendPixel, ArbitraryBytesNeverDivideByZeroOrLeaveTheByteRange)
{
    // Premultiplied or not (a colour byte above its alpha): every result is
    // a byte, and modes 7 and 8 stay away from division by zero.
    std::mt19937 random(12345);
    for (int i = 0; i < 20000; ++i)
    {
        const uint32_t source = random();
        const std::vector<int> d = {
            static_cast<int>(random() & 0xFF), static_cast<int>(random() & 0xFF),
            static_cast<int>(random() & 0xFF), static_cast<int>(random() & 0xFF)};
        for (int mode = 0; mode < 13; ++mode)
            for (int v : blended(d, source, mode))
                ASSERT_TRUE(v >= 0 && v <= 255);
    }
    EXPECT_EQ(blended({0, 0, 0, 255}, pixelWord(0, 0, 0, 255), 8),
              (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(blendModeNames[7].c_str(), std::string("colourdodge"));
    EXPECT_EQ(blendModeNames[12].c_str(), std::string("erase"));
}

// A source whose pixel (x, y) has blue x, green y and opaque alpha.
class GradientSource : public TestContext
{
public:
    GradientSource(int w, int h) : TestContext(w, h) { paint(w, h); }

private:
    void paint(int w, int h)
    {
        TestContext& source = *this;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint8_t* p = source.getPixels() + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 0;
                p[3] = 255;
            }
    }
};

TEST(DrawContext, SizesWithinAFifthOfAPixelCopyDirectly)
{
    GradientSource source(100, 100);
    TestContext target(120, 110);
    source.drawContext(&target, {10, 5, 100.1f, 100}, 1);
    EXPECT_EQ(target.at(10, 5), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(target.at(109, 104), (std::vector<int>{99, 99, 0, 255}));
    EXPECT_EQ(target.at(9, 5), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(target.at(110, 50), (std::vector<int>{0, 0, 0, 0}));
}

TEST(DrawContext, ARealResizeInterpolates)
{
    TestContext source(2, 1);
    source.getPixels()[4 + 3] = 255; // pixel 1: opaque black, pixel 0 transparent
    source.getPixels()[4] = 255;     // and blue
    TestContext target(8, 4);
    source.drawContext(&target, {0, 0, 4, 2}, 1);
    // x = 1 reads 0.5 between the two pixels.
    const std::vector<int> mid = target.at(1, 0);
    EXPECT_GT(mid[3], 100);
    EXPECT_LT(mid[3], 160);
    EXPECT_EQ(target.at(2, 0)[3], 255);
    EXPECT_EQ(target.at(5, 0), (std::vector<int>{0, 0, 0, 0}));

    GradientSource big(100, 100);
    TestContext enlarged(200, 200);
    big.drawContext(&enlarged, {0, 0, 200, 200}, 1);
    EXPECT_EQ(enlarged.at(81, 0)[0], 40); // 40.5 between 40 and 41, weights cut
}

// A layer drawn into a rectangle of almost no width (a layout or a zoom
// that shrank it to a rounding error) reads its source from positions far
// left of the source: transparent, whatever the sampling weights.
TEST(DrawContext, ARectangleOfAlmostNoSizeReadsOnlyTransparentPixels)
{
    GradientSource source(100, 100);
    for (const AM_Rect r : {AM_Rect{0.5f, 0.5f, 1e-30f, 1e-30f}, AM_Rect{0.5f, 2, 1e-8f, 3},
                            AM_Rect{2, 0.5f, 3, 1e-9f}})
    {
        TestContext target(8, 8);
        source.drawContext(&target, r, 1);
        EXPECT_TRUE(target.zeroOutside([](int, int) { return false; }))
            << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
}

TEST(DrawContext, ModeZeroTakesTheTargetsModeAndOtherModesSampleNearest)
{
    TestContext source(4, 4);
    source.fill(0xFF000000u); // opaque black (alpha byte only)
    TestContext target(6, 6);
    target.fill(0xFF808080u);
    target.setBlendMode(AM_BlendMode::kErase);
    source.drawContext(&target, {1, 1, 4, 4}, 0);
    EXPECT_EQ(target.at(2, 2), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(target.at(0, 0), (std::vector<int>{128, 128, 128, 255}));

    TestContext multiply(6, 6);
    multiply.fill(0xFFFFFFFFu);
    GradientSource half(4, 4);
    half.drawContext(&multiply, {0, 0, 4, 4}, AM_BlendMode::kMultiply);
    EXPECT_EQ(multiply.at(3, 2), (std::vector<int>{3, 2, 0, 254}));
}

TEST(DrawContext, TheTargetClipAndOriginPlaceTheMatchingPart)
{
    GradientSource source(20, 20);
    TestContext target(40, 40);
    target.setOrigin(5, 5);
    target.setClipRect({10, 10, 5, 5});
    source.drawContext(&target, {0, 0, 20, 20}, 1);
    EXPECT_TRUE(
        target.zeroOutside([](int x, int y) { return x >= 10 && x < 15 && y >= 10 && y < 15; }));
    EXPECT_EQ(target.at(10, 12), (std::vector<int>{5, 7, 0, 255}));

    TestContext empty;
    source.drawContext(&empty, {0, 0, 20, 20}, 1);
    empty.drawContext(&target, {0, 0, 20, 20}, 1);
    source.drawContext(nullptr, {0, 0, 20, 20}, 1);
}

} // namespace
