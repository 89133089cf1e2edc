// Look-ups of the tag model.
#include "presets/AM_TagModel.h"

namespace AM_Tags
{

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

} // namespace AM_Tags
