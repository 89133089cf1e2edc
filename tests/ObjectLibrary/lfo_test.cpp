// The LFO: its tables and outputs, the gate output and its messages, the rate
// arithmetic with the host tempo (a tempo of 0 or NaN included), the four
// waveforms over whole cycles, swing, fade-in, depth modulation, the restart
// modes with the shared "single" LFO, and rendering without allocating.
#include "LfoTableCheck.h"
#include "ModulatorRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "ObjectLibrary/AM_Lfo.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Rig = qxr_test::ModuleRig<AM_Lfo>;
constexpr int32_t kFirstLane = 10;
constexpr double kRate = 48000.0;

// An engaged LFO of `voices` voices with the builder's configuration and
// plain settings: Sync 1/4, Restart gate, Symmetry 50, no depth modulation.
struct LfoRig : Rig
{
    explicit LfoRig(int32_t voiceCount = 2) : Rig(voiceCount, kFirstLane, "LFO1: LFO1")
    {
        module->setProcessVariant(1);
        module->setAlwaysActive(true);
        module->setFadeShape(1);
        module->setFadeTimeScale(2.5f);
        engage();
        AM_LfoParams& p = params();
        p.Sync = 4;
        p.Restart = AM_Lfo::kRestartGate;
        p.Symmetry = 50.0f;
        p.DepthModDpt1 = 0.0f;
        owner.context.tempo = 120.0;
    }
    AM_LfoParams& params() { return *module->getLfoParams(); }
    AM_LfoVoiceState& voiceState(int32_t v) { return *module->getVoiceState(v); }
    float out(int32_t output, uint32_t tick) { return owner.lane(kFirstLane + output, tick); }

    // The values of one output over `ticks` ticks in calls of `blocks` blocks.
    std::vector<float> render(int32_t voice, int64_t ticks, int32_t output, uint32_t blocks = 4)
    {
        return renderLane(voice, ticks, kFirstLane + output, blocks);
    }
};

TEST(Lfo, ConstructionSetsTheCountsKindBitsAndInitialFields)
{
    LfoRig rig;
    AM_Lfo& lfo = *rig.module;
    EXPECT_STREQ(lfo.getShortName(), "LFO1");
    EXPECT_EQ(lfo.getParameterCount(), 13);
    EXPECT_EQ(lfo.getChannels(), 0);
    EXPECT_EQ(lfo.getModulationOutputs(), 4);
    EXPECT_EQ(lfo.getSecondIndexCount(), 4);
    EXPECT_EQ(lfo.getKind() & 0x40020u, 0x40020u);
    EXPECT_FALSE(lfo.hasKind(AM_Kind::kHasSwitch));
    EXPECT_EQ(lfo.getStateSize(), 384);
    EXPECT_EQ(lfo.getParameterBlockSize(), 80);
    EXPECT_EQ(lfo.getPendingRestartVoice(), -1);
    EXPECT_TRUE(lfo.hasFourOutputs());
    EXPECT_TRUE(lfo.isExtended());
    EXPECT_EQ(lfo.getProcessVariant(), 1u);
    // Set-up copied the lane and the configuration into the block.
    EXPECT_EQ(rig.params().FirstLane, kFirstLane);
    EXPECT_EQ(rig.params().FadeShape, 1);
    EXPECT_FLOAT_EQ(rig.params().FadeTimeScale, 2.5f);
    EXPECT_EQ(rig.params().StartDelayScale, 0.0f);
}

TEST(Lfo, ParameterTableHoldsTheThirteenRows)
{
    LfoRig rig;
    qxr_test::expectLfoTable(*rig.module,
                             {
                                 {"Sync", "Sync", 0, -3, 23, 2, 0x4, 0, 27},
                                 {"Trig", "Restart", 0, 0, 3, 1, 0x4, 0, 4},
                                 {"Sym", "Symmetry", 1, 0, 100, 50, 0xF, 0, 0},
                                 {"Phse", "Phase", 1, 0, 100, 0, 0xF, 0, 0},
                                 {"VMet", "ValueMeter", 3, -1, 1, 0, 0x0, 0, 0},
                                 {"Polar", "Polarity", 0, 0, 1, 0, 0x0, 0, 2},
                                 {"Swing", "Swing", 1, 0, 100, 0, 0xF, 8800, 0},
                                 {"Dly", "Delay", 1, 0, 100, 0, 0xF, 0, 0},
                                 {"DMS1", "DepthMod Src1", 0, 0, 0, 0, 0x60014, 9000, 0},
                                 {"DMD1", "DepthMod Dpt1", 1, 0, 100, 100, 0xF, 0, 0},
                                 {"Rate", "Rate", 1, -5, 5, 0, 0xF, 0, 0},
                                 {"FMS1", "FreqMod Src1", 0, 0, 0, 0, 0x14, 0, 0},
                                 {"FMD1", "FreqMod Dpt", 1, -5, 5, 0, 0xF, 0, 0},
                             });
    EXPECT_EQ(rig.module->getParameterPointer(13), nullptr);
    rig.run(0, 0, 1);
    EXPECT_EQ(*static_cast<float*>(rig.module->getParameterPointer(AM_Lfo::kValueMeter)),
              rig.module->getMeterValue());
    EXPECT_EQ(rig.module->getMeterValue(), rig.voiceState(0).outputs[AM_Lfo::kTri]);
}

TEST(Lfo, ValueNamesOfSyncRestartAndPolarity)
{
    LfoRig rig;
    const AM_String32* names = nullptr;
    ASSERT_EQ(rig.module->getValueNames(AM_Lfo::kSync, &names), 27);
    EXPECT_STREQ(names[0].c_str(), "0.1s");
    EXPECT_STREQ(names[3].c_str(), "1/64");
    EXPECT_STREQ(names[7].c_str(), "1/4");
    EXPECT_STREQ(names[15].c_str(), "1/16 trip");
    EXPECT_STREQ(names[26].c_str(), "8/1");
    ASSERT_EQ(rig.module->getValueNames(AM_Lfo::kRestart, &names), 4);
    EXPECT_STREQ(names[0].c_str(), "sync");
    EXPECT_STREQ(names[2].c_str(), "single");
    EXPECT_STREQ(names[3].c_str(), "random");
    ASSERT_EQ(rig.module->getValueNames(AM_Lfo::kPolarity, &names), 2);
    EXPECT_STREQ(names[1].c_str(), "positive");
    const AM_String32* untouched = names;
    EXPECT_EQ(rig.module->getValueNames(AM_Lfo::kSymmetry, &names), 0);
    EXPECT_EQ(names, untouched);
}

TEST(Lfo, NamesItsFourOutputsWithTheSourceFlags)
{
    LfoRig rig;
    const struct
    {
        int32_t n;
        const char* name;
        uint32_t flags;
    } cases[] = {{0, "LFO1 Tri", 0x8A0003},
                 {1, "LFO1 Sqr", 0xA0003},
                 {2, "LFO1 Rnd", 0xA0003},
                 {3, "LFO1 Sine", 0xA0003},
                 {7, "LFO1 Tri", 0xA0003}};
    for (const auto& c : cases)
    {
        AM_ModSourceInfo entry{};
        rig.module->getModSourceName(c.n, &entry);
        EXPECT_STREQ(entry.name, c.name) << c.n;
        EXPECT_EQ(entry.flags, c.flags) << c.n;
        EXPECT_EQ(entry.count, 1u) << c.n;
    }
}

TEST(Lfo, ResetDrawsTwoValuesPerVoiceFromTheSharedMultiplyWithCarryGenerator)
{
    LfoRig rig(3);
    // The generator written out: z := 36969 (z & 0xFFFF) + (z >> 16), w :=
    // 18000 (w & 0xFFFF) + (w >> 16), value bits ((z << 16) + w) & 0x7FFFFF
    // with the exponent of 1.0. Reset ran once at engage; run it again from
    // the seeds.
    rig.owner.random = AM_RandomGenerator{};
    int32_t z = 0x56CA39;
    int32_t w = 0x3E174BE;
    auto draw = [&]()
    {
        z = static_cast<int32_t>(36969u * static_cast<uint32_t>(z & 0xFFFF) +
                                 static_cast<uint32_t>(z >> 16));
        w = static_cast<int32_t>(18000u * static_cast<uint32_t>(w & 0xFFFF) +
                                 static_cast<uint32_t>(w >> 16));
        const uint32_t bits =
            (((static_cast<uint32_t>(z) << 16) + static_cast<uint32_t>(w)) & 0x7FFFFFu) |
            0x3F800000u;
        return 2.0f * (std::bit_cast<float>(bits) - 1.0f) - 1.0f;
    };
    for (int32_t v = 0; v < 3; ++v)
    {
        rig.voiceState(v).phase = 1.25;
        rig.voiceState(v).gateFlag = 1;
    }
    rig.module->reset();
    for (int32_t v = 0; v < 3; ++v)
    {
        const float r0 = draw();
        const float r1 = draw();
        EXPECT_EQ(rig.voiceState(v).random[0], r0) << v;
        EXPECT_EQ(rig.voiceState(v).random[1], r1) << v;
        EXPECT_GE(r0, -1.0f);
        EXPECT_LT(r0, 1.0f);
        EXPECT_EQ(rig.voiceState(v).phase, 0.0) << v;
        EXPECT_EQ(rig.voiceState(v).gateFlag, 0) << v;
    }
}

TEST(Lfo, SetGateSendsOnlyChangesUnlessForced)
{
    LfoRig rig;
    rig.advance(77);
    rig.module->setGate(true, 1, false);
    rig.module->setGate(true, 1, false);
    ASSERT_EQ(rig.log.of(80).size(), 1u);
    EXPECT_EQ(rig.log.of(80)[0].argument, 1);
    EXPECT_FALSE(rig.log.of(80)[0].withPointer);
    EXPECT_EQ(rig.module->getLastGateOnBlock(), 77u);
    rig.advance(5);
    rig.module->setGate(true, 1, true);
    EXPECT_EQ(rig.log.of(80).size(), 2u);
    EXPECT_EQ(rig.module->getLastGateOnBlock(), 77u); // a forced gate-on does not stamp
    rig.module->setGate(false, 1, false);
    rig.module->setGate(false, 1, false);
    ASSERT_EQ(rig.log.of(81).size(), 1u);
    EXPECT_EQ(rig.log.of(81)[0].argument, 1);
    // Voices outside the voice count send nothing.
    rig.module->setGate(true, 2, true);
    rig.module->setGate(true, -1, true);
    EXPECT_EQ(rig.log.of(80).size(), 2u);
}

TEST(Lfo, SingleModeAddressesAllVoicesWithTheGateFlagOfVoiceZero)
{
    LfoRig rig;
    rig.params().Restart = AM_Lfo::kRestartSingle;
    rig.module->setGate(true, 1, false);
    ASSERT_EQ(rig.log.of(80).size(), 1u);
    EXPECT_EQ(rig.log.of(80)[0].argument, -1);
    EXPECT_EQ(rig.voiceState(0).gateFlag, 1);
    EXPECT_EQ(rig.voiceState(1).gateFlag, 0);
    rig.module->setGate(true, 0, false); // voice 0's flag is already on
    EXPECT_EQ(rig.log.of(80).size(), 1u);
}

TEST(Lfo, Message82ArmsTheFirstNoteFlagAnd83IsSwallowed)
{
    LfoRig rig;
    rig.module->receiveMessage(nullptr, 82, 0, nullptr);
    EXPECT_EQ(rig.module->getFirstNoteFlag(), 1u);
    // Message 33 reaches the base (which calls the sender back); 83 does not.
    rig.module->receiveMessage(&rig.log, 83, 33, nullptr);
    EXPECT_TRUE(rig.log.received.empty());
    rig.module->receiveMessage(&rig.log, 33, 83, nullptr);
    ASSERT_EQ(rig.log.received.size(), 1u);
    EXPECT_EQ(rig.log.received[0].number, 83u);
}

TEST(Lfo, RateIncrementByTempoSyncAndExponent)
{
    const struct
    {
        int32_t sync;
        float exponent;
        double bpm;
        double expected; // cycles per tick
    } cases[] = {
        {4, 0.0f, 120.0, 8.0 / kRate},                  // 1/4 at 120 bpm: 2 Hz
        {-3, 0.0f, 120.0, 40.0 / kRate},                // 0.1s: 10 Hz
        {-3, 0.0f, 60.0, 40.0 / kRate},                 // at any tempo
        {-3, 1.0f, 120.0, 80.0 / kRate},                // Rate 1 doubles it
        {-3, -5.0f, 120.0, 40.0 / kRate / 32.0},        // Rate -5 divides by 32
        {-1, 0.0f, 120.0, 4.0 * 0.1f / kRate},          // 10s: the float constant 0.1f
        {9, 0.0f, 90.0, 4.0 / 3.0 * 4.0 * 1.5 / kRate}, // 1/8 dot
        {12, 5.0f, 600.0, 0.1},                         // clamped to a tenth of a cycle
        {40, 0.0f, 120.0, 1.0 / 32.0 * 8.0 / kRate},    // Sync past the table: 8/1
        {4, 0.0f, 0.0, 0.0},                            // no tempo: the synced LFO stands
        {4, 0.0f, -20.0, 0.0},
        {4, 0.0f, std::numeric_limits<double>::quiet_NaN(), 0.0},
        {4, 0.0f, std::numeric_limits<double>::infinity(), 0.0},
        {-2, 0.0f, std::numeric_limits<double>::quiet_NaN(), 4.0 / kRate}, // free rates run on
    };
    AM_ProcessContext context;
    context.setSampleRate(kRate);
    AM_LfoParams p{};
    for (const auto& c : cases)
    {
        p.Sync = c.sync;
        context.tempo = c.bpm;
        const double inc = AM_Lfo::rateIncrement(&p, c.exponent, &context);
        EXPECT_NEAR(inc, c.expected, c.expected * 2e-4 + 1e-12)
            << c.sync << " " << c.exponent << " " << c.bpm;
    }
}

TEST(Lfo, QuarterNoteSyncAt120BpmRepeatsEvery6000TicksWithTriangleAndSquare)
{
    LfoRig rig;
    const std::vector<float> tri = rig.render(0, 24000, AM_Lfo::kTri);
    rig.module->reset();
    rig.owner.context.runningBlockCounter = 0;
    const std::vector<float> sqr = rig.render(0, 24000, AM_Lfo::kSqr);
    for (int64_t t = 0; t < 24000; ++t)
    {
        const double q = std::fmod((t + 1) / 6000.0, 1.0);
        const double expected = q < 0.5 ? 4.0 * q - 1.0 : 3.0 - 4.0 * q;
        ASSERT_NEAR(tri[static_cast<size_t>(t)], expected, 1e-3) << t;
        const double edge = std::fmod(t + 1, 3000.0);
        if (edge > 2 && edge < 2998)
        {
            ASSERT_EQ(sqr[static_cast<size_t>(t)], q < 0.5 ? -1.0f : 1.0f) << t;
        }
    }
    for (int64_t start : {0, 6000, 12000, 18000})
    {
        EXPECT_LT(tri[static_cast<size_t>(start)], -0.99f) << start;
        EXPECT_GT(tri[static_cast<size_t>(start + 2999)], 0.99f) << start;
    }
    // One gate-on at the start and one gate-off at the middle of each cycle,
    // in each of the two renders of four cycles.
    EXPECT_EQ(rig.log.of(80).size(), 8u);
    EXPECT_EQ(rig.log.of(81).size(), 8u);
    for (const auto& m : rig.log.received)
        EXPECT_EQ(m.argument, 0);
}

TEST(Lfo, ThePhaseOffsetMovesWhereEachRestartedCycleStarts)
{
    // A quarter cycle of Phase puts the triangle a quarter further along:
    // Phase 0 starts at its bottom, 25 at its middle rising, 50 at its top.
    struct Row
    {
        float phase;
        double startQ;
    };
    for (const Row row : {Row{0.0f, 0.0}, Row{25.0f, 0.25}, Row{50.0f, 0.5}, Row{75.0f, 0.75}})
    {
        LfoRig rig;
        rig.params().Phase = row.phase;
        rig.render(0, 1000, AM_Lfo::kTri);
        rig.gate(0, AM_GateEvent::kStart);
        const std::vector<float> tri = rig.render(0, 6000, AM_Lfo::kTri);
        for (int64_t t : {0, 1000, 3000, 5000})
        {
            const double q = std::fmod(row.startQ + (t + 1) / 6000.0, 1.0);
            const double expected = q < 0.5 ? 4.0 * q - 1.0 : 3.0 - 4.0 * q;
            EXPECT_NEAR(tri[static_cast<size_t>(t)], expected, 2e-3)
                << "Phase " << row.phase << " tick " << t;
        }
    }
}

TEST(Lfo, SineFollowsTheSineAndPositivePolarityLiesInZeroToOne)
{
    LfoRig rig;
    const std::vector<float> sine = rig.render(0, 6000, AM_Lfo::kSine);
    for (int64_t t = 0; t < 6000; ++t)
    {
        const double q = (t + 1) / 6000.0;
        ASSERT_NEAR(sine[static_cast<size_t>(t)], std::sin(2.0 * M_PI * q), 2e-3) << t;
    }
    EXPECT_NEAR(sine[1499], 1.0f, 1e-6);
    EXPECT_NEAR(sine[4499], -1.0f, 1e-6);

    rig.params().Polarity = 1;
    for (int32_t output = 0; output < 4; ++output)
    {
        const std::vector<float> values = rig.render(1, 6000, output);
        float low = 2.0f;
        float high = -2.0f;
        for (float v : values)
        {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_GE(low, 0.0f) << output;
        EXPECT_LE(high, 1.0f) << output;
        EXPECT_GT(high - low, output == AM_Lfo::kRnd ? 0.0f : 0.99f) << output;
    }
    // The lanes are flagged by the range they now give (the mapper spreads
    // that range over its steps), and flagged again once bipolar.
    auto flagged = [&](int32_t output)
    { return ((rig.owner.context.bipolarLanes[0] >> (kFirstLane + output)) & 1u) != 0; };
    for (int32_t output = 0; output < 4; ++output)
        EXPECT_FALSE(flagged(output)) << output;
    rig.params().Polarity = 0;
    rig.render(1, 4, 0);
    for (int32_t output = 0; output < 4; ++output)
        EXPECT_TRUE(flagged(output)) << output;
}

TEST(Lfo, RandomOutputGlidesOverTheRisingPartAndHoldsOverTheFallingPart)
{
    LfoRig rig;
    const AM_LfoVoiceState& s = rig.voiceState(0);
    const float r0 = s.random[0];
    const float r1 = s.random[1];
    const std::vector<float> rnd = rig.render(0, 5990, AM_Lfo::kRnd);
    EXPECT_NEAR(rnd[0], r0 + (r1 - r0) * (1.0 / 6000.0) / 0.5, 1e-5);
    EXPECT_NEAR(rnd[1499], r0 + (r1 - r0) * 0.5, 1e-4);
    EXPECT_EQ(rnd[3100], r1);
    EXPECT_EQ(rnd[5900], r1);
    // At the next cycle the queue moves on: r1 becomes the starting value.
    rig.render(0, 20, AM_Lfo::kRnd);
    EXPECT_EQ(rig.voiceState(0).random[0], r1);
}

// Three notes of three and a half cycles each (Sync 1/4 at 120 bpm: 6000
// ticks a cycle, held from the middle on): the value held in every cycle is
// a fresh one, not one of the values before nor a 0 left in the queue
// after engage. beforeNote runs before each note's gate.
void expectFreshRandomCycles(LfoRig& rig, const std::function<void()>& beforeNote)
{
    std::vector<float> held;
    for (int32_t note = 0; note < 3; ++note)
    {
        beforeNote();
        rig.gate(0, AM_GateEvent::kStart);
        const std::vector<float> rnd = rig.render(0, 21600, AM_Lfo::kRnd);
        for (const size_t tick : {4600u, 10600u, 16600u, 21500u})
        {
            for (const float earlier : held)
                EXPECT_NE(rnd[tick], earlier) << "note " << note << " tick " << tick;
            EXPECT_NE(rnd[tick], 0.0f) << "note " << note << " tick " << tick;
            held.push_back(rnd[tick]);
        }
    }
}

// Each first note after silence (message 82 arms the first-note flag)
// starts the one LFO of the mode "single" on values of its own.
TEST(Lfo, TheSharedLfoDrawsFreshRandomValuesForEveryCycleAfterARestart)
{
    LfoRig rig(1);
    rig.params().Restart = AM_Lfo::kRestartSingle;
    expectFreshRandomCycles(rig, [&] { rig.module->receiveMessage(nullptr, 82, 0, nullptr); });
}

// The same for a note in the other Restart modes, which restart the
// voice's own LFO: the random restart starts anywhere in the cycle, so its
// ticks may lie on a glide, no held value either.
TEST(Lfo, EveryNoteDrawsFreshRandomValuesForItsCycles)
{
    for (const int32_t restart :
         {AM_Lfo::kRestartSync, AM_Lfo::kRestartGate, AM_Lfo::kRestartRandom})
    {
        SCOPED_TRACE(restart);
        LfoRig rig(1);
        rig.params().Restart = restart;
        expectFreshRandomCycles(rig, [] {});
    }
}

TEST(Lfo, SwingMakesTheFirstCycleOfEachPairThreeTimesTheSecond)
{
    LfoRig rig;
    rig.params().Sync = -2; // 1 Hz: 12000 ticks per cycle without swing
    rig.params().Swing = 100.0f;
    const std::vector<float> sqr = rig.render(0, 48000, AM_Lfo::kSqr);
    std::vector<int64_t> starts; // the square falls back to -1 at each cycle start
    for (size_t t = 1; t < sqr.size(); ++t)
        if (sqr[t - 1] > 0.0f && sqr[t] < 0.0f)
            starts.push_back(static_cast<int64_t>(t));
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); ++i)
    {
        const int64_t length = starts[i] - starts[i - 1];
        const int64_t expected = i % 2 == 1 ? 6000 : 18000;
        EXPECT_NEAR(static_cast<double>(length), static_cast<double>(expected), 2.0) << i;
    }
}

// A pair of cycles keeps the swing split it started its second cycle with,
// and a falling part the symmetry it fell with; a note starts a new pair at
// the settings the user made before it. Swing 100 and Symmetry 50 held into
// the falling part of a pair's second cycle, then Swing 0 and Symmetry 20:
// the note's cycles last 12000 ticks (1 Hz) and rise for 2400 of them. In
// the mode "single" the notes play voice 1, so the LFO they share (voice 0's
// state) restarts apart from the note's own.
TEST(Lfo, ANoteStartsItsCyclesWithTheSwingAndSymmetrySetBeforeIt)
{
    for (int32_t restart : {AM_Lfo::kRestartGate, AM_Lfo::kRestartSync, AM_Lfo::kRestartSingle})
    {
        LfoRig rig;
        AM_LfoParams& p = rig.params();
        p.Restart = restart;
        p.Sync = -2;
        p.Swing = 100.0f;
        const int32_t voice = restart == AM_Lfo::kRestartSingle ? 1 : 0;
        const auto note = [&]
        {
            rig.module->receiveMessage(nullptr, 82, 0, nullptr);
            rig.gate(voice, AM_GateEvent::kStart);
        };
        note();
        rig.render(voice, 22000, AM_Lfo::kSqr); // 18000 + 4000 of the 6000 of the second cycle
        ASSERT_GT(rig.voiceState(0).latchedSwingSplit, 1.0) << restart;
        ASSERT_GE(rig.voiceState(0).latchedSymmetry, 0.0f) << restart;
        p.Swing = 0.0f;
        p.Symmetry = 20.0f;
        note();
        // The square is -1 while the cycle rises, +1 while it falls.
        const std::vector<float> sqr = rig.render(voice, 30000, AM_Lfo::kSqr);
        std::vector<size_t> falls;
        std::vector<size_t> starts;
        for (size_t t = 1; t < sqr.size(); ++t)
        {
            if (sqr[t - 1] < 0.0f && sqr[t] > 0.0f)
                falls.push_back(t);
            if (sqr[t - 1] > 0.0f && sqr[t] < 0.0f)
                starts.push_back(t);
        }
        ASSERT_GE(falls.size(), 2u) << restart;
        ASSERT_GE(starts.size(), 2u) << restart;
        EXPECT_NEAR(static_cast<double>(falls[0]), 2400.0, 2.0) << restart;
        EXPECT_NEAR(static_cast<double>(starts[0]), 12000.0, 2.0) << restart;
        EXPECT_NEAR(static_cast<double>(starts[1]), 24000.0, 2.0) << restart;
    }
}

// Each tick added the step of the call's whole length: at host blocks of 16
// samples the fade lasted four times as long as at 64 and more.
TEST(Lfo, FadeInOverTheDelayTimeAtEveryCallLength)
{
    // Delay 100 with the scale 2.5: 4 x 2.5^3 / 4 = 15.625 s, each tick adding
    // the step of a whole chunk's call, whatever the call covers.
    for (uint32_t blocks : {1u, 2u, 4u})
    {
        LfoRig rig;
        rig.params().Delay = 100.0f;
        rig.gate(0, AM_GateEvent::kStart);
        const double seconds = 62.5 / 4.0;
        const auto half = static_cast<int64_t>(seconds * kRate / 4.0 / 2.0);
        rig.render(0, half, AM_Lfo::kTri, blocks);
        EXPECT_NEAR(rig.voiceState(0).fadeLevel, 0.5f, 0.01f) << blocks;
        // The level is summed in single precision, which lags by a little.
        rig.render(0, half * 102 / 100, AM_Lfo::kTri, blocks);
        EXPECT_EQ(rig.voiceState(0).fadeLevel, 1.0f) << blocks;
    }
    // Delay 0: full level from the first tick; the squared shape of the
    // builder applies to the level.
    LfoRig rig;
    rig.gate(0, AM_GateEvent::kStart);
    const std::vector<float> tri = rig.render(0, 16, AM_Lfo::kTri);
    EXPECT_NEAR(tri[0], -1.0f + 4.0f / 6000.0f, 1e-5);
}

TEST(Lfo, DepthModulationScalesEveryOutput)
{
    constexpr int32_t kDepthLane = 3;
    LfoRig rig;
    rig.params().DepthModSrc1 = kDepthLane;
    rig.params().DepthModDpt1 = 100.0f;
    rig.owner.fillLane(kDepthLane, 0.0f);
    for (int32_t output = 0; output < 4; ++output)
        for (float v : rig.render(0, 64, output))
            ASSERT_EQ(v, 0.0f) << output;
    rig.owner.fillLane(kDepthLane, 0.5f);
    rig.params().DepthModDpt1 = 50.0f; // (1 - 0.5) + 0.5 x 0.5
    rig.run(0, 0, 1);
    EXPECT_FLOAT_EQ(rig.out(AM_Lfo::kSqr, 0), -0.75f);
    rig.params().DepthModDpt1 = 0.0f; // the source is ignored
    rig.run(0, 0, 1);
    EXPECT_FLOAT_EQ(rig.out(AM_Lfo::kSqr, 0), -1.0f);
}

TEST(Lfo, ACallWithoutBlocksOnlyLogsAndLeavesTheGateAlone)
{
    LfoRig rig;
    rig.voiceState(0).gateFlag = 1;
    const double phase = rig.voiceState(0).phase;
    qxr_test::LogCapture capture;
    rig.run(0, 0, 0);
    EXPECT_TRUE(capture.contains("TriggerHigh = -1"));
    EXPECT_TRUE(rig.log.received.empty());
    EXPECT_EQ(rig.voiceState(0).phase, phase);
}

TEST(Lfo, SyncRestartSetsThePhaseFromTheSongPosition)
{
    LfoRig rig;
    rig.params().Restart = AM_Lfo::kRestartSync;
    // 1/4 sync: 0.3 into the second cycle of the song's second pair.
    rig.owner.context.currentQuarter = 3.3;
    rig.gate(0, AM_GateEvent::kStart);
    rig.gate(1, AM_GateEvent::kStart);
    EXPECT_EQ(rig.voiceState(0).resyncRequest, 1u);
    // Symmetry 50 > position 0.3: the gate is forced on for both voices.
    ASSERT_EQ(rig.log.of(80).size(), 2u);
    rig.run(0, 0, 4);
    std::vector<float> first(16);
    for (uint32_t t = 0; t < 16; ++t)
        first[t] = rig.out(AM_Lfo::kTri, t);
    rig.run(1, 0, 4);
    for (uint32_t t = 0; t < 16; ++t)
        EXPECT_EQ(rig.out(AM_Lfo::kTri, t), first[t]) << t;
    EXPECT_EQ(rig.voiceState(0).resyncRequest, 0u);
    EXPECT_NEAR(rig.voiceState(0).phase, 1.3f + 16.0 / 6000.0, 1e-6);
}

TEST(Lfo, SyncRestartKeepsTheGateOnOnlyInTheBlockOfTheLastGateOn)
{
    // (last gate-on block - block number) as an unsigned difference is below
    // 60 only in the block of the last gate-on itself (or before it).
    LfoRig rig;
    rig.params().Restart = AM_Lfo::kRestartSync;
    rig.params().Symmetry = 20.0f;
    rig.owner.context.currentQuarter = 3.3; // position 0.3: in the falling part
    rig.advance(500);
    rig.module->setGate(true, 0, false); // stamps block 500
    rig.log.received.clear();
    rig.gate(0, AM_GateEvent::kStart);
    ASSERT_EQ(rig.log.received.size(), 1u);
    EXPECT_EQ(rig.log.received[0].number, 80u);
    rig.advance(10);
    rig.gate(0, AM_GateEvent::kStart);
    ASSERT_EQ(rig.log.received.size(), 2u);
    EXPECT_EQ(rig.log.received[1].number, 81u);
}

// A fresh LFO has sent no gate-on yet, not one in block 0: the first note
// it ever meets, in block 0 of a render, starts in the falling part with the
// gate off (an envelope the LFO triggers stays silent until the cycle
// starts again).
TEST(Lfo, ASyncedFirstNoteInTheFallingPartOfBlockZeroStartsWithTheGateOff)
{
    LfoRig rig;
    rig.params().Restart = AM_Lfo::kRestartSync;
    rig.params().Symmetry = 20.0f;
    rig.owner.context.currentQuarter = 3.5; // position 0.5: in the falling part
    ASSERT_EQ(rig.owner.context.runningBlockCounter, 0);
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_TRUE(rig.log.of(80).empty());
    EXPECT_EQ(rig.log.of(81).size(), 1u);
}

// The gate a synced note starts with is that of the place it takes in the
// pair of cycles: under Swing 100 (1/4: a long cycle of 1.5 quarters from
// every even quarter, then a short one of 0.5) and Symmetry 50, and where a
// Phase offset moves the cycle's start off the beat.
TEST(Lfo, SyncRestartGatesByThePlaceInTheSwungPair)
{
    const struct
    {
        float swing;
        float phase;
        double quarter;
        uint32_t message; // 80 gate on, 81 gate off
    } cases[] = {
        {100.0f, 0.0f, 2.5, 80u}, // a third into the long cycle
        {100.0f, 0.0f, 3.0, 81u}, // two thirds into it
        {100.0f, 0.0f, 3.6, 80u}, // a fifth into the short cycle
        {0.0f, 0.0f, 3.3, 80u},
        {0.0f, 0.0f, 3.6, 81u},
        // Notes on the start of a cycle the Phase offset moved off the beat
        // (the offset and the song's place make exactly a pair of cycles).
        {0.0f, 50.0f, 1.5, 80u},
        {0.0f, 25.0f, 3.75, 80u},
        {0.0f, 100.0f, 1.0, 80u},
        {100.0f, 50.0f, 1.5, 80u},
    };
    for (const auto& c : cases)
    {
        LfoRig rig;
        rig.params().Restart = AM_Lfo::kRestartSync;
        rig.params().Swing = c.swing;
        rig.params().Phase = c.phase;
        rig.owner.context.currentQuarter = c.quarter;
        rig.advance(500); // far from the last gate-on
        rig.log.received.clear();
        rig.gate(0, AM_GateEvent::kStart);
        ASSERT_EQ(rig.log.received.size(), 1u);
        EXPECT_EQ(rig.log.received[0].number, c.message)
            << "swing " << c.swing << ", phase " << c.phase << ", quarter " << c.quarter;
    }
}

TEST(Lfo, WithoutAValidTempoTheSyncRestartStartsAtPhaseZero)
{
    for (double bpm : {0.0, -60.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
    {
        LfoRig rig;
        rig.params().Restart = AM_Lfo::kRestartSync;
        rig.owner.context.tempo = bpm;
        rig.owner.context.currentQuarter = 3.3;
        rig.gate(0, AM_GateEvent::kStart);
        for (int32_t output = 0; output < 4; ++output)
        {
            const std::vector<float> values = rig.render(0, 64, output);
            for (float v : values)
                ASSERT_TRUE(std::isfinite(v)) << bpm << " " << output;
        }
        EXPECT_EQ(rig.voiceState(0).phase, 0.0) << bpm; // the synced LFO stands
        // A free rate runs from phase 0 at any tempo.
        rig.params().Sync = -3;
        rig.gate(0, AM_GateEvent::kStart);
        rig.run(0, 0, 1);
        EXPECT_NEAR(rig.voiceState(0).phase, 4 * 40.0 / kRate, 1e-9) << bpm;
        EXPECT_TRUE(std::isfinite(rig.module->getMeterValue()));
    }
}

TEST(Lfo, GateAndRandomRestartsStartTheVoiceOver)
{
    LfoRig rig;
    rig.render(0, 100, AM_Lfo::kTri);
    rig.log.received.clear();
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_EQ(rig.voiceState(0).phase, 0.0);
    EXPECT_EQ(rig.voiceState(0).fadeLevel, 0.0f);
    // Symmetry 50 > Phase 0: the restart forces the gate on.
    EXPECT_EQ(rig.log.of(80).size(), 1u);
    rig.gate(0, AM_GateEvent::kRelease); // releases change nothing
    rig.gate(0, AM_GateEvent::kFastRelease);
    EXPECT_EQ(rig.log.received.size(), 1u);

    rig.params().Restart = AM_Lfo::kRestartRandom;
    rig.gate(1, AM_GateEvent::kContinue);
    const double phase = rig.voiceState(1).phase;
    EXPECT_GE(phase, 0.0);
    EXPECT_LT(phase, 1.0);
    EXPECT_NE(phase, 0.0);
}

TEST(Lfo, SingleModeSharesOneLfoThatTheFirstVoiceOfARangeComputes)
{
    LfoRig rig(3);
    rig.params().Restart = AM_Lfo::kRestartSingle;
    rig.module->receiveMessage(nullptr, 82, 0, nullptr);
    rig.gate(2, AM_GateEvent::kStart);
    EXPECT_EQ(rig.module->getPendingRestartVoice(), 2);
    EXPECT_EQ(rig.module->getFirstNoteFlag(), 0u);
    // Voice 0 runs first and drops the pending restart; voices 1 and 2 copy.
    rig.voiceState(0).phase = 0.7;
    rig.run(0, 0, 4);
    std::vector<float> computed(16);
    for (uint32_t t = 0; t < 16; ++t)
        computed[t] = rig.out(AM_Lfo::kTri, t);
    EXPECT_EQ(rig.module->getPendingRestartVoice(), -1);
    rig.owner.fillLane(kFirstLane, 9.0f);
    const AM_RandomGenerator before = rig.owner.random;
    rig.run(1, 0, 4);
    rig.run(2, 0, 4);
    for (uint32_t t = 0; t < 16; ++t)
        EXPECT_EQ(rig.out(AM_Lfo::kTri, t), computed[t]) << t;
    EXPECT_EQ(rig.owner.random.s1, before.s1);
    EXPECT_EQ(rig.voiceState(1).phase, 0.0); // voice 1's own state is untouched

    // The next first note restarts the shared state in its voice's call.
    rig.advance(4);
    rig.module->receiveMessage(nullptr, 82, 0, nullptr);
    rig.gate(1, AM_GateEvent::kStart);
    rig.run(1, 0, 1);
    EXPECT_NEAR(rig.voiceState(0).phase, 4.0 / 6000.0, 1e-9);
    // Without the first-note flag a note only re-sends the gate, to all
    // voices, while (last gate-on block - block), as an unsigned difference,
    // is below 8: in the block of the last gate-on, not 100 blocks later.
    EXPECT_EQ(rig.module->getLastGateOnBlock(), 4u);
    const size_t sent = rig.log.of(80).size();
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_EQ(rig.module->getPendingRestartVoice(), -1);
    ASSERT_EQ(rig.log.of(80).size(), sent + 1);
    EXPECT_EQ(rig.log.of(80).back().argument, -1);
    rig.advance(100);
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_EQ(rig.log.of(80).size(), sent + 1);
}

// A chord holds the shared LFO of the mode "single" (voices 1 and 2; voice
// 0, whose state holds the shared LFO, is silent) while the host starts
// playing, and a note joins: the held voices' modulation runs on without a
// jump and without fading in again.
TEST(Lfo, AHostStartLeavesTheSharedLfoOfHeldVoicesRunning)
{
    LfoRig rig(3);
    AM_LfoParams& p = rig.params();
    p.Restart = AM_Lfo::kRestartSingle;
    p.Delay = 30.0f; // a fade-in of 1.7 s
    rig.module->receiveMessage(nullptr, 82, 0, nullptr);
    rig.gate(1, AM_GateEvent::kStart);
    for (int32_t chunk = 0; chunk < 400; ++chunk) // 1.07 cycles, the fade done
    {
        rig.run(1, 0, 4);
        rig.run(2, 0, 4);
        rig.advance(4);
    }
    const float before = rig.out(AM_Lfo::kTri, 15);
    rig.owner.context.voiceAudible[1] = 1;
    rig.owner.context.voiceAudible[2] = 1;
    ++rig.owner.context.hostPlayStarts;
    rig.gate(0, AM_GateEvent::kStart);
    rig.run(1, 0, 4);
    // The triangle rises 1 / 1500 per tick (Sync 1/4 at 120 bpm).
    EXPECT_NEAR(rig.out(AM_Lfo::kTri, 0), before + 1.0f / 1500.0f, 1e-5f);
    EXPECT_EQ(rig.voiceState(0).fadeLevel, 1.0f);
}

TEST(Lfo, RenderingAllocatesNothing)
{
    LfoRig rig(8);
    rig.log.received.reserve(100000);
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t restart = 0; restart < 4; ++restart)
        {
            rig.params().Restart = restart;
            rig.module->receiveMessage(nullptr, 82, 0, nullptr);
            rig.playChunks(200);
        }
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
