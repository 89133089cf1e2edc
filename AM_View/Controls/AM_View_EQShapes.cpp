// The band shapes of the EQ response curves and the mode table that picks
// them.
#include "AM_View/Controls/AM_View_EQShapes.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>

namespace AM_EQShapes
{

namespace
{

// Each shape function turns a band's position, gain and width into a range of grid indices and
// adds a y offset to every point there, so the shapes of several bands sum on one curve and x is
// left alone. The indices are clamped first, then a parameter t steps through the range and feeds
// a polynomial, and addTo makes the final range check before writing. The pass shapes share
// lowPassSegments, with the high pass running it through a mirrored index. shapeFor chooses which
// shape a band gets, and baselineY gives the height the offsets are measured from.
constexpr float kPi = 3.14159265f;

// The name table, built when the library loads.
const char kBandTypeNames[kBandTypeCount][32] = {
    "Low Pass",      "High Pass", "Band Pass", "Notch", "Peaking", "Low Shelving",
    "High Shelving", "Bell",      "Gain",      "LP6",   "HP6",     "Allpass"};

// max(min(v, n), 0).
int32_t clampIndex(int32_t v, int32_t n)
{
    // The upper limit is n itself, not n - 1, because the results serve as loop ends and start
    // positions; a start of n gives an empty loop.
    return std::max(std::min(v, n), 0);
}

int32_t truncToInt(float v)
{
    return static_cast<int32_t>(v);
}

// Adds dy to the y of point i when it lies on the grid.
void addTo(AM_Point* points, int32_t n, int32_t i, float dy, IndexCheck check)
{
    // Both limits are tested before the write, so a mirrored index below 0 is as harmless as one
    // past the end.
    if (i >= 0 && i < n)
        points[i].y += dy;
    else if (check == IndexCheck::kLogged)
        AM_STD::log("SETPOINT OUT OF BOUNDS");
}

// The smooth step of the shelves: 1 at t = 1, 0 at t = 0.
float shelfStep(float t)
{
    // For t from 0 to 1 the sine's argument runs from -pi/2 to pi/2, the range polySine is made
    // for. Halfway, t = 0.5 gives about 0.37, so the step is not symmetric.
    return 0.5f + 0.5f * polySine((t * t + 2.0f * t) * kPi / 3.0f - kPi * 0.5f);
}

// The two segments of the low pass over indices mapped by index(): from
// base to the hump at c, then from the hump to the baseline at b.
template <typename Index>
void lowPassSegments(AM_Point* points, int32_t n, int32_t a, int32_t c, int32_t b, float base,
                     float peak, IndexCheck check, Index index)
{
    for (int32_t i = 0; i < a; ++i)
        addTo(points, n, index(i), base, check);
    // The cubic starts flat at base and reaches peak at t = 1. Its slope there, -0.5 * base per
    // unit of t, is the one the falling segment starts with, so the two join smoothly when they
    // are equally long.
    if (c - a > 1)
    {
        const float step = 1.0f / static_cast<float>(c - a);
        float t = 0.0f;
        for (int32_t i = a; i < c; ++i, t += step)
            addTo(points, n, index(i),
                  base + (3.0f * peak - 2.5f * base) * t * t +
                      (1.5f * base - 2.0f * peak) * t * t * t,
                  check);
    }
    if (b - c > 1)
    {
        // At t = 1 the terms cancel to 0, which is the untouched baseline, so nothing needs to be
        // added from b onwards.
        const float step = 1.0f / static_cast<float>(b - c);
        float t = 0.0f;
        for (int32_t i = c; i < b; ++i, t += step)
            addTo(points, n, index(i),
                  peak - 0.5f * base * t + (base - 2.0f * peak) * t * t +
                      (peak - 0.5f * base) * t * t * t,
                  check);
    }
}

} // namespace

const char* bandTypeName(int32_t type)
{
    // An index outside the table gives an empty string, never null.
    return type >= 0 && type < kBandTypeCount ? kBandTypeNames[type] : "";
}

float polySine(float x)
{
    // These are 1/3!, 1/5!, 1/7! and 1/9!. At pi/2 the result is about 1.000004; further out the
    // error grows quickly.
    constexpr float c1 = 0.16666667f;
    constexpr float c2 = 0.008333334f;
    constexpr float c3 = 0.0001984127f;
    constexpr float c4 = 2.7557319e-6f;
    const float x2 = x * x;
    return x * (1.0f - c1 * x2 + c2 * x2 * x2 - c3 * x2 * x2 * x2 + c4 * x2 * x2 * x2 * x2);
}

void addPeak(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check)
{
    const float a = 0.06f * q + 1.0f;
    // A width that leaves no positive half width adds nothing.
    if (!(a > 0.0f))
        return;
    // Half width and step are reciprocal, so t covers about 0 to 1 on each side. With q = 0 that
    // is 50 points of 0.02, with q = 100 it is 7 points of 0.14.
    const int32_t hw = truncToInt(50.0f / a);
    const float s = 0.02f * a;
    const int32_t c = clampIndex(truncToInt(p), n);
    float t = 1.0f;
    for (int32_t i = c; i < std::min(c + hw, n); ++i, t -= s)
        addTo(points, n, i, -g * (0.5f + 0.5f * polySine(kPi * t * t - kPi * 0.5f)), check);
    // The left flank stops before c, because the right one has already added the full gain there.
    int32_t start = c - hw;
    t = 0.0f;
    if (start < 0)
    {
        // The flank is entered part of the way up when it begins left of the grid: c = 10 and hw =
        // 50 skip 40 points, so t starts at 0.8.
        t = static_cast<float>(hw - c) * s;
        start = 0;
    }
    for (int32_t i = start; i < c; ++i, t += s)
        addTo(points, n, i, -g * (0.5f + 0.5f * polySine(kPi * t * t - kPi * 0.5f)), check);
}

void addLowShelf(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check)
{
    // k falls from 1 at q = 0 to 1/6 at q = 100, which shortens the transition from 85 points to
    // 18. The added 5 in length keeps the divisor of step above zero.
    const float k = 1.0f / (5.0f * (0.01f * q) * (0.01f * q) + 1.0f);
    const int32_t s = clampIndex(truncToInt(p - 5.0f - 15.0f * k), n);
    const int32_t length = truncToInt(80.0f * k + 5.0f);
    const float step = 1.0f / static_cast<float>(length);
    // Points before s take the whole gain. With p = 50 and q = 0, s is 30 and the transition would
    // end at 115, so the grid cuts it off.
    for (int32_t i = 0; i < s; ++i)
        addTo(points, n, i, -g, check);
    float t = 1.0f;
    for (int32_t i = s; i < std::min(s + length, n); ++i, t -= step)
        addTo(points, n, i, -g * shelfStep(t), check);
}

void addHighShelf(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check)
{
    const float k = 1.0f / (5.0f * (0.01f * q) * (0.01f * q) + 1.0f);
    // Here s counts points from the right end. With p = 50 and q = 0 it is 30, so points 100 down
    // to 71 of the full grid take the whole gain.
    const int32_t s = clampIndex(100 - truncToInt(15.0f * k + p + 5.0f), n);
    const int32_t length = truncToInt(80.0f * k + 5.0f);
    const float step = 1.0f / static_cast<float>(length);
    for (int32_t j = 0; j < s; ++j)
        addTo(points, n, n - 1 - j, -g, check);
    float t = 1.0f;
    for (int32_t j = s; j < std::min(s + length, n); ++j, t -= step)
        addTo(points, n, n - 1 - j, -g * shelfStep(t), check);
}

void addLowPass(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check)
{
    const float base = -(g + 48.0f);
    // The hump depends on the width: 6 pixels below the plateau at q = 0, level with it at q = 50
    // and 18 pixels above it at q = 100.
    const float peak = base + 6.0f - 24.0f * (0.01f * q) * (0.01f * q);
    const int32_t position = truncToInt(p);
    const int32_t slope = truncToInt(0.26f * q);
    // The slopes reach 30 points to either side of p at q = 0 and 4 at q = 100, where slope is 26.
    lowPassSegments(points, n, clampIndex(position + slope - 30, n), clampIndex(position, n),
                    clampIndex(position - slope + 30, n), base, peak, check,
                    [](int32_t i) { return i; });
}

void addHighPass(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check)
{
    const float base = -(g + 48.0f);
    const float peak = base + 6.0f - 24.0f * (0.01f * q) * (0.01f * q);
    // Mirrored about point 100, the last point of the full grid.
    const int32_t mirrored = 100 - truncToInt(p);
    // The corners are computed in mirrored indices, so the plateau that starts at j = 0 lands at
    // the right end of the curve.
    const int32_t slope = truncToInt(0.26f * q);
    lowPassSegments(points, n, clampIndex(mirrored + slope - 30, n), clampIndex(mirrored, n),
                    clampIndex(mirrored - slope + 30, n), base, peak, check,
                    [](int32_t j) { return 100 - j; });
}

void addBandPass(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check)
{
    // There is no plateau, only a hump that grows from 48 pixels at q = 0 to 72 at q = 100 when g
    // is 0.
    const float peak = -(g + 48.0f) - 24.0f * (0.01f * q) * (0.01f * q);
    const int32_t position = truncToInt(p);
    const int32_t slope = truncToInt(0.24f * q);
    const int32_t c = clampIndex(position, n);
    const int32_t a = clampIndex(position + slope - 30, n);
    const int32_t b = clampIndex(position - slope + 30, n);
    // Both sides use the cubic 3t² - 2t³, which is flat at its ends, so the hump leaves the
    // baseline and rounds its top without a kink.
    if (c - a > 1)
    {
        const float step = 1.0f / static_cast<float>(c - a);
        float t = 0.0f;
        for (int32_t i = a; i < c; ++i, t += step)
            addTo(points, n, i, peak * (3.0f * t * t - 2.0f * t * t * t), check);
    }
    if (b - c > 1)
    {
        const float step = 1.0f / static_cast<float>(b - c);
        float t = 0.0f;
        for (int32_t i = c; i < b; ++i, t += step)
            addTo(points, n, i, peak * (1.0f - 3.0f * t * t + 2.0f * t * t * t), check);
    }
}

Shape shapeFor(int32_t bandCount, int32_t mode, int32_t band)
{
    // This check also keeps the table lookups below within their bounds.
    if (band < 0 || band >= bandCount)
        return Shape::kNone;
    if (mode == 0 && bandCount == 6)
    {
        static const Shape kSixBands[] = {Shape::kLowShelf, Shape::kPeak, Shape::kPeak,
                                          Shape::kPeak,     Shape::kPeak, Shape::kHighShelf};
        return kSixBands[band];
    }
    // Outside mode 0, a six-band view draws nothing for its last two bands.
    if (band >= 4)
        return Shape::kNone;
    switch (mode)
    {
        case 1:
            return Shape::kPeak;
        case 2:
        {
            static const Shape kFilter[] = {Shape::kLowPass, Shape::kBandPass, Shape::kBandPass,
                                            Shape::kHighPass};
            return kFilter[band];
        }
        case 3:
        case 4:
            return Shape::kBandPass;
        // Mode 0 of the four-band view arrives here, as does any mode without a case of its own.
        default:
        {
            static const Shape kShelves[] = {Shape::kLowShelf, Shape::kPeak, Shape::kPeak,
                                             Shape::kHighShelf};
            return kShelves[band];
        }
    }
}

float baselineY(const AM_Rect& bounds, int32_t mode)
{
    // The low baseline leaves room for the pass shapes, which rise from it by 48 pixels or so even
    // at zero gain. With y = 0 and h = 101 the results are 50 and 91.
    return mode < 2 ? bounds.y + (bounds.h - 1.0f) * 0.5f : bounds.y + bounds.h - 10.0f;
}

} // namespace AM_EQShapes
