// The cell grid's drawing: the frame, the boxes (sliding while a box is
// dragged in a one-column grid), the connections as straight lines and
// Catmull-Rom curves, and the lifted box under the pointer.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Grid.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 lie off it and only set its
// direction there, along p2 - p0 at p1 and along p3 - p1 at p2. On one axis with 0, 0, 10, 10 and
// t = 0.5 the sum is 0.5 * (5 + 7.5 - 2.5) = 5, the middle.
AM_Point catmullRom(const AM_Point& p0, const AM_Point& p1, const AM_Point& p2, const AM_Point& p3,
                    float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    auto axis = [&](float a, float b, float c, float d)
    {
        return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t2 +
                       (3.0f * b - a - 3.0f * c + d) * t3);
    };
    return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

// The sub-picture named after the module, else after its name without the
// trailing digits (at least one character kept); the picture itself when
// it has none of them.
AM_Graphic* pictureFor(AM_Graphic* picture, const std::string& name)
{
    // The search starts at the picture's first child. A null picture, a picture without such a
    // child or an empty name leaves the argument as it came, so the result may be null and
    // drawCell tests it.
    auto* first = picture ? dynamic_cast<AM_Graphic*>(picture->getFirstChild()) : nullptr;
    if (!first || name.empty())
        return picture;
    if (AM_Graphic* own = first->find(name.c_str(), 0))
        return own;
    size_t end = name.size();
    // "EQ12" is cut to "EQ", while "12" stops at "1" because the first character is kept even when
    // it is a digit.
    while (end > 1 && name[end - 1] >= '0' && name[end - 1] <= '9')
        --end;
    // Nothing was cut, so a second search would repeat the one that has just failed.
    if (end == name.size())
        return picture;
    AM_Graphic* base = first->find(name.substr(0, end).c_str(), 0);
    return base ? base : picture;
}

} // namespace

// The cells divide the bounds evenly, and the box leaves 4 free at the left and right and 3 above
// and below. With 400 across 4 columns, column 1 is the cell from 100 to 200 and its box starts at
// 104 and is 92 wide. Both counts must be at least 1, as they are divisors. The connections repeat
// these margins, so change them together.
AM_Rect AM_View_Grid::boxRect(int32_t column, int32_t row) const
{
    const float cw = bounds.w / static_cast<float>(columns);
    const float ch = bounds.h / static_cast<float>(rows);
    return {bounds.x + static_cast<float>(column) * cw + 4.0f,
            bounds.y + static_cast<float>(row) * ch + 3.0f, cw - 8.0f, ch - 6.0f};
}

// The vertical offset of a box while a box is dragged in a one-column grid.
float AM_View_Grid::slideOf(int32_t column, int32_t row) const
{
    // With more columns AM_GridModel::move exchanges two cells, so nothing between them has to
    // make room. A negative targetRow means there is no target.
    if (columns != 1 || !dragValid() || targetRow < 0 || column != dragColumn)
        return 0.0f;
    const float ch = bounds.h / static_cast<float>(rows);
    const int32_t s = dragRow;
    const int32_t t = targetRow;
    // This previews the result of move. Dragged from row 5 up to row 2, the boxes of rows 2 to 4
    // go down by one cell; row 5 itself does not slide.
    if (t < s && row >= t && row <= s - 1)
        return ch;
    // Dragged from row 2 down to row 5, the boxes of rows 3 to 5 go up by one cell.
    if (s < t && row >= s + 1 && row <= t)
        return -ch;
    return 0.0f;
}

// Draws from a module's top at p1 to its source's bottom at p2 in the paint already set. The outer
// points are chosen so that p0 shares its x with p2 and p3 with p1: both end directions then have
// no horizontal part, and the curve meets the two boxes vertically. The factor 5 sets how far it
// runs on before it bends across.
void AM_View_Grid::drawCurve(AM_Context* context, const AM_Point& p1, const AM_Point& p2, float ch)
{
    const AM_Point p0{p2.x, p1.y + 5.0f * ch};
    const AM_Point p3{p1.x, p2.y - 5.0f * ch};
    // One piece for each two units of distance: ends 100 apart give 50 pieces and 51 points. Ends
    // less than 2 apart give none, so the loop with its division by pieces is skipped and the
    // single point left is not drawn.
    const auto pieces = static_cast<int32_t>(std::trunc(std::hypot(p2.x - p1.x, p2.y - p1.y) / 2));
    std::vector<AM_Point> points{p1};
    for (int32_t i = 1; i <= pieces; ++i)
        points.push_back(
            catmullRom(p0, p1, p2, p3, static_cast<float>(i) / static_cast<float>(pieces)));
    if (points.size() >= 2)
        context->drawPolyline(points.data(), static_cast<int>(points.size()), 1.0f, false);
}

// Uses the paint that draw has set for the lines. The ends are worked out from the grid's own
// cells, without slideOf. The first pass draws the outputs to the lower edge, the second the
// inputs and side-chains of the modules that are on.
void AM_View_Grid::drawConnections(AM_Context* context)
{
    const float cw = bounds.w / static_cast<float>(columns);
    const float ch = bounds.h / static_cast<float>(rows);
    auto centreX = [&](int32_t c) { return bounds.x + (static_cast<float>(c) + 0.5f) * cw; };
    // The lower edge of the box that boxRect gives for row r: the cell's end less the margin of 3.
    auto bottomOf = [&](int32_t r)
    { return (static_cast<float>(r) + 1.0f) * ch + bounds.y - 3.0f; };
    // Rows are searched from the bottom up and the search ends at the first module that is on, so
    // a column has at most one line to the grid's lower edge.
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = rows - 1; r >= 0; --r)
            if (AM_GridModel::isOn(grid, c, r))
            {
                const float x = centreX(c) + 0.5f;
                context->drawLine({x, bottomOf(r)}, {x, bounds.y + bounds.h}, 1.0f);
                break;
            }
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t k = 0; k < columns; ++k)
        {
            if (!AM_GridModel::isOn(grid, k, r))
                continue;
            const uint32_t flags = grid.at(k, r).flags;
            const AM_Point top{centreX(k), bounds.y + static_cast<float>(r) * ch + 3.0f};
            for (int32_t c : AM_GridModel::inputColumns(flags))
            {
                // A flag may name a column with no active module in reach; sourceRow then gives -1
                // and no line is drawn for it.
                const int32_t source = AM_GridModel::sourceRow(grid, c, k, r);
                if (source < 0)
                    continue;
                const AM_Point end{centreX(c), bottomOf(source)};
                // Within one column both ends have the same x, so a straight line is enough.
                if (c == k)
                    context->drawLine(top, end, 1.0f);
                else
                    drawCurve(context, top, end, ch);
            }
            for (int32_t c : AM_GridModel::sideChainColumns(flags))
            {
                const int32_t source = AM_GridModel::sourceRow(grid, c, k, r);
                if (source < 0)
                    continue;
                // A quarter of the box width, cw - 8 as in boxRect: 23 for a box 92 wide. The
                // side-chain starts that far from the middle, on the side where its source lies
                // (to the right for the same column), which keeps it apart from the input that
                // ends in the middle.
                const float quarter = (cw - 8.0f) / 4.0f;
                const AM_Point start{top.x + (c >= k ? quarter : -quarter), top.y};
                drawCurve(context, start, {centreX(c), bottomOf(source)}, ch);
            }
        }
}

// Paints from back to front, so the order matters: background, border and picture, then the boxes,
// the target's frame, the connections, and last the lifted box, which must cover the rest. A
// colour or picture that is not set leaves its step out.
void AM_View_Grid::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Colour* background = getColour(kBackground))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
    if (AM_Graphic* picture = getGraphic(kBackgroundGraphic))
        picture->paintSimple(context, bounds, 1.0f);
    const bool lifting = dragValid();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t k = 0; k < columns; ++k)
        {
            AM_Rect box = boxRect(k, r);
            box.y += slideOf(k, r);
            const AM_GridCell& cell = grid.at(k, r);
            // A slot is shown as an outline when it has no name, when its module is marked
            // kUnplaced, or when its module is the one being dragged, which is painted under the
            // pointer at the end instead.
            const bool empty = !AM_GridModel::hasName(cell) ||
                               (cell.flags & AM_GridFlag::kUnplaced) != 0 ||
                               (lifting && k == dragColumn && r == dragRow);
            if (!empty)
                drawCell(context, box, k, r, false);
            else if (AM_Colour* outline = getColour(kModuleBorder))
            {
                context->setPaint(outline);
                context->frameRect({box.x + 0.5f, box.y + 0.5f, box.w, box.h}, 1.0f);
            }
        }
    if (lifting && targetColumn >= 0 && targetRow >= 0)
        if (AM_Colour* shade = getColour(kModuleShade))
        {
            const AM_Rect target = boxRect(targetColumn, targetRow);
            context->setPaint(shade);
            context->frameRect({target.x + 0.5f, target.y + 0.5f, target.w, target.h}, 1.0f);
        }
    if (AM_Colour* line = getColour(kLine))
    {
        context->setPaint(line);
        drawConnections(context);
    }
    if (!lifting)
        return;
    const float cw = bounds.w / static_cast<float>(columns);
    const float ch = bounds.h / static_cast<float>(rows);
    // Centred on the pointer and a little larger than a box at rest: in a cell of 100 by 30 it is
    // 94 by 28, where boxRect gives 92 by 24.
    AM_Rect box{dragPoint.x - cw / 2.0f + 3.0f, dragPoint.y - ch / 2.0f + 1.0f, cw - 6.0f,
                ch - 2.0f};
    // Keeps the lifted box within the grid when the pointer leaves it. std::clamp needs an upper
    // limit that is not below the lower one, which std::max ensures.
    box.x = std::clamp(box.x, bounds.x, std::max(bounds.x, bounds.x + bounds.w - box.w));
    box.y = std::clamp(box.y, bounds.y, std::max(bounds.y, bounds.y + bounds.h - box.h));
    drawCell(context, box, dragColumn, dragRow, true);
}

void AM_View_Grid::drawCellText(AM_Context* context, const AM_Rect& rect, int32_t column,
                                int32_t row)
{
    const AM_GridCell& cell = grid.at(column, row);
    std::string text = AM_GridModel::name(cell);
    // With the flag set "EQ1" is shown as "EQ", and "EQ2" stays as it is. Only the local copy is
    // shortened; the name in the cell, by which the selection is compared, keeps its digit.
    if ((cell.flags & AM_GridFlag::kDropTrailingOne) != 0 && !text.empty() && text.back() == '1')
        text.pop_back();
    if (AM_Font* font = getFont())
        context->setFont(font);
    context->setFontSize(getFontSize());
    context->drawText(text.c_str(), rect, 1, 1);
}

// Chooses picture, text colour and fill from three states: on, lifted and selected. It starts from
// the off look, goes over to the on look where that applies, and lets the selection override both;
// each replacement that is not set falls back to the choice before it.
void AM_View_Grid::drawCell(AM_Context* context, const AM_Rect& rect, int32_t column, int32_t row,
                            bool lifted)
{
    const std::string name = AM_GridModel::name(grid.at(column, row));
    const bool on = AM_GridModel::isOn(grid, column, row);
    AM_Graphic* picture = getGraphic(kModuleBGOff);
    AM_Colour* text = getColour(kTextOff);
    // A lifted module that is off keeps its off look only when both the off picture and the off
    // text colour exist; otherwise it takes the on look, so the two are not mixed needlessly.
    const bool keepOff = lifted && !on && picture && text;
    if (!lifted && !on)
        text = text ? text : getColour(kText);
    else if (!keepOff)
    {
        picture = getGraphic(kModuleBG) ? getGraphic(kModuleBG) : picture;
        text = getColour(kText) ? getColour(kText) : text;
    }
    const bool selected = !name.empty() && name == getSelectedName();
    if (selected)
    {
        picture = getGraphic(kModuleBGSelect) ? getGraphic(kModuleBGSelect) : picture;
        text = getColour(kTextSelect) ? getColour(kTextSelect) : text;
        // From here on lifted only affects the fill: a selected module that is off now takes
        // kModuleBackOff even under the pointer.
        lifted = false;
    }
    // Must follow the choice above, since the module's own sub-picture is looked up inside the
    // picture chosen for its state.
    picture = pictureFor(picture, name);
    // kModuleBack switches this whole step: without it there is neither fill nor frame, even if
    // the other fill colours are set.
    if (AM_Colour* back = getColour(kModuleBack))
    {
        AM_Colour* fill = selected && getColour(kModuleSelect) ? getColour(kModuleSelect) : back;
        // A module that is off and at rest takes kModuleBackOff in place of any other fill. When
        // that colour is not set, fill is null and the box gets a thin frame in the text colour.
        if (!lifted && !on)
            fill = getColour(kModuleBackOff);
        if (fill)
        {
            context->setPaint(fill);
            context->fillRect(rect);
        }
        else if (text)
        {
            context->setPaint(text);
            context->frameRect(rect, 0.5f);
        }
    }
    if (picture)
        picture->paintSimple(context, rect, 1.0f);
    if (text)
    {
        context->setPaint(text);
        drawCellText(context, {rect.x, rect.y - 1.0f, rect.w, rect.h}, column, row);
    }
}
