// A drawing context for the shape tests that notes every fill, outline,
// rectangle and arc with the paint it was drawn in, and draws them.
#pragma once

#include "TestContext.h"

#include <vector>

namespace qxr_test
{

// Notes each shape as it is requested, then lets AM_Context draw it, so a test can check both the
// geometry and the resulting pixels. Every kind of shape has its own list in call order; the order
// between kinds is not kept. Call forget between drawings to look at one of them alone.
class ShapeRecorder : public TestContext
{
public:
    struct Fill
    {
        std::vector<AM_Point> points;
        // The paint object's identity; rgba below holds its colour at the time of the call, which
        // stays put if the paint is changed afterwards.
        AM_Colour* paint;
        float rgba[4];
    };
    struct Line
    {
        std::vector<AM_Point> points;
        float width;
        bool closed;
        AM_Colour* paint;
        float rgba[4];
    };
    struct Arc
    {
        float inner, outer, start, end;
        float rgba[4];
    };

    using AM_Context::drawPolyline;
    using AM_Context::fillPolygon;
    using TestContext::TestContext;

    void fillPolygon(const AM_Point* points, int count, PathShader* shader) override
    {
        // The points are copied, so the caller's array may go once the call returns.
        fills.push_back({{points, points + count}, getPaint(), {}});
        getPaint()->getRGBAf(fills.back().rgba);
        AM_Context::fillPolygon(points, count, shader);
    }
    void drawPolyline(const AM_Point* points, int count, float width, bool closed) override
    {
        lines.push_back({{points, points + count}, width, closed, getPaint(), {}});
        getPaint()->getRGBAf(lines.back().rgba);
        AM_Context::drawPolyline(points, count, width, closed);
    }
    void fillRect(const AM_Rect& r) override
    {
        rects.push_back(r);
        AM_Context::fillRect(r);
    }
    void frameRect(const AM_Rect& r, float width) override
    {
        frames.push_back(r);
        // Pushed together with the rectangle: frameWidths[i] belongs to frames[i].
        frameWidths.push_back(width);
        AM_Context::frameRect(r, width);
    }
    void drawArc(const AM_Point& centre, float inner, float outer, float start, float end) override
    {
        arcs.push_back({inner, outer, start, end, {}});
        // Arcs note the context's own colour, where fills and lines read the current paint.
        getOwnColour().getRGBAf(arcs.back().rgba);
        AM_Context::drawArc(centre, inner, outer, start, end);
    }
    void forget()
    {
        // Clears the lists together, which keeps frames and frameWidths in step; pixels already
        // drawn stay.
        fills.clear();
        lines.clear();
        rects.clear();
        frames.clear();
        frameWidths.clear();
        arcs.clear();
    }

    std::vector<Fill> fills;
    std::vector<Line> lines;
    std::vector<AM_Rect> rects;
    std::vector<AM_Rect> frames;
    std::vector<float> frameWidths;
    std::vector<Arc> arcs;
};

// The smallest rectangle holding the points.
inline AM_Rect boundsOf(const std::vector<AM_Point>& points)
{
    // Needs at least one point. Starting from the first rather than from zero keeps the origin out
    // of the result.
    AM_Rect r{points[0].x, points[0].y, 0, 0};
    float right = r.x, bottom = r.y;
    for (const AM_Point& p : points)
    {
        r.x = std::min(r.x, p.x);
        r.y = std::min(r.y, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    // Sizes come last, once the left and top edges are final: (2,3), (10,1), (6,8) give x 2, y 1,
    // w 8, h 7.
    r.w = right - r.x;
    r.h = bottom - r.y;
    return r;
}

} // namespace qxr_test
