// The preset scan over real folders: which files are indexed, the metadata
// and tags read from them, full and incremental inserts with the marks kept,
// abort, the slow scan, a failed insert that must change nothing, and the
// single-file scan.
#include "TagsFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using AM_Presets::Database;
using qxr_test::DbFolder;
using qxr_test::LogCapture;
using qxr_test::rowsOf;
using qxr_test::writeFile;
namespace stdfs = std::filesystem;

namespace
{

// The block must end with its own line break, since the closing comment mark follows it directly.
std::string meta(const std::string& block)
{
    return "/*@Meta\n" + block + "*/\n#AM=QuintarXR\n";
}

// With the example definition these lists exercise three outcomes: Synth Bass and SynBass end up
// as one tag, 20001, Mystery is dropped as unknown, and Mono becomes 40000.
const std::string kFat = meta("Author:\n'Ann'\nBank:\n'[no Bank]'\nCategories:\n"
                              "'Bass: Synth Bass, SynBass, Mystery'\nFeatures:\n'Mono'\n");

// A clock whose time stands still, except that every reading after the
// first is `later` seconds on, and a wait moves it on by the time waited.
class FakeClock : public AM_Presets::ScanClock
{
public:
    explicit FakeClock(double later = 0.0, std::function<void(int)> onReading = {})
        : later(later), onReading(std::move(onReading))
    {
    }
    // The callback runs first and gets the index of this reading, counted from zero. With later at
    // 5 the first reading gives 1000 and the following ones 1005; after a wait of 55 they give
    // 1060.
    double nowSeconds() override
    {
        if (onReading)
            onReading(readings);
        return 1000.0 + (readings++ ? later : 0.0) + waited;
    }
    // Returns at once without touching the lock, the condition or the predicate, so a test of a
    // long wait takes no real time and can read the length asked for from waited.
    void waitSeconds(double seconds, std::condition_variable_any&, AM_STD::Mutex&,
                     const std::function<bool()>&) override
    {
        waited += seconds;
    }

    double later;
    std::function<void(int)> onReading;
    int readings = 0;
    double waited = 0.0;
};

// Each test gets a fresh folder tree and database. The usual course is scanNew for the first scan,
// then changes to files or marks, then rescan, with the rows read through impl's own connection.
class PresetScan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeFile(f.tags, qxr_test::kExampleDefinition);
        writeFile(f.nksmap, qxr_test::kSynthMap);
        writeFile(root + "/Bass/Fat.qxp", kFat);
        writeFile(root + "/Bass/Plain.qxp", "#AM=QuintarXR\nno header here\n");
        writeFile(root + "/Bass/Deep/Sub.qxp", meta("Author:\n'Bo'\n"));
        // The length is given because the text holds zero bytes; without it the string would end
        // after the first four characters.
        writeFile(root + "/Lead/Soft.fxp", std::string("CcnK\0\0\0\x10", 8));
        // This file, the empty one, the fork, the .nksf and the text file must all stay out of the
        // index. The author name Never lets a test notice if this one shows up in the log.
        writeFile(root + "/default.qxp", meta("Author:\n'Never'\n"));
        writeFile(root + "/empty.qxp", "");
        writeFile(root + "/._fork.qxp", meta("Author:\n'Fork'\n"));
        writeFile(root + "/x.nksf", "RIFF");
        writeFile(root + "/readme.txt", "text");
        // The three links are different traps: a second way into a folder, a link from below back
        // up to the root, and a link to itself that can never be resolved. The first two must add
        // no rows and no endless walk; the third must end in a logged error.
        stdfs::create_directory_symlink(root + "/Bass", root + "/linkToBass");
        stdfs::create_directory_symlink(root, root + "/Lead/up");
        stdfs::create_directory_symlink(root + "/loop", root + "/loop");
        database.addRootFolder("\\Local", root);
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // the call still run and fail in turn.
    void scanNew()
    {
        ASSERT_TRUE(qxr_test::openDb(impl, f));
        qxr_test::finishScan(impl);
    }
    // The third argument chooses an incremental scan, which keeps the rows already there; without
    // it the rows are rebuilt and numbered afresh.
    void rescan(bool incremental = false)
    {
        ASSERT_TRUE(impl.startScan(false, false, incremental));
        qxr_test::finishScan(impl);
    }
    std::string presets()
    {
        return rowsOf(impl.connection(),
                      "SELECT presetID,name,format,path FROM presets ORDER BY presetID;");
    }
    int64_t count(const std::string& sql) { return AM_Sqlite::queryInt64(impl.connection(), sql); }
    // Finds the ID by name when it is called, so it must follow a scan. A name that is not in the
    // table adds nothing and raises no error.
    void mark(const char* name, int tag)
    {
        AM_Sqlite::execute(impl.connection(), "INSERT INTO tagMap SELECT presetID, " +
                                                  std::to_string(tag) +
                                                  " FROM presets WHERE name='" + name + "';");
    }
    // Marks are the tags below 10000, while those from the definition start at 20000. The limit
    // keeps the latter out of the result.
    std::string marks()
    {
        return rowsOf(impl.connection(), "SELECT p.name, m.tagID FROM presets p, tagMap m WHERE "
                                         "m.presetID=p.presetID AND m.tagID<10000 ORDER BY 1;");
    }

    // Declared first because root and database are built from it; members are destroyed in
    // reverse, so it also outlives the database.
    DbFolder f;
    std::string root = f.dir.file("Presets");
    Database database{f.db};
    Database::Impl& impl = database.impl();
};

TEST_F(PresetScan, AFullScanIndexesThePresetFilesFromIDZero)
{
    LogCapture log;
    scanNew();
    // A subfolder's presets are numbered before the files beside it, so Sub in Deep gets 0 and Fat
    // gets 1. Within one folder the names decide the order.
    EXPECT_EQ(presets(),
              "0|Sub|1|\\Local\\Bass\\Deep;1|Fat|1|\\Local\\Bass;2|Plain|1|\\Local\\Bass;"
              "3|Soft|4|\\Local\\Lead;")
        << "in name order; links to folders already walked are not followed again";
    EXPECT_TRUE(log.contains("scanPresetFile: skipping preset file " + root +
                             "/empty.qxp with byte size 0."));
    EXPECT_TRUE(log.contains("skipping scanning file " + root + "/x.nksf"));
    EXPECT_TRUE(log.contains("ERROR: during directory scan '" + root + "/loop' - ")) << log.text();
    EXPECT_FALSE(log.contains("Never"));
    EXPECT_FALSE(log.contains("sqlite error")) << "a first scan has no marks dump to clean";
    EXPECT_EQ(impl.state(), AM_Presets::Ready);
    EXPECT_EQ(impl.progress(), 100.0f);
    EXPECT_EQ(count("SELECT scan FROM globals;"), 0);
    // The preset database keeps the creation value of the tags database it was scanned with, and
    // the two must agree after a completed scan.
    EXPECT_EQ(count("SELECT tagCreate FROM globals;"),
              count("SELECT creation FROM tagsDB.tagGlobals;"));
    EXPECT_EQ(count("SELECT dbcc FROM globals;"), 1);
    EXPECT_TRUE(AM_Sqlite::tableExists(impl.connection(), "sqlite_stat1")) << "ANALYZE idt ran";
    // One root folder is registered, so the top of the cache has one child.
    EXPECT_EQ(impl.scanFolderCache().children.size(), 1u);
}

TEST_F(PresetScan, MetadataAndTagsComeFromTheBlock)
{
    LogCapture log;
    scanNew();
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT author, bank, desc FROM presets WHERE name='Fat';"),
              "Ann||;")
        << "[no Bank] is stored empty";
    // Four tags are listed in the file but two rows remain: the two bass names share 20001 and the
    // unknown one has no ID to store.
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT tagID FROM tagMap m, presets p WHERE "
                                        "m.presetID=p.presetID AND p.name='Fat' ORDER BY 1;"),
              "20001;40000;");
    EXPECT_TRUE(log.contains("[no bank] bank name found."));
    // The message joins the database folder and the file name with a forward slash, though
    // database paths themselves use backslashes.
    EXPECT_TRUE(log.contains("Tag 'Categories:Bass:SynBass' found twice in meta data of "
                             "'\\Local\\Bass/Fat.qxp'. Will merge tags in database."))
        << log.text();
    EXPECT_TRUE(log.contains("Dropping tag 'Categories:Bass:Mystery' 1 times.\n"));
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT author FROM presets WHERE name='Plain';"), ";")
        << "no header, no metadata";
}

// A backslash that starts no escape, written by hand before an accented
// letter (a Windows folder in a description), drops the letter whole: the
// row never holds half of it, from a UTF-8 block or a Windows-1252 one.
TEST_F(PresetScan, AnUnknownEscapeBeforeALetterOfSeveralBytesDropsTheWholeLetter)
{
    // The literal is split after \x89 because the c that follows is a hexadecimal digit and would
    // be taken into the escape. The same split appears in other texts below.
    writeFile(root + "/Tone/Utf8.qxp", meta("Description:\n'C:\\\xC3\x89"
                                            "chantillons'\n"
                                            "Author:\n'Jo\\\xE3\x81\x82n'\n"));
    // Here the single byte C9 is the accented letter, which is not valid UTF-8 before a plain c,
    // so the block has to be read as Windows-1252. It is written out in full because the marker is
    // in lower case, which must be accepted too.
    writeFile(root + "/Tone/Ansi.qxp", "/*@meta\nDescription:\n'C:\\\xC9"
                                       "chantillons'\n*/\n#AM=QuintarXR\n");
    scanNew();
    // The backslash itself stays and only the letter after it goes. In the last field that leaves
    // a backslash followed by n, two characters that must not be turned into a line break
    // afterwards.
    EXPECT_EQ(rowsOf(impl.connection(),
                     "SELECT name, desc, author FROM presets WHERE path LIKE '%Tone' ORDER BY 1;"),
              "Ansi|C:\\chantillons|;Utf8|C:\\chantillons|Jo\\n;");
}

// Tags of any script are read whole from the definition and the presets;
// names cut to their ASCII letters and digits, as lists and tags databases
// saved while only those counted hold them, still find their tags.
TEST_F(PresetScan, TagsBeyondAsciiAreReadWhole)
{
    // Reads the tag names from the attached tags database, so a result shows which definition tag
    // was found and not how the preset spelled it. The path filter leaves out the presets from
    // SetUp.
    const auto tagsOf = [this]
    {
        return rowsOf(impl.connection(),
                      "SELECT p.name, t.name FROM tagMap m, presets p, tagsDB.tags t WHERE "
                      "m.presetID=p.presetID AND t.tagID=m.tagID AND p.path LIKE '%Tone' "
                      "ORDER BY 1, 2;");
    };
    // Replaces the example definition and must be written before scanNew, which is where it is
    // read.
    writeFile(f.tags, "Favourites: 5\nCategories:\n'Bass: \xC3\x89volving Bass,\n"
                      "\xC3\x89nergie: \xC3\x89"
                      "clat'\nCharacter:\n'\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9, "
                      "Cold, \xE6\xB8\xA9\xE3\x81\x8B\xE3\x81\x84, Hot'\n");
    writeFile(root + "/Tone/Whole.qxp",
              meta("Categories:\n'Bass:\xC3\x89volving Bass'\nCharacter:\n"
                   "'\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9, "
                   "\xE6\xB8\xA9\xE3\x81\x8B\xE3\x81\x84'\n"));
    // These are the same names with each accented letter removed, so Évolving Bass becomes volving
    // Bass and Énergie:Éclat becomes nergie:clat. Both the group and the tag have to be found in
    // that form.
    writeFile(root + "/Tone/Cut.qxp", meta("Categories:\n'Bass:volving Bass, nergie:clat'\n"));
    scanNew();
    // Each group under Categories takes a block of ten thousand, with the group at its start and
    // its tags after it: Bass is 20000 and its first tag 20001. Character has no groups, so its
    // first tag is 40000 itself.
    EXPECT_EQ(rowsOf(impl.connection(),
                     "SELECT tagID, name FROM tagsDB.tags WHERE tagID>=20000 ORDER BY 1;"),
              "20000|Bass;20001|\xC3\x89volving Bass;"
              "30000|\xC3\x89nergie;30001|\xC3\x89"
              "clat;"
              "40000|\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9;40001|Cold;"
              "40002|\xE6\xB8\xA9\xE3\x81\x8B\xE3\x81\x84;40003|Hot;");
    EXPECT_EQ(tagsOf(), "Cut|\xC3\x89"
                        "clat;Cut|\xC3\x89volving Bass;"
                        "Whole|\xC3\x89volving Bass;"
                        "Whole|\xD0\xA2\xD1\x91\xD0\xBF\xD0\xBB\xD1\x8B\xD0\xB9;"
                        "Whole|\xE6\xB8\xA9\xE3\x81\x8B\xE3\x81\x84;");
}

TEST_F(PresetScan, AWholeNameFindsItsTagCutInAnOlderTagsDatabase)
{
    // The reverse of the case before: the definition holds the cut names and the preset the whole
    // ones, so the match must work from either side.
    writeFile(f.tags, "Favourites: 5\nCategories:\n'Bass: volving Bass, nergie: clat'\n");
    writeFile(root + "/Tone/Whole.qxp",
              meta("Categories:\n'Bass:\xC3\x89volving Bass, \xC3\x89nergie:\xC3\x89"
                   "clat'\n"));
    scanNew();
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT m.tagID FROM tagMap m, presets p WHERE "
                                        "m.presetID=p.presetID AND p.name='Whole' ORDER BY 1;"),
              "20001;30001;");
}

// Another system may save a name composed or decomposed: a list finds the
// definition's groups and tags in either form.
TEST_F(PresetScan, TagsAreFoundInEitherUnicodeForm)
{
    // "Énergie: Éclat" and "Évolving" composed, "Café" decomposed.
    writeFile(f.tags, "Favourites: 5\nCategories:\n'\xC3\x89nergie: \xC3\x89"
                      "clat'\n"
                      "Features:\n'\xC3\x89volving, Cafe\xCC\x81'\n");
    writeFile(root + "/Tone/Decomposed.qxp", meta("Categories:\n'E\xCC\x81nergie:E\xCC\x81"
                                                  "clat'\nFeatures:\n"
                                                  "'E\xCC\x81volving'\n"));
    writeFile(root + "/Tone/Composed.qxp", meta("Features:\n'Caf\xC3\xA9'\n"));
    scanNew();
    // Énergie is group 20000 with Éclat at 20001, and the features follow from 30000. Decomposed
    // spells its accents as a letter plus U+0301 and finds composed names; Composed does it the
    // other way round and finds Café at 30001.
    EXPECT_EQ(rowsOf(impl.connection(),
                     "SELECT p.name, m.tagID FROM tagMap m, presets p WHERE "
                     "m.presetID=p.presetID AND p.path LIKE '%Tone' ORDER BY 1, 2;"),
              "Composed|30001;Decomposed|20001;Decomposed|30000;");
}

TEST_F(PresetScan, BadMetadataFailsOnlyItsFile)
{
    // The author comes before the line that raises the error, which is what lets the test see that
    // values read earlier are still stored.
    writeFile(root + "/Bass/Fav.qxp", meta("Author:\n'Cy'\nFavourites: 3\n"));
    // An unknown category is only logged and does not stop the file, unlike Favourites above. The
    // placeholder author is stored empty, as the placeholder bank is.
    writeFile(root + "/Bass/Other.qxp",
              meta("Author:\n'[no Author]'\nColour:\n'Red'\nFeatures:\n'Poly'\n"));
    LogCapture log;
    scanNew();
    EXPECT_TRUE(log.contains("ERROR: file not found during scan '" + root +
                             "/Bass/Fav.qxp' - favourties can't be defined in presets"))
        << log.text();
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT author FROM presets WHERE name='Fav';"), "Cy;")
        << "what was read before the error stays";
    EXPECT_TRUE(log.contains("[unknown] author name found."));
    EXPECT_TRUE(log.contains("error: tag-category Colour not in definition file!"));
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT author FROM presets WHERE name='Other';"), ";");
    EXPECT_EQ(count("SELECT count(*) FROM presets;"), 6);
}

TEST_F(PresetScan, ARescanKeepsTheMarksAndAnIncrementalScanAddsOnlyNewFiles)
{
    scanNew();
    mark("Fat", 3);
    mark("Soft", 0);
    // Removing Plain moves Soft from ID 3 to 2 in the full rescan. A mark restored by its old ID
    // would end up lost or on another preset, so the marks have to follow the preset itself.
    stdfs::remove(root + "/Bass/Plain.qxp");
    rescan();
    EXPECT_EQ(presets(),
              "0|Sub|1|\\Local\\Bass\\Deep;1|Fat|1|\\Local\\Bass;2|Soft|4|\\Local\\Lead;");
    EXPECT_EQ(marks(), "Fat|3;Soft|0;");
    EXPECT_EQ(count("SELECT count(*) FROM favDump;"), 0) << "restored and cleared";

    writeFile(root + "/Lead/New.qxp", meta("Features:\n'Poly'\n"));
    rescan(true);
    // New gets 3, after the last ID, although its name sorts before Soft. An incremental scan does
    // not renumber, so the existing marks stay valid.
    EXPECT_EQ(presets(), "0|Sub|1|\\Local\\Bass\\Deep;1|Fat|1|\\Local\\Bass;2|Soft|4|\\Local\\Lead;"
                         "3|New|1|\\Local\\Lead;");
    EXPECT_EQ(marks(), "Fat|3;Soft|0;");
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT tagID FROM tagMap WHERE presetID=3;"), "40001;");
}

TEST_F(PresetScan, AFailedInsertChangesNothingAndEndsAsInterrupted)
{
    scanNew();
    mark("Fat", 3);
    const std::string before = presets();
    const int64_t tagCreate = count("SELECT tagCreate FROM globals;");
    // The first trigger stops the preset row itself. The second fires on tag 40001, Poly, which
    // only the new file carries, so it fails when preset rows have already been written and shows
    // that those are rolled back too.
    const std::pair<const char*, const char*> poisons[] = {
        {"CREATE TRIGGER poison BEFORE INSERT ON presets WHEN NEW.name = 'Poison' BEGIN SELECT "
         "RAISE(ABORT, 'poisoned'); END;",
         "Database::Impl::insertPresets(preset) - sqlite error:"},
        {"CREATE TRIGGER poison BEFORE INSERT ON tagMap WHEN NEW.tagID = 40001 BEGIN SELECT "
         "RAISE(ABORT, 'poisoned'); END;",
         "Database::Impl::insertPresets(tags) - sqlite error:"},
    };
    writeFile(root + "/Lead/Poison.qxp", meta("Features:\n'Poly'\n"));
    for (const auto& [trigger, message] : poisons)
    {
        SCOPED_TRACE(message);
        AM_Sqlite::execute(impl.connection(), trigger);
        LogCapture log;
        rescan();
        EXPECT_TRUE(log.contains(message)) << log.text();
        EXPECT_FALSE(log.contains("preset scan completed"));
        EXPECT_EQ(presets(), before) << "rolled back";
        EXPECT_EQ(marks(), "Fat|3;");
        // The dump has to survive a failed scan because it holds the marks for the next attempt.
        // The count is still 1 after the second failure, so dumping again does not double it.
        EXPECT_EQ(count("SELECT count(*) FROM favDump WHERE tagID=3;"), 1) << "the dump is kept";
        EXPECT_EQ(impl.scanState(), AM_Presets::kScanInterrupted);
        EXPECT_EQ(impl.state(), AM_Presets::Ready);
        EXPECT_EQ(count("SELECT tagCreate FROM globals;"), tagCreate);
        // Both triggers share one name, so the first must go before the next round can create its
        // own, and the last rescan needs a table without either.
        AM_Sqlite::execute(impl.connection(), "DROP TRIGGER poison;");
    }
    // A plain rescan is enough to recover: the state returns to idle, the new preset is stored and
    // the mark is still there.
    rescan();
    EXPECT_EQ(impl.scanState(), AM_Presets::kScanIdle);
    EXPECT_EQ(count("SELECT count(*) FROM presets WHERE name='Poison';"), 1);
    EXPECT_EQ(marks(), "Fat|3;");
}

TEST_F(PresetScan, AnAbortDuringTheMetadataPassLeavesTheRowsAndStatus3)
{
    scanNew();
    mark("Fat", 3);
    const std::string before = presets();
    for (int i = 0; i < 20; ++i)
        writeFile(root + "/Many/P" + std::to_string(i) + ".qxp", kFat);
    // The metadata pass reads the clock three times per file: stop after the
    // second file.
    impl.setScanClock(std::make_shared<FakeClock>(0.0,
                                                  [&](int reading)
                                                  {
                                                      // Readings count from zero, so this is the seventh
                                                      // one. The request is made from inside the scan's
                                                      // own call to the clock, which fixes the moment of
                                                      // the abort without depending on thread timing.
                                                      if (reading == 6)
                                                          impl.requestAbort();
                                                  }));
    LogCapture log;
    rescan();
    EXPECT_TRUE(log.contains("terminate during scan presets detected.")) << log.text();
    EXPECT_EQ(presets(), before);
    EXPECT_EQ(marks(), "Fat|3;");
    EXPECT_EQ(impl.scanState(), AM_Presets::kScanInterrupted);
    EXPECT_EQ(impl.state(), AM_Presets::Ready);
    // A completed scan reports 100, so a value above 0 and below 1 shows that the pass had begun
    // and that the abort did not push progress to its end.
    EXPECT_LT(impl.progress(), 1.0f);
    EXPECT_GT(impl.progress(), 0.0f);
}

TEST_F(PresetScan, ASlowScanStartsItsInsertSixtySecondsAfterItBegan)
{
    // The wait fills up the sixty seconds: after 5 it is 55, and after 61 there is none. A scan of
    // 0.4 seconds still waits the full 60, so a part of a second is not taken off.
    const std::pair<double, double> cases[] = {{5.0, 55.0}, {0.4, 60.0}, {61.0, 0.0}};
    bool first = true;
    for (const auto& [took, waited] : cases)
    {
        // A new clock for each case starts again at reading zero and with nothing waited; a used
        // one would have no step between its first two readings.
        auto clock = std::make_shared<FakeClock>(took);
        impl.setScanClock(clock);
        LogCapture log;
        // The first case starts the slow scan through open, the others through startScan. The flag
        // is the last argument of open but the second of startScan.
        if (first)
        {
            ASSERT_TRUE(impl.open(f.tags, f.nksmap, false, false, true));
            qxr_test::finishScan(impl);
            first = false;
        }
        else
        {
            ASSERT_TRUE(impl.startScan(false, true, false));
            qxr_test::finishScan(impl);
        }
        EXPECT_EQ(clock->waited, waited) << took;
        EXPECT_EQ(impl.state(), AM_Presets::Ready);
        char line[64];
        // The logged time includes the wait, so the cases give 60.000, 60.400 and 61.000. Three
        // decimals hide the rounding left over from adding to 1000.
        std::snprintf(line, sizeof line, "preset scan completed in %.3f seconds.", took + waited);
        EXPECT_TRUE(log.contains(line)) << log.text();
    }
}

// Every line a profiled scan writes, in the order it writes them: the
// counts, the walk, each file, the steps of the insert and the statistics;
// a rescan also dumps, restores and clears the marks around its insert.
TEST_F(PresetScan, TheProfileLogsCountsTimesAndSteps)
{
    // Each search starts where the last match ended, so order counts while other lines may lie
    // between. This also lets a text such as "    other:" appear twice in the list and require two
    // separate lines.
    const auto expectInOrder = [](const LogCapture& log, const std::vector<std::string>& lines)
    {
        const std::string text = log.text();
        size_t at = 0;
        for (const std::string& line : lines)
        {
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing after the line before: " << line << "\n"
                                                << text;
            at = found + line.size();
        }
    };
    // A new database has no marks dump yet: counting it fails, and says so.
    const auto counts = [](const char* favDump)
    {
        return std::vector<std::string>{
            "preset library stats", "  presets:",        "    qxp:",  "    other:",
            "  tags in presets:",   "    fav:",          "    junk:", "    other:",
            "  search entries:",    "  saved searches:", favDump,     "  soundbanks cnt:",
            "scanning presets:"};
    };
    const std::vector<std::string> timings = {
        "preset scan completed in ", "  scan   time min ", " avg ", " max ", " total ",
        "  load   time min ",        "  parse  time min "};
    // The first list is taken by value because it is extended and returned; the caller's list,
    // such as timings, stays as it was for the second scan.
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    LogCapture log;
    ASSERT_TRUE(impl.open(f.tags, f.nksmap, true, false, false));
    qxr_test::finishScan(impl);
    expectInOrder(log,
                  join(join(counts("counting fav dump cache failed with error:"),
                            {":scan directories in ", ":update directory cache in ",
                             "scan qxp preset '", ":preset inserted in: ", ":index analysed in: ",
                             ":tags inserted in: ", ":transaction in: "}),
                       timings));

    // Without clearing, lines from the first scan could satisfy the search for the second.
    log.clear();
    ASSERT_TRUE(impl.startScan(true, false, false));
    qxr_test::finishScan(impl);
    // The dump comes before the counts, so the dump table exists by then and can be counted.
    // Restoring and clearing fall between the tags and the transaction time, since the marks need
    // the new preset rows.
    expectInOrder(
        log, join(join({"dump favourites in "}, counts("  fav dump cache:")),
                  join({":scan directories in ", ":update directory cache in ", "scan qxp preset '",
                        ":preset inserted in: ", ":index analysed in: ", ":tags inserted in: ",
                        ":favourites restore in ", ":clean favourites in ", ":transaction in: "},
                       timings)));
}

TEST_F(PresetScan, SingleFilesJoinAfterTheLastID)
{
    scanNew();
    writeFile(root + "/Lead/Extra.qxp", meta("Author:\n'Di'\nCategories:\n'Lead: Soft Lead'\n"));
    // The full scan used IDs 0 to 3, so the next one is 4. The folder, name and extension are
    // passed apart, with the dot kept on the extension.
    const auto id = impl.scanNewFile(root + "/Lead", "Extra", ".qxp");
    EXPECT_EQ(id, 4);
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT author, path FROM presets WHERE presetID=4;"),
              "Di|\\Local\\Lead;");
    EXPECT_EQ(rowsOf(impl.connection(), "SELECT tagID FROM tagMap WHERE presetID=4;"), "30001;");
    // The content is no real preset, yet the file gets its row, so a file without readable
    // metadata still counts.
    writeFile(root + "/Lead/Other.fxp", "x");
    EXPECT_EQ(impl.scanNewFile(root + "/Lead", "Other", ".fxp"), 5);
    // A fork name, a folder below no root and a file that does not exist each give no ID instead
    // of an error.
    EXPECT_EQ(impl.scanNewFile(root + "/Lead", "._Extra", ".qxp"), std::nullopt);
    EXPECT_EQ(impl.scanNewFile(f.dir.path(), "Elsewhere", ".qxp"), std::nullopt);
    EXPECT_EQ(impl.scanNewFile(root + "/Lead", "Missing", ".qxp"), std::nullopt);
    LogCapture log;
    // ID 0 already belongs to Sub, and 19 is SQLite's code for a broken constraint. The failure is
    // reported as -1 and a log line, not thrown.
    EXPECT_EQ(impl.insertPresetRow("Dup", 1, "\\Local", 0, "", "", "", "", 0), -1);
    EXPECT_TRUE(log.contains("preset Dup @ \\Local format: 1 could not be saved with error code: "
                             "19"))
        << log.text();
}

TEST(PresetScanProcesses, AnUnreadableFolderIsLoggedAndSkipped)
{
    DbFolder f;
    const std::string root = f.dir.file("Presets");
    writeFile(root + "/Open/A.qxp", "x");
    writeFile(root + "/Secret/B.qxp", "x");
    // The probe runs as another user and must get through every folder above the presets, so these
    // are opened to all. Only Secret is closed, after its file has been written.
    stdfs::permissions(f.dir.path(), stdfs::perms::all);
    stdfs::permissions(f.folder, stdfs::perms::all);
    stdfs::permissions(root, stdfs::perms::all);
    stdfs::permissions(root + "/Secret", stdfs::perms::none);
    // A separate process without special rights is needed because the superuser ignores permission
    // bits, and a test run as root would read the closed folder without an error.
    const auto result = qxr_test::runProcess(QXR_TEST_BIN_DIR "/presetdb_probe",
                                             {"--as-nobody", "scan", f.folder, root}, {});
    // Gives the owner access again, without which the file inside could not be removed by an
    // ordinary user.
    stdfs::permissions(root + "/Secret", stdfs::perms::owner_all);
    EXPECT_NE(result.out.find("ERROR: during directory scan(w) '" + root + "/Secret' - "),
              std::string::npos)
        << result.out;
    // A in the open folder gets ID 0, so the unreadable folder beside it neither ends the scan nor
    // uses up a number.
    EXPECT_NE(result.out.find("presets 0|A|\\Local\\Open;"), std::string::npos) << result.out;
}

} // namespace
