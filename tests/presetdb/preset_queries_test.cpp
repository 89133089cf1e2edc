// The preset queries over a real database: listings with marks and sorting,
// counts, single records and metadata, look-ups by name and file, tags and
// marks, tag definition rows, and which operations log or throw on errors.
#include "TagsFixture.h"

#include "presetdb/AM_TagRows.h"
#include "presetdb/AM_TagsDatabase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using AM_Presets::Database;
using qxr_test::DbFolder;
using qxr_test::LogCapture;

namespace
{

// Opens a database whose root \Local stands for the folder Presets on disk, and fills it with four
// presets that differ where the queries branch: complete texts, NULL texts, a non-ASCII name in a
// nested folder, and format 0. No preset files are created, so a test that depends on files being
// there writes them itself.
class PresetQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qxr_test::writeTagsDatabase(f.tags + "db");
        impl.addRootFolder("\\Local", f.dir.file("Presets"));
        // The scan is replaced before the database is opened, so the rows in the tests are the
        // ones inserted below and not what a scan of the folder would find.
        impl.setScanProcedure(qxr_test::skipScan);
        qxr_test::openDb(impl, f);
        qxr_test::finishScan(impl);
        // Preset 0 gets 20002 before 20001, so a sorted result can't come from insertion order,
        // and 99999, which has no definition. Preset 2 has mark 0, which must stay distinct from
        // preset 1 having no mark.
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

    // Declared first because its path initialises database; members are destroyed in reverse, so
    // it also outlasts the database.
    DbFolder f;
    Database database{f.db};
    Database::Impl& impl = database.impl();
};

TEST_F(PresetQueries, ListingsCarryMarksFoldersAndExtensions)
{
    // The listing text ends where a condition is expected, so "1" selects every row and the ORDER
    // BY follows it. With an empty comparator the order is that of the SQL.
    const auto entries = impl.queryPresets(
        std::string(AM_Presets::kPresetListingSelect) + "1 ORDER BY p.presetID;", {});
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]->name, "bass 1");
    EXPECT_EQ(entries[0]->mark, 3);
    EXPECT_EQ(entries[0]->extension, ".qxp");
    EXPECT_EQ(entries[0]->dbFolderPath, "\\Local\\Bass");
    // The root name \Local is replaced by its folder on disk and the rest of the path is appended
    // with the separators of the file system.
    EXPECT_EQ(entries[0]->folderPath.string(), f.dir.file("Presets/Bass"));
    EXPECT_EQ(entries[1]->mark, -1) << "no mark";
    EXPECT_EQ(entries[1]->extension, ".fxp");
    EXPECT_EQ(entries[2]->mark, 0);
    EXPECT_EQ(entries[3]->extension, "") << "format 0";
}

TEST_F(PresetQueries, ListingsSortByTheComparatorOnUtf16Keys)
{
    int calls = 0;
    // The comparator works on UTF-16 code units: L (0x4C), O (0x4F), b (0x62), Ä (0xC4). Capitals
    // therefore come before small letters and Ä comes last, which differs from the order of
    // insertion.
    const auto sorted = impl.queryPresets(std::string(AM_Presets::kPresetListingSelect) + "1;",
                                          [&](const std::u16string& a, const std::u16string& b)
                                          { return ++calls, a < b ? -1 : (a == b ? 0 : 1); });
    std::vector<std::string> names;
    for (const auto& entry : sorted)
        names.push_back(entry->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Lead", "Odd", "bass 1", "\xc3\x84hm"}));
    EXPECT_GT(calls, 0);
    // The values are bound in the order of the question marks: the path matches preset 0, the name
    // preset 3. Preset 2 in the subfolder is not matched, as the path is compared whole.
    const auto bound = impl.queryPresetsWithParams(std::string(AM_Presets::kPresetListingSelect) +
                                                       "p.path=? OR p.name=?;",
                                                   {"\\Local\\Bass", "Odd"}, {});
    EXPECT_EQ(bound.size(), 2u);
}

TEST_F(PresetQueries, CountsKeepTheLow32Bits)
{
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits leaves 1.
    EXPECT_EQ(database.queryCount("SELECT 4294967297;"), 1);
    // NULL and a result without rows both give 0, so a caller can't tell them from a true count of
    // zero.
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
    // An unknown ID gives a null pointer here, while presetMetaData() below returns an object with
    // empty fields. Callers have to check the entry but may read the metadata straight away.
    EXPECT_EQ(impl.presetEntry(77), nullptr);

    const auto meta = impl.presetMetaData(0);
    EXPECT_EQ(meta->author, "Ann");
    EXPECT_EQ(meta->description, "d0");
    EXPECT_EQ(meta->usage, "u0");
    EXPECT_EQ(meta->bank, "B1");
    // The keys are tag group IDs: 20001 and 20002 belong to group 2, 40000 to group 4. Of the five
    // rows of preset 0, mark 3 and the undefined 99999 are missing.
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
    // Code 5 has no column, so the statement reads "select  FROM" and fails to compile. The error
    // goes to the log and the caller gets an empty string, the same as for a NULL text.
    EXPECT_EQ(impl.presetField(5, 0), "");
    EXPECT_TRUE(log.contains("ERROR: Database::Impl::getBank() query 'select  FROM main.presets "
                             "WHERE presetID = ?;' sqlite error:"))
        << log.text();
}

TEST_F(PresetQueries, LookupsByNameFileTagAndMark)
{
    // The extension is compared as a format: .fxp is format 4, the one stored for Lead.
    EXPECT_EQ(impl.findPresetIDByName("Lead", ".fxp"), std::vector<int64_t>{1});
    EXPECT_TRUE(impl.findPresetIDByName("Lead", "").empty()) << "no format, no row";
    // This look-up is exact in case, unlike findPresetID() below, which folds ASCII letters of the
    // name.
    EXPECT_TRUE(impl.findPresetIDByName("lead", ".fxp").empty());
    EXPECT_EQ(impl.findPresetID("Bass 1", ".qxp", "\\Local\\Bass"), 0) << "ASCII case folding";
    // Folding covers the name alone; the folder has to match exactly, so \local finds nothing.
    EXPECT_EQ(impl.findPresetID("Bass 1", ".qxp", "\\local\\Bass"), std::nullopt);
    EXPECT_EQ(impl.findPresetID("Bass 1", ".fxp", "\\Local\\Bass"), std::nullopt);
    // The file path is taken apart into database folder, name and extension. The file needn't
    // exist for its row to be found.
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets/Bass/Bass 1.qxp")), 0);
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets/Bass/Deep/\xc3\x84hm.qxp")), 2);
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets/Lead/Lead.qxp")), std::nullopt);
    EXPECT_TRUE(impl.hasTag(0, 20001));
    EXPECT_FALSE(impl.hasTag(1, 20001));
    // Preset 0 has five rows in tagMap. The mark 3 is counted, 99999 has no definition and is not,
    // which leaves 4.
    EXPECT_EQ(impl.countDefinedTags(0), 4);
    EXPECT_EQ(impl.favouriteMark(0), 3);
    // Mark 0 is a value and nullopt means no mark, so callers must test for presence and not for a
    // non-zero number.
    EXPECT_EQ(impl.favouriteMark(2), 0);
    EXPECT_EQ(impl.favouriteMark(1), std::nullopt);
    // The list includes the starting folder itself as well as the one below it.
    EXPECT_EQ(impl.folderPathsUnder("\\Local\\Bass"),
              (std::vector<std::string>{"\\Local\\Bass", "\\Local\\Bass\\Deep"}));
    EXPECT_EQ(impl.queryStrings("SELECT name FROM presets WHERE format=1 ORDER BY presetID;"),
              (std::vector<std::string>{"bass 1", "\xc3\x84hm"}));
}

namespace
{

// The virtual-machine steps SQLite runs for the call on the connection.
template <typename Call>
int64_t machineSteps(const AM_Sqlite::Connection& c, Call call)
{
    int64_t steps = 0;
    // An interval of 1 asks for a call at each virtual-machine instruction. The lambda captures
    // nothing, so it converts to the C function pointer SQLite takes, and the counter travels
    // through the void pointer. Returning 0 lets the statement go on; any other value would
    // interrupt it.
    sqlite3_progress_handler(
        c.get(), 1,
        [](void* counter)
        {
            ++*static_cast<int64_t*>(counter);
            return 0;
        },
        &steps);
    call();
    // Takes the handler off again, because it holds the address of the local counter.
    sqlite3_progress_handler(c.get(), 0, nullptr, nullptr);
    return steps;
}

} // namespace

TEST_F(PresetQueries, ALookupByFileInALargeLibraryReadsOnlyItsOwnRows)
{
    // 20,000 presets in 400 folders, as a musician with many soundsets has:
    // finding one file's row (done for every row of a tag folder, every
    // restored mark and every file of an incremental scan) must not read
    // the whole table.
    AM_Sqlite::execute(impl.connection(),
                       "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE "
                       "i < 20009) INSERT INTO presets SELECT i, 'Kl\xc3\xa4ng ' || i, 1, "
                       "'\\Local\\Set ' || (i % 400), i, '', '', '', '' FROM n;");
    const AM_Sqlite::Connection& c = impl.connection();
    std::optional<int64_t> found;
    // The numbers 10 to 20009 avoid the fixture's IDs. Preset 417 lies in "Set 17", as 417 % 400
    // is 17, together with 49 others. The file name changes the case of the ASCII letters only and
    // leaves ä as stored.
    const int64_t steps = machineSteps(
        c,
        [&] { found = impl.presetIDForFile(f.dir.file("Presets/Set 17/KL\xc3\xa4NG 417.qxp")); });
    EXPECT_EQ(found, 417) << "found in any ASCII case";
    // With 20,000 rows, even one step per row would exceed this bound, so a scan of the table
    // fails the test. The 50 rows of the folder would still have 40 steps each.
    EXPECT_LT(steps, 2000);
    EXPECT_EQ(impl.findPresetID("Bass 1", ".qxp", "\\Local\\Bass"), 0);
    // Here the name has a capital Ä where the row has a small one. The two differ in their bytes
    // and are not treated as equal.
    EXPECT_EQ(impl.findPresetID("Kl\xc3\x84ng 417", ".qxp", "\\Local\\Set 17"), std::nullopt)
        << "no case folding beyond ASCII";
}

// On this file system "Bass 1.qxp" and "bass 1.qxp" are two files. The
// look-up by file takes a row spelt otherwise only when no other file of that
// spelling is there: a preset dropped, received or deleted beside one that
// differs only in case is not the indexed one, whose row and marks stay its.
TEST_F(PresetQueries, AFileSpeltInAnotherCaseBesideTheIndexedOneIsNotItsPreset)
{
    const std::string indexed = f.dir.file("Presets/Bass/bass 1.qxp");
    const std::string other = f.dir.file("Presets/Bass/Bass 1.qxp");
    // The row is spelt "bass 1". With no file on disk to claim it, the other spelling may use it.
    EXPECT_EQ(impl.presetIDForFile(other), 0) << "neither on disk: the row of the other spelling";
    ASSERT_TRUE(qxr_test::writeFile(indexed, "#AM=QuintarXR\n"));
    EXPECT_EQ(impl.presetIDForFile(indexed), 0);
    // The same call as above now finds nothing, because the file spelt like the row exists and
    // owns it.
    EXPECT_EQ(impl.presetIDForFile(other), std::nullopt) << "a deleted file of its own";
    ASSERT_TRUE(qxr_test::writeFile(other, "#AM=QuintarXR\n"));
    EXPECT_EQ(impl.presetIDForFile(other), std::nullopt) << "a file not yet indexed";
    EXPECT_EQ(impl.presetIDForFile(indexed), 0);
    // Removing the file with the row's spelling leaves "Bass 1.qxp" alone on disk, so the row
    // passes to it.
    std::filesystem::remove(indexed);
    EXPECT_EQ(impl.presetIDForFile(other), 0) << "renamed in a file manager: the row follows";
    // findPresetID() gives the row in either situation; the check of files on disk belongs to
    // presetIDForFile().
    EXPECT_EQ(impl.findPresetID("Bass 1", ".qxp", "\\Local\\Bass"), 0) << "by name, any ASCII case";
}

// A folder named "Bass\Deep" (made in a file manager) is left out of the
// library; its files are not the presets of the folder Deep inside Bass,
// which a loaded file or a dropped one would otherwise be taken for, with
// that preset's row and marks.
TEST_F(PresetQueries, AFileInAFolderNamedWithABackslashIsNoOtherFoldersPreset)
{
    // The control case: with a real subfolder the path leads to preset 2, so the nullopt below
    // comes from the backslash alone.
    ASSERT_EQ(impl.presetIDForFile(f.dir.file("Presets/Bass/Deep/\xc3\x84hm.qxp")), 2);
    // Database paths separate folders with backslashes, so turning this name into one unchecked
    // would give \Local\Bass\Deep, the path of preset 2.
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets/Bass\\Deep/\xc3\x84hm.qxp")), std::nullopt);
    // An empty string is the answer for a folder that has no database path.
    EXPECT_EQ(impl.databasePath(f.dir.file("Presets/Bass\\Deep")), "");
    // "Presets\Bass" is a sibling of the root folder. It merely begins with the same characters,
    // so a plain prefix comparison would accept it.
    EXPECT_EQ(impl.presetIDForFile(f.dir.file("Presets\\Bass/bass 1.qxp")), std::nullopt)
        << "not below the root";
}

TEST_F(PresetQueries, ValuesFromOutsideCannotChangeTheStatements)
{
    // Pasted into a quoted literal, this text would close it and add a condition that is true for
    // every row.
    const std::string hostile = "x' OR '1'='1";
    EXPECT_TRUE(impl.findPresetIDByName(hostile, ".qxp").empty());
    EXPECT_EQ(impl.findPresetID(hostile, ".qxp", hostile), std::nullopt);
    EXPECT_TRUE(impl.folderPathsUnder("\\Local') OR ('1'='1").empty());
    // As a GLOB pattern, \* would match every path that starts with a backslash. The asterisk has
    // to count as an ordinary character.
    EXPECT_TRUE(impl.folderPathsUnder("\\*").empty());
    EXPECT_EQ(database.queryCount("SELECT count(*) FROM presets;"), 4);
}

TEST_F(PresetQueries, TagRowsLogOrThrowAsTheirCallersExpect)
{
    // A connection of the test's own to the tags file, since these functions take the connection
    // as an argument.
    const auto c = AM_Sqlite::openDatabase(f.tags + "db");
    LogCapture log;
    AM_Tags::insertTag(c, 20001, "Again", 2, "");
    EXPECT_TRUE(log.contains("sqlite error:")) << "a taken ID is logged";
    // The same kind of conflict, a taken ID, is thrown for a group but logged for a tag, so
    // callers of insertTag() get no exception for it.
    EXPECT_THROW(AM_Tags::insertTagGroup(c, 2, "Twice", 0, std::nullopt, ""),
                 AM_Sqlite::exceptions::constraint);
    // A group is looked up by name and parent together. "Bass" is found under group 1 but not with
    // nullopt, which stands for a group without a parent, such as Categories.
    EXPECT_EQ(AM_Tags::findTagGroupID(c, nullptr, "Bass", 1), 2);
    EXPECT_EQ(AM_Tags::findTagGroupID(c, nullptr, "Bass", std::nullopt), std::nullopt);
    EXPECT_EQ(AM_Tags::findTagGroupID(c, nullptr, "Categories", std::nullopt), 1);
    EXPECT_EQ(AM_Tags::findTagID(c, "Sub Bass", 2), 20002);
    EXPECT_EQ(AM_Tags::findTagID(c, "Sub Bass", 3), std::nullopt);

    // The model adds alternative names: "Kategorie" leads to the ID of the group listed under that
    // alias.
    AM_Tags::Description model;
    model.groups.push_back({"Categories", {"Cat", "Kategorie"}, {}});
    model.groups.back().tagGroupID = 1;
    EXPECT_EQ(AM_Tags::findTagGroupID(c, &model, "Kategorie", std::nullopt), 1) << "by alias";
    // A new in-memory database has no tables, so both look-ups fail on it: the one for groups logs
    // and returns nullopt, the one for tags throws.
    const auto broken = AM_Sqlite::openDatabase(":memory:");
    // Drops the message of the failed insertTag() above, which would otherwise satisfy the next
    // check for the same text.
    log.clear();
    // The model knows the alias and its ID, yet nothing is returned: the answer depends on the
    // database query succeeding.
    EXPECT_EQ(AM_Tags::findTagGroupID(broken, &model, "Cat", std::nullopt), std::nullopt);
    EXPECT_TRUE(log.contains("sqlite error:"));
    EXPECT_THROW(AM_Tags::findTagID(broken, "x", 1), AM_Sqlite::exceptions::error);
}

// The connection's prepared statement with exactly that text, or null.
sqlite3_stmt* preparedStatement(const AM_Sqlite::Connection& connection, const char* sql)
{
    // A null statement starts the walk at the connection's first one. The pointer returned is
    // borrowed, so callers may inspect it but must not finalize it.
    for (sqlite3_stmt* s = sqlite3_next_stmt(connection.get(), nullptr); s;
         s = sqlite3_next_stmt(connection.get(), s))
        if (std::string(sqlite3_sql(s)) == sql)
            return s;
    return nullptr;
}

// The per-preset reads of the list keep their statements between calls,
// idle (reset), so that a later schema change on the connection still goes
// through and they follow it; a single-file insert does not keep its own.
TEST_F(PresetQueries, ThePerPresetReadsStayPreparedAndIdleBetweenCalls)
{
    using AM_Presets::kMetaTagsSql;
    using AM_Presets::kMetaTextsSql;
    using AM_Presets::kPresetEntrySql;
    const AM_Sqlite::Connection& c = impl.connection();
    // The first calls prepare the statements that are looked for next.
    ASSERT_NE(impl.presetEntry(0), nullptr);
    ASSERT_NE(impl.presetMetaData(0), nullptr);
    const std::vector<sqlite3_stmt*> kept = {preparedStatement(c, kPresetEntrySql),
                                             preparedStatement(c, kMetaTextsSql),
                                             preparedStatement(c, kMetaTagsSql)};
    for (sqlite3_stmt* statement : kept)
    {
        ASSERT_NE(statement, nullptr);
        // A statement that was stepped but not reset counts as busy, and its open read would make
        // the DROP TABLE further down fail.
        EXPECT_EQ(sqlite3_stmt_busy(statement), 0) << sqlite3_sql(statement);
    }
    // Asks for another preset than the first call, so a binding or row left over from preset 0
    // would show.
    EXPECT_EQ(impl.presetEntry(2)->name, "\xc3\x84hm");
    EXPECT_EQ(impl.presetMetaData(0)->author, "Ann");
    EXPECT_EQ((std::vector<sqlite3_stmt*>{preparedStatement(c, kPresetEntrySql),
                                          preparedStatement(c, kMetaTextsSql),
                                          preparedStatement(c, kMetaTagsSql)}),
              kept)
        << "the same statements, not prepared again";

    // Replaces both tables under the kept statements. Old and new IDs don't overlap, so a result
    // from the former tables can't pass for a new one.
    AM_Sqlite::execute(c, R"SQL(
        DROP TABLE main.tagMap; DROP TABLE main.presets;
        CREATE TABLE main.presets(presetID INTEGER PRIMARY KEY NOT NULL,name TEXT NOT NULL,
            format INT NOT NULL,path TEXT NOT NULL,last INT NOT NULL,author TEXT,desc TEXT,
            use TEXT,bank TEXT);
        CREATE TABLE main.tagMap(presetID INTEGER NOT NULL,tagID INTEGER NOT NULL);
        INSERT INTO presets VALUES(5,'New',1,'\Local',1,'Bea','','','');
        INSERT INTO tagMap VALUES(5,1);
    )SQL");
    const auto entry = impl.presetEntry(5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "New");
    EXPECT_EQ(entry->mark, 1);
    EXPECT_EQ(impl.presetMetaData(5)->author, "Bea");
    // Preset 0 went with the old table and must not be found through the kept statement.
    EXPECT_EQ(impl.presetEntry(0), nullptr);

    // The highest ID is 5 and presetID is the table's integer primary key, so SQLite assigns 6.
    EXPECT_EQ(impl.insertPresetRow("Single", 1, "\\Local", 2, "", "", "", "", std::nullopt), 6);
    EXPECT_EQ(preparedStatement(c, AM_Presets::kSingleInsertSql), nullptr);
    EXPECT_EQ(impl.presetEntry(6)->name, "Single");
}

TEST_F(PresetQueries, LookupsLogErrorsWhileListingsAndRecordsThrow)
{
    // Without the two tables, the statements below that read them fail. The calls fall into two
    // groups: the first return an empty value and log, the second throw.
    AM_Sqlite::execute(impl.connection(), "DROP TABLE main.tagMap; DROP TABLE main.presets;");
    LogCapture log;
    EXPECT_TRUE(impl.queryStrings("SELECT name FROM presets;").empty());
    EXPECT_TRUE(impl.findPresetIDByName("a", ".qxp").empty());
    EXPECT_TRUE(impl.folderPathsUnder("\\Local").empty());
    // These results look the same as "nothing found", so the log is the only sign of the error.
    EXPECT_EQ(impl.presetPath(0), "");
    EXPECT_EQ(impl.findPresetID("a", ".qxp", "\\Local"), std::nullopt);
    EXPECT_EQ(impl.favouriteMark(0), std::nullopt);
    EXPECT_FALSE(impl.hasTag(0, 1));
    EXPECT_EQ(impl.countDefinedTags(0), 0);
    // Position 0 means that the log begins with the error, so it comes from the first failing
    // call, queryStrings().
    EXPECT_EQ(log.text().find("sqlite error:SQL logic error"), 0u) << log.text();
    const std::string listing = std::string(AM_Presets::kPresetListingSelect) + "1;";
    EXPECT_THROW(impl.queryPresets(listing, {}), AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.queryPresetsWithParams(listing, {}, {}), AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.queryCount("SELECT count(*) FROM presets;"), AM_Sqlite::sqlite_exception);
    // The single placeholder gets its one value, so the missing table is what makes the call throw
    // and not a wrong number of parameters.
    EXPECT_THROW(impl.queryCountWithParams("SELECT ? FROM presets;", {"a"}),
                 AM_Sqlite::sqlite_exception);
    // A missing row gives null, as shown for ID 77 earlier, whereas a failed query throws; callers
    // can tell the two apart.
    EXPECT_THROW(impl.presetEntry(0), AM_Sqlite::sqlite_exception);
    EXPECT_THROW(impl.presetMetaData(0), AM_Sqlite::sqlite_exception);
}

} // namespace
