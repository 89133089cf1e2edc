// The free-knot spline of the unordered spline editor: a fixed list of at
// most 256 knots kept in the order they were added (only the first and the
// last knot have fixed places), each knot's handles stored as fractions of
// the segments they shape, and the cubic Bezier geometry between knots.
//
// Coordinates are spline units: x runs from the first knot to the spline
// length, y is a level from 0 (bottom) to 1 (top). Nothing here allocates.
//
// Thread: user interface (any thread for a list it owns alone).
#pragma once

#include "AM_View/AM_PathGeometry.h"

#include <cstdint>

// One knot of a free-knot spline; a new knot is all zero.
struct SplineKnot
{
    float x = 0.0f;
    float y = 0.0f;
    // The in-handle: the second control point of the segment that ends at
    // this knot, as fractions of that segment's width and height measured
    // from the segment's start knot.
    float inX = 0.0f;
    float inY = 0.0f;
    // The out-handle: the first control point of the segment that starts at
    // this knot, as fractions of that segment's width and height measured
    // from this knot.
    float outX = 0.0f;
    float outY = 0.0f;
    uint8_t first = 0;    // the knot that was put into an empty list
    uint8_t last = 0;     // the knot at the end of the list
    uint8_t selected = 0; // selected in the editor
    uint8_t spare = 0;
    uint16_t id = 0; // the knot's position in the list
};

// The knots of one spline. Position 0 holds the first knot (smallest x) and
// position count - 1 the last (largest x); both keep their x. The knots
// between lie between them in x, in no particular order. A knot's id is its
// position.
class SplineKnotList
{
public:
    static constexpr int32_t kCapacity = 256;

    // Adds a knot: the first knot of an empty list; appended as the new last
    // knot when its x is greater than the last knot's; otherwise placed just
    // before the last knot. The knot's flags are taken as passed, except for
    // the first flag of the first knot and the last flag of an appended one.
    // False, with nothing changed, when the list is full.
    bool insertKnot(const SplineKnot& knot);
    void copyFrom(const SplineKnotList& other) { *this = other; }
    // Moves the selected knots by (dx, dy): the first and the last knot only
    // vertically, the others within the x of the first and the last knot;
    // levels stay within 0..1.
    void moveSelected(float dx, float dy);
    // The position of knot k's left neighbour in x: of equal x the lower
    // position comes first; the last knot is never a predecessor. Position 0
    // for a list of fewer than 3 knots.
    int32_t predecessor(int32_t k) const;
    // The position of knot k's right neighbour in x: of equal x the higher
    // position comes later; the first knot is never a successor. Position
    // count - 1 for a list of fewer than 3 knots.
    int32_t successor(int32_t k) const;
    // The greatest x of all knots less the first knot's x; 0 when empty.
    float length() const;
    // A copy sorted by x, ascending; knots of equal x keep their order of
    // position. The ids stay, so a segment of the copy names its knots in
    // this list.
    void sortedCopy(SplineKnotList& out) const;
    // Removes the selected knots between the first and the last and renumbers
    // the rest; the first and the last knot always stay. Returns the number
    // removed.
    int32_t removeSelectedInner();
    // Whether a knot other than the first and the last is selected.
    bool hasSelectedInner() const;
    void deselectAll();

    // The count, limited to 0..kCapacity.
    int32_t size() const;
    bool isFull() const { return size() >= kCapacity; }
    SplineKnot& operator[](int32_t i) { return knots[i]; }
    const SplineKnot& operator[](int32_t i) const { return knots[i]; }

    int32_t count = 0;
    SplineKnot knots[kCapacity] = {};
};

// The segment from knot a to knot b: P0 on a, P1 at a's out-handle, P2 at
// b's in-handle (both measured from a across the segment's box), P3 on b.
AM_CubicSegment segmentBezier(const SplineKnot& a, const SplineKnot& b);

// Rewrites P1 and P2 as handle fractions of the box from P0 to P3: P1
// becomes the start knot's out-handle, P2 the end knot's in-handle. A box
// of width 0 gives x fractions of 0.5, one of height 0 y fractions of 0.5;
// every fraction is limited to 0..1. P0 and P3 stay. Only ratios are taken,
// so the Bezier may be in spline units or in pixels.
void bezierToHandleFractions(AM_CubicSegment& bezier);

// The point of the Bezier at t.
AM_Point bezierPoint(const AM_CubicSegment& bezier, float t);
// The x of the Bezier at t, and its derivative in t.
float bezierX(const AM_CubicSegment& bezier, float t);
float bezierSlopeX(const AM_CubicSegment& bezier, float t);

// The t at which the Bezier's x is x, by Newton's method on the x
// polynomial: exactly 0 at P0.x and 1 at P3.x; otherwise from the guess when
// it is above 0, else from x's place between P0.x and P3.x (0.5 when they
// are equal), at most kNewtonSteps steps until the x is within
// kNewtonTolerance. A step that would divide by a slope of 0 or leave the
// finite numbers is not taken: the last finite t is the result. t is not
// limited to 0..1. steps, when given, receives the number of steps taken.
constexpr int32_t kNewtonSteps = 20;
constexpr float kNewtonTolerance = 0.001f;
float solveBezierTForX(const AM_CubicSegment& bezier, float x, float guess,
                       int32_t* steps = nullptr);
