// The segment envelope block: 32 segment slots in eight groups of four,
// each active slot drawing a saw, square or triangle between two levels,
// bent by a curve amount and repeated by a ratchet amount; exchanged whole
// (904 bytes, little-endian) with the module that plays it. Here the
// layout and default, which slot covers which cells, and the shape of one
// segment as cubic pieces in a unit square.
//
// Thread: any (pure functions over the caller's data).
#pragma once

#include "AM_View/AM_PathGeometry.h"

#include <cstdint>

struct SegmentEnvelopeBlock
{
    static constexpr int32_t kSlots = 32;
    static constexpr int32_t kGroupSize = 4;

    uint8_t reserved0[8] = {};
    int32_t segmentType[kSlots] = {};
    int32_t segmentActive[kSlots] = {};
    float curve[kSlots] = {};
    float tailLevel[kSlots] = {};
    float headLevel[kSlots] = {};
    float ratchet[kSlots] = {};
    uint8_t reserved1[128] = {};

    // Saws from level 1 to 0, the first slot of each group active, curve
    // i/16 - 1, ratchet 1.
    static SegmentEnvelopeBlock makeDefault();
};
static_assert(sizeof(SegmentEnvelopeBlock) == 904, "the block the module exchanges");

namespace AM_SegmentShape
{

constexpr int32_t kSaw = 0;
constexpr int32_t kSquare = 1;
constexpr int32_t kTriangle = 2;
// The most pieces one segment's shape holds.
constexpr int32_t kMaxPieces = 32;

bool isActive(const SegmentEnvelopeBlock& block, int32_t slot);
// The cells an active slot covers: 1 plus the inactive slots after it in
// its group (at most 4); 0 for an inactive slot or one outside 0..31.
int32_t extent(const SegmentEnvelopeBlock& block, int32_t slot);
// The active slot whose segment covers the cell: the last active slot at or
// before it within its group; -1 for a cell before the first active slot of
// its group (a block whose group starts inactive) or outside 0..31.
int32_t ownerOfCell(const SegmentEnvelopeBlock& block, int32_t cell);

// Keeps a received block's values within their ranges: levels 0..1, curves
// -1..1, ratchets 1..4, a value that is not a number at the low end of its
// range (0 for a curve). Shapes, active slots and the reserved bytes stay as
// they came. Answers the number of values changed.
int32_t bound(SegmentEnvelopeBlock& block);

// The shape of a segment in the unit square (x 0..1 across, y the level),
// ratchet repeats included: fills out (room for kMaxPieces) and returns the
// number of pieces. Types other than 1 and 2 draw as saw; the ratchet is
// used clamped to 1..4.
int32_t buildShape(int32_t type, float head, float tail, float curve, float ratchet,
                   AM_CubicSegment* out);
// The shape of slot s of the block.
int32_t buildShape(const SegmentEnvelopeBlock& block, int32_t slot, AM_CubicSegment* out);

} // namespace AM_SegmentShape
