// The star shape: its outline and painting.
#include "AM_View/AM_ShapeStar.h"

#include "AM_View/AM_Context.h"
#include "AudioModulesFrame/foundation/AM_math.h"

#include <algorithm>
#include <cmath>

namespace
{

// Turns the star's fields and the current value into a closed polygon, then fills and strokes it
// or hands its points out. Painting and outline building both go through outline(), which converts
// percentages and degrees into the radius, bow and radians that starPoints() works with, so the
// two agree on the shape. starPoints() walks the corners in order, adding each corner's arc and,
// for bowed edges, the arc to the next corner.
constexpr float kPi = 3.14159265f;
// At most 23 edges with 10 corner and 10 bow points each make 460 points, within kMaxPoints.
constexpr int kMaxCornerPoints = 10;
constexpr int kMinEdges = 3;
constexpr int kMaxEdges = 23;

AM_Point onCircle(const AM_Point& centre, float radius, float angle)
{
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

} // namespace

int starPoints(AM_Point* out, const AM_Point& c, float R, float cr, float bow, float start, int N)
{
    if (N < 1)
        return 0;
    const float E = 2.0f * kPi / static_cast<float>(N);
    const int nc = std::min(AM_math::saturatedInt(cr * bow), kMaxCornerPoints);
    // One point cannot form an arc, and nc - 1 would divide by zero below. Sharp corners also skip
    // the bow.
    const bool sharp = nc <= 1;
    if (sharp)
        cr = 0.0f;
    // The corner's arc spans E × bow: five corners with bow 1 and ten points give 72 degrees in
    // steps of 8.
    const float s = sharp ? 0.0f : E * bow / static_cast<float>(nc - 1);
    const float hs = E * bow / 2.0f;
    int count = 0;
    for (int i = 0; i < N; ++i)
    {
        const float ai = static_cast<float>(i) * E;
        const AM_Point q = onCircle(c, R - cr, ai + start);
        if (sharp)
        {
            out[count++] = q;
            continue;
        }
        float lastTheta = 0.0f;
        for (int j = 0; j < nc; ++j)
        {
            lastTheta = static_cast<float>(j) * s + ai - hs + start;
            out[count++] = onCircle(q, cr, lastTheta);
        }
        if (!(bow > 1.0f))
            continue;
        // The bow's centre: where the corner's end normal meets the bisector
        // line through the centre; the bow runs from this corner's arc to
        // the next one's.
        const AM_Point p = out[count - 1];
        const float phi = lastTheta;
        const float b = ai + start + E / 2.0f;
        // The sweep from this corner's end normal to the next one's start, E × (1 - bow): negative
        // here, so the edge curves inwards.
        const float g = static_cast<float>(i + 1) * E - hs - (lastTheta - start);
        const float denominator = std::sin(phi) * std::cos(b) - std::cos(phi) * std::sin(b);
        // The denominator is sin(phi - b), near zero when bow is barely above 1. With t = 0 the
        // bow's points all fall on p and the edge stays straight.
        const float t = std::fabs(denominator) < 1.0e-9f
                            ? 0.0f
                            : ((p.x - c.x) * std::sin(b) - (p.y - c.y) * std::cos(b)) / denominator;
        const AM_Point k = onCircle(p, t, phi);
        for (int m = 0; m < nc; ++m)
        {
            // Runs from phi + pi, which lands on p again, to the next corner's first point.
            const float psi = static_cast<float>(m) * g / static_cast<float>(nc - 1) + ai +
                              E / 2.0f + start + kPi - g / 2.0f;
            out[count++] = onCircle(k, t, psi);
        }
    }
    return count;
}

AM_ShapeStar::AM_ShapeStar(AM_ViewMan* viewMan, int32_t script) : AM_Shape(viewMan, script)
{
    nameAfter("Star Shape");
}

std::vector<AM_Shape::Parameter> AM_ShapeStar::ownParameters()
{
    // The stroke width is "outline" here but "outlineWidth" for scripts.
    return {{"minAngle", nullptr, &minAngle, 1.0, -360.0f, 360.0f},
            {"maxAngle", nullptr, &maxAngle, 1.0, -360.0f, 360.0f},
            {"numEdges", nullptr, &numEdges, 1.0, 3.0f, 23.0f},
            {"cornerRadius", nullptr, &cornerRadius, 1.0, 0.0f, 50.0f},
            {"edgeBow", nullptr, &edgeBow, 1.0, 0.0f, 100.0f},
            {"outline", nullptr, &outlineWidth, 1.0, 0.0f, 100.0f}};
}

std::vector<AM_Shape::ScriptField> AM_ShapeStar::scriptFields()
{
    return {{"minAngle", 0, &minAngle, -360.0f, 360.0f},
            {"maxAngle", 0, &maxAngle, -360.0f, 360.0f},
            {"numEdges", 0, &numEdges, 3.0f, 23.0f},
            {"cornerRadius", 0, &cornerRadius, 0.0f, 50.0f},
            {"edgeBow", 0, &edgeBow, 0.0f, 100.0f},
            {"outlineWidth", 0, &outlineWidth, 0.0f, 100.0f}};
}

int AM_ShapeStar::outline(AM_Point* out, const AM_Rect& r, float value) const
{
    // Edges are kept to the parameter range whatever the field holds, so
    // the outline always fits its buffer.
    const int N = std::clamp(AM_math::saturatedInt(numEdges), kMinEdges, kMaxEdges);
    // The width alone sets the radius; the height only centres the star.
    const float R = r.w / 2.0f;
    const AM_Point c{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
    const float cr = R * cornerRadius * 0.01f;
    // An edgeBow of 10 on five edges gives 1.1.
    const float bow = edgeBow * 0.002f * numEdges + 1.0f;
    const float start = (minAngle + (maxAngle - minAngle) * value) * kPi / 180.0f;
    return starPoints(out, c, R, cr, bow, start, N);
}

int AM_ShapeStar::buildOutline(AM_Point* out, const AM_Rect& r, float value, float, int maxPoints)
{
    // Early way out: a star has at least one point per edge.
    if (!out || numEdges > static_cast<float>(maxPoints))
        return 0;
    AM_Point points[kMaxPoints];
    const int n = outline(points, r, value);
    // One place must stay free: five sharp corners need maxPoints of 6. out is untouched on
    // refusal.
    if (n >= maxPoints)
        return 0;
    std::copy(points, points + n, out);
    return n;
}

void AM_ShapeStar::paint(AM_Context* context, const AM_Rect& r, float value, float, float alpha,
                         AM_Colour* fillOverride, AM_Colour*)
{
    if (!context || !(alpha > 0.0f))
        return;
    AM_ShapePaints paints(context, alpha);
    AM_Point points[kMaxPoints];
    const int n = outline(points, r, value);
    AM_fillShape(context, paints.use(fillOverride ? fillOverride : colours[0]), points, n);
    AM_strokeShape(context, colours[1], points, n, outlineWidth, true);
}
