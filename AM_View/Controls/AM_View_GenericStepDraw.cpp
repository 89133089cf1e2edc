// The step editor's painting: the frame, the centre line, the stairs, lines
// and bars of the step display with their dots, and the fading needle
// display.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_GenericStep.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cmath>
#include <vector>

// Paints the step editor inside a clip of its bounds. After the geometry is refreshed, the layers
// go on from back to front: background, border, graphic, centre line, and then either one of three
// step pictures or the needle. The step pictures take their positions from stepToPoint and leave
// out a layer whose colour slot is empty. The needle keeps its last positions in trailX and trailY
// and moves them on at each paint, so the speed of its fading follows the rate of painting.
void AM_View_GenericStep::draw(AM_Context* context)
{
    if (!context)
        return;
    // A needle whose meter or height runs past its range, and dots and lines
    // a skin made large, reach past the bounds; the control's redraw covers
    // only its bounds, so nothing is drawn outside them.
    context->pushClip();
    context->intersectClipRect(bounds);
    drawClipped(context);
    context->popClip();
}

void AM_View_GenericStep::drawClipped(AM_Context* context)
{
    // Comes first so that the painters below find plot and stepWidth fitting the present bounds.
    refreshGeometry();
    if (AM_Colour* background = getColour(kBackground))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        // The half pixel inset puts the thin line on pixel centres and keeps it inside the clip:
        // bounds from 10 to 110 give edges at 10.5 and 109.5.
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paintSimple(context, bounds, 1.0f);
    AM_Colour* dot = getColour(kDot);
    if (dot)
    {
        // The middle of the area left by a 2.5 margin on each side: with y 0 and h 45 this is 2.5
        // + 20 = 22.5.
        const float m = bounds.y + 2.5f + (bounds.h - 5.0f) / 2.0f;
        context->setPaint(dot);
        context->drawLine({bounds.x + 2.5f, m}, {bounds.x + bounds.w - 2.5f, m}, 0.5f);
    }
    // Each case returns, so the needle below belongs to the other display alone. An unknown mode
    // keeps the layers painted so far and is logged.
    if (inStepDisplay())
    {
        switch (stepMode)
        {
            case 0:
                drawStairs(context);
                return;
            case 1:
                drawLines(context);
                return;
            case 2:
                drawBars(context);
                return;
            default:
                AM_STD::log("unknown step mode in generic Step view");
                return;
        }
    }
    // drawNeedle reads the dot colour without testing it, so this check is its precondition.
    if (dot)
        drawNeedle(context);
}

// Later choices win: the step's own slot, then the meter colour, then the selection colour. An
// empty meter or selection slot leaves the paint set before it.
void AM_View_GenericStep::setStepColour(AM_Context* context, int32_t step, int32_t ownSlot)
{
    context->setPaint(getColour(ownSlot));
    // While a selection is active the meter step is not marked here, so the two marks never
    // compete for one step.
    if (step == meterStep && !row.selectionActive)
        if (AM_Colour* meter = getColour(kMeterColour))
            context->setPaint(meter);
    // The range test comes before the array access because the step is used as an index.
    if (row.selectionActive && step >= 0 && step < kMaxSteps && row.selected[step] != 0)
        if (AM_Colour* selected = getColour(kSelectDot))
            context->setPaint(selected);
}

void AM_View_GenericStep::drawStairs(AM_Context* context)
{
    // The zero level of the picture. The height is cut to whole units first, so 101.7 gives 50.5
    // below the top of the plot.
    const float c = plot.y + std::trunc(plot.h) / 2.0f;
    const int32_t n = row.stepCount;
    float px = 0.0f;
    float py = 0.0f;
    if (AM_Colour* fill = getColour(kFill))
    {
        std::vector<AM_Point> points;
        // The outline starts on the zero level, takes two points for each step and returns to the
        // zero level: four steps make 1 + 8 + 1 = 10 points.
        points.push_back({plot.x, c + 0.5f});
        for (int32_t i = 0; i < n; ++i)
        {
            stepToPoint(i, px, py);
            points.push_back({px + 0.5f, py + 0.5f});
            points.push_back({px + 0.5f + stepWidth, py + 0.5f});
        }
        // px and py still hold the last step after the loop, so this drops from its right edge to
        // the zero level.
        points.push_back({px + 0.5f + stepWidth, c + 0.5f});
        context->setPaint(fill);
        context->fillPolygon(points.data(), static_cast<int>(points.size()), fill);
    }
    if (AM_Colour* line = getColour(kLine))
    {
        context->setPaint(line);
        // Carries the height of the step before, so that each riser joins two neighbours; the
        // first one rises from the zero level.
        float level = c + 0.5f;
        for (int32_t i = 0; i < n; ++i)
        {
            stepToPoint(i, px, py);
            context->drawLine({px + 0.5f, level}, {px + 0.5f, py + 0.5f}, lineWidth);
            context->drawLine({px + 0.5f + stepWidth, py + 0.5f}, {px + 0.5f, py + 0.5f},
                              lineWidth);
            level = py + 0.5f;
        }
        context->drawLine({px + 0.5f + stepWidth, level}, {px + 0.5f + stepWidth, c + 0.5f},
                          lineWidth);
    }
    // Dots come last so that they lie on top of the fill and the lines.
    if (getColour(kDot))
        for (int32_t i = 0; i < n; ++i)
            drawStepDot(context, i);
}

void AM_View_GenericStep::drawLines(AM_Context* context)
{
    const float c = plot.y + std::trunc(plot.h) / 2.0f;
    const int32_t n = row.stepCount;
    float firstX = 0.0f;
    float firstY = 0.0f;
    // The first step is kept because the curve wraps round: its last segment runs to the first
    // step's height, as if the pattern started again.
    stepToPoint(0, firstX, firstY);
    float px = 0.0f;
    float py = 0.0f;
    if (AM_Colour* fill = getColour(kFill))
    {
        std::vector<AM_Point> points;
        points.push_back({plot.x, c + 0.5f});
        for (int32_t i = 0; i < n; ++i)
        {
            stepToPoint(i, px, py);
            points.push_back({px, py + 0.5f});
        }
        // One step width past the last point the outline reaches the first step's height, then
        // drops to the zero level.
        points.push_back({px + stepWidth, firstY + 0.5f});
        points.push_back({px + stepWidth, c + 0.5f});
        context->setPaint(fill);
        context->fillPolygon(points.data(), static_cast<int>(points.size()), fill);
    }
    if (AM_Colour* line = getColour(kLine))
    {
        context->setPaint(line);
        AM_Point from{firstX + 0.5f, firstY + 0.5f};
        // Starts at the second step, since the first is already the starting point. With a single
        // step the loop does nothing and the closing line below is level.
        for (int32_t i = 1; i < n; ++i)
        {
            stepToPoint(i, px, py);
            const AM_Point to{px + 0.5f, py + 0.5f};
            context->drawLine(from, to, lineWidth);
            from = to;
        }
        context->drawLine(from, {from.x + stepWidth, firstY + 0.5f}, lineWidth);
    }
    if (getColour(kDot))
        for (int32_t i = 0; i < n; ++i)
            drawStepDot(context, i);
}

void AM_View_GenericStep::drawBars(AM_Context* context)
{
    const float c = plot.y + std::trunc(plot.h) / 2.0f;
    const int32_t n = row.stepCount;
    float px = 0.0f;
    float py = 0.0f;
    // Only the presence of the line colour matters here; the paint is chosen anew for each bar.
    if (getColour(kLine))
    {
        const bool narrow = stepWidth < 3.0f;
        // A wide bar leaves at least one unit free to its neighbour: a step width of 7.4 gives 6.
        // Below 3 the bars are one unit wide.
        const float width = narrow ? 1.0f : std::floor(stepWidth - 1.0f);
        for (int32_t i = 0; i < n; ++i)
        {
            stepToPoint(i, px, py);
            // The hover bar shows in "Meter", even when that slot is empty
            // (the empty paint is opaque black).
            setStepColour(context, i, i == hoverStep ? kMeterColour : kLine);
            // The bar is a thick vertical line, so x is its middle: px 20.3 with width 6 gives 20
            // + 3 = 23, covering 20 to 26.
            const float x = narrow ? px + 0.5f : std::floor(px + 0.5f) + width / 2.0f;
            // Both ends reach half a unit further, so a step exactly on the zero level still shows
            // as a mark one unit high, from c - 0.5 to c + 0.5.
            if (py >= c)
                context->drawLine({x, c - 0.5f}, {x, py + 0.5f}, width);
            else
                context->drawLine({x, c + 0.5f}, {x, py - 0.5f}, width);
        }
    }
    if (AM_Colour* dot = getColour(kDot))
    {
        AM_Colour* meter = getColour(kMeterColour);
        for (int32_t i = 0; i < n; ++i)
        {
            stepToPoint(i, px, py);
            // The dots show only the meter step; a selected step is marked by its bar, through
            // setStepColour.
            context->setPaint(i == meterStep && meter ? meter : dot);
            // These squares are always 3 by 3 and take no notice of dotSize or dotShape: px 20.7
            // gives 19 to 22.
            const AM_Rect square{std::trunc(px) - 1.0f, std::trunc(py) - 1.0f, 3.0f, 3.0f};
            // Painting the same square repeatedly makes a translucent colour denser; with ordinary
            // blending an alpha of 0.5 builds up to about 0.94.
            for (int k = 0; k < 4; ++k)
                context->fillRect(square);
        }
    }
}

void AM_View_GenericStep::drawStepDot(AM_Context* context, int32_t step)
{
    float px = 0.0f;
    float py = 0.0f;
    stepToPoint(step, px, py);
    const float d = dotSize;
    const AM_Rect square{px - d / 2.0f, py - d / 2.0f, d, d};
    // Strict comparisons, so a dot that merely touches the edge of the bounds counts as outside
    // and is skipped.
    const bool overlaps = square.x < bounds.x + bounds.w && square.x + d > bounds.x &&
                          square.y < bounds.y + bounds.h && square.y + d > bounds.y;
    if (!overlaps)
        return;
    setStepColour(context, step, kDot);
    if (dotShape == 0)
        context->fillRect(square);
    else
        context->fillCircle({px, py}, d / 2.0f);
}

void AM_View_GenericStep::drawNeedle(AM_Context* context)
{
    // Runs from the oldest slot down, so each position is copied before it is overwritten; the one
    // in slot 7 drops out.
    for (int32_t k = 7; k > 0; --k)
    {
        trailX[k] = trailX[k - 1];
        trailY[k] = trailY[k - 1];
    }
    // Used when no parameter on the port gives a range.
    float low = -1.0f;
    float high = 1.0f;
    if (const ParamInfo* wave = getParamInfo(kWaveValPort))
    {
        low = wave->minValue;
        high = wave->maxValue;
    }
    // A range without width draws the needle at its zero level.
    const float span = high - low != 0.0f ? high - low : 1.0f;
    const float h = bounds.h - 5.0f;
    // The height of value 0: a range of -1 to 1 puts it halfway down the area, a range of 0 to 1
    // at its bottom. From there, with h 100 and the first range, a value of 0.5 rises by 25.
    const float y0 = bounds.y + 2.5f + h * high / span;
    trailX[0] = bounds.x + 2.5f + (bounds.w - 5.0f) * lastMeterValue;
    trailY[0] = y0 - h * waveValue / span;
    AM_Colour* dot = getColour(kDot);
    float alpha = dot->alpha;
    for (int32_t k = 1; k < 8; ++k)
    {
        // Each older needle keeps 70 percent of the one before, so the seventh has about 8 percent
        // of the full alpha. The fade moves on even when a slot is skipped.
        alpha *= 0.7f;
        context->setColour(dot->red, dot->green, dot->blue, alpha);
        // A zero x stands for a slot that holds no position yet.
        if (trailX[k] != 0.0f)
            context->drawLine({trailX[k], y0}, {trailX[k], trailY[k]}, 2.0f);
    }
    context->setPaint(dot);
    // The present needle comes last, at full strength over its trail.
    context->drawLine({trailX[0], y0}, {trailX[0], trailY[0]}, 2.0f);
}
