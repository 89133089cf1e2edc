// The search history and saved searches over a real database: their
// tables and rows, the history's limit, duplicates and empty items, updates,
// renames, the "Clear" command, loading, and the predefined searches copied
// once from the tags database.
#include "EditsFixture.h"

#include "presetdb/AM_SearchLists.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <functional>
#include <iterator>

using AM_Presets::SearchList;
using qxr_test::LogCapture;
using qxr_test::NotedDelegate;
using qxr_test::writeFile;
using Strings = std::vector<std::string>;

namespace
{

class RecordedMessages : public AM_Presets::ModalMessageQueue
{
public:
    void queueModalMessageBox(const std::string& title, const std::string& text) override
    {
        boxes.push_back(title + ": " + text);
    }
    Strings boxes;
};

class SearchLists : public qxr_test::EditsDatabase
{
protected:
    void SetUp() override
    {
        EditsDatabase::SetUp();
        history().setClock([this] { return now; });
        saved().setClock([this] { return now; });
    }
    AM_Presets::SearchHistory& history() { return *impl.searchHistory(); }
    AM_Presets::SavedSearches& saved() { return *impl.savedSearches(); }
    SearchList::Item add(SearchList& list, const std::string& input, int64_t at,
                         const std::optional<std::string>& name = std::nullopt)
    {
        now = at;
        return list.createItem(input, {}, {}, name);
    }
    // A saved search as another host stores it, a row of its own in the
    // table, created at 1; an empty name is none.
    void storeSaved(int id, const std::string& name, const std::string& input)
    {
        sql("INSERT INTO savedSearches(ID, created, name, userInput) VALUES(" + std::to_string(id) +
            ", 1, " + (name.empty() ? "NULL" : "'" + name + "'") + ", '" + input + "');");
    }
    Strings inputs(const SearchList& list)
    {
        Strings out;
        for (const auto& item : list.items())
            out.push_back(item->userInput);
        return out;
    }

    int64_t now = 1000;
};

TEST_F(SearchLists, TablesAndRowsHoldWhatTheItemsSay)
{
    EXPECT_EQ(rows("SELECT sql FROM sqlite_master WHERE name='searchHistory';"),
              "CREATE TABLE searchHistory(ID INTEGER PRIMARY KEY NOT NULL,created INT NOT "
              "NULL,name TEXT,searchString TEXT,searchPath TEXT,tagsIncluded TEXT,tagsExcluded "
              "TEXT,allInGroup TEXT,userInput TEXT);");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM sqlite_master WHERE name='savedSearches';"), "1;");
    EXPECT_EQ(history().title(), "Search History");
    EXPECT_EQ(saved().title(), "Saved Searches");
    EXPECT_EQ(history().commands(), Strings{"Clear"});
    EXPECT_TRUE(saved().commands().empty());

    const int64_t before = dbcc();
    const auto item = history().createItem("pad #Mono #Keys:any", {40001, 40001}, {3}, {});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(rows("SELECT * FROM searchHistory;"),
              "0|1000|NULL|pad|NULL|40001,40000|NULL|3,6|pad #Mono #Keys:any;");
    EXPECT_EQ(dbcc(), before + 1);
    const auto named = saved().createItem("", {}, {}, std::string("It's mine"));
    EXPECT_EQ(rows("SELECT * FROM savedSearches;"), "0|1000|It's mine|NULL|NULL|NULL|NULL|NULL|;");
    EXPECT_EQ(history().nextFreeID(), 1);
}

TEST_F(SearchLists, TheEleventhHistoryItemDropsTheOldest)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(add(history(), "search " + std::to_string(i), 100 + i), nullptr);
    add(history(), "newest", 200);
    EXPECT_EQ(history().items().size(), 10u);
    EXPECT_EQ(inputs(history()).front(), "newest") << "newest first";
    EXPECT_EQ(inputs(history()).back(), "search 1");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM searchHistory WHERE userInput='search 0';"), "0;");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM searchHistory;"), "10;");
    EXPECT_EQ(history().nextFreeID(), 0) << "the ID of the dropped item is free again";

    // Items of the current second are never the oldest one.
    history().runCommand("Clear");
    for (int i = 0; i < 11; ++i)
        add(history(), "same second " + std::to_string(i), 300);
    EXPECT_EQ(history().items().size(), 11u);
}

// Two hosts that each drop their oldest search can drop the same one and
// leave the table with more than ten; the list read from it holds them all
// until the next search typed brings the history back to ten, the oldest
// going first.
TEST_F(SearchLists, TheNextSearchBringsAHistoryGrownByAnotherHostBackToTheLimit)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(add(history(), "search " + std::to_string(i), 100 + i), nullptr);
    for (int i = 0; i < 3; ++i)
        sql("INSERT INTO searchHistory(ID, created, userInput, searchString) VALUES(" +
            std::to_string(20 + i) + ", " + std::to_string(150 + i) + ", 'theirs " +
            std::to_string(i) + "', 'theirs " + std::to_string(i) + "');");
    history().load();
    ASSERT_EQ(history().items().size(), 13u);
    add(history(), "newest", 200);
    EXPECT_EQ(history().items().size(), 10u);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM searchHistory;"), "10;");
    const Strings kept = inputs(history());
    EXPECT_EQ(kept.front(), "newest");
    EXPECT_EQ(kept.back(), "search 4") << "the four oldest went";
}

TEST_F(SearchLists, DuplicatesGoWhenTheSearchEndsAndEmptyItemsAtOnce)
{
    std::vector<std::string> heard;
    NotedDelegate delegate(heard, "list");
    impl.addDelegate(&delegate);
    add(history(), "", 1);
    add(history(), "pad", 2);
    EXPECT_EQ(inputs(history()), Strings{"pad"}) << "the empty item went";
    add(history(), "lead", 3);
    const auto again = add(history(), "pad ", 4);
    EXPECT_EQ(inputs(history()), (Strings{"pad ", "lead", "pad"})) << "both until the end";
    heard.clear();
    const int64_t before = dbcc();
    EXPECT_TRUE(history().dropDuplicatesOf(again->ID));
    EXPECT_EQ(inputs(history()), (Strings{"pad ", "lead"}));
    EXPECT_EQ(heard, Strings{"list searches"});
    EXPECT_EQ(dbcc(), before + 1);
    EXPECT_FALSE(history().dropDuplicatesOf(again->ID));
    EXPECT_FALSE(history().dropDuplicatesOf(77));
    EXPECT_FALSE(saved().dropDuplicatesOf(0));

    // A load drops the duplicates of the newest row.
    sql("INSERT INTO searchHistory VALUES(9, 9, NULL, 'lead', NULL, NULL, NULL, NULL, 'lead');");
    history().load();
    EXPECT_EQ(inputs(history()), (Strings{"lead", "pad "}));
    EXPECT_EQ(rows("SELECT ID FROM searchHistory ORDER BY ID;"), "2;9;");
    impl.removeDelegate(&delegate);
}

// Ending a search while the database refuses writes (another host holds its
// write lock) deletes no duplicate: the history says it dropped none, tells
// nobody that the searches changed and counts no change.
TEST_F(SearchLists, DuplicatesTheDatabaseKeepsAreNotReportedDropped)
{
    std::vector<std::string> heard;
    NotedDelegate delegate(heard, "list");
    impl.addDelegate(&delegate);
    add(history(), "pad", 1);
    const auto again = add(history(), "pad", 2);
    AM_Sqlite::setBusyTimeout(impl.connection(), 0);
    const auto other = AM_Sqlite::openDatabase(f.db);
    AM_Sqlite::execute(other, "BEGIN IMMEDIATE;");
    heard.clear();
    {
        LogCapture log;
        EXPECT_FALSE(history().dropDuplicatesOf(again->ID));
        EXPECT_TRUE(log.contains("error:")) << log.text();
    }
    AM_Sqlite::execute(other, "END;");
    EXPECT_TRUE(heard.empty()) << testing::PrintToString(heard);
    EXPECT_EQ(inputs(history()), (Strings{"pad", "pad"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM searchHistory;"), "2;");
    EXPECT_TRUE(history().dropDuplicatesOf(again->ID)) << "once the lock is free";
    EXPECT_EQ(inputs(history()), Strings{"pad"});
    impl.removeDelegate(&delegate);
}

// A search typed once composed and once decomposed (pasted from another
// program) finds the same presets and reads the same in the history: the
// second is a duplicate of the first, not a second entry that looks alike.
TEST_F(SearchLists, ASearchInTheOtherUnicodeFormIsADuplicate)
{
    const std::string composed = "caf\xC3\xA9";    // café
    const std::string decomposed = "cafe\xCC\x81"; // café, decomposed
    add(history(), composed + " pad", 1);
    add(history(), "cafe pad", 2);
    const auto again = add(history(), decomposed + " pad", 3);
    EXPECT_TRUE(history().dropDuplicatesOf(again->ID));
    EXPECT_EQ(inputs(history()), (Strings{decomposed + " pad", "cafe pad"}))
        << "the unaccented one is another search";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM searchHistory;"), "2;");
}

TEST_F(SearchLists, UpdatesRewriteTheRowAndAskForNewCounts)
{
    std::vector<std::string> heard;
    NotedDelegate first(heard, "a"), second(heard, "b");
    impl.addDelegate(&first);
    impl.addDelegate(&second);
    const auto item = add(saved(), "pad", 5, std::string("Pads"));
    heard.clear();
    const int64_t before = dbcc();
    EXPECT_TRUE(saved().updateFrom(item, "lead #Bass", {}, {}));
    EXPECT_EQ(rows("SELECT ID, created, name, searchString, tagsIncluded, userInput FROM "
                   "savedSearches;"),
              "0|5|Pads|lead|20000|lead #Bass;");
    EXPECT_EQ(heard, (Strings{"a counts", "b counts"}));
    EXPECT_EQ(dbcc(), before + 1);
    impl.removeDelegate(&second);
    impl.removeDelegate(&first);
}

// A search typed on while another host holds the library's write lock is
// not stored: the update says so, and the log tells why.
TEST_F(SearchLists, AnUpdateTheDatabaseRefusesIsLogged)
{
    const auto item = add(history(), "pad", 5);
    AM_Sqlite::setBusyTimeout(impl.connection(), 0);
    const auto other = AM_Sqlite::openDatabase(f.db);
    AM_Sqlite::execute(other, "BEGIN IMMEDIATE;");
    LogCapture log;
    EXPECT_FALSE(history().updateFrom(item, "pad lead", {}, {}));
    AM_Sqlite::execute(other, "END;");
    EXPECT_TRUE(log.contains("Failed to update search item with ID:0: database is locked"))
        << log.text();
    EXPECT_EQ(rows("SELECT userInput FROM searchHistory;"), "pad;");
}

TEST_F(SearchLists, RenamesRefuseNamesThatCannotBeFileNames)
{
    const auto bass = add(saved(), "bass", 1, std::string("bass"));
    const auto lead = add(saved(), "lead", 2, std::string("Lead"));
    EXPECT_EQ(inputs(saved()), (Strings{"bass", "lead"})) << "without regard to case";
    RecordedMessages messages;
    saved().renameItem(messages, lead, "Bass/Lead");
    EXPECT_EQ(messages.boxes,
              Strings{"Renaming folder failed: The name 'Bass/Lead' can't be used."});
    EXPECT_EQ(lead->name, "Lead");
    EXPECT_EQ(rows("SELECT name FROM savedSearches ORDER BY ID;"), "bass;Lead;");
    saved().renameItem(messages, lead, "zz it's");
    EXPECT_EQ(lead->name, "zz it's");
    EXPECT_EQ(rows("SELECT name FROM savedSearches ORDER BY ID;"), "bass;zz it's;");
    EXPECT_EQ(inputs(saved()), (Strings{"bass", "lead"}));
    EXPECT_EQ(messages.boxes.size(), 1u);
}

// A rename the database refuses (another host holds its write lock, or the
// file cannot be written) is told in a box and in the log; the search keeps
// its name in the list and in its row.
TEST_F(SearchLists, ARenameTheDatabaseRefusesIsToldAndKeepsTheName)
{
    const auto pads = add(saved(), "pad", 1, std::string("Pads"));
    AM_Sqlite::setBusyTimeout(impl.connection(), 0);
    const auto other = AM_Sqlite::openDatabase(f.db);
    const std::pair<std::function<void()>, std::function<void()>> refusals[] = {
        {[&] { AM_Sqlite::execute(other, "BEGIN IMMEDIATE;"); },
         [&] { AM_Sqlite::execute(other, "END;"); }},
        {[&] { sql("PRAGMA query_only=1;"); }, [&] { sql("PRAGMA query_only=0;"); }},
    };
    for (size_t i = 0; i < std::size(refusals); ++i)
    {
        RecordedMessages messages;
        LogCapture log;
        refusals[i].first();
        saved().renameItem(messages, pads, "Strings");
        refusals[i].second();
        EXPECT_EQ(pads->name, "Pads") << i;
        EXPECT_EQ(rows("SELECT name FROM savedSearches;"), "Pads;") << i;
        ASSERT_EQ(messages.boxes.size(), 1u) << i;
        EXPECT_EQ(messages.boxes[0].rfind("Renaming folder failed: The search could not be "
                                          "renamed to 'Strings'",
                                          0),
                  0u)
            << messages.boxes[0];
        EXPECT_TRUE(log.contains("error:")) << i << " " << log.text();
    }
}

// The saved searches stand in one order whether they were just read from
// the table or changed since: the letters without regard to case, and names
// that differ only in case always in the same order. The list does not jump
// when a search is added or renamed, nor back when the editor opens again.
TEST_F(SearchLists, SavedSearchesKeepOneOrderThroughChangesAndLoads)
{
    int id = 0;
    for (const char* name : {"pads", "cherry", "Banana", "Pads", "apple", "Zed", "\xC3\x89lan"})
        storeSaved(id++, name, name);
    const Strings expected{"apple", "Banana", "cherry", "Pads", "pads", "Zed", "\xC3\x89lan"};
    saved().load();
    EXPECT_EQ(inputs(saved()), expected) << "as read";
    saved().load();
    EXPECT_EQ(inputs(saved()), expected) << "read again";

    RecordedMessages messages;
    saved().renameItem(messages, saved().items()[5], "Zeta");
    EXPECT_EQ(inputs(saved()), expected) << "after a rename";
    add(saved(), "Brass", 2, std::string("brass"));
    Strings withBrass = expected;
    withBrass.insert(withBrass.begin() + 2, "Brass");
    EXPECT_EQ(inputs(saved()), withBrass) << "after an add";
    saved().load();
    EXPECT_EQ(inputs(saved()), withBrass) << "as the next editor reads them";
}

// "Save Search" keeps a search without a name, so a user soon has many that
// sort alike (and some of one name): they stand in the order they were
// saved, through an add and a load, instead of being shuffled by each one.
TEST_F(SearchLists, SearchesOfOneNameStayInTheOrderTheyWereSaved)
{
    Strings order;
    for (int i = 0; i < 40; ++i)
    {
        const std::string input = "s" + std::to_string(i);
        storeSaved(i, i % 7 == 3 ? "Pads" : "", input);
        if (i % 7 != 3)
            order.push_back(input);
    }
    for (int i = 3; i < 40; i += 7)
        order.push_back("s" + std::to_string(i));
    saved().load();
    EXPECT_EQ(inputs(saved()), order) << "as read";
    add(saved(), "t", 2, std::string("Pads"));
    order.push_back("t");
    EXPECT_EQ(inputs(saved()), order) << "after an add";
    saved().load();
    EXPECT_EQ(inputs(saved()), order) << "read again";
}

TEST_F(SearchLists, ClearEmptiesEitherList)
{
    add(history(), "pad", 1);
    add(saved(), "lead", 1, std::string("L"));
    EXPECT_FALSE(history().runCommand("clear"));
    EXPECT_TRUE(history().runCommand("Clear"));
    EXPECT_TRUE(saved().runCommand("Clear"));
    EXPECT_TRUE(history().items().empty());
    EXPECT_TRUE(saved().items().empty());
    EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM searchHistory) + (SELECT COUNT(*) FROM "
                   "savedSearches);"),
              "0;");
}

// A table that fails under the list (dropped, or locked by another
// process) is an error of the log, which the user's log file keeps; standard
// error, which a host swallows or shows as its own, hears nothing.
TEST_F(SearchLists, TableErrorsGoToTheLogAndNotToStandardError)
{
    const auto pads = add(saved(), "pad", 1, std::string("Pads"));
    add(history(), "pad", 1);
    sql("DROP TABLE savedSearches; DROP TABLE searchHistory;");
    RecordedMessages messages;
    const std::function<void()> failing[] = {
        [&] { saved().renameItem(messages, pads, "Strings"); },
        [&] { saved().removeItem(pads->ID); },
        [&] { history().clearAll(); },
        [&] { saved().load(); },
    };
    for (size_t i = 0; i < std::size(failing); ++i)
    {
        LogCapture log;
        testing::internal::CaptureStderr();
        failing[i]();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << i;
        EXPECT_TRUE(log.contains("error:")) << i << " " << log.text();
    }
    EXPECT_EQ(pads->name, "Pads") << "a failed rename keeps the name";
    EXPECT_EQ(saved().items().size(), 1u) << "a failed delete keeps the item";
    EXPECT_EQ(history().items().size(), 1u) << "a failed clear keeps the items";
    EXPECT_EQ(messages.boxes,
              Strings{"Renaming folder failed: The search could not be renamed to 'Strings': "
                      "SQL logic error."})
        << "the failed rename is told";
    LogCapture log;
    saved().createTable();
    saved().createTable();
    EXPECT_TRUE(log.contains("sqlite error:")) << "the second finds the table there";
}

TEST_F(SearchLists, LoadingReadsTheListsAndStopsAtARowThatDoesNotConvert)
{
    sql("INSERT INTO savedSearches VALUES(3, 7, 'b', 'x', '\\Local', '10001,10005', NULL, '', "
        "'x');"
        "INSERT INTO savedSearches VALUES(1, 8, 'A', NULL, NULL, NULL, '40001', '6', NULL);");
    std::vector<std::string> heard;
    NotedDelegate delegate(heard, "list");
    impl.addDelegate(&delegate);
    saved().load();
    ASSERT_EQ(saved().items().size(), 2u);
    const auto& a = *saved().items()[0];
    const auto& b = *saved().items()[1];
    EXPECT_EQ(a.name, "A") << "by name without case";
    EXPECT_EQ(a.tagsExcluded, std::vector<int64_t>{40001});
    EXPECT_EQ(a.allInGroup, std::vector<int64_t>{6});
    EXPECT_EQ(a.userInput, "");
    EXPECT_EQ(b.tagsIncluded, (std::vector<int64_t>{10001, 10005}));
    EXPECT_TRUE(b.allInGroup.empty());
    EXPECT_EQ(b.searchPath, "\\Local");
    EXPECT_EQ(heard, Strings{"list searches"});

    sql("INSERT INTO savedSearches VALUES(5, 9, 'c', NULL, NULL, '1,,2', NULL, NULL, NULL);");
    heard.clear();
    LogCapture log;
    saved().load();
    EXPECT_TRUE(log.contains("sqlite error:")) << log.text();
    EXPECT_EQ(saved().items().size(), 2u) << "the rows before it";
    EXPECT_TRUE(heard.empty());
    impl.removeDelegate(&delegate);
}

TEST(PredefinedSearches, TheFileIsCompiledIntoTheTagsDatabase)
{
    const auto c = AM_Sqlite::openDatabase(":memory:");
    qxr_test::TempDir dir;
    LogCapture log;
    AM_Tags::createPredefinedSearches(c, dir.file("none.json"));
    EXPECT_TRUE(log.contains("No file @ '" + dir.file("none.json") +
                             "' - Predefined Searches are not created."));
    EXPECT_FALSE(AM_Sqlite::tableExists(c, "predefinedSearches"));

    writeFile(dir.file("a.json"), R"({"predefinedSearches": [
        {"id": "p1", "name": "Pads", "search": "pad #Mono"},
        {"id": "p2", "name": "Leads", "search": "lead"}]})");
    AM_Tags::createPredefinedSearches(c, dir.file("a.json"));
    EXPECT_TRUE(
        log.contains("Creating Predefined Searches from file '" + dir.file("a.json") + "':"));
    EXPECT_TRUE(log.contains("  2-id:'p2' name:'Leads' search:'lead'"));
    EXPECT_EQ(qxr_test::rowsOf(c, "SELECT * FROM predefinedSearches;"),
              "p1|Pads|pad #Mono;p2|Leads|lead;");

    const std::pair<const char*, const char*> documents[] = {
        {"{}", ""},
        {"null", ""},
        {R"({"predefinedSearches": null})", ""},
        {R"({"predefinedSearches": {"x": {"id": "o", "name": "O", "search": "o"}}})", "o|O|o;"},
    };
    for (const auto& [text, table] : documents)
    {
        writeFile(dir.file("b.json"), text);
        AM_Tags::createPredefinedSearches(c, dir.file("b.json"));
        EXPECT_EQ(qxr_test::rowsOf(c, "SELECT * FROM predefinedSearches;"), table) << text;
    }
    for (const char* broken : {"{\"predefinedSearches\": [", "[1, 2]", "\"text\"",
                               R"({"predefinedSearches": [{"id": "k", "name": "K", "search": "k"},
                                  {"id": "m", "search": "m"}]})"})
    {
        writeFile(dir.file("c.json"), broken);
        EXPECT_THROW(AM_Tags::createPredefinedSearches(c, dir.file("c.json")),
                     nlohmann::json::exception)
            << broken;
    }
    EXPECT_EQ(qxr_test::rowsOf(c, "SELECT * FROM predefinedSearches;"), "k|K|k;")
        << "rows before the failure stay";
}

// A database folder with the example tags, the synth's map and a
// predefined searches file listing these entries.
void writePredefinedFolder(const qxr_test::DbFolder& f, const std::string& entries)
{
    writeFile(f.tags, qxr_test::kExampleDefinition);
    writeFile(f.nksmap, qxr_test::kSynthMap);
    writeFile(f.folder + "/QuintarXR_PredefinedSearches.json",
              R"({"predefinedSearches": [)" + entries + "]}");
}

// Opens the database over the folder as a host does and lets its first scan
// finish; false when it did not open.
bool openScanned(AM_Presets::Database& database, const qxr_test::DbFolder& f)
{
    const bool opened = qxr_test::openDb(database.impl(), f);
    qxr_test::finishScan(database.impl());
    return opened;
}

TEST(PredefinedSearches, EachIsCopiedIntoTheSavedSearchesOnce)
{
    qxr_test::DbFolder f;
    writePredefinedFolder(f, R"({"id": "p1", "name": "Mono Pads", "search": "pad #Mono"},
                                {"id": "p2", "name": "Broken", "search": "lead"},
                                {"id": "p3", "name": "Any", "search": ""})");
    {
        AM_Presets::Database database(f.db);
        LogCapture log;
        ASSERT_TRUE(openScanned(database, f));
        EXPECT_TRUE(log.contains("Creating Saved Search: 'p1'-'Mono Pads'-'pad #Mono'"));
        Strings names;
        for (const auto& item : database.impl().savedSearches()->items())
            names.push_back(item->name + "=" + AM_Presets::joinIDs(item->tagsIncluded, ","));
        EXPECT_EQ(names, (Strings{"Any=", "Broken=", "Mono Pads=40000"}));
        EXPECT_EQ(qxr_test::rowsOf(database.impl().connection(),
                                   "SELECT id FROM installedSearches ORDER BY id;"),
                  "p1;p2;p3;");
        // The user deletes one copy and renames another.
        database.impl().savedSearches()->removeItem(
            database.impl().savedSearches()->items()[0]->ID);
        AM_Sqlite::execute(database.impl().connection(),
                           "DELETE FROM installedSearches WHERE id='p2';"
                           "CREATE TRIGGER refuse BEFORE INSERT ON savedSearches WHEN "
                           "NEW.name='Broken' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                           "DELETE FROM savedSearches WHERE name='Broken';");
    }
    AM_Presets::Database again(f.db);
    LogCapture log;
    openScanned(again, f);
    EXPECT_TRUE(log.contains("Failed to add search item with ID:")) << log.text();
    Strings names;
    for (const auto& item : again.impl().savedSearches()->items())
        names.push_back(item->name);
    EXPECT_EQ(names, Strings{"Mono Pads"}) << "the deleted copy stays deleted";
    EXPECT_EQ(qxr_test::rowsOf(again.impl().connection(),
                               "SELECT id FROM installedSearches ORDER BY id;"),
              "p1;p2;p3;")
        << "an item that could not be stored is recorded all the same";
}

// Two hosts open the library at once, both with predefined searches still
// to copy (the first start, or an update that brings new ones). The second
// one looks while the first copies: it copies nothing the first copies, so
// the saved searches hold each predefined search once.
TEST(PredefinedSearches, TwoHostsOpeningAtOnceCopyEachOnlyOnce)
{
    qxr_test::DbFolder f;
    writePredefinedFolder(f, R"({"id": "p1", "name": "Pads", "search": "pad"},
                                {"id": "p2", "name": "Leads", "search": "lead"},
                                {"id": "p3", "name": "Bass", "search": "bass"})");
    AM_Presets::Database first(f.db);
    ASSERT_TRUE(openScanned(first, f));
    AM_Presets::Database second(f.db);
    openScanned(second, f);
    // Both still to copy, in both hosts.
    AM_Sqlite::execute(first.impl().connection(),
                       "DELETE FROM installedSearches; DELETE FROM savedSearches;");
    first.impl().savedSearches()->load();
    second.impl().savedSearches()->load();
    AM_Sqlite::setBusyTimeout(second.impl().connection(), 0);

    // The second host copies as soon as the first stores its first copy.
    struct Race
    {
        AM_Presets::Database* other;
        bool ran = false;
    } race{&second};
    sqlite3_trace_v2(
        first.impl().connection().get(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) -> int
        {
            auto& r = *static_cast<Race*>(context);
            const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (!r.ran && text &&
                std::string_view(text).rfind("INSERT INTO main.savedSearches", 0) == 0)
            {
                r.ran = true;
                r.other->impl().savedSearches()->installPredefinedSearches(
                    r.other->impl().connection());
            }
            return 0;
        },
        &race);
    EXPECT_TRUE(first.impl().savedSearches()->installPredefinedSearches(first.impl().connection()));
    sqlite3_trace_v2(first.impl().connection().get(), 0, nullptr, nullptr);
    ASSERT_TRUE(race.ran);

    // The second host's next open finds nothing more to copy.
    EXPECT_FALSE(
        second.impl().savedSearches()->installPredefinedSearches(second.impl().connection()));
    EXPECT_EQ(qxr_test::rowsOf(first.impl().connection(),
                               "SELECT name FROM savedSearches ORDER BY name;"),
              "Bass;Leads;Pads;");
    EXPECT_EQ(qxr_test::rowsOf(first.impl().connection(),
                               "SELECT id FROM installedSearches ORDER BY id;"),
              "p1;p2;p3;");
    EXPECT_EQ(first.impl().savedSearches()->items().size(), 3u);
}

} // namespace
