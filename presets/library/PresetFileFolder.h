// Folders of the preset tree that stand for one directory on disk: the
// common file-backed base with its capabilities and actions, the plain
// file-system folder that lists the preset files lying in its directory, and
// the database folder that lists the database records of its tree path.
//
// Thread: user interface; directory walks and queries run synchronously.
#pragma once

#include "presets/library/PresetFolder.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>

namespace AM_Presets
{
struct FolderCacheEntry;
}

class PresetFileFolder : public PresetFolder
{
public:
    // The icon every file-backed folder shows.
    static constexpr const char* kIconName = "BrowserIcon-FileFolder";
    // The one folder name that can never be renamed.
    static constexpr const char* kMidiProgramsFolder = "MIDI Programs";
    // The deepest folder that may still get a subfolder.
    static constexpr int32_t kMaxSubfolderParentDepth = 5;

    // One trailing backslash of the directory is dropped.
    PresetFileFolder(std::string name, const boost::filesystem::path& directory);

    const boost::filesystem::path& getDirectory() const { return directory; }
    // The directory was renamed on disk: the folder stands for its new path
    // until the tree is read again.
    void setDirectory(const boost::filesystem::path& moved) { directory = moved; }
    // Something is at the directory path (a plain file counts too).
    bool directoryExists() const;

    AM_Graphic* getIcon(AM_PresetLibraryViewMan& viewMan, bool wanted) override;
    // The directory exists, the folder is not a top-level folder and not
    // "MIDI Programs".
    bool canRename() override;
    // The directory exists and the folder lies below a top-level folder.
    bool canMove() override;
    bool canDelete() override;
    // The directory exists and the depth is at most 5.
    bool canCreateSubfolder() override;
    bool hasContent() override { return true; }
    // Hands over to the owner list's folder rename.
    void rename(const std::string& newName) override;
    // The delete action text deletes the folder through the owner list.
    bool performMenuAction(const std::string& action,
                           const std::vector<boost::filesystem::path>& paths) override;
    bool holdsFiles() const override { return true; }

    // ---- drops onto the directory and the folder on the clipboard
    // Zip archives are offered "Unpack In %1", folders and presets "Copy To
    // %1", "Move To %1" or "Duplicate", as the drag allows.
    void checkDrop(AM_DragDrop::ReceiverResponse& response, AM_DragDrop::Session& session) override;
    // Unpacks, copies, moves or receives what the check chose, then
    // refreshes the folder tree when archives or folders came in. The folder
    // itself may be replaced by then.
    bool performDrop(AM_DragDrop::Session& session) override;
    // Kinds 0 and 1 the directory itself, kind 2 a zip archive promise.
    void addClipboardItems(std::vector<AM_Clipboard::Item>& items, AM_Clipboard::Promiser* promiser,
                           uint32_t kind) override;
    // Packs the directory into a zip archive at the target path.
    bool writePromisedItem(AM_Clipboard::Item& item,
                           const boost::filesystem::path& targetPath) override;
    // Copy, move, 16 and 32.
    uint32_t getDragEffects(uint32_t kind) override;
    static constexpr uint32_t kFileFolderDragEffects = 54;

    // Attaches a new child for directory/name (the caller made the directory)
    // and keeps the children in name order. Null when no child was made.
    virtual PresetFolder* addSubfolder(const std::string& name);
    // Replaces all children by folders of the subdirectories.
    virtual void rescanSubfolders() = 0;
    // Creates the directory with its missing parents when nothing is there.
    virtual void ensureDirectory();
    // A detached folder of the same class.
    virtual std::unique_ptr<PresetFileFolder> makeChild(const std::string& name,
                                                        const boost::filesystem::path& dir) = 0;

protected:
    // The subdirectories of the directory, in listing order. Directory links
    // whose target is this folder's directory or one of its ancestors' are
    // left out (a link loop would never end), and so is everything below the
    // deepest level a tree may reach. A walk that fails logs "Warning: Can't
    // access directory: %s error: %s\n" and keeps what it found.
    std::vector<boost::filesystem::path> readSubdirectories() const;

private:
    boost::filesystem::path directory;
};

// A folder whose presets are the files of its directory (not of its
// subdirectories). Attaching it reads its whole subtree from the disk.
class PresetFSFolder : public PresetFileFolder
{
public:
    using PresetFileFolder::PresetFileFolder;

    // The regular files that pass the owner list's filter; 0 for a missing
    // directory (not reported).
    uint32_t countPresets() override;
    // The files in natural order of their display names, numbered in listing
    // order; a missing directory is reported to the user and lists nothing.
    PresetListItems listPresets() override;
    bool hasPresets() override;
    void onAttached() override;
    void rescanSubfolders() override;
    std::unique_ptr<PresetFileFolder> makeChild(const std::string& name,
                                                const boost::filesystem::path& dir) override;

private:
    // Whether a file passes the owner list's filter (list modes 0 and 1 any
    // preset format, 2 ".qxp", 4 ".tun"; other modes nothing).
    bool passesFilter(const boost::filesystem::path& file) const;
    template <typename Visit>
    bool forEachPresetFile(Visit&& visit) const;
};

// A folder whose presets are the database records kept under its tree path.
class PresetDBFolder : public PresetFileFolder
{
public:
    using PresetFileFolder::PresetFileFolder;

    // With a usable database, the folder count query; else 0.
    uint32_t countPresets() override;
    // With a usable database and an existing directory, the folder list
    // query's records in natural order of their names.
    PresetListItems listPresets() override;
    // Stores the path and rebuilds the query condition.
    void setTreePath(const std::string& path) override;
    void rescanSubfolders() override;
    std::unique_ptr<PresetFileFolder> makeChild(const std::string& name,
                                                const boost::filesystem::path& dir) override;
    // Replaces the children by folders of the cache entry's children; no
    // entry leaves none.
    void buildFromFolderCache(const AM_Presets::FolderCacheEntry* entry);

    // "p.path = '<tree path with quotes doubled>'"; empty until attached.
    const std::string& getQueryCondition() const { return queryCondition; }

private:
    std::string queryCondition;
};
