// The node view over real stack graphics: the row list with open and closed
// folders and its depth bound, the lookup that pulls the first row back,
// presses on the eye, the triangle, the rows and the header, drags that
// paint a state over rows, drops by half row and the refused ones, the
// rename through the text dialog, and its picture.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/StackEditorRig.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// Tests lend a local instance of this to an element by address. It counts change notices and does
// nothing else, so an expectation on changes shows that the view's edit went through the element.
struct CountingController : iView_StackController
{
    void StackHasChanged() override { ++changes; }
    int changes = 0;
};

// Rows of 40 below a header of 24: the middle of the upper and lower half of
// row i, in window coordinates of a view at the origin.
float upperHalf(int row)
{
    // Ten units below the row's top, which is well inside its upper 20: row 1 spans 64 to 104 and
    // this gives 74.
    return 24.0f + 40.0f * static_cast<float>(row) + 10.0f;
}
float lowerHalf(int row)
{
    // Thirty units below the row's top, inside its lower 20: row 1 gives 94. The two helpers
    // assume the first shown row is row 0; after a scroll they name shown positions, not list
    // positions.
    return 24.0f + 40.0f * static_cast<float>(row) + 30.0f;
}
// An x that lands on the plain part of a row: right of the triangles pressed here, the widest of
// which ends at 82, and left of the end zone probed at 230.
constexpr float kNameX = 120.0f;

// Gives each test a fresh stack, its root and a view that has no root node yet. Tests build their
// tree first and then call showRoot, or pass a root of their own to setRootNode.
class NodeViews : public qxr_test::StackEditorRig
{
protected:
    void SetUp() override
    {
        StackEditorRig::SetUp();
        stack = newStack();
        root = stack->getRoot();
        // The height decides how many rows show: 225 less the header of 24 leaves 201, which is
        // five rows of 40 and one unit over. The scroll and lookup tests depend on that five.
        view = &add<AM_View_NodeView>({0, 0, 240, 225});
        // Renaming by double click works only outside edit mode, as the end of the rename test
        // shows.
        view->setEditMode(false);
    }
    void showRoot() { view->setRootNode(root); }
    // Describes a shown row as name@depth, or "-" when the lookup finds none. It goes through
    // findNodeAt, which can move the first row back, so a call may change the view and is not a
    // pure read.
    std::string rowAt(int row)
    {
        int32_t depth = 0;
        // The y here counts from the top of the list, not of the window, so the header's 24 is
        // left out. The added 1 keeps the point just inside the row: row 2 asks for 81.
        AM_View_StackElement* node =
            view->findNodeAt(40.0f * static_cast<float>(row) + 1.0f, depth);
        return node ? std::string(node->getName()) + "@" + std::to_string(depth) : "-";
    }
    // Runs a whole gesture with a single drag event between press and release. The modifiers go to
    // the press alone, as the view takes its paint mode from there.
    void drag(AM_Point from, AM_Point to, uint32_t modifiers = 0)
    {
        view->mouseDown(from, modifiers);
        view->mouseDrag(to, 0);
        view->mouseUp(to, 0);
    }

    AM_View_StackGraphic* stack = nullptr;
    AM_View_StackElement* root = nullptr;
    AM_View_NodeView* view = nullptr;
};

TEST_F(NodeViews, IsRegisteredWithItsDefaultsAndSlots)
{
    const AM_Rect rect{0, 0, 0, 0};
    AM_ViewControl* made = viewMan->createControl("NodeView", &rect);
    ASSERT_NE(dynamic_cast<AM_View_NodeView*>(made), nullptr);
    const AM_ControlTypeRecord* record = AM_View_ControlsRegistrar::instance().findType("NodeView");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->defaultWidth, 240);
    EXPECT_EQ(record->defaultHeight, 240);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix and
    // leaves the rest of the generated name open.
    EXPECT_EQ(std::string(made->getName()).rfind("NodeView ", 0), 0u) << made->getName();
    ASSERT_EQ(made->getColourCount(), 5);
    const char* const slots[] = {"BackGround", "Border", "Text", "Cell back", "Cell selected"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(made->getColourSlotName(i), slots[i]);
    // The pointer helpers above have these sizes written in as numbers; if one changes, the
    // positions in the other tests no longer hit their rows.
    EXPECT_EQ(view->getRowHeight(), 40);
    EXPECT_EQ(view->getIndent(), 32);
    EXPECT_EQ(view->getHeaderHeight(), 24);
    // The control was never added to the view manager by this test, so the test frees it itself.
    delete made;
}

TEST_F(NodeViews, RowsFollowOpenFoldersDepthFirstDownToTenLevels)
{
    AM_View_StackFolder* a = folder(root, "A");
    image(a, "A1");
    AM_View_StackFolder* a2 = folder(a, "A2", false);
    image(a2, "A2a");
    image(root, "B");
    showRoot();
    // A, A1, A2 and B count; A2a does not while A2 is closed.
    EXPECT_EQ(view->countRows(), 4);
    EXPECT_EQ(rowAt(0), "A@0");
    EXPECT_EQ(rowAt(1), "A1@1");
    EXPECT_EQ(rowAt(2), "A2@1") << "a closed folder shows no rows of its own";
    EXPECT_EQ(rowAt(3), "B@0");
    // The list follows the tree without a new setRootNode: A2a takes row 3 and B moves down to row
    // 4.
    a2->setOpen(true);
    EXPECT_EQ(rowAt(3), "A2a@2");
    // Closing A hides its whole subtree, although A2 inside it stays open, so only A and B are
    // left.
    a->setOpen(false);
    EXPECT_EQ(view->countRows(), 2);

    // A chain of twelve open folders lists ten levels.
    AM_View_StackElement* parent = root;
    // Each pass nests the new folder in the previous one. D0 lies at depth 0, so D9 at depth 9 is
    // the last one listed, and D10 and D11 are left out.
    for (int i = 0; i < 12; ++i)
        parent = folder(parent, ("D" + std::to_string(i)).c_str());
    EXPECT_EQ(view->countRows(), 2 + 10);
}

TEST_F(NodeViews, TheLookupPullsTheFirstRowBackAndLogsARowPastTheList)
{
    for (const char* name : {"n0", "n1", "n2"})
        image(root, name);
    showRoot();
    view->setFirstRow(5);
    int32_t depth = 0;
    // This lookup still fails, because it is made with the first row at 5; its side effect is to
    // reset the first row, so the next lookup succeeds.
    EXPECT_EQ(view->findNodeAt(1.0f, depth), nullptr);
    EXPECT_EQ(view->getFirstRow(), 0) << "three rows fit: the list starts at its top again";
    EXPECT_EQ(rowAt(0), "n0@0");
    // The lookup runs often, so it must request a redraw only when it really moved the first row.
    // The count is taken after the list has settled at its top.
    const uint32_t redraws = view->getInvalidationCount();
    rowAt(0);
    rowAt(1);
    EXPECT_EQ(view->getInvalidationCount(), redraws) << "a list in place asks for no redraw";
    LogCapture log;
    // With three nodes, index 3 equals the count and passes quietly; index 4 below exceeds it and
    // is logged as 4 against 3.
    EXPECT_EQ(rowAt(3), "-");
    EXPECT_FALSE(log.contains("nthObject")) << "the row right after the list is no error";
    EXPECT_EQ(rowAt(4), "-");
    EXPECT_TRUE(log.contains("nthObject > numNodes 4 - 3")) << log.text();
    // Row 5 asks for y 201, the very end of the 201 units below the header, so it lies past the
    // five shown rows.
    EXPECT_EQ(rowAt(5), "-") << "past the shown rows";
    EXPECT_EQ(view->findNodeAt(-5.0f, depth), nullptr);

    view->setRootNode(nullptr);
    EXPECT_EQ(rowAt(0), "-");
    EXPECT_FALSE(view->mouseDown({kNameX, upperHalf(0)}, 0)) << "no root: a press does nothing";
    EXPECT_FALSE(view->mouseDown({kNameX, 10.0f}, 0));
}

TEST_F(NodeViews, TheEyeHidesOrShowsAndADragPaintsThatOverTheRowsCrossed)
{
    AM_View_StackImage* n0 = image(root, "n0");
    AM_View_StackImage* n1 = image(root, "n1");
    AM_View_StackImage* n2 = image(root, "n2");
    CountingController controller;
    n1->setController(&controller);
    showRoot();
    // The press flips the row's state, and the new state becomes the paint mode: n0 was visible,
    // so the drag that follows hides.
    EXPECT_TRUE(view->mouseDown({10.0f, upperHalf(0)}, 0));
    EXPECT_TRUE(n0->isHidden());
    EXPECT_EQ(view->getPaintMode(), k_TreeViewPaintMode_Hide);
    view->mouseDrag({10.0f, upperHalf(1)}, 0);
    // The x of 150 is far from the eye column. Once the press has set the mode, only the row under
    // the pointer counts.
    view->mouseDrag({150.0f, upperHalf(2)}, 0);
    view->mouseUp({150.0f, upperHalf(2)}, 0);
    EXPECT_TRUE(n1->isHidden());
    EXPECT_TRUE(n2->isHidden());
    EXPECT_GE(controller.changes, 1) << "the element told its stack's controller";

    EXPECT_TRUE(view->mouseDown({10.0f, upperHalf(2)}, 0));
    EXPECT_EQ(view->getPaintMode(), k_TreeViewPaintMode_Show);
    // One event jumps from row 2 to row 0. Rows skipped between two events are not filled in,
    // which is why n1 stays hidden.
    view->mouseDrag({10.0f, upperHalf(0)}, 0);
    EXPECT_FALSE(n2->isHidden());
    EXPECT_FALSE(n0->isHidden());
    EXPECT_TRUE(n1->isHidden()) << "only the rows the pointer was over";
    view->mouseDrag({300.0f, upperHalf(1)}, 0);
    EXPECT_TRUE(n1->isHidden()) << "outside the view a drag does nothing";
}

TEST_F(NodeViews, PressesSelectDeselectWithShiftAndPaintTheSelection)
{
    AM_View_StackImage* n0 = image(root, "n0");
    AM_View_StackImage* n1 = image(root, "n1");
    AM_View_StackImage* n2 = image(root, "n2");
    showRoot();
    EXPECT_TRUE(view->mouseDown({kNameX, upperHalf(0)}, 0));
    EXPECT_TRUE(n0->isSelected());
    // A plain press both selects the row and arms a move, with the pressed element held as the
    // action node until the release.
    EXPECT_EQ(view->getPaintMode(), k_TreeViewPaintMode_Move);
    EXPECT_EQ(view->getActionNode(), n0);
    view->mouseUp({kNameX, upperHalf(0)}, 0);

    LogCapture log;
    // Modifier value 1 is Shift. The drag events after it carry 0 and still paint the selection,
    // so the key matters only at the press.
    EXPECT_TRUE(view->mouseDown({kNameX, upperHalf(1)}, 1));
    EXPECT_TRUE(log.contains("TOUCH n1"));
    EXPECT_EQ(view->getPaintMode(), k_TreeViewPaintMode_Select) << "Shift adds to the selection";
    view->mouseDrag({kNameX, upperHalf(2)}, 0);
    view->mouseUp({kNameX, upperHalf(2)}, 0);
    EXPECT_TRUE(n0->isSelected() && n1->isSelected() && n2->isSelected());

    EXPECT_TRUE(view->mouseDown({kNameX, upperHalf(1)}, 1));
    EXPECT_FALSE(n1->isSelected()) << "Shift-pressing a selected row deselects it";
    EXPECT_EQ(view->getPaintMode(), k_TreeViewPaintMode_Deselect);
    // Going down to row 2 and then up to row 0 covers the two other rows; n1 was already
    // deselected by the press itself.
    view->mouseDrag({kNameX, upperHalf(2)}, 0);
    view->mouseDrag({kNameX, upperHalf(0)}, 0);
    view->mouseUp({kNameX, upperHalf(0)}, 0);
    EXPECT_FALSE(n0->isSelected() || n1->isSelected() || n2->isSelected());

    n1->setSelected(true);
    n2->setSelected(true);
    view->mouseDown({kNameX, upperHalf(0)}, 0);
    EXPECT_TRUE(n0->isSelected());
    EXPECT_FALSE(n1->isSelected() || n2->isSelected()) << "a plain press selects one row";
    view->mouseUp({kNameX, upperHalf(0)}, 0);
    // This is y 194, inside the view but below the third and last row, which ends at 144.
    EXPECT_FALSE(view->mouseDown({kNameX, upperHalf(4)}, 0)) << "below the rows";
    EXPECT_FALSE(n0->isSelected()) << "which clears the selection";
}

TEST_F(NodeViews, TheTriangleFlipsAFolderAndTheEndsOfRowsAndTheHeaderChangeTheRoot)
{
    AM_View_StackFolder* a = folder(root, "A");
    AM_View_StackFolder* a1 = folder(a, "A1");
    image(a1, "A1x");
    image(root, "B");
    showRoot();
    // Presses that flip a folder or change the root return false, while those that select a row
    // return true. Here x 49 closes A1, and x 81 on the same row opens it again.
    EXPECT_FALSE(view->mouseDown({49.0f, upperHalf(1)}, 0));
    EXPECT_FALSE(a1->isOpen());
    EXPECT_FALSE(view->mouseDown({81.0f, upperHalf(1)}, 0)) << "depth 1: its triangle ends at 82";
    EXPECT_TRUE(a1->isOpen());
    EXPECT_TRUE(view->mouseDown({83.0f, upperHalf(1)}, 0)) << "past it the press selects";
    EXPECT_TRUE(a1->isOpen());
    view->mouseUp({83.0f, upperHalf(1)}, 0);
    // At depth 0 the triangle ends one indent of 32 earlier than at depth 1, at 50, so 49 still
    // hits it.
    EXPECT_FALSE(view->mouseDown({49.0f, upperHalf(0)}, 0));
    EXPECT_FALSE(a->isOpen());
    EXPECT_EQ(rowAt(1), "B@0");
    EXPECT_FALSE(view->mouseDown({49.0f, upperHalf(0)}, 0));
    EXPECT_TRUE(a->isOpen());

    EXPECT_FALSE(view->mouseDown({230.0f, upperHalf(1)}, 0)) << "the right end of a parent row";
    EXPECT_EQ(view->getRootNode(), a1);
    EXPECT_TRUE(a1->isOpen()) << "it opens the folder";
    EXPECT_EQ(rowAt(0), "A1x@0");
    EXPECT_TRUE(view->mouseDown({230.0f, upperHalf(0)}, 0)) << "no children: a plain press";
    EXPECT_EQ(view->getRootNode(), a1);
    view->mouseUp({230.0f, upperHalf(0)}, 0);

    // The point (24, 24) is also where the first row begins, so the header has to be tested before
    // the rows. The root goes up from A1 to its parent A.
    EXPECT_FALSE(view->mouseDown({24.0f, 24.0f}, 0)) << "the header's left square, edges included";
    EXPECT_EQ(view->getRootNode(), a);
    EXPECT_FALSE(view->mouseDown({10.0f, 10.0f}, 0));
    EXPECT_EQ(view->getRootNode(), root);
    EXPECT_FALSE(view->mouseDown({10.0f, 10.0f}, 0));
    EXPECT_EQ(view->getRootNode(), root) << "the stack's root has no parent to go to";
}

TEST_F(NodeViews, ADropGoesNextToOrIntoTheRowByTheHalfItEndsIn)
{
    struct Case
    {
        // Row of the dragged element, counted in the list as it is before the drop.
        int from;
        // Window y of the release. The dragged element still holds its row at that moment, so
        // moving F0 away from row 0 does not shift X from row 3.
        float to;
        const char* log;
        // The expected names of the children, in order and separated by spaces, after the drop.
        const char* rootChildren;
        const char* f0Children;
        const char* f1Children;
    };
    // Rows: F0 (empty folder), F1 (open, with c), c, X, Y.
    const Case cases[] = {
        {4, lowerHalf(0), "inserting into folder F0", "F0 F1 X", "Y", "c"},
        {4, lowerHalf(1), "inserting into folder before c", "F0 F1 X", "", "Y c"},
        {4, upperHalf(3), "inserting before X", "F0 F1 Y X", "", "c"},
        {0, lowerHalf(3), "inserting after X", "F1 X F0 Y", "", "c"},
        {3, lowerHalf(2), "inserting after c", "F0 F1 Y", "", "c X"},
        {2, lowerHalf(4), "inserting after Y", "F0 F1 X Y c", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.log);
        // A new stack for each case keeps the row numbers in the table true, since every drop
        // rearranges its tree.
        AM_View_StackGraphic* s = newStack();
        AM_View_StackElement* r = s->getRoot();
        AM_View_StackFolder* f0 = folder(r, "F0");
        AM_View_StackFolder* f1 = folder(r, "F1");
        image(f1, "c");
        image(r, "X");
        AM_View_StackImage* y = image(r, "Y");
        CountingController controller;
        y->setController(&controller);
        view->setRootNode(r);
        LogCapture log;
        drag({kNameX, upperHalf(c.from)}, {kNameX, c.to});
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        EXPECT_EQ(childNames(r), c.rootChildren);
        EXPECT_EQ(childNames(f0), c.f0Children);
        EXPECT_EQ(childNames(f1), c.f1Children);
        // The release puts the view back into its idle state; Hide is simply the resting value of
        // the mode here, and no eye was pressed.
        EXPECT_EQ(view->getPaintMode(), k_TreeViewPaintMode_Hide);
        EXPECT_EQ(view->getActionNode(), nullptr);
        // The controller ends with this pass of the loop while the stack is not destroyed here, so
        // the element must let go of the pointer first.
        y->setController(nullptr);
    }
}

TEST_F(NodeViews, ADropOnTheDraggedNodeOrInsideItIsRefused)
{
    AM_View_StackFolder* f = folder(root, "F");
    AM_View_StackFolder* inner = folder(f, "inner");
    image(root, "X");
    showRoot();
    // The three points would put F into itself, before inner and into inner. All of them lie
    // inside F's own subtree, and accepting one would cut F off from the root in a cycle.
    for (float to : {lowerHalf(0), upperHalf(1), lowerHalf(1)})
    {
        LogCapture log;
        drag({kNameX, upperHalf(0)}, {kNameX, to});
        EXPECT_TRUE(log.contains("Collision: on same!")) << to;
        EXPECT_FALSE(log.contains("inserting"));
        EXPECT_EQ(childNames(root), "F X");
        EXPECT_EQ(childNames(f), "inner");
    }
    // The first argument is the target and the second the dragged element. So inner may be dropped
    // on its parent f, but f may not go into inner.
    EXPECT_TRUE(view->canDropOn(root, f)) << "the root takes anything";
    EXPECT_FALSE(view->canDropOn(inner, f));
    EXPECT_TRUE(view->canDropOn(f, inner));
}

// A skin reads back 32 levels of a stack: a drop that would put a layer
// deeper is refused, one beside the deepest folder is not.
TEST_F(NodeViews, ADropDeeperThanASkinReadsBackIsRefused)
{
    // The root is level 1 and the loop adds levels 2 to 31. The folder "deepest" and the image g
    // then share level 32, the last one allowed.
    AM_View_StackElement* level = root;
    for (int depth = 2; depth < AM_View_StackGraphic::kMaxDepth; ++depth)
        level = folder(level, "f");
    AM_View_StackFolder* deepest = folder(level, "deepest");
    image(level, "g");
    ASSERT_TRUE(AM_View_StackGraphic::fitsDepth(level, *deepest));
    // The view lists ten levels below its root node, so the root is moved down to bring the two
    // deepest elements to rows 0 and 1.
    view->setRootNode(level);
    LogCapture log;
    // The lower half of row 0 means into "deepest", which would put g on level 33. The second drag
    // uses the upper half, and g stays on level 32 beside the folder.
    drag({kNameX, upperHalf(1)}, {kNameX, lowerHalf(0)});
    EXPECT_TRUE(log.contains("g would lie deeper than 32 levels")) << log.text();
    EXPECT_FALSE(log.contains("inserting"));
    EXPECT_EQ(childNames(level), "deepest g");
    EXPECT_EQ(childNames(deepest), "");
    drag({kNameX, upperHalf(1)}, {kNameX, upperHalf(0)});
    EXPECT_EQ(childNames(level), "g deepest");
}

TEST_F(NodeViews, DraggingAboveOrBelowTheRowsScrollsOneRowPerEvent)
{
    for (int i = 0; i < 8; ++i)
        image(root, ("n" + std::to_string(i)).c_str());
    showRoot();
    view->mouseDown({kNameX, upperHalf(0)}, 0);
    // The pointer is far below the view, yet a move drag scrolls there, unlike the eye's drag,
    // which ignores points outside.
    view->mouseDrag({kNameX, 500.0f}, 0);
    EXPECT_EQ(view->getFirstRow(), 1);
    view->mouseDrag({kNameX, 500.0f}, 0);
    view->mouseDrag({kNameX, 500.0f}, 0);
    // The fourth event changes nothing: the first row stops at 8 rows less 5 shown, which is 3.
    view->mouseDrag({kNameX, 500.0f}, 0);
    EXPECT_EQ(view->getFirstRow(), 3) << "eight rows, five shown: the list ends at row 3";
    view->mouseDrag({kNameX, 5.0f}, 0);
    EXPECT_EQ(view->getFirstRow(), 2);
    // Five steps up from row 2 would give -3; the first row stops at 0.
    view->mouseWheel(5, 0);
    EXPECT_EQ(view->getFirstRow(), 0);
    // The list is back at its top, so the release falls on n0, the dragged element itself, and
    // moves nothing.
    view->mouseUp({kNameX, upperHalf(0)}, 0);
}

TEST_F(NodeViews, ADoubleClickOnAFolderAsksForItsNameAndAnImageIsNotRenamed)
{
    folder(root, "Lights");
    image(root, "Glow");
    showRoot();
    view->mouseDoubleClick({kNameX, upperHalf(1)}, 0);
    EXPECT_FALSE(view->isRenaming());
    EXPECT_EQ(viewMan->getTextInputTarget(), nullptr);
    view->mouseDoubleClick({kNameX, upperHalf(0)}, 0);
    EXPECT_TRUE(view->isRenaming());
    EXPECT_EQ(viewMan->getTextInputTarget(), view);
    EXPECT_EQ(viewMan->getTextInputMaxLength(), 32u) << "the size of the rename buffer";
    EXPECT_STREQ(view->getRenameText(), "Lights");
    viewMan->abortTextInput(true);
    EXPECT_STREQ(root->firstChildElement()->getName(), "Lights")
        << "an aborted input names nothing";
}

// The rename through the drawing view manager's text dialog.
class NodeViewRename : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open<AM_AGG_ViewMan>();
    }
    // The cast holds because SetUp opened the manager as exactly this type.
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(*viewMan); }
};

TEST_F(NodeViewRename, TheTypedNameFitsTheBufferCutAtACharacterBoundary)
{
    auto* stack = new AM_View_StackGraphic(viewMan.get(), 0);
    viewMan->addGraphic(stack);
    auto* root = new AM_View_StackFolder();
    stack->insertElement(root);
    auto* lights = new AM_View_StackFolder();
    lights->setName("Lights");
    root->addChild(lights);
    CountingController controller;
    lights->setController(&controller);
    auto& view = add<AM_View_NodeView>({0, 0, 240, 225});
    view.setEditMode(false);
    view.setRootNode(root);
    struct Case
    {
        std::string typed;
        std::string stored;
    };
    // 30 ASCII letters then a two-byte letter: 32 bytes do not fit 31.
    const std::string thirty(30, 'a');
    // The buffer of 32 keeps 31 bytes and the terminator. Cutting the second name at 31 would
    // leave the lone lead byte C3, so the whole letter goes and 30 bytes stay; forty plain letters
    // are cut to 31.
    for (const Case& c : {Case{"Glow", "Glow"}, Case{thirty + "\xC3\xA4", thirty},
                          Case{std::string(40, 'b'), std::string(31, 'b')}})
    {
        view.mouseDoubleClick({kNameX, upperHalf(0)}, 0);
        ASSERT_NE(editor().getCurrentDialog(), nullptr);
        // Writes the text into the dialog's field in place of typing; the OK command below then
        // hands it to the view.
        editor().getCurrentDialog()->findItem(AM_AGG_EditorDialog::kNameItem)->field.text = c.typed;
        editor().dialogCommand(AM_AGG_EditorDialog::kOk);
        EXPECT_EQ(std::string(lights->getName()), c.stored);
        EXPECT_FALSE(view.isRenaming());
    }
    EXPECT_EQ(controller.changes, 3) << "the stack editor, which lists the names, hears of each";
    // The controller is a local of this test, so the element must drop the pointer before it goes.
    lights->setController(nullptr);
    view.setEditMode(true);
    // In edit mode the double click still brings up a dialog with a name field, but its text does
    // not reach the folder, which keeps the name from the last case.
    view.mouseDoubleClick({kNameX, upperHalf(0)}, 0);
    editor().getCurrentDialog()->findItem(AM_AGG_EditorDialog::kNameItem)->field.text = "Edit";
    editor().dialogCommand(AM_AGG_EditorDialog::kOk);
    EXPECT_EQ(std::string(lights->getName()), std::string(31, 'b'))
        << "in the skin editor's edit mode the view renames nothing";
}

// Reads a pixel as 0xRRGGBBAA from memory that holds blue, green, red, alpha. Opaque blue is
// stored as FF 00 00 FF and comes back as 0x0000FFFF. The stride counts pixels, so it is scaled by
// 4 together with x.
uint32_t pixel(const AM_AGG_Context& c, int x, int y)
{
    const uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
    return static_cast<uint32_t>(p[2]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[0]) << 8 | p[3];
}

TEST_F(NodeViews, ThePictureShowsEyesIndentedIconsTheSelectionAndTheDropMark)
{
    graphic("eye", 0x00FF00FFu, 16, 16);
    graphic("empty", 0x808080FFu, 16, 16);
    graphic("GUI_ItemIcon", 0x0000FFFFu, 20, 20);
    const std::pair<const char*, uint32_t> colours[] = {{"BackGround", 0xE0E0E0FFu},
                                                        {"Border", 0x404040FFu},
                                                        {"Cell back", 0xFFFFFFFFu},
                                                        {"Cell selected", 0xFFC000FFu}};
    for (const auto& [slot, rgba] : colours)
    {
        auto* colour = new AM_Colour(viewMan.get(), slot, rgba);
        viewMan->addColour(colour);
        view->setColourByName(colour, slot);
    }
    AM_View_StackFolder* layers = folder(root, "Layers");
    AM_View_StackImage* glow = image(layers, "Glow");
    AM_View_StackImage* shade = image(root, "Shade");
    glow->setSelected(true);
    shade->setHidden(true);
    showRoot();
    // The context has the size of the view at the origin, so the window coordinates serve directly
    // as pixel positions.
    std::unique_ptr<AM_AGG_Context> context(viewMan->createContext({0, 0, 240, 225}));
    context->setFontFolder(fonts.path);
    context->clear();
    LogCapture log;
    view->draw(context.get());
    // Row 0 (a folder at depth 0): eye at x 13, triangle, icon after it.
    EXPECT_EQ(pixel(*context, 20, 44), 0x00FF00FFu) << "the eye of a visible row";
    EXPECT_EQ(pixel(*context, 70, 44), 0x0000FFFFu) << "the icon after the triangle";
    // Row 1 (depth 1): the icon 32 further right than without a triangle.
    EXPECT_EQ(pixel(*context, 90, 84), 0x0000FFFFu);
    EXPECT_EQ(pixel(*context, 60, 84), 0xFFC000FFu) << "the selected row's cell colour";
    // Row 2: hidden, so the "empty" graphic.
    EXPECT_EQ(pixel(*context, 20, 124), 0x808080FFu);
    EXPECT_EQ(pixel(*context, 120, 140), 0xFFFFFFFFu) << "an unselected row's cell";
    // The rows end at 144, and y 185 lies in the unused fifth row.
    EXPECT_EQ(pixel(*context, 120, 185), 0xE0E0E0FFu) << "no row: the background";
    EXPECT_FALSE(log.contains("no eye"));
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/node_view.png",
                                   context->getPixels(), context->getWidth(),
                                   context->getHeight()));

    view->mouseDown({kNameX, upperHalf(2)}, 0);
    // From y 66 the nearest boundary is 64, between Layers and Glow, and the mark is drawn there
    // and not at the pointer.
    view->mouseDrag({kNameX, 66.0f}, 0);
    // Wipes the first picture, so that the mark read below comes from this draw alone.
    context->clear();
    view->draw(context.get());
    EXPECT_EQ(pixel(*context, 120, 64), 0x000000FFu) << "the mark on the nearest row boundary";
    view->mouseUp({kNameX, 66.0f}, 0);
}

TEST_F(NodeViews, MissingGraphicsAreLoggedAndSkipped)
{
    image(root, "n0");
    showRoot();
    std::unique_ptr<AM_AGG_Context> context(viewMan->createContext({0, 0, 240, 225}));
    LogCapture log;
    // No graphics were registered in this test, so both lookups fail; drawing has to log that and
    // carry on to the end.
    view->draw(context.get());
    EXPECT_TRUE(log.contains("no eye"));
    EXPECT_TRUE(log.contains("no icon"));
}

} // namespace
