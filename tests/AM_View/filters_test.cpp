// The pixel filters of the drawing context, byte by byte where the formula
// fixes the bytes, and a screenshot of each filter on one test card.
#include "AM_View/AM_BlendModes.h"
#include "TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{

using qxr_test::TestContext;
using Pixel = std::vector<int>;

// Pixel values here run blue, green, red, alpha, the order of the bytes in the buffer. With every
// byte equal, a swapped channel would not show, so tests where the order matters use unequal
// bytes.
const Pixel kWhite{255, 255, 255, 255};
const Pixel kClear{0, 0, 0, 0};

// Writes the four bytes as given, without premultiplying or clamping, so a test can store colours
// above their alpha or colour under alpha 0. The stride counts pixels, hence the factor 4 outside
// the sum. There is no bounds check: x and y must lie inside the context, and it must have a
// buffer.
void setPixel(TestContext& c, int x, int y, const Pixel& bgra)
{
    uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<uint8_t>(bgra[b]);
}

TEST(Filters, FadeScalesEveryByteInEightEightFixedPoint)
{
    struct Case
    {
        float amount;
        Pixel white;
    };
    // The amount becomes a whole factor first: 0.5 gives 127, and 255 × 127 >> 8 = 126; 0.999
    // gives 254 and so 253. An amount of 0.003 cuts to factor 0 and clears the pixel, as negative
    // amounts do. From 1 upwards the bytes must stay as they are, which the formula alone would
    // not give: 255 × 255 >> 8 is 254.
    const Case cases[] = {{0.5f, {126, 126, 126, 126}},
                          {0.003f, kClear},
                          {0.0f, kClear},
                          {-2.0f, kClear},
                          {1.0f, kWhite},
                          {0.999f, {253, 253, 253, 253}},
                          {200.0f, kWhite}};
    for (const Case& c : cases)
    {
        TestContext context(3, 2);
        context.fill(0xFFFFFFFFu);
        context.fade(c.amount);
        EXPECT_EQ(context.at(2, 1), c.white) << c.amount;
    }
    TestContext odd(1, 1);
    setPixel(odd, 0, 0, {10, 100, 200, 250});
    odd.fade(0.5f);
    // Unequal bytes show that each channel, alpha included, takes the same factor: the results are
    // 4, 49, 99 and 124.
    EXPECT_EQ(odd.at(0, 0), (Pixel{10 * 127 >> 8, 100 * 127 >> 8, 200 * 127 >> 8, 250 * 127 >> 8}));
}

TEST(Filters, MaskingWorksOnTheSharedAreaOnly)
{
    // The image is wider and the mask is taller, so neither contains the other: the shared area is
    // 50 × 50, and an index taken from the wrong size would show up.
    TestContext image(100, 50);
    image.fill(0xFFFFFFFFu);
    TestContext mask(50, 100);
    mask.fill(0xFF000000u); // alpha 255 everywhere
    for (int y = 0; y < 100; ++y)
        setPixel(mask, 10, y, kClear);
    image.compositeFrom(&mask, 1.0f, false);
    EXPECT_EQ(image.at(0, 0), kWhite);
    EXPECT_EQ(image.at(10, 49), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(image.at(60, 10), kWhite); // beyond the mask's width
    // With the last argument true the mask is inverted: its opaque pixels now clear the image.
    // This runs on the result of the first call, so column 10 is already zero and only the other
    // shared columns can change.
    image.compositeFrom(&mask, 1.0f, true);
    EXPECT_EQ(image.at(0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(image.at(60, 10), kWhite);

    TestContext half(1, 1);
    half.fill(0xFFFFFFFFu);
    TestContext halfMask(1, 1);
    halfMask.fill(0x80000000u);
    half.compositeFrom(&halfMask, 0.5f, false);
    // A mask alpha of 128 at amount 0.5 gives c = 16511, and (255 × 16511 + 255) >> 16 leaves 64,
    // about a quarter of the white pixel.
    const int c = 128 * 127 + 255;
    EXPECT_EQ(half.at(0, 0)[0], (255 * c + 255) >> 16);
    half.compositeFrom(nullptr, 1.0f, false);

    TestContext grey(2, 1);
    // The source is one pixel wide and the target two: the alpha goes into all four bytes of the
    // shared pixel, and the second pixel keeps its zeros.
    grey.alphaToGrey(&halfMask);
    EXPECT_EQ(grey.at(0, 0), (Pixel{128, 128, 128, 128}));
    EXPECT_EQ(grey.at(1, 0), kClear);
}

TEST(Filters, ChannelFiltersSkipTransparentPixels)
{
    TestContext c(2, 1);
    setPixel(c, 0, 0, {30, 40, 120, 200});
    // Alpha 0 with colour bytes left in place: a filter that failed to skip this pixel would
    // change them and be noticed.
    setPixel(c, 1, 0, {30, 40, 120, 0});
    c.greyByLength();
    EXPECT_EQ(c.at(0, 0), (Pixel{130, 130, 130, 200})); // sqrt(900 + 1600 + 14400) = 130
    EXPECT_EQ(c.at(1, 0), (Pixel{30, 40, 120, 0}));
    setPixel(c, 0, 0, {30, 40, 120, 200});
    // Alpha takes the blue byte, 30, while the three colour bytes stay. The transparent pixel is
    // skipped here too, otherwise its alpha would also become 30.
    c.alphaFromBlue();
    EXPECT_EQ(c.at(0, 0), (Pixel{30, 40, 120, 30}));
    EXPECT_EQ(c.at(1, 0), (Pixel{30, 40, 120, 0}));
}

TEST(Filters, AOnePoleBlurTrailsAPixelToTheRight)
{
    TestContext row(8, 1);
    setPixel(row, 2, 0, kWhite);
    row.blur(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(row.at(2, 0), kWhite);
    row.blur(0.5f, 0.0f, 0.0f, 0.0f);
    // Each output moves halfway from the previous one to the input: 255 gives 127.5 at the pixel
    // itself, then 63.75, 31.875 and so on, cut to whole bytes. Pixels before the white one stay 0
    // because this pass runs only to the right.
    const int expected[] = {0, 0, 127, 63, 31, 15, 7, 3};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(row.at(x, 0), (Pixel(4, expected[x]))) << x;

    // The left pass starts at the right edge, the up pass at the bottom.
    TestContext left(8, 1);
    setPixel(left, 5, 0, kWhite);
    left.blur(0.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(left.at(4, 0)[3], 63);
    EXPECT_EQ(left.at(6, 0)[3], 0);
    TestContext up(1, 8);
    setPixel(up, 0, 5, kWhite);
    up.blur(0.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_EQ(up.at(0, 4)[3], 63);
    EXPECT_EQ(up.at(0, 6)[3], 0);
}

TEST(Filters, TheSmearRampsItsCoefficientAlongEachLine)
{
    TestContext row(4, 1);
    row.fill(0xFFFFFFFFu);
    // Coefficient 1 (no smear) at the start, growing by -0.5 / 4 per pixel.
    row.directionalSmear(0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(row.at(0, 0), kWhite);
    EXPECT_EQ(row.at(1, 0), kWhite); // s stays 255 once it is there
    // A uniform row cannot show the smear, as the running value never leaves 255. One white pixel
    // followed by black ones makes the changing coefficient visible.
    TestContext dark(4, 1);
    setPixel(dark, 0, 0, kWhite);
    dark.directionalSmear(0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    // s = 255, then c = 0.875: 255 − 255 × 0.875 = 31.875, then c = 0.75.
    EXPECT_EQ(dark.at(1, 0)[0], 31);
    EXPECT_EQ(dark.at(2, 0)[0], static_cast<int>(31.875f - 31.875f * 0.75f));
}

TEST(Filters, SmoothingChoosesItsDirectionByThirds)
{
    struct Case
    {
        float direction;
        bool rows, columns;
    };
    // The samples lie in each third: the lowest smooths both ways, the middle one only down the
    // columns, the highest only along the rows. The value 1.0 checks that the upper end still
    // belongs to the last third.
    for (const Case& c : {Case{0.2f, true, true}, Case{0.5f, false, true}, Case{0.8f, true, false},
                          Case{1.0f, true, false}})
    {
        TestContext context(5, 5);
        setPixel(context, 2, 2, kWhite);
        context.smooth(0.5f, c.direction);
        EXPECT_EQ(context.at(3, 2)[3] > 0, c.rows) << c.direction;
        EXPECT_EQ(context.at(2, 3)[3] > 0, c.columns) << c.direction;
    }
}

TEST(Filters, BrightnessAndContrastWorkOnTheStraightColour)
{
    TestContext c(3, 1);
    setPixel(c, 0, 0, {191, 64, 0, 255}); // straight 0.749, 0.251, 0
    setPixel(c, 1, 0, {100, 50, 20, 128});
    setPixel(c, 2, 0, {9, 9, 9, 0});
    const Pixel before = c.at(1, 0);
    c.brightnessContrast(0.0f, 0.0f);
    // Dividing by alpha 128 and multiplying back may cost one step through rounding, even with
    // neutral settings. Alpha itself has to come back exact.
    for (int b = 0; b < 3; ++b)
        EXPECT_LE(before[b] - c.at(1, 0)[b], 1);
    EXPECT_EQ(c.at(1, 0)[3], 128);
    // Unlike the channel filters above, this one clears colour bytes stored under alpha 0 instead
    // of leaving them.
    EXPECT_EQ(c.at(2, 0), kClear);
    TestContext contrast(2, 1);
    // 192/255 is 0.753 and 63/255 is 0.247. Doubling their distance from 0.5 is just enough to
    // pass the ends, at 1.006 and -0.006, so the results must clamp to 255 and 0.
    setPixel(contrast, 0, 0, {0, 0, 192, 255});
    setPixel(contrast, 1, 0, {0, 0, 63, 255});
    contrast.brightnessContrast(0.0f, 1.0f);
    EXPECT_EQ(contrast.at(0, 0)[2], 255);
    EXPECT_EQ(contrast.at(1, 0)[2], 0);
}

TEST(Filters, GammaOneKeepsOrLowersByOneAndNeverExceedsAlpha)
{
    TestContext c(256, 4);
    for (int x = 0; x < 256; ++x)
    {
        // The four rows are opaque greys, colours that often exceed their alpha of 90, colour
        // under alpha 0, and greys equal to their alpha. The second and third are not valid
        // premultiplied pixels, and the filter has to bring them back within alpha.
        setPixel(c, x, 0, {x, x, x, 255});
        setPixel(c, x, 1, {x, 255 - x, x / 2, 90});
        setPixel(c, x, 2, {x, x, x, 0});
        setPixel(c, x, 3, {x, x, x, x});
    }
    TestContext copy(256, 4);
    std::copy(c.getPixels(), c.getPixels() + static_cast<ptrdiff_t>(256 * 4) * 4, copy.getPixels());
    c.applyGamma(1.0f);
    for (int x = 0; x < 256; ++x)
    {
        EXPECT_EQ(c.at(x, 0)[0], x <= 127 ? x : x - 1) << x;
        EXPECT_EQ(c.at(x, 0)[3], 255);
        for (int y = 1; y < 4; ++y)
            for (int b = 0; b < 3; ++b)
                EXPECT_LE(c.at(x, y)[b], c.at(x, y)[3]) << x << "," << y;
        EXPECT_EQ(c.at(x, 2), kClear);
    }
    // Restores the untouched card, because the next checks compare with it. The copy treats the
    // buffer as one block, so it relies on rows that follow each other without padding.
    std::copy(copy.getPixels(), copy.getPixels() + static_cast<ptrdiff_t>(256 * 4) * 4,
              c.getPixels());
    // An unusable gamma must leave every byte alone, even the colours above alpha and those under
    // alpha 0 that a valid gamma would correct.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        c.applyGamma(bad);
        EXPECT_TRUE(std::equal(c.getPixels(), c.getPixels() + 4L * 256 * 4, copy.getPixels()));
    }
}

// The bytes of a test card after a Gaussian blur of the radius.
std::vector<uint8_t> gaussianOf(float radius)
{
    TestContext c(40, 40);
    c.setColour(0xFFFFFFFFu);
    c.fillRect({10, 12, 17, 9});
    setPixel(c, 30, 30, kWhite);
    c.gaussianBlur(radius);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            for (int b = 0; b < 3; ++b)
                EXPECT_LE(c.at(x, y)[b], c.at(x, y)[3]);
    return {c.getPixels(), c.getPixels() + static_cast<ptrdiff_t>(40 * 40) * 4};
}

TEST(Filters, GaussianTapsFollowTheRadiusUpToThirtyOne)
{
    // A pixel in a row spreads over the three taps of r = 1.
    TestContext row(9, 1);
    setPixel(row, 4, 0, kWhite);
    row.gaussianBlur(0.3f);
    EXPECT_GT(row.at(3, 0)[3], 0);
    EXPECT_GT(row.at(5, 0)[3], 0);
    EXPECT_EQ(row.at(2, 0)[3], 0);
    EXPECT_EQ(row.at(6, 0)[3], 0);
    EXPECT_EQ(gaussianOf(0.3f), gaussianOf(1.0f));
    // With 2r + 1 taps, 15.4 still rounds to 15 and 31 taps, but its weights follow the fraction,
    // so the bytes differ from those of 15. A radius of 15.5 rounds to 16 and would need 33 taps,
    // so it falls back to 15.
    EXPECT_NE(gaussianOf(15.4f), gaussianOf(15.0f));
    // Beyond 31 taps the blur is that of the largest radius.
    EXPECT_EQ(gaussianOf(15.5f), gaussianOf(15.0f));
    EXPECT_EQ(gaussianOf(400.0f), gaussianOf(15.0f));
    // Lines longer than any stack buffer.
    TestContext wide(5000, 3);
    wide.fill(0xFFFFFFFFu);
    wide.gaussianBlur(3.0f);
    EXPECT_LT(wide.at(0, 1)[3], wide.at(2500, 1)[3]); // outside counts as zero
    TestContext tall(2, 5000);
    tall.fill(0xFFFFFFFFu);
    tall.gaussianBlur(3.0f);
    EXPECT_LT(tall.at(1, 0)[3], tall.at(1, 2500)[3]);
}

TEST(Filters, SeededNoiseRepeatsAndRunningNoiseMovesOn)
{
    // Each call uses a fresh context, so any difference between two results comes from the
    // generator and not from the pixels. The seed is ignored when seeded is false.
    const auto noisy = [](float seed, bool seeded)
    {
        TestContext c(16, 16);
        c.fill(0xFF808080u);
        if (seeded)
            c.addNoise(0.8f, seed);
        else
            c.addNoise(0.5f);
        return std::vector<uint8_t>(c.getPixels(),
                                    c.getPixels() + static_cast<ptrdiff_t>(16 * 16) * 4);
    };
    EXPECT_EQ(noisy(3.0f, true), noisy(3.0f, true));
    EXPECT_NE(noisy(3.0f, true), noisy(4.0f, true));
    // Equal arguments still give different noise: without a seed the generator's state carries on
    // from one context to the next.
    EXPECT_NE(noisy(0.0f, false), noisy(0.0f, false));
    // Alpha is every fourth byte from index 3; noise must leave it at 255.
    const std::vector<uint8_t> once = noisy(7.0f, true);
    for (size_t i = 3; i < once.size(); i += 4)
        EXPECT_EQ(once[i], 255);
    // Seed 1: b = 286734, one step gives the first pixel's offset.
    uint32_t a = 0, b = 286734u;
    b += 859219139u;
    a = (a ^ 0x8C52Fu) + b;
    // The low 23 bits become the fraction of a float from 1 up to 2, so f - 1.5 lies between -0.5
    // and 0.5. Here f is about 1.5296; with a spread of 0.2304 the offset is about 1.74, and 128
    // becomes 129.
    const float f = std::bit_cast<float>((a & 0x7FFFFFu) | 0x3F800000u);
    const float spread = (0.6f * 0.8f) * (0.6f * 0.8f);
    const float n = (f - 1.5f) * spread * 255.0f;
    EXPECT_EQ(noisy(1.0f, true)[0], static_cast<uint8_t>(std::clamp(128.0f + n, 0.0f, 255.0f)));
}

TEST(Filters, HsvShiftAndColouriseKeepGreysAndValues)
{
    TestContext c(2, 1);
    setPixel(c, 0, 0, {0, 0, 255, 255});
    setPixel(c, 1, 0, {100, 100, 100, 255});
    // A third of the colour circle turns red into green. A grey has no hue to turn, so its
    // channels must stay equal.
    c.adjustHSV(120.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.at(0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(c.at(1, 0)[0], c.at(1, 0)[1]);
    EXPECT_EQ(c.at(1, 0)[1], c.at(1, 0)[2]);
    c.colorize(240.0f, 1.0f); // blue at full saturation, values kept
    EXPECT_EQ(c.at(0, 0), (Pixel{255, 0, 0, 255}));
    // The value is the largest channel: grey 100 becomes blue 100 with nothing in red, while the
    // full green pixel becomes full blue.
    EXPECT_NEAR(c.at(1, 0)[0], 100, 1);
    EXPECT_EQ(c.at(1, 0)[2], 0);
}

TEST(Filters, TheEdgeFilterKeepsAlpha)
{
    TestContext c(4, 4);
    // This word holds alpha in its top byte and blue in its lowest, so it reads back as 0x20,
    // 0x40, 0x60, 0xC0.
    c.fill(0xC0604020u);
    c.edgeFilter(0.0f); // c = 1, no feedback: unchanged
    EXPECT_EQ(c.at(1, 1), (Pixel{0x20, 0x40, 0x60, 0xC0}));
    c.edgeFilter(0.3f);
    EXPECT_EQ(c.at(1, 1)[3], 0xC0);
}

TEST(Filters, AContextWithoutABufferIsLeftAlone)
{
    TestContext empty;
    TestContext other(2, 2);
    empty.fade(0.5f);
    empty.compositeFrom(&other, 1.0f, false);
    // The buffer may also be missing on the source side, so both directions are tried.
    other.compositeFrom(&empty, 1.0f, false);
    empty.alphaToGrey(&other);
    empty.greyByLength();
    empty.alphaFromBlue();
    empty.blur(1, 1, 1, 1);
    empty.directionalSmear(1, 1, 1, 1, 1, 1, 1, 1);
    empty.smooth(0.5f, 0.5f);
    empty.brightnessContrast(0.1f, 0.1f);
    empty.applyGamma(2.0f);
    empty.gaussianBlur(4.0f);
    empty.edgeFilter(0.5f);
    empty.addNoise(0.5f, 1.0f);
    empty.addNoise(0.5f);
    empty.colorize(10.0f, 0.5f);
    empty.adjustHSV(10.0f, 0.1f, 0.1f);
    EXPECT_EQ(empty.getPixels(), nullptr);
}

TEST(Filters, ScreenshotOfEveryFilter)
{
    // A test card: a gradient-lit square with a ring, run through each filter.
    const auto card = [](TestContext& c)
    {
        AM_Colour gradient(nullptr, "G", 0xF04020FFu);
        gradient.addElement(new AM_Colour(nullptr, "E", 0x2060F0FFu));
        gradient.getElement(1)->setLocation(1.0f);
        c.setPaint(&gradient);
        c.fillRect({8, 8, 48, 48});
        c.setColour(0xF0F0F0FFu);
        c.drawCircle({32, 32}, 18, 3.0f);
    };
    TestContext sheet(64 * 6, 64 * 2);
    // Paint colours carry alpha in the lowest byte, unlike the words given to fill: this is an
    // opaque dark grey.
    sheet.setColour(0x303030FFu);
    sheet.fillRect({0, 0, 64 * 6, 128});
    // The first entry does nothing and shows the plain card for comparison. The sheet has room for
    // 6 × 2 tiles, which these twelve entries fill, so another filter needs a taller sheet.
    const std::vector<void (*)(TestContext&)> filters = {
        [](TestContext&) {},
        [](TestContext& c) { c.fade(0.5f); },
        [](TestContext& c) { c.blur(0.7f, 0.0f, 0.7f, 0.0f); },
        [](TestContext& c) { c.smooth(0.6f, 0.1f); },
        [](TestContext& c) { c.brightnessContrast(0.1f, 0.8f); },
        [](TestContext& c) { c.applyGamma(2.2f); },
        [](TestContext& c) { c.gaussianBlur(4.0f); },
        [](TestContext& c) { c.edgeFilter(0.4f); },
        [](TestContext& c) { c.addNoise(0.6f, 5.0f); },
        [](TestContext& c) { c.colorize(120.0f, 0.8f); },
        [](TestContext& c) { c.adjustHSV(180.0f, 0.0f, 0.0f); },
        [](TestContext& c) { c.greyByLength(); },
    };
    for (size_t i = 0; i < filters.size(); ++i)
    {
        TestContext tile(64, 64);
        card(tile);
        filters[i](tile);
        // The tile is filtered before it is drawn, so no filter touches its neighbours. Index 8,
        // for example, lands at column 2, row 1, which is (128, 64).
        tile.drawContext(
            &sheet,
            // NOLINTNEXTLINE(bugprone-integer-division): the whole quotient is meant
            {static_cast<float>(i % 6) * 64.0f, static_cast<float>(i / 6) * 64.0f, 64.0f, 64.0f},
            0);
    }
    EXPECT_TRUE(sheet.screenshot("pixel_filters"));
}

} // namespace
