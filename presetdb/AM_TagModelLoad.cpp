// Loading the tag model from the attached tags database.
#include "presetdb/AM_TagsDatabase.h"

#include <regex>

namespace AM_Tags
{

namespace
{

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The alt column split at every "/", each piece trimmed; empty pieces are
// no names.
std::vector<std::string> splitAliases(const std::string& alt)
{
    static const std::regex kSeparator("[/]");
    std::vector<std::string> names;
    for (std::sregex_token_iterator it(alt.begin(), alt.end(), kSeparator, -1), end; it != end;
         ++it)
    {
        std::string name = trimmed(*it);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

void loadGlobals(Description& model, const AM_Sqlite::Connection& connection)
{
    // A new model describes an effect until the database says otherwise.
    model.nksKind = Description::kNksEffect;
    AM_Sqlite::Statement globals(connection,
                                 "SELECT displaysGroups, NKSKind FROM tagsDB.tagGlobals;");
    if (globals.stepRow())
    {
        model.displaysGroups = globals.columnInt64(0) != 0;
        model.nksKind =
            globals.columnInt64(1) != 0 ? Description::kNksEffect : Description::kNksInstrument;
    }
    AM_Sqlite::Statement version(connection, "SELECT NKSVersion FROM tagsDB.tagGlobals;");
    if (version.stepRow())
        model.nksVersion =
            version.columnInt64(0) != 0 ? Description::kNksVersion15 : Description::kNksVersion10;
}

void loadGroups(Description& model, const AM_Sqlite::Connection& connection)
{
    AM_Sqlite::Statement rows(
        connection, "SELECT tagGroupID, name, mode, parentID, alt FROM tagsDB.tagGroups;");
    while (rows.stepRow())
    {
        TagGroup group;
        group.tagGroupID = rows.columnInt64(0);
        group.name = rows.columnText(1);
        group.mode = static_cast<uint32_t>(rows.columnInt64(2));
        if (!rows.columnIsNull(3))
            group.parentID = rows.columnInt64(3);
        group.aliases = splitAliases(rows.columnText(4));
        group.displayName = model.nksKind == Description::kNksEffect && group.name == "Features"
                                ? std::string("Application")
                                : group.name;
        model.groups.push_back(std::move(group));
    }
}

void loadTags(Description& model, const AM_Sqlite::Connection& connection)
{
    AM_Sqlite::Statement rows(connection, "SELECT tagID, name, tagGroupID, alt FROM tagsDB.tags;");
    while (rows.stepRow())
    {
        const int64_t groupID = rows.columnIsNull(2) ? -1 : rows.columnInt64(2);
        TagGroup* group = nullptr;
        for (TagGroup& candidate : model.groups)
            if (candidate.tagGroupID == groupID)
            {
                group = &candidate;
                break;
            }
        if (!group)
            continue;
        Tag tag;
        tag.tagID = rows.columnInt64(0);
        tag.name = rows.columnText(1);
        tag.aliases = splitAliases(rows.columnText(3));
        group->low = std::min(group->low, tag.tagID);
        group->high = std::max(group->high, tag.tagID);
        group->tags.push_back(std::move(tag));
    }
}

} // namespace

void loadDescription(Description& model, const AM_Sqlite::Connection& connection)
{
    loadGlobals(model, connection);
    loadGroups(model, connection);
    loadTags(model, connection);
}

} // namespace AM_Tags
