// The skin editor's mode over the default skin and the product's engine, as
// a skin designer enters and leaves it with Escape: what the header's info
// display shows once the skin is played again.
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

namespace
{

constexpr int32_t kEscape = 27;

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

} // namespace
