// The folder tree over the real patch library: its rows and scroll bar,
// selecting, expanding and collapsing, the folder menu as the popup shows
// it and its commands (create, rename, open, expansion level), the
// text-input results when the folder went away, the timer's messages and
// auto-scroll, and a picture of the tree.
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using qxr_test::MeasuringContext;

using qxr_test::ScriptedMenu;

// Records the library's messages 70 to 72 in order.
class LibraryMessageProbe : public AM_ViewControl
{
public:
    LibraryMessageProbe(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "LibraryMessageProbe"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        // Everything outside 70 to 72 is left out of heard, so a test can compare the whole vector
        // for order and count. The message still goes on to the base class in either case.
        if (message >= 70 && message <= 72)
            heard.push_back(message);
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<uint32_t> heard;
};

// Fixture for the tree tests. Each test builds its own tree with addTree, presses on points that
// nameOf works out, and reads the result from the rows, the library, the log or the disk. The
// scripted menu stands in for the popup, so a right press runs the picked command within
// mouseDown.
class PresetManager : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        PresetViewsRig::SetUp();
        settle();
        // A pick stands for every menu opened until the test changes it.
        menu.clearsPick = false;
        // The view manager gets the address of a fixture member, so the tests can change the pick
        // between presses without installing the presenter again.
        viewMan->setMenuPresenter(&menu);
    }
    void TearDown() override
    {
        // The opener is static and so shared by all trees. A test may have installed a lambda that
        // captures its own locals by reference, and it must not stay in place after that test
        // ends.
        AM_View_PresetManager::setDirectoryOpener(nullptr);
        PresetViewsRig::TearDown();
    }
    AM_View_PresetManager& addTree(const AM_Rect& rect)
    {
        auto& tree = addView<AM_View_PresetManager>(rect);
        // The message is sent by hand, and has to follow the database state a test wants to start
        // with: a tree initialized while the database is still opening begins with its connection
        // pending.
        tree.receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
        return tree;
    }
    // Gives each row as its level, a space and the folder name, so "2 Pads" checks depth and name
    // together. The rows are collected anew at each call, so the result follows folding and
    // preference changes without a draw.
    std::vector<std::string> rowNames(AM_View_PresetManager& tree)
    {
        std::vector<std::string> names;
        for (const auto& row : tree.collectRows())
            names.push_back(std::to_string(row.level) + " " + row.folder->getNameRef());
        return names;
    }
    // The point of the name of the row with that folder.
    AM_Point nameOf(AM_View_PresetManager& tree, const char* name)
    {
        // Rows are 16 high and each level indents by 16; the extra 20 moves past the triangle and
        // the extra 8 to the middle of the row. Row index 5 at level 2 with first row 0 gives x =
        // 2 * 16 + 20 = 52 and y = 16 * 5 + 8 = 88. The index is made signed first, so a row
        // scrolled off the top gives a negative y. The first row with a matching name wins.
        const auto rows = tree.collectRows();
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k].folder->getNameRef() == name)
                return {static_cast<float>(rows[k].level) * 16.0f + 20.0f,
                        16.0f * static_cast<float>(static_cast<int32_t>(k) - tree.getFirstRow()) +
                            8.0f};
        // This failure does not stop the test: the caller goes on with a default point, so later
        // failures may only follow from this one.
        ADD_FAILURE() << "no row " << name;
        return {};
    }
    std::string pads() const { return dataFolder + "/Presets/QuintarXR/Pads"; }

    ScriptedMenu menu;
};

TEST_F(PresetManager, RowsListTheFoldersAndAClickSelectsOrFolds)
{
    auto& tree = addTree({0, 0, 200, 480});
    const std::vector<std::string> rows = rowNames(tree);
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "2 Pads"), rows.end())
        << ::testing::PrintToString(rows);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "2 Strings"), rows.end());
    MeasuringContext context(1200, 600);
    tree.draw(&context);
    // 480 high at 16 a row makes 30 rows.
    EXPECT_EQ(tree.getVisibleRows(), 30);
    EXPECT_EQ(tree.getRowCount(), static_cast<int32_t>(rows.size()));
    // A press on the name selects the folder.
    tree.mouseDown(nameOf(tree, "Strings"), 0);
    EXPECT_EQ(library()->getSelectedFolder(), folder("\\Local\\Strings"));
    // A press in the triangle area of the parent folds it and, since the
    // selection lay inside, selects the parent.
    PresetFolder* local = folder("\\Local");
    ASSERT_TRUE(local->isExpanded());
    // The point is taken once and used for both presses. Folding removes only rows below Local, so
    // its own row does not move.
    const AM_Point localName = nameOf(tree, "Local");
    tree.mouseDown({5.0f, localName.y}, 0);
    EXPECT_FALSE(local->isExpanded());
    EXPECT_EQ(library()->getSelectedFolder(), local);
    const std::vector<std::string> folded = rowNames(tree);
    EXPECT_EQ(std::find(folded.begin(), folded.end(), "2 Pads"), folded.end());
    tree.mouseDown({5.0f, localName.y}, 0);
    EXPECT_TRUE(local->isExpanded()) << "a second press opens it again";
    // Presses below the last row and the wheel above the top change nothing.
    tree.mouseDown({40, 470}, 0);
    EXPECT_EQ(library()->getSelectedFolder(), local);
    // A positive wheel step scrolls up, and the first row is already 0, so it has to stay there.
    tree.mouseWheel(3, 0);
    EXPECT_EQ(tree.getFirstRow(), 0);
}

TEST_F(PresetManager, AJunkFolderIsListedOnlyWithShowJunk)
{
    fs::create_directories(dataFolder + "/Presets/QuintarXR/Junk");
    // The directory was made behind the library's back, so it takes a rescan, and settling after
    // it, before the library can know the folder. Without them the first check would pass for the
    // wrong reason.
    library()->rescanLibrary();
    settle();
    auto& tree = addTree({0, 0, 200, 480});
    auto hasJunk = [&]
    {
        const std::vector<std::string> rows = rowNames(tree);
        return std::find(rows.begin(), rows.end(), "2 Junk") != rows.end();
    };
    EXPECT_FALSE(hasJunk());
    // No rescan follows here: the folder is already known and the preference alone decides whether
    // it is listed.
    library()->browserPreferences().showJunk().setValue(true);
    EXPECT_TRUE(hasJunk());
}

TEST_F(PresetManager, TheThumbFollowsADragAndTheDrawKeepsTheLastRowAtTheBottom)
{
    // 32 high leaves room for two rows, so the furthest first row is the row count minus 2; with 8
    // rows that is 6.
    auto& tree = addTree({0, 0, 200, 32});
    MeasuringContext context(1200, 600);
    tree.draw(&context);
    const int32_t rows = tree.getRowCount();
    ASSERT_GT(rows, 3);
    const AM_Rect thumb = tree.getThumbRect();
    ASSERT_TRUE(tree.mouseDown({190, thumb.y + 1}, 0)) << "a press on the thumb drags it";
    // y 200 lies far below the 32 high tree, so the drag overshoots the end of the scroll bar and
    // has to be clamped.
    tree.mouseDrag({190, 200}, 0);
    EXPECT_EQ(tree.getFirstRow(), rows - 2) << "stopped at the end";
    tree.mouseUp({190, 200}, 0);
    // The position is set past the end on purpose. The check comes after a draw, because the draw
    // is what brings it back into range.
    tree.setFirstRow(rows + 5);
    tree.draw(&context);
    EXPECT_EQ(tree.getFirstRow(), rows - 2);
    tree.mouseWheel(-3, 0);
    EXPECT_EQ(tree.getFirstRow(), rows - 2);
}

TEST_F(PresetManager, TheFolderMenuShowsIdleItemsAndTheCtrlVariants)
{
    auto& tree = addTree({0, 0, 200, 160});
    menu.pick = "";
    tree.mouseDown(nameOf(tree, "Pads"), 2);
    // A copy, so the checks on this first menu do not depend on the later openings through the
    // same presenter.
    const std::vector<std::string> plain = menu.shown;
    EXPECT_EQ(plain.front(), "Refresh");
    // The shown text carries the item's state: " *" marks the ticked entry and " (grey)" a
    // disabled one. An exact match therefore also proves that "all levels" is not ticked and that
    // the edit commands are enabled.
    for (const char* item : {"Create New...", "Rename ...", "Open in Explorer", "none",
                             "top level only *", "all levels"})
        EXPECT_NE(std::find(plain.begin(), plain.end(), item), plain.end()) << item;
    EXPECT_EQ(std::find(plain.begin(), plain.end(), "Show in Explorer"), plain.end());
    // The added 4 is the Ctrl flag beside the right button's 2. It swaps one Explorer command for
    // the other, so the two never appear in the same menu here.
    tree.mouseDown(nameOf(tree, "Pads"), 2 | 4);
    EXPECT_NE(std::find(menu.shown.begin(), menu.shown.end(), "Show in Explorer"),
              menu.shown.end());
    EXPECT_EQ(std::find(menu.shown.begin(), menu.shown.end(), "Open in Explorer"),
              menu.shown.end());
    // While the database refreshes the library is not idle: edits are grey.
    setDatabaseState(2);
    tree.mouseDown(nameOf(tree, "Pads"), 2);
    EXPECT_NE(std::find(menu.shown.begin(), menu.shown.end(), "Rename ... (grey)"),
              menu.shown.end());
    EXPECT_NE(std::find(menu.shown.begin(), menu.shown.end(), "Refresh (grey)"), menu.shown.end());
}

TEST_F(PresetManager, ChoosingAllLevelsStoresItAndTheMenuTicksIt)
{
    auto& tree = addTree({0, 0, 200, 160});
    menu.pick = "all levels";
    tree.mouseDown(nameOf(tree, "Pads"), 2);
    // The preference holds the item's text without the tick mark.
    EXPECT_STREQ(viewMan->getPreference("PresetManager", "Folder Expansion Level", 0),
                 "all levels");
    menu.pick = "";
    tree.mouseDown(nameOf(tree, "Pads"), 2);
    EXPECT_NE(std::find(menu.shown.begin(), menu.shown.end(), "all levels *"), menu.shown.end());
}

TEST_F(PresetManager, CreateNewMakesTheFolderAndRefusesABlankName)
{
    auto& tree = addTree({0, 0, 200, 160});
    qxr_test::LogCapture log;
    menu.pick = "Create New...";
    tree.mouseDown(nameOf(tree, "Pads"), 2);
    EXPECT_STREQ(AM_View_PresetManager::textBuffer(), "new");
    // The target directory is remembered between the menu command and the answer, since the text
    // input returns later. A refused name has to clear it too, as checked below.
    EXPECT_EQ(tree.getPendingPath(), fs::path(pads()).string());
    answerTextInput("   ");
    EXPECT_TRUE(log.contains("zero length - preset folder creation discarted"));
    EXPECT_TRUE(tree.getPendingPath().empty());
    // The pick is still "Create New...", so this press opens a second input.
    tree.mouseDown(nameOf(tree, "Pads"), 2);
    answerTextInput("  Soft  ");
    // The log quotes the name as typed, while the directory gets the trimmed one: "  Soft  "
    // becomes Pads/Soft.
    EXPECT_TRUE(log.contains("New folder '  Soft  '"));
    EXPECT_TRUE(fs::is_directory(pads() + "/Soft")) << "the name is trimmed";
}

TEST_F(PresetManager, RenameTakesTheNameAndACancelOrAVanishedFolderChangesNothing)
{
    auto& tree = addTree({0, 0, 200, 160});
    qxr_test::LogCapture log;
    menu.pick = "Rename ...";
    tree.mouseDown(nameOf(tree, "Strings"), 2);
    EXPECT_STREQ(AM_View_PresetManager::textBuffer(), "Strings");
    // The false cancels the box. The typed "Other" is ignored and the cancel ends in the same
    // branch as an empty name.
    answerTextInput("Other", false);
    EXPECT_TRUE(log.contains("zero length - preset folder rename discarted"));
    EXPECT_TRUE(fs::is_directory(dataFolder + "/Presets/QuintarXR/Strings"));
    // The folder is renamed elsewhere while the input is open: the answer
    // finds no folder at the old path.
    tree.mouseDown(nameOf(tree, "Strings"), 2);
    auto* strings = dynamic_cast<PresetFileFolder*>(folder("\\Local\\Strings"));
    ASSERT_NE(strings, nullptr);
    // Renaming through the library leaves the open input with the old path '\Local\Strings', which
    // no longer leads to a folder.
    ASSERT_TRUE(library()->renameFolder(*strings, "Bowed"));
    answerTextInput("Plucked");
    EXPECT_TRUE(log.contains("Error: Could not find folder '\\Local\\Strings' for rename folder"));
    EXPECT_FALSE(fs::exists(dataFolder + "/Presets/QuintarXR/Plucked"));
    // An accepted new name renames the directory.
    tree.mouseDown(nameOf(tree, "Bowed"), 2);
    answerTextInput("Plucked");
    EXPECT_TRUE(fs::is_directory(dataFolder + "/Presets/QuintarXR/Plucked"));
}

// Two instances' editors name folders at once through the text buffer that
// all folder trees share: a cancelled rename keeps its folder whatever the
// other editor put in the buffer meanwhile.
TEST_F(PresetManager, AFolderRenameCancelledWhileAnotherEditorTypesKeepsTheName)
{
    auto& tree = addTree({0, 0, 200, 160});
    qxr_test::InstanceEditor other;
    ASSERT_TRUE(other.open(timers));
    settle(other);
    other.viewMan->setMenuPresenter(&menu);
    auto& otherTree = addView<AM_View_PresetManager>(other, {0, 0, 200, 160});
    otherTree.receiveMessage(nullptr, AM_ViewMsg::kViewInitialized, 0, nullptr);
    const std::string local = dataFolder + "/Presets/QuintarXR/";
    // Both editors share one scripted menu, so the pick has to be set right before each press, or
    // one tree would run the command meant for the other.
    const auto command = [&](AM_View_PresetManager& in, const char* folderName, const char* pick)
    {
        menu.pick = pick;
        in.mouseDown(nameOf(in, folderName), 2);
    };

    // The other editor's new folder is named while this rename is open.
    command(tree, "Strings", "Rename ...");
    // This command puts "new" into the shared buffer while the rename of Strings is still open. If
    // the cancel below took the buffer's text as its answer, Strings would be renamed to "new".
    command(otherTree, "Pads", "Create New...");
    answerTextInput("Typed", false);
    answerTextInput(other, "Typed", false);
    EXPECT_TRUE(fs::is_directory(local + "Strings"));
    EXPECT_FALSE(fs::exists(local + "new"));

    // This editor names a new folder while the other one's rename is open.
    command(otherTree, "Strings", "Rename ...");
    command(tree, "Pads", "Create New...");
    // Here the buffer holds an accepted "Soft" when the other editor cancels. A wrong rename would
    // show up as a Soft folder beside Pads, while the proper one lies inside it.
    answerTextInput("Soft");
    answerTextInput(other, "Typed", false);
    EXPECT_TRUE(fs::is_directory(local + "Pads/Soft"));
    EXPECT_TRUE(fs::is_directory(local + "Strings"));
    EXPECT_FALSE(fs::exists(local + "Soft"));
}

TEST_F(PresetManager, ARenameOfALongNameEndsTheTextRightAfterIt)
{
    auto& tree = addTree({0, 0, 200, 160});
    const std::string longName(62, 'L');
    fs::create_directories(dataFolder + "/Presets/QuintarXR/" + longName);
    library()->rescanLibrary();
    settle();
    // Fills the buffer to its last byte with no terminator left, so the rename command has to
    // write its own right after the 62 characters.
    std::memset(AM_View_PresetManager::textBuffer(), 'x', AM_View_PresetManager::kTextBytes);
    menu.pick = "Rename ...";
    tree.mouseDown(nameOf(tree, longName.c_str()), 2);
    EXPECT_EQ(std::string(AM_View_PresetManager::textBuffer()), longName)
        << "no older character of the shared buffer follows the name";
    answerTextInput(longName.c_str(), false);
}

TEST_F(PresetManager, ANameLongerThanTheRenameBoxStaysWhenTheBoxIsAcceptedUnchanged)
{
    auto& tree = addTree({0, 0, 200, 160});
    // 70 plain bytes, and a name whose 62nd byte lies inside a character.
    const std::string plain(70, 'P');
    // The accented character takes two bytes, the 62nd and 63rd, so a plain cut after 62 bytes
    // would leave half of it in the box.
    const std::string accented = std::string(61, 'a') + "\xC3\xA9 Pads";
    for (const std::string& name : {plain, accented})
    {
        SCOPED_TRACE(name);
        const std::string directory = dataFolder + "/Presets/QuintarXR/" + name;
        fs::create_directories(directory);
        library()->rescanLibrary();
        settle();
        menu.pick = "Rename ...";
        tree.mouseDown(nameOf(tree, name.c_str()), 2);
        const std::string shown = AM_View_PresetManager::textBuffer();
        // Compares only as many bytes as the box shows, so any shorter start of the name passes;
        // the next check sets the upper limit.
        EXPECT_EQ(name.compare(0, shown.size(), shown), 0) << "the box shows the name's start";
        EXPECT_LE(shown.size(), 62u);
        // OK is sent directly instead of through answerTextInput, because the box must keep the
        // shortened text it opened with.
        viewMan->dialogCommand(AM_AGG_EditorDialog::kOk);
        EXPECT_TRUE(fs::is_directory(directory)) << "the folder keeps its name";
        EXPECT_FALSE(fs::exists(dataFolder + "/Presets/QuintarXR/" + shown));
        EXPECT_EQ(viewMan->getCurrentModalBox(), nullptr) << "no error box";
        EXPECT_EQ(viewMan->getQueuedModalBoxCount(), 0u) << "no error box";
        // Removed before the next round, so its rescan does not find this folder again.
        fs::remove_all(directory);
    }
}

TEST_F(PresetManager, OpenInExplorerHandsTheDirectoryOverAsOneArgument)
{
    auto& tree = addTree({0, 0, 200, 160});
    std::vector<std::string> opened;
    AM_View_PresetManager::setDirectoryOpener(
        [&opened](const boost::filesystem::path& directory)
        {
            opened.push_back(directory.string());
            return true;
        });
    menu.pick = "Open in Explorer";
    tree.mouseDown(nameOf(tree, "Pads"), 2);
    // Comparing the whole vector proves both that the opener ran once and that the path arrived in
    // one piece. Going through fs::path gives the expected text the same form as the tree's own
    // path.
    EXPECT_EQ(opened, std::vector<std::string>{fs::path(pads()).string()});
}

TEST_F(PresetManager, APendingConnectionSendsTheFolderListAndPresetMessagesOnce)
{
    // Set before the tree exists, so that its initialization finds the database not yet open and
    // leaves the connection pending.
    setDatabaseState(1);
    auto& tree = addTree({0, 0, 200, 160});
    auto& probe = addView<LibraryMessageProbe>({300, 300, 10, 10});
    ASSERT_TRUE(tree.isConnectPending());
    MeasuringContext context(1200, 600);
    tree.draw(&context);
    EXPECT_TRUE(context.drawn.empty()) << "nothing while the database opens";
    tree.timer();
    EXPECT_TRUE(probe.heard.empty());
    setDatabaseState(6);
    tree.timer();
    // The order matters as well as the content: 72 first, then 71, then 70. The list is cleared
    // afterwards to show that a further timer call sends nothing.
    EXPECT_EQ(probe.heard, (std::vector<uint32_t>{72, 71, 70}));
    probe.heard.clear();
    tree.timer();
    EXPECT_TRUE(probe.heard.empty());
}

TEST_F(PresetManager, AHoveringDragNearTheBottomScrollsARowEveryTenthOfASecond)
{
    auto& tree = addTree({0, 0, 200, 32});
    auto at = std::chrono::steady_clock::now();
    // The tree reads the time from this variable, so the test moves the clock by adding to it and
    // never waits.
    tree.setClock([&at] { return at; });
    MeasuringContext context(1200, 600);
    tree.draw(&context);
    // At least two rows must lie out of sight; otherwise the end of the list, and not the clock,
    // could be what stops the scrolling at row 1.
    ASSERT_GT(tree.getRowCount(), tree.getVisibleRows() + 1);
    AM_DragDrop::SessionCore core;
    core.x = 40;
    // y 30 is 2 above the bottom edge of the 32 high tree, inside the zone that starts scrolling
    // down.
    core.y = 30;
    AM_DragDrop::Session session(core);
    const AM_DragDrop::ReceiverResponse answer = tree.getDropAction(session);
    EXPECT_EQ(answer.effect, AM_DragDrop::Effect::kNone) << "no drop while scrolling";
    EXPECT_EQ(tree.getAutoScroll(), 2u);
    // 150 ms is past the 100 ms interval and gives one row. The next 50 ms bring the total to 200
    // ms but still scroll nothing, because the interval counts from the last step and not from the
    // start of the drag.
    at += std::chrono::milliseconds(150);
    tree.timer();
    EXPECT_EQ(tree.getFirstRow(), 1);
    at += std::chrono::milliseconds(50);
    tree.timer();
    EXPECT_EQ(tree.getFirstRow(), 1) << "not before a tenth of a second";
    tree.dragLeft(session);
    EXPECT_EQ(tree.getAutoScroll(), 0u);
}

TEST_F(PresetManager, APressOnANameStartsADragOfThatFolderOnlyWhenTheLibraryIsReady)
{
    auto& tree = addTree({0, 0, 200, 160});
    setDatabaseState(3);
    // The return value tells whether a drag may follow; the selection happens either way.
    EXPECT_FALSE(tree.mouseDown(nameOf(tree, "Pads"), 0)) << "no drags while storing a scan";
    EXPECT_EQ(library()->getSelectedFolder(), folder("\\Local\\Pads")) << "but it selects";
    // Ends this press before the next one begins, so the second half starts with no button held.
    viewMan->handleMouseUp({0, 0});
    setDatabaseState(6);
    ASSERT_TRUE(tree.mouseDown(nameOf(tree, "Strings"), 1));
    EXPECT_EQ(tree.getPressedPath(), "\\Local\\Strings");
    EXPECT_EQ(tree.getDragMode(), 1u) << "Shift";
    AM_Clipboard::Clipboard contents;
    tree.collectItems(contents);
    // This must stop the test when it fails, since back() on an empty list is undefined.
    ASSERT_FALSE(contents.items.empty());
    EXPECT_TRUE(contents.items.back().hasValue(AM_Clipboard::kPathItemPositions));
    EXPECT_NE(tree.allowedEffects(), 0u);
    viewMan->handleMouseUp({0, 0});
}

TEST_F(PresetManager, APictureOfTheTreeShowsTheSelectionAndTriangles)
{
    auto& tree = addTree({0, 0, 200, 96});
    tree.setColour(colour(0xF4F4F0FF), AM_View_PresetManager::kBackground);
    tree.setColour(colour(0x202020FF), AM_View_PresetManager::kText);
    tree.setColour(colour(0x3A6EA5FF), AM_View_PresetManager::kHiliteBack);
    tree.setColour(colour(0xFFFFFFFF), AM_View_PresetManager::kHiliteText);
    // Selected before the draw, so the picture contains a row in the two highlight colours.
    selectFolder("\\Local\\Pads");
    AM_AGG_Context frame(200, 96);
    // This context renders real pixels, unlike the measuring one, and needs its font folder before
    // the tree draws any text.
    frame.setFontFolder(fonts.path);
    tree.draw(&frame);
    // Only the writing of the file is checked. The picture is not compared with anything, so a
    // change in its look has to be judged by eye.
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/preset_manager.png",
                                   frame.getPixels(), frame.getWidth(), frame.getHeight()));
}

} // namespace
