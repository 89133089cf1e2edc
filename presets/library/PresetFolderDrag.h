// What the folders of the preset tree read of a drag or a paste: the first
// clipboard item of a type, the folder that the library's own folder view
// drags, and the presets such a dragged folder stands for; the checks of
// dropped folders and presets; and the delivery of promised folders.
//
// Thread: user interface.
#pragma once

#include "AM_Files/AM_Clipboard.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetFolder;
class PresetFileFolder;

namespace AM_DragDrop
{
class Session;
} // namespace AM_DragDrop

// The folder view of the preset browser as the initiator of a drag: the
// list it shows and the folder it drags (null while it drags presets).
class PresetFolderDragSource
{
public:
    virtual ~PresetFolderDragSource() = default;
    virtual ModulePresetList* getDragPresetList() const = 0;
    virtual PresetFolder* getDraggedFolder() const = 0;
};

// The first file item of the session with that type, or null.
AM_Clipboard::Item* findClipboardItem(AM_DragDrop::Session& session, AM_Clipboard::Type type);
// The first file item of the list's preset type (toClipboardType), or null;
// null for lists whose presets have no clipboard type.
AM_Clipboard::Item* findPresetItem(AM_DragDrop::Session& session, const ModulePresetList& list);
// The paths of an item that is not promised; empty for any other content.
std::vector<boost::filesystem::path> itemPaths(const AM_Clipboard::Item& item);
// The paths of the dropped presets followed by those of the folders dropped
// with them (chosen together in a file manager), for the category folders
// that take presets and the presets below folders alike; a promised item
// adds none.
std::vector<boost::filesystem::path> presetAndFolderPaths(const AM_Clipboard::Item& presets,
                                                          const AM_Clipboard::Item* folders);

// The folder dragged by the folder view of this very list, or null when the
// drag started elsewhere or drags no folder.
PresetFolder* draggedFolderOf(AM_DragDrop::Session& session, const ModulePresetList& list);
// The full paths of the presets of the folder that this list's folder view
// drags, followed by those of each of its direct children in order (one
// level only); empty when the drag did not start there.
std::vector<boost::filesystem::path> collectDraggedFolderPresets(AM_DragDrop::Session& session,
                                                                 const ModulePresetList& list);

// Whether a move of the dragged folder into the directory must be refused:
// the parent of the directory, as text without one trailing separator,
// begins with the dragged path's text. A textual test, so a dragged \A\Bass
// also refuses moves to below \A\Bass2.
bool isInsideFolder(const boost::filesystem::path& directory,
                    const boost::filesystem::path& draggedPath);
// Whether every file below the folders (names beginning with "." left out)
// is a preset of this product and module; false after a "Drag & Drop Error"
// box naming the first misfit. An empty list passes.
bool checkFolderDrop(const std::vector<boost::filesystem::path>& folders,
                     const std::string& productName, const std::string& moduleName);
// The same for the preset files of a dragged item, for the list's product
// and module.
bool checkPresetDrop(const ModulePresetList& list, const AM_Clipboard::Item& item);

// Copies the presets of the folder and of every folder below it into the
// target directory tree (made one level at a time), never over an existing
// file: files whose names are taken there get the next free generation of
// their name within the length limit (0: none). Each written file is
// recorded in the item's values: its path -> the path it was copied from.
// Throws boost::filesystem::filesystem_error when a directory cannot be
// made; false when a file could not be copied.
bool writePromisedFolder(AM_Clipboard::Item& item, const boost::filesystem::path& targetDirectory,
                         PresetFolder& folder, uint64_t maxNameLength);
// For each file, the source that writePromisedFolder recorded for it, or
// none; parallel to the files.
std::vector<std::optional<boost::filesystem::path>>
sourcesOfPromisedFiles(const AM_Clipboard::Item& item,
                       const std::vector<boost::filesystem::path>& files);

// The promiser of a folder of the preset tree: the folder view hands it to
// the items it puts on the clipboard or into a drag, and a target that asks
// for the files has the folder deliver them (PresetFolder::getPromisedPaths).
// The folder must outlive the items.
class PresetFolderPromiser : public AM_Clipboard::Promiser
{
public:
    explicit PresetFolderPromiser(PresetFolder& folder) : folder(folder) {}
    AM_Clipboard::Paths createPromisedFiles(AM_Clipboard::Item& item,
                                            const boost::filesystem::path& target) override;

private:
    PresetFolder& folder;
};
