// The editor over the product's engine and its patch library, opened as the
// plug-in formats open it, on a data folder with real preset files: the
// buttons' next and previous preset commands step through the folder, the
// engine loads each preset and the info display shows each name; the info
// display's menu lists the folder's presets; a preset dropped on the display
// is refused until the library is ready, then copied into the selected
// folder and loaded; undo gives back the sound and the preset shown; and
// the browser's switches reach the library. With the factory bank
// installed, next and previous step through the bank in its order.
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_DialogService.h"
#include "platform/AM_EditorWindow.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_PresetLoading.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"
#include "support/FactoryBank.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

namespace fs = std::filesystem;

class PresetLibraryJoin : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        fs::copy(QXR_TEST_DATA_DIR "/fixtures/presets.data", dataFolder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fillDataFolder();
        AM_Platform::setDialogService(&dialogs);
        AM_View_Controls::install();
        engine = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
        engine->setTimerService(&timers);
        engine->engage();
        // The plug-in's engine reads preset files through the preset codec.
        AM_Presets::installPresetLoading(*engine);
        provider = std::make_unique<AM_Base_View_Interface>(engine.get(), nullptr);
        ASSERT_TRUE(editor.createViewMan(*provider, 1200, 600));
        viewMan = editor.getViewMan();
        window = std::make_unique<AM_Platform::HeadlessEditorWindow>(editor.getWidth(),
                                                                     editor.getHeight());
        viewMan->windowAttached(window.get());
    }
    void TearDown() override
    {
        if (viewMan)
            viewMan->windowAttached(nullptr);
        editor.close();
        provider.reset();
        engine.reset();
        AM_Platform::setDialogService(nullptr);
        ProductDataFolder::TearDown();
    }

    // What a fixture adds to the data folder before the editor opens.
    virtual void fillDataFolder() {}
    ModulePresetList* library() { return provider->findModulePresetList("Presets"); }
    // Lets the database's scan end and its state reach the list.
    void settle()
    {
        ModulePresetList* list = library();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->getDatabase(), nullptr);
        while (list->getDatabase()->impl().isScanning())
            std::this_thread::yield();
        viewMan->windowTick();
        viewMan->windowTick();
        ASSERT_TRUE(list->hasReadyDatabase());
    }
    AM_ViewControl* control(const char* name)
    {
        AM_ViewControl* root = viewMan->getRootPane();
        return root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(name)) : nullptr;
    }
    AM_View_InfoDisplay& status()
    {
        auto* display = dynamic_cast<AM_View_InfoDisplay*>(control("Status"));
        EXPECT_NE(display, nullptr);
        return *display;
    }
    // A click in the middle of the control, as the window hands it over.
    // A press and release at the control's middle, with the keys held.
    void press(const char* name, uint32_t modifiers)
    {
        AM_ViewControl* target = control(name);
        ASSERT_NE(target, nullptr) << name;
        const AM_Rect& r = *target->getRect();
        const int x = static_cast<int>(r.x + r.w / 2);
        const int y = static_cast<int>(r.y + r.h / 2);
        viewMan->windowMouseDown(x, y, modifiers);
        viewMan->windowMouseUp(x, y);
    }
    void click(const char* name)
    {
        press(name, 0);
        viewMan->windowTick();
    }
    float swing()
    {
        return engine->getParameterValue(engine->findParameterID("PCore", "Swing"), false);
    }
    std::string presetFile()
    {
        const ParamInfo* file = provider->findParameter("PCore", "PFile");
        const auto* text = static_cast<const char*>(
            provider->getValuePointer(static_cast<int32_t>(file->ParamID)));
        return text ? std::string(text, strnlen(text, static_cast<size_t>(file->maxValue))) : "";
    }

    AM_Platform::ScriptedDialogService dialogs;
    AM_Platform::ManualTimerService timers;
    std::unique_ptr<QuintarXR_AudioMan> engine;
    std::unique_ptr<AM_Base_View_Interface> provider;
    AM_FormatEditor editor;
    AM_AGG_ViewMan* viewMan = nullptr;
    std::unique_ptr<AM_Platform::HeadlessEditorWindow> window;
};

TEST_F(PresetLibraryJoin, NextAndPreviousStepThroughTheFolderAndTheDisplayShowsEachName)
{
    ASSERT_NE(library(), nullptr) << "opening the editor opens the patch library";
    EXPECT_EQ(library()->moduleShortName, "main");
    viewMan->announcePresetName();
    EXPECT_EQ(status().getStatusText(), "") << "no preset shown yet";
    settle();
    struct Step
    {
        const char* button;
        const char* name;
        float swing;
    };
    for (const Step& step :
         {Step{"Next", "Alpha", 11.0f}, Step{"Next", "Beta", 22.0f}, Step{"Next", "Gamma", 33.0f},
          Step{"Prev", "Beta", 22.0f}, Step{"Prev", "Alpha", 11.0f}})
    {
        SCOPED_TRACE(std::string(step.button) + " to " + step.name);
        click(step.button);
        EXPECT_FLOAT_EQ(swing(), step.swing) << "the engine loaded the preset";
        EXPECT_EQ(presetFile(), std::string(step.name) + ".qxp");
        EXPECT_EQ(library()->currentName, step.name);
        EXPECT_EQ(status().getStatusText(), step.name);
    }
    // The view manager reports the current preset to the display chain;
    // nothing while the list shows none.
    status().receiveMessage(nullptr, AM_ViewMsg::kStatusText, 0, const_cast<char*>("other"));
    viewMan->announcePresetName();
    EXPECT_EQ(status().getStatusText(), "Alpha");
    // The display's menu lists the folder's presets, the current one ticked,
    // and loads the one chosen.
    const std::vector<AM_PresetListTarget::PresetEntry> listed =
        provider->findPresetList("Presets")->getCurrentFolderPresets();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].name, "Alpha");
    EXPECT_TRUE(listed[0].current);
    EXPECT_EQ(listed[2].path, presets("Pads/Gamma.qxp"));
    EXPECT_TRUE(provider->findPresetList("Presets")->loadPresetAtPath(listed[2].path));
    EXPECT_FLOAT_EQ(swing(), 33.0f);
    EXPECT_EQ(status().getStatusText(), "Gamma");
}

class FactoryBankJoin : public PresetLibraryJoin
{
protected:
    void fillDataFolder() override { qxr_test::installFactoryBank(dataFolder); }
};

TEST_F(FactoryBankJoin, NextAndPreviousStepThroughTheFactoryBankInItsOrder)
{
    settle();
    ModulePresetList* list = library();
    PresetFolder* bank = list->getRoot()->findChildByPath("\\Local\\MIDI Programs", false);
    ASSERT_NE(bank, nullptr) << "the installed bank is a folder of the library";
    list->selectFolder(bank, true);
    viewMan->windowTick();
    const auto files = qxr_test::factoryPresetFiles();
    for (const auto& file : files)
    {
        const std::string name = file.stem().string();
        SCOPED_TRACE("Next to " + name);
        click("Next");
        EXPECT_EQ(presetFile(), name + ".qxp");
        EXPECT_EQ(status().getStatusText(), name);
    }
    click("Prev");
    EXPECT_EQ(library()->currentName, files[files.size() - 2].stem().string());
    EXPECT_EQ(status().getStatusText(), files[files.size() - 2].stem().string());
}

// Another skin chosen (or the same one read again) shows the preset loaded,
// not the instance's name, in its display.
TEST_F(PresetLibraryJoin, ASkinChosenAfterAPresetShowsItsName)
{
    settle();
    click("Next");
    ASSERT_EQ(status().getStatusText(), "Alpha");
    ASSERT_NE(viewMan->loadTheme(0), nullptr);
    EXPECT_EQ(status().getStatusText(), "Alpha");
}

TEST_F(PresetLibraryJoin, UndoGivesBackTheSoundAndThePresetTheListShowed)
{
    settle();
    click("Next");
    click("Next");
    ASSERT_EQ(library()->currentName, "Beta");
    viewMan->endUndo();
    viewMan->performCommand(AM_fourCharCode("undo"), nullptr);
    EXPECT_FLOAT_EQ(swing(), 11.0f);
    EXPECT_EQ(library()->currentName, "Alpha");
    EXPECT_EQ(status().getStatusText(), "Alpha");
    viewMan->performCommand(AM_fourCharCode("redo"), nullptr);
    EXPECT_FLOAT_EQ(swing(), 22.0f);
    EXPECT_EQ(library()->currentName, "Beta");
}

// Next with Alt steps a hundred presets further, one a tick: the run is one
// step of the undo history, closed with its last preset, so that the next
// edit is a step of its own and undo goes back to where the run began.
TEST_F(PresetLibraryJoin, ARunOfPresetStepsIsOneStepClosedWithTheRun)
{
    settle();
    click("Next");
    ASSERT_EQ(library()->currentName, "Alpha");
    constexpr uint32_t kAlt = 8;
    press("Next", kAlt);
    ASSERT_EQ(library()->currentName, "Beta") << "the first step at once";
    // Two steps of the run are enough: a hundred through three presets end
    // where an undo that went back to the run's last but one would.
    ASSERT_NE(viewMan->getPresetStepCount(), 0);
    viewMan->setPresetStepCount(2);
    while (viewMan->getPresetStepCount() != 0)
        viewMan->windowTick();
    ASSERT_EQ(library()->currentName, "Alpha") << "Gamma, then round to Alpha";
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the run's step is closed";

    viewMan->performCommand(AM_fourCharCode("undo"), nullptr);
    EXPECT_EQ(library()->currentName, "Beta") << "where the run began";
    viewMan->performCommand(AM_fourCharCode("undo"), nullptr);
    EXPECT_EQ(library()->currentName, "Alpha");
}

// Undo during a run of preset steps (Alt+U, or the undo command of a
// button) ends the run and takes it back, as it takes back a wheel turn
// still open: it undid the step before the run while the run stepped on
// from the sound that undo gave back, and the run's close then dropped the
// undone step, so that redo could not give it again.
TEST_F(PresetLibraryJoin, UndoDuringARunOfPresetStepsEndsTheRunAndTakesItBack)
{
    settle();
    click("Next");
    ASSERT_EQ(library()->currentName, "Alpha");
    constexpr uint32_t kAlt = 8;
    for (const bool byKey : {true, false})
    {
        press("Next", kAlt);
        ASSERT_EQ(library()->currentName, "Beta");
        ASSERT_NE(viewMan->getPresetStepCount(), 0) << "the run goes on";
        if (byKey)
            viewMan->handleKeyEvent('u', kAlt);
        else
            viewMan->performCommand(AM_fourCharCode("undo"), nullptr);
        EXPECT_EQ(viewMan->getPresetStepCount(), 0) << "the run ends";
        viewMan->windowTick();
        viewMan->windowTick();
        EXPECT_EQ(library()->currentName, "Alpha") << "where the run began";
        EXPECT_FLOAT_EQ(swing(), 11.0f);
        viewMan->performCommand(AM_fourCharCode("redo"), nullptr);
        viewMan->windowTick();
        EXPECT_EQ(library()->currentName, "Beta") << "the run's step is given again";
        EXPECT_FLOAT_EQ(swing(), 22.0f);
        viewMan->performCommand(AM_fourCharCode("undo"), nullptr);
        viewMan->windowTick();
        ASSERT_EQ(library()->currentName, "Alpha");
    }
    viewMan->performCommand(AM_fourCharCode("undo"), nullptr);
    EXPECT_FLOAT_EQ(swing(), 0.0f) << "the step before the runs is still there";
}

TEST_F(PresetLibraryJoin, InitKeepsTheFoldersAndUndoBringsThePresetBack)
{
    settle();
    click("Next");
    ASSERT_EQ(library()->currentName, "Alpha");
    const PresetFolder* pads = library()->getSelectedFolder();
    ASSERT_NE(pads, nullptr);
    viewMan->endUndo();
    status().initPluginState();
    EXPECT_FLOAT_EQ(swing(), 0.0f) << "the initial sound";
    EXPECT_EQ(library()->getSelectedFolder(), pads) << "the folder stays selected";
    const ParamInfo* folder = provider->findParameter("PCore", "PFold");
    const auto* text =
        static_cast<const char*>(provider->getValuePointer(static_cast<int32_t>(folder->ParamID)));
    EXPECT_EQ(std::string(text), pads->getTreePath());
    viewMan->performCommand(AM_fourCharCode("undo"), nullptr);
    EXPECT_FLOAT_EQ(swing(), 11.0f);
    EXPECT_EQ(library()->currentName, "Alpha");
}

// A drag of one preset file from outside the library, with copying allowed.
struct PresetDrag
{
    explicit PresetDrag(const std::string& path)
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = AM_Clipboard::Type::LibraryPresets;
        item.content = AM_Clipboard::Paths{boost::filesystem::path(path)};
        core.contents.items.push_back(item);
        core.contents.allowedEffects = AM_DragDrop::Effect::kCopy | AM_DragDrop::Effect::kAny;
    }
    AM_DragDrop::SessionCore core;
    AM_DragDrop::Session session{core};
};

TEST_F(PresetLibraryJoin, APresetDropWaitsForTheLibraryThenIsCopiedAndLoaded)
{
    const std::string dropped = root.file("Dropped.qxp");
    ASSERT_TRUE(qxr_test::writeFile(dropped, "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\n"
                                             "Swing=44\n"));
    // Before the list is ready the library is busy: every drop is refused.
    // The scan runs on its own thread and may end at any moment, but the
    // first scan only ever moves towards ready: a library still not ready
    // after an answer was not ready when it gave it.
    {
        const bool busy = viewMan->checkPresetLibraryState();
        PresetDrag early(dropped);
        const std::string answer = status().getDropAction(early.session).message;
        if (!library()->hasReadyDatabase())
        {
            EXPECT_TRUE(busy);
            EXPECT_EQ(answer, "Not Allowed");
        }
    }
    settle();
    EXPECT_FALSE(viewMan->checkPresetLibraryState()) << "ready";
    ASSERT_NE(viewMan->getPresetTagTable(), nullptr);
    EXPECT_EQ(viewMan->getPresetTagTable(), &library()->getDatabase()->impl().tagModel());

    PresetDrag drag(dropped);
    const AM_DragDrop::ReceiverResponse response = status().getDropAction(drag.session);
    EXPECT_EQ(response.message, "Load & Copy to %1");
    EXPECT_EQ(response.insert, dataFolder + "/Presets/QuintarXR");
    drag.core.response.effect = response.number;
    ASSERT_TRUE(status().performDrop(drag.session));
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_TRUE(fs::exists(presets("Dropped.qxp"))) << "copied into the selected folder";
    EXPECT_FLOAT_EQ(swing(), 44.0f);
    EXPECT_EQ(status().getStatusText(), "Dropped");

    // A preset of another product is refused by the library's check, which
    // says why; the sound stays.
    const std::string alien = root.file("Alien.qxp");
    ASSERT_TRUE(qxr_test::writeFile(alien, "#AM=Elsewhere\n#cm=main\nCcOp=100\n"));
    PresetDrag other(alien);
    other.core.response.effect = status().getDropAction(other.session).number;
    EXPECT_FALSE(status().performDrop(other.session));
    EXPECT_FLOAT_EQ(swing(), 44.0f);
    ASSERT_FALSE(dialogs.questions().empty());
    EXPECT_EQ(dialogs.questions().back().message.text,
              "Presets in drag are designed for a different product.");
}

// A program file the product wrote, dragged in from outside the editor as
// the window's drop target hands files over, is offered and loaded by the
// display as a native preset is.
TEST_F(PresetLibraryJoin, AProgramFileOfTheProductDroppedFromOutsideLoads)
{
    settle();
    const int32_t swingID = engine->findParameterID("PCore", "Swing");
    engine->setParameterValue(swingID, 33.0f, false);
    const std::vector<uint8_t> fxp = provider->getFxpChunk();
    engine->setParameterValue(swingID, 12.0f, false);
    const std::string dropped = root.file("Outside/Dropped.fxp");
    ASSERT_TRUE(qxr_test::writeFile(dropped, std::string(fxp.begin(), fxp.end())));

    AM_DragDrop::SessionCore core;
    core.contents.allowedEffects = AM_DragDrop::Effect::kCopy | AM_DragDrop::Effect::kAny;
    viewMan->addDroppedFiles({boost::filesystem::path(dropped)}, core.contents);
    AM_DragDrop::Session session{core};
    const AM_DragDrop::ReceiverResponse response = status().getDropAction(session);
    EXPECT_EQ(response.message, "Load & Copy to %1");
    core.response.effect = response.number;
    ASSERT_TRUE(status().performDrop(session));
    EXPECT_FLOAT_EQ(swing(), 33.0f);
    EXPECT_TRUE(fs::exists(presets("Dropped.fxp"))) << "copied into the selected folder";
}

TEST_F(PresetLibraryJoin, APresetDroppedOnTheEditorIsAStepOfItsOwn)
{
    const std::string dropped = root.file("Dropped.qxp");
    ASSERT_TRUE(qxr_test::writeFile(dropped, "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\n"
                                             "Swing=44\n"));
    settle();
    click("Next");
    ASSERT_FLOAT_EQ(swing(), 11.0f);

    // Over the display and dropped there, as the window's drop target hands
    // the drag over; then the next preset.
    PresetDrag drag(dropped);
    const AM_Rect& r = *status().getRect();
    drag.core.x = static_cast<int32_t>(r.x + r.w / 2);
    drag.core.y = static_cast<int32_t>(r.y + r.h / 2);
    viewMan->handleDragOver(drag.session);
    ASSERT_EQ(drag.core.response.message, "Load & Copy to %1");
    ASSERT_TRUE(viewMan->handleDrop(drag.session));
    viewMan->handleDragEnd(drag.session);
    ASSERT_FLOAT_EQ(swing(), 44.0f);
    click("Next");
    ASSERT_NE(swing(), 44.0f);

    struct Step
    {
        bool redo;
        float swing;
        const char* name;
    };
    for (const Step& step :
         {Step{false, 44.0f, "Dropped"}, Step{false, 11.0f, "Alpha"}, Step{true, 44.0f, "Dropped"}})
    {
        const char* command = step.redo ? "redo" : "undo";
        viewMan->performCommand(step.redo ? AM_fourCharCode("redo") : AM_fourCharCode("undo"),
                                nullptr);
        EXPECT_FLOAT_EQ(swing(), step.swing) << command << " to " << step.name;
        EXPECT_EQ(library()->currentName, step.name) << command;
    }
}

TEST_F(PresetLibraryJoin, TheBrowserSwitchesReachTheLibrary)
{
    settle();
    ModulePresetList& list = *library();
    auto* inspectorProbe =
        new qxr_test::MessageProbe<AM_LibraryMessage::kTagInspectorToggled>(viewMan, {});
    control("Main")->addChild(inspectorProbe, kAllLayers, false);
    const bool junk = list.preference(ModulePresetList::kShowJunk);
    const bool empty = list.preference(ModulePresetList::kShowEmptyFolders);
    viewMan->performCommand(AM_fourCharCode("tgsj"), nullptr);
    viewMan->performCommand(AM_fourCharCode("tgef"), nullptr);
    viewMan->performCommand(AM_fourCharCode("tgti"), nullptr);
    EXPECT_NE(list.preference(ModulePresetList::kShowJunk), junk);
    EXPECT_NE(list.preference(ModulePresetList::kShowEmptyFolders), empty);
    EXPECT_EQ(inspectorProbe->heard.size(), 1u) << "the tag inspector is told";
    EXPECT_EQ(list.getSelectedFolder(), list.getRoot()->findChildByName("Local", true))
        << "the selected folder is shown again";
}

} // namespace
