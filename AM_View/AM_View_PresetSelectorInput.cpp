// The preset list's input: presses on the scroll bar and the items (load,
// Shift range, Alt toggle), the thumb drag, the wheel, the arrow keys and
// the rename through the view manager's text input.
#include "AM_View/AM_ProgramKeys.h"
#include "AM_View/AM_View_PresetSelector.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "presets/library/ModulePresetList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kContextClick = 2;
constexpr uint32_t kAlt = 8;
using AM_ProgramKey::kKeyDown;
using AM_ProgramKey::kKeyLeft;
using AM_ProgramKey::kKeyRight;
using AM_ProgramKey::kKeyUp;

bool inside(const AM_Rect& r, const AM_Point& p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// Marked paths that still name an item of the list.
size_t resolvedMarks(const ModulePresetList& list)
{
    return list.countMarksInItems();
}

} // namespace

bool AM_View_PresetSelector::pressScrollBar(const AM_Point& point)
{
    if (scrollStep <= 0.0f)
        return false;
    if (inside(thumbRect, point))
    {
        dragStartX = point.x;
        dragStartY = point.y;
        thumbDragState = 1;
        return true;
    }
    if (horizontalLayout == 0)
    {
        const auto page = static_cast<int32_t>(thumbRect.h / scrollStep);
        if (point.y < thumbRect.y)
            firstShown = std::max(firstShown - page, 0);
        else
            firstShown += page;
    }
    else if (point.x < thumbRect.x)
        firstShown = std::max(firstShown - 1, 0);
    else
        firstShown += 1;
    invalidate();
    return false;
}

bool AM_View_PresetSelector::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    if (!presetList || !databaseUsable())
        return false;
    thumbDragState = 0;
    pressedPath.clear();
    if (scrollBarRect.w > 0.0f && inside(scrollBarRect, point))
        return pressScrollBar(point);
    PresetListItem* item = itemAt(point);
    if (item)
        pressedPath = item->getFullPath();
    if ((modifiers & kContextClick) != 0)
    {
        openListMenu(point, modifiers, item);
        return false;
    }
    if (!item)
    {
        presetList->clearMarks();
        sendMarksChanged();
        return false;
    }
    const bool shift = (modifiers & kShift) != 0;
    const bool alt = (modifiers & kAlt) != 0;
    if (shift == alt)
    {
        if (!(presetList->isItemMarked(item) && resolvedMarks(*presetList) > 1))
        {
            // A preset that does not load leaves the sound, and so the
            // name the linked saver shows for it, as it was.
            const std::string name = item->entry().name;
            if (presetList->loadPreset(*item))
                passNameToSaver(name);
        }
    }
    else if (shift)
        markRange(*item);
    else
    {
        if (presetList->isItemMarked(item))
            presetList->unmarkItem(item, 1);
        else
            presetList->markItem(item, 1);
        invalidate();
    }
    // The list may have been relisted by the load: look the item up again.
    PresetListItem* again = presetList->findItemByFullPath(pressedPath);
    if (again && presetList->isItemMarked(again) && databaseReady())
    {
        dragFlags = modifiers;
        return beginListDrag();
    }
    return false;
}

void AM_View_PresetSelector::markRange(PresetListItem& pressed)
{
    ModulePresetList& list = *presetList;
    const boost::filesystem::path pressedFile = pressed.getFullPath();
    const auto [anchor, anchorIndex] = list.findCurrentItem();
    if (!anchor && !list.isItemMarked(&pressed))
        list.markItem(&pressed, 0);
    if (list.isItemMarked(&pressed))
    {
        // Take back the marks made after the pressed item.
        while (!list.markedPaths.empty() && list.markedPaths.back() != pressedFile)
            list.markedPaths.pop_back();
    }
    else
    {
        // From the current preset towards the pressed one, each item taking
        // its place after the marks made before.
        PresetListItems& items = list.getItems();
        const auto pressedIndex = static_cast<int32_t>(&pressed - items.data());
        const int32_t from = std::min(anchorIndex, pressedIndex);
        const int32_t to = std::max(anchorIndex, pressedIndex);
        std::vector<const PresetListItem*> range;
        range.reserve(static_cast<size_t>(to - from) + 1);
        if (anchorIndex <= pressedIndex)
            for (int32_t k = from; k <= to; ++k)
                range.push_back(&items[static_cast<size_t>(k)]);
        else
            for (int32_t k = to; k >= from; --k)
                range.push_back(&items[static_cast<size_t>(k)]);
        list.markItemsInOrder(range);
    }
    sendMarksChanged();
}

void AM_View_PresetSelector::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (thumbDragState == 0)
        thumbDragState = -1;
    if (thumbDragState != 1 || scrollStep <= 0.0f)
        return;
    if (horizontalLayout == 0)
    {
        auto d = static_cast<int32_t>((point.y - dragStartY) / scrollStep);
        if (d == 0)
            return;
        const int32_t rows = (itemCount() + columns - 1) / columns;
        d = std::max(d, -firstShown);
        d = std::min(d, rows - rowsPerColumn - firstShown);
        firstShown += d;
        dragStartY += static_cast<float>(d) * scrollStep;
    }
    else
    {
        const auto d = static_cast<int32_t>((point.x - dragStartX) / scrollStep);
        if (d == 0)
            return;
        firstShown = std::max(firstShown + d, 0);
        dragStartX += static_cast<float>(d) * scrollStep;
    }
    invalidate();
}

void AM_View_PresetSelector::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    invalidate();
}

void AM_View_PresetSelector::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    if (scrollStep > 0.0f && inside(scrollBarRect, point) && !inside(thumbRect, point))
        mouseDown(point, modifiers);
}

void AM_View_PresetSelector::mouseWheel(int32_t delta, uint32_t modifiers)
{
    (void)modifiers;
    if (horizontalLayout == 1)
    {
        AM_ViewMan* viewMan = getViewMan();
        const char* direction =
            viewMan ? viewMan->getPreference("All", "Scroll Horizontal", 0) : nullptr;
        if (direction && std::strcmp(direction, "inverted") == 0)
            delta = -delta;
        firstShown = std::max(firstShown + delta, 0);
    }
    else
        firstShown = std::max(firstShown - delta, 0);
    invalidate();
}

bool AM_View_PresetSelector::enterValueText(int32_t key, uint32_t modifiers)
{
    (void)modifiers;
    if (!presetList || !databaseUsable())
        return false;
    // The linked saver names only a preset that loaded: a step onto one
    // that did not (or onto none) leaves the sound and its name as they
    // were.
    const uint32_t loads = presetList->engine().getStateLoadCount();
    if (key == kKeyLeft || key == kKeyRight)
    {
        if (columns < 2 || rowsPerColumn <= 0)
            return false;
        const auto [item, index] = presetList->findCurrentItem();
        if (!item)
            return false;
        const int32_t target = key == kKeyLeft ? index - rowsPerColumn : index + rowsPerColumn;
        if (target >= 0 && target < itemCount())
        {
            presetList->loadPreset(presetList->getItems()[static_cast<size_t>(target)]);
            if (target < firstShown * rowsPerColumn)
                firstShown = std::max(firstShown - 1, 0);
            else if (target >= (columns + firstShown) * rowsPerColumn)
                firstShown += 1;
        }
    }
    else if (key == kKeyUp || key == kKeyDown)
    {
        if (key == kKeyUp)
            presetList->selectPreviousPreset();
        else
            presetList->selectNextPreset();
        computeRowsPerColumn();
        makeCurrentPresetVisible();
    }
    else
        return false;
    if (presetList->engine().getStateLoadCount() != loads)
        passNameToSaver(presetList->currentName);
    invalidate();
    return true;
}

// ---------------------------------------------------------------- rename

void AM_View_PresetSelector::startPresetRename(const PresetListItem& item)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !item.hasEntry())
        return;
    char* buffer = renameBuffer();
    // A name longer than the buffer opens with its start, cut between
    // letters.
    AM_STD::copyUtf8Prefix(buffer, kRenameBytes, item.entry().name.c_str());
    renamePath = item.getFullPath();
    viewMan->beginTextInput(this, kRenameBytes, buffer, reinterpret_cast<void*>(kRenameTag), false);
}

void AM_View_PresetSelector::finishRename(bool cancelled)
{
    const boost::filesystem::path path = renamePath;
    renamePath.clear();
    // The list may have been relisted while the input was open: the item is
    // looked up again by its path, and the rename dropped when it is gone.
    PresetListItem* item = presetList ? presetList->findItemByFullPath(path) : nullptr;
    // A cancelled input leaves the buffer as it was, but the preset lists of
    // another instance's editor share it and may have written it since: a
    // cancelled rename is read as the preset's own name.
    const std::string text =
        cancelled && item && item->hasEntry()
            ? item->entry().name
            : std::string(renameBuffer(), strnlen(renameBuffer(), kRenameBytes));
    AM_STD::log("rename preset '%s'", text.c_str());
    if (!item || !item->hasEntry())
    {
        AM_STD::log("rename preset: '%s' is no longer listed - preset rename discarted",
                    path.string().c_str());
        return;
    }
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    // A name longer than the buffer opened with its start: that start,
    // confirmed unchanged, is the same name, not a shortened one.
    char opened[kRenameBytes];
    AM_STD::copyUtf8Prefix(opened, sizeof opened, item->entry().name.c_str());
    if (blank || text == item->entry().name || text == opened)
    {
        AM_STD::log("zero length or same name - preset rename discarted");
        return;
    }
    const auto [current, index] = presetList->findCurrentItem();
    (void)index;
    const bool wasCurrent = current == item;
    presetList->renamePreset(*item, text);
    if (wasCurrent)
        makeCurrentPresetVisible();
    invalidate();
}
