// The multi-stage envelope block: default, flags, validation on receipt,
// segment geometry, point edits and the whole-envelope operations.
#include "AM_View/Controls/AM_MSEGEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr uint32_t kSnapBits = 0x7F;
// Half of kMaxTime: a last point up to and including 64 still fits the range once its time is
// doubled.
constexpr float kHalfRange = 64.0f;

struct Clipboard
{
    MSEGEnvelope envelope;
    // Tells a copied envelope from the default one that the buffer starts with.
    bool full = false;
};

Clipboard& clipboard()
{
    static Clipboard buffer;
    return buffer;
}

// A snap value as the whole number its 7-bit field holds.
uint32_t snapField(float snap)
{
    // Written as a negation so that a value that is not a number gives 0 as well.
    if (!(snap > 0.0f))
        return 0;
    // The limit comes before the cast, because converting a float beyond the integer's range is
    // undefined. The fraction is dropped: 3.7 gives 3, and 200 gives 127.
    return static_cast<uint32_t>(std::min(snap, 127.0f)) & kSnapBits;
}

// trunc(n v + 0.5) / n, the snapping of times and levels.
float snapped(float v, float n)
{
    // With n = 4, a v of 1.3 becomes trunc(5.7) / 4 = 1.25.
    return std::trunc(n * v + 0.5f) / n;
}

// C moved towards K by the fraction a.
AM_Point towards(const AM_Point& c, const AM_Point& k, float a)
{
    return {c.x + a * (k.x - c.x), c.y + a * (k.y - c.y)};
}

} // namespace

MSEGEnvelope MSEGEnvelope::makeDefault()
{
    MSEGEnvelope envelope;
    for (int32_t i = 0; i < kMaxSegments; ++i)
        envelope.points[i] = {static_cast<float>(i), 0.0f, 0.0f, -0.3f};
    return envelope;
}

namespace AM_MSEG
{

MSEGSettings readFlags(uint32_t flags)
{
    MSEGSettings settings;
    // The three bits can also hold 3 to 7, which are read as mode 2. Flags of 0x00080402 give mode
    // 2, unit snap 4 and value snap 8.
    settings.dragMode = std::min(static_cast<int32_t>(flags & 7u), 2);
    settings.unitSnap = static_cast<float>((flags >> 8) & kSnapBits);
    settings.valueSnap = static_cast<float>((flags >> 16) & kSnapBits);
    return settings;
}

uint32_t buildFlags(const MSEGSettings& settings)
{
    const auto mode = static_cast<uint32_t>(std::clamp(settings.dragMode, 0, 2));
    return (snapField(settings.valueSnap) << 16) | (snapField(settings.unitSnap) << 8) | mode;
}

// A finite value within its range; low for one that is not a number.
static float kept(float v, float low, float high)
{
    // std::clamp would hand a NaN back unchanged, since its comparisons all fail, so that case is
    // taken first. Infinities end at the nearer limit.
    return std::isnan(v) ? low : std::clamp(v, low, high);
}

bool sanitise(MSEGEnvelope& envelope)
{
    const MSEGEnvelope before = envelope;
    // The order matters: the segment count bounds loopEnd, loopEnd bounds loopStart, and the count
    // also limits the walk over the points. A count of 40 with a loop from 45 to 50 becomes 32
    // with a loop from 32 to 32.
    envelope.numSegments = std::clamp(envelope.numSegments, 1, MSEGEnvelope::kMaxSegments);
    envelope.loopEnd = std::clamp(envelope.loopEnd, 0, envelope.numSegments);
    envelope.loopStart = std::clamp(envelope.loopStart, 0, envelope.loopEnd);
    // The lower limit for the next time, so that times never run backwards: 0, 5, 3 become 0, 5,
    // 5.
    float previous = 0.0f;
    for (int32_t i = 0; i <= envelope.numSegments; ++i)
    {
        MSEGPoint& p = envelope.points[i];
        // The first point is the envelope's start: the editor never moves
        // it from 0, and a point inserted before a later start would come
        // before it.
        p.time = i == 0 ? 0.0f : kept(p.time, previous, MSEGEnvelope::kMaxTime);
        p.level = kept(p.level, 0.0f, 1.0f);
        p.curveS = std::isnan(p.curveS) ? 0.0f : std::clamp(p.curveS, -1.0f, 1.0f);
        p.curveBend = std::isnan(p.curveBend) ? 0.0f : std::clamp(p.curveBend, -1.0f, 1.0f);
        previous = p.time;
    }
    // The block travels byte for byte, so any changed byte (a -0 made +0
    // included) is a change the engine has to receive.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp(&before, &envelope, sizeof envelope) != 0;
}

void controlPoints(const AM_Point& p0, const AM_Point& p3, float s, float bend, AM_Point& c1,
                   AM_Point& c2)
{
    const AM_Point d = {p3.x - p0.x, p3.y - p0.y};
    // Points at one and two thirds of the chord make the cubic a straight line, which is what
    // amounts of 0 leave.
    c1 = {p0.x + d.x / 3.0f, p0.y + d.y / 3.0f};
    c2 = {p0.x + 2.0f * d.x / 3.0f, p0.y + 2.0f * d.y / 3.0f};
    // The corners of the segment's box: early time at the end level, and
    // late time at the start level.
    const AM_Point earlyHigh = {p0.x, p3.y};
    const AM_Point lateLow = {p3.x, p0.y};
    // Only the larger amount acts, and a tie goes to bend. The s amount pulls the two control
    // points to opposite corners, which gives an S.
    if (std::fabs(s) > std::fabs(bend))
    {
        const float a = std::fabs(s);
        c1 = towards(c1, s > 0.0f ? earlyHigh : lateLow, a);
        c2 = towards(c2, s > 0.0f ? lateLow : earlyHigh, a);
        return;
    }
    // Bend pulls both control points to the same corner, which gives a bow. From (0, 0) to (3, 3)
    // with bend -0.3, c1 moves from (1, 1) to (0.7, 1.6) and c2 from (2, 2) to (1.4, 2.3).
    const float a = std::fabs(bend);
    const AM_Point& corner = bend < 0.0f ? earlyHigh : lateLow;
    c1 = towards(c1, corner, a);
    c2 = towards(c2, corner, a);
}

AM_Point bezierAt(const AM_Point& p0, const AM_Point& c1, const AM_Point& c2, const AM_Point& p3,
                  float u)
{
    const auto axis = [u](float a0, float a1, float a2, float a3)
    {
        // The Bezier form is rewritten as a polynomial in u and evaluated by Horner's rule; u = 0
        // gives p0 and u = 1 gives p3, up to rounding.
        const float c = 3.0f * (a1 - a0);
        const float b = 3.0f * (a2 - a1) - c;
        const float a = a3 - a0 - c - b;
        return ((a * u + b) * u + c) * u + a0;
    };
    return {axis(p0.x, c1.x, c2.x, p3.x), axis(p0.y, c1.y, c2.y, p3.y)};
}

bool insertPoint(MSEGEnvelope& envelope, float t, float l, int32_t* index)
{
    const int32_t n = envelope.numSegments;
    if (n >= MSEGEnvelope::kMaxSegments || n < 1)
        return false;
    t = std::clamp(t, 0.0f, MSEGEnvelope::kMaxTime);
    l = std::clamp(l, 0.0f, 1.0f);
    // The search starts at 1, so point 0 stays the start. A point of equal time is passed: with
    // times 0, 1, 2 and t = 1 the new index is 2. Past the last point, k is n + 1 and the envelope
    // grows at its end.
    int32_t k = 1;
    while (k <= n && !(envelope.points[k].time > t))
        ++k;
    // Copied from the end downwards, so that no point is overwritten before it has moved. Slot n +
    // 1 exists because n is below 32 here.
    for (int32_t i = n; i >= k; --i)
        envelope.points[i + 1] = envelope.points[i];
    envelope.points[k] = envelope.points[k - 1];
    envelope.points[k].time = t;
    envelope.points[k].level = l;
    // Each loop index stays with the point it named. In the default envelope an insertion at 4.5
    // gets index 5, so loopStart stays 4 and loopEnd goes from 12 to 13.
    if (envelope.loopStart >= k)
        ++envelope.loopStart;
    if (envelope.loopEnd >= k)
        ++envelope.loopEnd;
    envelope.numSegments = n + 1;
    if (index)
        *index = k;
    return true;
}

bool removePoint(MSEGEnvelope& envelope, int32_t k)
{
    const int32_t n = envelope.numSegments;
    if (n < 2 || n > MSEGEnvelope::kMaxSegments || k < 1 || k >= n)
        return false;
    const MSEGPoint removed = envelope.points[k];
    for (int32_t i = k; i < n; ++i)
        envelope.points[i] = envelope.points[i + 1];
    // The removed point goes to the slot just freed, which is now past the last used one.
    envelope.points[n] = removed;
    // When loopStart names the removed point it passes to the point that follows, while loopEnd
    // falls back to the one before. If both were k, the end would land before the start, hence the
    // minimum below.
    if (envelope.loopStart > k)
        --envelope.loopStart;
    if (envelope.loopEnd >= k)
        --envelope.loopEnd;
    envelope.loopStart = std::min(envelope.loopStart, envelope.loopEnd);
    envelope.numSegments = n - 1;
    return true;
}

// The used points, 0..numSegments, whatever the block claims.
static int32_t lastPoint(const MSEGEnvelope& envelope)
{
    return std::clamp(envelope.numSegments, 0, MSEGEnvelope::kMaxSegments);
}

void halfSize(MSEGEnvelope& envelope)
{
    for (int32_t i = 0; i <= lastPoint(envelope); ++i)
        envelope.points[i].time *= 0.5f;
}

bool doubleSize(MSEGEnvelope& envelope)
{
    // Testing the last point is enough as long as times ascend, which sanitise establishes.
    if (envelope.points[lastPoint(envelope)].time > kHalfRange)
        return false;
    for (int32_t i = 0; i <= lastPoint(envelope); ++i)
        envelope.points[i].time *= 2.0f;
    return true;
}

void upsideDown(MSEGEnvelope& envelope)
{
    // The curve amounts can stay: controlPoints takes its corners from the end levels, so each
    // curve is mirrored with its points.
    for (int32_t i = 0; i <= lastPoint(envelope); ++i)
        envelope.points[i].level = 1.0f - envelope.points[i].level;
}

void quantise(MSEGEnvelope& envelope, float unitSnap, float valueSnap)
{
    for (int32_t i = 0; i <= lastPoint(envelope); ++i)
    {
        MSEGPoint& p = envelope.points[i];
        // A snap of 0 leaves that axis alone. Rounding never reverses two times, though close
        // points may end up at the same one.
        if (unitSnap > 0.0f)
            p.time = std::clamp(snapped(p.time, unitSnap), 0.0f, MSEGEnvelope::kMaxTime);
        if (valueSnap > 0.0f)
            p.level = std::clamp(snapped(p.level, valueSnap), 0.0f, 1.0f);
    }
}

void unitSpacing(MSEGEnvelope& envelope)
{
    for (int32_t i = 0; i <= lastPoint(envelope); ++i)
        envelope.points[i].time = static_cast<float>(i);
}

bool evenSpacing(MSEGEnvelope& envelope)
{
    const int32_t n = lastPoint(envelope);
    if (n < 2)
        return false;
    // Read before the loop, which also rewrites the last point. Four segments ending at 8 get the
    // times 0, 2, 4, 6, 8.
    const float last = envelope.points[n].time;
    for (int32_t i = 0; i <= n; ++i)
        envelope.points[i].time = static_cast<float>(i) * last / static_cast<float>(n);
    return true;
}

void copyToClipboard(const MSEGEnvelope& envelope)
{
    clipboard().envelope = envelope;
    clipboard().full = true;
}

bool pasteFromClipboard(MSEGEnvelope& envelope)
{
    if (!clipboard().full)
        return false;
    // The whole block is replaced, including the loop and the editor settings in its flags.
    envelope = clipboard().envelope;
    return true;
}

bool clipboardFull()
{
    return clipboard().full;
}

void clearClipboard()
{
    clipboard() = Clipboard{};
}

} // namespace AM_MSEG
