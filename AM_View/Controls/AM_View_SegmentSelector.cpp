// The segment selector: step masks in and out, the cell layouts, clicks
// and strokes, hovering, the row buttons, the soft fade and the drawing.
#include "AM_View/Controls/AM_View_SegmentSelector.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewPort.h"
#include "AM_View/Controls/AM_View_DotShapes.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

const uint32_t kSelectType[] = {AM_ParamType::kInteger};
const uint32_t kMeterType[] = {AM_ParamType::kMeter};
// Port numbers double as row numbers: setParameterValue takes a select port's index as its row,
// and timer reads row r's meter at kRows + r. Reordering the table breaks both.
const AM_ViewPortDefinition kSelectorPorts[] = {
    {0, "Select A", 1, kSelectType}, {1, "Select B", 1, kSelectType},
    {2, "Select C", 1, kSelectType}, {3, "Select D", 1, kSelectType},
    {4, "Meter A", 1, kMeterType},   {5, "Meter B", 1, kMeterType},
    {6, "Meter C", 1, kMeterType},   {7, "Meter D", 1, kMeterType}};
const AM_ViewPortDefinition kRowListeners[] = {{0, "Row 1", 0, nullptr},
                                               {1, "Row 2", 0, nullptr},
                                               {2, "Row 3", 0, nullptr},
                                               {3, "Row 4", 0, nullptr}};
// The order must match the Colour enum, whose row colours are reached as kFirstRowColour + row.
const AM_SlotName kSelectorColours[] = {"Background", "Border", "SelectFrame", "Row1",
                                        "Row2",       "Row3",   "Row4"};
// Slot 0 is the backdrop, and the row graphics follow from kFirstRowGraphic.
const AM_SlotName kSelectorGraphics[] = {"Background", "Row1", "Row2", "Row3", "Row4"};
const AM_PropertyName kLayoutNames[] = {"rows", "2x2", ""};
enum Colour : int32_t
{
    kBackgroundColour = 0,
    kBorderColour = 1,
    kSelectFrameColour = 2,
    kFirstRowColour = 3,
};
constexpr int32_t kFirstRowGraphic = 1;

// Exact comparison is enough here: hover compares rectangles from the same calculation, so an
// unchanged handle gives identical numbers.
bool sameRect(const AM_Rect& a, const AM_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

} // namespace

AM_View_SegmentSelector::AM_View_SegmentSelector(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "SegmentSelector", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The literal counts 8, 4, 7 and 5 are the lengths of the tables beside them and must change
    // together with those tables.
    setupColoursAndGraphics(0, 8, kSelectorPorts, 4, kRowListeners, 7, kSelectorColours, 5,
                            kSelectorGraphics, true);
}

AM_ViewControl* AM_View_SegmentSelector::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_SegmentSelector(viewMan, rect);
}

void AM_View_SegmentSelector::setParameterValue(int32_t i, const void* value)
{
    // Meter ports stop here without reaching the base; timer polls their values instead.
    if (i < 0 || i >= kRows)
        return;
    if (value)
    {
        // The parameter carries a row as a bit mask in a float, rounded to the nearest integer. A
        // value of 5 lights steps 0 and 2, and 4.9999 gives the same.
        const auto n = static_cast<int32_t>(std::floor(*static_cast<const float*>(value) + 0.5f));
        bool changed = false;
        for (int32_t c = 0; c < kSteps; ++c)
        {
            const int32_t on = (n >> c) & 1;
            // The comparison has to come before the store, or no change would ever be seen.
            changed = changed || steps[i][c] != on;
            steps[i][c] = on;
        }
        if (changed)
            invalidate();
    }
    // The base is called even for a null value, which leaves the steps as they are.
    AM_ViewControl::setParameterValue(i, value);
}

// ------------------------------------------------------------ row buttons

void AM_View_SegmentSelector::listenerValueChanged(int32_t k, const void* value)
{
    // While validateRowSelect sets the buttons, their notifications may come back here. The flag
    // drops them, so they can't alter the selection being shown.
    if (feedback || k < 0 || k >= kRows)
        return;
    const float v = value ? *static_cast<const float*>(value) : 0.0f;
    // Switching on the selected row's button again keeps the selection; the call below still sets
    // the buttons to match it.
    if (!allRows && k == selectedRow && v != 0.0f)
    {
        AM_STD::log("switching on the row that's switched on...");
    }
    else if (!allRows && k == selectedRow)
    {
        // Switching off the selected row's button returns to editing all rows.
        selectedRow = -1;
        allRows = true;
    }
    else
    {
        // Here the button's value is ignored. With all rows on and every button lit, a click on
        // row 2's button sends 0, yet it selects row 2, and only that button is lit again.
        selectedRow = k;
        allRows = false;
    }
    validateRowSelect();
    invalidate();
}

// Sets each linked row button from the selection: all on when all rows are active, otherwise just
// the selected one. Rows without a complete link are skipped.
void AM_View_SegmentSelector::validateRowSelect()
{
    AM_STD::log("validateRowSelect()");
    feedback = true;
    for (int32_t k = 0; k < kRows; ++k)
    {
        Port* link = getListenerLink(k);
        if (!link || !link->owner || !link->definition)
            continue;
        const float v = k == selectedRow || allRows ? 1.0f : 0.0f;
        link->owner->setParameterValue(static_cast<int32_t>(link->definition->index), &v);
    }
    feedback = false;
}

// ----------------------------------------------------------------- cells

AM_Rect AM_View_SegmentSelector::cellRect(int32_t r, int32_t c) const
{
    // In this layout each row is a full-width strip with one column per step.
    if (layout == kLayoutRows)
    {
        const float cw = bounds.w / kSteps;
        const float ch = bounds.h / kRows;
        return {bounds.x + c * cw, bounds.y + r * ch, cw, ch};
    }
    const float cw = bounds.w / (2 * kSteps);
    const float ch = bounds.h / 2.0f;
    const int32_t rowPair = r / 2; // two step rows share one cell row
    // The two rows of a pair alternate column by column. Row 1, step 3 sits in column 7 of the
    // upper half, and row 2, step 0 in column 0 of the lower half.
    return {bounds.x + static_cast<float>(2 * c + r % 2) * cw,
            bounds.y + static_cast<float>(rowPair) * ch, cw, ch};
}

AM_Rect AM_View_SegmentSelector::handleRect(int32_t r, int32_t c) const
{
    // The handle area is inset vertically by pinch Y percent of the height.
    const float inset = bounds.h * pinchY * 0.01f;
    const float areaY = bounds.y + inset * 0.5f;
    // Cells are squeezed towards the vertical middle. With y 0, height 200 and pinch Y 10, the
    // inset is 20, the area starts at 10 and the scale is 0.9, so a cell at 100 stays at 100. Zero
    // height avoids the division.
    const float scale = bounds.h != 0.0f ? (bounds.h - inset) / bounds.h : 0.0f;
    AM_Rect cell = cellRect(r, c);
    cell.y = areaY + (cell.y - bounds.y) * scale;
    cell.h *= scale;
    // In the 2x2 layout odd rows take the opposite sign, which draws the two handles of a pair
    // together. With width 80 and pinch X 10, an even handle covers 15 to 85 percent of its cell
    // and an odd one 5 to 75: the gap inside the pair stays 20 while the gap to the next pair
    // grows to 40.
    const float pinch = layout == kLayout2x2 && r % 2 == 1 ? -pinchX : pinchX;
    return {cell.x + ((100.0f - handleWidth + pinch) * 0.5f + handleXOff) * 0.01f * cell.w,
            cell.y + ((100.0f - handleHeight) * 0.5f + handleYOff) * 0.01f * cell.h,
            (handleWidth - pinchX) * 0.01f * cell.w, handleHeight * 0.01f * cell.h};
}

// Tests whole cells, not handles, so the gaps around a handle respond too. The near edges are
// inside and the far edges outside, so a shared border belongs to one cell. On a miss both outputs
// are -1 and must not be used as indices.
bool AM_View_SegmentSelector::cellAt(const AM_Point& point, int32_t& r, int32_t& c) const
{
    for (r = 0; r < kRows; ++r)
        for (c = 0; c < kSteps; ++c)
        {
            const AM_Rect cell = cellRect(r, c);
            if (point.x >= cell.x && point.x < cell.x + cell.w && point.y >= cell.y &&
                point.y < cell.y + cell.h)
                return true;
        }
    r = -1;
    c = -1;
    return false;
}

// ----------------------------------------------------------------- input

bool AM_View_SegmentSelector::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A stroke whose release never came ends its gestures first.
    gestures.release(*this);
    int32_t r = 0;
    int32_t c = 0;
    if (!cellAt(point, r, c))
        return true;
    // With one row selected, the pointer picks only the step; the row is the selected one wherever
    // the press lands vertically.
    if (!allRows && selectedRow >= 0)
        r = selectedRow;
    // The first step decides the whole stroke: starting on a lit step clears what the stroke
    // crosses, starting on an unlit one lights it.
    paintValue = steps[r][c] ? 0 : 1;
    mouseDrag(point, modifiers);
    return true;
}

void AM_View_SegmentSelector::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // Hover is tracked from the drag as well, so the frame follows the stroke.
    hover(lastPoint, point);
    int32_t r = 0;
    int32_t c = 0;
    if (!cellAt(point, r, c))
        return;
    if (!allRows && selectedRow >= 0)
        r = selectedRow;
    // Movement within a step already painted sends nothing, so the parameter changes once per step
    // crossed.
    if (steps[r][c] == paintValue)
        return;
    steps[r][c] = paintValue;
    int32_t mask = 0;
    // The mask is rebuilt from the whole row in the bit order setParameterValue reads: steps 0 and
    // 2 give 5.
    for (int32_t s = 0; s < kSteps; ++s)
        mask |= steps[r][s] << s;
    const auto v = static_cast<float>(mask);
    // The row's port joins the gesture before its value goes out. In the all-rows state a stroke
    // can cross several rows, and their gestures are held until the release.
    gestures.add(*this, r);
    changeParameterValue(r, &v);
    invalidate();
}

void AM_View_SegmentSelector::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The release point is painted first, so its value still falls inside the gesture.
    mouseDrag(point, modifiers);
    gestures.release(*this);
}

void AM_View_SegmentSelector::hover(const AM_Point& previous, const AM_Point& point)
{
    int32_t oldRow = 0, oldStep = 0, r = 0, c = 0;
    const bool wasIn = cellAt(previous, oldRow, oldStep);
    const bool isIn = cellAt(point, r, c);
    // The old frame may have been on the selected row instead of the row under the pointer, so the
    // remembered hoverRow takes precedence.
    const AM_Rect before =
        wasIn ? handleRect(hoverRow >= 0 ? hoverRow : oldRow, oldStep) : AM_Rect{};
    if (isIn && !allRows && selectedRow >= 0)
        r = selectedRow;
    hoverRow = isIn ? r : -1;
    hoverStep = isIn ? c : -1;
    lastPoint = point;
    const AM_Rect after = isIn ? handleRect(hoverRow, hoverStep) : AM_Rect{};
    // Redraws only if the framed handle changes. With a row selected, moving vertically within one
    // step yields the same rectangle and costs nothing.
    if (!sameRect(before, after))
        invalidate();
}

bool AM_View_SegmentSelector::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    hover(previous, point);
    return true;
}

void AM_View_SegmentSelector::mouseMove(const AM_Point& previous, const AM_Point& point)
{
    hover(previous, point);
}

void AM_View_SegmentSelector::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    // The frame disappears because a point outside the cells sets hoverRow and hoverStep to -1.
    hover(previous, point);
    AM_ViewControl::mouseLeave(previous, point);
}

// ------------------------------------------------------------ tick, draw

float AM_View_SegmentSelector::targetLevel(int32_t r, int32_t c) const
{
    // The meter's current step shows at full level whether or not it is lit, overriding both
    // configured levels.
    if (meter[r] == c)
        return 1.0f;
    return steps[r][c] ? valueHigh : valueLow;
}

void AM_View_SegmentSelector::fade()
{
    bool changed = false;
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kSteps; ++c)
        {
            const float target = targetLevel(r, c);
            float& level = levels[r][c];
            // Levels rise at once and fall by softFade per tick, never below the target. With a
            // fade of 0.1, a step left by the meter goes from 1.0 to a high value of 0.7 in about
            // three ticks.
            const float next = level > target ? std::max(target, level - softFade) : target;
            changed = changed || next != level;
            level = next;
        }
    if (changed)
        invalidate();
}

void AM_View_SegmentSelector::timer()
{
    for (int32_t r = 0; r < kRows; ++r)
        if (getParamInfo(kRows + r))
        {
            const auto step = static_cast<int32_t>(std::floor(getValue(kRows + r) + 0.5f));
            if (step != meter[r])
            {
                meter[r] = step;
                // This redraw matters when the fade is off, since the fade below would otherwise
                // be what notices the change.
                invalidate();
            }
        }
    // Fading comes after the meters are read, so a step just reached brightens in the same tick.
    if (softFade > 0.0f)
        fade();
}

void AM_View_SegmentSelector::draw(AM_Context* context)
{
    if (!context)
        return;
    // Handle sizes, offsets and pinches may place handles (and the hover
    // frame) past the cells and the bounds; the control's redraw covers
    // only its bounds, so nothing is drawn outside them.
    context->pushClip();
    context->intersectClipRect(bounds);
    // The drawing is a separate method because it returns early when there is no hover frame;
    // popClip still runs to balance pushClip.
    drawClipped(context);
    context->popClip();
}

void AM_View_SegmentSelector::drawClipped(AM_Context* context)
{
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorderColour))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    const bool circle = handleShape == AM_View_DotShapes::kCircle;
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kSteps; ++c)
        {
            // The stored levels are kept up only while fading is on; without it the target is
            // shown directly.
            const float level = softFade > 0.0f ? levels[r][c] : targetLevel(r, c);
            const AM_Rect h = handleRect(r, c);
            // A row graphic replaces the coloured handle altogether, shape setting included.
            if (AM_Graphic* graphic = getGraphic(kFirstRowGraphic + r))
            {
                graphic->paintSimple(context, h, level);
                continue;
            }
            AM_Colour* rowColour = getColour(kFirstRowColour + r);
            AM_Colour shown;
            const bool gradient = rowColour && rowColour->getFirstChild() != nullptr;
            // A row colour with child colours is read as a gradient from the far end: level 1
            // takes position 0 and level 0 takes position 1. Such a handle is painted even at
            // level 0.
            if (gradient)
                shown.colourAt(*rowColour, 1.0f - level);
            else
            {
                // A plain colour fades through its alpha, so at level 0 there is nothing to paint.
                // A row without a colour uses white.
                if (level <= 0.0f)
                    continue;
                shown.red = rowColour ? rowColour->red : 1.0f;
                shown.green = rowColour ? rowColour->green : 1.0f;
                shown.blue = rowColour ? rowColour->blue : 1.0f;
                shown.alpha = (rowColour ? rowColour->alpha : 1.0f) * level;
            }
            context->setPaint(&shown);
            if (circle)
                context->fillCircle({h.x + h.w * 0.5f, h.y + h.h * 0.5f},
                                    std::min(h.w, h.h) * 0.5f);
            else
                context->fillRect(h);
        }
    // The hover frame comes after all handles, so no neighbouring handle covers it.
    if (hoverRow < 0 || hoverStep < 0)
        return;
    AM_Colour* frame = getColour(kSelectFrameColour);
    if (!frame)
        frame = getColour(kFirstRowColour + hoverRow);
    if (!frame)
        return;
    const AM_Rect h = handleRect(hoverRow, hoverStep);
    // Growing by half a unit on each side puts the one-wide stroke just outside the handle: a
    // handle from 10 to 20 gets a frame from 9.5 to 20.5.
    const AM_Rect grown{h.x - 0.5f, h.y - 0.5f, h.w + 1.0f, h.h + 1.0f};
    context->setPaint(frame);
    if (circle)
        context->drawCircle({grown.x + grown.w * 0.5f, grown.y + grown.h * 0.5f},
                            std::min(grown.w, grown.h) * 0.5f, 1.0f);
    else
        context->frameRect(grown, 1.0f);
}

int32_t AM_View_SegmentSelector::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base fills the first entries and returns their count; these follow on. The array must
    // have room for both, and each entry points at the live field, so the descriptors must not
    // outlive the control.
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n++] = {kInteger, "layout", kLayoutNames, &layout, 0, 1, 1, 1};
    d[n++] = {kInteger, "handle shape", AM_View_DotShapes::names(), &handleShape, 0, 1, 0, 1};
    d[n++] = {kFloat, "handle width", nullptr, &handleWidth, 10, 100, 80, 1};
    d[n++] = {kFloat, "handle height", nullptr, &handleHeight, 10, 100, 80, 1};
    d[n++] = {kFloat, "handle x off", nullptr, &handleXOff, -50, 50, 0, 1};
    d[n++] = {kFloat, "handle y off", nullptr, &handleYOff, -50, 50, 0, 1};
    d[n++] = {kFloat, "pinch X", nullptr, &pinchX, -50, 50, 0, 1};
    d[n++] = {kFloat, "pinch Y", nullptr, &pinchY, -50, 50, 0, 1};
    d[n++] = {kFloat, "mouse over inset", nullptr, &mouseOverInset, -2, 2, 0.5f, 0.1f};
    d[n++] = {kFloat, "value high", nullptr, &valueHigh, 0, 1, 0.7f, 0.01f};
    d[n++] = {kFloat, "value low", nullptr, &valueLow, 0, 1, 0.1f, 0.01f};
    d[n++] = {kFloat, "soft fade", nullptr, &softFade, 0, 0.3f, 0.1f, 0.01f};
    return n;
}

void AM_View_SegmentSelector::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    // The base has already been given the pointer, null or not; the check protects the dereference
    // below.
    if (!out)
        return;
    // The names repeat strings from getPropertyDescriptors, so renaming a property there means
    // renaming it here.
    static constexpr AM_InitialValue kInitialValues[] = {{"handle width", 100.0f},
                                                         {"handle height", 100.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}
