// The skin editor's inspector: the selected control binds the rows to its
// colours, graphics, ports, name and properties; missing rows are cloned
// 20 units below the row above, unused rows move to layer mask 4, and each
// section's pane and rider follow the rows in use.
#include "AM_View/AM_Colour.h"
#include "AM_View/SkinEditorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

using qxr_test::InspectedKnob;
using qxr_test::LogCapture;
using qxr_test::NamedLayerPane;
using qxr_test::SkinEditorRig;

class Inspector : public SkinEditorRig
{
protected:
    void SetUp() override
    {
        SkinEditorRig::SetUp();
        loadSkin();
    }
    float height(const char* name) { return control(name)->getRect()->h; }
    uint32_t mask(const char* name) { return control(name)->getLayerMask(); }
};

TEST_F(Inspector, ThreeColourSlotsCloneTheThirdRowBelowTheSecond)
{
    LogCapture log;
    viewMan().selectControl(nullptr, true);
    click({50, 50});
    ASSERT_EQ(selection(), std::vector<std::string>{"k1"});
    AM_ViewControl* third = control("*i*CtrlColour2");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getRect()->y, control("*i*CtrlColour1")->getRect()->y + 20);
    EXPECT_EQ(third->getRect()->x, control("*i*CtrlColour1")->getRect()->x);
    EXPECT_EQ(third->getParentControl(), control("*i*CtrlColours"));
    EXPECT_FALSE(third->isSavedToScript()) << "rows stay out of the skin";
    EXPECT_STREQ(field("*i*CtrlColour2").getCaption(), "Mark");
    EXPECT_EQ(field("*i*CtrlColour2").getTargetControl(), control("k1"));
    EXPECT_NE(control("*i*Ctrl_Co3"), nullptr) << "the swatch rows grow alike";
    EXPECT_EQ(height("*i*CtrlColours"), 60);
    EXPECT_EQ(height("*i*ColoursRider"), 80) << "the header and three rows";
    EXPECT_EQ(control("*i*CtrlColours")->getRect()->y,
              control("*i*ColoursRider")->getRect()->y + 20);
    EXPECT_TRUE(log.contains("COLOURS"));
    EXPECT_TRUE(log.contains("creating clone!"));
    EXPECT_TRUE(log.contains("UpdateInspector Colour on existing View"));
    EXPECT_TRUE(log.contains("sizeInsopector inPane *i*CtrlColours"));
    EXPECT_TRUE(log.contains("creating clone for props!"));
}

TEST_F(Inspector, FewerSlotsHideTheRowsOnLayerFour)
{
    click({50, 50});
    ASSERT_NE(control("*i*CtrlColour2"), nullptr);
    // One colour slot: rows 1 and 2 go to mask 4, the pane is one row high.
    auto* single = new InspectedKnob(&viewMan(), {10, 200, 48, 48}, 1);
    control("Main")->addChild(single, kAllLayers, true);
    single->setEditMode(true);
    single->fillInspector();
    EXPECT_EQ(mask("*i*CtrlColour0"), 1u);
    EXPECT_EQ(mask("*i*CtrlColour1"), 4u);
    EXPECT_EQ(mask("*i*CtrlColour2"), 4u);
    EXPECT_EQ(mask("*i*Ctrl_Co2"), 4u);
    EXPECT_EQ(height("*i*CtrlColours"), 20);
    EXPECT_EQ(field("*i*CtrlColour1").getTargetControl(), nullptr);
    EXPECT_STREQ(field("*i*CtrlColour1").getCaption(), "no colour object");
    // None: the first row stays shown, bound to nothing.
    auto* none = new InspectedKnob(&viewMan(), {70, 200, 48, 48}, 0);
    control("Main")->addChild(none, kAllLayers, true);
    none->fillInspector();
    EXPECT_EQ(mask("*i*CtrlColour0"), 1u);
    EXPECT_EQ(field("*i*CtrlColour0").getTargetControl(), nullptr);
    EXPECT_EQ(height("*i*CtrlColours"), 20);
}

TEST_F(Inspector, FivePropertiesMakeSixRowsWithTheName)
{
    click({50, 50});
    EXPECT_EQ(height("*i*CtrlProps"), 120);
    for (int i = 1; i < 5; ++i)
    {
        const std::string name = "*i*CtrlProperty" + std::to_string(i);
        ASSERT_NE(control(name.c_str()), nullptr) << name;
        EXPECT_EQ(control(name.c_str())->getRect()->y,
                  control("*i*CtrlName")->getRect()->y + 20 * (i + 1));
    }
    EXPECT_STREQ(field("*i*CtrlName").getShownText(), "k1");
    EXPECT_STREQ(field("*i*CtrlName").getCaption(), "Control");
    // The kinds choose the field's mode.
    EXPECT_EQ(field("*i*CtrlProperty0").getMenuMode(), k_EditmenuMode_Property);
    EXPECT_EQ(field("*i*CtrlProperty1").getMenuMode(), k_EditmenuMode_Text);
    EXPECT_EQ(field("*i*CtrlProperty2").getMenuMode(), k_EditmenuMode_Integer);
    EXPECT_EQ(field("*i*CtrlProperty3").getMenuMode(), k_EditmenuMode_Property);
    // A control without properties keeps the name row and hides the others.
    rootView().fillInspector();
    EXPECT_EQ(height("*i*CtrlProps"), 20);
    EXPECT_EQ(mask("*i*CtrlProperty0"), 4u);
    EXPECT_EQ(mask("*i*CtrlProperty4"), 4u);
}

TEST_F(Inspector, PortsAndGraphicsBindTheirRows)
{
    control("k1")->connectParameterPort(1, descriptor("VCC", "Porta"));
    click({50, 50});
    EXPECT_STREQ(field("*i*CtrlParam0").getCaption(), "value");
    EXPECT_STREQ(field("*i*CtrlParam0").getShownText(), " . ");
    EXPECT_STREQ(field("*i*CtrlParam1").getCaption(), "second");
    const std::string porta = std::string("VCC: ") + descriptor("VCC", "Porta")->longName;
    EXPECT_EQ(std::string(field("*i*CtrlParam1").getShownText()), porta);
    EXPECT_EQ(height("*i*CtrlParams"), 40);
    EXPECT_STREQ(field("*i*CtrlGraphic0").getCaption(), "Face");
    EXPECT_EQ(height("*i*CtrlGraphics"), 20);
}

TEST_F(Inspector, ACollapsedSectionKeepsItsRiderOneRowHigh)
{
    auto* pane = new NamedLayerPane(&viewMan(), {0, 0, 200, 20});
    pane->setName("*i*Folded");
    auto* rider = new NamedLayerPane(&viewMan(), {0, 0, 200, 20});
    rider->setName("*i*FoldedRider");
    control("Inspector")->addChild(rider, kAllLayers, true);
    control("Inspector")->addChild(pane, kAllLayers, true);
    pane->setCurrentLayer(1); // its layer is named "-"
    knob("k1").sizeInspector("*i*FoldedRider", "*i*Folded", 3);
    EXPECT_EQ(pane->getRect()->h, 60);
    EXPECT_EQ(rider->getRect()->h, 20);
    pane->setCurrentLayer(0);
    knob("k1").sizeInspector("*i*FoldedRider", "*i*Folded", 3);
    EXPECT_EQ(rider->getRect()->h, 80);
    // A rider showing its layer 1 is a header only.
    rider->setCurrentLayer(1);
    knob("k1").sizeInspector("*i*FoldedRider", "*i*Folded", 3);
    EXPECT_EQ(rider->getRect()->h, 20);
    EXPECT_EQ(pane->getRect()->y, rider->getRect()->y + 20);
}

TEST_F(Inspector, MissingPanesAndRidersAreLogged)
{
    LogCapture log;
    knob("k1").sizeInspector("*i*NoRider", "*i*NoPane", 2);
    EXPECT_TRUE(log.contains("sizeInsopector inPane NULL"));
    log.clear();
    knob("k1").sizeInspector("*i*NoRider", "*i*CtrlColours", 2);
    EXPECT_TRUE(log.contains("sizeInsopector inPane *i*CtrlColours"));
    EXPECT_TRUE(log.contains("Rider NULL"));
    EXPECT_EQ(height("*i*CtrlColours"), 40);
}

TEST_F(Inspector, AColourChosenThroughItsRowChangesTheControlAndUndoes)
{
    click({50, 50});
    menus().choices.push_back("orange");
    EXPECT_TRUE(field("*i*CtrlColour0").mouseDown({}, 0)) << "the menu's answer";
    const qxr_test::MenuViewMan::Shown& menu = menus().lastMenu();
    EXPECT_EQ(menu.context, AM_MenuType_EditMenu);
    EXPECT_TRUE(menu.has("None"));
    EXPECT_TRUE(menu.has("Standard"));
    ASSERT_NE(control("k1")->getColour(0), nullptr);
    EXPECT_STREQ(control("k1")->getColour(0)->getName(), "orange");
    field("*i*CtrlColour0").timer();
    EXPECT_STREQ(field("*i*CtrlColour0").getShownText(), "orange");
    viewMan().undo();
    EXPECT_EQ(control("k1")->getColour(0), nullptr);
    viewMan().redo();
    EXPECT_STREQ(control("k1")->getColour(0)->getName(), "orange");
}

TEST_F(Inspector, AParameterChosenThroughItsRowConnectsThePort)
{
    click({50, 50});
    const ParamInfo* porta = descriptor("VCC", "Porta");
    AM_ViewControl::setMenuModule(porta->moduleIndex);
    menus().choices.push_back(porta->longName);
    LogCapture log;
    field("*i*CtrlParam0").mouseDown({}, 0);
    EXPECT_TRUE(log.contains("index 0"));
    EXPECT_EQ(control("k1")->getParamInfo(0), porta);
    const qxr_test::MenuViewMan::Shown& menu = menus().lastMenu();
    const AM_ModuleInfo* module = provider().getModuleInfo(porta->moduleIndex);
    EXPECT_TRUE(menu.has(std::string("Module: ") + module->displayName));
    viewMan().undo();
    EXPECT_EQ(control("k1")->getParamInfo(0), nullptr);
    // A module index outside the modules lists the first module.
    AM_ViewControl::setMenuModule(100000);
    field("*i*CtrlParam0").mouseDown({}, 0);
    EXPECT_TRUE(
        menus().lastMenu().has(std::string("Module: ") + provider().getModuleInfo(0)->displayName));
}

// The rows read their slots on the editor's tick only while the inspector
// is shown. Hidden, it is filled with k2 after it showed k1's parameter, and
// k2's port then takes that same parameter through k2's own menu: shown
// again, the row shows it, not the empty port it was filled with.
TEST_F(Inspector, AHiddenRowShowsWhatTheNextControlsSlotTakes)
{
    ParamInfo* porta = descriptor("VCC", "Porta");
    const std::string shownPorta = std::string("VCC: ") + porta->longName;
    control("k1")->connectParameterPort(1, porta);
    click({50, 50});
    AM_View_EditMenus& row = field("*i*CtrlParam1");
    row.timer();
    ASSERT_EQ(std::string(row.getShownText()), shownPorta);

    control("Inspector")->showForLayer(false, kAllLayers, false);
    click({140, 50});
    ASSERT_EQ(row.getTargetControl(), control("k2"));
    EXPECT_STREQ(row.getShownText(), " . ");
    row.timer();
    control("k2")->connectParameterPort(1, porta);
    row.timer();
    control("Inspector")->showForLayer(true, kAllLayers, false);
    row.timer();
    EXPECT_EQ(std::string(row.getShownText()), shownPorta);
}

// The control the inspector shows is deleted and its step leaves the
// history (here flushed; ten later edits push it out alike): the control is
// gone, and the inspector's rows, which read their target on every tick,
// show nothing and edit nothing instead of reading the freed control.
TEST_F(Inspector, RowsOfAControlThatIsGoneReadNothing)
{
    click({50, 50});
    ASSERT_EQ(field("*i*CtrlColour0").getTargetControl(), control("k1"));
    knob("k1").deleteControl();
    viewMan().endUndo();
    viewMan().flushUndoHistory();
    ASSERT_EQ(control("k1"), nullptr);
    for (const char* row :
         {"*i*CtrlColour0", "*i*CtrlGraphic0", "*i*CtrlParam0", "*i*CtrlName", "*i*CtrlProperty0"})
    {
        AM_View_EditMenus& f = field(row);
        EXPECT_EQ(f.getTargetControl(), nullptr) << row;
        f.timer();
        f.mouseWheel(1, 0);
        f.mouseDoubleClick({}, 0);
    }
    viewMan().timer();
}

// Backspace takes the inspected control out of the skin; undo may bring it
// back, so it lives on in the history. The inspector shows nothing then:
// its rows edit neither the control kept for undo (a name typed, a wheel
// turn, a switch, a parameter chosen) nor, once the history lets the
// deletion go, the freed control through a step recorded meanwhile.
TEST_F(Inspector, ADeletedControlLeavesTheInspectorEmpty)
{
    ProcessDescription product;
    provider().getProductInfo(product);
    product.skinEditorAvailable = 1;
    viewMan().setProductDescriptor(product);
    const auto backspace = [this] { return viewMan().AM_ViewMan::handleKeyEvent(8, 0); };
    const auto editThroughTheRows = [this]
    {
        field("*i*CtrlName").mouseDoubleClick({}, 0);
        if (char* typed = viewMan().getTextInputBuffer())
        {
            std::snprintf(typed, viewMan().getTextInputMaxLength(), "%s", "renamed");
            viewMan().abortTextInput(false);
        }
        field("*i*CtrlProperty0").mouseWheel(10, 0);
        field("*i*CtrlProperty3").mouseDown({}, 0);
        const ParamInfo* porta = descriptor("VCC", "Porta");
        AM_ViewControl::setMenuModule(porta->moduleIndex);
        menus().choices.push_back(porta->longName);
        field("*i*CtrlParam0").mouseDown({}, 0);
    };
    click({50, 50});
    InspectedKnob* k1 = &knob("k1");
    ASSERT_EQ(field("*i*CtrlName").getTargetControl(), k1);
    ASSERT_TRUE(backspace());
    ASSERT_EQ(control("k1"), nullptr);
    for (const char* row : {"*i*CtrlColour0", "*i*CtrlColour2", "*i*CtrlGraphic0", "*i*CtrlParam0",
                            "*i*CtrlParam1", "*i*CtrlName", "*i*CtrlProperty0", "*i*CtrlProperty3"})
        EXPECT_EQ(field(row).getTargetControl(), nullptr) << row;
    editThroughTheRows();
    EXPECT_STREQ(k1->getName(), "k1");
    EXPECT_EQ(k1->depth, 0.5f);
    EXPECT_EQ(k1->snap, 0);
    EXPECT_EQ(k1->getParamInfo(0), nullptr);

    // Undo gives the control back as it was deleted, and selecting it
    // shows it again.
    viewMan().undo();
    ASSERT_EQ(control("k1"), k1);
    EXPECT_EQ(k1->getParentControl(), control("Main"));
    click({50, 50});
    EXPECT_EQ(field("*i*CtrlName").getTargetControl(), k1);

    // Deleted again, and nine moves of k2 push the deletion out of the ten
    // steps the history keeps: undoing all that is left touches k2 alone.
    ASSERT_TRUE(backspace());
    editThroughTheRows();
    for (int i = 0; i < 9; ++i)
    {
        knob("k2").recordUndo("move", 0, false, false);
        knob("k2").moveBy(1, 0, false, false);
        viewMan().endUndo();
    }
    while (viewMan().canUndo())
        viewMan().undo();
    EXPECT_EQ(control("k2")->getRect()->x, 120);
    viewMan().timer();

    // A copy dragged off k2 with Control and shown in the inspector leaves
    // the tree alike when its step is undone.
    viewMan().selectControl(nullptr, true);
    viewMan().selectControl(control("k2"), true);
    ASSERT_TRUE(press({130, 50}, 4));
    AM_ViewControl* copy = viewMan().getCurrentControl();
    dragTo({130, 110});
    release({130, 110});
    ASSERT_NE(copy, control("k2"));
    copy->fillInspector();
    viewMan().undo();
    viewMan().undo();
    EXPECT_EQ(field("*i*CtrlName").getTargetControl(), nullptr);

    // A pane deleted while the inspector shows a control inside it.
    control("inner")->fillInspector();
    control("group")->deleteControl();
    viewMan().endUndo();
    EXPECT_EQ(field("*i*CtrlName").getTargetControl(), nullptr);
    viewMan().undo();
    EXPECT_EQ(control("inner")->getParentControl(), control("group"));
}

} // namespace

namespace
{

// A copy dragged off k2 with Control becomes the selection, and the
// inspector shows it: a name typed and a property turned there change the
// copy the designer looks at, never k2 it came from.
TEST_F(Inspector, ACopyDraggedWithControlIsWhatTheInspectorEdits)
{
    click({130, 50});
    ASSERT_EQ(field("*i*CtrlName").getTargetControl(), control("k2"));
    ASSERT_TRUE(press({130, 50}, 4));
    AM_ViewControl* copy = viewMan().getCurrentControl();
    dragTo({130, 110});
    release({130, 110});
    ASSERT_NE(copy, control("k2"));
    ASSERT_EQ(viewMan().getFirstSelected(), copy);
    for (const char* row : {"*i*CtrlColour0", "*i*CtrlParam0", "*i*CtrlName", "*i*CtrlProperty0"})
        EXPECT_EQ(field(row).getTargetControl(), copy) << row;
    field("*i*CtrlName").timer();
    EXPECT_STREQ(field("*i*CtrlName").getShownText(), copy->getName());

    field("*i*CtrlProperty0").mouseWheel(10, 0);
    field("*i*CtrlName").mouseDoubleClick({}, 0);
    ASSERT_NE(viewMan().getTextInputBuffer(), nullptr);
    std::snprintf(viewMan().getTextInputBuffer(), viewMan().getTextInputMaxLength(), "%s", "copy");
    viewMan().abortTextInput(false);
    EXPECT_STREQ(copy->getName(), "copy");
    EXPECT_NE(static_cast<InspectedKnob*>(copy)->depth, 0.5f);
    EXPECT_STREQ(control("k2")->getName(), "k2");
    EXPECT_EQ(knob("k2").depth, 0.5f);
}

} // namespace

namespace
{

// A name typed into the inspector's name row while its control leaves the
// tree (deleted by another path, or a copy its undo takes away) goes
// nowhere when the input closes: the control kept for undo keeps its name,
// and a control the history has let go meanwhile is not written.
TEST_F(Inspector, ANameTypedWhileTheControlLeavesTheTreeGoesNowhere)
{
    const auto typeIntoTheRow = [this]
    {
        field("*i*CtrlName").mouseDoubleClick({}, 0);
        ASSERT_NE(viewMan().getTextInputBuffer(), nullptr);
    };
    // The dialog writes what was typed into the buffer when OK closes it.
    const auto commit = [this](const char* typed)
    {
        if (char* buffer = viewMan().getTextInputBuffer())
            std::snprintf(buffer, viewMan().getTextInputMaxLength(), "%s", typed);
        viewMan().abortTextInput(false);
    };

    click({50, 50});
    InspectedKnob* k1 = &knob("k1");
    typeIntoTheRow();
    k1->deleteControl();
    viewMan().endUndo();
    commit("k2");
    EXPECT_STREQ(k1->getName(), "k1");
    viewMan().undo();
    ASSERT_EQ(control("k1"), k1);
    EXPECT_EQ(control("k2"), &knob("k2")) << "one control of each name";

    // A Control drag's copy, shown in the inspector, is taken away by undo
    // while its name is typed, and a new edit lets it go for good.
    viewMan().selectControl(nullptr, true);
    viewMan().selectControl(control("k2"), true);
    ASSERT_TRUE(press({130, 50}, 4));
    dragTo({130, 110});
    release({130, 110});
    typeIntoTheRow();
    viewMan().undo();
    viewMan().undo();
    knob("k2").recordUndo("move", 0, false, false);
    knob("k2").moveBy(1, 0, false, false);
    viewMan().endUndo();
    commit("copied");
    EXPECT_EQ(control("copied"), nullptr);
    EXPECT_STREQ(control("k2")->getName(), "k2");
}

} // namespace
