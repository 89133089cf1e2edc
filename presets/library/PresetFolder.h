// The folder tree of a module preset list: the folder base class with its
// tree (ownership, depth, tree paths, traversal and search), the folders
// that show a count in their name, the root, the plain grouping folder, and
// the file-type tests and field names the whole library shares.
//
// Tree paths are UTF-8 texts of the folder names from the root down, joined
// by "\": the root is "\" and its child Local is "\Local". They name folders
// throughout the library and in the preset database's folder column.
//
// Thread: user interface; the folders take no locks.
#pragma once

#include "presets/library/PresetListItem.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AM_Graphic;
class AM_PresetLibraryViewMan;
class ModulePresetList;

namespace AM_Presets
{
struct SearchItem;
class SearchList;
} // namespace AM_Presets

namespace AM_DragDrop
{
class Session;
struct ReceiverResponse;
} // namespace AM_DragDrop

namespace AM_Clipboard
{
class Item;
class Promiser;
} // namespace AM_Clipboard

class PresetFolder
{
public:
    // The drag effects of the base folder: copy 4, and 16 and 32.
    static constexpr uint32_t kDefaultDragEffects = 52;
    // What addClipboardItems is asked for: the folder itself, a favourites
    // file, a zip archive.
    static constexpr uint32_t kClipboardFolder = 0;
    static constexpr uint32_t kClipboardFavourites = 1;
    static constexpr uint32_t kClipboardZip = 2;

    explicit PresetFolder(std::string name);
    // Destroys the children first.
    virtual ~PresetFolder();
    PresetFolder(const PresetFolder&) = delete;
    PresetFolder& operator=(const PresetFolder&) = delete;

    // ---- drops (the base allows none)
    virtual void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session);
    virtual bool performDrop(AM_DragDrop::Session& session);
    // Appends the items that describe the folder on the clipboard or in a
    // drag: kind 2 a zip archive promise, any other kind a folder promise,
    // each named by its "DropName".
    virtual void addClipboardItems(std::vector<AM_Clipboard::Item>& items,
                                   AM_Clipboard::Promiser* promiser, uint32_t kind);
    // Delivers a promised item of this folder into the target folder, asking
    // what to do when its name is taken there (zip archives take the next
    // free name without asking); the paths it created, empty when nothing
    // was delivered completely.
    virtual std::vector<boost::filesystem::path>
    getPromisedPaths(AM_Clipboard::Item& item, const boost::filesystem::path& targetFolder);
    // Writes the folder's content for a promised item at the target path:
    // the base copies the presets of its subtree into a directory there.
    // False when it was not written completely.
    virtual bool writePromisedItem(AM_Clipboard::Item& item,
                                   const boost::filesystem::path& targetPath);
    virtual uint32_t getDragEffects(uint32_t kind);
    // The action the folder view offers for presets selected in the folder
    // (empty: none), and that action on those presets.
    virtual std::string getRemoveActionText();
    virtual void performRemoveAction(const std::vector<PresetListItem*>& items);

    // ---- the log dump: "%d - %s" with depth and name, in pre-order
    void logTree() const;
    void logLine() const;

    void setExpanded(bool on) { expanded = on; }
    bool isExpanded() const { return expanded; }
    // Every ancestor below the root is expanded (the own flag does not
    // count); a folder without a parent is visible.
    bool isVisible() const;
    const std::string& getNameRef() const { return name; }
    virtual bool isRoot() const { return false; }
    virtual std::string getDisplayName();
    // The skin graphic of the folder's icon; null when none is wanted.
    virtual AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted);

    // ---- capabilities
    virtual bool canRename();
    virtual bool canMove();
    virtual bool canDelete();
    // Nothing asks it; it keeps its place among the capabilities.
    virtual bool reservedCapability() { return false; }
    virtual bool canCreateSubfolder();
    virtual std::string getDeleteActionText();

    const std::string& getTreePath() const { return treePath; }
    virtual std::vector<PresetFolder*> getChildren() const;
    // Stores the parent and, when the chain above ends in a root, attaches:
    // onAttached of this folder runs (the flag is not used).
    void setParent(PresetFolder* newParent, bool flag);
    PresetFolder* getParent() const { return parent; }
    int32_t getDepth() const { return depth; }
    size_t numChildren() const { return children.size(); }

    // ---- traversal in row order (the root is never a row)
    PresetFolder* nextFolder(bool descendIntoCollapsed);
    // Needs a parent.
    PresetFolder* previousFolder(bool descendIntoCollapsed);
    // Need children.
    PresetFolder* firstChild() const { return children.front().get(); }
    PresetFolder* lastChild() const { return children.back().get(); }
    // This folder when its depth is at most depth, else the ancestor at it.
    PresetFolder* ancestorAtDepth(uint8_t wantedDepth);
    // Descendant searches (direct children first, never this folder).
    PresetFolder* findChildByName(std::string_view wanted, bool fileFoldersOnly);
    PresetFolder* findChildByPath(std::string_view wantedTreePath, bool fileFoldersOnly);
    PresetFolder* findFileFolderByDirectory(const boost::filesystem::path& directory);
    // The rows below this folder: each child, and its own rows when the
    // argument is set or the child is expanded.
    size_t countDescendants(bool includeCollapsed) const;

    // ---- presets
    virtual uint32_t countPresets();
    virtual PresetListItems listPresets();
    std::vector<boost::filesystem::path> getPresetPaths();
    virtual bool hasPresets();

    // ---- change hooks (see ModulePresetList)
    virtual void onAttached();
    virtual void onTreeRebuilt() {}
    virtual void onFolderTreeChanged(int32_t /*unused*/) {}
    virtual void onMetaDataChanged(int32_t /*field*/) {}
    virtual void onCurrentPresetChanged() {}
    virtual void onPresetsChanged() {}
    // Nothing calls it; it keeps its place among the hooks.
    virtual void onReservedChange() {}
    virtual void onSearchesChanged() {}
    virtual void onRecountAll() {}

    virtual ModulePresetList* getOwnerList() const;
    virtual bool hasContent();
    virtual void rename(const std::string& /*newName*/) {}
    virtual const std::vector<std::string>& getMenuEntries();
    virtual bool performMenuAction(const std::string& action,
                                   const std::vector<boost::filesystem::path>& paths);
    virtual bool holdsFiles() const { return false; }
    virtual const std::string& getFileNameRef() const { return getNameRef(); }
    virtual std::optional<int64_t> getTagID() const { return std::nullopt; }
    virtual void recount() { countDirty = false; }
    virtual bool isShown(bool flag) const;
    void setShown(bool on) { shown = on; }
    // The action of a folder that makes something new from a drop; the view
    // asks the user for a name whenever there is one and hands it to
    // performMenuAction as the one path.
    virtual std::optional<std::string> getNewItemActionText() const { return std::nullopt; }
    virtual std::vector<boost::filesystem::path> getValueList() const { return {}; }
    std::string buildTreePath() const;
    virtual const std::string& getTitleRef() const { return getNameRef(); }
    virtual void setTreePath(const std::string& path) { treePath = path; }
    // The search a search item folder stands for, and the list a search
    // folder shows; none for every other folder.
    virtual std::shared_ptr<AM_Presets::SearchItem> getSearchItem() const { return nullptr; }
    virtual AM_Presets::SearchList* getSearchList() const { return nullptr; }

    bool isCountDirty() const { return countDirty; }
    void setCountDirty() { countDirty = true; }
    bool isDrawn() const { return drawn; }
    void setDrawn(bool on) { drawn = on; }

    // ---- the tree
    // Attaches the child and appends it; the folder owns it from then on.
    PresetFolder* addChild(std::unique_ptr<PresetFolder> child);
    // Takes that child out and destroys it.
    void removeChild(PresetFolder* child);
    // The first folder below this one that the predicate holds for: the
    // direct children in order, then each child's subtree the same way.
    PresetFolder* findDescendant(const std::function<bool(PresetFolder&)>& predicate);
    // Calls the function on the folder and every folder below it, expanded
    // or not: a folder before its descendants, children last to first.
    static void visit(PresetFolder* folder, const std::function<void(PresetFolder&)>& function);

protected:
    // Replaces the children without attaching (the caller attaches them).
    std::vector<std::unique_ptr<PresetFolder>>& childList() { return children; }
    // Sorts the children by name in natural order.
    void sortChildrenByName();

private:
    std::string name;
    int32_t depth = 0;
    bool expanded = false;
    PresetFolder* parent = nullptr;
    std::vector<std::unique_ptr<PresetFolder>> children;
    std::string treePath;
    bool drawn = false;
    bool countDirty = true;
    bool shown = true;
};

// A folder that shows its preset count: "Bass (12)", "Bass (*)" while the
// count is out of date.
class PresetFolderWithCountInName : public PresetFolder
{
public:
    using PresetFolder::PresetFolder;

    std::string getDisplayName() override;
    bool hasContent() override;
    // Counts again and rebuilds the display name.
    void recount() override;
    void updateDisplayName();
    // The count is stale: " (*)" until the next recount.
    void markCountStale();
    uint32_t getCount() const { return count; }

private:
    std::string displayName;
    uint32_t count = 0;
};

// The top of a list's tree: named "\", expanded, its tree path its name.
class PresetRootFolder : public PresetFolder
{
public:
    explicit PresetRootFolder(ModulePresetList* ownerList);

    bool isRoot() const override { return true; }
    ModulePresetList* getOwnerList() const override { return owner; }
    void onAttached() override {}
    bool holdsFiles() const override { return true; }

private:
    ModulePresetList* owner;
};

// A plain grouping folder with an optional icon.
class PresetVirtualFolder : public PresetFolder
{
public:
    PresetVirtualFolder(std::string name, std::optional<std::string> iconName);
    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;

private:
    std::optional<std::string> iconName;
};

// The root's tree path.
inline constexpr const char* kRootTreePath = "\\";

// Whether two tree paths name the same folder: the same elements, compared
// with case; "\" and "/" both separate.
bool sameTreePath(std::string_view a, std::string_view b);
// The last element of a tree path.
std::string lastTreePathElement(std::string_view path);
// The tree path of a folder named name below the folder at parentTreePath.
std::string childTreePath(std::string_view parentTreePath, std::string_view name);

// The extension of the path's file name from its last dot (dot included),
// empty without a dot.
std::string fileExtensionOf(const boost::filesystem::path& path);
// The file name up to its last dot (the whole name without a dot).
std::string fileStemOf(const boost::filesystem::path& path);
// The path's extension equals the text exactly (with case).
bool hasExtension(const boost::filesystem::path& path, std::string_view extension);
bool isNativePresetFile(const boost::filesystem::path& path);
bool isTuningFile(const boost::filesystem::path& path);
// ".qxp", ".aupreset", ".fxp", ".vstpreset", ".nksf", ".nksfx", ".tfx".
bool isPresetFile(const boost::filesystem::path& path);
// The name a promised folder gets from a folder name: each of the
// characters " % * / : < = > ? \ | becomes a blank, a leading "." becomes
// "_", white space goes from both ends, and an empty result is "folder".
// What is left is never "." or "..", so the name always stays one element
// below the folder it is appended to.
std::string promisedDropName(const std::string& name);
// 1 "Author", 2 "Description", 3 "Usage", 4 "Name", 5 "Path", 6 "Tag",
// 7 "Bank"; empty for any other code.
std::string metaFieldName(int32_t field);
