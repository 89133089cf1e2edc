// The editor's controls that show what the audio side writes, read on the
// editor's thread while the product's engine renders on another, as in a
// host that plays with the editor open: the keyboard's held keys, the
// scope's trace (in the modes "Continuous" and "Buffered"), the output level meter and the InterCom
// messages, and the engine's timer tick, whose latency query reads the switch bits of the circuits'
// run records. Under ThreadSanitizer (the threaded suites) any plain access on both sides is a
// report.
#include "AM_View/Controls/AM_View_DataGraph.h"
#include "AM_View/Controls/AM_View_Keyboard.h"
#include "AM_View/Controls/AM_View_Meter.h"
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

class EditorBesideTheRender : public qxr_test::ControlsRig
{
};

TEST_F(EditorBesideTheRender, KeysScopeMessagesAndLatencyAreReadWhileTheEngineRenders)
{
    ASSERT_NO_FATAL_FAILURE(prepareRender());

    auto& keys = add<AM_View_Keyboard>(*pane, {0, 0, 720, 108});
    keys.setEditMode(false);
    keys.connectParameterPort(AM_View_Keyboard::kKeyPressedPort, descriptor("VCC", "KeyP"));
    auto& scope = add<AM_View_DataGraph>(*pane, {0, 120, 132, 40});
    scope.setEditMode(false);
    scope.connectParameterPort(AM_View_DataGraph::kScopePort, descriptor("Scope1", "Plot"));
    scope.connectParameterPort(AM_View_DataGraph::kUpdatePort, descriptor("Scope1", "upd"));
    auto& meter = add<AM_View_Meter>(*pane, {0, 170, 18, 40});
    meter.setEditMode(false);
    meter.connectParameterPort(0, descriptor("PCore", "outVU"));
    ASSERT_NE(meter.getParamInfo(0), nullptr);
    ASSERT_NE(keys.getParamInfo(AM_View_Keyboard::kKeyPressedPort), nullptr);
    ASSERT_NE(scope.getParamInfo(AM_View_DataGraph::kScopePort), nullptr);

    std::atomic<bool> done{false};
    const int32_t scopeMode = engine->findParameterID("Scope1", "Mode");
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 600; ++block)
            {
                // The scope's second half in the mode "Buffered", where the
                // editor is handed the buffer the audio side is not writing.
                if (block == 300)
                    engine->setParameterValue(scopeMode, 1.0f, false);
                // A chord that comes and goes: the key bits change.
                const auto note = static_cast<uint8_t>(48 + (block / 20) % 12);
                const uint8_t message[3] = {static_cast<uint8_t>(block % 40 < 20 ? 0x90 : 0x80),
                                            note, 100};
                if (block % 10 == 0)
                    engine->receiveMidiBytes(message, 0);
                renderBlock();
            }
            done = true;
        });
    int ticks = 0;
    while (!done)
    {
        keys.timer();
        scope.timer();
        scope.calculatePath();
        meter.timer();
        viewMan().timer();
        engine->timerTick();
        ++ticks;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(ticks, 0);
}

} // namespace
