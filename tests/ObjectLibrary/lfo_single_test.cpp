// The single-output LFO: its two parameter tables and value names, the
// choice of process function by variant, the eight waveforms in the
// per-tick, vector and smoothed functions (the square at exactly half a
// cycle included), the random half-cycle update, bar restarts, the gate
// messages, the smoother, the fade-in laws, the free-run report, the shared
// LFO of the mode "single", and rendering without allocating.
#include "LfoTableCheck.h"
#include "ModulatorRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "ObjectLibrary/AM_Lfo.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Rig = qxr_test::ModuleRig<AM_Lfo>;
constexpr int32_t kLane = 12;
constexpr double kRate = 48000.0;
// Sync -3 ("0.1s") at 48 kHz: 10 cycles per second, 1200 ticks per cycle.
constexpr double kTicksPerCycle = 1200.0;

// An engaged single-output LFO of two voices: Sync 0.1s, Restart "off" (or
// "gate" when extended), triangle, no depth modulation, 120 bpm.
struct SingleRig : Rig
{
    explicit SingleRig(uint32_t variant, bool extended = false, const char* name = "LFO1: LFO1",
                       int32_t voiceCount = 2)
        : Rig(voiceCount, kLane, name, false, extended)
    {
        module->setProcessVariant(variant);
        module->setAlwaysActive(true);
        module->setFadeTimeScale(2.5f);
        engage();
        AM_LfoParams& p = params();
        p.Sync = -3;
        p.Restart = extended ? AM_Lfo::kRestartGate : 0;
        p.Wave = AM_Lfo::kWaveTriangle;
        p.DepthModDpt1 = 0.0f;
        owner.context.tempo = 120.0;
    }
    AM_LfoParams& params() { return *module->getLfoParams(); }
    AM_LfoVoiceState& voiceState(int32_t v) { return *module->getVoiceState(v); }
    std::vector<float> render(int32_t voice, int64_t ticks, uint32_t blocks = 4)
    {
        return renderLane(voice, ticks, kLane, blocks);
    }
};

// The expected value of waves 0 to 5 at cycle position q.
double waveAt(int32_t wave, double q)
{
    switch (wave)
    {
        case AM_Lfo::kWaveSine:
            return std::sin(2.0 * M_PI * q);
        case AM_Lfo::kWaveTriangle:
            return 1.0 - 4.0 * std::fabs(q - 0.5);
        case AM_Lfo::kWaveSawUp:
            return 2.0 * q - 1.0;
        case AM_Lfo::kWaveSawDown:
            return 1.0 - 2.0 * q;
        case AM_Lfo::kWaveSquareHighLow:
            return q <= 0.5 ? 1.0 : -1.0;
        default:
            return q <= 0.5 ? -1.0 : 1.0;
    }
}

TEST(LfoSingle, ConstructionCountsSetUpAndTheSourceName)
{
    const struct
    {
        bool extended;
        const char* name;
        int32_t parameters;
        const char* source;
        uint32_t flags;
    } cases[] = {
        {false, "LFO1: LFO1", 7, "LFO1", 0xA0003},
        {true, "LFO1: LFO1", 13, "LFO1", 0x8A0003},
        {true, "LFO: Wobble", 13, "Wobble", 0x8A0003},
    };
    for (const auto& c : cases)
    {
        SingleRig rig(1, c.extended, c.name);
        AM_Lfo& lfo = *rig.module;
        EXPECT_FALSE(lfo.hasFourOutputs());
        EXPECT_EQ(lfo.isExtended(), c.extended);
        EXPECT_EQ(lfo.getParameterCount(), c.parameters);
        EXPECT_EQ(lfo.getModulationOutputs(), 1);
        EXPECT_EQ(lfo.getSecondIndexCount(), 1);
        EXPECT_EQ(lfo.getKind() & 0x40020u, 0x40020u);
        EXPECT_EQ(rig.params().FirstLane, kLane);
        EXPECT_EQ(rig.params().Extended, c.extended ? 1 : 0);
        EXPECT_EQ(rig.params().FourOutputs, 0);
        AM_ModSourceInfo entry{};
        lfo.getModSourceName(0, &entry);
        EXPECT_STREQ(entry.name, c.source) << c.name;
        EXPECT_EQ(entry.flags, c.flags) << c.name;
        EXPECT_EQ(entry.count, 1u);
    }
    // The four-output flag implies the extended one.
    AM_Lfo four(nullptr, "LFO: LFO", true, false);
    EXPECT_TRUE(four.isExtended());
}

TEST(LfoSingle, TheSevenRowTableWithBarRestarts)
{
    // Returned unadjusted: the name holds no "1".
    SingleRig rig(1, false, "LFO: Wobble");
    qxr_test::expectLfoTable(*rig.module, {
                                              {"Sync", "Sync", 0, -3, 23, 2, 0x4, 0, 27},
                                              {"Trig", "Restart", 0, 0, 32, 0, 0x0, 0, 33},
                                              {"Wave", "Waveform", 0, 0, 7, 1, 0x24, 3500, 8},
                                              {"Phse", "Phase", 1, 0, 100, 0, 0xF, 0, 0},
                                              {"VMet", "ValueMeter", 3, -1, 1, 0, 0x0, 0, 0},
                                              {"Polar", "Polarity", 0, 0, 1, 0, 0x4, 3500, 2},
                                              {"Swing", "Swing", 1, 0, 100, 0, 0xF, 8800, 0},
                                          });
    const AM_String32* names = nullptr;
    ASSERT_EQ(rig.module->getValueNames(AM_Lfo::kRestart, &names), 33);
    EXPECT_STREQ(names[0].c_str(), "off");
    EXPECT_STREQ(names[1].c_str(), "each bar");
    EXPECT_STREQ(names[2].c_str(), "2 bars");
    EXPECT_STREQ(names[3].c_str(), "3 bars");
    EXPECT_STREQ(names[32].c_str(), "32 bars");
    ASSERT_EQ(rig.module->getValueNames(AM_Lfo::kWave, &names), 8);
    const char* const waves[] = {"sine",      "triangle",  "saw up",    "saw down",
                                 "sqr hi-lo", "sqr lo-hi", "rand hold", "rand glide"};
    for (int32_t w = 0; w < 8; ++w)
        EXPECT_STREQ(names[w].c_str(), waves[w]) << w;
    // Row 2 is the Wave field; the rows of the 13-row table still have their
    // storage, nothing lies beyond row 12.
    EXPECT_EQ(rig.module->getParameterPointer(AM_Lfo::kWave), &rig.params().Wave);
    EXPECT_EQ(rig.module->getParameterPointer(AM_Lfo::kRate), &rig.params().Rate);
    EXPECT_EQ(rig.module->getParameterPointer(13), nullptr);
}

TEST(LfoSingle, TheThirteenRowTableWithDefaultsByTheInstanceName)
{
    // A "1" after the name's first character gives Sync 1/16 and DMD1 100.
    const struct
    {
        const char* name;
        float sync;
        float depth;
    } names[] = {
        {"LFO1: LFO1", 2, 100},
        {"LFO: Wobble", 6, 0},
        {"1: Wobble", 6, 0},
    };
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.name);
        SingleRig rig(1, true, n.name);
        qxr_test::expectLfoTable(*rig.module,
                                 {
                                     {"Sync", "Sync", 0, -3, 23, n.sync, 0x4, 0, 27},
                                     {"Trig", "Restart", 0, 0, 3, 1, 0x4, 3500, 4},
                                     {"Wave", "Waveform", 0, 0, 7, 1, 0x24, 3500, 8},
                                     {"Phse", "Phase", 1, 0, 100, 0, 0xF, 3500, 0},
                                     {"VMet", "ValueMeter", 3, -1, 1, 0, 0x0, 0, 0},
                                     {"Polar", "Polarity", 0, 0, 1, 0, 0x4, 3500, 2},
                                     {"Swing", "Swing", 1, 0, 100, 0, 0xF, 8800, 0},
                                     {"Dly", "Delay", 1, 0, 100, 0, 0xF, 0, 0},
                                     {"DMS1", "DepthMod Src1", 0, 0, 0, 0, 0x60010, 0, 0},
                                     {"DMD1", "DepthMod Dpt1", 1, 0, 100, n.depth, 0xF, 3500, 0},
                                     {"Rate", "Rate", 1, -5, 5, 0, 0xF, 3500, 0},
                                     {"FMS1", "FreqMod Src1", 0, 0, 0, 0, 0x14, 11238, 0},
                                     {"FMD1", "FreqMod Dpt", 1, -5, 5, 0, 0xF, 3500, 0},
                                 });
        const AM_String32* restart = nullptr;
        ASSERT_EQ(rig.module->getValueNames(AM_Lfo::kRestart, &restart), 4);
        EXPECT_STREQ(restart[2].c_str(), "single");
    }
    // The four-output table follows the name the same way.
    AM_Lfo four(nullptr, "LFO: LFO");
    EXPECT_EQ(four.getParameterInfo(AM_Lfo::kSync)->defaultValue, 6.0f);
    EXPECT_EQ(four.getParameterInfo(AM_Lfo::kDepthModDpt1)->defaultValue, 0.0f);
    EXPECT_EQ(four.getValueNames(AM_Lfo::kWave, nullptr), 0);
}

TEST(LfoSingle, TheProcessVariantSelectsTheFunction)
{
    AM_ProcessFunction byVariant[5] = {};
    const uint32_t variants[5] = {0, 1, 2, 3, 0xFFFFFFFFu};
    for (int32_t i = 0; i < 5; ++i)
    {
        AM_Lfo lfo(nullptr, "LFO: LFO", false, false);
        lfo.setProcessVariant(variants[i]);
        byVariant[i] = lfo.getProcessFunction(nullptr);
        ASSERT_NE(byVariant[i], nullptr);
    }
    EXPECT_NE(byVariant[1], byVariant[0]);
    EXPECT_NE(byVariant[2], byVariant[0]);
    EXPECT_NE(byVariant[1], byVariant[2]);
    EXPECT_EQ(byVariant[3], byVariant[0]);
    EXPECT_EQ(byVariant[4], byVariant[0]);
    // The four-output LFO keeps its one function whatever the variant.
    AM_Lfo four(nullptr, "LFO1: LFO1");
    four.setProcessVariant(1);
    const AM_ProcessFunction first = four.getProcessFunction(nullptr);
    four.setProcessVariant(2);
    EXPECT_EQ(four.getProcessFunction(nullptr), first);
    EXPECT_NE(first, byVariant[1]);
}

TEST(LfoSingle, SquaresAtExactlyHalfACycle)
{
    // With no tempo the synced LFO stands: every tick sits at q = Phase.
    const struct
    {
        uint32_t variant;
        int32_t wave;
        float expected;
    } cases[] = {
        {2, AM_Lfo::kWaveSquareLowHigh, 1.0f},  {1, AM_Lfo::kWaveSquareLowHigh, -1.0f},
        {0, AM_Lfo::kWaveSquareLowHigh, -1.0f}, {1, AM_Lfo::kWaveSquareHighLow, 1.0f},
        {2, AM_Lfo::kWaveSquareHighLow, 1.0f},  {0, AM_Lfo::kWaveSquareHighLow, 1.0f},
    };
    for (const auto& c : cases)
    {
        SingleRig rig(c.variant);
        rig.params().Sync = 4;
        rig.params().Wave = c.wave;
        rig.params().Phase = 50.0f;
        rig.owner.context.tempo = 0.0;
        // The smoothed function glides there; the others are there at once.
        const std::vector<float> values = rig.render(0, static_cast<int64_t>(16) * 400);
        EXPECT_NEAR(values.back(), c.expected, 1e-4) << c.variant << " " << c.wave;
        if (c.variant != 0)
            EXPECT_EQ(values.front(), c.expected) << c.variant << " " << c.wave;
        else
            EXPECT_EQ(rig.voiceState(0).previousOutput, c.expected) << c.wave;
        EXPECT_EQ(rig.voiceState(0).phase, 0.0);
    }
}

TEST(LfoSingle, PeriodicWaveformsOverACycleInThePerTickAndVectorFunctions)
{
    for (int32_t wave = 0; wave <= AM_Lfo::kWaveSquareLowHigh; ++wave)
    {
        for (uint32_t blocks : {1u, 2u, 4u})
        {
            SingleRig perTick(1);
            SingleRig vector(2);
            perTick.params().Wave = wave;
            vector.params().Wave = wave;
            const std::vector<float> reference = perTick.render(0, 2512, blocks);
            const std::vector<float> fast = vector.render(0, 2512, blocks);
            for (size_t t = 0; t < reference.size(); ++t)
            {
                const double q = std::fmod((t + 1) / kTicksPerCycle, 1.0);
                const double distanceToEdge = std::min(std::fabs(q - 0.5), std::min(q, 1.0 - q));
                const bool square = wave >= AM_Lfo::kWaveSquareHighLow;
                if (square && distanceToEdge < 1e-4)
                    continue; // which side an edge tick falls on is rounding
                ASSERT_NEAR(reference[t], waveAt(wave, q), 1e-5) << wave << " " << t;
                // The vector sine is the parabola; the rest agree to rounding.
                const double tolerance = wave == AM_Lfo::kWaveSine ? 2e-3 : 1e-4;
                if (!(square || wave >= AM_Lfo::kWaveSawUp) || distanceToEdge > 1e-3)
                {
                    ASSERT_NEAR(fast[t], reference[t], tolerance) << wave << " " << t;
                }
            }
            EXPECT_NEAR(vector.voiceState(0).phase, perTick.voiceState(0).phase, 1e-9);
            EXPECT_EQ(perTick.module->getMeterValue(), reference.back());
            EXPECT_EQ(vector.module->getMeterValue(), fast.back());
        }
    }
}

TEST(LfoSingle, PhaseShiftsAndPositivePolarityMapsIntoZeroToOne)
{
    SingleRig rig(1);
    rig.params().Phase = 25.0f;
    const std::vector<float> shifted = rig.render(0, 1200);
    // The triangle's -1 moves from q = 0 to tick 900, its +1 to tick 300.
    EXPECT_NEAR(shifted[899], -1.0f, 1e-5);
    EXPECT_NEAR(shifted[299], 1.0f, 1e-5);

    // The smoothed function's lane may overshoot (its smoother has a
    // damping factor of 1, a quality of 0.5): there the targets of its ramps
    // are what polarity maps.
    for (uint32_t variant : {0u, 1u, 2u})
        for (int32_t wave = 0; wave < 8; ++wave)
        {
            SingleRig positive(variant);
            positive.params().Wave = wave;
            positive.params().Polarity = 1;
            std::vector<float> values;
            for (int32_t chunk = 0; chunk < 150; ++chunk)
            {
                const std::vector<float> part = positive.render(0, 16);
                if (variant == 0)
                    values.push_back(positive.voiceState(0).previousOutput);
                else
                    values.insert(values.end(), part.begin(), part.end());
            }
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            EXPECT_GE(*low, 0.0f) << variant << " " << wave;
            EXPECT_LE(*high, 1.0f) << variant << " " << wave;
            EXPECT_GT(*high - *low, 0.2f) << variant << " " << wave;
            // Its lane is not flagged as bipolar then, and is once bipolar.
            const uint32_t& bipolar = positive.owner.context.bipolarLanes[0];
            EXPECT_EQ((bipolar >> kLane) & 1u, 0u) << variant << " " << wave;
            positive.params().Polarity = 0;
            positive.render(0, 16);
            EXPECT_EQ((bipolar >> kLane) & 1u, 1u) << variant << " " << wave;
        }
}

TEST(LfoSingle, RandomValuesMoveOnAtEveryHalfCycle)
{
    for (uint32_t variant : {1u, 2u})
    {
        SingleRig rig(variant);
        rig.params().Wave = AM_Lfo::kWaveRandomHold;
        const float r1 = rig.voiceState(0).random[1];
        const std::vector<float> hold = rig.render(0, 2300);
        // Held until q passes 0.5, then the value drawn half a cycle before.
        EXPECT_EQ(hold[598], hold[0]) << variant;
        EXPECT_EQ(hold[600], r1) << variant;
        int changes = 0;
        for (size_t t = 1; t < hold.size(); ++t)
            changes += hold[t] != hold[t - 1] ? 1 : 0;
        EXPECT_EQ(changes, 3) << variant; // at 0.5, 1.0 and 1.5 cycles

        SingleRig glide(variant);
        glide.params().Wave = AM_Lfo::kWaveRandomGlide;
        const AM_LfoVoiceState& s = glide.voiceState(0);
        const float from = s.random[0];
        const float to = s.random[1];
        const std::vector<float> line = glide.render(0, 2300);
        EXPECT_NEAR(line[0], from + 2.0f / 1200.0f * (to - from), 1e-5) << variant;
        EXPECT_NEAR(line[598], to, 0.01f) << variant;
        // A straight line per half cycle that arrives where the next starts.
        for (size_t t = 1; t < line.size(); ++t)
            ASSERT_LT(std::fabs(line[t] - line[t - 1]), 0.01f) << variant << " " << t;
    }
}

TEST(LfoSingle, BarRestartsCountChunksWithTheNewBarFlag)
{
    // 8/1 at 120 bpm: a cycle of 16 s, so the phase never wraps here. A bar
    // crosses in every fifth chunk.
    const struct
    {
        int32_t restart;
        int restarts; // in 40 chunks: 8 with the flag
    } cases[] = {{0, 0}, {1, 8}, {4, 2}, {3, 2}, {32, 0}};
    for (const auto& c : cases)
    {
        SingleRig rig(1);
        rig.params().Sync = 23;
        rig.params().Restart = c.restart;
        int restarts = 0;
        for (int32_t chunk = 0; chunk < 40; ++chunk)
        {
            rig.owner.context.barCrossed = chunk % 5 == 4 ? 1 : 0;
            const double before = rig.voiceState(0).phase;
            // A note splits the chunk in two calls: it still counts once.
            rig.run(0, 0, 1);
            rig.run(0, 1, 3);
            if (rig.voiceState(0).phase < before)
                ++restarts;
            rig.advance(4);
        }
        EXPECT_EQ(restarts, c.restarts) << c.restart;
    }
}

// A note that the host places on a beat inside a chunk, with the Restart
// mode "sync": in every process function the voice's cycle starts on that
// beat (Sync 1/16 at 120 bpm, 1500 ticks a cycle), not at the chunk's start
// up to three blocks before it, so after its first call the phase is that
// call's ticks on from 0.
TEST(LfoSingle, ASyncedNoteInsideAChunkStartsItsCycleOnItsBeat)
{
    const double inc = 1.0 / 1500.0;
    for (const uint32_t variant : {1u, 2u, 0u})
        for (const uint32_t first : {0u, 1u, 3u})
        {
            SingleRig rig(variant, true);
            AM_LfoParams& p = rig.params();
            p.Sync = 2;
            p.Restart = AM_Lfo::kRestartSync;
            rig.owner.context.currentQuarter = 2.0 - 16.0 * first * 2.0 / kRate;
            rig.gate(0, AM_GateEvent::kStart);
            rig.run(0, first, 4 - first);
            EXPECT_NEAR(rig.voiceState(0).phase, inc * 4.0 * (4 - first), 1e-6)
                << "variant " << variant << " block " << first;
        }
}

TEST(LfoSingle, NotesOnlyRestartTheFadeWithoutTheExtendedFlag)
{
    SingleRig rig(1);
    rig.params().Delay = 100.0f;
    rig.params().DepthModDpt1 = 100.0f; // read only with the extended flag
    rig.params().DepthModSrc1 = 3;
    rig.owner.fillLane(3, 0.0f);
    rig.render(0, 160);
    const double phase = rig.voiceState(0).phase;
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_EQ(rig.voiceState(0).phase, phase);
    EXPECT_EQ(rig.voiceState(0).fadeLevel, 0.0f);
    EXPECT_EQ(rig.voiceState(0).blocksSinceStart, 0u);
    EXPECT_TRUE(rig.log.received.empty());
    const std::vector<float> values = rig.render(0, 16);
    EXPECT_NEAR(values[0], waveAt(AM_Lfo::kWaveTriangle, 161.0 / kTicksPerCycle), 1e-5);

    // With it, a "gate" restart zeroes the phase and, as Symmetry is 0
    // here, forces the gate off.
    SingleRig extended(1, true);
    extended.render(1, 160);
    extended.log.received.clear();
    extended.gate(1, AM_GateEvent::kStart);
    EXPECT_EQ(extended.voiceState(1).phase, 0.0);
    ASSERT_EQ(extended.log.received.size(), 1u);
    EXPECT_EQ(extended.log.received[0].number, 81u);
    EXPECT_EQ(extended.log.received[0].argument, 1);
}

TEST(LfoSingle, GateMessagesOnTheWrapAndAtTheMiddle)
{
    // 2688 ticks: the position wraps at 1200 and 2400 and passes the middle
    // at 600 and 1800.
    const struct
    {
        uint32_t variant;
        bool extended;
        int32_t restart;
        size_t on;
        size_t off;
        int32_t argument;
    } cases[] = {
        {1, false, 0, 2, 2, -1},
        {2, false, 0, 2, 2, -1},
        {0, false, 0, 2, 0, -1},
        // "gate": the first call also turns the gate on, to the voice.
        {1, true, AM_Lfo::kRestartGate, 3, 2, 1},
        {2, true, AM_Lfo::kRestartGate, 3, 2, 1},
        // "single": the fresh shared state turns it on, to all voices.
        {1, true, AM_Lfo::kRestartSingle, 3, 2, -1},
        {0, true, AM_Lfo::kRestartGate, 2, 0, 1},
    };
    for (const auto& c : cases)
    {
        SingleRig rig(c.variant, c.extended);
        rig.params().Restart = c.restart;
        rig.render(1, 2688);
        EXPECT_EQ(rig.log.of(80).size(), c.on) << c.variant << " " << c.restart;
        EXPECT_EQ(rig.log.of(81).size(), c.off) << c.variant << " " << c.restart;
        for (const auto& m : rig.log.received)
        {
            EXPECT_EQ(m.argument, c.argument) << c.variant << " " << c.restart;
            EXPECT_FALSE(m.withPointer);
        }
        EXPECT_EQ(rig.voiceState(1).gateFlag, 0); // the gate flag is setGate's alone
        EXPECT_GT(rig.module->getLastGateOnBlock(), 0u);
    }
}

TEST(LfoSingle, TheSmoothedFunctionGlidesThroughATwoPoleSmoother)
{
    SingleRig rig(0);
    rig.params().Wave = AM_Lfo::kWaveSquareHighLow;
    const std::vector<float> values = rig.render(0, 2400, 1);
    EXPECT_EQ(rig.module->getSmoothingCoefficient(),
              static_cast<float>(2.0 * std::sin(251.32741928100586 / kRate)));
    // No jump at the half cycle; still it reaches both levels.
    float largestStep = 0.0f;
    for (size_t t = 1; t < values.size(); ++t)
        largestStep = std::max(largestStep, std::fabs(values[t] - values[t - 1]));
    EXPECT_LT(largestStep, 0.05f);
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.99f);
    EXPECT_LT(*std::min_element(values.begin(), values.end()), -0.99f);
    EXPECT_EQ(rig.module->getMeterValue(), values.back());
    // Kept when the sample rate changes.
    const float coefficient = rig.module->getSmoothingCoefficient();
    rig.owner.context.setSampleRate(96000.0);
    rig.render(0, 16);
    EXPECT_EQ(rig.module->getSmoothingCoefficient(), coefficient);

    // At most a tenth of a cycle per call, whatever the rate.
    SingleRig fast(0);
    fast.params().Rate = 5.0f;
    fast.voiceState(0).phase = 0.25;
    fast.run(0, 0, 4);
    EXPECT_NEAR(fast.voiceState(0).phase, 0.35, 1e-7);
}

TEST(LfoSingle, FadeInLawsByFunctionAndReserveValue)
{
    // Delay 100, scale 2.5: Dt = 2.5, T = Dt^3 = 15.625 (reserve 0) or Dt
    // (reserve 1, not in the smoothed function). The fade lasts T s when it
    // updates per tick, 16 T s when it updates per call, at any call length
    // (here one block per call).
    const struct
    {
        uint32_t variant;
        float reserve;
        double seconds;
    } cases[] = {{1, 0, 15.625}, {2, 0, 15.625}, {0, 0, 250.0},
                 {1, 1, 2.5},    {2, 1, 2.5},    {0, 1, 250.0}};
    for (const auto& c : cases)
    {
        SingleRig rig(c.variant, true, "LFO1: LFO1", 1);
        rig.module->setReserveValue(c.reserve);
        rig.module->setup(&rig.owner.context);
        rig.params().Delay = 100.0f;
        rig.gate(0, AM_GateEvent::kStart);
        rig.render(0, 12000, 1); // one second
        EXPECT_NEAR(rig.voiceState(0).fadeLevel, 1.0 / c.seconds, 0.02 / c.seconds)
            << c.variant << " " << c.reserve;
    }
    // Delay 0: full level from the first tick; depth modulation scales it.
    SingleRig rig(1, true);
    rig.params().Wave = AM_Lfo::kWaveSquareHighLow;
    rig.params().DepthModSrc1 = 3;
    rig.params().DepthModDpt1 = 50.0f;
    rig.owner.fillLane(3, 0.5f); // (1 - 0.5) + 0.5 x 0.5
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_FLOAT_EQ(rig.render(0, 4, 1)[0], 0.75f);
}

TEST(LfoSingle, TheFreeRunFlagIsReportedOnceAndChangesNothing)
{
    for (uint32_t variant : {0u, 1u, 2u})
    {
        SingleRig plain(variant);
        SingleRig flagged(variant);
        flagged.module->setFreeRunRestart(1);
        qxr_test::LogCapture capture;
        const std::vector<float> expected = plain.render(0, 64);
        EXPECT_EQ(flagged.render(0, 64), expected) << variant;
        const std::string text = capture.text();
        const std::string assertion = "\"NOT IMPLEMENTED IN THIS LFO PROC\"";
        const size_t at = text.find(assertion);
        ASSERT_NE(at, std::string::npos) << variant;
        EXPECT_EQ(text.find(assertion, at + 1), std::string::npos) << variant;
        EXPECT_NE(text.find("Assert failed at ObjectLibrary/AM_LfoSingle.cpp line "),
                  std::string::npos);
    }
}

TEST(LfoSingle, SingleModeSharesOneLfoThatTheFirstVoiceOfARangeComputes)
{
    for (uint32_t variant : {0u, 1u, 2u})
    {
        SingleRig rig(variant, true, "LFO1: LFO1", 3);
        rig.params().Restart = AM_Lfo::kRestartSingle;
        rig.module->receiveMessage(nullptr, 82, 0, nullptr);
        rig.gate(2, AM_GateEvent::kStart);
        rig.voiceState(0).phase = 0.7;
        rig.run(2, 0, 4); // the pending voice restarts the shared state
        EXPECT_EQ(rig.module->getPendingRestartVoice(), -1);
        EXPECT_LT(rig.voiceState(0).phase, 0.1) << variant;
        std::vector<float> computed(16);
        for (uint32_t t = 0; t < 16; ++t)
            computed[t] = rig.owner.lane(kLane, t);
        rig.owner.fillLane(kLane, 9.0f);
        const double phase = rig.voiceState(0).phase;
        rig.run(0, 0, 4);
        rig.run(1, 0, 4);
        for (uint32_t t = 0; t < 16; ++t)
            EXPECT_EQ(rig.owner.lane(kLane, t), computed[t]) << variant << " " << t;
        EXPECT_EQ(rig.voiceState(0).phase, phase);
    }
}

TEST(LfoSingle, RenderingAllocatesNothing)
{
    for (uint32_t variant : {0u, 1u, 2u})
    {
        SingleRig rig(variant, true, "LFO1: LFO1", 8);
        rig.log.received.reserve(100000);
        qxr_test::RenderAllocationCounter counter;
        {
            AM_STD::AudioThreadScope audio;
            for (int32_t wave = 0; wave < 8; ++wave)
            {
                rig.params().Wave = wave;
                rig.params().Restart = wave % 4;
                rig.module->receiveMessage(nullptr, 82, 0, nullptr);
                rig.playChunks(100);
            }
        }
        EXPECT_EQ(counter.count(), 0u) << variant;
    }
}

} // namespace
