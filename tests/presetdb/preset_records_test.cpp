// Preset format codes, file-name rules, mark names, the folder condition
// texts (checked against real GLOB matching) and the root folder table.
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_PresetRecords.h"

#include <gtest/gtest.h>

using namespace AM_Presets;

namespace
{

// The lookup takes a bare extension, a file name or a whole path, and compares the case exactly,
// so .fxp gives 4 but .FXP gives 0. A dot in a folder name does not count, and neither does an
// earlier extension, as in a.qxp.bak.
TEST(PresetRecords, FormatCodesComeFromExactExtensions)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"fxp", 4},         {".fxp", 4},      {"/x/a.fxp", 4},    {"C:\\x\\a.fxp", 4},
        {".FXP", 0},        {".nksf", 0},     {".nksfx", 0},      {"", 0},
        {"a.qxp", 1},       {".aupreset", 3}, {"b.vstpreset", 5}, {".tfx", 7},
        {"/x.y/readme", 0}, {"a.qxp.bak", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(getPresetFormatFromExtension(text), code) << text;
    // The way back is wider than the lookup above: codes 2 and 6 give .nksf and .nksfx, though
    // those extensions read as 0 there. Codes outside 1 to 7 give an empty text.
    const std::pair<uint32_t, const char*> extensions[] = {
        {0, ""},           {1, ".qxp"},   {2, ".nksf"}, {3, ".aupreset"}, {4, ".fxp"},
        {5, ".vstpreset"}, {6, ".nksfx"}, {7, ".tfx"},  {8, ""}};
    for (const auto& [code, extension] : extensions)
        EXPECT_EQ(getPresetFormatExtension(code), extension) << code;
}

TEST(PresetRecords, PresetFileNamesAndResourceForks)
{
    // This check and the format code disagree on purpose of the test data: .nksfx counts as a
    // preset file here while getPresetFormatFromExtension answers 0 for it.
    EXPECT_TRUE(isPresetFileExtension("/x/a.nksfx"));
    EXPECT_TRUE(isPresetFileExtension("/x/a.tfx"));
    EXPECT_FALSE(isPresetFileExtension("/x/a.QXP"));
    EXPECT_FALSE(isPresetFileExtension("/x/a"));
    EXPECT_FALSE(isPresetFileExtension("/x/a.txt"));
    EXPECT_FALSE(isNotResourceForkFile("/x/._a.fxp"));
    EXPECT_TRUE(isNotResourceForkFile("/x/_a.fxp"));
    // Only the pair of a dot and an underscore at the start of the name marks a fork; either one
    // alone does not.
    EXPECT_TRUE(isNotResourceForkFile("/x/.a"));
    EXPECT_TRUE(isNotResourceForkFile("/._x/a.fxp")) << "only the file name counts";
}

TEST(PresetRecords, MarkNames)
{
    // Marks 1 to 98 carry their number in the name, 0 is the junk mark and -1 stands for no mark.
    // The neighbours 99 and -2 pin both ends of the range.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Junk"}, {1, "Favourite 1"}, {98, "Favourite 98"}, {99, "?"}, {-1, "None"}, {-2, "?"}};
    for (const auto& [mark, name] : cases)
        EXPECT_EQ(favouriteMarkName(mark), name) << mark;
}

TEST(PresetRecords, SortKeyIsTheNameInUtf16)
{
    PresetEntry entry;
    // The last four bytes are one character beyond U+FFFF, so the UTF-16 key needs a surrogate
    // pair for it.
    entry.name = "Gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb9";
    EXPECT_EQ(entry.sortKey(), u"Gr\u00fc\u00df \U0001F3B9");
    // Equal addresses show that repeated calls hand out the same stored string, not a fresh
    // conversion each time.
    EXPECT_EQ(&entry.sortKey(), &entry.sortKey());
}

TEST(PresetRecords, FolderConditionTexts)
{
    // Each bracket is wrapped in a class of its own, [ as [[] and ] as []], so GLOB reads it
    // literally. The second half compares with =, where the name stays unescaped; it is needed
    // because the pattern ends in a separator and star and so misses the folder itself.
    EXPECT_EQ(folderPathCondition("p.path", "A\\Bass [1]"),
              "(p.path GLOB 'A\\Bass [[]1[]]\\*' OR p.path = 'A\\Bass [1]')");
    EXPECT_EQ(folderPathCondition("path", "\\it's"),
              "(path GLOB '\\it''s\\*' OR path = '\\it''s')");
    // The root already ends in a separator. Passed straight to folderPathCondition it would get a
    // second one, as the next check shows, and stored paths with a single leading separator would
    // not match.
    EXPECT_EQ(buildFolderPathCondition("\\", "p.path"), "p.path GLOB '\\*'");
    EXPECT_EQ(folderPathCondition("p.path", "\\").substr(0, 18), "(p.path GLOB '\\\\*'");
    EXPECT_EQ(buildFolderPathCondition("\\Local", "p.path"),
              folderPathCondition("p.path", "\\Local"));
    // The limit on m.tagID sits in the join and not in the WHERE, so a preset without any mark
    // still comes back, with a null tagID. Passing false adds the last clause, which drops presets
    // tagged 0.
    const std::string junkless = buildTagFolderQuery(20001, false, std::nullopt);
    EXPECT_EQ(junkless,
              "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN "
              "main.tagMap m ON m.presetID = p.presetID AND m.tagID < 10000 WHERE p.presetID IN "
              "(SELECT m.presetID FROM main.tagMap m WHERE m.tagID=20001) AND p.presetID NOT IN "
              "(SELECT m.presetID FROM main.tagMap m WHERE m.tagID=0);");
    const std::string inFolder = buildTagFolderQuery(-3, true, std::string("\\Local"));
    EXPECT_NE(inFolder.find("WHERE (p.path GLOB '\\Local\\*' OR p.path = '\\Local') AND p.presetID "
                            "IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=-3);"),
              std::string::npos)
        << inFolder;
}

TEST(PresetRecords, FolderConditionsMatchTheFolderAndBelowOnly)
{
    const auto db = AM_Sqlite::openDatabase(":memory:");
    AM_Sqlite::execute(db, "CREATE TABLE p(path TEXT);");
    // The near misses matter most: unescaped, [1] would match "Bass 1", and the star and question
    // mark would match "AB". "Bass [1]x" catches a pattern that lacks the separator before its
    // star.
    const char* paths[] = {
        "\\L\\Bass [1]", "\\L\\Bass [1]\\Sub", "\\L\\Bass 1",     "\\L\\Bass [1]x",
        "\\L\\A*",       "\\L\\AB\\x",         "\\L\\A*\\y",      "\\L\\A?",
        "\\L\\AB",       "\\L\\it's",          "\\L\\it's\\deep", "\\Other"};
    for (const char* path : paths)
    {
        // Binding stores the quote in "it's" untouched, so only the condition text has to deal
        // with quoting.
        AM_Sqlite::Statement insert(db, "INSERT INTO p VALUES(?);");
        insert.bindText(1, path);
        insert.stepRow();
    }
    auto matches = [&](const std::string& folder)
    {
        std::string out;
        AM_Sqlite::Statement s(db, "SELECT path FROM p WHERE " +
                                       buildFolderPathCondition(folder, "path") +
                                       " ORDER BY rowid;");
        while (s.stepRow())
            out += s.columnText(0) + ";";
        return out;
    };
    EXPECT_EQ(matches("\\L\\Bass [1]"), "\\L\\Bass [1];\\L\\Bass [1]\\Sub;");
    EXPECT_EQ(matches("\\L\\A*"), "\\L\\A*;\\L\\A*\\y;") << "a star in a name is no wildcard";
    EXPECT_EQ(matches("\\L\\A?"), "\\L\\A?;");
    EXPECT_EQ(matches("\\L\\it's"), "\\L\\it's;\\L\\it's\\deep;");
    EXPECT_EQ(matches("\\"), std::string(paths[0]) + ";" + paths[1] + ";" + paths[2] + ";" +
                                 paths[3] + ";" + paths[4] + ";" + paths[5] + ";" + paths[6] + ";" +
                                 paths[7] + ";" + paths[8] + ";" + paths[9] + ";" + paths[10] +
                                 ";" + paths[11] + ";");
}

TEST(PresetRecords, DatabasePathsJoinWithOneSeparator)
{
    EXPECT_EQ(joinDbPath("\\Local", "Bass"), "\\Local\\Bass");
    EXPECT_EQ(joinDbPath("\\Local\\", "\\Bass"), "\\Local\\Bass");
    EXPECT_EQ(joinDbPath("\\", "\\Bass"), "\\Bass");
    EXPECT_EQ(joinDbPath("\\Local", ""), "\\Local");
}

// Two of the three roots overlap on disk, since \LocalX lies inside the folder of \Local, so the
// order in which they are added decides some lookups. The members are built before the constructor
// body runs, which lets it use impl.
class RootTable : public ::testing::Test
{
protected:
    RootTable()
    {
        impl.addRootFolder("\\Local", "/data/Presets");
        impl.addRootFolder("\\User", "/data/P");
        impl.addRootFolder("\\Local\\", "/elsewhere") /* equal as a path: not added */;
        impl.addRootFolder("\\LocalX", "/data/Presets/x");
    }
    Database database{":memory:"};
    Database::Impl& impl = database.impl();
};

TEST_F(RootTable, MapsFoldersBothWaysAtWholeFolderNames)
{
    EXPECT_EQ(impl.roots().size(), 3u);
    // A root matches only when its folder name ends there: /data/P must not claim /data/Pa/b. A
    // path below no root gives an empty text.
    const std::pair<const char*, const char*> toDb[] = {
        {"/data/Presets", "\\Local"},
        {"/data/Presets/Bass/Sub", "\\Local\\Bass\\Sub"},
        {"/data/Presets/x/y", "\\Local\\x\\y"}, // the first root in table order wins
        {"/data/P/a", "\\User\\a"},
        {"/data/Presetsa", ""},
        {"/data/Pa/b", ""},
        {"/other", ""},
    };
    for (const auto& [fs, dbPath] : toDb)
        EXPECT_EQ(impl.databasePath(fs), dbPath) << fs;
    const std::pair<const char*, const char*> toFs[] = {
        {"\\Local", "/data/Presets"},
        {"\\Local\\Bass\\Sub", "/data/Presets/Bass/Sub"},
        {"\\LocalX\\q", "/data/Presets/x/q"},
        {"\\Loc", ""},
        {"\\Localq", ""},
        {"\\User\\", "/data/P"},
    };
    for (const auto& [dbPath, fs] : toFs)
        EXPECT_EQ(impl.fileSystemPath(dbPath).string(), fs) << dbPath;
    EXPECT_EQ(impl.rootFileSystemFolder("\\User\\a\\b").string(), "/data/P");
    // For an unknown path these two return the input unchanged, unlike fileSystemPath and
    // databasePath, which return an empty text. A caller cannot test their result for emptiness.
    EXPECT_EQ(impl.rootFileSystemFolder("\\Nowhere").string(), "\\Nowhere");
    EXPECT_EQ(impl.rootDatabaseFolder("\\LocalX\\a"), "\\LocalX");
    EXPECT_EQ(impl.rootDatabaseFolder("\\Nowhere"), "\\Nowhere");
}

TEST_F(RootTable, AFileBelowNoRootHasNoPresetID)
{
    EXPECT_EQ(impl.presetIDForFile("/other/a.qxp"), std::nullopt);
}

} // namespace
