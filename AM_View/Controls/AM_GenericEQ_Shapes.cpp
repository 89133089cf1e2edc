// The layouts of the generic EQ's modes and its band shapes: a raised-cosine
// bump, sine-eased shelves and cubic Hermite pass slopes, scaled by the
// view's size. Drawing approximations, no frequency response.
#include "AM_View/Controls/AM_GenericEQ_View.h"
#include "AM_View/Controls/AM_View_EQShapes.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cstring>

namespace
{

using namespace AM_EQBandType;

constexpr float kPi = 3.14159265f;

struct NamedLayout
{
    const char* name;
    std::vector<uint32_t> types;
};

// The table is built on the first call and shared from then on; layoutForName copies a layout out
// of it. The length of a type list is the number of bands the mode shows, and its order is the
// band order.
const std::vector<NamedLayout>& namedLayouts()
{
    static const std::vector<NamedLayout> layouts = {
        {"4 Peaks", {kPeak, kPeak, kPeak, kPeak}},
        {"LS-Peak-Peak-HS", {kLowShelf, kPeak, kPeak, kHighShelf}},
        {"LS-P-P-P-P-HS", {kLowShelf, kPeak, kPeak, kPeak, kPeak, kHighShelf}},
        {"LP-BP-BP-HP", {kLowPass, kBandPass, kBandPass, kHighPass}},
        {"4 Bandpasses", {kBandPass, kBandPass, kBandPass, kBandPass}},
        {"Panned Bandpasses", {kBandPass, kBandPass, kBandPass, kBandPass}},
    };
    return layouts;
}

// Limits v to 0 through n, with n itself allowed, because the results serve as exclusive loop ends
// as well as starts. With n = 100, 120 gives 100, so a loop that begins there writes nothing, and
// -7 gives 0.
int32_t clampIndex(int32_t v, int32_t n)
{
    return std::max(std::min(v, n), 0);
}

// 0 at t = 0, 1 at t = 1: (1 - cos(pi t^2)) / 2.
float ease(float t)
{
    return 0.5f * AM_EQShapes::polySine(kPi * t * t - kPi * 0.5f) + 0.5f;
}

// Like ease it goes from 0 to 1 with flat ends, but it climbs earlier: at t = 0.5 the phase is
// 1.25 * pi / 3 - pi / 2, which gives about 0.37 where ease gives about 0.15.
float shelfEase(float t)
{
    return 0.5f * AM_EQShapes::polySine((t * t + 2.0f * t) * kPi * 0.3333333f - kPi * 0.5f) + 0.5f;
}

// The pass slopes: from L to P with end tangents 0 and -L/2, then from P to
// 0 with end tangents -L/2 and -P.
float riseToCorner(float L, float P, float t)
{
    return (2.0f * (L - P) - L * 0.5f) * t * t * t - (3.0f * (L - P) - L * 0.5f) * t * t + L;
}
float fallToZero(float L, float P, float t)
{
    return (P - L * 0.5f) * t * t * t - (2.0f * P - L) * t * t - (L * 0.5f) * t + P;
}

// The low-pass construction over indices k; write(k, dy) applies one value
// and answers whether it wrote (the high pass skips k = 0, and its slopes
// advance only for written points).
template <typename Write>
void passShape(int32_t n, float centre, float gain, float q, float sy, Write write)
{
    const int32_t c0 = static_cast<int32_t>(centre);
    const int32_t c = clampIndex(c0, n);
    // The half width of the slopes in points: with n = 100 it is 30 at q = 0 and 30 - 26 = 4 at q
    // = 100, so a higher q steepens both sides. The ends are measured from the unclamped centre
    // and limited afterwards, so a centre outside the view does not shift them.
    const int32_t d =
        static_cast<int32_t>(0.3f * static_cast<float>(n)) - static_cast<int32_t>(0.26f * q);
    const int32_t a = clampIndex(c0 - d, n);
    const int32_t b = clampIndex(c0 + d, n);
    const auto unit = static_cast<float>(0.01 * static_cast<double>(q));
    // L is the plateau and P the corner, both negative because a smaller y is higher on the view.
    // With gain 0, L is -48; P is -42 at q = 0, a little under the plateau, and -66 at q = 100, a
    // hump above it.
    const float L = -(gain + 48.0f);
    const float P = L + 6.0f - 24.0f * unit * unit;
    for (int32_t k = 0; k < a; ++k)
        write(k, L * sy);
    if (c - a > 1)
    {
        // The last index stops one step short of t = 1, and the next section supplies the end
        // value by starting at P with t = 0. The test above keeps out empty spans, so the division
        // is never by zero.
        const float dt = 1.0f / static_cast<float>(c - a);
        float t = 0.0f;
        for (int32_t k = a; k < c; ++k)
            if (write(k, riseToCorner(L, P, t) * sy))
                t += dt;
    }
    if (b - c > 1)
    {
        const float dt = 1.0f / static_cast<float>(b - c);
        float t = 0.0f;
        for (int32_t k = c; k < b; ++k)
            if (write(k, fallToZero(L, P, t) * sy))
                t += dt;
    }
}

} // namespace

// The match is exact and case-sensitive. A null or unknown name gives an empty list, which the
// caller takes as not found.
std::vector<uint32_t> FilterConfiguration::layoutForName(const char* modeName)
{
    for (const NamedLayout& layout : namedLayouts())
        if (modeName && std::strcmp(layout.name, modeName) == 0)
            return layout.types;
    return {};
}

void AM_View_GenericEQ_View::addFilterConfigurationForName(uint32_t id, const char* modeName)
{
    AM_STD::log("addFilterConfigurationForName is called with id %d and string %s",
                static_cast<int32_t>(id), modeName ? modeName : "");
    std::vector<uint32_t> types = FilterConfiguration::layoutForName(modeName);
    if (types.empty())
    {
        AM_STD::log("Error: no configuration found for mode: %s.", modeName ? modeName : "");
        // The id then has no configuration, and setEQMode answers it with the fallback layout.
        return;
    }
    AM_STD::log("adding configuration for id %d, %s", static_cast<int32_t>(id), modeName);
    configurations.push_back(std::make_unique<FilterConfiguration>(id, std::move(types)));
}

void AM_View_GenericEQ_View::addPeakShape(AM_Point* points, int32_t n, float centre, float gain,
                                          float q)
{
    const float w = 1.0f + 0.06f * q;
    // A width that leaves no positive half width adds nothing.
    if (!(w > 0.0f) || n <= 0)
        return;
    const float sx = getSx(), sy = getSy();
    // h is the half width in points and step the change of t per point. With n = 100 and sx = 1, q
    // = 0 gives h = 50 and step = 0.02, while q = 100 gives w = 7, h = 7 and step = 0.14. In both
    // cases t covers about the whole range from 1 to 0, so the two formulas have to change
    // together.
    const int32_t h = static_cast<int32_t>(static_cast<float>(n) * 0.5f / w);
    const float step = (1.0f / sx) * (w * 0.02f);
    const int32_t c = clampIndex(static_cast<int32_t>(centre), n);
    float t = 1.0f;
    for (int32_t j = c; j < std::min(c + h, n); ++j, t -= step)
        points[j].y -= ease(t) * gain * sy;
    int32_t s = c - h;
    t = 0.0f;
    if (s < 0)
    {
        // The part left of point 0 is skipped but still counted: with c = 10, h = 50 and step =
        // 0.02, s is -40, so t starts at 0.8 and reaches 1 at the centre.
        t = static_cast<float>(-s) * step;
        s = 0;
    }
    for (int32_t j = s; j < c; ++j, t += step)
        points[j].y -= ease(t) * gain * sy;
}

void AM_View_GenericEQ_View::addLowShelfShape(AM_Point* points, int32_t n, float centre, float gain,
                                              float q)
{
    const float unit = 0.01f * q;
    // Scales both the shelf's offset from the centre and its ramp: 1 at q = 0, 1/6 at q = 100.
    const float k = 1.0f / (5.0f * unit * unit + 1.0f);
    const auto N = static_cast<float>(n);
    const float sy = getSy();
    const int32_t s = clampIndex(static_cast<int32_t>(centre - 5.0f - N * 0.15f * k), n);
    // With n = 100 and centre = 50, q = 0 gives s = 30 and a ramp of 85 points, cut off at n; q =
    // 100 gives s = 42 and a ramp of 18. The added 5 keeps m above zero, which the division below
    // needs.
    const int32_t m = static_cast<int32_t>(N * 0.8f * k + 5.0f);
    const float step = 1.0f / static_cast<float>(m);
    for (int32_t j = 0; j < s; ++j)
        points[j].y -= gain * sy;
    float t = 1.0f;
    for (int32_t j = s; j < std::min(s + m, n); ++j, t -= step)
        points[j].y -= shelfEase(t) * gain * sy;
}

void AM_View_GenericEQ_View::addHighShelfShape(AM_Point* points, int32_t n, float centre,
                                               float gain, float q)
{
    const float unit = 0.01f * q;
    const float k = 1.0f / (5.0f * unit * unit + 1.0f);
    const auto N = static_cast<float>(n);
    const float sy = getSy();
    // r counts points from the right end. With n = 100, centre = 50 and q = 0 it is 100 - 70 = 30,
    // so points 70 to 99 take the full gain and the ramp runs left from 69.
    const int32_t r = clampIndex(n - static_cast<int32_t>(N * 0.15f * k + (centre + 5.0f)), n);
    const int32_t m = static_cast<int32_t>(N * 0.8f * k + 5.0f);
    const float step = 1.0f / static_cast<float>(m);
    for (int32_t i = 0; i < r; ++i)
        points[n - 1 - i].y -= gain * sy;
    float t = 1.0f;
    for (int32_t i = r; i < std::min(r + m, n); ++i, t -= step)
        points[n - 1 - i].y -= shelfEase(t) * gain * sy;
}

void AM_View_GenericEQ_View::addLowPassShape(AM_Point* points, int32_t n, float centre, float gain,
                                             float q)
{
    passShape(n, centre, gain, q, getSy(),
              [points](int32_t k, float dy)
              {
                  points[k].y += dy;
                  return true;
              });
}

void AM_View_GenericEQ_View::addHighPassShape(AM_Point* points, int32_t n, float centre, float gain,
                                              float q)
{
    // Mirrored: index k lands on point n - k, and k = 0 lies beyond the
    // last point.
    passShape(n, static_cast<float>(n) - centre, gain, q, getSy(),
              [points, n](int32_t k, float dy)
              {
                  if (k == 0)
                      return false;
                  // k runs from 1 to at most n - 1 here, so n - k stays inside the array and point
                  // 0 keeps its value.
                  points[n - k].y += dy;
                  return true;
              });
}

void AM_View_GenericEQ_View::addBandPassShape(AM_Point* points, int32_t n, float centre, float gain,
                                              float q)
{
    const float sy = getSy();
    const int32_t c0 = static_cast<int32_t>(centre);
    const int32_t c = clampIndex(c0, n);
    const int32_t d =
        static_cast<int32_t>(0.3f * static_cast<float>(n)) - static_cast<int32_t>(0.24f * q);
    const int32_t a = clampIndex(c0 - d, n);
    const int32_t b = clampIndex(c0 + d, n);
    const float unit = 0.01f * q;
    // The height at the centre, with no plateau beside it: for gain 0 it is -48 at q = 0 and -72
    // at q = 100.
    const float P = -(gain + 48.0f) - 24.0f * unit * unit;
    if (c - a > 1)
    {
        const float dt = 1.0f / static_cast<float>(c - a);
        float t = 0.0f;
        for (int32_t j = a; j < c; ++j, t += dt)
            points[j].y += P * (3.0f * t * t - 2.0f * t * t * t) * sy;
    }
    if (b - c > 1)
    {
        const float dt = 1.0f / static_cast<float>(b - c);
        float t = 0.0f;
        for (int32_t j = c; j < b; ++j, t += dt)
            points[j].y += P * (1.0f - 3.0f * t * t + 2.0f * t * t * t) * sy;
    }
}

// centre is a point index, not the stored frequency value, and the shapes add to the y values
// already present, so several bands can be summed in one array. A type without a case leaves the
// points as they are.
void AM_View_GenericEQ_View::addBandShape(AM_Point* points, int32_t n, float centre, float gain,
                                          float q, uint32_t bandType)
{
    switch (bandType)
    {
        case kPeak:
            addPeakShape(points, n, centre, gain, q);
            break;
        case kBandPass:
            addBandPassShape(points, n, centre, gain, q);
            break;
        case kLowShelf:
            addLowShelfShape(points, n, centre, gain, q);
            break;
        case kLowPass:
            addLowPassShape(points, n, centre, gain, q);
            break;
        case kHighShelf:
            addHighShelfShape(points, n, centre, gain, q);
            break;
        case kHighPass:
            addHighPassShape(points, n, centre, gain, q);
            break;
        default:
            break;
    }
}
