// The preset queries over a real database: listings with marks and sorting,
// counts, single records and metadata, look-ups by name and file, tags and
// marks, tag definition rows, and which operations log or throw on errors.
#include "TagsFixture.h"

#include "presetdb/AM_TagRows.h"
#include "presetdb/AM_TagsDatabase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using AM_Presets::Database;
using qxr_test::DbFolder;
using qxr_test::LogCapture;

namespace
{

class PresetQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qxr_test::writeTagsDatabase(f.tags + "db");
        impl.addRootFolder("\\Local", f.dir.file("Presets"));
        impl.setScanProcedure(qxr_test::skipScan);
        qxr_test::openDb(impl, f);
        qxr_test::finishScan(impl);
        AM_Sqlite::execute(impl.connection(), R"SQL(
            INSERT INTO presets VALUES(0,'bass 1',1,'\Local\Bass',10,'Ann','d0','u0','B1');
            INSERT INTO presets VALUES(1,'Lead',4,'\Local\Lead',11,NULL,NULL,NULL,NULL);
            INSERT INTO presets VALUES(2,'Ähm',1,'\Local\Bass\Deep',12,'','','','');
            INSERT INTO presets VALUES(3,'Odd',0,'\Local',13,'','','','');
            INSERT INTO tagMap VALUES(0,3);
            INSERT INTO tagMap VALUES(0,20002);
            INSERT INTO tagMap VALUES(0,20001);
            INSERT INTO tagMap VALUES(0,40000);
            INSERT INTO tagMap VALUES(0,99999);
            INSERT INTO tagMap VALUES(2,0);
        )SQL");
    }

    DbFolder f;
    Database database{f.db};
    Database::Impl& impl = database.impl();
};

TEST_F(PresetQueries, ListingsCarryMarksFoldersAndExtensions)
{
    const auto entries = impl.queryPresets(
        std::string(AM_Presets::kPresetListingSelect) + "1 ORDER BY p.presetID;", {});
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]->name, "bass 1");
    EXPECT_EQ(entries[0]->mark, 3);
    EXPECT_EQ(entries[0]->extension, ".qxp");
    EXPECT_EQ(entries[0]->dbFolderPath, "\\Local\\Bass");
    EXPECT_EQ(entries[0]->folderPath.string(), f.dir.file("Presets/Bass"));
    EXPECT_EQ(entries[1]->mark, -1) << "no mark";
    EXPECT_EQ(entries[1]->extension, ".fxp");
    EXPECT_EQ(entries[2]->mark, 0);
    EXPECT_EQ(entries[3]->extension, "") << "format 0";
}

TEST_F(PresetQueries, ListingsSortByTheComparatorOnUtf16Keys)
{
    int calls = 0;
    const auto sorted = impl.queryPresets(std::string(AM_Presets::kPresetListingSelect) + "1;",
                                          [&](const std::u16string& a, const std::u16string& b)
                                          { return ++calls, a < b ? -1 : (a == b ? 0 : 1); });
    std::vector<std::string> names;
    for (const auto& entry : sorted)
        names.push_back(entry->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Lead", "Odd", "bass 1", "\xc3\x84hm"}));
    EXPECT_GT(calls, 0);
    const auto bound = impl.queryPresetsWithParams(std::string(AM_Presets::kPresetListingSelect) +
                                                       "p.path=? OR p.name=?;",
                                                   {"\\Local\\Bass", "Odd"}, {});
    EXPECT_EQ(bound.size(), 2u);
}

TEST_F(PresetQueries, CountsKeepTheLow32Bits)
{
    EXPECT_EQ(database.queryCount("SELECT 4294967297;"), 1);
    EXPECT_EQ(database.queryCount("SELECT NULL;"), 0);
    EXPECT_EQ(database.queryCount("SELECT presetID FROM presets WHERE presetID=77;"), 0);
    EXPECT_EQ(database.queryCountWithParams("SELECT count(*) FROM presets WHERE path=?;",
                                            {"\\Local\\Bass"}),
              1);
}

TEST_F(PresetQueries, SingleRecordsAndMetadata)
{
    const auto entry = impl.presetEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "bass 1");
    EXPECT_EQ(entry->mark, 3);
    EXPECT_EQ(impl.presetEntry(77), nullptr);

    const auto meta = impl.presetMetaData(0);
    EXPECT_EQ(meta->author, "Ann");
    EXPECT_EQ(meta->description, "d0");
    EXPECT_EQ(meta->usage, "u0");
    EXPECT_EQ(meta->bank, "B1");
    const std::map<int64_t, std::vector<int64_t>> tags = {{2, {20001, 20002}}, {4, {40000}}};
    EXPECT_EQ(meta->tags, tags) << "marks and unknown IDs are left out, each list ascending";
    const auto missing = impl.presetMetaData(77);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->author.empty() && missing->tags.empty());

    EXPECT_EQ(impl.presetPath(2), "\\Local\\Bass\\Deep");
    EXPECT_EQ(impl.presetPath(77), "");
    const std::pair<int32_t, const char*> fields[] = {
        {1, "Ann"}, {2, "d0"}, {3, "u0"}, {4, "bass 1"}, {7, "B1"}};
    for (const auto& [code, text] : fields)
        EXPECT_EQ(impl.presetField(code, 0), text) << code;
    EXPECT_EQ(impl.presetField(1, 1), "") << "NULL";
    LogCapture log;
    EXPECT_EQ(impl.presetField(5, 0), "");
    EXPECT_TRUE(log.contains("ERROR: Database::Impl::getBank() query 'select  FROM main.presets "
                             "WHERE presetID = ?;' sqlite error:"))
        << log.text();
}

TEST_F(PresetQueries, LookupsByNameFileTagAndMark)
{
    EXPECT_EQ(impl.findPresetIDByName("Lead", ".fxp"), std::vector<int64_t>{1});
    EXPECT_TRUE(impl.findPresetIDByName("Lead", "").empty()) << "no format, no row";
    EXPECT_TRUE(impl.findPresetIDByName("lead", ".fxp").empty());
    EXPECT_EQ(impl.findPresetID("Bass 1", ".qxp", "\\Local\\Bass"), 0) << "ASCII case folding";
    EXPECT_EQ(impl.findPresetID("Bass 1", ".qxp", "\\local\\Bass"), std::nullopt);
    EXPECT_EQ(impl.findPresetID("Bass 1", ".fxp", "\\Local\\Bass"), std::nullopt);
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets/Bass/Bass 1.qxp")), 0);
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets/Bass/Deep/\xc3\x84hm.qxp")), 2);
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets/Lead/Lead.qxp")), std::nullopt);
    EXPECT_TRUE(impl.hasTag(0, 20001));
    EXPECT_FALSE(impl.hasTag(1, 20001));
    EXPECT_EQ(impl.countDefinedTags(0), 4);
    EXPECT_EQ(impl.favouriteMark(0), 3);
    EXPECT_EQ(impl.favouriteMark(2), 0);
    EXPECT_EQ(impl.favouriteMark(1), std::nullopt);
    EXPECT_EQ(impl.folderPathsUnder("\\Local\\Bass"),
              (std::vector<std::string>{"\\Local\\Bass", "\\Local\\Bass\\Deep"}));
    EXPECT_EQ(impl.queryStrings("SELECT name FROM presets WHERE format=1 ORDER BY presetID;"),
              (std::vector<std::string>{"bass 1", "\xc3\x84hm"}));
}

TEST_F(PresetQueries, ValuesFromOutsideCannotChangeTheStatements)
{
    const std::string hostile = "x' OR '1'='1";
    EXPECT_TRUE(impl.findPresetIDByName(hostile, ".qxp").empty());
    EXPECT_EQ(impl.findPresetID(hostile, ".qxp", hostile), std::nullopt);
    EXPECT_TRUE(impl.folderPathsUnder("\\Local') OR ('1'='1").empty());
    EXPECT_TRUE(impl.folderPathsUnder("\\*").empty());
    EXPECT_EQ(database.queryCount("SELECT count(*) FROM presets;"), 4);
}

TEST_F(PresetQueries, TagRowsLogOrThrowAsTheirCallersExpect)
{
    const auto c = AM_Sqlite::openDatabase(f.tags + "db");
    LogCapture log;
    AM_Tags::insertTag(c, 20001, "Again", 2, "");
    EXPECT_TRUE(log.contains("sqlite error:")) << "a taken ID is logged";
    EXPECT_THROW(AM_Tags::insertTagGroup(c, 2, "Twice", 0, std::nullopt, ""),
                 AM_Sqlite::exceptions::constraint);
    EXPECT_EQ(AM_Tags::findTagGroupID(c, nullptr, "Bass", 1), 2);
    EXPECT_EQ(AM_Tags::findTagGroupID(c, nullptr, "Bass", std::nullopt), std::nullopt);
    EXPECT_EQ(AM_Tags::findTagGroupID(c, nullptr, "Categories", std::nullopt), 1);
    EXPECT_EQ(AM_Tags::findTagID(c, "Sub Bass", 2), 20002);
    EXPECT_EQ(AM_Tags::findTagID(c, "Sub Bass", 3), std::nullopt);

    AM_Tags::Description model;
    model.groups.push_back({"Categories", {"Cat", "Kategorie"}, {}});
    model.groups.back().tagGroupID = 1;
    EXPECT_EQ(AM_Tags::findTagGroupID(c, &model, "Kategorie", std::nullopt), 1) << "by alias";
    const auto broken = AM_Sqlite::openDatabase(":memory:");
    log.clear();
    EXPECT_EQ(AM_Tags::findTagGroupID(broken, &model, "Cat", std::nullopt), std::nullopt);
    EXPECT_TRUE(log.contains("sqlite error:"));
    EXPECT_THROW(AM_Tags::findTagID(broken, "x", 1), AM_Sqlite::exceptions::error);
}

TEST_F(PresetQueries, LookupsLogErrorsWhileListingsAndRecordsThrow)
{
    AM_Sqlite::execute(impl.connection(), "DROP TABLE main.tagMap; DROP TABLE main.presets;");
    LogCapture log;
    EXPECT_TRUE(impl.queryStrings("SELECT name FROM presets;").empty());
    EXPECT_TRUE(impl.findPresetIDByName("a", ".qxp").empty());
    EXPECT_TRUE(impl.folderPathsUnder("\\Local").empty());
    EXPECT_EQ(impl.presetPath(0), "");
    EXPECT_EQ(impl.findPresetID("a", ".qxp", "\\Local"), std::nullopt);
    EXPECT_EQ(impl.favouriteMark(0), std::nullopt);
    EXPECT_FALSE(impl.hasTag(0, 1));
    EXPECT_EQ(impl.countDefinedTags(0), 0);
    EXPECT_EQ(log.text().find("sqlite error:SQL logic error"), 0u) << log.text();
    const std::string listing = std::string(AM_Presets::kPresetListingSelect) + "1;";
    EXPECT_THROW(impl.queryPresets(listing, {}), AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.queryPresetsWithParams(listing, {}, {}), AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.queryCount("SELECT count(*) FROM presets;"), AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.queryCountWithParams("SELECT ? FROM presets;", {"a"}),
                 AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.presetEntry(0), AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.presetMetaData(0), AM_Sqlite::sqlite_exception);
}

} // namespace
