// The VST2 plug-in object with the real product audio manager, in process:
// it sounds, its audio-thread calls do not allocate, and its state is saved,
// restored and saved again byte-identically.
#include "ProductPlugin.h"

#include "AM_VST/common/AM_VST_Product.h"

#include "AudioModulesFrame/MidiProgramFiles.h"
#include "AudioModulesFrame/ProductDataFolder.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/Quintar_Osc.h"
#include "modules/Quintar_OscSourceList.h"
#include "presets/NKS_PresetFile.h"
#include "support/AllocationGuard.h"
#include "support/DelayEchoes.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

// The host hands the instance a message for its next block, by default a
// note-on of velocity 100 at its start.
void sendNoteOn(ProductPlugin& plugin, int key, int status = 0x90, int value = 100,
                VstInt32 deltaFrames = 0)
{
    plugin.sendMidi(status, key, value, deltaFrames);
}

TEST(Vst2Product, ANoteSoundsWithoutAllocatingOnTheAudioThread)
{
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 512);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[] = {left.data(), right.data()};
    // The host records nothing from here on (its own records would
    // allocate on the audio thread). The first block may set the render
    // mode up; the ones after it are the steady state.
    plugin.host.recordCalls = false;
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
    double peak = 0.0;
    qxr_test::RenderAllocationCounter allocations;
    sendNoteOn(plugin, 69);
    for (int block = 0; block < 40; ++block)
    {
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
        for (float v : left)
        {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(static_cast<double>(v)));
        }
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_GT(peak, 0.01);
}

// The engine keeps an event beyond its block for a later one, and every
// event after it waits as long: one controller the host timed past the
// block (a million samples on) left the notes played after it silent for
// twenty seconds. The event lands inside the block it came with.
TEST(Vst2Product, AnEventTimedPastTheBlockDoesNotHoldBackTheNotesAfterIt)
{
    for (const VstInt32 stray : {VstInt32{512}, VstInt32{1} << 20})
    {
        ProductPlugin plugin;
        plugin.start(48000.0f, 512);
        std::vector<float> left(512);
        std::vector<float> right(512);
        float* outputs[] = {left.data(), right.data()};
        sendNoteOn(plugin, 1, 0xB0, 64, stray);
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
        sendNoteOn(plugin, 69);
        double peak = 0.0;
        for (int block = 0; block < 4; ++block)
        {
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
            for (float v : left)
                peak = std::max(peak, std::fabs(static_cast<double>(v)));
        }
        EXPECT_GT(peak, 0.01) << stray;
    }
}

// The sample of a 512-sample block at which a note sent for it at
// deltaFrames 300 starts to sound, for a host that declared the block size
// given and passes blocks of 512.
int onsetOfNoteAt300(VstIntPtr declaredBlock)
{
    ProductPlugin plugin;
    plugin.start(48000.0f, declaredBlock);
    plugin.host.recordCalls = false;
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[] = {left.data(), right.data()};
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
    sendNoteOn(plugin, 69, 0x90, 127, 300);
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
    for (int i = 0; i < 512; ++i)
        if (std::fabs(left[static_cast<size_t>(i)]) > 1e-6f)
            return i;
    return -1;
}

// A host that passes longer blocks than the block size it declared (or
// declares none) heard its notes early: every event was moved inside the
// declared size, a note at 300 of a 512 block sounded at 51, and at 4 with
// a declared size of 0. It sounds where a host that declared 512 hears it.
TEST(Vst2Product, NotesInBlocksLongerThanTheDeclaredSizeKeepTheirTime)
{
    const int expected = onsetOfNoteAt300(512);
    ASSERT_GT(expected, 256);
    for (const VstIntPtr declared : {VstIntPtr{64}, VstIntPtr{0}, VstIntPtr{-1}})
        EXPECT_EQ(onsetOfNoteAt300(declared), expected) << declared;
}

// The sample of a 4097-sample block at which a note sent for it at
// deltaFrames 3000 starts to sound, for a host that declared the block size
// given and first passed warm blocks of 512 samples.
int onsetOfNoteAt3000(VstIntPtr declaredBlock, int warmBlocks)
{
    constexpr VstInt32 kLong = 4097;
    ProductPlugin plugin;
    plugin.start(48000.0f, declaredBlock);
    plugin.host.recordCalls = false;
    std::vector<float> left(kLong);
    std::vector<float> right(kLong);
    float* outputs[] = {left.data(), right.data()};
    for (int block = 0; block < warmBlocks; ++block)
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
    sendNoteOn(plugin, 69, 0x90, 127, 3000);
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kLong);
    for (int i = 0; i < kLong; ++i)
        if (std::fabs(left[static_cast<size_t>(i)]) > 1e-6f)
            return i;
    return -1;
}

// A block longer than any the host declared or passed before (the first
// block after the start, or one long block among short ones) moved its
// notes to the end of the declared size: a note at 3000 of a 4097 block
// sounded at 243 after a declared 256, at 4 with none declared, and at 499
// after blocks of 512. It sounds where a host that declared 4097 hears it.
TEST(Vst2Product, NotesInABlockLongerThanAnyBeforeItKeepTheirTime)
{
    const int expected = onsetOfNoteAt3000(4097, 0);
    ASSERT_GT(expected, 2900);
    for (const VstIntPtr declared : {VstIntPtr{256}, VstIntPtr{0}, VstIntPtr{512}})
        for (const int warm : {0, 4})
            EXPECT_EQ(onsetOfNoteAt3000(declared, warm), expected)
                << "declared " << declared << ", " << warm << " blocks of 512 before";
}

// The song position the engine plays at, block by block, for a host that
// plays from the song's start and answers every time request with the
// record of the row, in the plain form of the transport (the full record in
// every block) or the one that asks for it only now and then.
std::vector<double> songPositions(VstInt32 flags, bool givesPosition, bool plain,
                                  double tempo = 120.0)
{
    constexpr VstInt32 kFrames = 64;
    constexpr int kBlocks = 4 * AM_VST_base::kTransportRefreshSamples / kFrames;
    AM_FastPaths::setReference(plain);
    std::vector<double> positions;
    {
        ProductPlugin plugin;
        plugin.start(48000.0f, kFrames);
        plugin.host.recordCalls = false;
        plugin.host.giveTime = true;
        VstTimeInfo& time = plugin.host.time;
        time.sampleRate = 48000.0;
        time.tempo = tempo;
        time.flags = flags | kVstTransportPlaying;
        std::vector<float> left(kFrames);
        std::vector<float> right(kFrames);
        float* outputs[] = {left.data(), right.data()};
        for (int block = 0; block < kBlocks; ++block)
        {
            time.samplePos = static_cast<double>(block) * kFrames;
            time.ppqPos = givesPosition ? time.samplePos / 24000.0 : 0.0;
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
            positions.push_back(plugin.engine().getProcessContext()->currentQuarter);
        }
    }
    AM_FastPaths::setReference(false);
    return positions;
}

// A host without a musical timeline marks no song position and answers 0:
// the engine then moves the position on from there itself, and it must do
// so whether it asks for the host's full record in every block or not. So
// must it where a broken host plays at a tempo of 0 (its position stands).
TEST(Vst2Product, TheSongPositionBetweenFullRecordsIsTheOneEveryRecordWouldGive)
{
    struct Row
    {
        const char* host;
        VstInt32 flags;
        bool givesPosition;
        double tempo;
    };
    const Row rows[] = {
        {"a marked position", kVstTempoValid | kVstPpqPosValid, true, 120.0},
        {"no position", kVstTempoValid, false, 120.0},
        {"an unmarked position", kVstTempoValid, true, 120.0},
        {"a standing position at tempo 0", kVstTempoValid | kVstPpqPosValid, false, 0.0},
        {"a standing position without a tempo", kVstPpqPosValid, false, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.host);
        const std::vector<double> plain =
            songPositions(row.flags, row.givesPosition, true, row.tempo);
        const std::vector<double> followed =
            songPositions(row.flags, row.givesPosition, false, row.tempo);
        ASSERT_EQ(plain.size(), followed.size());
        // The position moves on: a quarter every half second at 120 bpm.
        EXPECT_NEAR(plain.back(), 4.0 * AM_VST_base::kTransportRefreshSamples / 24000.0, 1e-9);
        for (size_t block = 0; block < plain.size(); ++block)
            ASSERT_NEAR(followed[block], plain[block], 1e-9) << "block " << block;
    }
}

// Where a note synced to the host plays its sequence after the host changed
// its tempo once a second for four seconds, without reporting a transport
// change (hosts mark only starts, stops and loops so), while its answers
// mark the tempo valid: the sequencer's step (a sixteenth each) less the
// host's song position in sixteenths, and the engine's song position less
// the host's, after the last block. Plain: the full record in every block.
struct GridDrift
{
    double steps;
    double quarters;
};
GridDrift gridDriftAfterTempoChanges(VstInt32 frames, bool plain)
{
    AM_FastPaths::setReference(plain);
    GridDrift drift{};
    {
        ProductPlugin plugin;
        plugin.start(48000.0f, frames);
        plugin.host.recordCalls = false;
        plugin.host.giveTime = true;
        AM_AudioMan& engine = plugin.engine();
        engine.setParameterValue(engine.findParameterID("Seq1", "gate"), 1.0f, false);
        VstTimeInfo& time = plugin.host.time;
        time.sampleRate = 48000.0;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
                     kVstTransportPlaying;
        std::vector<float> left(static_cast<size_t>(frames));
        std::vector<float> right(static_cast<size_t>(frames));
        float* outputs[] = {left.data(), right.data()};
        const auto block = [&]
        {
            time.barStartPos = std::floor(time.ppqPos / 4.0) * 4.0;
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, frames);
            time.samplePos += frames;
            time.ppqPos += frames / 48000.0 * time.tempo / 60.0;
        };
        for (int b = 0; b < 20; ++b)
            block();
        plugin.sendMidi(0x90, 60, 100);
        const double tempos[] = {97.0, 143.0, 180.0, 75.0};
        const int perSecond = 48000 / frames;
        for (int b = 0; b < 4 * perSecond; ++b)
        {
            // A change inside the refresh span of a full record.
            if (b % perSecond == 3)
                time.tempo = tempos[b / perSecond];
            block();
        }
        auto* osc = dynamic_cast<Quintar_Osc*>(engine.getModuleObject(engine.findModule("PhsIV")));
        if (osc && osc->getVoiceState(0))
        {
            drift.steps =
                osc->getVoiceState(0)->segmentPhase[0] - std::fmod(time.ppqPos * 4.0, 16.0);
            drift.steps -= 16.0 * std::round(drift.steps / 16.0);
        }
        drift.quarters = engine.getProcessContext()->currentQuarter - time.ppqPos;
    }
    AM_FastPaths::setReference(false);
    return drift;
}

// A synced sequence stays on the host's grid through the host's tempo
// changes whether the engine asks for the full record in every block or
// follows the sample position between records: a tempo change the host's
// answer marks was taken only with the next full record, so each change
// left the steps up to 1024 samples of the tempo difference off the grid
// for good (0.04 sixteenths after four changes in blocks of 128, 5 ms).
TEST(Vst2Product, ASyncedSequenceStaysOnTheHostsGridThroughTempoChanges)
{
    for (const VstInt32 frames : {128, 512})
        for (const bool plain : {true, false})
        {
            const GridDrift drift = gridDriftAfterTempoChanges(frames, plain);
            EXPECT_NEAR(drift.steps, 0.0, 1e-6) << frames << (plain ? ", plain" : ", followed");
            EXPECT_NEAR(drift.quarters, 0.0, 1e-9) << frames << (plain ? ", plain" : ", followed");
        }
}

// The published index of "Delay1: Feedback".
constexpr VstInt32 kDelayFeedback = 141;
// The published index of "main: Active #Delay1".
constexpr VstInt32 kDelayActive = 1;

// Bounces of the product: the host stands (stopped) for some blocks, or
// plays a chord from the song's start and releases it.
struct Bouncer
{
    static constexpr VstInt32 kFrames = 256;
    static constexpr int kPlayingBlocks = 100; // past the first echoes
    static constexpr int kReleaseBlock = 60;

    Bouncer()
    {
        plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        plugin.dispatch(effSetBlockSize, 0, kFrames);
        plugin.dispatch(effMainsChanged, 0, 1);
        plugin.host.recordCalls = false;
        plugin.host.giveTime = true;
        VstTimeInfo& time = plugin.host.time;
        time.sampleRate = 48000.0;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    }
    void run() { plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames); }
    void stand(int blocks)
    {
        plugin.host.time.flags &= ~kVstTransportPlaying;
        plugin.host.time.samplePos = 0.0;
        plugin.host.time.ppqPos = 0.0;
        plugin.host.time.barStartPos = 0.0;
        for (int block = 0; block < blocks; ++block)
            run();
    }
    void chord(uint8_t status)
    {
        VstMidiEvent notes[3] = {};
        const char keys[3] = {48, 55, 64};
        // VstEvents declares two entries: the host lays out a larger record.
        struct
        {
            VstInt32 numEvents;
            VstIntPtr reserved;
            VstEvent* events[3];
        } events{3, 0, {}};
        for (int i = 0; i < 3; ++i)
        {
            notes[i].type = kVstMidiType;
            notes[i].byteSize = sizeof notes[i];
            notes[i].midiData[0] = static_cast<char>(status);
            notes[i].midiData[1] = keys[i];
            notes[i].midiData[2] = 100;
            events.events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
        }
        plugin.dispatch(effProcessEvents, 0, 0, &events);
    }
    // The host plays on past the bounced blocks.
    void playOn(int blocks)
    {
        VstTimeInfo& time = plugin.host.time;
        time.flags |= kVstTransportPlaying;
        for (int block = 0; block < blocks; ++block)
        {
            time.samplePos += kFrames;
            time.ppqPos = time.samplePos / 48000.0 * 2.0;
            time.barStartPos = std::floor(time.ppqPos / 4.0) * 4.0;
            run();
        }
    }
    // The interleaved output of the playing blocks.
    std::vector<float> bounce()
    {
        VstTimeInfo& time = plugin.host.time;
        time.flags |= kVstTransportPlaying;
        std::vector<float> played;
        for (int block = 0; block < kPlayingBlocks; ++block)
        {
            const double sample = static_cast<double>(block) * kFrames;
            time.samplePos = sample;
            time.ppqPos = sample / 48000.0 * 2.0;
            time.barStartPos = std::floor(time.ppqPos / 4.0) * 4.0;
            if (block == 0)
                chord(0x90);
            if (block == kReleaseBlock)
                chord(0x80);
            run();
            for (VstInt32 i = 0; i < kFrames; ++i)
            {
                played.push_back(left[static_cast<size_t>(i)]);
                played.push_back(right[static_cast<size_t>(i)]);
            }
        }
        return played;
    }

    ProductPlugin plugin;
    std::vector<float> left = std::vector<float>(kFrames);
    std::vector<float> right = std::vector<float>(kFrames);
    float* outputs[2] = {left.data(), right.data()};
};

// The frame at which two bounces part (their length: none).
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i / 2;
    return a.size() / 2;
}

// An instance made ready by set (the delay's feedback off), bounced from
// the song start, then again after standing 600 blocks, and another
// instance made ready alike bounced after standing 40: each later bounce
// must be the first, which is returned.
std::vector<float> expectEveryBounceAlike(const std::function<void(Bouncer&)>& set)
{
    const auto ready = [&set](Bouncer& bouncer)
    {
        bouncer.plugin.effect->setParameter(bouncer.plugin.effect, kDelayFeedback, 0.0f);
        set(bouncer);
    };
    Bouncer one;
    ready(one);
    one.stand(3);
    const std::vector<float> first = one.bounce();
    one.stand(600);
    EXPECT_EQ(firstDifference(first, one.bounce()), first.size() / 2);

    Bouncer other;
    ready(other);
    other.stand(40);
    EXPECT_EQ(firstDifference(first, other.bounce()), first.size() / 2);
    return first;
}

TEST(Vst2Product, ABounceFromOneTransportStartGivesTheSameSamplesWhateverCameBefore)
{
    Bouncer soon;
    soon.stand(3);
    const std::vector<float> first = soon.bounce();
    double peak = 0.0;
    for (float v : first)
        peak = std::max(peak, std::fabs(static_cast<double>(v)));
    EXPECT_GT(peak, 0.01);

    Bouncer later;
    later.stand(40);
    EXPECT_EQ(firstDifference(first, later.bounce()), first.size() / 2);
}

// One instance bounced again and again, as a host exports one session more
// than once: the voices the chord takes (each with its own drift) and their
// order start afresh with the transport, so each bounce sounds as the first.
// With the delay's feedback the last of the earlier echoes may still differ,
// far below anything audible; without it every bit is the same.
TEST(Vst2Product, OneInstanceBouncedAgainFromTheSongStartSoundsTheSame)
{
    for (const bool feedback : {true, false})
    {
        SCOPED_TRACE(feedback ? "the delay's feedback" : "no feedback");
        Bouncer one;
        if (!feedback)
            one.plugin.effect->setParameter(one.plugin.effect, kDelayFeedback, 0.0f);
        one.stand(3);
        const std::vector<float> first = one.bounce();
        for (int again = 0; again < 2; ++again)
        {
            one.stand(2000);
            const std::vector<float> later = one.bounce();
            ASSERT_EQ(first.size(), later.size());
            if (!feedback)
            {
                EXPECT_EQ(firstDifference(first, later), first.size() / 2);
                continue;
            }
            double largest = 0.0;
            for (size_t i = 0; i < first.size(); ++i)
                largest = std::max(largest, std::fabs(static_cast<double>(first[i]) - later[i]));
            EXPECT_LT(largest, 1e-6) << "-120 dB of full scale";
        }
    }
}

// A host that exports one region right after another suspends and resumes
// the instance between them and plays on in the first block after the
// resume as it did in the last one before it: that block starts the second
// export, which sounds as the first (without the delay's feedback, whose
// last echoes of the first would still differ far below hearing).
TEST(Vst2Product, AnExportRightAfterAResumeSoundsAsTheFirstThoughTheHostNeverStood)
{
    Bouncer one;
    one.plugin.effect->setParameter(one.plugin.effect, kDelayFeedback, 0.0f);
    one.stand(3);
    const std::vector<float> first = one.bounce();
    one.playOn(600);
    one.plugin.dispatch(effMainsChanged, 0, 0);
    one.plugin.dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(firstDifference(first, one.bounce()), first.size() / 2);
}

// The LFO's random output, here the first oscillator's volume: its values
// come from the instance's generator, which the LFO draws from at every
// cycle whether a note plays or not. Each bounce draws the same values all
// the same, however long the instance ran or stood before.
TEST(Vst2Product, TheLfosRandomValuesAreTheSameInEveryBounce)
{
    expectEveryBounceAlike(
        [](Bouncer& bouncer)
        {
            AM_AudioMan& engine = bouncer.plugin.engine();
            engine.setParameterValue(engine.findParameterID("Osc1", "VMSc"),
                                     static_cast<float>(Quintar_OscSourceList::kLFO1Rnd), false);
            engine.setParameterValue(engine.findParameterID("Osc1", "VMDpt"), 100.0f, false);
        });
}

// What a voice draws from its module's generators or carries from note to
// note: the noise sources, the filter's faint noise (from which a filter at
// full resonance starts ringing), the oscillator's "random" and "catch"
// phase starts, and the sample-and-hold's trigger history. Each bounce
// sounds as the first however long the instance ran or stood, and as the
// bounce of another instance of the process.
TEST(Vst2Product, TheVoicesNoiseAndPhaseStartsAreTheSameInEveryBounce)
{
    struct Setting
    {
        const char* module;
        const char* parameter;
        float value;
    };
    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
    };
    namespace S = Quintar_OscSourceList;
    const auto source = [](int32_t index) { return static_cast<float>(index); };
    const std::vector<Case> cases = {
        {"white noise", {{"PhsIV", "OutSrc1", source(S::kWhite)}}},
        {"pink noise", {{"PhsIV", "OutSrc1", source(S::kPink)}}},
        {"the filter's faint noise",
         {{"PhsIV", "OutSrc1", source(S::kLowpass1)},
          {"Filt1", "Cutoff", 80.0f},
          {"Filt1", "Res", 100.0f}}},
        {"random phase start", {{"Osc1", "Reset", 0.0f}}},
        {"catch phase start", {{"Osc1", "Reset", 2.0f}}},
        {"sample-and-hold trigger",
         {{"PhsIV", "SHSrc1", source(S::kVelocity)},
          {"PhsIV", "SHTrg1", source(S::kVelocity)},
          {"Osc1", "VMSc", source(S::kSampleHold1)},
          {"Osc1", "VMDpt", 100.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<float> first = expectEveryBounceAlike(
            [&c](Bouncer& bouncer)
            {
                AM_AudioMan& engine = bouncer.plugin.engine();
                for (const Setting& s : c.settings)
                    engine.setParameterValue(engine.findParameterID(s.module, s.parameter), s.value,
                                             false);
            });
        double peak = 0.0;
        for (const float v : first)
            peak = std::max(peak, std::fabs(static_cast<double>(v)));
        EXPECT_GT(peak, 0.001);
    }
}

// The step sequencer in the mode "free", here on the first oscillator's
// volume: it runs on from note to note, and each bounce starts it at the
// first step all the same.
TEST(Vst2Product, TheFreeSequencerPlaysTheSameStepsInEveryBounce)
{
    Bouncer one;
    AM_AudioMan& engine = one.plugin.engine();
    one.plugin.effect->setParameter(one.plugin.effect, kDelayFeedback, 0.0f);
    engine.setParameterValue(engine.findParameterID("Osc1", "VMSc"),
                             static_cast<float>(Quintar_OscSourceList::kSeq4), false);
    engine.setParameterValue(engine.findParameterID("Osc1", "VMDpt"), 100.0f, false);
    engine.setParameterValue(engine.findParameterID("Seq1", "gate"), 0.0f, false);
    for (int step = 1; step <= 16; ++step)
    {
        const std::string name = "V1_" + std::to_string(step);
        engine.setParameterValue(engine.findParameterID("Seq1", name.c_str()),
                                 step % 3 == 1 ? 100.0f : -50.0f, false);
    }
    one.stand(3);
    const std::vector<float> first = one.bounce();
    one.stand(600);
    EXPECT_EQ(firstDifference(first, one.bounce()), first.size() / 2);
}

// A delay switched off while the host played hears the next start all the
// same: its echoes then sound as those of a delay that stood switched off
// while the host stood.
TEST(Vst2Product, ADelaySwitchedOffWhileTheHostPlayedHearsTheNextStart)
{
    Bouncer stood;
    stood.stand(3);
    stood.plugin.effect->setParameter(stood.plugin.effect, kDelayActive, 0.0f);
    stood.stand(600);
    stood.plugin.effect->setParameter(stood.plugin.effect, kDelayActive, 1.0f);
    const std::vector<float> first = stood.bounce();

    Bouncer played;
    played.stand(3);
    played.bounce();
    // Switched off as the host loops back, it fades out while the host plays.
    played.plugin.effect->setParameter(played.plugin.effect, kDelayActive, 0.0f);
    played.bounce();
    played.stand(600);
    played.plugin.effect->setParameter(played.plugin.effect, kDelayActive, 1.0f);
    EXPECT_EQ(firstDifference(first, played.bounce()), first.size() / 2);
}

// A host that starts the instance at one rate and, before it renders a
// block, suspends it, sets its project's rate and resumes it: the engine did
// the work of one reset per block only, so the reset at the new rate was
// dropped and the delay kept the line of the first rate (at 192 kHz an echo
// of 8 sixteenths at 120 bpm came after 0.68 s, not 1 s).
TEST(Vst2Product, ARateSetAgainBeforeTheFirstBlockIsTheRateTheDelayRunsAt)
{
    ProductPlugin plugin;
    plugin.start(44100.0f, 512);
    plugin.dispatch(effMainsChanged, 0, 0);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 192000.0f);
    plugin.dispatch(effMainsChanged, 0, 1);
    AM_AudioMan& engine = plugin.engine();
    qxr_test::setEchoesOnly(engine);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[] = {left.data(), right.data()};
    sendNoteOn(plugin, 69);
    plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
    sendNoteOn(plugin, 69, 0x80, 0);
    int32_t onset = -1;
    for (int32_t done = 512; onset < 0 && done < 240000; done += 512)
    {
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
        const std::ptrdiff_t first = qxr_test::firstSound(left.data(), left.size());
        if (first >= 0)
            onset = done + static_cast<int32_t>(first);
    }
    // Within the note's attack and the latency.
    EXPECT_NEAR(onset / 192000.0, 1.0, 0.005);
}

// A host that sets the rate it already runs at again while it plays on (an
// effSetSampleRate without a suspend): the engine reset at every such call,
// so the samples in flight and the resampling filters started again from
// zero and a held note fell to silence in one sample and rang back, a click.
// The same rate set again now leaves the sound exactly as it was.
TEST(Vst2Product, TheRateSetAgainWhilePlayingLeavesTheSoundAsItWas)
{
    constexpr VstInt32 kFrames = 256;
    std::vector<float> heard[2];
    for (const bool setsAgain : {false, true})
    {
        ProductPlugin plugin;
        plugin.host.recordCalls = false;
        plugin.start(48000.0f, kFrames);
        std::vector<float> left(kFrames);
        std::vector<float> right(kFrames);
        float* outputs[] = {left.data(), right.data()};
        sendNoteOn(plugin, 60);
        for (int block = 0; block < 80; ++block)
        {
            if (setsAgain && block == 40)
                plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
            heard[setsAgain ? 1 : 0].insert(heard[setsAgain ? 1 : 0].end(), left.begin(),
                                            left.end());
        }
    }
    ASSERT_EQ(heard[0].size(), heard[1].size());
    size_t differing = 0;
    for (size_t i = 0; i < heard[0].size(); ++i)
        differing += heard[0][i] != heard[1][i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

TEST(Vst2Product, StateIsSavedRestoredAndSavedAgainByteIdentically)
{
    ProductPlugin fresh;
    ASSERT_NE(fresh.effect, nullptr);
    std::string bank = fresh.chunk(false);
    std::string program = fresh.chunk(true);
    EXPECT_EQ(bank.rfind("#pgm=initialize\n", 0), 0u);
    EXPECT_EQ(program.rfind("#pgm=initialize\n", 0), 0u);
    EXPECT_EQ(fresh.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data()), 1);
    EXPECT_EQ(fresh.chunk(false), bank);
    EXPECT_EQ(
        fresh.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(program.size()), program.data()), 1);
    EXPECT_EQ(fresh.chunk(true), program);
    std::string garbage(5000, '\x9F');
    EXPECT_EQ(
        fresh.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(garbage.size()), garbage.data()), 0);
    EXPECT_EQ(fresh.dispatch(effSetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(fresh.chunk(false), bank);
}

TEST(Vst2Product, AnNksFileOfOneInstanceLoadsIntoAnother)
{
    ProductPlugin source;
    ASSERT_NE(source.effect, nullptr);
    source.effect->setParameter(source.effect, 0, 0.77f);
    const std::string program = source.chunk(true);
    AM_AudioMan* sourceManager = static_cast<AM_VST_base*>(source.effect->object)->getAudioMan();
    const ParamInfo* first = sourceManager->getParamInfo(0, true);
    ASSERT_NE(first, nullptr);

    qxr_test::TempDir dir;
    const std::string path = dir.file("Saved.nksf");
    NKS_SavedPreset preset;
    preset.name = "Saved";
    preset.stateText = program;
    preset.pluginID = sourceManager->getPluginID();
    preset.pluginName = "QuintarXR";
    preset.layout = {{"Main", {{"Main", {{"First", first}}}}}};
    ASSERT_TRUE(NKS_savePreset(preset, NKS_DefaultMapping(), AM_Tags::Description(), path));

    ProductPlugin target;
    ASSERT_NE(target.effect, nullptr);
    AM_AudioMan* manager = static_cast<AM_VST_base*>(target.effect->object)->getAudioMan();
    ASSERT_NE(target.chunk(true), program);
    EXPECT_TRUE(manager->loadPreset(std::filesystem::path(path)));
    EXPECT_EQ(target.chunk(true), program);

    // A broken file is logged and changes nothing.
    const std::string broken = dir.file("Broken.nksf");
    ASSERT_TRUE(qxr_test::writeFile(broken, std::string("RIFF\x04\0\0\0NIKS", 12)));
    target.effect->setParameter(target.effect, 0, 0.1f);
    const std::string before = target.chunk(true);
    qxr_test::LogCapture log;
    EXPECT_FALSE(manager->loadPreset(std::filesystem::path(broken)));
    EXPECT_TRUE(log.contains("ERROR: Could not load preset at '" + broken +
                             "' - Broken NKS file (missing NISI chunk)"));
    EXPECT_EQ(target.chunk(true), before);
}

// What the host shows of a value, typed back into its parameter, gives
// that value again: every named value of every published list (names may
// be numbers of their own: "8" is the last of the voices) and the minimum,
// the middle and the maximum of every other published parameter.
TEST(Vst2Product, EveryShownTextTypedBackGivesItsValue)
{
    ProductPlugin plugin;
    AEffect* e = plugin.effect;
    const auto shown = [&](VstInt32 index)
    {
        char text[64] = {};
        plugin.dispatch(effGetParamDisplay, index, 0, text);
        return std::string(text);
    };
    for (VstInt32 i = 0; i < e->numParams; ++i)
    {
        const ParamInfo* info = plugin.engine().getParamInfo(i, true);
        ASSERT_NE(info, nullptr);
        const AM_String32* names = nullptr;
        const int32_t count = plugin.engine().getParameterValueStrings(i, &names, true);
        std::vector<float> values = {0.0f, 0.5f, 1.0f};
        for (int32_t k = 0; names && k < count && info->maxValue > info->minValue; ++k)
            values.push_back(static_cast<float>(k) / (info->maxValue - info->minValue));
        for (const float value : values)
        {
            e->setParameter(e, i, value);
            const float before = e->getParameter(e, i);
            std::string text = shown(i);
            e->setParameter(e, i, before < 0.5f ? 1.0f : 0.0f);
            EXPECT_EQ(plugin.dispatch(effString2Parameter, i, 0, text.data()), 1) << text;
            EXPECT_FLOAT_EQ(e->getParameter(e, i), before) << info->longName << " " << text;
            EXPECT_EQ(shown(i), text) << info->longName;
        }
    }
}

// A host that reads every value and writes it back, as hosts do after a
// state load and with the engine's own changes, leaves the sound and its
// saved state as they were: 15 of 0..100 stays 15, not 15.000001.
TEST(Vst2Product, ValuesReadAndWrittenBackStayAsTheyWere)
{
    ProductPlugin plugin;
    AEffect* e = plugin.effect;
    AM_AudioMan& engine = plugin.engine();
    for (const float fraction : {0.15f, 0.3f, 0.7f, 0.33f})
    {
        for (VstInt32 i = 0; i < e->numParams; ++i)
        {
            const ParamInfo* info = engine.getParamInfo(i, true);
            ASSERT_NE(info, nullptr);
            const float range = info->maxValue - info->minValue;
            engine.setParameterValue(i, info->minValue + std::round(range * fraction), true);
        }
        const std::string saved = plugin.chunk(true);
        for (VstInt32 i = 0; i < e->numParams; ++i)
        {
            const float before = engine.getParameterValue(i, true);
            e->setParameter(e, i, e->getParameter(e, i));
            EXPECT_EQ(engine.getParameterValue(i, true), before)
                << engine.getParamInfo(i, true)->longName << " at " << fraction;
        }
        EXPECT_EQ(plugin.chunk(true), saved) << fraction;
    }
}

// Typed as a musician types: a name in other letters with blanks around it,
// a comma for the decimal point, units after the number, a number beyond
// the range; text that names no value changes nothing.
TEST(Vst2Product, TypedTextsSetTheValueMeantAndJunkChangesNothing)
{
    ProductPlugin plugin;
    AEffect* e = plugin.effect;
    AM_AudioMan& engine = plugin.engine();
    VstInt32 list = -1;
    VstInt32 level = -1;
    for (VstInt32 i = 0; i < e->numParams; ++i)
    {
        const ParamInfo* info = engine.getParamInfo(i, true);
        const AM_String32* names = nullptr;
        if (list < 0 && (info->type & 0xFF) == AM_ParamType::kInteger &&
            engine.getParameterValueStrings(i, &names, true) >= 2 &&
            info->maxValue - info->minValue >= 1.0f)
            list = i;
        if (level < 0 && (info->type & 0xFF) == AM_ParamType::kFloat && info->minValue == 0.0f &&
            info->maxValue == 100.0f)
            level = i;
    }
    ASSERT_GE(list, 0);
    ASSERT_GE(level, 0);
    const AM_String32* names = nullptr;
    engine.getParameterValueStrings(list, &names, true);
    std::string upper = names[1].c_str();
    for (char& c : upper)
        c = AM_STD::toUpper(c);
    const ParamInfo* listInfo = engine.getParamInfo(list, true);
    struct Row
    {
        VstInt32 index;
        std::string text;
        VstIntPtr result;
        float value;
    };
    const Row rows[] = {
        {list, " " + upper + " ", 1, 1.0f / (listInfo->maxValue - listInfo->minValue)},
        {list, "no such name", 0, 0.25f},
        {level, "12,5", 1, 0.125f},
        {level, "40 %", 1, 0.4f},
        {level, "250", 1, 1.0f},
        {level, "-3", 1, 0.0f},
        {level, "loud", 0, 0.25f},
        {level, "", 0, 0.25f},
    };
    for (const Row& row : rows)
    {
        e->setParameter(e, row.index, 0.25f);
        const float start = e->getParameter(e, row.index);
        std::string text = row.text;
        EXPECT_EQ(plugin.dispatch(effString2Parameter, row.index, 0, text.data()), row.result)
            << row.text;
        EXPECT_FLOAT_EQ(e->getParameter(e, row.index), row.result ? row.value : start) << row.text;
    }
}

// A value of a list typed as people type what they see: with blanks where
// its name has none or without those it has ("1 s" is "1s", not the number
// 1 and the entry "1/32"), with the number of a name written another way
// ("0,1 s" is "0.1s", "5.0 semi" is "5 Semi"); and in a list named by numbers (voices "2" ..
// "8", bend ranges "0" .. "24", "36", "48") a number that names none as the
// nearest of its numbers, not as the position of an entry: "1" voice is the
// fewest there are, not the second entry (3 voices), and "25" semitones not
// 36; a number past the last (a key held down) is the last.
TEST(Vst2Product, TypedListValuesTakeTheNameMeant)
{
    ProductPlugin plugin;
    AEffect* e = plugin.effect;
    AM_AudioMan& engine = plugin.engine();
    const auto published = [&](const char* module, const char* name)
    {
        const ParamInfo* info = engine.findParameter(module, name);
        return info ? engine.getPublishedIndex(static_cast<int32_t>(info->ParamID)) : -1;
    };
    const VstInt32 voices = published("VCC", "Voices");
    const VstInt32 bend = published("VCC", "PB");
    const VstInt32 sync = published("LFO1", "Sync");
    const VstInt32 resolution = published("Osc1", "FMRes");
    ASSERT_GE(voices, 0);
    ASSERT_GE(bend, 0);
    ASSERT_GE(sync, 0);
    ASSERT_GE(resolution, 0);
    struct Row
    {
        VstInt32 index;
        std::string typed;
        std::string shown;
    };
    const Row rows[] = {
        {voices, "1", "2"},
        {voices, "7", "6"},
        {voices, "100", "8"},
        {voices, "-3", "2"},
        {voices, "4 ", "4"},
        {voices, "99999999999999999999", "8"},
        {voices, "-1e20", "2"},
        {bend, "25", "24"},
        {bend, "40", "36"},
        {bend, "12,4", "12"},
        {bend, "1000", "48"},
        {bend, "1e20", "48"},
        {sync, "1 s", "1s"},
        {sync, "10 S", "10s"},
        {sync, "1/16dot", "1/16 dot"},
        {resolution, "5semi", "5 Semi"},
        {resolution, "5.0 semi", "5 Semi"},
        {resolution, "5,0 Semi", "5 Semi"},
        {sync, "0,1 s", "0.1s"},
        {sync, "1.0s", "1s"},
    };
    for (const Row& row : rows)
    {
        e->setParameter(e, row.index, 0.5f);
        std::string text = row.typed;
        EXPECT_EQ(plugin.dispatch(effString2Parameter, row.index, 0, text.data()), 1) << row.typed;
        char shown[64] = {};
        plugin.dispatch(effGetParamDisplay, row.index, 0, shown);
        EXPECT_STREQ(shown, row.shown.c_str()) << row.typed;
    }
}

// The names a user gives published parameters in the publicparams file
// reach the host with their module's name while the whole name has at most
// 23 characters, however many bytes its letters take; a longer one gives
// way to the short name.
class Vst2PublishedNames : public qxr_test::ProductDataFolder
{
protected:
    // Two instances made before either engages (as a host that makes them
    // on two threads at once), then both engaged; released at the end.
    void makeTwoTogether()
    {
        const uint32_t code = 0x76515852u; // "vQXR"
        first = AM_VST_createProductAudioMan(code);
        second = AM_VST_createProductAudioMan(code);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        for (AM_AudioMan* engine : {first, second})
        {
            engine->setPluginAPI("VST2");
            engine->engage();
        }
    }
    void TearDown() override
    {
        AM_VST_releaseProductAudioMan(first);
        AM_VST_releaseProductAudioMan(second);
        ProductDataFolder::TearDown();
    }

    AM_AudioMan* first = nullptr;
    AM_AudioMan* second = nullptr;
};

TEST_F(Vst2PublishedNames, ANameOfAtMost23CharactersIsShownInAnyScript)
{
    // With the module's name: 20 characters in 26 bytes, 23 in 27, 23
    // ASCII characters, and 24.
    ASSERT_TRUE(qxr_test::writeFile(support("com.vexo.QuintarXR.publicparams.txt"),
                                    "0:Filt1:Cutoff \"Фильтр cutoff\"\n"
                                    "1:Filt1:Res \"Res ёжик filters\"\n"
                                    "2:VCA1:Vol \"Loudness of voice\"\n"
                                    "3:VCA1:PanDpt \"Loudness of voices\"\n"));
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    const auto name = [&](VstInt32 index)
    {
        char text[64] = {};
        plugin.dispatch(effGetParamName, index, 0, text);
        return std::string(text);
    };
    EXPECT_EQ(name(0), "Filt1: Фильтр cutoff");
    EXPECT_EQ(name(1), "Filt1: Res ёжик filters");
    EXPECT_EQ(name(2), "VCA1: Loudness of voice");
    EXPECT_EQ(name(3), "VCA1: PanDpt");
}

// Hosts create instances on several threads at once: a second instance
// made before the first had engaged left both without the order of the
// publicparams file, so what the host had recorded for a published ID
// landed on another parameter than in a session of one instance at a time.
TEST_F(Vst2PublishedNames, InstancesMadeTogetherKeepThePublishedOrderOfTheFile)
{
    ASSERT_TRUE(qxr_test::writeFile(support("com.vexo.QuintarXR.publicparams.txt"),
                                    "0:Filt1:Cutoff \"Moved First\"\n"));
    makeTwoTogether();
    const int32_t cutoff = first->findParameterID("Filt1", "Cutoff");
    for (AM_AudioMan* engine : {first, second})
    {
        EXPECT_EQ(engine->getInternalIndex(0), cutoff);
        EXPECT_EQ(engine->getPublishedIndex(cutoff), 0);
        EXPECT_STREQ(engine->getParamInfo(0, true)->longName, "Moved First");
    }
}

// The MIDI programs and the MIDI assignments of the Support folder are
// shared by the instances: made together, neither instance counted as the
// first, so neither built the programs nor read the assignments, and
// program changes and learnt controllers did nothing in that session.
TEST_F(Vst2PublishedNames, InstancesMadeTogetherShareTheMidiProgramsAndAssignments)
{
    qxr_test::writeSwingPrograms(presets("MIDI Programs"));
    ASSERT_TRUE(qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                                    "0:74=PCore:Swing, normal, 0, Continuous7bit, No\n"));
    qxr_test::LogCapture log;
    makeTwoTogether();
    const std::string text = log.text();
    const std::string built = "void AM_AudioMan::createMidiPrograms()";
    const size_t at = text.find(built);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(text.find(built, at + 1), std::string::npos) << "built once";
    AM_InstanceRecs* record = first->getInstanceRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->midiPrograms.load(), nullptr);
    for (AM_AudioMan* engine : {first, second})
    {
        char name[64] = {};
        EXPECT_TRUE(engine->getMidiProgramName(0, name));
        EXPECT_STREQ(name, "0:0 one");
        ASSERT_NE(engine->getMidiAssignMap(), nullptr);
        EXPECT_EQ(engine->getMidiAssignMap()->getNumberOfMIDIassigns(), 1u);
    }
}

// Strikes A4 and renders 20 blocks of 512 samples: the meters then read
// the note's level.
void playA4(ProductPlugin& plugin)
{
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[] = {left.data(), right.data()};
    sendNoteOn(plugin, 69);
    for (int block = 0; block < 20; ++block)
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, 512);
}

// The output meters of an instance the host has not played yet stand at
// silence (they stood at 0 dB, and the editor's meter showed a loud output
// before any sound); a played note lifts them.
TEST(Vst2Product, TheOutputMetersStandAtSilenceUntilTheHostPlays)
{
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 512);
    AM_AudioMan& engine = plugin.engine();
    for (const char* name : {"outVU", "outPeak"})
    {
        const ParamInfo* meter = engine.findParameter("PCore", name);
        ASSERT_NE(meter, nullptr) << name;
        EXPECT_LE(engine.getParameterValue(static_cast<int32_t>(meter->ParamID), false),
                  meter->minValue)
            << name;
    }
    playA4(plugin);
    const ParamInfo* level = engine.findParameter("PCore", "outVU");
    EXPECT_GT(engine.getParameterValue(static_cast<int32_t>(level->ParamID), false),
              level->minValue);
}

// A host that suspends the instance calls no block until it resumes: the
// output meters fall to silence at the suspend instead of showing the
// level of the last block for as long as the host stands.
TEST(Vst2Product, TheOutputMetersFallToSilenceWhenTheHostSuspends)
{
    ProductPlugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    plugin.start(48000.0f, 512);
    AM_AudioMan& engine = plugin.engine();
    playA4(plugin);
    const auto reading = [&](const char* name)
    {
        const ParamInfo* meter = engine.findParameter("PCore", name);
        return engine.getParameterValue(static_cast<int32_t>(meter->ParamID), false);
    };
    const float floor = engine.findParameter("PCore", "outVU")->minValue;
    ASSERT_GT(reading("outVU"), floor);
    ASSERT_GT(reading("outPeak"), floor);
    plugin.dispatch(effMainsChanged, 0, 0);
    EXPECT_LE(reading("outVU"), floor);
    EXPECT_LE(reading("outPeak"), floor);
    EXPECT_LE(engine.getLevels(1)[0], 0.0f);
    // Played again, the meters measure again.
    plugin.dispatch(effMainsChanged, 0, 1);
    playA4(plugin);
    EXPECT_GT(reading("outVU"), floor);
}

TEST(Vst2Product, InstancesComeAndGoRepeatedly)
{
    for (int round = 0; round < 5; ++round)
    {
        ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        EXPECT_EQ(plugin.effect->uniqueID, 0x76515852);
        EXPECT_GT(plugin.effect->numParams, 0);
    }
}

} // namespace
