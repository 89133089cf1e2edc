// The font list and the font mixin: discovery in the fonts folder, the
// list's lifetime with the font controls, the "Font" preference defaults,
// the "font" script property and the two font submenus.
#include "AM_View/AM_FontControl.h"
#include "AM_View/EditorRig.h"
#include "support/LogCapture.h"
#include "support/StandardErrorCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace
{

using qxr_test::LogCapture;

// A text control and nothing else.
class TextControl : public AM_FontControl
{
public:
    using AM_FontControl::AM_FontControl;
    const char* getTypeName() const override { return "TextControl"; }
};

// Follows the sibling links from the head of the list, so a null list gives an empty set. The set
// sorts the names and folds equal ones together, so comparisons against it say nothing about list
// order or about two fonts sharing a name.
std::set<std::string> fontNames()
{
    std::set<std::string> names;
    for (AM_Tree* node = AM_FontControl::getFontList(); node; node = node->getNext())
        names.insert(node->getName());
    return names;
}

// The value of the "font" line a control named "Title" with the font saves
// in the skin script (empty when it writes none), and the font another such
// control takes from that value.
struct SavedFont
{
    std::string value;
    // Points into the shared font list and is not owned. It outlives saveAndReadBack only while
    // the caller keeps a font control of its own, because the list goes with the last one.
    const AM_Font* readBack = nullptr;
};
// Both controls carry the same name and differ only in how they got the font: one by setFont, the
// other by parsing the saved value. Comparing readBack with the chosen pointer is meaningful only
// if the list is not rebuilt in between, so callers hold a further control throughout.
SavedFont saveAndReadBack(AM_ViewMan* viewMan, AM_Font* chosen)
{
    TextControl text(viewMan, {});
    text.setName("Title");
    text.setFont(chosen);
    std::string lines;
    text.outputProperties(&lines);
    // The closing quote after font keeps this from matching other properties, and the key ends
    // right where the value starts.
    const std::string key = "name='font' id='0' value='";
    const size_t at = lines.find(key);
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size();
    // The value runs to the next apostrophe: from value='Known' it takes the five characters of
    // Known. An apostrophe inside the value would cut it short here.
    SavedFont saved{lines.substr(from, lines.find('\'', from) - from)};
    TextControl read(viewMan, {});
    read.setName("Title");
    read.setProperty("font", 0, saved.value.c_str());
    saved.readBack = read.getFont();
    return saved;
}

// Points the fonts folder at a temporary directory but creates no font control. The first control
// a test constructs scans that folder, so a test adds its files before that.
class Fonts : public qxr_test::EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        open();
        viewMan().countEditorInRecord();
        viewMan().setScriptPath(AM_ViewMan::kFontsFolder, fonts.path());
    }
    void add(const std::string& relative)
    {
        // The files are empty, since discovery goes by name and place alone. A failed ASSERT here
        // leaves only add(), and the test body carries on after it.
        ASSERT_TRUE(qxr_test::writeFile(fonts.file(relative), ""));
    }

    qxr_test::TempDir fonts;
};

TEST_F(Fonts, OnlyExactTtfFilesUpToEightLevelsDownBecomeFonts)
{
    add("A.ttf");
    add("C.TTF");
    add("sub/B.ttf");
    add("notes.txt");
    // Eight folders is the deepest level still searched: Eight.ttf sits in folder 8 and is found,
    // Nine.ttf in folder 9 below it is not.
    std::string eight = "1/2/3/4/5/6/7/8";
    add(eight + "/Eight.ttf");
    add(eight + "/9/Nine.ttf");
    // The name without its extension is longer than 31 characters, and the list keeps the first
    // 31, ending in "than-th".
    add("a-font-name-much-longer-than-thirty-one-characters.ttf");
    TextControl text(&viewMan(), {});
    EXPECT_EQ(fontNames(),
              (std::set<std::string>{"A", "B", "Eight", "a-font-name-much-longer-than-th"}));
    EXPECT_EQ(AM_FontControl::findFont("B")->getPath(), fonts.file("sub/B.ttf"));
    // The file has no content, so these glyph numbers cannot have been read from it: a space gives
    // 3 and code 28 gives 0.
    EXPECT_EQ(AM_FontControl::findFont("B")->getGlyph(' '), 3);
    EXPECT_EQ(AM_FontControl::findFont("B")->getGlyph(28), 0);
}

TEST_F(Fonts, TheListLivesWithTheFontControlsAndIsBuiltAgainAfterTheLast)
{
    add("A.ttf");
    // Held by pointer so that each control can be destroyed at a chosen moment; the count of
    // living controls decides when the list goes.
    auto first = std::make_unique<TextControl>(&viewMan(), AM_Rect{});
    auto second = std::make_unique<TextControl>(&viewMan(), AM_Rect{});
    EXPECT_EQ(AM_FontControl::getFontControlCount(), 2);
    add("B.ttf");
    first.reset();
    EXPECT_EQ(fontNames(), (std::set<std::string>{"A"})) << "a later font waits";
    second.reset();
    EXPECT_EQ(AM_FontControl::getFontList(), nullptr);
    // With no control left the list was dropped, so this constructor scans the folder afresh and
    // finds B.ttf as well.
    TextControl third(&viewMan(), {});
    EXPECT_EQ(fontNames(), (std::set<std::string>{"A", "B"}));
}

TEST_F(Fonts, WithoutAFontsFolderTheListIsEmptyAndTheErrorLogged)
{
    viewMan().clearScriptPath(AM_ViewMan::kFontsFolder);
    // Must stand before the control, because the message comes from its constructor.
    LogCapture log;
    TextControl text(&viewMan(), {});
    EXPECT_TRUE(log.contains("ERROR(AM_FontControl::AM_FontControl): Could not create font list, "
                             "no font path set."));
    EXPECT_EQ(AM_FontControl::getFontList(), nullptr);
}

// A first run: without the data folder every editor the user opens has no
// fonts folder. The terminal says so once, not at every open; the debug
// level hears every open.
TEST_F(Fonts, AFirstRunNamesTheMissingFontsFolderOnceHoweverOftenTheEditorOpens)
{
    // The variable changes which messages are let through, so the counts below would no longer
    // test the default behaviour.
    if (std::getenv(AM_STD::kLogLevelVariable))
        GTEST_SKIP() << AM_STD::kLogLevelVariable << " sets the level";
    const std::string line =
        "ERROR(AM_FontControl::AM_FontControl): Could not create font list, no font path set.";
    viewMan().clearScriptPath(AM_ViewMan::kFontsFolder);
    {
        qxr_test::StandardErrorCapture terminal;
        // Each control dies at the end of its pass, so the next one is again the first and tries
        // to build the list anew. That makes three failed attempts for at most one line on the
        // terminal.
        for (int open = 0; open < 3; ++open)
            TextControl text(&viewMan(), {});
        const std::string shown = terminal.text();
        // Once, or not at all when an earlier editor of this process said it.
        EXPECT_LE(qxr_test::occurrences(shown, line), 1u) << shown;
    }
    LogCapture log;
    TextControl text(&viewMan(), {});
    EXPECT_EQ(qxr_test::occurrences(log.text(), line), 1u);
}

TEST_F(Fonts, ThePreferenceDefaultsAreStoredAndStoredValuesWin)
{
    {
        // Constructing the control is what stores the defaults. The block ends its life, so the
        // checks below read what stayed behind in the preferences.
        TextControl text(&viewMan(), {});
        EXPECT_EQ(text.getFontAlignment(), 1u);
        EXPECT_EQ(text.getFontVAlignment(), 1u);
        EXPECT_FLOAT_EQ(text.getFontSize(), 9.0f);
        EXPECT_FLOAT_EQ(text.getFontVOffset(), -2.0f);
    }
    EXPECT_STREQ(viewMan().getPreference("Font", "FontAlignment", 0), "1");
    EXPECT_FLOAT_EQ(std::stof(viewMan().getPreference("Font", "FontVOffset", 0)), -2.0f);

    viewMan().setPreference("Font", "FontSize", "12.5", 0, 0, false);
    viewMan().setPreference("Font", "FontAlignment", "2", 0, 0, false);
    // Preferences are read at construction, so only a control made after the two calls above shows
    // 12.5 and 2.
    TextControl text(&viewMan(), {});
    EXPECT_FLOAT_EQ(text.getFontSize(), 12.5f);
    EXPECT_EQ(text.getFontAlignment(), 2u);
}

// A preferences file edited by hand: values outside the ranges the skin
// editor offers are brought into them, so that no text is drawn too small to
// see, a mile high or off its control ("1e30" reads as 1: no exponents).
TEST_F(Fonts, StoredValuesOutsideTheirRangesAreBroughtIntoThem)
{
    struct Case
    {
        const char* size;
        const char* offset;
        const char* alignment;
        float expectedSize;
        float expectedOffset;
        uint32_t expectedAlignment;
    };
    // In the first row 1000, 500 and 99 drop to the upper limits 100, 20 and 2; in the second -5,
    // -300 and -1 rise to 7, -20 and 0. In the third, 1e30 is read as 1 and then raised to 7, 4 is
    // in range and stays, and the unreadable x ends as alignment 1.
    const Case cases[] = {
        {"1000", "500", "99", 100.0f, 20.0f, 2u},
        {"-5", "-300", "-1", 7.0f, -20.0f, 0u},
        {"1e30", "4", "x", 7.0f, 4.0f, 1u},
    };
    for (const Case& c : cases)
    {
        // The quote stays open here and is closed after each value, giving for example
        // value='Font:FontSize:1000'. The one alignment text serves both the horizontal and the
        // vertical key.
        const std::string line = "V_PROPERTY name='Preference' id='0' value='Font:";
        ASSERT_TRUE(qxr_test::writeFile(support("com.vexo.QuintarXR.Preferences.txt"),
                                        line + "FontSize:" + c.size + "'\n" + line +
                                            "FontVOffset:" + c.offset + "'\n" + line +
                                            "FontAlignment:" + c.alignment + "'\n" + line +
                                            "FontVAlignment:" + c.alignment + "'\n"));
        // Has to come after the file is written and before the control is made, as the control
        // takes its values on construction.
        viewMan().readPreferences();
        TextControl text(&viewMan(), {});
        EXPECT_FLOAT_EQ(text.getFontSize(), c.expectedSize) << c.size;
        EXPECT_FLOAT_EQ(text.getFontVOffset(), c.expectedOffset) << c.offset;
        EXPECT_EQ(text.getFontAlignment(), c.expectedAlignment) << c.alignment;
        EXPECT_EQ(text.getFontVAlignment(), c.expectedAlignment) << c.alignment;
    }
}

TEST_F(Fonts, AnUnknownFontIsLoggedAndTheDefaultKept)
{
    add("Known.ttf");
    TextControl text(&viewMan(), {});
    text.setName("Label 3");
    LogCapture log;
    text.setProperty("font", 0, "Missing");
    EXPECT_TRUE(log.contains("Label 3 - Font unavailable: Missing"));
    EXPECT_EQ(text.getFont(), nullptr);
    // An empty value is not an unknown name: it selects the head of the list, here the only font,
    // and so ends the null state the failed lookup left.
    text.setProperty("font", 0, "");
    EXPECT_STREQ(text.getFont()->getName(), "Known") << "no value takes the first font";
    text.setProperty("FontSize", 0, "14");
    EXPECT_FLOAT_EQ(text.getFontSize(), 14.0f) << "font properties reach the descriptors";

    std::string lines;
    text.outputProperties(&lines);
    EXPECT_NE(lines.find("PROPERTY control='Label 3' name='font' id='0' value='Known'"),
              std::string::npos);
    // The closing quote is left out on purpose of the match, so 14 may be followed by decimals.
    EXPECT_NE(lines.find("name='FontSize' id='0' value='14"), std::string::npos);
    EXPECT_EQ(lines.find("FontVOffset"), std::string::npos) << "defaults are not written";
}

TEST_F(Fonts, FontsWhoseNamesAgreeInTheirFirst31CharactersStayApartInScripts)
{
    // Exactly 31 characters long, so the italic name cut to 31 is identical to this one and the
    // list names alone cannot separate the two.
    const std::string plain = "IBMPlexSansCondensed-ExtraLight";
    const std::string italic = plain + "Italic";
    add(plain + ".ttf");
    add(italic + ".ttf");
    TextControl holder(&viewMan(), {}); // builds the font list
    AM_Font* italicFont = nullptr;
    AM_Font* plainFont = nullptr;
    for (AM_Tree* node = AM_FontControl::getFontList(); node; node = node->getNext())
    {
        // Told apart by path, which holds the full file name.
        auto* font = dynamic_cast<AM_Font*>(node);
        (font->getPath().find("Italic") != std::string::npos ? italicFont : plainFont) = font;
    }
    ASSERT_TRUE(italicFont && plainFont);

    // Both fonts are tried, because a lookup that just took the first match on the shortened name
    // would still pass for one of them.
    for (AM_Font* chosen : {italicFont, plainFont})
    {
        const SavedFont saved = saveAndReadBack(&viewMan(), chosen);
        ASSERT_FALSE(saved.value.empty());
        EXPECT_EQ(saved.readBack, chosen) << saved.value;
    }

    viewMan().beginMenu(&holder, {}, 0x7FFFFFFF);
    holder.addFontMenus(0);
    std::set<std::string> entries;
    // Menu entries count from 1 and the last index is included. The texts are copied into the set
    // before endMenu.
    for (int32_t i = 1; i <= viewMan().getLastMenuEntry(); ++i)
        if (viewMan().getMenuEntry(i)->command == AM_FontControl::kFontCommand)
            entries.insert(viewMan().getMenuEntry(i)->text);
    viewMan().endMenu();
    EXPECT_EQ(entries, (std::set<std::string>{plain, italic})) << "the menu tells them apart";
}

// Script values cannot hold an apostrophe, so the line names such a font
// without it: the font read back is still the one that was chosen.
TEST_F(Fonts, AFontWhoseFileNameHoldsAnApostropheComesBackFromTheSkinScript)
{
    add("Kenny's Hand.ttf");
    add("Plain.ttf");
    TextControl holder(&viewMan(), {}); // builds the font list
    AM_Font* chosen = AM_FontControl::findFont("Kenny's Hand");
    ASSERT_NE(chosen, nullptr);
    LogCapture log;
    const SavedFont saved = saveAndReadBack(&viewMan(), chosen);
    ASSERT_FALSE(saved.value.empty());
    EXPECT_EQ(saved.readBack, chosen) << saved.value << " " << log.text();
}

TEST_F(Fonts, TheSubmenusListTheFontsAndFifteenSizesWithTheCurrentOnesTicked)
{
    add("A.ttf");
    TextControl text(&viewMan(), {});
    text.setFont(AM_FontControl::findFont("A"));
    viewMan().beginMenu(&text, {}, 0x7FFFFFFF);
    LogCapture log;
    text.addFontMenus(0);
    EXPECT_TRUE(log.contains("inserting A"));

    std::vector<const AM_MenuEntry*> sizes;
    const AM_MenuEntry* font = nullptr;
    for (int32_t i = 1; i <= viewMan().getLastMenuEntry(); ++i)
    {
        const AM_MenuEntry* entry = viewMan().getMenuEntry(i);
        // Entries that open a submenu are passed over, so only the choices themselves are
        // collected.
        if ((entry->flags & AM_MenuEntry::kSubMenu) != 0)
            continue;
        if (entry->command == 19)
            font = entry;
        else if (entry->command == 0x10013)
            sizes.push_back(entry);
    }
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->text, "A");
    EXPECT_EQ(font->flags & 0x60000u, 0x60000u);
    // An ASSERT, because the fixed indexes 3 and 8 below rely on the full list of sizes.
    ASSERT_EQ(sizes.size(), 15u);
    EXPECT_STREQ(sizes.front()->text, "6px");
    EXPECT_STREQ(sizes.back()->text, "72px");
    const auto ticked =
        std::count_if(sizes.begin(), sizes.end(),
                      [](const AM_MenuEntry* e) { return (e->flags & 0x40000u) != 0; });
    EXPECT_EQ(ticked, 1);
    EXPECT_STREQ(sizes[3]->text, "9px");
    EXPECT_NE(sizes[3]->flags & 0x40000u, 0u);

    // The size is applied although the result is false: entry 8 sets 14. For a font entry the
    // result is true.
    EXPECT_FALSE(text.handleFontCommand(sizes[8])) << "a size goes on to the base";
    EXPECT_FLOAT_EQ(text.getFontSize(), 14.0f);
    // Clears the font first, so that A can only be back through the command.
    text.setFont(nullptr);
    EXPECT_TRUE(text.handleFontCommand(font));
    EXPECT_EQ(text.getFont(), AM_FontControl::findFont("A"));
    viewMan().endMenu();
}

TEST_F(Fonts, FontAndSizeChoicesAreEachAStepOfTheHistory)
{
    add("A.ttf");
    add("B.ttf");
    TextControl text(&viewMan(), {});
    AM_Font* a = AM_FontControl::findFont("A");
    AM_Font* b = AM_FontControl::findFont("B");
    text.setFont(a);
    AM_MenuEntry font;
    font.command = AM_menuCommand(0, AM_FontControl::kFontCommand);
    // A font entry carries the font's address as an integer, while a size entry carries the size
    // itself.
    font.data = reinterpret_cast<uintptr_t>(b);
    AM_MenuEntry size;
    size.command = AM_menuCommand(AM_FontControl::kFontSizeItem, AM_FontControl::kFontCommand);
    size.data = 22;

    text.handleFontCommand(&font);
    text.handleFontCommand(&size);
    ASSERT_EQ(text.getFont(), b);
    ASSERT_FLOAT_EQ(text.getFontSize(), 22.0f);
    // Undo runs backwards through the choices: the size returns to the default 9 first while font
    // B stays, and the second undo brings back A.
    viewMan().undo();
    EXPECT_FLOAT_EQ(text.getFontSize(), 9.0f);
    EXPECT_EQ(text.getFont(), b);
    viewMan().undo();
    EXPECT_EQ(text.getFont(), a);
    viewMan().redo();
    EXPECT_EQ(text.getFont(), b);
    viewMan().redo();
    EXPECT_FLOAT_EQ(text.getFontSize(), 22.0f);

    // A choice that changes nothing leaves no step behind.
    text.handleFontCommand(&size);
    viewMan().undo();
    EXPECT_FLOAT_EQ(text.getFontSize(), 9.0f);
}

TEST_F(Fonts, ClonesTakeTheFontAndItsValues)
{
    add("A.ttf");
    TextControl text(&viewMan(), {});
    TextControl copy(&viewMan(), {});
    text.setFont(AM_FontControl::findFont("A"));
    // This and the three values below differ from the defaults 9, 1, 1 and -2, so the copy can
    // only have them from cloned(), which is called on the source with the copy as its argument.
    text.setFontSize(20.0f);
    text.setFontAlignment(2);
    text.setFontVAlignment(0);
    text.setFontVOffset(3.0f);
    text.cloned(&copy);
    EXPECT_EQ(copy.getFont(), text.getFont());
    EXPECT_FLOAT_EQ(copy.getFontSize(), 20.0f);
    EXPECT_EQ(copy.getFontAlignment(), 2u);
    EXPECT_EQ(copy.getFontVAlignment(), 0u);
    EXPECT_FLOAT_EQ(copy.getFontVOffset(), 3.0f);
}

} // namespace
