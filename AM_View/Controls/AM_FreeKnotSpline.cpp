// The free-knot spline: the knot list operations and the Bezier geometry of
// its segments.
#include "AM_View/Controls/AM_FreeKnotSpline.h"

#include <cmath>

namespace
{

float clamped(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}

} // namespace

// ------------------------------------------------------------------ list

int32_t SplineKnotList::size() const
{
    // count is a public field that may hold any number; the methods below take their bounds from
    // here, so their loops stay inside knots even with a count of -1 or 300.
    return count < 0 ? 0 : (count > kCapacity ? kCapacity : count);
}

bool SplineKnotList::insertKnot(const SplineKnot& knot)
{
    const int32_t n = size();
    if (n == 0)
    {
        knots[0] = knot;
        knots[0].first = 1;
        knots[0].id = 0;
        count = 1;
        return true;
    }
    if (n >= kCapacity)
        return false;
    // The comparison is strict, so a knot at the last knot's x goes before it. The knots between
    // are not sorted: with knots at 0 and 4, adding 3 and then 1 gives 0, 3, 1, 4.
    if (knot.x > knots[n - 1].x)
    {
        knots[n - 1].last = 0;
        knots[n] = knot;
        knots[n].last = 1;
        knots[n].id = static_cast<uint16_t>(n);
    }
    else
    {
        // The last knot moves up one place and stays last.
        knots[n] = knots[n - 1];
        // The copied knot still carries its old position as id.
        knots[n].id = static_cast<uint16_t>(n);
        knots[n - 1] = knot;
        knots[n - 1].id = static_cast<uint16_t>(n - 1);
    }
    count = n + 1;
    return true;
}

void SplineKnotList::moveSelected(float dx, float dy)
{
    const int32_t n = size();
    if (n == 0)
        return;
    // The end knots never change x in the loop, so both limits hold for all of it.
    const float xFirst = knots[0].x;
    const float xLast = knots[n - 1].x;
    for (int32_t i = 0; i < n; ++i)
    {
        SplineKnot& k = knots[i];
        if (!k.selected)
            continue;
        if (i != 0 && i != n - 1)
            k.x = clamped(k.x + dx, xFirst, xLast);
        // Each knot is limited on its own, so a group pushed against a limit loses its spacing:
        // levels 0.5 and 0.9 moved by 0.3 become 0.8 and 1, and moving back by 0.3 gives 0.5 and
        // 0.7.
        k.y = clamped(k.y + dy, 0.0f, 1.0f);
    }
}

int32_t SplineKnotList::predecessor(int32_t k) const
{
    const int32_t n = size();
    if (n < 3 || k < 0 || k >= n)
        return 0;
    const float x = knots[k].x;
    int32_t best = 0;
    float bestX = knots[0].x;
    for (int32_t i = 1; i <= n - 2; ++i)
    {
        if (i == k)
            continue;
        const float xi = knots[i].x;
        // An equal x at a lower position wins outright, since it raises bestX to x and shuts out
        // smaller ones; the upward scan leaves the highest such position. With x of 0, 2, 1, 2, 4,
        // the predecessor of position 3 is 1, and that of position 1 is 2.
        if ((xi == x && i < k) || (xi < x && xi >= bestX))
        {
            best = i;
            bestX = xi;
        }
    }
    return best;
}

int32_t SplineKnotList::successor(int32_t k) const
{
    const int32_t n = size();
    if (n < 3 || k < 0 || k >= n)
        return n > 0 ? n - 1 : 0;
    const float x = knots[k].x;
    int32_t best = n - 1;
    float bestX = knots[n - 1].x;
    for (int32_t i = n - 2; i >= 1; --i)
    {
        if (i == k)
            continue;
        const float xi = knots[i].x;
        // The mirror of predecessor: the downward scan leaves the lowest position among equals
        // above k. With x of 0, 2, 1, 2, 4, the successor of position 1 is 3.
        if ((xi == x && i > k) || (xi > x && xi <= bestX))
        {
            best = i;
            bestX = xi;
        }
    }
    return best;
}

float SplineKnotList::length() const
{
    const int32_t n = size();
    if (n == 0)
        return 0.0f;
    // Looks at every knot, so the result does not rest on the last one having the greatest x.
    float greatest = knots[0].x;
    for (int32_t i = 1; i < n; ++i)
        greatest = knots[i].x > greatest ? knots[i].x : greatest;
    return greatest - knots[0].x;
}

void SplineKnotList::sortedCopy(SplineKnotList& out) const
{
    out = *this;
    const int32_t n = size();
    out.count = n;
    // Insertion sort: stable, in place, and cheap for 256 knots that are
    // mostly in order already.
    for (int32_t i = 1; i < n; ++i)
    {
        const SplineKnot moving = out.knots[i];
        int32_t j = i;
        // Only a strictly greater x is shifted; with >= equal knots would swap their order.
        while (j > 0 && out.knots[j - 1].x > moving.x)
        {
            out.knots[j] = out.knots[j - 1];
            --j;
        }
        out.knots[j] = moving;
    }
}

// Closes the gaps in place: kept never runs ahead of i, so no knot is overwritten before it is
// read. Of five knots with positions 1 and 3 selected, 2 moves to 1 and 4 to 2, and 2 is returned.
int32_t SplineKnotList::removeSelectedInner()
{
    const int32_t n = size();
    if (n < 3)
        return 0;
    int32_t kept = 1;
    for (int32_t i = 1; i < n; ++i)
    {
        if (i != n - 1 && knots[i].selected)
            continue;
        knots[kept] = knots[i];
        knots[kept].id = static_cast<uint16_t>(kept);
        ++kept;
    }
    for (int32_t i = kept; i < n; ++i)
        knots[i] = SplineKnot{};
    count = kept;
    return n - kept;
}

bool SplineKnotList::hasSelectedInner() const
{
    const int32_t n = size();
    for (int32_t i = 1; i < n - 1; ++i)
        if (knots[i].selected)
            return true;
    return false;
}

void SplineKnotList::deselectAll()
{
    const int32_t n = size();
    for (int32_t i = 0; i < n; ++i)
        knots[i].selected = 0;
}

// --------------------------------------------------------------- Bezier

AM_CubicSegment segmentBezier(const SplineKnot& a, const SplineKnot& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    AM_CubicSegment s;
    s.p[0] = {a.x, a.y};
    // Both handles are measured from a: with a.x 0, b.x 4, outX 0.25 and inX 0.75, the control
    // points lie at x 1 and 3.
    s.p[1] = {a.x + dx * a.outX, a.y + dy * a.outY};
    s.p[2] = {a.x + dx * b.inX, a.y + dy * b.inY};
    s.p[3] = {b.x, b.y};
    return s;
}

// The inverse of segmentBezier for handles inside the box. Falling segments need no special case,
// as the signs cancel: from level 0.8 to 0.2, a handle at 0.5 gives -0.3 / -0.6 = 0.5. Afterwards
// P1 and P2 are no longer points of the curve, so the result must not go to bezierPoint or through
// here again.
void bezierToHandleFractions(AM_CubicSegment& bezier)
{
    const AM_Point p0 = bezier.p[0];
    const float w = bezier.p[3].x - p0.x;
    const float h = bezier.p[3].y - p0.y;
    for (int32_t i = 1; i <= 2; ++i)
    {
        AM_Point& p = bezier.p[i];
        const float fx = w != 0.0f ? (p.x - p0.x) / w : 0.5f;
        const float fy = h != 0.0f ? (p.y - p0.y) / h : 0.5f;
        p = {clamped(fx, 0.0f, 1.0f), clamped(fy, 0.0f, 1.0f)};
    }
}

AM_Point bezierPoint(const AM_CubicSegment& b, float t)
{
    const float u = 1.0f - t;
    const float c0 = u * u * u;
    const float c1 = 3.0f * u * u * t;
    const float c2 = 3.0f * u * t * t;
    const float c3 = t * t * t;
    return {c0 * b.p[0].x + c1 * b.p[1].x + c2 * b.p[2].x + c3 * b.p[3].x,
            c0 * b.p[0].y + c1 * b.p[1].y + c2 * b.p[2].y + c3 * b.p[3].y};
}

float bezierX(const AM_CubicSegment& b, float t)
{
    const float u = 1.0f - t;
    return u * u * u * b.p[0].x + 3.0f * u * u * t * b.p[1].x + 3.0f * u * t * t * b.p[2].x +
           t * t * t * b.p[3].x;
}

// Can be 0 inside a segment too: with outX 1 and inX 0 it is at t 0.5, which solveBezierTForX has
// to allow for.
float bezierSlopeX(const AM_CubicSegment& b, float t)
{
    const float u = 1.0f - t;
    return 3.0f * u * u * (b.p[1].x - b.p[0].x) + 6.0f * u * t * (b.p[2].x - b.p[1].x) +
           3.0f * t * t * (b.p[3].x - b.p[2].x);
}

float solveBezierTForX(const AM_CubicSegment& bezier, float x, float guess, int32_t* steps)
{
    if (steps)
        *steps = 0;
    // Tested before the end, so a segment of width 0 answers 0 for its own x.
    if (x == bezier.p[0].x)
        return 0.0f;
    if (x == bezier.p[3].x)
        return 1.0f;
    const float span = bezier.p[3].x - bezier.p[0].x;
    // A segment without width has no place for x; its middle is as good a
    // start as any and keeps the division away.
    float t = guess > 0.0f ? guess : (span != 0.0f ? (x - bezier.p[0].x) / span : 0.5f);
    for (int32_t step = 0; step < kNewtonSteps; ++step)
    {
        const float error = bezierX(bezier, t) - x;
        // The tolerance is a distance in x, in the Bezier's own units, not in t.
        if (std::fabs(error) < kNewtonTolerance)
            break;
        const float slope = bezierSlopeX(bezier, t);
        // For control points at x 0, 1, 2, 3 and a guess of 0.2, x 1.5 gives error -0.9 and slope
        // 3, so t becomes 0.5 in one step.
        const float next = slope != 0.0f ? t - error / slope : t;
        if (slope == 0.0f || !std::isfinite(next))
            break;
        t = next;
        if (steps)
            *steps = step + 1;
    }
    // After kNewtonSteps steps this may still be outside the tolerance; steps alone does not tell,
    // since the last step's error is not tested.
    return t;
}
