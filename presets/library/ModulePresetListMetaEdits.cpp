// Author and bank editing (renaming or merging a value, giving a value to
// presets), the three operations that write a preset's database metadata
// back into its file header, and the consolidation of a library subtree.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_TextHelpers.h"
#include "AudioModulesFrame/foundation/AM_STD_Clock.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/AM_PresetMetaRewrite.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetFolderQueries.h"
#include "presets/library/PresetMetaDataFolders.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <set>
#include <unordered_set>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kNativeExtension = ".qxp";
constexpr const char* kCancel = "Cancel";
constexpr const char* kMerge = "Merge";
constexpr const char* kAdd = "Add";
constexpr const char* kWhatToDo = "What to do?";
constexpr int kNoIcon = 0;
constexpr double kNanosecondsPerSecond = 1e9;

// The condition that finds the presets carrying a value of the field; null
// for a field other than author and bank.
const char* valueCondition(int32_t field)
{
    if (field == kAuthorFieldCode)
        return "p.author=?";
    if (field == kBankFieldCode)
        return "p.bank=?";
    return nullptr;
}

// Every preset of the library carrying the value, junk included: a rename
// reaches all of them, so every one of them counts.
std::string valueQuery(const char* condition)
{
    return buildConditionListQuery(condition, true, std::nullopt);
}

// The value as it is stored: the name of the folder of the presets
// without a value ("[no Author]", "[no Bank]") is none, as a file's header
// holding it is read as none.
std::string storedValue(int32_t field, const std::string& value)
{
    return value == metaDataFieldOf(field).noValueName ? std::string() : value;
}

// Counted rather than listed: a list statement answers its first preset's
// ID, which is no count.
bool valueExists(AM_Presets::Database::Impl& impl, const char* condition, const std::string& value)
{
    return impl.queryCountWithParams(buildConditionCountQuery(condition, true, std::nullopt),
                                     {value}) != 0;
}

// True when no preset carries the value yet, or when the user chose the
// action after being told that some do. The question has "Cancel" first,
// and every way out of the box but the action's own button answers it.
// The title is filled with the field's word, the text with the word and
// the value.
bool mayGoOn(AM_Presets::Database::Impl& impl, int32_t field, const char* condition,
             const std::string& value, const char* title, const char* text, const char* action)
{
    if (!valueExists(impl, condition, storedValue(field, value)))
        return true;
    const std::string word = metaFieldName(field);
    return AM_Dialog::ask(fmt::format(fmt::runtime(title), word),
                          fmt::format(fmt::runtime(text), word, value), kWhatToDo,
                          {kCancel, action}, kNoIcon, std::string(kCancel)) == action;
}

// The path with its last element replaced when that element is oldValue.
void renameLastElement(std::string& path, const std::string& oldValue, const std::string& newValue)
{
    const size_t separator = path.find_last_of("\\/");
    const size_t first = separator == std::string::npos ? 0 : separator + 1;
    if (path.compare(first, std::string::npos, oldValue) == 0)
        path.replace(first, std::string::npos, newValue);
}

// Whether the tree path names a folder other than the value folder of the
// field and value: a disk folder (or any other) that happens to be named
// like the value keeps its path when the value is renamed.
bool namesOtherFolder(const ModulePresetList& list, const std::string& path, int32_t field,
                      const std::string& value)
{
    const PresetFolder* folder =
        list.getRoot() ? list.getRoot()->findChildByPath(path, false) : nullptr;
    const auto* valueFolder = dynamic_cast<const PresetMetaDataFolder*>(folder);
    return folder &&
           !(valueFolder && valueFolder->getField() == field && valueFolder->getValue() == value);
}

// The native presets of one edit whose files did not take their new
// header (a read-only folder, a full disk): each gets its old value back
// in the database, so that the library shows what the file and its next
// scan hold, and one box names them.
struct KeptValues
{
    explicit KeptValues(int32_t editedField) : field(editedField) {}

    int32_t field = 0;
    size_t tried = 0;
    std::vector<std::string> names;
    // The presets the library could not store the new value of (another
    // program holding its write lock): nothing of them changed.
    std::vector<std::string> refused;

    void keep(AM_Presets::Database::Impl& impl, int64_t presetID, const std::string& value,
              const std::string& name)
    {
        ++tried;
        impl.setPresetField(presetID, field, value);
        names.push_back(name);
        AM_logFormatted("ModulePresetList: the {} of preset {} was not written to its file; the "
                        "database keeps the old one\n",
                        metaFieldName(field), presetID);
    }
    void refuse(const std::string& name)
    {
        ++tried;
        refused.push_back(name);
    }
    void tell(AM_PresetLibraryViewMan& viewMan) const
    {
        const std::string word = metaFieldName(field);
        const auto box = [&](const std::vector<std::string>& presets, const char* why)
        {
            if (!presets.empty())
                viewMan.queueSimpleMessageBox(word + " not saved",
                                              failedItemsText(presets, tried, "preset", "presets",
                                                              "kept their " + word, why));
        };
        box(names, "Their files could not be written, so they keep the one they had. A folder "
                   "may be read-only");
        box(refused, "The preset library could not store it. Another program may be writing to "
                     "the library; give it again");
    }
};

void announceMetaDataChanged(AM_Presets::Database& database, int32_t field)
{
    tellEveryList(database, [&](AM_Presets::DatabaseUpdatesDelegate& listener)
                  { listener.metaDataChanged(database, field); });
}

double secondsSince(int64_t startNs)
{
    return static_cast<double>(AM_STD::steadyNowNs() - startNs) / kNanosecondsPerSecond;
}

// Every regular file at or below the paths, each once, in walk order.
// Directory links are not followed, so a link loop cannot hold the walk.
std::vector<fs::path> filesBelow(const std::vector<fs::path>& paths)
{
    std::vector<fs::path> files;
    std::set<fs::path> seen;
    const auto take = [&](const fs::path& file)
    {
        if (seen.insert(file).second)
            files.push_back(file);
    };
    for (const fs::path& path : paths)
    {
        boost::system::error_code error;
        if (fs::is_directory(fs::symlink_status(path, error)))
        {
            for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
                 it.increment(error))
                if (fs::is_regular_file(it->status(error)))
                    take(it->path());
            if (error)
                AM_STD::log("Warning: Can't access directory: %s error: %s\n",
                            path.string().c_str(), error.message().c_str());
        }
        else if (fs::is_regular_file(fs::status(path, error)))
            take(path);
    }
    return files;
}

} // namespace

// ------------------------------------------------------- value editing

bool ModulePresetList::mergeMetaData(int32_t field, const std::string& oldValue,
                                     const std::string& newValue)
{
    const char* condition = valueCondition(field);
    if (!condition || !hasReadyDatabase())
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    KeptValues kept(field);
    size_t listed = 0;
    try
    {
        if (!mayGoOn(impl, field, condition, newValue, "Same {}",
                     "There is already a {} named '{}'.", kMerge))
            return false;
        // Listed before the rename, which is what the query finds them by.
        const AM_Presets::PresetEntryList changed =
            impl.queryPresetsWithParams(valueQuery(condition), {oldValue},
                                        [](const std::u16string& a, const std::u16string& b)
                                        { return compareNaturalWide(a, b); });
        if (!impl.renameBankOrAuthor(field, oldValue, storedValue(field, newValue)))
        {
            const std::string word = metaFieldName(field);
            viewMan.queueSimpleMessageBox(
                word + " not renamed",
                fmt::format("The preset library could not store the new {}. Another program may "
                            "be writing to the library; rename it again.",
                            word));
            return false;
        }
        // A native file that does not take its new header keeps the old value
        // in the database too; the others hold the new one in the database
        // alone.
        listed = changed.size();
        for (const auto& entry : changed)
        {
            if (entry->extension != kNativeExtension)
                continue;
            if (writeMetaDataToFile(entry->presetID))
                ++kept.tried;
            else
                kept.keep(impl, entry->presetID, oldValue, entry->name);
        }
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::mergeMetaData: %s\n", e.what());
        kept.tell(viewMan);
        return false;
    }
    kept.tell(viewMan);
    // When every preset kept the old value, its folder is still the one.
    const bool valueMoved = kept.names.empty() || kept.names.size() < listed;
    const auto renamed = [&](std::string path) -> std::optional<std::string>
    {
        if (!valueMoved || namesOtherFolder(*this, path, field, oldValue))
            return std::nullopt;
        const std::string before = path;
        renameLastElement(path, oldValue, newValue);
        return path == before ? std::nullopt : std::optional<std::string>(path);
    };
    // The engine keeps its folders with the song: they follow too.
    moveEngineFolders(true, renamed);
    for (std::string* path : {&currentFolderPath, &selectedFolderPath, &currentPresetFolder})
        if (const std::optional<std::string> moved = renamed(*path))
            *path = *moved;
    refreshBankParameter();
    announceMetaDataChanged(*database, field);
    return true;
}

bool ModulePresetList::assignMetaData(int32_t field, const std::vector<fs::path>& paths,
                                      const std::string& value, bool skipQuestion)
{
    const char* condition = valueCondition(field);
    if (!condition || !hasReadyDatabase())
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    KeptValues kept(field);
    try
    {
        if (!skipQuestion && !mayGoOn(impl, field, condition, value, "{} Already Exists",
                                      "A {} named '{}' already exists.", kAdd))
            return false;
        for (const auto& [file, presetID] : knownNativePresets(filesBelow(paths)))
        {
            const std::string before = impl.presetField(field, presetID);
            if (!impl.setPresetField(presetID, field, storedValue(field, value)))
                kept.refuse(AM_Presets::presetNameOf(file));
            else if (writeMetaDataToFile(presetID))
                ++kept.tried;
            else
                kept.keep(impl, presetID, before, AM_Presets::presetNameOf(file));
        }
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::assignMetaData: %s\n", e.what());
        kept.tell(viewMan);
        return false;
    }
    kept.tell(viewMan);
    refreshBankParameter();
    announceMetaDataChanged(*database, field);
    return true;
}

// ------------------------------------------------------ header rewrites

bool ModulePresetList::writeMetaDataToFile(int64_t presetID)
{
    if (!database)
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    try
    {
        const std::unique_ptr<AM_Presets::PresetEntry> entry = impl.presetEntry(presetID);
        if (!entry || entry->extension != kNativeExtension)
            return false;
        // A preset below no root has no folder: its file cannot be found.
        if (entry->folderPath.empty())
        {
            AM_logFormatted("ModulePresetList::writeMetaDataToFile: preset {} has no folder\n",
                            presetID);
            return false;
        }
        return rewritePresetMetaData(entry->folderPath / (entry->name + entry->extension),
                                     *impl.presetMetaData(presetID), impl.tagModel());
    }
    catch (const std::exception& e)
    {
        AM_STD::log("ModulePresetList::writeMetaDataToFile: %s\n", e.what());
        return false;
    }
}

void ModulePresetList::rewriteMetaDataOfItems(const std::vector<PresetListItem*>& listed)
{
    if (!database)
        return;
    AM_Presets::Database::Impl& impl = database->impl();
    for (const PresetListItem* item : listed)
    {
        if (!item || !item->hasEntry() || item->entry().extension != kNativeExtension)
            continue;
        try
        {
            rewritePresetMetaData(item->getFullPath(), *impl.presetMetaData(item->entry().presetID),
                                  impl.tagModel());
        }
        catch (const std::exception& e)
        {
            AM_STD::log("ModulePresetList::rewriteMetaDataOfItems: %s\n", e.what());
        }
    }
}

void ModulePresetList::rewriteMetaDataOfFiles(const std::vector<fs::path>& paths)
{
    if (!database)
        return;
    AM_Presets::Database::Impl& impl = database->impl();
    for (const auto& [path, presetID] : knownNativePresets(paths))
    {
        try
        {
            rewritePresetMetaData(path, *impl.presetMetaData(presetID), impl.tagModel());
        }
        catch (const std::exception& e)
        {
            AM_STD::log("ModulePresetList::rewriteMetaDataOfFiles: %s\n", e.what());
        }
    }
}

std::vector<std::pair<fs::path, int64_t>>
ModulePresetList::knownNativePresets(const std::vector<fs::path>& paths)
{
    std::vector<std::pair<fs::path, int64_t>> known;
    if (!database)
        return known;
    for (const fs::path& path : paths)
    {
        if (!isRealNativePresetFile(path))
            continue;
        try
        {
            if (const std::optional<int64_t> presetID = database->impl().presetIDForFile(path))
                known.emplace_back(path, *presetID);
        }
        catch (const std::exception& e)
        {
            AM_STD::log("ModulePresetList: looking up '%s': %s\n", path.string().c_str(), e.what());
        }
    }
    return known;
}

// ---------------------------------------------------------- consolidation

void ModulePresetList::consolidateLibrary(const std::vector<PresetFolder*>& folders)
{
    if (folders.empty() || moduleName != kLibraryModule || !hasReadyDatabase())
        return;
    const int64_t startNs = AM_STD::steadyNowNs();
    AM_STD::log("Starting to consolidate presets...");
    // A preset that several folders list (its disk folder, a favourite or a
    // tag folder) is rewritten once.
    std::unordered_set<uint64_t> presetIDs;
    std::function<void(PresetFolder&)> collect = [&](PresetFolder& folder)
    {
        for (const PresetListItem& item : folder.listPresets())
            if (item.hasEntry() && item.entry().extension == kNativeExtension)
                presetIDs.insert(static_cast<uint64_t>(item.entry().presetID));
        for (PresetFolder* child : folder.getChildren())
            collect(*child);
    };
    for (PresetFolder* folder : folders)
        if (folder)
            collect(*folder);
    AM_logFormatted("Found {} presets to consolidate in {:.6f} seconds.",
                    static_cast<uint64_t>(presetIDs.size()), secondsSince(startNs));
    for (const uint64_t presetID : presetIDs)
        writeMetaDataToFile(static_cast<int64_t>(presetID));
    AM_logFormatted("Finished consolidating in {:.6f} seconds.", secondsSince(startNs));
}
