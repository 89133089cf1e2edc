// The parameter a press names to the host's automation click and to the
// recent parameters, through the view manager, on the controls whose parts
// edit parameters of their own: the band, handle, zone or step under the
// pointer, not the control's first port.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/Controls/AM_GenericEQ_View.h"
#include "AM_View/Controls/AM_SplineEQ_View.h"
#include "AM_View/Controls/AM_View_EQ6_View.h"
#include "AM_View/Controls/AM_View_MultiKnob.h"
#include "AM_View/Controls/AM_View_MultiXY.h"
#include "AM_View/Controls/AM_View_ParameterSteps.h"
#include "AM_View/Controls/AM_View_RangeSlider.h"
#include "AM_View/Controls/PadRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Presses points through the view manager and checks which parameter the press reports. SetUp
// publishes thirty float parameters, P0 to P29, and keeps their ids. Each test binds a control's
// ports to them, moves overlapping parts apart by setting values, then hands a point inside one
// part to expectPressNames. As P(k) normally sits on the k-th bound port, the expected index shows
// which port the part stands for.
class PressedPart : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Parts");
        for (int32_t i = 0; i < 30; ++i)
        {
            ParamInfo& info = provider.addParameter(module, ("P" + std::to_string(i)).c_str(),
                                                    AM_ParamType::kFloat, -100, 100, 0);
            // Or-ed in, so the flags addParameter has set stay.
            info.flags |= AM_ParamFlag::kPublished;
            parameters.push_back(id(info));
        }
        openMenus();
    }
    // The control with port first + k bound to P(k), for k below count.
    template <typename T>
    T& control(const AM_Rect& rect, int32_t count, int32_t first = 0)
    {
        // Edit mode is switched off before the ports are bound, so that a press operates the
        // control. With first = 0 port 4 gets P4; a control whose ports start elsewhere passes its
        // first port and still gets P0 for its first part.
        T& made = add<T>(rect);
        made.setEditMode(false);
        for (int32_t k = 0; k < count; ++k)
            made.connectParameterPort(first + k, parameter(k));
        return made;
    }
    ParamInfo* parameter(int32_t k)
    {
        // Looked up by id at each call, so no ParamInfo pointer is held between calls.
        return provider.getParamInfo(parameters[static_cast<size_t>(k)], false);
    }
    // A plain press and release at the point through the view manager names
    // P(k) to the host's click and to the recent parameters; k < 0: none.
    void expectPressNames(const AM_Point& point, int32_t k, const char* part)
    {
        // A failure in here is reported with the part's name, since one test calls this several
        // times.
        SCOPED_TRACE(part);
        // Emptied first, so the comparison below sees the clicks of this press alone; a second
        // click from the release would fail it too.
        provider.hostClicks.clear();
        const ParamInfo* before = viewMan->getRecentParameter(1);
        // The press gets a copy, so the release uses the original point whatever handleMouseDown
        // does to its argument.
        AM_Point pressed = point;
        viewMan->handleMouseDown(pressed, 0);
        viewMan->handleMouseUp(point);
        if (k < 0)
        {
            EXPECT_TRUE(provider.hostClicks.empty());
            EXPECT_EQ(viewMan->getRecentParameter(1), before);
            return;
        }
        EXPECT_EQ(provider.hostClicks, std::vector<int32_t>{parameters[static_cast<size_t>(k)]});
        ASSERT_NE(viewMan->getRecentParameter(1), nullptr);
        // The short names P0 to P29 are unique, so equal names mean the same parameter.
        EXPECT_STREQ(viewMan->getRecentParameter(1)->shortName, parameter(k)->shortName);
    }
    // The first six ports' parameters, the bands' frequencies, apart.
    void spreadBands()
    {
        // Gives 10, 25, 40, 55, 70 and 85, all within -100 to 100.
        for (int32_t band = 0; band < 6; ++band)
            set(parameters[static_cast<size_t>(band)], 10.0f + 15.0f * static_cast<float>(band));
    }
    static AM_Point centre(const AM_Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

    std::vector<int32_t> parameters;
};

TEST_F(PressedPart, AnEQBandHandleNamesItsBandsFrequencyAndTheGainHandleTheOutput)
{
    // Nineteen ports take P0 to P18; the output gain is the last, P18.
    auto& v = control<AM_View_EQ6_View>({0, 0, 221, 117}, 19);
    // Slots count from 1 and handleRect from 0: seven slots serve handles 0 to 5 for the bands and
    // 6 for the output.
    for (int32_t slot = 1; slot <= 7; ++slot)
    {
        auto* handle = new qxr_test::SizedGraphic(viewMan.get(), 10, 10);
        viewMan->addGraphic(handle);
        v.setGraphic(handle, slot);
    }
    spreadBands();
    AM_Rect third, output;
    ASSERT_TRUE(v.handleRect(2, third, true));
    ASSERT_TRUE(v.handleRect(6, output, true));
    expectPressNames(centre(third), 2, "the third band's handle");
    expectPressNames(centre(output), 18, "the output gain's handle");
    // The handle graphics are 10 wide, so 15 from the left edge is 5 past the right one.
    expectPressNames({third.x + 15, 110}, -1, "beside the handles");
}

TEST_F(PressedPart, AGenericEQBandNamesItsFrequencyAndTheGainBoxTheOutput)
{
    auto& v = control<AM_View_GenericEQ_View>({0, 0, 221, 117}, 25);
    spreadBands();
    ASSERT_EQ(v.getBandCount(), 6);
    expectPressNames(centre(v.bandHitBox(3)), 3, "the fourth band");
    expectPressNames(centre(v.gainHitBox()), 24, "the gain box");
}

TEST_F(PressedPart, ASplineEQHandleNamesItsBandsFrequency)
{
    auto& v = control<AM_View_SplineEQ>({0, 0, 221, 117}, 27);
    // Gives -60, -20, 20 and 60.
    for (int32_t band = 0; band < 4; ++band)
        set(parameters[static_cast<size_t>(band)], -60.0f + 40.0f * static_cast<float>(band));
    AM_AGG_Context context(221, 117);
    // Drawn before the handles are read, and their count is asserted before any is indexed.
    v.draw(&context);
    ASSERT_EQ(v.getHandles().size(), 4u);
    expectPressNames(v.getHandles()[2], 2, "the third band's handle");
    expectPressNames(v.getHandles()[0], 0, "the first band's handle");
    expectPressNames({v.getHandles()[2].x, 2}, -1, "above the handles");
}

TEST_F(PressedPart, AMultiXYHandleNamesItsX)
{
    auto& pad = add<AM_View_MultiXY>({0, 0, 128, 128});
    pad.setEditMode(false);
    // Handle h takes P(2h) for x and P(2h + 1) for y, so handle 2 must name P4, not P5. The x
    // values -60, 0 and 60 keep the handles apart.
    for (int32_t h = 0; h < 3; ++h)
    {
        pad.connectParameterPort(AM_View_MultiXY::xPort(h), parameter(2 * h));
        pad.connectParameterPort(AM_View_MultiXY::yPort(h), parameter(2 * h + 1));
        set(parameters[static_cast<size_t>(2 * h)], -60.0f + 60.0f * static_cast<float>(h));
    }
    expectPressNames(pad.handlePosition(2), 4, "the third handle");
    expectPressNames(pad.handlePosition(1), 2, "the second handle");
}

TEST_F(PressedPart, AMultiKnobZoneNamesItsValue)
{
    auto& knob = add<AM_View_MultiKnob>({0, 0, 80, 80});
    knob.setEditMode(false);
    // Each port gets the parameter of its own number, so the indices expected below are also port
    // numbers.
    for (const int32_t port : {0, 2, 4})
        knob.connectParameterPort(port, parameter(port));
    // The knob is 80 wide: x = 5 is below 20, and x = 75 is above 60.
    expectPressNames({5, 30}, 2, "the left quarter");
    expectPressNames({75, 30}, 4, "the right quarter");
    expectPressNames({40, 30}, 0, "the middle");
}

TEST_F(PressedPart, ARangeSlidersMaximumHandleNamesTheMaximum)
{
    auto& slider = control<AM_View_RangeSlider>({0, 0, 20, 200}, 2);
    set(parameters[0], -50.0f);
    set(parameters[1], 50.0f);
    expectPressNames(centre(slider.maxHandleRect()), 1, "the maximum's handle");
    expectPressNames(centre(slider.minHandleRect()), 0, "the minimum's handle");
}

TEST_F(PressedPart, AStepNamesItsOwnParameter)
{
    auto& steps = control<AM_View_ParameterSteps>({0, 0, 200, 100}, 8,
                                                  AM_View_ParameterSteps::kFirstStepPort);
    ASSERT_EQ(steps.getStepCount(), 8);
    // Only x is used from stepToPoint; the press is at half height, so the column alone decides
    // the step.
    float x = 0.0f, y = 0.0f;
    steps.stepToPoint(5, x, y);
    expectPressNames({x, 50}, 5, "the sixth step");
    steps.stepToPoint(0, x, y);
    expectPressNames({x, 50}, 0, "the first step");
}

} // namespace
