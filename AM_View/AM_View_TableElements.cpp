// The columns, toolbar buttons and interactions of the table controls.
#include "AM_View/AM_View_TableElements.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_AbstractTableControl.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Implements the parts of a table. Elements register slot names with pointers to their own fields,
// and the table's slot numbers are later written through those pointers. Attaching hands the table
// to a column or button and then to its interaction, and must come before drawing, since a cell or
// button without a table draws nothing. A press stores the data row that later drag steps read and
// write; value columns ask the same interaction for the value at each draw.
void fillRecord(ElementSlotRecord& record, const char* name, int32_t* index)
{
    AM_STD::sprintvN(record.name, sizeof record.name, "%s", name ? name : "");
    record.index = index;
}

void nameDescriptor(AM_View_Property& d, const std::string& name)
{
    AM_STD::sprintvN(d.name, sizeof d.name, "%s", name.c_str());
}

} // namespace

// ----------------------------------------------------------------- element

void AM_ViewControl_Element::addColourSlot(const char* name, int32_t* index)
{
    // index points at a field of the element, not into the vector, so it survives the vector's
    // regrowth.
    colourSlots.push_back({});
    fillRecord(colourSlots.back(), name, index);
}

void AM_ViewControl_Element::addGraphicSlot(const char* name, int32_t* index)
{
    graphicSlots.push_back({});
    fillRecord(graphicSlots.back(), name, index);
}

int32_t AM_ViewControl_Element::getColourInfoCount() const
{
    return static_cast<int32_t>(colourSlots.size());
}

const char* AM_ViewControl_Element::getColourInfoName(int32_t i) const
{
    // The text lies in the vector's record, so adding a slot later can invalidate the returned
    // pointer.
    return i >= 0 && i < getColourInfoCount() ? colourSlots[static_cast<size_t>(i)].name : nullptr;
}

int32_t AM_ViewControl_Element::getGraphicInfoCount() const
{
    return static_cast<int32_t>(graphicSlots.size());
}

const char* AM_ViewControl_Element::getGraphicInfoName(int32_t i) const
{
    return i >= 0 && i < getGraphicInfoCount() ? graphicSlots[static_cast<size_t>(i)].name
                                               : nullptr;
}

void AM_ViewControl_Element::setColourSlot(int32_t i, int32_t slot)
{
    if (i >= 0 && i < getColourInfoCount() && colourSlots[static_cast<size_t>(i)].index)
        *colourSlots[static_cast<size_t>(i)].index = slot;
}

void AM_ViewControl_Element::setGraphicSlot(int32_t i, int32_t slot)
{
    if (i >= 0 && i < getGraphicInfoCount() && graphicSlots[static_cast<size_t>(i)].index)
        *graphicSlots[static_cast<size_t>(i)].index = slot;
}

// ------------------------------------------------------------ interactions

bool AbstractTableColumnInteraction::press(const AM_Point& position, uint32_t flags,
                                           int32_t dataRow)
{
    row = dataRow;
    active = true;
    return onMouseDown(position, flags, dataRow);
}

void AbstractTableColumnInteraction::release(const AM_Point& position)
{
    // Cleared first, so onMouseUp of a drag interaction already sees isActive as false.
    active = false;
    onMouseUp(position);
}

void AbstractTableColumnInteraction::doubleClick(const AM_Point& position, uint32_t flags)
{
    release(position);
    onDoubleClick(position, flags);
}

bool AbstractTriggerColumnInteraction::onMouseDown(const AM_Point&, uint32_t, int32_t dataRow)
{
    trigger(dataRow);
    return false;
}

bool DragIntValueInteraction::onMouseDrag(const AM_Point&, const AM_Point& delta)
{
    const float d = sensitivity * delta.y;
    // At sensitivity 0.5 a movement of 1 gives 0.5 and is dropped, not saved for the next call; a
    // movement of 5 gives 2.5 and lowers the value by 2.
    if (std::fabs(d) < 1.0f)
        return false;
    const int32_t current = getValue(row);
    // std::clamp needs a minimum no greater than the maximum, so the constructor must be given
    // them in that order.
    const int32_t next = std::clamp(current - static_cast<int32_t>(d), minimum, maximum);
    if (next == current)
        return false;
    setValue(row, next);
    return true;
}

// A derived onMouseDown has to call this; otherwise the drag runs on the initial 0 to 1 or on the
// limits of an earlier row.
bool DragFloatValueInteraction::beginDrag(uint32_t flags, int32_t dataRow)
{
    minimum = getMinimum(dataRow);
    maximum = getMaximum(dataRow);
    range = maximum - minimum;
    defaultValue = getDefault(dataRow);
    fine = (flags & 1u) != 0;
    return true;
}

bool DragFloatValueInteraction::onMouseDrag(const AM_Point&, const AM_Point& delta)
{
    // A positive d lowers the value, hence the negated x. An unknown axis leaves 0, which the
    // threshold below turns into no change.
    float d = 0.0f;
    if (axis == kVertical)
        d = delta.y;
    else if (axis == kHorizontal)
        d = -delta.x;
    else
        AM_STD::log("DragFloatValueInteraction::onMouseDrag: you forgot something here");
    if (std::fabs(d) < 0.2f)
        return false;
    // With range 200 and sensitivity 0.5 a step is 1, so d = 3 changes the value by 3, or by 0.03
    // when fine.
    const float step = range / 100.0f * sensitivity;
    const float change = d * step * (fine ? 0.01f : 1.0f);
    const float current = getValue(row);
    // The ends are sorted because a row's minimum may lie above its maximum; the range is then
    // negative, so moving down still heads for the minimum.
    const float next =
        std::clamp(current - change, std::min(minimum, maximum), std::max(minimum, maximum));
    if (next == current)
        return false;
    setValue(row, next);
    return true;
}

// ----------------------------------------------------------------- columns

AbstractTableColumn::AbstractTableColumn(const char* columnName, int32_t columnAlignment,
                                         int32_t id,
                                         AbstractTableColumnInteraction* columnInteraction)
    : name(columnName ? columnName : ""), columnId(id), alignment(columnAlignment),
      interaction(columnInteraction)
{
    if (name.empty())
        AM_STD::log("if you want to define a column without header/headline. you should override "
                    "getWidthPropertyName as the name is defining the with propertys name.");
}

AbstractTableColumn::~AbstractTableColumn()
{
    // One interaction object must therefore not be given to two columns or buttons.
    delete interaction;
}

int32_t AbstractTableColumn::getPropertyDescriptors(AM_View_Property* d)
{
    // The descriptor points at width itself, so a write through it changes the column directly.
    // The name is filled in afterwards because it is built per column.
    d[0] = {AM_PropertyType::kFloat, "", nullptr, &width, 10, 350, 100, 1};
    nameDescriptor(d[0], getWidthPropertyName());
    return 1;
}

void AbstractTableColumn::attachToTable(AM_View_AbstractTableControl* owner)
{
    // Set before onAttach so that an override can already use the member.
    table = owner;
    onAttach(owner);
    if (interaction)
        interaction->attach(owner);
}

GenericTableColumn_Trigger::GenericTableColumn_Trigger(
    const char* columnName, int32_t id, AbstractTableColumnInteraction* columnInteraction,
    const char* graphicName)
    : AbstractTableColumn(columnName, 1, id, columnInteraction)
{
    addGraphicSlot(graphicName, &graphicSlot);
}

void GenericTableColumn_Trigger::drawCell(AM_Context* context, int32_t, float y, float,
                                          AM_Colour* frame, AM_Colour*, AM_Colour*)
{
    if (!table || !context)
        return;
    const AM_Rect& t = *table->getRect();
    // Both sides come from the width and the row height is ignored, so the layout has to keep the
    // two equal. A table at 10 with x 100 and width 20 gets a square from 110.5 to 129.5.
    const AM_Rect square{t.x + x + 0.5f, t.y + y + 0.5f, width - 1.0f, width - 1.0f};
    if (frame)
    {
        context->setPaint(frame);
        context->frameRect(square, 1.0f);
    }
    if (AM_Graphic* graphic = table->getGraphic(graphicSlot))
        graphic->paintSimple(context, square, 0.0f);
}

// drag is a typed second pointer to the interaction that the base class owns and deletes.
GenericTableColumn_FloatValueSlider::GenericTableColumn_FloatValueSlider(
    const char* columnName, DragFloatValueInteraction* columnInteraction)
    : AbstractTableColumn(columnName, 1, 1, columnInteraction), drag(columnInteraction)
{
    addGraphicSlot("backGroundImageUni", &uniImage);
    addGraphicSlot("backGroundImageBi", &biImage);
    addColourSlot("SliderHandleNeutral", &handleNeutral);
    addColourSlot("SliderHandle", &handle);
    addColourSlot("ValueMeter", &valueMeter);
}

int32_t GenericTableColumn_FloatValueSlider::getPropertyDescriptors(AM_View_Property* d)
{
    // The base fills the width first and the bar settings follow at the index it returns; the
    // caller's array needs room for three.
    const int32_t n = AbstractTableColumn::getPropertyDescriptors(d);
    d[n] = {AM_PropertyType::kFloat,
            "valueBarHeightShrink",
            nullptr,
            &valueBarHeightShrink,
            0,
            20,
            5,
            0.1f};
    d[n + 1] = {AM_PropertyType::kFloat,
                "valueBarHeightYOffset",
                nullptr,
                &valueBarHeightYOffset,
                -10,
                10,
                0,
                0.1f};
    return n + 2;
}

void GenericTableColumn_FloatValueSlider::drawCell(AM_Context* context, int32_t dataRow, float y,
                                                   float rowHeight, AM_Colour* frame,
                                                   AM_Colour* text, AM_Colour* background)
{
    if (!table || !context || !drag)
        return;
    const float v = drag->getValue(dataRow);
    const float d = drag->getDefault(dataRow);
    const float mn = drag->getMinimum(dataRow);
    const float mx = drag->getMaximum(dataRow);
    const bool bipolar = mn < 0.0f;
    // A zero span draws the bar at its start rather than dividing by zero.
    float p = 0.0f;
    // A negative minimum puts zero at 0.5 and scales both halves by the maximum: with a maximum of
    // 50, -25 gives 0.25. Otherwise p is the share of the span: 45 between 20 and 120 gives 0.25.
    if (bipolar)
        p = mx != 0.0f ? v / mx * 0.5f + 0.5f : 0.5f;
    else
        p = mx != mn ? (v - mn) / (mx - mn) : 0.0f;
    const AM_Rect& t = *table->getRect();
    const AM_Rect cell{t.x + x + 0.5f, t.y + y + 0.5f, width - 1.0f, rowHeight - 1.0f};
    if (background)
    {
        context->setPaint(background);
        context->fillRect({cell.x + 0.5f, cell.y + 0.5f, cell.w - 1.0f, cell.h - 1.0f});
    }
    if (frame)
    {
        context->setPaint(frame);
        context->frameRect(cell, 1.2f);
    }
    AM_Colour* handleColour = table->getColour(handle);
    // With a handle, 3.5 is given up on either side, half the triangle's width, so the handle
    // stays inside the cell at p = 0 and p = 1. A width of 100 leaves 92 inside.
    const float k = handleColour ? 3.5f : 0.0f;
    const AM_Rect inner{cell.x + k, cell.y, cell.w - 2.0f * k, cell.h};
    if (AM_Graphic* image = table->getGraphic(bipolar ? biImage : uniImage))
        image->paintSimple(context, inner, 0.0f);
    // Tested after the background, frame and image, which a disabled row gets too; the dash
    // replaces only the bar and handle.
    if (drag->isRowDisabled(dataRow))
    {
        table->drawTextCell(context, "-", x, y, width, frame, text, background, alignment);
        return;
    }
    const float s = valueBarHeightShrink;
    // The shrink is taken off at top and bottom, while the offset only shifts the bar. A row
    // height of 24 gives an inner height of 23, and a shrink of 5 leaves a bar 12 high.
    const float barY = inner.y + s + 0.5f + valueBarHeightYOffset;
    const float barH = inner.h - 2.0f * (s + 0.5f);
    AM_Rect bar{inner.x, barY, inner.w * p, barH};
    // The bar runs between the centre and p, and the branches keep its width from going negative.
    // At an inner width of 92, p = 0.25 covers 23 to 46 and p = 0.75 covers 46 to 69.
    if (bipolar)
        bar = p <= 0.5f ? AM_Rect{inner.x + inner.w * p, barY, (0.5f - p) * inner.w, barH}
                        : AM_Rect{inner.x + inner.w * 0.5f, barY, (p - 0.5f) * inner.w, barH};
    if (AM_Colour* meter = table->getColour(valueMeter))
    {
        context->setPaint(meter);
        context->fillRect(bar);
    }
    if (!handleColour)
        return;
    // The comparison is exact, so a value merely close to the default gets the ordinary handle
    // colour.
    AM_Colour* shown = v == d ? table->getColour(handleNeutral) : handleColour;
    if (!shown)
        return;
    const float hx = inner.x + inner.w * p;
    const AM_Point triangle[3] = {
        {hx - 3.5f, inner.y}, {hx, inner.y + inner.h * 0.5f}, {hx + 3.5f, inner.y}};
    context->setPaint(shown);
    context->fillPolygon(triangle, 3, static_cast<AM_Colour*>(nullptr));
}

GenericTableColumn_FloatValueDisplay::GenericTableColumn_FloatValueDisplay(
    const char* columnName, int32_t columnAlignment, int32_t id,
    DragFloatValueInteraction* columnInteraction)
    : AbstractTableColumn(columnName, columnAlignment, id, columnInteraction),
      drag(columnInteraction)
{
}

void GenericTableColumn_FloatValueDisplay::drawCell(AM_Context* context, int32_t dataRow, float y,
                                                    float, AM_Colour* frame, AM_Colour* textColour,
                                                    AM_Colour* background)
{
    if (!table || !drag)
        return;
    // The 96 characters of text hold the longest finite float in this form: a sign, 39 digits, the
    // point and 6 decimals make 47.
    if (drag->isRowDisabled(dataRow))
        AM_STD::sprintv(text, "%s", "-");
    else
        AM_STD::sprintv(text, "%f", static_cast<double>(drag->getValue(dataRow)));
    table->drawTextCell(context, text, x, y, width, frame, textColour, background, alignment);
}

GenericTableColumn_Enum::GenericTableColumn_Enum(const char* columnName, int32_t columnAlignment,
                                                 int32_t id, IntValueInteraction* columnInteraction,
                                                 const AM_String32* valueNames, int32_t nameCount)
    : AbstractTableColumn(columnName, columnAlignment, id, columnInteraction),
      values(columnInteraction), names(valueNames), count(nameCount)
{
}

std::string GenericTableColumn_Enum::cellText(int32_t dataRow)
{
    if (!values)
        return "?";
    const int32_t index = values->getDisplayIndex(dataRow);
    // With 4 names, index 4 or -1 falls through and the value, not the index, is printed. Its
    // longest form takes 11 characters, which fit in the 16 below.
    if (names && index >= 0 && index < count)
        return names[index].c_str();
    char number[16];
    AM_STD::sprintv(number, "%d", values->getValue(dataRow));
    return number;
}

void GenericTableColumn_Enum::drawCell(AM_Context* context, int32_t dataRow, float y, float,
                                       AM_Colour* frame, AM_Colour* text, AM_Colour* background)
{
    if (!table)
        return;
    const std::string shown = cellText(dataRow);
    table->drawTextCell(context, shown.c_str(), x, y, width, frame, text, background, alignment);
}

// ---------------------------------------------------------- toolbar buttons

TableToolbarButton::TableToolbarButton(const char* buttonName,
                                       AbstractTableColumnInteraction* buttonInteraction,
                                       uint32_t flag)
    : offsetFlag(flag), name(buttonName ? buttonName : ""), interaction(buttonInteraction)
{
}

TableToolbarButton::~TableToolbarButton()
{
    delete interaction;
}

int32_t TableToolbarButton::getPropertyDescriptors(AM_View_Property* d)
{
    d[0] = {AM_PropertyType::kFloat, "", nullptr, &width, 1, 200, 100, 1};
    nameDescriptor(d[0], getWidthPropertyName());
    // The constructor's flag affects only the default reported here, not offsetX itself.
    d[1] = {AM_PropertyType::kFloat,        "", nullptr, &offsetX, 1, 200,
            offsetFlag != 0 ? 50.0f : 0.0f, 1};
    nameDescriptor(d[1], getOffsetXPropertyName());
    return 2;
}

void TableToolbarButton::attachToTable(AM_View_AbstractTableControl* owner)
{
    table = owner;
    onAttach(owner);
    if (interaction)
        interaction->attach(owner);
}

void TableToolbarButton::draw(AM_Context* context, int32_t state)
{
    if (!table)
        return;
    const AM_View_AbstractTableControl::Colours& c = table->getDrawingColours();
    const bool inactive = state == 1;
    // y counts from the top of the rows area, so the header offset is added to place the button
    // within the table.
    table->drawCenteredTextCell(context, name.c_str(), x, y + table->getHeaderOffsetY(), width,
                                inactive ? c.borderInactive : c.border,
                                inactive ? c.textInactive : c.text,
                                inactive ? c.backgroundInactive : c.background);
}

void TableToolbarAddRowButton::draw(AM_Context* context, int32_t state)
{
    // A shown new row forces state 1 whatever the caller passed; without a table the state passes
    // through and the base draws nothing.
    TableToolbarButton::draw(context, table && table->isNewRowShownInChain() ? 1 : state);
}

void TableToolbarDeleteAllButton::draw(AM_Context* context, int32_t state)
{
    bool inactive = state == 1;
    if (table)
    {
        AM_ViewControl* pane = table->getDeleteAllPane();
        // One reason is enough. The null test must stay ahead of isVisible, since it stops the
        // evaluation when there is no pane.
        inactive = inactive || !pane || pane->isVisible(true) || table->getRowCount() == 0;
    }
    TableToolbarButton::draw(context, inactive ? 1 : 0);
}
