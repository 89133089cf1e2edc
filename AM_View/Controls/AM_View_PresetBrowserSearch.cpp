// The preset browser's search: the items it makes in the database's search
// history from the search field and the tag filter, the search it adopts
// from a selected search folder, and the two modes of the first column.
//
// A search the browser made is its own and changes in place; an adopted one
// belongs to the history folder it came from and is never changed here: the
// first change after adopting makes a new item from it.
#include "AM_View/Controls/AM_View_PresetBrowser.h"

#include "AM_View/AM_Layout.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/AM_TagModel.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetSearchFolders.h"

#include <algorithm>
#include <exception>

namespace
{

// Counts one createSearch in progress for as long as it runs.
class NestingGuard
{
public:
    // The parameter shadows the member, but both refer to the same counter, so the increment
    // reaches searchNesting. The destructor undoes it on early returns and exceptions alike; a
    // count left at 1 would turn clearSearch and keepPickedEqualEntry into no-ops for good.
    explicit NestingGuard(int32_t& depth) : depth(depth) { ++depth; }
    ~NestingGuard() { --depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int32_t& depth;
};

// Null when no group has the ID. The result points into tags.groups, so it must not be kept across
// a change to that list.
const AM_Tags::TagGroup* groupWithID(const AM_Tags::Description& tags, int64_t id)
{
    for (const AM_Tags::TagGroup& group : tags.groups)
        if (group.tagGroupID == id)
            return &group;
    return nullptr;
}

} // namespace

std::optional<std::string> AM_View_PresetBrowser::searchFolderScope() const
{
    const ModulePresetList* list = presetList();
    if (!list)
        return std::nullopt;
    const std::string path = pathText(list->currentFolderPath);
    // No folder is no scope either: a lone "*" would match everything anyway.
    if (path == "/" || path.empty())
        return std::nullopt;
    // With currentFolderPath "\Local\Pads", pathText gives "/Local/Pads" and the scope is
    // "/Local/Pads*".
    return path + "*";
}

// Stores a new history item, makes it current and selects the folder that shows it. Without a
// usable database or a history it returns early and leaves currentSearch as it was. It does not
// touch searchAdopted, so a caller replacing an adopted search clears that flag itself.
void AM_View_PresetBrowser::createSearch(const std::string& text,
                                         const std::vector<int64_t>& tagIDs,
                                         const std::vector<int64_t>& groupIDs,
                                         const std::optional<std::string>& folderScope)
{
    const NestingGuard nesting(searchNesting);
    ModulePresetList* list = presetList();
    if (!list || !list->getDatabase() || !list->hasUsableDatabase())
        return;
    const std::shared_ptr<AM_Presets::SearchHistory>& history =
        list->getDatabase()->impl().searchHistory();
    if (!history)
        return;
    // A failed store leaves no current search, so the next tag choice starts a new item instead of
    // changing the previous one.
    try
    {
        currentSearch = history->createItem(text, tagIDs, groupIDs, folderScope);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("PresetBrowser: the search could not be stored: %s", e.what());
        currentSearch.reset();
    }
    if (!currentSearch)
        return;
    PresetFolder* root = list->getRoot();
    // Folders are matched by the identity of the item, not by equal content, so another entry with
    // the same text and tags is not taken for this one. If no folder shows the item, the search
    // stays current and nothing is selected here.
    const std::shared_ptr<AM_Presets::SearchItem> made = currentSearch;
    PresetFolder* folder =
        root ? root->findDescendant(
                   [&made](PresetFolder& candidate)
                   {
                       return dynamic_cast<PresetSearchItemFolder*>(&candidate) != nullptr &&
                              candidate.getSearchItem() == made;
                   })
             : nullptr;
    // The selection comes back as message 116 while this search is still
    // being made: adopting then finds its own item and leaves it current.
    if (folder)
        list->selectFolder(folder, true);
}

// Does nothing while createSearch runs: the selection made there comes back through
// adoptSelectedSearch, which calls this, and the item just made would be lost.
void AM_View_PresetBrowser::clearSearch()
{
    if (searchNesting >= 1)
        return;
    // This has to come before the reset below, because the duplicates are found through the
    // current search's ID.
    if (currentSearch && databaseUsable())
    {
        const auto& history = presetList()->getDatabase()->impl().searchHistory();
        if (history)
            history->dropDuplicatesOf(currentSearch->ID);
    }
    currentSearch.reset();
    if (AM_View_TagFilter* filter = children.tagFilter)
    {
        filter->selectedTags.clear();
        filter->selectedGroups.clear();
        filter->currentCategory.reset();
        filter->applySelection();
        filter->relayout();
    }
    if (children.searchTextInput)
        children.searchTextInput->clearText();
}

// Decides which of two equal entries survives, since clearSearch passes the current search's ID to
// dropDuplicatesOf. If entry 9 is current and the equal entry 5 is picked, 5 becomes current and 9
// is then the duplicate. Called after clearSearch, it would find no current search and do nothing.
void AM_View_PresetBrowser::keepPickedEqualEntry(const char* moduleShortName)
{
    ModulePresetList* list = presetList();
    if (searchNesting >= 1 || !currentSearch || !list || !moduleShortName ||
        list->moduleShortName != moduleShortName || !databaseUsable())
        return;
    auto* folder = dynamic_cast<PresetSearchItemFolder*>(list->getSelectedFolder());
    const std::shared_ptr<AM_Presets::SearchItem> picked =
        folder ? folder->getSearchItem() : nullptr;
    // Both kinds of comparison are needed: the pointers tell whether the pick already is the
    // current item, the values whether it is the same search. A pick with different content is
    // left for adoptSelectedSearch to handle.
    if (!picked || picked == currentSearch || picked->isEmpty() || !(*picked == *currentSearch))
        return;
    const auto& history = list->getDatabase()->impl().searchHistory();
    // An equal pick that is not in the history, such as a saved search, must not become current
    // here, because its ID would then be used to drop history entries.
    if (!history || std::find(history->items().begin(), history->items().end(), picked) ==
                        history->items().end())
        return;
    currentSearch = picked;
}

std::shared_ptr<AM_Presets::SearchItem> AM_View_PresetBrowser::shownSavedSearch(int64_t id) const
{
    const ModulePresetList* list = presetList();
    const auto* folder =
        list ? dynamic_cast<const PresetSearchItemFolder*>(list->getSelectedFolder()) : nullptr;
    std::shared_ptr<AM_Presets::SearchItem> item = folder ? folder->getSearchItem() : nullptr;
    if (!item || item->ID != id || !list->getDatabase())
        return nullptr;
    const auto& saved = list->getDatabase()->impl().savedSearches();
    // The list is searched by pointer, so a history item that happens to carry the same ID as a
    // saved search still gives null.
    if (!saved ||
        std::find(saved->items().begin(), saved->items().end(), item) == saved->items().end())
        return nullptr;
    return item;
}

void AM_View_PresetBrowser::adoptSelectedSearch(const char* moduleShortName)
{
    // Ending the current search drops the history's other entries equal to
    // it. When the pick is such an entry (the same search run again), the
    // pick is the one kept: the newer entry goes, and the pick is adopted.
    keepPickedEqualEntry(moduleShortName);
    // Runs before the folder is looked at, so selecting a folder that shows no search also ends
    // the current one.
    clearSearch();
    ModulePresetList* list = presetList();
    if (!list || !moduleShortName || list->moduleShortName != moduleShortName)
        return;
    auto* folder = dynamic_cast<PresetSearchItemFolder*>(list->getSelectedFolder());
    std::shared_ptr<AM_Presets::SearchItem> item = folder ? folder->getSearchItem() : nullptr;
    // Outside a running createSearch the current search is already null here. Equality therefore
    // means that createSearch has selected its own item, and returning keeps that item from being
    // marked as adopted.
    if (!item || item == currentSearch)
        return;
    // The condition is also openCategoryOf's precondition: with no groups it calls front() on the
    // tags, which must not be empty.
    if (children.tagFilter && (!item->tagsIncluded.empty() || !item->allInGroup.empty()))
        openCategoryOf(*item);
    if (children.tagFilter)
        showSearchInTagFilter(*item);
    currentSearch = std::move(item);
    searchAdopted = 1;
    refreshSearchField();
}

void AM_View_PresetBrowser::openCategoryOf(const AM_Presets::SearchItem& item)
{
    ModulePresetList* list = presetList();
    if (!list || !list->getDatabase())
        return;
    const AM_Tags::Description& tags = list->getDatabase()->impl().tagModel();
    // Groups go before tags, and just the first entry counts: with allInGroup {4, 6} and
    // tagsIncluded {12}, group 4 is used and tag 12 is not looked up.
    const AM_Tags::TagGroup* group = !item.allInGroup.empty()
                                         ? groupWithID(tags, item.allInGroup.front())
                                         : tags.groupOfTag(item.tagsIncluded.front());
    if (group && group->parentID)
        list->getViewMan().sendMessage(AM_ViewMsg::kOpenTagCategory,
                                       static_cast<int32_t>(group->tagGroupID),
                                       list->moduleShortName.c_str());
}

void AM_View_PresetBrowser::showSearchInTagFilter(const AM_Presets::SearchItem& item)
{
    AM_View_TagFilter* filter = children.tagFilter;
    if (!filter)
        return;
    // The filter gets copies, so later choices in it leave an adopted item unchanged.
    filter->selectedTags = item.tagsIncluded;
    filter->selectedGroups = item.allInGroup;
    filter->applySelection();
    filter->relayout();
}

void AM_View_PresetBrowser::filterSelection(std::vector<int64_t>& tags,
                                            std::vector<int64_t>& groups,
                                            bool onlyInSearchMode) const
{
    // Emptied before the checks, so an early return cannot leave a caller with the values of a
    // previous call.
    tags.clear();
    groups.clear();
    const AM_View_TagFilter* filter = children.tagFilter;
    if (!filter || (onlyInSearchMode && searchShown == 0))
        return;
    tags = filter->selectedTags;
    groups = filter->selectedGroups;
}

// Without a current search, or with an adopted one, the choice goes into a new item; the browser's
// own search is changed in place. If an adopted search has the text "pad" and tag 7 is chosen, a
// new item gets "pad" and 7, and the adopted one keeps its tags.
void AM_View_PresetBrowser::tagFilterChanged(const std::vector<int64_t>& selectedTags,
                                             const std::vector<int64_t>& selectedGroups)
{
    if (!currentSearch)
    {
        createSearch({}, selectedTags, selectedGroups, searchFolderScope());
        return;
    }
    if (searchAdopted)
    {
        searchAdopted = 0;
        // A copy is needed: createSearch takes the text by reference and replaces currentSearch,
        // which may release the item that holds the string.
        const std::string text = currentSearch->searchString;
        createSearch(text, selectedTags, selectedGroups, searchFolderScope());
        return;
    }
    // The folder scope is not worked out again here; the item keeps the one it was created with.
    currentSearch->tagsIncluded = selectedTags;
    currentSearch->allInGroup = selectedGroups;
    ModulePresetList* list = presetList();
    if (list && list->getDatabase() && list->hasUsableDatabase())
    {
        if (const auto& history = list->getDatabase()->impl().searchHistory())
            history->updateItem(currentSearch);
        // The selected folder is still the same one although its search has changed, so it has to
        // be selected again.
        list->reselectFolder(true);
    }
}

void AM_View_PresetBrowser::textInputEnded(AM_View_TextInput* field, const char* text, bool aborted)
{
    searchTextEntered(field, text ? text : "", aborted);
}

void AM_View_PresetBrowser::searchTextEntered(AM_View_TextInput* field, const std::string& text,
                                              bool cancelled)
{
    if (!field || field != children.searchTextInput)
        return;
    std::vector<int64_t> tags;
    std::vector<int64_t> groups;
    // In directory mode both lists come back empty, whatever the filter holds.
    filterSelection(tags, groups, true);
    if (currentSearch && !searchAdopted)
    {
        ModulePresetList* list = presetList();
        if (list && list->getDatabase() && list->hasUsableDatabase())
        {
            if (const auto& history = list->getDatabase()->impl().searchHistory())
                history->updateFrom(currentSearch, text, tags, groups);
            list->reselectFolder(true);
        }
    }
    else if (currentSearch)
    {
        searchAdopted = 0;
        createSearch(text, tags, groups, searchFolderScope());
    }
    else
    {
        const AM_View_TagFilter* filter = children.tagFilter;
        const bool filterChosen =
            filter && !filter->selectedTags.empty() && !filter->selectedGroups.empty();
        if (!filterChosen && cancelled)
            return;
        // Read again without the mode condition, so a new search takes over the filter's selection
        // in directory mode too.
        filterSelection(tags, groups, false);
        createSearch(text, tags, groups, searchFolderScope());
    }
    refreshSearchField();
    if (children.tagFilter && currentSearch)
        showSearchInTagFilter(*currentSearch);
}

// The search is created first so that refreshSearchField has an item to show. If that fails, the
// mode still changes and the field keeps its text.
void AM_View_PresetBrowser::enterSearchMode()
{
    if (!currentSearch)
        createSearch({}, {}, {}, searchFolderScope());
    // Has to be set before refreshSearchField, which reads it to decide whether the tags appear in
    // the field's text.
    directoryShown = 0;
    searchShown = 1;
    updateColumns();
    flagFirstColumn();
    refreshSearchField();
}

// Without a current search the field is left as it is, not emptied; clearSearch does the emptying.
void AM_View_PresetBrowser::refreshSearchField()
{
    AM_View_TextInput* field = children.searchTextInput;
    ModulePresetList* list = presetList();
    if (!field || !currentSearch || !list || !list->getDatabase())
        return;
    const AM_Tags::Description& tags = list->getDatabase()->impl().tagModel();
    // In search mode the tag filter shows the tags, so the field leaves them
    // out.
    field->setText(currentSearch->displayText(tags, directoryShown != 0).c_str());
}
