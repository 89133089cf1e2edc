// Outlines and shapes of the drawing context: thick polylines as outline
// polygons, rectangles, circles, arcs, and sampled cubic paths.
#include "AM_View/AM_Context.h"
#include "AM_View/AM_DrawingScratch.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kPi = 3.1415927f;
// Outline points an input point can add at most: three on each side.
constexpr int kOutlinePointsPerPoint = 6;
// Input points whose outline always fits the outline buffer.
constexpr int kPolylinePiece = (kOutlineCapacity - 16) / kOutlinePointsPerPoint;

// Sine and cosine of an angle of the first quarter by their series up to the
// ninth power.
void quarterSinCos(float x, float& s, float& c)
{
    const float x2 = x * x;
    s = x * (1.0f - x2 / 6.0f * (1.0f - x2 / 20.0f * (1.0f - x2 / 42.0f * (1.0f - x2 / 72.0f))));
    c = 1.0f - x2 / 2.0f * (1.0f - x2 / 12.0f * (1.0f - x2 / 30.0f * (1.0f - x2 / 56.0f)));
}

// Calls draw(begin, count) for every non-empty run between separators.
template <typename Draw>
void forEachRun(const std::vector<AM_Point>& points, Draw&& draw)
{
    size_t start = 0;
    for (size_t i = 0; i <= points.size(); ++i)
        if (i == points.size() || isPathSeparator(points[i]))
        {
            if (i > start)
                draw(points.data() + start, static_cast<int>(i - start));
            start = i + 1;
        }
}

} // namespace

void AM_Context::drawPolyline(const AM_Point* points, int count, float lineWidth, bool closed)
{
    if (!points || count < 1)
        return;
    // The points are simplified in the thread's own copy; the caller's array
    // is never written, also when closing the path.
    std::vector<AM_Point>& copy = drawingScratch().polyline;
    copy.assign(points, points + count);
    if (closed && copy.back() != copy.front())
        copy.push_back(copy.front());
    const int kept = optimizePath(copy.data(), static_cast<int>(copy.size()), 0.3f, 0.005f);
    if (kept < 2)
        return;
    // A path too long for one outline is outlined in pieces that share their
    // end points.
    for (int start = 0; start < kept - 1; start += kPolylinePiece - 1)
    {
        const int pieceCount = std::min(kPolylinePiece, kept - start);
        int outlineCount = kOutlineCapacity;
        const AM_Point* outline =
            outlinePath(copy.data() + start, pieceCount, lineWidth * 0.5f, outlineCount);
        if (outlineCount > 10000)
            AM_STD::log("optNumPoints %d -> outlinePoints %d", pieceCount, outlineCount);
        fillPolygon(outline, outlineCount, static_cast<PathShader*>(nullptr));
    }
}

void AM_Context::drawLine(const AM_Point& a, const AM_Point& b, float lineWidth)
{
    pointScratch[0] = a;
    pointScratch[1] = b;
    drawPolyline(pointScratch.data(), 2, lineWidth, false);
}

void AM_Context::fillRect(const AM_Rect& r)
{
    if (!(r.w > 0.1f) || r.h < 0.01f)
        return;
    const AM_Point corners[5] = {
        {r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
    if (paint && paint->isGradient())
        fillPolygon(corners, 5, paint);
    else
        fillPolygon(corners, 5, static_cast<PathShader*>(nullptr));
}

void AM_Context::frameRect(const AM_Rect& r, float lineWidth)
{
    if (lineWidth > r.w || lineWidth > r.h)
    {
        const float half = lineWidth * 0.5f;
        fillRect({r.x - half, r.y - half, r.w + lineWidth, r.h + lineWidth});
        return;
    }
    const AM_Point corners[5] = {
        {r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
    if (paint && paint->isGradient())
        drawPolyline(corners, 5, lineWidth, true, paint);
    else
        drawPolyline(corners, 5, lineWidth, true);
}

namespace
{

// 4n points of the circle, n = int(radius) within 1..64 per quarter.
int circlePoints(AM_Point* out, const AM_Point& centre, float radius)
{
    const int n = std::clamp(AM_math::saturatedInt(radius), 1, 64);
    const float step = kPi * 0.5f / static_cast<float>(n);
    for (int k = 0; k < n; ++k)
    {
        float s, c;
        quarterSinCos(step * static_cast<float>(k), s, c);
        const float dx = radius * c;
        const float dy = radius * s;
        out[k] = {centre.x + dx, centre.y + dy};
        out[n + k] = {centre.x - dy, centre.y + dx};
        out[2 * n + k] = {centre.x - dx, centre.y - dy};
        out[3 * n + k] = {centre.x + dy, centre.y - dx};
    }
    return 4 * n;
}

} // namespace

void AM_Context::drawCircle(const AM_Point& centre, float radius, float lineWidth)
{
    const int n = circlePoints(pointScratch.data(), centre, radius);
    drawPolyline(pointScratch.data(), n, lineWidth, true);
}

void AM_Context::fillCircle(const AM_Point& centre, float radius)
{
    const int n = circlePoints(pointScratch.data(), centre, radius);
    fillPolygon(pointScratch.data(), n, static_cast<PathShader*>(nullptr));
}

void AM_Context::drawArc(const AM_Point& centre, float innerRadius, float outerRadius,
                         float startDegrees, float endDegrees)
{
    const float span = endDegrees - startDegrees;
    if (innerRadius < 0.01f && std::fabs(span) >= 359.6f)
    {
        fillCircle(centre, outerRadius);
        return;
    }
    // One step per two degrees: at least two points on each radius (spans
    // under four degrees would divide by zero), and no more than the point
    // scratch holds.
    const int maxSteps = (kPointScratch - 2) / 2;
    const int n = std::clamp(AM_math::saturatedInt(std::fabs(span) * 0.5f), 2, maxSteps);
    const float step = span / static_cast<float>(n - 1);
    const auto at = [&](float radius, float degrees)
    {
        const float a = degrees * kPi / 180.0f;
        return AM_Point{centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
    };
    int count = 0;
    AM_Point* out = pointScratch.data();
    out[count++] = at(innerRadius, startDegrees);
    for (int i = 0; i < n; ++i)
        out[count++] = at(outerRadius, startDegrees + step * static_cast<float>(i));
    for (int i = n - 1; i >= 0; --i)
        out[count++] = at(innerRadius, startDegrees + step * static_cast<float>(i));
    out[count++] = out[0];
    fillPolygon(out, count, static_cast<PathShader*>(nullptr));
}

void AM_Context::drawPolylines(const std::vector<AM_Point>& points, float lineWidth, bool closed)
{
    forEachRun(points, [&](const AM_Point* run, int count)
               { drawPolyline(run, count, lineWidth, closed); });
}

void AM_Context::fillPolygons(const std::vector<AM_Point>& points)
{
    forEachRun(points, [&](const AM_Point* run, int count)
               { fillPolygon(run, count, static_cast<PathShader*>(nullptr)); });
}

void AM_Context::drawPath(const AM_Path& path, float lineWidth, bool closed)
{
    std::vector<AM_Point>& sampled = drawingScratch().sampled;
    pathToPoints(path, sampled);
    drawPolylines(sampled, lineWidth, closed);
}

void AM_Context::fillPath(const AM_Path& path)
{
    std::vector<AM_Point>& sampled = drawingScratch().sampled;
    pathToPoints(path, sampled);
    fillPolygons(sampled);
}
