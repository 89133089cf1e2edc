// The envelope curve: its ports, the shape's geometry, the handles' drags
// and the drawing.
#include "AM_View/Controls/AM_View_EnvelopeCurve.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "modules/Quintar_ADSR.h"

#include <algorithm>
#include <cmath>

namespace
{

// Draws an envelope from six normalised parameter values and turns mouse gestures back into
// parameter changes. Host values enter through setParameterValue, fraction scales them to 0..1 by
// the connected ranges, and geometry lays the four phases end to end. The outline, the handles and
// the hit test start from that same geometry, so what is drawn and what can be grabbed agree. A
// press picks a handle and records the fractions of that moment; each drag is worked out from this
// record until the release clears the handle. The levels of the curved phases come from approach.
const uint32_t kValueTypes[] = {AM_ParamType::kFloat};
// The order is that of PortIndex: these indices address values, minima, maxima, defaults and
// pressFractions directly.
const AM_ViewPortDefinition kPorts[] = {
    {0, "Attack", 1, kValueTypes},    {1, "Decay", 1, kValueTypes},
    {2, "Sustain", 1, kValueTypes},   {3, "Release", 1, kValueTypes},
    {4, "Fall-Rise", 1, kValueTypes}, {5, "Fall-Rise Range", 1, kValueTypes},
};
// The order is that of ColourSlot, whose values draw hands to getColour. A new slot needs its name
// here, its enumerator, and a higher count in the constructor's setup call.
const AM_SlotName kColours[] = {"Background", "Border", "Grid", "Line", "Fill", "Handle", "Hover"};
constexpr uint32_t kShift = 1;
constexpr uint32_t kContextClick = 2;
// The envelope aims this far (of the full level) past the end of a phase,
// so that its exponential approach reaches the end in finite time; the
// attack aims at 115 % of the full level.
constexpr float kOvershoot = 0.01f;
constexpr float kAttackTarget = 1.15f;

} // namespace

AM_View_EnvelopeCurve::AM_View_EnvelopeCurve(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "EnvelopeCurve", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, kPortCount, kPorts, 0, nullptr, 7, kColours, 0, nullptr, false);
}

AM_ViewControl* AM_View_EnvelopeCurve::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_EnvelopeCurve(viewMan, rect);
}

void AM_View_EnvelopeCurve::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    if (parameter && definition && definition->accepts(parameter->type) &&
        parameter->maxValue > parameter->minValue)
    {
        // A range is stored only when its maximum lies above its minimum; otherwise the earlier
        // limits stay, including the initial ones from the header. The base class gets the call
        // either way.
        const auto at = static_cast<size_t>(i);
        minima[at] = parameter->minValue;
        maxima[at] = parameter->maxValue;
        defaults[at] = parameter->defaultValue;
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_EnvelopeCurve::setParameterValue(int32_t i, const void* value)
{
    // Ports outside 0..5 stop here, before they can index the arrays, and do not reach the base
    // class either.
    if (i < 0 || i >= kPortCount)
        return;
    if (value)
    {
        const float v = *static_cast<const float*>(value);
        // A not-a-number or infinite value would spread through geometry into every coordinate
        // after it, so the last finite value stays for the drawing.
        if (std::isfinite(v))
            values[static_cast<size_t>(i)] = v;
    }
    AM_ViewControl::setParameterValue(i, value);
}

// ------------------------------------------------------------ the shape

float AM_View_EnvelopeCurve::approach(float from, float end, float target, float t)
{
    // Both distances are measured from the target, not from the start: the exponential shrinks the
    // distance to the target and never quite closes it, which is why the target must lie beyond
    // the end.
    const float span = from - target;
    const float rest = end - target;
    // The logarithm needs a ratio above 1. A phase that goes nowhere fails this: a decay to full
    // sustain has from 1, end 1 and target 0.99, so span and rest are equal, and the straight line
    // returns a constant 1.
    if (span == 0.0f || rest == 0.0f || (span > 0.0f) != (rest > 0.0f) ||
        std::fabs(rest) >= std::fabs(span))
        return from + (end - from) * std::clamp(t, 0.0f, 1.0f);
    // from - target shrinks by rest / span over the phase.
    const float k = std::log(span / rest);
    // At t = 1 the exponential equals rest / span, so the result is target + rest, which is end.
    // For the attack (0 to 1, target 1.15) span is -1.15 and rest -0.15, k is about 2.04, and half
    // way through the level is already about 0.73.
    return target + span * std::exp(-k * std::clamp(t, 0.0f, 1.0f));
}

float AM_View_EnvelopeCurve::fraction(int32_t port) const
{
    const auto at = static_cast<size_t>(port);
    const float range = maxima[at] - minima[at];
    // A value outside its range is drawn at the nearer limit, while values keeps it unclamped.
    return range > 0.0f ? std::clamp((values[at] - minima[at]) / range, 0.0f, 1.0f) : 0.0f;
}

void AM_View_EnvelopeCurve::setFraction(int32_t port, float f)
{
    const auto at = static_cast<size_t>(port);
    // The inverse of fraction. Clamping here lets a drag run past the end of the range and send
    // the limit; the comparison below then keeps further movement there from sending the same
    // value again.
    const float v = minima[at] + std::clamp(f, 0.0f, 1.0f) * (maxima[at] - minima[at]);
    if (v != values[at])
        changeParameterValue(port, &v);
}

AM_View_EnvelopeCurve::Geometry AM_View_EnvelopeCurve::geometry() const
{
    Geometry g;
    // The floor of one pixel keeps the quarter and the plot's height above zero, since mouseDrag
    // divides by both.
    g.plot = {bounds.x + kInset, bounds.y + kInset, std::max(bounds.w - 2 * kInset, 1.0f),
              std::max(bounds.h - 2 * kInset, 1.0f)};
    g.quarter = g.plot.w / 4.0f;
    // Each phase starts where the previous one ends, so a longer attack shifts everything to its
    // right. With a plot 200 wide a quarter is 50: attack 1 %, decay 50 % and release 20 % put the
    // corners 0.5, 25.5, 75.5 and 85.5 pixels from the plot's left edge.
    g.attackX = g.plot.x + g.quarter * fraction(kAttack);
    g.decayX = g.attackX + g.quarter * fraction(kDecay);
    g.holdEndX = g.decayX + g.quarter;
    g.releaseX = g.holdEndX + g.quarter * fraction(kRelease);
    g.sustainY = g.plot.y + g.plot.h * (1.0f - fraction(kSustain));
    return g;
}

float AM_View_EnvelopeCurve::holdLevel(float t) const
{
    const float sustain = fraction(kSustain);
    // Read raw and not through fraction, because the sign chooses between fall and rise; in a
    // range of -100 to 100 the neutral 0 would become 0.5.
    const float fallRise = values[kFallRise];
    if (fallRise == 0.0f)
        return sustain;
    // The fall or rise takes its time parameter's share of a quarter, as the
    // other phases do; the hold shows what of it a quarter covers.
    const float share = std::max(Quintar_ADSR::fallRiseTime(fallRise) / 100.0f, 0.01f);
    const float range = fraction(kFallRiseRange);
    // The range parameter says how much of the way to full level or silence is covered. From a
    // sustain of 0.8 at half range, a rise ends at 0.8 + 0.5 * 0.2 = 0.9 and a fall at 0.8 - 0.5 *
    // 0.8 = 0.4.
    const float goal = fallRise > 0.0f ? 1.0f : 0.0f;
    const float end = sustain + range * (goal - sustain);
    const float target = end + (fallRise > 0.0f ? kOvershoot : -kOvershoot);
    // approach clamps its time, so with a share of 0.5 the level arrives half way through the hold
    // and stays there; with a share of 2 the hold ends in the middle of the movement.
    return std::clamp(approach(sustain, end, target, t / share), 0.0f, 1.0f);
}

float AM_View_EnvelopeCurve::holdEndLevel() const
{
    // The release starts from this level and not from the sustain, or the curve would jump
    // wherever a fall or rise has moved it.
    return holdLevel(1.0f);
}

float AM_View_EnvelopeCurve::levelAt(float x) const
{
    const Geometry g = geometry();
    const auto within = [](float x, float from, float to)
    { return to > from ? (x - from) / (to - from) : 1.0f; };
    const float sustain = fraction(kSustain);
    // The comparisons are strict, so a phase without width is passed over: with no attack, the
    // plot's first column already belongs to the decay and has level 1.
    if (x < g.attackX)
        return approach(0.0f, 1.0f, kAttackTarget, within(x, g.plot.x, g.attackX));
    if (x < g.decayX)
        return approach(1.0f, sustain, sustain - kOvershoot, within(x, g.attackX, g.decayX));
    if (x < g.holdEndX)
        return holdLevel(within(x, g.decayX, g.holdEndX));
    if (x < g.releaseX)
    {
        const float from = holdEndLevel();
        return approach(from, 0.0f, -kOvershoot, within(x, g.holdEndX, g.releaseX));
    }
    return 0.0f;
}

AM_Point AM_View_EnvelopeCurve::handlePoint(int32_t handle) const
{
    const Geometry g = geometry();
    switch (handle)
    {
        case kAttackHandle:
            return {g.attackX, g.plot.y};
        case kDecayHandle:
            return {g.decayX, g.sustainY};
        case kReleaseHandle:
            return {g.releaseX, g.plot.y + g.plot.h};
        default:
            return {};
    }
}

int32_t AM_View_EnvelopeCurve::handleAt(const AM_Point& point) const
{
    if (!bounds.contains(point))
        return kNoHandle;
    // The nearest handle within reach. Handles on one spot (no attack, no
    // decay, full sustain) part by the side of the press: left of them the
    // earlier one, else the later one.
    int32_t best = kNoHandle;
    // Squared distances save the root. As the test below is strict, a handle exactly 8 pixels away
    // (64 squared) is not taken.
    float bestDistance = kGrabDistance * kGrabDistance;
    for (int32_t h = 0; h < kHandles; ++h)
    {
        const AM_Point c = handlePoint(h);
        const float dx = c.x - point.x;
        const float dy = c.y - point.y;
        const float d = dx * dx + dy * dy;
        // Handles are tried from left to right, so a tie is between an earlier and a later one.
        // With no decay and full sustain, attack and decay share a point: a press on it or to its
        // right takes the decay, which could otherwise not be dragged out again.
        const bool tiedToTheRight = best != kNoHandle && d == bestDistance && point.x >= c.x;
        if (d < bestDistance || tiedToTheRight)
        {
            best = h;
            bestDistance = d;
        }
    }
    if (best != kNoHandle)
        return best;
    const Geometry g = geometry();
    // Away from the handles the segment decides, and the decay's handle also answers for the hold,
    // since it sets the sustain. Inside the bounds a press therefore finds a handle every time.
    if (point.x < g.attackX)
        return kAttackHandle;
    return point.x < g.holdEndX ? kDecayHandle : kReleaseHandle;
}

// ---------------------------------------------------------------- mouse

bool AM_View_EnvelopeCurve::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // The context click returns before any drag state is touched. The ports' parameters are
    // collected between beginMenu and showMenu, so that they belong to the menu being built.
    if ((modifiers & kContextClick) != 0)
    {
        AM_ViewMan* viewMan = getViewMan();
        if (!viewMan)
            return false;
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        collectPortParams(0);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    // A press that came while another was held ends that one's gestures.
    gestures.release(*this);
    dragged = handleAt(point);
    if (dragged == kNoHandle)
        return false;
    // The decay's handle moves the decay and the sustain.
    if (dragged == kAttackHandle)
        gestures.hold(*this, {kAttack});
    else if (dragged == kDecayHandle)
        gestures.hold(*this, {kDecay, kSustain});
    else
        gestures.hold(*this, {kRelease});
    pressPoint = point;
    // Shift is read at the press alone. If it could change the scale during a drag, the whole
    // distance since the press would be rescaled and the handle would jump.
    fine = (modifiers & kShift) != 0;
    // Later drags add to these fractions and not to the current values, so rounding does not build
    // up, and a pointer that overshoots a limit picks the handle up again where it left it.
    for (int32_t port = 0; port < kPortCount; ++port)
        pressFractions[static_cast<size_t>(port)] = fraction(port);
    invalidate();
    return true;
}

void AM_View_EnvelopeCurve::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (dragged == kNoHandle)
        return;
    const Geometry g = geometry();
    const float scale = fine ? kFineFactor : 1.0f;
    // A quarter's width stands for the full range, so the handle follows the pointer. With a
    // quarter of 50 pixels, 10 pixels to the right add 0.2, or 0.02 in a fine drag. The quarter
    // does not depend on the values, so this scale holds while the shape changes.
    const float across = (point.x - pressPoint.x) * scale / g.quarter;
    // Screen y grows downwards, hence the swapped difference: moving up raises the sustain.
    const float up = (pressPoint.y - point.y) * scale / g.plot.h;
    switch (dragged)
    {
        case kAttackHandle:
            setFraction(kAttack, pressFractions[kAttack] + across);
            break;
        case kDecayHandle:
            setFraction(kDecay, pressFractions[kDecay] + across);
            setFraction(kSustain, pressFractions[kSustain] + up);
            break;
        case kReleaseHandle:
            setFraction(kRelease, pressFractions[kRelease] + across);
            break;
        default:
            break;
    }
    invalidate();
}

void AM_View_EnvelopeCurve::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The release point is applied first, while the handle is still set and its gestures are held;
    // mouseDrag does nothing once dragged is cleared.
    mouseDrag(point, modifiers);
    dragged = kNoHandle;
    gestures.release(*this);
    invalidate();
}

void AM_View_EnvelopeCurve::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    const int32_t handle = handleAt(point);
    // Each restored value is recorded, so that the view manager's close of
    // the double click makes the reset one undo step.
    const auto restore = [this](int32_t port)
    {
        recordParameterUndo(getParamInfo(port));
        const float v = defaults[static_cast<size_t>(port)];
        changeParameterValue(port, &v);
    };
    // The handle is found as for a press, so a double click on a segment also resets its handle.
    // The fall-rise ports have no handle and keep their values.
    if (handle == kAttackHandle)
        restore(kAttack);
    else if (handle == kDecayHandle)
    {
        restore(kDecay);
        restore(kSustain);
    }
    else if (handle == kReleaseHandle)
        restore(kRelease);
    invalidate();
}

bool AM_View_EnvelopeCurve::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    AM_ViewControl::mouseEnter(previous, point);
    // Handles the entry point as a movement, so the handle under it lights up without waiting for
    // the next move.
    mouseMove(previous, point);
    return true;
}

void AM_View_EnvelopeCurve::mouseMove(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    const int32_t h = handleAt(point);
    // Repaints only when the pointer reaches another handle's area, not on each movement.
    if (h == hovered)
        return;
    hovered = h;
    invalidate();
}

void AM_View_EnvelopeCurve::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    // Clears the hover alone; a handle being dragged stays lit outside the control, because draw
    // checks dragged as well.
    if (hovered != kNoHandle)
    {
        hovered = kNoHandle;
        invalidate();
    }
    AM_ViewControl::mouseLeave(previous, point);
}

// -------------------------------------------------------------- drawing

int32_t AM_View_EnvelopeCurve::buildOutline(std::array<AM_Point, kOutlinePoints>& outline) const
{
    const Geometry g = geometry();
    const float bottom = g.plot.y + g.plot.h;
    const auto yOf = [&](float level) { return g.plot.y + g.plot.h * (1.0f - level); };
    int32_t n = 0;
    outline[static_cast<size_t>(n++)] = {g.plot.x, bottom};
    const float starts[4] = {g.plot.x, g.attackX, g.decayX, g.holdEndX};
    const float ends[4] = {g.attackX, g.decayX, g.holdEndX, g.releaseX};
    const float sustain = fraction(kSustain);
    const float holdEnd = holdEndLevel();
    // Steps start at 1 because each segment begins at the last point of the one before: the levels
    // meet at 1, at the sustain and at the hold's end. A segment without width puts its 16 points
    // on one column and shows as a vertical edge.
    for (int32_t segment = 0; segment < 4; ++segment)
        for (int32_t step = 1; step <= kSegmentSteps; ++step)
        {
            const float t = static_cast<float>(step) / kSegmentSteps;
            float level = 0.0f;
            switch (segment)
            {
                case 0:
                    level = approach(0.0f, 1.0f, kAttackTarget, t);
                    break;
                case 1:
                    level = approach(1.0f, sustain, sustain - kOvershoot, t);
                    break;
                case 2:
                    level = holdLevel(t);
                    break;
                default:
                    level = approach(holdEnd, 0.0f, -kOvershoot, t);
                    break;
            }
            const float x = starts[segment] + (ends[segment] - starts[segment]) * t;
            outline[static_cast<size_t>(n++)] = {x, yOf(level)};
        }
    // These corners must stay the last two points, as draw leaves them off the line by passing n -
    // 2. In all there are 1 + 4 * 16 + 2 = 67 points, which fills the array exactly.
    outline[static_cast<size_t>(n++)] = {g.releaseX, bottom};
    outline[static_cast<size_t>(n++)] = {g.plot.x, bottom};
    return n;
}

void AM_View_EnvelopeCurve::draw(AM_Context* context)
{
    if (!context)
        return;
    // Layers are painted from back to front, and one whose colour is missing is left out without
    // affecting the others.
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    const Geometry g = geometry();
    if (AM_Colour* grid = getColour(kGridColour))
    {
        // The phases' borders and the sustain level.
        context->setPaint(grid);
        const float bottom = g.plot.y + g.plot.h;
        for (const float x : {g.attackX, g.decayX, g.holdEndX})
            context->drawLine({x, g.plot.y}, {x, bottom}, 0.6f);
        context->drawLine({g.plot.x, g.sustainY}, {g.plot.x + g.plot.w, g.sustainY}, 0.6f);
    }
    std::array<AM_Point, kOutlinePoints> outline;
    const int32_t n = buildOutline(outline);
    if (AM_Colour* fill = getColour(kFillColour))
        context->fillPolygon(outline.data(), n, fill);
    if (AM_Colour* line = getColour(kLineColour))
    {
        context->setPaint(line);
        // The curve alone, without the closing corners below.
        context->drawPolyline(outline.data(), n - 2, 1.5f, false);
    }
    for (int32_t h = 0; h < kHandles; ++h)
    {
        const bool lit = h == hovered || h == dragged;
        AM_Colour* colour = getColour(lit ? kHoverColour : kHandleColour);
        if (!colour)
            continue;
        context->setPaint(colour);
        context->fillCircle(handlePoint(h), lit ? kHandleRadius + 1.0f : kHandleRadius);
    }
    if (AM_Colour* border = getColour(kBorderColour))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
}
