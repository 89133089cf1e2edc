// Tags and marks set and cleared through a real database: what a tag
// replaces (pair partners, a sub-group's own tag), the category limit and
// its boxes, the notify levels with the file headers and meta parameters,
// tag ranges, favourites files, and the two drop helpers.
#include "LockIntruder.h"
#include "TaggedLibraryRig.h"

#include "AM_Files/AM_Clipboard.h"
#include "presetdb/AM_Sqlite.h"
#include "presets/AM_MetadataReader.h"
#include "presets/library/PresetListItem.h"

#include <gtest/gtest.h>

namespace stdfs = std::filesystem;

namespace
{

// Both helpers empty the view manager's recorded lines. A test that also counts "msg" lines must
// do so before takeBoxes, or repeat the action, because whatever was recorded until then is gone
// afterwards.
class Tagging : public qxr_test::TaggedLibrary
{
protected:
    // The folder messages one tags-changed notice makes; the lines are
    // taken before and after.
    size_t noticeLines()
    {
        // Emptying the record first keeps messages from earlier steps out of the count. Emptying
        // it again below lets a caller run its own action next and compare that action's count
        // directly with the returned number.
        viewMan.takeLines();
        list->tagsChanged(*database);
        const size_t lines = count("msg 70 0 Presets");
        viewMan.takeLines();
        return lines;
    }
    // The boxes queued since the lines were last taken; the lines are taken.
    std::vector<std::string> takeBoxes()
    {
        std::vector<std::string> boxes = viewMan.takeLines();
        // rfind with position 0 matches only at the start of the line, so it works as a prefix
        // test. Other recorded lines, such as the "msg" ones, are dropped here and cannot be
        // counted later.
        std::erase_if(boxes, [](const std::string& line) { return line.rfind("box ", 0) != 0; });
        return boxes;
    }
};
using qxr_test::header;
using qxr_test::kBody;

TEST_F(Tagging, ATagTakesThePlaceOfItsPartnerOrOfItsSubGroup)
{
    const int64_t fat = id("Bass/Fat.qxp");
    // One call and the full set of tags expected after it. The steps run on the same preset
    // without any reset, so each starts from the tags the one before left, and their order is part
    // of the test.
    struct Step
    {
        const char* set;
        std::vector<const char*> after;
    };
    // Dark and Bright exclude each other, while Warm joins Bright. Synth Bass and Sub Bass can
    // stand together, but Bass:Bass stands for the whole sub-group and removes both. Setting Sub
    // Bass again then removes Bass:Bass. The Character tags stay throughout, because a replacement
    // reaches no further than the pair or the sub-group.
    const Step steps[] = {
        {"Character:Dark", {"Character:Dark"}},
        {"Character:Bright", {"Character:Bright"}}, // the pair's other half goes
        {"Character:Warm", {"Character:Bright", "Character:Warm"}},
        {"Bass:Synth Bass", {"Bass:Synth Bass", "Character:Bright", "Character:Warm"}},
        {"Bass:Sub Bass",
         {"Bass:Synth Bass", "Bass:Sub Bass", "Character:Bright", "Character:Warm"}},
        {"Bass:Bass", {"Bass:Bass", "Character:Bright", "Character:Warm"}}, // stands for the group
        {"Bass:Sub Bass", {"Bass:Sub Bass", "Character:Bright", "Character:Warm"}},
    };
    for (const Step& step : steps)
    {
        EXPECT_TRUE(list->setPresetTag(fat, tag(step.set), ModulePresetList::kNotifyDatabase))
            << step.set;
        std::vector<int64_t> wanted;
        for (const char* name : step.after)
            wanted.push_back(tag(name));
        // The vectors are compared element by element, so the expected ids are put in ascending
        // order. The names in a step can therefore be listed in any order.
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(tagsOf("Bass/Fat.qxp"), wanted) << step.set;
    }
}

// The same definition with the categories declared hidden.
class HiddenSubGroups : public Tagging
{
protected:
    // googletest constructs the fixture before it calls SetUp, so the definition text is already
    // changed when the set-up begins. The text must contain "Categories:", since replace throws
    // std::out_of_range when find returns npos.
    HiddenSubGroups()
    {
        const std::string shown = "Categories:";
        definition.replace(definition.find(shown), shown.size(), "CategoriesHidden:");
    }
};

// With the categories shown, a sub-group's own tag and its other tags drive each other out, as
// Bass:Bass does above. Here the group has no such tag: Synth Bass holds the lowest id of the
// range and must stay beside Sub Bass and B3.
TEST_F(HiddenSubGroups, ASubGroupsFirstTagIsThenAnOrdinaryTag)
{
    ASSERT_FALSE(impl().tagModel().displaysGroups);
    const int64_t fat = id("Bass/Fat.qxp");
    const int64_t first = tag("Bass:Synth Bass");
    // This is the precondition for the rest: the group's range begins directly with Synth Bass. If
    // a tag of the group's own came first, the calls below would be setting an ordinary tag in
    // either case and would prove nothing about the first one.
    ASSERT_EQ(impl().tagModel().groupOfTag(first)->low, first) << "no tag of the group's own";
    ASSERT_TRUE(list->setPresetTag(fat, tag("Bass:Sub Bass"), 0));
    ASSERT_TRUE(list->setPresetTag(fat, first, 0));
    ASSERT_TRUE(list->setPresetTag(fat, tag("Bass:B3"), 0));
    // This list is not sorted first, so it relies on the ids rising in the order Synth Bass, Sub
    // Bass, B3.
    EXPECT_EQ(tagsOf("Bass/Fat.qxp"),
              (std::vector<int64_t>{first, tag("Bass:Sub Bass"), tag("Bass:B3")}));
}

TEST_F(Tagging, WhatCannotBeTaggedIsRefused)
{
    const int64_t fat = id("Bass/Fat.qxp");
    // Each refused call passes level 2, the level at which the category limit does raise a box.
    // The empty record at the end therefore shows that these refusals are silent by their kind,
    // not because of a quiet level.
    EXPECT_FALSE(list->setPresetTag(id("Pads/Pad.fxp"), tag("Mono"), 2)) << "not a native preset";
    EXPECT_FALSE(list->setPresetTag(987654, tag("Mono"), 2)) << "no such preset";
    EXPECT_FALSE(list->setPresetTag(fat, 99999, 2)) << "a tag of no group";
    EXPECT_TRUE(log.contains("lies in no tag group")) << log.text();
    // The state is forced by hand and must go back to Ready before the test continues. The preset
    // and the tag are both valid here, so the state alone is the reason for the refusal.
    impl().setState(AM_Presets::Parsing);
    EXPECT_FALSE(list->setPresetTag(fat, tag("Mono"), 2)) << "a database that is not ready";
    impl().setState(AM_Presets::Ready);
    EXPECT_TRUE(tagsOf("Bass/Fat.qxp").empty());
    EXPECT_TRUE(viewMan.lines.empty()) << "no box for any of these";
}

TEST_F(Tagging, TenCategoryTagsAreTheMost)
{
    const int64_t fat = id("Bass/Fat.qxp");
    // The ten tags all lie in Bass, and the next one tried lies in Lead. Its refusal shows that
    // the maximum counts category tags across the preset, not within one sub-group.
    for (const char* name :
         {"Synth Bass", "Sub Bass", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10"})
        ASSERT_TRUE(list->setPresetTag(fat, tag(std::string("Bass:") + name), 0)) << name;
    EXPECT_FALSE(list->setPresetTag(fat, tag("Lead:Soft Lead"), 0));
    EXPECT_TRUE(viewMan.lines.empty()) << "level 0 shows no box";
    // The same refused call is made at both levels: the result is false each time, and only the
    // box depends on the level.
    EXPECT_FALSE(list->setPresetTag(fat, tag("Lead:Soft Lead"), 2));
    EXPECT_EQ(
        viewMan.takeLines(),
        (std::vector<std::string>{
            "box 'Tag could not be set.' 'Preset exceeded maximum number of category tags.'"}));
    // Mono lies in a group without a parent, so it does not count against the maximum. The preset
    // ends with 10 category tags and 1 feature, which makes 11.
    EXPECT_TRUE(list->setPresetTag(fat, tag("Mono"), 0)) << "a group without a parent";
    EXPECT_EQ(tagsOf("Bass/Fat.qxp").size(), 11u);
}

TEST_F(Tagging, TheNotifyLevelsReachTheFileTheParametersAndTheLists)
{
    const int64_t fat = id("Bass/Fat.qxp");
    const auto second = makeLibraryList("Second");
    // The meta parameters describe the current preset, so Fat has to be the current one for the
    // parameter checks below to mean anything.
    list->currentPresetID = fat;
    // The marker text shows whether a parameter was written at all. It must be gone once a
    // category tag is set at kNotifyAll, and it is put back later to show the opposite for a tag
    // of another group.
    engine.find("PCore", ModulePresetList::kMetaCategories)->text = "untouched";
    const std::string before = file("Bass/Fat.qxp");

    ASSERT_TRUE(list->setPresetTag(fat, tag("Mono"), ModulePresetList::kNotifyDatabase));
    EXPECT_EQ(file("Bass/Fat.qxp"), before);

    // The header lists Mono as well, although Mono was set at the database level and left the file
    // alone. The header is built from the tags the database holds, not just from the tag being
    // set, so an earlier silent change reaches the file with the next write.
    ASSERT_TRUE(list->setPresetTag(fat, tag("Poly"), ModulePresetList::kNotifyFile));
    EXPECT_EQ(file("Bass/Fat.qxp"),
              "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'Bob'\n\nFeatures:\n'Mono, Poly'\n\n*/\n" +
                  kBody);
    // The file level stops short of the parameters: the header already names both features while
    // the parameter is still empty.
    EXPECT_EQ(meta(ModulePresetList::kMetaFeatures), "");
    // The safety copy made for rewriting a preset file must not remain once the rewrite has
    // succeeded.
    EXPECT_FALSE(stdfs::exists(local("Bass/Fat.qxp.bkp")));

    viewMan.takeLines();
    ASSERT_TRUE(list->setPresetTag(fat, tag("Bass:Synth Bass"), ModulePresetList::kNotifyAll));
    EXPECT_EQ(meta(ModulePresetList::kMetaCategories), "Bass:Synth Bass");
    // The tag only selects which parameter is refreshed. The text written is the preset's whole
    // list for that group, so passing Mono yields "Mono, Poly".
    list->updateMetaParameterForTag(tag("Mono"));
    EXPECT_EQ(meta(ModulePresetList::kMetaFeatures), "Mono, Poly");
    EXPECT_GE(count("msg 70 0 Presets"), 1u);
    EXPECT_GE(count("msg 70 0 Second"), 1u) << "the other list heard that the tags changed";

    // Setting a Character tag refreshes the Character parameter and no other, so the marker in the
    // categories parameter has to survive. The texts differ in form too: a category is written
    // with its sub-group, "Bass:Synth Bass", a character by its bare name, "Warm".
    engine.find("PCore", ModulePresetList::kMetaCategories)->text = "untouched";
    ASSERT_TRUE(list->setPresetTag(fat, tag("Character:Warm"), ModulePresetList::kNotifyAll));
    EXPECT_EQ(meta(ModulePresetList::kMetaCharacter), "Warm");
    EXPECT_EQ(meta(ModulePresetList::kMetaCategories), "untouched");

    // Another instance reads the same file and sees the change counted.
    const std::string rows =
        qxr_test::rowsOf(db.db, "SELECT tagID FROM tagMap WHERE presetID=" + std::to_string(fat) +
                                    " ORDER BY tagID;");
    // rowsOf ends each row with a semicolon. The ORDER BY fixes the sequence, so the expected
    // string relies on ids that rise from Synth Bass through Mono and Poly to Warm.
    EXPECT_EQ(rows, std::to_string(tag("Bass:Synth Bass")) + ";" + std::to_string(tag("Mono")) +
                        ";" + std::to_string(tag("Poly")) + ";" +
                        std::to_string(tag("Character:Warm")) + ";");
    EXPECT_GT(qxr_test::queryInt(db.db, "SELECT dbcc FROM globals;"), 0);
}

TEST_F(Tagging, DroppedFilesAreTaggedAndRefusalsShownInOneBox)
{
    // Deep and Low are at the limit, Fat is not.
    for (const char* preset : {"Bass/Deep.qxp", "Bass/Sub/Low.qxp"})
        for (const char* name :
             {"Synth Bass", "Sub Bass", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10"})
            ASSERT_TRUE(list->setPresetTag(id(preset), tag(std::string("Bass:") + name), 0));
    // Of these seven paths four are native presets the library knows: Fat, Deep, Low and Pad.qxp.
    // The .fxp file, the "._" file and the path of no file are passed over without a word, so they
    // appear neither in the result nor in the box.
    const std::vector<boost::filesystem::path> dropped = {
        local("Bass/Fat.qxp"), local("Bass/Deep.qxp"), local("Bass/Sub/Low.qxp"),
        local("Pads/Pad.qxp"), local("Pads/Pad.fxp"),  local("Bass/._Ghost.qxp"),
        local("Nowhere.qxp")};
    list->currentPresetID = id("Bass/Fat.qxp");
    // The number of message lines one notice makes is measured, not assumed. It is taken after the
    // current preset is set and just before the drop, and it leaves the record empty, so the
    // counts below belong to the drop alone.
    const size_t oneNotice = noticeLines();
    // The result counts the presets the drop dealt with, including the refused ones. Deep and Low
    // are at the limit, so 4 are returned while the box says 2 of 4 were tagged.
    EXPECT_EQ(list->addTagToFiles(dropped, tag("Lead:Soft Lead")), 4);
    EXPECT_EQ(count("box 'Tag could not be set.' 'Tagged 2 of 4 presets.\n'Deep', 'Low': Preset "
                    "exceeded maximum number of category tags.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
    EXPECT_EQ(count("msg 70 0 Presets"), oneNotice) << "one notice for the whole drop";
    // The parameter changes because Fat, the current preset, is among the tagged files.
    EXPECT_EQ(meta(ModulePresetList::kMetaCategories), "Lead:Soft Lead");
    EXPECT_NE(file("Bass/Fat.qxp").find("Categories:\n'Lead:Soft Lead'"), std::string::npos);
    EXPECT_TRUE(impl().hasTag(id("Pads/Pad.qxp"), tag("Lead:Soft Lead")));
    EXPECT_FALSE(impl().hasTag(id("Bass/Deep.qxp"), tag("Lead:Soft Lead")));

    viewMan.takeLines();
    // For a single file the box gives only the reason, without the "Tagged x of y" line or the
    // name. The refused preset is still counted in the result.
    EXPECT_EQ(list->addTagToFiles({local("Bass/Deep.qxp")}, tag("Lead:Soft Lead")), 1);
    EXPECT_EQ(count("box 'Tag could not be set.' 'Preset exceeded maximum number of category "
                    "tags.'"),
              1u);
    EXPECT_EQ(list->addTagToFiles({local("Bass/Fat.qxp")}, 99999), 0) << "a tag of no group";
}

// Another program holds the library's write lock for longer than this one
// waits: neither a category tag nor a feature is stored, and the boxes of a
// drop and of a tag set at level 2 name the library, not the maximum.
TEST_F(Tagging, TagsTheBusyDatabaseRefusesAreNotBlamedOnTheMaximum)
{
    const std::string notStored = "The preset library could not store it. Another program may be "
                                  "writing to the library; try again.";
    // A second connection plays the other program. BEGIN IMMEDIATE takes SQLite's write lock at
    // once without changing anything, so the list can still look up presets and tags while its own
    // writes are refused.
    const auto otherHost = AM_Sqlite::openDatabase(impl().path());
    AM_Sqlite::execute(otherHost, "BEGIN IMMEDIATE;");
    // One tag falls under the category maximum and one does not, so the reason given must come
    // from the failed write and not from the kind of tag.
    for (const char* name : {"Lead:Soft Lead", "Mono"})
    {
        viewMan.takeLines();
        EXPECT_EQ(list->addTagToFiles({local("Bass/Fat.qxp"), local("Bass/Deep.qxp")}, tag(name)),
                  2);
        EXPECT_EQ(takeBoxes(),
                  (std::vector<std::string>{"box 'Tag could not be set.' 'Tagged 0 of 2 presets.\n"
                                            "'Fat', 'Deep': " +
                                            notStored + "'"}))
            << name;
        // Two single calls follow, a drop of one file and a direct set, and each must raise
        // exactly one box with the same text. The refused drop still returns 1, while setPresetTag
        // returns false.
        EXPECT_EQ(list->addTagToFiles({local("Bass/Fat.qxp")}, tag(name)), 1);
        EXPECT_FALSE(
            list->setPresetTag(id("Bass/Fat.qxp"), tag(name), ModulePresetList::kNotifyAll));
        EXPECT_EQ(takeBoxes(),
                  (std::vector<std::string>{"box 'Tag could not be set.' '" + notStored + "'",
                                            "box 'Tag could not be set.' '" + notStored + "'"}))
            << name;
    }
    // The lock lasts until this COMMIT, so the successful drop below has to come after it.
    AM_Sqlite::execute(otherHost, "COMMIT;");
    EXPECT_TRUE(tagsOf("Bass/Fat.qxp").empty());
    EXPECT_EQ(list->addTagToFiles({local("Bass/Fat.qxp")}, tag("Mono")), 1);
    EXPECT_EQ(tagsOf("Bass/Fat.qxp"), std::vector<int64_t>{tag("Mono")})
        << "stored once it is free";
}

// A batch of presets tagged, untagged or marked while another program holds
// the library's write lock: once the library refused one, the others are
// not tried (each would wait for the lock in vain, so that a large batch
// held the editor for minutes), and the box names them all.
TEST_F(Tagging, ABatchTheBusyLibraryRefusesWaitsForTheLockOnce)
{
    const std::vector<boost::filesystem::path> paths = {
        local("Bass/Fat.qxp"), local("Bass/Deep.qxp"), local("Pads/Pad.qxp")};
    // Pad gets a tag while the library is still free, so the removal case has something stored to
    // delete. The tag must still be there at the end.
    ASSERT_TRUE(list->setPresetTag(id("Pads/Pad.qxp"), tag("Mono"), ModulePresetList::kNotifyFile));
    // The items are built before the lock is taken and outlive the cases, whose lambdas refer to
    // them by address.
    PresetListItem fat(impl().presetEntry(id("Bass/Fat.qxp")), nullptr);
    PresetListItem deep(impl().presetEntry(id("Bass/Deep.qxp")), nullptr);
    PresetListItem pad(impl().presetEntry(id("Pads/Pad.qxp")), nullptr);
    struct Case
    {
        const char* name;
        // The beginning of the SQL text that is counted on the list's own connection. It differs
        // by operation: the removal is caught at its DELETE, the others at the BEGIN IMMEDIATE
        // that opens their write.
        const char* statement; // the write each preset would wait for
        std::function<void()> batch;
        const char* box;
    };
    const Case cases[] = {
        {"add", "BEGIN IMMEDIATE", [&] { list->addTagToFiles(paths, tag("Poly")); },
         "box 'Tag could not be set.' 'Tagged 0 of 3 presets.\n'Fat', 'Deep', 'Pad': The preset "
         "library could not store it. Another program may be writing to the library; try "
         "again.'"},
        {"change", "BEGIN IMMEDIATE",
         [&] { list->addTagToFiles(paths, tag("Bass:Sub Bass"), std::make_pair(20000, 39999)); },
         "box 'Tag could not be set.' 'Tagged 0 of 3 presets.\n'Fat', 'Deep', 'Pad': The preset "
         "library could not store it. Another program may be writing to the library; try "
         "again.'"},
        {"remove", "DELETE FROM main.tagMap",
         [&] { list->removeTagRangeFromFiles(paths, 10000, 2147483647, true); },
         "box 'Tags could not be removed.' 'Untagged 0 of 3 presets.\n'Fat', 'Deep', 'Pad': The "
         "preset library could not store the change. Another program may be writing to the "
         "library; try again.'"},
        {"mark files", "BEGIN IMMEDIATE", [&] { list->setFavouriteMarkForFiles(paths, 2); },
         "box 'Mark could not be set.' 'Marked 0 of 3 presets.\n'Fat', 'Deep', 'Pad': The preset "
         "library could not store it. Another program may be writing to the library; try "
         "again.'"},
        {"mark items", "BEGIN IMMEDIATE",
         [&] {
             list->setFavouriteMark({&fat, &deep, &pad}, 2);
         },
         "box 'Mark could not be set.' 'Marked 0 of 3 presets.\n'Fat', 'Deep', 'Pad': The preset "
         "library could not store it. Another program may be writing to the library; try "
         "again.'"},
    };
    const auto otherHost = AM_Sqlite::openDatabase(impl().path());
    AM_Sqlite::execute(otherHost, "BEGIN IMMEDIATE;");
    for (const Case& c : cases)
    {
        viewMan.takeLines();
        // The counter is made anew for each case, so it sees only this batch. It watches the
        // list's connection, which keeps the other connection's BEGIN IMMEDIATE out of the number.
        qxr_test::StatementCount writes(impl().connection().get(), c.statement);
        c.batch();
        // Three presets but one attempt: after the first refusal, for Fat, no write is started for
        // Deep and Pad. The box must still name all three, since none of them was changed.
        EXPECT_EQ(writes.seen, 1) << c.name;
        EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.box}) << c.name;
    }
    AM_Sqlite::execute(otherHost, "COMMIT;");
    EXPECT_EQ(tagsOf("Pads/Pad.qxp"), std::vector<int64_t>{tag("Mono")});
    EXPECT_FALSE(impl().favouriteMark(id("Bass/Fat.qxp")).has_value());
}

// Presets dropped on a favourites folder while another program holds the
// library's write lock keep their marks, and a box names them.
TEST_F(Tagging, MarksTheBusyDatabaseRefusesAreToldAndNotCounted)
{
    const std::string notStored = "The preset library could not store it. Another program may be "
                                  "writing to the library; try again.";
    const auto otherHost = AM_Sqlite::openDatabase(impl().path());
    AM_Sqlite::execute(otherHost, "BEGIN IMMEDIATE;");
    viewMan.takeLines();
    // Unlike addTagToFiles, which counts refused presets as well, this returns only the marks that
    // were stored. A refused batch of two therefore gives 0 here, where the tag drop gives 2.
    EXPECT_EQ(list->setFavouriteMarkForFiles({local("Bass/Fat.qxp"), local("Bass/Deep.qxp")}, 2),
              0);
    EXPECT_EQ(list->setFavouriteMarkForFiles({local("Bass/Fat.qxp")}, 2), 0);
    EXPECT_EQ(takeBoxes(),
              (std::vector<std::string>{"box 'Mark could not be set.' 'Marked 0 of 2 presets.\n"
                                        "'Fat', 'Deep': " +
                                            notStored + "'",
                                        "box 'Mark could not be set.' '" + notStored + "'"}));
    AM_Sqlite::execute(otherHost, "COMMIT;");
    EXPECT_FALSE(impl().favouriteMark(id("Bass/Fat.qxp")).has_value());
    EXPECT_EQ(list->setFavouriteMarkForFiles({local("Bass/Fat.qxp"), local("Bass/Deep.qxp")}, 2),
              2);
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(impl().favouriteMark(id("Bass/Deep.qxp")), std::optional<int32_t>(2));
}

// Presets marked from the browser's context menu while another program
// holds the library's write lock keep the marks they showed, and a box names
// them; once the library is free the marks are stored and shown.
TEST_F(Tagging, ContextMenuMarksTheBusyDatabaseRefusesKeepTheirOldMarks)
{
    const std::string notStored = "The preset library could not store it. Another program may be "
                                  "writing to the library; try again.";
    // The mark is stored before the item is built, because the item takes its entry from the
    // database at that moment. Deep then starts with a mark to lose and Fat with none.
    ASSERT_TRUE(impl().setFavouriteMark(id("Bass/Deep.qxp"), 1));
    PresetListItem fat(impl().presetEntry(id("Bass/Fat.qxp")), nullptr);
    PresetListItem deep(impl().presetEntry(id("Bass/Deep.qxp")), nullptr);
    ASSERT_EQ(deep.entry().mark, 1);
    const auto otherHost = AM_Sqlite::openDatabase(impl().path());
    AM_Sqlite::execute(otherHost, "BEGIN IMMEDIATE;");
    viewMan.takeLines();
    list->setFavouriteMark({&fat, &deep}, 2);
    // Marking a single item as junk, mark 0, goes through the same refusal and gives the short box
    // without a count or a name.
    list->setFavouriteMark({&fat}, 0);
    EXPECT_EQ(takeBoxes(),
              (std::vector<std::string>{"box 'Mark could not be set.' 'Marked 0 of 2 presets.\n"
                                        "'Fat', 'Deep': " +
                                            notStored + "'",
                                        "box 'Mark could not be set.' '" + notStored + "'"}));
    // An entry shows -1 for no mark, where favouriteMark returns an empty optional. Both entries
    // must keep their old values, because the list would otherwise show marks the database does
    // not hold.
    EXPECT_EQ(fat.entry().mark, -1);
    EXPECT_EQ(deep.entry().mark, 1);
    AM_Sqlite::execute(otherHost, "COMMIT;");
    EXPECT_EQ(impl().favouriteMark(id("Bass/Deep.qxp")), std::optional<int32_t>(1));
    list->setFavouriteMark({&fat, &deep}, 2);
    EXPECT_TRUE(takeBoxes().empty());
    // After a successful store the item's own entry is updated as well, without being built again
    // from the database.
    EXPECT_EQ(fat.entry().mark, 2);
    EXPECT_EQ(impl().favouriteMark(id("Bass/Fat.qxp")), std::optional<int32_t>(2));
    EXPECT_EQ(impl().favouriteMark(id("Bass/Deep.qxp")), std::optional<int32_t>(2));
}

// A preset at the category maximum dropped with others onto a category tag
// it carries already keeps it; nothing is refused.
TEST_F(Tagging, ADropOntoATagAPresetAtTheMaximumCarriesIsNoRefusal)
{
    for (const char* name :
         {"Synth Bass", "Sub Bass", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10"})
        ASSERT_TRUE(list->setPresetTag(id("Bass/Deep.qxp"), tag(std::string("Bass:") + name), 0));
    const std::vector<int64_t> full = tagsOf("Bass/Deep.qxp");
    viewMan.takeLines();
    // Deep holds ten category tags, B3 among them. Setting B3 adds nothing, so the limit must not
    // be applied to it; a check of the count alone would refuse it. Both presets count in the
    // result.
    EXPECT_EQ(list->addTagToFiles({local("Bass/Deep.qxp"), local("Bass/Fat.qxp")}, tag("Bass:B3")),
              2);
    EXPECT_TRUE(takeBoxes().empty());
    EXPECT_EQ(tagsOf("Bass/Deep.qxp"), full);
    EXPECT_EQ(tagsOf("Bass/Fat.qxp"), std::vector<int64_t>{tag("Bass:B3")});
    // The direct call follows the same rule as the drop: setting a tag the preset already carries
    // succeeds, even at the maximum.
    EXPECT_TRUE(
        list->setPresetTag(id("Bass/Deep.qxp"), tag("Bass:B3"), ModulePresetList::kNotifyAll));
}

// A file that cannot be rewritten (as in a read-only folder; here the
// place of its safety copy is taken by a folder) keeps its tags in the
// database too; the drop reports it in a box of its own, naming it when
// several were dropped.
TEST_F(Tagging, ADroppedFileThatCannotBeRewrittenKeepsItsTags)
{
    const int64_t fat = id("Bass/Fat.qxp");
    const int64_t deep = id("Bass/Deep.qxp");
    // Dark is written to the file as well as to the database, so both agree before the failure. It
    // is also Bright's pair partner: a half-finished change would show either as Dark missing or
    // as Bright present.
    ASSERT_TRUE(list->setPresetTag(fat, tag("Character:Dark"), ModulePresetList::kNotifyFile));
    const std::string before = file("Bass/Fat.qxp");
    // The folder holds another folder, so it is not empty. A plain remove cannot delete it, nor
    // can a file be renamed over it, and the safety copy therefore has no place to go.
    stdfs::create_directories(local("Bass/Fat.qxp") + ".bkp/in the way");
    viewMan.takeLines();
    // The preset whose file could not be written still counts in the result, just as one at the
    // category limit does. Fat's failure must not stop the batch either, so Deep is tagged after
    // it.
    EXPECT_EQ(list->addTagToFiles({local("Bass/Fat.qxp"), local("Bass/Deep.qxp")},
                                  tag("Character:Bright")),
              2);
    EXPECT_TRUE(database->impl().hasTag(fat, tag("Character:Dark")));
    EXPECT_FALSE(database->impl().hasTag(fat, tag("Character:Bright")));
    EXPECT_EQ(file("Bass/Fat.qxp"), before);
    EXPECT_TRUE(database->impl().hasTag(deep, tag("Character:Bright"))) << "the other is tagged";
    EXPECT_EQ(count("box 'Tag not saved' 'Tagged 1 of 2 presets.\n'Fat': The preset file could "
                    "not be written, so its tags stay as they were. Its folder may be read-only.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
    viewMan.takeLines();
    EXPECT_EQ(list->addTagToFiles({local("Bass/Fat.qxp")}, tag("Character:Bright")), 1);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"box 'Tag not saved' 'The preset file could "
                                                    "not be written, so its tags stay as they "
                                                    "were. Its folder may be read-only.'"});
    EXPECT_TRUE(std::none_of(viewMan.lines.begin(), viewMan.lines.end(),
                             [](const std::string& line)
                             { return line.rfind("box 'Tag could not be set.'", 0) == 0; }))
        << "the file was the reason, not the category limit";
}

TEST_F(Tagging, ARangeOfMarksIsClearedAndTheHeadersFollowOnlyWhenAsked)
{
    const int64_t fat = id("Bass/Fat.qxp");
    const int64_t pad = id("Pads/Pad.qxp");
    // A favourite mark can be removed as part of a tag range. Fat's mark 2 lies within 1 to 9999,
    // while Pad's mark 0, junk, lies just below it.
    impl().setFavouriteMark(fat, 2);
    impl().setFavouriteMark(pad, 0);
    ASSERT_TRUE(list->setPresetTag(fat, tag("Mono"), 0));
    const std::string before = file("Bass/Fat.qxp");
    const std::vector<boost::filesystem::path> paths = {
        local("Bass/Fat.qxp"), local("Pads/Pad.qxp"), local("Pads/Pad.fxp")};
    // Pad is counted although it had nothing in the range: the result is the number of native
    // presets dealt with, not of marks removed. With false as the last argument the file headers
    // are left as they are.
    EXPECT_EQ(list->removeTagRangeFromFiles(paths, 1, 9999, false), 2);
    EXPECT_FALSE(impl().favouriteMark(fat));
    EXPECT_EQ(impl().favouriteMark(pad), 0) << "junk is not in the range";
    EXPECT_EQ(file("Bass/Fat.qxp"), before);

    list->currentPresetID = fat;
    const size_t oneNotice = noticeLines();
    // The range 0 to 0 covers junk alone. Fat has no such mark, yet its header is rewritten from
    // the database and now shows Mono, which was set at level 0 and had not reached the file
    // before.
    EXPECT_EQ(list->removeTagRangeFromFiles(paths, 0, 0, true), 2);
    EXPECT_FALSE(impl().favouriteMark(pad));
    EXPECT_EQ(file("Bass/Fat.qxp"),
              "/*@Meta\n\nBank:\n'Factory'\n\nAuthor:\n'Bob'\n\nFeatures:\n'Mono'\n\n*/\n" + kBody);
    EXPECT_EQ(meta(ModulePresetList::kMetaFeatures), "Mono");
    EXPECT_EQ(count("msg 70 0 Presets"), oneNotice);
}

TEST_F(Tagging, TheBankParameterFollowsTheCurrentPreset)
{
    list->refreshBankParameter();
    EXPECT_EQ(meta(ModulePresetList::kMetaBank), "") << "no current preset";
    list->currentPresetID = id("Bass/Fat.qxp");
    list->refreshBankParameter();
    EXPECT_EQ(meta(ModulePresetList::kMetaBank), "Factory");
    // With the parameters gone, both refresh calls must do nothing and must not create them again.
    engine.removeCoreParameters();
    list->refreshBankParameter();
    list->refreshCategoriesParameter();
    EXPECT_EQ(engine.find("PCore", ModulePresetList::kMetaBank), nullptr);
}

// A favourites file with Fat as favourite 1 and Pad as favourite 2.
class FavouritesImport : public Tagging
{
protected:
    // The order matters. The two marks must be stored when the file is exported and are then
    // cleared with -1. Afterwards Deep gets mark 3 and Low gets junk, so the file and the database
    // have no marked preset in common and a test can tell imported marks from those already there.
    void SetUp() override
    {
        Tagging::SetUp();
        impl().setFavouriteMark(id("Bass/Fat.qxp"), 1);
        impl().setFavouriteMark(id("Pads/Pad.qxp"), 2);
        database->exportFavourites(favourites, "vexo", "QuintarXR", "QuintarXR", std::nullopt);
        impl().setFavouriteMark(id("Bass/Fat.qxp"), -1);
        impl().setFavouriteMark(id("Pads/Pad.qxp"), -1);
        impl().setFavouriteMark(id("Bass/Deep.qxp"), 3);
        impl().setFavouriteMark(id("Bass/Sub/Low.qxp"), 0);
        viewMan.takeLines();
    }
    std::optional<int32_t> mark(const char* preset) { return impl().favouriteMark(id(preset)); }

    // The path is built from the base fixture's folder, which exists by then because base classes
    // are constructed before the members of a derived class.
    std::string favourites = root.file("marks.vexo-fav");
};

TEST_F(FavouritesImport, ReplacingDropsEveryFavouriteMarkButNotJunk)
{
    // No mark is chosen from the file and no target is given, so each preset gets the mark the
    // file holds for it. Replacing clears Deep's 3 first, while Low's 0 is junk and stays.
    list->importFavouritesFile(favourites, true, std::nullopt, std::nullopt);
    EXPECT_EQ(mark("Bass/Fat.qxp"), 1);
    EXPECT_EQ(mark("Pads/Pad.qxp"), 2);
    EXPECT_FALSE(mark("Bass/Deep.qxp"));
    EXPECT_EQ(mark("Bass/Sub/Low.qxp"), 0);
    EXPECT_TRUE(dialogs().questions().empty());
    EXPECT_GE(count("msg 70 0 Presets"), 1u);
    EXPECT_GE(count("msg 71 0 Presets"), 1u);
}

TEST_F(FavouritesImport, OneMarkOfTheFileBecomesTheTargetMark)
{
    // Low is moved from junk to mark 3, so the target mark has two holders, Low and Deep, and both
    // must lose it.
    impl().setFavouriteMark(id("Bass/Sub/Low.qxp"), 3);
    // Only the file's mark 2 is taken, and it is stored as 3. Pad therefore goes from 2 in the
    // file to 3 in the library, and Fat, which has mark 1 in the file, gets nothing.
    list->importFavouritesFile(favourites, true, 2u, 3u);
    EXPECT_EQ(mark("Pads/Pad.qxp"), 3);
    EXPECT_FALSE(mark("Bass/Fat.qxp")) << "the file's mark 1 is not applied";
    EXPECT_FALSE(mark("Bass/Sub/Low.qxp")) << "the target mark was cleared first";
    EXPECT_FALSE(mark("Bass/Deep.qxp"));
    // Without a chosen mark the target applies to all marks of the file, so Fat's 1 becomes 4.
    // Nothing is cleared beforehand, as the replace argument is false.
    list->importFavouritesFile(favourites, false, std::nullopt, 4u);
    EXPECT_EQ(mark("Bass/Fat.qxp"), 4) << "every mark of the file as the target";
}

TEST_F(FavouritesImport, AFileOfAnotherProductIsShownAndChangesNoMark)
{
    // The file was exported for QuintarXR, so renaming the running product afterwards is enough to
    // make the two differ.
    engine.product.productName = "OtherSynth";
    // The answer has to be set before the import, which asks its question while it runs.
    dialogs().answerButton(AM_Platform::kButtonOk);
    list->importFavouritesFile(favourites, false, std::nullopt, std::nullopt);
    const auto asked = dialogs().questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.title, "Error during importing Favourites file");
    EXPECT_EQ(asked[0].message.text, "main product is QuintarXR, but expected OtherSynth.");
    EXPECT_FALSE(mark("Bass/Fat.qxp"));
    EXPECT_EQ(mark("Bass/Deep.qxp"), 3);

    list->importFavouritesFile(favourites, true, std::nullopt, 20000u);
    EXPECT_EQ(mark("Bass/Deep.qxp"), 3) << "a tag number is no mark";
    impl().setState(AM_Presets::Scanning);
    list->importFavouritesFile(favourites, true, std::nullopt, std::nullopt);
    EXPECT_EQ(mark("Bass/Deep.qxp"), 3) << "only with a ready database";
    impl().setState(AM_Presets::Ready);
}

TEST_F(Tagging, DroppedPathsCountWhenTheTreeHoldsThem)
{
    const auto natives = [](const boost::filesystem::path& p) { return p.extension() == ".qxp"; };
    // Pad.fxp fails the predicate, whereas loose.qxp would pass it but lies outside the library's
    // folders.
    EXPECT_EQ(
        list->countLibraryPresets({local("Bass"), local("Bass/Fat.qxp"), local("Pads/Pad.fxp"),
                                   root.file("elsewhere"), root.file("loose.qxp")},
                                  natives),
        2);
    // The folder now really exists on disk and still counts as 0: what matters is whether the
    // library's tree holds the path.
    stdfs::create_directories(root.file("elsewhere"));
    EXPECT_EQ(list->countLibraryPresets({root.file("elsewhere")}, natives), 0);
    // An empty predicate is allowed and accepts nothing, so even a preset of the library gives 0.
    EXPECT_EQ(list->countLibraryPresets({local("Bass/Fat.qxp")}, nullptr), 0);
}

TEST(ClipboardType, EachListModeNamesItsFilesOrNone)
{
    qxr_test::RecordingEngine engine;
    qxr_library::LibraryViewManRecorder viewMan(engine);
    using Type = std::optional<AM_Clipboard::Type>;
    // Modes 0, 2 and 4 each have a clipboard type of their own. The others must give an empty
    // optional, not a default type.
    const std::pair<uint32_t, Type> cases[] = {
        {0, AM_Clipboard::Type::LibraryPresets}, {1, std::nullopt},
        {2, AM_Clipboard::Type::ModulePresets},  {3, std::nullopt},
        {4, AM_Clipboard::Type::TuningFiles},    {7, std::nullopt}};
    for (const auto& [mode, type] : cases)
    {
        // The mode is given to the constructor, so each case needs a list of its own.
        const ModulePresetList list(viewMan, "QuintarXR", "Osc", "Osc", mode);
        EXPECT_EQ(toClipboardType(list), type) << mode;
    }
}

} // namespace

// With the categories hidden their sub-groups still count against the
// maximum in a drop, and each refusal is told by its reason.
TEST_F(HiddenSubGroups, ADropOntoAHiddenCategoryKeepsTheMaximum)
{
    for (const char* name :
         {"Synth Bass", "Sub Bass", "B3", "B4", "B5", "B6", "B7", "B8", "B9", "B10"})
        ASSERT_TRUE(list->setPresetTag(id("Bass/Fat.qxp"), tag(std::string("Bass:") + name), 0));
    viewMan.takeLines();
    // Fat is full and Deep is empty, so one of two presets is tagged while both count in the
    // result. The limit thus holds across Bass and Lead even when the model displays no groups.
    EXPECT_EQ(
        list->addTagToFiles({local("Bass/Fat.qxp"), local("Bass/Deep.qxp")}, tag("Lead:Soft Lead")),
        2);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"box 'Tag could not be set.' 'Tagged 1 of 2 "
                                                    "presets.\n'Fat': Preset exceeded maximum "
                                                    "number of category tags.'"});
    EXPECT_EQ(tagsOf("Bass/Deep.qxp"), std::vector<int64_t>{tag("Lead:Soft Lead")});
}
