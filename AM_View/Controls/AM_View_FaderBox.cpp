// The box of sixteen faders: one parameter per fader, set by pressing and
// dragging in its cell, and one fader highlighted by the "Hilite Step"
// parameter modulo sixteen.
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Maps a row or column of cells to parameters: port 0 selects the highlighted fader, and the ports
// from 1 on hold the faders' values. A pointer position goes through faderAt, which finds the cell
// with cellOf and a fraction along its travel; mouseDrag scales that to the parameter's range and
// sends it. The press and the release use the same path. The timer follows the highlight
// separately. The vertical flag swaps the axes throughout, and is switched by the menu, copied to
// clones and written to and read from the script.
const uint32_t kHiliteTypes[] = {AM_ParamType::kMeter, AM_ParamType::kFloat};
const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kMeta};

const AM_ViewPortDefinition* faderBoxPorts()
{
    // The table is built once, on the first call, and lives as long as the program, so the
    // returned pointer stays valid for every box.
    static const auto ports = []
    {
        std::array<AM_ViewPortDefinition, AM_View_FaderBox::kFaders + 1> list{};
        for (int32_t i = 0; i <= AM_View_FaderBox::kFaders; ++i)
        {
            AM_ViewPortDefinition& port = list[static_cast<size_t>(i)];
            port.index = static_cast<uint32_t>(i);
            if (i == 0)
                AM_STD::sprintv(port.name, "%s", "Hilite Step");
            else
                AM_STD::sprintv(port.name, "Value %d", i);
            port.typeCount = 2;
            // Both type lists have two entries, matching the typeCount set above; a list of
            // another length needs its own count.
            port.types = i == 0 ? kHiliteTypes : kValueTypes;
        }
        return list;
    }();
    return ports.data();
}

const AM_SlotName kFaderColours[] = {"Background", "Border", "Value", "Hilite"};
const AM_SlotName kFaderGraphics[] = {"SliderBackground", "SliderValue", "SliderHandle"};
constexpr uint32_t kSecondary = 2;
constexpr int32_t kVerticalItem = 1;

} // namespace

AM_View_FaderBox::AM_View_FaderBox(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "FaderBox16", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // Gives each fader an upper limit of 1 until a connected parameter supplies its own.
    maxValues.fill(1.0f);
    setupColoursAndGraphics(0, kFaders + 1, faderBoxPorts(), 0, nullptr, 4, kFaderColours, 3,
                            kFaderGraphics, true);
}

AM_ViewControl* AM_View_FaderBox::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_FaderBox(viewMan, rect);
}

void AM_View_FaderBox::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    // Port 0 has no range to keep, and fader port i lives at index i - 1. A parameter of an
    // unsuitable type leaves the stored range alone but still goes to the base class.
    if (i >= 1 && i <= kFaders && parameter && definition && definition->accepts(parameter->type))
    {
        const auto k = static_cast<size_t>(i - 1);
        minValues[k] = parameter->minValue;
        maxValues[k] = parameter->maxValue;
        defaultValues[k] = parameter->defaultValue;
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

const void* AM_View_FaderBox::getPortValuePointer(int32_t i)
{
    if (i >= 1 && i <= kFaders)
        return &values[static_cast<size_t>(i - 1)];
    return AM_ViewControl::getPortValuePointer(i);
}

void AM_View_FaderBox::setParameterValue(int32_t i, const void* value)
{
    if (i >= 1 && i <= kFaders && value)
        values[static_cast<size_t>(i - 1)] = *static_cast<const float*>(value);
    AM_ViewControl::setParameterValue(i, value);
}

AM_View_FaderBox::Cell AM_View_FaderBox::cellOf(int32_t i) const
{
    // One pixel on each side is taken off for the frame. A vertical box 162 wide with sixteen
    // faders has cells of 10 pixels, and fader 3 starts at 1.5 + 30 = 31.5 from the left edge.
    const float inner = vertical ? bounds.w - 2.0f : bounds.h - 2.0f;
    const float origin = (vertical ? bounds.x : bounds.y) + 1.0f + 0.5f;
    const float size = inner / static_cast<float>(faderCount);
    return {origin + static_cast<float>(i) * size, size};
}

int32_t AM_View_FaderBox::faderAt(const AM_Point& point, float& t) const
{
    const float along = vertical ? point.x : point.y;
    for (int32_t i = 0; i < faderCount; ++i)
    {
        const Cell cell = cellOf(i);
        // The last pixel of each cell is a gap. With cells of 10 pixels, fader 3 covers 31.5 up to
        // 40.5 and the next begins at 41.5; a point between them belongs to no fader, and t is
        // then left as the caller set it.
        if (along >= cell.start && along < cell.start + cell.size - 1.0f)
        {
            // A box no longer than its two-pixel frame has no travel: every
            // point is the fader's start, never the not-a-number a division
            // by zero would send.
            const float travel = (vertical ? bounds.h : bounds.w) - 2.0f;
            const float offset =
                vertical ? point.y - (bounds.y + 1.0f) : point.x - (bounds.x + 1.0f);
            t = 0.0f;
            // Vertical faders grow upwards, so the offset from the top is inverted: in a box 102
            // high, a point 26 below the top has offset 25 of 100 and gives 0.75. Points beyond
            // either end clamp to 0 or 1.
            if (travel != 0.0f)
                t = std::clamp(vertical ? 1.0f - offset / travel : offset / travel, 0.0f, 1.0f);
            return i;
        }
    }
    return -1;
}

bool AM_View_FaderBox::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if ((modifiers & kSecondary) != 0)
        return false;
    // The press sets the value at once, without waiting for a movement. In a gap it changes
    // nothing, yet the press is still accepted.
    mouseDrag(point, modifiers);
    return true;
}

void AM_View_FaderBox::mouseDrag(const AM_Point& point, uint32_t)
{
    float t = 0.0f;
    // The fader is looked up again for each event, so one stroke across the box sets every fader
    // it is sampled on, as when drawing a curve.
    const int32_t i = faderAt(point, t);
    if (i < 0)
        return;
    const auto k = static_cast<size_t>(i);
    // With a range of -1 to 1, a fraction of 0.75 gives 0.5. The port sent below is i + 1, since
    // port 0 is the highlight.
    const float v = minValues[k] + (maxValues[k] - minValues[k]) * t;
    if (v != values[k])
        changeParameterValue(i + 1, &v);
}

void AM_View_FaderBox::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
}

void AM_View_FaderBox::timer()
{
    if (!getParamInfo(kHilitePort))
        return;
    const float v = getValue(kHilitePort);
    // A negative step counts from the end, as the modulo of a sequencer.
    const int32_t r = ((static_cast<int32_t>(v) % faderCount) + faderCount) % faderCount;
    if (r != hiliteIndex)
    {
        hiliteIndex = r;
        // Passes on the unwrapped value, and only when the wrapped index changes: a step from 1 to
        // 17 causes no update.
        setParameterValue(kHilitePort, &v);
    }
}

bool AM_View_FaderBox::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    AM_ViewMan* viewMan = getViewMan();
    // The command built here must match the one handleMenuCommand compares with, and the check
    // mark shows the current direction.
    viewMan->addMenuItem(0, AM_menuCommand(kVerticalItem, AM_EditMenuCmd_ControlSpecific),
                         "vertical", this, AM_View_ControlMenus::checkable(vertical != 0), 0);
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_FaderBox::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                         int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entry && menuContext == AM_MenuType_EditMenu &&
        entry->command == AM_menuCommand(kVerticalItem, AM_EditMenuCmd_ControlSpecific))
    {
        // The toggle is passed as a function, so that changeSavedField carries out the change
        // itself under the field's name.
        AM_View_EditMenu::changeSavedField(*this, "vertical", vertical,
                                           [this] { vertical = vertical ? 0 : 1; });
        invalidate();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

void AM_View_FaderBox::cloned(AM_ViewControl* control)
{
    // Only the direction is carried over here; a control of another type is left alone.
    if (auto* copy = dynamic_cast<AM_View_FaderBox*>(control))
        copy->vertical = vertical;
}

void AM_View_FaderBox::outputControl(std::string* out)
{
    AM_ViewControl::outputControl(out);
    // The direction follows the base class's output, and setProperty below reads it back.
    if (out)
        appendDirectionLine(out, AM_STD::quotableText(getName()).c_str(), vertical != 0);
}

void AM_View_FaderBox::setProperty(const char* name, int32_t id, const char* text)
{
    // Any text other than "vertical" selects horizontal. The property goes on to the base class in
    // either case.
    if (name && text && std::strcmp(name, "direction") == 0)
        vertical = std::strcmp(text, "vertical") == 0 ? 1 : 0;
    AM_ViewControl::setProperty(name, id, text);
}
