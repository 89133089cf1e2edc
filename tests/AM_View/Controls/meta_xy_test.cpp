// The meta XY pad over a fake engine: the step table, relative drags with
// Shift, Alt and the sensitivities, the grab circle, the wheel, the double
// click of each display, the feedback fade, the pan-width edges and their
// drawing, the redraw of either display on a value from the host, and the
// script lines.
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_MetaXY.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/Controls/PadRig.h"
#include "AM_View/TestContext.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Exercises the XY pad by sending it mouse, wheel, property and menu calls and then reading the
// results back from a fake engine's parameters. The fixture builds one module of pan and width
// parameters, and its pad helper wires them pairwise, pans to the X ports and widths to the Y
// ports four higher. Values persist within a test, so later expectations often build on what
// earlier drags or notches left behind. Expected numbers follow from the parameter ranges, since a
// range picks the step and the step scales the movement.
constexpr uint32_t kShift = 1;
// Modifiers are passed at the press or with the wheel; the drags and releases below pass 0, so an
// effect that lasts until the release was taken from the press.
constexpr uint32_t kAlt = 8;

TEST(MetaXYSteps, TheStepFollowsTheRangeForEachAxis)
{
    struct Row
    {
        float range;
        float x;
        float y;
    };
    // The second argument of stepForRange picks the column: false for X, true for Y. The two
    // differ only in the rows from 6000 down to 600; at 2000, X steps by 10 but Y by 20.
    for (const Row& row :
         {Row{20000, 200, 200}, Row{10000, 100, 100}, Row{6000, 100, 20}, Row{3000, 50, 20},
          Row{2000, 10, 20}, Row{600, 10, 4}, Row{200, 4, 4}, Row{150, 2, 2}, Row{100, 1, 1},
          Row{75, 1, 1}, Row{50, 0.4f, 0.4f}, Row{10, 0.2f, 0.2f}, Row{1, 0.04f, 0.04f}})
    {
        EXPECT_FLOAT_EQ(AM_View_MetaXY::stepForRange(row.range, false), row.x) << row.range;
        EXPECT_FLOAT_EQ(AM_View_MetaXY::stepForRange(row.range, true), row.y) << row.range;
    }
}

// PanN runs from -100 to 100 and starts at 0, WidN from 0 to 100 and starts at 50. Changing either
// range also changes the step, and with it nearly every number expected below.
class MetaXY : public qxr_test::PadRig
{
protected:
    void SetUp() override
    {
        PadRig::SetUp();
        const int32_t m = engine.addModule("Mix");
        for (int32_t i = 1; i <= 4; ++i)
        {
            engine.addParameter(m, ("Pan" + std::to_string(i)).c_str(), AM_ParamType::kFloat, -100,
                                100, 0);
            engine.addParameter(m, ("Wid" + std::to_string(i)).c_str(), AM_ParamType::kFloat, 0,
                                100, 50);
        }
        openPads("QuintarXR");
    }
    // Connects pair i with its pan at port i and its width at port i + 4. Only four pairs of
    // parameters exist, so pairs must not exceed 4. The pad covers 100 by 100 pixels from the
    // origin, which puts its centre at (50, 50).
    AM_View_MetaXY& pad(int32_t pairs = 1)
    {
        AM_View_MetaXY& p = add<AM_View_MetaXY>({0, 0, 100, 100});
        p.setEditMode(false);
        for (int32_t i = 0; i < pairs; ++i)
        {
            p.connectParameterPort(
                i, engine.findParameter("Mix", ("Pan" + std::to_string(i + 1)).c_str()));
            p.connectParameterPort(
                i + 4, engine.findParameter("Mix", ("Wid" + std::to_string(i + 1)).c_str()));
        }
        return p;
    }
    // Counts from 1 like the parameter names, while ports count from 0: pan(2) reads what port 1
    // controls.
    float pan(int32_t i) { return value("Mix", ("Pan" + std::to_string(i)).c_str()); }
    float width(int32_t i) { return value("Mix", ("Wid" + std::to_string(i)).c_str()); }
};

TEST_F(MetaXY, ADragMovesEveryPairFromItsPressValueWithinItsRange)
{
    AM_View_MetaXY& p = pad(2);
    // The pan range of 200 gives step 4 and the width range of 100 gives step 1.
    EXPECT_FLOAT_EQ(p.getXStep(), 4.0f);
    EXPECT_FLOAT_EQ(p.getYStep(), 1.0f);
    p.mouseDown({50, 50}, 0);
    p.mouseDrag({60, 40}, 0); // 10 right, 10 up
    // A plain drag moves half a step per pixel: 10 · 4 · 0.5 = 20 for the pan and 50 + 10 · 1 ·
    // 0.5 = 55 for the width. Up is a smaller y, yet it raises the value.
    EXPECT_FLOAT_EQ(pan(1), 20.0f);
    EXPECT_FLOAT_EQ(pan(2), 20.0f);
    EXPECT_FLOAT_EQ(width(1), 55.0f);
    // 150 pixels right would add 300 and 250 up would add 125, so both values stop at their
    // maximum.
    p.mouseDrag({200, -200}, 0);
    EXPECT_FLOAT_EQ(pan(1), 100.0f);
    EXPECT_FLOAT_EQ(width(1), 100.0f);
    // The release applies its own position too. Offsets count from the press, so the clamping
    // before it leaves no error behind.
    p.mouseUp({50, 50}, 0); // back to the press: the press values again
    EXPECT_FLOAT_EQ(pan(1), 0.0f);
    EXPECT_FALSE(p.isGrabbing());

    p.mouseDown({50, 50}, kShift);
    p.mouseUp({60, 50}, 0);
    EXPECT_NEAR(pan(1), 0.4f, 1e-5f); // max(0.01, 4 * 0.01) per pixel
}

TEST_F(MetaXY, AltAtThePressInvertsTheOddPairsAndSensitivityScales)
{
    AM_View_MetaXY& p = pad(2);
    p.mouseDown({50, 50}, kAlt);
    p.mouseUp({55, 45}, 0);
    // Pairs count from 0 here, so the inverted one is pair 1, which holds Pan2 and Wid2: 5 pixels
    // give 5 · 4 · 0.5 = 10 for Pan1 and -10 for Pan2.
    EXPECT_FLOAT_EQ(pan(1), 10.0f);
    EXPECT_FLOAT_EQ(pan(2), -10.0f);
    EXPECT_FLOAT_EQ(width(2), 47.5f);
    p.setProperty("controlSensitivityY", 0, "2.0");
    EXPECT_FLOAT_EQ(p.getYSensitivity(), 2.0f);
    p.mouseDown({50, 50}, 0);
    p.mouseUp({50, 40}, 0);
    EXPECT_FLOAT_EQ(width(1), 50.0f + 2.5f + 10.0f); // 10 px · 0.5 · step 1 · 2
}

TEST_F(MetaXY, InGrabFeedbackAPressOutsideTheCircleChangesNothing)
{
    AM_View_MetaXY& p = pad();
    p.setDisplayMode(AM_View_MetaXY::kGrabFeedback);
    // The press is still reported as handled, although it grabs nothing.
    EXPECT_TRUE(p.mouseDown({5, 5}, 0)); // 63.6 from the centre, radius 30
    p.mouseDrag({90, 5}, 0);
    p.mouseUp({90, 5}, 0);
    EXPECT_FLOAT_EQ(pan(1), 0.0f);
    // 20 pixels from the centre, inside the radius of 30.
    p.mouseDown({70, 50}, 0);
    EXPECT_TRUE(p.isGrabbing());
    p.mouseUp({80, 50}, 0);
    EXPECT_FLOAT_EQ(pan(1), 20.0f);
    // The feedback fades in on the ticks after the release.
    p.timer();
    EXPECT_NEAR(p.getFeedbackOpacity(), 0.58f, 1e-6f);
    for (int i = 0; i < 10; ++i)
        p.timer();
    // Further ticks do not carry the opacity past 1.
    EXPECT_FLOAT_EQ(p.getFeedbackOpacity(), 1.0f);
}

TEST_F(MetaXY, AValueFromTheHostRedrawsEitherDisplay)
{
    AM_View_MetaXY& p = pad();
    for (int32_t mode : {AM_View_MetaXY::kPanWidth, AM_View_MetaXY::kGrabFeedback})
    {
        p.setDisplayMode(mode);
        const uint32_t before = p.getInvalidationCount();
        // The value differs from one mode to the next, so the second pass is a real change and not
        // a repeat of the first.
        const float v = 30.0f + static_cast<float>(mode);
        engine.extern_setParameter(engine.id("Mix", "Pan1"), &v, false);
        EXPECT_GT(p.getInvalidationCount(), before) << "display mode " << mode;
    }
}

TEST_F(MetaXY, TheWheelMovesOnlyTheYPorts)
{
    AM_View_MetaXY& p = pad(2);
    p.mouseWheel(3, 0);
    // A notch is one whole step, not the half step of a dragged pixel.
    EXPECT_FLOAT_EQ(width(1), 53.0f);
    EXPECT_FLOAT_EQ(pan(1), 0.0f);
    p.mouseWheel(2, kAlt);
    EXPECT_FLOAT_EQ(width(1), 55.0f);
    // Alt inverts the odd pair here as well: 50 + 3 - 2 = 51.
    EXPECT_FLOAT_EQ(width(2), 51.0f);
    p.mouseWheel(100, kShift);
    // Shift cuts the step of 1 to 0.01, so 100 notches add 1.
    EXPECT_FLOAT_EQ(width(1), 56.0f);
}

// In the editor a run of notches is one host gesture of the Y parameters
// (the X ones stay out of it) and one undo step that brings them back.
TEST_F(MetaXY, ARunOfWheelNotchesIsOneGestureOfTheYPortsAndOneUndoStep)
{
    pad(2);
    std::vector<std::string> expected;
    // The pans are published as well, so their absence from the recorded gestures comes from the
    // wheel and not from a missing flag.
    for (const char* name : {"Pan1", "Wid1", "Pan2", "Wid2"})
        engine.findParameter("Mix", name)->flags |= AM_ParamFlag::kPublished;
    // Builds the order begin Wid1, begin Wid2, end Wid1, end Wid2: both gestures open before
    // either closes.
    for (const char* edge : {"begin ", "end "})
        for (const char* name : {"Wid1", "Wid2"})
            expected.push_back(edge + std::to_string(engine.findParameter("Mix", name)->ParamID));
    viewMan->handleMouseWheel({50, 50}, 0, 3.0f);
    viewMan->handleMouseWheel({50, 50}, 0, 2.0f);
    // Closes the run by hand, so the end entries are there to compare.
    viewMan->endOpenWheelGesture();
    ASSERT_FLOAT_EQ(width(1), 55.0f);
    ASSERT_FLOAT_EQ(width(2), 55.0f);
    EXPECT_EQ(engine.gestures, expected);
    viewMan->undo();
    EXPECT_FLOAT_EQ(width(1), 50.0f) << "one undo takes the whole run back";
    EXPECT_FLOAT_EQ(width(2), 50.0f);
}

TEST_F(MetaXY, TheDoubleClickResetsOrTogglesTheWidth)
{
    AM_View_MetaXY& p = pad();
    p.mouseDown({50, 50}, 0);
    p.mouseUp({60, 40}, 0);
    // The drag left pan 20 and width 55; in the initial display a double click restores the
    // defaults of both parameters.
    p.mouseDoubleClick({60, 40}, 0);
    EXPECT_FLOAT_EQ(pan(1), 0.0f);
    EXPECT_FLOAT_EQ(width(1), 50.0f);

    p.setDisplayMode(AM_View_MetaXY::kPanWidth);
    p.mouseDown({50, 50}, 0);
    p.mouseUp({60, 40}, 0);
    p.mouseDoubleClick({60, 40}, 0);
    EXPECT_FLOAT_EQ(pan(1), 0.0f);
    // In this display the pan still resets, but the width of 55 goes to 100, and from 100 the next
    // double click takes it to 0.
    EXPECT_FLOAT_EQ(width(1), 100.0f);
    p.mouseDown({50, 50}, 0);
    p.mouseUp({50, 50}, 0);
    p.mouseDoubleClick({50, 50}, 0);
    EXPECT_FLOAT_EQ(width(1), 0.0f);
}

TEST_F(MetaXY, PanWidthEdgesAndTheirDrawing)
{
    AM_View_MetaXY& p = pad();
    p.setDisplayMode(AM_View_MetaXY::kPanWidth);
    struct Row
    {
        float pan;
        float width;
        float left;
        float right;
    };
    // Edges are fractions of the display's width. The last row must stay last: its values remain
    // in the engine and are what the drawing below shows.
    for (const Row& row :
         {Row{0, 100, 0, 1}, Row{-100, 100, 0, 0}, Row{50, 100, 0.5f, 1}, Row{0, 50, 0.25f, 0.75f}})
    {
        engine.setValue(engine.id("Mix", "Pan1"), row.pan);
        engine.setValue(engine.id("Mix", "Wid1"), row.width);
        // Starts outside the range of the edges, so an output left unwritten fails the comparison.
        float left = -1;
        float right = -1;
        p.panWidthEdges(left, right);
        EXPECT_FLOAT_EQ(left, row.left) << row.pan << " " << row.width;
        EXPECT_FLOAT_EQ(right, row.right) << row.pan << " " << row.width;
    }
    p.setColour(colour(0x40C0FFFF), 0);
    p.setProperty("displayLineWidth", 0, "2");
    p.setProperty("displayPaddingSides", 0, "10");
    p.setProperty("displayPaddingHigh", 0, "20");
    qxr_test::TestContext context(100, 100);
    p.draw(&context);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/meta_xy_pan_width.png",
                                   context.getPixels(), 100, 100));
    // pan 0, width 50: lines at 10 + 80 · 0.25 = 30 and 70, filled between.
    EXPECT_GT(context.at(30, 50)[0], 200);
    EXPECT_GT(context.at(70, 50)[0], 200);
    EXPECT_GT(context.at(50, 50)[0], 40);
    EXPECT_LT(context.at(50, 50)[0], 200);
    EXPECT_EQ(context.at(50, 10)[3], 0); // above the top padding
    EXPECT_EQ(context.at(20, 50)[3], 0);
}

TEST_F(MetaXY, DisplayPropertiesAreWrittenOnlyWithADisplay)
{
    AM_View_MetaXY& p = pad();
    std::string plain;
    p.outputControl(&plain);
    EXPECT_EQ(plain.find("displayMode"), std::string::npos);
    EXPECT_EQ(plain.find("controlSensitivity"), std::string::npos);
    p.setProperty("displayMode", 0, "2");
    p.setProperty("controlSensitivityX", 0, "1.5");
    std::string shown;
    p.outputControl(&shown);
    size_t at = 0;
    for (const char* name : {"displayMode", "displayLineWidth", "displayPaddingHigh",
                             "displayPaddingSides", "controlSensitivityX", "controlSensitivityY"})
    {
        // Each search starts where the last name was found, so this checks the order of the lines
        // as well as their presence.
        const size_t found = shown.find(std::string("name='") + name + "'", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
    // The closing quote is left out on purpose, so further decimals after 1.5 still match.
    EXPECT_NE(shown.find("name='controlSensitivityX' id='0' value='1.5"), std::string::npos);
    EXPECT_EQ(p.getDisplayMode(), 2);
}

TEST_F(MetaXY, SelectionToXConnectsTheSelectedControlsParameters)
{
    AM_View_MetaXY& p = pad(1);
    for (int32_t i = 2; i <= 3; ++i)
    {
        AM_View_MetaXY& other = add<AM_View_MetaXY>({200, 0, 28, 28});
        other.connectParameterPort(
            0, engine.findParameter("Mix", ("Pan" + std::to_string(i)).c_str()));
        // The flag is added to the existing state, so the other flags of the control survive.
        other.setStateFlags(other.getStateFlags() | AM_ControlState::kSelected);
    }
    AM_MenuEntry entry;
    entry.command = (1 << 16) | 5;
    p.handleMenuCommand({}, 0x7FFFFFFF, 1, &entry);
    // Pan1 was disconnected first; the selection fills ports 0 and 1.
    ASSERT_NE(p.getPort(0)->parameter, nullptr);
    ASSERT_NE(p.getPort(1)->parameter, nullptr);
    EXPECT_STREQ(p.getPort(0)->parameter->shortName, "Pan2");
    EXPECT_STREQ(p.getPort(1)->parameter->shortName, "Pan3");
    // Two controls were selected, so the third X port stays empty.
    EXPECT_EQ(p.getPort(2)->parameter, nullptr);
    EXPECT_STREQ(p.getPort(4)->parameter->shortName, "Wid1"); // Y ports stay
}

// Without a display the pad writes none of its display lines, and its line
// starts 1.5 wide, not at the property's default: a line set to 0.1 in the
// inspector is kept in the skin for when a display is chosen.
class MetaXYSkin : public qxr_test::ControlSweepRig
{
};

TEST_F(MetaXYSkin, EveryPropertySetToItsDefaultInTheInspectorComesBackFromTheSkin)
{
    expectEveryDefaultSetInTheInspectorComesBack("MetaXY");
}

} // namespace
