// The default NKS mapping: name resolution against the tag model and the
// lists stored under the resolved names.
#include "presets/NKS_Mapping.h"

#include <algorithm>
#include <string_view>

namespace
{

// Stores lists of types and modes under names from the tag model and looks them up again. The
// functions that add mappings and those that get them first run their names through resolveTag or
// resolveCategory, which replace an alias by the tag's or group's name, so an entry added under an
// alias is found under the name too. A name the model doesn't know adds nothing and gets an empty
// list. Tag names are compared exactly, byte by byte. The predefined lists bypass all this.
bool sameBytes(std::string_view a, std::string_view b)
{
    return a == b;
}

// The list stored under key, or an empty list.
template <typename Map>
typename Map::mapped_type listUnder(const Map& lists, const typename Map::key_type& key)
{
    // find rather than operator[], because the map is const and a lookup must not create an empty
    // entry.
    const auto found = lists.find(key);
    return found == lists.end() ? typename Map::mapped_type() : found->second;
}

// Modes of a named tag in a group of the tag model.
std::vector<std::string> modesOfTag(const std::map<std::string, std::vector<std::string>>& lists,
                                    const std::string& name, const AM_Tags::TagGroup* group)
{
    std::string resolved = name;
    if (!NKS_DefaultMapping::resolveTag(resolved, group))
        return {};
    return listUnder(lists, resolved);
}

} // namespace

bool NKS_DefaultMapping::resolveTag(std::string& name, const AM_Tags::TagGroup* group)
{
    if (!group)
        return false;
    const AM_Tags::Tag* tag = group->findTagByName(name, sameBytes);
    if (!tag)
        tag = group->findTagByAlias(name, sameBytes);
    if (!tag)
        return false;
    // Changed only on success; a failed call leaves the caller's text as it was.
    name = tag->name;
    return true;
}

const AM_Tags::TagGroup* NKS_DefaultMapping::findGroup(const AM_Tags::Description& tags,
                                                       const std::string& name)
{
    for (const AM_Tags::TagGroup& group : tags.groups)
        if (group.name == name)
            return &group;
    return nullptr;
}

bool NKS_DefaultMapping::resolveCategory(std::string& category, std::string& subCategory,
                                         const AM_Tags::Description& tags)
{
    const AM_Tags::TagGroup* group = findGroup(tags, category);
    if (!group)
        group = tags.findGroupByAlias(category);
    if (!group)
        return false;
    // category is already replaced when resolveTag then fails on the subcategory, so after a false
    // return the pair may be half resolved. The callers work on their own copy, key, and drop it.
    category = group->name;
    return resolveTag(subCategory, group);
}

std::vector<NKS_TypePair> NKS_DefaultMapping::getTypes(const NKS_CategoryPair& category,
                                                       const std::vector<std::string>& features,
                                                       const std::vector<std::string>&,
                                                       const AM_Tags::Description& tags) const
{
    NKS_CategoryPair key = category;
    if (!resolveCategory(key.first, key.second, tags))
        return {};
    // These types apply to mono and poly sounds alike and come first in the result; the mono or
    // poly list follows, with duplicates kept.
    std::vector<NKS_TypePair> types = listUnder(categoryTypes, key);
    std::string mono = "Mono";
    // mono becomes the model's name for that tag, and features must hold exactly this name.
    // Without a "Features" group, without such a tag or without the feature, the poly list is
    // used.
    const bool isMono = resolveTag(mono, findGroup(tags, "Features")) &&
                        std::find(features.begin(), features.end(), mono) != features.end();
    const std::vector<NKS_TypePair> variant =
        listUnder(isMono ? monoCategoryTypes : polyCategoryTypes, key);
    types.insert(types.end(), variant.begin(), variant.end());
    return types;
}

std::vector<std::string> NKS_DefaultMapping::getCategoryModes(
    const NKS_CategoryPair& category, const std::vector<std::string>&,
    const std::vector<std::string>&, const AM_Tags::Description& tags) const
{
    NKS_CategoryPair key = category;
    if (!resolveCategory(key.first, key.second, tags))
        return {};
    return listUnder(categoryModes, key);
}

std::vector<std::string> NKS_DefaultMapping::getFeatureModes(const std::string& feature,
                                                             const std::vector<NKS_CategoryPair>&,
                                                             const std::vector<std::string>&,
                                                             const AM_Tags::Description& tags) const
{
    return modesOfTag(featureModes, feature, findGroup(tags, "Features"));
}

std::vector<std::string> NKS_DefaultMapping::getCharacterModes(
    const std::string& character, const std::vector<NKS_CategoryPair>&,
    const std::vector<std::string>&, const AM_Tags::Description& tags) const
{
    return modesOfTag(characterModes, character, findGroup(tags, "Character"));
}

void NKS_DefaultMapping::addTypeMapping(int32_t mapKind, const std::string& category,
                                        const std::string& subCategory, const std::string& type,
                                        const std::string& subType,
                                        const AM_Tags::Description& tags)
{
    // A mapKind other than the three known ones gives null, and the call adds nothing.
    TypeLists* lists = mapKind == kCategory       ? &categoryTypes
                       : mapKind == kMonoCategory ? &monoCategoryTypes
                       : mapKind == kPolyCategory ? &polyCategoryTypes
                                                  : nullptr;
    NKS_CategoryPair key{category, subCategory};
    // The key is resolved before it is used, because operator[] creates an entry for whatever key
    // it gets.
    if (!lists || !resolveCategory(key.first, key.second, tags))
        return;
    (*lists)[key].emplace_back(type, subType);
}

void NKS_DefaultMapping::addFeatureMode(const std::string& feature, const std::string& mode,
                                        const AM_Tags::TagGroup* featuresGroup)
{
    std::string name = feature;
    // A null group counts as unresolved and adds nothing. Repeated calls append, so modes keep the
    // order of the calls and duplicates stay.
    if (resolveTag(name, featuresGroup))
        featureModes[name].push_back(mode);
}

void NKS_DefaultMapping::addCharacterMode(const std::string& character, const std::string& mode,
                                          const AM_Tags::TagGroup* characterGroup)
{
    std::string name = character;
    if (resolveTag(name, characterGroup))
        characterModes[name].push_back(mode);
}

void NKS_DefaultMapping::addCategoryMode(const std::string& category,
                                         const std::string& subCategory, const std::string& mode,
                                         const AM_Tags::Description& tags)
{
    NKS_CategoryPair key{category, subCategory};
    // A category's modes need a known subcategory as well, since the key is the pair.
    if (resolveCategory(key.first, key.second, tags))
        categoryModes[key].push_back(mode);
}

void NKS_DefaultMapping::addPredefinedType(const std::string& type, const std::string& subType)
{
    // Kept as given, without a look at the tag model.
    predefinedTypes.emplace_back(type, subType);
}

void NKS_DefaultMapping::addPredefinedMode(const std::string& mode)
{
    predefinedModes.push_back(mode);
}
