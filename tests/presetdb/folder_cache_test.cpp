// The folder cache over a real database and real folders: the table's rows
// and their order, loading with missing levels, a malformed table, the
// rebuild from the disk, and a failed save that must leave no transaction
// or lock behind.
#include "EditsFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <future>
#include <thread>

using AM_Presets::Database;
using AM_Presets::FolderCacheEntry;
using qxr_test::LogCapture;
namespace fs = boost::filesystem;

namespace
{

// The entries are held by unique_ptr, so the returned pointer stays good when more children are
// added to the same parent: the vector moves the pointers, not the entries. The canonical path is
// made up, so that a test can see whether it survives storing.
FolderCacheEntry* addChild(FolderCacheEntry& parent, const std::string& fsPath,
                           const std::string& dbPath)
{
    parent.children.push_back(std::make_unique<FolderCacheEntry>());
    FolderCacheEntry& child = *parent.children.back();
    child.path = fsPath;
    child.dbPath = dbPath;
    child.canonicalPath = fsPath + "/real";
    return &child;
}

// "level:fsPath|dbPath" of every entry in pre-order, canonical paths marked.
void describe(const FolderCacheEntry& entry, int level, std::string& out)
{
    out += std::to_string(level) + ":" + entry.path.string() + "|" + entry.dbPath +
           (entry.canonicalPath.empty() ? "" : "+") + ";";
    for (const auto& child : entry.children)
        describe(*child, level + 1, out);
}

std::string describe(const FolderCacheEntry& root)
{
    std::string out;
    describe(root, 0, out);
    return out;
}

class FolderCache : public qxr_test::EditsDatabase
{
};

TEST_F(FolderCache, ATreeIsStoredInPreOrderAndComesBackWithoutCanonicalPaths)
{
    // Three levels below the root, a step back from level 3 to level 2, and a quote in a folder
    // name that would break SQL put together without escaping.
    FolderCacheEntry root;
    FolderCacheEntry* a = addChild(root, "/p/Local", "\\Local");
    addChild(*addChild(*a, "/p/Local/B", "\\Local\\B"), "/p/Local/B/C", "\\Local\\B\\C");
    addChild(*a, "/p/Local/it's", "\\Local\\it's");
    addChild(root, "/p/User", "\\User");
    impl.saveFolderCache(root, impl.connection(), false);
    // sqlite_master keeps the text of the statement, so this comparison also covers the spacing.
    EXPECT_EQ(rows("SELECT sql FROM sqlite_master WHERE name='dirCache';"),
              "CREATE TABLE dirCache(level INTEGER NOT NULL,fsPath TEXT NOT NULL,dbPath TEXT "
              "NOT NULL);");
    // The parent of a row is not stored. It follows from level and order: a row belongs to the
    // nearest row above it that is one level up. After B/C at level 3, "it's" at level 2 is
    // therefore a child of Local again. The rows must be written and read in this order.
    EXPECT_EQ(rows("SELECT level, fsPath, dbPath FROM dirCache;"),
              "0|\\|\\;1|/p/Local|\\Local;2|/p/Local/B|\\Local\\B;3|/p/Local/B/C|\\Local\\B\\C;"
              "2|/p/Local/it's|\\Local\\it's;1|/p/User|\\User;");

    FolderCacheEntry loaded;
    EXPECT_TRUE(Database::Impl::loadFolderCache(loaded, impl.connection(), false));
    EXPECT_EQ(describe(loaded), "0:\\|\\+;1:/p/Local|\\Local;2:/p/Local/B|\\Local\\B;"
                                "3:/p/Local/B/C|\\Local\\B\\C;2:/p/Local/it's|\\Local\\it's;"
                                "1:/p/User|\\User;")
        << "the root keeps its own paths; loaded entries have no canonical path";

    // A new entry already has "\" for both its paths, so saving it leaves the root row alone in
    // the table.
    impl.saveFolderCache(FolderCacheEntry(), impl.connection(), false);
    EXPECT_EQ(rows("SELECT level, fsPath, dbPath FROM dirCache;"), "0|\\|\\;") << "rewritten";
}

TEST_F(FolderCache, RowsThatJumpLevelsAreAttachedOneLevelDown)
{
    sql("CREATE TABLE main.dirCache(level INTEGER NOT NULL,fsPath TEXT NOT NULL,dbPath TEXT NOT "
        "NULL);");
    // Traced: b at level 3 follows a at level 1 and becomes level 2; c at level 2 goes below a as
    // well; d at level 5 follows c and becomes level 3. The second row of level 0, x, is dropped,
    // and f goes below e, the last entry of level 1.
    sql("INSERT INTO dirCache VALUES(0,'\\','\\'),(1,'a','A'),(3,'b','B'),(2,'c','C'),"
        "(5,'d','D'),(1,'e','E'),(0,'x','X'),(2,'f','F');");
    FolderCacheEntry loaded;
    EXPECT_TRUE(Database::Impl::loadFolderCache(loaded, impl.connection(), false));
    EXPECT_EQ(describe(loaded), "0:\\|\\+;1:a|A;2:b|B;2:c|C;3:d|D;1:e|E;2:f|F;");
}

TEST_F(FolderCache, TheCheckAcceptsAnEmptyOrProperTableAndEmptiesAnyOther)
{
    EXPECT_FALSE(impl.checkFolderCache(false)) << "no table";
    sql("CREATE TABLE main.dirCache(level INTEGER NOT NULL,fsPath TEXT NOT NULL,dbPath TEXT NOT "
        "NULL);");
    // An empty table counts as restored: the cache is empty, but it is not in error.
    EXPECT_TRUE(impl.checkFolderCache(false));
    EXPECT_TRUE(impl.browserFolderCache().children.empty());
    EXPECT_TRUE(impl.folderCacheRestored());

    sql("INSERT INTO dirCache VALUES(0,'\\','\\'),(1,'/p/Local','\\Local');");
    EXPECT_TRUE(impl.checkFolderCache(false));
    ASSERT_EQ(impl.browserFolderCache().children.size(), 1u);

    // The first row must be a root whose path is exactly one backslash. SQL has no backslash
    // escapes, so the second case really holds two of them, and the last one has a blank after it.
    for (const char* root : {"/", "\\\\", "", "\\ "})
    {
        SCOPED_TRACE(root);
        sql("DELETE FROM dirCache;");
        sql(std::string("INSERT INTO dirCache VALUES(0,'") + root + "','\\'),(1,'a','A');");
        // Refusing also empties the table, so the child row after the bad root is gone too.
        EXPECT_FALSE(impl.checkFolderCache(false));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM dirCache;"), "0;");
    }
}

TEST_F(FolderCache, ARebuildWalksFoldersOnlyAndFeedsBothCaches)
{
    qxr_test::writeFile(local + "/Bass/Deep/x.qxp", "/*@Meta\nAuthor:\n'A'\n*/\n");
    qxr_test::writeFile(local + "/Lead/y.qxp", "/*@Meta\nAuthor:\n'A'\n*/\n");
    fs::create_directories(user + "/Mine");
    // The link sorts after Bass, so its target has been walked under its own name by the time the
    // link is reached. Its canonical path is then known, and that keeps it out.
    fs::create_directory_symlink(local + "/Bass", local + "/Zlink");
    const int64_t before = dbcc();
    EXPECT_TRUE(impl.rebuildFolderCache());
    // The rebuild writes seven rows but counts as one change.
    EXPECT_EQ(dbcc(), before + 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM presets;"), "0;") << "no file is parsed";
    EXPECT_EQ(rows("SELECT level, dbPath FROM dirCache;"),
              "0|\\;1|\\Local;2|\\Local\\Bass;3|\\Local\\Bass\\Deep;2|\\Local\\Lead;1|\\User;"
              "2|\\User\\Mine;")
        << "by name, the link to a folder already walked left out";
    EXPECT_TRUE(impl.scanCacheIsComplete());
    EXPECT_TRUE(impl.folderCacheRestored());

    const FolderCacheEntry& browser = impl.browserFolderCache();
    // The search takes one folder name and looks at the children of the given entry. The checks
    // below show that it does not go deeper and does not accept the beginning of a name.
    const FolderCacheEntry* localEntry = Database::Impl::findCachedFolder(browser, "Local");
    ASSERT_NE(localEntry, nullptr);
    EXPECT_EQ(localEntry->path.string(), local);
    EXPECT_NE(Database::Impl::findCachedFolder(*localEntry, "Lead"), nullptr);
    EXPECT_EQ(Database::Impl::findCachedFolder(browser, "Lead"), nullptr) << "direct children";
    EXPECT_EQ(Database::Impl::findCachedFolder(browser, "Loc"), nullptr);

    EXPECT_TRUE(impl.isCachedFolder(local + "/Bass/Deep"));
    EXPECT_FALSE(impl.isCachedFolder(local + "/Zlink"));
    // The scan cache comes from the walk and keeps canonical paths, which is how a link to a known
    // folder is found. The browser cache is read back from the table, which has no column for
    // them.
    EXPECT_TRUE(Database::Impl::containsCanonicalPath(impl.scanFolderCache(),
                                                      fs::canonical(local + "/Bass")));
    EXPECT_FALSE(Database::Impl::containsCanonicalPath(browser, fs::canonical(local + "/Bass")))
        << "the table keeps no canonical paths";
}

TEST_F(FolderCache, ARestoreReloadsBothCachesFromTheTable)
{
    fs::create_directories(local + "/A");
    ASSERT_TRUE(impl.rebuildFolderCache());
    // Added at the end with level 1, this row becomes a third child of the root beside Local and
    // User. It is not on the disk, so it can reach the caches from the table alone.
    sql("INSERT INTO dirCache VALUES(1,'/elsewhere','\\Other');");
    impl.restoreFolderCache();
    EXPECT_EQ(impl.browserFolderCache().children.size(), 3u);
    EXPECT_EQ(impl.scanFolderCache().children.size(), 3u);
    EXPECT_TRUE(impl.isCachedFolder("/elsewhere"));
    // The walk had filled in this path. That it is empty now shows that the scan cache was
    // replaced and not added to.
    EXPECT_TRUE(impl.scanFolderCache().children[0]->canonicalPath.empty());
}

TEST_F(FolderCache, WhileTheScanHoldsTheCachesTheBrowserCacheAnswers)
{
    fs::create_directories(local + "/A");
    ASSERT_TRUE(impl.rebuildFolderCache());
    // Makes the two caches differ: this folder gets into the browser cache and not into the scan
    // cache, so the answers below tell which one was asked.
    sql("INSERT INTO dirCache VALUES(1,'/browser/only','\\Other');");
    ASSERT_TRUE(impl.checkFolderCache(false)) << "the browser cache alone is re-read";
    EXPECT_FALSE(impl.isCachedFolder("/browser/only"));
    EXPECT_TRUE(impl.isCachedFolder(local + "/A"));

    // A thread that holds the mutex, as a running scan does.
    std::promise<void> held, release;
    // The thread reports through held once it has the mutex, and keeps it until release is set.
    // Asking before held is set could find the mutex still free.
    std::thread scan(
        [&]
        {
            std::lock_guard<AM_STD::Mutex> hold(impl.folderCacheMutex());
            held.set_value();
            release.get_future().wait();
        });
    held.get_future().wait();
    // Waiting for the mutex would hang here, as release is set further down. These checks are
    // EXPECTs because an ASSERT would return before the join, and destroying a std::thread that
    // was not joined ends the program.
    EXPECT_TRUE(impl.isCachedFolder("/browser/only"));
    EXPECT_TRUE(impl.isCachedFolder(local + "/A"));
    release.set_value();
    scan.join();
    EXPECT_FALSE(impl.isCachedFolder("/browser/only"));
}

TEST_F(FolderCache, AFailedSaveLeavesNeitherATransactionNorALockBehind)
{
    fs::create_directories(local + "/A");
    // A view of that name: the table test says no table, and creating one
    // fails after the transaction began.
    sql("CREATE VIEW dirCache AS SELECT 1;");
    LogCapture log;
    EXPECT_FALSE(impl.rebuildFolderCache());
    EXPECT_TRUE(log.contains("sqlite error:")) << log.text();
    // A value other than 0 means autocommit is on, so the failed save has rolled its transaction
    // back.
    EXPECT_NE(sqlite3_get_autocommit(impl.connection().get()), 0) << "no transaction open";
    ASSERT_TRUE(impl.folderCacheMutex().try_lock()) << "the mutex was released";
    // try_lock has taken the mutex, so it must be given back before the calls that follow.
    impl.folderCacheMutex().unlock();
    impl.setPresetPath(0, "\\x");
    impl.renameBankOrAuthor(7, "a", "b");
    // The file is queried by its path, not through the connection of impl. Writes caught in a
    // transaction left open would be missing from this count.
    EXPECT_EQ(qxr_test::queryInt(f.db, "SELECT dbcc FROM globals;"), dbcc())
        << "later writes commit at once";
    // Called directly, the save passes the exception on, while rebuildFolderCache reports the same
    // failure as false. The transaction must be closed in both cases.
    EXPECT_THROW(impl.saveFolderCache(FolderCacheEntry(), impl.connection(), false),
                 AM_Sqlite::sqlite_exception);
    EXPECT_NE(sqlite3_get_autocommit(impl.connection().get()), 0);
}

// Opens the library of the root folder `local` without scanning it.
void openWithoutAScan(Database& db, const qxr_test::DbFolder& f, const std::string& local)
{
    db.addRootFolder("\\Local", local);
    // This has to be set before openDb, because opening starts the scan.
    db.impl().setScanProcedure(qxr_test::skipScan);
    qxr_test::openDb(db.impl(), f);
}

// A library of the root folder `local` that stores its folder tree and
// closes.
void storeFolderTree(const qxr_test::DbFolder& f, const std::string& local)
{
    // The database is closed when the function ends, so the caller can open the same library again
    // and find nothing but what was stored. An ASSERT in here leaves this function alone, which is
    // why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
    Database first(f.db);
    openWithoutAScan(first, f, local);
    qxr_test::finishScan(first.impl());
    ASSERT_TRUE(first.impl().rebuildFolderCache());
}

TEST(FolderCacheOpen, OpeningShowsTheStoredTreeWithoutWalkingTheDisk)
{
    qxr_test::DbFolder f;
    qxr_test::writeTagsDatabase(f.tags + "db");
    const std::string local = f.dir.file("Local");
    fs::create_directories(local + "/Bass");
    ASSERT_NO_FATAL_FAILURE(storeFolderTree(f, local));
    // With the folders gone from the disk, Local and its one child can come from the stored table
    // alone.
    fs::remove_all(local);
    Database second(f.db);
    openWithoutAScan(second, f, local);
    const FolderCacheEntry* localEntry =
        Database::Impl::findCachedFolder(second.impl().browserFolderCache(), "Local");
    ASSERT_NE(localEntry, nullptr);
    EXPECT_EQ(localEntry->children.size(), 1u);
    qxr_test::finishScan(second.impl());
}

// A library opened without a scan (Scan On Startup off, or another process
// holding the lock) has walked nothing: a folder moved in the browser then
// must still count as the library's own, or its rows stay behind with their
// marks and the moved presets come in as new ones.
TEST(FolderCacheOpen, WithoutAWalkTheStoredTreeTellsWhichFoldersAreCached)
{
    qxr_test::DbFolder f;
    qxr_test::writeTagsDatabase(f.tags + "db");
    const std::string local = f.dir.file("Local");
    fs::create_directories(local + "/Bass/Sub");
    ASSERT_NO_FATAL_FAILURE(storeFolderTree(f, local));
    Database second(f.db);
    openWithoutAScan(second, f, local);
    qxr_test::finishScan(second.impl());
    // The condition for the rest: the scan cache is not complete, so the answers below have to
    // come from the stored tree. Pads, which is in no tree, shows that the answer is not simply
    // yes.
    ASSERT_FALSE(second.impl().scanCacheIsComplete()) << "nothing walked or reloaded";
    EXPECT_TRUE(second.impl().isCachedFolder(local + "/Bass"));
    EXPECT_TRUE(second.impl().isCachedFolder(local + "/Bass/Sub"));
    EXPECT_FALSE(second.impl().isCachedFolder(local + "/Pads"));

    // Sub is still in the stored tree at this point. The rebuild walks the disk and replaces that
    // tree, so the removed folder is no longer found and Bass still is.
    fs::remove_all(local + "/Bass/Sub");
    ASSERT_TRUE(second.impl().rebuildFolderCache());
    EXPECT_FALSE(second.impl().isCachedFolder(local + "/Bass/Sub")) << "the walk answers";
    EXPECT_TRUE(second.impl().isCachedFolder(local + "/Bass"));
}

} // namespace
