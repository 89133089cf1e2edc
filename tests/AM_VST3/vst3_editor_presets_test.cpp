// The VST3 editor over the product's patch library, attached under Xvfb to
// a window of the host's own: real presses on the skin's next and previous
// buttons step through a folder of preset files, the processor's engine
// loads each and the info display shows each name (screenshots of what the
// server shows are kept in the test's output folder); a state the editor
// gives the engine itself goes to the audio manager with every control
// refreshed, and the preset notification after it leaves the list alone.
#include "Vst3TestFixture.h"

#include "AM_VST3/AM_VST3_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_WindowsWindow.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_X11Window.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/X11PointerEvent.h"
#include "support/X11WindowImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace vst3test;

namespace
{

namespace fs = std::filesystem;

// What the server shows of the window, as a PNG in the output folder.
bool writeShownWindow(Display* display, unsigned long window, int width, int height,
                      const std::string& name)
{
    return qxr_test::writeShownWindow(display, window, width, height,
                                      std::string(QXR_TEST_OUTPUT_DIR) + "/" + name);
}

class Vst3EditorPresets : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        fs::copy(QXR_TEST_DATA_DIR "/fixtures/presets.data", dataFolder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        server.useAsDisplay();
        std::string error;
        parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 600, 200, error,
                                                     "VST3 test host");
        ASSERT_NE(parent, nullptr) << error;
        client = XOpenDisplay(server.display());
        ASSERT_NE(client, nullptr);
        view = instance.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->setFrame(plug(&frame)), kResultOk);
        editor = static_cast<AM_VST3_ViewInterface*>(view);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        runLoop(frame, 2);
    }
    void TearDown() override
    {
        if (view)
        {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        if (client)
            XCloseDisplay(client);
        parent.reset();
        ProductDataFolder::TearDown();
    }

    ModulePresetList* library() { return editor->findModulePresetList("Presets"); }
    // Lets the database's scan end and its state reach the list.
    void settle()
    {
        ModulePresetList* list = library();
        ASSERT_NE(list, nullptr) << "the editor opened the patch library";
        ASSERT_NE(list->getDatabase(), nullptr);
        while (list->getDatabase()->impl().isScanning())
            std::this_thread::yield();
        runLoop(frame, 3);
        ASSERT_TRUE(list->hasReadyDatabase());
    }
    AM_AGG_ViewMan& viewMan() { return *editor->getFormatEditor()->getViewMan(); }
    AM_ViewControl* control(const char* name)
    {
        AM_ViewControl* root = viewMan().getRootPane();
        return root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name)) : nullptr;
    }
    std::string statusText()
    {
        auto* display = dynamic_cast<AM_View_InfoDisplay*>(control("Status"));
        return display ? display->getStatusText() : "(no info display)";
    }
    // A press and a release in the middle of the control, sent to the
    // editor's window by the X server.
    void click(const char* name)
    {
        AM_ViewControl* target = control(name);
        ASSERT_NE(target, nullptr) << name;
        const AM_Rect r = *target->getRect();
        const float scale = viewMan().getScale();
        const AM_Point offset = viewMan().getWindowOffset();
        const int x = static_cast<int>((r.x + r.w / 2) * scale + offset.x);
        const int y = static_cast<int>((r.y + r.h / 2) * scale + offset.y);
        const unsigned long window = editor->getFormatEditor()->getWindow()->windowId();
        qxr_test::sendPointerEvent(client, window, ButtonPress, x, y, 0);
        runLoop(frame, 2);
        qxr_test::sendPointerEvent(client, window, ButtonRelease, x, y, Button1Mask);
        runLoop(frame, 4);
    }
    float swing()
    {
        AM_AudioMan* engine = editor->getAudioMan();
        return engine->getParameterValue(engine->findParameterID("PCore", "Swing"), false);
    }
    bool shot(const std::string& name)
    {
        AM_WindowsWindow* window = editor->getFormatEditor()->getWindow();
        XSync(client, False);
        return writeShownWindow(client, window->windowId(), window->getWidth(), window->getHeight(),
                                name);
    }

    qxr_test::Xvfb server{"800x400x24"};
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    Display* client = nullptr;
    vst3host::PlugFrame frame;
    // The product's own engine, with the preset formats' loading side.
    Instance instance{"vst3-testhost", true, false};
    IPlugView* view = nullptr;
    AM_VST3_ViewInterface* editor = nullptr;
};

TEST_F(Vst3EditorPresets, ButtonPressesStepThroughTheFolderAndTheDisplayShowsEachName)
{
    settle();
    struct Step
    {
        const char* button;
        const char* name;
        float swing;
    };
    int shots = 0;
    for (const Step& step :
         {Step{"Next", "Alpha", 11.0f}, Step{"Next", "Beta", 22.0f}, Step{"Prev", "Alpha", 11.0f}})
    {
        SCOPED_TRACE(std::string(step.button) + " to " + step.name);
        click(step.button);
        EXPECT_FLOAT_EQ(swing(), step.swing) << "the processor's engine loaded the preset";
        EXPECT_EQ(library()->currentName, step.name);
        EXPECT_EQ(statusText(), step.name);
        EXPECT_TRUE(shot("vst3_presets_" + std::to_string(++shots) + "_" + step.name + ".png"));
    }
}

TEST_F(Vst3EditorPresets, AStateTheEditorGivesLeavesTheNextNotificationToTheList)
{
    settle();
    click("Next");
    ASSERT_EQ(library()->currentName, "Alpha");
    const std::vector<uint8_t> alpha = editor->getStateInfo("Presets");
    ASSERT_FALSE(alpha.empty());
    click("Next");
    ASSERT_FLOAT_EQ(swing(), 22.0f);

    qxr_test::LogCapture log;
    editor->setStateInfo(alpha.data(), static_cast<int32_t>(alpha.size()), "Presets");
    EXPECT_TRUE(log.contains("AM_VST3_ViewInterface::setStateInfo called! inModuleName Presets"));
    EXPECT_FLOAT_EQ(swing(), 11.0f) << "the state reached the audio manager";
    EXPECT_TRUE(editor->isIgnoringPresetNotification());
    // The engine's preset file still names Alpha; the list shows Beta, as
    // the editor that loaded the state decides. The notification that
    // follows posts nothing, once.
    editor->presentPresetChanged();
    EXPECT_TRUE(log.contains("ignorePresetNotification true"));
    EXPECT_FALSE(library()->pendingPresetChange());
    EXPECT_FALSE(editor->isIgnoringPresetNotification());
    editor->nativePresetChanged("Alpha");
    EXPECT_TRUE(log.contains("AM_VST3_ViewInterface::nativePresetChanged"));
    EXPECT_TRUE(library()->pendingPresetChange()) << "the next one reconciles again";
    runLoop(frame, 2);
    EXPECT_EQ(library()->currentName, "Alpha");
    EXPECT_EQ(statusText(), "Alpha");
}

// An undo in the editor gives the engine a state of the editor's own; a
// preset the host then loads from its own browser (a ".vstpreset" file's
// state with its path) is the host's, and the list names it: it did keep
// the name from before the undo while the host's preset played. A short
// name, or one with a dot, is named whole as well.
TEST_F(Vst3EditorPresets, APresetTheHostLoadsIsNamedAfterItsFileEvenAfterAnUndo)
{
    settle();
    click("Next");
    click("Next");
    ASSERT_EQ(library()->currentName, "Beta");
    const std::vector<char> beta = savedState(instance);
    viewMan().undo();
    runLoop(frame, 4);
    ASSERT_EQ(library()->currentName, "Alpha");
    ASSERT_FLOAT_EQ(swing(), 11.0f);

    for (const char* name : {"Wide Pad", "Bass", "Pad v1.2"})
    {
        SCOPED_TRACE(name);
        vst3host::MemoryStream stream(true);
        stream.bytes = beta;
        stream.attributes.strings["FilePathString"] =
            wide(std::string("/home/u/.vst3/presets/Vexo/QuintarXR/") + name + ".vstpreset");
        ASSERT_EQ(instance.component->setState(plug(&stream)), kResultOk);
        stream.position = 0;
        ASSERT_EQ(instance.controller->setComponentState(plug(&stream)), kResultOk);
        runLoop(frame, 4);
        EXPECT_FLOAT_EQ(swing(), 22.0f) << "the host's preset plays";
        EXPECT_EQ(library()->currentName, name);
        EXPECT_EQ(statusText(), name);
    }
    EXPECT_TRUE(shot("vst3_presets_host_preset.png"));
}
} // namespace
