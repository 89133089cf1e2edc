// The library probe's commands over one module preset list.
#include "tools/library-probe/ProbeCommands.h"

#include "AM_Files/AM_DragDrop.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFileFolder.h"
#include "presets/library/PresetFolderZip.h"
#include "tools/library-probe/LibraryViewManRecorder.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <map>

namespace fs = boost::filesystem;

namespace qxr_library
{

namespace
{

// Where a tree path splits into its folder and its last element.
std::pair<std::string, std::string> splitLast(const std::string& treePath)
{
    // Only the last backslash counts: "\A\B\x" splits into "\A\B" and "x".
    const size_t at = treePath.find_last_of('\\');
    // Without a backslash the folder part is empty and the whole text is the element.
    if (at == std::string::npos)
        return {std::string(), treePath};
    // A backslash at position 0 is itself the folder, so "\A" gives "\" and "A"; the plain substr
    // would return an empty folder there.
    return {at == 0 ? std::string("\\") : treePath.substr(0, at), treePath.substr(at + 1)};
}

// The effects a preset list's drag allows: unpack, move, copy, 16 and 32.
constexpr uint32_t kPresetDragEffects = 55;
// Ends the file list of drop-presets.
constexpr const char* kEndOfFiles = ";";

// Goes depth first: a child is printed before its own children and ahead of its next sibling. The
// folder passed in gets no row itself.
void printCountedRows(PresetFolder& folder, const ProbeCommands::Printer& print)
{
    for (PresetFolder* child : folder.getChildren())
    {
        // Comes before the name is read, so the row shows the folder as it stands after the
        // recount.
        child->recount();
        // Two spaces for each level below the first: depth 1 gets none, depth 3 gets four. The
        // depth must be at least 1, as a negative difference would become a huge size_t.
        print(std::string(2 * static_cast<size_t>(child->getDepth() - 1), ' ') +
              child->getDisplayName());
        printCountedRows(*child, print);
    }
}

} // namespace

ProbeCommands::ProbeCommands(ModulePresetList& presetList, AM_PresetLibraryEngine& engineFace,
                             LibraryViewManRecorder& recorder, Printer printer)
    : list(presetList), engine(engineFace), viewMan(recorder), print(std::move(printer))
{
}

// Returns 0 once all words are used up and 2 at the first unknown command or missing argument. The
// commands before that point have already run and keep their effects. An operation the list
// declines is no error here: its handler prints a line such as "not renamed" and the run goes on.
int ProbeCommands::run(const std::vector<std::string>& given)
{
    static const std::map<std::string, Handler> handlers = {
        {"tree", &ProbeCommands::tree},
        {"select", &ProbeCommands::select},
        {"items", &ProbeCommands::items},
        {"save", &ProbeCommands::save},
        {"load", &ProbeCommands::load},
        {"param", &ProbeCommands::param},
        {"tick", &ProbeCommands::tick},
        {"duplicate", &ProbeCommands::duplicate},
        {"rename", &ProbeCommands::rename},
        {"rename-folder", &ProbeCommands::renameFolder},
        {"create-folder", &ProbeCommands::createFolder},
        {"delete-folder", &ProbeCommands::deleteFolder},
        {"copy", &ProbeCommands::copy},
        {"move", &ProbeCommands::move},
        {"convert", &ProbeCommands::convert},
        {"next", &ProbeCommands::nextPreset},
        {"previous", &ProbeCommands::previousPreset},
        {"rows", &ProbeCommands::rows},
        {"counted-rows", &ProbeCommands::countedRows},
        {"drop-presets", &ProbeCommands::dropPresets},
        {"save-path", &ProbeCommands::savePath},
        {"rescan", &ProbeCommands::rescan},
        {"check-external", &ProbeCommands::checkExternal},
        {"store", &ProbeCommands::store},
        {"restore", &ProbeCommands::restore},
        {"author-assign", &ProbeCommands::authorAssign},
        {"bank-assign", &ProbeCommands::bankAssign},
        {"author-merge", &ProbeCommands::authorMerge},
        {"bank-merge", &ProbeCommands::bankMerge},
        {"tag", &ProbeCommands::tag},
        {"consolidate", &ProbeCommands::consolidate},
        {"zip", &ProbeCommands::zip},
        {"unzip-drop", &ProbeCommands::unzipDrop},
    };
    // Keeps a pointer to the caller's vector, not a copy; next() and pathArguments() read through
    // it while the handlers run.
    commands = &given;
    // The loop has no step of its own, because the handlers share the cursor and move it past
    // their arguments. With "rename", "\A\x", "y", "tick" the name moves it to 1, the two
    // arguments to 3, and the next round reads "tick".
    for (at = 0; at < given.size();)
    {
        const std::string& command = given[at++];
        const auto handler = handlers.find(command);
        if (handler == handlers.end())
        {
            std::fprintf(stderr, "qx-library-probe: unknown command %s\n", command.c_str());
            return 2;
        }
        // A handler refuses only when its arguments are missing.
        if (!(this->*handler->second)())
        {
            std::fprintf(stderr, "qx-library-probe: %s lacks its arguments\n", command.c_str());
            return 2;
        }
    }
    return 0;
}

// ------------------------------------------------------------- arguments

std::optional<std::string> ProbeCommands::next()
{
    // At the end the cursor stays put and the handler sees an empty optional. The word is not
    // checked against the command names, so in "select tick" the second word is taken as the path.
    if (at >= commands->size())
        return std::nullopt;
    return (*commands)[at++];
}

// Reads a list of open length that needs no end mark: it stops at the first word that starts with
// neither kind of slash, which is then the next command. An empty word ends it too, and is tested
// first because front() needs a character.
std::vector<std::string> ProbeCommands::pathArguments()
{
    std::vector<std::string> found;
    while (at < commands->size() && !(*commands)[at].empty() &&
           ((*commands)[at].front() == '\\' || (*commands)[at].front() == '/'))
        found.push_back((*commands)[at++]);
    return found;
}

// Returns null both when the list has no tree and when no folder matches; it prints nothing, so
// callers can try a path quietly.
PresetFolder* ProbeCommands::folderAt(const std::string& treePath)
{
    PresetRootFolder* root = list.getRoot();
    if (!root)
        return nullptr;
    // The root's own path is compared here; any other path goes to the root's search.
    return sameTreePath(treePath, root->getTreePath()) ? root
                                                       : root->findChildByPath(treePath, false);
}

PresetFileFolder* ProbeCommands::fileFolderAt(const std::string& treePath)
{
    // The cast gives null for a null folder as well as for one of another kind, so both cases
    // print the same line. Callers need no message of their own.
    auto* folder = dynamic_cast<PresetFileFolder*>(folderAt(treePath));
    if (!folder)
        print("no file folder " + treePath);
    return folder;
}

std::optional<fs::path> ProbeCommands::diskPath(const std::string& argument)
{
    // front() needs a non-empty argument; transfer takes its arguments from pathArguments, which
    // never yields an empty one.
    if (argument.front() == '/')
        return fs::path(argument);
    // The whole path is tried as a folder first, through folderAt and not fileFolderAt, so that a
    // path naming a preset does not print "no file folder" on the way.
    if (auto* folder = dynamic_cast<PresetFileFolder*>(folderAt(argument)))
        return folder->getDirectory();
    const auto [folderPath, file] = splitLast(argument);
    // Otherwise the last element is taken as a file in its parent folder. The path is only put
    // together; whether the file exists is not looked up here.
    if (PresetFileFolder* folder = fileFolderAt(folderPath))
        return folder->getDirectory() / file;
    return std::nullopt;
}

PresetListItem* ProbeCommands::itemAt(const std::string& argument)
{
    const auto [folderPath, file] = splitLast(argument);
    PresetFileFolder* folder = fileFolderAt(folderPath);
    if (!folder)
        return nullptr;
    // The item is looked up among those of the selected folder, so its folder has to be selected
    // first. The selection stays there afterwards, which later commands with relative file names
    // will notice.
    list.selectFolder(folder, false);
    PresetListItem* item = list.findItemByFullPath(folder->getDirectory() / file);
    if (!item)
        print("no preset " + argument);
    return item;
}

std::vector<const PresetListItem*> ProbeCommands::itemsAt(const std::vector<std::string>& paths)
{
    // All items must lie in one folder: each look-up lists its folder anew.
    std::vector<fs::path> files;
    // Works in two passes because an item pointer may not outlast the next look-up. The first pass
    // keeps only full paths, the second fetches the pointers without selecting a folder again.
    for (const std::string& path : paths)
        if (const PresetListItem* item = itemAt(path))
            files.push_back(item->getFullPath());
    std::vector<const PresetListItem*> found;
    for (const fs::path& file : files)
        if (const PresetListItem* item = list.findItemByFullPath(file))
            found.push_back(item);
    // Paths without a preset are left out, so the result can be shorter than the input, or empty.
    return found;
}

// ------------------------------------------------------ the first commands

bool ProbeCommands::tree()
{
    if (PresetRootFolder* root = list.getRoot())
        root->logTree();
    else
        print("no tree");
    return true;
}

bool ProbeCommands::select()
{
    const auto path = next();
    if (!path)
        return false;
    PresetFolder* folder = folderAt(*path);
    if (!folder)
        print("no folder " + *path);
    // Also called with null when the path was not found, after the message.
    list.selectFolder(folder, true);
    return true;
}

bool ProbeCommands::items()
{
    // An item with an empty display name is shown by its entry's name instead, so no row is blank.
    for (const PresetListItem& item : list.getItems())
        print(item.getDisplayName().empty() ? item.entry().name : item.getDisplayName());
    return true;
}

bool ProbeCommands::save()
{
    const auto name = next();
    if (!name)
        return false;
    print(list.savePreset(*name, overwrite, false, nullptr) ? "saved" : "not saved");
    return true;
}

bool ProbeCommands::load()
{
    const auto given = next();
    if (!given)
        return false;
    // The argument is a disk path, not a tree path. A relative one is joined to the selected
    // folder's directory; if the selection is no file folder, it stays as given.
    fs::path file = *given;
    if (file.is_relative())
        if (const auto* folder = dynamic_cast<PresetFileFolder*>(list.getSelectedFolder()))
            file = folder->getDirectory() / file;
    print(list.loadPresetFile(file) ? "loaded" : "not loaded");
    return true;
}

bool ProbeCommands::param()
{
    const auto module = next();
    const auto name = next();
    if (!module || !name)
        return false;
    const auto id = engine.findParameter(module->c_str(), name->c_str());
    if (!id)
        print("no parameter " + *module + ":" + *name);
    else
    {
        // The parameter's text is preferred; its number is printed only when the text is empty.
        const std::string text = engine.getParameterText(*id);
        print(!text.empty() ? text : std::to_string(engine.getParameterValue(*id)));
    }
    return true;
}

bool ProbeCommands::tick()
{
    // One command is one round of the recorder's timer tasks. A task whose onTimer returns false
    // is dropped, and one added during the round still runs in it, as the loop reads the size
    // anew.
    viewMan.tick();
    return true;
}

// ---------------------------------------------------------- file operations

bool ProbeCommands::duplicate()
{
    const std::vector<std::string> paths = pathArguments();
    if (paths.empty())
        return false;
    list.duplicatePresets(itemsAt(paths));
    print("current " + list.currentName + list.currentExtension);
    return true;
}

bool ProbeCommands::rename()
{
    const auto item = next();
    const auto name = next();
    if (!item || !name)
        return false;
    // When the preset is missing, itemAt has already said so, and no outcome line follows.
    if (const PresetListItem* found = itemAt(*item))
        print(list.renamePreset(*found, *name) ? "renamed" : "not renamed");
    return true;
}

bool ProbeCommands::renameFolder()
{
    const auto path = next();
    const auto name = next();
    if (!path || !name)
        return false;
    if (PresetFileFolder* folder = fileFolderAt(*path))
        print(list.renameFolder(*folder, *name) ? "renamed" : "not renamed");
    return true;
}

bool ProbeCommands::createFolder()
{
    const auto path = next();
    const auto name = next();
    if (!path || !name)
        return false;
    if (PresetFileFolder* folder = fileFolderAt(*path))
    {
        const PresetFileFolder* created = list.createFolder(*folder, *name);
        print(created ? "created " + created->getTreePath() : "not created");
    }
    return true;
}

bool ProbeCommands::deleteFolder()
{
    const auto path = next();
    if (!path)
        return false;
    if (PresetFileFolder* folder = fileFolderAt(*path))
        print(list.deleteFolder(*folder, false) ? "deleted" : "not deleted");
    return true;
}

bool ProbeCommands::copy()
{
    return transfer(false);
}

bool ProbeCommands::move()
{
    return transfer(true);
}

bool ProbeCommands::transfer(bool moving)
{
    // The target comes first and is read by itself; the paths after it are all sources.
    const auto target = next();
    const std::vector<std::string> arguments = pathArguments();
    if (!target || arguments.empty())
        return false;
    PresetFileFolder* folder = fileFolderAt(*target);
    std::vector<fs::path> sources;
    // Sources are resolved before the target is tested, so messages about both appear in one run.
    // A source that cannot be resolved is skipped and the others still go.
    for (const std::string& argument : arguments)
        if (const auto path = diskPath(argument))
            sources.push_back(*path);
    if (!folder)
        return true;
    if (moving)
        print(list.moveItemsTo(sources, *folder) ? "moved" : "not moved");
    else
    {
        std::vector<fs::path> resulting;
        print(list.copyItemsTo(sources, *folder, &resulting) ? "copied" : "not copied");
        // Printed whatever the copy returned, so paths filled in before a failure show up as well.
        for (const fs::path& path : resulting)
            print("result " + path.string());
    }
    return true;
}

bool ProbeCommands::convert()
{
    const std::vector<std::string> paths = pathArguments();
    if (paths.empty())
        return false;
    list.convertPresets(itemsAt(paths));
    return true;
}

// --------------------------------------------------- navigation and rescans

bool ProbeCommands::nextPreset()
{
    // The name is read when it is appended, after the step to the left of it has run, so the line
    // shows the preset that is current afterwards.
    print("next " + std::to_string(list.selectNextPreset()) + " " + list.currentName);
    return true;
}

bool ProbeCommands::previousPreset()
{
    print("previous " + std::to_string(list.selectPreviousPreset()) + " " + list.currentName);
    return true;
}

bool ProbeCommands::rows()
{
    for (const auto& [depth, folder] : list.collectFolderRows(false))
        print(std::to_string(depth) + " " + folder->getNameRef());
    return true;
}

bool ProbeCommands::countedRows()
{
    // Without a tree this prints nothing, unlike the tree command.
    if (PresetRootFolder* root = list.getRoot())
        printCountedRows(*root, print);
    return true;
}

// A drag of preset files of the list's type, as a preset list starts it.
bool ProbeCommands::dropPresets()
{
    const auto target = next();
    if (!target)
        return false;
    std::vector<std::string> files;
    // File names may be relative here and start with any character, so pathArguments would not do.
    // The list runs to ";" or to the end of the words.
    while (at < commands->size() && (*commands)[at] != kEndOfFiles)
        files.push_back((*commands)[at++]);
    // Steps over the ";" so that run does not take it for a command.
    if (at < commands->size())
        ++at;
    PresetFolder* folder = folderAt(*target);
    const std::optional<AM_Clipboard::Type> type = toClipboardType(list);
    if (!folder || !type)
    {
        print("no folder " + *target);
        return true;
    }
    AM_DragDrop::SessionCore core;
    // 55 is 1 + 2 + 4 + 16 + 32; the bit of value 8 stays out.
    core.contents.allowedEffects = kPresetDragEffects;
    AM_Clipboard::Item item;
    item.category = AM_Clipboard::kCategoryFiles;
    item.type = *type;
    AM_Clipboard::Paths paths;
    for (const std::string& file : files)
    {
        fs::path path = file;
        // Relative names resolve against the selected folder, not the drop target, since the
        // selected folder is where the drag starts.
        if (path.is_relative())
            if (const auto* selected = dynamic_cast<PresetFileFolder*>(list.getSelectedFolder()))
                path = selected->getDirectory() / path;
        paths.push_back(path);
    }
    item.content = paths;
    core.contents.items.push_back(std::move(item));
    AM_DragDrop::Session session(core);
    AM_DragDrop::ReceiverResponse response;
    folder->checkDrop(response, session);
    print("check '" + response.message + "' '" + response.insert + "' count " +
          std::to_string(response.number) + " effect " + std::to_string(response.effect));
    // Moved only after the line above has read it, and before the drop. The drop is then tried
    // whatever the check answered.
    core.response = std::move(response);
    print(folder->performDrop(session) ? "dropped" : "not dropped");
    return true;
}

bool ProbeCommands::savePath()
{
    const auto name = next();
    if (!name)
        return false;
    print("save as " + list.makeSavePath(*name));
    return true;
}

bool ProbeCommands::rescan()
{
    list.rescanLibrary();
    return true;
}

bool ProbeCommands::checkExternal()
{
    list.checkExternalDatabaseChanges();
    return true;
}

bool ProbeCommands::store()
{
    list.storePresetState();
    return true;
}

bool ProbeCommands::restore()
{
    list.restorePresetState();
    return true;
}

// Writes the folder at the tree path into a new zip archive.
bool ProbeCommands::zip()
{
    const auto treePath = next();
    const auto archive = next();
    if (!treePath || !archive)
        return false;
    PresetFolder* folder = folderAt(*treePath);
    if (!folder)
    {
        print("no folder " + *treePath);
        return true;
    }
    // A relative archive name is taken from the working directory, not from the selected folder as
    // load does. Any kind of folder can be the source, as folderAt does not ask for a file folder.
    print(writeFolderZip(fs::absolute(*archive), *folder) ? "zipped" : "not zipped");
    return true;
}

// Unpacks an archive into a file folder as a drop does, with the paths it
// lists for the import.
bool ProbeCommands::unzipDrop()
{
    // The order is the reverse of zip's: archive first, then the tree path.
    const auto archive = next();
    const auto treePath = next();
    if (!archive || !treePath)
        return false;
    // Has to be a file folder, because the archive is unpacked into its directory on disk.
    PresetFileFolder* folder = fileFolderAt(*treePath);
    if (!folder)
        return true;
    std::vector<fs::path> created;
    const bool unpacked = unpackPresetZip(fs::absolute(*archive), folder->getDirectory(), created,
                                          list.productName, list.moduleTypeShortName);
    // The created paths are listed before the outcome and also when unpacking failed.
    for (const fs::path& path : created)
        print("out: " + path.string());
    print(unpacked ? "unpacked" : "not unpacked");
    return true;
}

} // namespace qxr_library
