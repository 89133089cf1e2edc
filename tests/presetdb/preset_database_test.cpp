// Opening the preset database on real files: the schema and its migration,
// the choices open makes, the update states and their publishing, the scan
// status and change counter, the lock file, the in-memory fallback.
#include "DatabaseFixture.h"

#include "AM_Files/AM_FileLock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <map>
#include <string>

using AM_Presets::Database;
using qxr_test::DbFolder;
using qxr_test::finishScan;
using qxr_test::globalsRow;
using qxr_test::LogCapture;
using qxr_test::openDb;
using qxr_test::queryInt;
using qxr_test::RecordingDelegate;
using qxr_test::skipScan;

namespace
{

// Creates a database and completes its first (empty) scan.
void createScanned(const DbFolder& f)
{
    // The object lives as long as this function, so the lock and the connection are free again
    // before a test opens the same file.
    Database database(f.db);
    // ASSERT returns from this helper alone, not from the test that called it.
    ASSERT_TRUE(openDb(database.impl(), f));
    finishScan(database.impl());
    ASSERT_EQ(database.impl().state(), AM_Presets::Ready);
}

void setGlobals(const std::string& db, const std::string& assignments)
{
    // Writes through a connection of its own, so an open Database meets the change as if another
    // process had made it. The text goes straight into the SET clause and may hold several
    // assignments.
    const auto c = AM_Sqlite::openDatabase(db);
    AM_Sqlite::execute(c, "UPDATE main.globals SET " + assignments + ";");
}

// A database whose first (empty) scan completed, constructed again and not
// yet opened (the scan runs before the members after it are made).
class AScannedDatabase : public ::testing::Test
{
protected:
    DbFolder f;
    // The comma operator lets a void function run as a member initializer. Members are made in
    // order of declaration, so moving this line below database would construct it on a file that
    // does not exist yet.
    bool scanned = (createScanned(f), true);
    Database database{f.db};
    Database::Impl& impl = database.impl();
};

TEST(PresetDatabase, ConstructionConfiguresTheConnection)
{
    DbFolder f;
    Database database(f.db);
    const auto& c = database.impl().connection();
    EXPECT_EQ(AM_Sqlite::journalMode(c), AM_Sqlite::JournalMode::WAL);
    // 3 is SQLite's EXTRA level of synchronous, and the 0 below means that foreign keys are not
    // enforced. Deleting a preset therefore does not remove its tags by itself.
    EXPECT_EQ(AM_Sqlite::queryInt64(c, "PRAGMA synchronous;"), 3);
    EXPECT_EQ(AM_Sqlite::queryInt64(c, "PRAGMA foreign_keys;"), 0);
    EXPECT_EQ(database.impl().state(), AM_Presets::Closed);
    // The state inside and the one shown to delegates are kept apart: before open the first is
    // Closed, while delegates would already be told Refreshing.
    EXPECT_EQ(database.impl().publishedState(), AM_Presets::Refreshing);
    EXPECT_FALSE(std::filesystem::exists(f.lockFile())) << "the lock is taken by open";
}

TEST(PresetDatabase, ANewDatabaseGetsTheSchemaAndAFillingScan)
{
    DbFolder f;
    {
        Database database(f.db);
        auto& impl = database.impl();
        // Must be set before open, because open itself starts the scan thread.
        impl.setScanProcedure(skipScan);
        RecordingDelegate delegate;
        impl.addDelegate(&delegate);
        LogCapture log;
        EXPECT_TRUE(openDb(impl, f));
        EXPECT_FALSE(log.contains("Recovering")) << "a new database has nothing to recover";
        EXPECT_EQ(impl.state(), AM_Presets::Refreshing);
        EXPECT_EQ(delegate.states, std::vector<int32_t>{5})
            << "registration tells 5; publishing 5 again is not sent";
        EXPECT_TRUE(impl.holdsLock());
        EXPECT_TRUE(std::filesystem::exists(f.lockFile()));
        finishScan(impl);
        const auto& c = impl.connection();
        for (const char* table : {"presets", "tagMap", "globals"})
            EXPECT_TRUE(AM_Sqlite::tableExists(c, table)) << table;
        for (const char* index : {"idi", "idb", "idx", "idn", "idp", "idt"})
            EXPECT_TRUE(AM_Sqlite::tableExists(c, index, "index")) << index;
        // The comparison inside the query gives 1 when both times are equal, as they must be in a
        // database that was just made.
        AM_Sqlite::Statement p(c, "SELECT product, creation = lastUp FROM globals;");
        ASSERT_TRUE(p.stepRow());
        // The product column holds the path of the database file, as SQLite itself reports it.
        EXPECT_EQ(p.columnText(0), sqlite3_db_filename(c.get(), "main"));
        EXPECT_EQ(p.columnInt64(1), 1);
        AM_Sqlite::Statement sql(c, "SELECT sql FROM sqlite_master WHERE name='globals';");
        ASSERT_TRUE(sql.stepRow());
        EXPECT_NE(sql.columnText(0).find("tagCreate INT NO NULL"), std::string::npos);
        impl.removeDelegate(&delegate);
    }
    // Read after the block has ended, so this checks what was left in the file once the database
    // was closed.
    EXPECT_EQ(globalsRow(f.db), "8|1|0|1|0");
    EXPECT_FALSE(std::filesystem::exists(f.lockFile())) << "the holder let go";
}

TEST_F(AScannedDatabase, ACompletedScanLeavesAReadyCurrentDatabaseThatReopensWithoutScanning)
{
    // The preset database keeps a copy of the tag database's creation value. When the two differ,
    // open asks for a scan, so they have to agree before the reopening below.
    const int64_t tagCreate = queryInt(f.db, "SELECT tagCreate FROM globals;");
    EXPECT_EQ(tagCreate, queryInt(f.tags + "db", "SELECT creation FROM tagGlobals;"));
    EXPECT_EQ(queryInt(f.db, "SELECT scan FROM globals;"), 0);

    // Atomic because a scan procedure runs on the scan's thread while the test reads the count.
    std::atomic<int> scans{0};
    impl.setScanProcedure([&](Database::Impl&, int32_t, bool, bool, bool)
                          { return ++scans, true; });
    EXPECT_TRUE(openDb(impl, f));
    EXPECT_EQ(impl.state(), AM_Presets::Ready);
    EXPECT_FALSE(impl.isScanning());
    EXPECT_EQ(scans.load(), 0) << "no thread for a current, clean database";
    // The helper opened the file once and this test once more, which makes 2.
    EXPECT_EQ(queryInt(f.db, "SELECT count FROM globals;"), 2);
    EXPECT_EQ(impl.version(), 8);
}

TEST(PresetDatabase, OlderVersionsAreMigratedWithTheirMarksDumped)
{
    // 7 and 2 lie on either side of version 3, below which the migration also drops the old tags
    // and tagGroups tables.
    for (int version : {7, 2})
    {
        SCOPED_TRACE(version);
        DbFolder f;
        createScanned(f);
        {
            const auto c = AM_Sqlite::openDatabase(f.db);
            // Turns a current file into an older one: a preset marked with tag 1, the two old
            // tables and a lower version number. The block closes this connection before the
            // database is opened.
            AM_Sqlite::execute(c,
                               "INSERT INTO presets VALUES(0,'Bass','1','\\Local',0,'','','','');"
                               "INSERT INTO tagMap VALUES(0, 1);"
                               "CREATE TABLE tags(x); CREATE TABLE tagGroups(x);"
                               "UPDATE globals SET version=" +
                                   std::to_string(version) + ", count=5;");
        }
        Database database(f.db);
        auto& impl = database.impl();
        impl.setScanProcedure(skipScan);
        LogCapture log;
        EXPECT_TRUE(openDb(impl, f));
        EXPECT_FALSE(log.contains("Recovering")) << "a migration scans afresh; nothing crashed";
        EXPECT_EQ(impl.state(), AM_Presets::Refreshing);
        finishScan(impl);
        const auto& c = impl.connection();
        // The preset rows are dropped to be scanned afresh, and before that the mark was saved in
        // favDump, or it would be lost with them.
        EXPECT_EQ(AM_Sqlite::queryInt64(c, "SELECT count(*) FROM presets;"), 0);
        EXPECT_EQ(AM_Sqlite::queryInt64(c, "SELECT count(*) FROM favDump WHERE tagID=1;"), 1);
        EXPECT_EQ(AM_Sqlite::tableExists(c, "main.tags"), version >= 3);
        EXPECT_EQ(AM_Sqlite::tableExists(c, "main.tagGroups"), version >= 3);
        // The last field of the row is left out of the comparison, as eight characters cover the
        // first four.
        EXPECT_EQ(globalsRow(f.db).substr(0, 8), "8|1|0|1|");
    }
}

// One starting point and its outcome. globals is a SET clause, state is what open chooses, and
// scanStatus is what the file holds afterwards. An empty logLine expects a scan but checks no
// message.
struct RecoveryCase
{
    const char* globals;
    bool scanOnStartup;
    const char* logLine; // nullptr: no scan
    int32_t state;
    int64_t scanStatus;
};

TEST(PresetDatabase, OpenChoosesBetweenRecoveryScanOnStartupAndReady)
{
    // An interrupted or foreign status leads to state 2, a changed tag database to state 5. The
    // assignment dbcc=0 stands for a clean file, where just the scan on startup flag makes the
    // difference between a scan and Ready.
    const RecoveryCase cases[] = {
        {"scan=1", false, "ALERT! Recovering database from crash or misbehaving host...", 2, 2},
        {"scan=2", false, "ALERT! Recovering database from crash or misbehaving host...", 2, 2},
        {"scan=3", false, "Recovering database from quitting while scanning...", 2, 2},
        {"tagCreate=1", false,
         "TagsDB and PresetDB out of sync (tag creation changed). Requires scanning...", 5, 2},
        {"dbcc=0", true, "", 2, 2},
        {"dbcc=0", false, nullptr, 6, 0},
    };
    for (const RecoveryCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.globals) + (c.scanOnStartup ? " scan on startup" : ""));
        DbFolder f;
        createScanned(f);
        setGlobals(f.db, c.globals);
        Database database(f.db);
        auto& impl = database.impl();
        std::atomic<int> scans{0};
        // A scan in a mode other than 2 adds 100, so the one comparison with 1 below checks both
        // the number of scans and their mode. The procedure writes no status, which leaves what
        // open wrote to be read at the end.
        impl.setScanProcedure([&](Database::Impl&, int32_t mode, bool, bool, bool)
                              { return scans += mode == 2 ? 1 : 100, false; });
        LogCapture log;
        EXPECT_TRUE(openDb(impl, f, c.scanOnStartup));
        EXPECT_EQ(impl.state(), c.state);
        finishScan(impl);
        EXPECT_EQ(scans.load(), c.logLine ? 1 : 0);
        // Skips both nullptr and the empty text, since neither names a message to look for.
        if (c.logLine && *c.logLine)
        {
            EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        }
        EXPECT_EQ(AM_Sqlite::queryInt64(impl.connection(), "SELECT scan FROM globals;"),
                  c.scanStatus);
    }
}

TEST(PresetDatabase, AMissingIndexIsCreatedAgain)
{
    DbFolder f;
    createScanned(f);
    {
        const auto c = AM_Sqlite::openDatabase(f.db);
        // idn as a database written before it existed lacks it.
        AM_Sqlite::execute(c, "DROP INDEX idt; DROP INDEX idi; DROP INDEX idn;");
    }
    Database database(f.db);
    LogCapture log;
    openDb(database.impl(), f);
    EXPECT_TRUE(log.contains("WARNING: index idi didn't exist. Trying to create."));
    EXPECT_TRUE(log.contains("WARNING: index idt didn't exist. Trying to create."));
    // idx was not dropped, so a warning about it would mean that existing indexes are reported
    // too.
    EXPECT_FALSE(log.contains("WARNING: index idx"));
    EXPECT_TRUE(AM_Sqlite::tableExists(database.impl().connection(), "idt", "index"));
    EXPECT_TRUE(AM_Sqlite::tableExists(database.impl().connection(), "idn", "index"));
}

// A file that lost its preset or tag table (another program, a damaged page
// dropped by a repair tool) opens, gets both tables back and is filled
// again, and the marks kept from the open before come back with the scan.
TEST(PresetDatabase, ALostPresetOrTagTableIsMadeAgainAndRefilledKeepingTheMarks)
{
    for (const char* table : {"presets", "tagMap"})
    {
        SCOPED_TRACE(table);
        DbFolder f;
        createScanned(f);
        {
            const auto c = AM_Sqlite::openDatabase(f.db);
            AM_Sqlite::execute(c,
                               "INSERT INTO presets VALUES(0,'Bass','1','\\Local',0,'','','','');"
                               "INSERT INTO tagMap VALUES(0, 1);");
        }
        {
            // This open keeps the mark in the dump.
            Database database(f.db);
            // Opening copies the mark into favDump. The rest of the test depends on it, because
            // dropping tagMap destroys the original.
            openDb(database.impl(), f);
        }
        // Checked before the damage is done, so that a mark absent at the end can be blamed on the
        // second open.
        ASSERT_EQ(queryInt(f.db, "SELECT count(*) FROM favDump WHERE tagID=1;"), 1);
        {
            const auto c = AM_Sqlite::openDatabase(f.db);
            AM_Sqlite::execute(c, std::string("DROP TABLE ") + table + ";");
        }
        Database database(f.db);
        auto& impl = database.impl();
        std::atomic<int> fills{0};
        // Just a full scan in mode 1 counts as 1. An incremental one would add 100, and it could
        // not be relied on to fill a table that was lost.
        impl.setScanProcedure([&](Database::Impl&, int32_t mode, bool, bool, bool incremental)
                              { return fills += mode == 1 && !incremental ? 1 : 100, false; });
        // Declared outside because EXPECT_NO_THROW wraps a whole statement and passes on no
        // result.
        bool opened = false;
        EXPECT_NO_THROW(opened = openDb(impl, f));
        EXPECT_TRUE(opened);
        EXPECT_EQ(impl.state(), AM_Presets::Refreshing);
        finishScan(impl);
        EXPECT_EQ(fills.load(), 1);
        const auto& c = impl.connection();
        EXPECT_TRUE(AM_Sqlite::tableExists(c, "main.presets", "table"));
        EXPECT_TRUE(AM_Sqlite::tableExists(c, "main.tagMap", "table"));
        // SQLite drops a table's indexes together with the table, so making the table again is not
        // enough.
        EXPECT_TRUE(AM_Sqlite::tableExists(c, "idp", "index"));
        // The dump must not be replaced by one taken from the damaged tables, where the mark can
        // no longer be found.
        EXPECT_EQ(AM_Sqlite::queryInt64(c, "SELECT count(*) FROM favDump WHERE tagID=1;"), 1)
            << "the marks of the last dump stay for the scan to restore";
    }
}

// A file whose globals table is gone is set up as a new one, and the marks
// of its old preset rows are kept for the scan that fills it.
TEST(PresetDatabase, ALostGlobalsTableIsMadeAgainKeepingTheMarks)
{
    DbFolder f;
    createScanned(f);
    {
        const auto c = AM_Sqlite::openDatabase(f.db);
        // Unlike in the test above, no open has dumped this mark yet. The opening below has to
        // save it from the old rows before it clears them.
        AM_Sqlite::execute(c, "INSERT INTO presets VALUES(0,'Bass','1','\\Local',0,'','','','');"
                              "INSERT INTO tagMap VALUES(0, 1); DROP TABLE globals;");
    }
    Database database(f.db);
    auto& impl = database.impl();
    impl.setScanProcedure(skipScan);
    EXPECT_TRUE(openDb(impl, f));
    EXPECT_EQ(impl.state(), AM_Presets::Refreshing);
    finishScan(impl);
    const auto& c = impl.connection();
    EXPECT_EQ(globalsRow(f.db).substr(0, 8), "8|1|0|1|");
    EXPECT_EQ(AM_Sqlite::queryInt64(c, "SELECT count(*) FROM presets;"), 0);
    // Asserted first, because the count on the next line would throw or fail without the table.
    ASSERT_TRUE(AM_Sqlite::tableExists(c, "main.favDump", "table"));
    EXPECT_EQ(AM_Sqlite::queryInt64(c, "SELECT count(*) FROM favDump WHERE tagID=1;"), 1);
}

TEST_F(AScannedDatabase, ASecondOpenInTheProcessOnlyReloadsTheSearches)
{
    RecordingDelegate a, b;
    impl.addDelegate(&a);
    impl.addDelegate(&b);
    EXPECT_TRUE(openDb(impl, f));
    // Registration and the first open may already have counted reloads, so both counters start
    // again from 0.
    a.searches = b.searches = 0;
    // The second open returns false although the first succeeded: it reloads the searches and
    // leaves the rest as it is.
    EXPECT_FALSE(openDb(impl, f));
    EXPECT_EQ(a.searches, 3) << "the reloads of both lists and the open's own";
    EXPECT_EQ(b.searches, 3);
    // One open in the helper and the first one here make 2. The second open on the same object
    // adds nothing.
    EXPECT_EQ(queryInt(f.db, "SELECT count FROM globals;"), 2) << "counted once";
}

TEST_F(AScannedDatabase, TheTimerFollowsTheScanStatusAndPublishesChanges)
{
    RecordingDelegate delegate;
    impl.addDelegate(&delegate);
    openDb(impl, f);
    impl.timerCallback();
    // 5 came with the registration, and the first tick after opening sends 6.
    EXPECT_EQ(delegate.states, (std::vector<int32_t>{5, 6}));
    // The order matters, since status 3 keeps whatever was shown before it: after scan=2 it stays
    // at 4, after scan=0 at 6. The unknown 77 also leaves 6.
    const std::pair<const char*, int32_t> steps[] = {{"scan=1", 4}, {"scan=2", 4}, {"scan=3", 4},
                                                     {"scan=0", 6}, {"scan=3", 6}, {"scan=77", 6}};
    for (const auto& [globals, state] : steps)
    {
        setGlobals(f.db, globals);
        EXPECT_TRUE(impl.timerCallback());
        EXPECT_EQ(impl.publishedState(), state) << globals;
    }
    // Six steps bring just two new messages, 4 and 6, because a state equal to the one published
    // last is not sent again.
    EXPECT_EQ(delegate.states, (std::vector<int32_t>{5, 6, 4, 6}));
    EXPECT_EQ(delegate.extras, (std::vector<int32_t>{0, 0, 0, 0}));
}

// An open editor's timer reads the scan status on every tick: the query
// stays prepared from tick to tick rather than being parsed again, and holds
// no read open between ticks.
TEST_F(AScannedDatabase, TheTimerReadsTheScanStatusWithOneKeptStatement)
{
    openDb(impl, f);
    constexpr int kTicks = 10;
    for (int tick = 0; tick < kTicks; ++tick)
        EXPECT_TRUE(impl.timerCallback());
    sqlite3* c = impl.connection().get();
    int kept = 0;
    // Walks all statements that are prepared on this connection, starting from nullptr, and picks
    // those with the text of the status query.
    for (sqlite3_stmt* s = sqlite3_next_stmt(c, nullptr); s; s = sqlite3_next_stmt(c, s))
    {
        if (std::string(sqlite3_sql(s)) != AM_Presets::kScanStatusSql)
            continue;
        ++kept;
        // The last argument 0 reads the run counter without resetting it. At least ten runs on one
        // statement mean that the ticks shared it.
        EXPECT_GE(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0), kTicks);
        // A statement that is not busy has been reset. One left in the middle of its row would
        // keep a read transaction open and later show old data.
        EXPECT_EQ(sqlite3_stmt_busy(s), 0);
    }
    EXPECT_EQ(kept, 1);
    setGlobals(f.db, "scan=1");
    impl.timerCallback();
    EXPECT_EQ(impl.publishedState(), 4) << "another process's scan is still seen";
}

TEST_F(AScannedDatabase, StartScanRefusesWhileAScanRunsHereOrElsewhere)
{
    std::atomic<bool> release{false};
    impl.setScanProcedure(
        [&](Database::Impl& self, int32_t, bool, bool, bool)
        {
            // Holds the scan open for as long as the test needs it running, but still ends when an
            // abort is requested.
            while (!release && !self.abortRequested())
                std::this_thread::yield();
            // The procedure has to leave both state and status idle. With state 2 or status 2 left
            // behind, the second start below would be refused.
            self.setState(AM_Presets::Ready);
            AM_Sqlite::execute(self.connection(), "UPDATE main.globals SET scan=0;");
            return true;
        });
    openDb(impl, f);
    // Status 1 and 2 written from outside mean that a scan runs elsewhere. The refusal must not
    // disturb this object's own state.
    for (const char* status : {"scan=1", "scan=2"})
    {
        setGlobals(f.db, status);
        EXPECT_FALSE(impl.startScan(false, false, false)) << status;
        EXPECT_EQ(impl.state(), AM_Presets::Ready);
    }
    // Status 3 is left by an interrupted scan, so nobody is working and a new one may begin.
    setGlobals(f.db, "scan=3");
    RecordingDelegate delegate;
    impl.addDelegate(&delegate);
    EXPECT_TRUE(impl.startScan(false, false, true));
    EXPECT_EQ(delegate.states.back(), AM_Presets::Scanning) << "published at once";
    // The status in the file becomes 2 before startScan returns, and that is how other processes
    // learn to refuse.
    EXPECT_EQ(queryInt(f.db, "SELECT scan FROM globals;"), 2);
    EXPECT_FALSE(impl.startScan(false, false, false)) << "state 2";
    // Forces the other busy state while the scan thread still waits for release, so both states
    // are tried against one running scan.
    impl.setState(AM_Presets::Refreshing);
    EXPECT_FALSE(impl.startScan(false, false, false)) << "state 5";
    release = true;
    finishScan(impl);
    EXPECT_EQ(delegate.states.back(), AM_Presets::Ready);
    // release is still true, so this scan ends at once.
    EXPECT_TRUE(impl.startScan(false, false, false)) << "again once it is over";
    finishScan(impl);
    impl.removeDelegate(&delegate);
}

TEST_F(AScannedDatabase, RemovingTheLastDelegateStopsARunningScan)
{
    std::atomic<bool> sawAbort{false};
    impl.setScanProcedure(
        [&](Database::Impl& self, int32_t, bool, bool, bool)
        {
            // The loop has no other way out, so the test can finish only if removing the delegate
            // really asks for an abort.
            while (!self.abortRequested())
                std::this_thread::yield();
            sawAbort = true;
            // Records status 3 in the file, which a later open reports as quitting while scanning.
            return self.markScanInterrupted();
        });
    RecordingDelegate delegate;
    impl.addDelegate(&delegate);
    // The flag for a scan on startup is needed here, since a clean database would otherwise start
    // no scan.
    openDb(impl, f, true);
    LogCapture log;
    impl.removeDelegate(&delegate);
    // This can be true at once just because the removal waits for the thread. Without the wait it
    // would depend on timing.
    EXPECT_TRUE(sawAbort) << "removeDelegate waited for the scan to stop";
    EXPECT_TRUE(log.contains("waiting for preset scan to abort..."));
    EXPECT_FALSE(impl.isScanning());
    // The two values differ on purpose: the object is ready for use, while the file remembers that
    // the scan was not completed.
    EXPECT_EQ(impl.state(), AM_Presets::Ready);
    EXPECT_EQ(impl.scanState(), AM_Presets::kScanInterrupted);
}

TEST_F(AScannedDatabase, ScanStateReadsUnknownValuesAsIdleAndErrorsAsFilling)
{
    openDb(impl, f);
    // Values outside 0 to 3 read as 0. The text 'x' cannot be turned into a number, so SQLite
    // stores it as text and it counts as 0 too.
    const std::pair<const char*, int32_t> cases[] = {{"scan=0", 0},  {"scan=1", 1}, {"scan=2", 2},
                                                     {"scan=3", 3},  {"scan=4", 0}, {"scan=-1", 0},
                                                     {"scan='x'", 0}};
    for (const auto& [globals, expected] : cases)
    {
        setGlobals(f.db, globals);
        EXPECT_EQ(impl.scanState(), expected) << globals;
    }
    // Without its one row the query succeeds but yields nothing. That is treated as an error and
    // gives 1, filling, and not the 0 of an unknown value.
    AM_Sqlite::execute(impl.connection(), "DELETE FROM main.globals;");
    LogCapture log;
    EXPECT_EQ(impl.scanState(), 1);
    EXPECT_TRUE(log.contains("sqlite exception: no more rows available")) << log.text();
}

// A database that fails at every timer tick (a damaged file) says so once,
// not again at every tick: the log file holds a bounded number of messages.
// A failure after a good read is said again.
TEST_F(AScannedDatabase, ADatabaseFailingAtEveryTickLogsTheFailureOnce)
{
    openDb(impl, f);
    // Renaming the table makes the status query fail at every tick until it gets its name back.
    AM_Sqlite::execute(impl.connection(), "ALTER TABLE main.globals RENAME TO kept;");
    LogCapture log;
    for (int tick = 0; tick < 40; ++tick)
        impl.timerCallback();
    std::map<std::string, int> seen;
    for (const std::string& line : qxr_test::linesOf(log.text()))
        if (!line.empty())
            ++seen[line];
    EXPECT_EQ(seen["sqlite exception: SQL logic error"], 1) << log.text();
    // Whatever else the failing ticks write to the log must not repeat either.
    for (const auto& [line, count] : seen)
        EXPECT_EQ(count, 1) << line;

    AM_Sqlite::execute(impl.connection(), "ALTER TABLE main.kept RENAME TO globals;");
    // This good read is what arms the message again. Without it the failure below might count as
    // the same one going on.
    EXPECT_EQ(impl.scanState(), AM_Presets::kScanIdle);
    AM_Sqlite::execute(impl.connection(), "DELETE FROM main.globals;");
    LogCapture again;
    impl.timerCallback();
    impl.timerCallback();
    // Comparing the whole text shows that two failing ticks wrote one line and nothing besides.
    EXPECT_EQ(again.text(), "sqlite exception: no more rows available\n");
}

TEST_F(AScannedDatabase, CountChangeRetriesABusyDatabaseThenGivesUpSilently)
{
    openDb(impl, f);
    const int64_t before = impl.changeCounter();
    const auto other = AM_Sqlite::openDatabase(f.db);
    // BEGIN IMMEDIATE takes the write lock at once, so countChange finds the database busy for as
    // long as this transaction is open.
    AM_Sqlite::execute(other, "BEGIN IMMEDIATE; UPDATE globals SET lastUp=1;");
    EXPECT_NO_THROW(impl.countChange());
    // A change that could not be written must not be counted as seen, or this object would run
    // ahead of the file.
    EXPECT_EQ(impl.seenChangeCounter(), 0);
    AM_Sqlite::execute(other, "COMMIT;");
    EXPECT_EQ(impl.changeCounter(), before);
    impl.countChange();
    // After the commit the same call gets through and adds one, so the attempt that was given up
    // has left nothing behind to catch up on.
    EXPECT_EQ(impl.changeCounter(), before + 1);
    EXPECT_EQ(impl.seenChangeCounter(), 1);
}

TEST(PresetDatabase, OnlyTheLockHolderResetsTheChangeCounter)
{
    DbFolder f;
    createScanned(f);
    setGlobals(f.db, "dbcc=5");
    {
        // Stands for another process that holds the lock. It is made before the follower and so
        // released after it, at the end of the block.
        AM_FileLock elsewhere(f.lockFile());
        ASSERT_TRUE(elsewhere.lock());
        Database follower(f.db);
        EXPECT_FALSE(openDb(follower.impl(), f));
        EXPECT_FALSE(follower.impl().holdsLock());
        // The holder may rely on its count, so a follower has to leave the 5 alone. The holder
        // opened below sets it to 0.
        EXPECT_EQ(follower.impl().changeCounter(), 5);
    }
    Database holder(f.db);
    EXPECT_TRUE(openDb(holder.impl(), f));
    EXPECT_EQ(holder.impl().changeCounter(), 0);
}

TEST(PresetDatabase, AFollowerStartsNoThreadAndShowsTheHoldersWork)
{
    // An unfinished fill, status 1 or 3, shows as Refreshing, 5. Status 0 and 2 show as 4.
    const std::pair<const char*, int32_t> cases[] = {
        {"scan=0", 4}, {"scan=1", 5}, {"scan=2", 4}, {"scan=3", 5}};
    for (const auto& [globals, state] : cases)
    {
        SCOPED_TRACE(globals);
        DbFolder f;
        createScanned(f);
        setGlobals(f.db, globals);
        // Taken after the helper has run, because the helper's own open needs the lock to make the
        // database and scan it.
        AM_FileLock elsewhere(f.lockFile());
        ASSERT_TRUE(elsewhere.lock());
        Database follower(f.db);
        std::atomic<int> scans{0};
        follower.impl().setScanProcedure([&](Database::Impl&, int32_t, bool, bool, bool)
                                         { return ++scans, true; });
        // A scan on startup is asked for and still not started, since that is up to the holder.
        EXPECT_FALSE(openDb(follower.impl(), f, true));
        EXPECT_EQ(follower.impl().state(), state);
        EXPECT_FALSE(follower.impl().isScanning());
        EXPECT_EQ(scans.load(), 0);
    }
}

TEST(PresetDatabase, AFollowerWithoutATagsDatabaseUsesADefaultInMemory)
{
    DbFolder f;
    AM_FileLock elsewhere(f.lockFile());
    ASSERT_TRUE(elsewhere.lock());
    Database follower(f.db);
    // The lock is held elsewhere and the helper was not run, so the follower finds no tag database
    // and may not make one.
    EXPECT_FALSE(openDb(follower.impl(), f));
    EXPECT_FALSE(std::filesystem::exists(f.tags + "db")) << "only the holder builds it";
    const auto& model = follower.impl().tagModel();
    ASSERT_EQ(model.groups.size(), 1u);
    EXPECT_EQ(model.groups[0].name, "Favourites");
}

TEST(PresetDatabase, OpenDatabaseSharesOneObjectPerFile)
{
    DbFolder f;
    const auto a = AM_Presets::openDatabase(f.db);
    // The second path spells the same file with a detour through "..", so the lookup has to
    // compare resolved paths and not the text. a is kept alive, so there is an object to share.
    const auto b =
        AM_Presets::openDatabase(f.folder + "/../PresetDatabase/QuintarXR_Presets.presetsdb");
    EXPECT_EQ(a.get(), b.get());
    const auto m1 = AM_Presets::openDatabase(":memory:");
    const auto m2 = AM_Presets::openDatabase(":memory:");
    EXPECT_NE(m1.get(), m2.get()) << "in-memory databases are private";
}

TEST(PresetDatabase, AnInMemoryDatabaseNeedsNoLockFileAndScans)
{
    qxr_test::TempDir cwd;
    const auto previous = std::filesystem::current_path();
    // A lock file for ":memory:" would be made under a relative name, so the test moves to an
    // empty folder where such a file could not be overlooked.
    std::filesystem::current_path(cwd.path());
    {
        Database database(":memory:");
        auto& impl = database.impl();
        // True before open, unlike with a file, because there is nobody to share a private
        // database with.
        EXPECT_TRUE(impl.holdsLock());
        EXPECT_TRUE(impl.open("", "", false, false, false));
        finishScan(impl);
        EXPECT_EQ(impl.state(), AM_Presets::Ready);
        EXPECT_EQ(impl.tagModel().groups.size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << "no \":memory:.lock\"";
    // Goes back before cwd is destroyed, since the process should not be left in a folder that is
    // being removed.
    std::filesystem::current_path(previous);
}

// A damaged file (garbage, cut short, a bad header, a folder in its place)
// says so and what the library does instead; the file is left as it was.
TEST(PresetDatabase, ADamagedFileFallsBackToMemoryAndSaysItIsDamaged)
{
    DbFolder f;
    const std::string good = f.folder + "/good.presetsdb";
    {
        // The block closes the database before the file is read. On the last close SQLite moves
        // the contents of the write-ahead log into the main file.
        Database database(good);
        openDb(database.impl(), f);
        finishScan(database.impl());
    }
    const std::string whole = qxr_test::readFile(good);
    // More than two pages of 4096 bytes make sure that a real part of the database is left after
    // one page has been cut off.
    ASSERT_GT(whole.size(), 8192u);
    std::string badHeader = whole;
    // The first 16 bytes of an SQLite file are a fixed text by which the library recognises it.
    badHeader.replace(0, 16, "not SQLite, no.");
    const struct
    {
        const char* name;
        std::string content; // empty: a folder
    } cases[] = {
        {"garbage", std::string(4096, 'x')},
        {"cut to 100 bytes", whole.substr(0, 100)},
        {"cut by a page", whole.substr(0, whole.size() - 4096)},
        {"bad header", badHeader},
        {"a folder", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = f.folder + "/" + c.name + ".presetsdb";
        // The entry inside gives the folder something to compare afterwards, since a folder has no
        // content that readFile could return.
        if (c.content.empty())
            std::filesystem::create_directories(path + "/inside");
        else
            ASSERT_TRUE(qxr_test::writeFile(path, c.content));
        // The fallback runs in a process of its own, whose output holds both the log line and the
        // text of the message box.
        const auto result =
            qxr_test::runProcess(QXR_TEST_BIN_DIR "/presetdb_probe", {"fallback", path}, {});
        EXPECT_NE(result.out.find("ERROR: Preset Database damaged at " + path + ", "),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("box Preset Database damaged | The preset database file is "
                                  "damaged and cannot be read. The file is left as it is."),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("empty database in memory"), std::string::npos);
        EXPECT_NE(result.out.find("path: " + path + ", error: "), std::string::npos);
        // Permissions are not the trouble with a damaged file, so that advice would mislead the
        // user.
        EXPECT_EQ(result.out.find("fix permission"), std::string::npos) << "not the advice";
        EXPECT_NE(result.out.find("memory 1"), std::string::npos);
        if (c.content.empty())
            EXPECT_EQ(qxr_test::folderEntries(path), std::vector<std::string>{"inside"});
        else
            EXPECT_EQ(qxr_test::readFile(path), c.content) << "the bad file is left alone";
    }
}

// A path the process cannot reach keeps the advice to fix the permissions.
TEST(PresetDatabase, AnUnreachablePathAsksToFixThePermission)
{
    DbFolder f;
    // A plain file stands where a folder is needed. Opening a path below it fails for root as
    // well, so the test does not depend on who runs it.
    ASSERT_TRUE(qxr_test::writeFile(f.folder + "/plainfile", "x"));
    const std::string path = f.folder + "/plainfile/x.presetsdb";
    const auto result =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/presetdb_probe", {"fallback", path}, {});
    EXPECT_NE(result.out.find("ERROR: Preset Database not accessable at " + path + ", "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(". Changes to presets might not be saved."), std::string::npos);
    EXPECT_NE(result.out.find("box Preset Database not accessable | Please fix permission, "
                              "then restart. path: " +
                              path + ", error: "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("memory 1"), std::string::npos);
}

TEST(PresetDatabase, AnUnwritableFolderFallsBackToMemory)
{
    DbFolder f;
    namespace fs = std::filesystem;
    // The outer folder is opened up so that the other user can reach the inner one at all. The
    // failure then comes from the inner folder alone.
    fs::permissions(f.dir.path(), fs::perms::all);
    // Read and enter are allowed but write is not, so the folder can be looked at while no file
    // can be made in it.
    fs::permissions(f.folder, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // Root is not held back by permission bits, so the probe does its work as an unprivileged
    // user.
    const auto result = qxr_test::runProcess(QXR_TEST_BIN_DIR "/presetdb_probe",
                                             {"--as-nobody", "fallback", f.db}, {});
    // Given back before the checks, so that the temporary folder can be cleaned up whatever they
    // find.
    fs::permissions(f.folder, fs::perms::owner_all);
    EXPECT_NE(result.out.find("memory 1"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("box Preset Database not accessable"), std::string::npos);
    EXPECT_FALSE(fs::exists(f.db));
}

TEST(PresetDatabase, SqliteLogCallbackInstallsEarlyAndIsSkippedLate)
{
    // SQLite accepts a log callback just before it is initialised, and that setting holds for the
    // whole process. Early and late therefore need a process each.
    const auto early =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/presetdb_probe", {"sqlite-log", "early"}, {});
    EXPECT_NE(early.out.find("sqlite log installed."), std::string::npos) << early.out;
    EXPECT_NE(early.out.find("sqlite log: (1) no such table: missingTable"), std::string::npos)
        << early.out;
    const auto late =
        qxr_test::runProcess(QXR_TEST_BIN_DIR "/presetdb_probe", {"sqlite-log", "late"}, {});
    // 21 is SQLITE_MISUSE, the answer to configuring the library after it has been initialised.
    // The query checked below shows that this does no harm to later work.
    EXPECT_NE(late.out.find("sqlite log install error: 21."), std::string::npos) << late.out;
    EXPECT_NE(late.out.find("still working 42"), std::string::npos) << late.out;
}

} // namespace
