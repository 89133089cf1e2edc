// The modal message boxes with the skin's controls: the blocker pane made on
// demand, the box built from its layout with the texts set, centred and
// shown, answered by its buttons' commands, the pane of an earlier box
// deleted, and a layout that lacks a control dropping its box.
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AM_View/Controls/AM_View_Button.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AM_View/TickRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LogCapture;

class ModalBoxes : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        open();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        viewMan().setUpTopControl({0, 0, 600, 400});
    }
    AM_ViewControl* find(const char* name)
    {
        return dynamic_cast<AM_ViewControl*>(viewMan().getRootPane()->findDescendant(name));
    }
    size_t count(const char* name)
    {
        size_t n = 0;
        forEachViewControl(viewMan().getRootPane(),
                           [&](AM_ViewControl* c) { n += std::string(c->getName()) == name; });
        return n;
    }
    std::string text(const char* name)
    {
        const AM_ViewControl* c = find(name);
        return c && const_cast<AM_ViewControl*>(c)->getText() ? c->getText() : "";
    }

    qxr_test::FontsFolder fonts;
};

TEST_F(ModalBoxes, ABoxIsBuiltIntoTheBlockerPaneCentredAndAnsweredByItsButton)
{
    viewMan().queueModalBox(
        new AM_View_SimpleMessageBox(&viewMan(), "Preset name too long", "shortened"));
    viewMan().timer();
    AM_ViewControl* blocker = find("ModalMessageBlockerPane");
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->getZLayer(), 40u);
    EXPECT_TRUE(blocker->isVisible(false));

    AM_ViewControl* box = find("ModalMessageBoxPane");
    ASSERT_NE(box, nullptr);
    const AM_Rect& b = *box->getRect();
    const AM_Rect& area = *blocker->getRect();
    EXPECT_FLOAT_EQ(b.x - area.x, area.w / 2 - 290.0f / 2);
    EXPECT_FLOAT_EQ(b.y - area.y, area.h / 2 - 220.0f / 2);
    EXPECT_EQ(text("ModalMessageHeadlineLabel"), "Preset name too long");
    EXPECT_EQ(text("ModalMessageMessageLabel"), "shortened");
    EXPECT_EQ(text("ModalMessageConfirmLabel"), "OK");

    auto* confirm = dynamic_cast<AM_View_Button*>(find("ModalMessageConfirmButton"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getCommand(), 0x6D6D4343u);
    confirm->setEditMode(false);
    LogCapture log;
    confirm->mouseDown({confirm->getRect()->x + 2, confirm->getRect()->y + 2}, 0);
    EXPECT_TRUE(log.contains("onConfirmButtonClicked"));
    EXPECT_TRUE(viewMan().getCurrentModalBox()->isDone());
    EXPECT_FALSE(blocker->isVisible(false));
    viewMan().timer();
    EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
}

TEST_F(ModalBoxes, TheNextBoxReplacesThePaneOfTheLastOne)
{
    AM_View_SimpleMessageBox* first = nullptr;
    for (const char* headline : {"one", "two"})
    {
        auto* box = new AM_View_SimpleMessageBox(&viewMan(), headline, "text");
        first = first ? first : box;
        viewMan().queueModalBox(box);
    }
    viewMan().timer();
    EXPECT_EQ(viewMan().getCurrentModalBox()->getHeadline(), "one");
    viewMan().performCommand(AM_fourCharCode("mmCC"), nullptr);
    viewMan().timer(); // deletes the first
    viewMan().timer(); // shows the second
    ASSERT_NE(viewMan().getCurrentModalBox(), nullptr);
    EXPECT_EQ(viewMan().getCurrentModalBox()->getHeadline(), "two");
    EXPECT_EQ(count("ModalMessageBoxPane"), 1u);
    EXPECT_EQ(count("ModalMessageConfirmButton"), 1u);
    EXPECT_EQ(text("ModalMessageHeadlineLabel"), "two");
}

TEST_F(ModalBoxes, TheTwoButtonLayoutNamesItsAbortButtonCancel)
{
    viewMan().queueModalBox(new AM_View_InitPlugiStateMessageBox(&viewMan(), nullptr, nullptr));
    viewMan().timer();
    ASSERT_NE(viewMan().getCurrentModalBox(), nullptr);
    EXPECT_EQ(text("ModalMessageAbortLabel"), "Cancel");
    EXPECT_EQ(text("ModalMessageHeadlineLabel"), "Load Init Preset?");
    EXPECT_EQ(text("ModalMessageMessageLabel"), "Beware, current setting will be lost!");
    auto* abort = dynamic_cast<AM_View_Button*>(find("ModalMessageAbortButton"));
    ASSERT_NE(abort, nullptr);
    EXPECT_EQ(abort->getCommand(), 0x6D6D4143u);
    viewMan().performCommand(AM_fourCharCode("mmAC"), nullptr);
    EXPECT_TRUE(viewMan().getCurrentModalBox()->isDone());
}

// A control that counts the keys offered to it.
class KeyCounter : public AM_ViewControl
{
public:
    KeyCounter(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setValueEntryEnabled(true);
    }
    const char* getTypeName() const override { return "KeyCounter"; }
    bool enterValueText(int32_t, uint32_t) override
    {
        ++keys;
        return true;
    }
    int keys = 0;
};

// A box is answered from the keyboard as by its buttons: Return confirms,
// Escape aborts, or closes a box that has only its confirm button (neither
// did anything, and the box could only be closed with the mouse). While it
// shows, no key reaches the control with the key focus under it (the arrow
// keys went on loading presets behind the box), and the keys it does not
// use are answered unused, for the host.
TEST_F(ModalBoxes, ReturnAndEscapeAnswerTheBoxAndTheControlsUnderItTakeNoKey)
{
    auto* focus = new KeyCounter(&viewMan(), {10, 10, 40, 20});
    viewMan().getRootPane()->addChild(focus, kAllLayers, false);
    viewMan().setCurrentControl(focus);
    struct Case
    {
        bool twoButtons;
        int32_t key;
        const char* answer;
    };
    for (const Case& c : {Case{false, AM_ProgramKey::kKeyReturn, "onConfirmButtonClicked"},
                          Case{false, AM_ProgramKey::kKeyEscape, "onConfirmButtonClicked"},
                          Case{true, AM_ProgramKey::kKeyReturn, nullptr},
                          Case{true, AM_ProgramKey::kKeyEscape, "onAbortButtonClicked"}})
    {
        SCOPED_TRACE(c.twoButtons ? "two buttons" : "one button");
        if (c.twoButtons)
            viewMan().queueModalBox(
                new AM_View_InitPlugiStateMessageBox(&viewMan(), nullptr, nullptr));
        else
            viewMan().queueModalBox(new AM_View_SimpleMessageBox(&viewMan(), "Note", "text"));
        viewMan().timer();
        ASSERT_NE(viewMan().getCurrentModalBox(), nullptr);
        EXPECT_FALSE(viewMan().handleKeyEvent(AM_ProgramKey::kKeyDown, 0));
        EXPECT_FALSE(viewMan().handleKeyEvent(' ', 0));
        EXPECT_EQ(focus->keys, 0);
        LogCapture log;
        EXPECT_TRUE(viewMan().handleKeyEvent(c.key, 0));
        EXPECT_TRUE(viewMan().getCurrentModalBox()->isDone());
        if (c.answer)
            EXPECT_TRUE(log.contains(c.answer)) << c.answer;
        else
            EXPECT_FALSE(log.contains("onAbortButtonClicked"));
        EXPECT_FALSE(find("ModalMessageBlockerPane")->isVisible(false));
        viewMan().timer();
    }
    EXPECT_TRUE(viewMan().handleKeyEvent(AM_ProgramKey::kKeyDown, 0));
    EXPECT_EQ(focus->keys, 1) << "with no box, the focus control's again";
}

// A control that counts the wheel's notches it takes.
class WheelCounter : public AM_ViewControl
{
public:
    WheelCounter(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
        setWheelDriven(true);
        setEditMode(false);
    }
    const char* getTypeName() const override { return "WheelCounter"; }
    void mouseWheel(int32_t, uint32_t) override { ++notches; }
    int notches = 0;
};

// A box that comes while the wheel turns a control (a knob turned as the
// audio side resets the base latency) ends the wheel's run: the notches
// after it went on to the control hidden behind the box for as long as
// the wheel kept turning.
TEST_F(ModalBoxes, ABoxEndsTheWheelsRunOnTheControlsUnderIt)
{
    auto* knob = new WheelCounter(&viewMan(), {200, 150, 40, 40});
    viewMan().getEditRoot()->addChild(knob, kAllLayers, false);
    viewMan().getEditRoot()->showForLayer(true, kAllLayers, false);
    const AM_Point over{220, 170};
    viewMan().handleMouseWheel(over, 0, 1.0f);
    ASSERT_EQ(knob->notches, 1);
    ASSERT_EQ(viewMan().getWheelGestureControl(), knob);
    viewMan().queueModalBox(new AM_View_SimpleMessageBox(&viewMan(), "Note", "text"));
    viewMan().timer();
    ASSERT_NE(viewMan().getCurrentModalBox(), nullptr);
    EXPECT_EQ(viewMan().getWheelGestureControl(), nullptr);
    for (int notch = 0; notch < 3; ++notch)
        viewMan().handleMouseWheel(over, 0, 1.0f);
    EXPECT_EQ(knob->notches, 1) << "no notch reaches the control under the box";
    viewMan().performCommand(AM_fourCharCode("mmCC"), nullptr);
    viewMan().timer();
    viewMan().handleMouseWheel(over, 0, 1.0f);
    EXPECT_EQ(knob->notches, 2) << "with the box gone, the control's again";
}

// An editor opened as a format opens it, over a skin of one pane.
class BoxesOverAnOpenEditor : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        AM_View_Controls::install();
        EditorRig::SetUp();
        openAs<AM_AGG_ViewMan, qxr_test::RecordingProvider>();
        editor().setScriptPath(AM_ViewMan::kScriptsFolder, dataFolder + "/Scripts");
        editor().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path);
        ASSERT_TRUE(qxr_test::writeFile(dataFolder + "/Scripts/QuintarXR.txt", skin()));
        AM_Rect rect{0, 0, 900, 700};
        editor().initialize(rect);
    }
    virtual std::string skin() const
    {
        return "CONTROL type='Pane' name='MainPane' bounds='0 0 900 700' parent='root'\n";
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(viewMan()); }
    // The middle of the showing box's confirm button, in window pixels.
    AM_Point confirmButton()
    {
        const auto* button = dynamic_cast<AM_ViewControl*>(
            editor().getRootPane()->findDescendant("ModalMessageConfirmButton"));
        const AM_Rect r = button ? *button->getRect() : AM_Rect{};
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    qxr_test::FontsFolder fonts;
};

// Boxes queued together show one after the other with their confirm
// buttons in one place. A double click on the first one's "OK" answered
// the next one too with its second click, before it could be read; that
// click now answers nothing, and a click of its own answers the next box.
TEST_F(BoxesOverAnOpenEditor, TheSecondClickOfADoubleClickIsNoAnswerToTheNextBox)
{
    editor().queueModalBox(new AM_View_SimpleMessageBox(&editor(), "first", "text"));
    editor().queueModalBox(new AM_View_SimpleMessageBox(&editor(), "second", "text"));
    editor().timer();
    ASSERT_EQ(editor().getCurrentModalBox()->getHeadline(), "first");
    AM_Point at = confirmButton();
    const AM_Point ok = at;
    editor().handleMouseDown(at, 0);
    editor().handleMouseUp(ok);
    ASSERT_TRUE(editor().getCurrentModalBox()->isDone());
    editor().timer();
    ASSERT_EQ(editor().getCurrentModalBox()->getHeadline(), "second");
    ASSERT_EQ(confirmButton(), ok);
    at = ok;
    editor().handleMouseDown(at, 0); // the second click of the double click
    editor().handleMouseUp(ok);
    EXPECT_FALSE(editor().getCurrentModalBox()->isDone());
    EXPECT_TRUE(dynamic_cast<AM_ViewControl*>(
                    editor().getRootPane()->findDescendant("ModalMessageBlockerPane"))
                    ->isVisible(true));
    // Return still answers it, and so does a click of its own.
    EXPECT_TRUE(editor().handleKeyEvent(AM_ProgramKey::kKeyReturn, 0));
    EXPECT_TRUE(editor().getCurrentModalBox()->isDone());
    editor().queueModalBox(new AM_View_SimpleMessageBox(&editor(), "third", "text"));
    editor().timer();
    ASSERT_EQ(editor().getCurrentModalBox()->getHeadline(), "third");
    at = ok;
    editor().AM_ViewMan::handleMouseDown(at, 0);
    editor().handleMouseUp(ok);
    EXPECT_TRUE(editor().getCurrentModalBox()->isDone());
}

// The same editor with a knob under the place where the boxes show.
class BoxesOverAKnob : public BoxesOverAnOpenEditor
{
protected:
    std::string skin() const override
    {
        return "CONTROL type='Pane' name='MainPane' bounds='0 0 900 700' parent='root'\n"
               "CONTROL type='Knob' name='Behind' bounds='100 100 700 500' parent='MainPane'\n"
               "PARAMETER control='Behind' port='Knob Value' module='ENV1' parameter='Dec'\n";
    }
    float decay()
    {
        return *static_cast<const float*>(provider().getValuePointer(id("ENV1", "Dec")));
    }
};

// A box answered with a double click on its "OK" (a habit of many) hid at
// the first click, and the second went on as a double click to the knob
// behind it, which jumped to its default unasked; that click now reaches
// nothing, and the knob keeps its value. A click of its own still turns it.
TEST_F(BoxesOverAKnob, DoubleClickingABoxsButtonLeavesTheKnobBehindItAlone)
{
    const float set = 0.7f;
    provider().view_setParameter(id("ENV1", "Dec"), &set);
    provider().extern_setParameter(id("ENV1", "Dec"), &set, false);
    ASSERT_FLOAT_EQ(decay(), set);
    host.calls.clear();
    editor().queueModalBox(new AM_View_SimpleMessageBox(&editor(), "note", "text"));
    editor().timer();
    ASSERT_NE(editor().getCurrentModalBox(), nullptr);
    const AM_Point ok = confirmButton();
    AM_Point at = ok;
    editor().handleMouseDown(at, 0);
    editor().handleMouseUp(ok);
    ASSERT_TRUE(editor().getCurrentModalBox()->isDone());
    at = ok;
    editor().handleMouseDown(at, 0);
    editor().handleMouseUp(ok);
    EXPECT_FLOAT_EQ(decay(), set);
    EXPECT_EQ(host.count("beginEdit"), 0u);
    at = ok;
    editor().handleMouseDown(at, 0);
    EXPECT_EQ(editor().getCurrentControl()->getName(), std::string("Behind"));
    editor().handleMouseUp(ok);
    EXPECT_EQ(host.count("beginEdit"), host.count("endEdit"));
}

// A box whose layout has no message label.
class IncompleteBox : public AM_View_SimpleMessageBox
{
public:
    using AM_View_SimpleMessageBox::AM_View_SimpleMessageBox;
    const char* getLayoutScript() const override
    {
        return "CONTROL type='Pane' name='ModalMessageBoxPane' bounds='0 0 290 220' "
               "parent='*placeholder*'\n"
               "CONTROL type='Button On-Off' name='ModalMessageConfirmButton' bounds='75 180 140 "
               "30' parent='ModalMessageBoxPane'\n"
               "CONTROL type='Label' name='ModalMessageConfirmLabel' bounds='2 5 96 20' "
               "parent='ModalMessageConfirmButton'\n"
               "CONTROL type='Label' name='ModalMessageHeadlineLabel' bounds='2 5 96 20' "
               "parent='ModalMessageBoxPane'\n";
    }
};

TEST_F(ModalBoxes, ALayoutWithoutAControlDropsItsBox)
{
    viewMan().queueModalBox(new IncompleteBox(&viewMan(), "broken", "text"));
    LogCapture log;
    viewMan().timer();
    EXPECT_TRUE(log.contains(
        "Error! AM_View_BaseModalMessageBox::init can't find ModalMessageMessageLabel"));
    EXPECT_FALSE(log.contains("can't find ModalMessageConfirmLabel"));
    EXPECT_EQ(viewMan().getCurrentModalBox(), nullptr);
    EXPECT_EQ(viewMan().getQueuedModalBoxCount(), 0u);
}

} // namespace
