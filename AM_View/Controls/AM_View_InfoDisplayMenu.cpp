// The info display's click menu and its commands, its skin-editor menu,
// resetting the plug-in to its initial state, and preset files dropped on
// it.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_InfoDisplay.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_InterComSubjects.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <boost/filesystem/path.hpp>

namespace
{

// A menu choice comes back as one number holding a value and a code. Several kinds of entry share
// the control-specific code, so their values are kept apart by range: 200 to 208 pick a channel
// layout, 300 to 302 a surround output, and 400 is init. New layouts or outputs must stay inside
// the ranges handleMenuCommand tests, below 210 and below 310.
constexpr uint32_t kContextClick = 2;
constexpr int32_t kPresetValue = 2;
constexpr int32_t kChannelValue = 200;
constexpr int32_t kSurroundValue = 300;
constexpr int32_t kInitValue = 400;
constexpr int32_t kModeCommand = 23;
constexpr int32_t kParameterCommand = 25;
constexpr int32_t kChannelMenuValue = 100;
// The position in this list is the value written to ChLay: "stereo 5+6" is entry 4, travels as 204
// and is stored as 4. Reordering the names changes what they select, and the loop in
// addChannelEntries counts to a fixed 9.
const char* const kChannelLayouts[] = {"auto/surround", "multichannel",    "stereo 1+2",
                                       "stereo 3+4",    "stereo 5+6",      "stereo 7+8",
                                       "mono",          "stereo-surround", "mono-surround"};
const char* const kSurroundOutputs[] = {"all channels", "no lfe", "dry c + lfe"};

// handleMenuCommand takes the number apart again, the code from the low 16 bits and the value from
// the high 16 by an unsigned shift. Both must therefore lie in 0 to 65535, since a negative value
// could not come back as one.
int32_t command(int32_t value, int32_t code)
{
    return AM_menuCommand(value, code);
}

uint32_t ticked(bool on)
{
    return AM_View_EditMenu::checkable(on);
}

} // namespace

// ------------------------------------------------------------ click menu

void AM_View_InfoDisplay::addMidiEntries(bool context)
{
    // The manager is used untested here and in the other entry builders: mouseDown, which calls
    // them, has already returned if it is null.
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* root = viewMan->getRootPane();
    // With a descendant of this name in the tree the menu gets no MIDI entries at all.
    if (root && root->findDescendant("MidiLearnPane"))
        return;
    ParamInfo* mode = getParamInfo(kMidiModePort);
    ParamInfo* type = getParamInfo(kMidiTypePort);
    if (!context || !mode || !type)
    {
        AM_STD::log("( inModifiers & AM_ctrl && ports[ 1 ].ParamInfo != NULL && ports[ 2 "
                    "].ParamInfo != NULL ) false");
        return;
    }
    const int32_t menu = viewMan->addSubMenu(0, "MIDI Controllers", this, false);
    // One parameter to list. The port serves to read the current value; the parameter's address
    // becomes the data of each entry, by which handleMenuCommand finds the port again.
    struct Column
    {
        ParamInfo* parameter;
        int32_t port;
        const std::vector<std::string>* names;
    };
    for (const Column& column :
         {Column{mode, kMidiModePort, &midiModeNames}, Column{type, kMidiTypePort, &midiTypeNames}})
    {
        const auto minimum = static_cast<int32_t>(column.parameter->minValue);
        const auto current = static_cast<int32_t>(getValue(column.port));
        for (size_t k = 0; k < column.names->size(); ++k)
        {
            // The names count up from the parameter's minimum, and the entry carries the resulting
            // value itself: with a minimum of 1 the third name sends 3. The mode entries differ,
            // as they carry the index.
            const int32_t v = minimum + static_cast<int32_t>(k);
            viewMan->addMenuItem(menu, command(v, kParameterCommand), (*column.names)[k].c_str(),
                                 this, ticked(v == current),
                                 reinterpret_cast<uintptr_t>(column.parameter));
        }
        viewMan->addMenuItem(menu, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    }
    if (ParamInfo* pages = getParamInfo(kPagesPort))
    {
        const auto on = static_cast<int32_t>(getValue(kPagesPort));
        // The entry carries the opposite of the current state, so choosing it toggles: while the
        // pages show (1) it is ticked and sends 0.
        viewMan->addMenuItem(menu, command(1 - on, kParameterCommand), "Show Midi pages", this,
                             ticked(on == 1), reinterpret_cast<uintptr_t>(pages));
    }
    AM_View_EditMenu::separator(*this);
}

void AM_View_InfoDisplay::addChannelEntries()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan->getViewInterface();
    const ParamInfo* layout = provider ? provider->findParameter("PCore", "ChLay") : nullptr;
    const ParamInfo* surround = provider ? provider->findParameter("PCore", "SurrO") : nullptr;
    // A missing parameter reads as -1, which matches no entry, so nothing is ticked. The provider
    // needs no test of its own, because p can be non-null only if there was a provider to find it.
    auto valueOf = [provider](const ParamInfo* p)
    {
        return p ? static_cast<int32_t>(
                       provider->getParameterValue(static_cast<int32_t>(p->ParamID), false))
                 : -1;
    };
    AM_View_EditMenu::separator(*this);
    const int32_t layoutValue = valueOf(layout);
    for (int32_t n = 0; n < 9; ++n)
        AM_View_EditMenu::item(*this, kChannelValue + n, kChannelLayouts[n],
                               ticked(n == layoutValue));
    // Without a surround parameter the menu ends with the layouts. The layouts themselves are
    // listed even when ChLay is missing, and choosing one then changes nothing.
    if (!surround)
        return;
    AM_View_EditMenu::separator(*this);
    const int32_t surroundValue = valueOf(surround);
    for (int32_t n = 0; n < 3; ++n)
        AM_View_EditMenu::item(*this, kSurroundValue + n, kSurroundOutputs[n],
                               ticked(n == surroundValue));
}

void AM_View_InfoDisplay::addModeEntries(bool anything)
{
    const ParamInfo* mode = getParamInfo(kModePort);
    if (!mode)
        return;
    if (anything)
        AM_View_EditMenu::separator(*this);
    // Must come before the loop, which reads modeNames and currentMode.
    refreshMode();
    const auto minimum = static_cast<int32_t>(mode->minValue);
    for (size_t k = 0; k < modeNames.size(); ++k)
    {
        const int32_t v = minimum + static_cast<int32_t>(k);
        // The command carries the index k, while the tick compares the value v. handleMenuCommand
        // adds the minimum again: with a minimum of 1 the third name sends 2 and sets 3. Adding
        // the minimum on one side alone would shift the modes.
        getViewMan()->addMenuItem(0, command(static_cast<int32_t>(k), kModeCommand),
                                  modeNames[k].c_str(), this, ticked(v == currentMode), 0);
    }
}

// Builds the menu in a fixed order: MIDI entries, then the presets of the current folder on a
// plain click, then init, then the channel and mode entries on a context click. In the skin
// editor's edit mode the press is left unhandled.
bool AM_View_InfoDisplay::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || (state & AM_ControlState::kEditMode) != 0)
        return false;
    const bool context = (modifiers & kContextClick) != 0;
    AM_PresetListTarget* list = presets();
    std::vector<AM_PresetListTarget::PresetEntry> listed;
    // The folder is not listed for a context click on a display with a mode port, since that menu
    // shows modes in place of presets.
    if (list && !(context && getParamInfo(kModePort)))
        listed = list->getCurrentFolderPresets();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    const bool channels = channelMenu != 0 && context;
    addMidiEntries(context);
    bool anything = false;
    if (!context && !listed.empty() && !channels)
    {
        // The entries refer to this list by index, so it is emptied just before it is refilled.
        // The paths have to outlive this call, as the choice is handled in handleMenuCommand.
        presetPaths.clear();
        for (const AM_PresetListTarget::PresetEntry& preset : listed)
        {
            // The size is read before the path is appended, so the entry's data is the index its
            // path is about to get: 0 for the first preset.
            viewMan->addMenuItem(
                0, command(kPresetValue, AM_EditMenuCmd_ControlSpecific), preset.name.c_str(), this,
                ticked(preset.current) | AM_MenuEntry::kOwnedText, presetPaths.size());
            presetPaths.push_back(preset.path);
        }
        anything = true;
    }
    if (anything)
        AM_View_EditMenu::separator(*this);
    AM_View_EditMenu::item(*this, kInitValue, "init", 0);
    if (channels)
        addChannelEntries();
    if (context)
        addModeEntries(true);
    return viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

// ---------------------------------------------------------- menu commands

bool AM_View_InfoDisplay::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                            int32_t entryIndex, const AM_MenuEntry* entry)
{
    // No entry was chosen, so the paths kept for the preset entries are dropped and the call
    // counts as handled.
    if (entryIndex == 0 || !entry)
    {
        presetPaths.clear();
        return true;
    }
    const int32_t code = entry->command & 0xFFFF;
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (menuContext == AM_MenuType_ControlMenu && provider)
    {
        // Writes one PCore parameter as a float. If the parameter does not exist nothing is
        // written, yet the callers below still report the command as handled.
        auto setCore = [provider](const char* name, int32_t v)
        {
            if (ParamInfo* p = provider->findParameter("PCore", name))
            {
                const auto f = static_cast<float>(v);
                provider->view_setParameter(static_cast<int32_t>(p->ParamID), &f);
            }
        };
        if (code == AM_EditMenuCmd_ControlSpecific && value == kPresetValue)
        {
            AM_PresetListTarget* list = presets();
            if (list && entry->data < presetPaths.size())
            {
                // A copy, so that the path stays valid even if presetPaths changes while the load
                // runs. The list is emptied after a successful load; an index past its end loads
                // nothing.
                const std::string path = presetPaths[entry->data];
                if (list->loadPresetAtPath(path))
                    presetPaths.clear();
            }
            return true;
        }
        if (code == AM_EditMenuCmd_ControlSpecific && value >= kChannelValue && value < 210)
            return setCore("ChLay", value - kChannelValue), true;
        if (code == AM_EditMenuCmd_ControlSpecific && value >= kSurroundValue && value < 310)
            return setCore("SurrO", value - kSurroundValue), true;
        if (code == AM_EditMenuCmd_ControlSpecific && value == kInitValue)
            return initPluginState(), true;
        if (code == kModeCommand && getParamInfo(kModePort))
        {
            const float v = static_cast<float>(value) + getParamInfo(kModePort)->minValue;
            changeParameterValue(kModePort, &v);
            // The counter is only shortened here, never lengthened: 50 becomes 10, while 4 stays
            // 4.
            if (modeRefresh > 10)
                modeRefresh = 10;
            return true;
        }
        if (code == kParameterCommand)
        {
            // The entry's data is compared as an address and not dereferenced, so an entry whose
            // parameter is no longer on one of these ports changes nothing. The loop relies on the
            // MIDI mode, MIDI type and pages ports having consecutive numbers.
            for (int32_t port = kMidiModePort; port <= kPagesPort; ++port)
                if (getParamInfo(port) &&
                    reinterpret_cast<uintptr_t>(getParamInfo(port)) == entry->data)
                {
                    const auto v = static_cast<float>(value);
                    changeParameterValue(port, &v);
                }
            return true;
        }
    }
    if (menuContext == AM_MenuType_EditMenu && code == AM_EditMenuCmd_ControlSpecific)
    {
        // Both are saved with the skin: each switch is one undo step.
        if (value <= kChannelMenuValue && viewMan)
            viewMan->beginUndo(
                value < kChannelMenuValue
                    ? new AM_ViewControl_FieldUndo(this, "info types", &infoTypes, sizeof infoTypes)
                    : new AM_ViewControl_FieldUndo(this, "channel menu", &channelMenu,
                                                   sizeof channelMenu));
        // Values below 100 are bit masks, so choosing an entry flips its bit: with infoTypes at 3,
        // "edit info" (2) leaves 1. The change has to lie between beginUndo and endUndo. Values
        // above 100 fall through to the base class.
        if (value < kChannelMenuValue)
            infoTypes ^= static_cast<uint32_t>(value);
        else if (value == kChannelMenuValue)
            channelMenu = channelMenu ? 0 : 1;
        if (value <= kChannelMenuValue)
        {
            if (viewMan)
                viewMan->endUndo();
            return true;
        }
    }
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

bool AM_View_InfoDisplay::buildContextMenu(const AM_Point& point, bool open)
{
    if (!AM_View_EditMenu::title(*this, point, open))
        return false;
    // Called with false so that the base class adds its font entries without opening the menu;
    // finish does that once the entries below are in.
    AM_FontControl::buildContextMenu(point, false);
    AM_View_EditMenu::separator(*this);
    // The values 1 and 2 are the very bits of infoTypes that handleMenuCommand flips, so a further
    // info type needs the next free bit, 4, and must stay below kChannelMenuValue.
    AM_View_EditMenu::item(*this, 1, "parameter info", ticked((infoTypes & 1) != 0));
    AM_View_EditMenu::item(*this, 2, "edit info", ticked((infoTypes & 2) != 0));
    AM_View_EditMenu::separator(*this);
    AM_View_EditMenu::item(*this, kChannelMenuValue, "channel info", ticked(channelMenu != 0));
    return AM_View_EditMenu::finish(*this, open);
}

// ------------------------------------------------------ init plug-in state

void AM_View_InfoDisplay::initPluginState()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!provider)
        return;
    AM_PresetListTarget* list = presets();
    // Noted before the folder parameter is reset to "/" below, because restoreFolders needs the
    // note to bring the selection back afterwards.
    const std::string noted = list ? list->noteFolders() : std::string();
    // Opened before the first change, so that the file, folder and state changes below all fall
    // within one undo step. No return may be added before endUndo.
    viewMan->beginUndo(new AM_ViewControl_StateUndo(viewMan, nullptr, this));
    const std::string file = std::string("....") + provider->getPresetExtension();
    if (const ParamInfo* presetFile = provider->findParameter("PCore", "PFile"))
    {
        provider->setParameterText(presetFile, file.c_str());
        provider->presentPresetChanged();
    }
    const ParamInfo* folder = provider->findParameter("PCore", "PFold");
    if (folder)
    {
        provider->setParameterText(folder, "/");
        provider->presentPresetChanged();
    }
    // May be null: the message below then carries an empty text instead.
    const char* author = viewMan->getAuthor();
    const std::string text = initialPresetText(author);
    provider->setStateInfo(text.c_str(), static_cast<int32_t>(text.size()), "Presets");
    provider->refreshLockedParameters();
    provider->sendInterComMessage("AudioMan", AM_InterComSubject::kSetPluginInitState,
                                  author ? author : "");
    if (list)
    {
        // The folder parameter still holds "/" at this point. It gets the restored selection if
        // there is one; otherwise it stays at "/".
        const std::string selected = list->restoreFolders(noted);
        if (folder && !selected.empty())
            provider->setParameterText(folder, selected.c_str());
        list->clearMultiSelection();
    }
    viewMan->endUndo();
}

// ----------------------------------------------------------------- drops

namespace
{

// The paths of the first file item of the type in the drag, or null.
const AM_Clipboard::Item* fileItem(const AM_Clipboard::Clipboard& contents, AM_Clipboard::Type type)
{
    // The test for the held alternative makes sure that getPaths on the returned item finds a list
    // of paths. That list may still be empty, which both callers of presetItem check.
    for (const AM_Clipboard::Item& item : contents.items)
        if (item.category == AM_Clipboard::kCategoryFiles && item.type == type &&
            std::holds_alternative<AM_Clipboard::Paths>(item.content))
            return &item;
    return nullptr;
}

// The dragged presets: items of the library's presets, else of type 4 (the
// library's other preset files).
const AM_Clipboard::Item* presetItem(const AM_Clipboard::Clipboard& contents)
{
    // A library preset wins wherever it stands in the drag, even behind an item of type 4.
    const AM_Clipboard::Item* item = fileItem(contents, AM_Clipboard::Type::LibraryPresets);
    return item ? item : fileItem(contents, static_cast<AM_Clipboard::Type>(4));
}

std::vector<std::string> pathTexts(const AM_Clipboard::Item& item)
{
    std::vector<std::string> texts;
    for (const boost::filesystem::path& path : item.getPaths())
        texts.push_back(path.string());
    return texts;
}

} // namespace

// Answers what a drop here would do, without loading or copying. Each early return hands back the
// response as constructed; performDrop later acts on the effect the session holds.
AM_DragDrop::ReceiverResponse AM_View_InfoDisplay::getDropAction(AM_DragDrop::Session& session)
{
    AM_DragDrop::ReceiverResponse response;
    AM_ViewMan* viewMan = getViewMan();
    AM_PresetListTarget* list = presets();
    // checkPresetLibraryState answers true while the library is busy.
    if (!viewMan || !list || viewMan->isArchiveInstallRunning() ||
        viewMan->checkPresetLibraryState())
        return response;
    const AM_Clipboard::Item* item = presetItem(session.getCore().contents);
    if (!item || item->getPaths().empty())
        return response;
    // Presets dragged out of the list's own current folder are already
    // there: loading them from here would only copy them onto themselves.
    const std::string current = list->getCurrentFolderPath();
    if (!current.empty())
        for (const boost::filesystem::path& path : item->getPaths())
            if (path.parent_path() == boost::filesystem::path(current))
                return response;
    // One preset can be loaded at a time, so a drag of several is turned down. performDrop relies
    // on this when it loads the first path.
    if (item->getPaths().size() != 1)
        return response;
    const std::string target = list->getSelectedFileFolderPath();
    // Copying needs both a source that permits it and a selected folder to copy into. Otherwise
    // the drop is offered as a plain load from where the file lies.
    const bool copy =
        (session.getCore().contents.allowedEffects & AM_DragDrop::Effect::kCopy) != 0 &&
        !target.empty();
    const uint32_t wanted = copy ? AM_DragDrop::Effect::kCopy : AM_DragDrop::Effect::kAny;
    const uint32_t effect =
        AM_DragDrop::Session::chooseDropEffect(response, session, wanted, false);
    response.number = effect;
    if (effect == AM_DragDrop::Effect::kCopy)
    {
        response.message = "Load & Copy to %1";
        response.insert = target;
    }
    else if (effect == AM_DragDrop::Effect::kAny)
    {
        response.message = "Load Preset";
    }
    return response;
}

bool AM_View_InfoDisplay::performDrop(AM_DragDrop::Session& session)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_PresetListTarget* list = presets();
    // Tested again because the library may have become busy since getDropAction answered.
    if (!viewMan || !list || viewMan->checkPresetLibraryState())
        return false;
    const AM_Clipboard::Item* item = presetItem(session.getCore().contents);
    if (!item || item->getPaths().empty())
        return false;
    const std::vector<std::string> paths = pathTexts(*item);
    if (!list->checkPresetDrop(paths))
        return false;
    if (session.getCore().response.effect != AM_DragDrop::Effect::kCopy)
        return list->loadPresetFile(paths.front());
    // The copy is loaded, not the dragged file, so the loaded preset is the one in the selected
    // folder. If copying fails the original is not loaded in its place.
    const std::vector<std::string> copied = list->copyToSelectedFolder(paths);
    if (copied.empty())
    {
        AM_STD::log("InfoDisplay: the dropped preset could not be copied to the selected folder");
        return false;
    }
    return list->loadPresetFile(copied.front());
}
