// The menu model: executing, finding and building actions, separators and
// nested menus.
#include "AM_View/AM_Menu.h"

#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace AM_Menu
{

void Item::setEnabled(bool enabled)
{
    // build passes the flags as they stand at that moment, so set them before the menu is built.
    flags = enabled ? (flags & ~Flag::kDisabled) : (flags | Flag::kDisabled);
}

void Item::setSubMenu(std::unique_ptr<Item>) {}

void Item::setHiddenInAlternate(bool hidden)
{
    // Hiding in one kind of menu clears the flag for the other, because an item carrying both
    // would be shown in neither. The false case drops only its own bit and leaves kHiddenInNormal
    // as it was.
    if (hidden)
        flags = (flags | Flag::kHiddenInAlternate) & ~Flag::kHiddenInNormal;
    else
        flags &= ~Flag::kHiddenInAlternate;
}

// ------------------------------------------------------------- Action

Action::Action(std::string actionTitle, uint64_t actionValue, Callback actionCallback)
    : Item(std::move(actionTitle), actionValue), callback(std::move(actionCallback))
{
}

bool Action::execute(uint32_t chosen)
{
    // The number compared is the one the last build assigned, so the tree has to be built before a
    // command is handed to it; until then command is 0.
    if (chosen == command)
    {
        // The check mark flips before the callback runs, so a callback that reads the flags sees
        // the new state.
        if (flags & Flag::kCheckable)
            flags ^= Flag::kChecked;
        // Calling an empty std::function throws, so an action without a callback is skipped here
        // but still counts as handled.
        if (callback)
            callback();
        return true;
    }
    return alternate ? alternate->execute(chosen) : false;
}

Item* Action::findById(uint32_t chosen)
{
    if (chosen == command)
        return this;
    return alternate ? alternate->findById(chosen) : nullptr;
}

void Action::build(AM_ViewMan& viewMan, int32_t parentEntry, uint32_t base, uint32_t& counter)
{
    // The counter fills the upper 16 bits and the base the lower 16: counter 3 with base 0x12345
    // gives 0x00032345. The counter is shared by reference through the whole tree, which keeps
    // actions in different submenus apart.
    command = (counter << 16) | (base & 0xFFFF);
    ++counter;
    viewMan.addMenuItem(parentEntry, static_cast<int32_t>(command), title.c_str(), nullptr, flags,
                        value);
    // The alternate is built straight after its action, so it takes the next counter value and a
    // command of its own.
    if (alternate)
        alternate->build(viewMan, parentEntry, base, counter);
}

std::unique_ptr<Item> Action::clone() const
{
    auto copy = std::make_unique<Action>(title, value, callback);
    copy->flags = flags;
    // The constructor sets neither flags nor command. With the command copied, the clone answers
    // to the same number as the original until it is built again.
    copy->command = command;
    if (alternate)
        copy->alternate = alternate->clone();
    return copy;
}

void Action::setSubMenu(std::unique_ptr<Item> newAlternate)
{
    alternate = std::move(newAlternate);
    // Action and alternate get opposite flags, so each kind of menu shows one of the pair.
    // Starting from 0, the action ends with 0x1000000 and the alternate with 0x800000.
    flags = (flags | Flag::kHiddenInAlternate) & ~Flag::kHiddenInNormal;
    if (alternate)
        alternate->setFlags((alternate->getFlags() & ~Flag::kHiddenInAlternate) |
                            Flag::kHiddenInNormal);
}

// ---------------------------------------------------------- Separator

void Separator::build(AM_ViewMan& viewMan, int32_t parentEntry, uint32_t, uint32_t&)
{
    // A separator passes 0 as its command and leaves the counter alone, so it uses up no number.
    viewMan.addMenuItem(parentEntry, 0, "-", nullptr, Flag::kSeparator, 0);
}

// --------------------------------------------------------------- Menu

Menu::Menu(std::string menuTitle, uint64_t menuOwner, uint32_t menuStyle)
    : Item(std::move(menuTitle)), owner(menuOwner), style(menuStyle)
{
}

Menu::Menu(Menu&& other) noexcept
    : Item(std::move(other.title), other.value), items(std::move(other.items)), owner(other.owner),
      style(other.style), finished(std::move(other.finished))
{
    // The Item constructor takes only title and value, so the flags have to be carried over
    // separately. The items stay where they are in memory, and pointers to them remain valid after
    // the move.
    flags = other.flags;
    other.items.clear();
}

bool Menu::execute(uint32_t command)
{
    bool handled = false;
    // The search stops at the first item that handles the command. A nested menu that is tried
    // calls its own finished callback first, with false if the command was not its own.
    for (const std::unique_ptr<Item>& item : items)
        if ((handled = item->execute(command)))
            break;
    if (finished)
        finished(handled);
    return handled;
}

Item* Menu::findById(uint32_t command)
{
    // Depth first in list order, without running callbacks. A menu never answers itself, only
    // something found among its items.
    for (const std::unique_ptr<Item>& item : items)
        if (Item* found = item->findById(command))
            return found;
    return nullptr;
}

void Menu::build(AM_ViewMan& viewMan, int32_t parentEntry, uint32_t base, uint32_t& counter)
{
    // The new entry becomes the parent of the items, while base and counter pass through
    // unchanged; the menu itself takes no command.
    const int32_t subMenu = viewMan.addSubMenu(parentEntry, title.c_str(), nullptr, true);
    for (const std::unique_ptr<Item>& item : items)
        item->build(viewMan, subMenu, base, counter);
}

std::unique_ptr<Item> Menu::clone() const
{
    auto copy = std::make_unique<Menu>(title, owner, style);
    copy->value = value;
    copy->flags = flags;
    copy->finished = finished;
    // Items go in without the limit check of append, as the source list already kept to it.
    for (const std::unique_ptr<Item>& item : items)
        copy->items.push_back(item->clone());
    return copy;
}

bool Menu::append(std::unique_ptr<Item> item)
{
    // The list holds up to 65,535 items. A refused item is deleted on return, since this function
    // owns it by then.
    if (items.size() >= kMaxItems)
    {
        AM_STD::log("list too long");
        return false;
    }
    items.push_back(std::move(item));
    return true;
}

Action* Menu::addAction(std::string actionTitle, int32_t, uint64_t actionValue,
                        Action::Callback callback)
{
    auto action =
        std::make_unique<Action>(std::move(actionTitle), actionValue, std::move(callback));
    // The pointer is taken before the move, which leaves action null. The menu keeps ownership;
    // the caller only borrows.
    Action* stored = action.get();
    return append(std::move(action)) ? stored : nullptr;
}

Action* Menu::addActionWithId(std::string actionTitle, int32_t number, Action::Callback callback)
{
    return addAction(std::move(actionTitle), number, 0, std::move(callback));
}

Action* Menu::addActionSimple(std::string actionTitle, Action::Callback callback)
{
    return addAction(std::move(actionTitle), 0, 0, std::move(callback));
}

Action* Menu::addActionCopy(const std::string& actionTitle, Action::Callback callback)
{
    return addAction(actionTitle, 0, 0, std::move(callback));
}

void Menu::addSeparator()
{
    append(std::make_unique<Separator>());
}

Menu* Menu::addSubMenu(Menu&& menu)
{
    // The contents move out before the limit is checked, so the passed menu ends up empty even
    // when the answer is null.
    auto sub = std::make_unique<Menu>(std::move(menu));
    Menu* stored = sub.get();
    return append(std::move(sub)) ? stored : nullptr;
}

Menu* Menu::addSubMenuTitled(std::string menuTitle)
{
    auto sub = std::make_unique<Menu>(std::move(menuTitle), owner, kSubMenuStyle);
    Menu* stored = sub.get();
    return append(std::move(sub)) ? stored : nullptr;
}

void freeItemList(std::list<std::unique_ptr<Item>>& list)
{
    // The list owns its items, so pointers handed out earlier by the add functions dangle after
    // this.
    list.clear();
}

} // namespace AM_Menu
