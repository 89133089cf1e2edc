// The VST2 editor in a host's window under Xvfb: effEditOpen makes the
// child of the host's parent, effEditIdle drives it, effEditClose takes it
// down, and the editor opens again, leaving the sound's state alone (odd
// orders of those calls and thirty reopenings too); without a data folder
// it shows the error pane, whose link opens the maker's support page.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/engine/AM_InstanceRecs.h"
#include "ProductPlugin.h"
#include "platform/AM_ConfigValues.h"
#include "platform/AM_TimerService.h"
#include "platform/AM_X11Window.h"
#include "soundsets/ProgramRecorder.h"
#include "support/FactoryBank.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/SoundStateLines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

// The product on an Xvfb server of the test's own, with a host's window to
// open its editor in.
class Vst2EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        server.useAsDisplay();
        plugin = std::make_unique<ProductPlugin>();
        ASSERT_NE(plugin->effect, nullptr);
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 320, 200, error,
                                                     "VST2 test host");
        ASSERT_NE(parent, nullptr) << error;
        editor = static_cast<AM_VST_Editor*>(
            static_cast<AM_VST_base*>(plugin->effect->object)->getEditor());
        ASSERT_NE(editor, nullptr);
    }

    qxr_test::Xvfb server{"640x480x24"};
    std::unique_ptr<ProductPlugin> plugin;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    AM_VST_Editor* editor = nullptr;
};

TEST_F(Vst2EditorWindow, OpensAsAChildOfTheHostsWindowClosesAndOpensAgain)
{
    ProductPlugin& rig = *plugin;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
        ASSERT_TRUE(editor->isOpen());
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        ERect* rect = nullptr;
        rig.dispatch(effEditGetRect, 0, 0, &rect);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, window->getWidth());
        EXPECT_EQ(rect->bottom - rect->top, window->getHeight());
        for (int idle = 0; idle < 3; ++idle)
            rig.dispatch(effEditIdle);
        rig.dispatch(effEditClose);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_EQ(editor->getFormatEditor(), nullptr);
    }
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
}

// A host makes its window from effEditGetRect before it opens the editor:
// the answer is the size the editor then takes, at the stored scale, and
// after a close the size it had.
TEST_F(Vst2EditorWindow, TheSizeAnsweredBeforeOpeningIsTheSizeTheEditorTakes)
{
    ProductPlugin& rig = *plugin;
    const ParamInfo* scale = rig.engine().findParameter("PCore", "GScale");
    ASSERT_NE(scale, nullptr);
    const auto rectSize = [&rig]()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
        return rect ? std::pair(rect->right - rect->left, rect->bottom - rect->top)
                    : std::pair(0, 0);
    };
    // The preference's scale, 150 %, 90 % (not whole pixels unrounded).
    for (const float stored : {0.0f, 5.0f, -1.0f})
    {
        SCOPED_TRACE(stored);
        rig.engine().setParameterValue(static_cast<int32_t>(scale->ParamID), stored, false);
        const std::pair<int, int> before = rectSize();
        ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(before, std::pair(window->getWidth(), window->getHeight()));
        EXPECT_EQ(rectSize(), before) << "open";
        rig.dispatch(effEditClose);
        EXPECT_EQ(rectSize(), before) << "closed again";
    }
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0) << "measuring leaves no window";
}

// The preferences' "DefaultUISize" choice scales the open editor but leaves
// the instance's stored scale: the editor opens again at the stored scale,
// and the size answered after the close is that one, not the one shown
// last.
TEST_F(Vst2EditorWindow, AfterAScaleTheStateDoesNotHoldTheClosedSizeIsTheReopenedOnes)
{
    ProductPlugin& rig = *plugin;
    const ParamInfo* scale = rig.engine().findParameter("PCore", "GScale");
    ASSERT_NE(scale, nullptr);
    rig.engine().setParameterValue(static_cast<int32_t>(scale->ParamID), -2.0f, false); // 80 %
    const auto rectSize = [&rig]()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
        return rect ? std::pair(rect->right - rect->left, rect->bottom - rect->top)
                    : std::pair(0, 0);
    };
    const auto parentId = reinterpret_cast<void*>(parent->windowId());
    const std::pair<int, int> stored = rectSize();
    for (const float shown : {1.2f, 0.8f})
    {
        SCOPED_TRACE(shown);
        ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, parentId), 1);
        editor->getFormatEditor()->getViewMan()->setScale(shown);
        rig.dispatch(effEditClose);
        EXPECT_EQ(rectSize(), stored) << "closed";
        ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, parentId), 1);
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(std::pair(window->getWidth(), window->getHeight()), stored) << "opened again";
        rig.dispatch(effEditClose);
    }
}

// A host that lends no window (effEditOpen with a null parent) is refused:
// no editor opens as a window of its own on the screen, and a later open in
// a window opens it there.
TEST_F(Vst2EditorWindow, AnOpenWithoutAParentWindowIsRefusedAndALaterOpenWorks)
{
    ProductPlugin& rig = *plugin;
    EXPECT_EQ(rig.dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 1);
    EXPECT_EQ(rig.dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_TRUE(editor->isOpen()) << "the open editor stays in the host's window";
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 1);
    rig.dispatch(effEditClose);
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
}

// A host that sizes the editor's window but refuses a size (its
// audioMasterSizeWindow answering 0) keeps its window as it was: the editor
// goes back to the scale it was drawn at there, its window and the size
// effEditGetRect answers with it; a size the host takes later is taken.
TEST_F(Vst2EditorWindow, ASizeTheHostRefusesLeavesTheEditorAtTheSizeTheHostHolds)
{
    ProductPlugin& rig = *plugin;
    rig.host.canDo.insert("sizeWindow");
    rig.host.takesSizes = true;
    ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
    AM_FormatEditor* formatEditor = editor->getFormatEditor();
    AM_AGG_ViewMan* viewMan = formatEditor->getViewMan();
    const float openedScale = viewMan->getScale();
    const auto expectSize = [&](std::pair<int32_t, int32_t> size)
    {
        ERect* rect = nullptr;
        ASSERT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
        const std::pair<int32_t, int32_t> answered(rect->right - rect->left,
                                                   rect->bottom - rect->top);
        EXPECT_EQ(answered, size) << "effEditGetRect";
        const AM_WindowsWindow* window = formatEditor->getWindow();
        EXPECT_EQ(std::pair(window->getWidth(), window->getHeight()), size) << "the window";
        EXPECT_EQ(std::pair(formatEditor->getWidth(), formatEditor->getHeight()), size)
            << "the picture";
    };
    ASSERT_FALSE(rig.host.sizesAsked.empty());
    const std::pair<int32_t, int32_t> opened = rig.host.sizesAsked.back();
    expectSize(opened);

    rig.host.takesSizes = false;
    for (const float scale : {1.5f, 0.7f})
    {
        SCOPED_TRACE(scale);
        rig.host.sizesAsked.clear();
        viewMan->setScale(scale);
        ASSERT_FALSE(rig.host.sizesAsked.empty());
        EXPECT_EQ(rig.host.sizesAsked.front().first,
                  static_cast<int32_t>(std::floor(static_cast<float>(opened.first) * scale)))
            << "the host was asked";
        EXPECT_EQ(viewMan->getScale(), openedScale);
        expectSize(opened);
    }

    rig.host.takesSizes = true;
    viewMan->setScale(1.5f);
    EXPECT_EQ(viewMan->getScale(), 1.5f);
    expectSize(rig.host.sizesAsked.back());
    EXPECT_EQ(rig.host.sizesAsked.back().first,
              static_cast<int32_t>(std::floor(static_cast<float>(opened.first) * 1.5f)));
    rig.dispatch(effEditClose);
}

// The instance's state counts the editors the user opened ("UI_op"): a
// host that asks the closed editor for its size (at every scale it was
// given) opens none, so a project saved after that holds the count it had.
TEST_F(Vst2EditorWindow, AskingTheClosedEditorsSizeCountsNoEditorOpened)
{
    ProductPlugin& rig = *plugin;
    const ParamInfo* opens = rig.engine().findParameter("PCore", "UI_op");
    const ParamInfo* scale = rig.engine().findParameter("PCore", "GScale");
    ASSERT_NE(opens, nullptr);
    ASSERT_NE(scale, nullptr);
    const auto openCount = [&]()
    { return rig.engine().getParameterValue(static_cast<int32_t>(opens->ParamID), false); };
    const auto askSize = [&rig]()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
    };
    const float before = openCount();
    askSize();
    rig.engine().setParameterValue(static_cast<int32_t>(scale->ParamID), -2.0f, false);
    askSize();
    EXPECT_EQ(openCount(), before) << "the editor was only measured";
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
        EXPECT_EQ(openCount(), before + static_cast<float>(round));
        rig.dispatch(effEditClose);
        askSize();
    }
    EXPECT_EQ(openCount(), before + 2.0f);
}

// The same with a data folder of the test's own, which gets the default
// skin and its themes when the editor first opens.
class Vst2EditorWindowWithData : public Vst2EditorWindow
{
protected:
    void SetUp() override
    {
        AM_InstanceRecs::releaseAll();
        userConfig.emplace("XDG_CONFIG_HOME", config.path());
        AM_Platform::setMachineConfigRoot(machine.path());
        const std::string data = root.file("QuintarXR.data");
        std::filesystem::create_directories(data + "/Data");
        ASSERT_TRUE(AM_Platform::writeConfigValue(AM_Platform::ConfigScope::User, "VEXO/QuintarXR",
                                                  "DataPath", data));
        // A state restored comes as a song's, as right after the instance
        // was made (a state restored later is a preset's, which names no
        // skin): the adapter's clock stands still, so that a slow machine
        // opening the editor first does not make the states presets.
        AM_VST_base::setTickSource(&vst_test::manualTicks);
        Vst2EditorWindow::SetUp();
    }
    void TearDown() override
    {
        plugin.reset();
        AM_VST_base::setTickSource(nullptr);
        AM_Platform::setMachineConfigRoot("");
        userConfig.reset();
    }

    // A theme entry of the open editor's view menu (a theme's position, or
    // "make default"), then the tick that loads a theme chosen.
    void chooseInViewMenu(int32_t item)
    {
        AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
        AM_MenuEntry choice;
        choice.command = AM_menuCommand(item, AM_AppearanceMenu::kThemeGroup);
        AM_AppearanceMenu::ProviderStore store(viewMan);
        EXPECT_TRUE(AM_AppearanceMenu::handleCommand(viewMan, &choice, store).handled);
        viewMan.timer();
    }
    // The position of a theme in the open editor's view menu.
    int32_t themeItem(const std::string& name)
    {
        AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
        for (size_t i = 0; const AM_SkinTheme* theme = viewMan.getTheme(i); ++i)
            if (theme->name == name)
                return static_cast<int32_t>(i);
        ADD_FAILURE() << "no theme " << name;
        return 0;
    }

    qxr_test::TempDir root, config, machine;
    std::optional<qxr_test::ScopedEnvironment> userConfig;
};

// Opening the editor is no edit of the sound: for every factory preset a
// host has restored as its bank chunk, the editor opened, a second of idle
// calls and ticks, and closed leaves the chunk the same (but for the count
// of editor openings it keeps), and the host is told of no parameter and
// no edit gesture.
TEST_F(Vst2EditorWindowWithData, OpeningTheEditorOverAFactoryPresetLeavesTheChunkAlone)
{
    ProductPlugin& rig = *plugin;
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files)
    {
        SCOPED_TRACE(file.stem().string());
        ASSERT_TRUE(rig.engine().loadPreset(file));
        EXPECT_EQ(rig.setChunk(rig.chunk(false), false), 1);
        const std::string song = rig.chunk(false);
        rig.host.calls.clear();
        ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
        for (int idle = 0; idle < 30; ++idle)
        {
            rig.dispatch(effEditIdle);
            editor->getFormatEditor()->getViewMan()->timer();
        }
        rig.dispatch(effEditClose);
        EXPECT_EQ(qxr_test::soundStateLines(rig.chunk(false)), qxr_test::soundStateLines(song));
        for (const VstInt32 opcode :
             {audioMasterAutomate, audioMasterBeginEdit, audioMasterEndEdit})
            EXPECT_EQ(rig.host.count(opcode), 0u) << "host opcode " << opcode;
    }
}

// A song's state names the skin the editor shows: after a state that names
// another theme than the one shown last, the size answered before opening
// is again the size the editor then takes.
TEST_F(Vst2EditorWindowWithData, TheSizeAnsweredBeforeOpeningFollowsTheSkinAStateNames)
{
    ProductPlugin& rig = *plugin;
    const auto rectSize = [&rig]()
    {
        ERect* rect = nullptr;
        EXPECT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
        return rect ? std::pair(rect->right - rect->left, rect->bottom - rect->top)
                    : std::pair(0, 0);
    };
    const std::string laidOut = rig.chunk(false);
    ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
    const std::pair<int, int> panels = rectSize();
    chooseInViewMenu(themeItem(AM_FormatEditor::kGeneratedTheme));
    const std::pair<int, int> generatedSize = rectSize();
    ASSERT_NE(generatedSize, panels) << "the generated skin has a size of its own";
    const std::string withGenerated = rig.chunk(false);
    rig.dispatch(effEditClose);

    struct Step
    {
        const std::string* state;
        std::pair<int, int> size;
    };
    for (const Step& step : {Step{&laidOut, panels}, Step{&withGenerated, generatedSize}})
    {
        SCOPED_TRACE(step.size.second);
        // The host loads a song, then makes its window for the editor.
        EXPECT_EQ(rig.setChunk(*step.state, false), 1);
        EXPECT_EQ(rectSize(), step.size) << "before opening";
        ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(std::pair(window->getWidth(), window->getHeight()), step.size) << "open";
        rig.dispatch(effEditClose);
    }
}

// "make default" on a theme makes it the skin a new instance opens with;
// made on the first skin again (a skin file of the Scripts folder), that
// one, though the preference still named the other theme.
TEST_F(Vst2EditorWindowWithData, MakeDefaultChoosesTheSkinANewInstanceOpensWith)
{
    const auto openedSkin = [this]()
    {
        EXPECT_EQ(plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())),
                  1);
        const AM_SkinTheme* shown =
            editor->getFormatEditor()->getViewMan()->findThemeOfLoadedSetup();
        return shown ? shown->name : std::string();
    };
    const std::string first = openedSkin();
    ASSERT_NE(first, AM_FormatEditor::kGeneratedTheme);
    for (const std::string& chosen : {std::string(AM_FormatEditor::kGeneratedTheme), first})
    {
        SCOPED_TRACE(chosen);
        chooseInViewMenu(themeItem(chosen));
        chooseInViewMenu(AM_AppearanceMenu::kMakeDefaultItem);
        plugin->dispatch(effEditClose);
        // A new instance, with no state of its own.
        plugin = std::make_unique<ProductPlugin>();
        editor = static_cast<AM_VST_Editor*>(
            static_cast<AM_VST_base*>(plugin->effect->object)->getEditor());
        EXPECT_EQ(openedSkin(), chosen);
    }
    plugin->dispatch(effEditClose);
}

// A user without a data folder sees the error pane; its link, the support
// line under "click link below to open FAQ in web browser", opens the
// support page that line names.
TEST_F(Vst2EditorWindow, WithoutADataFolderTheErrorPanesLinkOpensTheSupportPage)
{
    qxr_test::TempDir config;
    qxr_test::TempDir machine;
    const qxr_test::ScopedEnvironment userConfig("XDG_CONFIG_HOME", config.path());
    AM_Platform::setMachineConfigRoot(machine.path());
    ProductPlugin& rig = *plugin;
    ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent->windowId())), 1);
    AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
    AM_ViewControl* root = viewMan.getRootPane();
    auto* link = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant("link")) : nullptr;
    ASSERT_NE(link, nullptr) << "the error pane";
    EXPECT_EQ(viewMan.getNoGuiMessage(), "Installation Issue: No GUI resources");

    const AM_Rect r = *link->getRect();
    AM_Platform::WindowEvent press;
    press.kind = AM_Platform::WindowEvent::kButtonPress;
    press.button = 1;
    press.x = static_cast<int>(r.x + r.w / 2);
    press.y = static_cast<int>(r.y + r.h / 2);
    AM_Platform::WindowEvent release = press;
    release.kind = AM_Platform::WindowEvent::kButtonRelease;
    qxr_test::ProgramRecorder programs;
    AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
    window->handleEvent(press);
    window->handleEvent(release);
    ASSERT_EQ(programs.started.size(), 1u) << "the link opens a page";
    EXPECT_EQ(programs.started[0],
              (std::vector<std::string>{"xdg-open", "https://vexo.example/support"}));
    rig.dispatch(effEditClose);
    AM_Platform::setMachineConfigRoot("");
}

// A host's odd editor calls: a close with no editor open, idle and size
// calls after a close, an open over an open editor (which replaces it), and
// thirty openings and closings while a note plays and the host automates a
// parameter. One window at most, the run-loop timers and the message ring
// as before, and the note plays on.
TEST_F(Vst2EditorWindowWithData, OddEditorCallsAndThirtyReopeningsWhileANotePlaysLeaveNothingBehind)
{
    ProductPlugin& rig = *plugin;
    rig.start(48000.0f, 256);
    const size_t timers = AM_Platform::runLoopTimers().runningTimers();
    EXPECT_EQ(rig.dispatch(effEditClose), 0);
    rig.dispatch(effEditIdle);
    ERect* rect = nullptr;
    EXPECT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const auto parentId = reinterpret_cast<void*>(parent->windowId());
    EXPECT_EQ(rig.dispatch(effEditOpen, 0, 0, parentId), 1);
    EXPECT_EQ(rig.dispatch(effEditOpen, 0, 0, parentId), 1);
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 1);
    rig.dispatch(effEditClose);
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    rig.dispatch(effEditIdle);
    rect = nullptr;
    EXPECT_EQ(rig.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_GT(rect->right - rect->left, 1) << "the size the editor had";

    rig.sendMidi(0x90, 60, 100);
    qxr_test::LogCapture log;
    std::vector<float> left(256), right(256);
    float* outs[2] = {left.data(), right.data()};
    float peak = 0.0f;
    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(rig.dispatch(effEditOpen, 0, 0, parentId), 1);
        for (int block = 0; block < 3; ++block)
        {
            rig.effect->setParameter(rig.effect, 1,
                                     static_cast<float>((round + block) % 10) / 10.0f);
            rig.effect->processReplacing(rig.effect, nullptr, outs, 256);
            rig.dispatch(effEditIdle);
        }
        // The editor's 25 ms tick, which reads the audio side's messages.
        editor->getFormatEditor()->getViewMan()->timer();
        rig.dispatch(effEditClose);
        rig.dispatch(effEditIdle);
        rig.effect->processReplacing(rig.effect, nullptr, outs, 256);
        for (const float sample : left)
            peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    EXPECT_EQ(AM_Platform::runLoopTimers().runningTimers(), timers);
    EXPECT_FALSE(log.contains("Too many messages")) << "the editor read its messages";
    EXPECT_GT(peak, 0.0f) << "the note plays on";
}

} // namespace
