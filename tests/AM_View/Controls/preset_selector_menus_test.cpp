// The preset list's context menu, drags and drops over the real patch
// library: which entries the menu shows and enables for the item under the
// pointer and the marks, what its entries do to marks, files and the
// database (the trash in a temporary data home), the items a drag carries,
// the zip archive a Shift+Alt drag promises, and the answers to drops.
#include "AM_Files/DragDriver.h"
#include "AM_View/AM_AGG_Context.h"
#include "AM_View/AM_PopupMenu.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AM_View/Controls/PresetViewsRig.h"
#include "platform/AM_Environment.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/PresetFavouriteFolders.h"
#include "support/FileReplacements.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using qxr_test::MeasuringContext;

using qxr_test::ScriptedMenu;

// The names of the entries of a zip archive, in archive order.
std::vector<std::string> zipEntries(const fs::path& archive)
{
    std::vector<std::string> names;
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!z)
        return names;
    for (zip_int64_t k = 0; k < zip_get_num_entries(z, 0); ++k)
        names.emplace_back(zip_get_name(z, static_cast<zip_uint64_t>(k), 0));
    zip_close(z);
    return names;
}

class PresetSelectorMenus : public qxr_test::PresetViewsRig
{
protected:
    void SetUp() override
    {
        AM_setEnvironment("XDG_DATA_HOME", dataHome.path().c_str());
        PresetViewsRig::SetUp();
        settle();
        selectFolder("\\Local\\Pads");
        viewMan->setMenuPresenter(&menu);
        AM_View_PresetSelector::setRevealer(
            [this](const boost::filesystem::path& path)
            {
                revealed.push_back(path.string());
                return true;
            });
    }
    void TearDown() override
    {
        AM_View_PresetSelector::setRevealer(nullptr);
        PresetViewsRig::TearDown();
    }
    // Opens the menu with a context click (plus modifiers) at the point and
    // picks the entry of that text, if any.
    void contextClick(AM_View_PresetSelector& list, const AM_Point& at,
                      const std::string& pick = {}, uint32_t modifiers = 0)
    {
        menu.pick = pick;
        list.mouseDown(at, 2 | modifiers);
    }
    PresetListItem* item(const char* name)
    {
        for (PresetListItem& each : library()->getItems())
            if (each.entry().name == name)
                return &each;
        return nullptr;
    }
    int32_t favouriteTags()
    {
        return static_cast<int32_t>(
            library()->getDatabase()->impl().tagModel().groups.front().tags.size());
    }
    std::string pads(const char* name) const
    {
        return dataFolder + "/Presets/QuintarXR/Pads/" + name + ".qxp";
    }

    qxr_test::TempDir dataHome;
    ScriptedMenu menu;
    std::vector<std::string> revealed;
};

TEST_F(PresetSelectorMenus, EmptySpaceShowsTheItemEntriesDisabled)
{
    auto& list = addList();
    contextClick(list, row(8));
    ASSERT_GE(favouriteTags(), 2);
    std::vector<std::string> expected;
    for (int32_t k = 1; k < favouriteTags(); ++k)
        expected.push_back("Mark as Favourite " + std::to_string(k) + " (grey)");
    for (const char* text : {"Mark as Junk (grey)", "Show Junk", "Select All", "Deselect (grey)",
                             "Rename... (grey)", "Duplicate (grey)", "Show in Explorer (grey)"})
        expected.emplace_back(text);
    // The convert entry names the current save format's text.
    ASSERT_GT(menu.shown.size(), expected.size());
    const std::string convert = menu.shown[expected.size()];
    EXPECT_EQ(convert.rfind("Convert to ", 0), 0u) << convert;
    EXPECT_NE(convert.find("(grey)"), std::string::npos);
    expected.push_back(convert);
    expected.emplace_back("Move to Recycle Bin (grey)");
    EXPECT_EQ(menu.shown, expected);
    EXPECT_TRUE(list.getContextPath().empty()) << "the frame goes when the menu closes";
}

TEST_F(PresetSelectorMenus, TheSelectionIsTheMarksOnlyWhenTheItemUnderThePointerIsMarked)
{
    auto& list = addList();
    library()->markItem(item("Alpha"), 0);
    library()->markItem(item("Gamma"), 0);
    EXPECT_EQ(list.menuSelection(item("Beta")),
              (std::vector<boost::filesystem::path>{item("Beta")->getFullPath()}));
    EXPECT_EQ(list.menuSelection(item("Gamma")),
              (std::vector<boost::filesystem::path>{item("Alpha")->getFullPath(),
                                                    item("Gamma")->getFullPath()}));
    EXPECT_TRUE(list.menuSelection(nullptr).empty());

    // Marking from the unmarked item marks it alone; from a marked one,
    // every marked item (junk leaves the list while "Show Junk" is off).
    AM_Presets::Database::Impl& db = library()->getDatabase()->impl();
    const int64_t alpha = item("Alpha")->entry().presetID;
    const int64_t beta = item("Beta")->entry().presetID;
    const int64_t gamma = item("Gamma")->entry().presetID;
    contextClick(list, row(1), "Mark as Favourite 1");
    EXPECT_EQ(item("Beta")->entry().mark, 1);
    EXPECT_EQ(item("Alpha")->entry().mark, -1);
    contextClick(list, row(0), "Mark as Junk");
    EXPECT_EQ(db.favouriteMark(alpha).has_value(), true);
    EXPECT_EQ(db.favouriteMark(gamma).has_value(), true);
    EXPECT_EQ(itemNames(), std::vector<std::string>{"Beta"});
    (void)beta;
}

TEST_F(PresetSelectorMenus, FavouriteEntriesUnmarkTheItemsOwnMark)
{
    auto& list = addList();
    library()->setFavouriteMark({item("Beta")}, 1);
    contextClick(list, row(1));
    EXPECT_TRUE(menu.has("Unmark as Favourite 1"));
    EXPECT_FALSE(menu.has("Mark as Favourite 1"));
    contextClick(list, row(0));
    EXPECT_TRUE(menu.has("Mark as Favourite 1"));
    contextClick(list, row(1), "Unmark as Favourite 1");
    EXPECT_EQ(item("Beta")->entry().mark, -1);
    // With junk shown, a junk item offers to unmark it.
    contextClick(list, row(1), "Show Junk");
    EXPECT_TRUE(library()->preference(ModulePresetList::kShowJunk));
    library()->setFavouriteMark({item("Beta")}, 0);
    contextClick(list, row(1), "Unmark as Junk");
    EXPECT_EQ(item("Beta")->entry().mark, -1);
}

// The disk is full as the user turns "Show Junk" on: the switch keeps its
// setting, as the file does, and the user is told it was not saved.
TEST_F(PresetSelectorMenus, AShowJunkChoiceThatCannotBeSavedSaysSo)
{
    auto& list = addList();
    const size_t boxes = viewMan->getQueuedModalBoxCount();
    {
        const qxr_test::FileSizeLimit fullDisk(16);
        contextClick(list, row(1), "Show Junk");
    }
    EXPECT_FALSE(library()->preference(ModulePresetList::kShowJunk));
    EXPECT_EQ(viewMan->getQueuedModalBoxCount(), boxes + 1);
    contextClick(list, row(1), "Show Junk");
    EXPECT_TRUE(library()->preference(ModulePresetList::kShowJunk)) << "saved once there is room";
    EXPECT_EQ(viewMan->getQueuedModalBoxCount(), boxes + 1);
}

TEST_F(PresetSelectorMenus, MarkableAndEditableFollowTheDatabaseState)
{
    auto& list = addList();
    struct Case
    {
        int32_t state;
        bool markable;
    };
    for (const Case& c : {Case{2, false}, Case{3, false}, Case{6, true}})
    {
        SCOPED_TRACE(c.state);
        setDatabaseState(c.state);
        const AM_View_PresetSelector::MenuRules rules = list.menuRules(item("Alpha"));
        EXPECT_EQ(rules.markable, c.markable);
        EXPECT_EQ(rules.editable, c.markable) << "a list with a database edits only when idle";
        EXPECT_FALSE(list.menuRules(nullptr).editable);
    }
}

TEST_F(PresetSelectorMenus, SelectAllAndDeselectAreEnabledByTheMarks)
{
    auto& list = addList();
    contextClick(list, row(0), "Select All");
    EXPECT_EQ(markedNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    contextClick(list, row(0));
    EXPECT_TRUE(menu.has("Select All (grey)"));
    EXPECT_TRUE(menu.has("Deselect"));
    contextClick(list, row(0), "Deselect");
    EXPECT_TRUE(markedNames().empty());
    contextClick(list, row(0));
    EXPECT_TRUE(menu.has("Deselect (grey)"));
}

TEST_F(PresetSelectorMenus, ControlShowsShowInBrowserDisabledInAFileFolder)
{
    auto& list = addList();
    contextClick(list, row(0), "Show in Explorer");
    EXPECT_EQ(revealed, std::vector<std::string>{pads("Alpha")});
    contextClick(list, row(0), {}, 4);
    EXPECT_FALSE(menu.has("Show in Explorer"));
    EXPECT_TRUE(menu.has("Show in Browser (grey)")) << ::testing::PrintToString(menu.shown);
}

TEST_F(PresetSelectorMenus, RenameRefusesNamesThatWouldLeaveTheFolder)
{
    auto& list = addList();
    for (const char* typed : {"../Escaped", "Sub/Name", "..", "Back\\slash", "Bell\a"})
    {
        SCOPED_TRACE(typed);
        contextClick(list, row(0), "Rename...");
        answerTextInput(typed);
        viewMan->windowTick();
        const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getHeadline(), "Renaming preset failed");
        viewMan->performCommand(AM_fourCharCode("mmCC"), nullptr);
        viewMan->windowTick();
    }
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_FALSE(fs::exists(dataFolder + "/Presets/QuintarXR/Escaped.qxp"));
}

// A control that keeps the messages its tree sends it.
class MessageRecorder : public AM_ViewControl
{
public:
    MessageRecorder(AM_ViewMan* viewMan, const AM_Rect& rect) : AM_ViewControl(viewMan, rect)
    {
        setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, false);
    }
    const char* getTypeName() const override { return "MessageRecorder"; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        messages.push_back(message);
        AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
    std::vector<uint32_t> messages;
};

TEST_F(PresetSelectorMenus, ShowInBrowserSelectsTheCurrentPresetsOwnFolderAndTellsTheBrowser)
{
    auto& list = addList();
    auto& recorder = addView<MessageRecorder>({300, 300, 10, 10});
    ASSERT_TRUE(library()->loadPreset(*item("Beta")));
    library()->setFavouriteMark({item("Beta")}, 1);
    PresetFolder* favourite = library()->getRoot()->findDescendant(
        [](PresetFolder& f)
        {
            const auto* marked = dynamic_cast<PresetFavouriteFolder*>(&f);
            return marked && marked->getMark() == 1;
        });
    ASSERT_NE(favourite, nullptr);
    library()->selectFolder(favourite, true);
    viewMan->windowTick();
    ASSERT_EQ(itemNames(), std::vector<std::string>{"Beta"});

    recorder.messages.clear();
    contextClick(list, row(0), "Show in Browser", 4);
    EXPECT_TRUE(menu.has("Show in Browser")) << "enabled outside a file folder";
    EXPECT_EQ(library()->getSelectedFolder(), folder("\\Local\\Pads"));
    EXPECT_EQ(library()->currentName, "Beta");
    EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(),
                        AM_LibraryMessage::kSaveFolderSelected),
              recorder.messages.end());
    library()->setFavouriteMark({item("Beta")}, 0);
}

TEST_F(PresetSelectorMenus, DuplicateBecomesCopyToUserFolderForPresetsOutsideUser)
{
    auto& list = addList();
    library()->browserPreferences()[ModulePresetList::kAlwaysSaveIntoUserFolder].setValue(false);
    contextClick(list, row(0));
    EXPECT_TRUE(menu.has("Duplicate"));
    library()->browserPreferences()[ModulePresetList::kAlwaysSaveIntoUserFolder].setValue(true);
    EXPECT_TRUE(list.copiesToUserFolder({item("Alpha")->getFullPath()}));
    contextClick(list, row(0));
    EXPECT_TRUE(menu.has("Copy to User Folder"));
    EXPECT_FALSE(menu.has("Duplicate"));
}

TEST_F(PresetSelectorMenus, RecyclingMovesTheFilesToTheTrashAndForgetsTheirRows)
{
    auto& list = addList();
    library()->markItem(item("Alpha"), 0);
    library()->markItem(item("Beta"), 0);
    const int64_t alphaID = item("Alpha")->entry().presetID;
    contextClick(list, row(0), "Move to Recycle Bin");
    viewMan->windowTick();
    const fs::path trash = fs::path(dataHome.path()) / "Trash";
    for (const char* name : {"Alpha", "Beta"})
    {
        EXPECT_FALSE(fs::exists(pads(name))) << name;
        EXPECT_TRUE(fs::exists(trash / "files" / (std::string(name) + ".qxp"))) << name;
        // The record says where the file came from and when it left.
        std::ifstream record(trash / "info" / (std::string(name) + ".qxp.trashinfo"));
        const std::string info((std::istreambuf_iterator<char>(record)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
        EXPECT_NE(info.find(std::string("/Pads/") + name + ".qxp\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
    }
    EXPECT_EQ(itemNames(), std::vector<std::string>{"Gamma"});
    EXPECT_EQ(library()->getDatabase()->impl().favouriteMark(alphaID), std::nullopt);
}

// The menu keeps its presets by path: one the list no longer shows when the
// entry runs (it was relisted meanwhile) goes to the trash with its row.
TEST_F(PresetSelectorMenus, APresetNoLongerListedLeavesTheDatabaseWithItsFile)
{
    auto& list = addList();
    AM_Presets::Database::Impl& impl = library()->getDatabase()->impl();
    const std::optional<int64_t> alpha = impl.presetIDForFile(pads("Alpha"));
    ASSERT_TRUE(alpha.has_value());
    selectFolder("\\Local\\Strings");
    EXPECT_EQ(list.recyclePresets({pads("Alpha")}), 1u);
    EXPECT_FALSE(fs::exists(pads("Alpha")));
    EXPECT_FALSE(impl.presetIDForFile(pads("Alpha")).has_value());
    EXPECT_FALSE(impl.presetEntry(*alpha)) << "no row is left for a file in the trash";
}

TEST_F(PresetSelectorMenus, AMissingFileStopsRecyclingBeforeAnythingMoves)
{
    auto& list = addList();
    library()->markItem(item("Alpha"), 0);
    library()->markItem(item("Beta"), 0);
    fs::remove(pads("Beta"));
    const std::vector<boost::filesystem::path> chosen = list.menuSelection(item("Alpha"));
    EXPECT_EQ(list.recyclePresets(chosen), 0u);
    viewMan->windowTick();
    EXPECT_TRUE(fs::exists(pads("Alpha"))) << "nothing moved";
    const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Files/Folder Changed Error");
    EXPECT_EQ(box->getMessage(),
              "File at " + pads("Beta") + " could not be found. Will refresh now.");
}

TEST_F(PresetSelectorMenus, AFailedMoveToTheTrashKeepsTheRowAndItsMarkAndTellsTheUser)
{
    auto& list = addList();
    library()->setFavouriteMark({item("Alpha")}, 1);
    const int64_t alphaID = item("Alpha")->entry().presetID;
    // A file where the trash folder should be: nothing can move into it.
    ASSERT_TRUE(qxr_test::writeFile(dataHome.file("Trash"), "not a folder"));
    EXPECT_EQ(list.recyclePresets({item("Alpha")->getFullPath()}), 0u);
    viewMan->windowTick();
    EXPECT_TRUE(fs::exists(pads("Alpha")));
    EXPECT_TRUE(library()->getDatabase()->impl().favouriteMark(alphaID).has_value());
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Move to Recycle Bin Error");
    // The names and one reason: a box of full paths was cut off after one.
    EXPECT_EQ(box->getMessage().rfind(
                  "1 of 1 file could not be moved to the recycle bin: 'Alpha.qxp'.\n", 0),
              0u)
        << box->getMessage();
}

// Copies of marked presets that cannot be written (the disk is full, the
// user folder is gone) are named in a box; what could be copied is copied,
// and when nothing was the presets stay marked.
TEST_F(PresetSelectorMenus, DuplicatesThatCannotBeWrittenAreNamedInABox)
{
    auto& list = addList();
    // Large enough that the limit leaves the database and its journal, which
    // the same process writes meanwhile, room to grow.
    std::string noise(1024 * 1024, '\0');
    std::mt19937 random(11);
    std::generate(noise.begin(), noise.end(), [&] { return static_cast<char>(random()); });
    ASSERT_TRUE(qxr_test::writeFile(pads("Gamma"), "#AM=Quintar\n#" + noise + "\n"));
    library()->loadPreset(*item("Alpha"));
    library()->markItem(item("Gamma"), 0);
    {
        // Gamma's copy fills the disk; Alpha's fits.
        const qxr_test::FileSizeLimit full(noise.size() / 2);
        contextClick(list, row(2), "Copy to User Folder");
    }
    const std::string user = dataFolder + "/UserPresets/QuintarXR/";
    EXPECT_TRUE(fs::exists(user + "Alpha 2.qxp"));
    EXPECT_FALSE(fs::exists(user + "Gamma 2.qxp")) << "no part of a copy is left";
    EXPECT_EQ(library()->currentName, "Alpha 2") << "the copy that was made is loaded";
    viewMan->windowTick();
    const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Duplicate Error");
    EXPECT_EQ(box->getMessage().rfind("1 of 2 presets could not be copied: 'Gamma'.\n", 0), 0u)
        << box->getMessage();
}

TEST_F(PresetSelectorMenus, DuplicatesOfWhichNoneCouldBeWrittenLeaveThePresetsMarked)
{
    auto& list = addList();
    library()->loadPreset(*item("Alpha"));
    library()->markItem(item("Beta"), 0);
    fs::remove_all(dataFolder + "/UserPresets/QuintarXR");
    contextClick(list, row(1), "Copy to User Folder");
    EXPECT_EQ(markedNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(library()->currentName, "Alpha");
    viewMan->windowTick();
    const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Duplicate Error");
    EXPECT_EQ(box->getMessage(),
              "2 of 2 presets could not be copied: 'Alpha', 'Beta'.\nNo such file or directory.");
}

// Marked presets of a favourites folder moved into another folder are
// still listed there, and stay marked; the current one stays highlighted.
TEST_F(PresetSelectorMenus, MarkedPresetsMovedOutOfAFavouritesFolderStayMarked)
{
    addList();
    library()->setFavouriteMark({item("Alpha"), item("Beta"), item("Gamma")}, 1);
    PresetFolder* favourites = library()->getRoot()->findDescendant(
        [](PresetFolder& f) { return f.getNameRef().rfind("Favourite 1", 0) == 0; });
    ASSERT_NE(favourites, nullptr);
    library()->selectFolder(favourites, true);
    library()->loadPreset(*item("Alpha"));
    library()->markItem(item("Gamma"), 0);
    auto* user = dynamic_cast<PresetFileFolder*>(folder("\\User"));
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(library()->moveItemsTo({pads("Alpha"), pads("Gamma")}, *user));
    viewMan->windowTick();
    EXPECT_EQ(itemNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    const std::string moved = dataFolder + "/UserPresets/QuintarXR/";
    EXPECT_EQ(library()->markedPaths,
              (std::vector<boost::filesystem::path>{moved + "Alpha.qxp", moved + "Gamma.qxp"}));
    EXPECT_TRUE(library()->isItemMarked(item("Alpha")));
    EXPECT_TRUE(library()->isItemMarked(item("Gamma")));
    EXPECT_FALSE(library()->isItemMarked(item("Beta")));
}

TEST_F(PresetSelectorMenus, ADragCarriesTheMarkedFilesOrOnePromisedArchive)
{
    auto& list = addList();
    library()->markItem(item("Gamma"), 0);
    library()->markItem(item("Alpha"), 0);
    // A plain press on a marked item arms the drag with its modifiers.
    EXPECT_TRUE(list.mouseDown(row(0), 0));
    AM_Clipboard::Clipboard contents;
    list.collectItems(contents);
    ASSERT_EQ(contents.items.size(), 1u);
    const AM_Clipboard::Item& files = contents.items[0];
    EXPECT_EQ(files.category, AM_Clipboard::kCategoryFiles);
    EXPECT_EQ(files.type, AM_Clipboard::Type::LibraryPresets);
    EXPECT_FALSE(files.promised);
    EXPECT_EQ(files.getPaths(), (AM_Clipboard::Paths{pads("Gamma"), pads("Alpha")}));
    EXPECT_EQ(files.getValueAs<AM_Clipboard::DropSource>(AM_Clipboard::kDropSource),
              AM_Clipboard::DropSource::PresetList);
    EXPECT_EQ(files.getValue(AM_Clipboard::kShortModuleType), library()->moduleShortName);
    EXPECT_EQ(
        files.getValueAs<std::vector<AM_Clipboard::Position>>(AM_Clipboard::kPathItemPositions)
            .size(),
        2u);
    EXPECT_EQ(list.allowedEffects(), 55u);

    library()->markItem(item("Alpha"), 0);
    EXPECT_TRUE(list.mouseDown(row(0), 1 | 8));
    AM_Clipboard::Clipboard zipped;
    list.collectItems(zipped);
    ASSERT_EQ(zipped.items.size(), 1u);
    EXPECT_EQ(zipped.items[0].type, AM_Clipboard::Type::ZipArchive);
    EXPECT_TRUE(zipped.items[0].promised);
    EXPECT_EQ(zipped.items[0].getPromiser(), static_cast<AM_Clipboard::Promiser*>(&list));
    EXPECT_EQ(zipped.items[0].getValue(AM_Clipboard::kDropName), "Presets.zip");
}

TEST_F(PresetSelectorMenus, ThePromisedArchiveHoldsTheMarkedFilesFlatUnderAFreeName)
{
    auto& list = addList();
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        library()->markItem(item(name), 0);
    qxr_test::TempDir promises;
    AM_Clipboard::Item promise;
    const AM_Clipboard::Paths first = list.createPromisedFiles(promise, promises.path());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].filename().string(), "Presets.zip");
    EXPECT_EQ(zipEntries(first[0].string()),
              (std::vector<std::string>{"Alpha.qxp", "Beta.qxp", "Gamma.qxp"}));
    const AM_Clipboard::Paths second = list.createPromisedFiles(promise, promises.path());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].filename().string(), "Presets 1.zip");
}

TEST_F(PresetSelectorMenus, AShiftAltDragHandsTheSystemOneArchiveOfTheThreePresets)
{
    auto& list = addList();
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        library()->markItem(item(name), 0);
    EXPECT_TRUE(list.mouseDown(row(1), 1 | 8));
    AM_DragDrop::SessionCoreWin core;
    core.contents.initiator = &list;
    qxr_test::ScriptedWindow window;
    std::vector<std::string> entries;
    window.script = [&](AM_Platform::DragData& data)
    {
        ASSERT_EQ(data.files.size(), 1u);
        entries = zipEntries(data.files.front());
    };
    AM_DragDrop::SessionCoreWin::doDragDrop(core, window);
    ASSERT_EQ(window.offeredFiles.size(), 1u);
    EXPECT_EQ(fs::path(window.offeredFiles.front()).filename(), "Presets.zip");
    EXPECT_EQ(entries, (std::vector<std::string>{"Alpha.qxp", "Beta.qxp", "Gamma.qxp"}));
    EXPECT_EQ(window.cursor, (std::vector<bool>{true, false})) << "the wait cursor while zipping";
}

// Marked presets dragged out and moved away by the target (a file manager)
// leave the database; the current one among them is no longer taken for
// whatever preset gets its number next.
TEST_F(PresetSelectorMenus, PresetsMovedAwayByADragLeaveTheListAndTheCurrentPreset)
{
    selectFolder("\\Local\\Strings");
    auto& list = addList();
    // Epsilon and Zeta were scanned last: once both are gone, Epsilon's
    // number is the one a new preset takes.
    library()->loadPreset(*item("Epsilon"));
    library()->markItem(item("Zeta"), 0);
    const int64_t epsilonID = item("Epsilon")->entry().presetID;
    EXPECT_TRUE(list.mouseDown(row(1), 0));
    qxr_test::TempDir elsewhere;
    AM_DragDrop::SessionCoreWin core;
    core.contents.initiator = &list;
    qxr_test::ScriptedWindow window;
    window.script = [&](AM_Platform::DragData& data)
    {
        for (const std::string& file : data.files)
            fs::rename(file, elsewhere.file(fs::path(file).filename().string()));
        data.setValue(AM_Platform::kPerformedDropEffect, AM_Platform::DropEffect::kMove);
    };
    AM_DragDrop::SessionCoreWin::doDragDrop(core, window);
    ASSERT_EQ(window.offeredFiles.size(), 2u);
    viewMan->windowTick();
    EXPECT_EQ(itemNames(), std::vector<std::string>{"Delta"});
    AM_Presets::Database::Impl& impl = library()->getDatabase()->impl();
    EXPECT_FALSE(impl.presetEntry(epsilonID)) << "the row went with the file";
    EXPECT_FALSE(library()->currentPresetID.has_value());

    const std::string strings = dataFolder + "/Presets/QuintarXR/Strings/";
    ASSERT_TRUE(qxr_test::writeFile(strings + "Omega.qxp", "#AM=Quintar\n#cm=main\nCcOp=100\n"));
    ASSERT_TRUE(library()->addFilesInPlace({strings + "Omega.qxp"}));
    const std::optional<int64_t> omega = impl.presetIDForFile(strings + "Omega.qxp");
    ASSERT_TRUE(omega.has_value());
    EXPECT_NE(library()->currentPresetID, omega) << "Omega is not the preset that plays";
}

TEST_F(PresetSelectorMenus, TheZipExportNamesCollidingFilesApartAndKeepsEmptyFiles)
{
    qxr_test::TempDir out;
    const std::string other = out.file("Other");
    fs::create_directories(other);
    ASSERT_TRUE(qxr_test::writeFile(other + "/Alpha.qxp", "#AM=Quintar\n"));
    ASSERT_TRUE(qxr_test::writeFile(out.file("Empty.qxp"), ""));
    // A backslash would make a folder of the archive: it is written as a
    // blank, and the name so made is kept apart from one that was taken.
    ASSERT_TRUE(qxr_test::writeFile(out.file("Alpha\\2.qxp"), "#AM=Quintar\n"));
    qxr_test::LogCapture log;
    const fs::path archive = out.file("Presets.zip");
    ASSERT_TRUE(AM_View_PresetSelector::exportZip({pads("Alpha"), other + "/Alpha.qxp",
                                                   out.file("Empty.qxp"), pads("Beta"),
                                                   out.file("Alpha\\2.qxp")},
                                                  archive.string()));
    EXPECT_EQ(zipEntries(archive),
              (std::vector<std::string>{"Alpha.qxp", "Alpha 2.qxp", "Empty.qxp", "Beta.qxp",
                                        "Alpha 2 2.qxp"}));
    // An archive that exists is never opened again.
    EXPECT_FALSE(AM_View_PresetSelector::exportZip({pads("Alpha")}, archive.string()));
    EXPECT_TRUE(log.contains("ERROR: could not create zip archive at '" + archive.string() + "'."));
    EXPECT_EQ(zipEntries(archive).size(), 5u) << "the old archive is untouched";
}

// Zipping the marked presets writes the archive once, at its close: 1,500
// took seconds on the editor's thread while the archive was closed and
// opened again after every file, which rewrote every entry written so far.
TEST_F(PresetSelectorMenus, TheZipExportWritesItsArchiveOnce)
{
    qxr_test::TempDir out;
    std::vector<boost::filesystem::path> files;
    for (int i = 0; i < 300; ++i)
    {
        files.emplace_back(out.file("P" + std::to_string(i) + ".qxp"));
        ASSERT_TRUE(
            qxr_test::writeFile(files.back().string(), "#AM=Quintar\n" + std::string(5000, 'x')));
    }
    qxr_test::FileReplacements replacements(out.path());
    ASSERT_TRUE(replacements.watching());
    ASSERT_TRUE(AM_View_PresetSelector::exportZip(files, out.file("Presets.zip")));
    EXPECT_EQ(replacements.countOnto("Presets.zip"), 1);
    EXPECT_EQ(zipEntries(out.file("Presets.zip")).size(), 300u);
}

// A marked preset whose file went away (or cannot be read) is no part of a
// copy the user can rely on: the export fails, leaves no archive, and the
// drag of the archive tells the user which file it could not read.
TEST_F(PresetSelectorMenus, AMarkedPresetThatCannotBeReadFailsTheArchiveAndTellsTheUser)
{
    qxr_test::TempDir out;
    qxr_test::LogCapture log;
    const fs::path archive = out.file("Presets.zip");
    boost::filesystem::path failed;
    EXPECT_FALSE(AM_View_PresetSelector::exportZip({pads("Alpha"), pads("Gone"), pads("Beta")},
                                                   archive.string(), &failed));
    EXPECT_EQ(failed.string(), pads("Gone"));
    EXPECT_TRUE(log.contains("ERROR: Could not add file '" + pads("Gone") + "' to archive '" +
                             archive.string() + "'."));
    EXPECT_FALSE(fs::exists(archive));

    auto& list = addList();
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        library()->markItem(item(name), 0);
    fs::remove(pads("Beta"));
    EXPECT_TRUE(list.mouseDown(row(0), 1 | 8));
    AM_DragDrop::SessionCoreWin core;
    core.contents.initiator = &list;
    qxr_test::ScriptedWindow window;
    AM_DragDrop::SessionCoreWin::doDragDrop(core, window);
    EXPECT_TRUE(window.offeredFiles.empty()) << "no archive without Beta is handed on";
    viewMan->windowTick();
    const AM_View_IModalMessageBox* box = viewMan->getCurrentModalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHeadline(), "Export Presets Error");
    EXPECT_EQ(box->getMessage(),
              "The preset file 'Beta.qxp' could not be read. No archive was made.");
}

// The disk fills up while the marked presets are zipped: no archive with
// part of them is left where the drop put it.
TEST_F(PresetSelectorMenus, AZipExportThatFillsTheDiskLeavesNoArchive)
{
    qxr_test::TempDir out;
    // Bytes that do not compress, so the archive grows with them.
    std::string noise(1024 * 1024, '\0');
    std::mt19937 random(7);
    std::generate(noise.begin(), noise.end(), [&] { return static_cast<char>(random()); });
    ASSERT_TRUE(qxr_test::writeFile(out.file("Big.qxp"), noise));
    const fs::path archive = out.file("Presets.zip");
    boost::filesystem::path failed;
    {
        const qxr_test::FileSizeLimit full(noise.size() / 2);
        EXPECT_FALSE(AM_View_PresetSelector::exportZip(
            {pads("Alpha"), out.file("Big.qxp"), pads("Beta")}, archive.string(), &failed));
    }
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(failed.empty()) << "Big.qxp was read; the archive could not be written";
}

TEST_F(PresetSelectorMenus, NoArchiveNameIsFoundAfterTenThousandTries)
{
    qxr_test::TempDir out;
    std::ofstream(out.file("Presets.zip")) << "x";
    for (int k = 1; k < 10000; ++k)
        std::ofstream(out.file("Presets " + std::to_string(k) + ".zip")) << "x";
    EXPECT_EQ(AM_View_PresetSelector::freeArchivePath(out.path()), std::nullopt);
    fs::remove(out.file("Presets 9999.zip"));
    EXPECT_EQ(AM_View_PresetSelector::freeArchivePath(out.path()), std::nullopt)
        << "the last counter's name is not tried";
    fs::remove(out.file("Presets 5000.zip"));
    const auto free = AM_View_PresetSelector::freeArchivePath(out.path());
    ASSERT_TRUE(free.has_value());
    EXPECT_EQ(free->filename().string(), "Presets 5000.zip");
}

// A drag of this editor's presets from a list of the given module short
// name, or from outside.
struct PresetDrag
{
    PresetDrag(const std::string& path, AM_Clipboard::Type type)
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = type;
        item.content = AM_Clipboard::Paths{boost::filesystem::path(path)};
        core.contents.items.push_back(item);
        core.contents.allowedEffects = AM_DragDrop::Effect::kCopy | AM_DragDrop::Effect::kAny;
    }
    AM_DragDrop::SessionCore core;
    AM_DragDrop::Session session{core};
};

TEST_F(PresetSelectorMenus, DropsAreAnsweredByTheShownFileFolderAfterTheChecks)
{
    auto& list = addList();
    qxr_test::TempDir outside;
    const std::string dropped = outside.file("Dropped.qxp");
    ASSERT_TRUE(qxr_test::writeFile(dropped, "#AM=Quintar\n#cm=main\nCcOp=100\n"));
    struct Case
    {
        const char* what;
        AM_Clipboard::Type type;
        bool allowed;
    };
    for (const Case& c : {Case{"library presets", AM_Clipboard::Type::LibraryPresets, true},
                          Case{"type 4 counts as 3", static_cast<AM_Clipboard::Type>(4), true},
                          Case{"module presets", AM_Clipboard::Type::ModulePresets, false}})
    {
        SCOPED_TRACE(c.what);
        PresetDrag drag(dropped, c.type);
        const AM_DragDrop::ReceiverResponse response = list.getDropAction(drag.session);
        EXPECT_EQ(response.message != "Not Allowed", c.allowed) << response.message;
    }
    // Presets dragged from a list of another module type are refused.
    auto& other = addView<AM_View_PresetSelector>({0, 200, 100, 100});
    other.linkSaver(nullptr, "Osc Presets");
    provider->createPresetList("Osc Presets", ModulePresetList::kModeModule, 64);
    other.attachList();
    ASSERT_NE(other.getList(), nullptr);
    PresetDrag foreign(dropped, AM_Clipboard::Type::LibraryPresets);
    foreign.core.contents.initiator = &other;
    EXPECT_EQ(list.getDropAction(foreign.session).message, "Not Allowed");
    // A library that is not ready refuses every drop.
    setDatabaseState(2);
    PresetDrag busy(dropped, AM_Clipboard::Type::LibraryPresets);
    EXPECT_EQ(list.getDropAction(busy.session).message, "Not Allowed");
    EXPECT_FALSE(list.performDrop(busy.session));
}

// A preset archive dropped onto the list is unpacked into the folder the list
// shows, as a drop onto that folder in the tree is.
TEST_F(PresetSelectorMenus, AnArchiveDroppedOnTheListIsUnpackedIntoTheShownFolder)
{
    auto& list = addList();
    qxr_test::TempDir outside;
    const std::string archive = outside.file("More.zip");
    const std::string preset = "#AM=Quintar\n#cm=main\nCcOp=100\n";
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE, &error);
    ASSERT_NE(z, nullptr);
    zip_file_add(z, "Unpacked.qxp", zip_source_buffer(z, preset.data(), preset.size(), 0), 0);
    ASSERT_EQ(zip_close(z), 0);

    PresetDrag drag(archive, AM_Clipboard::Type::ZipArchive);
    drag.core.response = list.getDropAction(drag.session);
    EXPECT_EQ(drag.core.response.message, "Unpack In %1");
    EXPECT_EQ(drag.core.response.insert, "Pads");
    ASSERT_TRUE(list.performDrop(drag.session));
    EXPECT_TRUE(fs::exists(pads("Unpacked")));
    settle();
    const std::vector<std::string> names = itemNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Unpacked"), names.end());

    // One the list itself promised is no archive from outside.
    PresetDrag promised(archive, AM_Clipboard::Type::ZipArchive);
    promised.core.contents.items.front().promised = true;
    EXPECT_EQ(list.getDropAction(promised.session).message, "Not Allowed");
}

// A preset dropped on a long list from outside, which sorts below the rows
// shown, is scrolled into view; one already shown leaves the list where it is.
TEST_F(PresetSelectorMenus, ADroppedPresetBelowTheShownRowsIsScrolledIntoView)
{
    auto& list = addList();
    qxr_test::TempDir outside;
    const auto dropOne = [&](const std::string& name)
    {
        const std::string path = outside.file(name + ".qxp");
        ASSERT_TRUE(qxr_test::writeFile(path, "#AM=Quintar\n#cm=main\nCcOp=100\n"));
        PresetDrag drag(path, AM_Clipboard::Type::LibraryPresets);
        drag.core.response = list.getDropAction(drag.session);
        ASSERT_TRUE(list.performDrop(drag.session)) << name;
        // The editor draws the list at its next tick.
        MeasuringContext context(1200, 600);
        list.draw(&context);
    };
    for (int i = 10; i < 30; ++i)
        dropOne("N" + std::to_string(i));
    list.setFirstShown(0);
    dropOne("Zulu");
    const auto [zulu, index] = library()->findItemIndexByPath(pads("Zulu"));
    ASSERT_NE(zulu, nullptr);
    ASSERT_EQ(index, 23);
    const int32_t rows = list.getRowsPerColumn();
    ASSERT_GT(rows, 0);
    EXPECT_LE(list.getFirstShown(), index);
    EXPECT_LT(index, list.getFirstShown() + rows) << "first shown " << list.getFirstShown();
    const int32_t scrolled = list.getFirstShown();
    dropOne("Yankee"); // in Zulu's row, Zulu one further down
    EXPECT_EQ(list.getFirstShown(), scrolled);
}

// A preset dropped over one of its name and answered "Keep Both" comes in
// as "Pad 2": the list scrolls to that new preset, not to the "Pad" that was
// there, whether the drop copied or moved it.
class KeepBothDrop : public PresetSelectorMenus
{
protected:
    // Drops "Pad" on a long list that shows it on its last row, then another
    // "Pad" with the effect, answered "Keep Both"; true when "Pad 2" is
    // shown after.
    void dropOverPad(uint32_t effect)
    {
        const std::string preset = "#AM=Quintar\n#cm=main\nCcOp=100\n";
        auto& list = addList();
        const auto drop = [&](const std::string& path)
        {
            PresetDrag drag(path, AM_Clipboard::Type::LibraryPresets);
            drag.core.contents.allowedEffects = effect;
            drag.core.response = list.getDropAction(drag.session);
            ASSERT_EQ(drag.core.response.effect, effect) << drag.core.response.message;
            ASSERT_TRUE(list.performDrop(drag.session)) << path;
            // The editor draws the list at its next tick.
            MeasuringContext context(1200, 600);
            list.draw(&context);
        };
        for (int i = 10; i < 30; ++i)
        {
            const std::string path = outside.file("N" + std::to_string(i) + ".qxp");
            ASSERT_TRUE(qxr_test::writeFile(path, preset));
            drop(path);
        }
        ASSERT_TRUE(qxr_test::writeFile(outside.file("Pad.qxp"), preset));
        drop(outside.file("Pad.qxp"));
        const int32_t pad = library()->findItemIndexByPath(pads("Pad")).second;
        const int32_t rows = list.getRowsPerColumn();
        ASSERT_GT(rows, 0);
        ASSERT_GE(pad, rows);
        // "Pad" is the last row shown; its copy sorts just below it.
        list.setFirstShown(pad - rows + 1);
        ASSERT_TRUE(qxr_test::writeFile(again.file("Pad.qxp"), preset));
        dialogs.answerButton(AM_Platform::kButtonNo); // "Keep Both"
        drop(again.file("Pad.qxp"));
        ASSERT_TRUE(fs::exists(pads("Pad 2")));
        EXPECT_TRUE(fs::exists(pads("Pad")));
        const auto [copy, index] = library()->findItemIndexByPath(pads("Pad 2"));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(index, pad + 1);
        EXPECT_LE(list.getFirstShown(), index);
        EXPECT_LT(index, list.getFirstShown() + rows) << "first shown " << list.getFirstShown();
    }

    qxr_test::TempDir outside;
    qxr_test::TempDir again;
};

TEST_F(KeepBothDrop, ACopiedDropScrollsToTheNewCopy)
{
    dropOverPad(AM_DragDrop::Effect::kCopy);
}

TEST_F(KeepBothDrop, AMovedDropScrollsToTheMovedPresetUnderItsNewName)
{
    dropOverPad(AM_DragDrop::Effect::kMove);
}

TEST_F(PresetSelectorMenus, ListsOfAKindWithoutPresetFilesHaveNoClipboardType)
{
    ModulePresetList* plain =
        provider->createPresetList("Plain", ModulePresetList::kModePatches, 64);
    ASSERT_NE(plain, nullptr);
    EXPECT_THROW(
        {
            try
            {
                AM_View_PresetSelector::clipboardType(*plain);
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "unsupported type");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(AM_View_PresetSelector::clipboardType(*library()),
              AM_Clipboard::Type::LibraryPresets);
}

// Draws the rows the popup is given, as the editor's popup lays them out,
// into a picture of the menu.
class PictureMenu : public AM_PopupMenuPresenter
{
public:
    explicit PictureMenu(const std::string& fontFolder) : folder(fontFolder) {}
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at) override
    {
        (void)at;
        constexpr float kRow = 20.0f;
        const auto height = static_cast<int>(kRow * static_cast<float>(items.size())) + 4;
        frame = std::make_unique<AM_AGG_Context>(220, height);
        frame->setFontFolder(folder);
        frame->setColour(0xF0F0F0FFu);
        frame->fillRect({0, 0, 220, static_cast<float>(height)});
        frame->setFontSize(12.0f);
        float y = 2.0f;
        for (const AM_PopupMenuItem& item : items)
        {
            if (item.separator)
            {
                frame->setColour(0xA0A0A0FFu);
                frame->fillRect({6, y + kRow / 2, 208, 1});
            }
            else
            {
                frame->setColour(item.disabled ? 0x909090FFu : 0x000000FFu);
                const std::string text = (item.checked ? "\xE2\x9C\x93 " : "") + item.text;
                frame->drawText(text.c_str(), {20, y, 196, kRow}, 0, 1);
            }
            y += kRow;
        }
        return 0;
    }
    std::string folder;
    std::unique_ptr<AM_AGG_Context> frame;
};

TEST_F(PresetSelectorMenus, APictureOfTheMenu)
{
    auto& list = addList();
    library()->setFavouriteMark({item("Beta")}, 1);
    library()->markItem(item("Beta"), 0);
    PictureMenu picture(fonts.path);
    viewMan->setMenuPresenter(&picture);
    list.mouseDown(row(1), 2);
    ASSERT_NE(picture.frame, nullptr);
    EXPECT_TRUE(qxr_test::writePng(std::string(QXR_TEST_OUTPUT_DIR) + "/preset_list_menu.png",
                                   picture.frame->getPixels(), picture.frame->getWidth(),
                                   picture.frame->getHeight()));
    viewMan->setMenuPresenter(&menu);
}

} // namespace
