// The root folder table: mapping file-system folders to database folder
// paths and back.
//
// A root matches a path when the path begins with the root and the match
// ends at a separator (or at the end of the path): a root "/data/P" must not
// capture "/data/Presets/a".
//
// A file-system path below a folder whose name holds the database separator
// has no database path.
#include "presetdb/AM_PresetDatabaseImpl.h"

#include <algorithm>

namespace AM_Presets
{

namespace
{

bool beginsWithFolder(std::string_view text, std::string_view prefix, char separator)
{
    if (prefix.empty() || text.compare(0, prefix.size(), prefix) != 0)
        return false;
    return text.size() == prefix.size() || prefix.back() == separator ||
           text[prefix.size()] == separator;
}

std::vector<std::string_view> dbElements(std::string_view path)
{
    std::vector<std::string_view> elements;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find(kDbSeparator, start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            elements.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return elements;
}

} // namespace

void Database::Impl::addRootFolder(const std::string& dbRootPath,
                                   const boost::filesystem::path& folder)
{
    const auto elements = dbElements(dbRootPath);
    for (const RootFolder& root : rootTable)
        if (dbElements(root.dbRootPath) == elements)
            return;
    rootTable.push_back({dbRootPath, folder});
}

std::string Database::Impl::databasePath(const boost::filesystem::path& path) const
{
    const RootFolder* root = rootHolding(path);
    if (!root)
        return std::string();
    std::string rest = path.string().substr(root->folder.string().size());
    // A folder whose name holds the separator is left out of the library:
    // its path would read as another folder's ("a\b" as "b" inside "a").
    if (!fitsDbPath(rest))
        return std::string();
    std::replace(rest.begin(), rest.end(), '/', kDbSeparator);
    return joinDbPath(root->dbRootPath, rest);
}

const RootFolder* Database::Impl::rootHolding(const boost::filesystem::path& file) const
{
    const std::string& text = file.string();
    for (const RootFolder& root : rootTable)
        if (beginsWithFolder(text, root.folder.string(), '/'))
            return &root;
    return nullptr;
}

boost::filesystem::path Database::Impl::fileSystemPath(std::string_view dbPath) const
{
    for (const RootFolder& root : rootTable)
    {
        if (!beginsWithFolder(dbPath, root.dbRootPath, kDbSeparator))
            continue;
        std::string rest(dbPath.substr(root.dbRootPath.size()));
        std::replace(rest.begin(), rest.end(), kDbSeparator, '/');
        rest.erase(0, rest.find_first_not_of('/'));
        return rest.empty() ? root.folder : root.folder / rest;
    }
    return boost::filesystem::path();
}

boost::filesystem::path Database::Impl::rootFileSystemFolder(std::string_view dbPath) const
{
    for (const RootFolder& root : rootTable)
        if (beginsWithFolder(dbPath, root.dbRootPath, kDbSeparator))
            return root.folder;
    return boost::filesystem::path(std::string(dbPath));
}

std::string Database::Impl::rootDatabaseFolder(std::string_view dbPath) const
{
    for (const RootFolder& root : rootTable)
        if (beginsWithFolder(dbPath, root.dbRootPath, kDbSeparator))
            return root.dbRootPath;
    return std::string(dbPath);
}

} // namespace AM_Presets
