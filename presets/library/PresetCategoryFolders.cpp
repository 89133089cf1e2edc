// The category folders as the preset manager asks for them.
#include "presets/library/PresetCategoryFolders.h"

#include "presetdb/AM_SearchLists.h"
#include "presets/AM_TagModel.h"
#include "presets/library/PresetFavouriteFolders.h"
#include "presets/library/PresetMetaDataFolders.h"
#include "presets/library/PresetSearchFolders.h"
#include "presets/library/PresetTagFolders.h"

namespace
{

// Makes the category folders of the patch library as new objects that the caller owns. The methods
// share no state and need no order of calls. The favourites parent gets its children through the
// virtual method for a single mark, so a derived factory that replaces that method also changes
// the children made here.
constexpr const char* kTagsIcon = "BrowserIcon-TagsFolder";

} // namespace

std::unique_ptr<PresetFolder>
PresetCategoryFolders::createSearchFolder(std::shared_ptr<AM_Presets::SearchList> list,
                                          bool history)
{
    return std::make_unique<PresetSearchFolder>(std::move(list),
                                                history ? PresetSearchFolder::kSearchHistory
                                                        : PresetSearchFolder::kSavedSearches);
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createBankFolder()
{
    return std::make_unique<PresetBankParentFolder>();
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createFavouritesFolder(int32_t markCount)
{
    auto favourites = std::make_unique<PresetFavouriteParentFolder>();
    // Starts at 1 because mark 0 is the junk mark, which gets no child here. A markCount of 4 adds
    // marks 1, 2 and 3; a count of 1 or less leaves the parent empty.
    for (int32_t mark = 1; mark < markCount; ++mark)
        favourites->addChild(createFavouriteFolder(mark));
    return favourites;
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createFavouriteFolder(int32_t mark)
{
    return std::make_unique<PresetFavouriteFolder>(mark);
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createTagFolder(const AM_Tags::Tag& tag,
                                                                     bool inGroup,
                                                                     std::optional<int64_t>)
{
    return std::make_unique<PresetTagFolder>(tag, inGroup);
}

std::unique_ptr<PresetFolder>
PresetCategoryFolders::createTagGroupFolder(const std::string& displayName,
                                            std::optional<int64_t> parentTagID)
{
    // Tests whether an ID is present, not its value, so an ID of 0 still makes a tag folder.
    // Without an ID the group has no tag to stand for and only gathers its children.
    if (parentTagID)
        return std::make_unique<PresetTagFolder>(displayName, *parentTagID);
    return std::make_unique<PresetVirtualFolder>(displayName, kTagsIcon);
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createUntaggedFolder()
{
    return std::make_unique<PresetUntaggedFolder>();
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createAuthorFolder()
{
    return std::make_unique<PresetAuthorParentFolder>();
}

std::unique_ptr<PresetFolder> PresetCategoryFolders::createDuplicateNameFolder()
{
    return std::make_unique<PresetDoubleNameFolder>();
}
