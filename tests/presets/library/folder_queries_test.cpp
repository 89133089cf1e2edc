// The folder query texts, byte for byte, and that they run on a real
// database with hostile folder paths.
#include "presets/library/PresetFolderQueries.h"

#include "presetdb/TagsFixture.h"

#include <gtest/gtest.h>

namespace
{

// The two spaces before the last AND are part of the expected text. The tag limit stands in the ON
// clause, so a preset with no tag below 10000 still gives one row, with a NULL tagID.
const std::string kListHead = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM "
                              "main.presets p LEFT JOIN main.tagMap m ON m.presetID = "
                              "p.presetID  AND m.tagID < 10000";
const std::string kCountHead = "SELECT COUNT(*) FROM main.presets p LEFT JOIN main.tagMap m ON "
                               "m.presetID = p.presetID  AND m.tagID < 10000";
// The inner m hides the joined one: a preset that has tag 0 among others loses all its rows, and
// an untagged preset stays.
const std::string kNotJunk =
    "p.presetID NOT IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=0)";

TEST(FolderQueries, ConditionQueries)
{
    EXPECT_EQ(buildConditionListQuery("", true, std::nullopt), kListHead + ";");
    EXPECT_EQ(buildConditionCountQuery("p.author = ?", false, std::nullopt),
              kCountHead + " WHERE p.author = ? AND " + kNotJunk + ";");
    EXPECT_EQ(buildConditionListQuery("p.path = 'x'", true, std::nullopt),
              kListHead + " WHERE p.path = 'x';");
    // GLOB takes the paths below the folder and the equality takes the folder itself. Without the
    // parentheses, AND would bind first and the junk condition would apply to the equality alone.
    EXPECT_EQ(buildConditionListQuery("", false, std::string("\\Local")),
              kListHead + " WHERE (p.path GLOB '\\Local\\*' OR p.path = '\\Local') AND " +
                  kNotJunk + ";");
}

TEST(FolderQueries, TagCountQueries)
{
    // The subquery is left open here; each expectation closes it, before any further condition.
    const std::string head = "SELECT COUNT(p.presetID) FROM main.presets p WHERE p.presetID IN "
                             "(SELECT m.presetID FROM main.tagMap m WHERE m.tagID=5";
    EXPECT_EQ(buildTagFolderCountQuery(5, true, std::nullopt), head + ");");
    EXPECT_EQ(buildTagFolderCountQuery(5, false, std::nullopt), head + ") AND " + kNotJunk + ";");
}

TEST(FolderQueries, TheDuplicateQueryHasNoSchemaAndNoSemicolon)
{
    EXPECT_EQ(buildDuplicateNameQuery(std::nullopt),
              "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM presets p LEFT JOIN "
              "tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE p.name IN (SELECT "
              "name FROM presets GROUP BY name HAVING COUNT(name) > 1) ORDER BY p.name COLLATE "
              "NOCASE");
}

TEST(FolderQueries, HostileFolderPathsStillGiveValidStatements)
{
    qxr_test::DbFolder f;
    qxr_test::writeFile(f.tags, qxr_test::kExampleDefinition);
    AM_Presets::Database database(f.db);
    database.impl().setScanProcedure(qxr_test::skipScan);
    ASSERT_TRUE(qxr_test::openDb(database.impl(), f));
    qxr_test::finishScan(database.impl());
    // In the SQL literal '' stands for one quote, so preset 1 lies in \Local\Rock'n [Roll].
    AM_Sqlite::execute(database.impl().connection(),
                       "INSERT INTO presets(presetID,name,format,path,last) VALUES "
                       "(1,'A',1,'\\Local\\Rock''n [Roll]',0),(2,'A',1,'\\Local\\x',0);");
    // A bare quote would end the SQL string early, and GLOB reads [Roll] as a single character out
    // of R, o and l.
    const std::string folder = "\\Local\\Rock'n [Roll]";
    EXPECT_EQ(database.queryCount(buildConditionCountQuery("", true, folder)), 1);
    EXPECT_EQ(database.queryCount(buildTagFolderCountQuery(3, false, folder)), 0);
    // Names are counted over the whole table: preset 1 is listed although its namesake, preset 2,
    // lies in \Local\x.
    EXPECT_EQ(database.impl().queryPresets(buildDuplicateNameQuery(folder), {}).size(), 1u);
    EXPECT_EQ(database.impl().queryPresets(buildDuplicateNameQuery(std::nullopt), {}).size(), 2u);
}

} // namespace
