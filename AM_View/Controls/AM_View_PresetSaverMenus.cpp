// The preset saver's presses and menus: opening the browser on the module,
// the module menu (copy, paste, save, reveal, the module's presets), the
// patch saver's format menu and tag pane, saving through the "Save Preset"
// dialog, and the edit menu's "Attach Pane".
#include "AM_View/Controls/AM_View_PresetSaver.h"

#include "AM_Files/AM_FindDirectory.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presetdb/AM_PresetRecords.h"
#include "presets/library/AM_ModuleNames.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "presets/library/PresetFolder.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace fs = boost::filesystem;

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kContextClick = 2;
constexpr uint32_t kControlHeld = 4;
constexpr uint32_t kAlt = 8;
constexpr int32_t kCommandLow = AM_EditMenuCmd_ControlSpecific;
constexpr int32_t kPaneMenuBegin = 0x7fffffff;

int32_t command(int32_t code)
{
    return AM_menuCommand(code, kCommandLow);
}

std::string longNameOf(const ParamInfo* parameter)
{
    return parameter ? std::string(parameter->longName,
                                   strnlen(parameter->longName, sizeof parameter->longName))
                     : std::string();
}

// The file of the first of the items named name that is still on the
// disk; none when there is no such file.
std::optional<fs::path> namedFileIn(const PresetListItems& items, const std::string& name)
{
    // The saver's name may be in the other Unicode form than the file's: a
    // name from the module browser or a drop comes decomposed.
    const std::string other = AM_Presets::otherUnicodeForm(name);
    for (const PresetListItem& item : items)
    {
        const std::string& listed = item.entry().name;
        boost::system::error_code error;
        if ((listed == name || (!other.empty() && listed == other)) &&
            fs::exists(item.getFullPath(), error))
            return item.getFullPath();
    }
    return std::nullopt;
}

// The same in the folder itself and then in its folders, in the order the
// tuning menu shows them. A folder removed from the disk is passed over
// rather than reported, as the menu passes it over.
std::optional<fs::path> findNamedFile(PresetFolder& folder, const std::string& name)
{
    if (const auto* files = dynamic_cast<const PresetFileFolder*>(&folder))
        if (!files->directoryExists())
            return std::nullopt;
    if (std::optional<fs::path> found = namedFileIn(folder.listPresets(), name))
        return found;
    for (PresetFolder* child : folder.getChildren())
        if (std::optional<fs::path> found = findNamedFile(*child, name))
            return found;
    return std::nullopt;
}

} // namespace

// ------------------------------------------------------------------ presses

bool AM_View_PresetSaver::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if (!getParamInfo(0))
    {
        if ((modifiers & kContextClick) != 0 && showFormatMenu(point))
            return false;
        pressPatchSaver(modifiers);
        return false;
    }
    const std::string name =
        getSaverMode() == kModeTuning ? moduleName : longNameOf(getParamInfo(0));
    if ((modifiers & kContextClick) == 0 && openBrowserOption != 0 && findNamed(kFolderTreeName))
    {
        openBrowser(name);
        return false;
    }
    showModuleMenu(point);
    return false;
}

void AM_View_PresetSaver::openBrowser(const std::string& name)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // The module's folder is read again, as the menu reads it: a preset
    // saved since from another module of its kind, or by another program,
    // is listed.
    if (ModulePresetList* list = findList())
        list->reselectFolder(true);
    if (auto* tree = dynamic_cast<AM_View_PresetManager*>(findNamed(kFolderTreeName)))
    {
        tree->setModuleName(name);
        tree->connectToList();
        tree->invalidate();
    }
    bool sameSaver = false;
    if (auto* list = dynamic_cast<AM_View_PresetSelector*>(findNamed(kPresetListName)))
    {
        sameSaver = list->getLinkedSaver() == this;
        list->linkSaver(this, name);
        if (provider && !list->getList())
            list->attachList();
        list->invalidate();
    }
    if (AM_ViewControl* label = findNamed(kTypeLabelName))
        label->setText(moduleName.c_str());
    if (!clientPane)
        return;
    if (!clientPane->isVisible(false))
        clientPane->showForLayer(true, kAllLayers, false);
    else if (sameSaver)
        clientPane->showForLayer(false, kAllLayers, false);
}

void AM_View_PresetSaver::pressPatchSaver(uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    ModulePresetList* list = findList();
    if (!viewMan || !list)
        return;
    // An editor opened after the format was chosen saves in that format
    // too, the one its menu ticks.
    formatParameter();
    if ((modifiers & kAlt) != 0)
    {
        // A save that asks about the file first steps once it is answered.
        const int32_t direction = (modifiers & kControlHeld) != 0 ? -1
                                  : (modifiers & kShift) != 0     ? 1
                                                                  : 0;
        list->saveCurrentPresetAndStep(list->hasReadyDatabase(), direction);
        return;
    }
    if (!list->hasReadyDatabase())
        return;
    const std::string path = list->makeSavePath(list->saveNameOfCurrent());
    viewMan->showSavePresetDialog(ModulePresetList::kLibraryModule, path.c_str(),
                                  static_cast<uint32_t>(list->saveNameLength()));
}

// -------------------------------------------------------------------- menus

void AM_View_PresetSaver::showModuleMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    if (canCopyPaste != 0)
    {
        viewMan->addMenuItem(0, command(kCopy), "Copy", this, 0, 0);
        viewMan->addMenuItem(0, command(kPaste), "Paste", this,
                             canPaste() ? 0u : AM_Menu::Flag::kDisabled, 0);
    }
    if (getSaverMode() != kModeTuning && canSave != 0)
    {
        const std::string text = "Save " + longNameOf(getParamInfo(0)) + " Settings";
        viewMan->addMenuItem(0, command(kSaveSettings), text.c_str(), this,
                             AM_MenuEntry::kOwnedText, 0);
    }
    if (!moduleName.empty())
        viewMan->addMenuItem(0, command(kShowInExplorer), "Show in Explorer", this, 0, 0);
    menuPresets.clear();
    if (ModulePresetList* list = findList())
    {
        // A tuning saver lists the files of the tuning folder itself and
        // those of its folders in submenus: no browser opens on the tunings.
        // The folders are read again first, so that the ones put there since
        // the editor opened (copied in, or installed with a soundset) are
        // offered too.
        if (getSaverMode() == kModeTuning)
            list->broadcastFoldersChanged();
        PresetFolder* tunings = getSaverMode() == kModeTuning ? tuningFolder(*list) : nullptr;
        if (tunings)
            list->selectFolder(tunings, false);
        else
            list->reselectFolder(false);
        const PresetListItems& items = list->getItems();
        if (!items.empty() || (tunings && holdsTunings(*tunings, false)))
            viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        addMenuPresets(0, items);
        if (tunings)
            addTuningFolders(*tunings);
    }
    if (getParamInfo(2))
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        collectPortParams(0);
    }
    viewMan->showMenu(this, 0);
}

void AM_View_PresetSaver::addMenuPresets(int32_t menu, const PresetListItems& items)
{
    AM_ViewMan* viewMan = getViewMan();
    for (const PresetListItem& item : items)
    {
        const std::string& text =
            item.getDisplayName().empty() ? item.entry().name : item.getDisplayName();
        viewMan->addMenuItem(menu, command(kLoadPreset), text.c_str(), this,
                             AM_MenuEntry::kOwnedText, menuPresets.size());
        menuPresets.push_back({item.getFullPath(), item.entry().name});
    }
}

PresetFolder* AM_View_PresetSaver::tuningFolder(ModulePresetList& list)
{
    PresetFolder* root = list.getRoot();
    return root ? root->findChildByName(ModulePresetList::kLocalFolder, false) : nullptr;
}

bool AM_View_PresetSaver::holdsTunings(PresetFolder& folder, bool itself)
{
    // A folder removed since the list read the tree is passed over, as the
    // list passes over a selected folder that is gone, rather than reported
    // each time the menu opens.
    if (const auto* files = dynamic_cast<const PresetFileFolder*>(&folder))
        if (!files->directoryExists())
            return false;
    if (itself && folder.hasPresets())
        return true;
    const std::vector<PresetFolder*> children = folder.getChildren();
    return std::any_of(children.begin(), children.end(),
                       [](PresetFolder* child) { return holdsTunings(*child, true); });
}

// The tree is as deep as the list reads it (it stops at its depth limit and
// at links back into itself).
void AM_View_PresetSaver::addTuningFolders(PresetFolder& folder, int32_t menu)
{
    AM_ViewMan* viewMan = getViewMan();
    for (PresetFolder* child : folder.getChildren())
    {
        if (!holdsTunings(*child, true))
            continue;
        const int32_t sub = viewMan->addSubMenu(menu, child->getNameRef().c_str(), this, true);
        addMenuPresets(sub, child->listPresets());
        addTuningFolders(*child, sub);
    }
}

const ParamInfo* AM_View_PresetSaver::formatParameter()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return nullptr;
    if (!getParamInfo(1))
        if (ParamInfo* format = provider->findParameter("PCore", "PForm"))
            connectParameterPort(1, format);
    return getParamInfo(1);
}

bool AM_View_PresetSaver::showFormatMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* format = formatParameter();
    if (!provider || !format)
        return false;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    int32_t k = 0;
    const auto low = static_cast<int32_t>(format->minValue);
    const auto high = static_cast<int32_t>(format->maxValue);
    for (int32_t v = low; v <= high; ++v)
    {
        char text[64] = {};
        const auto value = static_cast<float>(v);
        provider->getValueString(static_cast<int32_t>(format->ParamID), &value, text, sizeof text);
        if ((std::strcmp(text, "nksf") == 0 || std::strcmp(text, "nksfx") == 0) &&
            !provider->canSaveNKS())
            continue;
        // The entry carries its value: skipped entries do not shift the
        // formats that follow them.
        const uint32_t ticked = v == provider->getPresetFormat() ? AM_Menu::Flag::kChecked : 0u;
        viewMan->addMenuItem(0, command(kFirstFormat + k), text, this,
                             AM_Menu::Flag::kCheckable | ticked | AM_MenuEntry::kOwnedText,
                             static_cast<uint64_t>(v - low));
        ++k;
    }
    if (AM_ViewControl* pane = findNamed(kTagPaneName))
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        if (pane->isVisible(false))
            viewMan->addMenuItem(0, command(kCloseTags), "Close Tags", this, 0, 0);
        else
        {
            ModulePresetList* list = findList();
            const bool ready = list && list->hasReadyDatabase();
            viewMan->addMenuItem(0, command(kTagPatch), "Tag this Patch", this,
                                 ready ? 0u : AM_Menu::Flag::kDisabled, 0);
        }
    }
    viewMan->showMenu(this, 0);
    return true;
}

bool AM_View_PresetSaver::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    if (open)
    {
        viewMan->beginMenu(this, point, kPaneMenuBegin);
        viewMan->addMenuItem(0, 0, getName(), this, 0, 0);
    }
    AM_ViewControl::buildContextMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", this, false);
    viewMan->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kContainerEntries,
                         static_cast<uint32_t>(panes), clientPane);
    return open ? viewMan->showMenu(this, kPaneMenuBegin) : true;
}

// ------------------------------------------------------------------ commands

bool AM_View_PresetSaver::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                            int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entryIndex == 0 || !entry)
        return true;
    const int32_t low = entry->command & 0xFFFF;
    const int32_t code = (entry->command >> 16) & 0xFFFF;
    if (menuContext == kPaneMenuBegin && low == kPaneCommand)
    {
        AM_STD::log("adding clientPane to %s", getName());
        // The entry's data names a pane of this editor's tree: it is looked
        // up there rather than trusted as an address.
        AM_ViewMan* viewMan = getViewMan();
        AM_ViewControl* found = nullptr;
        if (AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr)
            forEachViewControl(root,
                               [&](AM_ViewControl* c)
                               {
                                   if (reinterpret_cast<uintptr_t>(c) == entry->data)
                                       found = c;
                               });
        AM_View_EditMenu::changeSavedField(*this, "Attach Pane", clientPane,
                                           [this, found] { clientPane = found; });
        AM_STD::log("done adding clientPane to %s", getName());
        invalidate();
        return true;
    }
    if (low == AM_ControlMenuCmd::kLock && menuContext == AM_MenuType_ControlMenu)
    {
        // A tuning saver's TuningMode follows the table's lock in the step
        // the ports' locks make, so that undo and redo give both back.
        AM_ViewMan* viewMan = getViewMan();
        AM_ViewControl_LockUndo* record = nullptr;
        if (viewMan && !viewMan->getPendingUndo() && getSaverMode() == kModeTuning && tuningMode)
        {
            const bool locking = (entry->flags & AM_Menu::Flag::kChecked) == 0;
            record = new AM_ViewControl_LockUndo(this, locking ? "Lock" : "Unlock");
            record->add(tuningMode);
            viewMan->beginUndo(record);
        }
        const bool handled =
            AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
        followTuningLock();
        if (record)
            viewMan->endUndo();
        return handled;
    }
    if (low != kCommandLow || menuContext == AM_MenuType_EditMenu)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    if (code >= kFirstFormat)
    {
        chooseFormat(code - kFirstFormat, entry->data);
        return true;
    }
    switch (code)
    {
        case kSaveSettings:
            saveModuleSettings();
            return true;
        case kShowInExplorer:
            showInExplorer();
            return true;
        case kLoadPreset:
            loadListedPreset(entry->data);
            return true;
        case kCopy:
            copy();
            return true;
        case kPaste:
            paste();
            return true;
        case kTagPatch:
        case kCloseTags:
            showTagPane(code == kTagPatch);
            return true;
        default:
            return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    }
}

void AM_View_PresetSaver::followTuningLock()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* table = getParamInfo(2);
    if (getSaverMode() != kModeTuning || !provider || !tuningMode || !table)
        return;
    provider->lockParameter(tuningMode, (table->flags & AM_ParamFlag::kLocked) != 0);
}

AM_UndoObject* AM_View_PresetSaver::beginLoadUndo(AM_ViewMan& viewMan)
{
    auto* record = new AM_ViewControl_StateUndo(&viewMan, nullptr, this);
    viewMan.beginUndo(record);
    const ParamInfo* table = tuningTable();
    if (!table)
        return record;
    for (const ParamInfo* parameter : {table, static_cast<const ParamInfo*>(getParamInfo(0))})
        if (parameter)
            viewMan.beginUndo(
                new AM_ViewControl_ParameterUndo(&viewMan, "tuning", parameter, this));
    return record;
}

const ParamInfo* AM_View_PresetSaver::tuningTable()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    ModulePresetList* list = findList();
    if (getSaverMode() != kModeTuning || !provider || !list || !list->tuneParameterID)
        return nullptr;
    return provider->getParamInfo(static_cast<int32_t>(*list->tuneParameterID), false);
}

void AM_View_PresetSaver::chooseFormat(int32_t k, uint64_t offset)
{
    AM_STD::log("menuCommand_FirstFormat -> %d", k);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* format = getParamInfo(1);
    if (!provider)
        return;
    const float minimum = format ? format->minValue : 0.0f;
    const float maximum = format ? format->maxValue : minimum;
    // The value the entry was made for, bounded by the parameter.
    const float value = std::clamp(minimum + static_cast<float>(offset), minimum, maximum);
    if (format)
    {
        changeParameterValue(1, &value);
        AM_STD::log("menuCommand_FirstFormat ParameterValueSet -> %f", static_cast<double>(value));
    }
    provider->setPresetFormat(static_cast<int32_t>(value));
}

void AM_View_PresetSaver::showTagPane(bool show)
{
    if (AM_ViewControl* pane = findNamed(kTagPaneName))
        pane->showForLayer(show, kAllLayers, false);
}

void AM_View_PresetSaver::saveModuleSettings()
{
    AM_ViewMan* viewMan = getViewMan();
    const ParamInfo* parameter = getParamInfo(0);
    ModulePresetList* list = findList();
    if (!viewMan || !parameter || !list)
        return;
    const std::string path = list->makeSavePath(portName());
    list->nameParameterID = parameter->ParamID;
    viewMan->showSavePresetDialog(longNameOf(parameter).c_str(), path.c_str(),
                                  static_cast<uint32_t>(std::max(parameter->maxValue, 0.0f)));
}

void AM_View_PresetSaver::showInExplorer()
{
    if (moduleName.empty())
        return;
    ModulePresetList* list = findList();
    // A tuning chosen from a folder's submenu lies below the tuning folder,
    // where the list's items do not reach: the folder's whole tree is
    // looked through.
    PresetFolder* tunings = list && getSaverMode() == kModeTuning ? tuningFolder(*list) : nullptr;
    std::optional<fs::path> file;
    if (list && !presetName.empty())
        file = tunings ? findNamedFile(*tunings, presetName)
                       : namedFileIn(list->getItems(), presetName);
    if (file)
    {
        AM_View_PresetSelector::reveal(*file);
        return;
    }
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    const ProcessDescription& product = viewMan->getProductDescriptor();
    try
    {
        const std::optional<fs::path> folder = SFindModuleDirectory(
            1, product.makerName, product.productName, product.name, getModuleLongName(moduleName));
        boost::system::error_code error;
        if (folder && fs::is_directory(*folder, error))
            AM_View_PresetSelector::reveal(*folder);
    }
    catch (const std::exception& e)
    {
        AM_STD::log("Error: %s", e.what());
    }
}

void AM_View_PresetSaver::loadListedPreset(uint64_t index)
{
    AM_ViewMan* viewMan = getViewMan();
    ModulePresetList* list = findList();
    if (!viewMan || !list || index >= menuPresets.size())
        return;
    // The entry names the file the menu listed: the list may have been
    // listed again while the menu was open, so the item is found by it. A
    // tuning of a submenu lies in a folder the list does not show: its file
    // is loaded as a dropped one is (a file gone since is reported there).
    const MenuPreset chosen = menuPresets[static_cast<size_t>(index)];
    PresetListItem* item = list->findItemByFullPath(chosen.path);
    if (!item && getSaverMode() != kModeTuning)
    {
        list->reportMissingFile(chosen.path, true);
        return;
    }
    const std::string name = item ? item->entry().name : chosen.name;
    AM_UndoObject* record = beginLoadUndo(*viewMan);
    // A preset that did not load (the list said why) leaves the sound as it
    // was: the name stays that of the sound, and no step is recorded. The
    // name is set before the record closes: the list records the load too,
    // and each record of the group gives back the state it took at its
    // close, so a name set later would be lost again on redo while the
    // preset's values came back.
    if (!(item ? list->loadPreset(*item) : list->loadPresetFile(chosen.path)))
    {
        viewMan->dropPendingUndo(record);
        viewMan->endUndo();
        return;
    }
    setPresetNameValue(name);
    viewMan->endUndo();
}
