// The modulation mapper: its table and step counts, change counting, the
// shared note counter with transport runs, the four modes with input
// scaling, the output smoother and the meter, the tap maps with their band
// limits, built off the audio thread and taken at a chunk's start, and
// rendering without allocating.
#include "ModulatorRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "ObjectLibrary/AM_ModMapper.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using Rig = qxr_test::ModuleRig<AM_ModMapper>;
constexpr int32_t kOutLane = 12;
constexpr int32_t kInputLane = 4;

// An engaged mapper of 4 voices whose steps are step i = i / 100 and whose
// step count is N (by its "Num" index), set as the parameter manager sets.
struct MapperRig : Rig
{
    explicit MapperRig(int32_t numIndex = 17) : Rig(4, kOutLane, "MMap1: MMap1")
    {
        module->setAlwaysActive(true);
        module->allocateTapMaps();
        engage();
        for (int32_t i = 0; i < AM_ModMapper::kSteps; ++i)
            params().Steps[i] = static_cast<float>(i) / 100.0f;
        module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
        setNum(numIndex);
        params().MSrc = kInputLane;
        module->reset();
    }
    AM_ModMapperParams& params() { return *module->getMapperParams(); }
    void setNum(int32_t index)
    {
        params().NumIndex = index;
        module->setParameter(AM_ModMapper::kNum, static_cast<float>(index), 48000.0f);
    }
    float out(uint32_t tick) { return owner.lane(kOutLane, tick); }
    const float* liveMap(int32_t k) const
    {
        return module->getTapMaps() + static_cast<size_t>(k) * AM_ModMapper::kMapStride;
    }
};

TEST(ModMapper, TableStepCountsAndSourceEntry)
{
    MapperRig rig;
    AM_ModMapper& mapper = *rig.module;
    EXPECT_EQ(mapper.getParameterCount(), 5);
    EXPECT_EQ(mapper.getChannels(), 0);
    EXPECT_EQ(mapper.getModulationOutputs(), 1);
    EXPECT_EQ(mapper.getKind() & 0x40020u, 0x40020u);
    EXPECT_TRUE(mapper.isOutputSmoothed());
    const struct
    {
        const char* shortName;
        const char* longName;
        uint32_t type;
        float maxValue, defaultValue;
        uint32_t flags;
        int32_t names;
    } rows[] = {
        {"Mode", "Mode", 0, 3, 3, 0, 4},           {"MSrc", "MSrc", 0, 0, 0, 0x10, 0},
        {"Stps", "Steps", 0x904, 512, 1, 0x80, 0}, {"Run", "Running", 3, 127, 0, 0, 0},
        {"Num", "Number", 0, 17, 17, 0x80, 18},
    };
    for (int32_t i = 0; i < 5; ++i)
    {
        const ParamInfo* info = mapper.getParameterInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->shortName, rows[i].shortName);
        EXPECT_STREQ(info->longName, rows[i].longName);
        EXPECT_EQ(info->type, rows[i].type);
        EXPECT_EQ(info->minValue, 0.0f);
        EXPECT_EQ(info->maxValue, rows[i].maxValue);
        EXPECT_EQ(info->defaultValue, rows[i].defaultValue);
        EXPECT_EQ(info->flags, rows[i].flags);
        EXPECT_EQ(mapper.getValueNames(i, nullptr), rows[i].names);
    }
    EXPECT_EQ(mapper.getParameterInfo(5), nullptr);
    EXPECT_EQ(mapper.getParameterPointer(5), nullptr);
    EXPECT_EQ(mapper.getParameterPointer(AM_ModMapper::kStps), rig.params().Steps);
    const AM_String32* names = nullptr;
    mapper.getValueNames(AM_ModMapper::kMode, &names);
    EXPECT_STREQ(names[1].c_str(), "Map Smooth");
    EXPECT_STREQ(names[3].c_str(), "Increment");
    mapper.getValueNames(AM_ModMapper::kNum, &names);
    const int32_t counts[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 24, 32, 48, 64, 96, 128};
    for (int32_t i = 0; i < 18; ++i)
    {
        EXPECT_EQ(AM_ModMapper::stepCount(i), counts[i]);
        EXPECT_EQ(std::to_string(counts[i]), names[i].c_str());
    }
    EXPECT_EQ(AM_ModMapper::stepCount(-3), 2);
    EXPECT_EQ(AM_ModMapper::stepCount(40), 128);
    AM_ModSourceInfo entry{};
    mapper.getModSourceName(0, &entry);
    EXPECT_STREQ(entry.name, "MMap1");
    EXPECT_EQ(entry.flags, 0xA0003u);
    EXPECT_EQ(entry.count, 1u);
    // Set-up: the output lane and its usage bit (lane 12: bit 11 of word 0).
    EXPECT_EQ(rig.params().OutputLane, kOutLane);
    EXPECT_EQ(rig.params().usageWord, &rig.owner.context.modUsage[0]);
    EXPECT_EQ(rig.params().usageMask, 1u << 11);
    EXPECT_EQ(rig.params().tapMaps, mapper.getTapMaps());
}

TEST(ModMapper, StepsAreClampedAndOnlyRealChangesCount)
{
    MapperRig rig;
    const uint32_t before = rig.module->getChangeCounter();
    rig.params().Steps[5] = 1.5f;
    rig.params().Steps[6] = -7.0f;
    rig.params().Steps[7] = std::numeric_limits<float>::quiet_NaN();
    rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    EXPECT_EQ(rig.params().Steps[5], 1.0f);
    EXPECT_EQ(rig.params().Steps[6], -1.0f);
    EXPECT_EQ(rig.params().Steps[7], 0.0f);
    EXPECT_EQ(rig.module->getChangeCounter(), before + 1);
    // The same values again: no change. A step of 1.5 where 1.0 is stored
    // clamps to the stored value: no change either.
    rig.params().Steps[5] = 1.5f;
    rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    EXPECT_EQ(rig.module->getChangeCounter(), before + 1);
    rig.setNum(17);
    EXPECT_EQ(rig.module->getChangeCounter(), before + 1);
    rig.setNum(3);
    EXPECT_EQ(rig.module->getChangeCounter(), before + 2);
    // Random steps make the next update count even with equal values.
    EXPECT_FALSE(rig.module->moduleAction(1));
    EXPECT_TRUE(rig.module->moduleAction(2));
    for (float step : rig.params().Steps)
    {
        EXPECT_GE(step, -1.0f);
        EXPECT_LT(step, 1.0f);
    }
    rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    EXPECT_EQ(rig.module->getChangeCounter(), before + 3);
}

TEST(ModMapper, NoteCounterGivesStepZeroAfterResetAndCountsModuloN)
{
    MapperRig rig(2); // N = 4
    rig.params().Mode = AM_ModMapper::kIncrement;
    EXPECT_EQ(rig.module->getNoteCounter(), 3);
    std::vector<float> steps;
    for (int32_t note = 0; note < 6; ++note)
    {
        rig.gate(note % 4, AM_GateEvent::kStart);
        rig.run(note % 4, 0, 4);
        steps.push_back(rig.out(15));
        rig.advance(4);
    }
    EXPECT_EQ(steps, (std::vector<float>{0.0f, 0.01f, 0.02f, 0.03f, 0.0f, 0.01f}));
    // Releases, fast releases and continued starts take no step.
    rig.gate(0, AM_GateEvent::kRelease);
    rig.gate(0, AM_GateEvent::kFastRelease);
    rig.gate(0, AM_GateEvent::kContinue);
    EXPECT_EQ(rig.module->getNoteCounter(), 9);
    rig.gate(9, AM_GateEvent::kStart); // outside the voices
    EXPECT_EQ(rig.module->getNoteCounter(), 9);
}

TEST(ModMapper, ATransportRunRestartsTheCounterOncePerBlock)
{
    MapperRig rig(2);
    rig.gate(0, AM_GateEvent::kStart);
    rig.gate(1, AM_GateEvent::kStart);
    EXPECT_EQ(rig.module->getNoteCounter(), 5);
    rig.owner.context.hostPlaying = 1;
    rig.advance(10);
    rig.gate(2, AM_GateEvent::kStart); // the first note of a run
    EXPECT_EQ(rig.module->getVoiceState(2)->step, 0);
    rig.gate(3, AM_GateEvent::kStart); // the same block, no new run
    EXPECT_EQ(rig.module->getVoiceState(3)->step, 1);
    rig.owner.context.hostPlaying = 0;
    rig.gate(0, AM_GateEvent::kStart);
    EXPECT_EQ(rig.module->getVoiceState(0)->step, 2);
    EXPECT_EQ(rig.module->getMeterOwner(), 0);
}

// The host's playing flag as the adapters set it, counting each start.
void hostPlays(AM_ProcessContext& context, bool playing)
{
    if (playing && !context.hostPlaying)
        ++context.hostPlayStarts;
    context.hostPlaying = playing ? 1 : 0;
}

// A host that plays, stops and plays again with no note while it stood: the
// second run's first note still restarts the counter.
TEST(ModMapper, ARunAfterAStopWithoutNotesRestartsTheCounter)
{
    MapperRig rig(2);
    hostPlays(rig.owner.context, true);
    rig.advance(10);
    rig.gate(0, AM_GateEvent::kStart);
    rig.gate(1, AM_GateEvent::kStart);
    EXPECT_EQ(rig.module->getVoiceState(1)->step, 1);
    hostPlays(rig.owner.context, false);
    rig.advance(10);
    hostPlays(rig.owner.context, true);
    rig.gate(2, AM_GateEvent::kStart);
    EXPECT_EQ(rig.module->getVoiceState(2)->step, 0);
    rig.advance(10);
    rig.gate(3, AM_GateEvent::kStart); // the host goes on playing
    EXPECT_EQ(rig.module->getVoiceState(3)->step, 1);
}

TEST(ModMapper, ModesPickTheStepByKeyInputOrCounter)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        int32_t mode;
        int32_t numIndex;
        bool bipolar;
        float input;
        float expected;
        float meter;
    } cases[] = {
        {AM_ModMapper::kKey, 6, false, 0.0f, 0.05f, 5},          // key 61 & 127 mod 8
        {AM_ModMapper::kMapSmooth, 2, false, 0.5f, 0.02f, 2},    // p = 2
        {AM_ModMapper::kMapSmooth, 2, false, 0.375f, 0.015f, 1}, // halfway 1 .. 2
        {AM_ModMapper::kMapSmooth, 2, false, 1.5f, 0.03f, 3},    // beyond the top: last
        {AM_ModMapper::kMapSmooth, 2, false, 0.95f, 0.03f, 3},   // no step after the last
        {AM_ModMapper::kMapSmooth, 2, false, -0.5f, 0.0f, 0},    // below zero: step 0
        {AM_ModMapper::kMapSmooth, 2, false, kNan, 0.0f, 0},
        {AM_ModMapper::kMapQuantise, 2, false, 1.0f, 0.03f, 3}, // unipolar 1: last
        {AM_ModMapper::kMapQuantise, 2, false, 0.6f, 0.02f, 2},
        {AM_ModMapper::kMapQuantise, 2, true, 0.0f, 0.02f, 2}, // bipolar 0: N / 2
        {AM_ModMapper::kMapQuantise, 2, true, -1.0f, 0.0f, 0},
        {AM_ModMapper::kMapQuantise, 1, true, 0.0f, 0.01f, 1}, // N = 3: p = 1.5
        {AM_ModMapper::kIncrement, 2, false, 0.0f, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        MapperRig rig(c.numIndex);
        const uint32_t bipolar[2] = {c.bipolar ? 1u << kInputLane : 0u, 0u};
        rig.module->setBipolarLanes(bipolar);
        rig.params().Mode = c.mode;
        rig.owner.fillLane(kInputLane, c.input);
        rig.gate(0, AM_GateEvent::kStart, 1.0f, 60.6f);
        rig.run(0, 0, 4);
        EXPECT_EQ(rig.module->getVoiceState(0)->key, 61);
        // A constant choice passes the smoother unchanged.
        for (uint32_t t = 0; t < 16; ++t)
            ASSERT_NEAR(rig.out(t), c.expected, 1e-6) << c.mode << " " << c.input << " " << t;
        EXPECT_EQ(rig.module->getRunMeter(), c.meter) << c.mode << " " << c.input;
    }
}

TEST(ModMapper, SmootherFollowsAChangeWithTheThousandHertzCoefficient)
{
    MapperRig rig(2);
    rig.params().Mode = AM_ModMapper::kMapQuantise;
    rig.owner.fillLane(kInputLane, 0.0f);
    rig.gate(0, AM_GateEvent::kStart);
    rig.run(0, 0, 4);
    const float c = static_cast<float>(2.0 * std::sin(2.0 * M_PI * 1000.0 / 48000.0));
    EXPECT_FLOAT_EQ(rig.module->getSmoothingCoefficient(), c);
    rig.owner.fillLane(kInputLane, 0.9f); // step 3: 0.03
    rig.run(0, 0, 4);
    // position += c velocity; output; velocity += c (y - position - velocity)
    float position = 0.0f;
    float velocity = 0.0f;
    for (uint32_t t = 0; t < 16; ++t)
    {
        position += c * velocity;
        EXPECT_FLOAT_EQ(rig.out(t), position) << t;
        velocity += c * (0.03f - position - velocity);
    }
    for (int32_t call = 0; call < 100; ++call)
        rig.run(0, 0, 4);
    EXPECT_NEAR(rig.out(15), 0.03f, 1e-4);
    // A new sample rate gets its own coefficient.
    rig.owner.context.setSampleRate(96000.0);
    rig.run(0, 0, 4);
    EXPECT_FLOAT_EQ(rig.module->getSmoothingCoefficient(),
                    static_cast<float>(2.0 * std::sin(2.0 * M_PI * 1000.0 / 96000.0)));
}

// A held target (Key mode): the smoother settles on a state that one more
// tick leaves bit for bit as it is, and the calls from then on fill the lane
// with it; every tick must still be the one the recurrence gives.
TEST(ModMapper, SmootherAtRestGivesTheBitsOfEveryTick)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float target;
        float position;
        float velocity;
    } cases[] = {
        {0.37f, -0.77f, 0.0f},                       // settles after a few hundred ticks
        {0.0f, -0.0f, 0.0f},                         // -0 turns +0 on the first tick
        {0.0f, 0.0f, -0.0f},                         // -0 velocity
        {0.5f, 0.5f, 0x1p-149f},                     // a resting state with a denormal velocity
        {-0.91f, 1.0f, 0.25f},   {0.2f, kNan, 0.0f}, // NaN stays NaN
        {0.2f, 0.2f, kNan},
    };
    const float c = static_cast<float>(2.0 * std::sin(2.0 * M_PI * 1000.0 / 48000.0));
    for (const auto& k : cases)
    {
        MapperRig rig(2);
        rig.params().Mode = AM_ModMapper::kKey;
        rig.gate(0, AM_GateEvent::kStart, 1.0f, 61.0f); // step 1 of 4
        rig.params().Steps[1] = k.target;
        AM_ModMapperVoiceState* s = rig.module->getVoiceState(0);
        s->smootherReset = 0;
        s->smootherPosition = k.position;
        s->smootherVelocity = k.velocity;
        float position = k.position;
        float velocity = k.velocity;
        for (int32_t call = 0; call < 64; ++call)
        {
            rig.run(0, 0, 4);
            for (uint32_t t = 0; t < 16; ++t)
            {
                position += c * velocity;
                ASSERT_EQ(std::bit_cast<uint32_t>(rig.out(t)), std::bit_cast<uint32_t>(position))
                    << k.target << " " << k.position << " call " << call << " tick " << t;
                velocity += c * (k.target - position - velocity);
            }
        }
        EXPECT_EQ(std::bit_cast<uint32_t>(s->smootherVelocity), std::bit_cast<uint32_t>(velocity));
    }
}

TEST(ModMapper, WritesNothingWhileItsLaneIsUnused)
{
    MapperRig rig;
    rig.owner.fillLane(kOutLane, -5.0f);
    rig.owner.context.modUsage[0] = std::bit_cast<float>(0u);
    rig.module->reset();
    rig.run(0, 0, 4);
    EXPECT_EQ(rig.out(0), -5.0f);
    EXPECT_EQ(rig.out(15), -5.0f);
    // The tap maps are rebuilt all the same.
    EXPECT_EQ(rig.module->getBuiltCounter(), rig.module->getChangeCounter());
}

TEST(ModMapper, MeterFollowsItsOwnerUntilTheOwnerStaysAway)
{
    MapperRig rig(2);
    rig.params().Mode = AM_ModMapper::kKey;
    rig.gate(1, AM_GateEvent::kStart, 1.0f, 62.0f); // step 2 of 4
    rig.gate(0, AM_GateEvent::kStart, 1.0f, 61.0f); // step 1, the meter owner
    rig.run(1, 0, 4);
    rig.run(0, 0, 4);
    EXPECT_EQ(rig.module->getRunMeter(), 1.0f);
    rig.advance(16);
    rig.run(1, 0, 4);
    EXPECT_EQ(rig.module->getRunMeter(), 1.0f);
    rig.advance(1);
    rig.run(1, 0, 4); // the owner did not run for 17 blocks
    EXPECT_EQ(rig.module->getRunMeter(), 2.0f);
    EXPECT_EQ(rig.module->getMeterOwner(), 1);
}

TEST(ModMapper, StaircaseOfTwoStepsAndGuardPoints)
{
    MapperRig rig(0); // N = 2
    rig.params().Steps[0] = -0.5f;
    rig.params().Steps[1] = 0.75f;
    rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    rig.run(0, 0, 1);
    const float* map = rig.liveMap(0);
    for (int32_t i = 0; i < 2048; ++i)
        ASSERT_EQ(map[i], i < 1024 ? -0.5f : 0.75f) << i;
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_EQ(map[2048 + j], map[j]);
}

TEST(ModMapper, BandLimitedMapsKeepKBinsNoMeanAndMapZerosPeak)
{
    MapperRig rig(6); // N = 8
    for (int32_t i = 0; i < 8; ++i)
        rig.params().Steps[i] = (i % 3 == 0 ? 0.8f : -0.3f) + 0.05f * static_cast<float>(i);
    rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    rig.run(0, 0, 1);
    float peak0 = 0.0f;
    for (int32_t i = 0; i < 2048; ++i)
        peak0 = std::max(peak0, std::fabs(rig.liveMap(0)[i]));
    std::vector<float> spectrum(2048);
    for (int32_t k = 1; k < 10; ++k)
    {
        const float* map = rig.liveMap(k);
        float peak = 0.0f;
        double mean = 0.0;
        for (int32_t i = 0; i < 2048; ++i)
        {
            peak = std::max(peak, std::fabs(map[i]));
            mean += map[i];
        }
        EXPECT_NEAR(peak, peak0, 1e-5) << k;
        EXPECT_NEAR(mean / 2048.0, 0.0, 1e-5) << k;
        std::copy(map, map + 2048, spectrum.begin());
        rig.owner.forwardFFT(11, spectrum.data(), nullptr);
        const int32_t keep = 1 << (10 - k);
        double above = 0.0;
        double within = 0.0;
        for (int32_t bin = 1; bin < 1024; ++bin)
        {
            const double power = spectrum[static_cast<size_t>(bin)] * spectrum[bin] +
                                 spectrum[1024 + static_cast<size_t>(bin)] * spectrum[1024 + bin];
            (bin > keep ? above : within) += power;
        }
        EXPECT_LT(above, within * 1e-8) << k;
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(map[2048 + j], map[j]) << k;
    }
}

TEST(ModMapper, FlatOrZeroStepsLeaveTheBandLimitedMapsAtZero)
{
    for (float value : {0.0f, 0.4f})
    {
        MapperRig rig(17);
        for (float& step : rig.params().Steps)
            step = value;
        rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
        rig.run(0, 0, 1);
        EXPECT_EQ(rig.liveMap(0)[100], value);
        for (int32_t k = 1; k < 10; ++k)
            for (int32_t i = 0; i < 2048; i += 97)
                ASSERT_NEAR(rig.liveMap(k)[i], 0.0f, 1e-6) << value << " " << k << " " << i;
    }
}

TEST(ModMapper, BuildsWhereTheChangeIsMadeAndTheNextChunkTakesTheMaps)
{
    MapperRig rig;
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.module->getBuiltCounter(), rig.module->getChangeCounter());
    EXPECT_EQ(rig.params().tapMaps, rig.module->getTapMaps());
    const float* before = rig.module->getTapMaps();

    // Built at once on the changing thread, taken at the start of the next
    // chunk: every voice of a chunk reads the same maps.
    rig.params().Steps[0] = 0.9f;
    rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    rig.run(1, 0, 1);
    EXPECT_EQ(rig.module->getTapMaps(), before);
    rig.advance(4);
    rig.run(0, 0, 1, 0, true); // from a modulated copy of the block as well
    EXPECT_NE(rig.module->getTapMaps(), before);
    EXPECT_EQ(rig.liveMap(0)[0], 0.9f);
    EXPECT_EQ(rig.params().tapMaps, rig.module->getTapMaps());
    EXPECT_FALSE(rig.module->isBuildWanted());

    // Nothing is built while the block does not hold the maps' address.
    rig.params().tapMaps = nullptr;
    rig.params().Steps[0] = -0.3f;
    rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
    rig.advance(4);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.liveMap(0)[0], 0.9f);
    rig.module->reset();
    rig.advance(4);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.liveMap(0)[0], -0.3f);
    EXPECT_EQ(rig.module->getBuiltCounter(), rig.module->getChangeCounter());
}

// A step of 0 set to -0 (a preset's "-0", a stroke through the centre line)
// and back: the maps made for it are taken by the next chunk, and the mapper
// keeps no work waiting for another thread (which kept the voice circuit
// from putting off the chunks in which every voice rests).
TEST(ModMapper, AStepTurnedToMinusZeroLeavesNoWorkWaiting)
{
    MapperRig rig;
    ASSERT_EQ(std::bit_cast<uint32_t>(rig.params().Steps[0]), 0u);
    for (const float zero : {-0.0f, 0.0f})
    {
        SCOPED_TRACE(zero);
        rig.params().Steps[0] = zero;
        rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
        rig.advance(4);
        rig.run(0, 0, 1);
        EXPECT_FALSE(rig.module->hasWorkWithOtherThreads());
        EXPECT_EQ(std::bit_cast<uint32_t>(rig.liveMap(0)[0]), std::bit_cast<uint32_t>(zero));
    }
}

TEST(ModMapper, AChangeOnTheAudioThreadIsBuiltByTheTimer)
{
    MapperRig rig(6); // N = 8
    rig.run(0, 0, 1);
    const float* before = rig.module->getTapMaps();
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        rig.setNum(0); // N = 2: steps 0 and 1 over the halves
        for (int32_t chunk = 0; chunk < 3; ++chunk)
        {
            rig.advance(4);
            rig.run(0, 0, 4);
        }
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(rig.module->getTapMaps(), before);
    EXPECT_TRUE(rig.module->isBuildWanted());
    rig.module->serveBuildRequests();
    EXPECT_FALSE(rig.module->isBuildWanted());
    rig.advance(4);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.liveMap(0)[1500], rig.params().Steps[1]);
    EXPECT_EQ(rig.module->getBuiltCounter(), rig.module->getChangeCounter());
    rig.module->serveBuildRequests(); // nothing asked: nothing built
    rig.advance(4);
    rig.run(0, 0, 1);
    EXPECT_EQ(rig.liveMap(0)[1500], rig.params().Steps[1]);
}

// Holds the mapper's mutex on another thread until released.
class LockHolder
{
public:
    explicit LockHolder(AM_STD::Mutex& mutex)
        : thread(
              [this, &mutex]()
              {
                  std::unique_lock<AM_STD::Mutex> held(mutex);
                  locked.set_value();
                  release.get_future().wait();
              })
    {
        locked.get_future().wait();
    }
    ~LockHolder()
    {
        release.set_value();
        thread.join();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    std::promise<void> locked;
    std::promise<void> release;
    std::thread thread;
};

TEST(ModMapper, AHeldLockNeitherStopsTheAudioThreadNorANote)
{
    MapperRig rig;
    rig.run(0, 0, 1);
    LockHolder holder(rig.module->getMutex());
    const int32_t count = rig.module->getNoteCounter();
    rig.gate(2, AM_GateEvent::kStart);
    EXPECT_EQ(rig.module->getNoteCounter(), count + 1);
    rig.advance(4);
    rig.run(0, 0, 4);
    rig.run(2, 0, 4);
}

TEST(ModMapper, ProcessAndChangesOnTheAudioThreadAllocateNothing)
{
    MapperRig rig;
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t round = 0; round < 20; ++round)
        {
            rig.params().Mode = round % 4;
            rig.params().Steps[round] = 0.5f;
            rig.module->setParameter(AM_ModMapper::kStps, 0.0f, 48000.0f);
            rig.setNum(round % 18);
            for (int32_t v = 0; v < 4; ++v)
            {
                rig.gate(v, AM_GateEvent::kStart, 1.0f, 40.0f + v);
                rig.run(v, 0, 4, 0, true);
            }
            rig.advance(4);
        }
    }
    EXPECT_EQ(counter.count(), 0u);
    rig.module->serveBuildRequests();
    rig.run(0, 0, 4);
    EXPECT_EQ(rig.module->getBuiltCounter(), rig.module->getChangeCounter());
    EXPECT_EQ(rig.liveMap(0)[0], rig.params().Steps[0]);
}

} // namespace
