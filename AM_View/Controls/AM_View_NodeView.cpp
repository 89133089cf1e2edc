// The node view: the row list, presses, drags, drops, the wheel and the
// rename of a folder. The drawing is in AM_View_NodeViewDraw.cpp.
#include "AM_View/Controls/AM_View_NodeView.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_StackElement.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/AM_View_StackUndo.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <algorithm>
#include <cstring>

namespace
{

// The constructor passes the number of these names as a literal 5, so a change to the list needs
// the same change there.
const AM_SlotName kNodeViewColours[] = {"BackGround", "Border", "Text", "Cell back",
                                        "Cell selected"};
constexpr uint32_t kShift = 1;

// Visits the rows from first on at the depth, each folder that is open
// followed by its own rows one level deeper (to the deepest level); stops
// when visit answers false, and answers false then.
template <typename Visit>
bool visitRows(AM_View_StackElement* first, int32_t depth, Visit& visit)
{
    for (AM_View_StackElement* e = first; e; e = e->nextElement())
    {
        if (!visit(e, depth))
            return false;
        AM_View_StackElement* child = e->firstChildElement();
        // The depth test bounds the recursion as well as the list. A false answer from a deeper
        // level is passed up, so a stop inside a folder also ends the rows after that folder.
        if (child && e->isFolder() && e->isOpen() && depth + 1 < AM_View_NodeView::kMaxDepth &&
            !visitRows(child, depth + 1, visit))
            return false;
    }
    return true;
}

// Whether node is top or lies in its subtree, by pointer alone.
bool liesIn(const AM_Tree* top, const AM_Tree* node)
{
    // The search goes down from top and only compares the address of node, never reading through
    // it. That lets listedRoot ask about an element that may have left the tree; top itself must
    // be valid.
    if (top == node)
        return true;
    for (const AM_Tree* c = top->getFirstChild(); c; c = c->getNext())
        if (liesIn(c, node))
            return true;
    return false;
}

// The fractional part of the drag's position in rows below the header.
float rowFraction(float dragY, float top, int32_t rowHeight)
{
    // With a top of 100 and rows of 20, a dragY of 165 gives 3.25 rows and the answer 0.25, the
    // upper half of the fourth row. The cast truncates toward zero, so a position above top gives
    // a negative fraction.
    const float rows = (dragY - top) / static_cast<float>(rowHeight);
    return rows - static_cast<float>(static_cast<int32_t>(rows));
}

} // namespace

AM_View_NodeView::AM_View_NodeView(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_RowList(viewMan, rect)
{
    char name[32] = {};
    AM_STD::sprintv(name, "%s %d", "NodeView", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 5, kNodeViewColours, 0, nullptr, false);
}

AM_ViewControl* AM_View_NodeView::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_NodeView(viewMan, rect);
}

// ------------------------------------------------------------ the root

void AM_View_NodeView::setRootNode(AM_View_StackElement* node)
{
    // Scroll position, pending rename and action element all belong to the former tree, so they
    // are reset together with it. topNode is the outer limit that listedRoot checks against, while
    // rootNode is the element whose children are listed.
    firstRow = 0;
    rootNode = node;
    topNode = node;
    actionNode = nullptr;
    renaming = 0;
    paintMode = k_TreeViewPaintMode_Hide;
    invalidate();
}

// Answers the listed root if it can still be found below topNode, and topNode otherwise, so a root
// that was removed from the tree falls back to the top. Callers store the answer in rootNode
// before they use that pointer.
AM_View_StackElement* AM_View_NodeView::listedRoot() const
{
    return !rootNode || !topNode || liesIn(topNode, rootNode) ? rootNode : topNode;
}

bool AM_View_NodeView::canDropOn(AM_View_StackElement* target, AM_View_StackElement* dragged)
{
    if (target == rootNode)
        return true;
    // Climbs from the target towards the root. Meeting the dragged element on the way means the
    // target is that element or lies inside it, and moving it there would make it its own
    // ancestor.
    for (const AM_Tree* node = target; node; node = node->getParent())
    {
        if (node == rootNode)
            return true;
        if (node == dragged)
        {
            AM_STD::log("Collision: on same!");
            return false;
        }
    }
    // Not under the root: a row of another tree is never a place to drop.
    return false;
}

// ------------------------------------------------------------ the rows

AM_View_StackElement* AM_View_NodeView::nthRow(int32_t n, int32_t& depth, int32_t& count) const
{
    count = 0;
    depth = 0;
    AM_View_StackElement* found = nullptr;
    AM_View_StackElement* root = listedRoot();
    AM_View_StackElement* first = root ? root->firstChildElement() : nullptr;
    auto visit = [&](AM_View_StackElement* e, int32_t d)
    {
        // The walk goes on after the row is found, because callers need the full count as well.
        // Rows are numbered from 0, and closed folders count as one row.
        if (count == n)
        {
            found = e;
            depth = d;
        }
        ++count;
        return true;
    };
    visitRows(first, 0, visit);
    return found;
}

int32_t AM_View_NodeView::countRows() const
{
    int32_t depth = 0;
    int32_t count = 0;
    // No row has the number -1, so the walk finds nothing and only counts.
    nthRow(-1, depth, count);
    return count;
}

// Turns a height below the header into an element, or null above the rows, past the last one or
// without a root. It also changes state: rootNode is renewed through listedRoot, and a scroll
// position too far down for the list is corrected.
AM_View_StackElement* AM_View_NodeView::findNodeAt(float y, int32_t& depth)
{
    depth = 0;
    rootNode = listedRoot();
    const int32_t r = shownRowAt(y);
    if (r < 0 || !rootNode)
        return nullptr;
    const int32_t visible = visibleRows();
    int32_t count = 0;
    AM_View_StackElement* node = nthRow(firstRow + r, depth, count);
    // The list ends before the window does. With 12 rows, 10 visible and firstRow 5, 12 is less
    // than 15 and the position is corrected; with firstRow 2 it stays. The node was looked up
    // before this, with the old firstRow.
    if (count < firstRow + visible)
    {
        pullBackFirstRow(count, visible);
        if (r > count)
            AM_STD::log("nthObject > numNodes %d - %d", r, count);
    }
    return node;
}

void AM_View_NodeView::settleFirstRow()
{
    int32_t depth = 0;
    // Called for its side effects on rootNode and firstRow; the element found is not used.
    findNodeAt(0.0f, depth);
}

// ---------------------------------------------------------------- input

void AM_View_NodeView::mouseDoubleClick(const AM_Point& point, uint32_t)
{
    int32_t depth = 0;
    AM_View_StackElement* node =
        findNodeAt(point.y - bounds.y - static_cast<float>(headerHeight), depth);
    AM_ViewMan* viewMan = getViewMan();
    // Folders are the elements that take a name from the user.
    if (!node || !node->isFolder() || !viewMan)
        return;
    // receiveMessage takes the element to rename from here when the text input is done. renameText
    // is both the initial text and the buffer the result is read from.
    actionNode = node;
    renaming = 1;
    AM_STD::sprintv(renameText, "%s", node->getName());
    viewMan->beginTextInput(this, kRenameBytes, renameText, nullptr, false);
}

// Answers whether a drag should follow, which pressRow decides for a press on a row. Presses on
// the header or below the last row never start one.
bool AM_View_NodeView::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A new press drops a pending rename: with renaming cleared, a later kTextInputDone no longer
    // changes a name.
    actionNode = nullptr;
    renaming = 0;
    rootNode = listedRoot();
    invalidate();
    const AM_Point p{point.x - bounds.x, point.y - bounds.y};
    const auto header = static_cast<float>(headerHeight);
    if (p.y > header)
    {
        int32_t depth = 0;
        AM_View_StackElement* node = findNodeAt(p.y - header, depth);
        if (!node)
        {
            // A press on the empty space below the rows clears the selection.
            if (rootNode)
                rootNode->deselectTree();
            return false;
        }
        AM_STD::log("TOUCH %s", node->getName());
        // The press and the drag it starts (hiding rows, a drop) are one
        // step of the history, closed by the view manager at the release
        // (or at once for a press that starts no drag). Selecting alone
        // changes nothing the skin keeps and leaves no step.
        AM_View_StackUndo::open(*this, "edit layers", rootNode);
        bool follow = false;
        pressRow(node, depth, p, point, modifiers, follow);
        return follow;
    }
    if (!rootNode)
        return false;
    // Null when the root has no parent or the parent is not a stack element; there is then no
    // level to go up to.
    auto* up = dynamic_cast<AM_View_StackElement*>(rootNode->getParent());
    // The square at the left end of the header, as wide as the header is high, goes up one level.
    if (p.x >= 0.0f && p.x <= header && p.y >= 0.0f)
    {
        if (up)
        {
            // The top moves up along with the root. Otherwise the new root would lie above
            // topNode, and listedRoot would answer the old top again at the next call.
            if (rootNode == topNode)
                topNode = up;
            rootNode = up;
            firstRow = 0;
        }
        return false;
    }
    rootNode->deselectTree();
    return false;
}

// Tests the zones of a row in turn: the square at the right end enters an element with children,
// the square at the left end toggles hiding, the triangle opens or closes a folder, and the rest
// selects or starts a move. Each path that sets follow also sets the paintMode that mouseDrag
// applies.
void AM_View_NodeView::pressRow(AM_View_StackElement* node, int32_t depth, const AM_Point& p,
                                const AM_Point& point, uint32_t modifiers, bool& follow)
{
    const auto row = static_cast<float>(rowHeight);
    const bool hasChildren = node->firstChildElement() != nullptr;
    follow = false;
    if (p.x > bounds.w - row && hasChildren)
    {
        rootNode = node;
        firstRow = 0;
        // Entering an element also opens it, so its children are listed under it after going back
        // up in tree mode or not.
        if (!node->isOpen())
            node->setOpen(true);
        return;
    }
    if (p.x < row)
    {
        // The mode is taken before the toggle, so the drag gives the other rows the same state as
        // this press gave this one.
        paintMode = node->isHidden() ? k_TreeViewPaintMode_Show : k_TreeViewPaintMode_Hide;
        node->setHidden(!node->isHidden());
        follow = true;
        return;
    }
    // With rows of 20 and an indent of 12, a folder at depth 2 has its triangle zone end at 24 +
    // 20 + 10 = 54; the first 20 belong to the hide square.
    const auto triangleEnd = static_cast<int32_t>(static_cast<float>(depth * indent) + row + 10.0f);
    if (treeMode && node->isFolder() && hasChildren && p.x < static_cast<float>(triangleEnd))
    {
        node->setOpen(!node->isOpen());
        return;
    }
    follow = true;
    const bool shift = (modifiers & kShift) != 0;
    if (!node->isSelected())
    {
        paintMode = k_TreeViewPaintMode_Select;
        // With shift the row joins the selection and a drag selects further rows. Without it the
        // listed rows are deselected first, and a drag moves this element.
        if (!shift)
        {
            AM_View_StackElement* first = rootNode ? rootNode->firstChildElement() : nullptr;
            auto deselect = [](AM_View_StackElement* e, int32_t)
            {
                if (e->isSelected())
                    e->setSelected(false);
                return true;
            };
            visitRows(first, 0, deselect);
            paintMode = k_TreeViewPaintMode_Move;
            dragY = point.y;
            actionNode = node;
        }
        node->setSelected(true);
        return;
    }
    // A plain press on a selected row keeps the selection and prepares a move; with shift the row
    // is deselected and a drag deselects more.
    if (!shift)
    {
        paintMode = k_TreeViewPaintMode_Move;
        dragY = point.y;
        actionNode = node;
        return;
    }
    node->setSelected(false);
    paintMode = k_TreeViewPaintMode_Deselect;
}

// Applies the mode chosen at the press to the row under the pointer. The states are set rather
// than toggled, so repeated events on one row do not flip it back and forth.
void AM_View_NodeView::mouseDrag(const AM_Point& point, uint32_t)
{
    // Every drag event: a debug line, not one for a normal run.
    AM_STD::logDebug("AM_View_NodeView::mouseDrag");
    float rowY = 0.0f;
    const Place place = placeOf(point, rowY);
    if (place == Place::Outside)
        return;
    if (place == Place::Header)
    {
        // Dragging over the header scrolls by one notch per event, and dragging below the last row
        // scrolls the other way.
        mouseWheel(1, 0);
        return;
    }
    int32_t depth = 0;
    AM_View_StackElement* node = findNodeAt(rowY, depth);
    if (!node)
    {
        mouseWheel(-1, 0);
        return;
    }
    switch (paintMode)
    {
        case k_TreeViewPaintMode_Hide:
            node->setHidden(true);
            break;
        case k_TreeViewPaintMode_Show:
            node->setHidden(false);
            break;
        case k_TreeViewPaintMode_Select:
            AM_STD::logDebug("k_TreeViewPaintMode_Select");
            if (node->isSelected())
                return;
            AM_STD::logDebug("yep");
            node->setSelected(true);
            break;
        case k_TreeViewPaintMode_Deselect:
            if (!node->isSelected())
                return;
            node->setSelected(false);
            break;
        case k_TreeViewPaintMode_Move:
            // A move only records the height here; the tree stays as it is until mouseUp calls
            // dropOn.
            dragY = point.y;
            break;
        default:
            break;
    }
    invalidate();
}

// The half of the target row that holds dragY decides the place: the upper half puts the element
// before the target, the lower half after it, or into it when the target is a folder. mouseUp
// calls this only after canDropOn has agreed.
void AM_View_NodeView::dropOn(AM_View_StackElement* target)
{
    AM_View_StackElement* dragged = actionNode;
    const float top = bounds.y + static_cast<float>(headerHeight);
    const bool before = rowFraction(dragY, top, rowHeight) < 0.5f;
    // A folder as deep as a skin reads back takes no more levels: the
    // moved layers would be lost at the next load.
    const AM_Tree* parent = !before && target->isFolder() ? target : target->getParent();
    // The depth is tested against the parent the element would get, before anything is unlinked,
    // so a refused drop leaves the tree unchanged.
    if (!AM_View_StackGraphic::fitsDepth(parent, *dragged))
    {
        AM_STD::log("%s: %s would lie deeper than %d levels", getName(), dragged->getName(),
                    AM_View_StackGraphic::kMaxDepth);
        return;
    }
    if (before)
    {
        AM_STD::log("inserting before %s", target->getName());
        dragged->insertBefore(target);
    }
    else if (!target->isFolder())
    {
        AM_STD::log("inserting after %s", target->getName());
        AM_Tree* after = target->getNext();
        if (after)
            dragged->insertBefore(after);
        else if (AM_Tree* parent = target->getParent())
        {
            // The target is the last of its siblings, so adding at the end of the parent's
            // children puts the element right after it.
            dragged->unlink();
            parent->addChild(dragged);
        }
        else
        {
            dragged->unlink();
            target->appendSibling(dragged);
        }
    }
    else if (AM_View_StackElement* child = target->firstChildElement())
    {
        AM_STD::log("inserting into folder before %s", child->getName());
        // A folder with children takes the element as its first child, whether the folder is open
        // or closed.
        dragged->insertBefore(child);
    }
    else
    {
        AM_STD::log("inserting into folder %s", target->getName());
        dragged->unlink();
        target->addChild(dragged);
    }
    dragged->notifyChanged();
}

// Finishes the drag. A plain click also gets here in move mode, with the pressed row as both
// target and dragged element; canDropOn refuses that pair, so a click moves nothing.
void AM_View_NodeView::mouseUp(const AM_Point& point, uint32_t)
{
    float rowY = 0.0f;
    const Place place = placeOf(point, rowY);
    if (place != Place::Outside)
    {
        int32_t depth = 0;
        AM_View_StackElement* node = place == Place::Rows ? findNodeAt(rowY, depth) : nullptr;
        if (!node)
        {
            mouseWheel(place == Place::Header ? 1 : -1, 0);
            paintMode = k_TreeViewPaintMode_Hide;
            return;
        }
        // The root itself is never moved: it has no list of its own here.
        if (paintMode == k_TreeViewPaintMode_Move && actionNode && actionNode != rootNode &&
            canDropOn(node, actionNode))
            dropOn(node);
    }
    // Hide is the resting value of the mode, not a request to hide: a drag takes its mode from the
    // press before it.
    paintMode = k_TreeViewPaintMode_Hide;
    actionNode = nullptr;
    invalidate();
}

// -------------------------------------------------------------- messages

void AM_View_NodeView::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                      void* pointer)
{
    // A rename is taken only while one is pending for a known element and the control is not in
    // edit mode.
    if (message == AM_ViewMsg::kTextInputDone && argument == 0 && renaming && actionNode &&
        (getStateFlags() & AM_ControlState::kEditMode) == 0)
    {
        // The input service wrote at most kRenameBytes - 1 bytes and a zero;
        // the terminator is set again so that a short write cannot overread.
        renameText[kRenameBytes - 1] = 0;
        // The undo step opens before the name changes and is closed right below, since no mouse
        // release follows that would close it.
        AM_View_StackUndo::open(*this, "rename layer", rootNode);
        actionNode->setName(renameText);
        // The stack editor lists the same names.
        actionNode->notifyChanged();
        if (AM_ViewMan* viewMan = getViewMan())
            viewMan->endUndo();
        renaming = 0;
        invalidate();
    }
    // The base class gets the message whether or not a rename was handled above.
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}
