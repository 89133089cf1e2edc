// The editor window's drop target and its outgoing drag.
#include "AM_Files/AM_DropTarget.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <boost/filesystem/exception.hpp>
#include <fmt/format.h>

#include <cmath>
#include <exception>
#include <string>

namespace AM_DragDrop
{

namespace
{

uint32_t modifiersOf(uint32_t keyState)
{
    uint32_t modifiers = 0;
    if (keyState & AM_Platform::DragKey::kShift)
        modifiers |= Modifier::kShift;
    if (keyState & AM_Platform::DragKey::kControl)
        modifiers |= Modifier::kControl;
    if (keyState & AM_Platform::DragKey::kAlt)
        modifiers |= Modifier::kAlt;
    return modifiers;
}

// The windowing-system answer for the core's effect. An unpack or a load
// (effect 1) only reads the dropped files, which stay where they are: it is
// answered as a copy even when the user asked the source for a move, as a
// source told of a move deletes its files.
uint32_t answeredEffect(uint32_t effect)
{
    return effect == Effect::kAny ? AM_Platform::DropEffect::kCopy : toOleEffect(effect);
}

int32_t roundedCoordinate(float value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9f)
        return 0;
    return static_cast<int32_t>(std::lround(value));
}

// The promises folder of the drag; when it cannot be made, failure
// receives what the user is told and the error is thrown on.
boost::filesystem::path makeDragPromisesFolder(std::string& failure)
{
    try
    {
        return AM_Clipboard::makePromisesFolder();
    }
    catch (const boost::filesystem::filesystem_error& e)
    {
        // Without a temporary folder the error names the folder alone.
        if (e.path1().is_absolute())
            failure = fmt::format("The folder for the dragged files could not be made at '{}': "
                                  "{}. Nothing was dragged.",
                                  e.path1().string(), e.code().message());
        else
            failure = "The folder for the dragged files could not be made: there is no private "
                      "temporary folder (in $TMPDIR or /tmp). Nothing was dragged.";
        throw;
    }
}

// The paths of the items that leave the editor. Promised items are made in
// one promises folder for the whole drag (a fresh folder for every item
// would delete the files of the items before it). Throws what an item or a
// promise throws; failure is set when the promises folder cannot be made.
AM_Clipboard::Paths collectPaths(AM_Clipboard::Clipboard& contents,
                                 AM_Platform::DragSourceWindow& window, bool& madePromises,
                                 std::string& failure)
{
    AM_Clipboard::Paths paths;
    boost::filesystem::path folder;
    for (AM_Clipboard::Item& item : contents.items)
    {
        if (item.category != AM_Clipboard::kCategoryFiles)
            continue;
        if (!item.promised)
        {
            const AM_Clipboard::Paths& own = item.getPaths();
            paths.insert(paths.end(), own.begin(), own.end());
            continue;
        }
        window.setWaitCursor(true);
        if (!madePromises)
        {
            folder = makeDragPromisesFolder(failure);
            madePromises = true;
        }
        const AM_Clipboard::Paths made = AM_Clipboard::Item::fulfilPromise(item, folder);
        window.setWaitCursor(false);
        paths.insert(paths.end(), made.begin(), made.end());
    }
    return paths;
}

} // namespace

// ------------------------------------------------------- outgoing drag

std::string SessionCoreWin::doDragDrop(SessionCoreWin& core, AM_Platform::DragSourceWindow& window)
{
    core.droppedHere = false;
    AM_Clipboard::Initiator* initiator = core.contents.initiator;
    if (!initiator)
    {
        core.reset();
        return {};
    }
    initiator->collectItems(core.contents);
    core.contents.allowedEffects = initiator->allowedEffects();

    bool madePromises = false;
    AM_Platform::DragData data;
    AM_Clipboard::Paths paths;
    std::string failure;
    try
    {
        paths = collectPaths(core.contents, window, madePromises, failure);
        for (const boost::filesystem::path& path : paths)
            data.files.push_back(path.string());
        core.state = kSystemDrag;
        core.inWindowsDrag = true;
        window.runDragLoop(data, toOleEffects(core.contents.allowedEffects));
        core.inWindowsDrag = false;
    }
    catch (const std::exception& e)
    {
        window.setWaitCursor(false);
        core.inWindowsDrag = false;
        AM_STD::log("ERROR: doDragDrop - drag aborted: %s", e.what());
        if (madePromises)
            AM_Clipboard::removePromisesFolder();
        core.droppedHere = false;
        core.reset();
        return failure;
    }

    if (data.getValue(AM_Platform::kPerformedDropEffect) == AM_Platform::DropEffect::kMove &&
        !paths.empty() && !madePromises)
        initiator->itemsMoved(paths, core.droppedHere);
    if (madePromises)
        AM_Clipboard::removePromisesFolder();
    core.droppedHere = false;
    core.reset();
    return {};
}

// --------------------------------------------------------- drop target

CDropTarget::CDropTarget(DropHost& dropHost, AM_Platform::DragSourceWindow* sourceWindow)
    : host(&dropHost), window(sourceWindow)
{
}

void CDropTarget::DragEnter(AM_Platform::DragData* dragData, uint32_t, int32_t, int32_t,
                            uint32_t& effect)
{
    // A zero "DisableDragText" asks for the drop description to be shown.
    if (dragData && dragData->getValue(AM_Platform::kDisableDragText).value_or(1) != 0)
        dragData->setValue(AM_Platform::kDisableDragText, 0);
    SessionCoreWin& core = host->getDragCore();
    core.droppedHere = false;
    data = dragData;
    if (core.state == SessionCore::kNoDrag)
    {
        core.reset();
        if (dragData && dragData->hasFiles())
        {
            AM_Clipboard::Paths paths(dragData->files.begin(), dragData->files.end());
            host->addDroppedFiles(paths, core.contents);
        }
        core.contents.allowedEffects = fromOleEffects(effect);
        core.state = SessionCore::kSystemDrag;
        host->beginExternalDrag(core);
    }
    effect = toOleEffects(core.response.effect);
}

void CDropTarget::storePosition(uint32_t keyState, int32_t x, int32_t y)
{
    SessionCoreWin& core = host->getDragCore();
    float scale = host->getScale();
    if (!(scale > 0.0f))
        scale = 1.0f;
    core.x = roundedCoordinate((static_cast<float>(x) - host->getOriginX()) / scale);
    core.y = roundedCoordinate((static_cast<float>(y) - host->getOriginY()) / scale);
    core.modifiers = modifiersOf(keyState);
}

void CDropTarget::DragOver(uint32_t keyState, int32_t x, int32_t y, uint32_t& effect)
{
    storePosition(keyState, x, y);
    SessionCoreWin& core = host->getDragCore();
    host->dragOver();
    effect = answeredEffect(core.response.effect);
    if (core.feedbackChanged)
    {
        core.feedbackChanged = false;
        AM_Clipboard::setClipboardSymbolAndText(data, dropImageOf(core.response.effect),
                                                core.response.message, core.response.insert);
    }
}

void CDropTarget::Drop(AM_Platform::DragData* dragData, uint32_t, int32_t, int32_t,
                       uint32_t& effect)
{
    if (dragData)
        data = dragData;
    SessionCoreWin& core = host->getDragCore();
    const bool done = host->dropOnReceiver();
    effect = done ? answeredEffect(core.response.effect) : AM_Platform::DropEffect::kNone;
    // There is no drag-image helper to pass the drop to; the drop landed
    // here all the same.
    core.droppedHere = true;
    finish();
}

void CDropTarget::DragLeave()
{
    SessionCoreWin& core = host->getDragCore();
    if (core.contents.initiator && core.state == SessionCore::kEditorDrag && window)
    {
        const std::string failure = SessionCoreWin::doDragDrop(core, *window);
        if (!failure.empty())
            host->dragFailed(failure);
    }
    finish();
}

void CDropTarget::finish()
{
    SessionCoreWin& core = host->getDragCore();
    host->endDrag();
    if (!core.inWindowsDrag)
        core.reset();
    if (data)
        AM_Clipboard::clearClipboardSymbolAndText(data);
    data = nullptr;
}

} // namespace AM_DragDrop
