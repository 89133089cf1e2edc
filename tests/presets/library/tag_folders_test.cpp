// The tag and untagged folders over a real library: names, counts with and
// without junk, the drop answers for tagged and untagged presets, adding and
// replacing a category tag, the remove action, hidden empty tags, the
// category ranges, and "[no Tags]" with its drop.
#include "CategoryRig.h"
#include "LockIntruder.h"

#include "presetdb/AM_Sqlite.h"
#include "presets/library/PresetTagFolders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

namespace
{

using Strings = std::vector<std::string>;

class TagFolders : public qxr_test::CategoryLibrary
{
protected:
    void SetUp() override
    {
        CategoryLibrary::SetUp();
        warm = preset("warm.qxp", "Character:\n'Warm'\n");
        bass = preset("bass.qxp", "Categories:\n'Bass: Synth Bass'\nFeatures:\n'Mono'\n");
        plain = preset("plain.qxp");
        library();
    }
    // The preset's tag IDs in ascending order, joined by ",".
    std::string tagsOf(const std::string& path)
    {
        std::string out;
        const std::string ids =
            rows("SELECT tagID FROM tagMap WHERE presetID=" + std::to_string(idOf(path)) +
                 " ORDER BY tagID;");
        for (char ch : ids)
            out += ch == ';' ? ',' : ch;
        if (!out.empty())
            out.pop_back();
        return out;
    }

    // How often the line was recorded since the lines were last taken.
    size_t count(const std::string& line)
    {
        return static_cast<size_t>(std::count(viewMan.lines.begin(), viewMan.lines.end(), line));
    }

    // Both ways of taking tags off: "Remove Tag" on the one preset of the
    // "Mono" folder, and the presets dropped onto "[no Tags]".
    void removeMonoAndUntag(const std::vector<std::string>& untagged)
    {
        viewMan.takeLines();
        PresetFolder& mono = folder("\\Tags\\Features\\Mono");
        PresetListItems items = mono.listPresets();
        ASSERT_EQ(items.size(), 1u);
        std::vector<PresetListItem*> selected{&items.front()};
        mono.performRemoveAction(selected);
        qxr_test::Drag untag;
        untag.presets(untagged);
        untag.drop(folder("\\Tags\\[no Tags]"));
    }

    std::string warm, bass, plain;
};

TEST_F(TagFolders, TagFoldersCountTheirPresetsAndLeaveJunkOutUnlessShown)
{
    EXPECT_EQ(shown(folder("\\Tags\\Character\\Warm")), "Warm (1)");
    EXPECT_EQ(listed(folder("\\Tags\\Features\\Mono")), (Strings{"bass"}));
    EXPECT_EQ(folder("\\Tags\\Character\\Warm").getTagID(), std::optional<int64_t>(50002));
    impl().setFavouriteMark(idOf(warm), 0);
    EXPECT_EQ(shown(folder("\\Tags\\Character\\Warm")), "Warm (0)");
    EXPECT_TRUE(listed(folder("\\Tags\\Character\\Warm")).empty());
    viewMan.setPreference("PresetBrowser", "ShowJunk", "YES", 0, 1, false);
    EXPECT_EQ(shown(folder("\\Tags\\Character\\Warm")), "Warm (1)");
}

TEST_F(TagFolders, TheAlternativeNameNamesTheFolderWhenAsked)
{
    const AM_Tags::Tag tag{"Synth Bass", {"SynBass"}, 20001};
    EXPECT_EQ(PresetTagFolder(tag, true).getNameRef(), "SynBass");
    EXPECT_EQ(PresetTagFolder(tag, false).getNameRef(), "Synth Bass");
    const AM_Tags::Tag bare{"Sub Bass", {}, 20002};
    EXPECT_EQ(PresetTagFolder(bare, true).getNameRef(), "Sub Bass");
    EXPECT_EQ(PresetTagFolder(bare, true).getRemoveActionText(), "Remove Tag 'Sub Bass'");
}

TEST_F(TagFolders, DropAnswersCountThePresetsThatWouldChange)
{
    struct Case
    {
        Strings paths;
        bool control;
        const char* answer;
    };
    const Case cases[] = {
        {{warm, plain}, false, "Add Tag %1|Warm|1|32"},
        {{warm, plain}, true, "Add Tag %1|Warm|1|32"},
        {{bass, plain}, false, "Add Tag %1|Warm|2|32"},
        {{bass, plain}, true, "Change Tag To %1|Warm|2|16"},
        {{warm}, false, "Preset has already Tag %1|Warm|0|0"},
        {{local("._warm.qxp")}, false, "Not Allowed||0|0"},
    };
    for (const Case& c : cases)
    {
        qxr_test::Drag drag;
        drag.presets(c.paths);
        if (c.control)
            drag.control();
        EXPECT_EQ(drag.answer(folder("\\Tags\\Character\\Warm")), c.answer)
            << c.paths.size() << c.control;
    }
    impl().addTag(idOf(plain), 50002);
    qxr_test::Drag all;
    all.presets({warm, plain});
    EXPECT_EQ(all.answer(folder("\\Tags\\Character\\Warm")),
              "Presets have already Tag %1|Warm|0|0");
}

TEST_F(TagFolders, AddingKeepsOtherTagsAndReplacingClearsTheCategory)
{
    qxr_test::Drag add;
    add.presets({bass});
    ASSERT_TRUE(add.drop(folder("\\Tags\\Categories\\Lead\\Soft Lead")));
    EXPECT_EQ(tagsOf(bass), "20001,30001,40000");

    qxr_test::Drag replace;
    replace.presets({bass}).control();
    EXPECT_EQ(replace.answer(folder("\\Tags\\Categories\\Bass\\Sub Bass")),
              "Change Tag To %1|Sub Bass|1|16");
    ASSERT_TRUE(replace.drop(folder("\\Tags\\Categories\\Bass\\Sub Bass")));
    EXPECT_EQ(tagsOf(bass), "20002,40000")
        << "every sub-group of the categories is cleared, the features stay";
}

// Another program that asks for the library's write lock while a "Change
// Tag To" drop adds the new tag: the lock is held from the removal of the
// old category to the add, so the other program waits and the preset gets
// its new category whole. With the lock held from before the drop, nothing
// is removed and the box names the library.
TEST_F(TagFolders, ChangeTagToIsOneStepAnotherProgramCannotSplit)
{
    qxr_test::LockIntruder intruder(impl().path(), impl().connection().get(),
                                    "INSERT INTO main.tagMap");
    qxr_test::Drag replace;
    replace.presets({bass}).control();
    const bool dropped = replace.drop(folder("\\Tags\\Categories\\Bass\\Sub Bass"));
    intruder.stop();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(intruder.beginResult, SQLITE_BUSY) << "the other program got in between";
    EXPECT_EQ(tagsOf(bass), "20002,40000");
    EXPECT_NE(qxr_test::readFile(bass).find("Categories:\n'Bass:Sub Bass'\n"), std::string::npos);

    viewMan.takeLines();
    AM_Sqlite::execute(intruder.other, "BEGIN IMMEDIATE;");
    qxr_test::Drag back;
    back.presets({bass}).control();
    back.drop(folder("\\Tags\\Categories\\Bass\\Synth Bass"));
    AM_Sqlite::execute(intruder.other, "COMMIT;");
    EXPECT_EQ(tagsOf(bass), "20002,40000");
    EXPECT_EQ(count("box 'Tag could not be set.' 'The preset library could not store it. Another "
                    "program may be writing to the library; try again.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
}

// A character tag set over its pair partner while another program asks for
// the write lock: the partner's removal and the add are one step, so the
// other program waits and the preset never ends with neither tag.
TEST_F(TagFolders, ATagReplacingItsPartnerIsOneStepAnotherProgramCannotSplit)
{
    qxr_test::LockIntruder intruder(impl().path(), impl().connection().get(),
                                    "INSERT INTO main.tagMap");
    const bool set = list->setPresetTag(idOf(warm), 50003, ModulePresetList::kNotifyAll);
    intruder.stop();
    EXPECT_TRUE(set);
    EXPECT_EQ(intruder.beginResult, SQLITE_BUSY) << "the other program got in between";
    EXPECT_EQ(tagsOf(warm), "50003");
}

// A "Change Tag To" drop of a preset whose file cannot be rewritten (here
// the place of its safety copy is taken by a folder) leaves its old
// category in the database as in the file, and says so.
TEST_F(TagFolders, ChangeTagToOfAFileThatCannotBeRewrittenKeepsItsCategory)
{
    const std::string before = qxr_test::readFile(bass);
    std::filesystem::create_directories(bass + ".bkp/in the way");
    viewMan.takeLines();
    qxr_test::Drag replace;
    replace.presets({bass}).control();
    replace.drop(folder("\\Tags\\Categories\\Bass\\Sub Bass"));
    EXPECT_EQ(tagsOf(bass), "20001,40000");
    EXPECT_EQ(qxr_test::readFile(bass), before);
    EXPECT_EQ(count("box 'Tag not saved' 'The preset file could not be written, so its tags stay "
                    "as they were. Its folder may be read-only.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
}

// A tag folder that outlived its tag (the tag model was read again after
// another program rewrote the tags database): a drop on it is not offered,
// and one made all the same tags nothing and says why.
TEST_F(TagFolders, ADropOnATagTheModelNoLongerHoldsIsRefusedAndSaysSo)
{
    PresetFolder* gone =
        folder("\\Tags\\Character").addChild(std::make_unique<PresetTagFolder>("Gone", 77777));
    qxr_test::Drag drag;
    drag.presets({plain});
    EXPECT_EQ(drag.answer(*gone), "Tag %1 is no longer defined|Gone|0|0");
    EXPECT_FALSE(gone->performDrop(drag.session));
    EXPECT_EQ(tagsOf(plain), "");
    EXPECT_EQ(count("box 'Tag could not be set.' 'The tag is no longer in the library's tag "
                    "definition.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
}

TEST_F(TagFolders, CategoryRangesCoverTheSiblingSubGroups)
{
    const AM_Tags::Description& tags = impl().tagModel();
    using Range = std::optional<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(tagCategoryRange(tags, 20001), Range(std::make_pair(20000, 30001)));
    EXPECT_EQ(tagCategoryRange(tags, 40001), Range(std::make_pair(40000, 40001)));
    EXPECT_EQ(tagCategoryRange(tags, 77777), Range());
}

TEST_F(TagFolders, TheRemoveActionTakesTheTagOffTheSelectedPresets)
{
    impl().addTag(idOf(plain), 40000);
    PresetFolder& mono = folder("\\Tags\\Features\\Mono");
    PresetListItems items = mono.listPresets();
    ASSERT_EQ(items.size(), 2u);
    std::vector<PresetListItem*> selected{&items.front()};
    mono.performRemoveAction(selected);
    EXPECT_EQ(tagsOf(bass), "20001");
    EXPECT_EQ(tagsOf(plain), "40000");
}

// "Remove Tag" on selected presets and a drop onto "[no Tags]" while
// another program holds the library's write lock: the presets keep their
// tags, and a box names those the library could not change.
TEST_F(TagFolders, RemovingTagsWhileAnotherProgramWritesKeepsThemAndSaysSo)
{
    AM_Sqlite::Connection other = AM_Sqlite::openDatabase(impl().path());
    AM_Sqlite::execute(other, "BEGIN IMMEDIATE;");
    removeMonoAndUntag({warm, bass});
    AM_Sqlite::execute(other, "COMMIT;");
    EXPECT_EQ(tagsOf(bass), "20001,40000");
    EXPECT_EQ(tagsOf(warm), "50002");
    EXPECT_EQ(count("box 'Tag could not be removed.' 'The preset library could not store the "
                    "change. Another program may be writing to the library; try again.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
    EXPECT_EQ(count("box 'Tags could not be removed.' 'Untagged 0 of 2 presets.\n'warm', 'bass': "
                    "The preset library could not store the change. Another program may be "
                    "writing to the library; try again.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
}

// A tag taken off a preset whose file cannot be rewritten (the place of its
// safety copy is taken by a folder) stays in the database as in the file,
// by "Remove Tag" as by "[no Tags]", and the box says so.
TEST_F(TagFolders, RemovingTagsOfAFileThatCannotBeRewrittenKeepsThem)
{
    const std::string before = qxr_test::readFile(bass);
    std::filesystem::create_directories(bass + ".bkp/in the way");
    removeMonoAndUntag({bass, plain});
    EXPECT_EQ(tagsOf(bass), "20001,40000");
    EXPECT_EQ(qxr_test::readFile(bass), before);
    EXPECT_EQ(count("box 'Tag not saved' 'The preset file could not be written, so its tags stay "
                    "as they were. Its folder may be read-only.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
    EXPECT_EQ(count("box 'Tag not saved' 'Untagged 1 of 2 presets.\n'bass': The preset file could "
                    "not be written, so its tags stay as they were. Its folder may be read-only.'"),
              1u)
        << testing::PrintToString(viewMan.lines);
}

TEST_F(TagFolders, AGroupFolderShowsOnlyTagsWithPresets)
{
    auto group = std::make_unique<PresetTagFolder>("Character", 50000);
    const AM_Tags::TagGroup* character =
        impl().tagModel().findGroupByName("Character", AM_Tags::sameName);
    ASSERT_NE(character, nullptr);
    for (const AM_Tags::Tag& tag : character->tags)
        group->addChild(std::make_unique<PresetTagFolder>(tag, false));
    PresetFolder* attached = folder("\\Tags").addChild(std::move(group));
    EXPECT_TRUE(attached->getChildren().empty()) << "no count is known yet";
    for (PresetFolder* child : attached->PresetFolder::getChildren())
        child->recount();
    Strings names;
    for (PresetFolder* child : attached->getChildren())
        names.push_back(child->getDisplayName());
    EXPECT_EQ(names, (Strings{"Warm (1)"}));
}

TEST_F(TagFolders, UntaggedListsPresetsWithoutCategoryTagsAndTakesTheRestOff)
{
    impl().tagsNoCheck(idOf(plain), {10000});
    PresetFolder& untagged = folder("\\Tags\\[no Tags]");
    EXPECT_EQ(listed(untagged), (Strings{"plain"})) << "tags below 20000 do not count";
    qxr_test::Drag none;
    none.presets({warm, plain});
    EXPECT_EQ(none.answer(untagged), "Remove All Tags||2|16");
    qxr_test::Drag some;
    some.presets({plain});
    ASSERT_TRUE(some.drop(untagged));
    EXPECT_EQ(tagsOf(plain), "");
    impl().setFavouriteMark(idOf(warm), 1);
    qxr_test::Drag marked;
    marked.presets({warm});
    ASSERT_TRUE(marked.drop(untagged));
    EXPECT_EQ(tagsOf(warm), "1") << "the mark stays";
    qxr_test::Drag nothing;
    nothing.presets({warm});
    EXPECT_EQ(nothing.answer(untagged), "Not Allowed||0|0");
}

TEST_F(TagFolders, WithoutAReadyDatabaseNoPresetCountsAsTaggedAndNothingChanges)
{
    impl().setState(AM_Presets::Parsing);
    qxr_test::Drag drag;
    drag.presets({warm});
    EXPECT_EQ(drag.answer(folder("\\Tags\\Character\\Warm")), "Add Tag %1|Warm|1|32");
    EXPECT_FALSE(drag.drop(folder("\\Tags\\Character\\Dark")));
    impl().setState(AM_Presets::Refreshing);
    EXPECT_EQ(folder("\\Tags\\Character\\Warm").countPresets(), 0u);
    qxr_test::Drag untag;
    untag.presets({warm});
    EXPECT_EQ(untag.answer(folder("\\Tags\\[no Tags]")), "Not Allowed||0|0");
    impl().setState(AM_Presets::Ready);
    EXPECT_EQ(tagsOf(warm), "50002");
}

} // namespace
