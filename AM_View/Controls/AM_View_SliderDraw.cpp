// The drawing of the slider and the fader box: graphics, the filled and
// outlined bounds, the value bar from zero, the handle over them, the
// insets in the skin editor and the modulation depth along the travel.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_Slider.h"

#include <algorithm>
#include <cmath>

namespace
{

enum SliderColour : int32_t
{
    kBackground,
    kBorder,
    kValue,
    kHilite,
};
enum SliderGraphic : int32_t
{
    kBackgroundGraphic,
    kValueGraphic,
    kHandleGraphic,
};
constexpr uint32_t kInsetFrame = 0xFF880044;

void paintGraphic(AM_Context* context, AM_Graphic* graphic, const AM_Rect& r, float at)
{
    if (graphic)
        graphic->paintSimple(context, r, at);
}

// The background fill and the border one half pixel in.
void paintFrame(AM_Context* context, AM_Colour* background, AM_Colour* border, const AM_Rect& r)
{
    if (background)
    {
        context->setPaint(background);
        context->fillRect(r);
    }
    if (border)
    {
        context->setPaint(border);
        context->frameRect({r.x + 0.5f, r.y + 0.5f, r.w - 1.0f, r.h - 1.0f}, 1.0f);
    }
}

// The bar from the zero position to v inside the rectangle shrunk by one
// pixel; minimum and range are those of the value shown.
AM_Rect valueBar(const AM_Rect& r, float v, float minimum, float range, bool horizontal)
{
    const float w = r.w - 2.0f;
    const float h = r.h - 2.0f;
    if (range == 0.0f)
        return {r.x + 1.0f, r.y + 1.0f, 0.0f, 0.0f};
    if (horizontal)
    {
        const float width = std::fabs(v / range) * w;
        float left = r.x + 1.0f - w * minimum / range;
        if (v < 0.0f)
            left -= width;
        return {left, r.y + 1.0f, width, h};
    }
    const float height = std::fabs(v / range) * h;
    float top = r.y + 1.0f + h + h * minimum / range;
    if (v > 0.0f)
        top -= height;
    return {r.x + 1.0f, top, w, height};
}

// The bar reflected inside the rectangle shrunk by one pixel, for a slider
// whose maximum lies at the bottom or left.
AM_Rect mirroredBar(const AM_Rect& r, const AM_Rect& bar, bool horizontal)
{
    AM_Rect out = bar;
    if (horizontal)
        out.x = 2.0f * (r.x + 1.0f) + (r.w - 2.0f) - (bar.x + bar.w);
    else
        out.y = 2.0f * (r.y + 1.0f) + (r.h - 2.0f) - (bar.y + bar.h);
    return out;
}

} // namespace

void AM_View_Slider::draw(AM_Context* context)
{
    if (feedbackIsValue)
        value = feedbackValue;
    paintGraphic(context, getGraphic(kBackgroundGraphic), bounds, 1.0f);
    paintFrame(context, getColour(kBackground), getColour(kBorder), bounds);
    const float range = maxValue - minValue;
    paintGraphic(context, getGraphic(kValueGraphic), bounds,
                 range != 0.0f ? (value - minValue) / range : 0.0f);
    drawValueBar(context);
    // The handle lies on the track and on the value drawn along it, so that
    // a skin that gives both still shows where the handle is.
    if (AM_Graphic* handle = getGraphic(kHandleGraphic))
    {
        updateHandleRect();
        paintGraphic(context, handle, handleRect, 1.0f);
    }
    AM_ViewMan* viewMan = getViewMan();
    const bool insets =
        leftInset != 0.0f || topInset != 0.0f || rightInset != 0.0f || bottomInset != 0.0f;
    if (viewMan && viewMan->isEditMode() && insets)
    {
        context->setColour(kInsetFrame);
        context->frameRect({bounds.x + leftInset, bounds.y + topInset,
                            bounds.w - leftInset - rightInset, bounds.h - topInset - bottomInset},
                           1.0f);
    }
    paintMatrixSpot(context);
}

void AM_View_Slider::drawValueBar(AM_Context* context)
{
    AM_Colour* colour = getColour(kValue);
    if (!colour)
        return;
    float shown = value;
    float minimum = minValue;
    float range = maxValue - minValue;
    if (getParamInfo(kFeedbackPort))
    {
        shown = feedbackValue;
        minimum = getMinValue(kFeedbackPort);
        range = getMaxValue(kFeedbackPort) - minimum;
    }
    const AM_Rect bar = valueBar(bounds, shown, minimum, range, !vertical);
    context->setPaint(colour);
    // The bar grows from the zero position towards the handle.
    context->fillRect(upsideDown ? mirroredBar(bounds, bar, !vertical) : bar);
}

void AM_View_Slider::paintModulationDepth(AM_Context* context, float depth, AM_Colour* colourA,
                                          AM_Colour* colourB)
{
    if (depth == 0.0f)
        return;
    updateHandleRect();
    const AM_Point c{handleRect.x + handleRect.w * 0.5f, handleRect.y + handleRect.h * 0.5f};
    const float travel = bounds.h - handleRect.h - topInset - bottomInset;
    const float low = bounds.y + handleRect.h * 0.5f;
    const float high = bounds.y + bounds.h - handleRect.h * 0.5f;
    const AM_Point end{
        c.x, std::clamp(c.y - travel * depth * 0.01f, std::min(low, high), std::max(low, high))};
    if (colourA)
    {
        context->setPaint(colourA);
        context->drawLine(c, end, 3.0f);
    }
    if (colourB)
    {
        context->setPaint(colourB);
        context->drawLine(c, end, 1.5f);
    }
}

void AM_View_FaderBox::draw(AM_Context* context)
{
    paintGraphic(context, getGraphic(kBackgroundGraphic), bounds, 1.0f);
    paintFrame(context, getColour(kBackground), getColour(kBorder), bounds);
    AM_Graphic* handle = getGraphic(kHandleGraphic);
    for (int32_t i = 0; i < faderCount; ++i)
    {
        const auto k = static_cast<size_t>(i);
        const Cell cell = cellOf(i);
        const AM_Rect r =
            vertical ? AM_Rect{cell.start, bounds.y + 1.0f, cell.size - 1.0f, bounds.h - 2.0f}
                     : AM_Rect{bounds.x + 1.0f, cell.start, bounds.w - 2.0f, cell.size - 1.0f};
        const float range = maxValues[k] - minValues[k];
        const float t = range != 0.0f ? (values[k] - minValues[k]) / range : 0.0f;
        paintGraphic(context, getGraphic(kValueGraphic), r, t);
        AM_Colour* colour = getColour(kValue);
        if (i == hiliteIndex && getColour(kHilite))
            colour = getColour(kHilite);
        if (colour)
        {
            AM_Rect bar = valueBar(r, values[k], minValues[k], range, !vertical);
            if (vertical && i == hiliteIndex && bar.h < 1.0f)
                bar = {bar.x, bar.y + bar.h * 0.5f - 0.5f, bar.w, 1.0f};
            context->setPaint(colour);
            context->fillRect(bar);
        }
        if (handle && handle->getWidth() > 0.0f && handle->getHeight() > 0.0f)
        {
            if (vertical)
            {
                const float h = handle->getHeight() * r.w / handle->getWidth();
                paintGraphic(context, handle, {r.x, r.y + (r.h - h) * (1.0f - t), r.w, h}, t);
            }
            else
            {
                const float w = handle->getWidth() * r.h / handle->getHeight();
                paintGraphic(context, handle, {r.x + (r.w - w) * t, r.y, w, r.h}, t);
            }
        }
    }
}
