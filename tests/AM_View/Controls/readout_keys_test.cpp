// Controls that only show a parameter (the value display, the shaded
// primitive whose value only redraws it), made by their skin type over the
// product's engine in an editor with key control on, as a musician plays
// the editor from the keyboard.
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

namespace
{

constexpr int32_t kRight = 29;
constexpr int32_t kReturn = 13;

class ReadoutKeys : public qxr_test::ControlsRig
{
protected:
    float resonance()
    {
        return *static_cast<const float*>(provider().getValuePointer(id("Filt1", "Res")));
    }
};

// Neither changes its parameter: the arrow keys do not give it the key
// focus, a click tells the host of no edit, and keys typed after the click
// change nothing and leave no step in the history.
TEST_F(ReadoutKeys, AReadoutTakesNoKeyFocusAndTypedKeysLeaveItsParameterAlone)
{
    viewMan().setKeyControlEnabled(true);
    qxr_test::TestKnob& knob = knobIn(*pane, {10, 10, 40, 40});
    knob.connectParameterPort(0, descriptor("Filt1", "Cutoff"));
    struct Case
    {
        const char* type;
        int32_t digit; // another for each, so that a typed value shows
    };
    float x = 80;
    for (const Case& c : {Case{"ValueDisplay", '2'}, Case{"ViewPrimitive", '3'}})
    {
        SCOPED_TRACE(c.type);
        const AM_Rect rect{x, 24, 40, 12};
        x += 60;
        AM_ViewControl* readout = viewMan().createControl(c.type, &rect);
        ASSERT_NE(readout, nullptr);
        pane->addChild(readout, kAllLayers, true);
        readout->setEditMode(false);
        readout->connectParameterPort(0, descriptor("Filt1", "Res"));
        ASSERT_EQ(readout->getParamInfo(0), descriptor("Filt1", "Res"));
        const float before = resonance();
        const AM_UndoObject* history = viewMan().getUndoHistory();

        viewMan().setCurrentControl(&knob);
        viewMan().handleKeyEvent(kRight, 0);
        EXPECT_EQ(viewMan().getCurrentControl(), &knob) << "the readout to the right";

        const AM_Rect& r = *readout->getRect();
        AM_Point at{r.x + r.w / 2, r.y + r.h / 2};
        host.calls.clear();
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
        EXPECT_EQ(host.calls, std::vector<std::string>{})
            << "a press begins no edit gesture with the host (which would write automation "
               "of a parameter the press does not change)";
        viewMan().setCurrentControl(readout);
        for (const int32_t key : {c.digit, kReturn, int32_t{'+'}, int32_t{'+'}, kRight})
            viewMan().handleKeyEvent(key, 0);
        EXPECT_FLOAT_EQ(resonance(), before);
        EXPECT_EQ(viewMan().getUndoHistory(), history) << "no new step";
        readout->showForLayer(false, kAllLayers, false);
    }
}

} // namespace
