// The preset library's view of an open editor: every call goes to the
// provider's view manager or to the provider itself.
#include "AM_View/AM_View_PresetLists.h"

#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/AM_AudioManPresetEngine.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "presets/library/PresetFolderDrag.h"
#include "presets/library/PresetListItem.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Keeps only a reference, so the provider must outlive the link: the destructor still calls it.
// The view manager is not stored but asked for anew in each method that needs one, and a provider
// without one turns such a call into a no-op or an empty answer.
AM_View_PresetLibraryLink::AM_View_PresetLibraryLink(AM_View_Interface& owner) : provider(owner) {}

AM_View_PresetLibraryLink::~AM_View_PresetLibraryLink()
{
    // The list holds the tasks added and not yet removed. Taking them off here keeps the view
    // manager from holding tasks that were registered through a link that no longer exists. The
    // tasks themselves are not deleted, as the link never owned them.
    if (AM_ViewMan* viewMan = provider.getViewMan())
        for (AM_TimerClient* task : tasks)
            viewMan->removeTimerTask(task);
}

// ------------------------------------------------- the view manager's face

std::optional<std::string> AM_View_PresetLibraryLink::getPreference(const char* section,
                                                                    const char* key)
{
    // The third argument picks the preference store's overload, with id 0. Its null becomes
    // nullopt, while a stored empty text stays a present, empty string, so a caller can tell the
    // two apart. The text is copied and does not depend on the store's pointer.
    const char* text = getPreference(section, key, 0);
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// A task counts once however often it is added: after two adds, one removeTimerTask takes it off
// for good. Without a view manager the task is not noted either, so a later call can still add it.
void AM_View_PresetLibraryLink::addTimerTask(AM_TimerClient* task)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    if (!task || !viewMan || std::find(tasks.begin(), tasks.end(), task) != tasks.end())
        return;
    tasks.push_back(task);
    viewMan->addTimerClient(task);
}

void AM_View_PresetLibraryLink::removeTimerTask(AM_TimerClient* task)
{
    // Only tasks added through this link are passed on; for an unknown task or a second removal
    // nothing happens.
    const auto found = std::find(tasks.begin(), tasks.end(), task);
    if (found == tasks.end())
        return;
    // Forgotten even when no view manager is left. Otherwise the destructor could later hand on a
    // pointer whose task the caller has deleted in the meantime.
    tasks.erase(found);
    if (AM_ViewMan* viewMan = provider.getViewMan())
        viewMan->removeTimerTask(task);
}

// Goes to the root pane of the control tree, whereas sendViewManMessage addresses the view manager
// itself. A negative value arrives as its unsigned pattern, -1 as 4294967295, and a receiver has
// to cast it back. The const_cast only fits the controls' signature: receivers must treat the data
// as read-only.
void AM_View_PresetLibraryLink::sendMessage(uint32_t message, int32_t value, const void* pointer)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    if (AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr)
        root->sendMessage(0, message, static_cast<uint32_t>(value), const_cast<void*>(pointer));
}

void AM_View_PresetLibraryLink::sendViewManMessage(uint32_t message)
{
    if (AM_ViewMan* viewMan = provider.getViewMan())
        viewMan->sendMessage(0, message, 0, nullptr);
}

// The box is created for the queue and no pointer to it is kept here. Without a view manager the
// message is dropped silently.
void AM_View_PresetLibraryLink::queueSimpleMessageBox(const std::string& headline,
                                                      const std::string& message)
{
    if (AM_ViewMan* viewMan = provider.getViewMan())
        viewMan->queueModalBox(new AM_View_SimpleMessageBox(viewMan, headline, message));
}

// Without a view manager nobody can be asked, so the answer is kCancel at once and the callback is
// dropped without being called. Otherwise the callback is moved on to the view manager, for an
// answer that comes after this call has returned.
int32_t AM_View_PresetLibraryLink::askOverwritePreset(const std::string& fileName,
                                                      AM_PresetExists::Answer later)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    return viewMan ? viewMan->askOverwritePreset(fileName.c_str(), std::move(later))
                   : AM_PresetExists::kCancel;
}

void AM_View_PresetLibraryLink::withdrawOverwriteQuestion()
{
    if (AM_ViewMan* viewMan = provider.getViewMan())
        viewMan->withdrawOverwriteQuestion();
}

void AM_View_PresetLibraryLink::recordPresetUndo()
{
    AM_ViewMan* viewMan = provider.getViewMan();
    // A step that keeps the whole state already (a run of preset steps, a
    // file that loads as a list item, a preset chosen from a module's menu)
    // took the state before its first load and takes the state after its
    // last. A record for a later load would, undone after the first, give
    // back the state between two loads.
    if (!viewMan || AM_ViewControl_StateUndo::heldIn(viewMan->getPendingUndo()))
        return;
    viewMan->beginUndo(new AM_ViewControl_StateUndo(viewMan, nullptr, nullptr));
}

namespace
{

// The current preset of a module's list before and after the loads of the
// step it belongs to. It makes no step by itself: the state record beside
// it gives back the module's settings.
class ModuleCurrentPresetUndo : public AM_UndoObject
{
public:
    ModuleCurrentPresetUndo(AM_ViewMan* viewMan, const ModulePresetList& list)
        : AM_UndoObject("preset", viewMan), moduleName(list.moduleName), before(taken(list)),
          after(before)
    {
    }
    // Reads the list again once the loads are done. If the list is gone by then, after keeps the
    // copy of before made in the constructor, so a redo gives the same preset as an undo.
    bool end() override
    {
        if (const ModulePresetList* list = findList())
            after = taken(*list);
        return false;
    }
    // Undo and redo look the list up afresh through give and do nothing when the module has no
    // list at that moment.
    void undo() override { give(before); }
    void redo() override { give(after); }

private:
    // Holds copies of the texts and the ID, not a pointer to a list item, so the record stays
    // usable after the list has been filled again or replaced.
    struct Current
    {
        std::string name;
        std::string extension;
        std::string folder;
        std::optional<int64_t> id;
    };
    static Current taken(const ModulePresetList& list)
    {
        // The order must follow the fields of Current. The first three are all strings, so two of
        // them swapped would still compile and restore the wrong preset.
        return {list.currentName, list.currentExtension, list.currentPresetFolder,
                list.currentPresetID};
    }
    // The list is looked up by its module: a list the editor made again
    // since is the one that shows the module's presets now.
    ModulePresetList* findList() const
    {
        // Each link of the chain from view manager to provider to list may be missing; the result
        // is then null, which end and give both check.
        AM_ViewMan* viewMan = getOwnerViewMan();
        AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
        return provider ? provider->findModulePresetList(moduleName.c_str()) : nullptr;
    }
    void give(const Current& current)
    {
        if (ModulePresetList* list = findList())
            list->restoreCurrentPreset(current.name, current.extension, current.folder, current.id);
    }

    std::string moduleName;
    // Must stay declared ahead of after: members are initialised in declaration order, and the
    // constructor copies after from before.
    Current before;
    Current after;
};

} // namespace

void AM_View_PresetLibraryLink::recordModulePresetUndo(ModulePresetList& list)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    // Joins a step that is already pending and never opens one. A module load that wants this
    // record therefore has to have its step begun first, for instance by recordPresetUndo.
    if (viewMan && viewMan->getPendingUndo())
        viewMan->beginUndo(new ModuleCurrentPresetUndo(viewMan, list));
}

void AM_View_PresetLibraryLink::setStateChanged()
{
    if (AM_ViewMan* viewMan = provider.getViewMan())
        viewMan->requestRefresh();
}

void AM_View_PresetLibraryLink::presetNameChanged()
{
    // Only the list of the library module is announced; when there is none, no message goes out.
    // The pointer sent is the list's own string, so a receiver that wants the name beyond the
    // message has to copy it.
    ModulePresetList* presets = findPresetList(ModulePresetList::kLibraryModule);
    if (presets)
        sendMessage(AM_LibraryMessage::kCurrentPresetName, 0, presets->currentName.c_str());
}

void AM_View_PresetLibraryLink::setPresetLibraryReady()
{
    if (AM_ViewMan* viewMan = provider.getViewMan())
        viewMan->setImageLoaderEnabled(true);
}

ModulePresetList* AM_View_PresetLibraryLink::findPresetList(const std::string& moduleName)
{
    return provider.findModulePresetList(moduleName.c_str());
}

std::optional<boost::filesystem::path> AM_View_PresetLibraryLink::getPath(int32_t number)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    // A number without a path and a path that is empty are both answered with nullopt, so callers
    // never get an empty path to build file names on.
    const std::string* path = viewMan ? viewMan->getScriptPath(number) : nullptr;
    if (!path || path->empty())
        return std::nullopt;
    return boost::filesystem::path(*path);
}

AM_Graphic* AM_View_PresetLibraryLink::findGraphic(const char* name)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    return viewMan ? viewMan->findGraphic(name) : nullptr;
}

// ------------------------------------------------------- the engine's face

AM_LibraryProduct AM_View_PresetLibraryLink::getProductDescriptor()
{
    ProcessDescription descriptor;
    provider.getProductInfo(descriptor);
    AM_LibraryProduct product;
    product.makerName = descriptor.makerName;
    product.productName = descriptor.productName;
    // Both name and pluginName are filled from the descriptor's name; productName is a separate
    // text.
    product.name = descriptor.name;
    product.pluginName = descriptor.name;
    product.instrument = descriptor.isInstrument != 0;
    return product;
}

std::optional<AM_PresetLibraryEngine::ParameterID>
AM_View_PresetLibraryLink::findParameter(const char* moduleName, const char* parameterName)
{
    // The ID answered here is what the parameter methods below take; they cast it to int32_t and
    // use it as the provider's index. An unknown name gives nullopt, not an ID that could be
    // mistaken for a real one.
    const ParamInfo* info = provider.findParameter(moduleName, parameterName);
    return info ? std::optional<ParameterID>(info->ParamID) : std::nullopt;
}

// Only data block parameters hold text, and for these maxValue is the block's size in bytes. Any
// other parameter, or a block of less than one byte, reads as an empty text.
std::string AM_View_PresetLibraryLink::getParameterText(ParameterID parameter)
{
    const auto index = static_cast<int32_t>(parameter);
    const ParamInfo* info = provider.getParamInfo(index, false);
    const auto* text = static_cast<const char*>(provider.getValuePointer(index));
    if (!info || !info->isDataBlock() || !text || info->maxValue < 1.0f)
        return {};
    // A text that fills its block has no closing zero, so the search stops at the block's end. In
    // a block of 32 bytes, "Pad" followed by a zero gives 3 characters, and 32 characters without
    // a zero give all 32.
    return std::string(text, strnlen(text, static_cast<size_t>(info->maxValue)));
}

void AM_View_PresetLibraryLink::setParameterText(ParameterID parameter, std::string_view text)
{
    // A string_view need not end in a zero byte; the copy supplies the one c_str promises.
    const std::string copy(text);
    provider.setParameterText(provider.getParamInfo(static_cast<int32_t>(parameter), false),
                              copy.c_str());
}

float AM_View_PresetLibraryLink::getParameterValue(ParameterID parameter)
{
    return provider.getParameterValue(static_cast<int32_t>(parameter), false);
}

void AM_View_PresetLibraryLink::setParameterValue(ParameterID parameter, float value)
{
    // view_setParameter takes the address of the value: a single float here, the whole block in
    // setParameterData.
    provider.view_setParameter(static_cast<int32_t>(parameter), &value);
}

void AM_View_PresetLibraryLink::setParameterData(ParameterID parameter, const void* data,
                                                 size_t bytes)
{
    const auto index = static_cast<int32_t>(parameter);
    const ParamInfo* info = provider.getParamInfo(index, false);
    if (!info || !info->isDataBlock() || !data || info->maxValue < 1.0f)
        return;
    // The engine reads the descriptor's whole block.
    std::vector<uint8_t> block(static_cast<size_t>(info->maxValue), 0);
    // Shorter data leaves the rest of the block zero, longer data is cut. With a maxValue of 64,
    // 10 bytes are followed by 54 zeros, and of 100 bytes the first 64 are used.
    std::memcpy(block.data(), data, std::min(bytes, block.size()));
    provider.view_setParameter(index, block.data());
}

bool AM_View_PresetLibraryLink::setStateInfo(const char* data, size_t bytes,
                                             const std::string& name)
{
    // Cleared first, so that stateRefusal speaks of this load and not of an earlier one. An empty
    // refusal is also what counts as success at the end, so each way to fail has to leave a text
    // here.
    refusal.clear();
    if (!data || bytes == 0)
        refusal = "it is empty";
    else if (bytes > static_cast<size_t>(INT32_MAX))
        refusal = "it is too large";
    else
    {
        // Has to be read before the load. The view manager gets the counts from both sides of it
        // and can so tell the link's own loads from others: 4 before and 5 after mark one load as
        // the library's. The counts are passed on after a refusal too.
        const uint32_t loadsBefore = provider.getStateLoadCount();
        refusal = provider.loadPresetFileState(data, static_cast<int32_t>(bytes), name.c_str());
        // The library records its own undo step for the load.
        if (AM_ViewMan* viewMan = provider.getViewMan())
            viewMan->noteOwnStateLoad(loadsBefore, provider.getStateLoadCount());
    }
    return refusal.empty();
}

std::string AM_View_PresetLibraryLink::getStateInfo(const std::string& moduleName)
{
    const std::vector<uint8_t> state = provider.getStateInfo(moduleName.c_str());
    // Built from the range, not from a C string, so that zero bytes inside the state do not cut it
    // short.
    return std::string(state.begin(), state.end());
}

std::string AM_View_PresetLibraryLink::getHostPresetData(const boost::filesystem::path& target)
{
    const std::vector<uint8_t> chunk = provider.getFxpChunk();
    // Copied into a string because setProgramFileName changes the image in place. The stem drops
    // only the last extension: "Warm Pad.fxp" gives "Warm Pad", and "Pad.v2.fxp" gives "Pad.v2".
    std::string image(chunk.begin(), chunk.end());
    // The provider names the current preset; a copy saved beside it (a
    // batch conversion) is named after its own file.
    setProgramFileName(image, target.stem().string());
    return image;
}

std::string AM_View_PresetLibraryLink::getRackPatch()
{
    const std::vector<uint8_t> patch = provider.createRackPatchXml();
    return std::string(patch.begin(), patch.end());
}

int32_t AM_View_PresetLibraryLink::getPresetFormat()
{
    return provider.getPresetFormat();
}

std::string AM_View_PresetLibraryLink::getPresetExtension()
{
    return provider.getPresetExtension();
}

std::optional<int32_t> AM_View_PresetLibraryLink::findModuleByName(const std::string& moduleName)
{
    // The optional keeps a module with index 0 apart from a module that was not found.
    const AM_ModuleInfo* module = provider.findModule(moduleName.c_str());
    return module ? std::optional<int32_t>(module->moduleIndex) : std::nullopt;
}

void AM_View_PresetLibraryLink::refreshModuleControls(int32_t moduleNumber)
{
    provider.refreshControls(moduleNumber);
}

void AM_View_PresetLibraryLink::sendInterComMessage(const char* addressee, const char* subject,
                                                    const char* body)
{
    provider.sendInterComMessage(addressee, subject, body);
}

// ------------------------------------------------------ preference store

bool AM_View_PresetLibraryLink::setPreference(const char* section, const char* key,
                                              const char* value, int32_t id, int32_t kind,
                                              bool save)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    if (!viewMan)
        return false;
    // A save is the user's switch of the preset browser: one that cannot be
    // saved keeps its old setting, and the user is told, as for the
    // editor's other settings.
    return save ? viewMan->setUserPreference(section, key, value, id, kind)
                : viewMan->setPreference(section, key, value, id, kind, false);
}

const char* AM_View_PresetLibraryLink::getPreference(const char* section, const char* key,
                                                     int32_t id)
{
    AM_ViewMan* viewMan = provider.getViewMan();
    return viewMan ? viewMan->getPreference(section, key, id) : nullptr;
}

void AM_View_PresetLibraryLink::setAuthor(const char* text)
{
    if (AM_ViewMan* viewMan = provider.getViewMan())
        viewMan->setAuthor(text);
}

AM_PreferencesView* AM_View_PresetLibraryLink::getPreferencesView()
{
    AM_ViewMan* viewMan = provider.getViewMan();
    return viewMan ? viewMan->getPreferencesView() : nullptr;
}

// ------------------------------------------------------------ the target

AM_View_PresetList::AM_View_PresetList(std::unique_ptr<ModulePresetList> madeList)
    : list(std::move(madeList))
{
}

// Defined here because the header only declares ModulePresetList, and the unique_ptr needs the
// complete type to delete the list.
AM_View_PresetList::~AM_View_PresetList() = default;

bool AM_View_PresetList::savePreset(const char* presetName)
{
    return list->savePreset(presetName ? presetName : "", false, false, nullptr);
}

void AM_View_PresetList::checkExternalDatabaseChanges()
{
    list->checkExternalDatabaseChanges();
}

std::vector<AM_PresetListTarget::PresetEntry> AM_View_PresetList::getCurrentFolderPresets()
{
    // Null when the list has no current item; then no entry is ticked.
    const PresetListItem* current = list->findCurrentItem().first;
    std::vector<PresetEntry> entries;
    // The tick compares addresses, so the loop has to run over the list's own items by reference.
    // A copied item would never equal the current one.
    for (const PresetListItem& item : list->getItems())
        entries.push_back({item.entry().name, item.getFullPath().string(), &item == current});
    return entries;
}

bool AM_View_PresetList::loadPresetAtPath(const std::string& path)
{
    // Loads only a preset the list can find by its full path, and answers false for any other.
    // loadPresetFile hands its path on without such a lookup.
    PresetListItem* item = list->findItemByFullPath(boost::filesystem::path(path));
    return item && list->loadPreset(*item);
}

bool AM_View_PresetList::loadPresetFile(const std::string& path)
{
    return list->loadPresetFile(boost::filesystem::path(path));
}

namespace
{

// No folder gives an empty path, which restoreFolders reads back as "nothing to restore".
std::string treePathOf(const PresetFolder* folder)
{
    return folder ? folder->getTreePath() : std::string();
}

std::string directoryOf(const PresetFolder* folder)
{
    // The cast yields null both for no folder and for a folder of another kind, so both give an
    // empty text.
    const auto* files = dynamic_cast<const PresetFileFolder*>(folder);
    return files ? files->getDirectory().string() : std::string();
}

} // namespace

std::string AM_View_PresetList::getCurrentFolderPath()
{
    return directoryOf(list->getCurrentFolder());
}

std::string AM_View_PresetList::getSelectedFileFolderPath()
{
    // getSelectedFolder answers none for a file folder whose directory is
    // gone.
    return directoryOf(list->getSelectedFolder());
}

// The zero is added as a char; the literal "\0" would count as an empty string and add nothing.
// Paths "A" and "B" give three bytes with the zero at position 1. Callers must keep the whole
// std::string, since a trip through c_str would lose the current folder.
std::string AM_View_PresetList::noteFolders()
{
    // A zero byte, which no folder name holds, parts the two.
    return treePathOf(list->getSelectedFolder()) + '\0' + treePathOf(list->getCurrentFolder());
}

std::string AM_View_PresetList::restoreFolders(const std::string& noted)
{
    PresetRootFolder* root = list->getRoot();
    const size_t split = noted.find('\0');
    // A note without the zero byte, the empty string included, did not come from noteFolders;
    // nothing is changed.
    if (!root || split == std::string::npos)
        return {};
    // An empty path means that no folder was noted, so it is answered with null before the tree is
    // searched.
    const auto folderAt = [root](const std::string& treePath) -> PresetFolder*
    { return treePath.empty() ? nullptr : root->findChildByPath(treePath, false); };
    // The two halves are restored independently: a folder that is no longer found is skipped and
    // the list keeps what it has there.
    if (PresetFolder* selected = folderAt(noted.substr(0, split)))
        list->selectFolder(selected, true);
    if (PresetFolder* current = folderAt(noted.substr(split + 1)))
    {
        // Set before it is sent, so that the engine is told the restored folder and not the
        // previous one.
        list->setCurrentFolder(current);
        list->sendCurrentFolderToAudioMan();
    }
    // Answers the folder selected now, which is not the noted one if that could not be found.
    return treePathOf(list->getSelectedFolder());
}

void AM_View_PresetList::clearMultiSelection()
{
    // The marks go first, so that views reading the list on the message find them cleared.
    list->clearMarks();
    list->getViewMan().sendMessage(AM_LibraryMessage::kMarksChanged, 0, list.get());
}

namespace
{

// The dragged files as the library's own drag item.
AM_Clipboard::Item presetFilesItem(const std::vector<std::string>& paths)
{
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.type = AM_Clipboard::Type::LibraryPresets;
    AM_Clipboard::Paths files;
    for (const std::string& path : paths)
        files.emplace_back(path);
    item.content = files;
    return item;
}

} // namespace

bool AM_View_PresetList::checkPresetDrop(const std::vector<std::string>& paths)
{
    // The leading :: calls the library's function; inside the class the plain name would find this
    // method. An empty drag is turned down before an item is made for it.
    return !paths.empty() && ::checkPresetDrop(*list, presetFilesItem(paths));
}

std::vector<std::string>
AM_View_PresetList::copyToSelectedFolder(const std::vector<std::string>& paths)
{
    // Only a file folder can take files. With none selected, or a folder of another kind, the
    // result is empty and nothing is copied.
    auto* target = dynamic_cast<PresetFileFolder*>(list->getSelectedFolder());
    if (!target || paths.empty())
        return {};
    std::vector<boost::filesystem::path> sources(paths.begin(), paths.end());
    std::vector<boost::filesystem::path> resulting;
    // The paths answered are those the copy engine reports, not names worked out from the sources.
    // An empty result also stands for a copy that answered false.
    if (!list->copyItemsTo(sources, *target, &resulting))
        return {};
    std::vector<std::string> copied;
    copied.reserve(resulting.size());
    for (const boost::filesystem::path& path : resulting)
        copied.push_back(path.string());
    return copied;
}

void AM_View_PresetList::toggleShowJunk()
{
    // The switch's own listener shows the selected folder again. A switch
    // that could not be saved keeps its setting: the folder is shown again
    // all the same, so that the views showing the switch (a pressed button)
    // show the setting it kept.
    PreferencesSyncedValue<bool>& junk = list->browserPreferences()[ModulePresetList::kShowJunk];
    if (!junk.setValue(!junk.getValue()))
        list->reselectFolder(true);
}

void AM_View_PresetList::toggleShowEmptyFolders()
{
    PreferencesSyncedValue<bool>& empty =
        list->browserPreferences()[ModulePresetList::kShowEmptyFolders];
    // The result is not checked, since the folder is selected again either way; toggleShowJunk
    // does so only after a failed store. The broadcast comes last because this switch affects
    // which folders are shown, not just the presets in one.
    empty.setValue(!empty.getValue());
    list->reselectFolder(true);
    list->broadcastFoldersChanged();
}

void AM_View_PresetList::toggleTagInspector()
{
    list->toggleTagInspector();
}
