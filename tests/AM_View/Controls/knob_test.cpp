// The knob over a fake engine: the wheel step table, relative, fine and
// angle drags, snap, quantize and modulo, the wheel, the Menu port with its
// value menu and out-of-range values, drawing positions, the modulation
// arc, the round hit area, its menus and its script lines.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/ControlSweepRig.h"
#include "AM_View/Controls/MenuRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using qxr_test::RecordingMenuViewMan;

// Five parameters cover the ranges the knob treats differently, all connected through real ports
// to a fake engine. Most tests call the knob's own mouse methods, so overlapping knobs do not
// disturb each other; tests that go through viewMan rely on the hit test, and a second knob there
// needs a rectangle of its own.
class Knobs : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        // The range of 100 gives a wheel step of 1, and a plain drag moves half a step per pixel.
        // Most numbers below follow from that: 10 pixels up are +5, from the default 50 to 55.
        cutoff = id(provider.addParameter(module, "Cutoff", AM_ParamType::kFloat, 0, 100, 50));
        level = id(provider.addParameter(module, "Level", AM_ParamType::kFloat, 0, 1, 0.5f));
        // The default lies in the middle of the range, so an arc for this parameter starts
        // straight up.
        bipolar = id(provider.addParameter(module, "Bend", AM_ParamType::kFloat, -1, 1, 0));
        mode = id(provider.addParameter(module, "Mode", AM_ParamType::kInteger, 0, 3, 1));
        // Minimum and maximum are equal, so any division by the range would be a division by zero.
        flat = id(provider.addParameter(module, "Flat", AM_ParamType::kFloat, 5, 5, 5));
        // One name for each of the values 0 to 3. The first, "none", is the one that makes a knob
        // inactive when this parameter is on its Menu port.
        provider.setValueNames(mode, {"none", "Saw", "Square", "Sine"});
        viewMan = std::make_unique<RecordingMenuViewMan>(&provider);
        viewMan->registerControls();
        viewMan->setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        pane = new qxr_test::TestPane(viewMan.get(), {0, 0, 400, 300});
        viewMan->addControl(pane, nullptr);
        pane->showForLayer(true, kAllLayers, false);
    }
    static int32_t id(const ParamInfo& info) { return static_cast<int32_t>(info.ParamID); }
    // Port 0 carries the value, port 1 the optional menu. The default rectangle has its centre at
    // 124, 124, which drag() and most presses below assume; a test that passes another rectangle
    // must work out its own points.
    AM_View_Knob& knob(int32_t parameter, const AM_Rect& rect = {100, 100, 48, 48})
    {
        AM_View_Knob& k = add<AM_View_Knob>(rect);
        k.setEditMode(false);
        k.connectParameterPort(0, provider.getParamInfo(parameter, false));
        return k;
    }
    // The cast holds because SetUp puts a RecordingMenuViewMan into viewMan; a test that replaced
    // viewMan with another type would break it.
    RecordingMenuViewMan& menus() { return static_cast<RecordingMenuViewMan&>(*viewMan); }
    // The engine holds the value and tells the controls.
    void set(int32_t parameter, float v)
    {
        provider.setValue(parameter, v);
        provider.extern_setParameter(parameter, &v, false);
    }
    // Presses at the knob's centre and drags up by each of the distances.
    static void drag(AM_View_Knob& k, std::initializer_list<float> ups, uint32_t modifiers = 0)
    {
        const AM_Point c{124, 124};
        k.mouseDown(c, modifiers);
        // Each distance counts from the press point, not from the move before: {100, 200} ends 200
        // pixels up, not 300.
        for (float up : ups)
            k.mouseDrag({c.x, c.y - up}, modifiers);
        // The release is back at the press point, so a release that took its position as a move
        // would undo the drag and fail the callers' checks.
        k.mouseUp({c.x, c.y}, modifiers);
    }

    int32_t cutoff = 0;
    int32_t level = 0;
    int32_t bipolar = 0;
    int32_t mode = 0;
    int32_t flat = 0;
};

TEST(KnobSteps, TheWheelStepFollowsTheRange)
{
    struct Case
    {
        float range;
        float step;
    };
    // Values on both sides of each limit. At the upper limits the limit itself takes the smaller
    // step (4000 gives 10, 4000.5 gives 40); at 75, 16 and 8 it takes the larger one (75 gives 1,
    // 74.5 gives 0.4).
    const Case cases[] = {{4000.5f, 40}, {4000, 10}, {1000.5f, 10}, {1000, 4},
                          {190.5f, 4},   {190, 2},   {130.5f, 2},   {130, 1},
                          {100, 1},      {75, 1},    {74.5f, 0.4f}, {16, 0.4f},
                          {15.5f, 0.2f}, {8, 0.2f},  {7.5f, 0.04f}, {1, 0.04f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(AM_View_Knob::wheelStepForRange(c.range), c.step) << c.range;
}

TEST_F(Knobs, DragsCoverTheRangeByTheWheelStep)
{
    AM_View_Knob& k = knob(cutoff);
    set(cutoff, 0);
    drag(k, {100, 200});
    EXPECT_FLOAT_EQ(provider.value(cutoff), 100) << "200 pixels for the whole range";
    // 50 pixels down at 0.01 are 0.5 off the 100 reached before.
    drag(k, {-50}, 1);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 99.5f) << "Shift: 0.01 per pixel";

    AM_View_Knob& small = knob(level);
    // The step for a range of 1 is 0.04, half of it per pixel is 0.02: 0.5 + 10 × 0.02 = 0.7.
    drag(small, {10});
    EXPECT_FLOAT_EQ(provider.value(level), 0.7f) << "0..1 moves 0.02 per pixel";
}

TEST_F(Knobs, NormedTravelAndCustomScaleSetTheirOwnSensitivity)
{
    AM_View_Knob& k = knob(cutoff);
    k.setNormedMouseTravel(50); // half the 300 high root pane for the range
    // The whole range takes 150 pixels, so 15 pixels are a tenth of it: 50 + 10.
    drag(k, {15});
    EXPECT_FLOAT_EQ(provider.value(cutoff), 60);
    // Travel goes back to 0 so that the custom scale alone sets the next drag. At a travel of 50
    // the 7 pixels would give about 4.7 instead of 2.
    k.setNormedMouseTravel(0);
    k.setCustomScale(0.3f);
    drag(k, {7});
    EXPECT_FLOAT_EQ(provider.value(cutoff), 62) << "1 × trunc(0.3 × 7)";
}

TEST_F(Knobs, TheAngleOfAPointStartsAtTheMinimumEndAndGrowsClockwise)
{
    AM_View_Knob& k = knob(cutoff, {100, 100, 48, 48});
    struct Case
    {
        AM_Point point;
        float angle;
    };
    // Straight below, left, above and right of the centre. Zero lies 30 degrees clockwise from
    // straight down, the sweep covers 300 degrees, and the remaining 60, centred on 330, are the
    // gap at the bottom.
    const Case cases[] = {{{124, 150}, 330}, {{90, 124}, 60}, {{124, 90}, 150}, {{160, 124}, 240}};
    for (const Case& c : cases)
        EXPECT_NEAR(k.angleOf(c.point), c.angle, 0.001f) << c.point.x << " " << c.point.y;
    // 150 degrees: half the range; 340 lies in the gap and keeps the value.
    EXPECT_FLOAT_EQ(k.valueFromAngle({124, 90}), 50);
    set(cutoff, 33.3f);
    // 6 right of and 36 below the centre is about 9.5 degrees short of straight down, so roughly
    // 320.5. The value 33.3 is off the grid of 1, so a value computed from the angle could not
    // pass for the kept one.
    const float gap = k.angleOf({130, 160});
    ASSERT_GT(gap, 310);
    ASSERT_LT(gap, 350);
    EXPECT_FLOAT_EQ(k.valueFromAngle({130, 160}), 33.3f);

    AM_View_Knob& narrow = knob(level);
    // Ranges below 25 use a grid of 0.25: 60 degrees (0.2) comes down to 0.
    EXPECT_FLOAT_EQ(narrow.valueFromAngle({90, 124}), 0.0f);
    // 150 of 300 degrees is 0.5, already on the grid of 0.25, so nothing is cut off.
    EXPECT_FLOAT_EQ(narrow.valueFromAngle({124, 90}), 0.5f);
}

TEST_F(Knobs, APressOnTheRingJumpsToItsAngleAndTheBottomGapStartsAFineDrag)
{
    AM_View_Knob& k = knob(cutoff);
    // The extent widens the round area from the radius 24 to 36, which leaves a ring outside the
    // knob for the press at 32 from the centre.
    k.setRadialExtent(0.5f);
    // Straight left of the centre, outside the knob's radius: a = 60.
    k.mouseDown({92, 124}, 0);
    // The flag is read through the class, not through one knob: it tells how the latest press
    // began, and the press in the gap below has to clear it.
    EXPECT_TRUE(AM_View_Knob::angleFlag());
    EXPECT_FLOAT_EQ(provider.value(cutoff), 20) << "range × 60 / 300 on the grid of 1";
    k.mouseUp({}, 0);
    // The gap: a fine drag, the value stays.
    k.mouseDown({124, 154}, 0);
    EXPECT_FALSE(AM_View_Knob::angleFlag());
    // 10 pixels at the fine rate of 0.01 add 0.1, without Shift being held.
    k.mouseDrag({124, 144}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 20.1f);
}

TEST_F(Knobs, ASnapPointHoldsTheDragThreeEvents)
{
    AM_View_Knob& k = knob(cutoff);
    set(cutoff, 48);
    k.setCustomSnap(10);
    k.mouseDown({124, 124}, 0);
    k.mouseDrag({124, 120}, 0); // 48 + 2 lands on 50
    ASSERT_FLOAT_EQ(provider.value(cutoff), 50);
    for (float y : {118.0f, 116.0f, 114.0f})
    {
        k.mouseDrag({124, y}, 0);
        EXPECT_FLOAT_EQ(provider.value(cutoff), 50) << y;
    }
    // The distance still counts from the press: 12 pixels are +6, so 48 becomes 54. The movement
    // made during the hold is not lost, and the value jumps from 50 to where the drag stands.
    k.mouseDrag({124, 112}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 54);
}

TEST_F(Knobs, QuantizeStepsAndWrapsWhileModuloIsContinuousAndClamped)
{
    AM_View_Knob& k = knob(cutoff);
    set(cutoff, 98);
    // With false the value moves in whole steps and wraps at the ends; with true, further down, 7
    // becomes a modulo and the drag stays continuous.
    k.setQuantize(7, false);
    k.mouseDown({124, 124}, 0);
    k.mouseDrag({124, 114}, 0); // towards 103: less than a step
    EXPECT_FLOAT_EQ(provider.value(cutoff), 98);
    k.mouseDrag({124, 110}, 0); // a step to 105 wraps back by 7
    EXPECT_FLOAT_EQ(provider.value(cutoff), 98);
    k.mouseUp({}, 0);
    set(cutoff, 10);
    k.mouseDown({124, 124}, 0);
    k.mouseDrag({124, 96}, 0); // 10 + 14
    EXPECT_FLOAT_EQ(provider.value(cutoff), 24) << "whole steps of 7";
    // Results stay on the grid of sevens through the press value 10 (3, 10, 17, 24), and 3 is its
    // lowest point inside the range.
    k.mouseDrag({124, 160}, 0); // 10 − 18: below the minimum, wrapped up
    EXPECT_FLOAT_EQ(provider.value(cutoff), 3);
    k.mouseUp({}, 0);

    k.setQuantize(7, true);
    k.mouseDown({124, 124}, 0);
    // 3 pixels are +1.5 on the 3 left by the drag before.
    k.mouseDrag({124, 121}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 4.5f) << "continuous";
    k.mouseDrag({124, 300}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 0) << "clamped";
    set(cutoff, 15);
    // 15 holds two full turns of 7 and one unit more, so the pointer stands at 1/7, about 0.143,
    // while the parameter keeps 15.
    EXPECT_NEAR(k.drawnPosition(), 15.0f / 7.0f - 2.0f, 1e-5f) << "only the drawing wraps";
}

TEST_F(Knobs, OneWheelNotchIsOneStepOrAHundredthWithShift)
{
    AM_View_Knob& k = knob(cutoff);
    k.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 51);
    k.mouseWheel(-1, 1);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50.99f);
    k.setQuantize(5, false);
    k.mouseWheel(1, 0);
    // The notch adds the quantize step to the current value and does not round to a multiple of 5:
    // 50.99 + 5.
    EXPECT_FLOAT_EQ(provider.value(cutoff), 55.99f);
    ASSERT_NE(viewMan->getPendingUndo(), nullptr);
    EXPECT_STREQ(viewMan->getPendingUndo()->getName(), "Change Parameter");
    EXPECT_EQ(viewMan->getPendingUndo()->getFirstChildRecord(), nullptr)
        << "one record for the run of notches";
    // The record stays open after a notch so that the next one can join it.
    EXPECT_TRUE(viewMan->isKeepUndoOpen());
}

TEST_F(Knobs, ADoubleClickSendsTheDefaultWithARecord)
{
    AM_View_Knob& k = knob(cutoff);
    set(cutoff, 80);
    k.mouseDoubleClick({124, 124}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50);
    // Called directly on the knob, the double click leaves its record pending, so it has to be
    // closed before undo can take it back.
    viewMan->endUndo();
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(cutoff), 80);
    k.mouseDown({124, 124}, 4);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50) << "Control-click sends the default too";
}

TEST_F(Knobs, ADoubleClickInTheEditorIsOneStepOfTheUndoHistory)
{
    knob(cutoff);
    // It sits beside the first knob because the presses here go through viewMan, which finds the
    // control by its position.
    AM_View_Knob& other = knob(level, {200, 100, 48, 48});
    set(cutoff, 80);
    viewMan->handleDoubleClick({124, 124}, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50);
    EXPECT_EQ(viewMan->getPendingUndo(), nullptr) << "the double click closes its record";
    // A drag on another knob afterwards is a step of its own.
    AM_Point press{224, 124};
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseDrag({224, 114});
    viewMan->handleMouseUp({224, 114});
    ASSERT_FLOAT_EQ(provider.value(level), 0.7f);
    ASSERT_EQ(&other, viewMan->getCurrentControl());

    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(level), 0.5f);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50) << "the drag alone is undone";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(cutoff), 80) << "then the reset";
}

// A wheel turn while the knob is dragged belongs to the drag: the host's
// gesture stays open until the release, and the whole drag is one step.
TEST_F(Knobs, AWheelTurnDuringADragLeavesTheDragsGestureOpenToTheRelease)
{
    provider.getParamInfo(cutoff, false)->flags |= AM_ParamFlag::kPublished;
    knob(cutoff);
    AM_Point press{124, 124};
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseDrag({124, 114});
    viewMan->handleMouseWheel({124, 114}, 0, 1.0f);
    viewMan->endOpenWheelGesture(); // the wheel's run ends while the button is held
    // Just one "begin": the wheel neither opened a second gesture nor closed the drag's own.
    EXPECT_EQ(provider.gestures, std::vector<std::string>{"begin " + std::to_string(cutoff)});
    viewMan->handleMouseDrag({124, 104});
    viewMan->handleMouseUp({124, 104});
    EXPECT_EQ(provider.gestures, (std::vector<std::string>{"begin " + std::to_string(cutoff),
                                                           "end " + std::to_string(cutoff)}));
    const float dragged = provider.value(cutoff);
    // The test needs a value beyond 55, where the first move ended, so that a redo stopping at the
    // middle of the drag would be noticed.
    ASSERT_GT(dragged, 55.0f);
    // A single undo goes from the end of the drag to 50, so both moves and the notch share one
    // record.
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(cutoff), 50.0f);
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(cutoff), dragged) << "redo gives the end of the drag back";
}

TEST_F(Knobs, AMenuPortOnNoneOpensTheValueMenuDrawsTheDefaultAndTakesNoWheel)
{
    AM_View_Knob& k = knob(cutoff);
    // Connecting the port takes over the value names as menu texts. The parameter stands at its
    // default 1, hence "Saw" in the caption.
    k.connectParameterPort(1, provider.getParamInfo(mode, false));
    ASSERT_EQ(k.getMenuTextCount(), 4);
    auto* caption = new AM_View_Label(viewMan.get(), {100, 150, 48, 12});
    // The knob writes its current menu text into a label that is its child, which is how the
    // caption follows the Menu port without a port of its own.
    k.addChild(caption, kAllLayers, false);
    EXPECT_STREQ(caption->getText(), "Saw");
    float none = 0;
    k.setParameterValue(1, &none);
    EXPECT_FALSE(k.isMenuActive());
    EXPECT_STREQ(caption->getText(), "...");
    EXPECT_FALSE(k.acceptsKeyControl());
    set(cutoff, 90);
    // The default 50 of 0..100 gives 0.5; the parameter's real value 90 would give 0.9.
    EXPECT_FLOAT_EQ(k.drawnPosition(), 0.5f) << "drawn at the default";
    k.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 90);

    EXPECT_TRUE(k.mouseDown({124, 124}, 0));
    ASSERT_EQ(menus().shown.size(), 1u);
    const std::vector<const AM_MenuEntry*> entries = menus().entries();
    ASSERT_GT(entries.size(), 4u);
    EXPECT_STREQ(entries[1]->text, "Saw");
    EXPECT_STREQ(entries[4]->text, "Lock") << "the base's port entries follow the values";
    EXPECT_EQ(entries[0]->flags & 0x60000u, 0x60000u) << "the current value is ticked";
    // The index of the value sits in the upper 16 bits of the command: 0x10005 is index 1 over a
    // low half of 5.
    EXPECT_EQ(entries[1]->command, 0x10005);
    k.handleMenuCommand({}, AM_MenuType_ControlMenu, 2, entries[2]);
    EXPECT_FLOAT_EQ(provider.value(mode), 2);
    EXPECT_TRUE(k.isMenuActive());
    EXPECT_STREQ(caption->getText(), "Square");
    caption->setProperty("labeltext", 0, "skin text");
    EXPECT_STREQ(caption->getText(), "Square") << "the caption is locked";
}

// A knob whose Menu port reads "none" is drawn at its default and takes no
// wheel: nor do typed keys change the value it does not show, though the
// knob has the key focus (a press on it opened its value menu).
TEST_F(Knobs, AnInactiveKnobTakesNoTypedKeys)
{
    AM_View_Knob& k = knob(cutoff);
    k.connectParameterPort(1, provider.getParamInfo(mode, false));
    float none = 0;
    k.setParameterValue(1, &none);
    ASSERT_FALSE(k.isMenuActive());
    set(cutoff, 90);
    viewMan->setCurrentControl(&k);
    // Step keys as well as a number typed and entered: 40 must not arrive either.
    for (const char key : {'+', '-', '4', '0', '\r'})
        viewMan->handleKeyEvent(key, 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 90);
    float saw = 1;
    k.setParameterValue(1, &saw);
    viewMan->handleKeyEvent('+', 0);
    EXPECT_FLOAT_EQ(provider.value(cutoff), 91) << "active again, the keys step it";
}

TEST_F(Knobs, MenuValuesOutsideTheTableAreClampedToIt)
{
    AM_View_Knob& k = knob(cutoff);
    k.connectParameterPort(1, provider.getParamInfo(mode, false));
    // 3.9 checks the upper edge: rounded, it would be 4, one past the last of the four texts.
    for (float outside : {-5.0f, 17.0f, 3.9f})
    {
        k.setParameterValue(1, &outside);
        ASSERT_NE(k.currentMenuText(), nullptr);
    }
    float below = -5;
    k.setParameterValue(1, &below);
    EXPECT_STREQ(k.currentMenuText(), "none");
    float above = 17;
    k.setParameterValue(1, &above);
    EXPECT_STREQ(k.currentMenuText(), "Sine");
    AM_MenuEntry stale;
    // Index 40 in a menu of four texts. The command still counts as handled, so the result is true
    // although nothing is set.
    stale.command = AM_menuCommand(40, AM_EditMenuCmd_ControlSpecific);
    EXPECT_TRUE(k.handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &stale));
    // The engine still holds the default 1, because setParameterValue above changed only what the
    // knob shows.
    EXPECT_FLOAT_EQ(provider.value(mode), 1) << "an entry outside the texts changes nothing";
}

TEST_F(Knobs, TheArcForFullDepthOnABipolarRangeIsHalfTheSweep)
{
    AM_View_Knob& k = knob(bipolar, {100, 100, 48, 48});
    std::vector<AM_Point> points = k.arcPoints(100);
    // r = 48 × 95 × 0.005 = 22.8; δ = 0.5: n = trunc(0.5 × 22.8 × 3) = 34.
    ASSERT_EQ(points.size(), 34u);
    // The middle value lies at 150 of the 300 degrees, which is straight up, one radius above the
    // centre.
    const AM_Point top{124, 124 - 22.8f};
    EXPECT_NEAR(points.front().x, top.x, 1e-3f) << "starts at the value (the middle)";
    EXPECT_NEAR(points.front().y, top.y, 1e-3f);
    // Half of 300 degrees further on: 150 degrees clockwise from the top.
    const float theta = 150.0f / 180.0f * 3.14159265f;
    // The angle runs clockwise from the top, hence sine for x and minus cosine for y. The end is
    // near 135.4, 143.7, at the lower right where the sweep ends.
    EXPECT_NEAR(points.back().x, 124 + std::sin(theta) * 22.8f, 1e-3f);
    EXPECT_NEAR(points.back().y, 124 - std::cos(theta) * 22.8f, 1e-3f);
    EXPECT_TRUE(k.arcPoints(0).empty());
    // By the same formula a depth of 1 gives 0.005 × 22.8 × 3 = 0.34, cut to 0 points, and a line
    // needs two.
    EXPECT_TRUE(k.arcPoints(1).empty()) << "fewer than 2 points: nothing";
}

TEST_F(Knobs, ALargeKnobsArcIsLimitedTo200Points)
{
    AM_View_Knob& k = knob(cutoff, {0, 0, 400, 400});
    set(cutoff, 0);
    // n would be trunc(1 × 190 × 3) = 570.
    EXPECT_EQ(k.arcPoints(100).size(), 200u);
}

TEST_F(Knobs, ARangeOfZeroIsDrawnAsOneUnit)
{
    AM_View_Knob& k = knob(flat);
    // An unguarded division by the range would give infinity or no number here and carry it on
    // into the drawing coordinates.
    EXPECT_TRUE(std::isfinite(k.drawnPosition()));
    EXPECT_TRUE(k.arcPoints(50).empty() || std::isfinite(k.arcPoints(50)[0].x));
    qxr_test::MeasuringContext context(200, 200);
    k.draw(&context);
}

TEST_F(Knobs, TheRoundHitAreaReachesBeyondTheKnobOrStaysInside)
{
    AM_View_Knob& k = knob(cutoff, {100, 100, 48, 48});
    // This corner is about 32.5 from the centre, beyond the radius 24, and still hits while the
    // extent is 0.
    EXPECT_EQ(pane->getControlInPoint({101, 101}, false, nullptr), &k) << "rectangular at 0";
    k.setRadialExtent(0.5f);
    EXPECT_EQ(pane->getControlInPoint({90, 124}, false, nullptr), &k)
        << "34 from the centre, outside the rectangle, inside 36";
    // 38 from the centre is beyond 36. A miss falls through to the pane, not to null.
    EXPECT_EQ(pane->getControlInPoint({86, 124}, false, nullptr), pane);
    // A negative extent shrinks the radius: 24 × (1 − 0.5) = 12.
    k.setRadialExtent(-0.5f);
    EXPECT_EQ(pane->getControlInPoint({101, 101}, false, nullptr), pane) << "a corner is off";
    EXPECT_EQ(pane->getControlInPoint({110, 124}, false, nullptr), pane) << "14 is beyond 12";
    EXPECT_EQ(pane->getControlInPoint({120, 124}, false, nullptr), &k);
}

TEST_F(Knobs, ControlLinksCollectKnobsAsTargets)
{
    AM_View_Knob& k = knob(cutoff);
    // The knob answers the message by adding an entry to the menu under construction, so a menu
    // must be open first.
    viewMan->beginMenu(nullptr, {}, 0);
    k.receiveMessage(pane, AM_ViewMsg::kLinkTarget, 3, &k);
    const AM_MenuEntry* entry = viewMan->getMenuEntry(1);
    ASSERT_NE(entry, nullptr);
    // The index 3 sent with the message comes back in the upper half of the command.
    EXPECT_EQ(entry->command, (3 << 16) + 16);
    EXPECT_STREQ(entry->text, k.getName());
    EXPECT_EQ(entry->flags & 0x60000u, 0x60000u);
    EXPECT_EQ(entry->data, reinterpret_cast<uintptr_t>(&k));
    viewMan->endMenu();
}

TEST_F(Knobs, TheSkinEditorsMenuCopiesTheValueAndPicksAFormatter)
{
    AM_View_Knob& k = knob(cutoff);
    // knob() switches edit mode off, so it has to be switched on again for the skin editor's menu.
    k.setEditMode(true);
    EXPECT_TRUE(k.buildContextMenu({}, true));
    std::vector<const AM_MenuEntry*> entries = menus().entries();
    const AM_MenuEntry* toModulo = nullptr;
    const AM_MenuEntry* formatter = nullptr;
    for (const AM_MenuEntry* entry : entries)
    {
        if (std::string(entry->text) == "Value To Modulo")
            toModulo = entry;
        // "generic" is passed over because a port without a formatter may already have it, and
        // choosing it would then show no change. The last match wins; any other formatter serves.
        if (entry->command == 16 && std::string(entry->text) != "generic")
            formatter = entry;
    }
    ASSERT_NE(toModulo, nullptr);
    ASSERT_NE(formatter, nullptr);
    k.handleMenuCommand({}, AM_MenuType_EditMenu, 1, toModulo);
    AM_View_Property d[iView_PropertyInterface::kMaxDescriptors];
    const int32_t n = k.getPropertyDescriptors(d);
    EXPECT_EQ(n, 16);
    EXPECT_STREQ(d[4].name, "foreGroundBlend");
    k.handleMenuCommand({}, AM_MenuType_EditMenu, 1, formatter);
    // The entry carries the formatter's address as an integer, and the port must end up with that
    // very object.
    EXPECT_EQ(k.getPort(0)->formatter,
              reinterpret_cast<AM_ValueToStringObject*>(static_cast<uintptr_t>(formatter->data)));
    viewMan->endMenu();
}

TEST_F(Knobs, ScriptLinesAreWrittenAndRead)
{
    AM_View_Knob& k = knob(cutoff);
    // The capture has to exist before the properties are set, or the line logged for "modulo"
    // would be missed.
    qxr_test::LogCapture log;
    k.setProperty("touchSelect", 0, "NO");
    k.setProperty("pointerSize", 0, "20");
    k.setProperty("mouseTravelInPercentageOfUISize", 0, "40");
    k.setProperty("modulo", 0, "7");
    EXPECT_TRUE(log.contains(std::string(k.getName()) + " modulo->quantise_mod 7.0"));
    k.setProperty("quantize", 0, "-3");
    std::string out;
    k.outputControl(&out);
    EXPECT_NE(out.find("name='touchSelect' id='0' value='NO'"), std::string::npos);
    EXPECT_NE(out.find("name='pointerSize' id='0' value='20.00'"), std::string::npos);
    // The pointer radius was never set, so no line is written for it.
    EXPECT_EQ(out.find("pointerRadius"), std::string::npos);
    EXPECT_NE(out.find("name='mouseTravelInPercentageOfUISize' id='0' value='40'"),
              std::string::npos);
    // A negative step from a line never stalls a drag.
    k.setNormedMouseTravel(0);
    // With the travel back at 0 the usual half unit per pixel applies: 20 pixels take 50 to 60, as
    // if no quantize step were set.
    drag(k, {10, 20});
    EXPECT_FLOAT_EQ(provider.value(cutoff), 60);
}

// A knob starts drawing its background whole, which is not the default of
// backgroundNeedsValue: set to follow the value in the inspector, it does
// so in the skin read again.
class KnobSkin : public qxr_test::ControlSweepRig
{
};

// A property whose starting state differs from its default must be written even when it is set to
// that default; left out, the knob read from the skin would fall back to its starting state.
TEST_F(KnobSkin, EveryPropertySetToItsDefaultInTheInspectorComesBackFromTheSkin)
{
    // The name is the type as skin lines spell it, as in type='Knob'.
    expectEveryDefaultSetInTheInspectorComesBack("Knob");
}

} // namespace
