// The folder tree's input: presses on the rows (triangle, name) and on the
// scroll strip, the thumb drag and the wheel, the folder menu and its
// commands, the text-input results, and drops onto folders.
#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/AM_View_PresetManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "platform/AM_Process.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "presets/library/PresetFolder.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kContextClick = 2;
constexpr uint32_t kCtrl = 4;
constexpr uint32_t kAlt = 8;
// Indexed by menu code minus kLevelFirst, so the order and number of names must follow kLevelFirst
// to kLevelLast. runFolderCommand stores the chosen name as the preference value, so rewording an
// entry changes what is written to the user's preferences.
const char* const kLevelNames[] = {"none",     "top level only", "one down",
                                   "two down", "three down",     "all levels"};

// Opens an existing directory with the desktop's opener, as one argument:
// no shell ever reads the path.
bool openDirectoryWithDesktop(const boost::filesystem::path& directory)
{
    // The error_code overload keeps a missing or unreadable path from throwing; such a path counts
    // as no directory and gives false.
    boost::system::error_code error;
    if (!boost::filesystem::is_directory(directory, error))
        return false;
    return AM_Platform::runProgram({"xdg-open", directory.string()}, false).started;
}

AM_View_PresetManager::DirectoryOpener g_opener = &openDirectoryWithDesktop;

void logText(const std::string& text)
{
    // The text goes through a %s, because a folder name with a percent sign would otherwise be
    // read as a format.
    AM_STD::log("%s", text.c_str());
}

// Packs a menu code with the control-specific kind; handleMenuCommand takes it apart again, the
// low 16 bits being the kind and the bits above them the code.
int32_t command(int32_t code)
{
    return AM_menuCommand(code, AM_EditMenuCmd_ControlSpecific);
}

std::string trimmed(const std::string& text)
{
    // Strips the space character alone, so tabs stay. '  Bass ' gives first 2 and last 5, hence
    // four characters; a text of nothing but spaces gives an empty string.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The start of a folder's name that the rename box shows: at most 62 bytes,
// never ending inside a character.
std::string renameBoxText(const std::string& name)
{
    return name.substr(
        0, AM_STD::utf8PrefixLength(name.c_str(), AM_View_PresetManager::kTextBytes - 2));
}

} // namespace

void AM_View_PresetManager::setDirectoryOpener(DirectoryOpener opener)
{
    g_opener = opener ? std::move(opener) : DirectoryOpener(&openDirectoryWithDesktop);
}

// ------------------------------------------------------------------ mouse

bool AM_View_PresetManager::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    scrollDragState = 0;
    // Rows are 16 units high and a partly visible one is not counted: a height of 200 gives 12.5,
    // cut to 12.
    visibleRows = static_cast<int32_t>(bounds.h * 0.0625f);
    if (!list || !databaseUsable())
        return false;
    // The rightmost 16 units are the scroll strip, measured from the truncated width: x 10 and
    // width 200.7 put its edge at 194.
    const float strip = bounds.x + static_cast<float>(static_cast<int32_t>(bounds.w) - 16);
    if (point.x < strip)
        return clickRow(point, modifiers);
    if (rowCount <= visibleRows)
        return false;
    if ((modifiers & kContextClick) != 0)
    {
        showContextMenu(point, modifiers, nullptr);
        return false;
    }
    if (thumbStep > 0.0f && point.y >= thumbRect.y && point.y <= thumbRect.y + thumbRect.h)
    {
        scrollDragState = 1;
        scrollDragY = point.y;
        return true;
    }
    // Elsewhere in the strip the thumb centre jumps to the press.
    scrollDragState = 1;
    // Acting as if the drag began at the thumb's centre lets mouseDrag do the arithmetic: centre
    // 50, press at 90 and a thumbStep of 4 scroll by 10 rows. mouseUp then clears the mouseMoved
    // flag that mouseDrag set, and state 0 stops later moves from scrolling on.
    scrollDragY = thumbRect.y + thumbRect.h / 2.0f;
    mouseDrag(point, modifiers);
    mouseUp(point, modifiers);
    scrollDragState = 0;
    return false;
}

// Splits the row into three zones: the indent, which does nothing, the triangle, which opens or
// closes the folder, and the name, which selects it and may start a drag. True comes back only
// when a clipboard drag has begun. A context click opens the menu before the zones are looked at.
bool AM_View_PresetManager::clickRow(const AM_Point& point, uint32_t modifiers)
{
    const float dx = point.x - bounds.x;
    const FolderRow row = rowAt(point);
    if ((modifiers & kContextClick) != 0)
    {
        showContextMenu(point, modifiers, row.folder);
        return false;
    }
    PresetFolder* folder = row.folder;
    const float indent = static_cast<float>(row.level - 1) * rowIndent;
    if (!folder || dx < indent)
        return false;
    if (dx < indent + textDistance)
    {
        // A folder without children takes the closing branch even when it is not expanded, so it
        // is not marked expanded here.
        if (!folder->isExpanded() && folder->numChildren() > 0)
        {
            folder->setExpanded(true);
            list->folderRowsState = 1;
        }
        else
        {
            folder->setExpanded(false);
            // A selection on or below the closing folder would end up on a hidden row. The walk up
            // the parents detects that, and the selection moves to the closed folder; a selection
            // elsewhere stays.
            PresetFolder* selected = list->getSelectedFolder();
            bool inside = false;
            for (PresetFolder* up = selected; up; up = up->getParent())
                inside = inside || up == folder;
            if (inside)
                list->selectFolder(folder, true);
            if (!list->getSelectedFolder())
                list->folderRowsState = 1;
        }
        invalidate();
        return false;
    }
    list->selectFolder(folder, true);
    if (!list->getSelectedFolder())
    {
        // A file folder whose directory vanished: its parent's first child.
        const std::string path = list->selectedFolderPath;
        // Tree paths are separated by backslashes. For 'User\Bass\Old' the cut is at 9 and
        // 'User\Bass' is looked up; with no separator, or just one at the start, the root is
        // taken.
        const size_t cut = path.find_last_of('\\');
        PresetFolder* parent = cut == std::string::npos || cut == 0
                                   ? list->getRoot()
                                   : folderByTreePath(path.substr(0, cut));
        if (parent)
            list->selectFolder(parent->numChildren() > 0 ? parent->firstChild() : parent, true);
        if (!list->getSelectedFolder())
            return false;
    }
    // From here on the list's selected folder is used instead of the pressed row's pointer, since
    // the fallback above may have selected another one. Kept as text, the path does not depend on
    // the folder object's lifetime.
    pressedPath = list->getSelectedFolder()->getTreePath();
    invalidate();
    if (list->getDatabase() && !list->hasReadyDatabase())
        return false;
    if (!list->getSelectedFolder()->isShown(modifiers != 0))
        return false;
    // Shift decides whether the mode differs from 0, and alt counts only together with it:
    // modifiers 1 give 1, 9 give 2 and 8 give 0.
    dragMode = (modifiers & kShift) == 0 ? 0 : (modifiers & kAlt) != 0 ? 2 : 1;
    timeStamp = now();
    auto* window = dynamic_cast<AM_AGG_ViewMan*>(getViewMan());
    return window && window->beginClipboardDrag(this) != nullptr;
}

void AM_View_PresetManager::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!doubleClickNavigation || !list)
        return;
    visibleRows = static_cast<int32_t>(bounds.h * 0.0625f);
    if (point.x >= bounds.x + static_cast<float>(static_cast<int32_t>(bounds.w) - 16))
        return;
    const FolderRow row = rowAt(point);
    if (row.folder &&
        point.x - bounds.x >= static_cast<float>(row.level) * rowIndent + textDistance)
    {
        list->setCurrentFolder(row.folder);
        invalidate();
    }
}

void AM_View_PresetManager::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    mouseMoved = true;
    if (scrollDragState != 1 || thumbStep <= 0.0f)
        return;
    // Whole rows, cut towards zero: with a thumbStep of 4, a move of 11 units gives 2 rows.
    // scrollDragY then advances by 8, so the remaining 3 units count towards the next move.
    auto rows = static_cast<int32_t>((point.y - scrollDragY) / thumbStep);
    if (rows == 0)
        return;
    // Keeps firstRow between 0 and the last full page: 50 rows, 12 visible and firstRow 30 allow 8
    // more. The inner max covers a list shorter than the view, whose limit would otherwise push
    // firstRow below 0.
    rows = std::max(rows, -firstRow);
    rows = std::min(rows, std::max(rowCount - visibleRows - firstRow, -firstRow));
    firstRow += rows;
    // Advances by the clamped count, so a pointer pulled past the end must come back to where the
    // thumb stopped before the list scrolls the other way.
    scrollDragY += static_cast<float>(rows) * thumbStep;
    invalidate();
}

void AM_View_PresetManager::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    mouseMoved = false;
}

void AM_View_PresetManager::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    // A positive delta scrolls towards the top. The floor at 0 has to come after the check of the
    // end, because a short list gives a negative start there: 5 rows with 12 visible give -7.
    firstRow -= delta;
    if (delta < 0 && rowCount - firstRow < visibleRows)
        firstRow = rowCount - visibleRows;
    firstRow = std::max(firstRow, 0);
    invalidate();
}

// ------------------------------------------------------------------- menu

void AM_View_PresetManager::showContextMenu(const AM_Point& point, uint32_t modifiers,
                                            PresetFolder* folder)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    // The folder is remembered by path; a menu opened without a folder leaves it empty, which
    // handleMenuCommand reads as no folder.
    menuPath = folder ? folder->getTreePath() : std::string();
    invalidate();
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    addMenuItems(folder, (modifiers & kCtrl) != 0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_PresetManager::addMenuItems(PresetFolder* folder, bool ctrl)
{
    AM_ViewMan* viewMan = getViewMan();
    const bool idle = libraryIdle();
    const uint32_t greyed = idle ? 0u : AM_Menu::Flag::kDisabled;
    auto add = [&](int32_t sub, int32_t code, const char* text, bool enabled, uint32_t flags = 0)
    {
        viewMan->addMenuItem(sub, command(code), text, this,
                             flags | (enabled ? 0u : AM_Menu::Flag::kDisabled), 0);
    };
    // With the preference on, ctrl swaps Refresh for Consolidate Library; with it off, Refresh is
    // shown either way.
    const bool consolidate = list && list->preference(ModulePresetList::kConsolidateLibrary);
    if (!consolidate || !ctrl)
        add(0, kRefresh, "Refresh", idle);
    if (consolidate && ctrl)
        add(0, kConsolidate, "Consolidate Library", idle);
    add(0, kCreateNew, "Create New...", folder && folder->canCreateSubfolder() && idle);
    add(0, kRenameFolder, "Rename ...", folder && folder->canRename() && idle);
    const bool onDisk = dynamic_cast<PresetFileFolder*>(folder) != nullptr;
    if (ctrl)
        add(0, kShowInExplorer, "Show in Explorer", onDisk && idle);
    else
        add(0, kOpenInExplorer, "Open in Explorer", onDisk && idle);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    // The folder words its own delete action, and runFolderCommand hands the entry's text back to
    // it. No folder or an empty text shows the recycle bin wording.
    const std::string deleteText = folder ? folder->getDeleteActionText() : std::string();
    viewMan->addMenuItem(
        0, command(kDelete), deleteText.empty() ? "Move to Recycle Bin" : deleteText.c_str(), this,
        AM_MenuEntry::kOwnedText |
            (folder && folder->canDelete() && idle ? 0u : AM_Menu::Flag::kDisabled),
        0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    const int32_t sub = viewMan->addSubMenu(0, "On Open Expand to", this, false);
    const int32_t level = list ? list->getFolderExpansionLevel() : 1;
    for (int32_t i = 0; i <= kLevelLast - kLevelFirst; ++i)
    {
        // Level 999 ticks the last entry and so needs its own test; other levels match their
        // index. Without a list, level 1 is ticked.
        const bool checked = level == i || (level == 999 && i == kLevelLast - kLevelFirst);
        add(sub, kLevelFirst + i, kLevelNames[i], true,
            AM_Menu::Flag::kCheckable | (checked ? AM_Menu::Flag::kChecked : 0u));
    }
    if (folder && !folder->getMenuEntries().empty())
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        // These entries share one code; their text tells them apart when runFolderCommand passes
        // it to performMenuAction.
        for (const std::string& text : folder->getMenuEntries())
            viewMan->addMenuItem(0, command(kFolderCommand), text.c_str(), this,
                                 AM_MenuEntry::kOwnedText | greyed, 0);
    }
    if (viewMan->findGraphic("BrowserIcon-FileFolder"))
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        const bool icons = list && list->preference(ModulePresetList::kShowFolderIcons);
        add(0, kShowFolderIcons, "Show Folder Icons", true,
            AM_Menu::Flag::kCheckable | (icons ? AM_Menu::Flag::kChecked : 0u));
    }
}

bool AM_View_PresetManager::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                              int32_t entryIndex, const AM_MenuEntry* entry)
{
    // The menu's folder is looked up again: the tree may have been rebuilt
    // while the menu was open.
    const std::string path = menuPath;
    // Dropped before the entry is examined, so a menu closed without a choice leaves no path
    // behind; the copy serves the lookup below.
    if (!menuPath.empty())
    {
        menuPath.clear();
        invalidate();
    }
    if (entryIndex == 0 || !entry)
        return true;
    if (menuContext != AM_MenuType_ControlMenu ||
        (entry->command & 0xFFFF) != AM_EditMenuCmd_ControlSpecific)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    const int32_t code = entry->command >> 16;
    PresetFolder* folder = folderByTreePath(path);
    // An empty path means a menu opened without a folder, so Refresh or an expansion level still
    // runs. A path that no longer resolves stops here, before the command could run as if no
    // folder had been chosen.
    if (!path.empty() && !folder)
    {
        logText(fmt::format("folder '{}' is gone - menu command dropped", path));
        return true;
    }
    runFolderCommand(code, folder, *entry);
    return true;
}

void AM_View_PresetManager::runFolderCommand(int32_t code, PresetFolder* folder,
                                             const AM_MenuEntry& entry)
{
    AM_ViewMan* viewMan = getViewMan();
    if (code >= kLevelFirst && code <= kLevelLast)
    {
        if (list && viewMan)
            viewMan->setUserPreference("PresetManager", "Folder Expansion Level",
                                       kLevelNames[code - kLevelFirst], 0, 0);
        return;
    }
    auto* fileFolder = dynamic_cast<PresetFileFolder*>(folder);
    switch (code)
    {
        case kRefresh:
            if (list)
                list->rescanLibrary();
            invalidate();
            break;
        case kCreateNew:
            if (!fileFolder)
                break;
            std::strcpy(textBuffer(), "new");
            // The input ends later, so the parent is kept as a path. Creating stores the
            // directory, for findFileFolderByDirectory; renaming stores the tree path, for
            // folderByTreePath. textInputEnded relies on the right kind for its tag.
            pendingPath = fileFolder->getDirectory().string();
            beginInput(kCreateTag);
            break;
        case kRenameFolder:
        {
            if (!folder)
                break;
            pendingPath = folder->getTreePath();
            // Terminated right after the name's start.
            const std::string shown = renameBoxText(folder->getNameRef());
            // Size plus one takes the terminator along: at most 62 bytes of name make 63, which
            // fits into kTextBytes.
            std::memcpy(textBuffer(), shown.c_str(), shown.size() + 1);
            beginInput(kRenameTag);
            break;
        }
        case kOpenInExplorer:
            if (fileFolder)
                g_opener(fileFolder->getDirectory());
            break;
        case kShowInExplorer:
            if (fileFolder)
                AM_FilesystemSupport::revealInExplorer(fileFolder->getDirectory());
            break;
        case kConsolidate:
            if (list && folder)
                list->consolidateLibrary({folder});
            break;
        case kDelete:
        case kFolderCommand:
            if (folder && entry.text)
                folder->performMenuAction(entry.text, {});
            break;
        case kShowFolderIcons:
            if (list)
            {
                auto& icons = list->browserPreferences()[ModulePresetList::kShowFolderIcons];
                icons.setValue(!icons.getValue());
            }
            invalidate();
            break;
        default:
            break;
    }
}

// Opens the text box on the shared buffer, so the buffer and pendingPath must be filled first. The
// tag travels as a pointer-sized value, and textInputEnded picks the action by it.
void AM_View_PresetManager::beginInput(uintptr_t tag)
{
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->beginTextInput(this, kTextBytes, textBuffer(), reinterpret_cast<void*>(tag),
                                false);
}

// ------------------------------------------------------------- text input

void AM_View_PresetManager::textInputEnded(uintptr_t tag, bool cancelled)
{
    // The bounded length stops at the buffer's end even without a terminator, and the copy frees
    // the rest from the shared buffer.
    const std::string text(textBuffer(), strnlen(textBuffer(), kTextBytes));
    const std::string path = pendingPath;
    if (tag == kCreateTag)
    {
        // The tree may have changed while the box was open, so the parent is looked up again; if
        // it is gone, that is logged and nothing is created.
        PresetFolder* parent =
            list && list->getRoot() ? list->getRoot()->findFileFolderByDirectory(path) : nullptr;
        auto* fileParent = dynamic_cast<PresetFileFolder*>(parent);
        if (!fileParent)
            logText(fmt::format("ERORR: Could not find folder '{}' for create folder.", path));
        else
        {
            AM_STD::log("New folder '%s'", text.c_str());
            const std::string name = trimmed(text);
            // A cancelled input creates nothing and is not logged as empty; a name of spaces alone
            // is trimmed to nothing and is logged.
            if (!cancelled && !name.empty())
                list->createFolder(*fileParent, name);
            else if (!cancelled)
                AM_STD::log("zero length - preset folder creation discarted");
        }
    }
    else if (tag == kRenameTag)
    {
        PresetFolder* folder = folderByTreePath(path);
        if (!folder)
            logText(fmt::format("Error: Could not find folder '{}' for rename folder", path));
        // Cancelled, the buffer holds the folder's name, unless another
        // instance's editor wrote the buffer (shared by every folder tree)
        // while the input was open: a cancelled rename changes nothing. A
        // long name accepted as the box showed it is no new name either: it
        // stays whole.
        else if (cancelled || trimmed(text).empty() || text == folder->getNameRef() ||
                 text == renameBoxText(folder->getNameRef()))
            AM_STD::log("zero length - preset folder rename discarted");
        else
            folder->rename(text);
    }
    else if (tag == kDropNameTag)
    {
        if (cancelled)
            return;
        PresetFolder* folder = folderByTreePath(path);
        if (!folder)
            logText(fmt::format("Error: Could not find folder '{}' to create bank", path));
        else
            folder->performMenuAction(pendingCommand, {boost::filesystem::path(text)});
    }
    else
    {
        invalidate();
        return;
    }
    pendingPath.clear();
    invalidate();
}

// ------------------------------------------------------------------ drops

AM_DragDrop::ReceiverResponse AM_View_PresetManager::getDropAction(AM_DragDrop::Session& session)
{
    AM_DragDrop::ReceiverResponse response;
    AM_ViewMan* viewMan = getViewMan();
    if (!list || !viewMan || viewMan->isArchiveInstallRunning() ||
        viewMan->checkPresetLibraryState())
        return response;
    const AM_Point p{static_cast<float>(session.getCore().x),
                     static_cast<float>(session.getCore().y)};
    // Near the top edge with rows hidden above, the drag asks for scrolling and no folder is
    // offered the drop. At firstRow 0 the same spot counts as an ordinary row.
    if (p.y < bounds.y + kAutoScrollEdge && firstRow > 0)
    {
        autoScroll = 1;
        return response;
    }
    if (p.y > bounds.y + bounds.h - kAutoScrollEdge && firstRow + visibleRows < rowCount)
    {
        autoScroll = 2;
        return response;
    }
    autoScroll = 0;
    PresetFolder* folder = folderAt(p);
    PresetFolder* before = dropTarget;
    dropTarget = nullptr;
    if (folder)
    {
        folder->checkDrop(response, session);
        if (response.effect != AM_DragDrop::Effect::kNone)
            dropTarget = folder;
    }
    if (dropTarget != before)
        invalidate();
    return response;
}

void AM_View_PresetManager::dragLeft(AM_DragDrop::Session& session)
{
    (void)session;
    dropTarget = nullptr;
    autoScroll = 0;
    mouseMoved = false;
    invalidate();
}

bool AM_View_PresetManager::performDrop(AM_DragDrop::Session& session)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!list || !viewMan || viewMan->isArchiveInstallRunning() ||
        viewMan->checkPresetLibraryState())
        return false;
    const AM_Point p{static_cast<float>(session.getCore().x),
                     static_cast<float>(session.getCore().y)};
    dropTarget = folderAt(p);
    if (!dropTarget)
        return false;
    // Text and path are read before performDrop, because the drop may change the tree; the pointer
    // is not used after it.
    const std::optional<std::string> followUp = dropTarget->getNewItemActionText();
    const std::string treePath = dropTarget->getTreePath();
    const bool done = dropTarget->performDrop(session);
    dropTarget = nullptr;
    if (done && followUp)
    {
        // The name is typed after this method has returned, so folder and action wait in
        // pendingPath and pendingCommand until textInputEnded runs with kDropNameTag.
        pendingPath = treePath;
        pendingCommand = *followUp;
        std::strcpy(textBuffer(), "new");
        beginInput(kDropNameTag);
    }
    invalidate();
    mouseMoved = false;
    return done;
}
