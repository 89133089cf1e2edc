// Author and bank editing through a real database and real files: renaming
// and merging a value everywhere with its question, giving a value to
// dropped files and folders, the header rewrites of list items and paths,
// and consolidating a subtree of the library.
#include "LockIntruder.h"
#include "TaggedLibraryRig.h"

#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetMetaDataFolders.h"

#include <gtest/gtest.h>

namespace stdfs = std::filesystem;

namespace
{

using qxr_test::header;
using qxr_test::kBody;

class MetaEdits : public qxr_test::TaggedLibrary
{
protected:
    std::string field(int32_t code, const char* preset)
    {
        return impl().presetField(code, id(preset));
    }
    // The one question asked: title, text and the buttons' labels.
    std::string question()
    {
        const auto asked = dialogs().questions();
        if (asked.size() != 1)
            return "asked " + std::to_string(asked.size());
        std::string labels;
        for (const std::string& label : asked[0].message.labels)
            labels += "[" + label + "]";
        return asked[0].message.title + "|" + asked[0].message.text + "|" + labels;
    }
};

TEST_F(MetaEdits, RenamingAValueReachesEveryPresetAndFileThatCarriedIt)
{
    // A junk preset outside the current folder, and a file that is not
    // native, both with the old value.
    impl().setFavouriteMark(id("Pads/Pad.qxp"), 0);
    impl().setPresetField(id("Pads/Pad.qxp"), kAuthorFieldCode, "Bob");
    impl().setPresetField(id("Pads/Pad.fxp"), kAuthorFieldCode, "Bob");
    list->currentFolderPath = "\\Local\\Bass";
    list->currentPresetFolder = "\\Author\\Bob";
    list->currentPresetID = id("Bass/Fat.qxp");
    const std::string fxp = file("Pads/Pad.fxp");
    const auto other = makeLibraryList("Second");
    viewMan.takeLines();

    EXPECT_TRUE(list->mergeMetaData(kAuthorFieldCode, "Bob", "Robert"));
    EXPECT_TRUE(dialogs().questions().empty()) << "nobody carried the new value";
    for (const char* preset :
         {"Bass/Fat.qxp", "Bass/Deep.qxp", "Bass/Sub/Low.qxp", "Pads/Pad.qxp", "Pads/Pad.fxp"})
        EXPECT_EQ(field(kAuthorFieldCode, preset), "Robert") << preset;
    EXPECT_EQ(file("Bass/Fat.qxp"), header("Robert", "Factory") + kBody);
    EXPECT_EQ(file("Pads/Pad.qxp"), header("Robert") + kBody) << "outside the folder, junk";
    EXPECT_EQ(file("Pads/Pad.fxp"), fxp);
    EXPECT_EQ(file("Bass/._Ghost.qxp"), header("Bob") + kBody);
    EXPECT_EQ(list->currentPresetFolder, "\\Author\\Robert");
    EXPECT_EQ(list->currentFolderPath, "\\Local\\Bass");
    EXPECT_EQ(meta(ModulePresetList::kMetaBank), "Factory");
    EXPECT_GE(count("msg 71 0 Second"), 1u) << "every list heard of the change";
    EXPECT_FALSE(log.contains("Error")) << log.text();
}

TEST_F(MetaEdits, MergingIntoAnExistingValueAsksFirst)
{
    struct Case
    {
        const char* what;
        int answer;
        bool merged;
    };
    // The box's first button carries "Cancel", its second "Merge"; a box
    // that ends without a button answers "Cancel".
    const Case cases[] = {{"Cancel", AM_Platform::kButtonOk, false},
                          {"closed", AM_Platform::kButtonNone, false},
                          {"Merge", AM_Platform::kButtonCancel, true}};
    for (const Case& c : cases)
    {
        resetDialogs();
        dialogs().answerButton(c.answer);
        EXPECT_EQ(list->mergeMetaData(kAuthorFieldCode, "Ann", "Bob"), c.merged) << c.what;
        EXPECT_EQ(question(), "Same Author|There is already a Author named 'Bob'.\nWhat to "
                              "do?|[Cancel][Merge]")
            << c.what;
        EXPECT_EQ(field(kAuthorFieldCode, "Pads/Pad.qxp"), c.merged ? "Bob" : "Ann") << c.what;
        EXPECT_EQ(file("Pads/Pad.qxp"), header(c.merged ? "Bob" : "Ann") + kBody) << c.what;
    }
}

// Only the value folder takes the new name: a disk folder that happens to
// be named like the value stays where the browser and the current preset
// are.
TEST_F(MetaEdits, ABankRenameLeavesADiskFolderOfTheSameName)
{
    list->getRoot()->addChild(std::make_unique<PresetBankParentFolder>());
    ASSERT_TRUE(list->assignMetaData(kBankFieldCode, {local("Bass/Deep.qxp")}, "Bass", true));
    list->currentFolderPath = "\\Local\\Bass";
    list->currentPresetFolder = "\\Local\\Bass";
    list->selectedFolderPath = "\\Bank\\Bass";
    // The engine, which keeps them with the song, names the same folders.
    engine.find("PCore", "PFold")->text = "\\Bank\\Bass";
    engine.find("PCore", "DFold")->text = "\\Local\\Bass";
    ASSERT_NE(folderAt(*list, "\\Bank\\Bass"), nullptr);
    EXPECT_TRUE(list->mergeMetaData(kBankFieldCode, "Bass", "Low End"));
    EXPECT_EQ(field(kBankFieldCode, "Bass/Deep.qxp"), "Low End");
    EXPECT_EQ(list->currentFolderPath, "\\Local\\Bass");
    EXPECT_EQ(list->currentPresetFolder, "\\Local\\Bass");
    EXPECT_EQ(list->selectedFolderPath, "\\Bank\\Low End");
    EXPECT_EQ(engine.text("PFold"), "\\Bank\\Low End");
    EXPECT_EQ(engine.text("DFold"), "\\Local\\Bass");
}

TEST_F(MetaEdits, AValueGoesToEveryNativePresetBelowTheDroppedPaths)
{
    impl().setPresetField(id("Pads/Pad.fxp"), kBankFieldCode, "Old");
    const std::string fxp = file("Pads/Pad.fxp");
    touch(local("Bass/Unknown.qxp"), header("Nobody") + kBody);
    list->currentPresetID = id("Bass/Deep.qxp");
    EXPECT_TRUE(list->assignMetaData(kBankFieldCode, {local("Bass"), local("Pads/Pad.fxp")},
                                     "Deep Bank", true));
    EXPECT_TRUE(dialogs().questions().empty());
    for (const char* preset : {"Bass/Fat.qxp", "Bass/Deep.qxp", "Bass/Sub/Low.qxp"})
        EXPECT_EQ(field(kBankFieldCode, preset), "Deep Bank") << preset;
    EXPECT_EQ(file("Bass/Sub/Low.qxp"), header("Bob", "Deep Bank") + kBody) << "at any depth";
    EXPECT_EQ(field(kBankFieldCode, "Pads/Pad.fxp"), "Old") << "only native presets";
    EXPECT_EQ(file("Pads/Pad.fxp"), fxp);
    EXPECT_EQ(file("Bass/Unknown.qxp"), header("Nobody") + kBody) << "unknown to the database";
    EXPECT_EQ(file("Bass/._Ghost.qxp"), header("Bob") + kBody);
    EXPECT_EQ(meta(ModulePresetList::kMetaBank), "Deep Bank");
    EXPECT_EQ(field(kBankFieldCode, "Pads/Pad.qxp"), "");
}

TEST_F(MetaEdits, GivingAnExistingValueAsksUnlessTold)
{
    dialogs().answerButton(AM_Platform::kButtonOk);
    EXPECT_FALSE(list->assignMetaData(kAuthorFieldCode, {local("Pads/Pad.qxp")}, "Bob", false));
    EXPECT_EQ(
        question(),
        "Author Already Exists|A Author named 'Bob' already exists.\nWhat to do?|[Cancel][Add]");
    EXPECT_EQ(field(kAuthorFieldCode, "Pads/Pad.qxp"), "Ann");
    resetDialogs();
    dialogs().answerButton(AM_Platform::kButtonCancel);
    EXPECT_TRUE(list->assignMetaData(kAuthorFieldCode, {local("Pads/Pad.qxp")}, "Bob", false));
    EXPECT_EQ(file("Pads/Pad.qxp"), header("Bob") + kBody);
    resetDialogs();
    EXPECT_TRUE(list->assignMetaData(kAuthorFieldCode, {local("Pads/Pad.qxp")}, "O'Brien", false));
    EXPECT_TRUE(dialogs().questions().empty()) << "a new value needs no question";
    EXPECT_EQ(file("Pads/Pad.qxp"), "/*@Meta\n\nAuthor:\n'O\\'Brien'\n\n*/\n" + kBody);
}

// A preset saved by a text editor that puts a byte-order mark in front:
// the scan reads its block, and a new author replaces that block, keeping
// what it held.
TEST_F(MetaEdits, APresetWithAByteOrderMarkKeepsItsTextsAndTags)
{
    const std::string block = "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'Zo\xC3\xAB'\n\n"
                              "Description:\n'Two saws.'\n\nCategories:\n'Bass:Sub Bass'\n\n*/\n";
    touch(local("Pads/Marked.qxp"), "\xEF\xBB\xBF" + block + kBody);
    ASSERT_TRUE(impl().scanFileInRoot(local("Pads/Marked.qxp"), std::nullopt));
    EXPECT_EQ(field(kAuthorFieldCode, "Pads/Marked.qxp"), "Zo\xC3\xAB");
    EXPECT_EQ(field(kBankFieldCode, "Pads/Marked.qxp"), "Factory");
    EXPECT_EQ(tagsOf("Pads/Marked.qxp"), std::vector<int64_t>{tag("Bass:Sub Bass")});

    EXPECT_TRUE(list->assignMetaData(kAuthorFieldCode, {local("Pads/Marked.qxp")}, "Ann", true));
    EXPECT_EQ(file("Pads/Marked.qxp"),
              "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'Ann'\n\nDescription:\n'Two saws.'\n\n"
              "Categories:\n'Bass:Sub Bass'\n\n*/\n" +
                  kBody);
}

// Whatever a renamed value holds, the rewritten header reads back to it.
TEST_F(MetaEdits, ARenamedValueReadsBackFromTheRewrittenFile)
{
    const std::string values[] = {
        "O'Brien",  "say \"hi\"", "a */ b", "Zo\xC3\xAB \xE6\x97\xA5", "100% %s %d",
        " blanks ", "line\\n",    "x:y, z", std::string(127, 'w')};
    std::string old = "Bob";
    for (const std::string& value : values)
    {
        SCOPED_TRACE(value);
        ASSERT_TRUE(list->mergeMetaData(kAuthorFieldCode, old, value));
        ASSERT_EQ(field(kAuthorFieldCode, "Bass/Fat.qxp"), value);
        impl().setPresetField(id("Bass/Fat.qxp"), kAuthorFieldCode, "stale");
        impl().rescanPresetFile(id("Bass/Fat.qxp"), local("Bass/Fat.qxp"));
        EXPECT_EQ(field(kAuthorFieldCode, "Bass/Fat.qxp"), value) << file("Bass/Fat.qxp");
        EXPECT_EQ(field(kBankFieldCode, "Bass/Fat.qxp"), "Factory");
        EXPECT_NE(file("Bass/Fat.qxp").find(kBody), std::string::npos);
        old = value;
    }
}

// A file that cannot be rewritten (as in a read-only folder; here the
// place of its safety copy is taken by a folder) keeps its value in the
// database too, so that the library shows what the file and its next scan
// hold; one box names the presets that kept their value.
TEST_F(MetaEdits, APresetWhoseFileCannotBeRewrittenKeepsItsValue)
{
    const std::string fat = file("Bass/Fat.qxp");
    stdfs::create_directories(local("Bass/Fat.qxp") + ".bkp/in the way");
    list->currentPresetFolder = "\\Author\\Bob";
    viewMan.takeLines();
    EXPECT_TRUE(list->mergeMetaData(kAuthorFieldCode, "Bob", "Robert"));
    EXPECT_EQ(field(kAuthorFieldCode, "Bass/Fat.qxp"), "Bob");
    EXPECT_EQ(file("Bass/Fat.qxp"), fat);
    EXPECT_EQ(field(kAuthorFieldCode, "Bass/Deep.qxp"), "Robert");
    EXPECT_EQ(file("Bass/Deep.qxp"), header("Robert") + kBody);
    EXPECT_EQ(list->currentPresetFolder, "\\Author\\Robert") << "the others went there";
    const std::string reason = "Their files could not be written, so they keep the one they had. "
                               "A folder may be read-only.";
    EXPECT_EQ(
        count("box 'Author not saved' '1 of 3 presets kept their Author: 'Fat'.\n" + reason + "'"),
        1u)
        << testing::PrintToString(viewMan.lines);

    viewMan.takeLines();
    EXPECT_TRUE(list->assignMetaData(kBankFieldCode, {local("Bass")}, "Deep Bank", true));
    EXPECT_EQ(field(kBankFieldCode, "Bass/Fat.qxp"), "Factory");
    EXPECT_EQ(file("Bass/Fat.qxp"), fat);
    EXPECT_EQ(field(kBankFieldCode, "Bass/Sub/Low.qxp"), "Deep Bank");
    EXPECT_EQ(
        count("box 'Bank not saved' '1 of 3 presets kept their Bank: 'Fat'.\n" + reason + "'"), 1u)
        << testing::PrintToString(viewMan.lines);
}

// Another program holds the library's write lock when the value is to be
// renamed: nothing changes, the browser stays on the value folder, and a
// box says so.
TEST_F(MetaEdits, ARenameTheBusyLibraryCannotStoreIsToldAndChangesNothing)
{
    const std::string fat = file("Bass/Fat.qxp");
    list->currentPresetFolder = "\\Author\\Bob";
    viewMan.takeLines();
    qxr_test::LockIntruder intruder(impl().path(), impl().connection().get(),
                                    "UPDATE main.presets SET author=?");
    EXPECT_FALSE(list->mergeMetaData(kAuthorFieldCode, "Bob", "Robert"));
    intruder.stop();
    ASSERT_EQ(intruder.beginResult, SQLITE_OK);
    EXPECT_EQ(field(kAuthorFieldCode, "Bass/Fat.qxp"), "Bob");
    EXPECT_EQ(file("Bass/Fat.qxp"), fat);
    EXPECT_EQ(list->currentPresetFolder, "\\Author\\Bob");
    EXPECT_EQ(count("box 'Author not renamed' 'The preset library could not store the new Author. "
                    "Another program may be writing to the library; rename it again.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
}

// Another program takes the library's write lock as the bank is given: the
// presets and files keep the one they had, and a box names them.
TEST_F(MetaEdits, AValueTheBusyLibraryCannotStoreIsToldAndChangesNothing)
{
    const std::string fat = file("Bass/Fat.qxp");
    viewMan.takeLines();
    qxr_test::LockIntruder intruder(impl().path(), impl().connection().get(),
                                    "UPDATE main.presets SET bank=?");
    list->assignMetaData(kBankFieldCode, {local("Bass")}, "Deep Bank", true);
    intruder.stop();
    ASSERT_EQ(intruder.beginResult, SQLITE_OK);
    EXPECT_EQ(field(kBankFieldCode, "Bass/Fat.qxp"), "Factory");
    EXPECT_EQ(field(kBankFieldCode, "Bass/Deep.qxp"), "");
    EXPECT_EQ(file("Bass/Fat.qxp"), fat);
    // The names stand in the order of the folder walk.
    const std::string reason = ".\nThe preset library could not store it. Another program may be "
                               "writing to the library; give it again.'";
    const auto boxes = std::count_if(
        viewMan.lines.begin(), viewMan.lines.end(),
        [&](const std::string& line)
        {
            return line.starts_with("box 'Bank not saved' '3 of 3 presets kept their Bank: ") &&
                   line.ends_with(reason) && line.find("'Fat'") != std::string::npos;
        });
    EXPECT_EQ(boxes, 1) << testing::PrintToString(viewMan.lines);
}

TEST_F(MetaEdits, OnlyAuthorAndBankWithAReadyDatabase)
{
    const std::string before = file("Pads/Pad.qxp");
    for (const int32_t code : {2, 3, 4, 5, 6, 0, 8})
    {
        EXPECT_FALSE(list->mergeMetaData(code, "Ann", "X")) << code;
        EXPECT_FALSE(list->assignMetaData(code, {local("Pads/Pad.qxp")}, "X", true)) << code;
    }
    impl().setState(AM_Presets::Refreshing);
    EXPECT_FALSE(list->mergeMetaData(kAuthorFieldCode, "Ann", "X"));
    EXPECT_FALSE(list->assignMetaData(kAuthorFieldCode, {local("Pads/Pad.qxp")}, "X", true));
    impl().setState(AM_Presets::Ready);
    EXPECT_EQ(field(kAuthorFieldCode, "Pads/Pad.qxp"), "Ann");
    EXPECT_EQ(file("Pads/Pad.qxp"), before);
    EXPECT_TRUE(dialogs().questions().empty());
}

TEST_F(MetaEdits, ItemsAndPathsGetTheirHeadersFromTheDatabase)
{
    impl().setPresetField(id("Pads/Pad.qxp"), kUsageFieldCode, "mod wheel");
    impl().setPresetField(id("Bass/Deep.qxp"), kUsageFieldCode, "velocity");
    const std::string fxp = file("Pads/Pad.fxp");
    list->selectFolder(list->getRoot()->findChildByPath("\\Local\\Pads", false), false);
    std::vector<PresetListItem*> items;
    for (PresetListItem& item : list->getItems())
        items.push_back(&item);
    ASSERT_EQ(items.size(), 2u);
    list->rewriteMetaDataOfItems(items);
    EXPECT_EQ(file("Pads/Pad.qxp"),
              "/*@Meta\n\nAuthor:\n'Ann'\n\nUsage:\n'mod wheel'\n\n*/\n" + kBody);
    EXPECT_EQ(file("Pads/Pad.fxp"), fxp);

    list->rewriteMetaDataOfFiles(
        {local("Bass/Deep.qxp"), local("Pads/Pad.fxp"), local("Gone.qxp")});
    EXPECT_EQ(file("Bass/Deep.qxp"),
              "/*@Meta\n\nAuthor:\n'Bob'\n\nUsage:\n'velocity'\n\n*/\n" + kBody);
}

// A folder that lists what the database lists for another folder, as a
// favourite or tag folder lists presets that also lie in a disk folder.
class MirrorFolder : public PresetFolder
{
public:
    MirrorFolder(PresetFolder& mirrored) : PresetFolder("Mirror"), mirrored(mirrored) {}
    PresetListItems listPresets() override { return mirrored.listPresets(); }

private:
    PresetFolder& mirrored;
};

TEST_F(MetaEdits, ConsolidatingRewritesEachNativePresetBelowTheFoldersOnce)
{
    impl().setPresetField(id("Bass/Fat.qxp"), kAuthorFieldCode, "Robert");
    impl().setPresetField(id("Bass/Sub/Low.qxp"), kBankFieldCode, "Low Bank");
    impl().setPresetField(id("Pads/Pad.qxp"), kAuthorFieldCode, "Untouched");
    PresetFolder* bass = list->getRoot()->findChildByPath("\\Local\\Bass", false);
    ASSERT_NE(bass, nullptr);
    bass->addChild(std::make_unique<MirrorFolder>(*bass));
    list->consolidateLibrary({bass});
    EXPECT_EQ(file("Bass/Fat.qxp"), header("Robert", "Factory") + kBody);
    EXPECT_EQ(file("Bass/Sub/Low.qxp"), header("Bob", "Low Bank") + kBody);
    EXPECT_EQ(file("Pads/Pad.qxp"), header("Ann") + kBody) << "not below the folder";
    EXPECT_TRUE(log.contains("Starting to consolidate presets...")) << log.text();
    EXPECT_TRUE(log.contains("Found 3 presets to consolidate in ")) << "Fat, Deep, Low, once each";
    EXPECT_TRUE(log.contains("Finished consolidating in "));
}

// A consolidation over an untidy folder goes on past the presets it cannot
// rewrite: one the user made read-only keeps its bytes and its mode, one
// removed outside after the scan is not made again, and the log names both.
TEST_F(MetaEdits, ConsolidatingGoesOnPastPresetsItCannotRewrite)
{
    for (const char* preset : {"Bass/Fat.qxp", "Bass/Deep.qxp", "Bass/Sub/Low.qxp"})
        impl().setPresetField(id(preset), kAuthorFieldCode, "Robert");
    const std::string fat = file("Bass/Fat.qxp");
    const auto readOnly = stdfs::perms::owner_read | stdfs::perms::group_read;
    stdfs::permissions(local("Bass/Fat.qxp"), readOnly);
    stdfs::remove(local("Bass/Deep.qxp"));
    list->consolidateLibrary({list->getRoot()->findChildByPath("\\Local\\Bass", false)});
    EXPECT_EQ(file("Bass/Fat.qxp"), fat);
    EXPECT_EQ(stdfs::status(local("Bass/Fat.qxp")).permissions(), readOnly);
    EXPECT_FALSE(stdfs::exists(local("Bass/Deep.qxp")));
    EXPECT_EQ(file("Bass/Sub/Low.qxp"), header("Robert") + kBody);
    EXPECT_TRUE(log.contains("Error: failed to rewrite preset data: '" + local("Bass/Fat.qxp") +
                             "' is read-only"))
        << log.text();
    EXPECT_TRUE(log.contains("Found 3 presets to consolidate in "));
    EXPECT_TRUE(log.contains("Finished consolidating in "));
    for (const char* left : {"Bass/Fat.qxp.bkp", "Bass/Deep.qxp.bkp", "Bass/Sub/Low.qxp.bkp"})
        EXPECT_FALSE(stdfs::exists(local(left))) << left;
    stdfs::permissions(local("Bass/Fat.qxp"), stdfs::perms::owner_all);
}

TEST_F(MetaEdits, ConsolidatingNeedsThePatchLibraryReady)
{
    const std::string fxp = file("Pads/Pad.fxp");
    impl().setPresetField(id("Pads/Pad.qxp"), kAuthorFieldCode, "Changed");
    PresetFolder* pads = list->getRoot()->findChildByPath("\\Local\\Pads", false);
    const auto other = makeLibraryList("Osc");
    other->consolidateLibrary({other->getRoot()->findChildByPath("\\Local\\Pads", false)});
    impl().setState(AM_Presets::Scanning);
    list->consolidateLibrary({pads});
    impl().setState(AM_Presets::Ready);
    list->consolidateLibrary({});
    EXPECT_FALSE(log.contains("consolidat")) << log.text();
    EXPECT_EQ(file("Pads/Pad.qxp"), header("Ann") + kBody);

    impl().setPresetField(id("Pads/Pad.qxp"), kAuthorFieldCode, "Ann");
    list->consolidateLibrary({list->getRoot()->addChild(std::make_unique<PresetFolder>("None"))});
    EXPECT_TRUE(log.contains("Found 0 presets to consolidate in ")) << log.text();
    list->consolidateLibrary({pads});
    EXPECT_EQ(file("Pads/Pad.fxp"), fxp) << "only \".qxp\" files";
}

} // namespace
