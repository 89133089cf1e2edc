// Keeping the favourite and junk marks over a rescan: the marks are copied
// into main.favDump (by folder, name and format) before the preset rows are
// replaced, and put back on the presets that are found again.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <algorithm>

namespace AM_Presets
{

namespace
{

// The marks of every preset by folder, name and format.
const char* const kDumpQuery =
    " SELECT p.path, p.name, p.format, m.tagID FROM main.presets p, main.tagMap m WHERE "
    "m.presetID = p.presetID AND m.tagID <= 9999 ORDER BY p.name COLLATE NOCASE;";

} // namespace

bool Database::Impl::dumpFavourites(bool profile)
{
    std::lock_guard<std::mutex> hold(folderMutex);
    try
    {
        const uint64_t start = nowNs();
        const bool refill = AM_Sqlite::tableExists(db, "main.favDump", "table");
        if (refill)
            clearFavouritesDump(profile);
        AM_Sqlite::Statement statement(
            db, std::string(refill ? "INSERT INTO main.favDump" : "CREATE TABLE main.favDump AS") +
                    kDumpQuery);
        const bool done = statement.step() == SQLITE_DONE;
        if (profile)
            logStep(refill ? "dump favourites" : "create & dump favourites", start);
        return done;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

void Database::Impl::clearFavouritesDump(bool profile)
{
    try
    {
        const uint64_t start = nowNs();
        AM_Sqlite::execute(db, "DELETE FROM main.favDump");
        if (profile)
            logStep("clean favourites", start);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
}

bool Database::Impl::restoreFavourites(bool profile)
{
    try
    {
        if (!AM_Sqlite::tableExists(db, "main.favDump", "table"))
            return true;
        const uint64_t start = nowNs();
        const AM_Tags::TagGroup* marks = tags.findGroupByName("Favourites", AM_Tags::sameName);
        const int64_t count = marks && !marks->tags.empty() ? marks->high + 1 : 0;
        AM_Sqlite::Statement dump(db, "SELECT path, name, format, tagID FROM main.favDump;");
        AM_Sqlite::Statement find(
            db, "SELECT presetID FROM main.presets WHERE path=? AND name=? and format=?;");
        AM_Sqlite::Statement insert(db, "INSERT INTO main.tagMap(presetID, tagID) VALUES(?, ?);");
        while (dump.step() == SQLITE_ROW)
        {
            const int64_t tagID = dump.columnInt64(3);
            if (tagID >= count)
                continue;
            std::string path = dump.columnText(0);
            std::replace(path.begin(), path.end(), '/', kDbSeparator);
            find.bindText(1, path);
            find.bindText(2, dump.columnText(1));
            find.bindInt64(3, dump.columnInt64(2));
            if (find.step() == SQLITE_ROW)
            {
                insert.bindInt64(1, find.columnInt64(0));
                insert.bindInt64(2, tagID);
                insert.stepRow();
            }
            find.reset();
            insert.reset();
        }
        if (profile)
            logStep("favourites restore", start);
        return true;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

} // namespace AM_Presets
