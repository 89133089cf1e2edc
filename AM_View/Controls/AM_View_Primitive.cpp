// The shaded primitive: properties and paints, the ray tests of the sphere,
// the cylinder and the box, shading by the buffer's lights, the ray-cast
// render and the lit ball.
#include "AM_View/Controls/AM_View_Primitive.h"

#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_Light.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

using AM_Scene::Rgba;
using AM_Scene::Vec3;

namespace AM_Scene
{

float length(const Vec3& v)
{
    return std::sqrt(dot(v, v));
}

// Testing the length before dividing keeps a zero vector from turning into NaN. shade() relies on
// this: when the light and the ray run exactly opposite ways, their sum is zero, the halfway
// vector stays zero and no highlight is added.
Vec3 normalised(const Vec3& v)
{
    const float l = length(v);
    return l > 0.0f ? v * (1.0f / l) : Vec3{};
}

Rgba rgbaOf(const AM_Colour* paint, const Rgba& fallback)
{
    if (!paint)
        return fallback;
    // The colour is evaluated into a local copy, so the paint passed in is never changed.
    AM_Colour flat;
    flat.colourAt(*paint, 0.0f);
    return {flat.getRed(), flat.getGreen(), flat.getBlue(), flat.getAlpha()};
}

Rgba skinWhite(AM_ViewMan* viewMan)
{
    // Without a view manager the lookup is skipped and the null paint selects the fallback. A
    // default Rgba has all four channels at 1, which is the opaque white.
    return rgbaOf(viewMan ? viewMan->findColour("white") : nullptr, Rgba{});
}

// A null entry returns false, so the caller goes on to its base class handler.
bool takesWithoutAction(int32_t menuContext, const AM_MenuEntry* entry)
{
    if (!entry)
        return false;
    if (menuContext == AM_MenuType_EditMenu && entry->command == 0)
        return true;
    // The low 16 bits of a command hold its kind and the bits above hold its index. 0x00320005 is
    // kind 5, index 50, and is taken; 0x00310005 has index 49 and is passed on.
    return (entry->command & 0xFFFF) == 5 && (entry->command >> 16) >= 50;
}

} // namespace AM_Scene

namespace
{

// The order is fixed by prepare() and paintLitSphere(), which fetch these paints by number:
// getColour(0) is Diffuse, 1 Specular, 2 Ambient and 3 Reflection.
const AM_SlotName kPaintSlots[] = {"Diffuse", "Specular", "Ambient", "Reflection"};
const AM_SlotName kShapeSlots[] = {"Shape", "ReflectionMap"};
const uint32_t kValueTypes[] = {AM_ParamType::kFloat, AM_ParamType::kInteger};
const AM_ViewPortDefinition kValuePort[] = {{0, "Value", 2, kValueTypes}};

// The straight-down ray of the render.
constexpr float kCastHeight = 1000.0f;
// The far end of the box's segment test.
constexpr float kSegmentLength = 4000.0f;

// Builds on the float descriptor with a null field, then replaces the type and the field pointer
// together, because the pointer must address an int32_t once the type says integer. The minimum is
// 0 and the step is 1.
AM_View_Property integerDescriptor(const char* name, int32_t* field, float maximum,
                                   float defaultValue)
{
    AM_View_Property d = floatDescriptor(name, nullptr, 0.0f, maximum, defaultValue, 1.0f);
    d.type = AM_PropertyType::kInteger;
    d.value = field;
    return d;
}

// The same construction as integerDescriptor(), but the field is a single byte, so the type and
// the pointer have to change together here too.
AM_View_Property yesNoDescriptor(const char* name, uint8_t* field, bool yes)
{
    AM_View_Property d = floatDescriptor(name, nullptr, 0.0f, 1.0f, yes ? 1.0f : 0.0f, 1.0f);
    d.type = AM_PropertyType::kYesNo;
    d.value = field;
    return d;
}

// Every property whose descriptor default is not its initial value.
constexpr AM_InitialValue kInitialValues[] = {{"specular", 5.0f},
                                              {"specDepth", 0.3f},
                                              {"ambient", 0.1f},
                                              {"diffuse", 0.6f},
                                              {"reflection", 0.1f},
                                              {"baseShape", 1.0f},
                                              {"capStyle", 2.0f},
                                              {"radius", 0.5f},
                                              {"bevel", 0.0f},
                                              {"parent bounds", 0},
                                              {"anisotropy_density", 0.01f},
                                              {"anisotropy_height", 2.0f}};

uint8_t toByte(float channel)
{
    // shade() returns unclamped sums, so several lights can push a channel past 1. Without the
    // clamp the cast to a byte could overflow.
    const float c = std::clamp(channel, 0.0f, 1.0f);
    // The channel is clamped to 0..1: adding a half and cutting is the
    // rounding wanted, with no negative values to round the wrong way.
    return static_cast<uint8_t>(c * 255.0f + 0.5f); // NOLINT(bugprone-incorrect-roundings)
}

// Lets segmentHitsBox() treat the three axes in one loop. Any index other than 0 or 1 reads z, so
// callers keep to 0..2.
float axis(const Vec3& v, int a)
{
    return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}

Vec3 unitAxis(int a, float sign)
{
    return {a == 0 ? sign : 0.0f, a == 1 ? sign : 0.0f, a == 2 ? sign : 0.0f};
}

// The scene units of one device pixel of the context: the editor's scale
// makes a buffer hold that many device pixels per unit (scale 1 when none
// is set).
float unitsPerPixel(const AM_Context& context)
{
    // At scale 2 one device pixel covers 0.5 scene units. A scale of zero or less counts as unset
    // and gives 1, which also avoids a division by zero.
    const float scale = context.getScale();
    return scale > 0.0f ? 1.0f / scale : 1.0f;
}

// The segment p0 to p1 against the box: the entry point and the entered
// face's normal (none when p0 lies inside).
bool segmentHitsBox(const Vec3& p0, const Vec3& p1, const Vec3& lo, const Vec3& hi, Vec3& hit,
                    Vec3* normal)
{
    // If both ends lie beyond the same side on one axis, the segment cannot touch the box, and the
    // plane tests below are spared.
    for (int a = 0; a < 3; ++a)
        if ((axis(p0, a) < axis(lo, a) && axis(p1, a) < axis(lo, a)) ||
            (axis(p0, a) > axis(hi, a) && axis(p1, a) > axis(hi, a)))
            return false;
    // The comparisons are strict, so a start exactly on a face is not inside. On this path the
    // caller's normal keeps its previous value.
    if (p0.x > lo.x && p0.x < hi.x && p0.y > lo.y && p0.y < hi.y && p0.z > lo.z && p0.z < hi.z)
    {
        hit = p0;
        return true;
    }
    for (const int a : {2, 0, 1})
    {
        const float from = axis(p0, a);
        const float to = axis(p1, a);
        const bool rising = to > from;
        // Only the face that the segment meets from outside is tried: the low one when the
        // coordinate rises, the high one when it falls. The far face, through which the segment
        // leaves, is never reported.
        const float plane = rising ? axis(lo, a) : axis(hi, a);
        // The two ends must lie strictly on opposite sides of the plane. An end that just touches
        // it gives a product of zero and is skipped, as is a segment parallel to the plane, for
        // which the division below would be by zero.
        if (from == to || !((from - plane) * (to - plane) < 0.0f))
            continue;
        // Interpolates to the crossing. From 10 to -10 with the high face at 4, the fraction is (4
        // - 10) / -20 = 0.3, which lands on 4.
        const Vec3 q = p0 + (p1 - p0) * ((plane - from) / (to - from));
        // The two remaining axes. The crossing counts only if it is strictly within the box on
        // both, so a point exactly on an edge is no hit.
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        if (axis(q, b) > axis(lo, b) && axis(q, b) < axis(hi, b) && axis(q, c) > axis(lo, c) &&
            axis(q, c) < axis(hi, c))
        {
            hit = q;
            // The normal points out of the box, against the direction of travel: a rising segment
            // enters by the low face, whose outward side is negative.
            if (normal)
                *normal = unitAxis(a, rising ? -1.0f : 1.0f);
            return true;
        }
    }
    return false;
}

} // namespace

AM_ViewPrimitive::AM_ViewPrimitive(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ViewPrimitive", static_cast<int32_t>(getId()));
    setName(name);
    // The counts passed here must match the lengths of the slot and port tables at the top: one
    // port, four paints and two shapes.
    setupColoursAndGraphics(AM_ViewKind::kPrimitive, 1, kValuePort, 0, nullptr, 4, kPaintSlots, 2,
                            kShapeSlots, false);
}

AM_ViewControl* AM_ViewPrimitive::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_ViewPrimitive(viewMan, rect);
}

int32_t AM_ViewPrimitive::getPropertyDescriptors(AM_View_Property* d)
{
    // Fills d from index 0 and returns the number written, so the array needs room for all 15
    // entries. The descriptors hold pointers to this object's fields and are of use only while it
    // lives.
    int32_t n = 0;
    d[n++] = floatDescriptor("specular", &specular, 0.0f, 100.0f, 50.0f, 1.0f);
    d[n++] = floatDescriptor("specDepth", &specDepth, 0.0f, 1.0f, 0.1f, 0.01f);
    d[n++] = floatDescriptor("ambient", &ambient, 0.0f, 1.0f, 0.8f, 0.01f);
    d[n++] = floatDescriptor("diffuse", &diffuse, 0.0f, 1.0f, 0.1f, 0.01f);
    d[n++] = floatDescriptor("reflection", &reflection, 0.0f, 1.0f, 0.0f, 0.01f);
    d[n++] = integerDescriptor("baseShape", &baseShape, 3.0f, 0.0f);
    d[n++] = integerDescriptor("capStyle", &capStyle, 2.0f, 0.0f);
    d[n++] = floatDescriptor("radius", &radius, 0.2f, 10.0f, 1.0f, 0.1f);
    d[n++] = floatDescriptor("bevel", &bevel, 0.0f, 1.0f, 0.1f, 0.01f);
    d[n++] = floatDescriptor("extrusion", &extrusion, 0.0f, 100.0f, 10.0f, 1.0f);
    d[n++] = floatDescriptor("extent1", &extent1, 0.1f, 1.0f, 0.5f, 0.01f);
    d[n++] = floatDescriptor("extent2", &extent2, 0.1f, 1.0f, 0.4f, 0.01f);
    d[n++] = yesNoDescriptor("parent bounds", &parentBounds, true);
    d[n++] = floatDescriptor("anisotropy_density", &anisotropyDensity, 0.1f, 4.0f, 1.0f, 0.01f);
    d[n++] = floatDescriptor("anisotropy_height", &anisotropyHeight, 0.0f, 2.0f, 1.0f, 0.01f);
    return n;
}

void AM_ViewPrimitive::outputProperties(std::string* out)
{
    // The base lines come first. The base is called even when out is null; only the lines added
    // here are skipped then.
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    // The table repeats the initialisers of the members, so a changed initialiser or descriptor
    // default must be carried over to it. extrusion, extent1 and extent2 are absent because their
    // two values agree.
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
}

// The empty body replaces the base behaviour, so turning the wheel over the primitive changes
// nothing.
void AM_ViewPrimitive::mouseWheel(int32_t, uint32_t) {}

bool AM_ViewPrimitive::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                         int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (AM_Scene::takesWithoutAction(menuContext, entry))
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ------------------------------------------------------------ geometry

void AM_ViewPrimitive::prepare()
{
    // Fills the state that intersect(), capNormal() and shade() read, so it has to run again after
    // a change of bounds, paints or properties and before any ray is cast.
    AM_ViewMan* viewMan = getViewMan();
    // The diffuse paint is resolved first because it is the fallback of the other three. With only
    // Diffuse set, all four take its colour.
    diffusePaint = AM_Scene::rgbaOf(getColour(0), AM_Scene::skinWhite(viewMan));
    specularPaint = AM_Scene::rgbaOf(getColour(1), diffusePaint);
    ambientPaint = AM_Scene::rgbaOf(getColour(2), diffusePaint);
    reflectionPaint = AM_Scene::rgbaOf(getColour(3), diffusePaint);
    // The highlight exponent grows with the square of the property: specular 5 gives (0.4 * 5)^2 =
    // 4, specular 10 gives 16.
    specularFactor = (0.4f * specular) * (0.4f * specular);
    // The centre lies at the height of the extrusion. For the cylinder and the box that is the
    // middle of the top face, not of the body, which reaches down to z = 0.
    centre = {bounds.x + bounds.w / 2, bounds.y + bounds.h / 2, extrusion};
    // The extents are half sizes as a share of the bounds. In bounds 100 by 100, extent1 0.5
    // reaches 50 to either side and fills the width, while extent2 0.4 reaches 40 up and down.
    boxMin = {centre.x - bounds.w * extent1, centre.y - bounds.h * extent2, 0.0f};
    boxMax = {centre.x + bounds.w * extent1, centre.y + bounds.h * extent2, extrusion};
    // The bevel is a share of a fifth of the width: bevel 0.5 on a width of 100 is 10 units, on
    // the horizontal and the vertical edges alike.
    bevelWidth = 0.2f * bounds.w * bevel;
}

void AM_ViewPrimitive::capNormal(Vec3& normal, const Vec3& c, const Vec3& p) const
{
    const Vec3 d = c - p;
    if (capStyle == 0)
    {
        // z completes the offset to a vector of length r. With r = 50 and an offset of 30 along x,
        // z is 40 and the normal is (0.6, 0, 0.8). Beyond the radius q turns negative; the flat
        // normal then avoids the root of a negative number.
        const float r = radius * bounds.w;
        const float q = r * r - dot(d, d);
        normal = q >= 0.0f ? AM_Scene::normalised({d.x, d.y, std::sqrt(q)}) : Vec3{0, 0, 1};
        return;
    }
    if (capStyle == 1)
    {
        const float l = AM_Scene::length(d);
        // At the centre the offset has no direction, and dividing by l below would give NaN.
        if (l == 0.0f)
        {
            normal = {0, 0, 1};
            return;
        }
        // The distance from the centre becomes an angle, so the tilt repeats in rings: a higher
        // density sets them closer together, and a greater anisotropyHeight enlarges z and
        // flattens them.
        const float a = l * anisotropyDensity;
        normal = AM_Scene::normalised(
            {d.x / l * std::sin(a), d.y / l * std::sin(a), anisotropyHeight * (std::cos(a) + 1)});
        return;
    }
    // Every cap style other than 0 and 1 is flat, including the initial value 2.
    normal = {0, 0, 1};
}

bool AM_ViewPrimitive::intersect(const Vec3& o, const Vec3& d, Vec3* normal, Vec3& hit,
                                 float& distance) const
{
    if (baseShape == 1)
        return intersectCylinder(o, d, normal, hit, distance);
    if (baseShape == 2)
        return intersectBox(o, d, normal, hit, distance);
    const float r = radius * bounds.w;
    const float dd = dot(d, d);
    // The parameter of the ray's closest point to the centre. A zero direction gives 0, so the
    // origin itself is tested.
    const float t = dd > 0.0f ? dot(centre - o, d) / dd : 0.0f;
    const Vec3 p = o + d * t;
    const float dist = AM_Scene::length(centre - p);
    distance = dist - r;
    // On a miss hit still receives the closest point and distance the positive gap, so both
    // outputs are set either way.
    if (dist > r)
    {
        hit = p;
        return false;
    }
    // Goes back from the closest point by half the chord to reach the near side. With r = 50 and
    // dist = 30 that is 40 units. The length is applied to d as it is, so d has to be a unit
    // vector.
    hit = p - d * std::sqrt(r * r - dist * dist);
    if (normal)
        *normal = AM_Scene::normalised(hit - centre);
    return true;
}

bool AM_ViewPrimitive::intersectCylinder(const Vec3& o, const Vec3& d, Vec3* normal, Vec3& hit,
                                         float& distance) const
{
    // The radius comes from extent2 and the width alone: 0.4 on a width of 100 gives 40. The
    // height of the bounds and the radius property play no part.
    const float rc = extent2 * bounds.w;
    const Vec3& c = centre;
    // The top plane.
    bool crosses = true;
    float t1 = 0.0f;
    // A ray this close to horizontal is taken as parallel to the top plane, which keeps t1 from
    // growing huge. It then meets the plane only if it starts exactly at that height, with t1 left
    // at 0.
    if (std::fabs(d.z) >= 0.001f)
        t1 = (c.z - o.z) / d.z;
    else if (o.z != c.z)
        crosses = false;
    const Vec3 q = o + d * t1;
    const float qx = c.x - q.x;
    const float qy = c.y - q.y;
    // The render's own ray, compared exactly. This is the only branch of the function that writes
    // a normal; oblique rays get just the hit and the distance.
    if (d.x == 0.0f && d.y == 0.0f && d.z == -1.0f && crosses && qx * qx + qy * qy < rc * rc)
    {
        if (normal)
            capNormal(*normal, c, q);
        distance = std::sqrt(qx * qx + qy * qy) - rc;
        hit = q;
        return true;
    }
    // The closest approach of the ray and the axis.
    const Vec3 w0 = o - c;
    const float a = dot(d, d);
    const float b = d.z;
    const float dw = dot(d, w0);
    const float e = w0.z;
    // Close to zero when the ray runs along the axis. The two lines then have no single closest
    // pair, and the divisions below would blow up.
    const float den = a - b * b;
    float s = 0.0f;
    float u = 0.0f;
    if (den >= 0.001f)
    {
        // s is the place along the ray, and u the height on the axis counted from the top centre:
        // 0 is the top face and -c.z the bottom.
        s = (b * e - dw) / den;
        u = (a * e - b * dw) / den;
    }
    else
        u = b > 1.0f ? dw / b : e;
    const Vec3 apart = w0 + d * s - Vec3{0, 0, u};
    const float dist = AM_Scene::length(apart);
    distance = dist - rc;
    const Vec3 p = o + d * s;
    if (!crosses)
    {
        hit = p;
        // A level ray can only enter by the side, so it hits when its closest approach is between
        // the two faces and within the radius.
        if (u <= 0.0f && u >= -c.z && dist < rc)
        {
            hit = p - d * std::sqrt(rc * rc - dist * dist);
            return true;
        }
        // Past an end of the cylinder the gap is no longer measured from the side. With c.z = 10
        // and u = -25 the ray passes 15 below the bottom, and the larger of that and the distance
        // from the axis counts.
        if (u < -c.z)
            distance = std::max(dist, -(c.z + u));
        else if (u > 0.0f)
            distance = dist;
        return false;
    }
    // A ray that only touches the top plane runs along it: no bottom
    // crossing within reach.
    const float t2 = std::fabs(d.z) >= 0.001f ? -o.z / d.z : 1.0e30f;
    const Vec3 bottom = o + d * t2;
    const float topDistance = AM_Scene::length(q - c);
    const float bottomDistance = AM_Scene::length(bottom - Vec3{c.x, c.y, 0.0f});
    // A falling ray that crosses the top disc enters there. If its closest approach to the axis
    // comes before that crossing, it lies above the cylinder, so the distance is measured on the
    // disc instead. The next block mirrors this for a rising ray and the bottom.
    if (topDistance < rc && d.z < 0.0f)
    {
        hit = q;
        if (s < t1)
            distance = topDistance - rc;
        return true;
    }
    if (bottomDistance < rc && d.z > 0.0f)
    {
        hit = bottom;
        if (s < t2)
            distance = bottomDistance - rc;
        return true;
    }
    // The side is hit only if the closest approach falls between the crossings of the two planes.
    // A straight-down ray beside the cylinder has s = 0; with the top at 10 and the origin at 1000
    // the crossings are at 990 and 1000, so it misses.
    if (s > std::min(t1, t2) && s < std::max(t1, t2) && dist < rc)
    {
        hit = p - d * std::sqrt(rc * rc - dist * dist);
        return true;
    }
    // A miss here reports a fixed large gap, not a measured one.
    distance = 10000.0f;
    return false;
}

bool AM_ViewPrimitive::intersectBox(const Vec3& o, const Vec3& d, Vec3* normal, Vec3& hit,
                                    float& distance) const
{
    // The render's ray needs only a test against the outline seen from above. This path does not
    // write distance; renderPrimitive() sets it to 0 beforehand and does not read it.
    if (d.x == 0.0f && d.y == 0.0f && d.z == -1.0f)
    {
        if (!(o.x > boxMin.x && o.x < boxMax.x && o.y > boxMin.y && o.y < boxMax.y))
            return false;
        hit = {o.x, o.y, extrusion};
        if (!normal)
            return true;
        Vec3 n;
        // The cap gives the normal of the whole top first; the edge strips below then overwrite or
        // scale parts of it, so the order matters.
        capNormal(n, centre, hit);
        // With bevel 0 the width is 0. The point is strictly inside the box, so none of the four
        // strips applies and nothing is divided by zero.
        const float b = bevelWidth;
        if (o.x - boxMin.x < b)
        {
            // f runs from 0 at the outer edge to 1 where the bevel ends. With a width of 10, a
            // point 2.5 units in has f = 0.25, so x is -0.75 and z 0.25: nearly sideways at the
            // rim, upright at the inner end.
            const float f = (o.x - boxMin.x) / b;
            n.x = f - 1.0f;
            n.z = f;
        }
        if (boxMax.x - o.x < b)
        {
            const float f = (boxMax.x - o.x) / b;
            n.x = 1.0f - f;
            n.z = f;
        }
        if (o.y - boxMin.y < b)
        {
            const float f = (o.y - boxMin.y) / b;
            // z is multiplied here, not replaced, so that a corner keeps the slope set by the x
            // strips: f of 0.25 in x and 0.5 in y leave z at 0.125.
            n.z *= f;
            n.y = f - 1.0f;
        }
        if (boxMax.y - o.y < b)
        {
            const float f = (boxMax.y - o.y) / b;
            n.z *= f;
            n.y = 1.0f - f;
        }
        *normal = n.z != 1.0f ? AM_Scene::normalised(n) : n;
        return true;
    }
    // Oblique rays are tested as a segment of fixed length. The distances of -100 and 100 are no
    // measurements; only their sign tells a hit from a miss.
    if (segmentHitsBox(o, o + d * kSegmentLength, boxMin, boxMax, hit, normal))
    {
        distance = -100.0f;
        return true;
    }
    distance = 100.0f;
    return false;
}

// ------------------------------------------------------------- shading

Rgba AM_ViewPrimitive::shade(AM_Context* context, const Vec3& d, const Vec3& hit,
                             const Vec3& normal)
{
    // The ambient part is there without any light. With a null context the light count is 0 and
    // this is the whole result.
    Rgba colour{ambient * ambientPaint.r, ambient * ambientPaint.g, ambient * ambientPaint.b, 1.0f};
    const int lights = context ? context->lightCount() : 0;
    // The ray runs into the surface, so the normal is turned round to match: positive products
    // below mean that a direction meets the front of the surface.
    const Vec3 m = normal * -1.0f;
    for (int i = 0; i < lights; ++i)
    {
        // An entry that is not an AM_ViewLight casts to null and is skipped.
        const auto* light = dynamic_cast<const AM_ViewLight*>(context->light(i));
        Vec3 l;
        float intensity = 0.0f;
        // illuminate() supplies the direction and intensity for this point. When it returns false
        // the light adds neither diffuse colour nor highlight.
        if (!light || !light->illuminate(context, this, hit, l, intensity))
            continue;
        const Rgba& lc = light->getLightColour();
        intensity *= lc.a;
        const float t = dot(m, l) * diffusePaint.a * diffuse;
        if (t > 0.0f)
        {
            const float k = t * diffuse * intensity;
            colour.r += k * lc.r * diffusePaint.r;
            colour.g += k * lc.g * diffusePaint.g;
            colour.b += k * lc.b * diffusePaint.b;
        }
        const Vec3 halfway = AM_Scene::normalised(l + d);
        const float e = dot(halfway, m);
        // Besides dropping highlights from behind, this keeps the base of the power positive. A
        // larger exponent narrows the highlight: 0.9 to the power 4 is about 0.66, to the power 16
        // about 0.19.
        if (e > 0.0f)
        {
            const float k = light->getSpecularity() *
                            std::pow(e, light->getSpecularSharpness() * specularFactor) *
                            intensity * specularPaint.a;
            colour.r += k * lc.r * specularPaint.r;
            colour.g += k * lc.g * specularPaint.g;
            colour.b += k * lc.b * specularPaint.b;
        }
    }
    return colour;
}

void AM_ViewPrimitive::renderPrimitive(AM_Context* context)
{
    uint8_t* pixels = context ? context->getPixels() : nullptr;
    if (!pixels)
    {
        AM_STD::log("but not offscreen...");
        return;
    }
    // The scene state from the bounds and properties of now: a context the
    // primitive was not registered with (a pane without its own buffer)
    // never prepared it, and one that was gives the same state again.
    prepare();
    // Device pixel x shows scene x (x - origin.x) / scale.
    const AM_Point origin = context->getOrigin();
    // With scale 2 and origin 10, device pixel 110 shows scene x (110 - 10) * 0.5 = 50.
    const float unit = unitsPerPixel(*context);
    const int w = context->getWidth();
    const int h = context->getHeight();
    // The stride counts pixels, not bytes: the factor 4 below is applied after the column is
    // added.
    const int stride = context->getStride();
    // The cylinder and box tests compare the direction with exactly these values to choose the
    // branch that computes a normal, so it must not be replaced by a calculated vector.
    const Vec3 down{0.0f, 0.0f, -1.0f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Vec3 o{(static_cast<float>(x) - origin.x) * unit,
                         (static_cast<float>(y) - origin.y) * unit, kCastHeight};
            Vec3 normal{0, 0, 1};
            Vec3 hit;
            float distance = 0.0f;
            // A pixel whose ray misses keeps what the buffer already holds.
            if (!intersect(o, down, &normal, hit, distance))
                continue;
            const Rgba c = shade(context, down, hit, normal);
            uint8_t* p =
                pixels +
                (static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)) * 4;
            // The pixel goes in with full alpha whatever the paints' alpha; that has already
            // weighted the light inside shade().
            blendPixel(p, pixelWord(toByte(c.b), toByte(c.g), toByte(c.r), 255), 1);
        }
}

void AM_ViewPrimitive::paintLitSphere(AM_Context* context, float cx, float cy, float r)
{
    uint8_t* pixels = context ? context->getPixels() : nullptr;
    if (!pixels)
    {
        AM_STD::log("but not offscreen...");
        return;
    }
    // What the pixel loop needs of each light, worked out once. The direction is taken from the
    // ball's centre and so is the same for every sample; the intensity already includes the alpha
    // of the light's colour.
    struct Lamp
    {
        Vec3 direction;
        float intensity;
        Rgba colour;
    };
    std::array<Lamp, AM_Context::kMaxLights> lamps{};
    int lampCount = 0;
    for (int i = 0; i < context->lightCount() && lampCount < AM_Context::kMaxLights; ++i)
    {
        const auto* light = dynamic_cast<const AM_ViewLight*>(context->light(i));
        if (!light)
            continue;
        // Cubing keeps the sign of a coordinate while spreading the positions: 2 becomes 8 and -10
        // becomes -1000.
        const Vec3 cube{light->x * light->x * light->x, light->y * light->y * light->y,
                        light->z * light->z * light->z};
        // The index grows only for real lights, so the lamps lie without gaps and the loops below
        // can stop at lampCount.
        Lamp& lamp = lamps[static_cast<size_t>(lampCount++)];
        lamp.direction = AM_Scene::normalised({cube.x - cx, cube.y - cy, cube.z});
        lamp.colour = AM_Scene::rgbaOf(light->getColour(0), AM_Scene::skinWhite(getViewMan()));
        lamp.intensity = light->brightness * lamp.colour.a;
        AM_STD::log("light %d %f %f %f x %f", i, static_cast<double>(lamp.direction.x),
                    static_cast<double>(lamp.direction.y), static_cast<double>(lamp.direction.z),
                    static_cast<double>(lamp.intensity));
    }
    // The paints are resolved here with the same fallbacks as in prepare(), so this method does
    // not depend on prepare() having run.
    const Rgba dp = AM_Scene::rgbaOf(getColour(0), AM_Scene::skinWhite(getViewMan()));
    const Rgba sp = AM_Scene::rgbaOf(getColour(1), dp);
    const Rgba ap = AM_Scene::rgbaOf(getColour(2), dp);
    const float exponent = (0.4f * specular) * (0.4f * specular);
    const AM_Point origin = context->getOrigin();
    const float unit = unitsPerPixel(*context);
    const int w = context->getWidth();
    const int h = context->getHeight();
    const int stride = context->getStride();
    // Device pixel x shows scene x (x - origin.x) / scale; its four samples
    // lie half a pixel apart.
    const auto device = [unit](float v, float o) { return v / unit + o; };
    // The square around the ball, one unit wider on each side and cut to the buffer. With cx 50, r
    // 20, scale 2 and origin 0 the columns run from 58 to 142. A ball wholly outside leaves an
    // empty range and nothing is written.
    const int x0 = std::max(0, static_cast<int>(std::floor(device(cx - r - 1, origin.x))));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(device(cx + r + 1, origin.x))));
    const int y0 = std::max(0, static_cast<int>(std::floor(device(cy - r - 1, origin.y))));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(device(cy + r + 1, origin.y))));
    const float half = 0.5f * unit;
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px)
        {
            const float sx0 = (static_cast<float>(px) - origin.x) * unit;
            const float sy0 = (static_cast<float>(py) - origin.y) * unit;
            // A cheap rejection of the corners of the square. The extra unit keeps rim pixels
            // whose own position is outside while some of their samples are inside.
            if (std::hypot(sx0 - cx, sy0 - cy) > r + 1)
                continue;
            int count = 0;
            // The zeros must be spelled out: a default Rgba is white and would add light to every
            // pixel.
            Rgba diff{0, 0, 0, 0};
            float specularSum = 0.0f;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                {
                    const float sx = sx0 + half * static_cast<float>(i);
                    const float sy = sy0 + half * static_cast<float>(j);
                    const float dist = std::hypot(sx - cx, sy - cy);
                    // Samples outside do not count towards the coverage, and the test also keeps
                    // the root below from going negative.
                    if (dist > r)
                        continue;
                    ++count;
                    const float z = std::sqrt(r * r - dist * dist);
                    // Points from the sample on the surface towards the ball's centre, the same
                    // turned-round sense as m in shade().
                    const Vec3 n = AM_Scene::normalised({cx - sx, cy - sy, -z});
                    for (int k = 0; k < lampCount; ++k)
                    {
                        const Lamp& lamp = lamps[static_cast<size_t>(k)];
                        const float lit = std::max(0.0f, dot(n, lamp.direction)) * lamp.intensity;
                        diff.r += lit * lamp.colour.r;
                        diff.g += lit * lamp.colour.g;
                        diff.b += lit * lamp.colour.b;
                        // The lamp's direction plus the straight-down view (0, 0, -1), as l + d in
                        // shade().
                        const Vec3 halfway = AM_Scene::normalised(
                            {lamp.direction.x, lamp.direction.y, lamp.direction.z - 1.0f});
                        specularSum += lamp.intensity *
                                       std::pow(std::clamp(dot(halfway, n), 0.0f, 1.0f), exponent);
                    }
                }
            if (count == 0)
                continue;
            const auto n = static_cast<float>(count);
            // The share of samples inside becomes the alpha: 4 give 255, 2 give 127.5. This
            // smooths the rim.
            const float alpha = std::clamp(n * 255.0f * 0.25f, 0.0f, 255.0f);
            const float highlight = specularSum * specDepth / n;
            // The light sums are averaged over the covered samples only, so the rim is not
            // darkened twice. The colour is capped at 1 and then multiplied by alpha, making it
            // premultiplied: 0.5 with two samples is 63.75, stored as 64.
            const auto channel = [&](float s, float d, float dTerm, float a)
            {
                const float c =
                    std::min(1.0f, s * highlight + d * (diffuse * dTerm / n) + ambient * a);
                // Not negative: a half added and cut rounds as wanted.
                const float scaled = std::max(0.0f, c) * alpha;
                return static_cast<int>(scaled + 0.5f); // NOLINT(bugprone-incorrect-roundings)
            };
            // Blue, green, red, alpha: the byte order in which the loop below writes the pixel.
            const int bytes[4] = {channel(sp.b, dp.b, diff.b, ap.b),
                                  channel(sp.g, dp.g, diff.g, ap.g),
                                  channel(sp.r, dp.r, diff.r, ap.r), static_cast<int>(alpha)};
            uint8_t* p = pixels + (static_cast<size_t>(py) * static_cast<size_t>(stride) +
                                   static_cast<size_t>(px)) *
                                      4;
            const int a = static_cast<int>(alpha);
            // Adds the premultiplied colour to what the rest of the coverage lets through. With
            // alpha 127 an old value of 200 keeps (200 * 128 + 127) >> 8 = 100; with 255 nothing
            // remains. The cap at 255 stops the byte from wrapping.
            for (int c = 0; c < 4; ++c)
                p[c] =
                    static_cast<uint8_t>(std::min(255, bytes[c] + ((p[c] * (255 - a) + 127) >> 8)));
        }
}
