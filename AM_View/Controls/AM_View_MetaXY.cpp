// The meta XY pad: ports and steps, the relative drag, the wheel, the
// double click and the feedback fade. Drawing, menus and properties are in
// AM_View_MetaXYMenus.cpp.
#include "AM_View/Controls/AM_View_MetaXY.h"

#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewPort.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_ValueToStringObject.h"

#include <algorithm>
#include <cmath>

namespace
{

const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};
// The X ports come first and the Y port of the same pair follows kPairs later; the loops below
// find a partner by adding kPairs, so the order must stay.
const AM_ViewPortDefinition kMetaPorts[] = {
    {0, "MetaX Value1", 2, kValueTypes}, {1, "MetaX Value2", 2, kValueTypes},
    {2, "MetaX Value3", 2, kValueTypes}, {3, "MetaX Value4", 2, kValueTypes},
    {4, "MetaY Value1", 2, kValueTypes}, {5, "MetaY Value2", 2, kValueTypes},
    {6, "MetaY Value3", 2, kValueTypes}, {7, "MetaY Value4", 2, kValueTypes}};
const AM_SlotName kMetaColours[] = {"DisplayInfoColour"};
const AM_SlotName kMetaGraphics[] = {"MetaXYBackground", "MetaXYActiveState", "MetaXYGrabFeedback",
                                     "MetaXYIndicator1", "MetaXYIndicator2",  "MetaXYIndicator3",
                                     "MetaXYIndicator4"};
constexpr uint32_t kShift = 1;
constexpr uint32_t kAlt = 8;
// The index of "MetaXYGrabFeedback" in the table above.
constexpr int32_t kGrabGraphic = 2;

} // namespace

int32_t AM_View_MetaXY::assignMode = 0;

AM_View_MetaXY::AM_View_MetaXY(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MetaXY", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, kPorts, kMetaPorts, 0, nullptr, 1, kMetaColours, 7, kMetaGraphics,
                            true);
    setWheelDriven(true);
}

AM_ViewControl* AM_View_MetaXY::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MetaXY(viewMan, rect);
}

// Chooses the value step of an axis from its range d, so that wide ranges do not need endless
// drags. The rows go from wide to narrow and the first one exceeded wins, so their order matters.
// A range of 200 gives 4 on both axes, 3000 gives 50 on X but 20 on Y.
float AM_View_MetaXY::stepForRange(float d, bool yAxis)
{
    struct Row
    {
        float above;
        float step;
    };
    static constexpr Row kX[] = {{10000, 200}, {5000, 100}, {2500, 50},
                                 {500, 10},    {190, 4},    {130, 2}};
    static constexpr Row kY[] = {{10000, 200}, {6400, 100}, {1500, 20},
                                 {640, 10},    {190, 4},    {130, 2}};
    for (const Row& row : yAxis ? kY : kX)
        if (d > row.above)
            return row.step;
    // Ranges of 130 or less fall through to here: 1 gives 0.04, 10 gives 0.2, 50 gives 0.4 and 100
    // gives 1.
    if (d < 8)
        return 0.04f;
    if (d < 16)
        return 0.2f;
    return d >= 75 ? 1.0f : 0.4f;
}

void AM_View_MetaXY::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    // The index is checked because the arrays are written with it; the base class still gets every
    // index.
    if (parameter && definition && definition->accepts(parameter->type) && i >= 0 && i < kPorts)
    {
        pressValue[i] = 0.0f;
        minimum[i] = parameter->minValue;
        maximum[i] = parameter->maxValue;
    }
    // Must come before the search below, which asks getParamInfo for the bindings as they are
    // after this change.
    AM_ViewControl::connectParameterPort(i, parameter);
    if (i < 0 || i >= kPorts)
        return;
    // The axis's step follows the range of its bound port numbered highest,
    // the one a skin's read binds last: the order the ports were bound in,
    // or a port unbound, must not give the pad another speed than the skin
    // read back gives it.
    const int32_t first = i < kPairs ? 0 : kPairs;
    // Searches the axis downwards and stops at the first bound port: with ranges of 100 on the
    // first X port and 200 on the third, the step is that of 200. If no port of the axis is bound,
    // the step stays.
    for (int32_t k = first + kPairs - 1; k >= first; --k)
        if (getParamInfo(k))
        {
            (first == 0 ? xStep : yStep) = stepForRange(maximum[k] - minimum[k], first != 0);
            break;
        }
}

void AM_View_MetaXY::setParameterValue(int32_t i, const void* value)
{
    (void)i;
    (void)value;
    // Both displays are drawn from the present values; without a display
    // there is nothing to redraw.
    if (displayMode == kPanWidth || displayMode == kGrabFeedback)
        invalidate();
}

// Read from the port each time, as setParameterValue stores nothing. A port without a value gives
// 0.
float AM_View_MetaXY::presentValue(int32_t port)
{
    const auto* v = static_cast<const float*>(getPortValuePointer(port));
    return v ? convertValue(port, 1, *v) : 0.0f;
}

// Shows a parameter's name and value in the hint. The formatter may come from another port: the
// drag lets the first port of each axis format the values of its whole axis. If the parameter, the
// formatter or the hint is missing, nothing is shown.
void AM_View_MetaXY::publishHint(int32_t port, float value, int32_t formatterPort)
{
    AM_ViewMan* viewMan = getViewMan();
    const Port* p = getPort(port);
    const Port* f = getPort(formatterPort);
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!face || !p || !p->parameter || !f || !f->formatter)
        return;
    AM_ValueHint* hint = viewMan->getValueHint(0);
    if (!hint)
        return;
    hint->module = face->getModuleInfo(p->parameter->moduleIndex);
    hint->owner = nullptr;
    AM_STD::sprintvN(hint->longName, sizeof hint->longName, "%s", p->parameter->longName);
    f->formatter->valueToString(viewMan, p->parameter, &value, hint->valueText,
                                sizeof hint->valueText);
    viewMan->setValueHintShown(0, true);
}

// A circle around the centre of the pad, its edge included. The diameter is the width of the grab
// graphic, or kGrabDiameter if the skin has none.
bool AM_View_MetaXY::insideGrabCircle(const AM_Point& point) const
{
    AM_Graphic* grab = getGraphic(kGrabGraphic);
    const float radius = (grab ? grab->getWidth() : kGrabDiameter) * 0.5f;
    const float dx = point.x - (bounds.x + bounds.w * 0.5f);
    const float dy = point.y - (bounds.y + bounds.h * 0.5f);
    return dx * dx + dy * dy <= radius * radius;
}

// Must agree with the test in mouseDown: a press that grabs nothing there must not count as an
// edit here.
bool AM_View_MetaXY::pressEditsParameters(const AM_Point& point) const
{
    return displayMode != kGrabFeedback || insideGrabCircle(point);
}

bool AM_View_MetaXY::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // The press is consumed but grabbing stays off, and that makes mouseDrag ignore the movements
    // that follow.
    if (displayMode == kGrabFeedback && !insideGrabCircle(point))
        return true;
    grabbing = 1;
    pressPoint = point;
    currentPoint = point;
    // The start values for the relative drag; mouseDoubleClick uses them as well.
    for (int32_t i = 0; i < kPorts; ++i)
        if (getParamInfo(i))
            pressValue[i] = presentValue(i);
    // Alt is taken at the press and only in the mode without a display. Like Shift below, it then
    // holds for the whole drag.
    if (displayMode == kNoDisplay)
        invert = (modifiers & kAlt) != 0 ? 1 : 0;
    fine = (modifiers & kShift) != 0 ? 1 : 0;
    invalidate();
    return true;
}

void AM_View_MetaXY::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (displayMode == kGrabFeedback && !grabbing)
        return;
    currentPoint = point;
    float dx = 0.0f;
    float dy = 0.0f;
    if (fine)
    {
        // A hundredth of the step per pixel, but at least 0.01: a step of 4 gives 0.04, a step of
        // 0.2 is raised from 0.002 to 0.01. Y is subtracted the other way round because screen
        // coordinates grow downwards.
        dx = std::max(0.01f, xStep * 0.01f) * (point.x - pressPoint.x);
        dy = std::max(0.01f, yStep * 0.01f) * (pressPoint.y - point.y);
    }
    else
    {
        // Half a step per pixel: with a step of 4, moving 10 pixels changes the value by 20.
        dx = (point.x - pressPoint.x) * 0.5f * xStep;
        dy = (pressPoint.y - point.y) * 0.5f * yStep;
    }
    dx *= xSensitivity;
    dy *= ySensitivity;
    for (int32_t i = 0; i < kPairs; ++i)
    {
        // With invert set, the second and fourth pair move against the others.
        const float s = invert && (i % 2) == 1 ? -1.0f : 1.0f;
        if (getParamInfo(i))
        {
            // Computed from the value at the press, not from the last one, so the distance between
            // the values survives a limit. Values of 90 and 50 moved by 20 under a maximum of 100
            // become 100 and 70, and return to 90 and 50 with the pointer.
            const float v = std::clamp(pressValue[i] + s * dx, minimum[i], maximum[i]);
            changeParameterValue(i, &v);
            publishHint(i, v, 0);
        }
        const int32_t y = i + kPairs;
        if (getParamInfo(y))
        {
            const float v = std::clamp(pressValue[y] + s * dy, minimum[y], maximum[y]);
            changeParameterValue(y, &v);
            // Every port writes the same hint, so after a movement the last connected one in this
            // order remains visible.
            publishHint(y, v, kPairs);
        }
    }
    invalidate();
}

void AM_View_MetaXY::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The last position is applied while grabbing is still set; in the grab mode mouseDrag would
    // otherwise drop it.
    mouseDrag(point, modifiers);
    grabbing = 0;
    invalidate();
}

// The wheel moves the Y values only. Shift and Alt are read from each event, independent of what a
// press has stored.
void AM_View_MetaXY::mouseWheel(int32_t delta, uint32_t modifiers)
{
    const float step = (modifiers & kShift) != 0 ? std::max(0.01f, yStep * 0.01f) : yStep;
    AM_ViewMan* viewMan = getViewMan();
    for (int32_t i = 0; i < kPairs; ++i)
    {
        const int32_t y = i + kPairs;
        if (!getParamInfo(y))
            continue;
        // Held in the wheel gesture's step already, or a step of its own
        // that the rest of the run keeps open.
        recordParameterUndo(getParamInfo(y));
        if (viewMan)
            viewMan->setKeepUndoOpen(true);
        const float s = (modifiers & kAlt) != 0 && (i % 2) == 1 ? -1.0f : 1.0f;
        // Starts from the present value, since wheel events add up. With a step of 4 and a delta
        // of 2, a value of 10 becomes 18, or 2 in an odd-indexed pair with Alt held.
        const float v = std::clamp(presentValue(y) + static_cast<float>(delta) * step * s,
                                   minimum[y], maximum[y]);
        changeParameterValue(y, &v);
    }
    invalidate();
}

void AM_View_MetaXY::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // In the skin editor presses edit the skin: no reset to the defaults.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    // Every connected value is recorded, so that the view manager's close
    // of the double click makes the reset one undo step.
    for (int32_t i = 0; i < kPorts; ++i)
        recordParameterUndo(getParamInfo(i));
    if (displayMode == kPanWidth)
    {
        // The width toggles between full and none while the pan is reset.
        bool atMaximum = false;
        // All widths are looked at before any is changed, so that they go the same way. One at its
        // maximum is enough: 100 and 40 in 0 to 100 both become 0, and the next double click takes
        // both to 100.
        for (int32_t y = kPairs; y < kPorts; ++y)
            if (getParamInfo(y))
            {
                // The value held at the press decides, not the present one, and it is sent before
                // the toggle changes it.
                sendParameterValue(y, &pressValue[y]);
                atMaximum = atMaximum || pressValue[y] >= maximum[y];
            }
        for (int32_t i = 0; i < kPorts; ++i)
            if (const ParamInfo* info = getParamInfo(i))
            {
                const float v =
                    i < kPairs ? info->defaultValue : (atMaximum ? minimum[i] : maximum[i]);
                changeParameterValue(i, &v);
            }
    }
    else
    {
        for (int32_t i = 0; i < kPorts; ++i)
            if (const ParamInfo* info = getParamInfo(i))
            {
                const float v = info->defaultValue;
                changeParameterValue(i, &v);
            }
    }
    invalidate();
}

// Fades the feedback back in after a grab and stops asking for repaints once it is opaque. The
// first call starts from at least 0.5, so from 0 the opacity runs 0.58, 0.66 and so on, and
// reaches 1 on the seventh call.
void AM_View_MetaXY::timer()
{
    if (displayMode != kGrabFeedback || grabbing || feedbackOpacity >= 1.0f)
        return;
    feedbackOpacity = std::min(1.0f, std::max(0.5f, feedbackOpacity) + 0.08f);
    invalidate();
}
