// The favourite folders over a real library: counts with junk, marking
// dropped presets and folders, merges, the delete action, icons and drag
// effects, and favourites files: their promises, drop answers, the import
// question with its choices, bad and foreign files, and the private folder
// a promised file is delivered into.
#include "CategoryRig.h"

#include "presets/AM_PresetFileType.h"
#include "presets/library/PresetCategoryFolders.h"
#include "presets/library/PresetFavouriteFolders.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace
{

using Strings = std::vector<std::string>;

// GoogleTest builds this fixture anew for each test, so every test starts with three unmarked
// presets and can set marks without clearing those of another test.
class FavouriteFolders : public qxr_test::CategoryLibrary
{
protected:
    void SetUp() override
    {
        CategoryLibrary::SetUp();
        // The presets are put in place before library() builds the list. One added later is known
        // only after a rescan, as the test with the Kit folder shows.
        a = preset("a.qxp");
        b = preset("b.qxp");
        c = preset("c.qxp");
        library();
    }
    // Sets the mark directly in the database, past the folders and drops under test. Number 0 is
    // junk, 1 and up are favourites, and -1 takes the mark away.
    void mark(const std::string& path, int32_t number)
    {
        impl().setFavouriteMark(idOf(path), number);
    }
    // A preset without a mark gives -1. It cannot give 0, as that is the junk mark.
    int32_t markOf(const std::string& path)
    {
        return impl().favouriteMark(idOf(path)).value_or(-1);
    }
    // The folder's promised favourites file, written to the path as a drop
    // target asks for it; true when written.
    bool writeFavouritesOf(PresetFolder& f, const std::string& path)
    {
        AM_Clipboard::Item item;
        // The item carries a type and nothing else, so the folder must fill the file from its own
        // mark and the database.
        item.type = AM_Clipboard::Type::Favourites;
        return f.writePromisedItem(item, path);
    }
    // A favourites file with the lists (mark name → preset names in
    // "\Local") for the product given.
    std::string favouritesFile(const std::string& name,
                               const std::vector<std::pair<std::string, Strings>>& lists,
                               const std::string& manufacturer = "vexo")
    {
        // The text is put together by hand, so a test can ask for files the library would not
        // write itself, such as another manufacturer or a list named "Other". Names go in
        // unescaped and must hold no quotes or backslashes. The lists {{"Favourite 1", {"a"}}}
        // become "Favourite 1":[{"db_path":"/Local","name":"a","extension":".qxp"}].
        std::string text = "{\"file_type\":\"favourites\",\"main_product\":\"QuintarXR\","
                           "\"manufacturer\":\"" +
                           manufacturer + "\",\"sub_product\":\"QuintarXR\",\"tag-category-fav\":{";
        for (size_t i = 0; i < lists.size(); ++i)
        {
            text += (i ? ",\"" : "\"") + lists[i].first + "\":[";
            for (size_t j = 0; j < lists[i].second.size(); ++j)
                text += std::string(j ? "," : "") + "{\"db_path\":\"/Local\",\"name\":\"" +
                        lists[i].second[j] + "\",\"extension\":\".qxp\"}";
            text += "]";
        }
        std::string path = root.file(name);
        // The two braces close the object of lists and the whole file. EXPECT is used because
        // ASSERT needs a function that returns void.
        EXPECT_TRUE(qxr_test::writeFile(path, text + "}}"));
        return path;
    }
    // Junk lies beside the favourites group and not inside it, so 0 needs a path of its own, while
    // 2 gives "\Favourites\Favourite 2". The cast to a reference throws when the path leads to
    // another type of folder, so a test can't go on with a wrong one.
    PresetFavouriteFolder& favourite(int32_t number)
    {
        return dynamic_cast<PresetFavouriteFolder&>(
            folder(number == 0 ? "\\Junk" : "\\Favourites\\Favourite " + std::to_string(number)));
    }

    // Full paths of the preset files, as drags carry them. The helpers above turn them into
    // database ids.
    std::string a, b, c;
};

TEST_F(FavouriteFolders, FoldersCountTheirMarkWithJunkWhateverShowJunkSays)
{
    mark(a, 1);
    mark(c, 1);
    mark(b, 0);
    // Show Junk is off here, yet the Junk folder counts its preset below: the preference does not
    // reach the folders of a mark.
    EXPECT_FALSE(list->preference(ModulePresetList::kShowJunk));
    EXPECT_EQ(shown(favourite(1)), "Favourite 1 (2)");
    EXPECT_EQ(shown(favourite(0)), "Junk (1)");
    EXPECT_EQ(listed(favourite(1)), (Strings{"a", "c"}));
    EXPECT_EQ(favourite(1).getTagID(), std::optional<int64_t>(1));
    EXPECT_EQ(folder("\\Favourites").numChildren(), 4u);
    // Mark 0 is the only one in a group of one tag, and its folder is not a child of the group, so
    // no child is left.
    EXPECT_EQ(PresetCategoryFolders().createFavouritesFolder(1)->numChildren(), 0u)
        << "a favourites group of one tag holds junk alone";
}

TEST_F(FavouriteFolders, DroppedPresetsAllTakeTheFoldersMark)
{
    // Preset a starts with another mark, which shows that a drop moves it. A preset holds one of
    // these marks at a time, so Favourite 1 falls to 0 when Favourite 2 takes it.
    mark(a, 1);
    qxr_test::Drag drag;
    // Three paths go in but the answer counts 2: the "._" file, a companion that macOS writes
    // beside a real file, is not taken for a preset.
    drag.presets({a, b, local("._c.qxp")});
    EXPECT_EQ(drag.answer(favourite(2)), "Mark As %1|Favourite 2|2|16");
    ASSERT_TRUE(drag.drop(favourite(2)));
    EXPECT_EQ(markOf(a), 2);
    EXPECT_EQ(markOf(b), 2);
    EXPECT_EQ(shown(favourite(1)), "Favourite 1 (0)");
    EXPECT_EQ(shown(favourite(2)), "Favourite 2 (2)");
}

// Folders chosen with presets in a file manager: their presets are counted
// and marked with the dropped ones.
TEST_F(FavouriteFolders, FoldersDroppedWithPresetsAreMarkedWithThem)
{
    const std::string k = preset("Kit/k.qxp");
    // The preset k came after the library was built. The rescan must have settled before the
    // database has a row for k that a mark can be tied to.
    list->rescanLibrary();
    settle(*list);
    qxr_test::Drag drag;
    drag.folders({local("Kit")}).presets({a});
    EXPECT_EQ(drag.answer(favourite(2)), "Mark As %1|Favourite 2|2|16");
    ASSERT_TRUE(drag.drop(favourite(2)));
    EXPECT_EQ(markOf(a), 2);
    // The drag names only the folder Kit, so k can have its mark only if the drop looked inside
    // that folder.
    EXPECT_EQ(markOf(k), 2);
    EXPECT_EQ(shown(favourite(2)), "Favourite 2 (2)");
}

TEST_F(FavouriteFolders, AFavouriteFolderMergesIntoAnotherButNotIntoItself)
{
    mark(a, 1);
    // The drag offers the folder shown in this view as a promise and holds no preset paths, so the
    // target can tell which folder it comes from and choose between refusing and merging.
    qxr_test::FolderViewDouble view(list.get(), &favourite(1));
    qxr_test::Drag self;
    self.promised(view);
    EXPECT_EQ(self.answer(favourite(1)), "Not Allowed||0|0");
    qxr_test::Drag other;
    other.promised(view);
    EXPECT_EQ(other.answer(favourite(2)), "Merge Favourite 1 With Favourite 2||1|16");
    ASSERT_TRUE(other.drop(favourite(2)));
    // Merging replaces the mark of the source's presets: a goes from 1 to 2 and does not keep
    // both.
    EXPECT_EQ(markOf(a), 2);

    // A folder without a mark of its own has nothing to merge, so the answer falls back to marking
    // its presets. The third field is 1 although "\Local" holds three presets. From here to the
    // end of the test the variable hides the fixture's local() helper.
    qxr_test::FolderViewDouble local(list.get(), &folder("\\Local"));
    qxr_test::Drag folderDrag;
    folderDrag.promised(local);
    EXPECT_EQ(folderDrag.answer(favourite(0)), "Mark As %1|Junk|1|16");
}

TEST_F(FavouriteFolders, TheDeleteActionTakesTheMarkFromAllItsPresets)
{
    mark(a, 3);
    mark(b, 3);
    mark(c, 1);
    // This call and the one that succeeds below are the same. Between them only
    // getDeleteActionText runs, so a menu must ask for the text before it passes the choice on.
    EXPECT_FALSE(favourite(3).performMenuAction("Remove All Favourite 3 Marks", {}))
        << "the text is offered before it is acted on";
    EXPECT_EQ(favourite(3).getDeleteActionText(), "Remove All Favourite 3 Marks");
    ASSERT_TRUE(favourite(3).performMenuAction("Remove All Favourite 3 Marks", {}));
    EXPECT_EQ(markOf(a), -1);
    EXPECT_EQ(markOf(b), -1);
    // The preset with another mark shows that the action is limited to the folder's own number.
    EXPECT_EQ(markOf(c), 1);
}

TEST_F(FavouriteFolders, MarksHaveTheirIconsAndTheFoldersTheirDragEffects)
{
    struct Case
    {
        int32_t mark;
        const char* graphic; // empty: none looked up
    };
    // The cases lie at the edges of the range: 0 and 1 at its start, 98 as the last number with an
    // icon, 99 just past it. Below zero, -1 has the icon for no mark, while -2 looks nothing up.
    const Case cases[] = {{0, "JunkIcon"},      {1, "FavIcon-1"}, {98, "FavIcon-98"},
                          {-1, "FavIcon-None"}, {99, ""},         {-2, ""}};
    // The loop variable hides the fixture's preset path of the same name, here and in the other
    // tests with a table of cases.
    for (const Case& c : cases)
    {
        favouriteMarkIcon(c.mark, viewMan);
        // The icon returned is not looked at. The test reads which graphic was asked for, and
        // taking the lines empties the record, so each case sees its own lookup alone.
        const Strings seen = viewMan.takeLines();
        EXPECT_EQ(seen, *c.graphic ? Strings{std::string("find graphic ") + c.graphic} : Strings{})
            << c.mark;
    }
    // The first number without an icon has no name either, and the folder shows a question mark in
    // its place.
    EXPECT_EQ(PresetFavouriteFolder(99).getNameRef(), "?");
    EXPECT_EQ(favourite(1).getDragEffects(1), 5u);
    EXPECT_EQ(favourite(1).getDragEffects(0), 52u);
    EXPECT_EQ(folder("\\Favourites").getDragEffects(0), 5u);
    EXPECT_TRUE(folder("\\Favourites").isShown(true));
    EXPECT_FALSE(folder("\\Favourites").isShown(false));
}

TEST_F(FavouriteFolders, FoldersOfferThemselvesAsFavouritesFilesAndZips)
{
    struct Case
    {
        const char* folder;
        uint32_t kind;
        const char* item; // "type DropName"; empty: nothing
    };
    // The number asked for picks one form: 0 the folder itself, 1 its favourites file, 2 its ZIP
    // archive, and 3 gives nothing. The parent has no form 0, but can still be dragged out as a
    // file or an archive of all its favourites.
    const Case cases[] = {
        {"\\Favourites\\Favourite 1", 0, "1 Favourite 1"},
        {"\\Favourites\\Favourite 1", 1, "9 Favourite 1.vexo-fav"},
        {"\\Favourites\\Favourite 1", 2, "2 Favourite 1.zip"},
        {"\\Favourites\\Favourite 1", 3, ""},
        {"\\Favourites", 0, ""},
        {"\\Favourites", 1, "9 Favourites.vexo-fav"},
        {"\\Favourites", 2, "2 Favourites.zip"},
    };
    for (const Case& c : cases)
    {
        std::vector<AM_Clipboard::Item> items;
        folder(c.folder).addClipboardItems(items, nullptr, c.kind);
        std::string described;
        // The items are joined without a separator, so a second one would make the text longer and
        // fail the case. An item that is not a promise adds " real", so the expected texts also
        // demand that nothing is written to disk at this point.
        for (const AM_Clipboard::Item& item : items)
            described += std::to_string(static_cast<uint32_t>(item.type)) + " " +
                         item.getValue(AM_Clipboard::kDropName) + (item.promised ? "" : " real");
        EXPECT_EQ(described, c.item) << c.folder << " " << c.kind;
    }
}

TEST_F(FavouriteFolders, PromisedFavouritesFilesAreWrittenOnlyWhileTheDatabaseIsReady)
{
    mark(a, 1);
    mark(b, 2);
    const std::string one = root.file("one.vexo-fav");
    ASSERT_TRUE(writeFavouritesOf(favourite(1), one));
    const AM_Presets::FavouritesFileContents contents =
        AM_Presets::Database::readFavouritesFile(one);
    // Preset b has mark 2, yet the file holds mark 1 alone: a favourite folder exports only its
    // own list.
    EXPECT_EQ(contents.marks, (std::vector<int32_t>{1}));
    EXPECT_EQ(contents.manufacturer, "vexo");
    const std::string all = root.file("all.vexo-fav");
    ASSERT_TRUE(writeFavouritesOf(folder("\\Favourites"), all));
    // Only marks 1 and 2 have presets, but the parent writes a list for each of its four folders,
    // so 3 and 4 are in the file as empty lists.
    EXPECT_EQ(AM_Presets::Database::readFavouritesFile(all).marks,
              (std::vector<int32_t>{1, 2, 3, 4}));

    impl().setState(AM_Presets::Parsing);
    EXPECT_FALSE(writeFavouritesOf(favourite(1), root.file("late.vexo-fav")));
    // The refusal must come before the file is opened, or an empty file would be left at the
    // target and look like an export.
    EXPECT_FALSE(fs::exists(root.file("late.vexo-fav")));
    impl().setState(AM_Presets::Ready);
}

// A promised file is a success only when it was written: an old file of an
// earlier drop at the target, which a full disk kept, is no new export.
TEST_F(FavouriteFolders, APromisedFavouritesFileThatCouldNotReplaceTheOldOneFails)
{
    mark(a, 1);
    const std::string target = root.file("one.vexo-fav");
    ASSERT_TRUE(qxr_test::writeFile(target, "old"));
    {
        // The old content of 3 bytes fits under the limit of 16, but the JSON text does not, so
        // the write breaks off as on a full disk. The block ends the limit before the last export,
        // which has to succeed.
        qxr_test::FileSizeLimit fullDisk(16);
        EXPECT_FALSE(writeFavouritesOf(favourite(1), target));
        EXPECT_FALSE(writeFavouritesOf(folder("\\Favourites"), target));
    }
    // The old text is still whole, so a failed export must not have emptied or cut the target.
    EXPECT_EQ(qxr_test::readFile(target), "old");
    EXPECT_TRUE(writeFavouritesOf(favourite(1), target));
    EXPECT_EQ(AM_Presets::Database::readFavouritesFile(target).marks, (std::vector<int32_t>{1}));
}

// A preset named in 8-bit text (a file of an old system) cannot be written
// as JSON text: the others are written and a box names what is missing.
TEST_F(FavouriteFolders, APresetNamedInNoUTF8TextIsLeftOutOfTheFileAndNamed)
{
    mark(a, 1);
    mark(b, 1);
    mark(c, 2);
    // The bytes are "f", E9 and "t". In UTF-8, E9 opens a sequence of three bytes and needs a
    // continuation byte next, which "t" is not, so the name is invalid. It is set by SQL, and the
    // file on disk keeps its name.
    sql("UPDATE presets SET name=X'66E974' WHERE presetID=" + std::to_string(idOf(b)) + ";");
    // The box has to be readable itself, so it shows the bad byte as U+FFFD, which is EF BF BD in
    // UTF-8. The preset is named by its path in the library, with forward slashes.
    const Strings box = {
        "Export Favourites|1 of the presets could not be written to the "
        "favourites file, as their names are no UTF-8 text:\n/Local/f\xEF\xBF\xBDt.qxp"};
    const std::string target = root.file("out.vexo-fav");
    ASSERT_TRUE(writeFavouritesOf(favourite(1), target));
    EXPECT_EQ(questions(), box);
    ASSERT_TRUE(writeFavouritesOf(folder("\\Favourites"), target));
    // Questions add up over the test. The parent's export meets the same preset again and says the
    // same, so the box is there twice.
    EXPECT_EQ(questions(), (Strings{box.front(), box.front()}));
    const std::string written = qxr_test::readFile(target);
    // The exporter puts a space after the colon, unlike the files this fixture writes by hand, and
    // the searched text must match that.
    EXPECT_NE(written.find("\"name\": \"a\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"name\": \"c\""), std::string::npos) << written;
    // The search stops after the "f" with no closing quote, so it would also find the name with
    // its bad byte dropped or replaced.
    EXPECT_EQ(written.find("\"name\": \"f"), std::string::npos) << written;

    ASSERT_TRUE(writeFavouritesOf(favourite(2), root.file("two.vexo-fav")));
    EXPECT_EQ(questions().size(), 2u) << "a file with every preset says nothing";
}

// A favourites file the library wrote, dragged back in from outside: the
// file type scan of the drop knows it as a favourites list of the running
// product (and of no other), and the drop marks the presets again.
TEST_F(FavouriteFolders, AFileTheLibraryWroteComesBackAsAFavouritesDrop)
{
    mark(a, 1);
    mark(b, 1);
    const std::string file = root.file("Favourite 1.vexo-fav");
    ASSERT_TRUE(writeFavouritesOf(favourite(1), file));

    const std::string product = list->engine().getProductDescriptor().productName;
    const AM_Parser::TypeScanResult kind = determinteTypeFromFile(file, product);
    ASSERT_EQ(kind.code, AM_Parser::kKindFavourites) << qxr_test::readFile(file);
    EXPECT_EQ(kind.first, product);
    EXPECT_EQ(determinteTypeFromFile(file, "Strix2").code, AM_Parser::kKindUnknown);

    // With the marks gone, the ones found after the drop can only have come from the file.
    mark(a, -1);
    mark(b, -1);
    qxr_test::Drag drag;
    // The code of the scan is used as the clipboard type without a table between them, so both
    // enumerations must have the same number for favourites.
    drag.presets({file}, static_cast<AM_Clipboard::Type>(kind.code));
    // The file was written from Favourite 1 but is dropped on Favourite 2, and the target's number
    // wins over the list name in the file.
    ASSERT_TRUE(drag.drop(favourite(2)));
    EXPECT_EQ(markOf(a), 2);
    EXPECT_EQ(markOf(b), 2);
    EXPECT_EQ(markOf(c), -1);
}

TEST_F(FavouriteFolders, FavouritesFilesAreOfferedByTheMarksTheyHold)
{
    const std::string one = favouritesFile("one.vexo-fav", {{"Favourite 1", {"a"}}});
    const std::string junk = favouritesFile("junk.vexo-fav", {{"Junk", {"a"}}});
    const std::string several =
        favouritesFile("several.vexo-fav", {{"Favourite 1", {"a"}}, {"Favourite 2", {"b"}}});
    const std::string broken = root.file("broken.vexo-fav");
    ASSERT_TRUE(qxr_test::writeFile(broken, "{ not json"));
    struct Case
    {
        Strings files;
        const char* target;
        const char* answer;
    };
    // A single favourite folder takes one file with one mark and names that mark in the answer
    // when it differs from its own. The parent takes files with one or more favourites, but not
    // junk alone, which has no folder under it. Two files at once, broken text and a path to
    // nothing are all refused while still hovering.
    const Case cases[] = {
        {{one}, "\\Favourites\\Favourite 1", "Import %1|Favourite 1|1|1"},
        {{one}, "\\Favourites\\Favourite 2", "Import Favourite 1 to %1|Favourite 2|1|1"},
        {{junk}, "\\Junk", "Import %1|Junk|1|1"},
        {{junk}, "\\Favourites", "Not Allowed||0|0"},
        {{several}, "\\Favourites\\Favourite 1", "Not Allowed||0|0"},
        {{several}, "\\Favourites", "Import Favourites||1|1"},
        {{broken}, "\\Favourites\\Favourite 1", "Not Allowed||0|0"},
        {{broken}, "\\Favourites", "Not Allowed||0|0"},
        {{one, junk}, "\\Favourites\\Favourite 1", "Not Allowed||0|0"},
        {{root.file("missing.vexo-fav")}, "\\Favourites", "Not Allowed||0|0"},
    };
    for (const Case& c : cases)
    {
        qxr_test::Drag drag;
        drag.favourites(c.files);
        EXPECT_EQ(drag.answer(folder(c.target)), c.answer) << c.files.front() << " " << c.target;
    }
}

TEST_F(FavouriteFolders, AnImportAsksOnlyWhenTheTargetHoldsFavourites)
{
    const std::string file = favouritesFile("one.vexo-fav", {{"Favourite 1", {"a"}}});
    {
        qxr_test::Drag drag;
        drag.favourites({file});
        ASSERT_TRUE(drag.drop(favourite(2)));
    }
    EXPECT_TRUE(questions().empty()) << "an empty folder merges without a question";
    EXPECT_EQ(markOf(a), 2);

    // Now the target holds a preset, so there is something to ask about. Taking the mark from a
    // makes visible whether the import ran.
    mark(b, 2);
    mark(a, -1);
    // The answer is set ahead because the question comes up inside the drop. The first number is
    // the place of the button, counted from 0 in Replace, Merge, Stop, and the second is how many
    // buttons there are.
    answerOption(2, 3); // "Stop"
    {
        qxr_test::Drag drag;
        drag.favourites({file});
        // Stop still counts as a handled drop and returns true. The marks tell whether something
        // was imported.
        ASSERT_TRUE(drag.drop(favourite(2)));
    }
    EXPECT_EQ(questions(), (Strings{"Import Favourite 1 to Favourite 2|What to do with old "
                                    "Favourites?"}));
    EXPECT_EQ(dialogs.questions().back().message.labels, (Strings{"Replace", "Merge", "Stop"}));
    EXPECT_EQ(markOf(a), -1) << "Stop leaves the database as it was";
    EXPECT_EQ(markOf(b), 2);

    answerOption(0, 3); // "Replace"
    qxr_test::Drag drag;
    drag.favourites({file});
    ASSERT_TRUE(drag.drop(favourite(2)));
    EXPECT_EQ(markOf(a), 2);
    EXPECT_EQ(markOf(b), -1) << "the old presets of the target lose their mark";
}

TEST_F(FavouriteFolders, TheParentImportsUnderTheFilesOwnMarksAndAlwaysReportsFailure)
{
    // Mark 3, which the file brings, is still empty. The question comes up all the same, because
    // the parent looks at the favourites under all its folders and c has mark 1.
    mark(c, 1);
    const std::string file = favouritesFile("one.vexo-fav", {{"Favourite 3", {"a"}}});
    answerOption(0, 3); // "Replace Fav 3"
    qxr_test::Drag drag;
    drag.favourites({file});
    // The result is false although the import went through, as the mark of a shows below. Callers
    // can't use it to tell success from failure.
    EXPECT_FALSE(drag.drop(folder("\\Favourites")));
    EXPECT_EQ(questions(), (Strings{"Import Favourite 3|What to do with old Favourites?"}));
    EXPECT_EQ(dialogs.questions().back().message.labels,
              (Strings{"Replace Fav 3", "Merge", "Stop"}));
    EXPECT_EQ(markOf(a), 3);
    EXPECT_EQ(markOf(c), 1) << "replacing mark 3 leaves the other marks";
}

// A file of this product that holds no list of a mark (an empty object of
// lists, lists of other names) has nothing to import: it is not offered, and
// a "Replace" forced through the drop takes no favourite away.
TEST_F(FavouriteFolders, AFileWithoutAListOfAMarkIsNotOfferedAndReplacesNothing)
{
    mark(a, 1);
    mark(b, 2);
    // The first file has an empty object of lists. The second names a real preset, but under a
    // list name that stands for no mark.
    const std::string files[] = {favouritesFile("none.vexo-fav", {}),
                                 favouritesFile("other.vexo-fav", {{"Other", {"c"}}})};
    for (const std::string& file : files)
    {
        qxr_test::Drag offered;
        offered.favourites({file});
        EXPECT_EQ(offered.answer(folder("\\Favourites")), "Not Allowed||0|0") << file;

        answerOption(0, 3); // "Replace"
        qxr_test::Drag drag;
        drag.favourites({file});
        // The drop goes on here although the answer was a refusal. The import must therefore guard
        // the old marks itself and not rely on the check while hovering. Its result is not
        // compared, only the marks.
        drag.check(folder("\\Favourites"));
        folder("\\Favourites").performDrop(drag.session);
        EXPECT_EQ(markOf(a), 1) << file;
        EXPECT_EQ(markOf(b), 2) << file;
    }
}

TEST_F(FavouriteFolders, BadAndForeignFilesAreReportedAndChangeNothing)
{
    const std::string broken = root.file("broken.vexo-fav");
    // This is valid JSON, but an array where an object is expected, so it gets past the parser and
    // must be caught by the reading of the content.
    ASSERT_TRUE(qxr_test::writeFile(broken, "[]"));
    const std::string foreign =
        favouritesFile("foreign.vexo-fav", {{"Favourite 1", {"a"}}}, "somebody");
    for (const std::string& file : {broken, foreign})
    {
        qxr_test::Drag drag;
        drag.favourites({file});
        drag.check(favourite(1));
        // A favourite folder returns true even when the file was rejected. The user learns of the
        // failure from the boxes compared below, one for each file in the order of the drops.
        EXPECT_TRUE(favourite(1).performDrop(drag.session));
    }
    EXPECT_EQ(questions(),
              (Strings{"Import Favourties|Can't import Favourites file",
                       "Error during importing Favourites file|manufacturer is somebody, but "
                       "expected vexo."}));
    EXPECT_EQ(markOf(a), -1);
}

// "Replace" takes the old marks away only for a file that is applied: one
// that cannot be (another product's, or one that breaks in a later entry)
// leaves every mark where it was.
TEST_F(FavouriteFolders, AReplacingImportThatFailsKeepsTheOldMarks)
{
    const std::string foreign =
        favouritesFile("foreign.vexo-fav", {{"Favourite 1", {"a"}}}, "somebody");
    const std::string broken = root.file("broken.vexo-fav");
    // The first entry is good and the second has no name. An import that applied entries while
    // reading would already have marked a, and taken the old marks, before it met the error.
    ASSERT_TRUE(qxr_test::writeFile(
        broken, R"({"file_type":"favourites","main_product":"QuintarXR","manufacturer":"vexo",
                    "sub_product":"QuintarXR","tag-category-fav":{"Favourite 1":[
                    {"db_path":"/Local","name":"a","extension":".qxp"},
                    {"db_path":"/Local","extension":".qxp"}]}})"));
    // The same preset is listed under two marks, so a replacing import into the parent would put
    // the marks of both b and c at stake.
    const std::string both = favouritesFile(
        "both.vexo-fav", {{"Favourite 1", {"a"}}, {"Favourite 2", {"a"}}}, "somebody");
    struct Case
    {
        const char* what;
        std::string file;
        bool toParent;
    };
    const Case cases[] = {{"another product's", foreign, false},
                          {"broken in a later entry", broken, false},
                          {"another product's, of every mark", both, true}};
    for (const Case& one : cases)
    {
        mark(b, 1);
        mark(c, 2);
        answerOption(0, 3); // "Replace"
        qxr_test::Drag drag;
        drag.favourites({one.file});
        // The result is left unchecked because the two kinds of target report failure differently:
        // the parent returns false, a favourite folder true.
        drag.drop(one.toParent ? folder("\\Favourites") : favourite(1));
        EXPECT_EQ(markOf(b), 1) << one.what;
        EXPECT_EQ(markOf(c), 2) << one.what;
        EXPECT_EQ(markOf(a), -1) << one.what;
    }
}

TEST_F(FavouriteFolders, APromisedFileIsDeliveredIntoAPrivateFolderOfItsOwn)
{
    mark(a, 1);
    // This folder stands for another drag still under way. Its file must survive the delivery and
    // the clean-up of the drag tested here.
    const fs::path otherOperation = AM_Clipboard::makePromiseOperationFolder();
    ASSERT_TRUE(qxr_test::writeFile((otherOperation / "kept.txt").string(), "x"));

    qxr_test::FolderViewDouble view(list.get(), &favourite(1));
    qxr_test::Drag drag;
    drag.promised(view, AM_Clipboard::Type::Favourites);
    // To name the mark in its answer the target has to read the file, so hovering alone already
    // has the promise delivered. The path is then kept in the item's text.
    EXPECT_EQ(drag.answer(favourite(2)), "Import Favourite 1 to %1|Favourite 2|1|1");
    const auto delivered = drag.core.contents.items.front().findText(AM_Clipboard::kPromisedPath);
    ASSERT_TRUE(delivered);
    const fs::path operation = fs::path(*delivered).parent_path();
    // Both operations have folders side by side under one parent, so removing the parent would
    // take the other drag's file too.
    EXPECT_EQ(operation.parent_path(), otherOperation.parent_path());
    EXPECT_NE(operation, otherOperation);
    // The keyword struct is needed, as stat is also the name of a function. lstat does not follow
    // links, so a link in place of the folder would be seen as what it is.
    struct stat status
    {
    };
    ASSERT_EQ(::lstat(operation.c_str(), &status), 0);
    // The mask removes the file type bits. What is left lets the owner read, write and enter, and
    // nobody else.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ASSERT_TRUE(favourite(2).performDrop(drag.session));
    EXPECT_EQ(view.deliveries, 1) << "the drop reads the file the check had delivered";
    EXPECT_EQ(markOf(a), 2);
    EXPECT_FALSE(fs::exists(operation)) << "the delivery's folder goes with the drop";
    EXPECT_TRUE(fs::exists(otherOperation / "kept.txt"));
    AM_Clipboard::removePromiseOperationFolder(otherOperation);
    EXPECT_FALSE(fs::exists(otherOperation));
}

// A drag that leaves the editor makes its promises anew in an emptied
// promises folder, which takes the file an earlier check had delivered:
// back over a favourite folder, the promise is delivered again.
TEST_F(FavouriteFolders, APromisedFileGoneMeanwhileIsDeliveredAgain)
{
    mark(a, 1);
    qxr_test::FolderViewDouble view(list.get(), &favourite(1));
    qxr_test::Drag drag;
    drag.promised(view, AM_Clipboard::Type::Favourites);
    const std::string offered = "Import Favourite 1 to %1|Favourite 2|1|1";
    ASSERT_EQ(drag.answer(favourite(2)), offered);
    // This empties the shared folder while the drag's item still holds the path of the delivered
    // file, so the path now leads to nothing.
    AM_Clipboard::makePromisesFolder();
    // The target must test that the file still exists before it trusts the remembered path.
    // Otherwise the answer would be the refusal given for a missing file.
    EXPECT_EQ(drag.answer(favourite(2)), offered);
    ASSERT_TRUE(favourite(2).performDrop(drag.session));
    // One delivery came from each of the two checks and none from the drop, which used the second
    // file.
    EXPECT_EQ(view.deliveries, 2);
    EXPECT_EQ(markOf(a), 2);
    AM_Clipboard::removePromisesFolder();
}

} // namespace
