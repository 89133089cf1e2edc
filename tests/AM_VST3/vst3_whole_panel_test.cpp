// The whole panel through the VST3 face under Xvfb, in a window of the
// host's own with the host's run loop, on a data folder with the factory
// bank: real X events open the header's browser, pick the bank's folder,
// load a preset with a double click (the processor's engine names it, the
// header shows it), close the browser with Escape and play a key of the
// on-screen keyboard, which the processor renders as finite, audible
// sound while the keyboard shows the key held. What the server shows is
// kept in the test's output folder.
#include "Vst3TestFixture.h"

#include "AM_VST3/AM_VST3_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_WindowsWindow.h"
#include "platform/AM_X11Window.h"
#include "support/FactoryBankDisplay.h"
#include "support/WholePanelDriver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

using namespace vst3test;

namespace
{

class Vst3WholePanel : public qxr_test::FactoryBankDisplay
{
protected:
    void SetUp() override
    {
        FactoryBankDisplay::SetUp();
        if (!ready())
            return;
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                     "VST3 test host");
        ASSERT_NE(parent, nullptr) << error;
        client = XOpenDisplay(server.display());
        ASSERT_NE(client, nullptr);
        instance = std::make_unique<Instance>("vst3-testhost", true, false);
        instance->setup(48000.0, 512);
        view = instance->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->setFrame(plug(&frame)), kResultOk);
        editor = static_cast<AM_VST3_ViewInterface*>(view);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        runLoop(2);
        driver = std::make_unique<qxr_test::WholePanelDriver>(
            client, editor->getFormatEditor()->getWindow()->windowId(),
            *editor->getFormatEditor()->getViewMan(), [this] { runLoop(2); });
    }
    void TearDown() override
    {
        driver.reset();
        if (view)
        {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        instance.reset();
        if (client)
            XCloseDisplay(client);
        parent.reset();
        FactoryBankDisplay::TearDown();
    }
    void runLoop(int rounds) { vst3test::runLoop(frame, rounds); }
    // Renders blocks of the processor; the loudest sample, or NaN when one
    // was not finite.
    float render(int blocks)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            EXPECT_EQ(instance->process(512), kResultOk);
            for (int i = 0; i < 512; ++i)
                for (float s : {instance->buffers.left[i], instance->buffers.right[i]})
                {
                    if (!std::isfinite(s))
                        return NAN;
                    peak = std::max(peak, std::fabs(s));
                }
        }
        return peak;
    }
    std::string enginePreset()
    {
        char name[64] = {};
        editor->getAudioMan()->getCurrentPresetName(name, sizeof name);
        return name;
    }

    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    Display* client = nullptr;
    vst3host::PlugFrame frame;
    std::unique_ptr<Instance> instance;
    IPlugView* view = nullptr;
    AM_VST3_ViewInterface* editor = nullptr;
    std::unique_ptr<qxr_test::WholePanelDriver> driver;
};

TEST_F(Vst3WholePanel, ABankPresetPickedInTheBrowserIsLoadedAndAKeyPlaysIt)
{
    ASSERT_TRUE(driver->settle()) << "the editor's patch library with a ready database";
    AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
    qxr_test::WholePanelDriver::Face face;
    face.enginePreset = [this] { return enginePreset(); };
    face.render = [this](int blocks) { return render(blocks); };
    face.width = window->getWidth();
    face.height = window->getHeight();
    driver->pickAPresetAndPlayAKey("Drawbar Organ", face, QXR_TEST_OUTPUT_DIR "/vst3_whole_panel");
}

} // namespace
