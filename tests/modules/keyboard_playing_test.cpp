// A keyboard player's messages through the product's audio manager and its
// default patch: what ends the notes of a held chord and what leaves them,
// and which voices a key struck again under the pedal leaves sounding.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "ProductPatchRig.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using qxr_test::ProductRig;

void controlChange(ProductRig& rig, uint8_t channel, uint8_t controller, uint8_t value)
{
    const uint8_t bytes[3] = {static_cast<uint8_t>(0xB0 | channel), controller, value};
    ASSERT_EQ(rig.manager->receiveMidiBytes(bytes, 0), 3);
}

// The voices of the default patch's voice circuit that sound key on
// channel 0 with the key held (state held), and those that sound it at all.
struct KeyVoices
{
    int32_t held = 0;
    int32_t sounding = 0;
};

KeyVoices voicesOf(ProductRig& rig, int32_t key)
{
    auto* circuit = dynamic_cast<AM_VoiceCircuit*>(
        rig.manager->getModuleObject(rig.manager->findModule("VCC")));
    KeyVoices found;
    if (!circuit)
        return found;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
    {
        const voiceData& d = circuit->getVoice(v);
        if (d.playing == 0 || d.channel != 0 || d.key1 != key)
            continue;
        ++found.sounding;
        found.held += d.state == voiceData::held ? 1 : 0;
    }
    return found;
}

} // namespace

// A keyboard switching its omni or mono mode sends one of controllers 124
// to 127 instead of the note-offs of the keys it held; the chord must not
// ring on. Other channels keep their notes, and reset all controllers ends
// nothing.
TEST(KeyboardPlaying, ModeMessagesEndTheHeldNotesOfTheirChannel)
{
    struct Row
    {
        uint8_t controller;
        uint8_t channel;
        bool ends;
    };
    const Row rows[] = {{123, 0, true}, {124, 0, true},  {125, 0, true}, {126, 0, true},
                        {127, 0, true}, {126, 1, false}, {121, 0, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "controller " << int(row.controller) << " channel " << int(row.channel));
        ProductRig rig;
        rig.play(4096);
        for (const float key : {60.0f, 64.0f, 67.0f})
            rig.noteOn(key);
        rig.play(4096);
        ASSERT_EQ(rig.soundingVoices(), 3);
        controlChange(rig, row.channel, row.controller, 0);
        rig.play(48000);
        EXPECT_EQ(rig.soundingVoices(), row.ends ? 0 : 3);
    }
}

// A sequenced piano part on two voices: C struck twice under the pedal, then
// struck a third time on the beat where the pedal lifts. The polyphony limit
// fades one of the two pedalled voices for the new note; the lift's two
// note-offs must end the other one, not leave it ringing (its key long up)
// beside the new note for as long as the key is held.
TEST(KeyboardPlaying, APedalLiftedAsAPedalledKeyIsStruckAgainEndsItsEarlierVoices)
{
    ProductRig rig;
    rig.set("VCC", "Voices", 0.0f); // two voices
    rig.play(4096);
    controlChange(rig, 0, 64, 127);
    for (int32_t strike = 0; strike < 2; ++strike)
    {
        rig.noteOn(60.0f);
        rig.play(2048);
        rig.noteOff(60.0f);
        rig.play(2048);
    }
    ASSERT_EQ(voicesOf(rig, 60).held, 2);
    rig.noteOn(60.0f);
    controlChange(rig, 0, 64, 0);
    rig.play(24000); // half a second with the key held
    const KeyVoices after = voicesOf(rig, 60);
    EXPECT_EQ(after.held, 1);
    EXPECT_EQ(after.sounding, 1) << "the pedalled voices have ended";
    rig.noteOff(60.0f);
    rig.play(48000);
    EXPECT_EQ(rig.soundingVoices(), 0);
}

// Under the pedal, a note-off that matches no press of the key (a host's for
// a note begun before its loop started, or a second one for a key already
// let go) must not wait for the pedal: at the lift it would end the key that
// was struck since and is still held.
TEST(KeyboardPlaying, ANoteOffForNoPressUnderThePedalLeavesTheKeyStruckLaterPlaying)
{
    struct Row
    {
        const char* what;
        bool pressedBefore; // the key was struck and let go before the stray note-off
    };
    const Row rows[] = {{"a note-off for a key never played", false},
                        {"a second note-off for a key let go", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ProductRig rig;
        rig.play(4096);
        controlChange(rig, 0, 64, 127);
        if (row.pressedBefore)
        {
            rig.noteOn(62.0f);
            rig.play(2048);
            rig.noteOff(62.0f);
            rig.play(2048);
        }
        rig.noteOff(62.0f);
        rig.play(2048);
        rig.noteOn(62.0f);
        rig.play(2048);
        controlChange(rig, 0, 64, 0);
        rig.play(4096);
        EXPECT_EQ(voicesOf(rig, 62).held, 1) << "the key is still held";
        rig.noteOff(62.0f);
        rig.play(48000);
        EXPECT_EQ(rig.soundingVoices(), 0);
    }
}
