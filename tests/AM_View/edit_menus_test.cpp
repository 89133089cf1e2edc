// The edit field: integer fields that toggle, drag and choose from their
// names, colour-component fields that drag, clamp, copy and paste, property
// fields by kind, layer and text fields, the refusals of unbound fields,
// the colour, graphic and parameter menus it opens in its target's name,
// and its "iterate" script line.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ShapeCirc.h"
#include "AM_View/SkinEditorRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

using qxr_test::InspectedKnob;
using qxr_test::LogCapture;
using qxr_test::NamedLayerPane;
using qxr_test::SkinEditorRig;

const AM_PropertyName kTwoNames[] = {"no", "yes", ""};
const AM_PropertyName kThreeNames[] = {"one", "two", "three", ""};

class EditMenus : public SkinEditorRig
{
protected:
    void SetUp() override
    {
        SkinEditorRig::SetUp();
        loadSkin(false);
        menuField = new AM_View_EditMenus(&viewMan(), {500, 400, 64, 12});
        viewMan().getEditRoot()->addChild(menuField, kAllLayers, false);
        // As the skin editor's own setup reads its fields.
        menuField->setScriptFlags(false, true, false);
        menuField->setStateFlags(menuField->getStateFlags() & ~AM_ControlState::kEditMode);
    }
    std::string shown()
    {
        char text[80];
        menuField->formatValue(text, sizeof text);
        return text;
    }

    AM_View_EditMenus* menuField = nullptr;
    int32_t bound = 0;
};

TEST_F(EditMenus, AnUnboundFieldShowsZeroAndChangesOnlyItself)
{
    EXPECT_EQ(std::string(menuField->getName()).rfind("EditMenus ", 0), 0u);
    EXPECT_EQ(shown(), "0");
    menuField->mouseWheel(3, 0);
    EXPECT_EQ(shown(), "3");
}

TEST_F(EditMenus, IntegerFieldsOfZeroToOneToggleAndNeverOpenAMenu)
{
    for (const AM_PropertyName* names : {static_cast<const AM_PropertyName*>(nullptr), kTwoNames})
    {
        bound = 0;
        menuField->bindInteger(&knob("k1"), "flag", &bound, names, 0, 1);
        const size_t menusBefore = menus().menus.size();
        EXPECT_FALSE(menuField->mouseDown({}, 0));
        EXPECT_EQ(bound, 1);
        EXPECT_FALSE(menuField->mouseDown({}, 0));
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(menus().menus.size(), menusBefore);
    }
    EXPECT_EQ(shown(), "no");
    EXPECT_STREQ(menuField->getCaption(), "flag");
    EXPECT_GE(knob("k1").commits, 4) << "message 109 after every commit";
}

TEST_F(EditMenus, FiveUnitsUpwardsRaiseTheValueByOne)
{
    menuField->bindInteger(nullptr, nullptr, &bound, nullptr, 0, 4);
    EXPECT_TRUE(menuField->mouseDown({10, 100}, 0));
    menuField->mouseDrag({10, 96}, 0);
    EXPECT_EQ(bound, 0) << "4 units do nothing";
    menuField->mouseDrag({10, 95}, 0);
    EXPECT_EQ(bound, 1) << "the fifth does";
    menuField->mouseDown({10, 100}, 0);
    menuField->mouseDrag({10, 88}, 0);
    EXPECT_EQ(bound, 3) << "12 units upwards: two steps";
    menuField->mouseDrag({10, 40}, 0);
    EXPECT_EQ(bound, 4) << "clamped at the maximum";
    menuField->mouseWheel(-9, 0);
    EXPECT_EQ(bound, 0);
}

TEST_F(EditMenus, TheValueMenuListsTheNamesFromTheMinimum)
{
    bound = 2;
    menuField->bindInteger(nullptr, nullptr, &bound, kThreeNames, 1, 3);
    menus().choices.push_back("three");
    menuField->mouseDown({}, 0);
    const qxr_test::MenuViewMan::Shown& menu = menus().lastMenu();
    EXPECT_EQ(menu.context, AM_MenuType_ControlMenu);
    EXPECT_EQ(menu.flagsOf("two") & 0x60000, 0x60000u) << "the current value is ticked";
    EXPECT_EQ(bound, 3);
    EXPECT_EQ(shown(), "three");
    // Names shorter than the range end the menu at the last name.
    menuField->bindInteger(nullptr, nullptr, &bound, kTwoNames, 0, 5);
    viewMan().beginMenu(menuField, {}, 0);
    menuField->buildValueMenu();
    EXPECT_EQ(viewMan().getLastMenuEntry(), 2);
    viewMan().endMenu();
    bound = 5;
    menuField->timer();
    EXPECT_EQ(shown(), "") << "no name past the end of the list";
}

TEST_F(EditMenus, AColourComponentDragsByOneUnitAndClampsToItsScale)
{
    AM_Colour colour(&viewMan(), "edited");
    colour.setRGBA8(128, 0, 0, 255);
    menuField->bindColourComponent(&knob("k1"), &colour, AM_View_EditMenus::kRed);
    EXPECT_EQ(menuField->getFieldValue(), 128);
    EXPECT_EQ(menuField->getColour(2), viewMan().findColour("trans red"));
    EXPECT_TRUE(menuField->mouseDown({100, 5}, 0));
    menuField->mouseDrag({110, 5}, 0);
    EXPECT_EQ(menuField->getFieldValue(), 138);
    EXPECT_FLOAT_EQ(colour.red, 138.0f / 255.0f);
    menuField->mouseDrag({400, 5}, 0);
    EXPECT_EQ(menuField->getFieldValue(), 255);
    EXPECT_FLOAT_EQ(colour.red, 1.0f);
    menuField->mouseDrag({-400, 5}, 0);
    EXPECT_EQ(menuField->getFieldValue(), 0);
    // The field follows a change made elsewhere.
    colour.red = 0.5f;
    menuField->timer();
    EXPECT_EQ(menuField->getFieldValue(), 128);
}

TEST_F(EditMenus, HueIsShownAndWrittenInDegrees)
{
    AM_Colour colour(&viewMan(), "tinted");
    colour.setRGBA8(0, 0, 255, 255);
    colour.rgbToHsv();
    menuField->bindColourComponent(nullptr, &colour, AM_View_EditMenus::kHue);
    EXPECT_EQ(menuField->getMaximum(), 360);
    EXPECT_EQ(menuField->getFieldValue(), 240);
    menuField->mouseWheel(-120, 0);
    EXPECT_FLOAT_EQ(colour.getHue(), 120.0f);
    EXPECT_FLOAT_EQ(colour.green, 1.0f) << "red, green and blue follow the hue";
    menuField->mouseWheel(500, 0);
    EXPECT_FLOAT_EQ(colour.getHue(), 360.0f);
}

TEST_F(EditMenus, PasteIsOfferedOnlyAfterACopy)
{
    AM_Colour first(&viewMan(), "first");
    first.setRGBA8(10, 20, 30, 255);
    AM_Colour second(&viewMan(), "second");
    menuField->bindColourComponent(nullptr, &first, AM_View_EditMenus::kGreen);
    menuField->mouseDown({}, 2);
    EXPECT_TRUE(menus().lastMenu().has("copy"));
    EXPECT_FALSE(menus().lastMenu().has("paste"));
    // A paste command with the clipboard empty changes nothing.
    AM_MenuEntry paste;
    paste.command = (2 << 16) + 5;
    menuField->handleMenuCommand({}, AM_MenuType_ControlMenu, 1, &paste);
    EXPECT_EQ(first.getRGBA(), 0x0A141EFFu);
    menus().choices.push_back("copy");
    menuField->mouseDown({}, 2);
    EXPECT_TRUE(AM_View_EditMenus::isColourClipboardFull());

    auto* other = new AM_View_EditMenus(&viewMan(), {500, 420, 64, 12});
    viewMan().getEditRoot()->addChild(other, kAllLayers, false);
    other->bindColourComponent(nullptr, &second, AM_View_EditMenus::kBlue);
    menus().choices.push_back("paste");
    other->mouseDown({}, 2);
    EXPECT_EQ(second.getRGBA(), first.getRGBA());
    EXPECT_FLOAT_EQ(second.getValue(), 30.0f / 255.0f) << "hue, saturation and value follow";
}

TEST_F(EditMenus, PropertyFieldsByKind)
{
    InspectedKnob& k1 = knob("k1");
    AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
    k1.getPropertyDescriptors(records);

    menuField->bindProperty(&k1, records[4]);
    EXPECT_EQ(menuField->getMenuMode(), k_EditmenuMode_Property);
    EXPECT_EQ(shown(), "0.0050") << "a resolution below 0.01 shows four decimals";
    menuField->mouseWheel(2, 0);
    EXPECT_FLOAT_EQ(k1.fine, 0.007f);
    EXPECT_EQ(k1.changed.back(), "fine");
    menuField->mouseWheel(100, 0);
    EXPECT_FLOAT_EQ(k1.fine, 0.01f) << "within its range";
    menuField->mouseDoubleClick({}, 0);
    EXPECT_FLOAT_EQ(k1.fine, 0.005f) << "a double click restores the default";

    menuField->bindProperty(&k1, records[0]);
    EXPECT_EQ(shown(), "0.50");
    menuField->bindProperty(&k1, records[3]);
    EXPECT_EQ(shown(), "NO");
    menuField->mouseDown({}, 0);
    EXPECT_EQ(shown(), "YES");
    EXPECT_EQ(k1.snap, 1);
    viewMan().undo();
    EXPECT_EQ(k1.snap, 0) << "the toggle is one step of the history";

    menuField->bindProperty(&k1, records[2]);
    EXPECT_EQ(menuField->getMenuMode(), k_EditmenuMode_Integer);
    EXPECT_EQ(shown(), "Off");
    menuField->bindProperty(&k1, records[1]);
    EXPECT_EQ(menuField->getMenuMode(), k_EditmenuMode_Text);

    // A text record whose maximum is larger than its buffer asks for no
    // more than the buffer holds.
    AM_View_Property wide = records[1];
    wide.maximum = 64;
    menuField->bindProperty(&k1, wide);
    menuField->mouseDoubleClick({}, 0);
    EXPECT_STREQ(viewMan().getTextInputBuffer(), k1.caption);
    EXPECT_EQ(viewMan().getTextInputMaxLength(), sizeof k1.caption);
}

// Notches of one turn of the wheel over a field are one step of the
// history, as over a knob: each notch was a step of its own, so undo took
// back one notch at a time and a turn of ten notches pushed every earlier
// edit of the skin out of the ten steps the history keeps.
TEST_F(EditMenus, ATurnOfTheWheelIsOneStep)
{
    InspectedKnob& k1 = knob("k1");
    AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
    k1.getPropertyDescriptors(records);
    AM_Colour colour(&viewMan(), "edited");
    colour.setRGBA8(100, 0, 0, 255);
    struct Case
    {
        const char* kind;
        std::function<void()> bind;
        std::function<float()> read;
        float before;
        float after;
    };
    const Case cases[] = {
        {"float property", [&] { menuField->bindProperty(&k1, records[0]); },
         [&] { return k1.depth; }, 0.5f, 0.53f},
        {"integer property", [&] { menuField->bindProperty(&k1, records[2]); },
         [&] { return static_cast<float>(k1.mode); }, 0.0f, 2.0f},
        {"colour component",
         [&] { menuField->bindColourComponent(&k1, &colour, AM_View_EditMenus::kRed); },
         [&] { return colour.red * 255.0f; }, 100.0f, 103.0f},
    };
    const AM_Rect& r = *menuField->getRect();
    const AM_Point over{r.x + r.w / 2, r.y + r.h / 2};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // An edit before the turn, which the turn leaves in the history.
        menuField->bindProperty(&k1, records[3]);
        menuField->mouseDown({}, 0);
        ASSERT_EQ(k1.snap, 1);
        c.bind();
        ASSERT_EQ(viewMan().getRootPane()->getControlInPoint(over, false, nullptr), menuField);
        for (int notch = 0; notch < 3; ++notch)
            viewMan().handleMouseWheel(over, 0, 1.0f);
        EXPECT_NEAR(c.read(), c.after, 1e-4f);
        viewMan().undo();
        EXPECT_NEAR(c.read(), c.before, 1e-4f) << "one undo takes back the whole turn";
        EXPECT_EQ(k1.snap, 1);
        viewMan().redo();
        EXPECT_NEAR(c.read(), c.after, 1e-4f) << "and redo gives it back whole";
        viewMan().undo();
        viewMan().undo();
        EXPECT_EQ(k1.snap, 0) << "the step before the turn";
        EXPECT_NEAR(c.read(), c.before, 1e-4f);
    }
    // A turn that ends with its run (the ticks after the last notch) is one
    // step as well, and the next turn one of its own.
    menuField->bindProperty(&k1, records[0]);
    for (int notch = 0; notch < 2; ++notch)
        viewMan().handleMouseWheel(over, 0, 1.0f);
    viewMan().endOpenWheelGesture();
    viewMan().handleMouseWheel(over, 0, 1.0f);
    EXPECT_FLOAT_EQ(k1.depth, 0.53f);
    viewMan().undo();
    EXPECT_FLOAT_EQ(k1.depth, 0.52f);
    viewMan().undo();
    EXPECT_FLOAT_EQ(k1.depth, 0.5f);
}

TEST_F(EditMenus, ATextFieldAsksForTextIntoItsBufferAndShowsIt)
{
    char text[12] = "short";
    menuField->bindText(&knob("k1"), text, sizeof text, "Name");
    EXPECT_STREQ(menuField->getShownText(), "short");
    menuField->mouseDoubleClick({}, 0);
    EXPECT_EQ(viewMan().getTextInputTarget(), menuField);
    // The input types into a buffer of the text's size that starts with
    // the text; accepted, it becomes the text.
    ASSERT_NE(viewMan().getTextInputBuffer(), nullptr);
    EXPECT_STREQ(viewMan().getTextInputBuffer(), "short");
    EXPECT_EQ(viewMan().getTextInputMaxLength(), sizeof text);
    std::snprintf(viewMan().getTextInputBuffer(), viewMan().getTextInputMaxLength(), "%s",
                  "longer one");
    viewMan().abortTextInput(false);
    EXPECT_STREQ(text, "longer one");
    EXPECT_STREQ(menuField->getShownText(), "longer one");
    // Aborted, the text stays as it was.
    menuField->mouseDoubleClick({}, 0);
    std::snprintf(viewMan().getTextInputBuffer(), viewMan().getTextInputMaxLength(), "%s", "no");
    viewMan().abortTextInput(true);
    EXPECT_STREQ(text, "longer one");
}

// A text longer than the field shows (a label's text in the inspector) is
// cut between letters: cut at its 62nd byte, a letter of two or more bytes
// there showed as a broken character. The cut text stays as it is from one
// tick to the next, and a change past the cut still is not redrawn.
TEST_F(EditMenus, ALongTextIsShownCutBetweenLetters)
{
    struct Case
    {
        const char* tail; // after 61 letters 'a'
        const char* shownTail;
    };
    const Case cases[] = {{"\xC3\xA9 more", ""},         // é on bytes 62 and 63
                          {"b\xE2\x82\xAC more", "b"},   // € on bytes 63 to 65
                          {"\xF0\x9F\x8E\xB9 more", ""}, // a four-byte letter
                          {"bc more", "b"}};             // one byte a letter
    for (const Case& c : cases)
    {
        char text[256] = {};
        std::snprintf(text, sizeof text, "%s%s", std::string(61, 'a').c_str(), c.tail);
        menuField->bindText(&knob("k1"), text, sizeof text, "Text");
        const std::string expected = std::string(61, 'a') + c.shownTail;
        EXPECT_EQ(menuField->getShownText(), expected) << c.tail;
        ASSERT_TRUE(menuField->isVisible(true));
        viewMan().clearDirtyRegion();
        menuField->timer();
        EXPECT_EQ(menuField->getShownText(), expected) << c.tail;
        for (int32_t slot = 0; slot < AM_ViewMan::kDirtySlots; ++slot)
            EXPECT_LT(viewMan().getDirtySlot(slot).w * viewMan().getDirtySlot(slot).h, 1.0f)
                << "nothing changed, nothing to redraw: " << c.tail;
        text[0] = 'z';
        menuField->timer();
        EXPECT_EQ(std::string(menuField->getShownText()).substr(0, 2), "za") << c.tail;
    }
}

TEST_F(EditMenus, ALayerFieldMarksTheCurrentLayer)
{
    auto* pane = new NamedLayerPane(&viewMan(), {0, 0, 100, 100});
    control("Main")->addChild(pane, kAllLayers, true);
    menuField->bindLayer(pane, 0);
    EXPECT_EQ(shown(), "* open");
    menuField->bindLayer(pane, 1);
    EXPECT_EQ(shown(), "-");
    EXPECT_FALSE(menuField->mouseDown({}, 0));
    EXPECT_EQ(pane->getCurrentLayer(), 1);
    EXPECT_EQ(shown(), "* -");
    menuField->bindLayer(pane, 7);
    EXPECT_EQ(shown(), "");
}

TEST_F(EditMenus, SlotFieldsWithoutTargetOrSlotIgnoreClicks)
{
    menuField->bindColour(nullptr, 0);
    EXPECT_STREQ(menuField->getCaption(), "no colour object");
    EXPECT_FALSE(menuField->mouseDown({}, 0));
    menuField->bindColour(&knob("k1"), 7);
    EXPECT_STREQ(menuField->getCaption(), "n/a");
    EXPECT_FALSE(menuField->mouseDown({}, 0));
    menuField->bindGraphic(nullptr, 0);
    EXPECT_STREQ(menuField->getCaption(), "no graphic object");
    EXPECT_FALSE(menuField->mouseDown({}, 0));
    menuField->bindParam(nullptr, 0);
    EXPECT_STREQ(menuField->getCaption(), "no parameters");
    EXPECT_FALSE(menuField->mouseDown({}, 0));
    menuField->bindParam(&knob("k1"), 5);
    EXPECT_FALSE(menuField->mouseDown({}, 0));
    EXPECT_STREQ(menuField->getShownText(), " . ");
    EXPECT_TRUE(menus().menus.empty());
}

TEST_F(EditMenus, TheGraphicMenuPastesTheCopiedGraphic)
{
    menuField->bindGraphic(&knob("k1"), 0);
    menuField->mouseDown({}, 0);
    EXPECT_TRUE(menus().lastMenu().has("Paste Copied"));
    EXPECT_TRUE(menus().lastMenu().has("Shapes")) << "then the skin's graphics by folder";
    auto* graphic = new AM_ShapeCirc(&viewMan(), 0);
    graphic->setName("plate");
    viewMan().addGraphic(graphic);
    viewMan().setCopiedGraphic(graphic);
    menus().choices.push_back("Paste plate");
    menuField->mouseDown({}, 0);
    EXPECT_EQ(knob("k1").getGraphic(0), graphic);
    EXPECT_STREQ(menuField->getShownText(), "plate");
    viewMan().undo();
    EXPECT_EQ(knob("k1").getGraphic(0), nullptr);
}

TEST_F(EditMenus, IterateIsToggledWrittenReadAndCloned)
{
    menus().choices.push_back("iterate");
    menuField->buildContextMenu({}, true);
    EXPECT_TRUE(menuField->isIterate());
    std::string lines;
    menuField->outputProperties(&lines);
    const std::string expected = std::string("\nPROPERTY control='") + menuField->getName() +
                                 "' name='iterate' id='1' value='yes'";
    EXPECT_NE(lines.find(expected), std::string::npos);
    auto* read = new AM_View_EditMenus(&viewMan(), {0, 0, 64, 12});
    viewMan().getEditRoot()->addChild(read, kAllLayers, false);
    read->setProperty("iterate", 1, "no");
    EXPECT_TRUE(read->isIterate()) << "any value sets it";
    AM_ViewControl* copy = menuField->clone(false, nullptr, 0, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(dynamic_cast<AM_View_EditMenus*>(copy)->isIterate());
}

// "iterate" is a line of the skin: turning it on or off in the edit menu is
// a step of the skin editor's history, as the other switches of that menu are.
TEST_F(EditMenus, TogglingIterateIsOneStepOfTheHistory)
{
    menus().choices.push_back("iterate");
    menuField->buildContextMenu({}, true);
    ASSERT_TRUE(menuField->isIterate());
    viewMan().undo();
    EXPECT_FALSE(menuField->isIterate()) << "undo turns it off again";
    viewMan().redo();
    EXPECT_TRUE(menuField->isIterate()) << "redo turns it on";
    menus().choices.push_back("iterate");
    menuField->buildContextMenu({}, true);
    EXPECT_FALSE(menuField->isIterate());
    viewMan().undo();
    EXPECT_TRUE(menuField->isIterate());
}

} // namespace
