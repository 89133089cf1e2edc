// The voice mixer: its table, the equal-power pan with the pan switch, the
// VCA with amplitude modulation, attack smoothing, the 28-block fade-out,
// the silence decision of the first and the linked second mixer, and
// rendering without allocating.
#include "../ObjectLibrary/ModulatorRig.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "modules/AM_SimpleVoiceMixer.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

namespace
{

using Rig = qxr_test::ModuleRig<AM_SimpleVoiceMixer>;
// VCA and modulation use separate lanes so that a test can move one while the other rests. A lane
// holds one value for four samples, so 16 values cover a 64-sample chunk.
constexpr int32_t kVcaLane = 8;
constexpr int32_t kModLane = 5;
constexpr uint8_t kVoiceChannel = 2; // the voice's first audio output

// VCA1 and, linked to it, VCA2, laid out together for 4 voices; the VCA lane
// at 1 and active, the voice's two outputs at 1.
struct MixerRig : Rig
{
    MixerRig() : Rig(4, 1, "VCA1: VoiceMix1")
    {
        // VCA2 shares the owner with VCA1. run() drives VCA1, so tests reach this one by passing
        // it to runModule().
        second = new AM_SimpleVoiceMixer(&owner, "VCA2: VoiceMix2");
        second->setPanSwitch(true);
        second->setPartner(1, module);
        module->setPanSwitch(true);
        module->appendSibling(second);
        // Pan switch, partner and sibling are in place before engage(), because set-up copies them
        // into the parameter blocks. Set later, LinkMode and PanSwitch would not be there for the
        // table test to find.
        engage();
        second->reset();
        for (AM_SimpleVoiceMixer* m : {module, second})
        {
            AM_SimpleVoiceMixerParams& p = *m->getMixerParams();
            // Volume is a percentage: 30 gives a gain of 0.3, and with the pan in the centre each
            // side gets sqrt(0.5) * 0.3, about 0.212. Most expected levels below start from that
            // number.
            p.Vol = 30.0f;
            p.VCA = kVcaLane;
            p.AttS = 1;
        }
        owner.fillLane(kVcaLane, 1.0f);
        // Activity is kept apart from the lane's values. Clearing it ends the voice even while the
        // lane still reads 1.
        owner.activity[kVcaLane] = 1;
        feed();
    }
    AM_SimpleVoiceMixerParams& params() { return *module->getMixerParams(); }
    AM_SimpleVoiceMixerVoice& voiceState(int32_t v) { return *module->getVoiceState(v); }
    // Outputs have to be zeroed because the mixer adds into them, and inputs refilled because it
    // clears what it has read. Without this a second call would add silence onto the old result.
    // Channel 2 is VCA1's input, channel 3 VCA2's.
    void feed(float value = 1.0f)
    {
        for (uint32_t c : {0u, 1u})
            std::fill(owner.channel(c), owner.channel(c) + 64, 0.0f);
        for (uint32_t c : {2u, 3u})
            std::fill(owner.channel(c), owner.channel(c) + 64, value);
    }
    // VCA1 for a voice over a whole chunk of fresh input.
    uint32_t chunk(int32_t voice, uint32_t blocks = 4)
    {
        // The refill wipes anything a test wrote into the four channels beforehand. A test that
        // presets an output calls feed() and run() itself.
        feed();
        return run(voice, 0, blocks, kVoiceChannel);
    }
    float left(uint32_t s) { return owner.channel(0)[s]; }
    float right(uint32_t s) { return owner.channel(1)[s]; }

    AM_SimpleVoiceMixer* second = nullptr;
};

TEST(VoiceMixer, ConstructionTableAndPartner)
{
    MixerRig rig;
    AM_SimpleVoiceMixer& vca = *rig.module;
    EXPECT_EQ(vca.getParameterCount(), 9);
    EXPECT_EQ(vca.getChannels(), 1);
    EXPECT_EQ(vca.getModulationOutputs(), 0);
    // Masking before the compare demands these two bits and leaves the rest of the value open.
    EXPECT_EQ(vca.getKind() & 0x40010u, 0x40010u);
    EXPECT_TRUE(vca.isPrimary());
    EXPECT_FALSE(rig.second->isPrimary());
    EXPECT_EQ(rig.second->getLinkMode(), 1);
    // The linked mixer answers with VCA1's block and the primary with null, so a change to VCA1's
    // parameters also governs VCA2. VCA2 still has a block of its own, which the attack smoothing
    // test below sets to a contrary value.
    EXPECT_EQ(rig.second->getActiveParameterBlock(), rig.module->getMixerParams());
    EXPECT_EQ(vca.getActiveParameterBlock(), nullptr);
    // Rows stand in parameter index order, since the loop below pairs row i with parameter i.
    // Inserting a parameter shifts every later row.
    const struct
    {
        const char* shortName;
        const char* longName;
        uint32_t type;
        float minValue, maxValue, defaultValue;
        uint32_t flags;
    } rows[] = {
        {"Pan", "Pan", 1, -100, 100, 0, 0xf},
        {"Vol", "Volume", 1, 0, 100, 30, 0xf},
        {"Gate", "Gate", 0, 0, 0, 0, 0x10110},
        {"VCA", "VCA", 0, 0, 0, 0, 0x500010},
        {"ModSrc", "Modulation", 0, 0, 0, 0, 0x10},
        {"ModDpt", "ModDepth", 1, -100, 100, 0, 0xf},
        {"PanSrc", "PanModulation", 0, 0, 0, 0, 0x10},
        {"PanDpt", "PanModDepth", 1, -100, 100, 0, 0xf},
        {"AttS", "AttackSmooth", 0, 0, 1, 1, 0},
    };
    for (int32_t i = 0; i < 9; ++i)
    {
        const ParamInfo* info = vca.getParameterInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->shortName, rows[i].shortName);
        EXPECT_STREQ(info->longName, rows[i].longName);
        EXPECT_EQ(info->type, rows[i].type);
        EXPECT_EQ(info->minValue, rows[i].minValue);
        EXPECT_EQ(info->maxValue, rows[i].maxValue);
        EXPECT_EQ(info->defaultValue, rows[i].defaultValue);
        EXPECT_EQ(info->flags, rows[i].flags);
        EXPECT_NE(vca.getParameterPointer(i), nullptr);
    }
    // Index 9 is the first one past the table and has to give null rather than a neighbouring
    // entry.
    EXPECT_EQ(vca.getParameterInfo(9), nullptr);
    EXPECT_EQ(vca.getParameterPointer(9), nullptr);
    const AM_String32* names = nullptr;
    ASSERT_EQ(vca.getValueNames(AM_SimpleVoiceMixer::kAttS, &names), 2);
    EXPECT_STREQ(names[0].c_str(), "off");
    EXPECT_STREQ(names[1].c_str(), "on");
    // A plain numeric parameter reports a count of 0 value names.
    EXPECT_EQ(vca.getValueNames(AM_SimpleVoiceMixer::kPan, &names), 0);
    // Set-up copied the configuration.
    EXPECT_EQ(rig.params().LinkMode, 0);
    EXPECT_EQ(rig.second->getMixerParams()->LinkMode, 1);
    EXPECT_EQ(rig.params().PanSwitch, 1u);
    EXPECT_EQ(rig.params().OutputChannel, 0);
    // Selectors round to the nearest whole number: 2.6 is stored as 3, where truncation would give
    // 2.
    vca.setParameter(AM_SimpleVoiceMixer::kVCA, 2.6f, 48000.0f);
    EXPECT_EQ(rig.params().VCA, 3);
}

// With the position p from -1 to 1, left is sqrt((1 - p) / 2) and right sqrt((1 + p) / 2), so the
// squares add up to 1. At -50 that is sqrt(0.75) on the left and sqrt(0.25) = 0.5 on the right.
TEST(VoiceMixer, EqualPowerPanWithThePanSwitch)
{
    const float v = 0.3f;
    const float half = std::sqrt(0.5f) * v;
    // With the switch on and no source, Pan is ignored: the row with Pan -100 and PanDpt 100 ends
    // up hard right. With a source, PanDpt times its value is added, so 0 + 100 * 0.5 is position
    // 50, and 80 + 50 = 130 stops at 100.
    const struct
    {
        float pan;
        bool panSwitch;
        int32_t panSource;
        float panDepth;
        float sourceValue;
        float left;
        float right;
    } cases[] = {
        {0, false, 0, 0, 0, half, half},
        {-100, false, 0, 0, 0, v, 0},
        {100, false, 0, 0, 0, 0, v},
        {-100, true, 0, 100, 0, 0, v}, // PanDpt is the position
        {0, true, 0, -50, 0, std::sqrt(0.75f) * v, 0.5f * v},
        {0, true, kModLane, 100, 0.5f, 0.5f * v, std::sqrt(0.75f) * v}, // depth of a source
        {80, false, kModLane, 100, 0.5f, 0, v},                         // clamped to 100
    };
    for (const auto& c : cases)
    {
        // A fresh rig per case makes the call a first note, whose gains start on their targets. In
        // a reused rig they would ramp from the previous case and sample 0 would miss.
        MixerRig rig;
        rig.params().AttS = 0;
        rig.params().Pan = c.pan;
        rig.params().PanSwitch = c.panSwitch ? 1u : 0u;
        rig.params().PanSrc = c.panSource;
        rig.params().PanDpt = c.panDepth;
        rig.owner.fillLane(kModLane, c.sourceValue);
        rig.chunk(0);
        // Checking the first and the last sample shows that the gains hold still through the
        // chunk.
        for (uint32_t s : {0u, 63u})
        {
            EXPECT_NEAR(rig.left(s), c.left, 1e-6) << c.pan << " " << c.panDepth << " " << s;
            EXPECT_NEAR(rig.right(s), c.right, 1e-6) << c.pan << " " << c.panDepth << " " << s;
        }
    }
}

TEST(VoiceMixer, AttackSmoothingFadesANewNoteInOver64Samples)
{
    const float target = std::sqrt(0.5f) * 0.3f;
    MixerRig off;
    off.params().AttS = 0;
    off.chunk(1);
    EXPECT_NEAR(off.left(0), target, 1e-6);

    MixerRig on;
    on.chunk(1);
    // The attack ramp is applied before it is advanced: sample 0 gets 0, sample 63 gets 63/64, and
    // the ramp reaches exactly 1 after the last sample. The next chunk therefore starts at full
    // level.
    EXPECT_EQ(on.left(0), 0.0f);
    EXPECT_NEAR(on.left(63), target * 63.0f / 64.0f, 1e-5);
    EXPECT_EQ(on.voiceState(1).attackRamp, 1.0f);
    on.chunk(1);
    EXPECT_NEAR(on.left(0), target, 1e-6);
    // The gains ramp from where they were to a new target within the call.
    on.params().Vol = 60.0f;
    // The gain ramp advances before it is applied, the other way round from the attack ramp. Going
    // from Vol 30 to 60, sample 0 already has 1/64 of the distance and sample 63 sits on the
    // doubled target.
    on.chunk(1);
    EXPECT_NEAR(on.left(0), target * (1.0f + 1.0f / 64.0f), 1e-5);
    EXPECT_NEAR(on.left(63), 2.0f * target, 1e-5);
}

TEST(VoiceMixer, AmplitudeModulationAndClearedInput)
{
    MixerRig rig;
    rig.params().AttS = 0;
    rig.params().ModSrc = kModLane;
    rig.params().ModDpt = 50.0f;
    rig.owner.fillLane(kModLane, 1.0f);
    rig.feed();
    // This has to follow feed(), which zeroes the outputs, and the call below has to be run()
    // rather than chunk(), which would feed again and lose the 0.25.
    rig.owner.channel(0)[10] = 0.25f; // the mixer adds into its outputs
    rig.run(0, 0, 4, kVoiceChannel);
    const float target = std::sqrt(0.5f) * 0.3f;
    // The amplitude is (ModDpt / 100 * source + 1) * VCA, here (0.5 * 1 + 1) * 1 = 1.5.
    EXPECT_NEAR(rig.left(0), 1.5f * target, 1e-6);
    EXPECT_NEAR(rig.left(10), 0.25f + 1.5f * target, 1e-6);
    for (uint32_t s = 0; s < 64; ++s)
        ASSERT_EQ(rig.owner.channel(kVoiceChannel)[s], 0.0f) << s;
    EXPECT_EQ(rig.owner.channel(kVoiceChannel + 1)[0], 1.0f); // VCA2's input is left alone
    // Halfway through a step the amplitude moves by a quarter per sample.
    rig.owner.fillLane(kModLane, 0.0f);
    // The target falls from 1.5 to 1, so the step is -0.5 / 4 = -0.125: sample 0 has 1.375 and
    // sample 3 arrives at 1.
    rig.chunk(0);
    EXPECT_NEAR(rig.left(0), 1.375f * target, 1e-6);
    EXPECT_NEAR(rig.left(3), target, 1e-6);
}

// The amplitude's recurrence sample by sample, for a voice whose attack ramp
// is done and whose gains rest at (left, right): what the mixer must give
// bit for bit, also where it skips the chain while the amplitude holds.
struct HeldVoiceModel
{
    // The amplitude is the one value that changes from call to call. The two gains stay as they
    // were given, so the model fits a voice whose Pan and Vol are not touched.
    float amplitude;
    float left;
    float right;

    // Both vca and mods hold one value per step of four samples, so 16 steps need 64 samples of
    // in, outL and outR. The outputs are added to and must be zeroed by the caller.
    void chunk(const float* vca, const float* mods, float depth, const float* in, float* outL,
               float* outR, uint32_t steps)
    {
        for (uint32_t i = 0; i < steps; ++i)
        {
            // The distance is taken from the amplitude actually reached, so rounding left by one
            // step is corrected in the next. The order of the operations counts, because another
            // grouping can round differently and the compare is bitwise.
            const float delta = ((depth * mods[i] + 1.0f) * vca[i] - amplitude) * 0.25f;
            for (uint32_t j = 0; j < 4; ++j)
            {
                amplitude += delta;
                const float y = amplitude * in[4 * i + j];
                // Adding 0.0f leaves a non-zero gain as it is but turns a negative zero into a
                // positive one, which a bitwise compare would notice.
                outL[4 * i + j] += (left + 0.0f) * y;
                outR[4 * i + j] += (right + 0.0f) * y;
            }
        }
    }
};

TEST(VoiceMixer, AHeldAmplitudeMixesAsTheStepByStepRecurrence)
{
    // Chunks of VCA values: a plateau the amplitude settles on, a change in
    // the middle of a block and of a chunk, signed zeros, a plateau again.
    struct Case
    {
        const char* name;
        float first;
        float second;
        // The first tick that carries the second value, in the first chunk of the case. 16 lies
        // past the chunk's last tick, so that case has no change; 9 is one tick into block 2,
        // which covers ticks 8 to 11.
        uint32_t changeTick;
    };
    // The order matters: the cases run on one voice without a reset, and each starts from the
    // value on which the one before it ended.
    const Case cases[] = {
        {"plateau", 0.5f, 0.5f, 16},
        {"change inside block 2", 0.5f, 0.25f, 9},
        {"change at a block", 0.25f, 0.75f, 4},
        {"to +0", 0.75f, 0.0f, 1},
        {"+0 to -0", 0.0f, -0.0f, 6},
        {"-0 to a value", -0.0f, 0.5f, 15},
    };
    // Whole chunks, halves and single blocks per call.
    for (const uint32_t callBlocks : {4u, 2u, 1u})
    {
        // One rig serves a call length throughout, so the amplitude carries over from case to
        // case. A new length starts from a new voice.
        MixerRig rig;
        rig.params().ModSrc = kModLane;
        // Depth 0.25 on a source of 0.5 scales the VCA by 1.125, so a lane at 0.5 settles at an
        // amplitude of 0.5625.
        rig.params().ModDpt = 25.0f;
        rig.owner.fillLane(kModLane, 0.5f);
        rig.owner.fillLane(kVcaLane, 0.5f);
        for (int32_t c = 0; c < 40; ++c) // ramp done, gains and amplitude at rest
            rig.chunk(0);
        // The reference follows the live voice for the compare at the end of each chunk, while the
        // model takes a copy of the three values and runs on its own from there.
        const AM_SimpleVoiceMixerVoice& s = rig.voiceState(0);
        HeldVoiceModel model{s.amplitude, s.leftGain, s.rightGain};
        std::vector<float> in(64, 0.0f);
        for (const Case& row : cases)
            for (int32_t repeat = 0; repeat < 30; ++repeat)
            {
                float vca[16];
                // Only the first of the 30 chunks contains the change. The others hold the second
                // value long enough for the amplitude to come to rest and stay there.
                for (uint32_t t = 0; t < 16; ++t)
                    vca[t] = repeat == 0 && t < row.changeTick ? row.first : row.second;
                for (uint32_t t = 0; t < 16; ++t)
                    rig.owner.values[kVcaLane * kModValuesPerChunk + t] = vca[t];
                rig.feed();
                // Written after feed(), which would overwrite it with 1. The input climbs from
                // 1.00 to 1.63 so that a swapped or shifted sample shows, and the copy in the
                // vector is needed because the mixer clears the channel.
                for (uint32_t k = 0; k < 64; ++k)
                    in[k] = rig.owner.channel(kVoiceChannel)[k] =
                        1.0f + 0.01f * static_cast<float>(k);
                std::vector<float> left(64, 0.0f);
                std::vector<float> right(64, 0.0f);
                model.chunk(vca,
                            &rig.owner.values[static_cast<size_t>(kModLane) * kModValuesPerChunk],
                            0.25f, in.data(), left.data(), right.data(), 16);
                // The chunk is fed once and the calls walk through it, so dividing it into 1, 2 or
                // 4 blocks must not change a bit.
                for (uint32_t b = 0; b < 4; b += callBlocks)
                    rig.run(0, b, callBlocks, kVoiceChannel);
                for (uint32_t k = 0; k < 64; ++k)
                {
                    // Comparing bit patterns tells +0 from -0, which a float compare takes as
                    // equal.
                    ASSERT_EQ(std::bit_cast<uint32_t>(rig.left(k)),
                              std::bit_cast<uint32_t>(left[k]))
                        << row.name << " calls of " << callBlocks << " chunk " << repeat
                        << " sample " << k;
                    ASSERT_EQ(std::bit_cast<uint32_t>(rig.right(k)),
                              std::bit_cast<uint32_t>(right[k]))
                        << row.name << " calls of " << callBlocks << " chunk " << repeat
                        << " sample " << k;
                }
                // The carried state is compared too, so a difference is found in the chunk where
                // it arises.
                ASSERT_EQ(std::bit_cast<uint32_t>(s.amplitude),
                          std::bit_cast<uint32_t>(model.amplitude))
                    << row.name << " calls of " << callBlocks;
            }
    }
}

// A chunk has 4 blocks, so 28 blocks take 7 calls. The finished flag may come with the seventh and
// no earlier, or the voice would be cut off while still audible.
TEST(VoiceMixer, FastReleaseFadesOutOver28BlocksAndFinishesTheVoice)
{
    MixerRig rig;
    rig.chunk(0);
    rig.gate(0, AM_GateEvent::kFastRelease);
    EXPECT_EQ(rig.voiceState(0).fadeCount, 28);
    float previous = rig.left(63);
    for (int32_t call = 1; call <= 7; ++call)
    {
        const uint32_t flags = rig.chunk(0);
        EXPECT_LT(rig.left(63), previous) << call;
        previous = rig.left(63);
        EXPECT_EQ((flags & AM_RunRecord::kVoiceFinished) != 0, call == 7) << call;
    }
    EXPECT_NEAR(rig.left(63), 0.0f, 1e-7);
    // fadeGain itself falls in a straight line to 0; the output is scaled by its square.
    EXPECT_NEAR(rig.voiceState(0).fadeGain, 0.0f, 1e-6);
    // The fade is quadratic: after 14 of its 28 blocks the gain is 0.5.
    MixerRig halfway;
    halfway.chunk(0);
    halfway.gate(0, AM_GateEvent::kFastRelease);
    for (int32_t call = 0; call < 3; ++call)
        halfway.chunk(0);
    // Three chunks and two blocks make 14 blocks, and sample 31 is the last one written. A
    // fadeGain of 0.5 squared leaves a quarter of the level, about 0.053.
    halfway.chunk(0, 2);
    EXPECT_NEAR(halfway.left(31), 0.25f * std::sqrt(0.5f) * 0.3f, 1e-5);
    // A new note ends the fade.
    halfway.gate(0, AM_GateEvent::kStart);
    EXPECT_EQ(halfway.voiceState(0).fadeCount, 0);
    EXPECT_EQ(halfway.voiceState(0).newNote, 1u);
}

TEST(VoiceMixer, VoiceFinishesWhenTheVcaSourceStopsAndVca2FollowsVca1)
{
    MixerRig rig;
    rig.chunk(0);
    rig.runModule(rig.second, 0, 0, 4, kVoiceChannel);
    // The lane still reads 1, so what follows tests the activity flag and not the level.
    rig.owner.activity[kVcaLane] = 0;

    // VCA2 alone does not end the voice.
    EXPECT_EQ(rig.runModule(rig.second, 0, 0, 4, kVoiceChannel) & AM_RunRecord::kVoiceFinished, 0u);
    // In the same block after VCA1 did, it does.
    EXPECT_NE(rig.chunk(0) & AM_RunRecord::kVoiceFinished, 0u);
    // The order within the block is the rule here: VCA2 reports the end only after VCA1 has done
    // so for the same voice and block.
    EXPECT_NE(rig.runModule(rig.second, 0, 0, 4, kVoiceChannel) & AM_RunRecord::kVoiceFinished, 0u);
    // VCA1's report of an earlier block does not count.
    rig.advance(4);
    EXPECT_EQ(rig.runModule(rig.second, 0, 0, 4, kVoiceChannel) & AM_RunRecord::kVoiceFinished, 0u);
    // Another voice's report does not either.
    rig.chunk(1);
    EXPECT_EQ(rig.runModule(rig.second, 2, 0, 4, kVoiceChannel) & AM_RunRecord::kVoiceFinished, 0u);
}

TEST(VoiceMixer, Vca2FollowsTheAttackSmoothingOfVca1)
{
    MixerRig rig;
    rig.params().AttS = 0;
    // VCA2's own setting contradicts VCA1's. The full level at sample 0 shows that VCA1's wins.
    rig.second->getMixerParams()->AttS = 1;
    rig.feed();
    rig.runModule(rig.second, 0, 0, 4, kVoiceChannel);
    EXPECT_NEAR(rig.left(0), std::sqrt(0.5f) * 0.3f, 1e-6); // no fade-in
    // VCA2 is given the same first channel as VCA1 and reads the one after it, so channel 3 is the
    // one cleared.
    EXPECT_EQ(rig.owner.channel(kVoiceChannel + 1)[0], 0.0f);
}

// With a list set, the selector is an index into it: 2 gives lane 8 here, and an index below 0 or
// past the end gives lane 0. Without a list the selector is the lane number itself.
TEST(VoiceMixer, TheSecondSourceListMapsTheVcaSelectorToALane)
{
    MixerRig rig;
    const int32_t lanes[3] = {5, 13, kVcaLane};
    rig.module->setSecondSourceList(lanes, 3);
    EXPECT_EQ(rig.module->vcaLane(2), kVcaLane);
    EXPECT_EQ(rig.module->vcaLane(3), 0);
    EXPECT_EQ(rig.module->vcaLane(-1), 0);
    rig.params().VCA = 2;
    rig.params().AttS = 0;
    rig.chunk(0);
    EXPECT_NEAR(rig.left(0), std::sqrt(0.5f) * 0.3f, 1e-6);
    rig.module->setSecondSourceList(nullptr, 0);
    EXPECT_EQ(rig.module->vcaLane(7), 7);
}

TEST(VoiceMixer, RenderingAllocatesNothing)
{
    MixerRig rig;
    // The rig is built before the counter, so its own allocations stay out of the count.
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (int32_t round = 0; round < 200; ++round)
        {
            rig.params().Pan = static_cast<float>(round % 200 - 100);
            rig.params().AttS = round % 2;
            // Starts fall on rounds 0, 20, 40 and fast releases on 10, 30, 50. Ten chunks follow a
            // release, three more than the fade needs, so calls on a voice that has faded out are
            // covered as well.
            if (round % 10 == 0)
                for (int32_t v = 0; v < 4; ++v)
                    rig.gate(v,
                             round % 20 == 0 ? AM_GateEvent::kStart : AM_GateEvent::kFastRelease);
            for (int32_t v = 0; v < 4; ++v)
            {
                rig.feed();
                rig.run(v, 0, 4, kVoiceChannel, true);
                rig.runModule(rig.second, v, 0, 4, kVoiceChannel, true);
            }
            // Time moves on after all voices have run both mixers, which keeps VCA1 and VCA2 in
            // the same block for the linked end of a voice.
            rig.advance(4);
        }
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
