// Edits of single presets over a real database: tags with the category
// limit, favourite and junk marks, text fields, names and paths, what each
// counts as a change, and the change notifications.
#include "EditsFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using qxr_test::LogCapture;
using qxr_test::NotedDelegate;

namespace
{

// Adds presets 0 and 1 in one folder on top of the base fixture, so a test can edit one and check
// that the other stays as it was. The tests read dbcc() before a call and compare the difference
// after it, so they don't depend on the counter's starting value.
class PresetEdits : public qxr_test::EditsDatabase
{
protected:
    void SetUp() override
    {
        EditsDatabase::SetUp();
        preset(0, "Fat", "\\Local\\Bass");
        preset(1, "Thin", "\\Local\\Bass");
    }
};

TEST_F(PresetEdits, AddTagWritesOnceAndCountsEveryWrite)
{
    EXPECT_FALSE(impl.addTag(0, -1));
    EXPECT_EQ(tagsOf(0), "");
    const int64_t before = dbcc();
    // The result tells whether the preset carries the tag afterwards, not whether a row was
    // written: the second call returns true with the counter unmoved.
    EXPECT_TRUE(impl.addTag(0, 40000));
    EXPECT_EQ(dbcc(), before + 1);
    EXPECT_TRUE(impl.addTag(0, 40000)) << "carries it already";
    EXPECT_EQ(dbcc(), before + 1) << "nothing written, nothing counted";
    EXPECT_EQ(tagsOf(0), "40000;");
    EXPECT_TRUE(impl.removeTag(0, 40000));
    EXPECT_EQ(tagsOf(0), "");
    EXPECT_TRUE(impl.removeTag(0, 40000)) << "a delete of nothing completes";
    // The three counts are one insert and two removals; the repeated add in between gave none.
    EXPECT_EQ(dbcc(), before + 3) << "each removal counts, whatever it removed";
}

TEST_F(PresetEdits, TenCategoryTagsRefuseAnotherOfAnySubGroupButNotAFlatGroupTag)
{
    // Tags 20001 to 20010 fill the limit of ten exactly.
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(impl.addTag(0, 20000 + i)) << i;
    const int64_t before = dbcc();
    EXPECT_FALSE(impl.addTag(0, 20011));
    EXPECT_FALSE(impl.addTag(0, 30001)) << "another sub-group of Categories";
    // Preset 0 carries 20001 already, so a duplicate check made first would return true here, as
    // it does in the test above.
    EXPECT_FALSE(impl.addTag(0, 20001)) << "the limit is checked before the duplicate";
    EXPECT_EQ(dbcc(), before) << "a refused tag writes nothing";
    EXPECT_TRUE(impl.addTag(0, 40001)) << "a Features tag has no parent group";
    EXPECT_TRUE(impl.addTag(0, 50001));
    EXPECT_TRUE(impl.addTag(0, 3)) << "a mark is no category tag";
    // Both ends of the range are removed: 20005 and 20010 are gone from the list below. Four
    // category tags remain, which is why 30001, refused earlier, is now accepted.
    EXPECT_TRUE(impl.removeTagsInRange(0, 20005, 20010));
    EXPECT_EQ(tagsOf(0), "3;20001;20002;20003;20004;40001;50001;");
    EXPECT_TRUE(impl.addTag(0, 30001)) << "below the limit again";
}

TEST_F(PresetEdits, FavouriteMarksInsertUpdateAndDeleteOneRow)
{
    struct Step
    {
        int32_t mark;
        // Expected tags of preset 0 after the step, each followed by a semicolon.
        const char* rows;
        // By how much the step moves the change counter.
        int counted;
    };
    // The order matters, as each step starts from the mark the previous one left. The first -1
    // finds no mark and counts 0, the later one deletes mark 4 and counts 1; removeTag, by
    // contrast, counts an empty removal too.
    const Step steps[] = {
        {-1, "", 0},   // no mark to take away: nothing written
        {2, "2;", 1},  // insert
        {0, "0;", 1},  // update: the preset is junk now
        {4, "4;", 1},  // update
        {-1, "", 1},   // delete
        {5, "", 0},    // past the group's tags: ignored
        {99, "", 0},   // far past
        {-7, "", 0},   // below -1
        {1, "1;", 1},  // insert again
        {-5, "1;", 0}, // an invalid index leaves the mark as it is
    };
    LogCapture log;
    for (const Step& step : steps)
    {
        const int64_t before = dbcc();
        impl.setFavouriteMark(0, step.mark);
        // The query has no tag range, so an update that added a second row instead of replacing
        // the first would show up as two tags.
        EXPECT_EQ(rows("SELECT tagID FROM tagMap WHERE presetID=0;"), step.rows) << step.mark;
        EXPECT_EQ(dbcc() - before, step.counted) << step.mark;
    }
    EXPECT_TRUE(log.contains("setFavouriteMark: mark 5 of preset 0 ignored, marks are 0..4"));
    EXPECT_EQ(tagsOf(1), "") << "the other preset is untouched";
}

TEST_F(PresetEdits, FieldsByCode)
{
    // The codes have a gap: 5 belongs to no column and is used below as the failing case.
    const std::pair<int32_t, const char*> fields[] = {
        {1, "author"}, {2, "desc"}, {3, "use"}, {4, "name"}, {7, "bank"}};
    for (const auto& [code, column] : fields)
    {
        const int64_t before = dbcc();
        // The apostrophe would end a quoted SQL literal early, so it must arrive as plain data.
        impl.setPresetField(1, code, std::string("it's ") + column);
        // Reading the column directly catches a wrong code that setter and getter share, which the
        // round trip through presetField() alone would miss.
        EXPECT_EQ(rows(std::string("SELECT ") + column + " FROM presets WHERE presetID=1;"),
                  std::string("it's ") + column + ";");
        // The arguments are swapped between the two: presetField() takes the code first,
        // setPresetField() the preset first.
        EXPECT_EQ(impl.presetField(code, 1), std::string("it's ") + column);
        EXPECT_EQ(dbcc(), before + 1);
    }
    LogCapture log;
    const int64_t before = dbcc();
    impl.setPresetField(0, 5, "x");
    // Code 5 gives an empty column name, hence the two spaces in the message. The failure is
    // logged, not thrown, and doesn't count as a change.
    EXPECT_TRUE(log.contains("could not change field  to 'x' for presetID 0, error: "))
        << log.text();
    EXPECT_EQ(dbcc(), before);
    EXPECT_EQ(rows("SELECT name, author, desc, use, bank FROM presets WHERE presetID=0;"),
              "Fat||||;");
}

TEST_F(PresetEdits, BanksAndAuthorsAreRenamedEverywhereOnlyByTheirCodes)
{
    // Runs before preset 2 is added, so presets 0 and 1 alone get these values and preset 2 must
    // come through both renames unchanged.
    sql("UPDATE presets SET bank='Old', author='Ann';");
    preset(2, "Other", "\\User", 4);
    sql("UPDATE presets SET bank='Keep' WHERE presetID=2;");
    const int64_t before = dbcc();
    impl.renameBankOrAuthor(2, "Old", "New");
    impl.renameBankOrAuthor(4, "Old", "New");
    EXPECT_EQ(dbcc(), before) << "codes other than 1 and 7 do nothing";
    impl.renameBankOrAuthor(7, "Old", "New");
    // Two rows change their bank, yet the counter moves by one: it counts the rename, not the
    // rows.
    EXPECT_EQ(dbcc(), before + 1);
    impl.renameBankOrAuthor(1, "Ann", "Bo");
    EXPECT_EQ(rows("SELECT bank, author FROM presets ORDER BY presetID;"), "New|Bo;New|Bo;Keep|;");
}

TEST_F(PresetEdits, RenamesAndPathsCommitAndCount)
{
    const int64_t before = dbcc();
    impl.renamePreset(0, "Fatter 'one'");
    impl.setPresetPath(1, "\\User\\Moved");
    EXPECT_EQ(rows("SELECT name, path FROM presets ORDER BY presetID;"),
              "Fatter 'one'|\\Local\\Bass;Thin|\\User\\Moved;");
    EXPECT_EQ(dbcc(), before + 2);
    EXPECT_EQ(qxr_test::rowsOf(f.db, "SELECT name FROM presets WHERE presetID=0;"), "Fatter 'one';")
        << "committed: another connection sees it";
}

TEST_F(PresetEdits, NotificationsReachTheAskerAloneWhileAStateIsPublished)
{
    // All delegates write to this one list, so the checks cover the order between delegates as
    // well as who was told.
    std::vector<std::string> heard;
    NotedDelegate first(heard, "first"), second(heard, "second");
    impl.addDelegate(&first);
    impl.addDelegate(&second);

    // Outside a state change the asker makes no difference: first hears of it too, and before
    // second, in the order they were added.
    impl.notifyPresetsChanged(&second);
    impl.notifyFoldersChanged(nullptr);
    impl.notifySearchesChanged();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"first presets", "second presets", "first folders",
                                        "second folders", "first searches", "second searches"}));

    // A delegate that answers the state change with notifications of its own.
    struct Publisher : NotedDelegate
    {
        using NotedDelegate::NotedDelegate;
        // Runs inside publishState(), so its three notifications are sent while the state is being
        // published.
        void stateChanged(AM_Presets::Database&, int32_t, int32_t) override
        {
            impl->notifyPresetsChanged(this);
            impl->notifyFoldersChanged(nullptr);
            impl->notifySearchesChanged();
        }
        AM_Presets::Database::Impl* impl = nullptr;
    } publisher(heard, "publisher");
    // Set before the delegate is added, since stateChanged() uses the pointer without a check.
    publisher.impl = &impl;
    impl.addDelegate(&publisher);
    heard.clear();
    // Picks whichever of the two states is not the published one, so that there is a change to
    // publish.
    impl.setState(impl.publishedState() == AM_Presets::Scanning ? AM_Presets::Parsing
                                                                : AM_Presets::Scanning);
    impl.publishState();
    EXPECT_EQ(heard, (std::vector<std::string>{"publisher presets", "first searches",
                                               "second searches", "publisher searches"}))
        << "only the asker hears of presets, nobody of folders; searches go to everyone";
    // The delegates are locals while impl belongs to the fixture and outlives them, so their
    // pointers are taken out before they go out of scope.
    impl.removeDelegate(&publisher);
    impl.removeDelegate(&second);
    impl.removeDelegate(&first);
}

} // namespace
