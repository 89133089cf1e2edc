// The multi-stage envelope block: its layout and default, the settings in
// its flags, validation of a received block, segment geometry, point edits
// with the loop following, and the whole-envelope operations.
#include "AM_View/Controls/AM_MSEGEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace
{

// The block is exchanged as raw bytes, so the offsets are part of its format: moving a field would
// make existing blocks read wrongly. Points start at byte 32 and curveBend, the last of a point's
// four floats, sits at byte 12 of its point.
TEST(MSEGEnvelopeBlock, FieldsSitAtTheirOffsetsAndTheDefaultIsSixteenUnitSegments)
{
    EXPECT_EQ(offsetof(MSEGEnvelope, numSegments), 4u);
    EXPECT_EQ(offsetof(MSEGEnvelope, loopStart), 8u);
    EXPECT_EQ(offsetof(MSEGEnvelope, loopEnd), 12u);
    EXPECT_EQ(offsetof(MSEGEnvelope, flags), 16u);
    EXPECT_EQ(offsetof(MSEGEnvelope, points), 32u);
    EXPECT_EQ(offsetof(MSEGPoint, curveBend), 12u);
    const MSEGEnvelope e = MSEGEnvelope::makeDefault();
    EXPECT_EQ(e.numSegments, 16);
    EXPECT_EQ(e.loopStart, 4);
    EXPECT_EQ(e.loopEnd, 12);
    EXPECT_EQ(e.flags, 0u);
    // Sixteen segments use points 0 to 16 only, yet the default also gives the slots after them a
    // time equal to their index.
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_FLOAT_EQ(e.points[i].time, static_cast<float>(i));
        EXPECT_FLOAT_EQ(e.points[i].level, 0.0f);
        EXPECT_FLOAT_EQ(e.points[i].curveS, 0.0f);
        EXPECT_FLOAT_EQ(e.points[i].curveBend, -0.3f);
    }
    // 32 segments need 33 points, so index 32 is a valid slot. The default leaves it zero instead
    // of continuing the row of times.
    const MSEGPoint spare = e.points[32];
    EXPECT_EQ(spare.time + spare.level + spare.curveS + spare.curveBend, 0.0f);
}

TEST(MSEGEnvelopeBlock, FlagsCarryDragModeAndBothSnaps)
{
    struct Row
    {
        uint32_t flags;
        int32_t mode;
        float unit;
        float value;
    };
    // The lowest byte holds the drag mode, the next the unit snap and the third the value snap:
    // 0x00180401 gives 1, 4 and 0x18 = 24. Modes 3 and 7 both read as 2, the highest mode. A snap
    // byte of 0x8F reads as 15, so its top bit is dropped, and the highest byte of the flags has
    // no effect.
    for (const Row& r : {Row{0, 0, 0, 0}, Row{0x00180401, 1, 4, 24}, Row{0x00000007, 2, 0, 0},
                         Row{0xFF8F8F03, 2, 15, 15}})
    {
        const MSEGSettings s = AM_MSEG::readFlags(r.flags);
        EXPECT_EQ(s.dragMode, r.mode) << std::hex << r.flags;
        EXPECT_EQ(s.unitSnap, r.unit) << std::hex << r.flags;
        EXPECT_EQ(s.valueSnap, r.value) << std::hex << r.flags;
    }
    EXPECT_EQ(AM_MSEG::buildFlags({0, 4, 24}), 0x00180400u);
    EXPECT_EQ(AM_MSEG::buildFlags({1, 4, 24}), 0x00180401u);
    // Snaps are stored as integers and the fraction is cut off, not rounded: 3.7 becomes 3.
    EXPECT_EQ(AM_MSEG::buildFlags({2, 3.7f, 15}), 0x000F0302u) << "whole numbers";
}

TEST(MSEGEnvelopeBlock, AReceivedBlockIsKeptWithinItsPointsWithItsReservedBytes)
{
    struct Row
    {
        int32_t segments, start, end;
        int32_t wantSegments, wantStart, wantEnd;
    };
    // The segment count is limited to 1..32 first, because the loop is then held within it: with 8
    // segments an end of 20 becomes 8. A start behind the end is lowered to the end, not swapped
    // with it, so 6 and 3 become 3 and 3.
    for (const Row& r : {Row{40, 4, 12, 32, 4, 12}, Row{-3, 0, 0, 1, 0, 0}, Row{0, 0, 0, 1, 0, 0},
                         Row{8, 2, 20, 8, 2, 8}, Row{8, 6, 3, 8, 3, 3}, Row{8, -2, -1, 8, 0, 0},
                         Row{16, 4, 12, 16, 4, 12}})
    {
        MSEGEnvelope e = MSEGEnvelope::makeDefault();
        // Recognisable patterns in the reserved bytes show that a correction elsewhere in the
        // block leaves them as received.
        e.reserved0 = 0xDEADBEEF;
        std::memset(e.reserved1, 0xA5, sizeof e.reserved1);
        e.numSegments = r.segments;
        e.loopStart = r.start;
        e.loopEnd = r.end;
        const bool changed = AM_MSEG::sanitise(e);
        // The return value tells whether anything was corrected, so the last row, already valid,
        // must give false.
        EXPECT_EQ(changed,
                  r.segments != r.wantSegments || r.start != r.wantStart || r.end != r.wantEnd);
        EXPECT_EQ(e.numSegments, r.wantSegments) << r.segments;
        EXPECT_EQ(e.loopStart, r.wantStart) << r.segments << " " << r.start;
        EXPECT_EQ(e.loopEnd, r.wantEnd) << r.segments << " " << r.end;
        EXPECT_EQ(e.reserved0, 0xDEADBEEFu);
        EXPECT_EQ(e.reserved1[11], 0xA5);
    }
}

TEST(MSEGEnvelopeBlock, AReceivedBlocksPointsAreKeptInTheirRanges)
{
    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    e.points[0].time = -2.0f;
    e.points[3].time = nan;
    e.points[4].time = 1.0f; // before point 3
    // An infinite value goes to the nearest end of its range, while a curve amount that is not a
    // number becomes 0. Point 6 then rises from 6 to 128 as well, since it may not come before
    // point 5.
    e.points[5] = {inf, -inf, nan, 7.0f};
    e.points[20] = {nan, nan, nan, nan}; // a spare slot
    ASSERT_TRUE(AM_MSEG::sanitise(e));
    EXPECT_FLOAT_EQ(e.points[0].time, 0.0f);
    EXPECT_FLOAT_EQ(e.points[3].time, 2.0f) << "not a number: the previous point's time";
    EXPECT_FLOAT_EQ(e.points[4].time, 2.0f) << "times never decrease";
    EXPECT_FLOAT_EQ(e.points[5].time, 128.0f);
    EXPECT_FLOAT_EQ(e.points[6].time, 128.0f);
    EXPECT_FLOAT_EQ(e.points[5].level, 0.0f);
    EXPECT_FLOAT_EQ(e.points[5].curveS, 0.0f);
    EXPECT_FLOAT_EQ(e.points[5].curveBend, 1.0f);
    EXPECT_TRUE(std::isnan(e.points[20].time)) << "spare slots pass through";
    MSEGEnvelope late = MSEGEnvelope::makeDefault();
    // Only the first point is moved to 0. The others are not shifted along with it, so point 1
    // keeps its time of 1.
    late.points[0].time = 0.75f;
    ASSERT_TRUE(AM_MSEG::sanitise(late));
    EXPECT_EQ(late.points[0].time, 0.0f) << "the first point starts the envelope";
    EXPECT_EQ(late.points[1].time, 1.0f);
    MSEGEnvelope fine = MSEGEnvelope::makeDefault();
    EXPECT_FALSE(AM_MSEG::sanitise(fine));
}

TEST(MSEGEnvelopeBlock, ControlPointsLeanTowardsTheCornersTheCurveAmountsChoose)
{
    const AM_Point p0{0, 0};
    const AM_Point p3{3, 3};
    struct Row
    {
        float s, bend;
        AM_Point c1, c2;
    };
    // Thirds at (1,1) and (2,2); corners (0,3) early-high and (3,0) late-low.
    for (const Row& r : {Row{0, 0, {1, 1}, {2, 2}},               // straight
                         Row{1, 0, {0, 3}, {3, 0}},               // S towards (t0,l1) then (t1,l0)
                         Row{-1, 0.5f, {3, 0}, {0, 3}},           // S the other way round
                         Row{0.2f, -1, {0, 3}, {0, 3}},           // bend below 0: both early-high
                         Row{0, 0.5f, {2, 0.5f}, {2.5f, 1}},      // bend: halfway to late-low
                         Row{0.5f, -0.5f, {0.5f, 2}, {1, 2.5f}}}) // |S| = |B|: the bend decides
    {
        AM_Point c1, c2;
        AM_MSEG::controlPoints(p0, p3, r.s, r.bend, c1, c2);
        EXPECT_FLOAT_EQ(c1.x, r.c1.x) << r.s << " " << r.bend;
        EXPECT_FLOAT_EQ(c1.y, r.c1.y) << r.s << " " << r.bend;
        EXPECT_FLOAT_EQ(c2.x, r.c2.x) << r.s << " " << r.bend;
        EXPECT_FLOAT_EQ(c2.y, r.c2.y) << r.s << " " << r.bend;
    }
    // At 0.5 the four points weigh 1, 3, 3 and 1 eighths, so each coordinate is (0 + 3 + 6 + 3) /
    // 8 = 1.5.
    const AM_Point mid = AM_MSEG::bezierAt(p0, {1, 1}, {2, 2}, p3, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1.5f);
    EXPECT_FLOAT_EQ(mid.y, 1.5f);
}

TEST(MSEGEnvelopeBlock, InsertingAndRemovingMoveTheLoopWithItsPoints)
{
    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    int32_t k = -1;
    // Time 2.5 falls between points 2 and 3, so the new point takes index 3 and everything from
    // the old point 3 on moves up one slot.
    ASSERT_TRUE(AM_MSEG::insertPoint(e, 2.5f, 0.5f, &k));
    EXPECT_EQ(k, 3);
    EXPECT_EQ(e.numSegments, 17);
    EXPECT_EQ(e.loopStart, 5) << "inserted before the loop: both indexes follow their points";
    EXPECT_EQ(e.loopEnd, 13);
    EXPECT_FLOAT_EQ(e.points[3].time, 2.5f);
    EXPECT_FLOAT_EQ(e.points[3].curveBend, -0.3f) << "copied from the point before";
    EXPECT_FLOAT_EQ(e.points[4].time, 3.0f);
    EXPECT_FLOAT_EQ(e.points[17].time, 16.0f);

    e = MSEGEnvelope::makeDefault();
    // Time and level are limited on insertion too: 200 becomes 128 and 3 becomes 1.
    ASSERT_TRUE(AM_MSEG::insertPoint(e, 200.0f, 3.0f, &k));
    EXPECT_EQ(k, 17) << "beyond every point it becomes the last";
    EXPECT_FLOAT_EQ(e.points[17].time, 128.0f);
    EXPECT_FLOAT_EQ(e.points[17].level, 1.0f);

    e = MSEGEnvelope::makeDefault();
    ASSERT_TRUE(AM_MSEG::removePoint(e, 12));
    EXPECT_EQ(e.loopEnd, 11) << "the loop end moves to the point before";
    EXPECT_FLOAT_EQ(e.points[16].time, 12.0f) << "the removed point ends up in the spare slot";
    ASSERT_TRUE(AM_MSEG::removePoint(e, 4));
    EXPECT_EQ(e.loopStart, 4) << "the index now names the following point";
    EXPECT_FLOAT_EQ(e.points[4].time, 5.0f);
    EXPECT_EQ(e.numSegments, 14);

    e.numSegments = 4;
    // With both loop indexes on the removed point, the end steps back to 2 and the start may not
    // stay behind it, so it becomes 2 as well.
    e.loopStart = e.loopEnd = 3;
    ASSERT_TRUE(AM_MSEG::removePoint(e, 3));
    EXPECT_EQ(e.loopStart, 2);
    EXPECT_EQ(e.loopEnd, 2);
    EXPECT_FALSE(AM_MSEG::removePoint(e, 0)) << "the first point stays";
    EXPECT_FALSE(AM_MSEG::removePoint(e, 3)) << "the last point stays";
    // A single segment has only its two end points, and neither can be removed.
    e.numSegments = 1;
    EXPECT_FALSE(AM_MSEG::removePoint(e, 1));
    e.numSegments = 32;
    EXPECT_FALSE(AM_MSEG::insertPoint(e, 1.5f, 0.0f)) << "32 segments are the most";
    EXPECT_EQ(e.numSegments, 32);
}

TEST(MSEGEnvelopeBlock, WholeEnvelopeOperationsActOnTheUsedPoints)
{
    MSEGEnvelope e = MSEGEnvelope::makeDefault();
    // Slot 20 lies past the last used point, 16, so a change to its time would show an operation
    // running over the used points.
    e.points[20].time = 99.0f;
    AM_MSEG::halfSize(e);
    EXPECT_FLOAT_EQ(e.points[16].time, 8.0f);
    EXPECT_FLOAT_EQ(e.points[20].time, 99.0f) << "spare slots are left alone";
    ASSERT_TRUE(AM_MSEG::doubleSize(e));
    EXPECT_FLOAT_EQ(e.points[16].time, 16.0f);
    // Times may not exceed 128, so a last point at 64.5 would land on 129. The call then refuses
    // and leaves the envelope unchanged.
    e.points[16].time = 64.5f;
    EXPECT_FALSE(AM_MSEG::doubleSize(e)) << "only up to 64";
    EXPECT_FLOAT_EQ(e.points[16].time, 64.5f);

    e = MSEGEnvelope::makeDefault();
    e.points[2].level = 0.25f;
    AM_MSEG::upsideDown(e);
    EXPECT_FLOAT_EQ(e.points[2].level, 0.75f);
    EXPECT_FLOAT_EQ(e.points[0].level, 1.0f);

    e.points[1].time = 1.3f;
    e.points[2].level = 0.7f;
    e.points[16].time = 127.99f;
    // The arguments are steps per unit of time and of level: 1.3 * 4 = 5.2 rounds to 5, giving
    // 1.25, and 0.7 * 12 = 8.4 rounds to 8, giving 8/12.
    AM_MSEG::quantise(e, 4, 12);
    EXPECT_FLOAT_EQ(e.points[1].time, 1.25f);
    EXPECT_FLOAT_EQ(e.points[2].level, 8.0f / 12.0f);
    EXPECT_FLOAT_EQ(e.points[16].time, 128.0f) << "clamped to 128";

    AM_MSEG::unitSpacing(e);
    EXPECT_FLOAT_EQ(e.points[16].time, 16.0f);
    // Even spacing keeps the last point's time and divides it among the segments, here 8 / 16 =
    // 0.5 each, whereas unit spacing sets every step to 1.
    e.points[16].time = 8.0f;
    ASSERT_TRUE(AM_MSEG::evenSpacing(e));
    EXPECT_FLOAT_EQ(e.points[1].time, 0.5f);
    EXPECT_FLOAT_EQ(e.points[15].time, 7.5f);
    e.numSegments = 1;
    EXPECT_FALSE(AM_MSEG::evenSpacing(e));
}

TEST(MSEGEnvelopeBlock, PasteBringsTheSettingsAlongAndNeedsAFullBuffer)
{
    // The clipboard is shared by all envelopes and outlives a test, so it is emptied here to make
    // the first paste fail, and again at the end.
    AM_MSEG::clearClipboard();
    MSEGEnvelope target = MSEGEnvelope::makeDefault();
    EXPECT_FALSE(AM_MSEG::pasteFromClipboard(target));
    MSEGEnvelope source = MSEGEnvelope::makeDefault();
    source.flags = 0x00180402;
    source.numSegments = 3;
    AM_MSEG::copyToClipboard(source);
    EXPECT_TRUE(AM_MSEG::clipboardFull());
    ASSERT_TRUE(AM_MSEG::pasteFromClipboard(target));
    // The block must stay the same byte for byte.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&target, &source, sizeof target), 0);
    AM_MSEG::clearClipboard();
}

} // namespace
