// Loading the tag model from the attached tags database.
#include "presetdb/AM_TagsDatabase.h"

#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <regex>

namespace AM_Tags
{

namespace
{

// The alt column split at every "/", each piece trimmed; empty pieces are
// no names.
std::vector<std::string> splitAliases(const std::string& alt)
{
    // Static, so the expression is compiled on the first call only and not once for each row the
    // loaders read.
    static const std::regex kSeparator("[/]");
    // The index -1 asks the iterator for the text between the matches instead of the slashes
    // themselves. "Bass/ Low End //Sub" gives "Bass", " Low End ", an empty piece and "Sub"; after
    // trimming, three names remain.
    const std::vector<std::string> pieces(
        std::sregex_token_iterator(alt.begin(), alt.end(), kSeparator, -1),
        std::sregex_token_iterator());
    return AM_STD::trimAll(pieces, true);
}

// With an empty tagGlobals table neither block runs: nksKind stays at the effect set here, while
// displaysGroups and nksVersion keep whatever the passed model held.
void loadGlobals(Description& model, const AM_Sqlite::Connection& connection)
{
    // A new model describes an effect until the database says otherwise.
    model.nksKind = Description::kNksEffect;
    AM_Sqlite::Statement globals(connection,
                                 "SELECT displaysGroups, NKSKind FROM tagsDB.tagGlobals;");
    if (globals.stepRow())
    {
        // Any non-zero number counts as true. The row that createTagTables writes ends in 1,1,0
        // and so loads as displaysGroups true, kNksEffect and, by the second query, kNksVersion10.
        model.displaysGroups = globals.columnInt64(0) != 0;
        model.nksKind =
            globals.columnInt64(1) != 0 ? Description::kNksEffect : Description::kNksInstrument;
    }
    AM_Sqlite::Statement version(connection, "SELECT NKSVersion FROM tagsDB.tagGlobals;");
    if (version.stepRow())
        model.nksVersion =
            version.columnInt64(0) != 0 ? Description::kNksVersion15 : Description::kNksVersion10;
}

// Appends to model.groups without clearing it, so loading twice into one model would hold each
// group twice.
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
        // A NULL parent leaves parentID as a new TagGroup has it, so a group without a parent is
        // not mistaken for a child of group 0, which is a usable ID.
        if (!rows.columnIsNull(3))
            group.parentID = rows.columnInt64(3);
        group.aliases = splitAliases(rows.columnText(4));
        // Only the shown name changes, and only for effects; name keeps the stored "Features",
        // which feedNksMapping looks up. This reads nksKind, so loadGlobals must have run.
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
        // A NULL group becomes -1 and then goes through the same search as any other ID.
        const int64_t groupID = rows.columnIsNull(2) ? -1 : rows.columnInt64(2);
        TagGroup* group = nullptr;
        for (TagGroup& candidate : model.groups)
            if (candidate.tagGroupID == groupID)
            {
                // The pointer stays valid through this row because the loop adds tags to the
                // groups but never resizes model.groups.
                group = &candidate;
                break;
            }
        // A tag whose group is not in the model is left out of it without an error.
        if (!group)
            continue;
        Tag tag;
        tag.tagID = rows.columnInt64(0);
        tag.name = rows.columnText(1);
        tag.aliases = splitAliases(rows.columnText(3));
        // The range widens with each tag, in whatever order the rows come: IDs 12, 7 and 30 leave
        // low at 7 or less and high at 30 or more.
        group->low = std::min(group->low, tag.tagID);
        group->high = std::max(group->high, tag.tagID);
        group->tags.push_back(std::move(tag));
    }
}

} // namespace

// The order matters: the groups' display names depend on nksKind, and each tag is put into a group
// that must already be in the model.
void loadDescription(Description& model, const AM_Sqlite::Connection& connection)
{
    loadGlobals(model, connection);
    loadGroups(model, connection);
    loadTags(model, connection);
}

// Expects a model already filled by loadDescription, since the type and category mappings are
// given the model and the feature and character modes a group found in it.
void feedNksMapping(const Description& model, const AM_Sqlite::Connection& connection,
                    NKS_Mapping& mapping)
{
    AM_Sqlite::Statement types(connection, "SELECT type,subtype FROM tagsDB.NKSPreDefinedTypes;");
    while (types.stepRow())
        mapping.addPredefinedType(types.columnText(0), types.columnText(1));
    AM_Sqlite::Statement modes(connection, "SELECT mode FROM tagsDB.NKSPreDefinedModes;");
    while (modes.stepRow())
        mapping.addPredefinedMode(modes.columnText(0));
    AM_Sqlite::Statement maps(
        connection, "SELECT maptype,category,subcategory,type,subtype FROM tagsDB.NKSTypes;");
    while (maps.stepRow())
        mapping.addTypeMapping(static_cast<int32_t>(maps.columnInt64(0)), maps.columnText(1),
                               maps.columnText(2), maps.columnText(3), maps.columnText(4), model);
    const TagGroup* features = model.findGroupByName("Features", sameName);
    AM_Sqlite::Statement featureModes(connection,
                                      "SELECT feature,mode FROM NKSFeatureApplicationModes;");
    while (featureModes.stepRow())
        mapping.addFeatureMode(featureModes.columnText(0), featureModes.columnText(1), features);
    const TagGroup* characters = model.findGroupByName("Character", sameName);
    AM_Sqlite::Statement characterModes(connection,
                                        "SELECT character,mode FROM tagsDB.NKSCharacterModes;");
    while (characterModes.stepRow())
        mapping.addCharacterMode(characterModes.columnText(0), characterModes.columnText(1),
                                 characters);
    // Tested first because preparing a SELECT on a table that does not exist is an error in
    // SQLite. The return leaves everything added above in the mapping, but also skips whatever is
    // placed after this block.
    if (!AM_Sqlite::tableExists(connection, "tagsDB.NKSCategoryModes"))
        return;
    AM_Sqlite::Statement categoryModes(
        connection, "SELECT category,subcategory,mode FROM tagsDB.NKSCategoryModes;");
    while (categoryModes.stepRow())
        mapping.addCategoryMode(categoryModes.columnText(0), categoryModes.columnText(1),
                                categoryModes.columnText(2), model);
}

} // namespace AM_Tags
