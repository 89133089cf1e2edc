// Shared numeric helpers: a natural cubic spline sampled at unit steps, fast
// decibel and gain approximations, and the window functions with their check.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace AM_math
{

// One interval of a cubic spline: value = a + b*t + c*t^2 + d*t^3 with
// t = position - x.
struct SplineSegment
{
    float x; // start of the interval
    float a; // value at x
    float b;
    float c;
    float d;
};

using Point = std::pair<float, float>; // (x, y)

// Thread: any. The value toward zero as an int, saturated at the int range;
// NaN gives 0. For conversions of values that may lie outside the range.
inline int32_t saturatedInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Thread: any. Fills one segment per interval between neighbouring points
// (x ascending), with the second derivative 0 at both ends. Single precision;
// every division by zero yields 0, so points sharing an x give a segment with
// b = d = 0. Fewer than two points give no segments.
void naturalSplineCoefficients(std::vector<SplineSegment>& spline,
                               const std::vector<Point>& points);

// Thread: any. Computes the spline through the points (x ascending) and
// samples it: the first point, then one sample per unit step from the first
// x truncated toward zero while below the last x, then the last point. With
// fewer than three points both outputs stay empty. Ends that are not finite
// give no samples between the two points.
void fitCubicSpline(std::vector<SplineSegment>& spline, const std::vector<Point>& points,
                    std::vector<Point>& samples);

// Thread: any (audio safe). Fast approximation of the gain of a level in dB,
// scaled so that 6.0377364 dB is a factor of 2; below -120 dB the gain is 0.
// There is no upper clamp: levels beyond the float range give infinity.
float dbToGain(float levelDb);

// The level that gainToDb gives for silence (gains below 1e-5).
inline constexpr float kSilenceDb = -120.0f;

// Thread: any (audio safe). Fast approximation of the level in dB of a gain,
// the inverse of dbToGain; gains below 1e-5 give kSilenceDb.
float gainToDb(float gain);

// A window function: position in [0, 1], value 1 at the centre.
using WindowFunction = double (*)(double x);

// Thread: any.
double window_hann(double x);
double window_hamming(double x);
double window_blackman(double x);
double window_nuttall(double x);
double window_blackmann_nuttall(double x);
double window_blackmann_harris(double x);
// The first call computes the normalising factor; concurrent first calls are safe.
double window_flatTop(double x);

// a0 - a1*cos(2 pi x) + a2*cos(4 pi x) - a3*cos(6 pi x) + a4*cos(8 pi x).
double cosineWindow5(double x, double a0, double a1, double a2, double a3, double a4);

// Thread: any. Samples the window (null means Hann) at 201 points and checks
// that its centre is 1 and that it is symmetric, each within 1e-7 in single
// precision. Logs the first failure found and returns false.
bool checkWindow(WindowFunction window);

struct NamedWindow
{
    const char* name; // as in the function's name after "window_"
    WindowFunction window;
};

// The seven windows in the order the load-time self-test checks them.
std::span<const NamedWindow> standardWindows();

// Thread: any. Checks the windows in order; the first that fails logs
// "ALERT: AM_math::window_<name> window broken" and ends the test. Returns
// true when all pass. The library runs it over standardWindows() at load.
bool selfTestWindows(std::span<const NamedWindow> windows);

} // namespace AM_math
