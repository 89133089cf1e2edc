// The meter: its ports, the polling on the tick, its menu, script lines and
// copies, and its drawing (level bar, filmstrip, running light, handle,
// multi-meter lines and the surround grid).
#include "AM_View/Controls/AM_View_Meter.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Shows a level and up to eight further positions, read from the engine by polling. The timer
// reads the connected ports while the meter is visible and keeps the results in the shared value
// and positions, asking for a repaint when the picture would differ. draw then clamps the value,
// paints the plate and hands over to one drawing method for each connected port. The range used
// throughout is taken when the value port is connected, so that has to come before a level can
// show. The four menu flags choose between a bar, a running light and a mode that resends the
// module's parameters instead of repainting.
const uint32_t kMeterTypes[] = {AM_ParamType::kMeter};
const uint32_t kRecordTypes[] = {AM_ParamType::kNumberBlock};
const AM_ViewPortDefinition kMeterPorts[] = {{0, "Meter Value", 1, kMeterTypes},
                                             {1, "MultiMeter", 1, kRecordTypes},
                                             {2, "SurroundVU", 1, kRecordTypes}};
const AM_SlotName kMeterColours[] = {"Background", "Border", "Value",  "Value2", "Value3",
                                     "Value4",     "Value5", "Value6", "Value7", "Value8"};
const AM_SlotName kMeterGraphics[] = {"MeterBackground", "MeterValue", "MeterHandle"};

enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    // The first of eight consecutive value colours. drawPositions adds the position's index to it
    // and so reaches slots 2 to 9 of the colour table above.
    kValueColour = 2,
};
enum Graphic : int32_t
{
    kBackgroundGraphic = 0,
    kValueGraphic = 1,
    kHandleGraphic = 2,
};
// The values of the meter's own edit-menu entries.
enum : int32_t
{
    // These codes travel in the high 16 bits of a menu command. buildContextMenu puts them there
    // and handleMenuCommand switches on them.
    kVertical = 1,
    kModuleUpdate = 2,
    kDimming = 3,
    kRunningLight = 4,
};
// A parameter of these descriptor flags is not sent again by ModuleUpdate.
constexpr uint32_t kNotRefreshed =
    AM_ParamFlag::kInternal | AM_ParamFlag::kNotStored | AM_ParamFlag::kHidden;
// Applies when the record brings no divisor of 1 or more. The byte 255 marks an unused position,
// so 254 is the highest real one and maps to 1.0.
constexpr float kFallbackScale = 1.0f / 254.0f;

// A running light's window edge as its script value: in two places where
// they give the value back (the form skins have), else in five, so that a
// chaser of eighths reads back without gaps or overlaps between its lights.
void appendWindowLine(std::string& out, const char* control, const char* name, float v)
{
    char text[48];
    AM_STD::sprintv(text, "%.2f", static_cast<double>(v));
    float back = 0.0f;
    // The short form is kept if reading it back gives the identical float. A value of 0.25 passes
    // as 0.25, while 0.125 loses its third decimal in two places and is written as 0.12500.
    if (SScanf(text, "%f", &back) != 1 || back != v)
        AM_STD::sprintv(text, "%.5f", static_cast<double>(v));
    AM_ScriptText::append(out, "\nPROPERTY control='%s' name='%s' id='0' value='%s'", control, name,
                          text);
}

// The frame a filmstrip of n frames shows for v.
int32_t frameOf(int32_t n, float v)
{
    // Adding a half before cutting off rounds to the nearest frame: with 11 frames, 0.47 gives 4.7
    // + 0.5 = 5.2 and so frame 5.
    return static_cast<int32_t>(std::trunc(static_cast<float>(n - 1) * v + 0.5f));
}

} // namespace

AM_View_Meter::AM_View_Meter(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Meter", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts 3, 10 and 3 have to match the lengths of the port, colour and graphic tables
    // above.
    setupColoursAndGraphics(0, 3, kMeterPorts, 0, nullptr, 10, kMeterColours, 3, kMeterGraphics,
                            true);
}

AM_ViewControl* AM_View_Meter::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_Meter(viewMan, rect);
}

void AM_View_Meter::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    // The range is copied only from a parameter the port accepts. Disconnecting passes null and
    // leaves the last range in place.
    if (i == kValuePort && parameter && definition && definition->accepts(parameter->type))
    {
        minValue = parameter->minValue;
        maxValue = parameter->maxValue;
        defaultValue = parameter->defaultValue;
        // An empty range is reported but still connected. draw then uses position zero, and
        // drawLevel leaves out the bar, whose length is divided by the range.
        if (maxValue <= minValue)
            AM_STD::log("ALERT: Meter %s: %s has no range (%f..%f), drawn empty", getName(),
                        parameter->longName, static_cast<double>(minValue),
                        static_cast<double>(maxValue));
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

const void* AM_View_Meter::getPortValuePointer(int32_t i)
{
    (void)i;
    return &value;
}

void AM_View_Meter::setParameterValue(int32_t i, const void* newValue)
{
    // The two record ports carry blocks rather than a float, so their values must not be read as
    // one here; they go to the base alone.
    if (newValue && (i == kValuePort))
        value = *static_cast<const float*>(newValue);
    AM_ViewControl::setParameterValue(i, newValue);
}

// ---------------------------------------------------------------- polling

void AM_View_Meter::pollRecord(int32_t port, bool withDivisor)
{
    const ParamInfo* parameter = getParamInfo(port);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // The counter runs down by one for each tick and a poll happens once it falls below zero. A
    // rest of 3 therefore skips three ticks and polls on the fourth. Both record ports use this
    // one counter.
    if (!parameter || !provider || --pollCountdown >= 0)
        return;
    // A block smaller than the record would be read past its end.
    const void* block = parameter->maxValue >= static_cast<float>(sizeof(AM_MultiMeterRecord))
                            ? provider->getValuePointer(static_cast<int32_t>(parameter->ParamID))
                            : nullptr;
    if (!block)
    {
        if (withDivisor)
            AM_STD::log("AM_MultiMeterRecord* mr = (AM_MultiMeterRecord*) is NULL");
        return;
    }
    AM_MultiMeterRecord record;
    // The comparisons and the store below work on this one copy, so what was compared is also what
    // is kept and drawn.
    std::memcpy(&record, block, sizeof record);
    // drawPositions scales by the divisor, so a new one needs a repaint even if the positions are
    // the same. The surround grid does not use it and passes false.
    if (withDivisor && record.divisor != divisor)
    {
        divisor = record.divisor;
        pollCountdown = 0;
        invalidate();
    }
    // Unchanged positions put the polling to rest for a while. A change sets the counter to zero
    // instead, so a moving display is read again on the next tick.
    if (std::memcmp(record.positions, positions, sizeof positions) == 0)
    {
        pollCountdown = kRestTicks;
        return;
    }
    std::memcpy(positions, record.positions, sizeof positions);
    pollCountdown = 0;
    invalidate();
}

void AM_View_Meter::updateModule(float v)
{
    if (v == value)
        return;
    // Stored before the provider is looked up, so that one change of the meter leads to one round
    // of resending and an unchanged reading on the next tick returns above.
    value = v;
    const ParamInfo* meter = getParamInfo(kValuePort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!meter || !provider)
        return;
    const int32_t count = provider->getNumParameters(false);
    // Starts at the first parameter of the meter's own module: ID 42 with local index 5 gives 37.
    // The loop stops at the first parameter of another module, so it relies on a module's
    // parameters having consecutive IDs.
    for (auto id = static_cast<int32_t>(meter->ParamID) - meter->localIndex; id < count; ++id)
    {
        const ParamInfo* info = id >= 0 ? provider->getParamInfo(id, false) : nullptr;
        if (!info)
            continue;
        if (info->moduleIndex != meter->moduleIndex)
            break;
        // Meters are left out, which includes the one that triggered this, along with parameters
        // carrying one of the excluded flags.
        if (info->type == AM_ParamType::kMeter || (info->flags & kNotRefreshed) != 0)
            continue;
        // The present value is sent back unchanged; the point is the call itself, not a new value.
        if (const void* current = provider->getValuePointer(id))
            provider->extern_setParameter(id, current, false);
    }
}

void AM_View_Meter::pollValue()
{
    const float* current = engineFloat(kValuePort);
    if (!current)
        return;
    // A reading that is not a number (a patch whose level blew up) shows as
    // the bottom of the range; compared as itself, it would differ from the
    // last one on every tick and repaint or resend the module each time.
    const float v = std::isnan(*current) ? minValue : *current;
    // The running light is tested before ModuleUpdate, so with both flags set the meter acts as a
    // light and resends nothing.
    if (runningLight)
    {
        if (v == value)
            return;
        // A light changes its look when the value enters or leaves its window. With dimming it
        // also changes while the value moves inside, because the brightness follows it. In other
        // cases the value is just remembered for the next comparison.
        const bool redraw = inWindow(v) != inWindow(value) || (dimming && inWindow(v));
        if (redraw)
            setParameterValue(kValuePort, &v);
        else
            value = v;
        return;
    }
    if (moduleUpdate)
    {
        updateModule(v);
        return;
    }
    // The drawing clamps the value into the range, so a reading beyond it
    // (the output level's floor in silence lies below the meter's minimum)
    // shows as the range's end and is compared as that: otherwise every tick
    // would repaint the same picture.
    const auto shown = [this](float x)
    { return maxValue > minValue ? std::clamp(x, minValue, maxValue) : x; };
    const float was = shown(value);
    const float now = shown(v);
    const AM_Graphic* filmstrip = getGraphic(kValueGraphic);
    const int32_t frames = filmstrip ? filmstrip->numChildren() : 0;
    // With a filmstrip the test is whether another frame would show, without one whether the step
    // exceeds the threshold. Returning here leaves the old value in place, so small steps in one
    // direction add up against the last value shown until they pass the limit.
    if (frames > 0 ? frameOf(frames, was) == frameOf(frames, now)
                   : std::fabs(now - was) <= kThreshold)
        return;
    setParameterValue(kValuePort, &v);
}

void AM_View_Meter::timer()
{
    // A hidden meter reads nothing, which also means that ModuleUpdate resends nothing while the
    // meter is out of sight.
    if (!isVisible(true))
        return;
    if (getParamInfo(kMultiMeterPort))
        pollRecord(kMultiMeterPort, true);
    if (getParamInfo(kSurroundPort))
        pollRecord(kSurroundPort, false);
    pollValue();
}

// ------------------------------------------------------------------ menus

bool AM_View_Meter::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                      int32_t entryIndex, const AM_MenuEntry* entry)
{
    const int32_t code = entry ? entry->command & 0xFFFF : 0;
    if (menuContext != AM_MenuType_EditMenu || code != AM_EditMenuCmd_ControlSpecific)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    uint8_t* flag = nullptr;
    const char* name = nullptr;
    // The cases just pick the field and its undo name. The toggle, the undo step and the repaint
    // are shared below.
    switch (entry->command >> 16)
    {
        case kVertical:
            flag = &vertical;
            name = "vertical";
            break;
        case kModuleUpdate:
            flag = &moduleUpdate;
            name = "ModuleUpdate";
            break;
        case kDimming:
            flag = &dimming;
            name = "Dimming";
            break;
        case kRunningLight:
            flag = &runningLight;
            name = "RunningLight";
            break;
        default:
            return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
    // The exclusive or swaps 0 and 1, so these flags have to hold one of the two; setProperty and
    // cloned keep to that.
    AM_View_EditMenu::changeSavedField(*this, name, *flag, [flag] { *flag ^= 1; });
    invalidate();
    return true;
}

bool AM_View_Meter::buildContextMenu(const AM_Point& point, bool open)
{
    using namespace AM_View_EditMenu;
    if (!begin(*this, point, open))
        return false;
    // The check marks show the present flags. barFromMinimum has no entry here and comes from the
    // BarFrom property or from a copied meter.
    item(*this, kVertical, "vertical", checkable(vertical != 0));
    item(*this, kModuleUpdate, "ModuleUpdate", checkable(moduleUpdate != 0));
    item(*this, kDimming, "Dimming", checkable(dimming != 0));
    item(*this, kRunningLight, "RunningLight", checkable(runningLight != 0));
    return finish(*this, open);
}

// ----------------------------------------------------- copies and scripts

void AM_View_Meter::cloned(AM_ViewControl* copy)
{
    auto* meter = dynamic_cast<AM_View_Meter*>(copy);
    if (!meter)
        return;
    meter->vertical = vertical;
    meter->moduleUpdate = moduleUpdate;
    meter->dimming = dimming;
    meter->barFromMinimum = barFromMinimum;
    if (!runningLight)
        return;
    // A copied running light listens to the same parameter as its source, so that a row of copies
    // forms one chaser.
    meter->connectParameterPort(kValuePort, getParamInfo(kValuePort));
    meter->runningLight = 1;
    // The copy's window begins where this one ends: a start of 0.25 and a length of 0.125 give the
    // copy a start of 0.375. Copying the copy carries the row on.
    meter->runningStep = runningStep + runningRange;
    meter->runningRange = runningRange;
}

void AM_View_Meter::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    const char* n = name.c_str();
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='direction' id='0' value='%s'", n,
                          vertical ? "vertical" : "horizontal");
    // The switches are written only when on, because setProperty turns them on for whatever value
    // the line carries. The direction is written in both cases.
    if (moduleUpdate)
        AM_ScriptText::append(*out,
                              "\nPROPERTY control='%s' name='ModuleUpdate' id='0' value='Yes'", n);
    if (dimming)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='Dimming' id='0' value='Yes'", n);
    if (barFromMinimum)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='BarFrom' id='0' value='minimum'",
                              n);
    if (!runningLight)
        return;
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='RunningLight' id='0' value='Yes'",
                          n);
    // The window follows the RunningLight line and is left out for other meters, which do not use
    // it.
    appendWindowLine(*out, n, "runningStep", runningStep);
    appendWindowLine(*out, n, "runningRange", runningRange);
}

void AM_View_Meter::setProperty(const char* name, int32_t id, const char* text)
{
    if (name && text)
    {
        if (std::strcmp(name, "direction") == 0)
            vertical = std::strcmp(text, "vertical") == 0 ? 1 : 0;
        else if (std::strcmp(name, "ModuleUpdate") == 0)
            moduleUpdate = 1;
        else if (std::strcmp(name, "Dimming") == 0)
            dimming = 1;
        else if (std::strcmp(name, "RunningLight") == 0)
            runningLight = 1;
        else if (std::strcmp(name, "runningStep") == 0)
            SScanf(text, "%f", &runningStep);
        else if (std::strcmp(name, "runningRange") == 0)
            SScanf(text, "%f", &runningRange);
        else if (std::strcmp(name, "BarFrom") == 0)
            barFromMinimum = std::strcmp(text, "minimum") == 0 ? 1 : 0;
    }
    AM_ViewControl::setProperty(name, id, text);
}

// ---------------------------------------------------------------- drawing

void AM_View_Meter::drawLevel(AM_Context* context, float t)
{
    AM_Graphic* filmstrip = getGraphic(kValueGraphic);
    if (filmstrip)
    {
        // A light with a filmstrip shows frame position 1 inside its window and 0 outside. It
        // returns at once, so neither the bar nor the handle is drawn.
        if (runningLight)
        {
            filmstrip->paintSimple(context, bounds, inWindow(value) ? 1.0f : 0.0f);
            return;
        }
        filmstrip->paintSimple(context, bounds, t);
    }
    else if (runningLight)
    {
        if (!inWindow(value))
            return;
        // From here on t is the light's brightness, full at the start of the window and fading to
        // its end. With start 0.25, length 0.125 and value 0.3125 it is 1 - 0.0625 / 0.125 = 0.5.
        t = dimming ? 1.0f - (value - runningStep) / runningRange : 1.0f;
    }
    // One pixel is left free on each side, so that the bar does not cover the outer edge of the
    // plate.
    const float range = maxValue - minValue;
    const float w = bounds.w - 2.0f;
    const float h = bounds.h - 2.0f;
    if (AM_Colour* colour = getColour(kValueColour); colour && range > 0.0f)
    {
        AM_Rect bar{bounds.x + 1.0f, bounds.y + 1.0f, w, h};
        // A light fills the whole inner area; its state shows in the alpha, not in the length.
        if (runningLight)
        {
            context->setColour(colour->getRed(), colour->getGreen(), colour->getBlue(),
                               colour->getAlpha() * t);
        }
        else if (barFromMinimum)
        {
            context->setPaint(colour);
            if (vertical)
            {
                // Vertical bars grow upwards, so the top moves down by the unused part: with h 100
                // and t 0.25 the bar is 25 high and starts 75 lower.
                bar.h = t * h;
                bar.y += h - bar.h;
            }
            else
                bar.w = t * w;
        }
        else if (vertical)
        {
            context->setPaint(colour);
            bar.h = std::fabs(value / range) * h;
            // This is the height of the value zero, from which the bar grows. For -1..1 and h 100
            // it lies 50 above the bottom. A value of 0.5 is 25 high and is moved up by that
            // height below; a negative one hangs down from the line.
            bar.y = bounds.y + 1.0f + h + h * minValue / range;
            if (value > 0.0f)
                bar.y -= bar.h;
        }
        else
        {
            context->setPaint(colour);
            bar.w = std::fabs(value / range) * w;
            // The same zero line, counted from the left. Positive values extend to the right of
            // it, and negative ones are moved left by their own length.
            bar.x = bounds.x + 1.0f - w * minValue / range;
            if (value < 0.0f)
                bar.x -= bar.w;
        }
        context->fillRect(bar);
    }
    if (AM_Graphic* handle = getGraphic(kHandleGraphic))
    {
        // The handle is scaled to the control's cross size with its proportions kept, and travels
        // over the length that remains. A 20 by 10 graphic in a control 40 wide and 120 high
        // becomes 20 high and moves over 100, with t 1 at the top. A graphic without size is left
        // at the full bounds, which avoids a division by zero.
        AM_Rect at = bounds;
        const float gw = handle->getWidth();
        const float gh = handle->getHeight();
        if (vertical && gw > 0.0f)
        {
            at.h = gh * bounds.w / gw;
            at.y = bounds.y + (bounds.h - at.h) * (1.0f - t);
        }
        else if (!vertical && gh > 0.0f)
        {
            at.w = gw * bounds.h / gh;
            at.x = bounds.x + (bounds.w - at.w) * t;
        }
        handle->paintSimple(context, at, t);
    }
}

void AM_View_Meter::drawPositions(AM_Context* context)
{
    float scale = kFallbackScale;
    if (divisor >= 1)
        scale = 1.0f / static_cast<float>(divisor);
    else
        AM_STD::log("div not set - %d", divisor);
    for (int32_t k = 0; k < 8; ++k)
    {
        // The byte 255 means that this line is not in use, so fewer than eight lines can show.
        if (positions[k] == 0xFF)
            continue;
        if (AM_Colour* colour = getColour(kValueColour + k))
            context->setPaint(colour);
        // With divisor 200 a byte of 100 gives 0.5, the middle of the control. The travel below is
        // one pixel shorter than the control, so that a line at 1.0 still lies inside.
        const float b = static_cast<float>(positions[k]) * scale;
        if (vertical)
            context->fillRect(
                {bounds.x, bounds.y + (1.0f - b) * (bounds.h - 1.0f), bounds.w, 1.0f});
        else
            context->fillRect({bounds.x + b * (bounds.w - 1.0f), bounds.y, 1.0f, bounds.h});
    }
}

void AM_View_Meter::drawSurround(AM_Context* context)
{
    AM_Graphic* graphic = getGraphic(kValueGraphic);
    if (!graphic)
        return;
    // Eight columns and two rows. The width is rounded up and the height down to whole pixels: 100
    // wide gives cells of 13, and 25 high gives cells of 12.
    const auto cellW = static_cast<float>(static_cast<int32_t>((bounds.w + 7.0f) * 0.125f));
    const auto cellH = static_cast<float>(static_cast<int32_t>(bounds.h * 0.5f));
    for (int32_t i = 0; i < 8; ++i)
    {
        const float x = bounds.x + static_cast<float>(i) * cellW;
        // Each byte holds two levels of 0 to 15, the high half for the upper row and the low half
        // for the lower. The byte 0xA5 shows 10/15 above and 5/15 below.
        graphic->paintSimple(context, {x, bounds.y, cellW, cellH},
                             static_cast<float>(positions[i] >> 4) / 15.0f);
        graphic->paintSimple(context, {x, bounds.y + cellH, cellW, cellH},
                             static_cast<float>(positions[i] & 15) / 15.0f);
    }
}

void AM_View_Meter::draw(AM_Context* context)
{
    if (!context)
        return;
    // A value set on the port that is not a number shows as the bottom
    // too, as the poll takes it.
    value =
        std::isnan(value) || value < minValue ? minValue : (value > maxValue ? maxValue : value);
    // An empty range shows nothing rather than dividing by zero.
    const float range = maxValue - minValue;
    float t = range > 0.0f ? (value - minValue) / range : 0.0f;
    t = t > 1.0f ? 1.0f : t;
    // The plate comes first because the level, the position lines and the grid are painted over
    // it, in that order. A meter with no connected port shows the plate alone.
    paintPlate(context, getGraphic(kBackgroundGraphic), getColour(kBackground), getColour(kBorder),
               1.0f);
    if (getParamInfo(kValuePort))
        drawLevel(context, t);
    if (getParamInfo(kMultiMeterPort))
        drawPositions(context);
    if (getParamInfo(kSurroundPort))
        drawSurround(context);
}
