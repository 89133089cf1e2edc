// The category folders' names, as plain grouping folders.
#include "presets/library/PresetCategoryFolders.h"

#include "presetdb/AM_PresetRecords.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/AM_TagModel.h"

namespace
{

constexpr const char* kTagsIcon = "BrowserIcon-TagsFolder";

std::unique_ptr<PresetFolder> plain(const std::string& name)
{
    return std::make_unique<PresetVirtualFolder>(name, std::nullopt);
}

} // namespace

std::unique_ptr<PresetFolder>
PresetCategoryFolders::createSearchFolder(AM_Presets::SearchList& list, bool /*history*/)
{
    return plain(list.title());
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createBankFolder()
{
    return plain("Bank");
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createFavouritesFolder(int32_t markCount)
{
    auto favourites = plain("Favourites");
    for (int32_t mark = 1; mark < markCount; ++mark)
        favourites->addChild(createFavouriteFolder(mark));
    return favourites;
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createFavouriteFolder(int32_t mark)
{
    return plain(AM_Presets::favouriteMarkName(mark));
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createTagFolder(const AM_Tags::Tag& tag,
                                                                     bool /*inGroup*/,
                                                                     std::optional<int64_t>)
{
    return plain(tag.name);
}

std::unique_ptr<PresetFolder>
PresetCategoryFolders::createTagGroupFolder(const std::string& displayName,
                                            std::optional<int64_t> /*parentTagID*/)
{
    return std::make_unique<PresetVirtualFolder>(displayName, kTagsIcon);
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createUntaggedFolder()
{
    return plain("[no Tags]");
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createAuthorFolder()
{
    return plain("Author");
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createDuplicateNameFolder()
{
    return plain("Duplicate Names");
}
