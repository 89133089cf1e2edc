// The oscillator voice's process function end to end: pitch, waveform,
// outputs, DC blocker, CV ramps, selectors, noise, bus-fed sources and the
// safety of bad inputs.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "VoiceProcessRig.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{

using qxr_test::VoiceProcessRig;
namespace S = Quintar_OscSourceList;

// Rising zero crossings, linearly interpolated: cycles over their span.
double zeroCrossingFrequency(const std::vector<float>& x, double rate)
{
    // A negative value means that no crossing has been found, which works because real positions
    // are 0 or more.
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Places the crossing between the two samples: from -0.25 to 0.75 it lies 0.25 of the
            // way. The test above makes the divisor negative, so it can't be zero.
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 cycles. With fewer than two there is no span to divide by and the
    // result is 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

// The strongest bin of a Hann-windowed 16384-point spectrum, refined by a
// parabola through the log magnitudes of it and its neighbours.
double spectralPeakFrequency(const std::vector<float>& x, double rate)
{
    // x must hold at least 16384 samples. At 48 kHz the bins are about 2.93 Hz apart, too coarse
    // for the 0.5 Hz the caller allows, hence the parabola.
    constexpr int32_t kOrder = 14;
    constexpr int32_t kPoints = 1 << kOrder;
    constexpr int32_t kHalf = kPoints / 2;
    std::vector<float> in(kPoints), out(kPoints);
    for (int32_t i = 0; i < kPoints; ++i)
        in[static_cast<size_t>(i)] =
            x[static_cast<size_t>(i)] *
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (kPoints - 1)));
    AM_FFT fft;
    fft.forwardFFT(kOrder, in.data(), out.data());
    auto magnitude = [&](int32_t k)
    {
        // The real parts fill the first half of the output and the imaginary parts the second. The
        // tiny addend keeps the logarithm finite for an empty bin.
        const double re = out[static_cast<size_t>(k)];
        const double im = out[static_cast<size_t>(kHalf) + k];
        return std::log(std::sqrt(re * re + im * im) + 1e-30);
    };
    // The search leaves out bin 0 and stops short of the last one, so both neighbours of the peak
    // exist.
    int32_t peak = 1;
    for (int32_t k = 2; k < kHalf - 1; ++k)
        if (magnitude(k) > magnitude(peak))
            peak = k;
    const double a = magnitude(peak - 1), b = magnitude(peak), c = magnitude(peak + 1);
    // The vertex of the parabola, as a fraction of a bin. Log magnitudes 1, 2 and 1.5 give 0.5 *
    // -0.5 / -1.5, about 0.17 of a bin upwards.
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (peak + shift) * rate / kPoints;
}

// Skips the first samples so that settling doesn't count. from must be less than the length, or
// the mean divides by zero.
float rms(const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(x.size() - from)));
}

// Note 69 gives the lane 110 Hz; with PDWave2 "Same" the table is read once
// per half cycle, so the wave repeats at 220 Hz. At Quality 0 (2x) and at a
// Quality of 1 forced into the block (4x).
class Note69 : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(Note69, SoundsAt220HzWithPDValue0At48k)
{
    VoiceProcessRig rig(1);
    rig.params().Quality = GetParam();
    // The expectations rest on these defaults, so a changed default stops the test here instead of
    // showing up as a wrong pitch.
    ASSERT_EQ(rig.params().OutputSource1, S::kOsc1);
    ASSERT_EQ(rig.params().PDValue[0], 0.0f);
    std::vector<float> left;
    rig.render(0, 48000, &left);
    // The first 0.1 s is dropped. By then the DC blocker's start-up has decayed to exp(-12.6),
    // about 3e-6.
    const std::vector<float> settled(left.begin() + 4800, left.end());
    // Two independent measurements: crossings would be thrown off by strong overtones, the
    // spectral peak would not.
    EXPECT_NEAR(zeroCrossingFrequency(settled, 48000.0), 220.0, 0.5);
    EXPECT_NEAR(spectralPeakFrequency(settled, 48000.0), 220.0, 0.5);
    const auto [lo, hi] = std::minmax_element(settled.begin(), settled.end());
    EXPECT_NEAR(*hi, 0.5f, 0.02f); // Volume 50
    EXPECT_NEAR(*lo, -0.5f, 0.02f);
    EXPECT_EQ(rig.params().CalibratedQuality, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Quality, Note69, ::testing::Values(0, 1));

// The raw wave of an undistorted lane is the cosine table (-cos) read at
// twice the lane's phase.
TEST(VoiceProcess, TheRawWaveIsTheNegativeCosineAtTwiceThePhase)
{
    VoiceProcessRig rig(1);
    for (int32_t call = 0; call < 7; ++call)
    {
        // Calls of 1, 2, 3 and 4 blocks stop at different phases, so the compare isn't made at one
        // point of the wave.
        rig.run(0, 0, static_cast<uint32_t>(1 + call % 4));
        const double phase = rig.voice(0).lanes.phase[0];
        // Keeps the fraction of the doubled phase: 0.7 becomes 1.4 and then 0.4. source() holds
        // the value of the call's last sample, which belongs to the phase the call left behind.
        const double q = 2.0 * phase - std::floor(2.0 * phase);
        EXPECT_NEAR(rig.source(0, S::kOsc1Raw), -std::cos(2.0 * M_PI * q), 2e-5) << call;
        // The scaled source is the raw wave times Volume / 100, with Volume at 50.
        EXPECT_NEAR(rig.source(0, S::kOsc1), 0.5f * rig.source(0, S::kOsc1Raw), 1e-6f);
    }
}

TEST(VoiceProcess, EachOutputIsTheSumOfItsTwoSources)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    // Osc1 at half level is routed to the left output twice and adds up to a full-scale sine,
    // whose rms is 1 / sqrt(2). The right output has Osc2 alone and gets half of that.
    p.OutputSource1B = S::kOsc1;
    p.OutputSource2 = S::kOsc2;
    // Twelve semitones double the 220 Hz of the untuned lane to the 440 Hz checked below.
    p.Tune[1] = 12.0f;
    std::vector<float> left, right;
    rig.render(0, 9600, &left, &right);
    EXPECT_NEAR(rms(left, 4800), 1.0f / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(rms(right, 4800), 0.5f / std::sqrt(2.0f), 0.01f);
    const std::vector<float> settled(right.begin() + 4800, right.end());
    EXPECT_NEAR(zeroCrossingFrequency(settled, 48000.0), 440.0, 1.0);
}

TEST(VoiceProcess, APieceWritesItsBlocksOfBothBusesAndItsControlValues)
{
    VoiceProcessRig rig(1);
    rig.params().CVSource1 = S::kCurrent;
    // 99 is a value the voice doesn't produce here, so a sample that still holds it was not
    // written.
    std::fill(rig.work.begin(), rig.work.end(), 99.0f);
    std::fill(rig.modValues.begin(), rig.modValues.end(), 0.0f);
    rig.setNote(69.0f);
    float* cv1 = rig.lane(VoiceProcessRig::kCVLane);
    float* cv2 = rig.lane(VoiceProcessRig::kCVLane + 1);
    // 32 values reach past the first CV lane into the second, which follows it directly with 16 of
    // its own. Both need the marker, because the 0 expected in the second lane would otherwise
    // prove nothing.
    std::fill(cv1, cv1 + 32, 99.0f);
    // Block 1 alone covers samples 16 to 31 and ticks 4 to 7. The second bus starts 64 samples
    // into the work buffer.
    rig.run(0, 1, 1);
    for (int32_t s = 0; s < 64; ++s)
    {
        const bool written = s >= 16 && s < 32;
        EXPECT_EQ(rig.work[static_cast<size_t>(s)] != 99.0f, written) << s;
        EXPECT_EQ(rig.work[static_cast<size_t>(64 + s)] != 99.0f, written) << s;
    }
    for (int32_t t = 0; t < 16; ++t)
    {
        const bool written = t >= 4 && t < 8;
        EXPECT_EQ(cv1[t] == 1.0f, written) << t;
        EXPECT_EQ(cv2[t] == 0.0f, written) << t;
    }
}

class CVRamp : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(CVRamp, GoesLinearlyToTheNewValueAndEndsOnIt)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    p.Quality = GetParam();
    p.CVSource1 = S::kCurrent;
    float* cv1 = rig.lane(VoiceProcessRig::kCVLane);
    rig.run(0, 0, 4); // the voice's first call starts at the new value
    for (int32_t t = 0; t < 16; ++t)
        EXPECT_EQ(cv1[t], 1.0f) << t;
    // No source means a target of 0. The ramp takes as many ticks as the call has, so one block
    // goes down from 1 in steps of 1/4.
    p.CVSource1 = S::kNone;
    rig.run(0, 0, 1);
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (int32_t t = 0; t < 4; ++t)
        EXPECT_FLOAT_EQ(cv1[t], expected[t]) << t;
    p.CVSource1 = S::kCurrent;
    // Three blocks are 12 ticks, so the way back up goes in steps of 1/12. The length of the call
    // sets the slope, not a fixed time.
    rig.run(0, 1, 3);
    for (int32_t t = 0; t < 12; ++t)
        EXPECT_FLOAT_EQ(cv1[4 + t], (t + 1) / 12.0f) << t;
    // Exact equality at the end: a rounding remainder here would be carried into the next ramp.
    EXPECT_EQ(cv1[15], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Quality, CVRamp, ::testing::Values(0, 1));

class DCBlocker : public ::testing::TestWithParam<int32_t>
{
};

// c_dc = 1 - 126 / (rate x os): a constant decays as exp(-126 t) at either
// oversampling.
TEST_P(DCBlocker, RemovesAConstantWithItsTimeConstant)
{
    VoiceProcessRig rig(1);
    rig.params().Quality = GetParam();
    // kCurrent is a constant 1, so the output shows the blocker's decay by itself.
    rig.params().OutputSource1 = S::kCurrent;
    std::vector<float> left;
    rig.render(0, 9600, &left);
    // At sample 480, 10 ms in, the expected value is exp(-1.26), about 0.28. Both qualities must
    // give the same curve although the filter runs at different rates.
    for (size_t k : {size_t{100}, size_t{480}, size_t{1500}})
        EXPECT_NEAR(left[k], std::exp(-126.0 * k / 48000.0), 0.015) << k; // decimator delay
    EXPECT_NEAR(left.back(), 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Quality, DCBlocker, ::testing::Values(0, 1));

// An output source that is not finite for one chunk (an LFO bus routed
// straight to the left output): once the source is finite again the output
// comes back within a few chunks rather than staying NaN to the note's end.
TEST_P(DCBlocker, TheOutputSoundsAgainAfterAChunkThatWasNotFinite)
{
    for (const float bad : {std::nanf(""), HUGE_VALF})
    {
        VoiceProcessRig rig(1);
        rig.params().Quality = GetParam();
        rig.params().OutputSource1 = S::kLFO1Sqr;
        // One good chunk comes before the bad one, so the filters hold ordinary state when the bad
        // value arrives.
        rig.setLane(VoiceProcessRig::kLfoLane + 1, 0.5f);
        rig.run(0);
        rig.setLane(VoiceProcessRig::kLfoLane + 1, bad);
        rig.run(0);
        rig.setLane(VoiceProcessRig::kLfoLane + 1, 0.5f);
        std::vector<float> left;
        // The source is good again for all eight chunks, but only the last 64 samples are judged.
        // That leaves seven chunks to recover in.
        rig.render(0, 64 * 8, &left);
        EXPECT_TRUE(std::all_of(left.end() - 64, left.end(),
                                [](float x) { return std::isfinite(x) && std::fabs(x) < 1.0f; }))
            << "after " << bad << ": " << left.back();
    }
}

TEST(VoiceProcess, SelectorsNamingSourcesTheVoiceLacksAreStoredBackAsZero)
{
    const std::vector<int32_t> allowed = {
        0,  1,  2,  3,  4,  5,  8,  9,  12, 13, 16, 17, 20, 22, 24, 25, 28, 29, 30, 31, 32, 33, 36,
        37, 38, 39, 40, 41, 42, 43, 44, 46, 48, 50, 52, 53, 54, 55, 56, 58, 66, 70, 72, 73, 74};
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    // The range runs past both ends of the list, so negative and too large selectors are covered
    // along with the gaps between.
    for (int32_t source = -2; source <= 80; ++source)
    {
        // Checks one single selector and one inside a per-lane array, since the voice has to clean
        // up both kinds.
        p.InverterSource2 = source;
        p.FreqModSrc2[3] = source;
        rig.run(0, 0, 1);
        const bool kept = std::find(allowed.begin(), allowed.end(), source) != allowed.end();
        EXPECT_EQ(p.InverterSource2, kept ? source : 0) << source;
        EXPECT_EQ(p.FreqModSrc2[3], kept ? source : 0) << source;
    }
}

TEST(VoiceProcess, TheBusIndexSelectorsOfFilterLanes2And3CountAsNone)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    p.FreqModSrc1[2] = S::kSeq4;
    p.ResCVSrc[3] = S::kSeq8;
    rig.run(0);
    EXPECT_EQ(rig.voice(0).usageCounts[S::kSeq4], 0);
    EXPECT_EQ(rig.voice(0).usageCounts[S::kSeq8], 0);
    // Lane 2 still names the same source, yet the count is 1: lane 1 adds its use and lane 2 adds
    // nothing.
    p.FreqModSrc1[1] = S::kSeq4;
    rig.run(0);
    EXPECT_EQ(rig.voice(0).usageCounts[S::kSeq4], 1);
}

TEST(VoiceProcess, NoiseFollowsItsGenerators)
{
    VoiceProcessRig rig(1);
    rig.run(0);
    const Quintar_OscVoiceState& v = rig.voice(0);
    // The low 23 bits of each draw depend on the low 23 bits of the last.
    for (int32_t s = 0; s + 1 < 64; ++s)
    {
        // Adding 3 moves the noise from [-1, 1) to [2, 4), where all floats share one exponent.
        // The 23 mantissa bits are then the random bits themselves.
        const uint32_t bits = std::bit_cast<uint32_t>(v.whiteNoise[s] + 3.0f) & 0x7FFFFFu;
        const uint32_t next = std::bit_cast<uint32_t>(v.whiteNoise[s + 1] + 3.0f) & 0x7FFFFFu;
        // The compare can be made modulo 2^23 because the low bits of a product and a difference
        // don't depend on higher ones.
        EXPECT_EQ((bits * 1645983751u - 483207709u) & 0x7FFFFFu, next) << s;
        EXPECT_GE(v.whiteNoise[s], -1.0f);
        EXPECT_LT(v.whiteNoise[s], 1.0f);
    }
    float rows[11] = {};
    float p = 0.0f, previous = 0.0f;
    for (uint32_t s = 0; s < 64; ++s)
    {
        const float w = v.whiteNoise[s];
        // Row 2 is replaced at every second sample, row 3 at every fourth and so on: s = 0, 1, 3
        // and 7 give rows 2, 3, 4 and 5. The counter wraps at 256, which makes 2 + 8 = 10 the
        // highest row, the last of the 11.
        const int32_t r = 2 + std::countr_zero((s % 256u) + 1u);
        // The running sum swaps the row's old value for the new one, so the row may be overwritten
        // only afterwards. For s = 0 the sum is w and the pink sample w / 8.
        const float sum = p - previous + w - rows[r];
        rows[r] = w;
        EXPECT_FLOAT_EQ(v.pinkNoise[s], 0.125f * sum) << s;
        p = 0.99f * sum;
        previous = w;
    }
    EXPECT_EQ(v.whiteRowCounter, 64u);
}

// Envelopes, wheels, key, pressure, breath, gate, XPress, ramps move by
// 1/64 of the distance per oversampled sample: half way in a block at 2x,
// all the way at 4x. Velocity takes its value of the first block.
class BusFed : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(BusFed, SourcesMoveBy1Over64OfTheDistancePerOversampledSample)
{
    VoiceProcessRig rig(1);
    rig.params().Quality = GetParam();
    // The first call settles the sources on their old values, so that the move measured next
    // starts from 0.
    rig.run(0, 0, 1);
    rig.setLane(VoiceProcessRig::kEnvelopeLane, 1.0f);
    rig.setLane(VoiceProcessRig::kRamp2Lane, -0.5f);
    float* velocity = rig.lane(VoiceProcessRig::kVelocityLane);
    // Block 0 has 0.2 and the rest 0.9. If a later value were read, the result of the two-block
    // call would rise well above 0.2.
    for (int32_t t = 0; t < 16; ++t)
        velocity[t] = t < 4 ? 0.2f : 0.9f;
    rig.run(0, 0, 1);
    // One block is 16 samples, or 32 steps at 2x and 64 at 4x, hence half of the distance or all
    // of it.
    const float share = GetParam() ? 1.0f : 0.5f;
    EXPECT_NEAR(rig.source(0, S::kADSR1), share, 1e-5f);
    EXPECT_NEAR(rig.source(0, S::kRamp2), -0.5f * share, 1e-5f);
    rig.run(0, 0, 2);
    // At 2x the distance is taken anew for each block: velocity stood at 0.1 after the call
    // before, goes to 0.15 and then to 0.175. At 4x it has arrived at 0.2 already.
    EXPECT_NEAR(rig.source(0, S::kVelocity), GetParam() ? 0.2f : 0.2f * 0.75f + 0.2f * 0.125f,
                1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Quality, BusFed, ::testing::Values(0, 1));

// A bus that carried a value that is not a number (or an infinity) for one
// chunk: once it carries 0.5 again, the source it feeds comes back to 0.5
// within a few chunks instead of staying NaN for the rest of the note.
TEST_P(BusFed, SourcesComeBackAfterABusValueThatIsNotFinite)
{
    struct Case
    {
        int32_t lane;
        int32_t source;
    };
    const Case cases[] = {{VoiceProcessRig::kEnvelopeLane, S::kADSR1},
                          {VoiceProcessRig::kModWheelLane, S::kModWheel},
                          {VoiceProcessRig::kPitchWheelLane, S::kPitchWheel},
                          {VoiceProcessRig::kVelocityLane, S::kVelocity},
                          {VoiceProcessRig::kGateLane, S::kGate},
                          {VoiceProcessRig::kRamp1Lane, S::kRamp1}};
    for (const Case& c : cases)
    {
        for (const float bad : {std::nanf(""), HUGE_VALF, -HUGE_VALF})
        {
            // Each bad value gets a new voice, so one case can't hide or cause a failure in the
            // next.
            VoiceProcessRig rig(1);
            rig.params().Quality = GetParam();
            // Routing the source to the output also checks that nothing after it holds on to the
            // bad value.
            rig.params().OutputSource1 = c.source;
            rig.run(0);
            rig.setLane(c.lane, bad);
            rig.run(0);
            rig.setLane(c.lane, 0.5f);
            std::vector<float> left;
            rig.render(0, 64 * 8, &left);
            // Even at 2x the remaining distance halves with each block, so 32 blocks leave far
            // less than the tolerance.
            EXPECT_NEAR(rig.source(0, c.source), 0.5f, 1e-4f)
                << "source " << c.source << " after " << bad;
            EXPECT_TRUE(
                std::all_of(left.end() - 64, left.end(), [](float x) { return std::isfinite(x); }))
                << "source " << c.source << " after " << bad;
        }
    }
}

// A jump of the volume between two calls is spread over the next call: the
// output of a still lane (0 Hz, raw -1) follows a ramp, not a step.
TEST(VoiceProcess, ControlsRampOverTheCallInsteadOfJumping)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    p.TuneModus[0] = 3;
    p.Tune[0] = 0.0f;
    std::vector<float> left;
    // A still lane gives a constant, which the DC blocker removes within this second. The output
    // starts from 0 when the volume jumps.
    rig.render(0, 48000, &left);
    EXPECT_NEAR(left.back(), 0.0f, 1e-5f);
    // The source goes from -0.5 to -1, and the blocker lets the change of -0.5 through. Spread
    // over 64 samples that is about 0.008 a sample, well inside the limit of 0.05; a step would
    // break it at once.
    p.Volume[0] = 100.0f;
    left.clear();
    rig.render(0, 64, &left);
    EXPECT_LT(std::fabs(left[0]), 0.05f);
    EXPECT_LT(left[63], -0.4f);
    for (size_t k = 1; k < left.size(); ++k)
        EXPECT_LT(std::fabs(left[k] - left[k - 1]), 0.05f) << k;
}

TEST(VoiceProcess, BadModulationRangesAreStoredBackAsZero)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    // Both sides of each limit are tried: 7 and 2 are the highest values kept, while 8 and 3
    // become 0 and are not clamped to the limit.
    const int32_t phaseRanges[4] = {8, -1, 7, 6};
    const int32_t freqRanges[4] = {3, -2, 2, 1};
    std::copy(phaseRanges, phaseRanges + 4, p.PhaseModRes);
    std::copy(freqRanges, freqRanges + 4, p.FreqModRes);
    rig.run(0);
    const int32_t phaseStored[4] = {0, 0, 7, 6};
    const int32_t freqStored[4] = {0, 0, 2, 1};
    for (int32_t L = 0; L < 4; ++L)
    {
        EXPECT_EQ(p.PhaseModRes[L], phaseStored[L]) << L;
        EXPECT_EQ(p.FreqModRes[L], freqStored[L]) << L;
    }
}

TEST(VoiceProcess, UtilitySourcesQuantiseSampleInvertAndRectify)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    p.Quantiser1 = 4.0f;
    p.Quantiser1Src = S::kLFO1Tri;
    p.SampleHoldSrc1 = S::kLFO2Tri;
    p.SampleHoldTrg1 = S::kLFO1Sqr;
    p.InverterSource1 = S::kCurrent;
    // Chained on the inverter: the constant 1 becomes -1 and the rectifier turns it back into 1.
    p.RectifierSource1 = S::kInverter1;
    rig.setLane(VoiceProcessRig::kLfoLane, 0.37f);
    rig.setLane(VoiceProcessRig::kLfoLane + 1, -1.0f);
    rig.setLane(VoiceProcessRig::kLfoLane + 4, 0.6f);
    rig.run(0);
    // With 4 steps per unit, 0.37 lies between 0.25 and 0.5 and lands on 0.25.
    EXPECT_EQ(rig.source(0, S::kQuantiser1), 0.25f);
    EXPECT_EQ(rig.source(0, S::kInverter1), -1.0f);
    EXPECT_EQ(rig.source(0, S::kRectifier1), 1.0f);
    // The trigger is still low, so nothing has been sampled although the input is at 0.6.
    EXPECT_EQ(rig.source(0, S::kSampleHold1), 0.0f);
    // From -1 to 1 is the rising edge that takes the sample. The trigger then stays high, so the
    // later change of the input has no effect.
    rig.setLane(VoiceProcessRig::kLfoLane + 1, 1.0f);
    rig.run(0);
    EXPECT_FLOAT_EQ(rig.source(0, S::kSampleHold1), 0.6f);
    rig.setLane(VoiceProcessRig::kLfoLane + 4, -0.3f);
    rig.run(0);
    EXPECT_FLOAT_EQ(rig.source(0, S::kSampleHold1), 0.6f); // no new rising edge
}

TEST(VoiceProcess, CatchPhaseHandsTheLastPhaseToTheNextVoice)
{
    VoiceProcessRig rig(2);
    Quintar_OscParams& p = rig.params();
    p.Phase[0] = 25.0f;
    p.PhaseReset[0] = 2;
    rig.run(0);
    const float phase = rig.voice(0).lanes.phase[0];
    const float caught = rig.rig.osc->getCatchPhase(0);
    // The value handed on is the phase plus the Phase offset of 25 percent, wrapped into one
    // cycle: 0.9 would give 0.15.
    EXPECT_NEAR(caught, std::fmod(phase + 0.25f, 1.0f), 1e-6f);
    rig.run(1);
    const float increment = rig.voice(1).lanes.increment[0];
    // The new voice starts at the caught phase and has moved on by one increment per sample by the
    // end of the chunk, so the 64 steps have to be added before comparing.
    EXPECT_NEAR(rig.voice(1).lanes.phase[0], std::fmod(caught + 64.0f * increment, 1.0f), 1e-4f);
}

TEST(VoiceProcess, TheLowpassFollowsTheCutoff)
{
    auto level = [](float cutoff, bool analytic)
    {
        VoiceProcessRig rig(1);
        Quintar_OscParams& p = rig.params();
        p.Input[0] = S::kOsc1;
        p.Cutoff[0] = cutoff;
        p.OutputSource1 = S::kLowpass1;
        if (analytic)
        {
            // chooseProcess() decides by the context's rate at the moment of the call, and a rate
            // of 0.5 makes it pick the analytic instance. The real rate is put back before
            // rendering, without choosing again.
            rig.context().setSampleRate(0.5);
            rig.chooseProcess();
            rig.context().setSampleRate(48000.0);
        }
        std::vector<float> left;
        rig.render(0, 19200, &left);
        return rms(left, 9600);
    };
    for (bool analytic : {false, true})
    {
        const float open = level(150.0f, analytic);
        // Makes sure the open filter passes the tone. With silence in both cases the ratio below
        // would say nothing.
        EXPECT_GT(open, 0.1f) << analytic;
        EXPECT_LT(level(30.0f, analytic), 0.1f * open) << analytic;
    }
}

TEST(VoiceProcess, TheAnalyticInstancePreShapesCutoffsAbove6Semitones)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    Quintar_CutoffRow* rows = Quintar_Osc::preShapeTable();
    // The rows are 6 semitones apart, so a cutoff of 30 falls on row 5 and maps to 6 * 5 + 10 =
    // 40. The shift of 10 makes it visible whether the table was used.
    for (int32_t i = 3; i <= 7; ++i)
        rows[i].mapped = 6.0f * i + 10.0f;
    rig.context().setSampleRate(0.5);
    rig.chooseProcess();
    rig.context().setSampleRate(48000.0);
    ASSERT_EQ(p.Uncalibrated, 1);
    p.Cutoff[0] = 3.0f;
    // 3 lies below the 6 semitones where the shaping starts and has to arrive unchanged.
    rig.run(0);
    EXPECT_FLOAT_EQ(Quintar_Osc::filterTrace().cutoff, 3.0f);
    p.Cutoff[0] = 30.0f;
    rig.run(0);
    // The cutoff ramps over a call, so the second call is the one that runs at the settled value.
    rig.run(0);
    EXPECT_NEAR(Quintar_Osc::filterTrace().cutoff, 40.0f, 1e-4f);
    EXPECT_NEAR(Quintar_Osc::filterTrace().note, 69.0f, 1e-4f);

    // Chosen again at 48 kHz, the voice takes the cutoff as it stands and gets its coefficient
    // from the table in the parameters.
    rig.chooseProcess();
    rig.run(0);
    rig.run(0);
    EXPECT_FLOAT_EQ(Quintar_Osc::filterTrace().cutoff, 30.0f);
    EXPECT_FLOAT_EQ(Quintar_Osc::filterTrace().coefficient,
                    Quintar_Osc::cutoffCoefficient(p.cutoffTable, 30.0f));
    qxr_test::OscRig identity(0);
}

TEST(VoiceProcess, ExtremeSettingsKeepTheOutputFinite)
{
    VoiceProcessRig rig(1);
    Quintar_OscParams& p = rig.params();
    for (int32_t L = 0; L < 4; ++L)
    {
        p.Input1[L] = S::kCurrent;
        p.Input2[L] = S::kCurrent;
        p.Input3[L] = S::kMultiple1;
        p.Input4[L] = S::kMultiple2;
        p.FreqModSrc[L] = S::kMultiple1;
        p.FreqModDepth[L] = 50.0f;
        p.FreqModRes[L] = 2;
        p.FractalType[L] = 2;
        p.FractalModSrc[L] = S::kMultiple2;
        p.FractalModDepth[L] = 5.0f;
        p.Input[L] = S::kMultiple1;
        p.InputB[L] = S::kMultiple2;
        p.InputGain[L] = 48.0f;
        p.Resonance[L] = 100.0f;
        p.ResCVSrc[L] = S::kMultiple1;
        p.ResModDepth[L] = 100.0f;
        p.FreqModSrc1[L] = S::kMultiple2;
        p.FreqModDepth1[L] = 150.0f;
    }
    p.OutputSource1 = S::kLowpass1;
    p.OutputSource1B = S::kHighpass1;
    p.OutputSource2 = S::kOsc1;
    p.OutputSource2B = S::kBP1;
    std::vector<float> left, right;
    rig.render(0, 48000, &left, &right);
    for (size_t k = 0; k < left.size(); ++k)
    {
        // The bound of 100 also catches a loop that runs away but hasn't overflowed yet. ASSERT
        // stops at the first such sample instead of reporting thousands.
        ASSERT_TRUE(std::isfinite(left[k]) && std::fabs(left[k]) < 100.0f) << k;
        ASSERT_TRUE(std::isfinite(right[k]) && std::fabs(right[k]) < 100.0f) << k;
    }
}

TEST(VoiceProcess, EightVoicesAllocateNothingWhileRendering)
{
    VoiceProcessRig rig(8);
    Quintar_OscParams& p = rig.params();
    p.Input[0] = S::kOsc1;
    p.OutputSource1 = S::kLowpass1;
    p.OutputSource2 = S::kSeq8;
    p.SeqGateTrigger = 1;
    float* values = rig.rig.osc->getStepValues();
    for (int32_t k = 0; k < 16; ++k)
        values[k] = (k % 2) ? 50.0f : -50.0f;
    // At this tempo the sequencer passes many steps in 200 calls, so step changes and their events
    // happen inside the counted stretch.
    rig.context().tempo = 2000.0;
    // Reserved before the counter exists, since growth of the recorder's list would otherwise be
    // counted as the voice's.
    rig.rig.recorder.received.reserve(100000); // the test's recorder, not the voice
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t call = 0; call < 200; ++call)
        {
            for (int32_t v = 0; v < 8; ++v)
                rig.run(v, 0, static_cast<uint32_t>(1 + call % 4));
            // Falls on calls 0, 50, 100 and 150 and restarts voices 0, 2, 4 and 6 while the others
            // play on.
            if (call % 50 == 0)
                rig.rig.osc->onGateEvent(call % 8, AM_GateEvent::kStart);
            rig.context().runningBlockCounter += 4;
        }
    }
    EXPECT_EQ(counter.count(), 0u);
    // Shows that events were in fact sent, so the zero above covers the sending too.
    EXPECT_GT(rig.rig.recorder.received.size(), 0u);
}

TEST(VoiceProcess, RefusesAPieceOutsideTheChunkAndARecordWithoutState)
{
    VoiceProcessRig rig(1);
    std::fill(rig.work.begin(), rig.work.end(), 99.0f);
    // Block 3 plus 2 blocks ends past the chunk's 4. The next two calls try a length of 0 and one
    // of 5.
    rig.run(0, 3, 2);
    rig.run(0, 0, 0);
    rig.run(0, 0, 5);
    // A zeroed record carries no voice state. The piece itself is valid here, so the missing state
    // alone has to make the call return.
    AM_RunRecord record{};
    uint32_t offset = 0, length = 4;
    rig.process(&offset, &length, &record, &rig.context());
    // The marker must survive in the whole work buffer: a refused call leaves the outputs as they
    // were and doesn't even clear them.
    for (float x : rig.work)
        EXPECT_EQ(x, 99.0f);
}

} // namespace
