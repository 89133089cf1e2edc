// The row list: where points fall, the first shown row, the wheel, and the
// drawing its owners share.
#include "AM_View/Controls/AM_View_RowList.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cmath>

namespace
{

// Maps points to rows, keeps the first shown row inside the list and paints what does not depend
// on the meaning of a row. The row indexes used here count from the first shown row, not from the
// start of the list. The owner supplies the content through drawShownRow and drawHeader, and knows
// the row count, which it brings in through settleFirstRow and pullBackFirstRow.
constexpr uint32_t kMoveBand = 0xFFFFFF40u;

} // namespace

AM_View_RowList::AM_View_RowList(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
}

void AM_View_RowList::mouseWheel(int32_t delta, uint32_t)
{
    // Only the upper end is held here, because this class has no row count; settleFirstRow deals
    // with the other end. From row 2, a delta of 3 gives row 0 and a delta of -3 gives row 5.
    firstRow = std::max(0, firstRow - delta);
    settleFirstRow();
    invalidate();
}

AM_View_RowList::Place AM_View_RowList::placeOf(const AM_Point& point, float& rowY) const
{
    const AM_Point p{point.x - bounds.x, point.y - bounds.y};
    rowY = 0.0f;
    // Only the width decides Outside. A point above the list still counts as Header, and one below
    // its bottom edge as Rows, with a rowY for which shownRowAt answers -1.
    if (p.x < 0.0f || p.x > bounds.w)
        return Place::Outside;
    const auto header = static_cast<float>(headerHeight);
    if (p.y <= header)
        return Place::Header;
    rowY = p.y - header;
    return Place::Rows;
}

// A skin may give the list any height, and a point may lie anywhere. No
// list shows more rows than kMostRows (16 million rows of a pixel each),
// so a first row plus a shown row's index stays in range.
int32_t AM_View_RowList::rowsIn(float height) const
{
    constexpr int32_t kMostRows = 1 << 24;
    return std::min(AM_math::saturatedInt(height / static_cast<float>(rowHeight)), kMostRows);
}

int32_t AM_View_RowList::visibleRows() const
{
    return rowsIn(bounds.h - static_cast<float>(headerHeight));
}

int32_t AM_View_RowList::shownRowAt(float y) const
{
    const int32_t r = rowsIn(y);
    // The sign is tested on y itself, so a point half a pixel above the rows gives -1 whatever row
    // the division yields.
    return y < 0.0f || r >= visibleRows() ? -1 : r;
}

void AM_View_RowList::pullBackFirstRow(int32_t count, int32_t visible)
{
    // With 10 rows, 4 visible and row 8 first, 10 is less than 12 and the first row becomes 6. A
    // list of 3 rows gives 0 instead of -1.
    if (count >= firstRow + visible)
        return;
    // Redrawn only when the row moved: every paint looks rows up.
    const int32_t pulled = std::max(0, count - visible);
    if (pulled != firstRow)
    {
        firstRow = pulled;
        invalidate();
    }
}

// -------------------------------------------------------------- drawing

void AM_View_RowList::draw(AM_Context* context)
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
    const int32_t rows = rowsIn(bounds.h - static_cast<float>(headerHeight) - 1.0f);
    for (int32_t i = 0; i < rows; ++i)
        if (!drawShownRow(context, i, textColour))
            break;
    if (paintMode == k_TreeViewPaintMode_Move)
        drawMoveMark(context);
    // Painted last, so the header covers a move band that the drag brings over it.
    drawHeader(context, textColour);
}

void AM_View_RowList::drawHeader(AM_Context* context, AM_Colour* textColour)
{
    (void)context;
    (void)textColour;
}

AM_Rect AM_View_RowList::drawRowFrame(AM_Context* context, int32_t row, bool selected)
{
    const auto rowH = static_cast<float>(rowHeight);
    const AM_Rect r{bounds.x + 1.0f, bounds.y + static_cast<float>(headerHeight + row * rowHeight),
                    bounds.w - 2.0f, rowH};
    if (AM_Colour* fill = getColour(selected ? kCellSelected : kCellBack))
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
    // Leaves one pixel free on each side for the lines: a list 200 wide with rows of 40 gives a
    // frame of 198 by 40 and a box of 196 by 38.
    return {r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f};
}

void AM_View_RowList::drawMoveMark(AM_Context* context)
{
    const auto rowH = static_cast<float>(rowHeight);
    const float top = bounds.y + static_cast<float>(headerHeight);
    context->setColour(kMoveBand);
    context->fillRect({bounds.x + 1.0f, dragY - rowH / 2.0f, bounds.w - 2.0f, rowH});
    // Rounds to the nearest row boundary: with top 24 and rows of 40, a dragY of 80 gives boundary
    // 1 (y = 64) and 90 gives boundary 2 (y = 104). Truncation keeps a drag less than one and a
    // half rows above the top on boundary 0.
    const auto boundary = std::trunc((dragY - top) / rowH + 0.5f);
    const float y = top + boundary * rowH;
    context->setColour(kOpaqueBlack);
    context->drawLine({bounds.x + 1.0f, y}, {bounds.x + bounds.w - 1.0f, y}, 2.0f);
}

void AM_View_RowList::paintLeading(AM_Context* context, AM_Graphic* graphic, AM_Rect& box,
                                   bool byWidth, const char* missing, void* user)
{
    if (!graphic)
    {
        AM_STD::log("%s", missing);
        return;
    }
    // The registration lets the image loader load the picture; once is
    // enough.
    if (user && graphic->getUseCount() == 0)
        graphic->use(user);
    const float w = graphic->getWidth();
    const float h = graphic->getHeight();
    const float inset = (box.h - h) / 2.0f;
    graphic->paintSimple(context, {box.x + inset, box.y + inset, w, h}, 1.0f);
    // The caller's box is changed, so successive calls place graphics from left to right. In a box
    // 38 high, a graphic 16 wide takes 16 with byWidth and 38 without.
    const float taken = byWidth ? w : box.h;
    box.x += taken;
    box.w -= taken;
}

void AM_View_RowList::setPaintOrBlack(AM_Context* context, AM_Colour* colour)
{
    if (colour)
        context->setPaint(colour);
    else
        context->setColour(kOpaqueBlack);
}
