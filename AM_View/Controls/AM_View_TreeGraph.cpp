// The tree graph: the rows of the visible children of the root control,
// their picture, presses that select and hide controls, and the drag that
// changes their sibling order.
#include "AM_View/Controls/AM_View_TreeGraph.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>

namespace
{

const AM_SlotName kTreeGraphColours[] = {"BackGround", "Border", "Text", "Cell back",
                                         "Cell selected"};
constexpr uint32_t kShift = 1;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr float kNameFontSize = 10.0f;
constexpr float kThumbnailGap = 12.0f;
constexpr int32_t kIconNameBytes = 64;

bool isListed(const AM_ViewControl& control)
{
    return control.isVisible(false);
}

// Counts every child, without the isListed() filter. The number drawn in a row can therefore be
// greater than the number of rows that appear when that control becomes the root.
int32_t countChildren(const AM_ViewControl& control)
{
    int32_t n = 0;
    for (AM_ViewControl* c = control.getFirstChildControl(); c; c = c->getNextControl())
        ++n;
    return n;
}

} // namespace

AM_View_TreeGraph::AM_View_TreeGraph(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_RowList(viewMan, rect)
{
    char name[32] = {};
    AM_STD::sprintv(name, "%s %d", "TreeGraph", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 5, kTreeGraphColours, 0, nullptr, false);
}

AM_ViewControl* AM_View_TreeGraph::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_TreeGraph(viewMan, rect);
}

// ------------------------------------------------------------ the rows

AM_ViewControl* AM_View_TreeGraph::getRootControl()
{
    // A root deleted in the skin editor lives on in the undo history, out
    // of the editor: its rows would be controls the editor no longer has.
    if (rootControl && (rootControl->getStateFlags() & AM_ControlState::kDeleted) != 0)
    {
        // The scroll offset counted rows of the old root's children and means nothing for another
        // root, so the two are reset together.
        rootControl = nullptr;
        firstRow = 0;
    }
    // The root is looked up on demand, so a cleared rootControl means "start again at the edit
    // root". The result is still null when there is no view manager or it has no edit root;
    // callers have to test it.
    if (!rootControl)
        if (AM_ViewMan* viewMan = getViewMan())
            rootControl = viewMan->getEditRoot();
    return rootControl;
}

// Null is allowed: the next getRootControl() then falls back to the edit root.
void AM_View_TreeGraph::setRootControl(AM_ViewControl* control)
{
    rootControl = control;
    firstRow = 0;
    invalidate();
}

// Finds the control in the row at y, measured from the lower edge of the header. Only listed
// children count: with firstRow 4 and the third shown row (r = 2) the wanted index is 6, the
// seventh listed child. The list is flat, so depth is always 0. The lookup can also change
// firstRow, through pullBackFirstRow().
AM_ViewControl* AM_View_TreeGraph::findControlAt(float y, int32_t& depth)
{
    depth = 0;
    const int32_t r = shownRowAt(y);
    AM_ViewControl* root = getRootControl();
    if (r < 0 || !root)
        return nullptr;
    const int32_t visible = visibleRows();
    const int32_t wanted = firstRow + r;
    int32_t count = 0;
    AM_ViewControl* found = nullptr;
    // The walk goes on after the hit because pullBackFirstRow() needs the full number of listed
    // children.
    for (AM_ViewControl* c = root->getFirstChildControl(); c; c = c->getNextControl())
    {
        if (!isListed(*c))
            continue;
        if (count == wanted)
            found = c;
        ++count;
    }
    pullBackFirstRow(count, visible);
    return found;
}

void AM_View_TreeGraph::settleFirstRow()
{
    // The lookup is run for its side effect alone: it counts the listed children and lets
    // pullBackFirstRow() correct the offset. The control it finds is dropped.
    int32_t depth = 0;
    findControlAt(0.0f, depth);
}

const char* AM_View_TreeGraph::labelOf(AM_ViewControl& control)
{
    // The first port that has a parameter decides, even if earlier ports have none. Without one
    // the label text is used, and an empty label becomes null, which makes drawRow() show the
    // control's name alone. The text is not copied.
    for (int32_t i = 0; i < control.getPortCount(); ++i)
        if (const ParamInfo* parameter = control.getParamInfo(i))
            return parameter->longName;
    const char* text = control.getLabelText();
    return text && *text ? text : nullptr;
}

// Scale at which the rectangle around parent and child fits a row: the height less 4, and at most
// twice the row height in width. For a box 24 high and a union of 200 x 100 it is 20 / 100 = 0.2,
// and the width of 40 is within 48. A union 400 wide would need 80, so the scale drops to 48 / 400
// = 0.12.
float AM_View_TreeGraph::thumbnailScale(const AM_Rect& parent, const AM_Rect& child,
                                        float boxHeight)
{
    const float left = std::min(parent.x, child.x);
    const float top = std::min(parent.y, child.y);
    const float unionW = std::max(parent.x + parent.w, child.x + child.w) - left;
    const float unionH = std::max(parent.y + parent.h, child.y + child.h) - top;
    // Written as a negated comparison so that a NaN size is caught too, and no division by zero
    // can follow.
    if (!(unionW > 0.0f) || !(unionH > 0.0f))
        return 0.0f;
    float s = (boxHeight - 4.0f) / unionH;
    if (unionW * s > 2.0f * boxHeight)
        s = 2.0f * boxHeight / unionW;
    return s;
}

// ---------------------------------------------------------------- input

void AM_View_TreeGraph::setHiddenFlag(AM_ViewControl& control, bool hidden)
{
    // Invalidated before and after the change, so that one of the two calls is made while the
    // control is not hidden, whichever way the flag goes.
    control.invalidate();
    const uint32_t flags = control.getStateFlags();
    control.setStateFlags(hidden ? flags | AM_ControlState::kHidden
                                 : flags & ~AM_ControlState::kHidden);
    control.invalidate();
}

void AM_View_TreeGraph::selectInEditor(AM_ViewControl& control)
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->selectControl(&control, true);
    control.fillInspector();
}

bool AM_View_TreeGraph::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // Cleared first, because several branches below return early and must not leave the control of
    // an earlier drag behind.
    draggedControl = nullptr;
    invalidate();
    AM_ViewMan* viewMan = getViewMan();
    const AM_Point p{point.x - bounds.x, point.y - bounds.y};
    const auto header = static_cast<float>(headerHeight);
    const auto row = static_cast<float>(rowHeight);
    AM_ViewControl* root = getRootControl();
    // A press on the header goes up one level: the root's parent becomes the new root. At the top,
    // where there is no parent, nothing changes.
    if (p.y <= header)
    {
        if (root)
            if (AM_ViewControl* up = root->getParentControl())
                setRootControl(up);
        return false;
    }
    int32_t depth = 0;
    AM_ViewControl* control = findControlAt(p.y - header, depth);
    if (!control || !viewMan)
        return false;
    AM_STD::log("TOUCH %s", control->getName());
    // A strip as wide as a row is high, at the right edge, opens the control as the new root. With
    // a width of 200 and rows of 24 it begins past x = 176. A control without children has nothing
    // to open, and the press goes on to the selection below.
    if (p.x > bounds.w - row && control->getFirstChildControl())
    {
        setRootControl(control);
        return false;
    }
    if (p.x < row)
    {
        // The pressed row decides once whether the whole drag hides or shows. mouseDrag() then
        // sets that state on the rows it passes instead of toggling them, so crossing a row twice
        // does no harm.
        const bool hide = (control->getStateFlags() & AM_ControlState::kHidden) == 0;
        paintMode = hide ? k_TreeViewPaintMode_Hide : k_TreeViewPaintMode_Show;
        setHiddenFlag(*control, hide);
        return true;
    }
    const bool shift = (modifiers & kShift) != 0;
    if (!control->isSelected())
    {
        paintMode = k_TreeViewPaintMode_Select;
        if (!shift)
        {
            // The old selection is dropped before the new control is selected; the other way round
            // the new one would be lost as well. With shift this step is left out, and the drag
            // adds more rows instead of moving one.
            viewMan->selectControl(nullptr, false);
            paintMode = k_TreeViewPaintMode_Move;
            dragY = point.y;
            draggedControl = control;
        }
        selectInEditor(*control);
    }
    else if (!shift)
    {
        // A press without shift on a selected control leaves the selection as it is and only
        // prepares the move.
        paintMode = k_TreeViewPaintMode_Move;
        dragY = point.y;
        draggedControl = control;
    }
    else
    {
        viewMan->selectControl(control, false);
        paintMode = k_TreeViewPaintMode_Deselect;
    }
    return true;
}

void AM_View_TreeGraph::mouseDrag(const AM_Point& point, uint32_t)
{
    // Every drag event: a debug line, not one for a normal run.
    AM_STD::logDebug("AM_View_TreeGraph::mouseDrag");
    float rowY = 0.0f;
    const Place place = placeOf(point, rowY);
    if (place == Place::Outside)
        return;
    // Dragging over the header or below the last row scrolls the list by one wheel step per drag
    // event, in opposite directions.
    if (place == Place::Header)
    {
        mouseWheel(1, 0);
        return;
    }
    int32_t depth = 0;
    AM_ViewControl* control = findControlAt(rowY, depth);
    if (!control)
    {
        mouseWheel(-1, 0);
        return;
    }
    AM_ViewMan* viewMan = getViewMan();
    switch (paintMode)
    {
        case k_TreeViewPaintMode_Hide:
        case k_TreeViewPaintMode_Show:
            setHiddenFlag(*control, paintMode == k_TreeViewPaintMode_Hide);
            break;
        case k_TreeViewPaintMode_Select:
            AM_STD::logDebug("k_TreeViewPaintMode_Select");
            // Drag events keep coming while the pointer stays in one row; leaving here saves
            // selecting the control and redrawing the list each time.
            if (control->isSelected())
                return;
            AM_STD::logDebug("yep");
            selectInEditor(*control);
            control->invalidate();
            break;
        case k_TreeViewPaintMode_Deselect:
            if (!control->isSelected() || !viewMan)
                return;
            viewMan->selectControl(control, false);
            control->invalidate();
            break;
        case k_TreeViewPaintMode_Move:
            // Moving changes no order yet. Only the height is kept, and mouseUp() works out the
            // drop place from it.
            dragY = point.y;
            break;
        default:
            break;
    }
    invalidate();
}

void AM_View_TreeGraph::mouseUp(const AM_Point& point, uint32_t)
{
    float rowY = 0.0f;
    const Place place = placeOf(point, rowY);
    if (place == Place::Outside)
    {
        // Let go past the list's side: nothing moves, and the drag ends, so
        // that its drop mark goes and no control stays dragged.
        paintMode = k_TreeViewPaintMode_Hide;
        draggedControl = nullptr;
        invalidate();
        return;
    }
    const auto header = static_cast<float>(headerHeight);
    int32_t depth = 0;
    // Only a release over the rows can have a target. On the header, or below the last row, the
    // release scrolls one step and the order stays as it is.
    AM_ViewControl* target = place == Place::Rows ? findControlAt(rowY, depth) : nullptr;
    if (!target)
    {
        mouseWheel(place == Place::Header ? 1 : -1, 0);
        paintMode = k_TreeViewPaintMode_Hide;
        return;
    }
    AM_ViewControl* dragged = draggedControl;
    // Only siblings trade places: the list may have changed its root since
    // the press.
    if (paintMode == k_TreeViewPaintMode_Move && dragged &&
        dragged->getParent() == target->getParent())
    {
        // The fraction of the row tells which half the drag ended in. With bounds.y 100, a header
        // of 24 and rows of 24, dragY 160 gives 36 / 24 = 1.5, so f = 0.5 and the control goes
        // after the target; dragY 154 gives 1.25 and it goes before.
        const float rows = (dragY - (bounds.y + header)) / static_cast<float>(rowHeight);
        const float f = rows - std::floor(rows);
        AM_ViewMan* viewMan = getViewMan();
        // A new order of the siblings is one step of the skin editor's undo
        // history, as front and back from the control menu are.
        if (target != dragged && viewMan)
            viewMan->beginUndo(new AM_ViewControl_OrderUndo(dragged, "reorder"));
        if (target == dragged)
            AM_STD::log("on same!");
        else if (f >= 0.5f)
        {
            AM_STD::log("inserting after %s", target->getName());
            // The tree can insert only before a node, so "after" means before the target's next
            // sibling. A target that is the last child has none; the dragged control is then taken
            // out and appended to the parent.
            if (AM_Tree* after = target->getNext())
                dragged->insertBefore(after);
            else if (AM_Tree* parent = target->getParent())
            {
                dragged->unlink();
                parent->addChild(static_cast<AM_Tree*>(dragged));
            }
        }
        else
        {
            AM_STD::log("inserting before %s", target->getName());
            dragged->insertBefore(target);
        }
        // Must test the same condition as the beginUndo() above, so that each opened step is
        // closed and a drop on the control itself opens none.
        if (target != dragged && viewMan)
            viewMan->endUndo();
    }
    paintMode = k_TreeViewPaintMode_Hide;
    draggedControl = nullptr;
    invalidate();
    // The order of siblings is also their front-to-back order, so the root's picture has to be
    // redrawn and not just this list.
    if (AM_ViewControl* root = getRootControl())
        root->invalidate();
}

void AM_View_TreeGraph::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                       void* pointer)
{
    if (message == AM_ViewMsg::kGoingAway && sender)
    {
        // The sender is only compared, never used, and both pointers are checked since one control
        // can be root and dragged at once. The base still gets the message afterwards.
        if (sender == rootControl)
        {
            rootControl = nullptr;
            firstRow = 0;
        }
        if (sender == draggedControl)
            draggedControl = nullptr;
    }
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// -------------------------------------------------------------- drawing

void AM_View_TreeGraph::drawThumbnail(AM_Context* context, AM_ViewControl& control, AM_Rect& box)
{
    // Draws the parent as a black frame and the control as a white one inside the row, then cuts
    // the used width off the left of box, so that the caller's text starts behind it. Without a
    // parent the box stays untouched. A box 24 high with a 200 x 100 union has scale 0.2 and gives
    // up 12 + 40 + 12 = 64.
    AM_ViewControl* parent = control.getParentControl();
    if (!parent)
        return;
    box.x += kThumbnailGap;
    box.w -= kThumbnailGap;
    const AM_Rect pr = *parent->getRect();
    const AM_Rect kr = *control.getRect();
    const float s = thumbnailScale(pr, kr, box.h);
    const float left = std::min(pr.x, kr.x);
    const float top = std::min(pr.y, kr.y);
    const float unionW = std::max(pr.x + pr.w, kr.x + kr.w) - left;
    // The parent is shifted by its distance from the union's corner, so a child reaching out to
    // the left still fits. With the parent at x 0, the child at -50 and scale 0.2 the frame starts
    // 10 further right.
    const AM_Rect outline{box.x + std::floor((pr.x - left) * s) - 0.5f,
                          box.y + std::floor((pr.y - top) * s) - 0.5f, pr.w * s, pr.h * s};
    context->setColour(kOpaqueBlack);
    context->frameRect(outline, 1.0f);
    // At least 2 in each direction, so that a tiny control remains visible in the picture.
    const AM_Rect inner{outline.x + std::floor((kr.x - pr.x) * s),
                        outline.y + std::floor((kr.y - pr.y) * s),
                        std::max(2.0f, std::floor(kr.w * s)), std::max(2.0f, std::floor(kr.h * s))};
    context->setColour(kOpaqueWhite);
    context->frameRect(inner, 1.0f);
    const float taken = unionW * s + kThumbnailGap;
    box.x += taken;
    box.w -= taken;
}

void AM_View_TreeGraph::drawRow(AM_Context* context, AM_ViewControl& control, int32_t row,
                                AM_Colour* textColour)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_Rect b = drawRowFrame(context, row, control.isSelected());
    const bool hidden = (control.getStateFlags() & AM_ControlState::kHidden) != 0;
    paintLeading(context, viewMan->findGraphic(hidden ? "empty" : "eye"), b, false, "no eye",
                 nullptr);
    char iconName[kIconNameBytes] = {};
    // The icon is looked up by type: a control of type "TextInput" asks for
    // "GUI_ItemIconTextInput". A type without its own icon gets the general one.
    AM_STD::sprintv(iconName, "GUI_ItemIcon%s", control.getTypeName());
    AM_Graphic* icon = viewMan->findGraphic(iconName);
    paintLeading(context, icon ? icon : viewMan->findGraphic("GUI_ItemIcon"), b, true, "no icon",
                 nullptr);
    drawThumbnail(context, control, b);
    if ((control.getKind() & kSceneKinds) != 0)
        context->setColour(kSceneTextColour);
    else
        setPaintOrBlack(context, textColour);
    // A square as wide as the row box is high stays free at the right for the number of children.
    const AM_Rect labelBox{b.x, b.y, b.w - b.h, b.h};
    if (const char* label = labelOf(control))
    {
        // With a label, two lines share the row: the label starts 3 below the top, and the name
        // stands in small type at the bottom. In a box 24 high the name starts at 24 - 10 - 3 =
        // 11.
        context->drawText(label, {labelBox.x, labelBox.y + 3.0f, labelBox.w, labelBox.h}, 0, 0);
        context->setFontSize(kNameFontSize);
        context->drawText(control.getName(),
                          {labelBox.x, labelBox.y + labelBox.h - kNameFontSize - 3.0f, labelBox.w,
                           kNameFontSize + 3.0f},
                          0, 0);
        // The normal size is restored because the child count below and the following rows do not
        // set it themselves.
        context->setFontSize(kFontSize);
    }
    else
        context->drawText(control.getName(), labelBox, 0, 1);
    if (const int32_t children = countChildren(control); children > 0)
    {
        char count[16] = {};
        AM_STD::sprintv(count, "> %d", children);
        context->drawText(count, {labelBox.x + labelBox.w, b.y, b.h, b.h}, 0, 1);
    }
}

bool AM_View_TreeGraph::drawShownRow(AM_Context* context, int32_t row, AM_Colour* textColour)
{
    int32_t depth = 0;
    // The row's upper edge is turned into a control by the same lookup that presses use, so
    // picture and hit test agree under the scroll offset. False means that this row has no
    // control.
    AM_ViewControl* control = findControlAt(static_cast<float>(row * rowHeight), depth);
    if (!control)
        return false;
    drawRow(context, *control, row, textColour);
    return true;
}
