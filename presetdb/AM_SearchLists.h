// The search lists of the preset browser, kept in memory and mirrored into
// one table each of the preset database: the history of the last searches
// typed (at most 10) and the searches saved under a name, into which the
// predefined searches of the tags database are copied once each.
//
// Thread: UI, and the database's open. The items are shared with the preset
// library's search folders, which see every change at once.
#pragma once

#include "presetdb/AM_SearchItem.h"
#include "presetdb/AM_Sqlite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AM_Presets
{

class Database;

// What a rename needs of the editor: a modal message box with one "OK",
// shown after the boxes already queued.
class ModalMessageQueue
{
public:
    virtual ~ModalMessageQueue() = default;
    virtual void queueModalMessageBox(const std::string& title, const std::string& text) = 0;
};

// Shows the box at once through the program's message dialog; for callers
// without an editor's queue.
class DialogMessageQueue : public ModalMessageQueue
{
public:
    void queueModalMessageBox(const std::string& title, const std::string& text) override;
};

class SearchList
{
public:
    using Item = std::shared_ptr<SearchItem>;
    // Seconds since 1970; tests replace it.
    using Clock = std::function<int64_t()>;

    explicit SearchList(Database& owner);
    virtual ~SearchList() = default;
    SearchList(const SearchList&) = delete;
    SearchList& operator=(const SearchList&) = delete;

    // A new item (the next free ID, created now) from the search field and
    // the tag filter, stored with addItem; empty when it cannot be stored.
    virtual Item createItem(const std::string& input, const std::vector<int64_t>& selectedTags,
                            const std::vector<int64_t>& selectedGroups,
                            const std::optional<std::string>& name);
    // Stores the item and appends it, then trims, drops other empty items,
    // sorts, notifies and counts a change. False (logged) when the row could
    // not be written. A failed bind throws.
    virtual bool addItem(const Item& item);
    // Fills the item from new input and stores it with updateItem.
    virtual bool updateFrom(const Item& item, const std::string& input,
                            const std::vector<int64_t>& selectedTags,
                            const std::vector<int64_t>& selectedGroups);
    // Rewrites the item's row; sorts, counts a change and tells every
    // delegate that the counts changed, whatever the write gave.
    virtual bool updateItem(const Item& item);
    virtual const std::string& title() const = 0;
    // The commands the user interface offers for the list.
    virtual const std::vector<std::string>& commands() const = 0;
    // "Clear" empties the list; any other name does nothing (false).
    virtual bool runCommand(const std::string& command);
    // Removes the other items equal to the last one with the ID.
    virtual bool dropDuplicatesOf(int64_t id) = 0;
    virtual void sort() = 0;
    virtual const std::string& tableName() const = 0;
    virtual const std::string& orderClause() const = 0;
    virtual void trimToLimit() = 0;
    // Removes the empty items other than the one with the ID.
    virtual void dropEmptyItems(int64_t id) = 0;

    // Deletes the item's row and takes it out of the list; no notification.
    void removeItem(int64_t id);
    // Renames the item when the name may be a file name; otherwise, or when
    // the database refuses the write, shows "Renaming folder failed" and
    // changes nothing.
    void renameItem(ModalMessageQueue& messages, const Item& item, const std::string& name);
    // Deletes every row and item, then notifies.
    void clearAll();
    // Replaces the items with the table's rows.
    void load();
    // The smallest ID of 0 or more that neither an item nor a row of the
    // table has (rows another process stored since the last load included).
    int64_t nextFreeID() const;
    void createTable();

    const std::vector<Item>& items() const { return list; }
    void setClock(Clock replacement);

protected:
    int64_t now() const { return clock(); }
    Database& database() { return owner; }
    // The item at the position, with its row deleted (logged on failure,
    // the item then stays).
    void removeAt(size_t index);

    std::vector<Item> list;

private:
    void bindItem(AM_Sqlite::Statement& statement, const SearchItem& item);

    Database& owner;
    Clock clock;
};

class SearchHistory : public SearchList
{
public:
    SearchHistory(Database& owner, uint64_t limit);

    const std::string& title() const override;
    const std::vector<std::string>& commands() const override;
    bool dropDuplicatesOf(int64_t id) override;
    // Newest first.
    void sort() override;
    const std::string& tableName() const override;
    const std::string& orderClause() const override;
    // Past the limit the oldest items created before now go, until the
    // list is back at the limit.
    void trimToLimit() override;
    void dropEmptyItems(int64_t id) override;

private:
    uint64_t limit;
};

class SavedSearches : public SearchList
{
public:
    explicit SavedSearches(Database& owner);

    const std::string& title() const override;
    const std::vector<std::string>& commands() const override;
    bool dropDuplicatesOf(int64_t) override { return false; }
    // By name, the ASCII letters without regard to case, as the table is
    // read; names that differ only in case in byte order, equal names by ID.
    void sort() override;
    const std::string& tableName() const override;
    const std::string& orderClause() const override;
    void trimToLimit() override {}
    void dropEmptyItems(int64_t) override {}

    // Copies the predefined searches of the tags database that were never
    // copied before; false when there is none to copy or they cannot be read.
    bool installPredefinedSearches(const AM_Sqlite::Connection& connection);
};

} // namespace AM_Presets
