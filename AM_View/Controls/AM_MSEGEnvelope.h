// The multi-stage envelope block: up to 32 curved segments over 33 point
// slots with a loop region, exchanged whole (560 bytes, little-endian) with
// the module that plays it. Here the layout, the editor settings packed in
// its flags, the curve geometry of a segment and the edits on the point
// list that the editor's gestures and menu commands are made of.
//
// Thread: user interface (the copy buffer is process-wide and unlocked).
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>

struct MSEGPoint
{
    float time = 0.0f;
    float level = 0.0f;
    float curveS = 0.0f;
    float curveBend = 0.0f;
};

struct MSEGEnvelope
{
    static constexpr int32_t kMaxSegments = 32;
    static constexpr int32_t kPointSlots = 33;
    static constexpr float kMaxTime = 128.0f;

    uint32_t reserved0 = 0;
    int32_t numSegments = 16;
    int32_t loopStart = 4;
    int32_t loopEnd = 12;
    uint32_t flags = 0;
    uint8_t reserved1[12] = {};
    MSEGPoint points[kPointSlots];

    // The envelope an editor shows before a block arrives: 16 segments on
    // whole time units, level 0, bend -0.3, loop from point 4 to 12.
    static MSEGEnvelope makeDefault();
};
static_assert(sizeof(MSEGPoint) == 16, "a point is four floats");
static_assert(sizeof(MSEGEnvelope) == 560, "the block the module exchanges");

// The editor settings kept in the flags word.
struct MSEGSettings
{
    int32_t dragMode = 0; // 0 one point, 1 shift the later points, 2 paint levels
    float unitSnap = 0.0f;
    float valueSnap = 0.0f;
};

namespace AM_MSEG
{

// Drag mode from bits 0-2 (at most 2), unit snap 8-14, value snap 16-22.
MSEGSettings readFlags(uint32_t flags);
// valueSnap << 16 | unitSnap << 8 | dragMode, each as a whole number in its
// field; the other bits 0.
uint32_t buildFlags(const MSEGSettings& settings);

// Makes a received block safe to walk and draw: numSegments into 1..32,
// the loop indexes into 0..numSegments with loopStart <= loopEnd, and the
// used points within their ranges (point 0 at time 0, the other times from
// the previous point's to 128, levels 0..1, curve amounts -1..1, a value
// that is not a number at the low end or 0). The reserved fields and the
// spare slots stay as they came.
// True when something changed.
bool sanitise(MSEGEnvelope& envelope);

// The inner control points of segment i's cubic from p0 (its start point)
// to p3 (the next point), for the start point's curve amounts s and bend.
// Works in any affine space: time and level, or pixels.
void controlPoints(const AM_Point& p0, const AM_Point& p3, float s, float bend, AM_Point& c1,
                   AM_Point& c2);
// The cubic at u (0..1).
AM_Point bezierAt(const AM_Point& p0, const AM_Point& c1, const AM_Point& c2, const AM_Point& p3,
                  float u);

// Inserts a point at (t, l) (clamped to 0..128 and 0..1) before the first
// point later than t, copying the curve of the point before it; the loop
// indexes at or after it move along. Refused (false) at 32 segments.
// Answers the new index in *index.
bool insertPoint(MSEGEnvelope& envelope, float t, float l, int32_t* index = nullptr);
// Removes inner point k (1 <= k < numSegments); the loop indexes follow.
// Refused (false) for the first and last points and below 2 segments.
bool removePoint(MSEGEnvelope& envelope, int32_t k);

// The whole-envelope operations over points 0..numSegments.
void halfSize(MSEGEnvelope& envelope);
// Refused (false) when the last point lies beyond 64.
bool doubleSize(MSEGEnvelope& envelope);
void upsideDown(MSEGEnvelope& envelope);
void quantise(MSEGEnvelope& envelope, float unitSnap, float valueSnap);
void unitSpacing(MSEGEnvelope& envelope);
// Refused (false) below 2 segments.
bool evenSpacing(MSEGEnvelope& envelope);

// The copy buffer shared by every multi-stage editor of the process.
void copyToClipboard(const MSEGEnvelope& envelope);
// False (and nothing changed) while the buffer is empty.
bool pasteFromClipboard(MSEGEnvelope& envelope);
bool clipboardFull();
// Empties the buffer (for a fresh start).
void clearClipboard();

} // namespace AM_MSEG
