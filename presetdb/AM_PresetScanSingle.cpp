// Scanning single preset files into the database on the caller's thread:
// after a copy, a duplicate or a change of one file.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace AM_Presets
{

namespace fs = boost::filesystem;

namespace
{

// The row that already stands for this file: one with the file's name in
// the same folder and format. Names that differ only in case are distinct
// files here, so a row spelt otherwise is the file's only when that
// row's own file is gone (the file was renamed in case). None when no row
// is the file's.
std::optional<int64_t> rowOfFile(const AM_Sqlite::Connection& db, const fs::path& file,
                                 const std::string& dbFolder, uint32_t format)
{
    const std::string name = presetNameOf(file);
    // lower(name) finds the rows through the index idn.
    AM_Sqlite::Statement query(db, "SELECT presetID, name FROM main.presets WHERE "
                                   "lower(name)=lower(?1) AND name=?1 COLLATE NOCASE AND "
                                   "format=?2 AND path=?3 ORDER BY presetID;");
    query.bindText(1, name);
    query.bindInt64(2, format);
    query.bindText(3, dbFolder);
    std::optional<int64_t> renamed;
    while (query.stepRow())
    {
        const std::string rowName = query.columnText(1);
        if (rowName == name)
            return query.columnInt64(0);
        // A row whose file cannot be looked at is left to itself.
        boost::system::error_code error;
        if (!renamed &&
            fs::status(file.parent_path() / (rowName + file.extension().string()), error).type() ==
                fs::file_not_found)
            renamed = query.columnInt64(0);
    }
    return renamed;
}

} // namespace

std::optional<int64_t> Database::Impl::scanPresetFile(const fs::path& file,
                                                      const std::string& dbRootPath,
                                                      const fs::path& fileSystemRoot,
                                                      std::optional<int64_t> existingID)
{
    try
    {
        const std::optional<PresetFilePlace> place =
            presetFilePlace(file, dbRootPath, fileSystemRoot);
        if (!place)
            return std::nullopt;
        // The new ID is the highest one plus one: between choosing it and
        // inserting the row, another process on the same file must not
        // insert a row of its own, and the row goes in with all its tags or
        // not at all. A caller's transaction covers both already.
        const auto writer = lockWriter();
        std::optional<AM_Sqlite::TransactionGuard> transaction;
        if (sqlite3_get_autocommit(db.get()) != 0)
            transaction.emplace(db, AM_Sqlite::TransactionGuard::Begin::immediate);
        // A file scanned as new where the database still lists it (deleted
        // outside and put back, or saved again under its name) takes over
        // its row: one row per file, read from the file now there, under
        // the old ID so that its mark stays with it.
        if (!existingID)
        {
            existingID = rowOfFile(db, file, place->dbFolder, place->format);
            if (existingID && !deletePresetRows(*existingID, true))
                throw std::runtime_error("the row listing the file could not be replaced");
        }
        const int64_t id =
            place->format == kFormatNative
                ? insertTextPreset(file, place->dbFolder, existingID)
                : insertOtherPreset(file, place->dbFolder, existingID, place->format);
        if (id < 0)
        {
            if (transaction)
                transaction->rollback();
            return std::nullopt;
        }
        if (transaction)
            transaction->commit();
        return id;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: scan single preset file '{}' - {}", file, e.what());
    }
    return std::nullopt;
}

int64_t Database::Impl::insertTextPreset(const fs::path& file, const std::string& dbFolder,
                                         std::optional<int64_t> existingID)
{
    ScanEntry entry;
    entry.format = kFormatNative;
    entry.path = file;
    entry.folder = dbFolder;
    entry.last = static_cast<int64_t>(fs::last_write_time(file));
    const AM_FileView::Handle view = AM_FileView::mapFile(file);
    PresetParseDelegate delegate(db, tags, entry, nullptr);
    if (view)
        AM_Parser::parse(std::string_view(AM_FileView::data(view), AM_FileView::size(view)),
                         delegate);
    const int64_t id =
        insertPresetRow(presetNameOf(file), kFormatNative, dbFolder, entry.last, entry.author,
                        entry.description, entry.usage, entry.bank, existingID);
    if (id >= 0)
        tagsNoCheck(id, entry.tags);
    return id;
}

int64_t Database::Impl::insertOtherPreset(const fs::path& file, const std::string& dbFolder,
                                          std::optional<int64_t> existingID, uint32_t format)
{
    return insertPresetRow(presetNameOf(file), format, dbFolder,
                           static_cast<int64_t>(fs::last_write_time(file)), "", "", "", "",
                           existingID);
}

int64_t Database::Impl::insertPresetRow(const std::string& name, uint32_t format,
                                        const std::string& dbFolder, int64_t last,
                                        const std::string& author, const std::string& description,
                                        const std::string& usage, const std::string& bank,
                                        std::optional<int64_t> existingID)
{
    const auto writer = lockWriter();
    int64_t id = 0;
    if (existingID)
        id = *existingID;
    else
    {
        nextPresetID = AM_Sqlite::queryInt64(db, "SELECT MAX(presetID) FROM main.presets;") + 1;
        id = nextPresetID;
    }
    int rc = 0;
    {
        const AM_Sqlite::CachedStatement::Use insert = singleInsert.use();
        insert->bindInt64(1, id);
        insert->bindText(2, name);
        insert->bindInt64(3, format);
        insert->bindText(4, dbFolder);
        insert->bindInt64(5, last);
        insert->bindText(6, author);
        insert->bindText(7, description);
        insert->bindText(8, usage);
        insert->bindText(9, bank);
        rc = insert->step();
    }
    // Single files come seldom, one at a time: the insert is not kept
    // prepared between them.
    singleInsert.drop();
    if (rc != SQLITE_DONE)
    {
        AM_STD::log("preset %s @ %s format: %d could not be saved with error code: %d\n",
                    name.c_str(), dbFolder.c_str(), static_cast<int>(format), rc);
        return -1;
    }
    if (!existingID)
        ++nextPresetID;
    return id;
}

std::optional<int64_t> Database::Impl::scanNewFile(const fs::path& folder, const std::string& name,
                                                   const std::string& extension)
{
    const fs::path file = folder / (name + extension);
    if (!isNotResourceForkFile(file))
        return std::nullopt;
    const std::string dbFolder = databasePath(folder);
    if (dbFolder.empty())
        return std::nullopt;
    return scanPresetFile(file, rootDatabaseFolder(dbFolder), rootFileSystemFolder(dbFolder),
                          std::nullopt);
}

} // namespace AM_Presets
