// The modulation assigner over the product's engine: a source dragged onto
// the source selectors of the patch.
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

namespace
{

class ModAssignerOverTheProduct : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        assigner = &add<AM_View_ModAssigner>(*pane, {10, 10, 80, 14});
        assigner->setEditMode(false);
        assigner->setModSource("LFO1 Sine");
    }
    // A display of the parameter's source, as the skin's source boxes are.
    void box(const char* module, const char* parameter, const AM_Rect& rect)
    {
        auto& display = add<AM_View_Display>(*pane, rect);
        display.setEditMode(false);
        display.connectParameterPort(AM_View_Display::kValuePort, descriptor(module, parameter));
    }
    // Presses the assigner, drags onto the point and lets go there; answers
    // whether the control under the point took the source as a drop target.
    bool dropOn(AM_Point at)
    {
        AM_Point press{50, 17};
        viewMan().handleMouseDown(press, 0);
        viewMan().handleMouseDrag({150, 60});
        viewMan().handleMouseDrag(at);
        const bool target = assigner->getDropTarget() != nullptr;
        viewMan().handleMouseUp(at);
        return target;
    }
    float value(const char* module, const char* parameter)
    {
        return engine->getParameterValue(id(module, parameter), false);
    }

    AM_View_ModAssigner* assigner = nullptr;
};

// The voice mixer's "VCA" selector picks from the reduced list (Gate,
// Env1, Env2): "LFO1 Sine", source 18 of the source list, is no value of
// it. Taken, it was clamped to 2 and the amplifier followed Env2.
TEST_F(ModAssignerOverTheProduct, ASelectorOfTheReducedListTakesNoSourceOfTheSourceList)
{
    box("VCA1", "VCA", {200, 100, 100, 16});
    box("VCA1", "ModSrc", {200, 150, 100, 16});
    ASSERT_EQ(assigner->sourceIndex(), 18);
    ASSERT_EQ(value("VCA1", "VCA"), 1.0f) << "the amplifier follows Env1";

    EXPECT_FALSE(dropOn({250, 108}));
    EXPECT_EQ(value("VCA1", "VCA"), 1.0f);
    EXPECT_FALSE(viewMan().canUndo());

    EXPECT_TRUE(dropOn({250, 158})) << "a selector of the source list takes it";
    EXPECT_EQ(value("VCA1", "ModSrc"), 18.0f);
}

} // namespace
