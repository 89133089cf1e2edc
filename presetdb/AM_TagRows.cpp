// Tag definition rows: group and tag inserts and look-ups.
#include "presetdb/AM_TagRows.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace AM_Tags
{

namespace
{

// createFavouritesGroup shows both cases: mark 0 has an empty alt, stored as NULL, and mark 1 has
// "1", stored as text.
void bindOptionalText(AM_Sqlite::Statement& statement, int index, const std::string& text)
{
    if (text.empty())
        statement.bindNull(index);
    else
        statement.bindText(index, text);
}

} // namespace

// Nothing is caught here, so a failed insert also stops createFavouritesGroup before it adds tags
// to a group that was not stored.
void insertTagGroup(const AM_Sqlite::Connection& connection, int64_t tagGroupID,
                    const std::string& name, uint32_t mode, std::optional<int64_t> parentID,
                    const std::string& alt)
{
    AM_Sqlite::Statement statement(
        connection,
        "INSERT INTO tagGroups(tagGroupID, name, mode, parentID, alt) VALUES(?,?,?,?,?);");
    statement.bindInt64(1, tagGroupID);
    statement.bindText(2, name);
    statement.bindInt64(3, mode);
    // A missing parent must be stored as NULL and not as 0, since findTagGroupID looks for such
    // groups with IS NULL.
    if (parentID)
        statement.bindInt64(4, *parentID);
    else
        statement.bindNull(4);
    bindOptionalText(statement, 5, alt);
    statement.stepRow();
}

void insertTag(const AM_Sqlite::Connection& connection, int64_t tagID, const std::string& name,
               int64_t tagGroupID, const std::string& alt)
{
    // Preparing and binding are inside the try as well, so their exceptions are logged too.
    // Nothing is returned, so a caller cannot tell a refused row from a stored one.
    try
    {
        AM_Sqlite::Statement statement(
            connection, "INSERT INTO tags(tagID, name, tagGroupID, alt) VALUES(?,?,?,?);");
        statement.bindInt64(1, tagID);
        statement.bindText(2, name);
        statement.bindInt64(3, tagGroupID);
        bindOptionalText(statement, 4, alt);
        statement.stepRow();
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
}

std::optional<int64_t> findTagGroupID(const AM_Sqlite::Connection& connection,
                                      const Description* model, const std::string& name,
                                      std::optional<int64_t> parentID)
{
    try
    {
        // Two texts are needed because in SQL "parentID=NULL" is never true, even for a NULL
        // parent. Only the first has a second placeholder, hence the conditional bind below.
        AM_Sqlite::Statement statement(
            connection,
            parentID ? "SELECT tagGroupID FROM tagGroups WHERE name=? AND parentID=?;"
                     : "SELECT tagGroupID FROM tagGroups WHERE name=? AND parentID IS NULL;");
        statement.bindText(1, name);
        if (parentID)
            statement.bindInt64(2, *parentID);
        if (statement.stepRow())
            return statement.columnInt64(0);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        // Returns here, so an SQLite error does not lead to the search by alias.
        return std::nullopt;
    }
    // Reached only when no row matched. This search goes by name alone, so the group found may
    // have another parent than parentID.
    if (model)
        if (const TagGroup* group = model->findGroupByAlias(name))
            return group->tagGroupID;
    return std::nullopt;
}

std::optional<int64_t> findTagID(const AM_Sqlite::Connection& connection, const std::string& name,
                                 int64_t tagGroupID)
{
    // The group is part of the search because tags in different groups may share a name. The name
    // column has no collation of its own, so "pad" does not find "Pad".
    AM_Sqlite::Statement statement(connection,
                                   "SELECT tagID FROM tags WHERE name=? AND tagGroupID=?;");
    statement.bindText(1, name);
    statement.bindInt64(2, tagGroupID);
    if (!statement.stepRow())
        return std::nullopt;
    return statement.columnIsNull(0) ? -1 : statement.columnInt64(0);
}

} // namespace AM_Tags
