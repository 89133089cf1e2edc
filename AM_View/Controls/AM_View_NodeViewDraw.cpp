// The node view's picture: the rows with eye, triangle, icon, name and
// child count, the drop mark of a move and the header.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_StackElement.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cmath>

namespace
{

constexpr uint32_t kOpaqueBlack = 0x000000FFu;
constexpr uint32_t kMoveBand = 0xFFFFFF40u;
constexpr float kFontSize = 12.0f;
// The triangle of a folder takes this much room left of the icon.
constexpr float kTriangleWidth = 12.0f;

void setPaintOrBlack(AM_Context* context, AM_Colour* colour)
{
    if (colour)
        context->setPaint(colour);
    else
        context->setColour(kOpaqueBlack);
}

int32_t countChildren(const AM_View_StackElement* node)
{
    int32_t n = 0;
    for (AM_View_StackElement* c = node->firstChildElement(); c; c = c->nextElement())
        ++n;
    return n;
}

} // namespace

void AM_View_NodeView::paintLeading(AM_Context* context, AM_Graphic* graphic, AM_Rect& box,
                                    bool byWidth, const char* missing)
{
    if (!graphic)
    {
        AM_STD::log("%s", missing);
        return;
    }
    // The registration lets the image loader load the picture; once is
    // enough.
    if (graphic->getUseCount() == 0)
        graphic->use(this);
    const float w = graphic->getWidth();
    const float h = graphic->getHeight();
    const float inset = (box.h - h) / 2.0f;
    graphic->paintSimple(context, {box.x + inset, box.y + inset, w, h}, 1.0f);
    const float taken = byWidth ? w : box.h;
    box.x += taken;
    box.w -= taken;
}

void AM_View_NodeView::drawRow(AM_Context* context, AM_View_StackElement* node, int32_t depth,
                               int32_t row, AM_Colour* textColour)
{
    const auto rowH = static_cast<float>(rowHeight);
    const AM_Rect r{bounds.x + 1.0f, bounds.y + static_cast<float>(headerHeight + row * rowHeight),
                    bounds.w - 2.0f, rowH};
    if (AM_Colour* fill = getColour(node->isSelected() ? kCellSelected : kCellBack))
    {
        context->setPaint(fill);
        context->fillRect(r);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        context->drawLine({r.x, r.y}, {r.x + r.w, r.y}, 1.0f);
        context->setColour(kOpaqueBlack);
        context->drawLine({r.x, r.y + rowH - 1.0f}, {r.x + r.w, r.y + rowH - 1.0f}, 1.0f);
    }
    AM_Rect b{r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f};
    AM_ViewMan* viewMan = getViewMan();
    paintLeading(context, viewMan->findGraphic(node->isHidden() ? "empty" : "eye"), b, false,
                 "no eye");
    const auto shift = static_cast<float>(depth * indent);
    b.x += shift;
    b.w -= shift;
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
    paintLeading(context, viewMan->findGraphic("GUI_ItemIcon"), b, true, "no icon");
    setPaintOrBlack(context, textColour);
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

void AM_View_NodeView::draw(AM_Context* context)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!context || !viewMan)
        return;
    if (AM_Colour* background = getColour(kBackGround))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    AM_Colour* textColour = getColour(kText);
    if (!textColour)
        textColour = viewMan->findColour("black");
    context->setFontSize(kFontSize);
    const auto rows = static_cast<int32_t>((bounds.h - static_cast<float>(headerHeight) - 1.0f) /
                                           static_cast<float>(rowHeight));
    for (int32_t i = 0; i < rows; ++i)
    {
        int32_t depth = 0;
        AM_View_StackElement* node = findNodeAt(static_cast<float>(i * rowHeight), depth);
        if (!node)
            break;
        drawRow(context, node, depth, i, textColour);
    }
    if (paintMode == k_TreeViewPaintMode_Move)
    {
        const auto rowH = static_cast<float>(rowHeight);
        const float top = bounds.y + static_cast<float>(headerHeight);
        context->setColour(kMoveBand);
        context->fillRect({bounds.x + 1.0f, dragY - rowH / 2.0f, bounds.w - 2.0f, rowH});
        const auto boundary = std::trunc((dragY - top) / rowH + 0.5f);
        const float y = top + boundary * rowH;
        context->setColour(kOpaqueBlack);
        context->drawLine({bounds.x + 1.0f, y}, {bounds.x + bounds.w - 1.0f, y}, 2.0f);
    }
    drawHeader(context, textColour);
}
