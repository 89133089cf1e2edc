// The multipoint wave editor's drawing: background and border, the wave
// number, in draw mode the morph curve and the value columns, in the point
// modes the fill, the morph curve, the selected wave's curve and its
// handles, and the selection band.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/Controls/AM_View_MultiPoint.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// The indices given to getColour. A null colour usually switches off the part it belongs to, and
// an absent kSelectDot falls back to kDot for the handles.
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kDot = 2,
    kLine = 3,
    kText = 4,
    kSelectDot = 5,
    kMorphCurve = 6,
    kCurveFill = 7,
};
constexpr int32_t kColumns = MultipointWaveValues::kValues;
// Points per segment with both ends included, which makes 31 steps; kMorphSteps counts the lines
// instead.
constexpr int32_t kCurveSteps = 32;
constexpr int32_t kMorphSteps = 10;

// The wave shown for the morph display and the blend towards the next one.
struct MorphPlace
{
    int32_t wave = 0;
    int32_t next = 0;
    float fraction = 0.0f;
};

MorphPlace morphPlace(float position, bool wrapToFirst)
{
    MorphPlace m;
    // Position 3.25 gives wave 3, next 4 and fraction 0.25. The whole part stops at 15, so 15.5
    // keeps wave 15 with fraction 0.5, and a negative position gives wave 0 with fraction 0.
    const float whole = std::floor(std::clamp(position, 0.0f, 15.0f));
    m.wave = static_cast<int32_t>(whole);
    m.fraction = std::clamp(position - whole, 0.0f, 1.0f);
    m.next = m.wave + 1;
    // Past wave 15 the blend runs either back to wave 0 or from wave 15 to itself, which shows
    // wave 15 unchanged. Both results are valid rows.
    if (m.next > 15)
        m.next = wrapToFirst ? 0 : 15;
    return m;
}

} // namespace

void AM_View_Multipoint::drawValues(AM_Context* context)
{
    const AM_Rect a = drawingArea();
    const float centre = a.y + a.h / 2.0f;
    // Dividing by 127 puts the first value at the left edge and the last at the right edge, each
    // moved by half a unit.
    const auto columnX = [&](int32_t k)
    { return a.x + 0.5f + static_cast<float>(k) * a.w / static_cast<float>(kColumns - 1); };
    if (AM_Colour* morph = getColour(kMorphCurve))
    {
        // Does not wrap, unlike the morph curve of the point modes.
        const MorphPlace m = morphPlace(selectPosition, false);
        const auto level = [&](int32_t k)
        {
            const float v0 = values.v[m.wave][k];
            return v0 + (values.v[m.next][k] - v0) * m.fraction;
        };
        context->setPaint(morph);
        // Drawn before the columns so that these lie on top. Values count upwards and the vertical
        // coordinate downwards, so the level is subtracted from the centre.
        for (int32_t k = 0; k + 1 < kColumns; ++k)
            context->drawLine({columnX(k), centre + 0.5f - level(k) * a.h / 2.0f},
                              {columnX(k + 1), centre + 0.5f - level(k + 1) * a.h / 2.0f}, 1.0f);
    }
    if (AM_Colour* line = getColour(kLine))
    {
        context->setPaint(line);
        const float* wave = values.v[selectedWave];
        for (int32_t k = 0; k < kColumns; ++k)
            context->drawLine({columnX(k), centre}, {columnX(k), centre - wave[k] * a.h / 2.0f},
                              1.0f);
    }
}

void AM_View_Multipoint::drawMorphCurve(AM_Context* context)
{
    const AM_Rect a = drawingArea();
    // Wraps, so a position between 15 and 16 blends the last wave towards the first.
    const MorphPlace m = morphPlace(selectPosition, true);
    const int32_t n = waveset.count();
    const AM_Multipoint::Closing c = closing();
    if (AM_Colour* morph = getColour(kMorphCurve))
        context->setPaint(morph);
    for (int32_t i = 0; i < n; ++i)
    {
        const auto at = [&](float t)
        {
            // Both waves are taken at the same segment and the same fraction t, not at the same x.
            // That works because they share one point count, and it lets the points glide sideways
            // as well as up and down.
            const auto place = [&](int32_t w)
            {
                const float x0 = waveset.x[w][i];
                const float x1 = i + 1 < n ? waveset.x[w][i + 1] : 1.0f;
                return AM_Point{x0 + (x1 - x0) * t, AM_Multipoint::levelAt(waveset, w, i, t, c)};
            };
            const AM_Point p = place(m.wave);
            const AM_Point q = place(m.next);
            // Level -1 maps to the top of the area and +1 to the bottom, so no sign change is
            // needed here.
            return AM_Point{a.x + a.w * (p.x + (q.x - p.x) * m.fraction),
                            a.y + (p.y + (q.y - p.y) * m.fraction + 1.0f) * a.h / 2.0f};
        };
        AM_Point from = at(0.0f);
        for (int32_t s = 1; s <= kMorphSteps; ++s)
        {
            const AM_Point to = at(static_cast<float>(s) / static_cast<float>(kMorphSteps));
            context->drawLine(from, to, 1.0f);
            from = to;
        }
    }
}

void AM_View_Multipoint::drawPoints(AM_Context* context)
{
    const AM_Rect a = drawingArea();
    const int32_t n = waveset.count();
    const int32_t w = selectedWave;
    const AM_Multipoint::Closing c = closing();
    // The selected wave's curve, segment by segment, in screen points.
    std::vector<std::vector<AM_Point>> segments(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const AM_Point start = handlePosition(i);
        // Handle n is the end handle, so the last segment closes the wave.
        const AM_Point end = handlePosition(i + 1 < n ? i + 1 : n);
        segments[i].reserve(kCurveSteps);
        for (int32_t k = 0; k < kCurveSteps; ++k)
        {
            // Reaches exactly 1 at the last step, so each segment ends where the next begins and
            // the line shows no gaps.
            const float t = static_cast<float>(k) / static_cast<float>(kCurveSteps - 1);
            segments[i].push_back(
                {start.x + (end.x - start.x) * t + 0.5f,
                 a.y + (AM_Multipoint::levelAt(waveset, w, i, t, c) + 1.0f) * a.h / 2.0f});
        }
    }
    // Copies the points before the line drawing below hands the same arrays to optimizePath for
    // changing.
    if (AM_Colour* fill = getColour(kCurveFill))
    {
        std::vector<AM_Point> area;
        area.reserve(static_cast<size_t>(n) * kCurveSteps + 2);
        for (const auto& s : segments)
            area.insert(area.end(), s.begin(), s.end());
        if (!area.empty())
        {
            const float centre = a.y + a.h / 2.0f;
            // Two corners on the centre line, below or above the last and the first point, close
            // the polygon, so the fill lies between the curve and level 0.
            area.push_back({area.back().x, centre});
            area.push_back({area.front().x, centre});
            context->setPaint(fill);
            context->fillPolygon(area.data(), static_cast<int>(area.size()), fill);
        }
    }
    // Called between the fill and the line, which places it over the one and under the other.
    drawMorphCurve(context);
    if (AM_Colour* line = getColour(kLine))
    {
        context->setPaint(line);
        for (auto& s : segments)
        {
            // The return value is used as the number of points left at the front of the array;
            // fewer than two make no line.
            const int kept = optimizePath(s.data(), static_cast<int>(s.size()), 0.5f, 0.2f);
            if (kept >= 2)
                context->drawPolyline(s.data(), kept, lineWidth, false);
        }
    }
    const float half = dotSize * 0.5f;
    // Includes h = n, the end handle, so n + 1 handles are drawn, on top of the curves.
    for (int32_t h = 0; h <= n; ++h)
    {
        AM_Colour* colour =
            isHandleSelected(h) && getColour(kSelectDot) ? getColour(kSelectDot) : getColour(kDot);
        if (!colour)
            continue;
        const AM_Point p = handlePosition(h);
        context->setPaint(colour);
        if (dotShape == 1)
            context->fillCircle(p, half);
        else
            context->fillRect({p.x - half, p.y - half, dotSize, dotSize});
    }
}

void AM_View_Multipoint::draw(AM_Context* context)
{
    if (!context)
        return;
    // Everything up to popClip stays inside the control's bounds. The two calls must stay paired,
    // so a return added between them would leave the clip in place.
    context->pushClip();
    context->intersectClipRect(bounds);
    if (AM_Colour* background = getColour(kBackground))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        // Inset by half a unit on each side so that the whole stroke falls within the clip.
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
    }
    // Painted over the background and border but under the label and the wave.
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paint(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    if (AM_Colour* text = getColour(kText))
    {
        char label[16];
        // Waves are numbered from 0 inside and from 1 on screen; "Wave 16" fits the 16 characters
        // easily.
        AM_STD::sprintv(label, "Wave %d", selectedWave + 1);
        if (AM_Font* font = AM_FontControl::getFontList())
            context->setFont(font);
        context->setFontSize(32.0f);
        context->setPaint(text);
        context->drawText(label, drawingArea(), 1, 1);
    }
    if (mode == kDraw)
        drawValues(context);
    else
        drawPoints(context);
    // Comes last so that the band stays visible over the wave and its handles.
    if (bandActive)
        if (AM_Colour* selected = getColour(kSelectDot))
        {
            context->setPaint(selected);
            context->frameRect(band, 1.0f);
        }
    context->popClip();
}
