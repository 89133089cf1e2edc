// The tags database: a separate SQLite file compiled from the tag definition
// text and the NKS map, attached to the preset database as tagsDB, and the
// loading of the tag model from it.
//
// Thread: the thread that opens the preset database (user-interface), before
// the scan thread starts.
#pragma once

#include "presetdb/AM_Sqlite.h"
#include "presets/AM_MetadataReader.h"
#include "presets/AM_TagModel.h"
#include "presets/NKS_Mapping.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace AM_Tags
{

// The tags database of a definition text: its full path with "db" appended.
boost::filesystem::path tagsDatabasePathFor(const boost::filesystem::path& definitionPath);

// Brings the tags database up to date: 2 nothing done, 1 rebuilt from the
// definition text, 0 a default database (the favourites group only) made.
// A build goes to a temporary file beside the target and replaces it only
// when it succeeded: a definition error leaves the old file (or none) and
// leaves this function as an exception with the error's text.
int32_t createTagsDatabase(const boost::filesystem::path& tagsDatabasePath,
                           const boost::filesystem::path& definitionPath,
                           const boost::filesystem::path& nksmapPath);

// Drops and creates the nine tables and inserts the tagGlobals row (product:
// the stem without its last eight characters). SQLite errors are written to
// standard error and the build goes on.
void createTagTables(const AM_Sqlite::Connection& connection, const std::string& definitionStem);
// The favourites group "Favourites" (mode 2, when missing) and its marks 0 up
// to count - 1, the count clamped to 2..98.
void createFavouritesGroup(const AM_Sqlite::Connection& connection, int32_t count);
// The default tags database (tables, tagGlobals row, favourites group with
// two marks) in the schema named by the prefix ("" or "tagsDB.").
void createDefaultTagTables(const AM_Sqlite::Connection& connection,
                            const std::string& schemaPrefix, const std::string& definitionStem);

// The predefined searches file of an NKS map: in its folder, named after
// its stem followed by "_PredefinedSearches.json".
boost::filesystem::path predefinedSearchesPathFor(const boost::filesystem::path& nksmapPath);
// Fills the table predefinedSearches from the JSON file (its array
// "predefinedSearches" of objects with the texts "id", "name" and
// "search"); without the file the table stays absent. SQLite failures and a
// malformed document throw; rows inserted before stay.
void createPredefinedSearches(const AM_Sqlite::Connection& connection,
                              const boost::filesystem::path& jsonPath);

// Fills the NKS tables and the NKS kind and version of tagGlobals from the
// NKS map file; errors of single lines are logged and counted, and the
// summary "nksmap file '<path>' parsed with <n> errors." closes the log.
// Returns the error count.
int32_t parseNksMap(const boost::filesystem::path& nksmapPath,
                    const AM_Sqlite::Connection& connection);

// The definition text's items as rows of the tags database: a group per
// key and sub-category, a tag per item, numbered as the tag model expects.
// A definition error (a duplicate, a sub-category of a missing or another
// category) throws std::runtime_error with its message.
class DatabaseCreationDelegate : public AM_Parser::Delegate
{
public:
    explicit DatabaseCreationDelegate(const AM_Sqlite::Connection& connection)
        : connection(connection)
    {
    }

    void number(int32_t count) override;
    void key(std::string_view name) override;
    void group(std::string_view key, std::string_view name,
               std::optional<std::string_view> alt) override;
    void value(std::string_view key, std::string_view subCategory, std::string_view name,
               std::optional<std::string_view> alt, int32_t codePage) override;
    void end() override {}
    bool oneValuePerGroup() override { return false; }
    bool requiresOpener() override { return false; }
    void hidden(int32_t flag) override;
    std::optional<int32_t> optionalInteger() override { return favouritesCount; }

private:
    // Every duplicate is an error: the build has no lenient mode.
    AM_Sqlite::Connection connection;
    std::optional<int32_t> favouritesCount;
    std::optional<int64_t> currentCategory;
    std::optional<int64_t> currentSubCategory;
    int64_t nextGroupID = 0;
    int64_t nextTagID = 0;
    std::optional<bool> displaysGroups;
};

// Fills a new model from the tagsDB schema of the connection. SQLite errors
// pass to the caller.
void loadDescription(Description& model, const AM_Sqlite::Connection& connection);
// Feeds the rows of the NKS tables of tagsDB to the mapping, in the order
// the mapping expects them.
void feedNksMapping(const Description& model, const AM_Sqlite::Connection& connection,
                    NKS_Mapping& mapping);

} // namespace AM_Tags
