// The VST3 editor view: its IPlugView answers before it is attached, the
// key and modifier translation, and, under Xvfb, the editor attached to a
// window of the host's own with the host's run loop: the default skin is
// drawn, a real press, drag and release on a published knob reach the host
// as performEdit inside beginEdit and endEdit, and the view is removed and
// attached again without a leak; attaching and removing it leaves the
// sound's state alone; a second view asked for while the first is attached
// is a view of its own, and both follow the engine and the MIDI map. A
// screenshot is kept in the test's output folder.
#include "Vst3TestFixture.h"

#include "AM_VST3/AM_VST3_ViewInterface.h"
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/Controls/AM_View_MidiLearnPane.h"
#include "AM_View/Controls/LearnOverlay.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "platform/AM_X11Window.h"
#include "support/FactoryBank.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/SoundStateLines.h"
#include "support/X11PointerEvent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

using namespace vst3test;

namespace
{

AM_VST3_ViewInterface* editorOf(IPlugView* view)
{
    return static_cast<AM_VST3_ViewInterface*>(view);
}

TEST(Vst3EditorView, HostKeysBecomeProgramKeysWithTheHeldModifiers)
{
    struct Case
    {
        int16 keyCode;
        int32_t code;
    };
    const Case keys[] = {
        {4, 13},    {6, 27},         {11, 28},  {12, 30},  {13, 29},  {14, 31},
        {40, 'g'},  {41, 'c'},       {42, 's'}, {43, 'i'}, {44, 'h'}, {7, ' '},
        {128, '0'}, {128 + 17, 'A'}, {1, 0},    {22, 0},   {70, 0},   {100, 0},
    };
    for (const Case& c : keys)
        EXPECT_EQ(AM_VST3_ViewInterface::programKeyCode(c.keyCode), c.code) << c.keyCode;

    // Held keys set the program's bits; a plain key carries none.
    struct Held
    {
        int16 vst3;
        uint32_t program;
    };
    const Held modifiers[] = {{0, 0}, {1, 1}, {2, 8}, {4, 2}, {8, 4}, {15, 15}, {1 | 8, 5}};
    for (const Held& h : modifiers)
        EXPECT_EQ(AM_VST3_ViewInterface::programModifiers(h.vst3), h.program) << h.vst3;
}

TEST(Vst3EditorView, ADetachedViewAnswersTheHostAndIgnoresHostChanges)
{
    Instance instance;
    IPlugView* view = instance.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultOk);
    for (const char* other : {"HWND", "NSView", "WaylandSurfaceID", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse) << other;
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);

    void* asked = nullptr;
    EXPECT_EQ(view->queryInterface(IID::IPlugView.tuid(), &asked), kResultOk);
    EXPECT_EQ(asked, view);
    EXPECT_EQ(view->queryInterface(IID::FUnknown.tuid(), &asked), kResultOk);
    EXPECT_EQ(asked, view);
    EXPECT_EQ(view->queryInterface(IID::IComponent.tuid(), &asked), kNoInterface);
    EXPECT_EQ(asked, nullptr);
    // The processor's reference, the host's and the two of the queries.
    EXPECT_EQ(view->addRef(), 5u);
    EXPECT_EQ(view->release(), 4u);
    view->release();
    view->release();

    ViewRect size{};
    {
        qxr_test::LogCapture measuring;
        EXPECT_EQ(view->getSize(&size), kResultOk);
        // Measuring opens no editor that the audio side would hear of (and
        // ask for a missing data folder twice).
        EXPECT_FALSE(measuring.contains("INTERCOM_MESSAGE_REQUEST_AUDIO_PREF")) << measuring.text();
    }
    EXPECT_GT(size.right - size.left, 0) << "the size the editor will take";
    EXPECT_GT(size.bottom - size.top, 0);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->checkSizeConstraint(&size), kResultTrue);
    EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
    EXPECT_EQ(view->onKeyDown(0, 4, 0), kResultFalse) << "no editor takes the key";
    EXPECT_EQ(view->attached(nullptr, "HWND"), kInvalidArgument);
    EXPECT_FALSE(editorOf(view)->isAttached());

    // A host change before attached reaches nothing, not even the checks.
    qxr_test::LogCapture log;
    EXPECT_EQ(instance.controller->setParamNormalized(0, 0.5), kResultOk);
    const float value = 1.0f;
    editorOf(view)->extern_setParameter(1000000, &value, false);
    EXPECT_FALSE(log.contains("extern_setParameter")) << log.text();
    EXPECT_EQ(view->removed(), kResultOk) << "removing a view never attached does nothing";
    view->release();
}

// The first visible knob whose parameter the host sees.
AM_ViewControl* publishedKnob(AM_ViewMan& viewMan)
{
    AM_ViewControl* found = nullptr;
    forEachViewControl(viewMan.getRootPane(),
                       [&](AM_ViewControl* c)
                       {
                           const ParamInfo* info =
                               c->getPortCount() > 0 ? c->getParamInfo(0) : nullptr;
                           const char* type = c->getTypeName();
                           if (!found && type && std::strcmp(type, "Knob") == 0 && info &&
                               (info->flags & AM_ParamFlag::kPublished) != 0 && c->isVisible(true))
                               found = c;
                       });
    return found;
}

// The instance's editor view with the host's frame set; null when either
// step fails.
IPlugView* framedView(Instance& instance, vst3host::PlugFrame& frame)
{
    IPlugView* view = instance.controller->createView("editor");
    if (view && view->setFrame(plug(&frame)) != kResultOk)
        return nullptr;
    return view;
}

class Vst3EditorWindow : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        server.useAsDisplay();
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                     "VST3 test host");
        ASSERT_NE(parent, nullptr) << error;
        client = XOpenDisplay(server.display());
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override
    {
        if (client)
            XCloseDisplay(client);
        parent2.reset();
        parent.reset();
        ProductDataFolder::TearDown();
    }

    // Two views of the instance, as a host with a second window asks for
    // them: each with its frame, attached (views[0] in `parent`, views[1] in
    // a second host window) and drawn on its frame's run loop.
    void attachTwoViews(Instance& instance, vst3host::PlugFrame (&frames)[2],
                        IPlugView* (&views)[2])
    {
        if (!parent2)
        {
            std::string error;
            parent2 = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                          "VST3 second host window");
            ASSERT_NE(parent2, nullptr) << error;
        }
        const unsigned long parents[2] = {parent->windowId(), parent2->windowId()};
        for (int v = 0; v < 2; ++v)
        {
            views[v] = framedView(instance, frames[v]);
            ASSERT_NE(views[v], nullptr);
            ASSERT_EQ(views[v]->attached(reinterpret_cast<void*>(parents[v]), "X11EmbedWindowID"),
                      kResultOk);
            runLoop(frames[v], 4);
        }
    }

    // What a host does as it closes an editor: the view is removed from its
    // window, given its frame back and let go of.
    static void closeView(IPlugView* view)
    {
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(view->setFrame(nullptr), kResultOk);
        view->release();
    }

    qxr_test::Xvfb server{"1400x1000x24"};
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent2;
    Display* client = nullptr;
};

TEST_F(Vst3EditorWindow, TheDefaultSkinInTheHostsWindowHearsAKnobDragAndReattaches)
{
    // The host's frame outlives the plug-in, as a host's does.
    vst3host::PlugFrame frame;
    Instance instance;
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    const size_t hostTimers = frame.loop.timerCount();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        instance.handler.edits.clear();
        instance.handler.performed.clear();
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        ASSERT_TRUE(editor->isAttached());
        EXPECT_TRUE(std::filesystem::exists(dataFolder + "/Data/Scripts/QuintarXR.txt"))
            << "the default skin joins the data folder";
        EXPECT_TRUE(editor->isOnRunLoop());
        EXPECT_EQ(frame.loop.timerCount(), hostTimers + 1) << "the editor's 25 ms timer";
        EXPECT_EQ(frame.loop.handlerCount(), 1u) << "the X11 connection";
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        ViewRect size{};
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.right - size.left, window->getWidth());
        EXPECT_EQ(size.bottom - size.top, window->getHeight());
        runLoop(frame, 4);

        // Press on a published knob, drag 20 px up, release.
        AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
        AM_ViewControl* knob = publishedKnob(viewMan);
        ASSERT_NE(knob, nullptr) << "the default skin has the patch's knobs";
        const AM_Rect r = *knob->getRect();
        const float scale = viewMan.getScale();
        const AM_Point offset = viewMan.getWindowOffset();
        const int x = static_cast<int>((r.x + r.w / 2) * scale + offset.x);
        const int y = static_cast<int>((r.y + r.h / 2) * scale + offset.y);
        const unsigned long target = window->windowId();
        qxr_test::sendPointerEvent(client, target, ButtonPress, x, y, 0);
        runLoop(frame, 2);
        for (int step = 1; step <= 4; ++step)
        {
            qxr_test::sendPointerEvent(client, target, MotionNotify, x, y - 5 * step, Button1Mask);
            runLoop(frame, 2);
        }
        qxr_test::sendPointerEvent(client, target, ButtonRelease, x, y - 20, Button1Mask);
        runLoop(frame, 4);

        const std::vector<std::string>& edits = instance.handler.edits;
        ASSERT_GE(edits.size(), 3u);
        const std::string id = edits.front().substr(6);
        EXPECT_EQ(edits.front(), "begin " + id);
        EXPECT_EQ(edits.back(), "end " + id);
        EXPECT_EQ(std::count(edits.begin(), edits.end(), "begin " + id), 1);
        ASSERT_FALSE(instance.handler.performed.empty());
        double last = 0.0;
        for (const auto& [param, value] : instance.handler.performed)
        {
            EXPECT_EQ(std::to_string(param), id);
            EXPECT_GE(value, last);
            EXPECT_LE(value, 1.0);
            last = value;
        }

        if (round == 0)
        {
            // Values beyond the range reach the host clamped.
            const ParamInfo* info = knob->getParamInfo(0);
            const auto internal = static_cast<int32_t>(info->ParamID);
            instance.handler.performed.clear();
            for (float value : {info->maxValue + 10.0f, info->minValue - 10.0f})
                editor->view_setParameter(internal, &value);
            ASSERT_EQ(instance.handler.performed.size(), 2u);
            EXPECT_EQ(instance.handler.performed[0].second, 1.0);
            EXPECT_EQ(instance.handler.performed[1].second, 0.0);

            viewMan.redrawAll();
            AM_AGG_Context* context = viewMan.getDrawingContext();
            ASSERT_NE(context, nullptr);
            std::filesystem::create_directories(QXR_TEST_OUTPUT_DIR);
            EXPECT_TRUE(qxr_test::writePng(QXR_TEST_OUTPUT_DIR "/vst3_editor_view.png",
                                           context->getPixels(), context->getWidth(),
                                           context->getHeight()));
        }

        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_FALSE(editor->isAttached());
        EXPECT_FALSE(editor->isOnRunLoop());
        EXPECT_EQ(frame.loop.timerCount(), hostTimers);
        EXPECT_EQ(frame.loop.handlerCount(), 0u);
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    }
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
    EXPECT_EQ(frame.refs.references(), 1u) << "the view gave the frame back";
}

// Host automation of many knobs at once in short blocks (16 samples at
// 48 kHz, 60 blocks between two ticks of the editor's timer): when the tick
// comes, every knob shows the value its parameter ended on, whatever came
// before it within the tick.
TEST_F(Vst3EditorWindow, KnobsFollowTheLastValueOfManyAutomatedParametersAtTheNextTick)
{
    vst3host::PlugFrame frame;
    Instance instance;
    instance.setup(48000.0, 16);
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    runLoop(frame, 4);
    AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
    // Knobs of twelve published float parameters, one knob for each.
    std::vector<std::pair<AM_ViewControl*, ParamID>> knobs;
    forEachViewControl(viewMan.getRootPane(),
                       [&](AM_ViewControl* c)
                       {
                           const ParamInfo* info =
                               c->getPortCount() > 0 ? c->getParamInfo(0) : nullptr;
                           const char* type = c->getTypeName();
                           if (knobs.size() >= 12 || !type || std::strcmp(type, "Knob") != 0 ||
                               !info || (info->flags & AM_ParamFlag::kPublished) == 0 ||
                               (info->type & 0xFF) != AM_ParamType::kFloat)
                               return;
                           for (const auto& known : knobs)
                               if (known.second == info->spare)
                                   return;
                           knobs.emplace_back(c, static_cast<ParamID>(info->spare));
                       });
    ASSERT_EQ(knobs.size(), 12u) << "the default skin has many knobs";

    AM_AudioMan* engine = instance.object->getAudioMan();
    constexpr int kBlocks = 60;
    for (int block = 1; block <= kBlocks; ++block)
    {
        instance.inChanges.clear();
        for (size_t k = 0; k < knobs.size(); ++k)
            instance.inChanges.set(knobs[k].second,
                                   0.1 + 0.8 * block / kBlocks * (k + 1) / knobs.size());
        ASSERT_EQ(instance.process(16), kResultOk);
    }
    instance.inChanges.clear();
    instance.host.loop.fire();
    runLoop(frame, 2);
    for (const auto& [knob, id] : knobs)
    {
        const float played = engine->getParameterValue(static_cast<int32_t>(id), true);
        // A knob keeps its value in hundredths.
        EXPECT_NEAR(knob->getValue(0), played, 0.006)
            << knob->getParamInfo(0)->longName << ": the knob shows the value the engine plays";
    }
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// The default skin in the host's window: it fits a 1280 x 800 screen at
// 100 %; shots at 100 % and 150 % and the times of the first open and of a
// full paint go to the test's output folder, for people to look at.
TEST_F(Vst3EditorWindow, TheDefaultSkinFitsTheScreenAndIsShotAtTwoSizes)
{
    vst3host::PlugFrame frame;
    Instance instance;
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    using Clock = std::chrono::steady_clock;
    const auto before = Clock::now();
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    runLoop(frame, 1);
    const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    runLoop(frame, 8);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_LT(size.right - size.left, 1280);
    EXPECT_LT(size.bottom - size.top, 800);

    AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
    std::filesystem::create_directories(QXR_TEST_OUTPUT_DIR);
    std::string figures = "first open " + std::to_string(openMs) + " ms\n";
    for (const float scale : {1.0f, 1.5f})
    {
        viewMan.setScale(scale);
        runLoop(frame, 8);
        const auto start = Clock::now();
        viewMan.redrawAll();
        runLoop(frame, 1);
        const double paintMs =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        AM_AGG_Context* context = viewMan.getDrawingContext();
        ASSERT_NE(context, nullptr);
        EXPECT_GE(context->getWidth(), static_cast<int>((size.right - size.left) * scale) - 1);
        const std::string percent = std::to_string(static_cast<int>(scale * 100));
        figures += "full paint at " + percent + " % (" + std::to_string(context->getWidth()) +
                   " x " + std::to_string(context->getHeight()) + ") " + std::to_string(paintMs) +
                   " ms\n";
        EXPECT_TRUE(qxr_test::writePng(QXR_TEST_OUTPUT_DIR "/default_skin_" + percent + ".png",
                                       context->getPixels(), context->getWidth(),
                                       context->getHeight()));
    }
    // The open editor at rest: the share of one core the process takes while
    // the host's run loop calls the timers at the editor's interval for two
    // seconds.
    viewMan.setScale(1.0f);
    runLoop(frame, 8);
    timespec cpuBefore{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuBefore);
    const auto idleStart = Clock::now();
    while (Clock::now() - idleStart < std::chrono::seconds(2))
    {
        frame.loop.pollHandlers(static_cast<int>(AM_VST3_ViewInterface::kTimerIntervalMs));
        frame.loop.fire();
    }
    timespec cpuAfter{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuAfter);
    const double wallMs =
        std::chrono::duration<double, std::milli>(Clock::now() - idleStart).count();
    const double cpuMs = static_cast<double>(cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 +
                         static_cast<double>(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;
    figures += "idle open editor " + std::to_string(100.0 * cpuMs / wallMs) + " % of a core\n";
    std::ofstream(QXR_TEST_OUTPUT_DIR "/default_skin_times.txt") << figures;
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// The generated skin (a control for every parameter, module by module) is
// the theme "Generated" of a fresh data folder: the view menu's theme list
// switches to it, and "Default" back to the laid-out panels.
TEST_F(Vst3EditorWindow, TheGeneratedSkinIsAThemeToSwitchToAndBack)
{
    vst3host::PlugFrame frame;
    Instance instance;
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    runLoop(frame, 2);
    AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
    const AM_SkinTheme* generated = viewMan.findTheme(AM_FormatEditor::kGeneratedTheme);
    ASSERT_NE(generated, nullptr) << "the view menu lists the generated skin";
    EXPECT_TRUE(std::filesystem::exists(generated->path)) << generated->path;
    ASSERT_NE(viewMan.getRootView()->findDescendant("Osc1 Panel title"), nullptr);
    const int32_t laidOutHeight = editor->getFormatEditor()->getHeight();

    ASSERT_NE(viewMan.loadTheme(static_cast<int32_t>(generated->index)), nullptr);
    EXPECT_EQ(viewMan.getRootView()->findDescendant("Osc1 Panel title"), nullptr);
    EXPECT_NE(viewMan.getRootView()->findDescendant("Osc1 title"), nullptr) << "a title per module";
    const AM_ViewControl* mainPane = viewMan.getRootView()->getFirstChildControl();
    ASSERT_NE(mainPane, nullptr);
    EXPECT_GT(mainPane->getRect()->h, 800.0f) << "the long list";
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.bottom - size.top, static_cast<int32_t>(mainPane->getRect()->h))
        << "the host is asked for the new size";

    ASSERT_NE(viewMan.loadTheme(0), nullptr);
    EXPECT_NE(viewMan.getRootView()->findDescendant("Osc1 Panel title"), nullptr);
    EXPECT_EQ(editor->getFormatEditor()->getHeight(), laidOutHeight);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// The state counts the editors the user opened ("UI_op"): the size a host
// asks before attaching is measured without counting, so each attach
// counts once and a project saved after that holds the count it had.
// Opening the editor is no edit of the sound: for every factory preset a
// host has restored into the component and the controller, the view
// attached, a second of the host's run loop, and removed leave the
// component's and the controller's state the same (but for the count of
// editor openings they keep), and the host is sent no edit.
TEST_F(Vst3EditorWindow, AttachingTheViewOverAFactoryPresetLeavesBothStatesAlone)
{
    vst3host::PlugFrame frame;
    Instance instance("vst3-testhost", true, false);
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const auto stateOf = [](const std::vector<char>& bytes) {
        return qxr_test::soundStateLines({bytes.data(), bytes.size()});
    };
    const std::vector<std::filesystem::path> files = qxr_test::factoryPresetFiles();
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files)
    {
        SCOPED_TRACE(file.stem().string());
        ASSERT_TRUE(engine.loadPreset(file));
        vst3host::MemoryStream song;
        song.bytes = savedState(instance);
        ASSERT_EQ(instance.component->setState(plug(&song)), kResultOk);
        song.seek(0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(instance.controller->setComponentState(plug(&song)), kResultOk);
        const std::vector<char> component = savedState(instance);
        vst3host::MemoryStream controllerBefore;
        ASSERT_EQ(instance.controller->getState(plug(&controllerBefore)), kResultOk);
        instance.handler.edits.clear();

        IPlugView* view = framedView(instance, frame);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        runLoop(frame, 30);
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(view->setFrame(nullptr), kResultOk);
        view->release();

        EXPECT_EQ(stateOf(savedState(instance)), stateOf(component));
        vst3host::MemoryStream controllerAfter;
        ASSERT_EQ(instance.controller->getState(plug(&controllerAfter)), kResultOk);
        EXPECT_EQ(stateOf(controllerAfter.bytes), stateOf(controllerBefore.bytes));
        EXPECT_EQ(instance.handler.edits, std::vector<std::string>{});
    }
}

TEST_F(Vst3EditorWindow, TheSizeAskedBeforeAttachingCountsNoEditorOpened)
{
    vst3host::PlugFrame frame;
    Instance instance;
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const ParamInfo* opens = engine.findParameter("PCore", "UI_op");
    const ParamInfo* scale = engine.findParameter("PCore", "GScale");
    ASSERT_NE(opens, nullptr);
    ASSERT_NE(scale, nullptr);
    const auto openCount = [&]()
    { return engine.getParameterValue(static_cast<int32_t>(opens->ParamID), false); };
    const float before = openCount();
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        // A new scale is measured again.
        engine.setParameterValue(static_cast<int32_t>(scale->ParamID), round == 1 ? 0.0f : -2.0f,
                                 false);
        IPlugView* view = framedView(instance, frame);
        ASSERT_NE(view, nullptr);
        ViewRect size{};
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(openCount(), before + static_cast<float>(round - 1)) << "only measured";
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        runLoop(frame, 2);
        EXPECT_EQ(openCount(), before + static_cast<float>(round));
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(view->setFrame(nullptr), kResultOk);
        view->release();
    }
}

// A host that asks checkSizeConstraint before any getSize (and again after
// the stored scale changed while the view was removed) is told the size
// the editor then takes in its window.
TEST_F(Vst3EditorWindow, TheSizeCheckedBeforeAnySizeAskedIsTheSizeTheEditorTakes)
{
    vst3host::PlugFrame frame;
    Instance instance;
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const ParamInfo* scale = engine.findParameter("PCore", "GScale");
    ASSERT_NE(scale, nullptr);
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    for (const float stored : {0.0f, -2.0f})
    {
        SCOPED_TRACE(stored);
        engine.setParameterValue(static_cast<int32_t>(scale->ParamID), stored, false);
        ViewRect checked{30, 40, 31, 41};
        ASSERT_EQ(view->checkSizeConstraint(&checked), kResultTrue);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        const AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(std::pair(checked.right - checked.left, checked.bottom - checked.top),
                  std::pair(window->getWidth(), window->getHeight()));
        EXPECT_EQ(std::pair(checked.left, checked.top), std::pair(30, 40)) << "its corner stays";
        EXPECT_EQ(view->removed(), kResultOk);
    }
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// A host that lends no window (a null parent) is refused: no editor opens
// as a window of its own on the screen, and a later attach to a window
// opens it there.
TEST_F(Vst3EditorWindow, AnAttachWithoutAParentWindowIsRefusedAndALaterAttachWorks)
{
    vst3host::PlugFrame frame;
    Instance instance;
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kInvalidArgument);
    EXPECT_FALSE(editor->isAttached());
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 1);
    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kInvalidArgument);
    EXPECT_TRUE(editor->isAttached()) << "the open editor stays in the host's window";
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 1);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// The width and height the view answers to getSize.
std::pair<int, int> sizeAnswered(IPlugView* view)
{
    ViewRect size{};
    EXPECT_EQ(view->getSize(&size), kResultOk);
    return std::pair(size.right - size.left, size.bottom - size.top);
}

// A size the host's frame refuses (resizeView answering false): its window
// keeps the size it had, so the editor goes back to the scale it was drawn
// at there, its window and the size getSize answers with it; a size the
// host takes later is taken.
TEST_F(Vst3EditorWindow, ASizeTheHostRefusesLeavesTheEditorAtTheSizeTheHostHolds)
{
    vst3host::PlugFrame frame;
    bool takes = true;
    std::vector<std::pair<int, int>> asked;
    IPlugView* view = nullptr;
    frame.onResize = [&](vst3host::IPlugView*, vst3host::ViewRect* size)
    {
        asked.emplace_back(size->right - size->left, size->bottom - size->top);
        // A host may read the size while it sizes its window.
        EXPECT_EQ(sizeAnswered(view), asked.back()) << "getSize inside resizeView";
        return takes ? kResultOk : kResultFalse;
    };
    Instance instance;
    view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    runLoop(frame, 4);
    AM_AGG_ViewMan* viewMan = editor->getFormatEditor()->getViewMan();
    const std::pair<int, int> opened = sizeAnswered(view);
    const float openedScale = viewMan->getScale();
    const auto expectSize = [&](std::pair<int, int> size)
    {
        EXPECT_EQ(sizeAnswered(view), size) << "getSize";
        const AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        EXPECT_EQ(std::pair(window->getWidth(), window->getHeight()), size) << "the window";
        EXPECT_EQ(std::pair(editor->getFormatEditor()->getWidth(),
                            editor->getFormatEditor()->getHeight()),
                  size)
            << "the picture";
    };

    takes = false;
    for (const float scale : {1.5f, 0.7f})
    {
        SCOPED_TRACE(scale);
        asked.clear();
        viewMan->setScale(scale);
        runLoop(frame, 2);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().first, static_cast<int>(std::floor(opened.first * scale)))
            << "the host was asked";
        EXPECT_EQ(viewMan->getScale(), openedScale);
        expectSize(opened);
    }

    takes = true;
    viewMan->setScale(1.5f);
    runLoop(frame, 2);
    EXPECT_EQ(viewMan->getScale(), 1.5f);
    expectSize(asked.back());
    EXPECT_EQ(asked.back().first, static_cast<int>(std::floor(opened.first * 1.5f)));
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// The preferences' "DefaultUISize" choice scales the attached editor but
// leaves the instance's stored scale: the size answered after removed is
// the one the next attach takes, not the one shown last.
TEST_F(Vst3EditorWindow, AfterAScaleTheStateDoesNotHoldTheDetachedSizeIsTheReattachedOnes)
{
    vst3host::PlugFrame frame;
    Instance instance;
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const ParamInfo* scale = engine.findParameter("PCore", "GScale");
    ASSERT_NE(scale, nullptr);
    engine.setParameterValue(static_cast<int32_t>(scale->ParamID), -2.0f, false); // 80 %
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    const auto sizeOf = [view]() { return sizeAnswered(view); };
    const auto parentId = reinterpret_cast<void*>(parent->windowId());
    const std::pair<int, int> stored = sizeOf();
    ASSERT_EQ(view->attached(parentId, "X11EmbedWindowID"), kResultOk);
    editor->getFormatEditor()->getViewMan()->setScale(1.2f);
    EXPECT_NE(sizeOf(), stored) << "the host was asked for the size shown";
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(sizeOf(), stored) << "removed";
    ASSERT_EQ(view->attached(parentId, "X11EmbedWindowID"), kResultOk);
    AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::pair(window->getWidth(), window->getHeight()), stored) << "attached again";
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// A song's state names the skin the editor shows: after the host loads a
// song that names another theme than the one shown last, the size the view
// answers before it is attached is again the size the editor then takes.
int64_t stoppedClock()
{
    return 1000;
}

TEST_F(Vst3EditorWindow, TheSizeAnsweredBeforeAttachingFollowsTheSkinASongNames)
{
    // The clock stands still: every state comes within the instance's first
    // second, as a song's does, and brings the instance's own parameters
    // (the skin among them) back.
    AM_VST3_Processor::setClock(&stoppedClock);
    vst3host::PlugFrame frame;
    Instance instance("vst3-testhost", true, false); // with the product's state codec
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    const auto sizeOf = [view]() { return sizeAnswered(view); };
    const auto parentId = reinterpret_cast<void*>(parent->windowId());
    ASSERT_EQ(view->attached(parentId, "X11EmbedWindowID"), kResultOk);
    runLoop(frame, 2);
    AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
    // The user chooses a theme in the view menu; the song saved then names it.
    const auto choose = [&](const std::string& name)
    {
        size_t index = 0;
        while (viewMan.getTheme(index) && viewMan.getTheme(index)->name != name)
            ++index;
        AM_MenuEntry choice;
        choice.command =
            AM_menuCommand(static_cast<int32_t>(index), AM_AppearanceMenu::kThemeGroup);
        AM_AppearanceMenu::ProviderStore store(viewMan);
        EXPECT_TRUE(AM_AppearanceMenu::handleCommand(viewMan, &choice, store).handled) << name;
        runLoop(frame, 2);
        return std::pair(sizeOf(), savedState(instance));
    };
    ASSERT_NE(viewMan.getTheme(0), nullptr);
    const auto [generatedSize, withGenerated] = choose(AM_FormatEditor::kGeneratedTheme);
    const auto [panels, laidOut] = choose(viewMan.getTheme(0)->name);
    ASSERT_NE(generatedSize, panels) << "the generated skin has a size of its own";
    EXPECT_EQ(view->removed(), kResultOk);

    struct Step
    {
        const std::vector<char>* state;
        std::pair<int, int> size;
    };
    for (const Step& step : {Step{&withGenerated, generatedSize}, Step{&laidOut, panels}})
    {
        SCOPED_TRACE(step.size.second);
        // The host loads a song, then makes its window for the editor.
        vst3host::MemoryStream stream;
        stream.bytes = *step.state;
        ASSERT_EQ(instance.component->setState(plug(&stream)), kResultOk);
        EXPECT_EQ(sizeOf(), step.size) << "before attaching";
        ASSERT_EQ(view->attached(parentId, "X11EmbedWindowID"), kResultOk);
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(std::pair(window->getWidth(), window->getHeight()), step.size) << "attached";
        EXPECT_EQ(view->removed(), kResultOk);
    }
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
    AM_VST3_Processor::setClock(nullptr);
}

// The pixel (red, green, blue as 0xRRGGBB) the server shows at a point of
// a window.
unsigned long shownPixel(Display* display, unsigned long window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return pixel;
}

TEST_F(Vst3EditorWindow, AFixedSizeIsAnsweredBeforeOpeningAndTheHostsExtraRoomIsPainted)
{
    vst3host::PlugFrame frame;
    Instance instance;
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    ViewRect before{};
    ASSERT_EQ(view->getSize(&before), kResultOk);
    EXPECT_EQ(AM_WindowsWindow::windowCount(), 0) << "measuring opens no window";
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(before.right - before.left, window->getWidth()) << "the size the editor took";
    EXPECT_EQ(before.bottom - before.top, window->getHeight());
    const int width = window->getWidth();
    const int height = window->getHeight();
    // The editor settles first (its scale is applied once more after the
    // first ticks).
    runLoop(frame, 8);

    EXPECT_EQ(view->canResize(), kResultFalse);
    ViewRect asked{10, 20, 300, 200};
    EXPECT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
    EXPECT_EQ(asked.left, 10);
    EXPECT_EQ(asked.top, 20);
    EXPECT_EQ(asked.right - asked.left, width) << "a fixed size is the only one";
    EXPECT_EQ(asked.bottom - asked.top, height);

    // The host gives more room than the editor takes: the room is painted
    // in the skin's background, and the editor keeps its size.
    // (The host's window is 1300 x 900: the points read lie inside it.)
    ViewRect room{0, 0, width + 100, height};
    const int below = std::min(height, 900) - 1;
    ASSERT_EQ(view->onSize(&room), kResultOk);
    for (int i = 0; i < 6; ++i)
    {
        runLoop(frame, 1);
        XSync(client, False);
    }
    EXPECT_EQ(window->getWidth(), width + 100) << "the window takes the room";
    ViewRect after{};
    ASSERT_EQ(view->getSize(&after), kResultOk);
    EXPECT_EQ(after.right - after.left, width);
    const unsigned long background = 0x22262E; // the default skin's "defaultSkinBackground"
    EXPECT_EQ(shownPixel(client, window->windowId(), width + 40, 10), background);
    EXPECT_EQ(shownPixel(client, window->windowId(), width + 40, below), background);
    EXPECT_EQ(shownPixel(client, window->windowId(), 2, 2), background) << "the skin itself";

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// A host that hands the view its frame only after attaching it: the
// editor joins the frame's run loop then, so its timer and its window's
// events are served, and leaves it when removed.
TEST_F(Vst3EditorWindow, AFrameGivenAfterAttachingDrivesTheEditor)
{
    vst3host::PlugFrame frame;
    Instance instance;
    IPlugView* view = instance.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    EXPECT_FALSE(editor->isOnRunLoop());
    const size_t hostTimers = frame.loop.timerCount();
    ASSERT_EQ(view->setFrame(plug(&frame)), kResultOk);
    EXPECT_TRUE(editor->isOnRunLoop());
    EXPECT_EQ(frame.loop.handlerCount(), 1u) << "the X11 connection";
    EXPECT_GT(frame.loop.timerCount(), hostTimers) << "the editor's 25 ms timer";
    const unsigned long window = editor->getFormatEditor()->getWindow()->windowId();
    for (int i = 0; i < 6; ++i)
    {
        runLoop(frame, 1);
        XSync(client, False);
    }
    EXPECT_EQ(shownPixel(client, window, 2, 2), 0x22262Eul) << "the skin is drawn";
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(editor->isOnRunLoop());
    EXPECT_EQ(frame.loop.handlerCount(), 0u);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// Whatever rectangle a host hands onSize (empty, crossed, edges at the ends
// of an int, larger than any window), the window takes a size from 1 to
// the largest X11 side and the editor keeps ticking; checkSizeConstraint
// answers the fixed size from any near edge.
TEST_F(Vst3EditorWindow, AnyRectangleAHostGivesIsAWindowSize)
{
    vst3host::PlugFrame frame;
    Instance instance;
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
              kResultOk);
    runLoop(frame, 8);
    AM_WindowsWindow* window = editorOf(view)->getFormatEditor()->getWindow();
    ASSERT_NE(window, nullptr);
    ViewRect fixed{};
    ASSERT_EQ(view->getSize(&fixed), kResultOk);
    constexpr int32_t kMin = INT32_MIN;
    constexpr int32_t kMax = INT32_MAX;
    struct Case
    {
        ViewRect given;
        int width;
        int height;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 1, 1},
        {{40, 30, 41, 31}, 1, 1},
        {{10, 10, 5, 5}, 1, 1},
        {{0, 0, 1500, 900}, 1500, 900},
        {{0, 0, 5000000, 40000}, 32767, 32767},
        {{kMin + 1, kMin, kMax, kMax}, 32767, 32767},
        {{kMax, kMax, kMin, kMin}, 1, 1},
    };
    for (const Case& c : cases)
    {
        ViewRect given = c.given;
        SCOPED_TRACE(testing::Message() << given.left << " " << given.top << " " << given.right
                                        << " " << given.bottom);
        ASSERT_EQ(view->onSize(&given), kResultOk);
        runLoop(frame, 2);
        EXPECT_EQ(std::pair(window->getWidth(), window->getHeight()), std::pair(c.width, c.height));
        ViewRect asked = c.given;
        EXPECT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
        EXPECT_EQ(asked.left, c.given.left);
        EXPECT_EQ(static_cast<int64_t>(asked.right) - asked.left,
                  std::min<int64_t>(fixed.right, static_cast<int64_t>(kMax) - c.given.left))
            << "the fixed width, or as much as the int holds";
    }
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

} // namespace

namespace
{

// The Save button's dialog lies in the middle of the editor at every size
// the editor opens at or is switched to (the dialog is laid out in the
// skin's units, the editor's size is in pixels). A shot at 200 % goes to the
// test's output folder.
TEST_F(Vst3EditorWindow, TheSaveDialogIsCentredAtEverySize)
{
    vst3host::PlugFrame frame;
    Instance instance;
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const ParamInfo* stored = engine.findParameter("PCore", "GScale");
    ASSERT_NE(stored, nullptr);
    IPlugView* view = framedView(instance, frame);
    ASSERT_NE(view, nullptr);
    AM_VST3_ViewInterface* editor = editorOf(view);
    struct Case
    {
        float stored;   // the "GScale" value the editor opens at
        float switched; // the size chosen once it is open (0: none)
    };
    for (const Case& c : {Case{10, 0}, Case{-3, 0}, Case{0, 2.0f}, Case{10, 0.7f}})
    {
        SCOPED_TRACE(::testing::Message() << c.stored << " " << c.switched);
        engine.setParameterValue(static_cast<int32_t>(stored->ParamID), c.stored, false);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        runLoop(frame, 8);
        AM_AGG_ViewMan& viewMan = *editor->getFormatEditor()->getViewMan();
        if (c.switched > 0)
        {
            viewMan.setScale(c.switched);
            runLoop(frame, 2);
        }
        auto* save =
            dynamic_cast<AM_ViewControl*>(viewMan.getRootPane()->findDescendant("Save Preset"));
        ASSERT_NE(save, nullptr);
        const AM_Rect r = *save->getRect();
        const float scale = viewMan.getScale();
        const AM_Point offset = viewMan.getWindowOffset();
        AM_Platform::WindowEvent press;
        press.kind = AM_Platform::WindowEvent::kButtonPress;
        press.button = 1;
        press.x = static_cast<int>((r.x + r.w / 2) * scale + offset.x);
        press.y = static_cast<int>((r.y + r.h / 2) * scale + offset.y);
        AM_Platform::WindowEvent release = press;
        release.kind = AM_Platform::WindowEvent::kButtonRelease;
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        window->handleEvent(press);
        window->handleEvent(release);
        runLoop(frame, 2);
        const AM_AGG_EditorDialog* dialog = viewMan.getCurrentDialog();
        ASSERT_NE(dialog, nullptr) << "the Save button asks for the preset's name";
        // The dialog's centre, in window pixels, is the picture's.
        const AM_Rect b = dialog->getBounds();
        AM_AGG_Context* context = viewMan.getDrawingContext();
        EXPECT_NEAR((b.x + b.w / 2) * scale, context->getWidth() / 2.0f, 2.0f);
        EXPECT_NEAR((b.y + b.h / 2) * scale, context->getHeight() / 2.0f, 2.0f);
        if (c.stored == 10 && c.switched == 0)
        {
            viewMan.redrawAll();
            runLoop(frame, 1);
            EXPECT_TRUE(qxr_test::writePng(QXR_TEST_OUTPUT_DIR "/save_dialog_200.png",
                                           context->getPixels(), context->getWidth(),
                                           context->getHeight()));
        }
        EXPECT_EQ(view->removed(), kResultOk);
    }
    EXPECT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
}

// A host that asks for a second view while the first is attached (a second
// window, or a new dock before it removes the old view) gets a view of its
// own: both show the editor and follow the engine, and whichever is removed
// first, the other stays in its window, follows the engine and keeps the
// processor's timer on its frame's run loop. Nothing is left behind.
TEST_F(Vst3EditorWindow, ASecondViewStaysInItsWindowWhicheverViewIsRemovedFirst)
{
    for (const int removedFirst : {0, 1})
    {
        SCOPED_TRACE(removedFirst == 0 ? "the old dock removed" : "the second window closed");
        vst3host::PlugFrame frames[2];
        // A host that offers its run loop only through the views' frames.
        Instance instance("vst3-testhost", false);
        instance.setup();
        IPlugView* views[2] = {};
        ASSERT_NO_FATAL_FAILURE(attachTwoViews(instance, frames, views));
        EXPECT_NE(views[0], views[1]);
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 2);
        EXPECT_EQ(frames[0].loop.timerCount(), 2u) << "the processor's and the editor's";
        EXPECT_EQ(frames[1].loop.timerCount(), 1u) << "the editor's";
        // A published knob the host sets, and then automates in a block,
        // shows in the view (the block's value at the processor's timer).
        auto expectFollowing = [&](int v, double normalized)
        {
            AM_AGG_ViewMan& viewMan = *editorOf(views[v])->getFormatEditor()->getViewMan();
            AM_ViewControl* knob = publishedKnob(viewMan);
            ASSERT_NE(knob, nullptr);
            const auto id = static_cast<ParamID>(knob->getParamInfo(0)->spare);
            for (const bool automated : {false, true})
            {
                SCOPED_TRACE(automated ? "automated" : "set");
                if (automated)
                {
                    instance.inChanges.clear();
                    instance.inChanges.set(id, 1.0 - normalized);
                    ASSERT_EQ(instance.process(16), kResultOk);
                    instance.inChanges.clear();
                }
                else
                    ASSERT_EQ(instance.controller->setParamNormalized(id, normalized), kResultOk);
                for (vst3host::PlugFrame& frame : frames)
                    runLoop(frame, 2);
                const float played = instance.object->getAudioMan()->getParameterValue(
                    static_cast<int32_t>(id), true);
                EXPECT_NEAR(knob->getValue(0), played, 0.006) << "view " << v;
            }
        };
        expectFollowing(0, 0.2);
        expectFollowing(1, 0.3);

        const int kept = 1 - removedFirst;
        closeView(views[removedFirst]);
        runLoop(frames[kept], 4);
        AM_VST3_ViewInterface* editor = editorOf(views[kept]);
        EXPECT_TRUE(editor->isAttached());
        EXPECT_TRUE(editor->isOnRunLoop());
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 1);
        EXPECT_EQ(frames[removedFirst].loop.timerCount(), 0u);
        EXPECT_EQ(frames[kept].loop.timerCount(), 2u) << "the processor's timer went on";
        expectFollowing(kept, 0.7);

        // A view asked for now is one not attached.
        IPlugView* next = instance.controller->createView("editor");
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, views[kept]);
        EXPECT_FALSE(editorOf(next)->isAttached());
        next->release();

        closeView(views[kept]);
        EXPECT_EQ(AM_WindowsWindow::windowCount(), 0);
        for (vst3host::PlugFrame& frame : frames)
        {
            EXPECT_EQ(frame.loop.timerCount(), 0u);
            EXPECT_EQ(frame.refs.references(), 1u) << "the view gave the frame back";
        }
    }
}

// A controller learned in either of two attached views ends the learn in
// the view that asked for it, and the learn overlay of each takes the new
// assignment map: the audio side's announcement reaches every open view,
// whichever view's timer reads it.
TEST_F(Vst3EditorWindow, ALearnInEitherOfTwoViewsShowsInBoth)
{
    vst3host::PlugFrame frames[2];
    Instance instance;
    IPlugView* views[2] = {};
    ASSERT_NO_FATAL_FAILURE(attachTwoViews(instance, frames, views));
    auto viewManOf = [&](int v) -> AM_AGG_ViewMan&
    { return *editorOf(views[v])->getFormatEditor()->getViewMan(); };
    auto overlay = [&](int v) { return qxr_test::learnOverlay(viewManOf(v)); };
    for (int v = 0; v < 2; ++v)
        ASSERT_NE(overlay(v), nullptr) << "the skin has no learn overlay";
    AM_ViewControl* knob = publishedKnob(viewManOf(0));
    ASSERT_NE(knob, nullptr);
    const auto internal = static_cast<int32_t>(knob->getParamInfo(0)->ParamID);
    AM_AudioMan& engine = *instance.object->getAudioMan();
    for (const int learner : {0, 1})
    {
        SCOPED_TRACE(learner);
        viewManOf(learner).startMidiLearn(internal);
        ASSERT_TRUE(viewManOf(learner).isInMidiLearnSelection(internal));
        const uint8_t bytes[] = {0xB0, static_cast<uint8_t>(30 + learner), 64};
        engine.receiveMidiBytes(bytes, 0);
        engine.timerTick();
        // One timer call of each view, the first view's first.
        for (int v = 0; v < 2; ++v)
            viewManOf(v).timer();
        EXPECT_FALSE(viewManOf(learner).isInMidiLearnSelection(internal)) << "the learn is over";
        for (int v = 0; v < 2; ++v)
            EXPECT_EQ(overlay(v)->getMapVersionSeen(),
                      static_cast<int32_t>(MidiAssignMap::getChangeCounter()))
                << "view " << v;
    }
    for (IPlugView* view : views)
        closeView(view);
}

} // namespace
