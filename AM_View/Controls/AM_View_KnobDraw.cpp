// The knob's drawing: the position of its value (quantized, wrapped, or the
// default while its menu is off), the three graphics with the pointer on
// the arc, the modulation arc and the round hit area.
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Knob.h"

#include <cmath>

namespace
{

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kSweep = AM_View_Knob::kSweepDegrees / 360.0f;

// The point at position p of the knob's arc (0 the minimum end, 1 the
// maximum end) on a circle of radius r.
AM_Point onArc(const AM_Point& c, float r, float p)
{
    const float theta = (p - 0.5f) * kSweep * kTwoPi;
    return {c.x + std::sin(theta) * r, c.y - std::cos(theta) * r};
}

} // namespace

float AM_View_Knob::drawnPosition()
{
    // A knob without a range is drawn as if it had one unit.
    float range = maximum - minimum;
    range = range != 0.0f ? range : 1.0f;
    float q = quantizeStep > 0.0f ? quantizeStep : 0.0f;
    float shown = value;
    if (useModulo && q > 0.0f)
    {
        shown = value * range / q;
        q = 0.0f;
    }
    float p = (shown - minimum) / range;
    float span = range;
    if (q != 0.0f && minimum <= 0.0f)
    {
        p = 0.0f;
        const float steps = std::trunc(range / q) - 1.0f;
        // The steps below the value up to the last two are counted, not
        // walked: a step finer than the value's precision would never
        // arrive; the walk ends where a step no longer moves.
        float t = minimum;
        const float below = std::floor((value - minimum) / q);
        if (steps > 0.0f && below > 2.0f)
        {
            p = (below - 2.0f) / steps;
            t = minimum + (below - 2.0f) * q;
        }
        for (; steps > 0.0f && t + q > t && (t += q) < value;)
            p += 1.0f / steps;
    }
    else if (q != 0.0f)
    {
        float hi = q * std::trunc((range + maximum) / q + 0.5f) - std::trunc(range);
        float lo = q * std::trunc((range + minimum) / q + 0.5f) - std::trunc(range);
        hi = hi > maximum ? hi - q : hi;
        lo = lo < minimum ? lo + q : lo;
        span = hi - lo != 0.0f ? hi - lo : range;
    }
    if (useModulo && getParamInfo(kValuePort))
    {
        // Whole turns off at once: far outside the turn, subtracting one
        // at a time would no longer move the position.
        if (p > 1.0f)
            p -= std::ceil(p - 1.0f);
        else if (p < 0.0f)
            p += std::ceil(-p);
    }
    if (!menuActive)
        p = (defaultValue - minimum) / span;
    return p;
}

void AM_View_Knob::drawGraphic(AM_Context* context, AM_Graphic* graphic, const AM_Rect& r, float at,
                               int32_t blend)
{
    if (!graphic)
        return;
    const int kept = context->getBlendMode();
    if (blend > 0)
        context->setBlendMode(blend);
    graphic->paintSimple(context, r, at);
    if (blend > 0)
        context->setBlendMode(kept);
}

void AM_View_Knob::draw(AM_Context* context)
{
    if (!context)
        return;
    const float p = drawnPosition();
    drawGraphic(context, getGraphic(0), bounds, backgroundNeedsValue ? p : 1.0f, 0);
    drawGraphic(context, getGraphic(1), bounds, p, foreGroundBlend);
    if (pointerNeedsRotation)
    {
        const float side = bounds.w * pointerSize / 100.0f;
        const AM_Point at = onArc({bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f},
                                  bounds.w * pointerRadius * 0.005f, p);
        drawGraphic(context, getGraphic(2), {at.x - side * 0.5f, at.y - side * 0.5f, side, side},
                    1.0f, pointerBlend);
    }
    else
        drawGraphic(context, getGraphic(2), bounds, p, pointerBlend);
    paintMatrixSpot(context);
}

std::vector<AM_Point> AM_View_Knob::arcPoints(float depth) const
{
    float range = maximum - minimum;
    range = range != 0.0f ? range : 1.0f;
    const float p = (value - minimum) / range;
    float f = depth * 0.01f;
    if (maximum == -minimum)
        f *= 0.5f;
    float end = p + f;
    end = end < 0.0f ? 0.0f : (end > 1.0f ? 1.0f : end);
    const float delta = end - p;
    const float r = bounds.w * matrixRingRadius * 0.005f;
    auto n = static_cast<int32_t>(std::trunc(std::fabs(delta) * r * 3.0f));
    if (delta == 0.0f || n < 2 || !std::isfinite(delta))
        return {};
    // A large knob would ask for more points than the arc is drawn with.
    n = n > kMaxArcPoints ? kMaxArcPoints : n;
    const AM_Point c{bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f};
    std::vector<AM_Point> points;
    points.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        points.push_back(
            onArc(c, r, p + static_cast<float>(i) * delta / static_cast<float>(n - 1)));
    return points;
}

void AM_View_Knob::paintModulationDepth(AM_Context* context, float depth, AM_Colour* colourA,
                                        AM_Colour* colourB)
{
    const std::vector<AM_Point> points = arcPoints(depth);
    if (!context || points.empty())
        return;
    const float width = bounds.w * matrixRingWidth * 0.01f;
    const auto count = static_cast<int>(points.size());
    if (colourA)
        context->setPaint(colourA);
    context->drawPolyline(points.data(), count, width, false);
    if (colourB)
        context->setPaint(colourB);
    context->drawPolyline(points.data(), count, width * 0.5f, false);
}

AM_ViewControl* AM_View_Knob::getControlInPoint(const AM_Point& point, bool relative,
                                                AM_ViewControl* best)
{
    AM_ViewControl* hit = AM_View_ModClient::getControlInPoint(point, relative, best);
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0 || radialExtent == 0.0f ||
        !isVisible(true))
        return hit;
    const float cx = bounds.x + bounds.w * 0.5f;
    const float cy = bounds.y + bounds.h * 0.5f;
    const auto dx = static_cast<int64_t>(std::trunc(point.x - cx));
    const auto dy = static_cast<int64_t>(std::trunc(point.y - cy));
    const float reach = bounds.w * 0.5f * (1.0f + radialExtent);
    const auto limit = static_cast<int64_t>(std::trunc(reach * reach));
    if (dx * dx + dy * dy < limit && (!hit || hit == this))
        return this;
    return hit == this ? nullptr : hit;
}
