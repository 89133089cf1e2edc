// The VST3 editor's undo history of the default skin over the product's
// engine, while the host brings other sounds: its state, its program list
// and program changes in its blocks. Alt+U and Alt+R in the editor never
// put values of the sound before into the sound the host brought; a preset
// the editor's own browser loads stays a step of the history.
#include "Vst3TestFixture.h"

#include "AM_VST3/AM_VST3_ViewInterface.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/MidiProgramFiles.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "platform/AM_X11Window.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "support/EditorPoints.h"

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
// The program parameter of the plug-in's MIDI mapping, on channel 1.
constexpr ParamID kProgram = 400001;

class Vst3EditorUndo : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        // The presets only, so that the editor opens its default skin.
        fs::copy(QXR_TEST_DATA_DIR "/fixtures/presets.data/Presets", dataFolder + "/Presets",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        qxr_test::writeSwingPrograms(presets("MIDI Programs"));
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
        ASSERT_TRUE(list->hasReadyDatabase());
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
    float value(const char* module, const char* parameter)
    {
        return engine().getParameterValue(engine().findParameterID(module, parameter), false);
    }
    // The centre of the skin's control, in the window's coordinates.
    AM_Point centre(const char* name)
    {
        auto* control =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootPane()->findDescendant(name));
        EXPECT_NE(control, nullptr) << name;
        return control ? qxr_test::centreInWindow(viewMan(), *control) : AM_Point{0, 0};
    }
    // The release knob's centre, a pixel or two aside from the last press's
    // point, so that presses in a row make no double click (a reset).
    AM_Point releaseKnob()
    {
        AM_Point at = centre("ENV1 Rel");
        at.x += static_cast<float>(presses++ % 5) - 2.0f;
        return at;
    }
    // The release knob dragged up by a few pixels: one step of the history.
    void dragRelease(float pixels)
    {
        AM_Point at = releaseKnob();
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseDrag({at.x, at.y - pixels});
        viewMan().handleMouseUp({at.x, at.y - pixels});
        runLoop(1);
    }
    void key(char k)
    {
        viewMan().handleKeyEvent(k, kAlt);
        runLoop(1);
    }
    // A block with the program parameter set, on a thread of its own as a
    // host's audio thread processes it.
    void programInABlock(double normalized)
    {
        instance->inChanges.clear();
        instance->inChanges.set(kProgram, normalized);
        std::thread audio([this]() { EXPECT_EQ(instance->process(256), kResultOk); });
        audio.join();
        instance->inChanges.clear();
    }
    void setHostState(const std::vector<char>& bytes)
    {
        vst3host::MemoryStream stream(true);
        stream.bytes = bytes;
        ASSERT_EQ(instance->component->setState(plug(&stream)), kResultOk);
        stream.position = 0;
        ASSERT_EQ(instance->controller->setComponentState(plug(&stream)), kResultOk);
    }

    qxr_test::Xvfb server{"1600x1200x24"};
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    vst3host::PlugFrame frame;
    std::unique_ptr<Instance> instance;
    IPlugView* view = nullptr;
    AM_VST3_ViewInterface* editor = nullptr;
    int presses = 0;
};

// Two edits, one of them undone, then the host brings a sound: neither key
// changes that sound afterwards (the history of the sound before is gone),
// and the next edit is a step that undo takes back to the brought value.
TEST_F(Vst3EditorUndo, ASoundTheHostBringsIsNotChangedByUndoOrRedo)
{
    std::vector<char> hostsPreset;
    struct Case
    {
        const char* name;
        std::function<void()> bring;
        float swing; // of the sound brought
        bool tick;   // the editor's tick runs before the keys
    };
    const Case cases[] = {
        {"a program of the host's program list",
         [&]
         { ASSERT_EQ(instance->controller->setParamNormalized(kProgram, 1.0 / 127.0), kResultOk); },
         20.0f, true},
        {"a program change in a block", [&] { programInABlock(0.0); }, 10.0f, true},
        {"a state the host loads", [&] { setHostState(hostsPreset); }, 30.0f, true},
        {"the host's undo, which gives its state back, and a key before the next tick",
         [&] { setHostState(hostsPreset); }, 30.0f, false},
    };
    // The host's preset: a sound with another swing and release.
    engine().setParameterValue(engine().findParameterID("PCore", "Swing"), 30.0f, false);
    dragRelease(25);
    hostsPreset = savedState(*instance);
    const float hostsRelease = value("ENV1", "Rel");

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dragRelease(10);
        dragRelease(10);
        key('u');
        ASSERT_TRUE(viewMan().canUndo());
        ASSERT_TRUE(viewMan().canRedo());
        // The host's undo restores the state its preset brought after an
        // edit in the editor.
        if (std::string(c.name).find("undo") != std::string::npos)
            dragRelease(10);

        c.bring();
        if (c.tick)
            runLoop(2);
        ASSERT_FLOAT_EQ(value("PCore", "Swing"), c.swing) << "the host's sound plays";
        const float brought = value("ENV1", "Rel");
        if (c.swing == 30.0f)
        {
            EXPECT_FLOAT_EQ(brought, hostsRelease);
        }
        if (c.tick)
        {
            EXPECT_FALSE(viewMan().canUndo());
            EXPECT_FALSE(viewMan().canRedo());
        }
        key('u');
        key('r');
        EXPECT_FALSE(viewMan().canUndo());
        EXPECT_FALSE(viewMan().canRedo());
        EXPECT_FLOAT_EQ(value("ENV1", "Rel"), brought) << "neither key changed the sound";

        dragRelease(10);
        ASSERT_NE(value("ENV1", "Rel"), brought);
        key('u');
        EXPECT_FLOAT_EQ(value("ENV1", "Rel"), brought) << "the next edit is a step";
        EXPECT_FLOAT_EQ(value("PCore", "Swing"), c.swing);
    }
}

// A drag that a program change interrupts began on the sound before: it is
// no step, as undoing it would give the new sound the old release.
TEST_F(Vst3EditorUndo, AnEditOpenWhileAProgramChangesIsNoStep)
{
    dragRelease(10);
    AM_Point at = releaseKnob();
    viewMan().handleMouseDown(at, 0);
    viewMan().handleMouseDrag({at.x, at.y - 10});
    programInABlock(1.0 / 127.0);
    runLoop(2);
    viewMan().handleMouseDrag({at.x, at.y - 20});
    viewMan().handleMouseUp({at.x, at.y - 20});
    const float edited = value("ENV1", "Rel");
    EXPECT_FALSE(viewMan().canUndo());
    key('u');
    EXPECT_FLOAT_EQ(value("ENV1", "Rel"), edited);
    EXPECT_FLOAT_EQ(value("PCore", "Swing"), 20.0f);
}

// A preset the editor's browser loads is a step: undo gives the sound
// before it back, redo the preset, and an edit before it stays undoable.
TEST_F(Vst3EditorUndo, APresetTheEditorLoadsStaysAStep)
{
    dragRelease(10);
    const float swing = value("PCore", "Swing");
    const float release = value("ENV1", "Rel");
    AM_Point next = centre("Next");
    viewMan().handleMouseDown(next, 0);
    viewMan().handleMouseUp(next);
    runLoop(4);
    const float loaded = value("PCore", "Swing");
    ASSERT_NE(loaded, swing) << "the browser loaded a preset";
    key('u');
    EXPECT_FLOAT_EQ(value("PCore", "Swing"), swing);
    EXPECT_FLOAT_EQ(value("ENV1", "Rel"), release);
    key('r');
    EXPECT_FLOAT_EQ(value("PCore", "Swing"), loaded);
    key('u');
    key('u');
    EXPECT_NE(value("ENV1", "Rel"), release) << "the edit before the preset is undone too";
}

} // namespace
