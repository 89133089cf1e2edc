// Layout containers: the stack's sizing and placement, the line flow's
// lines one by one and in pairs, nested layouts, the spacer's line, the
// properties read from skin scripts and the lazy dirty flag.
#include "AM_View/AM_Layout.h"
#include "AM_View/EditorRig.h"
#include "AM_View/SkinRig.h"
#include "AM_View/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace AM_Layout;

// A plain control with a resize policy.
class Box : public AM_ViewControl, public ResizeSetable
{
public:
    // The policies start as the base class sets them; flexible() below is what turns an axis
    // flexible.
    Box(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "Box"; }
};

// The controls are made on the heap and handed to their parent through addChild; the tests keep
// references and delete none of them. Rectangles share one coordinate space and are not relative
// to the parent: a stack at (20, 30) puts its first child at x 20, not at 0.
class Layouts : public qxr_test::EditorRig
{
protected:
    // The order matters: the base set-up comes first, then the editor is opened, and only then is
    // there a root pane to point at.
    void SetUp() override
    {
        EditorRig::SetUp();
        open();
        pane = &rootPane();
    }
    // T needs a constructor taking the view manager and a rectangle. Children join their parent in
    // the order of these calls, and a stack places them in that same order.
    template <typename T>
    T& add(AM_ViewControl& parent, const AM_Rect& rect)
    {
        auto* control = new T(&viewMan(), rect);
        parent.addChild(control, kAllLayers, false);
        return *control;
    }
    // Boxes start at the origin, so a position other than 0 shows that a layout has moved them.
    Box& box(AM_ViewControl& parent, float w, float h) { return add<Box>(parent, {0, 0, w, h}); }
    // Makes one axis flexible and returns the same box, so calls can be nested to make both axes
    // flexible with a weight for each. The size the box was created with no longer counts along a
    // flexible axis; the layout replaces it.
    static Box& flexible(Box& b, float weight, bool vertical = true)
    {
        if (vertical)
        {
            b.setResizeTypeV(Value::kFlexible);
            b.setWeightV(weight);
        }
        else
        {
            b.setResizeTypeH(Value::kFlexible);
            b.setWeightH(weight);
        }
        return b;
    }
    // Runs the layout pass directly, without painting, so that a test sees the effect of this one
    // pass.
    static void lay(Base& layout) { layout.performLayout(nullptr, {}); }

    qxr_test::TestPane* pane = nullptr;
};

TEST_F(Layouts, AStackSharesTheFreeHeightByWeightAndPlacesItsChildren)
{
    auto& stack = add<Stack>(*pane, {0, 0, 100, 200});
    stack.setMargins(10, 10);
    stack.setSpacing(5);
    Box& fixed = box(stack, 30, 40);
    Box& heavy = flexible(box(stack, 30, 1), 100);
    Box& light = flexible(box(stack, 30, 1), 50);
    stack.setFitToContent(true);
    // Of the height of 200, the margins take 20, the two gaps 10 and the fixed box 40, which
    // leaves 130 to share. Weights of 100 and 50 give 86.67 and 43.33; the light box gets the
    // whole part, 43, and the heavy one what is left, 87, so no unit is lost to rounding.
    lay(stack);
    EXPECT_FLOAT_EQ(fixed.getRect()->h, 40);
    EXPECT_FLOAT_EQ(heavy.getRect()->h, 87) << "the remainder goes to the heaviest";
    EXPECT_FLOAT_EQ(light.getRect()->h, 43);
    // Each child starts where the one before it ends plus the spacing: 10, then 10 + 40 + 5 = 55,
    // then 55 + 87 + 5 = 147. The last one ends at 147 + 43 = 190.
    EXPECT_FLOAT_EQ(fixed.getRect()->y, 10);
    EXPECT_FLOAT_EQ(heavy.getRect()->y, 55);
    EXPECT_FLOAT_EQ(light.getRect()->y, 147);
    EXPECT_FLOAT_EQ(stack.getRect()->h, 200) << "the returned end is 190 + 10";
    // A finished pass clears the flag; if it stayed set, the stack would be laid out again at its
    // next paint.
    EXPECT_FALSE(stack.isLayoutDirty());
}

TEST_F(Layouts, AStackTooSmallForItsChildrenGivesNoNegativeSizes)
{
    // 15 x 50 with margins of 10: 10 short of the fixed children along the
    // axis, 5 short across it.
    auto& stack = add<Stack>(*pane, {0, 0, 15, 50});
    stack.setMargins(10, 10);
    Box& fixed = box(stack, 5, 20);
    // The inner call makes the box flexible in height, the outer one in width, so both shortages
    // reach the same child.
    Box& squeezed = flexible(flexible(box(stack, 5, 1), 100), 100, false);
    Box& later = box(stack, 5, 20);
    lay(stack);
    // The free height is 50 - 20 - 40 = -10 and the free width 15 - 20 = -5. Both are held at 0,
    // because a negative height would pull the next child up over the fixed one.
    EXPECT_FLOAT_EQ(squeezed.getRect()->h, 0);
    EXPECT_FLOAT_EQ(squeezed.getRect()->w, 0);
    EXPECT_FLOAT_EQ(later.getRect()->y, fixed.getRect()->y + 20) << "no overlap";
}

TEST_F(Layouts, OnEqualWeightsTheLaterChildTakesTheRemainder)
{
    auto& stack = add<Stack>(*pane, {0, 0, 100, 101});
    Box& first = flexible(box(stack, 10, 1), 100);
    Box& second = flexible(box(stack, 10, 1), 100);
    // The height of 101 gives each child 50.5, cut to 50, and one unit is left over. With no
    // heaviest child to take it, the last of the equals does, so the result depends on the order
    // of the children.
    lay(stack);
    EXPECT_FLOAT_EQ(first.getRect()->h, 50);
    EXPECT_FLOAT_EQ(second.getRect()->h, 51);
}

TEST_F(Layouts, WeightsOutsideTheirRangeInAScriptShareAsTheNearestWeight)
{
    // A hand-written script may give weights the skin editor never offers;
    // weights of 0 gave every flexible child a height that is no number.
    struct Case
    {
        const char* first;
        const char* second;
        float firstHeight;
    };
    // The height of 101 is picked to make the lower limit visible: a weight raised to 1 against
    // 100 gets 101 * 1 / 101 = 1. Equal weights give 50 and 51, which shows that 5000 counts no
    // more than 1000; taken as it stands, it would get about 84. A weight that is no number is
    // treated like one that is too low.
    for (const Case& c : {Case{"0", "0", 50}, Case{"-100", "100", 1}, Case{"5000", "1000", 50},
                          Case{"nan", "100", 1}})
    {
        // Stacks serve as the children here because the weights have to arrive as property text,
        // the way a script gives them, and not through setWeightV.
        auto& stack = add<Stack>(*pane, {0, 0, 100, 101});
        auto& first = add<Stack>(stack, {0, 0, 10, 1});
        auto& second = add<Stack>(stack, {0, 0, 10, 1});
        for (auto [child, weight] : {std::pair{&first, c.first}, std::pair{&second, c.second}})
        {
            child->setProperty("Resize Type V", 0, "Flexible");
            child->setProperty("Weight V", 0, weight);
        }
        lay(stack);
        EXPECT_FLOAT_EQ(first.getRect()->h, c.firstHeight) << c.first << " " << c.second;
        // The sum is checked as well, so that neither a lost remainder nor a height that is no
        // number in the second child goes unnoticed.
        EXPECT_FLOAT_EQ(first.getRect()->h + second.getRect()->h, 101)
            << c.first << " " << c.second;
    }
}

TEST_F(Layouts, CrossAxisAlignmentRoundsHalvesAwayFromZero)
{
    struct Case
    {
        uint32_t align;
        float width;
        float x;
    };
    // Margins of 4 leave 92 of the width of 100. A box 10 wide starts at 4, at 4 + (92 - 10) / 2 =
    // 45, or at 4 + 92 - 10 = 86. The box of width 11 has the half to round and lands on 45 too.
    const Case cases[] = {{Value::kMin, 10, 4},
                          {Value::kCenter, 10, 45},
                          {Value::kCenter, 11, 45},
                          {Value::kMax, 10, 86}};
    for (const Case& c : cases)
    {
        auto& stack = add<Stack>(*pane, {0, 0, 100, 50});
        stack.setMargins(4, 0);
        stack.setAlign(c.align);
        Box& child = box(stack, c.width, 10);
        lay(stack);
        // (92 − 11) / 2 = 40.5 becomes 41, not 40.
        EXPECT_FLOAT_EQ(child.getRect()->x, c.x) << c.align << " " << c.width;
    }
}

TEST_F(Layouts, AHorizontalStackSharesWidthsAndStretchesCrossFlexibleChildren)
{
    auto& stack = add<Stack>(*pane, {20, 30, 200, 40});
    stack.setOrientation(Value::kHorizontal);
    stack.setSpacing(10);
    Box& fixed = box(stack, 50, 10);
    Box& wide = flexible(box(stack, 1, 10), 100, false);
    wide.setResizeTypeV(Value::kFlexible);
    // Along the axis 200 - 50 - 10 = 140 is left for the wide box, which starts at 20 + 50 + 10 =
    // 80. Across it the fixed box keeps its height and is centred, 30 + (40 - 10) / 2 = 45, while
    // the box flexible in height fills the full 40 from the stack's top edge.
    lay(stack);
    EXPECT_EQ(*fixed.getRect(), (AM_Rect{20, 45, 50, 10}));
    EXPECT_EQ(*wide.getRect(), (AM_Rect{80, 30, 140, 40}));
}

// One pass goes one level deep: a stack places a nested container and leaves that container's own
// children for later. The flag on the inner stack is what makes sure the second pass happens.
TEST_F(Layouts, NestedLayoutsAreFlaggedByTheParentsPlacement)
{
    auto& outer = add<Stack>(*pane, {0, 0, 100, 100});
    auto& inner = add<Stack>(outer, {0, 0, 100, 50});
    box(inner, 10, 10);
    lay(outer);
    EXPECT_TRUE(inner.isLayoutDirty()) << "placed by the outer stack, laid out at its paint";
    lay(inner);
    EXPECT_FALSE(inner.isLayoutDirty());
    // Invalidating goes down the tree too, so a change to the outer stack also renews the nested
    // one.
    outer.invalidateLayout();
    EXPECT_TRUE(inner.isLayoutDirty());
    EXPECT_TRUE(outer.isLayoutDirty());
}

TEST_F(Layouts, HiddenChildrenAndHiddenContainersAreLeftOut)
{
    auto& stack = add<Stack>(*pane, {0, 0, 100, 100});
    Box& shown = box(stack, 10, 10);
    Box& hidden = box(stack, 10, 10);
    // The flag is added to the ones already set, so that hiding the box changes nothing else about
    // its state.
    hidden.setStateFlags(hidden.getStateFlags() | AM_ControlState::kHidden);
    Box& last = box(stack, 10, 10);
    EXPECT_EQ(stack.countVisibleChildren(), 2u);
    lay(stack);
    EXPECT_FLOAT_EQ(shown.getRect()->y, 0);
    // The last box follows directly on the first at 10; a hidden child that still took room would
    // push it to 20.
    EXPECT_FLOAT_EQ(last.getRect()->y, 10);
    stack.setShown(false);
    EXPECT_FALSE(stack.isVisible(false));
}

TEST_F(Layouts, ALineFlowWrapsItemsIntoLines)
{
    // The height of 5 is only a starting value: the flow keeps its width and sets its height from
    // the lines it needs.
    auto& flow = add<LineFlow>(*pane, {0, 0, 100, 5});
    flow.setItemSpacing(5);
    flow.setAlignLine(Value::kMin);
    flow.setAlignItem(Value::kMin);
    std::vector<Box*> items;
    items.reserve(4);
    for (int i = 0; i < 4; ++i)
        items.push_back(&box(flow, 30, 10));
    // A line that fills the width of 100 exactly still counts as fitting. The lines are 16 high
    // although the items are 10, so two lines give 32 and the second starts at 16. The third item
    // stands at 2 * (30 + 5) = 70.
    lay(flow);
    EXPECT_FLOAT_EQ(flow.getRect()->h, 32) << "30 + 5 + 30 + 5 + 30 = 100 fits, then one";
    EXPECT_FLOAT_EQ(items[2]->getRect()->x, 70);
    EXPECT_FLOAT_EQ(items[3]->getRect()->x, 0);
    EXPECT_FLOAT_EQ(items[3]->getRect()->y, 16);
}

TEST_F(Layouts, AnItemWiderThanTheFlowStandsAlone)
{
    auto& flow = add<LineFlow>(*pane, {0, 0, 100, 0});
    Box& before = box(flow, 30, 10);
    Box& wide = box(flow, 120, 10);
    Box& after = box(flow, 30, 10);
    // The wide item neither joins the line before it nor lets the next item join its own, so there
    // are three lines of 16. Centred items stand (16 - 10) / 2 = 3 below the top of their line, at
    // 3, 19 and 35. The wide one sticks out equally on both sides: (100 - 120) / 2 = -10.
    lay(flow);
    EXPECT_FLOAT_EQ(before.getRect()->y, 3) << "centred in the line";
    EXPECT_FLOAT_EQ(wide.getRect()->y, 19);
    EXPECT_FLOAT_EQ(wide.getRect()->x, -10) << "a line centred in the flow";
    EXPECT_FLOAT_EQ(after.getRect()->y, 35);
    EXPECT_FLOAT_EQ(flow.getRect()->h, 48);
}

TEST_F(Layouts, PairsFlowTwoByTwoAndALastChildWithoutPartnerStays)
{
    auto& flow = add<LineFlow>(*pane, {0, 0, 100, 0});
    flow.setFlowMode(Value::kPairs);
    flow.setAlignLine(Value::kMin);
    flow.setAlignItem(Value::kMin);
    flow.setItemSpacing(4);
    std::vector<Box*> items;
    items.reserve(5);
    // The boxes start far outside the flow at (500, 500), so one that the layout leaves alone can
    // be told from one placed at the origin.
    for (int i = 0; i < 5; ++i)
        items.push_back(&add<Box>(flow, {500, 500, 30, 10}));
    // A pair is 30 + 30 = 60 wide and moves as one; the item spacing applies between pairs only.
    // Two pairs would need 60 + 4 + 60 = 124, so each gets its own line.
    lay(flow);
    EXPECT_FLOAT_EQ(items[1]->getRect()->x, 30) << "the partner follows without a gap";
    EXPECT_FLOAT_EQ(items[2]->getRect()->x, 0) << "a second pair would need 124";
    EXPECT_FLOAT_EQ(items[2]->getRect()->y, 16);
    EXPECT_FLOAT_EQ(items[3]->getRect()->x, 30);
    // The fifth box has no partner, so it is not moved and opens no third line: the height stays
    // at 2 * 16 = 32 and does not become 48.
    EXPECT_EQ(*items[4]->getRect(), (AM_Rect{500, 500, 30, 10}));
    EXPECT_FLOAT_EQ(flow.getRect()->h, 32);
}

TEST_F(Layouts, AFlowNarrowerThanOneUnitOrWithoutVisibleItemsHasNoHeight)
{
    auto& narrow = add<LineFlow>(*pane, {0, 0, 0.5f, 40});
    Box& item = add<Box>(narrow, {7, 8, 30, 10});
    // Below a width of one unit nothing is placed: the item keeps its position and the height
    // drops from 40 to 0. A flow without items ends at 0 as well, whatever height it had before.
    lay(narrow);
    EXPECT_FLOAT_EQ(narrow.getRect()->h, 0);
    EXPECT_EQ(*item.getRect(), (AM_Rect{7, 8, 30, 10}));
    auto& empty = add<LineFlow>(*pane, {0, 0, 100, 40});
    lay(empty);
    EXPECT_FLOAT_EQ(empty.getRect()->h, 0);
}

TEST_F(Layouts, RelocateMovesTheLaidOutContentToTheMargins)
{
    auto& flow = add<LineFlow>(*pane, {100, 200, 100, 0});
    flow.setMargins(3, 4);
    flow.setAlignLine(Value::kMin);
    flow.setAlignItem(Value::kMin);
    Box& a = box(flow, 30, 10);
    Box& b = box(flow, 30, 10);
    lay(flow);
    // It works on positions that performLayout has already set, so it has to follow it. The first
    // box goes to the flow's corner plus the margins, (100 + 3, 200 + 4), and the second keeps its
    // distance of 30 from it.
    flow.relocate();
    EXPECT_EQ(*a.getRect(), (AM_Rect{103, 204, 30, 10}));
    EXPECT_EQ(*b.getRect(), (AM_Rect{133, 204, 30, 10}));
}

TEST_F(Layouts, EachTypeIsNamedAfterItselfAndTakesTheLayoutSlots)
{
    auto& stack = add<Stack>(*pane, {0, 0, 10, 10});
    auto& flow = add<LineFlow>(*pane, {0, 0, 10, 10});
    auto& spacer = add<Spacer>(*pane, {0, 0, 10, 10});
    for (AM_ViewControl* control : std::vector<AM_ViewControl*>{&stack, &flow, &spacer})
    {
        // A control's default name is its type name, a space and its number, so the expected text
        // is put together from the control itself and does not depend on how many were made
        // before.
        EXPECT_EQ(std::string(control->getName()),
                  std::string(control->getTypeName()) + " " + std::to_string(control->getNumber()));
        EXPECT_EQ(control->getColourCount(), 2);
        EXPECT_STREQ(control->getColourSlotName(0), "Background");
        EXPECT_STREQ(control->getColourSlotName(1), "Border");
    }
    EXPECT_STREQ(stack.getGraphicSlotName(0), "Background");
    EXPECT_STREQ(flow.getGraphicSlotName(0), "Background");
    EXPECT_EQ(spacer.getGraphicCount(), 0) << "a spacer takes no graphic";
    EXPECT_TRUE(stack.isContainer());
    EXPECT_TRUE(flow.isContainer());
    EXPECT_FALSE(spacer.isContainer());
}

TEST_F(Layouts, ASpacerDrawsItsLineWhereTheAlignmentSays)
{
    auto& spacer = add<Spacer>(*pane, {10, 20, 100, 10});
    spacer.setLineSize(2);
    struct Case
    {
        uint32_t align;
        float y;
    };
    // The returned points lie on the middle of the line, so at either edge it is moved in by half
    // its size of 2 and stays inside the spacer: 20 + 1 = 21 at the top, 30 - 1 = 29 at the
    // bottom, and 25 in the centre.
    for (const Case& c : {Case{Value::kMin, 21}, Case{Value::kCenter, 25}, Case{Value::kMax, 29}})
    {
        spacer.setLineAlign(c.align);
        AM_Point from;
        AM_Point to;
        spacer.separatorLine(from, to);
        EXPECT_EQ(from, (AM_Point{10, c.y}));
        EXPECT_EQ(to, (AM_Point{110, c.y}));
    }
    // A spacer taller than wide gets an upright line. With the alignment it starts with, the line
    // is centred at 10 + 4 / 2 = 12 and runs the full height from 20 to 70.
    auto& tall = add<Spacer>(*pane, {10, 20, 4, 50});
    AM_Point from;
    AM_Point to;
    tall.separatorLine(from, to);
    EXPECT_EQ(from, (AM_Point{12, 20}));
    EXPECT_EQ(to, (AM_Point{12, 70}));
    EXPECT_EQ(tall.getColour(0), nullptr) << "a spacer has no background";

    qxr_test::TestContext context(120, 40);
    spacer.setLineAlign(Value::kMin);
    // The line is drawn in colour slot 1, the one named Border. Around y 21 with a size of 2 it
    // covers 20 to 22, so row 20 is opaque and row 23 stays empty.
    spacer.setColour(viewMan().findColour("white"), 1);
    spacer.draw(&context);
    EXPECT_EQ(context.alphaAt(50, 20), 255);
    EXPECT_EQ(context.alphaAt(50, 23), 0);
    context.screenshot("layout_spacer");
}

TEST_F(Layouts, AFlaggedContainerLaysItselfOutWhenPaintedEvenAsALaterSibling)
{
    box(*pane, 10, 10);
    auto& stack = add<Stack>(*pane, {0, 100, 100, 100});
    stack.setEditMode(false);
    // The box starts at (50, 50), above the stack's top edge at 100, so its final place can only
    // come from the layout.
    Box& child = add<Box>(stack, {50, 50, 10, 10});
    child.setEditMode(false);
    pane->setEditMode(false);
    ASSERT_TRUE(stack.isLayoutDirty());
    qxr_test::TestContext context(400, 300);
    // Painting starts at the first child, a plain box, and goes on to its siblings. The stack is
    // reached on the way and has to lay itself out there, since nothing in this test calls
    // performLayout.
    pane->getFirstChildControl()->paintTree(&context, {0, 0, 400, 300}, true, false, true);
    EXPECT_FALSE(stack.isLayoutDirty());
    EXPECT_FLOAT_EQ(child.getRect()->y, 100) << "placed by the stack";
    EXPECT_FLOAT_EQ(child.getRect()->x, 45) << "centred";
}

TEST_F(Layouts, OutsideTheSkinEditorAClickOnTheContainerItselfFallsThrough)
{
    // The pane lies at (100, 50).
    auto& stack = add<Stack>(*pane, {100, 50, 200, 200});
    Box& child = add<Box>(stack, {110, 60, 20, 20});
    auto& spacer = add<Spacer>(*pane, {400, 50, 50, 50});
    EXPECT_EQ(pane->getControlInPoint({200, 150}, false, nullptr), &stack) << "in edit mode";
    EXPECT_EQ(pane->getControlInPoint({420, 70}, false, nullptr), &spacer);
    // Only the pane is switched here, and that is enough for the stack and the spacer to let
    // clicks through to it. The box inside the stack is still found, so a container steps aside
    // for itself and not for its children.
    pane->setEditMode(false);
    EXPECT_EQ(pane->getControlInPoint({200, 150}, false, nullptr), pane);
    EXPECT_EQ(pane->getControlInPoint({115, 65}, false, nullptr), &child);
    EXPECT_EQ(pane->getControlInPoint({420, 70}, false, nullptr), pane);
}

class LayoutScripts : public qxr_test::SkinRig
{
};

// Goes from script text to the typed controls and back to text. Choices are read from their
// numbers but written by name: '1' for the flow mode comes back as 'pairs'.
TEST_F(LayoutScripts, TheThreeTypesReadAndWriteTheirProperties)
{
    parse("CONTROL type='Layout-Stack' name='S' bounds='0 0 100 100' parent='root'\n"
          "PROPERTY control='S' name='orientation' id='0' value='1'\n"
          "PROPERTY control='S' name='spacing' id='0' value='5'\n"
          "PROPERTY control='S' name='Resize Type V' id='0' value='1'\n"
          "CONTROL type='Layout-LineFlow' name='F' bounds='0 0 100 100' parent='root'\n"
          "PROPERTY control='F' name='line flow mode' id='0' value='1'\n"
          "PROPERTY control='F' name='line height' id='0' value='20'\n"
          "CONTROL type='Layout-Spacer' name='P' bounds='0 0 10 10' parent='root'\n"
          "PROPERTY control='P' name='Line Align' id='0' value='2'\n"
          "PROPERTY control='P' name='Weight H' id='0' value='250'\n");
    auto* stack = dynamic_cast<Stack*>(control("S"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->getOrientation(), Value::kHorizontal);
    EXPECT_EQ(stack->getResizeTypeV(), Value::kFlexible);
    ASSERT_NE(dynamic_cast<LineFlow*>(control("F")), nullptr);
    auto* spacer = dynamic_cast<Spacer*>(control("P"));
    ASSERT_NE(spacer, nullptr);
    EXPECT_FLOAT_EQ(spacer->getWeightH(), 250);

    // The three calls fill the same array, so after the last one it holds the spacer's six
    // entries, and index 5 is the last of them.
    AM_View_Property descriptors[iView_PropertyInterface::kMaxDescriptors];
    EXPECT_EQ(stack->getPropertyDescriptors(descriptors), 9);
    EXPECT_EQ(control("F")->getPropertyDescriptors(descriptors), 11);
    EXPECT_EQ(spacer->getPropertyDescriptors(descriptors), 6);
    EXPECT_STREQ(descriptors[5].name, "Weight V");

    const std::string out = written();
    // The closing quote is left out for numbers, so the check holds whether or not the writer adds
    // decimals.
    EXPECT_NE(out.find("PROPERTY control='S' name='spacing' id='0' value='5"), std::string::npos);
    EXPECT_NE(out.find("PROPERTY control='F' name='line flow mode' id='0' value='pairs'"),
              std::string::npos);
    EXPECT_NE(out.find("PROPERTY control='P' name='Weight H' id='0' value='250"),
              std::string::npos);
    EXPECT_NE(out.find("CONTROL type='Layout-Spacer' name='P'"), std::string::npos);
}

// A stack starts centred across its axis, which is not its property's
// default: aligned to the start by a skin designer it stays so in the skin
// read again.
TEST_F(LayoutScripts, AStackAlignedToTheStartComesBackFromTheSkinSoAligned)
{
    // Reads the alignment through the descriptor's pointer into the control. This relies on the
    // alignment being the second descriptor of a stack; moving it in that list makes the lambda
    // read another property.
    const auto alignment = [](AM_ViewControl* stack)
    {
        AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
        stack->getPropertyDescriptors(d);
        return *static_cast<int32_t*>(d[1].value);
    };
    // The start alignment is the telling case: if a value equal to the property's default were
    // left out of the saved skin, the stack read back would be centred. The other two show that
    // the rest survives as well.
    for (const char* align : {"min", "center", "max"})
    {
        SCOPED_TRACE(align);
        qxr_test::Editor& first = open();
        first.viewMan->setUpTopControl({0, 0, 1200, 600});
        const std::string skin =
            "CONTROL type='Layout-Stack' name='S' bounds='0 0 100 100' parent='root'\n"
            "PROPERTY control='S' name='align (non orientation)' id='0' value='" +
            std::string(align) + "'\n";
        first.viewMan->parseSetup(skin.c_str(), static_cast<int32_t>(skin.size()), true);
        auto* set =
            dynamic_cast<AM_ViewControl*>(first.viewMan->getEditRoot()->findDescendant("S"));
        ASSERT_NE(set, nullptr);
        std::string saved;
        first.viewMan->writeSetup(saved);
        // The skin is read into a second editor, so nothing set in the first can carry over. The
        // first one has to stay alive meanwhile, because its stack is read again in the comparison
        // below.
        qxr_test::Editor& fresh = open();
        fresh.viewMan->setUpTopControl({0, 0, 1200, 600});
        fresh.viewMan->parseSetup(saved.c_str(), static_cast<int32_t>(saved.size()), true);
        auto* read =
            dynamic_cast<AM_ViewControl*>(fresh.viewMan->getEditRoot()->findDescendant("S"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(alignment(read), alignment(set)) << saved;
    }
}

} // namespace
