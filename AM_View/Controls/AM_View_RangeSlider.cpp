// The range slider: clients, the interval with its ranges, the handles'
// geometry, press, drag, wheel, double click and the automatic slide, the
// zoom and scroll ports, the menu and script lines, and the drawing.
#include "AM_View/Controls/AM_View_RangeSlider.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <cstring>

namespace
{

const uint32_t kFloatType[] = {AM_ParamType::kFloat};
const AM_ViewPortDefinition kSliderPorts[] = {{0, "Min Value", 1, kFloatType},
                                              {1, "Max Value", 1, kFloatType},
                                              {2, "Zoom", 1, kFloatType},
                                              {3, "Scroll", 1, kFloatType}};
// The slot tables are passed to setupColoursAndGraphics together with literal counts (4 ports, 4
// colours, 3 graphics). A row added or removed here needs its count changed in the constructor as
// well.
const AM_SlotName kSliderColours[] = {"Background", "Border", "Value", "Bar"};
const AM_SlotName kSliderGraphics[] = {"SliderBackground", "SliderMin", "SliderMax"};
constexpr uint32_t kShift = 1;
// Share of the movable range that one unit of wheel delta covers. With a range of 0 to 100 and
// minEnd at 0, a delta of 1 moves the interval by 1, or by 0.01 with Shift.
constexpr float kWheelPercent = 0.01f;
constexpr float kFineFactor = 0.01f;
// Used in two ways by updateZoomScroll: as a share of the extent for the narrowest width, and as a
// plain amount subtracted from the extent for the widest.
constexpr float kSmallestWidth = 0.0001f;

// All four edges count as inside, so a point on a border shared by two rectangles is in both.
bool contains(const AM_Rect& r, const AM_Point& p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

} // namespace

// A client that goes away first takes itself out of its slider's list, so tellClients does not
// call a destroyed object.
iRangeSliderClient::~iRangeSliderClient()
{
    if (slider)
        slider->connectClient(this, false);
}

AM_View_RangeSlider::AM_View_RangeSlider(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "RangeSlider", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 4, kSliderPorts, 0, nullptr, 4, kSliderColours, 3, kSliderGraphics,
                            false);
    // A run of wheel notches moves the interval as one gesture of the bound
    // ports, one undo step, as a knob's run does.
    setWheelDriven(true);
}

AM_View_RangeSlider::~AM_View_RangeSlider()
{
    // A client's destructor calls back into the slider it is linked to, so the links have to end
    // before the slider does.
    clients.detachAll();
}

AM_ViewControl* AM_View_RangeSlider::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_RangeSlider(viewMan, rect);
}

// ---------------------------------------------------------------- clients

void AM_View_RangeSlider::readClientRanges(iRangeSliderClient* client)
{
    minWidth = client->getMinimumWidth();
    rangeMin = 0.0f;
    rangeMax = client->getExtent();
    maxStart = rangeMax - minWidth;
    minEnd = minWidth;
}

// Takes the ranges from the parameters, but only once both ends are bound and while no client is
// attached: a client's extent has precedence. The lower limit comes from the low end's parameter
// and the upper limit from the high end's. No minimum width applies here, so the two ends may
// meet.
void AM_View_RangeSlider::readParameterRanges()
{
    const ParamInfo* low = getParamInfo(kMinPort);
    const ParamInfo* high = getParamInfo(kMaxPort);
    if (!low || !high)
        return;
    for (const iRangeSliderClient* client : clients)
        if (client)
            return;
    minWidth = 0.0f;
    rangeMin = low->minValue;
    rangeMax = high->maxValue;
    maxStart = rangeMax;
    minEnd = rangeMin;
    localMin = getLowValue();
    localMax = getHighValue();
}

void AM_View_RangeSlider::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // The base call goes first because readParameterRanges looks both ports up again through
    // getParamInfo.
    AM_ViewControl::connectParameterPort(i, parameter);
    if (i == kMinPort || i == kMaxPort)
        readParameterRanges();
}

void AM_View_RangeSlider::setParameterValue(int32_t i, const void* value)
{
    AM_ViewControl::setParameterValue(i, value);
    // The local copies follow a bound end, since tellClients and updateZoomScroll read the copies
    // and not the ports. A value for an unbound port leaves the interval as it is.
    if (i == kMinPort && getParamInfo(kMinPort))
        localMin = getLowValue();
    else if (i == kMaxPort && getParamInfo(kMaxPort))
        localMax = getHighValue();
}

bool AM_View_RangeSlider::hasClient(const iRangeSliderClient* client) const
{
    return clients.has(client);
}

void AM_View_RangeSlider::connectClient(iRangeSliderClient* client, bool connect)
{
    if (!client)
        return;
    // Detaching first keeps a client that connects twice from holding two slots. For a disconnect
    // this is the whole job: ranges and interval stay as the last client left them.
    clients.detach(client);
    if (!connect)
        return;
    if (!clients.attach(client, &AM_View_RangeSlider::connectClient))
    {
        // With no slot free the call ends here, before the ranges and the interval are touched, so
        // the clients already attached keep theirs.
        AM_STD::log("RangeSlider %s: all %d client slots are taken, %X not attached", getName(),
                    kClientSlots, clients.hex(client));
        return;
    }
    readClientRanges(client);
    // A new client starts with its whole extent shown. Neither the bound ports nor the other
    // clients are told of this reset.
    localMin = 0.0f;
    localMax = rangeMax;
    invalidate();
}

// Returns a function that puts back the client's links and the slider's numbers as they are now.
// It captures this, so it may run only while the slider exists.
std::function<void()> AM_View_RangeSlider::linksOf(iRangeSliderClient* client)
{
    // The ranges and the interval come from the clients attached: they go
    // back with the links.
    struct Kept
    {
        float rangeMin, rangeMax, maxStart, minEnd, minWidth, localMin, localMax;
    };
    const Kept kept{rangeMin, rangeMax, maxStart, minEnd, minWidth, localMin, localMax};
    return [this, links = clients.linksOf(client, &AM_View_RangeSlider::connectClient), kept]
    {
        // The links go first: connectClient, which is handed to them, resets the ranges and the
        // interval, and would overwrite the kept numbers if they were written earlier.
        links();
        rangeMin = kept.rangeMin;
        rangeMax = kept.rangeMax;
        maxStart = kept.maxStart;
        minEnd = kept.minEnd;
        minWidth = kept.minWidth;
        localMin = kept.localMin;
        localMax = kept.localMax;
        invalidate();
    };
}

// Sends the local copies, so localMin and localMax must be up to date before the call. The
// exception is the client that caused the change; nullptr leaves out nobody.
void AM_View_RangeSlider::tellClients(const void* except)
{
    for (iRangeSliderClient* client : clients)
        if (client && client != except)
            client->setVisibleRange(localMin, localMax);
}

// ------------------------------------------------------------------ values

float AM_View_RangeSlider::getNormalizedMin()
{
    // A bound end is normalized over its own parameter's range, not over rangeMin to rangeMax, and
    // clamped to 0 to 1. In a range of -10 to 10 the value 5 gives 15 / 20 = 0.75. An empty range
    // gives 0 instead of a division by zero.
    if (const ParamInfo* p = getParamInfo(kMinPort))
    {
        const float range = p->maxValue - p->minValue;
        const float n = range > 0.0f ? (getValue(kMinPort) - p->minValue) / range : 0.0f;
        return n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
    }
    const float range = rangeMax - rangeMin;
    return range > 0.0f ? localMin / range : 0.0f;
}

float AM_View_RangeSlider::getNormalizedMax()
{
    if (const ParamInfo* p = getParamInfo(kMaxPort))
    {
        const float range = p->maxValue - p->minValue;
        const float n = range > 0.0f ? (getValue(kMaxPort) - p->minValue) / range : 0.0f;
        return n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
    }
    const float range = rangeMax - rangeMin;
    return range > 0.0f ? localMax / range : 0.0f;
}

// A bound port has precedence over the local copy, so code that reads the ends through this getter
// and getHighValue works with and without parameters.
float AM_View_RangeSlider::getLowValue()
{
    return getParamInfo(kMinPort) ? getValue(kMinPort) : localMin;
}

float AM_View_RangeSlider::getHighValue()
{
    return getParamInfo(kMaxPort) ? getValue(kMaxPort) : localMax;
}

// Sends one value to a bound port and does nothing for an unbound one. The flag makes the override
// of changeParameterValue stop after the base call, so the callers can update both ends first and
// then tell the clients once.
void AM_View_RangeSlider::sendEnd(int32_t port, float v)
{
    if (!getParamInfo(port))
        return;
    const uint8_t outer = sendingEnd;
    sendingEnd = 1;
    changeParameterValue(port, &v);
    // The earlier value comes back rather than 0: a send nested in another one must not clear the
    // flag while the outer send is still running.
    sendingEnd = outer;
}

void AM_View_RangeSlider::changeParameterValue(int32_t i, const float* value)
{
    AM_ViewControl::changeParameterValue(i, value);
    // Past this point are only changes of an end that did not come through sendEnd. They have to
    // do for themselves what setRange and mouseDrag do after their sends. updateZoomScroll uses
    // sendEnd, so it does not lead back here.
    if (sendingEnd || !value || (i != kMinPort && i != kMaxPort))
        return;
    localMin = getLowValue();
    localMax = getHighValue();
    tellClients(nullptr);
    updateZoomScroll();
    invalidate();
}

// Picks the end whose handle was pressed last and gives the limits it may move in without crossing
// the other end. With the low end at 20, a minimum width of 5 and a range up to 100, the high end
// gets 25 to 100. With the high end at 60, the low end gets 0 to 55.
int32_t AM_View_RangeSlider::keyPort(float& minimum, float& maximum)
{
    if (keyedEnd == kMaxPort)
    {
        const float low = getLowValue() + minWidth;
        minimum = low > minEnd ? low : minEnd;
        maximum = rangeMax;
        return kMaxPort;
    }
    const float high = getHighValue() - minWidth;
    minimum = rangeMin;
    maximum = high < maxStart ? high : maxStart;
    return kMinPort;
}

// Sets both ends and tells every client but the sender. Zoom and scroll are not updated here, so
// callers that want them to follow call updateZoomScroll afterwards.
void AM_View_RangeSlider::setRange(float low, float high, const void* sender)
{
    // A sender that is an attached client may have a new extent, so its ranges are read before the
    // new interval is checked against them. The slider passes itself as the sender for its own
    // edits, and then all clients are told.
    for (iRangeSliderClient* client : clients)
        if (client && client == sender)
            readClientRanges(client);
    if (!getParamInfo(kMinPort) || !getParamInfo(kMaxPort))
    {
        // An interval pushed over an edge is moved back with the width it had before the call. In
        // a range of 0 to 100, an interval of 20 to 50 asked to go to -10 to 20 ends at 0 to 30;
        // asked to go to 80 to 110, it ends at 70 to 100.
        if (low < rangeMin)
        {
            high = localMax - localMin + rangeMin;
            low = rangeMin;
        }
        if (high > rangeMax)
        {
            low = rangeMax - localMax + localMin;
            high = rangeMax;
        }
        // What still does not fit after the shift, such as an interval wider than the range, is
        // refused and nothing changes.
        if (low < 0.0f || high > rangeMax)
            return;
        sendEnd(kMinPort, low);
        sendEnd(kMaxPort, high);
        localMin = low;
        localMax = high;
        tellClients(sender);
        invalidate();
        return;
    }
    // With both ends bound, an interval past a limit is refused as a whole instead of shifted, so
    // neither end moves alone and the width stays.
    if (low < getParamInfo(kMinPort)->minValue || high > getParamInfo(kMaxPort)->maxValue)
        return;
    sendEnd(kMinPort, low);
    sendEnd(kMaxPort, high);
    localMin = low;
    localMax = high;
    tellClients(sender);
    invalidate();
}

// Has to run before the values change, so that the step holds the old ones. Zoom and scroll belong
// to it because they move with the interval. keepOpen leaves a pending step open for the next
// notches of a wheel run.
void AM_View_RangeSlider::recordPortsUndo(bool keepOpen)
{
    for (int32_t port : {kMinPort, kMaxPort, kZoomPort, kScrollPort})
        recordParameterUndo(getParamInfo(port));
    AM_ViewMan* viewMan = getViewMan();
    if (keepOpen && viewMan && viewMan->getPendingUndo())
        viewMan->setKeepUndoOpen(true);
}

// Derives zoom and scroll from the local copies, so these must be set first. Both ports have to be
// bound. With an extent of 100 and an interval of 30 to 55, the zoom is log2(100 / 25) = 2 and the
// position is 30 / 75 = 0.4 of the scroll parameter's range.
void AM_View_RangeSlider::updateZoomScroll()
{
    const ParamInfo* scrollParameter = getParamInfo(kScrollPort);
    if (!getParamInfo(kZoomPort) || !scrollParameter)
        return;
    const float extent = rangeMax - rangeMin;
    // Written as a negation so that an extent that is not a number ends here too.
    if (!(extent > 2.0f * kSmallestWidth))
        return;
    float width = localMax - localMin;
    // The lower limit on the width bounds the zoom: at a ten-thousandth of the extent it is
    // log2(10000), about 13.3, and a zero width does not reach the division.
    const float narrowest = extent * kSmallestWidth;
    width = width < narrowest ? narrowest
                              : (width > extent - kSmallestWidth ? extent - kSmallestWidth : width);
    const float zoom = std::log2(extent / width);
    const float position = (localMin - rangeMin) / (extent - width);
    const float scroll = scrollParameter->minValue +
                         position * (scrollParameter->maxValue - scrollParameter->minValue);
    sendEnd(kZoomPort, zoom);
    sendEnd(kScrollPort, scroll);
}

// ---------------------------------------------------------------- geometry

float AM_View_RangeSlider::travelLength() const
{
    return (vertical ? bounds.h : bounds.w) - 2.0f * triangleHeight;
}

// The handles lie outside the interval and touch it. On a control 220 wide with handles of 10, the
// travel is 200: a low end at 0.25 puts this handle at 50 to 60 and the interval starts at 60; a
// high end at 0.75 puts the other handle at 160 to 170. In a vertical slider values grow upwards,
// hence 1 - n.
AM_Rect AM_View_RangeSlider::minHandleRect()
{
    const float s = triangleHeight;
    const float n = getNormalizedMin();
    const float l = travelLength();
    if (vertical)
        return {bounds.x, bounds.y + s + (1.0f - n) * l, bounds.w, s};
    return {bounds.x + n * l, bounds.y, s, bounds.h};
}

AM_Rect AM_View_RangeSlider::maxHandleRect()
{
    const float s = triangleHeight;
    const float n = getNormalizedMax();
    const float l = travelLength();
    if (vertical)
        return {bounds.x, bounds.y + (1.0f - n) * l, bounds.w, s};
    return {bounds.x + s + n * l, bounds.y, s, bounds.h};
}

// Two bound parameters can be set so that the low value is above the high one. Taking the smaller
// as the start and the absolute difference as the size keeps the rectangle's extent from turning
// negative.
AM_Rect AM_View_RangeSlider::intervalRect()
{
    const float s = triangleHeight;
    const float l = travelLength();
    const float a = getNormalizedMin();
    const float b = getNormalizedMax();
    if (vertical)
    {
        const float top = bounds.y + s + (1.0f - (a > b ? a : b)) * l;
        return {bounds.x, top, bounds.w, std::fabs(a - b) * l};
    }
    return {bounds.x + s + (a < b ? a : b) * l, bounds.y, std::fabs(a - b) * l, bounds.h};
}

// The inverse of the handle geometry, without clamping: a point over the outer handle strips gives
// a value beyond the range, and the caller has to bring it back. Without travel the result is
// rangeMin.
float AM_View_RangeSlider::valueFromPoint(const AM_Point& point) const
{
    const float l = travelLength();
    const float distance = vertical ? bounds.y + bounds.h - triangleHeight - point.y
                                    : point.x - bounds.x - triangleHeight;
    return rangeMin + (l > 0.0f ? (rangeMax - rangeMin) * distance / l : 0.0f);
}

// ------------------------------------------------------------------- input

void AM_View_RangeSlider::handleCentres(float& cMin, float& cMax)
{
    const AM_Rect low = minHandleRect();
    const AM_Rect high = maxHandleRect();
    cMin = vertical ? low.y + low.h * 0.5f : low.x + low.w * 0.5f;
    cMax = vertical ? high.y + high.h * 0.5f : high.x + high.w * 0.5f;
}

int32_t AM_View_RangeSlider::zoneAt(const AM_Point& point)
{
    const float c = alongTravel(point);
    float cMin = 0.0f;
    float cMax = 0.0f;
    handleCentres(cMin, cMax);
    // The interval is tested before the handles, so with dragMiddle set a press just inside an end
    // moves the whole interval, even within glueDistance of the handle.
    if (dragMiddle && contains(intervalRect(), point))
        return kInterval;
    // The nearer handle wins and a tie goes to the low one. Only the distance along the travel
    // counts, and a point exactly glueDistance away is already outside.
    if (std::fabs(c - cMin) <= std::fabs(c - cMax))
        return std::fabs(c - cMin) < glueDistance ? kMinHandle : kOutside;
    return std::fabs(c - cMax) < glueDistance ? kMaxHandle : kOutside;
}

// Anything but the high handle maps to the low end's port, including the interval and the space
// outside.
int32_t AM_View_RangeSlider::portAtPoint(const AM_Point& point)
{
    return zoneAt(point) == kMaxHandle ? kMaxPort : kMinPort;
}

bool AM_View_RangeSlider::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A running slide has its own gesture open on these ports. It must end before the press begins
    // a new one below.
    stopAutoSlide();
    const float c = alongTravel(point);
    float cMin = 0.0f;
    float cMax = 0.0f;
    handleCentres(cMin, cMax);
    hitZone = zoneAt(point);
    if (hitZone == kMinHandle || hitZone == kMaxHandle)
        keyedEnd = hitZone == kMaxHandle ? kMaxPort : kMinPort;
    // Zoom and scroll are held with whichever end moves, because each drag step sends them as
    // well. The end that stays put is left out.
    if (hitZone == kInterval)
        gestures.hold(*this, {kMinPort, kMaxPort, kZoomPort, kScrollPort});
    else if (hitZone == kMinHandle)
        gestures.hold(*this, {kMinPort, kZoomPort, kScrollPort});
    else if (hitZone == kMaxHandle)
        gestures.hold(*this, {kMaxPort, kZoomPort, kScrollPort});
    else
        gestures.release(*this);
    const bool inside = contains(intervalRect(), point);
    if (slidable && hitZone == kOutside)
    {
        const float width = getHighValue() - getLowValue();
        // A press beyond a handle starts a slide of one interval width towards it. Vertical
        // coordinates grow downwards while values grow upwards, so the comparisons are swapped. A
        // press between the handles with dragMiddle off is also kOutside, but starts no slide.
        if (vertical ? c > cMin : c < cMin)
            startAutoSlide(-width);
        else if (vertical ? c < cMax : c > cMax)
            startAutoSlide(width);
    }
    // Forgets the interval saved by a double click, so the next double click inside saves the
    // current one instead of going back to the old.
    if (!inside)
        fullRangeShown = 0;
    // A drag measures its whole offset from these values rather than adding up single moves, so an
    // end held at a limit leaves it only when the pointer comes back. Shift is read here once:
    // pressing it later in the drag changes nothing.
    dragStartMin = getLowValue();
    dragStartMax = getHighValue();
    dragStartX = point.x;
    dragStartY = point.y;
    fineDrag = (modifiers & kShift) != 0 ? 1 : 0;
    pressed = 1;
    return true;
}

void AM_View_RangeSlider::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    const float l = travelLength();
    if (l <= 0.0f)
        return;
    const float start = vertical ? dragStartY : dragStartX;
    // With a travel of 200 and a range of 0 to 100 with minEnd at 0, a move of 20 to the right
    // gives 100 * -20 / 200 = -10, and the sign change for horizontal sliders makes it +10. With
    // Shift it is 0.1.
    float d = (rangeMax - minEnd) * (start - alongTravel(point)) / l;
    d *= fineDrag ? kFineFactor : 1.0f;
    d = vertical ? d : -d;
    const bool moveMin = hitZone == kInterval || hitZone == kMinHandle;
    const bool moveMax = hitZone == kInterval || hitZone == kMaxHandle;
    if (d >= 0.0f)
    {
        // Moving up, the high end goes first, so that the offset is cut at the limit before the
        // low end uses it. Dragging 40 to 90 by 30 in a range up to 100 cuts the offset to 10 and
        // gives 50 to 100: the width stays 50.
        if (moveMax)
        {
            float high = dragStartMax + d;
            if (high > rangeMax)
            {
                d -= high - rangeMax;
                high = rangeMax;
            }
            sendEnd(kMaxPort, high);
            localMax = high;
        }
        if (moveMin)
        {
            // The other end as it stands now: a bound end may have been
            // moved by the host since the last drag.
            const float high = getHighValue();
            float low = dragStartMin + d;
            low = low > high - minWidth ? high - minWidth : low;
            low = low > maxStart ? maxStart : low;
            sendEnd(kMinPort, low);
            localMin = low;
        }
    }
    else
    {
        // Moving down mirrors this with the low end first: 10 to 40 dragged by -30 becomes 0 to
        // 30.
        if (moveMin)
        {
            float low = dragStartMin + d;
            if (low < rangeMin)
            {
                d += rangeMin - low;
                low = rangeMin;
            }
            sendEnd(kMinPort, low);
            localMin = low;
        }
        if (moveMax)
        {
            const float low = getLowValue();
            float high = dragStartMax + d;
            high = high < low + minWidth ? low + minWidth : high;
            high = high < minEnd ? minEnd : high;
            sendEnd(kMaxPort, high);
            localMax = high;
        }
    }
    tellClients(nullptr);
    updateZoomScroll();
    invalidate();
}

void AM_View_RangeSlider::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    // A slide started by the press goes on after the release; only its target, another press, a
    // double click or the closing editor ends it.
    pressed = 0;
    gestures.release(*this);
}

void AM_View_RangeSlider::mouseWheel(int32_t delta, uint32_t modifiers)
{
    // While a button is held, the drag works from the values stored at the press and would undo a
    // notch with its next move.
    if (pressed)
        return;
    fullRangeShown = 0;
    recordPortsUndo(true);
    float d = (rangeMax - minEnd) * static_cast<float>(delta) * kWheelPercent;
    d *= (modifiers & kShift) != 0 ? kFineFactor : 1.0f;
    setRange(getLowValue() + d, getHighValue() + d, this);
    updateZoomScroll();
}

void AM_View_RangeSlider::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    // In the skin editor the interval stays: presses there edit the skin.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    recordPortsUndo();
    // The slide started by a click is still running: the interval jumps to the clicked place
    // instead. A width of 20 centred on 95 in a range of 0 to 100 would be 85 to 105 and is
    // shifted to 80 to 100.
    if (slidable && hitZone == kOutside && isSliding())
    {
        stopAutoSlide();
        const float width = getHighValue() - getLowValue();
        const float centre = valueFromPoint(point);
        float low = centre - width * 0.5f;
        float high = centre + width * 0.5f;
        if (high > rangeMax)
        {
            low -= high - rangeMax;
            high = rangeMax;
        }
        if (low < rangeMin)
        {
            high += rangeMin - low;
            low = rangeMin;
        }
        setRange(low, high, this);
    }
    else if (contains(intervalRect(), point))
    {
        // Double clicks inside the interval switch between the full range and the interval saved
        // here. The saved ends count only while fullRangeShown is set.
        if (!fullRangeShown)
        {
            savedMin = getLowValue();
            savedMax = getHighValue();
            setRange(rangeMin, rangeMax, this);
            fullRangeShown = 1;
        }
        else
        {
            setRange(savedMin, savedMax, this);
            fullRangeShown = 0;
        }
    }
    updateZoomScroll();
}

// ---------------------------------------------------------- automatic slide

void AM_View_RangeSlider::startAutoSlide(float distance)
{
    AM_STD::log("startAutoSlide %f", static_cast<double>(distance));
    const float low = getLowValue();
    const float high = getHighValue();
    slideSpeed = distance;
    // The target is where the high end stops, limited so that the interval stays in the range. In
    // a range of 0 to 100, sliding 70 to 90 up by 20 targets 100, not 110. Sliding 10 to 30 down
    // by 20 targets 20, which puts the low end at 0.
    slideTarget = high + distance > rangeMax ? rangeMax : high + distance;
    if (low + distance < rangeMin)
        slideTarget = high + (rangeMin - low);
    slideWidth = high - low;
    slideGesture(true);
    if (!hasTimer())
        setTimer(true);
}

// Also called when nothing slides, and then leaves the gesture alone. It clears slideOwnsStep, so
// a caller that has to close the slide's undo step must read the flag first.
void AM_View_RangeSlider::stopAutoSlide()
{
    slideSpeed = 0.0f;
    slideGesture(false);
    // A slide stopped by a press or a double click leaves its step to them:
    // they close it with their own change.
    slideOwnsStep = 0;
    if (hasTimer())
        setTimer(false);
}

// No last tick will come to finish the slide, so its gesture ends here, and its undo step too if
// the slide opened it.
void AM_View_RangeSlider::editorClosing()
{
    if (!isSliding())
        return;
    const bool ownStep = slideOwnsStep != 0;
    stopAutoSlide();
    if (AM_ViewMan* viewMan = getViewMan(); ownStep && viewMan)
        viewMan->endUndo();
}

void AM_View_RangeSlider::slideGesture(bool begin)
{
    // Lets through only a change of state, so repeated stops do not send a second end for one
    // begin.
    if (begin == (slideGestureOpen != 0))
        return;
    slideGestureOpen = begin ? 1 : 0;
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return;
    for (int32_t port : {kMinPort, kMaxPort, kZoomPort, kScrollPort})
        if (const ParamInfo* parameter = getParamInfo(port))
            provider->parameterGesture(static_cast<int32_t>(parameter->ParamID), begin);
}

void AM_View_RangeSlider::autoSlideStep()
{
    if (slideSpeed == 0.0f)
        return;
    // The click that started the slide has closed its step before the
    // slide moved anything: the slide is a step of its own, from the first
    // tick to the last. Ticks while the button is still held belong to the
    // press's step, which its release closes.
    AM_ViewMan* viewMan = getViewMan();
    if (viewMan && !viewMan->getPendingUndo())
    {
        recordPortsUndo();
        slideOwnsStep = viewMan->getPendingUndo() ? 1 : 0;
    }
    float low = getLowValue() + kSlidePerTick * slideSpeed;
    float high = getHighValue() + kSlidePerTick * slideSpeed;
    // The sign of the speed decides from which side the target is reached. The last step takes the
    // target itself and the width from the start, so the interval does not overshoot.
    const bool last = slideSpeed > 0.0f ? high >= slideTarget : high <= slideTarget;
    if (last)
    {
        low = slideTarget - slideWidth;
        high = slideTarget;
    }
    setRange(low, high, this);
    updateZoomScroll();
    if (!last)
        return;
    const bool ownStep = slideOwnsStep != 0;
    stopAutoSlide();
    if (ownStep && viewMan)
        viewMan->endUndo();
}

// ------------------------------------------------------------ copies

void AM_View_RangeSlider::cloned(AM_ViewControl* copy)
{
    // Looks through the controls already in the editor for copies of the source's clients. Those
    // copied after the slider are announced through receiveMessage.
    AM_ViewControl::cloned(copy);
    auto* made = dynamic_cast<AM_View_RangeSlider*>(copy);
    if (made)
        forEachControlOfEditor([made](AM_ViewControl* control)
                               { made->takeCopyOfClient(*control); });
}

void AM_View_RangeSlider::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                         void* pointer)
{
    // The cast from a void pointer adjusts nothing, so the sender has to pass the address as an
    // AM_ViewControl pointer.
    if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopyOfClient(*static_cast<AM_ViewControl*>(pointer));
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_RangeSlider::takeCopyOfClient(AM_ViewControl& made)
{
    // Only a slider whose prototype is itself a range slider has client links to take over; for
    // any other the cast gives null and nothing happens.
    if (const auto* source = dynamic_cast<const AM_View_RangeSlider*>(getPrototype()))
        clients.takeCopy(source->clients, *this, made, &AM_View_RangeSlider::connectClient);
}
