// The cable painter: the sagging path and its thinning, the redraw range,
// the strand, polyline and filled styles with their transparencies, the
// shader's lighting, the style preferences, a gallery of every weight and
// transparency, and the wire_render tool.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_WiresPaint.h"
#include "AM_View/TestContext.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace AM_Wires;

// Keeps the process-wide style and working colour of each test to itself.
class WirePaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedStyle = wireStyle();
        savedColour = workingColour();
    }
    void TearDown() override
    {
        wireStyle() = savedStyle;
        workingColour() = savedColour;
    }
    static void useStyle(int32_t weight, int32_t transparency)
    {
        wireStyle().weight = weight;
        wireStyle().transparency = transparency;
    }

    WireStyle savedStyle;
    WorkingColour savedColour;
};

struct Stroke
{
    char kind; // 'l' line, 'c' circle, 'p' polyline, 'f' fill
    AM_Point a;
    AM_Point b;
    float width;
    float rgba[4];
    bool closed;
    int count;
};

// Notes every line, circle, polyline and fill with the paint it used.
class StrokeContext : public qxr_test::TestContext
{
public:
    using AM_Context::drawPolyline;
    using AM_Context::fillPolygon;
    StrokeContext() : TestContext(400, 400) {}

    void drawLine(const AM_Point& a, const AM_Point& b, float width) override
    {
        note('l', a, b, width, false, 2);
    }
    void drawCircle(const AM_Point& centre, float radius, float width) override
    {
        note('c', centre, {radius, 0.0f}, width, false, 1);
    }
    void drawPolyline(const AM_Point* points, int count, float width, bool closed) override
    {
        note('p', points[0], points[count - 1], width, closed, count);
    }
    void fillPolygon(const AM_Point* points, int count, PathShader* shader) override
    {
        note('f', points[0], {}, 0.0f, shader != nullptr, count);
    }
    std::vector<Stroke> of(char kind) const
    {
        std::vector<Stroke> out;
        for (const Stroke& s : strokes)
            if (s.kind == kind)
                out.push_back(s);
        return out;
    }
    std::vector<Stroke> strokes;

private:
    void note(char kind, AM_Point a, AM_Point b, float width, bool closed, int count)
    {
        const AM_Colour& c = getOwnColour();
        strokes.push_back({kind, a, b, width, {c.red, c.green, c.blue, c.alpha}, closed, count});
    }
};

// A long curve from (20, 20) to (380, 120).
std::vector<AM_Point> longCable(int& count)
{
    std::vector<AM_Point> points(kMaxPathPoints);
    computeWirePath(points.data(), {20.0f, 20.0f}, {380.0f, 120.0f}, count);
    points.resize(count);
    return points;
}

AM_Colour colourOf(float r, float g, float b, float a)
{
    AM_Colour c;
    c.setRGBAf(r, g, b, a);
    return c;
}

// ------------------------------------------------------------------- path

TEST_F(WirePaint, PathPointCountIsATenthOfTheDistanceWithin16To64)
{
    const std::pair<float, int> rows[] = {{0.0f, 16},   {50.0f, 16},  {169.9f, 16},  {170.0f, 17},
                                          {400.0f, 40}, {649.9f, 64}, {1000.0f, 64}, {NAN, 16}};
    for (const auto& [distance, n] : rows)
        EXPECT_EQ(pathPointCount(distance), n) << distance;
}

TEST_F(WirePaint, CurvedPathRunsFromTheUpperEndAndLiesOnTheQuadraticThroughItsControlPoint)
{
    struct Row
    {
        AM_Point start, end;
        float controlY; // 60 below the lower end, or the distance below the upper end
    };
    const Row rows[] = {{{300.0f, 10.0f}, {0.0f, 0.0f}, 70.0f},      // the lower end + 60
                        {{0.0f, 0.0f}, {40.0f, 100.0f}, 107.7f},     // the upper end + d (107.7)
                        {{50.0f, 200.0f}, {400.0f, 20.0f}, 260.0f}}; // reversed ends
    for (const Row& row : rows)
    {
        AM_Point points[kMaxPathPoints];
        int count = 0;
        computeWirePath(points, row.start, row.end, count);
        const AM_Point u = row.start.y <= row.end.y ? row.start : row.end;
        const AM_Point d = row.start.y <= row.end.y ? row.end : row.start;
        ASSERT_GE(count, 3);
        EXPECT_EQ(points[0], u);
        EXPECT_NEAR(points[count - 1].x, d.x, 1e-3f);
        EXPECT_NEAR(points[count - 1].y, d.y, 1e-3f);
        // With the control point midway in x, x is linear in t: every kept
        // point lies on the curve at t = (x - U.x) / (D.x - U.x).
        for (int i = 0; i < count; ++i)
        {
            const float t = (points[i].x - u.x) / (d.x - u.x);
            const float y = (1 - t) * (1 - t) * u.y + 2 * t * (1 - t) * row.controlY + t * t * d.y;
            EXPECT_NEAR(points[i].y, y, 0.1f) << i;
        }
    }
}

TEST_F(WirePaint, VerticalPathIsAStraightLineFromTheUpperEnd)
{
    AM_Point points[kMaxPathPoints];
    int count = 0;
    computeWirePath(points, {100.0f, 500.0f}, {100.0f, 20.0f}, count);
    ASSERT_GE(count, 2);
    EXPECT_EQ(points[0], (AM_Point{100.0f, 20.0f}));
    EXPECT_EQ(points[count - 1], (AM_Point{100.0f, 500.0f})); // exactly the lower end
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(points[i].x, 100.0f);
}

TEST_F(WirePaint, NaNEndIsLoggedByTheThinningAndGivesABoundedPath)
{
    qxr_test::LogCapture log;
    AM_Point points[kMaxPathPoints];
    int count = -1;
    computeWirePath(points, {0.0f, 0.0f}, {NAN, 100.0f}, count);
    EXPECT_TRUE(log.contains("is NaN")) << log.text();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 16);
}

TEST_F(WirePaint, PathBoundsFloorTheCornerAndRoundUpTheUnflooredSize)
{
    const AM_Point points[] = {{10.5f, 20.7f}, {30.2f, 5.5f}, {12.0f, 9.0f}};
    AM_Rect box;
    pathBounds(box, points, 3);
    EXPECT_EQ(box, (AM_Rect{10.0f, 5.0f, 20.0f, 16.0f}));
}

// ---------------------------------------------------------- redraw range

TEST_F(WirePaint, SegmentsInRegionAreWidenedByOneOnEachSide)
{
    // Eleven points 10 apart along y = 0; segment i spans x 10i to 10i + 10.
    AM_Point points[11];
    for (int i = 0; i < 11; ++i)
        points[i] = {10.0f * i, 0.0f};
    struct Row
    {
        AM_Rect region;
        bool found;
        int first, last;
    };
    const Row rows[] = {
        {{50.0f, 0.0f, 1.0f, 1.0f}, true, 1, 8},      // 30..71 meets segments 2 to 7
        {{-100.0f, 0.0f, 10.0f, 10.0f}, false, 0, 0}, // far left
        {{0.0f, 0.0f, 1.0f, 1.0f}, true, 0, 3},       // the first segment is not lowered
        {{100.0f, 21.0f, 5.0f, 5.0f}, false, 0, 0},   // below: the grown region starts at 1
        {{100.0f, 20.0f, 5.0f, 5.0f}, true, 6, 10},   // its edge touches the line
        {{60.0f, -40.0f, 5.0f, 5.0f}, false, 0, 0}};  // above
    for (const Row& row : rows)
    {
        int first = -1;
        int last = -1;
        EXPECT_EQ(findSegmentsInRegion(row.region, points, 11, first, last), row.found)
            << row.region.x << "," << row.region.y;
        if (row.found)
        {
            EXPECT_EQ(first, row.first) << row.region.x;
            EXPECT_EQ(last, row.last) << row.region.x;
        }
    }
    int first = 0;
    int last = 0;
    EXPECT_FALSE(findSegmentsInRegion({0, 0, 100, 100}, points, 1, first, last));
    EXPECT_FALSE(findSegmentsInRegion({0, 0, 100, 100}, points, 0, first, last));
}

// -------------------------------------------------------------- strands

TEST_F(WirePaint, SolidStrandsFadeToOpaqueBlackAtTheEdgesAndAgainAfterSeeThru)
{
    int count = 0;
    const std::vector<AM_Point> path = longCable(count);
    AM_Colour red = colourOf(1.0f, 0.0f, 0.0f, 0.6f);
    const AM_Rect all = {0, 0, 400, 400};
    for (int32_t transparency : {kSolid, kSeeThru, kSolid})
    {
        useStyle(kThick, transparency);
        StrokeContext context;
        paintWire(all, &context, path.data(), count, &red);
        const std::vector<Stroke> lines = context.of('l');
        ASSERT_EQ(lines.size(), static_cast<size_t>(9 * (count - 1)));
        const float edgeAlpha = transparency == kSolid ? 1.0f : 0.5f;
        const float cableAlpha = transparency == kSolid ? 0.6f : 0.5f;
        const float lineWidth = transparency == kSolid ? 2.0f : 1.0f;
        for (int j = 0; j < 9; ++j)
        {
            const float t = (j + 0.5f) / 9.0f;
            const float f = std::fabs(2.0f * t - 1.0f);
            const Stroke& s = lines[j];
            EXPECT_NEAR(s.rgba[0], 1.0f - f, 1e-5f) << j;
            EXPECT_NEAR(s.rgba[3], cableAlpha + (edgeAlpha - cableAlpha) * f, 1e-5f) << j;
            EXPECT_EQ(s.width, lineWidth);
        }
        // Caps at both ends: one circle per strand and end.
        EXPECT_EQ(context.of('c').size(), 18u);
    }
}

TEST_F(WirePaint, SmallRegionStrokesOnlyNearbySegmentsAndTheStrandsJoin)
{
    int count = 0;
    const std::vector<AM_Point> path = longCable(count);
    useStyle(kSlim, kSeeThru);
    const AM_Point mid = path[count / 2];
    const AM_Rect region = {mid.x, mid.y, 1.0f, 1.0f};
    int first = 0;
    int last = 0;
    ASSERT_TRUE(findSegmentsInRegion(region, path.data(), count, first, last));
    ASSERT_GE(last - first, 5);
    ASSERT_GT(first, 0);
    ASSERT_LT(last, count - 1);
    StrokeContext context;
    paintWire(region, &context, path.data(), count, nullptr);
    const std::vector<Stroke> lines = context.of('l');
    ASSERT_EQ(lines.size(), static_cast<size_t>(7 * (last - first)));
    EXPECT_TRUE(context.of('c').empty()); // no end in the range: no caps
    // Strand j's line from point i ends where its line to point i + 1 starts.
    for (size_t k = 7; k < lines.size(); ++k)
        EXPECT_EQ(lines[k].a, lines[k - 7].b) << k;
    // The middle strand runs along the path itself.
    EXPECT_NEAR(lines[3].a.x, path[first].x, 1e-3f);
    EXPECT_NEAR(lines[3].b.y, path[first + 1].y, 1e-3f);
}

TEST_F(WirePaint, ShortRangeDrawsTheWholePath)
{
    const AM_Point path[] = {{0, 0},  {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0},
                             {60, 0}, {70, 0}, {80, 0}, {90, 0}, {300, 0}};
    useStyle(kSlim, kSolid);
    StrokeContext context;
    // The region meets the last long segment only: first 8, last 10.
    paintWire({250, 0, 1, 1}, &context, path, 11, nullptr);
    EXPECT_EQ(context.of('l').size(), 7u * 10u);
    EXPECT_EQ(context.of('c').size(), 14u);
}

TEST_F(WirePaint, CallWithoutColourKeepsTheLastColour)
{
    int count = 0;
    const std::vector<AM_Point> path = longCable(count);
    useStyle(kLine, kSolid);
    AM_Colour blue = colourOf(0.0f, 0.0f, 1.0f, 0.75f);
    StrokeContext first;
    paintWire({0, 0, 400, 400}, &first, path.data(), count, &blue);
    StrokeContext second;
    paintWire({0, 0, 400, 400}, &second, path.data(), count, nullptr);
    ASSERT_EQ(second.of('p').size(), 1u);
    const Stroke s = second.of('p')[0];
    EXPECT_EQ(s.rgba[2], 1.0f);
    EXPECT_EQ(s.rgba[3], 0.75f);
}

TEST_F(WirePaint, LineAndHairArePolylinesOfTheWholePath)
{
    int count = 0;
    const std::vector<AM_Point> path = longCable(count);
    AM_Colour green = colourOf(0.0f, 1.0f, 0.0f, 1.0f);
    struct Row
    {
        int32_t weight, transparency;
        float width, alpha;
    };
    const Row rows[] = {{kLine, kSolid, 3.0f, 1.0f},
                        {kLine, kXRay, 3.0f, 0.35f},
                        {kHair, kSeeThru, 1.0f, std::sqrt(0.5f)},
                        {kHair, kGhosted, 1.0f, std::sqrt(0.2f)}};
    for (const Row& row : rows)
    {
        useStyle(row.weight, row.transparency);
        StrokeContext context;
        // A small region: polylines still take every point.
        paintWire({path[5].x, path[5].y, 1, 1}, &context, path.data(), count, &green);
        ASSERT_EQ(context.strokes.size(), 1u);
        const Stroke& s = context.strokes[0];
        EXPECT_EQ(s.kind, 'p');
        EXPECT_EQ(s.count, count);
        EXPECT_FALSE(s.closed);
        EXPECT_EQ(s.width, row.width);
        EXPECT_NEAR(s.rgba[3], row.alpha, 1e-6f);
    }
}

// --------------------------------------------------------- filled outline

TEST_F(WirePaint, NaturalPaintsThreeUnshadedLayersAtTheFillAlpha)
{
    int count = 0;
    const std::vector<AM_Point> path = longCable(count);
    useStyle(kNatural, kXRay);
    AM_Colour c = colourOf(1.0f, 0.5f, 0.25f, 1.0f);
    StrokeContext context;
    paintWire({0, 0, 400, 400}, &context, path.data(), count, &c);
    ASSERT_EQ(context.strokes.size(), 3u);
    const Stroke& base = context.strokes[0];
    const Stroke& core = context.strokes[1];
    const Stroke& rim = context.strokes[2];
    EXPECT_EQ(base.kind, 'f');
    EXPECT_FALSE(base.closed);        // no shader
    EXPECT_GE(base.count, 2 * count); // both sides of the path
    EXPECT_NEAR(base.rgba[0], 0.4f, 1e-6f);
    EXPECT_NEAR(base.rgba[3], 0.35f, 1e-6f);
    EXPECT_EQ(core.kind, 'f');
    EXPECT_NEAR(core.rgba[1], 0.4f, 1e-6f);
    EXPECT_NEAR(core.rgba[3], 0.35f, 1e-6f);
    EXPECT_EQ(rim.kind, 'p');
    EXPECT_TRUE(rim.closed);
    EXPECT_NEAR(rim.width, 0.13f * 3.0f, 1e-6f);
    EXPECT_NEAR(rim.rgba[0], 0.08f, 1e-6f);
    EXPECT_NEAR(rim.rgba[3], 0.8f * 0.35f, 1e-6f);
    // The core is the outline at 0.4 of the width moved up and left by half
    // a pixel: its first point lies 1.2 from the first path point.
    const AM_Point p0 = path[0];
    const float dx = core.a.x + 0.5f - p0.x;
    const float dy = core.a.y + 0.5f - p0.y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.4f * 3.0f, 1e-3f);
}

TEST_F(WirePaint, FillPathRefusesShortAndOversizedPaths)
{
    StrokeContext context;
    AM_Colour c = colourOf(1, 1, 1, 1);
    {
        qxr_test::LogCapture log;
        const AM_Point one[] = {{5, 5}};
        paintWireUsingFillPath(&context, one, 1, &c, true, 3.0f);
        paintWireUsingFillPath(&context, one, 0, &c, false, 3.0f);
        EXPECT_TRUE(log.contains("paintWireUsingFillPath with just 1 points")) << log.text();
        EXPECT_TRUE(log.contains("paintWireUsingFillPath with just 0 points")) << log.text();
    }
    {
        qxr_test::LogCapture log;
        std::vector<AM_Point> many(1000);
        for (size_t i = 0; i < many.size(); ++i)
            many[i] = {static_cast<float>(i), 0.0f};
        paintWireUsingFillPath(&context, many.data(), 1000, &c, true, 3.0f);
        EXPECT_TRUE(log.contains("too many points in outline path!")) << log.text();
    }
    EXPECT_TRUE(context.strokes.empty());
}

// ------------------------------------------------------------------ shader

TEST_F(WirePaint, ShaderLightsTheCentreLineAndDarkensTheFarSide)
{
    // A horizontal tube below which the light sits at (500, 1240).
    const AM_Point path[] = {{400.0f, 1000.0f}, {500.0f, 1000.0f}, {600.0f, 1000.0f}};
    WireShader shader(path, 3, 2.0f, WireShaderParams{});
    struct Row
    {
        AM_Point at;
        float expected; // of a channel of 0.5
    };
    // On the line: h = 1, full specular term: shade 0.715 and glint 0.072.
    // Beyond the width on the lit side: a = 0 but h = 1, so c = 1 and the
    // specular term stays: shade 0.3825 and glint 0.072.
    // Beyond the width on the far side: h = 0, c = 0: the ambient 0.05.
    const Row rows[] = {{{500.0f, 1000.0f}, 0.5f * 0.715f + 0.072f},
                        {{500.0f, 997.0f}, 0.5f * (0.35f * 0.95f + 0.05f) + 0.072f},
                        {{500.0f, 1003.0f}, 0.5f * 0.05f}};
    for (const Row& row : rows)
    {
        AM_Colour c = colourOf(0.5f, 0.5f, 0.5f, 0.7f);
        shader.shade(row.at, c);
        EXPECT_NEAR(c.red, row.expected, 1e-4f) << row.at.y;
        EXPECT_NEAR(c.blue, row.expected, 1e-4f) << row.at.y;
        EXPECT_EQ(c.alpha, 0.7f);
    }
    // Channels are capped at 1.
    AM_Colour bright = colourOf(1.0f, 1.0f, 1.0f, 1.0f);
    WireShaderParams strong;
    strong.ambientLightOffset = 1.0f;
    strong.highLight = 1.0f;
    WireShader hot(path, 3, 2.0f, strong);
    hot.shade({500.0f, 1000.0f}, bright);
    EXPECT_EQ(bright.green, 1.0f);
}

TEST_F(WirePaint, ShaderGlintVanishesBelowTheSpecularThreshold)
{
    // Half-way out on the lit side: a = 0.5, h = 1, c = 1, a specular term
    // of 1 above 0.45; at a slant the term drops below it and the glint goes.
    const AM_Point path[] = {{400.0f, 1000.0f}, {600.0f, 1000.0f}};
    WireShader shader(path, 2, 4.0f, WireShaderParams{});
    AM_Colour onLine = colourOf(0.0f, 0.0f, 0.0f, 1.0f);
    shader.shade({500.0f, 998.0f}, onLine);
    EXPECT_NEAR(onLine.red, 0.072f, 1e-5f);
    // Far to the side of the light, the normal is up and l points up-right:
    // h < 1 and the specular term falls under the threshold.
    AM_Colour slanted = colourOf(0.0f, 0.0f, 0.0f, 1.0f);
    const AM_Point longPath[] = {{0.0f, 1000.0f}, {2000.0f, 1000.0f}};
    WireShader wide(longPath, 2, 4.0f, WireShaderParams{});
    wide.shade({1500.0f, 998.0f}, slanted);
    EXPECT_EQ(slanted.red, 0.0f);
}

TEST_F(WirePaint, ShadedFillColoursThePixelsOfTheTube)
{
    AM_AGG_Context context(120, 40);
    context.clear();
    const AM_Point path[] = {{10.0f, 20.0f}, {110.0f, 20.0f}};
    const float rgb[3] = {1.0f, 0.0f, 0.0f};
    WireLook look;
    look.fillAlpha = 1.0f;
    paintWireUsingFillPath(&context, path, 2, rgb, true, 3.0f, look);
    const uint8_t* centre =
        context.getPixels() + (20 * static_cast<size_t>(context.getStride()) + 60) * 4;
    const uint8_t* outside =
        context.getPixels() + (5 * static_cast<size_t>(context.getStride()) + 60) * 4;
    EXPECT_GT(centre[3], 200);
    EXPECT_GT(centre[2], 100); // red, shaded
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(outside[3], 0);
}

// At 150 % and 200 % a shaded cable, painted onto the editor or into a
// cable image whose origin is minus its box, is lit as at 100 %: the
// shader measures the pixels in control units, as the path is given.
TEST_F(WirePaint, ShadedTubeIsLitAlikeAtEveryEditorScale)
{
    const AM_Point path[] = {{10.0f, 20.0f}, {110.0f, 20.0f}};
    const float rgb[3] = {1.0f, 0.0f, 0.0f};
    WireLook look;
    look.fillAlpha = 1.0f;
    // The brightest red down the column at x = 60 and the row of its
    // centre in control units.
    const auto litColumn = [&](float scale, float shift)
    {
        const int side = static_cast<int>(120 * scale);
        AM_AGG_Context context(side, side);
        context.setScale(scale, static_cast<float>(side), static_cast<float>(side));
        context.clear();
        context.setOrigin(-shift * scale, -shift * scale);
        paintWireUsingFillPath(&context, path, 2, rgb, true, 3.0f, look);
        const int column = static_cast<int>((60.0f - shift) * scale);
        int best = 0;
        float row = 0.0f;
        for (int y = 0; y < side; ++y)
        {
            const uint8_t* p =
                context.getPixels() + (static_cast<size_t>(y) * context.getStride() + column) * 4;
            if (p[2] > best)
            {
                best = p[2];
                row = (static_cast<float>(y) + 0.5f) / scale + shift;
            }
        }
        return std::pair{best, row};
    };
    const auto [atOne, rowAtOne] = litColumn(1.0f, 0.0f);
    ASSERT_GT(atOne, 150);
    for (const float scale : {1.0f, 1.5f, 2.0f})
        for (const float shift : {0.0f, 6.0f})
        {
            const auto [best, row] = litColumn(scale, shift);
            EXPECT_NEAR(best, atOne, 8) << "scale " << scale << " shift " << shift;
            EXPECT_NEAR(row, rowAtOne, 1.0f) << "scale " << scale << " shift " << shift;
        }
}

// -------------------------------------------------------------- preferences

TEST_F(WirePaint, StylePreferencesAreReadByNameAndUnknownNamesKeepTheChoice)
{
    AM_ViewMan viewMan;
    EXPECT_EQ(weightPreference().section.c_str(), std::string("Wire In"));
    EXPECT_EQ(weightPreference().defaultValue.c_str(), std::string("slim"));
    EXPECT_EQ(weightPreference().optionCount, 5);
    EXPECT_EQ(transparencyPreference().defaultValue.c_str(), std::string("see thru"));
    EXPECT_EQ(transparencyPreference().optionCount, 4);
    useStyle(kSlim, kSeeThru);
    readWireStyle(viewMan, "Wire In"); // nothing stored: both kept
    EXPECT_EQ(wireStyle().weight, kSlim);
    EXPECT_EQ(wireStyle().transparency, kSeeThru);
    viewMan.setPreference("Wire In", "WireWeight", "natural", 1, 1, false);
    viewMan.setPreference("Wire In", "WireTransparency", "ghosted", 1, 1, false);
    readWireStyle(viewMan, "Wire In");
    EXPECT_EQ(wireStyle().weight, kNatural);
    EXPECT_EQ(wireStyle().transparency, kGhosted);
    viewMan.setPreference("Wire In", "WireWeight", "fat", 1, 1, false);
    viewMan.setPreference("Wire In", "WireTransparency", "", 1, 1, false);
    readWireStyle(viewMan, "Wire In");
    EXPECT_EQ(wireStyle().weight, kNatural);
    EXPECT_EQ(wireStyle().transparency, kGhosted);
    EXPECT_EQ(findStyleName(weightNames(), "hair"), kHair);
    EXPECT_EQ(findStyleName(transparencyNames(), "x-ray"), kXRay);
    EXPECT_EQ(findStyleName(transparencyNames(), nullptr), -1);
}

TEST_F(WirePaint, DefaultsAreSlimSeeThruAndTheShaderDefaults)
{
    const WireStyle fresh;
    EXPECT_EQ(fresh.weight, kSlim);
    EXPECT_EQ(fresh.transparency, kSeeThru);
    EXPECT_EQ(fresh.shader.ambientLightOffset, 0.05f);
    EXPECT_EQ(fresh.shader.roundness, 0.35f);
    EXPECT_EQ(fresh.shader.lightNShadow, 0.35f);
    EXPECT_EQ(fresh.shader.highLight, 0.18f);
    const WorkingColour grey;
    EXPECT_EQ(grey.r, 128.0f / 255.0f);
    EXPECT_EQ(grey.a, 1.0f);
    const float widths[] = {9, 7, 3, 1, 3};
    for (int32_t w = 0; w < kWeightCount; ++w)
        EXPECT_EQ(weightWidth(w), widths[w]);
}

// ------------------------------------------------------------------ gallery

// Every weight in every transparency over a grey ground, one row per
// weight, with a shaded natural row at the bottom.
TEST_F(WirePaint, GalleryOfEveryWeightAndTransparencyPaintsEachCable)
{
    constexpr int kCell = 160;
    AM_AGG_Context context(kCell * kTransparencyCount, kCell / 2 * (kWeightCount + 1));
    context.setColour(0.78f, 0.78f, 0.78f, 1.0f);
    context.fillRect(
        {0, 0, static_cast<float>(context.getWidth()), static_cast<float>(context.getHeight())});
    AM_Colour orange = colourOf(0.9f, 0.45f, 0.1f, 1.0f);
    for (int32_t row = 0; row <= kWeightCount; ++row)
        for (int32_t t = 0; t < kTransparencyCount; ++t)
        {
            useStyle(row == kWeightCount ? kNatural : row, t);
            const float x = static_cast<float>(t * kCell);
            const float y = static_cast<float>(row * kCell) / 2.0f;
            AM_Point path[kMaxPathPoints];
            int count = 0;
            computeWirePath(path, {x + 12, y + 12}, {x + kCell - 12, y + 30}, count);
            if (row == kWeightCount)
                paintWireUsingFillPath(&context, path, count, &orange, true, 3.0f);
            else
                paintWire({x, y, kCell, kCell / 2.0f}, &context, path, count, &orange);
            // The pixel under the middle of the path differs from the ground.
            const AM_Point mid = path[count / 2];
            const uint8_t* p = context.getPixels() + (static_cast<size_t>(mid.y) *
                                                          static_cast<size_t>(context.getStride()) +
                                                      static_cast<size_t>(mid.x)) *
                                                         4;
            EXPECT_NE(p[2], p[0]) << "weight " << row << " transparency " << t;
        }
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/wires_gallery.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
}

// ------------------------------------------------------------------- tool

TEST_F(WirePaint, RenderToolWritesAShadedCableWhosePixelLiesOnTheCurve)
{
    qxr_test::TempDir dir;
    const std::string out = dir.path() + "/cable.png";
    const std::string command = std::string(QXR_WIRE_RENDER) +
                                " --from 0,0 --to 300,10 --weight natural --transparency solid"
                                " --shaded --out " +
                                out;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), pipe), nullptr);
    EXPECT_EQ(pclose(pipe), 0);
    int w = 0;
    int h = 0;
    float boxX = 0;
    float boxY = 0;
    ASSERT_EQ(std::sscanf(line, "%*s %d %d %f %f", &w, &h, &boxX, &boxY), 4) << line;
    int pw = 0;
    int ph = 0;
    const std::vector<uint8_t> rgba = qxr_test::readPngRgba(out, pw, ph);
    ASSERT_EQ(pw, w);
    ASSERT_EQ(ph, h);
    // The curve's point at x = 150 (t = 0.5 on the quadratic with its
    // control point at (150, 70)).
    const float curveY = 0.25f * 0.0f + 0.5f * 70.0f + 0.25f * 10.0f;
    const int px = static_cast<int>(150.0f - boxX);
    const int py = static_cast<int>(curveY - boxY);
    const uint8_t* p = rgba.data() + (static_cast<size_t>(py) * pw + px) * 4;
    EXPECT_EQ(p[3], 255) << "alpha at the curve";
    EXPECT_GT(p[0], p[2]) << "the cable's own red over its blue";
    const uint8_t* corner = rgba.data();
    EXPECT_EQ(corner[3], 0);
}

// A picture that cannot be written whole (here a picture of some 90 KB past
// a file size limit that its standard error stays below) fails the tool and
// leaves the file that was at the path as it was.
TEST_F(WirePaint, RenderToolKeepsTheOldPictureWhenItCannotWriteTheNew)
{
    qxr_test::TempDir dir;
    const std::string out = dir.file("cable.png");
    ASSERT_TRUE(qxr_test::writeFile(out, "an older picture"));
    qxr_test::ProcessResult result;
    {
        const qxr_test::FileSizeLimit limit(16 << 10);
        result = qxr_test::runProcess(
            QXR_WIRE_RENDER, {"--from", "0,0", "--to", "3000,900", "--shaded", "--out", out}, {});
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("wire_render: can't write " + out), std::string::npos) << result.err;
    EXPECT_EQ(qxr_test::readFile(out), "an older picture");
    EXPECT_EQ(qxr_test::folderEntries(dir.path()), std::vector<std::string>{"cable.png"});
}

// Ends that are no finite point, or lie too far apart for a picture the
// painter can hold, are bad arguments (exit 2), not a file that could not be
// written; nothing is written for them.
TEST_F(WirePaint, RenderToolRefusesEndsWithNoPicture)
{
    qxr_test::TempDir dir;
    const std::string out = dir.file("cable.png");
    const std::vector<std::string> ends[] = {{"0,0", "nan,5"},
                                             {"inf,0", "10,5"},
                                             {"0,0", "10"},
                                             {"0,0", "1e9,5"},
                                             {"-1e30,0", "1e30,0"}};
    for (const auto& end : ends)
    {
        SCOPED_TRACE(end[0] + " " + end[1]);
        const auto result = qxr_test::runProcess(
            QXR_WIRE_RENDER, {"--from", end[0], "--to", end[1], "--out", out}, {});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("wire_render: --from and --to "), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A colour of other than eight hexadecimal digits is refused: "FF0000",
// meant as red, was read as 00FF0000 and painted a cable of no opacity.
TEST_F(WirePaint, RenderToolRefusesAColourThatIsNotEightDigits)
{
    qxr_test::TempDir dir;
    const std::string out = dir.file("cable.png");
    for (const char* colour : {"FF0000", "F", "FF0000FF00", "GG0000FF", ""})
    {
        SCOPED_TRACE(colour);
        const auto result = qxr_test::runProcess(
            QXR_WIRE_RENDER, {"--from", "0,0", "--to", "40,10", "--colour", colour, "--out", out},
            {});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("wire_render: a colour that is not RRGGBBAA"), std::string::npos)
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const auto red = qxr_test::runProcess(
        QXR_WIRE_RENDER, {"--from", "0,0", "--to", "40,10", "--colour", "FF0000FF", "--out", out},
        {});
    EXPECT_EQ(red.status, 0) << red.err;
    EXPECT_TRUE(std::filesystem::exists(out));
}

} // namespace
