// Building the tags database file: its tables and tagGlobals row, the
// favourites group, and the temporary file that replaces the old database
// only after a successful build.
#include "presetdb/AM_TagsDatabase.h"

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetRecords.h"
#include "presetdb/AM_TagRows.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace AM_Tags
{

namespace
{

const char* const kTagTables[] = {
    "tagGlobals",
    "tags",
    "tagGroups",
    "NKSTypes",
    "NKSFeatureApplicationModes",
    "NKSCharacterModes",
    "NKSCategoryModes",
    "NKSPreDefinedModes",
    "NKSPreDefinedTypes",
};

const char* const kTagTableColumns[] = {
    "NKSPreDefinedModes(mode TEXT NOT NULL)",
    "NKSPreDefinedTypes(type TEXT NOT NULL, subtype TEXT NOT NULL)",
    "NKSFeatureApplicationModes(feature TEXT NOT NULL, mode TEXT NOT NULL)",
    "NKSCharacterModes(character TEXT NOT NULL, mode TEXT NOT NULL)",
    "NKSCategoryModes(category TEXT NOT NULL, subcategory TEXT NOT NULL, mode TEXT NOT NULL)",
    "NKSTypes(maptype INTEGER NOT NULL, category TEXT NOT NULL, subcategory TEXT NOT NULL, type "
    "TEXT NOT NULL, subtype TEXT NOT NULL)",
    "tagGroups(tagGroupID INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL, mode INTEGER NOT "
    "NULL, parentID INTEGER, alt TEXT)",
    "tags(tagID INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL, tagGroupID INTEGER NOT NULL, "
    "alt TEXT)",
    "tagGlobals(version INT NOT NULL, product TEXT NOT NULL, creation INT NOT NULL, "
    "displaysGroups INT NOT NULL, NKSKind INT NOT NULL, NKSVersion INT NOT NULL)",
};

void createTagTablesIn(const AM_Sqlite::Connection& connection, const std::string& prefix,
                       const std::string& definitionStem)
{
    std::string script;
    for (const char* table : kTagTables)
        script += "DROP TABLE IF EXISTS " + prefix + table + ";";
    for (const char* columns : kTagTableColumns)
        script += "CREATE TABLE " + prefix + columns + ";";
    const std::string product = definitionStem.size() >= 8
                                    ? definitionStem.substr(0, definitionStem.size() - 8)
                                    : definitionStem;
    script += "INSERT INTO " + prefix +
              "tagGlobals(version, product, creation, displaysGroups, NKSKind, NKSVersion) "
              "VALUES(" +
              "1" + ", '" + AM_Sqlite::doubleQuotes(product) + "', " +
              std::to_string(static_cast<int64_t>(std::time(nullptr))) + ",1,1,0);";
    try
    {
        AM_Sqlite::execute(connection, script);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "sqlite error createing tag database:%s\n", e.what());
    }
}

} // namespace

boost::filesystem::path tagsDatabasePathFor(const boost::filesystem::path& definitionPath)
{
    return boost::filesystem::path(definitionPath.string() + "db");
}

void createTagTables(const AM_Sqlite::Connection& connection, const std::string& definitionStem)
{
    createTagTablesIn(connection, "", definitionStem);
}

void createFavouritesGroup(const AM_Sqlite::Connection& connection, int32_t count)
{
    count = std::clamp(count, 2, 98);
    std::optional<int64_t> group = findTagGroupID(connection, nullptr, "Favourites", std::nullopt);
    if (!group)
    {
        insertTagGroup(connection, 0, "Favourites", TagGroup::kModeFavourites, std::nullopt, "");
        group = 0;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string name = AM_Presets::favouriteMarkName(i);
        if (!findTagID(connection, name, *group))
            insertTag(connection, i, name, *group, i == 0 ? std::string() : std::to_string(i));
    }
}

void createDefaultTagTables(const AM_Sqlite::Connection& connection,
                            const std::string& schemaPrefix, const std::string& definitionStem)
{
    createTagTablesIn(connection, schemaPrefix, definitionStem);
    createFavouritesGroup(connection, 2);
}

namespace
{

// Builds a tags database in a fresh temporary file beside the target, in
// one transaction, and renames it over the target when the build returned
// and left a tagGlobals row. Any failure removes the temporary file and
// leaves the target as it was; the exception passes on.
void buildReplacing(const boost::filesystem::path& target,
                    const std::function<void(const AM_Sqlite::Connection&)>& build)
{
    std::string name = target.string() + ".tmp-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a temporary file beside " + target.string());
    close(fd);
    try
    {
        {
            const AM_Sqlite::Connection connection = AM_Sqlite::openDatabase(name);
            AM_Sqlite::TransactionGuard transaction(connection);
            build(connection);
            AM_Sqlite::queryInt64(connection, "SELECT creation FROM tagGlobals;");
            transaction.commit();
        }
        boost::filesystem::rename(name, target);
    }
    catch (...)
    {
        boost::system::error_code ec;
        boost::filesystem::remove(name, ec);
        throw;
    }
}

// The creation stamp of an existing tags database; 0 when it cannot be read.
int64_t creationStamp(const boost::filesystem::path& path)
{
    try
    {
        const AM_Sqlite::Connection connection = AM_Sqlite::openDatabase(path.string());
        return AM_Sqlite::queryInt64(connection, "SELECT creation FROM tagGlobals;");
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

// Read through a file view, which refuses a named pipe or a device put
// under the file's name at once where a stream would wait for a writer.
std::string readWholeFile(const boost::filesystem::path& path)
{
    const AM_FileView::Handle file = AM_FileView::viewOfFile(path);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return AM_FileView::size(file) == 0
               ? std::string()
               : std::string(AM_FileView::data(file), AM_FileView::size(file));
}

// What the tags database records of the definition text it was built from:
// its modification time and size. A text put in place with an older time
// than the database (a backup copied back with its times, an update whose
// files keep the times they were made at) is still another text.
struct DefinitionStamp
{
    int64_t modified = 0;
    int64_t size = 0;
    bool operator==(const DefinitionStamp&) const = default;
};

std::optional<DefinitionStamp> stampOf(const boost::filesystem::path& definitionPath)
{
    boost::system::error_code timeError, sizeError;
    const std::time_t modified = boost::filesystem::last_write_time(definitionPath, timeError);
    const uintmax_t size = boost::filesystem::file_size(definitionPath, sizeError);
    if (timeError || sizeError)
        return std::nullopt;
    return DefinitionStamp{static_cast<int64_t>(modified), static_cast<int64_t>(size)};
}

// The stamp a tags database recorded; none for a database that cannot be
// read or was made before databases recorded one.
std::optional<DefinitionStamp> recordedStamp(const boost::filesystem::path& tagsDatabasePath)
{
    try
    {
        const AM_Sqlite::Connection connection = AM_Sqlite::openDatabase(tagsDatabasePath.string());
        AM_Sqlite::Statement row(connection, "SELECT modified, size FROM tagSource;");
        if (!row.stepRow())
            return std::nullopt;
        return DefinitionStamp{row.columnInt64(0), row.columnInt64(1)};
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

void recordStamp(const AM_Sqlite::Connection& connection, const DefinitionStamp& stamp)
{
    AM_Sqlite::execute(
        connection, "CREATE TABLE IF NOT EXISTS tagSource(modified INT NOT NULL, size INT NOT "
                    "NULL); DELETE FROM tagSource; INSERT INTO tagSource(modified, size) "
                    "VALUES(" +
                        std::to_string(stamp.modified) + ", " + std::to_string(stamp.size) + ");");
}

bool fileExists(const boost::filesystem::path& path)
{
    boost::system::error_code ec;
    const auto status = boost::filesystem::status(path, ec);
    return !ec && status.type() != boost::filesystem::file_not_found &&
           status.type() != boost::filesystem::status_error;
}

} // namespace

int32_t createTagsDatabase(const boost::filesystem::path& tagsDatabasePath,
                           const boost::filesystem::path& definitionPath,
                           const boost::filesystem::path& nksmapPath)
{
    const std::string stem = definitionPath.stem().string();
    const bool haveTags = fileExists(tagsDatabasePath);
    if (!fileExists(nksmapPath))
    {
        if (haveTags)
            return 2;
        buildReplacing(tagsDatabasePath, [&](const AM_Sqlite::Connection& connection)
                       { createDefaultTagTables(connection, "", stem); });
        return 0;
    }
    const bool haveDefinition = fileExists(definitionPath);
    if (haveTags && !haveDefinition)
        return 2;
    boost::system::error_code tagsError, definitionError, ec;
    // Taken before the text is read: a text written meanwhile is read again
    // at the next start.
    const std::optional<DefinitionStamp> current =
        haveDefinition ? stampOf(definitionPath) : std::nullopt;
    if (haveTags && haveDefinition)
    {
        const std::time_t built = boost::filesystem::last_write_time(tagsDatabasePath, tagsError);
        const std::time_t written =
            boost::filesystem::last_write_time(definitionPath, definitionError);
        const std::optional<DefinitionStamp> recorded = recordedStamp(tagsDatabasePath);
        // A newer text rebuilds, and so does another text than the one the
        // database records, whatever its time.
        if (!tagsError && !definitionError && built >= written &&
            (!recorded || recorded == current))
        {
            // A database made before the stamp was recorded learns it now.
            if (!recorded && current)
                try
                {
                    recordStamp(AM_Sqlite::openDatabase(tagsDatabasePath.string()), *current);
                }
                catch (const std::exception& e)
                {
                    AM_logFormatted("tags database {}: stamp not recorded - {}",
                                    tagsDatabasePath.string(), e.what());
                }
            return 2;
        }
    }
    const int64_t previousCreation = haveTags ? creationStamp(tagsDatabasePath) : 0;
    int32_t result = 0;
    buildReplacing(
        tagsDatabasePath,
        [&](const AM_Sqlite::Connection& connection)
        {
            createTagTables(connection, stem);
            // A rebuild must draw a new stamp even within the same second, or
            // the presets would not be scanned against the new tags.
            AM_Sqlite::execute(connection, "UPDATE tagGlobals SET creation=max(creation, " +
                                               std::to_string(previousCreation + 1) + ");");
            if (definitionPath.empty() || !boost::filesystem::is_regular_file(definitionPath, ec))
            {
                createFavouritesGroup(connection, 2);
                result = 0;
                return;
            }
            const std::string text = readWholeFile(definitionPath);
            DatabaseCreationDelegate delegate(connection);
            AM_Parser::parse(text, delegate);
            parseNksMap(nksmapPath, connection);
            createPredefinedSearches(connection, predefinedSearchesPathFor(nksmapPath));
            if (current)
                recordStamp(connection, *current);
            result = 1;
        });
    return result;
}

} // namespace AM_Tags
