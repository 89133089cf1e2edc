// The step editor: its ports, geometry, timer, hover readout and mouse
// gestures.
#include "AM_View/Controls/AM_View_GenericStep.h"

#include "AM_View/Controls/AM_View_DotShapes.h"
#include "AM_View/Controls/AM_View_WholeBlock.h"

#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

using Row = AM_StepRow;

const uint32_t kStepsTypes[] = {AM_ParamType::kDataBlock, AM_ParamType::kStepBlock};
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter, AM_ParamType::kFloat, AM_ParamType::kInteger};
const uint32_t kPlainTypes[] = {AM_ParamType::kInteger, AM_ParamType::kFloat};
// The first number of an entry must equal its value in PortIndex, because the methods address
// ports by those constants. The number after the name is the length of the type list beside it.
const AM_ViewPortDefinition kStepPorts[] = {
    {0, "Steps", 2, kStepsTypes},    {1, "Meter", 3, kMeterTypes},
    {2, "NumSteps", 2, kPlainTypes}, {3, "StepMode", 2, kPlainTypes},
    {4, "WaveMode", 2, kPlainTypes}, {5, "WaveVal", 3, kMeterTypes},
};
// The order follows ColourSlot in the header, and the constructor passes the count 8 separately. A
// new colour has to be added in all three places.
const AM_SlotName kStepColours[] = {"Background", "Border",    "Dot",   "Line",
                                    "Text",       "SelectDot", "Meter", "Fill"};
const AM_SlotName kStepGraphics[] = {"Background"};

constexpr uint32_t kShift = 1;
constexpr uint32_t kContextClick = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;
// The header's name for the readout of a step.
constexpr const char* kReadoutName = "Step Value";

float clampUnit(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

// Tests against the capacity of the row, not against the shown step count, so it guards array
// access. A step can pass here and still lie past the last shown one.
bool isStepIndex(int32_t i)
{
    return i >= 0 && i < Row::kMaxSteps;
}

} // namespace

AM_View_GenericStep::AM_View_GenericStep(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_View_GenericStep(viewMan, rect, kOwnPortCount, kStepPorts)
{
}

// Derived editors come in here with a longer port table. The control name is built from the id, so
// that log lines tell several step editors apart.
AM_View_GenericStep::AM_View_GenericStep(AM_ViewMan* viewMan, const AM_Rect& rect,
                                         int32_t portCount, const AM_ViewPortDefinition* ports)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "GenericStep", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, portCount, ports, 0, nullptr, 8, kStepColours, 1, kStepGraphics,
                            true);
    // Stretches the noise value to the signed step range: 0.25 becomes -0.5 and 0.75 becomes 0.5.
    for (float& v : row.values)
        v = 2.0f * AM_processNoise() - 1.0f;
    AM_StepCommands::setAltDrawMode(0);
}

const AM_ViewPortDefinition* AM_View_GenericStep::ownPortDefinitions()
{
    return kStepPorts;
}

AM_ViewControl* AM_View_GenericStep::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_GenericStep(viewMan, rect);
}

bool AM_View_GenericStep::stepsConnected()
{
    return stepsParameter() != nullptr;
}

const ParamInfo* AM_View_GenericStep::stepsParameter()
{
    return getParamInfo(kStepsPort);
}

// Decides whether a press edits steps. The wave mode starts at 1 and follows its port through
// timer(), so an editor without that port counts as a step display as soon as its steps are bound.
bool AM_View_GenericStep::inStepDisplay()
{
    return waveMode != 0 && stepsConnected();
}

// ------------------------------------------------------------------ ports

void AM_View_GenericStep::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The parameter's maximum is the block size in bytes and a step takes 4 of them: 64 bytes give
    // 16 steps. The clamp keeps at least one step, which later divisions and clamps by the step
    // count rely on.
    const auto blockSteps = [](const ParamInfo& block)
    { return std::clamp(static_cast<int32_t>(block.maxValue) / 4, 1, Row::kMaxSteps); };
    if (parameter && i == kStepsPort)
    {
        const auto bytes = static_cast<int32_t>(parameter->maxValue);
        // An odd size is logged but still bound; the copy in setParameterValue limits the bytes by
        // itself.
        if (bytes > kMaxBlockBytes || bytes < 4)
            AM_STD::log("%s: a Steps block of %d bytes; %d to %d bytes are used", getName(), bytes,
                        4, kMaxBlockBytes);
        // A step count that comes from the table outranks the block size, so binding the block
        // after such a "NumSteps" leaves the count alone.
        if (!numStepsUsesTable)
            row.stepCount = blockSteps(*parameter);
    }
    // The parameter's range tells the two kinds apart: a maximum of 17 means a table index, while
    // 16 or 128 means a plain count. Both limits are exclusive.
    if (parameter && i == kNumStepsPort)
        numStepsUsesTable = parameter->maxValue > 16.0f && parameter->maxValue < 32.0f;
    else if (i == kNumStepsPort && getParamInfo(kNumStepsPort))
    {
        // Unbound (in the skin editor, or its binding undone): the block
        // gives the count again, as the skin read again gives it.
        numStepsUsesTable = false;
        if (const ParamInfo* block = getParamInfo(kStepsPort))
            row.stepCount = blockSteps(*block);
        invalidate();
    }
    // Without a meter no step is the meter step (none lit, none to lock on)
    // and the needle stands at the left; without a wave value it lies at
    // the zero level.
    if (i == kMeterPort && !parameter)
    {
        meterStep = -1;
        lastMeterValue = 0.0f;
        invalidate();
    }
    if (i == kWaveValPort && !parameter)
    {
        waveValue = 0.0f;
        invalidate();
    }
    // Without a step mode the steps are bars, as a skin read again has them.
    if (i == kStepModePort && !parameter && stepMode != kBarsMode)
    {
        stepMode = kBarsMode;
        invalidate();
    }
    // The base stores the binding last, so the unbinding check above can still see the old
    // "NumSteps" parameter through getParamInfo.
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_GenericStep::setParameterValue(int32_t i, const void* value)
{
    // The row's own array is left out: copying it onto itself is undefined for memcpy, and
    // refreshing the press copy from it would lose the values a running line drag has to put back.
    if (i == kStepsPort && value && value != row.values)
    {
        if (const ParamInfo* info = getParamInfo(kStepsPort))
        {
            // The byte count comes from the bound parameter, so the value must point to at least
            // that many bytes. A 64-byte block replaces steps 0 to 15 and leaves the later ones as
            // they were.
            const auto bytes = std::clamp(static_cast<int32_t>(info->maxValue), 0, kMaxBlockBytes);
            std::memcpy(row.values, value, static_cast<size_t>(bytes));
            row.clampValues();
            // A block from the engine or the host (a preset loaded while the
            // button is held) is also what a line or alt-draw gesture puts
            // back outside its range; the editor's own sends pass the row
            // itself and do not come here.
            std::memcpy(row.pressCopy, row.values, static_cast<size_t>(bytes));
            // The header reading out a step follows the new block.
            if (const int32_t step = readoutStep(); step >= 0)
                showReadout(step);
        }
    }
    else if (i == kNumStepsPort && value)
    {
        const float raw = *static_cast<const float*>(value);
        // Limiting the float before the cast matters, since converting a float outside the int32_t
        // range is undefined. NaN would slip through the clamp, hence the separate finite test.
        int32_t n = std::isfinite(raw) ? static_cast<int32_t>(std::clamp(raw, -1e6f, 1e6f)) : 0;
        bool usable = std::isfinite(raw);
        if (!usable)
            AM_STD::log("%s: step count that is no number ignored", getName());
        else if (numStepsUsesTable)
        {
            // An index outside the table leaves the present count in place, whereas a plain count
            // outside its range is pulled to the nearest limit: 0 becomes 1 and 200 becomes 128.
            usable = n >= 0 && n < AM_StepCommands::kStepCountTableSize;
            if (usable)
                n = AM_StepCommands::kStepCountTable[n];
            else
                AM_STD::log("%s: step-count index %d ignored", getName(), n);
        }
        else if (n < 1 || n > Row::kMaxSteps)
        {
            AM_STD::log("%s: step count %d kept within 1 to %d", getName(), n, Row::kMaxSteps);
            n = std::clamp(n, 1, Row::kMaxSteps);
        }
        if (usable && n != row.stepCount)
        {
            row.stepCount = n;
            invalidate();
        }
    }
    else if (i == kStepModePort && value)
    {
        // The fraction is cut off, so 1.7 selects mode 1.
        const auto mode =
            static_cast<int32_t>(std::clamp(*static_cast<const float*>(value), -1000.0f, 1000.0f));
        if (mode != stepMode)
        {
            stepMode = mode;
            invalidate();
        }
    }
    // The base receives the value of every port, including a step count that was ignored or
    // limited above.
    AM_ViewControl::setParameterValue(i, value);
}

void AM_View_GenericStep::sendParameterValue(int32_t i, const void* value)
{
    // Just the step block takes the route below, straight to the provider; other ports keep the
    // base's way of sending.
    if (i != kStepsPort)
    {
        AM_ViewControl::sendParameterValue(i, value);
        return;
    }
    const ParamInfo* info = getParamInfo(kStepsPort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!info || !provider)
        return;
    // A block larger than the row goes out whole, its bytes past the row
    // as the parameter holds them.
    const std::vector<uint8_t> whole =
        value == row.values ? AM_wholeBlock(*provider, *info, row.values, sizeof row.values)
                            : std::vector<uint8_t>();
    // The pointer handed over may belong to the local vector, which lives until this method
    // returns. An empty vector means that the value goes out as it was passed.
    provider->view_setParameter(static_cast<int32_t>(info->ParamID),
                                whole.empty() ? value : whole.data());
    showEditedStepReadout();
}

void AM_View_GenericStep::showEditedStepReadout()
{
    // The last edited step may lie outside the row, since presses are not clamped: -3 reads out
    // step 0. The clamp needs a step count of at least 1.
    showReadout(std::clamp(previousStep, 0, row.stepCount - 1));
}

void AM_View_GenericStep::showReadout(int32_t step)
{
    // Asks stepsParameter() rather than the port, so that an editor which overrides it gets the
    // module of its own parameter in the readout.
    const ParamInfo* info = stepsParameter();
    AM_ViewMan* viewMan = getViewMan();
    AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr;
    if (!info || !hint || !isStepIndex(step))
        return;
    AM_View_Interface* provider = viewMan->getViewInterface();
    hint->module = provider ? provider->getModuleInfo(info->moduleIndex) : nullptr;
    hint->owner = this;
    AM_STD::sprintv(hint->longName, "%s", kReadoutName);
    // Step 0 at 0.5 reads "#1=50.00". readoutStep() parses this text back, so the two formats must
    // change together.
    AM_STD::sprintv(hint->valueText, "#%d=%.2f", step + 1, row.values[step] * 100.0f);
    viewMan->setValueHintShown(0, true);
}

// Recovers the step from the hint itself instead of keeping it in a field. Owner and name are
// compared first, because the hint is shared and may be showing something else.
int32_t AM_View_GenericStep::readoutStep()
{
    AM_ViewMan* viewMan = getViewMan();
    const AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr;
    if (!hint || !hint->shown || hint->owner != this ||
        std::strncmp(hint->longName, kReadoutName, sizeof hint->longName) != 0)
        return -1;
    // The readout is "#<step>=<value>", the step counted from 1.
    if (hint->valueText[0] != '#')
        return -1;
    char* end = nullptr;
    // For "#5=25.00" the parse stops at the equals sign with 5, which gives step 4. A number above
    // the step count gives -1, as can happen after the row was shortened.
    const long number = std::strtol(hint->valueText + 1, &end, 10);
    return end && *end == '=' && number >= 1 && number <= row.stepCount
               ? static_cast<int32_t>(number - 1)
               : -1;
}

void AM_View_GenericStep::sendSteps()
{
    // The gesture is begun before the value goes out, so the host sees the change inside it.
    holdGesture(kStepsPort);
    changeParameterValue(kStepsPort, row.values);
}

void AM_View_GenericStep::holdGesture(int32_t port)
{
    if (pressHeld)
        gestures.add(*this, port);
}

// --------------------------------------------------------------- geometry

void AM_View_GenericStep::refreshGeometry()
{
    // The plot follows the bounds (draw sets it too); a plot narrower than
    // the step count keeps the exact width, so no step has width 0.
    plot = {bounds.x + kPlotInset, bounds.y + kPlotInset, bounds.w - 2 * kPlotInset,
            bounds.h - 2 * kPlotInset};
    const auto n = static_cast<float>(std::clamp(row.stepCount, 1, Row::kMaxSteps));
    // Whole pixel widths keep the steps equally wide: 200 pixels for 16 steps give 12 each and
    // leave 8 unused at the right. With 100 pixels for 128 steps the result would be 0, so the
    // exact 0.78 is used. An empty plot gives 1, which keeps pointToStep from dividing by zero.
    stepWidth = std::trunc(plot.w / n);
    if (stepWidth < 1.0f)
        stepWidth = plot.w > 0.0f ? plot.w / n : 1.0f;
}

void AM_View_GenericStep::stepToPoint(int32_t step, float& x, float& y)
{
    refreshGeometry();
    const float half = plot.h / 2.0f;
    // The x is the left edge of the step. Value 1 lies at the top of the plot and -1 at the
    // bottom: with the plot at y 5 and 100 high, 0.5 lands at y 30. An index outside the row is
    // placed on the zero level.
    x = static_cast<float>(step) * stepWidth + plot.x;
    y = (plot.y + half) - half * (isStepIndex(step) ? row.values[step] : 0.0f);
}

void AM_View_GenericStep::pointToStep(float px, float py, int32_t& step, float& value)
{
    refreshGeometry();
    const float half = plot.h / 2.0f;
    const float raw = (px - plot.x) / stepWidth;
    // The cast cuts toward zero, so a point less than one step width left of the plot still gives
    // step 0; farther left the step turns negative. Callers that index the row have to check or
    // clamp it.
    step = std::isfinite(raw) ? static_cast<int32_t>(std::clamp(raw, -1e6f, 1e6f)) : 0;
    value = half > 0.0f ? ((plot.y + half) - py) / half : 0.0f;
}

// ------------------------------------------------------------------ timer

void AM_View_GenericStep::timer()
{
    // A hidden control polls nothing; the first tick after it is shown again catches up.
    if (!isVisible(true))
        return;
    if (getParamInfo(kWaveModePort))
    {
        const auto* v = static_cast<const float*>(getPortValuePointer(kWaveModePort));
        const int32_t mode = v ? static_cast<int32_t>(std::clamp(*v, -1000.0f, 1000.0f)) : 1;
        if (mode != waveMode)
        {
            waveMode = mode;
            invalidate();
        }
    }
    else
        waveMode = 1;
    const ParamInfo* meter = getParamInfo(kMeterPort);
    const auto* meterPointer =
        meter ? static_cast<const float*>(getPortValuePointer(kMeterPort)) : nullptr;
    if (!meterPointer)
        return;
    float v = *meterPointer;
    // In the step display the meter value is the number of the running step. Anything above the
    // parameter's maximum or not finite falls back to its minimum, and a repaint is asked for just
    // when the whole number changes: going from 3.2 to 3.9 stays on step 3.
    if (waveMode != 0 && stepsConnected())
    {
        if (v > meter->maxValue || !std::isfinite(v))
            v = meter->minValue;
        meterValue = v;
        const auto step = static_cast<int32_t>(std::clamp(v, -1e6f, 1e6f));
        if (step != meterStep)
        {
            meterStep = step;
            invalidate();
        }
        return;
    }
    // The stored value moves only together with a repaint, so a slow drift adds up until it passes
    // 0.002 instead of being lost in tiny differences. NaN fails the comparison and is ignored.
    if (std::fabs(lastMeterValue - v) > 0.002f)
    {
        lastMeterValue = v;
        invalidate();
    }
    if (getParamInfo(kWaveValPort))
        if (const auto* w = static_cast<const float*>(getPortValuePointer(kWaveValPort)))
            waveValue = *w;
}

// ------------------------------------------------------------------ mouse

bool AM_View_GenericStep::lockOntoMeter(int32_t step, float value)
{
    // The meter step counts only while it is one of the shown steps.
    if (meterStep < 0 || meterStep >= row.stepCount)
        return false;
    // Steps under 6 pixels are hard to hit, so a press up to 4 steps away counts if its value is
    // within 0.5 of the meter step's. With the meter on step 10 at 0.5, a press on step 13 at 0.2
    // locks. Wider steps need an exact hit.
    const int32_t d = std::abs(step - meterStep);
    const bool locks =
        stepWidth < 6.0f ? d < 5 && std::fabs(value - row.values[meterStep]) < 0.5f : d < 1;
    // Moving previousStep as well makes the press edit the meter step and gives dragDraw a
    // starting point on that same step.
    if (locks)
        previousStep = lockedStep = meterStep;
    return locks;
}

void AM_View_GenericStep::pressedStep(const AM_Point& point, int32_t& step, float& value)
{
    // In step mode 1 the point is shifted right by half a step, which turns cutting into rounding.
    // At 12 pixels per step, a press 20 pixels into the plot takes step 2 instead of step 1.
    // dragDraw does the same, so press and drag agree.
    pointToStep(point.x, point.y, step, value);
    // Bars and stairs take a press by the nearest step's middle.
    if (stepMode == 1)
        pointToStep(point.x + stepWidth / 2.0f, point.y, step, value);
}

bool AM_View_GenericStep::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A press whose release never came ends its gestures first.
    gestures.release(*this);
    pressHeld = false;
    if (!inStepDisplay())
        return false;
    // Handled before pressHeld is set, so edits made from the menu do not open a gesture that
    // would wait for a release.
    if ((modifiers & kContextClick) != 0)
        return showStepMenu(point);
    pressHeld = true;
    lockedStep = -1;
    pendingClear = false;
    int32_t step = 0;
    float value = 0.0f;
    pressedStep(point, step, value);
    // These are the anchor of the gesture. Line, alt-draw and selection drags measure from
    // previousStep throughout, dragDraw moves it along, and pressStep stays put for the
    // pendingClear test.
    pressStep = previousStep = hoverStep = step;
    previousValue = value;
    if ((modifiers & kShift) != 0)
    {
        dragMode = kSelect;
        // Without a selection the press starts one. On a selected step it clears that flag and the
        // drag goes on clearing. On an unselected step the existing selection is extended by the
        // drag, which mouseUp also runs for a plain click.
        if (!row.selectionActive)
        {
            std::fill(std::begin(row.selected), std::end(row.selected), 0u);
            if (isStepIndex(step))
                row.selected[step] = 1;
            row.selectionActive = true;
        }
        else if (isStepIndex(step) && row.selected[step] != 0)
        {
            row.selected[step] = 0;
            dragMode = kDeselectDrag;
        }
        invalidate();
        return true;
    }
    // Taken before any value of this press changes, since line and alt-draw drags restore steps
    // from it.
    row.copyToPressCopy();
    if ((modifiers & kCtrl) != 0)
    {
        dragMode = kLineDrag;
        return true;
    }
    if ((modifiers & kAlt) != 0)
    {
        dragMode = kAltDraw;
        return true;
    }
    dragMode = kDraw;
    if (stepMode == 2)
        lockOntoMeter(step, value);
    // A press beside the selection edits nothing yet. It may be a click that drops the selection,
    // which is settled on release, or the start of a drag, which keeps it.
    if (row.selectionActive && !(isStepIndex(previousStep) && row.selected[previousStep] != 0))
    {
        pendingClear = true;
        return true;
    }
    if (previousStep >= 0 && previousStep < row.stepCount)
    {
        const float v = clampUnit(value);
        // An unchanged value is not sent at the press; the drag that mouseUp runs sends the row in
        // any case.
        if (v != row.values[previousStep])
        {
            row.values[previousStep] = v;
            sendSteps();
        }
    }
    return true;
}

void AM_View_GenericStep::dragLine(const AM_Point& point)
{
    int32_t cur = 0;
    float cv = 0.0f;
    pointToStep(point.x, point.y, cur, cv);
    cur = std::clamp(cur, 0, row.stepCount - 1);
    hoverStep = cur;
    rangeLow = std::min(previousStep, cur);
    rangeHigh = std::max(previousStep, cur);
    // Steps the line no longer covers get their values from before the press, so pulling the
    // pointer back undoes the surplus.
    for (int32_t i = 0; i < Row::kMaxSteps; ++i)
        if (i < rangeLow || i > rangeHigh)
            row.values[i] = row.pressCopy[i];
    // Start and end on one step would make the span below zero, so the step simply takes the
    // pointer's value.
    if (rangeLow == rangeHigh)
    {
        if (isStepIndex(rangeHigh))
            row.values[rangeHigh] = cv;
        return;
    }
    const auto span = static_cast<float>(cur - previousStep);
    // Interpolates from the anchor to the pointer: from step 2 at 0 to step 6 at 1, step 4 gets
    // 0.5. Dragging left makes both the span and the offset negative, so the signs cancel. The
    // limits guard the array because the anchor is not clamped.
    for (int32_t i = std::max(rangeLow, 0); i <= std::min(rangeHigh, Row::kMaxSteps - 1); ++i)
        row.values[i] =
            previousValue + (cv - previousValue) * static_cast<float>(i - previousStep) / span;
}

void AM_View_GenericStep::dragAltDraw(const AM_Point& point)
{
    int32_t cur = 0;
    float cv = 0.0f;
    pointToStep(point.x, point.y, cur, cv);
    cur = std::clamp(cur, 0, row.stepCount - 1);
    hoverStep = cur;
    rangeLow = std::min(previousStep, cur);
    rangeHigh = std::max(previousStep, cur);
    for (int32_t i = 0; i < Row::kMaxSteps; ++i)
        if (i < rangeLow || i > rangeHigh)
            row.values[i] = row.pressCopy[i];
    // The row outside the range has been restored by now, so each call starts there from the
    // values before the press and the mode's effect does not pile up as the range moves.
    AM_StepCommands::runAltDraw(*this, previousStep, previousValue, cur, cv, rangeLow, rangeHigh);
}

void AM_View_GenericStep::dragSelect(const AM_Point& point)
{
    int32_t cur = 0;
    float cv = 0.0f;
    pointToStep(point.x, point.y, cur, cv);
    hoverStep = cur;
    const uint32_t flag = dragMode == kSelect ? 1u : 0u;
    // Flags between anchor and pointer are overwritten, but moving back does not restore those
    // already passed. The bounds are those of the whole row, so the range can reach beyond the
    // shown steps.
    for (int32_t i = std::max(std::min(previousStep, cur), 0);
         i <= std::min(std::max(previousStep, cur), Row::kMaxSteps - 1); ++i)
        row.selected[i] = flag;
}

void AM_View_GenericStep::dragDraw(const AM_Point& point)
{
    int32_t cur = 0;
    float cv = 0.0f;
    pointToStep(point.x, point.y, cur, cv);
    if (stepMode == 1)
        pointToStep(point.x + stepWidth / 2.0f, point.y, cur, cv);
    hoverStep = cur;
    // A locked drag stays on its step however far the pointer moves sideways, and only the height
    // counts.
    if (lockedStep >= 0)
        cur = lockedStep;
    // Fills the steps skipped between two mouse events. From step 3 at 0.2 to step 6 at 0.8 the
    // slope is 0.2, giving 0.2, 0.4, 0.6 and 0.8. Going left, the pointer's value becomes the low
    // end, so the loop can still run upward.
    const int32_t low = std::min(previousStep, cur);
    const int32_t high = std::max(previousStep, cur);
    // The line runs from the lower step; on one step the pointer's value.
    const float lowValue = low == high ? cv : (low == previousStep ? previousValue : cv);
    const float highValue = low == previousStep ? cv : previousValue;
    const float slope = high > low ? (highValue - lowValue) / static_cast<float>(high - low) : 0.0f;
    float v = lowValue;
    for (int32_t i = low; i <= high; ++i, v += slope)
    {
        // The limited value is carried on, so a line entering at 1.4 with slope -0.2 gives 1.0 and
        // then 0.8.
        v = clampUnit(v);
        if (i >= 0 && i < row.stepCount)
            row.values[i] = v;
    }
    // The next drag event continues from here, which makes the strokes join up.
    previousStep = cur;
    previousValue = cv;
}

void AM_View_GenericStep::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // Reaching another step turns the press into a drag, so the release will keep the selection.
    if (pendingClear)
    {
        int32_t step = 0;
        float value = 0.0f;
        pointToStep(point.x, point.y, step, value);
        if (step != pressStep)
            pendingClear = false;
    }
    bool selecting = row.selectionActive;
    switch (dragMode)
    {
        case kLineDrag:
            dragLine(point);
            break;
        case kAltDraw:
            dragAltDraw(point);
            break;
        case kSelect:
        case kDeselectDrag:
            dragSelect(point);
            selecting = false;
            break;
        default:
            dragDraw(point);
            break;
    }
    // Line drags store raw pointer values, which may exceed 1 when the pointer leaves the plot.
    // Limiting and restoreUnselected() therefore come before the send.
    row.clampValues();
    if (selecting)
        restoreUnselected();
    sendSteps();
    invalidate();
}

void AM_View_GenericStep::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The release point's drag runs first, so that the flags it clears
    // count.
    const bool deselecting = dragMode == kDeselectDrag;
    mouseDrag(point, modifiers);
    // Clearing the last flag ends the selection, so later drawing reaches all steps again.
    if (deselecting)
        row.selectionActive = std::any_of(std::begin(row.selected), std::end(row.selected),
                                          [](uint32_t flag) { return flag != 0; });
    // Reset after the final drag, because mouseDrag chooses its action by this mode.
    dragMode = kDraw;
    // Still set when no drag event left the pressed step: this was a click beside the selection,
    // and it drops the selection.
    if (pendingClear)
    {
        int32_t step = 0;
        float value = 0.0f;
        pointToStep(point.x, point.y, step, value);
        if (step == pressStep)
            row.selectionActive = false;
    }
    pendingClear = false;
    // Ends the gestures after the final drag has sent its row, so the last value still falls
    // inside them.
    gestures.release(*this);
    pressHeld = false;
    invalidate();
}

void AM_View_GenericStep::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)delta;
    (void)modifiers;
}

bool AM_View_GenericStep::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    // Entering counts as a move, so the readout appears at once and not only with the next
    // movement.
    mouseMove(previous, point);
    return true;
}

void AM_View_GenericStep::mouseMove(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    // Depends on the binding alone, not on the wave mode, so the readout also works over the
    // needle display.
    if (!stepsConnected())
        return;
    int32_t step = 0;
    float value = 0.0f;
    pointToStep(point.x, point.y, step, value);
    step = std::clamp(step, 0, row.stepCount - 1);
    // Refreshed on each move, even within one step, while the repaint below waits for a change of
    // step.
    showReadout(step);
    if (step != hoverStep)
    {
        hoverStep = step;
        invalidate();
    }
}

void AM_View_GenericStep::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    (void)point;
    // Already being at -1 means no step is marked, and the repaint is saved.
    if (hoverStep != -1)
    {
        hoverStep = -1;
        invalidate();
    }
}

// ------------------------------------------------------------- properties

int32_t AM_View_GenericStep::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The entries point straight at the members, so they are valid only while the control lives.
    // The seventh value repeats the member's initial value in the header (1, 5 and 0) and should
    // change with it. The caller's array needs room for three entries.
    d[0] = {kFloat, "line width", nullptr, &lineWidth, 1.0f, 10.0f, 1.0f, 0.1f};
    d[1] = {kFloat, "dot size", nullptr, &dotSize, 3.0f, 10.0f, 5.0f, 0.1f};
    d[2] = {kInteger, "dot shape", kDotShapeNames, &dotShape, 0.0f, 1.0f, 0.0f, 1.0f};
    return 3;
}

void AM_View_GenericStep::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
}

void AM_View_GenericStep::setProperty(const char* name, int32_t id, const char* value)
{
    AM_ViewControl::setProperty(name, id, value);
}
