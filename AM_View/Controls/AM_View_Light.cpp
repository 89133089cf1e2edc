// The light of the shaded primitives: its position, the hard, soft and
// sampled shadow tests against the other primitives of the buffer, and its
// colour and highlight sharpness.
#include "AM_View/Controls/AM_View_Light.h"

#include "AM_View/AM_GraphicProperties.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <algorithm>
#include <cmath>

using AM_Scene::Vec3;

namespace
{

const AM_SlotName kLightSlot[] = {"Light"};

// The square of the distance between two points.
float distance2(const Vec3& a, const Vec3& b)
{
    const Vec3 d = a - b;
    return AM_Scene::dot(d, d);
}

// Null for an entry of the buffer that is not an AM_ViewPrimitive, so callers test the result. The
// context itself must not be null here.
const AM_ViewPrimitive* primitiveOf(AM_Context* context, int index)
{
    return dynamic_cast<const AM_ViewPrimitive*>(context->primitive(index));
}

} // namespace

AM_ViewLight::AM_ViewLight(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
{
    setFactory(&create);
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "ViewLight", static_cast<int32_t>(getId()));
    setName(name);
    setupColoursAndGraphics(AM_ViewKind::kPrimitive, 0, nullptr, 0, nullptr, 1, kLightSlot, 0,
                            nullptr, false);
}

AM_ViewControl* AM_ViewLight::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_ViewLight(viewMan, rect);
}

int32_t AM_ViewLight::getPropertyDescriptors(AM_View_Property* d)
{
    // Starts at 0 without asking the base class, so the light offers only its own eight
    // properties. The caller's array needs room for them.
    int32_t n = 0;
    d[n++] = floatDescriptor("x", &x, -100.0f, 100.0f, 0.0f, 1.0f);
    d[n++] = floatDescriptor("y", &y, -100.0f, 100.0f, 0.0f, 1.0f);
    d[n++] = floatDescriptor("z", &z, -100.0f, 100.0f, 0.0f, 1.0f);
    d[n++] = floatDescriptor("brightness", &brightness, 0.0f, 100.0f, 1.0f, 0.01f);
    d[n++] = floatDescriptor("fallOff", &fallOff, 0.0f, 1.0f, 1.0f, 0.01f);
    d[n++] = floatDescriptor("specularity", &specularity, 0.0f, 1.0f, 1.0f, 0.01f);
    d[n++] = floatDescriptor("softness", &softness, 0.0f, 10.0f, 1.0f, 0.01f);
    d[n++] = floatDescriptor("size", &size, 1.0f, 100.0f, 1.0f, 0.01f);
    return n;
}

bool AM_ViewLight::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                     const AM_MenuEntry* entry)
{
    // As a primitive's menu.
    if (AM_Scene::takesWithoutAction(menuContext, entry))
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// Caches the colour and the sharpness, which keep their old values after a property change until
// this runs again. Without a colour in slot 0 the skin's white is used. The sharpness halves with
// each step of softness: 0 gives 1, 1 gives 0.5, 3 gives 0.125.
void AM_ViewLight::prepare()
{
    colour = AM_Scene::rgbaOf(getColour(0), AM_Scene::skinWhite(getViewMan()));
    sharpness = 1.0f / std::pow(2.0f, softness);
}

Vec3 AM_ViewLight::position() const
{
    // Each coordinate is squared with its sign kept, which gives fine steps near the centre and a
    // reach of 10000 at 100. x and y count from the middle of the bounds, z from 0: x = -3 with
    // bounds.x = 20 and a width of 10 gives -9 + 20 + 5 = 16.
    return {x * std::fabs(x) + bounds.x + bounds.w / 2, y * std::fabs(y) + bounds.y + bounds.h / 2,
            z * std::fabs(z)};
}

// Tells whether another primitive is hit nearer to the origin than the shaded point. Origin is the
// light or a sample of it, and pointDistance2 is the squared distance from there to the point,
// which saves the square roots. A null context blocks nothing.
bool AM_ViewLight::blocked(AM_Context* context, const AM_ViewPrimitive* shaded, const Vec3& origin,
                           const Vec3& direction, float pointDistance2) const
{
    for (int i = 0; context && i < context->primitiveCount(); ++i)
    {
        const AM_ViewPrimitive* other = primitiveOf(context, i);
        // The shaded primitive is left out, or its own surface could put it in shadow.
        if (!other || other == shaded)
            continue;
        Vec3 hit;
        float s = 0.0f;
        // The distance is read only after a reported hit. A hit exactly as far away as the point
        // does not block.
        if (other->intersect(origin, direction, nullptr, hit, s) &&
            distance2(hit, origin) < pointDistance2)
            return true;
    }
    return false;
}

bool AM_ViewLight::illuminate(AM_Context* context, const AM_ViewPrimitive* shaded,
                              const Vec3& point, Vec3& direction, float& intensity) const
{
    // A size of 1, the low end of its range, is a point light with a sharp shadow edge and takes
    // the yes or no test instead.
    if (size == 1.0f)
        return illuminateHard(context, shaded, point, direction, intensity);
    const Vec3 lp = position();
    const float d2 = distance2(point, lp);
    // Points from the light to the shaded point, here and in the other two tests.
    direction = AM_Scene::normalised(point - lp);
    // Start values for an unobstructed point: q = d2 makes the ratio 1, and the large m clamps to
    // full light at small sizes, as 1000 / 4 does for size 2.
    float m = 1000.0f;
    float q = d2;
    for (int i = 0; context && i < context->primitiveCount(); ++i)
    {
        const AM_ViewPrimitive* other = primitiveOf(context, i);
        if (!other || other == shaded)
            continue;
        Vec3 hit;
        float s = 0.0f;
        other->intersect(lp, direction, nullptr, hit, s);
        const float h2 = distance2(hit, lp);
        // Keeps the smallest s among primitives nearer to the light than the point, together with
        // that one's distance. The darkest occluder decides; shadows do not add up.
        if (h2 < d2 && s < m)
        {
            m = s;
            q = h2;
        }
    }
    // A point at the light itself, or an occluder hit at the light, has no
    // ratio to speak of: it is lit as far as the nearest occluder allows.
    const float ratio = q > 0.0f ? d2 / q : 1.0f;
    // The result runs from -1, dark, through 0, half light, to 1, full light. With size 2, m = 1,
    // d2 = 100 and q = 50 it is 1 / 4 * 2 = 0.5, so the intensity is 0.75 of the brightness.
    const float v = std::clamp(m / (size * size) * ratio, -1.0f, 1.0f);
    intensity = (v + 1.0f) * brightness * 0.5f;
    return intensity != 0.0f;
}

bool AM_ViewLight::illuminateHard(AM_Context* context, const AM_ViewPrimitive* shaded,
                                  const Vec3& point, Vec3& direction, float& intensity) const
{
    const Vec3 lp = position();
    direction = AM_Scene::normalised(point - lp);
    // On false the direction is already set but intensity is left untouched, so callers go by the
    // return value before reading it.
    if (blocked(context, shaded, lp, direction, distance2(point, lp)))
        return false;
    intensity = brightness;
    return true;
}

bool AM_ViewLight::illuminateSampled(AM_Context* context, const AM_ViewPrimitive* shaded,
                                     const Vec3& point, Vec3& direction, float& intensity) const
{
    static constexpr float kOffsets[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Vec3 lp = position();
    // The four samples are the corners of a square around the light, parallel to the x and y axes.
    // Size 2 puts them 4 to each side.
    const float spread = size * size;
    Vec3 sum;
    float lit = 0.0f;
    for (const auto& offset : kOffsets)
    {
        const Vec3 sample = lp + Vec3{offset[0] * spread, offset[1] * spread, 0.0f};
        const Vec3 d = AM_Scene::normalised(point - sample);
        // Each sample is tested from its own position and distance, so a point near a shadow's
        // edge can be reached by some of them only.
        if (blocked(context, shaded, sample, d, distance2(point, sample)))
            continue;
        sum = sum + d;
        lit += brightness;
    }
    if (lit == 0.0f)
        return false;
    // The mean direction of the samples that got through, so it leans away from the blocked side.
    direction = AM_Scene::normalised(sum);
    // Divided by all four samples, blocked ones included: three that get through give 0.75 of the
    // brightness.
    intensity = lit * 0.25f;
    return true;
}
