// The graphic stack control over real stack graphics of the skin: the
// selection's descriptors and the property cells, the deltas per property
// type, dragging cells, moving and resizing the selection, the popup's
// commands and the node view it drives, the skin editor's "Attach
// NodeView" menu, the "blendMode" and "clientNodeView" properties read and
// written, a bounded fetch of an element's descriptors, the links undone
// when either control goes, and the picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_View_StackFilters.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_GraphicStack.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/PictureCompare.h"
#include "AM_View/Controls/StackEditorRig.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::RecordingTextContext;
using qxr_test::SolidGraphic;

// Bits of the flags word that mouseDown takes as its second argument. They combine with a bitwise
// or: kControl | kShift, which is 5, starts the uniform resize.
constexpr uint32_t kSecondary = 2;
constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 4;

// After SetUp nothing is linked: the control edits no stack and has no node view. A test that
// needs either calls editStack or setClientNodeView itself, often through editTwoImages. Mouse
// calls go straight to the control or the node view and are not routed by position, so it does not
// matter that the two rectangles overlap.
class GraphicStacks : public qxr_test::StackEditorRig
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, before anything is added. The control sits at the origin
        // with 400 by 300 units, so a point given to the mouse or read from a picture at scale 1
        // is also a point of the control.
        StackEditorRig::SetUp();
        control = &add<AM_ViewGraphicControl>({0, 0, 400, 300});
        control->setEditMode(false);
        nodes = &add<AM_View_NodeView>({0, 0, 240, 225});
        nodes->setEditMode(false);
    }
    // Opens the popup and runs the entry of the command word and text.
    bool choose(int32_t command, const std::string& text)
    {
        // The press at the middle of the control opens the popup afresh, so the entries searched
        // are those for the control's present state and not those of an earlier menu.
        control->mouseDown({200, 150}, kSecondary);
        const qxr_test::MenuViewMan::Shown& shown = menus().lastMenu();
        // Both the command word and the text must match, because several entries share a command:
        // the filters come under sub-number 503 and the stacks under 502. The search starts at 1,
        // since index 0 stands for nothing chosen when it is handed to handleMenuCommand.
        for (size_t i = 1; i < shown.entries.size(); ++i)
            if (shown.entries[i].command == command && shown.texts[i] == text)
                return menus().dispatchMenuEntry(control, {}, shown.context,
                                                 static_cast<int32_t>(i), &shown.entries[i]);
        // The failure is recorded here with the missing text, and the false result lets the
        // caller's ASSERT_TRUE end the test before it reads an element that was not made.
        ADD_FAILURE() << "no entry " << text;
        return false;
    }
    // Packs a sub-number into the control's own command word. The tests use 500 for a new stack,
    // 501 for a new folder, 502 for picking a stack to edit and 503 for a filter, where the
    // entry's text tells which one.
    static int32_t item(int32_t sub) { return AM_menuCommand(sub, AM_EditMenuCmd_ControlSpecific); }
    // The control's background: a skin colour of 0x203040.
    void giveBackground()
    {
        // The colour joins the skin before the control's slot is set to it. The value is laid out
        // as red, green, blue, alpha, the same layout pixel() returns, so the picture tests can
        // compare the upper three bytes directly.
        auto* background = new AM_Colour(viewMan.get(), "Background", 0x203040FFu);
        viewMan->addColour(background);
        control->setColourByName(background, "Background");
    }
    // The skin the editor writes, read into another view manager; the stack
    // of that name there, or null.
    static AM_View_StackGraphic* readBack(AM_ViewMan& written, AM_ViewMan& again,
                                          const char* stackName)
    {
        // The control types are registered and the top control exists before the script is parsed,
        // so that what the script names has a type and a place. The stack returned belongs to the
        // second manager: use it only while that manager lives. A graphic of that name which is no
        // stack gives null as well.
        std::string script;
        written.writeSetup(script);
        again.registerControls();
        again.setUpTopControl({0, 0, 400, 300});
        again.parseSetup(script.c_str(), static_cast<int32_t>(script.size()), true);
        return dynamic_cast<AM_View_StackGraphic*>(again.findGraphic(stackName));
    }
    // A stack edited by the control with images a and b under its root.
    void editTwoImages()
    {
        // Image a covers 100 to 150 both ways, b covers 200 to 240 across and 120 to 150 down.
        // Neither is selected, so a test picks its own selection. The names then read "a b" in
        // child order, and layers added from the menu come in front of them.
        stack = newStack();
        a = image(stack->getRoot(), "a", {100, 100, 50, 50});
        b = image(stack->getRoot(), "b", {200, 120, 40, 30});
        control->editStack(stack);
    }

    // The fixture deletes none of these. A test that deletes the control or the node view unlinks
    // it first and sets the pointer to null, so nothing later in the test can reach the dead
    // object.
    AM_ViewGraphicControl* control = nullptr;
    AM_View_NodeView* nodes = nullptr;
    AM_View_StackGraphic* stack = nullptr;
    AM_View_StackImage* a = nullptr;
    AM_View_StackImage* b = nullptr;
};

TEST_F(GraphicStacks, IsRegisteredWithItsSlotsAndStartsWithoutAStack)
{
    const AM_ControlTypeRecord* record =
        AM_View_ControlsRegistrar::instance().findType("GraphicControl");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->defaultWidth, 128);
    EXPECT_EQ(record->defaultHeight, 128);
    const AM_Rect rect{0, 0, 0, 0};
    AM_ViewControl* made = viewMan->createControl("GraphicControl", &rect);
    ASSERT_NE(dynamic_cast<AM_ViewGraphicControl*>(made), nullptr);
    // rfind with position 0 can match only at the very start, so this checks the prefix alone and
    // leaves the rest of the made-up name open.
    EXPECT_EQ(std::string(made->getName()).rfind("GraphicControl ", 0), 0u);
    EXPECT_STREQ(made->getColourSlotName(0), "Background");
    EXPECT_STREQ(made->getGraphicSlotName(0), "GraphicControlBackground");
    EXPECT_STREQ(made->getGraphicSlotName(1), "EditImage");
    // This control was created but not added to a pane, so the test has to delete it.
    delete made;
    EXPECT_EQ(control->getEditedStack(), nullptr);
    // Index 1 is "normal" in the list of blend names, the mode a new control starts with.
    EXPECT_EQ(control->getBlendModeIndex(), 1);
    EXPECT_FLOAT_EQ(control->getWheelScale(), 1.0f);
}

TEST_F(GraphicStacks, TheSelectionDescriptorsHoldTheBoxOfTheSelectedImages)
{
    // The build must also work with no stack at all, and then with a stack whose images are
    // unselected. In both cases the box is empty, even though a and b already have places of their
    // own.
    control->buildSelectionProperties();
    EXPECT_FLOAT_EQ(control->getSelectionBox().w, 0.0f) << "nothing edited: an empty box";
    editTwoImages();
    control->buildSelectionProperties();
    EXPECT_FLOAT_EQ(control->getSelectionBox().x, 0.0f) << "nothing selected";
    a->setSelected(true);
    b->setSelected(true);
    control->buildSelectionProperties();
    // The box is the union of both images: left 100, right 200 + 40 = 240, so 140 wide; top 100,
    // bottom 150 for either image, so 50 high.
    const AM_Rect box = control->getSelectionBox();
    EXPECT_FLOAT_EQ(box.x, 100.0f);
    EXPECT_FLOAT_EQ(box.y, 100.0f);
    EXPECT_FLOAT_EQ(box.w, 140.0f);
    EXPECT_FLOAT_EQ(box.h, 50.0f);
    // The first four rows describe the box and "value" is a free number from 0 to 100. The reset
    // column is the default, which differs from the current value for w and h: 100 against 140 and
    // 50.
    struct Row
    {
        const char* name;
        float minimum, maximum, reset, value;
    };
    const Row rows[] = {{"x", -1000, 2000, 0, 100},
                        {"y", -1000, 2000, 0, 100},
                        {"w", 8, 2000, 100, 140},
                        {"h", 8, 2000, 100, 50},
                        {"value", 0, 100, 0, 0}};
    ASSERT_EQ(control->getSelectionPropertyCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
    {
        const AM_View_Property& d = control->selectionProperty(i);
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(d.name, rows[i].name);
        EXPECT_EQ(d.type, AM_PropertyType::kFloat);
        EXPECT_FLOAT_EQ(d.minimum, rows[i].minimum);
        EXPECT_FLOAT_EQ(d.maximum, rows[i].maximum);
        EXPECT_FLOAT_EQ(d.defaultValue, rows[i].reset);
        EXPECT_FLOAT_EQ(d.resolution, 1.0f);
        // The descriptor holds a pointer to the number and not a copy, so the value is read
        // through it. The cast is right only for kFloat, which was checked above.
        EXPECT_FLOAT_EQ(*static_cast<float*>(d.value), rows[i].value);
    }
}

TEST_F(GraphicStacks, ADeltaMovesEachTypeOfPropertyWithinItsRange)
{
    float f = 5.0f;
    int32_t n = 2;
    uint8_t on = 0;
    char text[8] = "abc";
    AM_View_Property fd{AM_PropertyType::kFloat, "f", nullptr, &f, 0, 10, 0, 0.5f};
    AM_View_Property nd{AM_PropertyType::kInteger, "n", nullptr, &n, 0, 6, 0, 1};
    AM_View_Property sd{AM_PropertyType::kYesNo, "s", nullptr, &on, 0, 1, 0, 1};
    AM_View_Property td{AM_PropertyType::kText, "t", nullptr, text, 0, 0, 0, 0, sizeof text};
    struct Case
    {
        AM_View_Property* d;
        float delta;
        float expected;
    };
    // The cases run in order on the same variables, so each starts where the last one for that
    // variable stopped. The delta counts steps of the resolution: 5 + 3 * 0.5 = 6.5. The integer
    // goes 2, 5, then 8 cut to 6, then 6 - 2.5 which ends at 4, then 0. A switch goes on for a
    // positive delta, off for a negative one, and stays off for zero.
    const Case cases[] = {{&fd, 3, 6.5f}, {&fd, 100, 10},  {&fd, -100, 0}, {&nd, 3, 5},
                          {&nd, 3, 6},    {&nd, -2.5f, 4}, {&nd, -40, 0},  {&sd, 1, 1},
                          {&sd, -1, 0},   {&sd, 0, 0},     {&sd, 0.5f, 1}};
    for (const Case& c : cases)
    {
        AM_ViewGraphicControl::applyPropertyDelta(*c.d, c.delta);
        const float got = c.d == &fd   ? f
                          : c.d == &nd ? static_cast<float>(n)
                                       : static_cast<float>(on);
        EXPECT_FLOAT_EQ(got, c.expected) << c.d->name << " by " << c.delta;
    }
    // Text has no range to step through, so a delta leaves the buffer as it was.
    AM_ViewGraphicControl::applyPropertyDelta(td, 5);
    EXPECT_STREQ(text, "abc");
}

TEST_F(GraphicStacks, DragsOnTheTopCellsMoveAndSizeTheSelectionWithoutCentring)
{
    // The selection is made and its descriptors built before the first press, since the cells
    // along the top stand for these descriptors.
    editTwoImages();
    a->setSelected(true);
    control->buildSelectionProperties();
    LogCapture log;
    // Five cells of 80 across the top 40 pixels: "w" is the third.
    EXPECT_TRUE(control->mouseDown({200, 20}, 0));
    EXPECT_TRUE(log.contains("DragProperty 2"));
    EXPECT_EQ(control->getDragMode(), AM_ViewGraphicControl::kDragSelectionProperty);
    // Distance upward counts as positive: from 20 to 15 is a delta of 5, so w goes from 50 to 55.
    // A drag on a cell leaves x alone, unlike the control-key resize, which also shifts the image.
    control->mouseDrag({200, 15}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->w, 55.0f) << "five pixels up widen by five";
    EXPECT_FLOAT_EQ(a->getBounds()->x, 100.0f) << "without moving";
    EXPECT_FLOAT_EQ(b->getBounds()->w, 40.0f) << "only the selection";

    EXPECT_TRUE(control->mouseDown({40, 0}, 0)) << "the first cell, top edge included";
    control->mouseDrag({40, -4}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->x, 104.0f) << "\"x\" moves by the upward distance";
    // The point 120 / 80 = 1.5 falls in cell 1, and a height of exactly 40 still belongs to the
    // top row. For "y" the sign is turned round, so 3 units down add 3 and the image moves with
    // the pointer.
    EXPECT_TRUE(control->mouseDown({120, 40}, 0));
    control->mouseDrag({120, 43}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->y, 103.0f) << "\"y\" follows the pointer down";
    EXPECT_TRUE(control->mouseDown({280, 20}, 0));
    control->mouseDrag({280, 22}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->h, 48.0f);
    // The cell for 399 is 399 / 80 = 4.98, so index 4, the last one. Ten units up give 10; the
    // long way down then runs into the descriptor's minimum and stops at 0.
    EXPECT_TRUE(control->mouseDown({399, 20}, 0));
    control->mouseDrag({399, 10}, 0);
    EXPECT_FLOAT_EQ(control->getRenderValue(), 10.0f) << "\"value\" takes the delta";
    control->mouseDrag({399, 500}, 0);
    EXPECT_FLOAT_EQ(control->getRenderValue(), 0.0f);
}

TEST_F(GraphicStacks, PlainControlAndShiftDragsMoveResizeAndResizeUniformly)
{
    editTwoImages();
    a->setSelected(true);
    // The point (200, 150) lies between the top and bottom rows of cells, so the press acts on the
    // selection itself and the modifier bits choose the mode.
    EXPECT_TRUE(control->mouseDown({200, 150}, 0));
    EXPECT_EQ(control->getDragMode(), AM_ViewGraphicControl::kDragMove);
    control->mouseDrag({210, 155}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->x, 110.0f);
    EXPECT_FLOAT_EQ(a->getBounds()->y, 105.0f);

    EXPECT_TRUE(control->mouseDown({200, 150}, kControl));
    EXPECT_EQ(control->getDragMode(), AM_ViewGraphicControl::kDragResize);
    // The drag passes no modifiers, yet it still resizes: the mode was fixed by the press. The
    // width goes from 50 to 56 and x from 110 to 110 - 6 / 2 = 107, which keeps the image's centre
    // in place.
    control->mouseDrag({206, 150}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->w, 56.0f) << "six to the right widen by six";
    EXPECT_FLOAT_EQ(a->getBounds()->x, 107.0f) << "and move three to the left";

    EXPECT_TRUE(control->mouseDown({200, 150}, kControl | kShift));
    EXPECT_EQ(control->getDragMode(), AM_ViewGraphicControl::kDragUniformResize);
    // Four units up add 4 to both sides: 56 becomes 60 and 50 becomes 54.
    control->mouseDrag({200, 146}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->w, 60.0f);
    EXPECT_FLOAT_EQ(a->getBounds()->h, 54.0f);

    *a->getBounds() = {0, 0, 12, 30};
    // Shrinking stops at 10 on either side: 12 - 5 would be 7 and 30 - 25 would be 5, and both end
    // at 10. The false asks for no centring; the last check of the test finds x still at 0 after
    // these calls.
    control->resizeSelection(-5, -25, false);
    EXPECT_FLOAT_EQ(a->getBounds()->w, 10.0f) << "a width of 12 shrinks by 2 only";
    EXPECT_FLOAT_EQ(a->getBounds()->h, 10.0f);
    control->resizeSelection(3, 0, false);
    EXPECT_FLOAT_EQ(a->getBounds()->w, 13.0f) << "growing is not bounded";

    // Ending the edit does not delete the stack, so image a can still be read. It is also still
    // selected, which shows that the drag stops for want of a stack and not for want of a
    // selection.
    control->editStack(nullptr);
    control->mouseDown({200, 150}, 0);
    control->mouseDrag({250, 150}, 0);
    EXPECT_FLOAT_EQ(a->getBounds()->x, 0.0f) << "without a stack nothing moves";
}

TEST_F(GraphicStacks, BottomCellsEditTheOneSelectedElementsOwnProperties)
{
    editTwoImages();
    SolidGraphic* red = graphic("Red", 0xFF0000FFu);
    a->setGraphic(red, nullptr);
    a->setSelected(true);
    // The number of element cells depends on what the image and its graphic list, so the test
    // takes the count from the control and works out the cell's place from it. Cell 1 is centred
    // at one and a half cell widths.
    const int32_t n = control->refreshElementProperties();
    ASSERT_GE(n, 3);
    EXPECT_STREQ(control->elementProperty(0).name, "Opacity");
    EXPECT_STREQ(control->elementProperty(1).name, "Blendmode");
    // The second cell of the bottom row, 260 to 300 high.
    const float cellX = 400.0f / static_cast<float>(n) * 1.5f;
    EXPECT_TRUE(control->mouseDown({cellX, 280}, 0));
    EXPECT_EQ(control->getDragMode(), AM_ViewGraphicControl::kDragElementProperty);
    // The image starts in mode 1, and a delta of 3 with whole steps leads to mode 4.
    control->mouseDrag({cellX, 277}, 0);
    EXPECT_EQ(a->getBlendMode(), 4) << "three pixels up add three steps";
    // The bottom row belongs to a single element. With a second one selected there is no one owner
    // for the values, so the count drops to 0 and the row goes.
    b->setSelected(true);
    EXPECT_EQ(control->refreshElementProperties(), 0) << "two selected: no element's cells";
}

TEST_F(GraphicStacks, AnElementListingMoreThanTheRecordsIsCutToThemAndLogged)
{
    // An element that fills just the records it was given but claims 150. The control has to limit
    // the count itself, since reading by the claimed number would run past the end of its array of
    // 100.
    class Crowded : public AM_View_StackImage
    {
    public:
        int32_t getPropertyDescriptors(AM_View_Property* d) override
        {
            for (int32_t i = 0; i < iView_PropertyInterface::kMaxDescriptors; ++i)
            {
                d[i] = AM_View_Property{};
                d[i].type = AM_PropertyType::kFloat;
                d[i].value = &value;
                d[i].maximum = 1;
            }
            return 150;
        }
        float value = 0;
    };
    stack = newStack();
    auto* crowded = new Crowded();
    // The root takes the element as a child, and it must be the one selected element, because
    // element properties are listed only for a selection of one.
    stack->getRoot()->addChild(crowded);
    control->editStack(stack);
    crowded->setSelected(true);
    LogCapture log;
    EXPECT_EQ(control->refreshElementProperties(), 100);
    EXPECT_TRUE(log.contains("lists 150 properties: the first 100 are shown")) << log.text();
}

TEST_F(GraphicStacks, ThePopupMakesStacksFoldersAndFiltersAndTheNodeViewFollows)
{
    // The node view is attached before any stack exists, so the later checks show that each change
    // of the edited stack reaches it without a new attach.
    control->setClientNodeView(nodes);
    control->mouseDown({200, 150}, kSecondary);
    EXPECT_TRUE(menus().lastMenu().has("New Stack"));
    EXPECT_FALSE(menus().lastMenu().has("New Folder")) << "no stack yet";
    EXPECT_FALSE(menus().lastMenu().has("Add New..."));

    LogCapture log;
    ASSERT_TRUE(choose(item(500), "New Stack"));
    EXPECT_TRUE(log.contains("creating new StackGraphic"));
    AM_View_StackGraphic* first = control->getEditedStack();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(viewMan->findGraphic(first->getName()), first) << "the stack joins the skin";
    ASSERT_NE(first->getRoot(), nullptr);
    EXPECT_TRUE(first->getRoot()->isFolder() && first->getRoot()->isOpen());
    EXPECT_EQ(nodes->getRootNode(), first->getRoot());

    ASSERT_TRUE(choose(item(501), "New Folder"));
    // A new layer goes in as the first child of the root, so firstChildElement gives the one just
    // made. The later blur and hsv checks depend on this too.
    AM_View_StackElement* made = first->getRoot()->firstChildElement();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isFolder() && made->isSelected());
    EXPECT_EQ(made->getController(), control);

    control->mouseDown({200, 150}, kSecondary);
    const auto& shown = menus().lastMenu();
    // The table of kinds holds empty names as well, which have no menu entry to look for.
    for (const AM_PropertyName& kind : stackFilterKinds)
    {
        if (kind[0])
        {
            EXPECT_TRUE(shown.has(kind)) << kind;
        }
    }
    EXPECT_TRUE(shown.has("Add Graphic"));
    bool ticked = false;
    // The stack's name can appear twice, here and in the list of graphics to add, so the command
    // is compared as well as the text. Both bits of the mask must be set; a plain non-zero test
    // would accept either one.
    for (size_t i = 1; i < shown.entries.size(); ++i)
        if (shown.entries[i].command == item(502) && shown.texts[i] == first->getName())
            ticked = (shown.entries[i].flags & 0x60000u) == 0x60000u;
    EXPECT_TRUE(ticked) << "the edited stack's entry is ticked";

    // The gamma entry is offered and its command is handled, hence the true result, but no layer
    // comes of it: the folder is still the root's only child.
    ASSERT_TRUE(choose(item(503), "gamma"));
    EXPECT_EQ(childNames(first->getRoot()), made->getName()) << "only blur and hsv make layers";
    ASSERT_TRUE(choose(item(503), "blur"));
    AM_View_StackElement* blur = first->getRoot()->firstChildElement();
    ASSERT_TRUE(blur && blur->isImage());
    EXPECT_EQ(std::string(blur->getName()).rfind("Blur ", 0), 0u) << blur->getName();
    // The static_cast depends on the isImage check just above. A filter layer is an ordinary image
    // element whose graphic is the filter, and that graphic is also in the skin under the layer's
    // name.
    EXPECT_NE(
        dynamic_cast<AM_View_StackBlur*>(static_cast<AM_View_StackImage*>(blur)->getGraphic()),
        nullptr);
    EXPECT_NE(viewMan->findGraphic(blur->getName()), nullptr);
    EXPECT_TRUE(blur->isSelected());
    EXPECT_FALSE(made->isSelected()) << "the new element is selected alone";
    ASSERT_TRUE(choose(item(503), "hsv"));
    EXPECT_NE(
        dynamic_cast<AM_View_StackHSV*>(
            static_cast<AM_View_StackImage*>(first->getRoot()->firstChildElement())->getGraphic()),
        nullptr);

    ASSERT_TRUE(choose(item(500), "New Stack"));
    AM_View_StackGraphic* second = control->getEditedStack();
    ASSERT_NE(second, first);
    EXPECT_EQ(nodes->getRootNode(), second->getRoot());
    ASSERT_TRUE(choose(item(502), first->getName()));
    EXPECT_EQ(control->getEditedStack(), first);
    EXPECT_EQ(nodes->getRootNode(), first->getRoot()) << "the node view shows the chosen stack";
}

TEST_F(GraphicStacks, AnAddedGraphicBecomesAnImageElementOrWithoutAStackTheEditImage)
{
    SolidGraphic* red = graphic("Red", 0xFF0000FFu, 30, 20);
    AM_MenuEntry entry;
    // The entry is built by hand in the form the menu uses: the graphic's pointer travels in the
    // data field as an integer, and the text is its name.
    entry.command = AM_menuCommand(1, AM_ViewGraphicControl::kAddGraphicCode);
    entry.data = reinterpret_cast<uintptr_t>(red);
    entry.text = "Red";
    LogCapture log;
    // With no stack to add to, the same command puts the graphic into the control's "EditImage"
    // slot.
    EXPECT_TRUE(control->handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry));
    EXPECT_TRUE(log.contains("setting EditGraphic: Red"));
    EXPECT_EQ(control->getGraphic(AM_ViewGraphicControl::kEditImageGraphic), red);

    editTwoImages();
    control->mouseDown({200, 150}, kSecondary);
    ASSERT_TRUE(menus().lastMenu().has("Red")) << "the skin's graphics are offered";
    EXPECT_TRUE(control->handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry));
    auto* added = dynamic_cast<AM_View_StackImage*>(stack->getRoot()->firstChildElement());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getGraphic(), red);
    // The new image takes the graphic's size of 30 by 20 and is centred in 400 by 300: (400 - 30)
    // / 2 = 185 and (300 - 20) / 2 = 140.
    EXPECT_FLOAT_EQ(added->getBounds()->x, 185.0f) << "centred in the control";
    EXPECT_FLOAT_EQ(added->getBounds()->y, 140.0f);
    EXPECT_TRUE(added->isSelected());
    EXPECT_TRUE(control->handleMenuCommand({}, AM_MenuType_ControlMenu, 0, &entry))
        << "nothing chosen";
}

// A skin reads back at most 256 elements of a stack: the menu adds no layer
// past them (no folder, no filter graphic, no graphic's image), and the
// stack it leaves is read back whole.
TEST_F(GraphicStacks, AStackAsLargeAsASkinReadsBackTakesNoMoreLayers)
{
    SolidGraphic* red = graphic("Red", 0xFF0000FFu);
    stack = newStack();
    // The loop adds 254 images. With the root that makes 255, so the folder chosen next is the
    // 256th element and the last one that fits.
    for (int i = 1; i < AM_View_StackGraphic::kMaxElements - 1; ++i)
        image(stack->getRoot(), "x");
    control->editStack(stack);
    ASSERT_TRUE(choose(item(501), "New Folder")) << "the 256th element";
    // The elements a stack writes, by their Bounds lines.
    auto countAll = [](AM_View_StackGraphic* of)
    {
        std::string lines;
        of->writeScriptLate(&lines);
        size_t count = 0;
        for (size_t at = lines.find("name='Bounds'"); at != std::string::npos;
             at = lines.find("name='Bounds'", at + 1))
            ++count;
        return count;
    };
    ASSERT_EQ(countAll(stack), 256u);
    const std::string before = childNames(stack->getRoot());
    // The counter is compared as well as the child names, because a blur graphic made for a layer
    // that is then refused would not show among the children.
    const int32_t graphicsBefore = AM_Graphic::graphicCounter();
    LogCapture log;
    // The refused commands still return true: they were handled, and the log tells why nothing was
    // added.
    ASSERT_TRUE(choose(item(501), "New Folder"));
    ASSERT_TRUE(choose(item(503), "blur"));
    AM_MenuEntry entry;
    entry.command = AM_menuCommand(1, AM_ViewGraphicControl::kAddGraphicCode);
    entry.data = reinterpret_cast<uintptr_t>(red);
    EXPECT_TRUE(control->handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &entry));
    EXPECT_EQ(childNames(stack->getRoot()), before);
    EXPECT_EQ(AM_Graphic::graphicCounter(), graphicsBefore) << "no blur graphic joins the skin";
    EXPECT_TRUE(log.contains("has no room for another layer")) << log.text();

    AM_ViewMan again;
    AM_View_StackGraphic* back = readBack(*viewMan, again, stack->getName());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(countAll(back), 256u) << "every layer is read back";
}

TEST_F(GraphicStacks, TheEditMenuAttachesANodeViewFromTheListOfNodeViews)
{
    editTwoImages();
    control->buildContextMenu({10, 10}, true);
    const auto& shown = menus().lastMenu();
    EXPECT_EQ(shown.context, AM_MenuType_EditMenu);
    ASSERT_TRUE(shown.has("Attach NodeView"));
    const int32_t index = shown.find(nodes->getName());
    // The index must be above 0, since entry 0 counts as no choice, and the same check rules out a
    // negative result for a name not found before it is used as a subscript.
    ASSERT_GT(index, 0);
    EXPECT_EQ(shown.entries[static_cast<size_t>(index)].command, AM_EditMenuCmd_Object);
    LogCapture log;
    EXPECT_TRUE(control->handleMenuCommand({}, AM_MenuType_EditMenu, index,
                                           &shown.entries[static_cast<size_t>(index)]));
    EXPECT_TRUE(log.contains("Yay! clientNodeView"));
    EXPECT_EQ(control->getClientNodeView(), nodes);
    EXPECT_EQ(nodes->getRootNode(), stack->getRoot());
    // The menu is built again because the tick is set when the entries are made; the menu fetched
    // earlier was built before the node view was attached.
    control->buildContextMenu({10, 10}, true);
    const auto& again = menus().lastMenu();
    EXPECT_EQ(again.flagsOf(nodes->getName()) & 0x40000u, 0x40000u) << "the attached one ticked";
}

TEST_F(GraphicStacks, BlendModeIsReadByNameOrNumberAndOnlyAValidModeIsWritten)
{
    struct Case
    {
        const char* text;
        int32_t index;
    };
    // The order matters: "13" follows "erase" and "99999999999" follows "screen", so a bad text is
    // seen to return the mode to normal instead of keeping the last one. Numbers run from 0 to 12,
    // a number with letters after it is refused, and one too large for 32 bits does not wrap round
    // into the range.
    const Case cases[] = {{"multiply", 2}, {"7", 7},      {"0", 0},           {"erase", 12},
                          {"13", 1},       {"soft", 1},   {"2x", 1},          {"-1", 1},
                          {"", 1},         {"screen", 3}, {"99999999999", 1}, {"normal", 1}};
    LogCapture log;
    for (const Case& c : cases)
    {
        control->setProperty("blendMode", 0, c.text);
        EXPECT_EQ(control->getBlendModeIndex(), c.index) << "'" << c.text << "'";
    }
    EXPECT_TRUE(log.contains("blendMode 'soft' is no blend mode; it is normal")) << log.text();
    std::string out;
    control->outputControl(&out);
    EXPECT_NE(out.find("name='blendMode' id='0' value='normal'"), std::string::npos) << out;
    control->setProperty("blendMode", 0, "screen");
    out.clear();
    control->outputControl(&out);
    EXPECT_NE(out.find("\nPROPERTY control='" + std::string(control->getName()) +
                       "' name='blendMode' id='0' value='screen'"),
              std::string::npos)
        << out;
    // The name "selected" is index 0, the one valid mode left out of the script. Normal, index 1,
    // is written although a control starts with it.
    control->setProperty("blendMode", 0, "selected");
    out.clear();
    control->outputControl(&out);
    EXPECT_EQ(out.find("blendMode"), std::string::npos) << "index 0 is not written";
}

TEST_F(GraphicStacks, ClientNodeViewIsWrittenByNameAndReadBackOrLoggedWhenMissing)
{
    // The name is set by hand so that the text expected in the script is known.
    nodes->setName("Layers");
    std::string out;
    control->outputProperties(&out);
    EXPECT_EQ(out.find("clientNodeView"), std::string::npos) << "none attached";
    control->setProperty("clientNodeView", 1, "Layers");
    EXPECT_EQ(control->getClientNodeView(), nodes);
    control->outputProperties(&out);
    EXPECT_NE(out.find("\nPROPERTY control='" + std::string(control->getName()) +
                       "' name='clientNodeView' id='1' value='Layers'"),
              std::string::npos)
        << out;
    LogCapture log;
    // A name that is not found also drops the node view attached before, so the control does not
    // go on driving a view the skin no longer names.
    control->setProperty("clientNodeView", 1, "Nowhere");
    EXPECT_TRUE(log.contains("WOOOPS... " + std::string(control->getName()) +
                             " wants clientNodeView Nowhere, but it doesn't exist..."))
        << log.text();
    EXPECT_EQ(control->getClientNodeView(), nullptr);
    control->setProperty("clientNodeView", 1, control->getName());
    EXPECT_EQ(control->getClientNodeView(), nullptr) << "a control of another type is no node view";
}

TEST_F(GraphicStacks, ANodeViewThatGoesIsDetachedAndAControlThatGoesIsForgotten)
{
    editTwoImages();
    control->setClientNodeView(nodes);
    // The node view is unlinked from its pane and then deleted. The control must have let go of
    // its pointer by then, because the next command, New Stack, would tell an attached view about
    // the new root.
    nodes->unlink();
    delete nodes;
    nodes = nullptr;
    EXPECT_EQ(control->getClientNodeView(), nullptr);
    ASSERT_TRUE(choose(item(500), "New Stack")) << "no node view to tell any more";

    auto* view = &add<AM_View_NodeView>({0, 0, 240, 225});
    // New Stack has moved the control to another stack, so it is sent back to the first one. Only
    // then do a and b report to it, as the controller check below needs.
    control->editStack(stack);
    control->setClientNodeView(view);
    EXPECT_EQ(a->getController(), control);
    control->unlink();
    delete control;
    control = nullptr;
    EXPECT_EQ(a->getController(), nullptr) << "the elements report to nobody";
    EXPECT_EQ(view->getRootNode(), nullptr);
    // Hiding an element is a change its controller would be told about. With the control deleted,
    // a pointer left in the element would be used here after its object is gone.
    a->setHidden(true);
}

uint32_t pixel(const AM_AGG_Context& c, int x, int y)
{
    // The bytes lie in memory as blue, green, red, alpha and are put together as 0xRRGGBBAA, so a
    // result compares with the colour constants as written. The stride counts pixels here, not
    // bytes. Neither x nor y is checked, so the caller must stay within the picture.
    const uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
    return static_cast<uint32_t>(p[2]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[0]) << 8 | p[3];
}

TEST_F(GraphicStacks, TheStackIsRenderedUnderTheCellsOfTheSelection)
{
    giveBackground();
    editTwoImages();
    SolidGraphic* red = graphic("Red", 0xFF0000FFu);
    SolidGraphic* blue = graphic("Blue", 0x0000FFFFu);
    a->setGraphic(red, nullptr);
    b->setGraphic(blue, nullptr);
    a->setSelected(true);
    // This context keeps the texts drawn into it, so the labels can be checked by content and not
    // by their pixels. The font folder is set before drawing because the cells draw text.
    RecordingTextContext context(400, 300);
    context.setFontFolder(fonts.path);
    context.clear();
    LogCapture log;
    control->draw(&context);
    // The first two points are the middles of a and b, and the third lies outside both, between
    // the rows of cells.
    EXPECT_EQ(pixel(context, 125, 125), 0xFF0000FFu);
    EXPECT_EQ(pixel(context, 220, 135), 0x0000FFFFu);
    EXPECT_EQ(pixel(context, 300, 200) & 0xFFFFFF00u, 0x20304000u) << "the background colour";
    char hundred[32] = {};
    char fifty[32] = {};
    // The expected numbers go through the same formatter as the library's own texts, so the test
    // does not fix the count of decimals. 100 is both x and y of the selected image and 50 both
    // its w and h.
    AM_STD::sprintv(hundred, "%f", 100.0);
    AM_STD::sprintv(fifty, "%f", 50.0);
    for (const char* text : std::initializer_list<const char*>{
             "x", "y", "w", "h", "value", hundred, fifty, "Opacity", "Blendmode", "normal", "Red"})
        EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), text), context.drawn.end())
            << text;
    EXPECT_TRUE(log.contains("GraphicControl::draw took"));
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/graphic_stack.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
}

// At an editor scale above 100 % the stack is rendered in device pixels, as
// sharp as the editor paints: its picture is not made at 100 % and then
// stretched, which smeared every edge over two pixels.
TEST_F(GraphicStacks, AtEveryEditorScaleTheStackIsAsSharpAsTheEditor)
{
    giveBackground();
    // Away from the editor's corner: the stack is shown in the control.
    control->setRectDirect({40, 20, 400, 300});
    // The rectangle was set directly, so the control is told of the change by this call before it
    // is edited or drawn.
    control->boundsChanged();
    editTwoImages();
    a->setGraphic(graphic("Red", 0xFF0000FFu), nullptr);
    // Scale 2 before the first picture, then 1.5 for one already made.
    for (const float scale : {2.0f, 1.5f, 1.0f})
    {
        SCOPED_TRACE(scale);
        // The manager's scale and the context's scale are set to the same value each time. The
        // offscreen picture is kept between draws, so the second and third rounds show that it is
        // made anew when the scale changes.
        viewMan->setScale(scale);
        RecordingTextContext context(static_cast<int>(440 * scale), static_cast<int>(320 * scale));
        context.setFontFolder(fonts.path);
        context.setScale(scale);
        context.clear();
        control->draw(&context);
        ASSERT_NE(control->getOffscreen(), nullptr);
        EXPECT_EQ(control->getOffscreen()->getWidth(), static_cast<int>(400 * scale));
        EXPECT_EQ(control->getOffscreen()->getHeight(), static_cast<int>(300 * scale));
        // Image a covers x and y from 100 to 150 of the control.
        const auto device = [scale](float v) { return static_cast<int>(v * scale); };
        // The control's corner is at (40, 20), so image a runs from 140 to 190 across and starts
        // at 120. At scale 1.5 these are 210, 285 and 180, whole pixels, so a sharp edge falls
        // exactly between two of them.
        const int left = device(140);
        const int right = device(190);
        const int top = device(120);
        const int row = device(145);
        const uint32_t plain = pixel(context, device(340), device(220));
        EXPECT_EQ(plain & 0xFFFFFF00u, 0x20304000u);
        // The pixel just outside must equal the plain background exactly and the one just inside
        // must be pure red. An edge blended over two pixels would fail one of the two.
        EXPECT_EQ(pixel(context, left - 1, row), plain);
        EXPECT_EQ(pixel(context, left, row), 0xFF0000FFu);
        EXPECT_EQ(pixel(context, right - 1, row), 0xFF0000FFu);
        EXPECT_EQ(pixel(context, right, row), plain);
        EXPECT_EQ(pixel(context, left + 4, top - 1), plain);
        EXPECT_EQ(pixel(context, left + 4, top), 0xFF0000FFu);
        if (scale == 2.0f)
        {
            EXPECT_TRUE(
                qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/graphic_stack_scale_2.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
        }
    }
}

// A control of odd size at 150 % ends within a device pixel (401 units are
// 601.5 pixels): its picture of the 601 whole pixels is shown one picture
// pixel on one window pixel, not stretched over the half pixel more, and
// the stack in it keeps its edges as sharp as at an even size, also those
// of an image in a folder, which has a layer of its own.
TEST_F(GraphicStacks, AtOneAndAHalfAnOddSizedControlShowsItsPictureUnstretched)
{
    giveBackground();
    control->setRectDirect({40, 20, 401, 301});
    control->boundsChanged();
    stack = newStack();
    a = image(folder(stack->getRoot(), "Inner"), "a", {100, 100, 50, 50});
    a->setGraphic(graphic("Red", 0xFF0000FFu), nullptr);
    control->editStack(stack);
    const float scale = 1.5f;
    viewMan->setScale(scale);
    RecordingTextContext context(static_cast<int>(460 * scale), static_cast<int>(340 * scale));
    context.setFontFolder(fonts.path);
    context.setScale(scale);
    context.clear();
    control->draw(&context);
    const AM_AGG_Context* picture = control->getOffscreen();
    ASSERT_NE(picture, nullptr);
    // 401 * 1.5 = 601.5 and 301 * 1.5 = 451.5, and the picture takes the whole pixels only: 601 by
    // 451.
    EXPECT_EQ(picture->getWidth(), 601);
    EXPECT_EQ(picture->getHeight(), 451);
    // Between the rows of property cells (40 units high, 60 pixels).
    EXPECT_EQ(qxr_test::pixelsUnlikePicture(context, *picture, 60, 30, 60, 451 - 60), 0);
    // Image a covers x and y from 100 to 150 of the control: device pixels
    // 210 to 285 across, 180 down.
    const uint32_t plain = pixel(context, 600, 330);
    EXPECT_EQ(plain & 0xFFFFFF00u, 0x20304000u);
    // The left edge is 60 + 100 * 1.5 = 210 and the right edge 60 + 150 * 1.5 = 285, so 284 is the
    // last red column. The top is 30 + 150 = 180. Row 250 lies within the image's height.
    EXPECT_EQ(pixel(context, 209, 250), plain);
    EXPECT_EQ(pixel(context, 210, 250), 0xFF0000FFu);
    EXPECT_EQ(pixel(context, 284, 250), 0xFF0000FFu);
    EXPECT_EQ(pixel(context, 285, 250), plain);
    EXPECT_EQ(pixel(context, 220, 179), plain);
    EXPECT_EQ(pixel(context, 220, 180), 0xFF0000FFu);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/graphic_stack_odd_150.png",
                                   context.getPixels(), context.getWidth(), context.getHeight()));
}

// The "Add Graphic" menu lists the skin's stacks too: a stack that shows
// the edited one, or that stack itself, would paint itself without end.
TEST_F(GraphicStacks, AStackIsNotAddedToAStackItShows)
{
    editTwoImages();
    AM_View_StackGraphic* outer = newStack();
    // The outer stack now shows the edited one. Adding outer to it would close a ring of two,
    // which a check for the stack itself alone would miss.
    image(outer->getRoot(), "inner")->setGraphic(stack, nullptr);
    AM_View_StackGraphic* other = newStack();
    // Finds the entry by the graphic's pointer in its data, so the choice does not depend on the
    // text, and sends it through the same dispatch as a real choice.
    auto add = [this](AM_Graphic* graphic)
    {
        control->mouseDown({200, 150}, kSecondary);
        const qxr_test::MenuViewMan::Shown& shown = menus().lastMenu();
        for (size_t i = 1; i < shown.entries.size(); ++i)
            if (shown.entries[i].command ==
                    AM_menuCommand(1, AM_ViewGraphicControl::kAddGraphicCode) &&
                shown.entries[i].data == reinterpret_cast<uintptr_t>(graphic))
                return menus().dispatchMenuEntry(control, {}, shown.context,
                                                 static_cast<int32_t>(i), &shown.entries[i]);
        ADD_FAILURE() << "no entry " << graphic->getName();
        return false;
    };
    for (AM_View_StackGraphic* refused : {stack, outer})
    {
        LogCapture log;
        ASSERT_TRUE(add(refused));
        EXPECT_TRUE(log.contains(std::string(refused->getName()) + " is not added to stack"))
            << log.text();
        EXPECT_EQ(childNames(stack->getRoot()), "a b");
    }
    // A stack with no link back to the edited one is taken like any other graphic and goes in
    // front of a and b.
    ASSERT_TRUE(add(other));
    EXPECT_EQ(childNames(stack->getRoot()), std::string(other->getName()) + " a b");

    // A skin may hold such a stack: it is painted without its inner copy.
    static_cast<AM_View_StackImage*>(a)->setGraphic(stack, nullptr);
    RecordingTextContext context(400, 300);
    context.setFontFolder(fonts.path);
    LogCapture log;
    // The ring was made by setGraphic, which the menu's refusal does not cover, so drawing needs a
    // guard of its own. The call must return, and it logs the layer it leaves out.
    control->draw(&context);
    EXPECT_TRUE(log.contains("shows itself")) << log.text();
}

// A skin may name a stack without elements: its first layer goes into an
// open root folder made for it, which the node view lists, and what is
// added then is written and read back whole.
TEST_F(GraphicStacks, AStackWithoutElementsGetsARootFolderForItsFirstLayer)
{
    control->setClientNodeView(nodes);
    auto* empty = new AM_View_StackGraphic(viewMan.get(), 0);
    viewMan->addGraphic(empty);
    control->editStack(empty);
    ASSERT_TRUE(choose(item(503), "blur"));
    AM_View_StackElement* root = empty->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isFolder() && root->isOpen());
    // The root did not exist when the stack was put under edit, so the node view had nothing to
    // show. Making the root has to tell the view as well.
    EXPECT_EQ(nodes->getRootNode(), root);
    ASSERT_TRUE(choose(item(501), "New Folder"));
    // The two rows are the blur layer and the folder; the root itself is not counted.
    EXPECT_EQ(nodes->countRows(), 2);

    AM_ViewMan again;
    AM_View_StackGraphic* back = readBack(*viewMan, again, empty->getName());
    ASSERT_NE(back, nullptr);
    std::string written;
    empty->writeScriptLate(&written);
    std::string read;
    // Comparing the whole text of both scripts covers names, bounds, order and nesting together,
    // without naming each property.
    back->writeScriptLate(&read);
    EXPECT_EQ(read, written);
}

TEST_F(GraphicStacks, TheWheelStepsACellOrTheScale)
{
    editTwoImages();
    a->setSelected(true);
    LogCapture log;
    control->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(control->getWheelScale(), 1.1f);
    EXPECT_TRUE(log.contains("scale: 1.1"));
    // Even at a step of 0.1 it takes 39 turns from 1.1 up to 5 and 49 from there down to 0.1, so
    // sixty turns reach the limit both ways and the rest show that the scale stays there.
    for (int i = 0; i < 60; ++i)
        control->mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(control->getWheelScale(), 5.0f);
    for (int i = 0; i < 60; ++i)
        control->mouseWheel(-1, 0);
    EXPECT_FLOAT_EQ(control->getWheelScale(), 0.1f);
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives
    // an empty string, which the caller checks for.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stack editor as a skin script sets it up: the properties resolve
// through the script reader, are written back and read again.
TEST(GraphicStackScripts, TheStackEditorsPropertiesSurviveAWriteAndARead)
{
    // This test has no fixture, so it installs the control types itself before a view manager
    // registers them.
    AM_View_Controls::install();
    const std::string seed =
        readFile(std::string(QXR_TEST_DATA_DIR) + "/../fuzz/corpus/fuzz_stack_editor/stack_editor");
    ASSERT_FALSE(seed.empty());
    std::string written;
    // The first round reads the seed, the second reads what the first one wrote, each with a new
    // view manager. A property lost in writing therefore fails in the second round.
    for (int round = 0; round < 2; ++round)
    {
        AM_ViewMan viewMan;
        viewMan.registerControls();
        viewMan.setUpTopControl({0, 0, 1200, 600});
        const std::string& text = round == 0 ? seed : written;
        viewMan.parseSetup(text.c_str(), static_cast<int32_t>(text.size()), true);
        auto* editor = dynamic_cast<AM_ViewGraphicControl*>(
            viewMan.getRootPane()->findDescendant("Stack editor"));
        ASSERT_NE(editor, nullptr) << round;
        EXPECT_EQ(editor->getBlendModeIndex(), 2) << round;
        ASSERT_NE(editor->getClientNodeView(), nullptr) << round;
        EXPECT_STREQ(editor->getClientNodeView()->getName(), "Layers");
        auto* stack = dynamic_cast<AM_View_StackGraphic*>(viewMan.findGraphic("Back"));
        ASSERT_NE(stack, nullptr);
        // The test chooses the edited stack itself in each round and then checks that the node
        // view found by name from the script shows its root.
        editor->editStack(stack);
        EXPECT_EQ(editor->getClientNodeView()->getRootNode(), stack->getRoot());
        EXPECT_EQ(editor->getClientNodeView()->countRows(), 1) << "Lights, closed";
        // In the second round the script being read is this very string, so it may be emptied only
        // after parseSetup has finished with it.
        written.clear();
        viewMan.writeSetup(written);
        EXPECT_NE(written.find("name='blendMode' id='0' value='multiply'"), std::string::npos);
        EXPECT_NE(written.find("name='clientNodeView' id='1' value='Layers'"), std::string::npos)
            << written;
    }
}

TEST_F(GraphicStacks, HiddenLayersAndNamesWithQuotesOrCommentMarksReadBackAsSaved)
{
    SolidGraphic* red = graphic("Red", 0xFF0000FFu);
    stack = newStack();
    // The name holds the marks the script's own syntax uses: a quote, a double slash, a colon and
    // an equals sign. The doubled backslash makes the last part the four characters \x27, which
    // must come back as typed and not turn into a quote.
    const std::string typed = "Joe's //top: a=b \\x27";
    AM_View_StackFolder* lights = folder(stack->getRoot(), "lights");
    lights->setName(typed.c_str());
    AM_View_StackImage* glow = image(lights, "Red");
    glow->setGraphic(red, nullptr);
    image(stack->getRoot(), "shown");
    // The view is attached before the stack is edited, so its rows are there when the presses
    // below hide the layers by way of the node view and not by setHidden.
    control->setClientNodeView(nodes);
    control->editStack(stack);
    // The eyes of the folder (row 0) and of the image in it (row 1).
    for (float y : {34.0f, 74.0f})
    {
        nodes->mouseDown({10.0f, y}, 0);
        nodes->mouseUp({10.0f, y}, 0);
    }
    ASSERT_TRUE(lights->isHidden() && glow->isHidden());

    AM_ViewMan again;
    AM_View_StackGraphic* back = readBack(*viewMan, again, stack->getName());
    ASSERT_NE(back, nullptr);
    AM_View_StackElement* folderBack = back->getRoot()->firstChildElement();
    ASSERT_NE(folderBack, nullptr);
    EXPECT_EQ(std::string(folderBack->getName()), typed);
    EXPECT_TRUE(folderBack->isHidden());
    AM_View_StackElement* imageBack = folderBack->firstChildElement();
    ASSERT_NE(imageBack, nullptr) << "the image found its folder by the name";
    EXPECT_STREQ(imageBack->getName(), "Red");
    EXPECT_TRUE(imageBack->isHidden());
    // The image beside the folder was not hidden and must read back as shown, so the hidden state
    // stays with the elements it was saved for.
    ASSERT_NE(folderBack->nextElement(), nullptr);
    EXPECT_FALSE(folderBack->nextElement()->isHidden());
    std::string written;
    stack->writeScriptLate(&written);
    std::string read;
    back->writeScriptLate(&read);
    EXPECT_EQ(read, written);
}

} // namespace
