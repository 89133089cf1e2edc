// The unordered spline editor's drawing: the plate, the segments as
// polylines of one point per pixel column, the knots with their handles and
// the rubber band.
#include "AM_View/Controls/AM_UnorderedSplineEditor.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"

#include <cmath>

namespace
{

// The rubber band without a "SelectRect" colour.
constexpr float kBandRed = 0.0f;
constexpr float kBandGreen = 0.7f;
constexpr float kBandBlue = 0.3f;
constexpr float kBandAlpha = 0.2f;
// Stays below the largest int32_t (about 2.1e9), so a width limited to it can be cast without
// overflow.
constexpr float kMostColumns = 1.0e9f;

} // namespace

// The control's own colour slot wins; the named colour of the view manager is the fallback.
// Without a view manager the result is null, so callers test the pointer before they paint.
AM_Colour* AM_UnorderedSplineEditor::colourOr(int32_t slot, const char* fallback) const
{
    if (AM_Colour* colour = getColour(slot))
        return colour;
    AM_ViewMan* viewMan = getViewMan();
    return viewMan ? viewMan->findColour(fallback) : nullptr;
}

// Expects a to be the left knot, as the neighbours of a sorted copy are. The points go into out
// from left to right. An end that is not finite, or a segment wholly left or right of the content,
// gives 0.
int32_t AM_UnorderedSplineEditor::segmentPolyline(const SplineKnot& a, const SplineKnot& b,
                                                  AM_Point* out) const
{
    const AM_Rect c = getContentRect();
    const float cl = c.x;
    const float cr = c.x + c.w;
    AM_CubicSegment s = segmentBezier(a, b);
    for (AM_Point& p : s.p)
        p = unitToPixel(p, 0.0f);
    if (!std::isfinite(s.p[0].x) || !std::isfinite(s.p[3].x) || s.p[3].x < cl || s.p[0].x > cr)
        return 0;
    // Deep zooms make segments wider than an int holds; they are limited
    // before the columns are counted.
    const float width = std::fmin(s.p[3].x - s.p[0].x, kMostColumns);
    // Also catches a reversed segment: its width is negative, so it ends up in the two-point case
    // below.
    const int32_t n = std::isfinite(width) ? static_cast<int32_t>(width) : 0;
    int32_t count = 0;
    if (n < 2)
    {
        out[count++] = s.p[0];
        out[count++] = s.p[3];
        return count;
    }
    // An end left of the content is left out; the polyline then begins at the first visible
    // column.
    if (s.p[0].x >= cl)
        out[count++] = s.p[0];
    // The visible columns 1 .. n - 1; when more than the buffer holds beside
    // the two ends, every stride-th column is taken so the polyline still
    // spans the whole segment.
    const float lastColumn = static_cast<float>(n - 1);
    // With the content at 10 and the segment starting at -90.5, the first column is ceil(100.5) =
    // 101, which lies at 10.5. Limiting the value to one past the last column keeps the cast in
    // range and leaves the loop empty when no column is visible.
    const float firstVisible = std::fmin(std::ceil(cl - s.p[0].x), lastColumn + 1.0f);
    const int32_t kFirst = firstVisible > 1.0f ? static_cast<int32_t>(firstVisible) : 1;
    const float lastVisible = std::fmin(std::floor(cr - s.p[0].x), lastColumn);
    const int32_t kLast = lastVisible > 0.0f ? static_cast<int32_t>(lastVisible) : 0;
    const int32_t room = kPolylinePoints - 2;
    const int32_t columns = kLast - kFirst + 1;
    // Rounded up so that the columns taken fit the room of 2046: 5000 columns give (5000 + 2045) /
    // 2046 = 3, about 1667 points.
    const int32_t stride = columns > room ? (columns + room - 1) / room : 1;
    // Stops one short of the buffer's size, which keeps a place for the right end.
    for (int32_t k = kFirst; k <= kLast && count < kPolylinePoints - 1; k += stride)
    {
        const float x = s.p[0].x + static_cast<float>(k);
        // The column bounds were rounded in float, so a column at the edge can still fall just
        // outside; these two tests settle it by its actual x.
        if (x < cl)
            continue;
        if (x > cr)
            break;
        // A Bezier is not evenly spaced in t, so the t belonging to this column's x is solved
        // first and the point is taken there.
        out[count++] = bezierPoint(s, solveBezierTForX(s, x, -1.0f));
    }
    if (s.p[3].x <= cr)
        out[count++] = s.p[3];
    return count;
}

void AM_UnorderedSplineEditor::drawCurves(AM_Context* context)
{
    // Drawing works on a copy in order of x, so the knots of the curve keep their positions, which
    // the grab fields refer to.
    SplineKnotList sorted;
    curve.sortedCopy(sorted);
    if (sorted.size() < 2)
        return;
    AM_Point points[kPolylinePoints];
    for (int32_t i = 0; i + 1 < sorted.size(); ++i)
    {
        const SplineKnot& a = sorted[i];
        const SplineKnot& b = sorted[i + 1];
        const int32_t count = segmentPolyline(a, b, points);
        if (count < 2)
            continue;
        AM_Colour* paint = nullptr;
        // While a segment is grabbed its highlight goes before the selection colour. After the
        // release both fields are 0, which no pair of two different knots matches.
        if (a.id == grabbedStart && b.id == grabbedEnd)
            paint = colourOr(kLineHilite, "white");
        else if (a.selected && b.selected)
            paint = colourOr(kLineSelect, "orange");
        else
            paint = colourOr(kLine, "green");
        if (!paint)
            continue;
        context->setPaint(paint);
        context->drawPolyline(points, count, lineWidth, false);
    }
}

// A knot outside the content horizontally is skipped together with its handles. The dot is painted
// after the handle lines and so covers their start.
void AM_UnorderedSplineEditor::drawKnots(AM_Context* context)
{
    SplineKnotList sorted;
    curve.sortedCopy(sorted);
    const AM_Rect c = getContentRect();
    const int32_t n = sorted.size();
    AM_Colour* knotsColour = colourOr(kKnots, "trans white");
    for (int32_t i = 0; i < n; ++i)
    {
        const SplineKnot& k = sorted[i];
        const AM_Point at = unitToPixel({k.x, k.y}, 0.0f);
        if (at.x < c.x || at.x > c.x + c.w)
            continue;
        // Uses the same test that decides whether a handle can be grabbed, which keeps what is
        // seen and what can be dragged in agreement.
        if (knotsColour && (handleShown(k.id, false) || handleShown(k.id, true)))
        {
            context->setPaint(knotsColour);
            for (const bool out : {false, true})
            {
                if (!handleShown(k.id, out))
                    continue;
                const AM_Point handle = getHandlePoint(k.id, out, true);
                context->drawLine(at, handle, lineWidth / 2.0f);
                context->drawCircle(handle, dotRadius, 1.0f);
            }
        }
        if (AM_Colour* dot = k.selected ? colourOr(kDotSelect, "orange") : colourOr(kDot, "green"))
        {
            context->setPaint(dot);
            context->fillCircle(at, dotRadius);
        }
    }
}

// Paints from back to front: plate, background, border, curves, knots, and last the rubber band,
// so that its translucent fill lies over the knots it selects.
void AM_UnorderedSplineEditor::drawEditor(AM_Context* context)
{
    if (!context)
        return;
    if (AM_Graphic* plate = getGraphic(0))
        plate->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* background = getColour(kBackground))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
    // A handle lies on its segment, which a zoomed view leaves running far
    // beyond the editor: nothing of it is painted over the controls beside.
    context->pushClip();
    context->intersectClipRect(bounds);
    drawCurves(context);
    drawKnots(context);
    context->popClip();
    if (grab != kGrabBand)
        return;
    // Taking the minimum and the absolute difference allows a drag in any direction: a press at
    // (100, 50) and a pointer at (60, 80) give x 60, y 50, width 40, height 30.
    AM_Rect band{std::fmin(pressPixel.x, pointerPixel.x), std::fmin(pressPixel.y, pointerPixel.y),
                 std::fabs(pointerPixel.x - pressPixel.x),
                 std::fabs(pointerPixel.y - pressPixel.y)};
    // The clip has been popped by now, so the band is cut to the control here.
    band.intersect(bounds);
    if (AM_Colour* select = getColour(kSelectRect))
        context->setPaint(select);
    else
        context->setColour(kBandRed, kBandGreen, kBandBlue, kBandAlpha);
    context->fillRect(band);
}
