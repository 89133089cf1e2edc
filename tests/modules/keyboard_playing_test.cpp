// A keyboard player's messages through the product's audio manager and its
// default patch: what ends the notes of a held chord and what leaves them.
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
