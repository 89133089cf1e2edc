// The tag model: tag groups with their IDs, ranges, alternative names and
// tags, and the look-ups the metadata, NKS and preset database code make.
// The preset database fills it from its tags database; tests and tools that
// have no database fill it themselves.
//
// Tag IDs: 0 is the junk mark, 1 up to the favourites count minus 1 the
// favourite marks (every ID up to 9999 counts as a mark), group g of the
// definition text owns the IDs from g * 10000.
#pragma once

#include "presets/AM_PresetMetaData.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NKS_DefaultMapping;

namespace AM_Tags
{

// Compares two names; true when they are equal for the caller's purpose.
using NameCompare = std::function<bool(std::string_view, std::string_view)>;

// Byte-for-byte equality, and equality with ASCII letters folded.
bool sameName(std::string_view a, std::string_view b);
bool sameNameIgnoringAsciiCase(std::string_view a, std::string_view b);

// The smallest definition tag ID; every smaller ID is a mark.
constexpr int64_t kFirstDefinitionTagID = 10000;

struct Tag
{
    std::string name;
    std::vector<std::string> aliases;
    int64_t tagID = 0;
};

struct TagGroup
{
    // The group modes.
    static constexpr uint32_t kModeOrdinary = 0;
    static constexpr uint32_t kModeCharacter = 1;  // tags pair up as opposites 2k / 2k+1
    static constexpr uint32_t kModeFavourites = 2; // the marks of a default tags database

    std::string name;
    std::vector<std::string> aliases;
    std::vector<Tag> tags;
    int64_t tagGroupID = 0;
    // The name as shown: "Features" shows as "Application" in an effect.
    std::string displayName = {};
    uint32_t mode = kModeOrdinary;
    // Present for a sub-group (a sub-category of "Categories").
    std::optional<int64_t> parentID = {};
    // The smallest and largest tag ID of the group's tags.
    int64_t low = std::numeric_limits<int64_t>::max();
    int64_t high = std::numeric_limits<int64_t>::min();

    // The first tag whose name compares equal, or null.
    const Tag* findTagByName(std::string_view name, const NameCompare& compare) const;
    // The first tag one of whose alternative names compares equal, or null.
    const Tag* findTagByAlias(std::string_view name, const NameCompare& compare) const;
    bool holdsID(int64_t tagID) const { return low <= tagID && tagID <= high; }
};

struct Description
{
    static constexpr int32_t kNksInstrument = 0; // "Synth" in the mapping file
    static constexpr int32_t kNksEffect = 1;     // "FX"
    static constexpr int32_t kNksVersion10 = 0;  // "NKSVersion=1.0"
    static constexpr int32_t kNksVersion15 = 1;  // "NKSVersion=1.5"

    std::vector<TagGroup> groups;
    // The NKS mapping fed from the tags database's NKS tables when it loads;
    // absent for a model with one group only. Filled once, then only read.
    std::shared_ptr<const NKS_DefaultMapping> nksMapping;
    int32_t nksKind = kNksInstrument;
    int32_t nksVersion = kNksVersion10;
    // False when the categories were declared "CategoriesHidden".
    bool displaysGroups = true;

    // The first group one of whose alternative names equals the name byte
    // for byte, or null.
    const TagGroup* findGroupByAlias(std::string_view name) const;
    // The first group whose name compares equal, or null.
    const TagGroup* findGroupByName(std::string_view name, const NameCompare& compare) const;
    // The group a tag ID belongs to: the first sub-group whose range holds
    // it, else the first top-level group whose range holds it, else null.
    const TagGroup* groupOfTag(int64_t tagID) const;
    // The tag of that ID in its group (groupOfTag), or null: an ID in a
    // group's range names no tag once the definition has dropped it.
    const Tag* findTag(int64_t tagID) const;
    // The groups whose parent is the group, in group order.
    std::vector<const TagGroup*> subGroups(int64_t groupID) const;
    // The group's tags, or the number of its sub-groups when it has none.
    size_t tagCount(const TagGroup& group) const;

    // The text that shows a tag: mode 0 its name, 1 its qualified name
    // ("Bass:Synth Bass"; the bare sub-group name for a sub-group's own tag),
    // 2 its first alternative name (or its name). Empty for an unknown ID.
    std::string groupNameOfTag(int64_t tagID, int mode) const;
    // The mode-1 texts of the IDs in order, separated by ", ".
    std::string tagNamesText(const std::vector<int64_t>& tagIDs) const;
    // The sorted, duplicate-free IDs a comma-separated list of tag names of
    // one category means. For a category with sub-groups an item is
    // "SubGroup:Tag" or "SubGroup" (its own tag); items are trimmed, their
    // two parts are not.
    std::vector<int64_t> tagIDsFromText(std::string_view text, const TagGroup& group) const;
    // The tags a colon path names ("Tag", "Group:Tag", "Category:Group:Tag"
    // or "Cat:Group:Tag"), ASCII letters compared without case.
    std::vector<const Tag*> findTagsByPath(std::string_view text) const;
    // The preset's tags of one top-level group as the texts to write into a
    // metadata block: "SubGroup:Tag" for sub-groups (also "Bass:Bass"), the
    // tags themselves for a flat group.
    std::vector<Tag> tagTextsByCategory(int64_t groupID, const PresetMetaData& metaData) const;
};

} // namespace AM_Tags
