// The library probe's metadata commands: giving an author or a bank to
// presets, renaming or merging a value, tagging files and consolidating a
// folder's headers.
#include "presetdb/AM_PresetDatabaseImpl.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetCategorySupport.h"
#include "tools/library-probe/ProbeCommands.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace qxr_library
{

bool ProbeCommands::authorAssign()
{
    return assignValue(kAuthorFieldCode);
}

bool ProbeCommands::bankAssign()
{
    return assignValue(kBankFieldCode);
}

// Shared by author-assign and bank-assign, which differ only in the field code. False is kept for
// a missing argument, which ends the run as bad usage; an assignment that fails still returns
// true, so the commands after it run.
bool ProbeCommands::assignValue(int32_t field)
{
    const auto target = next();
    const auto value = next();
    if (!target || !value)
        return false;
    const std::optional<fs::path> path = diskPath(*target);
    // The test of path comes first because dereferencing an empty optional is undefined; a target
    // without a disk path therefore prints "not assigned".
    print(path && list.assignMetaData(field, {*path}, *value, false) ? "assigned" : "not assigned");
    return true;
}

bool ProbeCommands::authorMerge()
{
    return mergeValue(kAuthorFieldCode);
}

bool ProbeCommands::bankMerge()
{
    return mergeValue(kBankFieldCode);
}

bool ProbeCommands::mergeValue(int32_t field)
{
    const auto oldValue = next();
    const auto newValue = next();
    if (!oldValue || !newValue)
        return false;
    print(list.mergeMetaData(field, *oldValue, *newValue) ? "merged" : "not merged");
    return true;
}

// Tags the file, or the files directly in the folder, with the tag that the
// tag path ("Bass:Sub") names.
bool ProbeCommands::tag()
{
    const auto target = next();
    const auto tagPath = next();
    if (!target || !tagPath)
        return false;
    // Without a database the tag list stays empty, so the command reports "no tag" instead of
    // reaching through a null pointer.
    const auto& database = list.getDatabase();
    const std::vector<const AM_Tags::Tag*> tags =
        database ? database->impl().tagModel().findTagsByPath(*tagPath)
                 : std::vector<const AM_Tags::Tag*>();
    const std::optional<fs::path> path = diskPath(*target);
    if (tags.empty() || !path)
    {
        // When both the tag and the target are missing, only the tag is reported.
        print(tags.empty() ? "no tag " + *tagPath : "no file or folder " + *target);
        return true;
    }
    std::vector<fs::path> files = {*path};
    boost::system::error_code error;
    // The error_code overloads keep an unreadable folder from throwing: the walk just ends, and
    // the paths gathered so far are still passed on. It doesn't descend into subfolders.
    if (fs::is_directory(*path, error))
        for (fs::directory_iterator it(*path, error), end; !error && it != end; it.increment(error))
            files.push_back(it->path());
    // If several tags match the path, the first is used; the check above guarantees there is one.
    print("tagged " + std::to_string(list.addTagToFiles(files, tags.front()->tagID)));
    return true;
}

bool ProbeCommands::consolidate()
{
    const auto treePath = next();
    if (!treePath)
        return false;
    // An unknown folder is printed as a result, not treated as bad usage.
    if (PresetFolder* folder = folderAt(*treePath))
    {
        list.consolidateLibrary({folder});
        print("consolidated");
    }
    else
        print("no folder " + *treePath);
    return true;
}

} // namespace qxr_library
