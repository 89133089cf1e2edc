// Vector shapes: the eight kinds, their parameters and status texts, their
// script lines written and read back (hostile ones among them), the rounded
// outline and the panel shapes' painting.
#include "AM_View/AM_GraphicFactory.h"
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/AM_ShapeDials.h"
#include "AM_View/AM_ShapePanels.h"
#include "AM_View/AM_ShapeStar.h"
#include "AM_View/AM_ViewControl.h"
#include "GraphicsTestSupport.h"
#include "ShapeTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ShapeRecorder;

// The static_cast is right only for a type name whose graphic is an AM_Shape, as the eight kinds
// here are. A null result stays null through the cast, so a test can check it. The unique_ptr owns
// the shape; shapes that join a view manager are created with plain new instead.
std::unique_ptr<AM_Shape> make(const char* type, AM_ViewMan* viewMan = nullptr)
{
    return std::unique_ptr<AM_Shape>(static_cast<AM_Shape*>(AM_createGraphic(type, viewMan, 0)));
}

// A control of the display chain: counts the redraw requests that reach the
// controls and notes the value-display record announced to it.
class ControlsListener : public AM_ViewControl
{
public:
    // Joins the view manager's controls, which own it from then on.
    static ControlsListener& addTo(AM_ViewMan& viewMan)
    {
        auto* listener = new ControlsListener(viewMan);
        viewMan.addControl(listener, nullptr);
        return *listener;
    }
    const char* getTypeName() const override { return "ControlsListener"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        // Both messages are only noted here and still go on to the base class below, so the
        // control handles them as it would without the counting.
        if (message == AM_GraphicMsg::kRedraw)
            ++redraws;
        // The argument of this message is the index of the value-display record, the same number
        // that getValueHint takes.
        if (message == AM_ViewMsg::kValueHint)
            hintIndex = static_cast<int>(argument);
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
    int redraws = 0;
    // Stays -1 until a record has been announced, so record 0 could be told from no message at
    // all.
    int hintIndex = -1;

private:
    // Private, so that addTo is the way to get one: the object is then on the heap, where the view
    // manager that owns it can delete it.
    explicit ControlsListener(AM_ViewMan& viewMan) : AM_ViewControl(&viewMan, {0, 0, 10, 10})
    {
        setupColoursAndGraphics(AM_ViewKind::kDisplay, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                nullptr, false);
    }
};

TEST(VectorShapes, EveryKindHasItsTypeColoursParametersAndName)
{
    struct Case
    {
        const char* type;
        int colours;
        int params;
        const char* namePrefix; // null: the graphic's "Shape %d"
    };
    // The numbers are colours, then parameters. The two kinds without a prefix of their own fall
    // back to the general name.
    const Case cases[] = {{"hexarect", 1, 1, nullptr},
                          {"rotate tri", 1, 5, nullptr},
                          {"tick ring", 1, 10, "Tick Ring "},
                          {"star shape", 2, 6, "Star Shape "},
                          {"circ", 9, 8, "Circ "},
                          {"rounded rect", 2, 2, "Rounded Rect "},
                          {"lolli rect", 4, 4, "Lolli Rect "},
                          {"captioned rect", 4, 3, "Captioned Rect "}};
    AM_ViewMan viewMan;
    for (const Case& c : cases)
    {
        auto shape = make(c.type, &viewMan);
        // Stops the test on a type the factory does not know, because the checks below would go
        // through a null pointer.
        ASSERT_NE(shape, nullptr) << c.type;
        EXPECT_STREQ(shape->getTypeName(), c.type);
        EXPECT_EQ(shape->numColours(), c.colours) << c.type;
        EXPECT_EQ(shape->numParams(), c.params) << c.type;
        EXPECT_EQ(shape->getGraphicKind(), 2);
        EXPECT_EQ(shape->getKind() & 0x400000u, 0x400000u);
        const std::string prefix = c.namePrefix ? c.namePrefix : "Shape ";
        // rfind with position 0 can only match at the very start, so a result of 0 means that the
        // name begins with the prefix.
        EXPECT_EQ(std::string(shape->getName()).rfind(prefix, 0), 0u) << shape->getName();
        if (c.namePrefix)
        {
            // Kinds with their own prefix are held to the exact name, prefix plus number. For the
            // general name only the prefix is checked.
            EXPECT_EQ(std::string(shape->getName()), prefix + std::to_string(shape->getNumber()));
        }
        // Reads all 16 slots, past the shape's own numColours too: a hexarect has one colour, yet
        // slots 1 to 15 must answer null. They are empty for the circ as well, because this view
        // manager holds none of the default colours it looks for.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(shape->getColour(i), nullptr);
    }
    // Made without a view manager. The star's six parameters have the indices 0 to 5, so 6 is the
    // first one outside; the fallback text differs by kind, "huh?" here and "none" for the
    // triangle, which also gets a negative index.
    auto star = make("star shape");
    EXPECT_STREQ(star->paramName(5), "outline");
    EXPECT_STREQ(star->paramName(6), "huh?");
    auto tri = make("rotate tri");
    EXPECT_STREQ(tri->paramName(1), "maxAngle");
    EXPECT_STREQ(tri->paramName(5), "none");
    EXPECT_STREQ(tri->paramName(-1), "none");
}

TEST(VectorShapes, TheArcTakesTheDefaultCircColours)
{
    AM_ViewMan viewMan;
    // The colours are added before the circ is constructed, since the slots are read straight
    // after construction with no further call in between.
    viewMan.addColour(new AM_Colour(&viewMan, "defaultCirc1", 0xFF0000FFu));
    viewMan.addColour(new AM_Colour(&viewMan, "defaultCirc4", 0x00FF00FFu));
    AM_ShapeCirc circ(&viewMan, 0);
    EXPECT_EQ(circ.getColour(0), viewMan.findColour("defaultCirc1"));
    // Slot i goes with the name numbered i + 1. No defaultCirc2 was added, so slot 1 stays null
    // without disturbing slot 3. Slot 9 is the first one past the nine colours.
    EXPECT_EQ(circ.getColour(1), nullptr);
    EXPECT_EQ(circ.getColour(3), viewMan.findColour("defaultCirc4"));
    EXPECT_EQ(circ.getColour(9), nullptr);
}

TEST(VectorShapes, ColourSlotsRedrawAndRefuseIndicesOutsideThem)
{
    AM_ViewMan viewMan;
    ControlsListener& controls = ControlsListener::addTo(viewMan);
    auto* colour = new AM_Colour(&viewMan, "C", 0xFF0000FFu);
    viewMan.addColour(colour);
    // A colour that the shape does not use, the counterpart for the last check: editing it must
    // not cause a redraw.
    auto* other = new AM_Colour(&viewMan, "Other", 0xFFu);
    viewMan.addColour(other);
    auto* shape = new AM_RoundRect(&viewMan, 0);
    // The shape has to belong to the view manager before its colours are set, since the redraws
    // counted below travel from the shape to the controls. The view manager owns it from here.
    viewMan.addGraphic(shape);
    LogCapture log;
    shape->setColour(1, colour);
    EXPECT_EQ(controls.redraws, 1);
    // 16 is the first index past the slots and -1 the last one before them. Both are logged and
    // dropped before any redraw is sent, so the count stays at 1.
    shape->setColour(16, colour);
    shape->setColour(-1, colour);
    EXPECT_TRUE(log.contains("outside the 16 slots ignored"));
    EXPECT_EQ(controls.redraws, 1);
    // A colour edit reaches the shapes that use it.
    shape->receiveMessage(nullptr, AM_GraphicMsg::kColourEdited, 0, colour);
    // The message carries the edited colour as its pointer, and the shape answers with a redraw
    // only if that colour sits in one of its slots: "C" is in slot 1, "Other" in none.
    EXPECT_EQ(controls.redraws, 2);
    shape->receiveMessage(nullptr, AM_GraphicMsg::kColourEdited, 0, other);
    EXPECT_EQ(controls.redraws, 2);
}

TEST(RoundRectPoints, CornersOrAClockwiseRoundedOutline)
{
    // Large enough for the longest outline asked for below, 252 points.
    AM_Point p[256];
    ASSERT_EQ(roundRectPoints(p, {10, 20, 50, 30}, 1.9f), 4);
    // Top left, bottom left, bottom right, top right: with y down this runs anticlockwise, the
    // opposite way to the rounded outline further down. Code that joins the two kinds of outline
    // or relies on their direction has to allow for that. The far corner is 10 + 50 = 60 across
    // and 20 + 30 = 50 down.
    const AM_Point corners[] = {{10, 20}, {10, 50}, {60, 50}, {60, 20}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[i], corners[i]);
    // A NaN radius must end in the plain corners too; a point count worked out from NaN would be
    // meaningless. Radius 2 is the smallest one tested that is rounded, with two points a corner.
    ASSERT_EQ(roundRectPoints(p, {0, 0, 50, 50}, std::nanf("")), 4);
    ASSERT_EQ(roundRectPoints(p, {0, 0, 50, 50}, 2.0f), 8);
    // Each corner's start and end: the outline starts at (x, y + r).
    EXPECT_NEAR(p[0].x, 0.0f, 1e-5);
    EXPECT_NEAR(p[0].y, 2.0f, 1e-5);
    EXPECT_NEAR(p[1].x, 2.0f, 1e-5);
    EXPECT_NEAR(p[1].y, 0.0f, 1e-5);
    // The second corner starts at 50 - 2 = 48 on the top edge. The last point, p[7], closes the
    // bottom left corner at y = 48, from where the outline returns up the left side to p[0].
    EXPECT_NEAR(p[2].x, 48.0f, 1e-5);
    EXPECT_NEAR(p[7].y, 48.0f, 1e-4);
    // The count grows with the radius, 2 points a corner at radius 2 and 20 at radius 20, but does
    // not follow it without limit: radius 100 gives 63 a corner, 4 × 63 = 252, which still fits
    // the buffer.
    EXPECT_EQ(roundRectPoints(p, {0, 0, 50, 50}, 100.0f), 252);
    // Clockwise on the screen: the signed area is positive with y down.
    const int n = roundRectPoints(p, {0, 0, 50, 50}, 20.0f);
    ASSERT_EQ(n, 80);
    float area = 0.0f;
    // The sum is twice the signed area. The index wraps with % n so that the side from the last
    // point back to the first is counted; only the sign matters here.
    for (int i = 0; i < n; ++i)
        area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    EXPECT_GT(area, 0.0f);
    // Each corner ends where the next side begins.
    EXPECT_NEAR(p[19].x, 20.0f, 1e-4);
    // With 20 points a corner, index 19 ends the first corner and 20 starts the second. The
    // straight top side between them runs from x = 20 to 50 - 20 = 30.
    EXPECT_NEAR(p[19].y, 0.0f, 1e-4);
    EXPECT_NEAR(p[20].x, 30.0f, 1e-4);
    EXPECT_NEAR(p[20].y, 0.0f, 1e-4);
}

TEST(ShapeParameters, DescriptorKindsStepWithinTheirRanges)
{
    AM_ViewMan viewMan;
    ControlsListener& controls = ControlsListener::addTo(viewMan);
    AM_ShapeTickRing ring(&viewMan, 0);
    ring.adjustParam(6, 3.0f); // tickWidth: step 0.1
    // Three steps of 0.1 on the default width of 2 give 2.3. The amount passed in counts steps,
    // not units.
    EXPECT_NEAR(ring.tickWidth, 2.3f, 1e-5);
    ring.adjustParam(2, 1000.0f); // numTicks up to 100
    EXPECT_FLOAT_EQ(ring.numTicks, 100.0f);
    ring.adjustParam(1, -2000.0f);
    // A large negative amount stops at the lower end of the range instead of wrapping round to
    // another angle.
    EXPECT_FLOAT_EQ(ring.maxAngle, -360.0f);
    // The ten parameters have the indices 0 to 9, so this is the first one outside the list.
    ring.adjustParam(10, 1.0f);
    EXPECT_EQ(controls.redraws, 0); // descriptor kinds send nothing
}

TEST(ShapeParameters, OwnParameterKindsReportTheirValueInTheStatusLine)
{
    AM_ViewMan viewMan;
    ControlsListener& controls = ControlsListener::addTo(viewMan);
    AM_RoundRect round(&viewMan, 0);
    // This shape lives on the stack, so it gets its host directly rather than through addGraphic,
    // which would hand it to an owner. The redraw and the hint counted below need that host.
    round.setHost(viewMan.getObjectHost());
    round.adjustParam(0, 1.0f);
    // One step of 0.01 on the default border of 0.1. The expected sum is formed in double and
    // rounded to float once.
    EXPECT_FLOAT_EQ(round.border, static_cast<float>(0.1f + 1.0 * 0.01));
    // The pointer is kept for the rest of the test: the circ, the star and the caption write into
    // this same record, so each text must be checked before the next call overwrites it.
    AM_ValueHint* record = viewMan.getValueHint(1);
    EXPECT_EQ(record->owner, &round);
    EXPECT_EQ(record->module, nullptr);
    EXPECT_EQ(record->shown, 0);
    EXPECT_STREQ(record->longName, "RRParam");
    EXPECT_STREQ(record->valueText, "border: 0.11");
    EXPECT_EQ(controls.hintIndex, 1);
    EXPECT_EQ(controls.redraws, 1);
    round.adjustParam(1, -500.0f);
    EXPECT_FLOAT_EQ(round.radius, 0.0f);
    EXPECT_STREQ(record->valueText, "radius: 0.00");
    // Outside the list: nothing changes, the text stays, the rest happens.
    round.adjustParam(7, 1.0f);
    EXPECT_STREQ(record->valueText, "radius: 0.00");
    // Three adjustParam calls on this shape, three redraws: the one with index 7 counts too,
    // although it changed no value.
    EXPECT_EQ(controls.redraws, 3);

    AM_ShapeCirc circ(&viewMan, 0);
    // The limit is the current value of another field, not a constant, so the order of these calls
    // matters: RO0 is raised only after RI0 has been checked against it.
    circ.adjustParam(2, 5.0f); // RI0 may not pass RO0
    EXPECT_FLOAT_EQ(circ.RI0, circ.RO0);
    EXPECT_STREQ(record->longName, "CircParam");
    EXPECT_STREQ(record->valueText, "minRadiusInner: 0.40");
    circ.adjustParam(3, 50.0f);
    // RO0 has a fixed upper limit of 0.499, which a rise of 50 steps runs into.
    EXPECT_FLOAT_EQ(circ.RO0, 0.499f);
    circ.adjustParam(7, -50.0f); // RO1 may not go below RI1
    EXPECT_FLOAT_EQ(circ.RO1, circ.RI1);
    // The text shows the value after limiting, here that of RI1, and uses its own wording: the
    // field RO1 is reported as maxRadiusOuter.
    EXPECT_STREQ(record->valueText, "maxRadiusOuter: 0.45");
    // An amount of 0 changes nothing but still writes the status text, which makes it a way to
    // read a parameter's current value.
    circ.adjustParam(5, 0.0f);
    EXPECT_STREQ(record->valueText, "maxAngleArc: 270.00");

    AM_ShapeStar star(&viewMan, 0);
    star.adjustParam(2, 40.0f);
    EXPECT_FLOAT_EQ(star.numEdges, 23.0f);
    EXPECT_STREQ(record->valueText, "numEdges: 23.00");
    AM_CaptionRect caption(&viewMan, 0);
    caption.adjustParam(2, -20.0f);
    // The lower end of the caption's range. The upper end, 100, is met by the script lines in a
    // later test.
    EXPECT_FLOAT_EQ(caption.caption, 5.0f);
}

// Writes the shapes of the view manager and reads them into a fresh one
// that has the same colours.
std::string roundTrip(AM_ViewMan& source, AM_ViewMan& target)
{
    std::string skin;
    source.writeGraphics(skin);
    // The colours have to be in the target before the lines are read, because a shape's line
    // refers to its colour by name alone. findColour(nullptr) gives the first colour of the list,
    // and the cast of the null after the last one ends the loop. The target gets copies of its
    // own, so neither view manager holds a colour of the other.
    for (AM_Colour* c = source.findColour(nullptr); c; c = dynamic_cast<AM_Colour*>(c->getNext()))
        target.addColour(new AM_Colour(&target, c->getName(), c->getRGBA()));
    qxr_test::readGraphicLines(target, skin);
    return skin;
}

TEST(ShapeLines, OwnFieldsAreAlwaysWrittenWithTwoDecimals)
{
    AM_ViewMan viewMan;
    auto* colour = new AM_Colour(&viewMan, "Red", 0xFF0000FFu);
    viewMan.addColour(colour);
    AM_LolliRect lolli(&viewMan, 0);
    lolli.setName("L");
    lolli.setColour(2, colour);
    std::string lines;
    lolli.writeScript(&lines);
    // One search for the joined text checks the order as well as the values: the border follows
    // colour 2 directly, so the empty slot 3 has written no line, while shadowSize appears
    // although it is still at its default.
    EXPECT_NE(lines.find("\nGR_PROPERTY graphic='L' name='colour' id='2' value='Red'"
                         "\nGR_PROPERTY graphic='L' name='border' id='0' value='0.10'"
                         "\nGR_PROPERTY graphic='L' name='radius' id='0' value='0.10'"
                         "\nGR_PROPERTY graphic='L' name='shadowSize' id='0' value='0.00'"
                         "\nGR_PROPERTY graphic='L' name='shadowAlpha' id='0' value='1.00'"),
              std::string::npos)
        << lines;
    AM_ShapeCirc circ(nullptr, 0);
    circ.setName("C");
    lines.clear();
    circ.writeScript(&lines);
    // The circ writes several values under one name, such as angles and radius, and the id tells
    // them apart. Reading back depends on these ids staying as they are.
    EXPECT_NE(lines.find("name='angles' id='3' value='270.00'"), std::string::npos);
    EXPECT_NE(lines.find("name='radius' id='1' value='0.40'"), std::string::npos);
    EXPECT_EQ(lines.find("centre"), std::string::npos);
    AM_ShapeStar star(nullptr, 0);
    lines.clear();
    star.writeScript(&lines);
    EXPECT_NE(lines.find("name='outlineWidth' id='0' value='0.00'"), std::string::npos);
    // Descriptor kinds write what differs from the defaults only.
    AM_ShapeRotateTri tri(nullptr, 0);
    lines.clear();
    tri.writeScript(&lines);
    EXPECT_EQ(lines.find("Angle"), std::string::npos) << lines;
    tri.maxAngle = -150.0f;
    // The text is appended to the earlier output without clearing it. That is harmless for this
    // check, since the search before it has shown that no angle line was there.
    tri.writeScript(&lines);
    EXPECT_NE(lines.find("name='maxAngle' id='0' value='-150.00'"), std::string::npos);
}

TEST(ShapeLines, AllEightKindsReadBackAsWritten)
{
    AM_ViewMan source;
    auto* red = new AM_Colour(&source, "Red", 0xFF0000FFu);
    auto* blue = new AM_Colour(&source, "Blue", 0x0000FFFFu);
    source.addColour(red);
    source.addColour(blue);
    const char* types[] = {"hexarect", "rotate tri",   "tick ring",  "star shape",
                           "circ",     "rounded rect", "lolli rect", "captioned rect"};
    for (const char* type : types)
    {
        AM_Shape* shape = static_cast<AM_Shape*>(AM_createGraphic(type, &source, 0));
        // The type doubles as a unique name, by which the shape is found again in the target.
        shape->setName(type);
        shape->setColour(0, red);
        // Fills the last slot as well as the first, so that both ends of the colour list make the
        // trip. A shape with a single colour keeps red, which blue would otherwise replace.
        if (shape->numColours() > 1)
            shape->setColour(shape->numColours() - 1, blue);
        // Moves even indices down and odd ones up. Going through adjustParam keeps the values
        // within their ranges, so that reading them back has nothing to limit and the two texts
        // can be equal.
        for (int i = 0; i < shape->numParams(); ++i)
            shape->adjustParam(i, i % 2 ? 3.0f : -2.0f);
        source.addGraphic(shape);
    }
    AM_ViewMan target;
    const std::string skin = roundTrip(source, target);
    std::string again;
    target.writeGraphics(again);
    // The texts are compared rather than the fields, because the lines carry two decimals and a
    // field may hold more than that.
    EXPECT_EQ(again, skin);
    for (const char* type : types)
    {
        auto* shape = dynamic_cast<AM_Shape*>(target.findGraphic(type));
        ASSERT_NE(shape, nullptr) << type;
        EXPECT_STREQ(shape->getTypeName(), type);
        EXPECT_EQ(shape->getColour(0), target.findColour("Red"));
    }
}

TEST(ShapeLines, HostileValuesAreKeptWithinTheRanges)
{
    AM_ViewMan viewMan;
    viewMan.addColour(new AM_Colour(&viewMan, "Red", 0xFF0000FFu));
    LogCapture log;
    const int taken =
        qxr_test::readGraphicLines(viewMan, "GRAPHIC name='S' path='0' type='star shape'\n"
                                            "GR_PROPERTY graphic='S' name='numEdges' id='0' "
                                            "value='100000'\n"
                                            "GR_PROPERTY graphic='S' name='colour' id='16' "
                                            "value='Red'\n"
                                            "GR_PROPERTY graphic='S' name='colour' id='-3' "
                                            "value='Red'\n"
                                            "GRAPHIC name='T' path='0' type='tick ring'\n"
                                            "GR_PROPERTY graphic='T' name='numTicks' id='0' "
                                            "value='1000000000'\n"
                                            "GR_PROPERTY graphic='T' name='numDivs' id='0' "
                                            "value='-4'\n"
                                            "GRAPHIC name='K' path='0' type='captioned rect'\n"
                                            "GR_PROPERTY graphic='K' name='caption' id='0' "
                                            "value='99999'\n"
                                            "GR_PROPERTY graphic='K' name='radius' id='0' "
                                            "value='nonsense'\n"
                                            "GRAPHIC name='C' path='0' type='circ'\n"
                                            "GR_PROPERTY graphic='C' name='radius' id='9' "
                                            "value='5'\n"
                                            "GR_PROPERTY graphic='C' name='angles' id='1' "
                                            "value='-5000'\n");
    // Four lines for S and three each for T, K and C make 13. A line whose value is limited or
    // whose id is ignored still counts as taken; it does not stop the reading of those after it.
    EXPECT_EQ(taken, 13);
    auto* star = static_cast<AM_ShapeStar*>(viewMan.findGraphic("S"));
    EXPECT_FLOAT_EQ(star->numEdges, 23.0f);
    EXPECT_EQ(star->getColour(0), nullptr);
    EXPECT_TRUE(log.contains("colour id 16 outside the 16 slots ignored"));
    EXPECT_TRUE(log.contains("colour id -3 outside the 16 slots ignored"));
    auto* ring = static_cast<AM_ShapeTickRing*>(viewMan.findGraphic("T"));
    EXPECT_FLOAT_EQ(ring->numTicks, 100.0f);
    // A count below zero becomes 0, so a loop over the divisions has nothing to do.
    EXPECT_FLOAT_EQ(ring->numDivs, 0.0f);
    auto* caption = static_cast<AM_CaptionRect*>(viewMan.findGraphic("K"));
    EXPECT_FLOAT_EQ(caption->caption, 100.0f);
    // Text that is no number reads as 0, which replaces the default; it does not leave the field
    // as it was.
    EXPECT_FLOAT_EQ(caption->radius, 0.0f);
    auto* circ = static_cast<AM_ShapeCirc*>(viewMan.findGraphic("C"));
    // Id 1 of the angles reaches AE0 and stops at -359. The radius with id 9 matches no field, so
    // RI0 below still has its default.
    EXPECT_FLOAT_EQ(circ->AE0, -359.0f);
    EXPECT_FLOAT_EQ(circ->RI0, 0.4f);
    // They paint in bounded time and space.
    ShapeRecorder context(64, 64);
    star->paint(&context, {0, 0, 64, 64}, 0.5f, 0.0f, 1.0f, nullptr, nullptr);
    ring->paint(&context, {0, 0, 64, 64}, 0.5f, 0.0f, 1.0f, nullptr, nullptr);
}

TEST(PanelShapes, TheCornerRadiusIsAtMostHalfTheHeightThenTheWidth)
{
    // The arguments are border, radius, width and height. The results fit border × 25 = 2.5 and
    // radius × 100 = 100, the latter cut to half the height, 20 / 2 = 10.
    const AM_PanelMetrics round = AM_panelMetrics(0.1f, 1.0f, 40.0f, 20.0f);
    EXPECT_FLOAT_EQ(round.cornerRadius, 10.0f);
    EXPECT_FLOAT_EQ(round.borderWidth, 2.5f);
    // Here the width is the smaller side, so half of 8 decides. The border width is held to the
    // same 4, although 1.0 × 25 would give 25.
    EXPECT_FLOAT_EQ(AM_panelMetrics(1.0f, 1.0f, 8.0f, 20.0f).cornerRadius, 4.0f);
    EXPECT_FLOAT_EQ(AM_panelMetrics(1.0f, 1.0f, 8.0f, 20.0f).borderWidth, 4.0f);
}

TEST(PanelShapes, RoundedOrSquareByTheCornerRadius)
{
    AM_ViewMan viewMan;
    auto* back = new AM_Colour(&viewMan, "Back", 0x204060FFu);
    auto* edge = new AM_Colour(&viewMan, "Edge", 0xFFFFFFFFu);
    viewMan.addColour(back);
    viewMan.addColour(edge);
    AM_RoundRect round(&viewMan, 0);
    round.setColour(0, back);
    round.setColour(1, edge);
    round.radius = 1.0f; // B = 10 on 40 × 20
    ShapeRecorder context(50, 30);
    round.paint(&context, {0, 0, 40, 20}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(context.fills.size(), 2u);                // the background and the border's outline
    EXPECT_EQ(context.fills[0].points.size(), 4u * 8u); // B − R/2 = 8.75: 8 points a corner
    EXPECT_EQ(context.fills[0].paint, back);
    ASSERT_EQ(context.lines.size(), 1u);
    EXPECT_FLOAT_EQ(context.lines[0].width, 2.5f);
    EXPECT_TRUE(context.lines[0].closed);
    EXPECT_EQ(context.lines[0].paint, edge);
    EXPECT_EQ(context.getPaint(), edge); // at alpha 1 the paint stays

    // Clears what was recorded, so that the counts below belong to the second painting alone.
    context.forget();
    round.radius = 0.005f; // B = 0.5: square
    round.paint(&context, {0, 0, 40, 20}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(context.rects.size(), 1u);
    EXPECT_EQ(context.rects[0], (AM_Rect{2.5f, 2.5f, 35.0f, 15.0f}));
    ASSERT_EQ(context.frames.size(), 1u);
    EXPECT_EQ(context.frames[0], (AM_Rect{1.25f, 1.25f, 37.5f, 17.5f}));
}

TEST(PanelShapes, OpacityCopiesTheColoursAndResetsThePaint)
{
    AM_ViewMan viewMan;
    auto* back = new AM_Colour(&viewMan, "Back", 0x204060FFu);
    viewMan.addColour(back);
    AM_RoundRect round(&viewMan, 0);
    round.setColour(0, back);
    ShapeRecorder context(50, 30);
    // The third number after the rectangle is the opacity. At 0 nothing is painted at all.
    round.paint(&context, {0, 0, 40, 20}, 0.0f, 0.0f, 0.0f, nullptr, nullptr);
    EXPECT_TRUE(context.fills.empty());
    LogCapture log;
    round.paint(&context, {0, 0, 40, 20}, 0.0f, 0.0f, 0.5f, nullptr, nullptr);
    ASSERT_EQ(context.fills.size(), 1u);
    EXPECT_FLOAT_EQ(context.fills[0].rgba[3], 0.5f);
    // The fade is applied to a copy. The view manager's colour may be used by other shapes, so its
    // own alpha must still be 1 afterwards.
    EXPECT_NE(context.fills[0].paint, back);
    EXPECT_FLOAT_EQ(back->alpha, 1.0f);
    EXPECT_TRUE(log.contains("making a copy of BG"));
    // The context must not keep pointing at the faded copy, so the paint goes back to the
    // context's own colour. At full opacity no copy is made and the paint may stay.
    EXPECT_EQ(context.getPaint(), &context.getOwnColour()); // setPaint(null)
    EXPECT_FLOAT_EQ(context.getOwnColour().alpha, 1.0f);
    AM_Colour override(&viewMan, "Override", 0x00FF00FFu);
    context.forget();
    round.paint(&context, {0, 0, 40, 20}, 0.0f, 0.0f, 1.0f, &override, nullptr);
    EXPECT_TRUE(log.contains("inBG != nullptr"));
    // A background passed to paint takes the place of slot 0 for that call and, at full opacity,
    // is used itself and not as a copy.
    EXPECT_EQ(context.fills[0].paint, &override);
}

TEST(PanelShapes, TheLolliShadowGrowsInFadingRings)
{
    AM_ViewMan viewMan;
    auto* shadow = new AM_Colour(&viewMan, "Shadow", 0x000000FFu);
    auto* edge = new AM_Colour(&viewMan, "Edge", 0xFFFFFFFFu);
    viewMan.addColour(shadow);
    viewMan.addColour(edge);
    AM_LolliRect lolli(&viewMan, 0);
    lolli.setColour(1, edge);
    lolli.setColour(2, shadow);
    lolli.shadowSize = 0.5f; // S = 5
    lolli.shadowAlpha = 0.8f;
    ShapeRecorder context(110, 110);
    // Painted with an opacity of 0.2, which must not show: the first fill below has exactly
    // shadowAlpha, 0.8.
    lolli.paint(&context, {0, 0, 100, 100}, 0.0f, 0.0f, 0.2f, nullptr, nullptr);
    // The shadow, two rings, then the border's outline (no fill colour).
    ASSERT_EQ(context.fills.size(), 4u);
    const AM_Rect first = qxr_test::boundsOf(context.fills[0].points);
    // The shadow is narrower than the shape by 2 × S, 100 - 10 = 90, and lies to the right, from
    // 7.5 to 97.5. Each ring is one unit wider on the left, 6.5 and then 5.5, and has 0.707 times
    // the opacity of the one before.
    EXPECT_NEAR(first.x, 7.5f, 1e-4);
    EXPECT_NEAR(first.w, 90.0f, 1e-4);
    EXPECT_FLOAT_EQ(context.fills[0].rgba[3], 0.8f);
    EXPECT_FLOAT_EQ(context.fills[1].rgba[3], 0.8f * 0.707f);
    EXPECT_FLOAT_EQ(context.fills[2].rgba[3], 0.8f * 0.707f * 0.707f);
    EXPECT_NEAR(qxr_test::boundsOf(context.fills[2].points).x, 5.5f, 1e-4);
    ASSERT_EQ(context.lines.size(), 1u);
    EXPECT_EQ(context.lines[0].paint, edge); // alpha is not used
    // Below 16 units there is no shadow.
    context.forget();
    lolli.paint(&context, {0, 0, 100, 15}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    // What is left is the border's outline; the shadow and both rings are gone.
    EXPECT_EQ(context.fills.size(), 1u);
}

// Whether the outline turns one way only at every point (a rounded
// rectangle does; one whose corners overshoot each other crosses itself).
bool isConvex(const std::vector<AM_Point>& p)
{
    int turnsLeft = 0, turnsRight = 0;
    for (size_t i = 0; i < p.size(); ++i)
    {
        const AM_Point& a = p[i];
        const AM_Point& b = p[(i + 1) % p.size()];
        const AM_Point& c = p[(i + 2) % p.size()];
        // The cross product of two neighbouring sides: its sign tells the direction of the turn at
        // b. Turns within 0.001 count for neither side, so repeated points and rounding on
        // straight stretches do not matter. An outline with no clear turn passes as convex.
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        turnsLeft += cross < -1e-3f;
        turnsRight += cross > 1e-3f;
    }
    return turnsLeft == 0 || turnsRight == 0;
}

// On a small button the shadow and its rings are narrower than twice the
// panel's corner radius, or have no size at all: each is drawn as a
// rounded rectangle within the shape, not as a crossed star of spikes.
TEST(PanelShapes, TheLolliShadowOfASmallPanelIsRoundedWithinTheShape)
{
    AM_ViewMan viewMan;
    auto* shadow = new AM_Colour(&viewMan, "Shadow", 0x000000FFu);
    viewMan.addColour(shadow);
    AM_LolliRect lolli(&viewMan, 0);
    lolli.setColour(2, shadow);
    lolli.shadowSize = 1.0f; // S = 10
    // With S = 10 the shadow loses 20 in each direction: 16 × 20 would leave -4 × 0, 25.6 × 32
    // leaves 5.6 × 12, and 100 × 100 leaves 80 × 80, the ordinary case for comparison. The
    // smallest height, 20, is still above the limit of 16 under which no shadow is drawn.
    for (const AM_Rect r :
         {AM_Rect{4, 4, 16, 20}, AM_Rect{4, 4, 25.6f, 32}, AM_Rect{4, 4, 100, 100}})
    {
        ShapeRecorder context(120, 120);
        lolli.paint(&context, r, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        // Without this the loop below would pass on an empty list. Only the shadow colour is set,
        // so the fills come from the shadow and its rings.
        ASSERT_FALSE(context.fills.empty());
        for (const ShapeRecorder::Fill& f : context.fills)
        {
            EXPECT_TRUE(isConvex(f.points)) << r.w << " " << f.points.size();
            const AM_Rect box = qxr_test::boundsOf(f.points);
            EXPECT_GE(box.x, r.x) << r.w;
            EXPECT_LE(box.x + box.w, r.x + r.w) << r.w;
            EXPECT_LE(box.y + box.h, r.y + r.h) << r.w;
        }
    }
}

TEST(PanelShapes, TheCaptionBandEndsBelowTheTopCorners)
{
    AM_ViewMan viewMan;
    AM_Colour* c[4];
    // In slot order: the body, the caption band, the light half of the border and the dark half.
    const uint32_t words[] = {0x303030FFu, 0x8080C0FFu, 0xE0E0E0FFu, 0x101010FFu};
    for (int i = 0; i < 4; ++i)
    {
        c[i] = new AM_Colour(&viewMan, nullptr, words[i]);
        viewMan.addColour(c[i]);
    }
    AM_CaptionRect caption(&viewMan, 0);
    for (int i = 0; i < 4; ++i)
        caption.setColour(i, c[i]);
    ShapeRecorder context(110, 60);
    caption.paint(&context, {0, 0, 100, 50}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_GE(context.fills.size(), 2u);
    // B = 10, R = 2.5, B' = 8.75: the band reaches 3.25 below y + R/2 + B'.
    const std::vector<AM_Point>& band = context.fills[0].points;
    EXPECT_EQ(context.fills[0].paint, c[1]);
    // The caption is 12 deep, as the square case below shows: 8.75 for the corners and 3.25 more
    // make 12, so the band ends at 1.25 + 12 = 13.25.
    EXPECT_NEAR(band.back().y, 1.25f + 8.75f + 3.25f, 1e-4);
    EXPECT_EQ(context.fills[1].paint, c[0]);
    // The two-tone border: two open halves of n/2 + 1 points each.
    ASSERT_EQ(context.lines.size(), 2u);
    EXPECT_FALSE(context.lines[0].closed);
    EXPECT_EQ(context.lines[0].paint, c[2]);
    EXPECT_EQ(context.lines[1].paint, c[3]);
    EXPECT_EQ(context.lines[0].points.size(), context.lines[1].points.size());
    // Square, without a dark colour: a framed panel.
    caption.radius = 0.0f;
    // Without the dark colour the border is no longer split in two and is drawn as a single frame.
    caption.setColour(3, nullptr);
    context.forget();
    caption.paint(&context, {0, 0, 100, 50}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
    ASSERT_EQ(context.rects.size(), 2u);
    // Inside the border of 2.5 there is 95 × 45. The band takes 12 of the height, and the body
    // starts where it ends, at 14.5, and runs on for 33 to 47.5.
    EXPECT_EQ(context.rects[0], (AM_Rect{2.5f, 2.5f, 95.0f, 12.0f}));
    EXPECT_EQ(context.rects[1], (AM_Rect{2.5f, 14.5f, 95.0f, 33.0f}));
    EXPECT_EQ(context.frames.size(), 1u);
}

} // namespace

// A captioned rect paints its band at the top and its body below it, both
// within its rectangle, at every corner radius: also where the inset corner
// radius is too small for rounded corners (they are then drawn square), and
// with a caption deeper than the panel (the band then ends where the bottom
// corners begin).
TEST(PanelShapes, TheCaptionBandAndBodyStayInTheirPlaces)
{
    struct Case
    {
        const char* what;
        float radius, border, caption;
        int bandY, bodyY; // a row of the band and one of the body, at x = 50
    };
    const Case cases[] = {
        {"inset corner radius 0.75", 0.02f, 0.1f, 12.0f, 8, 30},
        {"inset corner radius 1", 0.01f, 0.0f, 12.0f, 8, 30},
        // R = 25 and B = 25: the panel (12.5, 12.5, 75, 25) is all corners.
        {"caption deeper than the panel", 1.0f, 1.0f, 100.0f, 18, 32},
    };
    AM_ViewMan viewMan;
    auto* body = new AM_Colour(&viewMan, "Body", 0x303030FFu);
    auto* band = new AM_Colour(&viewMan, "Band", 0x8080C0FFu);
    viewMan.addColour(body);
    viewMan.addColour(band);
    const std::vector<int> bodyBytes{0x30, 0x30, 0x30, 0xFF};
    // The recorder's pixels have blue first: the colour word 0x8080C0 is red, green, blue, so its
    // C0 comes at the front here. The grey body reads the same either way.
    const std::vector<int> bandBytes{0xC0, 0x80, 0x80, 0xFF};
    // Within the rounding of the fill's coverage sums.
    const auto near = [](const std::vector<int>& a, const std::vector<int>& b)
    {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 1)
                return false;
        return true;
    };
    for (const Case& c : cases)
    {
        AM_CaptionRect caption(&viewMan, 0);
        caption.setColour(0, body);
        caption.setColour(1, band);
        caption.radius = c.radius;
        caption.border = c.border;
        caption.caption = c.caption;
        ShapeRecorder context(110, 60);
        caption.paint(&context, {0, 0, 100, 50}, 0.0f, 0.0f, 1.0f, nullptr, nullptr);
        // Column 50 is the middle of the panel, away from the corners. No border colours are set,
        // so the band and the body are the only things painted.
        EXPECT_TRUE(near(context.at(50, c.bandY), bandBytes)) << c.what;
        EXPECT_TRUE(near(context.at(50, c.bodyY), bodyBytes)) << c.what;
        // The recorder is larger than the panel, 110 × 60 against 100 × 50, so paint that ran over
        // the right or bottom edge would be found in the margin.
        EXPECT_TRUE(context.zeroOutside([](int x, int y) { return x < 100 && y < 50; })) << c.what;
    }
}
