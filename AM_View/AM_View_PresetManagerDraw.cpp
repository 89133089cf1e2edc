// The folder tree's drawing: the rows with the selection bar, the menu and
// drop frames, the triangles, icons and names, the thin scroll bar, and
// the hit test.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_PresetManager.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"

#include <algorithm>

void AM_View_PresetManager::draw(AM_Context* context)
{
    // Until the database is usable nothing is painted, not even the background.
    if (!context || !list || !databaseUsable())
        return;
    context->setFontSize(labelTextSize);
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(kBackground))
    {
        // The fill goes over the graphic, so an opaque colour hides it.
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (AM_Colour* text = getColour(kText))
        context->setPaint(text);
    else
        context->setColour(0x000000FFu);
    // Computed again on each draw, since the control may have been resized; the timer and the drag
    // code use the stored value.
    visibleRows = static_cast<int32_t>(bounds.h * 0.0625f);
    // The row width is cut to whole pixels and always leaves 16 for the scroll strip: a width of
    // 200.7 gives 184. The vertical offset moves the whole row, with its bar, triangle and icon,
    // and not just the text.
    AM_Rect row{bounds.x, bounds.y + labelTextVOffset,
                static_cast<float>(static_cast<int32_t>(bounds.w) - 16), kRowHeight};
    const std::vector<FolderRow> rows = collectRows();
    PresetFolder* selected = list->getSelectedFolder();
    // Stored before the early return, so an empty tree also resets the count the timer scrolls by.
    rowCount = static_cast<int32_t>(rows.size());
    if (rows.empty())
        return;
    int32_t last = firstRow + visibleRows - 1;
    // Pulls the view back when rows have disappeared below it. With 30 rows, 12 visible and
    // firstRow 25, only 5 would remain, so firstRow becomes 18 and last 29. With 10 rows it
    // becomes 0 and last 9.
    if (rowCount - firstRow < visibleRows)
    {
        firstRow = std::max(rowCount - visibleRows, 0);
        last = rowCount - 1;
    }
    // setFirstRow stores any value, so a negative one is corrected here before it is used as an
    // index.
    firstRow = std::max(firstRow, 0);
    last = std::min(last, rowCount - 1);
    context->pushClip();
    // The strip is clipped off only when the bar will be drawn.
    context->intersectClipRect(
        {bounds.x, bounds.y, bounds.w - (rowCount > visibleRows ? 16.0f : 0.0f), bounds.h});
    // Marks are cleared on the whole tree first and drawRow sets them again, so afterwards only
    // folders in the rows just drawn carry one.
    if (PresetFolder* root = list->getRoot())
        PresetFolder::visit(root, [](PresetFolder& folder) { folder.setDrawn(false); });
    bool outdated = false;
    for (int32_t k = firstRow; k <= last; ++k)
    {
        drawRow(context, rows[static_cast<size_t>(k)], row, selected, outdated);
        row.y += kRowHeight;
    }
    if (outdated && list->hasReadyDatabase())
        list->folderRowsState = 1;
    // The row clip has to go before the scroll bar is drawn, because it excludes the strip.
    context->popClip();
    if (rowCount > visibleRows)
        drawScrollBar(context, static_cast<float>(static_cast<int32_t>(bounds.w) - 16));
}

void AM_View_PresetManager::drawRow(AM_Context* context, const FolderRow& row, const AM_Rect& rect,
                                    PresetFolder* selected, bool& outdated)
{
    PresetFolder* folder = row.folder;
    folder->setDrawn(true);
    // Only ever turned on, so one outdated row is enough for the whole draw.
    outdated = outdated || folder->isCountDirty();
    const AM_Rect band{rect.x, rect.y + 3.0f, rect.w, 15.0f};
    AM_Colour* text = getColour(kText);
    // The selection takes precedence: a selected folder gets the filled bar and no menu frame,
    // even if the menu is open on it.
    if (folder == selected)
    {
        if (AM_Colour* hilite = getColour(kHiliteBack))
        {
            context->setPaint(hilite);
            context->fillRect(band);
        }
        if (getColour(kHiliteText))
            text = getColour(kHiliteText);
    }
    else if (!menuPath.empty() && folder->getTreePath() == menuPath && getColour(kHiliteBack))
    {
        context->setPaint(getColour(kHiliteBack));
        context->frameRect(band, 2.0f);
    }
    if (text)
        context->setPaint(text);
    else
        context->setColour(0x000000FFu);
    // Drawn after the text paint is set, so the frame has the colour of the row's text.
    if (folder == dropTarget)
        context->frameRect({rect.x + 0.5f, rect.y + 3.5f, rect.w - 1.0f, 14.0f}, 1.0f);
    // Level 1 starts at the left edge. With the default indent of 16, level 3 puts the triangle at
    // 2 * 16 + 2 = 34, and the name at 2 * 16 + 12 = 44, or at 60 after an icon.
    const float level = static_cast<float>(row.level - 1);
    if (folder->numChildren() > 0)
    {
        const float tx = level * rowIndent + rect.x + 2.0f;
        const float ty = rect.y + 5.0f;
        const float s = kRowHeight - 8.0f;
        if (folder->isExpanded())
        {
            const AM_Point down[] = {{tx, ty}, {tx + s, ty}, {tx + s / 2.0f, ty + s}};
            context->fillPolygon(down, 3, static_cast<PathShader*>(nullptr));
        }
        else
        {
            const AM_Point right[] = {{tx, ty}, {tx + s, ty + s / 2.0f}, {tx, ty + s}};
            context->fillPolygon(right, 3, static_cast<PathShader*>(nullptr));
        }
    }
    float offset = level * rowIndent + textDistance;
    const bool icons = list->preference(ModulePresetList::kShowFolderIcons);
    // Without an icon the name moves left into its place.
    if (AM_Graphic* icon = folder->getIcon(list->getViewMan(), icons))
    {
        icon->paintSimple(context, {rect.x + offset, rect.y + 3.0f - 0.5f, 14.0f, 14.0f}, 1.0f);
        offset += 16.0f;
    }
    const std::string name = folder->getDisplayName();
    context->drawText(name.c_str(), {rect.x + offset, rect.y, rect.w - offset, rect.h},
                      labelTextAlignment, labelTextVAlignment);
}

// Call this only with more rows than fit: equal counts would divide by zero in thumbStep, and draw
// checks for that.
void AM_View_PresetManager::drawScrollBar(AM_Context* context, float xOffset)
{
    context->pushClip();
    context->intersectClipRect(bounds);
    const AM_Rect track{xOffset + bounds.x + 2.5f, bounds.y + 2.5f, 11.0f, bounds.h - 5.0f};
    if (AM_Colour* border = getColour(kScrollBorder))
    {
        context->setPaint(border);
        context->frameRect(track, 1.0f);
    }
    const float height =
        (track.h - 1.0f) * static_cast<float>(visibleRows) / static_cast<float>(rowCount);
    // thumbStep is the thumb's travel per row. With a height of 206, 12 visible rows and 48 in
    // all, the thumb is 200 * 12 / 48 = 50 high and each of the 36 steps moves it 150 / 36, so the
    // last position ends exactly at the bottom.
    thumbStep = ((track.h - 1.0f) - height) / static_cast<float>(rowCount - visibleRows);
    thumbRect = {track.x + 0.5f, static_cast<float>(firstRow) * thumbStep + track.y + 0.5f, 10.0f,
                 height};
    if (AM_Colour* thumb = getColour(kScrollBar))
        context->setPaint(thumb);
    context->fillRect(thumbRect);
    context->popClip();
}

AM_View_PresetManager::FolderRow AM_View_PresetManager::rowAt(const AM_Point& point)
{
    const std::vector<FolderRow> rows = collectRows();
    // A point 40 below the top with firstRow 5 gives 5 + 2 = 7. Only the height counts; x is
    // ignored.
    const auto index =
        static_cast<int64_t>(firstRow) + static_cast<int64_t>((point.y - bounds.y) / kRowHeight);
    // The cast rounds toward zero, so a point just above the control would otherwise hit the first
    // row. A miss returns level -1 and a null folder.
    if (point.y < bounds.y || index < 0 || index >= static_cast<int64_t>(rows.size()))
        return {};
    return rows[static_cast<size_t>(index)];
}

PresetFolder* AM_View_PresetManager::folderAt(const AM_Point& point)
{
    // Null when the point is on no row.
    return rowAt(point).folder;
}
