// The segment geometry of the spline curves and the container's counting,
// insertion, chaining, point removal and point moves.
#include "AM_View/Controls/AM_SplineContainer.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>

namespace
{

// The flag bits a segment keeps when it is inserted: its kind and the free
// bits, not the end-of-curve and terminator marks.
constexpr uint8_t kSegmentFlagsKept =
    static_cast<uint8_t>(~(SplineSegment::kEndOfCurve | SplineSegment::kTerminator));

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

float lerp(float a, float b, float t)
{
    return a + t * (b - a);
}

// The selection of the segment that two neighbours merge into: it starts at
// the earlier one's start and ends at the later one's end, so it shows
// those two points' selection and not that of the point between them.
uint8_t mergedSelection(const SplineSegment& earlier, const SplineSegment& later)
{
    return static_cast<uint8_t>((earlier.selection & SplineSegment::kStartSelected) |
                                (later.selection & SplineSegment::kEndSelected));
}

} // namespace

// ------------------------------------------------------------------ segment

void SplineSegment::normalise()
{
    // Levels are clamped before the control points are derived, so straight thirds and joined
    // averages come out within 0..1 as well.
    y0 = clamp01(y0);
    y1 = clamp01(y1);
    y2 = clamp01(y2);
    y3 = clamp01(y3);
    switch (kind())
    {
        case kStraight:
            // A straight segment's control points follow from its ends alone; whatever they held
            // before is overwritten. From x 0 to 3 they land at 1 and 2.
            x1 = x0 + (x3 - x0) / 3.0f;
            y1 = y0 + (y3 - y0) / 3.0f;
            x2 = x3 - (x3 - x0) / 3.0f;
            y2 = y3 - (y3 - y0) / 3.0f;
            break;
        case kJoined:
            x1 = x2 = (x1 + x2) * 0.5f;
            y1 = y2 = (y1 + y2) * 0.5f;
            break;
        case kFree:
            // Taking max first and min second is defined even when x3 lies left of x0, where x3
            // wins; std::clamp requires ordered bounds.
            x1 = std::min(std::max(x1, x0), x3);
            x2 = std::min(std::max(x2, x0), x3);
            break;
        default:
            break;
    }
}

// All four x values shift alike, so the segment keeps its width. Of the levels only the start and
// first control point move; the end level stays. With an unchanged start level it returns before
// normalise, leaving the levels and control point rules untouched.
void SplineSegment::moveTo(float x, float y)
{
    const float dx = x - x0;
    x0 += dx;
    x1 += dx;
    x2 += dx;
    x3 += dx;
    if (y0 == y)
        return;
    // Needs the old y0, so it must run before y0 is replaced.
    y1 += y - y0;
    y0 = y;
    normalise();
}

float SplineSegment::xAt(float t) const
{
    const float u = 1.0f - t;
    return u * u * u * x0 + 3.0f * u * u * t * x1 + 3.0f * u * t * t * x2 + t * t * t * x3;
}

float SplineSegment::yAt(float t) const
{
    const float u = 1.0f - t;
    return u * u * u * y0 + 3.0f * u * u * t * y1 + 3.0f * u * t * t * y2 + t * t * t * y3;
}

float SplineSegment::parameterForX(float x, float guess) const
{
    // The ends are answered exactly, without the search tolerance. This also settles a segment of
    // no width when x lies on it.
    if (x == x0)
        return 0.0f;
    if (x == x3)
        return 1.0f;
    float t = guess > 0.0f ? guess : (x3 != x0 ? (x - x0) / (x3 - x0) : 0.0f);
    for (int32_t step = 0; step < 20; ++step)
    {
        const float error = xAt(t) - x;
        if (std::fabs(error) < 0.001f)
            break;
        const float u = 1.0f - t;
        // The derivative of xAt at t. For evenly spaced control points it is constant, x3 - x0,
        // and the chord fraction is already the answer, so the loop stops at its first test.
        const float slope =
            3.0f * u * u * (x1 - x0) + 6.0f * u * t * (x2 - x1) + 3.0f * t * t * (x3 - x2);
        const float next = slope != 0.0f ? t - error / slope : t;
        if (slope == 0.0f || !std::isfinite(next))
            break;
        t = next;
    }
    return t;
}

// The a, b and c points divide the three control legs, d and e divide the lines between those, and
// p lies on the curve. Both parts inherit the end-of-curve flag, so a caller that puts them into a
// curve must clear it on the left one, as insertJoint does.
void SplineSegment::split(float t, SplineSegment& left, SplineSegment& right) const
{
    const float ax = lerp(x0, x1, t), ay = lerp(y0, y1, t);
    const float bx = lerp(x1, x2, t), by = lerp(y1, y2, t);
    const float cx = lerp(x2, x3, t), cy = lerp(y2, y3, t);
    const float dx = lerp(ax, bx, t), dy = lerp(ay, by, t);
    const float ex = lerp(bx, cx, t), ey = lerp(by, cy, t);
    const float px = lerp(dx, ex, t), py = lerp(dy, ey, t);
    left = *this;
    right = *this;
    left.x1 = ax, left.y1 = ay, left.x2 = dx, left.y2 = dy, left.x3 = px, left.y3 = py;
    right.x0 = px, right.y0 = py, right.x1 = ex, right.y1 = ey, right.x2 = cx, right.y2 = cy;
}

// ---------------------------------------------------------------- container

SplineContainer::SplineContainer()
{
    // With the terminator in record 0, segmentsUsed answers 0 for a new container.
    segments[0].flags = SplineSegment::kTerminator;
}

// Answers maxSegments when no record carries the terminator, which is how a full array looks.
int32_t SplineContainer::segmentsUsed() const
{
    for (int32_t i = 0; i < maxSegments; ++i)
        if (segments[static_cast<size_t>(i)].isTerminator())
            return i;
    return maxSegments;
}

// Curve n starts right behind the n-th end flag. With curves of 2 and 3 segments the flags sit in
// records 1 and 4, so curve 1 starts at record 2. Curve 0 is answered as record 0 without a
// search.
int32_t SplineContainer::getCurve(int32_t n) const
{
    if (n <= 0)
        return 0;
    int32_t ends = 0;
    // A flag in the very last record has no record behind it, hence -1 instead of an index outside
    // the array.
    for (int32_t i = 0; i < maxSegments; ++i)
        if (segments[static_cast<size_t>(i)].isEndOfCurve() && ++ends == n)
            return i + 1 < maxSegments ? i + 1 : -1;
    AM_STD::log("SplineContainer::getCurve( %d ) called, but wasn't found!", n);
    return -1;
}

int32_t SplineContainer::getNumSegments(int32_t n) const
{
    const int32_t start = getCurve(n);
    if (start < 0)
        return 0;
    for (int32_t i = start; i < maxSegments; ++i)
        if (segments[static_cast<size_t>(i)].isEndOfCurve())
            return i - start + 1;
    AM_STD::log("SplineContainer::getNumSegments( %d ) called, found no end!", n);
    return maxSegments - start;
}

// The end x of the last segment is the length because a curve starts at x = 0; this relies on
// chain having placed the segments.
float SplineContainer::getCurveLength(int32_t n) const
{
    const int32_t start = getCurve(n);
    const int32_t count = getNumSegments(n);
    return start >= 0 && count > 0 ? segments[static_cast<size_t>(start + count - 1)].x3 : 0.0f;
}

bool SplineContainer::roomLeft(const char* operation) const
{
    if (segmentsUsed() < maxSegments)
        return true;
    AM_STD::log("%s: (inNumSegments + segmentsUsed()) > maxSegments", operation);
    return false;
}

void SplineContainer::insertCurve(int32_t n, const SplineSegment& segment)
{
    (void)n;
    roomLeft("insertCurve");
    // Copies from the back because source and target overlap; a forward copy would spread record 0
    // over the array. The last record drops out, and while there is room it lies at or behind the
    // terminator.
    std::copy_backward(segments.begin(), segments.end() - 1, segments.end());
    SplineSegment& s = segments[0];
    s = segment;
    // Marks brought along by the caller are stripped and the end flag is set, so the new record is
    // a whole curve and the former curve 0 becomes curve 1.
    s.flags =
        static_cast<uint8_t>((segment.flags & kSegmentFlagsKept) | SplineSegment::kEndOfCurve);
    s.tag = 0;
    chain();
}

void SplineContainer::insertSegments(int32_t n, int32_t position, const SplineSegment& segment)
{
    (void)n;
    (void)position;
    roomLeft("insertSegments");
    std::copy_backward(segments.begin() + 1, segments.end() - 1, segments.end());
    SplineSegment& s = segments[1];
    s = segment;
    s.flags = static_cast<uint8_t>(segment.flags & kSegmentFlagsKept);
    s.tag = 0;
    // If record 0 was a whole curve, its end flag has to move on; otherwise the new segment would
    // count as part of the next curve.
    if (segments[0].isEndOfCurve())
    {
        segments[0].flags &= static_cast<uint8_t>(~SplineSegment::kEndOfCurve);
        s.flags |= SplineSegment::kEndOfCurve;
    }
    // Moves the new segment to the end of record 0 and pushes the followers right, so the curve
    // grows by the width of the new segment.
    chain();
}

// Widths are kept and only starts change: segments of width 2 and 3 end up at 0..2 and 2..5. A
// segment's start level is taken from the end level before it, so joints close in level too.
void SplineContainer::chain()
{
    float startX = 0.0f;
    float startY = segments[0].y0;
    for (int32_t i = 0; i < maxSegments; ++i)
    {
        SplineSegment& s = segments[static_cast<size_t>(i)];
        if (s.isTerminator())
            break;
        s.moveTo(startX, startY);
        if (s.isEndOfCurve())
        {
            if (i + 1 >= maxSegments - 1)
                break;
            startX = 0.0f;
            startY = segments[static_cast<size_t>(i) + 1].y0;
        }
        else
        {
            // Read after moveTo, which has just shifted x3 and may have clamped y3.
            startX = s.x3;
            startY = s.y3;
        }
    }
}

// Closes the gap by moving the later records, terminator included, down by one. An end flag in the
// deleted record is lost, so the caller must set it on the segment that now ends the curve.
void SplineContainer::deleteRecord(int32_t i)
{
    std::copy(segments.begin() + i + 1, segments.end(), segments.begin() + i);
    segments.back() = SplineSegment{};
}

bool SplineContainer::removePoint(int32_t n, int32_t p)
{
    const int32_t start = getCurve(n);
    const int32_t count = getNumSegments(n);
    // A curve of count segments has count + 1 points, so p equal to count is its last point and
    // still valid.
    if (start < 0 || count <= 0 || p < 0 || p > count)
        return false;
    if (p == 0)
    {
        const SplineSegment& first = segments[static_cast<size_t>(start)];
        if (first.isEndOfCurve())
        {
            AM_STD::log("Trying to remove start point from very last segment");
            return false;
        }
        // Only a first segment without width may go: the next one then starts at the same x, and
        // the curve still begins at 0.
        if (first.x3 != first.x0)
        {
            AM_STD::log("Trying to remove Point 0 of curve");
            return false;
        }
        deleteRecord(start);
        return true;
    }
    // Point p is the end of the p-th segment: in a curve starting at record 2, point 1 ends record
    // 2.
    const int32_t s = start + p - 1;
    SplineSegment& ending = segments[static_cast<size_t>(s)];
    if (!ending.isEndOfCurve())
    {
        SplineSegment& next = segments[static_cast<size_t>(s) + 1];
        // The following segment absorbs this one: it takes over the start and first control point
        // and keeps its own second control point, end, kind and end flag.
        next.x0 = ending.x0, next.y0 = ending.y0;
        next.x1 = ending.x1, next.y1 = ending.y1;
        next.selection = mergedSelection(ending, next);
        deleteRecord(s);
        // After the deletion the merged segment has moved down into record s, so the references
        // taken above no longer name the same segments. Its control points are then fitted to the
        // wider span.
        segments[static_cast<size_t>(s)].normalise();
        return true;
    }
    AM_STD::log("Trying to remove last point...");
    if (p == 1)
    {
        AM_STD::log("Trying to remove end point from very last segment");
        return false;
    }
    // A last segment without width can go without changing the curve's length, because the segment
    // before it ends at the same x.
    if (ending.x3 != ending.x0)
    {
        AM_STD::log("Trying to remove last Point of curve with fixed length");
        return false;
    }
    deleteRecord(s);
    // The end flag went with the deleted record; without this the curve would run on into the next
    // one. Record s - 1 belongs to the same curve, since p is at least 2 here.
    segments[static_cast<size_t>(s) - 1].flags |= SplineSegment::kEndOfCurve;
    AM_STD::log("Done trying to remove last point...");
    return true;
}

// ---------------------------------------------------------------- selection

bool SplineContainer::isPointSelected(int32_t n, int32_t p) const
{
    const int32_t start = getCurve(n);
    const int32_t count = getNumSegments(n);
    if (start < 0 || p < 0 || p > count)
        return false;
    // Only point 0 is read from a start bit, as no segment ends there; other points are read from
    // the segment before them. This depends on setPointSelected keeping both copies equal.
    if (p == 0)
        return (segments[static_cast<size_t>(start)].selection & SplineSegment::kStartSelected) !=
               0;
    return (segments[static_cast<size_t>(start + p - 1)].selection & SplineSegment::kEndSelected) !=
           0;
}

void SplineContainer::setPointSelected(int32_t n, int32_t p, bool selected)
{
    const int32_t start = getCurve(n);
    const int32_t count = getNumSegments(n);
    if (start < 0 || p < 0 || p > count)
        return;
    auto mark = [selected](SplineSegment& s, uint8_t bit)
    { s.selection = static_cast<uint8_t>(selected ? (s.selection | bit) : (s.selection & ~bit)); };
    // An inner point is written twice, as the end of one segment and the start of the next. Point
    // 0 lacks the former and point count the latter, so in a curve of 3 segments point 3 sets one
    // bit only.
    if (p >= 1)
        mark(segments[static_cast<size_t>(start + p - 1)], SplineSegment::kEndSelected);
    if (p < count)
        mark(segments[static_cast<size_t>(start) + static_cast<size_t>(p)],
             SplineSegment::kStartSelected);
}

void SplineContainer::clearSelection()
{
    for (SplineSegment& s : segments)
        s.selection = 0;
}

bool SplineContainer::anySelected(int32_t n) const
{
    const int32_t count = getNumSegments(n);
    for (int32_t p = 0; p <= count; ++p)
        if (isPointSelected(n, p))
            return true;
    return false;
}

// -------------------------------------------------------------------- moves

std::vector<SplineSegment> SplineContainer::curveSegments(int32_t n) const
{
    // Hands out a copy, so a move can be worked out on it and dropped without touching the
    // container.
    const int32_t start = getCurve(n);
    const int32_t count = getNumSegments(n);
    if (start < 0 || count <= 0)
        return {};
    return {segments.begin() + start, segments.begin() + start + count};
}

// Rebuilds the whole record list, since the new curve may be shorter or longer than the old one.
// With 10 records used and a curve going from 3 to 2 segments, 9 remain and the terminator lands
// in record 9.
void SplineContainer::replaceCurve(int32_t n, const std::vector<SplineSegment>& curve)
{
    const int32_t start = getCurve(n);
    const int32_t count = getNumSegments(n);
    if (start < 0 || curve.empty())
        return;
    const int32_t used = segmentsUsed();
    std::vector<SplineSegment> all(segments.begin(), segments.begin() + start);
    all.insert(all.end(), curve.begin(), curve.end());
    // The segment that carried the end flag may have been removed during a move, so it is set
    // again on whichever comes last.
    all.back().flags |= SplineSegment::kEndOfCurve;
    all.insert(all.end(), segments.begin() + start + count, segments.begin() + used);
    // The used part ends in a terminator whenever there is room for one; a
    // curve that grew a full container loses the last record.
    if (static_cast<int32_t>(all.size()) < maxSegments)
    {
        SplineSegment terminator;
        terminator.flags = SplineSegment::kTerminator;
        all.push_back(terminator);
    }
    // Pads with blank records or cuts the surplus, so that the copy below fills the array exactly.
    all.resize(static_cast<size_t>(maxSegments));
    std::copy(all.begin(), all.end(), segments.begin());
}

namespace
{

using Curve = std::vector<SplineSegment>;

// k counts points from 1; point 0 has no segment before it and must not be asked for here.
bool endSelected(const Curve& c, size_t k)
{
    return (c[k - 1].selection & SplineSegment::kEndSelected) != 0;
}

// The joint of segments k - 1 and k (point k) moved by (dx, dy) with its two
// control points.
void shiftJoint(Curve& c, size_t k, float dx, float dy)
{
    SplineSegment& left = c[k - 1];
    SplineSegment& right = c[k];
    left.x3 += dx, left.y3 += dy, left.x2 += dx, left.y2 += dy;
    right.x0 += dx, right.y0 += dy, right.x1 += dx, right.y1 += dy;
    // Both sides of the joint hold the same level before and are clamped alike, so the joint stays
    // closed at the top and bottom limits.
    left.normalise();
    right.normalise();
}

// Point k taken out: segments k - 1 and k become one, which keeps the left
// one's start and first control point and the right one's rest.
void mergeAt(Curve& c, size_t k)
{
    // Starting from the right segment keeps its kind and its end flag, so merging into the last
    // segment still leaves the curve terminated.
    SplineSegment merged = c[k];
    merged.x0 = c[k - 1].x0, merged.y0 = c[k - 1].y0;
    merged.x1 = c[k - 1].x1, merged.y1 = c[k - 1].y1;
    merged.selection = mergedSelection(c[k - 1], c[k]);
    c[k - 1] = merged;
    c[k - 1].normalise();
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(k));
}

// Puts a selected joint at x into the segment of the curve that holds it:
// that segment is split there; the joint gets the level y and the control
// points given. Returns the index of the new joint's point.
size_t insertJoint(Curve& c, float x, float y, float leftCx, float leftCy, float rightCx,
                   float rightCy)
{
    size_t j = 0;
    // Stops at the last segment at the latest. A joint exactly on an existing point goes into the
    // segment that ends there.
    while (j + 1 < c.size() && c[j].x3 < x)
        ++j;
    if (c[j].x3 < x)
    {
        AM_STD::log("newX should be > curveLength");
        AM_STD::log("what about Splines.endIsFixed()?");
    }
    SplineSegment left, right;
    // An x beyond the curve's end is looked up at that end, so the search stays within the
    // segment; the joint itself still gets the x asked for.
    c[j].split(c[j].parameterForX(std::min(x, c[j].x3)), left, right);
    // The split point is only as close as the parameter search, so the exact position is written
    // to both sides, which leaves no gap between them.
    left.x3 = right.x0 = x;
    left.y3 = right.y0 = y;
    left.x2 = leftCx, left.y2 = leftCy;
    right.x1 = rightCx, right.y1 = rightCy;
    left.selection = static_cast<uint8_t>((c[j].selection & SplineSegment::kStartSelected) |
                                          SplineSegment::kEndSelected);
    right.selection = static_cast<uint8_t>((c[j].selection & SplineSegment::kEndSelected) |
                                           SplineSegment::kStartSelected);
    // The split copied the end flag to both parts; left here, it would end the curve at the new
    // joint.
    left.flags &= static_cast<uint8_t>(~SplineSegment::kEndOfCurve);
    // Fits the control points handed in to their new segments: free ones are held within the span
    // and straight ones recomputed.
    left.normalise();
    right.normalise();
    c[j] = left;
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(j) + 1, right);
    return j + 1;
}

} // namespace

void SplineContainer::moveSelectedPoints(int32_t n, float dx, float dy)
{
    Curve c = curveSegments(n);
    if (c.empty())
        return;
    // Remembered before anything moves: it decides which points fall off the right end and whether
    // the move has used up the curve.
    const float length = c.back().x3;
    if ((c[0].selection & SplineSegment::kStartSelected) != 0)
    {
        c[0].x0 = 0.0f;
        // Clamped on the spot, because normalise follows only when moving right.
        c[0].y0 = clamp01(c[0].y0 + dy);
        if (dx > 0.0f)
        {
            c[0].y1 += dy;
            c[0].normalise();
        }
    }
    // The sign of dx selects the walking direction. A purely vertical move takes the second
    // branch, where joints stay in order and just change level.
    if (dx > 0.0f)
    {
        // The last point keeps the curve's length, but follows in level.
        if (endSelected(c, c.size()))
        {
            SplineSegment& s = c.back();
            s.y3 += dy, s.y2 += dy;
            s.normalise();
        }
        // From the right, so that a point moved right lands among points
        // that have moved already.
        for (size_t k = c.size() - 1; k >= 1; --k)
        {
            if (k >= c.size() || !endSelected(c, k))
                continue;
            const float newX = c[k - 1].x3 + dx;
            // The right neighbour has moved already. With points at 2 and 4 selected, an end at 10
            // and dx = 3, 4 goes to 7 first and 2 then fits at 5; the other way round, 2 would be
            // taken past 4.
            if (newX <= c[k].x3)
            {
                shiftJoint(c, k, dx, dy);
                continue;
            }
            // Level and control points are taken before mergeAt, which removes the joint that
            // holds them.
            const float level = clamp01(c[k - 1].y3 + dy);
            const float lx = c[k - 1].x2 + dx, ly = c[k - 1].y2 + dy;
            const float rx = c[k].x1 + dx, ry = c[k].y1 + dy;
            mergeAt(c, k);
            // Beyond the curve's length the point stays merged away. A reinserted one lands at an
            // index above k, so this downward loop does not move it twice.
            if (newX <= length)
                insertJoint(c, newX, level, lx, ly, rx, ry);
        }
    }
    else
    {
        // k is advanced by hand, because removing a segment shifts the later points down and the
        // next one then already stands at k.
        for (size_t k = 1; k <= c.size();)
        {
            if (!endSelected(c, k))
            {
                ++k;
                continue;
            }
            const bool last = k == c.size();
            const float newX = c[k - 1].x3 + dx;
            if (newX < 0.0f)
            {
                AM_STD::log("newX < 0.f %f", static_cast<double>(newX));
                if (last)
                {
                    // A one-segment curve must keep its only segment, so its end point stays where
                    // it is.
                    if (c.size() == 1)
                        break;
                    c.pop_back();
                    c.back().flags |= SplineSegment::kEndOfCurve;
                    break;
                }
                // The point falls off the start: the right segment takes over the left one's start
                // and first control point, and the left one is erased.
                SplineSegment& right = c[k];
                right.x0 = c[k - 1].x0, right.y0 = c[k - 1].y0;
                right.x1 = c[k - 1].x1, right.y1 = c[k - 1].y1;
                right.selection = mergedSelection(c[k - 1], right);
                c.erase(c.begin() + static_cast<std::ptrdiff_t>(k) - 1);
                c[k - 1].normalise();
                // Leaves k unchanged, since the erase has moved the next point to this index.
                continue;
            }
            if (last)
            {
                // The last point shortens the curve; it keeps its place
                // after the point before it, exactly on it when it stops
                // there (the sum of x3 and a difference may miss it).
                SplineSegment& s = c[k - 1];
                // With the segment running from 4 to 6 and dx = -3, newX is 3 and the end stops at
                // 4, leaving a segment without width.
                const float end = std::max(newX, s.x0);
                // Uses the old x3, so it must come before x3 is set; the control point moves
                // exactly as far as the end does.
                s.x2 += end - s.x3;
                s.x3 = end;
                s.y3 += dy, s.y2 += dy;
                s.normalise();
                break;
            }
            if (newX >= c[k - 1].x0)
            {
                shiftJoint(c, k, dx, dy);
                ++k;
                continue;
            }
            const float level = clamp01(c[k - 1].y3 + dy);
            const float lx = c[k - 1].x2 + dx, ly = c[k - 1].y2 + dy;
            const float rx = c[k].x1 + dx, ry = c[k].y1 + dy;
            mergeAt(c, k);
            insertJoint(c, newX, level, lx, ly, rx, ry);
            // The merge lowered the later indices by one and the insertion further left raised
            // them again, so the next untreated point is at k + 1.
            ++k;
        }
    }
    // A curve left without length would show every point at its start, and
    // no later move could spread them again: such a move is not made.
    if (c.back().x3 <= 0.0f && length > 0.0f)
        return;
    replaceCurve(n, c);
}
