// The multipoint waveset's curve and operations: evaluation, point insertion
// and removal, shape presets, spacing and levelling, moving, copying and
// morphing waves, blur, sharpen and maximize, thumbnails and the clipboard.
#include "AM_View/Controls/AM_View_MultiPointData.h"

#include "AudioModulesFrame/framework/AM_ConsoleLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{

using Closing = AM_Multipoint::Closing;
constexpr int32_t kWaves = MultipointWaveset::kWaves;
constexpr int32_t kSlots = MultipointWaveset::kSlots;
constexpr int32_t kValues = MultipointWaveValues::kValues;
constexpr int32_t kSamples = AM_Multipoint::kThumbnailSamples;

// Only the functions that change or render whole waves ask this. endLevel, levelAt,
// levelOnSegment, segmentOf and swapPoints index with w directly, so their callers must pass
// 0..15.
bool isWave(int32_t w)
{
    return w >= 0 && w < kWaves;
}

// The handle levels and shape factors a segment needs, for a wave of n
// points (the count is passed so that insertion can evaluate the old curve).
float segmentLevel(const MultipointWaveset& set, int32_t w, int32_t n, int32_t i, float t,
                   Closing closing)
{
    const bool cyclic = closing == Closing::kCyclic;
    i = std::clamp(i, 0, n - 1);
    const int32_t j = i + 1;
    const float* y = set.y[w];
    // Levels of points count downwards, so the one-shot end level 1 is the bottom of the drawing.
    const float end = cyclic ? y[0] : 1.0f;
    const float p0 = y[i];
    const float p1 = j < n ? y[j] : end;
    // The tangent at a point needs its neighbour on the far side. Point 0 has none, so a cyclic
    // wave borrows the last point, and a one-shot wave repeats point 0 itself.
    float pp = cyclic ? y[n - 1] : p0;
    if (i > 0)
        pp = y[i - 1];
    // This holds when the segment ends at the end handle: in a cyclic wave that handle stands for
    // point 0, so the level after it is point 1's.
    float pn = cyclic ? y[1] : end;
    if (j + 1 < n)
        pn = y[j + 1];
    else if (j == n - 1)
        pn = end;
    const float so = set.outShape[w][i];
    // The end handle has no slot of its own and takes point 0's inShape, whichever way the wave
    // closes.
    const float si = j < n ? set.inShape[w][j] : set.inShape[w][0];
    const float d = p1 - p0;
    // With both factors 0 the tangents equal d, the square and cubic terms cancel and the segment
    // is a straight line. With 1/3 they become (p1 - pp) / 2 and (pn - p0) / 2, the Catmull-Rom
    // tangents.
    const float m0 = d - 1.5f * so * (pp - 2.0f * p0 + p1);
    const float m1 = d + 1.5f * si * (pn - 2.0f * p1 + p0);
    // Gives exactly p0 at t = 0 and p0 + d at t = 1 apart from rounding, so neighbouring segments
    // meet at their shared point whatever the shape factors are.
    return p0 + m0 * t + (3.0f * d - 2.0f * m0 - m1) * t * t + (m0 + m1 - 2.0f * d) * t * t * t;
}

float segmentT(const MultipointWaveset& set, int32_t w, int32_t n, int32_t i, float x)
{
    i = std::clamp(i, 0, n - 1);
    const float x0 = set.x[w][i];
    const float x1 = i + 1 < n ? set.x[w][i + 1] : 1.0f;
    // Two points at the same x would divide by zero, so the middle of the segment stands for it.
    // The result is not limited: an x outside the segment gives a t below 0 or above 1.
    return x1 == x0 ? 0.5f : (x - x0) / (x1 - x0);
}

int32_t segmentHolding(const MultipointWaveset& set, int32_t w, int32_t n, float x)
{
    int32_t k = 0;
    // Runs through all points and keeps the last match, so among points at the same x the one in
    // the highest slot wins.
    for (int32_t i = 1; i < n; ++i)
        if (set.x[w][i] <= x)
            k = i;
    return k;
}

// Moves, copies and morphs whole rows of one array of a block.
template <size_t N>
void moveRow(float (&rows)[kWaves][N], int32_t from, int32_t to)
{
    float saved[N];
    std::memcpy(saved, rows[from], sizeof saved);
    // At most one of the two loops runs, depending on the direction. Moving row 1 to 3 copies 2 to
    // 1 and 3 to 2, then puts the saved row into 3; the rows between shift by one and none is
    // lost.
    for (int32_t k = from; k < to; ++k)
        std::memcpy(rows[k], rows[k + 1], sizeof saved);
    for (int32_t k = from; k > to; --k)
        std::memcpy(rows[k], rows[k - 1], sizeof saved);
    std::memcpy(rows[to], saved, sizeof saved);
}

template <size_t N>
void morphRows(float (&rows)[kWaves][N], int32_t lo, int32_t hi)
{
    // The rows lo and hi are only read, so filling in place is sound. For lo = 2 and hi = 6, row 3
    // gets a quarter of the way, row 4 half and row 5 three quarters.
    for (int32_t k = lo + 1; k < hi; ++k)
    {
        const float f = static_cast<float>(k - lo) / static_cast<float>(hi - lo);
        for (size_t e = 0; e < N; ++e)
            rows[k][e] = rows[lo][e] + (rows[hi][e] - rows[lo][e]) * f;
    }
}

float largestMagnitude(const float* values)
{
    float p = 0.0f;
    for (int32_t k = 0; k < kValues; ++k)
        p = std::max(p, std::fabs(values[k]));
    return p;
}

// Two passes of a symmetric three-tap kernel over the wrapped wave, scaled
// back to the peak it had before.
void filterTwice(float* values, float side, float centre)
{
    const float before = largestMagnitude(values);
    float scratch[kValues];
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        // The first pass writes to scratch and the second back into values, so no pass reads
        // samples it has already replaced and the result ends where the caller expects it.
        const float* in = pass == 0 ? values : scratch;
        float* out = pass == 0 ? scratch : values;
        for (int32_t k = 0; k < kValues; ++k)
            out[k] = side * in[(k + kValues - 1) % kValues] + centre * in[k] +
                     side * in[(k + 1) % kValues];
    }
    const float after = largestMagnitude(values);
    // A wave can vanish in the filter: blurring alternating +1 and -1 gives zeros throughout.
    // There is then no peak to scale from, and the wave stays zero.
    if (after > 0.0f)
        for (int32_t k = 0; k < kValues; ++k)
            values[k] *= before / after;
}

// The first sample of a point at x of the 256 samples; outside data may hold
// any float.
int32_t sampleOf(float x)
{
    // Written as a negation so that not a number also gives 0. Both limits must be tested before
    // the conversion, since converting a float outside the integer range is undefined.
    if (!(x > 0.0f))
        return 0;
    // One past the last sample, which is valid as the end of a range but not as an index.
    if (x >= 1.0f)
        return kSamples;
    return static_cast<int32_t>(static_cast<float>(kSamples) * x);
}

float gThumbnail[kSamples] = {};

// Keeps a field within its range; true when it changed.
bool limit(float& v, float lo, float hi)
{
    // The clamp would let not a number through, so it is replaced first. The 0 put in its place is
    // only in range while lo <= 0 <= hi, as in every call here.
    const float kept = std::isnan(v) ? 0.0f : std::clamp(v, lo, hi);
    // Not a number compares unequal to everything, so replacing it counts as a change.
    const bool changed = !(kept == v);
    v = kept;
    return changed;
}

template <size_t N>
int32_t limitRows(float (&rows)[kWaves][N], float lo, float hi)
{
    int32_t changed = 0;
    for (auto& row : rows)
        for (float& v : row)
            changed += limit(v, lo, hi) ? 1 : 0;
    return changed;
}

} // namespace

MultipointWaveset MultipointWaveset::makeDefault()
{
    MultipointWaveset set{};
    static const float kX[] = {0.0f, 0.1f, 0.5f, 0.9f};
    static const float kY[] = {0.0f, 0.5f, 0.0f, -0.5f};
    for (int32_t w = 0; w < kWaves; ++w)
        for (int32_t i = 0; i < 4; ++i)
        {
            set.x[w][i] = kX[i];
            set.y[w][i] = kY[i];
        }
    set.pointCount = 4;
    return set;
}

int32_t MultipointWaveset::count() const
{
    // The other functions take the count from here rather than from pointCount, which keeps their
    // loops within the 32 slots and their divisions by n away from zero.
    return std::clamp(pointCount, kMinPoints, kMaxPoints);
}

namespace AM_Multipoint
{

int32_t bound(MultipointWaveset& set)
{
    // Covers all 32 slots of each wave, also those beyond the count.
    int32_t changed = limitRows(set.x, 0.0f, 1.0f) + limitRows(set.y, -1.0f, 1.0f) +
                      limitRows(set.inShape, -1.0f, 1.0f) + limitRows(set.outShape, -1.0f, 1.0f);
    if (set.pointCount != set.count())
    {
        set.pointCount = set.count();
        ++changed;
    }
    return changed;
}

int32_t bound(MultipointWaveValues& values)
{
    return limitRows(values.v, -1.0f, 1.0f);
}

float endLevel(const MultipointWaveset& set, int32_t w, Closing closing)
{
    return closing == Closing::kCyclic ? set.y[w][0] : 1.0f;
}

float levelAt(const MultipointWaveset& set, int32_t w, int32_t i, float t, Closing closing)
{
    return segmentLevel(set, w, set.count(), i, t, closing);
}

float levelOnSegment(const MultipointWaveset& set, int32_t w, int32_t i, float x, Closing closing)
{
    const int32_t n = set.count();
    return segmentLevel(set, w, n, i, segmentT(set, w, n, i, x), closing);
}

int32_t segmentOf(const MultipointWaveset& set, int32_t w, float x)
{
    return segmentHolding(set, w, set.count(), x);
}

void swapPoints(MultipointWaveset& set, int32_t w, int32_t i, int32_t j, int32_t* flags)
{
    // All four arrays must be exchanged together, or a point would take on another point's level
    // or shape.
    std::swap(set.x[w][i], set.x[w][j]);
    std::swap(set.y[w][i], set.y[w][j]);
    std::swap(set.inShape[w][i], set.inShape[w][j]);
    std::swap(set.outShape[w][i], set.outShape[w][j]);
    if (flags)
        std::swap(flags[i], flags[j]);
}

int32_t insertPoint(MultipointWaveset& set, int32_t selectedWave, float x, float y, Closing closing,
                    int32_t* flags)
{
    const int32_t n = set.count();
    if (n >= MultipointWaveset::kMaxPoints)
        return -1;
    // A point dropped outside lands just inside the edge: 1.3 becomes 0.999 and -0.2 becomes
    // 0.001. The negated test sends not a number to 0.001 as well.
    if (x > 1.0f)
        x = 0.999f;
    else if (!(x >= 0.0f))
        x = 0.001f;
    // A press in the margin around the drawing area lies beyond the levels.
    y = std::isnan(y) ? 0.0f : std::clamp(y, -1.0f, 1.0f);
    // The other waves' levels at x, taken from the curve before the point
    // joins it.
    float kept[kWaves];
    // This loop has to finish before any point is added, because the levels are evaluated with the
    // old count n. Left of a wave's point 0 there is no curve to read, so the new point takes y
    // there.
    for (int32_t w = 0; w < kWaves; ++w)
    {
        const int32_t k = segmentHolding(set, w, n, x);
        // A smooth curve can bulge past the top or the bottom between its
        // points; the new point's level stays within -1..1 as every stored
        // level does (a block received is held to that range).
        kept[w] = x < set.x[w][0]
                      ? y
                      : std::clamp(segmentLevel(set, w, n, k, segmentT(set, w, n, k, x), closing),
                                   -1.0f, 1.0f);
    }
    set.pointCount = n + 1;
    int32_t placed = -1;
    for (int32_t w = 0; w < kWaves; ++w)
    {
        // Slot n is the first free one, and n is at most 31 here. The shape factors are reset
        // because the slot may still hold those of a removed point.
        set.x[w][n] = x;
        set.y[w][n] = w == selectedWave ? y : kept[w];
        set.inShape[w][n] = 0.0f;
        set.outShape[w][n] = 0.0f;
        int32_t p = n;
        // Sinks the new point to its place by x. Inserting 0.3 among 0, 0.1, 0.5 and 0.9 starts in
        // slot 4, passes 0.9 and 0.5 and stops in slot 2. It goes behind points of equal x and
        // never takes slot 0. Waves have their own x positions, so the slot can differ from wave
        // to wave.
        while (p > 1 && x < set.x[w][p - 1])
        {
            // The flags belong to the selected wave alone; exchanging them for the other waves too
            // would scramble the selection. The array needs an entry for slot n, whose flag
            // travels with the new point.
            swapPoints(set, w, p, p - 1, w == selectedWave ? flags : nullptr);
            --p;
        }
        if (w == selectedWave)
            placed = p;
    }
    return placed;
}

bool removePoint(MultipointWaveset& set, int32_t i, int32_t selectedWave, int32_t* flags)
{
    const int32_t n = set.count();
    if (n <= MultipointWaveset::kMinPoints || i <= 0 || i >= n)
        return false;
    // Swaps point i step by step up to slot n - 1, which the smaller count then cuts off. The
    // others keep their order, and the flag of the removed point ends in that slot too.
    for (int32_t w = 0; w < kWaves; ++w)
        for (int32_t k = i; k < n - 1; ++k)
            swapPoints(set, w, k, k + 1, w == selectedWave ? flags : nullptr);
    set.pointCount = n - 1;
    return true;
}

void applyShape(MultipointWaveset& set, int32_t w, float value, const int32_t* flags)
{
    if (!isWave(w))
        return;
    const int32_t last = flags ? set.count() : kSlots;
    for (int32_t i = 0; i < last; ++i)
        if (!flags || flags[i] != 0)
            set.inShape[w][i] = set.outShape[w][i] = value;
}

void distribute(MultipointWaveset& set, int32_t w)
{
    if (!isWave(w))
        return;
    const int32_t n = set.count();
    // Dividing by n rather than n - 1 leaves room for the closing segment: four points lie at 0,
    // 0.25, 0.5 and 0.75.
    for (int32_t i = 1; i < n; ++i)
        set.x[w][i] = static_cast<float>(i) / static_cast<float>(n);
}

void clearLevels(MultipointWaveset& set, int32_t w)
{
    if (!isWave(w))
        return;
    for (int32_t i = 1; i < set.count(); ++i)
        set.y[w][i] = set.y[w][0];
}

bool lineUp(MultipointWaveset& set, int32_t w, const int32_t* flags)
{
    const int32_t n = set.count();
    int32_t s = -1;
    int32_t e = -1;
    // A null flags or a bad wave ends the loop at once and so takes the same path as an empty
    // selection.
    for (int32_t i = 0; flags && isWave(w) && i < n; ++i)
        if (flags[i] != 0)
        {
            if (s < 0)
                s = i;
            e = i;
        }
    if (s < 0)
    {
        AM_printLine("damn, havn't found selected start...\n");
        return false;
    }
    float* x = set.x[w];
    float* y = set.y[w];
    float dx = x[e] - x[s];
    // With one flagged point, or all at the same x, the slope stays finite and is multiplied by a
    // zero distance, so the points get y0.
    if (dx == 0.0f)
        dx = 1e-9f;
    const float slope = s == 0 ? 0.0f : (y[e] - y[s]) / dx;
    const float x0 = x[s];
    const float y0 = y[s];
    // From (0.1, 0.5) to (0.9, -0.5) the slope is -1.25, so a flagged point at x = 0.5 gets level
    // 0. Points without a flag are left alone.
    for (int32_t i = s + 1; i < n; ++i)
        if (flags[i] != 0)
            y[i] = std::clamp(y0 + slope * (x[i] - x0), -1.0f, 1.0f);
    return true;
}

void moveWave(MultipointWaveset& set, int32_t from, int32_t to)
{
    if (!isWave(from) || !isWave(to))
        return;
    // The four arrays move alike so that a wave keeps its points and shapes together. The rendered
    // block has its own overload and does not follow by itself.
    moveRow(set.x, from, to);
    moveRow(set.y, from, to);
    moveRow(set.inShape, from, to);
    moveRow(set.outShape, from, to);
}

void moveWave(MultipointWaveValues& values, int32_t from, int32_t to)
{
    if (isWave(from) && isWave(to))
        moveRow(values.v, from, to);
}

bool copyWave(MultipointWaveset& set, int32_t from, int32_t to)
{
    if (from == to || !isWave(from) || !isWave(to))
        return false;
    // Each array decays to a pointer to its rows, so sizeof rows[0] is one full row of 32 floats.
    // Equal waves were refused above because memcpy must not overlap.
    for (auto* rows : {set.x, set.y, set.inShape, set.outShape})
        std::memcpy(rows[to], rows[from], sizeof rows[0]);
    return true;
}

bool copyWave(MultipointWaveValues& values, int32_t from, int32_t to)
{
    if (from == to || !isWave(from) || !isWave(to))
        return false;
    std::memcpy(values.v[to], values.v[from], sizeof values.v[0]);
    return true;
}

bool morphWaves(MultipointWaveset& set, int32_t a, int32_t b)
{
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    // Since lo and hi are ordered, this refuses a bad wave on either side as well as neighbours
    // with nothing between them.
    if (!isWave(lo) || !isWave(hi) || hi - lo < 2)
        return false;
    morphRows(set.x, lo, hi);
    morphRows(set.y, lo, hi);
    morphRows(set.inShape, lo, hi);
    morphRows(set.outShape, lo, hi);
    return true;
}

bool morphWaves(MultipointWaveValues& values, int32_t a, int32_t b)
{
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    if (!isWave(lo) || !isWave(hi) || hi - lo < 2)
        return false;
    morphRows(values.v, lo, hi);
    return true;
}

void blur(float* values)
{
    // The weights add up to 1, so a constant wave passes unchanged.
    filterTwice(values, 0.25f, 0.5f);
}

void sharpen(float* values)
{
    // The negative sides lift a sample against its neighbours. The weights add up to only 0.6, and
    // the scaling back to the old peak makes up for that.
    filterTwice(values, -0.1f, 0.8f);
}

void maximize(float* values)
{
    // Both start at 0, so the range always includes zero. Values from -0.2 to 0.6 are spread to
    // -1..1, but a wave from 0.2 to 0.6 is treated as 0..0.6 and ends at about -0.33..1.
    float lo = 0.0f;
    float hi = 0.0f;
    for (int32_t k = 0; k < kValues; ++k)
    {
        lo = std::min(lo, values[k]);
        hi = std::max(hi, values[k]);
    }
    if (!(hi - lo > 0.0f))
        return;
    const float centre = (hi + lo) / 2.0f;
    const float scale = 2.0f / (hi - lo);
    for (int32_t k = 0; k < kValues; ++k)
        values[k] = (values[k] - centre) * scale;
}

float* thumbnailBuffer()
{
    return gThumbnail;
}

void renderWave(const MultipointWaveset& set, const MultipointWaveValues& values, int32_t w,
                bool drawMode, Closing closing)
{
    std::fill(std::begin(gThumbnail), std::end(gThumbnail), 0.0f);
    if (!isWave(w))
        return;
    if (drawMode)
    {
        // Spreads the 128 values over 256 samples by integer division, so the index runs from 0 to
        // 126.
        for (int32_t s = 0; s < kSamples; ++s)
            gThumbnail[s] = values.v[w][s * (kValues - 1) / kSamples];
        return;
    }
    const int32_t n = set.count();
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t start = sampleOf(set.x[w][k]);
        const int32_t end = k + 1 < n ? sampleOf(set.x[w][k + 1]) : kSamples;
        // Points that share a sample give length 0 and points out of order a negative one; either
        // way the loop is skipped, which also avoids dividing by zero. The default points start at
        // samples 0, 25, 128 and 230.
        const int32_t length = end - start;
        // Point levels count downwards and signal values upwards, hence the minus sign. The
        // fraction stops short of 1, as the next segment supplies that level.
        for (int32_t q = 0; q < length; ++q)
            gThumbnail[start + q] = -segmentLevel(
                set, w, n, k, static_cast<float>(q) / static_cast<float>(length), closing);
    }
}

float* reduceThumbnail(int32_t count)
{
    count = std::clamp(count, 1, kSamples);
    int32_t begin = 0;
    for (int32_t b = 0; b < count; ++b)
    {
        // Bin b starts at or after sample b because count is at most 256, so writing result b
        // never destroys a sample still to be read. For 100 values the first bins are samples 0..1
        // and 2..4.
        const int32_t end = (b + 1) * kSamples / count;
        float best = 0.0f;
        // Below any magnitude, so that the first sample is taken even when it is 0. The sign is
        // kept, and the earlier of two equal peaks wins.
        float magnitude = -1.0f;
        for (int32_t s = begin; s < end; ++s)
            if (std::fabs(gThumbnail[s]) > magnitude)
            {
                magnitude = std::fabs(gThumbnail[s]);
                best = gThumbnail[s];
            }
        gThumbnail[b] = best;
        begin = end;
    }
    return gThumbnail;
}

Clipboard& clipboard()
{
    // Created on the first call with zeroed blocks; filled tells whether anything has been put in.
    static Clipboard store;
    return store;
}

} // namespace AM_Multipoint
