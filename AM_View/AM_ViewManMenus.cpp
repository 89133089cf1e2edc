// The view manager's flat menu table: a menu is built entry by entry between
// beginMenu and endMenu, submenus named by their ids.
#include "AM_View/AM_ViewMan.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"

#include <cstring>

namespace
{

// An owned copy of at most 63 characters.
char* copyText(const char* text)
{
    auto* copy = static_cast<char*>(AM_MALLOC(AM_MenuEntry::kTextBytes));
    const size_t length = text ? std::strlen(text) : 0;
    const size_t kept =
        length < AM_MenuEntry::kTextBytes - 1 ? length : AM_MenuEntry::kTextBytes - 1;
    std::memcpy(copy, text ? text : "", kept);
    copy[kept] = 0;
    return copy;
}

} // namespace

void AM_ViewMan::beginMenu(AM_ViewControl* owningControl, const AM_Point& point, int32_t command)
{
    if (menuOpen)
        endMenu();
    menuOwner = owningControl;
    menuPosition = point;
    lastMenuEntryWasSeparator = 1;
    menuEntries[0] = {"MainMenu", AM_MenuEntry::kSubMenu, command, 0, nullptr};
    subMenuCount = 0;
    lastMenuEntry = 0;
    menuOpen = 1;
}

int32_t AM_ViewMan::addMenuItem(int32_t subMenu, int32_t command, const char* text,
                                AM_ViewControl* target, uint32_t flags, uint64_t data)
{
    const bool separator = (flags & AM_MenuEntry::kSeparator) != 0;
    if (separator && lastMenuEntryWasSeparator)
        return 0;
    lastMenuEntryWasSeparator = separator ? 1 : 0;
    if (++lastMenuEntry >= kMenuEntries)
    {
        AM_STD::log("WARNING: more than max MenuItems!\n");
        lastMenuEntry = kMenuEntries - 1;
        if (menuEntries[lastMenuEntry].flags & AM_MenuEntry::kOwnedText)
            AM_FREE(const_cast<char*>(menuEntries[lastMenuEntry].text));
    }
    AM_MenuEntry& entry = menuEntries[lastMenuEntry];
    entry.text = (flags & AM_MenuEntry::kOwnedText) ? copyText(text) : text;
    entry.flags = (static_cast<uint32_t>(subMenu) & 0xFFFF) | flags;
    entry.command = command;
    entry.data = data;
    entry.target = target;
    return lastMenuEntry;
}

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
}

const AM_MenuEntry* AM_ViewMan::getMenuEntry(int32_t index) const
{
    return index >= 0 && index <= lastMenuEntry && menuOpen
               ? &menuEntries[static_cast<size_t>(index)]
               : nullptr;
}
