// The voice circuit's wheel meters ("ModWheel Meter", "PitchWheel Meter"),
// which the audio side writes at every wheel and bend event, read on the
// editor's thread through the parameter manager while the engine renders,
// as an editor's wheels do in a host that plays. Under ThreadSanitizer (the
// threaded suites) a plain write on the audio side is a report.
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "BlockRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using qxr_test::BlockRig;

TEST(VoiceWheelMetersBesideTheRender, TheMetersAreReadWhileWheelEventsRender)
{
    BlockRig rig(false, nullptr, true);
    AM_AudioMan& engine = *rig.manager;
    const int32_t bendMeter = engine.findParameterID("VCC", "mPW");
    const int32_t wheelMeter = engine.findParameterID("VCC", "mMW");
    ASSERT_GE(bendMeter, 0);
    ASSERT_GE(wheelMeter, 0);

    constexpr int kBlocks = 400;
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int block = 0; block < kBlocks; ++block)
            {
                const float position = static_cast<float>(block % 20) / 20.0f;
                engine.receiveMidiEvent(AM_MidiEventType::kPitchBend, 0, 0.0f, position - 0.5f, 3);
                engine.receiveMidiEvent(AM_MidiEventType::kModWheel, 0, 1.0f, position, 7);
                rig.render(64);
            }
            done = true;
        });
    float bend = 0.0f;
    float wheel = 0.0f;
    while (!done)
    {
        bend = engine.getParameterValue(bendMeter, false);
        wheel = engine.getParameterValue(wheelMeter, false);
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GE(bend, -50.0f);
    EXPECT_LE(wheel, 100.0f);
    // The last block's bend and wheel (position 19 / 20).
    EXPECT_FLOAT_EQ(engine.getParameterValue(bendMeter, false), 45.0f);
    EXPECT_FLOAT_EQ(engine.getParameterValue(wheelMeter, false), 95.0f);
}

} // namespace
