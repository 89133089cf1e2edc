// How the modulation assigner draws: the field with its graphics, text and
// hover cross-hair, and during a drag the beam from the field to the
// pointer with the target's frame.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Beam.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"

#include <initializer_list>

namespace
{

// List order is the priority: the first non-null colour wins. All candidates are evaluated before
// the call, so each lookup runs even when the first one succeeds. When none is set the result is
// null, which is why callers test it before setPaint.
AM_Colour* firstOf(std::initializer_list<AM_Colour*> candidates)
{
    for (AM_Colour* colour : candidates)
        if (colour)
            return colour;
    return nullptr;
}

} // namespace

AM_Colour* AM_View_ModAssigner::beamColourA()
{
    AM_ViewMan* viewMan = getViewMan();
    return firstOf({getColour(kModColour),
                    viewMan ? viewMan->findColour("ModMatrixBeamOver") : nullptr,
                    viewMan ? viewMan->findColour("orange") : nullptr});
}

AM_Colour* AM_View_ModAssigner::beamColourB()
{
    AM_ViewMan* viewMan = getViewMan();
    // Without a highlight colour this falls back to the same kModColour slot that beamColourA
    // tries first, so both strokes then share one colour and the beam looks plain.
    return firstOf({getColour(kBeamHighlight), getColour(kModColour),
                    viewMan ? viewMan->findColour("ModMatrixBeamOver") : nullptr,
                    viewMan ? viewMan->findColour("white") : nullptr});
}

void AM_View_ModAssigner::drawBeam(AM_Context* context, const AM_Point& from, const AM_Point& to)
{
    // With no colour found, the line is still drawn, in whatever paint the context holds.
    if (AM_Colour* a = beamColourA())
        context->setPaint(a);
    context->drawLine(from, to, 3.0f);
    if (AM_Colour* b = beamColourB())
        context->setPaint(b);
    // The thin stroke has to come second: it lies on the 3 wide one and leaves about 1 unit of the
    // first colour showing on either side.
    context->drawLine(from, to, 1.0f);
}

void AM_View_ModAssigner::drawCrosshair(AM_Context* context, const AM_Point& centre, bool small)
{
    const float gap = small ? 3.0f : 5.0f;
    const float length = small ? 4.0f : 10.0f;
    const float width = small ? 1.5f : 3.0f;
    if (AM_Colour* a = beamColourA())
        context->setPaint(a);
    AM_View_Beam::strokeCrosshair(context, centre, gap, length, width);
    if (AM_Colour* b = beamColourB())
        context->setPaint(b);
    // Same gap and length at half the width, as a core on the first stroke: 3 becomes 1.5, and 1.5
    // becomes 0.75 for the small form.
    AM_View_Beam::strokeCrosshair(context, centre, gap, length, width / 2.0f);
}

void AM_View_ModAssigner::paintOverlay(AM_Context* context, const AM_Rect&)
{
    if (!context)
        return;
    // The frame is drawn before the beam and the cross-hair so that both stay visible on top of
    // it. Without a drop target just the beam and the cross-hair appear.
    if (dropTarget)
    {
        if (AM_Colour* a = beamColourA())
            context->setPaint(a);
        dropTarget->drawEditFrame(context, false, nullptr, nullptr);
    }
    drawBeam(context, mousePoint, beamOrigin);
    drawCrosshair(context, mousePoint, false);
}

void AM_View_ModAssigner::draw(AM_Context* context)
{
    if (!context)
        return;
    context->setFont(font);
    context->setFontSize(fontSize);
    if (AM_Graphic* background = getGraphic(kBackgroundGraphic))
        background->paintSimple(context, bounds, 1.0f);
    if (AM_Colour* fill = getColour(kBackground))
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (AM_Graphic* foreground = getGraphic(kForegroundGraphic))
        foreground->paintSimple(context, bounds, 1.0f);
    if (active)
        if (AM_Graphic* highlight = getGraphic(kHighlightGraphic))
            highlight->paintSimple(context, bounds, 1.0f);
    // The highlight colour needs both the active state and a filled slot; otherwise the normal
    // text colour is tried, and kPlainText stands in when that is missing too.
    AM_Colour* text = active && getColour(kTextHilite) ? getColour(kTextHilite) : getColour(kText);
    if (text)
        context->setPaint(text);
    else
        context->setColour(kPlainText);
    if (displayText[0])
    {
        // A copy, so that the font offset shifts the text alone and leaves the bounds for the
        // drawing below.
        AM_Rect r = bounds;
        r.y += fontVOffset;
        context->drawText(displayText, r, fontAlignment, fontVAlignment);
    }
    if (hover)
    {
        // Alignment 0 puts the centre half a height from the left edge, 2 half a height from the
        // right edge, and other values in the middle. With x 10, width 100 and height 20 that
        // gives 20, 100 and 60.
        const float x = mouseOverAlign == 0   ? bounds.x + bounds.h / 2
                        : mouseOverAlign == 2 ? bounds.x + bounds.w - bounds.h / 2
                                              : bounds.x + bounds.w / 2;
        drawCrosshair(context, {x, bounds.y + bounds.h / 2}, true);
    }
    // Comes last because the tint has to cover the whole field, text and cross-hair included,
    // while the source index is below 1.
    if (sourceIndex() < 1)
    {
        context->setColour(kUnknownSourceTint);
        context->fillRect(bounds);
    }
}
