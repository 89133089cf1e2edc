// Favourite and junk marks over a real database: marks put back after a
// rescan, favourites files written, read and applied, the older mark lists
// of a new database, and removing marks everywhere.
#include "EditsFixture.h"
#include "presets/library/LockIntruder.h"

#include "platform/AM_Environment.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using AM_Presets::Database;
using qxr_test::LogCapture;
using qxr_test::readFile;
using qxr_test::writeFile;

namespace
{

const std::string kGolden = std::string(QXR_TEST_DATA_DIR) + "/presetdb/favourites_all.vexo-fav";

// Five presets, four of them marked, so that marks() starts as "0|1;1|3;2|0;3|1;" and Plain,
// preset 4, is free to show a mark set by mistake. Mark 0 is junk, and 1 and up are the numbered
// favourites lists.
class Favourites : public qxr_test::EditsDatabase
{
protected:
    void SetUp() override
    {
        EditsDatabase::SetUp();
        preset(0, "Fat", "\\Local\\Bass");
        // The last argument is the format: 4 goes with the extension .fxp, and the presets without
        // it get format 1, .qxp. Imports and old lists find a preset by folder, name and
        // extension, so Thin covers the second format.
        preset(1, "Thin", "\\Local\\Bass\\Deep", 4);
        preset(2, "Junky", "\\User");
        preset(3, "It's \"q\"", "\\User\\Mine");
        preset(4, "Plain", "\\User");
        tag(0, 1);
        tag(1, 3);
        tag(2, 0);
        tag(3, 1);
        // An ordinary tag on a preset that also has a mark. Work on the marks must leave it in
        // place.
        tag(0, 20001);
    }
    // Gives "presetID|tagID;" for each mark. The limit keeps ordinary tags such as 20001 out, and
    // the sorting makes the text fit for comparing.
    std::string marks()
    {
        return rows("SELECT presetID, tagID FROM tagMap WHERE tagID < 10000 "
                    "ORDER BY presetID;");
    }
    // Without a mark the export takes the favourites lists, with a number that list alone, and
    // with 0 the junk. The result is dropped, so a test that needs it calls exportFavourites
    // itself.
    void exportTo(const std::string& path, std::optional<int32_t> mark)
    {
        database.exportFavourites(path, "vexo", "QuintarXR", "QuintarXR", mark);
    }
    // source picks one list of the file and target gives its presets another mark than the file
    // names; left empty, the lists keep their own marks. The replace argument is not passed, so
    // tests of replacing call importFavourites directly.
    AM_Presets::FavouritesImportResult importFrom(const std::string& path,
                                                  std::optional<int32_t> source = std::nullopt,
                                                  std::optional<int32_t> target = std::nullopt)
    {
        return database.importFavourites(path, "vexo", "QuintarXR", "QuintarXR", source, target);
    }
    std::string file(const std::string& name) { return f.dir.file(name); }
};

TEST_F(Favourites, ExportingAllWritesEveryListAndNoJunk)
{
    exportTo(file("all.vexo-fav"), std::nullopt);
    // The expected file follows the format by hand; QXR_WRITE_GOLDEN=1 writes
    // it anew from the export (review the difference before committing it).
    if (AM_getEnvironment("QXR_WRITE_GOLDEN"))
        writeFile(kGolden, readFile(file("all.vexo-fav")));
    // The whole text is compared, so a change in the order of keys or in the spacing fails here as
    // much as a wrong mark does.
    EXPECT_EQ(readFile(file("all.vexo-fav")), readFile(kGolden));

    // Junk is written when mark 0 is asked for by itself, and the file read back then names that
    // one list.
    exportTo(file("junk.vexo-fav"), 0);
    EXPECT_EQ(Database::readFavouritesFile(file("junk.vexo-fav")).marks, std::vector<int32_t>{0});
    EXPECT_NE(readFile(file("junk.vexo-fav")).find("\"name\": \"Junky\""), std::string::npos);
    exportTo(file("three.vexo-fav"), 3);
    const auto three = Database::readFavouritesFile(file("three.vexo-fav"));
    EXPECT_FALSE(three.error);
    EXPECT_EQ(three.marks, std::vector<int32_t>{3});
    EXPECT_EQ(three.subProduct, "QuintarXR");
}

TEST_F(Favourites, AnExportThatCannotBeWrittenLeavesTheOldFile)
{
    writeFile(file("old.vexo-fav"), "old");
    LogCapture log;
    // The folders in this path do not exist and the export is expected not to make them, so
    // opening the file fails. The helper drops the result, which leaves the log as the sign of the
    // failure.
    exportTo(file("missing/folder/x.vexo-fav"), std::nullopt);
    EXPECT_TRUE(log.contains("ERROR: Could not open/create file at '" +
                             file("missing/folder/x.vexo-fav") + "'"))
        << log.text();
    EXPECT_EQ(readFile(file("old.vexo-fav")), "old");
}

// A name of 8-bit text cannot be JSON text: that preset alone is left out,
// named in the result and the log, and the others of its list are written.
TEST_F(Favourites, APresetNamedInNoUTF8TextIsLeftOutOfAnExport)
{
    // C3 opens a two-byte sequence, but 28 is a plain "(" and cannot continue it. The name is
    // therefore reported below as the replacement character EF BF BD followed by "(".
    sql("UPDATE presets SET name=X'C328' WHERE presetID=0;"); // not UTF-8
    writeFile(file("old.vexo-fav"), "old");
    LogCapture log;
    const auto result =
        database.exportFavourites(file("old.vexo-fav"), "vexo", "QuintarXR", "QuintarXR", 1);
    EXPECT_TRUE(result.written);
    // Paths leave the library with forward slashes, so \Local\Bass is reported as /Local/Bass.
    EXPECT_EQ(result.leftOut, std::vector<std::string>{"/Local/Bass/\xEF\xBF\xBD(.qxp"});
    EXPECT_TRUE(log.contains("'/Local/Bass/\xEF\xBF\xBD(.qxp' left out")) << log.text();
    const std::string written = readFile(file("old.vexo-fav"));
    EXPECT_NE(written.find("\"name\": \"It's \\\"q\\\"\""), std::string::npos) << written;
    // List 1 holds two presets, and the other one lies in \User\Mine. "Bass" could come from the
    // left-out preset alone, so its absence shows that no part of that entry was written.
    EXPECT_EQ(written.find("Bass"), std::string::npos) << written;

    // Takes mark 1 from presets 0 and 3. The import can bring back preset 3 alone, which gives one
    // new mark and no row for preset 0.
    sql("DELETE FROM tagMap WHERE tagID=1;");
    EXPECT_EQ(importFrom(file("old.vexo-fav")).newlyMarked, 1);
    EXPECT_EQ(marks(), "1|3;2|0;3|1;") << "the written preset is marked again";
}

// "Replace" with a file that holds none of the lists asked for would only
// take the old marks away: it leaves them.
TEST_F(Favourites, ReplacingFromAFileWithoutTheListsKeepsTheMarks)
{
    // The product names are right, so the file is accepted and the import gets as far as looking
    // for lists. "Other" stands for no mark.
    writeFile(file("none.vexo-fav"), R"({"manufacturer": "vexo", "main_product": "QuintarXR",
        "sub_product": "QuintarXR", "tag-category-fav": {"Other": []}})");
    const std::string before = marks();
    // The three ways to ask: all lists, one list under its own mark, and list 3 put into mark 2.
    // In the last case the marks at risk are those of the target, not of the source.
    const struct
    {
        std::optional<int32_t> source, target;
    } cases[] = {{std::nullopt, std::nullopt}, {1, 1}, {3, 2}};
    for (const auto& c : cases)
    {
        // The last argument asks for replacing. The import has to know that the file holds a
        // wanted list before it takes old marks off.
        const auto result = database.importFavourites(file("none.vexo-fav"), "vexo", "QuintarXR",
                                                      "QuintarXR", c.source, c.target, true);
        EXPECT_FALSE(result.error);
        EXPECT_TRUE(result.marksFound.empty());
        EXPECT_EQ(marks(), before) << c.source.value_or(-1);
    }
}

TEST_F(Favourites, ReadingNamesTheMarksOfTheLists)
{
    // Sorted, the names come as "Favourite", "Favourite  7", "Favourite 0", "Favourite 100",
    // "Favourite 3", "Favourite 99", "Favourite x", "Favourite12", "Junk", "Other", since a space
    // sorts before a digit. Lists without a usable number give -1 and keep their place.
    // "Favourite12" is expected to give 2: its 1 stands where the space would be.
    writeFile(file("names.vexo-fav"),
              R"({"manufacturer": "m", "main_product": "p", "sub_product": "s",
                  "tag-category-fav": {"Junk": [], "Favourite 3": [], "Favourite12": [],
                  "Favourite  7": [], "Favourite 99": [], "Favourite 100": [],
                  "Favourite 0": [], "Favourite": [], "Favourite x": [], "Other": []}})");
    const auto contents = Database::readFavouritesFile(file("names.vexo-fav"));
    EXPECT_FALSE(contents.error);
    EXPECT_EQ(contents.manufacturer, "m");
    EXPECT_EQ(contents.mainProduct, "p");
    EXPECT_EQ(contents.subProduct, "s");
    // The members in the JSON object's (sorted) order.
    EXPECT_EQ(contents.marks, (std::vector<int32_t>{-1, 7, -1, -1, 3, 99, -1, 2, 0, -1}));

    // Proper JSON with a number where text belongs. That is an error in scanning the contents,
    // worded differently from the "Error reading" of a file that is not JSON.
    writeFile(file("broken.vexo-fav"), R"({"manufacturer": "m", "main_product": 3})");
    const auto broken = Database::readFavouritesFile(file("broken.vexo-fav"));
    ASSERT_TRUE(broken.error);
    // rfind with position 0 tests for a beginning. The reason after the dash is left out of the
    // comparison.
    EXPECT_EQ(
        broken.error->rfind("Error scanning favourites file " + file("broken.vexo-fav") + " - ", 0),
        0u);
    EXPECT_EQ(broken.manufacturer, "m") << "what was read stays";
}

TEST_F(Favourites, AFileOfAnotherProductChangesNothing)
{
    exportTo(file("all.vexo-fav"), std::nullopt);
    // With no marks left, a single one set by a refused import would show in the check after the
    // loop.
    sql("DELETE FROM tagMap;");
    // What the caller expects, not what the file holds. Each case is wrong in one field and right
    // in the other two, so each of the three comparisons is reached and words its own error.
    const struct
    {
        const char* manufacturer;
        const char* mainProduct;
        const char* subProduct;
        const char* error;
    } cases[] = {
        {"other", "QuintarXR", "QuintarXR", "manufacturer is vexo, but expected other."},
        {"vexo", "Q2", "QuintarXR", "main product is QuintarXR, but expected Q2."},
        {"vexo", "QuintarXR", "Q3", "sub product is QuintarXR, but expected Q3."},
    };
    for (const auto& c : cases)
    {
        const auto result = database.importFavourites(file("all.vexo-fav"), c.manufacturer,
                                                      c.mainProduct, c.subProduct, {}, {});
        ASSERT_TRUE(result.error);
        EXPECT_EQ(*result.error, c.error);
        EXPECT_TRUE(result.marksFound.empty());
        EXPECT_EQ(result.newlyMarked, 0);
    }
    EXPECT_EQ(marks(), "");
}

// A file whose later list breaks (an entry without its name, a list that is
// no list) is refused whole: the lists read before it mark nothing either.
TEST_F(Favourites, AFileThatBreaksInALaterListMarksNothing)
{
    // The text stops after the colon so that a broken list can be added; "}}" then closes both
    // objects. The file is thus proper JSON and fails by its contents. Plain has no mark at the
    // start, so a junk list applied too early would add "4|0;" to marks().
    const std::string head =
        R"({"manufacturer": "vexo", "main_product": "QuintarXR", "sub_product": "QuintarXR",
            "tag-category-fav": {"Junk": [{"db_path": "/User", "name": "Plain", "extension": ".qxp"}],
                                 "Favourite 1": )";
    const std::string before = marks();
    for (const std::string& broken :
         {std::string(R"([{"db_path": "/User"}])"),
          std::string(R"([{"db_path": 3, "name": "Fat"}])"), std::string(R"(7)")})
    {
        SCOPED_TRACE(broken);
        writeFile(file("broken.vexo-fav"), head + broken + "}}");
        const auto result = importFrom(file("broken.vexo-fav"));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.newlyMarked, 0);
        EXPECT_EQ(marks(), before) << "Plain is not junk";
    }
}

TEST_F(Favourites, ImportingMarksWhatTheDatabaseHoldsAndCountsTheRest)
{
    // The file holds Fat and the quoted name in list 1 and Thin in list 3. The changes that follow
    // make one preset already right, one in another list and one without a mark.
    exportTo(file("all.vexo-fav"), std::nullopt);
    sql("UPDATE tagMap SET tagID=2 WHERE presetID=1;"); // Thin: list 3 -> 2
    sql("DELETE FROM tagMap WHERE presetID=3;");
    sql("UPDATE presets SET name='FAT' WHERE presetID=0;"); // names compare without case
    writeFile(file("extra.vexo-fav"),
              R"({"manufacturer": "vexo", "main_product": "QuintarXR", "sub_product": "QuintarXR",
                  "tag-category-fav": {"Favourite 2": [
                      {"db_path": "/User", "name": "Plain", "extension": ".qxp"},
                      {"db_path": "/Gone", "name": "Lost", "extension": ".fxp"}],
                  "Favourite 7": [{"db_path": "/User", "name": "Junky", "extension": ".qxp"}]}})");
    LogCapture log;
    const auto all = importFrom(file("all.vexo-fav"));
    EXPECT_FALSE(all.error);
    EXPECT_EQ(all.marksFound, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(all.alreadyMarked, 1) << "Fat";
    EXPECT_EQ(all.newlyMarked, 2) << "Thin back to list 3, and the quoted name";
    EXPECT_EQ(all.notFound, 0);
    // Thin moves from list 2 to list 3 instead of being in both: a preset has one mark. Junky
    // stays junk, as the file says nothing of it.
    EXPECT_EQ(marks(), "0|1;1|3;2|0;3|1;");

    // Plain gets mark 2, Lost is counted as not found, and list 7 is passed over whole, so Junky
    // keeps its junk mark.
    const auto extra = importFrom(file("extra.vexo-fav"));
    EXPECT_EQ(extra.marksFound, std::vector<int32_t>{2}) << "list 7 is beyond the 5 marks";
    EXPECT_EQ(extra.newlyMarked, 1);
    EXPECT_EQ(extra.notFound, 1);
    EXPECT_TRUE(log.contains("Error: file '/Gone/Lost.fxp' not found. Can not apply Favourite 2."))
        << log.text();
    EXPECT_EQ(marks(), "0|1;1|3;2|0;3|1;4|2;");

    // Target 0 turns the presets of all lists in the file into junk, which makes three new marks.
    // Plain keeps mark 2 because it is not in this file.
    const auto junk = importFrom(file("all.vexo-fav"), std::nullopt, 0);
    EXPECT_EQ(junk.newlyMarked, 3);
    EXPECT_EQ(marks(), "0|0;1|0;2|0;3|0;4|2;") << "every listed preset is junk now";
    const auto beyond = importFrom(file("all.vexo-fav"), 1, 9);
    EXPECT_EQ(beyond.newlyMarked, 0) << "no mark 9 to give";
    EXPECT_EQ(marks(), "0|0;1|0;2|0;3|0;4|2;");

    // The text ends after a colon, so the parsing itself fails before a field can be looked at.
    writeFile(file("bad.vexo-fav"), "{\"manufacturer\": ");
    const auto bad = importFrom(file("bad.vexo-fav"));
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->rfind("Error reading favourites file " + file("bad.vexo-fav") + " - ", 0),
              0u);
    EXPECT_TRUE(importFrom(file("none.vexo-fav")).error);
}

// Another program that asks for the library's write lock as a replacing
// import has taken the old marks off and sets the file's: the import is one
// step, so the other program waits and the file's marks are all set. With
// the lock held from before, the old marks stay, nothing counts as marked,
// and the error says why.
TEST_F(Favourites, AReplacingImportIsOneStepTheBusyLibraryRefusesWhole)
{
    exportTo(file("all.vexo-fav"), std::nullopt);
    // Makes the library differ from the file, so that an import that was applied (Thin in list 3)
    // can be told from one that was not (Thin in list 2).
    sql("UPDATE tagMap SET tagID=2 WHERE presetID=1;");
    const std::string before = marks();
    const auto replace = [this]
    {
        return database.importFavourites(file("all.vexo-fav"), "vexo", "QuintarXR", "QuintarXR",
                                         std::nullopt, std::nullopt, true);
    };
    // The text names the statement of the import at which the other program asks for the lock, so
    // it has to follow the wording of that SQL. The empty text further down means holding the lock
    // from the start.
    qxr_test::LockIntruder between(impl.path(), impl.connection().get(),
                                   "select tagID FROM main.tagMap");
    const auto applied = replace();
    between.stop();
    // SQLITE_BUSY is the wanted outcome here: the other program could not begin, because the
    // import held the lock from taking the marks off to setting the new ones.
    EXPECT_EQ(between.beginResult, SQLITE_BUSY) << "the other program got in between";
    EXPECT_FALSE(applied.error);
    // Junky is still junk: replacing the favourites lists does not take junk marks off.
    EXPECT_EQ(marks(), "0|1;1|3;2|0;3|1;");

    // The first import moved Thin to list 3. Without this step the refused import would have
    // nothing to change, and the comparison with before could not hold.
    sql("UPDATE tagMap SET tagID=2 WHERE presetID=1;");
    qxr_test::LockIntruder first(impl.path(), impl.connection().get(), "");
    const auto refused = replace();
    // The lock has to be given up before the marks are read and compared.
    first.stop();
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(refused.newlyMarked, 0);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(*refused.error, "The preset library could not store the marks. Another program may "
                              "be writing to the library; try again.");
}

// A favourites file from a system that writes names in the other Unicode
// form (composed against decomposed) marks the presets this database holds
// in its own form, both ways round.
TEST_F(Favourites, AFileNamingPresetsInTheOtherUnicodeFormMarksThem)
{
    // One preset for each direction. Converting the names of the file alone, or those of the
    // database alone, to a single form would find one of the two and miss the other.
    preset(5, "\xC3\x89lan", "\\User");  // Élan, composed
    preset(6, "Cafe\xCC\x81", "\\User"); // Café, decomposed
    writeFile(file("other.vexo-fav"),
              R"({"manufacturer": "vexo", "main_product": "QuintarXR", "sub_product": "QuintarXR",
                  "tag-category-fav": {"Favourite 2": [
                      {"db_path": "/User", "name": "E\u0301lan", "extension": ".qxp"},
                      {"db_path": "/User", "name": "Caf\u00e9", "extension": ".qxp"}]}})");
    const auto result = importFrom(file("other.vexo-fav"));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.newlyMarked, 2);
    EXPECT_EQ(result.notFound, 0);
    EXPECT_EQ(rows("SELECT presetID, tagID FROM tagMap WHERE presetID >= 5 ORDER BY presetID;"),
              "5|2;6|2;");
}

TEST_F(Favourites, TheDumpCopiesEveryMarkInNameOrderAndIsRefilled)
{
    LogCapture log;
    // The first dump has to make the table and says so in the log. The rows hold path, name,
    // format and mark; Fat's ordinary tag 20001 is not among them.
    EXPECT_TRUE(impl.dumpFavourites(true));
    EXPECT_TRUE(log.contains(":create & dump favourites in "));
    EXPECT_EQ(rows("SELECT * FROM favDump;"),
              "\\Local\\Bass|Fat|1|1;\\User\\Mine|It's \"q\"|1|1;\\User|Junky|1|0;"
              "\\Local\\Bass\\Deep|Thin|4|3;")
        << "marks only, by name without case";
    sql("DELETE FROM tagMap WHERE presetID=1;");
    log.clear();
    EXPECT_TRUE(impl.dumpFavourites(true));
    // The colon matters: ":dump" does not occur in ":create & dump", so this line shows that the
    // table was used again.
    EXPECT_TRUE(log.contains(":dump favourites in "));
    // Three marks are left after the delete. Adding to the four old rows instead of emptying the
    // table would give 7.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM favDump;"), "3;") << "emptied and filled again";
}

TEST_F(Favourites, RestoredMarksSkipListsThatNoLongerExist)
{
    // WHERE 0 selects no rows, so this makes an empty table with the column names of a dump.
    sql("CREATE TABLE main.favDump AS SELECT path, name, format, 0 AS tagID FROM presets WHERE 0;");
    // Five rows, of which two can be applied: Fat with mark 4 and Plain in format 1 with mark 2.
    // Thin has a mark beyond the lists, the second Plain has a format no such preset has, and the
    // row of NULLs must be passed over without stopping the rest.
    sql("INSERT INTO favDump VALUES('/Local/Bass','Fat',1,4),('\\Local\\Bass\\Deep','Thin',4,5),"
        "('\\User','Plain',1,2),('\\User','Plain',4,3),(NULL,NULL,NULL,NULL);");
    sql("DELETE FROM tagMap;");
    EXPECT_TRUE(impl.restoreFavourites(false));
    EXPECT_EQ(marks(), "0|4;4|2;")
        << "slashes read as backslashes; mark 5 and the wrong format are dropped";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM favDump;"), "5;") << "the dump stays";
}

TEST_F(Favourites, RemovingMarksEverywhereKeepsJunkUnlessAsked)
{
    const int64_t before = dbcc();
    // Without a list of marks the favourites go and junk stays; junk has to be named, as in the
    // second call.
    database.removeTagsEverywhere(std::nullopt);
    EXPECT_EQ(marks(), "2|0;");
    EXPECT_EQ(tagsOf(0), "20001;");
    // Three marks are removed, yet the count goes up by one: the removal is one change.
    EXPECT_EQ(dbcc(), before + 1);
    database.removeTagsEverywhere(std::vector<int32_t>{0});
    EXPECT_EQ(marks(), "");
}

TEST_F(Favourites, OlderListsMarkByFolderLinesAndFileNames)
{
    sql("DELETE FROM tagMap;");
    // Top has no folder at all. The two Twins differ in their root folder alone, and the one in
    // \User has the lower ID, so the choice of \Local cannot come from the order of IDs.
    preset(5, "Top", "");
    preset(6, "Twin", "\\User\\Bass");
    preset(7, "Twin", "\\Local\\Bass");
    // A line that begins with a backslash sets the folder below a root, and the names after it
    // belong to that folder. Top comes before such a line and so has the empty path. Junky is not
    // in \Mine and is first found under "\". Both kinds of line ends, an empty line and a last
    // line without an end are mixed in.
    writeFile(file("Junk.db.txt"), "Top.qxp\r\n\\Bass\\\r\nFat.qxp\r\nNone.qxp\n\n"
                                   "\\Bass\\Deep\\\nThin.fxp\n\\Mine\\\nJunky.qxp\n"
                                   "\\\nJunky.qxp\n\\Bass\\\nTwin.qxp");
    LogCapture log;
    impl.restoreOldFavourites(file("Junk.db.txt"), 0, true);
    EXPECT_EQ(marks(), "0|0;1|0;2|0;5|0;7|0;")
        << "Top with the empty path, Junky below \\User, Twin in \\Local first";
    EXPECT_TRUE(log.contains("old favourite path: '\\Bass'"));
    EXPECT_TRUE(log.contains("old favourite file: 'None.qxp' not found"));
    EXPECT_TRUE(log.contains("old favourite file: 'Twin.qxp' found")) << "the unended last line";
    EXPECT_TRUE(log.contains(":restore old favourites in "));
    // A list that is not there changes no mark.
    impl.restoreOldFavourites(file("Missing.db.txt"), 1, true);
    EXPECT_EQ(marks(), "0|0;1|0;2|0;5|0;7|0;");
}

TEST(FavouritesNewDatabase, TheOldListsOfTheFirstRootApplyJunkThenFavourites)
{
    qxr_test::DbFolder f;
    // No fixture here: the old lists are read for a new database, so the folders and list files
    // must be in place before it is opened.
    writeFile(f.tags, qxr_test::kExampleDefinition);
    writeFile(f.nksmap, qxr_test::kSynthMap);
    const std::string local = f.dir.file("Local");
    const std::string preset = "/*@Meta\nAuthor:\n'A'\n*/\n#AM=QuintarXR\n";
    writeFile(local + "/Bass/Both.qxp", preset);
    writeFile(local + "/Bass/Junk.qxp", preset);
    // Both is in the two lists. Junk gives it mark 0 and the favourites then give it mark 1, so
    // the expected "Both|1" holds in this order alone.
    writeFile(local + "/Junk.db.txt", "\\Bass\\\nBoth.qxp\nJunk.qxp\n");
    writeFile(local + "/Favourites.db.txt", "\\Bass\\\nBoth.qxp\n");
    Database database(f.db);
    database.addRootFolder("\\Local", local);
    ASSERT_TRUE(qxr_test::openDb(database.impl(), f));
    qxr_test::finishScan(database.impl());
    EXPECT_EQ(qxr_test::rowsOf(database.impl().connection(),
                               "SELECT p.name, m.tagID FROM presets p, tagMap m WHERE "
                               "m.presetID=p.presetID ORDER BY 1;"),
              "Both|1;Junk|0;")
        << "the favourites list comes last";
    // Started by hand on the open database, once the first scan has finished. The presets are the
    // same, so the marks must come out the same.
    ASSERT_TRUE(database.startScan(false, false, false));
    qxr_test::finishScan(database.impl());
    EXPECT_EQ(qxr_test::rowsOf(database.impl().connection(),
                               "SELECT p.name, m.tagID FROM presets p, tagMap m WHERE "
                               "m.presetID=p.presetID ORDER BY 1;"),
              "Both|1;Junk|0;")
        << "a later scan keeps the marks through the dump, and reads no old list";
}

} // namespace
