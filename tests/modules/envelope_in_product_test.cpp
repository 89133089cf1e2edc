// The envelopes of the product's patch as a player meets them: notes played
// through the render entry of an engaged instance, the envelope's voices
// read where the voice circuit leaves them.
#include "ProductPatchRig.h"

#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "modules/Quintar_ADSR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace
{

using qxr_test::ProductRig;

Quintar_ADSR* envelope(ProductRig& rig, const char* name)
{
    return static_cast<Quintar_ADSR*>(rig.manager->getModuleObject(rig.manager->findModule(name)));
}

// With continuous envelopes a voice taken by a new note carries on from the
// level it stands at. The instance has been reset (as every host does
// before it plays) and every voice has since had a fresh start of its own:
// the first steal of each voice must carry on too, not drop to silence and
// start its attack from 0 (a click, and no continuity where it was asked
// for).
TEST(EnvelopeInProduct, EachVoiceStolenAfterAResetCarriesOnFromItsLevel)
{
    ProductRig rig;
    ASSERT_NE(rig.context, nullptr);
    rig.set("Delay1", "FeedB", 0.0f);
    rig.set("VCC", "Voices", 0.0f); // 2 voices
    rig.set("VCC", "ContEn", 1.0f);
    rig.set("ENV1", "Atk", 30.0f); // slow enough to see where an attack starts
    rig.set("ENV1", "Rel", 60.0f);
    Quintar_ADSR* env = envelope(rig, "ENV1");
    ASSERT_NE(env, nullptr);
    rig.play(4096);
    rig.noteOn(60.0f);
    rig.play(4096);
    rig.noteOn(62.0f);
    rig.play(4096);
    rig.noteOff(60.0f);
    rig.noteOff(62.0f);
    rig.play(1024);
    // Each new note steals one of the two releasing voices in turn.
    for (const float key : {64.0f, 65.0f})
    {
        std::array<float, 2> before = {};
        for (int32_t v = 0; v < 2; ++v)
            before[static_cast<size_t>(v)] = env->getVoiceState(v)->output;
        rig.noteOn(key);
        rig.play(64, 64);
        int32_t stolen = -1;
        for (int32_t v = 0; v < 2; ++v)
            if (env->getVoiceState(v)->gate != 0)
                stolen = v;
        ASSERT_GE(stolen, 0) << "key " << key;
        const float was = before[static_cast<size_t>(stolen)];
        ASSERT_GT(was, 0.3f) << "key " << key << ": the voice was still well audible";
        EXPECT_GE(env->getVoiceState(stolen)->output, was)
            << "key " << key << ", voice " << stolen << ": the attack goes on from " << was;
        rig.noteOff(key);
    }
}

// The same in mono mode: with continuous envelopes the first note played
// over a held one moves the voice on without starting its attack again.
TEST(EnvelopeInProduct, AMonoNoteChangeWithContinuousEnvelopesCarriesOn)
{
    ProductRig rig;
    ASSERT_NE(rig.context, nullptr);
    rig.set("Delay1", "FeedB", 0.0f);
    rig.set("VCC", "Mode", 1.0f); // mono
    rig.set("VCC", "ContEn", 1.0f);
    rig.set("ENV1", "Atk", 40.0f);
    Quintar_ADSR* env = envelope(rig, "ENV1");
    ASSERT_NE(env, nullptr);
    rig.play(4096);
    rig.noteOn(60.0f);
    rig.play(4096);
    const int32_t voice = rig.context->currentVoice;
    const float was = env->getVoiceState(voice)->output;
    ASSERT_GT(was, 0.05f);
    rig.noteOn(64.0f);
    rig.play(64, 64);
    EXPECT_EQ(rig.context->currentVoice, voice);
    EXPECT_GE(env->getVoiceState(voice)->output, was);
}

// With continuous envelopes an envelope that follows the LFO's or a
// modulation sequencer's gates, in poly (two voices) and mono: a note that
// takes a voice whose release still rings must sound when the source's gate
// comes, as the first note did, not stay silent while its key is held. With
// the envelope's Velocity at 100 the stolen voice's output goes on without a
// jump, and a note whose level the key's velocity sets (the LFO gives none)
// is held at that velocity's gain.
TEST(EnvelopeInProduct, ANoteOnAStolenVoiceSoundsWithAnExternalTrigger)
{
    struct Case
    {
        const char* name;
        float mode;    // 0 poly, 1 mono
        float trigger; // 2 "LFO1", 3 "ModSeq1"
    };
    const Case cases[] = {
        {"poly, LFO1", 0.0f, 2.0f},
        {"poly, ModSeq1", 0.0f, 3.0f},
        {"mono, LFO1", 1.0f, 2.0f},
        {"mono, ModSeq1", 1.0f, 3.0f},
    };
    const float velocities[] = {127.0f, 127.0f, 64.0f, 127.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool lfo = c.trigger == 2.0f;
        ProductRig rig;
        ASSERT_NE(rig.context, nullptr);
        rig.set("Delay1", "FeedB", 0.0f);
        rig.set("VCC", "Voices", 0.0f); // 2 voices
        rig.set("VCC", "Mode", c.mode);
        rig.set("VCC", "ContEn", 1.0f);
        rig.set("ENV1", "Trig", c.trigger);
        rig.set("ENV1", "Vel", 100.0f);
        rig.set("ENV1", "Atk", 20.0f); // about 0.07 s to full level
        rig.set("ENV1", "Dec", 20.0f); // as fast back to it from above
        rig.set("ENV1", "Rel", 40.0f); // about 1.3 s: each release still rings
        // The LFO as slow as it goes: its gate opens at each note start and
        // stays open.
        rig.set("LFO1", "Sync", -1.0f);
        rig.set("LFO1", "Rate", -5.0f);
        // The sequencer restarts at each note, a gate on every other step.
        rig.set("Seq1", "gate", 2.0f);
        for (int32_t step = 1; step <= 16; ++step)
            rig.set("Seq1", ("V1_" + std::to_string(step)).c_str(), step % 2 ? 50.0f : 0.0f);
        Quintar_ADSR* env = envelope(rig, "ENV1");
        ASSERT_NE(env, nullptr);
        rig.play(4096);
        for (int32_t n = 0; n < 4; ++n)
        {
            const std::string what = "note " + std::to_string(n + 1);
            const float key = static_cast<float>(60 + n);
            std::array<float, AM_VoiceCircuit::kMaxVoices> before = {};
            for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
                before[static_cast<size_t>(v)] = env->getVoiceState(v)->output;
            rig.noteOn(key, velocities[n]);
            rig.play(64, 64);
            const int32_t voice = rig.context->currentVoice;
            const float was = before[static_cast<size_t>(voice)];
            const float first = env->getVoiceState(voice)->output;
            // An attack rises by less than this over the first 64 samples.
            EXPECT_NEAR(first, was, 0.06f) << what << ": no jump";
            float loudest = 0.0f;
            // Half a second: the LFO's gate and the sequencer's first step
            // both come within it.
            for (int32_t chunk = 0; chunk < 375; ++chunk)
            {
                rig.play(64, 64);
                loudest = std::max(loudest, env->getVoiceState(voice)->output);
            }
            EXPECT_GT(loudest, 0.3f) << what << " on voice " << voice;
            // Held at full sustain, at the note's velocity gain.
            if (lfo)
            {
                EXPECT_NEAR(env->getVoiceState(voice)->output, velocities[n] / 127.0f, 0.03f)
                    << what;
            }
            rig.noteOff(key);
            rig.play(2048, 64);
        }
    }
}

} // namespace
