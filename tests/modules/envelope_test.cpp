// The envelope: its table and label, the phase chosen at a gate-on, the
// times and targets of the phases over a whole note, fall-rise, loop mode,
// the soft start of a stolen voice, rate and level modulation, the trigger
// selection and the gate messages of the trigger source, a start after a
// release that ended inside a call, whole chunks against one block per
// call, and rendering without allocating.
#include "../ObjectLibrary/ModulatorRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "modules/Quintar_ADSR.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using Rig = qxr_test::ModuleRig<Quintar_ADSR>;
constexpr int32_t kLane = 20;
constexpr int32_t kModLane = 6;

const AM_String32 kTriggerNames[5] = {"Gate", "Loop", "LFO1", "ModSeq1", "ModSeq2"};

// A module that sends gate messages and answers the envelope's velocity
// questions as a test scripts them.
class GateSource : public AM_AudioObject
{
public:
    GateSource(AM_AudioOwner* owner, const char* name) : AM_AudioObject(owner, name) {}
    int32_t getStateSize() override { return 0; }
    int32_t getParameterBlockSize() override { return 0; }
    bool textRequest(const char* text, float* answer) override
    {
        questions.emplace_back(text);
        if (std::string(text) == "Velocity" && answersVelocity)
        {
            *answer = velocity;
            return true;
        }
        if (std::string(text).rfind("GateOn", 0) == 0 && answersGateOn)
        {
            *answer = gateOnValue;
            return true;
        }
        return false;
    }
    void send(uint32_t message, int32_t voice, const uint32_t* channel = nullptr)
    {
        sendMessage(0, message, static_cast<uint32_t>(voice), const_cast<uint32_t*>(channel));
    }

    bool answersVelocity = false;
    float velocity = 0.0f;
    bool answersGateOn = false;
    float gateOnValue = 0.0f;
    std::vector<std::string> questions;
};

// An engaged envelope of `voices` voices with the table's defaults, the
// builder's trigger names and, beside it in the tree, an LFO and the
// oscillator voice as gate sources.
struct EnvelopeRig : Rig
{
    explicit EnvelopeRig(int32_t voiceCount = 2, bool withSources = true)
        : Rig(voiceCount, kLane, "ENV1: Env1")
    {
        module->setTriggerSourceNames(kTriggerNames, 5);
        module->setAlwaysActive(true);
        if (withSources)
        {
            lfo = new GateSource(&owner, "LFO1: LFO1");
            osc = new GateSource(&owner, "PhsIV: QuintarXR");
            module->appendSibling(lfo);
            module->appendSibling(osc);
        }
        engage();
        for (int32_t i = 0; i < Quintar_ADSR::kParameterCount; ++i)
        {
            const ParamInfo* info = module->getParameterInfo(i);
            void* storage = module->getParameterPointer(i);
            if (!storage || info->isDataBlock())
                continue;
            if (info->type == AM_ParamType::kInteger)
                *static_cast<int32_t*>(storage) = static_cast<int32_t>(info->defaultValue);
            else
                *static_cast<float*>(storage) = info->defaultValue;
        }
    }
    Quintar_ADSRParams& params() { return *module->getEnvelopeParams(); }
    Quintar_ADSRVoice& voiceState(int32_t v) { return *module->getVoiceState(v); }
    float out(uint32_t tick) { return owner.lane(kLane, tick); }
    uint32_t activity() const { return owner.activity[kLane]; }
    void trigger(int32_t value)
    {
        params().Trigger = value;
        module->setParameter(Quintar_ADSR::kTrigger, static_cast<float>(value), 48000.0f);
    }
    // Runs a voice one block per call for `blocks` blocks; returns the
    // control values written.
    std::vector<float> render(int32_t voice, int32_t blocks)
    {
        std::vector<float> values;
        for (int32_t b = 0; b < blocks; ++b)
        {
            const auto block = static_cast<uint32_t>(b % 4);
            run(voice, block, 1);
            for (uint32_t j = 0; j < 4; ++j)
                values.push_back(out(4 * block + j));
            if (block == 3)
                advance(4);
        }
        return values;
    }

    GateSource* lfo = nullptr;
    GateSource* osc = nullptr;
};

TEST(Envelope, ConstructionTableAndLabel)
{
    EnvelopeRig rig;
    Quintar_ADSR& env = *rig.module;
    EXPECT_EQ(env.getParameterCount(), 18);
    EXPECT_EQ(env.getChannels(), 0);
    EXPECT_EQ(env.getModulationOutputs(), 1);
    EXPECT_EQ(env.getKind() & 0x40020u, 0x40020u);
    EXPECT_STREQ(env.getLabel(), "ADSR 1");
    EXPECT_STREQ(static_cast<const char*>(env.getParameterPointer(Quintar_ADSR::kLabel)), "ADSR 1");
    Quintar_ADSR noDigit(nullptr, "ENV: Envelope");
    EXPECT_STREQ(noDigit.getLabel(), "ADSR 0");

    const struct
    {
        const char* shortName;
        const char* longName;
        uint32_t type;
        float minValue, maxValue, defaultValue;
        uint32_t flags;
    } rows[] = {
        {"Atk", "Attack", 1, 0, 100, 1, 0xf},
        {"Dec", "Decay", 1, 0, 100, 50, 0xf},
        {"Sus", "Sustain", 1, 0, 100, 100, 0xf},
        {"FR", "Fall-Rise", 1, -100, 100, 0, 0xf},
        {"Rel", "Release", 1, 0, 100, 20, 0xf},
        {"Vel", "Velocity", 1, 0, 100, 0, 0xf},
        {"VSrc", "VelocitySource", 0, 0, 0, 0, 0x30110},
        {"RMod", "RateMod", 1, -100, 100, 0, 0xf},
        {"RMSrc", "RateModSource", 0, 0, 0, 0, 0x14},
        {"LMod", "LevelMod", 1, -100, 100, 0, 0xf},
        {"LMSrc", "LevelModSource", 0, 0, 0, 0, 0x14},
        {"CRate", "ConstantRate", 0, 0, 1, 0, 0x4},
        {"Snappy", "SnappyMode", 0, 0, 1, 0, 0x4},
        {"FRRng", "FallRiseRange", 1, 0, 100, 100, 0xf},
        {"Label", "Label", 0x604, 0, 32, 0, 0x8000000},
        {"Attr", "Attract", 1, 0, 100, 0, 0xb},
        {"Lag", "Lag", 1, 0, 100, 0, 0xb},
        {"Trig", "Trigger", 0, 0, 4, 0, 0x84},
    };
    for (int32_t i = 0; i < 18; ++i)
    {
        const ParamInfo* info = env.getParameterInfo(i);
        ASSERT_NE(info, nullptr) << i;
        EXPECT_STREQ(info->shortName, rows[i].shortName) << i;
        EXPECT_STREQ(info->longName, rows[i].longName) << i;
        EXPECT_EQ(info->type, rows[i].type) << i;
        EXPECT_EQ(info->minValue, rows[i].minValue) << i;
        EXPECT_EQ(info->maxValue, rows[i].maxValue) << i;
        EXPECT_EQ(info->defaultValue, rows[i].defaultValue) << i;
        EXPECT_EQ(info->flags, rows[i].flags) << i;
        EXPECT_EQ(info->displayFlags, i == Quintar_ADSR::kRateModSource ? 8u : 0u) << i;
        EXPECT_NE(env.getParameterPointer(i), nullptr) << i;
        EXPECT_EQ(env.getValueNames(i, nullptr), i == Quintar_ADSR::kTrigger ? 5 : 0) << i;
    }
    EXPECT_EQ(env.getParameterInfo(18), nullptr);
    EXPECT_EQ(env.getParameterPointer(18), nullptr);
    const AM_String32* names = nullptr;
    env.getValueNames(Quintar_ADSR::kTrigger, &names);
    EXPECT_EQ(names, kTriggerNames);
    AM_ModSourceInfo entry{};
    env.getModSourceName(0, &entry);
    EXPECT_STREQ(entry.name, "Env1");
    EXPECT_EQ(entry.flags, 0x590000u);
    EXPECT_EQ(entry.count, 1u);
    EXPECT_EQ(rig.params().OutputLane, kLane);
}

TEST(Envelope, FallRiseTimeParameter)
{
    const struct
    {
        float fallRise;
        float expected;
    } cases[] = {{0, 300},  {5, 247.5f}, {-5, 247.5f}, {9.999f, 90.042f}, {10, 90},
                 {-10, 90}, {50, 50},    {100, 0},     {-100, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(Quintar_ADSR::fallRiseTime(c.fallRise), c.expected, 1e-3) << c.fallRise;
}

TEST(Envelope, GateOnChoosesTheFirstPhase)
{
    const struct
    {
        float attack, decay, sustain, fallRise;
        int32_t stage;
        float level;
    } cases[] = {
        {10, 50, 100, 0, Quintar_ADSR::kAttackStage, 0},
        {0, 50, 40, 0, Quintar_ADSR::kDecayStage, 100},
        {0, 0, 40, 0, Quintar_ADSR::kSustainStage, 40},
        {0, 0, 0, 5, Quintar_ADSR::kSustainStage, 0},
        {0, 0, 0, 0, Quintar_ADSR::kIdle, 0},
        {0, 0, 0, -5, Quintar_ADSR::kIdle, 0},
    };
    for (const auto& c : cases)
    {
        EnvelopeRig rig;
        rig.params().Attack = c.attack;
        rig.params().Decay = c.decay;
        rig.params().Sustain = c.sustain;
        rig.params().FallRise = c.fallRise;
        rig.gate(1, AM_GateEvent::kStart, 0.8f);
        const Quintar_ADSRVoice& s = rig.voiceState(1);
        EXPECT_EQ(s.stage, c.stage) << c.attack << c.decay << c.sustain << c.fallRise;
        EXPECT_EQ(s.level, c.level);
        EXPECT_FLOAT_EQ(s.output, c.level * 0.01f);
        EXPECT_EQ(s.gate, 1);
        EXPECT_EQ(s.velocity, 0.8f);
        EXPECT_EQ(s.gainReset, 1);
        if (c.stage == Quintar_ADSR::kIdle)
        {
            rig.run(1, 0, 4);
            EXPECT_EQ(rig.out(0), 0.0f);
            EXPECT_EQ(rig.out(15), 0.0f);
            EXPECT_EQ(rig.activity(), 0u);
        }
    }
}

TEST(Envelope, DecayToSustainThenReleaseToIdleOverAWholeNote)
{
    // Attack 0, Decay 50, Sustain 40, gate on at tick 0 and off at tick
    // 48000, one block per call at 48 kHz.
    EnvelopeRig rig;
    rig.params().Attack = 0.0f;
    rig.params().Decay = 50.0f;
    rig.params().Sustain = 40.0f;
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kDecayStage);
    EXPECT_EQ(rig.voiceState(0).level, 100.0f);

    // The decay aims at 39; per tick the distance shrinks by c =
    // exp(4 ln 0.01 / (t x 0.01 x 48000)) with t = 2000 x 0.5^3 = 250, and
    // the phase ends in the block where the level reaches 40.
    const double c = std::exp(4.0 * std::log(0.01) / (250.0 * 0.01 * 48000.0));
    const double reachTick = std::ceil(std::log(1.0 / 61.0) / std::log(c));
    std::vector<float> levels;
    std::vector<int32_t> stages;
    int32_t sustainTick = -1;
    int32_t idleTick = -1;
    for (int32_t b = 0; b < 13000; ++b)
    {
        if (b == 12000)
            rig.gate(0, AM_GateEvent::kRelease);
        const auto block = static_cast<uint32_t>(b % 4);
        rig.run(0, block, 1);
        for (uint32_t j = 0; j < 4; ++j)
        {
            levels.push_back(rig.out(4 * block + j) * 100.0f);
            stages.push_back(rig.voiceState(0).stage);
        }
        if (block == 3)
            rig.advance(4);
        const int32_t stage = rig.voiceState(0).stage;
        if (stage == Quintar_ADSR::kSustainStage && sustainTick < 0)
            sustainTick = 4 * b + 3;
        if (stage == Quintar_ADSR::kIdle && idleTick < 0)
            idleTick = 4 * b + 3;
    }
    EXPECT_NEAR(levels[0], 39.0 + 61.0 * c, 1e-3);
    EXPECT_NEAR(sustainTick, reachTick, 4.0);
    EXPECT_LE(levels[static_cast<size_t>(sustainTick)], 40.0f);
    EXPECT_GT(levels[static_cast<size_t>(sustainTick) - 4], 40.0f);
    // The sustain phase holds the level at 40.
    for (int32_t t = sustainTick + 1; t < 48000; ++t)
    {
        ASSERT_LE(levels[static_cast<size_t>(t)], 40.0f + 1e-4f) << t;
        ASSERT_GE(levels[static_cast<size_t>(t)], 39.0f) << t;
    }
    EXPECT_NEAR(levels[47999], 40.0f, 1e-3);
    // Release 20: t = 16, from 40 toward -1; 0 is reached after
    // ln(41) / ln(100) x 0.16 s.
    const double releaseTicks = std::log(41.0) / std::log(100.0) * 0.16 * 12000.0;
    EXPECT_NEAR(idleTick - 48000, releaseTicks, 8.0);
    for (size_t t = static_cast<size_t>(idleTick) + 1; t < levels.size(); ++t)
        ASSERT_EQ(levels[t], 0.0f) << t;
    EXPECT_EQ(rig.activity(), 0u);
}

TEST(Envelope, AttackRisesToFullLevelAndConstantRateAimsBelowZero)
{
    EnvelopeRig rig;
    rig.params().Attack = 20.0f;
    rig.params().Sustain = 40.0f;
    rig.gate(0, AM_GateEvent::kStart);
    const std::vector<float> values = rig.render(0, 400);
    float peak = 0.0f;
    for (float v : values)
        peak = std::max(peak, v);
    EXPECT_FLOAT_EQ(peak, 1.0f); // clamped at 100
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kDecayStage);

    // ConstantRate: the decay aims at -1 - Attract and reaches Sustain sooner.
    int32_t blocksNormal = 0;
    int32_t blocksConstant = 0;
    for (int32_t constant : {0, 1})
    {
        EnvelopeRig r;
        r.params().Attack = 0.0f;
        r.params().Sustain = 40.0f;
        r.params().ConstantRate = constant;
        r.gate(0, AM_GateEvent::kStart);
        int32_t blocks = 0;
        while (r.voiceState(0).stage == Quintar_ADSR::kDecayStage && blocks < 100000)
        {
            r.run(0, 0, 1);
            ++blocks;
        }
        (constant ? blocksConstant : blocksNormal) = blocks;
    }
    EXPECT_LT(blocksConstant, blocksNormal / 3);
}

// A decay of no time goes from full level straight to the sustain level.
// It jumped to the point it aims at below the sustain, held there for a
// block of 16 samples and only then came back: with ConstantRate a gap of
// silence between the attack and the sustain, with Attract a dip as deep.
TEST(Envelope, ADecayOfNoTimeLandsOnTheSustainLevel)
{
    struct Case
    {
        int32_t constantRate;
        float attract;
        float sustain;
    };
    const Case cases[] = {
        {0, 0.0f, 80.0f}, {0, 50.0f, 80.0f}, {1, 0.0f, 80.0f}, {1, 50.0f, 30.0f}, {1, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "ConstantRate " << c.constantRate << ", Attract "
                                        << c.attract << ", Sustain " << c.sustain);
        EnvelopeRig rig;
        Quintar_ADSRParams& p = rig.params();
        p.Attack = 5.0f; // full level within the first chunk
        p.Decay = 0.0f;
        p.Sustain = c.sustain;
        p.ConstantRate = c.constantRate;
        p.Attract = c.attract;
        rig.gate(0, AM_GateEvent::kStart);
        const std::vector<float> values = rig.render(0, 16);
        size_t full = 0;
        while (full < values.size() && values[full] < 1.0f)
            ++full;
        ASSERT_LT(full, 16u);
        size_t below = 0;
        for (size_t t = full; t < values.size(); ++t)
            below += values[t] < c.sustain * 0.01f ? 1 : 0;
        EXPECT_EQ(below, 0u) << "values below the sustain after the attack";
        EXPECT_FLOAT_EQ(values.back(), c.sustain * 0.01f);
        EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kSustainStage);
    }
}

TEST(Envelope, FallRiseExtremesJumpToTheirTargetAtOnce)
{
    const struct
    {
        float fallRise;
        float range;
        float level;
    } cases[] = {{100, 100, 100}, {-100, 100, 0}, {100, 50, 70}, {-100, 50, 19.5f}};
    for (const auto& c : cases)
    {
        EnvelopeRig rig;
        rig.params().Attack = 0.0f;
        rig.params().Decay = 0.0f;
        rig.params().Sustain = 40.0f;
        rig.params().FallRise = c.fallRise;
        rig.params().FallRiseRange = c.range;
        rig.gate(0, AM_GateEvent::kStart);
        EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kSustainStage);
        rig.run(0, 0, 1);
        EXPECT_NEAR(rig.out(0) * 100.0f, c.level, 1e-4) << c.fallRise << " " << c.range;
        EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kSustainStage);
    }
}

TEST(Envelope, LoopModeCyclesWhileTheKeyIsHeldAndEndsAfterTheRelease)
{
    EnvelopeRig rig;
    rig.trigger(1); // "Loop"
    EXPECT_EQ(rig.params().TriggerMode, Quintar_ADSR::kLoopMode);
    rig.params().Attack = 10.0f;
    rig.params().Decay = 10.0f;
    rig.params().Release = 10.0f;
    rig.params().Sustain = 50.0f;
    rig.gate(0, AM_GateEvent::kStart);
    std::vector<int32_t> sequence{rig.voiceState(0).stage};
    for (int32_t b = 0; b < 2000; ++b)
    {
        rig.run(0, 0, 1);
        if (rig.voiceState(0).stage != sequence.back())
            sequence.push_back(rig.voiceState(0).stage);
    }
    ASSERT_GE(sequence.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(sequence[i], static_cast<int32_t>(i % 3 == 2 ? 3 : i % 3)) << i;
    // Released: the current phase runs on, its release ends in idle.
    rig.gate(0, AM_GateEvent::kRelease);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kReleaseStage);
    for (int32_t b = 0; b < 2000 && rig.voiceState(0).stage != Quintar_ADSR::kIdle; ++b)
        rig.run(0, 0, 1);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kIdle);
}

TEST(Envelope, StolenVoiceContinuesWithoutAJump)
{
    EnvelopeRig rig;
    rig.params().Velocity = 50.0f;
    // After a reset the first stolen-voice start is a hard start.
    rig.gate(0, AM_GateEvent::kContinue, 0.6f);
    EXPECT_EQ(rig.voiceState(0).restartAfterReset, 0);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kAttackStage);
    EXPECT_EQ(rig.voiceState(0).level, 0.0f);
    EXPECT_EQ(rig.voiceState(0).gainReset, 1);

    Quintar_ADSRVoice& s = rig.voiceState(0);
    s.output = 0.5f;
    s.velocity = 1.0f;
    s.stage = Quintar_ADSR::kReleaseStage;
    s.gate = 0;
    s.gainReset = 0;
    rig.params().Attack = 60.0f; // slow enough to show the first value
    rig.gate(0, AM_GateEvent::kContinue, 0.2f);
    // v = 0.5: level = 0.5 x 100 / (0.5 x 0.2 + 0.5)
    EXPECT_NEAR(s.level, 0.5f * 100.0f / 0.6f, 1e-4);
    EXPECT_EQ(s.stage, Quintar_ADSR::kAttackStage);
    EXPECT_EQ(s.gate, 1);
    EXPECT_EQ(s.velocity, 0.2f);
    // The gain takes the new velocity's value at once: the first value goes
    // on from the output (ramping from the old gain would start 1.5 times it).
    EXPECT_EQ(s.gainReset, 1);
    s.gain = 0.01f;
    rig.run(0, 0, 1);
    EXPECT_NEAR(rig.out(0), 0.5f, 0.02f);
    // Above full level the attack is skipped.
    s.output = 0.9f;
    rig.gate(0, AM_GateEvent::kContinue, 0.4f);
    EXPECT_EQ(s.stage, Quintar_ADSR::kDecayStage);
    // Without attack and decay the sustain level is taken.
    rig.params().Attack = 0.0f;
    rig.params().Decay = 0.0f;
    rig.gate(0, AM_GateEvent::kContinue, 0.4f);
    EXPECT_EQ(s.stage, Quintar_ADSR::kSustainStage);
    EXPECT_EQ(s.level, 100.0f);
}

TEST(Envelope, RateAndLevelModulation)
{
    // Level modulation 100 with a source of 0.5: gain (0.5 + 1 - 1) x 0.01,
    // reached at once after a gate-on.
    EnvelopeRig rig;
    rig.params().Attack = 0.0f;
    rig.params().LevelMod = 100.0f;
    rig.params().LevelModSource = kModLane;
    rig.owner.fillLane(kModLane, 0.5f);
    rig.gate(0, AM_GateEvent::kStart);
    rig.run(0, 0, 1);
    EXPECT_NEAR(rig.out(3), 0.005f * rig.voiceState(0).level, 1e-6);
    rig.params().LevelModSource = 0; // no source: no depth
    rig.run(0, 0, 1);
    EXPECT_NEAR(rig.voiceState(0).gain, 0.01f, 1e-6);

    // Rate modulation by the envelope's own output slows the decay; the
    // same depth without a source changes nothing.
    float levels[3] = {};
    const int32_t sources[3] = {0, kLane, 0};
    const float depths[3] = {0.0f, 20.0f, 20.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        EnvelopeRig r;
        r.params().Attack = 0.0f;
        r.params().Sustain = 0.0f;
        r.params().RateModSource = sources[i];
        r.params().RateMod = depths[i];
        r.gate(0, AM_GateEvent::kStart);
        r.render(0, 500);
        levels[i] = r.voiceState(0).level;
    }
    EXPECT_GT(levels[1], levels[0] + 5.0f);
    EXPECT_EQ(levels[2], levels[0]);
}

// The slowest segments: a time lengthened by rate modulation and the snappy
// curve to the point where the per-value coefficient would round to 1 in
// single precision (at a high rate, or at 48 kHz under a negative output
// from level modulation) must still move the level, not hold it for good (a
// note that never rose, or a release that never ended).
TEST(Envelope, TheSlowestSegmentsStillMove)
{
    const struct
    {
        const char* name;
        double rateHz;
        int32_t stage;
        float levelSource; // level modulation 100 from this value; 0: none
    } cases[] = {
        {"attack at 384 kHz", 384000.0, Quintar_ADSR::kAttackStage, 0.0f},
        {"attack at 768 kHz", 768000.0, Quintar_ADSR::kAttackStage, 0.0f},
        {"release under a negative output at 48 kHz", 48000.0, Quintar_ADSR::kReleaseStage, -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnvelopeRig rig;
        rig.owner.context.setSampleRate(c.rateHz);
        Quintar_ADSRParams& p = rig.params();
        p.Attack = c.stage == Quintar_ADSR::kAttackStage ? 100.0f : 0.0f;
        p.Release = 100.0f;
        p.SnappyMode = 1;
        p.RateMod = 100.0f;
        p.RateModSource = kModLane;
        rig.owner.fillLane(kModLane, 1.0f);
        if (c.levelSource != 0.0f)
        {
            p.LevelMod = 100.0f;
            p.LevelModSource = kModLane + 1;
            rig.owner.fillLane(kModLane + 1, c.levelSource);
        }
        rig.gate(0, AM_GateEvent::kStart);
        if (c.stage == Quintar_ADSR::kReleaseStage)
        {
            rig.render(0, 1);
            rig.gate(0, AM_GateEvent::kRelease);
        }
        const float before = rig.voiceState(0).level;
        rig.render(0, 64);
        EXPECT_EQ(rig.voiceState(0).stage, c.stage);
        if (c.stage == Quintar_ADSR::kAttackStage)
            EXPECT_GT(rig.voiceState(0).level, before);
        else
            EXPECT_LT(rig.voiceState(0).level, before);
    }
}

TEST(Envelope, TriggerSelectsModeAndSource)
{
    EnvelopeRig rig;
    const struct
    {
        int32_t value;
        int32_t mode;
        uint32_t mask;
        bool lfo;
        bool osc;
    } cases[] = {
        {2, Quintar_ADSR::kModuleTrigger, 0, true, false},
        {3, Quintar_ADSR::kChannelTrigger, 1, false, true},
        {4, Quintar_ADSR::kChannelTrigger, 2, false, true},
        {1, Quintar_ADSR::kLoopMode, 2, false, false},
        {0, Quintar_ADSR::kGateMode, 2, false, false},
    };
    for (const auto& c : cases)
    {
        rig.voiceState(0).externalGate = 1;
        rig.trigger(c.value);
        EXPECT_EQ(rig.params().TriggerMode, c.mode) << c.value;
        EXPECT_EQ(rig.module->getChannelMask(), c.mask) << c.value;
        EXPECT_EQ(rig.module->getTriggerSource(),
                  c.lfo ? rig.lfo : (c.osc ? rig.osc : static_cast<AM_AudioObject*>(nullptr)))
            << c.value;
        EXPECT_EQ(rig.voiceState(0).externalGate, 0) << c.value;
    }
    qxr_test::LogCapture capture;
    rig.trigger(2);
    rig.trigger(9);
    EXPECT_TRUE(capture.contains("names no trigger source"));
    EXPECT_EQ(rig.params().TriggerMode, Quintar_ADSR::kModuleTrigger);
    EXPECT_EQ(rig.module->getTriggerSource(), nullptr);

    // Without the modules in the tree: "LFO1" leaves the mode; "ModSeq1"
    // sets it with no source, so no message is accepted.
    EnvelopeRig alone(2, false);
    alone.trigger(2);
    EXPECT_EQ(alone.params().TriggerMode, Quintar_ADSR::kGateMode);
    EXPECT_EQ(alone.module->getTriggerSource(), nullptr);
    alone.trigger(3);
    EXPECT_EQ(alone.params().TriggerMode, Quintar_ADSR::kChannelTrigger);
    EXPECT_EQ(alone.module->getTriggerSource(), nullptr);
}

TEST(Envelope, GateMessagesOfTheLfoStartTheEnvelopeOnlyWhileTheKeyIsHeld)
{
    EnvelopeRig rig;
    rig.trigger(2); // "LFO1"
    rig.gate(0, AM_GateEvent::kStart, 0.7f);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kIdle);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.out(0), 0.0f);
    EXPECT_EQ(rig.activity(), 1u); // waiting for the trigger while the key is held

    // Another sender's messages are ignored.
    rig.osc->send(80, 0);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kIdle);

    rig.lfo->send(80, 0); // no channel word: velocity 0, the note's is kept
    EXPECT_EQ(rig.voiceState(0).externalGate, 1);
    EXPECT_EQ(rig.voiceState(0).externalVelocity, 0.0f);
    EXPECT_EQ(rig.voiceState(0).velocity, 0.7f);
    EXPECT_EQ(rig.voiceState(1).externalGate, 0);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kDecayStage); // attack 1 ends at once
    EXPECT_GT(rig.out(3), 0.9f);

    // Releasing the key releases the envelope although the LFO's gate is on.
    rig.gate(0, AM_GateEvent::kRelease);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kReleaseStage);
    EXPECT_EQ(rig.voiceState(0).externalGate, 1);

    // -1 addresses every voice; voices outside the count are refused.
    qxr_test::LogCapture capture;
    rig.lfo->send(81, -1);
    EXPECT_EQ(rig.voiceState(0).externalGate, 0);
    rig.lfo->send(80, -1);
    EXPECT_EQ(rig.voiceState(1).externalGate, 1);
    rig.lfo->send(81, 2);
    rig.lfo->send(81, -2);
    EXPECT_EQ(rig.voiceState(1).externalGate, 1);
    EXPECT_TRUE(capture.contains("gate message 81 for voice 2 of 2 ignored"));
    EXPECT_TRUE(capture.contains("gate message 81 for voice -2 of 2 ignored"));

    capture.clear();
    rig.gate(1, AM_GateEvent::kContinue);
    EXPECT_TRUE(
        capture.contains("ALERT: we don't handle continuous stealing with external triggers"));
}

// A release that ends inside a call leaves the voice at silence: the next
// start carries on from there, as a start always does from where the level
// stands. Kept at the level the call began with, a retrigger of the trigger
// source skipped its attack and a stolen voice's start jumped to it.
TEST(Envelope, AStartAfterAReleaseEndedInACallRisesFromSilence)
{
    struct Case
    {
        const char* name;
        int32_t trigger;
        float release;
    };
    const Case cases[] = {
        {"LFO gate, no release time", 2, 0.0f},
        {"LFO gate, a short release", 2, 6.0f},
        {"stolen voice, no release time", 0, 0.0f},
        {"stolen voice, a short release", 0, 6.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnvelopeRig rig;
        rig.trigger(c.trigger);
        Quintar_ADSRParams& p = rig.params();
        p.Attack = 40.0f;
        p.Release = c.release;
        p.Velocity = 100.0f;
        const bool external = c.trigger == 2;
        rig.gate(0, AM_GateEvent::kStart, 1.0f);
        if (external)
            rig.lfo->send(80, 0);
        for (int32_t chunk = 0;
             chunk < 2000 && rig.voiceState(0).stage != Quintar_ADSR::kSustainStage; ++chunk)
        {
            rig.run(0, 0, 4);
            rig.advance(4);
        }
        ASSERT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kSustainStage);
        if (external)
            rig.lfo->send(81, 0);
        else
            rig.gate(0, AM_GateEvent::kRelease);
        // Both releases end before the last block of their call.
        for (int32_t chunk = 0; chunk < 100 && rig.voiceState(0).stage != Quintar_ADSR::kIdle;
             ++chunk)
        {
            rig.run(0, 0, 4);
            rig.advance(4);
        }
        ASSERT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kIdle);
        EXPECT_EQ(rig.out(12), 0.0f);
        EXPECT_EQ(rig.out(15), 0.0f);
        EXPECT_EQ(rig.voiceState(0).level, 0.0f);
        EXPECT_EQ(rig.voiceState(0).output, 0.0f);

        if (external)
            rig.lfo->send(80, 0);
        else
            rig.gate(0, AM_GateEvent::kContinue, 0.5f);
        rig.run(0, 0, 4);
        EXPECT_EQ(rig.voiceState(0).stage, Quintar_ADSR::kAttackStage);
        // Attack 40 (1.28 s to 1 % of its distance) rises by well under a
        // hundredth in a chunk.
        EXPECT_GT(rig.out(15), 0.0f);
        EXPECT_LT(rig.out(15), 0.01f);
    }
}

TEST(Envelope, SequencerGatesAskForTheVelocity)
{
    EnvelopeRig rig;
    rig.trigger(3); // "ModSeq1": channel mask 1
    const uint32_t channel1 = 1;
    const uint32_t channel2 = 2;
    rig.osc->send(80, 1, &channel2);
    EXPECT_EQ(rig.voiceState(1).externalGate, 0);
    EXPECT_TRUE(rig.osc->questions.empty());

    rig.osc->answersGateOn = true;
    rig.osc->gateOnValue = 0.3f;
    rig.osc->send(80, 1, &channel1);
    ASSERT_EQ(rig.osc->questions.size(), 2u);
    EXPECT_EQ(rig.osc->questions[0], "Velocity");
    EXPECT_EQ(rig.osc->questions[1], "GateOn V:1|M:1");
    EXPECT_EQ(rig.voiceState(1).externalGate, 1);
    EXPECT_EQ(rig.voiceState(1).externalVelocity, 0.3f);
    EXPECT_EQ(rig.voiceState(1).velocity, 0.3f);

    rig.osc->answersVelocity = true;
    rig.osc->velocity = 50.0f; // scaled by 0.01
    rig.osc->send(80, 0, &channel1);
    EXPECT_EQ(rig.voiceState(0).externalVelocity, 0.5f);

    // A velocity above 0 and below 1/127 is no gate-on.
    rig.osc->velocity = 0.5f;
    rig.osc->send(80, 1, &channel1);
    EXPECT_EQ(rig.voiceState(1).externalVelocity, 0.3f);
    rig.osc->send(81, 1, &channel1);
    EXPECT_EQ(rig.voiceState(1).externalGate, 0);
}

// Whole chunks and halves render as one block per call does: a held
// block's value carried over the rest of a chunk must stop where a
// modulation lane moves, the loop mode leaves the sustain, or a fall-rise
// bound ends the phase; a call that takes the results of the voice before
// it must meet all of that voice's inputs (voices struck together, voices
// apart, a lane that parts them, a parameter set between two chunks).
TEST(Envelope, WholeChunksRenderAsBlockByBlockCalls)
{
    struct Case
    {
        const char* name;
        float attack;
        float decay;
        float sustain;
        float fallRise;
        int32_t rateSource;
        int32_t levelSource;
        int32_t snappy;
        bool loop;
        bool continues; // a stolen voice's gate at full level in chunk 200
    };
    const Case cases[] = {
        {"plain sustain", 0.0f, 10.0f, 60.0f, 0.0f, 0, 0, 0, false, false},
        {"instant decay", 0.0f, 0.0f, 60.0f, 0.0f, 0, 0, 0, false, false},
        {"level lane", 0.0f, 0.0f, 60.0f, 0.0f, 0, kModLane, 0, false, false},
        {"rate lane", 0.0f, 10.0f, 60.0f, 0.0f, kModLane, 0, 0, false, false},
        {"own level lane", 0.0f, 0.0f, 60.0f, 0.0f, 0, kLane, 0, false, false},
        {"own rate lane, snappy", 0.0f, 10.0f, 60.0f, 0.0f, kLane, 0, 1, false, false},
        {"fall", 0.0f, 0.0f, 60.0f, -60.0f, 0, 0, 0, false, false},
        {"loop", 0.0f, 0.0f, 60.0f, 0.0f, 0, 0, 0, true, false},
        {"attack at full level", 5.0f, 10.0f, 100.0f, 0.0f, 0, 0, 0, false, true},
    };
    for (const Case& c : cases)
    {
        // Calls of one block each (the reference), whole chunks, halves, and
        // one block then three.
        constexpr uint32_t kCallBlocks[4] = {1, 4, 2, 3};
        constexpr int32_t kVoices = 3;
        std::vector<float> rendered[4];
        for (int32_t mode = 0; mode < 4; ++mode)
        {
            EnvelopeRig rig(kVoices, false);
            if (c.loop)
                rig.trigger(1);
            rig.params().Attack = c.attack;
            rig.params().Decay = c.decay;
            rig.params().Sustain = c.sustain;
            rig.params().FallRise = c.fallRise;
            rig.params().FallRiseRange = 50.0f;
            rig.params().RateModSource = c.rateSource;
            rig.params().RateMod = 40.0f;
            rig.params().LevelModSource = c.levelSource;
            rig.params().LevelMod = 50.0f;
            rig.params().SnappyMode = c.snappy;
            // Voices 0 and 1 struck together, voice 2 later.
            rig.gate(0, AM_GateEvent::kStart);
            rig.gate(1, AM_GateEvent::kStart);
            for (int32_t chunk = 0; chunk < 400; ++chunk)
            {
                if (chunk == 5)
                    rig.gate(2, AM_GateEvent::kStart);
                if (chunk == 200 && c.continues)
                {
                    rig.voiceState(0).restartAfterReset = 0;
                    Quintar_ADSRVoice& s = rig.voiceState(0);
                    s.level = 100.0f;
                    s.output = s.gain * s.level;
                    rig.gate(0, AM_GateEvent::kContinue);
                }
                if (chunk == 250)
                    rig.params().Sustain = c.sustain - 20.0f;
                if (chunk == 300)
                    for (int32_t v = 0; v < kVoices; ++v)
                        rig.gate(v, AM_GateEvent::kRelease);
                for (int32_t v = 0; v < kVoices; ++v)
                {
                    // The lane holds for ten chunks at a time, and in every
                    // third chunk its last block (or, every fifth, its second)
                    // moves; in odd chunks voice 1 reads it apart.
                    for (uint32_t t = 0; t < kModValuesPerChunk; ++t)
                    {
                        const bool moved =
                            (chunk % 3 == 1 && t >= 12) || (chunk % 5 == 2 && t / 4 == 1);
                        const bool apart = v == 1 && chunk % 2 == 1;
                        rig.owner.values[kModLane * kModValuesPerChunk + t] =
                            0.1f * static_cast<float>(chunk / 10 % 4) + (moved ? 0.25f : 0.0f) +
                            (apart ? 0.05f : 0.0f);
                    }
                    if (kCallBlocks[mode] == 3)
                    {
                        rig.run(v, 0, 1);
                        rig.run(v, 1, 3);
                    }
                    else
                        for (uint32_t b = 0; b < 4; b += kCallBlocks[mode])
                            rig.run(v, b, kCallBlocks[mode]);
                    for (uint32_t t = 0; t < kModValuesPerChunk; ++t)
                        rendered[mode].push_back(rig.out(t));
                }
                rig.advance(4);
            }
        }
        for (int32_t mode = 1; mode < 4; ++mode)
        {
            ASSERT_EQ(rendered[0].size(), rendered[mode].size());
            for (size_t t = 0; t < rendered[0].size(); ++t)
                ASSERT_EQ(std::bit_cast<uint32_t>(rendered[0][t]),
                          std::bit_cast<uint32_t>(rendered[mode][t]))
                    << c.name << " calls of " << kCallBlocks[mode] << " blocks, chunk "
                    << t / (static_cast<unsigned long>(kVoices) * kModValuesPerChunk) << " voice "
                    << t / kModValuesPerChunk % kVoices << " tick " << t % kModValuesPerChunk;
        }
    }
}

TEST(Envelope, RenderingAllocatesNothing)
{
    EnvelopeRig rig(8);
    rig.log.received.reserve(100000);
    rig.osc->questions.reserve(100000);
    rig.params().SnappyMode = 1;
    rig.params().RateModSource = kModLane;
    rig.params().RateMod = 30.0f;
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t round = 0; round < 40; ++round)
        {
            rig.trigger(round % 5);
            for (int32_t v = 0; v < 8; ++v)
                rig.gate(v, round % 3 == 2 ? AM_GateEvent::kRelease : AM_GateEvent::kStart);
            const uint32_t channel = 1;
            rig.osc->send(80, round % 8, &channel);
            rig.lfo->send(round % 2 ? 80 : 81, -1);
            for (int32_t chunk = 0; chunk < 20; ++chunk)
            {
                for (int32_t v = 0; v < 8; ++v)
                    rig.run(v, 0, 4, 0, true);
                rig.advance(4);
            }
        }
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
