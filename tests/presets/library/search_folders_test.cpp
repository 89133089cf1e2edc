// The duplicate-name and search folders over a real library: the count and
// list of duplicates inside a folder, what makes them count again, labels of
// searches, saving, deleting, renaming and clearing searches, a search in a
// tag's folder, and query failures of the category folders.
#include "CategoryRig.h"
#include "LockIntruder.h"

#include "presetdb/AM_SearchLists.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetSearchFolders.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using Strings = std::vector<std::string>;

// Fixture whose six presets give the counts in the tests: "Fat" occurs twice, "Thin" three times
// and "Wide" once, so five presets share their name with another, and an empty search finds six.
// Bass/Fat and Pads/Wide carry the tag "Warm". Adding or renaming a preset here changes the
// expected numbers in most tests below.
class SearchFolders : public qxr_test::CategoryLibrary
{
protected:
    void SetUp() override
    {
        CategoryLibrary::SetUp();
        viewMan.setPreference("PresetBrowser", "Duplicate Names Folder", "YES", 0, 1, false);
        preset("Bass/Fat.qxp", "Character:\n'Warm'\n");
        preset("Bass/Thin.qxp");
        preset("Lead/Fat.qxp");
        preset("Lead/Thin.qxp");
        preset("Pads/Thin.qxp");
        preset("Pads/Wide.qxp", "Character:\n'Warm'\n");
        library();
        // Searches are created a second apart, newest first in the history.
        const auto clock = [this] { return ++seconds; };
        // Both lists get a copy of one lambda that holds only `this`, so they advance the same
        // counter. It is raised before it is returned: the first reading is 1001, and no two
        // readings are equal, whichever list asks.
        history().setClock(clock);
        saved().setClock(clock);
    }
    // Leaves the two middle arguments empty, so only the text narrows the search. The shared
    // pointer lets a test check later that a list or folder still holds this very object.
    std::shared_ptr<AM_Presets::SearchItem> search(AM_Presets::SearchList& searches,
                                                   const std::string& input,
                                                   const std::optional<std::string>& name)
    {
        return searches.createItem(input, {}, {}, name);
    }
    AM_Presets::SearchHistory& history() { return *impl().searchHistory(); }
    AM_Presets::SavedSearches& saved() { return *impl().savedSearches(); }
    int64_t seconds = 1000;
    // Joins the name used in paths with the label on screen: "0 Fat (2)" is the folder `0`, titled
    // "Fat", with two presets. The order of the children is kept, so comparing the result checks
    // the sorting too.
    Strings childNames(PresetFolder& f)
    {
        Strings out;
        for (PresetFolder* child : f.getChildren())
            out.push_back(child->getNameRef() + " " + shown(*child));
        return out;
    }
};

TEST_F(SearchFolders, DuplicatesRestrictTheCountInsideAndTheListOutside)
{
    PresetFolder& duplicates = folder("\\Duplicate Names");
    // Two Fat and three Thin make five; Wide has a name of its own and is left out.
    EXPECT_EQ(shown(duplicates), "Duplicate Names (5)");
    EXPECT_EQ(listed(duplicates).size(), 5u);
    list->setCurrentFolder(&folder("\\Local\\Pads"));
    // No name occurs twice inside Pads, while Pads' Thin occurs three times
    // in the library.
    EXPECT_EQ(shown(duplicates), "Duplicate Names (0)");
    // The list follows the other rule: a name is compared with the whole library, but only presets
    // inside Pads are returned. So Thin comes once, not three times, and Wide not at all.
    EXPECT_EQ(listed(duplicates), (Strings{"Thin"}));
    list->setCurrentFolder(&folder("\\Local\\Bass"));
    list->setCurrentFolder(list->getRoot());
    // Back at the root nothing of the restriction to Pads or Bass may remain, so the count is five
    // again.
    EXPECT_EQ(shown(duplicates), "Duplicate Names (5)");
}

TEST_F(SearchFolders, OnlyAChangeOfNamesCountsDuplicatesAgain)
{
    PresetFolder& duplicates = folder("\\Duplicate Names");
    // Counting first clears the dirty flag, so the checks below see only what onMetaDataChanged
    // does to it.
    duplicates.recount();
    duplicates.onMetaDataChanged(kAuthorFieldCode);
    EXPECT_FALSE(duplicates.isCountDirty());
    duplicates.onMetaDataChanged(kNameFieldCode);
    EXPECT_TRUE(duplicates.isCountDirty());
    // Asking for the display name does not count: while the count is dirty, an asterisk stands in
    // its place.
    EXPECT_EQ(duplicates.getDisplayName(), "Duplicate Names (*)");
}

TEST_F(SearchFolders, SearchesAreNamedByIDAndTitledByNameOrText)
{
    search(history(), "Fat", std::nullopt);
    search(history(), "", std::nullopt);
    search(saved(), "Thin", std::string("Thins"));
    // Each list numbers its searches from 0 by itself, so Fat and Thins both have ID 0. The
    // history shows the newest first, hence 1 before 0, and a search without text is titled "all
    // presets".
    EXPECT_EQ(childNames(folder("\\Search History")), (Strings{"1 all presets (6)", "0 Fat (2)"}));
    EXPECT_EQ(childNames(folder("\\Saved Searches")), (Strings{"0 Thins (3)"}));
    EXPECT_EQ(folder("\\Search History").countPresets(), 2u) << "the number of searches";
    EXPECT_TRUE(folder("\\Saved Searches\\0").canRename());
    EXPECT_FALSE(folder("\\Search History\\0").canRename());
    EXPECT_EQ(folder("\\Search History\\0").getMenuEntries(), (Strings{"Save Search"}));
    EXPECT_EQ(folder("\\Saved Searches\\0").getMenuEntries(), (Strings{"Delete"}));
    EXPECT_EQ(folder("\\Search History").getMenuEntries(), (Strings{"Clear"}));
    EXPECT_TRUE(folder("\\Saved Searches").getMenuEntries().empty());
}

TEST_F(SearchFolders, SavingMovesTheSearchAndSelectsItsNewFolder)
{
    // This search takes ID 0 of the saved searches, so Fat, which is 0 in the history, cannot keep
    // its number when it moves.
    search(saved(), "Thin", std::string("Thins"));
    const auto fat = search(history(), "Fat", std::nullopt);
    ASSERT_TRUE(folder("\\Search History\\0").performMenuAction("Save Search", {}));
    EXPECT_EQ(folder("\\Search History").numChildren(), 0u);
    EXPECT_EQ(fat->ID, 1) << "the lowest free ID of the saved searches";
    EXPECT_EQ(saved().items().size(), 2u);
    PresetFolder* selected = list->getSelectedFolder();
    ASSERT_NE(selected, nullptr);
    // Compares pointers: the item itself has moved to the other list, not a copy of it.
    EXPECT_EQ(selected->getSearchItem(), fat);
    EXPECT_EQ(selected->getParent(), &folder("\\Saved Searches"));
    EXPECT_EQ(names(list->getItems()), (Strings{"Fat", "Fat"}));
}

// Saving a search moves it from one table to the other in one step: another
// program that asks for the library's write lock in between waits, and the
// search is saved whole. With the lock held from before, the search stays
// in the history and in its table, neither lost nor saved, and a box says
// why; once the lock is free it is saved as before.
TEST_F(SearchFolders, ASearchIsSavedWholeOrStaysInTheHistory)
{
    const auto fat = search(history(), "Fat", std::nullopt);
    const auto thin = search(history(), "Thin", std::nullopt);
    {
        qxr_test::LockIntruder intruder(impl().path(), impl().connection().get(),
                                        "INSERT INTO main.savedSearches");
        ASSERT_TRUE(folder("\\Search History\\1").performMenuAction("Save Search", {}));
        intruder.stop();
        EXPECT_EQ(intruder.beginResult, SQLITE_BUSY) << "the other program got in between";
    }
    EXPECT_EQ(rows("SELECT ID, searchString FROM searchHistory;"), "0|Fat;");
    // Thin had ID 1 in the history and gets 0 here, the lowest free ID in a table that was empty.
    EXPECT_EQ(rows("SELECT ID, searchString FROM savedSearches;"), "0|Thin;");
    EXPECT_EQ(saved().items(), (std::vector<std::shared_ptr<AM_Presets::SearchItem>>{thin}));

    // Drops the lines recorded so far, so that the box found below can only come from the save
    // that is refused.
    viewMan.takeLines();
    qxr_test::LockIntruder other(impl().path(), impl().connection().get(), "never");
    // BEGIN IMMEDIATE takes SQLite's write lock at once. A plain BEGIN would wait for the first
    // write and leave the library free for the save.
    AM_Sqlite::execute(other.other, "BEGIN IMMEDIATE;");
    folder("\\Search History\\0").performMenuAction("Save Search", {});
    AM_Sqlite::execute(other.other, "COMMIT;");
    EXPECT_EQ(rows("SELECT ID, searchString FROM searchHistory;"), "0|Fat;");
    EXPECT_EQ(rows("SELECT ID, searchString FROM savedSearches;"), "0|Thin;");
    EXPECT_EQ(history().items(), (std::vector<std::shared_ptr<AM_Presets::SearchItem>>{fat}));
    // Saving would have given Fat ID 1, since Thin holds 0. A refused move must not leave that new
    // ID on the item, or it would no longer match its row in the history.
    EXPECT_EQ(fat->ID, 0);
    EXPECT_EQ(saved().items(), (std::vector<std::shared_ptr<AM_Presets::SearchItem>>{thin}));
    EXPECT_EQ(childNames(folder("\\Search History")), (Strings{"0 Fat (2)"}));
    EXPECT_TRUE(viewMan.saw("box 'Search not saved' 'The preset library could not store it. "
                            "Another program may be writing to the library; try again.'"))
        << testing::PrintToString(viewMan.lines);

    ASSERT_TRUE(folder("\\Search History\\0").performMenuAction("Save Search", {}));
    EXPECT_EQ(rows("SELECT ID FROM searchHistory;"), "");
    EXPECT_EQ(rows("SELECT ID, searchString FROM savedSearches ORDER BY ID;"), "0|Thin;1|Fat;");
    EXPECT_EQ(list->getSelectedFolder()->getSearchItem(), fat);
}

TEST_F(SearchFolders, DeletingTheLastSavedSearchSelectsNothingNew)
{
    search(saved(), "Thin", std::string("Thins"));
    search(saved(), "Fat", std::string("Fats"));
    // Selects a folder outside the searches, so that it shows whether the deletion moves the
    // selection.
    list->selectFolder(&folder("\\Local"), true);
    ASSERT_TRUE(folder("\\Saved Searches\\1").performMenuAction("Delete", {}));
    EXPECT_EQ(list->selectedFolderPath, "\\Saved Searches") << "the parent still has a search";
    list->selectFolder(&folder("\\Local"), true);
    ASSERT_TRUE(folder("\\Saved Searches\\0").performMenuAction("Delete", {}));
    EXPECT_EQ(folder("\\Saved Searches").numChildren(), 0u);
    // With its last search gone the parent has no content, so the selection stays at the folder
    // chosen above instead of moving to an empty one.
    EXPECT_EQ(list->selectedFolderPath, "\\Local");
    EXPECT_FALSE(folder("\\Saved Searches").hasContent());
}

TEST_F(SearchFolders, ClearingTheHistoryEmptiesItsFolder)
{
    search(history(), "Fat", std::nullopt);
    search(history(), "Thin", std::nullopt);
    PresetFolder& folderOfHistory = folder("\\Search History");
    EXPECT_TRUE(folderOfHistory.hasContent());
    // "Delete" belongs to a single saved search. The history's folder offers only "Clear" and
    // answers other actions with false.
    EXPECT_FALSE(folderOfHistory.performMenuAction("Delete", {}));
    ASSERT_TRUE(folderOfHistory.performMenuAction("Clear", {}));
    EXPECT_EQ(folderOfHistory.numChildren(), 0u);
    EXPECT_FALSE(folderOfHistory.hasContent());
    EXPECT_TRUE(history().items().empty());
}

TEST_F(SearchFolders, RenamingASavedSearchRebuildsAndRefusesBadNames)
{
    const auto thins = search(saved(), "Thin", std::string("Thins"));
    folder("\\Saved Searches\\0").rename("Slim");
    EXPECT_EQ(thins->name, "Slim");
    // The path goes by ID, so `0` still finds the search after its title has changed.
    EXPECT_EQ(childNames(folder("\\Saved Searches")), (Strings{"0 Slim (3)"}));
    viewMan.takeLines();
    folder("\\Saved Searches\\0").rename("a/b");
    EXPECT_EQ(thins->name, "Slim");
    EXPECT_TRUE(viewMan.saw("box 'Renaming folder failed' 'The name 'a/b' can't be used.'"));
}

// Blanks typed around a new name go, as in any rename of the browser, so
// that " Pads " is no second search beside "Pads"; a name of blanks alone is
// refused as typed.
TEST_F(SearchFolders, RenamingASavedSearchDropsTheBlanksAroundTheName)
{
    const auto thins = search(saved(), "Thin", std::string("Thins"));
    // The cases run one after another on the same search, so the last one leaves the name "Slim",
    // which the refused rename below must keep.
    const struct
    {
        const char* typed;
        const char* name;
    } cases[] = {{" Pads ", "Pads"}, {"\tWide Pads\t", "Wide Pads"}, {"Slim  ", "Slim"}};
    for (const auto& c : cases)
    {
        folder("\\Saved Searches\\0").rename(c.typed);
        EXPECT_EQ(thins->name, c.name) << c.typed;
        // The table is checked besides the item, so the trimmed name must be stored and not just
        // shown.
        EXPECT_EQ(rows("SELECT name FROM savedSearches;"), std::string(c.name) + ";") << c.typed;
    }
    viewMan.takeLines();
    folder("\\Saved Searches\\0").rename("   ");
    EXPECT_EQ(thins->name, "Slim");
    EXPECT_TRUE(viewMan.saw("box 'Renaming folder failed' 'The name '   ' can't be used.'"));
}

TEST_F(SearchFolders, WithoutAReadyDatabaseSearchesStayAsTheyAre)
{
    search(history(), "Fat", std::nullopt);
    search(saved(), "Thin", std::string("Thins"));
    impl().setState(AM_Presets::Parsing);
    EXPECT_FALSE(folder("\\Search History\\0").performMenuAction("Save Search", {}));
    EXPECT_FALSE(folder("\\Saved Searches\\0").performMenuAction("Delete", {}));
    folder("\\Saved Searches\\0").rename("Slim");
    EXPECT_EQ(saved().items().front()->name, "Thins");
    EXPECT_EQ(history().items().size(), 1u);
    impl().setState(AM_Presets::Refreshing);
    // Thins matches three presets; the zero comes from the state alone.
    EXPECT_EQ(folder("\\Saved Searches\\0").countPresets(), 0u);
    impl().setState(AM_Presets::Ready);
}

TEST_F(SearchFolders, ASearchInATagsFolderFindsOnlyPresetsWithThatTag)
{
    // Without text the search matches all six presets, so the drop to two below is due to the
    // current folder alone.
    search(saved(), "", std::string("all"));
    PresetFolder& all = folder("\\Saved Searches\\0");
    EXPECT_EQ(all.countPresets(), 6u);
    list->currentFolderPath = "\\Tags\\Character\\Warm";
    EXPECT_EQ(all.countPresets(), 2u);
    EXPECT_EQ(names(all.listPresets()), (Strings{"Fat", "Wide"}));
}

// A search lists its presets by name: numbers by their value, letters
// without regard to case, and an accented letter (composed or not) beside
// its plain one, not after the last plain letter.
TEST_F(SearchFolders, ResultsAreListedByNameWithNumbersCaseAndAccents)
{
    // The literal is split because a hex escape takes in every hex digit that follows: in
    // "\x8Bcho" the `c` would become part of the number. The `l` after the escapes in the next two
    // names is no hex digit, so they need no split.
    const std::string echo3 = "\xC3\x8B" + std::string("cho 3"); // Ëcho 3
    const std::string elan = "\xC3\x89lan";                      // Élan
    const std::string elan3 = "E\xCC\x81lan 3";                  // Élan 3, decomposed
    for (const std::string& name : {std::string("Zither"), elan, std::string("elan 10"),
                                    std::string("Elan 2"), std::string("Echo"), echo3, elan3})
        preset("Misc/" + name + ".qxp");
    // The seven files were written after SetUp built the library, so a new scan has to bring them
    // in before they can be found.
    list->rescanLibrary();
    settle(*list);
    search(saved(), "", std::string("all"));
    list->currentFolderPath = "\\Local\\Misc";
    // Comparing bytes would put "elan 10" and both names that begin with a composed accent after
    // "Zither". By value the numbers run 2, 3, 10, although the three names differ in case and
    // accent.
    EXPECT_EQ(listed(folder("\\Saved Searches\\0")),
              (Strings{"Echo", echo3, elan, "Elan 2", elan3, "elan 10", "Zither"}));
}

TEST_F(SearchFolders, AFailingQueryCountsNothingAndIsLogged)
{
    search(saved(), "Thin", std::string("Thins"));
    qxr_test::LogCapture log;
    // With its table renamed, a query on `presets` fails. Otherwise Thins would count three, the
    // duplicates five and Warm two, so the zeros below come from the failure and not from empty
    // folders.
    sql("ALTER TABLE presets RENAME TO gone;");
    EXPECT_EQ(folder("\\Saved Searches\\0").countPresets(), 0u);
    EXPECT_TRUE(folder("\\Saved Searches\\0").listPresets().empty());
    EXPECT_EQ(folder("\\Duplicate Names").countPresets(), 0u);
    EXPECT_EQ(folder("\\Tags\\Character\\Warm").countPresets(), 0u);
    EXPECT_EQ(folder("\\Author\\[no Author]").countPresets(), 0u);
    EXPECT_TRUE(log.contains("PresetSearch getPresetCount error:"));
    EXPECT_TRUE(log.contains("PresetSearch getPresets error:"));
    EXPECT_TRUE(log.contains("sqlite error:"));
    sql("ALTER TABLE gone RENAME TO presets;");
}

} // namespace
