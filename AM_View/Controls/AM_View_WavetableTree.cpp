// The wavetable file tree: the folder scan, the node paths, the name order
// and the menu fillers, and the one shared tree of the process.
#include "AM_View/Controls/AM_View_WavetableTree.h"

#include "AM_Files/AM_FindDirectory.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewRecords.h"
#include "AM_View/Controls/AM_View_WavetableReference.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem.hpp>
#include <utf8cpp/utf8.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace bfs = boost::filesystem;

namespace
{

// Null until buildShared first runs and again after resetShared. buildShared and resetShared are
// the two places that replace or delete it, and both advance the generation.
WaveTableTree* g_sharedTree = nullptr;
uint8_t g_largeTree = 0;
// Counts the builds and resets of the shared tree: a new tree may sit at the
// old one's addresses, so node pointers are only good within one generation.
uint32_t g_treeGeneration = 0;

// Shown in place of the root's own name, which holds the full folder path once scanFolder has run.
constexpr const char* kRootName = "Wavetables";
// Compared byte for byte, so both spellings are listed and a mixed one such as .Wav is not
// accepted.
constexpr const char* kExtensions[] = {".wav", ".WAV", ".vxm", ".VXM"};
// The command of a node's entry: sub-code 0 of the control's own commands.
constexpr int32_t kNodeCommand = AM_menuCommand(0, AM_EditMenuCmd_ControlSpecific);

// The canonical decomposition of a UTF-8 name; the name itself when it
// cannot be decomposed.
std::string decomposed(const std::string& text)
{
    // utf8proc returns a buffer from malloc, or null when the text cannot be mapped, for example
    // because it is not valid UTF-8.
    utf8proc_uint8_t* form = utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    if (!form)
        return text;
    // The returned string is built from the buffer before this owner frees it, so the copy stays
    // valid.
    const std::unique_ptr<utf8proc_uint8_t, void (*)(void*)> owner(form, &std::free);
    return reinterpret_cast<const char*>(form);
}

// Pairs a node with its sort key, so that the decomposition runs once for a name and not again at
// each comparison.
struct SortEntry
{
    std::string key;
    // Not deleted by the entry. scanLevel links the node under its parent once the list is sorted.
    WaveTableTree* node = nullptr;
};

void sortByName(std::vector<SortEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& a, const SortEntry& b)
                     {
                         // The order follows the collation locale the process has set at that
                         // moment, so the same folder may sort differently under another locale.
                         const int order = std::strcoll(a.key.c_str(), b.key.c_str());
                         if (order != 0)
                             return order < 0;
                         // Keys can tie although the names differ: an e with acute stored as one
                         // character or as e plus an accent decomposes to the same key. Comparing
                         // the raw bytes keeps the result independent of the order in which the
                         // directory was read.
                         return a.node->getNodeName() < b.node->getNodeName();
                     });
}

} // namespace

WaveTableTree::WaveTableTree(std::string nodeName, bool folder)
    : name(std::move(nodeName)), folderFlag(folder ? 1 : 0)
{
}

const char* WaveTableTree::getName() const
{
    // A node without a parent counts as the root. For the others the pointer leads into the node's
    // own string, so it lasts no longer than the node.
    return getParent() ? name.c_str() : kRootName;
}

bool WaveTableTree::hasWavetableExtension(const std::string& fileName)
{
    const size_t dot = fileName.find_last_of('.');
    // Position 0 means the whole name is the extension: a file called ".wav" is refused, while
    // "pad.v2.wav" is cut at its last dot and accepted.
    if (dot == std::string::npos || dot == 0)
        return false;
    const std::string extension = fileName.substr(dot);
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* accepted) { return extension == accepted; });
}

// Gives the same order as sortByName, but from two nodes alone, so both names are decomposed on
// every call.
bool WaveTableTree::nameOrder(const WaveTableTree* a, const WaveTableTree* b)
{
    const std::string ka = decomposed(a->name);
    const std::string kb = decomposed(b->name);
    const int order = std::strcoll(ka.c_str(), kb.c_str());
    return order != 0 ? order < 0 : a->name < b->name;
}

// ------------------------------------------------------------------ scan

void WaveTableTree::scanFolder(WaveTableTree* node, const std::string& folderPath, bool isRoot,
                               int32_t& folderCount, int32_t& fileCount)
{
    if (!node)
        return;
    if (isRoot)
    {
        // The root keeps the whole path as its name because getFullPath starts from it. Every
        // deeper node holds one path component.
        node->name = folderPath;
        node->folderFlag = 1;
        // The counts start at zero for a root scan only. For a subfolder the scan adds to what the
        // caller passes in.
        folderCount = 0;
        fileCount = 0;
    }
    // A subfolder is treated as lying directly under the root: "/w/Pads" gives the prefix "Pads/"
    // and depth 1.
    const std::string relativeFolder =
        isRoot ? std::string() : bfs::path(folderPath).filename().string() + "/";
    scanLevel(node, folderPath, relativeFolder, isRoot ? 0 : 1, folderCount, fileCount);
}

// Reads one folder, recursing into its subfolders as they are met, and links the children only
// after the whole folder is read and sorted. The counts and the relative prefix are handed down
// through the recursion.
void WaveTableTree::scanLevel(WaveTableTree* node, const std::string& folderPath,
                              const std::string& relativeFolder, int32_t depth,
                              int32_t& folderCount, int32_t& fileCount)
{
    if (depth > 0)
    {
        node->name = bfs::path(folderPath).filename().string();
        node->folderFlag = 1;
        AM_STD::log("%s <- %s", node->name.c_str(), folderPath.c_str());
    }
    boost::system::error_code error;
    // With an error code the iterator reports failure instead of throwing. An unreadable folder
    // then stays without children, and the level above drops it.
    bfs::directory_iterator it(folderPath, error);
    if (error)
    {
        AM_STD::log("WaveTableTree: skipped unreadable folder %s: %s", folderPath.c_str(),
                    error.message().c_str());
        return;
    }
    std::vector<SortEntry> folders;
    std::vector<SortEntry> files;
    for (const bfs::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
        {
            AM_STD::log("WaveTableTree: stopped reading %s: %s", folderPath.c_str(),
                        error.message().c_str());
            break;
        }
        const bfs::path& path = it->path();
        const std::string entryName = path.filename().string();
        if (!utf8::is_valid(entryName.begin(), entryName.end()))
        {
            AM_STD::log("WaveTableTree: skipped a name that is not UTF-8 in %s",
                        folderPath.c_str());
            continue;
        }
        boost::system::error_code statusError;
        // Looks at the entry itself without following a link, which is what lets the test below
        // tell a linked folder from a real one.
        const bfs::file_status own = bfs::symlink_status(path, statusError);
        if (statusError)
        {
            AM_STD::log("WaveTableTree: skipped %s: %s", path.string().c_str(),
                        statusError.message().c_str());
            continue;
        }
        const bool link = bfs::is_symlink(own);
        // Follows the link. A broken one yields a status that is neither a folder nor a regular
        // file, so it falls through to the file tests below.
        const bfs::file_status target = link ? bfs::status(path, statusError) : own;
        if (bfs::is_directory(target))
        {
            // A folder reached through a link may lead back up the tree.
            if (link)
            {
                AM_STD::log("WaveTableTree: not following the linked folder %s",
                            path.string().c_str());
                continue;
            }
            // The root is depth 0, so a folder at depth kMaxDepth is still read but its subfolders
            // are not. This bounds the recursion.
            if (depth >= kMaxDepth)
            {
                AM_STD::log("WaveTableTree: %s lies too deep, not scanned", path.string().c_str());
                continue;
            }
            auto child = std::make_unique<WaveTableTree>();
            scanLevel(child.get(), path.string(), relativeFolder + entryName + "/", depth + 1,
                      folderCount, fileCount);
            // A folder with no wavetable anywhere below it is deleted here with its unique_ptr,
            // and it has added nothing to the counts. In the braces the name is read before
            // release empties the pointer, so the order of the two members matters.
            if (child->getFirstChild())
                folders.push_back({decomposed(child->name), child.release()});
            continue;
        }
        if (hasWavetableExtension(entryName) && !bfs::is_regular_file(target))
        {
            // A broken link would be offered and fail when chosen; a pipe or
            // a device opened for reading would hold the editor's thread.
            AM_STD::log("WaveTableTree: skipped %s: not a file", path.string().c_str());
            continue;
        }
        if (hasWavetableExtension(entryName))
        {
            // A file the selector could not name in its reference block
            // would be offered and then do nothing when chosen or stepped to.
            const std::string relative = relativeFolder + entryName;
            // A length equal to the field is refused too, which leaves room for the terminating
            // zero.
            if (relative.size() >= WavetableReference::kTextBytes ||
                !WavetableReference::isContainedRelativePath(relative))
            {
                AM_STD::log("WaveTableTree: skipped %s: its path does not fit a wavetable "
                            "reference",
                            path.string().c_str());
                continue;
            }
            auto* file = new WaveTableTree(entryName, false);
            files.push_back({decomposed(entryName), file});
        }
    }
    sortByName(files);
    sortByName(folders);
    // Files are linked before folders, so a menu built from the child list shows a folder's files
    // above its submenus.
    for (const SortEntry& entry : files)
        node->addChild(entry.node);
    for (const SortEntry& entry : folders)
        node->addChild(entry.node);
    // Deeper levels have already added theirs. With a.wav and Pads holding b.wav and c.wav, the
    // inner call adds 2 files, then this one adds 1 folder and 1 file, giving 1 and 3.
    folderCount += static_cast<int32_t>(folders.size());
    fileCount += static_cast<int32_t>(files.size());
}

// ----------------------------------------------------------------- paths

std::string WaveTableTree::getFullPath(const WaveTableTree* node)
{
    if (!node)
        return {};
    const WaveTableTree* parent = node->parentNode();
    if (!parent)
        return node->name;
    // Recurses up to the root: root "/w", folder "Pads" and file "b.wav" give "/w/Pads/b.wav".
    return (bfs::path(getFullPath(parent)) / node->name).string();
}

std::string WaveTableTree::getRelativePath(const WaveTableTree* node)
{
    // The root has no relative path, so an empty result stands for both the root and a null node.
    if (!node || !node->parentNode())
        return {};
    const WaveTableTree* parent = node->parentNode();
    if (!parent->parentNode())
        return node->name;
    // Joins with a forward slash just as scanLevel builds its prefix, so the path measured during
    // the scan is the path returned here, for example "Pads/b.wav".
    return getRelativePath(parent) + "/" + node->name;
}

// Searches start, its later siblings and everything below them, depth first. The comparison is on
// path text and does not touch the disk.
WaveTableTree* WaveTableTree::findByFullPath(WaveTableTree* start, const std::string& path)
{
    const bfs::path wanted(path);
    for (WaveTableTree* node = start; node; node = node->nextNode())
    {
        if (bfs::path(getFullPath(node)) == wanted)
            return node;
        if (WaveTableTree* found = findByFullPath(node->firstChildNode(), path))
            return found;
    }
    return nullptr;
}

bool WaveTableTree::contains(const WaveTableTree* start, const void* node)
{
    // Only addresses are compared and the sought pointer is never dereferenced, so it may be one
    // whose node is already deleted. A match proves identity only while the generation is
    // unchanged.
    for (const WaveTableTree* n = start; n; n = n->nextNode())
        if (n == node || contains(n->firstChildNode(), node))
            return true;
    return false;
}

// ----------------------------------------------------------------- menus

void WaveTableTree::addNodeEntry(const WaveTableTree* node, AM_ViewMan* viewMan, int32_t menu,
                                 AM_ViewControl* target, bool checked)
{
    // The text is copied: the shared tree may be rebuilt while a menu is up.
    viewMan->addMenuItem(menu, kNodeCommand, node->getName(), target,
                         (checked ? kCheckedItemFlags : kItemFlags) | AM_MenuEntry::kOwnedText,
                         reinterpret_cast<uint64_t>(node));
}

void WaveTableTree::addMenuTree(const WaveTableTree* first, AM_ViewMan* viewMan, int32_t menu,
                                AM_ViewControl* target, const WaveTableTree* current, bool siblings)
{
    if (!viewMan)
        return;
    // Without siblings only the first node is entered, which lets a caller pass a single folder.
    // The recursion below always takes the whole level.
    for (const WaveTableTree* node = first; node; node = siblings ? node->nextNode() : nullptr)
    {
        // A folder without children becomes a plain entry, as an empty root does, instead of
        // opening an empty submenu.
        if (!node->isFolder() || !node->firstChildNode())
        {
            addNodeEntry(node, viewMan, menu, target, node == current);
            continue;
        }
        const int32_t sub = viewMan->addSubMenu(menu, node->getName(), target, true);
        addMenuTree(node->firstChildNode(), viewMan, sub, target, current, true);
    }
}

void WaveTableTree::addFolderMenuList(const WaveTableTree* first, AM_ViewMan* viewMan, int32_t menu,
                                      AM_ViewControl* target, const WaveTableTree* current)
{
    if (!viewMan)
        return;
    for (const WaveTableTree* node = first; node; node = node->nextNode())
    {
        if (!node->isFolder() || !node->firstChildNode())
            continue;
        // The list is flat: each folder is followed by its subfolders in the same menu. The tick
        // goes to the folder that directly holds the current file, not to the folders above it.
        addNodeEntry(node, viewMan, menu, target, current && current->parentNode() == node);
        addFolderMenuList(node->firstChildNode(), viewMan, menu, target, current);
    }
}

void WaveTableTree::addFileMenuList(const WaveTableTree* first, AM_ViewMan* viewMan, int32_t menu,
                                    AM_ViewControl* target, const WaveTableTree* current,
                                    int32_t keepFree)
{
    if (!viewMan)
        return;
    std::vector<const WaveTableTree*> files;
    size_t at = 0;
    for (const WaveTableTree* node = first; node; node = node->nextNode())
    {
        if (node->isFolder())
            continue;
        // If the current node is not at this level, the position stays 0 and a shortened list
        // starts at the first file.
        if (node == current)
            at = files.size();
        files.push_back(node);
    }
    // Entries past the view manager's table overwrite its last one: the
    // files after it, and the caller's own entries, would not be offered.
    const int32_t entriesLeft =
        AM_ViewMan::kMenuEntries - 1 - viewMan->getLastMenuEntry() - keepFree;
    // A full table makes the difference zero or negative. Clamping comes before the cast, since a
    // negative number would turn into a huge size.
    const size_t room = entriesLeft > 0 ? static_cast<size_t>(entriesLeft) : 0;
    size_t begin = 0;
    size_t end = files.size();
    if (files.size() > room)
    {
        // Centres the window on the current file and keeps it inside the list. With 100 files and
        // room for 20, position 50 shows 40 to 59, position 5 starts at 0, and position 95 is held
        // back to 80 to 99.
        begin = std::min(at > room / 2 ? at - room / 2 : 0, files.size() - room);
        end = begin + room;
        AM_STD::log("WaveTableTree: the menu lists %d of the %d files of its folder",
                    static_cast<int32_t>(room), static_cast<int32_t>(files.size()));
    }
    for (size_t i = begin; i < end; ++i)
        addNodeEntry(files[i], viewMan, menu, target, files[i] == current);
}

// ------------------------------------------------------------ shared tree

std::string WaveTableTree::findWavetableFolder()
{
    try
    {
        const AM_ProductNames names = quintarProductNames();
        const auto folder = SFindDirectoryForProduct(SDir_Wavetables, 1, &names, 0);
        // No folder and a failed search both end as an empty string, which buildShared takes as
        // nothing to scan.
        return folder ? folder->string() : std::string();
    }
    catch (const std::exception& error)
    {
        AM_STD::log("WaveTableTree: no wavetable folder: %s", error.what());
        return {};
    }
}

void WaveTableTree::buildShared(bool force)
{
    // Repeated calls are cheap: an existing tree is kept unless a rescan is forced.
    if (g_sharedTree && !force)
        return;
    // Every node pointer taken from the old tree dangles from here on, including those stored as
    // menu entry values.
    delete g_sharedTree;
    ++g_treeGeneration;
    // The root is created even when no folder is found, so getShared returns a childless root
    // rather than null after a build.
    g_sharedTree = new WaveTableTree(std::string(), true);
    const std::string folder = findWavetableFolder();
    int32_t folders = 0;
    int32_t files = 0;
    if (!folder.empty())
        scanFolder(g_sharedTree, folder, true, folders, files);
    // The folder limit itself is still allowed, while reaching the file limit already counts as
    // large.
    if (folders > kLargeFolders || files >= kLargeFiles)
        g_largeTree = 1;
}

WaveTableTree* WaveTableTree::getShared()
{
    return g_sharedTree;
}

uint32_t WaveTableTree::sharedGeneration()
{
    return g_treeGeneration;
}

bool WaveTableTree::isLargeTree()
{
    return g_largeTree != 0;
}

void WaveTableTree::resetShared()
{
    delete g_sharedTree;
    // Clearing the pointer makes the next buildShared scan again even without force.
    g_sharedTree = nullptr;
    ++g_treeGeneration;
    g_largeTree = 0;
}
