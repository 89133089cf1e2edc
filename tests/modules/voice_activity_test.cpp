// Who hears, in the whole product, that the voice circuit woke from silence
// or fell silent again: the audio manager's swing trigger, which starts the
// swing cycles at the first note after silence, read off the "Swing Light"
// meter as the editor shows it.
#include "ProductPatchRig.h"

#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

using qxr_test::ProductRig;

// "1/4" with Swing 50 at 120 bpm: a swing cycle of two quarters (48,000
// samples at 48 kHz) whose swung phase passes one half, and the light comes
// on, at (sqrt(5) - 1) / 2 of the cycle.
constexpr size_t kCycle = 48000;
constexpr double kLightFrom = 0.6180339887;

void swingByQuarters(ProductRig& rig)
{
    rig.set("PCore", "SBase", 4.0f);
    rig.set("PCore", "Swing", 50.0f);
}

// Plays host blocks of 64 samples (one chunk) until the swing light comes on
// or `samples` have passed; the samples played until the light was on, or
// samples when it never came on.
size_t playUntilTheLightComesOn(ProductRig& rig, size_t samples)
{
    for (size_t played = 64; played <= samples; played += 64)
    {
        rig.play(64, 64);
        if (rig.get("PCore", "SLite") > 0.5f)
            return played;
    }
    return samples;
}

// Plays until no voice sounds and the swing light is off, then `key`: the
// first note after silence, at which the swing cycles start, so that the
// light comes on at its share of a cycle.
void expectTheNextNoteStartsTheCycles(ProductRig& rig, float key)
{
    for (int32_t block = 0; block < 4000 && rig.soundingVoices() != 0; ++block)
        rig.play(64, 64);
    ASSERT_EQ(rig.soundingVoices(), 0);
    while (rig.get("PCore", "SLite") > 0.5f)
        rig.play(64, 64);
    rig.noteOn(key);
    EXPECT_NEAR(static_cast<double>(playUntilTheLightComesOn(rig, kCycle)),
                kLightFrom * static_cast<double>(kCycle), 128.0);
}

// With the swing trigger on (as in the initial sound) the swing cycles start
// at the first note after silence, however long the instance ran before it;
// a note played while another is held leaves them running, and once every
// key is up the next note starts them again. The swing trigger never fired
// in the product: the cycles ran from the song's start whatever was played.
TEST(VoiceActivityInTheProduct, TheSwingTriggerStartsTheSwingCyclesAtTheFirstNote)
{
    ProductRig rig;
    ASSERT_EQ(rig.get("PCore", "STrig"), 1.0f);
    swingByQuarters(rig);
    const double lightAt = kLightFrom * static_cast<double>(kCycle);
    for (const size_t standing : {size_t{17664}, size_t{40960}})
    {
        SCOPED_TRACE(standing);
        rig.play(standing, 64);
        // The light may be on from the cycles before the note.
        while (rig.get("PCore", "SLite") > 0.5f)
            rig.play(64, 64);
        rig.noteOn(60.0f);
        const size_t first = playUntilTheLightComesOn(rig, kCycle);
        // The origin is the start of the chunk that starts the note.
        EXPECT_NEAR(static_cast<double>(first), lightAt, 128.0);
        rig.play(kCycle / 2, 64); // into the next cycle, its light off
        rig.noteOn(64.0f);        // held with the first: no new origin
        const size_t second = playUntilTheLightComesOn(rig, kCycle);
        EXPECT_NEAR(static_cast<double>(first + kCycle / 2 + second),
                    lightAt + static_cast<double>(kCycle), 128.0);
        rig.noteOff(60.0f);
        rig.noteOff(64.0f);
        for (int32_t block = 0; block < 4000 && rig.soundingVoices() != 0; ++block)
            rig.play(64, 64);
        ASSERT_EQ(rig.soundingVoices(), 0);
    }
}

// A change of the voices' configuration (Mode, Voices, Voice Stack or Note
// Priority) cuts the notes held: the next note is the first after silence
// and starts the swing cycles, in each of the changes. The swing trigger
// missed it, and fired only at the note after that one's release.
TEST(VoiceActivityInTheProduct, ANoteAfterAChangeOfTheVoicesCutTheHeldOnesIsTheFirst)
{
    const struct
    {
        const char* parameter;
        float value;
    } changes[] = {{"Mode", 1.0f}, {"Voices", 0.0f}, {"Voicing", 2.0f}, {"Prior", 1.0f}};
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.parameter);
        ProductRig rig;
        swingByQuarters(rig);
        rig.noteOn(60.0f);
        rig.play(12800, 64);
        rig.set("VCC", change.parameter, change.value);
        rig.play(6400, 64);
        rig.noteOff(60.0f);
        expectTheNextNoteStartsTheCycles(rig, 64.0f);
    }
}

// In the mode "mono" with the sustain pedal down, a note played while the
// pedal holds the one before it moves to a voice of its own, whose start
// follows the fast release of the held one: the phrase goes on, and the
// swing cycles run on from its first note. Every such note started them
// afresh, as if it followed silence.
TEST(VoiceActivityInTheProduct, ANoteThePedalJoinsToTheOneBeforeInMonoIsNotTheFirst)
{
    ProductRig rig;
    swingByQuarters(rig);
    rig.set("VCC", "Mode", 1.0f);
    rig.manager->receiveMidiEvent(AM_MidiEventType::kSustain, 0, 64.0f, 127.0f, 0);
    rig.noteOn(60.0f);
    rig.play(3200, 64);
    rig.noteOff(60.0f); // held by the pedal
    rig.play(3200, 64);
    rig.noteOn(62.0f);
    const size_t light = playUntilTheLightComesOn(rig, kCycle);
    EXPECT_NEAR(static_cast<double>(6400 + light), kLightFrom * static_cast<double>(kCycle), 128.0);
}

// Every key let go while a voice that lost its note still fades out: in
// "mono" a quick second note before the first fades, in "poly" a note that
// took the place of a held one. Once that fade is over nothing sounds, and
// the next note is the first after silence and starts the swing cycles. The
// fading voice passed for one still holding its note, so the circuit never
// reported the silence and the next note left the cycles running.
TEST(VoiceActivityInTheProduct, ANoteAfterKeysLetGoWhileAVoiceFadedIsTheFirst)
{
    const struct
    {
        float mode;
        std::vector<float> keys;
    } cases[] = {{1.0f, {60.0f, 64.0f}}, {0.0f, {60.0f, 62.0f, 64.0f, 65.0f, 67.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ProductRig rig;
        swingByQuarters(rig);
        rig.set("VCC", "Mode", c.mode);
        rig.set("VCC", "Voices", 2.0f); // four voices: the fifth key takes one
        for (const float key : c.keys)
        {
            rig.noteOn(key);
            rig.play(64, 64);
        }
        for (const float key : c.keys)
            rig.noteOff(key);
        rig.play(64, 64);
        expectTheNextNoteStartsTheCycles(rig, 72.0f);
    }
}

// A host's bypass ended while a note held before it sounded on: its
// note-off went with the bypassed blocks, and the end of the bypass cuts it
// at once. Nothing sounds after that, so the next note is the first after
// silence and starts the swing cycles. The cut voices were never reported
// silent, and the next note left the cycles running.
TEST(VoiceActivityInTheProduct, ANoteAfterTheEndOfABypassCutTheHeldOnesIsTheFirst)
{
    ProductRig rig;
    swingByQuarters(rig);
    rig.manager->createInputDelays(512);
    const auto blocks = [&rig](int32_t count, bool bypass)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            rig.context->numSamples = 64;
            rig.manager->renderOrBypass(bypass);
        }
    };
    rig.noteOn(60.0f);
    blocks(200, false);
    blocks(50, true);
    rig.noteOff(60.0f); // dropped by the bypass
    blocks(50, true);
    blocks(100, false);
    ASSERT_EQ(rig.soundingVoices(), 0);
    while (rig.get("PCore", "SLite") > 0.5f)
        blocks(1, false);
    rig.noteOn(64.0f);
    EXPECT_NEAR(static_cast<double>(playUntilTheLightComesOn(rig, kCycle)),
                kLightFrom * static_cast<double>(kCycle), 128.0);
}

} // namespace
