// Every knob, selector display and button of the default skin bound to a
// published parameter, automated by a VST3 host (the controller's value and
// the processor's queue) and played by a musician under Xvfb: the control
// follows the host, a press, drag or wheel notch on it is a gesture of its
// own parameter only, and undo gives the engine and the host the value back.
#include "Vst3TestFixture.h"

#include "AM_VST3/AM_VST3_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_X11Window.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "support/EditorPoints.h"
#include "support/SkinPortChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vst3test;

namespace
{

namespace fs = std::filesystem;

constexpr uint32_t kAlt = 8;
// A host value between the knobs' hundredths in every range of the skin.
constexpr double kOddValue = 0.123457;

// One value port of a control of the skin and the published parameter it
// is bound to.
struct Bound
{
    AM_ViewControl* control;
    int32_t port;
    int32_t internal;
    ParamID id;
    const ParamInfo* info;
};

using qxr_test::describe;
using qxr_test::isButton;
using qxr_test::isKnob;
using qxr_test::shown;

class Vst3SkinAutomation : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        fs::copy(QXR_TEST_DATA_DIR "/fixtures/presets.data/Presets", dataFolder + "/Presets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        instance = std::make_unique<Instance>("vst3-testhost", true, false);
        instance->setup(48000.0, 256);
        server.useAsDisplay();
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1400, 900, error,
                                                     "VST3 test host");
        ASSERT_NE(parent, nullptr) << error;
        view = instance->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->setFrame(plug(&frame)), kResultOk);
        editor = static_cast<AM_VST3_ViewInterface*>(view);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        runLoop(2);
        ModulePresetList* list = editor->findModulePresetList("Presets");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->getDatabase(), nullptr);
        while (list->getDatabase()->impl().isScanning())
            std::this_thread::yield();
        runLoop(3);
    }
    void TearDown() override
    {
        if (view)
        {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        instance.reset();
        parent.reset();
        ProductDataFolder::TearDown();
    }
    void runLoop(int rounds) { vst3test::runLoop(frame, rounds); }
    AM_AGG_ViewMan& viewMan() { return *editor->getFormatEditor()->getViewMan(); }
    AM_AudioMan& engine() { return *instance->object->getAudioMan(); }
    float value(const Bound& b) { return engine().getParameterValue(b.internal, false); }
    // The host's automation: the controller's value, then the processor's
    // queue in a block on a thread of its own.
    void automate(const Bound& b, double normalised)
    {
        instance->controller->setParamNormalized(b.id, normalised);
        instance->inChanges.clear();
        instance->inChanges.set(b.id, normalised);
        std::thread audio([this]() { EXPECT_EQ(instance->process(256), kResultOk); });
        audio.join();
        instance->inChanges.clear();
        runLoop(1);
    }
    // The visible knobs, selector displays and buttons bound to a published
    // number parameter, with the parameter of each.
    std::vector<Bound> boundControls()
    {
        std::vector<Bound> out;
        forEachViewControl(
            viewMan().getRootPane(),
            [&](AM_ViewControl* control)
            {
                for (int32_t p = 0; p < control->getPortCount(); ++p)
                {
                    AM_ViewPort* port = control->getPort(p);
                    if (!port || !port->parameter || !control->isVisible(true))
                        continue;
                    const auto id = static_cast<int32_t>(port->parameter->ParamID);
                    const int32_t published = engine().getPublishedIndex(id);
                    const ParamInfo* info = engine().getParamInfo(id, false);
                    const uint32_t kind = info->type & 0xFF;
                    Bound b{control, p, id, static_cast<ParamID>(published), info};
                    if (published >= 0 &&
                        (kind == AM_ParamType::kInteger || kind == AM_ParamType::kFloat) &&
                        (isKnob(b) || isButton(b) || dynamic_cast<AM_View_Display*>(control)))
                        out.push_back(b);
                }
            });
        return out;
    }
    // Whether the control shows the engine's value: a knob to its
    // hundredths, the others exactly.
    bool showsEngineValue(const Bound& b)
    {
        const float tolerance = isKnob(b) ? 0.005f + 1e-5f * std::fabs(value(b)) : 0.0f;
        return std::fabs(shown(b) - value(b)) <= tolerance;
    }
    // The plain value of the host's normalised one, on the step of an
    // integer parameter as the engine keeps it.
    double plain(const Bound& b, double normalised)
    {
        const double v = instance->controller->normalizedParamToPlain(b.id, normalised);
        return (b.info->type & 0xFF) == AM_ParamType::kInteger ? std::floor(v + 0.5) : v;
    }
    // The component handler's calls since the last clear, each of another
    // parameter marked.
    std::string gestureCalls(const Bound& b)
    {
        std::string calls;
        const std::string mine = std::to_string(b.id);
        for (const std::string& edit : instance->handler.edits)
        {
            calls += edit.substr(0, 1);
            if (edit.substr(edit.find(' ') + 1) != mine)
                calls += "(" + edit + ")";
        }
        return calls;
    }

    qxr_test::Xvfb server{"1600x1200x24"};
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    vst3host::PlugFrame frame;
    std::unique_ptr<Instance> instance;
    IPlugView* view = nullptr;
    AM_VST3_ViewInterface* editor = nullptr;
};

TEST_F(Vst3SkinAutomation, EveryBoundControlFollowsTheHostsValues)
{
    const std::vector<Bound> bound = boundControls();
    ASSERT_GT(bound.size(), 100u);
    std::vector<std::string> failures;
    for (const Bound& b : bound)
        for (double normalised : {0.0, kOddValue, 0.5, 0.65, 1.0})
        {
            automate(b, normalised);
            if (std::fabs(value(b) - plain(b, normalised)) > 1e-4 * (1.0 + std::fabs(value(b))) ||
                !showsEngineValue(b))
                failures.push_back(
                    describe(b, "does not follow the host at " + std::to_string(normalised)));
        }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

// Each row a gesture of a musician on one kind of control, from a value the
// host set between the knobs' hundredths.
TEST_F(Vst3SkinAutomation, AGestureOnAControlIsOneEditOfItsParameterThatUndoTakesBack)
{
    const auto rows = qxr_test::skinGestures<Bound>(viewMan(), 0);
    const std::vector<Bound> bound = boundControls();
    std::vector<std::string> failures;
    int presses = 0;
    for (const auto& row : rows)
        for (const Bound& b : bound)
        {
            if (!row.takes(b))
                continue;
            // A pixel or two aside from the last press, so that presses in a
            // row make no double click.
            AM_Point at = qxr_test::centreInWindow(viewMan(), *b.control);
            at.x += static_cast<float>(presses++ % 5) - 2.0f;
            automate(b, kOddValue);
            const float before = value(b);
            instance->handler.edits.clear();
            instance->handler.performed.clear();
            row.gesture(at);
            runLoop(1);
            const float after = value(b);
            const std::string calls = gestureCalls(b);
            const std::string what = row.name;
            if ((row.moves == 1 && after == before) || (row.moves == -1 && after != before))
                failures.push_back(describe(b, what + (row.moves == 1 ? " kept " : " moved ") +
                                                   std::to_string(before) + " to " +
                                                   std::to_string(after)));
            if (calls.find('(') != std::string::npos ||
                std::count(calls.begin(), calls.end(), 'b') !=
                    std::count(calls.begin(), calls.end(), 'e') ||
                (after != before && calls.find('p') == std::string::npos))
                failures.push_back(describe(b, what + " sent the host " + calls));
            if (after != before &&
                std::fabs(plain(b, instance->handler.performed.back().second) - after) > 1e-4)
                failures.push_back(describe(b, what + " sent another value than it plays"));
            if (!showsEngineValue(b))
                failures.push_back(describe(b, what + " left another value shown"));
            if (after == before)
                continue;
            instance->handler.performed.clear();
            viewMan().handleKeyEvent('u', kAlt);
            runLoop(1);
            if (value(b) != before || instance->handler.performed.empty() ||
                instance->handler.performed.back().second !=
                    instance->controller->getParamNormalized(b.id))
                failures.push_back(
                    describe(b, what + " was not undone for the engine and the host"));
        }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

} // namespace
