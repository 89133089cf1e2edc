// The preset list's context menu: favourite and junk marks, showing junk,
// the selected folder's remove action, selecting, renaming, duplicating,
// revealing, converting and moving presets to the trash. The menu fixes
// the presets it acts on when it opens and keeps them by path, so an entry
// chosen after the list was relisted acts on the items that are still there.
#include "AM_View/AM_View_PresetSelector.h"

#include "AM_Files/AM_FilesystemSupport.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/AM_TagModel.h"
#include "presets/library/AM_PresetNames.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

// Builds the list's context menu and carries out its choices. openListMenu turns the pressed item
// into a set of paths and a set of rules, passes them to the functions that add the entries, and
// shows the result. The entries that act on presets capture paths by value and turn them into
// items only when chosen, because item pointers may not outlive a relisting. Moving presets to the
// recycle bin goes file by file and collects the failures for one message.
constexpr const char* kRecycleError = "Move to Recycle Bin Error";

// One function object for the whole program, built on first use and shared by all selectors. While
// it is empty, reveal goes to Explorer; setting an empty function brings that back.
AM_View_PresetSelector::Revealer& revealer()
{
    static AM_View_PresetSelector::Revealer function;
    return function;
}

// The format arrives as a run-time string, so it goes through vformat with a named argument: index
// 2 turns "Mark as Favourite {index}" into "Mark as Favourite 2". fmt throws if the format names
// an argument that is not stored.
std::string namedIndex(const char* format, int32_t index)
{
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    args.push_back(fmt::arg("index", index));
    return fmt::vformat(format, args);
}

// Climbs the parents until it meets the ancestor. A folder counts as below itself, and a null
// folder is below nothing.
bool isBelow(const PresetFolder* folder, const PresetFolder* ancestor)
{
    for (const PresetFolder* up = folder; up; up = up->getParent())
        if (up == ancestor)
            return true;
    return false;
}

void addSeparator(AM_Menu::Menu& menu)
{
    menu.addSeparator();
}

} // namespace

void AM_View_PresetSelector::setRevealer(Revealer function)
{
    revealer() = std::move(function);
}

bool AM_View_PresetSelector::reveal(const fs::path& path)
{
    if (revealer())
        return revealer()(path);
    return AM_FilesystemSupport::revealInExplorer(path);
}

// ---------------------------------------------------------- the selection

std::vector<fs::path> AM_View_PresetSelector::menuSelection(const PresetListItem* under)
{
    std::vector<fs::path> chosen;
    if (!presetList || !under)
        return chosen;
    // An unmarked item stands for itself and leaves the marks alone; a press on a marked one takes
    // in all the marks that are still listed.
    if (!presetList->isItemMarked(under))
    {
        chosen.push_back(under->getFullPath());
        return chosen;
    }
    const std::vector<PresetListItem*> found =
        presetList->findItemsByFullPaths(presetList->markedPaths);
    // The lookup answers in the order of the paths asked for, with null for one not listed, so k
    // pairs both. With marks a, b, c and b gone, a and c are chosen in that order.
    for (size_t k = 0; k < found.size(); ++k)
        if (found[k])
            chosen.push_back(presetList->markedPaths[k]);
    return chosen;
}

// Without a database the presets can be edited but not marked. With one, both need it to be ready
// and no scan running, where an interrupted scan counts as not running. Without a list or an item
// the rules keep their defaults.
AM_View_PresetSelector::MenuRules
AM_View_PresetSelector::menuRules(const PresetListItem* under) const
{
    MenuRules rules;
    if (!presetList || !under)
        return rules;
    const std::shared_ptr<AM_Presets::Database>& db = presetList->getDatabase();
    bool idle = false;
    if (db)
    {
        AM_Presets::Database::Impl& impl = db->impl();
        const int32_t scan = impl.scanState();
        idle = impl.state() == AM_Presets::Ready &&
               (scan == AM_Presets::kScanIdle || scan == AM_Presets::kScanInterrupted);
    }
    rules.markable = db && idle;
    rules.editable = !db || idle;
    return rules;
}

// Drops the paths no longer listed, so the result can be shorter than the input and does not pair
// with it by index. The pointers are for immediate use, until the next relisting.
std::vector<PresetListItem*> AM_View_PresetSelector::resolve(const std::vector<fs::path>& paths)
{
    std::vector<PresetListItem*> found;
    if (!presetList)
        return found;
    found.reserve(paths.size());
    for (PresetListItem* item : presetList->findItemsByFullPaths(paths))
        if (item)
            found.push_back(item);
    return found;
}

// Decides how the duplicate entry is worded; the action behind it is the same either way. One
// chosen preset outside the user folder is enough for true, and so is a missing user folder or an
// owner that cannot be found. With no resolved items the answer is false.
bool AM_View_PresetSelector::copiesToUserFolder(const std::vector<fs::path>& paths)
{
    if (!presetList || moduleName != ModulePresetList::kLibraryModule ||
        !presetList->preference(ModulePresetList::kAlwaysSaveIntoUserFolder))
        return false;
    PresetRootFolder* root = presetList->getRoot();
    PresetFolder* user = nullptr;
    for (PresetFileFolder* domain : presetList->getDomainFolders())
        if (domain->getNameRef() == ModulePresetList::kUserFolder)
            user = domain;
    for (PresetListItem* item : resolve(paths))
    {
        PresetFolder* owner =
            root ? root->findChildByPath(item->entry().dbFolderPath, true) : nullptr;
        if (!user || !owner || !isBelow(owner, user))
            return true;
    }
    return false;
}

// --------------------------------------------------------------- the menu

void AM_View_PresetSelector::openListMenu(const AM_Point& point, uint32_t modifiers,
                                          PresetListItem* under)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !presetList)
        return;
    setContextItem(under);
    viewMan->invalidateRect(&bounds);
    // The choice and the rules are taken once, before the menu is built, so the mark and file
    // entries agree on what they act on and whether they are enabled.
    const std::vector<fs::path> chosen = menuSelection(under);
    const MenuRules rules = menuRules(under);
    AM_Menu::Menu menu;
    menu.setFinishedCallback([this](bool) { setContextItem(nullptr); });
    addMarkEntries(menu, under, chosen, rules.markable);
    addSelectEntries(menu);
    addFileEntries(menu, under, chosen, rules);
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    viewMan->showMenuModel(menu, static_cast<int32_t>(modifiers));
    setContextItem(nullptr);
}

// Without a database this adds nothing, the junk setting and the folder's remove action included.
void AM_View_PresetSelector::addMarkEntries(AM_Menu::Menu& menu, const PresetListItem* under,
                                            const std::vector<fs::path>& chosen, bool markable)
{
    const std::shared_ptr<AM_Presets::Database>& db = presetList->getDatabase();
    if (!db)
        return;
    // The marks are the tags of the "Favourites" group, the one the
    // database marks with. A definition may name it after other groups, so
    // it is found by name rather than taken as the first group.
    const AM_Tags::TagGroup* favourites =
        db->impl().tagModel().findGroupByName("Favourites", AM_Tags::sameName);
    const auto marks = favourites ? static_cast<int32_t>(favourites->tags.size()) : int32_t{0};
    // The pressed item alone decides whether an entry marks or unmarks, and the action then
    // applies to all chosen presets. If it has mark 2, entry 2 reads as unmarking and sends -1 for
    // each of them, whatever marks the others have.
    const int32_t current = under && under->hasEntry() ? under->entry().mark : -1;
    // Tag 0 is junk and has its own entry below, so a group of 4 tags gives favourites 1 to 3.
    // Without the group no favourite entries are added.
    for (int32_t k = 1; k < marks; ++k)
    {
        const bool has = current == k;
        AM_Menu::Action* action = menu.addActionCopy(
            namedIndex(has ? "Unmark as Favourite {index}" : "Mark as Favourite {index}", k),
            [this, chosen, has, k]
            { presetList->setFavouriteMark(resolve(chosen), has ? -1 : k); });
        if (action)
            action->setEnabled(markable);
    }
    addSeparator(menu);
    const bool junk = current == 0;
    if (AM_Menu::Action* action =
            menu.addActionCopy(junk ? "Unmark as Junk" : "Mark as Junk", [this, chosen, junk]
                               { presetList->setFavouriteMark(resolve(chosen), junk ? -1 : 0); }))
        action->setEnabled(markable);
    addSeparator(menu);
    const bool showJunk = presetList->preference(ModulePresetList::kShowJunk);
    if (AM_Menu::Action* action =
            menu.addActionCopy("Show Junk",
                               [this, showJunk]
                               {
                                   presetList->browserPreferences().showJunk().setValue(!showJunk);
                                   presetList->reselectFolder(true);
                                   invalidate();
                               }))
        action->setFlags(AM_Menu::Flag::kCheckable | (showJunk ? AM_Menu::Flag::kChecked : 0u));
    addSeparator(menu);
    PresetFolder* selected = presetList->getSelectedFolder();
    const std::string removeText = selected ? selected->getRemoveActionText() : std::string();
    if (removeText.empty())
        return;
    const std::string folderPath = presetList->selectedFolderPath;
    if (AM_Menu::Action* action =
            menu.addActionCopy(removeText,
                               [this, chosen, folderPath]
                               {
                                   PresetFolder* folder = presetList->getSelectedFolder();
                                   // The remove action belongs to the folder the menu was opened
                                   // on. If another folder has been selected since, nothing
                                   // happens, as the presets would otherwise be removed from the
                                   // wrong one.
                                   if (folder && folder->getTreePath() == folderPath)
                                       folder->performRemoveAction(resolve(chosen));
                               }))
        action->setEnabled(markable);
    addSeparator(menu);
}

void AM_View_PresetSelector::addSelectEntries(AM_Menu::Menu& menu)
{
    const size_t resolved = presetList->countMarksInItems();
    const size_t count = presetList->getItems().size();
    const bool allMarked = presetList->allItemsMarked();
    if (AM_Menu::Action* action =
            menu.addActionCopy("Select All",
                               [this]
                               {
                                   // Replaces all earlier marks, also those that name no listed
                                   // item, and marks in list order. The drawing notices the new
                                   // sequence through MarkOrder::follow.
                                   presetList->markedPaths.clear();
                                   for (const PresetListItem& item : presetList->getItems())
                                       presetList->markedPaths.push_back(item.getFullPath());
                                   sendMarksChanged();
                               }))
        action->setEnabled(count > 0 && !allMarked);
    if (AM_Menu::Action* action = menu.addActionCopy("Deselect",
                                                     [this]
                                                     {
                                                         presetList->clearMarks();
                                                         sendMarksChanged();
                                                     }))
        action->setEnabled(resolved > 0);
    addSeparator(menu);
}

void AM_View_PresetSelector::addFileEntries(AM_Menu::Menu& menu, const PresetListItem* under,
                                            const std::vector<fs::path>& chosen,
                                            const MenuRules& rules)
{
    // Empty when no item was pressed. Rename and reveal act on this one path, while duplicate,
    // convert and recycle take the whole choice.
    const fs::path underPath = under ? under->getFullPath() : fs::path();
    if (AM_Menu::Action* action = menu.addActionCopy(
            "Rename...",
            [this, underPath]
            {
                if (const PresetListItem* item = presetList->findItemByFullPath(underPath))
                    startPresetRename(*item);
            }))
        action->setEnabled(rules.editable);
    if (AM_Menu::Action* action =
            menu.addActionCopy(copiesToUserFolder(chosen) ? "Copy to User Folder" : "Duplicate",
                               [this, chosen]
                               {
                                   const std::vector<PresetListItem*> items = resolve(chosen);
                                   presetList->duplicatePresets(std::vector<const PresetListItem*>(
                                       items.begin(), items.end()));
                               }))
        action->setEnabled(rules.editable);
    AM_Menu::Action* explorer = menu.addActionCopy("Show in Explorer",
                                                   [underPath]
                                                   {
                                                       if (!underPath.empty())
                                                           reveal(underPath);
                                                   });
    if (explorer)
    {
        explorer->setEnabled(under != nullptr);
        auto browser = std::make_unique<AM_Menu::Action>("Show in Browser", 0,
                                                         [this] { showCurrentPresetInBrowser(); });
        const bool inFileFolder =
            dynamic_cast<PresetFileFolder*>(presetList->getSelectedFolder()) != nullptr;
        browser->setEnabled(chosen.size() == 1 && !inFileFolder);
        explorer->setSubMenu(std::move(browser));
    }
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const ParamInfo* format = provider ? provider->findParameter("PCore", "PForm") : nullptr;
    // The convert entry appears only for the library module and when the interface knows the
    // format parameter. A found format also means that provider is not null below.
    if (moduleName == ModulePresetList::kLibraryModule && format)
    {
        char text[64] = {};
        const auto code = static_cast<float>(provider->getPresetFormat());
        provider->getValueString(static_cast<int32_t>(format->ParamID), &code, text, sizeof text);
        fmt::dynamic_format_arg_store<fmt::format_context> args;
        args.push_back(fmt::arg("format", std::string(text)));
        bool enabled = rules.editable;
        // Conversion to the native format is offered only for an item whose extension is qxp,
        // compared without its dot: ".qxp" becomes "qxp" and passes. Only the pressed item is
        // looked at, not the rest of the choice.
        if (std::string(text) == "native" && under && under->hasEntry())
        {
            std::string extension = under->entry().extension;
            if (!extension.empty() && extension.front() == '.')
                extension.erase(0, 1);
            enabled = enabled && extension == "qxp";
        }
        if (AM_Menu::Action* action = menu.addActionCopy(
                fmt::vformat("Convert to {format}", args),
                [this, chosen]
                {
                    const std::vector<PresetListItem*> items = resolve(chosen);
                    presetList->convertPresets(
                        std::vector<const PresetListItem*>(items.begin(), items.end()));
                }))
            action->setEnabled(enabled);
    }
    addSeparator(menu);
    if (AM_Menu::Action* action =
            menu.addActionCopy("Move to Recycle Bin", [this, chosen] { recyclePresets(chosen); }))
        action->setEnabled(rules.editable);
}

// --------------------------------------------------------------- actions

void AM_View_PresetSelector::showCurrentPresetInBrowser()
{
    if (!presetList || presetList->currentPresetFolder.empty())
        return;
    const auto [item, index] = presetList->findCurrentItem();
    (void)index;
    PresetRootFolder* root = presetList->getRoot();
    // The folder comes from the path in the current preset's entry; if either cannot be found, the
    // selection stays as it is.
    PresetFolder* folder =
        item && root ? root->findChildByPath(item->entry().dbFolderPath, true) : nullptr;
    if (!folder)
        return;
    // The folder is selected first because the row count and the scroll position are worked out
    // for the list it brings.
    presetList->selectFolder(folder, true);
    computeRowsPerColumn();
    makeCurrentPresetVisible();
    invalidate();
    presetList->getViewMan().sendMessage(AM_LibraryMessage::kSaveFolderSelected, 0, this);
}

// Checks all the files first, then notes each preset's row, then moves the files one at a time.
// Returns how many were moved, so 3 paths with one failed move give 2, and a missing file gives 0
// with nothing moved.
size_t AM_View_PresetSelector::recyclePresets(const std::vector<fs::path>& paths)
{
    if (!presetList)
        return 0;
    // A file that went away stops everything before anything moves: the
    // list is out of date and refreshes.
    for (const fs::path& path : paths)
        if (!presetList->reportMissingFile(path, true))
            return 0;
    // Path and row number are gathered before the first move, so the loop that moves the files no
    // longer needs the item pointers. A presetID of -1 stands for no row.
    struct Chosen
    {
        fs::path path;
        int64_t presetID;
    };
    std::vector<Chosen> chosen;
    chosen.reserve(paths.size());
    // A copy of the shared pointer keeps the database alive through the loop.
    const std::shared_ptr<AM_Presets::Database> db = presetList->getDatabase();
    const std::vector<PresetListItem*> items = presetList->findItemsByFullPaths(paths);
    for (size_t k = 0; k < paths.size(); ++k)
    {
        const fs::path& path = paths[k];
        const PresetListItem* item = items[k];
        int64_t presetID = item && item->hasEntry() ? item->entry().presetID : int64_t{-1};
        // A preset the list no longer shows (relisted while the menu was
        // open) still has its row: it goes with the file.
        if (!item && db && presetList->hasReadyDatabase())
            presetID = db->impl().presetIDForFile(path).value_or(int64_t{-1});
        chosen.push_back({path, presetID});
    }
    std::vector<std::string> failures; // the names of the files that stay
    std::string firstReason;
    size_t moved = 0;
    for (const Chosen& one : chosen)
    {
        std::string reason;
        if (!AM_FilesystemSupport::moveToRecycleBin(one.path, &reason))
        {
            // The row stays with its tags and marks: the file is still there.
            if (failures.empty())
                firstReason = reason;
            failures.push_back(one.path.filename().string());
            continue;
        }
        ++moved;
        // Reached only after the file has moved; a preset without a row needs no deletion.
        if (db && one.presetID >= 0)
            db->impl().deletePreset(one.presetID, false);
    }
    // Done once for the whole batch rather than per file, and also when every move failed.
    presetList->forgetDeletedCurrentPresets();
    presetList->announcePresetsChanged();
    presetList->broadcastFoldersChanged();
    if (!failures.empty())
    {
        // File names and the first reason: the box shows a few short lines.
        presetList->getViewMan().queueSimpleMessageBox(
            kRecycleError, failedItemsText(failures, chosen.size(), "file", "files",
                                           "could not be moved to the recycle bin", firstReason));
    }
    invalidate();
    return moved;
}
