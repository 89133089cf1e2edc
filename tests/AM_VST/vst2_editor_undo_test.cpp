// The VST2 editor's undo history of the default skin over the product's
// engine, while the host brings other sounds (its chunks, MIDI program
// changes in its blocks): Alt+U and Alt+R never put values of the sound
// before into the sound the host brought.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/MidiProgramFiles.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "ProductPlugin.h"
#include "platform/AM_X11Window.h"
#include "support/EditorPoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr uint32_t kAlt = 8;
constexpr VstInt32 kBlock = 256;

class Vst2EditorUndo : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        if (!server.running())
            GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
        qxr_test::writeSwingPrograms(presets("MIDI Programs"));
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
    float value(const char* module, const char* parameter)
    {
        AM_AudioMan& engine = plugin->engine();
        return engine.getParameterValue(engine.findParameterID(module, parameter), false);
    }
    // The release knob's centre in the window, a pixel or two aside from the
    // last press's point, so that presses in a row make no double click.
    AM_Point releaseKnob()
    {
        auto* knob =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootPane()->findDescendant("ENV1 Rel"));
        EXPECT_NE(knob, nullptr);
        if (!knob)
            return {0, 0};
        AM_Point at = qxr_test::centreInWindow(viewMan(), *knob);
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
        idle();
    }
    void key(char k)
    {
        viewMan().handleKeyEvent(k, kAlt);
        idle();
    }
    // A program change and the block it comes with, on a thread of its own
    // as a host's audio thread delivers them.
    void programInABlock(int program)
    {
        std::thread audio(
            [&]()
            {
                AM_STD::AudioThreadScope block;
                plugin->sendMidi(0xC0, program, 0);
                plugin->effect->processReplacing(plugin->effect, nullptr, outputs, kBlock);
            });
        audio.join();
    }

    qxr_test::Xvfb server{"1600x1200x24"};
    std::unique_ptr<vst_test::ProductPlugin> plugin;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    AM_VST_Editor* editor = nullptr;
    int presses = 0;
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
    float* outputs[2] = {left.data(), right.data()};
};

// Two edits, one of them undone, then the host brings a sound: neither key
// changes that sound afterwards, and the next edit is a step that undo
// takes back to the brought value.
TEST_F(Vst2EditorUndo, ASoundTheHostBringsIsNotChangedByUndoOrRedo)
{
    std::string bank;
    std::string program;
    struct Case
    {
        const char* name;
        std::function<void()> bring;
        float swing; // of the sound brought
    };
    const Case cases[] = {
        {"a MIDI program change in a block", [&] { programInABlock(1); }, 20.0f},
        {"the host's bank chunk", [&] { ASSERT_EQ(plugin->setChunk(bank, false), 1); }, 30.0f},
        {"the host's undo, which gives its program chunk back",
         [&] { ASSERT_EQ(plugin->setChunk(program, true), 1); }, 30.0f},
    };
    AM_AudioMan& engine = plugin->engine();
    engine.setParameterValue(engine.findParameterID("PCore", "Swing"), 30.0f, false);
    dragRelease(25);
    bank = plugin->chunk(false);
    program = plugin->chunk(true);
    ASSERT_FALSE(bank.empty());
    ASSERT_FALSE(program.empty());

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dragRelease(10);
        dragRelease(10);
        key('u');
        ASSERT_TRUE(viewMan().canUndo());
        ASSERT_TRUE(viewMan().canRedo());

        c.bring();
        idle();
        ASSERT_FLOAT_EQ(value("PCore", "Swing"), c.swing) << "the host's sound plays";
        const float brought = value("ENV1", "Rel");
        EXPECT_FALSE(viewMan().canUndo());
        EXPECT_FALSE(viewMan().canRedo());
        key('u');
        key('r');
        EXPECT_FLOAT_EQ(value("ENV1", "Rel"), brought) << "neither key changed the sound";

        dragRelease(10);
        ASSERT_NE(value("ENV1", "Rel"), brought);
        key('u');
        EXPECT_FLOAT_EQ(value("ENV1", "Rel"), brought) << "the next edit is a step";
    }
}

// effSetProgram chooses the program the host's list shows and leaves the
// sound as it plays: the edit before it is still the step undo takes back.
TEST_F(Vst2EditorUndo, TheHostsProgramChoiceKeepsTheHistoryOfTheSoundThatPlays)
{
    const float before = value("ENV1", "Rel");
    dragRelease(10);
    const float edited = value("ENV1", "Rel");
    ASSERT_NE(edited, before);
    plugin->dispatch(effSetProgram, 0, 0);
    idle();
    EXPECT_FLOAT_EQ(value("ENV1", "Rel"), edited);
    key('u');
    EXPECT_FLOAT_EQ(value("ENV1", "Rel"), before);
}

} // namespace
