// The response curves of the EQ band views: a grid of 101 points on a
// straight baseline to which each band adds a fixed-form shape (bump, shelf,
// slope or hump), in pixels. A drawing aid, not a filter computation: the
// shapes use only multiplications, additions and a polynomial sine, and no
// allocation, since both curves are rebuilt on every paint.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>

namespace AM_EQShapes
{

// Points of a curve grid; point i lies 2 pixels right of point i - 1.
constexpr int32_t kGridPoints = 101;
constexpr float kGridStep = 2.0f;

// The band-type names, a process-wide table of 32 names of up to 31
// characters; the first twelve are named, the rest empty.
constexpr int32_t kBandTypeCount = 32;
const char* bandTypeName(int32_t type);

// sin(x) for x in -pi/2..pi/2, as the odd Taylor polynomial to x^9.
float polySine(float x);

// How a shape treats an index outside the grid. Every shape keeps its
// indices inside a grid of kGridPoints by its clamps; a shorter grid (or a
// mirrored shape on one) would reach outside, which is always skipped, and
// with kLogged also logged "SETPOINT OUT OF BOUNDS".
enum class IndexCheck : uint8_t
{
    kQuiet,
    kLogged,
};

// Each changes the y of the points in place: p the band position on the
// 0..100 grid scale, g the gain in pixels (y grows downward, so a positive
// gain raises), q the width on 0..100.
void addPeak(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check);
void addLowShelf(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check);
void addHighShelf(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check);
void addLowPass(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check);
void addHighPass(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check);
void addBandPass(AM_Point* points, int32_t n, float p, float g, float q, IndexCheck check);

// The shape a band draws in an EQ mode.
enum class Shape : uint8_t
{
    kNone,
    kPeak,
    kLowShelf,
    kHighShelf,
    kLowPass,
    kHighPass,
    kBandPass,
};
// The shape of band b (0 the low shelf band) of a view of bandCount bands
// (6 or 4) in the mode: the six-band layout in mode 0 of the six-band view,
// else four bands in the mode's layout and nothing beyond them.
Shape shapeFor(int32_t bandCount, int32_t mode, int32_t band);

// The baseline of a curve: the vertical centre of the control for modes
// below 2, 10 pixels above its bottom for the others.
float baselineY(const AM_Rect& bounds, int32_t mode);

} // namespace AM_EQShapes
