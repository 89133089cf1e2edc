// The light of the shaded primitives: an invisible control that its pane
// registers with its off-screen buffer. Each primitive painted there asks it
// for the direction and strength of its light at a point, and the light asks
// the other primitives of the buffer whether they shadow that point.
//
// Thread: user interface, everything.
#pragma once

#include "AM_View/AM_Context.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/Controls/AM_View_Primitive.h"

#include <cstdint>

class AM_ViewLight : public AM_ViewControl, public iContextLight
{
public:
    AM_ViewLight(AM_ViewMan* viewMan, const AM_Rect& rect);
    static AM_ViewControl* create(AM_ViewMan* viewMan, const AM_Rect& rect);
    const char* getTypeName() const override { return "ViewLight"; }
    int32_t getPropertyDescriptors(AM_View_Property* descriptors) override;
    bool handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                           const AM_MenuEntry* entry) override;
    void prepareLighting() override { prepare(); }

    using Vec3 = AM_Scene::Vec3;
    // The unit direction from the light to the point and the intensity
    // there; false when the point gets no light. Size 1 takes the hard
    // test, any other size the soft one.
    virtual bool illuminate(AM_Context* context, const AM_ViewPrimitive* shaded, const Vec3& point,
                            Vec3& direction, float& intensity) const;
    // In shadow (false) when another primitive is hit nearer the light.
    virtual bool illuminateHard(AM_Context* context, const AM_ViewPrimitive* shaded,
                                const Vec3& point, Vec3& direction, float& intensity) const;
    // Four samples around the light, each tested as the hard test does.
    virtual bool illuminateSampled(AM_Context* context, const AM_ViewPrimitive* shaded,
                                   const Vec3& point, Vec3& direction, float& intensity) const;
    virtual float getSpecularSharpness() const { return sharpness; }
    virtual float getSpecularity() const { return specularity; }
    virtual const AM_Scene::Rgba& getLightColour() const { return colour; }
    // The light colour and the sharpness.
    virtual void prepare();

    // Above the centre of the own rectangle, offset by the signed squares of
    // x, y and z.
    Vec3 position() const;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float brightness = 1.0f;
    float fallOff = 1.0f;
    float specularity = 1.0f;
    float softness = 1.0f;
    float size = 1.0f;

private:
    // Whether a primitive of the context other than the shaded one is hit
    // by the ray from the origin towards the point nearer than the point.
    bool blocked(AM_Context* context, const AM_ViewPrimitive* shaded, const Vec3& origin,
                 const Vec3& direction, float pointDistance2) const;

    AM_Scene::Rgba colour;
    float sharpness = 0.5f;
};
