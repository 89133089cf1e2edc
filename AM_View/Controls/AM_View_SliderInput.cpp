// The slider's mapping between pointer and value (absolute, relative with a
// round step per pixel, hundredths, stepped), the press with its iterative
// mode and snap points, the drag, the wheel, the double click and the hover.
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_Slider.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kSecondary = 2;
constexpr uint32_t kControlKey = 4;
constexpr uint32_t kAlt = 8;
constexpr float kFineStep = 0.01f;
constexpr uint32_t kSnapEntryFlag = 0x100000;
constexpr int32_t kFirstSnapItem = 2;

// The round numbers of the step series: 1, 2, 2.5 and 5 times powers of
// ten, from the first at or above `from`.
template <typename Accept>
float firstInSeries(float from, Accept accept)
{
    // The candidates rise steadily, because 5 times one decade lies below 1 times the next, so the
    // first accepted number is also the smallest accepted. If the series runs out, the result is
    // 1.
    static constexpr float kFactors[] = {1.0f, 2.0f, 2.5f, 5.0f};
    for (float decade = 1.0f; decade < 1e30f; decade *= 10.0f)
        for (const float f : kFactors)
            if (f * decade >= from && accept(f * decade))
                return f * decade;
    return 1.0f;
}

} // namespace

// --------------------------------------------------------------- mapping

AM_View_Slider::Travel AM_View_Slider::travelOf(const AM_Point& point) const
{
    // The handle size comes from handleRect as updateHandleRect last left it; nothing is laid out
    // again here.
    if (vertical)
        return {point.y, bounds.y + topInset, bounds.h - topInset - bottomInset, handleRect.h};
    return {point.x, bounds.x + leftInset, bounds.w - leftInset - rightInset, handleRect.w};
}

// A stepped slider splits the whole travel into range + 1 equal shares. A continuous one first
// takes the handle's length off the travel, so that the pointer stands for the centre of the
// handle.
float AM_View_Slider::valueFromPoint(const AM_Point& point) const
{
    const Travel travel = travelOf(point);
    const float range = maxValue - minValue;
    const auto oriented = [&](float t)
    {
        // Clamping comes before the flips, so a pointer beyond either end gives that end's value.
        // Screen y grows downwards, hence the flip that puts the maximum of a vertical slider at
        // the top; upsideDown reverses whichever direction results.
        t = std::clamp(t, 0.0f, 1.0f);
        if (vertical)
            t = 1.0f - t;
        return upsideDown ? 1.0f - t : t;
    };
    if (stepped)
    {
        // With -2 to 2 there are five shares: t = 0.3 gives floor(5 * 0.3 - 2) = -1. At t = 1 the
        // formula yields 3, one past the end, which the clamp brings back to 2.
        const float t = oriented(
            travel.length > 0.0f ? (travel.coordinate - travel.origin) / travel.length : 0.0f);
        // Rounded down, not toward zero, so that with a negative minimum
        // every value still owns an equal share of the travel.
        return std::clamp(std::floor((range + 1.0f) * t + minValue), minValue, maxValue);
    }
    float s = getGraphic(2) ? travel.handle : 0.0f;
    // A handle exactly as long as the travel would leave a span of zero. Taking one pixel off
    // keeps a span of 1, so the slider can still reach both ends.
    if (s == travel.length)
        s = travel.length - 1.0f;
    const float span = travel.length - s;
    const float t =
        oriented(span != 0.0f ? (travel.coordinate - travel.origin - s * 0.5f) / span : 0.0f);
    return minValue + range * t;
}

// Gives the position along the travel rather than the plain share of the range: with upsideDown
// the minimum sits at 1. An empty range counts as share 0 before that flip.
float AM_View_Slider::getNormalizedValue() const
{
    const float range = maxValue - minValue;
    const float n = range != 0.0f ? (value - minValue) / range : 0.0f;
    return upsideDown ? 1.0f - n : n;
}

// The change of value for one pixel of a relative drag, kept to a round number so that dragging
// lands on tidy values. The handle's length is left out of the travel, and a travel of zero counts
// as one pixel.
float AM_View_Slider::getPixelStep() const
{
    const Travel travel = travelOf({});
    const float s = getGraphic(2) ? travel.handle : 0.0f;
    const float length = travel.length == s ? 1.0f : travel.length - s;
    const float range = maxValue - minValue;
    if (range == length)
        return 1.0f;
    if (range > length)
    {
        if (range <= 1.5f * length)
            return 1.0f;
        // A step is large enough once 1.5 times the travel covers the range. For a range of 1000
        // over 100 pixels, 5 reaches only 750, so the next candidate, 10, is taken.
        return firstInSeries(2.0f, [&](float step) { return 1.5f * length * step >= range; });
    }
    // Written as a negation so that a range that is not a number leaves here too, along with zero
    // and negative ones.
    if (!(range > 0.0f))
        return 1.0f;
    // Here the step is a fraction, 1 / d. For a range of 10 over 100 pixels, d = 10 gives 15,
    // which is too much, and d = 20 gives 7.5, so one pixel is worth 0.05.
    return 1.0f / firstInSeries(1.0f, [&](float d) { return 1.5f * length / d <= range; });
}

// Scales the handle graphic to the full cross size of the inset area, keeping its proportions, and
// places it by the normalized value. Without a usable graphic handleRect becomes the whole inset
// area, so callers that need a real handle must check for the graphic themselves.
void AM_View_Slider::updateHandleRect()
{
    const AM_Rect inner{bounds.x + leftInset, bounds.y + topInset,
                        bounds.w - leftInset - rightInset, bounds.h - topInset - bottomInset};
    AM_Graphic* handle = getGraphic(2);
    const float gw = handle ? handle->getWidth() : 0.0f;
    const float gh = handle ? handle->getHeight() : 0.0f;
    if (!handle || gw <= 0.0f || gh <= 0.0f)
    {
        handleRect = inner;
        return;
    }
    const float n = getNormalizedValue();
    if (vertical)
    {
        // A graphic 20 wide and 10 high in an area 40 wide becomes 20 high. The handle then moves
        // over the remaining height, from the bottom at n = 0 to the top at n = 1.
        const float hh = gh * inner.w / gw;
        handleRect = {inner.x, inner.y + (1.0f - n) * (inner.h - hh), inner.w, hh};
        handleExtent = hh;
    }
    else
    {
        const float hw = gw * inner.h / gh;
        handleRect = {inner.x + n * (inner.w - hw), inner.y, hw, inner.h};
        handleExtent = hw;
    }
}

// The graphic is checked first because without one handleRect covers the whole inset area and a
// press anywhere in it would count as a hit. The layout is refreshed so that the test uses the
// current value; the edges belong to the handle.
bool AM_View_Slider::isInHandle(const AM_Point& point)
{
    if (!getGraphic(2))
        return false;
    updateHandleRect();
    return point.x >= handleRect.x && point.x <= handleRect.x + handleRect.w &&
           point.y >= handleRect.y && point.y <= handleRect.y + handleRect.h;
}

// In an iterative slider a press steps to the next value and dragging does nothing. The
// kOnlyButtons mode limits this to stepped sliders with exactly two values, a range that rounds to
// 1.
bool AM_View_Slider::isIterative() const
{
    if (iterativeMode == kOnlyButtons)
        return stepped && std::floor(maxValue - minValue + 0.5f) == 1.0f;
    return iterativeMode == kAll && stepped;
}

// Moves v to the nearest snap point, comparing positions from 0 to 1 rather than values. On a side
// without a snap point, that end of the range serves as one. With no points at all the value keeps
// its position.
float AM_View_Slider::snapValue(float v) const
{
    if (!snapping || !const_cast<AM_View_Slider*>(this)->getParamInfo(kSnappingPort))
        return v;
    const float range = maxValue - minValue;
    const float t = range != 0.0f ? (v - minValue) / range : 0.0f;
    const SnapPoint* below = nullptr;
    const SnapPoint* above = nullptr;
    for (size_t i = 0; i < snapPointCount; ++i)
    {
        const SnapPoint& p = snapPoints[i];
        if (p.position <= t && (!below || p.position > below->position))
            below = &p;
        if (p.position >= t && (!above || p.position < above->position))
            above = &p;
    }
    float chosen = t;
    // With points at 0.25 and 0.75 on a range of 0 to 100, 60 goes to 75, while 10 goes to 0
    // because the end is nearer than 25. A tie between two points goes to the lower one; a tie
    // with an end goes to the end.
    if (below && above)
        chosen = std::fabs(above->position - t) < std::fabs(t - below->position) ? above->position
                                                                                 : below->position;
    else if (below)
        chosen = std::fabs(1.0f - t) > std::fabs(below->position - t) ? below->position : 1.0f;
    else if (above)
        chosen = std::fabs(t) > std::fabs(above->position - t) ? above->position : 0.0f;
    return minValue + range * chosen;
}

// Copies the snap points out of the memory block behind the snapping port's parameter. The count
// is cleared first, so that an early return leaves no points from an earlier read.
void AM_View_Slider::readSnapPoints()
{
    snapPointCount = 0;
    const ParamInfo* parameter = getParamInfo(kSnappingPort);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!parameter || !provider)
        return;
    const auto* block = static_cast<const uint8_t*>(
        provider->getValuePointer(static_cast<int32_t>(parameter->ParamID)));
    // For this parameter maxValue is the size of the block in bytes. It must hold the full array
    // of records and the 64-bit count that follows them, even when few records are used.
    const auto blockBytes = static_cast<size_t>(std::max(parameter->maxValue, 0.0f));
    constexpr size_t kCountAt = kSnapPoints * sizeof(SnapPoint);
    if (!block || blockBytes < kCountAt + sizeof(uint64_t))
        return;
    uint64_t count = 0;
    std::memcpy(&count, block + kCountAt, sizeof count);
    if (count > kSnapPoints)
        AM_STD::log("snap points: %d listed, the first %d are read", static_cast<int32_t>(count),
                    static_cast<int32_t>(kSnapPoints));
    snapPointCount = static_cast<size_t>(std::min<uint64_t>(count, kSnapPoints));
    std::memcpy(snapPoints.data(), block, snapPointCount * sizeof(SnapPoint));
    // The names are later read as C strings for the menu, so the last byte is forced to zero
    // whatever the block holds.
    for (size_t i = 0; i < snapPointCount; ++i)
        snapPoints[i].name[sizeof snapPoints[i].name - 1] = 0;
    std::sort(snapPoints.begin(), snapPoints.begin() + static_cast<std::ptrdiff_t>(snapPointCount),
              [](const SnapPoint& a, const SnapPoint& b) { return a.position > b.position; });
}

// ------------------------------------------------------------------ press

void AM_View_Slider::sendValue(float v)
{
    changeParameterValue(kValuePort, &v);
}

// The caller must have checked the view manager and read the snap points. The item number carries
// the index in the sorted array: with three points the entries run through indices 2, 1, 0 and get
// items 4, 3, 2, so the order of the array must not change while the menu is in use.
bool AM_View_Slider::openContextMenu(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    collectPortParams(0);
    buildAssignMenu(0);
    if (snapPointCount > 0)
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        // Listed from the smallest position up; the records are sorted the
        // other way round.
        for (size_t k = snapPointCount; k-- > 0;)
        {
            const std::string text = std::string("set to ") + snapPoints[k].name;
            viewMan->addMenuItem(0,
                                 AM_menuCommand(kFirstSnapItem + static_cast<int32_t>(k),
                                                AM_EditMenuCmd_ControlSpecific),
                                 text.c_str(), this, kSnapEntryFlag, 0);
        }
    }
    if (std::unique_ptr<AM_Menu::Menu> section = buildModulationMenu(getParamInfo(kValuePort)))
        return viewMan->showMenuModel(*section, static_cast<int32_t>(modifiers));
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// Decides what the press means, in order of precedence: modulation spot, context menu, iterative
// step, reset with the control key, then a drag. The drag flags set here steer mouseDrag until the
// next press.
bool AM_View_Slider::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if (beginMatrixSpotDrag(point, modifiers))
        return true;
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    // Read anew at each such press, before the menu lists the points and before mouseDrag can snap
    // to them.
    readSnapPoints();
    snapping = !vertical && (modifiers & kAlt) != 0 ? 1 : 0;
    if ((modifiers & kSecondary) != 0 && getParamInfo(kValuePort))
        return openContextMenu(point, modifiers);
    const bool feedback = feedbackIsValue && getParamInfo(kFeedbackPort);
    if (isIterative())
    {
        if (feedback)
            sendValue(feedbackValue);
        // Rounds and adds one in a single step, so 1.9999 moves to 3 just as 2 does. On a range of
        // 0 to 3 a value of 3 gives 4 and wraps to 0.
        float v = std::floor(value + 1.5f);
        if (v > maxValue)
            v = minValue;
        sendValue(v);
        return false;
    }
    if ((modifiers & kControlKey) != 0)
    {
        sendValue(convertValue(kValuePort, 1, defaultValue));
        return false;
    }
    if (feedback)
        sendValue(feedbackValue);
    const bool shift = (modifiers & kShift) != 0;
    if (stepped)
        straightValue = 1;
    else
    {
        straightValue = 0;
        fineDrag = shift ? 1 : 0;
        // Snapping needs the absolute position, so it rules out the relative drag that a press in
        // the handle would otherwise start.
        relativeDrag = vertical || shift || (enableRelative && !snapping && isInHandle(point));
        // An absolute press on a range wider than 3 selects whole numbers; a narrower range keeps
        // its fractions.
        if (!relativeDrag && maxValue - minValue > 3.0f)
        {
            AM_STD::log("click ain't in handle, we set a straight value");
            straightValue = 1;
        }
    }
    // An absolute press applies its position at once through mouseDrag. A relative one only stores
    // its starting point, so the value does not jump to the pointer.
    if (!relativeDrag || stepped || straightValue)
        mouseDrag(point, modifiers);
    else
    {
        dragStartValue = value;
        dragStartX = point.x;
        dragStartY = point.y;
    }
    sendParameterValue(kValuePort, &value);
    return true;
}

// ------------------------------------------------------------------- drag

void AM_View_Slider::mouseDrag(const AM_Point& point, uint32_t)
{
    if (isSpotDragging())
    {
        dragMatrixSpot(point);
        return;
    }
    if (isIterative())
        return;
    const float range = maxValue - minValue;
    const float length = vertical ? bounds.h : bounds.w;
    // Measured from the press, not from the previous move, and positive upwards or to the right.
    const float d = vertical ? dragStartY - point.y : point.x - dragStartX;
    float v = value;
    if (straightValue)
    {
        // The result is a whole number unless snapping then moves it to a snap point. A stepped
        // slider skips the snapping, which could land between two steps.
        v = std::floor(valueFromPoint(point) + 0.5f);
        if (!stepped)
            v = snapValue(v);
    }
    else if (fineDrag)
        v = std::clamp(dragStartValue + kFineStep * d, minValue, maxValue);
    else if (length > 100.0f * range)
        v = std::floor(100.0f * valueFromPoint(point) + 0.5f) * 0.01f;
    else if (!relativeDrag || stepped)
    {
        // The pointer stands for the middle of the handle, so half of its length is taken off the
        // offset and the whole of it off the travel.
        const float half = std::floor(handleExtent / 2.0f);
        // A slider no longer than its frame and handle (two pixels without a
        // handle) has no travel: every point is its start, never the
        // not-a-number a division by zero would send.
        const float travel = (vertical ? bounds.h : bounds.w) - 2.0f - handleExtent;
        const float offset =
            vertical ? point.y - (bounds.y + 1.0f + half) : point.x - (bounds.x + 1.0f + half);
        float t = 0.0f;
        if (travel != 0.0f)
            t = vertical ? 1.0f - offset / travel : offset / travel;
        if (stepped && range != 0.0f)
            t = std::floor(t * range + 0.5f) / range;
        v = upsideDown ? maxValue - range * t : minValue + range * t;
        if (!stepped)
            v = snapValue(v);
        // Pointer moves that leave the value as it is send nothing.
        if (v == value)
            return;
    }
    else
        v = dragStartValue + d * getPixelStep();
    sendValue(v);
}

// With wantRTZ the slider springs back to its default on release. The end of a modulation spot
// drag returns first, so it does not reset the value.
void AM_View_Slider::mouseUp(const AM_Point&, uint32_t)
{
    if (isSpotDragging())
    {
        endMatrixSpotDrag();
        return;
    }
    if (wantRTZ)
        sendValue(defaultValue);
}

// ------------------------------------------- double click, wheel, hover

void AM_View_Slider::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // In the skin editor a double click resets nothing: presses there edit
    // the skin, not the sound.
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
        return;
    if (resetMatrixParameter(point, modifiers))
        return;
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (isIterative())
    {
        // The second click steps once more: a step of the history of its
        // own, as the first click's drag record is.
        recordParameterUndo(parameter);
        mouseDown(point, modifiers);
        return;
    }
    AM_ViewMan* viewMan = getViewMan();
    if (!parameter || !viewMan)
        return;
    // The record has to come before sendValue, while the old value is still in place.
    recordParameterUndo(parameter);
    sendValue(defaultValue);
}

int32_t AM_View_Slider::keyPort(float& minimum, float& maximum)
{
    minimum = minValue;
    maximum = maxValue;
    return kValuePort;
}

// Only the sign of delta counts, and zero counts as up: one call moves the value by one step, 1 or
// 0.01. A slider that springs back ignores the wheel, since no release would follow to return it.
void AM_View_Slider::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (wheelMatrixSpot(delta, modifiers) || wantRTZ || dragging)
        return;
    const ParamInfo* parameter = getParamInfo(kValuePort);
    recordParameterUndo(parameter, true);
    // An integer parameter has no hundredths: a fine step would move only
    // the handle, never the parameter.
    const bool fine =
        !stepped && ((modifiers & kShift) != 0 || (maxValue - minValue <= 1.0f && !valueTexts));
    const float step = fine ? kFineStep : 1.0f;
    fineDrag = fine ? 1 : fineDrag;
    // The comparison acts as an exclusive or: upsideDown swaps the two directions.
    const bool up = (delta >= 0) != (upsideDown != 0);
    const float v = std::clamp(up ? value + step : value - step, minValue, maxValue);
    // At either end the clamp returns the current value and nothing is sent.
    if (v != value)
        sendValue(v);
}

// A stepped slider posts its hint, a continuous one shows the value after conversion for the port.
// The flag on the parameter suppresses both.
bool AM_View_Slider::mouseEnter(const AM_Point&, const AM_Point&)
{
    const ParamInfo* parameter = getParamInfo(kValuePort);
    if (parameter && (parameter->flags & AM_View_ControlMenus::kNoValueHint) != 0)
        return false;
    if (stepped && parameter)
        postHint();
    else if (parameter)
    {
        const float shown = convertValue(kValuePort, 0, value);
        updateValueString(kValuePort, &shown);
    }
    return true;
}
