// The folder query texts, assembled piece by piece so that their bytes stay
// exactly as the database readers and their tests expect them.
#include "presets/library/PresetFolderQueries.h"

#include "presetdb/AM_PresetRecords.h"

#include <utility>

namespace
{

// Builds SQL text by appending fixed pieces, the caller's condition and an optional folder path
// test. The condition count and list share one assembler and differ only in their SELECT head, so
// both cover the same joined rows. The tag count and the duplicate listing are put together
// separately, reusing the junk test or the mark limit.
constexpr const char* kMarkLimit = "10000";
constexpr const char* kJoinTail = "main.presets p LEFT JOIN main.tagMap m ON m.presetID = "
                                  "p.presetID ";
constexpr const char* kNotJunk =
    "p.presetID NOT IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=0)";

std::string conditionQuery(std::string head, const std::string& condition, bool showJunk,
                           std::optional<std::string> dbFolderPath)
{
    std::string sql = std::move(head);
    // The limit belongs to the ON part of the LEFT JOIN: a preset without a mark below it still
    // yields a row, with a null tagID. In the WHERE part it would drop those presets.
    sql.append(kJoinTail).append(" AND m.tagID < ").append(kMarkLimit);
    // WHERE is written only if at least one part follows. The condition goes in without
    // parentheses, so a top-level OR must bring its own.
    if (!showJunk || !condition.empty() || dbFolderPath)
    {
        sql.append(" WHERE ");
        bool first = true;
        const auto part = [&](const std::string& text)
        {
            if (!first)
                sql.append(" AND ");
            sql.append(text);
            first = false;
        };
        if (!condition.empty())
            part(condition);
        if (dbFolderPath)
            part(AM_Presets::buildFolderPathCondition(*dbFolderPath, "p.path"));
        if (!showJunk)
            part(kNotJunk);
    }
    sql.append(";");
    return sql;
}

} // namespace

std::string buildConditionCountQuery(const std::string& condition, bool showJunk,
                                     std::optional<std::string> dbFolderPath)
{
    return conditionQuery("SELECT COUNT(*) FROM ", condition, showJunk, std::move(dbFolderPath));
}

std::string buildConditionListQuery(const std::string& condition, bool showJunk,
                                    std::optional<std::string> dbFolderPath)
{
    return conditionQuery("SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM ", condition,
                          showJunk, std::move(dbFolderPath));
}

// Testing with IN instead of joining counts a preset once, however many tagMap rows it has. Tag 0
// without includeJunk gives 0, as the two tests exclude each other.
std::string buildTagFolderCountQuery(uint64_t tagID, bool includeJunk,
                                     std::optional<std::string> dbFolderPath)
{
    std::string sql = "SELECT COUNT(p.presetID) FROM main.presets p WHERE ";
    if (dbFolderPath)
        sql.append(AM_Presets::buildFolderPathCondition(*dbFolderPath, "p.path")).append(" AND ");
    sql.append("p.presetID IN (SELECT m.presetID FROM main.tagMap m WHERE m.tagID=")
        .append(std::to_string(tagID));
    if (includeJunk)
        sql.append(");");
    else
        sql.append(") AND ").append(kNotJunk).append(";");
    return sql;
}

std::string buildDuplicateNameQuery(std::optional<std::string> dbFolderPath)
{
    std::string sql = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM presets p LEFT "
                      "JOIN tagMap m ON m.presetID = p.presetID AND m.tagID < ";
    sql.append(kMarkLimit).append(" WHERE ");
    if (dbFolderPath)
        sql.append(AM_Presets::buildFolderPathCondition(*dbFolderPath, "p.path")).append(" AND ");
    // The inner SELECT ignores the folder, so a preset is listed even when its namesake lies
    // outside.
    sql.append("p.name IN (SELECT name FROM presets GROUP BY name HAVING COUNT(name) > 1) ORDER "
               "BY p.name COLLATE NOCASE");
    return sql;
}
