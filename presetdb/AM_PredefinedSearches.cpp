// The predefined searches shipped beside the NKS map, compiled into the tags
// database, from which the saved searches copy each one once.
#include "presetdb/AM_TagsDatabase.h"

#include "AM_Files/AM_FileView.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <nlohmann/json.hpp>

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace AM_Tags
{

boost::filesystem::path predefinedSearchesPathFor(const boost::filesystem::path& nksmapPath)
{
    return nksmapPath.parent_path() / (nksmapPath.stem().string() + "_PredefinedSearches.json");
}

void createPredefinedSearches(const AM_Sqlite::Connection& connection,
                              const boost::filesystem::path& jsonPath)
{
    AM_Sqlite::execute(connection, "DROP TABLE IF EXISTS predefinedSearches;");
    boost::system::error_code ec;
    if (!boost::filesystem::exists(jsonPath, ec))
    {
        AM_STD::log("No file @ '%s' - Predefined Searches are not created.",
                    jsonPath.string().c_str());
        return;
    }
    // A named pipe or a device under the file's name is no file of searches:
    // reading it would wait for a writer.
    if (!boost::filesystem::is_regular_file(jsonPath, ec))
    {
        AM_STD::log("'%s' is not a regular file - Predefined Searches are not created.",
                    jsonPath.string().c_str());
        return;
    }
    AM_STD::log("Creating Predefined Searches from file '%s':", jsonPath.string().c_str());
    AM_Sqlite::execute(connection, "CREATE TABLE predefinedSearches(id TEXT NOT NULL, name TEXT "
                                   "NOT NULL, search TEXT NOT NULL);");
    // Read through a view, which refuses such a file put in its place since.
    const AM_FileView::Handle file = AM_FileView::viewOfFile(jsonPath);
    if (!file)
        throw std::runtime_error("cannot read " + jsonPath.string());
    const char* first = AM_FileView::data(file) ? AM_FileView::data(file) : "";
    const nlohmann::json root = nlohmann::json::parse(first, first + AM_FileView::size(file));
    if (root.is_null())
        return;
    if (!root.is_object())
        (void)root.at("predefinedSearches"); // raises the JSON library's type error
    const auto searches = root.find("predefinedSearches");
    if (searches == root.end() || searches->is_null())
        return;
    AM_Sqlite::Statement insert(connection,
                                "INSERT INTO predefinedSearches(id, name, search) VALUES(?,?,?);");
    int count = 0;
    // An array element by element, an object value by value.
    for (const nlohmann::json& element : *searches)
    {
        const std::string id = element.at("id").get<std::string>();
        const std::string name = element.at("name").get<std::string>();
        const std::string search = element.at("search").get<std::string>();
        AM_STD::log("  %d-id:'%s' name:'%s' search:'%s'", ++count, id.c_str(), name.c_str(),
                    search.c_str());
        insert.bindText(1, id);
        insert.bindText(2, name);
        insert.bindText(3, search);
        insert.stepRow();
        insert.reset();
    }
}

} // namespace AM_Tags
