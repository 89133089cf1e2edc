// Geometry of point lists and cubic paths for the outlines, shapes and
// editors: simplification, thick outlines, nearest points, intersections,
// cubic curve tools and rectangle helpers. Coordinates are logical units.
//
// Thread: any. outlinePath writes into the calling thread's outline buffer.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <vector>

// One cubic segment: start point, first control point, second control
// point, end point.
struct AM_CubicSegment
{
    AM_Point p[4];
};

using AM_Path = std::vector<AM_CubicSegment>;

// The points of the outline buffer of each drawing thread.
constexpr int kOutlineCapacity = 16384;

// Simplifies the points in place and returns the new count: spikes that
// return to the last kept point are dropped, and points closer than
// minDistance to it or within tolerance of the line on to the next point;
// the last point always stays.
int optimizePath(AM_Point* points, int count, float minDistance, float tolerance);

// The closed polygon around the polyline at halfWidth, built in the calling
// thread's outline buffer (returned). capacity: the room to use on entry,
// the number of points written on return (0 when the outline does not fit).
// A path whose first and last points are equal gives two rings (outer and
// inner) separated by kPathSeparator; an open path one polygon with square
// ends.
const AM_Point* outlinePath(const AM_Point* points, int count, float halfWidth, int& capacity);

// The outline of a cable path into the caller's buffer, at most 2 × count +
// 6 points; capacity: the buffer's room on entry, the count on return (0
// with the log line "too many points in outline path!" when it cannot fit).
void outlineWirePath(const AM_Point* points, int count, float halfWidth, AM_Point* out,
                     int& capacity);

// out = p minus the point of the segment a-b nearest to p.
void pointToSegmentVector(const AM_Point& p, const AM_Point& a, const AM_Point& b, AM_Point& out);

// The one or two segments of the path next to its point nearest to p, each
// as two points in out (room for four); outCount 0, 1 or 2.
void nearestPointOnPath(const AM_Point& p, const AM_Point* points, int count, AM_Point out[4],
                        int& outCount);

// The crossing of the lines a1-a2 and b1-b2 in out: 1 when it lies within
// both segments, 2 when beyond; 0 for parallel lines (out (0, 0)) and for
// segments on one line (out the midpoint of a1 and a2).
int vec2RayIntersect(const AM_Point& a1, const AM_Point& a2, const AM_Point& b1, const AM_Point& b2,
                     AM_Point& out);

// 32 samples of every segment, separators between segments that do not
// join, and always one separator at the end.
void pathToPoints(const AM_Path& path, std::vector<AM_Point>& out);

// Inserts a straight cubic segment into every gap between two segments.
void linesToCubicSegments(AM_Path& segments);

// The real roots of a x³ + b x² + c x + d (a quadratic or linear equation
// when the leading coefficients are below 0.001); returns their number.
int solveCubic(float a, float b, float c, float d, float roots[3]);

// Splits the segments where they cross the edges of the closed point path.
void intersectCubicPath(AM_Path& segments, const std::vector<AM_Point>& path);

// De Casteljau split of one segment at t.
void splitCubicBezier(const AM_CubicSegment& curve, float t, AM_CubicSegment& left,
                      AM_CubicSegment& right);

// The smallest rectangle holding the points (separators are no points).
void rectFromPoints(const AM_Point* points, int count, AM_Rect& out);

// Places a relative to b: code / 6 chooses left of, left-aligned, centred,
// right-aligned or right of b (1 to 5), code - 6 × (code / 6) - 1 above,
// top-aligned, centred, bottom-aligned or below (0 to 4); other values leave
// that coordinate.
void alignRectToRect(AM_Rect& a, const AM_Rect& b, int code);

// The resize handle of the rectangle under the point (0 top left, then
// clockwise to 7 left middle), or -1.
int hitResizeHandle(const AM_Rect& r, const AM_Point& p);

// The outline of a rectangle with slanted corners (6 or 8 points); none for
// a percentage of 0 or less. Returns the number of points.
int hexaRectPath(std::vector<AM_Point>& out, float percentage, const AM_Rect& r);
