// An opened preset database over a real file for the edit, folder cache and
// favourites tests, with the tags database of writeTagsDatabase and the
// roots "\Local" and "\User" on real folders; a delegate that records what
// it hears.
#pragma once

#include "DatabaseFixture.h"
#include "TagsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qxr_test
{

// Hears every notification the edits send, in order, as "presets",
// "folders" and "searches".
class NotedDelegate : public AM_Presets::DatabaseUpdatesDelegate
{
public:
    explicit NotedDelegate(std::vector<std::string>& heard, std::string name)
        : heard(heard), name(std::move(name))
    {
    }
    void presetsChanged(AM_Presets::Database&) override { heard.push_back(name + " presets"); }
    void foldersChanged(AM_Presets::Database&) override { heard.push_back(name + " folders"); }
    void searchesChanged(AM_Presets::Database&) override { heard.push_back(name + " searches"); }
    void countsChanged(AM_Presets::Database&) override { heard.push_back(name + " counts"); }

    std::vector<std::string>& heard;
    std::string name;
};

class EditsDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeTagsDatabase(f.tags + "db");
        std::filesystem::create_directories(local);
        std::filesystem::create_directories(user);
        database.addRootFolder("\\Local", local);
        database.addRootFolder("\\User", user);
        impl.setScanProcedure(skipScan);
        openDb(impl, f);
        finishScan(impl);
    }

    // Inserts a preset row with the ID, name, format and database folder.
    void preset(int64_t id, const std::string& name, const std::string& folder, int format = 1)
    {
        AM_Sqlite::Statement insert(impl.connection(),
                                    "INSERT INTO presets VALUES(?,?,?,?,0,'','','','');");
        insert.bindInt64(1, id);
        insert.bindText(2, name);
        insert.bindInt64(3, format);
        insert.bindText(4, folder);
        insert.stepRow();
    }
    void tag(int64_t presetID, int64_t tagID)
    {
        sql("INSERT INTO tagMap VALUES(" + std::to_string(presetID) + "," + std::to_string(tagID) +
            ");");
    }
    void sql(const std::string& text) { AM_Sqlite::execute(impl.connection(), text); }
    std::string rows(const std::string& query) { return rowsOf(impl.connection(), query); }
    int64_t number(const std::string& query)
    {
        return AM_Sqlite::queryInt64(impl.connection(), query);
    }
    int64_t dbcc() { return number("SELECT dbcc FROM globals;"); }
    std::string tagsOf(int64_t presetID)
    {
        return rows("SELECT tagID FROM tagMap WHERE presetID=" + std::to_string(presetID) +
                    " ORDER BY tagID;");
    }

    DbFolder f;
    std::string local = f.dir.file("Local");
    std::string user = f.dir.file("User");
    AM_Presets::Database database{f.db};
    AM_Presets::Database::Impl& impl = database.impl();
};

} // namespace qxr_test
