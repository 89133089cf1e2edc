// The view manager's soundset archives: drags and drops of archives and
// soundset folders, the file dialog's install, the link to the "Presets"
// list and its database, and the progress display.
#include "AM_View/AM_ViewArchives.h"

#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_View_Interface.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/AM_PresetLibraryHost.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"
#include "soundsets/AM_SoundsetConfig.h"
#include "soundsets/AM_SoundsetDatabase.h"

#include <variant>

namespace
{

// The "Presets" list of the editor, looked up at every call.
class PresetsListLink : public AM_FileArchive::PresetLibraryLink
{
public:
    explicit PresetsListLink(AM_ViewMan& owner) : viewMan(owner) {}

    // Null stands for two cases the caller need not tell apart: no list is found, or the list has
    // no database yet.
    std::shared_ptr<AM_FileArchive::PresetDatabaseLink> database() override
    {
        ModulePresetList* presets = list();
        if (!presets || !presets->getDatabase())
            return nullptr;
        return std::make_shared<AM_FileArchive::LinkedPresetDatabase>(presets->getDatabase());
    }
    void notifyPresetsChanged() override
    {
        if (ModulePresetList* presets = list())
            presets->announcePresetsChanged();
    }
    void notifyFoldersChanged() override
    {
        if (ModulePresetList* presets = list())
            presets->announceFoldersChanged();
    }
    // With a database at hand, each of its delegates is told directly. Without one, the news goes
    // as a message through the list's own view manager, and with no list at all nothing is sent.
    void notifyContentInstalled() override
    {
        ModulePresetList* presets = list();
        if (!presets)
            return;
        // This shared pointer keeps the database alive until the last delegate has been told, even
        // if the list drops it during the loop.
        const std::shared_ptr<AM_Presets::Database> db = presets->getDatabase();
        if (!db)
        {
            presets->getViewMan().sendViewManMessage(AM_LibraryMessage::kContentInstalled);
            return;
        }
        // A delegate may leave while it hears of it.
        for (AM_Presets::DatabaseUpdatesDelegate* delegate : std::vector(db->impl().delegates()))
            delegate->contentInstalled(*db);
    }
    void rescanLibrary() override
    {
        if (ModulePresetList* presets = list())
            presets->rescanLibrary();
    }
    // Walks root, user folder, then title, and a missing step ends in false with the selection
    // untouched. A folder found at the end implies that presets is not null, so it needs no second
    // test.
    bool selectUserFolder(const std::string& title) override
    {
        ModulePresetList* presets = list();
        PresetFolder* root = presets ? presets->getRoot() : nullptr;
        PresetFolder* user =
            root ? root->findChildByName(ModulePresetList::kUserFolder, true) : nullptr;
        PresetFolder* folder = user ? user->findChildByName(title, true) : nullptr;
        if (!folder)
            return false;
        presets->selectFolder(folder, true);
        return true;
    }

private:
    ModulePresetList* list() const
    {
        AM_View_Interface* provider = viewMan.getViewInterface();
        return provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule)
                        : nullptr;
    }

    AM_ViewMan& viewMan;
};

// The paths of a file item that is not promised; none for other items.
const AM_Clipboard::Paths* pathsOf(const AM_Clipboard::Item& item)
{
    // The category alone does not prove what the variant holds, so get_if gives null for other
    // content. The result points into the item and is good only as long as the item is.
    if (item.category != AM_Clipboard::kCategoryFiles || item.promised)
        return nullptr;
    return std::get_if<AM_Clipboard::Paths>(&item.content);
}

} // namespace

AM_ViewArchives::AM_ViewArchives(AM_ViewMan& owner) : viewMan(owner), target(*this)
{
    // Registration comes last, when the target is already built, so a tick cannot meet a half-made
    // object.
    viewMan.addTimerClient(this);
}

AM_ViewArchives::~AM_ViewArchives()
{
    // The tick leaves first, so no timerTick can reach the target while it closes. Closing happens
    // here in the body because the target may still call this object's overrides, which work only
    // until the body ends.
    viewMan.removeTimerTask(this);
    target.editorClosing();
}

ArchiveDrag AM_ViewArchives::archiveDragOf(const AM_DragDrop::Session& session)
{
    ArchiveDrag drag;
    const AM_DragDrop::SessionCore& core = session.getCore();
    for (const AM_Clipboard::Item& item : core.contents.items)
    {
        const AM_Clipboard::Paths* paths = pathsOf(item);
        if (!paths)
            continue;
        // The first item of a kind wins, even with an empty path list, because the optional is
        // then already set. Items of archives {a}, folders {f}, archives {b} give archives {a} and
        // paths {f}, and b is ignored.
        if (item.type == AM_Clipboard::Type::SoundsetArchives && !drag.archives)
            drag.archives.emplace(paths->begin(), paths->end());
        else if (item.type == AM_Clipboard::Type::Folders && !drag.paths)
            drag.paths.emplace(paths->begin(), paths->end());
    }
    drag.modifier = (core.modifiers & AM_DragDrop::Modifier::kShift) != 0;
    return drag;
}

bool AM_ViewArchives::chooseFor(AM_DragDrop::Session& session)
{
    target.dragEntered(archiveDragOf(session));
    return target.receiver() != nullptr;
}

AM_DragDrop::ReceiverResponse AM_ViewArchives::getDropAction(AM_DragDrop::Session& session)
{
    // The drag is read anew from the session at each call, so pressing or releasing Shift on the
    // way changes the feedback. performDrop reads it once more for the same reason.
    const ArchiveDropResponse feedback = target.dropActionText(archiveDragOf(session));
    AM_DragDrop::ReceiverResponse response;
    response.message = feedback.text;
    response.insert = feedback.argument;
    AM_DragDrop::Session::chooseDropEffect(response, session, feedback.allowedEffects, false);
    return response;
}

bool AM_ViewArchives::performDrop(AM_DragDrop::Session& session)
{
    return target.drop(archiveDragOf(session));
}

bool AM_ViewArchives::onTimer()
{
    target.timerTick();
    return true;
}

void AM_ViewArchives::installFromFileDialog()
{
    AM_ArchiveReceiver::installFromFileDialog(target);
}

AM_FileArchive::ProductInfo AM_ViewArchives::product() const
{
    return AM_FileArchive::makeInstallProductInfo(viewMan.getProductDescriptor());
}

// Null tells the receiver at once that there is no list. The link that is returned holds a
// reference to the view manager, so it must not be used after the view manager has gone.
std::shared_ptr<AM_FileArchive::PresetLibraryLink> AM_ViewArchives::presetLibrary()
{
    AM_View_Interface* provider = viewMan.getViewInterface();
    if (!provider || !provider->findModulePresetList(ModulePresetList::kLibraryModule))
        return nullptr;
    return std::make_shared<PresetsListLink>(viewMan);
}

void AM_ViewArchives::followProgress(const std::shared_ptr<SharedProgress>& progress)
{
    // The message carries the address of this local pointer, which ends with the call. A receiver
    // that wants to keep the progress must copy the shared pointer, not its address.
    std::shared_ptr<SharedProgress> shared = progress;
    viewMan.sendMessage(0, AM_ViewMsg::kFollowProgress, 0, &shared);
}

void AM_ViewArchives::moduleInstalled(const std::string& moduleName)
{
    // The cast only fits the message's pointer type. The text still belongs to the caller's
    // string, so receivers must not write to it or keep the pointer.
    viewMan.sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModuleInstalled, 0,
                        const_cast<char*>(moduleName.c_str()));
}
