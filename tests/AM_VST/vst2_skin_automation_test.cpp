// Every knob, selector display and button of the default skin bound to a
// published parameter, automated by a VST2 host and played by a musician
// under Xvfb: the control follows the host's values (a selector shows the
// host's text of its entry) and a program chunk the host loads, a press,
// drag or wheel notch on it is a gesture of its own parameter only, sending
// the value the engine then plays, and undo gives the engine and the host
// the value back exactly.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ProductPlugin.h"
#include "platform/AM_X11Window.h"
#include "support/EditorPoints.h"
#include "support/SkinPortChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr VstInt32 kBlock = 256;
constexpr uint32_t kAlt = 8;
constexpr uint32_t kCtrl = 4;
// A host value between the knobs' hundredths in every range of the skin.
constexpr float kOddValue = 0.123457f;

// One value port of a control of the skin and the published parameter it
// is bound to.
struct Bound
{
    AM_ViewControl* control;
    int32_t port;
    int32_t internal;
    VstInt32 host;
    const ParamInfo* info;
};

using qxr_test::describe;
using qxr_test::isButton;
using qxr_test::isKnob;
using qxr_test::shown;

class Vst2SkinAutomation : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        server.useAsDisplay();
        plugin = std::make_unique<vst_test::ProductPlugin>();
        ASSERT_NE(plugin->effect, nullptr);
        plugin->start(48000.0f, kBlock);
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1400, 900, error,
                                                     "VST2 test host");
        ASSERT_NE(parent, nullptr) << error;
        editor = static_cast<AM_VST_Editor*>(
            static_cast<AM_VST_base*>(plugin->effect->object)->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())),
                  1);
        idle();
    }
    void TearDown() override
    {
        if (plugin && editor)
            plugin->dispatch(effEditClose);
        plugin.reset();
        parent.reset();
        ProductDataFolder::TearDown();
    }
    // The host's idle call and the editor's tick.
    void idle()
    {
        plugin->dispatch(effEditIdle);
        viewMan().timer();
    }
    AM_AGG_ViewMan& viewMan() { return *editor->getFormatEditor()->getViewMan(); }
    AM_AudioMan& engine() { return plugin->engine(); }
    float value(const Bound& b) { return engine().getParameterValue(b.internal, false); }
    std::string hostText(const Bound& b)
    {
        char text[64] = {};
        plugin->dispatch(effGetParamDisplay, b.host, 0, text);
        return text;
    }
    void automate(const Bound& b, float normalised)
    {
        plugin->effect->setParameter(plugin->effect, b.host, normalised);
        idle();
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
                    Bound b{control, p, id, published, info};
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
    // The host calls of begin, automate and end since the last clear, as
    // "B", "A" and "E", each of another parameter marked with its index.
    std::string gestureCalls(const Bound& b, float& lastSent)
    {
        std::string calls;
        for (const vst_test::HostCall& call : plugin->host.calls)
        {
            const char* mark = call.opcode == audioMasterBeginEdit  ? "B"
                               : call.opcode == audioMasterAutomate ? "A"
                               : call.opcode == audioMasterEndEdit  ? "E"
                                                                    : nullptr;
            if (!mark)
                continue;
            calls += mark;
            if (call.index != b.host)
                calls += "(" + std::to_string(call.index) + ")";
            if (call.opcode == audioMasterAutomate)
                lastSent = call.opt;
        }
        return calls;
    }

    qxr_test::Xvfb server{"1600x1200x24"};
    std::unique_ptr<vst_test::ProductPlugin> plugin;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    AM_VST_Editor* editor = nullptr;
};

// Whether the host's text is a number: the host writes numbers with two
// decimals, a selector shows its entries' numbers as they are.
bool isNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == 0;
}

// The label of the product's modulation menu for a source, which a source
// selector shows in place of the source's short name ("Envelope2" for
// "Env2"); empty for a number the menu does not hold.
std::string sourceLabel(float source)
{
    const AM_MenuRegistry::Record* menu = AM_MenuRegistry::find("ModulationMenu", "QuintarXR");
    for (const AM_MenuRegistry::Item& item : menu ? menu->items : decltype(menu->items){})
        if (item.id >= 0 && static_cast<float>(item.id) == source)
            return item.label;
    return {};
}

TEST_F(Vst2SkinAutomation, EveryBoundControlFollowsTheHostAndTheHostsProgramChunk)
{
    const std::vector<Bound> bound = boundControls();
    ASSERT_GT(bound.size(), 100u);
    std::vector<std::string> failures;
    for (const Bound& b : bound)
        for (float normalised : {0.0f, kOddValue, 0.5f, 0.65f, 1.0f})
        {
            automate(b, normalised);
            if (!showsEngineValue(b))
                failures.push_back(
                    describe(b, "does not follow the host at " + std::to_string(normalised)));
            auto* display = dynamic_cast<AM_View_Display*>(b.control);
            const std::string host = hostText(b);
            if (display && !isNumber(host) && display->valueText() != host &&
                display->valueText() != sourceLabel(value(b)))
                failures.push_back(describe(b, "shows '" + display->valueText() +
                                                   "' where the host shows '" + host + "'"));
        }

    // A chunk of other values, seeded, loaded over the initial sound and
    // back: every control moves to the chunk's values.
    const std::string initial = plugin->chunk(true);
    unsigned seed = 7;
    for (const Bound& b : bound)
    {
        seed = seed * 1103515245u + 12345u;
        automate(b, static_cast<float>((seed >> 8) % 1000) / 999.0f);
    }
    const std::string edited = plugin->chunk(true);
    for (const std::string* chunk : {&initial, &edited})
    {
        ASSERT_EQ(plugin->setChunk(*chunk, true), 1);
        idle();
        for (const Bound& b : bound)
            if (!showsEngineValue(b))
                failures.push_back(describe(b, "does not follow the chunk"));
    }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

// Each row a gesture of a musician on one kind of control, from a value the
// host set between the knobs' hundredths.
TEST_F(Vst2SkinAutomation, AGestureOnAControlIsOneEditOfItsParameterThatUndoTakesBack)
{
    const auto rows = qxr_test::skinGestures<Bound>(viewMan(), kCtrl);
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
            plugin->host.calls.clear();
            row.gesture(at);
            idle();
            const float after = value(b);
            float sent = NAN;
            const std::string calls = gestureCalls(b, sent);
            const std::string what = row.name;
            if ((row.moves == 1 && after == before) || (row.moves == -1 && after != before))
                failures.push_back(describe(b, what + (row.moves == 1 ? " kept " : " moved ") +
                                                   std::to_string(before) + " to " +
                                                   std::to_string(after)));
            if (calls.find('(') != std::string::npos ||
                std::count(calls.begin(), calls.end(), 'B') !=
                    std::count(calls.begin(), calls.end(), 'E') ||
                (after != before && calls.find('A') == std::string::npos))
                failures.push_back(describe(b, what + " sent the host " + calls));
            if (after != before && sent != plugin->effect->getParameter(plugin->effect, b.host))
                failures.push_back(describe(b, what + " sent another value than it plays"));
            if (!showsEngineValue(b))
                failures.push_back(describe(b, what + " left another value shown"));
            if (after == before)
                continue;
            plugin->host.calls.clear();
            viewMan().handleKeyEvent('u', kAlt);
            idle();
            const std::string undoCalls = gestureCalls(b, sent);
            if (value(b) != before || undoCalls.find('A') == std::string::npos ||
                sent != plugin->effect->getParameter(plugin->effect, b.host))
                failures.push_back(
                    describe(b, what + " was not undone for the engine and the host"));
        }
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

} // namespace
