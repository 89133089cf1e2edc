// What the folders of the preset tree read of a drag or a paste: the first
// clipboard item of a type, the folder that the library's own folder view
// drags, and the presets such a dragged folder stands for.
//
// Thread: user interface.
#pragma once

#include "AM_Files/AM_Clipboard.h"

#include <boost/filesystem/path.hpp>

#include <optional>
#include <vector>

class ModulePresetList;
class PresetFolder;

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

// The folder dragged by the folder view of this very list, or null when the
// drag started elsewhere or drags no folder.
PresetFolder* draggedFolderOf(AM_DragDrop::Session& session, const ModulePresetList& list);
// The full paths of the presets of the folder that this list's folder view
// drags, followed by those of each of its direct children in order (one
// level only); empty when the drag did not start there.
std::vector<boost::filesystem::path> collectDraggedFolderPresets(AM_DragDrop::Session& session,
                                                                 const ModulePresetList& list);
