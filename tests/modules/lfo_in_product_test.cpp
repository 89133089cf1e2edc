// The LFO as a musician meets it in the whole product: a tempo-synced LFO
// with the Restart mode "sync" against the host's song position, heard
// through the level of the first voice mixer; and the single-output LFO's
// bar restarts under the transport of the product's renderer.
#include "../ObjectLibrary/ModulatorRig.h"
#include "ProductPatchRig.h"

#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "ObjectLibrary/AM_Lfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

using qxr_test::ProductRig;

// The LFO's square gates the first mixer: with positive polarity and a depth
// of -100 the voice sounds in the first half of every cycle and is silent in
// the second, so the cycle can be read off the output.
void gateTheVoiceByTheSquare(ProductRig& rig, float sync)
{
    rig.set("LFO1", "Sync", sync);
    rig.set("LFO1", "Trig", static_cast<float>(AM_Lfo::kRestartSync));
    rig.set("LFO1", "Polar", 1.0f);
    rig.set("VCA1", "ModSrc", static_cast<float>(rig.manager->findModSource("LFO1 Sqr")));
    rig.set("VCA1", "ModDpt", -100.0f);
    rig.set("Delay1", "SVol", 0.0f); // no echoes in the silent halves
}

// The first sample at or after from where the left output falls quiet (a
// fifth of the voice's level at most, for `run` samples, longer than a
// waveform's zero crossing at the key played: 16 at 48 kHz); the
// recording's size when it never does.
size_t quietFrom(const std::vector<float>& samples, size_t from, size_t run)
{
    size_t quiet = 0;
    for (size_t i = from; i < samples.size(); ++i)
    {
        quiet = std::fabs(samples[i]) < 0.02f ? quiet + 1 : 0;
        if (quiet == run)
            return i + 1 - quiet;
    }
    return samples.size();
}

// A host plays a note exactly on a beat (the quarter 2.0, or 3.0 for a dotted
// value) at a sample offset inside its block. An LFO synced to a note value with the Restart
// mode "sync" is then at the start of a cycle: the voice sounds for half of
// it (at 120 bpm and 1/16, 3,000 samples at 48 kHz) and falls silent on the
// grid, at any offset, not up to three blocks late; so too at the ends of
// the rates and tempos a host plays at, in host blocks of one sample to
// many chunks.
TEST(LfoInTheProduct, ASyncedNoteOnTheBeatStartsItsCycleOnThatBeatAtAnyOffset)
{
    struct Case
    {
        double rateHz;
        double tempo;
        float sync;
        double cyclesPerQuarter;
        double beat; // the quarter of the note, a whole number of cycles
        uint32_t hostBlock;
        int32_t offset;
    };
    const Case cases[] = {
        {48000.0, 120.0, 2.0f, 4.0, 2.0, 64, 0},       {48000.0, 120.0, 2.0f, 4.0, 2.0, 64, 16},
        {48000.0, 120.0, 2.0f, 4.0, 2.0, 64, 48},      {48000.0, 120.0, 2.0f, 4.0, 2.0, 512, 112},
        {48000.0, 120.0, 2.0f, 4.0, 2.0, 512, 496},    {48000.0, 120.0, 2.0f, 4.0, 2.0, 16, 0},
        {48000.0, 174.0, 3.0f, 2.0, 2.0, 256, 176},    // 1/8
        {48000.0, 97.0, 8.0f, 8.0 / 3.0, 3.0, 64, 32}, // 1/16 dot
        {48000.0, 999.0, 4.0f, 1.0, 2.0, 1, 0},        // 1/4
        {22050.0, 999.0, 5.0f, 0.5, 2.0, 4096, 1000},  // 1/2
        {384000.0, 20.0, 0.0f, 16.0, 2.0, 64, 3},      // 1/64
        {384000.0, 999.0, 4.0f, 1.0, 2.0, 4096, 3000},
    };
    for (const Case& c : cases)
    {
        ProductRig rig(c.rateHz);
        rig.context->tempo = c.tempo;
        gateTheVoiceByTheSquare(rig, c.sync);
        rig.play(4096, c.hostBlock);
        const double quartersPerSample = c.tempo / 60.0 / c.rateHz;
        setCurrentQuarter(rig.context, c.beat - c.offset * quartersPerSample, 0.0, 1);
        const size_t noteAt = rig.recordedLeft.size() + static_cast<size_t>(c.offset);
        rig.noteOn(96.0f, 100.0f, c.offset);
        const double halfCycle = 0.5 / c.cyclesPerQuarter / quartersPerSample;
        rig.play(std::max<size_t>(8192, static_cast<size_t>(1.5 * halfCycle)), c.hostBlock);
        // From a while into the sounding half, past the attack.
        const double perMillisecond = c.rateHz / 1000.0;
        const size_t quiet =
            quietFrom(rig.recordedLeft, noteAt + static_cast<size_t>(20.0 * perMillisecond),
                      static_cast<size_t>(perMillisecond / 3.0));
        // The square changes at a tick of four samples; the mixer follows
        // it within one more.
        EXPECT_NEAR(static_cast<double>(quiet), static_cast<double>(noteAt) + halfCycle, 8.0)
            << c.rateHz << " Hz, " << c.tempo << " bpm, block " << c.hostBlock << ", offset "
            << c.offset;
    }
}

// The single-output LFO restarting every bar or every second bar (Sync
// "10s", so the phase only grows between restarts) while a host plays 4/4
// at 120 bpm for 7 s (bars end at the quarters 4, 8 and 12), its chunks
// under the transport of the product's renderer. In host blocks of many
// chunks the renderer flags every chunk from a bar's end to the block's
// end; the LFO counts each bar once all the same.
TEST(LfoInTheProduct, TheSingleOutputLfoCountsEachBarOnceInAnyHostBlock)
{
    struct Case
    {
        int32_t restart; // bars between restarts
        uint32_t hostBlock;
        int32_t restarts;
    };
    const Case cases[] = {{1, 64, 3}, {1, 1024, 3}, {2, 64, 1}, {2, 1024, 1}, {2, 4096, 1}};
    for (const Case& c : cases)
    {
        ProductRig transport;
        AM_ProcessContext& host = *transport.context;
        qxr_test::ModuleRig<AM_Lfo> rig(1, 12, "LFO1: LFO1", false, false);
        rig.module->setProcessVariant(AM_Lfo::kProcessPerTick);
        rig.engage();
        AM_LfoParams& p = *rig.module->getLfoParams();
        p.Sync = -1;
        p.Restart = c.restart;
        int32_t restarts = 0;
        double phase = 0.0;
        size_t sample = 0;
        for (; sample < 7 * 48000; sample += c.hostBlock)
        {
            const double quarter = static_cast<double>(sample) * 2.0 / 48000.0;
            setCurrentQuarter(&host, quarter, std::floor(quarter / 4.0) * 4.0, 1);
            for (uint32_t chunk = 0; chunk < c.hostBlock / 64; ++chunk)
            {
                transport.manager->advanceTransport(64);
                AM_ProcessContext& lfo = rig.owner.context;
                lfo.tempo = host.tempo;
                lfo.currentQuarter = host.currentQuarter;
                lfo.endQuarter = host.endQuarter;
                lfo.barStartQuarter = host.barStartQuarter;
                lfo.quartersPerBar = host.quartersPerBar;
                lfo.barCrossed = host.barCrossed;
                lfo.hostPlaying = host.hostPlaying;
                rig.run(0, 0, 4);
                const double now = rig.module->getVoiceState(0)->phase;
                restarts += now < phase ? 1 : 0;
                phase = now;
                AM_AudioMan::endChunk(&host, 4);
                rig.advance(4);
            }
        }
        EXPECT_EQ(restarts, c.restarts) << "every " << c.restart << " bars, block " << c.hostBlock;
        // The last restart came in the chunk of the last bar line counted
        // (the quarter 12 or 8): 0.1 cycle a second from there on.
        const double lastBar = c.restart == 1 ? 12.0 : 8.0;
        const double seconds = static_cast<double>(sample) / 48000.0 - lastBar / 2.0;
        EXPECT_NEAR(phase, 0.1 * seconds, 2e-4)
            << "every " << c.restart << " bars, block " << c.hostBlock;
    }
}

// A synced LFO with swing runs its cycles in long and short pairs, a pair
// from every second cycle of the song. With the Restart mode "sync" each
// note takes the place the LFO has at its song position: a note played one
// cycle after another (here a quarter later, at 1/4 and Swing 100, so in the
// long cycle's last third) runs in step with it, not a long cycle behind.
TEST(LfoInTheProduct, ASyncedSwungNoteRunsInStepWithANoteOfAnEarlierCycle)
{
    ProductRig rig;
    rig.set("LFO1", "Sync", 4.0f); // 1/4: one cycle a quarter
    rig.set("LFO1", "Trig", static_cast<float>(AM_Lfo::kRestartSync));
    rig.set("LFO1", "Swing", 100.0f);
    auto* lfo =
        dynamic_cast<AM_Lfo*>(rig.manager->getModuleObject(rig.manager->findModule("LFO1")));
    ASSERT_NE(lfo, nullptr);
    constexpr uint32_t kBlock = 64;
    const double quartersPerSample = 120.0 / 60.0 / 48000.0;
    const auto playAt = [&](double fromQuarter, size_t samples)
    {
        for (size_t done = 0; done < samples; done += kBlock)
        {
            setCurrentQuarter(rig.context,
                              fromQuarter + static_cast<double>(done) * quartersPerSample, 0.0, 1);
            rig.play(kBlock, kBlock);
        }
    };
    playAt(1.0, 24000);
    rig.noteOn(60.0f); // on the quarter 2.0
    playAt(2.0, 24000);
    rig.noteOn(67.0f); // on the quarter 3.0
    playAt(3.0, 2048);

    auto* circuit = dynamic_cast<AM_VoiceCircuit*>(
        rig.manager->getModuleObject(rig.manager->findModule("VCC")));
    ASSERT_NE(circuit, nullptr);
    std::vector<const AM_LfoVoiceState*> voices;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
        if (circuit->getVoice(v).playing != 0)
            voices.push_back(lfo->getVoiceState(v));
    ASSERT_EQ(voices.size(), 2u);
    ASSERT_TRUE(voices[0] && voices[1]);
    EXPECT_NEAR(voices[1]->phase, voices[0]->phase, 1e-5);
    for (int32_t k : {AM_Lfo::kTri, AM_Lfo::kSqr, AM_Lfo::kSine})
        EXPECT_NEAR(voices[1]->outputs[k], voices[0]->outputs[k], 1e-4) << "output " << k;
}

// An envelope that the LFO triggers, the LFO synced to 1/16 at 120 bpm (a
// cycle of 6,000 samples at 48 kHz, its falling part from 3,000 on) with the
// Restart mode "sync": a note the host places just inside the falling part
// stays silent until the next cycle starts, and one just before it sounds
// at once. The note's gate was that of its chunk's start, so a note a few
// samples into the falling part of a chunk that started in the rising part
// sounded at once (the envelope started and was let go in the same call).
TEST(LfoInTheProduct, ASyncedNoteInTheFallingPartTriggersNoEnvelope)
{
    struct Case
    {
        int32_t intoFalling; // samples from the middle of the cycle to the note
        int32_t offset;      // of the note in its host block of one chunk
    };
    const Case cases[] = {{4, 16},   {16, 32}, {40, 48},  {4, 48},
                          {200, 48}, {-4, 48}, {-40, 16}, {-4, 0}};
    constexpr size_t kHalfCycle = 3000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.intoFalling << " into the falling part, offset " << c.offset);
        ProductRig rig;
        rig.set("LFO1", "Sync", 2.0f);
        rig.set("LFO1", "Trig", static_cast<float>(AM_Lfo::kRestartSync));
        rig.set("ENV1", "Trig", 2.0f); // LFO1
        rig.set("ENV1", "Atk", 0.0f);
        rig.set("ENV1", "Sus", 100.0f);
        rig.set("Delay1", "SVol", 0.0f);
        rig.play(4096, 64);
        const double quartersPerSample = 120.0 / 60.0 / 48000.0;
        const double noteSample = 2.0 / quartersPerSample + kHalfCycle + c.intoFalling;
        setCurrentQuarter(rig.context, (noteSample - c.offset) * quartersPerSample, 0.0, 1);
        const size_t noteAt = rig.recordedLeft.size() + static_cast<size_t>(c.offset);
        rig.noteOn(60.0f, 100.0f, c.offset);
        rig.play(64 * 60, 64);
        // Up to a block before the next cycle's start, or over the first
        // 200 samples of a note that rises.
        const size_t window = c.intoFalling > 0 ? kHalfCycle - c.intoFalling - 64 : 200;
        double peak = 0.0;
        for (size_t i = noteAt; i < noteAt + window; ++i)
            peak = std::max(peak, static_cast<double>(std::fabs(rig.recordedLeft[i])));
        if (c.intoFalling > 0)
            EXPECT_LT(peak, 0.001);
        else
            EXPECT_GT(peak, 0.05);
    }
}

// The Restart mode "single", the square gating the voices as above (Sync
// "1s": the voices sound for half a second from each restart): the one LFO
// all voices share starts its cycle at the first note after silence, here
// after it ran on for a while with no note, however long it ran; a note
// played while another sounds joins it where it is. The shared LFO never
// restarted at a first note in the product, whose voice circuit sends no
// message that a first note started, so a phrase began wherever the LFO
// had wandered to.
TEST(LfoInTheProduct, TheSharedLfoStartsItsCycleAtTheFirstNoteAfterSilence)
{
    ProductRig rig;
    gateTheVoiceByTheSquare(rig, -2.0f);
    rig.set("LFO1", "Trig", static_cast<float>(AM_Lfo::kRestartSingle));
    const size_t halfCycle = 24000;
    const size_t run = 480; // 10 ms: longer than the two notes' near cancellations
    for (const size_t standing : {size_t{17664}, size_t{31232}})
    {
        SCOPED_TRACE(standing);
        rig.play(standing, 256);
        const size_t noteAt = rig.recordedLeft.size();
        rig.noteOn(96.0f);
        rig.play(8192, 256);
        rig.noteOn(84.0f); // joins the sounding note's cycle
        rig.play(2 * halfCycle, 256);
        const size_t quiet = quietFrom(rig.recordedLeft, noteAt + 960, run);
        EXPECT_NEAR(static_cast<double>(quiet), static_cast<double>(noteAt + halfCycle), 8.0);
        rig.noteOff(96.0f);
        rig.noteOff(84.0f);
        for (int32_t block = 0; block < 2000 && rig.soundingVoices() != 0; ++block)
            rig.play(256, 256);
        ASSERT_EQ(rig.soundingVoices(), 0);
    }
}

// An envelope that the LFO triggers, the LFO restarting each note at a
// random point of its cycle (Sync "1s": 1 Hz): a note whose LFO starts in
// the rising part sounds at once; one whose LFO starts in the falling part
// stays silent until the cycle starts again, without a blip of the
// envelope at the note's start.
TEST(LfoInTheProduct, ARandomStartInTheFallingPartTriggersNoEnvelope)
{
    ProductRig rig;
    rig.set("LFO1", "Sync", -2.0f);
    rig.set("LFO1", "Trig", static_cast<float>(AM_Lfo::kRestartRandom));
    rig.set("ENV1", "Trig", 2.0f); // LFO1
    rig.set("ENV1", "Atk", 0.0f);
    rig.set("ENV1", "Sus", 100.0f);
    rig.set("Delay1", "SVol", 0.0f);
    auto* lfo =
        dynamic_cast<AM_Lfo*>(rig.manager->getModuleObject(rig.manager->findModule("LFO1")));
    ASSERT_NE(lfo, nullptr);
    int32_t rising = 0;
    int32_t falling = 0;
    for (int32_t note = 0; note < 8; ++note)
    {
        rig.play(512, 64);
        const size_t noteAt = rig.recordedLeft.size();
        rig.noteOn(60.0f);
        rig.play(64, 64);
        // The voice whose LFO started one block ago: its phase is the
        // random start and 16 ticks of 4 / 48000 cycle.
        double start = -1.0;
        for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
            if (const AM_LfoVoiceState* s = lfo->getVoiceState(v); s && s->blocksSinceStart == 4)
                start = s->phase - 16.0 * 4.0 / 48000.0;
        ASSERT_GE(start, 0.0) << "note " << note;
        rig.play(960, 64);
        double peak = 0.0;
        const double untilWrap = (1.0 - start) * 48000.0 - 64.0;
        const size_t window = static_cast<size_t>(std::clamp(untilWrap, 0.0, 480.0));
        for (size_t i = noteAt; i < noteAt + window; ++i)
            peak = std::max(peak, static_cast<double>(std::fabs(rig.recordedLeft[i])));
        if (start < 0.49)
        {
            ++rising;
            EXPECT_GT(peak, 0.05) << "note " << note << " from " << start;
        }
        else if (start > 0.5 && window >= 48)
        {
            ++falling;
            EXPECT_LT(peak, 0.001) << "note " << note << " from " << start;
        }
        rig.noteOff(60.0f);
        rig.play(48000, 512);
    }
    EXPECT_GT(rising, 0);
    EXPECT_GT(falling, 0);
}

} // namespace
