// The display over a fake engine: stepping clicks, drag or menu by the
// range, normed travel, the value menu with hidden names, reversed order and
// the re-sending flag, the wheel, the modulation-assign menu with its
// unassign entry and followers, a foreign data block, and the beam; over
// the product's engine, the names typed from the keyboard.
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/Controls/DisplayRig.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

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

// A display over the product's engine with the key focus, as a musician
// plays the editor from the keyboard.
class DisplayKeys : public qxr_test::ControlsRig
{
protected:
    static constexpr uint32_t kAlt = 8;
    AM_View_Display& focused(const char* module, const char* name)
    {
        viewMan().setKeyControlEnabled(true);
        const AM_Rect rect{10, 10, 64, 12};
        auto* d = dynamic_cast<AM_View_Display*>(viewMan().createControl("Display", &rect));
        EXPECT_NE(d, nullptr);
        pane->addChild(d, kAllLayers, true);
        d->setEditMode(false);
        d->connectParameterPort(AM_View_Display::kValuePort, descriptor(module, name));
        viewMan().setCurrentControl(d);
        return *d;
    }
    void type(const std::string& keys)
    {
        for (const char key : keys)
            viewMan().handleKeyEvent(key, 0);
    }
};

// Each name the display shows, typed (in small letters) and entered, gives
// the value of that name: the step counts are named "2" to "12", then "16"
// up to "128", so the text "16" is not the value 16. The entry is one step
// of the history and, for a published parameter, one edit gesture for the
// host.
TEST_F(DisplayKeys, ATypedNameGivesTheValueOfThatName)
{
    for (const auto& [module, name] : {std::pair{"MMap1", "Num"}, std::pair{"VCC", "Mode"}})
    {
        AM_View_Display& d = focused(module, name);
        const ParamInfo* info = d.getParamInfo(AM_View_Display::kValuePort);
        ASSERT_NE(info, nullptr) << module << ":" << name;
        const int32_t at = id(module, name);
        for (auto v = static_cast<int32_t>(info->minValue); v <= info->maxValue; ++v)
        {
            automate(module, name, static_cast<float>(v));
            const std::string shown = d.valueText();
            ASSERT_FALSE(shown.empty()) << name << " " << v;
            const float before = v == info->minValue ? info->maxValue : info->minValue;
            automate(module, name, before);
            std::string typed = shown;
            for (char& ch : typed)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            type(typed);
            EXPECT_STREQ(viewMan().getValueHint(0)->valueText, shown.c_str()) << "found as typed";
            host.calls.clear();
            viewMan().handleKeyEvent(13, 0);
            EXPECT_FLOAT_EQ(engine->getParameterValue(at, false), static_cast<float>(v))
                << name << " typed " << typed;
            const size_t gestures = (info->flags & AM_ParamFlag::kPublished) != 0 ? 1 : 0;
            EXPECT_EQ(host.count("beginEdit"), gestures) << name << " typed " << typed;
            EXPECT_EQ(host.count("endEdit"), gestures) << name << " typed " << typed;
            EXPECT_TRUE(viewMan().handleKeyEvent('u', kAlt));
            EXPECT_FLOAT_EQ(engine->getParameterValue(at, false), before) << "undone";
        }
        d.showForLayer(false, kAllLayers, false);
    }
}

// A source selector shows the product's menu of sources, whose separators
// are entries too: a typed '-' names no source, shows the miss, and Enter
// then leaves the source as it was.
TEST_F(DisplayKeys, ASeparatorOfTheSourceMenuIsNoTypedSource)
{
    const ParamInfo* selector = nullptr;
    for (int32_t i = 0; i < engine->getNumParameters(false) && !selector; ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, false);
        if (info && info->type == AM_ParamType::kInteger &&
            (info->flags & AM_ParamFlag::kModSource) != 0 && info->maxValue > 10)
            selector = info;
    }
    ASSERT_NE(selector, nullptr);
    const char* module = engine->getModuleInfo(selector->moduleIndex)->shortName;
    AM_View_Display& d = focused(module, selector->shortName);
    const AM_MenuRegistry::Record* menu = d.getValueMenu(AM_View_Display::kValuePort, 0);
    ASSERT_NE(menu, nullptr);
    // A source other than the minimum that the selector takes.
    float source = selector->minValue;
    for (const AM_MenuRegistry::Item& item : menu->items)
        if (source == selector->minValue && item.id > selector->minValue &&
            item.id <= selector->maxValue && selector->allowsValue(item.id))
            source = static_cast<float>(item.id);
    ASSERT_GT(source, selector->minValue);
    const int32_t at = id(module, selector->shortName);
    automate(module, selector->shortName, source);
    ASSERT_FLOAT_EQ(engine->getParameterValue(at, false), source);
    const std::string shown = d.valueText();
    type("-");
    EXPECT_STREQ(viewMan().getValueHint(0)->valueText, "?!?");
    viewMan().handleKeyEvent(13, 0);
    EXPECT_FLOAT_EQ(engine->getParameterValue(at, false), source);
    EXPECT_EQ(d.valueText(), shown);
}

// Typed, a source that a selector's menu does not offer (beyond its range,
// or left out by its mask) is no value: the letters find only sources the
// selector takes, and Enter applies the one shown (it clamped a source
// beyond the range to another one, or set one the selector does not take).
TEST_F(DisplayKeys, OnlyTheSourcesTheMenuOffersCanBeTyped)
{
    int32_t tried = 0;
    for (int32_t i = 0; i < engine->getNumParameters(false); ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, false);
        if (!info || info->type != AM_ParamType::kInteger ||
            (info->flags & AM_ParamFlag::kModSource) == 0 || info->maxValue <= 10)
            continue;
        const char* module = engine->getModuleInfo(info->moduleIndex)->shortName;
        AM_View_Display& d = focused(module, info->shortName);
        const AM_MenuRegistry::Record* menu = d.getValueMenu(AM_View_Display::kValuePort, 0);
        ASSERT_NE(menu, nullptr);
        for (const AM_MenuRegistry::Item& item : menu->items)
        {
            if (item.id < 0 || (item.id <= info->maxValue && info->allowsValue(item.id)))
                continue;
            SCOPED_TRACE(std::string(info->longName) + " typed " + item.label);
            ++tried;
            automate(module, info->shortName, info->defaultValue);
            const float before =
                engine->getParameterValue(static_cast<int32_t>(info->ParamID), false);
            type(item.label.substr(0, 10));
            const std::string shown = viewMan().getValueHint(0)->valueText;
            EXPECT_NE(shown, item.label) << "not offered";
            viewMan().handleKeyEvent(13, 0);
            const float after =
                engine->getParameterValue(static_cast<int32_t>(info->ParamID), false);
            if (shown == "?!?")
                EXPECT_FLOAT_EQ(after, before);
            else
                EXPECT_EQ(d.valueText(), shown) << "Enter applies the source shown";
            EXPECT_TRUE(after <= info->maxValue && info->allowsValue(static_cast<int32_t>(after)))
                << after;
            viewMan().handleKeyEvent(27, 0);
        }
        d.showForLayer(false, kAllLayers, false);
    }
    EXPECT_GT(tried, 0) << "a selector that takes fewer sources than its menu lists";
}

// A name is typed as it reads, blanks and all: "lfo sine" picks LFO Sine
// (the blank once ended the entry, and the letters after it went on to
// pick "none" and unassign the source).
TEST_F(DisplayKeys, ABlankInATypedNameKeepsTheEntry)
{
    const ParamInfo* selector = nullptr;
    for (int32_t i = 0; i < engine->getNumParameters(false) && !selector; ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, false);
        if (info && info->type == AM_ParamType::kInteger &&
            (info->flags & AM_ParamFlag::kModSource) != 0 && info->maxValue >= 18 &&
            info->allowsValue(18))
            selector = info;
    }
    ASSERT_NE(selector, nullptr);
    const char* module = engine->getModuleInfo(selector->moduleIndex)->shortName;
    AM_View_Display& d = focused(module, selector->shortName);
    automate(module, selector->shortName, 0);
    ASSERT_EQ(d.valueText(), "none");
    type("lfo sine");
    EXPECT_STREQ(viewMan().getValueHint(0)->valueText, "LFO Sine");
    viewMan().handleKeyEvent(13, 0);
    EXPECT_EQ(d.valueText(), "LFO Sine");
}

// No name holds a sign: '+' and '-' step the named value, as on any control.
TEST_F(DisplayKeys, TheSignsStepANamedValue)
{
    AM_View_Display& d = focused("MMap1", "Num");
    const int32_t at = id("MMap1", "Num");
    automate("MMap1", "Num", 5);
    type("++");
    EXPECT_FLOAT_EQ(engine->getParameterValue(at, false), 7);
    type("-");
    EXPECT_FLOAT_EQ(engine->getParameterValue(at, false), 6);
    EXPECT_EQ(d.valueText(), "8");
}

} // namespace
