// The write side of the preset database for single presets: tags, marks,
// text fields, names and folder paths.
//
// Every edit logs an SQLite failure and returns its neutral result; the ones
// that change one row commit it by themselves (or join the caller's
// transaction) and count one change.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <sqlite3.h>

namespace AM_Presets
{

namespace
{

constexpr const char* kInsertTag = "INSERT INTO main.tagMap(presetID,tagID) VALUES(?,?);";
constexpr const char* kDeleteTag = "DELETE FROM main.tagMap WHERE presetID=? AND tagID=?;";
constexpr int32_t kCategoryTagLimit = 10;

// One edit statement with integer parameters that counts a change whatever
// its step gave; true when the step completed, false (logged) on an error.
bool countedEdit(Database::Impl& impl, const char* sql, std::initializer_list<int64_t> values)
{
    try
    {
        const auto writer = impl.lockWriter();
        const int rc = AM_Sqlite::stepWithIntegers(impl.connection(), sql, values);
        impl.countChange();
        return rc == SQLITE_DONE;
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

// The number of the record's tags that lie in sub-groups of the first
// top-level group named "Categories"; 0 without such a group.
int32_t categoryTagCount(const AM_Tags::Description& model, const PresetMetaData& record)
{
    const AM_Tags::TagGroup* categories = nullptr;
    for (const AM_Tags::TagGroup& group : model.groups)
        if (!group.parentID && group.name == "Categories")
        {
            categories = &group;
            break;
        }
    if (!categories)
        return 0;
    size_t count = 0;
    for (const auto& [groupID, tagIDs] : record.tags)
        for (const AM_Tags::TagGroup& group : model.groups)
            if (group.tagGroupID == groupID)
            {
                if (group.parentID == categories->tagGroupID)
                    count += tagIDs.size();
                break;
            }
    return static_cast<int32_t>(count);
}

} // namespace

bool Database::Impl::addTag(int64_t presetID, int64_t tagID)
{
    if (tagID == -1)
        return false;
    try
    {
        if (exceedsCategoryLimit(presetID, tagID))
            return false;
        if (hasTag(presetID, tagID))
            return true;
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
        return false;
    }
    return countedEdit(*this, kInsertTag, {presetID, tagID});
}

bool Database::Impl::exceedsCategoryLimit(int64_t presetID, int64_t tagID)
{
    const AM_Tags::TagGroup* group = tags.groupOfTag(tagID);
    if (!group || !group->parentID)
        return false;
    const std::unique_ptr<PresetMetaData> record = presetMetaData(presetID);
    return record && categoryTagCount(tags, *record) >= kCategoryTagLimit;
}

bool Database::Impl::tagsNoCheck(int64_t presetID, const std::vector<int64_t>& tagIDs)
{
    try
    {
        const auto writer = lockWriter();
        AM_Sqlite::Statement insert(db, kInsertTag);
        for (int64_t tagID : tagIDs)
        {
            insert.bindInt64(1, presetID);
            insert.bindInt64(2, tagID);
            if (insert.step() != SQLITE_DONE)
                return false;
            insert.reset();
        }
        return true;
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("Database::Impl::tagsNoCheck - sqlite error:%s\n", e.what());
    }
    return false;
}

bool Database::Impl::removeTag(int64_t presetID, int64_t tagID)
{
    return countedEdit(*this, kDeleteTag, {presetID, tagID});
}

bool Database::Impl::removeTagsInRange(int64_t presetID, int64_t low, int64_t high)
{
    return countedEdit(*this, "DELETE FROM main.tagMap WHERE presetID=? AND tagID>=? AND tagID<=?;",
                       {presetID, low, high});
}

bool Database::Impl::setFavouriteMark(int64_t presetID, int32_t mark)
{
    // A model read while another process was still writing the tags
    // database may lack the marks: the complete one is read first.
    refreshIncompleteTagModel();
    const AM_Tags::TagGroup* marks = tags.findGroupByName("Favourites", AM_Tags::sameName);
    if (!marks || marks->tags.empty())
    {
        AM_logFormatted("setFavouriteMark: mark {} of preset {} not set, the tag model has no "
                        "favourite marks",
                        mark, presetID);
        return false;
    }
    // The mark is a position in the group's tags: anything past them would
    // name no tag at all.
    if (mark != -1 && (mark < 0 || static_cast<size_t>(mark) >= marks->tags.size()))
    {
        AM_logFormatted("setFavouriteMark: mark {} of preset {} ignored, marks are 0..{}", mark,
                        presetID, marks->tags.size() - 1);
        return false;
    }
    try
    {
        const auto writer = lockWriter();
        // A preset carries one mark: from reading its mark to writing the
        // new one, no other process may write a mark of its own (a caller's
        // transaction covers that already).
        std::optional<AM_Sqlite::TransactionGuard> transaction;
        if (sqlite3_get_autocommit(db.get()) != 0)
            transaction.emplace(db, AM_Sqlite::TransactionGuard::Begin::immediate);
        AM_Sqlite::Statement current(db, "select tagID FROM main.tagMap WHERE presetID = ? AND "
                                         "tagID >= ? AND tagID <= ?;");
        current.bindInt64(1, presetID);
        current.bindInt64(2, marks->tags.front().tagID);
        current.bindInt64(3, marks->tags.back().tagID);
        std::optional<int64_t> existing;
        if (current.step() == SQLITE_ROW)
            existing = current.columnInt64(0);
        current.reset();
        if (!existing && mark == -1)
            return true;
        const int64_t wanted = mark == -1 ? -1 : marks->tags[static_cast<size_t>(mark)].tagID;
        int rc = SQLITE_DONE;
        if (!existing)
            rc = AM_Sqlite::stepWithIntegers(db, kInsertTag, {presetID, wanted});
        else if (mark != -1)
            rc = AM_Sqlite::stepWithIntegers(
                db, "UPDATE main.tagMap SET tagID=? WHERE presetID=? AND tagID=?;",
                {wanted, presetID, *existing});
        else
            rc = AM_Sqlite::stepWithIntegers(db, kDeleteTag, {presetID, *existing});
        countChange();
        if (transaction)
            transaction->commit();
        return rc == SQLITE_DONE;
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
    return false;
}

bool Database::Impl::setPresetField(int64_t presetID, int32_t field, const std::string& value)
{
    const char* column = presetFieldColumn(field);
    try
    {
        const auto writer = lockWriter();
        AM_Sqlite::Statement update(db, std::string("UPDATE main.presets SET ") + column +
                                            "=? WHERE presetID=?;");
        update.bindText(1, value);
        update.bindInt64(2, presetID);
        update.stepRow();
        countChange();
        return true;
    }
    catch (const std::runtime_error& e)
    {
        // The log's own engine has no 64-bit conversion: the ID is formatted
        // first, the value too, so that a "%" in it stays text.
        AM_logFormatted("could not change field {} to '{}' for presetID {}, error: {}\n", column,
                        value, presetID, e.what());
    }
    return false;
}

bool Database::Impl::renameBankOrAuthor(int32_t field, const std::string& oldValue,
                                        const std::string& newValue)
{
    const char* sql = nullptr;
    if (field == 1)
        sql = "UPDATE main.presets SET author=? WHERE author=?;";
    else if (field == 7)
        sql = "UPDATE main.presets SET bank=? WHERE bank=?;";
    else
        return false;
    try
    {
        const auto writer = lockWriter();
        AM_Sqlite::Statement update(db, sql);
        update.bindText(1, newValue);
        update.bindText(2, oldValue);
        update.stepRow();
        countChange();
        return true;
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("ERROR: Database::Impl::updateBankName() query '%s' sqlite error:%s\n", sql,
                    e.what());
    }
    return false;
}

void Database::Impl::renamePreset(int64_t presetID, const std::string& name)
{
    runTransaction(
        [&]
        {
            AM_Sqlite::Statement update(db, "UPDATE main.presets SET name=? WHERE presetID=?;");
            update.bindText(1, name);
            update.bindInt64(2, presetID);
            update.step();
            countChange();
        },
        FailureReport::afterRollback,
        [](const std::exception& e) { AM_STD::log("sqlite error:%s\n", e.what()); });
}

void Database::Impl::setPresetPath(int64_t presetID, const std::string& dbFolderPath)
{
    try
    {
        const auto writer = lockWriter();
        AM_Sqlite::Statement update(db, "UPDATE main.presets SET path=? WHERE presetID=?;");
        update.bindText(1, dbFolderPath);
        update.bindInt64(2, presetID);
        update.step();
        countChange();
    }
    catch (const std::runtime_error& e)
    {
        AM_STD::log("sqlite error:%s\n", e.what());
    }
}

void Database::Impl::dropOtherRowsOfFile(int64_t presetID)
{
    // The same file: the name spelt alike (two spellings in case are two
    // files), the same format and folder, another ID.
    const std::string others =
        "(SELECT o.presetID FROM main.presets o, main.presets p WHERE p.presetID=? AND "
        "o.presetID<>p.presetID AND o.name=p.name AND o.format=p.format AND o.path=p.path)";
    runTransaction(
        [&]
        {
            AM_Sqlite::Statement tags(db,
                                      "DELETE FROM main.tagMap WHERE presetID IN " + others + ";");
            tags.bindInt64(1, presetID);
            tags.stepRow();
            AM_Sqlite::Statement rows(db,
                                      "DELETE FROM main.presets WHERE presetID IN " + others + ";");
            rows.bindInt64(1, presetID);
            rows.stepRow();
            if (sqlite3_changes(db.get()) > 0)
                countChange();
        },
        FailureReport::afterRollback,
        [](const std::exception& e) { AM_STD::log("sqlite error:%s\n", e.what()); });
}

} // namespace AM_Presets
