// The prepared FFTs: the packed layout and its scaling, the round trip, the
// supported orders, and transforms that allocate nothing.
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "support/AllocationGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

std::vector<float> signalOf(int32_t order, float (*sample)(size_t t, size_t points))
{
    const size_t points = size_t{1} << order;
    std::vector<float> values(points);
    for (size_t t = 0; t < points; ++t)
        values[t] = sample(t, points);
    return values;
}

// Every entry of the spectrum except those listed is below the tolerance.
void expectOnlyEntries(const std::vector<float>& spectrum,
                       const std::vector<std::pair<size_t, float>>& expected, float tolerance)
{
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        float want = 0.0f;
        for (const auto& [index, value] : expected)
            if (index == k)
                want = value;
        EXPECT_NEAR(spectrum[k], want, tolerance) << "entry " << k;
    }
}

class FFTTest : public ::testing::Test
{
protected:
    static AM_FFT& fft()
    {
        static AM_FFT shared;
        return shared;
    }
};

struct PackCase
{
    const char* name;
    float (*sample)(size_t t, size_t points);
    std::vector<std::pair<size_t, float>> entries;
};

// Order 11 (N = 2048, n = 1024): the packed entries of reference signals
// with the 2/N scaling. Real parts keep their sign; the Nyquist entry and the
// imaginary parts are negated.
TEST_F(FFTTest, PacksReferenceSignalsAtOrder11)
{
    const std::vector<PackCase> cases = {
        {"constant 0.25", [](size_t, size_t) { return 0.25f; }, {{0, 0.5f}}},
        {"alternating",
         [](size_t t, size_t) { return t % 2 == 0 ? 1.0f : -1.0f; },
         {{1024, -2.0f}}},
        {"cosine bin 5",
         [](size_t t, size_t n)
         { return static_cast<float>(std::cos(2.0 * kPi * 5.0 * double(t) / double(n))); },
         {{5, 1.0f}}},
        {"sine bin 7",
         [](size_t t, size_t n)
         { return static_cast<float>(std::sin(2.0 * kPi * 7.0 * double(t) / double(n))); },
         {{1024 + 7, 1.0f}}},
    };
    for (const PackCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> input = signalOf(11, c.sample);
        std::vector<float> output(input.size(), 9.0f);
        fft().forwardFFT(11, input.data(), output.data());
        expectOnlyEntries(output, c.entries, 1e-5f);
    }
}

// The packed spectrum of a direct DFT in double: X[k] = sum x[t] e^(-2 pi i k
// t / N), scaled by 2 / N, the Nyquist entry and the imaginary parts negated.
// Above 2048 points only every (N / 2048)-th bin and the three lowest and
// highest are computed (the others are NaN), so that the largest orders
// stay quick to check.
std::vector<double> directPackedSpectrum(const std::vector<float>& input)
{
    const size_t points = input.size();
    const size_t half = points / 2;
    const double scale = 2.0 / static_cast<double>(points);
    // The angles 2 pi m / N once; k t taken modulo N keeps the high bins
    // exact.
    std::vector<double> cosines(points), sines(points);
    for (size_t m = 0; m < points; ++m)
    {
        const double angle = 2.0 * kPi * static_cast<double>(m) / static_cast<double>(points);
        cosines[m] = std::cos(angle);
        sines[m] = std::sin(angle);
    }
    const size_t stride = std::max<size_t>(1, points / 2048);
    std::vector<double> packed(points, std::numeric_limits<double>::quiet_NaN());
    for (size_t k = 0; k <= half; ++k)
    {
        if (k % stride != 0 && k > 2 && k + 3 < half)
            continue;
        double re = 0.0, im = 0.0;
        size_t m = 0;
        for (size_t t = 0; t < points; ++t, m = (m + k) & (points - 1))
        {
            re += static_cast<double>(input[t]) * cosines[m];
            im -= static_cast<double>(input[t]) * sines[m];
        }
        if (k == 0)
            packed[0] = re * scale;
        else if (k == half)
            packed[half] = -re * scale;
        else
        {
            packed[k] = re * scale;
            packed[half + k] = -im * scale;
        }
    }
    return packed;
}

struct DirectCase
{
    const char* name;
    // The input of N points, from a seeded generator.
    std::vector<float> (*make)(size_t points, std::mt19937& random);
    // Largest difference to the direct DFT, relative to the largest input.
    float tolerance;
};

// Every order against the direct DFT, and back through the inverse: a dense
// signal, impulses at the first and at the last sample (every bin at 2 / N,
// the Nyquist entry and the phase of the last sample included), and values
// of a few times the smallest normal float, whose products in the
// transform fall among the denormals.
TEST_F(FFTTest, MatchesADirectTransformAtEveryOrderAndComesBack)
{
    const std::vector<DirectCase> cases = {
        {"noise",
         [](size_t points, std::mt19937& random)
         {
             std::uniform_real_distribution<float> values(-1.0f, 1.0f);
             std::vector<float> x(points);
             for (float& v : x)
                 v = values(random);
             return x;
         },
         2e-6f},
        {"impulse at the first sample",
         [](size_t points, std::mt19937&)
         {
             std::vector<float> x(points, 0.0f);
             x[0] = 1.0f;
             return x;
         },
         1e-7f},
        {"impulse at the last sample",
         [](size_t points, std::mt19937&)
         {
             std::vector<float> x(points, 0.0f);
             x[points - 1] = 1.0f;
             return x;
         },
         1e-7f},
        {"smallest normal values",
         [](size_t points, std::mt19937& random)
         {
             std::uniform_int_distribution<int> steps(-8, 8);
             std::vector<float> x(points);
             for (float& v : x)
                 v = static_cast<float>(steps(random)) * std::numeric_limits<float>::min();
             return x;
         },
         2e-6f},
    };
    std::mt19937 random(2024);
    for (int32_t order = AM_FFT::kMinOrder; order <= AM_FFT::kMaxOrder; ++order)
    {
        const size_t points = size_t{1} << order;
        for (const DirectCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", order " << order);
            const std::vector<float> input = c.make(points, random);
            double largest = 0.0;
            for (float v : input)
                largest = std::max(largest, std::fabs(static_cast<double>(v)));
            const std::vector<double> expected = directPackedSpectrum(input);
            std::vector<float> spectrum(points, 9.0f);
            fft().forwardFFT(order, const_cast<float*>(input.data()), spectrum.data());
            for (size_t k = 0; k < points; ++k)
            {
                if (!std::isnan(expected[k]))
                {
                    ASSERT_NEAR(spectrum[k], expected[k], c.tolerance * largest) << "entry " << k;
                }
            }
            std::vector<float> back(points, 9.0f);
            fft().inverseFFT(order, spectrum.data(), back.data());
            for (size_t t = 0; t < points; ++t)
                ASSERT_NEAR(back[t], input[t], 4 * c.tolerance * largest) << "sample " << t;
        }
    }
}

TEST_F(FFTTest, InverseOfForwardGivesTheInputBackAtEveryOrder)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> values(-1.0f, 1.0f);
    for (int32_t order = AM_FFT::kMinOrder; order <= AM_FFT::kMaxOrder; ++order)
    {
        SCOPED_TRACE(order);
        ASSERT_TRUE(fft().hasOrder(order));
        std::vector<float> input(size_t{1} << order);
        for (float& v : input)
            v = values(random);
        std::vector<float> spectrum(input.size());
        std::vector<float> back(input.size());
        fft().forwardFFT(order, input.data(), spectrum.data());
        fft().inverseFFT(order, spectrum.data(), back.data());
        for (size_t t = 0; t < input.size(); ++t)
            ASSERT_NEAR(back[t], input[t], 2e-5f) << "sample " << t;
    }
}

TEST_F(FFTTest, NullOrSameOutputTransformsInPlace)
{
    const std::vector<float> original = signalOf(
        9, [](size_t t, size_t) { return static_cast<float>(std::sin(0.1 * double(t)) + 0.5); });
    std::vector<float> expected(original.size());
    std::vector<float> copy = original;
    fft().forwardFFT(9, copy.data(), expected.data());

    std::vector<float> inPlace = original;
    fft().forwardFFT(9, inPlace.data(), nullptr);
    std::vector<float> same = original;
    fft().forwardFFT(9, same.data(), same.data());
    for (size_t k = 0; k < original.size(); ++k)
    {
        ASSERT_EQ(inPlace[k], expected[k]) << k;
        ASSERT_EQ(same[k], expected[k]) << k;
    }
    fft().inverseFFT(9, inPlace.data(), nullptr);
    for (size_t t = 0; t < original.size(); ++t)
        ASSERT_NEAR(inPlace[t], original[t], 1e-5f) << t;
}

TEST_F(FFTTest, OrdersOutsideEightToFourteenLeaveTheOutputUntouched)
{
    for (int32_t order : {-1, 0, 7, 15, 31})
    {
        SCOPED_TRACE(order);
        std::vector<float> input(1 << 15, 1.0f);
        std::vector<float> output(1 << 15, 7.0f);
        fft().forwardFFT(order, input.data(), output.data());
        fft().inverseFFT(order, input.data(), output.data());
        fft().forwardFFT(order, input.data(), nullptr);
        EXPECT_FALSE(fft().hasOrder(order));
        for (size_t k = 0; k < output.size(); ++k)
        {
            ASSERT_EQ(output[k], 7.0f);
            ASSERT_EQ(input[k], 1.0f);
        }
    }
}

TEST_F(FFTTest, TransformsAllocateNothingOnTheAudioThread)
{
    std::vector<float> data(1 << 14, 0.5f);
    AM_FFT& transform = fft(); // built (and its tables allocated) before rendering
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t order = AM_FFT::kMinOrder; order <= AM_FFT::kMaxOrder; ++order)
        {
            transform.forwardFFT(order, data.data(), nullptr);
            transform.inverseFFT(order, data.data(), nullptr);
        }
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(FFTTest, KeepsTwoClearedScratchBuffers)
{
    for (int32_t which : {0, 1})
    {
        const float* buffer = fft().getScratch(which);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer[0], 0.0f);
        EXPECT_EQ(buffer[AM_FFT::kScratchFloats - 1], 0.0f);
    }
    EXPECT_NE(fft().getScratch(0), fft().getScratch(1));
    EXPECT_EQ(fft().getScratch(2), nullptr);
    EXPECT_EQ(fft().getScratch(-1), nullptr);
}

TEST(FFTAudioManager, EveryAudioManagerCarriesTheTransforms)
{
    static_assert(std::is_base_of_v<AM_FFT, AM_AudioMan>);
    AM_AudioMan manager(nullptr, 2);
    std::vector<float> data(2048, 0.25f);
    manager.forwardFFT(11, data.data(), nullptr);
    EXPECT_FLOAT_EQ(data[0], 0.5f);
    EXPECT_FLOAT_EQ(data[1], 0.0f);
}

// The probe prints the lines that a manual check of the transforms reads:
// run it as fft_probe --order 11 --signal alternating (or const:0.25).
TEST(FFTProbe, PrintsTheNyquistAndMeanEntries)
{
    struct Case
    {
        const char* signal;
        const char* line;
    };
    for (const Case& c :
         {Case{"alternating", "entry[1024]=-2\n"}, Case{"const:0.25", "entry[0]=0.5\n"}})
    {
        SCOPED_TRACE(c.signal);
        const qxr_test::ProcessResult result = qxr_test::runProcess(
            QXR_TEST_BIN_DIR "/fft_probe", {"--order", "11", "--signal", c.signal}, {});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, std::string(c.line) + "max|other|<1e-6\n");
    }
    const qxr_test::ProcessResult bad =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/fft_probe", {"--order", "7"}, {});
    EXPECT_EQ(bad.status, 2);
}

} // namespace
