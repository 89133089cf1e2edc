// Look-ups of the tag model that turn tag IDs into texts and texts into tag
// IDs: qualified names, comma-separated lists, colon paths and the texts of
// a preset's metadata block.
#include "presets/AM_TagModel.h"

#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <algorithm>

namespace AM_Tags
{

namespace
{

// Translates between tag IDs and texts by searching the description's groups and their tags;
// nothing here changes the model. Texts are first cut into pieces by split, and tags are then
// matched by name before alias. Returned pointers refer into the model and string views into the
// input text, so they hold only while those stay unchanged. What groupNameOfTag writes in mode 1
// is the form that tagIDsFromText reads back.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
        // piece, so callers can rely on at least one element.
        pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

const Tag* tagByNameOrAlias(const TagGroup& group, std::string_view name, const NameCompare& same)
{
    // A name match anywhere in the group beats an alias match, even when the alias belongs to an
    // earlier tag.
    if (const Tag* tag = group.findTagByName(name, same))
        return tag;
    return group.findTagByAlias(name, same);
}

const Tag* tagWithID(const TagGroup& group, int64_t tagID)
{
    for (const Tag& tag : group.tags)
        if (tag.tagID == tagID)
            return &tag;
    return nullptr;
}

} // namespace

const Tag* Description::findTag(int64_t tagID) const
{
    const TagGroup* group = groupOfTag(tagID);
    return group ? tagWithID(*group, tagID) : nullptr;
}

std::vector<const TagGroup*> Description::subGroups(int64_t groupID) const
{
    std::vector<const TagGroup*> found;
    for (const TagGroup& group : groups)
        if (group.parentID && *group.parentID == groupID)
            found.push_back(&group);
    return found;
}

size_t Description::tagCount(const TagGroup& group) const
{
    // A group without tags of its own counts its direct subgroups instead.
    return group.tags.empty() ? subGroups(group.tagGroupID).size() : group.tags.size();
}

std::string Description::groupNameOfTag(int64_t tagID, int mode) const
{
    const TagGroup* group = groupOfTag(tagID);
    const Tag* tag = group ? tagWithID(*group, tagID) : nullptr;
    if (!tag)
        return std::string();
    if (mode == 1)
    {
        if (!group->parentID)
            return tag->name;
        // Tag "Sub" in subgroup "Bass" gives "Bass:Sub", while tag "Bass" in the same group
        // shortens to "Bass".
        return tag->name == group->name ? group->name : group->name + ":" + tag->name;
    }
    // Mode 2 without an alias falls through to the plain name, as does every mode other than 1 and
    // 2.
    if (mode == 2 && !tag->aliases.empty())
        return tag->aliases.front();
    return tag->name;
}

std::string Description::tagNamesText(const std::vector<int64_t>& tagIDs) const
{
    std::string text;
    for (size_t i = 0; i < tagIDs.size(); ++i)
        text += (i ? ", " : "") + groupNameOfTag(tagIDs[i], 1);
    return text;
}

std::vector<int64_t> Description::tagIDsFromText(std::string_view text,
                                                 const TagGroup& category) const
{
    auto groupNamed = [&](std::string_view name)
    {
        const TagGroup* group = findGroupByName(name, sameName);
        return group ? group : findGroupByAlias(name);
    };
    // Subgroups decide how items are read: without them each item names a tag of category itself,
    // with them each item names a group and perhaps a tag.
    const bool hasSubGroups = !subGroups(category.tagGroupID).empty();
    std::vector<int64_t> ids;
    std::vector<std::string> items;
    for (std::string_view piece : split(text, ','))
        items.emplace_back(piece);
    for (const std::string& item : AM_STD::trimAll(items, false))
    {
        if (!hasSubGroups)
        {
            if (const Tag* tag = tagByNameOrAlias(category, item, sameName))
                ids.push_back(tag->tagID);
            continue;
        }
        // An item without a colon stands for the group's first tag. The short form that
        // groupNameOfTag writes for a tag named like its group therefore comes back as the same ID
        // only if that tag is first in the group.
        const size_t colon = item.find(':');
        if (!item.empty() && colon != std::string_view::npos)
        {
            const TagGroup* group = groupNamed(item.substr(0, colon));
            const Tag* tag =
                group ? tagByNameOrAlias(*group, item.substr(colon + 1), sameName) : nullptr;
            if (tag)
                ids.push_back(tag->tagID);
        }
        else if (const TagGroup* group = groupNamed(item); group && !group->tags.empty())
            ids.push_back(group->tags.front().tagID);
    }
    // unique drops only neighbouring repeats, so the sort must come first: 7, 3, 7 becomes 3, 7.
    // The order of the text is lost.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::vector<const Tag*> Description::findTagsByPath(std::string_view text) const
{
    std::vector<std::string_view> parts = split(text, ':');
    std::vector<const Tag*> found;
    if (parts.size() == 1)
    {
        // A lone name may match in several groups; each group adds at most one tag.
        for (const TagGroup& group : groups)
            if (const Tag* tag = tagByNameOrAlias(group, parts[0], sameNameIgnoringAsciiCase))
                found.push_back(tag);
        return found;
    }
    if (parts.size() == 3)
    {
        if (!sameNameIgnoringAsciiCase(parts[0], "Category") &&
            !sameNameIgnoringAsciiCase(parts[0], "Cat"))
            return found;
        // "Cat:Bass:Sub" loses its prefix here and goes on as "Bass:Sub".
        parts.erase(parts.begin());
    }
    if (parts.size() != 2)
        return found;
    if (const TagGroup* group = findGroupByName(parts[0], sameNameIgnoringAsciiCase))
        if (const Tag* tag = tagByNameOrAlias(*group, parts[1], sameNameIgnoringAsciiCase))
            found.push_back(tag);
    return found;
}

std::vector<Tag> Description::tagTextsByCategory(int64_t groupID,
                                                 const PresetMetaData& metaData) const
{
    std::vector<Tag> texts;
    const std::vector<const TagGroup*> subs = subGroups(groupID);
    if (!subs.empty())
    {
        for (const TagGroup* sub : subs)
        {
            const auto entry = metaData.tags.find(sub->tagGroupID);
            if (entry == metaData.tags.end())
                continue;
            for (int64_t id : entry->second)
            {
                const Tag* tag = tagWithID(*sub, id);
                Tag text;
                // An ID the subgroup doesn't know still yields an entry, with ID -1 and no name
                // assigned, whereas the branch for a plain group below skips it.
                text.tagID = tag ? tag->tagID : -1;
                if (tag)
                    text.name = sub->name + ":" + tag->name;
                texts.push_back(std::move(text));
            }
        }
        return texts;
    }
    const auto entry = metaData.tags.find(groupID);
    if (entry == metaData.tags.end())
        return texts;
    const TagGroup* group = nullptr;
    for (const TagGroup& candidate : groups)
        if (candidate.tagGroupID == groupID)
        {
            group = &candidate;
            break;
        }
    if (!group)
        return texts;
    for (int64_t id : entry->second)
        if (const Tag* tag = tagWithID(*group, id))
            texts.push_back(*tag);
    return texts;
}

} // namespace AM_Tags
