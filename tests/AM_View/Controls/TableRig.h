// A table control over a plain list of rows for the table framework tests,
// with one column of each kind (text, integer drag, float slider, trigger,
// an inert column) and one toolbar button, and the editor rig it lives in.
#pragma once

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_View_AbstractTableControl.h"
#include "AM_View/Controls/MenuRig.h"

#include <string>
#include <vector>

namespace qxr_test
{

// Per data row an integer and a float value, kept in the table.
class ListTable : public AM_View_AbstractTableControl
{
public:
    // A default row has number 0, while fill() makes rows with number 1, so code that appends a
    // Row itself must set the number if it is to match one of the names.
    struct Row
    {
        int32_t number = 0;
        float level = 0.0f;
    };

    class TextColumn : public AbstractTableColumn
    {
    public:
        TextColumn(const char* header, int32_t id, AbstractTableColumnInteraction* interaction)
            : AbstractTableColumn(header, 0, id, interaction)
        {
        }
        void drawCell(AM_Context* context, int32_t dataRow, float y, float, AM_Colour* frame,
                      AM_Colour* text, AM_Colour* background) override
        {
            // The text comes from the data row's index alone, so a drawn cell shows which data row
            // was asked for, whatever its Row holds.
            const std::string cell = "row " + std::to_string(dataRow);
            table->drawTextCell(context, cell.c_str(), x, y, width, frame, text, background,
                                alignment);
        }
    };
    class NumberDrag : public DragIntValueInteraction
    {
    public:
        NumberDrag() : DragIntValueInteraction(2.0f / 17.0f, 1, 16) {}
        int32_t getValue(int32_t r) override
        {
            // A row outside the list reads as 0 here, and setValue() drops a write to it, so a
            // drag on a row that has gone changes nothing.
            return list()->rowAt(r) ? list()->rowAt(r)->number : 0;
        }
        void setValue(int32_t r, int32_t v) override
        {
            if (Row* row = list()->rowAt(r))
                row->number = v;
        }
        // Numbers count from 1 and the names from 0: number 3 gives index 2, "three". A missing
        // row reads as 0 and gives -1.
        int32_t getDisplayIndex(int32_t r) override { return getValue(r) - 1; }
        // The cast is unchecked, so this interaction may only serve a ListTable or a type derived
        // from it.
        ListTable* list() const { return static_cast<ListTable*>(table); }
    };
    class LevelDrag : public DragFloatValueInteraction
    {
    public:
        using DragFloatValueInteraction::DragFloatValueInteraction;
        float getValue(int32_t r) override
        {
            return list()->rowAt(r) ? list()->rowAt(r)->level : 0;
        }
        void setValue(int32_t r, float v) override
        {
            if (Row* row = list()->rowAt(r))
                row->level = v;
        }
        // Both limits are read from the table at each call, so a test can change them after the
        // columns are built. Levels already stored are not clamped.
        float getMinimum(int32_t) override { return list()->minimum; }
        float getMaximum(int32_t) override { return list()->maximum; }
        float getDefault(int32_t) override { return 0.0f; }
        bool onMouseDown(const AM_Point&, uint32_t flags, int32_t r) override
        {
            return beginDrag(flags, r);
        }
        void onMouseUp(const AM_Point&) override {}
        // The call brings no row, so the reset goes to the inherited row member.
        void onDoubleClick(const AM_Point&, uint32_t) override { setValue(row, defaultValue); }
        ListTable* list() const { return static_cast<ListTable*>(table); }
    };
    // Appends each triggered row to a log it does not own; the log must outlive the interaction.
    class Press : public AbstractTriggerColumnInteraction
    {
    public:
        explicit Press(std::vector<int32_t>* log) : presses(log) {}
        void trigger(int32_t r) override { presses->push_back(r); }
        std::vector<int32_t>* presses;
    };

    // The "Name" and "Go" columns share one log, so an entry tells the row but not which of the
    // two was pressed.
    static std::vector<AbstractTableColumn*> makeColumns(std::vector<int32_t>* presses)
    {
        return {new TextColumn("Name", 0, new Press(presses)),
                new GenericTableColumn_Enum("Number", 0, 2, new NumberDrag(), names(), 4),
                new GenericTableColumn_FloatValueSlider(
                    "Level", new LevelDrag(0.25f, DragFloatValueInteraction::kHorizontal)),
                new TextColumn("Inert", -1, nullptr),
                new GenericTableColumn_Trigger("Go", 3, new Press(presses), "goImage")};
    }
    static const AM_String32* names()
    {
        // Static, so the pointer handed to the column stays valid after the call. The 4 passed in
        // makeColumns() must match this size.
        static const AM_String32 table[4] = {"one", "two", "three", "four"};
        return table;
    }

    // The base is built before the two logs, so only their addresses may be passed on here;
    // nothing may be pushed until the members exist.
    ListTable(AM_ViewMan* viewMan, const AM_Rect& rect)
        : AM_View_AbstractTableControl(
              viewMan, rect, makeColumns(&presses),
              {new TableToolbarButton("Add", new Press(&toolbarPresses), 0)})
    {
        createPageActions();
    }
    // For a test's own columns and buttons. It creates no page actions, and the logs stay empty
    // unless something passed in writes to them.
    ListTable(AM_ViewMan* viewMan, const AM_Rect& rect, std::vector<AbstractTableColumn*> columns,
              std::vector<TableToolbarButton*> buttons)
        : AM_View_AbstractTableControl(viewMan, rect, std::move(columns), std::move(buttons))
    {
    }
    const char* getTypeName() const override { return "ListTable"; }
    int32_t getRowCount() override { return static_cast<int32_t>(rows.size()); }
    void refreshRows() override { ++refreshes; }
    // The pointer is into the vector, so fill() or any growth of rows can leave it dangling.
    Row* rowAt(int32_t r)
    {
        return r >= 0 && r < getRowCount() ? &rows[static_cast<size_t>(r)] : nullptr;
    }
    // Replaces every row without telling the table to refresh or lay out again. The count must not
    // be negative, as the cast would make it huge.
    void fill(int32_t count) { rows.assign(static_cast<size_t>(count), Row{1, 0.0f}); }

    std::vector<Row> rows;
    std::vector<int32_t> presses;
    std::vector<int32_t> toolbarPresses;
    float minimum = 0.0f;
    float maximum = 1.0f;
    int32_t refreshes = 0;
};

// Another table type, which a list table must not chain to.
class OtherTable : public ListTable
{
public:
    using ListTable::ListTable;
    const char* getTypeName() const override { return "OtherTable"; }
};

// An editor over a fake engine with a recording view manager, and tables
// added to its root pane, laid out.
class TableRig : public MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        openMenus();
    }
    template <typename T = ListTable>
    T& table(const char* name, const AM_Rect& rect = {0, 0, 10, 10})
    {
        T& t = add<T>(rect);
        t.setName(name);
        t.setEditMode(false);
        // The layout runs once the name and mode are set, but a ListTable has no rows yet; they
        // are filled in later by the test.
        t.updateLayout();
        return t;
    }
    // A plain colour of the editor.
    AM_Colour* colour(uint32_t rgba)
    {
        auto* c = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(c);
        return c;
    }
};

} // namespace qxr_test
