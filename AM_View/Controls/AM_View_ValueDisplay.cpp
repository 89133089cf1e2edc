// The value display: its port and timer, the text formats, its properties
// and its drawing.
#include "AM_View/Controls/AM_View_ValueDisplay.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <charconv>
#include <cstring>

namespace
{

// Shows a parameter's value as text or as the position of a value graphic. Connecting port 0
// stores the range and starts the timer, which compares the provider's value with the stored one
// and asks for a repaint when they differ. A paint with a value graphic uses the stored value and
// range, while a text paint reads the provider again and formats what it finds. Properties change
// the look and the format, not the parameter.
const uint32_t kShownTypes[] = {AM_ParamType::kMeter, AM_ParamType::kFloat};
const AM_ViewPortDefinition kDisplayPort[] = {{0, "meter / parameter", 2, kShownTypes}};
const AM_SlotName kDisplayColours[] = {"Background", "Border", "Text"};
const AM_SlotName kDisplayGraphics[] = {"DisplayBackground", "DisplayValue"};
// The positions match the TextFormat values, so textFormat 1 is "Seconds"; keep both in the same
// order.
const AM_PropertyName kFormatNames[] = {"None", "Seconds", ""};
constexpr uint32_t kBlack = 0x000000FF;

} // namespace

AM_View_ValueDisplay::AM_View_ValueDisplay(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ValueDisplay", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts are those of the tables above (one port, no listeners, three colours, two
    // graphics), so a table that grows needs its count changed here too.
    setupColoursAndGraphics(0, 1, kDisplayPort, 0, nullptr, 3, kDisplayColours, 2, kDisplayGraphics,
                            false);
}

AM_ViewControl* AM_View_ValueDisplay::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_ValueDisplay(viewMan, rect);
}

std::string AM_View_ValueDisplay::formatValue(float v, int32_t places, uint32_t format)
{
    places = places < 0 ? 0 : (places > kMaxDecimalPlaces ? kMaxDecimalPlaces : places);
    const char* unit = "";
    if (format == kSeconds)
    {
        // The unit is chosen before rounding: 0.25 with one decimal gives "250.0ms", and 0.9996
        // with none gives "1000ms", not "1s". Negative values are below 1 and so show as
        // milliseconds. The unit must be set first, because the next line changes v.
        unit = v < 1.0f ? "ms" : "s";
        v = v < 1.0f ? v * 1000.0f : v;
    }
    else if (format != kNone)
        return {};
    // Correctly rounded and independent of the host's locale.
    char text[400];
    const std::to_chars_result end = std::to_chars(
        text, text + sizeof text - 1, static_cast<double>(v), std::chars_format::fixed, places);
    if (end.ec != std::errc())
        return {};
    // to_chars writes no terminator, so end.ptr marks where the number stops.
    return std::string(text, end.ptr) + unit;
}

void AM_View_ValueDisplay::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    // Only an accepted parameter on port 0 replaces the range; a null one or another port goes
    // straight to the base class.
    if (i == 0 && parameter && definition && definition->accepts(parameter->type))
    {
        minValue = parameter->minValue;
        maxValue = parameter->maxValue;
        defaultValue = parameter->defaultValue;
        value = defaultValue;
        if (maxValue <= minValue)
            AM_STD::log("ALERT: ValueDisplay %s: %s has no range (%f..%f)", getName(),
                        parameter->longName, static_cast<double>(minValue),
                        static_cast<double>(maxValue));
        setTimer(true);
    }
    AM_FontControl::connectParameterPort(i, parameter);
}

const float* AM_View_ValueDisplay::currentValue()
{
    // Null when no parameter is bound, there is no view manager or no provider; callers must test
    // the result before reading through it.
    const ParamInfo* parameter = getParamInfo(0);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    return parameter && provider ? static_cast<const float*>(provider->getValuePointer(
                                       static_cast<int32_t>(parameter->ParamID)))
                                 : nullptr;
}

void AM_View_ValueDisplay::timer()
{
    // A hidden display leaves the stored value alone, so the first tick after it is shown again
    // still sees the difference and repaints.
    if (!isVisible(true))
        return;
    const float* current = currentValue();
    if (!current || *current == value)
        return;
    value = *current;
    invalidate();
}

std::string AM_View_ValueDisplay::currentText()
{
    const float* current = currentValue();
    return current ? formatValue(*current, decimalPlaces, textFormat) : std::string();
}

void AM_View_ValueDisplay::draw(AM_Context* context)
{
    if (!context)
        return;
    const AM_Rect r = bounds;
    context->setFont(getFont());
    context->setFontSize(getFontSize());
    if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, r, 1.0f);
    if (AM_Colour* colour = getColour(0))
    {
        context->setPaint(colour);
        context->fillRect(r);
    }
    if (AM_Colour* colour = getColour(1))
    {
        context->setPaint(colour);
        // The half-unit inset keeps a line of width 1 inside the bounds: with x 10 and w 100 the
        // frame runs from 10.5 to 109.5.
        context->frameRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, 1.0f);
    }
    if (AM_Graphic* graphic = getGraphic(1))
    {
        // Without a range (before a connection both ends are 0) the graphic
        // shows its start.
        const float range = maxValue - minValue;
        float at = range > 0.0f ? (value - minValue) / range : 0.0f;
        // A value outside the range stops at an end of the graphic: with a range of 0 to 10, a
        // value of 12 gives 1.2 and is painted at 1.
        at = at < 0.0f ? 0.0f : (at > 1.0f ? 1.0f : at);
        graphic->paintSimple(context, r, at);
        return;
    }
    if (AM_Colour* colour = getColour(2))
        context->setPaint(colour);
    else
        context->setColour(kBlack);
    if (!getParamInfo(0))
        return;
    const std::string text = currentText();
    context->drawText(text.c_str(), r, static_cast<int>(getFontAlignment()),
                      static_cast<int>(getFontVAlignment()));
}

void AM_View_ValueDisplay::setProperty(const char* name, int32_t id, const char* text)
{
    AM_FontControl::setProperty(name, id, text);
    if (!name || !text)
        return;
    int32_t number = 0;
    float size = 0.0f;
    // SScanf must report one converted item, so a text that is no number leaves the setting as it
    // was.
    if (std::strcmp(name, "displayTextAlignment") == 0 && SScanf(text, "%d", &number) == 1)
        setFontAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "displayTextVAlignment") == 0 && SScanf(text, "%d", &number) == 1)
        setFontVAlignment(static_cast<uint32_t>(number));
    else if (std::strcmp(name, "displayTextSize") == 0 && SScanf(text, "%f", &size) == 1)
        setFontSize(size);
    else if (std::strcmp(name, "displayTextVOffset") == 0 && SScanf(text, "%f", &size) == 1)
        setFontVOffset(size);
    else if (std::strcmp(name, "Decimal Places") == 0 && SScanf(text, "%d", &decimalPlaces) == 1 &&
             (decimalPlaces < 0 || decimalPlaces > kMaxDecimalPlaces))
        AM_STD::log("ValueDisplay %s: Decimal Places %d outside 0..%d, shown with %d", getName(),
                    decimalPlaces, kMaxDecimalPlaces, decimalPlaces < 0 ? 0 : kMaxDecimalPlaces);
    else if (std::strcmp(name, "Text Format") == 0)
        textFormat = std::strcmp(text, "Seconds") == 0 ? kSeconds : kNone;
}

int32_t AM_View_ValueDisplay::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base class fills its descriptors first and returns their count; the array needs room for
    // two more. The entries point at this control's members, so they must not be used after it is
    // gone.
    int32_t n = AM_FontControl::getPropertyDescriptors(d);
    d[n++] = {kInteger, "Decimal Places", nullptr, &decimalPlaces, 0, 10, 0, 1};
    d[n++] = {kInteger, "Text Format", kFormatNames, &textFormat, 0, 1, 0, 1};
    return n;
}
