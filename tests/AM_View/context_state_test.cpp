// The drawing context's state: buffer sizes, the clip stack and rectangle
// intersection, paints, lights and primitives, and the un-premultiply table.
#include "AM_View/AM_BlendModes.h"
#include "TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using qxr_test::LogCapture;
using qxr_test::TestContext;

TEST(ContextSize, AnEmptySizeAllocatesNothing)
{
    TestContext context;
    context.setSize(0, 0);
    EXPECT_EQ(context.getPixels(), nullptr);
    // Clearing without a buffer must do nothing.
    context.clear();
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 0, 0}));
    // One negative side makes the whole size empty, and the width then reads 0 instead of -5.
    context.setSize(-5, 10);
    EXPECT_EQ(context.getPixels(), nullptr);
    EXPECT_EQ(context.getWidth(), 0);
}

TEST(ContextSize, ABufferIsKeptWhileTheSizeFitsWhatTheLastSizeAccountsFor)
{
    TestContext context(100, 100);
    uint8_t* const first = context.getPixels();
    ASSERT_NE(first, nullptr);
    first[0] = 77;
    // The buffer for 10,000 pixels stays, but from now on the context accounts for only 100. A
    // later size is measured against those 100, not against the memory really held.
    context.setSize(10, 10);
    EXPECT_EQ(context.getPixels(), first);
    EXPECT_EQ(first[0], 77); // kept and not cleared
    // The stride counts pixels, not bytes, and follows the new width even though the buffer is the
    // old one.
    EXPECT_EQ(context.getStride(), 10);
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 10, 10}));
    // 2,500 pixels exceed the 100 that 10 × 10 accounts for.
    context.setSize(50, 50);
    ASSERT_NE(context.getPixels(), nullptr);
    // Unlike a buffer that is kept, a new one starts with all bytes zero.
    for (int i = 0; i < 50 * 50 * 4; ++i)
        ASSERT_EQ(context.getPixels()[i], 0) << i;
    context.fill(0xFFFFFFFF);
    context.clear();
    EXPECT_EQ(context.at(49, 49), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ContextClip, IntersectionKeepsThePositionWithoutOverlap)
{
    struct Case
    {
        AM_Rect a, b, expected;
    };
    // Without overlap the rectangle keeps its own position and gets size 0, as in the first and
    // last cases. Touching edges still count as overlap: in the second case x becomes 10 with a
    // width of 10 - 10 = 0, while the height stays 5.
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{2, 3, 10, 10}, {0, 0, 100, 100}, {2, 3, 10, 10}},
        {{4, 4, 2, 2}, {0, 0, 3, 3}, {4, 4, 0, 0}},
    };
    for (const Case& c : cases)
    {
        AM_Rect r = c.a;
        r.intersect(c.b);
        EXPECT_EQ(r, c.expected) << c.b.x << "," << c.b.y;
    }
}

TEST(ContextClip, PushAndPopRestoreTheClipAndPopAtDepthZeroGivesTheBase)
{
    TestContext context(40, 40);
    // The clip before the push, which the pop has to bring back after the intersection has
    // narrowed it.
    const AM_Rect base = context.getClipRect();
    context.pushClip();
    EXPECT_EQ(context.getClipDepth(), 1);
    context.intersectClipRect({5, 5, 10, 10});
    EXPECT_EQ(context.getClipRect(), (AM_Rect{5, 5, 10, 10}));
    context.popClip();
    EXPECT_EQ(context.getClipRect(), base);
    EXPECT_EQ(context.getClipDepth(), 0);

    context.setClipRect({1, 2, 3, 4});
    context.popClip(); // at depth 0: the base entry, all zero until a paint begins
    EXPECT_EQ(context.getClipRect(), (AM_Rect{0, 0, 0, 0}));
    EXPECT_EQ(context.getClipDepth(), 0);
}

TEST(ContextClip, PushesBeyondSevenAreIgnoredAndTheirPopsStayBalanced)
{
    TestContext context(40, 40);
    std::vector<AM_Rect> saved;
    for (int i = 0; i < 7; ++i)
    {
        // Each level gets a different x, so a pop that restored the wrong level would be noticed.
        context.setClipRect({float(i), 0, 10, 10});
        saved.push_back(context.getClipRect());
        context.pushClip();
    }
    EXPECT_EQ(context.getClipDepth(), 7);
    {
        LogCapture log;
        context.pushClip();
        context.pushClip();
        EXPECT_TRUE(log.contains("ERROR: AM_Context::pushClip beyond 7 saved clips ignored"));
    }
    context.setClipRect({30, 30, 1, 1});
    // Ignored pushes are still counted. The first two pops only use up that count and leave the
    // clip as it is, so callers can pair each push with a pop without knowing the depth. Without
    // the count these pops would already restore levels 6 and 5.
    context.popClip(); // the two ignored pushes
    context.popClip();
    EXPECT_EQ(context.getClipRect(), (AM_Rect{30, 30, 1, 1}));
    for (int i = 6; i >= 0; --i)
    {
        context.popClip();
        EXPECT_EQ(context.getClipRect(), saved[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(context.getClipDepth(), 0);
}

TEST(ContextPaint, ColourWordsAreRedGreenBlueAlphaFromTheHighByte)
{
    TestContext context;
    EXPECT_EQ(context.getPaint(), nullptr);
    // The bytes 80, FF, 00, 00 are red, green, blue and alpha in that order, so this is a colour
    // with alpha 0, not a half-transparent red.
    context.setColour(0x80FF0000u);
    const AM_Colour& own = context.getOwnColour();
    EXPECT_FLOAT_EQ(own.red, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(own.green, 1.0f);
    EXPECT_FLOAT_EQ(own.blue, 0.0f);
    EXPECT_FLOAT_EQ(own.alpha, 0.0f);
    // Setting a colour also makes the context's own colour the paint, which was null before.
    EXPECT_EQ(context.getPaint(), &own);
}

TEST(ContextPaint, NullPaintsAreOpaqueBlackAndAGradientIsItsOwnPaint)
{
    TestContext context;
    context.setColour(1.0f, 1.0f, 1.0f, 0.5f);
    context.setPaint(nullptr);
    // A reference to the context's colour, so each later check reads what the latest call left
    // there.
    const AM_Colour& own = context.getOwnColour();
    EXPECT_EQ(own.getRGBA(), 0x000000FFu);
    // The colour is changed again first, as otherwise the black left by setPaint would let the
    // next check pass by itself.
    context.setColour(1.0f, 1.0f, 1.0f, 0.5f);
    context.setColourFlat(nullptr, 0.3f);
    EXPECT_EQ(own.getRGBA(), 0x000000FFu);

    AM_Colour gradient(nullptr, "G", 0xFF0000FFu);
    gradient.addElement(new AM_Colour(nullptr, "E", 0x0000FFFFu));
    // The added element is reached at index 1, not 0. At location 1 it forms the end of the
    // gradient.
    gradient.getElement(1)->setLocation(1.0f);
    context.setPaint(&gradient);
    EXPECT_EQ(context.getPaint(), &gradient);
    // A gradient stays the paint itself, while the own colour takes the gradient's first colour,
    // red.
    EXPECT_EQ(own.getRGBA(), 0xFF0000FFu);
    // The flat form samples the gradient at the given place and paints with that single colour. At
    // 1 this is the blue of the added element.
    context.setColourFlat(&gradient, 1.0f);
    EXPECT_EQ(context.getPaint(), &own);
    EXPECT_EQ(own.getRGBA(), 0x0000FFFFu);
}

TEST(ContextPaint, BlendModeZeroKeepsTheModeAndTintsColourise)
{
    TestContext context;
    EXPECT_EQ(context.getBlendMode(), 1);
    context.setBlendMode(5);
    context.setBlendMode(0);
    EXPECT_EQ(context.getBlendMode(), 5);

    AM_Colour grey;
    grey.setRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(context.tinted(&grey)->red, 0.5f); // no tint: a copy
    AM_Colour red;
    red.setRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    context.setTint(&red);
    const AM_Colour* result = context.tinted(&grey);
    // The brightness is the length of the colour vector: for (0.5, 0.5, 0.5) it is the root of
    // 0.75, about 0.866. Red's direction (1, 0, 0) times that length gives this value.
    EXPECT_NEAR(result->red, 0.8660254f, 1e-6f); // red's direction at grey's brightness
    EXPECT_FLOAT_EQ(result->green, 0.0f);
    // The result is a separate colour, and the one passed in keeps its values.
    EXPECT_FLOAT_EQ(grey.red, 0.5f);
}

class CountingLight : public iContextLight, public iContextPrimitive
{
public:
    void prepareLighting() override { ++prepared; }
    int prepared = 0;
};

TEST(ContextLights, ExtraLightsAndPrimitivesAreIgnoredAndIndicesChecked)
{
    TestContext context;
    // The context keeps the addresses of the lights, so the vector gets its full size at once.
    // Growing it later would move the elements.
    std::vector<CountingLight> lights(33);
    for (CountingLight& light : lights)
        context.addLight(&light);
    EXPECT_EQ(context.lightCount(), 32);
    // A light is prepared once when it is accepted. The one beyond the limit of 32 is dropped
    // before that.
    EXPECT_EQ(lights[31].prepared, 1);
    EXPECT_EQ(lights[32].prepared, 0);
    EXPECT_EQ(context.light(31), &lights[31]);
    EXPECT_EQ(context.light(32), nullptr);
    EXPECT_EQ(context.light(-1), nullptr);
    context.clearLights();
    EXPECT_EQ(context.lightCount(), 0);

    // One more than the limit of 256, so the last must be refused.
    std::vector<CountingLight> primitives(257);
    for (CountingLight& primitive : primitives)
        context.addPrimitive(&primitive);
    EXPECT_EQ(context.primitiveCount(), 256);
    EXPECT_EQ(primitives[256].prepared, 0);
    EXPECT_EQ(context.primitive(256), nullptr);
    context.clearPrimitives();
    EXPECT_EQ(context.primitiveCount(), 0);
}

TEST(ContextText, TheBaseMeasuresNothingAndScalesTheFontHeight)
{
    TestContext context;
    context.setFontSize(9.5f);
    context.setScale(2.0f);
    // The height is the font size times the scale, 9.5 * 2 = 19.
    EXPECT_FLOAT_EQ(context.fontPixelHeight(), 19.0f);
    EXPECT_FLOAT_EQ(context.textWidth(std::string("abc")), 0.0f);
    EXPECT_STREQ(context.getName(), "Context");
}

TEST(UnpremultiplyTable, RunsAndEntriesFollowTheirFormula)
{
    const AM_UnpremultiplyTable& t = unpremultiplyTable;
    EXPECT_EQ(t.runStart[0], 0);
    EXPECT_EQ(t.runStart[1], 1);
    EXPECT_EQ(t.runStart[2], 3);
    EXPECT_EQ(t.runStart[3], 6);
    // The run for alpha a has a + 1 entries, for colours 0 to a, and so starts at a * (a + 1) / 2.
    // For 255 that is 255 * 256 / 2 = 32,640.
    EXPECT_EQ(t.runStart[255], 32640);
    struct Case
    {
        int a, c, straight;
    };
    // An entry is c * 255 / a, rounded to the nearest with halves going down: 64 * 255 / 128 =
    // 127.5 gives 127. A colour above its alpha reads on into the following runs: for (10, 20) the
    // index is 55 + 20 = 75, which is entry 9 of run 11, and 9 * 255 / 11 = 208.6 gives 209.
    const Case cases[] = {{128, 64, 127}, {2, 1, 127},     {3, 1, 85},
                          {3, 2, 170},    {10, 20, 209},   {0, 5, 255},
                          {0, 0, 0},      {255, 200, 200}, {255, 255, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(t.straight(static_cast<uint8_t>(c.a), static_cast<uint8_t>(c.c)), c.straight)
            << c.a << " " << c.c;
    // Starts at 1 because alpha 0 has a single entry, 0, so colour equal to alpha does not give
    // 255 there.
    for (int a = 1; a < 256; ++a)
    {
        EXPECT_EQ(t.straight(static_cast<uint8_t>(a), static_cast<uint8_t>(a)), 255) << a;
        EXPECT_EQ(t.straight(static_cast<uint8_t>(a), 0), 0) << a;
    }
}

} // namespace
