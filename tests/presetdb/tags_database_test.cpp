// Building the tags database from the definition text and the NKS map: when
// it is rebuilt, how groups and tags are numbered, the definition errors and
// the NKS map lines, and that a failed build leaves the old file in place.
#include "TagsFixture.h"

#include "presetdb/AM_TagsDatabase.h"
#include "presets/NKS_Mapping.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using qxr_test::DbFolder;
using qxr_test::LogCapture;
using qxr_test::rowsOf;
using qxr_test::writeFile;

namespace
{

class TagsDatabase : public ::testing::Test
{
protected:
    // Returns 0 when the default database was made, 1 when it was built from the definition text,
    // and 2 when the file there was kept.
    int32_t build() { return AM_Tags::createTagsDatabase(tagsDb, f.tags, f.nksmap); }
    int64_t creation() { return qxr_test::queryInt(tagsDb, "SELECT creation FROM tagGlobals;"); }
    // Files beside the tags database other than the ones the test wrote.
    size_t leftovers()
    {
        // Files are recognized by ".tmp-" in their path, so the definition, the map and the
        // database are not counted. Each comparison adds 0 or 1.
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(f.folder))
            count += entry.path().string().find(".tmp-") != std::string::npos;
        return count;
    }

    DbFolder f;
    // The database lies beside the definition, its path being that of the text with "db" added. It
    // is initialized from f and so has to stay below it.
    std::string tagsDb = f.tags + "db";
};

TEST_F(TagsDatabase, WithoutAnNksMapADefaultDatabaseIsMadeOnceAndKept)
{
    // The repeated Mono would throw if the text were parsed, so the result 0 below shows that it
    // was not.
    ASSERT_TRUE(writeFile(f.tags, "Features:\n'Mono, Mono'\n")) << "never read here";
    EXPECT_EQ(build(), 0);
    // The default has one group, with mode 2. The same group made from a definition has mode 0.
    EXPECT_EQ(rowsOf(tagsDb, "SELECT tagGroupID,name,mode,parentID,alt FROM tagGroups;"),
              "0|Favourites|2|NULL|NULL;");
    // ID 0 is Junk and the favourites count from 1, each with its number in the alt column.
    EXPECT_EQ(rowsOf(tagsDb, "SELECT tagID,name,tagGroupID,alt FROM tags ORDER BY tagID;"),
              "0|Junk|0|NULL;1|Favourite 1|0|1;");
    EXPECT_EQ(rowsOf(tagsDb, "SELECT version,product,displaysGroups,NKSKind,NKSVersion FROM "
                             "tagGlobals;"),
              "1|QuintarXR|1|1|0;");
    qxr_test::setModified(f.tags, 100);
    EXPECT_EQ(build(), 2) << "a newer definition text alone rebuilds nothing";
    EXPECT_EQ(leftovers(), 0u);
}

TEST_F(TagsDatabase, WithAnNksMapTheDefinitionTextRebuildsWhenNewerOrAnother)
{
    ASSERT_TRUE(writeFile(f.tags, qxr_test::kExampleDefinition));
    ASSERT_TRUE(writeFile(f.nksmap, qxr_test::kSynthMap));
    // A negative offset makes the file older than the databases built afterwards and a positive
    // one newer, so the test need not wait for the clock.
    qxr_test::setModified(f.tags, -100);
    EXPECT_EQ(build(), 1);
    // The creation stamp tells one build from the next. It has to grow with each rebuild, because
    // the presets are compared with it.
    const int64_t first = creation();
    EXPECT_EQ(build(), 2) << "the database is newer than the text";
    qxr_test::setModified(f.tags, 100);
    EXPECT_EQ(build(), 1);
    EXPECT_GT(creation(), first) << "a rebuild draws a new stamp, even within one second";
    // Another text put in place with an older time than the database (a
    // backup copied back with its times, an update's file): it is read.
    std::string another = qxr_test::kExampleDefinition;
    // Replaces the five characters of Cold and its closing quote, which adds one tag and leaves
    // the rest of the text valid.
    another.replace(another.find("Cold'"), 5, "Cold, Airy'");
    ASSERT_TRUE(writeFile(f.tags, another));
    // By its time alone this text would be passed over as older than the database; only its
    // content tells that it is another one.
    qxr_test::setModified(f.tags, -200);
    EXPECT_EQ(build(), 1) << "another text than the one built from";
    EXPECT_EQ(rowsOf(tagsDb, "SELECT count(*) FROM tags WHERE name='Airy';"), "1;");
    EXPECT_EQ(build(), 2) << "the text the database was built from";
    // A database made before databases recorded their text learns it.
    AM_Sqlite::execute(AM_Sqlite::openDatabase(tagsDb), "DROP TABLE tagSource;");
    // The result is still 2, since nothing is rebuilt, but the call does write: it fills in the
    // record of the source text.
    EXPECT_EQ(build(), 2);
    EXPECT_EQ(rowsOf(tagsDb, "SELECT count(*) FROM tagSource;"), "1;");
    std::filesystem::remove(f.tags);
    EXPECT_EQ(build(), 2) << "no definition text: the database stays";
    // With the database gone as well there is nothing to keep, so the default is made although the
    // map is there.
    std::filesystem::remove(tagsDb);
    EXPECT_EQ(build(), 0) << "no text and no database: the default";
    EXPECT_EQ(rowsOf(tagsDb, "SELECT mode FROM tagGroups;"), "2;");
}

TEST_F(TagsDatabase, TheExampleDefinitionNumbersGroupsAndTags)
{
    ASSERT_TRUE(writeFile(f.tags, qxr_test::kExampleDefinition));
    ASSERT_TRUE(writeFile(f.nksmap, qxr_test::kSynthMap));
    ASSERT_EQ(build(), 1);
    // A tag's ID is its group ID times 10000 plus its place, so Synth Bass, second in group 2,
    // gets 20001. The first tag of a sub-category is the sub-category itself, 20000 for Bass.
    // Favourites are group 0 and so start at 0.
    EXPECT_EQ(
        rowsOf(tagsDb, "SELECT tagID,name,tagGroupID,alt FROM tags ORDER BY tagID;"),
        "0|Junk|0|NULL;1|Favourite 1|0|1;2|Favourite 2|0|2;3|Favourite 3|0|3;"
        "4|Favourite 4|0|4;20000|Bass|2|NULL;20001|Synth Bass|2|SynBass;20002|Sub Bass|2|NULL;"
        "30000|Lead|3|NULL;30001|Soft Lead|3|NULL;40000|Mono|4|NULL;40001|Poly|4|NULL;"
        "50000|Bright|5|NULL;50001|Dark|5|NULL;50002|Warm|5|NULL;50003|Cold|5|NULL;");
    EXPECT_EQ(rowsOf(tagsDb, "SELECT tagGroupID,name,mode,parentID FROM tagGroups ORDER BY 1;"),
              "0|Favourites|0|NULL;1|Categories|0|NULL;2|Bass|0|1;3|Lead|0|1;4|Features|0|NULL;"
              "5|Character|1|NULL;")
        << "the definition's own Favourites group is an ordinary one";
    // The kind 0 is an instrument, from the line "Synth", and the version 0 is NKS 1.0; an effect
    // and 1.5 are stored as 1.
    EXPECT_EQ(rowsOf(tagsDb, "SELECT NKSKind,NKSVersion,displaysGroups FROM tagGlobals;"),
              "0|0|1;");
}

// A definition text and a map saved by a text editor that writes a UTF-8
// byte-order mark build what the same texts without it build.
TEST_F(TagsDatabase, TextsWithAByteOrderMarkBuildAsWithout)
{
    const std::string mark = "\xEF\xBB\xBF";
    ASSERT_TRUE(writeFile(f.tags, qxr_test::kExampleDefinition));
    ASSERT_TRUE(writeFile(f.nksmap, "FX\nNKSVersion=1.0\n"));
    ASSERT_EQ(build(), 1);
    // The contents of the build without the mark are kept as the reference. The creation stamp is
    // left out, as it differs between any two builds.
    const std::string tags = rowsOf(tagsDb, "SELECT tagID,name,tagGroupID,alt FROM tags;");
    const std::string groups = rowsOf(tagsDb, "SELECT * FROM tagGroups;");
    const std::string globals = rowsOf(tagsDb, "SELECT NKSKind FROM tagGlobals;");
    ASSERT_EQ(globals, "1;") << "an effect map";

    // The first database is removed so that the second build starts from nothing and cannot end in
    // keeping the old file.
    std::filesystem::remove(tagsDb);
    LogCapture log;
    ASSERT_TRUE(writeFile(f.tags, mark + qxr_test::kExampleDefinition));
    // The mark stands directly before "FX". Left in place, it would become part of that line and
    // the keyword would not be recognized.
    ASSERT_TRUE(writeFile(f.nksmap, mark + "FX\nNKSVersion=1.0\n"));
    ASSERT_EQ(build(), 1) << log.text();
    EXPECT_EQ(rowsOf(tagsDb, "SELECT tagID,name,tagGroupID,alt FROM tags;"), tags);
    EXPECT_EQ(rowsOf(tagsDb, "SELECT * FROM tagGroups;"), groups);
    EXPECT_EQ(rowsOf(tagsDb, "SELECT NKSKind FROM tagGlobals;"), globals)
        << "the map's first line, \"FX\", is read";
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

TEST_F(TagsDatabase, FavouritesCountsAreClampedAndHiddenCategoriesHaveNoOwnTags)
{
    // The counts include Junk. Both 0 and 1 give one favourite, so two tags, and 150 is cut to 97
    // favourites, so 98 tags.
    const std::tuple<const char*, int64_t> counts[] = {
        {"Favourites: 0\n", 2}, {"Favourites: 1\n", 2}, {"Favourites: 150\n", 98}};
    ASSERT_TRUE(writeFile(f.nksmap, qxr_test::kSynthMap));
    for (const auto& [text, marks] : counts)
    {
        std::filesystem::remove(tagsDb);
        ASSERT_TRUE(writeFile(f.tags, text));
        ASSERT_EQ(build(), 1);
        EXPECT_EQ(qxr_test::queryInt(tagsDb, "SELECT count(*) FROM tags;"), marks) << text;
        // IDs start at 0, so a highest ID of one less than the count shows that there are no gaps.
        EXPECT_EQ(qxr_test::queryInt(tagsDb, "SELECT max(tagID) FROM tags;"), marks - 1);
    }
    std::filesystem::remove(tagsDb);
    // The second "Bass:" follows while Bass is still the open sub-category, so it goes on with the
    // same group and Deep becomes 20001. With hidden categories no tag is made for the
    // sub-category itself, so Sub takes 20000.
    ASSERT_TRUE(writeFile(f.tags, "Favourites: 2\nCategoriesHidden:\n'Bass: Sub, Bass: Deep,\n"
                                  "Lead: Soft'\n"));
    ASSERT_EQ(build(), 1);
    EXPECT_EQ(
        rowsOf(tagsDb, "SELECT tagID,name,tagGroupID FROM tags WHERE tagID>=10000 ORDER BY 1;"),
        "20000|Sub|2;20001|Deep|2;30000|Soft|3;")
        << "a repeated open sub-category is the same one";
    // The group is stored under the plain name; that it is hidden shows only in displaysGroups.
    EXPECT_EQ(rowsOf(tagsDb, "SELECT name FROM tagGroups WHERE tagGroupID=1;"), "Categories;");
    EXPECT_EQ(qxr_test::queryInt(tagsDb, "SELECT displaysGroups FROM tagGlobals;"), 0);
}

TEST_F(TagsDatabase, DefinitionErrorsStopTheBuildAndKeepTheOldDatabase)
{
    ASSERT_TRUE(writeFile(f.nksmap, qxr_test::kSynthMap));
    ASSERT_TRUE(writeFile(f.tags, qxr_test::kExampleDefinition));
    qxr_test::setModified(f.tags, -100);
    ASSERT_EQ(build(), 1);
    const int64_t good = creation();
    // Three kinds of repeated name: a group, a sub-category and a tag. In the second text Lead
    // comes between the two uses of Bass, so Bass is no longer the open one and naming it again is
    // an error.
    const std::pair<const char*, const char*> cases[] = {
        {"Features:\n'A'\nFeatures:\n'B'\n", "tag list has tag-category with same name: Features"},
        {"Categories:\n'Bass: Sub, Lead: Soft, Bass: Deep'\n",
         "tag list has sub-category with same name Bass of categoryCategories"},
        {"Features:\n'Mono, Poly, Mono'\n", "tag already registered: Mono"},
    };
    for (const auto& [text, message] : cases)
    {
        ASSERT_TRUE(writeFile(f.tags, text));
        // The text has to be newer than the database, so that a build is tried for certain.
        qxr_test::setModified(f.tags, 100);
        try
        {
            build();
            ADD_FAILURE() << "no error for " << text;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_EQ(creation(), good) << "the old database stays in place";
        // 50003 is Cold, the last tag of the example. It is checked beside the stamp, so that the
        // tags are known to be the old ones too.
        EXPECT_EQ(qxr_test::queryInt(tagsDb, "SELECT count(*) FROM tags WHERE tagID=50003;"), 1);
        EXPECT_EQ(leftovers(), 0u);
    }
    std::filesystem::remove(tagsDb);
    EXPECT_THROW(build(), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(tagsDb)) << "no half-built file is left to be taken";
}

TEST_F(TagsDatabase, SubCategoryErrorsOfTheDelegate)
{
    const auto c = AM_Sqlite::openDatabase(":memory:");
    // The delegate is driven by hand here, without the parser, to reach calls in an order that a
    // definition text would not easily give. The tables have to exist before it is made.
    AM_Tags::createTagTables(c, "QuintarXR_Presets");
    AM_Tags::DatabaseCreationDelegate delegate(c);
    try
    {
        // A sub-category is asked for before its category was announced by key().
        delegate.group("Categories", "Bass", std::nullopt);
        ADD_FAILURE();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(),
                     "tag list has not tag-category with name Categories requested by Bass");
    }
    // The second key makes Features the current category, so a sub-category of Categories no
    // longer fits, although Categories is known.
    delegate.key("Categories");
    delegate.key("Features");
    try
    {
        delegate.group("Categories", "Bass", std::nullopt);
        ADD_FAILURE();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "tag list category set to different category");
    }
    // No number has been given up to here, so the answer is empty and not 0. Once number() has
    // run, the value is handed back.
    EXPECT_EQ(delegate.optionalInteger(), std::nullopt);
    delegate.key("Favourites");
    delegate.number(3);
    EXPECT_EQ(delegate.optionalInteger(), 3);
}

class NksMap : public ::testing::Test
{
protected:
    // The parser fills tables that exist already, so they are made before each test. The database
    // is in memory, which leaves the map file as the only one on disk.
    void SetUp() override { AM_Tags::createTagTables(c, "QuintarXR_Presets"); }
    // Returns the number of errors found. Rows of earlier calls in the same test stay in the
    // tables, as the connection is kept.
    int32_t parse(const std::string& text)
    {
        writeFile(f.nksmap, text);
        return AM_Tags::parseNksMap(f.nksmap, c);
    }

    DbFolder f;
    AM_Sqlite::Connection c = AM_Sqlite::openDatabase(":memory:");
    LogCapture log;
};

TEST_F(NksMap, GoodLinesFillTheTablesAndTheSettings)
{
    // The comment and the empty line count as no error, and the CR before each LF does not become
    // part of the last field.
    EXPECT_EQ(parse("// comment\r\n"
                    "FX\r\n"
                    "NKSVersion=1.5\r\n"
                    "\r\n"
                    "Category, \"Delay\", \"Tape\", \"Delay\", \"Tape\"\r\n"
                    "Category, \"Filter\", \"LP\", \"Filter\"\r\n"
                    "Application, \"Bass\", \"Bass\"\r\n"
                    "Character, \"Dark\", \"Synth\"\r\n"
                    "CategoryMode, \"Delay\", \"Tape\", \"Keys\"\r\n"
                    "Type, \"EQ\", \"Graphic\"\r\n"
                    "Mode, \"Vocal\"\r\n"),
              0)
        << log.text();
    EXPECT_TRUE(log.contains("NKSMapping: FX"));
    EXPECT_TRUE(log.contains("NKSMapping: NKS Version 1.5"));
    EXPECT_TRUE(log.contains("nksmap file '" + f.nksmap + "' parsed with 0 errors."));
    EXPECT_EQ(rowsOf(c, "SELECT NKSKind,NKSVersion FROM tagGlobals;"), "1|1;");
    EXPECT_EQ(rowsOf(c, "SELECT * FROM NKSTypes;"), "0|Delay|Tape|Delay|Tape;0|Filter|LP|Filter|;")
        << "four fields leave the subtype empty";
    // "Application" in an effect fills the same table as "Feature" does in an instrument.
    EXPECT_EQ(rowsOf(c, "SELECT * FROM NKSFeatureApplicationModes;"), "Bass|Bass;");
    EXPECT_EQ(rowsOf(c, "SELECT * FROM NKSCharacterModes;"), "Dark|Synth;");
    EXPECT_EQ(rowsOf(c, "SELECT * FROM NKSCategoryModes;"), "Delay|Tape|Keys;");
    EXPECT_EQ(rowsOf(c, "SELECT * FROM NKSPreDefinedTypes;"), "EQ|Graphic;");
    EXPECT_EQ(rowsOf(c, "SELECT * FROM NKSPreDefinedModes;"), "Vocal;");
}

TEST_F(NksMap, BadLinesAreCountedReportedAndSkipped)
{
    struct Case
    {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"Category, \"Bass\", \"Sub\"", "ERROR(line 3): keyword Category expects 4 arguments."},
        {"MonoCategory, \"Bass\", \"Sub\", \"Bass\"",
         "ERROR(line 3): keyword MonoCategory expects 4 arguments."},
        {"Mode", "ERROR(line 3): keyword Mode expects 1 arguments."},
        {"Application, \"Bass\", \"Bass\"",
         "ERROR(line 3): used keyword Application in an instrument! use 'Feature' instead."},
        {"Flavour, \"x\"", "ERROR(line 3): keyword Flavour not recognized."},
        {"Category, \"Bass\", \"Sub\", \"Brass\", \"Kazoo\"",
         "ERROR(3): 'Brass':'Kazoo' is not a correct NKS type! (mapped from 'Bass':'Sub')"},
        {"Feature, \"Mono\", \"Loud\"",
         "ERROR(line 3): 'Loud' is not a correct NKS mode! (mapped from feature:'Mono')"},
        {"Character, \"Dark\", \"Dim\"",
         "ERROR(line 3): 'Dim' is not a correct NKS mode! (mapped from character:'Dark')"},
        {"CategoryMode, \"Bass\", \"Sub\", \"Dim\"",
         "ERROR(line 3): 'Dim' is not a correct NKS mode! (mapped from 'Bass':'Sub')"},
        {"Type, \"Bass\", \"Tuba\"",
         "ERROR(line 3):  'Bass':'Tuba' is not a correct predefined NKS type!"},
        {"Mode, \"Dim\"", "ERROR(line 3): 'Dim' is not a correct predefinded NKS mode!"},
        {"Feature, \"Mono\",", "ERROR(line 3): keyword Feature has an empty field 2."},
        {"Mode, \"\"", "ERROR(line 3): '' is not a correct predefinded NKS mode!"},
    };
    // The loop variable hides the fixture's connection of the same name, which is why the query
    // after the loop goes through this->c.
    for (const Case& c : cases)
    {
        // Cleared for each case, so that a message of an earlier one cannot satisfy the check.
        log.clear();
        EXPECT_EQ(parse(std::string("Synth\nNKSVersion=1.0\n") + c.line + "\n"), 1) << c.line;
        EXPECT_TRUE(log.contains(c.message)) << c.line << "\n" << log.text();
    }
    // The tables were kept through all cases, so an empty one shows that no rejected category line
    // was stored.
    EXPECT_EQ(rowsOf(this->c, "SELECT count(*) FROM NKSTypes;"), "0;");
    log.clear();
    EXPECT_EQ(parse("FX\nNKSVersion=1.0\nFeature, \"Mono\", \"Synth\"\n"), 1);
    EXPECT_TRUE(log.contains(
        "ERROR(line 3): used keyword Feature in an effect! use 'Application' instead."));
}

TEST_F(NksMap, MissingSettingsAreReportedOnceAtTheFirstMapLine)
{
    // The three errors are the absent kind, the absent version and the unknown mode Loud. The
    // settings are complained about at the first Mode line and not again at the next two.
    EXPECT_EQ(parse("Mode, \"Dry\"\r\nMode, \"FM\"\r\nMode, \"Loud\"\r\n"), 3);
    EXPECT_TRUE(log.contains("ERROR: NKSMap needs 'Synth' or 'FX' before map keywords."));
    EXPECT_TRUE(log.contains(
        "ERROR: NKSMap needs 'NKSVersion=1.0' or 'NKSVersion=1.5' before map keywords."));
    // The first and the last place being equal means that the text occurs once. The check needs
    // the one above it, as two failed searches would be equal too.
    EXPECT_EQ(log.text().find("needs 'Synth'"), log.text().rfind("needs 'Synth'"));
    EXPECT_TRUE(log.contains("ERROR(line 5): 'Loud' is not a correct predefinded NKS mode!"))
        << "CR LF lines count 1, 3, 5: " << log.text();
    EXPECT_EQ(rowsOf(c, "SELECT mode FROM NKSPreDefinedModes;"), "Dry;FM;")
        << "checked as an instrument's map";
}

} // namespace

namespace
{

// The example definition and the synth map beside the database, the
// definition older than any tags database built from it.
void writeExampleTags(const DbFolder& f)
{
    writeFile(f.tags, qxr_test::kExampleDefinition);
    writeFile(f.nksmap, qxr_test::kSynthMap);
    qxr_test::setModified(f.tags, -100);
}

TEST(TagsDatabaseOpen, OnlyTheLockHolderRebuildsAndABrokenTextKeepsTheOldTags)
{
    DbFolder f;
    const std::string tagsDb = f.tags + "db";
    writeExampleTags(f);
    {
        // The first open builds the tags and scans. The scope then ends the database object, so
        // that the lock file can be taken by another holder below.
        AM_Presets::Database first(f.db);
        ASSERT_TRUE(qxr_test::openDb(first.impl(), f));
        qxr_test::finishScan(first.impl());
        EXPECT_EQ(first.impl().tagModel().groups.size(), 6u);
        ASSERT_NE(first.impl().tagModel().nksMapping, nullptr);
    }
    const int64_t built = qxr_test::queryInt(tagsDb, "SELECT creation FROM tagGlobals;");

    // This text is valid and newer. Had the follower built from it, there would be a seventh
    // group, Mood, and a new stamp.
    writeFile(f.tags, std::string(qxr_test::kExampleDefinition) + "Mood:\n'Calm'\n");
    qxr_test::setModified(f.tags, 100);
    {
        // Takes the same lock file first, so the database below opens without it and openDb
        // returns false.
        AM_FileLock elsewhere(f.lockFile());
        ASSERT_TRUE(elsewhere.lock());
        AM_Presets::Database follower(f.db);
        EXPECT_FALSE(qxr_test::openDb(follower.impl(), f));
        EXPECT_EQ(follower.impl().tagModel().groups.size(), 6u) << "the existing file, as it is";
        EXPECT_EQ(qxr_test::queryInt(tagsDb, "SELECT creation FROM tagGlobals;"), built);
    }

    // The added lines repeat the group Features, so this build fails, unlike the one before.
    writeFile(f.tags, std::string(qxr_test::kExampleDefinition) + "Features:\n'Again'\n");
    qxr_test::setModified(f.tags, 100);
    // A failed build leaves the old file and its old time, so the text still counts as newer at
    // the second open, and the same error is expected there.
    for (int open = 0; open < 2; ++open)
    {
        SCOPED_TRACE(open);
        AM_Presets::Database holder(f.db);
        LogCapture log;
        EXPECT_TRUE(qxr_test::openDb(holder.impl(), f));
        EXPECT_TRUE(log.contains("ERROR: tags database '" + tagsDb +
                                 "' not rebuilt - tag list has tag-category with same name: "
                                 "Features"))
            << "every open tries again: " << log.text();
        EXPECT_EQ(holder.impl().tagModel().groups.size(), 6u);
        EXPECT_EQ(holder.impl().state(), AM_Presets::Ready) << "the old tags are still in sync";
        EXPECT_EQ(qxr_test::queryInt(tagsDb, "SELECT creation FROM tagGlobals;"), built);
    }
}

TEST(TagsDatabaseOpen, TheTagModelOwnsTheNksMappingCheckedAgainstTheFullTaxonomy)
{
    DbFolder f;
    writeFile(f.tags, qxr_test::kExampleDefinition);
    // Words of the NKS 1.0 instrument lists beyond any short excerpt of them.
    writeFile(f.nksmap, "Synth\nNKSVersion=1.0\n"
                        "Category, \"Bass\", \"Sub Bass\", \"Bowed Strings\", \"Viola\"\n"
                        "Feature, \"Mono\", \"Glide/Pitch Mod\"\nMode, \"Tempo-synced\"\n");
    AM_Presets::Database database(f.db);
    LogCapture log;
    ASSERT_TRUE(qxr_test::openDb(database.impl(), f));
    qxr_test::finishScan(database.impl());
    EXPECT_TRUE(log.contains("parsed with 0 errors.")) << log.text();
    const AM_Tags::Description& model = database.impl().tagModel();
    ASSERT_NE(model.nksMapping, nullptr);
    EXPECT_EQ(model.nksMapping->getTypes({"Bass", "SynBass"}, {}, {}, model),
              (std::vector<NKS_TypePair>{}))
        << "a tag the mapping has no row for";
    EXPECT_EQ(model.nksMapping->getTypes({"Bass", "Sub Bass"}, {}, {}, model),
              (std::vector<NKS_TypePair>{{"Bowed Strings", "Viola"}}));
    EXPECT_EQ(model.nksMapping->getFeatureModes("Mono", {}, {}, model),
              std::vector<std::string>{"Glide/Pitch Mod"});
    // This list comes from the "Mode" line alone; the mode named in the "Feature" line is not part
    // of it.
    EXPECT_EQ(model.nksMapping->getPredefinedModes(), std::vector<std::string>{"Tempo-synced"});
}

TEST(TagsDatabaseOpen, AFirstBuildThatFailsLeavesNoFileBehind)
{
    DbFolder f;
    writeFile(f.tags, "Features:\n'Mono, Mono'\n");
    // The map has to be there for the definition to be read at all; without it the default would
    // be built and nothing would fail.
    writeFile(f.nksmap, qxr_test::kSynthMap);
    AM_Presets::Database database(f.db);
    LogCapture log;
    // The failed build does not fail the open: the lock is held, so the result is true, and the
    // scan can run against the default model.
    EXPECT_TRUE(qxr_test::openDb(database.impl(), f));
    qxr_test::finishScan(database.impl());
    EXPECT_TRUE(log.contains("tag already registered: Mono"));
    EXPECT_FALSE(std::filesystem::exists(f.tags + "db"));
    ASSERT_EQ(database.impl().tagModel().groups.size(), 1u) << "the default, in memory";
    EXPECT_EQ(database.impl().tagModel().nksMapping, nullptr) << "no mapping with one group";
}

// A definition without a "Favourites" line builds a tags database without
// marks. The model read from it is not read again at every tick (which
// replaced it under the views that look into it), only once another host has
// written the file anew.
TEST(TagsDatabaseOpen, AModelWithoutMarksIsReadAgainOnlyWhenItsFileChanges)
{
    DbFolder f;
    writeFile(f.tags, "Categories:\n'Bass: Sub Bass'\nFeatures:\n'Mono'\n");
    writeFile(f.nksmap, qxr_test::kSynthMap);
    AM_Presets::Database database(f.db);
    AM_Presets::Database::Impl& impl = database.impl();
    ASSERT_TRUE(qxr_test::openDb(impl, f));
    qxr_test::finishScan(impl);
    // The case needs a model in which the group of marks is absent.
    ASSERT_EQ(impl.tagModel().findGroupByName("Favourites", AM_Tags::sameName), nullptr);
    // Loads are counted because a model read again from an unchanged file would look the same as
    // before.
    const uint64_t loads = impl.tagModelLoads();
    for (int tick = 0; tick < 3; ++tick)
        impl.timerCallback();
    EXPECT_EQ(impl.tagModelLoads(), loads) << "the file did not change";

    writeFile(f.tags, qxr_test::kExampleDefinition);
    qxr_test::setModified(f.tags, 100);
    // Plays the other host: the file is rebuilt without going through the open database, which can
    // learn of it only at its next tick. The text is set newer first, so that the build is
    // certain.
    AM_Tags::createTagsDatabase(f.tags + "db", f.tags, f.nksmap);
    for (int tick = 0; tick < 3; ++tick)
        impl.timerCallback();
    EXPECT_EQ(impl.tagModelLoads(), loads + 1) << "read once more, then complete";
    const AM_Tags::TagGroup* marks =
        impl.tagModel().findGroupByName("Favourites", AM_Tags::sameName);
    ASSERT_NE(marks, nullptr);
    // The five are Junk and the four favourites of the example.
    EXPECT_EQ(marks->tags.size(), 5u);
}

// The lock holder opens while another program writes to the tags database
// for longer than it waits: the presets stay as they were scanned against
// the tags in the file, and are not scanned anew against the stand-in model.
TEST(TagsDatabaseOpen, ATagsDatabaseLockedAtOpenStartsNoScanAgainstTheStandIn)
{
    DbFolder f;
    writeExampleTags(f);
    {
        AM_Presets::Database first(f.db);
        ASSERT_TRUE(qxr_test::openDb(first.impl(), f));
        qxr_test::finishScan(first.impl());
    }
    // The stamp of the tags that the presets were scanned against, as recorded in the preset
    // database.
    const int64_t synced = qxr_test::queryInt(f.db, "SELECT tagCreate FROM globals;");
    const auto writer = AM_Sqlite::openDatabase(f.tags + "db");
    // The lock is held until the ROLLBACK below, and the update is never committed, so the tags in
    // the file stay the same throughout.
    AM_Sqlite::execute(writer, "BEGIN EXCLUSIVE; UPDATE tagGlobals SET version=1;");
    AM_Presets::Database database(f.db);
    AM_Presets::Database::Impl& impl = database.impl();
    std::atomic<int> scans{0};
    // Set before the open, so that a scan started by the open itself is counted too. The comma
    // expression counts the call and then returns false.
    impl.setScanProcedure([&](AM_Presets::Database::Impl&, int32_t, bool, bool, bool)
                          { return ++scans, false; });
    EXPECT_TRUE(qxr_test::openDb(impl, f));
    EXPECT_EQ(impl.state(), AM_Presets::Ready);
    // Waits for a scan, so that one started against expectation would have been counted before the
    // check.
    qxr_test::finishScan(impl);
    EXPECT_EQ(scans.load(), 0);
    AM_Sqlite::execute(writer, "ROLLBACK;");
    impl.timerCallback();
    EXPECT_EQ(impl.tagModel().groups.size(), 6u) << "read from the file once it is free";
    // The recorded stamp is unchanged, so the presets still count as scanned against these tags.
    EXPECT_EQ(qxr_test::queryInt(f.db, "SELECT tagCreate FROM globals;"), synced);
}

} // namespace
