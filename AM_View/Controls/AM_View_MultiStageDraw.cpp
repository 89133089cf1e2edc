// The multi-stage envelope editor's drawing: background, loop strip, play
// position, border and drag-mode icons, the fill under the current
// envelope, the time grid with its labels, the shaded other envelopes, the
// current one and its dots.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/Controls/AM_View_MultiStage.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Draws back to front, so what comes later covers what came before: draw clips to the control,
// then paints backdrop, loop strip, play position, border, fill, grid, shaded envelopes, the
// current envelope and its dots. Times and levels become pixels through timeToX and levelToY,
// which ties the curve, fill, grid and dots to one view window. The curve and the fill take their
// control points from AM_MSEG::controlPoints, so both follow the same shape. A colour slot with
// nothing in it drops its element or falls back to a plainer colour. The numbers below are the
// slots passed to getColour.
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kDot = 2,
    kLine = 3,
    kText = 4,
    kSelectDot = 5,
    kGrid = 6,
    kSelectLoop = 7,
    kLoopRegion = 8,
    kShadeEnv = 9,
    kLoopPoint = 10,
    kPhaseLine = 11,
    kOffLine = 12,
    kFill = 13,
};
constexpr int32_t kBackgroundGraphic = 0;
// Height of the loop strip at the top; the grid labels are drawn in a row of the same height above
// the plot.
constexpr float kStrip = 12.0f;
constexpr int32_t kMaxLabels = 24;

// Takes a missing colour or an empty rectangle as nothing to draw, so callers can pass getColour
// results and computed widths unchecked.
void fill(AM_Context* context, AM_Colour* colour, const AM_Rect& r)
{
    if (!colour || r.w <= 0.0f || r.h <= 0.0f)
        return;
    context->setPaint(colour);
    context->fillRect(r);
}

void line(AM_Context* context, AM_Colour* colour, const AM_Point& a, const AM_Point& b, float w)
{
    if (!colour)
        return;
    context->setPaint(colour);
    context->drawLine(a, b, w);
}

} // namespace

// Runs twice per draw. The two unchosen icons go down before drawStrip's background fill and the
// chosen one after it, so the fill lies over the former but not the latter.
void AM_View_MultiStage::drawIcons(AM_Context* context, bool chosen)
{
    updateIconRects();
    for (int32_t k = 0; k < 3; ++k)
    {
        AM_Graphic* icon = getGraphic(1 + k);
        if (!icon || (k == settings.dragMode) != chosen)
            continue;
        // iconOffAlpha is a percentage: 40 gives an alpha of 0.4, and values outside 0 to 100 are
        // held at the ends.
        const float alpha = chosen ? 1.0f : std::clamp(iconOffAlpha * 0.01f, 0.0f, 1.0f);
        icon->paint(context, iconRects[k], 1.0f, 0.0f, alpha, nullptr, nullptr);
    }
}

// Fills the background in pieces around the loop region instead of painting the region over it.
// Without a background colour the strip and its two separating lines are left out altogether.
void AM_View_MultiStage::drawStrip(AM_Context* context)
{
    AM_Colour* background = getColour(kBackground);
    if (!background)
        return;
    const MSEGEnvelope& e = current();
    const AM_Rect strip = {bounds.x, bounds.y, bounds.w, kStrip};
    if (AM_Colour* region = getColour(kLoopRegion))
    {
        const bool dragging = gesture == kMoveLoopStart || gesture == kMoveLoopEnd;
        AM_Colour* loop = dragging && getColour(kSelectLoop) ? getColour(kSelectLoop) : region;
        const float startX = timeToX(e.points[e.loopStart].time);
        const float endX = timeToX(e.points[e.loopEnd].time);
        // A loop that starts and ends on one point has no width to shade, so a downward triangle
        // marks it, unless its 16 units lie wholly outside the control.
        if (e.loopStart == e.loopEnd)
        {
            fill(context, background, strip);
            if (startX >= bounds.x - 8.0f && startX <= bounds.x + bounds.w + 8.0f)
            {
                const AM_Point triangle[] = {{startX - 8.0f, strip.y + 2.0f},
                                             {startX, strip.y + 11.0f},
                                             {startX + 8.0f, strip.y + 2.0f}};
                context->setPaint(loop);
                context->fillPolygon(triangle, 3, loop);
            }
        }
        else
        {
            const float left = std::clamp(startX, strip.x, strip.x + strip.w);
            // The region is at least 2 wide: with the strip at 0 to 200, a start at 50 and an end
            // at 50.5, right becomes 52. A loop scrolled off to the left gives left = right = 0,
            // and the minimum width in the last fill still leaves a thin mark at the edge.
            const float right = std::clamp(std::max(endX, startX + 2.0f), left, strip.x + strip.w);
            fill(context, background, {strip.x, strip.y, left - strip.x, kStrip});
            fill(context, background, {right, strip.y, strip.x + strip.w - right, kStrip});
            fill(context, loop, {left, strip.y, std::max(right - left, 2.0f), kStrip});
        }
    }
    else
    {
        fill(context, background, bounds);
    }
    line(context, getColour(kGrid), {bounds.x + 1.5f, bounds.y + 11.5f},
         {bounds.x + bounds.w - 0.5f, bounds.y + 11.5f}, 0.5f);
    fill(context, background, {bounds.x, bounds.y + kStrip, bounds.w, bounds.h - kStrip});
    // Has to follow the fill above, which would otherwise cover this line.
    line(context, getColour(kGrid), {bounds.x + 1.5f, bounds.y + bounds.h - 15.5f},
         {bounds.x + bounds.w - 0.5f, bounds.y + bounds.h - 15.5f}, 0.5f);
}

// The line is left out when pointerMode is 0 or lastPhase is negative. lastPhase is in the same
// time unit as the envelope points.
void AM_View_MultiStage::drawPhase(AM_Context* context)
{
    AM_Colour* colour = getColour(kPhaseLine);
    if (pointerMode == 0 || !colour || lastPhase < 0.0f)
        return;
    const AM_Rect plot = plotRect();
    // Truncating and adding a half puts the one-unit line at the middle of a pixel column, so it
    // stays sharp while it moves.
    const float x = std::trunc(timeToX(lastPhase)) + 0.5f;
    line(context, colour, {x, plot.y + 1.5f}, {x, plot.y + bounds.h - 31.0f}, 1.0f);
}

// Builds one polygon from the flattened curve and two corners on the plot's bottom edge.
void AM_View_MultiStage::drawFill(AM_Context* context)
{
    AM_Colour* colour = getColour(kFill);
    const MSEGEnvelope& e = current();
    const int32_t n = std::min(e.numSegments, MSEGEnvelope::kMaxSegments);
    // Written as a negated comparison so that an envelope of no length is refused, and one with a
    // NaN time too.
    if (!colour || n < 1 || !(e.points[n].time > e.points[0].time))
        return;
    AM_Path path;
    for (int32_t i = 0; i < n; ++i)
    {
        AM_CubicSegment s;
        s.p[0] = {timeToX(e.points[i].time), levelToY(e.points[i].level)};
        s.p[3] = {timeToX(e.points[i + 1].time), levelToY(e.points[i + 1].level)};
        AM_MSEG::controlPoints(s.p[0], s.p[3], e.points[i].curveS, e.points[i].curveBend, s.p[1],
                               s.p[2]);
        path.push_back(s);
    }
    std::vector<AM_Point> points;
    pathToPoints(path, points);
    // fillPolygon takes a single outline, so the separators that pathToPoints may put between
    // pieces have to go, or they would be taken as corners.
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const AM_Point& p)
                                { return p.x == kPathSeparator.x && p.y == kPathSeparator.y; }),
                 points.end());
    const AM_Rect plot = plotRect();
    // The curve ends at the right, so the right corner comes first; the other order would make the
    // outline cross itself.
    points.push_back({timeToX(e.points[n].time), plot.y + plot.h});
    points.push_back({timeToX(e.points[0].time), plot.y + plot.h});
    context->setPaint(colour);
    context->fillPolygon(points.data(), static_cast<int>(points.size()), colour);
}

// Draws a line for each whole time unit in the window and a label for every g-th one.
void AM_View_MultiStage::drawGrid(AM_Context* context)
{
    AM_Colour* grid = getColour(kGrid);
    AM_Colour* text = getColour(kText);
    const AM_Rect plot = plotRect();
    const auto first = static_cast<int32_t>(std::trunc(viewOffset));
    const auto last = static_cast<int32_t>(std::trunc(viewOffset + viewSpan));
    int32_t n = last - first;
    int32_t g = 1;
    while (n > kMaxLabels)
    {
        n /= 2;
        g *= 2;
    }
    // The labels use the first font of the process's font list.
    if (AM_Font* font = AM_FontControl::getFontList())
        context->setFont(font);
    context->setFontSize(9.0f);
    for (int32_t t = first; t <= last; ++t)
    {
        const float x = std::trunc(timeToX(static_cast<float>(t))) + 0.5f;
        // Tested on the time itself and not on the distance from first, so labels stay on the same
        // lines while the view scrolls.
        const bool labelled = t % g == 0;
        const float top = labelled ? plot.y - kStrip : plot.y;
        line(context, grid, {x, plot.y + plot.h}, {x, top}, 0.5f);
        // A label starting in the last 16 units before the right edge would be cut, so just its
        // line is drawn.
        if (!labelled || !text || x > plot.x + plot.w - 16.0f)
            continue;
        char label[16];
        // Labels count from 1: the line at time 0 reads 1.
        AM_STD::sprintv(label, "%d", t + 1);
        context->setPaint(text);
        context->drawText(label, {x + 3.5f, plot.y - kStrip, 32.0f, kStrip}, 0, 1);
    }
}

// Strokes the segments one by one, because the selected one may need its own paint. Passing null
// for selected turns the highlight off.
void AM_View_MultiStage::drawEnvelope(AM_Context* context, int32_t k, AM_Colour* colour,
                                      AM_Colour* selected)
{
    const MSEGEnvelope& e = envelopes[k];
    if (!colour || e.numSegments < 1)
        return;
    const int32_t n = std::min(e.numSegments, MSEGEnvelope::kMaxSegments);
    for (int32_t i = 0; i < n; ++i)
    {
        AM_CubicSegment s;
        s.p[0] = {timeToX(e.points[i].time), levelToY(e.points[i].level)};
        s.p[3] = {timeToX(e.points[i + 1].time), levelToY(e.points[i + 1].level)};
        AM_MSEG::controlPoints(s.p[0], s.p[3], e.points[i].curveS, e.points[i].curveBend, s.p[1],
                               s.p[2]);
        const bool isSelected = k == currentEnvelope && i == selectedSegment && selected;
        context->setPaint(isSelected ? selected : colour);
        context->drawPath(AM_Path{s}, lineWidth, false);
    }
}

void AM_View_MultiStage::drawDots(AM_Context* context)
{
    const MSEGEnvelope& e = current();
    const AM_Rect plot = plotRect();
    const float half = dotSize * 0.5f;
    // There is one more point than there are segments, hence the inclusive bound.
    for (int32_t i = 0; i <= std::min(e.numSegments, MSEGEnvelope::kMaxSegments); ++i)
    {
        const AM_Point c = {timeToX(e.points[i].time), levelToY(e.points[i].level)};
        // Skips a dot only when it lies wholly outside the plot; one that straddles the edge is
        // still drawn.
        if (c.x + half < plot.x || c.x - half > plot.x + plot.w || c.y + half < plot.y ||
            c.y - half > plot.y + plot.h)
            continue;
        AM_Colour* colour = getColour(kDot);
        // Selection wins over the loop marking. If a special colour is missing, the choice falls
        // through to the next, ending at the plain dot colour.
        if (i == selectedPoint && getColour(kSelectDot))
            colour = getColour(kSelectDot);
        else if ((i == e.loopStart || i == e.loopEnd) && getColour(kLoopPoint))
            colour = getColour(kLoopPoint);
        if (!colour)
            continue;
        context->setPaint(colour);
        if (dotShape == 1)
            context->fillCircle(c, half);
        else
            context->fillRect({c.x - half, c.y - half, dotSize, dotSize});
    }
}

void AM_View_MultiStage::draw(AM_Context* context)
{
    if (!context)
        return;
    // Paired with popClip at the end; a return added in between would leave the clip on the
    // context.
    context->pushClip();
    context->intersectClipRect(bounds);
    if (AM_Graphic* background = getGraphic(kBackgroundGraphic))
        background->paint(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    drawIcons(context, false);
    drawStrip(context);
    drawPhase(context);
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
    drawIcons(context, true);
    drawFill(context);
    drawGrid(context);
    for (int32_t k = 0; k < kEnvelopes; ++k)
    {
        // Another envelope is shaded only when it is switched on and its port has a parameter.
        if (k == currentEnvelope || envelopeActive[k] == 0 || !getParamInfo(envelopePort(k)))
            continue;
        drawEnvelope(context, k, getColour(kShadeEnv), nullptr);
    }
    AM_Colour* lineColour = getColour(kLine);
    // The current envelope is drawn even when switched off, since it can still be edited; the off
    // colour tells the two apart.
    if (envelopeActive[currentEnvelope] == 0 && getColour(kOffLine))
        lineColour = getColour(kOffLine);
    drawEnvelope(context, currentEnvelope, lineColour, getColour(kSelectDot));
    drawDots(context);
    context->popClip();
}
