// The segment envelope editor's drawing: the background (with its cut
// corners under a hexagon clip), each segment's lines and shape, and the
// hovered segment's handles and tool squares.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_SegmentEnvelope.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <vector>

namespace
{

// These values are slot numbers passed to getColour, so renumbering one fetches a different
// colour. Slot 6 is skipped.
enum Colour : int32_t
{
    kBackground = 0,
    kBorder = 1,
    kSeglineLeft = 2,
    kSeglineRight = 3,
    kLine = 4,
    kLineSelected = 5,
    kTool = 7,
    kToolSelected = 8,
};
constexpr uint32_t kClipOutline = 0xCC00CCAA;

} // namespace

void AM_View_SegmentEnvelope::drawBackground(AM_Context* context)
{
    // Each colour slot may be empty, in which case getColour gives null and that layer is simply
    // left out.
    if (AM_Colour* background = getColour(kBackground))
    {
        std::vector<AM_Point> outline;
        // The polygon is used only when hexaRectPath reports points. A zero clip or an empty
        // outline falls back to the plain rectangle.
        if (hexagonClip > 0.0f && hexaRectPath(outline, hexagonClip, bounds) > 0)
        {
            context->fillPolygon(outline.data(), static_cast<int>(outline.size()), background);
        }
        else
        {
            context->setPaint(background);
            context->fillRect(bounds);
        }
    }
    if (AM_Colour* border = getColour(kBorder))
    {
        context->setPaint(border);
        // The half-unit inset keeps the one-wide stroke inside the bounds: with x 10 and width 100
        // the frame runs from 10.5 to 109.5 and covers 10 to 110.
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           1.0f);
    }
    if (AM_Graphic* graphic = getGraphic(0))
        graphic->paint(context, bounds, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
}

void AM_View_SegmentEnvelope::drawTools(AM_Context* context, int32_t slot, const AM_Rect& r)
{
    // The hovered part falls back to the ordinary tool colour when no selected colour is set. The
    // result may still be null, so both users test it.
    const auto paintFor = [&](int32_t part)
    {
        AM_Colour* selected = getColour(kToolSelected);
        return part == hoveredPart && selected ? selected : getColour(kTool);
    };
    const SegmentEnvelopeBlock& b = *shown;
    if (switches.levelHandles)
    {
        const float hh = handleHeight;
        const float hw = handleWidth;
        for (const int32_t part : {kHead, kTail})
        {
            AM_Colour* colour = paintFor(part);
            if (!colour)
                continue;
            const float level = part == kHead ? b.headLevel[slot] : b.tailLevel[slot];
            // The tab slides over r.h - hh, so it stays inside the segment at both ends, while its
            // tip sits at the exact level. With r.y 0, r.h 100, hh 10 and level 0.25 the tab spans
            // 67.5 to 77.5 and the tip is at 75.
            const float t = r.y + (r.h - hh) * (1.0f - level);
            const float edge = part == kHead ? r.x : r.x + r.w;
            // The sign mirrors the tab, so the head's points right from the left edge and the
            // tail's points left from the right edge.
            const float s = part == kHead ? 1.0f : -1.0f;
            const AM_Point tab[] = {{edge, r.y + r.h * (1.0f - level)},
                                    {edge + s * hh, t + hh},
                                    {edge + s * hw, t + hh},
                                    {edge + s * hw, t},
                                    {edge + s * hh, t}};
            context->fillPolygon(tab, 5, colour);
        }
    }
    // Adding k to kShapeTool yields the shape, curve and ratchet parts in turn, so the Part values
    // must stay consecutive and in the order toolRect places the squares.
    if (switches.toolSquares)
        for (int32_t k = 0; k < 3; ++k)
            if (AM_Colour* colour = paintFor(kShapeTool + k))
            {
                context->setPaint(colour);
                context->fillRect(toolRect(r, k));
            }
}

void AM_View_SegmentEnvelope::drawSegment(AM_Context* context, int32_t slot)
{
    AM_Rect r;
    // In a magnifier a neighbouring segment can lie wholly outside the bounds; it is dropped
    // before its shape is built.
    if (!segmentRect(slot, r) || r.x > bounds.x + bounds.w || r.x + r.w < bounds.x)
        return;
    if (AM_Colour* left = getColour(kSeglineLeft))
    {
        context->setPaint(left);
        context->drawLine({r.x + 0.5f, r.y}, {r.x + 0.5f, r.y + r.h}, 1.0f);
    }
    if (AM_Colour* right = getColour(kSeglineRight))
    {
        context->setPaint(right);
        context->drawLine({r.x + r.w - 0.5f, r.y}, {r.x + r.w - 0.5f, r.y + r.h}, 1.0f);
    }
    AM_CubicSegment pieces[AM_SegmentShape::kMaxPieces];
    const int32_t n = AM_SegmentShape::buildShape(*shown, slot, pieces);
    AM_Path path;
    for (int32_t i = 0; i < n; ++i)
    {
        AM_CubicSegment s = pieces[i];
        // Shape points are fractions of the segment with y upwards. The mapping flips y and leaves
        // one unit at top and bottom for the two-wide line: at r.y 0 and r.h 100, 0 lands on 99
        // and 1 lands on 1.
        for (AM_Point& p : s.p)
            p = {r.x + r.w * p.x, r.y + r.h - 1.0f - (r.h - 2.0f) * p.y};
        path.push_back(s);
    }
    linesToCubicSegments(path);
    std::vector<AM_Point> outline;
    // The context clip set in draw is only the rectangle, so the cut corners need the path itself
    // trimmed. That can leave nothing to draw, hence the empty test below.
    if (hexagonClip > 0.0f && hexaRectPath(outline, hexagonClip, bounds) > 0)
        intersectCubicPath(path, outline);
    // A selected segment is highlighted under every profile. A hovered one loses its highlight
    // while the pointer is on a handle or tool, where the part's own colour shows the hover.
    const bool highlighted =
        slot == selectedSegment ||
        (switches.hoverHighlight && slot == hoveredSegment && hoveredPart == kNoPart);
    AM_Colour* line =
        highlighted && getColour(kLineSelected) ? getColour(kLineSelected) : getColour(kLine);
    if (line && !path.empty())
    {
        context->setPaint(line);
        context->drawPath(path, 2.0f, false);
    }
    // A magnifier puts tools on the magnified slot alone, because a press on another slot there
    // changes the magnified slot instead of editing.
    const bool toolsHere = slot == hoveredSegment && (!source || slot == magnifyStep);
    if (toolsHere && (switches.levelHandles || switches.toolSquares))
        drawTools(context, slot, r);
}

void AM_View_SegmentEnvelope::draw(AM_Context* context)
{
    if (!context)
        return;
    // A magnifier with no slot yet takes slot 0 and makes it the source's selection too. The
    // source is then redrawn and its shape buttons updated, so both controls agree.
    if (source && magnifyStep < 0)
    {
        AM_STD::log("magnifier opened and drawing without selection");
        source->selectedSegment = 0;
        setMagnifyStep(source, 0);
        source->invalidate();
        source->updateShapeButtons();
    }
    context->pushClip();
    context->intersectClipRect(bounds);
    // The switches are derived again from the profile before drawing, since highlights, handles
    // and tool squares depend on them.
    applyProfile();
    drawBackground(context);
    if (source)
    {
        const int32_t s = magnifyStep;
        // The neighbours are four slots away on either side: for slot 9 these are 5 and 13, each
        // drawn only if active.
        for (const int32_t slot : {s - 4, s, s + 4})
            if (slot == s || AM_SegmentShape::isActive(*shown, slot))
                drawSegment(context, slot);
    }
    else
    {
        for (int32_t slot = 0; slot < SegmentEnvelopeBlock::kSlots; ++slot)
            if (AM_SegmentShape::isActive(*shown, slot))
                drawSegment(context, slot);
    }
    std::vector<AM_Point> outline;
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0 && hexagonClip > 0.0f &&
        hexaRectPath(outline, hexagonClip, bounds) > 0)
    {
        context->setColour(kClipOutline);
        // Repeating the first point brings the polyline back to its start.
        outline.push_back(outline.front());
        context->drawPolyline(outline.data(), static_cast<int>(outline.size()), 2.0f, false);
    }
    context->popClip();
}
