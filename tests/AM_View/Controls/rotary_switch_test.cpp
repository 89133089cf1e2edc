// The rotary switch over a fake engine: travel per step, the whole range in
// one travel, the wheel, the value menu with hidden texts and its limit, the
// graphic's part of the turn, the value label that follows every change,
// the range of a meta parameter and the script lines.
#include "AM_View/Controls/AM_View_KnobInt.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/MenuRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

constexpr uint32_t kSecondary = 2;

class RotarySwitches : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        octave = id(provider.addParameter(module, "Octave", AM_ParamType::kInteger, 0, 10, 0));
        wave = id(provider.addParameter(module, "Wave", AM_ParamType::kInteger, 0, 4, 0));
        slots38 = id(provider.addParameter(module, "Slot", AM_ParamType::kInteger, 0, 39, 0));
        slots40 = id(provider.addParameter(module, "Bank", AM_ParamType::kInteger, 0, 40, 0));
        macro = id(provider.addParameter(module, "Macro", AM_ParamType::kMeta, -100, 100, 0));
        secondModule = provider.addModule("Osc2");
        otherWave =
            id(provider.addParameter(secondModule, "Wave", AM_ParamType::kInteger, 0, 4, 0));
        provider.setValueNames(otherWave, {"Sine", "Saw", "Noise", "Square", "Pulse"});
        provider.setValueNames(wave, {"Saw", "#hidden", "Square", "Sine", "Noise"});
        openMenus();
    }
    AM_View_KnobInt& knob(int32_t parameter)
    {
        return bound<AM_View_KnobInt>(parameter, {100, 100, 28, 28});
    }
    void dragUp(AM_View_KnobInt& k, float pixels)
    {
        k.mouseDown({114, 114}, 0);
        k.mouseDrag({114, 114 - pixels}, 0);
        k.mouseUp({114, 114 - pixels}, 0);
    }
    size_t valueEntries() const
    {
        size_t n = 0;
        for (const AM_MenuEntry* e : const_cast<RotarySwitches*>(this)->menus().entries())
            if ((e->command & 0xFFFF) == 23)
                ++n;
        return n;
    }

    int32_t octave = 0;
    int32_t wave = 0;
    int32_t slots38 = 0;
    int32_t slots40 = 0;
    int32_t macro = 0;
    int32_t secondModule = 0;
    int32_t otherWave = 0;
};

TEST_F(RotarySwitches, EachStepTakesItsTravel)
{
    AM_View_KnobInt& k = knob(octave);
    k.setSteps(1, 40);
    const struct
    {
        float pixels;
        float value;
    } cases[] = {{19, 0}, {20, 1}, {60, 2}};
    for (const auto& c : cases)
    {
        set(octave, 0);
        dragUp(k, c.pixels);
        EXPECT_FLOAT_EQ(provider.value(octave), c.value) << c.pixels;
    }
}

TEST_F(RotarySwitches, WithoutConstantStepsTheWholeRangeTakesOneTravel)
{
    AM_View_KnobInt& k = knob(wave);
    k.setSteps(0, 100);
    for (const float steps : {1.0f, 2.0f, 4.0f})
    {
        set(wave, 0);
        dragUp(k, 25 * steps);
        EXPECT_FLOAT_EQ(provider.value(wave), steps);
    }
    set(wave, 0);
    dragUp(k, 1000);
    EXPECT_FLOAT_EQ(provider.value(wave), 4) << "clamped";
    k.mouseWheel(-1, 0);
    EXPECT_FLOAT_EQ(provider.value(wave), 3);
}

// A meta parameter (a macro of -100 to 100, default 0) turns over its own
// range: below 0 too, and a double click resets it to its default. Bound
// in place of a named integer parameter, it shows numbers, not the names.
TEST_F(RotarySwitches, AMetaParameterTurnsOverItsOwnRangeAndResetsToItsDefault)
{
    AM_View_KnobInt& k = knob(macro);
    k.setSteps(1, 20);
    set(macro, -50);
    EXPECT_EQ(k.getSwitchValue(), -50);
    EXPECT_FLOAT_EQ(k.graphicValue(), 0.25f);
    dragUp(k, -40);
    EXPECT_FLOAT_EQ(provider.value(macro), -52.0f) << "two steps down from -50";
    set(macro, 100);
    k.mouseWheel(-1, 0);
    viewMan->endUndo();
    EXPECT_FLOAT_EQ(provider.value(macro), 99.0f);
    viewMan->handleDoubleClick({114, 114}, 0);
    viewMan->handleMouseUp({114, 114});
    EXPECT_FLOAT_EQ(provider.value(macro), 0.0f) << "the default";

    AM_View_KnobInt& rebound = bound<AM_View_KnobInt>(wave, {200, 100, 28, 28});
    rebound.connectParameterPort(AM_View_KnobInt::kValuePort, provider.getParamInfo(macro, false));
    set(macro, 2);
    rebound.mouseEnter({}, {214, 114});
    EXPECT_STREQ(viewMan->getValueHint(0)->valueText, "2") << "not the name of Wave's 2";
}

TEST_F(RotarySwitches, TheMenuListsValuesBelowFortyButNotHiddenOnes)
{
    struct Case
    {
        int32_t parameter;
        size_t entries;
    };
    const Case cases[] = {{slots38, 40}, {slots40, 0}, {wave, 4}};
    for (const Case& c : cases)
    {
        AM_View_KnobInt& k = knob(c.parameter);
        k.mouseDown({114, 114}, kSecondary);
        EXPECT_EQ(valueEntries(), c.entries) << c.parameter;
    }
    // The hidden value stays reachable by dragging.
    AM_View_KnobInt& k = knob(wave);
    k.setSteps(1, 10);
    dragUp(k, 10);
    EXPECT_FLOAT_EQ(provider.value(wave), 1);
    // Choosing an entry sets its value.
    k.mouseDown({114, 114}, kSecondary);
    choose(k, AM_MenuType_ControlMenu, menus().entry("Sine"));
    EXPECT_FLOAT_EQ(provider.value(wave), 3);
}

TEST_F(RotarySwitches, ItsLabelShowsTheValueAfterEveryChangeFromTheEditorOrTheHost)
{
    AM_View_KnobInt& k = knob(wave);
    auto* label = new AM_View_Label(viewMan.get(), {0, 30, 48, 12});
    k.addChild(label, kAllLayers, true);
    EXPECT_STREQ(label->getText(), "Saw") << "the value when it is added";
    label->setProperty("labeltext", 0, "Wave");
    EXPECT_STREQ(label->getText(), "Saw") << "the skin's text does not replace the value";

    k.setSteps(1, 20);
    dragUp(k, 40);
    EXPECT_FLOAT_EQ(provider.value(wave), 2.0f);
    EXPECT_STREQ(label->getText(), "Square") << "a drag in the editor";
    set(wave, 4);
    EXPECT_STREQ(label->getText(), "Noise") << "a change from the host";
    k.mouseWheel(-1, 0);
    EXPECT_STREQ(label->getText(), "Sine") << "the wheel";
}

// Bound to another module's parameter (the skin editor's reassignment of a
// panel's controls), the switch's value label shows that parameter's value,
// not its name.
TEST_F(RotarySwitches, ItsLabelShowsTheValueOfAParameterItIsBoundTo)
{
    AM_View_KnobInt& k = knob(wave);
    auto* label = new AM_View_Label(viewMan.get(), {0, 30, 48, 12});
    k.addChild(label, kAllLayers, true);
    set(wave, 2);
    set(otherWave, 2);
    ASSERT_STREQ(label->getText(), "Square");
    k.reconnectPorts(static_cast<uint32_t>(secondModule), false);
    ASSERT_EQ(k.getParamInfo(AM_View_KnobInt::kValuePort), provider.getParamInfo(otherWave, false));
    EXPECT_STREQ(label->getText(), "Noise");
    k.connectParameterPort(AM_View_KnobInt::kValuePort, provider.getParamInfo(wave, false));
    EXPECT_STREQ(label->getText(), "Square");
}

// The header names the value the switch shows after the host changes it, as
// after the switch's own turn.
TEST_F(RotarySwitches, TheHeaderNamesTheValueAChangeFromTheHostGives)
{
    AM_View_KnobInt& k = knob(wave);
    k.setSteps(1, 20);
    dragUp(k, 40);
    const AM_ValueHint* hint = viewMan->getValueHint(0);
    ASSERT_STREQ(hint->valueText, "Square");
    set(wave, 4);
    EXPECT_STREQ(hint->valueText, "Noise");
    EXPECT_STREQ(hint->longName, "Wave");
}

TEST_F(RotarySwitches, AHostValueOutsideTheRangeShowsTheEnginesValue)
{
    AM_View_KnobInt& k = knob(octave);
    struct Row
    {
        float sent; // what the host sends
        float kept; // what the engine keeps of it
        int32_t wheel;
        float then;
    };
    for (const Row& row :
         {Row{1.0e10f, 10, -1, 9}, Row{std::nanf(""), 3, -1, 2}, Row{-50, 0, 1, 1}})
    {
        provider.setValue(octave, row.kept);
        provider.extern_setParameter(octave, &row.sent, false);
        k.mouseWheel(row.wheel, 0);
        EXPECT_FLOAT_EQ(provider.value(octave), row.then) << row.sent;
        viewMan->endUndo();
    }
}

TEST_F(RotarySwitches, TheGraphicValueSpansThePartOfTheTurnGiven)
{
    AM_View_KnobInt& k = knob(wave);
    k.setAngles(20, 80);
    set(wave, 0);
    EXPECT_FLOAT_EQ(k.graphicValue(), 0.2f);
    set(wave, 4);
    EXPECT_FLOAT_EQ(k.graphicValue(), 0.8f);
    std::string out;
    k.outputControl(&out);
    EXPECT_NE(out.find("name='angleValue1' id='0' value='20.00'"), std::string::npos) << out;
    EXPECT_NE(out.find("name='constSteps' id='0' value='1'"), std::string::npos);
    k.setProperty("stepSize", 0, "0");
    out.clear();
    k.outputControl(&out);
    EXPECT_NE(out.find("name='stepSize' id='0' value='1'"), std::string::npos)
        << "a step of no travel is raised to one pixel";
}

} // namespace
