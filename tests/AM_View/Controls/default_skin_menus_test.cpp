// The default skin's value menus over the product's engine, as a musician
// opens them: the popup's loop holds the editor's tick, so whatever the
// press changed (the header naming the control and its value) must be on
// the window before the popup shows.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/ControlsRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A popup that closes without a choice and notes, as it opens, what the
// editor still has to paint and what the header names.
class PaintProbe : public AM_PopupMenuPresenter
{
public:
    int32_t choose(const std::vector<AM_PopupMenuItem>&, const AM_Point&) override
    {
        unpainted = 0;
        for (int32_t slot = 0; slot < AM_ViewMan::kDirtySlots; ++slot)
        {
            const AM_Rect& r = viewMan->getDirtySlot(slot);
            if (r.w * r.h >= 1.0f)
                ++unpainted;
        }
        const AM_ValueHint* hint = viewMan->getValueHint(0);
        named = hint ? std::string(hint->longName) + "=" + hint->valueText : std::string();
        ++opened;
        return 0;
    }
    AM_ViewMan* viewMan = nullptr;
    int32_t unpainted = 0;
    int32_t opened = 0;
    std::string named;
};

class DefaultSkinMenus : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        // The editor again, with the window's view manager, whose menus go
        // through a popup presenter.
        editors.clear();
        openAs<AM_AGG_ViewMan, AM_Base_View_Interface>();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        openDefaultSkin();
        viewMan().setEditMode(false);
        auto* windowed = dynamic_cast<AM_AGG_ViewMan*>(&viewMan());
        ASSERT_NE(windowed, nullptr);
        probe.viewMan = windowed;
        windowed->setMenuPresenter(&probe);
        for (int tick = 0; tick < 3; ++tick)
            viewMan().timer();
    }
    void click(const char* name)
    {
        auto* control =
            dynamic_cast<AM_ViewControl*>(viewMan().getRootView()->findDescendant(name));
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
        const AM_Rect r = *control->getRect();
        AM_Point at{std::round(r.x + r.w / 2), std::round(r.y + r.h / 2)};
        // The pointer comes over the control before it presses it.
        viewMan().handleMouseHover(at);
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
    }
    PaintProbe probe;
};

// The sequencer's Time and Gate/Trigger menus, opened one after the other
// as in the editor: each opens over a header that names it.
TEST_F(DefaultSkinMenus, AMenuOpensOverAPaintedHeaderThatNamesItsControl)
{
    const struct
    {
        const char* control;
        const char* named;
    } opened[] = {
        {"Seq1 Time", "Time=1/16"},
        {"Seq1 gate", "Gate/Trigger=gate"},
        {"Seq1 Time", "Time=1/16"},
        {"Seq1 Mul1", "Multiply1=1"},
    };
    int32_t count = 0;
    for (const auto& menu : opened)
    {
        click(menu.control);
        ASSERT_EQ(probe.opened, ++count) << menu.control << " opened no menu";
        EXPECT_EQ(probe.named, menu.named) << menu.control;
        EXPECT_EQ(probe.unpainted, 0)
            << menu.control << ": the popup opened over unpainted changes";
        viewMan().timer();
    }
}

} // namespace
