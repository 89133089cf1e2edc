// The view manager's hold on the archive receiver and on running jobs: ticks,
// replacement of the receiver on a new drag, and the editor's close.
#include "soundsets/AM_ArchiveReceiver.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "soundsets/AM_FileArchive.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace AM_FileArchive
{

bool serviceJob(ThreadContext& job)
{
    const uint32_t state = job.state();
    if (state == ThreadContext::kWaiting)
    {
        job.runPendingTask();
        return false;
    }
    if (state != ThreadContext::kFinished)
        return false;
    job.joinWorker();
    try
    {
        job.finish();
    }
    catch (const std::exception& e)
    {
        // A failed finishing step (a database error) must not reach the host.
        AM_logFormatted("ERROR: finishing a soundset job failed - {}", e.what());
    }
    return true;
}

} // namespace AM_FileArchive

AM_ArchiveDropTarget::~AM_ArchiveDropTarget()
{
    editorClosing();
}

void AM_ArchiveDropTarget::dragEntered(const ArchiveDrag& drag)
{
    bool soundsetFolders = drag.paths.has_value();
    if (drag.paths)
        for (const boost::filesystem::path& path : *drag.paths)
        {
            boost::system::error_code ec;
            if (!boost::filesystem::is_directory(path, ec) || !AM_FileArchive::hasConfigFile(path))
                soundsetFolders = false;
        }
    if (drag.archives || soundsetFolders)
        holdReceiver(std::make_unique<AM_ArchiveReceiver>(*this));
    else
        releaseReceiver();
    if (held)
        held->dragEntered(drag);
}

ArchiveDropResponse AM_ArchiveDropTarget::dropActionText(const ArchiveDrag& drag)
{
    return held ? held->getDropActionText(drag) : ArchiveDropResponse{};
}

bool AM_ArchiveDropTarget::drop(const ArchiveDrag& drag)
{
    return held ? held->performDrop(drag) : false;
}

bool AM_ArchiveDropTarget::paste(const ArchiveDrag& drag)
{
    dragEntered(drag);
    return drop(drag);
}

void AM_ArchiveDropTarget::timerTick()
{
    ticking = true;
    adoptedJobs.erase(std::remove_if(adoptedJobs.begin(), adoptedJobs.end(),
                                     [](const std::shared_ptr<AM_FileArchive::ThreadContext>& job)
                                     { return AM_FileArchive::serviceJob(*job); }),
                      adoptedJobs.end());
    if (held)
        held->onTimer();
    ticking = false;
    // A receiver that ended its job is released here, not inside its own
    // timer call.
    if (releaseAfterTick)
    {
        releaseAfterTick = false;
        retire(std::move(held));
    }
}

void AM_ArchiveDropTarget::editorClosing()
{
    std::vector<std::shared_ptr<AM_FileArchive::ThreadContext>> jobs = std::move(adoptedJobs);
    adoptedJobs.clear();
    if (held && held->currentJob())
        jobs.push_back(held->currentJob());
    for (const std::shared_ptr<AM_FileArchive::ThreadContext>& job : jobs)
    {
        job->declineGuiTasks();
        if (!job->hasWorker())
            continue;
        job->joinWorker();
        AM_FileArchive::serviceJob(*job);
    }
    held.reset();
}

bool AM_ArchiveDropTarget::isArchiveInstallRunning() const
{
    if (held && held->currentJob() && held->currentJob()->hasWorker())
        return true;
    return std::any_of(adoptedJobs.begin(), adoptedJobs.end(),
                       [](const std::shared_ptr<AM_FileArchive::ThreadContext>& job)
                       { return job->hasWorker(); });
}

bool AM_ArchiveDropTarget::checkPresetLibraryState() const
{
    const std::shared_ptr<AM_FileArchive::PresetLibraryLink> library = editor.presetLibrary();
    if (!library)
        return true;
    const std::shared_ptr<AM_FileArchive::PresetDatabaseLink> database = library->database();
    return !database || database->updateState() != AM_FileArchive::PresetDatabaseLink::kStateReady;
}

void AM_ArchiveDropTarget::holdReceiver(std::unique_ptr<AM_ArchiveReceiver> receiver)
{
    retire(std::move(held));
    held = std::move(receiver);
    releaseAfterTick = false;
}

void AM_ArchiveDropTarget::releaseReceiver()
{
    if (ticking)
        releaseAfterTick = true;
    else
        retire(std::move(held));
}

void AM_ArchiveDropTarget::retire(std::unique_ptr<AM_ArchiveReceiver> receiver)
{
    if (receiver && receiver->currentJob() && receiver->currentJob()->hasWorker())
        adoptedJobs.push_back(receiver->currentJob());
}
