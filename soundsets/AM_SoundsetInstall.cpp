// Soundset install: where each archive entry goes, what an install has to
// write, and the copy with backups and install records.
#include "soundsets/AM_SoundsetInstall.h"

#include "AM_Files/AM_DataPath.h"
#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "soundsets/AM_InstallRecord.h"
#include "soundsets/AM_SoundsetConfig.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <set>
#include <unistd.h>
#include <utility>

namespace fs = boost::filesystem;

namespace AM_FileArchive
{

namespace
{

// A folder name holds 255 bytes; a backup folder's name keeps room for a
// counter.
constexpr size_t kBackupNameBytes = 200;

std::vector<fs::path> elementsOf(const fs::path& path)
{
    return std::vector<fs::path>(path.begin(), path.end());
}

fs::path joinElements(const std::vector<fs::path>& elements, size_t from)
{
    fs::path joined;
    for (size_t i = from; i < elements.size(); ++i)
        joined /= elements[i];
    return joined;
}

bool firstElementIs(const fs::path& path, const char* name)
{
    return !path.empty() && *path.begin() == name;
}

// The module an entry belongs to: NAME of "Modules/NAME/...", or empty.
std::string moduleOf(const fs::path& entry)
{
    if (!firstElementIs(entry, "Modules"))
        return {};
    auto element = std::next(entry.begin());
    return element == entry.end() ? std::string() : element->string();
}

// Counts a per-file failure; the first one's text is kept for the report.
void countError(InstallThreadContext& context, const std::string& text)
{
    ++context.errorCount;
    if (context.firstError.empty())
        context.firstError = text;
}

// The install ends before anything more is written: the error count, the
// first error and the progress text say so, and the box that tells the user
// why is handed to the user-interface thread (none once the editor closed).
void reportInstallStop(InstallThreadContext& context, Progress& progress, const std::string& text)
{
    countError(context, text);
    context.stopped = true;
    progress.setMessage("install failed");
    context.runOnGuiThread([text] { AM_Dialog("Could not Install", text, {"OK"}, 4); });
}

// 0 at the first of n steps, 100 at the last; 100 when there is one step.
float stepPercent(size_t index, size_t count)
{
    if (count <= 1)
        return 100.0f;
    return 100.0f * static_cast<float>(index) / static_cast<float>(count - 1);
}

InstallWindow previousInstallWindow(const std::optional<nlohmann::json>& record)
{
    InstallWindow window;
    if (!record || !record->is_object())
        return window;
    const auto started = record->find("LastInstallDateStarted");
    if (started == record->end() || !started->is_number_integer())
        return window;
    window.start = started->get<int64_t>();
    const auto finished = record->find("LastInstallDateFinished");
    window.end = (finished != record->end() && finished->is_number_integer())
                     ? finished->get<int64_t>()
                     : window.start;
    return window;
}

} // namespace

const std::vector<SoundsetContentFolder>& soundsetContentFolders()
{
    static const std::vector<SoundsetContentFolder> table = {
        {"Presets", 0, SDir_Presets, kMapPerEdition, {}, {}},
        {"NKS Presets", 1, SDir_NKS, kMapPerEdition, {}, {}},
        {"NKS Previews", 1, SDir_NKS, kMapPerEditionPreviews, {}, {}},
        {"Documentation", 1, SDir_Documentation, kMapFolderAlike, {}, {}},
        {"Modules", 1, SDir_Modules, kMapFolderAlike, {}, {}},
        {"Wavetables", 1, SDir_Wavetables, kMapFolderAlike, {}, {}},
        {"Tunefiles", 1, SDir_Tunefiles, kMapFolder, {}, {}},
    };
    return table;
}

void addFolderMapEntries(FolderMap& map, const SoundsetContentFolder& row,
                         const std::string& makerName, const std::string& mainProductName,
                         const std::string& subProduct)
{
    const std::string product =
        (mainProductName == "StrixPN" && subProduct == "Strix2") ? "Strix2" : mainProductName;
    const auto destination =
        soundsetFolder(row.folderKind, row.type, makerName, product, subProduct, AM_FolderAsIs);
    if (!destination)
    {
        AM_logFormatted("FolderMap: Can't find mapping for sub-dir {}.", row.archiveFolder);
        return;
    }
    SoundsetContentFolder entry = row;
    entry.destination = *destination;
    entry.subProduct = subProduct;
    map.push_back(std::move(entry));
}

FolderMap buildFolderMap(const std::string& makerName, const std::string& mainProductName,
                         const std::vector<std::string>& subProducts)
{
    FolderMap map;
    for (const SoundsetContentFolder& row : soundsetContentFolders())
        for (const std::string& subProduct : subProducts)
            addFolderMapEntries(map, row, makerName, mainProductName, subProduct);
    return map;
}

FolderMap previewsPackFolderMap(const std::string& makerName, const std::string& mainProductName,
                                const std::string& subProduct)
{
    FolderMap map;
    addFolderMapEntries(map,
                        {AM_FolderNames::kPreviews, 1, SDir_NKSPreviews, kMapPreviewsPack, {}, {}},
                        makerName, mainProductName, subProduct);
    return map;
}

std::optional<MappedEntry> mapEntryPath(const FolderMap& map, const fs::path& entry,
                                        const std::vector<std::string>& subProducts,
                                        bool installNks, bool isFolder)
{
    const std::vector<fs::path> elements = elementsOf(entry);
    if (elements.empty())
        return std::nullopt;
    const fs::path& top = elements[0];
    const std::string second = elements.size() > 1 ? elements[1].string() : std::string();
    if (!installNks && (top == "NKS Presets" || top == "NKS Previews"))
        return std::nullopt;
    const auto row = std::find_if(map.begin(), map.end(),
                                  [&](const SoundsetContentFolder& candidate)
                                  {
                                      if (candidate.archiveFolder != top)
                                          return false;
                                      if (candidate.mapMode == kMapFolder ||
                                          candidate.mapMode == kMapFolderAlike ||
                                          candidate.mapMode == kMapPreviewsPack)
                                          return true;
                                      return candidate.subProduct == second;
                                  });
    if (row == map.end())
        return std::nullopt;
    MappedEntry mapped{row->destination, {}};
    if (row->mapMode == kMapPerEdition || row->mapMode == kMapPerEditionPreviews)
    {
        if (elements.size() == 1)
            return std::nullopt;
        size_t edition = 0;
        for (size_t i = 1; i < elements.size() && edition == 0; ++i)
            for (const std::string& subProduct : subProducts)
                if (boost::algorithm::iequals(elements[i].string(), subProduct))
                    edition = i;
        if (edition == 0)
        {
            AM_logFormatted("ERROR[map]: no subproduct for path {}", entry);
            return std::nullopt;
        }
        mapped.relativePath = joinElements(elements, edition + 1);
    }
    else
        mapped.relativePath = joinElements(elements, 1);
    if (row->folderKind == SDir_Presets)
    {
        std::vector<fs::path> relative = elementsOf(mapped.relativePath);
        const size_t folders = isFolder || relative.empty() ? relative.size() : relative.size() - 1;
        for (size_t i = 0; i < folders; ++i)
        {
            std::string name = relative[i].string();
            std::replace(name.begin(), name.end(), '\\', ' ');
            relative[i] = name;
        }
        mapped.relativePath = joinElements(relative, 0);
    }
    if (row->mapMode == kMapPerEditionPreviews)
    {
        const fs::path relative = mapped.relativePath;
        if (relative.extension() == ".ogg")
            mapped.relativePath =
                relative.parent_path() / AM_FolderNames::kPreviews / relative.filename();
        else
            mapped.relativePath = relative / AM_FolderNames::kPreviews;
    }
    return mapped;
}

namespace
{

// The install record of an earlier install, or none; one that does not
// parse is taken as absent (logged), so that a damaged record does not stop
// the soundset from being installed again: without it every existing file
// is compared by its checksum.
std::optional<nlohmann::json> readableInstallRecord(const std::string& makerName,
                                                    const std::string& mainProductName,
                                                    const std::string& title)
{
    try
    {
        return readInstallRecord(makerName, mainProductName, title);
    }
    catch (const std::exception& e)
    {
        const auto path = installRecordPath(makerName, mainProductName, title);
        AM_logFormatted("Warning: the install record '{}' cannot be read ({}); it is replaced "
                        "after this install.",
                        path ? path->string() : title, e.what());
        return std::nullopt;
    }
}

} // namespace

bool isSkippedEntry(const fs::path& entry)
{
    if (entry.extension() == ".json")
        return true;
    // Dot-files are left out quietly; ".." is no file but a step out of the
    // path, which the reader refuses and the install reports.
    for (const fs::path& element : entry)
        if (element.string().starts_with('.') && element != "..")
            return true;
    return !entry.empty() && *entry.begin() == "__MACOSX";
}

namespace
{

// Counts and logs an entry the install leaves out, with the reason.
void refuseEntry(InstallThreadContext& context, const Reader& reader, const std::string& name,
                 const std::string& reason)
{
    const std::string text = fmt::format("'{}' in '{}' was not installed: {}.", name,
                                         reader.path().filename().string(), reason);
    countError(context, text);
    AM_logFormatted("Error: {}", text);
}

// Whether something is at the target, or none when the entry may not go
// there (refused and counted). A target that cannot be looked at (a name
// longer than the file system takes, a folder on the way that may not be
// searched) is neither new nor the user's file. A file never takes the place
// of a folder: an entry that names one of the product's own folders, or a
// folder the user has, would move that folder with everything in it to the
// backups.
std::optional<bool> targetExistsFor(const Entry& entry, const MappedEntry& mapped,
                                    const fs::path& target, const Reader& reader,
                                    InstallThreadContext& context)
{
    boost::system::error_code statusError;
    const fs::file_type type = fs::symlink_status(target, statusError).type();
    if (type == fs::status_error)
    {
        refuseEntry(context, reader, entry.path.string(), statusError.message());
        return std::nullopt;
    }
    boost::system::error_code folderCheck;
    if (!entry.isFolder && (mapped.relativePath.empty() || fs::is_directory(target, folderCheck)))
    {
        refuseEntry(context, reader, entry.path.string(), "a folder of that name is there");
        return std::nullopt;
    }
    return type != fs::file_not_found;
}

// Whether the existing target holds the entry's bytes already. The last
// install's window tells only that the user has not changed the file since;
// an entry's checksum tells whether the archive holds the same bytes (a newer
// revision of the soundset holds others, and they replace the old ones, which
// go to the backups as any replaced file does).
bool holdsSameBytes(const Entry& entry, const fs::path& target, const InstallWindow& window)
{
    if (entry.crc)
        return fileCrc32(target) == *entry.crc;
    boost::system::error_code ec;
    const std::time_t written = fs::last_write_time(target, ec);
    return !ec && written >= window.start && written <= window.end;
}

} // namespace

InstallFileMap buildInstallFileMap(Reader& reader, bool quiet, const FolderMap& map,
                                   const InstallWindow& window, InstallThreadContext& context,
                                   bool installNks)
{
    const std::vector<std::string> subProducts =
        reader.findValue<std::vector<std::string>>("sub_product")
            .value_or(std::vector<std::string>{});
    InstallFileMap fileMap;
    // A pack of previews holds them in the hidden folder they install into:
    // its names are judged below it.
    const bool previewsPack = std::any_of(map.begin(), map.end(),
                                          [](const SoundsetContentFolder& row)
                                          { return row.mapMode == kMapPreviewsPack; });
    const auto skipped = [previewsPack](const fs::path& path)
    {
        if (previewsPack && firstElementIs(path, AM_FolderNames::kPreviews))
            return isSkippedEntry(joinElements(elementsOf(path), 1));
        return isSkippedEntry(path);
    };
    for (const RefusedEntry& refused : reader.refusedEntries())
    {
        const fs::path path = plainEntryPath(refused.name);
        if (skipped(path))
            continue;
        refuseEntry(context, reader, refused.name, refused.reason);
        if (const std::string module = moduleOf(path); !module.empty())
            fileMap.refusedModules.insert(module);
    }
    const std::vector<Entry>& entries = reader.entries();
    std::set<fs::path> fileTargets;
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const Entry& entry = entries[index];
        // "./Presets/..." installs as "Presets/...": a "." element is no
        // hidden name, and the entry "./" itself names no file.
        const fs::path path = plainEntryPath(entry.path);
        if (path.empty())
            continue;
        if (skipped(path))
        {
            if (!quiet)
                AM_logFormatted("note: skipping {} by name filter.", entry.path);
            continue;
        }
        const fs::path extension = path.extension();
        if (extension == ".plist" || extension == ".xml")
            continue;
        const std::optional<MappedEntry> mapped =
            mapEntryPath(map, path, subProducts, installNks, entry.isFolder);
        if (!mapped)
            continue;
        const std::string module = moduleOf(path);
        if (!module.empty())
            fileMap.modules.insert(module);
        const fs::path target = mapped->destination / mapped->relativePath;
        // Two entries meet at one target only where a folder "a\\b" went to
        // "a b" beside the soundset's own "a b": the first one's file stays.
        if (!entry.isFolder && !fileTargets.insert(target).second)
        {
            refuseEntry(context, reader, entry.path.string(),
                        "another file of it goes there, as a backslash in a preset folder's name "
                        "is written as a blank");
            if (!module.empty())
                fileMap.refusedModules.insert(module);
            continue;
        }
        const std::optional<bool> exists = targetExistsFor(entry, *mapped, target, reader, context);
        if (!exists)
        {
            if (!module.empty())
                fileMap.refusedModules.insert(module);
            continue;
        }
        InstallFileAction action{
            path, mapped->destination, mapped->relativePath, entry.isFolder, *exists, false, index};
        if (entry.isFolder)
        {
            if (!quiet)
                AM_logFormatted(action.exists ? "nothing to do for {} - directory already exists."
                                              : "marking directory {} for creation.",
                                target);
            if (!action.exists)
                fileMap.actions.push_back(action);
            continue;
        }
        if (action.exists)
            action.identical = holdsSameBytes(entry, target, window);
        if (!action.identical)
            ++fileMap.writeCount;
        if (action.exists && !action.identical)
            ++fileMap.modifiedCount;
        if (!quiet)
            AM_logFormatted("marking file {} to install{}", target,
                            !action.exists     ? ""
                            : action.identical ? ", file already exists, but is identical."
                                               : ", file already exists.");
        fileMap.actions.push_back(action);
    }
    return fileMap;
}

namespace
{

void createFolder(const fs::path& target, InstallThreadContext& context)
{
    // A target that cannot be looked at is no folder there: making it tells
    // why (a name longer than the file system takes).
    boost::system::error_code ec;
    if (fs::symlink_status(target, ec).type() != fs::file_not_found && !ec)
        return;
    ec.clear();
    if (pathExists(target.parent_path()))
        AM_FilesystemSupport::ensureOwnerPermissions(target.parent_path());
    fs::create_directories(target, ec);
    if (ec)
    {
        countError(context, ec.message());
        AM_logFormatted("Error: Could not create directory at '{}', error: '{}'.", target,
                        ec.message());
    }
}

// The parent folder of the target, made when missing; false (counted) when
// it cannot be.
bool ensureParentFolder(const InstallFileAction& action, const fs::path& target,
                        InstallThreadContext& context)
{
    const fs::path parent = target.parent_path();
    boost::system::error_code ec;
    if (!fs::is_directory(parent, ec))
    {
        ec.clear();
        fs::create_directories(parent, ec);
        if (ec)
        {
            const std::string text =
                fmt::format("Destination parent directory '{}' could not be created. Could not "
                            "copy '{}', error: '{}'",
                            parent.string(), action.sourceEntry.string(), ec.message());
            countError(context, text);
            AM_logFormatted("Error: {}", text);
            return false;
        }
    }
    AM_FilesystemSupport::ensureOwnerPermissions(parent);
    return true;
}

// The reader's reason for a failed extraction, told of the target: the
// hidden temporary is no name the user knows, and a folder reader's reason
// is the system's text alone ("File too large").
std::string extractionFailureText(std::string reason, const fs::path& temporary,
                                  const fs::path& target)
{
    const std::string& hidden = temporary.string();
    const std::string& shown = target.string();
    for (size_t at = reason.find(hidden); at != std::string::npos;
         at = reason.find(hidden, at + shown.size()))
        reason.replace(at, hidden.size(), shown);
    if (reason.find(shown) != std::string::npos)
        return reason;
    return fmt::format("Could not write file '{}': {}", shown, reason);
}

// Extracts the entry to a new hidden file beside the target and checks it
// against the archive's size and checksum: its path, or none (counted, and
// nothing left behind).
std::optional<fs::path> extractVerified(const InstallFileAction& action, const fs::path& target,
                                        Reader& reader, InstallThreadContext& context)
{
    // A short name of its own, so that a target name near the length limit
    // still has one; and one of this extraction's own (the process and a
    // count), so that two installs at once into one folder, in one process
    // or two, never extract into the same temporary: a name merely free
    // when it is chosen may be taken by the other install before it is
    // written.
    static std::atomic<uint32_t> extractions{0};
    const std::string hidden =
        fmt::format(".qxr.{}-{}.install", ::getpid(), extractions.fetch_add(1));
    std::optional<fs::path> temporary = AM_STD::uniquePath(
        target.parent_path(), hidden, [&hidden](int n) { return hidden + std::to_string(n); }, 2);
    if (!temporary)
    {
        countError(context, fmt::format("No temporary name for '{}'.", target.string()));
        return std::nullopt;
    }
    if (!reader.extractEntry(action.entryIndex, *temporary))
    {
        countError(context, extractionFailureText(reader.lastError(), *temporary, target));
        return std::nullopt;
    }
    const Entry& entry = reader.entries()[action.entryIndex];
    boost::system::error_code ec;
    const uint64_t size = fs::file_size(*temporary, ec);
    if (ec || size != entry.size || (entry.crc && fileCrc32(*temporary) != *entry.crc))
    {
        fs::remove(*temporary, ec);
        const std::string text = fmt::format(
            "'{}' does not match its size or checksum in the archive; '{}' was left as it was.",
            action.sourceEntry.string(), target.string());
        countError(context, text);
        AM_logFormatted("Error: {}", text);
        return std::nullopt;
    }
    return temporary;
}

// Whether the file at the target is a regular file with the entry's size and
// checksum.
bool holdsEntryBytes(const fs::path& target, const Entry& entry)
{
    boost::system::error_code ec;
    if (!entry.crc || !fs::is_regular_file(target, ec) || fs::file_size(target, ec) != entry.size ||
        ec)
        return false;
    return fileCrc32(target) == *entry.crc;
}

// Renames the checked temporary, which lies beside the target, into place,
// never over an entry there: empty once the file is in place, else why not
// (the system's reason when nothing was in the way, such as a name longer
// than the file system takes).
std::string placeFile(const fs::path& temporary, const fs::path& target)
{
    boost::system::error_code ec;
    if (fs::symlink_status(target, ec).type() != fs::file_not_found && !ec)
        return fmt::format("Destination file '{}' already exists.", target.string());
    ec.clear();
    fs::rename(temporary, target, ec);
    if (!ec)
        return {};
    AM_logFormatted("Could not move {} to {} - {}.", temporary, target, ec.message());
    return fmt::format("Could not write file '{}': {}", target.string(), ec.message());
}

// Writes the action's file at the target: a new one, or, with a backup path,
// in place of the old one, which moves to the backup path. True when the new
// file is in place; false, with nothing counted, for a new file that another
// soundset of the install wrote with the same bytes. A failed move of the
// old file throws (it stops the install) after the temporary is removed.
bool installFile(const InstallFileAction& action, const fs::path& target,
                 const std::optional<fs::path>& backup, Reader& reader,
                 InstallThreadContext& context, bool quiet)
{
    if (!ensureParentFolder(action, target, context))
        return false;
    const std::optional<fs::path> temporary = extractVerified(action, target, reader, context);
    if (!temporary)
        return false;
    boost::system::error_code ec;
    if (backup)
    {
        if (!quiet)
            AM_logFormatted("moving old file {} to {}.", target, *backup);
        try
        {
            fs::create_directories(backup->parent_path());
            if (pathExists(*backup))
                fs::remove(*backup);
            // The preset folder may lie on another drive than the backups (a
            // linked folder): the old file is then copied and removed.
            if (!AM_FilesystemSupport::movePath(target, *backup))
                throw std::runtime_error(
                    fmt::format("'{}' could not be moved to the backups", target.string()));
        }
        catch (const std::exception&)
        {
            fs::remove(*temporary, ec);
            throw;
        }
    }
    // Never over a file: without a backup an existing target stays.
    const std::string text = placeFile(*temporary, target);
    if (text.empty())
        return true;
    fs::remove(*temporary, ec);
    if (backup && !pathExists(target))
        AM_FilesystemSupport::movePath(*backup, target);
    // Another soundset of the same install wrote the very same bytes there
    // already: the file is as this one wants it.
    if (!backup && holdsEntryBytes(target, reader.entries()[action.entryIndex]))
    {
        if (!quiet)
            AM_logFormatted("skipping identical file {}.", target);
        return false;
    }
    countError(context, text);
    AM_logFormatted("Error: {}", text);
    return false;
}

} // namespace

uint32_t copyInstallFiles(const InstallFileMap& map, const std::optional<fs::path>& backupFolder,
                          Reader& reader, bool quiet, InstallThreadContext& context,
                          Progress& progress)
{
    uint32_t placed = 0;
    std::set<std::string> failedModules = map.refusedModules;
    const size_t count = map.actions.size();
    for (size_t i = 0; i < count; ++i)
    {
        const InstallFileAction& action = map.actions[i];
        const fs::path target = action.destination / action.relativePath;
        const bool isPreset = firstElementIs(action.sourceEntry, "Presets");
        // A file to write is in place unless its step counted an error (a
        // file another soundset of the install wrote with the same bytes
        // counts none).
        const uint32_t errorsBefore = context.errorCount;
        const bool writes = !action.identical && !action.isFolder;
        if (action.identical)
        {
            if (!quiet)
                AM_logFormatted("skipping identical file {}.", target);
        }
        else if (action.isFolder)
            createFolder(target, context);
        else if (!action.exists)
        {
            if (installFile(action, target, std::nullopt, reader, context, quiet) && isPreset)
                context.newPresetFiles.push_back(target);
        }
        else if (!backupFolder)
        {
            // Without a backup folder (it could not be made) a changed file
            // stays; the report says why it was not replaced.
            const std::string text =
                fmt::format("'{}' was not replaced: the changed file could not be backed up first.",
                            target.string());
            countError(context, text);
            AM_logFormatted("Error: {}", text);
        }
        else
        {
            const fs::path backup = *backupFolder / action.sourceEntry;
            // The user is told of backed-up files only when one is in the
            // backups: a file whose new bytes could not be written stays
            // where it was.
            if (installFile(action, target, backup, reader, context, quiet))
            {
                context.modifiedFilesFound = true;
                if (isPreset)
                    context.replacedPresetFiles.push_back(target);
            }
        }
        if (writes && context.errorCount == errorsBefore)
            ++placed;
        if (context.errorCount != errorsBefore)
            if (const std::string module = moduleOf(action.sourceEntry); !module.empty())
                failedModules.insert(module);
        progress.setProgress(stepPercent(i, count));
    }
    // A module is told to the host as installed only when all of it is.
    for (const std::string& module : map.modules)
        if (failedModules.count(module) == 0)
            context.installedModules.insert(module);
    return placed;
}

std::optional<fs::path> makeBackupFolder(const fs::path& root, const std::string& word,
                                         const std::string& title, const InstallClock& clock)
{
    const std::tm local = clock.localTime(clock.now());
    // The title is cleaned so that the name stays one folder below the root,
    // and a long one is cut (never inside a character) so that the name fits
    // a folder name with room for the counter of a taken one.
    const std::string full = sanitizeFileName(
        fmt::format("Y{}M{}D{}h{}m{}s{}-{}-{}", local.tm_year + 1900, local.tm_mon + 1,
                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, word, title));
    const std::string name =
        sanitizeFileName(full.substr(0, AM_STD::utf8PrefixLength(full.c_str(), kBackupNameBytes)));
    auto folder = AM_STD::uniquePath(
        root, name, [&name](int counter) { return name + "-" + std::to_string(counter); }, 2);
    if (!folder)
        return std::nullopt;
    boost::system::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec || !fs::is_directory(*folder, ec))
        return std::nullopt;
    return folder;
}

namespace
{

struct PreparedSoundset
{
    std::string title;
    InstallFileMap fileMap;
};

struct InstallTotals
{
    uint32_t modified = 0;
    uint32_t actions = 0;
    uint32_t writes = 0;
};

// One revision of a soundset per install. Two archives of one title (two
// revisions dropped together) write the same files and the same install
// record: both were installed, the second meeting every file the first had
// written with "already exists". Only the highest revision of each title is
// kept (the first given of equal ones), in the place of the first given; each
// one left out is counted with the reason, and the same archive given twice
// is kept once without a word.
void keepOneRevisionPerTitle(std::vector<std::unique_ptr<Reader>>& readers,
                             InstallThreadContext& context)
{
    const auto revisionOf = [](const Reader& reader)
    { return reader.findValue<int>("revision").value_or(0); };
    std::vector<std::unique_ptr<Reader>> kept;
    for (std::unique_ptr<Reader>& reader : readers)
    {
        const std::string title = getTitle(*reader);
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&title](const std::unique_ptr<Reader>& other)
                                       { return getTitle(*other) == title; });
        if (same == kept.end())
        {
            kept.push_back(std::move(reader));
            continue;
        }
        if ((*same)->path() == reader->path())
        {
            AM_logFormatted("note: '{}' is given twice; it is installed once.", reader->path());
            continue;
        }
        if (revisionOf(*reader) > revisionOf(**same))
            std::swap(*same, reader);
        const std::string text =
            fmt::format("'{}' (revision {}) was not installed: '{}' (revision {}) of the same "
                        "soundset '{}' was "
                        "installed in its place, as one revision of a soundset installs at a time",
                        reader->path().filename().string(), revisionOf(*reader),
                        (*same)->path().filename().string(), revisionOf(**same), title);
        countError(context, text);
        AM_logFormatted("Error: {}", text);
    }
    readers = std::move(kept);
}

// Reads every archive and builds every file map before anything is written.
std::vector<PreparedSoundset> prepareInstall(std::vector<std::unique_ptr<Reader>>& readers,
                                             bool quiet, InstallThreadContext& context,
                                             InstallTotals& totals)
{
    std::vector<PreparedSoundset> prepared;
    for (const std::unique_ptr<Reader>& reader : readers)
    {
        const std::string title = getTitle(*reader);
        // A pack of NKS previews has no description; the drop's check took
        // it for the running edition by its name and its entries, and the
        // user dropped it for its previews.
        const bool previewsPack =
            !reader->hasValue("main_product") && isPreviewsPackFor(context.subProductName, *reader);
        const auto subProducts = reader->findValue<std::vector<std::string>>("sub_product");
        if (!subProducts && !previewsPack)
            throw std::runtime_error(
                fmt::format("soundset '{}' hasn't required key 'sub_product'", title));
        const FolderMap map =
            previewsPack ? previewsPackFolderMap(context.makerName, context.mainProductName,
                                                 context.subProductName)
                         : buildFolderMap(context.makerName, context.mainProductName, *subProducts);
        bool installNks = previewsPack || reader->hasValue("install_nks_content");
        for (const SoundsetContentFolder& row : map)
            if (row.archiveFolder == "NKS Presets" && pathExists(row.destination))
                installNks = true;
        const InstallWindow window = previousInstallWindow(
            readableInstallRecord(context.makerName, context.mainProductName, title));
        PreparedSoundset soundset{
            title, buildInstallFileMap(*reader, quiet, map, window, context, installNks)};
        totals.modified += soundset.fileMap.modifiedCount;
        totals.actions += static_cast<uint32_t>(soundset.fileMap.actions.size());
        totals.writes += soundset.fileMap.writeCount;
        context.installedTitles.push_back(title);
        prepared.push_back(std::move(soundset));
    }
    return prepared;
}

} // namespace

bool installSoundsets(std::vector<std::unique_ptr<Reader>>& readers, bool quiet, Progress& progress,
                      InstallThreadContext& context, const InstallCompletion& completion)
{
    SetThreadName(pthread_self(), "com.vexo.install-soundarchive");
    JobEndStep endStep(progress, context);
    try
    {
        progress.setMessage("preparing installation");
        keepOneRevisionPerTitle(readers, context);
        InstallTotals totals;
        std::vector<PreparedSoundset> prepared = prepareInstall(readers, quiet, context, totals);
        const auto backupRoot =
            soundsetFolder(SDir_Backups, 1, context.makerName, context.mainProductName,
                           context.subProductName, AM_FolderCreate);
        progress.setTotal(static_cast<uint32_t>(readers.size()));
        uint32_t placed = 0;
        for (size_t i = 0; i < readers.size(); ++i)
        {
            Reader& reader = *readers[i];
            const std::string& title = prepared[i].title;
            const int64_t start = context.clock.now();
            progress.setDone(static_cast<uint32_t>(i + 1));
            progress.setMessage(fmt::format("installing '{}'", title));
            const std::set<std::string> modulesBefore = context.installedModules;
            std::optional<fs::path> backupFolder;
            if (backupRoot && totals.modified != 0)
                backupFolder = makeBackupFolder(*backupRoot, "install", title, context.clock);
            placed += copyInstallFiles(prepared[i].fileMap, backupFolder, reader, quiet, context,
                                       progress);
            // A backup folder that received nothing (this archive replaced no
            // modified file, or none could be written) is not left behind.
            boost::system::error_code ec;
            if (backupFolder && fs::is_empty(*backupFolder, ec) && !ec)
                fs::remove(*backupFolder, ec);
            const int64_t end = context.clock.now();
            if (storeInstallRecord(
                    context.makerName, context.mainProductName, context.subProductName,
                    reader.findValue<unsigned int>("min_product_version").value_or(0), title,
                    reader.findValue<int>("revision").value_or(0), start, end))
            {
                progress.setMessage(fmt::format("'{}' installed", title));
                continue;
            }
            // Without its record the next install cannot tell this install's
            // files from the user's edits: the user is told, and the modules
            // this archive completed are not announced to the host as
            // installed (their files stay).
            const std::string text = fmt::format(
                "The install record of '{}' could not be written; a later install of it will "
                "back up each of its files that differs, as one the user changed.",
                title);
            countError(context, text);
            AM_logFormatted("Error: {}", text);
            for (const std::string& module : prepared[i].fileMap.modules)
                if (modulesBefore.count(module) == 0)
                    context.installedModules.erase(module);
            progress.setMessage(fmt::format("'{}' installed without its install record", title));
        }
        progress.setTotal(0);
        progress.setDone(0);
        if (completion)
            completion(context, progress);
        // Files that were to be written and none of which could be (a full
        // disk, a folder that may not be written) are no installed soundset;
        // the error box tells why.
        if (totals.writes > 0 && placed > 0)
            progress.setMessage("soundsets installed");
        else if ((totals.actions == 0 && totals.modified == 0) || totals.writes > 0)
            progress.setMessage("could not install soundset");
        else
            progress.setMessage("soundset already installed");
        return true;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: install failed - {}", e.what());
        reportInstallStop(context, progress,
                          fmt::format("The soundset install stopped: {}.", e.what()));
        return false;
    }
}

bool installThreadMain(const std::vector<fs::path>& archives, bool quiet, Progress& progress,
                       InstallThreadContext& context, const InstallCompletion& completion)
{
    JobEndStep endStep(progress, context);
    std::vector<std::unique_ptr<Reader>> readers;
    for (const fs::path& archive : archives)
    {
        std::unique_ptr<Reader> reader = createReader(archive);
        if (!reader)
        {
            AM_logFormatted("ERROR: install failed, archive path '{}' has no reader.", archive);
            reportInstallStop(context, progress, openFailureText(archive, nullptr));
            return false;
        }
        if (!reader->open(archive, false, keepAllEntries()))
        {
            AM_logFormatted("ERROR: install failed to load archive at path '{}'.", archive);
            reportInstallStop(context, progress, openFailureText(archive, reader.get()));
            return false;
        }
        readers.push_back(std::move(reader));
    }
    return installSoundsets(readers, quiet, progress, context, completion);
}

std::thread startInstallThread(std::vector<fs::path> archives, std::shared_ptr<Progress> progress,
                               std::shared_ptr<InstallThreadContext> context,
                               InstallCompletion completion)
{
    return std::thread(
        [archives = std::move(archives), progress = std::move(progress),
         context = std::move(context), completion = std::move(completion)]
        {
            try
            {
                installThreadMain(archives, true, *progress, *context, completion);
            }
            catch (const std::exception& e)
            {
                // Nothing may leave a thread; the end step has run by now.
                AM_logFormatted("ERROR: install failed - {}", e.what());
            }
        });
}

} // namespace AM_FileArchive
