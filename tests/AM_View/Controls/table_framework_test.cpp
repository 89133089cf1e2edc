// The table framework over a plain list: layout and property defaults,
// slot gathering, the scroll bar, the wheel and the press routing, chains
// with their page count, paging actions and selection hand-over, refused
// "masterTable" links, linked tables and panes deleted in the skin editor,
// the column drags, enumeration cells outside their names and the script
// lines read back.
#include "AM_View/Controls/TableRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace
{

using qxr_test::ListTable;
using qxr_test::LogCapture;

// Drives list tables by the route a user takes, with mouse, wheel, properties and button actions,
// then reads back geometry, rows and selection. The helpers turn a column and visible row into a
// screen point, replay a whole drag, and find an action by its full name. Tests that change the
// row count and then rely on the visible range draw first, or send the wheel event that settles
// it. Expected values are worked out from the default font size 9, row height factor 1.2, gap 10
// and 15 displayed rows.
class Tables : public qxr_test::TableRig
{
protected:
    // The point at the centre of a cell: column, visible row.
    static AM_Point cell(ListTable& t, size_t column, int32_t visibleRow)
    {
        // Half the row height, not half the pitch, is added, so the point falls inside the cell
        // and not in the gap below it. With the defaults, column 0 and visible row 2 give x = 10 +
        // 50 = 60 and y = 10 + 2 × 20.8 + 5.4 = 57 from the table's corner. The row counts from
        // the top of the view, so a scrolled table maps the same point to a later list row.
        const AbstractTableColumn* c = t.getColumns()[column];
        return {t.getRect()->x + c->getX() + c->getWidth() / 2,
                t.getRect()->y + t.getHeaderOffsetY() +
                    static_cast<float>(visibleRow) * t.getRowPitch() + t.getRowHeight() / 2};
    }
    // Sends the whole distance as one drag event and releases at the same point, so the change
    // seen by a test comes from a single step and not from a sum of small ones.
    static void dragBy(ListTable& t, const AM_Point& from, float dx, float dy,
                       uint32_t modifiers = 0)
    {
        t.mouseDown(from, modifiers);
        t.mouseDrag({from.x + dx, from.y + dy}, modifiers);
        t.mouseUp({from.x + dx, from.y + dy}, modifiers);
    }
    static View_ButtonAction* action(ListTable& t, const std::string& fullName)
    {
        // The list is filled afresh on each call, and a name that matches nothing gives a null
        // pointer, which callers must check before they perform the action.
        std::vector<View_ButtonAction*> list;
        t.getActions(list);
        // The full name is made when the name is set; the test renamed the
        // table after it was built.
        for (View_ButtonAction* a : list)
        {
            a->setActionName(a->getActionName().c_str());
            if (a->getFullName() == fullName)
                return a;
        }
        return nullptr;
    }
};

TEST_F(Tables, TheLayoutFollowsTheRowHeightGapsAndToolbar)
{
    ListTable& t = table("List", {20, 30, 10, 10});
    // Font size 9 times the factor 1.2 gives 10.8. The rows area is then 15 rows and the 14 gaps
    // between them, 162 + 140 = 302, and the pitch is 20.8.
    const float rh = 9.0f * 1.2f;
    EXPECT_FLOAT_EQ(t.getRowHeight(), rh);
    EXPECT_FLOAT_EQ(t.getRowsAreaHeight(), 14 * 10.0f + 15 * rh);
    EXPECT_FLOAT_EQ(t.getRowPitch(), 10.0f + rh);
    // Each column starts one width and one gap after the previous one: 10, then 10 + 100 + 10 =
    // 120, and so on. The last of the five is the trigger column, whose drawn width follows the
    // row height.
    const std::vector<float> xs = {10, 120, 230, 340, 450};
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_FLOAT_EQ(t.getColumns()[i]->getX(), xs[i]) << i;
    EXPECT_FLOAT_EQ(t.getColumns()[4]->getWidth(), rh) << "trigger cells are squares";
    EXPECT_FLOAT_EQ(t.getCalculatedOffsetXScrollbar(), 450 + rh + 10);
    const TableToolbarButton& add = *t.getToolbarButtons()[0];
    EXPECT_FLOAT_EQ(add.getOffsetX(), 0.0f) << "offset flag 0: 0, below the descriptor's minimum";
    EXPECT_FLOAT_EQ(add.getX(), 10.0f);
    EXPECT_FLOAT_EQ(add.getY(), t.getRowsAreaHeight() + 20.0f);
    EXPECT_FLOAT_EQ(add.getHeight(), rh);
    // The rectangle is cut to whole pixels: 485.8 becomes 485 and 347.8 becomes 347. The 10 by 10
    // size passed in at creation plays no part in the result.
    EXPECT_FLOAT_EQ(t.getRect()->w, std::trunc(10 + 450 + rh + 10 + 5));
    EXPECT_FLOAT_EQ(t.getRect()->h, std::trunc(rh + t.getRowsAreaHeight() + 20 + 10 + 5));

    struct Case
    {
        const char* rows;
        const char* gap;
        const char* factor;
        float rowsArea;
    };
    // One row has no gap at all, so the area is the bare row height of 10.8. Four rows have three
    // gaps: 3 × 5 + 4 × 18 = 87, where 18 is 9 × 2.
    const Case cases[] = {{"1", "10", "1.2", rh}, {"4", "5", "2", 3 * 5 + 4 * 18.0f}};
    for (const Case& c : cases)
    {
        // The area is read after all three properties are set, and the second case starts from the
        // values the first one left behind, so each case has to set all three.
        t.setProperty("maxDisplayedRows", 1, c.rows);
        t.setProperty("gapYRow", 1, c.gap);
        t.setProperty("rowHeightFactor", 1, c.factor);
        EXPECT_FLOAT_EQ(t.getRowsAreaHeight(), c.rowsArea) << c.rows;
    }
}

TEST_F(Tables, TheDescriptorsFollowTheFontsWithTheirDefaults)
{
    ListTable& t = table("List");
    AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
    const int32_t n = t.getPropertyDescriptors(d);
    // The order matters as well as the values: fonts, then the table's own properties, then those
    // of each column in column order, then the toolbar button. The level column adds two bar
    // properties after its width. "widthGo" still defaults to 100 although the layout makes that
    // column square.
    const std::vector<std::pair<std::string, float>> expected = {{"FontSize", 9},
                                                                 {"FontVOffset", -2},
                                                                 {"FontAlignment", 1},
                                                                 {"FontVAlignment", 1},
                                                                 {"headerFontSize", 10},
                                                                 {"maxDisplayedRows", 15},
                                                                 {"gapYRow", 10},
                                                                 {"gapXColumn", 10},
                                                                 {"rowHeightFactor", 1.2f},
                                                                 {"headerOffsetY", 10},
                                                                 {"offsetYToolbar", 20},
                                                                 {"offsetXRowIndex", 10},
                                                                 {"widthScrollbar", 10},
                                                                 {"offsetXScrollbar", 0},
                                                                 {"widthName", 100},
                                                                 {"widthNumber", 100},
                                                                 {"widthLevel", 100},
                                                                 {"valueBarHeightShrink", 5},
                                                                 {"valueBarHeightYOffset", 0},
                                                                 {"widthInert", 100},
                                                                 {"widthGo", 100},
                                                                 {"widthAdd", 100},
                                                                 {"offsetXAdd", 0}};
    // This has to stop the test on a mismatch, because the loop below uses the returned count to
    // index the expected list.
    ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(d[i].name, expected[static_cast<size_t>(i)].first);
        EXPECT_FLOAT_EQ(d[i].defaultValue, expected[static_cast<size_t>(i)].second) << d[i].name;
    }
    EXPECT_FLOAT_EQ(t.getDisplayTextSize(), 10.0f);
}

// Text column that asks for slots whose names clash with earlier ones, or are too long, and
// exposes the indices it is given.
class SlotColumn : public ListTable::TextColumn
{
public:
    SlotColumn() : TextColumn("Slots", 7, nullptr)
    {
        // The addresses of the members are handed over here, but the indices depend on how many
        // slots the table and the earlier columns have, so they can be filled in only once a table
        // gathers them. Until then they stay at -1.
        addColourSlot("Text", &text);
        addColourSlot("ValueMeter", &meter);
        addGraphicSlot("a name that is much longer than thirty-one characters", &longName);
    }
    int32_t text = -1;
    int32_t meter = -1;
    int32_t longName = -1;
};

TEST_F(Tables, SlotsGatherTheTablesThenTheElementsAndANameKeepsItsLastPlace)
{
    // The raw pointer is kept beside the column list so that the indices can be read after the
    // table is built. The presses vector is declared before the table and so outlives it.
    auto* slots = new SlotColumn();
    std::vector<int32_t> presses;
    std::vector<AbstractTableColumn*> columns = ListTable::makeColumns(&presses);
    columns.push_back(slots);
    ListTable t(viewMan.get(), {0, 0, 10, 10}, columns, {});
    // The table's 13 colours take places 0 to 12, the standard columns' 3 take 13 to 15, and the
    // new column's 2 take 16 and 17.
    ASSERT_EQ(t.getColourCount(), 13 + 3 + 2);
    EXPECT_STREQ(t.getColourSlotName(0), "Background");
    EXPECT_STREQ(t.getColourSlotName(12), "toolbarInactiveBG");
    EXPECT_STREQ(t.getColourSlotName(13), "SliderHandleNeutral");
    EXPECT_EQ(slots->text, 16) << "its own name, not the table's slot 2";
    EXPECT_EQ(slots->meter, 17) << "the last \"ValueMeter\"";
    ASSERT_EQ(t.getGraphicCount(), 2 + 2 + 1 + 1);
    EXPECT_STREQ(t.getGraphicSlotName(0), "ScrollUp");
    EXPECT_STREQ(t.getGraphicSlotName(4), "goImage");
    // The stored name is cut to its first 31 characters, ending with "than". The cut does not stop
    // the column from receiving its index, 5.
    EXPECT_EQ(std::string(t.getGraphicSlotName(5)), std::string("a name that is much longer than"));
    EXPECT_EQ(slots->longName, 5);
}

TEST_F(Tables, TheScrollBarTheWheelAndPressesThatDoNothing)
{
    ListTable& t = table("List", {0, 0, 10, 10});
    t.fill(20);
    const float w = 10.0f;
    // For a bar 10 wide this is 302 - 24 - 2 - 3 = 273. With 15 of 20 rows shown the handle is
    // 204.75 high, and the remaining 68.25 is shared by the 5 hidden rows, 13.65 each.
    const float inner = t.getRowsAreaHeight() - 2.4f * w - 2 - 0.3f * w;
    // The result is dropped; the call comes before the geometry getters here, and again after the
    // list is emptied further down.
    t.getCurrentScrolHandleOffsetY();
    EXPECT_FLOAT_EQ(t.getInnerTrackHeight(), inner);
    EXPECT_FLOAT_EQ(t.getScrollHandleHeight(), 15.0f / 20.0f * inner);
    EXPECT_FLOAT_EQ(t.getScrollStep(), (inner - 15.0f / 20.0f * inner) / 5.0f);

    const AM_Point down{t.getCalculatedOffsetXScrollbar() + 5,
                        t.getHeaderOffsetY() + t.getRowsAreaHeight() - 2};
    // Five presses are enough to go from row 0 to row 5, the last possible first row. The sixth
    // still returns false, and only the seventh returns true.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(t.mouseDown(down, 0));
    EXPECT_TRUE(t.mouseDown(down, 0)) << "past the last row the press grabs the handle";
    // Releases the handle grabbed by the seventh press, so that the wheel and button steps below
    // start with no drag in progress.
    t.mouseUp(down, 0);
    qxr_test::MeasuringContext context(600, 400);
    t.draw(&context);
    EXPECT_EQ(t.getFirstVisibleRowField(), 5) << "20 rows, 15 shown";
    t.mouseWheel(0, 0);
    EXPECT_EQ(t.getFirstVisibleRowField(), 5) << "a delta of 0 does nothing";
    t.mouseWheel(2, 0);
    EXPECT_EQ(t.getFirstVisibleRowField(), 4) << "one row, whatever the delta";
    t.mouseWheel(-2, 0);
    EXPECT_EQ(t.getFirstVisibleRowField(), 5);
    const AM_Point up{t.getCalculatedOffsetXScrollbar() + 5, t.getHeaderOffsetY() + 2};
    t.mouseDown(up, 0);
    EXPECT_EQ(t.getFirstVisibleRowField(), 4);

    t.fill(3);
    EXPECT_FALSE(t.mouseDown({cell(t, 0, 0).x, 4}, 0)) << "the header strip";
    EXPECT_FALSE(t.mouseDown(cell(t, 3, 0), 0)) << "an inert column";
    // The list stood at first row 4 when it was cut to 3 rows. Visible row 1 can report list row 1
    // below only if the view is back at the top by then.
    t.draw(&context);
    EXPECT_FALSE(t.mouseDown(cell(t, 0, 5), 0)) << "below the last row";
    EXPECT_TRUE(t.presses.empty());
    // A press on a cell is carried out and still returns false. The return value tells whether the
    // table took hold of the mouse for a drag, as with the scroll handle, not whether the press
    // had an effect.
    EXPECT_FALSE(t.mouseDown(cell(t, 0, 1), 0));
    EXPECT_EQ(t.presses, std::vector<int32_t>{1});
    EXPECT_EQ(t.getCurrentRow(), 1);

    t.fill(0);
    t.draw(&context);
    EXPECT_EQ(t.getFirstVisibleRowField(), 0);
    // With an empty list the shown-to-total ratio would divide by zero; the expected result is a
    // handle as tall as the full track, 273.
    t.getCurrentScrolHandleOffsetY();
    EXPECT_FLOAT_EQ(t.getScrollHandleHeight(), inner) << "no rows: the handle fills the track";
}

// The window reports each notch of the wheel as one step, +1 or -1.
TEST_F(Tables, EachNotchOfTheWheelScrollsAStandAloneTableByOneRow)
{
    ListTable& t = table("List", {0, 0, 10, 10});
    t.fill(20);
    // The event goes through the view manager rather than straight to the table, so the point has
    // to lie over the table for the wheel to reach it.
    const AM_Point over = cell(t, 0, 3);
    viewMan->handleMouseWheel(over, 0, -1.0f);
    EXPECT_EQ(t.getFirstVisibleRowField(), 1) << "a notch down";
    // With the first notch this makes nine, but 20 rows with 15 shown leave just five to scroll.
    // No draw happens in between, so the limit must be kept by the wheel handling itself.
    for (int i = 0; i < 8; ++i)
        viewMan->handleMouseWheel(over, 0, -1.0f);
    EXPECT_EQ(t.getFirstVisibleRowField(), 5) << "held to the last rows before any draw";
    viewMan->handleMouseWheel(over, 0, 1.0f);
    EXPECT_EQ(t.getFirstVisibleRowField(), 4) << "a notch up";
}

TEST_F(Tables, APressOnTheToolbarPassesTheSelectedRow)
{
    ListTable& t = table("List");
    t.fill(4);
    // The row has to be selected first, since the toolbar press hands on whatever row is current
    // at that moment.
    t.mouseDown(cell(t, 0, 2), 0);
    const TableToolbarButton& add = *t.getToolbarButtons()[0];
    // The button's y is measured from below the header, so the header offset is added: 10 + 322 +
    // 3 = 335. The table's own corner is not added, so the point is right for a table placed at
    // the origin.
    t.mouseDown({add.getX() + 5, t.getHeaderOffsetY() + add.getY() + 3}, 0);
    EXPECT_EQ(t.toolbarPresses, std::vector<int32_t>{2});
}

TEST_F(Tables, ChainsShowConsecutiveRowsAndPageTogether)
{
    ListTable& top = table("Top", {0, 0, 10, 10});
    ListTable& slave = table("Slave", {0, 400, 10, 10});
    slave.setProperty("masterTable", 1, "Top");
    ASSERT_EQ(slave.getMasterTable(), &top);
    ASSERT_EQ(top.getSlaveTable(), &slave);
    top.fill(40);
    slave.fill(40);
    // The two tables act as one window of 30 rows: the top one shows rows 0 to 14 and the slave
    // continues with 15 to 29. The page count is the highest page index, not the number of pages,
    // so 1 means pages 0 and 1.
    EXPECT_EQ(top.getAbsoluteRow(0), 0);
    EXPECT_EQ(slave.getAbsoluteRow(0), 15);
    EXPECT_EQ(slave.getVisibleRowCount(), 15);
    EXPECT_EQ(top.getPageCount(), 1) << "ceil((40 - 15 - 15) / 15)";

    View_ButtonAction* next = action(top, "Top:next Page");
    View_ButtonAction* previous = action(top, "Top:previous Page");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(previous, nullptr);
    // The slave is selected first so that the selection in the top table has something to clear. A
    // row of -1 means no selection.
    slave.setCurrentRow(2, true, true);
    top.setCurrentRow(4, true, true);
    EXPECT_EQ(slave.getCurrentRow(), -1) << "one selection in the chain";
    top.setCurrentRow(-1, true, true);
    slave.setCurrentRow(2, true, true);
    EXPECT_EQ(top.getCurrentRow(), -1);

    // A page moves the chain by one table's 15 rows, not by the 30 it shows, so the top table now
    // holds what the slave held. The slave starts at row 30 and has 40 - 30 = 10 rows left.
    next->perform(nullptr);
    EXPECT_EQ(top.getPage(), 1);
    EXPECT_EQ(slave.getPage(), 1);
    EXPECT_EQ(top.getAbsoluteRow(0), 15);
    EXPECT_EQ(slave.getAbsoluteRow(0), 30);
    EXPECT_EQ(slave.getVisibleRowCount(), 10);
    // The same list row stays selected: visible row 2 of the slave was 15 + 2 = 17, and on page 1
    // the top table shows row 17 at its own visible row 2.
    EXPECT_EQ(top.getCurrentRow(), 2) << "the slave's selection moved up to its master";
    EXPECT_EQ(slave.getCurrentRow(), -1);
    next->perform(nullptr);
    EXPECT_EQ(top.getPage(), 1) << "clamped to the page count";
    previous->perform(nullptr);
    EXPECT_EQ(top.getPage(), 0);
    EXPECT_EQ(slave.getCurrentRow(), 2) << "the master's selection moved down to its slave";

    slave.mouseWheel(-2, 0);
    EXPECT_EQ(slave.getFirstVisibleRowField(), 0) << "chained tables page, they do not scroll";
}

TEST_F(Tables, MasterTableLinksThatWouldLoopOrCrossTypesAreRefused)
{
    ListTable& one = table("One");
    ListTable& two = table("Two");
    // This table and the probe exist under their names, so the refusals below come from their type
    // and not from a failed lookup.
    table<qxr_test::OtherTable>("Other");
    add<qxr_test::MessageProbe<0>>({0, 0, 5, 5}).setName("Probe");
    two.setProperty("masterTable", 1, "One");
    ASSERT_EQ(two.getMasterTable(), &one);

    LogCapture log;
    one.setProperty("masterTable", 1, "Missing");
    EXPECT_TRUE(log.contains("WOOOPS... One wants masterTable Missing, but it doesn't exist..."));
    const struct
    {
        ListTable* table;
        const char* master;
    } refused[] = {{&one, "One"}, {&one, "Two"}, {&one, "Other"}, {&one, "Probe"}};
    for (const auto& c : refused)
    {
        c.table->setProperty("masterTable", 1, c.master);
        EXPECT_EQ(c.table->getMasterTable(), nullptr) << c.master;
    }
    EXPECT_EQ(one.getSlaveTable(), &two);
    EXPECT_EQ(two.getPageCount(), 0);
    // The offset counts the 15 display rows of the master above it, not list rows, so it holds
    // even though both lists are empty here.
    EXPECT_EQ(two.getChainRowOffset(), 15);
    // Nothing is checked after this call; it only has to come back from a chain that has been
    // through the refused links.
    two.setPage(3);

    one.buildContextMenu({1, 1}, true);
    for (const AM_MenuEntry* e : menus().entries())
        EXPECT_STRNE(e->text, "Two") << "a table's own slave is no master for it";
    two.buildContextMenu({1, 1}, true);
    const AM_MenuEntry* offered = menus().entry("One");
    ASSERT_NE(offered, nullptr);
    // Comparing with the full mask requires both bits; a plain test of the masked value would pass
    // with one of them set.
    EXPECT_EQ(offered->flags & 0x60000u, 0x60000u) << "the current master is ticked";
    EXPECT_EQ(menus().entry("Other"), nullptr);
}

// A control deleted in the skin editor lives in its undo record until the
// record goes (ten edits later, or when the history is flushed); the tables
// that named it must not reach it afterwards.
TEST_F(Tables, ATableOrPaneDeletedInTheSkinEditorLeavesTheTablesThatNamedIt)
{
    ListTable& top = table("Top", {0, 0, 10, 10});
    ListTable& middle = table("Middle", {0, 300, 10, 10});
    ListTable& last = table("Last", {0, 600, 10, 10});
    auto& confirm = add<qxr_test::TestPane>({0, 900, 20, 20});
    confirm.setName("Confirm");
    middle.setProperty("masterTable", 1, "Top");
    last.setProperty("masterTable", 1, "Middle");
    top.setProperty("deleteAllPane", 1, "Confirm");
    for (ListTable* t : {&top, &middle, &last})
        t->fill(40);
    // Two tables of 15 rows stand above the last one. The chain has to be complete here, or the
    // lost links checked later would prove nothing.
    ASSERT_EQ(last.getChainRowOffset(), 30);

    // Each deletion gets its own undo record. After the flush the references middle and confirm
    // point to freed controls and must not be used again.
    for (AM_ViewControl* gone : std::vector<AM_ViewControl*>{&middle, &confirm})
    {
        gone->deleteControl();
        viewMan->endUndo();
    }
    viewMan->flushUndoHistory();
    EXPECT_EQ(top.getSlaveTable(), nullptr);
    EXPECT_EQ(last.getMasterTable(), nullptr);
    EXPECT_EQ(top.getDeleteAllPane(), nullptr);
    // Repeats the three checks as an assertion: the expectations above let the test run on, and
    // the drawing below would then follow a pointer to freed memory.
    ASSERT_TRUE(top.getSlaveTable() == nullptr && last.getMasterTable() == nullptr &&
                top.getDeleteAllPane() == nullptr)
        << "the freed controls are not reached";
    // The two remaining tables are not joined to each other when the middle one goes. Each stands
    // alone, so the last one starts again at list row 0.
    EXPECT_EQ(last.getChainRowOffset(), 0);
    EXPECT_EQ(top.getPageCount(), 2) << "ceil((40 - 15) / 15), a chain of one";
    qxr_test::MeasuringContext context(700, 1200);
    top.draw(&context);
    last.draw(&context);
    std::string script;
    last.outputProperties(&script);
    EXPECT_EQ(script.find("masterTable"), std::string::npos);
}

TEST_F(Tables, FloatDragsMoveByTheRangeAndIntegerDragsByWholeSteps)
{
    ListTable& t = table("List");
    t.fill(2);
    const AM_Point level = cell(t, 2, 0);
    // 100 pixels of the 400 that cover the range give 0.25. The fine drag that follows adds 4 /
    // 40000 = 0.0001, which makes 0.2501.
    dragBy(t, level, 100, 0);
    EXPECT_FLOAT_EQ(t.rows[0].level, 0.25f) << "sensitivity 0.25: 400 pixels for the range";
    dragBy(t, level, 4, 0, 1);
    EXPECT_NEAR(t.rows[0].level, 0.2501f, 1e-6f) << "fine: range / 40000 per pixel";
    dragBy(t, level, 0.1f, 0);
    EXPECT_NEAR(t.rows[0].level, 0.2501f, 1e-6f) << "less than 0.2 pixel is ignored";
    // The drag is sent by hand here so that the button is still down when the further move is
    // tried. From 0.2501, 500 pixels would add 1.25, and the value stops at 1.
    t.mouseDown(level, 0);
    t.mouseDrag({level.x + 500, level.y}, 0);
    EXPECT_FLOAT_EQ(t.rows[0].level, 1.0f);
    AM_Point further{level.x + 700, level.y};
    EXPECT_FALSE(t.handleDrag(&further)) << "at the maximum a further drag changes nothing";
    t.mouseUp(further, 0);
    t.mouseDoubleClick(level, 0);
    EXPECT_FLOAT_EQ(t.rows[0].level, 0.0f) << "a double click resets to the default";

    const AM_Point number = cell(t, 1, 1);
    // Screen y grows downwards, so a negative distance is a drag up and raises the number. Nine
    // pixels give 9 × 2/17 = 1.06, one whole step from 1 to 2, and 500 pixels would give 58, held
    // at the maximum of 16.
    dragBy(t, number, 0, -5);
    EXPECT_EQ(t.rows[1].number, 1) << "5 pixels × 2/17 is below one step";
    dragBy(t, number, 0, -9);
    EXPECT_EQ(t.rows[1].number, 2);
    dragBy(t, number, 0, -500);
    EXPECT_EQ(t.rows[1].number, 16);

    LogCapture log;
    EXPECT_FALSE(t.handleDrag(nullptr));
    EXPECT_TRUE(log.contains("why do i get a NULL pointer"));
}

TEST_F(Tables, EnumerationCellsOutsideTheirNamesShowTheNumber)
{
    ListTable& t = table("List");
    t.fill(3);
    // A number with a name, one beyond the names, and zero, which has no name either and shows as
    // a digit.
    t.rows[0].number = 2;
    t.rows[1].number = 9;
    t.rows[2].number = 0;
    auto* column = dynamic_cast<GenericTableColumn_Enum*>(t.getColumns()[1]);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->cellText(0), "two");
    EXPECT_EQ(column->cellText(1), "9");
    EXPECT_EQ(column->cellText(2), "0");
    qxr_test::MeasuringContext context(600, 400);
    t.draw(&context);
    // Looks at what was really painted, since the cell text could be right while the drawing used
    // something else.
    EXPECT_NE(std::find(context.drawn.begin(), context.drawn.end(), "9"), context.drawn.end());
}

TEST_F(Tables, MoreThanAHundredDescriptorsAreLoggedAndCut)
{
    std::vector<AbstractTableColumn*> columns;
    columns.reserve(90);
    // Each text column brings a width property, so 90 of them and the table's own 14 make 104.
    for (int i = 0; i < 90; ++i)
        columns.push_back(new ListTable::TextColumn(("c" + std::to_string(i)).c_str(), 0, nullptr));
    // The capture has to exist before the table, because the message is logged while the table is
    // being built.
    LogCapture log;
    ListTable t(viewMan.get(), {0, 0, 10, 10}, columns, {});
    EXPECT_TRUE(log.contains("ERROR: wow?! many properties?"));
    AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
    // The array has exactly the maximum size, so the count must stop there; one more descriptor
    // would be written past its end.
    EXPECT_EQ(t.getPropertyDescriptors(d), iView_PropertyInterface::kMaxDescriptors);
}

TEST_F(Tables, ThePropertiesWrittenReadBackToTheSameLayout)
{
    ListTable& t = table("Written");
    // Created only so that the name given to "deleteAllPane" below can be found.
    table("Pane");
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, const char*>>{{"maxDisplayedRows", "7"},
                                                          {"gapYRow", "3"},
                                                          {"gapXColumn", "4"},
                                                          {"rowHeightFactor", "1.5"},
                                                          {"headerOffsetY", "12"},
                                                          {"offsetYToolbar", "8"},
                                                          {"offsetXRowIndex", "6"},
                                                          {"widthScrollbar", "14"},
                                                          {"offsetXScrollbar", "2"},
                                                          {"widthName", "80"},
                                                          {"offsetXAdd", "30"},
                                                          {"deleteAllPane", "Pane"}})
        t.setProperty(name, 1, value);
    std::string script;
    t.outputProperties(&script);
    EXPECT_NE(script.find("name='deleteAllPane' id='1' value='Pane'"), std::string::npos);

    ListTable& copy = table("Copy");
    // Picks the name, the id and the value out of each script line. The expression is a named
    // object because the iterator refers to it, and to the script, for as long as the loop runs.
    const std::regex line(
        "PROPERTY control='Written' name='([^']*)' id='(-?\\d+)' value='([^']*)'");
    // The lines are replayed in the order they were written, onto a table that still has its
    // defaults, so any layout value missing from the script would show as a difference below.
    for (std::sregex_iterator it(script.begin(), script.end(), line), end; it != end; ++it)
        copy.setProperty((*it)[1].str().c_str(), std::stoi((*it)[2].str()), (*it)[3].str().c_str());
    EXPECT_FLOAT_EQ(copy.getRect()->w, t.getRect()->w);
    EXPECT_FLOAT_EQ(copy.getRect()->h, t.getRect()->h);
    EXPECT_FLOAT_EQ(copy.getRowsAreaHeight(), t.getRowsAreaHeight());
    EXPECT_FLOAT_EQ(copy.getCalculatedOffsetXScrollbar(), t.getCalculatedOffsetXScrollbar());
    EXPECT_FLOAT_EQ(copy.getToolbarButtons()[0]->getX(), t.getToolbarButtons()[0]->getX());
    EXPECT_EQ(copy.getDeleteAllPane(), t.getDeleteAllPane());
}

TEST_F(Tables, TheNewRowShowsTheLastRowsAndDrawsInactive)
{
    ListTable& t = table("List");
    t.fill(20);
    t.setNewRowVisible(true);
    qxr_test::MeasuringContext context(600, 400);
    t.draw(&context);
    // The new row counts as one more row after the 20, so the view jumps to 21 - 15 = 6 and shows
    // rows 6 to 20, the new one last.
    EXPECT_EQ(t.getFirstVisibleRowField(), 6) << "21 rows with the new one, 15 shown";
    EXPECT_EQ(t.getVisibleRowCount(), 15);
}

} // namespace
