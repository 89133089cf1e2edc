// The multi-stage envelope editor's gestures: the press rules (drag-mode
// icons, loop handles, points, Alt inserts and removals, segments, the
// menu), the seven drag gestures and the release.
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_MultiStage.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>

namespace
{

// Turns a press into one gesture and lets the drag and release act on it. mouseDown tries its
// targets in a fixed order and the first match takes the press; mouseDrag passes new positions to
// trackMouse, which hands them to the handler of the current gesture. The handlers change the
// current envelope in place and send it when asked to, while zooming and scrolling touch just the
// view window. mouseUp sends the envelope once more, ends the hold begun by the press and returns
// to idle. Shift and Ctrl are remembered from the press, because the drag ignores its modifiers.
constexpr uint32_t kShift = 1;
constexpr uint32_t kContext = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;
constexpr float kHandleReach = 8.0f;
constexpr float kPaintReach = 6.0f;
constexpr float kMinBoxHeight = 5.0f;
constexpr float kBoxGrowth = 2.5f;

// Tests a point against the box around two curve samples. A flat piece would give a box too thin
// to hit, so one lower than 5 grows by 2.5 both ways: samples at y = 100 accept 97.5 to 102.5.
bool inBox(const AM_Point& p, const AM_Point& a, const AM_Point& b)
{
    float top = std::min(a.y, b.y);
    float bottom = std::max(a.y, b.y);
    if (bottom - top < kMinBoxHeight)
    {
        top -= kBoxGrowth;
        bottom += kBoxGrowth;
    }
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= top && p.y <= bottom;
}

} // namespace

// Finds the nearest point by squared distance, so kPointHit is a squared reach too. On a tie the
// lower index wins. With nothing in reach the result is -1 and distance receives kPointHit.
int32_t AM_View_MultiStage::pointAt(const AM_Point& point, float* distance) const
{
    const MSEGEnvelope& e = envelopes[currentEnvelope];
    int32_t found = -1;
    float best = kPointHit;
    for (int32_t i = 0; i <= e.numSegments; ++i)
    {
        const float dx = timeToX(e.points[i].time) - point.x;
        const float dy = levelToY(e.points[i].level) - point.y;
        const float d = dx * dx + dy * dy;
        if (d < best)
        {
            best = d;
            found = i;
        }
    }
    if (distance)
        *distance = best;
    return found;
}

// Picks the one segment whose time span holds the pointer, then tests boxes along its curve. A
// time at or after the last point gives -1.
int32_t AM_View_MultiStage::segmentAt(const AM_Point& point) const
{
    const MSEGEnvelope& e = envelopes[currentEnvelope];
    const float t = xToTime(point.x);
    int32_t end = 1;
    // Looks for the first point later than t, so segments of no length are passed over.
    while (end <= e.numSegments && !(e.points[end].time > t))
        ++end;
    if (end > e.numSegments)
        return -1;
    const int32_t i = end - 1;
    const AM_Point p0 = {timeToX(e.points[i].time), levelToY(e.points[i].level)};
    const AM_Point p3 = {timeToX(e.points[end].time), levelToY(e.points[end].level)};
    AM_Point c1;
    AM_Point c2;
    AM_MSEG::controlPoints(p0, p3, e.points[i].curveS, e.points[i].curveBend, c1, c2);
    // Two passes: the fifths, then the tenths between them.
    for (const float start : {0.0f, 0.1f})
    {
        // Six samples run from 0 to 1 in fifths, five from 0.1 to 0.9. A curve that peaks between
        // two samples of the first pass can leave their box; the second pass has a corner near
        // that peak.
        const int32_t samples = start == 0.0f ? 6 : 5;
        AM_Point previous = AM_MSEG::bezierAt(p0, c1, c2, p3, start);
        for (int32_t s = 1; s < samples; ++s)
        {
            const AM_Point next =
                AM_MSEG::bezierAt(p0, c1, c2, p3, start + 0.2f * static_cast<float>(s));
            if (inBox(point, previous, next))
                return i;
            previous = next;
        }
    }
    return -1;
}

// Lays the icons out from the bottom left. The offset uses the icon's own width, so they sit side
// by side only if the widths are equal: at 16 wide they start 10, 26 and 42 from the left. A
// missing icon gets an empty rectangle, which pressIcon skips.
void AM_View_MultiStage::updateIconRects()
{
    for (int32_t k = 0; k < 3; ++k)
    {
        AM_Graphic* icon = getGraphic(1 + k);
        const float w = icon ? icon->getWidth() : 0.0f;
        const float h = icon ? icon->getHeight() : 0.0f;
        iconRects[k] = {bounds.x + 10.0f + static_cast<float>(k) * w,
                        bounds.y + bounds.h - h - 3.0f, w, h};
    }
}

bool AM_View_MultiStage::pressIcon(const AM_Point& point)
{
    // Only the lowest 14 units react, even where a taller icon reaches higher.
    if (!(point.y > bounds.y + bounds.h - 14.0f))
        return false;
    updateIconRects();
    for (int32_t k = 0; k < 3; ++k)
    {
        const AM_Rect& r = iconRects[k];
        if (r.w <= 0.0f || r.h <= 0.0f || point.x < r.x || point.x >= r.x + r.w || point.y < r.y ||
            point.y >= r.y + r.h)
            continue;
        // Settings are written only on a real change; a press on the chosen icon is still
        // consumed.
        if (settings.dragMode != k)
        {
            settings.dragMode = k;
            writeSettings();
        }
        invalidate();
        return true;
    }
    return false;
}

// Takes presses in the top 10 units. The handles are centred 3 before the loop start and 3 after
// the loop end; where their reaches overlap, the start is tested first.
bool AM_View_MultiStage::pressLoopHandle(const AM_Point& point)
{
    if (!(point.y < bounds.y + 10.0f))
        return false;
    const MSEGEnvelope& e = current();
    const float startX = timeToX(e.points[e.loopStart].time);
    const float endX = timeToX(e.points[e.loopEnd].time);
    if (std::fabs(point.x - (startX - 3.0f)) < kHandleReach)
        gesture = e.loopStart == e.loopEnd && point.x > startX ? kMoveLoopEnd : kMoveLoopStart;
    else if (std::fabs(point.x - (endX + 3.0f)) < kHandleReach)
        gesture = kMoveLoopEnd;
    else
        return false;
    invalidate();
    return true;
}

void AM_View_MultiStage::pressPoint(int32_t k, const AM_Point& point, uint32_t modifiers)
{
    const MSEGEnvelope& e = current();
    // The distance from pointer to point is kept, so that the point does not jump to the pointer
    // on the first drag.
    grabOffset = {timeToX(e.points[k].time) - point.x, levelToY(e.points[k].level) - point.y};
    selectedPoint = k;
    if ((modifiers & kContext) != 0)
    {
        openPointMenu(point, k);
    }
    else if ((modifiers & kAlt) != 0)
    {
        if (AM_MSEG::removePoint(current(), k))
            sendEnvelope();
        // Set even if this point could not be removed, so that the drag goes on erasing the points
        // it meets. The selection is dropped because a removal shifts the indices.
        gesture = kRemovePoints;
        selectedPoint = -1;
    }
    else
    {
        shiftAtPress = (modifiers & kShift) != 0;
        const bool paint = settings.dragMode == 2;
        // Ctrl swaps the two gestures: it paints in drag modes 0 and 1 and moves the point in mode
        // 2.
        gesture = paint != ((modifiers & kCtrl) != 0) ? kPaintLevels : kMovePoint;
    }
    invalidate();
}

void AM_View_MultiStage::pressSegment(int32_t k, uint32_t modifiers)
{
    MSEGPoint& p = current().points[k];
    selectedSegment = k;
    gesture = kBendSegment;
    // Keeps the stronger of the two curve values as the start of the bend and clears the other:
    // curveS 0.3 with curveBend -0.5 leaves curveS at 0. Equal sizes keep curveBend.
    if (std::fabs(p.curveS) > std::fabs(p.curveBend))
        p.curveBend = 0.0f;
    else
        p.curveS = 0.0f;
    accumulatedS = p.curveS;
    accumulatedBend = p.curveBend;
    ctrlAtPress = (modifiers & kCtrl) != 0;
    invalidate();
}

bool AM_View_MultiStage::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A press that came while another was held ends that one's gesture.
    gestures.release(*this);
    // Two positions are kept because some gestures hold lastPosition back to collect small moves,
    // while lastDragPosition follows each new position and filters out repeats.
    lastPosition = point;
    lastDragPosition = point;
    curveChanged = false;
    // A context click opens a menu and edits nothing: the point menu on a
    // point, else the envelope menu, on a segment, a drag-mode icon or a
    // loop handle too (no bend, no straightened segment at the release, no
    // new drag mode, no loop drag).
    if ((modifiers & kContext) != 0)
    {
        const int32_t k = pointAt(point);
        if (k >= 0)
            pressPoint(k, point, modifiers);
        else
            openEnvelopeMenu(point);
        return true;
    }
    // Every other press ends by sending the current envelope.
    gestures.hold(*this, {envelopePort(currentEnvelope)});
    if (pressIcon(point) || pressLoopHandle(point))
        return true;
    const int32_t k = pointAt(point);
    if (k >= 0)
    {
        pressPoint(k, point, modifiers);
        return true;
    }
    // Points come first, so Alt removes on a point and inserts elsewhere. The press is consumed
    // even when the envelope is full.
    if ((modifiers & kAlt) != 0)
    {
        if (current().numSegments < MSEGEnvelope::kMaxSegments &&
            AM_MSEG::insertPoint(current(), xToTime(point.x), yToLevel(point.y)))
        {
            sendEnvelope();
            invalidate();
        }
        return true;
    }
    const int32_t segment = segmentAt(point);
    if (segment >= 0)
    {
        pressSegment(segment, modifiers);
        return true;
    }
    gesture = kZoomScroll;
    return true;
}

void AM_View_MultiStage::mouseDrag(const AM_Point& point, uint32_t)
{
    if (point.x == lastDragPosition.x && point.y == lastDragPosition.y)
        return;
    lastDragPosition = point;
    trackMouse(point, true);
}

void AM_View_MultiStage::trackMouse(const AM_Point& point, bool send)
{
    // Taken as old minus new: dx is positive when the pointer moves left, dy when it moves up.
    const float dx = lastPosition.x - point.x;
    const float dy = lastPosition.y - point.y;
    switch (gesture)
    {
        // This gesture and the next look after lastPosition themselves, hence the return instead
        // of a break.
        case kMovePoint:
            movePoint(point, send);
            return;
        case kZoomScroll:
            zoomScroll(point, send);
            return;
        case kBendSegment:
            // Leaves lastPosition alone, so sideways motion is not lost but arrives in dx with the
            // next vertical move.
            if (dy == 0.0f)
                return;
            bendSegment(dx, dy, send);
            break;
        case kPaintLevels:
            paintLevel(point, send);
            break;
        case kRemovePoints:
            // The removal comes before the test of send, so it takes place even when nothing is to
            // be sent.
            if (const int32_t k = pointAt(point);
                k >= 0 && AM_MSEG::removePoint(current(), k) && send)
                sendEnvelope();
            break;
        case kMoveLoopStart:
        case kMoveLoopEnd:
            moveLoop(gesture == kMoveLoopStart, dx, point.x, send);
            break;
        default:
            break;
    }
    lastPosition = point;
    invalidate();
}

// Moves the selected point between its neighbours, shifts the window if the point leaves it, then
// snaps. The first point stays at time 0.
void AM_View_MultiStage::movePoint(const AM_Point& point, bool send)
{
    MSEGEnvelope& e = current();
    const int32_t p = selectedPoint;
    if (p < 0 || p > e.numSegments)
        return;
    MSEGPoint& moved = e.points[p];
    float t = xToTime(point.x + grabOffset.x);
    float l = std::clamp(yToLevel(point.y + grabOffset.y), 0.0f, 1.0f);
    const float low = p == 0 ? 0.0f : e.points[p - 1].time;
    // In drag mode 1 the later points move along, so the next point is no limit; nor is there one
    // for the last point.
    const float high =
        p < e.numSegments && settings.dragMode != 1 ? e.points[p + 1].time : MSEGEnvelope::kMaxTime;
    t = p == 0 ? 0.0f : std::clamp(t, low, std::max(low, high));
    if (t == moved.time && l == moved.level)
        return;
    // The window follows the point; the requested offset moves with it, so
    // that the next zoom or scroll goes on from the window shown.
    float shown = viewOffset;
    // With offset 2 and span 4, a point dragged to 7 gives an offset of 3, and requestedOffset
    // grows by the same 1.
    if (t > viewOffset + viewSpan)
        shown = t - viewSpan;
    else if (t < viewOffset)
        shown = t;
    requestedOffset += shown - viewOffset;
    viewOffset = shown;
    if (!shiftAtPress)
    {
        // unitSnap is the number of steps per time unit: at 4, a time of 1.3 becomes trunc(5.7) /
        // 4 = 1.25.
        if (settings.unitSnap > 0.0f)
            t = std::trunc(settings.unitSnap * t + 0.5f) / settings.unitSnap;
        if (settings.valueSnap > 0.0f)
            l = std::min(std::trunc(settings.valueSnap * l + 0.5f) / settings.valueSnap, 1.0f);
        // A snap step never takes the point past its neighbours.
        t = p == 0 ? 0.0f : std::clamp(t, low, std::max(low, high));
    }
    if (settings.dragMode == 1)
    {
        // Taken before the loop, which overwrites moved.time on its first pass. Points pushed past
        // kMaxTime stop there, so they can end up on one time.
        const float delta = t - moved.time;
        for (int32_t i = p; i <= e.numSegments; ++i)
            e.points[i].time = std::min(e.points[i].time + delta, MSEGEnvelope::kMaxTime);
    }
    else
    {
        moved.time = t;
    }
    moved.level = l;
    if (send)
        sendEnvelope();
    lastPosition = point;
    invalidate();
}

// Vertical motion zooms and horizontal motion scrolls. The work is done on the requested span and
// offset, and applyWindow then brings the view up to date.
void AM_View_MultiStage::zoomScroll(const AM_Point& point, bool send)
{
    const AM_Rect plot = plotRect();
    if (plot.w <= 0.0f)
        return;
    const float dx = lastPosition.x - point.x;
    const float dy = lastPosition.y - point.y;
    // A span step is 0.25 for 4 units of travel, so 10 up gives 0.5. Shorter moves give 0 and
    // leave lastPosition.y in place, so they add up over later drags.
    float step = std::trunc(dy * 0.25f) * 0.25f;
    step = std::clamp(requestedSpan + step, 1.0f, MSEGEnvelope::kMaxTime) - requestedSpan;
    if (step != 0.0f)
    {
        requestedSpan += step;
        // Keeps the time under the pointer in place: with the pointer in the middle of the plot, a
        // span grown by 0.5 moves the offset back by 0.25.
        requestedOffset += (plot.x - point.x) * step / plot.w;
        lastPosition.y = point.y;
    }
    requestedOffset += requestedSpan * dx / plot.w;
    // Must come after the span is settled, as the largest offset depends on it.
    requestedOffset = std::clamp(requestedOffset, 0.0f, MSEGEnvelope::kMaxTime - requestedSpan);
    lastPosition.x = point.x;
    applyWindow();
    if (send)
        invalidate();
}

// Adds 0.01 per unit of travel, so 100 units go from straight to the full value. With Ctrl held at
// the press, every segment receives the same values, replacing its own.
void AM_View_MultiStage::bendSegment(float dx, float dy, bool send)
{
    MSEGEnvelope& e = current();
    if (selectedSegment < 0 || selectedSegment >= e.numSegments)
        return;
    accumulatedS = std::clamp(accumulatedS + dx * 0.01f, -1.0f, 1.0f);
    accumulatedBend = std::clamp(accumulatedBend + dy * 0.01f, -1.0f, 1.0f);
    const int32_t first = ctrlAtPress ? 0 : selectedSegment;
    const int32_t last = ctrlAtPress ? e.numSegments - 1 : selectedSegment;
    for (int32_t i = first; i <= last; ++i)
    {
        e.points[i].curveS = accumulatedS;
        e.points[i].curveBend = accumulatedBend;
    }
    if (send)
        sendEnvelope();
    // Tells mouseUp that this was a drag, so the segment is not straightened.
    curveChanged = true;
}

// Sets the level of a point within 6 units of the pointer horizontally, however far away it is
// vertically. If several are in reach, the last one is taken; times do not change.
void AM_View_MultiStage::paintLevel(const AM_Point& point, bool send)
{
    MSEGEnvelope& e = current();
    int32_t k = -1;
    for (int32_t i = 0; i <= e.numSegments; ++i)
        if (std::fabs(timeToX(e.points[i].time) - point.x) <= kPaintReach)
            k = i;
    if (k < 0)
        return;
    const float l = std::clamp(yToLevel(point.y), 0.0f, 1.0f);
    if (l == e.points[k].level)
        return;
    e.points[k].level = l;
    if (send)
        sendEnvelope();
}

// Moves a loop end from point to point, with the search direction given by the pointer's. The
// bounds of the four scans keep loopStart at or before loopEnd, and the test on moved stops each
// at its first hit.
void AM_View_MultiStage::moveLoop(bool start, float dx, float x, bool send)
{
    MSEGEnvelope& e = current();
    const float t = xToTime(x);
    int32_t& index = start ? e.loopStart : e.loopEnd;
    int32_t moved = index;
    // Moving left takes the first point right of the pointer: with times 0, 1, 2, 3, the start on
    // 3 and the pointer at 0.5, the start goes to the point at 1.
    if (start && dx > 0.0f)
    {
        for (int32_t i = 0; i < e.loopStart && moved == index; ++i)
            if (e.points[i].time > t)
                moved = i;
    }
    else if (start)
    {
        for (int32_t i = e.loopEnd; i > e.loopStart && moved == index; --i)
            if (e.points[i].time < t)
                moved = i;
    }
    else if (dx > 0.0f)
    {
        for (int32_t i = e.loopStart; i < e.loopEnd && moved == index; ++i)
            if (e.points[i].time > t)
                moved = i;
    }
    else
    {
        for (int32_t i = e.numSegments; i > e.loopEnd && moved == index; --i)
            if (e.points[i].time < t)
                moved = i;
    }
    if (moved == index)
        return;
    index = moved;
    if (send)
        sendEnvelope();
}

void AM_View_MultiStage::straighten(bool all)
{
    MSEGEnvelope& e = current();
    const int32_t first = all ? 0 : selectedSegment;
    const int32_t last = all ? e.numSegments - 1 : selectedSegment;
    // With no segment selected the range is 0 to -1, so nothing changes.
    for (int32_t i = std::max(first, 0); i <= last && i < e.numSegments; ++i)
    {
        e.points[i].curveS = 0.0f;
        e.points[i].curveBend = 0.0f;
    }
}

void AM_View_MultiStage::mouseUp(const AM_Point&, uint32_t)
{
    selectedPoint = -1;
    AM_STD::log("void AM_View_MultiStage::mouseUp ( AM_Point *inPoint )");
    AM_STD::log("mode %d", gesture);
    AM_STD::log("didMouse %d", curveChanged ? 1 : 0);
    // A click on a segment without a bend straightens it, or the whole envelope with Ctrl. This
    // needs selectedSegment, so it comes before the reset below.
    if (gesture == kBendSegment && !curveChanged)
        straighten(ctrlAtPress);
    selectedSegment = -1;
    // Sent before the hold is released, so that the last write still belongs to the gesture.
    sendEnvelope();
    gestures.release(*this);
    gesture = kIdle;
    invalidate();
}
