// The colour view read from skin scripts: its menu and commands over the
// skin's colour list, the main editor's grid of component fields cloned
// from "*i*ColSlider_1_1", the info record, the wheel, the messages between
// colour views, the rename through the real "Enter Text" dialog, its script
// lines, drawing, the grid's edits with their undo and redo, and gradients
// written with the skin and read back.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/Controls/AM_View_ColourView.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/SkinEditorRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using qxr_test::LogCapture;

// Builds small skins from script text, drives the colour view in them through presses, menus,
// wheel turns and messages, and checks the colours, the grid's fields, the written skin and the
// history. A menu choice is queued first and taken by the next context press, so nearly every step
// goes through the view's own menu. The choice changes the view's edited colour, and the grid, the
// listened controls and the info record follow it. The rename tests use a second fixture with a
// drawing view manager, whose dialog takes the typed name. Colours are loaded before the controls
// that name them.
const char* const kColours = R"(
COLOUR name='Sky' rgba='3080e0ff'
COLOUR name='Ramp' rgba='ff0000ff'
COL_ELEMENT name='RampEnd' parent='Ramp' rgba='0000ffff' location='1.0'
COLOUR name='Sun' rgba='f0c020ff'
)";

// The main editor beside its swatch column, with the template field of the
// grid and two rows made by hand.
const char* const kEditorSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 800 600' parent='root'
CONTROL type='Pane' name='ColourPane' bounds='10 10 200 200' parent='Main'
CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='ColourPane'
PROPERTY control='cv' name='MainEditor' id='0' value='YES'
CONTROL type='EditMenus' name='*i*ColSlider_1_1' bounds='60 0 120 16' parent='ColourPane'
CONTROL type='EditMenus' name='*i*ColSlider_4_1' bounds='60 200 120 16' parent='ColourPane'
CONTROL type='EditMenus' name='*i*ColSlider_4_2' bounds='60 218 120 16' parent='ColourPane'
)";

// Fixture on the skin editor's rig, whose menus are answered from a queue of choices. Its helpers
// look controls up by name on each call, so a test sees clones as soon as the grid has made them.
class ColourViewTest : public qxr_test::SkinEditorRig
{
protected:
    // The colour clipboard is reached through a static call and belongs to no single view, so it
    // is emptied here. Otherwise a "paste" could offer what an earlier test had copied.
    void SetUp() override
    {
        AM_View_Controls::install();
        SkinEditorRig::SetUp();
        AM_View_EditMenus::clearColourClipboard();
    }
    // The colours go in first, so that the list is filled when the skin's controls and the menus
    // ask for colours by name. The tree is then shown for all layers.
    void load(const char* skin)
    {
        parse(kColours);
        parse(skin);
        viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    }
    // The name must belong to a colour view that exists: the result of the cast is dereferenced
    // without a check. A skin that names its view otherwise must pass that name.
    AM_View_ColourView& view(const char* name = "cv")
    {
        return *dynamic_cast<AM_View_ColourView*>(control(name));
    }
    // Finds a field of the grid by its name: row counts the gradient's elements from 1, k the
    // components from 1 to 5, so field(2, 1) looks for "*i*ColSlider_2_1". The result is null when
    // there is no such control, which the tests use to show that no clone was made.
    AM_View_EditMenus* field(int row, int k)
    {
        const std::string name = "*i*ColSlider_" + std::to_string(row) + "_" + std::to_string(k);
        return dynamic_cast<AM_View_EditMenus*>(
            viewMan().getRootPane()->findDescendant(name.c_str()));
    }
    // A context press on the view opens its menu; the entry of the text is
    // chosen.
    const qxr_test::MenuViewMan::Shown& menu(const char* choice = nullptr, const char* name = "cv")
    {
        // The choice has to be in the queue before the press, because the menu is answered while
        // mouseDown runs. Without a choice the menu is opened just to be read.
        if (choice)
            menus().choices.emplace_back(choice);
        // Button 2 is the context press; the tests use button 0 for a plain click, which can
        // switch the grid to HSV instead.
        view(name).mouseDown({5, 5}, 2);
        return menus().lastMenu();
    }
    // Reads the value text of hint 1, the record the colour view fills, so a test sees the text a
    // user would be shown.
    std::string info() { return viewMan().getValueHint(1)->valueText; }
};

TEST(ColourViewInfo, TheInfoTextIsTheColourWordInHex)
{
    const struct
    {
        float r, g, b, a;
        const char* text;
    } table[] = {{1, 0.5f, 0, 1, "RGBA: FF7F00FF"},
                 {1, 1, 1, 1, "RGBA: FFFFFFFF"},
                 {0, 0, 0, 0, "RGBA: 0"},
                 {0.2f, 0.4f, 0.6f, 0.5f, "RGBA: 3366997F"}};
    // Components are cut, not rounded: 0.5 * 255 = 127.5 gives 7F. The word is printed without
    // leading zeros, so a colour of four zeros reads "0" and not eight digits.
    for (const auto& row : table)
    {
        AM_Colour colour;
        colour.setRGBAf(row.r, row.g, row.b, row.a);
        char text[39];
        AM_View_ColourView::formatInfo(colour, text, sizeof text);
        EXPECT_STREQ(text, row.text);
    }
}

TEST_F(ColourViewTest, TheMenuOffersCommandsAndTheSkinsOwnColours)
{
    // The second view is there to show where a choice goes: it must stay without a colour when the
    // first one picks.
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n"
         "CONTROL type='ColourView' name='cv2' bounds='100 0 40 40' parent='root'\n");
    const auto& bare = menu();
    // find gives an index, which is cast to read the entry. The view's own commands share a low
    // half of 5 and differ in the high half: 1 renames, 2 makes a gradient, 3 adds an element and
    // 4 duplicates. A new plain colour has the command 18 instead.
    EXPECT_EQ(bare.entries[static_cast<size_t>(bare.find("create new Colour"))].command, 18);
    EXPECT_EQ(bare.entries[static_cast<size_t>(bare.find("create new Gradient"))].command, 0x20005);
    // No colour is edited yet, so there is nothing to duplicate; the entry appears with the name
    // of the edited colour once there is one.
    EXPECT_FALSE(bare.has("Duplicate Sky"));
    EXPECT_TRUE(bare.has("Sky"));
    EXPECT_TRUE(bare.has("Ramp"));
    EXPECT_FALSE(bare.has("RampEnd")) << "gradient elements are not offered";
    EXPECT_FALSE(bare.has("white")) << "colours the skin does not save are not offered";

    // From here the view edits a gradient, so the next menu carries the entries that need an
    // edited colour as well as the one for gradients.
    menu("Ramp");
    EXPECT_EQ(view().getEditColour(), viewMan().findColour("Ramp"));
    const auto& gradient = menu();
    EXPECT_EQ(gradient.entries[static_cast<size_t>(gradient.find("Duplicate Ramp"))].command,
              0x40005);
    EXPECT_EQ(gradient.entries[static_cast<size_t>(gradient.find("Rename Ramp"))].command, 0x10005);
    EXPECT_EQ(gradient.entries[static_cast<size_t>(gradient.find("add Gradient Element"))].command,
              0x30005);
    menu("Sky");
    EXPECT_FALSE(menu().has("add Gradient Element")) << "a plain colour has no elements";

    // The choice went to the other views (no "Red" listener, not the main
    // editor): cv2 ignores a select without an asker's value.
    EXPECT_EQ(view("cv2").getEditColour(), nullptr);
}

TEST_F(ColourViewTest, NewColourDuplicateAndAddElementGrowTheList)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n");
    LogCapture log;
    menu("create new Colour");
    AM_Colour* made = view().getEditColour();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(viewMan().findColour(made->getName()), made);
    EXPECT_TRUE(made->isSavedToScript());

    // Ramp has to be picked first, since the duplicate entry carries the name of the colour being
    // edited. The view edits the copy afterwards, which is why the element added below goes to the
    // copy and not to Ramp.
    menu("Ramp");
    menu("Duplicate Ramp");
    AM_Colour* copy = view().getEditColour();
    EXPECT_STREQ(copy->getName(), "Copy of Ramp");
    EXPECT_EQ(copy->numChildren(), 1) << "the elements are copied";
    EXPECT_TRUE(log.contains("DUPLICATED COLOUR"));
    EXPECT_TRUE(log.contains("-> Copy of Ramp"));

    menu("add Gradient Element");
    EXPECT_EQ(copy->numChildren(), 2);
    // getElement counts from 1: element 1 came over with the copy of Ramp, element 2 is the new
    // one. It gets location 1.0 although the copied end already sits there.
    const AM_Colour* added = copy->getElement(2);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->isElement());
    EXPECT_EQ(added->getLocation(), 1.0f);
    EXPECT_TRUE(
        log.contains(std::string("adding colour ") + added->getName() + " to Copy of Ramp"));
}

// Each colour the view makes is a step of the history: undo takes it out of
// the skin again (and the view edits what it edited before), redo gives it
// back, so that an undo never takes back the edit before the making instead.
TEST_F(ColourViewTest, ColoursMadeInTheViewAreTakenOutByUndoAndGivenBackByRedo)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n");
    // Four things are made below: a colour, a copy, a gradient and an element. Picking Ramp in
    // between adds no step, so exactly four undos empty the history.
    menu("create new Colour");
    AM_Colour* made = view().getEditColour();
    ASSERT_NE(made, nullptr);
    // The names are kept as strings of their own, because they are looked up while the colours are
    // out of the skin.
    const std::string madeName = made->getName();
    menu("Ramp");
    AM_Colour* ramp = view().getEditColour();
    menu("Duplicate Ramp");
    AM_Colour* copy = view().getEditColour();
    menu("create new Gradient");
    AM_Colour* gradient = view().getEditColour();
    const std::string gradientName = gradient->getName();
    menu("add Gradient Element");
    ASSERT_EQ(gradient->numChildren(), 2);
    // The whole skin text is taken at the fullest state, so that the last line can compare
    // everything the redos give back and not just the names.
    const std::string full = written();

    // Undo runs backwards through the making: the element, the gradient, the copy of Ramp, and
    // last the plain colour.
    viewMan().undo();
    EXPECT_EQ(gradient->numChildren(), 1) << "the element is taken out";
    viewMan().undo();
    EXPECT_EQ(viewMan().findColour(gradientName.c_str()), nullptr);
    EXPECT_EQ(view().getEditColour(), copy);
    viewMan().undo();
    EXPECT_EQ(viewMan().findColour("Copy of Ramp"), nullptr);
    EXPECT_EQ(view().getEditColour(), ramp);
    viewMan().undo();
    EXPECT_EQ(viewMan().findColour(madeName.c_str()), nullptr);
    // The view edited nothing before the first colour was made, so undoing that making leaves it
    // with no colour. The later undos led back to a colour because there was one before.
    EXPECT_EQ(view().getEditColour(), nullptr);
    EXPECT_FALSE(viewMan().canUndo());
    const std::string undone = written();
    EXPECT_EQ(undone.find("COLOUR name='" + madeName + "'"), std::string::npos) << undone;
    EXPECT_EQ(undone.find("Copy of Ramp"), std::string::npos);
    EXPECT_EQ(undone.find(gradientName), std::string::npos);

    for (int i = 0; i < 4; ++i)
        viewMan().redo();
    // Pointers are compared, not names: redo must put the same colour object back, so that views
    // and steps that hold it stay valid.
    EXPECT_EQ(viewMan().findColour(madeName.c_str()), made);
    EXPECT_EQ(viewMan().findColour("Copy of Ramp"), copy);
    EXPECT_EQ(view().getEditColour(), gradient);
    EXPECT_EQ(gradient->numChildren(), 2);
    EXPECT_EQ(written(), full);
}

// A colour made in a swatch view goes to the main editor; undo takes it out
// of the skin, and no view goes on editing it (its fields would change a
// colour the skin no longer saves, and the skin would name it): the main
// editor follows the swatch back to its colour, or edits none.
TEST_F(ColourViewTest, AColourTakenOutByUndoIsEditedByNoView)
{
    load(kEditorSkin);
    parse("CONTROL type='ColourView' name='swatch' bounds='300 300 40 40' parent='Main'\n");
    // Two passes: in the first the swatch edits Sun and the main editor has followed it, in the
    // second the swatch has no colour while the main editor has picked Sky for itself.
    for (const char* before : {"Sun", ""})
    {
        SCOPED_TRACE(before);
        if (*before)
            menu(before, "swatch");
        else
            menu("Sky");
        // This is Sun in the first pass and Sky in the second. Sky is not expected back later,
        // because the main editor follows the swatch, which had none.
        AM_Colour* was = view().getEditColour();
        menu("create new Colour", "swatch");
        AM_Colour* made = view("swatch").getEditColour();
        ASSERT_EQ(view().getEditColour(), made);
        const std::string madeName = made->getName();
        viewMan().undo();
        // In the pass with Sun both views return to it. In the other both end without a colour,
        // and the grid's first field must be unbound with them.
        AM_Colour* shown = *before ? was : nullptr;
        EXPECT_EQ(view("swatch").getEditColour(), *before ? was : nullptr);
        EXPECT_EQ(view().getEditColour(), shown);
        EXPECT_EQ(field(1, 1)->getBoundColour(), shown) << "the grid's fields";
        // Properties are written as value='name', so this search finds any control that still
        // names the colour taken out.
        EXPECT_EQ(written().find("value='" + madeName + "'"), std::string::npos);
        viewMan().redo();
        EXPECT_EQ(view().getEditColour(), made) << "redo gives it to the main editor again";
        viewMan().undo();
        // A select with value 1 and no colour clears the swatch's choice. The second pass depends
        // on it, as it starts from a swatch that edits nothing.
        view("swatch").receiveMessage(nullptr, AM_ColourViewMsg::kSelectColour, 1, nullptr);
    }
}

// An element added to the gradient from a swatch view gets its row in the
// main editor's grid at once, and loses it again with the undo.
TEST_F(ColourViewTest, AnElementAddedInASwatchViewGetsItsRowInTheMainEditor)
{
    load(kEditorSkin);
    parse("CONTROL type='ColourView' name='swatch' bounds='300 300 40 40' parent='Main'\n");
    // The pick is made in the swatch; the check below confirms that the main editor has taken Ramp
    // over before an element is added.
    menu("Ramp", "swatch");
    AM_Colour* ramp = viewMan().findColour("Ramp");
    ASSERT_EQ(view().getEditColour(), ramp);
    menu("add Gradient Element", "swatch");
    ASSERT_EQ(ramp->numChildren(), 2);
    ASSERT_NE(field(2, 1), nullptr);
    // Ramp had one element, so the new one is number 2 and belongs to row 2. Its fields did not
    // exist in the skin and are cloned for it.
    EXPECT_EQ(field(2, 1)->getBoundColour(), ramp->getElement(2));
    EXPECT_EQ(field(2, 1)->getLayerMask(), 1u);
    viewMan().undo();
    // The clone is not removed by the undo: it is still found by name, but has no target and is
    // moved from layer mask 1 to 4. Code that counts rows must look at the binding and not at
    // whether the control exists.
    EXPECT_EQ(field(2, 1)->getTargetControl(), nullptr);
    EXPECT_EQ(field(2, 1)->getLayerMask(), 4u);
}

TEST_F(ColourViewTest, ANewGradientInTheMainEditorBindsOneRowOfTheGrid)
{
    load(kEditorSkin);
    ASSERT_TRUE(view().isMainEditor());
    menu("create new Gradient");
    AM_Colour* gradient = view().getEditColour();
    ASSERT_NE(gradient, nullptr);
    // The colour word holds red in the top byte and alpha in the lowest, so opaque white is
    // FFFFFFFF and opaque black 000000FF.
    EXPECT_EQ(gradient->getRGBA(), 0xFFFFFFFFu) << "opaque white";
    ASSERT_EQ(gradient->numChildren(), 1);
    AM_Colour* element = gradient->getElement(1);
    EXPECT_TRUE(element->isElement());
    EXPECT_EQ(element->getLocation(), 1.0f);
    EXPECT_EQ(info(), "RGBA: FFFFFFFF");
    EXPECT_STREQ(viewMan().getValueHint(1)->longName, gradient->getName());

    // Row 1: the template and four clones 18 apart, each a component of the
    // element; rows from 2 on unbound, the hand-made row 4 put away.
    const AM_ViewControl* templ = field(1, 1);
    // The offsets are taken from the template's own place: with 18 per field, k = 1 to 5 lie 0,
    // 18, 36, 54 and 72 below it, all at the same x.
    for (int k = 1; k <= 5; ++k)
    {
        AM_View_EditMenus* f = field(1, k);
        ASSERT_NE(f, nullptr) << k;
        EXPECT_EQ(f->getTargetControl(), &view()) << k;
        EXPECT_EQ(f->getMenuMode(), k_EditmenuMode_ColourComponent) << k;
        EXPECT_EQ(f->getLayerMask(), 1u) << k;
        EXPECT_EQ(f->getRect()->y, templ->getRect()->y + 18.0f * static_cast<float>(k - 1)) << k;
        EXPECT_EQ(f->getRect()->x, templ->getRect()->x) << k;
    }
    // Row 2 has no field in the skin and no element needs it, so nothing may be cloned. Row 4
    // differs in that the skin made it: it is found, but unbound.
    EXPECT_EQ(field(2, 1), nullptr) << "no clones beyond the elements";
    EXPECT_EQ(field(4, 1)->getTargetControl(), nullptr);
    EXPECT_EQ(field(4, 1)->getLayerMask(), 4u);

    // The fields edit the element: the location field (k = 5) steps it down.
    field(1, 5)->mouseWheel(-1, 0);
    EXPECT_LT(element->getLocation(), 1.0f);
    EXPECT_EQ(gradient->getLocation(), 0.0f);

    // The parent makes room for the swatch column and the rows.
    const AM_ViewControl* pane = control("ColourPane");
    // The pane is fitted to its content and can shrink: from 200 by 200 in the skin to 196 by 88
    // with one element.
    EXPECT_EQ(pane->getRect()->w, 40.0f + 156.0f);
    EXPECT_EQ(pane->getRect()->h, 40.0f + 48.0f);
    EXPECT_EQ(view().getRect()->h, 40.0f);
}

TEST_F(ColourViewTest, AGradientOfThreeElementsBindsThreeRowsAndHidesTheRest)
{
    load(kEditorSkin);
    menu("create new Gradient");
    // A new gradient comes with one element, so two more make the three rows.
    menu("add Gradient Element");
    menu("add Gradient Element");
    AM_Colour* gradient = view().getEditColour();
    ASSERT_EQ(gradient->numChildren(), 3);
    // Rows lie 40 apart and fields within a row 18: field 5 of row 3 sits 2 * 40 + 4 * 18 = 152
    // below the template.
    for (int row = 1; row <= 3; ++row)
        for (int k = 1; k <= 5; ++k)
        {
            ASSERT_NE(field(row, k), nullptr) << row << "_" << k;
            EXPECT_EQ(field(row, k)->getTargetControl(), &view()) << row << "_" << k;
            EXPECT_EQ(field(row, k)->getRect()->y, field(1, 1)->getRect()->y +
                                                       40.0f * static_cast<float>(row - 1) +
                                                       18.0f * static_cast<float>(k - 1))
                << row << "_" << k;
        }
    EXPECT_EQ(field(4, 1)->getLayerMask(), 4u);
    EXPECT_EQ(field(4, 2)->getLayerMask(), 4u);
    // The view grows by 40 for each element, the same distance as between rows: 3 * 40 = 120.
    EXPECT_EQ(view().getRect()->h, 120.0f);

    // A plain click switches the grid to hue, saturation and value.
    view().mouseDown({5, 5}, 0);
    EXPECT_TRUE(view().isHsv());
    // The mode stays the same in HSV. The fields still edit colour components; what changes is
    // which component they stand for.
    EXPECT_EQ(field(1, 1)->getMenuMode(), k_EditmenuMode_ColourComponent);
}

TEST_F(ColourViewTest, DragsWheelTurnsAndPastesOfTheFieldsAreUndoneAndRedone)
{
    load(kEditorSkin);
    menu("create new Gradient");
    AM_Colour* stop = view().getEditColour()->getElement(1); // opaque black at 1
    AM_View_EditMenus* red = field(1, 1);
    // Press, move and end of step together make one entry in the history. Without the endUndo the
    // step would stay open. One pixel to the right is one unit of the component, so a drag by 10
    // takes red from 0 to 0x0A.
    const auto drag = [&](float dx)
    {
        ASSERT_TRUE(red->mouseDown({70, 5}, 0));
        red->mouseDrag({70 + dx, 5}, 0);
        viewMan().endUndo(); // the release
    };
    // The choice is queued before the context press on the field, as the fixture's menu does for
    // the view.
    const auto context = [&](AM_View_EditMenus* f, const char* choice)
    {
        menus().choices.emplace_back(choice);
        f->mouseDown({70, 5}, 2);
    };
    drag(10);
    context(red, "copy");
    // The wheel moves the location by 1/255 a notch: 51 notches down from 1 give 204/255. It is
    // turned between copy and paste to show that a paste leaves the location alone.
    field(1, 5)->mouseWheel(-51, 0);
    // The second drag starts from the value the first one left: 0x0A + 20 = 30, which is 0x1E. The
    // paste then brings back the 0x0A copied before it.
    drag(20);
    context(red, "paste");
    // One entry for the start and one after each step. Five gestures make only four steps, because
    // copying changes nothing.
    const struct
    {
        uint32_t rgba;
        float location;
    } states[] = {{0x000000FFu, 1.0f},
                  {0x0A0000FFu, 1.0f},
                  {0x0A0000FFu, 204.0f / 255.0f},
                  {0x1E0000FFu, 204.0f / 255.0f},
                  {0x0A0000FFu, 204.0f / 255.0f}};
    const auto expect = [&](size_t i, const char* step)
    {
        EXPECT_EQ(stop->getRGBA(), states[i].rgba) << step << " " << i;
        EXPECT_FLOAT_EQ(stop->getLocation(), states[i].location) << step << " " << i;
    };
    expect(4, "edited");
    // The index is lowered in the test itself, so the body sees 3, 2, 1 and 0 and the unsigned
    // counter does not run below zero.
    for (size_t i = 4; i-- > 0;)
    {
        // The dirty region is emptied before the undo, so that what is dirty afterwards comes from
        // the undo and not from the edits.
        viewMan().clearDirtyRegion();
        viewMan().undo();
        expect(i, "undo");
        EXPECT_TRUE(viewMan().isDirty()) << "the editor redraws";
    }
    // The step before the edits is the gradient's making.
    AM_Colour* gradient = view().getEditColour();
    const std::string name = gradient->getName();
    viewMan().undo();
    EXPECT_FALSE(viewMan().canUndo());
    EXPECT_EQ(viewMan().findColour(name.c_str()), nullptr);
    viewMan().redo();
    EXPECT_EQ(viewMan().findColour(name.c_str()), gradient);
    // The making of the gradient was redone above, so these four redos give states 1 to 4. The
    // drags act on the same element object as before, which stop still points to.
    for (size_t i = 1; i <= 4; ++i)
    {
        viewMan().redo();
        expect(i, "redo");
    }
}

TEST_F(ColourViewTest, WithoutATemplateNoFieldsAreBound)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n"
         "PROPERTY control='cv' name='MainEditor' id='0' value='NO'\n");
    EXPECT_TRUE(view().isMainEditor()) << "the line sets the flag whatever its value";
    LogCapture log;
    // The gradient is still made and edited without a template; the grid is left out and the log
    // says so, with the name of the view and of the template it looked for.
    menu("create new Gradient");
    EXPECT_TRUE(log.contains("cv: no slider template *i*ColSlider_1_1, no sliders bound"));
    EXPECT_EQ(field(1, 1), nullptr);
    EXPECT_EQ(field(1, 2), nullptr);
}

TEST_F(ColourViewTest, TheWheelStartsAtTheFirstColourAndSkipsUnsavedOnesInTheMainEditor)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n");
    // A null name gives the head of the colour list, which is where the wheel has to start.
    AM_Colour* first = viewMan().findColour(nullptr);
    // With no colour chosen both directions begin at the first colour. The choice is cleared
    // before each turn, or the second would step from the colour the first one chose.
    for (int32_t delta : {1, -1})
    {
        view().receiveMessage(nullptr, AM_ColourViewMsg::kSelectColour, 1, nullptr);
        ASSERT_EQ(view().getEditColour(), nullptr);
        view().mouseWheel(delta, 0);
        EXPECT_EQ(view().getEditColour(), first) << delta;
    }
    view().mouseWheel(0, 0);
    EXPECT_EQ(view().getEditColour(), first) << "delta 0 keeps the choice";

    // The built-in colours are not saved: the main editor passes them.
    view().setProperty("MainEditor", 0, "YES");
    AM_Colour* white = viewMan().findColour("white");
    ASSERT_FALSE(white->isSavedToScript());
    auto* next = dynamic_cast<AM_Colour*>(white->getNext());
    // Makes sure the test has something to prove: if the colour after white were saved, a wheel
    // that skips nothing would pass as well.
    ASSERT_FALSE(next->isSavedToScript()) << "a colour to skip";
    // Walks the list to the first saved colour after white, so the expected result does not depend
    // on how many built-in colours there are.
    while (next && !next->isSavedToScript())
        next = dynamic_cast<AM_Colour*>(next->getNext());
    // A select without a sender but with a colour sets the choice of the main editor directly,
    // which puts the wheel at a known place in the list.
    view().receiveMessage(nullptr, AM_ColourViewMsg::kSelectColour, 0, white);
    view().mouseWheel(1, 0);
    EXPECT_EQ(view().getEditColour(), next);
    AM_Colour* sky = viewMan().findColour("Sky");
    view().receiveMessage(nullptr, AM_ColourViewMsg::kSelectColour, 0, sky);
    view().mouseWheel(1, 0);
    EXPECT_EQ(view().getEditColour(), viewMan().findColour("Ramp"));
    view().mouseWheel(-1, 0);
    EXPECT_EQ(view().getEditColour(), sky);
}

TEST_F(ColourViewTest, ViewsAskTheMainEditorAndHearTheChosenColour)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n"
         "PROPERTY control='cv' name='MainEditor' id='0' value='YES'\n"
         "CONTROL type='ColourView' name='asker' bounds='100 0 40 40' parent='root'\n");
    // The probe records the "colour chosen" messages it hears as pairs of value and colour. It
    // stands in for a control that asks the view for a colour.
    qxr_test::MessageProbe<AM_ColourViewMsg::kColourChosen> probe(&viewMan(), {0, 0, 1, 1});
    LogCapture log;
    AM_Colour* sun = viewMan().findColour("Sun");
    // The 3 is the asker's own number for the colour it wants. The view keeps it together with the
    // sender and returns it with the answer, so a control with several colours knows which one was
    // chosen.
    view().receiveMessage(&probe, AM_ColourViewMsg::kSelectColour, 3, sun);
    EXPECT_EQ(view().getRequester(), &probe);
    EXPECT_EQ(view().getEditColour(), sun);
    EXPECT_TRUE(log.contains(std::string("cv AM_Message_ColourViewSelectColour for ") +
                             probe.getName() + " colour 3"));
    menu("Sky");
    ASSERT_EQ(probe.heard.size(), 1u);
    EXPECT_EQ(probe.heard[0].first, 3);
    EXPECT_EQ(probe.heard[0].second, viewMan().findColour("Sky"));

    // A select without an asker's value reaches only the main editor.
    view("asker").receiveMessage(nullptr, AM_ColourViewMsg::kSelectColour,
                                 static_cast<uint32_t>(-1), sun);
    EXPECT_EQ(view("asker").getEditColour(), nullptr);

    // The asker going away is forgotten.
    view().receiveMessage(&probe, AM_ViewMsg::kGoingAway, 0, nullptr);
    EXPECT_EQ(view().getRequester(), nullptr);
}

TEST_F(ColourViewTest, ListenedControlsFollowAndEditTheChannels)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n"
         "CONTROL type='Slider' name='red' bounds='100 0 24 100' parent='root'\n"
         "LISTENER control='cv' port='Red' listento='red' extport='Slider Value'\n");
    LogCapture log;
    menu("Sun");
    auto& slider = *dynamic_cast<AM_View_Slider*>(control("red"));
    // Picking Sun sends its channels out to the listened controls: red 0xF0 is 240 / 255 = 0.94.
    EXPECT_NEAR(slider.getSliderValue(), 0.94f, 0.01f) << "the slider shows the red channel";
    // Setting the slider to show a colour must not come back as an edit of that colour, or each
    // pick would change data and be logged as a change.
    EXPECT_FALSE(log.contains("changing ColourProperty")) << "showing is not editing";
    const float v = 0.25f;
    slider.changeParameterValue(0, &v);
    // The channel keeps the exact 0.25, while the word and the info text cut it: 0.25 * 255 =
    // 63.75 gives 3F. Compare words with words and channels with channels.
    EXPECT_EQ(viewMan().findColour("Sun")->getRed(), 0.25f);
    EXPECT_TRUE(log.contains("changing ColourProperty of Sun"));
    EXPECT_EQ(info(), "RGBA: 3FC020FF");

    // With a listened "Red", a plain click opens the menu instead of
    // switching to HSV.
    view().mouseDown({5, 5}, 0);
    EXPECT_FALSE(view().isHsv());
}

// A drag of a listened slider is one step of the history, as a drag of the
// grid's fields is: undo gives the colour back its channel, redo the new one.
TEST_F(ColourViewTest, ADragOfAListenedSliderIsOneStepOfTheHistory)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n"
         "CONTROL type='Slider' name='red' bounds='100 0 24 100' parent='root'\n"
         "LISTENER control='cv' port='Red' listento='red' extport='Slider Value'\n");
    menu("Sun");
    AM_Colour* sun = viewMan().findColour("Sun");
    const uint32_t before = sun->getRGBA();
    control("red")->setEditMode(false);
    // The slider covers x 100 to 124 and y 0 to 100, so this point lies in its middle. It is used
    // again for the drag of the bound slider below.
    AM_Point at{112, 50};
    ASSERT_TRUE(viewMan().handleMouseDown(at, 0));
    // Three moves between one press and one release: each changes red, but undo must go back to
    // the state at the press and not to the move before.
    for (const float y : {40.0f, 30.0f, 20.0f})
        viewMan().handleMouseDrag({112, y});
    viewMan().handleMouseUp({112, 20});
    const uint32_t dragged = sun->getRGBA();
    ASSERT_NE(dragged, before) << "the drag changes red";
    ASSERT_TRUE(viewMan().canUndo());
    viewMan().undo();
    EXPECT_EQ(sun->getRGBA(), before);
    EXPECT_FALSE(viewMan().canUndo()) << "the whole drag is one step";
    // Undo has to work towards the slider as well. If only the colour were restored, the slider
    // would go on showing the dragged value.
    EXPECT_NEAR(dynamic_cast<AM_View_Slider*>(control("red"))->getSliderValue(), sun->getRed(),
                0.001f)
        << "the slider shows the red given back";
    viewMan().redo();
    EXPECT_EQ(sun->getRGBA(), dragged);
    // A value set without a press is a step of its own.
    const float v = 0.25f;
    // No press has opened a step here, so the change must open and close its own. Undoing it ends
    // at the dragged colour and not further back.
    dynamic_cast<AM_View_Slider*>(control("red"))->changeParameterValue(0, &v);
    viewMan().undo();
    EXPECT_EQ(sun->getRGBA(), dragged);

    // A slider bound to a parameter: the parameter's steps hold the change,
    // and the host's automation of it, which the colour follows, is no step.
    control("red")->connectParameterPort(0, descriptor("Filt1", "Res"));
    const uint32_t bound = sun->getRGBA();
    ASSERT_TRUE(viewMan().handleMouseDown(at, 0));
    viewMan().handleMouseDrag({112, 30});
    viewMan().handleMouseUp({112, 30});
    ASSERT_NE(sun->getRGBA(), bound);
    viewMan().undo();
    EXPECT_EQ(sun->getRGBA(), bound);
    float automated = 0.5f;
    // Plays the host: the engine gets the value first, then the provider is told of it, and the
    // slider and the colour follow.
    engine->setParameterValue(id("Filt1", "Res"), automated, false);
    provider().extern_setParameter(id("Filt1", "Res"), &automated, false);
    EXPECT_NE(sun->getRGBA(), bound) << "the colour follows the automation";
    // The undo above left one step to redo. A new step would have dropped it, so a redo that is
    // still there shows that the automation added none. No half-open step may remain either.
    EXPECT_TRUE(viewMan().canRedo()) << "and makes no step of the history";
    EXPECT_EQ(viewMan().getPendingUndo(), nullptr);
}

// A control's slot asks the view for its colour, as the inspector's rows do:
// the colour picked for it, or made for it, is one step of the history,
// which undo takes back as a whole (the slot names no colour the skin no
// longer has) and redo gives again.
TEST_F(ColourViewTest, AColourPickedOrMadeForASlotIsOneStepOfTheHistory)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n"
         "CONTROL type='Slider' name='sl' bounds='100 0 24 100' parent='root'\n");
    AM_ViewControl* slider = control("sl");
    AM_Colour* sky = viewMan().findColour("Sky");
    AM_Colour* sun = viewMan().findColour("Sun");
    // The slot starts with Sky without going through the view, so the history holds no pick yet.
    slider->setColour(sky, 2);
    // The slider is the sender, so it becomes the asker, and 2 is the slot it wants coloured.
    // Every later choice in this view is then written to that slot.
    view().receiveMessage(slider, AM_ColourViewMsg::kSelectColour, 2, sky);
    ASSERT_EQ(view().getRequester(), slider);
    menu("Sun");
    ASSERT_EQ(slider->getColour(2), sun);
    viewMan().undo();
    EXPECT_EQ(slider->getColour(2), sky) << "the pick is undone";
    viewMan().redo();
    EXPECT_EQ(slider->getColour(2), sun);

    // Making a colour for an asker changes two things, the list and the slot. Both have to be in
    // one step, since an undo of just the first would leave the slot naming a colour that is gone.
    menu("create new Colour");
    AM_Colour* made = view().getEditColour();
    ASSERT_EQ(slider->getColour(2), made);
    const std::string madeName = made->getName();
    viewMan().undo();
    EXPECT_EQ(slider->getColour(2), sun) << "one undo takes back the slot and the colour";
    EXPECT_EQ(viewMan().findColour(madeName.c_str()), nullptr);
    // The bare name is searched for in the whole text, which covers both the line of the colour
    // and the line of the slot.
    EXPECT_EQ(written().find(madeName), std::string::npos);
    viewMan().redo();
    EXPECT_EQ(slider->getColour(2), made);
    EXPECT_EQ(viewMan().findColour(madeName.c_str()), made);
}

// What the view makes or changes is skin data, offered for saving ("save
// changes" in the skin editor's root menu); picking a colour to look at is
// not.
TEST_F(ColourViewTest, ColoursMadeOrEditedInTheViewAreOfferedForSaving)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n"
         "CONTROL type='Slider' name='red' bounds='100 0 24 100' parent='root'\n"
         "LISTENER control='cv' port='Red' listento='red' extport='Slider Value'\n");
    auto& slider = *dynamic_cast<AM_View_Slider*>(control("red"));
    const struct
    {
        const char* step;
        std::function<void()> run;
        bool edited;
    } table[] = {
        {"pick Ramp", [&] { menu("Ramp"); }, false},
        {"wheel", [&] { view().mouseWheel(1, 0); }, false},
        {"new colour", [&] { menu("create new Colour"); }, true},
        {"new gradient", [&] { menu("create new Gradient"); }, true},
        {"new element", [&] { menu("add Gradient Element"); }, true},
        {"duplicate",
         [&] { menu((std::string("Duplicate ") + view().getEditColour()->getName()).c_str()); },
         true},
        {"listened red",
         [&]
         {
             const float v = 0.25f;
             slider.changeParameterValue(0, &v);
         },
         true},
    };
    for (const auto& row : table)
    {
        // The flag is cleared before each row, since it would otherwise stay set from the first
        // edit on and the later rows would show nothing.
        viewMan().setUnsavedEdits(false);
        row.run();
        EXPECT_EQ(viewMan().hasUnsavedEdits(), row.edited) << row.step;
    }
    // Confirms that the last row really changed a colour, the duplicate the view was left with.
    EXPECT_EQ(view().getEditColour()->getRed(), 0.25f);
}

TEST_F(ColourViewTest, APasteIsShownLikeAnyOtherEditOfTheField)
{
    load(kEditorSkin);
    parse("CONTROL type='Slider' name='red' bounds='300 0 24 100' parent='Main'\n"
          "LISTENER control='cv' port='Red' listento='red' extport='Slider Value'\n");
    menu("Sky");
    menus().choices.emplace_back("copy");
    // The copy is taken from the red field but holds the whole colour, as the paste into Sun shows
    // below.
    field(1, 1)->mouseDown({70, 5}, 2);
    menu("Sun");
    menus().choices.emplace_back("paste");
    field(1, 1)->mouseDown({70, 5}, 2);
    // All of Sun has become Sky's word, not just its red. A plain colour has no elements, so row 1
    // is bound to the colour itself.
    EXPECT_EQ(viewMan().findColour("Sun")->getRGBA(), 0x3080E0FFu);
    EXPECT_EQ(info(), "RGBA: 3080E0FF");
    // The slider listens to red alone and must have moved from Sun's 0xF0 to 0x30, which is 48 /
    // 255 = 0.19.
    EXPECT_NEAR(dynamic_cast<AM_View_Slider*>(control("red"))->getSliderValue(), 0x30 / 255.0f,
                0.01f);
}

TEST_F(ColourViewTest, AChannelSetByAListenedControlStaysWhenHsvFieldsEditNext)
{
    load(kEditorSkin);
    parse("CONTROL type='Slider' name='red' bounds='300 0 24 100' parent='Main'\n"
          "LISTENER control='cv' port='Red' listento='red' extport='Slider Value'\n");
    menu("Sun");
    view().mouseDown({5, 5}, 0);
    ASSERT_TRUE(view().isHsv());
    const float red = 0.25f;
    // Red changes from outside the grid while the fields work in HSV, so the hue, saturation and
    // value worked out at the click no longer fit the colour.
    dynamic_cast<AM_View_Slider*>(control("red"))->changeParameterValue(0, &red);
    AM_View_EditMenus* value = field(1, 3);
    value->timer();
    // Field 3 is the value. A step works from the stored HSV: with Sun's old numbers it would
    // bring red back to about 0.94, with fresh ones it scales all channels slightly and red stays
    // near 0.25.
    value->mouseWheel(-1, 0);
    const AM_Colour* sun = viewMan().findColour("Sun");
    EXPECT_NEAR(sun->getRed(), 0.25f, 0.01f) << "the value step keeps the new red";
    EXPECT_NEAR(sun->getGreen(), 0.75f, 0.01f);
}

TEST_F(ColourViewTest, AnHsvFieldDragWithoutAStepLeavesTheColourWord)
{
    load(kEditorSkin);
    menu("Sky");
    view().mouseDown({5, 5}, 0);
    ASSERT_TRUE(view().isHsv());
    const AM_Colour* sky = viewMan().findColour("Sky");
    for (int k = 1; k <= 3; ++k)
    {
        AM_View_EditMenus* f = field(1, k);
        ASSERT_TRUE(f->mouseDown({70, 5}, 0));
        // The fields count sideways movement only, so x is left at 70. The colour must not be
        // written back, as a trip through HSV and back can shift a channel by one through cutting.
        f->mouseDrag({70, 9}, 0); // straight down: no step
        viewMan().endUndo();
        EXPECT_EQ(sky->getRGBA(), 0x3080E0FFu) << k;
    }
}

TEST_F(ColourViewTest, AColourTakenByTheWheelOrForAnAskerGetsFreshHsvFields)
{
    load(kEditorSkin);
    menu("Sun");
    view().mouseDown({5, 5}, 0); // works out Sun's HSV and that of the colours after it
    ASSERT_TRUE(view().isHsv());
    AM_Colour* ramp = viewMan().findColour("Ramp");
    view().mouseWheel(-1, 0);
    // The wheel goes back one place in the list, from Sun to Ramp. For a gradient row 1 shows its
    // first element, so the step below acts on the blue stop.
    ASSERT_EQ(view().getEditColour(), ramp);
    field(1, 2)->mouseWheel(1, 0); // saturation of the stop, already full
    // Full saturation cannot rise, so the stop has to stay pure blue. A field that still held
    // Sun's hue would turn it yellow.
    EXPECT_EQ(ramp->getElement(1)->getRGBA(), 0x0000FFFFu);

    AM_Colour* sky = viewMan().findColour("Sky");
    view().receiveMessage(nullptr, AM_ColourViewMsg::kSelectColour, 0, sky);
    ASSERT_EQ(view().getEditColour(), sky);
    field(1, 2)->mouseWheel(1, 0);
    // In HSV the value is the largest channel, for Sky its blue 0xE0, so a change of saturation
    // must leave blue as it is.
    EXPECT_NEAR(sky->getBlue(), 0xE0 / 255.0f, 0.01f) << "a saturation step keeps the value";
    // Worked from 30 80 E0, that is 48, 128 and 224: blue is largest and the spread is 176, so the
    // hue is 60 * (4 + (48 - 128) / 176) = 212.7.
    EXPECT_NEAR(sky->getHue(), 212.7f, 0.5f);
}

TEST_F(ColourViewTest, ScriptLinesNameTheColourAndTheMainEditor)
{
    load(kEditorSkin);
    // The property takes the name of a colour already in the list, so the colours have to be
    // parsed before the line that names one.
    view().setProperty("editColour", 0, "Ramp");
    EXPECT_EQ(view().getEditColour(), viewMan().findColour("Ramp"));
    const std::string out = written();
    EXPECT_NE(out.find("PROPERTY control='cv' name='editColour' id='0' value='Ramp'"),
              std::string::npos);
    EXPECT_NE(out.find("PROPERTY control='cv' name='MainEditor' id='0' value='YES'"),
              std::string::npos);
}

TEST_F(ColourViewTest, ACloneEditsTheSameColourAsItsSource)
{
    load(kEditorSkin);
    menu("Ramp");
    // Switches the source to HSV first, so that the clone has a setting to take over that differs
    // from a fresh view's.
    view().mouseDown({5, 5}, 0);
    ASSERT_TRUE(view().isHsv());
    auto* copy = dynamic_cast<AM_View_ColourView*>(view().clone(false, nullptr, 0, 100));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getEditColour(), viewMan().findColour("Ramp"));
    EXPECT_TRUE(copy->isHsv());
    EXPECT_TRUE(copy->isMainEditor());
    const std::string name = copy->getName();
    const std::string out = written();
    // The clone has a name of its own, and its lines must be written under it. Otherwise it would
    // come back from the skin without a colour.
    EXPECT_NE(out.find("PROPERTY control='" + name + "' name='editColour' id='0' value='Ramp'"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("PROPERTY control='" + name + "' name='MainEditor' id='0' value='YES'"),
              std::string::npos);
}

TEST_F(ColourViewTest, TheSkinEditMenuTogglesTheMainEditor)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n");
    menus().choices.emplace_back("MainEditor");
    // Asks for the skin editor's menu on the view instead of the view's own colour menu. The first
    // call uses up the queued choice; the second finds the queue empty and only shows the entry's
    // state.
    view().buildContextMenu({5, 5}, true);
    EXPECT_EQ(menus().lastMenu().context, AM_MenuType_EditMenu);
    EXPECT_TRUE(view().isMainEditor());
    view().buildContextMenu({5, 5}, true);
    // Both bits of 0x60000 have to be set, so the test masks and compares and does not just look
    // for a value other than zero.
    EXPECT_EQ(menus().lastMenu().flagsOf("MainEditor") & 0x60000u, 0x60000u);
}

TEST_F(ColourViewTest, DrawsTheCheckerUnderTheEditedColour)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n");
    // The context has the size of the view, so view coordinates are pixel coordinates.
    AM_AGG_Context bare(40, 40);
    view().draw(&bare);
    // Four bytes per pixel and 40 pixels per line: pixel (30, 5) starts at byte (5 * 40 + 30) * 4
    // = 920.
    const auto pixel = [](AM_AGG_Context& c, int x, int y)
    { return c.getPixels() + (static_cast<size_t>(y) * 40 + x) * 4; };
    EXPECT_EQ(pixel(bare, 5, 5)[0], 255) << "top-left quarter white";
    EXPECT_EQ(pixel(bare, 30, 5)[0], 0) << "top-right quarter black";
    // The checker has quarters of 20 by 20, with equal colours on the diagonal. It shows bare here
    // because no colour is edited.
    EXPECT_EQ(pixel(bare, 30, 30)[0], 255) << "bottom-right quarter white";

    menu("create new Gradient");
    AM_Colour* gradient = view().getEditColour();
    gradient->setRGBAf(1.0f, 0.5f, 0.0f, 0.5f);
    // The two ends differ strongly in the first byte of a pixel, so the comparison of opposite
    // corners below can tell a gradient from an even fill.
    gradient->getElement(1)->setRGBAf(0.0f, 0.3f, 1.0f, 1.0f);
    AM_AGG_Context painted(40, 40);
    view().draw(&painted);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/colour_view.png",
                                   painted.getPixels(), 40, 40));
    EXPECT_NE(pixel(painted, 5, 5)[0], pixel(painted, 34, 34)[0]) << "the gradient runs across";
}

TEST_F(ColourViewTest, ANewGradientIsWrittenWithTheSkinAndReadBack)
{
    load(kEditorSkin);
    menu("create new Gradient");
    AM_Colour* gradient = view().getEditColour();
    const std::string name = gradient->getName();
    const std::string elementName = gradient->getElement(1)->getName();
    const std::string skin = written();
    // Colour words are written in hex without leading zeros, so the element's 000000FF appears as
    // 'ff'. The reader has to take this as alpha and not as red, which the checks on the second
    // editor cover.
    EXPECT_NE(skin.find("\n\nCOLOUR name='" + name + "' rgba='ffffffff'"), std::string::npos)
        << skin;
    EXPECT_NE(skin.find("\n\nCOL_ELEMENT name='" + elementName + "' parent='" + name +
                        "' rgba='ff' location='1.000000'"),
              std::string::npos);

    // The text is read into a second editor, whose list does not hold the gradient yet, so what is
    // found there can only come from the text.
    qxr_test::Editor& other = open();
    other.viewMan->setUpTopControl({0, 0, 800, 600});
    other.viewMan->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
    const AM_Colour* read = other.viewMan->findColour(name.c_str());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->numChildren(), 1);
    EXPECT_EQ(read->getRGBA(), 0xFFFFFFFFu);
    const auto* element = dynamic_cast<const AM_Colour*>(read->getFirstChild());
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->isElement());
    EXPECT_EQ(element->getLocation(), 1.0f);
    EXPECT_EQ(element->getRGBA(), 0x000000FFu);
}

TEST_F(ColourViewTest, TwoDuplicatesOfAGradientAreBothWrittenAndReadBack)
{
    load("CONTROL type='ColourView' name='cv' bounds='0 0 40 40' parent='root'\n");
    menu("Ramp");
    menu("Duplicate Ramp");
    AM_Colour* first = view().getEditColour();
    // The two copies get stops of different colours, green and magenta. If one were read back in
    // place of the other, the words compared at the end would differ.
    first->getElement(1)->setRGBA(0x00FF00FFu);
    // The view edits the first copy now, so Ramp has to be picked again before its duplicate entry
    // is offered.
    menu("Ramp");
    menu("Duplicate Ramp");
    AM_Colour* second = view().getEditColour();
    second->getElement(1)->setRGBA(0xFF00FFFFu);
    EXPECT_STREQ(first->getName(), "Copy of Ramp");
    // Colours are found by name, when searched for and when a skin is read, so the second copy
    // needs a name of its own.
    EXPECT_STRNE(second->getName(), first->getName());
    // This holds for the elements too: they are written as lines with their own names and a
    // parent's name.
    EXPECT_STRNE(second->getElement(1)->getName(), first->getElement(1)->getName());
    EXPECT_EQ(viewMan().findColour(second->getName()), second);

    const std::string skin = written();
    qxr_test::Editor& other = open();
    other.viewMan->setUpTopControl({0, 0, 800, 600});
    other.viewMan->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
    for (AM_Colour* copy : {first, second})
    {
        const AM_Colour* read = other.viewMan->findColour(copy->getName());
        ASSERT_NE(read, nullptr) << copy->getName();
        ASSERT_EQ(read->numChildren(), 1) << copy->getName();
        const auto* element = dynamic_cast<const AM_Colour*>(read->getFirstChild());
        EXPECT_EQ(element->getRGBA(), copy->getElement(1)->getRGBA()) << copy->getName();
    }
}

// The rename through the drawing view manager's "Enter Text" dialog.
class ColourViewRename : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        // Has to come before the first use of editor(), which casts the rig's view manager to this
        // type without a check.
        openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
        editor().setUpTopControl({0, 0, 600, 400});
        const std::string colours = kColours;
        editor().parseSetup(colours.c_str(), static_cast<int32_t>(colours.size()), true);
        view = dynamic_cast<AM_View_ColourView*>(editor().createControl("ColourView", nullptr));
        editor().getRootView()->addChild(view, kAllLayers, false);
        // The view is given a colour at once, because the rename acts on the colour being edited
        // and the helper reads its name.
        view->setProperty("editColour", 0, "Sky");
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }
    // Sends the rename command to the view, types into the dialog it opens and closes it with the
    // given button. An ASSERT in here leaves only this helper, not the test that called it.
    void rename(const std::string& typed, int32_t button)
    {
        AM_MenuEntry entry;
        // Builds the same command word that the menu's rename entry carries, so the path after the
        // menu is the one a user takes.
        entry.command = AM_menuCommand(AM_View_ColourView::kRename, AM_EditMenuCmd_ControlSpecific);
        view->handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry);
        ASSERT_NE(editor().getCurrentDialog(), nullptr);
        AM_AGG_EditorDialog::Item* item =
            editor().getCurrentDialog()->findItem(AM_AGG_EditorDialog::kNameItem);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->field.text, view->getEditColour()->getName()) << "the dialog shows it";
        item->field.text = typed;
        editor().dialogCommand(button);
    }
    AM_View_ColourView* view = nullptr;
};

TEST_F(ColourViewRename, TheNameTakesAtMost31BytesCutAtACharacterBoundaryAndIsFree)
{
    // The rows run on one colour and each starts from the name the row before left, so a refused
    // name is expected to give that earlier name again. Changing or moving a row changes what the
    // following ones expect.
    const struct
    {
        std::string typed;
        int32_t button;
        std::string name;
    } table[] = {
        {"Evening", AM_AGG_EditorDialog::kOk, "Evening"},
        {"Nope", AM_AGG_EditorDialog::kCancel, "Evening"},
        // Another colour's name: the skin could not tell the two apart.
        {"Sun", AM_AGG_EditorDialog::kOk, "Evening"},
        {"RampEnd", AM_AGG_EditorDialog::kOk, "Evening"},
        {std::string(40, 'x'), AM_AGG_EditorDialog::kOk, std::string(31, 'x')},
        // 30 ASCII bytes and a two-byte letter: the letter does not fit.
        {std::string(30, 'a') + "\xC3\xA4" + "b", AM_AGG_EditorDialog::kOk, std::string(30, 'a')},
        {"", AM_AGG_EditorDialog::kOk, std::string(30, 'a')},
    };
    for (const auto& row : table)
    {
        // Kept as a copy, since the rename changes the name the pointer refers to.
        const std::string before = view->getEditColour()->getName();
        editor().setUnsavedEdits(false);
        rename(row.typed, row.button);
        EXPECT_EQ(std::string(view->getEditColour()->getName()), row.name) << row.typed;
        // A new name is an edit the skin editor offers to save.
        EXPECT_EQ(editor().hasUnsavedEdits(), row.name != before) << row.typed;
    }
    EXPECT_EQ(editor().findColour(std::string(30, 'a').c_str()), view->getEditColour());
}

// Another view of the renamed colour shows the new name in its caption at
// once, as it shows a name an undo gives back; so does the info record.
TEST_F(ColourViewRename, AnotherViewOfTheColourShowsTheNewName)
{
    auto* other = dynamic_cast<AM_View_ColourView*>(editor().createControl("ColourView", nullptr));
    editor().getRootView()->addChild(other, kAllLayers, false);
    AM_ViewControl* caption = editor().createControl("Label", nullptr);
    // The caption is added before the colour is set, so that it is there to receive the name.
    other->addChild(caption, kAllLayers, false);
    other->setProperty("editColour", 0, "Sky");
    ASSERT_STREQ(other->getLabelText(), "Sky");
    // The rename goes through the fixture's first view; the other one hears of it only because it
    // shows the same colour.
    rename("Evening", AM_AGG_EditorDialog::kOk);
    EXPECT_STREQ(other->getLabelText(), "Evening");
    EXPECT_STREQ(editor().getValueHint(1)->longName, "Evening") << "the info record";
    editor().undo();
    EXPECT_STREQ(other->getLabelText(), "Sky");
}

TEST_F(ColourViewRename, ARenameIsUndoneAndRedone)
{
    AM_Colour* sky = view->getEditColour();
    rename("Evening", AM_AGG_EditorDialog::kOk);
    ASSERT_STREQ(sky->getName(), "Evening");
    ASSERT_TRUE(editor().canUndo());
    editor().undo();
    EXPECT_STREQ(sky->getName(), "Sky");
    // The search by name has to find the colour under its old name again, not just the colour show
    // it.
    EXPECT_EQ(editor().findColour("Sky"), sky);
    editor().redo();
    EXPECT_STREQ(sky->getName(), "Evening");
    // Confirms the dialog without changing the name. The undo that follows must take back the real
    // rename; had this one made a step, the name would still be "Evening".
    rename("Evening", AM_AGG_EditorDialog::kOk);
    editor().undo();
    EXPECT_STREQ(sky->getName(), "Sky") << "the same name again is no step";
}

} // namespace
