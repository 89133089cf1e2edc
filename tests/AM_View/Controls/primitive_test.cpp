// The shaded primitives and their lights, rendered by a cached pane into
// small scenes and measured (at the editor's scales too): a ball lit from
// one side, a slab's size and bevel, a disc, shadows one primitive casts on
// another, a scene without light; the ray tests and cap normals; the
// light's position, hard, soft and sampled tests; and the skin round trip
// of values that equal a descriptor default but not the initial value.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/Controls/AM_View_Light.h"
#include "AM_View/Controls/AM_View_Primitive.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using AM_Scene::Vec3;
using qxr_test::LogCapture;
using qxr_test::TestContext;

class Scene : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open();
    }
    // A cached pane out of edit mode.
    AM_View_Pane& scene(const AM_Rect& rect)
    {
        auto* made = static_cast<AM_View_Pane*>(viewMan->createControl("Pane", &rect));
        made->setEditMode(false);
        pane->addChild(made, kAllLayers, false);
        made->showForLayer(true, kAllLayers, false);
        made->setProperty("useOffscreen", 0, "YES");
        return *made;
    }
    template <typename T>
    T& child(AM_ViewControl& parent, const char* type, const AM_Rect& rect)
    {
        auto* made = dynamic_cast<T*>(viewMan->createControl(type, &rect));
        EXPECT_NE(made, nullptr) << type;
        made->setEditMode(false);
        parent.addChild(made, kAllLayers, false);
        made->showForLayer(true, kAllLayers, false);
        return *made;
    }
    AM_ViewPrimitive& primitive(AM_ViewControl& parent, const AM_Rect& rect, int32_t shape)
    {
        auto& made = child<AM_ViewPrimitive>(parent, "ViewPrimitive", rect);
        made.baseShape = shape;
        return made;
    }
    AM_ViewLight& light(AM_ViewControl& parent, const AM_Rect& rect)
    {
        return child<AM_ViewLight>(parent, "ViewLight", rect);
    }
    static void paint(AM_ViewControl& container, AM_Context& target)
    {
        container.paintTree(&target, *container.getRect(), true, true, false);
    }
    static std::vector<int> pixel(const AM_Context& c, int x, int y)
    {
        const uint8_t* p = c.getPixels() + (static_cast<size_t>(y) * c.getStride() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static int grey(const AM_Context& c, int x, int y)
    {
        const std::vector<int> p = pixel(c, x, y);
        return p[0] + p[1] + p[2];
    }
    static int opaqueCount(const AM_Context& c)
    {
        int n = 0;
        for (int y = 0; y < c.getHeight(); ++y)
            for (int x = 0; x < c.getWidth(); ++x)
                n += pixel(c, x, y)[3] == 255 ? 1 : 0;
        return n;
    }
    static bool saveShot(const AM_Context& c, const std::string& name)
    {
        return qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/" + name + ".png",
                                  c.getPixels(), c.getWidth(), c.getHeight());
    }
};

// ------------------------------------------------------------- rendering

TEST_F(Scene, TheTypesAreRegisteredAsSceneObjectsNamedAfterTheirType)
{
    for (const char* type : {"ViewPrimitive", "ViewLight"})
    {
        const AM_Rect rect{0, 0, 128, 32};
        AM_ViewControl* made = viewMan->createControl(type, &rect);
        ASSERT_NE(made, nullptr) << type;
        EXPECT_STREQ(made->getTypeName(), type);
        EXPECT_TRUE(made->hasKind(AM_ViewKind::kPrimitive));
        EXPECT_EQ(std::string(made->getName()),
                  std::string(type) + " " + std::to_string(made->getNumber()));
        // The menu heading and the style entries are taken without action.
        AM_MenuEntry heading;
        heading.text = made->getName();
        AM_MenuEntry style;
        style.command = (50 << 16) | 5;
        EXPECT_TRUE(made->handleMenuCommand({0, 0}, AM_MenuType_EditMenu, 0, &heading));
        EXPECT_TRUE(made->handleMenuCommand({0, 0}, AM_MenuType_ControlMenu, 0, &style));
        delete made;
    }
}

TEST_F(Scene, ABallLitFromTheLeftIsBrighterOnItsLeftAndLeavesTheBackgroundAlone)
{
    AM_View_Pane& pane = scene({0, 0, 64, 64});
    AM_ViewLight& lamp = light(pane, {0, 0, 64, 64});
    lamp.x = -5.0f; // 25 left of the centre, 100 up
    lamp.z = 10.0f;
    AM_ViewPrimitive& ball = primitive(pane, {16, 16, 32, 32}, 0);
    ball.radius = 0.5f;
    AM_AGG_Context target(64, 64);
    LogCapture log;
    paint(pane, target);
    EXPECT_TRUE(saveShot(target, "primitive_ball"));
    EXPECT_TRUE(log.contains(std::string(pane.getName()) + " adds Light " + lamp.getName()));
    EXPECT_TRUE(log.contains(std::string(pane.getName()) + " adds Primitive " + ball.getName()));
    EXPECT_GT(grey(target, 22, 32), grey(target, 42, 32) + 60);
    EXPECT_EQ(pixel(target, 32, 32)[3], 255);
    // Radius 16 around (32, 32): the pixels hit and no others.
    const int hit = opaqueCount(target);
    EXPECT_NEAR(hit, 3.14159 * 16 * 16, 60);
    for (const auto& [x, y] : {std::pair{2, 2}, {49, 32}, {32, 15}, {61, 61}})
        EXPECT_EQ(pixel(target, x, y), (std::vector<int>{0, 0, 0, 0})) << x << "," << y;
}

// A surface of the scene that paints into a buffer of its own: the
// primitives after it are painted there, lit by the scene's lights and
// shadowed by its other primitives as they are without the surface.
TEST_F(Scene, PrimitivesInASurfacesBufferAreLitAndShadowedByTheScene)
{
    const auto render = [&](bool withSurface, AM_AGG_Context& target)
    {
        AM_View_Pane& pane = scene({0, 0, 64, 64});
        AM_ViewLight& lamp = light(pane, {0, 0, 64, 64});
        lamp.x = -5.0f;
        lamp.z = 10.0f;
        primitive(pane, {0, 24, 10, 16}, 2).extrusion = 60.0f; // a wall left of the floor
        if (withSurface)
        {
            auto& surface = child<AM_View_Surface>(pane, "Surface", {0, 0, 64, 64});
            surface.setCompositing(AM_View_Pane::kOffscreenBuffer);
            surface.setSurfaceBlendMode(1);
        }
        primitive(pane, {10, 0, 54, 64}, 2).extrusion = 1.0f; // the floor
        primitive(pane, {16, 16, 32, 32}, 0).radius = 0.5f;
        paint(pane, target);
    };
    AM_AGG_Context plain(64, 64);
    render(false, plain);
    AM_AGG_Context surfaced(64, 64);
    render(true, surfaced);
    EXPECT_GT(grey(plain, 22, 32), grey(plain, 42, 32) + 60) << "lit from the left";
    EXPECT_LT(grey(plain, 12, 32), grey(plain, 12, 50)) << "in the wall's shadow";
    for (const auto& [x, y] : {std::pair{22, 32}, {42, 32}, {12, 32}, {12, 50}, {60, 60}})
        EXPECT_EQ(pixel(surfaced, x, y), pixel(plain, x, y)) << x << "," << y;
}

TEST_F(Scene, ABallLargerThanItsBoundsIsDrawnPastThem)
{
    AM_View_Pane& pane = scene({0, 0, 64, 64});
    AM_ViewPrimitive& ball = primitive(pane, {28, 28, 8, 8}, 3); // 3: a sphere too
    ball.radius = 3.0f;                                          // 24 pixels
    AM_AGG_Context target(64, 64);
    paint(pane, target);
    EXPECT_EQ(pixel(target, 32, 10)[3], 255);
    EXPECT_EQ(pixel(target, 32, 5)[3], 0);
}

// A pane without its own buffer registers no scene: its primitives are
// painted straight into the window's context, where they still stand at
// their own places and sizes.
TEST_F(Scene, InAPaneWithoutItsOwnBufferPrimitivesStandAtTheirPlaces)
{
    const AM_Rect rect{0, 0, 160, 80};
    auto* plain = static_cast<AM_View_Pane*>(viewMan->createControl("Pane", &rect));
    plain->setEditMode(false);
    pane->addChild(plain, kAllLayers, false);
    plain->showForLayer(true, kAllLayers, false);
    primitive(*plain, {20, 20, 40, 40}, 0);
    AM_ViewPrimitive& slab = primitive(*plain, {90, 20, 50, 40}, 2);
    AM_AGG_Context target(160, 80);
    paint(*plain, target);
    EXPECT_EQ(pixel(target, 40, 40)[3], 255) << "the ball's middle";
    EXPECT_EQ(pixel(target, 115, 40)[3], 255) << "the slab's middle";
    EXPECT_EQ(pixel(target, 3, 3)[3], 0) << "the window's corner";
    // Moved, the slab is painted at its new place.
    slab.setRectDirect({90, 0, 50, 20});
    AM_AGG_Context moved(160, 80);
    paint(*plain, moved);
    EXPECT_EQ(pixel(moved, 115, 10)[3], 255);
    EXPECT_EQ(pixel(moved, 115, 34)[3], 0);
}

// The editor zoomed to 150 or 200 % paints into device pixels at that
// scale: the ball and the slab cover the device pixels of their places and
// sizes, in a pane with its own buffer and in one without.
TEST_F(Scene, AtAnEditorScalePrimitivesCoverTheirPlacesInDevicePixels)
{
    for (const bool buffered : {true, false})
        for (const float scale : {1.0f, 1.5f, 2.0f})
        {
            SCOPED_TRACE(std::string(buffered ? "buffered" : "direct") + " at " +
                         std::to_string(scale));
            AM_View_Pane& made = scene({0, 0, 96, 64});
            if (!buffered)
                made.setProperty("useOffscreen", 0, "NO");
            AM_ViewLight& lamp = light(made, {0, 0, 96, 64});
            lamp.z = 10.0f;
            primitive(made, {8, 16, 32, 32}, 0).radius = 0.5f; // a ball of radius 16
            primitive(made, {56, 8, 32, 48}, 2);               // a slab 32 by 38.4
            const auto device = [scale](float v) { return static_cast<int>(v * scale); };
            AM_AGG_Context target(device(96), device(64));
            target.setScale(scale);
            paint(made, target);
            EXPECT_TRUE(saveShot(target, std::string("primitive_scaled_") +
                                             (buffered ? "buffered_" : "direct_") +
                                             std::to_string(device(100))));
            EXPECT_NEAR(opaqueCount(target), (3.14159 * 16 * 16 + 32 * 38.4) * scale * scale,
                        (60 + 2 * (32 + 38.4)) * scale * 2);
            for (const auto& [x, y] : {std::pair{24.0f, 32.0f},
                                       {24.0f, 18.0f},
                                       {72.0f, 32.0f},
                                       {58.0f, 14.0f},
                                       {86.0f, 50.0f}})
                EXPECT_EQ(pixel(target, device(x), device(y))[3], 255) << x << "," << y;
            for (const auto& [x, y] : {std::pair{24.0f, 12.0f},
                                       {44.0f, 32.0f},
                                       {4.0f, 32.0f},
                                       {72.0f, 4.0f},
                                       {72.0f, 60.0f},
                                       {92.0f, 32.0f}})
                EXPECT_EQ(pixel(target, device(x), device(y))[3], 0) << x << "," << y;
        }
}

TEST_F(Scene, WithoutALightAHitShowsTheAmbientPaintOpaque)
{
    AM_View_Pane& pane = scene({0, 0, 32, 32});
    AM_ViewPrimitive& slab = primitive(pane, {0, 0, 32, 32}, 2);
    slab.ambient = 0.5f;
    AM_Colour red(viewMan.get(), "PrimRed", 0xFF0000FFu);
    slab.setColour(&red, 2);
    AM_AGG_Context target(32, 32);
    paint(pane, target);
    EXPECT_EQ(pixel(target, 16, 16), (std::vector<int>{0, 0, 128, 255}));
}

TEST_F(Scene, TheSlabTakesItsExtentsFromTheBoundsAndItsBevelBendsTheEdges)
{
    const auto render = [&](float bevel, AM_AGG_Context& target)
    {
        AM_View_Pane& pane = scene({0, 0, 64, 48});
        AM_ViewLight& lamp = light(pane, {0, 0, 64, 48});
        lamp.z = 10.0f;
        lamp.specularity = 0.0f; // diffuse only: no white highlight
        AM_ViewPrimitive& slab = primitive(pane, {8, 8, 48, 32}, 2);
        slab.extent1 = 0.25f; // x from 20 to 44
        slab.extent2 = 0.5f;  // y from 8 to 40
        slab.bevel = bevel;
        paint(pane, target);
    };
    AM_AGG_Context flat(64, 48);
    render(0.0f, flat);
    for (const auto& [x, y] : {std::pair{19, 20}, {45, 20}, {30, 7}, {30, 41}})
        EXPECT_EQ(pixel(flat, x, y)[3], 0) << x << "," << y;
    for (const auto& [x, y] : {std::pair{21, 20}, {43, 20}, {30, 9}, {30, 39}})
        EXPECT_EQ(pixel(flat, x, y)[3], 255) << x << "," << y;
    // Bevel 0: the cap normal everywhere; the light straight above the
    // middle makes the edge a little darker than the middle, no more.
    EXPECT_LE(std::abs(grey(flat, 21, 24) - grey(flat, 32, 24)), 12);
    // Bevel 1: the normals bend over 0.2 x 48 = 9.6 pixels from each edge.
    AM_AGG_Context bevelled(64, 48);
    render(1.0f, bevelled);
    EXPECT_TRUE(saveShot(bevelled, "primitive_bevelled_slab"));
    EXPECT_LT(grey(bevelled, 21, 24), grey(flat, 21, 24) - 60);
    EXPECT_EQ(pixel(bevelled, 32, 24), pixel(flat, 32, 24)) << "the middle stays flat";
}

TEST_F(Scene, ADiscIsTheCylindersTopFace)
{
    AM_View_Pane& pane = scene({0, 0, 64, 64});
    AM_ViewPrimitive& disc = primitive(pane, {12, 12, 40, 40}, 1);
    disc.extent2 = 0.25f; // radius 10 around (32, 32)
    AM_AGG_Context target(64, 64);
    paint(pane, target);
    EXPECT_EQ(pixel(target, 32, 23)[3], 255);
    EXPECT_EQ(pixel(target, 32, 21)[3], 0);
    EXPECT_NEAR(opaqueCount(target), 3.14159 * 100, 20);
}

TEST_F(Scene, AnotherPrimitiveBetweenTheLightAndTheFloorShadowsIt)
{
    // A flat floor over the whole pane, a ball above it, the light up right.
    const auto render = [&](bool withBall, AM_AGG_Context& target)
    {
        AM_View_Pane& pane = scene({0, 0, 64, 64});
        AM_ViewLight& lamp = light(pane, {0, 0, 64, 64});
        lamp.x = 5.0f; // Lp = (57, 32, 64)
        lamp.z = 8.0f;
        AM_ViewPrimitive& floor = primitive(pane, {0, 0, 64, 64}, 2);
        floor.extent1 = floor.extent2 = 0.5f;
        floor.extrusion = 1.0f;
        if (withBall)
        {
            AM_ViewPrimitive& ball = primitive(pane, {24, 24, 16, 16}, 0);
            ball.extrusion = 30.0f;
        }
        paint(pane, target);
    };
    AM_AGG_Context alone(64, 64);
    AM_AGG_Context shadowed(64, 64);
    render(false, alone);
    render(true, shadowed);
    EXPECT_TRUE(saveShot(shadowed, "primitive_shadow"));
    EXPECT_GT(grey(alone, 12, 32), 100) << "the floor does not shadow itself";
    EXPECT_LT(grey(shadowed, 12, 32), grey(alone, 12, 32) / 2) << "in the ball's shadow";
    EXPECT_EQ(pixel(shadowed, 12, 4), pixel(alone, 12, 4)) << "outside the shadow";
    EXPECT_EQ(pixel(shadowed, 60, 32), pixel(alone, 60, 32));
}

TEST_F(Scene, WithoutAPixelBufferNothingIsDrawn)
{
    AM_ViewPrimitive ball(viewMan.get(), {0, 0, 16, 16});
    TestContext none;
    LogCapture log;
    ball.renderPrimitive(&none);
    ball.paintLitSphere(&none, 8, 8, 8);
    const std::string text = log.text();
    const size_t first = text.find("but not offscreen...");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("but not offscreen...", first + 1), std::string::npos) << text;
}

TEST_F(Scene, TheLitBallIsPaintedAntiAliasedAndLitOnOneSide)
{
    AM_ViewPrimitive ball(viewMan.get(), {0, 0, 32, 32});
    AM_ViewLight lamp(viewMan.get(), {0, 0, 0, 0});
    // The ball's normals point inwards and its light directions towards the
    // light's cubed position, so the side facing away from (27, 0, -64)
    // is the lit one.
    lamp.x = 3.0f;
    lamp.z = -4.0f;
    AM_AGG_Context target(32, 32);
    target.addLight(&lamp);
    LogCapture log;
    ball.paintLitSphere(&target, 16, 16, 10);
    EXPECT_TRUE(log.contains("light 0 ")) << log.text();
    EXPECT_GT(grey(target, 9, 16), grey(target, 23, 16));
    EXPECT_EQ(pixel(target, 16, 16)[3], 255);
    EXPECT_EQ(pixel(target, 16, 3)[3], 0);
    int partial = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            partial += pixel(target, x, y)[3] > 0 && pixel(target, x, y)[3] < 255 ? 1 : 0;
    EXPECT_GT(partial, 8) << "the rim is covered in part";
    // At 200 % the same ball covers twice the device pixels each way.
    AM_AGG_Context zoomed(64, 64);
    zoomed.setScale(2.0f);
    zoomed.addLight(&lamp);
    ball.paintLitSphere(&zoomed, 16, 16, 10);
    EXPECT_NEAR(opaqueCount(zoomed), 3.14159 * 20 * 20, 130);
    EXPECT_EQ(pixel(zoomed, 32, 14)[3], 255);
    EXPECT_EQ(pixel(zoomed, 32, 10)[3], 0);
}

// ------------------------------------------------------------ ray tests

TEST_F(Scene, CapNormalsByStyle)
{
    AM_ViewPrimitive prim(viewMan.get(), {0, 0, 20, 20});
    prim.radius = 0.5f; // r = 10
    Vec3 n;
    prim.capStyle = 0;
    prim.capNormal(n, {10, 10, 10}, {10, 10, 10});
    EXPECT_NEAR(n.z, 1.0f, 1e-6f);
    prim.capNormal(n, {10, 10, 10}, {4, 10, 10}); // 6 left of the centre
    EXPECT_NEAR(n.x, 0.6f, 1e-5f);
    EXPECT_NEAR(n.z, 0.8f, 1e-5f);
    prim.capNormal(n, {10, 10, 10}, {-5, 10, 10}); // outside the dome
    EXPECT_EQ(std::vector<float>({n.x, n.y, n.z}), std::vector<float>({0, 0, 1}));
    prim.capStyle = 1;
    prim.anisotropyDensity = 1.0f;
    prim.anisotropyHeight = 1.0f;
    prim.capNormal(n, {0, 0, 0}, {-1, 0, 0}); // L = 1, a = 1
    const float len = std::hypot(std::sin(1.0f), std::cos(1.0f) + 1.0f);
    EXPECT_NEAR(n.x, std::sin(1.0f) / len, 1e-5f);
    EXPECT_NEAR(n.z, (std::cos(1.0f) + 1.0f) / len, 1e-5f);
    prim.capStyle = 2;
    prim.capNormal(n, {0, 0, 0}, {-1, 3, 0});
    EXPECT_EQ(n.z, 1.0f);
}

TEST_F(Scene, RayTestsOfTheThreeShapesFromTheSide)
{
    AM_ViewPrimitive prim(viewMan.get(), {0, 0, 20, 20}); // centre (10, 10, 10)
    prim.extrusion = 10.0f;
    prim.extent1 = prim.extent2 = 0.5f;
    prim.radius = 0.25f; // sphere r = 5
    Vec3 hit;
    float s = 0.0f;
    struct Case
    {
        int32_t shape;
        Vec3 origin;
        Vec3 direction;
        bool hits;
        float distance;
    };
    const Case cases[] = {
        {0, {-20, 10, 10}, {1, 0, 0}, true, -5.0f},  // through the ball's centre
        {0, {-20, 18, 10}, {1, 0, 0}, false, 3.0f},  // 8 from the centre
        {2, {-20, 10, 5}, {1, 0, 0}, true, -100.0f}, // into the box's side
        {2, {-20, 10, 15}, {1, 0, 0}, false, 100.0f},
        {1, {-20, 10, 5}, {1, 0, 0}, true, 0.0f},   // parallel to the top: the side
        {1, {-20, 10, 15}, {1, 0, 0}, false, 0.0f}, // parallel, above the top
    };
    for (const Case& c : cases)
    {
        prim.baseShape = c.shape;
        prim.prepare();
        const bool hits = prim.intersect(c.origin, c.direction, nullptr, hit, s);
        EXPECT_EQ(hits, c.hits) << c.shape << " " << c.origin.y << " " << c.origin.z;
        if (c.shape != 1)
        {
            EXPECT_NEAR(s, c.distance, 1e-4f) << c.shape;
        }
    }
    // The box's entry face and point.
    prim.baseShape = 2;
    prim.prepare();
    Vec3 normal;
    ASSERT_TRUE(prim.intersect({-20, 10, 5}, {1, 0, 0}, &normal, hit, s));
    EXPECT_NEAR(hit.x, 0.0f, 1e-4f);
    EXPECT_EQ(normal.x, -1.0f);
    // The cylinder (radius 10) side, hit from outside along x.
    prim.baseShape = 1;
    prim.extent2 = 0.25f; // Rc = 5
    prim.prepare();
    EXPECT_TRUE(prim.intersect({-20, 10, 5}, {1, 0, 0}, nullptr, hit, s));
    EXPECT_NEAR(hit.x, 5.0f, 1e-4f);
    EXPECT_FALSE(prim.intersect({-20, 10, 15}, {1, 0, 0}, nullptr, hit, s)) << "above the top";
    // From above and slanting down, through the top face.
    ASSERT_TRUE(prim.intersect({10, -20, 50}, {0.0f, 0.6f, -0.8f}, nullptr, hit, s));
    EXPECT_NEAR(hit.y, 10.0f, 1e-4f);
    EXPECT_NEAR(hit.z, 10.0f, 1e-4f);
}

// ---------------------------------------------------------------- lights

TEST_F(Scene, TheLightSitsAboveItsRectangleOffsetBySignedSquares)
{
    AM_ViewLight lamp(viewMan.get(), {20, 10, 40, 20});
    lamp.x = -3.0f;
    lamp.y = 2.0f;
    lamp.z = -4.0f;
    const Vec3 p = lamp.position();
    EXPECT_EQ(p.x, 40.0f - 9.0f) << "9 left of the centre";
    EXPECT_EQ(p.y, 20.0f + 4.0f);
    EXPECT_EQ(p.z, -16.0f);
    lamp.softness = 2.0f;
    lamp.prepare();
    EXPECT_EQ(lamp.getSpecularSharpness(), 0.25f);
    EXPECT_EQ(lamp.getLightColour().r, 1.0f) << "an empty slot is white";
}

TEST_F(Scene, HardSoftAndSampledTests)
{
    AM_ViewLight lamp(viewMan.get(), {0, 0, 0, 0});
    lamp.z = 10.0f; // (0, 0, 100)
    AM_ViewPrimitive shaded(viewMan.get(), {-50, -50, 100, 100});
    AM_ViewPrimitive occluder(viewMan.get(), {-5, -5, 10, 10}); // r 5 at (0, 0, 50)
    occluder.baseShape = 0;
    occluder.extrusion = 50.0f;
    occluder.prepare();
    AM_AGG_Context c(8, 8);
    c.addPrimitive(&shaded);
    c.addPrimitive(&occluder);
    Vec3 l;
    float intensity = -1.0f;
    const Vec3 below{0, 0, 0};
    const Vec3 aside{40, 0, 0};
    struct Case
    {
        float size;
        float brightness;
        Vec3 point;
        bool lit;
        float intensity;
    };
    const Case cases[] = {
        {1.0f, 2.0f, aside, true, 2.0f},   // hard, clear
        {1.0f, 2.0f, below, false, -1.0f}, // hard, behind the ball
        {1.0f, 0.0f, aside, true, 0.0f},   // hard: true with nothing
        {1.01f, 2.0f, aside, true, 2.0f},  // soft: v clamped to 1
        {1.01f, 0.0f, aside, false, 0.0f}, // soft with no brightness
        {2.0f, 2.0f, below, false, 0.0f},  // soft, deep inside: v = -1
    };
    for (const Case& row : cases)
    {
        lamp.size = row.size;
        lamp.brightness = row.brightness;
        intensity = -1.0f;
        EXPECT_EQ(lamp.illuminate(&c, &shaded, row.point, l, intensity), row.lit)
            << row.size << " " << row.brightness << " " << row.point.x;
        if (row.lit || row.size != 1.0f)
        {
            EXPECT_NEAR(intensity, row.intensity, 1e-4f) << row.size << " " << row.point.x;
        }
    }
    // Without an occluder a large light dims: v = 1000 / 100^2.
    AM_AGG_Context open(8, 8);
    open.addPrimitive(&shaded);
    lamp.size = 100.0f;
    lamp.brightness = 2.0f;
    ASSERT_TRUE(lamp.illuminate(&open, &shaded, aside, l, intensity));
    EXPECT_NEAR(intensity, 1.1f, 1e-5f);
    // The direction runs from the light to the point.
    lamp.size = 1.0f;
    lamp.brightness = 1.0f;
    ASSERT_TRUE(lamp.illuminate(&c, &shaded, {0, 0, 90}, l, intensity));
    EXPECT_NEAR(l.z, -1.0f, 1e-6f);
    // A primitive never shadows itself: the ball's top is lit.
    EXPECT_TRUE(lamp.illuminate(&c, &occluder, {0, 0, 55}, l, intensity));
    // Sampled: four samples 1 x 1 around the light; the ball hides them all
    // from the point right below, none from the point aside.
    EXPECT_FALSE(lamp.illuminateSampled(&c, &shaded, below, l, intensity));
    ASSERT_TRUE(lamp.illuminateSampled(&c, &shaded, aside, l, intensity));
    EXPECT_NEAR(intensity, 1.0f, 1e-6f);
    lamp.brightness = 0.0f;
    EXPECT_FALSE(lamp.illuminateSampled(&c, &shaded, aside, l, intensity));
}

// ------------------------------------------------------ the skin round trip

TEST_F(Scene, ValuesEqualToTheDescriptorDefaultSurviveASkinRoundTrip)
{
    struct Case
    {
        const char* property;
        const char* value;
    };
    const Case cases[] = {{"specular", "50"},        {"ambient", "0.8"},
                          {"baseShape", "0"},        {"capStyle", "0"},
                          {"radius", "1"},           {"bevel", "0.1"},
                          {"parent bounds", "YES"},  {"anisotropy_density", "1"},
                          {"anisotropy_height", "1"}};
    const AM_Rect rect{0, 0, 128, 32};
    for (const Case& row : cases)
    {
        AM_ViewControl* written = viewMan->createControl("ViewPrimitive", &rect);
        written->setProperty(row.property, 0, row.value);
        std::string script;
        written->outputProperties(&script);
        const std::string line = std::string("name='") + row.property + "'";
        ASSERT_NE(script.find(line), std::string::npos) << row.property << "\n" << script;
        AM_ViewControl* read = viewMan->createControl("ViewPrimitive", &rect);
        const size_t valueAt = script.find("value='", script.find(line)) + 7;
        read->setProperty(row.property, 0,
                          script.substr(valueAt, script.find('\'', valueAt) - valueAt).c_str());
        std::string again;
        read->outputProperties(&again);
        const size_t againAt = again.find("value='", again.find(line)) + 7;
        ASSERT_NE(again.find(line), std::string::npos) << row.property;
        EXPECT_EQ(again.substr(againAt, again.find('\'', againAt) - againAt),
                  script.substr(valueAt, script.find('\'', valueAt) - valueAt))
            << row.property;
        delete written;
        delete read;
    }
}

} // namespace
