// The folders of the patch library that group presets by what the database
// knows of them (searches, banks, favourite marks, tags, authors, duplicate
// names), as the preset manager asks for them while it builds the tree.
//
// The factory makes the category folder classes; a caller may put another
// factory in its place (the preset manager takes one).
//
// Thread: user interface.
#pragma once

#include "presets/library/PresetFolder.h"

#include <cstdint>
#include <memory>

namespace AM_Presets
{
class SearchList;
}
namespace AM_Tags
{
struct Tag;
} // namespace AM_Tags

class PresetCategoryFolders
{
public:
    virtual ~PresetCategoryFolders() = default;

    // A search list's folder, named by the list's title; history tells the
    // search history from the saved searches.
    virtual std::unique_ptr<PresetFolder>
    createSearchFolder(std::shared_ptr<AM_Presets::SearchList> list, bool history);
    // "Bank".
    virtual std::unique_ptr<PresetFolder> createBankFolder();
    // "Favourites" with one favourite folder for each mark 1 to count - 1.
    virtual std::unique_ptr<PresetFolder> createFavouritesFolder(int32_t markCount);
    // The folder of one mark, named by favouriteMarkName (0 is "Junk").
    virtual std::unique_ptr<PresetFolder> createFavouriteFolder(int32_t mark);
    // The folder of one tag; inGroup tells a tag listed directly under
    // "Categories" from one under its group's folder; parentTagID is the
    // tag a group folder stands for, when it stands for one.
    virtual std::unique_ptr<PresetFolder> createTagFolder(const AM_Tags::Tag& tag, bool inGroup,
                                                          std::optional<int64_t> parentTagID);
    // A folder of tags named by the group's display name, standing for the
    // parent tag (none: a plain grouping folder with the tags icon).
    virtual std::unique_ptr<PresetFolder> createTagGroupFolder(const std::string& displayName,
                                                               std::optional<int64_t> parentTagID);
    // "[no Tags]".
    virtual std::unique_ptr<PresetFolder> createUntaggedFolder();
    // "Author".
    virtual std::unique_ptr<PresetFolder> createAuthorFolder();
    // "Duplicate Names".
    virtual std::unique_ptr<PresetFolder> createDuplicateNameFolder();
};
