// Voice processing: the gate fades, the voice sources, the per-voice
// controller ramps and pressure, glide (whose progress grows by the square of
// the blocks a call covers), the per-voice module states, a render path that
// allocates nothing, and a failing module costing one silent block.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "VoiceRig.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::VoiceRig;

enum : int32_t
{
    kVoices = 0,
    kVoiceStack = 1,
    kMode = 2,
    kGlideMode = 3,
    kGlide = 4,
    kGlide2 = 5,
    kGlideRange = 6,
    kBendUp = 7,
    kBendDown = 8,
    kDrift = 9,
    kFineTune = 14,
    kVoice2 = 16,
};

enum Source : int32_t
{
    kGate = 0,
    kVelocity = 1,
    kPressure = 2,
    kKeyFollow = 3,
    kKeyFollow2 = 4,
    kAlternate = 5,
    kRandom = 6,
    kStackVoice = 7,
};

float source(const VoiceRig& rig, int32_t v, Source s)
{
    return rig.module->lastSources[static_cast<size_t>(v)][static_cast<size_t>(s)];
}

TEST(VoiceFades, AStolenVoiceFadesByOneHundredTwelfthPerValue)
{
    VoiceRig rig;
    for (const float key : {60.0f, 62.0f, 64.0f, 65.0f, 67.0f, 69.0f, 71.0f, 72.0f})
    {
        rig.noteOn(key);
        rig.render();
    }
    EXPECT_EQ(source(rig, 5, kGate), 1.0f);
    rig.noteOn(70); // takes voice 5
    rig.render();
    EXPECT_NEAR(source(rig, 5, kGate), std::pow(1.0f - 15.0f / 112.0f, 2.0f), 1e-5);
    EXPECT_NEAR(rig.voice(5).gain, 1.0f - 16.0f / 112.0f, 1e-5);
    EXPECT_EQ(rig.voice(5).fadeLength, 24);
}

TEST(VoiceFades, AReleaseFadesTheGateOver111BlocksWhileTheVoiceKeepsPlaying)
{
    VoiceRig rig;
    rig.module->releaseBlocks = 100000;
    rig.noteOn(60);
    rig.render();
    rig.noteOff(60);
    rig.render();
    EXPECT_EQ(rig.gatesSince(0), "0:1 0:0");
    EXPECT_NEAR(source(rig, 0, kGate), std::pow(1.0f - 15.0f / 448.0f, 2.0f), 1e-5);
    rig.renderSamples(static_cast<int64_t>(26) * 64);
    EXPECT_NEAR(rig.voice(0).gain, 1.0f - 432.0f / 448.0f, 1e-4);
    EXPECT_EQ(rig.context->voiceAudible[0], 1);
    rig.render();
    EXPECT_EQ(rig.voice(0).gain, 0.0f);
    EXPECT_EQ(rig.context->voiceAudible[0], 0);
    EXPECT_EQ(rig.voice(0).playing, 1);
    EXPECT_EQ(rig.voice(0).state, voiceData::released);
    // The module ends the voice.
    rig.module->releaseBlocks = 1;
    rig.module->releaseLeft[0] = 1;
    rig.render();
    EXPECT_EQ(rig.voice(0).playing, 0);
    rig.render();
    EXPECT_EQ(rig.voice(0).state, voiceData::idle);
}

// Once the release fade has ended the voice plays on at a gain of +0: every
// value of its gate is +0, chunk after chunk, while its other sources hold.
TEST(VoiceFades, AVoicePlayingOnAfterItsFadeHoldsAGateOfPlusZero)
{
    VoiceRig rig;
    rig.module->releaseBlocks = 100000;
    rig.noteOn(60);
    rig.render();
    rig.noteOff(60);
    rig.renderSamples(static_cast<int64_t>(28) * 64);
    ASSERT_EQ(rig.voice(0).playing, 1);
    for (int32_t chunk = 0; chunk < 2; ++chunk)
    {
        rig.render();
        EXPECT_EQ(std::bit_cast<uint32_t>(source(rig, 0, kGate)), 0u);
        EXPECT_EQ(std::bit_cast<uint32_t>(rig.module->firstSources[0][kGate]), 0u);
        EXPECT_EQ(std::bit_cast<uint32_t>(rig.voice(0).gain), 0u);
        EXPECT_EQ(rig.voice(0).fadeStep, 0.0f);
        EXPECT_EQ(rig.module->firstSources[0][kVelocity], source(rig, 0, kVelocity));
        EXPECT_EQ(rig.module->firstSources[0][kKeyFollow], source(rig, 0, kKeyFollow));
    }
}

TEST(VoiceSources, KeyFollowHasThePitchTheBendAndTheFineTune)
{
    const struct
    {
        float key, bend;
        int32_t up, down;
        float cents, expected;
    } rows[] = {
        {64, 0.0f, 2, 2, 0.0f, 0.0f},
        {76, 0.0f, 2, 2, 0.0f, 12.0f / 64.0f},
        {64, 1.0f, 2, 2, 0.0f, 2.0f / 64.0f},
        {64, 1.0f, 25, 2, 0.0f, 36.0f / 64.0f},
        {64, 1.0f, 26, 2, 0.0f, 48.0f / 64.0f},
        {64, -0.5f, 2, 12, 0.0f, -0.5f * 12.0f / 64.0f},
        {64, 0.0f, 2, 2, 50.0f, 50.0f * 0.01f / 64.0f},
    };
    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.context->midiControlSmoothing = 0;
        rig.set(kDrift, 0.0f);
        rig.set(kBendUp, static_cast<float>(row.up));
        rig.set(kBendDown, static_cast<float>(row.down));
        rig.set(kFineTune, row.cents);
        rig.event(AM_MidiEventType::kPitchBend, 0, 0.0f, row.bend);
        rig.noteOn(row.key);
        rig.render();
        rig.render();
        EXPECT_NEAR(source(rig, 0, kKeyFollow), row.expected, 1e-5) << row.key << " " << row.bend;
        EXPECT_NEAR(source(rig, 0, kKeyFollow2), row.expected, 1e-5);
        EXPECT_NEAR(source(rig, 0, kVelocity), 100.0f / 127.0f, 1e-6);
    }
}

TEST(VoiceSources, StackVoiceSpreadsTheStackAndDetuneMovesItsVoice)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.set(kVoiceStack, 3.0f);
    rig.set(kVoice2, 0.5f);
    rig.noteOn(64);
    rig.render();
    EXPECT_EQ(source(rig, 0, kStackVoice), 1.0f);
    EXPECT_EQ(source(rig, 1, kStackVoice), 0.0f);
    EXPECT_EQ(source(rig, 2, kStackVoice), -1.0f);
    EXPECT_NEAR(source(rig, 1, kKeyFollow), 0.5f / 64.0f, 1e-6);
    EXPECT_NEAR(source(rig, 0, kKeyFollow), 0.0f, 1e-6);
}

// A stack wider than the voices sounds on as many voices as there are, but
// each keeps the spread of its place in the stack it was set to: two voices
// of a stack of three sit at the top and the middle, not at both ends.
TEST(VoiceSources, StackVoiceFollowsTheVoiceStackWhenTheVoicesCutItShort)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.set(kVoices, 0.0f); // two voices
    rig.set(kVoiceStack, 3.0f);
    rig.noteOn(64);
    rig.render();
    ASSERT_EQ(rig.voice(1).playing, 1);
    EXPECT_EQ(source(rig, 0, kStackVoice), 1.0f);
    EXPECT_EQ(source(rig, 1, kStackVoice), 0.0f);
}

TEST(VoiceSources, AlternateFlipsWithEveryNoteAndRandomDrawsTheNoiseGenerator)
{
    uint32_t state = 0;
    uint32_t addend = 0;
    auto draw = [&]()
    {
        addend += 0x3336A4C3u;
        state = (state ^ 0x8C52Fu) + addend;
        return 2.0f * std::bit_cast<float>((state & 0x7FFFFFu) | 0x3F800000u) - 3.0f;
    };
    VoiceRig rig;
    for (const float key : {60.0f, 62.0f, 64.0f})
    {
        rig.noteOn(key);
        rig.render();
    }
    const float expected[3] = {draw(), draw(), draw()};
    for (int32_t v = 0; v < 3; ++v)
    {
        EXPECT_EQ(source(rig, v, kAlternate), v % 2 == 0 ? -1.0f : 1.0f) << v;
        EXPECT_EQ(source(rig, v, kRandom), expected[v]) << v;
        EXPECT_GE(source(rig, v, kRandom), -1.0f);
        EXPECT_LT(source(rig, v, kRandom), 1.0f);
    }
}

TEST(VoiceSources, PressureMovesAtMostItsCapPerValue)
{
    const struct
    {
        uint32_t mode;
        float afterOneChunk;
    } rows[] = {{0, 0.16f}, {1, 0.024f}, {2, 0.0064f}};
    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.context->midiControlSmoothing = row.mode;
        rig.noteOn(60);
        rig.render();
        rig.event(AM_MidiEventType::kAftertouch, 0, -1.0f, 1.0f);
        rig.render();
        EXPECT_NEAR(source(rig, 0, kPressure), row.afterOneChunk, 1e-5) << row.mode;
    }
    // Polyphonic pressure reaches only its key; small steps arrive exactly.
    VoiceRig rig;
    rig.context->midiControlSmoothing = 0;
    rig.noteOn(60);
    rig.noteOn(62);
    rig.render();
    rig.event(AM_MidiEventType::kAftertouch, 0, 62.0f, 0.08f);
    rig.render();
    EXPECT_EQ(source(rig, 0, kPressure), 0.0f);
    EXPECT_NEAR(source(rig, 1, kPressure), 0.08f, 1e-6);
}

TEST(VoiceControllers, EachVoiceRampsTheControllersOfItsChannel)
{
    VoiceRig rig;
    rig.context->midiControlSmoothing = 0;
    rig.noteOn(60, 100.0f, 0, 0);
    rig.noteOn(62, 100.0f, 0, 1);
    rig.render();
    rig.event(AM_MidiEventType::kModWheel, 1, 1.0f, 0.5f);
    rig.event(AM_MidiEventType::kControlB, 0, 75.0f, 0.25f);
    rig.render();
    EXPECT_EQ(rig.module->lastControllers[0][0], 0.0f);
    EXPECT_NEAR(rig.module->lastControllers[1][0], 0.5f, 1e-6);
    EXPECT_NEAR(rig.module->lastControllers[0][3], 0.25f, 1e-6);

    rig.context->midiControlSmoothing = 1;
    rig.event(AM_MidiEventType::kModWheel, 1, 1.0f, 1.0f);
    rig.render();
    EXPECT_NEAR(rig.module->lastControllers[1][0], 0.5f + 0.3f * 0.5f, 1e-6);

    // Smooth ramps approach the target without passing it.
    rig.context->midiControlSmoothing = 2;
    rig.event(AM_MidiEventType::kModWheel, 0, 1.0f, 0.2f);
    float previous = 0.0f;
    int chunks = 0;
    for (; chunks < 200 && rig.module->lastControllers[0][0] < 0.2f; ++chunks)
    {
        rig.render();
        EXPECT_GE(rig.module->lastControllers[0][0], previous);
        EXPECT_LE(rig.module->lastControllers[0][0], 0.2f);
        previous = rig.module->lastControllers[0][0];
    }
    EXPECT_EQ(rig.module->lastControllers[0][0], 0.2f);
    EXPECT_GT(chunks, 10);
    // The bend stops at its end of the range.
    rig.event(AM_MidiEventType::kPitchBend, 0, 0.0f, -1.0f);
    rig.render();
    rig.render();
    EXPECT_EQ(rig.module->lastControllers[0][1], -1.0f);
    // A swing from one end to the other arrives within the chunk, as a
    // jump from the centre does.
    rig.event(AM_MidiEventType::kPitchBend, 0, 0.0f, 1.0f);
    rig.render();
    EXPECT_EQ(rig.module->lastControllers[0][1], 1.0f);
}

// Samples from the start of the second note's glide to its end.
int64_t glideSamples(uint32_t blockSize, float glide, int32_t mode, float toKey)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.set(kGlide, glide);
    rig.set(kGlideMode, static_cast<float>(mode));
    rig.noteOn(60);
    rig.renderSamples(256, blockSize);
    rig.noteOn(toKey, 100.0f, 10);
    for (int i = 0; i < 100000; ++i)
    {
        rig.render(blockSize);
        const voiceData& d = rig.voice(1);
        if (d.state == voiceData::held && d.glideProgress[0] >= 1.0f)
            return (rig.context->runningBlockCounter - d.startBlock) * 16;
    }
    return -1;
}

// A call over n blocks added n (n T) / t^3: chunks of 32 samples took
// twice as long as chunks of 64, chunks of 16 four times.
TEST(VoiceGlide, ProgressGrowsWithTheTimeACallCovers)
{
    // A call over n blocks adds 4 (n T) / t^3 with T = 1/48000 and t = 0.5:
    // 24000 samples at every chunk length (375 chunks of 64 samples). The end
    // is seen after a whole host block.
    struct Case
    {
        uint32_t block;
        int64_t samples;
    };
    for (const Case& c : {Case{64, 24000}, Case{32, 24000}, Case{16, 24000}})
    {
        const int64_t samples = glideSamples(c.block, 50.0f, 0, 72.0f);
        EXPECT_GE(samples, c.samples - 16) << "block " << c.block;
        EXPECT_LE(samples, c.samples + 4L * 16) << "block " << c.block;
    }
}

TEST(VoiceGlide, AGlideStartingInsideAChunkAdvancesOnlyByTheBlocksItCovers)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.set(kGlide, 50.0f);
    rig.noteOn(60);
    rig.renderSamples(256);
    // Offset 40 starts the voice at block 2: its first call covers 2 blocks.
    rig.noteOn(72.0f, 100.0f, 40);
    rig.render();
    const voiceData& d = rig.voice(1);
    ASSERT_EQ(d.state, voiceData::held);
    const float t = 0.5f;
    EXPECT_FLOAT_EQ(d.glideProgress[0], 4.0f * (2.0f / 48000.0f) / (t * t * t));
    rig.render();
    EXPECT_FLOAT_EQ(d.glideProgress[0], (4.0f * 2.0f + 4.0f * 4.0f) / 48000.0f / (t * t * t));
}

TEST(VoiceGlide, InRateModeTheTimeGrowsWithTheInterval)
{
    EXPECT_NEAR(static_cast<double>(glideSamples(64, 50.0f, 1, 72.0f)), 24000.0, 100.0);
    EXPECT_NEAR(static_cast<double>(glideSamples(64, 50.0f, 1, 84.0f)), 48000.0, 100.0);
}

TEST(VoiceGlide, TheRangeSetsTheStartAndGlide2TheSecondPitch)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.set(kGlide, 50.0f);
    rig.set(kGlide2, -50.0f);
    rig.set(kGlideRange, 50.0f);
    rig.noteOn(60);
    rig.renderSamples(25000);
    rig.noteOn(72);
    rig.render();
    const voiceData& d = rig.voice(1);
    EXPECT_EQ(d.glideStart[0], 66.0f);
    EXPECT_GT(d.glideProgress[0], 0.0f);
    EXPECT_LT(d.glideProgress[0], 1.0f);
    EXPECT_EQ(d.glideProgress[1], 1.0f);
    EXPECT_NEAR(source(rig, 1, kKeyFollow2), (72.0f - 64.0f) / 64.0f, 1e-6);
    const float followed = source(rig, 1, kKeyFollow) * 64.0f + 64.0f;
    EXPECT_GT(followed, 66.0f);
    EXPECT_LT(followed, 66.1f);
}

TEST(VoiceGlide, WithoutGlideANewNoteHasItsPitchFromTheFirstValue)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.noteOn(60);
    rig.render();
    rig.noteOn(72);
    rig.render();
    EXPECT_EQ(rig.module->firstSources[1][kKeyFollow], 8.0f / 64.0f);
    EXPECT_EQ(rig.module->lastSources[1][kKeyFollow], 8.0f / 64.0f);
}

TEST(VoiceSources, KeyFollowMovesInsideAChunkWhileItsGlideOrTheBendMoves)
{
    // Pitch 1 glides and rises value by value; pitch 2 does not glide and
    // holds one value.
    VoiceRig glide;
    glide.set(kDrift, 0.0f);
    glide.set(kGlide, 50.0f);
    glide.set(kGlide2, -50.0f);
    glide.noteOn(60);
    glide.renderSamples(25000);
    glide.noteOn(72);
    glide.render();
    glide.render();
    EXPECT_LT(glide.module->firstSources[1][kKeyFollow], glide.module->lastSources[1][kKeyFollow]);
    EXPECT_EQ(glide.module->firstSources[1][kKeyFollow2],
              glide.module->lastSources[1][kKeyFollow2]);

    // A bend ramping over the chunk moves both; once it has arrived they hold.
    VoiceRig bend;
    bend.context->midiControlSmoothing = 0;
    bend.set(kDrift, 0.0f);
    bend.noteOn(64);
    bend.render();
    bend.event(AM_MidiEventType::kPitchBend, 0, 0.0f, 1.0f);
    bend.render();
    for (const Source s : {kKeyFollow, kKeyFollow2})
        EXPECT_LT(bend.module->firstSources[0][s], bend.module->lastSources[0][s]);
    const float arrived = source(bend, 0, kKeyFollow);
    bend.render();
    for (const Source s : {kKeyFollow, kKeyFollow2})
    {
        EXPECT_EQ(bend.module->firstSources[0][s], arrived);
        EXPECT_EQ(bend.module->lastSources[0][s], arrived);
    }
}

TEST(VoiceProcessing, ANoteInTheMiddleOfAChunkStartsAtItsBlock)
{
    VoiceRig rig;
    rig.noteOn(60, 100.0f, 40);
    rig.render();
    EXPECT_EQ(rig.module->blocksRun[0], 2u);
    EXPECT_EQ(rig.voice(0).state, voiceData::held);
    rig.render();
    EXPECT_EQ(rig.module->blocksRun[0], 6u);
}

TEST(VoiceProcessing, TheSilentCurrentVoiceRunsOnlyModulesThatAlwaysRun)
{
    VoiceRig rig;
    rig.render();
    EXPECT_EQ(rig.module->blocksRun[0], 0u);
    rig.module->setAlwaysActive(true);
    rig.render();
    // While every voice rests the chunk waits for the next that sounds.
    rig.circuit->runPendingChunks(rig.context);
    EXPECT_EQ(rig.module->blocksRun[0], 4u);
    EXPECT_EQ(rig.module->blocksRun[1], 0u);
}

// The circuit keeps its run entries from chunk to chunk, on the layout
// epoch or by comparing every module with its entry: a module's kind that
// changes between two chunks, either way, counts from the next chunk on.
TEST(VoiceProcessing, AKindChangedBetweenChunksCountsFromTheNextChunkOnBothPaths)
{
    // Kinds change only while a patch is built; here they change between
    // chunks of a resting voice, so those chunks run when they come.
    for (const uint32_t kept : {0u, uint32_t{AM_FastPaths::kRunEntriesKept}})
    {
        const uint32_t off = kept | AM_FastPaths::kIdleChunksLater;
        SCOPED_TRACE(off);
        AM_FastPaths::setOff(off);
        VoiceRig rig;
        rig.render();
        rig.module->setAlwaysActive(true);
        rig.render();
        EXPECT_EQ(rig.module->blocksRun[0], 4u);
        rig.module->setAlwaysActive(false);
        rig.render();
        rig.render();
        EXPECT_EQ(rig.module->blocksRun[0], 4u);
        rig.module->setAlwaysActive(true);
        rig.render();
        EXPECT_EQ(rig.module->blocksRun[0], 8u);
    }
    AM_FastPaths::setOff(0);
}

// The circuit keeps what it learnt of its modules from chunk to chunk; a
// module that comes into use (or out of it) between two chunks must run the
// way its use asks from the next chunk on.
TEST(VoiceProcessing, AUseCountChangedBetweenChunksCountsFromTheNextChunk)
{
    VoiceRig rig;
    rig.noteOn(60);
    rig.render();
    const float* own = rig.module->getParameterBlock();
    EXPECT_EQ(rig.module->parameterPointers[0], own);
    rig.module->changeUseCount(true);
    rig.render();
    EXPECT_NE(rig.module->parameterPointers[0], own); // the circuit's copy
    rig.module->changeUseCount(false);
    rig.render();
    EXPECT_EQ(rig.module->parameterPointers[0], own);
}

TEST(VoiceProcessing, EveryVoiceRunsItsModulesOnItsOwnAlignedState)
{
    LogCapture log;
    VoiceRig rig;
    EXPECT_FALSE(log.contains("not 16-byte aligned"));
    for (const float key : {60.0f, 62.0f, 64.0f, 65.0f, 67.0f, 69.0f, 71.0f, 72.0f})
        rig.noteOn(key);
    rig.render();
    rig.render();
    const int32_t stride = rig.module->getVoiceStride();
    EXPECT_EQ(stride % 16, 0);
    for (int32_t v = 0; v < 8; ++v)
    {
        float* state = rig.module->statePointers[static_cast<size_t>(v)];
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(state) % 16, 0u) << v;
        EXPECT_EQ(reinterpret_cast<uint8_t*>(state) -
                      reinterpret_cast<uint8_t*>(rig.module->statePointers[0]),
                  static_cast<ptrdiff_t>(v) * stride);
        EXPECT_EQ(state[0], static_cast<float>(rig.module->blocksRun[static_cast<size_t>(v)]));
    }
}

TEST(VoiceProcessing, RenderingVoicesAllocatesNothing)
{
    VoiceRig rig;
    rig.module->releaseBlocks = 3;
    rig.tuning.connected = true;
    uint64_t allocations = 0;
    {
        AM_STD::AudioThreadScope audio;
        qxr_test::RenderAllocationCounter counter;
        for (int round = 0; round < 3; ++round)
        {
            rig.set(kMode, static_cast<float>(round));
            rig.set(kGlide, 10.0f * round);
            for (int i = 0; i < 24; ++i)
            {
                rig.noteOn(static_cast<float>(48 + (i * 7) % 30), 90.0f, (i * 13) % 64);
                if (i % 3 == 0)
                    rig.noteOff(static_cast<float>(48 + ((i + 5) * 7) % 30), 20);
                if (i % 5 == 0)
                    rig.event(AM_MidiEventType::kSustain, 0, 64.0f, i % 10 == 0 ? 127.0f : 0);
                rig.event(AM_MidiEventType::kPitchBend, 0, 0.0f, (i % 7) / 7.0f - 0.5f);
                rig.event(AM_MidiEventType::kAftertouch, 0, -1.0f, (i % 4) / 4.0f);
                rig.render(static_cast<uint32_t>(32 + (i * 37) % 200));
            }
            rig.event(AM_MidiEventType::kAllNotesOff, 0, 123.0f, 0.0f);
            rig.renderSamples(2048);
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

TEST(VoiceProcessing, AFailingModuleCostsOneSilentBlockAndTheNextOneRenders)
{
    VoiceRig rig;
    rig.noteOn(60);
    rig.renderSamples(256);
    LogCapture log;
    rig.module->failing = true;
    std::fill(rig.left.begin(), rig.left.end(), 7.0f);
    {
        // The failing module throws on the rendering thread: the exception's
        // storage is a heap block, the one fault the failure may make.
        qxr_test::ExpectedRenderFaults thrown;
        EXPECT_EQ(rig.render(256), 0);
    }
    EXPECT_TRUE(log.contains("Assert failed at "));
    EXPECT_TRUE(log.contains("the voice module fails"));
    EXPECT_TRUE(log.contains("ALERT! exception in AM_AudioMan::renderMultiChannel"));
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(rig.left[i], 0.0f) << i;
    rig.module->failing = false;
    EXPECT_EQ(rig.render(256), 256);
    float peak = 0.0f;
    for (uint32_t i = 0; i < 256; ++i)
        peak = std::fabs(rig.left[i]) > peak ? std::fabs(rig.left[i]) : peak;
    EXPECT_GT(peak, 0.5f);
}

TEST(VoiceProcessing, NoCurrentVoiceIsAnAssertionThatCostsOneSilentBlock)
{
    VoiceRig rig;
    LogCapture log;
    rig.context->currentVoice = -3;
    std::fill(rig.left.begin(), rig.left.end(), 7.0f);
    {
        // The assertion throws on the rendering thread (see above).
        qxr_test::ExpectedRenderFaults thrown;
        EXPECT_EQ(rig.render(64), 0);
    }
    EXPECT_TRUE(log.contains("somehow no current voice available"));
    EXPECT_EQ(rig.left[0], 0.0f);
    EXPECT_EQ(rig.left[63], 0.0f);
    EXPECT_EQ(rig.context->currentVoice, 0);
    EXPECT_EQ(rig.render(64), 64);
}

} // namespace
