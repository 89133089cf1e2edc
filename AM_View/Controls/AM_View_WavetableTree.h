// The tree of the wavetable files the wavetable selectors offer: one node
// per accepted file and per folder holding accepted files somewhere below
// it, scanned from the data folder's wavetable folder, with the path
// computations of a node and the three ways of listing nodes in a menu.
//
// Thread: user interface, everything. The one shared tree and the large-tree
// flag serve every selector of every editor of the process.
#pragma once

#include "AudioModulesFrame/framework/AM_Object.h"

#include <cstdint>
#include <string>

class AM_ViewControl;
class AM_ViewMan;

class WaveTableTree : public AM_Tree
{
public:
    // A build that finds more than this many folders, or at least
    // kLargeFiles files, marks the tree as large for the rest of the process.
    static constexpr int32_t kLargeFolders = 120;
    static constexpr int32_t kLargeFiles = 8001;
    // The scan descends at most this many folders below the root.
    static constexpr int32_t kMaxDepth = 24;
    // The menu entries of a node: command code 5 (sub-code 0), the node as
    // the entry's data.
    static constexpr uint32_t kItemFlags = 0x20000;
    static constexpr uint32_t kCheckedItemFlags = 0x60000;

    WaveTableTree() = default;
    WaveTableTree(std::string nodeName, bool folder);

    // "Wavetables" for the root (a node without parent), the name otherwise.
    const char* getName() const override;
    // The root: the wavetable folder's full path; else the file or folder
    // name.
    const std::string& getNodeName() const { return name; }
    bool isFolder() const { return folderFlag != 0; }
    WaveTableTree* parentNode() const { return static_cast<WaveTableTree*>(getParent()); }
    WaveTableTree* firstChildNode() const { return static_cast<WaveTableTree*>(getFirstChild()); }
    WaveTableTree* nextNode() const { return static_cast<WaveTableTree*>(getNext()); }

    // Fills the node from the folder: accepted files first, then the
    // sub-folders that hold any, each sorted by the name order. Never
    // throws: an unreadable folder or entry is logged and skipped, folders
    // reached through a symbolic link are not entered, nor folders deeper
    // than kMaxDepth below the root, and names that are not UTF-8 are left
    // out, as are files whose path relative to the root a wavetable
    // reference cannot hold (control characters, 512 bytes or more). The
    // counters are zeroed for the root.
    static void scanFolder(WaveTableTree* node, const std::string& folderPath, bool isRoot,
                           int32_t& folderCount, int32_t& fileCount);
    // The root's name for the root, else the parent's full path and the
    // name joined with "/".
    static std::string getFullPath(const WaveTableTree* node);
    // Empty for the root, the name for a child of the root, else the
    // parent's relative path and the name joined with "/".
    static std::string getRelativePath(const WaveTableTree* node);
    // Depth first over the node, its children and its following siblings:
    // the first node whose full path equals the path as a file-system path.
    static WaveTableTree* findByFullPath(WaveTableTree* start, const std::string& path);
    // Whether node is start, below it or below one of its following
    // siblings; compares addresses only, so a stale pointer may be asked.
    static bool contains(const WaveTableTree* start, const void* node);
    // a before b when the current locale's collation ranks the canonical
    // decomposition (NFD) of a's name before b's; equal ranks by bytes.
    static bool nameOrder(const WaveTableTree* a, const WaveTableTree* b);
    // Whether the name ends in ".wav", ".WAV", ".vxm" or ".VXM" exactly.
    static bool hasWavetableExtension(const std::string& fileName);

    // Menu fillers (entries for the target control; the current node's
    // entry checked). A file or empty folder is an entry, a folder with
    // children a submenu filled with its children; siblings: the node's
    // following siblings too.
    static void addMenuTree(const WaveTableTree* first, AM_ViewMan* viewMan, int32_t menu,
                            AM_ViewControl* target, const WaveTableTree* current, bool siblings);
    // Every folder with children among the node and its following siblings,
    // each followed by its own sub-folders depth first; checked when it
    // holds the current node.
    static void addFolderMenuList(const WaveTableTree* first, AM_ViewMan* viewMan, int32_t menu,
                                  AM_ViewControl* target, const WaveTableTree* current);
    // Every file among the node and its following siblings, leaving
    // keepFree entries of the menu for the caller's own. When the menu holds
    // fewer files than there are, it lists as many as it holds around the
    // current node (from the first file when current is none of them).
    static void addFileMenuList(const WaveTableTree* first, AM_ViewMan* viewMan, int32_t menu,
                                AM_ViewControl* target, const WaveTableTree* current,
                                int32_t keepFree = 0);

    // Builds the shared tree when there is none, or always with force (the
    // old tree deleted first): a root scanned from the wavetable folder, or
    // an empty root with an empty name when there is no such folder.
    static void buildShared(bool force);
    // The shared tree's root; null before the first build.
    static WaveTableTree* getShared();
    // Changes with every build and reset of the shared tree; a node pointer
    // taken in one generation must not be used in another.
    static uint32_t sharedGeneration();
    static bool isLargeTree();
    // Deletes the shared tree and clears the large-tree flag (tests only:
    // the running product never clears the flag).
    static void resetShared();
    // The data folder's wavetable folder; empty when there is none.
    static std::string findWavetableFolder();

private:
    // relativeFolder: the folder's path relative to the root, with a
    // trailing "/" (empty for the root).
    static void scanLevel(WaveTableTree* node, const std::string& folderPath,
                          const std::string& relativeFolder, int32_t depth, int32_t& folderCount,
                          int32_t& fileCount);
    static void addNodeEntry(const WaveTableTree* node, AM_ViewMan* viewMan, int32_t menu,
                             AM_ViewControl* target, bool checked);

    std::string name;
    uint8_t folderFlag = 1;
};
