// Two editors open on one AAX instance (a host's floating and docked views),
// over the product's engine under Xvfb: each follows what the engine moves
// itself and the presets it loads while both are open, and the one left
// open goes on following after the other closed, in either order.
#include "AaxRig.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/framework/AM_HostCodes.h"
#include "platform/AM_X11Window.h"
#include "presets/library/ModulePresetList.h"
#include "support/FactoryBank.h"

#include <array>
#include <memory>
#include <string>

namespace
{

// One of the host's views: its window, the container lending it and the
// editor object opened in it.
struct HostView
{
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    aax_host::RecordingViewContainer container;
    std::unique_ptr<AM_AAX_EffectGUI_Win> gui;

    AM_AAX_ViewInterface* provider() const { return gui ? gui->getProvider() : nullptr; }
    // The value the first control on the internal parameter shows, in the
    // control's units; NaN without one.
    float shown(int32_t internal) const
    {
        AM_ViewPort* const* ports = provider() ? provider()->getConnections(internal) : nullptr;
        if (!ports || !ports[0] || !ports[0]->owner || !ports[0]->definition)
            return std::nanf("");
        return ports[0]->owner->getValue(static_cast<int32_t>(ports[0]->definition->index));
    }
    // What that control shows for an engine value.
    float showing(int32_t internal, float value) const
    {
        AM_ViewPort* const* ports = provider()->getConnections(internal);
        return ports[0]->owner->convertValue(static_cast<int32_t>(ports[0]->definition->index), 0,
                                             value);
    }
    std::string presetName() const
    {
        ModulePresetList* list = provider() ? provider()->findModulePresetList("Presets") : nullptr;
        return list ? list->currentName : std::string();
    }
};

class AaxTwoEditors : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        qxr_test::installFactoryBank(dataFolder);
        server.useAsDisplay();
        AM_VST_UiTick::setOwnThreadEnabled(false);
        AM_AAX_Parameters::setAudioManFactory(nullptr);
        parameters = std::make_unique<AM_AAX_Parameters>(0);
        ASSERT_EQ(parameters->Initialize(aax_test::plug(&controller)), AAX_SUCCESS);
        ASSERT_NE(parameters->getAudioMan(), nullptr);
    }
    void TearDown() override
    {
        for (HostView& view : views)
            close(view);
        if (parameters)
            parameters->Uninitialize();
        parameters.reset();
        ProductDataFolder::TearDown();
    }
    void open(HostView& view)
    {
        std::string error;
        view.parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                          "AAX test host");
        ASSERT_NE(view.parent, nullptr) << error;
        view.container.window = view.parent->windowId();
        view.gui = std::make_unique<AM_AAX_EffectGUI_Win>();
        ASSERT_EQ(view.gui->Initialize(parameters.get()), AAX_SUCCESS);
        ASSERT_EQ(view.gui->SetViewContainer(reinterpret_cast<::AAX_IViewContainer*>(
                      static_cast<aax_host::AAX_IViewContainer*>(&view.container))),
                  AAX_SUCCESS);
        ASSERT_NE(view.gui->getFormatEditor(), nullptr);
    }
    static void close(HostView& view)
    {
        if (!view.gui)
            return;
        view.gui->SetViewContainer(nullptr);
        view.gui->Uninitialize();
        view.gui.reset();
        view.parent.reset();
    }
    // The host's timer turns for each open view.
    void tick()
    {
        for (int turn = 0; turn < 3; ++turn)
            for (HostView& view : views)
                if (view.gui)
                {
                    view.gui->TimerWakeup();
                    view.gui->getFormatEditor()->getViewMan()->timer();
                }
    }
    // A float parameter with a control in every open view.
    int32_t shownParameter()
    {
        AM_AudioMan& engine = *parameters->getAudioMan();
        for (int32_t i = 0; i < engine.getNumParameters(false); ++i)
        {
            const ParamInfo* info = engine.getParamInfo(i, false);
            if (!info || (info->type & 0xFF) != AM_ParamType::kFloat ||
                info->maxValue - info->minValue < 1.0f)
                continue;
            bool everywhere = true;
            for (const HostView& view : views)
                everywhere = everywhere && (!view.gui || !std::isnan(view.shown(i)));
            if (everywhere)
                return i;
        }
        return -1;
    }
    // The engine moves the parameter itself (a learned controller does) and
    // tells its host.
    void engineMoves(int32_t internal, float value)
    {
        AM_AudioMan& engine = *parameters->getAudioMan();
        engine.setParameterValue(internal, value, false);
        engine.callHost(AM_HostCode::kParameterChanged, internal);
        tick();
    }
    void expectFollowing(const char* when, int32_t internal, float fraction, const char* preset)
    {
        SCOPED_TRACE(when);
        AM_AudioMan& engine = *parameters->getAudioMan();
        const ParamInfo* info = engine.getParamInfo(internal, false);
        const float value = info->minValue + fraction * (info->maxValue - info->minValue);
        engineMoves(internal, value);
        ASSERT_TRUE(engine.loadPreset(presets("MIDI Programs") + "/" + preset + ".qxp"));
        tick();
        for (size_t v = 0; v < views.size(); ++v)
            if (views[v].gui)
            {
                SCOPED_TRACE(v);
                EXPECT_EQ(views[v].presetName(), preset) << "the preset the engine loaded";
            }
        // After the load, the engine's own change again.
        engineMoves(internal, value);
        for (size_t v = 0; v < views.size(); ++v)
            if (views[v].gui)
            {
                SCOPED_TRACE(v);
                EXPECT_FLOAT_EQ(views[v].shown(internal), views[v].showing(internal, value));
            }
    }

    qxr_test::Xvfb server{"1400x1000x24"};
    aax_host::RecordingController controller;
    std::unique_ptr<AM_AAX_Parameters> parameters;
    std::array<HostView, 2> views;
};

TEST_F(AaxTwoEditors, EachOpenViewFollowsTheEngineAndTheOneLeftOpenGoesOnFollowing)
{
    for (const size_t closedFirst : {size_t{0}, size_t{1}})
    {
        SCOPED_TRACE(closedFirst == 0 ? "the first opened closes first"
                                      : "the last opened closes first");
        open(views[0]);
        open(views[1]);
        tick();
        const int32_t internal = shownParameter();
        ASSERT_GE(internal, 0) << "no parameter with a control in both views";
        expectFollowing("both open", internal, 0.25f, "Acid Glide");
        close(views[closedFirst]);
        expectFollowing("one closed", internal, 0.75f, "Bass Stepper");
        // Opened again beside the one left open, both follow.
        open(views[closedFirst]);
        tick();
        expectFollowing("opened again", internal, 0.5f, "Acid Glide");
        close(views[0]);
        close(views[1]);
        EXPECT_EQ(parameters->getViewInterface(), nullptr);
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    }
}

} // namespace
