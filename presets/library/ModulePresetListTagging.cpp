// Tags and marks of presets in the preset database, favourites files, the
// engine's meta parameters that follow the current preset, and the two drop
// helpers that count library presets and name a list's clipboard type.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_Dialog.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/PresetCategorySupport.h"

#include <boost/filesystem/operations.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kCoreModule = "PCore";
constexpr const char* kNativeExtension = ".qxp";
constexpr const char* kCategoriesGroup = "Categories";
constexpr const char* kFeaturesGroup = "Features";
constexpr const char* kCharacterGroup = "Character";
// A drop's box names at most this many refused presets for one reason.
constexpr size_t kMostNamedRefusals = 10;
constexpr const char* kImportErrorCaption = "Error during importing Favourites file";

const AM_Tags::TagGroup* topGroupNamed(const AM_Tags::Description& tags, std::string_view name)
{
    for (const AM_Tags::TagGroup& group : tags.groups)
        if (!group.parentID && group.name == name)
            return &group;
    return nullptr;
}

const AM_Tags::TagGroup* groupWithID(const AM_Tags::Description& tags, int64_t groupID)
{
    for (const AM_Tags::TagGroup& group : tags.groups)
        if (group.tagGroupID == groupID)
            return &group;
    return nullptr;
}

// The record's tags of the group and of its sub-groups, in group order.
std::vector<int64_t> tagsOfGroup(const AM_Tags::Description& tags, const PresetMetaData& record,
                                 const AM_Tags::TagGroup& group)
{
    std::vector<int64_t> ids;
    const auto add = [&](int64_t groupID)
    {
        const auto found = record.tags.find(groupID);
        if (found != record.tags.end())
            ids.insert(ids.end(), found->second.begin(), found->second.end());
    };
    add(group.tagGroupID);
    for (const AM_Tags::TagGroup* sub : tags.subGroups(group.tagGroupID))
        add(sub->tagGroupID);
    return ids;
}

// Tells every list of the database that tags or marks changed.
void announceTagsChanged(AM_Presets::Database& database)
{
    tellEveryList(database, [&](AM_Presets::DatabaseUpdatesDelegate& listener)
                  { listener.tagsChanged(database); });
}

} // namespace

// ------------------------------------------------------------------- tags

bool ModulePresetList::setPresetTag(int64_t presetID, int64_t tagID, int32_t notifyLevel)
{
    tagNotWritten = false;
    if (!hasReadyDatabase())
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    std::vector<int64_t> before;
    bool carried = false;
    // What the tag replaces is taken off in one transaction with the add
    // (or in the caller's), so that an add refused after it, as when
    // another program takes the library's write lock in between, leaves it
    // in place. The writer lock is held as long as the transaction.
    std::unique_lock<AM_STD::RecursiveMutex> writer;
    std::optional<AM_Sqlite::TransactionGuard> transaction;
    const auto refuse = [&]
    {
        if (transaction)
            transaction->rollback();
        if (notifyLevel >= kNotifyAll)
            viewMan.queueSimpleMessageBox(kTagRefusedHeadline, tagRefusalReason(presetID, tagID));
        return false;
    };
    try
    {
        const std::unique_ptr<AM_Presets::PresetEntry> entry = impl.presetEntry(presetID);
        if (!entry || entry->extension != kNativeExtension)
            return false;
        const AM_Tags::Description& tags = impl.tagModel();
        const AM_Tags::TagGroup* group = tags.groupOfTag(tagID);
        before = presetTagIDs(presetID);
        if (!group)
        {
            // Without a group there is nothing to check the tag against.
            AM_logFormatted("ModulePresetList::setPresetTag: tag {} lies in no tag group\n", tagID);
            return false;
        }
        // The database checks the category limit before it looks for the
        // tag, so a preset at the limit would be refused a tag it carries.
        carried = impl.hasTag(presetID, tagID);
        writer = impl.lockWriter();
        if (sqlite3_get_autocommit(impl.connection().get()) != 0)
            transaction.emplace(impl.connection(), AM_Sqlite::TransactionGuard::Begin::immediate);
        if (group->mode == AM_Tags::TagGroup::kModeCharacter)
        {
            const int64_t partner = tagID % 2 == 0 ? tagID + 1 : tagID - 1;
            if (impl.hasTag(presetID, partner))
                impl.removeTag(presetID, partner);
        }
        else if (group->parentID && tags.displaysGroups)
        {
            // The sub-group's first tag stands for the whole sub-group.
            if (tagID == group->low)
                impl.removeTagsInRange(presetID, group->low + 1, group->high);
            else if (impl.hasTag(presetID, group->low))
                impl.removeTag(presetID, group->low);
        }
    }
    catch (const std::exception& e)
    {
        // Also a transaction that could not begin: the library is busy.
        AM_STD::log("ModulePresetList::setPresetTag: %s\n", e.what());
        return refuse();
    }
    if (!carried && !addPresetTag(presetID, tagID, kNotifyDatabase))
        return refuse();
    try
    {
        if (transaction)
            transaction->commit();
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::setPresetTag: %s\n", e.what());
        return refuse();
    }
    writer = {};
    if (notifyLevel >= kNotifyFile && !writeTagEdit(presetID, before))
    {
        tagNotWritten = true;
        if (notifyLevel >= kNotifyAll)
            viewMan.queueSimpleMessageBox(kTagNotSavedHeadline, kTagNotSavedMessage);
        return false;
    }
    if (notifyLevel >= kNotifyAll)
    {
        updateMetaParameterForTag(tagID);
        announceTagsChanged(*database);
    }
    return true;
}

std::string ModulePresetList::dropRefusalText(const char* done, size_t dropped, size_t succeeded,
                                              const DropRefusals& refusals)
{
    if (dropped == 1)
        for (const auto& [reason, names] : refusals)
            if (!names.empty())
                return reason;
    std::string text = std::string(done) + " " + std::to_string(succeeded) + " of " +
                       std::to_string(dropped) + " presets.";
    for (const auto& [reason, names] : refusals)
    {
        if (names.empty())
            continue;
        text += "\n";
        for (size_t i = 0; i < names.size() && i < kMostNamedRefusals; ++i)
            text += (i ? ", '" : "'") + names[i] + "'";
        if (names.size() > kMostNamedRefusals)
            text += " and " + std::to_string(names.size() - kMostNamedRefusals) + " more";
        text += std::string(": ") + reason;
    }
    return text;
}

const char* ModulePresetList::tagRefusalReason(int64_t presetID, int64_t tagID)
{
    if (!database)
        return kTagRefusedNotStored;
    try
    {
        if (database->impl().exceedsCategoryLimit(presetID, tagID))
            return kTagRefusedMaximum;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::tagRefusalReason: %s\n", e.what());
    }
    return kTagRefusedNotStored;
}

std::vector<int64_t> ModulePresetList::presetTagIDs(int64_t presetID)
{
    std::vector<int64_t> ids;
    if (!database)
        return ids;
    try
    {
        if (const std::unique_ptr<PresetMetaData> record =
                database->impl().presetMetaData(presetID))
            for (const auto& [groupID, tagIDs] : record->tags)
                ids.insert(ids.end(), tagIDs.begin(), tagIDs.end());
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::presetTagIDs: %s\n", e.what());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool ModulePresetList::writeTagEdit(int64_t presetID, const std::vector<int64_t>& before)
{
    if (writeMetaDataToFile(presetID))
        return true;
    if (!database)
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    const std::vector<int64_t> now = presetTagIDs(presetID);
    std::vector<int64_t> gone;
    std::vector<int64_t> added;
    std::set_difference(before.begin(), before.end(), now.begin(), now.end(),
                        std::back_inserter(gone));
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                        std::back_inserter(added));
    try
    {
        for (int64_t tagID : added)
            impl.removeTag(presetID, tagID);
        if (!gone.empty())
            impl.tagsNoCheck(presetID, gone);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::writeTagEdit: %s\n", e.what());
    }
    AM_logFormatted("ModulePresetList: the tags of preset {} were not written to its file; the "
                    "database keeps the old ones",
                    presetID);
    return false;
}

bool ModulePresetList::addPresetTag(int64_t presetID, int64_t tagID, int32_t notifyLevel)
{
    if (!database || !database->impl().addTag(presetID, tagID))
        return false;
    if (notifyLevel >= kNotifyFile)
        writeMetaDataToFile(presetID);
    if (notifyLevel >= kNotifyAll)
    {
        updateMetaParameterForTag(tagID);
        announceTagsChanged(*database);
    }
    return true;
}

bool ModulePresetList::replacePresetTags(int64_t presetID, int64_t tagID, int64_t low, int64_t high)
{
    tagNotWritten = false;
    AM_Presets::Database::Impl& impl = database->impl();
    const std::vector<int64_t> before = presetTagIDs(presetID);
    try
    {
        // The write lock is held from the removal to the add, so no other
        // program can refuse the add after the removal was stored.
        const bool stored = impl.runTransaction(
            [&]
            {
                if (!impl.removeTagsInRange(presetID, low, high) ||
                    !setPresetTag(presetID, tagID, kNotifyDatabase))
                    throw std::runtime_error("the new tag was refused");
            },
            AM_Presets::Database::Impl::FailureReport::afterRollback,
            [presetID](const std::exception& e)
            {
                AM_logFormatted("ModulePresetList: the tags of preset {} stay as they were: {}",
                                presetID, e.what());
            });
        if (!stored)
            return false;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::replacePresetTags: %s\n", e.what());
        return false;
    }
    // The header is written after the commit; a file that cannot take it
    // gets the database's tags back to those it had before the removal.
    if (!writeTagEdit(presetID, before))
    {
        tagNotWritten = true;
        return false;
    }
    return true;
}

int32_t ModulePresetList::addTagToFiles(const std::vector<fs::path>& paths, int64_t tagID,
                                        std::optional<std::pair<int64_t, int64_t>> cleared)
{
    // What is refused for every preset alike (no ready database, a tag the
    // tag model does not hold) is refused before any file is looked at. A
    // tag folder may outlive its tag: the model is read again when another
    // program has written the tags database.
    if (!hasReadyDatabase())
        return 0;
    if (!database->impl().tagModel().findTag(tagID))
    {
        AM_logFormatted("ModulePresetList::addTagToFiles: tag {} is not in the tag model", tagID);
        viewMan.queueSimpleMessageBox(kTagRefusedHeadline, kTagNotDefined);
        return 0;
    }
    const auto presets = knownNativePresets(paths);
    // The refused presets' names by reason; the files that could not take
    // their tags have a box of their own.
    DropRefusals refused = {{kTagRefusedMaximum, {}}, {kTagRefusedNotStored, {}}};
    DropRefusals notWritten = {{kTagNotSavedMessage, {}}};
    size_t refusals = 0;
    bool currentTagged = false;
    // Once the library could not store a tag, the presets after it are not
    // tried: each would wait for the write lock in vain, and a large drop
    // held the editor for minutes.
    bool storing = true;
    for (const auto& [path, presetID] : presets)
    {
        // The current preset's parameter is read again from the database
        // whether or not its tag was set.
        currentTagged = currentTagged || currentPresetID == presetID;
        if (storing &&
            (cleared ? replacePresetTags(presetID, tagID, cleared->first, cleared->second)
                     : setPresetTag(presetID, tagID, kNotifyFile)))
            continue;
        if (storing && tagNotWritten)
            notWritten.front().second.push_back(path.stem().string());
        else
        {
            // A replacing add is refused only by a library that could not
            // store it: its cleared tags could not have reached the maximum.
            const char* why =
                !storing || cleared ? kTagRefusedNotStored : tagRefusalReason(presetID, tagID);
            storing = std::string_view(why) != kTagRefusedNotStored;
            for (auto& [reason, names] : refused)
                if (std::string_view(reason) == why)
                    names.push_back(path.stem().string());
            ++refusals;
        }
    }
    if (currentTagged)
        updateMetaParameterForTag(tagID);
    announceTagsChanged(*database);
    const size_t notWrittenCount = notWritten.front().second.size();
    const size_t tagged = presets.size() - refusals - notWrittenCount;
    if (refusals > 0)
        viewMan.queueSimpleMessageBox(kTagRefusedHeadline,
                                      dropRefusalText("Tagged", presets.size(), tagged, refused));
    if (notWrittenCount > 0)
        viewMan.queueSimpleMessageBox(
            kTagNotSavedHeadline, dropRefusalText("Tagged", presets.size(), tagged, notWritten));
    return static_cast<int32_t>(presets.size());
}

int32_t ModulePresetList::removeTagRangeFromFiles(const std::vector<fs::path>& paths, int64_t low,
                                                  int64_t high, bool rewrite)
{
    if (!hasReadyDatabase())
        return 0;
    const auto presets = knownNativePresets(paths);
    if (rewrite)
        removePresetTags(presets, low, high, kTagsNotRemovedHeadline);
    else
        for (const auto& [path, presetID] : presets)
            database->impl().removeTagsInRange(presetID, low, high);
    return static_cast<int32_t>(presets.size());
}

int32_t ModulePresetList::removePresetTags(const std::vector<std::pair<fs::path, int64_t>>& presets,
                                           int64_t low, int64_t high, const char* headline)
{
    if (!hasReadyDatabase())
        return 0;
    AM_Presets::Database::Impl& impl = database->impl();
    DropRefusals refused = {{kTagRemovalNotStored, {}}};
    DropRefusals notWritten = {{kTagNotSavedMessage, {}}};
    int32_t changed = 0;
    bool currentChanged = false;
    for (const auto& [path, presetID] : presets)
    {
        // After one refusal the others are not tried: each would wait for
        // the write lock in vain.
        if (!refused.front().second.empty())
        {
            refused.front().second.push_back(path.stem().string());
            continue;
        }
        const std::vector<int64_t> before = presetTagIDs(presetID);
        if (!impl.removeTagsInRange(presetID, low, high))
        {
            refused.front().second.push_back(path.stem().string());
            continue;
        }
        // A file that keeps its tags gets them back in the database too.
        if (!writeTagEdit(presetID, before))
        {
            notWritten.front().second.push_back(path.stem().string());
            continue;
        }
        ++changed;
        currentChanged = currentChanged || currentPresetID == presetID;
    }
    if (currentChanged)
    {
        // One defined tag changes its group's parameter alone.
        if (low == high && low >= kFirstDefinedTagID)
            updateMetaParameterForTag(low);
        else
        {
            refreshCategoriesParameter();
            refreshFeaturesParameter();
            refreshCharacterParameter();
        }
    }
    if (changed > 0)
        announceTagsChanged(*database);
    const auto done = static_cast<size_t>(changed);
    if (!refused.front().second.empty())
        viewMan.queueSimpleMessageBox(headline,
                                      dropRefusalText("Untagged", presets.size(), done, refused));
    if (!notWritten.front().second.empty())
        viewMan.queueSimpleMessageBox(
            kTagNotSavedHeadline, dropRefusalText("Untagged", presets.size(), done, notWritten));
    return changed;
}

// -------------------------------------------------------- meta parameters

namespace
{

// The current preset's record, or null when there is nothing to show: no
// usable database, no current preset, or a query that failed (logged).
std::unique_ptr<PresetMetaData> currentRecord(ModulePresetList& list)
{
    if (!list.hasUsableDatabase() || !list.currentPresetID)
        return nullptr;
    try
    {
        return list.getDatabase()->impl().presetMetaData(*list.currentPresetID);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList: the metadata of the current preset: %s\n", e.what());
        return nullptr;
    }
}

// Sets the parameter to the names of the current preset's tags in the
// top-level group of that name.
void refreshGroupParameter(ModulePresetList& list, const char* groupName, const char* parameter)
{
    if (!list.hasUsableDatabase() || !list.currentPresetID)
        return;
    const AM_Tags::Description& tags = list.getDatabase()->impl().tagModel();
    const AM_Tags::TagGroup* group = topGroupNamed(tags, groupName);
    const std::optional<uint32_t> id = list.engine().findParameter(kCoreModule, parameter);
    if (!group || !id)
        return;
    if (const std::unique_ptr<PresetMetaData> record = currentRecord(list))
        list.engine().setParameterText(*id, tags.tagNamesText(tagsOfGroup(tags, *record, *group)));
}

} // namespace

void ModulePresetList::refreshCategoriesParameter()
{
    refreshGroupParameter(*this, kCategoriesGroup, kMetaCategories);
}

void ModulePresetList::refreshFeaturesParameter()
{
    refreshGroupParameter(*this, kFeaturesGroup, kMetaFeatures);
}

void ModulePresetList::refreshCharacterParameter()
{
    refreshGroupParameter(*this, kCharacterGroup, kMetaCharacter);
}

void ModulePresetList::refreshBankParameter()
{
    const std::optional<uint32_t> id = engine().findParameter(kCoreModule, kMetaBank);
    if (!id)
        return;
    if (const std::unique_ptr<PresetMetaData> record = currentRecord(*this))
        engine().setParameterText(*id, record->bank);
}

void ModulePresetList::updateMetaParameterForTag(int64_t tagID)
{
    if (!hasUsableDatabase() || !currentPresetID)
        return;
    const AM_Tags::Description& tags = database->impl().tagModel();
    const AM_Tags::TagGroup* group = tags.groupOfTag(tagID);
    if (group && group->parentID)
        group = groupWithID(tags, *group->parentID);
    if (!group)
        return;
    if (group->name == kCategoriesGroup)
        refreshCategoriesParameter();
    else if (group->name == kFeaturesGroup)
        refreshFeaturesParameter();
    else if (group->name == kCharacterGroup)
        refreshCharacterParameter();
}

// ------------------------------------------------------------- favourites

void ModulePresetList::importFavouritesFile(const fs::path& path, bool replace,
                                            std::optional<uint32_t> fileMark,
                                            std::optional<uint32_t> targetMark)
{
    if (!hasReadyDatabase())
        return;
    // A number from the first defined tag on is a tag, not a mark: removing
    // it everywhere would strip that tag from the whole library.
    const auto isMark = [](std::optional<uint32_t> mark)
    { return !mark || *mark < static_cast<uint32_t>(AM_Tags::kFirstDefinitionTagID); };
    if (!isMark(fileMark) || !isMark(targetMark))
    {
        AM_STD::log("ModulePresetList::importFavouritesFile: %u is no favourite mark\n",
                    !isMark(fileMark) ? *fileMark : *targetMark);
        return;
    }
    const auto asMark = [](std::optional<uint32_t> mark)
    { return mark ? std::optional<int32_t>(static_cast<int32_t>(*mark)) : std::nullopt; };
    const AM_LibraryProduct product = engine().getProductDescriptor();
    // Without a target mark every mark of the file goes under its own number.
    // The old marks go only once the file is known to apply.
    const AM_Presets::FavouritesImportResult result = database->importFavourites(
        path, product.makerName, product.productName, product.name,
        targetMark ? asMark(fileMark) : std::nullopt, asMark(targetMark), replace);
    if (result.error)
        AM_Dialog(kImportErrorCaption, *result.error, {"OK"}, 0);
    announceTagsChanged(*database);
    database->impl().notifyFoldersChanged(this);
    database->impl().notifyPresetsChanged(this);
}

// ------------------------------------------------------------------ drops

uint32_t ModulePresetList::countLibraryPresets(const std::vector<fs::path>& paths,
                                               const std::function<bool(const fs::path&)>& filter)
{
    if (!root)
        return 0;
    uint32_t count = 0;
    for (const fs::path& path : paths)
    {
        boost::system::error_code error;
        if (fs::is_directory(path, error))
        {
            if (root->findFileFolderByDirectory(path))
                ++count;
        }
        else if (filter && filter(path) && root->findFileFolderByDirectory(path.parent_path()))
            ++count;
    }
    return count;
}

std::optional<AM_Clipboard::Type> toClipboardType(const ModulePresetList& list)
{
    switch (list.listMode)
    {
        case ModulePresetList::kModeLibrary:
            return AM_Clipboard::Type::LibraryPresets;
        case ModulePresetList::kModeModule:
            return AM_Clipboard::Type::ModulePresets;
        case ModulePresetList::kModeTuning:
            return AM_Clipboard::Type::TuningFiles;
        default:
            // Plain patch lists and unknown modes have no preset type: no
            // preset drop is offered to them (rather than an exception
            // escaping a drop check).
            return std::nullopt;
    }
}
