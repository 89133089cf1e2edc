// The free-knot spline: inserting knots (appended, placed before the last,
// refused by a full list), the ids and end flags after any inserts, moving
// the selection within the ends, neighbours of knots with equal x, the
// length and the sorted copy, removing the selected inner knots, handle
// fractions of flat and vertical Beziers, and the parameter solver at the
// ends, within its step bound and on slopes of zero.
#include "AM_View/Controls/AM_FreeKnotSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{

SplineKnot knotAt(float x, float y = 0.5f)
{
    SplineKnot k;
    k.x = x;
    k.y = y;
    return k;
}

// The list of knots inserted at the x in order.
SplineKnotList listOf(std::initializer_list<float> xs)
{
    SplineKnotList list;
    for (const float x : xs)
        list.insertKnot(knotAt(x));
    return list;
}

// Ids equal positions, the first flag sits on position 0 only, the last
// flag on position count - 1 only, and the ends hold the extremes of x.
void expectWellFormed(const SplineKnotList& list)
{
    const int32_t n = list.size();
    for (int32_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(list[i].id, i);
        EXPECT_EQ(list[i].first, i == 0 ? 1 : 0) << i;
        EXPECT_EQ(list[i].last, i == n - 1 && n > 1 ? 1 : 0) << i;
        EXPECT_GE(list[i].x, list[0].x);
        EXPECT_LE(list[i].x, list[n - 1].x);
    }
}

TEST(FreeKnotSpline, AGreaterXIsAppendedAndAnyOtherGoesBeforeTheLastKnot)
{
    SplineKnotList list = listOf({0.0f, 1.0f});
    EXPECT_EQ(list[1].last, 1);
    ASSERT_TRUE(list.insertKnot(knotAt(1.0f, 0.25f))) << "an equal x";
    ASSERT_EQ(list.count, 3);
    EXPECT_FLOAT_EQ(list[1].y, 0.25f) << "placed before the last";
    EXPECT_FLOAT_EQ(list[2].x, 1.0f);
    EXPECT_EQ(list[2].last, 1);
    ASSERT_TRUE(list.insertKnot(knotAt(2.0f)));
    EXPECT_EQ(list[2].last, 0) << "the old last knot gives up its flag";
    EXPECT_EQ(list[3].last, 1);
    expectWellFormed(list);
}

TEST(FreeKnotSpline, IdsAndEndFlagsHoldAfterAnySequenceOfInserts)
{
    std::mt19937 random(85);
    std::uniform_real_distribution<float> x(0.0f, 2.0f);
    SplineKnotList list = listOf({0.0f, 1.0f});
    for (int32_t i = 0; i < 100; ++i)
    {
        list.insertKnot(knotAt(x(random)));
        expectWellFormed(list);
    }
}

TEST(FreeKnotSpline, AFullListIgnoresAnInsert)
{
    SplineKnotList list;
    for (int32_t i = 0; i < SplineKnotList::kCapacity; ++i)
        ASSERT_TRUE(list.insertKnot(knotAt(static_cast<float>(i))));
    const SplineKnotList before = list;
    EXPECT_FALSE(list.insertKnot(knotAt(1000.0f)));
    EXPECT_FALSE(list.insertKnot(knotAt(5.5f)));
    // The block must stay the same byte for byte.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&before, &list, sizeof list), 0);
}

TEST(FreeKnotSpline, TheEndsMoveOnlyVerticallyAndInnerKnotsStopAtTheEnds)
{
    SplineKnotList list = listOf({0.0f, 1.0f, 0.4f, 0.6f});
    for (int32_t i = 0; i < list.size(); ++i)
        list[i].selected = i != 2 ? 1 : 0; // all but the knot at 0.6
    list.moveSelected(0.7f, 0.8f);
    EXPECT_FLOAT_EQ(list[0].x, 0.0f);
    EXPECT_FLOAT_EQ(list[0].y, 1.0f) << "levels stop at 1";
    EXPECT_FLOAT_EQ(list[3].x, 1.0f);
    EXPECT_FLOAT_EQ(list[1].x, 1.0f) << "0.4 + 0.7 stops at the last knot";
    EXPECT_FLOAT_EQ(list[2].x, 0.6f) << "not selected";
    list.moveSelected(-3.0f, -3.0f);
    EXPECT_FLOAT_EQ(list[1].x, 0.0f);
    EXPECT_FLOAT_EQ(list[1].y, 0.0f);
}

TEST(FreeKnotSpline, NeighboursInXPutTheLowerPositionFirstAmongEqualX)
{
    // Positions: 0 at 0, 1 at 0.5, 2 at 0.5, 3 at 0.2, 4 at 1.
    SplineKnotList list = listOf({0.0f, 1.0f, 0.5f, 0.5f, 0.2f});
    struct Row
    {
        int32_t knot, predecessor, successor;
    };
    for (const Row& row : {Row{0, 0, 3}, Row{3, 0, 1}, Row{1, 3, 2}, Row{2, 1, 4}, Row{4, 2, 4}})
    {
        EXPECT_EQ(list.predecessor(row.knot), row.predecessor) << row.knot;
        EXPECT_EQ(list.successor(row.knot), row.successor) << row.knot;
    }
    const SplineKnotList two = listOf({0.0f, 1.0f});
    EXPECT_EQ(two.predecessor(1), 0);
    EXPECT_EQ(two.successor(0), 1);
}

TEST(FreeKnotSpline, TheSortedCopyKeepsTheIdsOfTheKnots)
{
    const SplineKnotList list = listOf({0.0f, 1.0f, 0.7f, 0.3f, 0.5f});
    SplineKnotList sorted;
    list.sortedCopy(sorted);
    ASSERT_EQ(sorted.count, 5);
    const float xs[] = {0.0f, 0.3f, 0.5f, 0.7f, 1.0f};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(sorted[i].x, xs[i]);
        EXPECT_FLOAT_EQ(list[sorted[i].id].x, xs[i]) << "the id names the knot in the list";
    }
}

TEST(FreeKnotSpline, LengthIsTheGreatestXLessTheFirstKnotsX)
{
    EXPECT_FLOAT_EQ(SplineKnotList{}.length(), 0.0f);
    EXPECT_FLOAT_EQ(listOf({0.0f, 0.5f, 1.0f}).length(), 1.0f);
    EXPECT_FLOAT_EQ(listOf({0.25f, 2.0f, 1.0f}).length(), 1.75f);
}

TEST(FreeKnotSpline, RemovingTheSelectionKeepsTheEndsAndRenumbers)
{
    SplineKnotList list = listOf({0.0f, 1.0f, 0.2f, 0.4f, 0.6f});
    for (int32_t i = 0; i < list.size(); ++i)
        list[i].selected = i == 2 ? 0 : 1; // the ends and two inner knots
    EXPECT_TRUE(list.hasSelectedInner());
    EXPECT_EQ(list.removeSelectedInner(), 2);
    ASSERT_EQ(list.count, 3);
    EXPECT_FLOAT_EQ(list[0].x, 0.0f);
    EXPECT_FLOAT_EQ(list[1].x, 0.4f);
    EXPECT_FLOAT_EQ(list[2].x, 1.0f);
    expectWellFormed(list);
    EXPECT_FALSE(list.hasSelectedInner());
    EXPECT_EQ(list.removeSelectedInner(), 0) << "the ends stay even when selected";
}

TEST(FreeKnotSpline, HandleFractionsOfFlatAndVerticalBeziersAreOneHalf)
{
    struct Row
    {
        AM_CubicSegment bezier;
        AM_Point out, in;
    };
    const Row rows[] = {
        {{{{0, 0}, {1, 1}, {3, 2}, {4, 4}}}, {0.25f, 0.25f}, {0.75f, 0.5f}},
        {{{{1, 0}, {3, 1}, {0, 3}, {1, 4}}}, {0.5f, 0.25f}, {0.5f, 0.75f}},   // W = 0
        {{{{0, 2}, {1, 5}, {3, -1}, {4, 2}}}, {0.25f, 0.5f}, {0.75f, 0.5f}},  // H = 0
        {{{{0, 0}, {-2, 6}, {9, -1}, {4, 4}}}, {0.0f, 1.0f}, {1.0f, 0.0f}},   // clamped
        {{{{4, 4}, {3, 3}, {1, 2}, {0, 0}}}, {0.25f, 0.25f}, {0.75f, 0.5f}}}; // leftward
    for (const Row& row : rows)
    {
        AM_CubicSegment b = row.bezier;
        bezierToHandleFractions(b);
        EXPECT_EQ(b.p[0], row.bezier.p[0]);
        EXPECT_EQ(b.p[3], row.bezier.p[3]);
        EXPECT_FLOAT_EQ(b.p[1].x, row.out.x);
        EXPECT_FLOAT_EQ(b.p[1].y, row.out.y);
        EXPECT_FLOAT_EQ(b.p[2].x, row.in.x);
        EXPECT_FLOAT_EQ(b.p[2].y, row.in.y);
    }
}

TEST(FreeKnotSpline, ASegmentsBezierMeasuresBothHandlesFromItsStart)
{
    SplineKnot a = knotAt(1.0f, 0.0f);
    SplineKnot b = knotAt(3.0f, 1.0f);
    a.outX = 0.25f;
    a.outY = 0.5f;
    b.inX = 1.0f;
    b.inY = 1.0f;
    const AM_CubicSegment s = segmentBezier(a, b);
    EXPECT_EQ(s.p[1], (AM_Point{1.5f, 0.5f}));
    EXPECT_EQ(s.p[2], (AM_Point{3.0f, 1.0f})) << "an in-handle of (1, 1) lies on the end";
    AM_CubicSegment back = s;
    bezierToHandleFractions(back);
    EXPECT_EQ(back.p[1], (AM_Point{0.25f, 0.5f}));
    EXPECT_EQ(back.p[2], (AM_Point{1.0f, 1.0f}));
}

TEST(FreeKnotSpline, TheSolverIsExactAtTheEndsAndConvergesWithinTwentySteps)
{
    const AM_CubicSegment s{{{0, 0}, {0, 1}, {0, 1}, {1, 0}}}; // x = t³
    EXPECT_EQ(solveBezierTForX(s, 0.0f, 0.7f), 0.0f);
    EXPECT_EQ(solveBezierTForX(s, 1.0f, 0.2f), 1.0f);
    const AM_CubicSegment wide{{{10, 0}, {30, 0}, {60, 0}, {110, 0}}};
    for (const AM_CubicSegment& b : {s, wide})
        for (const float f : {0.001f, 0.1f, 0.5f, 0.7f, 0.999f})
        {
            const float x = b.p[0].x + f * (b.p[3].x - b.p[0].x);
            int32_t steps = -1;
            const float t = solveBezierTForX(b, x, -1.0f, &steps);
            EXPECT_LE(steps, kNewtonSteps);
            EXPECT_GE(steps, 0);
            if (steps < kNewtonSteps)
            {
                EXPECT_LT(std::fabs(bezierX(b, t) - x), kNewtonTolerance) << x;
            }
        }
}

TEST(FreeKnotSpline, ASlopeOfZeroEndsTheSolverWithTheLastFiniteT)
{
    // x' = 6t(1 - t) vanishes at the guess t = 1.
    const AM_CubicSegment flatEnds{{{0, 0}, {0, 0}, {1, 0}, {1, 0}}};
    const float t = solveBezierTForX(flatEnds, 0.5f, 1.0f);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    // A segment without width gives no place for x; the solver still ends
    // with a finite t.
    const AM_CubicSegment upright{{{2, 0}, {2, 1}, {2, 2}, {2, 3}}};
    EXPECT_TRUE(std::isfinite(solveBezierTForX(upright, 2.5f, -1.0f)));
}

} // namespace
