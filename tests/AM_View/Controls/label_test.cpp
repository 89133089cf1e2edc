// The label: its name as first text, connected texts cut with a moving
// ellipsis, wrapped lines, the metadata text and its height following,
// font size keys, the properties of skin scripts and the caption label of
// another control.
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/ControlsRig.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using qxr_test::LogCapture;
using qxr_test::MeasuringContext;

// A control without ports, slots or children of its own.
class Plain : public AM_ViewControl
{
public:
    Plain(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "Plain"; }
};

class Labels : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        const int32_t module = provider.addModule("Text");
        shortText = static_cast<int32_t>(
            provider.addParameter(module, "Short", AM_ParamType::kTextBlock, 0, 16, 0).ParamID);
        longText = static_cast<int32_t>(
            provider.addParameter(module, "Long", AM_ParamType::kTextBlock, 0, 64, 0).ParamID);
        open();
    }
    AM_View_Label& label(const AM_Rect& rect = {0, 0, 64, 12}) { return add<AM_View_Label>(rect); }
    int32_t shortText = 0;
    int32_t longText = 0;
};

TEST_F(Labels, ANewLabelShowsItsOwnName)
{
    AM_View_Label& l = label();
    EXPECT_EQ(std::string(l.getText()), "Label " + std::to_string(l.getId()));
    EXPECT_STREQ(l.getText(), l.getName());
    EXPECT_NE(l.getColour(1), nullptr) << "the text colour is the skin's black";
}

TEST_F(Labels, AConnectedTextIsCutWithAnEllipsisThatMovesLeft)
{
    AM_View_Label& connected = label({0, 0, 50, 12});
    connected.connectParameterPort(0, provider.getParamInfo(shortText, false));
    const char* value = "abcdefgh";
    provider.extern_setParameter(shortText, value, false);
    EXPECT_STREQ(connected.getText(), "abcdefgh");
    MeasuringContext context(100, 20);
    connected.draw(&context);
    // 45 pixels available: the dots move left until "a..." (40 pixels)
    // fits.
    ASSERT_EQ(context.drawn.size(), 1u);
    EXPECT_EQ(context.drawn[0], "a...");

    AM_View_Label& plain = label({0, 0, 50, 12});
    plain.setText("abcdefgh");
    plain.draw(&context);
    EXPECT_EQ(context.drawn[1], "abcdefgh") << "an unconnected label is drawn uncut";
}

// The dots take the place of whole characters as a reader sees them: a
// letter keeps its combining accent (saved names are decomposed) and an
// emoji its skin tone, or both go.
TEST_F(Labels, TheEllipsisOfAConnectedTextNeverSplitsACharacter)
{
    struct Row
    {
        const char* value;
        float width;
        const char* shown;
    };
    for (const Row& row : {Row{"Cre\xCC\x80me bru\xCC\x82le\xCC\x81"
                               "e",
                               75, "Cr..."},
                           Row{"Go \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD now", 120, "Go ..."},
                           Row{"Cre\xCC\x80me bru\xCC\x82le\xCC\x81"
                               "e",
                               140, "Cre\xCC\x80me b..."}})
    {
        AM_View_Label& l = label({0, 0, row.width, 12});
        l.connectParameterPort(0, provider.getParamInfo(shortText, false));
        provider.extern_setParameter(shortText, row.value, false);
        MeasuringContext context(200, 20);
        l.draw(&context);
        ASSERT_EQ(context.drawn.size(), 1u);
        EXPECT_EQ(context.drawn[0], row.shown) << row.value;
    }
}

// A connected text shortened from the left is shown as that shortening,
// which fits already: its end is not cut a second time.
TEST_F(Labels, AConnectedTextShortenedFromTheLeftKeepsItsEnd)
{
    AM_View_Label& l = label({0, 0, 100, 12});
    l.setProperty("text truncation", 0, "left");
    l.connectParameterPort(0, provider.getParamInfo(shortText, false));
    provider.extern_setParameter(shortText, "Bass/Deep Growl", false);
    MeasuringContext context(200, 20);
    l.draw(&context);
    ASSERT_EQ(context.drawn.size(), 1u);
    EXPECT_EQ(context.drawn[0], "... Growl");
}

TEST_F(Labels, AConnectedTextIsKeptTerminatedWhateverTheParameterHolds)
{
    AM_View_Label& l = label();
    l.connectParameterPort(0, provider.getParamInfo(shortText, false));
    char full[16];
    std::memset(full, 'x', sizeof full);
    l.setParameterValue(0, full);
    EXPECT_EQ(std::string(l.getText()), std::string(16, 'x'));
    EXPECT_EQ(l.getTextCapacity(), 16);
}

TEST_F(Labels, ALongConnectedTextIsWrappedAndSwitchesTheTimerOn)
{
    AM_View_Label& l = label({0, 0, 60, 12});
    l.connectParameterPort(0, provider.getParamInfo(longText, false));
    EXPECT_EQ(l.getTextCapacity(), 64);
    const std::string value = "one two three four five";
    provider.extern_setParameter(longText, value.c_str(), false);
    EXPECT_STREQ(l.currentText(), value.c_str());
    MeasuringContext context(100, 100);
    l.draw(&context);
    // Wrapped lines go as far as the rectangle: one line of 13 (9 × 1.5
    // truncated) and the margin of 10.
    EXPECT_EQ(context.drawn, std::vector<std::string>{"one"});
    EXPECT_FLOAT_EQ(l.getMeasuredHeight(), 23);
    EXPECT_TRUE(l.hasTimer());
    const AM_Rect before = *l.getRect();
    l.timer();
    EXPECT_EQ(*l.getRect(), before) << "only a metadata label follows its text";
}

TEST_F(Labels, TypedTextGoesToTheParameterOutsideEditMode)
{
    AM_View_Label& l = label();
    l.connectParameterPort(0, provider.getParamInfo(shortText, false));
    l.setEditMode(false);
    l.mouseDoubleClick({}, 0);
    ASSERT_EQ(viewMan->getTextInputTarget(), &l);
    EXPECT_EQ(viewMan->getTextInputMaxLength(), 16u) << "the parameter's 16 bytes";
    std::strcpy(viewMan->getTextInputBuffer(), "typed");
    l.receiveMessage(nullptr, AM_ViewMsg::kTextInputDone, 0, nullptr);
    EXPECT_EQ(provider.text(shortText), "typed");
}

// A text typed into a label whose parameter holds fewer than 32 bytes is
// no longer than the parameter takes (an engine refuses a longer one): the
// label shows what the engine holds, not more.
TEST_F(Labels, ATextTypedForAShortParameterIsWhatTheParameterHolds)
{
    AM_View_Label& l = label();
    l.connectParameterPort(0, provider.getParamInfo(shortText, false));
    l.setEditMode(false);
    l.mouseDoubleClick({}, 0);
    ASSERT_EQ(viewMan->getTextInputTarget(), &l);
    // The text field takes no more than its buffer holds.
    std::snprintf(viewMan->getTextInputBuffer(), viewMan->getTextInputMaxLength(), "%s",
                  "Lead synth with long name");
    l.receiveMessage(nullptr, AM_ViewMsg::kTextInputDone, 0, nullptr);
    const std::vector<char>& held = provider.block(shortText);
    const std::string engine(held.data(), strnlen(held.data(), held.size()));
    EXPECT_EQ(engine, "Lead synth with");
    EXPECT_STREQ(l.getText(), engine.c_str());
}

TEST_F(Labels, LinesBreakAtSpacesAfterPunctuationAndAtRunsOfLineEnds)
{
    struct Case
    {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aa bb cc", 60, {"aa bb", "cc"}}, {"one,two", 60, {"one,", "two"}},
        {"up-down", 60, {"up-", "down"}},  {"left\n\n\nright", 60, {"left", "right"}},
        {"\r\nfirst", 60, {"", "first"}},  {"unbreakablewords", 60, {"unbreakablewords"}},
        {"short", 60, {"short"}},          {"averyverylongword b", 60, {"averyverylongword", "b"}},
    };
    for (const Case& c : cases)
    {
        AM_View_Label& l = label({0, 0, c.width, 12});
        l.multiLine = 1;
        l.setText(c.text);
        MeasuringContext context(10, 10);
        l.layoutLines(&context);
        EXPECT_EQ(l.getLines(), c.lines) << c.text;
    }
}

TEST_F(Labels, NewTextIsLaidOutAgain)
{
    AM_View_Label& l = label({0, 0, 60, 12});
    l.multiLine = 1;
    l.lineHeight = 14;
    l.setText("aa bb cc");
    MeasuringContext context(100, 100);
    l.layoutLines(&context);
    l.setText("dd");
    EXPECT_TRUE(l.getLines().empty());
    l.draw(&context);
    EXPECT_EQ(context.drawn, std::vector<std::string>{"dd"});
}

TEST_F(Labels, AResizedLabelCutsAndWrapsItsTextForItsNewWidth)
{
    AM_View_Label& left = label({0, 0, 100, 12});
    left.setProperty("text truncation", 0, "left");
    left.setText("/presets/Bass/Sub");
    AM_View_Label& wrapped = label({0, 20, 60, 12});
    wrapped.multiLine = 1;
    wrapped.lineHeight = 14;
    wrapped.setText("aa bb cc");
    for (const float width : {100.0f, 400.0f})
    {
        left.setRectDirect({0, 0, width, 12});
        wrapped.setRectDirect({0, 20, width - 40, 12});
        MeasuringContext context(500, 100);
        left.draw(&context);
        wrapped.draw(&context);
        const bool wide = width > 100.0f;
        EXPECT_EQ(context.drawn.front(), wide ? "/presets/Bass/Sub" : "...ss/Sub") << width;
        EXPECT_EQ(wrapped.getLines().size(), wide ? 1u : 2u) << width;
    }
}

// "text truncation" switched back to "none" (in the inspector, by an undo
// or a script line) shows the whole text again, not the shortening made
// while it was "left"; switched on again, it shortens anew.
TEST_F(Labels, ALabelSwitchedToNoTruncationShowsItsWholeTextAgain)
{
    AM_View_Label& l = label({0, 0, 100, 12});
    l.setText("/presets/Bass/Sub");
    std::vector<std::string> shown;
    for (const char* mode : {"left", "none", "left"})
    {
        l.setProperty("text truncation", 0, mode);
        l.propertyChanged("text truncation");
        MeasuringContext context(500, 100);
        l.draw(&context);
        shown.push_back(context.drawn.back());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"...ss/Sub", "/presets/Bass/Sub", "...ss/Sub"}));
}

// Outlines ("Text Antialiasing" on) and monochrome bitmaps measure the same
// text differently: a label as wide as lies between the two wraps it anew
// when the window's text mode is switched, as a fresh label does.
TEST_F(Labels, AWrappedLabelIsWrappedAnewWhenTheTextModeIsSwitched)
{
    const char* usage = "Overlap notes to slide; raise the resonance for more squelch.";
    AM_AGG_Context context(800, 60);
    context.setFontFolder(fonts.path);
    context.setFontSize(7.0f);
    float widths[2] = {};
    for (const bool outline : {false, true})
    {
        context.setOutlineText(outline);
        widths[outline ? 1 : 0] = context.textWidth(usage);
    }
    ASSERT_GT(std::fabs(widths[1] - widths[0]), 2.0f) << "the modes measure differently";
    const float between = (widths[0] + widths[1]) / 2.0f;
    const auto wrapped = [&]
    {
        AM_View_Label& l = label({0, 0, between, 12});
        l.multiLine = 1;
        l.lineHeight = 10;
        l.setFontSize(7.0f);
        l.setText(usage);
        return &l;
    };
    AM_View_Label* switched = wrapped();
    for (const bool outline : {true, false, true})
    {
        SCOPED_TRACE(outline);
        context.setOutlineText(outline);
        switched->draw(&context);
        AM_View_Label* fresh = wrapped();
        fresh->draw(&context);
        EXPECT_EQ(switched->getLines(), fresh->getLines());
        EXPECT_EQ(switched->getLines().size(), (widths[outline ? 1 : 0] > between) ? 2u : 1u);
    }
    context.setFontFolder("");
}

TEST_F(Labels, PlusAndMinusChangeTheFontSizeInEditModeOnly)
{
    AM_View_Label& l = label();
    l.setFontSize(9);
    EXPECT_TRUE(l.enterValueText('+', 0));
    EXPECT_FLOAT_EQ(l.getFontSize(), 10);
    l.setFontSize(3);
    const uint32_t invalidations = l.getInvalidationCount();
    EXPECT_TRUE(l.enterValueText('-', 0));
    EXPECT_FLOAT_EQ(l.getFontSize(), 3) << "the minimum is kept";
    EXPECT_GT(l.getInvalidationCount(), invalidations) << "but it redraws";
    EXPECT_FALSE(l.enterValueText('x', 0));
    l.setEditMode(false);
    EXPECT_FALSE(l.enterValueText('+', 0));
}

TEST_F(Labels, ScriptPropertiesAreReadAndWritten)
{
    AM_View_Label& l = label();
    l.setName("Label 3");
    LogCapture log;
    l.setProperty("font", 0, "Missing");
    EXPECT_TRUE(log.contains("Label 3 - Font unavailable: Missing"));
    l.setProperty("labeltext", 0, std::string(300, 'w').c_str());
    EXPECT_EQ(std::string(l.getText()).size(), 255u) << "a text is cut to 255 characters";
    l.setProperty("labelTextAlignment", 0, "2");
    l.setProperty("displayTextSize", 0, "11.5");
    l.setProperty("clickThrough", 0, "yes");
    l.setProperty("hasShadow", 0, "no");
    EXPECT_EQ(l.getFontAlignment(), 2u);
    EXPECT_FLOAT_EQ(l.getFontSize(), 11.5f);
    l.setTextLocked(true);
    l.setProperty("labeltext", 0, "ignored");
    EXPECT_EQ(std::string(l.getText()).size(), 255u);

    std::string out;
    l.outputControl(&out);
    l.outputProperties(&out);
    EXPECT_NE(out.find("name='labeltext' id='0' value='www"), std::string::npos);
    EXPECT_NE(out.find("name='clickThrough' id='0' value='yes'"), std::string::npos);
    EXPECT_EQ(out.find("hasShadow"), std::string::npos);
    EXPECT_NE(out.find("name='FontAlignment' id='0' value='right'"), std::string::npos);
    AM_View_Property descriptors[iView_PropertyInterface::kMaxDescriptors];
    EXPECT_EQ(l.getPropertyDescriptors(descriptors), 7);
    EXPECT_STREQ(descriptors[5].name, "text truncation");
}

// A caption longer than the label holds, written with accented letters
// (two bytes each), keeps whole letters: the cut never leaves the first
// byte of a letter without its second, which would be drawn and saved as
// a broken character.
TEST_F(Labels, ALongAccentedTextIsCutBetweenLetters)
{
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "\xC3\xA9"; // é
    AM_View_Label& l = label();
    for (const std::string& given : {accented, "x" + accented})
    {
        SCOPED_TRACE(given.size());
        l.setProperty("labeltext", 0, given.c_str());
        const std::string kept = l.getText();
        EXPECT_LE(kept.size(), 255u);
        EXPECT_GE(kept.size(), 254u);
        EXPECT_EQ(AM_STD::utf8PrefixLength(kept.c_str(), kept.size()), kept.size())
            << "the text ends after a whole letter";
        EXPECT_EQ(given.compare(0, kept.size(), kept), 0);
    }
}

TEST_F(Labels, ACaptionLabelTakesItsParentsTexts)
{
    auto& knob = add<qxr_test::TestKnob>({0, 0, 48, 48});
    auto* caption = new AM_View_Label(viewMan.get(), {0, 0, 48, 12});
    knob.addChild(caption, kAllLayers, false);
    // TestKnob keeps the text for itself; a plain control hands it on.
    qxr_test::TestPane& plain = add<qxr_test::TestPane>({0, 0, 10, 10});
    EXPECT_EQ(plain.getLabelText(), nullptr);
    caption->setText("Cutoff");
    EXPECT_STREQ(knob.getLabelText(), "Cutoff");
    EXPECT_STREQ(caption->getLabelText(), "Cutoff") << "a label answers its own text";
}

TEST_F(Labels, AWaitingMenuPopsUpWithAnEntryToEditTheText)
{
    const int32_t module = provider.addModule("Menus");
    const auto menuParameter =
        static_cast<int32_t>(provider.addParameter(module, "Choice", 0x804, 0, 16, 0).ParamID);
    viewMan->beforeDelete();
    viewMan.reset();
    open();
    AM_View_Label& l = label();
    l.connectParameterPort(0, provider.getParamInfo(shortText, false));
    l.connectParameterPort(1, provider.getParamInfo(menuParameter, false));
    l.setEditMode(false);
    AM_Menu::Menu waiting("Choices");
    int chosen = 0;
    waiting.addActionSimple("first", [&chosen] { chosen = 1; });
    provider.setPendingMenu(menuParameter, std::move(waiting));

    EXPECT_TRUE(l.mouseDown({5, 5}, 0));
    const AM_Menu::Menu* shown = viewMan->getMenuModel();
    ASSERT_NE(shown, nullptr);
    std::vector<std::string> titles;
    for (const auto& item : shown->getItems())
        titles.push_back(item->getTitle());
    EXPECT_EQ(titles, (std::vector<std::string>{"first", "", "Edit Label..."}));
    auto* edit = dynamic_cast<AM_Menu::Action*>(shown->getItems().back().get());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(viewMan->getMenuModel()->execute(edit->getCommand()));
    EXPECT_EQ(viewMan->getTextInputTarget(), &l);
    EXPECT_FALSE(provider.getPendingMenu(menuParameter)->pending);
    viewMan->endMenu();
    EXPECT_FALSE(l.mouseDown({5, 5}, 0)) << "nothing waits: the press goes to the parent";
}

TEST_F(Labels, TheEditMenuHoldsTheFontMenusAndTheLabelsSwitches)
{
    AM_View_Label& l = label();
    EXPECT_FALSE(l.buildContextMenu({}, true)) << "the base view manager shows no popup";
    std::vector<const AM_MenuEntry*> entries;
    for (int32_t i = 1; i <= viewMan->getLastMenuEntry(); ++i)
        entries.push_back(viewMan->getMenuEntry(i));
    const auto find = [&](const char* title) -> const AM_MenuEntry*
    {
        for (const AM_MenuEntry* entry : entries)
            if (entry->text && std::string(entry->text) == title)
                return entry;
        return nullptr;
    };
    EXPECT_STREQ(entries.front()->text, l.getName());
    ASSERT_NE(find("Font"), nullptr);
    ASSERT_NE(find("14px"), nullptr);
    ASSERT_NE(find("align right"), nullptr);
    EXPECT_EQ(find("align center")->flags & 0x40000u, 0x40000u) << "the current alignment";
    EXPECT_TRUE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 1, find("align right")));
    EXPECT_EQ(l.getFontAlignment(), 2u);
    EXPECT_FALSE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 1, find("14px")))
        << "a size goes on to the base";
    EXPECT_FLOAT_EQ(l.getFontSize(), 14);
    AM_MenuEntry other;
    other.command = AM_menuCommand(9, AM_EditMenuCmd_ControlSpecific);
    EXPECT_TRUE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &other));
    EXPECT_TRUE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 0, nullptr));
    viewMan->endMenu();
}

TEST_F(Labels, AlignmentChoicesAndSizeKeysAreEachAStepOfTheHistory)
{
    AM_View_Label& l = label();
    l.setFontSize(9);
    AM_MenuEntry right;
    right.command = AM_menuCommand(5, AM_EditMenuCmd_ControlSpecific);
    EXPECT_TRUE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &right));
    EXPECT_TRUE(l.enterValueText('+', 0));
    ASSERT_EQ(l.getFontAlignment(), 2u);
    ASSERT_FLOAT_EQ(l.getFontSize(), 10);
    viewMan->undo();
    EXPECT_FLOAT_EQ(l.getFontSize(), 9);
    EXPECT_EQ(l.getFontAlignment(), 2u);
    viewMan->undo();
    EXPECT_EQ(l.getFontAlignment(), 1u);
    viewMan->redo();
    viewMan->redo();
    EXPECT_EQ(l.getFontAlignment(), 2u);
    EXPECT_FLOAT_EQ(l.getFontSize(), 10);
}

// The edit menu's switches that the skin saves (the shadow, the metadata
// display) are each a step of the history, as the alignment is.
TEST_F(Labels, TheSavedSwitchesOfTheEditMenuAreEachAStepOfTheHistory)
{
    AM_View_Label& l = label();
    const auto written = [&]
    {
        std::string out;
        l.outputControl(&out);
        return out;
    };
    struct Case
    {
        int32_t value;
        const char* property;
    };
    for (const Case& c : {Case{6, "hasShadow"}, Case{2, "metaDisplay"}})
    {
        SCOPED_TRACE(c.property);
        AM_MenuEntry entry;
        entry.command = AM_menuCommand(c.value, AM_EditMenuCmd_ControlSpecific);
        ASSERT_EQ(written().find(c.property), std::string::npos);
        EXPECT_TRUE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry));
        ASSERT_NE(written().find(c.property), std::string::npos);
        viewMan->undo();
        EXPECT_EQ(written().find(c.property), std::string::npos);
        viewMan->redo();
        EXPECT_NE(written().find(c.property), std::string::npos);
        viewMan->undo();
    }
}

TEST_F(Labels, AClickThroughLabelIsHitInTheSkinEditorOnly)
{
    AM_View_Label& l = label({10, 10, 64, 12});
    l.setProperty("clickThrough", 0, "yes");
    EXPECT_EQ(pane->getControlInPoint({20, 15}, false, nullptr), &l);
    l.setEditMode(false);
    EXPECT_EQ(pane->getControlInPoint({20, 15}, false, nullptr), pane);
}

TEST_F(Labels, ACaptionLabelIsMadeOverTheControlsRectangle)
{
    auto& knob = add<Plain>({100, 100, 48, 48});
    knob.createParentLabel(0x17 << 8);
    auto* caption = dynamic_cast<AM_View_Label*>(knob.getFirstChildControl());
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isParentLabel());
    EXPECT_STREQ(caption->getText(), knob.getName());
    EXPECT_STREQ(knob.getLabelText(), knob.getName());
    knob.setParentLabelText("Cutoff");
    EXPECT_STREQ(caption->getText(), "Cutoff");
    EXPECT_FLOAT_EQ(caption->getRect()->y, 148) << "below the control";
    EXPECT_FLOAT_EQ(caption->getRect()->x, 92) << "centred: 48 − 64 halved";
}

// A copy made in the skin editor shows its original's text with its
// switches, and a caption cloned with its control stays that control's
// caption; a caption copied alone is a plain label.
TEST_F(Labels, ACopyKeepsTheTextTheSwitchesAndTheCaptionRole)
{
    const auto script = [](AM_View_Label& l)
    {
        std::string out;
        l.outputControl(&out);
        // The lines after the name's own.
        const std::string name = l.getName();
        for (size_t at = out.find(name); at != std::string::npos; at = out.find(name))
            out.replace(at, name.size(), "NAME");
        return out.substr(out.find("\nPROPERTY"));
    };
    AM_View_Label& l = label();
    l.setProperty("labeltext", 0, "Cutoff");
    for (const char* flag : {"fitTextToRect", "hasShadow", "clickThrough"})
        l.setProperty(flag, 0, "yes");
    auto* copy = dynamic_cast<AM_View_Label*>(l.clone(false, nullptr, 0, 20));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getText(), "Cutoff");
    EXPECT_EQ(script(*copy), script(l));

    // Any control with a factory of its own takes a caption; a label here.
    AM_View_Label& knob = label({100, 100, 48, 48});
    knob.createParentLabel(0x17 << 8);
    knob.setParentLabelText("Resonance");
    AM_ViewControl* knobCopy = knob.clone(false, nullptr, 60, 0);
    ASSERT_NE(knobCopy, nullptr);
    auto* caption = dynamic_cast<AM_View_Label*>(knobCopy->getFirstChildControl());
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isParentLabel());
    EXPECT_STREQ(knobCopy->getLabelText(), "Resonance");
    auto* alone = dynamic_cast<AM_View_Label*>(
        static_cast<AM_View_Label*>(knob.getFirstChildControl())->clone(false, nullptr, 0, 70));
    ASSERT_NE(alone, nullptr);
    EXPECT_FALSE(alone->isParentLabel());
    EXPECT_STREQ(alone->getText(), "Resonance");
}

class MetaLabels : public qxr_test::ControlsRig
{
protected:
    void setMeta(const char* name, const char* value)
    {
        provider().setParameterText(descriptor("PCore", name), value);
    }
};

TEST_F(MetaLabels, TheMetadataIsComposedInItsOrderOrSaysThereIsNone)
{
    auto& l = add<AM_View_Label>(*pane, {0, 0, 200, 20});
    l.setProperty("metaDisplay", 0, "yes");
    EXPECT_STREQ(l.currentText(), "- no information available -");
    setMeta("MetaA", "An author");
    setMeta("MetaD", "Line one\\nline two");
    l.receiveMessage(nullptr, AM_ViewMsg::kRefresh, 0, nullptr);
    EXPECT_STREQ(l.currentText(), "Line one\r\nline two\n\nAn author");
    setMeta("MetaH", "Usage");
    setMeta("MetaCat", "Bass");
    setMeta("MetaF", "Mono");
    setMeta("MetaCha", "Dark");
    l.updateMetaDisplay();
    EXPECT_STREQ(l.currentText(),
                 "Line one\r\nline two\n\nUsage\n\nAn author\n\nBass\n\nMono\n\nDark");
    EXPECT_EQ(l.getTextCapacity(), 4096);
}

TEST_F(MetaLabels, AMetadataLabelFollowsItsTextSixteenAtATickAndCarriesItsParent)
{
    auto& parent = add<qxr_test::TestPane>(*pane, {0, 0, 200, 100});
    auto& l = add<AM_View_Label>(parent, {0, 0, 200, 200});
    setMeta("MetaD", "a\\nb\\nc\\nd\\ne");
    l.setProperty("metaDisplay", 0, "yes");
    qxr_test::MeasuringContext context(300, 300);
    l.draw(&context);
    // Five lines of 13 (9 × 1.5 truncated) and the margin of 10.
    ASSERT_FLOAT_EQ(l.getMeasuredHeight(), 75);
    EXPECT_TRUE(l.hasTimer());
    l.setRectDirect({0, 0, 200, 35});
    for (float step : {16.0f, 16.0f, 8.0f})
    {
        const float label = l.getRect()->h;
        const float own = parent.getRect()->h;
        l.timer();
        EXPECT_FLOAT_EQ(l.getRect()->h, label + step);
        EXPECT_FLOAT_EQ(parent.getRect()->h, own + step);
    }
    EXPECT_FALSE(l.hasTimer()) << "within 16 the timer goes off after the step";
    l.timer();
    EXPECT_FLOAT_EQ(l.getRect()->h, 75);
}

// "metaDisplay" switched from the edit menu shows the preset's metadata at
// once, as the saved skin will when read again; switched off, the label's
// own text comes back. Undo and redo show what each step left.
TEST_F(MetaLabels, TheEditMenusSwitchShowsAndHidesTheMetadataWithItsSteps)
{
    auto& l = add<AM_View_Label>(*pane, {0, 0, 200, 20});
    l.setText("Preset info");
    setMeta("MetaA", "An author");
    AM_MenuEntry entry;
    entry.command = AM_menuCommand(2, AM_EditMenuCmd_ControlSpecific);
    std::vector<std::string> shown;
    const auto note = [&] { shown.emplace_back(l.currentText()); };
    ASSERT_TRUE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry));
    note();
    ASSERT_TRUE(l.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry));
    note();
    viewMan().undo();
    note();
    viewMan().undo();
    note();
    viewMan().redo();
    note();
    EXPECT_EQ(shown, (std::vector<std::string>{"An author", "Preset info", "An author",
                                               "Preset info", "An author"}));
    EXPECT_TRUE(l.isMetaDisplay());

    // A label with a connected text shows that text again as the engine
    // holds it.
    auto& connected = add<AM_View_Label>(*pane, {0, 30, 200, 20});
    connected.connectParameterPort(0, descriptor("PCore", "MetaH"));
    setMeta("MetaH", "Play it low");
    for (const char* expected : {"Play it low\n\nAn author", "Play it low"})
    {
        ASSERT_TRUE(connected.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &entry));
        EXPECT_STREQ(connected.currentText(), expected);
    }
}

// Labels under the drawing view manager, with its text dialog.
class EditedLabels : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open<AM_AGG_ViewMan>();
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(*viewMan); }
};

// In the skin editor a label's text is edited in the editor's text box
// with the room the label has for it: a caption of more than 31 bytes (16
// Cyrillic letters are 32) comes back whole when the box is confirmed, and
// can be typed.
TEST_F(EditedLabels, TheSkinEditorEditsTheWholeText)
{
    auto& l = add<AM_View_Label>({0, 0, 200, 20});
    l.setEditMode(true);
    const std::string caption = "\xD0\xA4\xD0\xB8\xD0\xBB\xD1\x8C\xD1\x82\xD1\x80 "
                                "envelope attack and decay";
    for (const bool typed : {false, true})
    {
        SCOPED_TRACE(typed ? "typed" : "confirmed as it was");
        l.setText(typed ? "Old" : caption.c_str());
        l.mouseDoubleClick({}, 0);
        AM_AGG_EditorDialog* box = editor().getCurrentDialog();
        ASSERT_NE(box, nullptr);
        if (typed)
        {
            AM_AGG_TextField& field = box->findItem(AM_AGG_EditorDialog::kNameItem)->field;
            field.selectedAll = false;
            field.type(caption);
        }
        editor().dialogCommand(AM_AGG_EditorDialog::kOk);
        EXPECT_EQ(std::string(l.getText()), typed ? "Old" + caption : caption);
    }
}

} // namespace
