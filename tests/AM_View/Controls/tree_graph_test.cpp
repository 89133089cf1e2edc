// The tree graph in a skin-editor session over the product skin: its rows
// of the edit root's (or a chosen control's) visible children, the eye,
// selecting through the skin editor, the drag that reorders siblings (or,
// let go past the side, nothing), the header and row ends that change the
// root, labels, the thumbnail's scale, a root that goes, and its picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/Controls/AM_View_Controls.h"
#include "AM_View/Controls/AM_View_TreeGraph.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/StackEditorRig.h"
#include "AM_View/SkinEditorRig.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MeasuringContext;

// The tree's left edge in the window, from the bounds '800 0 240 225' that SetUp parses. Presses
// are given in window coordinates, so the x values below are offsets from it.
constexpr float kLeft = 800.0f;
// x 950 lies right of the eye, icon and thumbnail and left of the row end at x 1030 that enters a
// parent, so a press here selects or drags the row.
constexpr float kNameX = kLeft + 150.0f;

// Rows are 40 high and start below a header of 24. Row 0 covers y 24 to 64 with its middle at 44,
// so this gives 34, where a drop lands before the row.
float upperHalf(int row)
{
    return 24.0f + 40.0f * static_cast<float>(row) + 10.0f;
}
// 30 into the row, past its middle: for row 1, which starts at 64, this is 94, and a drop there
// lands after it.
float lowerHalf(int row)
{
    return 24.0f + 40.0f * static_cast<float>(row) + 30.0f;
}

class TreeGraphs : public qxr_test::SkinEditorRig
{
protected:
    // The control types are installed before the skin line that names 'TreeGraph' is parsed. A
    // fatal assertion here keeps the test body from running, so the tests may use tree and
    // mainPane without checking them.
    void SetUp() override
    {
        AM_View_Controls::install();
        SkinEditorRig::SetUp();
        loadSkin(false);
        parse("CONTROL type='TreeGraph' name='tree' bounds='800 0 240 225' "
              "parent='editRootControl'\n",
              false);
        // The cast gives null both for a missing control and for one of another type, so the
        // assertion below covers both.
        tree = dynamic_cast<AM_View_TreeGraph*>(control("tree"));
        ASSERT_NE(tree, nullptr);
        tree->setEditMode(false);
        mainPane = control("Main");
        ASSERT_NE(mainPane, nullptr);
    }
    // Names the control that a row shows, or "-" where no row is. It asks the tree's own lookup,
    // so it follows the current root and leaves out invisible children.
    std::string rowAt(int row)
    {
        int32_t depth = 0;
        // The lookup counts y from the top of the first row, without the header: row 2 is asked at
        // 81, one pixel inside it.
        AM_ViewControl* c = tree->findControlAt(40.0f * static_cast<float>(row) + 1.0f, depth);
        return c ? c->getName() : "-";
    }
    // Reads the order from the parent's child list itself, not from the rows, so it shows whether
    // a drop really moved the control.
    std::string siblings(AM_ViewControl* parent)
    {
        std::string names;
        for (AM_ViewControl* c = parent->getFirstChildControl(); c; c = c->getNextControl())
            names += (names.empty() ? "" : " ") + std::string(c->getName());
        return names;
    }
    // A whole gesture with a single move. The modifiers count at the press; the move and the
    // release pass none.
    void drag(AM_Point from, AM_Point to, uint32_t modifiers = 0)
    {
        tree->mouseDown(from, modifiers);
        tree->mouseDrag(to, 0);
        tree->mouseUp(to, 0);
    }

    qxr_test::FontsFolder fonts;
    // Borrowed pointers: the fixture never deletes these controls.
    AM_View_TreeGraph* tree = nullptr;
    AM_ViewControl* mainPane = nullptr;
};

// Starts with no root set, where the tree falls back on the edit root, then sets one and reads its
// children in order.
TEST_F(TreeGraphs, WithoutARootTheRowsAreTheChildrenOfTheControlBeingEdited)
{
    const AM_ControlTypeRecord* record =
        AM_View_ControlsRegistrar::instance().findType("TreeGraph");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->defaultWidth, 24);
    EXPECT_EQ(record->defaultHeight, 24);
    EXPECT_EQ(tree->getColourCount(), 5);
    EXPECT_STREQ(tree->getColourSlotName(4), "Cell selected");
    EXPECT_EQ(tree->getRootControl(), viewMan().getEditRoot());
    tree->setRootControl(mainPane);
    EXPECT_EQ(rowAt(0), "k1");
    EXPECT_EQ(rowAt(1), "k2");
    EXPECT_EQ(rowAt(2), "group");
    EXPECT_EQ(rowAt(3), "-");
    // Making k2 invisible closes the gap: group moves up from row 2 to row 1. This differs from
    // the hidden flag of the eye, which leaves the row in place.
    control("k2")->showForLayer(false, kAllLayers, false);
    EXPECT_EQ(rowAt(1), "group") << "an invisible child has no row";
}

// The pressed row decides between hiding and showing, and the drag applies that same mode to the
// rows it crosses instead of toggling them one by one.
TEST_F(TreeGraphs, TheEyeHidesTheControlInTheEditorAndADragPaintsThatOverRows)
{
    tree->setRootControl(mainPane);
    EXPECT_TRUE(tree->mouseDown({kLeft + 10, upperHalf(0)}, 0));
    EXPECT_EQ(tree->getPaintMode(), k_TreeViewPaintMode_Hide);
    tree->mouseDrag({kLeft + 10, upperHalf(1)}, 0);
    tree->mouseUp({kLeft + 10, upperHalf(1)}, 0);
    for (const char* name : {"k1", "k2"})
        EXPECT_NE(control(name)->getStateFlags() & AM_ControlState::kHidden, 0u) << name;
    EXPECT_EQ(control("group")->getStateFlags() & AM_ControlState::kHidden, 0u);
    EXPECT_EQ(rowAt(1), "k2") << "a hidden control keeps its row";
    // k2 is hidden by now, so the same press on its eye chooses Show and takes effect at once,
    // before any drag or release.
    EXPECT_TRUE(tree->mouseDown({kLeft + 10, upperHalf(1)}, 0));
    EXPECT_EQ(tree->getPaintMode(), k_TreeViewPaintMode_Show);
    EXPECT_EQ(control("k2")->getStateFlags() & AM_ControlState::kHidden, 0u);
    tree->mouseUp({kLeft + 10, upperHalf(1)}, 0);
}

// Follows one selection through four gestures: a plain press gives k1, a shift drag adds k2 and
// group, a shift drag starting on a selected row removes k2 and k1, and a plain press replaces
// group with k1.
TEST_F(TreeGraphs, PressesSelectInTheSkinEditorAndShiftAddsOrTakesAway)
{
    tree->setRootControl(mainPane);
    LogCapture log;
    EXPECT_TRUE(tree->mouseDown({kNameX, upperHalf(0)}, 0));
    EXPECT_TRUE(log.contains("TOUCH k1"));
    EXPECT_EQ(selection(), std::vector<std::string>{"k1"});
    EXPECT_EQ(tree->getPaintMode(), k_TreeViewPaintMode_Move);
    EXPECT_EQ(tree->getDraggedControl(), control("k1"));
    tree->mouseUp({kNameX, upperHalf(0)}, 0);
    EXPECT_TRUE(log.contains("on same!"));

    EXPECT_TRUE(tree->mouseDown({kNameX, upperHalf(1)}, 1));
    EXPECT_EQ(tree->getPaintMode(), k_TreeViewPaintMode_Select);
    // The drag carries no shift, so the mode set by the press must be what selects the rows passed
    // over.
    tree->mouseDrag({kNameX, upperHalf(2)}, 0);
    tree->mouseUp({kNameX, upperHalf(2)}, 0);
    EXPECT_EQ(selection().size(), 3u);
    EXPECT_TRUE(control("group")->isSelected());

    // k2 is already selected, so shift now chooses Deselect, and k2 is dropped on the press
    // itself.
    EXPECT_TRUE(tree->mouseDown({kNameX, upperHalf(1)}, 1));
    EXPECT_EQ(tree->getPaintMode(), k_TreeViewPaintMode_Deselect);
    EXPECT_FALSE(control("k2")->isSelected());
    tree->mouseDrag({kNameX, upperHalf(0)}, 0);
    tree->mouseUp({kNameX, upperHalf(0)}, 0);
    EXPECT_EQ(selection(), std::vector<std::string>{"group"});

    EXPECT_TRUE(tree->mouseDown({kNameX, upperHalf(0)}, 0));
    EXPECT_EQ(selection(), std::vector<std::string>{"k1"}) << "a plain press selects one";
    tree->mouseUp({kNameX, upperHalf(0)}, 0);
}

// The cases share one tree, so their order matters: every case starts from the order the one
// before it left, beginning with k1 k2 group.
TEST_F(TreeGraphs, DroppingOnALowerHalfPutsTheControlAfterAndAnUpperHalfBefore)
{
    tree->setRootControl(mainPane);
    struct Case
    {
        // A row number, while the target below is a window y that also carries which half of the
        // row is meant.
        int from;
        float to;
        const char* log;
        const char* order;
    };
    const Case cases[] = {{0, lowerHalf(1), "inserting after k2", "k2 k1 group"},
                          {2, upperHalf(0), "inserting before k2", "group k2 k1"},
                          {1, lowerHalf(2), "inserting after k1", "group k1 k2"},
                          {1, upperHalf(1), "on same!", "group k1 k2"}};
    for (const Case& c : cases)
    {
        // A fresh capture per case, so that a line logged by an earlier drop cannot satisfy this
        // one.
        LogCapture log;
        drag({kNameX, upperHalf(c.from)}, {kNameX, c.to});
        EXPECT_TRUE(log.contains(c.log)) << c.log << "\n" << log.text();
        EXPECT_EQ(siblings(mainPane), c.order) << c.log;
        EXPECT_EQ(tree->getDraggedControl(), nullptr);
    }
}

// A row dragged out past the list's side and let go there moves nothing,
// and the drag ends: no drop mark stays drawn and no control stays dragged
// for the next press.
TEST_F(TreeGraphs, ARowLetGoPastTheSideMovesNothingAndEndsTheDrag)
{
    tree->setRootControl(mainPane);
    const std::string before = siblings(mainPane);
    // The tree spans x 800 to 1040, so 770 and 1100 lie past its left and right sides.
    for (const float x : {kLeft - 30.0f, kLeft + 300.0f})
    {
        SCOPED_TRACE(x);
        ASSERT_TRUE(tree->mouseDown({kNameX, upperHalf(0)}, 0));
        // Goes over a valid drop place first, so that there is a target to forget when the pointer
        // then leaves at the same height.
        tree->mouseDrag({kNameX, lowerHalf(1)}, 0);
        ASSERT_EQ(tree->getPaintMode(), k_TreeViewPaintMode_Move);
        tree->mouseDrag({x, lowerHalf(1)}, 0);
        tree->mouseUp({x, lowerHalf(1)}, 0);
        EXPECT_EQ(siblings(mainPane), before);
        EXPECT_EQ(tree->getDraggedControl(), nullptr);
        EXPECT_NE(tree->getPaintMode(), k_TreeViewPaintMode_Move) << "the drop mark is gone";
    }
    // An undo record left open by the cancelled drag would take in whatever is changed next.
    EXPECT_EQ(viewMan().getPendingUndo(), nullptr);
}

// The release must close the record it made: nothing is pending afterwards, and a single undo
// brings back the old order.
TEST_F(TreeGraphs, AReorderByDragIsOneUndoStep)
{
    tree->setRootControl(mainPane);
    const std::string before = siblings(mainPane);
    drag({kNameX, upperHalf(0)}, {kNameX, lowerHalf(1)});
    const std::string after = siblings(mainPane);
    // Without a real change the undo and redo comparisons would hold trivially, so the test stops
    // here.
    ASSERT_NE(after, before);
    EXPECT_EQ(viewMan().getPendingUndo(), nullptr);
    ASSERT_TRUE(viewMan().canUndo());
    viewMan().undo();
    EXPECT_EQ(siblings(mainPane), before);
    viewMan().redo();
    EXPECT_EQ(siblings(mainPane), after);
}

// A press that changes the root or hits no row returns false and needs no release; a press on a
// row returns true and is followed by one.
TEST_F(TreeGraphs, TheEndOfAParentRowEntersItAndTheHeaderGoesUpALevel)
{
    tree->setRootControl(mainPane);
    EXPECT_FALSE(tree->mouseDown({kLeft + 230, upperHalf(2)}, 0));
    EXPECT_EQ(tree->getRootControl(), control("group"));
    EXPECT_EQ(rowAt(0), "inner");
    // The same spot at the row's end enters a parent, but inner has no children, so the press
    // counts as one on the row.
    EXPECT_TRUE(tree->mouseDown({kLeft + 230, upperHalf(0)}, 0)) << "no children: a row press";
    tree->mouseUp({kLeft + 230, upperHalf(0)}, 0);
    EXPECT_FALSE(tree->mouseDown({kLeft + 100, 10}, 0));
    EXPECT_EQ(tree->getRootControl(), mainPane);
    // Main has three rows, which end at y 144; row 4 would be pressed at 194, inside the tree but
    // below the list.
    EXPECT_FALSE(tree->mouseDown({kNameX, upperHalf(4)}, 0)) << "below the rows";
}

// The tree holds plain pointers to its root and to the dragged control. Deleting the root in the
// middle of a drag must clear both, and the release that still follows must cope with having
// nothing to drop.
TEST_F(TreeGraphs, ARootThatGoesIsForgottenForTheEditRoot)
{
    AM_ViewControl* group = control("group");
    tree->setRootControl(group);
    tree->mouseDown({kNameX, upperHalf(0)}, 0);
    group->unlink();
    delete group;
    EXPECT_EQ(tree->getDraggedControl(), nullptr);
    EXPECT_EQ(tree->getRootControl(), viewMan().getEditRoot());
    tree->mouseUp({kNameX, upperHalf(0)}, 0);
}

// A root deleted in the skin editor stays alive in the undo history, out of
// the editor: its rows would list controls the editor no longer has, and a
// press would select one of them.
TEST_F(TreeGraphs, ARootDeletedInTheEditorIsLeftForTheEditRoot)
{
    AM_ViewControl* group = control("group");
    AM_ViewControl* inner = control("inner");
    tree->setRootControl(group);
    ASSERT_EQ(rowAt(0), "inner");
    group->deleteControl();
    // Closes the deletion's record, so that the undo further down takes back exactly this step.
    viewMan().endUndo();
    ASSERT_EQ(group->getParentControl(), nullptr) << "out of the editor";
    EXPECT_EQ(tree->getRootControl(), viewMan().getEditRoot());
    EXPECT_NE(rowAt(0), "inner");
    tree->mouseDown({kNameX, upperHalf(0)}, 0);
    tree->mouseUp({kNameX, upperHalf(0)}, 0);
    EXPECT_FALSE(inner->isSelected());
    // Its undo puts it back; the list stays on the edit root.
    viewMan().undo();
    EXPECT_EQ(group->getParentControl(), mainPane);
    EXPECT_EQ(tree->getRootControl(), viewMan().getEditRoot());
}

TEST_F(TreeGraphs, ALabelIsTheConnectedParametersLongNameOrTheLabelText)
{
    // Lives on the stack while k1 outlives the test body, so the port must be disconnected before
    // the end.
    ParamInfo cutoff("Cut", "Cutoff", AM_ParamType::kFloat, 0, 1, 0.5f, "");
    AM_ViewControl* k1 = control("k1");
    k1->connectParameterPort(1, &cutoff);
    EXPECT_STREQ(AM_View_TreeGraph::labelOf(*k1), "Cutoff");
    // With neither a connected parameter nor a label text the result is null, and the row draws
    // just its name: k2 adds one text where k1 adds two.
    EXPECT_EQ(AM_View_TreeGraph::labelOf(*control("k2")), nullptr);
    tree->setRootControl(mainPane);
    MeasuringContext context(1200, 600);
    tree->draw(&context);
    ASSERT_GE(context.drawn.size(), 4u);
    EXPECT_EQ(context.drawn[0], "Cutoff");
    EXPECT_EQ(context.drawn[1], "k1");
    EXPECT_LT(context.places[0].y, context.places[1].y) << "the label above the name";
    EXPECT_EQ(context.drawn[2], "k2");
    EXPECT_EQ(context.drawn[3], "group");
    EXPECT_EQ(context.drawn[4], "> 1") << "the child count of a parent";
    k1->connectParameterPort(1, nullptr);
}

// The scale is the smaller of 76 / width and 34 / height for a row height of 38, over an area that
// takes in both parent and child. For 400 by 300 that is min(0.19, 0.113), so the height decides;
// for 1000 by 100 the width does. In the third case the child ends at 150 + 50 = 200, below its
// parent, and that height is used. An empty area gives 0 instead of a division by zero.
TEST_F(TreeGraphs, TheThumbnailScaleFitsTheRowHeightAndTwiceItInWidth)
{
    struct Case
    {
        AM_Rect parent;
        AM_Rect child;
        float scale;
    };
    const Case cases[] = {{{0, 0, 400, 300}, {40, 40, 48, 48}, 34.0f / 300.0f},
                          {{0, 0, 1000, 100}, {10, 10, 20, 20}, 76.0f / 1000.0f},
                          {{0, 0, 100, 100}, {50, 150, 20, 50}, 34.0f / 200.0f},
                          {{0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AM_View_TreeGraph::thumbnailScale(c.parent, c.child, 38.0f), c.scale);
}

// Packs a pixel as red, green, blue, alpha from the top byte down, while the buffer stores blue
// first: bytes 00 80 FF FF read as 0xFF8000FF. The stride counts pixels, and x and y are not
// checked.
uint32_t pixel(const AM_AGG_Context& c, int x, int y)
{
    const uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
    return static_cast<uint32_t>(p[2]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[0]) << 8 | p[3];
}

TEST_F(TreeGraphs, ThePictureShowsAnIconPerTypeAndAThumbnailOfThePlace)
{
    // Solid colours that differ from one another, so one pixel inside a graphic tells which one
    // was drawn.
    const std::pair<const char*, uint32_t> graphics[] = {
        {"eye", 0x00FF00FFu},
        {"GUI_ItemIcon", 0x0000FFFFu},
        {"GUI_ItemIconInspectedKnob", 0xFF8000FFu}};
    for (const auto& [name, rgba] : graphics)
        viewMan().addGraphic(new qxr_test::SolidGraphic(&viewMan(), name, rgba, 16, 16));
    auto* back = new AM_Colour(&viewMan(), "Cell back", 0xB0B8C0FFu);
    viewMan().addColour(back);
    tree->setColourByName(back, "Cell back");
    tree->setRootControl(mainPane);
    // 1040 wide, so that the picture reaches the tree's right edge at 800 + 240.
    std::unique_ptr<AM_AGG_Context> context(viewMan().createContext({0, 0, 1040, 225}));
    context->setFontFolder(fonts.path);
    context->clear();
    LogCapture log;
    tree->draw(context.get());
    // Eye at x 813, the icon centred the same way after the eye's square.
    EXPECT_EQ(pixel(*context, 818, 44), 0x00FF00FFu);
    EXPECT_EQ(pixel(*context, 858, 44), 0xFF8000FFu) << "the knob's own icon";
    EXPECT_EQ(pixel(*context, 858, 124), 0x0000FFFFu) << "a pane has none: the common icon";
    EXPECT_FALSE(log.contains("no icon"));
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/tree_graph.png",
                                   context->getPixels(), context->getWidth(),
                                   context->getHeight()));
}

TEST_F(TreeGraphs, ControlsOfTheSceneKindsAreNamedInDarkGreen)
{
    // The kind alone makes the difference: k1 stays as it was and serves as the comparison.
    control("k2")->addKind(AM_ViewKind::kFilter);
    tree->setRootControl(mainPane);
    std::unique_ptr<AM_AGG_Context> context(viewMan().createContext({0, 0, 1040, 225}));
    context->setFontFolder(fonts.path);
    context->clear();
    tree->draw(context.get());
    // Green text pixels right of the thumbnail (which ends at 860 here).
    auto greenIn = [&](int row)
    {
        int green = 0;
        for (int y = 24 + 40 * row; y < 64 + 40 * row; ++y)
            for (int x = 862; x < 1040; ++x)
            {
                // Counts painted pixels whose red and blue are zero but whose green is not. Black
                // text has no green and light text has red and blue, so neither is counted, while
                // the paler edge pixels of green letters still are.
                const uint32_t p = pixel(*context, x, y);
                if ((p & 0xFF) != 0 && (p >> 24) == 0 && ((p >> 8) & 0xFF) == 0 &&
                    ((p >> 16) & 0xFF) != 0)
                    ++green;
            }
        return green;
    };
    EXPECT_EQ(greenIn(0), 0) << "k1 in the text colour";
    EXPECT_GT(greenIn(1), 0) << "k2 is a filter";
}

} // namespace
