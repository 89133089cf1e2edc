// The edits that the category folders hand their drops and actions to: the
// author and bank values, tags and tag ranges of dropped presets, favourites
// files, and the counting and clipboard type of dropped presets. They change
// the database only; bringing the files' metadata blocks in line and asking
// about values that exist already is the metadata editing's part.
#include "presets/library/ModulePresetList.h"

#include "AM_Files/AM_Dialog.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_PresetManager.h"
#include "presets/library/PresetCategorySupport.h"
#include "presets/library/PresetFileFolder.h"

#include <boost/filesystem/operations.hpp>

#include <deque>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kCoreModule = "PCore";
constexpr const char* kBankParameter = "MetaB";

// Author and bank are the two fields that assignMetaData and mergeMetaData accept. Any other code
// makes them return false before they touch the database or tell a listener.
bool isValueField(int32_t field)
{
    return field == kAuthorFieldCode || field == kBankFieldCode;
}

// Every regular file at or below the paths, each once, in walk order.
// Directory links are not followed: a link loop would never end.
std::vector<fs::path> filesBelow(const std::vector<fs::path>& paths)
{
    std::deque<fs::path> queue(paths.begin(), paths.end());
    // Duplicates are found by comparing paths as spelled, so a folder dropped together with a file
    // inside it yields that file once. The search is linear, so its cost grows with the square of
    // the file count.
    std::vector<fs::path> files;
    while (!queue.empty())
    {
        const fs::path next = queue.front();
        queue.pop_front();
        boost::system::error_code ec;
        // symlink_status looks at the link itself, so a linked directory falls through to the else
        // branch. There, status follows the link and finds no regular file, which drops it, while
        // a link to a regular file is kept.
        if (fs::is_directory(fs::symlink_status(next, ec)))
        {
            // The error_code overloads keep an unreadable folder from throwing. A failure ends the
            // listing of that folder only, and the rest of the queue is still walked.
            for (fs::directory_iterator it(next, ec), end; !ec && it != end; it.increment(ec))
                queue.push_back(it->path());
        }
        else if (fs::is_regular_file(fs::status(next, ec)) &&
                 std::find(files.begin(), files.end(), next) == files.end())
            files.push_back(next);
    }
    return files;
}

} // namespace

// Folders are expanded to the files below them. Files that are not real native presets, or that
// have no ID in the database, are skipped silently, so true means the request was accepted, not
// that a preset changed.
bool ModulePresetList::assignMetaData(int32_t field, const std::vector<fs::path>& paths,
                                      const std::string& value, bool /*skipQuestion*/)
{
    if (!hasReadyDatabase() || !isValueField(field))
        return false;
    AM_Presets::Database::Impl& impl = database->impl();
    for (const fs::path& file : filesBelow(paths))
        if (isRealNativePresetFile(file))
            if (const std::optional<int64_t> id = impl.presetIDForFile(file))
                impl.setPresetField(*id, field, value);
    // This must follow the writes, because it reads the current preset's bank back from the
    // database.
    refreshBankParameter();
    tellEveryList(*database, [&](auto& listener) { listener.metaDataChanged(*database, field); });
    return true;
}

// Works on a value rather than on files: one database call takes the old and new value, where
// assignMetaData writes preset by preset.
bool ModulePresetList::mergeMetaData(int32_t field, const std::string& oldValue,
                                     const std::string& newValue)
{
    if (!hasReadyDatabase() || !isValueField(field))
        return false;
    database->impl().renameBankOrAuthor(field, oldValue, newValue);
    refreshBankParameter();
    tellEveryList(*database, [&](auto& listener) { listener.metaDataChanged(*database, field); });
    return true;
}

void ModulePresetList::rewriteMetaDataOfFiles(const std::vector<fs::path>& /*paths*/) {}

void ModulePresetList::rewriteMetaDataOfItems(const std::vector<PresetListItem*>& /*items*/) {}

// Copies the current preset's bank from the database into the engine's parameter. Without a
// current preset, the parameter or stored metadata, the parameter keeps its text.
void ModulePresetList::refreshBankParameter()
{
    if (!hasUsableDatabase() || !currentPresetID)
        return;
    const auto parameter = engine().findParameter(kCoreModule, kBankParameter);
    if (!parameter)
        return;
    if (const auto metaData = database->impl().presetMetaData(*currentPresetID))
        engine().setParameterText(*parameter, metaData->bank);
}

void ModulePresetList::updateMetaParameterForTag(int64_t /*tagID*/) {}

// Unlike assignMetaData, this does not walk into folders. The result counts paths that lead to a
// preset in the database, not tags newly added: three preset files of which one has no ID give 2,
// and a path listed twice counts twice.
int32_t ModulePresetList::addTagToFiles(const std::vector<fs::path>& paths, int64_t tagID)
{
    if (!hasReadyDatabase())
        return 0;
    AM_Presets::Database::Impl& impl = database->impl();
    int32_t found = 0;
    for (const fs::path& path : paths)
    {
        if (!isRealNativePresetFile(path))
            continue;
        if (const std::optional<int64_t> id = impl.presetIDForFile(path))
        {
            ++found;
            impl.addTag(*id, tagID);
        }
    }
    tellEveryList(*database, [&](auto& listener) { listener.tagsChanged(*database); });
    return found;
}

// Counts matched presets as addTagToFiles does, whether or not they had a tag in the range. The
// removal happens either way; rewrite only decides whether the lists are told.
int32_t ModulePresetList::removeTagRangeFromFiles(const std::vector<fs::path>& paths, int64_t low,
                                                  int64_t high, bool rewrite)
{
    if (!hasReadyDatabase())
        return 0;
    AM_Presets::Database::Impl& impl = database->impl();
    int32_t found = 0;
    for (const fs::path& path : paths)
    {
        if (!isRealNativePresetFile(path))
            continue;
        if (const std::optional<int64_t> id = impl.presetIDForFile(path))
        {
            ++found;
            impl.removeTagsInRange(*id, low, high);
        }
    }
    if (rewrite)
        tellEveryList(*database, [&](auto& listener) { listener.tagsChanged(*database); });
    return found;
}

void ModulePresetList::importFavouritesFile(const fs::path& path, bool replace,
                                            std::optional<uint32_t> fileMark,
                                            std::optional<uint32_t> targetMark)
{
    if (!hasReadyDatabase())
        return;
    // Clearing has to come before the import, or it could take away tags just imported. Without a
    // target mark, an empty optional is passed rather than an empty list.
    if (replace)
    {
        std::optional<std::vector<int32_t>> marks;
        if (targetMark)
            marks = std::vector<int32_t>{static_cast<int32_t>(*targetMark)};
        database->removeTagsEverywhere(marks);
    }
    const AM_LibraryProduct product = engine().getProductDescriptor();
    std::optional<int32_t> source;
    std::optional<int32_t> target;
    // A file mark counts only together with a target mark; given alone, it is ignored and both
    // stay empty.
    if (targetMark)
    {
        target = static_cast<int32_t>(*targetMark);
        if (fileMark)
            source = static_cast<int32_t>(*fileMark);
    }
    const AM_Presets::FavouritesImportResult result = database->importFavourites(
        path, product.makerName, product.productName, product.name, source, target);
    if (result.error)
        AM_Dialog("Error during importing Favourites file", *result.error, {"OK"}, 0);
    // The lists are told after a failed import too, since a replace has already cleared tags by
    // then.
    tellEveryList(*database, [&](auto& listener) { listener.tagsChanged(*database); });
    database->impl().notifyFoldersChanged(this);
    database->impl().notifyPresetsChanged(this);
}

// A known folder counts as one however many presets it holds, and the filter is not asked about
// it. A file counts if the filter accepts it and its parent is a known folder, so a known folder
// of 20 presets plus one accepted file from it gives 2.
uint32_t ModulePresetList::countLibraryPresets(const std::vector<fs::path>& paths,
                                               const std::function<bool(const fs::path&)>& filter)
{
    if (!root)
        return 0;
    uint32_t count = 0;
    for (const fs::path& path : paths)
    {
        boost::system::error_code ec;
        if (fs::is_directory(path, ec))
        {
            if (root->findFileFolderByDirectory(path))
                ++count;
        }
        else if (filter(path) && root->findFileFolderByDirectory(path.parent_path()))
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
        // Lists in any other mode have no clipboard type, so callers must handle the empty result.
        default:
            return std::nullopt;
    }
}
