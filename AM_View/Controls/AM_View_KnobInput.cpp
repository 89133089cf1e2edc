// The knob's mouse and wheel: the press with its menus and ring, the drag
// modes (angle, fine, wheel step, normed travel, custom scale) with snap,
// quantize and modulo, the wheel and the double click.
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>

namespace
{

// Shared by every knob of every editor: the last press set the value from
// the angle under the pointer.
bool g_angleFlag = false;

constexpr uint32_t kShift = 1;
constexpr uint32_t kSecondary = 2;
constexpr uint32_t kControlKey = 4;
// A hidden parameter shows no value hint.
constexpr uint32_t kNoValueHint = AM_ParamFlag::kHidden;
constexpr float kFineScale = 0.01f;
constexpr float kFineStep = 0.01f;
constexpr float kGapStart = 310.0f;
constexpr float kGapEnd = 350.0f;
// Snap points hold the drag this many events.
constexpr uint8_t kSnapEvents = 3;
// From this quantize step on a drag wraps around the range.
constexpr float kWrappingStep = 6.0f;
constexpr float kWheelDragPixels = 2.0f;
constexpr float kWheelWhileDragging = 0.2f;

float clampTo(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}

// Rounded to hundredths, halves away from zero.
float hundredths(float v)
{
    const float magnitude = std::round(std::fabs(v) * 100.0f) * 0.01f;
    return v < 0.0f ? -magnitude : magnitude;
}

} // namespace

bool AM_View_Knob::angleFlag()
{
    return g_angleFlag;
}

AM_Point AM_View_Knob::centre() const
{
    return {std::trunc(bounds.x + bounds.w * 0.5f), std::trunc(bounds.y + bounds.h * 0.5f)};
}

float AM_View_Knob::angleOf(const AM_Point& point) const
{
    const AM_Point c = centre();
    const float dx = std::trunc(point.x) - c.x;
    const float dy = std::trunc(point.y) - c.y;
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    float a = static_cast<float>(-30.0 - std::atan2(dx, dy) * kDegrees);
    if (a < 0.0f)
        a += 360.0f;
    else if (a > 360.0f)
        a -= 360.0f;
    return a;
}

float AM_View_Knob::valueFromAngle(const AM_Point& point) const
{
    float a = angleOf(point);
    if (a > kGapEnd)
        a = 0.0f;
    else if (a > kSweepDegrees && a < kGapStart)
        a = kSweepDegrees;
    else if (a >= kGapStart)
        return value;
    const float range = maximum - minimum;
    const float q = range < 25.0f ? 0.25f : (range < 50.0f ? 0.5f : 1.0f);
    return q * std::trunc((range * a / kSweepDegrees + minimum) / q);
}

void AM_View_Knob::sendValue(float v)
{
    value = v;
    changeParameterValue(kValuePort, &v);
}

// ------------------------------------------------------------------ press

bool AM_View_Knob::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if (beginMatrixSpotDrag(point, modifiers))
        return true;
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    dragStartPoint = point;
    lastDragPoint = point;
    g_angleFlag = false;
    const bool secondary = (modifiers & kSecondary) != 0;
    const bool hasMenuPort = getParamInfo(kMenuPort) != nullptr;
    if (secondary && !hasMenuPort)
        return openContextMenu(point, modifiers);
    if (secondary || !menuActive)
        return openValueMenu(point);
    if (touchSelect && hasMenuPort)
        viewMan->setHintText(currentMenuText());
    showMatrixSource();
    if ((modifiers & kControlKey) != 0)
    {
        sendValue(convertValue(kValuePort, 1, defaultValue));
        return false;
    }
    bool shift = (modifiers & kShift) != 0;
    if (radialExtent != 0.0f)
    {
        const AM_Point c = centre();
        const auto dx = static_cast<int64_t>(std::trunc(point.x - c.x));
        const auto dy = static_cast<int64_t>(std::trunc(point.y - c.y));
        const auto r2 = static_cast<int64_t>(std::trunc(bounds.w * 0.5f * bounds.w * 0.5f));
        if (dx * dx + dy * dy >= r2)
        {
            const float a = angleOf(point);
            if (a >= kGapStart && a <= kGapEnd)
                shift = true; // the gap at the bottom starts a fine drag
            else
            {
                sendValue(valueFromAngle(point));
                g_angleFlag = true;
            }
        }
    }
    fine = shift || customScale == kFineScale ? 1 : 0;
    dragStartValue = value;
    if (wheelPress)
        return true;
    // The press tells the host the value the gesture starts from. While the
    // knob shows the engine's value, that value goes out as the engine holds
    // it: the knob's own value is rounded to hundredths, and sending it
    // would move a value the host or a preset set finer (0.617285 became
    // 0.62) with a press that moves nothing.
    const float* held = engineFloat(kValuePort);
    const float current = held && convertValue(kValuePort, 1, *held) == value
                              ? *held
                              : convertValue(kValuePort, 0, value);
    sendParameterValue(kValuePort, &current);
    return true;
}

// ------------------------------------------------------------------- drag

float AM_View_Knob::stepTowards(float target, float q) const
{
    // A negative step from a skin line would never reach the target.
    if (!(q > 0.0f))
        return target;
    // The steps up to the last two are counted, not walked: a step finer
    // than the value's precision would never arrive (and a fine one would
    // take millions of turns); the walk then ends where a step no longer
    // moves the value.
    float stepped = value;
    const float whole = std::trunc((target - value) / q);
    if (std::fabs(whole) > 2.0f)
        stepped = value + (whole - std::copysign(2.0f, whole)) * q;
    while (target <= stepped - q && stepped - q < stepped)
        stepped -= q;
    while (stepped + q <= target && stepped + q > stepped)
        stepped += q;
    if (q >= kWrappingStep)
    {
        while (stepped < minimum)
            stepped += q;
        while (stepped > maximum)
            stepped -= q;
    }
    return stepped;
}

void AM_View_Knob::mouseDrag(const AM_Point& point, uint32_t)
{
    if (isSpotDragging())
    {
        dragMatrixSpot(point);
        return;
    }
    const float q = useModulo ? 0.0f : quantizeStep;
    lastDragPoint = point;
    if (g_angleFlag && !fine)
    {
        float v = valueFromAngle(point);
        if (q != 0.0f)
            v = value + q * (std::floor(v / q) - std::floor(value / q));
        if (v != value)
            sendValue(v);
        return;
    }
    relativeDrag(point);
}

void AM_View_Knob::relativeDrag(const AM_Point& point)
{
    const float q = useModulo ? 0.0f : quantizeStep;
    const float d = dragStartPoint.y - point.y;
    const float range = maximum - minimum;
    float v = value;
    if (fine)
        v = dragStartValue + (wheelStep > 9.0f ? d : d * kFineStep);
    else
    {
        if (customScale == 0.0f && normedMouseTravel == 0)
            v = dragStartValue + d * 0.5f * wheelStep;
        else if (customScale == 0.0f)
        {
            AM_ViewMan* viewMan = getViewMan();
            const AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
            const float travel =
                static_cast<float>(normedMouseTravel) / 100.0f * (root ? root->getRect()->h : 0);
            v = travel > 0.0f ? dragStartValue + d / travel * range : dragStartValue;
        }
        else
        {
            const float g = range < 11.0f   ? 0.1f
                            : range < 25.0f ? 0.2f
                            : range < 50.0f ? 0.5f
                                            : 1.0f;
            v = dragStartValue + g * std::trunc(customScale * d / g);
        }
        if (customSnap != 0.0f && value / customSnap == std::floor(value / customSnap) &&
            snapHold > 0)
        {
            --snapHold;
            return;
        }
    }
    bool clamped = false;
    if (q < kWrappingStep || fine)
    {
        const float within = clampTo(v, minimum, maximum);
        clamped = within != v;
        v = within;
    }
    if (v != value)
    {
        v = hundredths(v);
        if (q != 0.0f && !fine)
            v = clamped ? value : stepTowards(v, q);
        sendValue(v);
    }
    if (customSnap != 0.0f && value / customSnap == std::floor(value / customSnap))
        snapHold = kSnapEvents;
}

void AM_View_Knob::mouseUp(const AM_Point&, uint32_t)
{
    endMatrixSpotDrag();
}

// ------------------------------------------------------------------ wheel

void AM_View_Knob::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (wheelMatrixSpot(delta, modifiers) || !menuActive)
        return;
    const ParamInfo* parameter = getParamInfo(kValuePort);
    recordParameterUndo(parameter, true);
    if (dragging)
    {
        dragStartPoint.y += kWheelWhileDragging * static_cast<float>(delta);
        mouseDrag(lastDragPoint, 0);
        return;
    }
    const float up = delta >= 1 ? 1.0f : -1.0f;
    if ((modifiers & kShift) != 0)
    {
        const float v = clampTo(value + up * kFineStep, minimum, maximum);
        if (v != value)
            sendValue(v);
        return;
    }
    if (quantizeStep == 0.0f || useModulo)
    {
        // One notch is a short simulated drag: one wheel step.
        const float kept = customScale;
        customScale = 0.0f;
        const AM_Point c = centre();
        wheelPress = 1;
        mouseDown(c, 0);
        wheelPress = 0;
        mouseDrag({c.x, c.y - kWheelDragPixels * static_cast<float>(delta)}, 0);
        customScale = kept;
        return;
    }
    const float v = value + up * quantizeStep;
    if (v >= minimum && v <= maximum)
        sendValue(v);
}

// ----------------------------------------------------- double click, hover

void AM_View_Knob::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // In the skin editor presses edit the skin: no reset to the default.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    if (resetMatrixParameter(point, modifiers))
        return;
    const ParamInfo* parameter = getParamInfo(kValuePort);
    recordParameterUndo(parameter);
    float v = defaultValue;
    if (useModulo && quantizeStep > 0.0f)
    {
        // Whole steps towards the value, counted rather than walked, then
        // into the range while a step still moves the value (a step finer
        // than its precision would never arrive).
        const float q = quantizeStep;
        const float whole = std::trunc((value - v) / q);
        if (std::fabs(whole) > 2.0f)
            v += (whole - std::copysign(2.0f, whole)) * q;
        while (v < value - q * 0.5f && v + q > v)
            v += q;
        while (v > value + q * 0.5f && v - q < v)
            v -= q;
        while (v < minimum && v + q > v)
            v += q;
        while (v > maximum && v - q < v)
            v -= q;
    }
    sendValue(convertValue(kValuePort, 1, v));
}

bool AM_View_Knob::mouseEnter(const AM_Point&, const AM_Point&)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (parameter && (parameter->flags & kNoValueHint) == 0)
        updateValueString(kValuePort, getPortValuePointer(kValuePort));
    return false;
}
