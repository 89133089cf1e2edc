// An editor over the product's engine and its patch library on a data
// folder with two folders of three presets each ("Pads": Alpha, Beta,
// Gamma; "Strings": Delta, Epsilon, Zeta), for the preset browser's views:
// a view is added to the root pane and attached to the "Presets" list.
#pragma once

#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_FormatEditor.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/ControlsRig.h"
#include "platform/AM_DialogService.h"
#include "platform/AM_EditorWindow.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_PresetLoading.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "presets/library/PresetFolder.h"
#include "support/FactoryBank.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qxr_test
{

// A popup that keeps the texts it was shown ("text", "text (grey)",
// "text *" when ticked, submenus flattened in order) and picks the first
// enabled item whose text is `pick`; with `clearsPick` the pick is used
// once.
class ScriptedMenu : public AM_PopupMenuPresenter
{
public:
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at) override
    {
        (void)at;
        shown.clear();
        ++count;
        const int32_t chosen = walk(items);
        if (clearsPick)
            pick.clear();
        return chosen;
    }
    bool has(const std::string& text) const
    {
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    // The shown texts that begin with the prefix, in menu order.
    std::vector<std::string> startingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        std::copy_if(shown.begin(), shown.end(), std::back_inserter(found),
                     [&](const std::string& text) { return text.rfind(prefix, 0) == 0; });
        return found;
    }

    std::string pick;
    bool clearsPick = true;
    std::vector<std::string> shown;
    int count = 0;

private:
    int32_t walk(const std::vector<AM_PopupMenuItem>& items)
    {
        int32_t chosen = 0;
        for (const AM_PopupMenuItem& item : items)
        {
            if (item.separator)
                continue;
            shown.push_back(item.text + (item.disabled ? " (grey)" : "") +
                            (item.checked ? " *" : ""));
            if (item.isSubMenu)
            {
                const int32_t inner = walk(item.children);
                chosen = chosen ? chosen : inner;
            }
            else if (!chosen && item.text == pick && !item.disabled)
                chosen = item.command;
        }
        return chosen;
    }
};

// An instance's engine with its editor, opened headless over the data
// folder the user's setting names as a plug-in format opens it.
struct InstanceEditor
{
    InstanceEditor() = default;
    InstanceEditor(const InstanceEditor&) = delete;
    InstanceEditor& operator=(const InstanceEditor&) = delete;
    ~InstanceEditor() { close(); }

    // False when the editor found no data folder.
    bool open(AM_Platform::TimerService& timers)
    {
        engine = std::make_unique<QuintarXR_AudioMan>(QuintarXR_AudioMan::kPluginID);
        engine->setTimerService(&timers);
        engine->engage();
        AM_Presets::installPresetLoading(*engine);
        provider = std::make_unique<AM_Base_View_Interface>(engine.get(), nullptr);
        const bool found = editor.createViewMan(*provider, 1200, 600);
        viewMan = editor.getViewMan();
        window = std::make_unique<AM_Platform::HeadlessEditorWindow>(editor.getWidth(),
                                                                     editor.getHeight());
        viewMan->windowAttached(window.get());
        return found;
    }
    void close()
    {
        if (viewMan)
            viewMan->windowAttached(nullptr);
        viewMan = nullptr;
        editor.close();
        provider.reset();
        engine.reset();
    }

    std::unique_ptr<QuintarXR_AudioMan> engine;
    std::unique_ptr<AM_Base_View_Interface> provider;
    AM_FormatEditor editor;
    AM_AGG_ViewMan* viewMan = nullptr;
    std::unique_ptr<AM_Platform::HeadlessEditorWindow> window;
};

class PresetViewsRig : public ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        namespace fs = std::filesystem;
        fs::copy(QXR_TEST_DATA_DIR "/fixtures/presets.data", dataFolder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fillDataFolder();
        AM_Platform::setDialogService(&dialogs);
        AM_View_Controls::install();
        ASSERT_TRUE(own.open(timers));
    }
    void TearDown() override
    {
        own.close();
        AM_Platform::setDialogService(nullptr);
        ProductDataFolder::TearDown();
    }

    // The second folder of three presets, each with its own swing.
    virtual void fillDataFolder()
    {
        const std::string strings = dataFolder + "/Presets/QuintarXR/Strings";
        std::filesystem::create_directories(strings);
        int swing = 44;
        for (const char* name : {"Delta", "Epsilon", "Zeta"})
        {
            std::ofstream(strings + "/" + name + ".qxp")
                << "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\nSwing=" << swing << "\n";
            swing += 11;
        }
    }
    // The "Presets" list of the rig's editor or of another instance's.
    ModulePresetList* library() { return library(own); }
    static ModulePresetList* library(InstanceEditor& instance)
    {
        return instance.provider->findModulePresetList("Presets");
    }
    // Lets the database's scan end and its state reach the list.
    void settle() { settle(own); }
    static void settle(InstanceEditor& instance)
    {
        ModulePresetList* list = library(instance);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->getDatabase(), nullptr);
        while (list->getDatabase()->impl().isScanning())
            std::this_thread::yield();
        instance.viewMan->windowTick();
        instance.viewMan->windowTick();
        ASSERT_TRUE(list->hasReadyDatabase());
    }
    void setDatabaseState(int32_t state) { library()->getDatabase()->impl().setState(state); }
    PresetFolder* folder(const char* treePath) { return folder(own, treePath); }
    static PresetFolder* folder(InstanceEditor& instance, const char* treePath)
    {
        return library(instance)->getRoot()->findChildByPath(treePath, false);
    }
    void selectFolder(const char* treePath) { selectFolder(own, treePath); }
    static void selectFolder(InstanceEditor& instance, const char* treePath)
    {
        PresetFolder* wanted = folder(instance, treePath);
        ASSERT_NE(wanted, nullptr) << treePath;
        library(instance)->selectFolder(wanted, true);
        instance.viewMan->windowTick();
    }
    std::vector<std::string> itemNames()
    {
        std::vector<std::string> names;
        for (const PresetListItem& item : library()->getItems())
            names.push_back(item.entry().name);
        return names;
    }
    std::vector<std::string> markedNames()
    {
        std::vector<std::string> names;
        for (const auto& path : library()->markedPaths)
            names.push_back(path.stem().string());
        return names;
    }
    template <typename View>
    View& addView(const AM_Rect& rect)
    {
        return addView<View>(own, rect);
    }
    template <typename View>
    static View& addView(InstanceEditor& instance, const AM_Rect& rect)
    {
        auto* view = new View(instance.viewMan, rect);
        instance.viewMan->getRootPane()->addChild(view, kAllLayers, false);
        view->showForLayer(true, kAllLayers, false);
        return *view;
    }
    // A preset list at the origin on the "Presets" list, drawn once so that
    // its rows are laid out.
    AM_View_PresetSelector& addList()
    {
        auto& list = addView<AM_View_PresetSelector>({0, 0, 200, 160});
        list.attachList();
        MeasuringContext context(1200, 600);
        list.draw(&context);
        return list;
    }
    // The control of that name in the editor's skin, or null.
    AM_ViewControl* find(const char* name)
    {
        return dynamic_cast<AM_ViewControl*>(viewMan->getRootPane()->findDescendant(name));
    }
    // A press and a release at a point of the skin, as the window sends them.
    void click(const AM_Point& at, uint32_t modifiers = 0)
    {
        const float scale = viewMan->getScale();
        const AM_Point offset = viewMan->getWindowOffset();
        const int x = static_cast<int>(std::lround(at.x * scale + offset.x));
        const int y = static_cast<int>(std::lround(at.y * scale + offset.y));
        viewMan->windowMouseDown(x, y, modifiers);
        viewMan->windowMouseUp(x, y);
        viewMan->windowTick();
    }
    // A click on the middle of the named control.
    void click(const char* name)
    {
        AM_ViewControl* control = find(name);
        ASSERT_NE(control, nullptr) << name;
        const AM_Rect& r = *control->getRect();
        click(AM_Point{r.x + r.w / 2, r.y + r.h / 2});
    }
    // The middle of row r of a vertical list at the origin.
    static AM_Point row(int r) { return {40.0f, 16.0f * static_cast<float>(r) + 8.0f}; }
    // Types the text into the open text input's dialog and presses its
    // button: OK (accepted) or Cancel.
    void answerTextInput(const char* text, bool accept = true)
    {
        answerTextInput(own, text, accept);
    }
    static void answerTextInput(InstanceEditor& instance, const char* text, bool accept = true)
    {
        AM_AGG_EditorDialog* dialog = instance.viewMan->getCurrentDialog();
        ASSERT_NE(dialog, nullptr) << "a text input is open";
        AM_AGG_ViewMan::setDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, text);
        instance.viewMan->dialogCommand(accept ? AM_AGG_EditorDialog::kOk
                                               : AM_AGG_EditorDialog::kCancel);
    }
    // A colour the test owns, for a slot of a view.
    AM_Colour* colour(uint32_t rgba)
    {
        colours.push_back(std::make_unique<AM_Colour>(nullptr, "test colour", rgba));
        return colours.back().get();
    }

    AM_Platform::ScriptedDialogService dialogs;
    AM_Platform::ManualTimerService timers;
    std::vector<std::unique_ptr<AM_Colour>> colours;
    InstanceEditor own;
    std::unique_ptr<QuintarXR_AudioMan>& engine = own.engine;
    std::unique_ptr<AM_Base_View_Interface>& provider = own.provider;
    AM_FormatEditor& editor = own.editor;
    AM_AGG_ViewMan*& viewMan = own.viewMan;
    FontsFolder fonts;
};

// The system's font folders hold DejaVu Sans, as on a user's machine: the
// panels built as an editor opens measure before its fonts folder is known.
// For as long as the fonts folder lives.
inline void useSystemFonts(FontsFolder& fonts)
{
    const std::filesystem::path dejaVu = QXR_DEJAVU_SANS; // .../truetype/dejavu/
    fonts.system.set({dejaVu.parent_path().parent_path().parent_path().string()});
}

// The default skin over the factory bank, with the system's fonts.
class FactorySkinRig : public PresetViewsRig
{
protected:
    void SetUp() override
    {
        useSystemFonts(fonts);
        PresetViewsRig::SetUp();
        settle();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
    }
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        std::filesystem::remove(dataFolder + "/Data/Scripts/QuintarXR.txt");
        installFactoryBank(dataFolder);
    }
};

} // namespace qxr_test
