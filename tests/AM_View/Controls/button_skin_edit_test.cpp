// The button in the skin editor, as a skin designer uses it: a clone (Ctrl
// and a press on the selection) keeps what the skin saves for its source
// and joins its master's group.
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/SkinEditRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const char* const kSkin = R"(
CONTROL type='Pane' name='Main' bounds='0 0 400 300' parent='root'
CONTROL type='Pane' name='Sheets' bounds='10 200 200 80' parent='Main'
CONTROL type='InfoDisplay' name='Status' bounds='250 10 120 40' parent='Main'
CONTROL type='Button On-Off' name='Lead' bounds='10 10 40 16' parent='Main'
PARAMETER control='Lead' port='Button Value' module='VCC' parameter='Mode'
PROPERTY control='Lead' name='isMaster' id='0' value='YES'
CONTROL type='Button On-Off' name='Press' bounds='10 40 40 16' parent='Main'
PARAMETER control='Press' port='Button Value' module='VCC' parameter='Mode'
PROPERTY control='Press' name='PushOnly' id='1' value='Yes'
PROPERTY control='Press' name='ActionID' id='1' value='5F776562'
PROPERTY control='Press' name='clientpane' id='1' value='Sheets'
PROPERTY control='Press' name='buttonAction' id='0' value='Status->init plugin state'
CONTROL type='Button On-Off' name='Member' bounds='10 70 40 16' parent='Main'
PROPERTY control='Member' name='master' id='1' value='Lead'
CONTROL type='Slider' name='Fader' bounds='100 10 24 103' parent='Main'
PARAMETER control='Fader' port='Slider Value' module='ENV1' parameter='Dec'
CONTROL type='Radio/Buttongroup' name='Rows' bounds='140 10 30 100' parent='Main'
PARAMETER control='Rows' port='Radio 1' module='VCC' parameter='Mode'
CONTROL type='RangeSlider' name='Split' bounds='180 10 24 112' parent='Main'
PARAMETER control='Split' port='Min Value' module='ENV1' parameter='Atk'
PARAMETER control='Split' port='Max Value' module='ENV1' parameter='Dec'
CONTROL type='Knob' name='Turn' bounds='220 10 28 28' parent='Main'
PARAMETER control='Turn' port='Knob Value' module='ENV1' parameter='Dec'
)";

class ButtonSkinEdits : public qxr_test::SkinEditRig
{
protected:
    ButtonSkinEdits() : SkinEditRig(kSkin) {}

    // Selects the control with a click and clones it with Ctrl and a press.
    AM_View_Button& cloneOf(const char* name)
    {
        AM_ViewControl& source = control(name);
        AM_Rect r;
        source.getBounds(r);
        AM_Point at{r.x + 4, r.y + 4};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
        EXPECT_EQ(viewMan().getFirstSelected(), &source);
        viewMan().handleMouseDown(at, 4);
        viewMan().handleMouseUp(at);
        auto* copy = dynamic_cast<AM_View_Button*>(viewMan().getCurrentControl());
        EXPECT_NE(copy, nullptr);
        EXPECT_NE(copy, &source);
        return *copy;
    }
    static std::string linesOf(AM_ViewControl& c)
    {
        std::string out;
        c.outputControl(&out);
        c.outputProperties(&out);
        return out;
    }
};

// A clone of a master or of one of its members is one more member of the
// group, standing for its own value; it does not lead a group of its own.
TEST_F(ButtonSkinEdits, AClonedMasterOrMemberFollowsTheMaster)
{
    auto& lead = control<AM_View_Button>("Lead");
    for (const char* source : {"Lead", "Member"})
    {
        SCOPED_TRACE(source);
        AM_View_Button& copy = cloneOf(source);
        EXPECT_FALSE(copy.isMasterButton());
        EXPECT_EQ(copy.getMaster(), &lead);
        const std::string out = linesOf(copy);
        EXPECT_NE(out.find("name='master' id='1' value='Lead'"), std::string::npos) << out;
        EXPECT_EQ(out.find("name='isMaster'"), std::string::npos) << out;
    }
}

// The settings the skin writes outside the property table: the push-only
// switch, the command, the pane and the bound actions.
TEST_F(ButtonSkinEdits, AClonedButtonKeepsItsPushOnlyCommandPaneAndActions)
{
    ASSERT_EQ(control<AM_View_Button>("Press").getBoundActions().size(), 1U);
    AM_View_Button& copy = cloneOf("Press");
    EXPECT_TRUE(copy.isPushOnly());
    EXPECT_EQ(copy.getCommand(), AM_View_Button::kWebCommand);
    EXPECT_EQ(copy.getClientPane(), &control("Sheets"));
    EXPECT_EQ(copy.getBoundActions(), control<AM_View_Button>("Press").getBoundActions());
    const std::string out = linesOf(copy);
    const std::string name = std::string("control='") + copy.getName() + "' ";
    for (const char* line :
         {"name='PushOnly' id='1' value='Yes'", "name='ActionID' id='1' value='5F776562'",
          "name='clientpane' id='1' value='Sheets'",
          "name='buttonAction' id='0' value='Status->init plugin state'"})
        EXPECT_NE(out.find(name + line), std::string::npos) << line << "\n" << out;
}

// Presses in the skin editor edit the skin, not the sound: the second
// click of a double click toggles no button, resets no slider or knob,
// flips no radio row and widens no range, and leaves no step in the
// history.
TEST_F(ButtonSkinEdits, ADoubleClickInTheSkinEditorChangesNoParameter)
{
    // Decay away from its default, and the range slider's interval inside
    // its range, so that a reset or the full range would show.
    const int32_t parameters[] = {id("VCC", "Mode"), id("ENV1", "Dec"), id("ENV1", "Atk")};
    for (const int32_t at : {parameters[1], parameters[2]})
    {
        const ParamInfo* info = provider().getParamInfo(at, false);
        float v = info->minValue +
                  (at == parameters[1] ? 0.6f : 0.3f) * (info->maxValue - info->minValue);
        engine->setParameterValue(at, v, false);
        provider().extern_setParameter(at, &v, false);
    }
    std::vector<float> before;
    for (const int32_t at : parameters)
        before.push_back(engine->getParameterValue(at, false));
    for (const char* name : {"Lead", "Fader", "Rows", "Split", "Turn"})
    {
        SCOPED_TRACE(name);
        AM_Rect r;
        control(name).getBounds(r);
        AM_Point at{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
        viewMan().handleDoubleClick(at, 0);
        viewMan().handleMouseUp(at);
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_FLOAT_EQ(engine->getParameterValue(parameters[k], false), before[k]) << k;
    }
    EXPECT_EQ(viewMan().getUndoHistory(), nullptr);
}

// A button's action binding names its provider as the saved skin names it:
// a provider renamed to the longest name a control takes, or to one with a
// "//" (which the skin writes as "/"), is found again when the saved skin
// is read back.
TEST_F(ButtonSkinEdits, AnActionBindingComesBackFromTheSavedSkin)
{
    struct Case
    {
        const char* name;
        const char* saved;
    };
    std::string previous = "Status";
    for (const Case& c :
         {Case{"Status line of the whole plugin", "Status line of the whole plugin"},
          Case{"Status//Main", "Status/Main"}})
    {
        SCOPED_TRACE(c.name);
        control(previous.c_str()).renameTo(c.name, previous.c_str());
        ASSERT_STREQ(control(c.name).getName(), c.name);
        previous = c.name;
        const std::string saved = written();
        AM_ViewMan& reader = *open().viewMan;
        reader.setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        reader.setUpTopControl({0, 0, 1200, 600});
        reader.parseSetup(saved.c_str(), static_cast<int32_t>(saved.size()), true);
        auto* press = dynamic_cast<AM_View_Button*>(reader.getEditRoot()->findDescendant("Press"));
        ASSERT_NE(press, nullptr);
        ASSERT_EQ(press->getBoundActions().size(), 1u) << saved;
        EXPECT_STREQ(press->getBoundActions()[0]->getProvider()->getProviderName(), c.saved);
    }
}

// A deleted control lives on in the history until its step falls out of
// it; then it goes for good. A button that showed it as its pane, followed
// it as its master or ran its actions lets go of it, and is still drawn,
// saved and pressed.
TEST_F(ButtonSkinEdits, AButtonLetsGoOfAPaneMasterOrActionsThatGo)
{
    auto& press = control<AM_View_Button>("Press");
    auto& member = control<AM_View_Button>("Member");
    for (const char* name : {"Sheets", "Lead", "Status"})
    {
        control(name).deleteControl();
        viewMan().endUndo();
    }
    AM_ViewControl& fader = control("Fader");
    for (int32_t step = 0; step < AM_ViewMan::kUndoRecords; ++step)
    {
        fader.recordUndo("move", 1, false, false);
        fader.moveBy(1, 0, false, true);
        viewMan().endUndo();
    }
    EXPECT_EQ(press.getClientPane(), nullptr);
    EXPECT_EQ(member.getMaster(), nullptr);
    EXPECT_TRUE(press.getBoundActions().empty());
    qxr_test::MeasuringContext context(400, 300);
    press.draw(&context);
    member.draw(&context);
    const std::string saved = written();
    EXPECT_EQ(saved.find("Sheets"), std::string::npos);
    EXPECT_EQ(saved.find("Status->"), std::string::npos);
    viewMan().setEditMode(false);
    press.setProperty("ActionID", 1, "0");
    for (AM_View_Button* b : {&press, &member})
    {
        AM_Rect r;
        b->getBounds(r);
        AM_Point at{r.x + 2, r.y + 2};
        viewMan().handleMouseDown(at, 0);
        viewMan().handleMouseUp(at);
        press.timer();
    }
}

} // namespace
