// The copy and import engine on real folders: the one question and its
// texts, Cancel, Keep Both and Replace, moved presets that keep their rows
// and marks, copies that inherit the mark (and none of a preset deleted
// outside whose row is left, beside which a moved folder's presets are not
// listed again), a Replace the database refuses, a move that fails,
// numbered copies of names near the file system's longest, a folder too
// deep for its target, folders copied into their own subtree, moves from
// another file system, a disk that fills up half way, the current preset
// after a move, and the files a drop wrote itself.
#include "FileOpsRig.h"

#include "platform/AM_Environment.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/NamedPipe.h"
#include "support/OtherFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

using qxr_test::readFile;
namespace stdfs = std::filesystem;

namespace
{

// A preset larger than the disk has room for, in the tests of a full disk
// (the database stays far below it).
constexpr size_t kBig = 4 * 1024 * 1024;

class CopyEngine : public qxr_test::FileOpsTest
{
protected:
    void SetUp() override
    {
        FileOpsTest::SetUp();
        touch(local("Bass/Fat.qxp"), "fat");
        touch(local("Bass/Sub/Deep.qxp"), "deep");
        touch(local("Pads/Pad.qxp"), "pad");
        touch(user("Fat.qxp"), "user fat");
        touch(user("Bass/Other.qxp"), "other");
        touch(user("Pads/Mine.qxp"), "mine");
    }
    PresetFileFolder& userFolder() { return *fileFolder("\\User"); }
    void answer(int button) { dialogs.answerButton(button); }
    // The library's list over the database, or a list of the local folder
    // alone (kept in `plain`), for the cases that run both ways.
    ModulePresetList& listOf(bool withDatabase, std::unique_ptr<ModulePresetList>& plain)
    {
        if (withDatabase)
            return library();
        plain = makeFileSystemList(ModulePresetList::kModePatches, local());
        return *plain;
    }
};

TEST_F(CopyEngine, OneQuestionCoversEveryConflict)
{
    touch(local("Kit/a\\b/k.qxp"), "k");
    touch(user("a b/m.qxp"), "m");
    library();
    struct Case
    {
        std::vector<std::string> sources;
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {{local("Bass/Fat.qxp")},
         "Preset Fat.qxp already exists.",
         "Preset Fat.qxp already exists at " + user() + "."},
        {{local("Bass"), local("Pads")},
         "2 folders already exists.",
         "2 folders already exists at " + user() + "."},
        {{local("Bass"), local("Pads"), local("Bass/Fat.qxp")},
         "3 items already exists.",
         "3 items already exists at " + user() + "."},
        // A folder "a\\b" arrives as "a b": the question names the one there.
        {{local("Kit/a\\b")},
         "Folder a b already exists.",
         "Folder a b already exists at " + user() + "."},
    };
    for (const Case& c : cases)
    {
        answer(AM_Platform::kButtonCancel);
        std::vector<boost::filesystem::path> sources(c.sources.begin(), c.sources.end());
        EXPECT_FALSE(list->copyItemsTo(sources, userFolder()));
        const auto questions = dialogs.questions();
        ASSERT_FALSE(questions.empty());
        const AM_Platform::MessageQuestion& asked = questions.back().message;
        EXPECT_EQ(asked.title, c.title);
        EXPECT_EQ(asked.text, c.text + "\nWhat to do?");
        EXPECT_EQ(asked.labels, (std::vector<std::string>{"Replace", "Keep Both", "Cancel"}));
        EXPECT_EQ(asked.icon, AM_Platform::MessageIcon::None);
    }
    EXPECT_EQ(readFile(user("Fat.qxp")), "user fat") << "Cancel changes nothing";
    EXPECT_FALSE(stdfs::exists(user("Bass/Fat.qxp")));
    EXPECT_TRUE(list->copyItemsTo({local("Pads/Pad.qxp")}, userFolder())) << "no conflict";
    EXPECT_EQ(dialogs.questions().size(), std::size(cases)) << "and no question";
}

TEST_F(CopyEngine, KeepBothNumbersAndCopiesInheritTheMark)
{
    touch(local("Bass/Low 5.qxp"), "low");
    touch(user("Low 5.qxp"), "user low");
    library();
    db().setFavouriteMark(*idOf(local("Bass/Fat.qxp")), 0);
    answer(AM_Platform::kButtonNo); // "Keep Both"
    std::vector<boost::filesystem::path> results;
    ASSERT_TRUE(list->copyItemsTo({local("Bass/Fat.qxp"), local("Bass/Low 5.qxp"), local("Bass")},
                                  userFolder(), &results));
    EXPECT_EQ(readFile(user("Fat 2.qxp")), "fat");
    EXPECT_EQ(readFile(user("Low 6.qxp")), "low") << "the counter goes on";
    EXPECT_EQ(readFile(user("Bass 2/Sub/Deep.qxp")), "deep");
    EXPECT_EQ(readFile(user("Fat.qxp")), "user fat");
    EXPECT_EQ(results, (std::vector<boost::filesystem::path>{user("Fat 2.qxp"), user("Low 6.qxp"),
                                                             user("Bass 2")}));
    EXPECT_EQ(db().favouriteMark(*idOf(user("Fat 2.qxp"))), 0) << "the junk mark came along";
    EXPECT_EQ(db().favouriteMark(*idOf(user("Bass 2/Fat.qxp"))), 0) << "inside a folder too";
    EXPECT_TRUE(idOf(user("Bass 2/Sub/Deep.qxp")));
    EXPECT_NE(fileFolder("\\User\\Bass 2\\Sub"), nullptr);
    EXPECT_TRUE(idOf(local("Bass/Fat.qxp"))) << "the source stays";
}

// A numbered copy of a preset whose name fills the preset file text leaves
// room for its extension there, as the preset itself does.
TEST_F(CopyEngine, KeepBothNumbersALongNameWithinThePublishedLength)
{
    const std::string full(59, 'F'); // with ".qxp" and the terminator: 64 bytes
    touch(local("Bass/" + full + ".qxp"), "full");
    touch(user(full + ".qxp"), "user full");
    library();
    answer(AM_Platform::kButtonNo); // "Keep Both"
    std::vector<boost::filesystem::path> results;
    ASSERT_TRUE(list->copyItemsTo({local("Bass/" + full + ".qxp")}, userFolder(), &results));
    const std::string copy = std::string(58, 'F') + "2.qxp";
    EXPECT_EQ(results, std::vector<boost::filesystem::path>{user(copy)});
    EXPECT_EQ(readFile(user(copy)), "full");
    EXPECT_LT(copy.size(), list->maxNameLength);
}

// A numbered copy of a folder or preset whose name is near the longest the
// file system takes loses characters from its end for the counter, as a
// preset name within the published length does, instead of failing (or,
// with a database, throwing out of the drop).
TEST_F(CopyEngine, ANumberedCopyOfALongNameFitsTheFileSystem)
{
    const std::string folderName(254, 'F');
    const std::string stem(250, 'P');
    touch(local("Long/" + folderName + "/A.qxp"), "a");
    touch(local("Long/" + stem + ".qxp"), "p");
    for (const bool withDatabase : {true, false})
    {
        SCOPED_TRACE(withDatabase);
        std::unique_ptr<ModulePresetList> plain;
        ModulePresetList* target = &listOf(withDatabase, plain);
        auto* into = dynamic_cast<PresetFileFolder*>(folderAt(*target, "\\Local\\Long"));
        ASSERT_NE(into, nullptr);
        // Onto their own place: the copies are numbered.
        std::vector<boost::filesystem::path> results;
        ASSERT_TRUE(target->copyItemsTo(
            {local("Long/" + folderName), local("Long/" + stem + ".qxp")}, *into, &results));
        // The database's list keeps preset names within its published length.
        const std::string fileCopy = (withDatabase ? std::string(58, 'P') : stem) + "2.qxp";
        const std::string folderCopy = folderName + "2";
        EXPECT_EQ(results, (std::vector<boost::filesystem::path>{local("Long/" + folderCopy),
                                                                 local("Long/" + fileCopy)}));
        EXPECT_EQ(readFile(local("Long/" + folderCopy + "/A.qxp")), "a");
        EXPECT_EQ(readFile(local("Long/" + fileCopy)), "p");
        if (withDatabase)
        {
            EXPECT_TRUE(idOf(local("Long/" + folderCopy + "/A.qxp")));
        }
        EXPECT_TRUE(boxes().empty());
        stdfs::remove_all(local("Long/" + folderCopy));
        stdfs::remove(local("Long/" + fileCopy));
        list.reset();
    }
}

// A folder copied into a folder whose path is longer holds a folder that
// cannot be made there (its path passes the longest the system takes): the
// copy logs it and brings the presets that fit, never throws out of the
// drop.
TEST_F(CopyEngine, AFolderTooDeepForItsTargetBringsWhatFits)
{
    touch(local("Deep/Top.qxp"), "top");
    std::string deepest = local("Deep");
    while (deepest.size() < 4092)
        deepest += "/" + std::string(std::min<size_t>(200, 4092 - deepest.size()), 'd');
    ASSERT_LT(deepest.size(), 4096u);
    stdfs::create_directories(deepest);
    library();
    ASSERT_GE(user("Deep").size() + (deepest.size() - local("Deep").size()), 4096u);
    const qxr_test::LogCapture log;
    bool copied = false;
    EXPECT_NO_THROW(copied = list->copyItemsTo({local("Deep")}, userFolder()));
    EXPECT_TRUE(copied);
    EXPECT_EQ(readFile(user("Deep/Top.qxp")), "top");
    EXPECT_TRUE(idOf(user("Deep/Top.qxp")));
    EXPECT_TRUE(log.contains("ERROR: Can not create folder")) << log.text();
}

// A preset or folder whose name is the target's in the other Unicode form
// (decomposed against composed) meets that target: asked about, it replaces
// it or takes the next name beside it, never lands as a second entry the
// browser lists under the same name.
TEST_F(CopyEngine, ANameInTheOtherUnicodeFormMeetsItsTarget)
{
    const std::string composed = "\xC3\x89lan";    // Élan
    const std::string decomposed = "E\xCC\x81lan"; // Élan
    touch(local("Keys/" + decomposed + ".qxp"), "new");
    touch(local("Keys/" + decomposed + "/In.qxp"), "in");
    touch(user(composed + ".qxp"), "old");
    touch(user(composed + "/Old.qxp"), "old in");
    library();
    const std::vector<boost::filesystem::path> sources{local("Keys/" + decomposed + ".qxp"),
                                                       local("Keys/" + decomposed)};
    answer(AM_Platform::kButtonNo); // "Keep Both"
    std::vector<boost::filesystem::path> results;
    ASSERT_TRUE(list->copyItemsTo(sources, userFolder(), &results));
    ASSERT_EQ(dialogs.questions().size(), 1u) << "both are asked about";
    EXPECT_EQ(dialogs.questions()[0].message.title, "2 items already exists.");
    EXPECT_EQ(results, (std::vector<boost::filesystem::path>{user(composed + " 2.qxp"),
                                                             user(composed + " 2")}));
    EXPECT_EQ(readFile(user(composed + " 2.qxp")), "new");
    EXPECT_EQ(readFile(user(composed + " 2/In.qxp")), "in");

    answer(AM_Platform::kButtonYes); // "Replace"
    ASSERT_TRUE(list->copyItemsTo(sources, userFolder(), &results));
    EXPECT_EQ(readFile(user(composed + ".qxp")), "new");
    EXPECT_EQ(readFile(user(composed + "/In.qxp")), "in");
    EXPECT_FALSE(stdfs::exists(user(composed + "/Old.qxp")));
    EXPECT_FALSE(stdfs::exists(user(decomposed + ".qxp")));
    EXPECT_FALSE(stdfs::exists(user(decomposed)));
}

TEST_F(CopyEngine, DroppedOntoItsOwnPlaceACopyIsNumberedAndAMoveDoesNothing)
{
    library();
    ASSERT_TRUE(list->copyItemsTo({local("Pads/Pad.qxp")}, *fileFolder("\\Local\\Pads")));
    EXPECT_EQ(readFile(local("Pads/Pad 2.qxp")), "pad");
    EXPECT_FALSE(list->moveItemsTo({local("Pads/Pad.qxp")}, *fileFolder("\\Local\\Pads")));
    EXPECT_TRUE(dialogs.questions().empty());
    EXPECT_EQ(qxr_test::folderEntries(local("Pads")),
              (std::vector<std::string>{"Pad 2.qxp", "Pad.qxp"}));
}

TEST_F(CopyEngine, ReplaceTrashesTheTargetAndMovedPresetsKeepTheirRows)
{
    library();
    const auto fat = idOf(local("Bass/Fat.qxp"));
    const auto deep = idOf(local("Bass/Sub/Deep.qxp"));
    db().setFavouriteMark(*fat, 3);
    answer(AM_Platform::kButtonYes); // "Replace"
    ASSERT_TRUE(list->moveItemsTo({local("Bass/Fat.qxp"), local("Bass/Sub")}, userFolder()));
    EXPECT_EQ(readFile(user("Fat.qxp")), "fat");
    EXPECT_EQ(trashed(), (std::vector<std::string>{"Fat.qxp"}));
    EXPECT_EQ(readFile(trashHome.file("Trash/files/Fat.qxp")), "user fat");
    EXPECT_EQ(idOf(user("Fat.qxp")), fat) << "the row moved with the file";
    EXPECT_EQ(db().favouriteMark(*fat), 3);
    EXPECT_EQ(idOf(user("Sub/Deep.qxp")), deep) << "a cached folder's rows move too";
    EXPECT_FALSE(idOf(local("Bass/Fat.qxp")));
    EXPECT_EQ(list->selectedFolderPath, "\\User\\Sub") << "the moved folder is selected";
}

TEST_F(CopyEngine, KeepBothOnAMoveRenamesTheMovedRow)
{
    library();
    const auto fat = idOf(local("Bass/Fat.qxp"));
    answer(AM_Platform::kButtonNo);
    ASSERT_TRUE(list->moveItemsTo({local("Bass/Fat.qxp")}, userFolder()));
    EXPECT_EQ(idOf(user("Fat 2.qxp")), fat);
    EXPECT_EQ(db().presetEntry(*fat)->name, "Fat 2");
    EXPECT_EQ(readFile(user("Fat.qxp")), "user fat");
}

// Without a ready database the existing target cannot leave the database:
// it must stay, and the item must not be moved over it.
TEST_F(CopyEngine, AReplaceTheDatabaseRefusesLeavesTheTargetAndSkipsTheItem)
{
    library();
    db().setState(AM_Presets::Refreshing);
    answer(AM_Platform::kButtonYes);
    EXPECT_FALSE(list->moveItemsTo({local("Bass/Fat.qxp")}, userFolder()));
    EXPECT_EQ(readFile(user("Fat.qxp")), "user fat");
    EXPECT_EQ(readFile(local("Bass/Fat.qxp")), "fat");
    EXPECT_TRUE(trashed().empty());
}

TEST_F(CopyEngine, AFailedMoveLeavesTheRowsWhereTheFileIs)
{
    library();
    const auto pad = idOf(local("Pads/Pad.qxp"));
    // "Replace" while no trash can be made: the target stays, and the item
    // is left out rather than moved over it.
    ASSERT_TRUE(qxr_test::writeFile(trashHome.file("plain"), ""));
    AM_setEnvironment("XDG_DATA_HOME", trashHome.file("plain").c_str());
    touch(user("Pad.qxp"), "user pad");
    answer(AM_Platform::kButtonYes);
    EXPECT_FALSE(list->moveItemsTo({local("Pads/Pad.qxp")}, userFolder()));
    EXPECT_EQ(idOf(local("Pads/Pad.qxp")), pad);
    EXPECT_EQ(readFile(user("Pad.qxp")), "user pad");
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("box 'Replace Error' 'Can not replace 'Pad.qxp'.", 0), 0u) << shown[0];

    // A move the file system refuses: into a folder below itself.
    EXPECT_FALSE(list->moveItemsTo({local("Bass")}, *fileFolder("\\Local\\Bass\\Sub")));
    EXPECT_TRUE(idOf(local("Bass/Fat.qxp"))) << "rows only follow a move that happened";
    EXPECT_TRUE(stdfs::exists(local("Bass/Fat.qxp")));
}

TEST_F(CopyEngine, AFolderCopiedIntoItsOwnSubtreeHoldsOnlyWhatWasThere)
{
    for (bool withDatabase : {true, false})
    {
        SCOPED_TRACE(withDatabase);
        std::unique_ptr<ModulePresetList> plain;
        ModulePresetList* target = &listOf(withDatabase, plain);
        auto* sub = dynamic_cast<PresetFileFolder*>(folderAt(*target, "\\Local\\Bass\\Sub"));
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(target->copyItemsTo({local("Bass")}, *sub));
        EXPECT_EQ(readFile(local("Bass/Sub/Bass/Sub/Deep.qxp")), "deep");
        EXPECT_FALSE(stdfs::exists(local("Bass/Sub/Bass/Sub/Bass"))) << "no copy of the copy";
        stdfs::remove_all(local("Bass/Sub/Bass"));
        list.reset();
    }
}

// Folders named "a\\b" in a file manager, which the library leaves out,
// inside a folder copied (with or without a database) or moved within the
// library arrive as "a b", their presets listed at once; a name already
// taken keeps the folder as it was, nothing of either lost.
TEST_F(CopyEngine, InnerFoldersNamedWithABackslashArriveWithABlank)
{
    touch(local("Kit/a\\b/k.qxp"), "k");
    touch(local("Kit/a\\b/c\\d/s.qxp"), "s");
    touch(local("Kit/x\\y/t.qxp"), "x\\y");
    touch(local("Kit/x y/t.qxp"), "x y");
    const auto arrived = [&](const std::string& into, ModulePresetList& target, bool withDatabase)
    {
        const std::string kit = local(into + "/Kit");
        EXPECT_EQ(readFile(kit + "/a b/k.qxp"), "k");
        EXPECT_EQ(readFile(kit + "/a b/c d/s.qxp"), "s");
        EXPECT_EQ(readFile(kit + "/x\\y/t.qxp"), "x\\y") << "kept: its new name is taken";
        EXPECT_EQ(readFile(kit + "/x y/t.qxp"), "x y");
        EXPECT_FALSE(stdfs::exists(kit + "/a\\b"));
        if (withDatabase)
        {
            EXPECT_TRUE(idOf(kit + "/a b/k.qxp"));
            EXPECT_TRUE(idOf(kit + "/a b/c d/s.qxp"));
        }
        settle(target);
        EXPECT_NE(folderAt(target, "\\Local\\" + into + "\\Kit\\a b\\c d"), nullptr);
    };
    for (bool withDatabase : {true, false})
    {
        SCOPED_TRACE(withDatabase);
        std::unique_ptr<ModulePresetList> plain;
        ModulePresetList* target = &listOf(withDatabase, plain);
        auto* pads = dynamic_cast<PresetFileFolder*>(folderAt(*target, "\\Local\\Pads"));
        ASSERT_NE(pads, nullptr);
        ASSERT_TRUE(target->copyItemsTo({local("Kit")}, *pads));
        arrived("Pads", *target, withDatabase);
        EXPECT_EQ(readFile(local("Kit/a\\b/k.qxp")), "k") << "the source stays whole";
        stdfs::remove_all(local("Pads/Kit"));
        list.reset();
    }
    library();
    ASSERT_TRUE(list->moveItemsTo({local("Kit")}, *fileFolder("\\Local\\Bass")));
    arrived("Bass", *list, true);
    EXPECT_FALSE(stdfs::exists(local("Kit")));
}

TEST_F(CopyEngine, PresetsMovedInFromAnotherFileSystemAreScannedIn)
{
    const std::string other = qxr_test::otherFileSystemFolder(root.path());
    if (other.empty())
        GTEST_SKIP() << "no second writable file system";
    touch(other + "/Outside.qxp", "outside");
    touch(other + "/Pack/Inside.qxp", "inside");
    library();
    ASSERT_TRUE(list->moveItemsTo({other + "/Outside.qxp", other + "/Pack/"}, userFolder()));
    EXPECT_EQ(readFile(user("Outside.qxp")), "outside");
    EXPECT_EQ(readFile(user("Pack/Inside.qxp")), "inside");
    EXPECT_FALSE(stdfs::exists(other + "/Outside.qxp"));
    EXPECT_FALSE(stdfs::exists(other + "/Pack"));
    EXPECT_TRUE(idOf(user("Outside.qxp")));
    EXPECT_TRUE(idOf(user("Pack/Inside.qxp")));
    EXPECT_NE(fileFolder("\\User\\Pack"), nullptr);
    stdfs::remove_all(other);
}

// A preset and a folder moved out of the library in the file manager, while
// the browser still lists them, and moved back in through the browser: each
// preset keeps its one row, its ID and its mark.
TEST_F(CopyEngine, PresetsMovedOutInTheFileManagerAndBackKeepTheirRows)
{
    library();
    const auto pad = idOf(local("Pads/Pad.qxp"));
    const auto deep = idOf(local("Bass/Sub/Deep.qxp"));
    ASSERT_TRUE(pad && deep);
    db().setFavouriteMark(*pad, 3);
    const std::string outside = dataFolder + "/Outside";
    stdfs::create_directories(outside);
    stdfs::rename(local("Pads/Pad.qxp"), outside + "/Pad.qxp");
    stdfs::rename(local("Bass/Sub"), outside + "/Sub");
    ASSERT_TRUE(list->moveItemsTo({outside + "/Pad.qxp"}, *fileFolder("\\Local\\Pads")));
    ASSERT_TRUE(list->moveItemsTo({outside + "/Sub/"}, *fileFolder("\\Local\\Bass")));
    EXPECT_EQ(db().findPresetIDByName("Pad", ".qxp"), std::vector<int64_t>{*pad});
    EXPECT_EQ(db().favouriteMark(*pad), 3);
    EXPECT_EQ(db().findPresetIDByName("Deep", ".qxp"), std::vector<int64_t>{*deep});
}

// A preset deleted in the file manager is still listed until a rescan; a
// preset of that name moved into its folder through the browser is then
// the file there, and listed once.
TEST_F(CopyEngine, AMoveOntoAPresetDeletedOutsideListsTheMovedPresetOnce)
{
    library();
    const auto fat = idOf(local("Bass/Fat.qxp"));
    ASSERT_TRUE(fat && idOf(user("Fat.qxp")));
    stdfs::remove(user("Fat.qxp"));
    ASSERT_TRUE(list->moveItemsTo({local("Bass/Fat.qxp")}, userFolder()));
    EXPECT_EQ(readFile(user("Fat.qxp")), "fat");
    EXPECT_EQ(db().findPresetIDByName("Fat", ".qxp"), std::vector<int64_t>{*fat});
}

// A library folder moved onto a folder deleted in a file manager (whose
// rows are left until the next scan) brings its rows along: each preset is
// listed once, with its own mark, never beside the deleted one's row.
TEST_F(CopyEngine, AFolderMovedOntoAFolderDeletedOutsideListsEachPresetOnce)
{
    touch(user("Kit/K.qxp"), "old k");
    touch(local("Kit/K.qxp"), "k");
    library();
    const auto k = idOf(local("Kit/K.qxp"));
    db().setFavouriteMark(*idOf(user("Kit/K.qxp")), 0);
    db().setFavouriteMark(*k, 2);
    stdfs::remove_all(user("Kit"));
    ASSERT_TRUE(list->moveItemsTo({local("Kit")}, userFolder()));
    EXPECT_EQ(readFile(user("Kit/K.qxp")), "k");
    EXPECT_EQ(db().findPresetIDByName("K", ".qxp"), std::vector<int64_t>{*k});
    EXPECT_EQ(db().favouriteMark(*k), 2);
    EXPECT_EQ(qxr_test::rowsOf(db().connection(), "SELECT COUNT(*) FROM tagMap WHERE tagID=0"),
              "0;")
        << "no junk row of the deleted preset";
}

// Presets deleted in a file manager keep their rows until the next scan: a
// copy that arrives at such a path, alone or inside a folder, is a new
// preset with its own source's mark (here none), never the junk or
// favourite mark of the one that was deleted, and its folder lists it.
TEST_F(CopyEngine, ACopyOntoAPresetDeletedOutsideTakesNoneOfItsMarks)
{
    touch(user("Kit/Fat.qxp"), "user kit fat");
    touch(local("Kit/Fat.qxp"), "kit fat");
    touch(local("Kit/mine.qxp"), "kit mine");
    library();
    db().setFavouriteMark(*idOf(user("Fat.qxp")), 0);
    db().setFavouriteMark(*idOf(user("Kit/Fat.qxp")), 0);
    const auto mine = idOf(user("Pads/Mine.qxp"));
    db().setFavouriteMark(*mine, 2);
    stdfs::remove(user("Fat.qxp"));
    stdfs::remove_all(user("Kit"));
    // A name in another case is another preset, which keeps its row.
    ASSERT_TRUE(list->copyItemsTo({local("Kit/mine.qxp")}, *fileFolder("\\User\\Pads")));
    EXPECT_EQ(idOf(user("Pads/Mine.qxp")), mine);
    EXPECT_EQ(db().favouriteMark(*mine), 2);
    EXPECT_NE(idOf(user("Pads/mine.qxp")), mine);
    ASSERT_TRUE(list->copyItemsTo({local("Bass/Fat.qxp"), local("Kit")}, userFolder()));
    EXPECT_EQ(readFile(user("Fat.qxp")), "fat");
    EXPECT_EQ(readFile(user("Kit/Fat.qxp")), "kit fat");
    EXPECT_EQ(db().favouriteMark(*idOf(user("Fat.qxp"))), std::nullopt);
    EXPECT_EQ(db().favouriteMark(*idOf(user("Kit/Fat.qxp"))), std::nullopt);
    EXPECT_EQ(db().findPresetIDByName("Fat", ".qxp").size(), 4u)
        << "Bass, Kit and the two copies, no row of a deleted file";
    EXPECT_EQ(db().favouriteMark(*mine), 2);
    EXPECT_NE(item("\\User", "Fat.qxp"), nullptr) << "listed, not hidden as junk";
    EXPECT_NE(item("\\User\\Kit", "Fat.qxp"), nullptr);
}

// The disk of the library fills up while a folder comes over from another
// file system: the folder stays whole where it was, no half of it is left
// in the library, on disk or in the database, and the user is told.
TEST_F(CopyEngine, AMoveFromAnotherFileSystemThatStopsHalfWayLeavesNoHalfFolder)
{
    const std::string other = qxr_test::otherFileSystemFolder(root.path());
    if (other.empty())
        GTEST_SKIP() << "no second writable file system";
    touch(other + "/Pack/Small.qxp", "small");
    touch(other + "/Pack/Sub/Big.qxp", std::string(kBig, 'x'));
    library();
    {
        const qxr_test::FileSizeLimit full(kBig / 2);
        EXPECT_FALSE(list->moveItemsTo({other + "/Pack"}, userFolder()));
    }
    EXPECT_FALSE(stdfs::exists(user("Pack")));
    EXPECT_FALSE(idOf(user("Pack/Small.qxp")));
    EXPECT_EQ(fileFolder("\\User\\Pack"), nullptr);
    EXPECT_EQ(readFile(other + "/Pack/Small.qxp"), "small");
    EXPECT_EQ(readFile(other + "/Pack/Sub/Big.qxp").size(), kBig);
    EXPECT_EQ(boxes(), std::vector<std::string>{"box 'Move Error' '1 of 1 item could not be moved "
                                                "to '" +
                                                user() + "'.'"});
    stdfs::remove_all(other);
}

// A folder copy that fills the disk keeps the presets that were copied
// whole, with their rows, and tells how many did not make it.
TEST_F(CopyEngine, ACopyThatFillsTheDiskTellsWhatIsMissing)
{
    touch(local("Kit/Kick.qxp"), "kick");
    touch(local("Kit/Sub/Big.qxp"), std::string(kBig, 'x'));
    library();
    {
        const qxr_test::FileSizeLimit full(kBig / 2);
        EXPECT_TRUE(list->copyItemsTo({local("Kit")}, userFolder()));
    }
    EXPECT_EQ(readFile(user("Kit/Kick.qxp")), "kick");
    EXPECT_TRUE(idOf(user("Kit/Kick.qxp")));
    EXPECT_FALSE(stdfs::exists(user("Kit/Sub/Big.qxp")));
    EXPECT_FALSE(idOf(user("Kit/Sub/Big.qxp")));
    EXPECT_EQ(boxes(), std::vector<std::string>{"box 'Copy Error' '1 of 2 files could not be "
                                                "copied to '" +
                                                user() + "'.'"});
}

// A folder copied while it holds named pipes and a link to a folder (which
// hold no preset to copy) arrives without them, and the user is told in one
// box what the copy is missing, as a folder zipped for a drag does. Without
// a database the tree copy keeps links as links and leaves out the pipes.
TEST_F(CopyEngine, AFolderCopyTellsWhatItLeftOut)
{
    touch(local("Kit/Kick.qxp"), "kick");
    touch(local("Kit/Sub/Snare.qxp"), "snare");
    ASSERT_TRUE(qxr_test::makeNamedPipe(local("Kit/Pipe.qxp")));
    ASSERT_TRUE(qxr_test::makeNamedPipe(local("Kit/Sub/Pipe.qxp")));
    stdfs::create_directory_symlink(local("Pads"), local("Kit/Pads Link"));
    const std::string two = "not a regular file: 2";
    for (bool withDatabase : {true, false})
    {
        SCOPED_TRACE(withDatabase);
        std::unique_ptr<ModulePresetList> plain;
        ModulePresetList* target = &listOf(withDatabase, plain);
        auto* pads = dynamic_cast<PresetFileFolder*>(folderAt(*target, "\\Local\\Pads"));
        ASSERT_NE(pads, nullptr);
        viewMan.takeLines();
        ASSERT_TRUE(target->copyItemsTo({local("Kit")}, *pads));
        EXPECT_EQ(readFile(local("Pads/Kit/Kick.qxp")), "kick");
        EXPECT_EQ(readFile(local("Pads/Kit/Sub/Snare.qxp")), "snare");
        EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(local("Pads/Kit/Pipe.qxp"))));
        EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(local("Pads/Kit/Sub/Pipe.qxp"))));
        EXPECT_EQ(boxes(),
                  std::vector<std::string>{
                      withDatabase ? "box 'Files Left Out' '3 files of the folder were left out "
                                     "of the copy:\n" +
                                         two + "\nsymbolic link: 1'"
                                   : "box 'Files Left Out' '2 files of the folder were left out "
                                     "of the copy:\n" +
                                         two + "'"});
        stdfs::remove_all(local("Pads/Kit"));
        list.reset();
    }
    library();
    ASSERT_TRUE(list->copyItemsTo({local("Bass/Sub")}, userFolder()));
    EXPECT_EQ(readFile(user("Sub/Deep.qxp")), "deep");
    EXPECT_TRUE(boxes().empty()) << "a folder copied whole says nothing";
}

// A path dropped twice is one item: nothing is copied twice, and no second
// move of what moved already is reported as a failure. A preset dropped
// together with a folder that holds it moves inside that folder.
TEST_F(CopyEngine, APathDroppedTwiceOrWithItsFolderIsTakenOnce)
{
    library();
    const auto fat = idOf(local("Bass/Fat.qxp"));
    EXPECT_TRUE(list->copyItemsTo({local("Pads/Pad.qxp"), local("Pads//Pad.qxp")}, userFolder()));
    EXPECT_EQ(readFile(user("Pad.qxp")), "pad");
    EXPECT_TRUE(list->copyItemsTo({local("Pads/Pad.qxp"), local("Pads/Pad.qxp")},
                                  *fileFolder("\\Local\\Pads")));
    EXPECT_TRUE(stdfs::exists(local("Pads/Pad 2.qxp")));
    EXPECT_FALSE(stdfs::exists(local("Pads/Pad 3.qxp"))) << "one duplicate was asked for";
    EXPECT_TRUE(
        list->moveItemsTo({local("Pads/Pad 2.qxp"), local("Pads/Pad 2.qxp")}, userFolder()));
    EXPECT_TRUE(stdfs::exists(user("Pad 2.qxp")));
    EXPECT_TRUE(
        list->moveItemsTo({local("Bass/"), local("Bass/Fat.qxp")}, *fileFolder("\\Local\\Pads")));
    EXPECT_EQ(readFile(local("Pads/Bass/Fat.qxp")), "fat");
    EXPECT_FALSE(stdfs::exists(local("Pads/Fat.qxp")));
    EXPECT_EQ(idOf(local("Pads/Bass/Fat.qxp")), fat);
    EXPECT_TRUE(questionLines().empty());
    EXPECT_TRUE(boxes().empty());
}

// Presets of one name from two folders (marked together in a favourites or
// search folder) dropped onto a third: each arrives, the later one beside
// the earlier under a free name, whatever the answer about what was there.
TEST_F(CopyEngine, PresetsOfOneNameFromTwoFoldersBothArrive)
{
    touch(local("Pads/Fat.qxp"), "pad fat");
    library();
    const auto bassFat = idOf(local("Bass/Fat.qxp"));
    const auto padFat = idOf(local("Pads/Fat.qxp"));
    const std::vector<boost::filesystem::path> both{local("Bass/Fat.qxp"), local("Pads/Fat.qxp")};
    ASSERT_TRUE(list->copyItemsTo(both, *fileFolder("\\User\\Pads")));
    EXPECT_TRUE(questionLines().empty()) << "nothing was there to ask about";
    EXPECT_EQ(readFile(user("Pads/Fat.qxp")), "fat");
    EXPECT_EQ(readFile(user("Pads/Fat 2.qxp")), "pad fat");
    EXPECT_TRUE(idOf(user("Pads/Fat 2.qxp")));

    answer(AM_Platform::kButtonYes); // "Replace" the user's Fat.qxp
    ASSERT_TRUE(list->moveItemsTo(both, userFolder()));
    EXPECT_EQ(readFile(user("Fat.qxp")), "fat");
    EXPECT_EQ(readFile(user("Fat 2.qxp")), "pad fat") << "the first one moved is not replaced";
    EXPECT_EQ(trashed(), (std::vector<std::string>{"Fat.qxp"}));
    EXPECT_EQ(idOf(user("Fat.qxp")), bassFat);
    EXPECT_EQ(idOf(user("Fat 2.qxp")), padFat) << "the row moved and took the new name";
    EXPECT_FALSE(stdfs::exists(local("Pads/Fat.qxp")));
    EXPECT_TRUE(boxes().empty());
}

// The preset that plays stays the current one where it went, so that
// stepping on goes on from it.
TEST_F(CopyEngine, TheCurrentPresetFollowsAMove)
{
    library();
    const auto current = [&] { return list->currentPresetFolder + "|" + list->currentName; };
    ASSERT_TRUE(list->loadPreset(*item("\\Local\\Pads", "Pad.qxp")));
    ASSERT_TRUE(list->moveItemsTo({local("Pads")}, *fileFolder("\\Local\\Bass")));
    EXPECT_EQ(current(), "\\Local\\Bass\\Pads|Pad") << "a folder that holds it";
    EXPECT_EQ(engine.text("PFold"), "\\Local\\Bass\\Pads") << "the song names it there";
    EXPECT_NE(list->selectNextPreset(), -1) << "the next step starts from the moved preset";

    ASSERT_TRUE(list->loadPreset(*item("\\Local\\Bass", "Fat.qxp")));
    answer(AM_Platform::kButtonNo); // "Keep Both": the user's Fat.qxp is there
    ASSERT_TRUE(list->moveItemsTo({local("Bass/Fat.qxp")}, userFolder()));
    EXPECT_EQ(current(), "\\User|Fat 2") << "the file itself, under its new name";
    EXPECT_EQ(engine.text("PFold"), "\\User");
}

TEST_F(CopyEngine, ReceivedFilesAreScannedWithTheMarkOfTheirSource)
{
    library();
    db().setFavouriteMark(*idOf(local("Pads/Pad.qxp")), 1);
    const auto fat = idOf(user("Fat.qxp"));
    stdfs::copy_file(local("Pads/Pad.qxp"), user("Received.qxp"));
    touch(user("._Received.qxp"));
    touch(user("notes.txt"));
    list->registerReceivedFiles(
        {user("Received.qxp"), user("._Received.qxp"), user("notes.txt"), user("Fat.qxp")},
        {boost::filesystem::path(local("Pads/Pad.qxp")), std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(db().favouriteMark(*idOf(user("Received.qxp"))), 1);
    EXPECT_FALSE(idOf(user("._Received.qxp")));
    EXPECT_EQ(idOf(user("Fat.qxp")), fat) << "a known file is read again under its ID";

    touch(user("Pads/Placed.qxp"));
    EXPECT_TRUE(list->addFilesInPlace({user("Pads")}));
    EXPECT_TRUE(idOf(user("Pads/Placed.qxp")));
    db().setState(AM_Presets::Scanning);
    EXPECT_FALSE(list->addFilesInPlace({user("Pads")}));
}

} // namespace
