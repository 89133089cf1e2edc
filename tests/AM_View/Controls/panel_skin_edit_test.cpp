// The skin editor's own entries of the panel controls (pane, colour view,
// preset selector and saver), chosen from the control's menu in
// the skin editor as a skin designer does: each changes the saved skin,
// marks it as edited and is one step of the history.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/MenuViewMan.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::MenuViewMan;

const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 400 300' parent='root'
CONTROL type='Pane' name='Sheets' bounds='10 200 200 80' parent='Main'
CONTROL type='Pane' name='Folder' bounds='220 200 100 80' parent='Main'
CONTROL type='Pane' name='Inner' bounds='230.5 210.25 40.5 30.75' parent='Folder'
CONTROL type='Knob' name='Turn' bounds='232.5 212.5 20.25 20.5' parent='Inner'
CONTROL type='ColourView' name='Paint' bounds='10 40 60 40' parent='Main'
CONTROL type='PresetSelector' name='Chooser' bounds='150 10 200 100' parent='Main'
CONTROL type='PresetSaver' name='Store' bounds='150 130 26 12' parent='Main'
)";

class PanelSkinEdits : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        openAs<MenuViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        viewMan().setUpTopControl({0, 0, 1200, 600});
        viewMan().parseSetup(kSkin, static_cast<int32_t>(std::string(kSkin).size()), true);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
        viewMan().setEditMode(true);
        viewMan().setCurrentSetupPath(root.file("Skin.txt"));
    }
    MenuViewMan& menus() { return static_cast<MenuViewMan&>(viewMan()); }
    // A right click on the control in the skin editor, its menu answered
    // with the choice (none: closed without one).
    const MenuViewMan::Shown& rightClick(const char* name, const char* choice = nullptr)
    {
        auto* found = dynamic_cast<AM_ViewControl*>(viewMan().getEditRoot()->findDescendant(name));
        EXPECT_NE(found, nullptr) << name;
        if (choice)
            menus().choices.push_back(choice);
        AM_Rect r;
        found->AM_ViewControl::getBounds(r);
        AM_Point at{r.x + 4, r.y + 4};
        viewMan().handleMouseDown(at, 2);
        viewMan().handleMouseUp(at);
        return menus().lastMenu();
    }
    std::string written()
    {
        std::string out;
        viewMan().writeSetup(out);
        return out.substr(0, out.find("V_PROPERTY name='ObjectInstance'"));
    }

    qxr_test::FontsFolder fonts;
};

TEST_F(PanelSkinEdits, EachEntryIsAStepOfTheHistoryAndOffersSaving)
{
    struct Row
    {
        const char* control;
        const char* choice;
        const char* written; // a line the saved skin holds after the choice only
    };
    const Row rows[] = {
        {"Paint", "MainEditor", "control='Paint' name='MainEditor' id='0' value='YES'"},
        {"Chooser", "3 Cols", "control='Chooser' name='Columns' id='1' value='3'"},
        {"Store", "Sheets", "control='Store' name='clientpane' id='1' value='Sheets'"},
        {"Sheets", "movable", "control='Sheets' name='movable' id='0' value='YES'"},
        {"Sheets", "hideOnInit", "control='Sheets' name='hideOnInit' id='0' value='YES'"},
        {"Sheets", "RackMember", "control='Sheets' name='RackMember' id='0' value='YES'"},
        {"Sheets", "collapsible", "CONTROL type='CollPane' name='Sheets'"},
        {"Sheets", "keepOffscreenCached",
         "control='Sheets' name='keepOffscreenCached' id='0' value='NO'"},
        {"Sheets", "filtersOnBackground",
         "control='Sheets' name='filtersOnBackground' id='0' value='NO'"},
        {"Sheets", "multiply", "control='Sheets' name='BlendMode' id='0' value='multiply'"},
        {"Folder", "enumerate children", "CONTROL type='Knob' name='FolderKn1'"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.control) + ": " + row.choice);
        ASSERT_TRUE(viewMan().saveSetup());
        const std::string before = written();
        ASSERT_EQ(before.find(row.written), std::string::npos);
        ASSERT_TRUE(rightClick(row.control, row.choice).has(row.choice));
        const std::string after = written();
        ASSERT_NE(after.find(row.written), std::string::npos) << after;
        EXPECT_TRUE(viewMan().hasUnsavedEdits());
        viewMan().undo();
        EXPECT_EQ(written(), before);
        viewMan().redo();
        EXPECT_EQ(written(), after);
    }
}

// A selector that scrolls by itself lays its items out sideways with more
// than one column: an undone column count gives the layout back too.
TEST_F(PanelSkinEdits, AnUndoneColumnCountGivesBackTheLayoutDirection)
{
    auto& chooser =
        dynamic_cast<AM_View_PresetSelector&>(*viewMan().getEditRoot()->findDescendant("Chooser"));
    chooser.setProperty("ScrollType", 1, "auto");
    ASSERT_EQ(chooser.getHorizontalLayout(), 0);
    ASSERT_TRUE(rightClick("Chooser", "3 Cols").has("3 Cols"));
    EXPECT_EQ(chooser.getHorizontalLayout(), 1);
    viewMan().undo();
    EXPECT_EQ(chooser.getHorizontalLayout(), 0);
    viewMan().redo();
    EXPECT_EQ(chooser.getHorizontalLayout(), 1);
}

} // namespace
