// The editor's entry point for soundset archives. When archives or soundset
// folders are dragged over the editor (or pasted), the receiver checks them,
// tells the drag feedback what a drop would do, and on the drop starts a job
// on a worker: install the archives, unpack them (modifier held), or pack the
// folders after verifying them (modifier held, folders dragged). The install
// button picks one archive in a file dialog.
//
// The drop target is what the editor's view manager holds: the receiver of
// the last drag and every job still running, which it keeps apart from the
// receiver, so that a new drag or a closing editor never orphans a job.
//
// Thread: UI, all of it; the jobs run on their workers.
#pragma once

#include "soundsets/AM_ArchiveThreads.h"
#include "soundsets/AM_SoundsetConfig.h"
#include "soundsets/AM_SoundsetDatabase.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The items of a drag, paste or drop session that the receiver looks at.
struct ArchiveDrag
{
    // The item of dragged soundset archive files (type 10), when there is one.
    std::optional<std::vector<boost::filesystem::path>> archives;
    // The item of other dragged paths (type 1), expected to be soundset
    // folders, when there is one.
    std::optional<std::vector<boost::filesystem::path>> paths;
    // A modifier key is held.
    bool modifier = false;
};

// The drag feedback: a text whose "%1" stands for the argument, and the drop
// effects a drop may have (copy 1, move 2, link 4); the drag session picks
// one of those it offers.
struct ArchiveDropResponse
{
    std::string text = "Not Allowed";
    std::string argument;
    uint32_t allowedEffects = 0;
};

// What the receiver needs of the editor's view manager.
class AM_ArchiveReceiverHost
{
public:
    virtual ~AM_ArchiveReceiverHost() = default;
    // The running product's names and version.
    virtual AM_FileArchive::ProductInfo product() const = 0;
    // The "Presets" module's preset list; null when the module is missing.
    virtual std::shared_ptr<AM_FileArchive::PresetLibraryLink> presetLibrary() = 0;
    // Has the editor's progress display follow a job (object message 62 to
    // all objects).
    virtual void followProgress(const std::shared_ptr<SharedProgress>& progress) = 0;
    // A module's content was installed (object message 73 to the view
    // graphics).
    virtual void moduleInstalled(const std::string& moduleName) = 0;
};

class AM_ArchiveDropTarget;

class AM_ArchiveReceiver
{
public:
    explicit AM_ArchiveReceiver(AM_ArchiveDropTarget& target) : target(target) {}
    AM_ArchiveReceiver(const AM_ArchiveReceiver&) = delete;
    AM_ArchiveReceiver& operator=(const AM_ArchiveReceiver&) = delete;

    // Classifies the dragged items and checks them.
    void dragEntered(const ArchiveDrag& drag);
    ArchiveDropResponse getDropActionText(const ArchiveDrag& drag);
    // Starts the job; true when one was started. Never throws.
    bool performDrop(const ArchiveDrag& drag);
    // The editor's tick: runs the job's question or ends the job.
    bool onTimer();
    // True when the install was started.
    bool startInstall(const std::vector<boost::filesystem::path>& paths);
    // The install button: picks one archive and installs it when it fits.
    static void installFromFileDialog(AM_ArchiveDropTarget& target);

    // True when every path passes; an empty list passes.
    bool checkArchives(const std::vector<boost::filesystem::path>& paths);
    bool checkFolders(const std::vector<boost::filesystem::path>& paths);
    bool checkCompatibility(const AM_FileArchive::Reader& reader) const;
    void setDisplayTitle(const AM_FileArchive::Reader& reader);

    const std::shared_ptr<AM_FileArchive::ThreadContext>& currentJob() const { return job; }
    const std::string& displayTitle() const { return title; }
    bool isPack() const { return pack; }

    // What the install's result handler works with.
    struct InstallResult
    {
        AM_ArchiveDropTarget* target = nullptr;
        std::shared_ptr<AM_FileArchive::PresetLibraryLink> library;
        std::shared_ptr<AM_FileArchive::PresetDatabaseLink> database;
        AM_FileArchive::InstallThreadContext* context = nullptr;
        std::optional<boost::filesystem::path> backups;
    };
    // Thread: UI, after the worker was joined. Reports the outcome (only
    // while the editor is open), ends the database bracket and refreshes the
    // library.
    static void showInstallResult(const InstallResult& result);

private:
    bool jobStarted() const { return job && job->hasWorker(); }
    bool startUnpack(const ArchiveDrag& drag);
    bool startPack(const ArchiveDrag& drag);
    bool checkPaths(const std::vector<boost::filesystem::path>& paths, bool folders);

    bool notCompatible = false;
    bool acceptable = false;
    AM_ArchiveDropTarget& target;
    std::string title;
    bool pack = false;
    std::shared_ptr<AM_FileArchive::ThreadContext> job;
};

class AM_ArchiveDropTarget
{
public:
    explicit AM_ArchiveDropTarget(AM_ArchiveReceiverHost& host) : editor(host) {}
    // Closes as editorClosing does.
    ~AM_ArchiveDropTarget();
    AM_ArchiveDropTarget(const AM_ArchiveDropTarget&) = delete;
    AM_ArchiveDropTarget& operator=(const AM_ArchiveDropTarget&) = delete;

    AM_ArchiveReceiverHost& host() const { return editor; }

    // A drag entered the editor: a new receiver for archives or soundset
    // folders (the old one is released), none for anything else; then the
    // receiver classifies the drag.
    void dragEntered(const ArchiveDrag& drag);
    ArchiveDropResponse dropActionText(const ArchiveDrag& drag);
    bool drop(const ArchiveDrag& drag);
    // A paste: the pasted items as a drag that enters and drops at once.
    bool paste(const ArchiveDrag& drag);
    // The editor's 25 ms tick.
    void timerTick();
    // The editor closes: every waiting question is answered "Skip", every
    // worker is joined here and the jobs' finishing steps run without
    // dialogs. Blocks until the running jobs have ended.
    void editorClosing();

    // A job with a started worker exists.
    bool isArchiveInstallRunning() const;
    // True (not ready) when the "Presets" module, its database or the
    // database's readiness is missing.
    bool checkPresetLibraryState() const;

    AM_ArchiveReceiver* receiver() const { return held.get(); }
    // Makes the receiver the editor's; the one held before is released.
    void holdReceiver(std::unique_ptr<AM_ArchiveReceiver> receiver);
    // Releases the held receiver; during a tick, once the tick is over.
    void releaseReceiver();

private:
    // A released receiver's running job stays with the target until it ends.
    void retire(std::unique_ptr<AM_ArchiveReceiver> receiver);

    AM_ArchiveReceiverHost& editor;
    std::unique_ptr<AM_ArchiveReceiver> held;
    std::vector<std::shared_ptr<AM_FileArchive::ThreadContext>> adoptedJobs;
    bool ticking = false;
    bool releaseAfterTick = false;
};

namespace AM_FileArchive
{

// Thread: UI. One tick of a job: a waiting question is run, a finished job
// is joined and its finishing step run. True when the job has ended.
bool serviceJob(ThreadContext& job);

} // namespace AM_FileArchive
