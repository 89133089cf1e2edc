// The default skin's preset browser and keyboard in an editor over the
// product's engine and patch library, on a data folder with the factory
// bank and the user's own presets: the header's button shows the browser's
// pane over the panels and the button, Close or Escape hide it; the pane
// lists the bank and the user's folders from the database, a click on a
// preset loads it into the engine and the header names it; search, tags
// and favourites narrow the list; the keyboard plays the engine's note and
// shows the notes the engine holds, from its own keys and from MIDI; the
// Voice panel's tuning box loads a tuning file.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinBrowser.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/AM_View_Keyboard.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PresetBrowser.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AM_View/Controls/AM_View_PresetSaver.h"
#include "AM_View/Controls/AM_View_TagFilter.h"
#include "AM_View/Controls/AM_View_TextInput.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "platform/AM_DialogService.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "support/FactoryBank.h"
#include "support/FileSizeLimit.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace skin = AM_View_DefaultSkin;

// A popup that picks the item of a text and keeps what it showed.
class PickingMenu : public AM_PopupMenuPresenter
{
public:
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point&) override
    {
        shown.clear();
        int32_t chosen = 0;
        for (const AM_PopupMenuItem& item : items)
        {
            shown.push_back(item.text);
            if (!chosen && item.text == pick && !item.disabled)
                chosen = item.command;
        }
        return chosen;
    }
    std::string pick;
    std::vector<std::string> shown;
};

// Every control of the tree under a control, in tree order.
void collect(AM_ViewControl* control, std::vector<AM_ViewControl*>& out)
{
    for (AM_ViewControl* child = control ? control->getFirstChildControl() : nullptr; child;
         child = child->getNextControl())
    {
        out.push_back(child);
        collect(child, out);
    }
}

bool apart(const AM_Rect& a, const AM_Rect& b)
{
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

class DefaultSkinBrowser : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        viewMan->setMenuPresenter(&menu);
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = find(skin::kBrowserPaneName);
        ASSERT_NE(pane, nullptr) << "the editor opened the default skin";
        browser = dynamic_cast<AM_View_PresetBrowser*>(find(skin::kBrowserName));
        ASSERT_NE(browser, nullptr);
    }
    // The factory bank and, beside it, the user's own folders; no skin of
    // the data folder's own, so that the editor writes and opens the
    // default one.
    void fillDataFolder() override
    {
        PresetViewsRig::fillDataFolder();
        std::filesystem::remove(dataFolder + "/Data/Scripts/QuintarXR.txt");
        qxr_test::installFactoryBank(dataFolder);
    }
    AM_View_PresetSelector& list()
    {
        return *dynamic_cast<AM_View_PresetSelector*>(find("_PresetSelectorView"));
    }
    // Saves the patch under the name through the header's Save button and
    // its dialog. dx places the press on the button: two presses in a row at
    // one point would be a double click.
    void saveAs(const char* name, float dx)
    {
        const AM_Rect& button = *find("Save Preset")->getRect();
        click(AM_Point{button.x + dx, button.y + 3});
        AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
        ASSERT_NE(dialog, nullptr);
        AM_AGG_ViewMan::setDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, name);
        viewMan->dialogCommand(AM_AGG_EditorDialog::kOk);
        settle();
    }
    // The path of the data folder's file of that name; empty when there is none.
    std::string fileNamed(const char* fileName) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
            if (entry.path().filename() == fileName)
                return entry.path().string();
        return {};
    }
    // Paints the editor, which lays the browser's columns out.
    void paint()
    {
        AM_AGG_Context context(editor.getWidth(), editor.getHeight());
        context.setFontFolder(fonts.path);
        viewMan->getRootPane()->paintTree(&context, *viewMan->getRootPane()->getRect(), true, false,
                                          false);
        context.setFontFolder("");
    }
    void openBrowser()
    {
        click(skin::kBrowserButtonName);
        ASSERT_TRUE(pane->isVisible(true));
        paint();
    }
    // Where the list shows a preset of that name; none when it shows none.
    std::optional<AM_Point> rowOf(const std::string& name)
    {
        AM_View_PresetSelector& l = list();
        const AM_Rect& r = *l.getRect();
        for (float y = r.y + 4; y < r.y + r.h; y += 8)
            for (float x = r.x + 20; x < r.x + r.w; x += 40)
                if (PresetListItem* item = l.itemAt({x, y});
                    item && item->hasEntry() && item->entry().name == name)
                    return AM_Point{x, y};
        return std::nullopt;
    }
    // Marks the preset listed under the name as favourite 1 from the
    // list's menu.
    void markFavourite(const std::string& name)
    {
        paint();
        const std::optional<AM_Point> row = rowOf(name);
        ASSERT_TRUE(row.has_value()) << name;
        menu.pick = "Mark as Favourite 1";
        click(*row, 2);
        viewMan->windowTick();
    }
    std::optional<AM_Point> folderRow(const char* name)
    {
        auto* tree = dynamic_cast<AM_View_PresetManager*>(find("_PresetManagerView"));
        const AM_Rect& r = *tree->getRect();
        for (float y = r.y + 4; y < r.y + r.h; y += 8)
            if (PresetFolder* f = tree->folderAt({r.x + r.w / 2, y}); f && f->getNameRef() == name)
                return AM_Point{r.x + r.w / 2, y};
        return std::nullopt;
    }
    std::string status()
    {
        auto* display = dynamic_cast<AM_View_InfoDisplay*>(find("Status"));
        return display ? display->getStatusText() : "(no status display)";
    }
    std::string enginePreset()
    {
        char name[64] = {};
        engine->getCurrentPresetName(name, sizeof name);
        return name;
    }

    PickingMenu menu;
    AM_ViewControl* pane = nullptr;
    AM_View_PresetBrowser* browser = nullptr;
};

TEST_F(DefaultSkinBrowser, TheHeadersButtonShowsThePaneOverThePanelsAndCloseOrEscapeHideIt)
{
    AM_ViewControl* main = find("MainPane");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(pane->getParentControl(), main->getParentControl()) << "a pane of its own";
    EXPECT_FALSE(pane->isVisible(true)) << "hidden until asked for";
    const AM_Rect& p = *pane->getRect();
    const AM_Rect& m = *main->getRect();
    EXPECT_TRUE(p.x >= m.x && p.y >= m.y && p.x + p.w <= m.x + m.w && p.y + p.h <= m.y + m.h);
    EXPECT_FALSE(apart(p, *find("Filt1 Cutoff")->getRect())) << "over the panels";
    EXPECT_TRUE(apart(p, *find(skin::kBrowserButtonName)->getRect())) << "the header stays";
    EXPECT_TRUE(apart(p, *find(skin::kKeyboardName)->getRect())) << "the keyboard stays";

    openBrowser();
    EXPECT_TRUE(browser->isVisible(true));
    // A press where the pane lies over a knob reaches the pane's control.
    const AM_Rect& cutoff = *find("Filt1 Cutoff")->getRect();
    AM_Point centre{cutoff.x + cutoff.w / 2, cutoff.y + cutoff.h / 2};
    AM_ViewControl* hit = viewMan->getRootPane()->getControlInPoint(centre, false, nullptr);
    ASSERT_NE(hit, nullptr);
    bool insidePane = false;
    for (AM_ViewControl* c = hit; c; c = c->getParentControl())
        insidePane = insidePane || c == pane;
    EXPECT_TRUE(insidePane) << hit->getName();

    // Escape hides it; the button shows it again at the first press.
    EXPECT_TRUE(viewMan->windowKey(27, 0));
    EXPECT_FALSE(pane->isVisible(true));
    click(skin::kBrowserButtonName);
    EXPECT_TRUE(pane->isVisible(true)) << "the button follows the pane";
    click("Preset Browser Close");
    EXPECT_FALSE(pane->isVisible(true));
    EXPECT_FALSE(viewMan->windowKey(27, 0)) << "Escape with the pane hidden is not the browser's";
    click(skin::kBrowserButtonName);
    EXPECT_TRUE(pane->isVisible(true)) << "after its Close button too";
    click(skin::kBrowserButtonName);
    EXPECT_FALSE(pane->isVisible(true));
}

TEST_F(DefaultSkinBrowser, AKnobThatMovesUnderTheOpenPaneStaysHidden)
{
    openBrowser();
    viewMan->redrawAll();
    viewMan->windowTick();
    AM_AGG_Context* picture = viewMan->getDrawingContext();
    ASSERT_NE(picture, nullptr);
    AM_ViewControl* knob = find("Filt1 Cutoff");
    const AM_Rect& r = *knob->getRect();
    const auto pixel = [&]
    {
        const float scale = viewMan->getScale();
        const AM_Point offset = viewMan->getWindowOffset();
        const auto x = static_cast<size_t>((r.x + r.w / 2) * scale + offset.x);
        const auto y = static_cast<size_t>((r.y + 2) * scale + offset.y);
        const uint8_t* p =
            picture->getPixels() + (y * static_cast<size_t>(picture->getWidth()) + x) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> before = pixel();
    // The parameter goes from one end to the other, as a modulation or the
    // host would move it.
    const ParamInfo* info = knob->getParamInfo(0);
    ASSERT_NE(info, nullptr);
    for (const float value : {info->maxValue, info->minValue, info->maxValue})
    {
        provider->view_setParameter(static_cast<int32_t>(info->ParamID), &value);
        viewMan->windowTick();
        viewMan->windowTick();
        EXPECT_EQ(pixel(), before) << "the pane stays on top at " << value;
    }
    // With the pane closed the same point shows the knob's arc move.
    ASSERT_TRUE(viewMan->windowKey(27, 0));
    std::vector<std::vector<int>> shown;
    for (const float value : {info->minValue, info->maxValue})
    {
        provider->view_setParameter(static_cast<int32_t>(info->ParamID), &value);
        viewMan->windowTick();
        viewMan->windowTick();
        shown.push_back(pixel());
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[0], before);
}

TEST_F(DefaultSkinBrowser, ItsControlsSitInsideThePaneApartAndItsColumnsFill)
{
    openBrowser();
    const AM_View_PresetBrowser::Children& c = browser->getChildren();
    EXPECT_NE(c.presetManager, nullptr);
    EXPECT_NE(c.tagFilter, nullptr);
    EXPECT_NE(c.presetSelector, nullptr);
    EXPECT_NE(c.presetInspector, nullptr);
    EXPECT_NE(c.searchTextInput, nullptr);
    EXPECT_NE(c.databaseIndicator, nullptr);
    EXPECT_NE(c.displayPathLabel, nullptr);
    EXPECT_NE(c.directoryButton, nullptr);
    EXPECT_NE(c.searchButton, nullptr);
    EXPECT_NE(c.showJunkButton, nullptr);
    EXPECT_NE(c.restoreButton, nullptr);
    EXPECT_NE(c.folderUpButton, nullptr);
    EXPECT_NE(c.viewMenuButtonPS, nullptr);
    EXPECT_NE(c.viewMenuButtonPI, nullptr);

    // The pane's own row of controls share no pixel and stay inside it; the
    // browser lays its columns out itself (the tree's and the filter's
    // frames take turns in the first one), inside its bounds.
    std::vector<AM_ViewControl*> controls;
    collect(pane, controls);
    const AM_Rect& p = *pane->getRect();
    for (AM_ViewControl* control : controls)
    {
        // The filter and the inspector build and scroll their own rows.
        bool built = false;
        for (AM_ViewControl* up = control->getParentControl(); up; up = up->getParentControl())
            built = built || up == static_cast<AM_ViewControl*>(c.tagFilter) ||
                    up == static_cast<AM_ViewControl*>(c.presetInspector);
        if (built)
            continue;
        const AM_Rect& a = *control->getRect();
        EXPECT_TRUE(a.x >= p.x && a.y >= p.y && a.x + a.w <= p.x + p.w && a.y + a.h <= p.y + p.h)
            << control->getName();
        if (control->getParentControl() != pane)
            continue;
        for (AM_ViewControl* other = control->getNextControl(); other;
             other = other->getNextControl())
            EXPECT_TRUE(apart(a, *other->getRect()))
                << control->getName() << " overlaps " << other->getName();
    }
    const AM_Rect& b = *browser->getRect();
    float right = b.x;
    for (const AM_View_PresetBrowser::Column& column : browser->getColumnList())
    {
        const AM_Rect& r = *column.stack->getRect();
        EXPECT_GE(r.x, right) << "side by side";
        EXPECT_LE(r.x + r.w, b.x + b.w + 0.5f);
        EXPECT_LE(r.y + r.h, b.y + b.h + 0.5f) << "no row below the browser";
        right = r.x + r.w;
    }
    EXPECT_GT(right, b.x + b.w - 8) << "the columns take the width";
    EXPECT_GE(list().getRect()->h, b.h - 1) << "the list fills its column";
}

TEST_F(DefaultSkinBrowser, ListsTheBankAndTheUsersPresetsAndAClickLoadsOneThatTheHeaderNames)
{
    openBrowser();
    for (const char* name : {"MIDI Programs", "Pads", "Strings"})
        EXPECT_TRUE(folderRow(name).has_value()) << name << " in the tree";

    const std::vector<std::filesystem::path> bank = qxr_test::factoryPresetFiles();
    ASSERT_GE(bank.size(), 3u);
    const std::string wanted = bank[2].stem().string();
    std::optional<AM_Point> bankRow = folderRow("MIDI Programs");
    ASSERT_TRUE(bankRow.has_value());
    click(*bankRow);
    paint();
    ASSERT_EQ(library()->getSelectedFolder(), folder("\\Local\\MIDI Programs"));
    EXPECT_EQ(itemNames().size(), bank.size());
    const std::optional<AM_Point> row = rowOf(wanted);
    ASSERT_TRUE(row.has_value()) << wanted << " shown in the list";
    click(*row);
    click(*row);
    EXPECT_EQ(library()->currentName, wanted);
    EXPECT_EQ(enginePreset(), wanted) << "the engine loaded it";
    for (int tick = 0; tick < 4; ++tick)
        viewMan->windowTick();
    EXPECT_EQ(status(), wanted) << "the header shows its name";

    // The user's own folder lists its presets the same way.
    const std::optional<AM_Point> padsRow = folderRow("Pads");
    ASSERT_TRUE(padsRow.has_value());
    click(*padsRow);
    paint();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

// Each preset the list's arrow keys load is a step of the undo history of
// its own, as a click's is: its record is closed with the key (an open one
// would take the next edit into the same step), and Alt+U takes back the
// last load, then the one before.
TEST_F(DefaultSkinBrowser, EachPresetTheArrowKeysLoadIsAStepOfItsOwn)
{
    openBrowser();
    const std::vector<std::filesystem::path> bank = qxr_test::factoryPresetFiles();
    ASSERT_GE(bank.size(), 5u);
    click(*folderRow("MIDI Programs"));
    paint();
    const std::optional<AM_Point> row = rowOf(bank[1].stem().string());
    ASSERT_TRUE(row.has_value());
    click(*row);
    for (int down = 0; down < 2; ++down)
        viewMan->handleKeyEvent(AM_ProgramKey::kKeyDown, 0);
    ASSERT_EQ(library()->currentName, bank[3].stem().string());
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the key's step is closed";

    constexpr uint32_t kAlt = 8;
    for (const int32_t shown : {2, 1})
    {
        viewMan->handleKeyEvent('u', kAlt);
        EXPECT_EQ(library()->currentName, bank[static_cast<size_t>(shown)].stem().string());
        EXPECT_EQ(enginePreset(), bank[static_cast<size_t>(shown)].stem().string());
    }
    viewMan->handleKeyEvent('r', kAlt);
    EXPECT_EQ(library()->currentName, bank[2].stem().string());
}

// A preset the arrow keys load while a knob's wheel turn is still open (its
// gesture lasts a moment after the last notch) is a step of its own, and
// the turn another: one undo takes back the load and leaves the knob
// turned, the next takes back the turn, and redo gives both again.
TEST_F(DefaultSkinBrowser, AnArrowKeyAfterAWheelTurnIsAStepOfItsOwn)
{
    openBrowser();
    const std::vector<std::filesystem::path> bank = qxr_test::factoryPresetFiles();
    ASSERT_GE(bank.size(), 3u);
    click(*folderRow("MIDI Programs"));
    paint();
    click(*rowOf(bank[1].stem().string()));
    // A knob the open pane leaves in view.
    std::vector<AM_ViewControl*> controls;
    collect(viewMan->getRootPane(), controls);
    AM_ViewControl* knob = nullptr;
    for (AM_ViewControl* c : controls)
        if (!knob && c->getTypeName() && std::string(c->getTypeName()) == "Knob" &&
            c->isVisible(true) && c->getParamInfo(0) && apart(*c->getRect(), *pane->getRect()))
            knob = c;
    ASSERT_NE(knob, nullptr);
    const auto parameter = static_cast<int32_t>(knob->getParamInfo(0)->ParamID);
    const float before = engine->getParameterValue(parameter, false);
    const AM_Rect& r = *knob->getRect();
    const float scale = viewMan->getScale();
    const AM_Point offset = viewMan->getWindowOffset();
    const AM_Point at{(r.x + r.w / 2) * scale + offset.x, (r.y + r.h / 2) * scale + offset.y};
    for (int notch = 0; notch < 3; ++notch)
        viewMan->handleMouseWheel(at, 0, 1.0f);
    const float turned = engine->getParameterValue(parameter, false);
    ASSERT_NE(turned, before);
    ASSERT_NE(viewMan->getPendingUndo(), nullptr) << "the turn's gesture is open";

    viewMan->handleKeyEvent(AM_ProgramKey::kKeyDown, 0);
    ASSERT_EQ(library()->currentName, bank[2].stem().string());
    const float loaded = engine->getParameterValue(parameter, false);
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the key's step is closed";
    for (int tick = 0; tick < 30; ++tick)
        viewMan->windowTick();

    constexpr uint32_t kAlt = 8;
    viewMan->handleKeyEvent('u', kAlt);
    EXPECT_EQ(library()->currentName, bank[1].stem().string());
    EXPECT_FLOAT_EQ(engine->getParameterValue(parameter, false), turned)
        << "the load is undone, the turn not";
    viewMan->handleKeyEvent('u', kAlt);
    EXPECT_FLOAT_EQ(engine->getParameterValue(parameter, false), before) << "then the turn";
    viewMan->handleKeyEvent('r', kAlt);
    viewMan->handleKeyEvent('r', kAlt);
    EXPECT_EQ(library()->currentName, bank[2].stem().string());
    EXPECT_FLOAT_EQ(engine->getParameterValue(parameter, false), loaded)
        << "redo gives the preset's own value";
}

TEST_F(DefaultSkinBrowser, SearchTagsAndFavouritesNarrowTheList)
{
    openBrowser();
    auto* field = dynamic_cast<AM_View_TextInput*>(find("_SearchTextInput"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isValueEntryEnabled()) << "the database is ready";
    const std::string bell = qxr_test::factoryPresetFiles()[3].stem().string();
    browser->textInputEnded(field, bell.c_str(), false);
    viewMan->windowTick();
    EXPECT_EQ(itemNames(), std::vector<std::string>{bell}) << "the search's results";

    // The search button shows the tag filter; a tag of the bank's presets
    // narrows the results to the presets that carry it.
    click("_SearchButton");
    paint();
    auto* filter = dynamic_cast<AM_View_TagFilter*>(find("_TagFilterView"));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(find("_TagFilterFrameStack")->isVisible(true));
    EXPECT_FALSE(find("_PresetManagerFrameStack")->isVisible(true));
    browser->textInputEnded(field, "", false);
    viewMan->windowTick();
    const size_t everything = itemNames().size();
    EXPECT_GE(everything, qxr_test::factoryPresetFiles().size());
    int64_t tag = -1;
    for (const AM_Tags::TagGroup& group : library()->getDatabase()->impl().tagModel().groups)
        for (const AM_Tags::Tag& t : group.tags)
            if (tag < 0 && t.name == "Glide")
                tag = t.tagID;
    ASSERT_GE(tag, 0) << "the product's tags name the bank's features";
    browser->tagFilterChanged({tag}, {});
    viewMan->windowTick();
    const size_t tagged = itemNames().size();
    EXPECT_GT(tagged, 0u);
    EXPECT_LT(tagged, everything);

    // Back in the folders, a preset marked as a favourite from the list's
    // menu is listed in the favourites' folder.
    click("_DirectoryButton");
    selectFolder("\\Local\\Pads");
    ASSERT_NO_FATAL_FAILURE(markFavourite("Beta"));
    selectFolder("\\Favourites\\Favourite 1");
    EXPECT_EQ(itemNames(), std::vector<std::string>{"Beta"});
}

// A patch that is no preset yet is offered a name that the save takes.
TEST_F(DefaultSkinBrowser, AFreshPatchIsOfferedANameTheSaveTakes)
{
    ASSERT_EQ(library()->currentName, ModulePresetList::kNoPresetName);
    click("Save Preset caption");
    AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
    ASSERT_NE(dialog, nullptr);
    char offered[128] = {};
    AM_AGG_ViewMan::getDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, offered,
                                          sizeof offered);
    viewMan->dialogCommand(AM_AGG_EditorDialog::kOk);
    settle();
    viewMan->windowTick();
    EXPECT_EQ(viewMan->getCurrentModalBox(), nullptr) << "no refusal of '" << offered << "'";
    EXPECT_EQ(library()->currentName, offered);
    EXPECT_FALSE(fileNamed((std::string(offered) + ".qxp").c_str()).empty()) << offered;
}

// The header's Save button opens the "Save Preset" dialog on the current
// preset's name; its OK writes the patch as a preset of the user's folder,
// which the library lists and the header names. Cancel writes nothing.
TEST_F(DefaultSkinBrowser, TheHeadersSaveButtonSavesThePatchAsAUserPreset)
{
    const auto saved = [&](const std::string& file)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
            if (entry.path().filename() == file)
                return true;
        return false;
    };
    click("Save Preset caption");
    AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
    ASSERT_NE(dialog, nullptr) << "the press reaches the saver through its caption";
    AM_AGG_ViewMan::setDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, "Not Kept");
    viewMan->dialogCommand(AM_AGG_EditorDialog::kCancel);
    settle();
    EXPECT_FALSE(saved("Not Kept.qxp"));

    // Elsewhere on the button: a second press at the same point would be a
    // double click.
    const AM_Rect& button = *find("Save Preset")->getRect();
    click(AM_Point{button.x + 3, button.y + 3});
    dialog = viewMan->getCurrentDialog();
    ASSERT_NE(dialog, nullptr);
    AM_AGG_ViewMan::setDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, "My Patch");
    viewMan->dialogCommand(AM_AGG_EditorDialog::kOk);
    settle();
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr);
    EXPECT_TRUE(saved("My Patch.qxp"));
    EXPECT_EQ(status(), "My Patch");
    openBrowser();
    selectFolder("\\User");
    paint();
    EXPECT_TRUE(rowOf("My Patch").has_value()) << "the list shows the new preset";
}

// The saver binds the save format the first time it saves, and a control's
// first bound parameter names its caption: the header's button read
// "PatchFo" (for "PatchFormat", cut by its box) from the dialog's opening
// to the session's end. It reads "Save" through the dialog and after it.
TEST_F(DefaultSkinBrowser, TheSaveButtonKeepsItsCaptionThroughTheDialog)
{
    auto* caption = dynamic_cast<AM_View_Label*>(find("Save Preset caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(caption->getText(), "Save");
    // Two points of the button: a second press at one point would be a
    // double click.
    const AM_Rect& button = *find("Save Preset")->getRect();
    const std::pair<int32_t, AM_Point> presses[] = {
        {AM_AGG_EditorDialog::kCancel, {button.x + 3, button.y + 3}},
        {AM_AGG_EditorDialog::kOk, {button.x + button.w / 2, button.y + button.h / 2}}};
    for (const auto& [answer, point] : presses)
    {
        click(point);
        AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(caption->getText(), "Save") << "with the dialog open";
        AM_AGG_ViewMan::setDialogItemTextUtf8(dialog, AM_AGG_EditorDialog::kNameItem, "Kept");
        viewMan->dialogCommand(answer);
        settle();
        EXPECT_STREQ(caption->getText(), "Save") << "after " << answer;
    }
    EXPECT_EQ(status(), "Kept") << "the save went through";
}

// A name longer than the engine's preset file name holds is cut in the
// dialog, with a box that says so, also after a module's preset was saved
// with a shorter name: a longer one would come back cut from the host's
// session and name no file, and the longest would not be written at all.
TEST_F(DefaultSkinBrowser, ANameTooLongForThePresetFileIsShortenedBeforeTheSave)
{
    const uint64_t limit = library()->saveNameLength();
    ASSERT_GT(limit, 8u);
    for (const uint32_t earlierModuleLength : {0u, 8u})
    {
        if (earlierModuleLength > 0)
            viewMan->getViewInterface()->moduleSelected("Osc1", earlierModuleLength);
        const std::string typed =
            "Long " + std::to_string(earlierModuleLength) + " " + std::string(300, 'x');
        const std::string kept = typed.substr(0, limit - 1);
        // Apart on the button: a second press at one point is a double click.
        saveAs(typed.c_str(), earlierModuleLength > 0 ? 9.0f : 3.0f);
        EXPECT_FALSE(fileNamed((kept + ".qxp").c_str()).empty()) << earlierModuleLength;
        EXPECT_EQ(status(), kept) << earlierModuleLength;
        viewMan->windowTick();
        AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        ASSERT_NE(box, nullptr) << earlierModuleLength;
        EXPECT_EQ(box->getHeadline(), "Preset name too long");
        EXPECT_EQ(box->getMessage(), "Preset name shortened to '" + kept + "'.");
        click("ModalMessageConfirmButton");
        settle();
        EXPECT_EQ(viewMan->getCurrentModalBox(), nullptr);
    }
}

// The engine's preset file name holds the name with its extension: a name
// that fits that text only without the extension is shortened too, so that
// the host's program name and the session's file name are the saved
// preset's, not the name with part of its extension ("... .q").
TEST_F(DefaultSkinBrowser, ANameIsShortenedToLeaveRoomForItsExtension)
{
    const uint64_t fileText = library()->maxNameLength;
    ASSERT_GT(fileText, 8u);
    const ParamInfo* file = provider->findParameter("PCore", "PFile");
    ASSERT_NE(file, nullptr);
    float dx = 3.0f;
    for (const uint64_t typedLength : {fileText - 5, fileText - 4, fileText - 2})
    {
        const std::string typed = "Fill " + std::string(typedLength - 5, 'y');
        const std::string kept = typed.substr(0, std::min<uint64_t>(typed.size(), fileText - 5));
        // Apart on the button: a second press at one point is a double click.
        saveAs(typed.c_str(), dx);
        dx += 3.0f;
        EXPECT_FALSE(fileNamed((kept + ".qxp").c_str()).empty()) << typedLength;
        const auto* published = static_cast<const char*>(
            provider->getValuePointer(static_cast<int32_t>(file->ParamID)));
        ASSERT_NE(published, nullptr);
        EXPECT_EQ(std::string(published, strnlen(published, fileText)), kept + ".qxp")
            << typedLength;
        EXPECT_EQ(enginePreset(), kept) << typedLength;
        viewMan->windowTick();
        if (AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox())
        {
            EXPECT_GT(typed.size(), kept.size()) << "a box only for a shortened name";
            EXPECT_EQ(box->getMessage(), "Preset name shortened to '" + kept + "'.");
            click("ModalMessageConfirmButton");
            settle();
        }
        else
            EXPECT_EQ(typed, kept) << typedLength;
    }
}

// The saver's context menu chooses the save format; a preset saved in each
// loads back with the sound it was saved with.
TEST_F(DefaultSkinBrowser, APresetSavedInEveryFormatOfTheSaverLoadsBack)
{
    const AM_Rect& button = *find("Save Preset")->getRect();
    const int32_t cutoff = engine->findParameterID("Filt1", "Cutoff");
    ASSERT_GE(cutoff, 0);
    float dx = 3.0f;
    for (const char* format : {"native", "qxp", "qxp extended"})
    {
        menu.pick = format;
        // Apart on the button: a second press at one point is a double click.
        click(AM_Point{button.x + dx, button.y + 3}, 2);
        ASSERT_NE(std::find(menu.shown.begin(), menu.shown.end(), format), menu.shown.end());
        engine->setParameterValue(cutoff, 0.25f + dx / 100.0f, false);
        const float saved = engine->getParameterValue(cutoff, false);
        const std::string name = std::string("Format ") + format;
        saveAs(name.c_str(), dx + 1.5f);
        dx += 3.0f;
        const std::string file = fileNamed((name + ".qxp").c_str());
        ASSERT_FALSE(file.empty()) << format;

        engine->setParameterValue(cutoff, 0.9f, false);
        EXPECT_TRUE(library()->loadPreset(boost::filesystem::path(file))) << format;
        EXPECT_EQ(engine->getParameterValue(cutoff, false), saved) << format;
        viewMan->windowTick();
        EXPECT_EQ(viewMan->getCurrentModalBox(), nullptr) << format;
    }
}

// A preset saved while the browser lists a favourites folder goes into the
// user folder: it is the current preset of that folder from then on, so an
// Alt-click on Save saves over that file (not a copy into the folder of the
// preset before, where no redirect into the user folder takes it).
TEST_F(DefaultSkinBrowser, APresetSavedFromTheFavouritesIsSavedAgainOverItsOwnFile)
{
    openBrowser();
    selectFolder("\\Local\\Pads");
    ASSERT_NO_FATAL_FAILURE(markFavourite("Beta"));
    for (PresetListItem& item : library()->getItems())
    {
        if (item.entry().name == "Beta")
        {
            ASSERT_TRUE(library()->loadPreset(item));
        }
    }
    selectFolder("\\Favourites\\Favourite 1");
    saveAs("From Favourites", 3.0f);
    const std::string saved = fileNamed("From Favourites.qxp");
    ASSERT_EQ(std::filesystem::path(saved).parent_path().filename(), "QuintarXR") << saved;
    EXPECT_EQ(library()->currentPresetFolder, "\\User");

    library()->browserPreferences()[ModulePresetList::kAlwaysSaveIntoUserFolder].setValue(false);
    selectFolder("\\Local\\Pads");
    std::ofstream(saved) << "#AM=Quintar\n#cm=PCore\nSwing=77\n";
    const AM_Rect& button = *find("Save Preset")->getRect();
    click(AM_Point{button.x + 9, button.y + 3}, 8);
    settle();
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr) << "its own file, without asking";
    EXPECT_EQ(qxr_test::readFile(saved).find("Swing=77"), std::string::npos) << "saved over";
    int copies = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
        copies += entry.path().filename() == "From Favourites.qxp" ? 1 : 0;
    EXPECT_EQ(copies, 1);
}

// Saving under a name that exists asks in a dialog over the editor whether
// to replace the file, and the save waits for the answer: "Cancel" keeps
// the file, "Backup + Save" keeps its old content beside it, "Overwrite"
// replaces it. The answers are clicks on the dialog's buttons.
TEST_F(DefaultSkinBrowser, SavingOverAnExistingNameAsksInTheEditorAndWaitsForTheAnswer)
{
    const auto answer = [&](int32_t id)
    {
        AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->getResource(), AM_AGG_EditorDialog::kPresetExists);
        EXPECT_EQ(dialog->getLines().front().text, "Kept Patch.qxp");
        for (const AM_AGG_EditorDialog::Button& button : dialog->getButtons())
            if (button.id == id)
            {
                // The click closes the dialog with its buttons.
                click(AM_Point{dialog->getBounds().x + button.rect.x + button.rect.w / 2,
                               dialog->getBounds().y + button.rect.y + button.rect.h / 2});
                break;
            }
        settle();
        EXPECT_EQ(viewMan->getCurrentDialog(), nullptr);
    };
    saveAs("Kept Patch", 3);
    const std::string file = fileNamed("Kept Patch.qxp");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr) << "a new name asks nothing";
    // The file's content is marked, so that a rewrite shows.
    const std::string before = qxr_test::readFile(file) + "#marked\n";
    std::ofstream(file, std::ios::binary) << before;

    saveAs("Kept Patch", 9);
    ASSERT_NE(viewMan->getCurrentDialog(), nullptr) << "asked in the editor";
    EXPECT_TRUE(viewMan->areEventsBlocked());
    EXPECT_EQ(qxr_test::readFile(file), before) << "nothing written before the answer";
    answer(AM_AGG_EditorDialog::kCancel);
    EXPECT_EQ(qxr_test::readFile(file), before) << "Cancel keeps the file";
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));

    saveAs("Kept Patch", 3);
    answer(AM_AGG_EditorDialog::kBackupAndSave);
    EXPECT_EQ(qxr_test::readFile(file + ".bak"), before) << "the old content is kept beside it";
    EXPECT_NE(qxr_test::readFile(file), before);

    std::ofstream(file, std::ios::binary) << before;
    saveAs("Kept Patch", 9);
    answer(AM_AGG_EditorDialog::kOverwrite);
    EXPECT_NE(qxr_test::readFile(file), before) << "replaced";
    EXPECT_FALSE(std::filesystem::exists(file + ".bak1")) << "without a backup";
    EXPECT_TRUE(dialogs.questions().empty()) << "no dialog program was asked";
}

// A name typed with its accent as a separate mark (as some keyboards and
// copied texts give it) is the name of the preset saved with the accented
// letter, and the other way round: the save asks before it replaces that
// file, and the folder never lists two presets under one name.
TEST_F(DefaultSkinBrowser, ANameInTheOtherUnicodeFormSavesOverThePresetOfThatName)
{
    const char* composed = "Caf\xc3\xa9";
    const char* decomposed = "Cafe\xcc\x81";
    const struct
    {
        const char* first;
        const char* second;
    } cases[] = {{composed, decomposed}, {decomposed, composed}};
    float dx = 3;
    for (const auto& [first, second] : cases)
    {
        saveAs(first, dx);
        const std::string file = fileNamed((std::string(first) + ".qxp").c_str());
        ASSERT_FALSE(file.empty()) << first;
        const std::string before = qxr_test::readFile(file) + "#marked\n";
        std::ofstream(file, std::ios::binary) << before;

        saveAs(second, dx + 6);
        AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
        ASSERT_NE(dialog, nullptr) << "asked before replacing " << first;
        EXPECT_EQ(dialog->getResource(), AM_AGG_EditorDialog::kPresetExists);
        viewMan->dialogCommand(AM_AGG_EditorDialog::kOverwrite);
        settle();
        EXPECT_NE(qxr_test::readFile(file), before) << "the preset is replaced";
        EXPECT_TRUE(fileNamed((std::string(second) + ".qxp").c_str()).empty())
            << "no second file beside it";
        EXPECT_EQ(status(), first) << "the header names the preset saved";
        std::filesystem::remove(file);
        dx = dx == 3 ? 4 : 3;
    }
}

// The host is not held while the "Preset exists" question is open, so it
// may load another state meanwhile. The save is then withdrawn with its
// question, and the file keeps its content: an answer would have written
// the host's sound under the name. Both orders: the tick after the load
// closes the dialog, and an answer that comes before the tick saves nothing.
TEST_F(DefaultSkinBrowser, AStateLoadedWhileThePresetExistsQuestionIsOpenWithdrawsTheSave)
{
    const auto hostLoads = [&]()
    {
        int32_t size = 0;
        const char* text = engine->getStateInfo(&size, 0, nullptr);
        ASSERT_NE(text, nullptr);
        std::string state(text, static_cast<size_t>(size));
        if (state.empty() || state.back() != '\0')
            state.push_back('\0');
        ASSERT_TRUE(engine->setHostState(state.data(), static_cast<int32_t>(state.size()), 0));
    };
    saveAs("Kept Patch", 9);
    const std::string file = fileNamed("Kept Patch.qxp");
    ASSERT_FALSE(file.empty());
    const std::string before = qxr_test::readFile(file) + "#marked\n";
    std::ofstream(file, std::ios::binary) << before;

    saveAs("Kept Patch", 3);
    ASSERT_NE(viewMan->getCurrentDialog(), nullptr);
    hostLoads();
    viewMan->windowTick();
    EXPECT_EQ(viewMan->getCurrentDialog(), nullptr) << "the question is withdrawn";
    EXPECT_FALSE(viewMan->areEventsBlocked());
    viewMan->windowTick();
    ASSERT_NE(viewMan->getCurrentModalBox(), nullptr) << "the musician is told";
    EXPECT_EQ(viewMan->getCurrentModalBox()->getHeadline(), "Preset not saved");
    click("ModalMessageConfirmButton");
    viewMan->windowTick();
    EXPECT_EQ(qxr_test::readFile(file), before);
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));

    saveAs("Kept Patch", 9);
    AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
    ASSERT_NE(dialog, nullptr);
    hostLoads();
    viewMan->dialogCommand(AM_AGG_EditorDialog::kOverwrite);
    viewMan->windowTick();
    EXPECT_EQ(qxr_test::readFile(file), before) << "the late answer saves nothing";

    // Without a load meanwhile the answer saves as before.
    viewMan->windowTick();
    ASSERT_NE(viewMan->getCurrentModalBox(), nullptr);
    click("ModalMessageConfirmButton");
    viewMan->windowTick();
    saveAs("Kept Patch", 3);
    ASSERT_NE(viewMan->getCurrentDialog(), nullptr);
    viewMan->dialogCommand(AM_AGG_EditorDialog::kOverwrite);
    EXPECT_NE(qxr_test::readFile(file), before);
}

// A refused rename is reported in a box over the editor, whose button shows
// its label alone; a click beside the box lands on the pane that blocks the
// editor behind it, which must not be picked up as the skin editor picks a
// control (a red frame round the editor, the pane's name and bounds in the
// header) nor written into the skin.
TEST_F(DefaultSkinBrowser, APressBesideAMessageBoxSelectsNothing)
{
    openBrowser();
    selectFolder("\\Local\\Pads");
    paint();
    PresetListItem* beta =
        library()->findItemByFullPath(folder("\\Local\\Pads")->getPresetPaths()[1]);
    ASSERT_NE(beta, nullptr);
    list().startPresetRename(*beta);
    answerTextInput("../Beta");
    viewMan->windowTick();
    ASSERT_NE(viewMan->getCurrentModalBox(), nullptr) << "the refused name is reported";
    AM_ViewControl* blocker = find("ModalMessageBlockerPane");
    ASSERT_NE(blocker, nullptr);
    EXPECT_FALSE(blocker->isSavedToScript()) << "the editor's own, not the skin's";
    // The box's button shows only its label's "OK": its own off and on texts
    // (colour slots 2 and 4) are drawn in no colour, not over the label.
    AM_ViewControl* confirm = find("ModalMessageConfirmButton");
    ASSERT_NE(confirm, nullptr);
    for (const int32_t slot : {2, 4})
    {
        const AM_Colour* ink = confirm->getColour(slot);
        EXPECT_TRUE(!ink || (ink->getRGBA() & 0xFFu) == 0u) << "text colour slot " << slot;
    }

    const AM_Rect& box = *find("ModalMessageBoxPane")->getRect();
    click(AM_Point{box.x - 20, box.y + 10});
    EXPECT_EQ(viewMan->getFirstSelected(), nullptr);
    EXPECT_EQ(blocker->getStateFlags() & (AM_ControlState::kSelected | AM_ControlState::kEditMode),
              0u);
    EXPECT_FALSE(viewMan->getCurrentModalBox()->isDone()) << "the box waits for its button";
    EXPECT_TRUE(std::filesystem::exists(dataFolder + "/Presets/QuintarXR/Pads/Beta.qxp"));
}

TEST_F(DefaultSkinBrowser, ThePathShowsTheCurrentFolderAndTheButtonsRunTheirCommands)
{
    openBrowser();
    PresetFolder* bank = folder("\\Local\\MIDI Programs");
    ASSERT_NE(bank, nullptr);
    library()->setCurrentFolder(bank);
    viewMan->windowTick();
    auto* path = dynamic_cast<AM_View_Label*>(find("_DisplayPathLabel"));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(find("_DisplayRootStack")->isVisible(true));
    EXPECT_STREQ(path->getText(), "/Local/MIDI Programs");

    click("_FolderUpButton");
    EXPECT_EQ(library()->getCurrentFolder(), folder("\\Local")) << "one folder up";

    const std::string before = viewMan->getPreference("PresetBrowser", "ShowJunk", 0);
    click("_ShowJunkButton");
    const std::string after = viewMan->getPreference("PresetBrowser", "ShowJunk", 0);
    EXPECT_NE(after, before) << "the junk switch flips";
    click("_ShowJunkButton");
    EXPECT_EQ(viewMan->getPreference("PresetBrowser", "ShowJunk", 0), before);
}

// The disk is full as the user presses the junk switch: the setting stays,
// the user is told it was not saved, and the switch shows the setting, not
// the press.
TEST_F(DefaultSkinBrowser, AJunkSwitchThatCannotBeSavedShowsTheSettingItKept)
{
    openBrowser();
    auto* button = dynamic_cast<AM_View_Button*>(find("_ShowJunkButton"));
    ASSERT_NE(button, nullptr);
    const std::string before = viewMan->getPreference("PresetBrowser", "ShowJunk", 0);
    const float shown = button->value;
    ASSERT_EQ(viewMan->getCurrentModalBox(), nullptr);
    {
        const qxr_test::FileSizeLimit fullDisk(16);
        click("_ShowJunkButton");
    }
    EXPECT_EQ(viewMan->getPreference("PresetBrowser", "ShowJunk", 0), before);
    EXPECT_NE(viewMan->getCurrentModalBox(), nullptr) << "the message shows";
    EXPECT_EQ(button->value, shown);
}

// The Voice panel's tuning box lists the data folder's tuning files; the
// one chosen fills the engine's tuning table and names the tuning.
TEST_F(DefaultSkinBrowser, TheVoicePanelsTuningBoxLoadsATuningFileAndShowsItsName)
{
    const std::string tunes = dataFolder + "/Tunefiles";
    std::filesystem::create_directories(tunes);
    std::ofstream(tunes + "/Quarter Sharp A.tun", std::ios::binary)
        << "; A4 a quarter tone sharp\r\n[Tuning]\r\n  note 69 = 6950\r\n";
    auto* box = dynamic_cast<AM_View_PresetSaver*>(find("VCC MTunN"));
    ASSERT_NE(box, nullptr) << "the tuning has a box";
    EXPECT_EQ(box->getSaverMode(), AM_View_PresetSaver::kModeTuning);
    EXPECT_EQ(box->getParentControl(), find("Voice Panel"));

    menu.pick = "Quarter Sharp A";
    click("VCC MTunN");
    EXPECT_EQ(std::count(menu.shown.begin(), menu.shown.end(), "Quarter Sharp A"), 1);
    EXPECT_EQ(std::count(menu.shown.begin(), menu.shown.end(), "Copy"), 0);
    EXPECT_FALSE(pane->isVisible(true)) << "the patch library stays closed";

    const auto* table = static_cast<const float*>(
        engine->getParameterValueComplex(engine->findParameterID("VCC", "MTunT")));
    ASSERT_NE(table, nullptr);
    EXPECT_FLOAT_EQ(table[69], 69.5f);
    EXPECT_FLOAT_EQ(table[57], 57.0f);
    const auto* name = static_cast<const char*>(
        engine->getParameterValueComplex(engine->findParameterID("VCC", "MTunN")));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Quarter Sharp A");
    EXPECT_EQ(box->getPresetName(), "Quarter Sharp A");
}

// Choosing a tuning file is one step of the undo history: undo gives back
// the table and the name that sounded before, redo the chosen file's table
// together with its name.
TEST_F(DefaultSkinBrowser, UndoAndRedoOfAChosenTuningKeepItsTableAndNameTogether)
{
    const std::string tunes = dataFolder + "/Tunefiles";
    std::filesystem::create_directories(tunes);
    std::ofstream(tunes + "/Quarter Sharp A.tun", std::ios::binary) << "[Tuning]\nnote 69=6950\n";
    auto* box = dynamic_cast<AM_View_PresetSaver*>(find("VCC MTunN"));
    ASSERT_NE(box, nullptr);
    const auto* table = static_cast<const float*>(
        engine->getParameterValueComplex(engine->findParameterID("VCC", "MTunT")));
    const auto* name = static_cast<const char*>(
        engine->getParameterValueComplex(engine->findParameterID("VCC", "MTunN")));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(name, nullptr);

    menu.pick = "Quarter Sharp A";
    click("VCC MTunN");
    ASSERT_FLOAT_EQ(table[69], 69.5f);
    ASSERT_STREQ(name, "Quarter Sharp A");

    viewMan->undo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(table[69], 69.0f);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(box->getPresetName(), "");

    viewMan->redo();
    viewMan->windowTick();
    EXPECT_FLOAT_EQ(table[69], 69.5f);
    EXPECT_STREQ(name, "Quarter Sharp A") << "the table that sounds keeps its name";
    EXPECT_EQ(box->getPresetName(), "Quarter Sharp A");
}

// The tuning box's menu locks the tuning: a patch loaded afterwards, which
// carries a plain table of its own, leaves the chosen tuning sounding.
TEST_F(DefaultSkinBrowser, TheTuningBoxLocksTheTuningAgainstPatchesLoadedLater)
{
    const std::string tunes = dataFolder + "/Tunefiles";
    std::filesystem::create_directories(tunes);
    std::ofstream(tunes + "/Quarter Sharp A.tun", std::ios::binary) << "[Tuning]\nnote 69=6950\n";
    const auto* table = static_cast<const float*>(
        engine->getParameterValueComplex(engine->findParameterID("VCC", "MTunT")));
    ASSERT_NE(table, nullptr);
    const AM_Rect& box = *find("VCC MTunN")->getRect();
    // Each press lies beside the one before: two at one point are a double
    // click.
    auto press = [&](const char* item, float dx)
    {
        menu.pick = item;
        click(AM_Point{box.x + box.w / 2 + dx, box.y + box.h / 2});
    };
    const std::string patch = dataFolder + "/Presets/QuintarXR/Strings/Delta.qxp";
    press("Quarter Sharp A", 0);
    ASSERT_FLOAT_EQ(table[69], 69.5f);
    ASSERT_TRUE(library()->loadPresetFile(patch));
    ASSERT_FLOAT_EQ(table[69], 69.0f) << "an unlocked tuning goes with the patch";

    press("Quarter Sharp A", 3);
    press("Lock", 6);
    ASSERT_EQ(std::count(menu.shown.begin(), menu.shown.end(), "Lock"), 1) << "the menu offers it";
    ASSERT_TRUE(library()->loadPresetFile(patch));
    EXPECT_FLOAT_EQ(table[69], 69.5f) << "the locked tuning still sounds";
}

TEST_F(DefaultSkinBrowser, TheKeyboardPlaysTheEngineAndShowsTheNotesItHolds)
{
    auto* keyboard = dynamic_cast<AM_View_Keyboard*>(find(skin::kKeyboardName));
    ASSERT_NE(keyboard, nullptr);
    for (int32_t port : {AM_View_Keyboard::kInternalKeyPort, AM_View_Keyboard::kInternalVelPort,
                         AM_View_Keyboard::kKeyPressedPort})
        EXPECT_NE(keyboard->getParamInfo(port), nullptr) << port;
    AM_ProcessContext* context = engine->getProcessContext();
    ASSERT_NE(context, nullptr);
    std::vector<float> left(256, 0.0f), right(256, 0.0f);
    context->setSampleRate(48000.0);
    context->hostOutputs[0] = left.data();
    context->hostOutputs[1] = right.data();
    engine->reset();
    float peak = 0.0f;
    auto render = [&]
    {
        for (int block = 0; block < 8; ++block)
        {
            {
                AM_STD::AudioThreadScope audio;
                context->numSamples = 256;
                engine->render();
            }
            for (float s : left)
            {
                ASSERT_TRUE(std::isfinite(s));
                peak = std::max(peak, std::fabs(s));
            }
        }
        viewMan->windowTick();
    };

    // Middle C: the first white key of the third octave the keyboard shows.
    const AM_Rect r = *keyboard->getRect();
    const float c4 = r.x + 2 * keyboard->getOctaveWidth() + keyboard->getKeyWidth() / 2;
    click(AM_Point{c4, r.y + r.h - 4});
    render();
    EXPECT_TRUE(keyboard->isNoteSounding(60));
    EXPECT_GT(peak, 1e-4f) << "the note sounds";

    // The held key is drawn in the held colour.
    AM_AGG_Context picture(editor.getWidth(), editor.getHeight());
    keyboard->draw(&picture);
    const uint8_t* px =
        picture.getPixels() +
        (static_cast<size_t>(r.y + r.h / 2) * picture.getWidth() + static_cast<size_t>(c4)) * 4;
    EXPECT_GT(px[0], px[2] + 40) << "blue over the light key";

    // Another key ends the held note and sounds its own: the end of one and
    // the start of the other reach the engine within one period.
    const float e4 = c4 + 2 * keyboard->getKeyWidth();
    click(AM_Point{e4, r.y + r.h - 4});
    render();
    EXPECT_FALSE(keyboard->isNoteSounding(60)) << "the other key ends it";
    EXPECT_TRUE(keyboard->isNoteSounding(64));
    click(AM_Point{c4, r.y + r.h - 4});
    render();
    EXPECT_FALSE(keyboard->isNoteSounding(64));
    EXPECT_TRUE(keyboard->isNoteSounding(60));

    click(AM_Point{c4 + 1, r.y + r.h - 6});
    render();
    EXPECT_FALSE(keyboard->isNoteSounding(60)) << "a second click ends it";

    // A note the host sends shows as well.
    const uint8_t noteOn[] = {0x90, 64, 100};
    engine->receiveMidiBytes(noteOn, 0);
    render();
    EXPECT_TRUE(keyboard->isNoteSounding(64));
    const uint8_t noteOff[] = {0x80, 64, 0};
    engine->receiveMidiBytes(noteOff, 0);
    render();
    EXPECT_FALSE(keyboard->isNoteSounding(64));

    // A click on a key the host holds ends it, though the keyboard's
    // velocity is 0 already.
    engine->receiveMidiBytes(noteOn, 0);
    render();
    ASSERT_TRUE(keyboard->isNoteSounding(64));
    click(AM_Point{e4, r.y + r.h - 4});
    render();
    EXPECT_FALSE(keyboard->isNoteSounding(64)) << "a click ends the host's note";

    // So does the top key, the C above the last whole octave.
    const uint8_t topOn[] = {0x90, 96, 100};
    engine->receiveMidiBytes(topOn, 0);
    render();
    ASSERT_TRUE(keyboard->isNoteSounding(96));
    const float c7 = r.x + 5 * keyboard->getOctaveWidth() + keyboard->getKeyWidth() / 2;
    keyboard->draw(&picture);
    const uint8_t* top =
        picture.getPixels() +
        (static_cast<size_t>(r.y + r.h - 6) * picture.getWidth() + static_cast<size_t>(c7)) * 4;
    EXPECT_GT(top[0], top[2] + 40) << "blue over the top key";
}

TEST_F(DefaultSkinBrowser, TheOpenBrowserIsShotForTheEye)
{
    openBrowser();
    selectFolder("\\Local\\MIDI Programs");
    AM_AGG_Context frame(editor.getWidth(), editor.getHeight());
    frame.setFontFolder(fonts.path);
    viewMan->getRootPane()->paintTree(&frame, *viewMan->getRootPane()->getRect(), true, false,
                                      false);
    frame.setFontFolder("");
    std::filesystem::create_directories(QXR_TEST_OUTPUT_DIR);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/default_skin_browser.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
}

} // namespace
