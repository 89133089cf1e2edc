// The button and the radio group over a fake engine: toggling with its on
// value, clones of a master, push-only timing, the pane it follows, the web
// menu and what it opens, script lines and the bits of the radio rows; and
// the button actions bound by name.
#include "AM_View/AM_View_ButtonActions.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/MenuRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LogCapture;

class Buttons : public qxr_test::MenuRig
{
protected:
    void SetUp() override
    {
        MenuRig::SetUp();
        const int32_t module = provider.addModule("Osc1");
        onOff = id(provider.addParameter(module, "On", AM_ParamType::kInteger, 0, 1, 0));
        wave = id(provider.addParameter(module, "Wave", AM_ParamType::kInteger, 0, 5, 0));
        bits = id(provider.addParameter(module, "Bits", AM_ParamType::kInteger, 0, 7, 0));
        odd = id(provider.addParameter(module, "Odd", AM_ParamType::kInteger, 0, 5, 0));
        for (int32_t& gate : gates)
            gate = id(provider.addParameter(module, "Gates", AM_ParamType::kInteger, 0, 65535, 0));
        openMenus();
        AM_View_Button::setShellOpener(
            [this](const std::string& target)
            {
                opened.push_back(target);
                return true;
            });
    }
    void TearDown() override
    {
        AM_View_Button::setShellOpener({});
        MenuRig::TearDown();
    }
    AM_View_Button& button(int32_t parameter, const AM_Rect& rect = {10, 10, 26, 12})
    {
        return bound<AM_View_Button>(parameter, rect);
    }
    void press(AM_ViewControl& c, uint32_t modifiers = 0)
    {
        const AM_Rect& r = *c.getRect();
        c.mouseDown({r.x + 1, r.y + 1}, modifiers);
    }
    void release(AM_ViewControl& c) { c.mouseUp({c.getRect()->x + 1, c.getRect()->y + 1}, 0); }
    // A double click as the editor delivers it: a click, then the second
    // press as a double click, and its release.
    void doubleClick(AM_Point at)
    {
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseUp(at);
        viewMan->handleDoubleClick(at, 0);
        viewMan->handleMouseUp(at);
    }

    int32_t onOff = 0;
    int32_t wave = 0;
    int32_t bits = 0;
    int32_t odd = 0;
    // Three sixteen-step gate masks.
    int32_t gates[3] = {};
    std::vector<std::string> opened;
};

TEST_F(Buttons, APressTogglesBetweenTheMinimumAndTheOnValue)
{
    struct Case
    {
        int32_t parameter;
        float onValue;
        std::vector<float> presses;
    };
    const Case cases[] = {{onOff, 1, {1, 0, 1}}, {wave, 3, {3, 0, 3}}};
    for (const Case& c : cases)
    {
        AM_View_Button& b = button(c.parameter);
        b.setOnValue(c.onValue);
        for (const float expected : c.presses)
        {
            press(b);
            EXPECT_FLOAT_EQ(provider.value(c.parameter), expected) << "on value " << c.onValue;
            EXPECT_EQ(b.isOn(), expected == c.onValue);
        }
    }
}

// A button without a parameter (the preset browser's junk and mode
// buttons) holds its value alone: every press redraws it, or the old look
// stays wherever no neighbour's redraw happens to cover it.
TEST_F(Buttons, APressOfAButtonWithoutAParameterRedrawsIt)
{
    AM_View_Button& b = add<AM_View_Button>({10, 10, 26, 12});
    for (const bool on : {true, false, true})
    {
        const uint32_t before = b.getInvalidationCount();
        press(b);
        EXPECT_EQ(b.isOn(), on);
        EXPECT_GT(b.getInvalidationCount(), before) << "press to " << on;
    }
}

TEST_F(Buttons, ClonesOfAMasterLightOnlyThePressedOne)
{
    AM_View_Button& master = button(wave, {0, 0, 20, 10});
    master.setProperty("isMaster", 0, "YES");
    ASSERT_TRUE(master.isMasterButton());
    std::vector<AM_View_Button*> clones;
    for (int32_t i = 0; i < 3; ++i)
    {
        AM_View_Button& clone = add<AM_View_Button>({30.0f * static_cast<float>(i + 1), 0, 20, 10});
        clone.setEditMode(false);
        clone.setProperty("master", 0, master.getName());
        clone.setOnValue(static_cast<float>(i));
        ASSERT_EQ(clone.getMaster(), &master);
        clones.push_back(&clone);
    }
    press(*clones[1]);
    EXPECT_FLOAT_EQ(provider.value(wave), 1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(clones[static_cast<size_t>(i)]->isOn(), i == 1) << i;
    // The copy of a master follows it.
    std::unique_ptr<AM_View_Button> copy(master.cloneButton());
    EXPECT_EQ(copy->getMaster(), &master);
    EXPECT_FALSE(copy->isMasterButton());
}

// Clicks as the editor delivers them: the second press of a double click
// toggles again, and a member of a group sets its master's parameter.
// Each is a step of the history that undo takes back, mirror included.
TEST_F(Buttons, ADoubleClicksSecondToggleAndAMembersPressAreUndone)
{
    AM_View_Button& b = button(onOff, {10, 10, 26, 12});
    b.connectParameterPort(AM_View_Button::kMirrorPort, provider.getParamInfo(odd, false));
    AM_Point at{12, 12};
    doubleClick(at);
    ASSERT_FLOAT_EQ(provider.value(onOff), 0);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(onOff), 1) << "the double click's toggle is taken back";
    EXPECT_FLOAT_EQ(provider.value(odd), 1) << "and its mirror";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(onOff), 0) << "then the first click's";

    AM_View_Button& master = button(wave, {40, 10, 20, 10});
    master.setProperty("isMaster", 0, "YES");
    AM_View_Button& member = add<AM_View_Button>({70, 10, 20, 10});
    member.setEditMode(false);
    member.setProperty("master", 0, master.getName());
    member.setOnValue(3);
    set(wave, 2);
    AM_Point onMember{72, 12};
    viewMan->handleMouseDown(onMember, 0);
    viewMan->handleMouseUp(onMember);
    ASSERT_FLOAT_EQ(provider.value(wave), 3);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(wave), 2) << "the member's press is taken back";
    EXPECT_FALSE(member.isOn());
}

TEST_F(Buttons, APushOnlyButtonStaysOnAtLeastThreeTicks)
{
    AM_View_Button& b = button(onOff);
    b.setProperty("PushOnly", 1, "Yes");
    ASSERT_TRUE(b.isPushOnly());
    LogCapture log;
    press(b);
    EXPECT_TRUE(log.contains("AM_View_Button::mouseDown PushOnly"));
    release(b);
    EXPECT_FLOAT_EQ(provider.value(onOff), 1) << "a brief click";
    b.timer();
    b.timer();
    EXPECT_FLOAT_EQ(provider.value(onOff), 1);
    b.timer();
    EXPECT_FLOAT_EQ(provider.value(onOff), 0) << "the third tick after the release";

    press(b);
    for (int i = 0; i < 10; ++i)
        b.timer();
    EXPECT_FLOAT_EQ(provider.value(onOff), 1) << "held";
    release(b);
    EXPECT_FLOAT_EQ(provider.value(onOff), 0) << "off at the release";
}

// A push-only click goes back to off by itself: it is no step of the
// history, so undo and redo pass it by and never leave the button on.
TEST_F(Buttons, APushOnlyClickIsNoStepOfTheHistory)
{
    AM_View_Button& toggle = button(wave, {40, 10, 26, 12});
    AM_View_Button& push = button(onOff);
    push.setProperty("PushOnly", 1, "Yes");
    for (AM_View_Button* b : {&toggle, &push})
    {
        AM_Point at{b->getRect()->x + 1, b->getRect()->y + 1};
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseUp(at);
    }
    for (int tick = 0; tick < 5; ++tick)
        push.timer();
    ASSERT_FLOAT_EQ(provider.value(wave), 1);
    ASSERT_FLOAT_EQ(provider.value(onOff), 0);
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(wave), 0) << "undo takes back the toggle before";
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(wave), 1);
    for (int tick = 0; tick < 5; ++tick)
        push.timer();
    EXPECT_FLOAT_EQ(provider.value(onOff), 0) << "redo leaves the push button off";
    EXPECT_FALSE(push.isOn());
}

TEST_F(Buttons, AButtonShowsItsPaneAndResetsWhenThePaneIsClosedElsewhere)
{
    auto& client = add<qxr_test::TestPane>({100, 100, 50, 50});
    client.showForLayer(false, kAllLayers, false);
    AM_View_Button& b = button(onOff);
    b.attachPane(&client);
    press(b);
    EXPECT_TRUE(client.isVisible(false));
    press(b);
    EXPECT_FALSE(client.isVisible(false));
    press(b);
    ASSERT_TRUE(client.isVisible(false));
    client.showForLayer(false, kAllLayers, false);
    LogCapture log;
    b.timer();
    EXPECT_TRUE(log.contains("resetting button state because client pane is null / not visible"));
    EXPECT_FLOAT_EQ(b.value, 0);
}

TEST_F(Buttons, ScriptLinesNameTheCommandInHexadecimalAndMissingControlsAreReported)
{
    AM_View_Button& b = button(onOff);
    std::string out;
    b.outputProperties(&out);
    EXPECT_EQ(out.find("ActionID"), std::string::npos) << "no command, no line";
    b.setProperty("ActionID", 1, "5F776562");
    EXPECT_EQ(b.getCommand(), AM_View_Button::kWebCommand);
    b.setProperty("PushOnly", 1, "Yes");
    out.clear();
    b.outputProperties(&out);
    EXPECT_NE(out.find("name='ActionID' id='1' value='5F776562'"), std::string::npos) << out;
    EXPECT_NE(out.find("name='PushOnly' id='1' value='Yes'"), std::string::npos);
    b.setProperty("ActionID", 1, "zz");
    EXPECT_EQ(b.getCommand(), 0u) << "not hexadecimal: no command";

    LogCapture log;
    b.setProperty("clientpane", 1, "Nowhere");
    b.setProperty("master", 1, "Nobody");
    const std::string printed = log.text();
    EXPECT_NE(printed.find("WOOOPS... " + std::string(b.getName()) +
                           " wants clientpane Nowhere, but it doesn't exist..."),
              std::string::npos);
    EXPECT_NE(printed.find("wants master Nobody, but it doesn't exist"), std::string::npos);
    EXPECT_EQ(b.getClientPane(), nullptr);
    EXPECT_EQ(b.getMaster(), nullptr);
}

TEST_F(Buttons, TheWebCommandOpensTheWebMenuWhoseEntriesOpenOnlyTheirAddresses)
{
    AM_View_Button& b = button(onOff);
    b.setProperty("ActionID", 1, "5F776562");
    press(b);
    ASSERT_EQ(menus().shown.size(), 1u);
    for (const char* text : {"Docs Folder", "Support Forum", "vexo on Twitter", "vexo on Facebook",
                             "vexo on YouTube", "Install Soundset..."})
        EXPECT_NE(menus().entry(text), nullptr) << text;
    // This editor has no preset library: an installation would find none
    // ready, so the entry is off.
    EXPECT_NE(menus().entry("Install Soundset...")->flags & AM_Menu::Flag::kDisabled, 0u);
    choose(b, AM_MenuType_ControlMenu, menus().entry("Support Forum"));
    choose(b, AM_MenuType_ControlMenu, menus().entry("vexo on YouTube"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://vexo.example/forum",
                                                "https://www.youtube.com/vexo"}));
    // A link button hands its target to the view manager, not to the shell.
    b.setProperty("ActionID", 1, "5F6C6E6B");
    press(b);
    EXPECT_EQ(opened.size(), 2u);
}

// A press shows its value as the formatter chosen in the edit menu writes
// it, as it does once the saved skin is read back, not in the parameter's
// value names; undoing the choice, or choosing "generic" on a button read
// with another formatter, gives the names back.
TEST_F(Buttons, APressShowsItsValueAsTheFormatterChosenInTheMenuWritesIt)
{
    provider.setValueNames(onOff, {"Down", "Up"});
    AM_View_Button& b = button(onOff);
    const auto pressed = [&]
    {
        AM_Point at{12, 12};
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseUp(at);
        return std::string(viewMan->getValueHint(0)->valueText);
    };
    ASSERT_EQ(pressed(), "Up");
    ASSERT_EQ(pressed(), "Down");
    b.buildContextMenu({}, true);
    const AM_MenuEntry* chosen = menus().entry("bipolarUnipolar");
    ASSERT_NE(chosen, nullptr);
    choose(b, AM_MenuType_EditMenu, chosen);
    EXPECT_EQ(pressed(), "Unipolar");
    viewMan->undo();
    viewMan->undo();
    EXPECT_EQ(pressed(), "Up") << "the choice undone";

    // Read from a skin with that formatter, "generic" chosen gives the
    // names as a skin saved with it does.
    AM_View_Button& read = add<AM_View_Button>({60, 10, 26, 12});
    read.setEditMode(false);
    read.getPort(0)->formatter = viewMan->findValueToStringObject("bipolarUnipolar");
    read.connectParameterPort(0, provider.getParamInfo(onOff, false));
    read.buildContextMenu({}, true);
    choose(read, AM_MenuType_EditMenu, menus().entry("generic"));
    AM_Point at{62, 12};
    viewMan->handleMouseDown(at, 0);
    viewMan->handleMouseUp(at);
    EXPECT_FLOAT_EQ(provider.value(onOff), 0);
    EXPECT_EQ(std::string(viewMan->getValueHint(0)->valueText), "Down");
}

// ------------------------------------------------------------ radio group

TEST_F(Buttons, RadioRowsFlipTheBitsOfTheMaximum)
{
    auto& radio = bound<AM_View_Radio>(bits, {200, 0, 30, 100});
    EXPECT_EQ(radio.countRows(), 3) << "maximum 7: three rows";
    set(bits, 5);
    radio.mouseDown({210, 1 * 100 / 3.5f + 2}, 0); // the second row
    EXPECT_FLOAT_EQ(provider.value(bits), 7);

    EXPECT_EQ(AM_View_Radio::flipBitForMaxValue(0, 5, 1), 4)
        << "maximum 5: the second row is bit 2";
    LogCapture log;
    EXPECT_EQ(AM_View_Radio::flipBitForMaxValue(3, 5, 2), 3);
    EXPECT_TRUE(log.contains("can't flipBitForMaxValue"));
}

TEST_F(Buttons, RadioRowsShareTheHeightWithHalfARowToSpare)
{
    auto& radio = bound<AM_View_Radio>(bits, {200, 0, 30, 100});
    radio.connectParameterPort(1, provider.getParamInfo(onOff, false));
    ASSERT_EQ(radio.countRows(), 4);
    EXPECT_EQ(radio.rowAt({210, 95}), -1) << "below the last row";
    EXPECT_EQ(radio.rowAt({210, 60}), 2) << "100 / 4.5 per row";
    radio.mouseDown({210, 95}, 0);
    EXPECT_TRUE(provider.edits.empty());
    radio.mouseDown({210, 70}, 0); // row 3: the second port's only bit
    EXPECT_FLOAT_EQ(provider.value(onOff), 1);
}

// The second click of a double click on a row flips its bit back as one
// more press: a step of the history of its own, as the first click is.
TEST_F(Buttons, EachClickOfADoubleClickOnARadioRowIsAStep)
{
    bound<AM_View_Radio>(bits, {200, 0, 30, 100});
    publish(bits);
    AM_Point at{210, 10};
    doubleClick(at);
    ASSERT_FLOAT_EQ(provider.value(bits), 0);
    EXPECT_EQ(provider.gestures,
              (std::vector<std::string>{gesture(true, bits), gesture(false, bits),
                                        gesture(true, bits), gesture(false, bits)}));
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(bits), 1) << "the second click taken back";
    viewMan->undo();
    EXPECT_FLOAT_EQ(provider.value(bits), 0) << "then the first";
    viewMan->redo();
    viewMan->redo();
    EXPECT_FLOAT_EQ(provider.value(bits), 0) << "and both redone";
}

// A press on a row touches only the parameter of that row: the host hears
// the gesture of that one, names it to its automation click, and a press
// below the last row touches none.
TEST_F(Buttons, ARadioPressTouchesOnlyTheParameterOfItsRow)
{
    auto& radio = bound<AM_View_Radio>(bits, {200, 0, 30, 100});
    radio.connectParameterPort(1, provider.getParamInfo(onOff, false));
    publish(bits);
    publish(onOff);
    struct Case
    {
        float y;
        std::vector<int32_t> clicked;
        std::vector<std::string> gestures;
    };
    const Case cases[] = {{70, {onOff}, {gesture(true, onOff), gesture(false, onOff)}},
                          {10, {bits}, {gesture(true, bits), gesture(false, bits)}},
                          {95, {}, {}}};
    for (const Case& c : cases)
    {
        provider.gestures.clear();
        provider.hostClicks.clear();
        AM_Point at{210, c.y};
        viewMan->handleMouseDown(at, 0);
        viewMan->handleMouseUp(at);
        EXPECT_EQ(provider.hostClicks, c.clicked) << c.y;
        EXPECT_EQ(provider.gestures, c.gestures) << c.y;
    }
    EXPECT_FLOAT_EQ(provider.value(onOff), 1);
    EXPECT_FLOAT_EQ(provider.value(bits), 1);
}

// --------------------------------------------------------- button actions

// Three sixteen-bit masks make 48 rows, more than a word of state holds:
// each row still shows the bit of its own parameter.
TEST_F(Buttons, RadioRowsBeyondThirtyTwoShowTheirOwnBits)
{
    auto& radio = bound<AM_View_Radio>(gates[0], {200, 0, 30, 480});
    for (int32_t port : {1, 2})
        radio.connectParameterPort(port, provider.getParamInfo(gates[port], false));
    ASSERT_EQ(radio.countRows(), 48);
    set(gates[0], 1);
    set(gates[2], 0x8001);
    auto* text = new AM_Colour(viewMan.get(), "text", 0xFFFFFFFF);
    viewMan->addColour(text);
    radio.setColour(text, 2);
    qxr_test::MeasuringContext context(240, 480);
    radio.draw(&context);
    ASSERT_EQ(context.drawn.size(), 48u);
    for (size_t row = 0; row < context.drawn.size(); ++row)
        EXPECT_EQ(context.drawn[row], row == 0 || row == 32 || row == 47 ? "On" : "Off") << row;
}

class CountingAction : public View_ButtonAction
{
public:
    using View_ButtonAction::View_ButtonAction;
    void perform(View_ButtonActionClient*) override { ++count; }
    int count = 0;
};

// A control that publishes actions, as a table does.
class ActionPane : public qxr_test::TestPane, public View_AbstractButtonActionProvider
{
public:
    using qxr_test::TestPane::TestPane;
    View_AbstractButtonActionProvider* getButtonActionProvider() override { return this; }
    const char* getProviderName() const override { return getName(); }
    const char* getProviderTypeName() const override { return "Table"; }
    CountingAction* publish(const char* actionName)
    {
        auto* action = new CountingAction(this, actionName, false);
        addOwnedAction(action);
        return action;
    }
};

TEST_F(Buttons, ActionsBindByExactNamesAndRunOncePerBinding)
{
    auto& table = add<ActionPane>({300, 0, 50, 50});
    table.setName("T1");
    CountingAction* next = table.publish("next Page");
    table.publish("previous Page");
    AM_View_Button& b = button(onOff);
    struct Case
    {
        const char* value;
        size_t bound;
        const char* logged;
    };
    const Case cases[] = {
        {"T1->next Page", 1, "yo, action found"},
        {"T1->Next Page", 1, nullptr},
        {"T1-next Page", 1,
         "View_ButtonActionClient::setButtonActionProperty no delimiter '->' found, will ignore: "
         "T1-next Page"},
        {"T9->next Page", 1, "Okay.. provider control with name T9 totally not found.."},
        {"T1->next Page", 2, "yo, action found"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        b.setProperty("buttonAction", 0, c.value);
        EXPECT_EQ(b.getBoundActions().size(), c.bound) << c.value;
        if (c.logged)
        {
            EXPECT_TRUE(log.contains(c.logged)) << c.value;
        }
        else
        {
            EXPECT_TRUE(log.text().empty()) << c.value << ": " << log.text();
        }
    }
    press(b);
    EXPECT_EQ(next->count, 2) << "bound twice, performed twice";
    std::string out;
    b.outputProperties(&out);
    const std::string line = "name='buttonAction' id='0' value='T1->next Page'";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(line, first + 1), std::string::npos) << "two lines";
}

TEST_F(Buttons, ActionNamesWithTheDelimiterAreNotWritten)
{
    auto& table = add<ActionPane>({300, 0, 50, 50});
    table.setName("T->1");
    AM_View_Button& b = button(onOff);
    b.addAction(table.publish("next Page"));
    LogCapture log;
    std::string out;
    writeButtonActions(&b, &out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.contains("ERROR! And the lord said: You shall not use \"->\""));
    EXPECT_TRUE(log.contains("provider: T->1"));
}

TEST_F(Buttons, TheActionsMenuListsEveryProviderAndTogglesTheBinding)
{
    auto& first = add<ActionPane>({300, 0, 50, 50});
    first.setName("T1");
    auto& second = add<ActionPane>({300, 60, 50, 50});
    second.setName("T2");
    CountingAction* next = first.publish("next Page");
    second.publish("next Page");
    AM_View_Button& b = button(onOff);
    b.addAction(next);
    b.buildContextMenu({}, true);
    const AM_MenuEntry* one = menus().entry("T1:next Page");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(menus().entry("T2:next Page"), nullptr);
    EXPECT_EQ(one->flags & 0x60000u, 0x60000u) << "bound: ticked";
    choose(b, AM_MenuType_EditMenu, one);
    EXPECT_TRUE(b.getBoundActions().empty());
    choose(b, AM_MenuType_EditMenu, one);
    EXPECT_EQ(b.getBoundActions(), std::vector<View_ButtonAction*>{next});
}

// A button bound twice to an action (two lines of its skin) shows it ticked:
// choosing the ticked item unbinds it, so that it is no longer ticked and
// no longer runs; undo binds it twice again.
TEST_F(Buttons, ChoosingATickedActionUnbindsEveryBindingOfIt)
{
    auto& table = add<ActionPane>({300, 0, 50, 50});
    table.setName("T1");
    CountingAction* next = table.publish("next Page");
    AM_View_Button& b = button(onOff);
    b.setProperty("buttonAction", 0, "T1->next Page");
    b.setProperty("buttonAction", 0, "T1->next Page");
    b.buildContextMenu({}, true);
    choose(b, AM_MenuType_EditMenu, menus().entry("T1:next Page"));
    EXPECT_TRUE(b.getBoundActions().empty());
    b.buildContextMenu({}, true);
    EXPECT_EQ(menus().entry("T1:next Page")->flags & 0x60000u, 0u) << "not ticked";
    press(b);
    EXPECT_EQ(next->count, 0);
    viewMan->undo();
    EXPECT_EQ(b.getBoundActions(), (std::vector<View_ButtonAction*>{next, next}));
}

} // namespace
