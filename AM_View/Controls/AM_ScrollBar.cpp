// The scroll bar's thumb geometry, its press, drag and wheel rules and its
// drawing.
#include "AM_View/Controls/AM_ScrollBar.h"

#include "AM_View/AM_Context.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cmath>

// Turns presses, drags and wheel notches into a content offset and derives the thumb from it. The
// offset is the shared state: each input path limits it to 0..maxOffset(), and updateThumb() maps
// it onto the track. A press on the thumb stores the point and offset that later mouseDrag() calls
// measure from, while a press elsewhere on the track runs one such drag at once. thumbDirty marks
// the geometry for recalculation before the next hit test or drawing.
bool AM_ScrollBar::setStep(float contentUnits)
{
    if (!(contentUnits > 0.0f) || !std::isfinite(contentUnits))
    {
        AM_STD::log("AM_ScrollBar: step %f refused, the step must be positive\n",
                    static_cast<double>(contentUnits));
        return false;
    }
    step = contentUnits;
    return true;
}

float AM_ScrollBar::maxOffset() const
{
    const float over = contentLength - viewLength();
    return over > 0.0f ? over : 0.0f;
}

float AM_ScrollBar::clamped(float value) const
{
    if (value < 0.0f)
        return 0.0f;
    const float limit = maxOffset();
    return value > limit ? limit : value;
}

void AM_ScrollBar::updateThumb()
{
    thumb = {track.x + 0.5f, track.y + 0.5f, track.w - 1.0f, track.h - 1.0f};
    const float view = viewLength();
    // Track units per content unit. With content 400, view 100 and offset 200 the ratio is 0.25,
    // so the thumb starts 50.5 into the track and is 25 long.
    const float ratio = contentLength > 0.0f ? view / contentLength : 1.0f;
    const float start = (horizontal ? track.x : track.y) + 0.5f + ratio * offset;
    const float length = ratio * view;
    if (horizontal)
    {
        thumb.x = start;
        thumb.w = length;
    }
    else
    {
        thumb.y = start;
        thumb.h = length;
    }
    thumbDirty = 0;
}

bool AM_ScrollBar::mouseDown(const AM_Point& point, bool& thumbHit)
{
    if (thumbDirty)
        updateThumb();
    if (isScrollable() && thumb.contains(point))
    {
        thumbHit = true;
        dragStart = point;
        pressOffset = offset;
        // False because the offset has not moved yet; thumbHit tells the caller that a drag has
        // begun.
        return false;
    }
    thumbHit = false;
    if (!track.contains(point))
        return false;
    // A jump: the thumb's centre is dragged to the pointer.
    if (thumbDirty)
        updateThumb();
    AM_Point centre = point;
    if (horizontal)
        centre.x = thumb.x + thumb.w * 0.5f;
    else
        centre.y = thumb.y + thumb.h * 0.5f;
    dragStart = centre;
    pressOffset = offset;
    mouseDrag(point);
    // The jump is complete, so the start values are dropped and further mouseDrag() calls do
    // nothing until a press hits the thumb.
    dragStart.reset();
    pressOffset.reset();
    return true;
}

bool AM_ScrollBar::mouseDrag(const AM_Point& point)
{
    thumbDirty = 1;
    if (!dragStart || !pressOffset || !(step > 0.0f))
        return false;
    const float delta = along(point) - along(*dragStart);
    const float view = viewLength();
    if (delta == 0.0f || !(view > 0.0f))
        return false;
    // Measured from the offset at the press, so rounding to steps does not add up over a drag.
    // With content 400, view 100, step 20 and a press offset of 40, moving 10 gives (40 + 40) / 20
    // = 4 steps, an offset of 80.
    const float raw = (delta * contentLength / view + *pressOffset) / step;
    const float next = clamped(std::round(raw) * step);
    if (next == offset)
        return false;
    offset = next;
    updateThumb();
    return true;
}

bool AM_ScrollBar::mouseWheel(int32_t notches)
{
    if (!isScrollable())
        return false;
    // Positive notches move towards the start of the content.
    offset = clamped(offset - static_cast<float>(notches) * step);
    updateThumb();
    return true;
}

void AM_ScrollBar::draw(AM_Context* context, AM_Colour* trackFill, AM_Colour* trackFrame,
                        AM_Colour* thumbColour)
{
    if (!context || !thumbColour || !isScrollable())
        return;
    if (thumbDirty)
        updateThumb();
    context->pushClip();
    context->intersectClipRect(frame);
    if (trackFill)
    {
        context->setPaint(trackFill);
        context->fillRect(track);
    }
    if (trackFrame)
    {
        context->setPaint(trackFrame);
        context->frameRect(track, 1.0f);
    }
    context->setPaint(thumbColour);
    context->fillRect(thumb);
    context->popClip();
}
