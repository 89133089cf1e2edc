// The window drawing context: its buffer and clip, presenting regions into
// a headless window, and the lines, ring segments and frames drawn through
// AGG with the context's own blend rule.
#include "AM_View/AM_AGG_ViewGraphic.h"
#include "AM_View/AM_ViewMan.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{

using qxr_test::LogCapture;

std::vector<int> pixelOf(const AM_Context& context, int x, int y)
{
    const uint8_t* p = context.getPixels() + (static_cast<size_t>(y) * context.getStride() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Whether every pixel outside keep(x, y) is transparent black.
template <typename Keep>
bool zeroOutside(const AM_Context& context, Keep&& keep)
{
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
            if (!keep(x, y) && pixelOf(context, x, y) != std::vector<int>{0, 0, 0, 0})
                return false;
    return true;
}

TEST(WindowContext, TheTargetRectMakesTheBufferAndAlwaysClearsIt)
{
    AM_AGG_Context context(0UL);
    EXPECT_EQ(context.getPixels(), nullptr);
    context.setTargetRect({0, 0, 40, 30});
    ASSERT_NE(context.getPixels(), nullptr);
    EXPECT_EQ(context.getWidth(), 40);
    EXPECT_EQ(context.getStride(), 40);
    EXPECT_EQ(context.getHeight(), 30);
    uint8_t* const first = context.getPixels();
    first[100] = 9;
    context.setTargetRect({0, 0, 40.7f, 30.2f}); // the same pixel size
    EXPECT_EQ(context.getPixels(), first);
    EXPECT_EQ(first[100], 0);
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 40.7f, 30.2f}));

    context.setScale(2.0f);
    context.setTargetRect({0, 0, 40, 30});
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 20, 15}));
    context.setTargetRect({0, 0, 0, 0}); // still one pixel of memory
    EXPECT_NE(context.getPixels(), nullptr);
    EXPECT_EQ(context.getWidth(), 0);
}

TEST(WindowContext, AFlatTargetPastThePixelLimitIsRefused)
{
    // A height of 0 still makes a row of pixels: 2^28 + 32 of them (the
    // next width a float holds) are past the limit, not none.
    AM_AGG_Context context(0UL);
    LogCapture log;
    context.setTargetRect({0, 0, 268435488.0f, 0});
    EXPECT_EQ(context.getPixels(), nullptr);
    EXPECT_TRUE(log.contains("refused"));
    context.setTargetRect({0, 0, 40, 0});
    EXPECT_NE(context.getPixels(), nullptr);
}

TEST(WindowContext, ScaleResizesOnlyWithBothSidesAndBeginPaintResetsTheClip)
{
    AM_AGG_Context context(30, 20);
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 30, 20}));
    context.setScale(2.0f, 0.0f, 600.0f);
    EXPECT_FLOAT_EQ(context.getScale(), 2.0f);
    EXPECT_EQ(context.getWidth(), 30);
    context.setScale(2.0f, 100.2f, 50.0f);
    EXPECT_EQ(context.getWidth(), 101);
    EXPECT_EQ(context.getHeight(), 50);
    context.pushClip();
    context.pushClip();
    context.setClipRect({1, 1, 1, 1});
    context.beginPaint();
    EXPECT_EQ(context.getClipDepth(), 0);
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 50.5f, 25}));
}

TEST(WindowContext, AFullRedLineOfWidthTwoCoversRowZeroOnly)
{
    AM_AGG_Context context(20, 10);
    context.setColour(0xFF0000FFu);
    context.drawLine({0, 0}, {10, 0}, 2.0f);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(pixelOf(context, x, 0), (std::vector<int>{0, 0, 255, 255})) << x;
    EXPECT_TRUE(zeroOutside(context, [](int x, int y) { return y == 0 && x < 10; }));
}

TEST(WindowContext, AggColoursRoundAndBlendByTheContextsRule)
{
    AM_AGG_Context context(20, 10);
    context.setColour(1.0f, 0.5f, 0.0f, 0.5f); // bytes 255, 128, 0, 128
    context.drawLine({0, 5}, {20, 5}, 2.0f);
    // On transparent black at full coverage: d + (c - d) × 128 / 256, and
    // alpha 128 + 0 - ((128 × 0 + 255) >> 8).
    EXPECT_EQ(pixelOf(context, 3, 4), (std::vector<int>{0, 64, 127, 128}));
    context.drawLine({0, 5}, {20, 5}, 2.0f); // once more over itself
    const int red = (127 * 256 + (255 - 127) * 128) >> 8;
    const int alpha = 128 + 128 - ((128 * 128 + 255) >> 8);
    EXPECT_EQ(pixelOf(context, 3, 4)[2], red);
    EXPECT_EQ(pixelOf(context, 3, 4)[3], alpha);
}

TEST(WindowContext, TheClipsRightAndBottomEdgesAreNotDrawn)
{
    AM_AGG_Context context(20, 20);
    context.setColour(0xFFFFFFFFu);
    context.setClipRect({0, 0, 10, 10});
    context.drawLine({0, 5}, {20, 5}, 20.0f);
    EXPECT_TRUE(zeroOutside(context, [](int x, int y) { return x < 10 && y < 10; }));
    EXPECT_EQ(pixelOf(context, 9, 9)[3], 255);
}

// A band of whole device pixels in control units, made as the view manager
// makes its paint rectangles: the device edges times 1 / scale.
AM_Rect deviceBand(float scale, int left, int top, int right, int bottom)
{
    const float inverse = 1.0f / scale;
    return {static_cast<float>(left) * inverse, static_cast<float>(top) * inverse,
            static_cast<float>(right - left) * inverse, static_cast<float>(bottom - top) * inverse};
}

// Each editor size: at 120 % the band from device row 79 starts at
// 65.8333 units, which a double product puts just above row 79 and a float
// one on it; paths then painted row 78 where fills did not.
TEST(WindowContext, AClipOfWholeDevicePixelsHoldsForPathsAndFillsAtEverySize)
{
    constexpr int kLeft = 13, kTop = 79, kRight = 257, kBottom = 102;
    for (int32_t k = 0; k < AM_ViewMan::kGuiScales; ++k)
    {
        const float s = AM_ViewMan::getGuiScaleFactor(k);
        for (const bool path : {true, false})
        {
            AM_AGG_Context context(10, 10);
            context.setScale(s, 300.0f, 120.0f);
            context.setClipRect(deviceBand(s, kLeft, kTop, kRight, kBottom));
            context.setColour(0xFFFFFFFFu);
            if (path)
                context.drawLine({0, 60}, {400, 60}, 240.0f);
            else
                context.fillRect({0, 0, 400, 200});
            const auto inside = [](int x, int y)
            { return x >= kLeft && x < kRight && y >= kTop && y < kBottom; };
            EXPECT_TRUE(zeroOutside(context, inside))
                << AM_ViewMan::getGuiScaleName(k) << (path ? " path" : " fill");
            for (const auto& [x, y] : {std::pair{kLeft, kTop}, std::pair{kRight - 1, kBottom - 1}})
                EXPECT_EQ(pixelOf(context, x, y)[3], 255)
                    << AM_ViewMan::getGuiScaleName(k) << (path ? " path" : " fill");
        }
    }
}

TEST(WindowContext, ArcsAreAliasedDiscsOrAntiAliasedRingSegments)
{
    AM_AGG_Context context(60, 60);
    context.setColour(0xFFFFFFFFu);
    context.drawArc({30, 30}, 0.0f, 20.0f, 0.0f, 360.0f);
    bool aliased = true;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            aliased =
                aliased && (pixelOf(context, x, y)[3] == 0 || pixelOf(context, x, y)[3] == 255);
    EXPECT_TRUE(aliased);
    EXPECT_EQ(pixelOf(context, 30, 11)[3], 255); // radius trunc(20 × 1)
    EXPECT_EQ(pixelOf(context, 30, 9)[3], 0);

    AM_AGG_Context ring(60, 60);
    ring.setColour(0xFFFFFFFFu);
    ring.drawArc({30, 30}, 0.001f, 20.0f, 0.0f, 360.0f);
    // Move, the outer start, 179 outer points, the inner end, 179 inner
    // points and the closing command.
    EXPECT_EQ(ring.lastPathVertices(), 1u + 1u + 179u + 1u + 179u + 1u);
    bool partial = false;
    for (int x = 0; x < 60; ++x)
        partial = partial || (pixelOf(ring, x, 30)[3] > 0 && pixelOf(ring, x, 30)[3] < 255);
    EXPECT_TRUE(partial);

    ring.drawArc({30, 30}, 5.0f, 20.0f, 0.0f, 90.0f); // n = 45: 44 points after the start
    EXPECT_EQ(ring.lastPathVertices(), 1u + 1u + 44u + 1u + 44u + 1u);
    ring.drawArc({30, 30}, 5.0f, 20.0f, 0.0f, 3.0f); // n = 1: a triangle
    EXPECT_EQ(ring.lastPathVertices(), 4u);
}

TEST(WindowContext, OnePixelFramesCoverBothEndsOfTheirRange)
{
    AM_AGG_Context context(20, 10);
    context.setColour(0x00FF00FFu);
    context.frameRectPixels({0, 0, 10, 5});
    const auto onFrame = [](int x, int y)
    { return ((y == 0 || y == 5) && x <= 10) || ((x == 0 || x == 10) && y <= 5); };
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x <= 10; ++x)
        {
            if (!onFrame(x, y))
                continue;
            EXPECT_EQ(pixelOf(context, x, y), (std::vector<int>{0, 255, 0, 255})) << x << "," << y;
        }
    EXPECT_TRUE(zeroOutside(context, onFrame));
}

TEST(WindowContext, LinesAndRingsReachingFarOutsideDrawTheirPartInside)
{
    // A line to an extreme data value lies millions of pixels away: what
    // shows is what a line ending just past the buffer shows; not-a-number
    // ends draw nothing, and a one-pixel frame that far stays in its range.
    const auto drawn = [](const std::function<void(AM_AGG_Context&)>& draw)
    {
        AM_AGG_Context c(60, 40);
        c.setColour(0xFFFFFFFFu);
        draw(c);
        return std::vector<uint8_t>(c.getPixels(), c.getPixels() + 60 * 40 * 4);
    };
    const auto blank = drawn([](AM_AGG_Context&) {});
    for (float far : {1e7f, 3e9f, 1e30f})
    {
        EXPECT_EQ(drawn(
                      [far](AM_AGG_Context& c) {
                          c.drawLine({10, 10}, {far, 10}, 2.0f);
                      }),
                  drawn(
                      [](AM_AGG_Context& c) {
                          c.drawLine({10, 10}, {80, 10}, 2.0f);
                      }))
            << far;
        EXPECT_NE(drawn(
                      [far](AM_AGG_Context& c) {
                          c.drawArc({30, 20}, 10.0f, far, 80, 100);
                      }),
                  blank)
            << far;
        drawn([far](AM_AGG_Context& c) { c.frameRectPixels({-far, 5, 2 * far, 10}); });
        // A disc over the whole buffer.
        const auto whole = drawn([far](AM_AGG_Context& c) { c.drawArc({30, 20}, 0, far, 0, 360); });
        EXPECT_TRUE(std::all_of(whole.begin(), whole.end(), [](uint8_t b) { return b == 255; }))
            << far;
    }
    // Too large for AGG's ellipse, crossing the buffer: its edge still
    // shows (as a ring of inner radius 0).
    const auto edge = drawn([](AM_AGG_Context& c) { c.drawArc({30, 100020}, 0, 100000, 0, 360); });
    EXPECT_EQ(edge[(5 * 60 + 30) * 4 + 3], 0);
    EXPECT_EQ(edge[(35 * 60 + 30) * 4 + 3], 255);
    const float nan = std::nanf("");
    EXPECT_EQ(drawn([nan](AM_AGG_Context& c) { c.drawLine({10, 10}, {nan, 10}, 2.0f); }), blank);
    EXPECT_EQ(drawn([nan](AM_AGG_Context& c) { c.drawArc({nan, 20}, 2.0f, 9.0f, 0, 90); }), blank);
    drawn([nan](AM_AGG_Context& c) { c.frameRectPixels({nan, 5, 10, nan}); });
}

TEST(WindowContext, DeviceRectanglesRoundOnlyWhenScaled)
{
    AM_AGG_Context context(10, 10);
    context.setDeviceOffset(0.25f, 0.5f);
    AM_Rect out;
    context.toDeviceRect({1.3f, 2.2f, 3.7f, 4.4f}, out);
    EXPECT_EQ(out, (AM_Rect{1.55f, 2.7f, 3.7f, 4.4f}));
    context.setScale(1.5f);
    context.toDeviceRect({1.0f, 1.0f, 3.0f, 1.0f}, out);
    // 1.5 + 0.25 + 0.5, 1.5 + 0.5 + 0.5, 4.5 + 0.5, 1.5 + 0.5: cut after adding.
    EXPECT_EQ(out, (AM_Rect{2, 2, 5, 2}));
}

TEST(WindowContext, DrawingIntoATargetScalesTheRectangle)
{
    AM_AGG_Context source(4, 4);
    source.setColour(0xFFFFFFFFu);
    source.fillRect({0, 0, 4, 4});
    AM_AGG_Context target(20, 20);
    target.setScale(2.0f, 0.0f, 0.0f);
    target.setClipRect({0, 0, 10, 10});
    source.drawContext(&target, {1, 1, 4, 4}, 1); // pixels 2 to 10
    EXPECT_EQ(pixelOf(target, 2, 2)[3], 255);
    EXPECT_EQ(pixelOf(target, 8, 8)[3], 255);
    EXPECT_EQ(pixelOf(target, 10, 10)[3], 0);
    EXPECT_EQ(pixelOf(target, 1, 1)[3], 0);
}

struct PresentRig
{
    PresentRig() : context(50, 50), window(50, 50)
    {
        context.setWindow(&window);
        context.setColour(0x336699FFu);
        context.fillRect({0, 0, 50, 50});
    }
    int shown(int x, int y) const { return window.pixel(x, y)[2]; }
    AM_AGG_Context context;
    AM_Platform::HeadlessWindow window;
};

TEST(Presenting, NothingIsShownBeforeThePaintObtainsTheSurface)
{
    PresentRig rig;
    rig.context.flushRect({0, 0, 50, 50}, true);
    EXPECT_EQ(rig.window.putCount(), 0);
    rig.context.beginPaint();
    rig.context.flushRect({0, 0, 50, 50}, true);
    EXPECT_EQ(rig.window.putCount(), 1);
    EXPECT_EQ(rig.shown(49, 49), 0x33);
    // A new target rect forgets the surface until the next paint.
    rig.context.setTargetRect({0, 0, 50, 50});
    rig.context.flushRect({0, 0, 50, 50}, true);
    EXPECT_EQ(rig.window.putCount(), 1);
}

TEST(Presenting, RegionsAreClippedToTheBufferWithoutAlerts)
{
    PresentRig rig;
    rig.context.beginPaint();
    LogCapture log;
    rig.context.flushRect({10, 20, 5, 6}, false);
    EXPECT_EQ(rig.shown(10, 20), 0x33);
    EXPECT_EQ(rig.shown(14, 25), 0x33);
    EXPECT_EQ(rig.shown(15, 25), 0);
    EXPECT_EQ(rig.shown(14, 26), 0);
    rig.context.flushRect({0, 0, 100, 100}, true);
    EXPECT_EQ(rig.shown(49, 0), 0x33);
    EXPECT_EQ(rig.shown(0, 49), 0x33);
    EXPECT_FALSE(log.contains("ALERT"));
    EXPECT_FALSE(log.contains("Warning"));
}

TEST(Presenting, ABandOfWholeDevicePixelsIsShownExactlyAtEverySize)
{
    constexpr int kTop = 79, kBottom = 102;
    for (int32_t k = 0; k < AM_ViewMan::kGuiScales; ++k)
    {
        const float s = AM_ViewMan::getGuiScaleFactor(k);
        AM_AGG_Context context(10, 10);
        context.setScale(s, 40.0f, 120.0f);
        AM_Platform::HeadlessWindow window(40, 120);
        context.setWindow(&window);
        context.setColour(0x336699FFu);
        context.fillRect({0, 0, 100, 200});
        context.beginPaint();
        context.flushRect(deviceBand(s, 0, kTop, 40, kBottom), false);
        for (int y = kTop - 2; y < kBottom + 2; ++y)
            EXPECT_EQ(window.pixel(20, y)[2], y >= kTop && y < kBottom ? 0x33 : 0)
                << AM_ViewMan::getGuiScaleName(k) << " row " << y;
    }
}

TEST(Presenting, AnUntrustedRegionPastTheBufferIsReported)
{
    PresentRig rig;
    rig.context.beginPaint();
    LogCapture log;
    // Nearly the whole height from y = 0.5: rounded up to the whole height,
    // it ends half a pixel below the buffer.
    rig.context.flushRect({0, 0.5f, 10, 49.5f}, false);
    EXPECT_TRUE(log.contains("Warning: The target rect is too big for the pixmap, this shouldn't "
                             "happen. Clipping for now but that's not cool, right? targetRect.h"));
    EXPECT_FALSE(log.contains("ALERT"));
    EXPECT_EQ(rig.shown(9, 49), 0x33);
    log.clear();
    rig.context.flushRect({0, 0.5f, 10, 49.5f}, true);
    EXPECT_FALSE(log.contains("Warning"));
}

} // namespace
