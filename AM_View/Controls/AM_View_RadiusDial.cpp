// The radius dial: ports, polar placement, the ball and angle drags, the
// meter polling and the drawing.
#include "AM_View/Controls/AM_View_RadiusDial.h"

#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_KnobParts.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <cmath>

namespace
{

const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};
const uint32_t kMeterType[] = {AM_ParamType::kMeter};
const AM_ViewPortDefinition kDialPorts[] = {{0, "RadiusDial Angle", 2, kValueTypes},
                                            {1, "RadiusDial Radius", 2, kValueTypes},
                                            {2, "RadiusDial AngleMeter", 1, kMeterType},
                                            {3, "RadiusDial RadiusMeter", 1, kMeterType}};
const AM_SlotName kDialGraphics[] = {"RadiusDialBackground", "RadiusDialBall", "RadiusDialMeter"};
enum Graphic : int32_t
{
    kBackground = 0,
    kBall = 1,
    kMeter = 2,
};
constexpr uint32_t kSecondary = 2;
constexpr float kTwoPi = 6.28318530717958647692f;

} // namespace

AM_View_RadiusDial::AM_View_RadiusDial(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "RadiusDial", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 4, kDialPorts, 0, nullptr, 0, nullptr, 3, kDialGraphics, true);
}

AM_ViewControl* AM_View_RadiusDial::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_RadiusDial(viewMan, rect);
}

float AM_View_RadiusDial::wheelStepForRange(float range)
{
    using namespace AM_View_KnobParts;
    static constexpr StepRow kAbove[] = {{320, 4}, {190, 3}, {130, 2}};
    return stepForRange(range, kAbove, kFineSteps);
}

void AM_View_RadiusDial::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kAnglePort)
        {
            angleMinimum = parameter->minValue;
            angleMaximum = parameter->maxValue;
            angleDefault = parameter->defaultValue;
            wheelStep = wheelStepForRange(angleMaximum - angleMinimum);
        }
        else if (i == kRadiusPort)
        {
            radiusMinimum = parameter->minValue;
            radiusMaximum = parameter->maxValue;
            radiusDefault = parameter->defaultValue;
        }
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_RadiusDial::setParameterValue(int32_t i, const void* value)
{
    if (value && i >= kAnglePort && i <= kRadiusMeterPort)
    {
        float* fields[] = {&angle, &radius, &angleMeter, &radiusMeter};
        *fields[i] = *static_cast<const float*>(value);
    }
    AM_ViewControl::setParameterValue(i, value);
}

AM_Rect AM_View_RadiusDial::placed(float a, float d, float gw, float gh) const
{
    // A maximum of 0 (an unusable parameter) places the graphic at the
    // centre instead of dividing by zero.
    const float theta = angleMaximum != 0.0f ? kTwoPi * a / angleMaximum - kTwoPi / 8.0f : 0.0f;
    const float rho = radiusMaximum != 0.0f ? ((bounds.w - gw) * 0.5f) * d / radiusMaximum : 0.0f;
    return {bounds.x + (bounds.w - gw) * 0.5f + std::sin(theta) * rho,
            bounds.y + (bounds.h - gh) * 0.5f - std::cos(theta) * rho, gw, gh};
}

float AM_View_RadiusDial::wrapAngle(float v) const
{
    if (angleMaximum <= 0.0f)
        return v;
    // A value without a place on the dial (a host's infinity) starts from 0.
    if (!std::isfinite(v))
        return 0.0f;
    // The remainder, not a loop of subtractions: far from the range a
    // subtraction no longer changes the value. An exact multiple above the
    // range stays at the maximum, one below it at 0.
    if (v > angleMaximum)
    {
        v = std::fmod(v, angleMaximum);
        return v == 0.0f ? angleMaximum : v;
    }
    if (v < 0.0f)
    {
        const float r = std::fmod(v, angleMaximum);
        return r < 0.0f ? r + angleMaximum : 0.0f;
    }
    return v;
}

// ------------------------------------------------------------------ input

bool AM_View_RadiusDial::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A drag whose release never came ends its gesture first.
    gestures.release(*this);
    lastPoint = point;
    pressPoint = point;
    AM_ViewMan* viewMan = getViewMan();
    menuPress = (modifiers & kSecondary) != 0 ? 1 : 0;
    if (menuPress)
    {
        if (!viewMan)
            return false;
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        collectPortParams(0);
        buildAssignMenu(0);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    AM_Graphic* ball = getGraphic(kBall);
    const AM_Rect at =
        ball ? placed(angle, radius, ball->getWidth(), ball->getHeight()) : AM_Rect{};
    if (ball && point.x >= at.x && point.x <= at.x + at.w && point.y >= at.y &&
        point.y <= at.y + at.h)
    {
        gestures.hold(*this, {kAnglePort, kRadiusPort});
        sendParameterValue(kRadiusPort, &radius);
        ballDrag = 1;
        ballCentre = {at.x + at.w * 0.5f, at.y + at.h * 0.5f};
        return true;
    }
    ballDrag = 0;
    dragStartAngle = angle;
    gestures.hold(*this, {kAnglePort});
    sendParameterValue(kAnglePort, &angle);
    return true;
}

void AM_View_RadiusDial::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (menuPress)
        return;
    AM_Graphic* ball = getGraphic(kBall);
    if (ballDrag && ball)
    {
        ballCentre.x += point.x - lastPoint.x;
        ballCentre.y += point.y - lastPoint.y;
        lastPoint = point;
        const float dx = bounds.x + bounds.w * 0.5f - ballCentre.x;
        const float dy = bounds.y + bounds.h * 0.5f - ballCentre.y;
        const float reach = (bounds.w - ball->getWidth()) * 0.5f;
        float r =
            reach > 0.0f ? radiusMaximum * std::sqrt(dx * dx + dy * dy) / reach : radiusMaximum;
        // Nearer the centre than the radius's minimum the engine keeps the
        // minimum: the ball stops on that ring rather than show a radius
        // the engine does not play.
        r = r > radiusMaximum ? radiusMaximum : (r < radiusMinimum ? radiusMinimum : r);
        // At the dial's centre the ball points nowhere: the angle stays as
        // it is (the direction of no distance would turn it to an eighth of
        // its range, so a click on a centred ball changed the angle).
        const float a = dx == 0.0f && dy == 0.0f
                            ? angle
                            : wrapAngle(-angleMaximum * (std::atan2(dx, dy) / kTwoPi - 0.125f));
        changeParameterValue(kAnglePort, &a);
        changeParameterValue(kRadiusPort, &r);
        return;
    }
    lastPoint = point;
    const float v = wrapAngle(dragStartAngle + (pressPoint.y - point.y) * 0.5f * wheelStep);
    if (v != angle)
        changeParameterValue(kAnglePort, &v);
}

void AM_View_RadiusDial::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
    menuPress = 0;
    gestures.release(*this);
}

// ----------------------------------------------------------- meter, draw

void AM_View_RadiusDial::pollMeter(int32_t port, float shown, float threshold)
{
    if (!getParamInfo(port))
        return;
    const auto* current = static_cast<const float*>(getPortValuePointer(port));
    if (current && std::fabs(*current - shown) > threshold)
        setParameterValue(port, current);
}

void AM_View_RadiusDial::timer()
{
    pollMeter(kAngleMeterPort, angleMeter, kAngleMeterThreshold);
    pollMeter(kRadiusMeterPort, radiusMeter, kRadiusMeterThreshold);
}

void AM_View_RadiusDial::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Graphic* background = getGraphic(kBackground))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Graphic* meter = getGraphic(kMeter))
        meter->paintSimple(
            context, placed(angleMeter, radiusMeter, meter->getWidth(), meter->getHeight()), 1.0f);
    if (AM_Graphic* ball = getGraphic(kBall))
        ball->paintSimple(context, placed(angle, radius, ball->getWidth(), ball->getHeight()),
                          1.0f);
}
