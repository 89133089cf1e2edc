// The skin editor's mode over the default skin and the product's engine, as
// a skin designer enters and leaves it with Escape: what the header's info
// display shows once the skin is played again, and the history a held key
// leaves.
#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr int32_t kEscape = 27;
constexpr int32_t kRight = 29;

class SkinEditorMode : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        ProcessDescription descriptor;
        provider().getProductInfo(descriptor);
        descriptor.skinEditorAvailable = 1;
        viewMan().setProductDescriptor(descriptor);
        openDefaultSkin();
        status =
            dynamic_cast<AM_View_InfoDisplay*>(viewMan().getRootView()->findDescendant("Status"));
        ASSERT_NE(status, nullptr);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            viewMan().timer();
    }
    // A press and a release in the middle of the named control.
    void click(const char* name)
    {
        auto* control =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name));
        ASSERT_NE(control, nullptr) << name;
        const AM_Rect& r = *control->getRect();
        AM_Point at{r.x + r.w / 2, r.y + r.h / 2};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
    }

    AM_ViewControl* control(const char* name)
    {
        auto* found = dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static size_t childCount(const AM_ViewControl* parent)
    {
        size_t count = 0;
        for (const AM_ViewControl* c = parent->getFirstChildControl(); c; c = c->getNextControl())
            ++count;
        return count;
    }

    bool key(int32_t code) { return viewMan().AM_ViewMan::handleKeyEvent(code, 0); }

    AM_View_InfoDisplay* status = nullptr;
};

// A control picked in edit mode shows its bounds in the header; back at
// playing the skin (Escape), the header shows the preset again at once, not
// the bounds of a control that can no longer be moved.
TEST_F(SkinEditorMode, LeavingEditModeTakesTheBoundsOutOfTheHeader)
{
    viewMan().setEditMode(true);
    ticks(20);
    click("Osc1 Panel title");
    ASSERT_STREQ(viewMan().getValueHint(1)->longName, "Bounds");
    ASSERT_EQ(status->getInfoRecord(), 1u);
    ASSERT_GT(status->getInfoCountdown(), 0) << "the bounds are shown";
    ticks(150);
    EXPECT_GT(status->getInfoCountdown(), 0) << "and stay while the skin is edited";

    const uint32_t before = status->getInvalidationCount();
    ASSERT_TRUE(viewMan().AM_ViewMan::handleKeyEvent(kEscape, 0));
    ASSERT_FALSE(viewMan().isEditMode());
    EXPECT_EQ(status->getInfoCountdown(), 0) << "the status view, drawn again";
    EXPECT_GT(status->getInvalidationCount(), before);

    // Parameter info posted while the skin is played still shows.
    ticks(20);
    viewMan().setValueHintShown(0, true);
    EXPECT_EQ(status->getInfoRecord(), 0u);
    EXPECT_GT(status->getInfoCountdown(), 0);
}

// From a panel's menu in edit mode: "create control" > "module" > ENV2 and
// "reassign children" > Osc2 are each one step that undo takes back and
// redo gives again, and each leaves the skin with edits to save.
TEST_F(SkinEditorMode, ControlsMadeForAModuleAndReassignedChildrenAreUndoSteps)
{
    viewMan().setEditMode(true);
    AM_ViewControl* panel = control("Osc1 Panel");
    AM_ViewControl* tune = control("Osc1 Tune");
    AM_View_Interface& engine = provider();
    auto moduleNamed = [&](const char* name)
    {
        for (int32_t m = 0; m < engine.getNumModules(); ++m)
            if (std::string(engine.getModuleInfo(m)->shortName) == name)
                return m;
        return -1;
    };
    const int32_t osc1 = moduleNamed("Osc1");
    const int32_t osc2 = moduleNamed("Osc2");
    const int32_t env2 = moduleNamed("ENV2");
    ASSERT_GE(osc2, 0);
    ASSERT_GE(env2, 0);
    ASSERT_EQ(tune->getParamInfo(0)->moduleIndex, osc1);
    auto choose = [&](AM_ViewControl* target, int32_t command, int32_t module)
    {
        AM_MenuEntry entry;
        entry.command = AM_menuCommand(module, command);
        target->handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry);
    };

    choose(panel, AM_ControlEditCmd::kReassignChildren, osc2);
    EXPECT_EQ(tune->getParamInfo(0)->moduleIndex, osc2);
    EXPECT_TRUE(viewMan().hasUnsavedEdits()) << "the root menu offers \"save changes\"";
    viewMan().undo();
    EXPECT_EQ(tune->getParamInfo(0)->moduleIndex, osc1) << "the whole panel back on Osc1";
    EXPECT_EQ(control("Osc1 Fine")->getParamInfo(0)->moduleIndex, osc1);
    viewMan().redo();
    EXPECT_EQ(tune->getParamInfo(0)->moduleIndex, osc2);

    AM_ViewControl* host = control("Curves Panel");
    const size_t before = childCount(host);
    viewMan().setUnsavedEdits(false);
    choose(host, AM_ControlEditCmd::kCreateForModule, env2);
    const size_t made = childCount(host);
    ASSERT_GT(made, before + 3);
    EXPECT_TRUE(viewMan().hasUnsavedEdits());
    viewMan().undo();
    EXPECT_EQ(childCount(host), before) << "one step takes every control made back";
    viewMan().redo();
    EXPECT_EQ(childCount(host), made);
}

// A held "+" repeats: the font sizes of one run on a caption are one step
// of the history, as a held "+" on a knob is. Each repeat was a step, so
// half a second of it took the steps before it out of the history (it
// holds ten), and the first repeat joined the keyboard move still open.
TEST_F(SkinEditorMode, AHeldPlusOnACaptionIsOneStepApartFromTheMoveBeforeIt)
{
    viewMan().setEditMode(true);
    ticks(20);
    click("Osc1 Panel title");
    auto* title = dynamic_cast<AM_FontControl*>(viewMan().getCurrentControl());
    ASSERT_NE(title, nullptr);
    const float x = title->getRect()->x;
    const float size = title->getFontSize();
    ASSERT_TRUE(key(kRight));
    for (int repeat = 0; repeat < 12; ++repeat)
        EXPECT_TRUE(key('+'));
    EXPECT_FLOAT_EQ(title->getFontSize(), size + 12);
    ticks(AM_ViewMan::kWheelGestureTicks);

    viewMan().undo();
    EXPECT_FLOAT_EQ(title->getFontSize(), size) << "the whole run";
    EXPECT_FLOAT_EQ(title->getRect()->x, x + 1) << "the move is a step of its own";
    viewMan().undo();
    EXPECT_FLOAT_EQ(title->getRect()->x, x);
    viewMan().redo();
    viewMan().redo();
    EXPECT_FLOAT_EQ(title->getFontSize(), size + 12);

    // A press ends the run: the next "+" is a step of its own.
    key('-');
    AM_Point inside{title->getRect()->x + 2, title->getRect()->y + 2};
    viewMan().handleMouseDown(inside, 0);
    viewMan().handleMouseUp(inside);
    key('-');
    ticks(AM_ViewMan::kWheelGestureTicks);
    viewMan().undo();
    EXPECT_FLOAT_EQ(title->getFontSize(), size + 11);
    viewMan().undo();
    EXPECT_FLOAT_EQ(title->getFontSize(), size + 12);
}

} // namespace
