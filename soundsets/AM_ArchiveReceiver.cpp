// The archive receiver: drag checks and feedback, the start of install,
// unpack and pack jobs, the install's database bracket and its report.
#include "soundsets/AM_ArchiveReceiver.h"

#include "AM_Files/AM_DataPath.h"
#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_Files/AM_FindDirectory.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "soundsets/AM_FileArchive.h"
#include "soundsets/AM_InstallRecord.h"
#include "soundsets/AM_SoundsetInstall.h"
#include "soundsets/AM_SoundsetPack.h"

#include <fmt/format.h>

namespace fs = boost::filesystem;
using namespace AM_FileArchive;

namespace
{

constexpr uint32_t kAllDropEffects = 7; // copy, move and link
constexpr const char* kScanFlagInstalling = "UPDATE main.globals SET scan=2;";
constexpr const char* kScanFlagIdle = "UPDATE main.globals SET scan=0;";

// Until the install's worker has been handed its job, the database's scan
// flag and update state go back to idle on every way out, so that a failed
// start never leaves the shared database marked as scanning.
class ScanFlagGuard
{
public:
    explicit ScanFlagGuard(std::shared_ptr<PresetDatabaseLink> database)
        : database(std::move(database))
    {
    }
    ~ScanFlagGuard()
    {
        if (!database)
            return;
        try
        {
            database->execute(kScanFlagIdle);
        }
        catch (const std::exception& e)
        {
            AM_logFormatted("ERROR: could not reset the preset database's scan flag - {}",
                            e.what());
        }
        database->publishUpdateState(PresetDatabaseLink::kStateReady);
    }
    void handedOver() { database.reset(); }
    ScanFlagGuard(const ScanFlagGuard&) = delete;
    ScanFlagGuard& operator=(const ScanFlagGuard&) = delete;

private:
    std::shared_ptr<PresetDatabaseLink> database;
};

// Runs one step of the install report; a failure is logged and the other
// steps still run.
template <typename Step>
void reportStep(const char* what, Step step)
{
    try
    {
        step();
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: install report: {} failed - {}", what, e.what());
    }
}

} // namespace

void AM_ArchiveReceiver::dragEntered(const ArchiveDrag& drag)
{
    pack = false;
    if (drag.archives)
    {
        notCompatible = !checkArchives(*drag.archives);
        acceptable = true;
        return;
    }
    if (drag.paths)
    {
        notCompatible = !checkFolders(*drag.paths);
        acceptable = true;
        pack = true;
    }
}

ArchiveDropResponse AM_ArchiveReceiver::getDropActionText(const ArchiveDrag& drag)
{
    ArchiveDropResponse response;
    if (target.isArchiveInstallRunning())
        return response;
    if (target.checkPresetLibraryState())
    {
        response.text = "blocked during preset scan";
        return response;
    }
    if (jobStarted())
    {
        response.text = "operation in progress";
        return response;
    }
    if (!acceptable)
        return response;
    response.argument = title;
    if (notCompatible)
    {
        response.text = "'%1' not compatible";
        return response;
    }
    if (drag.modifier)
        response.text = pack ? "pack '%1'" : "unpack '%1'";
    else
        response.text = "install '%1'";
    response.allowedEffects = kAllDropEffects;
    return response;
}

bool AM_ArchiveReceiver::performDrop(const ArchiveDrag& drag)
{
    try
    {
        if (target.isArchiveInstallRunning() || target.checkPresetLibraryState())
        {
            AM_logFormatted("ERROR: on drop blocked.");
            return false;
        }
        if (!acceptable || notCompatible)
        {
            AM_logFormatted("ERROR: on drop archive rejected.");
            return false;
        }
        if (!drag.modifier)
        {
            const std::vector<fs::path> paths =
                drag.paths ? *drag.paths : drag.archives.value_or(std::vector<fs::path>{});
            return !paths.empty() && startInstall(paths);
        }
        return pack ? startPack(drag) : startUnpack(drag);
    }
    catch (const std::exception& e)
    {
        // A worker that could not start, or a database error on the way (a
        // full disk). The feedback had promised an install, so a start that
        // fails is said in a box, as for an archive picked in the file
        // dialog.
        AM_logFormatted("ERROR: on drop failed - {}", e.what());
        if (!drag.modifier)
            // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
            AM_Dialog("Could not Install",
                      fmt::format("Soundarchive '{}' could not be installed", title), {"OK"}, 4);
        return false;
    }
}

bool AM_ArchiveReceiver::startUnpack(const ArchiveDrag& drag)
{
    if (!drag.archives)
    {
        AM_logFormatted("ERROR[unpack]: no archive in clipboard.");
        return false;
    }
    auto context = std::make_shared<PackThreadContext>();
    context->conflictAnswer = PackThreadContext::kAsk;
    job = context;
    auto progress = std::make_shared<SharedProgress>();
    target.host().followProgress(progress);
    context->setWorker(startUnpackThread(*drag.archives, progress, context));
    return true;
}

bool AM_ArchiveReceiver::startPack(const ArchiveDrag& drag)
{
    if (!drag.paths)
    {
        AM_logFormatted("ERROR[pack]: no folders in clipboard.");
        return false;
    }
    if (drag.paths->empty())
    {
        AM_logFormatted("ERROR[pack]: folder list empty.");
        return false;
    }
    auto context = std::make_shared<VerifyThreadContext>();
    context->conflictAnswer = PackThreadContext::kAsk;
    const ProductInfo product = target.host().product();
    context->makerName = product.makerName;
    context->mainProductName = product.mainProductName;
    context->subProductName = product.subProductName;
    context->verifyOnly = 0;
    job = context;
    auto progress = std::make_shared<SharedProgress>();
    target.host().followProgress(progress);
    context->setWorker(startPackThread(*drag.paths, progress, context));
    return true;
}

bool AM_ArchiveReceiver::startInstall(const std::vector<fs::path>& paths)
{
    auto context = std::make_shared<InstallThreadContext>();
    context->conflictDecision = 3;
    job = context;
    const std::shared_ptr<PresetLibraryLink> library = target.host().presetLibrary();
    const std::shared_ptr<PresetDatabaseLink> database = library ? library->database() : nullptr;
    if (database && database->updateState() != PresetDatabaseLink::kStateReady)
    {
        AM_logFormatted("ERROR: install not started, the preset database is busy.");
        return false;
    }
    std::optional<ScanFlagGuard> bracket;
    if (database)
    {
        database->execute(kScanFlagInstalling);
        bracket.emplace(database);
        database->publishUpdateState(PresetDatabaseLink::kStateInstalling);
    }
    const ProductInfo product = target.host().product();
    InstallResult result{&target, library, database, context.get(),
                         soundsetFolder(SDir_Backups, 1, product.makerName, product.mainProductName,
                                        product.subProductName, AM_FolderCreate)};
    context->resultHandler = [result] { showInstallResult(result); };
    auto progress = std::make_shared<SharedProgress>();
    target.host().followProgress(progress);
    context->makerName = product.makerName;
    context->mainProductName = product.mainProductName;
    context->subProductName = product.subProductName;
    context->setWorker(startInstallThread(paths, progress, context, makeDatabaseUpdate(database)));
    if (bracket)
        bracket->handedOver();
    return true;
}

void AM_ArchiveReceiver::showInstallResult(const InstallResult& result)
{
    const InstallThreadContext& context = *result.context;
    const bool dialogs = context.guiAvailable();
    if (dialogs && context.errorCount > 0 && !context.stopped)
        AM_Dialog("ERROR During Installation",
                  fmt::format("{} errors during install, first error: {}", context.errorCount,
                              context.firstError),
                  {"OK"}, 0);
    if (dialogs && context.modifiedFilesFound)
    {
        // An install that stopped part-way (its box was shown already) may
        // have backed up files before: they are offered all the same, but
        // the install is not called completed.
        const std::string answer = AM_Dialog::ask(
            context.stopped ? "Installation stopped" : "Installation completed",
            "Some modified files were found and have been backed up.", "", {"OK", "Show..."}, 1);
        if (answer == "Show..." && result.backups)
            AM_FilesystemSupport::revealInExplorer(*result.backups);
    }
    if (result.database)
    {
        reportStep("the scan flag", [&] { result.database->execute(kScanFlagIdle); });
        reportStep("the update state",
                   [&] { result.database->publishUpdateState(PresetDatabaseLink::kStateReady); });
        reportStep("the folder cache", [&] { result.database->rebuildFolderCache(); });
    }
    if (result.library)
    {
        reportStep("the notifications",
                   [&]
                   {
                       result.library->notifyPresetsChanged();
                       result.library->notifyFoldersChanged();
                       result.library->notifyContentInstalled();
                   });
        reportStep("the rescan", [&] { result.library->rescanLibrary(); });
    }
    if (!dialogs)
        return;
    for (const std::string& module : context.installedModules)
        result.target->host().moduleInstalled(module);
    if (result.library && !context.installedTitles.empty() &&
        !context.installedTitles.back().empty())
        reportStep("the folder selection",
                   [&] { result.library->selectUserFolder(context.installedTitles.back()); });
}

void AM_ArchiveReceiver::installFromFileDialog(AM_ArchiveDropTarget& target)
{
    if (target.isArchiveInstallRunning())
    {
        AM_logFormatted("ERROR: on install blocked.");
        return;
    }
    const std::optional<fs::path> downloads = SFindDirectory(SDir_Downloads, 0, "", "", "", 0);
    const std::optional<fs::path> picked = pickFile(
        "Select vexo Soundset", AM_FileFilter{"vexo Soundset", {".vexo-soundset"}}, downloads);
    if (!picked)
        return;
    auto receiver = std::make_unique<AM_ArchiveReceiver>(target);
    if (!receiver->checkArchives({*picked}))
    {
        // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
        AM_Dialog("Could not Install",
                  fmt::format("Soundarchive '{}' not compatible", picked->filename().string()),
                  {"OK"}, 4);
        return;
    }
    target.holdReceiver(std::move(receiver));
    // The picked file was chosen in a box of its own, so a start that does
    // not happen is said in one: the log alone left the pick without effect.
    const std::string name = picked->filename().string();
    std::string refusal;
    try
    {
        if (!target.receiver()->startInstall({*picked}))
            refusal = fmt::format("Soundarchive '{}' blocked during preset scan", name);
    }
    catch (const std::exception& e)
    {
        AM_logFormatted("ERROR: install failed to start - {}", e.what());
        refusal = fmt::format("Soundarchive '{}' could not be installed", name);
    }
    if (!refusal.empty())
        // NOLINTNEXTLINE(bugprone-unused-raii): the box shows and closes in the constructor
        AM_Dialog("Could not Install", refusal, {"OK"}, 4);
}

bool AM_ArchiveReceiver::onTimer()
{
    if (job && serviceJob(*job))
    {
        job.reset();
        target.releaseReceiver();
    }
    return true;
}

bool AM_ArchiveReceiver::checkPaths(const std::vector<fs::path>& paths, bool folders)
{
    for (const fs::path& path : paths)
    {
        // The drop texts name the item that was checked last: one that
        // cannot even be opened is named by its file, not by the title of
        // an item before it (or by nothing at all).
        title = path.stem().string();
        if (folders && !hasConfigFile(path))
        {
            AM_logFormatted("ERROR: path '{}' is not an archive.", path);
            return false;
        }
        const std::unique_ptr<Reader> reader = createReader(path);
        if (!reader)
        {
            AM_logFormatted(folders ? "ERROR: could not create reader for archive '{}'."
                                    : "ERROR: no reader for path '{}'",
                            path);
            return false;
        }
        // The check needs a folder's configuration only, which its reader
        // reads by name; listing the folder would map and checksum every
        // file of it on this thread while the user drags.
        const bool folder = getArchiveKind(path) == kFolderArchive;
        if (!reader->open(path, false,
                          folder ? EntryFilter([](const fs::path&) { return true; })
                                 : keepAllEntries()))
        {
            AM_logFormatted(folders ? "ERROR: could not load archive '{}'."
                                    : "ERROR: reader could not open path '{}'",
                            path);
            return false;
        }
        setDisplayTitle(*reader);
        if (!checkCompatibility(*reader))
        {
            AM_logFormatted("ERROR: archive '{}' does not conform to plugin.", path);
            return false;
        }
    }
    return true;
}

bool AM_ArchiveReceiver::checkArchives(const std::vector<fs::path>& paths)
{
    return checkPaths(paths, false);
}

bool AM_ArchiveReceiver::checkFolders(const std::vector<fs::path>& paths)
{
    return checkPaths(paths, true);
}

bool AM_ArchiveReceiver::checkCompatibility(const Reader& reader) const
{
    return AM_FileArchive::checkCompatibility(target.host().product(), reader);
}

void AM_ArchiveReceiver::setDisplayTitle(const Reader& reader)
{
    const std::optional<std::string> stored = givenTitle(reader);
    title = stored ? *stored : reader.path().stem().string();
}
