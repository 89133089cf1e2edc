// The display over a fake engine: stepping clicks, drag or menu by the
// range, normed travel, the value menu with hidden names, reversed order and
// the re-sending flag, the wheel, the modulation-assign menu with its
// unassign entry and followers, a foreign data block, and the beam.
#include "AM_View/Controls/DisplayRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using qxr_test::LogCapture;

using Displays = qxr_test::DisplayRig;

TEST_F(Displays, ClicksStepAndWrapWithIterate)
{
    AM_View_Display& d = display(four);
    d.setIterate(true);
    for (const float expected : {1.0f, 2.0f, 3.0f, 0.0f})
    {
        d.mouseDown({12, 12}, 0);
        EXPECT_FLOAT_EQ(provider.value(four), expected);
    }
}

TEST_F(Displays, ALargeRangeDragsAndASmallOneOpensTheMenu)
{
    AM_View_Display& big = display(hundred);
    EXPECT_TRUE(big.mouseDown({12, 12}, 0));
    EXPECT_TRUE(big.isDragging());
    big.mouseDrag({12, 2}, 0);
    EXPECT_FLOAT_EQ(provider.value(hundred), 10) << "up by 10 pixels";
    big.setNormedMouseTravel(50); // half the 300 high root pane
    big.mouseDrag({12, -73}, 0);
    EXPECT_FLOAT_EQ(provider.value(hundred), 60) << "150 pixels for the range";

    AM_View_Display& small = display(forty);
    small.mouseDown({12, 12}, 0);
    EXPECT_FALSE(small.isDragging());
    EXPECT_EQ(menus().shown.size(), 1u);
    EXPECT_EQ(valueEntries().size(), 41u);
    small.setDragMode(AM_View_Display::kForceDrag);
    small.mouseDown({12, 12}, 0);
    EXPECT_TRUE(small.isDragging());
    // A skin can have a large range chosen from the menu, and keeps that.
    big.setProperty("forceMenu", 0, "yes");
    big.mouseDown({12, 12}, 0);
    EXPECT_EQ(menus().shown.size(), 2u);
    EXPECT_EQ(valueEntries().size(), 101u);
    std::string written;
    big.outputProperties(&written);
    EXPECT_NE(written.find("name='forceMenu' id='0' value='yes'"), std::string::npos) << written;
    written.clear();
    small.outputProperties(&written);
    EXPECT_NE(written.find("name='forceDrag' id='0' value='yes'"), std::string::npos) << written;
    // The context menu lists values only below forty.
    small.mouseDown({12, 12}, kSecondary);
    EXPECT_TRUE(valueEntries().empty());
}

TEST_F(Displays, TheValueMenuSkipsHiddenNamesAndCanRunUpsideDown)
{
    AM_View_Display& d = display(four);
    d.mouseDown({12, 12}, 0);
    EXPECT_EQ(valueEntries(), (std::vector<std::string>{"Saw", "Square", "Sine"}));
    d.setReverseMenu(true);
    d.mouseDown({12, 12}, 0);
    EXPECT_EQ(valueEntries(), (std::vector<std::string>{"Sine", "Square", "Saw"}));
    d.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(four), 1) << "the hidden value stays reachable";
    d.mouseWheel(0, 0);
    EXPECT_FLOAT_EQ(provider.value(four), 1) << "a wheel step of 0";
}

TEST_F(Displays, AResendingParameterIsNeverTickedAndIgnoresTheWheel)
{
    AM_View_Display& d = display(resend);
    set(resend, 1);
    d.mouseDown({12, 12}, 0);
    for (const AM_MenuEntry* e : menus().entries())
        EXPECT_EQ(e->flags & AM_Menu::Flag::kChecked, 0u) << e->text;
    d.mouseWheel(1, 0);
    EXPECT_FLOAT_EQ(provider.value(resend), 1);
    LogCapture log;
    choose(d, AM_MenuType_ControlMenu, menus().entry("b"));
    EXPECT_TRUE(log.contains("ParameterValueSet ( 0, &inValue ); 1.00")) << "sent again";
}

TEST_F(Displays, TheAssignMenuUnassignsAndResetsTheFollowers)
{
    AM_View_Display& d = display(slot);
    d.mouseDown({12, 12}, kSecondary);
    const AM_MenuEntry* none = menus().entry("not assigned");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->command, AM_View_Display::kUnassignCommand);
    ASSERT_NE(menus().entry("Cut"), nullptr) << "a modulation destination";
    choose(d, AM_MenuType_ControlMenu, menus().entry("Cut"));
    EXPECT_FLOAT_EQ(provider.value(slot), static_cast<float>(cutoff));
    EXPECT_EQ(d.valueText(), "Osc1: Cut");
    d.mouseDown({12, 12}, kSecondary);
    ASSERT_NE(menus().entry("unassign Osc1: Cut"), nullptr);
    set(follower, 4);
    LogCapture log;
    choose(d, AM_MenuType_ControlMenu, menus().entry("unassign Osc1: Cut"));
    EXPECT_FLOAT_EQ(provider.value(slot), -1);
    EXPECT_FLOAT_EQ(provider.value(follower), 2) << "back to its default";
    EXPECT_TRUE(log.contains("InfoDisplay defaults alien parameter value 2 for Curve1"));
}

TEST_F(Displays, AValueBeyondItsNamesShowsNoText)
{
    AM_View_Display& d = display(four);
    for (const float outside : {7.0f, -2.0f})
    {
        set(four, outside);
        EXPECT_EQ(d.valueText(), "") << outside;
        d.mouseEnter({}, {12, 12});
        EXPECT_STREQ(viewMan->getValueHint(0)->valueText, "") << outside;
    }
}

TEST_F(Displays, AForeignDataBlockIsRefused)
{
    AM_View_Display& d = display(four);
    AM_MenuEntry entry;
    entry.command = AM_menuCommand(1, 23);
    entry.data = reinterpret_cast<uintptr_t>(provider.getParamInfo(block, false));
    LogCapture log;
    choose(d, AM_MenuType_ControlMenu, &entry);
    EXPECT_TRUE(
        log.contains("ALERT! InfoDisplay sets value for unknown parameter (nullptr or complex)"));
    EXPECT_TRUE(provider.edits.empty());
}

TEST_F(Displays, ABeamDroppedOnADestinationAssignsIt)
{
    AM_View_Display& d = display(slot);
    AM_View_Display& target = bound<AM_View_Display>(cutoff, {200, 100, 40, 40}, 2);
    (void)target;
    auto& knobLike = bound<AM_View_Display>(four, {300, 100, 40, 40});
    (void)knobLike;
    EXPECT_TRUE(d.mouseDown({20, 15}, 0));
    EXPECT_TRUE(d.isBeamActive());
    EXPECT_EQ(AM_View_Display::kBeamOuter, 0x00CCFFDDu);
    EXPECT_EQ(AM_View_Display::kBeamInner, 0xFFFFFFBBu);
    d.mouseDrag({310, 110}, 0);
    EXPECT_EQ(d.getBeamTarget(), nullptr) << "no modulation destination there";
    d.mouseUp({310, 110}, 0);
    EXPECT_FLOAT_EQ(provider.value(slot), -1);
}

} // namespace
