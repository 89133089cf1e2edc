// Edits of folders and files over a real database and real folders: moving
// and removing folders (names with pattern characters included), deleting
// and rescanning presets with their marks, a soundset's batch of file
// changes, and that one thread's rollback never undoes another's edit.
#include "EditsFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <thread>

using qxr_test::LogCapture;
using qxr_test::NotedDelegate;
using qxr_test::writeFile;
namespace fs = boost::filesystem;

namespace
{

// Builds a small preset whose Meta block names the author. The Categories section appears when
// categories is not empty, so presetText("Ann") gives a file that names no category.
std::string presetText(const std::string& author, const std::string& categories = "")
{
    return "/*@Meta\nAuthor:\n'" + author + "'\n" +
           (categories.empty() ? "" : "Categories:\n'" + categories + "'\n") +
           "*/\n#AM=QuintarXR\n";
}

class FolderEdits : public qxr_test::EditsDatabase
{
protected:
    std::string paths() { return rows("SELECT DISTINCT path FROM presets ORDER BY path;"); }
};

TEST_F(FolderEdits, MovingAFolderMovesItsSubFoldersAndNothingBesideIt)
{
    preset(0, "a", "\\Local\\A\\B");
    preset(1, "b", "\\Local\\A\\B\\D");
    // BX begins with the text of B but is its sibling, so a plain prefix match on "\Local\A\B"
    // would wrongly carry it along.
    preset(2, "c", "\\Local\\A\\BX\\E");
    preset(3, "d", "\\Local\\A");
    // The change counter is read first because the whole move, two rows here, must count as one
    // change.
    const int64_t before = dbcc();
    impl.movePresetFolder("\\Local\\A\\B", "\\Local\\A\\C", false);
    EXPECT_EQ(dbcc(), before + 1);
    // As another process sees the file.
    EXPECT_EQ(qxr_test::rowsOf(f.db, "SELECT DISTINCT path FROM presets ORDER BY path"),
              "\\Local\\A;\\Local\\A\\BX\\E;\\Local\\A\\C;\\Local\\A\\C\\D;");
}

TEST_F(FolderEdits, FolderNamesWithPatternCharactersTouchOnlyThemselves)
{
    struct Case
    {
        const char* folder;
        const char* bystander;
    };
    // Each bystander is what a careless query would hit: A* , A? and [ab] match theirs as GLOB
    // patterns, 100% and a_b as LIKE patterns, and it's checks the quoting. The lone [ is a set
    // that is not closed, which as a pattern would not even match itself.
    const Case cases[] = {
        {"\\Local\\A*", "\\Local\\AB\\x"},   {"\\Local\\A?", "\\Local\\AB"},
        {"\\Local\\[ab]", "\\Local\\a"},     {"\\Local\\Bass [1]", "\\Local\\Bass 1"},
        {"\\Local\\it's", "\\Local\\it''s"}, {"\\Local\\100%", "\\Local\\1000"},
        {"\\Local\\a_b", "\\Local\\axb"},    {"\\Local\\[", "\\Local\\[x"},
    };
    ASSERT_TRUE(impl.rebuildFolderCache()) << "the removal deletes cache rows too";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        // The IDs 0 to 2 are used again in each round, so the rows of the round before have to go
        // first.
        sql("DELETE FROM presets; DELETE FROM tagMap;");
        preset(0, "in", c.folder);
        preset(1, "below", std::string(c.folder) + "\\Sub");
        preset(2, "beside", c.bystander);
        // The folder's own preset and the bystander carry the same tag, so a removal that went by
        // tag instead of by preset would show up in tagMap.
        tag(0, 40000);
        tag(2, 40000);
        impl.movePresetFolder(c.folder, "\\Local\\Moved", false);
        EXPECT_EQ(rows("SELECT name, path FROM presets ORDER BY presetID;"),
                  std::string("in|\\Local\\Moved;below|\\Local\\Moved\\Sub;beside|") + c.bystander +
                      ";");
        // Moving back puts the special name in the target as well, and gives the removal below the
        // same rows to find under that name.
        impl.movePresetFolder("\\Local\\Moved", c.folder, false);
        impl.removePresetFolder(c.folder);
        EXPECT_EQ(rows("SELECT name FROM presets;"), "beside;");
        EXPECT_EQ(rows("SELECT presetID FROM tagMap;"), "2;");
    }
}

TEST_F(FolderEdits, RemovingAFolderTakesItsPresetsTagsAndCacheRowsInOneGo)
{
    preset(0, "a", "\\Local\\A\\B");
    preset(1, "b", "\\Local\\A\\B\\D");
    preset(2, "c", "\\Local\\A\\BX");
    tag(0, 2);
    tag(1, 20001);
    // The preset beside the folder keeps this tag. It is the one tagMap row that may be left at
    // the end.
    tag(2, 3);
    // The cache is built from the folders on disk, so they are made to match the preset paths
    // before the rebuild.
    fs::create_directories(local + "/A/B/D");
    fs::create_directories(local + "/A/BX");
    ASSERT_TRUE(impl.rebuildFolderCache());
    ASSERT_EQ(number("SELECT COUNT(*) FROM dirCache;"), 7) << "root, 2 roots, A, B, D, BX";
    const int64_t before = dbcc();
    impl.removePresetFolder("\\Local\\A\\B");
    // Rows leave three tables, yet other users of the file see one change.
    EXPECT_EQ(dbcc(), before + 1);
    EXPECT_EQ(rows("SELECT presetID FROM presets;"), "2;");
    EXPECT_EQ(rows("SELECT presetID, tagID FROM tagMap;"), "2|3;");
    // BX lies three names deep, at level 3, where B was listed too before the removal.
    EXPECT_EQ(rows("SELECT dbPath FROM dirCache WHERE level=3;"), "\\Local\\A\\BX;");
    // The tree in memory must follow the table: Local holds A, and A holds just BX now.
    const auto* localEntry = impl.findCachedFolder(impl.browserFolderCache(), "Local");
    ASSERT_NE(localEntry, nullptr) << "the browser cache was re-read";
    ASSERT_EQ(localEntry->children.size(), 1u);
    ASSERT_EQ(localEntry->children[0]->children.size(), 1u);
    EXPECT_EQ(localEntry->children[0]->children[0]->dbPath, "\\Local\\A\\BX");
}

TEST_F(FolderEdits, AFailedRemovalRollsBackAndStillReReadsTheCache)
{
    preset(0, "a", "\\Local\\A");
    tag(0, 1);
    // The cache is deliberately not rebuilt in this test, which leaves the database without the
    // table that the removal needs.
    LogCapture log;
    // Without a dirCache table the third delete fails.
    impl.removePresetFolder("\\Local\\A");
    EXPECT_TRUE(log.contains("could not delete presets in dir '\\Local\\A', error: "))
        << log.text();
    // The preset and its tag were deleted before the failing step, so finding both again shows
    // that the three deletes share one transaction.
    EXPECT_EQ(rows("SELECT presetID FROM presets;"), "0;");
    EXPECT_EQ(tagsOf(0), "1;");
    EXPECT_TRUE(impl.folderCacheRestored());
    // SQLite reports a nonzero autocommit value when no transaction is active on the connection.
    EXPECT_NE(sqlite3_get_autocommit(impl.connection().get()), 0) << "no transaction left open";
}

TEST_F(FolderEdits, DeletingKeepsMarksOnlyWhenAskedAndARescanGetsThemBack)
{
    writeFile(local + "/Bass/Fat.qxp", presetText("Ann", "Bass: Synth Bass"));
    // The caller chooses the ID here. With nullopt the scan picks the ID itself, as other tests in
    // this file do.
    const std::optional<int64_t> id = impl.scanFileInRoot(local + "/Bass/Fat.qxp", 7);
    ASSERT_EQ(id, 7);
    impl.setFavouriteMark(7, 3);
    // 3 is the mark just set and 20001 comes from the category in the file. A rescan has to treat
    // the two differently.
    EXPECT_EQ(tagsOf(7), "3;20001;");

    std::vector<std::string> heard;
    NotedDelegate delegate(heard, "list");
    impl.addDelegate(&delegate);
    // Author and category both change, so stale values from the first scan could not pass
    // unnoticed.
    writeFile(local + "/Bass/Fat.qxp", presetText("Bo", "Bass: Sub Bass"));
    const int64_t before = dbcc();
    // The rescan deletes the row and scans the file again under the same ID. That is why the
    // counter rises by two, while the delegate hears a single pair of messages.
    impl.rescanPresetFile(7, local + "/Bass/Fat.qxp");
    EXPECT_EQ(rows("SELECT presetID, author FROM presets;"), "7|Bo;");
    EXPECT_EQ(tagsOf(7), "3;20002;") << "the mark stayed under the ID, the tags are new";
    EXPECT_EQ(heard, (std::vector<std::string>{"list presets", "list folders"}));
    EXPECT_EQ(dbcc(), before + 2) << "the deletion and the rescan";

    // With false the marks are deleted along with the preset, in contrast to the rescan above,
    // which left mark 3 in place.
    EXPECT_TRUE(impl.deletePreset(7, false));
    EXPECT_EQ(tagsOf(7), "") << "marks go too";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM presets;"), "0;");
    // The delegate is a local object and impl outlives it, so it must be taken off before the test
    // returns.
    impl.removeDelegate(&delegate);
}

TEST_F(FolderEdits, AFileWhoseRowCannotGoInGetsNoPresetID)
{
    writeFile(local + "/Taken.qxp", presetText("Ann"));
    // ID 7 is already held by another preset, so inserting Taken.qxp under 7 has to fail. The row
    // that was there first must stay untouched.
    preset(7, "Other", "\\Local");
    LogCapture log;
    EXPECT_EQ(impl.scanFileInRoot(local + "/Taken.qxp", 7), std::nullopt)
        << "a failed insert is no preset ID";
    EXPECT_TRUE(log.contains("could not be saved with error code")) << log.text();
    EXPECT_EQ(rows("SELECT presetID, name FROM presets;"), "7|Other;");
    EXPECT_NE(sqlite3_get_autocommit(impl.connection().get()), 0) << "no transaction left open";
}

TEST_F(FolderEdits, AResourceForkFileIsDeletedAndNotScannedAgain)
{
    // Names starting with "._" are the companion files macOS writes for resource forks. The
    // content is a valid preset on purpose, so that the name alone decides.
    writeFile(local + "/._Fork.qxp", presetText("Fork"));
    preset(4, "._Fork", "\\Local");
    tag(4, 40000);
    std::vector<std::string> heard;
    NotedDelegate delegate(heard, "list");
    impl.addDelegate(&delegate);
    impl.rescanPresetFile(4, local + "/._Fork.qxp");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM presets;"), "0;");
    EXPECT_EQ(tagsOf(4), "");
    // The rescan ends after the deletion, so the messages that a scanned file brings are not sent.
    EXPECT_TRUE(heard.empty());
    impl.removeDelegate(&delegate);
}

TEST_F(FolderEdits, FilesBelowNoRootAreNotIndexed)
{
    writeFile(f.dir.file("Elsewhere/x.qxp"), presetText("Ann"));
    // Localer starts with the letters of the root Local, but a root has to match as a whole folder
    // name.
    writeFile(f.dir.file("Localer/x.qxp"), presetText("Ann"));
    LogCapture log;
    EXPECT_EQ(impl.scanFileInRoot(f.dir.file("Elsewhere/x.qxp"), std::nullopt), std::nullopt);
    EXPECT_EQ(impl.scanFileInRoot(f.dir.file("Localer/x.qxp"), std::nullopt), std::nullopt)
        << "a root folder is no mere text prefix";
    EXPECT_TRUE(log.contains("lies in no root folder"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM presets;"), "0;");
}

TEST_F(FolderEdits, AddingAFolderScansEveryFileBelowItAndNotifiesPerFile)
{
    writeFile(user + "/Pack/a.qxp", presetText("A"));
    // The length 8 is given because the text contains zero bytes. Without it the string would end
    // after CcnK.
    writeFile(user + "/Pack/Deep/b.fxp", std::string("CcnK\0\0\0\x10", 8));
    writeFile(user + "/Pack/._c.qxp", presetText("C"));
    std::vector<std::string> heard;
    NotedDelegate delegate(heard, "list");
    impl.addDelegate(&delegate);
    impl.addPresetsInFolder(user + "/Pack");
    // The format follows the kind of file, 1 for the .qxp and 4 for the .fxp. The "._" file gets
    // no row although its text is a valid preset.
    EXPECT_EQ(rows("SELECT name, format, path FROM presets ORDER BY name;"),
              "a|1|\\User\\Pack;b|4|\\User\\Pack\\Deep;");
    EXPECT_EQ(heard.size(), 4u) << "two files, a pair each";
    impl.removeDelegate(&delegate);
    // A folder that does not exist is reported by an exception and not taken for an empty one.
    EXPECT_THROW(impl.addPresetsInFolder(user + "/Missing"), std::exception);
}

// A preset file deleted outside the product and then put back at the same
// path, by any of the ways a file comes in as new: the database keeps one
// row for it, under its old ID with its mark, and its values come from the
// file that is there now.
TEST_F(FolderEdits, AFileBackAtAKnownPathTakesOverItsRow)
{
    const std::string file = user + "/Bank/Pad.qxp";
    // Each way in is a call to a different method of impl, wrapped so that the loop can run the
    // same steps around it.
    struct Case
    {
        const char* way;
        std::function<void()> bringBack;
    };
    const Case cases[] = {
        {"installed again", [&] { impl.applyFileChanges({}, {file}, [](int32_t, int32_t) {}); }},
        {"copied back", [&] { impl.scanNewFile(user + "/Bank", "Pad", ".qxp"); }},
        {"saved again", [&] { EXPECT_EQ(impl.scanFileInRoot(file, std::nullopt), 1); }},
        {"its folder made again", [&] { impl.addPresetsInFolder(user + "/Bank"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.way);
        // With both tables empty the next scan hands out ID 1 again, which the expectations below
        // rely on.
        sql("DELETE FROM presets; DELETE FROM tagMap;");
        writeFile(file, presetText("Old", "Bass: Synth Bass"));
        ASSERT_EQ(impl.scanFileInRoot(file, std::nullopt), 1);
        impl.setFavouriteMark(1, 2);
        // The folder goes without the database being told, so the old row, its tag 20001 and its
        // mark 2 are all still there when the file returns.
        fs::remove_all(user + "/Bank");
        writeFile(file, presetText("New", "Bass: Bass 3"));
        c.bringBack();
        EXPECT_EQ(rows("SELECT presetID, name, author, path FROM presets;"),
                  "1|Pad|New|\\User\\Bank;");
        // Mark 2 survives, and 20001 gives way to 20003, which belongs to the new file's category.
        EXPECT_EQ(tagsOf(1), "2;20003;");
    }
}

// Names that differ only in case are two files here: a row passes to the
// other spelling only when its own file is gone (a rename in case).
TEST_F(FolderEdits, TwoSpellingsKeepTwoRowsAndARenameInCaseTakesOverTheRow)
{
    // This needs a file system that tells case apart. Elsewhere writing pad.qxp would overwrite
    // Pad.qxp.
    writeFile(user + "/Bank/Pad.qxp", presetText("Old"));
    ASSERT_EQ(impl.scanFileInRoot(user + "/Bank/Pad.qxp", std::nullopt), 1);
    impl.setFavouriteMark(1, 2);
    writeFile(user + "/Bank/pad.qxp", presetText("Other"));
    // Pad.qxp still exists, so its row may not be taken over and pad gets the next ID, 2.
    EXPECT_EQ(impl.scanNewFile(user + "/Bank", "pad", ".qxp"), 2);
    EXPECT_EQ(rows("SELECT presetID, name, author FROM presets ORDER BY presetID;"),
              "1|Pad|Old;2|pad|Other;");
    // The lookup by file compares the exact spelling too, or either path could lead to the wrong
    // row.
    EXPECT_EQ(impl.presetIDForFile(user + "/Bank/pad.qxp"), 2);
    EXPECT_EQ(impl.presetIDForFile(user + "/Bank/Pad.qxp"), 1);
    writeFile(user + "/Bank/pad.qxp", presetText("Edited"));
    impl.applyFileChanges({user + "/Bank/pad.qxp"}, {}, [](int32_t, int32_t) {});
    EXPECT_EQ(rows("SELECT presetID, name, author FROM presets ORDER BY presetID;"),
              "1|Pad|Old;2|pad|Edited;")
        << "the file replaced is read again into its own row";

    // Now the state after a rename in case is set up: one row spelled Pad, and on disk just
    // pad.qxp. The scan then gives row 1 the new spelling and reads the author from the file.
    sql("DELETE FROM presets WHERE presetID=2; DELETE FROM tagMap WHERE presetID=2;");
    fs::remove(user + "/Bank/Pad.qxp");
    EXPECT_EQ(impl.scanNewFile(user + "/Bank", "pad", ".qxp"), 1);
    EXPECT_EQ(rows("SELECT presetID, name, author FROM presets;"), "1|pad|Edited;");
    EXPECT_EQ(tagsOf(1), "2;") << "the mark stays with the renamed preset";
}

// Leaves the disk one step ahead of the database: known.qxp is indexed as Old with ID 1, tag 20001
// and mark 2, but now holds New. The other files have no rows.
class FileChanges : public qxr_test::EditsDatabase
{
protected:
    void SetUp() override
    {
        EditsDatabase::SetUp();
        writeFile(user + "/Bank/known.qxp", presetText("Old", "Bass: Synth Bass"));
        // A single file in an empty table gets the ID 1 (the largest ID,
        // none, counts as 0).
        ASSERT_EQ(impl.scanFileInRoot(user + "/Bank/known.qxp", std::nullopt), 1);
        impl.setFavouriteMark(1, 2);
        writeFile(user + "/Bank/known.qxp", presetText("New", "Bass: Bass 3"));
        writeFile(user + "/Bank/unknown.qxp", presetText("X"));
        for (const char* name : {"n1.qxp", "n2.fxp", "._n3.qxp"})
            writeFile(user + "/Bank/" + name, presetText("N"));
    }
    // The file without a row comes first, so a batch that counted it would shift the progress
    // numbers of the known one.
    std::vector<fs::path> changed{user + "/Bank/unknown.qxp", user + "/Bank/known.qxp"};
    std::vector<fs::path> added{user + "/Bank/n1.qxp", user + "/Bank/n2.fxp",
                                user + "/Bank/._n3.qxp"};
};

TEST_F(FileChanges, ABatchRescansKnownFilesUnderTheirIDsAndAddsTheNewOnes)
{
    std::vector<std::pair<int32_t, int32_t>> calls;
    impl.applyFileChanges(changed, added,
                          [&](int32_t total, int32_t index) { calls.emplace_back(total, index); });
    // The total is one known file plus three added ones. The "._" file counts towards it and gets
    // its call, although it is given no row.
    EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {4, 1}, {4, 2}, {4, 3}}))
        << "the unknown changed file is skipped without progress";
    // n2.fxp holds the same text as n1.qxp, but its author stays empty.
    EXPECT_EQ(rows("SELECT presetID, name, author FROM presets ORDER BY presetID;"),
              "1|known|New;2|n1|N;3|n2|;");
    EXPECT_EQ(tagsOf(1), "2;20003;") << "same ID, mark kept, tags read again";
    EXPECT_TRUE(impl.folderCacheMutex().try_lock()) << "released";
    // A successful try_lock owns the mutex, so the test has to give it back itself.
    impl.folderCacheMutex().unlock();

    calls.clear();
    impl.applyFileChanges({}, {},
                          [&](int32_t total, int32_t index) { calls.emplace_back(total, index); });
    // An empty batch makes no progress calls at all, not one with a total of 0.
    EXPECT_TRUE(calls.empty());
}

TEST_F(FileChanges, AFailureRollsTheWholeBatchBack)
{
    LogCapture log;
    impl.applyFileChanges(changed, added,
                          [](int32_t, int32_t index)
                          {
                              // At index 2 the known file and n1 have already been handled, so
                              // there is finished work to undo. The exception is caught inside
                              // applyFileChanges and reaches the log, not the test.
                              if (index == 2)
                                  throw std::runtime_error("disk gone");
                          });
    EXPECT_TRUE(log.contains("could not rescan presets, error: disk gone")) << log.text();
    // The author is Old again and n1 has no row, although both were written before the throw.
    EXPECT_EQ(rows("SELECT presetID, name, author FROM presets;"), "1|known|Old;");
    EXPECT_EQ(tagsOf(1), "2;20001;");
    EXPECT_TRUE(impl.folderCacheMutex().try_lock()) << "released after a failure too";
    impl.folderCacheMutex().unlock();
    EXPECT_NE(sqlite3_get_autocommit(impl.connection().get()), 0);
}

// A mark set on another thread while a soundset's batch is open waits for
// the batch; when the batch then rolls back, the mark survives.
TEST_F(FileChanges, ARollbackNeverUndoesAnotherThreadsEdit)
{
    std::atomic<bool> editStarted{false};
    // Declared out here because the callback starts this thread on the worker, while the test
    // thread joins it.
    std::thread edit;
    std::thread worker(
        [&]
        {
            impl.applyFileChanges(changed, added,
                                  [&](int32_t, int32_t index)
                                  {
                                      if (index != 0)
                                          return;
                                      edit = std::thread(
                                          [&]
                                          {
                                              // The flag is raised before the edit is tried, since
                                              // the edit itself may block until the batch has
                                              // ended. Waiting for the edit's end here would be a
                                              // deadlock.
                                              editStarted = true;
                                              impl.setFavouriteMark(1, 4);
                                          });
                                      while (!editStarted)
                                          std::this_thread::yield();
                                      // Give the edit every chance to run
                                      // into the open transaction.
                                      for (int i = 0; i < 2000; ++i)
                                          std::this_thread::yield();
                                      throw std::runtime_error("cancelled");
                                  });
        });
    // The worker is joined first because it is the one that assigns edit. After that the
    // assignment is visible here and edit can be joined.
    worker.join();
    edit.join();
    // Mark 4 has replaced mark 2, and 20001 shows that the new category of the batch was rolled
    // back.
    EXPECT_EQ(tagsOf(1), "4;20001;") << "the batch is undone, the mark is not";
    // A separate connection sees committed data alone, so this would fail if the mark were still
    // inside an open transaction.
    EXPECT_EQ(qxr_test::rowsOf(f.db, "SELECT tagID FROM tagMap WHERE tagID < 10000;"), "4;")
        << "and it is committed";
}

} // namespace
