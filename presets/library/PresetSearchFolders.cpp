// The duplicate-name folder and the search folders: their queries, the
// search folders' rebuilds from their lists, and saving, renaming and
// deleting searches.
#include "presets/library/PresetSearchFolders.h"

#include "AM_Files/AM_FileNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetFolderQueries.h"

#include <algorithm>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace
{

// Computes folders of presets from the library database instead of from a place on disk. The
// duplicate-name folder and each search folder turn the current folder into a restriction, build a
// count or list query and hand it to the shared query helpers. A search list is the source of
// truth for its folder: the children are thrown away and built anew whenever the list changes,
// while the search objects are shared between list and folder. Renaming, saving and deleting
// therefore change the list first and notify the database object afterwards, and from that call on
// the folder that started the action no longer exists.
constexpr const char* kSearchIcon = "BrowserIcon-SearchFolder";
constexpr const char* kSavedSearchIcon = "BrowserIcon-SavedSearch";
// The two action texts are both the menu entries and the keys that performMenuAction compares
// with, so one constant has to serve both places.
constexpr const char* kSaveSearch = "Save Search";
constexpr const char* kDeleteSearch = "Delete";
constexpr const char* kCountError = "PresetSearch getPresetCount error:%s";
constexpr const char* kListError = "PresetSearch getPresets error:%s";
constexpr const char* kSaveError = "PresetSearch: the search was not saved: %s\n";
constexpr const char* kSaveFailedTitle = "Search not saved";
constexpr const char* kSaveFailedText = "The preset library could not store it. Another program "
                                        "may be writing to the library; try again.";

// The search lists' boxes (a refused rename) as the editor's queued boxes.
class ViewManMessages : public AM_Presets::ModalMessageQueue
{
public:
    // Keeps only a reference, so the adapter must not outlive the view manager; rename creates it
    // on the stack for a single call.
    explicit ViewManMessages(AM_PresetLibraryViewMan& owner) : viewMan(owner) {}
    void queueModalMessageBox(const std::string& title, const std::string& text) override
    {
        viewMan.queueSimpleMessageBox(title, text);
    }

private:
    AM_PresetLibraryViewMan& viewMan;
};

} // namespace

// ------------------------------------------------------- duplicate names

PresetDoubleNameFolder::PresetDoubleNameFolder(std::string name)
    : PresetFolderWithCountInName(std::move(name))
{
}

AM_Graphic* PresetDoubleNameFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    return iconNamed(viewMan, wanted, kSearchIcon);
}

// The restriction sits inside the subquery only: names are grouped within the current folder, then
// every preset of the library with such a name is counted. With "Pad" twice inside the folder and
// once outside, the result is 3; with "Pad" once inside and once outside, no group exceeds 1 and
// the result is 0. Without a current folder restriction the WHERE part is left out and the whole
// library is grouped.
uint32_t PresetDoubleNameFolder::countPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return 0;
    std::string sql = "SELECT COUNT(p.presetID) FROM presets p WHERE p.name IN (SELECT p.name FROM "
                      "presets p ";
    if (const auto path = currentFolderRestriction(*list))
        sql += "WHERE " + AM_Presets::buildFolderPathCondition(*path, "p.path") + " ";
    sql += "GROUP BY p.name HAVING COUNT(*) > 1);";
    return countPresetsWith(*list, sql);
}

PresetListItems PresetDoubleNameFolder::listPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return {};
    return listPresetsWith(*list, buildDuplicateNameQuery(currentFolderRestriction(*list)), {},
                           this);
}

void PresetDoubleNameFolder::onAttached()
{
    PresetFolder::onAttached();
    markCountStale();
}

void PresetDoubleNameFolder::onMetaDataChanged(int32_t field)
{
    if (field == kNameFieldCode)
        markCountStale();
}

// ---------------------------------------------------------- search folder

PresetSearchFolder::PresetSearchFolder(std::shared_ptr<AM_Presets::SearchList> list,
                                       uint32_t folderKind)
    : PresetFolder(list->title()), searchList(std::move(list)), kind(folderKind)
{
}

// The search item folders ask their parent for their icon, so this choice by kind also decides
// theirs. A kind other than the two known ones has no icon.
AM_Graphic* PresetSearchFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    if (kind == kSearchHistory)
        return iconNamed(viewMan, wanted, kSearchIcon);
    if (kind == kSavedSearches)
        return iconNamed(viewMan, wanted, kSavedSearchIcon);
    return nullptr;
}

uint32_t PresetSearchFolder::countPresets()
{
    return static_cast<uint32_t>(searchList->items().size());
}

bool PresetSearchFolder::hasContent()
{
    return !searchList->items().empty();
}

const std::vector<std::string>& PresetSearchFolder::getMenuEntries()
{
    return searchList->commands();
}

bool PresetSearchFolder::performMenuAction(const std::string& action,
                                           const std::vector<fs::path>& /*paths*/)
{
    // A command the list does not carry out leaves the child folders untouched and is reported as
    // not handled.
    if (!searchList->runCommand(action))
        return false;
    rebuildSearchFolders();
    return true;
}

// Clearing the children destroys them, so a pointer to a child folder must not be kept across this
// call. The search objects survive, as the list shares their ownership.
void PresetSearchFolder::rebuildSearchFolders()
{
    childList().clear();
    for (const std::shared_ptr<AM_Presets::SearchItem>& search : searchList->items())
    {
        auto folder = std::make_unique<PresetSearchItemFolder>(search, search->name);
        // The parent link is what gives the child its icon, its menu and its right to be renamed.
        folder->setParent(this, true);
        childList().push_back(std::move(folder));
    }
}

// ----------------------------------------------------- search item folder

PresetSearchItemFolder::PresetSearchItemFolder(std::shared_ptr<AM_Presets::SearchItem> search,
                                               std::string title)
    : PresetFolderWithCountInName(std::to_string(search->ID)), label(std::move(title)),
      item(std::move(search))
{
}

// Null when there is no parent or the parent is another type of folder, so callers test the result
// or have tested it before.
PresetSearchFolder* PresetSearchItemFolder::searchFolder() const
{
    return dynamic_cast<PresetSearchFolder*>(getParent());
}

AM_Graphic* PresetSearchItemFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    return getParent() ? getParent()->getIcon(viewMan, wanted) : nullptr;
}

bool PresetSearchItemFolder::canRename()
{
    const PresetSearchFolder* parent = searchFolder();
    return parent && parent->getKind() == PresetSearchFolder::kSavedSearches;
}

const std::string& PresetSearchItemFolder::getTitleRef() const
{
    // Static because a reference is returned: it has to stay valid after the call.
    static const std::string allPresets = "all presets";
    return label.empty() ? allPresets : label;
}

// An unnamed search starts with an empty label, since the constructor has no list to read tags
// from; its text is first made here.
void PresetSearchItemFolder::onAttached()
{
    PresetFolder::onAttached();
    refreshLabel();
}

// A named search keeps the title it was built with. An unnamed one is written out again from the
// current tag model, and keeps its last label while no database is at hand. The count goes stale
// in either case.
void PresetSearchItemFolder::refreshLabel()
{
    if (item->name.empty())
        if (ModulePresetList* list = getOwnerList(); list && list->getDatabase())
            label = item->displayText(list->getDatabase()->impl().tagModel(), true);
    markCountStale();
}

// Dereferences the list's database unchecked, so callers obtain the list from usableListOf first.
// The error format must hold exactly one %s, for the exception's text.
std::optional<std::string> PresetSearchItemFolder::searchQuery(ModulePresetList& list, bool count,
                                                               const char* errorFormat) const
{
    try
    {
        const PresetFolder* current = list.getCurrentFolder();
        // Without a current folder the search is not narrowed by a tag.
        const std::optional<int64_t> tagID = current ? current->getTagID() : std::nullopt;
        const AM_Tags::Description& tags = list.getDatabase()->impl().tagModel();
        const std::optional<std::string> path = currentFolderRestriction(list);
        const bool showJunk = list.preference(ModulePresetList::kShowJunk);
        return count ? AM_Presets::buildSearchCountQuery(*item, tags, tagID, path, showJunk)
                     : AM_Presets::buildSearchListQuery(*item, tags, tagID, path, showJunk);
    }
    catch (const std::exception& e)
    {
        AM_STD::log(errorFormat, e.what());
    }
    return std::nullopt;
}

uint32_t PresetSearchItemFolder::countPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return 0;
    const std::optional<std::string> sql = searchQuery(*list, true, kCountError);
    // A query that could not be built counts as 0 and never reaches the database.
    return sql ? countPresetsWith(*list, *sql, {}, kCountError) : 0;
}

PresetListItems PresetSearchItemFolder::listPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return {};
    const std::optional<std::string> sql = searchQuery(*list, false, kListError);
    return sql ? listPresetsWith(*list, *sql, {}, this, kListError) : PresetListItems();
}

void PresetSearchItemFolder::rename(const std::string& newName)
{
    ModulePresetList* list = readyListOf(*this);
    const PresetSearchFolder* parent = searchFolder();
    if (!list || !parent || !canRename())
        return;
    ViewManMessages messages(list->getViewMan());
    // Blanks typed around the name go, as in a preset's or a folder's
    // rename: " Pads " is the search "Pads". A refused name is shown in
    // the box as typed.
    const std::string trimmed = trimmedName(newName);
    parent->getSearchList()->renameItem(messages, item,
                                        isValidFileName(trimmed) ? trimmed : newName);
    // Every list's search folders rebuild: this folder is gone afterwards.
    list->getDatabase()->impl().notifySearchesChanged();
}

const std::vector<std::string>& PresetSearchItemFolder::getMenuEntries()
{
    static const std::vector<std::string> history{kSaveSearch};
    static const std::vector<std::string> saved{kDeleteSearch};
    const PresetSearchFolder* parent = searchFolder();
    // Anything but a history parent, a missing one included, gives the "Delete" menu.
    return parent && parent->getKind() == PresetSearchFolder::kSearchHistory ? history : saved;
}

bool PresetSearchItemFolder::performMenuAction(const std::string& action,
                                               const std::vector<fs::path>& /*paths*/)
{
    ModulePresetList* list = readyListOf(*this);
    if (!list || !searchFolder())
        return false;
    // Saving depends on the parent's kind as well as the text, so a search that is already saved
    // cannot be saved again.
    if (action == kSaveSearch && searchFolder()->getKind() == PresetSearchFolder::kSearchHistory)
        saveSearch(*list);
    else if (action == kDeleteSearch)
        deleteSearch(*list);
    else
        return false;
    return true;
}

void PresetSearchItemFolder::saveSearch(ModulePresetList& list)
{
    // The rebuilds destroy this folder: only locals are used from here on.
    const std::shared_ptr<AM_Presets::SearchItem> search = item;
    // The root and the history list are fetched now because both are reached through this folder's
    // parent link.
    PresetFolder* root = ancestorAtDepth(0);
    AM_Presets::SearchList* history = searchFolder()->getSearchList();
    AM_Presets::Database::Impl& impl = list.getDatabase()->impl();
    const std::shared_ptr<AM_Presets::SavedSearches> saved = impl.savedSearches();
    if (!saved)
        return;
    // The same search object moves between the lists and changes its ID on the way, so the old one
    // is kept for the way back: history ID 12 may become saved ID 5 and must be 12 again after a
    // failure.
    const int64_t historyID = search->ID;
    // Compares pointers: it asks for this very object, not for a search with equal content or the
    // same ID.
    const auto holds = [&search](const AM_Presets::SearchList& searches)
    { return std::ranges::find(searches.items(), search) != searches.items().end(); };
    bool moved = false;
    try
    {
        // One step of the library's database: another program that writes
        // to it meanwhile waits, so the search cannot end in neither table.
        moved = impl.runTransaction(
            [&]
            {
                // Removal comes before the new ID is given, because the history knows the search
                // by its old one. Whether it worked is seen by looking into the list; throwing
                // makes the transaction fail.
                history->removeItem(historyID);
                if (holds(*history))
                    throw std::runtime_error("it could not leave the search history");
                search->ID = saved->nextFreeID();
                if (!saved->addItem(search))
                    throw std::runtime_error("it could not be stored");
            },
            AM_Presets::Database::Impl::FailureReport::afterRollback,
            [](const std::exception& e) { AM_STD::log(kSaveError, e.what()); });
    }
    catch (const std::exception& e)
    {
        // Reached when an exception leaves runTransaction itself; moved is then still false and
        // the recovery below runs.
        AM_STD::log(kSaveError, e.what());
    }
    if (!moved)
    {
        // The tables are as they were; the lists read them again where they
        // moved the search already.
        search->ID = historyID;
        if (!holds(*history))
            history->load();
        if (holds(*saved))
            saved->load();
        list.getViewMan().queueSimpleMessageBox(kSaveFailedTitle, kSaveFailedText);
    }
    // Needed after a failure too, since the lists may have been loaded again.
    impl.notifySearchesChanged();
    // The rebuild made new folder objects, so the folder to select is found by the search it
    // holds.
    PresetFolder* found = root->findDescendant([&](PresetFolder& folder)
                                               { return folder.getSearchItem() == search; });
    list.selectFolder(found, true);
}

void PresetSearchItemFolder::deleteSearch(ModulePresetList& list)
{
    // The parent lives as long as the tree; this folder goes with the rebuild.
    PresetFolder* parent = getParent();
    searchFolder()->getSearchList()->removeItem(item->ID);
    list.getDatabase()->impl().notifySearchesChanged();
    // Asked after the rebuild, so it counts the remaining searches: deleting the last one leaves
    // the selection alone.
    if (parent->numChildren() > 0)
        list.selectFolder(parent, true);
}
