// The polyphase half-band filters against a plain per-lane reference of the
// allpass chains, their response to reference signals, and the alignment
// contract of the decimators on and off the audio thread.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// One chain of first-order allpass sections, y := c (x - y_prev) + x_prev,
// one sample at a time.
class ReferenceChain
{
public:
    ReferenceChain(const float* coefficients, int sections)
        : c(coefficients, coefficients + sections), previousOut(sections, 0.0f)
    {
    }
    float run(float x)
    {
        float previousIn = firstIn;
        firstIn = x;
        for (size_t k = 0; k < c.size(); ++k)
        {
            const float y = c[k] * (x - previousOut[k]) + previousIn;
            previousIn = previousOut[k];
            previousOut[k] = y;
            x = y;
        }
        return x;
    }

private:
    std::vector<float> c;
    std::vector<float> previousOut;
    float firstIn = 0.0f;
};

ReferenceChain upA()
{
    return {AM_Polyphase::kUpCoefficientsA, AM_Polyphase::kUpSections};
}
ReferenceChain upB()
{
    return {AM_Polyphase::kUpCoefficientsB, AM_Polyphase::kUpSections};
}
ReferenceChain decA()
{
    return {AM_Polyphase::kDecimatorCoefficientsA, AM_Polyphase::kDecimatorSections};
}
ReferenceChain decB()
{
    return {AM_Polyphase::kDecimatorCoefficientsB, AM_Polyphase::kDecimatorSections};
}

// The half-band decimation of one channel: branch A of the even sample plus
// branch B of the preceding odd sample, unscaled.
class ReferenceStage
{
public:
    float run(float even, float odd)
    {
        const float out = a.run(even) + delayedB;
        delayedB = b.run(odd);
        return out;
    }

private:
    ReferenceChain a = decA();
    ReferenceChain b = decB();
    float delayedB = 0.0f;
};

// Interleaved stereo frames in a 16-byte aligned buffer.
struct Frames
{
    explicit Frames(size_t count) : storage(4 * count + 8, 0.0f) {}
    float* data()
    {
        auto address = reinterpret_cast<uintptr_t>(storage.data());
        return storage.data() + ((16 - (address & 15)) & 15) / 4;
    }
    std::vector<float> storage;
};

// The first n frames: a cosine of f cycles a frame on the left, the same
// times rightSign on the right.
void fillCosine(Frames& frames, int32_t n, double f, float rightSign)
{
    for (int32_t t = 0; t < n; ++t)
    {
        const auto value = static_cast<float>(std::cos(2.0 * kPi * f * double(t)));
        frames.data()[2 * static_cast<ptrdiff_t>(t)] = value;
        frames.data()[2 * static_cast<ptrdiff_t>(t) + 1] = rightSign * value;
    }
}

std::vector<float> noise(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> values(-1.0f, 1.0f);
    std::vector<float> out(count);
    for (float& v : out)
        v = values(random);
    return out;
}

// Coefficient k of a design goes to branch A of section k / 2 when k is
// even, to branch B when it is odd: the lane vectors (c2j, c2j, c2j+1,
// c2j+1). The designs, ascending: 4 coefficients for a transition of 0.05,
// 12 for 0.01.
TEST(Polyphase, TheBranchesHoldTheHalfBandDesignsInterleaved)
{
    const float shortDesign[] = {0.12073212f, 0.39036217f, 0.66320205f, 0.89078683f};
    const float longDesign[] = {0.0366815f, 0.1365476f, 0.2746318f, 0.4231386f,
                                0.5610990f, 0.6775401f, 0.7697418f, 0.8398896f,
                                0.8922608f, 0.9315420f, 0.9620945f, 0.9878164f};
    for (int32_t j = 0; j < AM_Polyphase::kUpSections; ++j)
    {
        EXPECT_NEAR(AM_Polyphase::kUpCoefficientsA[j], shortDesign[2 * static_cast<size_t>(j)],
                    1e-7f)
            << j;
        EXPECT_NEAR(AM_Polyphase::kUpCoefficientsB[j], shortDesign[2 * j + 1], 1e-7f) << j;
    }
    for (int32_t j = 0; j < AM_Polyphase::kDecimatorSections; ++j)
    {
        EXPECT_NEAR(AM_Polyphase::kDecimatorCoefficientsA[j],
                    longDesign[2 * static_cast<size_t>(j)], 1e-7f)
            << j;
        EXPECT_NEAR(AM_Polyphase::kDecimatorCoefficientsB[j], longDesign[2 * j + 1], 1e-7f) << j;
    }
}

TEST(Polyphase, UpsamplerMatchesTheReferenceChainsAcrossCalls)
{
    for (int32_t n : {1, 3, 65})
    {
        SCOPED_TRACE(n);
        const std::vector<float> left = noise(2 * static_cast<size_t>(n), 1);
        const std::vector<float> right = noise(2 * static_cast<size_t>(n), 2);
        AM_PolyphaseUpState state{};
        std::vector<float> frames(8 * static_cast<size_t>(n));
        AM_Polyphase::upsampleStereo(frames.data(), left.data(), right.data(), n, &state);
        AM_Polyphase::upsampleStereo(frames.data() + 4 * static_cast<ptrdiff_t>(n), left.data() + n,
                                     right.data() + n, n, &state);
        ReferenceChain aL = upA(), aR = upA(), bL = upB(), bR = upB();
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_NEAR(frames[4 * i], aL.run(left[i]), 1e-6f) << i;
            ASSERT_NEAR(frames[4 * i + 1], aR.run(right[i]), 1e-6f) << i;
            ASSERT_NEAR(frames[4 * i + 2], bL.run(left[i]), 1e-6f) << i;
            ASSERT_NEAR(frames[4 * i + 3], bR.run(right[i]), 1e-6f) << i;
        }
    }
}

TEST(Polyphase, Decimate2xMatchesTheReferenceStageAcrossCalls)
{
    for (int32_t n : {1, 3, 65})
    {
        SCOPED_TRACE(n);
        const std::vector<float> input = noise(8 * static_cast<size_t>(n), 3);
        Frames frames(4 * static_cast<size_t>(n));
        std::memcpy(frames.data(), input.data(), input.size() * sizeof(float));
        AM_PolyphaseStageState state{};
        std::vector<float> left(2 * static_cast<size_t>(n)), right(left.size());
        AM_Polyphase::decimate2x(left.data(), right.data(), frames.data(), n, &state);
        AM_Polyphase::decimate2x(left.data() + n, right.data() + n,
                                 frames.data() + 4 * static_cast<ptrdiff_t>(n), n, &state);
        ReferenceStage l, r;
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_NEAR(left[i], 0.5f * l.run(input[4 * i], input[4 * i + 2]), 1e-6f) << i;
            ASSERT_NEAR(right[i], 0.5f * r.run(input[4 * i + 1], input[4 * i + 3]), 1e-6f) << i;
        }
    }
}

TEST(Polyphase, Decimate4xRunsTwoStagesOverTheEvenResults)
{
    for (int32_t n : {1, 3, 65})
    {
        SCOPED_TRACE(n);
        const std::vector<float> input = noise(8 * static_cast<size_t>(n), 4);
        Frames frames(2 * static_cast<size_t>(n));
        std::memcpy(frames.data(), input.data(), input.size() * sizeof(float));
        AM_PolyphaseStageState first{}, second{};
        std::vector<float> left(static_cast<size_t>(n)), right(left.size());
        AM_Polyphase::decimate4x(left.data(), right.data(), frames.data(), n, &second, &first);
        // The first stage halves the rate; its results, two by two, are the
        // even and odd samples of the second stage.
        ReferenceStage l1, r1, l2, r2;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const float* f = input.data() + 8 * i;
            const float midL0 = l1.run(f[0], f[2]), midR0 = r1.run(f[1], f[3]);
            const float midL1 = l1.run(f[4], f[6]), midR1 = r1.run(f[5], f[7]);
            ASSERT_NEAR(left[i], 0.25f * l2.run(midL0, midL1), 1e-6f) << i;
            ASSERT_NEAR(right[i], 0.25f * r2.run(midR0, midR1), 1e-6f) << i;
        }
    }
}

TEST(Polyphase, ClearedStatesStartFromTheInputAlone)
{
    // With nothing remembered, every section of a chain only scales: the
    // first outputs are the products of the branch coefficients.
    AM_PolyphaseUpState up{};
    const float one = 1.0f, zero = 0.0f;
    float frames[4];
    AM_Polyphase::upsampleStereo(frames, &one, &zero, 1, &up);
    EXPECT_FLOAT_EQ(frames[0], 0.1207321212f * 0.6632020473f);
    EXPECT_FLOAT_EQ(frames[2], 0.3903621733f * 0.8907868266f);
    EXPECT_EQ(frames[1], 0.0f);
    EXPECT_EQ(frames[3], 0.0f);

    float productA = 1.0f;
    for (float c : AM_Polyphase::kDecimatorCoefficientsA)
        productA *= c;
    AM_PolyphaseStageState stage{};
    Frames impulse(2);
    impulse.data()[0] = 1.0f;
    float left = 5.0f, right = 5.0f;
    AM_Polyphase::decimate2x(&left, &right, impulse.data(), 1, &stage);
    EXPECT_NEAR(left, 0.5f * productA, 1e-9f);
    EXPECT_EQ(right, 0.0f);
}

TEST(Polyphase, ConstantInputSettlesToOneThroughEveryFilter)
{
    constexpr int32_t n = 2000;
    const std::vector<float> ones(n, 1.0f);
    AM_PolyphaseUpState up{};
    std::vector<float> frames(static_cast<size_t>(4) * n);
    AM_Polyphase::upsampleStereo(frames.data(), ones.data(), ones.data(), n, &up);
    for (size_t k = frames.size() - 8; k < frames.size(); ++k)
        EXPECT_NEAR(frames[k], 1.0f, 1e-5f) << k;

    Frames high(4 * static_cast<size_t>(n));
    std::fill(high.data(), high.data() + 16 * static_cast<ptrdiff_t>(n), 1.0f);
    AM_PolyphaseStageState first{}, second{}, only{};
    std::vector<float> left(static_cast<size_t>(2) * n), right(static_cast<size_t>(2) * n);
    AM_Polyphase::decimate2x(left.data(), right.data(), high.data(), 2 * n, &only);
    EXPECT_NEAR(left[2 * n - 1], 1.0f, 1e-5f);
    EXPECT_NEAR(right[2 * n - 1], 1.0f, 1e-5f);
    std::fill(high.data(), high.data() + 16 * static_cast<ptrdiff_t>(n), 1.0f);
    AM_Polyphase::decimate4x(left.data(), right.data(), high.data(), n, &second, &first);
    EXPECT_NEAR(left[n - 1], 1.0f, 1e-5f);
    EXPECT_NEAR(right[n - 1], 1.0f, 1e-5f);
}

// Amplitude of the component of the given frequency (cycles per output
// sample) in the last 1000 output samples of decimate2x, for a unit sine of
// frequency (cycles per sample at the higher rate) in both channels.
double decimatedAmplitude(double frequency, double measuredAt)
{
    constexpr int32_t n = 3000;
    constexpr int32_t window = 1000;
    Frames frames(n);
    for (int32_t i = 0; i < 2 * n; ++i)
    {
        const auto value = static_cast<float>(std::sin(2.0 * kPi * frequency * i));
        frames.data()[2 * static_cast<ptrdiff_t>(i)] = value;
        frames.data()[2 * i + 1] = value;
    }
    AM_PolyphaseStageState state{};
    std::vector<float> left(n), right(n);
    AM_Polyphase::decimate2x(left.data(), right.data(), frames.data(), n, &state);
    double s = 0.0, c = 0.0;
    for (int32_t i = n - window; i < n; ++i)
    {
        s += left[i] * std::sin(2.0 * kPi * measuredAt * i);
        c += left[i] * std::cos(2.0 * kPi * measuredAt * i);
    }
    return 2.0 / window * std::sqrt(s * s + c * c);
}

TEST(Polyphase, Decimate2xPassesTheLowBandAndRejectsTheHighBand)
{
    // Pass band: 0.05 and 0.15 of the higher rate are 0.1 and 0.3 of the
    // lower one. Stop band: 0.35 and 0.45 would fold onto 0.3 and 0.1.
    EXPECT_NEAR(decimatedAmplitude(0.05, 0.1), 1.0, 0.001);
    EXPECT_NEAR(decimatedAmplitude(0.15, 0.3), 1.0, 0.001);
    EXPECT_LT(decimatedAmplitude(0.35, 0.3), 0.001);
    EXPECT_LT(decimatedAmplitude(0.45, 0.1), 0.001);
}

// The transfer function the coefficients give, 0.5 (A(z^2) + z^-1 B(z^2)) at
// z = e^(i w), with every branch the product of its sections (c + z^-2) /
// (1 + c z^-2): the decimators' response at the higher rate, and half the
// upsampler's (whose zero-stuffed input has half the level).
std::complex<double> halfBandResponse(const float* a, const float* b, int sections, double w)
{
    const std::complex<double> z2 = std::polar(1.0, -2.0 * w);
    std::complex<double> branchA = 1.0, branchB = 1.0;
    for (int k = 0; k < sections; ++k)
    {
        branchA *= (static_cast<double>(a[k]) + z2) / (1.0 + static_cast<double>(a[k]) * z2);
        branchB *= (static_cast<double>(b[k]) + z2) / (1.0 + static_cast<double>(b[k]) * z2);
    }
    return 0.5 * (branchA + std::polar(1.0, -w) * branchB);
}

std::complex<double> decimatorResponse(double w)
{
    return halfBandResponse(AM_Polyphase::kDecimatorCoefficientsA,
                            AM_Polyphase::kDecimatorCoefficientsB, AM_Polyphase::kDecimatorSections,
                            w);
}

// The complex amplitude of bin m of the last `window` values of a signal
// taken every `stride` floats: (2 / window) sum x[t] e^(-2 pi i m t / window).
std::complex<double> binAmplitude(const float* values, ptrdiff_t stride, int32_t window, int32_t m)
{
    std::complex<double> sum = 0.0;
    for (int32_t t = 0; t < window; ++t)
        sum += static_cast<double>(values[stride * t]) *
               std::polar(1.0, -2.0 * kPi * double(m) * double(t) / double(window));
    return sum * (2.0 / window);
}

// Each filter fed a cosine that settles for a long run before a window of
// whole cycles: the component it leaves (and, for the upsampler, the image
// it makes) has the amplitude and phase of the transfer function of the
// coefficients, to within float rounding. The bins span the pass band, the
// transition band about a quarter of the higher rate and the stop band,
// whose figures follow: decimate2x takes more than 100 dB off from 0.26 of
// its input rate, decimate4x from 0.13 of its own, and the upsampler's
// image is more than 53 dB down above 0.275 of its output rate.
TEST(Polyphase, ResponsesFollowTheTransferFunctionOfTheCoefficients)
{
    constexpr int32_t window = 1024; // output samples of the measured stretch
    constexpr int32_t settle = 4096; // output samples before it
    constexpr int32_t outputs = settle + window;
    constexpr double tolerance = 2e-6;
    // Bins of the window at the lower rate (upsampler: at its input rate).
    for (int32_t m : {3, 101, 230, 247, 256, 265, 282, 400, 509})
    {
        SCOPED_TRACE(m);
        // decimate2x: input frequency (m / window + 1) / 2 cycles per input
        // sample folds onto bin m; both m / (2 window) and that one.
        for (int32_t fold : {0, 1})
        {
            const double f = (double(m) / window + fold) / 2.0;
            Frames frames(2 * static_cast<size_t>(outputs));
            fillCosine(frames, 2 * outputs, f, -1.0f);
            AM_PolyphaseStageState state{};
            std::vector<float> left(outputs), right(outputs);
            AM_Polyphase::decimate2x(left.data(), right.data(), frames.data(), outputs, &state);
            const std::complex<double> want = decimatorResponse(2.0 * kPi * f);
            const std::complex<double> got = binAmplitude(left.data() + settle, 1, window, m);
            EXPECT_NEAR(got.real(), want.real(), tolerance) << "2x, f " << f;
            EXPECT_NEAR(got.imag(), want.imag(), tolerance) << "2x, f " << f;
            const std::complex<double> gotRight = binAmplitude(right.data() + settle, 1, window, m);
            EXPECT_NEAR(std::abs(gotRight + got), 0.0, tolerance) << "2x right, f " << f;
            if (std::min(f, 1.0 - f) >= 0.26)
            {
                EXPECT_LT(20.0 * std::log10(std::abs(got)), -100.0) << "2x, f " << f;
            }
        }
        // decimate4x: the first stage at the highest rate, the second at
        // half of it; input frequency (m / window + fold) / 4.
        for (int32_t fold : {0, 1})
        {
            const double f = (double(m) / window + fold) / 4.0;
            Frames frames(4 * static_cast<size_t>(outputs));
            fillCosine(frames, 4 * outputs, f, 1.0f);
            AM_PolyphaseStageState first{}, second{};
            std::vector<float> left(outputs), right(outputs);
            AM_Polyphase::decimate4x(left.data(), right.data(), frames.data(), outputs, &second,
                                     &first);
            const std::complex<double> want =
                decimatorResponse(2.0 * kPi * f) * decimatorResponse(4.0 * kPi * f);
            const std::complex<double> got = binAmplitude(left.data() + settle, 1, window, m);
            EXPECT_NEAR(got.real(), want.real(), tolerance) << "4x, f " << f;
            EXPECT_NEAR(got.imag(), want.imag(), tolerance) << "4x, f " << f;
            if (f >= 0.13)
            {
                EXPECT_LT(20.0 * std::log10(std::abs(got)), -100.0) << "4x, f " << f;
            }
        }
        // upsampleStereo: bin m of the input is bin m / 2 of the output's
        // window of 2 window samples, its image bin window - m / 2.
        {
            const int32_t highWindow = 2 * window;
            const double w = 2.0 * kPi * double(m) / double(highWindow);
            std::vector<float> inLeft(outputs), inRight(outputs);
            for (int32_t i = 0; i < outputs; ++i)
            {
                inLeft[static_cast<size_t>(i)] = static_cast<float>(std::cos(2.0 * w * double(i)));
                inRight[static_cast<size_t>(i)] = 0.5f * inLeft[static_cast<size_t>(i)];
            }
            AM_PolyphaseUpState state{};
            std::vector<float> out(4 * static_cast<size_t>(outputs));
            AM_Polyphase::upsampleStereo(out.data(), inLeft.data(), inRight.data(), outputs,
                                         &state);
            const float* measured = out.data() + 4 * static_cast<ptrdiff_t>(settle);
            for (int32_t bin : {m, window - m})
            {
                const std::complex<double> want = halfBandResponse(
                    AM_Polyphase::kUpCoefficientsA, AM_Polyphase::kUpCoefficientsB,
                    AM_Polyphase::kUpSections, 2.0 * kPi * double(bin) / double(highWindow));
                const std::complex<double> got = binAmplitude(measured, 2, highWindow, bin);
                EXPECT_NEAR(got.real(), want.real(), tolerance) << "up, bin " << bin;
                EXPECT_NEAR(got.imag(), want.imag(), tolerance) << "up, bin " << bin;
                const std::complex<double> gotRight =
                    binAmplitude(measured + 1, 2, highWindow, bin);
                EXPECT_NEAR(std::abs(gotRight - 0.5 * got), 0.0, tolerance) << "up right";
                if (double(bin) / highWindow >= 0.275)
                {
                    EXPECT_LT(20.0 * std::log10(std::abs(got)), -53.0) << bin;
                }
            }
        }
    }
}

TEST(Polyphase, Decimate4xConsumesFourFramesPerOutputSample)
{
    Frames frames(8);
    std::fill(frames.data(), frames.data() + 32, 3.0f);
    for (int32_t k = 0; k < 8; ++k)
        frames.data()[k] = 1.0f;
    AM_PolyphaseStageState first{}, second{};
    float left[2] = {9.0f, 9.0f}, right[2] = {9.0f, 9.0f};
    AM_Polyphase::decimate4x(left, right, frames.data(), 1, &second, &first);
    EXPECT_NE(left[0], 9.0f);
    EXPECT_NE(right[0], 9.0f);
    EXPECT_EQ(left[1], 9.0f);
    EXPECT_EQ(right[1], 9.0f);
    for (int32_t k = 8; k < 32; ++k)
        EXPECT_EQ(frames.data()[k], 3.0f) << k;
}

TEST(Polyphase, MisalignedFramesAssertOffTheAudioThreadBeforeAnythingChanges)
{
    qxr_test::LogCapture log;
    Frames frames(5);
    float* misaligned = frames.data() + 1;
    std::fill(misaligned, misaligned + 8, 1.0f);
    AM_PolyphaseStageState first{}, second{};
    float left[2] = {9.0f, 9.0f}, right[2] = {9.0f, 9.0f};
    for (bool fourTimes : {false, true})
    {
        SCOPED_TRACE(fourTimes);
        try
        {
            if (fourTimes)
                AM_Polyphase::decimate4x(left, right, misaligned, 1, &second, &first);
            else
                AM_Polyphase::decimate2x(left, right, misaligned, 2, &first);
            ADD_FAILURE() << "no assertion";
        }
        catch (const char* text)
        {
            EXPECT_NE(std::string(text).find("AM_Polyphase"), std::string::npos) << text;
            EXPECT_NE(std::string(text).find("\"bad memory alignment\""), std::string::npos);
        }
    }
    EXPECT_TRUE(log.contains("Assert failed at "));
    EXPECT_EQ(left[0], 9.0f);
    EXPECT_EQ(misaligned[0], 1.0f);
    for (const auto& lanes : first.lanes)
        EXPECT_EQ(lanes[0], 0.0f);
}

TEST(Polyphase, MisalignedFramesOnTheAudioThreadAreLoggedOnceAndStillFiltered)
{
    qxr_test::LogCapture log;
    const std::vector<float> input = noise(24, 5);
    Frames aligned(6);
    Frames shifted(7);
    std::memcpy(aligned.data(), input.data(), input.size() * sizeof(float));
    std::memcpy(shifted.data() + 1, input.data(), input.size() * sizeof(float));
    AM_PolyphaseStageState a{}, b{};
    float expectedL[6], expectedR[6], left[6], right[6];
    AM_Polyphase::decimate2x(expectedL, expectedR, aligned.data(), 6, &a);
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        AM_Polyphase::decimate2x(left, right, shifted.data() + 1, 6, &b);
        AM_Polyphase::decimate2x(left, right, shifted.data() + 1, 0, &b);
        float quarterL = 0.0f, quarterR = 0.0f;
        AM_Polyphase::decimate4x(&quarterL, &quarterR, shifted.data() + 1, 1, &a, &b);
    }
    EXPECT_EQ(counter.count(), 0u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(left[i], expectedL[i]) << i;
        EXPECT_EQ(right[i], expectedR[i]) << i;
    }
    AM_STD::drainLogQueue();
    const std::string text = log.text();
    const size_t first = text.find("bad memory alignment");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("bad memory alignment", first + 1), std::string::npos) << text;
}

} // namespace
