// Natural cubic splines, the decibel approximations and the window functions
// with their load-time self-test.
#include "AudioModulesFrame/foundation/AM_math.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace AM_math
{

namespace
{

// The division of the spline algorithm: 0 where the divisor is 0.
float divideOrZero(float numerator, float denominator)
{
    return denominator == 0.0f ? 0.0f : numerator / denominator;
}

} // namespace

// Solves the tridiagonal system for the c coefficients by forward elimination, then derives b and
// d while walking back. The points should ascend in x. For (0,0), (1,1), (2,0) the only inner row
// has alpha = -6 and l = 4, so mu = 0.25 and z = -1.5. The segments become b = 1.5, c = 0, d =
// -0.5 and b = 0, c = -1.5, d = 0.5.
void naturalSplineCoefficients(std::vector<SplineSegment>& spline, const std::vector<Point>& points)
{
    spline.clear();
    if (points.size() < 2)
        return;
    // n + 1 points make n segments; the return above keeps this subtraction from wrapping on an
    // empty list.
    const size_t n = points.size() - 1;
    auto x = [&](size_t i) { return points[i].first; };
    auto y = [&](size_t i) { return points[i].second; };

    std::vector<float> h(n);
    for (size_t i = 0; i < n; ++i)
        h[i] = x(i + 1) - x(i);

    std::vector<float> alpha(n + 1, 0.0f);
    for (size_t i = 1; i < n; ++i)
    {
        // Two points with the same x give a width of 0; alpha then stays 0 instead of dividing by
        // it.
        if (h[i] != 0.0f && h[i - 1] != 0.0f)
            alpha[i] = (y(i + 1) - y(i)) * 3.0f / h[i] - (y(i) - y(i - 1)) * 3.0f / h[i - 1];
    }

    // Entry 0 of mu and z stays 0, which makes c zero at the first point, the other natural end.
    std::vector<float> mu(n + 1, 0.0f);
    std::vector<float> z(n + 1, 0.0f);
    for (size_t i = 1; i < n; ++i)
    {
        const float l = 2.0f * (x(i + 1) - x(i - 1)) - h[i - 1] * mu[i - 1];
        mu[i] = divideOrZero(h[i], l);
        z[i] = divideOrZero(alpha[i] - h[i - 1] * z[i - 1], l);
    }

    spline.resize(n);
    float cNext = 0.0f; // c of the following point; 0 at the natural end
    // The test comes before the decrement, so the unsigned j runs from n - 1 down to 0 without
    // wrapping.
    for (size_t j = n; j-- > 0;)
    {
        const float c = z[j] - mu[j] * cNext;
        float b = 0.0f;
        float d = 0.0f;
        if (h[j] != 0.0f)
        {
            b = (y(j + 1) - y(j)) / h[j] - h[j] * (cNext + 2.0f * c) / 3.0f;
            d = (cNext - c) / (3.0f * h[j]);
        }
        // The coefficients apply to the distance from x(j), not to x itself; fitCubicSpline
        // evaluates them that way.
        spline[j] = SplineSegment{x(j), y(j), b, c, d};
        cNext = c;
    }
}

// Gives the end points exactly as passed and evaluates the curve at whole x positions between
// them. Fewer than three points leave both spline and samples empty.
void fitCubicSpline(std::vector<SplineSegment>& spline, const std::vector<Point>& points,
                    std::vector<Point>& samples)
{
    samples.clear();
    if (points.size() < 3)
    {
        spline.clear();
        return;
    }
    naturalSplineCoefficients(spline, points);
    samples.push_back(points.front());

    const float firstX = points.front().first;
    const float lastX = points.back().first;
    // An infinite end would never be reached (or never left) by unit steps.
    if (std::isfinite(firstX) && std::isfinite(lastX))
    {
        // Stepped in double so that the walk keeps moving beyond 2^24.
        size_t segment = 0;
        // The end is excluded because the last point is added after the loop: for x = 0, 1, 2 the
        // walk evaluates 0 and 1, and 2 is then taken as given.
        for (double step = std::trunc(firstX); step < lastX; step += 1.0)
        {
            const float position = static_cast<float>(step);
            // The segment index only moves forward, so the whole walk passes over the spline once;
            // this relies on ascending x. A position exactly on a point is still evaluated by the
            // segment that ends there, where both neighbours agree.
            while (segment + 1 < spline.size() && spline[segment + 1].x < position)
                ++segment;
            const SplineSegment& s = spline[segment];
            const float t = position - s.x;
            samples.emplace_back(position, s.a + s.b * t + s.c * t * t + s.d * t * t * t);
        }
    }
    samples.push_back(points.back());
}

// Turns the level into a power of two, splits it into a whole part n and a fraction f,
// approximates 2^f by a cubic and adds n to the exponent bits. For 6 dB, t = 0.99375, n = 0 and
// the result is about 1.991; for -6 dB, n = -1, f = 0.00625 and the result is about 0.502.
float dbToGain(float levelDb)
{
    if (levelDb < kSilenceDb)
        return 0.0f;
    // NaN fails the comparison above and must leave here, before its bits are used as an integer.
    if (std::isnan(levelDb))
        return levelDb;
    const float t = levelDb * 0.16562499f;
    // Adding 1.5 * 2^23 leaves the nearest integer to t - 0.5 in the low
    // mantissa bits.
    constexpr float kRoundingBias = 12582912.0f;
    // Floats between 2^23 and 2^24 lie exactly 1 apart, so the difference of the two bit patterns
    // is the integer itself, negative ones included.
    const int32_t n = static_cast<int32_t>(std::bit_cast<uint32_t>(t - 0.5f + kRoundingBias) -
                                           std::bit_cast<uint32_t>(kRoundingBias));
    const float f = t - static_cast<float>(n);
    const float p = ((0.079440236f * f + 0.22449434f) * f + 0.69606566f) * f + 1.0f;
    const uint32_t pBits = std::bit_cast<uint32_t>(p);
    // p * 2^n through the exponent field; an exponent past the largest finite
    // one would wrap into NaN or negative values.
    const int32_t exponent = static_cast<int32_t>(pBits >> 23) + n;
    if (exponent > 254)
        return std::numeric_limits<float>::infinity();
    // A negative n wraps when cast, and the unsigned addition then lowers the exponent as
    // intended.
    return std::bit_cast<float>(pBits + (static_cast<uint32_t>(n) << 23));
}

// The inverse approximation: the exponent bits give the whole part of the base-2 logarithm and a
// parabola over the mantissa gives the rest. Zero and negative gains return kSilenceDb.
float gainToDb(float gain)
{
    if (gain < 1e-5f)
        return kSilenceDb;
    const uint32_t bits = std::bit_cast<uint32_t>(gain);
    const float m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u); // in [1, 2)
    // The bias is 127, but 128 is subtracted because the parabola yields 1 at m = 1 and 2 at m =
    // 2. A gain of 1 thus gives 1 - 1 = 0 dB, and a gain of 2 gives 1 + 0, about 6.04 dB.
    const int32_t e = static_cast<int32_t>((bits >> 23) & 0xFFu) - 128;
    return ((2.0f - m * 0.33333334f) * m - 0.6666667f + static_cast<float>(e)) * 6.0377364f;
}

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double flatTopUnscaled(double x)
{
    // At the centre the terms add up to 4.636, which window_flatTop divides out.
    return cosineWindow5(x, 1.0, 1.93, 1.29, 0.388, 0.028);
}
} // namespace

// As in the other windows here, x runs from 0 to 1 across the window, with the peak of 1 at 0.5.
double window_hann(double x)
{
    return (1.0 - std::cos(kTwoPi * x)) * 0.5;
}

double window_hamming(double x)
{
    // The edges stay at 0.54 - 0.46 = 0.08 rather than reaching 0.
    return 0.54 - 0.46 * std::cos(kTwoPi * x);
}

double window_blackman(double x)
{
    return 0.42 - 0.5 * std::cos(kTwoPi * x) + 0.08 * std::cos(2.0 * kTwoPi * x);
}

double window_nuttall(double x)
{
    // The four coefficients sum to 1, which puts the centre at 1; changing one alone would make
    // checkWindow fail.
    return 0.355768 - 0.487396 * std::cos(kTwoPi * x) + 0.144232 * std::cos(2.0 * kTwoPi * x) -
           0.012604 * std::cos(3.0 * kTwoPi * x);
}

double window_blackmann_nuttall(double x)
{
    return 0.3635819 - 0.4891775 * std::cos(kTwoPi * x) + 0.1365995 * std::cos(2.0 * kTwoPi * x) -
           0.0106411 * std::cos(3.0 * kTwoPi * x);
}

double window_blackmann_harris(double x)
{
    return 0.35875 - 0.48829 * std::cos(kTwoPi * x) + 0.14128 * std::cos(2.0 * kTwoPi * x) -
           0.01168 * std::cos(3.0 * kTwoPi * x);
}

double window_flatTop(double x)
{
    // Scales the centre to 1; a function-local static, so concurrent first
    // calls wait for one computation.
    static const double centreScale = 1.0 / flatTopUnscaled(0.5);
    return flatTopUnscaled(x) * centreScale;
}

double cosineWindow5(double x, double a0, double a1, double a2, double a3, double a4)
{
    const double w = kTwoPi * x;
    // The signs alternate, so at x = 0.5 the cosines of -1, 1, -1, 1 make positive coefficients
    // all add up.
    return a0 - a1 * std::cos(w) + a2 * std::cos(2.0 * w) - a3 * std::cos(3.0 * w) +
           a4 * std::cos(4.0 * w);
}

// Checks that the centre is 1 and that both halves mirror each other. A null window is checked as
// window_hann.
bool checkWindow(WindowFunction window)
{
    if (!window)
        window = window_hann;
    constexpr int kSteps = 200;
    constexpr float kTolerance = 1e-7f;
    // An even step count with one extra sample puts index 100 exactly at x = 0.5.
    float samples[kSteps + 1];
    for (int i = 0; i <= kSteps; ++i)
        samples[i] = static_cast<float>(window(i / static_cast<double>(kSteps)));

    const float centre = samples[kSteps / 2];
    // Written as a negated "less than" so that a NaN sample fails too; the symmetry test does the
    // same.
    if (!(std::fabs(centre - 1.0f) < kTolerance))
    {
        AM_STD::log("Window center not 1, but %.10f instead", centre);
        return false;
    }
    for (int i = 0; i < kSteps / 2; ++i)
    {
        if (!(std::fabs(samples[i] - samples[kSteps - i]) < kTolerance))
        {
            AM_STD::log("Window not symmetric - pos %d is %.7f vs %.7f", i, samples[i],
                        samples[kSteps - i]);
            return false;
        }
    }
    return true;
}

namespace
{
// The names complete "window_%s" in the self-test's log message. Being constexpr, the table is
// ready before the load-time check reads it.
constexpr NamedWindow kStandardWindows[] = {
    {"hann", window_hann},
    {"hamming", window_hamming},
    {"blackman", window_blackman},
    {"nuttall", window_nuttall},
    {"blackmann_nuttall", window_blackmann_nuttall},
    {"blackmann_harris", window_blackmann_harris},
    {"flatTop", window_flatTop},
};
} // namespace

std::span<const NamedWindow> standardWindows()
{
    return kStandardWindows;
}

// Stops at the first broken window, so later ones go unchecked; an empty list passes.
bool selfTestWindows(std::span<const NamedWindow> windows)
{
    for (const NamedWindow& entry : windows)
    {
        if (!checkWindow(entry.window))
        {
            AM_STD::log("ALERT: AM_math::window_%s window broken", entry.name ? entry.name : "");
            return false;
        }
    }
    return true;
}

namespace
{
// The load-time self-test; it logs nothing while the windows are sound.
[[maybe_unused]] const bool g_windowsPassedAtLoad = selfTestWindows(standardWindows());
} // namespace

} // namespace AM_math
