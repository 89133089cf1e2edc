// The envelopes of the product's patch while the host automates them during
// held notes, played through the render entry as a host plays it.
#include "ProductPatchRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::ProductRig;

// A key held while the Trigger of the envelope that shapes the voices turns
// from the key's own gate (or the loop) to a trigger source that gives no
// gate before the key is let go: the note still ends with its release, as
// it would with the trigger source's gate.
TEST(EnvelopeAutomation, ATriggerTurnedToAnotherSourceWhileAKeyIsHeldStillEndsTheNote)
{
    struct Case
    {
        float from; // Trigger while the note starts
        float to;   // and the one the host sets while the key is held
    };
    // 0 "Gate", 1 "Loop", 2 "LFO1", 3 "ModSeq1", 4 "ModSeq2".
    const Case cases[] = {{0, 2}, {0, 3}, {1, 4}};
    for (const Case& c : cases)
    {
        const std::string what =
            "Trigger " + std::to_string(c.from) + " to " + std::to_string(c.to);
        ProductRig rig;
        ASSERT_NE(rig.context, nullptr);
        rig.set("Delay1", "FeedB", 0.0f);
        // The LFO as slow as it goes: no gate of its own within the test.
        rig.set("LFO1", "Sync", -1.0f);
        rig.set("LFO1", "Rate", -5.0f);
        rig.set("ENV1", "Trig", c.from);
        rig.set("ENV1", "Sus", 80.0f);
        rig.set("ENV1", "Rel", 15.0f);
        rig.noteOn(60.0f);
        rig.play(12000);
        ASSERT_EQ(rig.soundingVoices(), 1) << what;
        rig.set("ENV1", "Trig", c.to);
        rig.play(4800);
        rig.noteOff(60.0f);
        // Release 15: about 0.07 s to 1 %; two seconds are plenty.
        rig.play(96000);
        EXPECT_EQ(rig.soundingVoices(), 0) << what << ": the note ends after its release";
    }
}

} // namespace
