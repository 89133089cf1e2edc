// Two processes sharing one database file: the creating open, the count of
// opens, the lock file that makes the second process a follower, and the
// follower's timer that follows the holder's scan status, and edits made
// while another process writes.
#include "DatabaseFixture.h"
#include "EditsFixture.h"

#include <gtest/gtest.h>

#include <optional>

#include <sqlite3.h>

#include <filesystem>

using AM_Presets::Database;
using qxr_test::DbFolder;
using qxr_test::globalsRow;
using qxr_test::ProbeChild;

namespace
{

// Keeps the lines that begin with the prefix, in the order they were printed, without their line
// feeds. For "state 5\nopen 1\nstate 4\n" and "state " it gives "state 5" and "state 4"; an empty
// text gives an empty list.
std::vector<std::string> linesOf(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // Without this a last line that has no line feed would leave end at npos, and end + 1
        // below would wrap to 0 and start the loop over.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Runs the same helper program as ProbeChild, but hands back its status and collected output in
// one go. A test that has to talk to the child while it runs uses ProbeChild instead.
qxr_test::ProcessResult probe(const std::vector<std::string>& args)
{
    return qxr_test::runProcess(QXR_TEST_BIN_DIR "/presetdb_probe", args, {});
}

TEST(DatabaseProcesses, CreationWithTheScanStubbedThenASecondOpenCounts)
{
    DbFolder f;
    const auto first = probe({"open", f.folder, "--no-scan"});
    ASSERT_EQ(first.status, 0) << first.out;
    // The stub leaves scan status 1 in the file, so the timer reports 4 and no ready state 6
    // follows.
    EXPECT_EQ(linesOf(first.out, "state "), (std::vector<std::string>{"state 5", "state 4"}))
        << "a scan that never ends looks like another process's scan: " << first.out;
    EXPECT_NE(first.out.find("open 1\nholder 1\n"), std::string::npos);
    // Version 8, one open, no counted change, scan status still 1, tagCreate 0. That leftover 1,
    // with no lock file beside it, is what the second open finds.
    EXPECT_EQ(globalsRow(f.db), "8|1|0|1|0");
    EXPECT_FALSE(std::filesystem::exists(f.lockFile())) << "gone with its holder";

    // Without --no-scan the real scan runs this time, so the states go on to 6 and the scan status
    // returns to 0.
    const auto second = probe({"open", f.folder});
    EXPECT_NE(second.out.find("ALERT! Recovering database from crash or misbehaving host..."),
              std::string::npos)
        << "the stubbed scan never finished: " << second.out;
    EXPECT_EQ(linesOf(second.out, "state "),
              (std::vector<std::string>{"state 5", "state 2", "state 6"}));
    const std::string row = globalsRow(f.db);
    // Cutting at the last bar leaves tagCreate out of the comparison.
    EXPECT_EQ(row.substr(0, row.rfind('|')), "8|2|1|0") << "count 2; the scan counted a change";
}

// The holder lives in an inner block, so that its destructor has run and released the lock before
// the checks at the end. The probes started inside the block are followers; the one after it
// becomes the holder.
TEST(DatabaseProcesses, WhileOneProcessHoldsTheLockAnotherFollows)
{
    DbFolder f;
    {
        Database holder(f.db);
        auto& impl = holder.impl();
        // Has to be set before the open, which can already start the scan thread.
        impl.setScanProcedure(qxr_test::skipScan);
        ASSERT_TRUE(qxr_test::openDb(impl, f));
        ASSERT_TRUE(std::filesystem::exists(f.lockFile()));
        const auto follower = probe({"open", f.folder});
        EXPECT_NE(follower.out.find("open 0\nholder 0\n"), std::string::npos) << follower.out;
        EXPECT_EQ(linesOf(follower.out, "state "), (std::vector<std::string>{"state 5", "state 4"}))
            << "5 while the holder fills the new database; the tick follows scan status 1";
        // The stub's thread is joined first; the scan status is then set to 0 by hand, because the
        // stub never ends the scan in the database.
        qxr_test::finishScan(impl);
        AM_Sqlite::execute(impl.connection(), "UPDATE main.globals SET scan=0;");
        const auto later = probe({"open", f.folder});
        EXPECT_EQ(linesOf(later.out, "state "), (std::vector<std::string>{"state 5", "state 6"}))
            << later.out;
        // The holder's open and the two probes make 3. The change count stays 0 because no real
        // scan ran.
        EXPECT_EQ(globalsRow(f.db).substr(0, 6), "8|3|0|") << "followers count their opens";
    }
    EXPECT_FALSE(std::filesystem::exists(f.lockFile()));
    const auto now = probe({"open", f.folder});
    EXPECT_NE(now.out.find("holder 1"), std::string::npos) << now.out;
}

// The holder is a child process and the follower is this one, so the test decides when each tick
// happens and can compare the delegate's states after it.
TEST(DatabaseProcesses, AFollowersTimerPublishesReadyWhenTheHoldersScanEnds)
{
    DbFolder f;
    ProbeChild holder({"hold", f.folder, "--no-scan"});
    ASSERT_TRUE(holder.readUntil("ready"));
    EXPECT_TRUE(std::filesystem::exists(f.lockFile()));

    Database follower(f.db);
    auto& impl = follower.impl();
    qxr_test::RecordingDelegate delegate;
    // Added before the open so that the state sent during the open is recorded too.
    impl.addDelegate(&delegate);
    EXPECT_FALSE(qxr_test::openDb(impl, f));
    EXPECT_FALSE(impl.holdsLock());
    EXPECT_EQ(impl.state(), AM_Presets::Refreshing);
    impl.timerCallback();
    EXPECT_EQ(delegate.states, (std::vector<int32_t>{5, 4}));

    holder.writeLine("finish");
    // The answer has to arrive before the next tick; otherwise the timer could read the scan
    // status before the holder has changed it.
    ASSERT_TRUE(holder.readUntil("ok"));
    impl.timerCallback();
    EXPECT_EQ(delegate.states, (std::vector<int32_t>{5, 4, 6}));
    EXPECT_FALSE(impl.isScanning()) << "a follower never scans";

    holder.writeLine("quit");
    // "quit" only asks the child to end. The lock file can be checked once wait has collected the
    // exit status.
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(f.lockFile())) << "the holder exited";
    AM_FileLock retry(f.lockFile());
    EXPECT_TRUE(retry.lock()) << "the follower's next check can take it";
    // The delegate is declared after the follower and so is destroyed before it; it is taken off
    // the list while both still exist.
    impl.removeDelegate(&delegate);
}

TEST(DatabaseProcesses, AHolderKilledWhileScanningLeavesTheScanToTheFollower)
{
    DbFolder f;
    const std::string local = f.dir.file("Local");
    std::filesystem::create_directories(local);
    qxr_test::writeFile(local + "/Pad.qxp", "#AM=QuintarXR\n");
    ProbeChild holder({"hold", f.folder, "--no-scan"});
    ASSERT_TRUE(holder.readUntil("ready")) << "a new database, its scan never ends";

    Database follower(f.db);
    auto& impl = follower.impl();
    follower.addRootFolder("\\Local", local);
    qxr_test::RecordingDelegate delegate;
    impl.addDelegate(&delegate);
    EXPECT_FALSE(qxr_test::openDb(impl, f));
    impl.timerCallback();
    EXPECT_FALSE(impl.resumeAbandonedScan(false, false)) << "the holder lives and scans";

    // Returns only after the child has been waited for, so the process is really gone when the
    // lock is tried.
    holder.killNow();
    EXPECT_TRUE(std::filesystem::exists(f.lockFile())) << "left behind by the killed holder";
    // The lock file still exists here, so its presence alone does not mean that the lock is held.
    ASSERT_TRUE(impl.holdOrTakeLock());
    // Taking the lock does not change the published state; that happens when the scan is resumed,
    // which adds the 2 and then the 6 below.
    EXPECT_EQ(impl.state(), AM_Presets::OtherInstanceScanning);
    EXPECT_TRUE(impl.resumeAbandonedScan(false, false));
    qxr_test::finishScan(impl);
    EXPECT_EQ(delegate.states, (std::vector<int32_t>{5, 4, 2, 6}));
    EXPECT_EQ(impl.scanState(), AM_Presets::kScanIdle);
    EXPECT_TRUE(impl.presetIDForFile(local + "/Pad.qxp"));
    EXPECT_FALSE(impl.resumeAbandonedScan(false, false)) << "nothing left to resume";
    impl.removeDelegate(&delegate);
}

// A process that opens the library while this one is still writing a new
// tags database (its favourites group without its marks yet) reads the
// complete model once the writing is done: at its next timer tick, or when
// a mark is set. A mark inside a transaction cannot read the model again,
// so there only the tick brings the marks.
TEST(DatabaseProcesses, AProcessThatOpenedWhileTheTagsWereWrittenMarksOnceTheyAreComplete)
{
    struct Case
    {
        const char* name;
        bool tickFirst;
        bool inTransaction;
    };
    for (const Case& c : {Case{"a mark alone", false, false},
                          Case{"a tick, then a mark in a transaction", true, true}})
    {
        SCOPED_TRACE(c.name);
        DbFolder f;
        {
            // Leaves the tags database half written: the Favourites group is there, its marks are
            // not. The block ends before the child starts, so the child opens exactly this
            // content.
            const auto tags = AM_Sqlite::openDatabase(f.tags + "db");
            AM_Tags::createTagTables(tags, "QuintarXR_Presets");
            AM_Tags::insertTagGroup(tags, 0, "Favourites", AM_Tags::TagGroup::kModeFavourites,
                                    std::nullopt, "");
        }
        ProbeChild other({"hold", f.folder, "--no-scan"});
        ASSERT_TRUE(other.readUntil("ready"));
        // Runs after "ready", so the child has already opened with the incomplete tags.
        qxr_test::writeTagsDatabase(f.tags + "db");

        other.writeLine("sql INSERT INTO presets VALUES(4, 'Pad', 1, 'Local', 0, '', '', '', '');");
        ASSERT_EQ(other.readLine(), "ok");
        if (c.tickFirst)
        {
            // The tick comes before BEGIN, because the model cannot be read again once the
            // transaction is open.
            other.writeLine("tick");
            ASSERT_TRUE(other.readUntil("ticked"));
        }
        if (c.inTransaction)
        {
            other.writeLine("sql BEGIN IMMEDIATE;");
            ASSERT_EQ(other.readLine(), "ok");
        }
        other.writeLine("mark 4 3");
        ASSERT_TRUE(other.readUntil("ok"));
        if (c.inTransaction)
        {
            // rowsOf opens its own connection below, which sees the mark only after the commit.
            other.writeLine("sql COMMIT;");
            ASSERT_EQ(other.readLine(), "ok");
        }
        EXPECT_EQ(qxr_test::rowsOf(f.db, "SELECT presetID, tagID FROM tagMap;"), "4|3;")
            << "the mark was dropped";
        other.writeLine("quit");
        EXPECT_EQ(other.wait(), 0);
    }
}

// The holder's database with a second process on the same file that can
// hold a write transaction open. When this process then has to wait for the
// file, its busy handler lets the other process commit first, so the two
// writes interleave the same way every time.
class WritesOfTwoProcesses : public qxr_test::EditsDatabase
{
protected:
    // The base class opens the library and finishes its stubbed scan first, which makes this
    // process the holder and the child a follower. The two SQLite hooks come last, so they do not
    // act on the statements of the set-up.
    void SetUp() override
    {
        EditsDatabase::SetUp();
        // Started once the library is made: a process that opened it while
        // its tags were still being written would read a tag model without
        // the favourite marks.
        other.emplace(std::vector<std::string>{"hold", f.folder, "--no-scan"});
        ASSERT_TRUE(other->readUntil("ready"));
        sqlite3_busy_handler(impl.connection().get(), &WritesOfTwoProcesses::letOtherCommit, this);
        sqlite3_trace_v2(impl.connection().get(), SQLITE_TRACE_STMT,
                         &WritesOfTwoProcesses::onStatement, this);
    }
    void TearDown() override
    {
        // The hooks carry a pointer to this object, and the database is a base class member that
        // outlives the members declared here. Both are therefore removed before the child ends;
        // setting a busy timeout replaces the busy handler, since a connection has only one.
        sqlite3_trace_v2(impl.connection().get(), 0, nullptr, nullptr);
        AM_Sqlite::setBusyTimeout(impl.connection(), AM_Sqlite::kBusyTimeoutMs);
        if (!other)
            return;
        other->writeLine("quit");
        EXPECT_EQ(other->wait(), 0);
    }
    // Runs statements in the other process; its answer.
    std::string otherSql(const std::string& text)
    {
        // Blocks until the child has answered, so the statements have run there when this returns.
        // The text must be a single line, because the child reads one command per line.
        other->writeLine("sql " + text);
        return other->readLine();
    }
    // SQLite calls this when the file is locked, with the number of earlier calls for the same
    // wait. Returning 1 makes it try again, 0 makes the statement fail as busy. Example: with
    // otherWriting set, attempt 0 commits the other process's transaction and returns 1, and the
    // retry then finds the file free. With otherWriting clear, the wait ends at once, as if it had
    // timed out.
    static int letOtherCommit(void* context, int attempt)
    {
        auto& self = *static_cast<WritesOfTwoProcesses*>(context);
        if (attempt > 0 || !self.otherWriting)
            return 0;
        self.otherWriting = false;
        self.commitAnswer = self.otherSql("COMMIT;");
        return 1;
    }

    // Runs writeAfterCommit in the other process at the first statement
    // that follows a commit of this process (after committed was cleared).
    static int onStatement(unsigned, void* context, void* statement, void*)
    {
        auto& self = *static_cast<WritesOfTwoProcesses*>(context);
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        const std::string_view sql = text ? text : "";
        // The trace reports a statement as it starts, so the commit itself is not done yet here.
        // Only the next statement triggers the other process's write, which then falls between two
        // transactions of this process.
        if (sql.rfind("END", 0) == 0 || sql.rfind("COMMIT", 0) == 0)
            self.committed = true;
        else if (self.committed && !self.writeAfterCommit.empty())
        {
            // Cleared after sending, so the other process is asked only once.
            self.afterCommitAnswer = self.otherSql(self.writeAfterCommit);
            self.writeAfterCommit.clear();
        }
        return 0;
    }

    // Optional because the child can start only in SetUp, after the base class has made the
    // library.
    std::optional<ProbeChild> other;
    // Set by a test once the other process has a transaction open; letOtherCommit clears it. A
    // commitAnswer of "ok" afterwards proves that this process really had to wait.
    bool otherWriting = false;
    std::string commitAnswer;
    bool committed = false;
    std::string writeAfterCommit;
    std::string afterCommitAnswer;
};

TEST_F(WritesOfTwoProcesses, ASavedPresetGetsAnIDTheOtherProcessDidNotTakeMeanwhile)
{
    preset(4, "Old", "\\Local");
    // Takes ID 5 in a transaction that is still open. This process sees 4 as the highest ID until
    // that commit, so a number chosen before the wait would be 5 as well.
    ASSERT_EQ(otherSql("BEGIN IMMEDIATE; INSERT INTO presets VALUES((SELECT MAX(presetID) + 1 "
                       "FROM presets), 'Theirs', 1, '\\Local', 0, '', '', '', '');"),
              "ok");
    otherWriting = true;
    qxr_test::writeFile(local + "/Mine.qxp", "#AM=QuintarXR\n");
    const auto id = impl.scanFileInRoot(local + "/Mine.qxp", std::nullopt);
    EXPECT_EQ(commitAnswer, "ok");
    ASSERT_TRUE(id) << "the save found its preset ID taken";
    // The new row is expected last in ID order, so its ID must be above 5.
    EXPECT_EQ(rows("SELECT presetID, name FROM presets ORDER BY presetID;"),
              "4|Old;5|Theirs;" + std::to_string(*id) + "|Mine;");
}

TEST_F(WritesOfTwoProcesses, ABatchOfChangedFilesWaitsForTheOtherProcessInsteadOfFailing)
{
    qxr_test::writeFile(local + "/Known.qxp", "/*@Meta\nAuthor:\n'New'\n*/\n#AM=QuintarXR\n");
    preset(4, "Known", "\\Local");
    // The other process changes the very row that the batch is about to update, and holds the
    // write lock until letOtherCommit runs.
    ASSERT_EQ(otherSql("BEGIN IMMEDIATE; UPDATE presets SET desc='theirs' WHERE presetID=4;"),
              "ok");
    otherWriting = true;
    impl.applyFileChanges({local + "/Known.qxp"}, {}, [](int32_t, int32_t) {});
    EXPECT_EQ(commitAnswer, "ok");
    EXPECT_EQ(rows("SELECT presetID, name, author FROM presets;"), "4|Known|New;")
        << "the file was read again after the other process's write";
}

TEST_F(WritesOfTwoProcesses, ANewFolderEntersTheFolderCacheAfterTheOtherProcessWrote)
{
    // Brings the cache up to date first, so that Strings is the new folder for the second rebuild.
    ASSERT_TRUE(impl.rebuildFolderCache());
    std::filesystem::create_directories(local + "/Strings");
    // Changes no value; it is there to hold the write lock.
    ASSERT_EQ(otherSql("BEGIN IMMEDIATE; UPDATE globals SET lastUp = lastUp;"), "ok");
    otherWriting = true;
    EXPECT_TRUE(impl.rebuildFolderCache());
    EXPECT_EQ(commitAnswer, "ok");
    EXPECT_EQ(rows("SELECT dbPath FROM dirCache WHERE dbPath LIKE '%Strings';"),
              "\\Local\\Strings;");
    // The cache in memory is checked as well as the table, and must still find the root after the
    // wait.
    EXPECT_NE(impl.findCachedFolder(impl.browserFolderCache(), "Local"), nullptr);
}

TEST_F(WritesOfTwoProcesses, MarkingAPresetTheOtherProcessMarksMeanwhileLeavesOneMark)
{
    preset(4, "Pad", "\\Local");
    // This mark is not yet visible to this process. Had the old marks been looked up before the
    // wait and not again, the result would be "1;2;".
    ASSERT_EQ(otherSql("BEGIN IMMEDIATE; INSERT INTO tagMap VALUES(4, 1);"), "ok");
    otherWriting = true;
    impl.setFavouriteMark(4, 2);
    EXPECT_EQ(commitAnswer, "ok");
    EXPECT_EQ(tagsOf(4), "2;") << "the later mark replaced the other process's one";
}

TEST_F(WritesOfTwoProcesses, SavingOverAPresetKeepsItsRowWhenTheOtherProcessWritesMeanwhile)
{
    qxr_test::writeFile(local + "/Fat.qxp", "/*@Meta\nAuthor:\n'Ann'\n*/\n#AM=QuintarXR\n");
    ASSERT_EQ(impl.scanFileInRoot(local + "/Fat.qxp", 7), 7);
    impl.setFavouriteMark(7, 3);
    qxr_test::writeFile(local + "/Fat.qxp", "/*@Meta\nAuthor:\n'Bo'\n*/\n#AM=QuintarXR\n");

    // The other process starts a write as soon as this one has committed
    // once, and keeps it longer than this process waits.
    committed = false;
    // otherWriting stays false here, so letOtherCommit gives up at once and a write by this
    // process that meets the lock fails.
    writeAfterCommit = "BEGIN IMMEDIATE; UPDATE globals SET lastUp = lastUp;";
    impl.rescanPresetFile(7, local + "/Fat.qxp");
    // Empty would mean that no statement followed a commit, and the case was not exercised.
    EXPECT_FALSE(afterCommitAnswer.empty()) << "the other process was asked to write";
    // Ends the other process's transaction, if it got one, before the rows are read.
    otherSql("ROLLBACK;");
    const std::string row = rows("SELECT presetID, author FROM presets;");
    // Either outcome is accepted: the new content was saved, or the old row stayed as it was.
    // Losing ID 7 is not.
    EXPECT_TRUE(row == "7|Bo;" || row == "7|Ann;") << "the preset saved over is gone: " << row;
    // Tags come in ID order and the marks have the lowest IDs, so the mark is first; tags after it
    // are not compared.
    EXPECT_EQ(tagsOf(7).substr(0, 2), "3;") << "with its mark";
}

TEST_F(WritesOfTwoProcesses, AMarkSetInTheOtherProcessWhileThisOneScansIsKept)
{
    qxr_test::writeFile(local + "/Pad.qxp", "#AM=QuintarXR\n");
    qxr_test::writeFile(local + "/Keys.qxp", "#AM=QuintarXR\n");
    const auto pad = impl.scanFileInRoot(local + "/Pad.qxp", std::nullopt);
    const auto keys = impl.scanFileInRoot(local + "/Keys.qxp", std::nullopt);
    ASSERT_TRUE(pad && keys);
    impl.setFavouriteMark(*keys, 1);
    // The stubbed scan of SetUp left its status behind. It is cleared and picked up by a tick, so
    // that startScan begins from an idle library.
    sql("UPDATE globals SET scan=0;");
    impl.timerCallback();

    // The rescan has noted the marks and walks the folders when the other
    // process marks one preset and unmarks the other.
    impl.setScanProcedure(
        [&](AM_Presets::Database::Impl& scanning, int32_t mode, bool profile, bool slow, bool inc)
        {
            // This runs on the scan thread and uses the child's pipes, which the test's own thread
            // leaves alone until finishScan has joined it. Both answers are awaited, so the marks
            // are in the file before the real scan goes on.
            other->writeLine("mark " + std::to_string(*pad) + " 2");
            other->readUntil("ok");
            other->writeLine("mark " + std::to_string(*keys) + " -1");
            other->readUntil("ok");
            return scanning.scanLibrary(mode, profile, slow, inc);
        });
    ASSERT_TRUE(impl.startScan(false, false, false));
    qxr_test::finishScan(impl);
    EXPECT_EQ(impl.scanState(), AM_Presets::kScanIdle);
    // Tag IDs below 10000 leave just the favourite marks. Keys had mark 1 before the scan and must
    // not get it back; Pad had none and must keep its 2.
    EXPECT_EQ(rows("SELECT p.name, m.tagID FROM presets p JOIN tagMap m USING(presetID) WHERE "
                   "m.tagID < 10000;"),
              "Pad|2;")
        << "the marks as the other process left them";
}

} // namespace
