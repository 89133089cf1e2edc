// The preset browser container over the real patch library and its SQLite
// database, built from a skin fragment: which children it binds, the
// columns it lays out, the database indicator, the search it makes, adopts
// and changes in the search history, the path display and its menu, the
// view menu, the restore snapshot and the tagger's switches.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Layout.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_PresetBrowser.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/library/PresetSearchFolders.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Browser = AM_View_PresetBrowser;

using qxr_test::ScriptedMenu;

// What the fragment leaves out or gets wrong.
struct SkinOptions
{
    bool wrongDirectoryButton = false; // a label where a button belongs
    // When false the inspector's stack is still there but empty, so a test can add the control to
    // it afterwards and see when it is bound.
    bool withInspector = true;
};

// One CONTROL statement, line break included. Values go between single quotes unescaped, so none
// may contain a quote. Bounds read x, y, width, height, and the parent is given by name.
std::string line(const char* type, const char* name, const char* bounds, const char* parent)
{
    return std::string("CONTROL type='") + type + "' name='" + name + "' bounds='" + bounds +
           "' parent='" + parent + "'\n";
}

// The browser with its three columns, and below it the path display, the
// search field, the indicator and the buttons, as its later siblings.
std::string browserSkin(const SkinOptions& options)
{
    std::string s;
    // The colours get their names first; the PROPERTY lines further down refer to them by these
    // names.
    s += "COLOUR name='bg' rgba=1C2026FF\nCOLOUR name='frame' rgba=6FC2FFFF\n";
    s += "COLOUR name='idle' rgba=2A3140FF\nCOLOUR name='busy' rgba=A05020FF\n";
    s += "COLOUR name='ink' rgba=E8ECF2FF\nCOLOUR name='bar' rgba=40C040FF\n";
    // Height 333 is deliberately not a multiple of the 16-pixel row, so the layout has something
    // to round. The bottom edge is at 10 + 333 = 343, above the siblings that start at 350.
    s += line("PresetBrowser", "Browser", "10 10 780 333", "*placeholder*");
    s += "PROPERTY control='Browser' name='columns' id='0' value='4'\n";
    s += "PROPERTY control='Browser' name='spacing' id='0' value='4'\n";
    // Only some slots are filled: ids 3, 5 and 7 get no colour here. The binding test relies on
    // the progress slot being among the filled ones.
    s += "PROPERTY control='Browser' name='colours' id='0' value='bg'\n";
    s += "PROPERTY control='Browser' name='colours' id='1' value='frame'\n";
    s += "PROPERTY control='Browser' name='colours' id='2' value='idle'\n";
    s += "PROPERTY control='Browser' name='colours' id='4' value='ink'\n";
    s += "PROPERTY control='Browser' name='colours' id='6' value='busy'\n";
    s += "PROPERTY control='Browser' name='colours' id='8' value='ink'\n";
    s += "PROPERTY control='Browser' name='colours' id='9' value='bar'\n";
    // The bounds of the three column stacks are only starting values: placeColumns() computes new
    // ones from the browser's own rectangle and the column units.
    s += line("Layout-Stack", "_PresetManagerStack", "0 0 100 300", "Browser");
    s += line("Layout-Stack", "_PresetManagerFrameStack", "0 0 100 300", "_PresetManagerStack");
    s += line("PresetManager", "_PresetManagerView", "0 0 100 300", "_PresetManagerFrameStack");
    // The tag filter's frame shares the first column with the preset manager's frame. Showing the
    // search or the directory swaps which of the two is visible, without touching the column
    // widths.
    s += line("Layout-Stack", "_TagFilterFrameStack", "0 0 100 300", "_PresetManagerStack");
    // The digit at the end is intended: the tag filter is bound by the start of its name, and the
    // binding test checks that this control is the one found.
    s += line("TagFilter", "_TagFilterView2", "0 0 100 300", "_TagFilterFrameStack");
    s += line("Layout-Stack", "_PresetSelectorStack", "0 0 200 300", "Browser");
    s += line("PresetSelector", "_PresetSelectorView", "0 0 200 300", "_PresetSelectorStack");
    s += line("Layout-Stack", "_PresetInspectorStack", "0 0 100 300", "Browser");
    if (options.withInspector)
        s +=
            line("PresetInspector", "_PresetInspectorView", "0 0 100 300", "_PresetInspectorStack");
    // The path display is a sibling below the browser, not a child, so presses on it fall outside
    // the browser's bounds. PressesOnThePathLabelInTheEditorReachTheBrowser depends on that.
    s += line("Layout-Stack", "_DisplayRootStack", "10 350 300 20", "*placeholder*");
    s += line("Label", "_DisplayPathLabel", "0 0 300 20", "_DisplayRootStack");
    // Only the type changes and the name stays, so a binding that looked at names alone would
    // accept the label.
    s += line(options.wrongDirectoryButton ? "Label" : "Button On-Off", "_DirectoryButton",
              "320 350 60 20", "*placeholder*");
    s += line("Button On-Off", "_SearchButton", "390 350 60 20", "*placeholder*");
    // Two view-menu buttons, of which one shows at a time: the PI one while the inspector column
    // is on, the PS one while it is off.
    s += line("Button On-Off", "_ViewMenuButtonPS", "460 350 20 20", "*placeholder*");
    s += line("Button On-Off", "_ViewMenuButtonPI", "490 350 20 20", "*placeholder*");
    s += line("Button On-Off", "_ShowEmptyFoldersButton", "520 350 20 20", "*placeholder*");
    s += line("Button On-Off", "_ShowJunkButton", "550 350 20 20", "*placeholder*");
    s += line("Button On-Off", "_ShowTagInspectorButton", "580 350 20 20", "*placeholder*");
    s += line("Button On-Off", "_RestoreButton", "610 350 60 20", "*placeholder*");
    s += line("Label", "_RestoreLabel", "680 350 100 20", "*placeholder*");
    s += line("Button On-Off", "_FolderUpButton", "10 380 20 20", "*placeholder*");
    s += line("Button On-Off", "_ClearFolderButton", "40 380 20 20", "*placeholder*");
    s += line("TextInput", "_SearchTextInput", "70 380 300 20", "*placeholder*");
    s += line("StateButton", "_DatabaseUpdateIndicator", "380 380 80 20", "*placeholder*");
    // Colours for the picture: text in the tree, the list, the labels, the
    // buttons and the field.
    const auto colour = [&s](const char* control, int id, const char* name)
    {
        // Appends to the same string through the reference capture, so these lines come after the
        // controls they name.
        s += std::string("PROPERTY control='") + control + "' name='colours' id='" +
             std::to_string(id) + "' value='" + name + "'\n";
    };
    for (const char* view : {"_PresetManagerView", "_PresetSelectorView"})
        for (const char* axis : {"H", "V"})
            s += std::string("PROPERTY control='") + view + "' name='Resize Type " + axis +
                 "' id='0' value='1'\n";
    colour("_PresetManagerView", 1, "ink");
    colour("_PresetManagerView", 2, "idle");
    colour("_PresetManagerView", 3, "ink");
    colour("_PresetSelectorView", 1, "ink");
    colour("_PresetSelectorView", 2, "busy");
    colour("_PresetSelectorView", 3, "ink");
    for (const char* label : {"_DisplayPathLabel", "_RestoreLabel"})
        colour(label, 1, "ink");
    for (const char* button : {"_DirectoryButton", "_SearchButton", "_RestoreButton"})
    {
        colour(button, 0, "idle");
        colour(button, 2, "ink");
        colour(button, 3, "busy");
        colour(button, 4, "ink");
    }
    for (int id : {0, 1})
        colour("_SearchTextInput", id, "idle");
    for (int id : {2, 3, 4, 5})
        colour("_SearchTextInput", id, "ink");
    return s;
}

// The fixture adds a folder, a scripted menu and shorthand helpers to the rig's library and view
// manager. It does not build the browser itself: each test calls load(), so it can first choose
// skin options or change the library on disk.
class PresetBrowser : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        // The base goes first because it provides the view manager used below. Installing the
        // scripted presenter here means every test's pop-up menus are recorded and answered by the
        // member menu.
        PresetViewsRig::SetUp();
        settle();
        viewMan->setMenuPresenter(&menu);
    }
    // A third folder, "Factory", of two presets, and the product's tag
    // definition with the NKS map it is built with.
    void fillDataFolder() override
    {
        // The rig's own folders are kept and Factory is added beside them. Tests use both: Pads
        // with its presets Beta and Gamma, and Factory with Organ and Piano.
        PresetViewsRig::fillDataFolder();
        // Without these files the tag model has at most one group, which PresetBrowserWithoutTags
        // relies on. Overwriting lets the copy succeed even where the rig has already put a file
        // of the same name.
        for (const char* file : {"QuintarXR_Presets.tags", "QuintarXR.nksmap"})
            if (withTagDefinition)
                std::filesystem::copy_file(qxr_test::factoryDataFolder() / "Data/Scripts" / file,
                                           dataFolder + "/Data/Scripts/" + file,
                                           std::filesystem::copy_options::overwrite_existing);
        const std::string factory = dataFolder + "/Presets/QuintarXR/Factory";
        // An output file stream does not create missing folders, so the folder has to exist before
        // the presets are written. In the library's tree it appears as \Local\Factory.
        std::filesystem::create_directories(factory);
        // The two names share no search text used in the tests, so "organ" lists Organ alone and
        // "piano" lists Piano alone.
        for (const char* name : {"Organ", "Piano"})
            std::ofstream(factory + "/" + name + ".qxp")
                << "#AM=Quintar\n#cm=main\nCcOp=100\n#cm=PCore\nSwing=50\n";
    }
    // Parses the fragment into the root pane, shows the browser and then announces the finished
    // tree. The reference stays owned by the view manager's control tree, so tests must not delete
    // it.
    Browser& load(const SkinOptions& options = {})
    {
        // The editor's pane clips what it holds: room for the fragment.
        viewMan->getRootPane()->setRectDirect({0, 0, 1200, 600});
        viewMan->parseSetupWithParent(browserSkin(options).c_str(), false, viewMan->getRootPane());
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and compiles only
        // in functions returning void.
        auto* found = dynamic_cast<Browser*>(viewMan->getRootPane()->findByName("Browser"));
        EXPECT_NE(found, nullptr);
        found->showForLayer(true, kAllLayers, true);
        // The view manager tells every control that the skin's tree exists.
        AM_Point offset;
        // Sent to the root pane and not to the browser alone, and only after the whole fragment is
        // parsed, so the browser's later siblings such as the search field exist by the time it
        // arrives.
        viewMan->getRootPane()->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kViewInitialized, 0,
                                            &offset);
        return *found;
    }
    // Sets the current folder, which the path display and the search scope follow. The selected
    // folder is a separate thing, set with selectFolder(); several tests make the two differ on
    // purpose.
    void setCurrentFolder(const char* treePath)
    {
        PresetFolder* wanted = folder(treePath);
        // Names the path on failure. A fatal assertion leaves only this helper, and the current
        // folder then stays as it was.
        ASSERT_NE(wanted, nullptr) << treePath;
        library()->setCurrentFolder(wanted);
    }
    // The database's live history and not a copy: items created or removed through it are the ones
    // the browser and the folder tree work with.
    AM_Presets::SearchHistory& history()
    {
        return *library()->getDatabase()->impl().searchHistory();
    }
    const AM_Tags::Description& tags() { return library()->getDatabase()->impl().tagModel(); }
    // The first sub-group of the tag model with a tag, or null.
    const AM_Tags::TagGroup* subGroup()
    {
        // A group with a parent is a sub-group. Empty ones are passed over because the callers go
        // on to read tags.front(); they assert that the result is not null first.
        for (const AM_Tags::TagGroup& g : tags().groups)
            if (g.parentID && !g.tags.empty())
                return &g;
        return nullptr;
    }
    // Publishes a scripted update state to the list, as the database's tick
    // does.
    void publish(int32_t state)
    {
        // The state has to be set before it is published, since publishState() takes no argument
        // and can only send what is stored.
        library()->getDatabase()->impl().setState(state);
        library()->getDatabase()->impl().publishState();
    }
    // The units of the columns from left to right (manager, selector, inspector), so a whole
    // layout compares with one vector such as {1, 2, 1}.
    static std::vector<uint32_t> units(const Browser& b)
    {
        std::vector<uint32_t> list;
        for (const Browser::Column& c : b.getColumnList())
            list.push_back(c.units);
        return list;
    }
    void setInspectorPreference(bool on)
    {
        // Writes the preference only. The tests call updateColumns() afterwards to make the
        // browser take it up.
        library()->browserPreferences()[ModulePresetList::kShowPresetInspector].setValue(on);
    }

    // Set pick to the text of the item to choose, or clear it to choose none. shown holds the
    // items of the latest menu with their marks, and count tells how many menus have opened.
    ScriptedMenu menu;
    // Read while the data folder is being filled, so a change inside a test body comes too late.
    // PresetBrowserWithoutTags therefore changes it in its constructor.
    bool withTagDefinition = true;
};

// The same library without the product's tag definition.
class PresetBrowserWithoutTags : public PresetBrowser
{
protected:
    // The constructor is the right place: the base class has already initialised the flag to true,
    // and GoogleTest calls SetUp() only after construction.
    PresetBrowserWithoutTags() { withTagDefinition = false; }
};

// Binding goes by name and class together. One child has the right name and the wrong class, and
// the others must still be bound around that gap.
TEST_F(PresetBrowser, BindsItsNamedChildrenOfTheRightClassAndSetsTheirActions)
{
    Browser& b = load({.wrongDirectoryButton = true});
    const Browser::Children& c = b.getChildren();
    EXPECT_NE(c.managerStack, nullptr);
    EXPECT_NE(c.selectorStack, nullptr);
    EXPECT_NE(c.inspectorStack, nullptr);
    EXPECT_NE(c.managerFrameStack, nullptr);
    EXPECT_NE(c.tagFilterFrameStack, nullptr);
    EXPECT_NE(c.displayRootStack, nullptr);
    // A label named like the directory button is not bound.
    EXPECT_EQ(c.directoryButton, nullptr);
    EXPECT_NE(c.presetManager, nullptr);
    ASSERT_NE(c.tagFilter, nullptr); // found by its prefix
    EXPECT_STREQ(c.tagFilter->getName(), "_TagFilterView2");
    // The filter reports to the browser through this pointer; tagFilterChanged() is the browser's
    // side of it.
    EXPECT_EQ(c.tagFilter->delegate, &b);
    EXPECT_NE(c.presetSelector, nullptr);
    ASSERT_NE(c.presetInspector, nullptr);
    EXPECT_STREQ(c.presetInspector->getTypeName(), "PresetInspector");
    for (AM_View_Button* other :
         {c.showEmptyFoldersButton, c.showJunkButton, c.showTagInspectorButton, c.folderUpButton,
          c.clearFolderButton, c.viewMenuButtonPS, c.viewMenuButtonPI})
        EXPECT_NE(other, nullptr);
    EXPECT_NE(c.restoreLabel, nullptr);
    EXPECT_NE(c.displayPathLabel, nullptr);

    ASSERT_NE(c.searchButton, nullptr);
    // The fragment gives the button neither a command nor a text, so both must have been set by
    // the browser when it bound the child.
    EXPECT_EQ(c.searchButton->getCommand(), AM_fourCharCode("pbSS"));
    EXPECT_STREQ(c.searchButton->getOnText(), "SEARCH");
    // A push-only button would go out after the press. This one stays lit while the search is
    // shown, as the search button test checks.
    EXPECT_FALSE(c.searchButton->isPushOnly());
    ASSERT_NE(c.restoreButton, nullptr);
    EXPECT_EQ(c.restoreButton->getCommand(), AM_fourCharCode("resP"));
    EXPECT_STREQ(c.restoreButton->getOnText(), "RESTORE");

    ASSERT_NE(c.searchTextInput, nullptr);
    EXPECT_EQ(c.searchTextInput->getDelegate(), &b);
    EXPECT_TRUE(c.searchTextInput->isValueEntryEnabled());
    ASSERT_NE(c.databaseIndicator, nullptr);
    // The indicator asks the browser for its progress, which is where scanProgress() comes in.
    EXPECT_EQ(c.databaseIndicator->progressSource, &b);
    // Entry 0 is the idle look and entry 1 the busy look. These are the indexes that stateIndex
    // takes when the database messages arrive.
    ASSERT_EQ(c.databaseIndicator->entries.size(), 2u);
    EXPECT_EQ(c.databaseIndicator->entries[0].colours[0],
              b.slotColour(Browser::kScanOffBackground));
    EXPECT_EQ(c.databaseIndicator->entries[1].colours[3], b.slotColour(Browser::kScanOnProgress));
    // Keeps the comparison above from passing emptily: with an unfilled slot both sides could be
    // null and still be equal.
    EXPECT_NE(b.slotColour(Browser::kScanOnProgress), nullptr);
    // Binding asked the list for the database's state: it is ready.
    EXPECT_EQ(c.databaseIndicator->text, "ready");
    // The tree is attached and navigates on double clicks.
    EXPECT_EQ(c.presetManager->getList(), library());
}

TEST_F(PresetBrowser, AnEmptyBrowserIgnoresEveryMessage)
{
    // No skin is parsed here, so there are no children to bind and each handler has to cope with
    // null pointers for all of them.
    auto& b = addView<Browser>({0, 0, 300, 200});
    // The data argument carries the name of the module the notice is for. Passing "Presets" gets
    // the messages past that check, so the handlers run instead of ignoring a foreign notice.
    for (uint32_t message :
         {AM_ViewMsg::kViewInitialized, AM_ViewMsg::kLayerChanged,
          AM_LibraryMessage::kPresetsChanged, AM_LibraryMessage::kDatabaseScanning,
          AM_LibraryMessage::kDatabaseReady, AM_ViewMsg::kBrowserShowDirectory,
          AM_LibraryMessage::kSearchLeft, AM_LibraryMessage::kFolderSelected})
        b.receiveMessage(nullptr, message, 0, const_cast<char*>("Presets"));
    // The timer, drawing and mouse paths use children as well (indicator, stacks, path label), so
    // they are run on the empty browser too.
    b.timer();
    AM_AGG_Context context(300, 200);
    b.draw(&context);
    EXPECT_TRUE(b.getColumnList().empty());
    // Modifier 2 opens the path menu when the press hits the path label. Without a label there is
    // nothing to hit and the press is not taken.
    EXPECT_FALSE(b.mouseDown({5, 5}, 2));
}

TEST_F(PresetBrowser, TheSkinEditorFindsChildrenAddedLater)
{
    // Starts with an inspector stack but no inspector, so the first binding leaves this one
    // pointer null.
    Browser& b = load({.withInspector = false});
    EXPECT_EQ(b.getChildren().presetInspector, nullptr);
    const std::string added =
        line("PresetInspector", "_PresetInspectorView", "0 0 100 300", "_PresetInspectorStack");
    // The parent is found by its name, so the new control lands in the stack that the first parse
    // created.
    viewMan->parseSetup(added.c_str(), static_cast<int32_t>(added.size()), false);
    AM_AGG_Context context(800, 420);
    // With no edit flag a draw must not bind again, which shows that the later success comes from
    // the flag and not from drawing as such.
    b.setStateFlags(0);
    b.draw(&context);
    EXPECT_EQ(b.getChildren().presetInspector, nullptr);
    // In the skin editor every layout pass binds the children again.
    b.setStateFlags(AM_ControlState::kEditMode);
    b.draw(&context);
    EXPECT_NE(b.getChildren().presetInspector, nullptr);
    // Drawing carries out the pending layout, so nothing is left to do after it.
    EXPECT_FALSE(b.isLayoutDirty());
}

// The manager takes one unit, the inspector one or none, and the list the rest but at least one.
// Four columns with the inspector give 4 - 1 - 1 = 2 for the list, and without it 4 - 1 = 3.
TEST_F(PresetBrowser, ColumnUnitsFollowColumnsAndTheInspectorAndTheListKeepsOneUnit)
{
    Browser& b = load();
    struct Case
    {
        int32_t columns;
        bool inspector;
        std::vector<uint32_t> units;
    };
    // Below 3 (with the inspector) or 2 (without) the list still gets one
    // unit, never a count of 0 or a wrapped one.
    for (const Case& c :
         {Case{4, true, {1, 2, 1}}, Case{4, false, {1, 3, 0}}, Case{2, true, {1, 1, 1}},
          Case{1, false, {1, 1, 0}}, Case{0, true, {1, 1, 1}}})
    {
        SCOPED_TRACE(c.columns);
        // The preference and the column count are both inputs of updateColumns(), so they are set
        // before the call.
        setInspectorPreference(c.inspector);
        b.setColumns(c.columns);
        b.updateColumns();
        EXPECT_EQ(units(b), c.units);
        // The list draws its presets in as many columns as it has units, so a wider list shows
        // more columns and not wider ones.
        EXPECT_EQ(b.getChildren().presetSelector->getColumns(), static_cast<int32_t>(c.units[1]));
        // The view-menu button of the inspector's state shows.
        EXPECT_EQ(b.getChildren().viewMenuButtonPI->isVisible(false), c.inspector);
        // The opposite of the check above: one of the two view-menu buttons is visible in either
        // state, so the menu can be reached again after the inspector is turned off.
        EXPECT_EQ(b.getChildren().viewMenuButtonPS->isVisible(false), !c.inspector);
    }
}

TEST_F(PresetBrowser, ColumnsSitSideBySideOnTheRowGrid)
{
    // Four columns with the inspector on give units 1, 2, 1, which the widths below assume.
    Browser& b = load();
    b.setColumns(4);
    b.updateColumns();
    const Browser::Children& c = b.getChildren();
    struct Case
    {
        float height;
        float columnHeight;
    };
    // 20.8 rows give 21, 20.5 rows round away from zero, 20.4375 give 20.
    for (const Case& k : {Case{333, 336}, Case{328, 336}, Case{327, 320}})
    {
        SCOPED_TRACE(k.height);
        b.setRectDirect({10, 10, 780, k.height});
        // Called directly instead of through a draw, so the rectangles can be read at once.
        b.placeColumns();
        // Unit width (780 - 3 * 4) / 4 = 192: widths 192, 388, 192.
        EXPECT_EQ(c.managerStack->getRect()->x, 10.0f);
        EXPECT_EQ(c.managerStack->getRect()->w, 192.0f);
        // The list starts after the first column and one gap: 10 + 192 + 4 = 206. Its two units
        // also cover the gap between them: 2 * 192 + 4 = 388.
        EXPECT_EQ(c.selectorStack->getRect()->x, 206.0f);
        EXPECT_EQ(c.selectorStack->getRect()->w, 388.0f);
        // 206 + 388 + 4 = 598, and 598 + 192 = 790 is exactly the browser's right edge.
        EXPECT_EQ(c.inspectorStack->getRect()->x, 598.0f);
        // The height is a whole number of 16-pixel rows, so it can exceed the browser's own: 333
        // gives 21 rows, which is 336.
        EXPECT_EQ(c.inspectorStack->getRect()->h, k.columnHeight);
        EXPECT_FALSE(b.isLayoutDirty());
    }
    // Without the inspector its stack is hidden and takes no room.
    setInspectorPreference(false);
    // The first margin applies left and right, the second above and below. The height is still 327
    // from the last case, which leaves 327 - 2 * 8 = 311.
    b.setMargins(5, 8);
    b.updateColumns();
    b.placeColumns();
    EXPECT_FALSE(c.inspectorStack->isShown());
    EXPECT_EQ(c.managerStack->getRect()->x, 15.0f);
    EXPECT_EQ(c.managerStack->getRect()->y, 18.0f);
    // (780 - 3 * 4 - 10) / 4 = 189.5: 1 unit 189, 3 units floor(8 + 568.5).
    EXPECT_EQ(c.managerStack->getRect()->w, 189.0f);
    // 15 + 189 + 4 = 208: the position follows from the rounded width of the first column.
    EXPECT_EQ(c.selectorStack->getRect()->x, 208.0f);
    // Rounding down happens once, on the total. Rounding the unit width first would give 3 * 189 +
    // 8 = 575, one pixel less.
    EXPECT_EQ(c.selectorStack->getRect()->w, 576.0f);
    // 311 / 16 = 19.4375 rows: 19.
    EXPECT_EQ(c.selectorStack->getRect()->h, 304.0f);
    // Margins past the bounds leave empty columns, not negative ones.
    b.setMargins(99, 99);
    // 100 - 2 * 99 is negative in both directions, so the sizes have to be held at 0.
    b.setRectDirect({10, 10, 100, 100});
    b.placeColumns();
    EXPECT_EQ(c.selectorStack->getRect()->w, 0.0f);
    EXPECT_EQ(c.selectorStack->getRect()->h, 0.0f);
}

// The messages are sent straight to the browser while the database itself stays ready, so what is
// tested is the reaction to a message alone.
TEST_F(PresetBrowser, TheIndicatorShowsTheDatabaseStateAndGatesTheSearchField)
{
    Browser& b = load();
    AM_StateButton::Control& indicator = *b.getChildren().databaseIndicator;
    AM_View_TextInput& field = *b.getChildren().searchTextInput;
    struct Case
    {
        uint32_t message;
        // For a scanning message 2 means that another instance is scanning, shown as "wait"; 0 and
        // 1 both show "scan".
        uint32_t argument;
        const char* text;
        int32_t state;
        bool entry;
    };
    // Ready comes last on purpose: the field has been locked by the cases before it, so this case
    // shows that entry is switched on again.
    for (const Case& c : {Case{AM_LibraryMessage::kDatabaseScanning, 0, "scan", 1, false},
                          Case{AM_LibraryMessage::kDatabaseScanning, 1, "scan", 1, false},
                          Case{AM_LibraryMessage::kDatabaseScanning, 2, "wait", 1, false},
                          Case{AM_LibraryMessage::kDatabaseRefreshing, 0, "refresh", 1, false},
                          Case{AM_LibraryMessage::kDatabaseReady, 0, "ready", 0, true}})
    {
        SCOPED_TRACE(c.text);
        b.receiveMessage(nullptr, c.message, c.argument, const_cast<char*>("Presets"));
        EXPECT_EQ(indicator.text, c.text);
        EXPECT_EQ(indicator.stateIndex, c.state);
        EXPECT_EQ(field.isValueEntryEnabled(), c.entry);
    }
}

// The whole way this time: the state is set in the database, published to the list and passed on
// to the browser.
TEST_F(PresetBrowser, ScriptedDatabaseStatesReachTheIndicatorInOrder)
{
    Browser& b = load();
    const AM_StateButton::Control& indicator = *b.getChildren().databaseIndicator;
    std::vector<std::string> texts;
    for (int32_t state : {AM_Presets::Scanning, AM_Presets::OtherInstanceScanning,
                          AM_Presets::Refreshing, AM_Presets::Ready})
    {
        publish(state);
        // Read right after publishing, with no window tick between, so the notice has to arrive
        // within the call. Each text is collected before the next state replaces it.
        texts.push_back(indicator.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"scan", "wait", "refresh", "ready"}));
}

// The browser remembers the bar's width at the last redraw and redraws when the bar is at least a
// pixel wider. With a fraction of 1 the bar is as wide as the indicator, so resizing the indicator
// drives the test.
TEST_F(PresetBrowser, TheIndicatorIsRedrawnOnlyWhenTheProgressBarGrowsAPixel)
{
    Browser& b = load();
    AM_StateButton::Control& indicator = *b.getChildren().databaseIndicator;
    // Refreshing is not usable: the fraction is 1, the bar the whole width.
    library()->getDatabase()->impl().setState(AM_Presets::Refreshing);
    EXPECT_EQ(b.scanProgress(), 1.0f);
    // The first tick records 1 * 80 = 80 as the drawn width, which the later steps are measured
    // against.
    b.timer();
    EXPECT_EQ(b.getLastProgressWidth(), 80.0f);
    const uint32_t drawn = indicator.getInvalidationCount();
    // 0.6 of a pixel is too little for a redraw. The remembered width must also stay at 80: were
    // it moved to 80.6, the step to 81 would be only 0.4 and would be missed.
    indicator.setRectDirect({380, 380, 80.6f, 20});
    b.timer();
    EXPECT_EQ(indicator.getInvalidationCount(), drawn);
    indicator.setRectDirect({380, 380, 81, 20});
    b.timer();
    EXPECT_GT(indicator.getInvalidationCount(), drawn);
    EXPECT_EQ(b.getLastProgressWidth(), 81.0f);
}

TEST_F(PresetBrowser, TheFolderScopeIsTheCurrentPathWithAStarAndNoneAtTheRoot)
{
    Browser& b = load();
    library()->setCurrentFolder(library()->getRoot());
    EXPECT_EQ(b.searchFolderScope(), std::nullopt);
    // The scope is read from the library when asked for, but the label changes only on this
    // message, so tests send it before they look at the path display.
    b.receiveMessage(nullptr, AM_LibraryMessage::kCurrentFolderChanged, 0,
                     const_cast<char*>("Presets"));
    EXPECT_STREQ(b.getChildren().displayPathLabel->getText(), "/");
    EXPECT_FALSE(b.getChildren().displayRootStack->isShown());

    setCurrentFolder("\\Local\\Factory");
    // The tree path uses backslashes, the scope forward slashes. The star at the end takes in
    // everything that begins with the path, sub-folders included.
    EXPECT_EQ(b.searchFolderScope(), std::optional<std::string>("/Local/Factory*"));
    b.receiveMessage(nullptr, AM_LibraryMessage::kCurrentFolderChanged, 0,
                     const_cast<char*>("Presets"));
    EXPECT_STREQ(b.getChildren().displayPathLabel->getText(), "/Local/Factory");
    EXPECT_TRUE(b.getChildren().displayRootStack->isShown());
}

// The acceptance: a press of the search button in /Local/Factory makes a
// new history item scoped to the folder and selects its search folder; the
// directory button afterwards keeps the search.
TEST_F(PresetBrowser, TheSearchButtonMakesAScopedSearchAndSelectsItsFolder)
{
    Browser& b = load();
    setCurrentFolder("\\Local\\Factory");
    const size_t before = history().items().size();
    AM_View_Button& search = *b.getChildren().searchButton;
    const AM_Rect r = *search.getRect();
    // Mouse points are in the same coordinates as the control's rectangle, so 5 pixels in from its
    // corner is inside the button.
    search.mouseDown({r.x + 5, r.y + 5}, 0);
    search.mouseUp({r.x + 5, r.y + 5}, 0);
    viewMan->windowTick();

    ASSERT_NE(b.getCurrentSearch(), nullptr);
    EXPECT_EQ(history().items().size(), before + 1);
    // With no text and no tags the scope is the only content of the search, and so it is its name.
    EXPECT_EQ(b.getCurrentSearch()->name, "/Local/Factory*");
    // The browser made this search itself, so later input may change it in place. An adopted one
    // came from a folder and would be forked instead.
    EXPECT_FALSE(b.isSearchAdopted());
    // Making a search also selects its folder, which sends messages back to the browser. The count
    // covers that stretch and has to be back at 0, also when no search could be made.
    EXPECT_EQ(b.getSearchNesting(), 0);
    auto* selected = dynamic_cast<PresetSearchItemFolder*>(library()->getSelectedFolder());
    ASSERT_NE(selected, nullptr);
    // The folder must hold the very same item as the browser, not an equal one, or later changes
    // would not reach what the list shows.
    EXPECT_EQ(selected->getSearchItem(), b.getCurrentSearch());
    EXPECT_TRUE(b.isSearchShown());
    EXPECT_TRUE(b.getChildren().tagFilterFrameStack->isShown());
    EXPECT_FALSE(b.getChildren().managerFrameStack->isShown());
    EXPECT_TRUE(b.getChildren().searchButton->isOn());

    // A second reference to the item, so that the check after the switch compares identity.
    const auto made = b.getCurrentSearch();
    // Going back to the directory changes only what the first column shows; the search is left
    // only through kSearchLeft or by losing its item.
    b.receiveMessage(nullptr, AM_ViewMsg::kBrowserShowDirectory, 0, const_cast<char*>("Presets"));
    EXPECT_TRUE(b.isDirectoryShown());
    EXPECT_EQ(b.getCurrentSearch(), made);
    EXPECT_TRUE(b.getChildren().directoryButton->isOn());
}

TEST_F(PresetBrowser, NoSearchIsMadeWhileTheDatabaseIsNotUsable)
{
    Browser& b = load();
    const size_t before = history().items().size();
    // Published and not merely set, because the field is locked by the notice that reaches the
    // browser.
    publish(AM_Presets::Refreshing);
    EXPECT_FALSE(b.getChildren().searchTextInput->isValueEntryEnabled());
    // The same message as a press of the search button leads to, without the button in between.
    b.receiveMessage(nullptr, AM_ViewMsg::kBrowserShowSearch, 0, const_cast<char*>("Presets"));
    EXPECT_EQ(b.getCurrentSearch(), nullptr);
    EXPECT_EQ(history().items().size(), before);
    // The mode changes all the same.
    EXPECT_TRUE(b.isSearchShown());
    EXPECT_EQ(b.getSearchNesting(), 0);
}

TEST_F(PresetBrowser, AHistoryThatRefusesTheItemLeavesNoSearchAndNoSelection)
{
    Browser& b = load();
    // Gives the library a selection that must survive the failed attempt; without one the check
    // below would compare null with null.
    selectFolder("\\Local\\Pads");
    const PresetFolder* selected = library()->getSelectedFolder();
    // The history's table is gone, so the item cannot be stored.
    AM_Sqlite::execute(library()->getDatabase()->impl().connection(), "DROP TABLE searchHistory;");
    qxr_test::LogCapture log;
    // The failure must leave everything as it was before the call: no current search, the old
    // selection and a nesting count of 0.
    b.createSearch("bass", {}, {}, std::nullopt);
    EXPECT_EQ(b.getCurrentSearch(), nullptr);
    EXPECT_EQ(library()->getSelectedFolder(), selected);
    EXPECT_EQ(b.getSearchNesting(), 0);
}

TEST_F(PresetBrowser, TypedTextMakesChangesOrForksTheSearch)
{
    Browser& b = load();
    AM_View_TextInput* field = b.getChildren().searchTextInput;
    // Escape with no search and an empty tag filter changes nothing.
    const size_t before = history().items().size();
    // The last argument tells that the entry was cancelled with Escape. A cancelled empty entry
    // must not leave an empty search in the history.
    b.searchTextEntered(field, "", true);
    EXPECT_EQ(b.getCurrentSearch(), nullptr);
    EXPECT_EQ(history().items().size(), before);
    // Another field is not the search field.
    b.searchTextEntered(nullptr, "pad", false);
    EXPECT_EQ(b.getCurrentSearch(), nullptr);

    // An accepted entry makes a search; the next one changes it in place.
    b.searchTextEntered(field, "pad", false);
    ASSERT_NE(b.getCurrentSearch(), nullptr);
    const auto own = b.getCurrentSearch();
    EXPECT_EQ(own->searchString, "pad");
    EXPECT_STREQ(field->getText(), "pad");
    b.searchTextEntered(field, "organ", false);
    // The same object with new text: the folder that shows it stays valid and the history does not
    // grow with every entry.
    EXPECT_EQ(b.getCurrentSearch(), own);
    EXPECT_EQ(own->searchString, "organ");
    EXPECT_EQ(own->userInput, "organ");

    // An adopted search is never changed: typing makes a new one from it.
    const auto saved = history().createItem("alpha", {}, {}, std::nullopt);
    ASSERT_NE(saved, nullptr);
    viewMan->windowTick();
    // The search folder is found by the identity of its item, since the item was created here and
    // is known.
    PresetFolder* savedFolder = library()->getRoot()->findDescendant(
        [&](PresetFolder& f) { return f.getSearchItem() == saved; });
    ASSERT_NE(savedFolder, nullptr);
    // Selecting a search folder is what makes the browser adopt its search. The field and the
    // adopted flag are checked straight after the call, so this happens within it.
    library()->selectFolder(savedFolder, true);
    EXPECT_EQ(b.getCurrentSearch(), saved);
    EXPECT_TRUE(b.isSearchAdopted());
    EXPECT_STREQ(field->getText(), "alpha");
    b.searchTextEntered(field, "beta", false);
    EXPECT_FALSE(b.isSearchAdopted());
    ASSERT_NE(b.getCurrentSearch(), nullptr);
    EXPECT_NE(b.getCurrentSearch(), saved);
    EXPECT_EQ(b.getCurrentSearch()->searchString, "beta");
    // The point of the fork: the entry in the history keeps its text when the user types on from
    // it.
    EXPECT_EQ(saved->searchString, "alpha");
}

// Following a change another instance made to the shared database reads
// the search history again, as new items. What is typed afterwards still
// changes the search the list shows.
TEST_F(PresetBrowser, TypingAfterAnotherInstancesChangeStillChangesTheSearch)
{
    Browser& b = load();
    AM_View_TextInput* field = b.getChildren().searchTextInput;
    const auto listed = [this]
    {
        std::vector<std::string> names;
        for (const PresetListItem& item : library()->getItems())
            names.push_back(item.entry().name);
        return names;
    };
    b.searchTextEntered(field, "organ", false);
    ASSERT_EQ(listed(), std::vector<std::string>{"Organ"});
    // What another process's change leaves: a higher change counter.
    library()->getDatabase()->impl().write("UPDATE main.globals SET dbcc = dbcc + 1;");
    // Called by hand instead of waiting for the library to look. It finds the raised counter and
    // reads the searches again, which replaces the item objects.
    library()->checkExternalDatabaseChanges();
    ASSERT_EQ(listed(), std::vector<std::string>{"Organ"});

    b.searchTextEntered(field, "piano", false);
    EXPECT_EQ(listed(), std::vector<std::string>{"Piano"});
    ASSERT_NE(library()->getSelectedFolder(), nullptr);
    // Compares the objects and not their texts. If the browser kept the item from before the
    // reading, typing would change that one while the folder went on showing another.
    EXPECT_EQ(library()->getSelectedFolder()->getSearchItem().get(), b.getCurrentSearch().get());
}

// Running a search of the history again ("ph" picked from the history and
// entered once more) makes a new entry beside it; picking the older entry
// then keeps that entry, adopts it and drops the newer one, so the history
// (in memory and in its table) holds the text once and the pick is not lost.
TEST_F(PresetBrowser, PickingAnOlderEqualEntryKeepsItAndDropsTheRerun)
{
    Browser& b = load();
    AM_View_TextInput* field = b.getChildren().searchTextInput;
    // The folder of a history item is named after its ID, so two entries with the same text still
    // have different paths.
    const auto treePath = [](const AM_Presets::SearchList::Item& item)
    { return "\\Search History\\" + std::to_string(item->ID); };
    // Counts the rows in the table itself, since memory and table could disagree. The text goes
    // into the statement as it is, so it must not contain a quote. COUNT(*) always yields a row,
    // so -1 means that the statement failed.
    const auto rowsOf = [this](const std::string& text)
    {
        AM_Sqlite::Statement rows(library()->getDatabase()->impl().connection(),
                                  "SELECT COUNT(*) FROM main.searchHistory WHERE searchString='" +
                                      text + "';");
        return rows.stepRow() ? rows.columnInt64(0) : -1;
    };
    b.searchTextEntered(field, "ph", false);
    const auto first = b.getCurrentSearch();
    ASSERT_NE(first, nullptr);
    viewMan->windowTick();
    // Repeated because each run starts from the entry the run before has kept. An entry that was
    // lost or doubled would show in the next run.
    for (int run = 0; run < 3; ++run)
    {
        // Goes to another folder first, so that picking the entry is a real change of selection.
        selectFolder("\\Local\\Factory");
        selectFolder(treePath(first).c_str());
        ASSERT_EQ(b.getCurrentSearch(), first) << "run " << run;
        ASSERT_TRUE(b.isSearchAdopted());
        // The entry is adopted at this point, so even the same text makes a new item beside it.
        b.searchTextEntered(field, "ph", false);
        const auto rerun = b.getCurrentSearch();
        ASSERT_NE(rerun, first);
        EXPECT_EQ(rowsOf("ph"), 2) << "both while the rerun is current";
        viewMan->windowTick();

        // Now two equal entries meet: the rerun is the browser's own and current, the older one is
        // picked. The rerun has to give way, or the folder just picked would vanish from under the
        // selection.
        selectFolder(treePath(first).c_str());
        EXPECT_EQ(b.getCurrentSearch(), first) << "run " << run << ": the pick is adopted";
        EXPECT_TRUE(b.isSearchAdopted());
        auto* selected = dynamic_cast<PresetSearchItemFolder*>(library()->getSelectedFolder());
        ASSERT_NE(selected, nullptr) << "run " << run << ": the picked entry is still there";
        EXPECT_EQ(selected->getSearchItem(), first);
        ASSERT_EQ(history().items().size(), 1u) << "run " << run;
        // A size of 1 alone would also fit if the rerun had been kept, so the survivor is
        // identified as well.
        EXPECT_EQ(history().items().front(), first);
        EXPECT_EQ(rowsOf("ph"), 1) << "run " << run;
        EXPECT_STREQ(field->getText(), "ph");
    }
}

TEST_F(PresetBrowser, AdoptingASavedSearchFillsTheFilterAndTheFirstTagChangeForksIt)
{
    Browser& b = load();
    const AM_Tags::TagGroup* group = subGroup();
    ASSERT_NE(group, nullptr) << "the product's tag model has sub-groups";
    // Any tag of a sub-group will do; it is used to see the filter open that group, which a tag of
    // a top-level group would not show.
    const int64_t tag = group->tags.front().tagID;
    const auto saved = history().createItem("warm", {tag}, {}, std::nullopt);
    ASSERT_NE(saved, nullptr);
    viewMan->windowTick();
    PresetFolder* savedFolder = library()->getRoot()->findDescendant(
        [&](PresetFolder& f) { return f.getSearchItem() == saved; });
    ASSERT_NE(savedFolder, nullptr);
    library()->selectFolder(savedFolder, true);

    AM_View_TagFilter& filter = *b.getChildren().tagFilter;
    EXPECT_EQ(b.getCurrentSearch(), saved);
    // The filter starts out empty, so the tag can only have come from the adopted search.
    EXPECT_EQ(filter.selectedTags, std::vector<int64_t>{tag});
    // The tag's group is a sub-group: the filter opened it (message 196).
    EXPECT_EQ(filter.currentCategory, std::optional<int64_t>(group->tagGroupID));

    const size_t before = history().items().size();
    // An empty selection stands for the user switching the last tag off in the filter. The new
    // search takes the text from the adopted one and the tags from these arguments.
    b.tagFilterChanged({}, {});
    ASSERT_NE(b.getCurrentSearch(), nullptr);
    EXPECT_NE(b.getCurrentSearch(), saved);
    EXPECT_EQ(b.getCurrentSearch()->searchString, "warm");
    EXPECT_TRUE(b.getCurrentSearch()->tagsIncluded.empty());
    // The saved item keeps its tag, so it can be picked again unchanged.
    EXPECT_EQ(saved->tagsIncluded, std::vector<int64_t>{tag});
    EXPECT_FALSE(b.isSearchAdopted());
    EXPECT_GE(history().items().size(), before);

    // The browser's own search changes in place from now on.
    const auto own = b.getCurrentSearch();
    // No second fork: once the search is the browser's own, tag changes are written into the same
    // item.
    b.tagFilterChanged({tag}, {});
    EXPECT_EQ(b.getCurrentSearch(), own);
    EXPECT_EQ(own->tagsIncluded, std::vector<int64_t>{tag});
}

// Tags typed in the search field join the search in the order typed. The
// tag filter lights each of them, and a press on a lit one takes it out of
// the search again.
TEST_F(PresetBrowser, TagsTypedInTheFieldAreLitInTheFilterAndAPressTakesOneOut)
{
    const std::string factory = dataFolder + "/Presets/QuintarXR/Factory/";
    // Duo carries both features and Solo only Poly, so asking for both tags lists one preset and
    // asking for Poly alone lists two.
    for (const auto& [name, features] : {std::pair{"Duo", "Mono, Poly"}, std::pair{"Solo", "Poly"}})
        std::ofstream(factory + name + ".qxp")
            << "/*@Meta\n\nFeatures:\n'" << features << "'\n\n*/\n#AM=Quintar\n#cm=main\n";
    // The files are written after the library was first filled, so it has to scan again before
    // their tags can be searched.
    library()->rescanLibrary();
    settle();
    Browser& b = load();
    AM_View_TagFilter& filter = *b.getChildren().tagFilter;
    const auto idOf = [this](const char* name)
    { return tags().findTagsByPath(name).front()->tagID; };
    const int64_t mono = idOf("Mono");
    const int64_t poly = idOf("Poly");
    // The tags are typed as Poly, Mono, the reverse of their ID order. The test only means
    // something if the IDs really are in the other order, so that is checked first.
    ASSERT_LT(mono, poly);
    // Finds the button anew on each use, so the test does not depend on the filter keeping its
    // controls after a change. It looks at the direct children of the flow only and returns null
    // when no button has the tag.
    const auto button = [&](int64_t id)
    {
        for (AM_ViewControl* c = filter.getFeaturesFlow()->getFirstChildControl(); c;
             c = c->getNextControl())
            if (auto* found = dynamic_cast<AM_StateButton::Control*>(c))
                if (found->findValue<int64_t>("TagID") == id)
                    return found;
        // The cast gives both return statements of the lambda the same type, which its deduced
        // return type requires.
        return static_cast<AM_StateButton::Control*>(nullptr);
    };
    const auto listed = [this]
    {
        std::vector<std::string> names;
        for (const PresetListItem& item : library()->getItems())
            names.push_back(item.entry().name);
        return names;
    };

    // A leading # marks a word as a tag name, so this entry has two tags and no free text.
    b.searchTextEntered(b.getChildren().searchTextInput, "#Poly #Mono", false);
    // The filter's selection comes out in ID order, whatever order was typed.
    EXPECT_EQ(filter.selectedTags, (std::vector<int64_t>{mono, poly}));
    for (const int64_t id : {mono, poly})
    {
        ASSERT_NE(button(id), nullptr) << id;
        EXPECT_EQ(button(id)->stateIndex, 1) << id;
    }
    // Both tags are required together, so Solo, which has only Poly, is left out.
    EXPECT_EQ(listed(), std::vector<std::string>{"Duo"});

    button(mono)->mouseDown({1, 1}, 0);
    EXPECT_EQ(button(mono)->stateIndex, 0);
    EXPECT_EQ(filter.selectedTags, std::vector<int64_t>{poly});
    EXPECT_EQ(b.getCurrentSearch()->tagsIncluded, std::vector<int64_t>{poly});
    // With Mono gone only Poly is asked for, and Solo joins the list. This shows that the press
    // changed the search itself and not just the button.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Duo", "Solo"}));
}

TEST_F(PresetBrowser, LeavingTheSearchClearsItTheFilterAndTheField)
{
    Browser& b = load();
    b.searchTextEntered(b.getChildren().searchTextInput, "pad", false);
    ASSERT_NE(b.getCurrentSearch(), nullptr);
    // The search "pad" has no tags, so a tag is put in by hand; otherwise the filter would be
    // empty anyway and its clearing could not be seen.
    b.getChildren().tagFilter->selectedTags = {1};
    b.receiveMessage(nullptr, AM_LibraryMessage::kSearchLeft, 0, const_cast<char*>("Presets"));
    EXPECT_EQ(b.getCurrentSearch(), nullptr);
    EXPECT_TRUE(b.getChildren().tagFilter->selectedTags.empty());
    EXPECT_STREQ(b.getChildren().searchTextInput->getText(), "");
}

TEST_F(PresetBrowser, APurgedSearchIsClearedWhenTheHistoryChanges)
{
    Browser& b = load();
    b.searchTextEntered(b.getChildren().searchTextInput, "pad", false);
    ASSERT_NE(b.getCurrentSearch(), nullptr);
    // Another module's notice is not ours.
    history().removeItem(b.getCurrentSearch()->ID);
    // The item is already gone, so only the module name keeps the browser from clearing its search
    // here.
    b.receiveMessage(nullptr, AM_LibraryMessage::kSearchesChanged, 0, const_cast<char*>("Other"));
    EXPECT_NE(b.getCurrentSearch(), nullptr);
    // The library's own notice, as the history sends it.
    library()->getDatabase()->impl().notifySearchesChanged();
    EXPECT_EQ(b.getCurrentSearch(), nullptr);
}

// A saved search is not in the history. Adopted from its folder, it stays
// the browser's search, with its tags in the filter and its text in the
// field, when the searches change while the list still shows it: renamed
// in the tree, or read again after another instance changed the library.
TEST_F(PresetBrowser, AnAdoptedSavedSearchOutlivesChangesOfTheSearches)
{
    Browser& b = load();
    const AM_Tags::TagGroup* group = subGroup();
    ASSERT_NE(group, nullptr);
    const int64_t tag = group->tags.front().tagID;
    // Goes into the list of saved searches, not into the history. A check that looked only in the
    // history would take this search for a purged one.
    const auto saved = library()->getDatabase()->impl().savedSearches()->createItem(
        "warm", {tag}, {}, std::string("Warm"));
    ASSERT_NE(saved, nullptr);
    viewMan->windowTick();
    // Looked up by its text each time, since reading the searches again makes new item objects and
    // an item or folder kept from before would be out of date.
    const auto savedFolder = [this]
    {
        return dynamic_cast<PresetSearchItemFolder*>(library()->getRoot()->findDescendant(
            [](PresetFolder& f)
            { return f.getSearchItem() && f.getSearchItem()->searchString == "warm"; }));
    };
    ASSERT_NE(savedFolder(), nullptr);
    library()->selectFolder(savedFolder(), true);
    ASSERT_TRUE(b.isSearchAdopted());
    // Copied into a string of its own, so the comparison is not made against a buffer that the
    // field may have rewritten.
    const std::string field = b.getChildren().searchTextInput->getText();
    AM_View_TagFilter& filter = *b.getChildren().tagFilter;
    // Run after each kind of change. The browser's search must be the item the selected folder
    // holds at that moment, which after a new reading is another object than the one first
    // adopted.
    const auto expectKept = [&](const char* after)
    {
        SCOPED_TRACE(after);
        ASSERT_NE(library()->getSelectedFolder(), nullptr);
        const auto shown = library()->getSelectedFolder()->getSearchItem();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->searchString, "warm") << "the list still shows the saved search";
        EXPECT_EQ(b.getCurrentSearch(), shown);
        EXPECT_TRUE(b.isSearchAdopted());
        EXPECT_EQ(filter.selectedTags, std::vector<int64_t>{tag});
        EXPECT_EQ(b.getChildren().searchTextInput->getText(), field);
    };
    // Renaming changes the searches while the selection stays, so the browser gets the same sort
    // of notice as after a purge and must tell the two apart.
    savedFolder()->rename("Warm Pads");
    expectKept("renamed");
    // Raises the change counter as another instance would, so that the next check reads the
    // searches again.
    library()->getDatabase()->impl().write("UPDATE main.globals SET dbcc = dbcc + 1;");
    library()->checkExternalDatabaseChanges();
    expectKept("read again");

    // The first tag change still makes a new search from it.
    b.tagFilterChanged({}, {});
    ASSERT_NE(b.getCurrentSearch(), nullptr);
    // The item it moved to after the reading still counts as adopted up to this point; otherwise
    // the tag change would have altered the saved search itself.
    EXPECT_FALSE(b.isSearchAdopted());
    EXPECT_EQ(b.getCurrentSearch()->searchString, "warm");
}

TEST_F(PresetBrowser, ThePathMenuListsTheDeepestFolderFirstAndTheRootLast)
{
    Browser& b = load();
    setCurrentFolder("\\Local\\Factory");
    b.receiveMessage(nullptr, AM_LibraryMessage::kCurrentFolderChanged, 0,
                     const_cast<char*>("Presets"));
    const AM_Rect label = *b.getChildren().displayPathLabel->getRect();
    menu.pick = "Local";
    // Modifier 2 with a press inside the path label opens the menu. It is answered within the
    // call, so the current folder can be checked on the next lines.
    b.mouseDown({label.x + 4, label.y + 4}, 2);
    EXPECT_EQ(menu.shown, (std::vector<std::string>{"Factory", "Local", "/"}));
    // Compared with sameTreePath() and not as plain strings, so the test does not hang on how the
    // path is spelled.
    EXPECT_TRUE(sameTreePath(library()->currentFolderPath, "\\Local"));

    menu.pick = "/";
    // Opens the menu directly, now from \Local. The root is offered as "/" at every depth, so it
    // can always be reached in one step.
    b.showPathMenu({0, 0}, 0);
    EXPECT_TRUE(library()->getCurrentFolder()->isRoot());
}

TEST_F(PresetBrowser, APlainClickOnThePathSelectsTheCurrentFolderAgain)
{
    Browser& b = load();
    // Current and selected folder are made different, so that the click has a visible effect: it
    // brings the selection from Pads back to Factory.
    setCurrentFolder("\\Local\\Factory");
    selectFolder("\\Local\\Pads");
    const AM_Rect label = *b.getChildren().displayPathLabel->getRect();
    // The click does its work and still returns false, so the caller does not treat the press as
    // taken by the browser.
    EXPECT_FALSE(b.mouseDown({label.x + 4, label.y + 4}, 0));
    EXPECT_EQ(library()->getSelectedFolder(), folder("\\Local\\Factory"));
    EXPECT_EQ(menu.count, 0);
    // Outside the label nothing happens.
    selectFolder("\\Local\\Pads");
    // Three pixels past the right edge of the label, at the same height.
    EXPECT_FALSE(b.mouseDown({label.x + label.w + 3, label.y + 4}, 0));
    EXPECT_EQ(library()->getSelectedFolder(), folder("\\Local\\Pads"));
}

// The path display lies outside the browser's bounds, as in the default
// skin: a press on it that the editor delivers to the label still reaches
// the browser, for the plain click and for the path menu.
TEST_F(PresetBrowser, PressesOnThePathLabelInTheEditorReachTheBrowser)
{
    Browser& b = load();
    setCurrentFolder("\\Local\\Factory");
    AM_View_Label& label = *b.getChildren().displayPathLabel;
    const AM_Rect r = *label.getRect();
    // Sends the press through the view manager, which picks the control under the point. The
    // release follows, so that the next press starts afresh.
    const auto press = [&](uint32_t modifiers)
    {
        AM_Point at{r.x + 4, r.y + 4};
        viewMan->handleMouseDown(at, modifiers);
        viewMan->handleMouseUp(at);
    };
    selectFolder("\\Local\\Pads");
    press(0);
    // Shows that the label received the press, so the browser can only have learned of it by way
    // of the label.
    EXPECT_EQ(viewMan->getCurrentControl(), &label);
    EXPECT_EQ(library()->getSelectedFolder(), folder("\\Local\\Factory"));

    menu.pick = "Local";
    press(2);
    EXPECT_EQ(menu.shown, (std::vector<std::string>{"Factory", "Local", "/"}));
    EXPECT_TRUE(sameTreePath(library()->currentFolderPath, "\\Local"));
}

TEST_F(PresetBrowser, TheViewMenuTogglesThePresetInfoColumn)
{
    Browser& b = load();
    b.setColumns(4);
    b.updateColumns();
    // The second menu item exists only with at least two tag groups, so this is a precondition of
    // the list expected below.
    ASSERT_GT(tags().groups.size(), 1u);
    AM_View_Button& button = *b.getChildren().viewMenuButtonPI;
    const AM_Rect r = *button.getRect();
    // The pick is the plain item text. The " *" in the recorded list marks a ticked item and is
    // not part of the name.
    menu.pick = "Show Preset Info";
    button.mouseDown({r.x + 2, r.y + 2}, 0);
    ASSERT_EQ(menu.count, 1);
    EXPECT_EQ(menu.shown,
              (std::vector<std::string>{"Show Preset Info *", "Show Tags In Preset Info *"}));
    // The item was ticked, so picking it switches the preference off, and the columns follow at
    // once: the list grows from 2 units to 3.
    EXPECT_FALSE(library()->preference(ModulePresetList::kShowPresetInspector));
    EXPECT_EQ(units(b), (std::vector<uint32_t>{1, 3, 0}));
    EXPECT_TRUE(b.getChildren().viewMenuButtonPS->isVisible(false));

    // With the info off, the tags item is greyed (and still ticked: the
    // tag inspector is on).
    menu.pick.clear();
    // The other button is the one now visible. Nothing is picked this time, so the menu is only
    // recorded and no setting changes.
    b.getChildren().viewMenuButtonPS->mouseDown({0, 0}, 0);
    ASSERT_EQ(menu.count, 2);
    EXPECT_EQ(menu.shown,
              (std::vector<std::string>{"Show Preset Info", "Show Tags In Preset Info (grey) *"}));
}

TEST_F(PresetBrowserWithoutTags, TheViewMenuHasNoTagsItemWithoutTwoTagGroups)
{
    Browser& b = load();
    // Checks that leaving out the definition had the intended effect, since otherwise the missing
    // menu item would prove nothing.
    ASSERT_LE(tags().groups.size(), 1u);
    menu.pick.clear();
    b.getChildren().viewMenuButtonPI->mouseDown({0, 0}, 0);
    EXPECT_EQ(menu.shown, std::vector<std::string>{"Show Preset Info *"});
}

TEST_F(PresetBrowser, TheSnapshotIsStoredOnShowDroppedOnHideAndRestored)
{
    Browser& b = load();
    ModulePresetList& list = *library();
    selectFolder("\\Local\\Pads");
    ASSERT_TRUE(list.loadPreset(list.getItems()[1]));
    // load() has already shown the browser, so it is hidden first. The next show is then a fresh
    // one and takes its snapshot with Beta loaded.
    b.showForLayer(false, kAllLayers, false);
    EXPECT_EQ(list.presetSnapshotName(), std::nullopt);
    b.showForLayer(true, kAllLayers, false);
    EXPECT_EQ(list.presetSnapshotName(), std::optional<std::string>("Beta"));
    EXPECT_STREQ(b.getChildren().restoreLabel->getText(), "Beta");

    // Loading another preset while the browser is open must not move the snapshot; the restore
    // below goes back to Beta, not to Gamma.
    ASSERT_TRUE(list.loadPreset(list.getItems()[2]));
    EXPECT_EQ(list.currentName, "Gamma");
    b.receiveMessage(nullptr, AM_ViewMsg::kBrowserRestorePreset, 0, const_cast<char*>("Presets"));
    EXPECT_EQ(list.currentName, "Beta");
}

// RESTORE does its work with the press: lit while pressed, out once
// released, and every press restores.
TEST_F(PresetBrowser, TheRestoreButtonRestoresOnEveryPressAndGoesOutAfterIt)
{
    Browser& b = load();
    ModulePresetList& list = *library();
    selectFolder("\\Local\\Pads");
    ASSERT_TRUE(list.loadPreset(list.getItems()[1]));
    b.showForLayer(false, kAllLayers, false);
    b.showForLayer(true, kAllLayers, false);
    AM_View_Button& restore = *b.getChildren().restoreButton;
    const AM_Rect r = *restore.getRect();
    const AM_Point centre{r.x + r.w / 2, r.y + r.h / 2};
    // The second round shows that a restore does not use up the snapshot.
    for (int press = 0; press < 2; ++press)
    {
        // Moves away from Beta before each press, so that a press which did nothing would leave
        // Gamma and be noticed.
        ASSERT_TRUE(list.loadPreset(list.getItems()[2]));
        ASSERT_EQ(list.currentName, "Gamma");
        restore.mouseDown(centre, 0);
        EXPECT_TRUE(restore.isOn()) << "lit while pressed";
        restore.mouseUp(centre, 0);
        // Runs the timer one call more than twice the push time, so the button has ample time to
        // go out by itself.
        for (int tick = 0; tick <= 2 * AM_View_Button::kPushTicks; ++tick)
            restore.timer();
        EXPECT_EQ(list.currentName, "Beta") << "press " << press;
        EXPECT_FALSE(restore.isOn()) << "press " << press << ": still lit after its work";
    }
}

TEST_F(PresetBrowser, TheTaggerSetsBothOfTheListsSwitches)
{
    Browser& b = load();
    ModulePresetList& list = *library();
    // On and then off, so a handler that only ever sets the switches would fail in the second
    // round.
    for (uint32_t shown : {1u, 0u})
    {
        b.receiveMessage(nullptr, AM_ViewMsg::kTaggerShown, shown, nullptr);
        // The two switches are separate members of the list, so each is checked by itself.
        EXPECT_EQ(list.suppressGenerationalSave, shown != 0);
        EXPECT_EQ(list.suppressUserFolderSave, shown != 0);
    }
}

TEST_F(PresetBrowser, RendersTheFragment)
{
    Browser& b = load();
    setCurrentFolder("\\Local\\Factory");
    selectFolder("\\Local\\Factory");
    b.receiveMessage(nullptr, AM_LibraryMessage::kCurrentFolderChanged, 0,
                     const_cast<char*>("Presets"));
    // Sent directly, so the picture shows the busy indicator without a scan running.
    b.receiveMessage(nullptr, AM_LibraryMessage::kDatabaseScanning, 0,
                     const_cast<char*>("Presets"));
    // 800 by 420 holds the whole fragment: the lowest row of controls ends at 380 + 20 = 400.
    AM_AGG_Context context(800, 420);
    context.setFontFolder(fonts.path);
    viewMan->getRootPane()->paintTree(&context, {0, 0, 800, 420}, true, false, false);
    // The picture is there to be looked at. The test itself checks only that it could be written.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/preset_browser.png",
                                   context.getPixels(), 800, 420));
    // 333 / 16 = 20.8 rows, rounded to 21: the columns are 21 * 16 = 336 high in the picture.
    EXPECT_EQ(b.getChildren().selectorStack->getRect()->h, 336.0f);
}

} // namespace
