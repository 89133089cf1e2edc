// The cores of the oscillator voice against plain scalar references written
// from their formulas (at lengths 1, 3 and 65 where they keep state), their
// edge cases, and the per-call settings: pitch, table choice, lag and
// high-pass coefficients.
#include "modules/Quintar_OscCores.h"
#include "modules/Quintar_OscMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using namespace Quintar_OscCores;
using Quintar_OscMath::V4;

// _mm_setr_ps puts its first argument in lane 0, so at(v4(a, b, c, d), 0) is a. With _mm_set_ps
// the lanes would be reversed and each expected value would meet the wrong lane.
V4 v4(float a, float b, float c, float d)
{
    return _mm_setr_ps(a, b, c, d);
}

float at(V4 v, int i)
{
    return Quintar_OscMath::lane(v, i);
}

// ------------------------------------------------------------ scalar math

float refPow2(float y)
{
    // Rounding y - 0.5 leaves f between 0 and 1, with both ends possible. For y = 2 the tie 1.5
    // goes to n = 2 and f = 0; for y = 3 the tie 2.5 also goes to n = 2, so f = 1, the cubic gives
    // about 2 and the result is about 8.
    const float n = std::nearbyint(y - 0.5f); // ties to even in the default mode
    const float f = y - n;
    const float r = ((0.079440236f * f + 0.22449434f) * f + 0.69606566f) * f + 1.0f;
    return std::ldexp(r, static_cast<int>(n));
}

// The polynomial s is close to sinh x, and s / sqrt(1 + s * s) turns that into a value close to
// tanh x. For x = 1, s is 1.17475 and the result 0.7615.
float refSaturate(float x)
{
    const float x2 = x * x;
    const float s = ((0.00985468f * x2 + 0.16489087f) * x2 + 1.0f) * x;
    return s / std::sqrt(1.0f + s * s);
}

// trunc rounds towards zero, so a negative x leaves a negative remainder that is lifted by 1:
// -0.25 gives 0.75 and -3.5 gives 0.5.
float refFrac(float x)
{
    const float f = x - std::trunc(x);
    return f < 0.0f ? f + 1.0f : f;
}

TEST(OscMath, Pow2IsTheCubicWithTheIntegerPartInTheExponent)
{
    // The comparison with the reference is exact, so both must do the same float operations in the
    // same order. The comparison with exp2 is a ratio, as the values run from about 1e-6 to 1e6
    // and an absolute bound would say nothing at the small end.
    for (float y = -20.0f; y <= 20.0f; y += 0.0137f)
    {
        const float got = Quintar_OscMath::pow2(y);
        EXPECT_EQ(got, refPow2(y)) << y;
        EXPECT_NEAR(got / std::exp2(y), 1.0f, 2e-4f) << y;
    }
    // Even integers are exact; an odd one is a tie that goes to the even
    // integer below, with f = 1.
    for (int n = -10; n <= 10; ++n)
    {
        const float got = Quintar_OscMath::pow2(static_cast<float>(n));
        if (n % 2 == 0)
            EXPECT_EQ(got, std::ldexp(1.0f, n)) << n;
        else
            EXPECT_NEAR(got / std::ldexp(1.0f, n), 1.0f, 1e-6f) << n;
    }
    // Out of the exponent range the argument is held at -126 .. 126.
    EXPECT_EQ(Quintar_OscMath::pow2(-1000.0f), std::ldexp(1.0f, -126));
    EXPECT_EQ(Quintar_OscMath::pow2(1000.0f), std::ldexp(1.0f, 126));
    // A NaN comes out at the lower end of the held range, so it yields a tiny finite factor and
    // does not spread into the frequency.
    EXPECT_EQ(Quintar_OscMath::pow2(NAN), std::ldexp(1.0f, -126));
}

TEST(OscMath, SaturationFollowsItsFormulaAndStaysBounded)
{
    for (float x = -12.0f; x <= 12.0f; x += 0.011f)
        EXPECT_NEAR(Quintar_OscMath::saturate(x), refSaturate(x), 4e-4f) << x;
    EXPECT_EQ(Quintar_OscMath::saturate(0.0f), 0.0f);
    // These inputs are compared with 1 and not with refSaturate, whose floats overflow here: at
    // 1e6 s * s is infinite and the quotient 0, and at infinity the quotient is NaN. The core has
    // to reach its limit all the same.
    for (float x : {100.0f, 1e6f, 1e30f, INFINITY})
    {
        EXPECT_NEAR(Quintar_OscMath::saturate(x), 1.0f, 1e-3f) << x;
        EXPECT_NEAR(Quintar_OscMath::saturate(-x), -1.0f, 1e-3f) << x;
    }
}

TEST(OscMath, WrapKeepsAFractionInZeroToOne)
{
    // Each pair is input and expected fraction. Values of 3e9 do not fit a 32-bit integer and have
    // no fractional bits as floats, so they give 0, and so do NaN and infinity. The result can
    // then serve as a phase whatever came in.
    const float cases[][2] = {{0.25f, 0.25f}, {1.75f, 0.75f}, {-0.25f, 0.75f},
                              {-3.5f, 0.5f},  {5.0f, 0.0f},   {3e9f, 0.0f},
                              {-3e9f, 0.0f},  {NAN, 0.0f},    {INFINITY, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(at(Quintar_OscMath::wrap(_mm_set1_ps(c[0])), 0), c[1]) << c[0];
}

TEST(OscMath, FloorGivesTheLibrarysBits)
{
    // The values sit where a vector floor can go astray: signed zeros, 8388607.5 as the last float
    // with a half, 2^23 from where floats are whole, numbers beyond a 32-bit integer, and
    // denormals, where -1e-40 must give -1.
    const float cases[] = {0.0f, -0.0f,  0.25f,      -0.25f,      1.0f,       -1.0f,
                           2.5f, -2.5f,  8388607.5f, -8388607.5f, 8388608.0f, -3e9f,
                           3e9f, 1e-40f, -1e-40f,    INFINITY,    -INFINITY,  NAN};
    for (float x : cases)
    {
        const float got = at(Quintar_OscMath::floorOf(_mm_set1_ps(x)), 0);
        // Bits are compared because a float comparison takes -0 and 0 as equal and finds NaN
        // unequal to itself.
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(std::floor(x))) << x;
    }
}

// ------------------------------------------------------------ oscillator

std::vector<float> cosineTable()
{
    // One cycle spans 2048 entries, the factor being 1 / 2048. It starts at -1 and reaches 1 at
    // entry 1024. The formula simply runs on past entry 2047, so interpolation at the end of the
    // cycle finds the value of entry 0 again at entry 2048.
    std::vector<float> t(kWaveTableLength);
    for (int32_t i = 0; i < kWaveTableLength; ++i)
        t[static_cast<size_t>(i)] = -std::cos(2.0f * 3.1415927f * i * 0.00048828125f);
    return t;
}

// A table whose interpolated value is the distorted phase p itself.
std::vector<float> rampTable()
{
    // Linear interpolation in a straight ramp returns p itself. As long as both windows are 1, raw
    // is (p + 1) - 1, so a test can read the distorted phase directly from raw.
    std::vector<float> t(kWaveTableLength);
    for (int32_t i = 0; i < kWaveTableLength; ++i)
        t[static_cast<size_t>(i)] = static_cast<float>(i) / 2048.0f;
    return t;
}

// One lane's settings as plain numbers. The scalar reference reads them as they are, and
// vectorSettings turns four of them into the core's vectors, so both sides work from the same
// source.
struct LaneSetup
{
    // Three of these scale the same phase modulation input: P shifts only the phase being read,
    // linear adds to the accumulator in cycles per sample, and Q changes the increment in
    // proportion to itself.
    float increment, P, linear, Q, fmScale, offset;
    // wave2 = 0 repeats wave1, and any other value selects shape wave2 - 1.
    int32_t fractal, wave1, wave2;
    // The pm, pd and vol depths are percentages and are multiplied by 0.01. fmDepth is scaled by
    // fmScale instead, and fracDepth is used as it stands.
    float pmDepth, fmDepth, pdDepth, volDepth, fracDepth, pdAmount, volume, fractalValue;
};

struct LaneInputs
{
    float pm, fm, pd, vol, frac;
};

// The lane's step written out from the formulas, one lane, plain floats.
void refOscillator(const LaneSetup& s, const LaneInputs& m, const float* table, float& acc,
                   float& raw, float& out)
{
    const float pm = s.pmDepth * 0.01f * m.pm;
    const float fm = s.fmDepth * s.fmScale * m.fm;
    // The accumulator is the only state. The linear part is added outside the power of two, so
    // frequency modulation does not scale it.
    acc += (1.0f + s.Q * pm) * s.increment * refPow2(fm) + s.linear * pm;
    // The P term and the offset enter only the phase read in this sample. They are not stored, so
    // the shift is gone as soon as its input returns to 0.
    const float phi = refFrac(acc + s.P * pm + s.offset);
    const float exponent = std::max(s.fractalValue + s.fracDepth * m.frac, 0.0f);
    // The exponent is never below 0, so the phase is multiplied by at least 1. The factor 2 splits
    // the cycle between two shapes: phi = 0.3 with exponent 1 gives 0.6, q = 1.2, and so the
    // second shape at q = 0.2.
    float q = refFrac(phi * refPow2(exponent)) * 2.0f;
    const float* V = kShapes[s.wave1];
    if (q >= 1.0f)
    {
        V = kShapes[s.wave2 == 0 ? s.wave1 : s.wave2 - 1];
        q -= 1.0f;
    }
    const float a = std::clamp(s.pdAmount + s.pdDepth * 0.01f * m.pd, 0.0f, 1.0f);
    // d falls with the square of 1 - a, from 1 at a = 0 to 1 - V[12] at a = 1. It divides q below,
    // so V[12] has to stay under 1 for a fully distorted shape.
    const float d = (1.0f - a) * (1.0f - a) * V[12] + (1.0f - V[12]);
    const float b0 = V[0] * d, b1 = V[1] * d + V[2], b2 = V[3] * d + V[4];
    const float slope = V[6] * d + V[7];
    // The phase has up to four pieces: a rise from 0, a hold at 0.5, a second rise from 0.5, and
    // rest. From b2 on p keeps this -1, which refFrac turns into 0, the start of the table.
    float p = -1.0f;
    if (q < b0)
        p = q * V[5] / d;
    else if (q < b1)
        p = 0.5f;
    else if (q < b2)
        p = (q - b1) / slope + 0.5f;
    p = refFrac(p);
    // p lies below 1, so i is at most 2047 and the second point read is at most entry 2048. The
    // table must therefore hold one entry more than the cycle.
    const int32_t i = static_cast<int32_t>(2048.0f * p);
    const float t = 2048.0f * p - static_cast<float>(i);
    const float v = table[i] + (table[i + 1] - table[i]) * t;
    const FractalWindow& win = kFractalWindows[s.fractal];
    // The first window follows q, the position within the current shape; the second follows phi,
    // the position in the whole cycle before the fractal multiplication. Both are capped at 1, so
    // they never amplify.
    const float w1 = std::min(std::fabs(1.0f - V[8] * q) * V[10] + V[9], 1.0f);
    const float w2 = std::min(std::fabs(1.0f - win.B * phi) * win.C + win.A, 1.0f);
    // The windows scale the distance from -1 and not from 0: a closed window gives raw = -1. Only
    // out carries the volume, which is held at 0 or above, so modulation cannot invert the signal.
    raw = (v + 1.0f) * w1 * w2 - 1.0f;
    out = raw * std::max(s.volume + s.volDepth * 0.01f * m.vol, 0.0f);
}

// The member pointer selects which field of the four lanes is gathered. s must point to four
// setups, and s[0] becomes lane 0.
V4 laneVector(const LaneSetup* s, float LaneSetup::*field)
{
    return v4(s[0].*field, s[1].*field, s[2].*field, s[3].*field);
}

// Mirrors the choices of the scalar reference for the core: windows by fractal type, shapes by
// wave1 and wave2. Both outputs are filled completely by assignment or by loops over the lanes.
void vectorSettings(const LaneSetup* s, const float* table, OscillatorSettings& k,
                    OscillatorControls& c)
{
    k.increment = laneVector(s, &LaneSetup::increment);
    k.phaseScale = laneVector(s, &LaneSetup::P);
    k.linearScale = laneVector(s, &LaneSetup::linear);
    k.relativeScale = laneVector(s, &LaneSetup::Q);
    k.fmScale = laneVector(s, &LaneSetup::fmScale);
    k.phaseOffset = laneVector(s, &LaneSetup::offset);
    alignas(16) float wa[4], wb[4], wc[4], sh[4], dl[4];
    for (int L = 0; L < 4; ++L)
    {
        const FractalWindow& w = kFractalWindows[s[L].fractal];
        wa[L] = w.A;
        wb[L] = w.B;
        wc[L] = w.C;
        k.tables[L] = table;
    }
    k.windowA = Quintar_OscMath::load(wa);
    k.windowB = Quintar_OscMath::load(wb);
    k.windowC = Quintar_OscMath::load(wc);
    for (int i = 0; i < kShapeCoefficients; ++i)
    {
        for (int L = 0; L < 4; ++L)
        {
            const int second = s[L].wave2 == 0 ? s[L].wave1 : s[L].wave2 - 1;
            sh[L] = kShapes[s[L].wave1][i];
            // The core gets the second shape as a difference, so first plus delta is the second
            // shape. Where both halves use the same shape the delta is 0.
            dl[L] = kShapes[second][i] - kShapes[s[L].wave1][i];
        }
        k.shape[i] = Quintar_OscMath::load(sh);
        k.shapeDelta[i] = Quintar_OscMath::load(dl);
    }
    // This initialises by position, so the order must match the declaration of OscillatorControls.
    // Two swapped depths would still compile.
    c = OscillatorControls{
        laneVector(s, &LaneSetup::pmDepth),   laneVector(s, &LaneSetup::fmDepth),
        laneVector(s, &LaneSetup::pdDepth),   laneVector(s, &LaneSetup::volDepth),
        laneVector(s, &LaneSetup::fracDepth), laneVector(s, &LaneSetup::pdAmount),
        laneVector(s, &LaneSetup::volume),    laneVector(s, &LaneSetup::fractalValue)};
}

TEST(OscillatorCore, FourLanesEqualTheScalarReference)
{
    const std::vector<float> table = cosineTable();
    // Every pair of shapes and every fractal type appears in some lane.
    for (int32_t base = 0; base < 72; base += 4)
    {
        LaneSetup s[4];
        for (int L = 0; L < 4; ++L)
        {
            const int32_t n = base + L;
            const float r = static_cast<float>((n * 37) % 100) / 100.0f;
            // n runs over 0 to 71, which is 8 first shapes times 9 second choices. For n = 19 the
            // lane has wave1 = 3, wave2 = 2 (shape 1), fractal type 3 and r = 0.03. Since 37 and
            // 100 share no factor, no two lanes get the same r.
            s[L] = LaneSetup{0.002f + 0.01f * r,
                             (n % 3) * 0.3f,
                             (n % 2) * 0.001f,
                             (n % 4) * 0.5f,
                             kFreqModScales[n % 3],
                             r,
                             n % 4,
                             n % 8,
                             (n / 8) % 9,
                             40.0f * r - 20.0f,
                             10.0f * r,
                             60.0f - 50.0f * r,
                             30.0f * r,
                             2.0f * r - 1.0f,
                             r,
                             0.5f + 0.4f * r,
                             (n % 4) ? 1.5f * r : 0.0f};
        }
        OscillatorSettings k{};
        OscillatorControls c{};
        vectorSettings(s, table.data(), k, c);
        for (int length : {1, 3, 65})
        {
            // acc starts the core's vector and then serves as the reference's own state. The two
            // advance separately and are never aligned again within a length, so a small error per
            // step adds up and shows.
            float acc[4] = {0.1f, 0.35f, 0.6f, 0.85f};
            V4 accumulator = Quintar_OscMath::load(acc);
            for (int i = 0; i < length; ++i)
            {
                const float x = std::sin(0.37f * i + 0.1f * base);
                // The five inputs are different functions of x, so a core that mixes two of them
                // up does not pass by chance.
                const LaneInputs m{x, 0.5f * x, -x, 0.3f - x, x * x};
                const OscillatorModulation mv{_mm_set1_ps(m.pm), _mm_set1_ps(m.fm),
                                              _mm_set1_ps(m.pd), _mm_set1_ps(m.vol),
                                              _mm_set1_ps(m.frac)};
                V4 raw, out;
                oscillatorStep(k, c, mv, accumulator, raw, out);
                for (int L = 0; L < 4; ++L)
                {
                    float refRaw = 0.0f, refOut = 0.0f;
                    refOscillator(s[L], m, table.data(), acc[L], refRaw, refOut);
                    ASSERT_NEAR(at(accumulator, L), acc[L], 1e-5f) << base + L << " " << i;
                    ASSERT_NEAR(at(raw, L), refRaw, 2e-4f) << base + L << " " << i;
                    ASSERT_NEAR(at(out, L), refOut, 2e-4f) << base + L << " " << i;
                }
            }
        }
    }
}

// The distorted phase p at a sub-phase q (through a table whose value is p):
// Saw undistorted, Saw and Square fully distorted.
TEST(OscillatorCore, DistortedPhaseAtTheEdgesOfTheAmount)
{
    struct Case
    {
        int32_t shape;
        float a;
        float q;
        float p;
    };
    // At a = 0 the phase is not distorted and p equals q. At a = 1 Saw reaches 0.5 already at q =
    // 0.005 and needs the rest of the half-cycle for the other half: q = 0.5 gives 0.495 / 1.99 +
    // 0.5 = 0.7487. Square holds 0.5 up to the middle, passes 0.75 at 0.5025, and then rests at 0.
    const Case cases[] = {
        {0, 0.0f, 0.1f, 0.1f},         {0, 0.0f, 0.7f, 0.7f},     {0, 0.0f, 0.95f, 0.95f},
        {0, 1.0f, 0.0025f, 0.25f},     {0, 1.0f, 0.005f, 0.5f},   {0, 1.0f, 0.5f, 0.7487437f},
        {0, 1.0f, 0.995f, 0.9974874f}, {1, 1.0f, 0.0025f, 0.25f}, {1, 1.0f, 0.25f, 0.5f},
        {1, 1.0f, 0.4999f, 0.5f},      {1, 1.0f, 0.5025f, 0.75f}, {1, 1.0f, 0.6f, 0.0f},
        {1, 1.0f, 0.99f, 0.0f},
    };
    const std::vector<float> table = rampTable();
    for (const Case& c : cases)
    {
        // What is not set stays 0: the increment and all depths. The step then reads exactly the
        // phase placed in the accumulator, and fractal exponent 0 multiplies it by 1.
        LaneSetup s{};
        s.wave1 = c.shape;
        s.pdAmount = c.a;
        s.volume = 1.0f;
        LaneSetup lanes[4] = {s, s, s, s};
        OscillatorSettings k{};
        OscillatorControls controls{};
        vectorSettings(lanes, table.data(), k, controls);
        // phi = q / 2 gives the first half-cycle's sub-phase q.
        V4 accumulator = _mm_set1_ps(c.q * 0.5f);
        V4 raw, out;
        oscillatorStep(k, controls, OscillatorModulation{}, accumulator, raw, out);
        EXPECT_NEAR(at(raw, 0), c.p, 2e-5f) << c.shape << " a " << c.a << " q " << c.q;
    }
}

TEST(OscillatorCore, TheSecondHalfOfTheCycleUsesTheSecondShape)
{
    // Saw then Square (PDWave2 = 2) fully distorted: phi 0.8 is q 0.6 of the
    // second half, where Square gives 0.
    const std::vector<float> table = rampTable();
    LaneSetup s{};
    s.wave1 = 0;
    s.wave2 = 2;
    s.pdAmount = 1.0f;
    LaneSetup lanes[4] = {s, s, s, s};
    OscillatorSettings k{};
    OscillatorControls c{};
    vectorSettings(lanes, table.data(), k, c);
    V4 accumulator = _mm_set1_ps(0.8f);
    V4 raw, out;
    oscillatorStep(k, c, OscillatorModulation{}, accumulator, raw, out);
    EXPECT_NEAR(at(raw, 0), 0.0f, 1e-6f);
    // phi 0.3 is q 0.6 of the first half: Saw's slow rise from 0.5.
    accumulator = _mm_set1_ps(0.3f);
    oscillatorStep(k, c, OscillatorModulation{}, accumulator, raw, out);
    // Saw ends its fast rise at 0.005 and climbs with slope divisor 1.99 from there, so q = 0.6
    // gives 0.595 / 1.99 + 0.5, about 0.799.
    EXPECT_NEAR(at(raw, 0), (0.6f - 0.005f) / 1.99f + 0.5f, 2e-5f);
}

TEST(OscillatorCore, ExtremeFrequencyModulationStaysInsideTheTable)
{
    const std::vector<float> table = cosineTable();
    LaneSetup s{};
    s.increment = 0.25f;
    s.fmScale = kFreqModScales[2];
    // With an input of 10 the frequency exponent is 500 times the scale, which drives the
    // accumulator far beyond one cycle. The phase still has to wrap to a valid table position in
    // every sample.
    s.fmDepth = 50.0f;
    s.volume = 1.0f;
    LaneSetup lanes[4] = {s, s, s, s};
    OscillatorSettings k{};
    OscillatorControls c{};
    vectorSettings(lanes, table.data(), k, c);
    V4 accumulator = _mm_setzero_ps();
    for (int i = 0; i < 200; ++i)
    {
        const OscillatorModulation m{_mm_setzero_ps(), _mm_set1_ps(10.0f), _mm_setzero_ps(),
                                     _mm_setzero_ps(), _mm_set1_ps(1e30f)};
        V4 raw, out;
        oscillatorStep(k, c, m, accumulator, raw, out);
        ASSERT_TRUE(std::isfinite(at(out, 0)));
        // With table values in -1 to 1 and windows between 0 and 1, raw cannot leave -1 to 1. A
        // larger value means that the read left the table or the interpolation fraction left its
        // range.
        ASSERT_LE(std::fabs(at(raw, 0)), 1.0f);
    }
}

// ---------------------------------------------------------- multiple, lag

TEST(MultipleCore, MixesTwoPairsWithRingModulationAndClamps)
{
    struct Case
    {
        float a, b, c, d, e, f, x, y, expected;
    };
    // In the second row the gains act alone: 0.75 x 0.5 + 5 x 0.2 = 1.375. The third gives 1.6 +
    // 0.7 = 2.3. The last two would be 18 and -22 and are held at 10 and -10.
    const Case cases[] = {
        // No ring modulation: C = 0, D = source 1 (1.0); X, Y the gains.
        {0.5f, 0.25f, 0.0f, 1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.75f},
        {0.5f, 0.25f, 0.0f, 1.0f, 2.0f, 3.0f, 0.5f, 0.2f, 1.375f},
        // Ring modulation by R = 0.5 with g12 0.4, g34 0.6 (X 0.6, Y 0.4):
        // (A + B)(1 - g12 + g12 R) + (E + F)(1 - g34 R).
        {1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.6f, 0.4f, 2.0f * 0.8f + 0.7f},
        {9.0f, 9.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 10.0f},
        {-9.0f, -9.0f, 0.0f, 1.0f, -4.0f, 0.0f, 1.0f, 1.0f, -10.0f},
    };
    for (const Case& k : cases)
    {
        const V4 out =
            multipleStep(_mm_set1_ps(k.a), _mm_set1_ps(k.b), _mm_set1_ps(k.c), _mm_set1_ps(k.d),
                         _mm_set1_ps(k.e), _mm_set1_ps(k.f), _mm_set1_ps(k.x), _mm_set1_ps(k.y));
        for (int L = 0; L < 4; ++L)
            EXPECT_NEAR(at(out, L), k.expected, 1e-6f) << k.expected;
    }
}

TEST(LagCore, AttackZeroFollowsARiseAndReleaseDecaysToOnePercentInTenMilliseconds)
{
    EXPECT_EQ(lagShare(0.0f, 48000.0f, 2), 1.0f);
    const float release = lagShare(1.0f, 48000.0f, 2); // n = 1: 10 ms, 960 samples
    EXPECT_NEAR(std::pow(1.0f - release, 960.0f), 0.01f, 1e-4f);
    // The time is (2^n - 1) x 10 ms, so n = 3 means 70 ms, or 12348 samples at four times 44100.
    // After that many steps 1 % of the distance is left. The last argument of lagShare multiplies
    // the rate.
    EXPECT_NEAR(std::pow(1.0 - lagShare(3.0f, 44100.0f, 4), 7.0 * 0.01 * 44100.0 * 4.0), 0.01,
                1e-4);

    V4 y = _mm_setzero_ps();
    V4 residual = _mm_setzero_ps();
    const V4 attack = _mm_set1_ps(1.0f);
    const V4 rel = _mm_set1_ps(release);
    y = lagStep(_mm_set1_ps(0.3f), y, residual, attack, rel);
    EXPECT_EQ(at(y, 0), 0.3f);
    y = lagStep(_mm_set1_ps(1.0f), y, residual, attack, rel);
    EXPECT_EQ(at(y, 0), 1.0f);
    // A share of 1 made the two rises immediate. The release then runs for its full 960 samples
    // and leaves 1 % of the step from 1 to 0.
    for (int i = 0; i < 960; ++i)
        y = lagStep(_mm_setzero_ps(), y, residual, attack, rel);
    EXPECT_NEAR(at(y, 0), 0.01f, 1e-4f);
}

// The longest time (10: 10.23 s to 1 %) at the rates inside the voice, up
// to four times 192 kHz: a step from 0 to an input of 1 comes within 1 %
// of it in its time and goes on closing in (0.1 % at 1.5 times the time),
// where the output, kept as a float alone, stood still at 0.6 % (48 kHz
// at 2x) to 5 % (192 kHz at 4x) short of its input.
TEST(LagCore, TheLongestTimeReachesItsInputInItsTimeAtEveryRate)
{
    for (const float rate : {48000.0f * 2.0f, 96000.0f * 4.0f, 192000.0f * 4.0f})
    {
        // The rate already includes the oversampling, so the factor passed is 1. At 768000 the
        // share is about 5.9e-7; for an output near 1, steps become smaller than half a float's
        // spacing once the distance is under about 0.05. The residual has to carry what such steps
        // would lose.
        const float share = lagShare(10.0f, rate, 1);
        const V4 x = _mm_setr_ps(1.0f, -1.0f, 0.25f, 3.0f);
        V4 y = _mm_setzero_ps();
        V4 residual = _mm_setzero_ps();
        const double samples = 10.23 * rate;
        const auto last = static_cast<int64_t>(1.5 * samples);
        // This stays -1 if the output never comes within 1 %, and the comparison with the expected
        // sample count then fails.
        int64_t reached = -1;
        for (int64_t i = 1; i <= last; ++i)
        {
            // Lanes 0, 2, 3 rise by the attack, lane 1 falls by the release.
            y = lagStep(x, y, residual, _mm_set1_ps(share), _mm_set1_ps(share));
            if (reached < 0 && std::fabs(at(y, 0) - 1.0f) <= 0.01f)
                reached = i;
        }
        SCOPED_TRACE(rate);
        EXPECT_NEAR(static_cast<double>(reached), samples, 0.002 * samples);
        // The remaining distance is 0.01 to the power 1.5, or 0.001 of the input, after 1.5 times
        // the time. The bound is relative, as the four inputs differ in size.
        for (int L = 0; L < 4; ++L)
            EXPECT_NEAR(at(y, L), at(x, L), 1.1e-3f * std::fabs(at(x, L))) << L;
    }
}

// ---------------------------------------------------------------- filter

struct RefFilter
{
    // The first four values belong to the low-pass stages, the last two to the high-pass in the
    // feedback path. Zeros are the rest state, which matches the zeroed state vectors of the core.
    float s[6] = {};

    void step(float g, float x, float resonance, float gain, float z, float white, float h,
              float out[6])
    {
        // Negative resonance counts as 0. k is then 0 as well, so u equals u0 and the feedback
        // drops out of the stages.
        const float R = std::max(resonance, 0.0f);
        const float k = 4.0f * R;
        const float G1 = 1.0f / (1.0f + g);
        const float u0 = 0.0001f * white + x * (1.0f + R) * gain;
        // The e values run through the stages once in linear form, with only the input saturated,
        // to estimate this sample's feedback from the stored states. The real stages need u, which
        // depends on that estimate, so this pass has to come first.
        const float e1 = refSaturate(u0) * g + s[0];
        const float e2 = e1 * g * G1 + s[1];
        const float e3 = e2 * g * G1 + s[2];
        const float e4 = e3 * g * G1 + s[3];
        const float e5 = e4 * G1 - s[4];
        const float e6 = e5 * h + s[5];
        const float est = e6 * h;
        const float den = std::pow(g, 4.0f) * k * std::pow(G1, 4.0f) * h * h - 1.0f;
        const float fb = -est / den;
        const float u = u0 - k * refSaturate(fb);
        // Each stage saturates at its own level: n times the saturation of x / n is close to x for
        // small signals and limited to n. The levels fall from 4 to 1 along the chain.
        const float y1 = (4.0f * g * refSaturate(u / 4.0f) + s[0]) * G1;
        const float y2 = (3.0f * g * refSaturate(y1 / 3.0f) + s[1]) * G1;
        const float y3 = (2.0f * g * refSaturate(y2 / 2.0f) + s[2]) * G1;
        const float y4 = (g * refSaturate(y3) + s[3]) * G1;
        // The high-pass affects only its own states and through them the next estimate. None of
        // the six outputs contains hp1 or hp2.
        const float hp1 = (y4 - s[4]) * h;
        const float hp2 = hp1 - (hp1 - s[5]) * h;
        // The states change only after all stages are computed, because each y above needs the
        // state left by the previous sample.
        s[0] = 2.0f * y1 - s[0];
        s[1] = 2.0f * y2 - s[1];
        s[2] = 2.0f * y3 - s[2];
        s[3] = 2.0f * y4 - s[3];
        s[4] = 2.0f * (y4 - hp1) - s[4];
        s[5] = 2.0f * hp2 - s[5];
        out[0] = z * y1;
        out[1] = z * y2;
        out[2] = z * y3;
        out[3] = z * y4;
        out[4] = out[0] - out[1];
        // The high-pass output is turned down with the resonance: at R = 2 the factor is 0.5. It
        // is saturated after the compensation z, while the low-pass outputs are only multiplied by
        // z.
        out[5] = (1.0f - R / 4.0f) * refSaturate(z * (y1 - (u + y2) / 2.0f));
    }
};

TEST(FilterCore, FourLanesEqualTheScalarReference)
{
    const float g[4] = {0.01f, 0.08f, 0.2f, 0.41f};
    const float res[4] = {0.0f, 0.6f, 1.4f, 2.0f};
    const float gain[4] = {1.0f, 0.5f, 2.0f, 4.0f};
    const float h = 0.9987f;
    for (int length : {1, 3, 65})
    {
        RefFilter ref[4];
        V4 state[6] = {};
        for (int i = 0; i < length; ++i)
        {
            const float x = 0.8f * std::sin(0.21f * i) + 0.3f * std::sin(1.7f * i);
            const float white = std::cos(3.1f * i);
            FilterInput in;
            in.x = _mm_set1_ps(x);
            in.resonance = Quintar_OscMath::load(res);
            in.gain = Quintar_OscMath::load(gain);
            alignas(16) float z[4];
            // The compensation is the inverse fourth root of the gain: a gain of 4 gives about
            // 0.707 and 0.5 about 1.19. Core and reference receive the same number, so the test
            // does not check how the program derives it.
            for (int L = 0; L < 4; ++L)
                z[L] = std::pow(gain[L], -0.25f);
            in.compensation = Quintar_OscMath::load(z);
            // The core takes noise that is already scaled, whereas the reference applies 0.0001
            // itself. Passing the raw value here would make the core's noise 10000 times too
            // strong.
            in.white = _mm_set1_ps(0.0001f * white);
            FilterOutput out;
            filterStep(Quintar_OscMath::load(g), in, _mm_set1_ps(h), state, out);
            // The order must follow the out array of RefFilter::step. lowpass is the fourth stage
            // and therefore comes after lp18.
            const V4 outs[6] = {out.lp6,     out.lp12,     out.lp18,
                                out.lowpass, out.bandpass, out.highpass};
            for (int L = 0; L < 4; ++L)
            {
                float expected[6];
                ref[L].step(g[L], x, res[L], gain[L], z[L], white, h, expected);
                for (int o = 0; o < 6; ++o)
                    ASSERT_NEAR(at(outs[o], L), expected[o], 3e-3f)
                        << "lane " << L << " output " << o << " sample " << i;
            }
        }
    }
}

TEST(FilterCore, WithoutResonanceThereIsNoFeedbackAndTheHighPassIsUnscaled)
{
    // With R = 0 the first sample of a rest state is the open loop.
    V4 state[6] = {};
    // The values are, in order, input, resonance, gain, compensation and noise. With no noise,
    // unit gain and zero states, u is just 0.5, so the first outputs can be written out by hand.
    FilterInput in{_mm_set1_ps(0.5f), _mm_setzero_ps(), _mm_set1_ps(1.0f), _mm_set1_ps(1.0f),
                   _mm_setzero_ps()};
    const float g = 0.1f;
    FilterOutput out;
    filterStep(_mm_set1_ps(g), in, _mm_set1_ps(0.999f), state, out);
    const float G1 = 1.0f / (1.0f + g);
    const float y1 = 4.0f * g * refSaturate(0.5f / 4.0f) * G1;
    const float y2 = 3.0f * g * refSaturate(y1 / 3.0f) * G1;
    EXPECT_NEAR(at(out.lp6, 0), y1, 1e-4f);
    EXPECT_NEAR(at(out.highpass, 0), refSaturate(y1 - (0.5f + y2) / 2.0f), 1e-3f);
}

TEST(FilterCore, CoefficientsFromFormulaAndTable)
{
    // c = 69 is 220 Hz: w = 0.5 x 1382.3008 / 96000.
    const float w = 0.5f * 1382.3008f / 96000.0f;
    const V4 g = analyticCoefficient(_mm_set1_ps(69.0f), _mm_set1_ps(1382.3008f / 96000.0f));
    EXPECT_NEAR(at(g, 0), std::tan(w), 1e-6f);
    const V4 top = analyticCoefficient(_mm_set1_ps(400.0f), _mm_set1_ps(1382.3008f / 96000.0f));
    // Cutoff 400 is far past the limit of 0.79, half of which is 0.395. The expected value uses
    // the program's own tangent, so this line tests the clamp and not the accuracy of the
    // approximation.
    EXPECT_NEAR(at(top, 0), Quintar_OscMath::tangent(0.395f), 1e-7f);

    Quintar_CutoffSegment table[30];
    // D equals the segment number, so the whole part of a result shows which segment was used.
    for (int i = 0; i < 30; ++i)
        table[i] = Quintar_CutoffSegment{0.5f, 0.25f, 0.125f, static_cast<float>(i)};
    // t = 0.5 in segment 2: ((0.5 t - 0.25) t + 0.125) t + 2.
    const V4 looked = tableCoefficient(v4(15.0f, 200.0f, -3.0f, 12.0f), table);
    // Cutoff 15 is 2.5 segments of 6, and the cubic adds 0.0625 to segment 2. The other lanes show
    // that 200 is held at 150, or segment 25, that -3 is held at 0, and that 12 lies exactly at
    // the start of segment 2.
    EXPECT_NEAR(at(looked, 0), 2.0625f, 1e-6f);
    EXPECT_EQ(at(looked, 1), 25.0f);
    EXPECT_EQ(at(looked, 2), 0.0f);
    EXPECT_EQ(at(looked, 3), 2.0f);
}

// --------------------------------------------------------- per-call parts

TEST(OscillatorPitch, ModesAndFineModes)
{
    struct Case
    {
        int32_t mode;
        float tune;
        int32_t fineType;
        float fine;
        float note;
        double tempo;
        float hz;
    };
    // Note 69 is 110 Hz here. In the Cents mode 50 makes a whole semitone, so one unit is 2 cents.
    // Multiply treats the signs differently: 3 triples the frequency, -4 divides it by 4, -0.5
    // leaves it alone and 0 stops the oscillator. Negative results in Hertz and Clocked are held
    // at 0.
    const Case cases[] = {
        {0, 0.0f, 0, 0.0f, 69.0f, 120.0, 110.0f},                            // Semitone
        {0, 12.0f, 0, 0.0f, 69.0f, 120.0, 220.0f},                           // an octave up
        {0, 0.0f, 0, 50.0f, 69.0f, 120.0, 110.0f * std::exp2(1.0f / 12.0f)}, // Cents: a semitone
        {1, 2.0f, 0, 0.0f, 81.0f, 120.0, 660.0f},                            // Overtone 3 of 220
        {1, -5.0f, 0, 0.0f, 69.0f, 120.0, 110.0f},                           // max(1, Tune + 1)
        {2, 3.0f, 0, 0.0f, 69.0f, 120.0, 27.5f},                             // Undertone 4
        {3, 440.0f, 0, 0.0f, 20.0f, 120.0, 440.0f}, // Hertz ignores the note
        {3, -40.0f, 1, 0.0f, 20.0f, 120.0, 0.0f},
        {4, 8.0f, 1, 0.0f, 69.0f, 120.0, 2.0f}, // Clocked: Tune x tempo / 480
        {4, -8.0f, 1, 0.0f, 69.0f, 120.0, 0.0f},
        {3, 100.0f, 1, 5.0f, 0.0f, 120.0, 100.5f}, // 5 Hertz: + 0.1 x FineTune
        {3, 100.0f, 2, 4.0f, 0.0f, 240.0, 102.0f}, // Beats: + FineTune x tempo / 480
        {3, 100.0f, 3, 3.0f, 0.0f, 120.0, 300.0f}, // Multiply
        {3, 100.0f, 3, -4.0f, 0.0f, 120.0, 25.0f},
        {3, 100.0f, 3, -0.5f, 0.0f, 120.0, 100.0f},
        {3, 100.0f, 3, 0.0f, 0.0f, 120.0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(laneFrequency(c.mode, c.tune, c.fineType, c.fine, c.note, c.tempo), c.hz,
                    2e-4f * c.hz + 1e-6f)
            << c.mode << " " << c.tune << " " << c.fineType << " " << c.fine;
}

// The increment is frequency over rate, in cycles per sample. 30000 / 48000 would be 0.625 and is
// held at 0.5; a negative frequency, NaN or a rate of 0 gives 0, so the oscillator stands still.
TEST(OscillatorPitch, BaseIncrementIsClampedToHalfTheRate)
{
    EXPECT_FLOAT_EQ(baseIncrement(480.0f, 48000.0f), 0.01f);
    EXPECT_EQ(baseIncrement(30000.0f, 48000.0f), 0.5f);
    EXPECT_EQ(baseIncrement(-5.0f, 48000.0f), 0.0f);
    EXPECT_EQ(baseIncrement(NAN, 48000.0f), 0.0f);
    EXPECT_EQ(baseIncrement(100.0f, 0.0f), 0.0f);
}

TEST(OscillatorTable, TapMapCopyFollowsTheLastIncrement)
{
    // Only addresses are compared, so the contents do not matter. Each of the two maps takes
    // kTapMapCopies + 1 tables in a row, which is why the second starts that many table lengths
    // after the first.
    std::vector<float> maps(static_cast<size_t>(2 * kWaveTableLength) * (kTapMapCopies + 1));
    const float* tapMaps[2] = {maps.data(), maps.data() + static_cast<ptrdiff_t>(kWaveTableLength) *
                                                              (kTapMapCopies + 1)};
    const float cosine[kWaveTableLength] = {};
    EXPECT_EQ(chooseTable(0, tapMaps, cosine, 0.1f), cosine);
    EXPECT_EQ(chooseTable(3, tapMaps, cosine, 0.1f), cosine);
    // Type 1 falls back to the cosine when its map is missing, so the oscillator has a table even
    // before any map exists.
    const float* none[2] = {nullptr, nullptr};
    EXPECT_EQ(chooseTable(1, none, cosine, 0.1f), cosine);
    struct Case
    {
        float increment;
        int copy;
    };
    // The results fit a limit that doubles with each copy, starting at 0.75 / 2048 = 0.000366,
    // which itself still takes copy 0. 0.003 is just above eight times that (0.00293) and takes
    // copy 4. For 0.5 doubling alone would lead to 11, but the choice stops at 9.
    const Case cases[] = {{0.0f, 0},    {0.00036621094f, 0}, {0.0004f, 1},
                          {0.0008f, 2}, {0.003f, 4},         {0.5f, 9}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(chooseTable(1, tapMaps, cosine, c.increment),
                  tapMaps[0] + static_cast<ptrdiff_t>(c.copy) * kWaveTableLength)
            << c.increment;
        EXPECT_EQ(chooseTable(2, tapMaps, cosine, c.increment),
                  tapMaps[1] + static_cast<ptrdiff_t>(c.copy) * kWaveTableLength);
    }
}

TEST(FilterHighPass, CoefficientOfTheThreeFrequencies)
{
    const double hz[] = {20.0, 35.0, 50.0, 50.0};
    // Paired by position with the frequencies above. Setting 7 lies outside the three choices and
    // is treated like 2, which means 50 Hz. The oversampling raises the rate in the formula: 20 Hz
    // at twice 48000 gives about 0.999346.
    const int32_t settings[] = {0, 1, 2, 7};
    for (int i = 0; i < 4; ++i)
        for (int32_t os : {2, 4})
            EXPECT_NEAR(highPassCoefficient(settings[i], 48000.0f, os),
                        1.0 / (1.0 + std::tan(hz[i] * M_PI / (48000.0 * os))), 1e-7)
                << settings[i];
}

} // namespace
