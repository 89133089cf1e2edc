// The node view's picture: the rows with eye, triangle, icon, name and
// child count, the drop mark of a move and the header.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_StackElement.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

namespace
{

// The triangle of a folder takes this much room left of the icon.
constexpr float kTriangleWidth = 12.0f;

// Counts direct children only: a folder holding two folders of five elements each shows 2, not 12.
int32_t countChildren(const AM_View_StackElement* node)
{
    int32_t n = 0;
    for (AM_View_StackElement* c = node->firstChildElement(); c; c = c->nextElement())
        ++n;
    return n;
}

} // namespace

void AM_View_NodeView::drawRow(AM_Context* context, AM_View_StackElement* node, int32_t depth,
                               int32_t row, AM_Colour* textColour)
{
    const auto rowH = static_cast<float>(rowHeight);
    AM_Rect b = drawRowFrame(context, row, node->isSelected());
    AM_ViewMan* viewMan = getViewMan();
    paintLeading(context, viewMan->findGraphic(node->isHidden() ? "empty" : "eye"), b, false,
                 "no eye", this);
    // The shift comes after the eye is painted, so the eyes stand in one column at every depth. x
    // grows and w shrinks by the same amount, which keeps the right edge in place: depth 2 with
    // indent 32 moves the rest of the row 64 to the right.
    const auto shift = static_cast<float>(depth * indent);
    b.x += shift;
    b.w -= shift;
    // An empty folder gets no triangle and gives up no room for one, so its icon starts where a
    // plain element's does.
    if (treeMode && node->isFolder() && node->firstChildElement())
    {
        const float c = b.y + (rowH - 8.0f) / 2.0f;
        context->setColour(kOpaqueBlack);
        if (node->isOpen())
        {
            const AM_Point open[] = {
                {b.x, c + 1.0f}, {b.x + 5.0f, c + 9.0f}, {b.x + 10.0f, c + 1.0f}};
            context->fillPolygon(open, 3, static_cast<PathShader*>(nullptr));
        }
        else
        {
            const AM_Point closed[] = {
                {b.x + 1.0f, c}, {b.x + 1.0f, c + 10.0f}, {b.x + 9.0f, c + 5.0f}};
            context->fillPolygon(closed, 3, static_cast<PathShader*>(nullptr));
        }
        b.x += kTriangleWidth;
        b.w -= kTriangleWidth;
    }
    // Stack elements have no icon of their own: the common one stands in.
    paintLeading(context, viewMan->findGraphic("GUI_ItemIcon"), b, true, "no icon", this);
    setPaintOrBlack(context, textColour);
    // The name leaves a square of the row's height free at the right for the child count. With b.x
    // 0, b.w 200 and b.h 20 the name runs from 10 to 180 and the count from 180 to 200.
    const AM_Rect nameBox{b.x + 10.0f, b.y, b.w - b.h - 10.0f, b.h};
    context->drawText(node->getName(), nameBox, 0, 1);
    if (const int32_t children = countChildren(node); children > 0)
    {
        char count[16] = {};
        AM_STD::sprintv(count, "> %d", children);
        context->drawText(
            count, {nameBox.x + nameBox.w, b.y, b.x + b.w - nameBox.x - nameBox.w, b.h}, 0, 1);
    }
}

void AM_View_NodeView::drawHeader(AM_Context* context, AM_Colour* textColour)
{
    // Drawing also settles the member: a root that has left the tree is replaced by the tree's top
    // before its parent and name are read below.
    rootNode = listedRoot();
    if (!rootNode)
        return;
    setPaintOrBlack(context, textColour);
    const auto header = static_cast<float>(headerHeight);
    AM_Rect rest{bounds.x, bounds.y, bounds.w, header};
    if (rootNode->getParent())
    {
        context->drawText("up", {bounds.x, bounds.y, header, header}, 1, 1);
        rest.x += header;
        rest.w -= header;
    }
    context->drawText(rootNode->getName(), rest, 1, 1);
}

bool AM_View_NodeView::drawShownRow(AM_Context* context, int32_t row, AM_Colour* textColour)
{
    int32_t depth = 0;
    // findNodeAt takes a height within the row area, so the row's top edge stands for it: row 3 at
    // a row height of 20 asks for y 60.
    AM_View_StackElement* node = findNodeAt(static_cast<float>(row * rowHeight), depth);
    if (!node)
        return false;
    drawRow(context, node, depth, row, textColour);
    return true;
}
