// The whole panel through the AAX face under Xvfb: the editor opened in the
// host's view container on a data folder with the factory bank, its timer
// and the host's turns given as a host gives them (the host applies the
// editor's value requests after they return and tells the editor), the
// blocks rendered by the native procedure; real X events work the default
// skin.
#include "AaxProductRig.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_WindowsWindow.h"
#include "platform/AM_X11Window.h"
#include "support/TempDir.h"
#include "support/WholePanelDriver.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

class AaxWholePanel : public aax_test::AaxProductFixture
{
protected:
    void SetUp() override
    {
        AaxProductFixture::SetUp();
        if (!ready())
            return;
        ASSERT_EQ(parameters->ResetFieldData(AM_AAX_AlgorithmContext::kPrivateData,
                                             driven.privateDataBlock(), AM_AAX::kPrivateDataBytes),
                  AAX_SUCCESS);
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                     "AAX test host");
        ASSERT_NE(parent, nullptr) << error;
        client = XOpenDisplay(server.display());
        ASSERT_NE(client, nullptr);
        container.window = parent->windowId();
        ASSERT_EQ(gui.Initialize(parameters.get()), AAX_SUCCESS);
        ASSERT_EQ(gui.SetViewContainer(reinterpret_cast<::AAX_IViewContainer*>(
                      static_cast<aax_host::AAX_IViewContainer*>(&container))),
                  AAX_SUCCESS);
        ASSERT_NE(gui.getFormatEditor(), nullptr);
        idle();
        driver = std::make_unique<qxr_test::WholePanelDriver>(
            client, gui.getFormatEditor()->getWindow()->windowId(), viewMan(), [this] { idle(); });
    }
    void TearDown() override
    {
        driver.reset();
        gui.Uninitialize();
        if (client)
            XCloseDisplay(client);
        parent.reset();
        AaxProductFixture::TearDown();
    }
    AM_AGG_ViewMan& viewMan() { return *gui.getFormatEditor()->getViewMan(); }
    // What the host does between events: applies the editor's requests and
    // tells the editor, lets the server deliver the events and gives the
    // editor its timer calls.
    void idle()
    {
        std::vector<std::pair<std::string, double>> requests;
        requests.swap(controller.queue.requests);
        for (const auto& [identifier, normalized] : requests)
        {
            parameters->UpdateParameterNormalizedValue(identifier.c_str(), normalized, 0);
            gui.ParameterUpdated(identifier.c_str());
        }
        XSync(client, False);
        gui.getFormatEditor()->getWindow()->getWindow()->sync();
        gui.TimerWakeup();
        viewMan().timer();
        gui.TimerWakeup();
    }
    // Renders blocks; the loudest sample, or NaN when one was not finite.
    float render(int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            driven.process(&AM_AAX::processStereo, kBlock);
            for (const auto& channel : driven.outputs)
                for (int32_t i = 0; i < kBlock; ++i)
                {
                    const float s = channel[static_cast<size_t>(i)];
                    if (!std::isfinite(s))
                        return NAN;
                    peak = std::max(peak, std::fabs(s));
                }
        }
        return peak;
    }
    // The first control of the skin on the internal parameter.
    AM_ViewControl* controlOf(int32_t internal)
    {
        AM_ViewControl* found = nullptr;
        forEachViewControl(
            viewMan().getRootPane(),
            [&](AM_ViewControl* c)
            {
                const ParamInfo* info = c->getPortCount() > 0 ? c->getParamInfo(0) : nullptr;
                if (!found && info && static_cast<int32_t>(info->ParamID) == internal)
                    found = c;
            });
        return found;
    }

    static constexpr int32_t kBlock = 512;
    aax_host::DrivenInstance driven{2, kBlock};
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    Display* client = nullptr;
    aax_host::RecordingViewContainer container;
    AM_AAX_EffectGUI_Win gui;
    std::unique_ptr<qxr_test::WholePanelDriver> driver;
};

// As a musician walks through the default skin: the header's browser, the
// bank's folder, a preset loaded with a double click (the engine and the
// header name it), Escape, and C4 on the on-screen keyboard, which the
// native procedure renders as sound while the keyboard shows it held.
TEST_F(AaxWholePanel, ABankPresetPickedInTheBrowserIsLoadedAndAKeyPlaysIt)
{
    ASSERT_TRUE(driver->settle()) << "the editor's patch library with a ready database";
    AM_WindowsWindow* window = gui.getFormatEditor()->getWindow();
    qxr_test::WholePanelDriver::Face face;
    face.enginePreset = [this]
    {
        char name[64] = {};
        parameters->getAudioMan()->getCurrentPresetName(name, sizeof name);
        return std::string(name);
    };
    face.render = [this](int blocks) { return render(blocks); };
    face.width = window->getWidth();
    face.height = window->getHeight();
    qxr_test::TempDir shots;
    driver->pickAPresetAndPlayAKey("Glass Lead", face, shots.file("aax_whole_panel"));
}

// A controller learned for the published ENV1 decay and turned to its top
// while the editor is open: the decay's knob shows 100 with the engine
// (it stood at 50, the value before).
TEST_F(AaxWholePanel, ALearnedControllerTurnsItsKnobInTheOpenEditor)
{
    AM_AudioMan* engine = parameters->getAudioMan();
    const int32_t decay = engine->findParameterID("ENV1", "Dec");
    ASSERT_GE(engine->getPublishedIndex(decay), 0);
    AM_ViewControl* knob = controlOf(decay);
    ASSERT_NE(knob, nullptr) << "the default skin has the decay's knob";
    EXPECT_FLOAT_EQ(knob->getValue(0), 50.0f);

    engine->learnParameter(decay);
    render(1);
    for (const uint8_t value : {0, 127})
    {
        driven.midiIn.addMessage(0, 0xB0, 20, value);
        render(1);
        for (int i = 0; i < 4; ++i)
            idle();
    }
    EXPECT_FLOAT_EQ(engine->getParameterValue(decay, false), 100.0f);
    EXPECT_FLOAT_EQ(knob->getValue(0), 100.0f);
}

} // namespace
