// Image blits of the window context and the pre-scaled copies of bitmaps:
// exact copies and blends, bilinear scaling, rotation with opacity, the
// pixel enlargements, and the image loader's rounds.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_Graphic.h"
#include "GraphicsTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <thread>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TempDir;
using Pixel = std::vector<int>;

Pixel at(const AM_Context& c, int x, int y)
{
    const uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Pixel imageAt(const AM_PixelMap& map, int x, int y)
{
    const uint8_t* p = map.row(y) + static_cast<ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A test image of w × h opaque pixels whose bytes encode their position.
struct Bitmap
{
    Bitmap(int w, int h, uint8_t alpha = 255, const char* name = "image.png")
    {
        std::vector<uint32_t> words;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                words.push_back(static_cast<uint32_t>(x * 5) << 24 |
                                static_cast<uint32_t>(y * 7) << 16 | 0x80u << 8 | alpha);
        qxr_test::writeTestPng(dir, name, qxr_test::rgbaImage(w, h, words));
        graphic = std::make_unique<AM_AGG_Graphic>(&viewMan, dir.file(name), name, 0);
        EXPECT_TRUE(graphic->load());
    }
    const AM_PixelMap& map() const { return *graphic->pixelMap(); }

    TempDir dir;
    AM_ViewMan viewMan;
    std::unique_ptr<AM_AGG_Graphic> graphic;
};

// A 4 × 4 tile of one opaque colour and a 50 × 30 context to draw it in:
// whatever part of it is drawn shows the colour 0x336699.
struct PlainTile
{
    PlainTile()
    {
        qxr_test::writeTestPng(dir, "tile.png",
                               qxr_test::rgbaImage(4, 4, std::vector<uint32_t>(16, 0x336699FFu)));
        graphic = std::make_unique<AM_AGG_Graphic>(&viewMan, dir.file("tile.png"), "tile.png", 0);
    }
    static Pixel colour() { return {0x99, 0x66, 0x33, 0xFF}; }

    TempDir dir;
    AM_ViewMan viewMan;
    std::unique_ptr<AM_AGG_Graphic> graphic;
    AM_AGG_Context context{50, 30};
};

TEST(Blits, WithinOnePixelTheImageIsCopiedUnfiltered)
{
    Bitmap image(40, 20);
    for (AM_Rect r : {AM_Rect{0, 0, 40, 20}, AM_Rect{0, 0, 41, 21}})
    {
        AM_AGG_Context context(50, 30);
        context.drawGraphicScaled(image.graphic.get(), r);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(at(context, x, y), imageAt(image.map(), x, y)) << x << "," << y;
        EXPECT_EQ(at(context, 40, 5), (Pixel{0, 0, 0, 0}));
    }
    AM_AGG_Context filtered(50, 30);
    filtered.drawGraphicScaled(image.graphic.get(), {0, 0, 42, 20});
    int differing = 0;
    for (int x = 0; x < 40; ++x)
        differing += at(filtered, x, 10) != imageAt(image.map(), x, 10) ? 1 : 0;
    EXPECT_GT(differing, 0);
    EXPECT_GT(at(filtered, 41, 10)[3], 0); // the scaled image reaches 42 pixels
    EXPECT_EQ(at(filtered, 43, 10)[3], 0);
}

TEST(Blits, TransparentImagesBlendByTheirAlpha)
{
    Bitmap image(4, 4, 100);
    EXPECT_TRUE(image.graphic->hasTransparency());
    AM_AGG_Context context(8, 8);
    uint8_t* p = context.getPixels();
    for (int i = 0; i < 8 * 8 * 4; ++i)
        p[i] = 200;
    context.drawGraphicScaled(image.graphic.get(), {0, 0, 4, 4});
    const Pixel c = imageAt(image.map(), 2, 3);
    const int a = 100;
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(at(context, 2, 3)[b], ((200 * (255 - a) + 127) >> 8) + ((c[b] * a + 127) >> 8));
    EXPECT_EQ(at(context, 2, 3)[3], ((200 * (255 - a) + 127) >> 8) + a);
    EXPECT_EQ(at(context, 5, 5), (Pixel{200, 200, 200, 200}));
}

TEST(Blits, TheClipCutsTheCopy)
{
    Bitmap image(40, 20);
    AM_AGG_Context context(50, 30);
    context.setClipRect({5, 5, 10, 10});
    context.copyGraphic(image.graphic.get(), {0, 0, 40, 20});
    // Cut on the right and at the bottom: one more column and row.
    EXPECT_EQ(at(context, 5, 5), imageAt(image.map(), 5, 5));
    EXPECT_EQ(at(context, 15, 15), imageAt(image.map(), 15, 15));
    EXPECT_EQ(at(context, 16, 10), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(at(context, 4, 10), (Pixel{0, 0, 0, 0}));
    // Far outside the buffer and the image: nothing written out of bounds.
    AM_AGG_Context small(8, 8);
    small.setClipRect({-100, -100, 400, 400});
    small.copyGraphic(image.graphic.get(), {-30, -7, 500, 500});
    small.blendGraphic(image.graphic.get(), {3, 3, 500, 500});
    EXPECT_EQ(at(small, 0, 0), imageAt(image.map(), 30, 7));
    small.setClipRect({0, 0, 8, 8});
    small.copyGraphicDoubled(image.graphic.get(), {-3, 2, 900, 900});
    small.copyGraphicFiveHalves(image.graphic.get(), {1, 1, 900, 900});
    small.drawGraphicScaled(image.graphic.get(), {0, 0, 0, 0});
    small.drawGraphicTransformed(image.graphic.get(), {0, 0, -5, 3}, 10, 1);
}

TEST(Blits, AtFractionalScalesAClippedRedrawMatchesTheWholeDrawing)
{
    // A 30 × 18 image in a 20 × 12 rectangle at 150 % (or 60 × 36 in 24 ×
    // 14.4 at 250 %) is copied one to one; a control redrawn over part of it
    // repaints that part under a clip, which must show the very pixels the
    // whole drawing showed there, with no column or row left out.
    struct Case
    {
        float scale;
        int w, h;
        AM_Rect r;
    };
    const Case cases[] = {{1.5f, 30, 18, {3, 2, 20, 12}},
                          {1.5f, 30, 18, {-5, -3, 20, 12}},
                          {1.5f, 30, 18, {4, 4, 20, 12}},
                          {2.5f, 60, 36, {3, 2, 24, 14.4f}}};
    const AM_Rect clips[] = {{5, 5, 6, 4}, {0, 0, 7, 7}, {10, 6, 9, 11}, {1, 9, 30, 3}};
    for (const Case& c : cases)
        for (uint8_t alpha : {255, 100})
        {
            Bitmap image(c.w, c.h, alpha);
            AM_AGG_Context whole(80, 60);
            whole.setScale(c.scale);
            whole.setClipRect({0, 0, 80 / c.scale, 60 / c.scale});
            image.graphic->paintSimple(&whole, c.r, 0.0f);
            for (const AM_Rect& clip : clips)
            {
                AM_AGG_Context part(80, 60);
                part.setScale(c.scale);
                part.setClipRect(clip);
                image.graphic->paintSimple(&part, c.r, 0.0f);
                int differing = 0;
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 80; ++x)
                        if (x >= clip.x * c.scale && x + 1 <= (clip.x + clip.w) * c.scale &&
                            y >= clip.y * c.scale && y + 1 <= (clip.y + clip.h) * c.scale)
                            differing += at(part, x, y) != at(whole, x, y) ? 1 : 0;
                EXPECT_EQ(differing, 0) << c.scale << " at " << c.r.x << "," << c.r.y << " alpha "
                                        << int(alpha) << " clip " << clip.x << "," << clip.y;
            }
        }
}

TEST(Blits, TurningWithOpacityScalesEveryAlpha)
{
    Bitmap image(16, 16);
    AM_AGG_Context context(16, 16);
    image.graphic->paint(&context, {0, 0, 16, 16}, 0.0f, 0.0f, 0.5f, nullptr, nullptr);
    // o = trunc(0.5 × 255 + 0.5) = 128; alpha' = trunc(128 × 255 / 256) = 127.
    EXPECT_EQ(at(context, 8, 8)[3], 127);
    EXPECT_EQ(at(context, 3, 12)[3], 127);
    AM_AGG_Context turned(40, 40);
    image.graphic->paint(&turned, {12, 12, 16, 16}, 0.0f, 45.0f, 1.0f, nullptr, nullptr);
    // Opacity 1 is o = 255: alpha' = trunc(255 × 255 / 256) = 254.
    EXPECT_EQ(at(turned, 20, 20)[3], 254);
    EXPECT_EQ(at(turned, 13, 13)[3], 0); // a corner turned away
    EXPECT_EQ(at(turned, 2, 2)[3], 0);   // outside the rectangle's area
}

TEST(Blits, ATurnByANonFiniteAngleOrSizeDrawsNothing)
{
    // A turning frame strip fed a value that is not a number turns its
    // frame by NaN degrees; an infinite rectangle turns about an infinite
    // centre. Neither has a picture: nothing is drawn, and the filter is
    // never handed positions that overflow.
    Bitmap image(16, 16);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        AM_Rect r;
        float angle;
    };
    const Case cases[] = {{{2, 2, 16, 16}, nan},
                          {{2, 2, 16, 16}, inf},
                          {{2, 2, 16, 16}, -inf},
                          {{2, 2, inf, 16}, 10.0f},
                          {{2, 2, 16, inf}, 10.0f}};
    for (const Case& c : cases)
    {
        AM_AGG_Context context(40, 40);
        image.graphic->paint(&context, c.r, 0.0f, c.angle, 0.5f, nullptr, nullptr);
        const uint8_t* p = context.getPixels();
        EXPECT_TRUE(std::all_of(p, p + 40 * 40 * 4, [](uint8_t b) { return b == 0; }))
            << c.angle << " " << c.r.w << "x" << c.r.h;
    }
}

TEST(Blits, PixelMapsScaleBilinearly)
{
    Bitmap image(2, 2);
    AM_AGG_Context context(20, 20);
    context.drawPixelMapScaled(&image.map(), {0, 0, 20, 20});
    EXPECT_EQ(at(context, 10, 10)[3], 255);
    EXPECT_LT(at(context, 0, 0)[3], 255); // outside the picture is transparent white
    EXPECT_GT(at(context, 0, 0)[3], 0);
    EXPECT_LT(at(context, 5, 10)[2], at(context, 15, 10)[2]); // red grows with x
    LogCapture log;
    context.drawPixelMapScaled(nullptr, {0, 0, 20, 20});
    EXPECT_FALSE(log.contains("Graphic is NULL"));
}

TEST(Blits, DoublingMakesTwoByTwoBlocks)
{
    Bitmap image(3, 2);
    AM_AGG_Context context(10, 10);
    context.copyGraphicDoubled(image.graphic.get(), {1, 1, 3, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    EXPECT_EQ(at(context, 2 + 2 * x + dx, 2 + 2 * y + dy),
                              imageAt(image.map(), x, y));
    EXPECT_EQ(at(context, 8, 3), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(at(context, 1, 1), (Pixel{0, 0, 0, 0}));
}

TEST(Blits, FiveHalvesFollowsItsPattern)
{
    Bitmap image(2, 2);
    AM_AGG_Context context(10, 10);
    context.setScale(2.5f);
    context.setClipRect({0, 0, 4, 4});
    context.copyGraphicFiveHalves(image.graphic.get(), {0, 0, 2, 2});
    const Pixel a0 = imageAt(image.map(), 0, 0), a1 = imageAt(image.map(), 1, 0);
    const Pixel b0 = imageAt(image.map(), 0, 1), b1 = imageAt(image.map(), 1, 1);
    const Pixel pattern[5][5] = {{a0, a0, a0, a1, a1},
                                 {a0, a0, a1, a1, a1},
                                 {a0, b0, a0, b1, a1},
                                 {b0, b0, b1, b1, b1},
                                 {b0, b0, b0, b1, b1}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(at(context, x, y), pattern[y][x]) << x << "," << y;
    EXPECT_EQ(at(context, 5, 0), (Pixel{0, 0, 0, 0}));
}

TEST(Blits, RectanglesFarOutsideTheBufferDrawNothing)
{
    // Positions a skin or a zoom can reach but no buffer holds: every blit
    // stays within the buffer and its integer arithmetic, at every scale.
    Bitmap image(7, 5);
    const AM_Rect far[] = {{1e30f, 1e30f, 7, 5},
                           {-1e30f, -1e30f, 7, 5},
                           {-3e9f, 5, 7, 5},
                           {5, 3e9f, 7, 5},
                           {2e9f, -2e9f, 1e9f, 1e9f}};
    for (float scale : {1.0f, 1.5f, 2.0f, 2.5f})
        for (const AM_Rect& r : far)
        {
            AM_AGG_Context context(50, 30);
            context.setScale(scale);
            context.copyGraphic(image.graphic.get(), r);
            context.blendGraphic(image.graphic.get(), r);
            context.drawGraphicScaled(image.graphic.get(), r);
            context.drawGraphicTransformed(image.graphic.get(), r, 30.0f, 0.5f);
            context.drawPixelMapScaled(&image.map(), r);
            context.copyGraphicDoubled(image.graphic.get(), r);
            context.copyGraphicFiveHalves(image.graphic.get(), r);
            const uint8_t* p = context.getPixels();
            EXPECT_TRUE(std::all_of(p, p + 50 * 30 * 4, [](uint8_t b) { return b == 0; }))
                << scale << " " << r.x << "," << r.y;
        }
}

TEST(Blits, AnImageStretchedFarPastTheBufferDrawsOnlyWhatTheClipShows)
{
    // Scaled across a million pixels each way (a zoomed background): only
    // the buffer's pixels are worked out, and each shows the image.
    PlainTile plain;
    ASSERT_TRUE(plain.graphic->load());
    plain.context.drawGraphicScaled(plain.graphic.get(), {-1e6f, -1e6f, 2e6f, 2e6f});
    for (auto [x, y] : {std::pair{0, 0}, {49, 29}, {25, 15}})
        EXPECT_EQ(at(plain.context, x, y), PlainTile::colour()) << x << "," << y;
}

TEST(ScaledCopies, SixteenWidthsAreKeptAndTheSeventeenthDrawnDirectly)
{
    Bitmap image(20, 10);
    AM_AGG_Context context(200, 100);
    image.graphic->paintSimple(&context, {0, 0, 20, 10}, 0.0f); // the image's own width
    EXPECT_EQ(image.graphic->scaledCopyCount(), 0);
    LogCapture log;
    for (int w = 21; w <= 37; ++w)
        image.graphic->paintSimple(&context, {0, 0, static_cast<float>(w), 10}, 0.0f);
    EXPECT_EQ(image.graphic->scaledCopyCount(), 16);
    EXPECT_TRUE(log.contains("no cache for image"));
    log.clear();
    image.graphic->paintSimple(&context, {0, 20, 25, 10}, 0.0f); // a width already copied
    EXPECT_FALSE(log.contains("no cache for"));
    EXPECT_EQ(at(context, 12, 25)[3], 255);
    image.graphic->receiveMessage(nullptr, AM_GraphicMsg::kDropScaledCopies, 0, nullptr);
    EXPECT_EQ(image.graphic->scaledCopyCount(), 0);
}

TEST(ScaledCopies, AtScaleTwoTheCopyHasTheDevicesWidth)
{
    Bitmap image(20, 10);
    AM_AGG_Context context(40, 20);
    context.setScale(2.0f);
    image.graphic->paintSimple(&context, {0, 0, 20, 10}, 0.0f);
    EXPECT_EQ(image.graphic->scaledCopyCount(), 1);
    EXPECT_EQ(at(context, 20, 10)[3], 255);
    EXPECT_EQ(at(context, 39, 19)[3] > 0, true);
}

TEST(ScaledCopies, AThinImageStretchedAcrossAWideRectangleIsShown)
{
    // A one-pixel-wide gradient of 256 rows stretched over a 600 × 30 bar
    // at 200 %: the copy is made at the bar's device size, not at the
    // height the image's proportions would give 1200 columns (307,200
    // rows, far more pixels than a context may hold).
    TempDir dir;
    AM_ViewMan viewMan;
    std::vector<uint32_t> gradient;
    for (uint32_t y = 0; y < 256; ++y)
        gradient.push_back(y << 24 | y << 16 | y << 8 | 0xFFu);
    qxr_test::writeTestPng(dir, "bar.png", qxr_test::rgbaImage(1, 256, gradient));
    AM_AGG_Graphic bar(&viewMan, dir.file("bar.png"), "bar.png", 0);
    AM_AGG_Context context(1300, 80);
    context.setScale(2.0f);
    bar.paintSimple(&context, {10, 5, 600, 30}, 0.0f);
    EXPECT_EQ(bar.scaledCopyCount(), 1);
    // Across the middle the gradient is opaque; toward the ends the filter
    // mixes in the transparent surroundings of the one column.
    for (int x : {20, 600, 1210})
        for (int y : {11, 40, 68})
            EXPECT_GE(at(context, x, y)[3], x == 600 ? 250 : 120) << x << "," << y;
    EXPECT_LT(at(context, 600, 12)[2], 20);  // dark at the top
    EXPECT_GT(at(context, 600, 67)[2], 230); // light at the bottom
    for (int y = 12; y < 68; ++y)
        ASSERT_LE(at(context, 600, y)[2], at(context, 600, y + 1)[2]) << y;
    EXPECT_EQ(at(context, 600, 9)[3], 0);
    EXPECT_EQ(at(context, 600, 70)[3], 0);
}

TEST(ScaledCopies, AnImageStretchedPastWhatACopyMayHoldIsDrawnDirectly)
{
    // A tile stretched over 200,000 pixels each way: no copy of that size
    // can be made, so the image is drawn directly (only what the clip
    // shows), from the first paint on, and takes no copy slot.
    PlainTile tile;
    tile.graphic->paintSimple(&tile.context, {-1e5f, -1e5f, 2e5f, 2e5f}, 0.0f);
    EXPECT_EQ(at(tile.context, 25, 15), PlainTile::colour());
    EXPECT_EQ(tile.graphic->scaledCopyCount(), 0);
}

TEST(ScaledCopies, AnImageStretchedPastWhatACopyMayHoldLogsNothingOverRepeatedPaints)
{
    // Drawing such an image directly is expected: repainting it (a zoomed
    // background under a moving knob) leaves the log as it was.
    PlainTile tile;
    LogCapture log;
    for (int paint = 0; paint < 5; ++paint)
        tile.graphic->paintSimple(&tile.context, {-1e5f, -1e5f, 2e5f, 2e5f}, 0.0f);
    EXPECT_EQ(at(tile.context, 25, 15), PlainTile::colour());
    const std::vector<std::string> pieces = log.pieces();
    EXPECT_EQ(std::count_if(pieces.begin(), pieces.end(),
                            [](const std::string& line)
                            { return line.find("refused") != std::string::npos; }),
              0)
        << log.text();
    EXPECT_EQ(tile.graphic->scaledCopyCount(), 0);
}

TEST(ScaledCopies, AtOneAndAHalfACopyIsShownPixelForPixel)
{
    // A 42 × 42 checker in a 21 × 21 knob at 150 % (31.5 device pixels):
    // the 32-pixel copy is shown as it was made, not resampled a second
    // time to 31.5 pixels, which blurred every square.
    TempDir dir;
    AM_ViewMan viewMan;
    std::vector<uint32_t> checker;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 42; ++x)
            checker.push_back((x / 3 + y / 3) % 2 ? 0xF0F0F0FFu : 0x2050C0FFu);
    qxr_test::writeTestPng(dir, "knob.png", qxr_test::rgbaImage(42, 42, checker));
    AM_AGG_Graphic knob(&viewMan, dir.file("knob.png"), "knob.png", 0);
    AM_AGG_Context made(32, 32); // the copy, as it is made at 100 %
    knob.paintSimple(&made, {0, 0, 32, 32}, 0.0f);
    for (AM_Point at150 : {AM_Point{1, 1}, AM_Point{30, 4}})
    {
        AM_AGG_Context context(100, 60);
        uint8_t* ground = context.getPixels();
        std::fill(ground, ground + 100 * 60 * 4, uint8_t(200));
        context.setScale(1.5f);
        knob.paintSimple(&context, {at150.x, at150.y, 21, 21}, 0.0f);
        const int left = static_cast<int>(at150.x * 1.5f);
        const int top = static_cast<int>(at150.y * 1.5f);
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differing += at(context, left + x, top + y) != at(made, x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << at150.x << "," << at150.y;
        // Nothing is composited beside the copy's 32 pixels.
        const Pixel untouched{200, 200, 200, 200};
        for (int i = 0; i < 32; ++i)
        {
            EXPECT_EQ(at(context, left + 32, top + i), untouched) << at150.x << " row " << i;
            EXPECT_EQ(at(context, left + i, top + 32), untouched) << at150.x << " column " << i;
        }
    }
}

TEST(ScaledCopies, ACopyShowsTheImageAsDecodedLast)
{
    // At 150 % every bitmap is drawn through a copy: a new Graphics Gamma
    // decodes the file again, and the copies must show the new pixels. A
    // file that could not be read makes no copy that would stay blank once
    // it can.
    TempDir dir;
    AM_ViewMan viewMan;
    const std::vector<uint32_t> grey(200, 0x808080FFu);
    qxr_test::writeTestPng(dir, "grey.png", qxr_test::rgbaImage(20, 10, grey));
    AM_Graphic* made = viewMan.createPngGraphic(dir.path(), "grey.png", 0);
    viewMan.addGraphic(made);
    auto* image = static_cast<AM_AGG_Graphic*>(made);
    AM_AGG_Context context(60, 30);
    context.setScale(1.5f);
    const auto shownGrey = [&]
    {
        context.clear();
        image->paintSimple(&context, {0, 0, 20, 10}, 0.0f);
        return at(context, 15, 7)[1];
    };
    viewMan.setPreference("AllViews", "Graphics Gamma", "neutral", 0, 1, false);
    EXPECT_EQ(shownGrey(), 0x80);
    EXPECT_EQ(image->scaledCopyCount(), 1);
    viewMan.setPreference("AllViews", "Graphics Gamma", "darker", 0, 1, false);
    image->reload(true);
    EXPECT_LT(shownGrey(), 0x80);

    AM_Graphic* late = viewMan.createPngGraphic(dir.path(), "late.png", 0);
    viewMan.addGraphic(late);
    auto* lateImage = static_cast<AM_AGG_Graphic*>(late);
    lateImage->paintSimple(&context, {0, 0, 20, 10}, 0.0f);
    EXPECT_EQ(lateImage->scaledCopyCount(), 0);
    qxr_test::writeTestPng(dir, "late.png", qxr_test::rgbaImage(20, 10, grey));
    context.clear();
    lateImage->paintSimple(&context, {0, 0, 20, 10}, 0.0f);
    EXPECT_EQ(at(context, 15, 7)[3], 0xFF);
}

// Bitmaps of a few files, all used, in a view manager's list.
void addBitmaps(AM_ViewMan& viewMan, const TempDir& dir, int count, int files, bool broken)
{
    for (int f = 0; f < files; ++f)
    {
        const std::string name = "b" + std::to_string(f) + ".png";
        const std::string png = qxr_test::encodePng(qxr_test::rgbaImage(
            3 + f, 2, std::vector<uint32_t>(static_cast<size_t>(2 * (3 + f)), 0x336699FFu)));
        qxr_test::writeFile(dir.file(name), broken ? png.substr(0, 30) : png);
    }
    for (int i = 0; i < count; ++i)
    {
        AM_Graphic* graphic =
            viewMan.createPngGraphic(dir.path(), "b" + std::to_string(i % files) + ".png", 0);
        graphic->use(nullptr);
        viewMan.addGraphic(graphic);
    }
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The loader without its pauses.
constexpr AM_ImageLoader::Timing kNoPauses{0, 0, 10};

TEST(ImageLoader, LoadsTenUsedBitmapsPerRoundUntilNoneIsLeft)
{
    TempDir dir;
    AM_ViewMan viewMan;
    viewMan.setImageLoaderTiming(kNoPauses);
    addBitmaps(viewMan, dir, 30, 4, false);
    viewMan.addGraphic(viewMan.createPngGraphic(dir.path(), "b0.png", 0)); // never used
    viewMan.startImageLoader();
    viewMan.waitForImageLoader();
    EXPECT_EQ(viewMan.imageLoaderRounds(), 4); // 10, 10, 10, then nothing
    int loaded = 0;
    for (AM_Tree* g = viewMan.getGraphics(); g; g = g->getNext())
        loaded += static_cast<AM_AGG_Graphic*>(g)->isLoaded() ? 1 : 0;
    EXPECT_EQ(loaded, 30);
}

TEST(ImageLoader, TriesEveryBrokenFileOnceAndReportsItOnTheInterfaceThread)
{
    TempDir dir;
    AM_ViewMan viewMan;
    viewMan.setImageLoaderTiming(kNoPauses);
    LogCapture log;
    addBitmaps(viewMan, dir, 12, 2, true);
    viewMan.startImageLoader();
    viewMan.waitForImageLoader();
    EXPECT_EQ(viewMan.imageLoaderRounds(), 3); // 10, 2, then nothing
    // Two files, each decoded and reported once; the other ten graphics
    // share their results.
    EXPECT_EQ(countOf(log.text(), "problem reading"), 2u) << log.text();
}

TEST(ImageLoaderThreads, TheInterfacePaintsWhileTheLoaderLoads)
{
    TempDir dir;
    AM_ViewMan viewMan;
    viewMan.setImageLoaderTiming(kNoPauses);
    addBitmaps(viewMan, dir, 40, 5, false);
    AM_AGG_Context context(64, 64);
    viewMan.setPreference("AllViews", "Graphics Gamma", "neutral", 0, 1, false);
    viewMan.startImageLoader();
    // The interface thread draws, measures and reloads the same bitmaps and
    // rewrites the gamma preference (with texts of one gamma), which the
    // loader never reads.
    for (int pass = 0; pass < 3; ++pass)
        for (AM_Tree* g = viewMan.getGraphics(); g; g = g->getNext())
        {
            viewMan.setPreference("AllViews", "Graphics Gamma", pass == 1 ? "2" : "neutral", 0, 1,
                                  false);
            auto* bitmap = static_cast<AM_AGG_Graphic*>(g);
            bitmap->paint(&context, {1, 1, bitmap->getWidth(), bitmap->getHeight()}, 0.0f, 0.0f,
                          1.0f, nullptr, nullptr);
            if (pass == 1)
                bitmap->reload(false);
        }
    viewMan.waitForImageLoader();
    for (AM_Tree* g = viewMan.getGraphics(); g; g = g->getNext())
        EXPECT_TRUE(static_cast<AM_AGG_Graphic*>(g)->isLoaded());
    EXPECT_EQ(at(context, 2, 1), (Pixel{0x99, 0x66, 0x33, 0xFF}));
}

TEST(ImageLoaderThreads, DestroyingTheViewManagerStopsTheLoader)
{
    TempDir dir;
    auto viewMan = std::make_unique<AM_ViewMan>();
    addBitmaps(*viewMan, dir, 60, 6, false);
    viewMan->startImageLoader();
    viewMan.reset();
}

TEST(Blits, ScreenshotOfScalingTurningAndEnlarging)
{
    TempDir dir;
    AM_ViewMan viewMan;
    // A ring of colours on a transparent ground.
    const int n = 24;
    std::vector<uint32_t> words;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const int dx = x - n / 2, dy = y - n / 2;
            const int d2 = dx * dx + dy * dy;
            const bool ring = d2 > 40 && d2 < 130;
            words.push_back(ring          ? (static_cast<uint32_t>(x * 10) << 24 |
                                    static_cast<uint32_t>(y * 10) << 16 | 0xC0u << 8 | 0xFFu)
                            : (x + y) % 2 ? 0x00000000u
                                          : 0xFFFFFF40u);
        }
    qxr_test::writeTestPng(dir, "ring.png", qxr_test::rgbaImage(n, n, words));
    AM_AGG_Graphic ring(&viewMan, dir.file("ring.png"), "ring.png", 0);
    AM_AGG_Context sheet(360, 100);
    sheet.setColour(0x203040FFu);
    sheet.fillRect({0, 0, 360, 100});
    ring.paint(&sheet, {4, 4, 24, 24}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    ring.paint(&sheet, {40, 4, 90, 90}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    ring.paint(&sheet, {140, 10, 60, 60}, 0.0f, 30.0f, 0.7f, nullptr, nullptr);
    sheet.copyGraphicDoubled(&ring, {105, 1, 24, 24});
    sheet.setScale(2.5f);
    sheet.copyGraphicFiveHalves(&ring, {100, 4, 24, 24});
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/image_blits.png",
                                   sheet.getPixels(), sheet.getWidth(), sheet.getHeight()));
}

} // namespace
