// The table framework's mouse handling, selection, new row, chains and
// paging.
#include "AM_View/AM_View_AbstractTableControl.h"

#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>

namespace
{

// Turns mouse input and page actions into changes of scroll position, selection and page for a
// single table or a chain of them. A press is mapped to a toolbar button, the scroll bar or a
// cell, and a cell press selects the row before its column's interaction gets the event. A table
// standing alone scrolls by firstVisibleRow, while a chain moves by the top table's page, from
// which the slaves derive their row offsets. Drags rely on the state left by the press (lastMouse,
// handleDragging, grabOffset); mouseUp ends them and refreshes the linked tables.
class NextPageAction : public View_ButtonAction
{
public:
    explicit NextPageAction(AM_View_AbstractTableControl* owner)
        : View_ButtonAction(owner, "next Page", false), table(owner)
    {
    }
    void perform(View_ButtonActionClient*) override { table->setPage(table->getPage() + 1); }

private:
    AM_View_AbstractTableControl* table;
};

class PreviousPageAction : public View_ButtonAction
{
public:
    explicit PreviousPageAction(AM_View_AbstractTableControl* owner)
        : View_ButtonAction(owner, "previous Page", false), table(owner)
    {
    }
    void perform(View_ButtonActionClient*) override { table->setPage(table->getPage() - 1); }

private:
    AM_View_AbstractTableControl* table;
};

int32_t truncToInt(float v)
{
    return static_cast<int32_t>(std::trunc(v));
}

} // namespace

// Both actions go through getPage and setPage, so on a table within a chain they turn the page of
// the top table.
void AM_View_AbstractTableControl::createPageActions()
{
    addOwnedAction(new NextPageAction(this));
    addOwnedAction(new PreviousPageAction(this));
}

// ------------------------------------------------------------------ chains

AM_View_AbstractTableControl* AM_View_AbstractTableControl::getTopTable()
{
    AM_View_AbstractTableControl* top = this;
    for (int32_t steps = 0; top->masterTable && steps < kMaxChain; ++steps)
        top = top->masterTable;
    return top;
}

// The top table has offset 0, since its own paging is in firstVisibleRow. With 15 rows per table
// and the top on page 2, the second table starts at (2 + 1) * 15 = 45 and the third at 15 + 45 =
// 60.
int32_t AM_View_AbstractTableControl::getChainRowOffset()
{
    // R(T) summed up the masters: their rows, then the top table's pages.
    int32_t rows = 0;
    const AM_View_AbstractTableControl* t = masterTable;
    for (int32_t steps = 0; t && steps < kMaxChain; ++steps)
    {
        if (!t->masterTable)
            return rows + (t->page + 1) * t->maxDisplayedRows;
        rows += t->maxDisplayedRows;
        t = t->masterTable;
    }
    return rows;
}

int32_t AM_View_AbstractTableControl::getAbsoluteRow(int32_t visibleRow)
{
    return firstVisibleRow + getChainRowOffset() + visibleRow;
}

int32_t AM_View_AbstractTableControl::getVisibleRowCount()
{
    const int32_t available = getRowCount() + (newRowVisible ? 1 : 0) - getChainRowOffset();
    return std::max(0, std::min(maxDisplayedRows, available));
}

void AM_View_AbstractTableControl::clampFirstVisibleRow()
{
    const int32_t rows = getRowCount();
    if (rows == 0)
    {
        firstVisibleRow = 0;
        return;
    }
    // m is the first row of the last full screen: 40 rows plus the new row, 15 shown, give 26, so
    // rows 26 to 40 are on view. With fewer rows than fit, m is negative and the position becomes
    // 0.
    const int32_t m = rows + (newRowVisible ? 1 : 0) - maxDisplayedRows - getChainRowOffset();
    if (firstVisibleRow > m || firstVisibleRow < 0)
        firstVisibleRow = std::max(m, 0);
}

// Gives the highest page number, not how many pages there are: setPage accepts 0 up to and
// including it. A lone table with 40 rows, 15 shown, has n = 25 rows beyond its first page and
// returns (25 + 14) / 15 = 2, the page starting at row 30.
int32_t AM_View_AbstractTableControl::getPageCount()
{
    AM_View_AbstractTableControl* top = this;
    for (int32_t steps = 0; top->masterTable && steps < kMaxChain; ++steps)
    {
        top = top->masterTable;
        top->refreshRows();
    }
    int32_t n = top->getRowCount() - top->maxDisplayedRows;
    const AM_View_AbstractTableControl* last = top;
    int32_t steps = 0;
    for (const AM_View_AbstractTableControl* t = top->slaveTable; t && steps < kMaxChain;
         t = t->slaveTable, ++steps)
    {
        n -= top->slaveTable->maxDisplayedRows;
        last = t;
    }
    if (last->newRowVisible)
        n += 1;
    if (n < 1)
        return 0;
    const int32_t perPage = std::max(1, last->maxDisplayedRows);
    return (n + perPage - 1) / perPage;
}

int32_t AM_View_AbstractTableControl::getPage()
{
    return getTopTable()->page;
}

void AM_View_AbstractTableControl::setPage(int32_t newPage)
{
    if (masterTable)
    {
        getTopTable()->setPage(newPage);
        return;
    }
    const int32_t clamped = std::clamp(newPage, 0, getPageCount());
    const bool changed = clamped != page;
    const bool wentDown = clamped < page;
    // The page and first row must be set before the selection is handed over, because
    // setCurrentRowLocal works out the absolute row from them.
    page = clamped;
    firstVisibleRow = page * maxDisplayedRows;
    if (changed && slaveTable)
    {
        handOverSelection(wentDown);
        slaveTable->refreshSlaves();
    }
    invalidate();
}

// The first table of the chain holding a selection passes it to the table
// that now shows its rows: its slave when the page went down, its master
// when it went up.
void AM_View_AbstractTableControl::handOverSelection(bool pageWentDown)
{
    int32_t steps = 0;
    for (AM_View_AbstractTableControl* t = this; t && steps < kMaxChain; t = t->slaveTable, ++steps)
    {
        if (t->currentRow == -1)
            continue;
        // A lower page number moves rows towards the slaves: with 15 rows per table, row 3 of the
        // top table on page 1 is data row 18, which on page 0 is row 3 of the slave.
        AM_View_AbstractTableControl* receiver = pageWentDown ? t->slaveTable : t->masterTable;
        if (receiver)
            receiver->setCurrentRowLocal(t->currentRow);
        // The giver is cleared, so without a receiver at that end of the chain the selection is
        // dropped. Returning here keeps the walk from reaching a slave that has just received the
        // row and passing it on again.
        t->currentRow = -1;
        t->currentAbsoluteRow = -1;
        return;
    }
}

void AM_View_AbstractTableControl::refreshSlaves()
{
    if (slaveTable && slaveTable != this)
        slaveTable->refreshSlaves();
    invalidate();
    refreshRows();
}

void AM_View_AbstractTableControl::refreshMasters()
{
    if (masterTable && masterTable != this)
        masterTable->refreshMasters();
    invalidate();
    refreshRows();
}

// --------------------------------------------------------------- selection

void AM_View_AbstractTableControl::setCurrentRowLocal(int32_t visibleRow)
{
    currentRow = visibleRow;
    // The data row is fixed at this moment, so the scroll position and the page must be final
    // before the call; -1 means no selection and stays -1.
    currentAbsoluteRow = visibleRow == -1 ? -1 : firstVisibleRow + getChainRowOffset() + visibleRow;
}

void AM_View_AbstractTableControl::setCurrentRow(int32_t visibleRow, bool clearMasters,
                                                 bool clearSlaves)
{
    setCurrentRowLocal(visibleRow);
    // Each flag carries the clearing in one direction only, so the calls do not turn back towards
    // the table that was pressed.
    if (clearMasters && masterTable)
        masterTable->setCurrentRow(-1, true, false);
    if (clearSlaves && slaveTable)
        slaveTable->setCurrentRow(-1, false, true);
    invalidate();
}

void AM_View_AbstractTableControl::setNewRowVisible(bool visible)
{
    // With 15 rows shown and 15 rows of data the top table is full and hands the request on; the
    // slave sees 15 - 15 = 0 rows and keeps it.
    if (slaveTable && getRowCount() - getChainRowOffset() >= maxDisplayedRows)
    {
        // The row after the last is the slave's to show: a new row this
        // table showed before rows filled it goes with it.
        if (newRowVisible)
        {
            newRowVisible = false;
            invalidate();
        }
        slaveTable->setNewRowVisible(visible);
        return;
    }
    // Set before the paging below, since getPageCount and clampFirstVisibleRow both count the new
    // row.
    newRowVisible = visible;
    if (masterTable)
        setPage(getPageCount());
    else
    {
        firstVisibleRow = 2000;
        clampFirstVisibleRow();
    }
    invalidate();
}

bool AM_View_AbstractTableControl::isNewRowShownInChain()
{
    int32_t steps = 0;
    for (AM_View_AbstractTableControl* t = getTopTable(); t && steps < kMaxChain;
         t = t->slaveTable, ++steps)
        if (t->isNewRowVisible())
            return true;
    return false;
}

// ------------------------------------------------------------------- mouse

AbstractTableColumn* AM_View_AbstractTableControl::firstColumnWithId(int32_t id) const
{
    for (AbstractTableColumn* column : columns)
        if (column->getColumnId() == id)
            return column;
    return nullptr;
}

bool AM_View_AbstractTableControl::hitCell(float rx, float ry, int32_t& visibleRow,
                                           const AbstractTableColumn*& column)
{
    column = nullptr;
    // A rowPitch still at 0 gives row 0 instead of a division by zero; with a pitch of 12 a press
    // at 30 is in row 2.
    visibleRow = rowPitch > 0.0f ? truncToInt(ry / rowPitch) : 0;
    // Both edges belong to a column, and the loop runs on after a match, so where two columns meet
    // the later one gets the press.
    for (const AbstractTableColumn* c : columns)
        if (c->getX() <= rx && rx <= c->getX() + c->getWidth())
            column = c;
    return column != nullptr;
}

bool AM_View_AbstractTableControl::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    invalidate();
    lastMouse = point;
    if (point.y - bounds.y < headerOffsetY)
        return false;
    const float rx = point.x - bounds.x;
    const float ry = point.y - (bounds.y + headerOffsetY);
    if (ry > rowsAreaHeight + 3.0f)
    {
        for (TableToolbarButton* button : buttons)
            if (button->getInteraction() && button->getX() <= rx &&
                rx <= button->getX() + button->getWidth() && button->getY() <= ry &&
                ry <= button->getY() + button->getHeight())
                button->getInteraction()->press(point, modifiers, currentRow);
        return false;
    }
    int32_t visibleRow = 0;
    const AbstractTableColumn* column = nullptr;
    if (!hitCell(rx, ry, visibleRow, column))
    {
        if (calculatedOffsetXScrollbar <= rx && rx <= calculatedOffsetXScrollbar + widthScrollbar)
            return pressScrollbar(ry);
        return false;
    }
    if (column->getColumnId() == -1)
        return false;
    if (column->getColumnId() == -2)
        return pressScrollbar(ry);
    const int32_t dataRow = getAbsoluteRow(visibleRow);
    // The new row counts as a valid target: with 15 data rows it is data row 15, and only from 16
    // on is the press refused.
    if (visibleRow > maxDisplayedRows - 1 || dataRow > getRowCount() + (newRowVisible ? 1 : 0) - 1)
        return false;
    setCurrentRow(visibleRow, true, true);
    AbstractTableColumn* target = firstColumnWithId(column->getColumnId());
    AbstractTableColumnInteraction* interaction = target ? target->getInteraction() : nullptr;
    return interaction ? interaction->press(point, modifiers, dataRow) : false;
}

bool AM_View_AbstractTableControl::pressScrollbar(float ry)
{
    if (!isStandAlone())
        return false;
    const int32_t rows = getRowCount();
    if (ry <= 1.2f * widthScrollbar && firstVisibleRow >= 1)
    {
        --firstVisibleRow;
        invalidate();
        return false;
    }
    if (ry >= rowsAreaHeight - widthScrollbar &&
        firstVisibleRow <= std::max(0, rows - maxDisplayedRows))
    {
        ++firstVisibleRow;
        invalidate();
        return false;
    }
    handleDragging = true;
    // This call also stores handleHeight, so it has to precede the test below. grabOffset keeps
    // the pressed point of the handle under the mouse during the drag.
    const float top = getCurrentScrolHandleOffsetY() - (bounds.y + headerOffsetY);
    if (ry >= top && ry < top + handleHeight)
        grabOffset = ry - top;
    return true;
}

void AM_View_AbstractTableControl::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    handleDrag(&point);
}

bool AM_View_AbstractTableControl::handleDrag(const AM_Point* position)
{
    if (!position)
    {
        AM_STD::log(
            "Error, AM_View_AbstractTableControl::mouseDrag: why do i get a NULL pointer?!");
        return false;
    }
    const AM_Point delta{position->x - lastMouse.x, position->y - lastMouse.y};
    if (!handleDragging)
    {
        // lastMouse moves on only when an interaction accepts the drag, so small moves add up in
        // delta until one is accepted.
        bool changed = false;
        for (AbstractTableColumn* column : columns)
        {
            AbstractTableColumnInteraction* interaction = column->getInteraction();
            if (interaction && interaction->isActive() &&
                interaction->onMouseDrag(*position, delta))
            {
                lastMouse = *position;
                changed = true;
            }
        }
        if (changed)
            invalidate();
        return changed;
    }
    const float r = std::trunc(position->y - bounds.y);
    const float top = getCurrentScrolHandleOffsetY();
    const float trackStart = 1.2f * widthScrollbar + headerOffsetY;
    if (r < trackStart || r > trackStart + trackLength)
        return false;
    // d is how far the mouse is from the grabbed point of the handle. One row is taken per
    // scrollStep: with a step of 4 and d = 10, two rows go by and the remaining 2 are too short
    // for a third.
    float d = r - (top + grabOffset - bounds.y);
    const float s = scrollStep;
    const int32_t rows = getRowCount();
    bool moved = false;
    while (d < -1.0f && std::fabs(d) > s && firstVisibleRow >= 1)
    {
        d += s;
        --firstVisibleRow;
        moved = true;
    }
    while (d > 1.0f && std::fabs(d) > s && firstVisibleRow <= rows - maxDisplayedRows)
    {
        d -= s;
        ++firstVisibleRow;
        moved = true;
    }
    if (moved)
    {
        lastMouse = *position;
        invalidate();
    }
    return moved;
}

void AM_View_AbstractTableControl::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    handleDragging = false;
    for (AbstractTableColumn* column : columns)
        if (AbstractTableColumnInteraction* interaction = column->getInteraction())
            interaction->release(point);
    if (slaveTable)
        slaveTable->refreshSlaves();
    if (masterTable)
        masterTable->refreshMasters();
}

// One row per wheel event, whatever its size: the window reports a notch
// as +1 or -1. A move down is held to the last rows at once, so that
// notches past the end, before the next draw, cost no notch back up.
void AM_View_AbstractTableControl::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    if (!isStandAlone())
        return;
    if (delta > 0 && firstVisibleRow > 0)
    {
        --firstVisibleRow;
        invalidate();
    }
    else if (delta < 0 && firstVisibleRow <= getRowCount() - maxDisplayedRows)
    {
        // The test lets one step past the last full screen, which is where the new row appears:
        // with 20 rows and 15 shown, 5 becomes 6; clampFirstVisibleRow keeps 6 if the new row is
        // visible and returns to 5 if not.
        ++firstVisibleRow;
        clampFirstVisibleRow();
        invalidate();
    }
}

void AM_View_AbstractTableControl::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // The double click first acts as a normal press, so the row is selected and the column's press
    // runs before its doubleClick.
    mouseDown(point, modifiers);
    const float rx = point.x - bounds.x;
    const float ry = point.y - (bounds.y + headerOffsetY);
    if (ry < 0.0f || ry > rowsAreaHeight + 3.0f)
        return;
    int32_t visibleRow = 0;
    const AbstractTableColumn* column = nullptr;
    if (!hitCell(rx, ry, visibleRow, column) || column->getColumnId() == -1 ||
        column->getColumnId() == -2)
        return;
    if (visibleRow > maxDisplayedRows - 1 ||
        getAbsoluteRow(visibleRow) > getRowCount() + (newRowVisible ? 1 : 0) - 1)
        return;
    setCurrentRowLocal(visibleRow);
    invalidate();
    AbstractTableColumn* target = firstColumnWithId(column->getColumnId());
    if (target && target->getInteraction())
        target->getInteraction()->doubleClick(point, modifiers);
}
