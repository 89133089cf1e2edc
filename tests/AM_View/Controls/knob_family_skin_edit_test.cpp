// The skin editor's own entries of the controls a skin designer places most
// (slider, fader box, record knob, layer selector, control link, knob,
// display, modulation assigner, button, meter, key scale, text input, grid,
// keyboard, snapshot dial: their switches, offsets, formatters, panes,
// linked controls, sources and parameters), chosen from the control's menu
// in the skin editor as a skin designer does: each changes the saved skin,
// marks it as edited and is one step of the history. Clones keep these
// settings.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ModAssigner.h"
#include "AM_View/Controls/SkinEditRig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using qxr_test::MenuViewMan;

const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 400 300' parent='root'
CONTROL type='Slider' name='Fader' bounds='10 10 24 103' parent='Main'
PARAMETER control='Fader' port='Slider Value' module='Osc1' parameter='Vol'
CONTROL type='FaderBox16' name='Steps' bounds='50 10 161 103' parent='Main'
CONTROL type='Rec_Knob' name='Recorder' bounds='230 10 28 28' parent='Main'
PARAMETER control='Recorder' port='Value' module='Osc1' parameter='Vol'
CONTROL type='LayerSelector' name='Pages' bounds='10 150 200 16' parent='Main'
CONTROL type='ControlLink' name='Link' bounds='300 10 28 28' parent='Main'
CONTROL type='Pane' name='Sheets' bounds='10 200 200 80' parent='Main'
PROPERTY control='Sheets' name='layer' id='0' value='A'
PROPERTY control='Sheets' name='layer' id='1' value='B'
CONTROL type='Knob' name='Dial' bounds='10 120 28 28' parent='Main'
PARAMETER control='Dial' port='Knob Value' module='Osc1' parameter='Vol'
CONTROL type='Display' name='Shown' bounds='250 150 64 12' parent='Main'
CONTROL type='ModAssigner' name='Source' bounds='250 170 64 12' parent='Main'
CONTROL type='Button On-Off' name='Press' bounds='250 200 40 16' parent='Main'
PARAMETER control='Press' port='Button Value' module='VCC' parameter='Mode'
CONTROL type='Meter' name='Level' bounds='250 230 20 40' parent='Main'
CONTROL type='Scale4' name='Keys' bounds='330 40 60 100' parent='Main'
CONTROL type='TextInput' name='Entry' bounds='330 150 60 12' parent='Main'
CONTROL type='Grid' name='Cells' bounds='330 170 60 25' parent='Main'
CONTROL type='SnapshotDial' name='Snaps' bounds='220 240 28 28' parent='Main'
CONTROL type='KeyboardV2' name='Keyboard' bounds='280 240 100 40' parent='Main'
)";

class KnobFamilySkinEdits : public qxr_test::SkinEditRig
{
protected:
    KnobFamilySkinEdits() : SkinEditRig(kSkin) {}
};

TEST_F(KnobFamilySkinEdits, EachEntryIsAStepOfTheHistoryAndOffersSaving)
{
    struct Row
    {
        const char* control;
        const char* choice;
        const char* written; // a line the saved skin holds after the choice only
    };
    const Row rows[] = {
        {"Fader", "vertical", "control='Fader' name='direction' id='0' value='horizontal'"},
        {"Fader", "upsideDown", "control='Fader' name='order' id='0' value='upsideDown'"},
        {"Fader", "hertz",
         "control='Fader' port='Slider Value' module='Osc1' parameter='Vol' "
         "valuestring='hertz'"},
        {"Steps", "vertical", "control='Steps' name='direction' id='0' value='horizontal'"},
        {"Recorder", "Param +3", "control='Recorder' name='recParamOffset' id='0' value='3'"},
        {"Pages", "scrolling", "control='Pages' name='scrolling' id='1' value='yes'"},
        {"Pages", "vertical", "control='Pages' name='vertical' id='1' value='yes'"},
        {"Pages", "skip selected", "control='Pages' name='skipselected' id='1' value='yes'"},
        {"Link", "Fader", "control='Link' name='linkedControl1' id='1' value='Fader'"},
        {"Fader", "Sheets", "control='Fader' name='clientpane' id='0' value='Sheets'"},
        {"Pages", "Sheets", "control='Pages' name='clientpane' id='0' value='Sheets'"},
        {"Dial", "touchSelect", "control='Dial' name='touchSelect' id='0' value='NO'"},
        {"Dial", "Value To CustomScale", "control='Dial' name='customScale' id='0' value='30.00'"},
        {"Dial", "Value To CustomSnap", "control='Dial' name='customSnap' id='0' value='30.00'"},
        {"Dial", "Value To Quantise", "control='Dial' name='quantize step' id='0' value='30.00'"},
        {"Dial", "Value To Modulo", "control='Dial' name='use modulo' id='0' value='YES'"},
        {"Dial", "Value To PointerRadius",
         "control='Dial' name='pointerRadius' id='0' value='30.00'"},
        {"Dial", "Value To PointerSize", "control='Dial' name='pointerSize' id='0' value='30.00'"},
        {"Dial", "hertz",
         "control='Dial' port='Knob Value' module='Osc1' parameter='Vol' valuestring='hertz'"},
        {"Shown", "iterate", "control='Shown' name='iterate' id='1' value='yes'"},
        {"Shown", "invisible Default",
         "control='Shown' name='invisibleDefault' id='1' value='yes'"},
        {"Shown", "Sheets", "control='Shown' name='clientpane' id='1' value='Sheets'"},
        {"Source", "Env2", "control='Source' name='ModSource' id='0' value='Env2'"},
        {"Source", "LFO1 Sqr", "control='Source' name='ModSource' id='0' value='LFO1 Sqr'"},
        {"Press", "Push Only", "control='Press' name='PushOnly' id='1' value='Yes'"},
        {"Press", "clear all MIDI assigns",
         "control='Press' name='ActionID' id='1' value='726D614D'"},
        {"Press", "Sheets", "control='Press' name='clientpane' id='1' value='Sheets'"},
        {"Press", "hertz",
         "control='Press' port='Button Value' module='VCC' parameter='Mode' valuestring='hertz'"},
        {"Level", "vertical", "control='Level' name='direction' id='0' value='vertical'"},
        {"Level", "ModuleUpdate", "control='Level' name='ModuleUpdate' id='0' value='Yes'"},
        {"Level", "Dimming", "control='Level' name='Dimming' id='0' value='Yes'"},
        {"Level", "RunningLight", "control='Level' name='RunningLight' id='0' value='Yes'"},
        {"Keys", "secondary", "control='Keys' name='scaleVal' id='0' value='YES'"},
        {"Entry", "align left", "control='Entry' name='FontAlignment' id='0' value='left'"},
        {"Cells", "Sheets", "control='Cells' name='clientPane' id='1' value='Sheets'"},
        {"Keyboard", "NoteOffOnMouseUp", "control='Keyboard' name='controlMode' id='0' value='0'"},
    };
    // Each menu once looked at: a port without a formatter takes "generic"
    // when its menu is built, outside the history.
    for (const Row& row : rows)
        rightClick(row.control);
    // The knob's entries take its value.
    const float dialValue = 30.0f;
    provider().view_setParameter(id("Osc1", "Vol"), &dialValue);
    control("Dial").setParameterValue(0, &dialValue);
    // A move of the fader first: an entry that is no step of its own would
    // have undo take this move back instead.
    AM_Point press{20, 60};
    viewMan().handleMouseDown(press, 0);
    viewMan().handleMouseDrag({30, 60});
    viewMan().handleMouseUp({30, 60});
    for (const Row& row : rows)
        expectOneStep(row.control, row.choice, row.written);
}

// The source an assigner drags is the one its saved skin names, also after
// an undo of the source chosen from its menu.
TEST_F(KnobFamilySkinEdits, AnUndoneSourceIsTheSourceTheAssignerDrags)
{
    auto& assigner = dynamic_cast<AM_View_ModAssigner&>(control("Source"));
    ASSERT_EQ(assigner.sourceIndex(), 0);
    ASSERT_TRUE(rightClick("Source", "Env2").has("Env2"));
    EXPECT_GT(assigner.sourceIndex(), 0);
    viewMan().undo();
    EXPECT_STREQ(assigner.getModSource(), "");
    EXPECT_EQ(assigner.sourceIndex(), 0);
    viewMan().redo();
    EXPECT_STREQ(provider().getModSourceNames()[assigner.sourceIndex()].c_str(), "Env2");
}

// A parameter added to a snapshot dial from its menu is saved with the skin
// and is one step of the history.
TEST_F(KnobFamilySkinEdits, AParameterAddedToASnapshotDialIsAStepOfTheHistory)
{
    // The first parameter offered whose name no entry before it has.
    const MenuViewMan::Shown& menu = rightClick("Snaps");
    const int32_t add = menu.find("Add SnapShotParam");
    ASSERT_GE(add, 0);
    const int32_t kAddCommand = AM_menuCommand(1, AM_EditMenuCmd_ControlSpecific);
    std::string choice;
    for (size_t k = static_cast<size_t>(add) + 1; k < menu.texts.size() && choice.empty(); ++k)
        if (menu.entries[k].command == kAddCommand &&
            menu.find(menu.texts[k]) == static_cast<int32_t>(k))
            choice = menu.texts[k];
    ASSERT_FALSE(choice.empty());
    ASSERT_TRUE(viewMan().saveSetup());
    const std::string before = written();
    ASSERT_TRUE(rightClick("Snaps", choice.c_str()).has(choice));
    const std::string after = written();
    ASSERT_NE(after.find("control='Snaps' name='s_parameter' id='0'"), std::string::npos);
    EXPECT_TRUE(viewMan().hasUnsavedEdits());
    viewMan().undo();
    EXPECT_EQ(written(), before);
    viewMan().redo();
    EXPECT_EQ(written(), after);
}

// A clone made in the skin editor (Ctrl and a press on the selection) is
// saved with the settings of its source that the skin writes outside the
// property table: a fader box's direction, a record knob's step offset, a
// layer selector's switches.
TEST_F(KnobFamilySkinEdits, AClonedControlKeepsTheSettingsTheSkinSavesForIt)
{
    struct Row
    {
        const char* control;
        std::vector<std::pair<const char*, const char*>> settings; // property, value
        std::vector<const char*> written; // the lines the clone writes, its name left out
    };
    const Row rows[] = {
        {"Steps", {{"direction", "horizontal"}}, {"name='direction' id='0' value='horizontal'"}},
        {"Recorder", {{"recParamOffset", "5"}}, {"name='recParamOffset' id='0' value='5'"}},
        {"Pages",
         {{"scrolling", "yes"}, {"vertical", "yes"}, {"skipselected", "yes"}},
         {"name='skipselected' id='1' value='yes'", "name='vertical' id='1' value='yes'",
          "name='scrolling' id='1' value='yes'"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.control);
        AM_ViewControl& source = control(row.control);
        for (const auto& [name, value] : row.settings)
            source.setProperty(name, 1, value);
        AM_Rect r;
        source.getBounds(r);
        AM_Point at{r.x + 4, r.y + 4};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
        ASSERT_EQ(viewMan().getFirstSelected(), &source);
        viewMan().handleMouseDown(at, 4);
        viewMan().handleMouseUp(at);
        AM_ViewControl* copy = viewMan().getCurrentControl();
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, &source);
        EXPECT_STREQ(copy->getTypeName(), source.getTypeName());
        std::string out;
        copy->outputControl(&out);
        copy->outputProperties(&out);
        for (const char* line : row.written)
            EXPECT_NE(out.find(std::string("control='") + copy->getName() + "' " + line),
                      std::string::npos)
                << line;
    }
}

// The record knob's offsets are listed by their own names, the one in use
// ticked, whenever the menu is shown.
TEST_F(KnobFamilySkinEdits, TheRecordKnobsOffsetMenuNamesEveryOffset)
{
    control("Recorder").setProperty("recParamOffset", 0, "4");
    const MenuViewMan::Shown& menu = rightClick("Recorder");
    for (int offset = 1; offset <= 16; ++offset)
    {
        const std::string label = "Param +" + std::to_string(offset);
        ASSERT_TRUE(menu.has(label)) << label;
        EXPECT_EQ((menu.flagsOf(label) & AM_Menu::Flag::kChecked) != 0, offset == 4) << label;
    }
}

} // namespace
