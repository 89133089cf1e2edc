// The undo history of the default skin over the product's engine, fed as a
// musician feeds it: edits of several kinds through the editor's mouse and
// keys, each one step that Alt+U takes back and Alt+R gives again.
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/AM_View_DefaultSkin.h"
#include "AM_View/Controls/AM_View_DefaultSkinCables.h"
#include "AM_View/Controls/AM_View_Display.h"
#include "AM_View/Controls/AM_View_EnvelopeCurve.h"
#include "AM_View/Controls/AM_View_Knob.h"
#include "AM_View/Controls/AM_View_Wires.h"
#include "AM_View/Controls/ControlsRig.h"
#include "presets/AM_PresetLoading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{

using Curve = AM_View_EnvelopeCurve;
constexpr uint32_t kAlt = 8;

class SkinUndo : public qxr_test::ControlsRig
{
protected:
    void SetUp() override
    {
        ControlsRig::SetUp();
        openDefaultSkin();
        viewMan().setEditMode(false);
    }
    template <typename T>
    T& find(const char* name)
    {
        auto* control = dynamic_cast<T*>(viewMan().getRootView()->findDescendant(name));
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }
    float value(const char* module, const char* parameter)
    {
        return engine->getParameterValue(id(module, parameter), false);
    }
    static AM_Point centre(AM_ViewControl& control)
    {
        const AM_Rect r = *control.getRect();
        return {std::round(r.x + r.w / 2), std::round(r.y + r.h / 2)};
    }
    void click(AM_Point at)
    {
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
    }
    void type(const char* keys)
    {
        for (const char* key = keys; *key; ++key)
            viewMan().handleKeyEvent(*key, 0);
    }
    // A knob dragged up by a few pixels: a step of the history that the
    // next edit must not be confused with.
    void drag(AM_ViewControl& control)
    {
        AM_Point at = centre(control);
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseDrag({at.x, at.y - 10});
        viewMan().handleMouseUp({at.x, at.y - 10});
    }
};

TEST_F(SkinUndo, AValueTypedIntoAKnobIsOneStep)
{
    auto& attack = find<AM_View_Knob>("ENV1 Atk");
    automate("ENV1", "Atk", 20);
    drag(find<AM_View_Knob>("ENV1 Rel"));
    const float release = value("ENV1", "Rel");
    ASSERT_NE(release, descriptor("ENV1", "Rel")->defaultValue);

    struct Case
    {
        const char* keys; // typed after a click on the knob, Return last
        float typed;
    };
    for (const Case& c : {Case{"35\r", 35}, Case{"+", 21}})
    {
        automate("ENV1", "Atk", 20);
        click(centre(attack));
        type(c.keys);
        ASSERT_NEAR(value("ENV1", "Atk"), c.typed, 1e-4) << c.keys;

        viewMan().handleKeyEvent('u', kAlt);
        EXPECT_NEAR(value("ENV1", "Atk"), 20, 1e-4) << c.keys << ": the typed value is undone";
        EXPECT_EQ(value("ENV1", "Rel"), release) << c.keys << ": and only that";
        viewMan().handleKeyEvent('r', kAlt);
        EXPECT_NEAR(value("ENV1", "Atk"), c.typed, 1e-4) << c.keys;
    }
}

// A sign typed before the digits is the number's: "-50" and Return set the
// pan's modulation depth to -50 (the sign stepped the depth and the digits
// set +50, the modulation turned the other way), "+5" sets 5; each is one
// step of the history, back to the value before the sign, and a sign alone
// still steps.
TEST_F(SkinUndo, ASignTypedBeforeTheDigitsIsTheNumbersSign)
{
    auto& pan = find<AM_View_Knob>("VCA2 PanDpt");
    drag(find<AM_View_Knob>("ENV1 Rel"));
    const float release = value("ENV1", "Rel");
    struct Case
    {
        const char* keys; // typed after a click on the knob
        float typed;
    };
    for (const Case& c : {Case{"-50\r", -50}, Case{"+5\r", 5}, Case{"-2.5\r", -2.5f}, Case{"-", 19},
                          Case{"5-", 19}})
    {
        automate("VCA2", "PanDpt", 20);
        click(centre(pan));
        type(c.keys);
        ASSERT_NEAR(value("VCA2", "PanDpt"), c.typed, 1e-4) << c.keys;
        viewMan().handleKeyEvent('u', kAlt);
        EXPECT_NEAR(value("VCA2", "PanDpt"), 20, 1e-4) << c.keys << ": one step back";
        EXPECT_EQ(value("ENV1", "Rel"), release) << c.keys << ": and only that";
    }

    // Digits typed once the sign's steps have ended (the keys paused) are a
    // number of their own.
    automate("VCA2", "PanDpt", 20);
    click(centre(pan));
    type("-");
    for (int tick = 0; tick < AM_ViewMan::kWheelGestureTicks; ++tick)
        viewMan().timer();
    type("5\r");
    EXPECT_NEAR(value("VCA2", "PanDpt"), 5, 1e-4);
    viewMan().handleKeyEvent('u', kAlt);
    EXPECT_NEAR(value("VCA2", "PanDpt"), 19, 1e-4) << "the step stays a step";
}

TEST_F(SkinUndo, AnEnvelopeHandleResetByADoubleClickIsOneStep)
{
    auto& curve = find<Curve>("ENV1 Curve");
    automate("ENV1", "Dec", 40);
    automate("ENV1", "Sus", 50);
    drag(find<AM_View_Knob>("ENV1 Rel"));
    const float release = value("ENV1", "Rel");

    const AM_Point handle = curve.handlePoint(Curve::kDecayHandle);
    viewMan().handleDoubleClick({std::round(handle.x), std::round(handle.y)}, 0);
    ASSERT_EQ(value("ENV1", "Dec"), descriptor("ENV1", "Dec")->defaultValue);
    ASSERT_EQ(value("ENV1", "Sus"), descriptor("ENV1", "Sus")->defaultValue);

    viewMan().handleKeyEvent('u', kAlt);
    EXPECT_NEAR(value("ENV1", "Dec"), 40, 1e-4) << "the reset is undone";
    EXPECT_NEAR(value("ENV1", "Sus"), 50, 1e-4);
    EXPECT_EQ(value("ENV1", "Rel"), release) << "and the drag before it stays";
    viewMan().handleKeyEvent('r', kAlt);
    EXPECT_EQ(value("ENV1", "Dec"), descriptor("ENV1", "Dec")->defaultValue);
}

TEST_F(SkinUndo, AWheelTurnStillOpenIsTheStepThatUndoTakesBack)
{
    auto& attack = find<AM_View_Knob>("ENV1 Atk");
    automate("ENV1", "Atk", 20);
    drag(find<AM_View_Knob>("ENV1 Rel"));
    const float release = value("ENV1", "Rel");
    viewMan().handleMouseWheel(centre(attack), 0, 1);
    viewMan().handleMouseWheel(centre(attack), 0, 1);
    const float turned = value("ENV1", "Atk");
    ASSERT_NE(turned, 20);

    // At once, while the wheel's gesture is still open.
    viewMan().handleKeyEvent('u', kAlt);
    EXPECT_NEAR(value("ENV1", "Atk"), 20, 1e-4) << "the wheel turn is undone";
    EXPECT_EQ(value("ENV1", "Rel"), release) << "and not the drag before it";
    for (int tick = 0; tick < 30; ++tick)
        viewMan().timer();
    viewMan().handleKeyEvent('r', kAlt);
    EXPECT_EQ(value("ENV1", "Atk"), turned) << "the turn is still there to redo";
    viewMan().handleKeyEvent('u', kAlt);
    viewMan().handleKeyEvent('u', kAlt);
    EXPECT_NE(value("ENV1", "Rel"), release) << "then the drag";
}

// A drag of the decay handle changes the decay and the sustain only: its
// step gives back those two and leaves the envelope's other times as the
// host's automation set them after the drag.
TEST_F(SkinUndo, AnEnvelopeHandleDragUndoneLeavesTheParametersItDidNotMove)
{
    auto& curve = find<Curve>("ENV1 Curve");
    for (const auto& [parameter, v] :
         {std::pair{"Atk", 20.0f}, std::pair{"Dec", 40.0f}, std::pair{"Sus", 50.0f},
          std::pair{"Rel", 30.0f}, std::pair{"FR", 0.0f}})
        automate("ENV1", parameter, v);
    const AM_Point handle = curve.handlePoint(Curve::kDecayHandle);
    AM_Point at{std::round(handle.x), std::round(handle.y)};
    viewMan().handleMouseDown(at, 0);
    viewMan().handleMouseDrag({at.x + 10, at.y - 10});
    viewMan().handleMouseUp({at.x + 10, at.y - 10});
    const float decay = value("ENV1", "Dec");
    const float sustain = value("ENV1", "Sus");
    ASSERT_NE(decay, 40.0f);
    ASSERT_NE(sustain, 50.0f);
    automate("ENV1", "Atk", 70);
    automate("ENV1", "Rel", 80);
    automate("ENV1", "FR", 25);
    host.calls.clear();

    viewMan().handleKeyEvent('u', kAlt);
    EXPECT_NEAR(value("ENV1", "Dec"), 40, 1e-4) << "the drag is undone";
    EXPECT_NEAR(value("ENV1", "Sus"), 50, 1e-4);
    EXPECT_EQ(value("ENV1", "Atk"), 70) << "the attack is not the drag's";
    EXPECT_EQ(value("ENV1", "Rel"), 80) << "nor the release";
    EXPECT_EQ(value("ENV1", "FR"), 25) << "nor the fall-rise";
    // The host hears the edits of the two parameters and of no other.
    EXPECT_EQ(host.count("performEdit"), 2u);
    viewMan().handleKeyEvent('r', kAlt);
    EXPECT_EQ(value("ENV1", "Dec"), decay);
    EXPECT_EQ(value("ENV1", "Sus"), sustain);
    EXPECT_EQ(value("ENV1", "Atk"), 70);
    EXPECT_EQ(value("ENV1", "Rel"), 80);
}

} // namespace

namespace
{

// A wheel turn is one edit for the host as well: its undo and its redo each
// tell the host of one edit of the knob's parameter.
TEST_F(SkinUndo, AWheelTurnUndoneIsOneEditForTheHost)
{
    auto& attack = find<AM_View_Knob>("ENV1 Atk");
    automate("ENV1", "Atk", 20);
    viewMan().handleMouseWheel(centre(attack), 0, 1);
    viewMan().handleMouseWheel(centre(attack), 0, 1);
    for (int tick = 0; tick < 30; ++tick)
        viewMan().timer();
    const float turned = value("ENV1", "Atk");
    ASSERT_NE(turned, 20);

    for (const char key : {'u', 'r'})
    {
        host.calls.clear();
        viewMan().handleKeyEvent(key, kAlt);
        EXPECT_NEAR(value("ENV1", "Atk"), key == 'u' ? 20 : turned, 1e-4) << key;
        EXPECT_EQ(host.count("performEdit"), 1u) << key;
        EXPECT_EQ(host.count("beginEdit"), 1u) << key;
    }
}

} // namespace

namespace
{

// The header's value display follows the steps: after Alt+U it shows the
// value the step gave back, after Alt+R the value given again.
TEST_F(SkinUndo, TheHeaderValueFollowsUndoAndRedo)
{
    viewMan().timer(); // the refresh the opened skin asked for
    auto* modus = &find<AM_View_Display>("Osc1 TMode");
    const AM_ValueHint* hint = viewMan().getValueHint(0);
    ASSERT_NE(hint, nullptr);
    // Each turn its own step: the wheel's gesture closes after a pause.
    const auto turn = [&]
    {
        viewMan().handleMouseWheel(centre(*modus), 0, 1);
        for (int tick = 0; tick < 30; ++tick)
            viewMan().timer();
    };
    turn();
    const std::string first = hint->valueText;
    turn();
    const std::string second = hint->valueText;
    ASSERT_NE(first, second);

    viewMan().handleKeyEvent('u', kAlt);
    EXPECT_EQ(std::string(hint->valueText), first) << "the undone value is not shown";
    EXPECT_STREQ(hint->longName, modus->getParamInfo(0)->longName);
    EXPECT_TRUE(hint->shown);
    viewMan().handleKeyEvent('r', kAlt);
    EXPECT_EQ(std::string(hint->valueText), second) << "the redone value is shown";
}

} // namespace

namespace
{

// The patch cables' colours are part of their edits: a cable plugged over
// another one, or recoloured by a click, comes back in the colour it had
// when the step is undone (also after a factory preset, which holds no
// colours of its own), and the engine's colour text with it.
TEST_F(SkinUndo, ACableEditUndoneGivesBackTheColourTheCableHad)
{
    const auto settle = [&]
    {
        for (int tick = 0; tick < 3; ++tick)
            viewMan().timer();
    };
    click(centre(find<AM_ViewControl>(AM_View_DefaultSkin::kPatchButtonName)));
    auto& socket = find<AM_View_WireIn>("Filt1 FMSrc input");
    auto& boss = *socket.getBoss();
    const auto colourText = [&]
    {
        const auto id = static_cast<int32_t>(boss.getParamInfo(2)->ParamID);
        return std::string(static_cast<const char*>(provider().getValuePointer(id)));
    };
    const auto plug = [&](const char* jack)
    {
        AM_Point from = centre(find<AM_ViewControl>(jack));
        AM_Point to = centre(socket);
        viewMan().handleMouseDown(from, 0);
        viewMan().handleMouseDrag({(from.x + to.x) / 2, (from.y + to.y) / 2});
        viewMan().handleMouseDrag(to);
        viewMan().handleMouseUp(to);
        settle();
    };
    // A factory preset plugs its cables by the selectors' values alone,
    // with no colour text, which the colours the cables show leave empty.
    AM_Presets::installPresetLoading(*engine);
    std::ifstream file(QXR_FACTORY_DATA_DIR "/Presets/QuintarXR/MIDI Programs/Acid Glide.qxp",
                       std::ios::binary);
    const std::string preset{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(preset.empty());
    provider().setStateInfo(preset.data(), static_cast<int32_t>(preset.size()), "Presets");
    settle();
    ASSERT_EQ(socket.getSource(), &find<AM_View_WireOut>("Wire@Multiple1"));
    ASSERT_EQ(colourText(), "");

    struct Case
    {
        const char* edit;
        std::function<void()> run;
    };
    for (const Case& c : {Case{"plugged over", [&] { plug("Wire@LFO1 Tri"); }},
                          Case{"recoloured", [&] { click(centre(socket)), settle(); }}})
    {
        const int32_t colour = socket.getColourIndex();
        const std::string text = colourText();
        const AM_View_WireOut* source = socket.getSource();
        // A plugged cable takes the colour the process's counter names next,
        // which may be the one shown by chance: the counter is moved on so
        // that it names the colour after it.
        AM_Wires::continueColoursFrom(colour);
        c.run();
        const int32_t changed = socket.getColourIndex();
        ASSERT_NE(changed, colour) << c.edit;

        viewMan().handleKeyEvent('u', kAlt);
        settle();
        EXPECT_EQ(socket.getSource(), source) << c.edit;
        EXPECT_EQ(socket.getColourIndex(), colour) << c.edit << ": the cable's colour";
        EXPECT_EQ(colourText(), text) << c.edit;
        viewMan().handleKeyEvent('r', kAlt);
        settle();
        EXPECT_EQ(socket.getColourIndex(), changed) << c.edit << ": redone";
    }
}

} // namespace

namespace
{

// A switch names its state in the header ("On", "Off") as its own press
// does after the host switches it and after Alt+U and Alt+R, not the text
// from before or a number.
TEST_F(SkinUndo, TheHeaderNamesASwitchsStateAfterTheHostAndUndoSwitchIt)
{
    viewMan().timer(); // the refresh the opened skin asked for
    auto& delay = find<AM_View_Button>("main #Delay1");
    const AM_ValueHint* hint = viewMan().getValueHint(0);
    ASSERT_NE(hint, nullptr);
    click(centre(delay));
    ASSERT_STREQ(hint->valueText, "Off");
    ASSERT_STREQ(hint->longName, delay.getParamInfo(0)->longName);

    automate("main", "#Delay1", 1.0f);
    EXPECT_STREQ(hint->valueText, "On") << "the host switched it on";
    automate("main", "#Delay1", 0.0f);
    EXPECT_STREQ(hint->valueText, "Off");

    click(centre(delay));
    ASSERT_STREQ(hint->valueText, "On");
    viewMan().handleKeyEvent('u', kAlt);
    EXPECT_EQ(value("main", "#Delay1"), 0.0f);
    EXPECT_STREQ(hint->valueText, "Off") << "the undone state";
    viewMan().handleKeyEvent('r', kAlt);
    EXPECT_STREQ(hint->valueText, "On") << "the redone state";

    // A value typed into the switch that has the key focus.
    viewMan().setKeyControlEnabled(true);
    viewMan().setCurrentControl(&delay);
    for (const int32_t key : {int32_t{'0'}, int32_t{AM_ProgramKey::kKeyReturn}})
        viewMan().handleKeyEvent(key, 0);
    EXPECT_EQ(value("main", "#Delay1"), 0.0f);
    EXPECT_STREQ(hint->valueText, "Off") << "the typed state";
}

} // namespace
