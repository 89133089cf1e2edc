// The tag model loaded from a built tags database: groups, tags, ranges and
// display names, the NKS mapping fed from the NKS tables, and the look-ups
// between tag IDs and texts.
#include "TagsFixture.h"

#include "presetdb/AM_TagRows.h"
#include "presetdb/AM_TagsDatabase.h"
#include "presets/NKS_Mapping.h"

#include <gtest/gtest.h>

using AM_Tags::Description;
using qxr_test::DbFolder;
using qxr_test::writeFile;

namespace
{

// A mapping that only records the rows it is fed, with the table each came
// from, in order.
class RecordingMapping : public NKS_Mapping
{
public:
    // One call of an add method: the table its row belongs to and the arguments as text, numbers
    // included.
    struct Row
    {
        std::string table;
        std::vector<std::string> values;
    };

    // The look-ups answer with empty lists; the test reads the recorded rows instead.
    std::vector<NKS_TypePair> getTypes(const NKS_CategoryPair&, const std::vector<std::string>&,
                                       const std::vector<std::string>&,
                                       const Description&) const override
    {
        return {};
    }
    std::vector<std::string> getCategoryModes(const NKS_CategoryPair&,
                                              const std::vector<std::string>&,
                                              const std::vector<std::string>&,
                                              const Description&) const override
    {
        return {};
    }
    std::vector<std::string> getFeatureModes(const std::string&,
                                             const std::vector<NKS_CategoryPair>&,
                                             const std::vector<std::string>&,
                                             const Description&) const override
    {
        return {};
    }
    std::vector<std::string> getCharacterModes(const std::string&,
                                               const std::vector<NKS_CategoryPair>&,
                                               const std::vector<std::string>&,
                                               const Description&) const override
    {
        return {};
    }
    std::vector<NKS_TypePair> getPredefinedTypes() const override { return {}; }
    std::vector<std::string> getPredefinedModes() const override { return {}; }
    // The map kind goes first, as text, so values[0] is a number here and a name in the other
    // rows.
    void addTypeMapping(int32_t mapKind, const std::string& category,
                        const std::string& subCategory, const std::string& type,
                        const std::string& subType, const Description&) override
    {
        fed.push_back(
            {"NKSTypes", {std::to_string(mapKind), category, subCategory, type, subType}});
    }
    // The name of the group is copied, not its pointer: the group belongs to the model, which may
    // be gone when the rows are read. A null group is recorded as an empty text.
    void addFeatureMode(const std::string& feature, const std::string& mode,
                        const AM_Tags::TagGroup* group) override
    {
        fed.push_back({"NKSFeatureApplicationModes", {feature, mode, group ? group->name : ""}});
    }
    void addCharacterMode(const std::string& character, const std::string& mode,
                          const AM_Tags::TagGroup* group) override
    {
        fed.push_back({"NKSCharacterModes", {character, mode, group ? group->name : ""}});
    }
    void addCategoryMode(const std::string& category, const std::string& subCategory,
                         const std::string& mode, const Description&) override
    {
        fed.push_back({"NKSCategoryModes", {category, subCategory, mode}});
    }
    void addPredefinedType(const std::string& type, const std::string& subType) override
    {
        fed.push_back({"NKSPreDefinedTypes", {type, subType}});
    }
    void addPredefinedMode(const std::string& mode) override
    {
        fed.push_back({"NKSPreDefinedModes", {mode}});
    }

    // One list for all tables, so that the order between tables is kept as well as that within
    // each.
    std::vector<Row> fed;
};

// The model of a tags database built from the definition text and map.
Description loadFrom(const DbFolder& f, const std::string& definition, const std::string& map,
                     NKS_Mapping* mapping = nullptr)
{
    // Both files are written before the build: without the map, createTagsDatabase would not read
    // the definition but make the default tables.
    writeFile(f.tags, definition);
    writeFile(f.nksmap, map);
    AM_Tags::createTagsDatabase(f.tags + "db", f.tags, f.nksmap);
    const auto c = AM_Sqlite::openDatabase(":memory:");
    // The main database is an empty one in memory, so what the model reads can only come from the
    // attached file. The connection ends with this function, and the model is used after that.
    AM_Sqlite::attachDatabase(c, f.tags + "db", "tagsDB");
    Description model;
    AM_Tags::loadDescription(model, c);
    // The mapping is fed after the model is loaded, because the feed hands it groups of that
    // model.
    if (mapping)
        AM_Tags::feedNksMapping(model, c, *mapping);
    return model;
}

class TagModel : public ::testing::Test
{
protected:
    // Declared before the model, whose initializer writes its files into this folder.
    DbFolder f;
    Description model = loadFrom(f, qxr_test::kExampleDefinition, qxr_test::kSynthMap);
    const AM_Tags::TagGroup& group(const char* name)
    {
        // The result is dereferenced unchecked, and the search gives null for an unknown name, so
        // only names of groups in the example definition may be passed.
        return *model.findGroupByName(name, AM_Tags::sameName);
    }
};

TEST_F(TagModel, LoadsGroupsTagsRangesAndSwitches)
{
    // The six are Favourites, Categories, its sub-groups Bass and Lead, Features and Character.
    ASSERT_EQ(model.groups.size(), 6u);
    const AM_Tags::TagGroup& bass = group("Bass");
    EXPECT_EQ(bass.tagGroupID, 2);
    EXPECT_EQ(bass.parentID, 1);
    // IDs start at the group ID times 10000, here 2 * 10000. Bass holds three tags, so the last is
    // 20002: high is the last ID in use, not one past it.
    EXPECT_EQ(bass.low, 20000);
    EXPECT_EQ(bass.high, 20002);
    EXPECT_EQ(bass.tags[1].aliases, std::vector<std::string>{"SynBass"});
    EXPECT_EQ(group("Character").mode, AM_Tags::TagGroup::kModeCharacter);
    // A top-level group has no parent at all, which differs from a parent 0, the ID of Favourites.
    // The tags of Categories sit in its sub-groups, so its own list is empty.
    EXPECT_FALSE(group("Categories").parentID);
    EXPECT_TRUE(group("Categories").tags.empty());
    EXPECT_EQ(model.nksKind, Description::kNksInstrument);
    EXPECT_EQ(group("Features").displayName, "Features");
    EXPECT_TRUE(model.displaysGroups);
}

TEST(TagModelLoad, AnEffectShowsFeaturesAsApplicationAndAliasesAreTrimmed)
{
    DbFolder f;
    // Within one tag the slash divides the name from its aliases: "Mono/ Solo /One" gives Mono
    // with Solo and One, the spaces around them removed. The map makes it an effect, which changes
    // only the displayed name of the Features group.
    Description model =
        loadFrom(f, "Favourites: 2\nFeatures:\n'Mono/ Solo /One, Poly'\n", "FX\nNKSVersion=1.5\n");
    EXPECT_EQ(model.nksKind, Description::kNksEffect);
    EXPECT_EQ(model.nksVersion, Description::kNksVersion15);
    const AM_Tags::TagGroup* features = model.findGroupByName("Features", AM_Tags::sameName);
    ASSERT_NE(features, nullptr) << "lookups keep the stored name";
    EXPECT_EQ(features->displayName, "Application");
    EXPECT_EQ(features->tags[0].aliases, (std::vector<std::string>{"Solo", "One"}));
}

TEST(TagModelLoad, RowsWithoutAGroupAreSkippedAndDefaultsStandWithoutGlobals)
{
    const auto c = AM_Sqlite::openDatabase(":memory:");
    AM_Sqlite::attachDatabase(c, ":memory:", "tagsDB");
    AM_Tags::createDefaultTagTables(c, "tagsDB.", "QuintarXR_Presets");
    // No group has the ID 42, so the loader has nowhere to put this tag and drops it without an
    // error.
    AM_Tags::insertTag(c, 99999, "Orphan", 42, "");
    AM_Sqlite::execute(c, "DELETE FROM tagsDB.tagGlobals;");
    Description model;
    AM_Tags::loadDescription(model, c);
    // What remains is the default group with its two tags, Junk and Favourite 1.
    ASSERT_EQ(model.groups.size(), 1u);
    EXPECT_EQ(model.groups[0].tags.size(), 2u);
    EXPECT_EQ(model.nksKind, Description::kNksEffect) << "a new model describes an effect";
    EXPECT_TRUE(model.displaysGroups);
    EXPECT_EQ(model.groupOfTag(99999), nullptr);
}

TEST(TagModelLoad, TheNksMappingIsFedInTableOrder)
{
    DbFolder f;
    RecordingMapping mapping;
    // The map names its lines in another order than the one expected below: Mode comes first in
    // the text but is fed second. The feed goes by table, not by line, and one row for each table
    // is enough to show it.
    loadFrom(f, qxr_test::kExampleDefinition,
             "Synth\nNKSVersion=1.0\nMode, \"Dry\"\nType, \"Bass\", \"\"\n"
             "Category, \"Bass\", \"Sub Bass\", \"Bass\", \"Sub Bass\"\n"
             "Feature, \"Mono\", \"Monophonic\"\nCharacter, \"Dark\", \"Synthetic\"\n"
             "CategoryMode, \"Bass\", \"Sub Bass\", \"Chord\"\n",
             &mapping);
    std::vector<std::string> tables;
    for (const auto& row : mapping.fed)
        tables.push_back(row.table + ":" + row.values[0]);
    EXPECT_EQ(tables,
              (std::vector<std::string>{"NKSPreDefinedTypes:Bass", "NKSPreDefinedModes:Dry",
                                        "NKSTypes:0", "NKSFeatureApplicationModes:Mono",
                                        "NKSCharacterModes:Dark", "NKSCategoryModes:Bass"}));
    // Row 3 is the feature mode; its third value is the name of the group passed along with it.
    EXPECT_EQ(mapping.fed[3].values[2], "Features") << "with the Features group";
}

TEST_F(TagModel, TextsOfTagIDs)
{
    // Mode 1 puts the sub-group in front, except where the tag has the group's own name (20000
    // gives "Bass") or the group is no sub-group (Mono). Mode 2 gives the alias, or the name if
    // there is none. Mode 0 and an unknown mode such as 7 give the plain name. An ID outside the
    // groups, such as 20003 just past Bass, gives an empty text.
    const std::tuple<int64_t, int, const char*> cases[] = {
        {20000, 1, "Bass"},     {20001, 1, "Bass:Synth Bass"},
        {40000, 1, "Mono"},     {20001, 2, "SynBass"},
        {20002, 2, "Sub Bass"}, {20001, 0, "Synth Bass"},
        {20003, 1, ""},         {99999, 0, ""},
        {3, 1, "Favourite 3"},  {20001, 7, "Synth Bass"},
    };
    for (const auto& [id, mode, text] : cases)
        EXPECT_EQ(model.groupNameOfTag(id, mode), text) << id << " mode " << mode;
    EXPECT_EQ(model.tagNamesText({}), "");
    // Each tag is written as in mode 1 above and the texts are joined by a comma and a space.
    EXPECT_EQ(model.tagNamesText({30001, 40001}), "Lead:Soft Lead, Poly");
}

TEST_F(TagModel, TagIDsFromText)
{
    const AM_Tags::TagGroup& categories = group("Categories");
    // The IDs come back in ascending order and once each: the second text names Lead first and the
    // tag 20001 twice, by alias and by name. Spaces around an entry are dropped but those around
    // the colon are not, so "Bass : Sub Bass" finds nothing. Unknown entries are left out without
    // an error.
    const std::pair<const char*, std::vector<int64_t>> cases[] = {
        {"Bass:Synth Bass, Lead", {20001, 30000}},
        {" Lead ,Bass:SynBass, Bass:Synth Bass", {20001, 30000}},
        {"Bass : Sub Bass", {}},
        {"Nope:Sub Bass, Bass:Nope", {}},
        {"", {}},
    };
    for (const auto& [text, ids] : cases)
        EXPECT_EQ(model.tagIDsFromText(text, categories), ids) << text;
    EXPECT_EQ(model.tagIDsFromText("Poly, Mono, Poly, Stereo", group("Features")),
              (std::vector<int64_t>{40000, 40001}));
}

TEST_F(TagModel, TagsByPath)
{
    // Ends each name with a semicolon, so an empty text means that no tag was found and two hits
    // could not run together.
    auto names = [&](const char* path)
    {
        std::string out;
        for (const AM_Tags::Tag* tag : model.findTagsByPath(path))
            out += tag->name + ";";
        return out;
    };
    // Three parts are group, sub-group and tag; case is ignored, an alias counts as the name, and
    // "cat" and "CATEGORY" both reach Categories. Two parts are group and tag. Four parts match
    // nothing.
    EXPECT_EQ(names("cat:bass:synth bass"), "Synth Bass;");
    EXPECT_EQ(names("CATEGORY:Bass:synbass"), "Synth Bass;");
    EXPECT_EQ(names("Genre:bass:synth bass"), "");
    EXPECT_EQ(names("features:POLY"), "Poly;");
    EXPECT_EQ(names("bass"), "Bass;") << "every group with such a tag";
    EXPECT_EQ(names("a:b:c:d"), "");
    EXPECT_EQ(names("Bass:Lead"), "");
}

TEST_F(TagModel, CountsSubGroupsAndMetadataTexts)
{
    // Categories has no tags of its own, so its two sub-groups are counted; for Features it is its
    // two tags.
    EXPECT_EQ(model.tagCount(group("Categories")), 2u);
    EXPECT_EQ(model.tagCount(group("Features")), 2u);
    EXPECT_EQ(model.subGroups(1).size(), 2u);
    PresetMetaData meta;
    // The keys are group IDs. 30001 is a tag of Lead but is filed under Bass, and comes out as an
    // entry with the ID -1 and no name, not dropped. Unlike groupNameOfTag, the text of 20000 is
    // the full "Bass:Bass".
    meta.tags = {{2, {20000, 20001, 30001}}, {4, {40001}}};
    std::string categories;
    for (const AM_Tags::Tag& tag : model.tagTextsByCategory(1, meta))
        categories += std::to_string(tag.tagID) + "=" + tag.name + ";";
    EXPECT_EQ(categories, "20000=Bass:Bass;20001=Bass:Synth Bass;-1=;")
        << "an ID the sub-group does not hold";
    const auto features = model.tagTextsByCategory(4, meta);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].name, "Poly");
    // Group 5 exists in the model but has no entry in the metadata, which gives an empty list.
    EXPECT_TRUE(model.tagTextsByCategory(5, meta).empty());
}

} // namespace
