// The four-character commands that buttons, menu entries and skin scripts
// run: preset steps, undo and redo, the skin editor's alignment, transform
// and array of the selection, the message-box answers, the preset browser's
// switches and views, and the links they open. Also the menu that offers
// them by name.
#include "AM_Files/AM_FindDirectory.h"
#include "AM_Files/AM_ProductNames.h"
#include "AM_View/AM_RootView.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "platform/AM_Reveal.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A single bit, tested with & against lastModifiers, so it is found whatever other modifier bits
// are set.
constexpr uint32_t kAlt = 8;
// The Alt step of "nepr" and "pvpr": the tick selects one preset a tick.
constexpr int32_t kPresetSteps = 100;
// The alignment codes of the rectangle placement rule.
constexpr uint32_t kAlignLeft = 12;
constexpr uint32_t kAlignRight = 24;
constexpr uint32_t kAlignTop = 2;
constexpr uint32_t kAlignBottom = 4;
// An undo record of kind 0 keeps the bounds of a resize, 1 of a move.
constexpr int32_t kResizeRecord = 0;
constexpr int32_t kMoveRecord = 1;

// Opened for "_web" and "_lnk" when the command carries no argument or an empty one.
const char* const kMakerSite = "https://vexo.example/";

// The size is the command count plus one, for the closing record of code 0 at which
// addCommandItems stops. A new command needs kCommandCount raised with it, or the initializers no
// longer fit. The folder and link commands "_dir" and "_lnk" are handled by performCommand but not
// listed, so the menu does not offer them.
constexpr AM_ViewCommand kCommands[AM_ViewMan::kCommandCount + 1] = {
    {AM_fourCharCode("nepr"), "next preset"},
    {AM_fourCharCode("pvpr"), "prev preset"},
    {AM_fourCharCode("undo"), "undo"},
    {AM_fourCharCode("redo"), "redo"},
    {AM_fourCharCode("xfrm"), "transform"},
    {AM_fourCharCode("xarr"), "array"},
    {AM_fourCharCode("alnt"), "align top"},
    {AM_fourCharCode("alnl"), "align left"},
    {AM_fourCharCode("alnr"), "align right"},
    {AM_fourCharCode("alnb"), "align bottom"},
    {AM_fourCharCode("_web"), "go website"},
    {AM_fourCharCode("rmaM"), "clear all MIDI assigns"},
    {AM_fourCharCode("mmCC"), "message box confirm"},
    {AM_fourCharCode("mmDC"), "message box abort"},
    {AM_fourCharCode("mmAC"), "message box disagree"},
    {AM_fourCharCode("tgsj"), "toggle show junk"},
    {AM_fourCharCode("tgef"), "toggle show empty folders"},
    {AM_fourCharCode("tgti"), "toggle tag inspector"},
    {AM_fourCharCode("folU"), "folder up"},
    {AM_fourCharCode("cleF"), "clear folder"},
    {AM_fourCharCode("resP"), "restore preset"},
    {AM_fourCharCode("pbSD"), "preset browser - show directory"},
    {AM_fourCharCode("pbSS"), "preset browser - show search"},
    {AM_fourCharCode("_pst"), "submit to vexo"},
    {0, ""},
};

// The commands that the preset browser's views answer, by object message.
struct BrowserCommand
{
    uint32_t code;
    uint32_t message;
};
// runPresetCommand scans this table, so a browser command that only has to send one message needs
// a row here and no branch of its own.
constexpr BrowserCommand kBrowserCommands[] = {
    {AM_fourCharCode("folU"), AM_ViewMsg::kBrowserFolderUp},
    {AM_fourCharCode("cleF"), AM_ViewMsg::kBrowserClearFolder},
    {AM_fourCharCode("resP"), AM_ViewMsg::kBrowserRestorePreset},
    {AM_fourCharCode("pbSD"), AM_ViewMsg::kBrowserShowDirectory},
    {AM_fourCharCode("pbSS"), AM_ViewMsg::kBrowserShowSearch},
};

// Compares only the prefix, 7 or 8 characters long. Shorter or empty text simply fails, because
// strncmp stops at the terminator, but the pointer must not be null.
bool isWebAddress(const char* text)
{
    return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0;
}

// A web page: only http and https addresses are opened, never a file or a
// program that a skin names.
void openWebPage(const char* address)
{
    if (!isWebAddress(address) || !AM_Platform::openExternal(address, {}))
        AM_STD::log("ERROR: refused to open '%s': not a web address that can be opened", address);
}

} // namespace

const AM_ViewCommand* AM_ViewMan::getCommandTable()
{
    return kCommands;
}

// Returns an empty string when the folder is not found or the lookup throws, so callers need only
// one test and no exception leaves this method.
std::string AM_ViewMan::getDocumentationFolder() const
{
    // These names stand unless the plug-in's descriptor has a non-empty product name and its name
    // is not the unnamed placeholder. Only the product name is then replaced; the other names
    // stay.
    AM_ProductNames names = quintarProductNames();
    if (productDescriptor.productName[0] != 0 &&
        std::string(productDescriptor.name) != ProcessDescription::kUnnamed)
        names.productName = productDescriptor.productName;
    try
    {
        const auto folder = SFindDirectoryForProduct(SDir_Documentation, 0, &names, 0);
        return folder ? folder->string() : std::string();
    }
    catch (const std::exception& error)
    {
        AM_STD::log("documentation folder: %s", error.what());
        return {};
    }
}

// Builds the list of folders that openFolderOrDocument hands to the platform call. A folder that
// cannot be determined is left out, so the list may be empty.
std::vector<std::string> AM_ViewMan::getOpenableFolders() const
{
    std::vector<std::string> folders;
    // The parent of the scripts folder is taken, so its sibling folders are covered too:
    // "/data/Scripts" gives "/data". A path ending in a separator would give "/data/Scripts"
    // instead, as parent_path then removes only the empty last part.
    if (const std::string* scripts = getScriptPath(kScriptsFolder))
        folders.push_back(std::filesystem::path(*scripts).parent_path().string());
    const std::string documentation = getDocumentationFolder();
    if (!documentation.empty())
        folders.push_back(documentation);
    return folders;
}

void AM_ViewMan::openFolderOrDocument(const char* path)
{
    // Web addresses are turned away here before the platform call, since they belong to
    // openWebPage. The folder list is built afresh on each call, so it follows the current product
    // and script path.
    if (isWebAddress(path) || !AM_Platform::openExternal(path, getOpenableFolders()))
        AM_STD::log("ERROR: refused to open '%s': not a file or folder of the product's data or "
                    "documentation",
                    path);
}

void AM_ViewMan::addCommandItems(AM_ViewControl* owner, int32_t command, uint32_t current)
{
    const int32_t list = addSubMenu(0, "Command", owner, false);
    // Each item carries the address of its record as its value, which stays valid because the
    // table has static storage. The loop ends before the record of code 0, so a current code of 0
    // ticks nothing.
    for (const AM_ViewCommand* record = kCommands; record->code != 0; ++record)
        addMenuItem(list, command, record->name, owner,
                    AM_Menu::Flag::kCheckable |
                        (record->code == current ? AM_Menu::Flag::kChecked : 0u),
                    reinterpret_cast<uintptr_t>(record));
}

// The three helpers return true when the code is theirs, even if they could do nothing with it,
// for example without a selection or a preset list. Only codes that none of them claims reach the
// chain below, and an unknown code is ignored without a message.
void AM_ViewMan::performCommand(uint32_t code, const char* argument)
{
    if (answerModalBox(code) || runSelectionCommand(code) || runPresetCommand(code, argument))
        return;
    if (code == AM_fourCharCode("undo"))
        undo();
    else if (code == AM_fourCharCode("redo"))
        redo();
    else if (code == AM_fourCharCode("rmaM"))
        clearAllMidiAssigns();
    else if (code == AM_fourCharCode("_lnk") || code == AM_fourCharCode("_web"))
        openWebPage(argument && argument[0] ? argument : kMakerSite);
    else if (code == AM_fourCharCode("_dir") && argument && argument[0])
        openFolderOrDocument(argument);
    else if (code == AM_fourCharCode("_pst"))
        AM_STD::log("not Halvenor");
}

// The result tells whether the code is one of the three answers, not whether a box was answered.
// performCommand passes no byKey, so only a caller that sets it skips the press check below.
bool AM_ViewMan::answerModalBox(uint32_t code, bool byKey)
{
    const bool confirm = code == AM_fourCharCode("mmCC");
    const bool abort = code == AM_fourCharCode("mmAC");
    const bool disagree = code == AM_fourCharCode("mmDC");
    if (!confirm && !abort && !disagree)
        return false;
    // With no box showing, the answer is still claimed, so performCommand does not try it as
    // another command.
    if (!currentModalBox)
        return true;
    // A double click's second press counts no press of its own: with none
    // since the box showed, the click began on the box before it, whose
    // button lay at the same place.
    if (!byKey && inEvent && mouseDownCount == modalBoxPressCount)
    {
        AM_STD::log("a message box shown since the press takes no answer from it");
        return true;
    }
    if (confirm)
        currentModalBox->onConfirmButtonClicked();
    else if (abort)
        currentModalBox->onAbortButtonClicked();
    else
        currentModalBox->onDisagreeButtonClicked();
    currentModalBox->close();
    return true;
}

bool AM_ViewMan::runPresetCommand(uint32_t code, const char* argument)
{
    if (code == AM_fourCharCode("nepr") || code == AM_fourCharCode("pvpr"))
    {
        const bool forward = code == AM_fourCharCode("nepr");
        // Alt sets the signed count, 100 forward or -100 back, and the single step below still
        // happens at once. Without Alt the count is left as it is.
        if ((lastModifiers & kAlt) != 0)
            presetStepCount = forward ? kPresetSteps : -kPresetSteps;
        // The argument names the preset list to step through; a missing or empty one means
        // "Presets".
        if (viewInterface)
            viewInterface->selectAdjacentPreset(argument && argument[0] ? argument : "Presets",
                                                forward);
        return true;
    }
    for (const BrowserCommand& browser : kBrowserCommands)
        if (code == browser.code)
        {
            // The cast only satisfies the parameter's type: the text is a literal, so no receiver
            // of the message may write to it.
            if (rootPane)
                rootPane->sendMessage(AM_ViewKind::kControl, browser.message, 0,
                                      const_cast<char*>("Presets"));
            return true;
        }
    const bool junk = code == AM_fourCharCode("tgsj");
    const bool emptyFolders = code == AM_fourCharCode("tgef");
    const bool tagInspector = code == AM_fourCharCode("tgti");
    if (!junk && !emptyFolders && !tagInspector)
        return false;
    // A missing interface or list still counts as handled, because the code has already been
    // recognised.
    AM_PresetListTarget* list = viewInterface ? viewInterface->findPresetList("Presets") : nullptr;
    if (!list)
        return true;
    // Both switches are inverted: an option that the command could only
    // switch off would stay off after its first use.
    if (junk)
        list->toggleShowJunk();
    else if (emptyFolders)
        list->toggleShowEmptyFolders();
    else
        list->toggleTagInspector();
    return true;
}

// True means the library is not ready: there is no interface, no library list, or no ready
// database. Callers must read the result in that sense.
bool AM_ViewMan::checkPresetLibraryState()
{
    const ModulePresetList* presets =
        viewInterface ? viewInterface->findModulePresetList(ModulePresetList::kLibraryModule)
                      : nullptr;
    return !presets || !presets->hasReadyDatabase();
}

// The pointer leads into the database's own tag model and is not the caller's to free. It is null
// without a list or a database. Readiness is not tested here, unlike in checkPresetLibraryState.
const AM_Tags::Description* AM_ViewMan::getPresetTagTable()
{
    const ModulePresetList* presets =
        viewInterface ? viewInterface->findModulePresetList(ModulePresetList::kLibraryModule)
                      : nullptr;
    return presets && presets->getDatabase() ? &presets->getDatabase()->impl().tagModel() : nullptr;
}

// Counts the ancestors: a control without a parent has depth 0, its grandchild depth 2. Null also
// gives 0.
uint32_t AM_ViewMan::treeDepth(const AM_ViewControl* control)
{
    uint32_t depth = 0;
    for (const AM_ViewControl* up = control ? control->getParentControl() : nullptr; up;
         up = up->getParentControl())
        ++depth;
    return depth;
}

bool AM_ViewMan::runSelectionCommand(uint32_t code)
{
    struct Alignment
    {
        uint32_t code;
        uint32_t placement;
    };
    static constexpr Alignment kAlignments[] = {{AM_fourCharCode("alnl"), kAlignLeft},
                                                {AM_fourCharCode("alnr"), kAlignRight},
                                                {AM_fourCharCode("alnt"), kAlignTop},
                                                {AM_fourCharCode("alnb"), kAlignBottom}};
    for (const Alignment& alignment : kAlignments)
        if (code == alignment.code)
        {
            // Aligning needs at least two selected controls; with fewer, the command is claimed
            // but changes nothing and records no undo step.
            if (!hasMultipleSelection())
                return true;
            AM_ViewControl* first = firstSelected;
            // The rectangle is copied, not referenced, so the target keeps its values while the
            // move changes the controls' bounds.
            const AM_Rect target = *first->getRect();
            // The record must come before the move, since it keeps the old bounds, and endUndo
            // closes the step after it.
            first->recordUndo("move", kMoveRecord, false, false);
            first->moveToRect(target, alignment.placement, true);
            endUndo();
            return true;
        }
    if (code == AM_fourCharCode("xfrm"))
    {
        transformSelection();
        return true;
    }
    if (code == AM_fourCharCode("xarr"))
    {
        arraySelection();
        return true;
    }
    return false;
}

void AM_ViewMan::transformSelection()
{
    // The offsets and scales are read from the root view, so without an AM_RootView or a selection
    // nothing happens and no undo step is opened.
    auto* root = dynamic_cast<AM_RootView*>(rootView);
    AM_ViewControl* first = firstSelected;
    if (!first || !root)
        return;
    const AM_RootView::Transform t = root->getTransform();
    const float sx = static_cast<float>(t.xScalePercent) * 0.01f;
    const float sy = static_cast<float>(t.yScalePercent) * 0.01f;
    // The exact comparison works for 100 percent, as 100 * 0.01f rounds to 1.0f in float. A scale
    // of 150 by 100 gives 1.5 and 1, which counts as a scale because both axes must be 1 for a
    // pure move.
    const bool moveOnly = sx == 1.0f && sy == 1.0f;
    first->recordUndo(moveOnly ? "move" : "scale", moveOnly ? kMoveRecord : kResizeRecord, false,
                      false);
    // A move carries the controls inside a selected group along and back;
    // a scale changes their bounds too, so their bounds are recorded as
    // well, in the same step.
    if (!moveOnly)
        for (AM_ViewControl* selected = first; selected; selected = selected->getNextSelected())
            if (AM_ViewControl* inside = selected->getFirstChildControl())
                inside->recordUndo("scale", kResizeRecord, true, true);
    first->moveBy(static_cast<float>(t.xOffset), static_cast<float>(t.yOffset), false, true);
    if (!moveOnly)
        first->scaleBy(sx, sy, false, true);
    endUndo();
}

void AM_ViewMan::arraySelection()
{
    auto* root = dynamic_cast<AM_RootView*>(rootView);
    AM_ViewControl* first = firstSelected;
    // The prototype is the control that the selected one was cloned from. It supplies the spacing,
    // so a control without one cannot start an array.
    AM_ViewControl* prototype = first ? first->getPrototype() : nullptr;
    if (!root || !prototype)
        return;
    // The offset from prototype to clone becomes the step of the row: a prototype at x 10 and its
    // clone at x 30 give dx 20, and the next copies are placed by the same step.
    const float dx = first->getRect()->x - prototype->getRect()->x;
    const float dy = first->getRect()->y - prototype->getRect()->y;
    const int32_t n = root->getCloneArrayCount();
    AM_STD::log("doing %d clones now...", n);
    // The prototype and the selected clone already count as two of the row, so a count of 5 makes
    // 3 new copies, and a count of 2 or less makes none. The selection is read again on every
    // pass, because the body changes it.
    for (int32_t i = 0; i < n - 2 && firstSelected; ++i)
    {
        AM_ViewControl* copy = firstSelected->clone(false, nullptr, dx, dy);
        // A failed clone ends the row early; the copies made so far stay, and endUndo still closes
        // their step.
        if (!copy)
            break;
        rebuildSelection(nullptr, false);
        AM_ViewControl_CloneUndo::recordSelection(*this, "array");
        setCurrentControl(copy);
    }
    // The whole row is one step of the history.
    endUndo();
}
