// Outlines and shapes: polylines and their outline polygons, rectangles,
// circles, arcs and paths, and the geometry helpers.
#include "TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using qxr_test::LogCapture;
using qxr_test::RecordingContext;
using qxr_test::TestContext;

// Counts the separator points in an outline; an outer and an inner ring in one fill give 1.
int separatorsIn(const std::vector<AM_Point>& points)
{
    int n = 0;
    for (const AM_Point& p : points)
        n += isPathSeparator(p) ? 1 : 0;
    return n;
}

TEST(Polyline, TwoEqualPointsDrawNothing)
{
    RecordingContext context(20, 20);
    context.setColour(0xFFFFFFFFu);
    context.drawLine({5, 5}, {5, 5}, 3.0f);
    EXPECT_TRUE(context.fills.empty());
    // The predicate accepts no pixel, so the whole canvas has to stay at zero.
    EXPECT_TRUE(context.zeroOutside([](int, int) { return false; }));
}

TEST(Polyline, AHorizontalLineIsAButtEndedBar)
{
    TestContext context(20, 10);
    context.setColour(0xFFFFFFFFu);
    // A width of 2 about y = 5 covers pixel rows 4 and 5. Butt ends add no half width in x, so the
    // columns run from 2 to 11.
    context.drawLine({2, 5}, {12, 5}, 2.0f);
    EXPECT_TRUE(
        context.zeroOutside([](int x, int y) { return x >= 2 && x < 12 && y >= 4 && y < 6; }));
    EXPECT_EQ(context.alphaAt(2, 4), 255);
    EXPECT_EQ(context.alphaAt(11, 5), 255);
}

TEST(Polyline, AClosedSquareGivesTwoRingsAndAnEmptyInside)
{
    RecordingContext context(30, 30);
    context.setColour(0xFFFFFFFFu);
    const AM_Point corners[4] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};
    const AM_Point before[4] = {corners[0], corners[1], corners[2], corners[3]};
    context.drawPolyline(corners, 4, 2.0f, true);
    ASSERT_EQ(context.fills.size(), 1u);
    // Both rings have to arrive in the same fill, parted by one separator; as two separate fills
    // the inner ring could not cut the hole checked below.
    EXPECT_EQ(separatorsIn(context.fills[0]), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(corners[i], before[i]); // not simplified, not closed in place
    // The stroke reaches one unit to each side of the line y = 5, so rows 4 and 5 are covered and
    // row 6 already belongs to the hole.
    EXPECT_EQ(context.alphaAt(15, 15), 0);
    EXPECT_EQ(context.alphaAt(15, 4), 255);
    EXPECT_EQ(context.alphaAt(15, 5), 255);
    EXPECT_EQ(context.alphaAt(15, 6), 0);
    EXPECT_EQ(context.alphaAt(4, 4), 255); // mitred corner
}

TEST(Outline, SharpBendsGetABevelAndGentleBendsOneMitre)
{
    // Outer side of a sharp zig-zag: the two offset ends and a point at the
    // half width from the vertex.
    const AM_Point sharp[3] = {{0, 0}, {100, 5}, {0, 10}};
    // count goes in as the room available and comes back as the number of points written.
    int count = kOutlineCapacity;
    const AM_Point* outline = outlinePath(sharp, 3, 1.0f, count);
    std::vector<AM_Point> points(outline, outline + count);
    bool bevelPoint = false;
    for (const AM_Point& p : points)
    {
        const float d = std::hypot(p.x - 100.0f, p.y - 5.0f);
        // The two segments meet at about 5.7 degrees. A plain mitre would reach 1 / sin(2.86°),
        // about 20 units, past the vertex to x = 120; the limit of 101 allows just the half width.
        EXPECT_LE(p.x, 101.0f) << p.x << "," << p.y; // no long spike beyond the vertex
        bevelPoint = bevelPoint || std::fabs(d - 1.0f) < 1e-3f;
    }
    EXPECT_TRUE(bevelPoint);
    EXPECT_EQ(count, 2 + 3 + 1 + 2); // start, bevel, inner join, end

    const AM_Point gentle[3] = {{0, 0}, {50, 0}, {100, 10}};
    // The first call left its 8 points in count, so the capacity has to be put back before the
    // next call.
    count = kOutlineCapacity;
    outlinePath(gentle, 3, 1.0f, count);
    // Two points at the start and two at the end make up the other four.
    EXPECT_EQ(count, 6); // one join point on each side
}

TEST(Outline, OptimizePathDropsSpikesNearPointsAndStraightRuns)
{
    struct Case
    {
        std::vector<AM_Point> in;
        int expected;
    };
    const std::vector<Case> cases = {
        {{{0, 0}}, 1},
        {{{1, 1}, {1, 1}}, 1},
        {{{1, 1}, {2, 1}}, 2},
        {{{0, 0}, {5, 0}, {10, 0}}, 2},                   // straight: middle dropped
        {{{0, 0}, {0.1f, 5}, {10, 0}}, 3},                // a real bend stays
        {{{0, 0}, {0.2f, 0.2f}, {5, 5}, {10, 0}}, 3},     // too close to the last kept
        {{{0, 0}, {5, 5}, {0, 0}, {10, 10}}, 2},          // spike back to the start
        {{{0, 0}, {5, 5}, {6, 7}, {0, 0}, {10, -10}}, 2}, // three-point spike
    };
    for (const Case& c : cases)
    {
        // optimizePath compacts the array it is given, so each case works on a copy and c.in stays
        // available for the check on the last point.
        std::vector<AM_Point> points = c.in;
        EXPECT_EQ(optimizePath(points.data(), static_cast<int>(points.size()), 0.3f, 0.005f),
                  c.expected)
            << c.in.size();
        // Whatever is dropped on the way, the last input point must survive as the last kept one.
        // In the "too close" case (0.2, 0.2) lies 0.28 from the start, under the limit of 0.3, and
        // goes, while (10, 0) stays at the end.
        EXPECT_EQ(points[static_cast<size_t>(c.expected) - 1], c.in.back());
    }
    // The NaN stands at index 1, which is the number the log line has to name.
    std::vector<AM_Point> withNaN = {{0, 0}, {std::nanf(""), 1}, {5, 5}};
    LogCapture log;
    optimizePath(withNaN.data(), 3, 0.3f, 0.005f);
    EXPECT_TRUE(log.contains("optimizePath 1 is NaN"));
}

TEST(Outline, LongPolylinesAreOutlinedInPiecesWithinTheBuffer)
{
    RecordingContext context(400, 400);
    context.setColour(0xFFFFFFFFu);
    std::vector<AM_Point> zigzag;
    zigzag.reserve(6000);
    // x swings between 10 and 310 while y creeps from 10 to about 370, so the zigzag stays on the
    // canvas and each inner point is a sharp bend that costs outline points.
    for (int i = 0; i < 6000; ++i)
        zigzag.push_back({10.0f + (i % 2) * 300.0f, 10.0f + i * 0.06f});
    LogCapture log;
    context.drawPolyline(zigzag.data(), static_cast<int>(zigzag.size()), 1.0f, false);
    EXPECT_GE(context.fills.size(), 3u);
    EXPECT_TRUE(log.contains("optNumPoints "));
    EXPECT_TRUE(log.contains(" -> outlinePoints "));
    // The capacity holds for each fill by itself, so a long line has to come out as several fills.
    for (const std::vector<AM_Point>& fill : context.fills)
        EXPECT_LE(fill.size(), static_cast<size_t>(kOutlineCapacity));
}

TEST(Shapes, RectanglesBelowTheirThresholdsDrawNothing)
{
    struct Case
    {
        AM_Rect r;
        bool drawn;
    };
    // The two limits differ: a width of 0.1 is still refused and 0.11 drawn, whereas a height of
    // 0.01 is drawn and 0.009 refused. A negative width counts as too small.
    const Case cases[] = {{{2, 2, 0.1f, 5}, false},
                          {{2, 2, 0.11f, 5}, true},
                          {{2, 2, 5, 0.009f}, false},
                          {{2, 2, 5, 0.01f}, true},
                          {{2, 2, -3, 5}, false}};
    for (const Case& c : cases)
    {
        RecordingContext context(10, 10);
        context.setColour(0xFFFFFFFFu);
        context.fillRect(c.r);
        EXPECT_EQ(!context.fills.empty(), c.drawn) << c.r.w << " " << c.r.h;
    }
}

TEST(Shapes, AFrameWiderThanItsRectangleFillsTheGrownRectangle)
{
    RecordingContext context(20, 20);
    context.setColour(0xFFFFFFFFu);
    // Half the frame width, 2, is added on each side: x 5 to 7 becomes 3 to 9 and y 5 to 13
    // becomes 3 to 15. The frame of 4 is wider than the rectangle's 2, so no hole remains and a
    // fill replaces the polyline.
    context.frameRect({5, 5, 2, 8}, 4.0f);
    EXPECT_TRUE(context.polylines.empty());
    EXPECT_TRUE(
        context.zeroOutside([](int x, int y) { return x >= 3 && x < 9 && y >= 3 && y < 15; }));
    EXPECT_EQ(context.alphaAt(3, 3), 255);

    RecordingContext framed(20, 20);
    framed.setColour(0xFFFFFFFFu);
    framed.frameRect({4, 4, 10, 10}, 1.0f);
    ASSERT_EQ(framed.polylines.size(), 1u);
    EXPECT_EQ(framed.polylines[0].size(), 5u);
    EXPECT_TRUE(framed.polylineClosed[0]);
}

TEST(Shapes, CirclesUseFourPointsPerUnitOfRadiusUpToSixtyFour)
{
    struct Case
    {
        float radius;
        size_t points;
    };
    // The radius is cut to a whole number before it is multiplied: 3.7 gives 3 * 4 = 12, not 14.
    // Radius 0.5 would give 0 and is raised to 4, NaN ends at the same minimum, and 100 is held at
    // 64 * 4 = 256.
    for (const Case& c : {Case{0.5f, 4}, Case{3.7f, 12}, Case{100.0f, 256}, Case{std::nanf(""), 4}})
    {
        RecordingContext context(10, 10);
        context.setColour(0xFFFFFFFFu);
        context.drawCircle({5, 5}, c.radius, 1.0f);
        ASSERT_EQ(context.polylines.size(), 1u);
        EXPECT_EQ(context.polylines[0].size(), c.points) << c.radius;
        context.fillCircle({5, 5}, c.radius);
        EXPECT_EQ(context.fills.back().size(), c.points);
    }
    TestContext disc(40, 40);
    disc.setColour(0xFFFFFFFFu);
    disc.fillCircle({20, 20}, 15);
    EXPECT_EQ(disc.alphaAt(20, 20), 255);
    EXPECT_EQ(disc.alphaAt(2, 2), 0);
    // Alpha over 255 is the covered share of a pixel, so the sum is the area of the disc. The
    // circle has 706.9 and the 60-gon 705.6, well inside the tolerance of 10.
    double total = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            total += disc.alphaAt(x, y) / 255.0;
    EXPECT_NEAR(total, 3.14159 * 15 * 15, 10.0); // a 60-gon
}

TEST(Shapes, ArcsFillDiscsRingsAndBackwardSegments)
{
    RecordingContext context(60, 60);
    context.setColour(0xFFFFFFFFu);
    context.drawArc({30, 30}, 0.0f, 20.0f, 0.0f, 359.6f);
    ASSERT_EQ(context.fills.size(), 1u);
    EXPECT_EQ(context.fills[0].size(), 4u * 20u); // the disc
    // With an inner radius each two degrees make one step with a point on both radii, plus a
    // closing pair: 359.6 degrees give 179 steps and 360 points.
    context.drawArc({30, 30}, 5.0f, 20.0f, 0.0f, 359.6f);
    EXPECT_EQ(context.fills.back().size(), 2u * 179u + 2u);
    context.drawArc({30, 30}, 5.0f, 20.0f, 350.0f, 10.0f); // 340 degrees backwards
    EXPECT_EQ(context.fills.back().size(), 2u * 170u + 2u);
    // Spans under four degrees keep two points on each radius.
    context.drawArc({30, 30}, 5.0f, 20.0f, 10.0f, 11.0f);
    // A reference into context's own list: drawing on context again while it is in use could move
    // the fills and leave it dangling.
    const std::vector<AM_Point>& narrow = context.fills.back();
    // One degree is less than a single two-degree step, so the steps are raised to 2, giving 2 * 2
    // + 2 = 6 points. The finite check below would catch a division by zero steps.
    ASSERT_EQ(narrow.size(), 6u);
    for (const AM_Point& p : narrow)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // Angle 0 points up, growing clockwise.
    TestContext quarter(60, 60);
    quarter.setColour(0xFFFFFFFFu);
    quarter.drawArc({30, 30}, 10.0f, 25.0f, 0.0f, 90.0f);
    // Both probes lie about 18 from the centre, between the radii 10 and 25, and opposite each
    // other, so the angle alone decides which one is covered.
    EXPECT_EQ(quarter.alphaAt(40, 15), 255); // up and to the right
    EXPECT_EQ(quarter.alphaAt(20, 45), 0);
}

TEST(Shapes, PolylineListsAndPathsAreSplitAtSeparators)
{
    RecordingContext context(40, 40);
    context.setColour(0xFFFFFFFFu);
    // Two separators in a row enclose an empty piece, which must not become a fill, and the last
    // polygon needs no separator after it.
    context.fillPolygons(
        {{1, 1}, {5, 1}, {5, 5}, kPathSeparator, kPathSeparator, {10, 10}, {20, 10}, {20, 20}});
    ASSERT_EQ(context.fills.size(), 2u);
    EXPECT_EQ(context.fills[1].size(), 3u);

    // The second segment starts where the first ends, (30, 30), and continues it; the third starts
    // elsewhere and opens a new piece.
    const AM_Path path = {{{{0, 0}, {10, 0}, {20, 10}, {30, 30}}},
                          {{{30, 30}, {35, 30}, {36, 30}, {38, 35}}},
                          {{{1, 30}, {2, 30}, {3, 30}, {4, 38}}}};
    std::vector<AM_Point> sampled;
    pathToPoints(path, sampled);
    // Each segment gives 32 points and each of the two pieces ends in a separator: 96 + 2 = 98.
    // The first separator follows the two joined segments, at index 64.
    ASSERT_EQ(sampled.size(), 3u * 32u + 2u);
    EXPECT_EQ(sampled[0], (AM_Point{0, 0}));
    EXPECT_EQ(sampled[31], (AM_Point{30, 30}));
    EXPECT_TRUE(isPathSeparator(sampled[64]));
    EXPECT_TRUE(isPathSeparator(sampled.back()));
    // sampled still holds the earlier 98 points, so a size of 1 shows that old contents are
    // replaced.
    pathToPoints({}, sampled);
    ASSERT_EQ(sampled.size(), 1u);
    EXPECT_TRUE(isPathSeparator(sampled[0]));

    RecordingContext drawn(40, 40);
    drawn.setColour(0xFFFFFFFFu);
    drawn.drawPath(path, 1.0f, false);
    EXPECT_EQ(drawn.polylines.size(), 2u);
    EXPECT_EQ(drawn.polylines[0].size(), 64u);
}

TEST(Geometry, RayIntersectionsAndSegmentVectors)
{
    AM_Point out;
    EXPECT_EQ(vec2RayIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}, out), 1);
    EXPECT_EQ(out, (AM_Point{5, 5}));
    // The result 2 means that the lines meet, but beyond the ends of the segments; 1 above is a
    // crossing within both.
    EXPECT_EQ(vec2RayIntersect({0, 0}, {1, 1}, {0, 10}, {1, 9}, out), 2);
    EXPECT_EQ(out, (AM_Point{5, 5}));
    EXPECT_EQ(vec2RayIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1}, out), 0); // parallel
    EXPECT_EQ(out, (AM_Point{0, 0}));
    // Segments on one line also return 0, like parallel ones, but out then holds (2, 0), the
    // midpoint of both, instead of the origin.
    EXPECT_EQ(vec2RayIntersect({0, 0}, {4, 0}, {1, 0}, {3, 0}, out), 0); // on one line
    EXPECT_EQ(out, (AM_Point{2, 0}));

    // The vector runs from the nearest place on the segment to the point: (5, 5) - (5, 0) = (0,
    // 5). Beyond an end that end is used, so (13, 4) - (10, 0) = (3, 4).
    pointToSegmentVector({5, 5}, {0, 0}, {10, 0}, out);
    EXPECT_EQ(out, (AM_Point{0, 5}));
    pointToSegmentVector({-3, 4}, {0, 0}, {10, 0}, out);
    EXPECT_EQ(out, (AM_Point{-3, 4}));
    pointToSegmentVector({13, 4}, {0, 0}, {10, 0}, out);
    EXPECT_EQ(out, (AM_Point{3, 4}));
    // A segment of no length counts as its single point, so nothing may be divided by its length.
    pointToSegmentVector({1, 1}, {2, 2}, {2, 2}, out);
    EXPECT_EQ(out, (AM_Point{-1, -1}));
}

TEST(Geometry, NearestPointOnPathGivesTheNeighbouringSegments)
{
    const AM_Point path[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    AM_Point out[4];
    int n = -1;
    nearestPointOnPath({11, 3}, path, 4, out, n);
    // n counts segments, not points, so two segments fill four entries of out. Here both pairs end
    // at the nearest point, path[1].
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0], path[0]);
    EXPECT_EQ(out[1], path[1]);
    EXPECT_EQ(out[2], path[2]);
    EXPECT_EQ(out[3], path[1]);
    nearestPointOnPath({-5, 0}, path, 4, out, n);
    EXPECT_EQ(n, 1);
    nearestPointOnPath({35, 0}, path, 4, out, n);
    EXPECT_EQ(n, 1);
    // At the far end one segment is left, and its second point is the neighbour path[2], not the
    // nearest point path[3].
    EXPECT_EQ(out[1], path[2]);
    LogCapture log;
    nearestPointOnPath({0, 0}, nullptr, 4, out, n);
    nearestPointOnPath({0, 0}, path, 0, out, n);
    // n was 1 before these two calls, so the 0 must come from them.
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(log.contains("NULL? Why would you do that?!"));
    EXPECT_TRUE(log.contains("no points in path found!"));
}

TEST(Geometry, WireOutlinesFitTheirBufferOrAreRefused)
{
    const AM_Point path[3] = {{0, 0}, {10, 0}, {20, 5}};
    AM_Point out[12];
    int capacity = 12;
    outlineWirePath(path, 3, 1.0f, out, capacity);
    EXPECT_EQ(capacity, 8);
    // Three path points are accepted with room for 12 although 8 are written. Room for 11 is
    // refused even though those 8 would fit, so callers must size the buffer by the larger figure.
    capacity = 11;
    LogCapture log;
    outlineWirePath(path, 3, 1.0f, out, capacity);
    EXPECT_EQ(capacity, 0);
    EXPECT_TRUE(log.contains("too many points in outline path!"));
}

TEST(Geometry, CubicToolsSplitSolveAndJoin)
{
    float roots[3];
    ASSERT_EQ(solveCubic(1, -6, 11, -6, roots), 3); // (x-1)(x-2)(x-3)
    std::vector<float> sorted(roots, roots + 3);
    // The order of the roots is left open, so they are sorted before the comparison.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 1.0f, 1e-4f);
    EXPECT_NEAR(sorted[2], 3.0f, 1e-4f);
    EXPECT_EQ(solveCubic(1, 0, 0, -8, roots), 1);
    EXPECT_NEAR(roots[0], 2.0f, 1e-4f);
    // With a leading zero the next lower degree is solved: x² - 3x + 2 has two roots, x² + 1 has
    // none, 2x - 4 has one, and a bare constant has none.
    EXPECT_EQ(solveCubic(0, 1, -3, 2, roots), 2);
    EXPECT_EQ(solveCubic(0, 1, 0, 1, roots), 0);
    EXPECT_EQ(solveCubic(0, 0, 2, -4, roots), 1);
    EXPECT_FLOAT_EQ(roots[0], 2.0f);
    EXPECT_EQ(solveCubic(0, 0, 0, 1, roots), 0);

    const AM_CubicSegment curve = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}};
    AM_CubicSegment left, right;
    splitCubicBezier(curve, 0.5f, left, right);
    // At one half the weights are 1, 3, 3, 1 over 8: x = (30 + 10) / 8 = 5 and y = (30 + 30) / 8 =
    // 7.5.
    EXPECT_EQ(left.p[3], (AM_Point{5, 7.5f}));
    EXPECT_EQ(right.p[0], left.p[3]);
    EXPECT_EQ(right.p[3], curve.p[3]);

    AM_Path segments = {curve, {{{20, 0}, {20, 5}, {25, 5}, {30, 0}}}};
    linesToCubicSegments(segments);
    // The gap from (10, 0) to (20, 0) is closed by a segment inserted between the two, so indices
    // after it shift by one.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1].p[0], (AM_Point{10, 0}));
    EXPECT_EQ(segments[1].p[3], (AM_Point{20, 0}));

    AM_Path crossing = {curve};
    // The curve peaks at 7.5 and its x stays within 0 to 10, so it meets just the polygon's edge
    // at y = 5, twice, and is cut into three pieces.
    intersectCubicPath(crossing, {{-1, 5}, {11, 5}, {11, 20}, {-1, 20}});
    ASSERT_EQ(crossing.size(), 3u); // up through y = 5 and down again
    EXPECT_NEAR(crossing[0].p[3].y, 5.0f, 1e-3f);
    EXPECT_NEAR(crossing[1].p[3].y, 5.0f, 1e-3f);
}

TEST(Geometry, RectangleHelpers)
{
    AM_Rect box;
    // The count includes the separator, which must not widen the box. The temporary vector lives
    // until the call has returned, so its data stays valid for it.
    rectFromPoints(std::vector<AM_Point>{{3, 4}, kPathSeparator, {-1, 9}, {5, 2}}.data(), 4, box);
    EXPECT_EQ(box, (AM_Rect{-1, 2, 6, 7}));

    const AM_Rect b = {10, 10, 20, 20};
    AM_Rect a = {0, 0, 4, 6};
    // The code holds two base-six digits, one for each axis: 21 is 6 * 3 + 3. Centring gives x =
    // 10 + (20 - 4) / 2 = 18 and y = 10 + (20 - 6) / 2 = 17.
    alignRectToRect(a, b, 21); // centred both ways
    EXPECT_EQ(a, (AM_Rect{18, 17, 4, 6}));
    a = {1, 2, 4, 6};
    alignRectToRect(a, b, 0);
    EXPECT_EQ(a, (AM_Rect{1, 2, 4, 6}));
    alignRectToRect(a, b, 6 * 5 + 5); // right of b, below it
    EXPECT_EQ(a, (AM_Rect{30, 30, 4, 6}));
    alignRectToRect(a, b, 6 * 1 + 1); // left of b, above it
    EXPECT_EQ(a, (AM_Rect{6, 4, 4, 6}));

    const AM_Rect small = {0, 0, 10, 10};
    // Handles are numbered clockwise from the top left corner: even numbers are corners, odd ones
    // the middles of the sides, and -1 is a miss.
    EXPECT_EQ(hitResizeHandle(small, {5, 5}), -1);
    EXPECT_EQ(hitResizeHandle(small, {1, 1}), 0);
    EXPECT_EQ(hitResizeHandle(small, {9, 9}), 4);
    const AM_Rect large = {0, 0, 100, 50};
    EXPECT_EQ(hitResizeHandle(large, {50, 48}), 5);
    EXPECT_EQ(hitResizeHandle(large, {98, 25}), 3);
    EXPECT_EQ(hitResizeHandle(large, {1, 25}), 7);
    EXPECT_EQ(hitResizeHandle(large, {50, 1}), 1);
    EXPECT_EQ(hitResizeHandle(large, {99, 1}), 2);
    EXPECT_EQ(hitResizeHandle(large, {1, 49}), 6);
    // The top edge between the corner and the middle handle is no handle itself.
    EXPECT_EQ(hitResizeHandle(large, {30, 1}), -1);

    std::vector<AM_Point> hexagon;
    EXPECT_EQ(hexaRectPath(hexagon, 0.0f, {0, 0, 100, 40}), 0);
    // 20 is half the height of 40, and six points suffice, one of them at mid height; the smaller
    // 5 below needs eight.
    EXPECT_EQ(hexaRectPath(hexagon, 20.0f, {0, 0, 100, 40}), 6);
    EXPECT_NEAR(hexagon[1].y, 20.0f, 1e-4f);
    EXPECT_EQ(hexaRectPath(hexagon, 5.0f, {0, 0, 100, 40}), 8);
    EXPECT_FLOAT_EQ(hexagon[1].x, 1.0f);
}

} // namespace
