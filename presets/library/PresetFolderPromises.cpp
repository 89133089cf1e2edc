// Promised folders of the preset tree: delivering a promise into a target
// folder with the question about a name that is taken there, and copying a
// folder's presets into a promised directory tree.
#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetFolderZip.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>

namespace fs = boost::filesystem;

namespace
{

constexpr const char* kReplace = "Replace";
constexpr const char* kKeepBoth = "Keep Both";
constexpr const char* kStop = "Stop";

const char* kindWord(AM_Clipboard::Type type)
{
    switch (type)
    {
        case AM_Clipboard::Type::Folders:
            return "Folder";
        case AM_Clipboard::Type::ZipArchive:
            return "ZipArchive";
        default:
            return "File";
    }
}

// Whether a preset of the folder or of any folder below it lies at or
// below the target path (compared as text): replacing the target would
// destroy it.
bool holdsSourceUnder(PresetFolder& folder, const fs::path& target)
{
    const std::string& prefix = target.string();
    bool found = false;
    PresetFolder::visit(&folder,
                        [&](PresetFolder& each)
                        {
                            if (found)
                                return;
                            for (const PresetListItem& preset : each.listPresets())
                                if (preset.getFullPath().parent_path().string().rfind(prefix, 0) ==
                                    0)
                                    found = true;
                        });
    return found;
}

// Moves what is at the target into the trash, so the user can get it back;
// a failure is logged and shown, and the delivery goes on all the same. What
// the trash took from the library leaves the database with it: the rows of
// its presets would list files that are gone, and a delivered preset of the
// same name would take over the old one's row and mark. The tree is read
// again by the drop once the promise is delivered.
void replaceExisting(const char* kind, const fs::path& target, ModulePresetList* list)
{
    std::string reason;
    boost::system::error_code ec;
    const bool folder = fs::is_directory(fs::symlink_status(target, ec));
    if (AM_FilesystemSupport::moveToRecycleBin(target, &reason))
    {
        if (list)
            list->forgetRowsAt(target, folder);
        return;
    }
    AM_logFormatted("ERROR: Could not delete {} '{}' - {}", kind, target.string(), reason);
    AM_Dialog(fmt::format("Error replacing {} {}", kind, target.filename().string()),
              "Make sure target folder can be accessed.", {"OK"}, 0);
}

// Where a promise goes when its name is taken: nothing when the user stops.
std::optional<fs::path> resolveTakenTarget(PresetFolder& folder, AM_Clipboard::Type type,
                                           const fs::path& targetFolder, const std::string& name)
{
    const fs::path target = targetFolder / name;
    const std::string stem = fileStemOf(name);
    const std::string extension = fileExtensionOf(name);
    if (type == AM_Clipboard::Type::ZipArchive)
        return makeGenerationalName(targetFolder, stem, 0, extension);
    const char* kind = kindWord(type);
    std::vector<std::string> options{kReplace, kKeepBoth, kStop};
    if (type == AM_Clipboard::Type::Folders && holdsSourceUnder(folder, target))
        options.erase(options.begin());
    const std::string answer =
        AM_Dialog(fmt::format("At '{}' {} '{}' already exists.", targetFolder.string(), kind, name),
                  "What to do?", options, 0);
    if (answer == kKeepBoth)
        return type == AM_Clipboard::Type::Folders
                   ? makeGenerationalName(targetFolder, name, 0, "")
                   : makeGenerationalName(targetFolder, stem, 0, extension);
    if (answer != kReplace)
        return std::nullopt;
    replaceExisting(kind, target, folder.getOwnerList());
    return target;
}

} // namespace

std::vector<fs::path> PresetFolder::getPromisedPaths(AM_Clipboard::Item& item,
                                                     const fs::path& targetFolder)
{
    const char* kind = kindWord(item.type);
    const bool zip = item.type == AM_Clipboard::Type::ZipArchive;
    fs::path target;
    fs::path unreadable;
    try
    {
        // The name may come from another program's item: it is made fit for
        // a file name again, so it can never leave the target folder.
        const std::string name =
            promisedDropName(item.findText(AM_Clipboard::kDropName).value_or(getFileNameRef()));
        target = targetFolder / name;
        if (somethingAt(target))
        {
            const std::optional<fs::path> resolved =
                resolveTakenTarget(*this, item.type, targetFolder, name);
            if (!resolved)
                return {};
            target = *resolved;
        }
        const bool written =
            zip ? writeFolderZip(target, *this, &unreadable) : writePromisedItem(item, target);
        if (!written)
            throw std::runtime_error(
                fmt::format("'{}' was not written completely", target.string()));
        return {target};
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("Error: getPromisedPaths at '{}' for {} {} failed - {}.",
                        targetFolder.string(), kind, getNameRef(), e.what());
        // The drop target of a system drag is handed no file and says
        // nothing: the user who dragged the folder as a ZIP archive is told
        // here, at the editor's next tick (the drag may still wait on this).
        if (zip)
            if (ModulePresetList* list = getOwnerList())
                list->getViewMan().queueSimpleMessageBox(
                    kFolderZipErrorTitle, folderZipFailureText(getNameRef(), target, unreadable));
        return {};
    }
}

bool PresetFolder::writePromisedItem(AM_Clipboard::Item& item, const fs::path& targetPath)
{
    const ModulePresetList* list = getOwnerList();
    return writePromisedFolder(item, targetPath, *this, list ? list->maxNameLength : 0);
}

namespace
{

// Copies one preset to a free destination and records where it came from.
bool copyPromisedFile(AM_Clipboard::Item& item, const fs::path& source, const fs::path& destination)
{
    boost::system::error_code ec;
    if (!AM_FilesystemSupport::copyFile(source, destination, ec))
    {
        AM_logFormatted("ERROR: could not copy '{}' to '{}' - {}", source.string(),
                        destination.string(), ec.message());
        return false;
    }
    item.setValue(destination.string(), source.string());
    return true;
}

} // namespace

bool writePromisedFolder(AM_Clipboard::Item& item, const fs::path& targetDirectory,
                         PresetFolder& folder, uint64_t maxNameLength)
{
    boost::system::error_code ec;
    if (!fs::create_directory(targetDirectory, ec) && !fs::is_directory(targetDirectory))
        throw fs::filesystem_error("cannot create the promised folder", targetDirectory, ec);
    bool complete = true;
    std::vector<fs::path> clashes;
    for (const PresetListItem& preset : folder.listPresets())
    {
        const fs::path source = preset.getFullPath();
        const fs::path destination = targetDirectory / source.filename();
        if (source == destination || sameEntry(source, destination))
            continue;
        if (somethingAt(destination))
            clashes.push_back(source);
        else
            complete = copyPromisedFile(item, source, destination) && complete;
    }
    // Child names come from preset metadata in the category folders: each is
    // made fit for a file name, so no "/" or ".." can lead out of the tree.
    for (PresetFolder* child : folder.getChildren())
        complete =
            writePromisedFolder(item, targetDirectory / promisedDropName(child->getFileNameRef()),
                                *child, maxNameLength) &&
            complete;
    for (const fs::path& source : clashes)
    {
        const fs::path destination = makeGenerationalName(targetDirectory, fileStemOf(source),
                                                          maxNameLength, fileExtensionOf(source));
        complete = copyPromisedFile(item, source, destination) && complete;
    }
    return complete;
}

std::vector<std::optional<fs::path>> sourcesOfPromisedFiles(const AM_Clipboard::Item& item,
                                                            const std::vector<fs::path>& files)
{
    std::vector<std::optional<fs::path>> sources;
    sources.reserve(files.size());
    for (const fs::path& file : files)
    {
        const std::optional<std::string> source = item.findText(file.string());
        sources.push_back(source ? std::optional<fs::path>(*source) : std::nullopt);
    }
    return sources;
}

AM_Clipboard::Paths PresetFolderPromiser::createPromisedFiles(AM_Clipboard::Item& item,
                                                              const fs::path& target)
{
    return folder.getPromisedPaths(item, target);
}
