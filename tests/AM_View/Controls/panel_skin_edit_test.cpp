// The skin editor's own entries of the panel controls (pane, colour view,
// preset selector and saver), chosen from the control's menu in
// the skin editor as a skin designer does: each changes the saved skin,
// marks it as edited and is one step of the history.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/SkinEditRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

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

class PanelSkinEdits : public qxr_test::SkinEditRig
{
protected:
    PanelSkinEdits() : SkinEditRig(kSkin) {}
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
        expectOneStep(row.control, row.choice, row.written);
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
