// The whole panel through the VST2 face under Xvfb: effEditOpen in a window
// of the host's own, on a data folder with the factory bank; real X events
// open the header's browser, pick the bank's folder, load a preset with a
// double click (the engine names it, the header shows it), close the
// browser with Escape and play a key of the on-screen keyboard, which
// processReplacing renders as finite, audible sound while the keyboard
// shows the key held. What the server shows is kept in the test's output
// folder.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_WindowsWindow.h"
#include "ProductPlugin.h"
#include "platform/AM_X11Window.h"
#include "support/FactoryBankDisplay.h"
#include "support/WholePanelDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

class Vst2WholePanel : public qxr_test::FactoryBankDisplay
{
protected:
    void SetUp() override
    {
        FactoryBankDisplay::SetUp();
        if (!ready())
            return;
        rig = std::make_unique<vst_test::ProductPlugin>();
        ASSERT_NE(rig->effect, nullptr);
        rig->start(48000.0f, kBlock);
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                     "VST2 test host");
        ASSERT_NE(parent, nullptr) << error;
        client = XOpenDisplay(server.display());
        ASSERT_NE(client, nullptr);
        editor = static_cast<AM_VST_Editor*>(
            static_cast<AM_VST_base*>(rig->effect->object)->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(rig->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
        idle();
        driver = std::make_unique<qxr_test::WholePanelDriver>(
            client, editor->getFormatEditor()->getWindow()->windowId(), viewMan(),
            [this] { idle(); });
    }
    void TearDown() override
    {
        driver.reset();
        if (rig)
            rig->dispatch(effEditClose);
        if (client)
            XCloseDisplay(client);
        parent.reset();
        rig.reset();
        FactoryBankDisplay::TearDown();
    }
    AM_AGG_ViewMan& viewMan() { return *editor->getFormatEditor()->getViewMan(); }
    // What the host does between events: lets the server deliver them and
    // gives the editor its idle calls.
    void idle()
    {
        XSync(client, False);
        editor->getFormatEditor()->getWindow()->getWindow()->sync();
        rig->dispatch(effEditIdle);
        viewMan().timer();
        rig->dispatch(effEditIdle);
    }
    // Renders blocks; the loudest sample, or NaN when one was not finite.
    float render(int blocks)
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[] = {left.data(), right.data()};
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            rig->effect->processReplacing(rig->effect, nullptr, outputs, kBlock);
            for (const std::vector<float>* channel : {&left, &right})
                for (float s : *channel)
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
        rig->engine().getCurrentPresetName(name, sizeof name);
        return name;
    }

    static constexpr int kBlock = 512;
    std::unique_ptr<vst_test::ProductPlugin> rig;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    Display* client = nullptr;
    AM_VST_Editor* editor = nullptr;
    std::unique_ptr<qxr_test::WholePanelDriver> driver;
};

TEST_F(Vst2WholePanel, ABankPresetPickedInTheBrowserIsLoadedAndAKeyPlaysIt)
{
    ASSERT_TRUE(driver->settle()) << "the editor's patch library with a ready database";
    AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
    qxr_test::WholePanelDriver::Face face;
    face.enginePreset = [this] { return enginePreset(); };
    face.render = [this](int blocks) { return render(blocks); };
    face.width = window->getWidth();
    face.height = window->getHeight();
    driver->pickAPresetAndPlayAKey("Glass Lead", face, QXR_TEST_OUTPUT_DIR "/vst2_whole_panel");
}

} // namespace
