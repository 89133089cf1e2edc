// The tag model as the preset formats see it: tag groups with their
// alternative names and tags, and the look-ups the metadata and NKS code
// make. The preset database fills it from its tag definitions; until that
// database exists, callers fill it themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace AM_Tags
{

// Compares two names; true when they are equal for the caller's purpose.
using NameCompare = std::function<bool(std::string_view, std::string_view)>;

struct Tag
{
    std::string name;
    std::vector<std::string> aliases;
};

struct TagGroup
{
    std::string name;
    std::vector<std::string> aliases;
    std::vector<Tag> tags;

    // The first tag whose name compares equal, or null.
    const Tag* findTagByName(std::string_view name, const NameCompare& compare) const;
    // The first tag one of whose alternative names compares equal, or null.
    const Tag* findTagByAlias(std::string_view name, const NameCompare& compare) const;
};

struct Description
{
    static constexpr int32_t kNksInstrument = 0; // "Synth" in the mapping file
    static constexpr int32_t kNksEffect = 1;     // "FX"
    static constexpr int32_t kNksVersion10 = 0;  // "NKSVersion=1.0"
    static constexpr int32_t kNksVersion15 = 1;  // "NKSVersion=1.5"

    std::vector<TagGroup> groups;
    int32_t nksKind = kNksInstrument;
    int32_t nksVersion = kNksVersion10;

    // The first group one of whose alternative names equals the name byte
    // for byte, or null.
    const TagGroup* findGroupByAlias(std::string_view name) const;
};

} // namespace AM_Tags
