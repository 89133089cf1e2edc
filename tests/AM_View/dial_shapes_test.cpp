// Dial and star shapes: the hexagonal outline, the pointer triangle, the
// ticks, the arc's colours and angles, the star's outline, and a screenshot
// of all eight kinds.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_GraphicFactory.h"
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/AM_ShapeDials.h"
#include "AM_View/AM_ShapePanels.h"
#include "AM_View/AM_ShapeStar.h"
#include "AM_View/AM_ViewMan.h"
#include "ShapeTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using qxr_test::ShapeRecorder;

// The shapes take their angles in degrees; the expected points need this to turn them into the
// radians that std::sin, std::cos and std::tan take.
constexpr float kPi = 3.14159265f;

// The tolerance absorbs float rounding in the trigonometry. A failure is reported at the lines in
// here and not at the caller's, so the text in what is what tells the points apart.
void expectPoint(const AM_Point& p, float x, float y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-3) << what;
    EXPECT_NEAR(p.y, y, 1e-3) << what;
}

TEST(DialShapes, AHexagonalRectOfZeroTracesItsRectangle)
{
    AM_ShapeHexaRect hexa(nullptr, 0);
    AM_Point p[10];
    // The rectangle is x, y, width, height, so it reaches to 110, 40. Each of the four edges gives
    // its start and its end, which is why corners come twice when nothing is slanted.
    ASSERT_EQ(hexa.buildOutline(p, {10, 20, 100, 20}, 0.0f, 0.0f, 10), 8);
    const AM_Point corners[] = {{10, 20},  {110, 20}, {110, 20}, {110, 40},
                                {110, 40}, {10, 40},  {10, 40},  {10, 20}};
    for (int i = 0; i < 8; ++i)
        expectPoint(p[i], corners[i].x, corners[i].y, "corner");
    // One more point than the returned count is written, a copy of the first that closes the
    // outline. The buffer must have room for it. With too little room the answer is 0 and not a
    // shortened outline.
    EXPECT_EQ(p[8], p[0]);
    EXPECT_EQ(hexa.buildOutline(p, {10, 20, 100, 20}, 0.0f, 0.0f, 9), 0);
}

TEST(DialShapes, SlantedSidesThatMeetInsideGiveSixPoints)
{
    AM_ShapeHexaRect hexa(nullptr, 0);
    hexa.hexOut = 50.0f; // d = 50 on a 100 × 20 rectangle
    AM_Point p[10];
    ASSERT_EQ(hexa.buildOutline(p, {0, 0, 100, 20}, 0.0f, 0.0f, 10), 6);
    // The sides lean 30 degrees from the vertical. Over half the height, 10, that is 10 × tan 30°
    // = 5.77, so the left vertex lies at 50 − 5.77 = 44.23 and the right one, mirrored, at 55.77.
    const float meet = 50.0f - 10.0f * std::tan(30.0f * kPi / 180.0f);
    expectPoint(p[5], meet, 10.0f, "left vertex");
    expectPoint(p[2], 100.0f + (0.0f - meet), 10.0f, "right vertex");
    EXPECT_EQ(p[6], p[0]);
    qxr_test::LogCapture log;
    ShapeRecorder context(110, 30);
    AM_Colour fill(nullptr, "F", 0xFFFFFFFFu);
    hexa.setColour(0, &fill);
    hexa.paint(&context, {0, 0, 100, 20}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    EXPECT_TRUE(log.contains("painting AM_ShapeHexaRect: 0.00 0.00 100.00 20.00"));
    ASSERT_EQ(context.fills.size(), 1u);
    // Six and not seven: the closing copy of the first point is not passed on to the fill.
    EXPECT_EQ(context.fills[0].points.size(), 6u);
}

TEST(DialShapes, TheTrianglePointsAtTheValuesAngle)
{
    AM_ShapeRotateTri tri(nullptr, 0);
    AM_Point p[4];
    const AM_Rect r{0, 0, 100, 100};
    // Angles count clockwise from straight up and y grows downwards, hence plus sine for x and
    // minus cosine for y. At value 0 the tip is at 50 − 17.5 = 32.5 and 50 + 30.31 = 80.31.
    ASSERT_EQ(tri.buildOutline(p, r, 0.0f, 0.0f, 4), 3);
    // −150 degrees: down and to the left of the centre, on the outer radius.
    expectPoint(p[1], 50.0f + 35.0f * std::sin(-150.0f * kPi / 180.0f),
                50.0f - 35.0f * std::cos(-150.0f * kPi / 180.0f), "tip at 0");
    // The extra point repeats the last corner here, where the hexagon repeats its first. It still
    // counts towards the room needed, so a limit of 3 gives 0 below.
    EXPECT_EQ(p[3], p[2]);
    tri.buildOutline(p, r, 1.0f, 0.0f, 4);
    expectPoint(p[1], 50.0f + 35.0f * std::sin(150.0f * kPi / 180.0f),
                50.0f - 35.0f * std::cos(150.0f * kPi / 180.0f), "tip at 1");
    // The base sits on the inner radius (for this arrow angle, near it).
    const float baseDistance =
        std::hypot((p[0].x + p[2].x) / 2.0f - 50.0f, (p[0].y + p[2].y) / 2.0f - 50.0f);
    EXPECT_LT(baseDistance, 35.0f);
    EXPECT_EQ(tri.buildOutline(p, r, 1.0f, 0.0f, 3), 0);
}

TEST(DialShapes, TicksRunFromMinToMaxWithDivisionsBetween)
{
    AM_ShapeTickRing ring(nullptr, 0);
    ring.numDivs = 1.0f;
    std::vector<AM_ShapeTickRing::Tick> ticks;
    ring.forEachTick({0, 0, 100, 100},
                     [&](const AM_ShapeTickRing::Tick& t) { ticks.push_back(t); });
    // Five main ticks with one division in each gap make 5 + 4 = 9. They share the 300 degrees
    // from −150 to 150 in eight steps of 37.5, and the even ones are the main ticks.
    ASSERT_EQ(ticks.size(), 9u);
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        EXPECT_FLOAT_EQ(ticks[i].angle, -150.0f + 37.5f * static_cast<float>(i));
        EXPECT_EQ(ticks[i].main, i % 2 == 0);
    }
    EXPECT_FLOAT_EQ(ticks[0].outer, 35.0f);
    EXPECT_FLOAT_EQ(ticks[1].outer, 0.0f); // divLen 0
    EXPECT_FLOAT_EQ(ticks[0].inner, 25.0f);
    EXPECT_FLOAT_EQ(ticks[0].width, 1.0f);
    // A division is a hundredth as wide as a main tick: 50 × 2/100 = 1 for the main tick, then
    // 1/100 of that, 0.01.
    EXPECT_FLOAT_EQ(ticks[1].width, 50.0f * 1.0f / 100.0f * 2.0f / 100.0f);

    AM_Colour gradient(nullptr, "G", 0x000000FFu);
    gradient.addElement(new AM_Colour(nullptr, "E", 0xFFFFFFFFu));
    // The gradient's own black is its start; the added white is element 1 and has to be moved to
    // location 1 to become the end.
    gradient.getElement(1)->setLocation(1.0f);
    ring.setColour(0, &gradient);
    ring.divLen = 50.0f;
    ShapeRecorder context(100, 100);
    ring.paint(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(context.fills.size(), 9u);
    // The gradient runs along the ring.
    EXPECT_FLOAT_EQ(context.fills[0].rgba[0], 0.0f);
    // Tick i takes the colour at i/8 of the gradient, so the fifth of nine is exactly half way.
    EXPECT_FLOAT_EQ(context.fills[4].rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(context.fills[8].rgba[0], 1.0f);
}

TEST(DialShapes, DotTicksAreRegularPolygons)
{
    AM_Point p[50];
    // The last argument picks the form and with it the meaning of the others. For a dot (1) the
    // fourth is its radius and the fifth its distance from the centre; for a bar (0) they are the
    // outer and inner ends, and the sixth is the width. Angle 0 points up, so this dot sits at 0,
    // −10.
    ASSERT_EQ(tickPoints(p, {0, 0}, 0.0f, 1.0f, 10.0f, 0.0f, 1), 5);
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(std::hypot(p[j].x - 0.0f, p[j].y + 10.0f), 1.0f, 1e-5);
    // The counts fit two points per unit of radius, held between 5 and 30: radius 1 would give 2
    // and gets 5, radius 20 would give 40 and gets 30, radius 7 gets 14. A form of 2 gives no
    // points.
    EXPECT_EQ(tickPoints(p, {0, 0}, 0.0f, 20.0f, 10.0f, 0.0f, 1), 30);
    EXPECT_EQ(tickPoints(p, {0, 0}, 0.0f, 7.0f, 10.0f, 0.0f, 1), 14);
    EXPECT_EQ(tickPoints(p, {0, 0}, 0.0f, 7.0f, 10.0f, 0.0f, 2), 0);
    ASSERT_EQ(tickPoints(p, {0, 0}, 90.0f, 10.0f, 5.0f, 2.0f, 0), 4);
    // A bar pointing right (90 degrees) from 5 to 10, 2 wide.
    expectPoint(p[0], 5.0f, 1.0f, "inner +");
    // Points 0 and 2 are opposite corners of the bar, half its width of 2 to either side of its
    // axis.
    expectPoint(p[2], 10.0f, -1.0f, "outer −");
}

TEST(DialShapes, TheArcBlendsItsValueStops)
{
    AM_Colour red(nullptr, "R", 0xFF0000FFu);
    AM_Colour blue(nullptr, "B", 0x0000FF80u);
    AM_ShapeCirc circ(nullptr, 0);
    circ.setColour(0, &red);
    circ.setColour(1, &blue);
    ShapeRecorder context(100, 100);
    // At value 0.25 the arc is half way between colours 0 and 1, alpha included: (1 + 0.502) / 2 =
    // 0.751.
    circ.paint(&context, {0, 0, 100, 100}, 0.25f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(context.arcs.size(), 1u);
    EXPECT_FLOAT_EQ(context.arcs[0].rgba[0], 0.5f);
    EXPECT_FLOAT_EQ(context.arcs[0].rgba[2], 0.5f);
    EXPECT_FLOAT_EQ(context.arcs[0].rgba[3], (1.0f + 128.0f / 255.0f) / 2.0f);
    // An unset stop drops out of the blend instead of counting as black or transparent. The
    // paint's alpha then multiplies the colour's own: 0.5 × 0.502 = 0.251.
    circ.setColour(0, nullptr);
    // The checks read arcs[0], so the recorder is emptied before the next paint; otherwise they
    // would look at the arc of the earlier one.
    context.forget();
    circ.paint(&context, {0, 0, 100, 100}, 0.25f, 0.0f, 0.5f, nullptr, nullptr);
    EXPECT_FLOAT_EQ(context.arcs[0].rgba[2], 1.0f); // colour 1 alone
    EXPECT_FLOAT_EQ(context.arcs[0].rgba[3], 0.5f * 128.0f / 255.0f);
    // Without any stop colour: opaque black whatever the alpha.
    AM_ShapeCirc bare(nullptr, 0);
    context.forget();
    bare.paint(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 0.3f, nullptr, nullptr);
    ASSERT_EQ(context.arcs.size(), 1u);
    EXPECT_FLOAT_EQ(context.arcs[0].rgba[3], 1.0f);
    EXPECT_FLOAT_EQ(context.arcs[0].start, -135.0f);
    EXPECT_FLOAT_EQ(context.arcs[0].end, -134.0f); // a sliver at value 0
    EXPECT_FLOAT_EQ(context.arcs[0].inner, 40.0f);
    context.forget();
    bare.paint(&context, {0, 0, 100, 100}, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    // The full arc runs from −135 to 135 degrees, a narrower sweep than the 300 degrees of the
    // triangle and the ticks.
    EXPECT_FLOAT_EQ(context.arcs[0].end - context.arcs[0].start, 270.0f);
    EXPECT_TRUE(context.lines.empty()); // no pointer without colour 3
    context.forget();
    // Alpha 0 draws no arc at all, even for the shape that stayed opaque at 0.3.
    bare.paint(&context, {0, 0, 100, 100}, 1.0f, 0.0f, 0.0f, nullptr, nullptr);
    EXPECT_TRUE(context.arcs.empty());
    // The pointer at the arc's end, one unit wide.
    bare.setColour(3, &red);
    bare.paint(&context, {0, 0, 100, 100}, 1.0f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(context.lines.size(), 1u);
    EXPECT_FLOAT_EQ(context.lines[0].width, 1.0f);
    // The pointer's second point is its outer end, at radius 45 and 135 degrees: 50 + 31.82 =
    // 81.82 in both x and y.
    expectPoint(context.lines[0].points[1], 50.0f + 45.0f * std::sin(135.0f * kPi / 180.0f),
                50.0f - 45.0f * std::cos(135.0f * kPi / 180.0f), "pointer end");
}

TEST(StarShapes, FiveSharpCornersMakeAPentagon)
{
    AM_ShapeStar star(nullptr, 0);
    star.minAngle = 30.0f;
    AM_Point p[AM_ShapeStar::kMaxPoints];
    ASSERT_EQ(star.buildOutline(p, {0, 0, 100, 100}, 0.0f, 0.0f, 600), 5);
    for (int i = 0; i < 5; ++i)
    {
        // Unlike the dials, the star measures angles from the right, with cosine for x and sine
        // for y. The first corner, at 30 degrees, is 93.30, 75, and the others follow every 360 /
        // 5 = 72 degrees.
        const float a = (30.0f + 72.0f * static_cast<float>(i)) * kPi / 180.0f;
        expectPoint(p[i], 50.0f + 50.0f * std::cos(a), 50.0f + 50.0f * std::sin(a), "corner");
    }
}

TEST(StarShapes, RoundedAndBowedCornersAddTheirPoints)
{
    AM_ShapeStar star(nullptr, 0);
    star.numEdges = 6.0f;
    star.cornerRadius = 20.0f; // cr = 10 on a radius of 50: 10 points a corner
    AM_Point p[AM_ShapeStar::kMaxPoints];
    EXPECT_EQ(star.buildOutline(p, {0, 0, 100, 100}, 0.0f, 0.0f, 600), 60);
    star.edgeBow = 10.0f;
    // The bow adds ten points for each edge to the ten of each corner: 6 × (10 + 10) = 120.
    EXPECT_EQ(star.buildOutline(p, {0, 0, 100, 100}, 0.0f, 0.0f, 600), 120);
    for (int i = 0; i < 120; ++i)
    {
        // Not-a-number fails this check; the distance below then catches finite points thrown far
        // out, with some slack over the star's radius of 50.
        EXPECT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y)) << i;
        EXPECT_LT(std::hypot(p[i].x - 50.0f, p[i].y - 50.0f), 60.0f) << i;
    }
    // The room must exceed the count: 120 points do not fit a limit of 120.
    EXPECT_EQ(star.buildOutline(p, {0, 0, 100, 100}, 0.0f, 0.0f, 120), 0); // does not fit
    EXPECT_EQ(star.buildOutline(p, {0, 0, 100, 100}, 0.0f, 0.0f, 5), 0);   // more edges
    // The most the ranges allow fits the buffer.
    star.numEdges = 23.0f;
    star.cornerRadius = 50.0f;
    star.edgeBow = 100.0f;
    // Twenty points for a corner and its edge, as with the milder settings above, so the count
    // grows with the edges only: 460, below the 600 given.
    EXPECT_EQ(star.buildOutline(p, {0, 0, 100, 100}, 0.0f, 0.0f, 600), 23 * 20);
}

TEST(StarShapes, TheOutlineKeepsItsColourAtAnyAlpha)
{
    AM_Colour fill(nullptr, "F", 0xFF8000FFu);
    AM_Colour edge(nullptr, "E", 0xFFFFFFFFu);
    AM_ShapeStar star(nullptr, 0);
    star.setColour(0, &fill);
    star.setColour(1, &edge);
    star.outlineWidth = 2.0f;
    ShapeRecorder context(100, 100);
    star.paint(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 0.5f, nullptr, nullptr);
    ASSERT_GE(context.fills.size(), 1u);
    EXPECT_FLOAT_EQ(context.fills[0].rgba[3], 0.5f);
    ASSERT_EQ(context.lines.size(), 1u);
    // The line is drawn with the colour object itself, compared by address, so the paint's alpha
    // of 0.5 reaches the fill but not the outline.
    EXPECT_EQ(context.lines[0].paint, &edge);
    EXPECT_TRUE(context.lines[0].closed);
    // The star puts the context's own colour back when done; left on edge, the context would go on
    // using a colour of this shape for later drawing.
    EXPECT_EQ(context.getPaint(), &context.getOwnColour());
}

TEST(VectorShapes, ScreenshotOfEveryKind)
{
    AM_ViewMan viewMan;
    const uint32_t words[] = {0x3060A0FFu, 0xE0E0E0FFu, 0x202020C0u, 0x101010FFu,
                              0x20C080FFu, 0xF0A020FFu, 0xE04040FFu, 0xFFFFFFFFu};
    std::vector<AM_Colour*> colours;
    for (uint32_t w : words)
    {
        colours.push_back(new AM_Colour(&viewMan, nullptr, w));
        viewMan.addColour(colours.back());
    }
    const char* types[] = {"hexarect", "rotate tri",   "tick ring",  "star shape",
                           "circ",     "rounded rect", "lolli rect", "captioned rect"};
    // The sheet has a column of 70 for each kind and a row of 70 for each of three values, 560 by
    // 210 in all.
    AM_AGG_Context sheet(8 * 70, 3 * 70);
    sheet.setColour(0x303038FFu);
    sheet.fillRect({0, 0, 8 * 70, 3 * 70});
    for (int k = 0; k < 8; ++k)
    {
        // The shape is destroyed at the end of each round, before viewMan, which it was created
        // with. The static_cast relies on every name in the list making an AM_Shape.
        std::unique_ptr<AM_Shape> shape(
            static_cast<AM_Shape*>(AM_createGraphic(types[k], &viewMan, 0)));
        // Each kind starts one colour further on and wraps round: kind 7 takes colour 7 for slot 0
        // and colour 0 for slot 1.
        for (int i = 0; i < shape->numColours(); ++i)
            shape->setColour(i, colours[static_cast<size_t>((k + i) % 8)]);
        // Each cast succeeds only for its own kind, so the settings below touch one column each.
        // They come after the loop above because the ring replaces its colour 0.
        if (auto* ring = dynamic_cast<AM_ShapeTickRing*>(shape.get()))
        {
            ring->numDivs = 2.0f;
            ring->divLen = 60.0f;
            ring->tickWidth = 8.0f;
            ring->divWidth = 60.0f;
            ring->setColour(0, colours[5]);
        }
        if (auto* circ = dynamic_cast<AM_ShapeCirc*>(shape.get()))
        {
            circ->RI0 = circ->RI1 = 0.3f;
            circ->RO1 = 0.48f;
        }
        if (auto* tri = dynamic_cast<AM_ShapeRotateTri*>(shape.get()))
            tri->innerRadius = 0.0f;
        if (auto* star = dynamic_cast<AM_ShapeStar*>(shape.get()))
        {
            star->cornerRadius = 15.0f;
            star->edgeBow = 10.0f;
            star->maxAngle = 72.0f;
            star->outlineWidth = 1.5f;
        }
        if (auto* hexa = dynamic_cast<AM_ShapeHexaRect*>(shape.get()))
            hexa->hexOut = 20.0f;
        if (auto* lolli = dynamic_cast<AM_LolliRect*>(shape.get()))
            lolli->shadowSize = 0.6f;
        // The rows show the values 0, 0.5 and 1, the last at alpha 0.6. Each shape is 60 wide in a
        // cell of 70, leaving 5 on every side: kind 2 in row 1 starts at 145, 75.
        for (int v = 0; v < 3; ++v)
            shape->paint(&sheet,
                         {5.0f + 70.0f * static_cast<float>(k),
                          5.0f + 70.0f * static_cast<float>(v), 60.0f, 60.0f},
                         0.5f * static_cast<float>(v), 0.0f, v == 2 ? 0.6f : 1.0f, nullptr,
                         nullptr);
    }
    // Only the writing of the file is checked. No pixel is compared, so a change in how a shape
    // looks shows up only to someone who opens the picture.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/vector_shapes.png",
                                   sheet.getPixels(), sheet.getWidth(), sheet.getHeight()));
}

} // namespace
