// Two instances in one host, each with its editor open on the shared data
// folder: a preset loaded in one editor's browser and the size each editor
// was given stay that instance's, and each saved state comes back into a
// new instance as that instance's alone.
#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_WindowsWindow.h"
#include "ProductPlugin.h"
#include "platform/AM_X11Window.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "support/FactoryBankDisplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace
{

// One instance with its editor open in a window of the host's own.
struct Instance
{
    std::unique_ptr<vst_test::ProductPlugin> rig;
    std::unique_ptr<AM_Platform::X11ChildWindow> parent;
    AM_VST_Editor* editor = nullptr;

    AM_FormatEditor& formatEditor() { return *editor->getFormatEditor(); }
    ModulePresetList* library()
    {
        AM_View_Interface* provider = formatEditor().getViewMan()->getViewInterface();
        return provider ? provider->findModulePresetList("Presets") : nullptr;
    }
    void idle()
    {
        rig->dispatch(effEditIdle);
        formatEditor().getViewMan()->timer();
    }
    std::string enginePreset()
    {
        char name[64] = {};
        rig->engine().getCurrentPresetName(name, sizeof name);
        return name;
    }
};

class Vst2TwoEditors : public qxr_test::FactoryBankDisplay
{
protected:
    void TearDown() override
    {
        AM_VST_base::setTickSource(nullptr);
        FactoryBankDisplay::TearDown();
    }
    // A new instance whose stored editor scale is scale, its editor open
    // and its patch library's database ready.
    void open(Instance& instance, float scale)
    {
        instance.rig = std::make_unique<vst_test::ProductPlugin>();
        instance.rig->start(48000.0f, 512);
        AM_AudioMan& engine = instance.rig->engine();
        const ParamInfo* stored = engine.findParameter("PCore", "GScale");
        ASSERT_NE(stored, nullptr);
        engine.setParameterValue(static_cast<int32_t>(stored->ParamID), scale, false);
        std::string error;
        instance.parent = AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error,
                                                              "VST2 test host");
        ASSERT_NE(instance.parent, nullptr) << error;
        instance.editor = static_cast<AM_VST_Editor*>(
            static_cast<AM_VST_base*>(instance.rig->effect->object)->getEditor());
        ASSERT_EQ(instance.rig->dispatch(effEditOpen, 0, 0,
                                         reinterpret_cast<void*>(instance.parent->windowId())),
                  1);
        ModulePresetList* list = instance.library();
        ASSERT_TRUE(list && list->getDatabase());
        while (list->getDatabase()->impl().isScanning())
            std::this_thread::yield();
        for (int i = 0; i < 3; ++i)
            instance.idle();
        ASSERT_TRUE(list->hasReadyDatabase());
    }
};

TEST_F(Vst2TwoEditors, EachInstanceKeepsItsPresetItsSizeAndItsState)
{
    Instance a, b;
    open(a, -2.0f);
    open(b, 0.0f);
    const std::string bank = presets("MIDI Programs");
    ASSERT_TRUE(a.library()->loadPresetFile(bank + "/Acid Glide.qxp"));
    ASSERT_TRUE(b.library()->loadPresetFile(bank + "/Bass Stepper.qxp"));
    for (int i = 0; i < 4; ++i)
    {
        a.idle();
        b.idle();
    }
    for (auto [instance, name] : {std::pair{&a, "Acid Glide"}, std::pair{&b, "Bass Stepper"}})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(instance->enginePreset(), name);
        EXPECT_EQ(instance->library()->currentName, name);
        EXPECT_EQ(instance->rig->programName(), name);
    }
    EXPECT_EQ(a.formatEditor().getWindow()->getWidth(), 992) << "80 %";
    EXPECT_EQ(b.formatEditor().getWindow()->getWidth(), 1240) << "100 %";
    const std::string savedA = a.rig->chunk(false);
    const std::string savedB = b.rig->chunk(false);
    a.rig->dispatch(effEditClose);
    b.rig->dispatch(effEditClose);
    a.rig.reset();
    b.rig.reset();

    // Opened again in the other order, each state restored as a song's
    // right after its instance was made: the adapter's clock stands still,
    // so that a slow machine making the second instance does not make the
    // first one's state a preset's (which keeps the editor's size and skin).
    AM_VST_base::setTickSource(&vst_test::manualTicks);
    vst_test::ProductPlugin reopenedB;
    vst_test::ProductPlugin reopenedA;
    ASSERT_EQ(reopenedB.setChunk(savedB, false), 1);
    ASSERT_EQ(reopenedA.setChunk(savedA, false), 1);
    EXPECT_EQ(reopenedA.programName(), "Acid Glide");
    EXPECT_EQ(reopenedB.programName(), "Bass Stepper");
    EXPECT_TRUE(reopenedA.chunk(false) == savedA);
    EXPECT_TRUE(reopenedB.chunk(false) == savedB);
}

} // namespace
