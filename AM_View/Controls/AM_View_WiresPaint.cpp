// The cable path, its redraw range and the cable styles: strands, polylines
// and the filled outline.
#include "AM_View/Controls/AM_View_WiresPaint.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_PathGeometry.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace AM_Wires
{
namespace
{

// The position of a name is its WireWeight value, because readWireStyle stores the index that
// findStyleName returns. Entries must stay in enum order, and at least one unused slot must remain
// to end the table.
const std::array<AM_String32, kStyleNameSlots> kWeightNames = {
    AM_String32("thick"), AM_String32("slim"), AM_String32("line"), AM_String32("hair"),
    AM_String32("natural")};
const std::array<AM_String32, kStyleNameSlots> kTransparencyNames = {
    AM_String32("solid"), AM_String32("see thru"), AM_String32("x-ray"), AM_String32("ghosted")};

// Indexed by WireWeight. For the strand weights the width is also the number of strands, which
// must fit the 16-entry arrays in paintStrands.
constexpr float kWidths[kWeightCount] = {9.0f, 7.0f, 3.0f, 1.0f, 3.0f};

// Rows follow WireTransparency and columns follow the fields of TransparencyLook. The solid row
// takes its alpha from the cable's colour, so its cableAlpha is not used.
constexpr TransparencyLook kLooks[kTransparencyCount] = {{true, 1.0f, 1.0f, 2.0f, 1.0f},
                                                         {false, 0.5f, 0.5f, 1.0f, 0.5f},
                                                         {false, 0.35f, 0.35f, 1.0f, 0.35f},
                                                         {false, 0.2f, 0.2f, 1.0f, 0.2f}};

AM_PrefDefault styleRow(const char* key, const char* defaultValue, const AM_String32* options,
                        int32_t count)
{
    AM_PrefDefault r;
    r.section = "Wire In";
    r.key = key;
    r.defaultValue = defaultValue;
    // The number the sockets read and write the style under: the record
    // the preferences list shows is theirs.
    r.id = kStylePreferenceId;
    r.kind = 1;
    r.options = options;
    // The count covers the used names, such as 5 weights, and not the ten slots of the table.
    r.optionCount = count;
    r.scope = 1;
    return r;
}

} // namespace

const AM_String32* weightNames()
{
    return kWeightNames.data();
}

const AM_String32* transparencyNames()
{
    return kTransparencyNames.data();
}

float weightWidth(int32_t weight)
{
    return weight >= 0 && weight < kWeightCount ? kWidths[weight] : kWidths[kSlim];
}

const TransparencyLook& transparencyLook(int32_t transparency)
{
    return transparency >= 0 && transparency < kTransparencyCount ? kLooks[transparency]
                                                                  : kLooks[kSeeThru];
}

WireStyle& wireStyle()
{
    // Built on the first call and handed out by reference, so a change made through one caller is
    // seen by the others.
    static WireStyle style;
    return style;
}

WireLook currentWireLook()
{
    WireLook look;
    look.fillAlpha = transparencyLook(wireStyle().transparency).fillAlpha;
    look.shader = wireStyle().shader;
    return look;
}

WorkingColour& workingColour()
{
    static WorkingColour colour;
    return colour;
}

const AM_PrefDefault& weightPreference()
{
    static const AM_PrefDefault row =
        styleRow("WireWeight", "slim", kWeightNames.data(), kWeightCount);
    return row;
}

const AM_PrefDefault& transparencyPreference()
{
    static const AM_PrefDefault row =
        styleRow("WireTransparency", "see thru", kTransparencyNames.data(), kTransparencyCount);
    return row;
}

int pathPointCount(float distance)
{
    // A NaN distance (a NaN end) gives the fewest points.
    const float scaled = distance * 0.1f;
    if (!(scaled >= 16.0f))
        return 16;
    // The limit is tested while the value is still a float, because casting a huge or infinite one
    // to int is undefined. A distance of 150 gives 16 points, 300 gives 30, and 640 or more gives
    // 64.
    return scaled >= static_cast<float>(kMaxPathPoints) ? kMaxPathPoints : static_cast<int>(scaled);
}

int32_t findStyleName(const AM_String32* table, const char* name)
{
    if (!table || !name)
        return -1;
    // The slot bound is tested before the slot is read, so a full table without an empty name is
    // still left in time. The match is exact, including case.
    for (int32_t i = 0; i < kStyleNameSlots && !table[i].empty(); ++i)
        if (std::strcmp(table[i].c_str(), name) == 0)
            return i;
    return -1;
}

void readWireStyle(AM_IPreferencesStorage& storage, const char* section)
{
    const int32_t weight = findStyleName(
        weightNames(), storage.getPreference(section, "WireWeight", kStylePreferenceId));
    // A missing text comes back as -1 just like an unknown one, and a negative value must not
    // reach the style. The two choices are handled separately, so one bad text does not block the
    // other.
    if (weight >= 0)
        wireStyle().weight = weight;
    const int32_t transparency =
        findStyleName(transparencyNames(),
                      storage.getPreference(section, "WireTransparency", kStylePreferenceId));
    if (transparency >= 0)
        wireStyle().transparency = transparency;
}

} // namespace AM_Wires

using namespace AM_Wires;

namespace
{

float lengthOf(const AM_Point& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// The left and right edge of the cable at point i, half a width from it.
// dirMode: 0 the first point, 1 an inner point, 2 the last point drawn.
void edgesAt(const AM_Point* p, int i, int dirMode, float half, AM_Point& left, AM_Point& right)
{
    // An inner point takes its direction from both neighbours, so the segments on either side
    // share the same edge points and join without a gap. The end modes look at one neighbour,
    // since the other may lie outside the array.
    AM_Point d;
    if (dirMode == 0)
        d = {2.0f * (p[1].x - p[0].x), 2.0f * (p[1].y - p[0].y)};
    else if (dirMode == 1)
        d = {p[i + 1].x - p[i - 1].x, p[i + 1].y - p[i - 1].y};
    else
        d = {2.0f * (p[i].x - p[i - 1].x), 2.0f * (p[i].y - p[i - 1].y)};
    const float len = lengthOf(d);
    // Two equal points give no direction: the edges meet at the point.
    const float k = len > 0.0f ? half / len : 0.0f;
    // Turning the direction by a quarter gives the line across the cable. With d = (2, 0) and half
    // = 3.5, k is 1.75 and the edges lie 3.5 above and below the point.
    left = {p[i].x - k * d.y, p[i].y + k * d.x};
    right = {p[i].x + k * d.y, p[i].y - k * d.x};
}

// Runs from the left edge at t = 0 to the right edge at t = 1, with the centre line at 0.5.
AM_Point across(const AM_Point& left, const AM_Point& right, float t)
{
    return {left.x + (right.x - left.x) * t, left.y + (right.y - left.y) * t};
}

struct Rgba
{
    float r, g, b, a;
};

// Builds the cable from parallel lines, one per unit of width, that darken from the middle to the
// edges and so look round. Needs at least two points, first below last, and a width from 1 to less
// than 17.
void paintStrands(AM_Context* context, const AM_Point* points, int count, int first, int last,
                  float width, const Rgba& cable, const TransparencyLook& look)
{
    const int strands = static_cast<int>(width);
    const float half = width / 2.0f;
    const float step = 1.0f / width;
    const Rgba edge = {0.0f, 0.0f, 0.0f, look.edgeAlpha};
    std::array<Rgba, 16> colours{};
    std::array<float, 16> ts{};
    for (int j = 0; j < strands; ++j)
    {
        // Strands sit at the middle of equal bands. For width 7, t runs from 0.071 to 0.929, so f
        // is 0.857 at the outer strands and 0 at the middle one, which gets the pure cable colour.
        ts[j] = (static_cast<float>(j) + 0.5f) * step;
        const float f = std::fabs(2.0f * ts[j] - 1.0f);
        colours[j] = {cable.r + (edge.r - cable.r) * f, cable.g + (edge.g - cable.g) * f,
                      cable.b + (edge.b - cable.b) * f, cable.a + (edge.a - cable.a) * f};
    }
    const auto useColour = [&](int j)
    { context->setColour(colours[j].r, colours[j].g, colours[j].b, colours[j].a); };
    for (int j = 0; j < strands; ++j)
    {
        // Round caps belong to the real ends of the path. A redraw range that touches neither end
        // has none to draw.
        if (first != 0 && last != count - 1)
            break;
        useColour(j);
        // The circles reuse the strand colours from the centre outwards: dark, cable colour
        // halfway, dark again. They come before the lines, which are painted over them.
        if (first == 0)
            context->drawCircle(points[0], half * ts[j], look.strandLineWidth);
        if (last == count - 1)
            context->drawCircle(points[count - 1], half * ts[j], look.strandLineWidth);
    }
    AM_Point prevLeft;
    AM_Point prevRight;
    // A range that starts inside the path has a point before it, so the inner mode gives the same
    // edges there as a full repaint.
    edgesAt(points, first, first == 0 ? 0 : 1, half, prevLeft, prevRight);
    for (int i = first + 1; i <= last; ++i)
    {
        AM_Point left;
        AM_Point right;
        // The last point drawn looks back only, so nothing past the range is read, even at the end
        // of the array.
        edgesAt(points, i, i == last ? 2 : 1, half, left, right);
        for (int j = 0; j < strands; ++j)
        {
            useColour(j);
            context->drawLine(across(prevLeft, prevRight, ts[j]), across(left, right, ts[j]),
                              look.strandLineWidth);
        }
        // These edges start the next segment, which keeps the strands continuous and saves working
        // them out twice.
        prevLeft = left;
        prevRight = right;
    }
}

void fillOutline(const AM_Point* points, int count, float distance, AM_Point* buffer, int& n)
{
    // n goes in as the room of the buffer and comes back as the number of outline points. It must
    // be reset before every call, or the previous outline's size would be taken as the room.
    n = kOutlinePoints;
    outlineWirePath(points, count, distance, buffer, n);
}

} // namespace

void computeWirePath(AM_Point* points, const AM_Point& start, const AM_Point& end, int& count)
{
    // Sorting the ends by height makes the path the same whichever end is given first, except that
    // ends of equal height keep the order given.
    const AM_Point u = start.y <= end.y ? start : end;
    const AM_Point d = start.y <= end.y ? end : start;
    const float dist = lengthOf({d.x - u.x, d.y - u.y});
    const int n = pathPointCount(dist);
    // t = i / (n - 1): the steps of 1 / (n - 1), with the last point
    // exactly at the lower end.
    const float last = static_cast<float>(n - 1);
    // Ends exactly above each other give a straight line with no sag.
    if (start.x == end.x)
    {
        for (int i = 0; i < n; ++i)
        {
            const float t = static_cast<float>(i) / last;
            points[i] = {u.x + (d.x - u.x) * t, u.y + (d.y - u.y) * t};
        }
    }
    else
    {
        // The control point lies halfway across and not above the lower end, which makes the cable
        // hang. Ends (0, 0) and (300, 400) are 500 apart and give (150, 460). For (0, 0) and (30,
        // 40) the distance wins and gives (15, 50), so short cables sag less.
        const AM_Point c = {(u.x + d.x) / 2.0f, std::min(d.y + 60.0f, u.y + dist)};
        for (int i = 0; i < n; ++i)
        {
            const float t = static_cast<float>(i) / last;
            // Blending twice gives a quadratic Bezier curve. In the 500-long example at t = 0.5, a
            // is (75, 230), b is (225, 430) and the point is (150, 330).
            const AM_Point a = {u.x + (c.x - u.x) * t, u.y + (c.y - u.y) * t};
            const AM_Point b = {c.x + (d.x - c.x) * t, c.y + (d.y - c.y) * t};
            points[i] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
    }
    // Thinning happens in the caller's array after all n points are written, so it needs room for
    // kMaxPathPoints even if few are kept.
    count = optimizePath(points, n, 0.5f, 0.2f);
}

void pathBounds(AM_Rect& box, const AM_Point* points, int count)
{
    if (!points || count <= 0)
    {
        box = {};
        return;
    }
    float minX = points[0].x;
    float maxX = points[0].x;
    float minY = points[0].y;
    float maxY = points[0].y;
    for (int i = 1; i < count; ++i)
    {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    box = {std::floor(minX), std::floor(minY), std::ceil(maxX - minX), std::ceil(maxY - minY)};
}

bool findSegmentsInRegion(const AM_Rect& region, const AM_Point* points, int count, int& first,
                          int& last)
{
    // This return leaves first and last as they were. When no segment meets the region they are
    // both -1.
    if (!points || count < 2)
        return false;
    // The points mark the centre line only, so the margin leaves room for the cable's thickness.
    const AM_Rect grown = {region.x - 20.0f, region.y - 20.0f, region.w + 40.0f, region.h + 40.0f};
    first = -1;
    last = -1;
    for (int i = 0; i + 1 < count; ++i)
    {
        const AM_Point& a = points[i];
        const AM_Point& b = points[i + 1];
        const float x = std::min(a.x, b.x);
        const float y = std::min(a.y, b.y);
        const float w = std::fabs(b.x - a.x);
        const float h = std::fabs(b.y - a.y);
        // Compares boxes and counts touching as meeting, so level or upright segments with no
        // height or width are found too. A slanted segment may match by its box without crossing
        // the region.
        if (x <= grown.x + grown.w && grown.x <= x + w && y <= grown.y + grown.h &&
            grown.y <= y + h)
        {
            if (first < 0)
                first = i;
            // The range also spans segments between two matches, so a cable that leaves the region
            // and returns is kept in one piece.
            last = i;
        }
    }
    if (first < 0)
        return false;
    if (first >= 1)
        --first;
    // Until here last is the start point of the final matching segment, and this moves it to the
    // end point. Segments 4 to 6 give points 3 to 7.
    if (last < count - 1)
        ++last;
    return true;
}

void paintWire(const AM_Rect& region, AM_Context* context, const AM_Point* points, int count,
               AM_Colour* colour)
{
    int first = 0;
    int last = 0;
    if (!context || !findSegmentsInRegion(region, points, count, first, last))
        return;
    // A range of fewer than five segments is replaced by the whole path, which also brings both
    // end caps back.
    if (last - first < 5)
    {
        first = 0;
        last = count - 1;
    }
    WireStyle& style = wireStyle();
    // This branch returns before the working colour is stored, so a colour given here is used for
    // this cable but not remembered.
    if (style.weight == kNatural)
    {
        paintWireUsingFillPath(context, points, count, colour, false, weightWidth(kNatural));
        return;
    }
    WorkingColour& working = workingColour();
    if (colour)
        working = {colour->red, colour->green, colour->blue, colour->alpha};
    const TransparencyLook& look = transparencyLook(style.transparency);
    Rgba cable = {working.r, working.g, working.b, look.ownAlpha ? working.a : look.cableAlpha};
    const float width = weightWidth(style.weight);
    if (style.weight == kLine || style.weight == kHair)
    {
        // The root lifts alphas below 1 so that the thinnest line stays visible: 0.5 becomes about
        // 0.71, while 1 stays 1. The clamp keeps a negative alpha from turning into NaN.
        if (style.weight == kHair)
            cable.a = std::sqrt(std::max(cable.a, 0.0f));
        context->setColour(cable.r, cable.g, cable.b, cable.a);
        context->drawPolyline(points, count, width, false);
        return;
    }
    // Thick and slim arrive here, as does a weight outside the table, which has the slim width.
    // The width is therefore 9 or 7.
    paintStrands(context, points, count, first, last, width, cable, look);
}

void paintWireUsingFillPath(AM_Context* context, const AM_Point* points, int count,
                            AM_Colour* colour, bool withShader, float width)
{
    WorkingColour& working = workingColour();
    // Only red, green and blue are taken over. The opacity comes from the look, so the alpha of
    // the colour has no effect.
    const float rgb[3] = {colour ? colour->red : working.r, colour ? colour->green : working.g,
                          colour ? colour->blue : working.b};
    paintWireUsingFillPath(context, points, count, rgb, withShader, width, currentWireLook());
}

void paintWireUsingFillPath(AM_Context* context, const AM_Point* points, int count,
                            const float rgb[3], bool withShader, float width, const WireLook& look)
{
    if (!points || count < 2)
    {
        AM_STD::log("paintWireUsingFillPath with just %d points", count);
        return;
    }
    if (!context)
        return;
    const float a = look.fillAlpha;
    std::array<AM_Point, kOutlinePoints> outline;
    int n = 0;
    fillOutline(points, count, 0.94f * width, outline.data(), n);
    if (n == 0)
        return;
    context->setColour(rgb[0], rgb[1], rgb[2], a);
    if (withShader)
    {
        // The shader gets the same 0.94 width as the outline it fills. It lives on the stack and
        // borrows the path, so it is valid for this fill only.
        WireShader shader(points, static_cast<uint32_t>(count), 0.94f * width, look.shader,
                          context->getScale());
        context->fillPolygon(outline.data(), n, &shader);
        return;
    }
    // Three layers, painted from back to front: a dark body, a narrow brighter band and a thin,
    // nearly black outline. At width 3 the outlines are made for widths 2.82, 1.2 and 2.7.
    context->setColour(0.4f * rgb[0], 0.4f * rgb[1], 0.4f * rgb[2], a);
    context->fillPolygon(outline.data(), n, static_cast<PathShader*>(nullptr));
    fillOutline(points, count, 0.4f * width, outline.data(), n);
    // Moves the bright band half a unit up and to the left, so the light seems to come from there.
    for (int i = 0; i < n; ++i)
        outline[i] = {outline[i].x - 0.5f, outline[i].y - 0.5f};
    context->setColour(0.8f * rgb[0], 0.8f * rgb[1], 0.8f * rgb[2], a);
    context->fillPolygon(outline.data(), n, static_cast<PathShader*>(nullptr));
    // The buffer is used again, which is possible because the band has already been filled.
    fillOutline(points, count, 0.9f * width, outline.data(), n);
    for (int i = 0; i < n; ++i)
        outline[i].x += 0.2f;
    context->setColour(0.08f * rgb[0], 0.08f * rgb[1], 0.08f * rgb[2], 0.8f * a);
    context->drawPolyline(outline.data(), n, 0.13f * width, true);
}

// ------------------------------------------------------------------ shader

WireShader::WireShader(const AM_Point* pathPoints, uint32_t pointCount, float tubeWidth,
                       const WireShaderParams& params, float pixelsPerUnit)
    : points(pathPoints), count(pointCount), width(tubeWidth),
      scale(pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f), lighting(params)
{
}

// Finds how far the pixel lies from the centre line and in which direction, compares that
// direction with the light's, and scales the incoming colour. Alpha is left alone, so the
// transparency set before the fill stays.
void WireShader::shade(const AM_Point& pixel, AM_Colour& colour)
{
    const AM_Point position = scale == 1.0f ? pixel : AM_Point{pixel.x / scale, pixel.y / scale};
    constexpr float kPi = 3.14159265358979f;
    // Room for two segments, stored as pairs of end points.
    AM_Point segments[4];
    int segmentCount = 0;
    nearestPointOnPath(position, points, static_cast<int>(count), segments, segmentCount);
    // Starting at the largest float lets the first segment win. If none is found, the clamp below
    // turns this into the darkest, outermost case.
    float d = std::numeric_limits<float>::max();
    AM_Point v;
    for (int s = 0; s < segmentCount; ++s)
    {
        AM_Point off;
        const auto k = 2 * static_cast<size_t>(s);
        pointToSegmentVector(position, segments[k], segments[k + 1], off);
        if (const float len = lengthOf(off); len < d)
        {
            d = len;
            v = off;
        }
    }
    // The light stands at a fixed place in control units, so the shading of a cable changes with
    // its position.
    const AM_Point fromLight = {position.x - 500.0f, position.y - 1240.0f};
    const float lightLength = lengthOf(fromLight);
    const AM_Point l = lightLength > 0.0f
                           ? AM_Point{fromLight.x / lightLength, fromLight.y / lightLength}
                           : AM_Point{0.0f, 1.0f};
    if (v.x + v.y == 0.0f)
        v = l;
    const float vLength = lengthOf(v);
    const AM_Point n = vLength > 0.0f ? AM_Point{v.x / vLength, v.y / vLength} : l;
    // Half the length of the sum of two unit vectors measures how well they agree: 1 for the same
    // direction, about 0.71 at a right angle and 0 for opposite ones.
    const float h = lengthOf({(n.x + l.x) / 2.0f, (n.y + l.y) / 2.0f});
    // Falls from 1 on the centre line to 0 at a full width away, so it is 0.5 at half the width.
    // The test avoids dividing by zero.
    const float a = width > 0.0f ? std::clamp(1.0f - std::min(d, width) / width, 0.0f, 1.0f) : 0.0f;
    const float s = std::sin(a * kPi / 2.0f);
    const float c = std::max(0.0f, std::cos((1.0f - a) * kPi * (1.0f - h)));
    const float p6 = std::pow(c, 6.0f);
    // Together with p6 this is the 36th power of c, which keeps the highlight narrow. With h = 1,
    // c = 0.99 gives about 0.70 and stays, while 0.97 gives about 0.33 and is cut to 0 below,
    // leaving a crisp rim.
    float specular = std::pow(p6, 6.0f) * h * h * h;
    if (specular < 0.45f)
        specular = 0.0f;
    const float ambient = lighting.ambientLightOffset;
    // The lit part is capped at what the ambient light leaves, so the sum cannot exceed 1. With
    // the default parameters and p6 = s = 1 it is 0.7 * 0.95 + 0.05 = 0.715.
    const float shade =
        std::min(1.0f - ambient,
                 (p6 * lighting.lightNShadow + s * lighting.roundness) * (1.0f - ambient)) +
        ambient;
    // Added equally to the three channels, so the highlight is white whatever the cable's colour.
    // By default it adds at most 0.072.
    const float glint = 0.4f * specular * lighting.highLight;
    colour.red = std::min(1.0f, shade * colour.red + glint);
    colour.green = std::min(1.0f, shade * colour.green + glint);
    colour.blue = std::min(1.0f, shade * colour.blue + glint);
}
