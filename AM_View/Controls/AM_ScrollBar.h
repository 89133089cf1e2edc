// The scroll offset of a content longer than its visible area, as a small
// value object that a scrolling control embeds: it draws a track and a
// thumb and turns presses, drags and wheel notches into new offsets.
//
// The owner lays out frame and track, forwards its mouse events and reads
// offset to place its content. Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>
#include <optional>

class AM_Colour;
class AM_Context;

class AM_ScrollBar
{
public:
    // 0: the thumb moves along y; any other value: along x.
    uint32_t horizontal = 0;
    // In content units, kept within 0 to maxOffset() by every operation here.
    float offset = 0.0f;
    // The granularity of drags and the size of one wheel notch, in content
    // units. Must be positive: setStep refuses anything else.
    float step = 1.0f;
    float contentLength = 0.0f;
    // Drawing is clipped to the frame; its length along the axis is the
    // visible length.
    AM_Rect frame;
    // Where the track is painted and where presses count.
    AM_Rect track;
    AM_Rect thumb;
    std::optional<AM_Point> dragStart;
    // Present exactly while a press is in progress.
    std::optional<float> pressOffset;
    uint8_t thumbDirty = 1;

    // Sets a positive step; a step of 0, below 0 or not a number would make
    // every drag divide by it, so it is refused with a log line and the old
    // step stays. False when refused.
    bool setStep(float contentUnits);

    float viewLength() const { return horizontal ? frame.w : frame.h; }
    bool isScrollable() const { return contentLength > viewLength(); }
    float maxOffset() const;

    // Places the thumb inside the track from the offset.
    void updateThumb();
    // thumbHit tells whether the press landed on the thumb (then a drag
    // follows). True when the caller must redraw (a jump on the track).
    bool mouseDown(const AM_Point& point, bool& thumbHit);
    // True when the offset changed.
    bool mouseDrag(const AM_Point& point);
    // A positive notch scrolls towards the start. True when scrollable.
    bool mouseWheel(int32_t notches);
    // Null colours leave their layer out; without a thumb colour, or when
    // the content fits, nothing is drawn.
    void draw(AM_Context* context, AM_Colour* trackFill, AM_Colour* trackFrame,
              AM_Colour* thumbColour);

private:
    float along(const AM_Point& point) const { return horizontal ? point.x : point.y; }
    float clamped(float value) const;
};
