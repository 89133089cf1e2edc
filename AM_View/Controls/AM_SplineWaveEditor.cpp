// The spline wave editor: its curve area and mapping, the hit test, the
// press, drag and menu, and the drawing of the curve and its points.
#include "AM_View/Controls/AM_SplineWaveEditor.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Keeps a curve of spline segments in the control and lets the user select, drag and delete its
// points with the mouse. A press runs hitTest, which leaves the kind of hit in dragMode and the
// segment in hitSegment, then selectHit, and then stores the press position and a copy of the
// curve for mouseDrag to work from. A context press opens a menu instead, whose delete command
// comes back through handleMenuCommand. Hit test, dragging and drawing share toScreen and
// fromScreen, so the two must stay exact inverses.
constexpr uint32_t kShift = 1;
constexpr uint32_t kContextClick = 2;

// Each port takes one type: Spline points at the first element and ZoomX at the second, so the
// order of the two types matters.
const uint32_t kAnyType[] = {AM_ParamType::kDataBlock, AM_ParamType::kFloat};
const AM_ViewPortDefinition kPorts[] = {{0, "Spline", 1, kAnyType}, {1, "ZoomX", 1, kAnyType + 1}};
const AM_SlotName kColours[] = {"Background", "Border", "Grid",       "Loop",
                                "Line",       "Dot",    "LineSelect", "DotSelect"};
// Positions in kColours, passed to getColour as slots. Reordering the names there means
// renumbering here; names the drawing does not use have no entry.
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kLine = 4,
    kDot = 5,
    kDotSelect = 7,
};
const AM_SlotName kGraphics[] = {"GSwitchBackground"};

float distance(const AM_Point& a, const AM_Point& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

AM_SplineWaveEditor::AM_SplineWaveEditor(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect), curves(std::make_unique<SplineContainer>()),
      pressCopy(std::make_unique<SplineContainer>())
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "SplineWave", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // Four free segments of length 1 at level 0, their control points up.
    SplineSegment first;
    first.flags = SplineSegment::kFree;
    // Both control points sit at (0, 1), above the start. On a new curve they therefore coincide,
    // and the tie rule in hitTest picks the second one.
    first.x0 = 0, first.y0 = 0, first.x1 = 0, first.y1 = 1, first.x2 = 0, first.y2 = 1;
    first.x3 = 1, first.y3 = 0;
    curves->insertCurve(0, first);
    for (int32_t k = 3; k >= 1; --k)
    {
        // The copies start at x 3, 2 and 1 and are one unit long like the first, so the four
        // together cover 0 to 4 without a gap.
        SplineSegment s = first;
        s.x0 = static_cast<float>(k), s.x1 = static_cast<float>(k), s.x2 = static_cast<float>(k);
        s.x3 = static_cast<float>(k + 1);
        curves->insertSegments(0, 1, s);
    }
    // The counts 2, 8 and 1 must match the lengths of kPorts, kColours and kGraphics.
    setupColoursAndGraphics(0, 2, kPorts, 0, nullptr, 8, kColours, 1, kGraphics, false);
}

AM_ViewControl* AM_SplineWaveEditor::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_SplineWaveEditor(viewMan, rect);
}

// ---------------------------------------------------------------- mapping

AM_Rect AM_SplineWaveEditor::getCurveArea() const
{
    return {bounds.x + 10.0f, bounds.y + 10.0f, bounds.w - 20.0f, bounds.h - 20.0f - bottomMargin};
}

// Turns x into a fraction of the length, then places it in the view window; the level is flipped
// because screen y grows downward. With an area 200 wide at x 10, a length of 4 and the window 0
// to 1, x 1 gives 0.25 and lands at pixel 60. viewStart and viewEnd must differ, as their
// difference is a divisor.
AM_Point AM_SplineWaveEditor::toScreen(const AM_Point& p, float length) const
{
    const AM_Rect area = getCurveArea();
    const float l = length != 0.0f ? length : curves->getCurveLength(currentCurve);
    const float fraction = l != 0.0f ? p.x / l : 0.0f;
    return {area.x + (fraction - viewStart) * area.w / (viewEnd - viewStart),
            area.y + (1.0f - p.y) * area.h};
}

// The inverse of toScreen: in the same area, pixel 60 gives 50 / 200 = 0.25, times length 4 is x
// 1. The result is not clamped, so a pointer outside the area yields levels below 0 or above 1 and
// the callers limit them.
AM_Point AM_SplineWaveEditor::fromScreen(const AM_Point& p, float length) const
{
    const AM_Rect area = getCurveArea();
    const float l = length != 0.0f ? length : curves->getCurveLength(currentCurve);
    const float fraction =
        area.w != 0.0f ? (p.x - area.x) * (viewEnd - viewStart) / area.w + viewStart : 0.0f;
    return {fraction * l, area.h != 0.0f ? 1.0f - (p.y - area.y) / area.h : 0.0f};
}

// ------------------------------------------------------------------ mouse

int32_t AM_SplineWaveEditor::hitTest(const AM_Point& m)
{
    const AM_Rect area = getCurveArea();
    if (m.x < area.x - 5.0f || m.x > area.x + area.w + 5.0f || m.y < area.y - 5.0f ||
        m.y > area.y + area.h + 5.0f)
        return kNoDrag;
    AM_STD::log("rectWithPoints.pointInside(inPoint)");
    const int32_t start = curves->getCurve(currentCurve);
    const int32_t count = curves->getNumSegments(currentCurve);
    float best = 10.0f;
    int32_t mode = kNoDrag;
    for (int32_t i = 0; start >= 0 && i < count; ++i)
    {
        const SplineSegment& s = curves->segment(start + i);
        // Keeps the nearest candidate so far. Points need a strictly smaller distance, while
        // control points also win a tie, so a handle lying exactly on its point can still be
        // grabbed and pulled away. hitSegment is an index into the whole container, not into the
        // curve, and it keeps its old value when nothing is hit.
        auto consider = [&](float x, float y, int32_t candidate, bool tie)
        {
            const float d = distance(m, toScreen({x, y}, 0.0f));
            if (d < best || (tie && d <= best))
            {
                best = d;
                mode = candidate;
                hitSegment = start + i;
            }
        };
        consider(s.x0, s.y0, kFirstPoint, false);
        consider(s.x3, s.y3, kPoint, false);
        if (s.kind() == SplineSegment::kFree)
        {
            consider(s.x1, s.y1, kFirstControl, true);
            consider(s.x2, s.y2, kSecondControl, true);
        }
    }
    // The start of an inner segment is the end of the one before it.
    if (mode == kFirstPoint && hitSegment > start)
    {
        // The end of a segment is tried before the start of the next, and an equal distance does
        // not replace it, so this case arises when the two stored positions differ. Afterwards
        // kFirstPoint can only mean the start of the whole curve.
        mode = kPoint;
        --hitSegment;
    }
    AM_STD::log("nextDraggingMode %d", mode);
    return mode;
}

// Needs dragMode and hitSegment from hitTest. A plain press on an unselected point selects it
// alone, and Shift adds or removes one point. A plain press on a point already selected changes
// nothing, so that a group can be dragged by any of its members.
void AM_SplineWaveEditor::selectHit(uint32_t modifiers)
{
    const int32_t start = curves->getCurve(currentCurve);
    // Control points have no selection of their own; pressing one without Shift only drops the
    // selected points.
    if (dragMode == kFirstControl || dragMode == kSecondControl)
    {
        if ((modifiers & kShift) == 0)
            curves->clearSelection();
        return;
    }
    // The point: 0 for the curve's start, else the end of the hit segment.
    const int32_t p = dragMode == kFirstPoint ? 0 : hitSegment - start + 1;
    // With the curve starting at container index 4, a hit on the end of segment 6 gives point 6 -
    // 4 + 1 = 3.
    const bool selected = curves->isPointSelected(currentCurve, p);
    if (!selected)
    {
        if ((modifiers & kShift) == 0)
            curves->clearSelection();
        curves->setPointSelected(currentCurve, p, true);
    }
    else if ((modifiers & kShift) != 0)
        curves->setPointSelected(currentCurve, p, false);
}

bool AM_SplineWaveEditor::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if ((modifiers & kContextClick) != 0)
    {
        // The menu's press drags nothing: a move while it is held must not
        // put back the curve of the press before, undoing the menu's edit.
        dragMode = kNoDrag;
        if (!viewMan)
            return false;
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        if (curves->anySelected(currentCurve))
            viewMan->addMenuItem(0, AM_menuCommand(0, kDeleteSelected), "delete selected", this, 0,
                                 0);
        return viewMan->showMenu(this, static_cast<int32_t>(modifiers));
    }
    dragMode = hitTest(point);
    // A press that hits nothing is still reported as handled. It leaves the selection and
    // pressCopy alone, and mouseDrag ignores the moves that follow.
    if (dragMode == kNoDrag)
        return true;
    selectHit(modifiers);
    const int32_t start = curves->getCurve(currentCurve);
    const int32_t count = curves->getNumSegments(currentCurve);
    for (int32_t i = 0; start >= 0 && i < count; ++i)
    {
        const uint8_t selection = curves->segment(start + i).selection;
        if ((selection & SplineSegment::kStartSelected) != 0)
            AM_STD::log("Seg %d - start", i);
        if ((selection & SplineSegment::kEndSelected) != 0)
            AM_STD::log("Seg %d - end", i);
    }
    // Taken before any change to the curve, so it uses the same length as the copy made next; a
    // drag that has not moved then gives a difference of exactly 0. The copy follows selectHit so
    // that restoring it keeps the new selection.
    pressPoint = fromScreen(point, 0.0f);
    *pressCopy = *curves;
    invalidate();
    return true;
}

void AM_SplineWaveEditor::moveSelectedPoints(float dx, float dy)
{
    curves->moveSelectedPoints(currentCurve, dx, dy);
}

void AM_SplineWaveEditor::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    const int32_t start = curves->getCurve(currentCurve);
    if (start < 0)
        return;
    // Every step starts again from the curve as it was at the press, at the
    // press's length.
    const float length = pressCopy->getCurveLength(currentCurve);
    // Moving points can change the curve's length, and with it the scale. Using the length from
    // the press keeps the scale fixed, so the point does not slide away from the pointer during
    // the drag.
    const AM_Point at = fromScreen(point, length);
    switch (dragMode)
    {
        case kFirstPoint:
        {
            // Only the level of the curve's start can change: x is held at 0 and the level is
            // limited to 0 to 1. Other selected points stay where they are.
            SplineSegment first = pressCopy->segment(start);
            if (first.x0 != 0.0f)
                AM_STD::log("dragStartPoint work.x != 0.f");
            AM_STD::log("inCurve.y %f", static_cast<double>(at.y));
            first.moveTo(0.0f, std::clamp(at.y, 0.0f, 1.0f));
            curves->segment(start) = first;
            break;
        }
        case kPoint:
        {
            *curves = *pressCopy;
            // The offset is the total since the press, applied to the curve just restored, so
            // steps do not add up and returning to the press position brings back the original
            // curve.
            const float dx = at.x - pressPoint.x;
            const float dy = at.y - pressPoint.y;
            if (dx != 0.0f || dy != 0.0f)
                moveSelectedPoints(dx, dy);
            break;
        }
        case kFirstControl:
        case kSecondControl:
        {
            SplineSegment& s = curves->segment(hitSegment);
            // A control point stays between the ends of its segment in x. std::clamp requires x0
            // to be no greater than x3.
            const float x = std::clamp(at.x, s.x0, s.x3);
            const float y = std::clamp(at.y, 0.0f, 1.0f);
            if (dragMode == kFirstControl)
                s.x1 = x, s.y1 = y;
            else
                s.x2 = x, s.y2 = y;
            break;
        }
        default:
            return;
    }
    invalidate();
}

void AM_SplineWaveEditor::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)delta;
    (void)modifiers;
}

// Walks point numbers, of which there is one more than there are segments, hence the <=. The count
// is read again on each pass because removals shrink it. A point the container refuses to remove
// is stepped over, so the loop still ends.
void AM_SplineWaveEditor::deleteSelected()
{
    int32_t p = 0;
    while (p <= curves->getNumSegments(currentCurve))
    {
        // After a removal the walk looks again at the same place.
        if (curves->isPointSelected(currentCurve, p) && curves->removePoint(currentCurve, p))
            continue;
        ++p;
    }
    invalidate();
}

bool AM_SplineWaveEditor::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                            int32_t entryIndex, const AM_MenuEntry* entry)
{
    // The delete entry is recognised by the low 16 bits of its command, together with the control
    // menu it was added to in mouseDown.
    if (entry && menuContext == AM_MenuType_ControlMenu &&
        (entry->command & 0xFFFF) == kDeleteSelected)
    {
        deleteSelected();
        return true;
    }
    if (entry && (entry->command & 0xFFFF) == AM_EditMenuCmd_Object &&
        menuContext == AM_MenuType_EditMenu)
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_SplineWaveEditor::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // The base class gets false whatever the caller passed; only title and finish receive the real
    // open value.
    AM_ViewControl::buildContextMenu(point, false);
    return AM_View_EditMenu::finish(*this, open);
}

// ---------------------------------------------------------------- drawing

void AM_SplineWaveEditor::drawCurve(int32_t curve, AM_Context* context)
{
    const AM_Rect area = getCurveArea();
    const int32_t start = curves->getCurve(curve);
    const int32_t count = curves->getNumSegments(curve);
    const float length = curves->getCurveLength(curve);
    std::vector<AM_Point> line;
    for (int32_t i = 0; start >= 0 && i < count; ++i)
    {
        const SplineSegment& s = curves->segment(start + i);
        const AM_Point a = toScreen({s.x0, s.y0}, length);
        const AM_Point b = toScreen({s.x3, s.y3}, length);
        if (b.x < area.x || a.x > area.x + area.w)
            continue;
        // A segment less than two pixels wide has no column between its ends to sample, so a
        // straight line stands in for it. This also covers vertical segments.
        if (b.x - a.x < 2.0f)
        {
            context->drawLine(a, b, lineWidth);
            continue;
        }
        line.clear();
        if (a.x >= area.x)
            line.push_back(a);
        // One point per pixel column, each at the level the segment has
        // there; at most the area's width of them.
        const float last = std::min(b.x, area.x + area.w);
        float t = 0.0f;
        // Starts one pixel after a, or at the area's left edge when the segment begins further
        // left. The floor can fall just outside the area, for example at 10 for an edge at 10.5,
        // and that column is skipped.
        for (float x = std::max(a.x + 1.0f, std::floor(area.x)); x < last; x += 1.0f)
        {
            if (x < area.x)
                continue;
            const float curveX = fromScreen({x, 0.0f}, length).x;
            // Columns run from left to right, so the parameter found for one is passed on as the
            // starting value for the next.
            t = s.parameterForX(curveX, t);
            line.push_back(toScreen({curveX, s.yAt(t)}, length));
        }
        if (b.x <= area.x + area.w)
            line.push_back(b);
        if (line.size() >= 2)
            context->drawPolyline(line.data(), static_cast<int>(line.size()), lineWidth, false);
    }
}

void AM_SplineWaveEditor::drawSegmentHandles(const SplineSegment& s, const AM_Rect& r,
                                             AM_Context* context)
{
    // Scales the segment to its own x range instead of the view window, so it fills the rectangle.
    // A segment of no width goes to the left edge.
    auto map = [&r, &s](float x, float y)
    {
        const float w = s.x3 - s.x0;
        return AM_Point{r.x + (w != 0.0f ? (x - s.x0) / w : 0.0f) * r.w, r.y + (1.0f - y) * r.h};
    };
    context->fillCircle(map(s.x0, s.y0), dotRadius);
    context->fillCircle(map(s.x3, s.y3), dotRadius);
    context->drawCircle(map(s.x1, s.y1), dotRadius, 1.0f);
    context->drawCircle(map(s.x2, s.y2), dotRadius, 1.0f);
}

void AM_SplineWaveEditor::drawSegmentInRect(const SplineSegment& s, const AM_Rect& r,
                                            AM_Context* context)
{
    std::vector<AM_Point> line;
    // Samples evenly in the parameter, not in x, with one more point than columns: a width of 100
    // gives 101 points, both ends included. The clamp keeps the divisor at 1 or more and bounds
    // the work for very wide rectangles.
    const int32_t columns = std::clamp(static_cast<int32_t>(r.w), 1, 2048);
    for (int32_t i = 0; i <= columns; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(columns);
        const float w = s.x3 - s.x0;
        line.push_back({r.x + (w != 0.0f ? (s.xAt(t) - s.x0) / w : 0.0f) * r.w,
                        r.y + (1.0f - s.yAt(t)) * r.h});
    }
    context->drawPolyline(line.data(), static_cast<int>(line.size()), lineWidth, false);
}

void AM_SplineWaveEditor::drawPoints(int32_t curve, AM_Context* context)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_Colour* dot = getColour(kDot);
    if (!dot && viewMan)
        dot = viewMan->findColour("green");
    AM_Colour* selectedDot = getColour(kDotSelect);
    if (!selectedDot && viewMan)
        selectedDot = viewMan->findColour("orange");
    auto paint = [context](AM_Colour* colour, uint32_t fallback)
    {
        if (colour)
            context->setPaint(colour);
        else
            context->setColour(fallback);
    };
    const AM_Rect area = getCurveArea();
    const int32_t start = curves->getCurve(curve);
    const int32_t count = curves->getNumSegments(curve);
    const float length = curves->getCurveLength(curve);
    for (int32_t i = 0; start >= 0 && i < count; ++i)
    {
        const SplineSegment& s = curves->segment(start + i);
        const AM_Point a = toScreen({s.x0, s.y0}, length);
        const AM_Point b = toScreen({s.x3, s.y3}, length);
        if (b.x < area.x || a.x > area.x + area.w)
            continue;
        if (s.kind() == SplineSegment::kFree)
        {
            const AM_Point c1 = toScreen({s.x1, s.y1}, length);
            const AM_Point c2 = toScreen({s.x2, s.y2}, length);
            context->drawLine(a, c1, lineWidth * 0.5f);
            context->drawLine(b, c2, lineWidth * 0.5f);
            context->drawCircle(c1, dotRadius, 1.0f);
            context->drawCircle(c2, dotRadius, 1.0f);
        }
        paint((s.selection & SplineSegment::kStartSelected) ? selectedDot : dot,
              (s.selection & SplineSegment::kStartSelected) ? 0xFFA500FFu : 0x00FF00FFu);
        context->fillCircle(a, dotRadius);
        // Each segment paints only its start, since its end is the start of the next. The last
        // segment has no successor and paints its end as well.
        if (i == count - 1)
        {
            paint((s.selection & SplineSegment::kEndSelected) ? selectedDot : dot,
                  (s.selection & SplineSegment::kEndSelected) ? 0xFFA500FFu : 0x00FF00FFu);
            context->fillCircle(b, dotRadius);
        }
    }
}

void AM_SplineWaveEditor::draw(AM_Context* context)
{
    if (!context)
        return;
    paintPlate(context, getGraphic(0), getColour(kBackground), getColour(kBorder), 1.0f);
    if (AM_Colour* line = getColour(kLine))
        context->setPaint(line);
    else
        context->setColour(0.0f, 0.0f, 0.0f, 1.0f);
    drawCurve(currentCurve, context);
    // drawPoints draws the first visible segment's handles before it sets a paint of its own, so
    // they take the colour chosen here.
    if (AM_Colour* dot = getColour(kDot))
        context->setPaint(dot);
    else
        context->setColour(0.0f, 1.0f, 0.0f, 1.0f);
    drawPoints(currentCurve, context);
}
