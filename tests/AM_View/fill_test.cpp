// The polygon fills: exact-area coverage and the byte rule of "normal",
// sub-paths, gradients, the alpha mask, the clip, the column and tiled
// sweeps, and bounded scratch for large inputs.
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_DrawingScratch.h"
#include "TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TestContext;

std::vector<AM_Point> square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

void fill(TestContext& context, const std::vector<AM_Point>& points)
{
    context.fillPolygon(points.data(), static_cast<int>(points.size()),
                        static_cast<PathShader*>(nullptr));
}

bool insideSquare(int x, int y, int x0, int y0, int x1, int y1)
{
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

TEST(PolygonFill, AWhiteSquareCoversExactlyItsPixels)
{
    TestContext context(32, 32);
    context.setColour(0xFFFFFFFFu);
    fill(context, square(10, 10, 20, 20));
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            ASSERT_EQ(context.at(x, y), (std::vector<int>{255, 255, 255, 255})) << x << "," << y;
    EXPECT_TRUE(
        context.zeroOutside([](int x, int y) { return insideSquare(x, y, 10, 10, 20, 20); }));
}

TEST(PolygonFill, HalfCoveredPixelsFollowTheByteRule)
{
    TestContext context(32, 32);
    context.setColour(0xFFFFFFFFu);
    fill(context, square(10.5f, 10, 20, 20));
    EXPECT_EQ(context.at(10, 12), (std::vector<int>{127, 127, 127, 127}));
    EXPECT_EQ(context.at(11, 12), (std::vector<int>{255, 255, 255, 255}));

    // Over an opaque pixel: ((d × (255 - int(c)) + 127) >> 8) + int(channel × c).
    TestContext over(32, 32);
    over.fill(0xFFFF0000u); // opaque red (bytes B, G, R, A from the low byte)
    over.setColour(0x00FF00FFu);
    fill(over, square(10.5f, 10, 20, 20));
    const int keep = (255 * (255 - 127) + 127) >> 8;
    EXPECT_EQ(over.at(10, 12), (std::vector<int>{0, 127, keep, keep + 127}));
}

TEST(PolygonFill, OverlappingSubPathsAddAndClampToOne)
{
    TestContext same(40, 20);
    same.setColour(0xFFFFFF80u); // alpha 128/255: c = coverage × 128
    std::vector<AM_Point> points = square(0, 0, 20, 10);
    points.push_back(kPathSeparator);
    for (const AM_Point& p : square(10, 0, 30, 10))
        points.push_back(p);
    fill(same, points);
    const int half = static_cast<int>(1.0f * (128.0f / 255.0f) * 255.0f);
    EXPECT_EQ(same.alphaAt(5, 5), half);
    EXPECT_EQ(same.alphaAt(15, 5), half); // 2 clamped to 1
    EXPECT_EQ(same.alphaAt(25, 5), half);

    TestContext opposite(40, 20);
    opposite.setColour(0xFFFFFFFFu);
    std::vector<AM_Point> reversed = square(0, 0, 20, 10);
    reversed.push_back(kPathSeparator);
    const std::vector<AM_Point> other = square(10, 0, 30, 10);
    reversed.insert(reversed.end(), other.rbegin(), other.rend());
    fill(opposite, reversed);
    EXPECT_EQ(opposite.alphaAt(5, 5), 255);
    EXPECT_EQ(opposite.alphaAt(15, 5), 0); // the overlap cancels
    EXPECT_EQ(opposite.alphaAt(25, 5), 255);
}

TEST(PolygonFill, TheCallersPointsAreNeverWritten)
{
    TestContext context(32, 32);
    context.setColour(0xFFFFFFFFu);
    std::vector<AM_Point> points = square(2, 2, 8, 8);
    points.push_back({123.0f, 456.0f}); // beyond the count handed over
    const std::vector<AM_Point> before = points;
    context.fillPolygon(points.data(), 4, static_cast<PathShader*>(nullptr));
    EXPECT_EQ(points, before);
    EXPECT_EQ(context.alphaAt(4, 4), 255);
}

TEST(PolygonFill, AGradientRunsFromTheTopOfTheBoxToItsBottomOneColourPerRow)
{
    TestContext context(20, 40);
    AM_Colour gradient(nullptr, "G", 0xFF0000FFu);
    gradient.addElement(new AM_Colour(nullptr, "E", 0x0000FFFFu));
    gradient.getElement(1)->setLocation(1.0f);
    context.setPaint(&gradient);
    fill(context, square(0, 0, 20, 40));
    EXPECT_EQ(context.at(0, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(context.at(19, 0), (std::vector<int>{0, 0, 255, 255}));
    // Row 39 takes location 39/40.
    const int blue = static_cast<int>(39.0f / 40.0f * 255.0f);
    const std::vector<int> bottom = context.at(5, 39);
    EXPECT_EQ(bottom[0], blue);
    EXPECT_EQ(bottom, context.at(17, 39));
    EXPECT_LT(bottom[2], 8);
}

TEST(PolygonFill, AlphaModeMasksWhatWasDrawnBefore)
{
    TestContext context(30, 30);
    context.fill(0xFF00FF80u); // premultiplied: alpha 255 on every pixel
    context.setBlendMode(AM_BlendMode::kAlpha);
    context.setColour(0xFFFFFFFFu);
    fill(context, square(10, 10, 20, 20));
    // Full coverage: (byte × 255 + 127) >> 8, so 255 becomes 254 and 128 127.
    EXPECT_EQ(context.at(15, 15), (std::vector<int>{127, 254, 0, 254}));
    EXPECT_TRUE(
        context.zeroOutside([](int x, int y) { return insideSquare(x, y, 10, 10, 20, 20); }));
}

TEST(PolygonFill, NothingIsDrawnOutsideTheClipNorOnItsBottomRow)
{
    TestContext context(30, 30);
    context.setColour(0xFFFFFFFFu);
    context.setClipRect({5, 5, 10, 10});
    fill(context, square(0, 0, 30, 30));
    EXPECT_TRUE(context.zeroOutside([](int x, int y) { return insideSquare(x, y, 5, 5, 15, 15); }));
    EXPECT_EQ(context.alphaAt(14, 14), 255);
    EXPECT_EQ(context.alphaAt(5, 5), 255);
}

// A control repainted at the right of a wide window clips the fills of the
// panes behind it to its own rectangle: each row then costs the clip's
// width, not the whole way from the buffer's left edge, and the pixels in
// the clip are the same bytes as the unclipped fill gives there.
TEST(PolygonFill, AClippedFillVisitsTheClipsPixelsAndDrawsTheSameBytes)
{
    constexpr int kWidth = 2400;
    const std::vector<AM_Point> slanted{
        {3.3f, 2.2f}, {2390.6f, 5.7f}, {2380.1f, 37.4f}, {11.8f, 30.9f}};
    TestContext whole(kWidth, 40);
    whole.setColour(0xC080FF40u);
    fill(whole, slanted);
    TestContext clipped(kWidth, 40);
    clipped.setColour(0xC080FF40u);
    clipped.setClipRect({2300, 4, 36, 30});
    uint64_t& visited = drawingScratch().rowPixelsVisited;
    visited = 0;
    fill(clipped, slanted);
    EXPECT_LE(visited, uint64_t{37 * 30});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (insideSquare(x, y, 2300, 4, 2336, 34))
            {
                ASSERT_EQ(clipped.at(x, y), whole.at(x, y)) << x << "," << y;
            }
    EXPECT_TRUE(
        clipped.zeroOutside([](int x, int y) { return insideSquare(x, y, 2300, 4, 2336, 34); }));
    EXPECT_GT(clipped.alphaAt(2310, 20), 0);
}

TEST(PolygonFill, ScaleAndOriginMapThePoints)
{
    TestContext context(40, 40);
    context.setColour(0xFFFFFFFFu);
    context.setScale(2.0f);
    context.setClipRect({0, 0, 20, 20});
    context.setOrigin(3.0f, 1.0f);
    fill(context, square(1, 1, 5, 5)); // pixels (5, 3) to (13, 11)
    EXPECT_TRUE(context.zeroOutside([](int x, int y) { return insideSquare(x, y, 5, 3, 13, 11); }));
    EXPECT_EQ(context.alphaAt(5, 3), 255);
    EXPECT_EQ(context.alphaAt(12, 10), 255);
}

TEST(PolygonFill, ExactAreaOfATriangleSumsToItsArea)
{
    TestContext context(64, 64);
    context.setColour(0xFFFFFFFFu);
    fill(context, {{3.3f, 2.7f}, {60.1f, 20.4f}, {17.8f, 61.9f}});
    double total = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            total += context.alphaAt(x, y);
    const double area = 0.5 * std::fabs((60.1 - 3.3) * (61.9 - 2.7) - (17.8 - 3.3) * (20.4 - 2.7));
    // Each pixel's alpha is its coverage × 255, cut: at most one byte lost
    // per edge pixel.
    EXPECT_NEAR(total / 255.0, area, 0.5 * 64 * 3 / 255.0 + 1.0);
}

TEST(PolygonFill, MissingBufferOrPaintAndBrokenEdges)
{
    TestContext empty;
    {
        LogCapture log;
        fill(empty, square(0, 0, 4, 4));
        EXPECT_EQ(log.text(), "");
    }
    TestContext context(10, 10);
    {
        LogCapture log;
        fill(context, square(0, 0, 4, 4));
        EXPECT_TRUE(log.contains("PaintColour is NULL"));
        EXPECT_EQ(context.at(1, 1), (std::vector<int>{0, 0, 0, 255})); // ownColour: black
    }
    LogCapture log;
    fill(context, {{1, 1}, {5, std::nanf("")}, {1, 5}});
    for (const char* line :
         {"numSegments 3", "i 0", "A.x ", "A.y ", "B.x ", "B.y ", "height NaN", "height "})
        EXPECT_TRUE(log.contains(line)) << line;
}

// An edge that crosses more pixels within one row than an int counts (a
// point far outside the buffer, as a data graph of huge values gives) is
// still summed within the row's cells: the polygon covers what lies inside.
TEST(PolygonFill, AnEdgeReachingFarPastTheBufferCoversOnlyTheBuffersCells)
{
    TestContext context(16, 10);
    context.setColour(0xFFFFFFFFu);
    fill(context, {{2, 2}, {5, 2}, {3e10f, 8}, {2, 8}});
    EXPECT_EQ(context.alphaAt(1, 5), 0);
    EXPECT_EQ(context.alphaAt(2, 5), 255);
    EXPECT_EQ(context.alphaAt(15, 5), 255);
    EXPECT_EQ(context.alphaAt(8, 8), 0);
}

// A polygon of many short edges that is much taller than wide.
std::vector<AM_Point> tallZigzag(int teeth)
{
    std::vector<AM_Point> points;
    for (int i = 0; i <= teeth; ++i)
        points.push_back({10.0f + (i % 2) * 0.5f, 2.0f + i * 1.9f});
    for (int i = teeth; i >= 0; --i)
        points.push_back({14.0f + (i % 2) * 0.5f, 2.0f + i * 1.9f});
    return points;
}

// Copies the colour as it is: the fill then takes the per-pixel path.
class Unchanged : public PathShader
{
public:
    void shade(const AM_Point&, AM_Colour&) override {}
};

class ColumnCounter : public TestContext
{
public:
    using TestContext::TestContext;
    void fillPolygonByColumns(const AM_Point* points, int count) override
    {
        ++columnSweeps;
        TestContext::fillPolygonByColumns(points, count);
    }
    int columnSweeps = 0;
};

TEST(PolygonFill, TallPolygonsWithManyEdgesTakeTheColumnSweepWithTheSameCoverage)
{
    const std::vector<AM_Point> points = tallZigzag(120);
    ColumnCounter rows(32, 240);
    rows.setColour(0xFFFFFFFFu);
    Unchanged shader;
    rows.fillPolygon(points.data(), static_cast<int>(points.size()), &shader);
    EXPECT_EQ(rows.columnSweeps, 0); // a shader keeps the row sweep
    ColumnCounter columns(32, 240);
    columns.setColour(0xFFFFFFFFu);
    fill(columns, points); // more than 100 edges, mostly vertical
    EXPECT_EQ(columns.columnSweeps, 1);
    int differing = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 32; ++x)
            for (int b = 0; b < 4; ++b)
            {
                const int d = std::abs(rows.at(x, y)[b] - columns.at(x, y)[b]);
                ASSERT_LE(d, 1) << x << "," << y;
                differing += d;
            }
    EXPECT_LT(differing, 32 * 240 * 4 / 100); // rounding of the sums, rarely
}

TEST(PolygonFill, TheTiledFillCoversEveryTileIgnoringScaleAndClip)
{
    TestContext tiled(600, 300);
    tiled.setColour(0xFFFFFFFFu);
    tiled.setClipRect({0, 0, 10, 10});
    tiled.setScale(3.0f);
    const std::vector<AM_Point> points = {{5.5f, 3.0f}, {590.0f, 150.25f}, {40.0f, 290.0f}};
    tiled.fillPolygonTiled(points.data(), 3);
    TestContext swept(600, 300);
    swept.setColour(0xFFFFFFFFu);
    fill(swept, points);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            ASSERT_LE(std::abs(tiled.alphaAt(x, y) - swept.alphaAt(x, y)), 1) << x << "," << y;
    EXPECT_EQ(tiled.alphaAt(300, 150), 255); // a pixel of the second tile column
}

// Overlapping sub-paths (or the crossing loops of one outline) add their
// coverage, clamped to 1 before the paint's opacity applies: a translucent
// paint stays as translucent where they overlap, as the row sweep draws it.
TEST(PolygonFill, TheTiledFillKeepsATranslucentPaintTranslucentWhereSubPathsOverlap)
{
    std::vector<AM_Point> points = square(0, 0, 20, 10);
    points.push_back(kPathSeparator);
    for (const AM_Point& p : square(10, 0, 30, 10))
        points.push_back(p);
    std::vector<AM_Point> crossed = {{0, 12},     {30, 12},    {30, 20}, {10, 20},
                                     {10, 12.5f}, {20, 12.5f}, {20, 20}, {0, 20}};
    for (const std::vector<AM_Point>* polygon : {&points, &crossed})
    {
        TestContext tiled(40, 24);
        tiled.setColour(0xFFFFFFC0u); // alpha 192
        tiled.fillPolygonTiled(polygon->data(), static_cast<int>(polygon->size()));
        TestContext swept(40, 24);
        swept.setColour(0xFFFFFFC0u);
        fill(swept, *polygon);
        const int y = polygon == &points ? 5 : 16;
        EXPECT_EQ(tiled.alphaAt(5, y), 192);
        EXPECT_EQ(tiled.alphaAt(15, y), 192); // the overlap
        EXPECT_EQ(tiled.at(15, y), swept.at(15, y));
    }
}

// A band whose top lies further above the buffer than an int counts (a
// data graph of huge values): every tile row, not only the first, still
// holds its part of the band.
TEST(PolygonFill, TheTiledFillOfABandFromFarAboveCoversEveryTileRow)
{
    TestContext tiled(64, 600);
    tiled.setColour(0xFFFFFFFFu);
    const std::vector<AM_Point> band = square(10, -3e9f, 40, 550);
    tiled.fillPolygonTiled(band.data(), 4);
    for (int y : {0, 255, 256, 300, 511, 512, 549})
    {
        EXPECT_EQ(tiled.alphaAt(25, y), 255) << y;
        EXPECT_EQ(tiled.alphaAt(45, y), 0) << y;
    }
    EXPECT_EQ(tiled.alphaAt(25, 550), 0);
}

TEST(PolygonFill, WideContextsAndHugeEdgeCountsStayBounded)
{
    TestContext wide(5000, 4);
    wide.setColour(0xFFFFFFFFu);
    fill(wide, square(4090, 0, 4999.5f, 4));
    EXPECT_EQ(wide.alphaAt(4998, 2), 255);
    EXPECT_EQ(wide.alphaAt(4999, 2), 127);

    // 40,000 edges: more than the drawing scratch reserves (16,384), so the
    // edge table grows.
    std::vector<AM_Point> many;
    many.reserve(20000);
    for (int i = 0; i < 20000; ++i)
        many.push_back({1.0f + (i % 2) * 0.5f, i * 0.001f});
    many.push_back({3.0f, 20.0f});
    for (int i = 19999; i >= 0; --i)
        many.push_back({3.0f + (i % 2) * 0.5f, i * 0.001f});
    TestContext tall(8, 24);
    tall.setColour(0xFFFFFFFFu);
    fill(tall, many);
    EXPECT_GT(tall.alphaAt(2, 10), 200);
}

} // namespace
