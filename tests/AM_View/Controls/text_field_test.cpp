// The text field: the placeholder and the colour chosen for the text, the
// in-place edit of the drawing view manager ending in the delegate (Return
// and Escape) with its text in the skin's colour and a log that says how it
// ended, typed text kept inside the edit, the left abbreviation and its
// cache, the alignment entries of the edit menu and the script properties.
#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/Controls/AM_View_TextInput.h"
#include "AM_View/Controls/ControlsRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using qxr_test::MeasuringContext;

// A picture of a field's box with 10 units to its right and below it, at
// `scale`, that draws text with the fonts in fontFolder.
struct BoxPicture
{
    BoxPicture(const AM_Rect& box, float scale, const std::string& fontFolder)
        : width(static_cast<int>(std::ceil((box.x + box.w + 10.0f) * scale))),
          height(static_cast<int>(std::ceil((box.y + box.h + 10.0f) * scale))),
          picture(width, height)
    {
        picture.setFontFolder(fontFolder);
        picture.setScale(scale, static_cast<float>(width), static_cast<float>(height));
    }
    // Every pixel white and opaque, before a paint.
    void whiten()
    {
        std::fill(picture.getPixels(),
                  picture.getPixels() + static_cast<size_t>(width) * height * 4, uint8_t{255});
    }
    int width;
    int height;
    AM_AGG_Context picture;
};

struct RecordingDelegate : AM_TextInputDelegate
{
    void textInputEnded(AM_View_TextInput* field, const char* text, bool aborted) override
    {
        endings.push_back({field, text, aborted});
    }
    struct Ending
    {
        AM_View_TextInput* field;
        std::string text;
        bool aborted;
    };
    std::vector<Ending> endings;
};

class TextFields : public qxr_test::FakeEngineRig
{
protected:
    void SetUp() override
    {
        FakeEngineRig::SetUp();
        open<AM_AGG_ViewMan>();
    }
    AM_AGG_ViewMan& editor() { return static_cast<AM_AGG_ViewMan&>(*viewMan); }
    AM_Colour* colour(uint32_t rgba)
    {
        auto* made = new AM_Colour(viewMan.get(), nullptr, rgba);
        viewMan->addColour(made);
        return made;
    }
    AM_View_TextInput& field(const AM_Rect& rect = {10, 10, 100, 12})
    {
        AM_View_TextInput& f = add<AM_View_TextInput>(rect);
        f.setEditMode(false);
        return f;
    }
};

TEST_F(TextFields, ThePlaceholderShowsInItsOwnColourUntilThereIsAText)
{
    AM_View_TextInput& f = field();
    EXPECT_STREQ(f.getTypeName(), "TextInput");
    EXPECT_EQ(f.getColour(AM_View_TextInput::kTextColour), nullptr)
        << "no skin default: the text draws in opaque black";
    EXPECT_EQ(f.textColourSlot(), -1);
    f.setPlaceholder("Search...");
    f.setColour(colour(0x808080FF), AM_View_TextInput::kTextNotSet);
    f.setColour(colour(0x202020FF), AM_View_TextInput::kTextColour);
    f.setColour(colour(0xA0A0A0FF), AM_View_TextInput::kTextDisabled);
    EXPECT_TRUE(f.showsPlaceholder());
    EXPECT_EQ(f.textColourSlot(), AM_View_TextInput::kTextNotSet);
    MeasuringContext context(200, 40);
    f.draw(&context);
    ASSERT_EQ(context.drawn.size(), 1u);
    EXPECT_EQ(context.drawn.back(), "Search...");

    f.setValueEntryEnabled(false);
    EXPECT_EQ(f.textColourSlot(), AM_View_TextInput::kTextDisabled)
        << "no \"Text not set & disabled\" colour: the disabled text colour";
    f.setValueEntryEnabled(true);
    f.setText("abc");
    EXPECT_FALSE(f.showsPlaceholder());
    EXPECT_EQ(f.textColourSlot(), AM_View_TextInput::kTextColour);
    f.draw(&context);
    EXPECT_EQ(context.drawn.back(), "abc");
}

TEST_F(TextFields, ATextSlotWithASkinDefaultTakesTheSkinsBlack)
{
    viewMan->addColour(new AM_Colour(viewMan.get(), "defaultText", 0x112233FF));
    AM_View_TextInput& f = field();
    EXPECT_EQ(f.getColour(AM_View_TextInput::kTextColour), viewMan->findColour("black"));
}

TEST_F(TextFields, TheEditEndsInTheDelegateWithTheTextAndTheAbortedFlag)
{
    AM_View_TextInput& f = field();
    RecordingDelegate delegate;
    f.setDelegate(&delegate);
    f.setText("old");
    EXPECT_FALSE(f.mouseDown({20, 15}, 0));
    ASSERT_NE(editor().getInPlaceField(), nullptr);
    editor().windowText("gone");
    editor().windowKey(27, 0);
    ASSERT_EQ(delegate.endings.size(), 1u);
    EXPECT_EQ(delegate.endings[0].field, &f);
    EXPECT_EQ(delegate.endings[0].text, "old");
    EXPECT_TRUE(delegate.endings[0].aborted);
    EXPECT_STREQ(f.getText(), "old");

    f.mouseDown({20, 15}, 0);
    editor().windowText("new text");
    editor().windowKey(13, 0);
    ASSERT_EQ(delegate.endings.size(), 2u);
    EXPECT_EQ(delegate.endings[1].text, "new text");
    EXPECT_FALSE(delegate.endings[1].aborted);
    EXPECT_STREQ(f.getText(), "new text");

    f.setDelegate(nullptr);
    f.mouseDown({20, 15}, 0);
    editor().windowText("quiet");
    editor().windowKey(13, 0);
    EXPECT_STREQ(f.getText(), "quiet") << "without a delegate the text still changes";
    EXPECT_EQ(delegate.endings.size(), 2u);
}

TEST_F(TextFields, TheInPlaceEditWritesInTheSkinsTextColourAndLogsHowItEnded)
{
    AM_View_TextInput& f = field({10, 10, 120, 20});
    f.setColour(colour(0x26305AFF), 0);  // a dark field
    f.setColour(colour(0xE8ECF8FFu), 2); // its light text
    f.setText("Pad");
    f.mouseDown({20, 15}, 0);
    const AM_AGG_TextField* edited = editor().getInPlaceField();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->textColour, 0xE8ECF8FFu) << "the field's own text colour";
    AM_AGG_Context picture(140, 40);
    picture.setFontFolder(fonts.path);
    edited->paint(picture, editor().getInPlaceRect(), 0x26305AFF, true);
    picture.setFontFolder("");
    int light = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 14; x < 60; ++x)
            light += picture.getPixels()[(static_cast<size_t>(y) * 140 + x) * 4 + 2] > 0x90;
    EXPECT_GT(light, 5) << "light text on the dark field";
    qxr_test::LogCapture log;
    editor().windowText("Lead");
    editor().windowKey(13, 0);
    EXPECT_STREQ(f.getText(), "Lead");
    EXPECT_TRUE(log.contains("committed")) << log.text();
    EXPECT_FALSE(log.contains("abort")) << log.text();

    // A field whose text colour would not show on it takes one that does.
    f.setColour(colour(0x202020FF), 2);
    f.mouseDown({20, 15}, 0);
    ASSERT_NE(editor().getInPlaceField(), nullptr);
    EXPECT_EQ(editor().getInPlaceField()->textColour, 0xFFFFFFFFu);
    qxr_test::LogCapture cancelled;
    editor().windowKey(27, 0);
    EXPECT_TRUE(cancelled.contains("AM_AGG_ViewMan::abortTextInput")) << cancelled.text();
    EXPECT_TRUE(cancelled.contains("was aborted"));
}

// A text typed into an edit letter by letter stays inside the edit at every
// length, drawn whole while it fits and shortened once it does not: a text
// a few pixels wider than the edit does not lay its last letter, and the
// caret on it, over the edit's right frame and past it.
TEST_F(TextFields, TypedTextStaysInsideTheEditAtEveryLength)
{
    AM_View_TextInput& f = field({10, 10, 120, 20});
    f.setColour(colour(0xFFFFFFFFu), 0);
    f.setColour(colour(0x000000FFu), 2);
    f.setText("");
    f.mouseDown({20, 15}, 0);
    ASSERT_NE(editor().getInPlaceField(), nullptr);
    const AM_Rect box = editor().getInPlaceRect();
    // The frame is drawn on the box's edge; the strip past it stays clear.
    const auto right = static_cast<int>(box.x + box.w) + 1;
    AM_AGG_Context picture(static_cast<int>(box.x + box.w) + 20, 40);
    picture.setFontFolder(fonts.path);
    for (int letters = 1; letters <= 30; ++letters)
    {
        editor().windowText("e");
        std::fill(picture.getPixels(),
                  picture.getPixels() + static_cast<size_t>(picture.getWidth()) * 40 * 4,
                  uint8_t{0});
        editor().getInPlaceField()->paint(picture, box, 0xFFFFFFFFu, true);
        EXPECT_EQ(qxr_test::pixelsAbove(picture, right, 0, picture.getWidth(), 40, 3, 0), 0)
            << letters << " letters";
    }
    picture.setFontFolder("");
    editor().windowKey(27, 0);
}

// The caret stands just after the text as the edit draws it, at 100, 125,
// 150 and 200 %: while it is typed letter by letter past the edit's width,
// taken back with Backspace and replaced whole after Control+A. A text too
// wide for the edit is drawn shortened, and the caret stood at the edit's
// right edge, past the shortened text's end.
TEST_F(TextFields, TheCaretStandsAfterTheTextAsItIsDrawn)
{
    AM_View_TextInput& f = field({10, 10, 120, 20});
    f.setColour(colour(0xFFFFFFFFu), 0);
    f.setColour(colour(0x000000FFu), 2);
    for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        f.setText("");
        f.mouseDown({20, 15}, 0);
        ASSERT_NE(editor().getInPlaceField(), nullptr);
        const AM_Rect box = editor().getInPlaceRect();
        const int width = static_cast<int>(std::ceil((box.x + box.w + 10.0f) * scale));
        const int height = static_cast<int>(std::ceil(40.0f * scale));
        AM_AGG_Context picture(width, height);
        picture.setFontFolder(fonts.path);
        picture.setScale(scale, static_cast<float>(width), static_cast<float>(height));
        // The rightmost dark column inside the edit's frame.
        const auto rightmostInk = [&](bool focused)
        {
            std::fill(picture.getPixels(),
                      picture.getPixels() + static_cast<size_t>(width) * height * 4, uint8_t{255});
            editor().getInPlaceField()->paint(picture, box, 0xFFFFFFFFu, focused);
            int found = -1;
            for (int x = static_cast<int>((box.x + 2.0f) * scale);
                 x < static_cast<int>((box.x + box.w - 2.0f) * scale); ++x)
                for (int y = static_cast<int>((box.y + 3.0f) * scale);
                     y < static_cast<int>((box.y + box.h - 3.0f) * scale); ++y)
                    if (picture.getPixels()[(static_cast<size_t>(y) * width + x) * 4] < 0x80)
                        found = x;
            return found;
        };
        const auto expectCaretAfterText = [&](const char* step)
        {
            const std::string& text = editor().getInPlaceField()->text;
            const int ink = rightmostInk(false);
            const int caret = rightmostInk(true);
            // A blank at the end has no ink: the caret stands past its width.
            if (text.empty() || text.back() == ' ')
                return;
            EXPECT_GT(caret, ink) << step << " '" << text << "' at " << scale;
            EXPECT_LE((caret - ink) / scale, 4.0f)
                << step << " '" << text << "' at " << scale << ": the caret stands "
                << (caret - ink) / scale << " units past the text's end";
        };
        for (const char letter : std::string("Lead Synth Pad Strings Ensemble"))
        {
            editor().windowText(std::string(1, letter));
            expectCaretAfterText("typed");
        }
        while (editor().getInPlaceField()->text.size() > 12)
        {
            editor().windowKey(AM_ProgramKey::kKeyBackspace, 0);
            expectCaretAfterText("Backspace");
        }
        editor().windowText(" Strings Ensemble Wide");
        editor().handleKeyEvent('a', AM_Platform::Modifier::kControl);
        editor().windowText("Bass");
        expectCaretAfterText("replaced");
        picture.setFontFolder("");
        editor().windowKey(27, 0);
    }
}

// The "Save Preset" dialog's multi-line "Description" field, painted at
// 100, 150 and 200 %, while a text is typed into it letter by letter past
// its width, broken by Return, run past the field's height, taken back
// with Backspace, pasted in many lines and typed as one word wider than
// the field: the caret stands on the last line as the field wraps it,
// just after its last character (at the line's start after Return), and
// in the box. These fields drew no caret at all.
TEST_F(TextFields, AMultiLineFieldsCaretStandsAfterItsTextAsItIsWrapped)
{
    using Dialog = AM_AGG_EditorDialog;
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        const std::unique_ptr<Dialog> dialog = Dialog::create(Dialog::kSavePreset);
        ASSERT_NE(dialog, nullptr);
        dialog->setFocus(Dialog::kDescriptionItem);
        const Dialog::Item& item = *dialog->findItem(Dialog::kDescriptionItem);
        const AM_Rect box = item.rect;
        BoxPicture shot(box, scale, fonts.path);
        AM_AGG_Context& picture = shot.picture;
        const int width = shot.width;
        const auto dark = [&](int x, int y)
        { return picture.getPixels()[(static_cast<size_t>(y) * width + x) * 4 + 1] < 0x80; };
        // Inside the frame, in pixels.
        const int left = static_cast<int>((box.x + 2.0f) * scale);
        const int right = static_cast<int>((box.x + box.w - 2.0f) * scale);
        const int top = static_cast<int>((box.y + 2.0f) * scale);
        const int bottom = static_cast<int>((box.y + box.h - 2.0f) * scale);
        const auto expectCaretAfterText = [&](const char* step)
        {
            shot.whiten();
            item.field.paint(picture, box, 0xFFFFFFFFu, true);
            const std::string where =
                std::string(step) + " at " + std::to_string(scale) + " after '" +
                item.field.text.substr(item.field.text.size() > 24 ? item.field.text.size() - 24
                                                                   : 0) +
                "'";
            // The caret: the columns with a dark run taller than a letter.
            int caretLeft = -1, caretTop = 0, caretBottom = 0;
            for (int x = left; x < right && caretLeft < 0; ++x)
                for (int y = top, run = 0; y < bottom; ++y)
                {
                    run = dark(x, y) ? run + 1 : 0;
                    if (run >= static_cast<int>(11.0f * scale))
                    {
                        caretLeft = x;
                        caretBottom = y;
                        while (caretBottom + 1 < bottom && dark(x, caretBottom + 1))
                            ++caretBottom;
                        caretTop = caretBottom - run + 1;
                        while (caretTop > top && dark(x, caretTop - 1))
                            --caretTop;
                        break;
                    }
                }
            ASSERT_GE(caretLeft, 0) << where << ": no caret in the field";
            // The text on the caret's line ends just before it; an empty
            // line has the caret at its start.
            int ink = -1;
            const int margin = static_cast<int>(std::ceil(2.0f * scale));
            for (int x = left; x < caretLeft; ++x)
                for (int y = caretTop + margin; y <= caretBottom - margin; ++y)
                    if (dark(x, y))
                        ink = x;
            const std::string& text = item.field.text;
            const bool newLine = text.empty() || text.back() == '\n' || text.back() == '\r';
            if (newLine)
            {
                EXPECT_EQ(ink, -1) << where << ": the caret stands on a line with text";
                EXPECT_LE((caretLeft - box.x * scale) / scale, 5.0f) << where;
            }
            else if (text.back() != ' ')
            {
                EXPECT_LE((caretLeft - ink) / scale, 4.0f)
                    << where << ": the caret stands " << (caretLeft - ink) / scale
                    << " units past the line's last letter";
            }
            // Nothing is drawn below the caret's line.
            for (int y = caretBottom + margin; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    if (dark(x, y))
                    {
                        ADD_FAILURE() << where << ": ink at " << x << "," << y
                                      << " below the caret's line, which ends at " << caretBottom;
                        return;
                    }
        };
        const auto typeLetters = [&](const std::string& letters)
        {
            for (const char letter : letters)
            {
                dialog->typeText(std::string(1, letter));
                expectCaretAfterText("typed");
            }
        };
        expectCaretAfterText("empty");
        typeLetters("Warm pad with a slow attack and a long tail, made for sustained chords");
        dialog->key(AM_ProgramKey::kKeyReturn);
        expectCaretAfterText("Return");
        typeLetters("Mod wheel opens the filter");
        for (int i = 0; i < 3; ++i)
        {
            dialog->key(AM_ProgramKey::kKeyReturn);
            expectCaretAfterText("Return past the height");
        }
        typeLetters("Aftertouch adds vibrato");
        while (item.field.text.size() > 40)
        {
            dialog->key(AM_ProgramKey::kKeyBackspace);
            expectCaretAfterText("Backspace");
        }
        dialog->pasteText("one\ntwo\r\nthree\rfour\nfive\nsix");
        expectCaretAfterText("pasted lines");
        dialog->pasteText("\n");
        expectCaretAfterText("pasted line break");
        typeLetters(std::string("Superlongwordwithoutanyblankthatrunsfarwiderthanthewholefield") +
                    "andonwardsoveranotherlineofthefield");
        picture.setFontFolder("");
    }
}

// Tab into the "Description" field selects its text: the highlight lies
// over the wrapped lines, each to its end, and not over the empty part of
// the field below them, at 100, 150 and 200 %. It filled the whole field.
TEST_F(TextFields, AMultiLineFieldsSelectionLiesOverItsWrappedLines)
{
    using Dialog = AM_AGG_EditorDialog;
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        const std::unique_ptr<Dialog> dialog = Dialog::create(Dialog::kSavePreset);
        ASSERT_NE(dialog, nullptr);
        dialog->setFocus(Dialog::kDescriptionItem);
        dialog->typeText("Warm pad with a slow attack and a long tail, made for sustained chords");
        dialog->setFocus(Dialog::kAuthorItem);
        dialog->key(AM_ProgramKey::kKeyTab);
        const Dialog::Item& item = *dialog->findItem(Dialog::kDescriptionItem);
        ASSERT_EQ(dialog->getFocus(), Dialog::kDescriptionItem);
        ASSERT_TRUE(item.field.selectedAll);
        const AM_Rect box = item.rect;
        BoxPicture shot(box, scale, fonts.path);
        AM_AGG_Context& picture = shot.picture;
        const int width = shot.width;
        shot.whiten();
        item.field.paint(picture, box, 0xFFFFFFFFu, true);
        picture.setFontFolder("");
        const auto pixel = [&](int x, int y, int channel)
        { return picture.getPixels()[(static_cast<size_t>(y) * width + x) * 4 + channel]; };
        // The highlight: light blue, the blue well above the red.
        const auto highlighted = [&](int x, int y)
        { return pixel(x, y, 1) >= 0x80 && pixel(x, y, 0) > pixel(x, y, 2) + 0x30; };
        const int left = static_cast<int>((box.x + 2.0f) * scale);
        const int right = static_cast<int>((box.x + box.w - 2.0f) * scale);
        // Per row inside the frame: the rightmost highlight and the rightmost ink.
        int rowsHighlighted = 0, lowestHighlight = -1, lowestInk = -1;
        for (int y = static_cast<int>((box.y + 2.0f) * scale);
             y < static_cast<int>((box.y + box.h - 2.0f) * scale); ++y)
        {
            int lastHighlight = -1;
            for (int x = left; x < right; ++x)
            {
                if (highlighted(x, y))
                    lastHighlight = x;
                if (pixel(x, y, 1) < 0x80)
                    lowestInk = y;
            }
            if (lastHighlight >= 0)
            {
                ++rowsHighlighted;
                lowestHighlight = y;
            }
        }
        EXPECT_GT(rowsHighlighted, static_cast<int>(20.0f * scale)) << "two lines at " << scale;
        EXPECT_LE((lowestHighlight - lowestInk) / scale, 4.0f)
            << "the highlight runs below the last line at " << scale;
        // The second line is shorter than the field: its highlight ends by
        // its text's end.
        const int secondLineRow = static_cast<int>((box.y + 1.0f + 14.0f + 9.0f) * scale);
        int ink = -1, highlightEnd = -1;
        for (int x = left; x < right; ++x)
        {
            for (int y = secondLineRow - static_cast<int>(4.0f * scale); y <= secondLineRow; ++y)
                if (pixel(x, y, 1) < 0x80)
                    ink = x;
            if (highlighted(x, secondLineRow))
                highlightEnd = x;
        }
        ASSERT_GT(ink, left) << "a second line at " << scale;
        // (Its last pixels may lie under the last letter and the caret.)
        EXPECT_GE(highlightEnd, ink - static_cast<int>(6.0f * scale)) << scale;
        EXPECT_LE((highlightEnd - ink) / scale, 6.0f)
            << "the second line's highlight runs past its text at " << scale;
    }
}

// Backspace after a line break typed with Return or pasted takes the whole
// break back at one press, as the field draws one: it took one byte of the
// pair, the text looked unchanged and the saved usage kept a line break the
// musician had deleted.
TEST_F(TextFields, BackspaceTakesALineBreakOfAMultiLineFieldBackWhole)
{
    using Dialog = AM_AGG_EditorDialog;
    struct Case
    {
        const char* pasted; // after "Warm pad"
        int returns;
        int backspaces;
        const char* left;
    };
    for (const Case& c : {Case{"", 1, 1, "Warm pad"}, Case{"", 2, 1, "Warm pad\r\n"},
                          Case{"\n\rlong", 0, 5, "Warm pad"}, Case{"\r\n\n", 0, 1, "Warm pad\r\n"},
                          Case{"\n\n", 0, 2, "Warm pad"}})
    {
        const std::unique_ptr<Dialog> dialog = Dialog::create(Dialog::kSavePreset);
        ASSERT_NE(dialog, nullptr);
        dialog->setFocus(Dialog::kUsageItem);
        dialog->typeText("Warm pad");
        dialog->pasteText(c.pasted);
        for (int i = 0; i < c.returns; ++i)
            dialog->key(AM_ProgramKey::kKeyReturn);
        for (int i = 0; i < c.backspaces; ++i)
            dialog->key(AM_ProgramKey::kKeyBackspace);
        EXPECT_EQ(dialog->findItem(Dialog::kUsageItem)->field.text, c.left)
            << c.returns << " Return, pasted '" << c.pasted << "'";
    }
}

TEST_F(TextFields, ALongTextIsAbbreviatedOnTheLeftAndTheCacheFollowsTheText)
{
    AM_View_TextInput& f = field({0, 0, 100, 12});
    f.setText("abcdefghijklmnop"); // 160 pixels, 90 available
    MeasuringContext context(200, 40);
    f.draw(&context);
    const std::string shown = context.drawn.back();
    EXPECT_LT(shown.size(), 16u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "nop") << "the end stays: " << shown;
    f.setText("short");
    f.draw(&context);
    EXPECT_EQ(context.drawn.back(), "short") << "the old abbreviation is dropped";

    AM_View_TextInput& whole = field({0, 0, 100, 12});
    whole.setProperty("text truncation", 0, "none");
    ASSERT_EQ(whole.getTextTruncation(), 0);
    whole.setText("abcdefghijklmnop");
    whole.draw(&context);
    EXPECT_EQ(context.drawn.back(), "abcdefghijklmnop") << "truncation none: drawn whole";
}

// A layout sets a field's rectangle directly (a search field in a stack
// that the editor's width stretches): the abbreviation follows the width
// the field has now, for the text and for the placeholder.
TEST_F(TextFields, TheAbbreviationFollowsTheWidthALayoutGivesTheField)
{
    MeasuringContext context(400, 40);
    for (const bool placeholder : {false, true})
        for (const float firstWidth : {100.0f, 300.0f})
        {
            AM_View_TextInput& f = field({0, 0, firstWidth, 12});
            const std::string whole = placeholder ? "Search all presets" : "abcdefghijklmnop";
            if (placeholder)
                f.setPlaceholder(whole.c_str());
            else
                f.setText(whole.c_str());
            // 100 pixels cut it; 300 have room for all of it.
            for (const float width : {firstWidth, 400.0f - firstWidth, firstWidth})
            {
                f.setRectDirect({0, 0, width, 12});
                f.draw(&context);
                if (width > 200.0f)
                    EXPECT_EQ(context.drawn.back(), whole) << width << " after " << firstWidth;
                else
                    EXPECT_NE(context.drawn.back(), whole) << width << " after " << firstWidth;
            }
        }
}

// The placeholder typed into the skin editor's inspector field is the one
// the field then shows, not the abbreviation drawn before.
TEST_F(TextFields, APlaceholderTypedInTheInspectorIsShownAtOnce)
{
    AM_View_TextInput& f = field({0, 0, 100, 12});
    f.setPlaceholder("Search...");
    MeasuringContext context(200, 40);
    f.draw(&context);
    ASSERT_EQ(context.drawn.back(), "Search...");
    AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
    f.getPropertyDescriptors(records);
    const AM_View_Property& placeholder = records[AM_FontControl::kPropertyCount + 1];
    ASSERT_STREQ(placeholder.name, "empty string replace");
    auto& inspector = add<AM_View_EditMenus>({0, 100, 64, 12});
    inspector.bindProperty(&f, placeholder);
    inspector.mouseDoubleClick({}, 0);
    ASSERT_NE(viewMan->getTextInputBuffer(), nullptr);
    std::snprintf(viewMan->getTextInputBuffer(), viewMan->getTextInputMaxLength(), "%s", "Find");
    inspector.receiveMessage(viewMan.get(), AM_ViewMsg::kTextInputDone, 0,
                             viewMan->getTextInputBuffer());
    f.draw(&context);
    EXPECT_EQ(context.drawn.back(), "Find");
}

TEST_F(TextFields, ScriptPropertiesAndTheAlignmentEntries)
{
    AM_View_TextInput& f = field();
    f.setProperty("labeltext", 0, "Hello");
    EXPECT_STREQ(f.getText(), "Hello");
    f.setProperty("labelTextAlignment", 0, "2");
    EXPECT_EQ(f.getFontAlignment(), 2u);
    f.setProperty("displayTextSize", 0, "14.5");
    EXPECT_FLOAT_EQ(f.getFontSize(), 14.5f);
    f.setProperty("fitTextToRect", 0, "no");
    EXPECT_FALSE(f.isFitTextToRect());
    std::string script;
    f.outputControl(&script);
    EXPECT_EQ(script.find("fitTextToRect"), std::string::npos);
    EXPECT_EQ(script.find("Hello"), std::string::npos) << "the text is not written";
    f.setProperty("fitTextToRect", 0, "yes");
    script.clear();
    f.outputControl(&script);
    EXPECT_NE(script.find("\nPROPERTY control='" + std::string(f.getName()) +
                          "' name='fitTextToRect' id='0' value='yes'"),
              std::string::npos);

    AM_View_Property descriptors[iView_PropertyInterface::kMaxDescriptors];
    const int32_t n = f.getPropertyDescriptors(descriptors);
    std::vector<std::string> names;
    for (int32_t i = AM_FontControl::kPropertyCount; i < n; ++i)
        names.emplace_back(descriptors[i].name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"text truncation", "empty string replace", "Resize Type H",
                                        "Resize Type V", "Weight H", "Weight V"}));
    // The skin editor writes a new placeholder into its buffer.
    std::snprintf(static_cast<char*>(descriptors[AM_FontControl::kPropertyCount + 1].value),
                  descriptors[AM_FontControl::kPropertyCount + 1].textBytes, "%s", "Find");
    f.propertyChanged("empty string replace");
    EXPECT_STREQ(f.getPlaceholder(), "Find");

    f.setFontAlignment(1);
    AM_MenuEntry right;
    right.command = AM_menuCommand(5, AM_EditMenuCmd_ControlSpecific);
    EXPECT_TRUE(f.handleMenuCommand({}, AM_MenuType_EditMenu, 1, &right));
    EXPECT_EQ(f.getFontAlignment(), 2u);
    AM_MenuEntry nothing;
    EXPECT_TRUE(f.handleMenuCommand({}, AM_MenuType_EditMenu, 0, &nothing));
}

} // namespace
