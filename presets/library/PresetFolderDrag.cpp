// Reading drags and pastes for the folders of the preset tree.
#include "presets/library/PresetFolderDrag.h"

#include "AM_Files/AM_DragDrop.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"

// Turns a drag or paste session into what a drop needs, by two routes. One searches the session's
// items by type and unpacks a match into paths; the other asks the drag's initiator for the folder
// itself. A miss on either route gives null or an empty vector. Found items still belong to the
// session, so the pointers must not outlive them.
AM_Clipboard::Item* findClipboardItem(AM_DragDrop::Session& session, AM_Clipboard::Type type)
{
    for (AM_Clipboard::Item& item : session.getCore().contents.items)
        if (item.category == AM_Clipboard::kCategoryFiles && item.type == type)
            return &item;
    return nullptr;
}

AM_Clipboard::Item* findPresetItem(AM_DragDrop::Session& session, const ModulePresetList& list)
{
    const std::optional<AM_Clipboard::Type> type = toClipboardType(list);
    return type ? findClipboardItem(session, *type) : nullptr;
}

std::vector<boost::filesystem::path> itemPaths(const AM_Clipboard::Item& item)
{
    // Tested before the content is read, so a promised item yields nothing even if it holds paths.
    if (item.promised)
        return {};
    const auto* paths = std::get_if<AM_Clipboard::Paths>(&item.content);
    return paths ? *paths : std::vector<boost::filesystem::path>();
}

std::vector<boost::filesystem::path> presetAndFolderPaths(const AM_Clipboard::Item& presets,
                                                          const AM_Clipboard::Item* folders)
{
    std::vector<boost::filesystem::path> paths = itemPaths(presets);
    if (folders)
    {
        const std::vector<boost::filesystem::path> more = itemPaths(*folders);
        // Duplicates stay: 3 presets and 2 folders give 5 paths, the folders at indexes 3 and 4.
        paths.insert(paths.end(), more.begin(), more.end());
    }
    return paths;
}

PresetFolder* draggedFolderOf(AM_DragDrop::Session& session, const ModulePresetList& list)
{
    const auto* source =
        dynamic_cast<const PresetFolderDragSource*>(session.getCore().contents.initiator);
    // The cast also gives null for a null initiator; lists are compared by address, not by module.
    if (!source || source->getDragPresetList() != &list)
        return nullptr;
    return source->getDraggedFolder();
}

std::vector<boost::filesystem::path> collectDraggedFolderPresets(AM_DragDrop::Session& session,
                                                                 const ModulePresetList& list)
{
    std::vector<boost::filesystem::path> paths;
    PresetFolder* folder = draggedFolderOf(session, list);
    if (!folder)
        return paths;
    const auto append = [&](PresetFolder& from)
    {
        for (const PresetListItem& item : from.listPresets())
            paths.push_back(item.getFullPath());
    };
    append(*folder);
    // Grandchildren are not visited: listings of 2 for the folder and 3 and 1 for its children
    // give 6 paths.
    for (PresetFolder* child : folder->getChildren())
        append(*child);
    return paths;
}
