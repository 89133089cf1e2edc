// The oscilloscope module: its table, the trace bytes and column sizes, the
// restart by set-up, reset and note starts (on any voice of the product's
// patch), the trigger, the two buffers of the mode "Buffered", the input
// choice, the pitch log, the hand-over to the editor and rendering without
// allocating.
#include "../ObjectLibrary/ModulatorRig.h"
#include "ProductPatchRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "modules/AM_Oscilloscope.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{

using Rig = qxr_test::ModuleRig<AM_Oscilloscope>;
constexpr int32_t kLane = 6;
constexpr int32_t kColumns = AM_Oscilloscope::kColumns;

// Scope1 at 48 kHz, mode "Continuous", Scale 0 (gain 1), both levels 0 and
// Frequency -8, which makes every input value one column (spc 1).
struct ScopeRig : Rig
{
    ScopeRig() : Rig(1, 1, "Scope1: Scope1")
    {
        engage();
        AM_OscilloscopeParams& p = params();
        p.Mode = AM_Oscilloscope::kContinuous;
        p.Frequency = -8.0f;
        p.Scale = 0.0f;
        p.Input = AM_Oscilloscope::kInputAverage;
        p.ModSource = kLane;
    }
    AM_OscilloscopeParams& params() { return *module->getScopeParams(); }
    AM_OscilloscopeState& voice() { return *module->getVoiceState(0); }
    // One chunk of 4 blocks with the given left and right values.
    void chunk(const std::vector<float>& left, const std::vector<float>& right, uint32_t blocks = 4)
    {
        for (uint32_t s = 0; s < 64; ++s)
        {
            owner.channel(0)[s] = s < left.size() ? left[s] : 0.0f;
            owner.channel(1)[s] = s < right.size() ? right[s] : 0.0f;
        }
        run(0, 0, blocks);
    }
    void constant(float value, int32_t chunks = 1)
    {
        for (int32_t c = 0; c < chunks; ++c)
            chunk(std::vector<float>(64, value), std::vector<float>(64, value));
    }
    // A sequence of values as one chunk, padded with its last value.
    void sequence(const std::vector<float>& values)
    {
        std::vector<float> padded = values;
        padded.resize(64, values.back());
        chunk(padded, padded);
    }
    const uint8_t* fetch() { return static_cast<const uint8_t*>(module->getParameterData(4)); }
};

bool allBytes(const uint8_t* trace, uint8_t value, int32_t from = 0,
              int32_t to = AM_Oscilloscope::kTraceBytes)
{
    for (int32_t i = from; i < to; ++i)
        if (trace[i] != value)
            return false;
    return true;
}

TEST(Oscilloscope, TableCountsAndValueNames)
{
    ScopeRig rig;
    AM_Oscilloscope& scope = *rig.module;
    EXPECT_EQ(scope.getParameterCount(), 10);
    EXPECT_EQ(scope.getChannels(), 2);
    EXPECT_EQ(scope.getModulationOutputs(), 0);
    EXPECT_EQ(scope.getKind() & 0x40010u, 0x40010u);
    EXPECT_STREQ(scope.getShortName(), "Scope1");
    const struct
    {
        const char* shortName;
        const char* longName;
        uint32_t type;
        float minValue, maxValue, defaultValue;
        uint32_t flags;
    } rows[] = {
        {"Mode", "Mode", 0, 0, 1, 0, 0x20},
        {"frq", "Frequency", 1, -8, 8, -5, 0x1},
        {"scl", "Scale", 1, -5, 5, 1, 0x1},
        {"upd", "Update", 3, 0, 1, 0, 0x0},
        {"Plot", "Mag-Phase Plot", 260, 0, 1536, 1, 0x400},
        {"Inp", "Input", 0, 0, 3, 0, 0x20},
        {"cs1", "Crossing1", 1, -100, 100, 0, 0x1},
        {"cs2", "Crossing2", 1, -100, 100, 0, 0x1},
        {"pc", "PitchCrossings", 0, 0, 15, 0, 0x0},
        {"Mod", "ModSource", 0, 0, 0, 0, 0x10},
    };
    for (int32_t i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const ParamInfo* info = scope.getParameterInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->ParamID, 0u);
        EXPECT_STREQ(info->shortName, rows[i].shortName);
        EXPECT_STREQ(info->longName, rows[i].longName);
        EXPECT_STREQ(info->unitText, "");
        EXPECT_EQ(info->type, rows[i].type);
        EXPECT_EQ(info->minValue, rows[i].minValue);
        EXPECT_EQ(info->maxValue, rows[i].maxValue);
        EXPECT_EQ(info->defaultValue, rows[i].defaultValue);
        EXPECT_EQ(info->flags, rows[i].flags);
        if (i == AM_Oscilloscope::kPlot)
            EXPECT_EQ(scope.getParameterPointer(i), nullptr);
        else
            EXPECT_NE(scope.getParameterPointer(i), nullptr);
    }
    // The rows are shared by every instance.
    AM_Oscilloscope other(&rig.owner, "Scope2: Scope2");
    EXPECT_EQ(other.getParameterInfo(1), scope.getParameterInfo(1));
    EXPECT_EQ(scope.getParameterInfo(-1), nullptr);
    EXPECT_EQ(scope.getParameterInfo(10), nullptr);
    EXPECT_EQ(scope.getParameterPointer(10), nullptr);
    EXPECT_EQ(scope.getParameterPointer(AM_Oscilloscope::kMode), &rig.params().Mode);
    EXPECT_EQ(scope.getParameterPointer(AM_Oscilloscope::kModSource), &rig.params().ModSource);

    const AM_String32* names = nullptr;
    ASSERT_EQ(scope.getValueNames(AM_Oscilloscope::kMode, &names), 2);
    EXPECT_STREQ(names[0].c_str(), "Continuous");
    EXPECT_STREQ(names[1].c_str(), "Buffered");
    for (int32_t i = 1; i < 10; ++i)
        EXPECT_EQ(scope.getValueNames(i, &names), 0);
}

TEST(Oscilloscope, SamplesPerColumnNeverZero)
{
    const struct
    {
        float frequency;
        float sampleRate;
        uint32_t expected;
    } cases[] = {
        {-5.0f, 44100.0f, 2},    {-8.0f, 44100.0f, 1}, {-4.0f, 48000.0f, 5}, {0.0f, 48000.0f, 93},
        {8.0f, 48000.0f, 24000}, {NAN, 48000.0f, 1},   {-5.0f, 0.0f, 1},     {-5.0f, -48000.0f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AM_Oscilloscope::samplesPerColumn(c.frequency, c.sampleRate), c.expected)
            << c.frequency << " at " << c.sampleRate;
}

TEST(Oscilloscope, TraceBytesMapMinusOneToPlusOne)
{
    const struct
    {
        float value;
        uint8_t expected;
    } cases[] = {{0.0f, 127}, {1.0f, 254}, {-1.0f, 0},  {2.0f, 254},
                 {-2.0f, 0},  {0.5f, 191}, {-0.5f, 64}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AM_Oscilloscope::traceByte(c.value), c.expected) << c.value;
}

TEST(Oscilloscope, FreshModuleHandsOutFlatTraceAndClearsMeter)
{
    ScopeRig rig;
    const uint8_t* trace = rig.fetch();
    ASSERT_NE(trace, nullptr);
    EXPECT_TRUE(allBytes(trace, 127));
    EXPECT_EQ(rig.voice().restartRequest, 1u);
    rig.constant(0.5f);
    EXPECT_EQ(rig.module->getUpdateMeter(), 1.0f);
    rig.fetch();
    EXPECT_EQ(rig.module->getUpdateMeter(), 0.0f);
}

TEST(Oscilloscope, ConstantInputsGiveSaturatedBytes)
{
    for (const float value : {2.0f, -2.0f})
    {
        ScopeRig rig;
        rig.constant(value, 8);
        const uint8_t* trace = rig.fetch();
        const uint8_t expected = value > 0 ? 254 : 0;
        EXPECT_TRUE(allBytes(trace, expected)) << value;
        EXPECT_EQ(rig.voice().column, kColumns);
    }
}

TEST(Oscilloscope, ColumnsCondenseAverageMaximumAndMinimum)
{
    ScopeRig rig;
    rig.params().Frequency = -5.0f; // 2^-5 x 48000 / 512 = 2.93: two samples per column
    std::vector<float> values(64);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i % 2 == 0 ? 1.0f : 0.0f;
    rig.chunk(values, values);
    const uint8_t* trace = rig.fetch();
    for (int32_t col = 0; col < 32; ++col)
    {
        EXPECT_EQ(trace[col], AM_Oscilloscope::traceByte(0.5f));
        EXPECT_EQ(trace[kColumns + col], 254);
        EXPECT_EQ(trace[2 * kColumns + col], 127);
    }
    EXPECT_TRUE(allBytes(trace, 127, 32, kColumns));
    EXPECT_EQ(rig.voice().column, 32);
}

TEST(Oscilloscope, ScaleAppliesToTraceButNotToTrigger)
{
    ScopeRig rig;
    rig.params().Scale = 1.0f;
    rig.params().Crossing1 = 40.0f;
    rig.params().Crossing2 = 40.0f;
    rig.constant(0.25f, 8);
    const uint8_t* trace = rig.fetch();
    EXPECT_EQ(trace[0], AM_Oscilloscope::traceByte(0.5f));
    EXPECT_EQ(trace[kColumns - 1], AM_Oscilloscope::traceByte(0.5f));
    // The trace is complete. 0.3 arms the trigger although its scaled value
    // (0.6) would lie above the level 0.4; the rising crossing of 0.4 from
    // 0.2, a previous value above 0, only disarms it and counts into a
    // column that is not written.
    rig.sequence({0.45f, 0.3f, 0.2f, 0.45f});
    EXPECT_EQ(rig.voice().armed, 0u);
    EXPECT_GT(rig.voice().column, kColumns);
    EXPECT_TRUE(allBytes(rig.voice().traceA, AM_Oscilloscope::traceByte(0.5f), 0, kColumns));
}

// A trace ends after 512 columns; the next starts at a rising crossing of
// Crossing2 that follows a falling crossing of Crossing1.
TEST(Oscilloscope, TriggerStartsNewTraceAtRisingCrossing)
{
    ScopeRig rig;
    rig.constant(0.5f, 8);
    ASSERT_EQ(rig.voice().column, kColumns);
    // Above the level: nothing happens, however long.
    rig.constant(0.5f, 3);
    EXPECT_EQ(rig.voice().column, kColumns);
    EXPECT_EQ(rig.voice().armed, 0u);
    // Falling through 0 arms; staying below keeps waiting.
    rig.sequence({0.3f, -0.2f, -0.4f});
    EXPECT_EQ(rig.voice().armed, 1u);
    EXPECT_EQ(rig.voice().column, kColumns);
    // Rising from -0.4 starts the trace with this value as column 0.
    std::vector<float> rise(64, -0.75f);
    rise[0] = -0.4f;
    rise[1] = 0.75f;
    rig.chunk(rise, rise);
    const uint8_t* trace = rig.fetch();
    EXPECT_EQ(rig.voice().armed, 0u);
    EXPECT_EQ(rig.voice().column, 63);
    EXPECT_EQ(trace[0], AM_Oscilloscope::traceByte(0.75f));
    EXPECT_EQ(trace[1], AM_Oscilloscope::traceByte(-0.75f));
    // The rest still holds the previous trace.
    EXPECT_EQ(trace[63], AM_Oscilloscope::traceByte(0.5f));
}

// Silence into a complete trace whose last value is +0 changes nothing, so
// the shortcut must leave every field, byte and the meter as the samples one
// at a time do: bursts of noise, long silences (some of -0), levels of
// either sign and a NaN crossing 2 (an armed trigger then fires on
// silence), the pitch log on, both modes and short chunks.
TEST(Oscilloscope, SilenceAtRestGivesTheStateOfTakingEverySample)
{
    ScopeRig shortcut;
    ScopeRig full;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    int32_t restingChunks = 0;
    for (int32_t chunk = 0; chunk < 2400; ++chunk)
    {
        const int32_t phase = chunk / 200;
        for (ScopeRig* r : {&shortcut, &full})
        {
            r->params().Mode = phase % 2;
            r->params().Frequency = -6.0f;
            r->params().Crossing1 = phase % 3 == 0 ? 20.0f : -20.0f;
            r->params().Crossing2 = phase == 7 ? NAN : (phase % 4 == 1 ? -10.0f : 10.0f);
            r->params().PitchCrossings = phase == 9 ? 2 : 0;
        }
        const bool sound = chunk % 200 < 30 || chunk % 97 == 0;
        const float silence = phase == 5 ? -0.0f : 0.0f;
        std::vector<float> left(64, silence);
        std::vector<float> right(64, silence);
        if (sound)
            for (uint32_t s = 0; s < 64; ++s)
            {
                left[s] = noise(rng);
                right[s] = noise(rng);
            }
        const uint32_t blocks = 1 + static_cast<uint32_t>(chunk % 4);
        restingChunks += !sound && shortcut.voice().column >= kColumns ? 1 : 0;
        AM_Oscilloscope::setRestShortcut(true);
        shortcut.chunk(left, right, blocks);
        AM_Oscilloscope::setRestShortcut(false);
        full.chunk(left, right, blocks);
        AM_Oscilloscope::setRestShortcut(true);
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        ASSERT_EQ(std::memcmp(&shortcut.voice(), &full.voice(), sizeof(AM_OscilloscopeState)), 0)
            << "chunk " << chunk;
        ASSERT_EQ(shortcut.module->getUpdateMeter(), full.module->getUpdateMeter())
            << "chunk " << chunk;
    }
    EXPECT_GT(restingChunks, 1000) << "the test should spend most chunks at rest";

    // The edges: a complete trace whose last value is not +0 (silence then
    // sets it), and a trigger armed right before silence with a NaN
    // crossing 2 (it fires on the first silent sample).
    const auto both = [&](const std::vector<float>& values, uint32_t blocks)
    {
        AM_Oscilloscope::setRestShortcut(true);
        shortcut.chunk(values, values, blocks);
        AM_Oscilloscope::setRestShortcut(false);
        full.chunk(values, values, blocks);
        AM_Oscilloscope::setRestShortcut(true);
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        return std::memcmp(&shortcut.voice(), &full.voice(), sizeof(AM_OscilloscopeState)) == 0;
    };
    for (const float crossing2 : {10.0f, NAN})
    {
        for (ScopeRig* r : {&shortcut, &full})
        {
            r->params().Frequency = -8.0f;
            r->params().PitchCrossings = 0;
            r->params().Crossing1 = -20.0f;
            r->params().Crossing2 = crossing2;
        }
        for (int32_t c = 0; c < 10; ++c)
            EXPECT_TRUE(both(std::vector<float>(64, 0.5f), 4));
        EXPECT_TRUE(both(std::vector<float>(64, 0.0f), 4)) << "a last value of 0.5";
        for (int32_t c = 0; c < 10; ++c)
            EXPECT_TRUE(both(std::vector<float>(64, 0.5f), 4));
        std::vector<float> arming(16, 0.5f);
        arming[14] = 0.0f;
        arming[15] = -0.5f;
        EXPECT_TRUE(both(arming, 1));
        EXPECT_EQ(shortcut.voice().armed, 1u);
        EXPECT_TRUE(both(std::vector<float>(64, 0.0f), 4)) << "armed, crossing 2 " << crossing2;
    }
}

// After a restart the first trace goes into A; a fetch returns the buffer
// not being written (B, cleared); after the next trigger the buffers swap
// and the completed trace is handed out.
TEST(Oscilloscope, BufferedModeHandsOutTheCompletedBuffer)
{
    ScopeRig rig;
    rig.params().Mode = AM_Oscilloscope::kBuffered;
    rig.constant(0.5f, 7);
    EXPECT_EQ(rig.module->getUpdateMeter(), 0.0f) << "the meter waits for the whole trace";
    rig.constant(0.5f);
    EXPECT_EQ(rig.module->getUpdateMeter(), 1.0f);
    const uint8_t* first = rig.fetch();
    EXPECT_EQ(rig.module->getUpdateMeter(), 0.0f);
    EXPECT_EQ(first, rig.voice().traceB);
    EXPECT_TRUE(allBytes(first, 127));

    rig.sequence({0.3f, -0.2f, -0.4f});
    std::vector<float> trigger(64, -0.5f);
    trigger[0] = 0.5f;
    rig.chunk(trigger, trigger);
    EXPECT_EQ(rig.voice().bufferSelect, 1u);
    const uint8_t* completed = rig.fetch();
    EXPECT_EQ(completed, rig.voice().traceA);
    EXPECT_TRUE(allBytes(completed, AM_Oscilloscope::traceByte(0.5f), 0, kColumns));
    // The trace being written (B) is not handed out until it is complete.
    EXPECT_EQ(rig.voice().traceB[0], AM_Oscilloscope::traceByte(0.5f));
    EXPECT_EQ(rig.voice().traceB[1], AM_Oscilloscope::traceByte(-0.5f));
}

TEST(Oscilloscope, NoteStartRestartsTraceAtOnce)
{
    ScopeRig rig;
    rig.constant(0.5f, 8);
    rig.sequence({0.3f, -0.2f});
    for (const int32_t kind :
         {AM_GateEvent::kRelease, AM_GateEvent::kContinue, AM_GateEvent::kFastRelease})
    {
        rig.gate(0, kind);
        EXPECT_EQ(rig.voice().restartRequest, 0u) << kind;
    }
    rig.gate(-1, AM_GateEvent::kStart); // no voice
    EXPECT_EQ(rig.voice().restartRequest, 0u);
    // With one state (as in the main loop) a note on any voice restarts it.
    for (const int32_t voice : {5, 0})
    {
        rig.voice().restartRequest = 0;
        rig.gate(voice, AM_GateEvent::kStart);
        EXPECT_EQ(rig.voice().restartRequest, 1u) << voice;
    }

    rig.sequence({-1.0f, 1.0f}); // no trigger needed
    const uint8_t* trace = rig.fetch();
    EXPECT_EQ(trace[0], 0);
    EXPECT_EQ(trace[1], 254);
    EXPECT_TRUE(allBytes(trace, 254, 1, 64));
    EXPECT_TRUE(allBytes(trace, 127, 64, kColumns)) << "the rest of the line is flat";
    EXPECT_TRUE(allBytes(rig.voice().traceB, 127));
    EXPECT_EQ(rig.voice().armed, 0u);

    rig.module->reset();
    EXPECT_EQ(rig.voice().restartRequest, 1u);
}

TEST(Oscilloscope, InputChoosesChannelAverageOrLane)
{
    const struct
    {
        int32_t input;
        float expected;
        int32_t columns;
    } cases[] = {
        {AM_Oscilloscope::kInputAverage, 0.25f, 64},
        {AM_Oscilloscope::kInputLeft, 1.0f, 64},
        {AM_Oscilloscope::kInputRight, -0.5f, 64},
        {AM_Oscilloscope::kInputLane, 0.75f, 16},
        {5, 0.25f, 64},
        {-1, 0.25f, 64},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        ScopeRig rig;
        rig.params().Input = c.input;
        rig.owner.fillLane(kLane, 0.75f);
        rig.chunk(std::vector<float>(64, 1.0f), std::vector<float>(64, -0.5f));
        EXPECT_EQ(rig.voice().column, c.columns);
        const uint8_t* trace = rig.fetch();
        EXPECT_TRUE(allBytes(trace, AM_Oscilloscope::traceByte(c.expected), 0, c.columns));
        EXPECT_EQ(trace[c.columns], 127);
    }
    // A lane outside the bus reads as 0.
    ScopeRig rig;
    rig.params().Input = AM_Oscilloscope::kInputLane;
    rig.params().ModSource = 1000;
    rig.constant(1.0f);
    EXPECT_TRUE(allBytes(rig.fetch(), 127, 0, 16));
}

TEST(Oscilloscope, ShortChunksReadFromTheirFirstBlock)
{
    ScopeRig rig;
    rig.params().Input = AM_Oscilloscope::kInputLeft;
    for (uint32_t s = 0; s < 64; ++s)
        rig.owner.channel(0)[s] = s < 32 ? -1.0f : 1.0f;
    rig.run(0, 2, 1);
    EXPECT_EQ(rig.voice().column, 16);
    EXPECT_TRUE(allBytes(rig.fetch(), 254, 0, 16));
    rig.run(0, 4, 1); // past the chunk: nothing to read
    EXPECT_EQ(rig.voice().column, 16);
}

TEST(Oscilloscope, PitchLogReportsFrequencyOfCrossings)
{
    qxr_test::LogCapture log;
    ScopeRig rig;
    rig.params().PitchCrossings = 2;
    // 750 Hz: 64 samples per period, rising crossings at multiples of 64.
    for (int32_t c = 0; c < 9; ++c)
    {
        std::vector<float> sine(64);
        for (int32_t s = 0; s < 64; ++s)
            sine[static_cast<size_t>(s)] =
                std::sin(2.0f * std::numbers::pi_v<float> * (static_cast<float>(s) + 0.5f) / 64.0f);
        rig.chunk(sine, sine);
    }
    EXPECT_TRUE(log.contains("frequency 750.00")) << log.text();
    EXPECT_EQ(rig.voice().pitchCrossings, 0u);

    // Off, and out-of-range settings, log nothing and never fail.
    log.clear();
    rig.params().PitchCrossings = 0;
    rig.constant(0.5f);
    rig.params().PitchCrossings = 40;
    rig.constant(-0.5f);
    rig.constant(0.5f);
    EXPECT_FALSE(log.contains("frequency"));
}

TEST(Oscilloscope, WrongDataIdIsRefused)
{
    ScopeRig rig;
    rig.constant(0.5f);
    for (const int32_t id : {0, 3, 5, -1})
    {
        qxr_test::LogCapture log;
        EXPECT_EQ(rig.module->getParameterData(id), nullptr);
        EXPECT_EQ(log.text(), "AM_Oscilloscope::getParameterData ( int id ) wrong id!!!|n\n");
    }
    EXPECT_EQ(rig.module->getUpdateMeter(), 1.0f) << "a refused fetch leaves the meter";
}

TEST(Oscilloscope, ModeIsStoredRounded)
{
    ScopeRig rig;
    const struct
    {
        float value;
        int32_t expected;
    } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {1.0f, 1}, {-0.5f, -1}, {NAN, 0}, {3.0e9f, 0}};
    for (const auto& c : cases)
    {
        rig.module->setParameter(AM_Oscilloscope::kMode, c.value, 48000.0f);
        EXPECT_EQ(rig.params().Mode, c.expected) << c.value;
    }
    rig.params().Input = 2;
    rig.module->setParameter(AM_Oscilloscope::kInput, 0.0f, 48000.0f);
    EXPECT_EQ(rig.params().Input, 2) << "other parameters are written through their pointers";
}

TEST(Oscilloscope, RendersWithoutAllocating)
{
    qxr_test::LogCapture log;
    ScopeRig rig;
    rig.params().PitchCrossings = 1;
    std::vector<float> wave(64);
    for (size_t s = 0; s < wave.size(); ++s)
        wave[s] = std::sin(static_cast<float>(s) * 0.3f);
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t round = 0; round < 400; ++round)
        {
            rig.params().Mode = round / 100 % 2;
            rig.params().Input = round % 4;
            rig.params().Frequency = static_cast<float>(round % 17 - 8);
            if (round % 37 == 0)
                rig.gate(0, AM_GateEvent::kStart);
            if (round % 53 == 0)
                rig.module->reset();
            rig.chunk(wave, wave, 1 + static_cast<uint32_t>(round % 4));
        }
    }
    EXPECT_EQ(counter.count(), 0u);
    AM_STD::drainLogQueue();
    EXPECT_TRUE(log.contains("frequency ")) << "the pitch log ran on the audio thread";
}

} // namespace

// The product's patch at 48 kHz with a slow time base (2^3 s a trace, 750
// samples a column): notes played one after another go to the voices in
// turn, and each note's start begins a new trace at once, whichever voice
// plays it.
TEST(Oscilloscope, EveryNoteOfThePatchRestartsTheTrace)
{
    qxr_test::ProductRig rig;
    auto* scope = dynamic_cast<AM_Oscilloscope*>(
        rig.manager->getModuleObject(rig.manager->findModule("Scope1")));
    auto* circuit = dynamic_cast<AM_VoiceCircuit*>(
        rig.manager->getModuleObject(rig.manager->findModule("VCC")));
    ASSERT_NE(scope, nullptr);
    ASSERT_NE(circuit, nullptr);
    rig.set("Scope1", "frq", 3.0f);
    rig.play(4096);
    std::vector<int32_t> voicesPlayed;
    for (int32_t note = 0; note < AM_VoiceCircuit::kMaxVoices + 2; ++note)
    {
        const auto key = static_cast<float>(60 + note);
        rig.play(8192); // the trace goes on: 10 columns and more
        ASSERT_GT(scope->getVoiceState(0)->column, 8) << note;
        rig.noteOn(key);
        rig.play(512);
        for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
            if (circuit->getVoice(v).playing != 0 && circuit->getVoice(v).key1 == 60 + note)
                voicesPlayed.push_back(v);
        EXPECT_EQ(scope->getVoiceState(0)->column, 0) << "note " << note;
        rig.play(4096);
        rig.noteOff(key);
    }
    EXPECT_GT(
        std::count_if(voicesPlayed.begin(), voicesPlayed.end(), [](int32_t v) { return v != 0; }),
        4)
        << "the notes went to other voices than 0";
}
