// The step sequencer as a musician meets it in the whole product: the steps
// a synced note starts on against the host's song position, the step
// lights the editor reads while notes land on one voice after another, and
// the snapshot a controller chooses for a note from its first step on.
#include "ProductPatchRig.h"

#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

using qxr_test::ProductRig;

// The step (0 .. 15) whose light is on, -1 with none and -2 with more than
// one (one segment lights one step).
int32_t litStep(ProductRig& rig)
{
    int32_t lit = -1;
    for (int32_t k = 0; k < 16; ++k)
    {
        char name[8];
        std::snprintf(name, sizeof name, "SRL%d", k + 1);
        if (rig.get("Seq1", name) > 0.5f)
            lit = lit < 0 ? k : -2;
    }
    return lit;
}

TEST(SequencerInTheProduct, ASyncedNoteStartsOnTheStepOfTheHostsPosition)
{
    struct Case
    {
        int32_t time; // 0 sixteenths, 1 whole notes, 2 seconds
        float divide;
        int32_t multiply4;
        double tempo;
        double quarter; // where the host jumps to before the note
        int32_t step;
    };
    const Case cases[] = {
        {0, 1.0f, 1, 120.0, 2.56, 10}, {0, 1.0f, 1, 174.0, 21.31, 5}, {0, 3.0f, 1, 97.0, 5.1, 13},
        {0, 1.0f, 2, 120.0, 9.6, 3},   {1, 4.0f, 1, 120.0, 9.6, 9},   {2, 2.0f, 1, 120.0, 9.6, 9},
        {2, 1.0f, 1, 60.0, 21.3, 5},   {0, 1.0f, 1, 120.0, -1.3, 10}, // a count-in
    };
    for (const Case& c : cases)
    {
        ProductRig rig;
        rig.set("Seq1", "gate", 1.0f);
        rig.set("Seq1", "Time", static_cast<float>(c.time));
        rig.set("Seq1", "Div", c.divide);
        rig.set("Seq1", "Mul4", static_cast<float>(c.multiply4));
        rig.context->tempo = c.tempo;
        // The song runs elsewhere first; the host then jumps, as a locate
        // or a loop does, and the note follows in the block after.
        setCurrentQuarter(rig.context, 100.0, 100.0, 1);
        rig.play(8192, 512);
        setCurrentQuarter(rig.context, c.quarter, std::floor(c.quarter / 4.0) * 4.0, 1);
        rig.noteOn(60.0f);
        rig.play(64, 64);
        EXPECT_EQ(litStep(rig), c.step) << "quarter " << c.quarter << ", tempo " << c.tempo;
    }
}

// Notes one after another land on one voice after another; the lights show
// the steps of the note just played (a sixteenth is 6000 samples at 120
// bpm), not those of the first voice, which has long stopped.
TEST(SequencerInTheProduct, TheStepLightsFollowTheNoteJustPlayedOnWhicheverVoice)
{
    ProductRig rig;
    rig.set("Seq1", "gate", 2.0f); // every note starts at the first step
    auto* circuit = dynamic_cast<AM_VoiceCircuit*>(
        rig.manager->getModuleObject(rig.manager->findModule("VCC")));
    ASSERT_NE(circuit, nullptr);
    for (int32_t note = 0; note < 4; ++note)
    {
        const auto key = static_cast<float>(60 + note);
        rig.noteOn(key);
        rig.play(15360, 512);
        int32_t voice = -1;
        for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
            voice = circuit->getVoice(v).playing != 0 ? v : voice;
        EXPECT_EQ(voice, note) << "the notes were to land on voices in turn";
        EXPECT_EQ(litStep(rig), 2) << "note " << note;
        rig.play(6144, 512);
        EXPECT_EQ(litStep(rig), 3) << "note " << note;
        rig.noteOff(key);
        rig.play(96256, 512);
    }
}

// A host plays a note exactly on the third beat (step 8 of sixteenths at the
// quarter 2.0) at a sample offset inside its block. The step before it is on
// and step 8 off: the note is to stay silent from its first sample, not
// sound step 7 for the blocks between the chunk's start and the note.
TEST(SequencerInTheProduct, ASyncedNoteOnTheBeatStartsOnThatBeatsStepAtAnyOffset)
{
    struct Case
    {
        uint32_t hostBlock;
        int32_t offset;
    };
    const Case cases[] = {{64, 0}, {64, 16}, {64, 32}, {64, 48}, {16, 0}, {512, 112}, {512, 496}};
    for (const Case& c : cases)
    {
        ProductRig rig;
        rig.set("Seq1", "gate", 1.0f);
        rig.set("ENV1", "Trig", 3.0f); // the amplifier's envelope follows the steps
        rig.set("Seq1", "V1_8", 50.0f);
        rig.play(4096, c.hostBlock);
        const double quartersPerSample = 120.0 / 60.0 / 48000.0;
        setCurrentQuarter(rig.context, 2.0 - c.offset * quartersPerSample, 0.0, 1);
        rig.noteOn(60.0f, 100.0f, c.offset);
        const size_t from = rig.recordedLeft.size();
        rig.play(std::max<uint32_t>(c.hostBlock, 512), c.hostBlock);
        float peak = 0.0f;
        for (size_t i = from; i < rig.recordedLeft.size(); ++i)
            peak = std::max(peak, std::fabs(rig.recordedLeft[i]));
        EXPECT_EQ(peak, 0.0f) << "block " << c.hostBlock << ", offset " << c.offset;
        EXPECT_EQ(litStep(rig), 8) << "block " << c.hostBlock << ", offset " << c.offset;
    }
}

// The amplifier's envelope follows the steps; the first step is off in
// snapshots 1 and 2 and on in 3 to 8. A note whose snapshot the mod wheel,
// its velocity, the LFO it restarts or the mapper chooses sounds from its
// first step, as it does when Snapshot Morph is turned there by hand: the
// position is taken from the source's value in the voice's first block, not
// from the cleared sources before it. A chord, so that its voices are also
// computed together, through the fast paths and the plain ones.
TEST(SequencerInTheProduct, AControllerChoosesTheSnapshotOfANotesFirstStep)
{
    struct Case
    {
        const char* name;
        float source;   // "Mod: Snapshot S", or 0 with the morph by hand
        float morph;    // Snapshot Morph
        float depth;    // "Mod: Snapshot D"
        float velocity; // of the note
        float restart;  // LFO1's Restart mode: 1 gate, 3 random
        bool steady;    // the position stays on snapshot 5 through the step
    };
    const Case cases[] = {
        {"by hand", 0.0f, 4.0f, 0.0f, 100.0f, 1.0f, true},
        {"mod wheel", 36.0f, 0.0f, 4.0f, 100.0f, 1.0f, true}, // ModWheel at its top: 1.0
        {"velocity", 38.0f, 0.0f, 4.0f, 127.0f, 1.0f, true},  // Velocity at its top: 1.0
        // The LFO restarts at the note: its square at -1, its random output
        // and (at a random start) its triangle at the voices' seeded draws.
        {"LFO1 Sqr", 56.0f, 0.0f, 4.0f, 100.0f, 1.0f, true},
        {"LFO1 Tri", 52.0f, 0.0f, 8.0f, 100.0f, 3.0f, false},
        {"LFO1 Rnd", 58.0f, 0.0f, 8.0f, 100.0f, 1.0f, false},
        {"Map1", 66.0f, 0.0f, 4.0f, 100.0f, 1.0f, true}, // every step 1.0
    };
    for (const bool plain : {false, true})
        for (const Case& c : cases)
        {
            AM_FastPaths::setReference(plain);
            ProductRig rig;
            rig.set("ENV1", "Trig", 3.0f);
            for (const char* off : {"V1_1", "V2_1"})
                rig.set("Seq1", off, -50.0f);
            for (const char* on : {"V3_1", "V4_1", "V5_1", "V6_1", "V7_1", "V8_1"})
                rig.set("Seq1", on, 50.0f);
            rig.set("Seq1", "SnMo", c.morph);
            rig.set("Seq1", "SnMS", c.source);
            rig.set("Seq1", "SnMD", c.depth);
            rig.set("LFO1", "Trig", c.restart);
            const std::vector<float> steps(128, 1.0f);
            rig.manager->setParameterValueComplex(rig.id("MMap1", "Stps"), steps.data(),
                                                  static_cast<uint32_t>(steps.size() * 4));
            const uint8_t wheel[3] = {0xB0, 1, 127};
            rig.manager->receiveMidiBytes(wheel, 0);
            rig.play(4096);
            for (const float key : {60.0f, 64.0f, 67.0f})
                rig.noteOn(key, c.velocity);
            const size_t from = rig.recordedLeft.size();
            rig.play(4096); // within the first step: 6000 samples at 120 bpm
            float peak = 0.0f;
            for (size_t i = from; i < rig.recordedLeft.size(); ++i)
                peak = std::max(peak, std::fabs(rig.recordedLeft[i]));
            EXPECT_GT(peak, 0.01f) << c.name << (plain ? ", plain paths" : "");
            if (c.steady)
            {
                EXPECT_NEAR(rig.get("Seq1", "SnpM"), 4.0f, 1e-4f) << c.name;
            }
        }
    AM_FastPaths::setReference(false);
}

// The amplifier's envelope follows the steps; only step 8 is on. A synced
// note struck a little before that step ends plays its last samples, and
// the envelope is to close with the off step after it, wherever that step
// change falls in the voice's first chunk, as it does for a note struck
// earlier in the step.
TEST(SequencerInTheProduct, AnOffStepRightAfterANotesStartClosesTheGate)
{
    const double quartersPerSample = 120.0 / 60.0 / 48000.0;
    for (const uint32_t hostBlock : {16u, 512u})
        for (const int32_t before : {16, 40, 63, 2000})
        {
            ProductRig rig;
            rig.set("Seq1", "gate", 1.0f);
            rig.set("ENV1", "Trig", 3.0f);
            rig.set("Seq1", "V1_8", 50.0f);
            rig.play(4096, hostBlock);
            setCurrentQuarter(rig.context, 2.0 - before * quartersPerSample, 0.0, 1);
            rig.noteOn(60.0f);
            const size_t from = rig.recordedLeft.size();
            rig.play(8192, hostBlock);
            // The off step's second half: the release after step 8 is over.
            float peak = 0.0f;
            const size_t offStep = from + static_cast<size_t>(before) + 3000;
            for (size_t i = offStep; i < offStep + 2500; ++i)
                peak = std::max(peak, std::fabs(rig.recordedLeft[i]));
            EXPECT_LT(peak, 0.03f)
                << "block " << hostBlock << ", " << before << " samples before the step's end";
        }
}

} // namespace
