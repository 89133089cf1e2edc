// Zip archives of preset folders: writing a folder tree, packing a file
// folder's directory, and unpacking a dropped archive.
#include "presets/library/PresetFolderZip.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FileView.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "platform/AM_KnownFolders.h"
#include "presets/AM_PresetFileType.h"
#include "presets/library/AM_LeftOutFiles.h"
#include "presets/library/AM_LibraryFiles.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/PresetFolder.h"
#include "soundsets/AM_FileArchive.h"
#include "soundsets/AM_SoundsetInstall.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace fs = boost::filesystem;

namespace
{

// The highest counter a unique name may get.
constexpr int kLastUniqueCounter = 9999;

// The longest name of a file or folder the file systems take, in bytes.
constexpr size_t kLongestNameBytes = NAME_MAX;

// The numbered form of a name: its start, cut between whole characters so
// that the suffix (" 2", " 2.qxp") still fits the longest name a file system
// takes, and the suffix.
std::string numberedName(const std::string& name, const std::string& suffix)
{
    const size_t room = kLongestNameBytes > suffix.size() ? kLongestNameBytes - suffix.size() : 0;
    return name.substr(0, AM_STD::utf8PrefixLength(name.c_str(), room)) + suffix;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

fs::path folderArchivePath(const PresetFolder& folder, const PresetFolder& top)
{
    std::vector<std::string> names;
    for (const PresetFolder* at = &folder; at; at = at->getParent())
    {
        names.push_back(promisedDropName(at->getNameRef()));
        if (at == &top)
            break;
    }
    std::string joined;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        joined += (joined.empty() ? "" : "\\") + *name;
    return joined;
}

std::string zipEntryFileName(const fs::path& file)
{
    return nameWithoutBackslashes(file);
}

bool HeldArchiveViews::keep(AM_FileArchive::Writer& writer, AM_FileView::Handle view)
{
    bytes += AM_FileView::size(view);
    views.push_back(std::move(view));
    if (bytes <= flushBytes)
        return true;
    if (!writer.flush())
        return false;
    views.clear();
    bytes = 0;
    return true;
}

bool addFileToZipUnique(AM_FileArchive::Writer& writer, const fs::path& folderPath,
                        const std::string& entryName, const fs::path& source,
                        std::vector<std::string>& usedNames, HeldArchiveViews& held,
                        fs::path* unreadable)
{
    AM_FileView::Handle view = AM_FileView::viewOfFile(source);
    if (!view && unreadable && unreadable->empty())
        *unreadable = source;
    const bool added = view && writer.addFile(folderPath / entryName, view, false) &&
                       held.keep(writer, std::move(view));
    if (!added)
    {
        AM_logFormatted("ERROR: Could not add file '{}' to archive '{}'", source.string(),
                        writer.path().string());
        return false;
    }
    usedNames.push_back(entryName);
    return true;
}

namespace
{

// The presets of one folder under their names in the archive: each file
// name once, later ones with the same name as "stem N.ext" from 2 on. The
// number of files that could not be added.
size_t addFolderPresets(AM_FileArchive::Writer& writer, PresetFolder& folder,
                        const fs::path& folderPath, HeldArchiveViews& held, fs::path* unreadable)
{
    size_t failures = 0;
    std::vector<std::string> used;
    std::vector<fs::path> aside;
    for (const PresetListItem& item : folder.listPresets())
    {
        const fs::path source = item.getFullPath();
        const std::string name = zipEntryFileName(source);
        if (contains(used, name))
            aside.push_back(source);
        else if (!addFileToZipUnique(writer, folderPath, name, source, used, held, unreadable))
            ++failures;
    }
    for (const fs::path& source : aside)
    {
        const fs::path entry = zipEntryFileName(source);
        const std::string stem = fileStemOf(entry);
        const std::string extension = fileExtensionOf(entry);
        std::string name;
        for (int counter = 2; name.empty() || contains(used, name); ++counter)
            name = fmt::format("{} {}{}", stem, counter, extension);
        if (!addFileToZipUnique(writer, folderPath, name, source, used, held, unreadable))
            ++failures;
    }
    return failures;
}

// The archive name of each child below the folder's archive path. Names
// made fit for a file name can meet ("Bob" and "Bob " or "Bob?" of the
// author folders): a later one gets " 2", " 3", ... so that no folder, and
// with it the whole archive, is lost to the clash.
std::vector<std::pair<PresetFolder*, fs::path>> childArchivePaths(PresetFolder& folder,
                                                                  const fs::path& folderPath)
{
    std::vector<std::pair<PresetFolder*, fs::path>> children;
    std::vector<std::string> used;
    for (PresetFolder* child : folder.getChildren())
    {
        const std::string base = promisedDropName(child->getNameRef());
        std::string name = base;
        for (int counter = 2; contains(used, name); ++counter)
            name = fmt::format("{} {}", base, counter);
        used.push_back(name);
        children.emplace_back(child, folderPath.string() + "\\" + name);
    }
    return children;
}

} // namespace

bool writeFolderZip(const fs::path& archivePath, PresetFolder& folder, fs::path* unreadable)
{
    HeldArchiveViews held;
    AM_FileArchive::ZIP::Writer writer;
    if (!writer.create(archivePath))
    {
        AM_logFormatted("ERROR: could not create zip archive at '{}'.", archivePath.string());
        return false;
    }
    size_t failures = 0;
    std::deque<std::pair<PresetFolder*, fs::path>> queue{
        {&folder, folderArchivePath(folder, folder)}};
    while (!queue.empty())
    {
        const auto [next, folderPath] = queue.front();
        queue.pop_front();
        if (!writer.addDirectory(folderPath))
        {
            AM_logFormatted("ERROR: Could not add dir '{}' to archive '{}'.", folderPath.string(),
                            archivePath.string());
            writer.discard();
            return false;
        }
        failures += addFolderPresets(writer, *next, folderPath, held, unreadable);
        for (auto& child : childArchivePaths(*next, folderPath))
            queue.push_back(std::move(child));
    }
    // An archive that misses files is no copy of the folder: it goes again.
    if (failures != 0 || !writer.close())
    {
        AM_logFormatted("ERROR: zip archive '{}' is incomplete, {} files missing - removed.",
                        archivePath.string(), failures);
        writer.discard();
        boost::system::error_code ec;
        fs::remove(archivePath, ec);
        return false;
    }
    return true;
}

std::string folderZipFailureText(const std::string& folderName, const fs::path& archivePath,
                                 const fs::path& unreadable)
{
    if (!unreadable.empty())
        return fmt::format("The preset file '{}' could not be read. No ZIP archive of the "
                           "folder '{}' was made.",
                           unreadable.filename().string(), folderName);
    return fmt::format("The ZIP archive of the folder '{}' could not be written to '{}'.",
                       folderName, archivePath.string());
}

// ------------------------------------------------------------- packing

namespace
{

// The archive names of a packed directory's entries, which the reader lists
// each folder before what it holds: every element keeps its name with a
// backslash written as a blank (zipEntryFileName). A name so made that meets
// one already given in its folder gets " 2", " 3", ... ("stem N.ext" for a
// file), and what lies below a folder goes with the name it got.
class PackNames
{
public:
    fs::path nameOf(const AM_FileArchive::Entry& entry)
    {
        const auto folder = folders.find(entry.path.parent_path());
        const fs::path parent = folder == folders.end() ? fs::path() : folder->second;
        const fs::path plain = zipEntryFileName(entry.path);
        fs::path name = parent / plain;
        for (int counter = 2; used.count(name.string()) != 0; ++counter)
            name = parent / (entry.isFolder ? fmt::format("{} {}", plain.string(), counter)
                                            : fmt::format("{} {}{}", fileStemOf(plain), counter,
                                                          fileExtensionOf(plain)));
        used.insert(name.string());
        if (entry.isFolder)
            folders[entry.path] = name;
        return name;
    }

private:
    std::map<fs::path, fs::path> folders;
    std::set<std::string> used;
};

// Writes the reader's entries into the writer, keeping their views in held;
// the number that failed.
size_t packEntries(AM_FileArchive::Reader& reader, AM_FileArchive::Writer& writer,
                   HeldArchiveViews& held, const fs::path& archivePath)
{
    size_t failures = 0;
    PackNames names;
    for (const AM_FileArchive::Entry& entry : reader.entries())
    {
        const fs::path name = names.nameOf(entry);
        if (entry.isFolder)
        {
            if (!writer.addDirectory(name))
            {
                AM_logFormatted("Error: could not add dir '{}' to archive '{}'.",
                                entry.path.string(), archivePath.string());
                return failures + 1;
            }
            continue;
        }
        AM_FileView::Handle view = reader.getFile(entry.path);
        if (!view)
        {
            AM_logFormatted("Error: could not get file '{}' in archive '{}'.", entry.path.string(),
                            reader.path().string());
            ++failures;
            continue;
        }
        if (!writer.addFile(name, view, false))
        {
            AM_logFormatted("Error: could not write file '{}' to archive '{}'.",
                            entry.path.string(), archivePath.string());
            ++failures;
            continue;
        }
        if (!held.keep(writer, std::move(view)))
            return failures + 1;
    }
    if (!writer.close())
        ++failures;
    return failures;
}

} // namespace

bool packDirectoryZip(const fs::path& directory, const fs::path& archivePath,
                      std::string* leftOutText)
{
    try
    {
        std::unique_ptr<AM_FileArchive::Reader> reader = AM_FileArchive::createReader(directory);
        if (!reader)
        {
            AM_logFormatted("ERROR: pack failed, source dir '{}' has not archive format or "
                            "doesn't exists.",
                            directory.string());
            return false;
        }
        AM_logFormatted("packing '{}' into '{}'", directory.string(), archivePath.string());
        if (!reader->open(directory, false, AM_FileArchive::isSkippedEntry))
        {
            AM_logFormatted("ERROR: pack failed, could not load source file list for '{}'.",
                            directory.string());
            return false;
        }
        HeldArchiveViews held;
        AM_FileArchive::ZIP::Writer writer;
        if (!writer.create(archivePath))
        {
            AM_logFormatted("ERROR: pack failed, writer could not create archive at '{}'.",
                            archivePath.string());
            return false;
        }
        if (const size_t failures = packEntries(*reader, writer, held, archivePath))
        {
            AM_logFormatted("ERROR: pack failed, {} entries of '{}' missing - '{}' removed.",
                            failures, directory.string(), archivePath.string());
            writer.discard();
            boost::system::error_code ec;
            fs::remove(archivePath, ec);
            return false;
        }
        // What the folder reader would not list (a named pipe, a socket, a
        // device, a symbolic link) is not in the archive: the caller tells
        // the user who asked for the folder, where the log alone said so.
        LeftOutFiles leftOut("pack", kPackLeftOutTitle,
                             "1 file of the folder was left out of the ZIP archive:",
                             "{} files of the folder were left out of the ZIP archive:");
        for (const AM_FileArchive::RefusedEntry& refused : reader->refusedEntries())
            leftOut.add(refused.reason);
        if (leftOutText)
            *leftOutText = leftOut.text();
        return true;
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: pack failed, {}.", e.what());
        boost::system::error_code ec;
        fs::remove(archivePath, ec);
        return false;
    }
}

// ------------------------------------------------------------- unpacking

namespace
{

constexpr const char* kImportErrorTitle = "Import Error";

void importError(const char* text)
{
    AM_Dialog(kImportErrorTitle, text, {"OK"}, 0);
}

// What the check pass found out about the entries.
struct UnpackPlan
{
    std::set<fs::path> foldersToCreate;
    std::set<fs::path> filesToSkip;
};

bool isLeftOut(const fs::path& path)
{
    return AM_FileArchive::isSkippedEntry(path) ||
           AM_FileArchive::isSkippedEntry(AM_FilesystemSupport::splitFirstElement(path).first);
}

// Scans every file of the archive: false (after the box, where one is due)
// when the archive holds presets of another product or module, none at all,
// or a file that cannot be read.
bool planUnpack(AM_FileArchive::Reader& reader, const std::string& productName,
                const std::string& moduleName, UnpackPlan& plan)
{
    size_t presets = 0;
    for (const AM_FileArchive::Entry& entry : reader.entries())
    {
        const fs::path path = AM_FileArchive::plainEntryPath(entry.path);
        if (entry.isFolder || path.empty() || isLeftOut(path))
            continue;
        const AM_FileView::Handle bytes = reader.getFile(entry.path);
        if (!bytes)
        {
            AM_logFormatted("ERROR: unpack failed, could not read '{}' in '{}'.",
                            entry.path.string(), reader.path().string());
            importError(fmt::format("'{}' in '{}' cannot be read: the archive is damaged. Nothing "
                                    "was unpacked.",
                                    entry.path.string(), reader.path().filename().string())
                            .c_str());
            return false;
        }
        AM_Parser::TypeScanResult result;
        AM_Parser::scanFileType(
            result, entry.path.string(),
            std::string_view(AM_FileView::data(bytes), AM_FileView::size(bytes)), productName,
            moduleName, false, true);
        // A text that names no module is no preset at all: it is left out
        // like any other file the check does not understand.
        switch (AM_Parser::importFit(result))
        {
            case AM_Parser::kOtherProduct:
                importError("Presets inside of the ZIP archive are designed for a different "
                            "product.");
                return false;
            case AM_Parser::kOtherModule:
                importError("Presets inside of the ZIP archive are designed for a different "
                            "module.");
                return false;
            case AM_Parser::kFits:
            case AM_Parser::kAcceptedNonPreset:
                ++presets;
                for (fs::path up = path.parent_path(); !up.empty(); up = up.parent_path())
                    plan.foldersToCreate.insert(up);
                break;
            case AM_Parser::kNotUnderstood:
                plan.filesToSkip.insert(path);
                break;
            default:
                break;
        }
    }
    if (presets == 0)
    {
        importError("Nothing to install.");
        return false;
    }
    return true;
}

// One item that ends up directly in the target: unpacked first below the
// private folder, moved into place at the end.
struct StagedItem
{
    fs::path staged;
    fs::path finalPath;
};

// The unpacking of one archive into its private folder.
class Unpacker
{
public:
    Unpacker(AM_FileArchive::Reader& archiveReader, const fs::path& target, const UnpackPlan& plan,
             const fs::path& privateFolder, LeftOutFiles& leftOut)
        : reader(archiveReader), target(target), plan(plan), staging(privateFolder),
          leftOut(leftOut)
    {
    }

    // Unpacks every entry into the private folder; false at the first
    // entry that could not be written.
    bool unpackAll();
    // Moves what was unpacked into place and lists the new top-level items;
    // on a failure everything moved so far goes back and false is answered.
    bool moveIntoPlace(std::vector<fs::path>& output);

private:
    bool unpackFolder(const fs::path& path, const fs::path& first, const fs::path& rest);
    bool unpackFile(size_t index, const fs::path& path, const fs::path& first,
                    const fs::path& rest);
    // The staged folder of a top folder of the archive, named on first use;
    // none when no free name is left.
    std::optional<fs::path> stagedTop(const fs::path& first);
    bool extract(size_t index, const fs::path& path, const fs::path& staged);
    // A free name in the target: the name itself, else naming(2..9999);
    // names this unpacking already chose count as taken.
    std::optional<std::string> uniqueTopName(const std::string& name,
                                             const std::function<std::string(int)>& naming);
    fs::path nextSlot() { return staging / std::to_string(items.size()); }

    AM_FileArchive::Reader& reader;
    const fs::path target;
    const UnpackPlan& plan;
    const fs::path staging;
    LeftOutFiles& leftOut;
    std::map<fs::path, std::string> chosenNames;
    std::map<fs::path, fs::path> stagedTops;
    // Top folders for which no free name was left: nothing below them is
    // unpacked.
    std::set<fs::path> unnamedTops;
    std::set<std::string> takenNames;
    std::vector<StagedItem> items;
};

std::optional<std::string> Unpacker::uniqueTopName(const std::string& name,
                                                   const std::function<std::string(int)>& naming)
{
    // A name the target holds in the other Unicode form is taken too: the
    // browser would show the two under one name.
    const auto taken = [&](const std::string& candidate)
    {
        return takenNames.count(candidate) != 0 || somethingAt(target / candidate) ||
               sameFileInOtherUnicodeForm(target / candidate).has_value();
    };
    std::optional<std::string> chosen;
    if (!taken(name))
        chosen = name;
    for (int counter = 2; !chosen && counter <= kLastUniqueCounter; ++counter)
        if (!taken(naming(counter)))
            chosen = naming(counter);
    if (!chosen)
        AM_logFormatted("ERROR: failed to makeUniquePath for {}", (target / name).string());
    else
        takenNames.insert(*chosen);
    return chosen;
}

bool Unpacker::unpackAll()
{
    const std::vector<AM_FileArchive::Entry>& entries = reader.entries();
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const AM_FileArchive::Entry& entry = entries[index];
        const fs::path path = AM_FileArchive::plainEntryPath(entry.path);
        if (!AM_FileArchive::isSafeEntryPath(entry.path) || path.empty())
            continue;
        if (isLeftOut(path))
        {
            if (AM_FileArchive::isSkippedEntry(path))
                AM_logFormatted("Skipping {}", path.string());
            continue;
        }
        const auto [first, rest] = AM_FilesystemSupport::splitFirstElement(path);
        const bool ok =
            entry.isFolder ? unpackFolder(path, first, rest) : unpackFile(index, path, first, rest);
        if (!ok)
            return false;
    }
    return true;
}

std::optional<fs::path> Unpacker::stagedTop(const fs::path& first)
{
    if (const auto top = stagedTops.find(first); top != stagedTops.end())
        return top->second;
    if (unnamedTops.count(first) != 0)
        return std::nullopt;
    const std::string& name = first.string();
    const std::optional<std::string> chosen =
        uniqueTopName(name, [&](int n) { return numberedName(name, fmt::format(" {}", n)); });
    if (!chosen)
    {
        unnamedTops.insert(first);
        return std::nullopt;
    }
    chosenNames[first] = *chosen;
    const fs::path slot = nextSlot();
    stagedTops[first] = slot / *chosen;
    items.push_back({slot / *chosen, target / *chosen});
    boost::system::error_code ec;
    fs::create_directories(slot / *chosen, ec);
    return slot / *chosen;
}

bool Unpacker::unpackFolder(const fs::path& path, const fs::path& first, const fs::path& rest)
{
    if (plan.foldersToCreate.count(path) == 0)
        return true;
    const std::optional<fs::path> top = stagedTop(first);
    if (!top)
        return true;
    const fs::path directory = rest.empty() ? *top : *top / rest;
    boost::system::error_code ec;
    fs::create_directories(directory, ec);
    if (ec)
    {
        AM_logFormatted("ERROR: could not create directory {}:{}.", reader.path().string(),
                        (target / chosenNames[first] / rest).string());
        return false;
    }
    return true;
}

bool Unpacker::unpackFile(size_t index, const fs::path& path, const fs::path& first,
                          const fs::path& rest)
{
    if (plan.filesToSkip.count(path) != 0)
    {
        leftOut.add("not a preset");
        return true;
    }
    if (rest.empty())
    {
        const std::string stem = fileStemOf(first);
        const std::string extension = fileExtensionOf(first);
        const std::optional<std::string> chosen =
            uniqueTopName(first.string(), [&](int n)
                          { return numberedName(stem, fmt::format(" {}{}", n, extension)); });
        if (!chosen)
        {
            leftOut.add("no free name in the target folder");
            return true;
        }
        const fs::path staged = nextSlot() / *chosen;
        items.push_back({staged, target / *chosen});
        return extract(index, path, staged);
    }
    // The folders of the file's path are made whether the archive lists
    // folder entries or not (many zip tools write none).
    const std::optional<fs::path> top = stagedTop(first);
    if (!top)
    {
        leftOut.add("no free name in the target folder");
        return true;
    }
    return extract(index, path, *top / rest);
}

bool Unpacker::extract(size_t index, const fs::path& path, const fs::path& staged)
{
    boost::system::error_code ec;
    fs::create_directories(staged.parent_path(), ec);
    if (ec || !reader.extractEntry(index, staged))
    {
        AM_logFormatted("ERROR: could not copy file {}:{} to {}.", reader.path().string(),
                        path.string(), staged.string());
        return false;
    }
    return true;
}

bool Unpacker::moveIntoPlace(std::vector<fs::path>& output)
{
    std::vector<std::pair<fs::path, fs::path>> moved;
    bool ok = true;
    for (StagedItem& item : items)
    {
        boost::system::error_code ec;
        if (!fs::exists(item.staged, ec))
            continue; // a name that could not be chosen
        const fs::path& destination = item.finalPath;
        if (!AM_FilesystemSupport::movePath(item.staged, destination))
        {
            AM_logFormatted("ERROR: could not move {} to {}.", item.staged.string(),
                            destination.string());
            ok = false;
            break;
        }
        moved.emplace_back(item.staged, destination);
        output.push_back(destination);
    }
    if (ok)
        return true;
    for (auto back = moved.rbegin(); back != moved.rend(); ++back)
        AM_FilesystemSupport::movePath(back->second, back->first);
    output.clear();
    return false;
}

// The box after an unpacking that could not write what it unpacked.
void tellNotUnpacked(const fs::path& archivePath, const fs::path& targetDirectory)
{
    importError(fmt::format("'{}' could not be unpacked into '{}'. Nothing was changed.",
                            archivePath.filename().string(), targetDirectory.string())
                    .c_str());
}

// A new private folder for one unpacking, or nothing (logged).
std::optional<fs::path> makePrivateFolder()
{
    const std::optional<std::string> temporary = AM_Platform::temporaryFolder();
    std::string pattern = temporary ? *temporary + "/qxr-unpack-XXXXXX" : std::string();
    if (!temporary || !::mkdtemp(pattern.data()))
    {
        AM_STD::log("ERROR: unpack failed, no private folder to unpack into.\n");
        return std::nullopt;
    }
    return fs::path(pattern);
}

} // namespace

bool unpackPresetZip(const fs::path& archivePath, const fs::path& targetDirectory,
                     std::vector<fs::path>& output, const std::string& productName,
                     const std::string& moduleName)
{
    std::unique_ptr<AM_FileArchive::Reader> reader = AM_FileArchive::createReader(archivePath);
    if (!reader)
    {
        AM_logFormatted("ERROR: unpack failed, source path '{}' has no reader.",
                        archivePath.string());
        return false;
    }
    if (!reader->open(archivePath, false, AM_FileArchive::keepAllEntries()))
    {
        AM_logFormatted("ERROR: unpack failed, source path '{}' could not be loaded.",
                        archivePath.string());
        importError(fmt::format("'{}' is not a ZIP archive that can be read. Nothing was "
                                "unpacked.",
                                archivePath.filename().string())
                        .c_str());
        return false;
    }
    UnpackPlan plan;
    if (!planUnpack(*reader, productName, moduleName, plan))
        return false;
    const std::optional<fs::path> staging = makePrivateFolder();
    if (!staging)
    {
        tellNotUnpacked(archivePath, targetDirectory);
        return false;
    }
    std::vector<fs::path> created;
    LeftOutFiles leftOut("unpack", kImportErrorTitle, "1 file of the ZIP archive was left out:",
                         "{} files of the ZIP archive were left out:");
    for (const AM_FileArchive::RefusedEntry& refused : reader->refusedEntries())
        if (!AM_FileArchive::isSkippedEntry(AM_FileArchive::plainEntryPath(refused.name)))
            leftOut.add(refused.reason);
    bool ok = false;
    try
    {
        Unpacker unpacker(*reader, targetDirectory, plan, *staging, leftOut);
        ok = unpacker.unpackAll() && unpacker.moveIntoPlace(created);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: unpack failed, {}.", e.what());
    }
    boost::system::error_code ec;
    fs::remove_all(*staging, ec);
    if (!ok)
    {
        AM_logFormatted("ERROR: unpack of '{}' into '{}' failed, nothing was unpacked.",
                        archivePath.string(), targetDirectory.string());
        tellNotUnpacked(archivePath, targetDirectory);
        return false;
    }
    output.insert(output.end(), created.begin(), created.end());
    leftOut.tell();
    return true;
}
