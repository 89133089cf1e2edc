// The SQLite layer on real database files: exceptions per result code,
// opening and attaching, one-value queries, escaping and the transaction
// guard.
#include "presetdb/AM_Sqlite.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <typeindex>

using qxr_test::LogCapture;
using qxr_test::TempDir;

namespace
{

// Gives the class throwOnError throws for a code. Catching by the base reference is enough,
// because typeid on a polymorphic reference yields the class actually thrown. The message is
// written only when something was thrown; typeid(void) stands for no exception and equals none of
// the expected classes.
std::type_index thrownType(int code, std::string* message)
{
    try
    {
        AM_Sqlite::throwOnError(code);
    }
    catch (const AM_Sqlite::sqlite_exception& e)
    {
        *message = e.what();
        return typeid(e);
    }
    return typeid(void);
}

TEST(SqliteLayer, EachPrimaryCodeThrowsItsOwnClassAndOthersThePlainOne)
{
    namespace x = AM_Sqlite::exceptions;
    // The place in the list is the result code minus one: busy is fifth for code 5, notadb
    // twenty-sixth for code 26. An entry added or moved in the middle would shift the expectation
    // of each later code.
    const std::vector<std::type_index> classes = {
        typeid(x::error),     typeid(x::internal), typeid(x::perm),       typeid(x::abort),
        typeid(x::busy),      typeid(x::locked),   typeid(x::nomem),      typeid(x::readonly),
        typeid(x::interrupt), typeid(x::ioerr),    typeid(x::corrupt),    typeid(x::notfound),
        typeid(x::full),      typeid(x::cantopen), typeid(x::protocol),   typeid(x::empty),
        typeid(x::schema),    typeid(x::toobig),   typeid(x::constraint), typeid(x::mismatch),
        typeid(x::misuse),    typeid(x::nolfs),    typeid(x::auth),       typeid(x::format),
        typeid(x::range),     typeid(x::notadb)};
    std::string message;
    for (int code = 1; code <= 26; ++code)
    {
        EXPECT_EQ(thrownType(code, &message), classes[code - 1]) << code;
        EXPECT_EQ(message, sqlite3_errstr(code));
    }
    // Codes without a class of their own, 0 among them, give exactly the base class. 517 is an
    // extended code, 2 * 256 + 5: its low byte is that of busy, yet it is not reduced to busy.
    for (int code : {0, 100, 101, 27, 517})
        EXPECT_EQ(thrownType(code, &message), std::type_index(typeid(AM_Sqlite::sqlite_exception)))
            << code;
    thrownType(101, &message);
    EXPECT_EQ(message, "no more rows available");
    EXPECT_THROW(AM_Sqlite::throwOnError(5), AM_Sqlite::exceptions::busy);
}

TEST(SqliteLayer, OpenCreatesTheFileInSerializedModeAndFailsCleanlyElsewhere)
{
    TempDir t;
    const std::string path = t.file("a.db");
    {
        // The inner scope drops the connection before the file is looked for.
        const auto db = AM_Sqlite::openDatabase(path);
        // SQLite gives a connection a mutex only in serialized mode; in the other threading modes
        // this call returns null.
        EXPECT_NE(sqlite3_db_mutex(db.get()), nullptr) << "full mutex";
        // SQLite may put off creating a file until the database is first used, so a table is
        // written to make sure that it is on disk.
        AM_Sqlite::execute(db, "CREATE TABLE t(x);");
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    // SQLite creates a database file but not the folders above it, so a path through an absent
    // folder ends as cantopen.
    EXPECT_THROW(AM_Sqlite::openDatabase(t.file("missing/folder/a.db")),
                 AM_Sqlite::exceptions::cantopen);
}

// A connection waits for a lock another one holds before it fails as busy,
// and that failure is told apart from others.
TEST(SqliteLayer, AConnectionWaitsForALockHeldElsewhereThenFailsAsBusy)
{
    TempDir t;
    const auto db = AM_Sqlite::openDatabase(t.file("a.db"));
    EXPECT_EQ(AM_Sqlite::queryInt64(db, "PRAGMA busy_timeout;"), AM_Sqlite::kBusyTimeoutMs);
    AM_Sqlite::execute(db, "CREATE TABLE t(x);");
    const auto other = AM_Sqlite::openDatabase(t.file("a.db"));
    // An exclusive transaction takes its lock at BEGIN, not at the first write, so the insert on
    // the other connection meets it without further steps.
    AM_Sqlite::execute(other, "BEGIN EXCLUSIVE;");
    try
    {
        // This call blocks for the busy timeout before it throws, so the test runs for at least
        // about kBusyTimeoutMs.
        AM_Sqlite::execute(db, "INSERT INTO t VALUES(1);");
        ADD_FAILURE() << "the insert went through a held lock";
    }
    catch (const AM_Sqlite::sqlite_exception& e)
    {
        EXPECT_TRUE(AM_Sqlite::isLockConflict(e)) << e.what();
    }
    AM_Sqlite::execute(other, "COMMIT;");
    // The same connection and statement text work once the lock is released: the busy failure left
    // nothing behind that has to be reset.
    AM_Sqlite::execute(db, "INSERT INTO t VALUES(1);");
    EXPECT_FALSE(AM_Sqlite::isLockConflict(AM_Sqlite::exceptions::corrupt("x")));
    AM_Sqlite::setBusyTimeout(db, 0);
    EXPECT_EQ(AM_Sqlite::queryInt64(db, "PRAGMA busy_timeout;"), 0);
}

TEST(SqliteLayer, StatementKeepsItsConnectionAliveAndMovesOwnership)
{
    TempDir t;
    auto db = AM_Sqlite::openDatabase(t.file("a.db"));
    // Row one holds NULL and row two the letter a followed by the two UTF-8 bytes of an accented
    // e, so the text has three bytes for two characters.
    AM_Sqlite::execute(db, "CREATE TABLE t(x); INSERT INTO t VALUES(NULL), ('a\xc3\xa9');");
    AM_Sqlite::Statement first(db, "SELECT x FROM t ORDER BY rowid;");
    // Drops the reference held here. The steps below work only because the statement keeps one of
    // its own.
    db.reset();
    // The prepared handle must have one owner at a time, so the move has to leave the source with
    // null.
    AM_Sqlite::Statement moved(std::move(first));
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is the case
    EXPECT_EQ(first.handle(), nullptr);
    ASSERT_TRUE(moved.stepRow());
    // columnIsNull is the way to tell NULL from an empty text, since columnText gives an empty
    // string for both.
    EXPECT_TRUE(moved.columnIsNull(0));
    EXPECT_EQ(moved.columnText(0), "") << "NULL reads as empty text";
    ASSERT_TRUE(moved.stepRow());
    EXPECT_EQ(moved.columnText(0), "a\xc3\xa9");
    EXPECT_FALSE(moved.stepRow());
}

TEST(SqliteLayer, PrepareAndBindFailuresThrow)
{
    const auto db = AM_Sqlite::openDatabase(":memory:");
    // The misspelt keyword is a syntax error, which SQLite reports as code 1 while preparing, so
    // the constructor throws and no statement object comes to exist.
    EXPECT_THROW(AM_Sqlite::Statement(db, "SELEC 1;"), AM_Sqlite::exceptions::error);
    AM_Sqlite::Statement statement(db, "SELECT ?;");
    // SQLite numbers parameters from one. The statement has a single one, so index 2 is out of
    // range.
    EXPECT_THROW(statement.bindInt64(2, 1), AM_Sqlite::exceptions::range);
}

TEST(SqliteLayer, QueryInt64ReadsNullAsZeroAndThrowsWithoutARow)
{
    const auto db = AM_Sqlite::openDatabase(":memory:");
    EXPECT_EQ(AM_Sqlite::queryInt64(db, "SELECT NULL;"), 0);
    // The value is 2^32 + 1; cut to 32 bits it would read as 1.
    EXPECT_EQ(AM_Sqlite::queryInt64(db, "SELECT 4294967297;"), 4294967297);
    AM_Sqlite::execute(db, "CREATE TABLE t(x);");
    try
    {
        AM_Sqlite::queryInt64(db, "SELECT x FROM t;");
        FAIL() << "no row must throw";
    }
    catch (const AM_Sqlite::sqlite_exception& e)
    {
        // The class is compared exactly, because the catch clause would also take a derived one.
        // An empty result ends with code 101, which has no class of its own.
        EXPECT_EQ(std::type_index(typeid(e)), std::type_index(typeid(AM_Sqlite::sqlite_exception)));
        EXPECT_STREQ(e.what(), "no more rows available");
    }
}

TEST(SqliteLayer, JournalModeIsComparedWithoutCase)
{
    TempDir t;
    const auto db = AM_Sqlite::openDatabase(t.file("a.db"));
    // A new file database starts with the rollback journal that is deleted after each transaction;
    // one in memory, as at the end, cannot use WAL and reports memory.
    EXPECT_EQ(AM_Sqlite::journalMode(db), AM_Sqlite::JournalMode::DELETE);
    AM_Sqlite::execute(db, "PRAGMA journal_mode = WAL");
    EXPECT_EQ(AM_Sqlite::journalMode(db), AM_Sqlite::JournalMode::WAL) << "SQLite answers \"wal\"";
    EXPECT_EQ(AM_Sqlite::journalMode(AM_Sqlite::openDatabase(":memory:")),
              AM_Sqlite::JournalMode::MEMORY);
}

TEST(SqliteLayer, TableExistsAsksTheSchemaBeforeThePoint)
{
    TempDir t;
    const auto db = AM_Sqlite::openDatabase(t.file("a.db"));
    AM_Sqlite::execute(db, "CREATE TABLE searchHistory(x); CREATE INDEX ix ON searchHistory(x);");
    AM_Sqlite::attachDatabase(db, t.file("b.db"), "other");
    AM_Sqlite::execute(db, "CREATE TABLE other.presets(x);");
    // The part before the point picks the schema whose sqlite_master is asked, and main is asked
    // when there is none. The third argument is the kind of object, a table by default, so the
    // index ix is found only when an index is asked for.
    EXPECT_TRUE(AM_Sqlite::tableExists(db, "main.searchHistory"));
    EXPECT_TRUE(AM_Sqlite::tableExists(db, "searchHistory"));
    EXPECT_TRUE(AM_Sqlite::tableExists(db, "ix", "index"));
    EXPECT_FALSE(AM_Sqlite::tableExists(db, "ix"));
    EXPECT_FALSE(AM_Sqlite::tableExists(db, "presets")) << "sqlite_master is main's";
    EXPECT_TRUE(AM_Sqlite::tableExists(db, "other.presets"));
    EXPECT_FALSE(AM_Sqlite::tableExists(db, "main.presets"));
}

TEST(SqliteLayer, AttachDoublesQuotesSoAPathCannotEndTheLiteral)
{
    TempDir t;
    // The folder has to be made first, as SQLite would not create it. Its own quote already ends
    // an undoubled literal, well before the one in the file name.
    std::filesystem::create_directories(t.file("it's"));
    const auto db = AM_Sqlite::openDatabase(":memory:");
    const std::string hostile = t.file("it's/x' AS evil; DROP TABLE t; --.db");
    AM_Sqlite::execute(db, "CREATE TABLE t(x);");
    AM_Sqlite::attachDatabase(db, hostile, "tagsDB");
    // Writing a table into the attached database makes SQLite create its file, whose name is then
    // compared with the whole path.
    AM_Sqlite::execute(db, "CREATE TABLE tagsDB.u(x);");
    EXPECT_TRUE(AM_Sqlite::tableExists(db, "t"));
    EXPECT_TRUE(std::filesystem::exists(hostile)) << "the file has the whole name";
}

TEST(SqliteLayer, EscapeGlobEscapesEveryPatternCharacter)
{
    // Each of the characters [ ] * ? is put in a set of its own, so "[1]" becomes "[[]1[]]": a "]"
    // straight after the opening bracket counts as a member. A quote is doubled because the result
    // is pasted into an SQL literal. The backslash has no meaning in GLOB and stays.
    const std::pair<const char*, const char*> cases[] = {
        {"A\\Bass [1]", "A\\Bass [[]1[]]"},
        {"it's", "it''s"},
        {"a*b", "a[*]b"},
        {"what?", "what[?]"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(AM_Sqlite::escapeGlob(text), expected) << text;

    // The escaped text matches itself only.
    const auto db = AM_Sqlite::openDatabase(":memory:");
    for (const char* name : {"x[1]*?", "a'b", "[*]"})
    {
        // The name itself is bound as a parameter and so reaches SQLite unescaped, while the
        // pattern goes through the literal. For "[*]" the pattern is "[[][*][]]", which matches
        // those three characters and not 'xx'.
        AM_Sqlite::Statement s(db, "SELECT ? GLOB '" + AM_Sqlite::escapeGlob(name) +
                                       "', 'xx' GLOB '" + AM_Sqlite::escapeGlob(name) + "';");
        s.bindText(1, name);
        ASSERT_TRUE(s.stepRow());
        EXPECT_EQ(s.columnInt64(0), 1) << name;
        EXPECT_EQ(s.columnInt64(1), 0) << name;
    }
}

class TransactionGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = AM_Sqlite::openDatabase(t.file("a.db"));
        AM_Sqlite::execute(db, "CREATE TABLE t(x);");
    }
    // Counts over the connection the guard works on, which also sees rows not yet committed. The
    // count alone therefore does not prove a commit, and the tests that use it check the
    // autocommit state as well.
    int64_t rows() { return AM_Sqlite::queryInt64(db, "SELECT count(*) FROM t;"); }

    // The folder is declared before the connection: members are destroyed in reverse order, so the
    // connection is let go first.
    TempDir t;
    AM_Sqlite::Connection db;
};

TEST_F(TransactionGuardTest, NormalExitCommits)
{
    {
        AM_Sqlite::TransactionGuard guard(db);
        AM_Sqlite::execute(db, "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2);");
    }
    EXPECT_EQ(rows(), 2);
    // sqlite3_get_autocommit is non-zero only while no transaction is open.
    EXPECT_NE(sqlite3_get_autocommit(db.get()), 0);
}

TEST_F(TransactionGuardTest, AnExceptionRollsTheWholeScopeBack)
{
    try
    {
        // The guard lives inside the try block, so its destructor runs while the exception unwinds
        // the stack, before the handler is entered. It has to roll back there, not commit as at a
        // normal exit.
        AM_Sqlite::TransactionGuard guard(db);
        AM_Sqlite::execute(db, "INSERT INTO t VALUES(1);");
        AM_Sqlite::execute(db, "INSERT INTO missing VALUES(2);");
    }
    catch (const AM_Sqlite::sqlite_exception&)
    {
    }
    EXPECT_EQ(rows(), 0) << "half-done edits are not committed";
    EXPECT_NE(sqlite3_get_autocommit(db.get()), 0);
}

TEST_F(TransactionGuardTest, AFailedCommitIsLoggedAndRolledBackWithoutThrowing)
{
    AM_Sqlite::execute(db, "PRAGMA foreign_keys=ON; CREATE TABLE p(id INTEGER PRIMARY KEY); "
                           "CREATE TABLE c(id REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED);");
    LogCapture log;
    {
        AM_Sqlite::TransactionGuard guard(db);
        AM_Sqlite::execute(db, "INSERT INTO t VALUES(1); INSERT INTO c VALUES(7);");
    }
    EXPECT_TRUE(log.contains("SQLlite error in END TRANSACTION: #19-")) << log.text();
    // The row in t breaks no rule but belongs to the same transaction, so it goes too. A commit
    // refused for a deferred key leaves the transaction open in SQLite, hence the rollback.
    EXPECT_EQ(rows(), 0);
    EXPECT_NE(sqlite3_get_autocommit(db.get()), 0) << "no transaction left open";

    AM_Sqlite::TransactionGuard explicitGuard(db);
    AM_Sqlite::execute(db, "INSERT INTO c VALUES(8);");
    // An explicit commit reports the same failure by throwing, and by then has already rolled back
    // and disarmed the guard.
    EXPECT_THROW(explicitGuard.commit(), AM_Sqlite::exceptions::constraint);
    EXPECT_FALSE(explicitGuard.armed());
    EXPECT_NE(sqlite3_get_autocommit(db.get()), 0);
}

TEST_F(TransactionGuardTest, BeginFailureIsLoggedAndThrown)
{
    AM_Sqlite::TransactionGuard outer(db);
    LogCapture log;
    // SQLite does not nest BEGIN. The inner constructor throws, so the inner destructor never runs
    // and cannot end the outer transaction.
    EXPECT_THROW(AM_Sqlite::TransactionGuard inner(db), AM_Sqlite::exceptions::error);
    EXPECT_TRUE(log.contains("SQLlite error in BEGIN TRANSACTION: #1-cannot start a transaction "
                             "within a transaction"))
        << log.text();
    EXPECT_TRUE(outer.armed());
}

} // namespace
