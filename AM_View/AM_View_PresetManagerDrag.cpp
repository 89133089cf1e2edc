// The folder tree as a drag source: the pressed folder's clipboard items
// with the position of its row, the effects it allows, the library's
// clean-up after a move, and the files it promised.
#include "AM_View/AM_View_PresetManager.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"

#include <algorithm>
#include <vector>

void AM_View_PresetManager::collectItems(AM_Clipboard::Clipboard& contents)
{
    PresetFolder* pressed = folderByTreePath(pressedPath);
    if (!pressed)
        return;
    const size_t before = contents.items.size();
    pressed->addClipboardItems(contents.items, this, dragMode);
    if (contents.items.size() == before)
        return;
    // Where the row lies on the screen, for the drag image.
    const std::vector<FolderRow> rows = collectRows();
    const auto found =
        std::find_if(rows.begin(), rows.end(),
                     [pressed](const FolderRow& row) { return row.folder == pressed; });
    const int32_t level = found == rows.end() ? 0 : found->level;
    const auto index = static_cast<int32_t>(found - rows.begin());
    const AM_ViewMan* viewMan = getViewMan();
    const AM_Point offset = viewMan ? viewMan->getWindowOffset() : AM_Point{0.0f, 0.0f};
    const int32_t shownRow = std::clamp(index - firstRow, 0, std::max(visibleRows, 0));
    AM_Clipboard::Position position;
    position.x = static_cast<float>(level) * rowIndent + textDistance + bounds.x + offset.x;
    position.y = static_cast<float>(shownRow) * kRowHeight + bounds.y + 8.0f + offset.y;
    contents.items.back().setValue(AM_Clipboard::kPathItemPositions,
                                   std::vector<AM_Clipboard::Position>{position});
}

uint32_t AM_View_PresetManager::allowedEffects()
{
    PresetFolder* pressed = folderByTreePath(pressedPath);
    return pressed ? pressed->getDragEffects(dragMode) : 4u;
}

void AM_View_PresetManager::itemsMoved(const AM_Clipboard::Paths& paths, bool droppedHere)
{
    (void)droppedHere;
    if (list)
        list->removeMissingFiles(paths, 1);
}

AM_Clipboard::Paths
AM_View_PresetManager::createPromisedFiles(AM_Clipboard::Item& item,
                                           const boost::filesystem::path& folder)
{
    PresetFolder* pressed = folderByTreePath(pressedPath);
    return pressed ? pressed->getPromisedPaths(item, folder) : AM_Clipboard::Paths{};
}
