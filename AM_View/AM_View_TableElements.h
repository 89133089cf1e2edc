// The parts a table control is assembled from: columns, which draw one cell
// per row, toolbar buttons under the rows, and the interaction objects that
// give cells and buttons their mouse behaviour (a trigger, a value chooser
// menu, an integer or a float drag).
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_Geometry.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"

#include <cstdint>
#include <string>
#include <vector>

class AM_Colour;
class AM_Context;
class AM_View_AbstractTableControl;

// The slot names an element reports for its own colours or graphics.
class IView_ColourInfoProvider
{
public:
    virtual ~IView_ColourInfoProvider() = default;
    virtual int32_t getColourInfoCount() const = 0;
    // Null past the end.
    virtual const char* getColourInfoName(int32_t i) const = 0;
};

class IView_GraphicInfoProvider
{
public:
    virtual ~IView_GraphicInfoProvider() = default;
    virtual int32_t getGraphicInfoCount() const = 0;
    virtual const char* getGraphicInfoName(int32_t i) const = 0;
};

// One slot name of an element and where the element keeps the table's slot
// number for it.
struct ElementSlotRecord
{
    char name[32];
    int32_t* index;
};

// The base of columns and toolbar buttons; not a control. The owning table
// gathers the slot names, assigns them slot numbers of its own and tells
// the element through setColourSlot and setGraphicSlot.
class AM_ViewControl_Element : public iView_PropertyInterface,
                               public IView_GraphicInfoProvider,
                               public IView_ColourInfoProvider
{
public:
    int32_t getColourInfoCount() const override;
    const char* getColourInfoName(int32_t i) const override;
    int32_t getGraphicInfoCount() const override;
    const char* getGraphicInfoName(int32_t i) const override;
    // Stores the table's slot number for record i; other i change nothing.
    void setColourSlot(int32_t i, int32_t slot);
    void setGraphicSlot(int32_t i, int32_t slot);

protected:
    // Names are cut to 31 characters.
    void addColourSlot(const char* name, int32_t* index);
    void addGraphicSlot(const char* name, int32_t* index);

private:
    std::vector<ElementSlotRecord> colourSlots;
    std::vector<ElementSlotRecord> graphicSlots;
};

// ------------------------------------------------------------ interactions

// What a column or a toolbar button does with the mouse. The table calls
// press, then onMouseDrag while isActive, then release on every mouse-up.
class AbstractTableColumnInteraction
{
public:
    virtual ~AbstractTableColumnInteraction() = default;
    virtual void onAttach(AM_View_AbstractTableControl* owner) { (void)owner; }
    void attach(AM_View_AbstractTableControl* owner)
    {
        table = owner;
        onAttach(owner);
    }
    virtual bool isRowDisabled(int32_t dataRow)
    {
        (void)dataRow;
        return false;
    }
    // Stores the row, becomes active; true keeps the drag with the table.
    bool press(const AM_Point& position, uint32_t flags, int32_t dataRow);
    virtual bool onMouseDown(const AM_Point& position, uint32_t flags, int32_t dataRow) = 0;
    virtual bool onMouseDrag(const AM_Point& position, const AM_Point& delta) = 0;
    virtual void onMouseUp(const AM_Point& position) = 0;
    void release(const AM_Point& position);
    virtual void onDoubleClick(const AM_Point& position, uint32_t flags) = 0;
    // release, then onDoubleClick.
    void doubleClick(const AM_Point& position, uint32_t flags);
    // Only drag interactions answer their flag; the others never get drags.
    virtual bool isActive() const { return false; }
    int32_t getRow() const { return row; }
    AM_View_AbstractTableControl* getTable() const { return table; }

protected:
    AM_View_AbstractTableControl* table = nullptr;
    int32_t row = -1;
    bool active = false;
};

// Performs its action on the press and answers false.
class AbstractTriggerColumnInteraction : public AbstractTableColumnInteraction
{
public:
    bool onMouseDown(const AM_Point& position, uint32_t flags, int32_t dataRow) override;
    bool onMouseDrag(const AM_Point&, const AM_Point&) override { return false; }
    void onMouseUp(const AM_Point&) override {}
    void onDoubleClick(const AM_Point&, uint32_t) override {}
    // The action: row is the pressed data row (a column) or the table's
    // selected visible row, -1 for none (a toolbar button).
    virtual void trigger(int32_t dataRow) = 0;
};

class IntValueInteraction : public AbstractTableColumnInteraction
{
public:
    virtual int32_t getValue(int32_t dataRow) = 0;
    virtual void setValue(int32_t dataRow, int32_t value) = 0;
    // The index into an enumeration column's names; may lie outside them.
    virtual int32_t getDisplayIndex(int32_t dataRow) = 0;
};

// Opens a menu on the press (the table applies the choice) and answers
// false.
class ValueChooserMenuInteraction : public IntValueInteraction
{
public:
    int32_t getDisplayIndex(int32_t dataRow) override { return getValue(dataRow); }
    bool onMouseDrag(const AM_Point&, const AM_Point&) override { return false; }
    void onMouseUp(const AM_Point&) override {}
    void onDoubleClick(const AM_Point&, uint32_t) override {}
};

// A vertical drag in whole steps: d = sensitivity × Δy, cut toward zero;
// moving up raises the value.
class DragIntValueInteraction : public IntValueInteraction
{
public:
    DragIntValueInteraction(float dragSensitivity, int32_t low, int32_t high)
        : sensitivity(dragSensitivity), minimum(low), maximum(high)
    {
    }
    bool onMouseDown(const AM_Point&, uint32_t, int32_t) override { return true; }
    bool onMouseDrag(const AM_Point& position, const AM_Point& delta) override;
    void onMouseUp(const AM_Point&) override {}
    void onDoubleClick(const AM_Point&, uint32_t) override {}
    bool isActive() const override { return active; }

protected:
    float sensitivity;
    int32_t minimum;
    int32_t maximum;
};

// A float drag over the range captured at the press: one pixel is
// range / 100 × sensitivity (× 0.01 more when fine); moving up (axis 0) or
// right (axis 1) raises the value.
class DragFloatValueInteraction : public AbstractTableColumnInteraction
{
public:
    static constexpr uint32_t kVertical = 0;
    static constexpr uint32_t kHorizontal = 1;

    DragFloatValueInteraction(float dragSensitivity, uint32_t dragAxis)
        : sensitivity(dragSensitivity), axis(dragAxis)
    {
    }
    virtual float getValue(int32_t dataRow) = 0;
    virtual void setValue(int32_t dataRow, float value) = 0;
    virtual float getMinimum(int32_t dataRow) = 0;
    virtual float getMaximum(int32_t dataRow) = 0;
    virtual float getDefault(int32_t dataRow) = 0;
    // Captures the range of the row and the fine flag (bit 0); true.
    bool beginDrag(uint32_t flags, int32_t dataRow);
    bool onMouseDrag(const AM_Point& position, const AM_Point& delta) override;
    bool isActive() const override { return active; }
    void setAxis(uint32_t dragAxis) { axis = dragAxis; }

protected:
    float sensitivity;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    float range = 1.0f;
    bool fine = false;
    uint32_t axis;
};

// ----------------------------------------------------------------- columns

class AbstractTableColumn : public AM_ViewControl_Element
{
public:
    // columnId -1: inert cells; -2: the area belongs to the scroll bar;
    // others select this column's interaction. Owns the interaction.
    AbstractTableColumn(const char* columnName, int32_t columnAlignment, int32_t id,
                        AbstractTableColumnInteraction* columnInteraction);
    ~AbstractTableColumn() override;
    AbstractTableColumn(const AbstractTableColumn&) = delete;
    AbstractTableColumn& operator=(const AbstractTableColumn&) = delete;

    // One float descriptor for the width: 10 to 350, default 100.
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    virtual AbstractTableColumnInteraction* getInteraction() const { return interaction; }
    virtual std::string getName() const { return name; }
    virtual const char* getHeaderText() const { return name.c_str(); }
    virtual int32_t getColumnId() const { return columnId; }
    virtual float getWidth() const { return width; }
    virtual void setWidth(float w) { width = w; }
    virtual void setX(float left) { x = left; }
    virtual float getX() const { return x; }
    virtual int32_t getAlignment() const { return alignment; }
    // "width" followed by the name.
    virtual std::string getWidthPropertyName() const { return "width" + name; }
    void attachToTable(AM_View_AbstractTableControl* owner);
    virtual void onAttach(AM_View_AbstractTableControl* owner) { (void)owner; }
    // y from the table's top; the colours follow the row's state.
    virtual void drawCell(AM_Context* context, int32_t dataRow, float y, float rowHeight,
                          AM_Colour* frame, AM_Colour* text, AM_Colour* background) = 0;
    // Whether the table's layout makes the column a square of the row
    // height (trigger columns).
    virtual bool isTrigger() const { return false; }

protected:
    std::string name;
    float width = 100.0f;
    float x = 0.0f;
    int32_t columnId;
    int32_t alignment;
    AM_View_AbstractTableControl* table = nullptr;
    AbstractTableColumnInteraction* interaction;
};

// A square button with a graphic.
class GenericTableColumn_Trigger : public AbstractTableColumn
{
public:
    GenericTableColumn_Trigger(const char* columnName, int32_t id,
                               AbstractTableColumnInteraction* columnInteraction,
                               const char* graphicName);
    void drawCell(AM_Context* context, int32_t dataRow, float y, float rowHeight, AM_Colour* frame,
                  AM_Colour* text, AM_Colour* background) override;
    bool isTrigger() const override { return true; }

protected:
    int32_t graphicSlot = -1;
};

class GenericTableColumn_NoHeaderTrigger : public GenericTableColumn_Trigger
{
public:
    using GenericTableColumn_Trigger::GenericTableColumn_Trigger;
    const char* getHeaderText() const override { return ""; }
};

// A value bar between the row's minimum and maximum (bipolar from the
// centre when the minimum is negative), with an optional handle.
class GenericTableColumn_FloatValueSlider : public AbstractTableColumn
{
public:
    GenericTableColumn_FloatValueSlider(const char* columnName,
                                        DragFloatValueInteraction* columnInteraction);
    // The width, then "valueBarHeightShrink" and "valueBarHeightYOffset".
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void drawCell(AM_Context* context, int32_t dataRow, float y, float rowHeight, AM_Colour* frame,
                  AM_Colour* text, AM_Colour* background) override;

private:
    DragFloatValueInteraction* drag;
    int32_t uniImage = -1;
    int32_t biImage = -1;
    int32_t handleNeutral = -1;
    int32_t handle = -1;
    int32_t valueMeter = -1;
    float valueBarHeightShrink = 5.0f;
    float valueBarHeightYOffset = 0.0f;
};

// The value as "%f" text ("-" for a disabled row).
class GenericTableColumn_FloatValueDisplay : public AbstractTableColumn
{
public:
    GenericTableColumn_FloatValueDisplay(const char* columnName, int32_t columnAlignment,
                                         int32_t id, DragFloatValueInteraction* columnInteraction);
    void drawCell(AM_Context* context, int32_t dataRow, float y, float rowHeight, AM_Colour* frame,
                  AM_Colour* text, AM_Colour* background) override;

private:
    DragFloatValueInteraction* drag;
    char text[96] = {};
};

// The name of the value at the interaction's display index. An index
// outside the names (a value read from outside, such as a file) shows the
// value as a number instead.
class GenericTableColumn_Enum : public AbstractTableColumn
{
public:
    GenericTableColumn_Enum(const char* columnName, int32_t columnAlignment, int32_t id,
                            IntValueInteraction* columnInteraction, const AM_String32* valueNames,
                            int32_t nameCount);
    void drawCell(AM_Context* context, int32_t dataRow, float y, float rowHeight, AM_Colour* frame,
                  AM_Colour* text, AM_Colour* background) override;
    // The text of the row's cell.
    std::string cellText(int32_t dataRow);

private:
    IntValueInteraction* values;
    const AM_String32* names;
    int32_t count;
};

// ---------------------------------------------------------- toolbar buttons

class TableToolbarButton : public AM_ViewControl_Element
{
public:
    // offsetFlag 0: the horizontal offset defaults to 0, else to 50. Owns
    // the interaction.
    TableToolbarButton(const char* buttonName, AbstractTableColumnInteraction* buttonInteraction,
                       uint32_t offsetFlag);
    ~TableToolbarButton() override;
    TableToolbarButton(const TableToolbarButton&) = delete;
    TableToolbarButton& operator=(const TableToolbarButton&) = delete;

    // The width (1 to 200, default 100) and the offset (1 to 200).
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    void attachToTable(AM_View_AbstractTableControl* owner);
    virtual void onAttach(AM_View_AbstractTableControl* owner) { (void)owner; }
    // State 1 draws the inactive look.
    virtual void draw(AM_Context* context, int32_t state);
    float getX() const { return x; }
    float getY() const { return y; }
    float getHeight() const { return height; }
    float getWidth() const { return width; }
    const std::string& getName() const { return name; }
    float getOffsetX() const { return offsetX; }
    void setX(float v) { x = v; }
    void setY(float v) { y = v; }
    void setHeight(float v) { height = v; }
    void setWidth(float v) { width = v; }
    virtual std::string getWidthPropertyName() const { return "width" + name; }
    virtual std::string getOffsetXPropertyName() const { return "offsetX" + name; }
    AbstractTableColumnInteraction* getInteraction() const { return interaction; }

protected:
    uint32_t offsetFlag;
    float x = 0.0f;
    float y = 0.0f; // from the top of the table's rows area
    float width = 100.0f;
    float height = 100.0f;
    float offsetX = 10.0f;
    std::string name;
    AbstractTableColumnInteraction* interaction;
    AM_View_AbstractTableControl* table = nullptr;
};

// Inactive while a table of the chain shows the new row.
class TableToolbarAddRowButton : public TableToolbarButton
{
public:
    using TableToolbarButton::TableToolbarButton;
    void draw(AM_Context* context, int32_t state) override;
};

// Inactive without a delete-all pane, while that pane is visible, or while
// the table has no rows.
class TableToolbarDeleteAllButton : public TableToolbarButton
{
public:
    using TableToolbarButton::TableToolbarButton;
    void draw(AM_Context* context, int32_t state) override;
};
