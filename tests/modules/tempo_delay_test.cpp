// The tempo delay: its table and counter, tap times from the host tempo (and
// from unusable tempos), the wow, the echo positions of the three taps, the
// filtered feedback (finite at its top), a sample that is not finite, the
// dry path, the reset, a play start, chunking, the shortcut for silence at
// rest, the line in passes, and rendering without allocating.
#include "../ObjectLibrary/ModulatorRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_FloatMode.h"
#include "modules/Dorvik_Delay.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using Rig = qxr_test::ModuleRig<Dorvik_Delay>;
constexpr uint32_t kChunk = 64;

// Delay1 at 48 kHz and 120 bpm with the table's defaults; the tests then set
// what they measure. Input and output are the work buffer's channels 0 and 1.
// The rate is set after engaging, with a reset, as a host sets it.
struct DelayRig : Rig
{
    explicit DelayRig(double rateHz = 48000.0) : Rig(1, 1, "Delay1: Delay")
    {
        engage();
        owner.context.setSampleRate(rateHz);
        module->reset();
        for (int32_t i = 0; i < Dorvik_Delay::kParameterCount; ++i)
            *static_cast<float*>(module->getParameterPointer(i)) =
                module->getParameterInfo(i)->defaultValue;
        owner.context.tempo = 120.0;
    }
    Dorvik_DelayParams& params() { return *module->getDelayParams(); }
    Dorvik_DelayState& state() { return *module->getDelayState(); }
    // Only the taps under test, no wow, the filters open.
    void isolate(float side, float center, float feedback, float dry)
    {
        Dorvik_DelayParams& p = params();
        p.SVol = side;
        p.CVol = center;
        p.FeedB = feedback;
        p.Dry = dry;
        p.Wow = 0.0f;
        p.HP = 0.0f;
        p.LP = 100.0f;
    }
    // Runs whole chunks over the input (both channels), padded with silence
    // to `samples`; returns the left and right output.
    std::pair<std::vector<float>, std::vector<float>>
    render(const std::vector<float>& left, const std::vector<float>& right, size_t samples)
    {
        std::vector<float> outLeft(samples), outRight(samples);
        for (size_t start = 0; start < samples; start += kChunk)
        {
            for (uint32_t s = 0; s < kChunk; ++s)
            {
                owner.channel(0)[s] = start + s < left.size() ? left[start + s] : 0.0f;
                owner.channel(1)[s] = start + s < right.size() ? right[start + s] : 0.0f;
            }
            run(0, 0, 4);
            for (uint32_t s = 0; s < kChunk && start + s < samples; ++s)
            {
                outLeft[start + s] = owner.channel(0)[s];
                outRight[start + s] = owner.channel(1)[s];
            }
        }
        return {outLeft, outRight};
    }
    std::pair<std::vector<float>, std::vector<float>> impulse(size_t samples)
    {
        const std::vector<float> one{1.0f};
        return render(one, one, samples);
    }
};

size_t peakIndex(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, v.size());
    size_t best = from;
    for (size_t i = from; i < to; ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

double energy(const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return sum;
}

std::vector<float> noise(size_t samples, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> v(samples);
    for (float& x : v)
        x = distribution(generator);
    return v;
}

TEST(TempoDelay, TableCountsAndCounter)
{
    const int32_t before = Dorvik_Delay::liveCount();
    {
        DelayRig rig;
        EXPECT_EQ(Dorvik_Delay::liveCount(), before + 1);
        Dorvik_Delay& delay = *rig.module;
        EXPECT_EQ(delay.getParameterCount(), 11);
        EXPECT_EQ(delay.getChannels(), 2);
        EXPECT_EQ(delay.getModulationOutputs(), 0);
        EXPECT_EQ(delay.getKind() & 0x1000010u, 0x1000010u);
        const struct
        {
            const char* shortName;
            const char* longName;
            float minValue, maxValue, defaultValue;
        } rows[] = {
            {"LDel", "Left Delay", 1, 16, 2},  {"CDel", "Center Delay", 1, 16, 4},
            {"RDel", "Right Delay", 1, 16, 4}, {"SVol", "Side Vol", 0, 100, 20},
            {"CVol", "Center Vol", 0, 100, 0}, {"FeedB", "Feedback", 0, 100, 25},
            {"HP", "HP", 0, 100, 0},           {"LP", "LP", 0, 100, 100},
            {"Dry", "Dry", 0, 100, 100},       {"Wow", "Wow", 0, 100, 50},
            {"Difus", "Diffuse", 0, 100, 0},
        };
        for (int32_t i = 0; i < 11; ++i)
        {
            SCOPED_TRACE(i);
            const ParamInfo* info = delay.getParameterInfo(i);
            ASSERT_NE(info, nullptr);
            EXPECT_STREQ(info->shortName, rows[i].shortName);
            EXPECT_STREQ(info->longName, rows[i].longName);
            EXPECT_STREQ(info->unitText, "");
            EXPECT_EQ(info->type, AM_ParamType::kFloat);
            EXPECT_EQ(info->flags, 0xfu);
            EXPECT_EQ(info->minValue, rows[i].minValue);
            EXPECT_EQ(info->maxValue, rows[i].maxValue);
            EXPECT_EQ(info->defaultValue, rows[i].defaultValue);
            EXPECT_EQ(delay.getParameterPointer(i), delay.getParameterBlock() + i);
        }
        EXPECT_EQ(delay.getParameterInfo(11), nullptr);
        EXPECT_EQ(delay.getParameterPointer(11), nullptr);
        EXPECT_EQ(delay.getParameterPointer(-1), nullptr);
        EXPECT_EQ(delay.getRing().mask, 262143u);
        EXPECT_NE(delay.getRing().samples, nullptr);
    }
    EXPECT_EQ(Dorvik_Delay::liveCount(), before);
}

TEST(TempoDelay, SixteenthNoteInDoubledRateSamples)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float sampleRate;
        double tempo;
        float expected;
    } cases[] = {
        {48000.0f, 120.0, 12000.0f},
        {48000.0f, 60.0, 24000.0f},
        {44100.0f, 120.0, 11025.0f},
        {96000.0f, 150.0, 19200.0f},
        {48000.0f, 0.0, inf},
        {48000.0f, -90.0, inf},
        {48000.0f, std::numeric_limits<double>::quiet_NaN(), inf},
        {48000.0f, std::numeric_limits<double>::infinity(), inf},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dorvik_Delay::sixteenthSamples(c.sampleRate, c.tempo), c.expected)
            << c.sampleRate << " Hz, " << c.tempo << " bpm";

    const struct
    {
        float value;
        float expected;
    } taps[] = {{24000.0f, 24000.0f}, {384000.0f, 262143.0f}, {inf, 262143.0f},
                {NAN, 262143.0f},     {0.25f, 1.0f},          {-inf, 1.0f}};
    for (const auto& t : taps)
        EXPECT_EQ(Dorvik_Delay::clampTap(t.value), t.expected) << t.value;
}

TEST(TempoDelay, FeedbackFilterCoefficients)
{
    const float sampleTime = 1.0f / 48000.0f;
    EXPECT_EQ(Dorvik_Delay::lowPassCoefficient(100.0f, sampleTime), 0.0f) << "fully open";
    float previous = 1.0f;
    for (const float lp : {0.0f, 25.0f, 50.0f, 75.0f, 80.0f, 95.0f})
    {
        const float a = Dorvik_Delay::lowPassCoefficient(lp, sampleTime);
        EXPECT_GT(a, 0.0f) << lp;
        EXPECT_LT(a, previous) << "a lower LP filters more: " << lp;
        previous = a;
    }
    // Above 75 the pole shrinks linearly to 0 at 100.
    const float pole = Dorvik_Delay::lowPassCoefficient(76.0f, sampleTime);
    EXPECT_NEAR(Dorvik_Delay::lowPassCoefficient(88.0f, sampleTime) / pole, 0.5f, 0.15f);

    EXPECT_EQ(Dorvik_Delay::highPassCornerHz(0.0f), 10.0f) << "HP 0 sits on the 10 Hz floor";
    EXPECT_NEAR(Dorvik_Delay::highPassCornerHz(25.0f), 32.9f, 0.3f);
    EXPECT_NEAR(Dorvik_Delay::highPassCornerHz(100.0f), 1174.7f, 2.0f);
    EXPECT_EQ(Dorvik_Delay::highPassCornerHz(NAN), 10.0f);
    float inputFactor = 0.0f;
    float feedbackFactor = 0.0f;
    Dorvik_Delay::highPassCoefficients(0.0f, 48000.0f, &inputFactor, &feedbackFactor);
    EXPECT_NEAR(inputFactor, 96000.0f / (96000.0f + 62.83185f), 1e-6f);
    EXPECT_NEAR(feedbackFactor, (96000.0f - 62.83185f) / (96000.0f + 62.83185f), 1e-6f);
}

// The taps' glide in one integer add must give the bits of the float adds
// one at a time wherever it serves, and leave the time alone where it does
// not: ties in the last place, sums leaving the power-of-two range (or
// touching its ends), zeros, denormals, infinities and NaN.
TEST(TempoDelay, RepeatedAddGivesTheBitsOfTheAddsOneAtATime)
{
    const auto stepped = [](float time, float step, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            time += step;
        return time;
    };
    const auto check = [&](float time, float step, int32_t count)
    {
        float closed = time;
        const bool served = Dorvik_Delay::addRepeatedly(closed, step, count);
        if (served)
            EXPECT_EQ(std::bit_cast<uint32_t>(closed),
                      std::bit_cast<uint32_t>(stepped(time, step, count)))
                << time << " + " << step << " x " << count;
        else
            EXPECT_EQ(std::bit_cast<uint32_t>(closed), std::bit_cast<uint32_t>(time));
        return served;
    };
    const float unit = std::ldexp(1.0f, -11); // the last place of times in 4096 .. 8192
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        float time;
        float step;
        int32_t count;
        bool served;
    };
    const Case cases[] = {
        {6000.3f, 0.0123f, 128, true},
        {6000.3f, -0.0123f, 128, true},
        {6000.3f, 0.0f, 128, true},
        {6000.3f, -0.0f, 7, true},
        {6000.3f, 0.2f * unit, 128, true},
        {4096.0f, 0.5f * unit, 5, false},
        {5000.0f, 0.5f * unit, 5, false},
        {5000.0f, 1.5f * unit, 5, false},
        {4096.0f, -0.2f * unit, 3, false},
        {4096.0f + unit, -0.2f * unit, 3, true},
        {8191.0f, 0.01f, 128, false},
        {8192.0f - unit, 0.2f * unit, 2, false},
        {6000.3f, tiny, 4, false},
        {6000.3f, 1.0e30f, 4, false},
        {inf, 0.01f, 4, false},
        {NAN, 0.01f, 4, false},
        {-6000.3f, 0.01f, 4, false},
        {0.0f, 0.01f, 4, false},
        {6000.3f, 0.0123f, 0, true},
        {1.0f, 1.0e-3f, 100, true},
        {262143.0f, -0.37f, 128, true},
        {3.5f, 0.5f, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(c.time, c.step, c.count), c.served)
            << c.time << " + " << c.step << " x " << c.count;

    // Glides as the wow makes them: times anywhere on the line, steps of a
    // chunk's glide towards a nearby target, and steps of every size.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> position(1.0f, 262143.0f);
    std::uniform_real_distribution<float> offset(-300.0f, 300.0f);
    std::uniform_int_distribution<int32_t> exponent(-40, 10);
    int32_t served = 0;
    constexpr int32_t kGlides = 20000;
    for (int32_t i = 0; i < kGlides; ++i)
    {
        const float time = position(rng);
        const int32_t count = 1 + static_cast<int32_t>(rng() % 128);
        const float glide = (std::max(1.0f, time + offset(rng)) - time) / static_cast<float>(count);
        served += check(time, glide, count) ? 1 : 0;
        const float any = std::ldexp(offset(rng) / 300.0f, exponent(rng));
        check(time, any, count);
    }
    EXPECT_GT(served, kGlides * 9 / 10) << "the closed form should serve ordinary glides";
}

// The process keeps the filters' factors between calls: they must follow
// every change of LP, HP and the sample rate.
TEST(TempoDelay, FeedbackFiltersFollowTheirSettings)
{
    DelayRig rig;
    const struct
    {
        float lp, hp;
        double rate;
    } steps[] = {{100, 0, 48000}, {40, 0, 48000},  {40, 70, 48000}, {40, 70, 96000},
                 {40, 70, 96000}, {0, 100, 44100}, {100, 0, 44100}};
    for (const auto& step : steps)
    {
        rig.params().LP = step.lp;
        rig.params().HP = step.hp;
        rig.owner.context.setSampleRate(step.rate);
        std::fill(rig.owner.channel(0), rig.owner.channel(0) + kChunk, 0.25f);
        rig.run(0, 0, 4);
        const AM_ProcessContext& context = rig.owner.context;
        float inputFactor = 0.0f;
        float feedbackFactor = 0.0f;
        Dorvik_Delay::highPassCoefficients(step.hp, context.sampleRate, &inputFactor,
                                           &feedbackFactor);
        const Dorvik_DelayFilters& filters = rig.state().filters;
        EXPECT_EQ(filters.lowPass,
                  Dorvik_Delay::lowPassCoefficient(step.lp, context.sampleRateInverse))
            << step.lp << " at " << step.rate;
        EXPECT_EQ(filters.highPassInput, inputFactor) << step.hp << " at " << step.rate;
        EXPECT_EQ(filters.highPassFeedback, feedbackFactor) << step.hp << " at " << step.rate;
    }
}

// At 120 bpm and 48 kHz a sixteenth is 12000 doubled-rate samples: LDel 2
// puts the left echo 250 ms (12000 samples) after the dry signal, RDel 4 the
// right echo 500 ms after it.
TEST(TempoDelay, TapsEchoAfterTheirSixteenths)
{
    DelayRig dryRig;
    dryRig.isolate(0.0f, 0.0f, 0.0f, 100.0f);
    const size_t dryPeak = peakIndex(dryRig.impulse(256).first);
    EXPECT_LT(dryPeak, 8u) << "the resampling filters delay by a few samples only";

    DelayRig rig;
    rig.isolate(100.0f, 0.0f, 0.0f, 0.0f);
    rig.params().LDel = 2.0f;
    rig.params().RDel = 4.0f;
    const auto [left, right] = rig.impulse(26000);
    EXPECT_LT(energy(left, 0, 11900), 1e-12) << "no dry signal, nothing before the echo";
    EXPECT_NEAR(static_cast<double>(peakIndex(left)), static_cast<double>(dryPeak + 12000), 1.0);
    EXPECT_NEAR(static_cast<double>(peakIndex(right)), static_cast<double>(dryPeak + 24000), 1.0);
    EXPECT_LT(energy(right, 0, 23900), 1e-12);
    EXPECT_EQ(rig.state().tapTimes[Dorvik_Delay::kLeftTap], 24000.0f);
    EXPECT_EQ(rig.state().tapTimes[Dorvik_Delay::kRightTap], 48000.0f);
}

TEST(TempoDelay, LongTapsClampToTheLine)
{
    DelayRig rig;
    rig.params().Wow = 0.0f;
    rig.params().CDel = 16.0f;
    rig.owner.context.tempo = 60.0;
    rig.render({}, {}, kChunk);
    EXPECT_EQ(rig.state().tapTimes[Dorvik_Delay::kCenterTap], 262143.0f);
    EXPECT_EQ(rig.state().tapTimes[Dorvik_Delay::kLeftTap], 48000.0f);
}

// A tempo of 0 makes the sixteenth infinite; tempos that are negative, not
// finite or no number are treated the same way: the taps sit at the end of the line and
// the output stays finite.
TEST(TempoDelay, UnusableTempoPutsTapsAtTheLimit)
{
    for (const double tempo : {0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(tempo);
        DelayRig rig;
        rig.owner.context.tempo = tempo;
        rig.params().FeedB = 90.0f;
        rig.params().CVol = 100.0f;
        const std::vector<float> input = noise(4096, 7);
        const auto [left, right] = rig.render(input, input, 8192);
        for (const float t : rig.state().tapTimes)
            EXPECT_EQ(t, 262143.0f);
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
    }
}

TEST(TempoDelay, WowModulatesTapTimes)
{
    DelayRig steady;
    steady.params().Wow = 0.0f;
    DelayRig moving;
    moving.params().Wow = 100.0f; // w = 0.5: +-75 samples on the side taps
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int32_t c = 0; c < 500; ++c)
    {
        steady.render({}, {}, kChunk);
        moving.render({}, {}, kChunk);
        ASSERT_EQ(steady.state().tapTimes[Dorvik_Delay::kLeftTap], 24000.0f);
        const float t = moving.state().tapTimes[Dorvik_Delay::kLeftTap];
        lowest = std::min(lowest, t);
        highest = std::max(highest, t);
    }
    EXPECT_GE(lowest, 24000.0f - 75.01f);
    EXPECT_LE(highest, 24000.0f + 75.01f);
    EXPECT_GT(highest - lowest, 140.0f) << "a whole wow cycle in 500 chunks";
    EXPECT_GE(moving.state().wowPhase, 0.0f);
    EXPECT_LT(moving.state().wowPhase, 1.0f);
}

// The wow's depth was a count of doubled-rate samples: at 96 kHz the taps
// swung by half the time, at 192 kHz by a quarter, and the wobble went flat.
TEST(TempoDelay, TheWowSwingsTheTapsByTheSameTimeAtEveryRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        DelayRig rig(rate);
        rig.params().Wow = 100.0f;
        float lowest = 1e9f;
        float highest = -1e9f;
        // A whole wow cycle (0.625 s) and some.
        const auto chunks = static_cast<int32_t>(rate * 0.7 / kChunk);
        for (int32_t c = 0; c < chunks; ++c)
        {
            rig.render({}, {}, kChunk);
            const float t = rig.state().tapTimes[Dorvik_Delay::kLeftTap];
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
        }
        // +-75 doubled-rate samples at 48 kHz: 1.5625 ms from end to end.
        const double swingMs = (highest - lowest) / (2.0 * rate) * 1000.0;
        EXPECT_NEAR(swingMs, 1.5625, 0.03);
    }
}

TEST(TempoDelay, FeedbackRepeatsTheCenterTap)
{
    const auto run = [](float feedback)
    {
        DelayRig rig;
        rig.isolate(0.0f, 100.0f, feedback, 0.0f);
        rig.params().CDel = 1.0f; // 6000 samples
        return rig.impulse(20000).first;
    };
    const std::vector<float> repeats = run(50.0f);
    const size_t first = peakIndex(repeats, 5000, 8000);
    const size_t second = peakIndex(repeats, 11000, 14000);
    const size_t third = peakIndex(repeats, 17000, 20000);
    EXPECT_NEAR(static_cast<double>(second - first), 6000.0, 1.0);
    EXPECT_NEAR(static_cast<double>(third - second), 6000.0, 1.0);
    // Each pass takes 12001 doubled-rate samples, half a sample more than
    // the sixteenth, so peaks fall between samples; the energy of a repeat
    // does not depend on where, and each repeat has a quarter of it.
    const double e1 = energy(repeats, 5000, 8000);
    EXPECT_NEAR(energy(repeats, 11000, 14000) / e1, 0.25, 0.005);
    EXPECT_NEAR(energy(repeats, 17000, 20000) / e1, 0.0625, 0.002);

    const std::vector<float> single = run(0.0f);
    EXPECT_GT(energy(single, 5000, 8000), 0.01);
    EXPECT_LT(energy(single, 11000, 20000), 1e-12) << "FeedB 0: one echo only";
}

// Every level and the feedback at their top, the filters open and the
// shortest loop: five seconds of full-scale noise, or of a square wave that
// the loop repeats in step, build the echoes up at most by the input's level
// on each of the 40 passes (a loop gain above 1 would grow them without
// bound, to infinity and NaN), and the tail after them stays finite.
TEST(TempoDelay, FullFeedbackUnderFullScaleInputStaysFinite)
{
    std::vector<float> square(5 * 48000);
    for (size_t s = 0; s < square.size(); ++s)
        square[s] = (s / 48) % 2 == 0 ? 1.0f : -1.0f;
    for (const std::vector<float>& input : {noise(5 * 48000, 11), square})
    {
        DelayRig rig;
        rig.isolate(100.0f, 100.0f, 100.0f, 100.0f);
        rig.params().CDel = 1.0f;
        const auto [left, right] = rig.render(input, input, input.size() + 48000);
        float largest = 0.0f;
        for (size_t s = 0; s < left.size(); ++s)
        {
            ASSERT_TRUE(std::isfinite(left[s]) && std::isfinite(right[s])) << "sample " << s;
            largest = std::max({largest, std::fabs(left[s]), std::fabs(right[s])});
        }
        EXPECT_LT(largest, 100.0f);
        for (const float z : {rig.state().lowPassState, rig.state().highPassOutput})
            EXPECT_TRUE(std::isfinite(z));
    }
}

// A sample that is no number or infinite (a voice's filter that broke
// down for a moment) entered every state of the delay and stayed there: the
// resampling filters and the feedback path gave NaN for good, which the
// engine silences, so the instance fell silent until the host reset it. The
// delay now starts again from silence at its next call.
TEST(TempoDelay, ASampleThatIsNotFiniteSilencesOnlyItsOwnCall)
{
    const AM_STD::FlushDenormalsScope flush;
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f})
    {
        SCOPED_TRACE(bad);
        DelayRig rig;
        rig.params().FeedB = 60.0f;
        rig.params().CVol = 50.0f;
        rig.params().LDel = 1.0f;
        std::vector<float> input = noise(3 * 48000, 21);
        const size_t at = 24000 + 5; // inside the chunk from 24000
        input[at] = bad;
        const auto [left, right] = rig.render(input, input, input.size());
        const size_t next = (at / kChunk + 1) * kChunk;
        size_t broken = 0;
        for (size_t s = next; s < left.size(); ++s)
            broken += std::isfinite(left[s]) && std::isfinite(right[s]) ? 0 : 1;
        EXPECT_EQ(broken, 0u) << "samples not finite after the bad sample's call";
        // The dry signal and the echoes come back: a second after the bad
        // sample the output is as loud as the same input's without it.
        DelayRig clean;
        clean.params() = rig.params();
        input[at] = 0.0f;
        const std::vector<float> cleanLeft = clean.render(input, input, input.size()).first;
        const size_t from = at + 48000;
        EXPECT_NEAR(energy(left, from, left.size()) / energy(cleanLeft, from, cleanLeft.size()),
                    1.0, 0.1);
    }
}

// FeedB 0, CVol 0 and SVol 0 leave the dry signal, scaled by Dry.
TEST(TempoDelay, DryPathScalesByDry)
{
    std::vector<float> sine(4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / 48000.0f);
    DelayRig full;
    full.isolate(0.0f, 0.0f, 0.0f, 100.0f);
    DelayRig part;
    part.isolate(0.0f, 0.0f, 0.0f, 60.0f);
    const auto [fullLeft, fullRight] = full.render(sine, sine, sine.size());
    const auto [partLeft, partRight] = part.render(sine, sine, sine.size());
    const double inputEnergy = energy(sine, 480, 4800);
    EXPECT_NEAR(energy(fullLeft, 480, 4800) / inputEnergy, 1.0, 0.03);
    EXPECT_NEAR(energy(fullRight, 480, 4800) / inputEnergy, 1.0, 0.03);
    for (size_t i = 0; i < sine.size(); ++i)
        ASSERT_NEAR(partLeft[i], 0.6f * fullLeft[i], 1e-5f) << i;
}

TEST(TempoDelay, ResetStartsFromSilence)
{
    DelayRig rig;
    rig.params().FeedB = 80.0f;
    rig.params().CVol = 50.0f;
    rig.params().SVol = 50.0f;
    rig.params().LDel = 1.0f;
    const std::vector<float> input = noise(24000, 3);
    rig.render(input, input, input.size());

    // Without a reset the line still sounds.
    DelayRig echoing;
    echoing.params() = rig.params();
    echoing.render(input, input, input.size());
    EXPECT_GT(energy(echoing.render({}, {}, 24000).first, 0, 24000), 1.0);

    // The line knows it holds sound, so the reset clears it; a line that
    // only ever held +0 is left as it is.
    const Dorvik_DelayRing& line = rig.module->getRing();
    EXPECT_FALSE(line.clear);
    rig.module->reset();
    EXPECT_EQ(rig.state().resetFlag, 1u);
    const auto [left, right] = rig.render({}, {}, 48000);
    EXPECT_EQ(rig.state().resetFlag, 0u);
    EXPECT_EQ(energy(left, 0, left.size()), 0.0);
    EXPECT_EQ(energy(right, 0, right.size()), 0.0);
    EXPECT_EQ(rig.state().lowPassState, 0.0f);
    EXPECT_TRUE(line.clear);
    EXPECT_TRUE(std::all_of(line.samples, line.samples + Dorvik_DelayRing::kSamples,
                            [](float x) { return std::bit_cast<uint32_t>(x) == 0u; }));

    DelayRig quiet;
    quiet.render({}, {}, 4800);
    EXPECT_TRUE(quiet.module->getRing().clear);
}

// A render that starts with the host's playing at one song position gives
// the same samples however long the delay ran before (a bounce is
// repeatable): the wow starts from the position and the taps on their
// targets.
TEST(TempoDelay, APlayStartGivesTheSameSamplesWhateverRanBefore)
{
    const std::vector<float> input = noise(48000, 5);
    std::vector<float> first;
    for (int standing : {1560, 1820})
    {
        DelayRig rig;
        rig.params().LDel = 3.0f;
        rig.params().CVol = 10.0f;
        rig.params().FeedB = 35.0f;
        rig.render({}, {}, kChunk * static_cast<size_t>(standing));
        // A host's short block just before it starts.
        rig.run(0, 0, 1);
        // The host starts, as the adapters tell it: the flag and its count.
        rig.owner.context.hostPlaying = 1;
        ++rig.owner.context.hostPlayStarts;
        rig.owner.context.currentQuarter = 0.0;
        const std::vector<float> left = rig.render(input, input, input.size()).first;
        if (first.empty())
        {
            first = left;
            EXPECT_GT(energy(left, 18000, 24000), 1.0);
            continue;
        }
        size_t part = left.size();
        for (size_t i = 0; i < left.size() && part == left.size(); ++i)
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
            part = std::memcmp(&left[i], &first[i], sizeof(float)) != 0 ? i : part;
        EXPECT_EQ(part, left.size()) << "the renders part at sample " << part;
    }
}

TEST(TempoDelay, ChunkingLeavesSteadyOutputUnchanged)
{
    DelayRig whole;
    DelayRig blocks;
    for (DelayRig* r : {&whole, &blocks})
    {
        r->params().Wow = 0.0f;
        r->params().LDel = 1.0f;
        r->params().CVol = 40.0f;
    }
    const std::vector<float> left = noise(16000, 11);
    const std::vector<float> right = noise(16000, 12);
    for (size_t start = 0; start < left.size(); start += kChunk)
    {
        for (DelayRig* r : {&whole, &blocks})
            for (uint32_t s = 0; s < kChunk; ++s)
            {
                r->owner.channel(0)[s] = left[start + s];
                r->owner.channel(1)[s] = right[start + s];
            }
        whole.run(0, 0, 4);
        for (uint32_t b = 0; b < 4; ++b)
            blocks.run(0, b, 1);
        for (uint32_t c : {0u, 1u})
            for (uint32_t s = 0; s < kChunk; ++s)
                ASSERT_FLOAT_EQ(blocks.owner.channel(c)[s], whole.owner.channel(c)[s])
                    << "sample " << start + s << " channel " << c;
    }
}

// Silence into a delay at rest takes a shortcut; it must leave the bits of
// the full computation: before the first sound, and again once the tail of
// a burst has died away (flushed to zero) and the line is +0 through.
void expectSilenceAtRestGivesTheFullBits(double rateHz)
{
    const AM_STD::FlushDenormalsScope flush;
    DelayRig shortcut(rateHz);
    DelayRig full(rateHz);
    const uint32_t length = shortcut.module->getRing().length();
    ASSERT_EQ(length, Dorvik_Delay::lineSamplesForRate(rateHz));
    for (DelayRig* r : {&shortcut, &full})
    {
        r->params().FeedB = 0.0f;
        r->params().CVol = 40.0f;
    }
    const std::vector<float> burst = noise(40 * static_cast<size_t>(kChunk), 21);
    const auto chunkAt = [&](int32_t chunk)
    {
        const auto at = static_cast<size_t>(chunk - 100) * kChunk;
        return chunk >= 100 && chunk < 140 ? burst.data() + at : nullptr;
    };
    bool restedAgain = false;
    // Long enough for the tail to leave the whole line.
    const auto chunks = static_cast<int32_t>(4200 * (length / Dorvik_DelayRing::kSamples));
    for (int32_t chunk = 0; chunk < chunks; ++chunk)
    {
        const float* in = chunkAt(chunk);
        for (DelayRig* r : {&shortcut, &full})
            for (uint32_t c : {0u, 1u})
                for (uint32_t s = 0; s < kChunk; ++s)
                    r->owner.channel(c)[s] = in ? in[s] * (c ? -0.5f : 1.0f) : 0.0f;
        Dorvik_Delay::setRestShortcut(true);
        shortcut.run(0, 0, 1 + static_cast<uint32_t>(chunk % 4));
        Dorvik_Delay::setRestShortcut(false);
        full.run(0, 0, 1 + static_cast<uint32_t>(chunk % 4));
        for (uint32_t c : {0u, 1u})
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
            ASSERT_EQ(std::memcmp(shortcut.owner.channel(c), full.owner.channel(c),
                                  sizeof(float) * kChunk),
                      0)
                << "chunk " << chunk << " channel " << c;
        restedAgain = restedAgain || (chunk > 140 && shortcut.state().silentWrites == length);
    }
    Dorvik_Delay::setRestShortcut(true);
    EXPECT_TRUE(restedAgain) << "the tail never died away: the test saw no shortcut after it";
    const Dorvik_DelayState& a = shortcut.state();
    const Dorvik_DelayState& b = full.state();
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
    EXPECT_EQ(std::memcmp(a.tapTimes, b.tapTimes, sizeof a.tapTimes), 0);
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
    EXPECT_EQ(std::memcmp(&a.wowPhase, &b.wowPhase, sizeof a.wowPhase), 0);
    EXPECT_EQ(a.silentWrites, b.silentWrites);
    const Dorvik_DelayRing& lineA = shortcut.module->getRing();
    const Dorvik_DelayRing& lineB = full.module->getRing();
    EXPECT_EQ(lineA.writePosition, lineB.writePosition);
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
    EXPECT_EQ(std::memcmp(lineA.samples, lineB.samples, sizeof(float) * length), 0);
}

// At 48 kHz and on the line four times as long at 192 kHz.
TEST(TempoDelay, SilenceAtRestGivesTheBitsOfTheFullComputation)
{
    for (const double rate : {48000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        expectSilenceAtRestGivesTheFullBits(rate);
    }
}

// The line taken in passes (taps, mix, then the feedback filters) must give
// the bits of its single loop: taps gliding across whole samples and jumping
// to new times, tap times too short or too long for the passes (the single
// loop then serves), the ring wrapping around (past 2048 chunks), short
// chunks, the low-pass fully open (its shortcut) with -0 inputs and, near the
// end, values so large that they overflow, and the silence that follows. A
// longer line (a higher rate) first runs ordinary chunks for as long again
// as its extra length, so that it wraps around too.
void expectLineInPassesGivesTheSingleLoopBits(double rateHz)
{
    const AM_STD::FlushDenormalsScope flush;
    DelayRig passes(rateHz);
    DelayRig single(rateHz);
    const uint32_t length = passes.module->getRing().length();
    ASSERT_EQ(length, Dorvik_Delay::lineSamplesForRate(rateHz));
    const auto lead = static_cast<int32_t>(4096 * (length / Dorvik_DelayRing::kSamples - 1));
    const std::vector<float> input = noise(static_cast<size_t>(kChunk) * 64, 33);
    std::mt19937 rng(7);
    for (int32_t k = 0; k < lead + 2600; ++k)
    {
        const int32_t chunk = k < lead ? k % 2200 : k - lead;
        if (chunk % 37 == 0)
        {
            // Mostly ordinary tempos; now and then one whose sixteenth is
            // shorter than a chunk, or none (taps at the line's limit).
            // From chunk 2220 on (the huge values): the open low-pass and taps
            // the passes serve.
            const uint32_t pick = chunk >= 2220 ? 2 : rng() % 10;
            const double tempo = pick == 0 ? 30000.0 : pick == 1 ? 0.0 : 60.0 + rng() % 180;
            const float left = 1.0f + static_cast<float>(rng() % 16);
            const float wow = static_cast<float>(rng() % 101);
            const float hp = static_cast<float>(rng() % 101);
            const float lp = chunk >= 2220 || rng() % 2 ? 100.0f : static_cast<float>(rng() % 101);
            const float feedback = rng() % 3 ? 60.0f : 0.0f;
            for (DelayRig* r : {&passes, &single})
            {
                r->owner.context.tempo = tempo;
                r->params().LDel = left;
                r->params().CDel = 1.0f + static_cast<float>(chunk % 16);
                r->params().Wow = wow;
                r->params().HP = hp;
                r->params().LP = lp;
                r->params().CVol = 40.0f;
                r->params().FeedB = feedback;
            }
        }
        const bool sound = chunk < 2300;
        const bool negativeZeros = chunk % 200 >= 120;
        const bool huge = chunk >= 2250 && chunk % 10 == 0;
        const size_t at = static_cast<size_t>(chunk % 64) * kChunk;
        const auto value = [&](uint32_t c, uint32_t s)
        {
            if (!sound || negativeZeros)
                return sound ? -0.0f : 0.0f;
            return huge ? input[at + s] * 3.0e38f : input[at + s] * (c ? -0.5f : 1.0f);
        };
        for (DelayRig* r : {&passes, &single})
            for (uint32_t c : {0u, 1u})
                for (uint32_t s = 0; s < kChunk; ++s)
                    r->owner.channel(c)[s] = value(c, s);
        const uint32_t blocks = 1 + static_cast<uint32_t>(chunk % 4);
        Dorvik_Delay::setLinePasses(true);
        passes.run(0, 0, blocks);
        Dorvik_Delay::setLinePasses(false);
        single.run(0, 0, blocks);
        Dorvik_Delay::setLinePasses(true);
        for (uint32_t c : {0u, 1u})
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
            ASSERT_EQ(std::memcmp(passes.owner.channel(c), single.owner.channel(c),
                                  sizeof(float) * kChunk),
                      0)
                << "chunk " << chunk << " channel " << c;
        // The filters' state bit for bit (a -0 there would differ only here).
        const Dorvik_DelayState& a = passes.state();
        const Dorvik_DelayState& b = single.state();
        ASSERT_EQ(std::bit_cast<uint32_t>(a.lowPassState), std::bit_cast<uint32_t>(b.lowPassState))
            << "chunk " << chunk;
        ASSERT_EQ(std::bit_cast<uint32_t>(a.highPassInput),
                  std::bit_cast<uint32_t>(b.highPassInput))
            << "chunk " << chunk;
        ASSERT_EQ(std::bit_cast<uint32_t>(a.highPassOutput),
                  std::bit_cast<uint32_t>(b.highPassOutput))
            << "chunk " << chunk;
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        ASSERT_EQ(std::memcmp(&a.upsampler, &b.upsampler, sizeof a.upsampler), 0)
            << "chunk " << chunk;
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        ASSERT_EQ(std::memcmp(&a.decimator, &b.decimator, sizeof a.decimator), 0)
            << "chunk " << chunk;
    }
    const Dorvik_DelayState& a = passes.state();
    const Dorvik_DelayState& b = single.state();
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
    EXPECT_EQ(std::memcmp(a.tapTimes, b.tapTimes, sizeof a.tapTimes), 0);
    EXPECT_EQ(a.silentWrites, b.silentWrites);
    const Dorvik_DelayRing& lineA = passes.module->getRing();
    const Dorvik_DelayRing& lineB = single.module->getRing();
    EXPECT_EQ(lineA.writePosition, lineB.writePosition);
    EXPECT_EQ(lineA.clear, lineB.clear);
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
    EXPECT_EQ(std::memcmp(lineA.samples, lineB.samples, sizeof(float) * length), 0);
}

// At 48 kHz and on the line four times as long at 192 kHz.
TEST(TempoDelay, LineInPassesGivesTheBitsOfTheSingleLoop)
{
    for (const double rate : {48000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        expectLineInPassesGivesTheSingleLoopBits(rate);
    }
}

TEST(TempoDelay, WithoutDelayLinePassesDrySignal)
{
    qxr_test::ModulatorOwner owner;
    Dorvik_Delay bare(&owner, "Delay1: Delay");
    bare.reset(); // no memory, no line: nothing to do
    alignas(16) Dorvik_DelayState state{};
    Dorvik_DelayParams params{2, 4, 4, 100, 100, 100, 0, 100, 50, 0, 0};
    AM_RunRecord record{};
    record.state = reinterpret_cast<float*>(&state);
    record.parameters = reinterpret_cast<float*>(&params);
    record.module = &bare;
    AM_ProcessFunction process = bare.getProcessFunction(&owner.context);
    uint32_t first = 0;
    uint32_t count = 4;
    for (int32_t c = 0; c < 20; ++c)
    {
        std::fill(owner.channel(0), owner.channel(0) + kChunk, 1.0f);
        std::fill(owner.channel(1), owner.channel(1) + kChunk, 1.0f);
        process(&first, &count, &record, &owner.context);
    }
    EXPECT_NEAR(owner.channel(0)[63], 0.5f, 1e-3f) << "the dry half of a settled DC input";
}

TEST(TempoDelay, RendersWithoutAllocating)
{
    DelayRig rig;
    rig.params().CVol = 30.0f;
    const std::vector<float> input = noise(kChunk, 5);
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t round = 0; round < 600; ++round)
        {
            rig.owner.context.tempo = round % 50 == 0 ? 0.0 : 60.0 + round % 120;
            rig.params().LDel = 1.0f + static_cast<float>(round % 16);
            rig.params().HP = static_cast<float>(round % 101);
            rig.params().LP = static_cast<float>(100 - round % 101);
            if (round % 97 == 0)
                rig.module->reset(); // as a bypass fade does on the audio thread
            std::copy(input.begin(), input.end(), rig.owner.channel(0));
            std::copy(input.begin(), input.end(), rig.owner.channel(1));
            rig.run(0, 0, 1 + static_cast<uint32_t>(round % 4));
        }
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
