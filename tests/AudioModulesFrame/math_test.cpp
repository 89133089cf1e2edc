// Splines, the decibel approximations, the window functions and their checks.
#include "AudioModulesFrame/foundation/AM_math.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace
{

using AM_math::Point;
using AM_math::SplineSegment;
using qxr_test::LogCapture;

// ---- Splines ----

TEST(CubicSpline, SamplesFirstPointUnitStepsAndLastPoint)
{
    std::vector<SplineSegment> spline;
    std::vector<Point> samples;
    AM_math::fitCubicSpline(spline, {{0, 0}, {10, 10}, {20, 0}}, samples);

    // 22 samples: the first point, x = 0 to 19 in unit steps, and the last point. x = 0 appears
    // twice, so the sample for a whole x is at index x + 1.
    ASSERT_EQ(samples.size(), 22u);
    EXPECT_EQ(samples.front(), Point(0, 0));
    EXPECT_EQ(samples.back(), Point(20, 0));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(samples[i + 1].first, static_cast<float>(i)) << i;

    // The natural spline of these points: 1.5t - 0.005t^3, then its mirror image.
    ASSERT_EQ(spline.size(), 2u);
    // For spacing 10 the middle c follows from 40c = 3 x (-1 - 1), so c = -0.15. From it come d =
    // -0.15 / 30 = -0.005 and b = 1 + 0.15 x 10 / 3 = 1.5. The outer c is zero, as a natural
    // spline requires.
    EXPECT_FLOAT_EQ(spline[0].b, 1.5f);
    EXPECT_FLOAT_EQ(spline[0].c, 0.0f);
    EXPECT_FLOAT_EQ(spline[0].d, -0.005f);
    EXPECT_FLOAT_EQ(spline[1].x, 10.0f);
    EXPECT_FLOAT_EQ(spline[1].a, 10.0f);
    EXPECT_NEAR(spline[1].b, 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(spline[1].c, -0.15f);
    EXPECT_FLOAT_EQ(spline[1].d, 0.005f);

    // 1.5 x 5 - 0.005 x 125 = 6.875. The second segment counts t from its own x of 10, so x = 15
    // gives 10 - 0.15 x 25 + 0.005 x 125, the same value.
    EXPECT_FLOAT_EQ(samples[1 + 5].second, 6.875f);
    EXPECT_FLOAT_EQ(samples[1 + 10].second, 10.0f);
    EXPECT_FLOAT_EQ(samples[1 + 15].second, 6.875f);
}

TEST(CubicSpline, FewerThanThreePointsGiveNoSamples)
{
    // Both vectors start out filled, so the test also shows that old contents are cleared and not
    // left behind as a result.
    std::vector<SplineSegment> spline(3);
    std::vector<Point> samples(5);
    AM_math::fitCubicSpline(spline, {{0, 0}, {10, 10}}, samples);
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(spline.empty());

    AM_math::fitCubicSpline(spline, {}, samples);
    EXPECT_TRUE(samples.empty());
}

TEST(CubicSpline, SamplingStartsAtFirstXTruncatedTowardZero)
{
    std::vector<SplineSegment> spline;
    std::vector<Point> samples;
    AM_math::fitCubicSpline(spline, {{-2.5f, 1}, {0, 0}, {2.5f, 1}}, samples);

    std::vector<float> xs;
    xs.reserve(samples.size());
    for (const Point& p : samples)
        xs.push_back(p.first);
    // Truncation turns -2.5 into -2, so the unit steps stay inside the range; rounding down would
    // start at -3, before the first point. They stop below the last x, which is added as a point
    // of its own.
    EXPECT_EQ(xs, (std::vector<float>{-2.5f, -2, -1, 0, 1, 2, 2.5f}));
}

TEST(CubicSpline, CollinearPointsGiveTheLine)
{
    std::vector<SplineSegment> spline;
    std::vector<Point> samples;
    // The spacing is uneven, 1, 2 and 1, so a fit that assumed equal steps would bend here. The
    // slope is 2 everywhere, which leaves nothing for c and d.
    AM_math::fitCubicSpline(spline, {{0, 0}, {1, 2}, {3, 6}, {4, 8}}, samples);

    ASSERT_EQ(spline.size(), 3u);
    for (const SplineSegment& s : spline)
    {
        EXPECT_FLOAT_EQ(s.b, 2.0f);
        EXPECT_NEAR(s.c, 0.0f, 1e-6);
        EXPECT_NEAR(s.d, 0.0f, 1e-6);
    }
    for (const Point& p : samples)
        EXPECT_NEAR(p.second, 2.0f * p.first, 1e-5) << p.first;
}

TEST(CubicSpline, PointsSharingAnXGiveAFlatSegmentInsteadOfDividingByZero)
{
    std::vector<SplineSegment> spline;
    std::vector<Point> samples;
    AM_math::fitCubicSpline(spline, {{0, 0}, {5, 5}, {5, 8}, {10, 0}}, samples);

    ASSERT_EQ(spline.size(), 3u);
    // The middle segment has no width, and its slope would be 3 / 0. b and d are set to zero
    // instead, and the neighbours, solved together with it, have to stay finite as well.
    EXPECT_EQ(spline[1].b, 0.0f);
    EXPECT_EQ(spline[1].d, 0.0f);
    for (const SplineSegment& s : spline)
    {
        EXPECT_TRUE(std::isfinite(s.b) && std::isfinite(s.c) && std::isfinite(s.d));
    }
    ASSERT_EQ(samples.size(), 12u);
    for (const Point& p : samples)
        EXPECT_TRUE(std::isfinite(p.second)) << p.first;
}

TEST(CubicSpline, InfiniteEndGivesOnlyTheEndPoints)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<SplineSegment> spline;
    std::vector<Point> samples;
    // Unit steps toward infinity would never arrive, and an infinite start can't be turned into a
    // whole number to begin from. In both cases only the two end points are returned.
    AM_math::fitCubicSpline(spline, {{0, 0}, {1, 1}, {inf, 2}}, samples);
    EXPECT_EQ(samples, (std::vector<Point>{{0, 0}, {inf, 2}}));

    AM_math::fitCubicSpline(spline, {{-inf, 0}, {1, 1}, {2, 2}}, samples);
    EXPECT_EQ(samples.size(), 2u);
}

TEST(SplineCoefficients, TwoPointsGiveOneLinearSegmentAndFewerGiveNone)
{
    std::vector<SplineSegment> spline;
    // The slope is (11 - 3) / (5 - 1) = 2. Two points are enough for coefficients here, whereas
    // fitCubicSpline gives no segment for them.
    AM_math::naturalSplineCoefficients(spline, {{1, 3}, {5, 11}});
    ASSERT_EQ(spline.size(), 1u);
    EXPECT_FLOAT_EQ(spline[0].x, 1.0f);
    EXPECT_FLOAT_EQ(spline[0].a, 3.0f);
    EXPECT_FLOAT_EQ(spline[0].b, 2.0f);
    EXPECT_EQ(spline[0].c, 0.0f);
    EXPECT_EQ(spline[0].d, 0.0f);

    // The vector still holds the segment from above, so an empty result means it was cleared.
    AM_math::naturalSplineCoefficients(spline, {{1, 3}});
    EXPECT_TRUE(spline.empty());
    AM_math::naturalSplineCoefficients(spline, {});
    EXPECT_TRUE(spline.empty());
}

// ---- Decibels ----

TEST(Decibels, DbToGainKnownValues)
{
    EXPECT_EQ(AM_math::dbToGain(0.0f), 1.0f);
    EXPECT_EQ(AM_math::dbToGain(-121.0f), 0.0f);
    EXPECT_EQ(AM_math::dbToGain(-std::numeric_limits<float>::infinity()), 0.0f);
    // 6.0377364 is 1 / 0.16562499, the step that doubles the gain in this approximation. The exact
    // figure would be about 6.0206 dB, so the usual 6.02 doesn't give 2 here.
    EXPECT_NEAR(AM_math::dbToGain(6.0377364f), 2.0f, 1e-6);
    EXPECT_NEAR(AM_math::dbToGain(-6.0377364f), 0.5f, 1e-6);
    // -120 dB itself is still converted: 2^(-120 * 0.16562499).
    EXPECT_NEAR(AM_math::dbToGain(-120.0f), 1.04e-6f, 0.01e-6f);
}

TEST(Decibels, DbToGainFollowsItsExponentialWithin2e4Relative)
{
    // The upper end stays within the float range: 760 x 0.16562499 is about 125.9, below the
    // exponent of 128 where floats overflow.
    for (float db = -120.0f; db <= 760.0f; db += 0.37f)
    {
        const double exact = std::pow(2.0, db * 0.16562499);
        // Compared as a ratio because the gains run from about 1e-6 to nearly 1e38, where no
        // single absolute tolerance would fit.
        EXPECT_NEAR(AM_math::dbToGain(db) / exact, 1.0, 2e-4) << db;
    }
}

TEST(Decibels, DbToGainBeyondTheFloatRangeIsInfinity)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // 800 dB needs an exponent of about 132.5, just too large for a float. 1e30 is far beyond what
    // an integer exponent could hold, so it has to be caught before any such conversion.
    EXPECT_EQ(AM_math::dbToGain(800.0f), inf);
    EXPECT_EQ(AM_math::dbToGain(1e30f), inf);
    EXPECT_EQ(AM_math::dbToGain(inf), inf);
    EXPECT_TRUE(std::isnan(AM_math::dbToGain(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Decibels, GainToDbKnownValues)
{
    EXPECT_NEAR(AM_math::gainToDb(1.0f), 0.0f, 1e-5);
    EXPECT_NEAR(AM_math::gainToDb(2.0f), 6.0377364f, 1e-5);
    EXPECT_NEAR(AM_math::gainToDb(0.5f), -6.0377364f, 1e-5);
    // Gains below 1e-5 all give the floor, negative ones included. The result jumps there: 1e-5
    // itself is about -100.3 dB, not -120.
    for (float quiet : {0.0f, 1e-6f, 9.99e-6f, -1.0f})
        EXPECT_EQ(AM_math::gainToDb(quiet), -120.0f) << quiet;
}

TEST(Decibels, RoundTripWithin007Db)
{
    // Above -100 dB (gains of 1e-5 and more); the quadratic of gainToDb
    // dominates the error, about 0.059 dB at worst.
    for (float db = -100.0f; db <= 200.0f; db += 0.01f)
        ASSERT_NEAR(AM_math::gainToDb(AM_math::dbToGain(db)), db, 0.07) << db;
}

// ---- Windows ----

struct WindowValue
{
    const char* name;
    AM_math::WindowFunction window;
    // Position within the window from 0 to 1, with the centre at 0.5.
    double x;
    double expected;
};

// cos at x = 1/4: 2pi 0, 4pi -1, 6pi 0, 8pi 1; at x = 1/6: 0.5, -0.5, -1, -0.5.
const WindowValue kWindowValues[] = {
    {"hann", AM_math::window_hann, 0.25, 0.5},
    {"hann", AM_math::window_hann, 0.0, 0.0},
    {"hamming", AM_math::window_hamming, 0.0, 0.08},
    {"hamming", AM_math::window_hamming, 0.25, 0.54},
    {"blackman", AM_math::window_blackman, 0.25, 0.42 - 0.08},
    {"blackman", AM_math::window_blackman, 1.0 / 6, 0.42 - 0.25 - 0.04},
    {"nuttall", AM_math::window_nuttall, 0.25, 0.355768 - 0.144232},
    {"nuttall", AM_math::window_nuttall, 1.0 / 6,
     0.355768 - 0.487396 * 0.5 - 0.144232 * 0.5 + 0.012604},
    {"blackmann_nuttall", AM_math::window_blackmann_nuttall, 0.25, 0.3635819 - 0.1365995},
    {"blackmann_nuttall", AM_math::window_blackmann_nuttall, 1.0 / 6,
     0.3635819 - 0.4891775 * 0.5 - 0.1365995 * 0.5 + 0.0106411},
    {"blackmann_harris", AM_math::window_blackmann_harris, 0.25, 0.35875 - 0.14128},
    {"blackmann_harris", AM_math::window_blackmann_harris, 1.0 / 6,
     0.35875 - 0.48829 * 0.5 - 0.14128 * 0.5 + 0.01168},
    {"flatTop", AM_math::window_flatTop, 0.5, 1.0},
    {"flatTop", AM_math::window_flatTop, 0.25, (1 - 1.29 + 0.028) / 4.636},
    {"flatTop", AM_math::window_flatTop, 1.0 / 6,
     (1 - 1.93 * 0.5 - 1.29 * 0.5 + 0.388 - 0.028 * 0.5) / 4.636},
};

TEST(Windows, ValuesFollowTheirCoefficients)
{
    // The terms alternate in sign: a0 - a1 cos(2pi x) + a2 cos(4pi x) - a3 cos(6pi x) + a4 cos(8pi
    // x). For flatTop at the centre they all add up, 1 + 1.93 + 1.29 + 0.388 + 0.028 = 4.636,
    // hence the divisor in its rows.
    for (const WindowValue& row : kWindowValues)
        EXPECT_NEAR(row.window(row.x), row.expected, 1e-12) << row.name << " at " << row.x;
}

TEST(Windows, CosineWindow5WeighsEachHarmonic)
{
    const double r = std::sqrt(0.5);
    // x = 1/8: cosines r, 0, -r, -1; x = 1/6: 0.5, -0.5, -1, -0.5.
    EXPECT_NEAR(AM_math::cosineWindow5(0.125, 1, 2, 3, 4, 5), 1 - 2 * r - 4 * -r - 5, 1e-12);
    // At x = 1/8 the cosine weighted by 3 is zero, so that weight only counts here. The terms 1 -
    // 1 - 1.5 + 4 - 3.5 add up to -1.
    EXPECT_NEAR(AM_math::cosineWindow5(1.0 / 6, 1, 2, 3, 4, 7), 1 - 1 - 1.5 + 4 - 3.5, 1e-12);
}

TEST(Windows, AllStandardWindowsPassInTheSelfTestOrder)
{
    LogCapture log;
    std::vector<std::string> names;
    for (const AM_math::NamedWindow& entry : AM_math::standardWindows())
    {
        names.emplace_back(entry.name);
        EXPECT_TRUE(AM_math::checkWindow(entry.window)) << entry.name;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"hann", "hamming", "blackman", "nuttall",
                                        "blackmann_nuttall", "blackmann_harris", "flatTop"}));
    EXPECT_EQ(AM_math::standardWindows()[6].window, &AM_math::window_flatTop);
    // A null window counts as passing and logs nothing, as the empty log at the end confirms.
    EXPECT_TRUE(AM_math::checkWindow(nullptr));
    EXPECT_TRUE(AM_math::selfTestWindows(AM_math::standardWindows()));
    EXPECT_EQ(log.text(), "");
}

double lowCentreWindow(double x)
{
    // Scaling keeps the window symmetric, so the centre is the only thing wrong with it.
    return AM_math::window_hann(x) * 0.999;
}

// Hann with a bump on the samples 181 to 191, whose mirror images are 9 to 19.
double lopsidedWindow(double x)
{
    // The bump is on one side only, with samples at i / 200. Sample 191 mirrors 9, and the low
    // positions are compared first, so 9 is the one reported.
    return AM_math::window_hann(x) + (x > 0.9 && x < 0.96 ? 0.25 : 0.0);
}

TEST(Windows, CheckLogsAWrongCentre)
{
    LogCapture log;
    EXPECT_FALSE(AM_math::checkWindow(lowCentreWindow));
    // 0.999 has no exact float; the digits after it show that the value was narrowed to float
    // before printing.
    EXPECT_EQ(log.text(), "Window center not 1, but 0.9990000129 instead\n");
}

TEST(Windows, CheckLogsTheFirstAsymmetricPosition)
{
    LogCapture log;
    EXPECT_FALSE(AM_math::checkWindow(lopsidedWindow));
    char expected[128];
    // The casts narrow the values to float in the same way before printing, so the text can match
    // digit for digit.
    std::snprintf(expected, sizeof expected, "Window not symmetric - pos 9 is %.7f vs %.7f\n",
                  static_cast<double>(static_cast<float>(lopsidedWindow(9 / 200.0))),
                  static_cast<double>(static_cast<float>(lopsidedWindow(191 / 200.0))));
    EXPECT_EQ(log.text(), expected);
}

TEST(Windows, SelfTestReportsOnlyTheFirstBrokenWindow)
{
    // The second entry keeps the name hamming but holds a broken function, and the third is broken
    // too. The log has to name the second by its entry and stay silent about the third, since the
    // test stops at the first failure.
    const AM_math::NamedWindow windows[] = {
        {"hann", AM_math::window_hann},
        {"hamming", lowCentreWindow},
        {"blackman", lopsidedWindow},
    };
    LogCapture log;
    EXPECT_FALSE(AM_math::selfTestWindows(windows));
    EXPECT_EQ(log.text(), "Window center not 1, but 0.9990000129 instead\n"
                          "ALERT: AM_math::window_hamming window broken\n");
}

} // namespace
