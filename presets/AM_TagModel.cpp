// Look-ups of the tag model.
#include "presets/AM_TagModel.h"

namespace AM_Tags
{

// Compares names and searches the tag model in plain list order, so among duplicates the first
// match wins. Most searches take the comparison from the caller, while findGroupByAlias is always
// exact. The results point into the model's own vectors, so they hold only while those are not
// changed, and null means nothing was found.
bool sameName(std::string_view a, std::string_view b)
{
    return a == b;
}

// Only A to Z are folded, independent of the locale; all other bytes, including those of accented
// UTF-8 letters, must match exactly.
bool sameNameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const Tag* TagGroup::findTagByName(std::string_view wanted, const NameCompare& compare) const
{
    for (const Tag& tag : tags)
        if (compare(tag.name, wanted))
            return &tag;
    return nullptr;
}

const Tag* TagGroup::findTagByAlias(std::string_view wanted, const NameCompare& compare) const
{
    for (const Tag& tag : tags)
        for (const std::string& alias : tag.aliases)
            if (compare(alias, wanted))
                return &tag;
    return nullptr;
}

const TagGroup* Description::findGroupByAlias(std::string_view wanted) const
{
    for (const TagGroup& group : groups)
        for (const std::string& alias : group.aliases)
            if (alias == wanted)
                return &group;
    return nullptr;
}

const TagGroup* Description::findGroupByName(std::string_view wanted,
                                             const NameCompare& compare) const
{
    for (const TagGroup& group : groups)
        if (compare(group.name, wanted))
            return &group;
    return nullptr;
}

// A group whose range was never set has low above high, so it holds no ID and is passed over in
// both rounds.
const TagGroup* Description::groupOfTag(int64_t tagID) const
{
    for (const TagGroup& group : groups)
        if (group.parentID && group.holdsID(tagID))
            return &group;
    for (const TagGroup& group : groups)
        if (!group.parentID && group.holdsID(tagID))
            return &group;
    return nullptr;
}

} // namespace AM_Tags
