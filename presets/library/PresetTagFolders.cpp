// The tag and untagged folders: counting and listing by tag, tagging and
// untagging dropped presets, and taking a tag off selected presets.
#include "presets/library/PresetTagFolders.h"

#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_TagModel.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderQueries.h"

#include <algorithm>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kTagIcon = "BrowserIcon-TagsFolder";
constexpr const char* kUntaggedIcon = "BrowserIcon-UntaggedFolder";
constexpr const char* kUntaggedCondition =
    "p.presetID NOT IN (SELECT DISTINCT m.presetID FROM tagMap m WHERE m.tagID > 19999 )";

// The dropped presets of the list's type, unless the item is a promise.
std::vector<fs::path> droppedPresetPaths(AM_DragDrop::Session& session,
                                         const ModulePresetList& list)
{
    const AM_Clipboard::Item* presets = findPresetItem(session, list);
    return presets ? itemPaths(*presets) : std::vector<fs::path>();
}

// How many of the paths name presets of the database for which the test
// holds.
uint32_t countKnownPresets(ModulePresetList& list, const std::vector<fs::path>& paths,
                           const std::function<bool(int64_t)>& test)
{
    AM_Presets::Database::Impl& impl = list.getDatabase()->impl();
    uint32_t count = 0;
    for (const fs::path& path : paths)
        if (isRealNativePresetFile(path))
            if (const std::optional<int64_t> id = impl.presetIDForFile(path); id && test(*id))
                ++count;
    return count;
}

} // namespace

std::optional<std::pair<int64_t, int64_t>> tagCategoryRange(const AM_Tags::Description& tags,
                                                            int64_t tagID)
{
    const AM_Tags::TagGroup* group = tags.groupOfTag(tagID);
    if (!group)
        return std::nullopt;
    if (!group->parentID)
        return std::make_pair(group->low, group->high);
    // Every sibling sub-group: from the lowest of their low ends to the
    // highest of their high ends (the first's low and the last's high in a
    // model whose groups ascend; an empty sibling counts for nothing).
    int64_t low = group->low;
    int64_t high = group->high;
    for (const AM_Tags::TagGroup* sibling : tags.subGroups(*group->parentID))
    {
        low = std::min(low, sibling->low);
        high = std::max(high, sibling->high);
    }
    return std::make_pair(low, high);
}

// --------------------------------------------------------------- tag folder

PresetTagFolder::PresetTagFolder(const AM_Tags::Tag& tag, bool useAlternativeName)
    : PresetFolderWithCountInName(useAlternativeName && !tag.aliases.empty() ? tag.aliases.front()
                                                                             : tag.name),
      tagID(tag.tagID)
{
}

PresetTagFolder::PresetTagFolder(std::string name, int64_t tag)
    : PresetFolderWithCountInName(std::move(name)), tagID(tag)
{
}

uint32_t PresetTagFolder::countPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return 0;
    return countPresetsWith(*list,
                            buildTagFolderCountQuery(static_cast<uint64_t>(tagID),
                                                     list->preference(ModulePresetList::kShowJunk),
                                                     currentFolderRestriction(*list)));
}

PresetListItems PresetTagFolder::listPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return {};
    return listPresetsWith(
        *list,
        AM_Presets::buildTagFolderQuery(tagID, list->preference(ModulePresetList::kShowJunk),
                                        currentFolderRestriction(*list)),
        {}, this);
}

void PresetTagFolder::onAttached()
{
    PresetFolder::onAttached();
    markCountStale();
}

AM_Graphic* PresetTagFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    return iconNamed(viewMan, wanted, kTagIcon);
}

std::vector<PresetFolder*> PresetTagFolder::getChildren() const
{
    std::vector<PresetFolder*> shown = PresetFolder::getChildren();
    std::erase_if(shown, [](PresetFolder* child) { return !child->hasContent(); });
    return shown;
}

std::string PresetTagFolder::getRemoveActionText()
{
    return "Remove Tag '" + getNameRef() + "'";
}

void PresetTagFolder::checkDrop(AM_DragDrop::ReceiverResponse& response,
                                AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return;
    const std::vector<fs::path> paths = droppedPresetPaths(session, *list);
    const uint32_t dropped = list->countLibraryPresets(paths, isRealNativePresetFile);
    if (dropped == 0)
        return;
    // The folder outlives a tag that the tag model read again has dropped.
    if (list->hasUsableDatabase() && !list->getDatabase()->impl().tagModel().findTag(tagID))
    {
        response.message = "Tag %1 is no longer defined";
        chooseLabelledEffect(response, session, AM_DragDrop::Effect::kNone);
        response.insert = getFileNameRef();
        return;
    }
    // While the database is not ready no preset counts as tagged already.
    uint32_t tagged = 0;
    if (list->hasReadyDatabase())
    {
        AM_Presets::Database::Impl& impl = list->getDatabase()->impl();
        tagged = std::min(
            dropped,
            countKnownPresets(*list, paths, [&](int64_t id) { return impl.hasTag(id, tagID); }));
    }
    if (tagged == dropped)
    {
        response.message =
            dropped == 1 ? "Preset has already Tag %1" : "Presets have already Tag %1";
        chooseLabelledEffect(response, session, AM_DragDrop::Effect::kNone);
        response.insert = getFileNameRef();
        return;
    }
    response.number += dropped - tagged;
    const uint32_t effect = chooseLabelledEffect(
        response, session, tagged == 0 ? kTagDropMask : AM_DragDrop::Effect::kLabelCopy);
    if (effect == AM_DragDrop::Effect::kLabelMove)
        response.message = "Change Tag To %1";
    else if (effect == AM_DragDrop::Effect::kLabelCopy)
        response.message = "Add Tag %1";
    else
        return;
    response.insert = getFileNameRef();
}

bool PresetTagFolder::performDrop(AM_DragDrop::Session& session)
{
    ModulePresetList* list = readyListOf(*this);
    if (!list)
        return false;
    const std::vector<fs::path> paths = droppedPresetPaths(session, *list);
    if (paths.empty())
        return false;
    // "Change Tag To" clears the tag's category (or group) with each add, so
    // a preset whose new tag is refused keeps the tags it had.
    const bool replacing = checkedDropEffect(session) == AM_DragDrop::Effect::kLabelMove;
    return list->addTagToFiles(paths, tagID,
                               replacing
                                   ? tagCategoryRange(list->getDatabase()->impl().tagModel(), tagID)
                                   : std::nullopt) != 0;
}

void PresetTagFolder::performRemoveAction(const std::vector<PresetListItem*>& items)
{
    ModulePresetList* list = readyListOf(*this);
    if (!list)
        return;
    std::vector<std::pair<fs::path, int64_t>> presets;
    for (const PresetListItem* item : items)
        if (item && item->hasEntry() && item->entry().extension == ".qxp")
            presets.emplace_back(item->getFullPath(), item->entry().presetID);
    list->removePresetTags(presets, tagID, tagID, ModulePresetList::kTagNotRemovedHeadline);
}

// ---------------------------------------------------------- untagged folder

PresetUntaggedFolder::PresetUntaggedFolder(std::string name)
    : PresetFolderWithCountInName(std::move(name))
{
}

uint32_t PresetUntaggedFolder::countPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return 0;
    return countPresetsWith(*list,
                            buildConditionCountQuery(kUntaggedCondition,
                                                     list->preference(ModulePresetList::kShowJunk),
                                                     currentFolderRestriction(*list)));
}

PresetListItems PresetUntaggedFolder::listPresets()
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return {};
    return listPresetsWith(*list,
                           buildConditionListQuery(kUntaggedCondition,
                                                   list->preference(ModulePresetList::kShowJunk),
                                                   currentFolderRestriction(*list)),
                           {}, this);
}

void PresetUntaggedFolder::onAttached()
{
    PresetFolder::onAttached();
    markCountStale();
}

AM_Graphic* PresetUntaggedFolder::getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted)
{
    return iconNamed(viewMan, wanted, kUntaggedIcon);
}

void PresetUntaggedFolder::checkDrop(AM_DragDrop::ReceiverResponse& response,
                                     AM_DragDrop::Session& session)
{
    ModulePresetList* list = usableListOf(*this);
    if (!list)
        return;
    const std::vector<fs::path> paths = droppedPresetPaths(session, *list);
    if (list->countLibraryPresets(paths, isRealNativePresetFile) == 0)
        return;
    AM_Presets::Database::Impl& impl = list->getDatabase()->impl();
    const uint32_t tagged =
        countKnownPresets(*list, paths, [&](int64_t id) { return impl.countDefinedTags(id) > 0; });
    if (tagged == 0)
        return;
    response.number += tagged;
    chooseLabelledEffect(response, session, kLabelMoveMask);
    response.message = "Remove All Tags";
}

bool PresetUntaggedFolder::performDrop(AM_DragDrop::Session& session)
{
    ModulePresetList* list = getOwnerList();
    if (!list)
        return false;
    const std::vector<fs::path> paths = droppedPresetPaths(session, *list);
    return !paths.empty() &&
           list->removeTagRangeFromFiles(paths, kFirstDefinedTagID, kHighestTagID, true) != 0;
}
