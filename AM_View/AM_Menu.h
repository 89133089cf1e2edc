// The menu model of context menus: a small tree of menus whose items are
// actions (a title with a callback), separators and nested menus. Showing a
// menu flattens the tree into the view manager's menu table, each action
// taking a command number; the command chosen is handed back to the tree,
// which finds the action and calls its callback.
//
// Thread: user interface.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

class AM_ViewMan;

namespace AM_Menu
{

// Entry flags: bits of the view manager's menu entries that the popup reads.
namespace Flag
{
constexpr uint32_t kCheckable = 0x20000; // execute toggles kChecked
constexpr uint32_t kChecked = 0x40000;
constexpr uint32_t kSeparator = 0x80000;
constexpr uint32_t kDisabled = 0x400000;
constexpr uint32_t kHiddenInNormal = 0x800000;     // shown only in alternate menus
constexpr uint32_t kHiddenInAlternate = 0x1000000; // shown only in normal menus
} // namespace Flag

// The base of every menu object: a title (UTF-8; an "&" is shown as it is),
// a value handed to the view manager with the entry, and the entry flags.
class Item
{
public:
    explicit Item(std::string itemTitle, uint64_t itemValue = 0)
        : title(std::move(itemTitle)), value(itemValue)
    {
    }
    virtual ~Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // Runs the item that owns the command; false when none does.
    virtual bool execute(uint32_t command) = 0;
    // The item that owns the command, or null.
    virtual Item* findById(uint32_t command) = 0;
    // Adds the item's entries under the parent entry of the view manager's
    // menu table; actions take the commands (counter << 16) | (base & 0xFFFF)
    // in build order, counting the shared counter on.
    virtual void build(AM_ViewMan& viewMan, int32_t parentEntry, uint32_t base,
                       uint32_t& counter) = 0;
    // A deep copy with copies of the callbacks.
    virtual std::unique_ptr<Item> clone() const = 0;

    // Clears or sets the disabled flag.
    void setEnabled(bool enabled);
    // Makes the item this action's alternate, shown in alternate menus in
    // its place; the action owns it from now on (a previous alternate is
    // deleted). Only actions have alternates; other items ignore it.
    virtual void setSubMenu(std::unique_ptr<Item> alternate);
    // True hides the item in alternate menus (and shows it in normal ones).
    void setHiddenInAlternate(bool hidden);

    const std::string& getTitle() const { return title; }
    uint64_t getValue() const { return value; }
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t newFlags) { flags = newFlags; }

protected:
    std::string title;
    uint64_t value = 0;
    uint32_t flags = 0;
};

class Action : public Item
{
public:
    using Callback = std::function<void()>;

    // Flags 0, no alternate; the callback may be empty.
    Action(std::string actionTitle, uint64_t actionValue, Callback actionCallback);

    // Its own command: toggles a checkable action, calls the callback and
    // answers true. Another command goes to the alternate.
    bool execute(uint32_t command) override;
    Item* findById(uint32_t command) override;
    // One entry, then the alternate's with the same arguments.
    void build(AM_ViewMan& viewMan, int32_t parentEntry, uint32_t base, uint32_t& counter) override;
    std::unique_ptr<Item> clone() const override;
    void setSubMenu(std::unique_ptr<Item> alternate) override;

    void setCallback(Callback newCallback) { callback = std::move(newCallback); }
    // The command the last build gave the action.
    uint32_t getCommand() const { return command; }
    Item* getAlternate() const { return alternate.get(); }

private:
    std::unique_ptr<Item> alternate;
    Callback callback;
    uint32_t command = 0;
};

// Never matches a command; builds one separator entry.
class Separator : public Item
{
public:
    Separator() : Item(std::string()) {}
    bool execute(uint32_t) override { return false; }
    Item* findById(uint32_t) override { return nullptr; }
    void build(AM_ViewMan& viewMan, int32_t parentEntry, uint32_t base, uint32_t& counter) override;
    std::unique_ptr<Item> clone() const override { return std::make_unique<Separator>(); }
};

class Menu : public Item
{
public:
    using Finished = std::function<void(bool handled)>;
    // Appends beyond this many items fail with "list too long": command
    // numbers stay unique below 65,536 actions.
    static constexpr size_t kMaxItems = 65535;
    static constexpr uint32_t kSubMenuStyle = 2;

    explicit Menu(std::string menuTitle = std::string(), uint64_t menuOwner = 0,
                  uint32_t menuStyle = 0);
    // Takes the other menu's items, owner, style and finished callback; the
    // other menu keeps an empty list.
    Menu(Menu&& other) noexcept;

    // The first item that runs the command wins; the finished callback then
    // hears whether one did.
    bool execute(uint32_t command) override;
    Item* findById(uint32_t command) override;
    // A submenu entry (its title copied into the table) holding the items.
    void build(AM_ViewMan& viewMan, int32_t parentEntry, uint32_t base, uint32_t& counter) override;
    std::unique_ptr<Item> clone() const override;

    // Each appends a new action and answers it, or null with the log line
    // "list too long". The number of addAction is not used.
    Action* addAction(std::string actionTitle, int32_t number, uint64_t actionValue,
                      Action::Callback callback);
    Action* addActionWithId(std::string actionTitle, int32_t number, Action::Callback callback);
    Action* addActionSimple(std::string actionTitle, Action::Callback callback);
    Action* addActionCopy(const std::string& actionTitle, Action::Callback callback);
    void addSeparator();
    // Moves the menu's contents into a new menu appended to this one.
    Menu* addSubMenu(Menu&& menu);
    // A new empty menu with this menu's owner and the submenu style.
    Menu* addSubMenuTitled(std::string menuTitle);

    void setFinishedCallback(Finished callback) { finished = std::move(callback); }
    const std::list<std::unique_ptr<Item>>& getItems() const { return items; }
    size_t getCount() const { return items.size(); }
    uint64_t getOwner() const { return owner; }
    uint32_t getStyle() const { return style; }

private:
    bool append(std::unique_ptr<Item> item);

    std::list<std::unique_ptr<Item>> items;
    uint64_t owner = 0;
    uint32_t style = 0;
    Finished finished;
};

// Deletes every item of the list and empties it.
void freeItemList(std::list<std::unique_ptr<Item>>& list);

} // namespace AM_Menu
