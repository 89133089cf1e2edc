// The shaded primitive: a ball, a disc with a domed, rippled or flat top, or
// a bevelled slab, ray-cast pixel by pixel into the off-screen buffer of the
// pane it is a child of and lit by the lights registered with that buffer.
// The other primitives of the buffer cast shadows on it. It has no mouse
// behaviour and shows no value; its look is its properties and paints.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewControl.h"

#include <cstdint>
#include <string>

namespace AM_Scene
{

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(const Vec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(const Vec3& v);
// The vector divided by its length; a zero vector stays zero.
Vec3 normalised(const Vec3& v);

// A paint's colour as floats, straight (not premultiplied).
struct Rgba
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};
// The colour of the paint at location 0 (a gradient's first stop), or the
// fallback when there is no paint.
Rgba rgbaOf(const AM_Colour* paint, const Rgba& fallback);
// The skin colour "white", or opaque white when the skin has none.
Rgba skinWhite(AM_ViewMan* viewMan);

// Whether a menu command of a scene object is taken without action: the
// heading of its skin-editor menu (the base menu, headed by the control's
// name) and the style entries (kind 5, index 50 and up).
bool takesWithoutAction(int32_t menuContext, const AM_MenuEntry* entry);

} // namespace AM_Scene

class AM_ViewPrimitive : public AM_ViewControl, public iContextPrimitive
{
public:
    AM_ViewPrimitive(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "ViewPrimitive"; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    // The base lines, and those of properties that hold their descriptor
    // default where that differs from the initial value: reading a skin
    // leaves an unnamed property at its initial value, so those values must
    // be written to survive saving and reading.
    void outputProperties(std::string* out) override;
    void draw(AM_Context* context) override { renderPrimitive(context); }
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    // A decoration whose "Value" only redraws it: the arrow keys pass it
    // by, a press tells the host of no edit, and keys typed while it has
    // the focus change nothing.
    bool keysEditFirstPort() const override { return false; }
    bool pressEditsParameters(const AM_Point& /*point*/) const override { return false; }
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void prepareLighting() override { prepare(); }

    using Vec3 = AM_Scene::Vec3;
    // The top face's normal at the point, by cap style.
    virtual void capNormal(Vec3& normal, const Vec3& centre, const Vec3& point) const;
    // The ray tests: origin, direction, then the normal (may be null: none
    // is computed), the hit point and the signed distance of the ray from
    // the surface (negative inside).
    virtual bool intersectCylinder(const Vec3& origin, const Vec3& direction, Vec3* normal,
                                   Vec3& hit, float& distance) const;
    virtual bool intersectBox(const Vec3& origin, const Vec3& direction, Vec3* normal, Vec3& hit,
                              float& distance) const;
    // By base shape: 1 cylinder, 2 box, every other value a sphere.
    virtual bool intersect(const Vec3& origin, const Vec3& direction, Vec3* normal, Vec3& hit,
                           float& distance) const;
    // The lit colour of a surface point, unclamped.
    virtual AM_Scene::Rgba shade(AM_Context* context, const Vec3& direction, const Vec3& hit,
                                 const Vec3& normal);
    // Ray-casts every pixel of the context, straight down from z = 1000.
    virtual void renderPrimitive(AM_Context* context);
    // A lit, anti-aliased ball painted straight into the context's pixels.
    virtual void paintLitSphere(AM_Context* context, float cx, float cy, float radius);
    // The paints, the specular factor, the centre and the box from the
    // properties and the bounds.
    virtual void prepare();

    float specular = 5.0f;
    float specDepth = 0.3f;
    float ambient = 0.1f;
    float diffuse = 0.6f;
    float reflection = 0.1f;
    int32_t baseShape = 1;
    int32_t capStyle = 2;
    float radius = 0.5f;
    float bevel = 0.0f;
    float extrusion = 10.0f;
    float extent1 = 0.5f;
    float extent2 = 0.4f;
    uint8_t parentBounds = 0;
    float anisotropyDensity = 0.01f;
    float anisotropyHeight = 2.0f;

    const Vec3& getCentre() const { return centre; }

private:
    AM_Scene::Rgba diffusePaint;
    AM_Scene::Rgba specularPaint;
    AM_Scene::Rgba ambientPaint;
    AM_Scene::Rgba reflectionPaint;
    float specularFactor = 4.0f;
    Vec3 centre;
    Vec3 boxMin;
    Vec3 boxMax;
    float bevelWidth = 0.0f;
};
