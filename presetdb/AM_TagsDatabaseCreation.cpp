// The definition text's items as tag groups and tags of the tags database.
#include "presetdb/AM_TagRows.h"
#include "presetdb/AM_TagsDatabase.h"

#include <stdexcept>

namespace AM_Tags
{

namespace
{

// Tag ids are the id of their group times this, counted up from there: group 3 numbers its tags
// from 30000.
constexpr int64_t kIDsPerGroup = 10000;

std::string altText(std::optional<std::string_view> alt)
{
    return alt ? std::string(*alt) : std::string();
}

} // namespace

void DatabaseCreationDelegate::number(int32_t count)
{
    // The later value of optionalInteger() is the count as given here, while the marks themselves
    // are made by createFavouritesGroup().
    createFavouritesGroup(connection, count);
    nextTagID += count;
    favouritesCount = count;
}

void DatabaseCreationDelegate::key(std::string_view name)
{
    const std::string text(name);
    // The lookup passes no parent, so the name is compared with top-level groups. It comes before
    // the insert, so a duplicate throws without adding a row.
    if (findTagGroupID(connection, nullptr, text, std::nullopt))
        throw std::runtime_error("tag list has tag-category with same name: " + text);
    const uint32_t mode = text == "Character" ? TagGroup::kModeCharacter : TagGroup::kModeOrdinary;
    insertTagGroup(connection, nextGroupID, text, mode, std::nullopt, "");
    nextTagID = nextGroupID * kIDsPerGroup;
    currentCategory = nextGroupID++;
    // Without this reset, items directly under the new key would be filed in the last sub-category
    // of the key before it.
    currentSubCategory.reset();
}

void DatabaseCreationDelegate::group(std::string_view key, std::string_view name,
                                     std::optional<std::string_view> alt)
{
    const std::string category(key);
    const std::string text(name);
    const std::optional<int64_t> top = findTagGroupID(connection, nullptr, category, std::nullopt);
    if (!top)
        throw std::runtime_error("tag list has not tag-category with name " + category +
                                 " requested by " + text);
    // top holds a value here, so an unset currentCategory also differs and throws.
    if (top != currentCategory)
        throw std::runtime_error("tag list category set to different category");
    if (findTagGroupID(connection, nullptr, text, currentCategory))
        throw std::runtime_error("tag list has sub-category with same name " + text +
                                 " of category" + category);
    // Categories and sub-categories draw from one counter. If key() took id 4, its first
    // sub-category gets 5 and tags from 50000.
    const int64_t id = nextGroupID++;
    insertTagGroup(connection, id, text, TagGroup::kModeOrdinary, currentCategory, altText(alt));
    nextTagID = id * kIDsPerGroup;
    currentSubCategory = id;
    // Unless hidden(0) came earlier, the sub-category's own name becomes its first tag, so with id
    // 5 it takes 50000 and the first value 50001.
    if (displaysGroups.value_or(true))
        insertTag(connection, nextTagID++, text, id, altText(alt));
}

void DatabaseCreationDelegate::value(std::string_view, std::string_view, std::string_view name,
                                     std::optional<std::string_view> alt, int32_t)
{
    // The key and sub-category arguments are ignored; the ids left by the last key() and group()
    // decide the target.
    const std::optional<int64_t> target = currentSubCategory ? currentSubCategory : currentCategory;
    if (!target)
        return; // no key before the item: nothing to file it under
    const std::string text(name);
    if (findTagID(connection, text, *target))
        throw std::runtime_error("tag already registered: " + text);
    insertTag(connection, nextTagID++, text, *target, altText(alt));
}

void DatabaseCreationDelegate::hidden(int32_t flag)
{
    // An UPDATE changes existing rows only, so createTagTables() must have inserted the tagGlobals
    // row before.
    AM_Sqlite::execute(connection, flag ? "UPDATE tagGlobals SET displaysGroups=1;"
                                        : "UPDATE tagGlobals SET displaysGroups=0;");
    displaysGroups = flag != 0;
}

} // namespace AM_Tags
