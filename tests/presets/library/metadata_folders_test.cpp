// The author and bank folders over a real library: the values and their
// order, the current folder as a restriction (also with pattern characters
// in folder names), values with quotes, surviving folders, the drops with
// their texts, the new value, renames, the delete action and a database that
// is not usable.
#include "CategoryRig.h"

#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetMetaDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Strings = std::vector<std::string>;

class MetaDataFolders : public qxr_test::CategoryLibrary
{
protected:
    // Reads the author from the library's database and not from the preset file, so tests compare
    // the two separately where both matter.
    std::string author(const std::string& path)
    {
        return impl().presetField(kAuthorFieldCode, idOf(path));
    }
};

TEST_F(MetaDataFolders, ValuesStandInCaseInsensitiveOrderWithTheNoValueFolderLast)
{
    // Eight presets: three by alice, one each by Alice, Bob and O'Brien, and two without an
    // author. Two have the bank Pads, which leaves six for its no-value folder. The files are laid
    // down before library() is called.
    preset("a1.qxp", "Author:\n'alice'\nBank:\n'Pads'\n");
    preset("a2.qxp", "Author:\n'alice'\n");
    preset("A/a3.qxp", "Author:\n'alice'\n");
    preset("b.qxp", "Author:\n'Bob'\n");
    preset("c.qxp", "Author:\n'Alice'\n");
    preset("q.qxp", "Author:\n'O\\'Brien'\n");
    preset("none1.qxp");
    preset("none2.qxp", "Bank:\n'Pads'\n");
    library();
    Strings authors = shownChildren(folder("\\Author"));
    // Must stop the test on a wrong count, since the sort below reaches two elements in.
    ASSERT_EQ(authors.size(), 5u);
    // Values that differ only in case stand next to each other, in either
    // order.
    std::sort(authors.begin(), authors.begin() + 2);
    // After the sort "Alice" comes first, because an upper-case A has the smaller byte value.
    // Without it the check would depend on an order that the folders leave open.
    EXPECT_EQ(authors,
              (Strings{"Alice (1)", "alice (3)", "Bob (1)", "O'Brien (1)", "[no Author] (2)"}));
    EXPECT_EQ(shownChildren(folder("\\Bank")), (Strings{"Pads (2)", "[no Bank] (6)"}));
    // A value with a quote is bound as it is stored, not spliced into SQL.
    EXPECT_EQ(listed(folder("\\Author\\O'Brien")), (Strings{"q"}));
    EXPECT_EQ(listed(folder("\\Author\\[no Author]")), (Strings{"none1", "none2"}));
}

// Bass has three neighbours that a careless match would take in: "Bass2" by a bare prefix, "Bass
// 1" if "[1]" were read as a character set, and all of them if the star in "Bass*" were a
// wildcard.
TEST_F(MetaDataFolders, TheCurrentFolderRestrictsValuesAsTextNotAsAPattern)
{
    struct Case
    {
        const char* current;
        Strings authors;
    };
    preset("Bass/x.qxp", "Author:\n'in'\n");
    preset("Bass/Deep/y.qxp", "Author:\n'below'\n");
    preset("Bass2/z.qxp", "Author:\n'beside'\n");
    preset("Bass [1]/w.qxp", "Author:\n'bracket'\n");
    preset("Bass 1/v.qxp", "Author:\n'plain'\n");
    preset("Bass*/u.qxp", "Author:\n'star'\n");
    library();
    // A folder takes in the presets at any depth below it, so Bass gives "below" and "in". The
    // no-value folder is shown even though no preset here lacks an author.
    const Case cases[] = {
        {"\\Local\\Bass", {"below", "in", "[no Author]"}},
        {"\\Local\\Bass [1]", {"bracket", "[no Author]"}},
        {"\\Local\\Bass*", {"star", "[no Author]"}},
        {"\\", {"below", "beside", "bracket", "in", "plain", "star", "[no Author]"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.current);
        // The restriction is set before the children are asked for, and each case replaces the one
        // before.
        list->setCurrentFolder(&folder(c.current));
        Strings names;
        for (PresetFolder* child : folder("\\Author").getChildren())
            names.push_back(child->getNameRef());
        EXPECT_EQ(names, c.authors);
    }
}

TEST_F(MetaDataFolders, RenamingOntoAnExistingValueKeepsThatFolderAndItsState)
{
    const std::string bob = preset("b.qxp", "Author:\n'Bob'\n");
    preset("a.qxp", "Author:\n'alice'\n");
    library();
    // The pointer is taken before the rename, so that the comparison below can tell the surviving
    // folder from a new one of the same name, which would have lost its expanded state.
    PresetFolder* alice = &folder("\\Author\\alice");
    alice->setExpanded(true);
    answerOption(1, 2); // "Merge", should the value's existence be asked about
    folder("\\Author\\Bob").rename("alice");
    EXPECT_EQ(author(bob), "alice");
    // The two children are alice and the no-value folder; Bob has no presets left and is gone.
    ASSERT_EQ(folder("\\Author").numChildren(), 2u);
    EXPECT_EQ(folder("\\Author").firstChild(), alice) << "the same object survives";
    EXPECT_TRUE(alice->isExpanded());
    EXPECT_EQ(shown(*alice), "alice (2)");
}

TEST_F(MetaDataFolders, ARenamedValueFolderStaysSelectedUnderItsNewName)
{
    const std::string bob = preset("b.qxp", "Author:\n'Bob'\n");
    ModulePresetList& presets = library();
    // Selected before the rename: the stored path and the selected folder object both have to
    // follow to the new name, or the selection would point at a value that is gone.
    presets.selectFolder(&folder("\\Author\\Bob"), false);
    folder("\\Author\\Bob").rename("Robert");
    EXPECT_EQ(author(bob), "Robert");
    EXPECT_EQ(presets.selectedFolderPath, "\\Author\\Robert");
    ASSERT_NE(presets.getSelectedFolder(), nullptr);
    EXPECT_EQ(presets.getSelectedFolder(), &folder("\\Author\\Robert"));
    // A search that may match at position 0 alone, in other words a test for how the file starts.
    // The rename reaches the preset's file as well as the database.
    EXPECT_EQ(qxr_test::readFile(bob).rfind("/*@Meta\n\nAuthor:\n'Robert'\n\n*/\n", 0), 0u)
        << qxr_test::readFile(bob);
}

// Two ways lead to a new name, renaming a value folder and the parent's new-value action after a
// drop. Both refuse either slash, which also separates the parts of a folder path.
TEST_F(MetaDataFolders, NamesWithSlashesAreRefusedWithTheBox)
{
    const std::string bob = preset("b.qxp", "Author:\n'Bob'\n");
    library();
    PresetFolder& parent = folder("\\Author");
    folder("\\Author\\Bob").rename("a/b");
    qxr_test::Drag drag;
    drag.presets({bob});
    ASSERT_TRUE(drag.drop(parent));
    EXPECT_FALSE(parent.performMenuAction("New Author...", {"x\\y"}));
    EXPECT_EQ(author(bob), "Bob");
    // Two boxes for the two names; the drop in between is accepted without a question, as it has
    // no name yet.
    EXPECT_EQ(questions(),
              (Strings{"|Invalid Characters\nName can't include / or \\ characters.",
                       "|Invalid Characters\nName can't include / or \\ characters."}));
}

// The engine's author and bank texts hold 127 bytes: a longer name would be
// cut by the next save and move the preset to another value folder.
TEST_F(MetaDataFolders, NamesLongerThanTheEngineHoldsAreRefusedWithTheBox)
{
    const std::string bob = preset("b.qxp", "Author:\n'Bob'\nBank:\n'Pads'\n");
    library();
    const std::string before = qxr_test::readFile(bob);
    // 126 ASCII bytes and a two-byte character: 128 bytes.
    const std::string tooLong = std::string(126, 'x') + "\xc3\xa9";
    // 125 ASCII bytes and a two-byte character make 127 bytes. The limit is in bytes: the refused
    // name above has 127 characters too, but one byte more.
    const std::string fits = std::string(125, 'y') + "\xc3\xa9";
    folder("\\Bank\\Pads").rename(tooLong);
    folder("\\Author\\Bob").rename(tooLong);
    qxr_test::Drag drag;
    drag.presets({bob});
    ASSERT_TRUE(drag.drop(folder("\\Author")));
    EXPECT_FALSE(folder("\\Author").performMenuAction("New Author...", {tooLong}));
    // A refusal has to come before the file is written, so the bytes are compared and not just the
    // database values.
    EXPECT_EQ(qxr_test::readFile(bob), before);
    EXPECT_EQ(author(bob), "Bob");
    EXPECT_EQ(impl().presetField(kBankFieldCode, idOf(bob)), "Pads");
    const std::string box = "|Name Too Long\nName can't be longer than 127 bytes.";
    // One box for each rename and one for the menu action; the drop asks nothing.
    EXPECT_EQ(questions(), (Strings{box, box, box}));
    // 127 bytes is what the engine holds, and passes.
    folder("\\Bank\\Pads").rename(fits);
    EXPECT_EQ(impl().presetField(kBankFieldCode, idOf(bob)), fits);
}

// An answer is the text, the word put in for %1, a number and the drop effect. The number follows
// the presets that would change: three paths with one "._" file give 2, and of a and n1 dropped on
// the no-value folder just a has an author to lose, which gives 1.
TEST_F(MetaDataFolders, ValueFoldersAnswerDropsOfPresets)
{
    const std::string a = preset("a.qxp", "Author:\n'alice'\n");
    const std::string n1 = preset("n1.qxp");
    const std::string n2 = preset("n2.qxp");
    // A name beginning with "._", as macOS gives to its companion files, has the preset extension
    // but is not counted as a preset; dropped alone, it is refused.
    touch(local("._a.qxp"));
    library();
    struct Case
    {
        const char* target;
        Strings paths;
        const char* answer;
    };
    const Case cases[] = {
        {"\\Author\\alice", {n1, n2, local("._a.qxp")}, "Change Author To %1|alice|2|16"},
        {"\\Author\\[no Author]", {n1, n2}, "Not Allowed||0|0"},
        {"\\Author\\[no Author]", {a, n1}, "Remove Author|[no Author]|1|16"},
        {"\\Author", {a, n1}, "Assign New Author to Presets||2|16"},
        {"\\Author", {local("._a.qxp")}, "Not Allowed||0|0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        qxr_test::Drag drag;
        drag.presets(c.paths);
        EXPECT_EQ(drag.answer(folder(c.target)), c.answer);
    }
    qxr_test::Drag promised;
    promised.presets({a});
    // A promised item stands for a file that is yet to be made, so there is no preset in the
    // library whose author could change.
    promised.core.contents.items.front().promised = true;
    EXPECT_EQ(promised.answer(folder("\\Author\\alice")), "Not Allowed||0|0");
    // The source allows effect 4 but not 16, so the preset is counted and the answer still stays
    // at "Not Allowed" with effect 0.
    qxr_test::Drag noLabel(4);
    noLabel.presets({n1});
    EXPECT_EQ(noLabel.answer(folder("\\Author\\alice")), "Not Allowed||1|0")
        << "without effect 16 the text stays";
}

TEST_F(MetaDataFolders, DraggedValueFoldersMergeIntoSiblingsNotIntoTheirParent)
{
    const std::string bob = preset("b.qxp", "Author:\n'Bob'\n");
    preset("a.qxp", "Author:\n'alice'\n");
    preset("Bass/x.qxp", "Author:\n'alice'\n");
    library();
    // The view stands for the source of the drag and the folder it shows is what is dragged, here
    // a value folder instead of files.
    qxr_test::FolderViewDouble view(list.get(), &folder("\\Author\\Bob"));
    qxr_test::Drag onParent;
    onParent.promised(view);
    // Bob already lies under Author, so dropping it there would change nothing.
    EXPECT_EQ(onParent.answer(folder("\\Author")), "Not Allowed||0|0");

    qxr_test::Drag onSibling;
    onSibling.promised(view);
    PresetFolder& alice = folder("\\Author\\alice");
    EXPECT_EQ(onSibling.answer(alice), "Merge Author 'Bob' with 'alice'||1|16");
    ASSERT_TRUE(onSibling.drop(alice));
    EXPECT_EQ(author(bob), "alice");
    // The dragged folder's value is gone after the merge, so the selection goes to the folder that
    // took its presets.
    EXPECT_EQ(list->selectedFolderPath, "\\Author\\alice");

    // A folder of files dragged from the same kind of view gets another text than a value folder
    // does: there is no value to merge, so its presets are given the target's value.
    qxr_test::FolderViewDouble fileFolder(list.get(), &folder("\\Local\\Bass"));
    qxr_test::Drag other;
    other.promised(fileFolder);
    EXPECT_EQ(other.answer(folder("\\Author\\[no Author]")),
              "Change Author to '[no Author]'||1|16");
    ASSERT_TRUE(other.drop(folder("\\Author\\[no Author]")));
    EXPECT_EQ(author(local("Bass/x.qxp")), "") << "the no-value folder removes the value";
}

// The drop is done in two steps. The parent first keeps the dropped paths in its value list, then
// the menu action with the typed name applies that name to the presets behind them.
TEST_F(MetaDataFolders, ADropOntoTheParentWaitsForTheNewName)
{
    const std::string a = preset("Bass/a.qxp", "Author:\n'alice'\n");
    const std::string b = preset("Bass/Deep/b.qxp");
    const std::string other = preset("c.qxp");
    library();
    PresetFolder& parent = folder("\\Author");
    qxr_test::Drag drag;
    drag.folders({local("Bass")});
    EXPECT_EQ(drag.answer(parent), "Assign New Author to Folder Content||1|16");
    ASSERT_TRUE(drag.drop(parent));
    EXPECT_EQ(parent.getNewItemActionText(), std::optional<std::string>("New Author..."));
    // The folder itself is kept, not the presets found in it; these are looked up when the name
    // arrives.
    EXPECT_EQ(parent.getValueList(), (std::vector<boost::filesystem::path>{local("Bass")}));
    // An action text of the other field is refused and leaves the waiting paths in place, so the
    // right action on the next line still finds them.
    EXPECT_FALSE(parent.performMenuAction("New Bank...", {"Carol"}));
    ASSERT_TRUE(parent.performMenuAction("New Author...", {"Carol"}));
    EXPECT_EQ(author(a), "Carol");
    EXPECT_EQ(author(b), "Carol") << "folders are walked at any depth";
    EXPECT_EQ(author(other), "");
    // alice is missing from the list, since its one preset went to Carol; c.qxp was not in the
    // dropped folder and stays without an author.
    EXPECT_EQ(shownChildren(folder("\\Author")), (Strings{"Carol (2)", "[no Author] (1)"}));
}

// Folders and presets chosen together in a file manager: the presets and
// those below the folders take the value, of a value folder or the new one
// the parent asks for.
TEST_F(MetaDataFolders, PresetsAndFoldersDroppedTogetherAllTakeTheValue)
{
    preset("a.qxp", "Author:\n'alice'\n");
    const std::string x = preset("Bass/x.qxp");
    const std::string n = preset("n.qxp");
    const std::string y = preset("Pads/y.qxp");
    const std::string m = preset("m.qxp");
    library();
    qxr_test::Drag drag;
    drag.folders({local("Bass")}).presets({n});
    // The 2 counts what was dropped, one folder and one preset, and not the number of presets
    // inside the folder.
    EXPECT_EQ(drag.answer(folder("\\Author\\alice")), "Change Author To %1|alice|2|16");
    ASSERT_TRUE(drag.drop(folder("\\Author\\alice")));
    EXPECT_EQ(author(x), "alice");
    EXPECT_EQ(author(n), "alice");

    PresetFolder& parent = folder("\\Author");
    qxr_test::Drag toParent;
    toParent.folders({local("Pads")}).presets({m});
    // The parent has to keep both kinds until the name arrives: y is reached through its folder, m
    // by its own path.
    ASSERT_TRUE(toParent.drop(parent));
    ASSERT_TRUE(parent.performMenuAction("New Author...", {"Carol"}));
    EXPECT_EQ(author(y), "Carol");
    EXPECT_EQ(author(m), "Carol");
}

TEST_F(MetaDataFolders, TheDeleteActionEmptiesTheValueOfItsPresets)
{
    const std::string a = preset("a.qxp", "Bank:\n'Pads'\n");
    const std::string b = preset("b.qxp", "Bank:\n'Pads'\n");
    library();
    // This reference is not used after the delete action, as the emptied folder is then no longer
    // among the children of Bank.
    PresetFolder& pads = folder("\\Bank\\Pads");
    EXPECT_EQ(pads.getDeleteActionText(), "Remove Presets from Bank");
    // There is no value to take away from presets that have none, so that folder offers no
    // deletion.
    EXPECT_FALSE(folder("\\Bank\\[no Bank]").canDelete());
    // The action is recognised by its exact text, so the one of the Author folders does nothing to
    // a bank.
    EXPECT_FALSE(pads.performMenuAction("Remove Author from Presets", {}));
    ASSERT_TRUE(pads.performMenuAction("Remove Presets from Bank", {}));
    EXPECT_EQ(impl().presetField(kBankFieldCode, idOf(a)), "");
    EXPECT_EQ(impl().presetField(kBankFieldCode, idOf(b)), "");
    EXPECT_EQ(shownChildren(folder("\\Bank")), (Strings{"[no Bank] (2)"}));
}

// A header whose author reads "[no Author]" has none: a value renamed or
// given under that name is stored as none too, so that the library and
// the files it rewrote agree, and the presets join the folder of that name.
TEST_F(MetaDataFolders, TheNoValueFoldersNameAsANewValueTakesTheValueAway)
{
    const std::string bob = preset("b.qxp", "Author:\n'Bob'\nBank:\n'Pads'\n");
    const std::string ann = preset("a.qxp", "Author:\n'Ann'\n");
    preset("n.qxp");
    library();
    // The answer is set up ahead of the rename, because the question comes up while the rename
    // runs: a folder with that name is already there.
    answerOption(1, 2); // "Merge"
    folder("\\Author\\Bob").rename("[no Author]");
    EXPECT_EQ(questions(), (Strings{"Same Author|There is already a Author named '[no "
                                    "Author]'.\nWhat to do?"}));
    EXPECT_EQ(author(bob), "");
    // The whole Author block is gone from the header and the Bank block stays. Had the name been
    // written out as a text, the file and the database would differ.
    EXPECT_EQ(qxr_test::readFile(bob).rfind("/*@Meta\n\nBank:\n'Pads'\n\n*/\n", 0), 0u)
        << qxr_test::readFile(bob);
    EXPECT_EQ(shownChildren(folder("\\Author")), (Strings{"Ann (1)", "[no Author] (2)"}));

    // Given to a dropped preset, the name takes its author away as well.
    qxr_test::Drag drag;
    drag.presets({ann});
    ASSERT_TRUE(drag.drop(folder("\\Author")));
    // Asked again for this second way in, since the name given to the dropped preset is once more
    // that of an existing folder.
    answerOption(1, 2); // "Add"
    EXPECT_TRUE(folder("\\Author").performMenuAction("New Author...", {"[no Author]"}));
    EXPECT_EQ(author(ann), "");
    EXPECT_EQ(shownChildren(folder("\\Author")), (Strings{"[no Author] (3)"}));
}

// A file that cannot be rewritten (here the place of its safety copy is
// taken by a folder, as a read-only folder would refuse it) keeps its bank
// in the library as in the file, and a box names it.
TEST_F(MetaDataFolders, TheDeleteActionLeavesAPresetWhoseFileCannotBeRewritten)
{
    const std::string a = preset("a.qxp", "Bank:\n'Pads'\n");
    const std::string b = preset("b.qxp", "Bank:\n'Pads'\n");
    // The entry inside matters: an empty folder could be removed like a file, and the rewrite
    // would then go ahead. With something in it the removal fails and the place stays taken.
    std::filesystem::create_directories(a + ".bkp/in the way");
    library();
    const std::string before = qxr_test::readFile(a);
    ASSERT_TRUE(folder("\\Bank\\Pads").performMenuAction("Remove Presets from Bank", {}));
    EXPECT_EQ(impl().presetField(kBankFieldCode, idOf(a)), "Pads");
    EXPECT_EQ(qxr_test::readFile(a), before);
    // One failure does not stop the others: b loses its bank although a, from the same folder,
    // could not be written.
    EXPECT_EQ(impl().presetField(kBankFieldCode, idOf(b)), "");
    EXPECT_EQ(shownChildren(folder("\\Bank")), (Strings{"Pads (1)", "[no Bank] (1)"}));
    // The box is searched for among all recorded lines and must be there exactly once, one box for
    // the whole action and not one for each preset.
    const auto lines = viewMan.takeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "box 'Bank not saved' '1 of 2 presets kept their Bank: 'a'.\nTheir files "
                         "could not be written, so they keep the one they had. A folder may be "
                         "read-only.'"),
              1)
        << testing::PrintToString(lines);
}

TEST_F(MetaDataFolders, TheCurrentPresetsAuthorFollowsAnAuthorChange)
{
    const std::string a = preset("a.qxp", "Author:\n'alice'\n");
    // The parameter is set up before the rename, so the engine has a text that the new author can
    // be written to.
    engine.addParameter("PCore", "MetaA", 64);
    library();
    // Makes the renamed preset the one that is loaded, which ties the change in the library to the
    // engine's own text. Without the update the engine would still carry "alice".
    list->currentPresetID = idOf(a);
    folder("\\Author\\alice").rename("Ann");
    EXPECT_EQ(engine.text("MetaA"), "Ann");
}

TEST_F(MetaDataFolders, WithoutAUsableDatabaseNothingIsCountedListedOrOffered)
{
    const std::string a = preset("a.qxp", "Author:\n'alice'\n");
    library();
    PresetFolder& alice = folder("\\Author\\alice");
    // Puts the library into a state in which its database may not be asked, while the folders
    // built earlier still exist.
    impl().setState(AM_Presets::Refreshing);
    folder("\\Author").onPresetsChanged();
    // Rebuilding the children from a database that gives no answer would drop them all, along with
    // any pointers held to them; so the notice changes nothing.
    EXPECT_EQ(&folder("\\Author\\alice"), &alice) << "the children stay as they are";
    EXPECT_EQ(alice.countPresets(), 0u);
    EXPECT_TRUE(alice.listPresets().empty());
    qxr_test::Drag drag;
    drag.presets({a});
    EXPECT_EQ(drag.answer(folder("\\Author\\[no Author]")), "Not Allowed||0|0");
    // A drop is refused here as well as in the answer above, so a drag that began before the state
    // changed cannot write.
    EXPECT_FALSE(drag.drop(alice));
    EXPECT_FALSE(alice.performMenuAction("Remove Author from Presets", {}));
    // Back to a usable state before the value is read; it shows that none of the refused actions
    // reached the preset.
    impl().setState(AM_Presets::Ready);
    EXPECT_EQ(author(a), "alice");
}

TEST_F(MetaDataFolders, IconsComeFromTheParentExceptForTheNoValueFolder)
{
    preset("a.qxp", "Author:\n'alice'\n");
    library();
    folder("\\Author\\alice").getIcon(viewMan, true);
    folder("\\Author\\[no Author]").getIcon(viewMan, true);
    folder("\\Bank").getIcon(viewMan, true);
    // Called with false, the folder gives no icon and asks for no graphic: four calls in this test
    // leave three lines. The value folder alice uses its parent's graphic and the no-value folder
    // has one of its own.
    EXPECT_EQ(folder("\\Bank").getIcon(viewMan, false), nullptr);
    EXPECT_EQ(viewMan.takeLines(), (Strings{"find graphic BrowserIcon-AuthorFolder",
                                            "find graphic BrowserIcon-UntaggedFolder",
                                            "find graphic BrowserIcon-BankFolder"}));
}

} // namespace

namespace
{

TEST(CategoryFolderPromises, ValueFoldersArePromisedUnderNamesFitForFiles)
{
    struct Case
    {
        const char* name;
        const char* folderName;
        const char* zipName;
    };
    // Characters unfit for file names become spaces one by one, so ":" and the space after it
    // leave two in "AC DC  Live". Spaces at the ends go, and a name with nothing left becomes
    // "folder". Of leading dots just the first is replaced: ".." gives "_.", and with the ending
    // "_..zip".
    const Case cases[] = {
        {"AC/DC: Live", "AC DC  Live", "AC DC  Live.zip"},
        {".hidden", "_hidden", "_hidden.zip"},
        {" \"*?\" ", "folder", "folder.zip"},
        {"..", "_.", "_..zip"},
        {"a\\b|c<d>e=f%g", "a b c d e f g", "a b c d e f g.zip"},
    };
    for (const Case& c : cases)
    {
        // The folder is built on its own, with no library or parent, since the promised name
        // depends on its own name alone.
        PresetMetaDataFolder folder(c.name, "p.author=?", c.name, "Change Author To %1",
                                    kAuthorFieldCode);
        std::vector<AM_Clipboard::Item> items;
        // Both calls append to the same list, so the folder's item comes first and the archive's
        // second. The count is checked before either is read.
        folder.addClipboardItems(items, nullptr, PresetFolder::kClipboardFolder);
        folder.addClipboardItems(items, nullptr, PresetFolder::kClipboardZip);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].type, AM_Clipboard::Type::Folders);
        EXPECT_TRUE(items[0].promised);
        EXPECT_EQ(items[0].getValue(AM_Clipboard::kDropName), c.folderName) << c.name;
        EXPECT_EQ(items[1].type, AM_Clipboard::Type::ZipArchive);
        EXPECT_EQ(items[1].getValue(AM_Clipboard::kDropName), c.zipName) << c.name;
    }
}

} // namespace
