// The preset list's drawing: the status texts, the vertical layout (items
// flow down the columns, all columns scroll together), the horizontal
// layout (whole columns scroll), one item with its mark, and the hit test.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Paints the preset list and finds the item under a point. draw picks one of two layouts; both
// keep firstShown in range, refresh the sorted marks and pass visible items to drawItem.
// firstShown counts rows in the vertical layout but whole columns in the horizontal one. Drawing
// also leaves scrollStep, scrollBarRect and thumbRect for the mouse handlers, and row counts that
// itemAt reads. Grid sizes come from a division rounded up, so 10 items in 3 columns need 4 rows.
int32_t ceilDiv(int32_t n, int32_t d)
{
    return d > 0 ? (n + d - 1) / d : 0;
}

} // namespace

// Keeps seen as a copy of the marks and order as the indexes into it, sorted by path: marks c, a,
// b give 1, 2, 0. Both layouts call this before they ask contains about an item, whose answer
// reflects the last call.
void AM_View_PresetSelector::MarkOrder::follow(const std::vector<boost::filesystem::path>& marks)
{
    // The same texts in the same places are the same marks; anything else
    // is sorted afresh, so what is drawn never lags behind the marks.
    if (marks.size() == seen.size() &&
        std::equal(marks.begin(), marks.end(), seen.begin(),
                   [](const boost::filesystem::path& a, const boost::filesystem::path& b)
                   { return a.native() == b.native(); }))
        return;
    seen = marks;
    order.resize(seen.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return seen[a] < seen[b]; });
}

bool AM_View_PresetSelector::MarkOrder::contains(const PresetListItem& item) const
{
    if (order.empty())
        return false;
    const boost::filesystem::path path = item.getFullPath();
    // The search must use the same path ordering as the sort in follow. lower_bound gives the
    // first mark not less than the path, so the test below only has to rule out a greater one.
    const auto at = std::lower_bound(order.begin(), order.end(), path,
                                     [this](size_t index, const boost::filesystem::path& wanted)
                                     { return seen[index] < wanted; });
    return at != order.end() && !(path < seen[*at]);
}

void AM_View_PresetSelector::draw(AM_Context* context)
{
    if (!presetList || !context)
        return;
    context->setFontSize(labelTextSize);
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(kBackground))
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (AM_Colour* text = getColour(kText))
        context->setPaint(text);
    else
        context->setColour(0x000000FFu);
    // Tested before the list is looked at, so an empty list during an update reads as updating and
    // not as an empty folder.
    if (!databaseUsable())
    {
        context->drawText("updating database...", bounds, 1, 1);
        return;
    }
    if (presetList->getItems().empty())
    {
        context->drawText("folder empty", bounds, 1, 1);
        return;
    }
    if (horizontalLayout == 1)
        drawHorizontal(context);
    else
        drawVertical(context);
}

// Items fill a column of rowCount rows before the next begins. With 10 items, 2 columns and room
// for 4 rows, rowCount is 5: items 0 to 4 stand in the first column and 5 to 9 in the second.
void AM_View_PresetSelector::drawVertical(AM_Context* context)
{
    const PresetListItems& items = presetList->getItems();
    const auto n = static_cast<int32_t>(items.size());
    const float x0 = bounds.x;
    const float y0 = bounds.y;
    const float h = bounds.h;
    // Columns are whole pixels wide.
    const int32_t columnPixels =
        (static_cast<int32_t>(bounds.w) - static_cast<int32_t>(kScrollBarSpace)) / columns;
    const auto colW = static_cast<float>(columnPixels);
    rowsPerColumn = static_cast<int32_t>(std::floor(h / kRowHeight));
    rowCount = std::max(ceilDiv(n, columns), rowsPerColumn);
    // The wheel and the paging presses stop firstShown only at zero, so the other end is enforced
    // here. With 10 rows, 4 of them visible, a firstShown of 8 comes back to 6.
    if (rowCount - firstShown < rowsPerColumn)
        firstShown = std::max(rowCount - rowsPerColumn, 0);
    firstShown = std::max(firstShown, 0);
    const float top = y0 + labelTextVOffset - static_cast<float>(firstShown) * kRowHeight;
    markOrder.follow(presetList->markedPaths);
    int32_t column = 0;
    int32_t row = 0;
    for (const PresetListItem& item : items)
    {
        const float x = x0 + static_cast<float>(column) * colW;
        const float y = top + static_cast<float>(row) * kRowHeight;
        if (y0 - 8.0f < y && y < y0 + h - 8.0f)
            drawItem(context, {x, y, colW, kRowHeight}, item, markOrder.contains(item));
        if (++row >= rowCount)
        {
            row = 0;
            if (++column >= columns)
                break;
        }
    }
    if (rowCount > rowsPerColumn)
    {
        scrollBarRect = {x0 + static_cast<float>(columns) * colW + 2.5f, y0 + 2.5f, 11.0f,
                         h - 5.0f};
        const float th =
            static_cast<float>(rowsPerColumn) / static_cast<float>(rowCount) * (h - 6.0f);
        // One row of scrolling moves the thumb by this much. With 10 rows, 5 visible and a track
        // of 100 pixels, the thumb is 50 long and the step 10. pressScrollBar divides the thumb's
        // length by the step to get its page, here 5 rows.
        scrollStep = (h - 6.0f - th) / static_cast<float>(rowCount - rowsPerColumn);
        const float ty = static_cast<float>(firstShown) * scrollStep + scrollBarRect.y + 0.5f;
        thumbRect = {scrollBarRect.x + 0.5f, ty, 10.0f, th};
        if (AM_Colour* border = getColour(kScrollBorder))
            context->setPaint(border);
        context->frameRect(scrollBarRect, 1.0f);
        if (AM_Colour* thumb = getColour(kScrollBar))
            context->setPaint(thumb);
        context->fillRect(thumbRect);
    }
    else
    {
        // A zero step turns off dragging and paging, and a zero width makes mouseDown pass over
        // the bar to the items.
        scrollStep = 0.0f;
        scrollBarRect.w = 0.0f;
        thumbRect.w = 0.0f;
    }
}

void AM_View_PresetSelector::drawHorizontal(AM_Context* context)
{
    computeRowsPerColumn();
    if (rowsPerColumn <= 0)
        return;
    const PresetListItems& items = presetList->getItems();
    const auto n = static_cast<int32_t>(items.size());
    int32_t totalColumns = 0;
    const bool scrolls = n > columns * rowsPerColumn;
    if (scrolls)
    {
        totalColumns = ceilDiv(n, rowsPerColumn);
        // The view ends with the last column: 25 items in columns of 5 make 5 columns, so with 3
        // visible firstShown goes no higher than 2.
        if (totalColumns < firstShown + columns)
            firstShown = totalColumns - columns;
    }
    else
        firstShown = 0;
    firstShown = std::max(firstShown, 0);
    rowCount = rowsPerColumn;
    const int32_t first = firstShown * rowsPerColumn;
    const int32_t last = std::min(n, first + columns * rowsPerColumn);
    markOrder.follow(presetList->markedPaths);
    for (int32_t index = first; index < last; ++index)
    {
        const int32_t k = index - first;
        const PresetListItem& item = items[static_cast<size_t>(index)];
        drawCell(context, k / rowsPerColumn, k % rowsPerColumn, item, markOrder.contains(item));
    }
    if (!scrolls)
    {
        scrollStep = 0.0f;
        scrollBarRect.w = 0.0f;
        thumbRect.w = 0.0f;
        return;
    }
    scrollBarRect = {bounds.x + 0.5f, bounds.y + bounds.h - 12.0f + 0.5f, bounds.w - 1.0f, 11.0f};
    scrollStep = (bounds.w - 2.0f) / static_cast<float>(totalColumns);
    thumbRect = {static_cast<float>(firstShown) * scrollStep + scrollBarRect.x + 0.5f,
                 scrollBarRect.y + 0.5f, static_cast<float>(columns) * scrollStep, 10.0f};
    if (AM_Colour* border = getColour(kScrollBorder))
        context->setPaint(border);
    context->frameRect(scrollBarRect, 1.0f);
    if (AM_Colour* thumb = getColour(kScrollBar))
        context->setPaint(thumb);
    context->fillRect(thumbRect);
}

void AM_View_PresetSelector::drawCell(AM_Context* context, int32_t column, int32_t row,
                                      const PresetListItem& item, bool marked)
{
    const int32_t columnPixels = static_cast<int32_t>(bounds.w) / columns;
    const auto colW = static_cast<float>(columnPixels);
    const AM_Rect cell{bounds.x + static_cast<float>(column) * colW,
                       bounds.y + labelTextVOffset + static_cast<float>(row) * kRowHeight, colW,
                       kRowHeight};
    context->pushClip();
    // drawItem does not clip the name in the horizontal layout, so this clip is what keeps it
    // within its column.
    context->intersectClipRect({cell.x, cell.y, colW, bounds.h});
    drawItem(context, cell, item, marked);
    context->popClip();
}

void AM_View_PresetSelector::drawItem(AM_Context* context, const AM_Rect& cell,
                                      const PresetListItem& item, bool marked)
{
    // -1 means no mark or no entry, 0 is junk and 1 or more is a favourite's number.
    const int32_t mark = item.hasEntry() ? item.entry().mark : -1;
    const bool junk = mark == 0;
    const bool favourite = mark >= 1;
    const AM_Rect band{cell.x, cell.y + 3.0f, cell.w, 14.0f};
    AM_Colour* back = nullptr;
    if (marked)
    {
        // A marked item falls back to the plain highlight when its junk or favourite colour is not
        // defined; an unmarked one then gets no band.
        back = junk ? getColour(kJunkHiliteBack) : favourite ? getColour(kFavHiliteBack) : nullptr;
        if (!back)
            back = getColour(kHiliteBack);
    }
    else if (favourite)
        back = getColour(kFavBack);
    else if (junk)
        back = getColour(kJunkBack);
    if (back)
    {
        context->setPaint(back);
        context->fillRect(band);
    }
    // Frames the item named by contextPath. A marked item is left out as it is highlighted
    // already, and the full path is asked for only while contextPath is set.
    if (!marked && !contextPath.empty() && getColour(kHiliteBack) &&
        item.getFullPath() == contextPath)
    {
        context->setPaint(getColour(kHiliteBack));
        context->frameRect(band, 2.0f);
    }
    AM_Colour* text = getColour(kText);
    // The last colour that exists wins, so the more specific one is offered last and kText remains
    // when none is defined.
    auto prefer = [&text](AM_Colour* colour)
    {
        if (colour)
            text = colour;
    };
    if (marked)
    {
        prefer(getColour(kHiliteText));
        prefer(favourite ? getColour(kFavHiliteText) : junk ? getColour(kJunkHiliteText) : nullptr);
    }
    else
        prefer(favourite ? getColour(kFavText) : junk ? getColour(kJunkText) : nullptr);
    if (text)
        context->setPaint(text);
    else
        context->setColour(0x000000FFu);
    const std::string& shown = item.sortKey();
    const AM_Rect textRect{cell.x + kRowHeight, cell.y, cell.w - kRowHeight, kRowHeight};
    context->pushClip();
    if (horizontalLayout == 0)
        context->intersectClipRect(textRect);
    context->drawText(shown.c_str(), textRect, labelTextAlignment, labelTextVAlignment);
    context->popClip();
    // Graphic 0 is the background, so mark 0 takes graphic 1 and so on. A mark above
    // kFavouriteIcons gets no icon.
    if (mark >= 0 && mark <= kFavouriteIcons)
        if (AM_Graphic* icon = getGraphic(mark + 1))
            icon->paintSimple(context, {cell.x, cell.y + 3.0f, 14.0f, 14.0f}, 1.0f);
}

// Reverses the layout arithmetic to get from a point to an index. The pointer leads into the
// list's own items and can go stale when the list is relisted, which is why mouseDown looks its
// item up again after a load.
PresetListItem* AM_View_PresetSelector::itemAt(const AM_Point& point)
{
    if (!presetList)
        return nullptr;
    PresetListItems& items = presetList->getItems();
    const auto n = static_cast<int32_t>(items.size());
    int64_t index = -1;
    if (horizontalLayout == 1)
    {
        if (bounds.w <= 0.0f)
            return nullptr;
        const auto column =
            static_cast<int32_t>(static_cast<float>(columns) * (point.x - bounds.x) / bounds.w +
                                 static_cast<float>(firstShown));
        // With 3 columns over 300 pixels, an x offset of 150 and firstShown 2 give 3.5, cut to
        // column 3; on row 2 with 5 rows per column that is item 17.
        index = static_cast<int64_t>(column) * rowsPerColumn +
                static_cast<int32_t>((point.y - bounds.y) / rowHeight);
    }
    else
    {
        const float usable = bounds.w - (rowsPerColumn < rowCount ? kScrollBarSpace : 0.0f);
        const int32_t colW = static_cast<int32_t>(usable) / columns;
        if (point.x >= bounds.x + usable || colW <= 0)
            return nullptr;
        const int32_t shown =
            std::max(static_cast<int32_t>(std::floor(bounds.h / kRowHeight)), ceilDiv(n, columns));
        // With 10 items in 2 columns and room for 4 rows, shown is 5. The third visible row of the
        // second column at firstShown 1 gives 2 + 5 + 1, item 8.
        index = static_cast<int32_t>((point.y - bounds.y) / kRowHeight) +
                static_cast<int64_t>(shown) *
                    static_cast<int32_t>((point.x - bounds.x) / static_cast<float>(colW)) +
                firstShown;
    }
    if (index < 0 || index >= n)
        return nullptr;
    return &items[static_cast<size_t>(index)];
}
