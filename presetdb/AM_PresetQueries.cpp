// The read side of the preset database: listings, counts, single preset
// records, look-ups by name and file, tags and marks of a preset.
//
// Listings, counts and record reads let SQLite errors reach their caller;
// the look-ups log "sqlite error:..." and return what they had.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace AM_Presets
{

namespace
{

// SQLite numbers parameters from 1, so params[0] goes to the first placeholder.
void bindTexts(AM_Sqlite::Statement& statement, const std::vector<std::string>& params)
{
    for (size_t i = 0; i < params.size(); ++i)
        statement.bindText(static_cast<int>(i + 1), params[i]);
}

// Without a comparator the order of the query stays. The comparator is asked with b before a, so a
// comes first when b compares greater; equal keys give false both ways, as std::sort requires.
// Entries with equal keys may change places.
void sortEntries(PresetEntryList& entries, const PresetComparator& comparator)
{
    if (!comparator)
        return;
    // Builds the cached keys once beforehand, so the comparisons only read them.
    for (auto& entry : entries)
        entry->sortKey();
    std::sort(entries.begin(), entries.end(),
              [&](const std::unique_ptr<PresetEntry>& a, const std::unique_ptr<PresetEntry>& b)
              { return comparator(b->sortKey(), a->sortKey()) > 0; });
}

// One listing row (presetID, name, path, format, mark) as an entry.
std::unique_ptr<PresetEntry> readPresetRow(const Database::Impl& impl,
                                           const AM_Sqlite::Statement& row)
{
    auto entry = std::make_unique<PresetEntry>();
    entry->presetID = row.columnInt64(0);
    entry->name = row.columnText(1);
    entry->dbFolderPath = row.columnText(2);
    entry->folderPath = impl.fileSystemPath(entry->dbFolderPath);
    entry->extension = getPresetFormatExtension(static_cast<uint32_t>(row.columnInt64(3)));
    // The listing's LEFT JOIN gives NULL for a preset without a mark; -1 stands for that, since 0
    // is the junk mark.
    entry->mark = row.columnIsNull(4) ? -1 : static_cast<int32_t>(row.columnInt64(4));
    return entry;
}

// The parameters must be bound before the call. The rows must have the column order that
// readPresetRow expects.
PresetEntryList readPresetRows(const Database::Impl& impl, AM_Sqlite::Statement& statement)
{
    PresetEntryList entries;
    while (statement.step() == SQLITE_ROW)
        entries.push_back(readPresetRow(impl, statement));
    return entries;
}

// Reads a COUNT query's single value; no row counts as 0. Only the low 32 bits are kept.
int32_t countOf(AM_Sqlite::Statement& statement)
{
    if (statement.step() != SQLITE_ROW)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(statement.columnInt64(0)));
}

} // namespace

// Takes the first column of each row. After an error the rows read so far are still returned.
std::vector<std::string> Database::Impl::queryStrings(const std::string& sql)
{
    std::vector<std::string> rows;
    try
    {
        AM_Sqlite::Statement statement(db, sql);
        while (statement.step() == SQLITE_ROW)
            rows.push_back(statement.columnText(0));
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return rows;
}

// For SQL text without placeholders.
PresetEntryList Database::Impl::queryPresets(const std::string& sql,
                                             const PresetComparator& comparator)
{
    return queryPresetsWithParams(sql, {}, comparator);
}

// The SQL must select the columns of kPresetListingSelect in that order, because the rows are read
// by position. All params are bound as text, in placeholder order.
PresetEntryList Database::Impl::queryPresetsWithParams(const std::string& sql,
                                                       const std::vector<std::string>& params,
                                                       const PresetComparator& comparator)
{
    AM_Sqlite::Statement statement(db, sql);
    bindTexts(statement, params);
    PresetEntryList entries = readPresetRows(*this, statement);
    sortEntries(entries, comparator);
    return entries;
}

int32_t Database::Impl::queryCount(const std::string& sql)
{
    return queryCountWithParams(sql, {});
}

int32_t Database::Impl::queryCountWithParams(const std::string& sql,
                                             const std::vector<std::string>& params)
{
    AM_Sqlite::Statement statement(db, sql);
    bindTexts(statement, params);
    return countOf(statement);
}

// Null when there is no preset of that ID. The row is turned into an entry while the cached
// statement is still held, as its columns can be read only until it is reset or stepped again.
std::unique_ptr<PresetEntry> Database::Impl::presetEntry(int64_t presetID)
{
    const AM_Sqlite::CachedStatement::Use statement = entryRead.use();
    statement->bindInt64(1, presetID);
    if (statement->step() != SQLITE_ROW)
        return nullptr;
    return readPresetRow(*this, *statement);
}

// An unknown ID and an SQLite error both give an empty string.
std::string Database::Impl::presetPath(int64_t presetID)
{
    try
    {
        AM_Sqlite::Statement statement(db, "SELECT path FROM main.presets WHERE presetID=?;");
        statement.bindInt64(1, presetID);
        if (statement.step() == SQLITE_ROW)
            return statement.columnText(0);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return std::string();
}

// Never returns null: an unknown preset gives a record with empty texts and no tags.
std::unique_ptr<PresetMetaData> Database::Impl::presetMetaData(int64_t presetID)
{
    auto record = std::make_unique<PresetMetaData>();
    {
        // The block ends the use of the first cached statement before the second one is taken.
        const AM_Sqlite::CachedStatement::Use texts = metaTextsRead.use();
        texts->bindInt64(1, presetID);
        if (texts->step() == SQLITE_ROW)
        {
            record->author = texts->columnText(0);
            record->description = texts->columnText(1);
            record->usage = texts->columnText(2);
            record->bank = texts->columnText(3);
        }
    }
    const AM_Sqlite::CachedStatement::Use tagRows = metaTagsRead.use();
    tagRows->bindInt64(1, presetID);
    while (tagRows->step() == SQLITE_ROW)
    {
        const int64_t tagID = tagRows->columnInt64(0);
        const AM_Tags::TagGroup* group = tags.groupOfTag(tagID);
        // Tags that the loaded description places in no group, and those of group 0, are left out
        // of the record.
        if (!group || group->tagGroupID == 0)
            continue;
        // The first tag of a group creates its list; later ones are added in the order the query
        // delivers them.
        record->tags[group->tagGroupID].push_back(tagID);
    }
    return record;
}

// A column name can't be bound as a parameter, so it is put into the SQL text. It comes from the
// fixed names of presetFieldColumn, not from the caller.
std::string Database::Impl::presetField(int32_t field, int64_t presetID)
{
    const char* column = presetFieldColumn(field);
    const std::string sql =
        std::string("select ") + column + " FROM main.presets WHERE presetID = ?;";
    try
    {
        AM_Sqlite::Statement statement(db, sql);
        statement.bindInt64(1, presetID);
        if (statement.step() == SQLITE_ROW)
            return statement.columnText(0);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ERROR: Database::Impl::getBank() query '%s' sqlite error:%s\n", sql.c_str(),
                    e.what());
    }
    return std::string();
}

// Searches all folders, so one name and format can give several IDs.
std::vector<int64_t> Database::Impl::findPresetIDByName(const std::string& name,
                                                        const std::string& extension)
{
    std::vector<int64_t> ids;
    try
    {
        AM_Sqlite::Statement statement(db, std::string("SELECT ") + "presetID" +
                                               " FROM main.presets WHERE " + "name" + "=? AND " +
                                               "format" + "=?;");
        statement.bindText(1, name);
        if (!extension.empty())
            statement.bindInt64(2, getPresetFormatFromExtension(extension));
        while (statement.step() == SQLITE_ROW)
            ids.push_back(statement.columnInt64(0));
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return ids;
}

// Passes no check for other spellings, so without an exact match the first row that differs only
// in case is returned.
std::optional<int64_t> Database::Impl::findPresetID(const std::string& name,
                                                    const std::string& extension,
                                                    const std::string& dbFolder)
{
    return findPresetRow(name, extension, dbFolder, {});
}

std::optional<int64_t>
Database::Impl::findPresetRow(const std::string& name, const std::string& extension,
                              const std::string& dbFolder,
                              const std::function<bool(const std::string&)>& otherSpellingFits)
{
    try
    {
        // lower(name) finds the rows through the index idn; they come by their
        // names as stored, then by ID, so that the first of other spellings
        // is always the same one.
        AM_Sqlite::Statement statement(db, "SELECT presetID, name FROM main.presets WHERE "
                                           "lower(name)=lower(?1) AND name=?1 COLLATE NOCASE AND "
                                           "format=?2 AND path=?3 ORDER BY name, presetID;");
        // One bind serves both places, since both are written ?1. lower() and NOCASE fold ASCII
        // letters only, so names that differ in the case of an accented letter don't match.
        statement.bindText(1, name);
        // Left unbound, ?2 is NULL, and a comparison with NULL matches no row.
        if (!extension.empty())
            statement.bindInt64(2, getPresetFormatFromExtension(extension));
        statement.bindText(3, dbFolder);
        // The name matches in any case, but names that differ only in case
        // are two files here: the row spelt as asked is the one meant, and
        // the first fitting row in another spelling only when there is none.
        std::optional<int64_t> first;
        // The loop can't stop at the first fitting row, as the exact one may come later. With BASS
        // and Bass stored, asking for Bass passes BASS and returns the second row; asking for bass
        // runs to the end and returns BASS.
        while (statement.step() == SQLITE_ROW)
        {
            const int64_t id = statement.columnIsNull(0) ? -1 : statement.columnInt64(0);
            const std::string rowName = statement.columnText(1);
            if (rowName == name)
                return id;
            // Once a row has fitted, the check is not called again, which spares presetIDForFile
            // further file system calls.
            if (!first && (!otherSpellingFits || otherSpellingFits(rowName)))
                first = id;
        }
        return first;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return std::nullopt;
}

// Splits the file into database folder, name and extension and leaves the choice of row to
// findPresetRow. A folder without a database path gives no ID.
std::optional<int64_t> Database::Impl::presetIDForFile(const boost::filesystem::path& file)
{
    const std::string folder = databasePath(file.parent_path());
    if (folder.empty())
        return std::nullopt;
    const std::string fileName = file.filename().string();
    const size_t dot = fileName.find_last_of('.');
    // The extension keeps its dot, so rowName + extension below is a complete file name.
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    // A row spelt in another case is this file's only when no other file
    // has that spelling: on a file system that tells the two apart, the
    // file of the row's own spelling is another preset, and this one (new,
    // or deleted meanwhile) is not that row's. Gone, or this very file
    // under its other spelling, the row is the file's (renamed in case
    // outside the library, or a file system that ignores case).
    const auto otherSpellingFits = [&](const std::string& rowName)
    {
        boost::system::error_code ec;
        const boost::filesystem::path rowFile = file.parent_path() / (rowName + extension);
        // An error while testing for the file reads as "does not exist", so the row then fits.
        // equivalent is reached only when a file of that spelling is there; for two separate files
        // it is false and the row is passed over.
        return !boost::filesystem::exists(rowFile, ec) ||
               boost::filesystem::equivalent(rowFile, file, ec);
    };
    return findPresetRow(presetNameOf(file), extension, folder, otherSpellingFits);
}

// Works for marks and definition tags alike, as both are rows of tagMap. An SQLite error reads as
// "not tagged".
bool Database::Impl::hasTag(int64_t presetID, int64_t tagID)
{
    try
    {
        AM_Sqlite::Statement statement(
            db, "SELECT COUNT(presetID) FROM main.tagMap WHERE presetID=? AND tagID=?;");
        statement.bindInt64(1, presetID);
        statement.bindInt64(2, tagID);
        return countOf(statement) != 0;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

// Definition tags have IDs from 10000 up and marks lie below, the same border as in the listing
// and dump queries. A preset that only has marks therefore counts 0.
int32_t Database::Impl::countDefinedTags(int64_t presetID)
{
    try
    {
        AM_Sqlite::Statement statement(
            db, "SELECT COUNT(tagID) FROM main.tagMap WHERE presetID=? AND tagID >= 10000;");
        statement.bindInt64(1, presetID);
        return countOf(statement);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return 0;
}

// Looks for a tag of the preset between the first and the last ID of the group, which relies on
// the group's tags being in ascending ID order. No mark gives nullopt here, not the -1 of a
// PresetEntry.
std::optional<int32_t> Database::Impl::favouriteMark(int64_t presetID)
{
    const AM_Tags::TagGroup* group = tags.findGroupByName("Favourites", AM_Tags::sameName);
    if (!group || group->tags.empty())
        return std::nullopt;
    try
    {
        AM_Sqlite::Statement statement(db, "select tagID FROM main.tagMap WHERE presetID = ? AND "
                                           "tagID >= ? AND tagID <= ?;");
        statement.bindInt64(1, presetID);
        statement.bindInt64(2, group->tags.front().tagID);
        statement.bindInt64(3, group->tags.back().tagID);
        if (statement.step() == SQLITE_ROW)
            return static_cast<int32_t>(statement.columnInt64(0));
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return std::nullopt;
}

// GROUP BY gives each path once, however many presets lie in it. The folder itself is among the
// results when it holds presets directly. Folders without presets don't appear, since the paths
// come from preset rows.
std::vector<std::string> Database::Impl::folderPathsUnder(const std::string& dbFolder)
{
    return queryStrings("SELECT path FROM main.presets WHERE " +
                        folderPathCondition("path", dbFolder) + " GROUP BY path;");
}

} // namespace AM_Presets
