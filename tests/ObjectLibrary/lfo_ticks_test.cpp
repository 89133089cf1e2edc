// The LFO's two forms of a call at full level: the waveforms four ticks at a
// time give the bits of the tick-by-tick form, over random settings of
// symmetry (its ends included), swing, phase, polarity, rate, frequency and
// depth modulation, fade-in and restart mode, in calls of every size, for
// voices apart and voices struck together, with the same gate messages and
// voice state.
#include "ModulatorRig.h"

#include "ObjectLibrary/AM_Lfo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

namespace
{

using Rig = qxr_test::ModuleRig<AM_Lfo>;
constexpr int32_t kFirstLane = 10;
constexpr int32_t kFreqLane = 3;
constexpr int32_t kDepthLane = 4;
constexpr int32_t kVoices = 3;

struct TicksRig : Rig
{
    explicit TicksRig(bool vector) : Rig(kVoices, kFirstLane, "LFO1: LFO1")
    {
        module->setProcessVariant(1);
        module->setAlwaysActive(true);
        module->setFadeShape(1);
        module->setFadeTimeScale(2.5f);
        module->setVectorTicks(vector);
        engage();
        owner.context.tempo = 120.0;
    }
    AM_LfoParams& params() { return *module->getLfoParams(); }
};

// Random settings; a symmetry of exactly 0 or 100 and no swing or phase
// come up often, as they are common settings and the ends of the ranges.
void randomSettings(std::mt19937& random, AM_LfoParams& p)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto pick = [&](float common, float low, float high)
    { return unit(random) < 0.3f ? common : low + (high - low) * unit(random); };
    p.Sync = std::uniform_int_distribution<int32_t>(AM_Lfo::kSyncMin, AM_Lfo::kSyncMax)(random);
    p.Restart = std::uniform_int_distribution<int32_t>(0, 3)(random);
    p.Symmetry = unit(random) < 0.2f ? 100.0f : pick(0.0f, 0.0f, 100.0f);
    p.Phase = pick(0.0f, 0.0f, 100.0f);
    p.Swing = pick(0.0f, 0.0f, 100.0f);
    p.Polarity = unit(random) < 0.5f ? 1 : 0;
    p.Rate = pick(0.0f, -5.0f, 5.0f);
    p.FreqModSrc1 = kFreqLane;
    p.FreqModDpt = pick(0.0f, -5.0f, 5.0f);
    p.DepthModSrc1 = kDepthLane;
    p.DepthModDpt1 = pick(100.0f, 0.0f, 100.0f);
    p.Delay = pick(0.0f, 0.0f, 30.0f);
}

TEST(LfoTicks, FourTicksAtATimeGiveTheBitsOfTickByTick)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        std::mt19937 random(seed);
        TicksRig vector(true);
        TicksRig scalar(false);
        randomSettings(random, vector.params());
        std::memcpy(&scalar.params(), &vector.params(), sizeof(AM_LfoParams));
        std::uniform_real_distribution<float> bipolar(-1.0f, 1.0f);
        for (int32_t chunk = 0; chunk < 300; ++chunk)
        {
            const float freq = bipolar(random);
            const float depth = bipolar(random);
            const bool note = chunk % 97 == 0 || random() % 61 == 0;
            const int32_t noteVoice = static_cast<int32_t>(random() % kVoices);
            // Calls of 1, 2 or 4 blocks, or the chunk in two uneven parts.
            const uint32_t split = random() % 4;
            // A chord struck at once sets every voice on the same cycle
            // positions; in odd chunks of even seeds the voices then part
            // by their frequency modulation.
            const bool chord = chunk % 97 == 48;
            const bool apart = seed % 2 == 0 && chunk % 2 == 1;
            for (TicksRig* rig : {&vector, &scalar})
            {
                rig->owner.fillLane(kDepthLane, depth);
                for (int32_t v = 0; v < kVoices; ++v)
                    if (chord || (note && v == noteVoice))
                        rig->gate(v, AM_GateEvent::kStart);
            }
            for (int32_t v = 0; v < kVoices; ++v)
            {
                for (TicksRig* rig : {&vector, &scalar})
                {
                    rig->owner.fillLane(kFreqLane,
                                        apart ? freq + 0.01f * static_cast<float>(v) : freq);
                    if (split == 0)
                        rig->run(v, 0, 4, 0, true);
                    else
                    {
                        rig->run(v, 0, split, 0, true);
                        rig->run(v, split, 4 - split, 0, true);
                    }
                }
                for (int32_t k = 0; k < AM_Lfo::kOutputs; ++k)
                    for (uint32_t t = 0; t < kModValuesPerChunk; ++t)
                        ASSERT_EQ(std::bit_cast<uint32_t>(vector.owner.lane(kFirstLane + k, t)),
                                  std::bit_cast<uint32_t>(scalar.owner.lane(kFirstLane + k, t)))
                            << "seed " << seed << " chunk " << chunk << " voice " << v << " output "
                            << k << " tick " << t;
            }
            vector.advance(4);
            scalar.advance(4);
        }
        for (int32_t v = 0; v < kVoices; ++v)
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
            EXPECT_EQ(std::memcmp(vector.module->getVoiceState(v), scalar.module->getVoiceState(v),
                                  sizeof(AM_LfoVoiceState)),
                      0)
                << "seed " << seed << " voice " << v;
        ASSERT_EQ(vector.log.received.size(), scalar.log.received.size()) << "seed " << seed;
        for (size_t m = 0; m < vector.log.received.size(); ++m)
        {
            EXPECT_EQ(vector.log.received[m].number, scalar.log.received[m].number) << m;
            EXPECT_EQ(vector.log.received[m].argument, scalar.log.received[m].argument) << m;
        }
        EXPECT_EQ(std::bit_cast<uint32_t>(vector.module->getMeterValue()),
                  std::bit_cast<uint32_t>(scalar.module->getMeterValue()));
    }
}

} // namespace

// The phase increment follows every input: a new tempo, Sync, sample rate
// or rate between two calls changes the phase step at once.
TEST(LfoTicks, TheIncrementFollowsTempoSyncSampleRateAndRate)
{
    TicksRig rig(true);
    AM_LfoParams& p = rig.params();
    p.Sync = 4;
    p.Restart = AM_Lfo::kRestartGate;
    p.Symmetry = 50.0f;
    const auto stepOfNextChunk = [&]
    {
        const double before = rig.module->getVoiceState(0)->phase;
        rig.run(0, 0, 4);
        rig.run(1, 0, 4);
        rig.advance(4);
        return (rig.module->getVoiceState(0)->phase - before) / 16.0;
    };
    const double base = stepOfNextChunk();
    ASSERT_GT(base, 0.0);
    const struct
    {
        const char* change;
        void (*apply)(TicksRig&);
        void (*undo)(TicksRig&);
        double ratio;
    } cases[] = {
        {"tempo", [](TicksRig& r) { r.owner.context.tempo = 60.0; },
         [](TicksRig& r) { r.owner.context.tempo = 120.0; }, 0.5},
        {"sync", [](TicksRig& r) { r.params().Sync = 3; }, [](TicksRig& r) { r.params().Sync = 4; },
         -1.0},
        {"sample rate", [](TicksRig& r) { r.owner.context.setSampleRate(96000.0); },
         [](TicksRig& r) { r.owner.context.setSampleRate(48000.0); }, 0.5},
        {"rate", [](TicksRig& r) { r.params().Rate = 1.0f; },
         [](TicksRig& r) { r.params().Rate = 0.0f; }, 2.0},
    };
    for (const auto& c : cases)
    {
        c.apply(rig);
        const double changed = stepOfNextChunk();
        if (c.ratio > 0.0)
            EXPECT_NEAR(changed / base, c.ratio, 1e-6) << c.change;
        else
            EXPECT_GT(std::fabs(changed / base - 1.0), 0.01) << c.change;
        c.undo(rig);
        EXPECT_NEAR(stepOfNextChunk() / base, 1.0, 1e-9) << c.change;
    }
}
