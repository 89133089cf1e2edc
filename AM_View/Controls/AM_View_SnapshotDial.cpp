// The snapshot dial: ports, the ring geometry, selecting and turning,
// input and drawing. The menus, the scrap book and the skin properties are
// in AM_View_SnapshotDialMenus.cpp.
#include "AM_View/Controls/AM_View_SnapshotDial.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>

namespace
{

const uint32_t kFloatType[] = {AM_ParamType::kFloat};
const uint32_t kMeterType[] = {AM_ParamType::kMeter};
const AM_ViewPortDefinition kDialPorts[] = {{0, "SnapshotDial Value", 1, kFloatType},
                                            {1, "Snapshot Meter", 1, kMeterType}};
const AM_SlotName kDialColours[] = {"Background", "Border", "Value"};
const AM_SlotName kDialGraphics[] = {
    "SnapshotDialBackground", "SnapshotDialValue", "SelectCirc", "DialCirc",
    "DialHighlite",           "DialDownlite",      "DialMeter"};
// The numbers are positions in kDialGraphics, so the two must change together.
enum Graphic : int32_t
{
    kBackground = 0,
    kSelectCirc = 2,
    kDialCirc = 3,
    kHighlite = 4,
    kDownlite = 5,
    kMeter = 6,
};
constexpr uint32_t kContextMenuFlag = 2;
constexpr uint32_t kShift = 1;
constexpr float kPi = 3.14159265358979323846f;
// Points farther from the centre than this share of half the width belong to the ring; those
// nearer turn the dial.
constexpr float kRingShare = 0.65f;
constexpr float kMeterThreshold = 0.01f;

} // namespace

AM_View_SnapshotDial::AM_View_SnapshotDial(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    // A negative entry marks an unused slot, which selectSnapshot skips.
    std::fill(std::begin(parameters), std::end(parameters), -1);
    std::fill(std::begin(aliases), std::end(aliases), -1);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "SnapshotDial", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The counts passed here, 2 ports, 3 colours and 7 graphics, must match the lengths of the
    // tables above.
    setupColoursAndGraphics(0, 2, kDialPorts, 0, nullptr, 3, kDialColours, 7, kDialGraphics, true);
    // A run of wheel notches is one gesture and one undo step, as on a knob:
    // the record the wheel keeps open is closed when the run ends.
    setWheelDriven(true);
}

AM_ViewControl* AM_View_SnapshotDial::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_SnapshotDial(viewMan, rect);
}

// The number of snapshots is the maximum of the connected value parameter. A null parameter or one
// of a type the port does not accept leaves the count as it was.
void AM_View_SnapshotDial::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    if (i == kValuePort && parameter && definition && definition->accepts(parameter->type))
        count = parameter->maxValue;
    AM_ViewControl::connectParameterPort(i, parameter);
}

const void* AM_View_SnapshotDial::getPortValuePointer(int32_t i)
{
    if (i == kValuePort)
        return &dialValue;
    if (i == kMeterPort)
        return &meterValue;
    return AM_ViewControl::getPortValuePointer(i);
}

// A null value changes neither field but is still passed on to the base class.
void AM_View_SnapshotDial::setParameterValue(int32_t i, const void* value)
{
    if (value)
        (i == kValuePort ? dialValue : meterValue) = *static_cast<const float*>(value);
    AM_ViewControl::setParameterValue(i, value);
}

// The alias is the parameter's counterpart in snapshot 1, and the distance between the two is the
// stride for further snapshots. With parameter 10 and alias 14, snapshot 3 gives 10 + 4 * 3 = 22.
// A result of 0 stands for no parameter.
int32_t AM_View_SnapshotDial::aliasedParameter(int32_t j, int32_t s)
{
    if (j < 0 || j >= kMaxParameters || parameters[j] < 1)
        return 0;
    return parameters[j] + (aliases[j] - parameters[j]) * s;
}

// The distance is measured against half the width in both directions, and there is no outer limit,
// so the corners count as ring too. For a width of 100 the ring starts beyond 32.5 pixels from the
// centre.
bool AM_View_SnapshotDial::onRing(const AM_Point& point) const
{
    const float half = bounds.w * 0.5f;
    const float dx = point.x - (bounds.x + half);
    const float dy = point.y - (bounds.y + bounds.h * 0.5f);
    return half > 0.0f && std::sqrt(dx * dx + dy * dy) / half > kRingShare;
}

int32_t AM_View_SnapshotDial::wholeCount() const
{
    return count > 0.0f ? static_cast<int32_t>(std::floor(count + 0.5f)) : 8;
}

// Returns the segment under the point, counted clockwise from the top, or -1 off the ring.
int32_t AM_View_SnapshotDial::ringIndex(const AM_Point& point) const
{
    if (!onRing(point))
        return -1;
    const float n = count > 0.0f ? count : 8.0f;
    const float cx = bounds.x + bounds.w * 0.5f;
    const float cy = bounds.y + bounds.h * 0.5f;
    // Adding half a segment centres segment 0 on the top instead of starting it there. With 8
    // snapshots a point at the far right gives 0.25 + 0.0625 turns, times 8 is 2.5, hence index 2.
    // The very top gives 8.5, which the remainder below brings back to 0.
    const float turns = (std::atan2(cx - point.x, point.y - cy) + kPi) * 0.5f / kPi + 0.5f / n;
    const auto index = static_cast<int32_t>(turns * n);
    const auto whole = static_cast<int32_t>(n);
    // A count below 1 truncates to zero, and the check avoids a division by it.
    return whole > 0 ? index % whole : 0;
}

// Sends one rebase message for each parameter in use, carrying the distance from the parameter to
// its counterpart in snapshot s. Snapshot 0 sends a distance of 0, which leads back to the
// parameter itself. Negative distances are skipped because the offset is unsigned.
void AM_View_SnapshotDial::selectSnapshot(int32_t s)
{
    snapshot = static_cast<uint32_t>(s);
    for (int32_t j = 0; j < parameterCount && j < kMaxParameters; ++j)
    {
        if (parameters[j] < 0)
            continue;
        const int32_t d = (aliases[j] - parameters[j]) * s;
        if (d < 0)
            continue;
        auto offset = static_cast<uint32_t>(d);
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kRebase,
                    static_cast<uint32_t>(parameters[j]), &offset);
    }
}

// Moves the dial by step, in units of which kUnitsPerTurn make a full circle. The value is
// converted to these units, wrapped into one turn and converted back to a snapshot position, which
// may lie between two snapshots.
void AM_View_SnapshotDial::turn(float step)
{
    float n = count;
    if (n == 0.0f)
    {
        AM_STD::log("numSnapSots == 0");
        n = 8.0f;
    }
    float pos = kUnitsPerTurn / n * dialValue + step;
    while (pos < 0.0f)
        pos += kUnitsPerTurn;
    while (pos > kUnitsPerTurn)
        pos -= kUnitsPerTurn;
    const float v = pos / kUnitsPerTurn * n;
    if (autoSelect)
    {
        const auto whole = static_cast<int32_t>(n);
        // Rounding can reach the count itself: with 8 snapshots 7.6 rounds to 8, and the remainder
        // makes that snapshot 0.
        const int32_t s = whole > 0 ? static_cast<int32_t>(std::lround(v)) % whole : 0;
        // Parameters are rebased only when the nearest snapshot changes, not at each small
        // movement.
        if (s != static_cast<int32_t>(snapshot))
            selectSnapshot(s);
    }
    changeParameterValue(kValuePort, &v);
}

// The ring and the centre behave differently. A plain press on the ring selects a snapshot and
// leaves the dial value alone; in the centre it starts a turn. With the menu modifier each area
// opens its own menu.
bool AM_View_SnapshotDial::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    const bool menu = (modifiers & kContextMenuFlag) != 0;
    // Remembered so that moves and the release belonging to a menu press do not turn the dial.
    menuPress = menu ? 1 : 0;
    const int32_t index = ringIndex(point);
    if (index < 0)
    {
        if (!menu)
        {
            lastY = point.y;
            sendParameterValue(kValuePort, &dialValue);
            return true;
        }
        AM_ViewMan* viewMan = getViewMan();
        if (!viewMan)
            return false;
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        viewMan->addMenuItem(0, AM_menuCommand(kAutoSelect, AM_EditMenuCmd_ControlSpecific),
                             "AutoSelect", this, 0x20000u | (autoSelect ? 0x40000u : 0u), 0);
        collectPortParams(0);
        buildAssignMenu(0);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    if (menu)
    {
        showRingMenu(point, index);
        return true;
    }
    // Pressing the snapshot already selected sends no messages again.
    if (index != static_cast<int32_t>(snapshot))
    {
        selectSnapshot(index);
        invalidate();
    }
    return false;
}

void AM_View_SnapshotDial::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (menuPress)
        return;
    const float step = lastY - point.y;
    // The reference moves along with the pointer because turn adds to the current dial value; a
    // distance measured from the press would be added repeatedly.
    lastY = point.y;
    turn(step);
}

void AM_View_SnapshotDial::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The release applies the last bit of movement. menuPress is cleared only afterwards, or the
    // release of a menu press would turn the dial from an outdated lastY.
    mouseDrag(point, modifiers);
    menuPress = 0;
}

void AM_View_SnapshotDial::mouseWheel(int32_t delta, uint32_t modifiers)
{
    recordParameterUndo(getParamInfo(kValuePort), true);
    const float n = count > 0.0f ? count : 8.0f;
    // Dividing the turn by the count makes a delta of 1 advance exactly one snapshot. With Shift
    // the delta is taken directly as units of the turn.
    turn((modifiers & kShift) != 0 ? static_cast<float>(delta)
                                   : static_cast<float>(delta) * kUnitsPerTurn / n);
}

// On the ring the dial value jumps to the segment under the pointer; in the centre the value stays
// as it is.
void AM_View_SnapshotDial::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // In the skin editor presses edit the skin: the dial does not jump.
    if ((state & AM_ControlState::kEditMode) != 0)
        return;
    recordParameterUndo(getParamInfo(kValuePort));
    const int32_t index = ringIndex(point);
    if (index >= 0)
    {
        const auto v = static_cast<float>(index);
        changeParameterValue(kValuePort, &v);
    }
}

// Polls the meter's value from the view interface. The comparison is with the last value taken
// over, not the last one read, so a slow drift still shows: from 0.500, a reading of 0.505 is
// ignored and 0.511 is accepted.
void AM_View_SnapshotDial::timer()
{
    const ParamInfo* meter = getParamInfo(kMeterPort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!meter || !face)
        return;
    const auto* v =
        static_cast<const float*>(face->getValuePointer(static_cast<int32_t>(meter->ParamID)));
    if (v && std::fabs(*v - meterValue) > kMeterThreshold)
        setParameterValue(kMeterPort, v);
}

// Paints from back to front, so the dial itself lies on top of the ring and the meter. Each ring
// graphic is painted once per snapshot, with its position passed as a share of the turn.
void AM_View_SnapshotDial::draw(AM_Context* context)
{
    if (!context)
        return;
    const float n = count > 0.0f ? count : 8.0f;
    const auto whole = static_cast<int32_t>(n);
    if (AM_Graphic* background = getGraphic(kBackground))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(0))
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(1))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
    if (AM_Graphic* select = getGraphic(kSelectCirc))
        for (int32_t i = 0; i < whole; ++i)
            select->paintSimple(context, bounds, static_cast<float>(i) / n);
    // The selected snapshot is left out here and is shown by the downlite graphic further on.
    if (AM_Graphic* highlite = getGraphic(kHighlite))
        for (int32_t i = 0; i < whole; ++i)
            if (i != static_cast<int32_t>(snapshot))
                highlite->paintSimple(context, bounds, static_cast<float>(i) / n);
    if (AM_Graphic* meter = getGraphic(kMeter))
        meter->paintSimple(context, bounds, meterValue / n);
    // This graphic runs over n - 1, so the last snapshot gives the full 1: with 8 snapshots,
    // number 7 yields 7 / 7, where the ring graphics use 7 / 8. A single snapshot would divide by
    // zero and gets 0.
    if (AM_Graphic* downlite = getGraphic(kDownlite))
        downlite->paintSimple(context, bounds,
                              n > 1.0f ? static_cast<float>(snapshot) / (n - 1.0f) : 0.0f);
    if (AM_Graphic* dial = getGraphic(kDialCirc))
        dial->paintSimple(context, bounds, dialValue / n);
}
