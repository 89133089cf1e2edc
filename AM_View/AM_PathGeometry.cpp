// Point-list and cubic-path geometry.
#include "AM_View/AM_PathGeometry.h"

#include "AM_View/AM_DrawingScratch.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>

namespace
{

// Turns point lists and cubic curves into polygons, crossings and rectangles for drawing and
// editing. Points travel as arrays or vectors, curves as runs of four-point segments that can be
// sampled into points. The thick outline builds its corners by crossing the offset lines of
// neighbouring segments, while curve splitting reduces a crossing with an edge to a cubic equation
// in the curve parameter. The thread's scratch storage is the shared state: the thick outline is
// written there, so its result lasts until the next such call on that thread.
AM_Point operator+(const AM_Point& a, const AM_Point& b)
{
    return {a.x + b.x, a.y + b.y};
}

AM_Point operator-(const AM_Point& a, const AM_Point& b)
{
    return {a.x - b.x, a.y - b.y};
}

AM_Point operator*(const AM_Point& a, float k)
{
    return {a.x * k, a.y * k};
}

float dot(const AM_Point& a, const AM_Point& b)
{
    return a.x * b.x + a.y * b.y;
}

// Zero means parallel, and the sign tells on which side of a the vector b lies: (1, 0) with (0, 1)
// gives 1, swapped it gives -1.
float cross(const AM_Point& a, const AM_Point& b)
{
    return a.x * b.y - a.y * b.x;
}

float length(const AM_Point& a)
{
    return std::sqrt(dot(a, a));
}

float distance(const AM_Point& a, const AM_Point& b)
{
    return length(a - b);
}

// The offset of the segment a-b to its left at distance h: (-dy, dx) / len.
AM_Point offsetNormal(const AM_Point& a, const AM_Point& b, float h)
{
    const AM_Point d = b - a;
    const float len = length(d);
    // The negated comparison also catches a NaN length; equal points or NaN give no offset instead
    // of a bad division.
    if (!(len > 0.0f))
        return {};
    return AM_Point{-d.y, d.x} * (h / len);
}

// The two sides of an outline: the left grows forward from the front of the
// buffer, the right backward from its end, until they would meet.
class OutlineSides
{
public:
    OutlineSides(AM_Point* buffer, int capacity) : points(buffer), front(0), back(capacity - 1) {}

    // Both sides draw on the same free middle, so neither has a fixed share. With front equal to
    // back one slot is left; after that the point is dropped and the flag stays set, so callers
    // can put without checking and ask isFull once at the end.
    void put(int side, const AM_Point& p)
    {
        if (front > back)
        {
            full = true;
            return;
        }
        if (side > 0)
            points[front++] = p;
        else
            points[back--] = p;
    }
    int leftCount() const { return front; }
    // back is the next free slot, so the right side's points begin one after it.
    int rightStart() const { return back + 1; }
    bool isFull() const { return full; }

private:
    AM_Point* points;
    int front;
    int back;
    bool full = false;
};

// The join of two offset segments on one side (side +1 left, -1 right).
void addJoin(OutlineSides& sides, int side, const AM_Point& prev, const AM_Point& p,
             const AM_Point& next, float h)
{
    const AM_Point nIn = offsetNormal(prev, p, h) * static_cast<float>(side);
    const AM_Point nOut = offsetNormal(p, next, h) * static_cast<float>(side);
    const AM_Point inEnd = p + nIn;
    const AM_Point outStart = p + nOut;
    AM_Point crossing;
    const int kind = vec2RayIntersect(prev + nIn, inEnd, outStart, next + nOut, crossing);
    // A crossing within both offset segments trims them to one shared corner. Parallel lines give
    // 0 and add nothing: on a straight run inEnd and outStart coincide and need no vertex.
    if (kind == 1)
        sides.put(side, crossing);
    else if (kind == 2)
    {
        const AM_Point away = crossing - inEnd;
        // At a turn by angle a the crossing lies h * tan(a / 2) from inEnd, so this limit keeps
        // the pointed corner for turns up to 120 degrees. With h = 2 the limit is 12; a
        // right-angled turn overshoots by 2, and its square 4 passes.
        if (dot(away, away) <= 3.0f * h * h)
            sides.put(side, crossing);
        else
        {
            // A sharp outer corner: a bevel through the point at h from the
            // path point towards the crossing, not a long spike.
            const AM_Point toCrossing = crossing - p;
            const float len = length(toCrossing);
            sides.put(side, inEnd);
            sides.put(side, len > 0.0f ? p + toCrossing * (h / len) : inEnd);
            sides.put(side, outStart);
        }
    }
}

} // namespace

// Compacts in place with a read index i and a write count kept. kept does not exceed i, so a write
// cannot destroy a point still to be read. Distances are taken from the last kept point, not from
// the previous input point, so tiny steps add up until they pass minDistance.
int optimizePath(AM_Point* points, int count, float minDistance, float tolerance)
{
    if (count < 2)
        return count;
    if (count == 2)
        return points[0] == points[1] ? 1 : 2;
    const AM_Point lastInput = points[count - 1];
    int kept = 1; // points[kept - 1] is the last kept point
    int i = 1;
    while (i <= count - 1)
    {
        const AM_Point p = points[i];
        // The NaN point is only logged here; it then fails the comparisons below and is not kept
        // by them.
        if (std::isnan(p.x) || std::isnan(p.y))
            AM_STD::log("optimizePath %d is NaN", i);
        const AM_Point& last = points[kept - 1];
        // With A kept and B, C, A following, all three are skipped and reading goes on after the
        // return to A. The next test does the same for B, A.
        if (i < count - 2 && points[i + 2] == last)
        {
            i += 3; // a spike that returns to the last kept point
            continue;
        }
        if (i < count - 1 && points[i + 1] == last)
        {
            i += 2;
            continue;
        }
        // The final point has no successor and stands in for it, so its offset is zero and a
        // positive tolerance rejects it; the check after the loop puts it back.
        const AM_Point& next = i + 1 < count ? points[i + 1] : p;
        AM_Point off;
        pointToSegmentVector(p, last, next, off);
        if (distance(p, last) >= minDistance && length(off) >= tolerance)
            points[kept++] = p;
        ++i;
    }
    // A path that ends on the last kept point gets nothing added, so A, B, A shrinks to A alone
    // and the count is 1.
    if (points[kept - 1] != lastInput)
        points[kept++] = lastInput;
    return kept;
}

// Puts left and right offset points into the two ends of the buffer in one walk, then closes the
// gap between them. For the open path (0, 0), (10, 0) with h = 1 the left side is (0, 1), (10, 1)
// and the right side, read from its last stored point, (10, -1), (0, -1): together one trip round
// the line.
const AM_Point* outlinePath(const AM_Point* in, int count, float h, int& capacity)
{
    AM_DrawingScratch& scratch = drawingScratch();
    AM_Point* buffer = scratch.outline.data();
    const int room = std::min(capacity, kOutlineCapacity);
    // Cleared before the early returns, which still hand back the buffer; callers must go by
    // capacity, not by the pointer. The smallest outline, around an open path of two points, takes
    // four points.
    capacity = 0;
    if (count < 2 || room < 4)
        return buffer;
    const bool closed = in[0] == in[count - 1];
    std::vector<AM_Point>& path = scratch.pathCopy;
    // The copy is finished before the first put, so the input may itself lie in the outline
    // buffer.
    path.assign(in, in + count);
    // Repeating the second point lets the loop make the join at the seam too: A, B, C, A becomes
    // A, B, C, A, B, and the second A is joined towards B.
    if (closed)
        path.push_back(in[1]);
    const int m = static_cast<int>(path.size());

    OutlineSides sides(buffer, room);
    AM_Point prev = path[0];
    if (!closed)
    {
        const AM_Point n0 = offsetNormal(path[0], path[1], h);
        sides.put(1, path[0] + n0);
        sides.put(-1, path[0] - n0);
    }
    for (int i = 1; i <= m - 2; ++i)
    {
        const AM_Point& p = path[static_cast<size_t>(i)];
        const AM_Point& next = path[static_cast<size_t>(i) + 1];
        // prev does not move for a skipped point, so the next join takes its direction from the
        // last point used.
        if (distance(p, prev) < 0.1f)
        {
            AM_STD::log("pretty close points");
            continue;
        }
        if (distance(p, next) < 0.01f)
        {
            AM_STD::log("pretty close spike");
            continue;
        }
        addJoin(sides, 1, prev, p, next, h);
        addJoin(sides, -1, prev, p, next, h);
        prev = p;
    }
    const int rightEnd = room - 1;
    if (closed)
    {
        // When no join was made, buffer[0] holds nothing of this path and there is no ring to
        // close.
        if (sides.leftCount() == 0)
            return buffer;
        // Each ring ends by repeating its first point; the right one's is at rightEnd because that
        // side fills backward. The separator goes last on the left, which puts it between the
        // rings after the copy.
        sides.put(1, buffer[0]);
        sides.put(-1, buffer[rightEnd]);
        sides.put(1, kPathSeparator);
    }
    else
    {
        const AM_Point& last = path[static_cast<size_t>(m) - 1];
        const AM_Point nLast = offsetNormal(prev, last, h);
        sides.put(1, last + nLast);
        sides.put(-1, last - nLast);
    }
    if (sides.isFull())
    {
        AM_STD::log("ERROR: outlinePath needs more than %d points", room);
        return buffer;
    }
    // The right side follows the left one, read in the order it was stored.
    const int left = sides.leftCount();
    const int start = sides.rightStart();
    // Without overflow left is at most start, so this forward copy is valid even where the two
    // ranges overlap.
    std::copy(buffer + start, buffer + rightEnd + 1, buffer + left);
    capacity = left + (rightEnd + 1 - start);
    return buffer;
}

// Runs forward on the left, adds a tip past the end, returns on the right and adds a tip before
// the start: 2 * count + 2 points. (0, 0), (10, 0) with h = 1 gives (0, 1), (10, 1), (11, 0), (10,
// -1), (0, -1), (-1, 0). out must not overlap points, which are read again on the way back.
void outlineWirePath(const AM_Point* points, int count, float h, AM_Point* out, int& capacity)
{
    if (count < 2 || 2 * count + 6 > capacity)
    {
        if (count >= 2)
            AM_STD::log("too many points in outline path!");
        capacity = 0;
        return;
    }
    // The normal at each point is the mean of its segments' normals.
    const auto normalAt = [&](int i)
    {
        const AM_Point before = i > 0 ? offsetNormal(points[i - 1], points[i], 1.0f) : AM_Point();
        const AM_Point after =
            i < count - 1 ? offsetNormal(points[i], points[i + 1], 1.0f) : AM_Point();
        // At the path's ends the missing neighbour counts as zero. Scaling the sum to h keeps the
        // outline point at h from the path point in a bend; where the path doubles back the
        // normals cancel and the point gets no offset.
        const AM_Point sum = before + after;
        const float len = length(sum);
        return len > 0.0f ? sum * (h / len) : AM_Point();
    };
    const auto tip = [&](int from, int to)
    {
        const AM_Point d = points[to] - points[from];
        const float len = length(d);
        return len > 0.0f ? points[to] + d * (h / len) : points[to];
    };
    int n = 0;
    for (int i = 0; i < count; ++i)
        out[n++] = points[i] + normalAt(i);
    out[n++] = tip(count - 2, count - 1);
    for (int i = count - 1; i >= 0; --i)
        out[n++] = points[i] - normalAt(i);
    out[n++] = tip(1, 0);
    capacity = n;
}

void pointToSegmentVector(const AM_Point& p, const AM_Point& a, const AM_Point& b, AM_Point& out)
{
    const AM_Point ab = b - a;
    const float lengthSquared = dot(ab, ab);
    AM_Point nearest = a;
    if (lengthSquared > 0.0f)
    {
        // t is the foot of the perpendicular as a fraction of a-b, clamped to the ends below. For
        // p (3, 4) and the segment (0, 0) to (10, 0), t is 30 / 100, the nearest point (3, 0) and
        // out (0, 4). Equal ends skip this division and use a.
        const float t = dot(p - a, ab) / lengthSquared;
        if (t > 1.0f)
            nearest = b;
        else if (t >= 0.0f)
            nearest = a + ab * t;
    }
    out = p - nearest;
}

// Chooses by distance to the points, not to the segments, and the earlier point wins a tie. For an
// inner point the nearest one closes both pairs, in out[1] and out[3]; at an end of the path it
// comes first, in out[0], and out[2] and out[3] are not written.
void nearestPointOnPath(const AM_Point& p, const AM_Point* points, int count, AM_Point out[4],
                        int& outCount)
{
    outCount = 0;
    if (!points)
    {
        AM_STD::log("NULL? Why would you do that?!");
        return;
    }
    if (count <= 0)
    {
        AM_STD::log("numberOfPointsInPath = 0? Why would you do that?!");
        AM_STD::log("no points in path found!");
        return;
    }
    int nearest = 0;
    float best = distance(p, points[0]);
    for (int i = 1; i < count; ++i)
        if (const float d = distance(p, points[i]); d < best)
        {
            best = d;
            nearest = i;
        }
    // A single point makes no segment; leaving with outCount 0 keeps points[1] from being read.
    if (count == 1)
        return;
    if (nearest == 0)
    {
        out[0] = points[0];
        out[1] = points[1];
        outCount = 1;
    }
    else if (nearest == count - 1)
    {
        out[0] = points[count - 1];
        out[1] = points[count - 2];
        outCount = 1;
    }
    else
    {
        out[0] = points[nearest - 1];
        out[1] = points[nearest];
        out[2] = points[nearest + 1];
        out[3] = points[nearest];
        outCount = 2;
    }
}

int vec2RayIntersect(const AM_Point& a1, const AM_Point& a2, const AM_Point& b1, const AM_Point& b2,
                     AM_Point& out)
{
    constexpr float kTiny = 0.00001f;
    const AM_Point r = a2 - a1;
    const AM_Point s = b2 - b1;
    const AM_Point ab = b1 - a1;
    const float d = cross(r, s);
    const float numeratorA = cross(ab, s);
    const float numeratorB = cross(ab, r);
    if (std::fabs(d) < kTiny)
    {
        if (std::fabs(numeratorA) < kTiny && std::fabs(numeratorB) < kTiny)
        {
            out = (a1 + a2) * 0.5f;
            return 0;
        }
        out = {};
        return 0;
    }
    // t and u are the positions of the crossing along a1-a2 and b1-b2. For (0, 0)-(10, 0) and (5,
    // -5)-(5, 5), d is 100 and both numerators are 50, so t = u = 0.5, out is (5, 0) and the
    // result is 1.
    const float t = numeratorA / d;
    const float u = numeratorB / d;
    out = a1 + r * t;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f ? 1 : 2;
}

void pathToPoints(const AM_Path& path, std::vector<AM_Point>& out)
{
    out.clear();
    for (const AM_CubicSegment& segment : path)
    {
        if (!out.empty() && !isPathSeparator(out.back()) && out.back() != segment.p[0])
            out.push_back(kPathSeparator);
        for (int i = 0; i < 32; ++i)
        {
            // Dividing by 31 puts sample 0 on p[0] and sample 31 on p[3], which lets the equality
            // test above recognise a segment that joins on. The shared point then appears twice in
            // a row.
            const float t = static_cast<float>(i) / 31.0f;
            const float u = 1.0f - t;
            const float w0 = u * u * u;
            const float w1 = 3.0f * u * u * t;
            const float w2 = 3.0f * u * t * t;
            const float w3 = t * t * t;
            out.push_back(segment.p[0] * w0 + segment.p[1] * w1 + segment.p[2] * w2 +
                          segment.p[3] * w3);
        }
    }
    out.push_back(kPathSeparator);
}

void linesToCubicSegments(AM_Path& segments)
{
    if (segments.size() < 2)
        return;
    AM_Path joined;
    joined.reserve(segments.size() * 2);
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (i > 0)
        {
            const AM_Point e = segments[i - 1].p[3];
            const AM_Point s = segments[i].p[0];
            if (e != s)
            {
                // Control points at the thirds make a straight line passed at even speed: from (0,
                // 0) to (9, 3) they are (3, 1) and (6, 2).
                const AM_Point third = (s - e) * (1.0f / 3.0f);
                joined.push_back({{e, e + third, s - third, s}});
            }
        }
        joined.push_back(segments[i]);
    }
    segments.swap(joined);
}

// Falls from cubic to quadratic to linear as leading coefficients vanish, because each form
// divides by its own. Roots come unsorted, and entries beyond the returned count are not written.
int solveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) < 0.001f)
    {
        if (std::fabs(b) >= 0.001f)
        {
            const float discriminant = c * c - 4.0f * b * d;
            if (discriminant < 0.0f)
                return 0;
            // A discriminant of zero still returns 2, with the same root twice.
            const float root = std::sqrt(discriminant);
            roots[0] = (root - c) / (2.0f * b);
            roots[1] = (-c - root) / (2.0f * b);
            return 2;
        }
        if (std::fabs(c) >= 0.001f)
        {
            roots[0] = -d / c;
            return 1;
        }
        return 0;
    }
    const double A = b / a;
    const double B = c / a;
    const double C = d / a;
    const double Q = (3.0 * B - A * A) / 9.0;
    const double R = (9.0 * A * B - 27.0 * C - 2.0 * A * A * A) / 54.0;
    const double D = Q * Q * Q + R * R;
    // Three real roots, found by the cosine form. For x³ - 6x² + 11x - 6, Q is -1/3 and R is 0, so
    // theta is 90 degrees, and the angles 30, 150 and 270 give the roots 3, 1 and 2.
    if (D <= 0.0 && Q < 0.0)
    {
        // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
        const double cosine = std::clamp(R / std::sqrt(-Q * Q * Q), -1.0, 1.0);
        const double theta = std::acos(cosine);
        const double k = 2.0 * std::sqrt(-Q);
        constexpr double kTwoPi = 6.283185307179586;
        for (int i = 0; i < 3; ++i)
            roots[i] = static_cast<float>(k * std::cos((theta + kTwoPi * i) / 3.0) - A / 3.0);
        return 3;
    }
    // Reached with D above zero, or with Q and R both zero, a triple root at -A / 3.
    const double root = std::sqrt(std::max(D, 0.0));
    roots[0] = static_cast<float>(std::cbrt(R + root) + std::cbrt(R - root) - A / 3.0);
    return 1;
}

// The two parts share q0123, the curve's point at t. Both are written after the last read of
// curve, so curve may be the same object as left or right.
void splitCubicBezier(const AM_CubicSegment& curve, float t, AM_CubicSegment& left,
                      AM_CubicSegment& right)
{
    const auto lerp = [t](const AM_Point& a, const AM_Point& b) { return a + (b - a) * t; };
    const AM_Point q01 = lerp(curve.p[0], curve.p[1]);
    const AM_Point q12 = lerp(curve.p[1], curve.p[2]);
    const AM_Point q23 = lerp(curve.p[2], curve.p[3]);
    const AM_Point q012 = lerp(q01, q12);
    const AM_Point q123 = lerp(q12, q23);
    const AM_Point q0123 = lerp(q012, q123);
    const AM_Point p0 = curve.p[0];
    const AM_Point p3 = curve.p[3];
    left = {{p0, q01, q012, q0123}};
    right = {{q0123, q123, q23, p3}};
}

namespace
{

// The first t in [0.01, 1] at which the segment crosses the edge e0-e1, or
// a negative number.
float firstCrossing(const AM_CubicSegment& s, const AM_Point& e0, const AM_Point& e1)
{
    const AM_Point edge = e1 - e0;
    const float edgeSquared = dot(edge, edge);
    if (!(edgeSquared > 0.0f))
        return -1.0f;
    const AM_Point n = {-edge.y, edge.x};
    const AM_Point ca = s.p[3] - s.p[0] + (s.p[1] - s.p[2]) * 3.0f;
    const AM_Point cb = (s.p[0] - s.p[1] * 2.0f + s.p[2]) * 3.0f;
    const AM_Point cc = (s.p[1] - s.p[0]) * 3.0f;
    float roots[3];
    // Dotting the curve's polynomial with the edge normal leaves a cubic that is zero on the
    // edge's line. For the points (0, 0), (3, 0), (6, 0), (9, 0) and the edge (3, -5) to (3, 5)
    // the coefficients are 0, 0, -90 and 30, so t is 1/3.
    const int count = solveCubic(dot(n, ca), dot(n, cb), dot(n, cc), dot(n, s.p[0] - e0), roots);
    float best = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        const float t = roots[i];
        // After a split the right part starts on the edge; without the lower bound that start
        // would be found again and split again.
        if (!(t >= 0.01f && t <= 1.0f))
            continue;
        const AM_Point at = s.p[0] + cc * t + cb * (t * t) + ca * (t * t * t);
        // The roots belong to the endless line, so u checks that the point lies between e0 and e1.
        const float u = dot(at - e0, edge) / edgeSquared;
        if (u >= 0.0f && u <= 1.0f && (best < 0.0f || t < best))
            best = t;
    }
    return best;
}

} // namespace

void intersectCubicPath(AM_Path& segments, const std::vector<AM_Point>& path)
{
    // Each split adds one segment; this bounds the work for any input.
    constexpr size_t kMaxSegments = 65536;
    const size_t n = path.size();
    for (size_t e = 0; e < n && n >= 2; ++e)
    {
        const AM_Point& e0 = path[e];
        // The index wraps, so the last point is joined to the first.
        const AM_Point& e1 = path[(e + 1) % n];
        for (size_t i = 0; i < segments.size() && segments.size() < kMaxSegments; ++i)
        {
            const float t = firstCrossing(segments[i], e0, e1);
            if (t < 0.0f)
                continue;
            AM_CubicSegment left, right;
            splitCubicBezier(segments[i], t, left, right);
            // left is stored before the insert, which can move the vector's storage. left ends at
            // the first crossing, and the loop goes on with right at i + 1, so three crossings of
            // one edge leave four pieces in path order.
            segments[i] = left;
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i) + 1, right);
        }
    }
}

void rectFromPoints(const AM_Point* points, int count, AM_Rect& out)
{
    out = AM_Rect();
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < count; ++i)
    {
        const AM_Point& p = points[i];
        if (isPathSeparator(p))
            continue;
        if (!any)
        {
            // Starting from the first real point, not from zero, keeps the origin out of the
            // rectangle.
            left = right = p.x;
            top = bottom = p.y;
            any = true;
            continue;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    if (any)
        out = {left, top, right - left, bottom - top};
}

namespace
{

// One axis of alignRectToRect: 0 before b, 1 start edges aligned, 2 centred,
// 3 end edges aligned, 4 after b; other choices leave the position.
void alignAxis(float& position, float size, float start, float extent, int choice)
{
    switch (choice)
    {
        case 0:
            position = start - size;
            break;
        case 1:
            position = start;
            break;
        case 2:
            position = (extent - size) / 2.0f + start;
            break;
        case 3:
            position = start + extent - size;
            break;
        case 4:
            position = start + extent;
            break;
        default:
            break;
    }
}

} // namespace

void alignRectToRect(AM_Rect& a, const AM_Rect& b, int code)
{
    // Code 21 gives 21 / 6 - 1 = 2 and 21 - 18 - 1 = 2, centred on both axes: a width of 20
    // against b at 10 with width 100 puts x at 50. Codes below 6 leave x alone, multiples of 6
    // leave y alone.
    alignAxis(a.x, a.w, b.x, b.w, code / 6 - 1);
    alignAxis(a.y, a.h, b.y, b.h, code - 6 * (code / 6) - 1);
}

int hitResizeHandle(const AM_Rect& r, const AM_Point& p)
{
    const bool large = r.w > 14.0f && r.h > 14.0f;
    const float s = large ? 7.0f : 5.0f;
    const float k = large ? 3.0f : 2.0f;
    if (p.x >= r.x + s && p.x <= r.x + r.w - s && p.y >= r.y + s && p.y <= r.y + r.h - s)
        return -1;
    const float centreX = r.x + r.w / 2.0f - k;
    const float middleY = r.y + r.h / 2.0f - k;
    const float rightX = r.x + r.w - s;
    const float bottomY = r.y + r.h - s;
    struct Handle
    {
        int id;
        float x, y;
    };
    // Edge handles stand before corners, so they win where a small rectangle makes them overlap.
    // In a 10 by 30 rectangle at the origin, (4, 1) lies in both handle 1 and handle 0, and 1 is
    // returned.
    const Handle handles[] = {{5, centreX, bottomY}, {3, rightX, middleY}, {7, r.x, middleY},
                              {1, centreX, r.y},     {0, r.x, r.y},        {2, rightX, r.y},
                              {6, r.x, bottomY},     {4, rightX, bottomY}};
    for (const Handle& handle : handles)
        if (p.x >= handle.x && p.x <= handle.x + s && p.y >= handle.y && p.y <= handle.y + s)
            return handle.id;
    return -1;
}

int hexaRectPath(std::vector<AM_Point>& out, float percentage, const AM_Rect& r)
{
    out.clear();
    if (!(percentage > 0.0f))
        return 0;
    const AM_Rect s = {r.x + 1.0f, r.y + 1.0f, r.w - 2.0f, r.h - 2.0f};
    const float cut = percentage * 0.01f * s.w;
    const float centreY = s.y + s.h * 0.5f;
    // Direction -150 degrees (0 up, clockwise): down and to the left, 30
    // degrees from the vertical.
    const AM_Point slant = {-0.5f, 0.8660254f};
    // Long enough to pass the centre line and, for a percentage up to 100, the left side, so the
    // crossing tests below can return 1.
    const float reach = 2.0f * (s.w + s.h) + 1.0f;
    const AM_Point topLeft = {s.x + cut, s.y};
    const AM_Point far = topLeft + slant * reach;
    AM_Point vertex;
    const float right = s.x + s.w;
    const float bottom = s.y + s.h;
    // The slant meets the centre line inside the rectangle, so each side has one vertex. With s at
    // (1, 1), 100 by 40, and 25 percent, the slant starts at x = 26 and reaches the centre line
    // near x = 14.45.
    if (vec2RayIntersect(topLeft, far, {s.x, centreY}, {right, centreY}, vertex) == 1)
    {
        const float inset = vertex.x - s.x;
        out = {topLeft,
               vertex,
               {s.x + cut, bottom},
               {right - cut, bottom},
               {right - inset, centreY},
               {right - cut, s.y}};
        return 6;
    }
    AM_Point side;
    if (vec2RayIntersect(topLeft, far, {s.x, s.y}, {s.x, bottom}, side) != 1)
    {
        AM_STD::log("AM_ShapeHexaRect !vec2RayIntersect");
        return 0;
    }
    // Here the slant hits the left side first and a vertical piece remains. In the same rectangle
    // 5 percent cuts 5 across and drops about 8.66 down; the right side mirrors these numbers.
    const float drop = side.y - s.y;
    out = {topLeft,
           {s.x, s.y + drop},
           {s.x, bottom - drop},
           {s.x + cut, bottom},
           {right - cut, bottom},
           {right, bottom - drop},
           {right, s.y + drop},
           {right - cut, s.y}};
    return 8;
}
