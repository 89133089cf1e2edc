// The segment envelope block's default, cell layout and segment shapes.
#include "AM_View/Controls/AM_SegmentEnvelope.h"

#include <algorithm>
#include <cmath>

namespace
{

// Moves c along the line to k: a = 0 leaves it in place, a = 1 lands on k.
AM_Point towards(const AM_Point& c, const AM_Point& k, float a)
{
    return {c.x + a * (k.x - c.x), c.y + a * (k.y - c.y)};
}

// A straight flat piece at level y from x0 to x1, its control points at its
// middle.
AM_CubicSegment flat(float x0, float x1, float y)
{
    const AM_Point middle = {(x0 + x1) * 0.5f, y};
    return {{{x0, y}, middle, middle, {x1, y}}};
}

// Writes one unrepeated segment over x 0..1, between head level h and tail level t, as one or two
// pieces; out needs room for two. Types other than square and triangle fall through to the saw.
int32_t baseShape(int32_t type, float h, float t, float c, AM_CubicSegment* out)
{
    if (type == AM_SegmentShape::kSquare)
    {
        // The switch from h to t lies at d: curve -1 gives 0, 0 gives 0.5, 1 gives 1. At either
        // extreme one piece would have no width and is left out.
        const float d = 0.5f * c + 0.5f;
        int32_t n = 0;
        if (d > 0.0f)
            out[n++] = flat(0.0f, d, h);
        if (1.0f - d > 0.0f)
            out[n++] = flat(d, 1.0f, t);
        return n;
    }
    if (type == AM_SegmentShape::kTriangle)
    {
        // Handle length of the S-shaped flanks. At curve 1 it is 0.5, so the inner control points
        // swap ends and the flank stands vertical halfway, yet x still does not run backwards.
        const float a = std::fabs(c) * 0.5f;
        if (c > 0.0f)
        {
            out[0] = {{{0.0f, t}, {a, t}, {0.5f - a, h}, {0.5f, h}}};
            out[1] = {{{0.5f, h}, {0.5f + a, h}, {1.0f - a, t}, {1.0f, t}}};
            return 2;
        }
        // Curve 0 puts spike at h, which makes both flanks straight; curve -1 puts it at t, so the
        // flanks hug the tail level and shoot up at the middle.
        const float spike = h + (t - h) * std::fabs(c);
        out[0] = {{{0.0f, t}, {a, t}, {0.5f, spike}, {0.5f, h}}};
        out[1] = {{{0.5f, h}, {0.5f, spike}, {1.0f - a, t}, {1.0f, t}}};
        return 2;
    }
    // Both control points start on the straight line from (0, h) to (1, t), so curve 0 draws a
    // plain ramp; the curve amount then pulls them towards one corner.
    AM_Point c1 = {0.25f, t + 0.75f * (h - t)};
    AM_Point c2 = {0.75f, t + 0.25f * (h - t)};
    const AM_Point corner = c > 0.0f ? AM_Point{1.0f, h} : AM_Point{0.0f, t};
    c1 = towards(c1, corner, std::fabs(c));
    c2 = towards(c2, corner, std::fabs(c));
    out[0] = {{{0.0f, h}, c1, c2, {1.0f, t}}};
    return 1;
}

// The repeat count, the hold (copy p of length f) and the fade (copy q by
// factor m) of a ratchet amount.
struct Ratchet
{
    // The -1 in p and q matches no copy index, so the defaults mean one plain copy without hold or
    // fade.
    int32_t k = 1;
    int32_t p = -1;
    float f = 0.0f;
    int32_t q = -1;
    float m = 1.0f;
};

// Expects r within 1..4. Each half step hands over without a jump: 1.5 gives one repeat of width
// 0.5 and a hold of 0.5, and just above it two repeats, the second faded flat to the tail.
Ratchet ratchetOf(float r)
{
    Ratchet x;
    if (r <= 1.0f)
        return x;
    if (r <= 1.5f)
        x = {1, 1, r - 1.0f, -1, 1.0f};
    else if (r <= 2.0f)
        x = {2, -1, 0.0f, 1, 2.0f * (r - 1.5f)};
    else if (r <= 2.5f)
        x = {2, 1, 2.0f * (r - 2.0f) / 3.0f, -1, 1.0f};
    else if (r <= 3.0f)
        x = {3, -1, 0.0f, 1, 2.0f * (r - 2.5f)};
    else if (r <= 3.5f)
        x = {3, 3, (r - 3.0f) / 2.0f, -1, 1.0f};
    else
        x = {4, -1, 0.0f, 3, 2.0f * (r - 3.5f)};
    return x;
}

// Keeps each value of a row within low..high, one that is not a number at
// missing; counts the values changed.
int32_t limitRow(float* row, float low, float high, float missing)
{
    int32_t changed = 0;
    for (int32_t i = 0; i < SegmentEnvelopeBlock::kSlots; ++i)
    {
        // The test for NaN comes first because clamp would pass a NaN through; the negated
        // comparison below counts it as changed, since NaN equals nothing.
        const float kept = std::isnan(row[i]) ? missing : std::clamp(row[i], low, high);
        if (!(kept == row[i]))
            ++changed;
        row[i] = kept;
    }
    return changed;
}

} // namespace

SegmentEnvelopeBlock SegmentEnvelopeBlock::makeDefault()
{
    SegmentEnvelopeBlock b;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        b.segmentActive[i] = i % kGroupSize == 0 ? 1 : 0;
        // Runs from -1 in slot 0 through 0 in slot 16 to 0.9375 in slot 31.
        b.curve[i] = static_cast<float>(i) / 16.0f - 1.0f;
        b.headLevel[i] = 1.0f;
        b.ratchet[i] = 1.0f;
    }
    return b;
}

namespace AM_SegmentShape
{

bool isActive(const SegmentEnvelopeBlock& block, int32_t slot)
{
    return slot >= 0 && slot < SegmentEnvelopeBlock::kSlots && block.segmentActive[slot] > 0;
}

int32_t extent(const SegmentEnvelopeBlock& block, int32_t slot)
{
    if (!isActive(block, slot))
        return 0;
    // The first slot of the next group, where counting stops: slot 5 gives (5 / 4 + 1) * 4 = 8, so
    // it covers at most cells 5 to 7.
    const int32_t groupEnd =
        (slot / SegmentEnvelopeBlock::kGroupSize + 1) * SegmentEnvelopeBlock::kGroupSize;
    int32_t n = 1;
    while (slot + n < groupEnd && !isActive(block, slot + n))
        ++n;
    return n;
}

int32_t ownerOfCell(const SegmentEnvelopeBlock& block, int32_t cell)
{
    if (cell < 0 || cell >= SegmentEnvelopeBlock::kSlots)
        return -1;
    const int32_t groupStart =
        cell / SegmentEnvelopeBlock::kGroupSize * SegmentEnvelopeBlock::kGroupSize;
    for (int32_t s = cell; s >= groupStart; --s)
        if (isActive(block, s))
            return s;
    return -1;
}

int32_t bound(SegmentEnvelopeBlock& block)
{
    return limitRow(block.headLevel, 0.0f, 1.0f, 0.0f) +
           limitRow(block.tailLevel, 0.0f, 1.0f, 0.0f) + limitRow(block.curve, -1.0f, 1.0f, 0.0f) +
           limitRow(block.ratchet, 1.0f, 4.0f, 1.0f);
}

int32_t buildShape(int32_t type, float head, float tail, float curve, float ratchet,
                   AM_CubicSegment* out)
{
    AM_CubicSegment shape[2];
    const int32_t n = baseShape(type, head, tail, curve, shape);
    const Ratchet r = ratchetOf(std::clamp(ratchet, 1.0f, 4.0f));
    // The repeats share what the hold leaves. Ratchet 2.25 holds for 1/6, so two repeats of 5/12
    // surround it and the sum is 1.
    const float width = (1.0f - r.f) / static_cast<float>(r.k);
    const int32_t copies = r.k + (r.p >= 0 ? 1 : 0);
    int32_t count = 0;
    float x = 0.0f;
    for (int32_t j = 0; j < copies; ++j)
    {
        if (j == r.p)
        {
            out[count++] = flat(x, x + r.f, tail);
            x += r.f;
            continue;
        }
        for (int32_t i = 0; i < n && count < kMaxPieces; ++i)
        {
            // Works on a copy, since shape serves the next repeat too. At most four repeats of two
            // pieces occur, 8 in all.
            AM_CubicSegment piece = shape[i];
            for (AM_Point& p : piece.p)
            {
                p.x = x + p.x * width;
                if (j == r.q)
                    p.y = tail + (p.y - tail) * r.m;
            }
            out[count++] = piece;
        }
        x += width;
    }
    return count;
}

int32_t buildShape(const SegmentEnvelopeBlock& block, int32_t slot, AM_CubicSegment* out)
{
    if (slot < 0 || slot >= SegmentEnvelopeBlock::kSlots)
        return 0;
    return buildShape(block.segmentType[slot], block.headLevel[slot], block.tailLevel[slot],
                      block.curve[slot], block.ratchet[slot], out);
}

} // namespace AM_SegmentShape
