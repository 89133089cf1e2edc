// The endless encoder: the wrapping position, the button with its automatic
// release and latch, the colour polled from the engine, and the ring or pad.
#include "AM_View/Controls/AM_View_EncoderRGB.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>

namespace
{

const uint32_t kIntegerType[] = {AM_ParamType::kInteger};
const uint32_t kMeterType[] = {AM_ParamType::kMeter};
const AM_ViewPortDefinition kEncoderPorts[] = {{0, "EncoderRGB Position", 1, kIntegerType},
                                               {1, "EncoderRGB R", 1, kMeterType},
                                               {2, "EncoderRGB G", 1, kMeterType},
                                               {3, "EncoderRGB B", 1, kMeterType},
                                               {4, "EncoderRGB Button", 1, kIntegerType}};
const AM_SlotName kEncoderGraphics[] = {"EncoderRGBBackground"};
constexpr uint32_t kSecondary = 2;

AM_Rect inset(const AM_Rect& r, float by)
{
    return {r.x + by, r.y + by, r.w - 2.0f * by, r.h - 2.0f * by};
}

// A step count onto the ring of steps 0 to 23.
int32_t wrapped(int32_t step)
{
    constexpr int32_t n = AM_View_EncoderRGB::kSteps;
    return (step % n + n) % n;
}

} // namespace

AM_View_EncoderRGB::AM_View_EncoderRGB(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "EncoderRGB", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 5, kEncoderPorts, 0, nullptr, 0, nullptr, 1, kEncoderGraphics, true);
    setWheelDriven(true);
}

AM_ViewControl* AM_View_EncoderRGB::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_EncoderRGB(viewMan, rect);
}

void AM_View_EncoderRGB::setParameterValue(int32_t i, const void* value)
{
    if (value)
    {
        const float v = *static_cast<const float*>(value);
        // A value from outside the steps (a host's, or not a number) is
        // taken onto the ring, or ignored: the wheel's wrap works on steps
        // 0 to 23 only.
        if (i == kPositionPort && std::isfinite(v))
            position = wrapped(
                static_cast<int32_t>(std::lround(std::fmod(v, static_cast<float>(kSteps)))));
        else if (i == kRedPort)
            red = v;
        else if (i == kGreenPort)
            green = v;
        else if (i == kBluePort)
            blue = v;
        else if (i == kButtonPort && std::isfinite(v))
        {
            // The button shows its parameter: an undo, the host or the
            // engine that sets it to 0 releases a latched press as well.
            pressed = v >= 0.5f ? 1 : 0;
            latched = pressed ? latched : 0;
        }
    }
    AM_ViewControl::setParameterValue(i, value);
}

bool AM_View_EncoderRGB::acceptsRebase()
{
    AM_STD::log("NO");
    return false;
}

// ------------------------------------------------------------------ input

void AM_View_EncoderRGB::sendButton(float value)
{
    changeParameterValue(kButtonPort, &value);
}

bool AM_View_EncoderRGB::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    // A press whose release never came ends its gesture first; the button
    // is what this press and its release send.
    gestures.hold(*this, {kButtonPort});
    if (latched)
    {
        // The release that follows sends the 0.
        latched = 0;
        return true;
    }
    pressed = 1;
    if ((modifiers & kSecondary) != 0)
        latched = 1;
    else
        releaseCountdown = kReleaseTicks;
    sendButton(1.0f);
    invalidate();
    // The drag follows to the release even for a plain click: ending it
    // here would close the host's gesture at the press, and the release's 0
    // would come only with the automatic one, outside the gesture.
    return true;
}

void AM_View_EncoderRGB::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    releaseButton();
    gestures.release(*this);
}

void AM_View_EncoderRGB::releaseButton()
{
    if (latched)
        return;
    pressed = 0;
    sendButton(0.0f);
    invalidate();
}

void AM_View_EncoderRGB::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    recordParameterUndo(getParamInfo(kPositionPort), true);
    position = wrapped(position + delta % kSteps);
    const auto value = static_cast<float>(position);
    AM_STD::log("AM_View_EncoderRGB::mouseWheel %f", value);
    changeParameterValue(kPositionPort, &value);
}

// ------------------------------------------------------------ tick, draw

bool AM_View_EncoderRGB::pollColour(int32_t port, float& stored)
{
    if (!getParamInfo(port))
        return false;
    const auto* current = static_cast<const float*>(getPortValuePointer(port));
    if (!current || *current == stored)
        return false;
    stored = *current;
    return true;
}

void AM_View_EncoderRGB::timer()
{
    // The automatic release is no release of the mouse: a press still held
    // keeps its gesture to the release.
    if (releaseCountdown > 0 && --releaseCountdown == 0)
        releaseButton();
    // Every colour is read, whichever changed.
    const bool r = pollColour(kRedPort, red);
    const bool g = pollColour(kGreenPort, green);
    const bool b = pollColour(kBluePort, blue);
    if (r || g || b)
        invalidate();
}

void AM_View_EncoderRGB::draw(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    if (padMode)
    {
        if (pressed)
        {
            context->setColour(red, green, blue, 1.0f);
            context->fillRect(bounds);
            return;
        }
        const AM_Rect pad = inset(bounds, 2.0f);
        context->setColour(red, green, blue, 1.0f);
        context->frameRect(pad, 4.0f);
        context->setColour(red, green, blue, 0.3f);
        context->fillRect(pad);
        context->fillRect(inset(pad, 2.0f));
        return;
    }
    const AM_Point centre{bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f};
    const float radius = 0.45f * bounds.w;
    context->setColour(red, green, blue, 1.0f);
    if (pressed)
        context->fillCircle(centre, radius);
    else
        context->drawCircle(centre, radius - 3.0f, 6.0f);
}

int32_t AM_View_EncoderRGB::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n++] = {kYesNo, "Pad Mode", nullptr, &padMode, 0, 1, 0, 1};
    return n;
}
