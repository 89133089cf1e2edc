// The multi XY pad: handle states and focus, the drawing order and hit
// test, drags with their value hint, the wheel's focus walk and the
// drawing. The context menu and the command block are in
// AM_View_MultiXYMenu.cpp.
#include "AM_View/Controls/AM_View_MultiXY.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/AM_View_Property.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Every handle is a pair of X and Y ports with an optional state port, and one more port names the
// focused handle. Those ports are the source of truth: handleState and handlePosition read them
// anew for drawing and hit testing, so changes from outside show without a copy to keep in step.
// Drags, wheel steps and double clicks write back through focus and setHandle, and setHandle also
// updates the shared value hint. A drag computes from values stored at the press and holds both
// axis ports until the release.
const uint32_t kIntegerType[] = {AM_ParamType::kInteger};
const uint32_t kFloatType[] = {AM_ParamType::kFloat};
const uint32_t kBlockType[] = {AM_ParamType::kDataBlock};

// Holds the names and types of ports, colours and graphics. Handles are numbered from 1 in the
// names but from 0 in the code, and the first two graphics are backgrounds, so handle h has its
// graphic at h + 2.
struct PortTable
{
    AM_ViewPortDefinition ports[AM_View_MultiXY::kPortCount] = {};
    AM_SlotName colours[AM_View_MultiXY::kHandles] = {};
    AM_SlotName graphics[AM_View_MultiXY::kHandles + 2] = {};

    PortTable()
    {
        const auto define = [this](int32_t i, const uint32_t* types)
        {
            ports[i].index = static_cast<uint32_t>(i);
            ports[i].typeCount = 1;
            ports[i].types = types;
        };
        AM_STD::sprintv(ports[0].name, "%s", "FocusedXY");
        define(0, kIntegerType);
        for (int32_t h = 0; h < AM_View_MultiXY::kHandles; ++h)
        {
            const int32_t s = AM_View_MultiXY::statePort(h);
            const int32_t x = AM_View_MultiXY::xPort(h);
            const int32_t y = AM_View_MultiXY::yPort(h);
            AM_STD::sprintv(ports[s].name, "XY %d State", h + 1);
            AM_STD::sprintv(ports[x].name, "XY %d X", h + 1);
            AM_STD::sprintv(ports[y].name, "XY %d Y", h + 1);
            define(s, kIntegerType);
            define(x, kFloatType);
            define(y, kFloatType);
            AM_STD::sprintv(colours[h], "XY %d Colour", h + 1);
            AM_STD::sprintv(graphics[h + 2], "XY %d Handle", h + 1);
        }
        AM_STD::sprintv(ports[AM_View_MultiXY::kMenuPort].name, "%s", "Context Menu");
        AM_STD::sprintv(ports[AM_View_MultiXY::kCommandPort].name, "%s", "Command");
        define(AM_View_MultiXY::kMenuPort, kBlockType);
        define(AM_View_MultiXY::kCommandPort, kBlockType);
        AM_STD::sprintv(graphics[0], "%s", "Background");
        AM_STD::sprintv(graphics[1], "%s", "Background Focused");
    }
};

const PortTable& table()
{
    // Built on the first call and then shared by the pads; it lives until the program ends, so
    // pointers into it stay valid.
    static const PortTable made;
    return made;
}

constexpr uint32_t kContextMenuFlag = 2;
constexpr uint32_t kShift = 1;

float roundAway(float v)
{
    return std::round(v); // halves away from zero
}

} // namespace

AM_View_MultiXY::AM_View_MultiXY(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MultiXY", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    const PortTable& t = table();
    setupColoursAndGraphics(0, kPortCount, t.ports, 0, nullptr, kHandles, t.colours, kHandles + 2,
                            t.graphics, true);
    setWheelDriven(true);
}

AM_ViewControl* AM_View_MultiXY::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MultiXY(viewMan, rect);
}

// Returns false and leaves out untouched if the port has no parameter, holds a data block or has
// no value. Callers rely on this by presetting out with their default. Integer ports are read as
// floats as well.
bool AM_View_MultiXY::readPort(int32_t port, float& out)
{
    const ParamInfo* info = getParamInfo(port);
    const auto* v = info && (info->type & 0xFF) != AM_ParamType::kDataBlock
                        ? static_cast<const float*>(getPortValuePointer(port))
                        : nullptr;
    if (!v)
        return false;
    out = *v;
    return true;
}

// A handle exists only if both its axes can be read. A state port that cannot be read counts as
// enabled, and without a readable focus port no handle counts as focused.
int32_t AM_View_MultiXY::handleState(int32_t h)
{
    float x = 0.0f;
    float y = 0.0f;
    if (h < 0 || h >= kHandles || !readPort(xPort(h), x) || !readPort(yPort(h), y))
        return kAbsent;
    float s = 1.0f;
    const bool enabled = !(readPort(statePort(h), s) && s == 0.0f);
    float f = 0.0f;
    const bool isFocused = readPort(kFocusPort, f) && roundAway(f) == static_cast<float>(h);
    if (allowDisable)
        return !enabled ? kDisabled : (isFocused ? kFocused : kNormal);
    // With allowDisable off, a state of 0 does not disable the handle but gives it the focused
    // state.
    return !enabled || isFocused ? kFocused : kNormal;
}

// Refreshes the stored focus from the port and falls back to the last known one. Negative values
// become 0, but there is no upper limit, so callers must cope with a number beyond the handles.
int32_t AM_View_MultiXY::focusedHandle()
{
    float f = 0.0f;
    if (readPort(kFocusPort, f))
        focused = static_cast<uint32_t>(std::max(0.0f, roundAway(f)));
    return static_cast<int32_t>(focused);
}

void AM_View_MultiXY::focus(int32_t h)
{
    focused = static_cast<uint32_t>(h);
    // A focus the port holds already is not sent again: the host would take
    // the write for an edit of the focus and, in a touch mode, write its
    // automation though nothing changed.
    float present = 0.0f;
    const auto v = static_cast<float>(h);
    if (getParamInfo(kFocusPort) && !(readPort(kFocusPort, present) && roundAway(present) == v))
        changeParameterValue(kFocusPort, &v);
}

// Moves the focus only if exactly one handle is present; disabled ones count as present.
void AM_View_MultiXY::focusSingleHandle()
{
    int32_t present = -1;
    int32_t count = 0;
    for (int32_t h = 0; h < kHandles; ++h)
        if (handleState(h) != kAbsent)
        {
            present = h;
            ++count;
        }
    if (count == 1)
        focus(present);
}

// Lists the present handles from bottom to top, by rising state value. Among equals the higher
// number comes first, so handle 0 lies over handle 1.
std::vector<int32_t> AM_View_MultiXY::drawingOrder()
{
    float f = -1.0f;
    const bool named = readPort(kFocusPort, f);
    std::vector<std::pair<int32_t, int32_t>> order; // state, handle
    for (int32_t h = 0; h < kHandles; ++h)
    {
        int32_t s = handleState(h);
        if (s == kAbsent)
            continue;
        // The handle named by the port is ranked as focused even when it is disabled.
        if (named && roundAway(f) == static_cast<float>(h))
            s = kFocused;
        order.emplace_back(s, h);
    }
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b)
              { return a.first != b.first ? a.first < b.first : a.second > b.second; });
    std::vector<int32_t> handles;
    handles.reserve(order.size());
    for (const auto& entry : order)
        handles.push_back(entry.second);
    return handles;
}

// An axis without a parameter is given the range 0 to 1 and the default 0.
void AM_View_MultiXY::axisRange(int32_t port, float& minimum, float& maximum, float& fallback)
{
    const ParamInfo* info = getParamInfo(port);
    minimum = info ? info->minValue : 0.0f;
    maximum = info ? info->maxValue : 1.0f;
    fallback = info ? info->defaultValue : 0.0f;
}

// Gives the handle's centre relative to the pad's corner, not in view coordinates; callers add
// bounds.x and bounds.y. For a range of -50 to 50, a value of 25 is 0.75 of the way, and on a pad
// 200 wide with o = 10 that is 0.75 * 180 + 10 = 145. Y is turned over so that larger values lie
// higher.
AM_Point AM_View_MultiXY::handlePosition(int32_t h)
{
    float x = 0.0f;
    float y = 0.0f;
    readPort(xPort(h), x);
    readPort(yPort(h), y);
    float x0 = 0.0f, x1 = 1.0f, y0 = 0.0f, y1 = 1.0f, unused = 0.0f;
    axisRange(xPort(h), x0, x1, unused);
    axisRange(yPort(h), y0, y1, unused);
    const float o = handleRadius + borderOffset;
    // A range whose limits are equal would divide by zero; the handle then sits at the low end.
    const float xn = x1 != x0 ? (x - x0) / (x1 - x0) : 0.0f;
    const float yn = y1 != y0 ? (y - y0) / (y1 - y0) : 0.0f;
    // A pad narrower than its handles leaves them no travel, not one
    // against the values.
    return {xn * std::max(0.0f, bounds.w - 2.0f * o) + o,
            (1.0f - yn) * std::max(0.0f, bounds.h - 2.0f * o) + o};
}

// Goes through the drawing order backwards, so where handles overlap the one seen on top is hit.
int32_t AM_View_MultiXY::hitTest(const AM_Point& point)
{
    const std::vector<int32_t> order = drawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
    {
        const AM_Point c = handlePosition(*it);
        const float dx = point.x - (bounds.x + c.x);
        const float dy = point.y - (bounds.y + c.y);
        if (std::sqrt(dx * dx + dy * dy) < handleRadius)
            return *it;
    }
    return -1;
}

// Writes a sign and at least two digits before the point: 3.5 and -12 give +03.5/-12.0. The sign
// is written apart and the size taken by fabs, as the zero padding would otherwise count the minus
// sign in its width.
void AM_View_MultiXY::formatHint(float x, float y, char* text, size_t bytes)
{
    if (!text || bytes == 0)
        return;
    const auto written =
        fmt::format_to_n(text, bytes - 1, "{}{:04.1f}/{}{:04.1f}", x < 0.0f ? "-" : "+",
                         std::fabs(x), y < 0.0f ? "-" : "+", std::fabs(y));
    *written.out = 0;
}

// Clamps, rounds and writes both axes, then shows them in the hint.
void AM_View_MultiXY::setHandle(int32_t h, float x, float y)
{
    float x0 = 0.0f, x1 = 1.0f, y0 = 0.0f, y1 = 1.0f, unused = 0.0f;
    axisRange(xPort(h), x0, x1, unused);
    axisRange(yPort(h), y0, y1, unused);
    // Values go to whole numbers, or to hundredths in a fine drag: 12.347 becomes 12 or 12.35. The
    // test on handleDragging is needed because fine keeps its value after a drag and would
    // otherwise affect a double click.
    const float q = handleDragging && fine ? 100.0f : 1.0f;
    // The limits are put in order first, since std::clamp needs low before high and a range may
    // run downwards.
    x = roundAway(q * std::clamp(x, std::min(x0, x1), std::max(x0, x1))) / q;
    y = roundAway(q * std::clamp(y, std::min(y0, y1), std::max(y0, y1))) / q;
    changeParameterValue(xPort(h), &x);
    changeParameterValue(yPort(h), &y);
    showHint(h, x, y);
}

void AM_View_MultiXY::showHint(int32_t h, float x, float y)
{
    AM_ViewMan* viewMan = getViewMan();
    if (AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr)
    {
        hint->module = nullptr;
        // The owner, the empty module and the name together are what hintShowsHandle checks, so a
        // change here must be made there too.
        hint->owner = this;
        AM_STD::sprintvN(hint->longName, sizeof hint->longName, "X/Y%d", h + 1);
        formatHint(x, y, hint->valueText, sizeof hint->valueText);
        viewMan->setValueHintShown(0, true);
    }
}

bool AM_View_MultiXY::hintShowsHandle(int32_t h)
{
    AM_ViewMan* viewMan = getViewMan();
    const AM_ValueHint* hint = viewMan ? viewMan->getValueHint(0) : nullptr;
    if (!hint || !hint->shown || hint->owner != this || hint->module)
        return false;
    // Same size and format as in showHint, so a name that was cut still compares equal.
    char name[sizeof hint->longName];
    AM_STD::sprintvN(name, sizeof name, "X/Y%d", h + 1);
    return std::strncmp(hint->longName, name, sizeof name) == 0;
}

void AM_View_MultiXY::setParameterValue(int32_t i, const void* value)
{
    AM_ViewControl::setParameterValue(i, value);
    // The header showing a handle follows its X and Y when the host's
    // automation, the engine or an undo moves them, not only the drag.
    const int32_t h = (i - xPort(0)) / 2;
    const ParamInfo* info = getParamInfo(i);
    if (!value || i < xPort(0) || i > yPort(kHandles - 1) || !info ||
        (info->type & 0xFF) == AM_ParamType::kDataBlock || !hintShowsHandle(h))
        return;
    float x = 0.0f;
    float y = 0.0f;
    readPort(xPort(h), x);
    readPort(yPort(h), y);
    (i == xPort(h) ? x : y) = *static_cast<const float*>(value);
    showHint(h, x, y);
}

// A handle answers with its X port, and empty ground with the focus port.
int32_t AM_View_MultiXY::portAtPoint(const AM_Point& point)
{
    const int32_t h = hitTest(point);
    return h >= 0 ? xPort(h) : kFocusPort;
}

bool AM_View_MultiXY::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A drag whose release never came ends its gesture first.
    gestures.release(*this);
    if ((modifiers & kContextMenuFlag) != 0)
    {
        focusSingleHandle();
        return showContextMenu(point, modifiers);
    }
    const int32_t h = hitTest(point);
    // A press on a disabled handle matches neither branch: it is consumed without moving the focus
    // or starting a drag.
    if (h >= 0 && handleState(h) != kDisabled)
    {
        focus(h);
        fine = (modifiers & kShift) != 0 ? 1 : 0;
        dragHandle = h;
        // Position, pointer and values are stored together; mouseDrag works from these and not
        // from the last event, so rounding errors do not build up.
        positionAtPress = handlePosition(h);
        pressPoint = point;
        readPort(xPort(h), xAtPress);
        readPort(yPort(h), yAtPress);
        handleDragging = 1;
        gestures.hold(*this, {xPort(h), yPort(h)});
    }
    else if (h < 0)
    {
        focusSingleHandle();
    }
    invalidate();
    return true;
}

void AM_View_MultiXY::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!handleDragging || dragHandle < 0)
        return;
    if (fine)
    {
        // Fine dragging gives 0.01 per unit of travel whatever the axis range, which matches the
        // hundredths setHandle rounds to. Y is subtracted because the pointer's y grows downwards.
        setHandle(dragHandle, xAtPress + (point.x - pressPoint.x) * 0.01f,
                  yAtPress - (point.y - pressPoint.y) * 0.01f);
    }
    else
    {
        float x0 = 0.0f, x1 = 1.0f, y0 = 0.0f, y1 = 1.0f, unused = 0.0f;
        axisRange(xPort(dragHandle), x0, x1, unused);
        axisRange(yPort(dragHandle), y0, y1, unused);
        const float o = handleRadius + borderOffset;
        const float w = bounds.w - 2.0f * o;
        const float hgt = bounds.h - 2.0f * o;
        // An axis the handles have no room to travel (a pad no wider or
        // taller than they are) keeps its value: the division would send
        // the maximum, or a value that moves against the pointer.
        float x = xAtPress;
        float y = yAtPress;
        // Reverses handlePosition and keeps the pointer's offset from the centre. With the pad at
        // x = 100, w = 180, o = 10, a handle at 145 pressed at 247 and dragged to 265 gives 265 -
        // 102 - 10 = 153, which is 0.85 of the way, or 35 in a range of -50 to 50.
        if (w > 0.0f)
            x = x0 + (point.x - (pressPoint.x - positionAtPress.x) - o) / w * (x1 - x0);
        if (hgt > 0.0f)
            y = y0 + (1.0f - (point.y - (pressPoint.y - positionAtPress.y) - o) / hgt) * (y1 - y0);
        setHandle(dragHandle, x, y);
    }
    invalidate();
}

void AM_View_MultiXY::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    // The release point is applied first, while the drag is still on and the ports are held. So
    // even a click without motion writes both axes, rounded.
    mouseDrag(point, modifiers);
    handleDragging = 0;
    gestures.release(*this);
}

void AM_View_MultiXY::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // In the skin editor presses edit the skin: no reset, no new focus.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    const int32_t h = hitTest(point);
    if (h < 0 || handleState(h) == kDisabled)
        return;
    // The focus and the handle's values are recorded, so that the view
    // manager's close of the double click makes the reset one undo step
    // that gives back the focus too.
    recordParameterUndo(getParamInfo(kFocusPort));
    recordParameterUndo(getParamInfo(xPort(h)));
    recordParameterUndo(getParamInfo(yPort(h)));
    focus(h);
    float unused0 = 0.0f, unused1 = 0.0f, x = 0.0f, y = 0.0f;
    axisRange(xPort(h), unused0, unused1, x);
    axisRange(yPort(h), unused0, unused1, y);
    setHandle(h, x, y);
}

void AM_View_MultiXY::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    // The remainder brings a focus number beyond the last handle back into range.
    const int32_t f = focusedHandle() % kHandles;
    // A delta of 0 counts as a step down.
    const int32_t step = delta < 1 ? -1 : 1;
    // Adding kHandles keeps the remainder from going negative: from handle 0 a step down leads to
    // the last handle. The walk passes over handles that are absent, disabled or focused and ends
    // without a change when it is back at f.
    for (int32_t h = (f + step + kHandles) % kHandles; h != f; h = (h + step + kHandles) % kHandles)
        if (handleState(h) == kNormal)
        {
            focus(h);
            invalidate();
            return;
        }
}

void AM_View_MultiXY::draw(AM_Context* context)
{
    if (!context)
        return;
    AM_Graphic* focusedBackground = getGraphic(1);
    // A focus number beyond the handles gives the absent state here, so the plain background is
    // used.
    if (focusedBackground && handleState(focusedHandle()) == kFocused)
        focusedBackground->paintSimple(context, bounds, 1.0f);
    else if (AM_Graphic* background = getGraphic(0))
        background->paintSimple(context, bounds, 1.0f);
    // Paint for handles with neither a graphic nor a colour. It is declared outside the loop
    // because setPaint is given its address.
    AM_Colour fallback;
    fallback.red = 254.0f / 255.0f;
    fallback.green = 127.0f / 255.0f;
    fallback.blue = 156.0f / 255.0f;
    fallback.alpha = 1.0f;
    const float r = handleRadius;
    for (int32_t h : drawingOrder())
    {
        const AM_Point c = handlePosition(h);
        const AM_Point centre{bounds.x + c.x, bounds.y + c.y};
        if (AM_Graphic* handle = getGraphic(2 + h))
        {
            // One graphic holds the looks of the three states; the state picks the position in it.
            static constexpr float kFrames[] = {0.0f, 0.5f, 1.0f};
            const int32_t s = std::clamp(handleState(h), 0, 2);
            handle->paintSimple(context, {centre.x - r, centre.y - r, 2.0f * r, 2.0f * r},
                                kFrames[s]);
            continue;
        }
        AM_Colour* colour = getColour(h);
        context->setPaint(colour ? colour : &fallback);
        context->fillCircle(centre, r);
    }
}

// Appends to what the base class wrote, so d needs room for three more entries. The entries point
// straight at the members.
int32_t AM_View_MultiXY::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n++] = {kFloat, "Handle Radius", nullptr, &handleRadius, 2, 100, 10, 1};
    d[n++] = {kFloat, "Border Offset", nullptr, &borderOffset, 0, 100, 0, 1};
    d[n++] = {kYesNo, "Allow Disable", nullptr, &allowDisable, 0, 1, 0, 1};
    return n;
}
