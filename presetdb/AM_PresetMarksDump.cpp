// Keeping the favourite and junk marks over a rescan: the marks are copied
// into main.favDump (by folder, name and format) before the preset rows are
// replaced, and put back on the presets that are found again. Also the older
// product generation's mark lists, applied once to a new database, and the
// removal of marks from every preset.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace AM_Presets
{

namespace
{

// The marks of every preset by folder, name and format.
const char* const kDumpQuery =
    " SELECT p.path, p.name, p.format, m.tagID FROM main.presets p, main.tagMap m WHERE "
    "m.presetID = p.presetID AND m.tagID <= 9999 ORDER BY p.name COLLATE NOCASE;";

} // namespace

// Returns true only when the new dump was written completely. folderMutex is taken before the
// writer lock and both are held to the end, so the rows read and the rows replaced belong to one
// state.
bool Database::Impl::dumpFavourites(bool profile)
{
    std::lock_guard<AM_STD::Mutex> hold(folderMutex);
    try
    {
        const auto writer = lockWriter();
        const uint64_t start = nowNs();
        // The old dump is cleared and the new one written as one step: a
        // dump that cannot be made (the preset or tag table lost) keeps the
        // old one, which then holds the only copy of the marks.
        AM_Sqlite::execute(db, "SAVEPOINT favouritesDump;");
        // Stays false unless the filling statement reaches SQLITE_DONE, so an exception anywhere
        // in the inner block leads to the rollback below.
        bool done = false;
        try
        {
            // With no table yet, CREATE TABLE ... AS makes it with the column names of the select
            // (path, name, format, tagID), and restoreFavourites reads it by those names. An
            // existing table is emptied and filled instead. The query text starts with a blank,
            // which keeps it apart from either prefix.
            const bool refill = AM_Sqlite::tableExists(db, "main.favDump", "table");
            if (refill)
                clearFavouritesDump(profile);
            AM_Sqlite::Statement statement(
                db,
                std::string(refill ? "INSERT INTO main.favDump" : "CREATE TABLE main.favDump AS") +
                    kDumpQuery);
            // The statement returns no rows, so one step runs it whole.
            done = statement.step() == SQLITE_DONE;
            if (profile)
                logStep(refill ? "dump favourites" : "create & dump favourites", start);
        }
        catch (const std::exception& e)
        {
            // Caught here and not only by the outer handler, so that the savepoint is still
            // closed.
            AM_STD::log("sqlite error:%s\n", e.what());
        }
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it is
        // what ends it.
        AM_Sqlite::execute(db, done ? "RELEASE favouritesDump;"
                                    : "ROLLBACK TO favouritesDump; RELEASE favouritesDump;");
        return done;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

// Refreshes a dump that already exists from the marks now in tagMap and never creates one. SQLite
// errors are not caught here and reach the caller.
void Database::Impl::noteMarksAgain()
{
    // With no preset rows the query would find no marks, and the refill would leave an empty dump
    // in place of the last known marks.
    if (!AM_Sqlite::tableExists(db, "main.favDump", "table") ||
        AM_Sqlite::queryInt64(db, "SELECT COUNT(*) FROM main.presets;") == 0)
        return;
    // The old rows go first, or a mark that is still set would be in the dump twice.
    AM_Sqlite::execute(db, "DELETE FROM main.favDump;");
    AM_Sqlite::execute(db, std::string("INSERT INTO main.favDump") + kDumpQuery);
}

// Empties the table but keeps it. Errors are only logged. Called from dumpFavourites, the delete
// lies inside its savepoint and is undone with it.
void Database::Impl::clearFavouritesDump(bool profile)
{
    try
    {
        // A database scanned for the first time has no dump to clean.
        if (!AM_Sqlite::tableExists(db, "main.favDump", "table"))
            return;
        const uint64_t start = nowNs();
        write("DELETE FROM main.favDump");
        if (profile)
            logStep("clean favourites", start);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
}

// Runs after the preset rows are replaced: the dump has no presetID, so each mark looks up its
// preset's new one. Presets not found again are passed over without a message, and the dump itself
// is left as it was. No dump at all counts as success; false means an SQLite error.
bool Database::Impl::restoreFavourites(bool profile)
{
    try
    {
        if (!AM_Sqlite::tableExists(db, "main.favDump", "table"))
            return true;
        const uint64_t start = nowNs();
        // Marks are numbered from 0, so with 3 marks defined the dumped marks 0, 1 and 2 are
        // restored and a 3 is skipped.
        const int64_t count = favouritesCount();
        const auto writer = lockWriter();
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
            // Preset rows are matched by exact path text, so a folder dumped with "/" has to be
            // brought to the database's separator first.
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
            // Both statements are used again for the next dump row, and SQLite refuses to bind to
            // a statement that was stepped and not reset.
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

void Database::Impl::restoreOldFavourites(const boost::filesystem::path& listPath, int32_t mark,
                                          bool profile)
{
    boost::system::error_code ec;
    if (!boost::filesystem::is_regular_file(listPath, ec))
        return;
    const uint64_t start = nowNs();
    std::ifstream in(listPath.string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try
    {
        AM_Sqlite::Statement find(
            db, "SELECT presetID FROM main.presets WHERE path=? AND name=? AND format=?;");
        std::string local, user; // the candidate folders of the current folder line
        const auto lookUp = [&](const std::string& line)
        {
            // Without a dot the whole line is the name, and the empty extension gives kFormatNone.
            const size_t dot = line.find_last_of('.');
            const std::string name = line.substr(0, dot);
            const int64_t format = getPresetFormatFromExtension(
                dot == std::string::npos ? std::string() : line.substr(dot));
            std::optional<int64_t> found;
            // The Local folder wins; User is tried only when Local has no such preset.
            for (const std::string* folder : {&local, &user})
            {
                find.bindText(1, *folder);
                find.bindText(2, name);
                find.bindInt64(3, format);
                if (find.step() == SQLITE_ROW)
                    found = find.columnInt64(0);
                find.reset();
                if (found)
                    break;
            }
            if (found)
                setFavouriteMark(*found, mark);
            if (profile)
                AM_STD::log("old favourite file: '%s' %s", line.c_str(),
                            found ? "found" : "not found");
        };
        size_t begin = 0;
        while (begin < bytes.size())
        {
            size_t end = begin;
            // A line is a run of printable ASCII, whatever binary bytes stand between. Bytes from
            // 0x80 up end a run whether char is signed or not.
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x7e)
                ++end;
            const std::string line = bytes.substr(begin, end - begin);
            // Steps over the byte that ended the run; several such bytes in a row give empty
            // lines, skipped below.
            begin = end + 1;
            if (line.empty())
                continue;
            if (line.front() == kDbSeparator && line.back() == kDbSeparator)
            {
                // Only the closing separator is cut; the leading one joins the folder to Local or
                // User.
                const std::string folder = line.substr(0, line.size() - 1);
                if (profile)
                    AM_STD::log("old favourite path: '%s'", folder.c_str());
                local = std::string(1, kDbSeparator) + "Local" + folder;
                user = std::string(1, kDbSeparator) + "User" + folder;
            }
            else
                lookUp(line);
        }
        if (profile)
            logStep("restore old favourites", start);
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
}

// Without a list, marks from 1 up are removed and the junk mark 0 stays; a given list is taken as
// it is, 0 included. Each mark has its own try block, so an error at one does not stop the rest.
void Database::Impl::removeTagsEverywhere(const std::optional<std::vector<int32_t>>& marks)
{
    for (int32_t mark : marks ? *marks : marksFrom(1))
    {
        try
        {
            const auto writer = lockWriter();
            AM_Sqlite::Statement remove(db, "DELETE FROM main.tagMap WHERE tagID=?;");
            remove.bindInt64(1, mark);
            remove.step();
        }
        catch (const std::runtime_error& e)
        {
            AM_STD::log("sqlite error:%s\n", e.what());
        }
    }
    countChange();
}

// The first tag group is taken as the group of the marks; without groups there are no marks.
int32_t Database::Impl::favouritesCount() const
{
    return tags.groups.empty() ? 0 : static_cast<int32_t>(tags.groups.front().tags.size());
}

// The marks from first up to the last defined one: with 4 defined, marksFrom(1) gives 1, 2, 3.
// Empty when first is past the end.
std::vector<int32_t> Database::Impl::marksFrom(int32_t first) const
{
    std::vector<int32_t> marks;
    for (int32_t mark = first; mark < favouritesCount(); ++mark)
        marks.push_back(mark);
    return marks;
}

} // namespace AM_Presets
