// The search history and the saved searches: their items, their tables in
// the preset database and the copying of the predefined searches.
#include "presetdb/AM_SearchLists.h"

#include "AM_Files/AM_Dialog.h"
#include "AM_Files/AM_FileNames.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presetdb/AM_PresetDatabaseImpl.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <set>

namespace AM_Presets
{

namespace
{

void bindTextOrNull(AM_Sqlite::Statement& statement, int index, const std::string& text)
{
    if (text.empty())
        statement.bindNull(index);
    else
        statement.bindText(index, text);
}

} // namespace

void DialogMessageQueue::queueModalMessageBox(const std::string& title, const std::string& text)
{
    AM_Dialog(title, text, {"OK"}, 0);
}

SearchList::SearchList(Database& owner)
    : owner(owner), clock([] { return static_cast<int64_t>(std::time(nullptr)); })
{
}

void SearchList::setClock(Clock replacement)
{
    if (replacement)
        clock = std::move(replacement);
}

SearchList::Item SearchList::createItem(const std::string& input,
                                        const std::vector<int64_t>& selectedTags,
                                        const std::vector<int64_t>& selectedGroups,
                                        const std::optional<std::string>& name)
{
    auto item = std::make_shared<SearchItem>();
    item->ID = nextFreeID();
    item->created = now();
    item->setFromInput(input, selectedTags, selectedGroups, owner.impl().tagModel());
    if (name)
        item->name = *name;
    return addItem(item) ? item : nullptr;
}

void SearchList::bindItem(AM_Sqlite::Statement& statement, const SearchItem& item)
{
    statement.bindInt64(1, item.ID);
    statement.bindInt64(2, item.created);
    bindTextOrNull(statement, 3, item.name);
    bindTextOrNull(statement, 4, item.searchString);
    bindTextOrNull(statement, 5, item.searchPath);
    bindTextOrNull(statement, 6, joinIDs(item.tagsIncluded, ","));
    bindTextOrNull(statement, 7, joinIDs(item.tagsExcluded, ","));
    bindTextOrNull(statement, 8, joinIDs(item.allInGroup, ","));
    statement.bindText(9, item.userInput);
}

bool SearchList::addItem(const Item& item)
{
    Database::Impl& impl = owner.impl();
    {
        const auto writer = impl.lockWriter();
        AM_Sqlite::Statement insert(
            impl.connection(),
            "INSERT INTO " + tableName() +
                "(ID, created, name, searchString, searchPath, tagsIncluded, "
                "tagsExcluded, allInGroup, userInput) VALUES(?,?,?,?,?,?,?,?,?);");
        bindItem(insert, *item);
        if (insert.step() != SQLITE_DONE)
        {
            AM_STD::log("Failed to add search item with ID:%d", static_cast<int32_t>(item->ID));
            return false;
        }
    }
    list.push_back(item);
    trimToLimit();
    dropEmptyItems(item->ID);
    sort();
    impl.notifySearchesChanged();
    impl.countChange();
    return true;
}

bool SearchList::updateFrom(const Item& item, const std::string& input,
                            const std::vector<int64_t>& selectedTags,
                            const std::vector<int64_t>& selectedGroups)
{
    item->setFromInput(input, selectedTags, selectedGroups, owner.impl().tagModel());
    return updateItem(item);
}

bool SearchList::updateItem(const Item& item)
{
    Database::Impl& impl = owner.impl();
    int rc = SQLITE_OK;
    {
        const auto writer = impl.lockWriter();
        AM_Sqlite::Statement update(
            impl.connection(),
            "UPDATE " + tableName() +
                " SET  created = ?2, name = ?3, searchString = ?4, searchPath = ?5, tagsIncluded "
                "= ?6, tagsExcluded = ?7, allInGroup = ?8, userInput = ?9 WHERE ID = ?1 AND "
                "created = ?2;");
        bindItem(update, *item);
        rc = update.step();
    }
    if (rc != SQLITE_DONE)
        AM_STD::logAt(AM_STD::LogLevel::error, "Failed to update search item with ID:%d: %s\n",
                      static_cast<int32_t>(item->ID), sqlite3_errstr(rc));
    sort();
    impl.countChange();
    for (DatabaseUpdatesDelegate* delegate : std::vector(impl.delegates()))
        delegate->countsChanged(owner);
    return rc == SQLITE_DONE;
}

bool SearchList::runCommand(const std::string& command)
{
    if (command != "Clear")
        return false;
    clearAll();
    return true;
}

void SearchList::removeItem(int64_t id)
{
    const auto it =
        std::find_if(list.begin(), list.end(), [id](const Item& item) { return item->ID == id; });
    if (it != list.end())
        removeAt(static_cast<size_t>(it - list.begin()));
}

// The rows of an item are found by its ID and its creation time: IDs are
// used again, and another process may have deleted a search and stored a
// new one under its ID since this list was loaded; that one is left alone.
void SearchList::removeAt(size_t index)
{
    try
    {
        const SearchItem& item = *list[index];
        owner.impl().write("DELETE FROM " + tableName() + " WHERE ID=" + std::to_string(item.ID) +
                           " AND created=" + std::to_string(item.created) + ";");
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
    catch (const std::exception& e)
    {
        AM_STD::logAt(AM_STD::LogLevel::error, "error:%s\n", e.what());
    }
}

void SearchList::renameItem(ModalMessageQueue& messages, const Item& item, const std::string& name)
{
    if (!isValidFileName(name))
    {
        messages.queueModalMessageBox("Renaming folder failed",
                                      "The name '" + name + "' can't be used.");
        return;
    }
    if (!item)
        return;
    try
    {
        Database::Impl& impl = owner.impl();
        const auto writer = impl.lockWriter();
        AM_Sqlite::Statement update(impl.connection(),
                                    "UPDATE " + tableName() +
                                        " SET name = ? WHERE ID = ? AND created = ?;");
        update.bindText(1, name);
        update.bindInt64(2, item->ID);
        update.bindInt64(3, item->created);
        const int rc = update.step();
        if (rc != SQLITE_DONE)
            AM_Sqlite::throwOnError(rc);
        item->name = name;
        sort();
    }
    catch (const std::exception& e)
    {
        // The write was refused (another host holds the library's write
        // lock, or the file cannot be written): the search keeps its name,
        // and the user hears why, so as to try again.
        AM_STD::logAt(AM_STD::LogLevel::error, "error:%s\n", e.what());
        messages.queueModalMessageBox("Renaming folder failed",
                                      "The search could not be renamed to '" + name +
                                          "': " + e.what() + ".");
    }
}

void SearchList::clearAll()
{
    try
    {
        owner.impl().write("DELETE FROM " + tableName() + ";");
        list.clear();
        owner.impl().notifySearchesChanged();
    }
    catch (const std::exception& e)
    {
        AM_STD::logAt(AM_STD::LogLevel::error, "sqlite error:%s\n", e.what());
    }
}

void SearchList::load()
{
    Database::Impl& impl = owner.impl();
    try
    {
        AM_Sqlite::Statement rows(impl.connection(),
                                  "SELECT ID, created, name, searchString, searchPath, "
                                  "tagsIncluded, tagsExcluded, allInGroup, userInput FROM " +
                                      tableName() + " ORDER BY " + orderClause() + ";");
        // An item that is still a row stays the same object: the browser's
        // search being typed and the search folders hold it, and a copy
        // would leave their changes outside the list.
        std::vector<Item> previous = std::move(list);
        list.clear();
        Item newest;
        while (rows.stepRow())
        {
            const int64_t id = rows.columnInt64(0);
            const int64_t created = rows.columnInt64(1);
            const auto kept = std::find_if(previous.begin(), previous.end(),
                                           [&](const Item& old)
                                           { return old->ID == id && old->created == created; });
            auto item = kept != previous.end() ? *kept : std::make_shared<SearchItem>();
            item->ID = id;
            item->created = created;
            item->name = rows.columnText(2);
            item->searchString = rows.columnText(3);
            item->searchPath = rows.columnText(4);
            item->tagsIncluded = splitIDs(rows.columnText(5));
            item->tagsExcluded = splitIDs(rows.columnText(6));
            item->allInGroup = splitIDs(rows.columnText(7));
            item->userInput = rows.columnText(8);
            list.push_back(item);
            if (!newest || item->created > newest->created)
                newest = item;
        }
        if (newest && dropDuplicatesOf(newest->ID))
            return;
        impl.notifySearchesChanged();
    }
    catch (const std::exception& e)
    {
        AM_STD::logAt(AM_STD::LogLevel::error, "sqlite error:%s\n", e.what());
    }
}

int64_t SearchList::nextFreeID() const
{
    std::set<int64_t> taken;
    for (const Item& item : list)
        taken.insert(item->ID);
    // Another process (a second host, another instance) may have stored rows
    // this list has not loaded yet: an ID of theirs would make the new row's
    // insert fail, and the search the user saved or typed would be lost.
    try
    {
        AM_Sqlite::Statement rows(owner.impl().connection(), "SELECT ID FROM " + tableName() + ";");
        while (rows.stepRow())
            taken.insert(rows.columnInt64(0));
    }
    catch (const std::exception& e)
    {
        AM_STD::logAt(AM_STD::LogLevel::error, "sqlite error:%s\n", e.what());
    }
    int64_t id = 0;
    while (taken.count(id))
        ++id;
    return id;
}

void SearchList::createTable()
{
    try
    {
        owner.impl().write("CREATE TABLE " + tableName() +
                           "(ID INTEGER PRIMARY KEY NOT NULL,created INT NOT NULL,name TEXT,"
                           "searchString TEXT,searchPath TEXT,tagsIncluded TEXT,tagsExcluded "
                           "TEXT,allInGroup TEXT,userInput TEXT);");
    }
    catch (const std::exception& e)
    {
        AM_STD::logAt(AM_STD::LogLevel::error, "sqlite error:%s\n", e.what());
    }
}

// ---- history ----

SearchHistory::SearchHistory(Database& owner, uint64_t limit) : SearchList(owner), limit(limit) {}

const std::string& SearchHistory::title() const
{
    static const std::string text = "Search History";
    return text;
}

const std::vector<std::string>& SearchHistory::commands() const
{
    static const std::vector<std::string> names = {"Clear"};
    return names;
}

bool SearchHistory::dropDuplicatesOf(int64_t id)
{
    Item reference;
    for (const Item& item : list)
        if (item->ID == id)
            reference = item;
    if (!reference)
        return false;
    bool removed = false;
    for (size_t i = list.size(); i-- > 0;)
    {
        const SearchItem& item = *list[i];
        if (item.ID != id && !item.isEmpty() && item == *reference)
        {
            // A row the database would not delete (logged) stays, and so
            // does its item: that one was not dropped.
            const size_t before = list.size();
            removeAt(i);
            removed = removed || list.size() < before;
        }
    }
    if (!removed)
        return false;
    database().impl().countChange();
    database().impl().notifySearchesChanged();
    return true;
}

void SearchHistory::sort()
{
    std::sort(list.begin(), list.end(),
              [](const Item& a, const Item& b) { return a->created > b->created; });
}

const std::string& SearchHistory::tableName() const
{
    static const std::string text = "main.searchHistory";
    return text;
}

const std::string& SearchHistory::orderClause() const
{
    static const std::string text = "created DESC";
    return text;
}

// Usually one item is over the limit. A table that another host wrote to
// at the same time may have left more (both dropped the same oldest row),
// and the list read from it holds them all: they go too, oldest first.
void SearchHistory::trimToLimit()
{
    const int64_t current = now();
    while (list.size() > limit)
    {
        std::optional<size_t> oldest;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->created < current &&
                (!oldest || list[i]->created < list[*oldest]->created))
                oldest = i;
        const size_t before = list.size();
        if (oldest)
            removeAt(*oldest);
        if (list.size() == before)
            return; // nothing older than now, or its row could not be deleted
    }
}

void SearchHistory::dropEmptyItems(int64_t id)
{
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->isEmpty() && list[i]->ID != id)
            removeAt(i);
}

// ---- saved searches ----

SavedSearches::SavedSearches(Database& owner) : SearchList(owner) {}

const std::string& SavedSearches::title() const
{
    static const std::string text = "Saved Searches";
    return text;
}

const std::vector<std::string>& SavedSearches::commands() const
{
    static const std::vector<std::string> names;
    return names;
}

// The order the table's rows are read in ("name COLLATE NOCASE, name, ID"):
// the ASCII letters without regard to case, then names that differ only in
// case in byte order, then searches of one name (those saved without a
// name, above all) by ID, in the order they were saved. The list so keeps
// its order through an add or a rename and the next load.
void SavedSearches::sort()
{
    const auto folded = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    const auto before = [&](const std::string& a, const std::string& b)
    {
        const auto less = [&](char x, char y)
        { return folded(static_cast<unsigned char>(x)) < folded(static_cast<unsigned char>(y)); };
        if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less))
            return true;
        if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less))
            return false;
        return a < b;
    };
    std::sort(list.begin(), list.end(),
              [&](const Item& a, const Item& b)
              {
                  if (a->name != b->name)
                      return before(a->name, b->name);
                  return a->ID < b->ID;
              });
}

const std::string& SavedSearches::tableName() const
{
    static const std::string text = "main.savedSearches";
    return text;
}

const std::string& SavedSearches::orderClause() const
{
    static const std::string text = "name COLLATE NOCASE, name, ID";
    return text;
}

bool SavedSearches::installPredefinedSearches(const AM_Sqlite::Connection& connection)
{
    struct Predefined
    {
        std::string id, name, search;
    };
    try
    {
        if (!AM_Sqlite::tableExists(connection, "tagsDB.predefinedSearches"))
            return false;
        // Read and copied in one write transaction: another host opening the
        // library at the same time waits (or gives up), and then finds them
        // recorded, instead of copying each predefined search a second time.
        const auto writer = database().impl().lockWriter();
        AM_Sqlite::TransactionGuard transaction(connection,
                                                AM_Sqlite::TransactionGuard::Begin::immediate);
        if (!AM_Sqlite::tableExists(connection, "main.installedSearches"))
            database().impl().write("CREATE TABLE main.installedSearches(id TEXT NOT NULL);");
        std::vector<Predefined> pending;
        {
            AM_Sqlite::Statement rows(connection,
                                      "SELECT id, name, search FROM tagsDB.predefinedSearches "
                                      "WHERE id NOT IN (SELECT id FROM main.installedSearches);");
            while (rows.stepRow())
                pending.push_back({rows.columnText(0), rows.columnText(1), rows.columnText(2)});
        }
        if (pending.empty())
        {
            transaction.commit();
            return false;
        }
        for (const Predefined& search : pending)
        {
            try
            {
                AM_STD::log("Creating Saved Search: '%s'-'%s'-'%s'", search.id.c_str(),
                            search.name.c_str(), search.search.c_str());
                createItem(search.search, {}, {}, search.name);
                // Recorded whether or not the item was stored: a predefined
                // search is copied at most once, also after the user deleted
                // it.
                AM_Sqlite::Statement record(connection,
                                            "INSERT INTO main.installedSearches(id) VALUES(?);");
                record.bindText(1, search.id);
                record.step();
            }
            catch (const std::exception& e)
            {
                AM_STD::log("sqlite error:%s\n", e.what());
            }
        }
        try
        {
            transaction.commit();
        }
        catch (const std::exception& e)
        {
            // Rolled back: the copies made in memory are no rows; the list
            // is read again so that it shows what the table holds.
            AM_STD::log("sqlite error:%s\n", e.what());
            load();
            return false;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        return false;
    }
}

} // namespace AM_Presets
