// The segment envelope block: layout and default, the cells each active
// slot covers, and the shapes with their ratchet repeats.
#include "AM_View/Controls/AM_SegmentEnvelope.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace
{

using namespace AM_SegmentShape;

TEST(SegmentEnvelopeBlock, ArraysSitAtTheirOffsetsAndTheDefaultIsEightSaws)
{
    // Each array has 32 four-byte entries, 128 bytes, after 8 bytes at the front: 8, 136, 264 and
    // so on. Moving or resizing a field would shift the meaning of stored blocks.
    EXPECT_EQ(offsetof(SegmentEnvelopeBlock, segmentType), 8u);
    EXPECT_EQ(offsetof(SegmentEnvelopeBlock, segmentActive), 136u);
    EXPECT_EQ(offsetof(SegmentEnvelopeBlock, curve), 264u);
    EXPECT_EQ(offsetof(SegmentEnvelopeBlock, tailLevel), 392u);
    EXPECT_EQ(offsetof(SegmentEnvelopeBlock, headLevel), 520u);
    EXPECT_EQ(offsetof(SegmentEnvelopeBlock, ratchet), 648u);
    EXPECT_EQ(offsetof(SegmentEnvelopeBlock, reserved1), 776u);
    const SegmentEnvelopeBlock b = SegmentEnvelopeBlock::makeDefault();
    for (int i = 0; i < 32; ++i)
    {
        // One active slot in each group of four, so every saw covers its whole group.
        EXPECT_EQ(b.segmentActive[i], i % 4 == 0 ? 1 : 0) << i;
        // The curves rise from -1 in slot 0 to 0.9375 in slot 31; 1 itself is not reached.
        EXPECT_FLOAT_EQ(b.curve[i], i / 16.0f - 1.0f) << i;
        EXPECT_EQ(b.segmentType[i], 0);
        EXPECT_FLOAT_EQ(b.headLevel[i], 1.0f);
        EXPECT_FLOAT_EQ(b.tailLevel[i], 0.0f);
        EXPECT_FLOAT_EQ(b.ratchet[i], 1.0f);
    }
}

TEST(SegmentEnvelopeBlock, ActiveSlotsCoverTheInactiveCellsAfterThemInTheirGroup)
{
    SegmentEnvelopeBlock b = SegmentEnvelopeBlock::makeDefault();
    // Splits the group 4 to 7 in two: slot 4 now covers cells 4 and 5, slot 6 covers 6 and 7.
    b.segmentActive[6] = 1;
    b.segmentActive[8] = 0; // a group that starts inactive
    b.segmentActive[10] = 1;
    b.segmentActive[31] = 1;
    struct Row
    {
        int32_t slot, extent;
    };
    // Slot 28 covers 28 to 30 because 31 is active itself. An inactive slot has extent 0, and so
    // has an index outside 0 to 31.
    for (const Row& r : {Row{0, 4}, Row{4, 2}, Row{6, 2}, Row{5, 0}, Row{8, 0}, Row{10, 2},
                         Row{28, 3}, Row{31, 1}, Row{-1, 0}, Row{32, 0}})
        EXPECT_EQ(extent(b, r.slot), r.extent) << r.slot;
    struct Cell
    {
        int32_t cell, owner;
    };
    // Cells 8 and 9 come before the first active slot of their group and belong to none: slot 6
    // does not reach across the group's border.
    for (const Cell& c : {Cell{3, 0}, Cell{5, 4}, Cell{7, 6}, Cell{8, -1}, Cell{9, -1},
                          Cell{11, 10}, Cell{12, 12}, Cell{30, 28}, Cell{31, 31}, Cell{32, -1}})
        EXPECT_EQ(ownerOfCell(b, c.cell), c.owner) << c.cell;
}

TEST(SegmentEnvelopeBlock, SawSquareAndTriangleShapes)
{
    AM_CubicSegment p[kMaxPieces];
    // The arguments after the type are head level, tail level, curve C and ratchet. The return
    // value is the number of pieces written, and entries past it may be left from an earlier call.
    ASSERT_EQ(buildShape(kSaw, 1, 0, 0, 1, p), 1);
    EXPECT_FLOAT_EQ(p[0].p[1].x, 0.25f) << "a straight line";
    EXPECT_FLOAT_EQ(p[0].p[1].y, 0.75f);
    EXPECT_FLOAT_EQ(p[0].p[2].y, 0.25f);
    ASSERT_EQ(buildShape(kSaw, 1, 0, 1, 1, p), 1);
    EXPECT_FLOAT_EQ(p[0].p[1].x, 1.0f) << "C > 0 holds the head";
    EXPECT_FLOAT_EQ(p[0].p[1].y, 1.0f);
    ASSERT_EQ(buildShape(7, 1, 0, -1, 1, p), 1) << "other types draw as saw";
    EXPECT_FLOAT_EQ(p[0].p[2].x, 0.0f) << "C < 0 falls early";
    EXPECT_FLOAT_EQ(p[0].p[2].y, 0.0f);

    // C places the step from head to tail: 0 puts it in the middle, -1 at the start and 1 at the
    // end. At either end the part without width is left out, so one piece remains.
    ASSERT_EQ(buildShape(kSquare, 0.8f, 0.2f, 0, 1, p), 2);
    EXPECT_FLOAT_EQ(p[0].p[3].x, 0.5f);
    EXPECT_FLOAT_EQ(p[0].p[0].y, 0.8f);
    EXPECT_FLOAT_EQ(p[1].p[0].y, 0.2f);
    ASSERT_EQ(buildShape(kSquare, 0.8f, 0.2f, -1, 1, p), 1);
    EXPECT_FLOAT_EQ(p[0].p[0].y, 0.2f) << "no first part";
    ASSERT_EQ(buildShape(kSquare, 0.8f, 0.2f, 1, 1, p), 1);
    EXPECT_FLOAT_EQ(p[0].p[0].y, 0.8f);

    // The first piece climbs from the tail to the tip, the second falls back. A handle level with
    // the tip flattens it; one straight below, at (0.5, 0.5), makes the curve arrive steeply.
    ASSERT_EQ(buildShape(kTriangle, 1, 0, 0.5f, 1, p), 2);
    EXPECT_FLOAT_EQ(p[0].p[1].x, 0.25f);
    EXPECT_FLOAT_EQ(p[0].p[2].x, 0.25f);
    EXPECT_FLOAT_EQ(p[0].p[2].y, 1.0f) << "a blunt tip";
    ASSERT_EQ(buildShape(kTriangle, 1, 0, -0.5f, 1, p), 2);
    EXPECT_FLOAT_EQ(p[0].p[2].x, 0.5f);
    EXPECT_FLOAT_EQ(p[0].p[2].y, 0.5f) << "a spike";
    EXPECT_FLOAT_EQ(p[1].p[1].y, 0.5f);
}

TEST(SegmentEnvelopeBlock, RatchetsRepeatWithAHoldOrAFadingCopy)
{
    AM_CubicSegment p[kMaxPieces];
    struct Row
    {
        float ratchet;
        int32_t pieces;
        float firstEnd;   // x where the first copy ends
        float secondHead; // the level the second piece starts at
    };
    // A saw from 1 to 0: a hold or faded copy starts at the tail level.
    for (const Row& r :
         {Row{1.5f, 2, 0.5f, 0.0f}, Row{1.5001f, 2, 0.5f, 0.0f}, Row{2.0f, 2, 0.5f, 1.0f},
          Row{2.5f, 3, 1.0f / 3.0f, 0.0f}, Row{3.0f, 3, 1.0f / 3.0f, 1.0f},
          Row{3.5f, 4, 0.25f, 1.0f}, Row{4.0f, 4, 0.25f, 1.0f}, Row{9.0f, 4, 0.25f, 1.0f},
          Row{0.0f, 1, 1.0f, 0.0f}})
    {
        const int32_t n = buildShape(kSaw, 1, 0, 0, r.ratchet, p);
        ASSERT_EQ(n, r.pieces) << r.ratchet;
        EXPECT_NEAR(p[0].p[3].x, r.firstEnd, 1e-4) << r.ratchet;
        // However many pieces there are, together they fill the span up to 1.
        EXPECT_NEAR(p[n - 1].p[3].x, 1.0f, 1e-5) << r.ratchet;
        if (n > 1)
        {
            // The loose tolerance lets 1.5001 pass, where a copy has just begun to fade in and
            // starts barely above the tail.
            EXPECT_NEAR(p[1].p[0].y, r.secondHead, 1e-3) << r.ratchet;
        }
    }
    // Four copies of a two-piece triangle are the largest result, which the caller's array must
    // have room for.
    EXPECT_EQ(buildShape(kTriangle, 1, 0, 0, 4, p), 8) << "at most 8 pieces";
}

} // namespace
