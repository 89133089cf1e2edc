// The record knob and the radius dial over a fake engine: the record
// knob's wheel steps, Alt-recording into step parameters with wrapping
// counters and the checked targets, its script line; the dial's wheel
// steps, wrapping angle drags, ball drags past the edge and to the centre, meter thresholds
// and its indifference to the wheel.
#include "AM_View/AM_Graphic.h"
#include "AM_View/Controls/AM_View_RadiusDial.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/RecKnob.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Modifier bit in the flags of a press. With it set the record knob writes the dragged value into
// step parameters and leaves its own parameter alone.
constexpr uint32_t kAlt = 8;

// The steps go by bands of the range, not in proportion to it: with the flag at 1, a range of 50
// is five times 10, yet its step only doubles, from 0.2 to 0.4. The flag matters for small ranges
// only: 10 gives 1 without it and 0.2 with it, while 200 gives 4 either way.
TEST(RecKnobSteps, TheWheelStepFollowsTheRangeAndTheFineFlag)
{
    struct Row
    {
        float range;
        uint32_t flags;
        float step;
    };
    for (const Row& row : {Row{200, 0, 4}, Row{200, 1, 4}, Row{140, 1, 2}, Row{10, 0, 1},
                           Row{10, 1, 0.2f}, Row{5, 1, 0.04f}, Row{50, 1, 0.4f}, Row{100, 1, 1}})
        EXPECT_FLOAT_EQ(AM_View_Rec_Knob::wheelStepForRange(row.range, row.flags), row.step)
            << row.range << " " << row.flags;
}

// The dial has bands of its own and takes no flag: a range of 200 gives 3 here but 4 on the record
// knob, and 10 gives 0.2 at once.
TEST(RadiusDialSteps, TheWheelStepFollowsTheAngleRange)
{
    struct Row
    {
        float range;
        float step;
    };
    for (const Row& row : {Row{360, 4}, Row{200, 3}, Row{140, 2}, Row{100, 1}, Row{10, 0.2f}})
        EXPECT_FLOAT_EQ(AM_View_RadiusDial::wheelStepForRange(row.range), row.step) << row.range;
}

// Lays out the engine so that a parameter's place in the table decides what a recording may reach.
// The 120 parameters of Seq come first, then the counter and ten X parameters of Clock, so a
// target that runs past P119 lands in another module instead of off the table. Adding or
// reordering parameters shifts the numbers the tests below rely on.
class RecKnobs : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t seq = provider.addModule("Seq");
        for (int i = 0; i < 120; ++i)
        {
            char name[8];
            AM_STD::sprintv(name, "P%d", i);
            provider.addParameter(seq, name, AM_ParamType::kFloat, 0, 100, 0);
        }
        const int32_t clock = provider.addModule("Clock");
        // The range 0 to 7 makes eight steps, and its maximum is the value after which the next
        // step wraps to 0.
        counter = static_cast<int32_t>(
            provider.addParameter(clock, "Step", AM_ParamType::kMeter, 0, 7, 0).ParamID);
        for (int i = 0; i < 10; ++i)
            provider.addParameter(clock, ("X" + std::to_string(i)).c_str(), AM_ParamType::kFloat, 0,
                                  100, 0);
        open();
    }
    // Port 0 is the knob's own value, port 2 the parameter of step 0 and port 3 the step counter.
    // With an offset of 4, step s is recorded into P(100 + 4 * s), so step 3 goes to P112.
    AM_View_Rec_Knob& knob()
    {
        AM_View_Rec_Knob& k = add<AM_View_Rec_Knob>({10, 10, 28, 28});
        k.setEditMode(false);
        k.connectParameterPort(0, provider.findParameter("Seq", "P0"));
        k.connectParameterPort(2, provider.findParameter("Seq", "P100"));
        k.connectParameterPort(3, provider.getParamInfo(counter, false));
        k.setRecParamOffset(4);
        return k;
    }
    // The counter stands at the step before the next one.
    void counterAt(float step) { provider.setValue(counter, step); }
    int32_t counter = 0;
};

// Recording is chosen by the flags of the press: the drags after it pass 0 and still record. A
// drag sets the value, and the timer finds the step to write it to from the counter.
TEST_F(RecKnobs, AltDragRecordsIntoTheNextStepsParameterOncePerValue)
{
    AM_View_Rec_Knob& k = knob();
    ASSERT_TRUE(k.mouseDown({24, 24}, kAlt));
    k.mouseDrag({24, 4}, 0); // 20 pixels up: 10 units
    EXPECT_TRUE(provider.edits.empty()) << "nothing is written before the first tick";
    counterAt(2);
    k.timer();
    EXPECT_EQ(k.getStep(), 3);
    EXPECT_FLOAT_EQ(provider.value("Seq", "P112"), 10.0f);
    const size_t written = provider.edits.size();
    k.timer();
    EXPECT_EQ(provider.edits.size(), written) << "the same step and value are written once";
    // Once a step is under way a drag writes to it at once, without waiting for a tick: 24 pixels
    // at half a unit each give 12.
    k.mouseDrag({24, 0}, 0);
    EXPECT_FLOAT_EQ(provider.value("Seq", "P112"), 12.0f);
    counterAt(7); // the maximum: the next step is the first
    k.timer();
    EXPECT_EQ(k.getStep(), 0);
    // Step 0 adds nothing to the base, so the target is P100 itself. It gets the held value of 12
    // although the pointer has not moved since the last step.
    EXPECT_FLOAT_EQ(provider.value("Seq", "P100"), 12.0f);
    k.mouseUp({24, 0}, 0);
    EXPECT_EQ(k.getRecording(), 0);
    EXPECT_FLOAT_EQ(provider.value("Seq", "P0"), 0.0f) << "recording leaves the knob's value";
}

// The target is computed from the offset and the step, so it can be a valid parameter that has
// nothing to do with the steps. Being in the table is not enough: it must belong to the module of
// the parameter on port 2.
TEST_F(RecKnobs, ATargetOutsideTheStepModuleIsNotWritten)
{
    AM_View_Rec_Knob& k = knob();
    k.mouseDown({24, 24}, kAlt);
    k.mouseDrag({24, 14}, 0);
    qxr_test::LogCapture log;
    counterAt(5); // step 6: parameter 124 belongs to the clock
    k.timer();
    EXPECT_TRUE(log.contains("targets parameter 124 outside the module of P100, not written"));
    k.setRecParamOffset(1000000); // past the table
    // The counter at 0 makes the next step 1, so the offset counts once and the target is 1000100.
    // With the counter at 7 the step would be 0 and the offset would have no effect.
    counterAt(0);
    k.timer();
    EXPECT_TRUE(log.contains("not written"));
    for (const std::string& edit : provider.edits)
        EXPECT_EQ(edit.rfind('X', 0), std::string::npos) << edit;
    EXPECT_TRUE(provider.edits.empty());
}

// An offset of 0 must still appear in the script line, and the same property name reads it back
// in.
TEST_F(RecKnobs, APlainDragChangesTheValueAndTheOffsetLineIsAlwaysWritten)
{
    AM_View_Rec_Knob& k = knob();
    ASSERT_TRUE(k.mouseDown({24, 24}, 0));
    k.mouseDrag({24, 14}, 0);
    k.mouseUp({24, 14}, 0);
    EXPECT_FLOAT_EQ(provider.value("Seq", "P0"), 5.0f);
    k.setRecParamOffset(0);
    std::string out;
    k.outputControl(&out);
    EXPECT_NE(out.find("name='recParamOffset' id='0' value='0'"), std::string::npos);
    k.setProperty("recParamOffset", 0, "7");
    EXPECT_EQ(k.getRecParamOffset(), 7);
}

TEST_F(RecKnobs, ADoubleClickResetIsOneStepOfTheUndoHistory)
{
    AM_View_Rec_Knob& k = knob();
    const float before = 80.0f;
    // Both the engine and the knob are given 80 before the double click, so that undo has a value
    // other than the default to return to.
    provider.setValue(provider.findParameter("Seq", "P0")->ParamID, before);
    k.setParameterValue(AM_View_Rec_Knob::kValuePort, &before);
    viewMan->handleDoubleClick({24, 24}, 0);
    ASSERT_FLOAT_EQ(provider.value("Seq", "P0"), 0.0f) << "the parameter's default";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value("Seq", "P0"), 80.0f);
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value("Seq", "P0"), 0.0f);
}

// The gestures go through the view manager, which keeps the undo history, instead of straight to
// the knob as in the tests above. A recording touches several parameters but must form one step,
// separate from the drag before it.
TEST_F(RecKnobs, OneUndoTakesBackEveryStepARecordingWrote)
{
    knob();
    AM_Point press{24, 24};
    viewMan->handleMouseDown(press, 0); // a plain drag first: a step of its own
    viewMan->handleMouseDrag({24, 14});
    viewMan->handleMouseUp({24, 14});
    ASSERT_FLOAT_EQ(provider.value("Seq", "P0"), 5.0f);

    press = {24, 24};
    viewMan->handleMouseDown(press, kAlt);
    // The recorded value is 10 and not 15: the drag is not added to the 5 that P0 holds from the
    // plain drag.
    viewMan->handleMouseDrag({24, 4});        // 10 units
    for (const float at : {0.0f, 1.0f, 3.0f}) // steps 1, 2 and 4
    {
        counterAt(at);
        viewMan->getCurrentControl()->timer();
    }
    viewMan->handleMouseUp({24, 4});
    const char* const written[] = {"P104", "P108", "P116"};
    for (const char* name : written)
        ASSERT_FLOAT_EQ(provider.value("Seq", name), 10.0f) << name;

    viewMan->undo();
    for (const char* name : written)
        EXPECT_FLOAT_EQ(provider.value("Seq", name), 0.0f) << name;
    EXPECT_FLOAT_EQ(provider.value("Seq", "P0"), 5.0f) << "the plain drag is the next step";
    viewMan->redo();
    for (const char* name : written)
        EXPECT_FLOAT_EQ(provider.value("Seq", name), 10.0f) << name;
}

// A ball or meter of its own size that notes where it is painted.
class SizedGraphic : public AM_Graphic
{
public:
    SizedGraphic(AM_ViewMan* owner, float size) : AM_Graphic(owner, 0)
    {
        setWidth(size);
        setHeight(size);
    }
    void paint(AM_Context*, const AM_Rect& r, float, float, float, AM_Colour*, AM_Colour*) override
    {
        places.push_back(r);
    }
    std::vector<AM_Rect> places;
};

// The four parameters are added in the order of the dial's ports: angle, radius, angle meter,
// radius meter. The helper below uses the port number as the parameter number, so a parameter
// added before or between them would connect the ports to the wrong ones.
class RadiusDials : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Pan");
        angle = static_cast<int32_t>(
            provider.addParameter(module, "Angle", AM_ParamType::kFloat, 0, 360, 0).ParamID);
        radius = static_cast<int32_t>(
            provider.addParameter(module, "Radius", AM_ParamType::kFloat, 0, 100, 50).ParamID);
        angleMeter = static_cast<int32_t>(
            provider.addParameter(module, "AMet", AM_ParamType::kMeter, 0, 360, 0).ParamID);
        radiusMeter = static_cast<int32_t>(
            provider.addParameter(module, "RMet", AM_ParamType::kMeter, 0, 100, 0).ParamID);
        open();
    }
    AM_View_RadiusDial& dial()
    {
        AM_View_RadiusDial& d = add<AM_View_RadiusDial>({0, 0, 64, 64});
        d.setEditMode(false);
        for (int32_t port : {0, 1, 2, 3})
            d.connectParameterPort(port, provider.getParamInfo(port, false));
        return d;
    }
    int32_t angle = 0, radius = 0, angleMeter = 0, radiusMeter = 0;
};

TEST_F(RadiusDials, TheAngleWrapsInsteadOfClampingAndTheWheelDoesNothing)
{
    provider.setValue(angle, 350);
    AM_View_RadiusDial& d = dial();
    EXPECT_FLOAT_EQ(d.getWheelStep(), 4.0f);
    ASSERT_TRUE(d.mouseDown({2, 2}, 0)); // beside the ball
    d.mouseDrag({2, -3}, 0);             // 5 pixels up: 10 degrees
    // 350 + 10 is exactly the maximum, which stays 360 and does not become 0. The release then
    // counts 10 pixels from the press, and 350 + 20 = 370 wraps to 10.
    EXPECT_FLOAT_EQ(provider.value(angle), 360.0f);
    d.mouseUp({2, -8}, 0);
    EXPECT_FLOAT_EQ(provider.value(angle), 10.0f);
    provider.edits.clear();
    // The dial reports a wheel step of 4, yet turning the wheel must write nothing.
    d.mouseWheel(1, 0);
    EXPECT_TRUE(provider.edits.empty());
}

TEST_F(RadiusDials, AnAngleFarOutsideTheRangeWrapsOntoTheDial)
{
    AM_View_RadiusDial& d = dial();
    // 730 has to stay last, because the check after the loop reads its result: 730 + 10 = 740,
    // less two turns of 360, is 20. The other values have no meaningful angle left and need only
    // land in the range.
    for (const float from : {1.0e30f, -1.0e30f, std::numeric_limits<float>::infinity(), 730.0f})
    {
        d.setParameterValue(0, &from); // as the host sends it
        ASSERT_TRUE(d.mouseDown({2, 2}, 0));
        d.mouseUp({2, -3}, 0); // 10 degrees
        const float at = provider.value(angle);
        // Both comparisons are false for a NaN, so an infinity that turned into one while wrapping
        // would fail here.
        EXPECT_TRUE(at >= 0.0f && at <= 360.0f) << from << " gave " << at;
    }
    EXPECT_FLOAT_EQ(provider.value(angle), 20.0f);
}

TEST_F(RadiusDials, DraggingTheBallPastTheEdgeKeepsTheRadiusAtItsMaximum)
{
    provider.setValue(radius, 0);
    AM_View_RadiusDial& d = dial();
    auto* ball = new SizedGraphic(viewMan.get(), 8);
    viewMan->addGraphic(ball);
    d.setGraphic(ball, 1);
    ASSERT_TRUE(d.mouseDown({32, 32}, 0)); // the ball at the centre
    d.mouseDrag({132, 32}, 0);             // far to the right
    EXPECT_FLOAT_EQ(provider.value(radius), 100.0f);
    // Straight right is 135 degrees on a dial whose 0 lies 45 degrees left
    // of the top.
    EXPECT_NEAR(provider.value(angle), 135.0f, 0.01f);
    // A quarter turn clockwise from the right adds 90 to 135.
    d.mouseDrag({32, 200}, 0); // straight down
    EXPECT_FLOAT_EQ(provider.value(radius), 100.0f);
    EXPECT_NEAR(provider.value(angle), 225.0f, 0.01f);
    // An 8 pixel ball in a 64 pixel dial can move 32 - 4 = 28 pixels from the centre. At full
    // radius to the right its middle is at (60, 32), so its corner is at (56, 28).
    const AM_Rect at = d.placed(135.0f, 100.0f, 8, 8);
    EXPECT_NEAR(at.x, 56.0f, 1e-4);
    EXPECT_NEAR(at.y, 28.0f, 1e-4);
}

// A ball at the centre has no direction: a click on it, or a drag that
// brings it back there, keeps the angle it had.
TEST_F(RadiusDials, ABallAtTheCentreKeepsItsAngle)
{
    provider.setValue(angle, 90);
    provider.setValue(radius, 0);
    AM_View_RadiusDial& d = dial();
    auto* ball = new SizedGraphic(viewMan.get(), 8);
    viewMan->addGraphic(ball);
    d.setGraphic(ball, 1);
    ASSERT_TRUE(d.mouseDown({32, 32}, 0));
    d.mouseUp({32, 32}, 0);
    EXPECT_FLOAT_EQ(provider.value(angle), 90.0f) << "a click";
    EXPECT_FLOAT_EQ(provider.value(radius), 0.0f);
    ASSERT_TRUE(d.mouseDown({32, 32}, 0));
    d.mouseDrag({32, 60}, 0); // straight down
    EXPECT_NEAR(provider.value(angle), 225.0f, 0.01f);
    // The release moves the ball as a drag does: the radius falls to 0 while the angle stays at
    // the 225 of the drag, not the 90 it started with.
    d.mouseUp({32, 32}, 0); // back to the centre
    EXPECT_NEAR(provider.value(angle), 225.0f, 0.01f);
    EXPECT_FLOAT_EQ(provider.value(radius), 0.0f);
}

// A radius whose minimum lies above 0 stops the ball on the minimum's ring:
// the dial shows the radius the engine keeps.
TEST_F(RadiusDials, ABallDraggedInsideTheRadiusMinimumStopsAtTheMinimum)
{
    ParamInfo* narrow = provider.getParamInfo(radius, false);
    // The minimum is raised before the dial is made and connected.
    narrow->minValue = 20;
    provider.setValue(radius, 50);
    AM_View_RadiusDial& d = dial();
    auto* ball = new SizedGraphic(viewMan.get(), 8);
    viewMan->addGraphic(ball);
    d.setGraphic(ball, 1);
    const AM_Rect at = d.placed(0, 50, 8, 8); // up and to the left
    // Half the ball's size is added to its corner, so the press hits its middle and drags the ball
    // rather than the angle.
    AM_Point press{at.x + 4, at.y + 4};
    viewMan->handleMouseDown(press, 0);
    viewMan->handleMouseDrag({32, 32}); // the centre
    viewMan->handleMouseUp({32, 32});
    EXPECT_FLOAT_EQ(provider.value(radius), 20.0f);
    EXPECT_FLOAT_EQ(d.getRadius(), 20.0f) << "the ball shows the engine's radius";
}

// The rows run in order on one dial, and a reading is compared with the value last shown, not with
// the last reading. The radius 1.5 is only 0.6 above the 0.9 before it, but 1.5 above the 0 still
// shown, so it moves. The angle 0.025 is 0.005 from the shown 0.02 and does not. Each meter is
// judged by itself.
TEST_F(RadiusDials, TheMeterMovesOnlyBeyondItsThresholds)
{
    AM_View_RadiusDial& d = dial();
    struct Row
    {
        float a, r, shownA, shownR;
    };
    for (const Row& row :
         {Row{0.005f, 0.5f, 0, 0}, Row{0.02f, 0.9f, 0.02f, 0}, Row{0.025f, 1.5f, 0.02f, 1.5f}})
    {
        provider.setValue(angleMeter, row.a);
        provider.setValue(radiusMeter, row.r);
        d.timer();
        EXPECT_FLOAT_EQ(d.getAngleMeter(), row.shownA) << row.a;
        EXPECT_FLOAT_EQ(d.getRadiusMeter(), row.shownR) << row.r;
    }
}

} // namespace
