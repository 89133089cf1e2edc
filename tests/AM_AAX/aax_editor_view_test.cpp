// The AAX editor: its provider over the effect's custom data and the host's
// automation (identifiers in lower-case hexadecimal, values normalised and
// clamped, touch and release around a gesture), the host's parameter
// updates with bad identifiers refused, and, under Xvfb, the editor opened
// in the host's view container and closed again, and the host's automation
// click naming the parameter of the part of a control pressed.
#include "AaxRig.h"

#include "AM_AAX/AM_AAX_EffectGUI_Win.h"
#include "AM_AAX/AM_AAX_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/Controls/AM_View_MultiKnob.h"
#include "AM_View/XvfbServer.h"
#include "platform/AM_X11Window.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using namespace aax_test;

class AaxEditorView : public AaxFixture
{
protected:
    // The provider of an editor whose view manager is not made here.
    std::unique_ptr<AM_AAX_ViewInterface> attachedProvider()
    {
        auto provider = std::make_unique<AM_AAX_ViewInterface>(parameters.get(), nullptr, nullptr);
        provider->attachViewMan(nullptr);
        return provider;
    }
};

// A view container whose host takes a size only while it allows resizing.
struct ResizableContainer : aax_host::RecordingViewContainer
{
    AAX_Result SetViewSize(const aax_host::AAX_Point& size) override
    {
        RecordingViewContainer::SetViewSize(size);
        return resizes ? AAX_SUCCESS : AAX_ERROR_INVALID_ARGUMENT;
    }
    bool resizes = true;
};

// The host's side of an opened editor: an Xvfb server, the host's window
// on it and the view container that lends the window. open() is false when
// the window could not be made (error says why); a test skips when the
// server did not start.
struct HostWindow
{
    bool open()
    {
        server.useAsDisplay();
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 640, 480, error,
                                                     "AAX test host");
        if (parent)
            container.window = parent->windowId();
        return parent != nullptr;
    }
    ::AAX_IViewContainer* lent()
    {
        return reinterpret_cast<::AAX_IViewContainer*>(
            static_cast<aax_host::AAX_IViewContainer*>(&container));
    }

    qxr_test::Xvfb server{"640x480x24"};
    std::string error;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    ResizableContainer container;
};

TEST_F(AaxEditorView, TheProviderLoadsThroughCustomDataAndRegistersByItsHandle)
{
    qxr_test::LogCapture log;
    auto provider = attachedProvider();
    EXPECT_EQ(provider->getNumParameters(false), FakeAudioMan::kInternal);
    EXPECT_EQ(provider->getNumParameters(true), FakeAudioMan::kPublished) << log.text();
    EXPECT_EQ(provider->getNumModules(), 3);
    EXPECT_TRUE(log.contains("numAutomatable 32 - numParams 34")) << log.text();
    EXPECT_EQ(parameters->getViewInterface(), provider.get());
    EXPECT_EQ(provider->getAudioMan(), fake) << "the effect runs in this process";
    EXPECT_EQ(provider->getPresetExtension(), std::string("tfx"));
    ProcessDescription product{};
    provider->getProductInfo(product);
    EXPECT_STREQ(product.productName, "QuintarXR");
    char text[32];
    const float square = 1.0f;
    provider->getValueString(1, &square, text, sizeof text);
    EXPECT_STREQ(text, "Square");
    provider.reset();
    EXPECT_EQ(parameters->getViewInterface(), nullptr) << "deregistered when it goes";
}

TEST_F(AaxEditorView, EditsReachTheHostByHexadecimalIdentifierInsideTouchAndRelease)
{
    auto provider = attachedProvider();
    std::vector<std::string>& calls = controller.automation.calls;
    provider->parameterGesture(31, true);
    for (float value : {0.0f, 5.0f, -3.0f})
        provider->view_setParameter(31, &value);
    provider->parameterGesture(31, false);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "TouchParameter 1f", "SetParameterNormalizedValue 1f 0.5",
                         "SetParameterNormalizedValue 1f 1", "SetParameterNormalizedValue 1f 0",
                         "ReleaseParameter 1f"}));
    // Unpublished values and data blocks go through custom data, without
    // gestures.
    calls.clear();
    fake->sets.clear();
    const float plain = 4.0f;
    provider->parameterGesture(FakeAudioMan::kPlainParameter, true);
    provider->view_setParameter(FakeAudioMan::kPlainParameter, &plain);
    EXPECT_TRUE(calls.empty());
    ASSERT_FALSE(fake->sets.empty());
    EXPECT_EQ(fake->sets.back().index, FakeAudioMan::kPlainParameter);
    EXPECT_FLOAT_EQ(fake->sets.back().value, 4.0f);
    const auto* read =
        static_cast<const float*>(provider->getValuePointer(FakeAudioMan::kPlainParameter));
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(*read, 4.0f);
    const uint8_t bytes[FakeAudioMan::kBlockBytes] = {1, 2, 3};
    provider->view_setParameter(FakeAudioMan::kBlockParameter, bytes);
    EXPECT_EQ(fake->blockSets.back(), FakeAudioMan::kBlockParameter);
    const auto* block =
        static_cast<const uint8_t*>(provider->getValuePointer(FakeAudioMan::kBlockParameter));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[2], 3);
}

TEST_F(AaxEditorView, AnUpdateNamesAPublishedIndexInHexadecimalAndBadIdentifiersAreRefused)
{
    auto provider = attachedProvider();
    qxr_test::LogCapture log;
    EXPECT_TRUE(provider->parameterUpdated("1f"));
    EXPECT_TRUE(log.contains("ParameterUpdated 1f: published parameter 31 refreshed"))
        << log.text();
    EXPECT_TRUE(provider->parameterUpdated("1F"));
    EXPECT_TRUE(provider->parameterUpdated("2")) << "a meter is left alone";
    EXPECT_FALSE(log.contains("published parameter 2 refreshed"));
    // The host tells of its bypass switch too: the effect's own parameter,
    // which no control shows.
    log.clear();
    EXPECT_TRUE(provider->parameterUpdated(AM_AAX_Parameters::kBypassID));
    EXPECT_FALSE(log.contains("refreshed")) << log.text();
    for (const char* bad : {"1g", "zz", "", " 1f", "1f ", "0x1f", "123456789", "20"})
    {
        log.clear();
        EXPECT_FALSE(provider->parameterUpdated(bad)) << bad;
        EXPECT_FALSE(log.contains("refreshed")) << bad;
    }
    EXPECT_FALSE(provider->parameterUpdated(nullptr));
}

TEST_F(AaxEditorView, TheEditorOpensInTheHostsContainerAndAnswersItsSize)
{
    AM_AAX_EffectGUI_Win gui;
    ASSERT_EQ(gui.Initialize(parameters.get()), AAX_SUCCESS);
    AAX_Point size{};
    ASSERT_EQ(gui.GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vert, 300.0f);
    EXPECT_EQ(size.horz, 300.0f);
    EXPECT_EQ(gui.ParameterUpdated("1f"), AAX_SUCCESS) << "nothing to refresh yet";

    HostWindow host;
    if (!host.server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    ASSERT_TRUE(host.open()) << host.error;
    aax_host::RecordingViewContainer& container = host.container;
    container.modifiers = 14;
    ::AAX_IViewContainer* lent = host.lent();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        container.sizes.clear();
        ASSERT_EQ(gui.SetViewContainer(lent), AAX_SUCCESS);
        ASSERT_NE(gui.getFormatEditor(), nullptr);
        AM_WindowsWindow* window = gui.getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(gui.GetViewSize(&size), AAX_SUCCESS);
        EXPECT_EQ(size.horz, static_cast<float>(window->getWidth()));
        EXPECT_EQ(size.vert, static_cast<float>(window->getHeight()));
        ASSERT_FALSE(container.sizes.empty());
        EXPECT_EQ(container.sizes.front().horz, size.horz);
        EXPECT_EQ(parameters->getViewInterface(), gui.getProvider());
        EXPECT_EQ(gui.ParameterUpdated("1f"), AAX_SUCCESS);
        EXPECT_EQ(gui.ParameterUpdated("1x"), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ(gui.ParameterUpdated(AM_AAX_Parameters::kBypassID), AAX_SUCCESS);
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_EQ(gui.TimerWakeup(), AAX_SUCCESS);
        // The host's own click handling for the command-click set only.
        EXPECT_TRUE(gui.getProvider()->handleParameterMouseDown(31, 14));
        EXPECT_FALSE(gui.getProvider()->handleParameterMouseDown(31, 4));
        EXPECT_EQ(container.mouseDowns.back(), "1f 14");
        ASSERT_EQ(gui.SetViewContainer(nullptr), AAX_SUCCESS);
        EXPECT_EQ(gui.getFormatEditor(), nullptr);
        EXPECT_EQ(parameters->getViewInterface(), nullptr);
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    }
    gui.Uninitialize();
}

// The host's automation click on a control whose parts edit parameters of
// their own (a multi knob's side zones) opens the automation of the
// parameter under the pointer, not the control's first one.
TEST_F(AaxEditorView, TheHostsClickOnAPartOfAControlNamesThatPartsParameter)
{
    AM_AAX_EffectGUI_Win gui;
    ASSERT_EQ(gui.Initialize(parameters.get()), AAX_SUCCESS);
    HostWindow host;
    if (!host.server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    ASSERT_TRUE(host.open()) << host.error;
    aax_host::RecordingViewContainer& container = host.container;
    container.modifiers = 14;
    ASSERT_EQ(gui.SetViewContainer(host.lent()), AAX_SUCCESS);
    AM_ViewMan* viewMan = gui.getFormatEditor()->getViewMan();
    AM_ViewControl* root = viewMan->getRootPane();
    ASSERT_NE(root, nullptr);
    const AM_Rect area = *root->getRect();
    auto* knob = new AM_View_MultiKnob(viewMan, {area.x + 10, area.y + 10, 80, 80});
    root->addChild(knob, kAllLayers, false);
    knob->showForLayer(true, kAllLayers, false);
    knob->setEditMode(false);
    // Value, Aux1 and Aux2 on the parameters 10, 11 and 12 ("a" .. "c").
    for (const int32_t port : {0, 2, 4})
        knob->connectParameterPort(port, gui.getProvider()->getParamInfo(10 + port / 2, false));
    const struct
    {
        float x;
        const char* heard;
    } presses[] = {{75, "c 14"}, {5, "b 14"}, {40, "a 14"}};
    for (const auto& press : presses)
    {
        SCOPED_TRACE(press.heard);
        container.mouseDowns.clear();
        AM_Point point{area.x + 10 + press.x, area.y + 40};
        EXPECT_FALSE(viewMan->handleMouseDown(point, 14)) << "the host takes the press";
        ASSERT_EQ(container.mouseDowns.size(), 1u);
        EXPECT_EQ(container.mouseDowns.back(), press.heard);
    }
    ASSERT_EQ(gui.SetViewContainer(nullptr), AAX_SUCCESS);
    gui.Uninitialize();
}

// A size chosen in the open editor: the host's container is asked for it,
// the editor's window takes it, and the size the host reads back is it.
TEST_F(AaxEditorView, ASizeChosenInTheOpenEditorIsTheWindowsAndTheOneAnswered)
{
    AM_AAX_EffectGUI_Win gui;
    ASSERT_EQ(gui.Initialize(parameters.get()), AAX_SUCCESS);
    HostWindow host;
    if (!host.server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    ASSERT_TRUE(host.open()) << host.error;
    aax_host::RecordingViewContainer& container = host.container;
    ASSERT_EQ(gui.SetViewContainer(host.lent()), AAX_SUCCESS);
    AM_FormatEditor* editor = gui.getFormatEditor();
    ASSERT_NE(editor, nullptr);
    AAX_Point opened{};
    ASSERT_EQ(gui.GetViewSize(&opened), AAX_SUCCESS);
    for (const float scale : {1.5f, 0.7f})
    {
        SCOPED_TRACE(scale);
        editor->getViewMan()->setScale(scale);
        ASSERT_FALSE(container.sizes.empty());
        const aax_host::AAX_Point asked = container.sizes.back();
        EXPECT_FLOAT_EQ(asked.horz, std::floor(opened.horz * scale));
        AM_WindowsWindow* window = editor->getWindow();
        EXPECT_EQ(static_cast<float>(window->getWidth()), asked.horz);
        EXPECT_EQ(static_cast<float>(window->getHeight()), asked.vert);
        AAX_Point answered{};
        ASSERT_EQ(gui.GetViewSize(&answered), AAX_SUCCESS);
        EXPECT_EQ(answered.horz, asked.horz);
        EXPECT_EQ(answered.vert, asked.vert);
    }
    ASSERT_EQ(gui.SetViewContainer(nullptr), AAX_SUCCESS);
    gui.Uninitialize();
}

// A size the host refuses: its window keeps the size it had, so the editor
// goes back to the scale it was drawn at there, its window and the size the
// host reads back with it; a size the host takes later is taken.
TEST_F(AaxEditorView, ASizeTheHostRefusesLeavesTheEditorAtTheSizeTheHostHolds)
{
    AM_AAX_EffectGUI_Win gui;
    ASSERT_EQ(gui.Initialize(parameters.get()), AAX_SUCCESS);
    HostWindow host;
    if (!host.server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    ASSERT_TRUE(host.open()) << host.error;
    ASSERT_EQ(gui.SetViewContainer(host.lent()), AAX_SUCCESS);
    AM_FormatEditor* editor = gui.getFormatEditor();
    ASSERT_NE(editor, nullptr);
    AM_AGG_ViewMan* viewMan = editor->getViewMan();
    AAX_Point opened{};
    ASSERT_EQ(gui.GetViewSize(&opened), AAX_SUCCESS);
    const float openedScale = viewMan->getScale();
    const auto expectSize = [&](float widthPx, float heightPx)
    {
        AAX_Point answered{};
        ASSERT_EQ(gui.GetViewSize(&answered), AAX_SUCCESS);
        EXPECT_EQ(answered.horz, widthPx);
        EXPECT_EQ(answered.vert, heightPx);
        EXPECT_EQ(static_cast<float>(editor->getWindow()->getWidth()), widthPx);
        EXPECT_EQ(static_cast<float>(editor->getWindow()->getHeight()), heightPx);
    };

    host.container.resizes = false;
    for (const float scale : {1.5f, 0.7f})
    {
        SCOPED_TRACE(scale);
        host.container.sizes.clear();
        viewMan->setScale(scale);
        ASSERT_FALSE(host.container.sizes.empty());
        EXPECT_FLOAT_EQ(host.container.sizes.front().horz, std::floor(opened.horz * scale))
            << "the host was asked";
        EXPECT_EQ(viewMan->getScale(), openedScale);
        expectSize(opened.horz, opened.vert);
    }

    host.container.resizes = true;
    viewMan->setScale(1.5f);
    EXPECT_EQ(viewMan->getScale(), 1.5f);
    expectSize(std::floor(opened.horz * 1.5f), std::floor(opened.vert * 1.5f));
    ASSERT_EQ(gui.SetViewContainer(nullptr), AAX_SUCCESS);
    gui.Uninitialize();
}

} // namespace
