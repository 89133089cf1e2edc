// Unpacking archives into folders and packing verified folders into
// archives, item by item: a failed item ends only itself.
#include "soundsets/AM_SoundsetPack.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FileNames.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <stdexcept>

namespace fs = boost::filesystem;

namespace AM_FileArchive
{

namespace
{

void askConflict(PackThreadContext& context, const fs::path& existing)
{
    context.runOnGuiThread(
        [&context, existing]
        {
            const std::string choice =
                AM_Dialog("What to do?",
                          fmt::format("'{}' already exist in the location.", existing.string()),
                          {"Replace", "Skip"}, 0)
                    .choice();
            context.conflictAnswer =
                choice == "Replace" ? PackThreadContext::kReplace : PackThreadContext::kSkip;
        },
        [&context] { context.conflictAnswer = PackThreadContext::kSkip; });
}

// What became of an output that exists.
struct ConflictOutcome
{
    bool goOn = false;        // the old output is in the trash
    std::string trashFailure; // why the old output could not go there
};

// What to do with an output that exists: asks once per operation. An old
// output that the trash cannot take stays whole and ends the item: an
// unpack into the old folder would leave its files mixed with the
// archive's, and a pack would fail at the old archive without a reason.
ConflictOutcome resolveConflict(PackThreadContext& context, const fs::path& existing,
                                bool unpacking)
{
    if (context.conflictAnswer == PackThreadContext::kAsk)
    {
        if (unpacking)
            askUnpackConflict(context, existing);
        else
            askPackConflict(context, existing);
    }
    ConflictOutcome outcome;
    if (context.conflictAnswer == PackThreadContext::kSkip)
        return outcome;
    outcome.goOn = AM_FilesystemSupport::moveToRecycleBin(existing, &outcome.trashFailure);
    if (!outcome.goOn && outcome.trashFailure.empty())
        outcome.trashFailure = "the trash did not take it";
    return outcome;
}

// The text that tells why an old output was not replaced.
std::string notReplacedText(const fs::path& existing, const fs::path& source, const char* verb,
                            const std::string& reason)
{
    std::string text = fmt::format("'{}' could not be moved to the trash, so '{}' was not {} in "
                                   "its place: {}",
                                   existing.string(), source.filename().string(), verb, reason);
    if (!text.ends_with('.'))
        text += '.';
    return text;
}

// The entries of one archive that did not reach its folder: how many, and
// the first with its reason.
struct UnpackShortfall
{
    size_t count = 0;
    std::string firstName;
    std::string firstReason;

    void add(const std::string& name, const std::string& reason)
    {
        if (count++ == 0)
        {
            firstName = name;
            firstReason = reason;
        }
    }
};

// Makes the folder with the folders that lead to it: many zip tools store no
// entries for folders that hold files, so an entry may come before, or
// without, the folders above it. Empty when the folder is there, else why
// not.
std::string makeFolder(const fs::path& folder)
{
    boost::system::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec))
        return "not created";
    return ec ? ec.message() : std::string();
}

std::string makeParentFolder(const fs::path& file)
{
    boost::system::error_code ec;
    const fs::path parent = file.parent_path();
    return fs::is_directory(parent, ec) ? std::string() : makeFolder(parent);
}

// The share of a reader's entries written once `written` of them are: the
// bar reaches 100 % with the last entry, also for an archive of one.
float entriesPercent(size_t written, size_t count)
{
    return count == 0 ? 100.0f : 100.0f * static_cast<float>(written) / static_cast<float>(count);
}

// Every entry lies below the target: names that could reach outside it are
// refused before any folder is made for them.
UnpackShortfall unpackEntries(Reader& reader, const fs::path& archive, const fs::path& target,
                              Progress& progress)
{
    UnpackShortfall shortfall;
    for (const RefusedEntry& refused : reader.refusedEntries())
        shortfall.add(refused.name, refused.reason);
    const std::vector<Entry>& entries = reader.entries();
    const size_t count = entries.size();
    for (size_t k = 0; k < count; ++k)
    {
        const Entry& entry = entries[k];
        const fs::path destination = target / entry.path;
        if (!isSafeEntryPath(entry.path))
        {
            AM_logFormatted("ERROR: could not copy file {}:{} to {}.", archive, entry.path,
                            destination);
            shortfall.add(entry.path.string(), entryNameProblem(entry.path).value_or(""));
        }
        else if (entry.isFolder)
        {
            boost::system::error_code ec;
            if (fs::is_directory(destination, ec))
                AM_logFormatted("ERROR: could not create directory {}:{}.", archive, destination);
            else if (const std::string reason = makeFolder(destination); !reason.empty())
            {
                AM_logFormatted("ERROR: could not create directory {}:{} - {}.", archive,
                                destination, reason);
                shortfall.add(entry.path.string(), reason);
            }
        }
        else if (const std::string reason = makeParentFolder(destination); !reason.empty())
        {
            AM_logFormatted("ERROR: could not copy file {}:{} to {} - {}.", archive, entry.path,
                            destination, reason);
            shortfall.add(entry.path.string(), reason);
        }
        else if (!reader.extractFile(entry.path, destination))
        {
            AM_logFormatted("ERROR: could not copy file {}:{} to {}.", archive, entry.path,
                            destination);
            shortfall.add(entry.path.string(), reader.lastError());
        }
        progress.setProgress(entriesPercent(k + 1, count));
    }
    return shortfall;
}

// The progress text gives the outcome, and the box that says what happened
// is handed to the user-interface thread (none once the editor closed).
void tellUser(PackThreadContext& context, Progress& progress, const std::string& outcome,
              const char* title, const std::string& text)
{
    progress.setMessage(outcome);
    context.runOnGuiThread([title, text] { AM_Dialog(title, text, {"OK"}, 4); });
}

// The item is not unpacked.
void tellUnpackFailure(PackThreadContext& context, Progress& progress, const std::string& stem,
                       const std::string& text)
{
    tellUser(context, progress, fmt::format("unpacking '{}' failed", stem), "Could not Unpack",
             text);
}

// Whether the target is a new folder beside the archive. The archive
// itself, or "D/." or "D/.." from a name such as "..zip", is not: its
// conflict question would put the archive, or the folder holding it, in
// the trash.
bool namesANewFolder(const fs::path& archive, const fs::path& target)
{
    const fs::path name = target.filename();
    return target != archive && !name.empty() && name != "." && name != "..";
}

void unpackItem(const WorkItem& item, Progress& progress, PackThreadContext& context)
{
    const auto& [archive, target] = item;
    const std::string stem = archive.stem().string();
    progress.setMessage(fmt::format("preparing unpacking '{}'", stem));
    if (!namesANewFolder(archive, target))
    {
        AM_logFormatted("ERROR: unpack failed, source path '{}' gives no folder name.", archive);
        tellUnpackFailure(context, progress, stem,
                          fmt::format("'{}' has no name to give the folder it unpacks into.",
                                      archive.filename().string()));
        return;
    }
    if (pathExists(target))
    {
        const ConflictOutcome outcome = resolveConflict(context, target, true);
        if (!outcome.trashFailure.empty())
        {
            tellUnpackFailure(context, progress, stem,
                              notReplacedText(target, archive, "unpacked", outcome.trashFailure));
            return;
        }
        if (!outcome.goOn)
        {
            AM_logFormatted("ERROR: unpack skipped, destination '{}' already exists.", target);
            progress.setMessage(fmt::format("unpacking '{}' aborted", target.stem().string()));
            return;
        }
    }
    const std::unique_ptr<Reader> reader = createReader(archive);
    if (!reader)
    {
        AM_logFormatted("ERROR: unpack failed, source path '{}' has no reader.", archive);
        tellUnpackFailure(context, progress, stem, openFailureText(archive, nullptr));
        return;
    }
    if (!reader->open(archive, false, keepAllEntries()))
    {
        AM_logFormatted("ERROR: unpack failed, source path '{}' could not be loaded.", archive);
        tellUnpackFailure(context, progress, stem, openFailureText(archive, reader.get()));
        return;
    }
    boost::system::error_code ec;
    fs::create_directories(target, ec);
    if (ec)
    {
        AM_logFormatted("ERROR: unpack failed, can't create destination directories for path {}.",
                        target);
        // A folder the user cannot write (or a file in the folder's place
        // that did not go to the trash) is told, not left to the log.
        tellUnpackFailure(context, progress, stem,
                          fmt::format("The folder '{}' for '{}' could not be created: {}.",
                                      target.string(), archive.filename().string(), ec.message()));
        return;
    }
    progress.setMessage(fmt::format("unpacking '{}'", stem));
    AM_logFormatted("unpacking '{}' into '{}'.", archive, target);
    const UnpackShortfall shortfall = unpackEntries(*reader, archive, target, progress);
    if (shortfall.count == 0)
    {
        progress.setMessage(fmt::format("soundset '{}' unpacked", stem));
        return;
    }
    // What was unpacked stays; the user learns what is missing from it.
    std::string text = fmt::format(
        "{} of the files in '{}' were not unpacked. The first: '{}' - {}", shortfall.count,
        archive.filename().string(), shortfall.firstName, shortfall.firstReason);
    if (!text.ends_with('.'))
        text += '.';
    tellUser(context, progress, fmt::format("soundset '{}' unpacked with errors", stem),
             "Unpack Incomplete", text);
}

// Writes the reader's entries into the created archive; throws with the
// reason of the first failure. The views stay alive until the writer has
// written them, because it does not copy added data.
void packEntries(Reader& reader, Writer& writer, std::vector<AM_FileView::Handle>& held,
                 const fs::path& archivePath, Progress& progress)
{
    const std::vector<Entry>& entries = reader.entries();
    const size_t count = entries.size();
    for (size_t k = 0; k < count; ++k)
    {
        const Entry& entry = entries[k];
        if (hasHiddenElement(entry.path))
            continue;
        const std::string name = entry.path.string();
        if (entry.isFolder)
        {
            if (!writer.addDirectory(entry.path))
            {
                AM_logFormatted("Error: could not add dir '{}' to archive '{}'.", name,
                                archivePath);
                throw std::runtime_error(fmt::format("could not add dir '{}' to archive '{}'.",
                                                     name, archivePath.string()));
            }
        }
        else
        {
            AM_FileView::Handle view = reader.getFile(entry.path);
            // A folder's reader hands out an empty view for a file it cannot
            // map (gone or unreadable since it was listed): it is not packed
            // as an empty file.
            if (!view || (entry.size != 0 && AM_FileView::size(view) == 0))
            {
                AM_logFormatted("Error: could not get file '{}' in archive '{}'.", name,
                                archivePath);
                throw std::runtime_error(fmt::format("could not get file '{}' in archive '{}'.",
                                                     name, archivePath.string()));
            }
            held.push_back(std::move(view));
            if (!writer.addFile(entry.path, held.back(), false))
            {
                AM_logFormatted("Error: could not write file '{}' to archive '{}'.", name,
                                archivePath);
                throw std::runtime_error(fmt::format("could not write file '{}' to archive '{}'.",
                                                     name, archivePath.string()));
            }
            if (held.size() > kPackFlushViews)
            {
                // The views may go only once they are written.
                if (!writer.flush())
                    throw std::runtime_error(
                        fmt::format("could not write archive '{}'.", archivePath.string()));
                held.clear();
            }
        }
        progress.setProgress(entriesPercent(k + 1, count));
    }
    if (!writer.close())
        throw std::runtime_error(
            fmt::format("could not write archive '{}'.", archivePath.string()));
    // Entries left out at the end of the walk set no progress of their own.
    progress.setProgress(100.0f);
}

// The verify report of a folder that failed here says "passed", so the
// box is what tells the user that no archive was written.
void tellPackFailure(PackThreadContext& context, Progress& progress, const std::string& stem,
                     const std::string& text)
{
    tellUser(context, progress, fmt::format("packing '{}' failed", stem), "Could not Pack", text);
}

void packItem(uint32_t kind, const WorkItem& item, Progress& progress, PackThreadContext& context)
{
    const auto& [source, target] = item;
    // Declared before the writer, so that they outlive anything it still
    // refers to.
    std::vector<AM_FileView::Handle> held;
    const std::unique_ptr<Writer> writer = createWriter(kind);
    if (!writer)
    {
        AM_logFormatted("ERROR: pack failed, no writer for archives of kind {}.", kind);
        tellPackFailure(context, progress, source.filename().string(),
                        fmt::format("'{}' could not be packed: no archive of that kind can be "
                                    "written.",
                                    source.string()));
        return;
    }
    const std::string name = getArchiveKind(source) == kFolderArchive ? source.filename().string()
                                                                      : source.stem().string();
    const fs::path archivePath = target / (name + writer->extension().string());
    const std::string stem = archivePath.stem().string();
    progress.setMessage(fmt::format("preparing packing '{}'", stem));
    const std::unique_ptr<Reader> reader = createReader(source);
    if (!reader)
    {
        AM_logFormatted(
            "ERROR: pack failed, source dir '{}' has not archive format or doesn't exists.",
            source);
        // The folder went away (or was renamed) after it was dropped or
        // verified: the user is told, as for every failure of an item.
        tellPackFailure(
            context, progress, stem,
            fmt::format("'{}' could not be packed: it is no folder (any more).", source.string()));
        return;
    }
    if (!pathExists(target))
    {
        AM_logFormatted("ERROR: pack failed, destination dir '{}' doesn't exists.", target);
        tellPackFailure(context, progress, stem,
                        fmt::format("The soundset archive '{}' could not be written: the folder "
                                    "'{}' is not there.",
                                    archivePath.filename().string(), target.string()));
        return;
    }
    AM_logFormatted("packing '{}' into '{}'", source, archivePath);
    if (!reader->open(source, false, keepAllEntries()))
    {
        AM_logFormatted("ERROR: pack failed, could not load source file list for '{}'.", source);
        tellPackFailure(context, progress, stem,
                        fmt::format("The files of '{}' could not be listed: {}.", source.string(),
                                    reader->lastError()));
        return;
    }
    if (pathExists(archivePath))
    {
        const ConflictOutcome outcome = resolveConflict(context, archivePath, false);
        if (!outcome.trashFailure.empty())
        {
            tellPackFailure(context, progress, stem,
                            notReplacedText(archivePath, source, "packed", outcome.trashFailure));
            return;
        }
        if (!outcome.goOn)
        {
            AM_logFormatted("ERROR: pack failed, destination archive '{}' already exists.",
                            archivePath);
            progress.setMessage(fmt::format("packing '{}' aborted", stem));
            return;
        }
    }
    if (!writer->create(archivePath))
    {
        AM_logFormatted("ERROR: pack failed, writer could not create archive at '{}'.",
                        archivePath);
        tellPackFailure(context, progress, stem,
                        fmt::format("The soundset archive '{}' could not be created.",
                                    archivePath.filename().string()));
        return;
    }
    progress.setMessage(fmt::format("packing '{}'", stem));
    try
    {
        packEntries(*reader, *writer, held, archivePath, progress);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: pack failed, {}.", e.what());
        // Dropped before the views go: libzip may still refer to them.
        writer->discard();
        tellPackFailure(context, progress, stem,
                        fmt::format("The soundset archive '{}' was not written: {}",
                                    archivePath.filename().string(), e.what()));
        return;
    }
    progress.setMessage(fmt::format("soundset '{}' packed", stem));
}

} // namespace

fs::path unpackTarget(const fs::path& archive)
{
    fs::path target = archive;
    // A soundset or locale archive is named after the folder it was packed
    // from, dots and all ("Pads 1.2.vexo-soundset"): only its own extension
    // comes off, so that it unpacks into a folder of that name, and two
    // versions of it into two folders.
    const uint32_t kind = getArchiveKind(archive);
    const int extensions = (kind == kSoundsetArchive || kind == kLocaleArchive) ? 1 : 2;
    // A name that is all extension (".zip", the ".a" of ".a.zip") is kept
    // as it stands, as a hidden file's name.
    for (int removed = 0; removed < extensions; ++removed)
    {
        const fs::path stem = target.stem();
        if (stem.empty() || stem == "." || stem == "..")
            break;
        target.replace_extension();
    }
    return target;
}

void askUnpackConflict(PackThreadContext& context, const fs::path& existing)
{
    askConflict(context, existing);
}

void askPackConflict(PackThreadContext& context, const fs::path& existing)
{
    askConflict(context, existing);
}

void unpackSoundset(const std::vector<WorkItem>& items, Progress& progress,
                    PackThreadContext& context)
{
    SetThreadName(pthread_self(), "com.vexo.unpack-soundarchive");
    JobEndStep endStep(progress, context);
    progress.setTotal(static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        progress.setDone(static_cast<uint32_t>(i + 1));
        try
        {
            unpackItem(items[i], progress, context);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: unpack failed - {}", e.what());
        }
    }
}

void unpackThreadMain(const std::vector<fs::path>& paths, Progress& progress,
                      PackThreadContext& context)
{
    std::vector<WorkItem> items;
    items.reserve(paths.size());
    for (const fs::path& archive : paths)
        items.emplace_back(archive, unpackTarget(archive));
    unpackSoundset(items, progress, context);
}

std::thread startUnpackThread(std::vector<fs::path> paths, std::shared_ptr<Progress> progress,
                              std::shared_ptr<PackThreadContext> context)
{
    return std::thread(
        [paths = std::move(paths), progress = std::move(progress), context = std::move(context)]
        {
            JobEndStep endStep(*progress, *context);
            try
            {
                unpackThreadMain(paths, *progress, *context);
            }
            catch (const std::exception& e)
            {
                AM_logFormatted("ERROR: unpack failed - {}", e.what());
            }
        });
}

void packSoundset(uint32_t kind, const std::vector<WorkItem>& items, Progress& progress,
                  PackThreadContext& context)
{
    SetThreadName(pthread_self(), "com.vexo.pack-archive");
    JobEndStep endStep(progress, context);
    progress.setTotal(static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
    {
        progress.setDone(static_cast<uint32_t>(i + 1));
        try
        {
            packItem(kind, items[i], progress, context);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: pack failed, {}.", e.what());
        }
    }
}

void packFolders(uint32_t kind, const std::vector<fs::path>& folders, Progress& progress,
                 PackThreadContext& context)
{
    std::vector<WorkItem> items;
    for (const fs::path& folder : folders)
    {
        const fs::path source = withoutTrailingSeparator(folder);
        items.emplace_back(source, withoutTrailingSeparator(source.parent_path()));
    }
    packSoundset(kind, items, progress, context);
}

void packThreadMain(uint32_t kind, const std::vector<fs::path>& folders, Progress& progress,
                    VerifyThreadContext& context)
{
    JobEndStep endStep(progress, context);
    if (!verifySoundset(folders, progress, context))
    {
        // The display would go on showing the last step of the check
        // ("verifying files") as if it had passed; no folder is packed.
        progress.setMessage("verify failed, nothing packed");
        return;
    }
    if (context.verifyOnly == 0)
        packFolders(kind, folders, progress, context);
}

std::thread startPackThread(std::vector<fs::path> folders, std::shared_ptr<Progress> progress,
                            std::shared_ptr<VerifyThreadContext> context)
{
    return std::thread(
        [folders = std::move(folders), progress = std::move(progress), context = std::move(context)]
        {
            try
            {
                packThreadMain(kSoundsetArchive, folders, *progress, *context);
            }
            catch (const std::exception& e)
            {
                AM_logFormatted("ERROR: pack failed, {}.", e.what());
            }
        });
}

} // namespace AM_FileArchive
