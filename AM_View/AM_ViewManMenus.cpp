// The view manager's flat menu table: a menu is built entry by entry between
// beginMenu and endMenu, submenus named by their ids, or poured in from a
// menu model; the chosen entry goes back to the model or to its control.
// Also the folders of the skin's graphics.
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"

#include "AudioModulesFrame/engine/AM_PluginDefinition.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstring>

namespace
{

// An owned copy of at most 63 bytes, cut between UTF-8 characters: a file
// name cut inside a letter would show a broken glyph.
char* copyText(const char* text)
{
    // The caller owns the copy: an entry marked kOwnedText gives it back to AM_FREE, either in
    // endMenu or when addMenuItem overwrites the last slot. Null text becomes an empty copy.
    auto* copy = static_cast<char*>(AM_MALLOC(AM_MenuEntry::kTextBytes));
    AM_STD::copyUtf8Prefix(copy, AM_MenuEntry::kTextBytes, text ? text : "");
    return copy;
}

// The base of the commands of a menu model's actions.
constexpr uint32_t kModelBase = 32;

// The position in this list is the path id that graphics carry, so the order must not change.
// Index 0 also serves as the answer for unknown folders.
constexpr const char* kGraphicFolderNames[AM_ViewMan::kGraphicFolders] = {
    "no path", "Shapes", "Controls", "Panes", "Animations", "Icons", "Stickers", "Other", "Stacks"};

} // namespace

// A menu still open is ended first, which frees its owned texts and releases its model before the
// table is filled again.
void AM_ViewMan::beginMenu(AM_ViewControl* owningControl, const AM_Point& point, int32_t command)
{
    if (menuOpen)
        endMenu();
    menuOwner = owningControl;
    menuPosition = point;
    // Starting as if a separator had just been added drops a separator that would open the menu.
    lastMenuEntryWasSeparator = 1;
    // Entry 0 stands for the main menu itself. Its submenu id is 0, so items added with subMenu 0
    // belong to it, and real items start at index 1.
    menuEntries[0] = {"MainMenu", AM_MenuEntry::kSubMenu, command, 0, nullptr};
    subMenuCount = 0;
    lastMenuEntry = 0;
    menuOpen = 1;
}

// Returns the new entry's index in the table, or 0 when a repeated separator was skipped. Without
// kOwnedText only the pointer is stored, so the text must stay valid until endMenu.
int32_t AM_ViewMan::addMenuItem(int32_t subMenu, int32_t command, const char* text,
                                AM_ViewControl* target, uint32_t flags, uint64_t data)
{
    const bool separator = (flags & AM_MenuEntry::kSeparator) != 0;
    if (separator && lastMenuEntryWasSeparator)
        return 0;
    lastMenuEntryWasSeparator = separator ? 1 : 0;
    // When the table is full, each further item replaces the one in the last slot. That slot's
    // owned text is freed first, as endMenu would no longer find it.
    if (++lastMenuEntry >= kMenuEntries)
    {
        AM_STD::log("WARNING: more than max MenuItems!\n");
        lastMenuEntry = kMenuEntries - 1;
        if (menuEntries[lastMenuEntry].flags & AM_MenuEntry::kOwnedText)
            AM_FREE(const_cast<char*>(menuEntries[lastMenuEntry].text));
    }
    AM_MenuEntry& entry = menuEntries[lastMenuEntry];
    entry.text = (flags & AM_MenuEntry::kOwnedText) ? copyText(text) : text;
    // The parent's id sits in the low 16 bits and the flags are put beside it: an item for submenu
    // 3 without flags stores just 3.
    entry.flags = (static_cast<uint32_t>(subMenu) & 0xFFFF) | flags;
    entry.command = command;
    entry.data = data;
    entry.target = target;
    return lastMenuEntry;
}

// Returns the submenu's id, not its table index; the id also becomes the entry's command, which
// ties the entry to the items added under it. Ids count up from 1. Beyond kMaxSubMenus the last id
// is returned again, so later items gather under it.
int32_t AM_ViewMan::addSubMenu(int32_t parentMenu, const char* text, AM_ViewControl* target,
                               bool copy)
{
    if (++subMenuCount > kMaxSubMenus)
    {
        AM_STD::log("WARNING: more than max SubMenus!\n");
        subMenuCount = kMaxSubMenus;
    }
    const uint32_t flags = AM_MenuEntry::kSubMenu | (copy ? AM_MenuEntry::kOwnedText : 0u);
    const int32_t index = addMenuItem(parentMenu, subMenuCount, text, target, flags, 0);
    (void)index;
    return subMenuCount;
}

// Entries must be dispatched before this, since it clears the table and releases the model. Called
// twice, it finds only an emptied entry 0 and frees nothing.
void AM_ViewMan::endMenu()
{
    for (int32_t i = 0; i <= lastMenuEntry && i < kMenuEntries; ++i)
    {
        AM_MenuEntry& entry = menuEntries[static_cast<size_t>(i)];
        if (entry.flags & AM_MenuEntry::kOwnedText)
        {
            AM_STD::log("AM_ViewMan::endMenu() freeing %s", entry.text);
            AM_FREE(const_cast<char*>(entry.text));
        }
        entry = {};
    }
    lastMenuEntry = 0;
    menuOpen = 0;
    menuOwner = nullptr;
    // Released last, because entries built from the model point at its titles.
    menuModel.reset();
}

void AM_ViewMan::sortMenus()
{
    AM_STD::log("AM_ViewMan::sortMenus() is not yet ready to go (Cocoa menu Index bug)");
}

bool AM_ViewMan::showMenu(AM_ViewControl*, int32_t)
{
    return false;
}

// beginMenu has to come first: it opens the table that the model's items are added to, and its
// endMenu would otherwise drop the model just stored.
void AM_ViewMan::popupMenuAt(const AM_Point& point, int32_t command, const AM_Menu::Menu& menu)
{
    beginMenu(nullptr, point, 0);
    showMenuModel(menu, command);
}

bool AM_ViewMan::showMenuModel(const AM_Menu::Menu& menu, int32_t command)
{
    // The table points at the model's titles, so it is built from the copy
    // kept until endMenu.
    auto copy = std::unique_ptr<AM_Menu::Item>(menu.clone());
    menuModel.reset(static_cast<AM_Menu::Menu*>(copy.release()));
    uint32_t counter = 0;
    // Top-level items are built under menu id 0, the main menu entry that beginMenu placed in the
    // table.
    for (const std::unique_ptr<AM_Menu::Item>& item : menuModel->getItems())
        item->build(*this, 0, kModelBase, counter);
    return showMenu(nullptr, command);
}

// The model gets the first chance at the command. An entry without a target counts as dealt with
// even when the model did not take it; false means a null entry or a target that refused.
bool AM_ViewMan::dispatchMenuEntry(AM_ViewControl* target, const AM_Point& point,
                                   int32_t menuContext, int32_t entryIndex,
                                   const AM_MenuEntry* entry)
{
    if (!entry)
        return false;
    if ((menuModel && menuModel->execute(static_cast<uint32_t>(entry->command))) || !target)
        return true;
    if (target->isSelected() && (entry->flags & AM_MenuEntry::kToSelection) != 0)
    {
        bool handled = false;
        // The call stands before the "||", so that each selected control receives the command even
        // after an earlier one has handled it.
        for (AM_ViewControl* control = firstSelected; control; control = control->getNextSelected())
            handled = control->handleMenuCommand(point, menuContext, entryIndex, entry) || handled;
        if (handled)
            return true;
    }
    // Reached also when the whole selection declined; a selected target is then asked once more.
    return target->handleMenuCommand(point, menuContext, entryIndex, entry);
}

// The match is exact, including case: "Panes" gives 3. Null or an unknown name gives 0, the "no
// path" folder.
int32_t AM_ViewMan::findGraphicFolder(const char* folderName) const
{
    for (int32_t i = 0; folderName && i < kGraphicFolders; ++i)
        if (std::strcmp(kGraphicFolderNames[i], folderName) == 0)
            return i;
    return 0;
}

const char* AM_ViewMan::getGraphicFolderName(int32_t index) const
{
    return index >= 0 && index < kGraphicFolders ? kGraphicFolderNames[index]
                                                 : kGraphicFolderNames[0];
}

// The folder submenus are created before any graphic is added, so they lead the list and appear
// even when empty. A graphic with path id 3 goes to "Panes"; one with id 0 or an id outside the
// table goes straight into baseMenu.
void AM_ViewMan::addGraphicsMenu(int32_t baseMenu, int32_t command)
{
    int32_t folderMenus[kGraphicFolders] = {baseMenu};
    for (int32_t folder = 1; folder < kGraphicFolders; ++folder)
        folderMenus[folder] = addSubMenu(baseMenu, kGraphicFolderNames[folder], nullptr, false);
    for (AM_Tree* node = firstGraphic; node; node = node->getNext())
    {
        auto* graphic = dynamic_cast<AM_Graphic*>(node);
        if (!graphic || !graphic->isListedInMenus())
            continue;
        const int32_t folder = graphic->getPathId();
        const int32_t menu =
            folder > 0 && folder < kGraphicFolders ? folderMenus[folder] : baseMenu;
        // The entry keeps the graphic's address and its name by pointer, so the graphic has to
        // outlive the open menu.
        const int32_t at = addMenuItem(menu, command, graphic->getName(), nullptr, 0,
                                       reinterpret_cast<uintptr_t>(graphic));
        AM_Tree* frame = graphic->getFirstChild();
        menuEntries[static_cast<size_t>(at)].objectTarget = frame ? frame : graphic;
    }
}

// A view without an instance record is looked up with an empty module name; a null view or menu
// name finds nothing.
const AM_MenuRegistry::Record* AM_ViewMan::findMenuForModule(AM_ViewMan* viewMan,
                                                             const char* menuName)
{
    if (!viewMan || !menuName)
        return nullptr;
    const AM_ViewInstanceRecord* record = viewMan->getInstanceRecord();
    return AM_MenuRegistry::find(menuName, record ? record->name : "");
}

// The menuOpen test matters for index 0: endMenu leaves lastMenuEntry at 0, so the range check
// alone would hand out the cleared entry.
const AM_MenuEntry* AM_ViewMan::getMenuEntry(int32_t index) const
{
    return index >= 0 && index <= lastMenuEntry && menuOpen
               ? &menuEntries[static_cast<size_t>(index)]
               : nullptr;
}
