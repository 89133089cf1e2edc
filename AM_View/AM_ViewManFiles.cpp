// The view manager's files by path kind (opening a script file, making a
// folder) and the grouping of dropped or pasted files into clipboard items.
//
// Thread: user interface.
#include "AM_Files/AM_Clipboard.h"
#include "AM_Files/AM_FileView.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "presets/AM_PresetFileType.h"

#include <filesystem>
#include <system_error>

// Keeps file access tied to script paths stored by kind: a folder that exists or can be made is
// registered under its kind, and one that cannot leaves the kind cleared. Opening by kind looks
// the path up and gives null when none is set or the open fails; an opened file is handed over
// open, so the caller closes it. Separately, dropped files are sorted by kind, product and module
// type, and each distinct combination becomes one clipboard item.
std::FILE* AM_ViewMan::openFile(int32_t kind, bool forWriting)
{
    const std::string* path = getScriptPath(kind);
    if (!path || path->empty())
    {
        AM_STD::log("ERROR(AM_ViewMan::openFile): path(%d) not defined.", kind);
        return nullptr;
    }
    AM_STD::log("(AM_ViewMan::openFile) path is '%s'.", path->c_str());
    // A named pipe or a device left under a script's name is refused at
    // once: a plain open would hold the editor until a program wrote into
    // it (or read from it).
    std::string why;
    std::FILE* file = AM_FileView::openRegularFile(*path, forWriting, &why);
    if (!file)
        AM_STD::log("ERROR(AM_ViewMan::openFile): cannot open '%s' - %s.", path->c_str(),
                    why.c_str());
    return file;
}

// Registers the path only once the directory exists, whether it was there before or is made here
// with its missing parents. Both failure exits clear the kind, so an earlier path is not left
// standing.
void AM_ViewMan::ensureFolder(const char* displayName, const char* path, int32_t kind)
{
    const std::string folder = path ? path : "";
    const char* shown = displayName ? displayName : "";
    std::error_code error;
    if (folder.empty())
    {
        AM_STD::log("ERROR: could not create %s folder at %s\n", shown, folder.c_str());
        clearScriptPath(kind);
        return;
    }
    if (!std::filesystem::is_directory(folder, error))
    {
        error.clear();
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder, error))
        {
            AM_STD::log("ERROR: could not create %s folder at %s\n", shown, folder.c_str());
            clearScriptPath(kind);
            return;
        }
        AM_STD::log("created %s folder at %s\n", shown, folder.c_str());
    }
    setScriptPath(kind, folder);
}

// Items follow the order in which their combinations first turn up, and paths keep input order,
// repeats included. Files A and C of one combination with B of another between them append two
// items, {A, C} and {B}.
void AM_ViewMan::collectFileGroups(const std::vector<std::string>& filePaths,
                                   std::vector<AM_Clipboard::Item>& items)
{
    struct Group
    {
        std::string product;
        std::string shortModuleType;
        uint32_t kind = 0;
        AM_Clipboard::Paths paths;
    };
    std::vector<Group> groups;
    const std::string askedProduct = productDescriptor.productName;
    for (const std::string& path : filePaths)
    {
        const AM_Parser::TypeScanResult type = determinteTypeFromFile(path, askedProduct);
        if (type.code == AM_Parser::kKindUnknown)
            continue;
        Group* group = nullptr;
        for (Group& g : groups)
            if (g.kind == type.code && g.product == type.first && g.shortModuleType == type.second)
                group = &g;
        // emplace_back may move the groups in memory, so the pointer is looked up anew for each
        // path.
        if (!group)
            group = &groups.emplace_back(Group{type.first, type.second, type.code, {}});
        group->paths.emplace_back(path);
    }
    for (Group& group : groups)
    {
        AM_Clipboard::Item item;
        item.category = AM_Clipboard::kCategoryFiles;
        item.type = static_cast<AM_Clipboard::Type>(group.kind);
        item.content = std::move(group.paths);
        item.setValue(AM_Clipboard::kDropSource, AM_Clipboard::DropSource::Outside);
        item.setValue(AM_Clipboard::kProduct, group.product);
        item.setValue(AM_Clipboard::kShortModuleType, group.shortModuleType);
        items.push_back(std::move(item));
    }
}
