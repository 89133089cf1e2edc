// Curves of cubic Bezier segments for the spline wave editor: a fixed array
// of segment records in which consecutive segments form a curve, the last
// segment of each curve flagged, and a terminator after the used part. Each
// curve starts at x = 0 and runs without gaps to its length; levels run from
// 0 (bottom) to 1 (top).
//
// Thread: user interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct SplineSegment
{
    static constexpr uint8_t kKindMask = 0x07;
    static constexpr uint8_t kStraight = 0;
    static constexpr uint8_t kJoined = 1;
    static constexpr uint8_t kFree = 2;
    static constexpr uint8_t kEndOfCurve = 64;
    static constexpr uint8_t kTerminator = 128;
    static constexpr uint8_t kStartSelected = 1;
    static constexpr uint8_t kEndSelected = 2;

    float x0 = 0, y0 = 0; // start
    float x1 = 0, y1 = 0; // first control point
    float x2 = 0, y2 = 0; // second control point
    float x3 = 0, y3 = 0; // end
    uint8_t flags = 0;
    uint16_t tag = 0;
    uint8_t selection = 0;

    uint8_t kind() const { return flags & kKindMask; }
    bool isEndOfCurve() const { return (flags & kEndOfCurve) != 0; }
    bool isTerminator() const { return (flags & kTerminator) != 0; }

    // Levels clamped to 0..1, then the control points by kind: straight at
    // thirds of the chord, joined at their average, free within the
    // segment's x span.
    void normalise();
    // Shifts the segment to start at (x, y); a new start level moves the
    // first control point with it, and the segment is normalised.
    void moveTo(float x, float y);
    // The point at parameter t.
    float xAt(float t) const;
    float yAt(float t) const;
    // The parameter at which the segment reaches x: 0 at x0, 1 at x3, else
    // Newton's method from the guess (or the chord fraction for a guess of 0
    // or less), at most 20 steps, until within 0.001. A step with a zero or
    // non-finite slope ends the search with the last finite t.
    float parameterForX(float x, float guess = 0.0f) const;
    // Splits at t by de Casteljau's construction; both parts keep the flags,
    // tag and selection.
    void split(float t, SplineSegment& left, SplineSegment& right) const;
};

class SplineContainer
{
public:
    static constexpr int32_t kMaxSegments = 1024;

    SplineContainer();

    // The index of the first record with the terminator flag.
    int32_t segmentsUsed() const;
    // The record index where curve n starts; -1 (logged) when there is none.
    int32_t getCurve(int32_t n) const;
    // The records of curve n up to its end flag; when there is none, logged
    // and the records to the end of the array.
    int32_t getNumSegments(int32_t n) const;
    float getCurveLength(int32_t n) const;

    // A new one-segment curve in record 0, the others moved up.
    void insertCurve(int32_t n, const SplineSegment& segment);
    // A new segment in record 1, the others moved up; the end flag of a
    // one-segment first curve moves to it.
    void insertSegments(int32_t n, int32_t position, const SplineSegment& segment);
    // Moves every segment to the end of the one before it; each curve starts
    // at x = 0 at its first segment's level.
    void chain();

    // Removes point p of curve n (0 its start, k the end of its k-th
    // segment), merging its two segments. Refused, with a log line, for the
    // start of a curve's first segment that has a length, for the end of a
    // one-segment curve, and for the end of a last segment that has a length.
    bool removePoint(int32_t n, int32_t p);
    // Moves the selected points of curve n by (dx, dy), the whole
    // displacement since the press: a point that passes its neighbours is
    // moved in among the later (or earlier) segments, one pushed beyond the
    // curve's ends is removed. The curve's start keeps x = 0, its last point
    // does not move right (it still follows in level). A move that would
    // leave the curve without length changes nothing.
    void moveSelectedPoints(int32_t n, float dx, float dy);

    // Point selection, stored in both segments that meet at the point.
    bool isPointSelected(int32_t n, int32_t p) const;
    void setPointSelected(int32_t n, int32_t p, bool selected);
    void clearSelection();
    bool anySelected(int32_t n) const;

    SplineSegment& segment(int32_t i) { return segments[static_cast<size_t>(i)]; }
    const SplineSegment& segment(int32_t i) const { return segments[static_cast<size_t>(i)]; }

private:
    std::vector<SplineSegment> curveSegments(int32_t n) const;
    void replaceCurve(int32_t n, const std::vector<SplineSegment>& curve);
    void deleteRecord(int32_t i);
    bool roomLeft(const char* operation) const;

    int32_t maxSegments = kMaxSegments;
    std::array<SplineSegment, kMaxSegments> segments{};
};
