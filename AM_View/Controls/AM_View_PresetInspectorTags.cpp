// The preset inspector's tag side: setting and removing a tag of the
// current preset, carrying the change into the metadata parameter of its
// group, the tag menu, and turning the preset's tags into a search.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/Controls/AM_View_PresetInspector.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presetdb/AM_SearchLists.h"
#include "presets/AM_TagModel.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

namespace
{

// The result points into model.groups, so it holds only as long as that vector is left unchanged.
// An ID that no group has gives null, and the first group with a matching ID wins.
const AM_Tags::TagGroup* groupByID(const AM_Tags::Description& model, int64_t groupID)
{
    for (const AM_Tags::TagGroup& group : model.groups)
        if (group.tagGroupID == groupID)
            return &group;
    return nullptr;
}

// Missing metadata and a group without an entry both give null, so a caller can read null as "no
// tags to show" without telling the two apart. Otherwise the pointer leads into the metadata's own
// container, and the metadata has to outlive it.
const std::vector<int64_t>* tagsOf(const PresetMetaData* metaData, int64_t groupID)
{
    if (!metaData)
        return nullptr;
    const auto found = metaData->tags.find(groupID);
    return found == metaData->tags.end() ? nullptr : &found->second;
}

bool carries(const PresetMetaData* metaData, int64_t groupID, int64_t tagID)
{
    const std::vector<int64_t>* tags = tagsOf(metaData, groupID);
    return tags && std::find(tags->begin(), tags->end(), tagID) != tags->end();
}

// The database's metadata of the preset; null when it cannot be read.
std::unique_ptr<PresetMetaData> metaDataOf(ModulePresetList& list, int64_t presetID)
{
    // A read that throws is logged and becomes null here, which lets the menu, the search and the
    // parameter update handle a failed read with one pointer test.
    try
    {
        return list.getDatabase()->impl().presetMetaData(presetID);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("PresetInspector: metadata of preset {} not read: {}", presetID, e.what());
        return nullptr;
    }
}

} // namespace

// ----------------------------------------------------------- tag changes

std::optional<int64_t> AM_View_PresetInspector::writablePreset(ModulePresetList& list) const
{
    if (!list.currentPresetID || !list.hasReadyDatabase())
        return std::nullopt;
    try
    {
        // Rewriting the metadata block of another format would break its
        // file, so only native presets take tags.
        const std::unique_ptr<AM_Presets::PresetEntry> entry =
            list.getDatabase()->impl().presetEntry(*list.currentPresetID);
        // A missing record and a record with another extension both fall through to the empty
        // result at the end, as does a lookup that threw.
        if (entry && entry->extension == kNativeExtension)
            return list.currentPresetID;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("PresetInspector: preset record not read: %s", e.what());
    }
    return std::nullopt;
}

// Closes what setTag and removeTag open. It only notes that an update is due and for which tag;
// the metadata parameter is not written here. A second change before the update is taken replaces
// the noted tag ID.
void AM_View_PresetInspector::finishTagChange(int64_t tagID)
{
    refreshSuspended = false;
    updatePending = true;
    pendingTagID = tagID;
}

void AM_View_PresetInspector::setTag(int64_t tagID)
{
    ModulePresetList* list = library();
    // Leaving here, before refreshSuspended is raised, matters: nothing would lower the flag again
    // on this path.
    if (!list || !list->currentPresetID)
        return;
    // Raised before the list is called and lowered in finishTagChange, so that the flag covers
    // everything the list does during the call.
    refreshSuspended = true;
    // The list applies the group's rules, checks the database's state and
    // the preset's format, and shows a refusal itself.
    list->setPresetTag(*list->currentPresetID, tagID, ModulePresetList::kNotifyAll);
    // Runs whether the list took the tag or refused it, so an update is pending after a refusal
    // too.
    finishTagChange(tagID);
}

void AM_View_PresetInspector::removeTag(int64_t tagID)
{
    ModulePresetList* list = library();
    if (!list || !list->currentPresetID)
        return;
    // Unlike setTag, the removal tests the database and the preset's format itself, before the
    // refresh is suspended.
    const std::optional<int64_t> presetID = writablePreset(*list);
    if (!presetID)
    {
        AM_logFormatted("PresetInspector: tag {} not removed - the preset is not a native preset "
                        "of a ready library",
                        tagID);
        return;
    }
    // No return stands between this line and finishTagChange, and the catch below lets a failed
    // lookup or removal reach it as well, so the flag does not stay up.
    refreshSuspended = true;
    // The list keeps the tag where the library or the file cannot take its
    // removal, and tells the user why.
    try
    {
        const std::unique_ptr<AM_Presets::PresetEntry> entry =
            list->getDatabase()->impl().presetEntry(*presetID);
        // The list is given the file as well as the ID. The path is put together from the record
        // with the extension appended as stored: folder "A/B", name "Deep" and extension ".x" give
        // "A/B/Deep.x".
        if (entry)
            list->removePresetTags(
                {{entry->folderPath / (entry->name + entry->extension), *presetID}}, tagID, tagID,
                ModulePresetList::kTagNotRemovedHeadline);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("PresetInspector: tag not removed: %s", e.what());
    }
    finishTagChange(tagID);
}

// Rebuilds the group's whole text from the database instead of editing the old text, so the same
// code serves a tag that was set and one that was removed. The tag ID only selects the group.
void AM_View_PresetInspector::updateMetaParameter(int64_t tagID)
{
    ModulePresetList* list = library();
    const AM_Tags::Description* model = tagModel();
    if (!list || !model || !list->hasUsableDatabase() || !list->currentPresetID)
        return;
    const AM_Tags::TagGroup* group = model->groupOfTag(tagID);
    if (!group)
        return;
    const std::unique_ptr<PresetMetaData> metaData = metaDataOf(*list, *list->currentPresetID);
    // With unread metadata the parameter keeps its value; going on would write an empty text as if
    // the preset had no tags.
    if (!metaData)
        return;
    std::vector<int64_t> tags;
    // A top-level group contributes its own tags only. Subgroups of one parent share one
    // parameter, so the tags of all of them are joined in the model's order: with groups 6 and 7
    // under parent 5, a change in 7 writes the tags of 6 followed by those of 7.
    if (!group->parentID)
    {
        if (const std::vector<int64_t>* own = tagsOf(metaData.get(), group->tagGroupID))
            tags = *own;
    }
    else
        for (const AM_Tags::TagGroup& sibling : model->groups)
            if (sibling.parentID == group->parentID)
                if (const std::vector<int64_t>* own = tagsOf(metaData.get(), sibling.tagGroupID))
                    tags.insert(tags.end(), own->begin(), own->end());
    const std::string text = model->tagNamesText(tags);
    // Having a parent decides first, whatever the group is called. Among top-level groups only the
    // exact name "Features" reaches the features port, and every other name goes to the character
    // port.
    const int32_t port = group->parentID             ? kCategoriesPort
                         : group->name == "Features" ? kFeaturesPort
                                                     : kCharacterPort;
    // The engine copies the whole block: the text goes in a buffer of the
    // parameter's size, cut to leave its terminating zero and never inside
    // a letter, or a save would write a broken one.
    const ParamInfo* info = getParamInfo(port);
    // For a data block maxValue is the size in bytes; a negative one is raised to 0 before the
    // cast to an unsigned type. Without a data block the buffer fits the text and its zero, so
    // "Warm" takes 5 bytes.
    const size_t bytes = info && info->isDataBlock()
                             ? static_cast<size_t>(std::max(info->maxValue, 0.0f))
                             : text.size() + 1;
    // With a size of 0 there is no room for the zero, and bytes - 1 below would wrap to a huge
    // length.
    if (bytes == 0)
        return;
    // Filled with zeros, so the terminator and the unused rest need no further step. "Ambience" in
    // a block of 8 bytes is stored as "Ambienc" and one zero.
    std::vector<char> block(bytes, 0);
    std::memcpy(block.data(), text.data(), AM_STD::utf8PrefixLength(text.c_str(), bytes - 1));
    // The call takes a float pointer for every kind of value; here it carries the address of the
    // text bytes, not numbers.
    changeParameterValue(port, reinterpret_cast<const float*>(block.data()));
}

// -------------------------------------------------------------- the menu

void AM_View_PresetInspector::addGroupTagItems(AM_Menu::Menu& menu, const AM_Tags::TagGroup& group,
                                               bool alternativeNames,
                                               const PresetMetaData* metaData, bool enabled)
{
    for (const AM_Tags::Tag& tag : group.tags)
    {
        // The first alias replaces the name only where alternative names are asked for and the tag
        // has one; otherwise the plain name stays.
        const std::string& title =
            alternativeNames && !tag.aliases.empty() ? tag.aliases.front() : tag.name;
        const int64_t tagID = tag.tagID;
        // The state is captured by value when the menu is built, so a choice reverses the tick the
        // user saw: a ticked tag is removed, an unticked one is set.
        const bool checked = carries(metaData, group.tagGroupID, tagID);
        AM_Menu::Action* action = menu.addActionCopy(title,
                                                     [this, tagID, checked]
                                                     {
                                                         if (checked)
                                                             removeTag(tagID);
                                                         else
                                                             setTag(tagID);
                                                     });
        if (!action)
            return;
        uint32_t flags = AM_Menu::Flag::kCheckable | (checked ? AM_Menu::Flag::kChecked : 0u);
        // Without metadata the ticks are unknown, and an unticked item would offer to set a tag
        // the preset may already carry, so the items are disabled.
        if (!metaData || !enabled)
            flags |= AM_Menu::Flag::kDisabled;
        action->setFlags(flags);
    }
}

bool AM_View_PresetInspector::showTagMenu(const AM_Point& point, uint32_t modifiers,
                                          const std::string& tagText, std::optional<int64_t> tagID,
                                          int64_t groupID)
{
    ModulePresetList* list = library();
    const AM_Tags::Description* model = tagModel();
    AM_ViewMan* viewMan = getViewMan();
    if (!list || !list->currentPresetID || !model || !viewMan)
        return false;
    // Two database states are used: changes and the search item need a ready database, while
    // reading the ticks needs only a usable one. A database that is usable but not ready thus
    // shows correct ticks on disabled items.
    const bool enabled = list->hasReadyDatabase();
    AM_Menu::Menu menu;
    if (tagID)
    {
        const int64_t id = *tagID;
        if (AM_Menu::Action* action =
                menu.addActionCopy("Remove Tag '" + tagText + "'", [this, id] { removeTag(id); }))
            action->setEnabled(enabled);
        menu.addSeparator();
    }
    if (AM_Menu::Action* action = menu.addActionCopy("Create Search from Tags",
                                                     [this]
                                                     {
                                                         createSearchFromTags();
                                                         if (AM_ViewMan* owner = getViewMan())
                                                             owner->captureMouse(nullptr);
                                                     }))
        action->setEnabled(enabled);
    menu.addSeparator();
    std::unique_ptr<PresetMetaData> metaData;
    // If this stays null, the tag items below come out disabled and unticked, and the submenu
    // titles count 0.
    if (list->hasUsableDatabase())
        metaData = metaDataOf(*list, *list->currentPresetID);
    // An unknown group ID is no error: the menu then holds just the items added so far.
    if (const AM_Tags::TagGroup* group = groupByID(*model, groupID))
    {
        const std::vector<const AM_Tags::TagGroup*> subGroups = model->subGroups(groupID);
        // A group without subgroups lists its tags directly. With subgroups, a model that does not
        // display groups gets one flat list under alternative names, since no heading tells the
        // subgroups apart; otherwise each subgroup has its own submenu with plain names.
        if (subGroups.empty())
            addGroupTagItems(menu, *group, false, metaData.get(), enabled);
        else if (!model->displaysGroups)
            for (const AM_Tags::TagGroup* sub : subGroups)
                addGroupTagItems(menu, *sub, true, metaData.get(), enabled);
        else
            for (const AM_Tags::TagGroup* sub : subGroups)
            {
                // The number is how many of the subgroup's tags the preset carries, not how many
                // the subgroup offers: two ticked tags in "Bass" give "Bass (2)".
                const std::vector<int64_t>* tags = tagsOf(metaData.get(), sub->tagGroupID);
                const std::string title =
                    sub->name + " (" + std::to_string(tags ? tags->size() : 0) + ")";
                if (AM_Menu::Menu* submenu = menu.addSubMenuTitled(title))
                    addGroupTagItems(*submenu, *sub, false, metaData.get(), enabled);
            }
    }
    viewMan->beginMenu(nullptr, point, 0);
    return viewMan->showMenuModel(menu, static_cast<int32_t>(modifiers));
}

// ------------------------------------------------------------ the search

void AM_View_PresetInspector::createSearchFromTags()
{
    ModulePresetList* list = library();
    const AM_Tags::Description* model = tagModel();
    if (!list || !model || !list->currentPresetID || !list->hasUsableDatabase())
        return;
    const std::unique_ptr<PresetMetaData> metaData = metaDataOf(*list, *list->currentPresetID);
    if (!metaData)
        return;
    std::vector<int64_t> tags;
    for (const auto& [groupID, ids] : metaData->tags)
        tags.insert(tags.end(), ids.begin(), ids.end());
    // Only the first group of the metadata is looked at, and the category is opened only if that
    // group is a subgroup. The search itself still uses the tags of all groups.
    if (!metaData->tags.empty())
    {
        const int64_t first = metaData->tags.begin()->first;
        const AM_Tags::TagGroup* group = groupByID(*model, first);
        AM_ViewMan* viewMan = getViewMan();
        if (group && group->parentID && viewMan && viewMan->getRootPane())
            viewMan->getRootPane()->sendMessage(0, AM_ViewMsg::kOpenTagCategory,
                                                static_cast<uint32_t>(first),
                                                const_cast<char*>(list->moduleShortName.c_str()));
    }
    // The folder scope names the item, as the browser's searches do: none
    // for the root, else the folder's path followed by "*" ("*" alone for an
    // empty path). It does not restrict the query.
    std::optional<std::string> scope;
    // An empty path is not looked up. The null folder then differs from an existing root, which
    // gives the scope "*", while a current path of "Bass/Deep" gives "Bass/Deep*".
    PresetFolder* folder = list->currentFolderPath.empty() ? nullptr : list->getCurrentFolder();
    if (folder != list->getRoot())
        scope = list->currentFolderPath + "*";
    const std::shared_ptr<AM_Presets::SearchHistory>& history =
        list->getDatabase()->impl().searchHistory();
    if (!history)
        return;
    AM_Presets::SearchList::Item item;
    try
    {
        item = history->createItem(std::string(), tags, {}, scope);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("PresetInspector: search not created: %s", e.what());
        return;
    }
    if (!item || !list->getRoot())
        return;
    // The folder is recognised by holding the very item just created, not by its name or tags. If
    // no folder holds it, the selection stays as it is.
    PresetFolder* found = list->getRoot()->findDescendant(
        [&item](PresetFolder& candidate) { return candidate.getSearchItem() == item; });
    if (found)
        list->selectFolder(found, true);
}
