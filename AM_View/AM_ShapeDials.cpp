// The hexagonal rect, the rotating triangle and the tick ring: their
// descriptors, outlines and painting.
#include "AM_View/AM_ShapeDials.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_PathGeometry.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

// Builds and paints three dial parts whose numbers are exposed as property descriptors, through
// which the base class edits, names and limits them. The hexagon and the triangle share one path:
// paint() calls paintOutline(), which gets the points from buildOutline() and fills them once. The
// tick ring instead walks its ticks and fills a small polygon for each, with a colour set per
// tick. Point buffers are fixed arrays on the stack, so the sizes below and the counts written by
// the outline code must change together.
constexpr float kDegrees = 3.14159265f / 180.0f;
// Room for the points written, which can exceed the count returned: a dot tick has up to 30, the
// hexagon writes up to 9 and the triangle writes 4.
constexpr int kTickPoints = 50;
constexpr int kHexaPoints = 10;
constexpr int kTrianglePoints = 4;

AM_Point plus(const AM_Point& a, const AM_Point& b)
{
    return {a.x + b.x, a.y + b.y};
}

AM_Point times(const AM_Point& a, float k)
{
    return {a.x * k, a.y * k};
}

// The direction of an angle in degrees, 0 up, clockwise.
AM_Point directionOf(float degrees)
{
    return {std::sin(degrees * kDegrees), -std::cos(degrees * kDegrees)};
}

// The crossing of the two lines in out, which keeps its value (with the log
// line) when they do not cross.
void crossing(const AM_Point& a1, const AM_Point& a2, const AM_Point& b1, const AM_Point& b2,
              AM_Point& out, const char* failure)
{
    AM_Point hit;
    if (vec2RayIntersect(a1, a2, b1, b2, hit) == 0)
    {
        AM_STD::log("%s", failure);
        return;
    }
    out = hit;
}

AM_View_Property angleDescriptor(const char* name, float* field, float defaultValue)
{
    return floatDescriptor(name, field, -360.0f, 360.0f, defaultValue, 1.0f);
}

AM_View_Property percentDescriptor(const char* name, float* field, float defaultValue)
{
    return floatDescriptor(name, field, 0.0f, 100.0f, defaultValue, 1.0f);
}

// Fills the outline of the shape in its fill colour (scaled below alpha 1).
void paintOutline(AM_Shape& shape, AM_Context* context, const AM_Rect& r, float value, float alpha,
                  AM_Colour* fill, int room)
{
    if (!context || !(alpha > 0.0f))
        return;
    // Must live until the fill is done, because below alpha 1 it owns the colour copy that the
    // context paints with.
    AM_ShapePaints paints(context, alpha);
    // Sized for the larger of the two outlines. The room passed in tells buildOutline what it may
    // write and must not exceed this array.
    AM_Point points[kHexaPoints];
    const int n = shape.buildOutline(points, r, value, 0.0f, room);
    AM_fillShape(context, paints.use(fill), points, n);
}

} // namespace

// Mode 0 makes a bar from the inner to the outer radius. In mode 1 the same arguments mean
// something else: inner is the distance of a dot's middle from c, and outer is the dot's own
// radius. Another mode writes nothing and returns 0. The buffer needs room for 30 points.
int tickPoints(AM_Point* out, const AM_Point& c, float a, float outer, float inner, float width,
               int mode)
{
    const AM_Point u = directionOf(a);
    if (mode == 0)
    {
        const AM_Point in = plus(c, times(u, inner));
        const AM_Point outside = plus(c, times(u, outer));
        // Half the width, at right angles to the tick. For angle 0 and width 2 this is (1, 0), so
        // the bar reaches one unit to either side. The corners are then listed around the bar;
        // swapping two of them would make its sides cross.
        const AM_Point m = times(directionOf(a + 90.0f), width / 2.0f);
        out[0] = plus(in, m);
        out[1] = plus(in, times(m, -1.0f));
        out[2] = plus(outside, times(m, -1.0f));
        out[3] = plus(outside, m);
        return 4;
    }
    if (mode == 1)
    {
        const AM_Point dot = plus(c, times(u, inner));
        // Larger dots get more points: radius 4 gives 8, radius 1 is raised from 2 to 5 and radius
        // 20 is cut from 40 to 30.
        const int k = std::clamp(AM_math::saturatedInt(2.0f * outer), 5, 30);
        for (int j = 0; j < k; ++j)
            out[j] = plus(dot, times(directionOf(static_cast<float>(j) * 360.0f / k), outer));
        return k;
    }
    return 0;
}

AM_ShapeHexaRect::AM_ShapeHexaRect(AM_ViewMan* viewMan, int32_t script) : AM_Shape(viewMan, script)
{
}

int32_t AM_ShapeHexaRect::getPropertyDescriptors(AM_View_Property* descriptors)
{
    descriptors[0] = floatDescriptor("hexOut", &hexOut, 0.0f, 50.0f, 0.0f, 1.0f);
    return 1;
}

int AM_ShapeHexaRect::buildOutline(AM_Point* out, const AM_Rect& r, float, float, int maxPoints)
{
    if (maxPoints < kHexaPoints)
        return 0;
    const float x = r.x, y = r.y, w = r.w, h = r.h;
    // hexOut is a percentage of the width taken off at both ends of the top and bottom edges. At
    // its maximum of 50 the two upper corners meet in the middle.
    const float d = hexOut * 0.01f * w;
    const AM_Point a{x + d, y};
    // The upper-left slant, 30 degrees outward from the vertical.
    const AM_Point slant = directionOf(-150.0f);
    // Preset to the point straight below a, which remains if no crossing is found. Otherwise p is
    // where the slant meets the middle height. For a 200 × 100 rectangle, hexOut 20 gives d = 40
    // and p about 11.1 inside the left side; hexOut 10 gives d = 20 and p about 8.9 outside it.
    AM_Point p{x + d, y + h / 2.0f};
    crossing(a, plus(a, slant), {x, y + h / 2.0f}, {x + w, y + h / 2.0f}, p,
             "AM_ShapeHexaRect !vec2RayIntersect");
    // The right tip mirrors the left one, so one test of p.x decides for both sides.
    const AM_Point right{x + w + (x - p.x), p.y};
    if (p.x >= x)
    {
        // The seventh point repeats the first to close the outline. It is written but not counted,
        // so the buffer needs more room than the returned 6.
        const AM_Point points[] = {a, {x + w - d, y}, right, {x + w - d, y + h}, {x + d, y + h}, p,
                                   a};
        std::copy(std::begin(points), std::end(points), out);
        return 6;
    }
    // The slants leave the rectangle: they are cut by its left and right
    // sides.
    AM_Point l1, l2, r1, r2;
    const AM_Point topLeft{x, y}, bottomLeft{x, y + h}, topRight{x + w, y},
        bottomRight{x + w, y + h};
    // With hexOut 10 in the 200 × 100 rectangle, the upper slant meets the left side about 34.6
    // below the top and the lower one about 65.4 below it. Each tip thus becomes a short vertical
    // edge.
    crossing(a, p, topLeft, bottomLeft, l1, "AM_ShapeHexaRect !vec2RayIntersect 2");
    crossing(p, {x + d, y + h}, topLeft, bottomLeft, l2, "AM_ShapeHexaRect !vec2RayIntersect 3");
    crossing({x + w - d, y}, right, topRight, bottomRight, r1,
             "AM_ShapeHexaRect !vec2RayIntersect 4");
    crossing(right, {x + w - d, y + h}, topRight, bottomRight, r2,
             "AM_ShapeHexaRect !vec2RayIntersect 5");
    // Clockwise from the upper left, which is why l2, the lower cut, comes before l1. Again the
    // closing point is written but not counted.
    const AM_Point points[] = {
        a, {x + w - d, y}, r1, r2, {x + w - d, y + h}, {x + d, y + h}, l2, l1, a};
    std::copy(std::begin(points), std::end(points), out);
    return 8;
}

void AM_ShapeHexaRect::paint(AM_Context* context, const AM_Rect& r, float value, float, float alpha,
                             AM_Colour* fillOverride, AM_Colour*)
{
    AM_STD::log("%s: %f %f %f %f", "painting AM_ShapeHexaRect", static_cast<double>(r.x),
                static_cast<double>(r.y), static_cast<double>(r.w), static_cast<double>(r.h));
    paintOutline(*this, context, r, value, alpha, fillOverride ? fillOverride : colours[0],
                 kHexaPoints);
}

AM_ShapeRotateTri::AM_ShapeRotateTri(AM_ViewMan* viewMan, int32_t script)
    : AM_Shape(viewMan, script)
{
}

int32_t AM_ShapeRotateTri::getPropertyDescriptors(AM_View_Property* descriptors)
{
    // The defaults are the starting values, so a line left out reads back
    // as the same value.
    descriptors[0] = angleDescriptor("minAngle", &minAngle, -150.0f);
    descriptors[1] = angleDescriptor("maxAngle", &maxAngle, 150.0f);
    descriptors[2] = percentDescriptor("innerRadius", &innerRadius, 50.0f);
    descriptors[3] = percentDescriptor("outerRadius", &outerRadius, 70.0f);
    descriptors[4] = floatDescriptor("arrowAngle", &arrowAngle, 1.0f, 120.0f, 60.0f, 1.0f);
    return 5;
}

int AM_ShapeRotateTri::buildOutline(AM_Point* out, const AM_Rect& r, float value, float,
                                    int maxPoints)
{
    if (maxPoints < kTrianglePoints)
        return 0;
    // −90 turns the shape's angle into that of (cos, sin) on the screen.
    const float a = ((maxAngle - minAngle) * value + minAngle - 90.0f) * kDegrees;
    // Both radii are percentages of half the width; the height just places the centre.
    const float half = r.w / 2.0f;
    const AM_Point c{r.x + half, r.y + r.h / 2.0f};
    const float ro = half * outerRadius * 0.01f;
    // Length of the two sides that meet at the tip, not the depth of the triangle. Width 100 with
    // radii 50 and 70 gives ro = 35 and length = 10; an arrow angle of 60 then puts the base about
    // 8.66 behind the tip.
    const float length = ro - half * innerRadius * 0.01f;
    const float spread = arrowAngle / 2.0f * kDegrees;
    // With the default angles, value 0.5 gives a = -90 degrees, so the tip lies straight above the
    // centre.
    const AM_Point tip{c.x + ro * std::cos(a), c.y + ro * std::sin(a)};
    out[0] = {tip.x - length * std::cos(a - spread), tip.y - length * std::sin(a - spread)};
    out[1] = tip;
    out[2] = {tip.x - length * std::cos(a + spread), tip.y - length * std::sin(a + spread)};
    // Repeats the last corner without counting it, which is why room for four points is demanded
    // while three are returned.
    out[3] = out[2];
    return 3;
}

void AM_ShapeRotateTri::paint(AM_Context* context, const AM_Rect& r, float value, float,
                              float alpha, AM_Colour* fillOverride, AM_Colour*)
{
    paintOutline(*this, context, r, value, alpha, fillOverride ? fillOverride : colours[0],
                 kTrianglePoints);
}

AM_ShapeTickRing::AM_ShapeTickRing(AM_ViewMan* viewMan, int32_t script) : AM_Shape(viewMan, script)
{
    nameAfter("Tick Ring");
}

int32_t AM_ShapeTickRing::getPropertyDescriptors(AM_View_Property* descriptors)
{
    // An entry's position is the index that paramName and adjustParam take, so reordering changes
    // which field an index reaches. The number returned must match the entries filled.
    descriptors[0] = angleDescriptor("minAngle", &minAngle, -150.0f);
    descriptors[1] = angleDescriptor("maxAngle", &maxAngle, 150.0f);
    descriptors[2] = floatDescriptor("numTicks", &numTicks, 2.0f, 100.0f, 5.0f, 1.0f);
    descriptors[3] = floatDescriptor("numDivs", &numDivs, 0.0f, 10.0f, 0.0f, 1.0f);
    descriptors[4] = percentDescriptor("innerRadius", &innerRadius, 50.0f);
    descriptors[5] = percentDescriptor("outerRadius", &outerRadius, 70.0f);
    descriptors[6] = floatDescriptor("tickWidth", &tickWidth, 0.1f, 10.0f, 2.0f, 0.1f);
    descriptors[7] = floatDescriptor("divWidth", &divWidth, 1.0f, 100.0f, 1.0f, 1.0f);
    descriptors[8] = percentDescriptor("divLen", &divLen, 0.0f);
    descriptors[9] = floatDescriptor("shape", &shape, 0.0f, 1.0f, 0.0f, 1.0f);
    return 10;
}

void AM_ShapeTickRing::paint(AM_Context* context, const AM_Rect& r, float, float, float alpha,
                             AM_Colour* fillOverride, AM_Colour*)
{
    if (!context || !(alpha > 0.0f))
        return;
    AM_ShapePaints paints(context, alpha);
    // Taken once before the loop, so that the ticks share one scaled copy instead of adding one
    // each.
    AM_Colour* colour = paints.use(fillOverride ? fillOverride : colours[0]);
    const AM_Point c{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
    // The float parameter is cut to a whole number: below 1 the ticks are bars, at 1 they are
    // dots.
    const int mode = AM_math::saturatedInt(shape);
    AM_Point points[kTickPoints];
    const auto last = static_cast<float>(tickCount() - 1);
    forEachTick(r,
                [&](const Tick& t)
                {
                    const int n = tickPoints(points, c, t.angle, t.outer, t.inner, t.width, mode);
                    if (!colour || n == 0)
                        return;
                    // The colour is set per tick with its place along the ring, which is why
                    // AM_fillShape is not used here. With tickCount() at 5, index 2 passes 2 / 4 =
                    // 0.5.
                    context->setColourFlat(colour, static_cast<float>(t.index) / last);
                    context->fillPolygon(points, n, static_cast<PathShader*>(nullptr));
                });
}
