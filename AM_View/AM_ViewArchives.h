// The view manager's hold on soundset archives: the archive drop target with
// the receiver of the last drag of archives or soundset folders and every
// job still running, seen by the view manager as its own drop receiver; the
// editor's side that the receiver asks for (the product, the "Presets" list
// with its database, the progress display); and the tick that services the
// jobs.
//
// Thread: user interface; the jobs run on their workers.
#pragma once

#include "AM_Files/AM_DragDrop.h"
#include "AudioModulesFrame/foundation/AM_TimerClient.h"
#include "soundsets/AM_ArchiveReceiver.h"

#include <memory>
#include <optional>

class AM_ViewMan;

class AM_ViewArchives : public AM_ArchiveReceiverHost,
                        public AM_DragDrop::Receiver,
                        public AM_TimerClient
{
public:
    // Registers its tick with the view manager.
    explicit AM_ViewArchives(AM_ViewMan& viewMan);
    // Leaves the tick; every running job is joined and finished without
    // dialogs.
    ~AM_ViewArchives() override;
    AM_ViewArchives(const AM_ViewArchives&) = delete;
    AM_ViewArchives& operator=(const AM_ViewArchives&) = delete;

    // The archives and soundset folders of a drag: the first item of
    // soundset archives (sub-type 10) and the first of folders (sub-type 1).
    static ArchiveDrag archiveDragOf(const AM_DragDrop::Session& session);

    // A drag entered the editor: a new receiver when it holds archives or
    // only soundset folders; true when a receiver is held now.
    bool chooseFor(AM_DragDrop::Session& session);
    // The receiver's drag feedback; the effect is chosen copy first.
    AM_DragDrop::ReceiverResponse getDropAction(AM_DragDrop::Session& session) override;
    bool performDrop(AM_DragDrop::Session& session) override;
    // The tick: questions of the running jobs, and the end of finished ones.
    bool onTimer() override;
    // The install button's file dialog.
    void installFromFileDialog();
    // A job with a started worker exists.
    bool isInstallRunning() const { return target.isArchiveInstallRunning(); }
    AM_ArchiveDropTarget& getTarget() { return target; }

    // ---- the editor's side of the receiver
    AM_FileArchive::ProductInfo product() const override;
    // A link over the "Presets" list that finds the list again at every
    // call: the list may go before a job ends.
    std::shared_ptr<AM_FileArchive::PresetLibraryLink> presetLibrary() override;
    // Object message 62 with the progress to every object of the editor.
    void followProgress(const std::shared_ptr<SharedProgress>& progress) override;
    // Object message 73 with the module's name to the controls.
    void moduleInstalled(const std::string& moduleName) override;

private:
    AM_ViewMan& viewMan;
    AM_ArchiveDropTarget target;
};
