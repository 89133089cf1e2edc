// The preset list over the real patch library: what it draws in each
// database state and layout, where its rows and scroll bar lie, what a
// press, a key and the wheel do to the current preset, the marks and the
// scroll position, the rename through the text input, and its script
// lines and edit menu.
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "support/AllocationGuard.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using qxr_test::MeasuringContext;

class PresetSelector : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        selectFolder("\\Local\\Pads");
    }
    AM_View_PresetSelector& addList(const AM_Rect& rect)
    {
        auto& list = addView<AM_View_PresetSelector>(rect);
        list.attachList();
        return list;
    }
    std::vector<std::string> drawn(AM_View_PresetSelector& list)
    {
        MeasuringContext context(1200, 600);
        list.draw(&context);
        return context.drawn;
    }
    // The middle of row r of column c of a vertical list at the origin.
    static AM_Point row(int r, float x = 40.0f)
    {
        return {x, 16.0f * static_cast<float>(r) + 8.0f};
    }
};

TEST_F(PresetSelector, OnlyTheScanningAndReadyStatesListThePresets)
{
    auto& list = addList({0, 0, 200, 160});
    struct Case
    {
        int32_t state;
        bool listed;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false},
                          Case{5, false}, Case{6, true}})
    {
        SCOPED_TRACE(c.state);
        setDatabaseState(c.state);
        const std::vector<std::string> texts = drawn(list);
        if (c.listed)
            EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
        else
            EXPECT_EQ(texts, std::vector<std::string>{"updating database..."});
        // Presses are ignored while the list is not usable.
        const std::string before = library()->currentName;
        list.mouseDown(row(1), 0);
        if (!c.listed)
        {
            EXPECT_EQ(library()->currentName, before);
        }
    }
    setDatabaseState(6);
    library()->getItems().clear();
    EXPECT_EQ(drawn(list), std::vector<std::string>{"folder empty"});
}

TEST_F(PresetSelector, TheVerticalLayoutSharesTheWidthAndDrawsABarWhenRowsOverflow)
{
    // Six presets in two columns of two shown rows: three rows per column.
    selectFolder("\\Local\\Strings");
    std::vector<PresetListItem>& items = library()->getItems();
    auto pads = folder("\\Local\\Pads")->listPresets();
    for (PresetListItem& item : pads)
        items.push_back(std::move(item));
    auto& list = addList({0, 0, 200, 32});
    list.setColumns(2);
    ASSERT_EQ(list.getHorizontalLayout(), 0);
    MeasuringContext context(1200, 600);
    list.draw(&context);
    EXPECT_EQ(list.getRowCount(), 3);
    EXPECT_EQ(list.getRowsPerColumn(), 2);
    // colW = trunc((200 - 16) / 2) = 92.
    const AM_Rect& bar = list.getScrollBarRect();
    EXPECT_FLOAT_EQ(bar.x, 2 * 92 + 2.5f);
    EXPECT_FLOAT_EQ(bar.y, 2.5f);
    EXPECT_FLOAT_EQ(bar.w, 11.0f);
    EXPECT_FLOAT_EQ(bar.h, 27.0f);
    EXPECT_FLOAT_EQ(list.getThumbRect().h, 2.0f / 3.0f * 26.0f);
    // Column 0 holds items 0-2, column 1 items 3-5; only rows 0 and 1 show.
    EXPECT_EQ(context.drawn, (std::vector<std::string>{"Delta", "Epsilon", "Alpha", "Beta"}));
    EXPECT_FLOAT_EQ(context.places[2].x, 92.0f + 16.0f);
    // The hit test follows the same rows: column 1, row 1 is item 4.
    EXPECT_EQ(list.itemAt({100, 24})->entry().name, "Beta");
    EXPECT_EQ(list.itemAt({190, 24}), nullptr) << "the scroll bar's strip";
    // The thumb follows a drag, never past the last rows.
    const AM_Rect thumb = list.getThumbRect();
    ASSERT_TRUE(list.mouseDown({bar.x + 5, thumb.y + 1}, 0));
    list.mouseDrag({bar.x + 5, thumb.y + 100}, 0);
    EXPECT_EQ(list.getFirstShown(), 1);
    list.mouseUp({bar.x + 5, thumb.y + 100}, 0);
    list.setFirstShown(0);
    // A position past the end is repaired by the next draw.
    list.setFirstShown(7);
    list.draw(&context);
    EXPECT_EQ(list.getFirstShown(), 1);
    // The wheel never goes above the top.
    list.mouseWheel(5, 0);
    EXPECT_EQ(list.getFirstShown(), 0);
}

TEST_F(PresetSelector, AutoReservesARowAndHorizontalOnlyOnOverflow)
{
    struct Case
    {
        const char* scrollType;
        int32_t columns;
        float height;
        int32_t horizontal;
        int32_t rowsPerColumn;
    };
    for (const Case& c :
         {Case{"auto", 1, 48, 0, 0}, Case{"auto", 2, 48, 1, 2}, Case{"horizontal", 1, 48, 1, 3},
          Case{"horizontal", 1, 32, 1, 1}, Case{"vertical", 2, 48, 0, 3}})
    {
        SCOPED_TRACE(std::string(c.scrollType) + " " + std::to_string(c.columns));
        auto& list = addList({0, 0, 200, c.height});
        list.setProperty("ScrollType", 1, c.scrollType);
        list.setProperty("Columns", 1, std::to_string(c.columns).c_str());
        EXPECT_EQ(list.getHorizontalLayout(), c.horizontal);
        list.draw(nullptr);
        MeasuringContext context(1200, 600);
        list.draw(&context);
        if (c.horizontal == 1 || std::strcmp(c.scrollType, "vertical") == 0)
        {
            EXPECT_EQ(list.getRowsPerColumn(), c.rowsPerColumn);
        }
    }
    // Setting Columns back to 1 under auto makes the layout vertical again.
    auto& list = addList({0, 0, 200, 48});
    list.setProperty("ScrollType", 1, "auto");
    list.setProperty("Columns", 1, "2");
    list.setProperty("Columns", 1, "1");
    EXPECT_EQ(list.getHorizontalLayout(), 0);
    // An unknown scroll type keeps the old one.
    list.setProperty("ScrollType", 1, "diagonal");
    EXPECT_EQ(list.getScrollType(), AM_View_PresetSelector::kScrollAuto);
}

TEST_F(PresetSelector, PressesLoadMarkByRangeAndToggleAndClearOnEmptySpace)
{
    auto& list = addList({0, 0, 200, 160});
    auto& probe = addView<qxr_test::MessageProbe<126>>({300, 300, 10, 10});
    list.draw(nullptr);
    MeasuringContext context(1200, 600);
    list.draw(&context);
    // A plain click loads and leaves the item as the only mark.
    list.mouseDown(row(0), 0);
    EXPECT_EQ(library()->currentName, "Alpha");
    EXPECT_EQ(markedNames(), std::vector<std::string>{"Alpha"});
    // Alt adds without touching the other marks, and takes away again.
    list.mouseDown(row(2), 8);
    EXPECT_EQ(markedNames(), (std::vector<std::string>{"Alpha", "Gamma"}));
    list.mouseDown(row(2), 8);
    EXPECT_EQ(markedNames(), std::vector<std::string>{"Alpha"});
    // Shift marks the range from the current preset.
    probe.heard.clear();
    list.mouseDown(row(2), 1);
    EXPECT_EQ(markedNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_FALSE(probe.heard.empty()) << "the marks changed";
    // Shift on a marked item takes back the marks made after it.
    list.mouseDown(row(1), 1);
    EXPECT_EQ(markedNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    // A plain click on one of several marked items loads nothing and starts
    // a drag of the selection.
    EXPECT_TRUE(list.mouseDown(row(1), 0));
    EXPECT_EQ(library()->currentName, "Alpha");
    EXPECT_EQ(markedNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    // A click below the last item removes every mark.
    probe.heard.clear();
    EXPECT_FALSE(list.mouseDown(row(6), 0));
    EXPECT_TRUE(library()->markedPaths.empty());
    ASSERT_FALSE(probe.heard.empty());
    EXPECT_EQ(probe.heard.back().second, library());
}

TEST_F(PresetSelector, ShiftWithoutACurrentPresetMarksOnlyTheItem)
{
    auto& list = addList({0, 0, 200, 160});
    MeasuringContext context(1200, 600);
    list.draw(&context);
    ASSERT_EQ(library()->findCurrentItem().first, nullptr);
    list.mouseDown(row(1), 1);
    EXPECT_EQ(markedNames(), std::vector<std::string>{"Beta"});
}

TEST_F(PresetSelector, DownStepsThroughThePresetsIntoTheNextFolder)
{
    auto& list = addList({0, 0, 200, 160});
    MeasuringContext context(1200, 600);
    list.draw(&context);
    std::vector<std::string> loaded;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE(list.enterValueText(31, 0));
        loaded.push_back(library()->currentName);
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_TRUE(list.enterValueText(30, 0));
    EXPECT_EQ(library()->currentName, "Gamma");
    // Left and right need two columns; other keys are not handled.
    EXPECT_FALSE(list.enterValueText(29, 0));
    EXPECT_FALSE(list.enterValueText('a', 0));
}

TEST_F(PresetSelector, LeftAndRightMoveByAColumnInTheHorizontalLayout)
{
    auto& list = addList({0, 0, 200, 32});
    list.setProperty("ScrollType", 1, "horizontal");
    list.setColumns(2);
    MeasuringContext context(1200, 600);
    list.draw(&context);
    ASSERT_EQ(list.getRowsPerColumn(), 2);
    list.mouseDown({10, 8}, 0);
    ASSERT_EQ(library()->currentName, "Alpha");
    EXPECT_TRUE(list.enterValueText(29, 0));
    EXPECT_EQ(library()->currentName, "Gamma");
    EXPECT_TRUE(list.enterValueText(29, 0));
    EXPECT_EQ(library()->currentName, "Gamma") << "nothing right of the last column";
    EXPECT_TRUE(list.enterValueText(28, 0));
    EXPECT_EQ(library()->currentName, "Alpha");
}

TEST_F(PresetSelector, TheInvertedHorizontalScrollPreferenceTurnsTheWheel)
{
    auto& list = addList({0, 0, 200, 32});
    std::vector<const AM_PrefDefault*> rows;
    list.collectPreferences(rows);
    EXPECT_TRUE(rows.empty()) << "the vertical layout names no preference";
    list.setProperty("ScrollType", 1, "horizontal");
    list.collectPreferences(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0]->key.c_str(), "Scroll Horizontal");
    MeasuringContext context(1200, 600);
    list.draw(&context);
    ASSERT_EQ(list.getRowsPerColumn(), 1) << "one row reserved for the bar";
    list.mouseWheel(1, 0);
    EXPECT_EQ(list.getFirstShown(), 1);
    viewMan->setPreference("All", "Scroll Horizontal", "inverted", 0, 0, false);
    list.mouseWheel(1, 0);
    EXPECT_EQ(list.getFirstShown(), 0);
}

TEST_F(PresetSelector, RenameTakesTheTypedNameAndRefusesBlankOrSameNames)
{
    auto& list = addList({0, 0, 200, 160});
    qxr_test::LogCapture log;
    struct Case
    {
        const char* typed;
        bool renamed;
        bool accept = true;
    };
    // A cancelled input leaves the buffer as it was: the same name.
    for (const Case& c : {Case{"", false}, Case{"   ", false}, Case{"Beta", false},
                          Case{"Other", false, false}, Case{"Bravo", true}})
    {
        SCOPED_TRACE(c.typed);
        log.clear();
        PresetListItem* beta =
            library()->findItemByFullPath(folder("\\Local\\Pads")->getPresetPaths()[1]);
        ASSERT_NE(beta, nullptr);
        list.startPresetRename(*beta);
        EXPECT_STREQ(AM_View_PresetSelector::renameBuffer(), "Beta");
        answerTextInput(c.typed, c.accept);
        EXPECT_TRUE(
            log.contains(std::string("rename preset '") + (c.accept ? c.typed : "Beta") + "'"));
        EXPECT_EQ(log.contains("zero length or same name - preset rename discarted"), !c.renamed);
    }
    EXPECT_TRUE(std::filesystem::exists(dataFolder + "/Presets/QuintarXR/Pads/Bravo.qxp"));
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "/Presets/QuintarXR/Pads/Beta.qxp"));
}

// A preset file whose name is longer than the rename buffer: "Pad " and
// forty two-byte letters, so that the buffer ends inside a letter.
class LongNamedPreset : public PresetSelector
{
protected:
    static std::string letters(int count)
    {
        std::string name = "Pad ";
        for (int i = 0; i < count; ++i)
            name += "\xC3\xA4";
        return name;
    }
    void fillDataFolder() override
    {
        PresetSelector::fillDataFolder();
        std::ofstream(dataFolder + "/Presets/QuintarXR/Strings/" + longName + ".qxp")
            << "#AM=Quintar\n#cm=main\nCcOp=100\n";
    }
    const std::string longName = letters(40);
};

// The rename opens with the name's start that fits the buffer, cut between
// letters, and OK on that start unchanged keeps the preset's whole name: it
// neither renames the preset to its start nor writes half a letter.
TEST_F(LongNamedPreset, ARenameOfANameLongerThanTheBufferKeepsItUnlessEdited)
{
    auto& list = addList({0, 0, 200, 160});
    selectFolder("\\Local\\Strings");
    PresetListItem* named = nullptr;
    for (PresetListItem& entry : library()->getItems())
        if (entry.hasEntry() && entry.entry().name == longName)
            named = &entry;
    ASSERT_NE(named, nullptr);

    list.startPresetRename(*named);
    AM_AGG_EditorDialog* dialog = viewMan->getCurrentDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string shown = letters(29);
    EXPECT_EQ(dialog->findItem(AM_AGG_EditorDialog::kNameItem)->field.text, shown);
    viewMan->dialogCommand(AM_AGG_EditorDialog::kOk);
    const std::string strings = dataFolder + "/Presets/QuintarXR/Strings/";
    EXPECT_TRUE(std::filesystem::exists(strings + longName + ".qxp"));
    EXPECT_FALSE(std::filesystem::exists(strings + shown + ".qxp"));

    // An edited start renames it.
    list.startPresetRename(*named);
    answerTextInput(letters(3).c_str());
    EXPECT_TRUE(std::filesystem::exists(strings + letters(3) + ".qxp"));
}

// Two instances' editors rename at once, each through the rename buffer
// that all preset lists share: a cancelled rename keeps its preset's name
// whatever the other editor's rename put in the buffer meanwhile.
TEST_F(PresetSelector, ARenameCancelledWhileAnotherEditorRenamesKeepsTheName)
{
    auto& list = addList({0, 0, 200, 160});
    qxr_test::InstanceEditor other;
    ASSERT_TRUE(other.open(timers));
    settle(other);
    selectFolder(other, "\\Local\\Strings");
    auto& otherList = addView<AM_View_PresetSelector>(other, {0, 0, 200, 160});
    otherList.attachList();
    const auto item = [](ModulePresetList* presets, const char* name) -> PresetListItem&
    {
        for (PresetListItem& entry : presets->getItems())
            if (entry.entry().name == name)
                return entry;
        ADD_FAILURE() << name << " is not listed";
        return presets->getItems().front();
    };
    const std::string presets = dataFolder + "/Presets/QuintarXR/";

    list.startPresetRename(item(library(), "Alpha"));
    otherList.startPresetRename(item(library(other), "Delta"));
    answerTextInput("Typed", false);
    EXPECT_TRUE(std::filesystem::exists(presets + "Pads/Alpha.qxp"));
    EXPECT_FALSE(std::filesystem::exists(presets + "Pads/Delta.qxp"));

    list.startPresetRename(item(library(), "Beta"));
    answerTextInput("Bravo");
    answerTextInput(other, "Typed", false);
    EXPECT_TRUE(std::filesystem::exists(presets + "Pads/Bravo.qxp"));
    EXPECT_TRUE(std::filesystem::exists(presets + "Strings/Delta.qxp"));
    EXPECT_FALSE(std::filesystem::exists(presets + "Strings/Bravo.qxp"));
}

TEST_F(PresetSelector, ARenameWhoseItemWasRelistedAwayIsDropped)
{
    auto& list = addList({0, 0, 200, 160});
    qxr_test::LogCapture log;
    PresetListItem& gamma = library()->getItems()[2];
    list.startPresetRename(gamma);
    // The list shows another folder while the input is open.
    selectFolder("\\Local\\Strings");
    answerTextInput("Gone");
    EXPECT_TRUE(log.contains("no longer listed - preset rename discarted"));
    EXPECT_TRUE(std::filesystem::exists(dataFolder + "/Presets/QuintarXR/Pads/Gamma.qxp"));
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"Delta", "Epsilon", "Zeta"}));
}

TEST_F(PresetSelector, ScriptLinesAndTheEditMenuKeepTheColumns)
{
    auto& list = addList({0, 0, 200, 160});
    list.setProperty("mLabelTextSize", 0, "12.5");
    list.setProperty("ScrollType", 1, "auto");
    std::string script;
    list.outputControl(&script);
    const std::string name = list.getName();
    for (const std::string& line :
         {"\nPROPERTY control='" + name + "' name='Columns' id='1' value='1'",
          "\nPROPERTY control='" + name + "' name='ScrollType' id='1' value='auto'",
          "\nPROPERTY control='" + name + "' name='mLabelTextSize' id='0' value='12.50'",
          "\nPROPERTY control='" + name + "' name='labeltext' id='0' value='" + name + "'"})
        EXPECT_NE(script.find(line), std::string::npos) << line;
    // The edit menu offers one to four columns, the current one ticked.
    viewMan->beginMenu(&list, {10, 10}, AM_MenuType_EditMenu);
    list.buildContextMenu({10, 10}, false);
    std::vector<std::string> columnEntries;
    for (int32_t k = 0; k <= viewMan->getLastMenuEntry(); ++k)
        if (const AM_MenuEntry* entry = viewMan->getMenuEntry(k))
            if (entry->target == &list && (entry->command & 0xFFFF) == 5 &&
                entry->command >> 16 >= 1)
                columnEntries.push_back(std::string(entry->text) +
                                        ((entry->flags & 0x40000) ? "*" : ""));
    viewMan->endMenu();
    EXPECT_EQ(columnEntries, (std::vector<std::string>{"1 Column*", "2 Cols", "3 Cols", "4 Cols"}));
    AM_MenuEntry three;
    three.command = (3 << 16) | 5;
    three.text = "3 Cols";
    three.target = &list;
    list.handleMenuCommand({10, 10}, AM_MenuType_EditMenu, 3, &three);
    EXPECT_EQ(list.getColumns(), 3);
    EXPECT_EQ(list.getHorizontalLayout(), 1) << "auto follows the columns";
}

TEST_F(PresetSelector, APictureOfTheListShowsTheMarkedRows)
{
    auto& list = addList({0, 0, 240, 96});
    list.setColour(colour(0xF4F4F0FF), AM_View_PresetSelector::kBackground);
    list.setColour(colour(0x202020FF), AM_View_PresetSelector::kText);
    list.setColour(colour(0x3A6EA5FF), AM_View_PresetSelector::kHiliteBack);
    list.setColour(colour(0xFFFFFFFF), AM_View_PresetSelector::kHiliteText);
    list.setColour(colour(0x808080FF), AM_View_PresetSelector::kScrollBorder);
    list.setColour(colour(0xA0A0A0FF), AM_View_PresetSelector::kScrollBar);
    MeasuringContext measure(1200, 600);
    list.draw(&measure);
    list.mouseDown(row(0), 0);
    list.mouseDown(row(2), 8);
    AM_AGG_Context frame(240, 96);
    frame.setFontFolder(fonts.path);
    list.draw(&frame);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/preset_selector.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
    // The marked rows' band is the highlight colour, the unmarked one not.
    auto blue = [&frame](int y)
    {
        const uint8_t* p = frame.getPixels() + (static_cast<size_t>(y) * 240 + 4) * 4;
        return p[0] > 0x90 && p[2] < 0x60; // BGRA
    };
    EXPECT_TRUE(blue(8)) << "Alpha is marked";
    EXPECT_FALSE(blue(24)) << "Beta is not";
    EXPECT_TRUE(blue(40)) << "Gamma is marked";
}

// A folder of a few hundred presets, as a user's library has by the
// thousand, with names too long for a short string.
class PresetSelectorLargeFolder : public PresetSelector
{
protected:
    static constexpr int kPresets = 1200;
    void fillDataFolder() override
    {
        PresetSelector::fillDataFolder();
        const std::string folder = dataFolder + "/Presets/QuintarXR/A Folder Of Many Presets";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kPresets; ++i)
        {
            char name[64];
            std::snprintf(name, sizeof name, "Evening Pad Number %04d", i);
            std::ofstream(folder + "/" + name + ".qxp") << "#AM=Quintar\n#cm=main\nCcOp=100\n";
        }
    }
    void SetUp() override
    {
        PresetSelector::SetUp();
        selectFolder("\\Local\\A Folder Of Many Presets");
    }
    // Heap blocks taken by the call: each look-up of a marked path among
    // the items or the marks builds or walks paths on the heap.
    template <typename Call>
    static uint64_t allocationsOf(Call call)
    {
        const qxr_test::ExpectedRenderFaults counted;
        const AM_STD::AudioThreadScope scope;
        const qxr_test::RenderAllocationCounter counter;
        call();
        return counter.count();
    }
};

TEST_F(PresetSelectorLargeFolder, ShiftMarksTheWholeFolderAndAPressOnItDragsInLinearWork)
{
    auto& list = addList({0, 0, 200, 16.0f * kPresets + 16.0f});
    MeasuringContext context(1200, 600);
    list.draw(&context);
    ASSERT_EQ(library()->getItems().size(), static_cast<size_t>(kPresets));
    list.mouseDown(row(0), 0);
    ASSERT_EQ(library()->currentName, "Evening Pad Number 0000");

    // Marking the range and pressing a marked item used to compare every
    // item with every mark: millions of heap blocks here, and
    // seconds for a folder of thousands.
    const uint64_t marking = allocationsOf([&] { list.mouseDown(row(kPresets - 1), 1); });
    const std::vector<std::string> marked = markedNames();
    ASSERT_EQ(marked.size(), static_cast<size_t>(kPresets));
    EXPECT_EQ(marked.front(), "Evening Pad Number 0000");
    EXPECT_EQ(marked.back(), "Evening Pad Number 1199") << "in the order of the range";
    const uint64_t pressing = allocationsOf([&] { EXPECT_TRUE(list.mouseDown(row(200), 0)); });
    EXPECT_EQ(library()->currentName, "Evening Pad Number 0000") << "a drag, not a load";
    EXPECT_EQ(markedNames(), marked);
    // The files the drag carries, in the order of the marks.
    AM_Clipboard::Clipboard contents;
    const uint64_t collecting = allocationsOf([&] { list.collectItems(contents); });
    ASSERT_EQ(contents.items.size(), 1u);
    const AM_Clipboard::Paths files = contents.items[0].getPaths();
    ASSERT_EQ(files.size(), static_cast<size_t>(kPresets));
    EXPECT_EQ(files.back(), library()->markedPaths.back());
    // A few hundred blocks a preset at most.
    EXPECT_LT(marking, 400u * kPresets);
    EXPECT_LT(pressing, 400u * kPresets);
    EXPECT_LT(collecting, 400u * kPresets);

    // Shift on a marked item still takes back the marks made after it, and
    // a range made backwards ends with its first item.
    list.mouseDown(row(9), 1);
    EXPECT_EQ(markedNames().size(), 10u);
    library()->clearMarks();
    list.mouseDown(row(3), 0);
    list.mouseDown(row(1), 1);
    EXPECT_EQ(markedNames(),
              (std::vector<std::string>{"Evening Pad Number 0003", "Evening Pad Number 0002",
                                        "Evening Pad Number 0001"}));
}

TEST_F(PresetSelectorLargeFolder, ScrollingAWholeMarkedFolderTakesWorkForTheRowsShownOnly)
{
    auto& list = addList({0, 0, 200, 96});
    list.setColour(colour(0xF4F4F0FF), AM_View_PresetSelector::kBackground);
    list.setColour(colour(0x202020FF), AM_View_PresetSelector::kText);
    list.setColour(colour(0x3A6EA5FF), AM_View_PresetSelector::kHiliteBack);
    std::vector<const PresetListItem*> all;
    for (const PresetListItem& item : library()->getItems())
        all.push_back(&item);
    library()->markItemsInOrder(all);
    ASSERT_EQ(library()->markedPaths.size(), static_cast<size_t>(kPresets));
    MeasuringContext context(1200, 600);
    list.draw(&context);

    // Each wheel step redraws the six rows shown, with a hundred heap blocks
    // a row at most; it used to sort all the marks by path again, some
    // eighty thousand blocks a frame here.
    const uint64_t scrolling = allocationsOf(
        [&]
        {
            for (int step = 0; step < 10; ++step)
            {
                list.mouseWheel(-1, 0);
                list.draw(&context);
            }
        });
    EXPECT_EQ(list.getFirstShown(), 10);
    EXPECT_LT(scrolling, 10u * 6u * 100u);

    // Marks changed between frames are drawn as they now are, also when
    // their number stays: the first row shown loses its mark, another
    // preset gains it.
    const auto band = [&](int y)
    {
        AM_AGG_Context frame(200, 96);
        frame.setFontFolder(fonts.path);
        list.draw(&frame);
        const uint8_t* p = frame.getPixels() + (static_cast<size_t>(y) * 200 + 4) * 4;
        return p[0] > 0x90 && p[2] < 0x60; // BGRA: the highlight
    };
    EXPECT_TRUE(band(8));
    EXPECT_TRUE(band(24));
    library()->unmarkItem(&library()->getItems()[10], 0);
    library()->markItem(&library()->getItems()[10], 0);
    EXPECT_TRUE(band(8)) << "the same marks in another order";
    library()->unmarkItem(&library()->getItems()[10], 0);
    library()->unmarkItem(&library()->getItems()[900], 0);
    library()->markItem(&library()->getItems()[900], 0);
    EXPECT_EQ(library()->markedPaths.size(), static_cast<size_t>(kPresets - 1));
    EXPECT_FALSE(band(8)) << "the first row shown is no longer marked";
    EXPECT_TRUE(band(24));
    library()->markedPaths.back() = library()->getItems()[10].getFullPath();
    EXPECT_TRUE(band(8)) << "as many marks, one of them another preset";
}

TEST_F(PresetSelectorLargeFolder, TheContextMenuOverAWholeMarkedFolderTakesLinearWork)
{
    qxr_test::ScriptedMenu menu;
    viewMan->setMenuPresenter(&menu);
    auto& list = addList({0, 0, 200, 16.0f * kPresets + 16.0f});
    MeasuringContext context(1200, 600);
    list.draw(&context);
    menu.pick = "Select All";
    list.mouseDown(row(0), 2);
    ASSERT_EQ(markedNames().size(), static_cast<size_t>(kPresets));

    // The menu's selection, its Select All and Deselect states, the presets
    // an entry acts on and the rows drawn under the menu used to look every
    // mark up among every item, or every item among the marks: some thirty
    // million heap blocks here. Sorted look-ups take under a thousand a
    // preset.
    const uint64_t opening = allocationsOf([&] { list.mouseDown(row(200), 2); });
    EXPECT_TRUE(menu.has("Select All (grey)"));
    EXPECT_TRUE(menu.has("Deselect"));
    EXPECT_LT(opening, 2000u * kPresets);

    // With one preset left unmarked, Select All is offered again.
    library()->unmarkItem(&library()->getItems()[5], 0);
    list.mouseDown(row(200), 2);
    EXPECT_TRUE(menu.has("Select All"));
    EXPECT_EQ(markedNames().size(), static_cast<size_t>(kPresets - 1));
    viewMan->setMenuPresenter(nullptr);
}

} // namespace
