// The drawing view manager as the drop target's host: the drags that come
// over the editor's window become its drag session, the drop receivers
// answer through the view manager's dispatch, and the editor shows their
// answers itself (its displays hear object message 61).
//
// Thread: user interface.
#include "AM_View/AM_AGG_ViewMan.h"

#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_View_ModalMessageBoxes.h"
#include "presets/library/PresetFolderZip.h"

void AM_AGG_ViewMan::beginExternalDrag(AM_DragDrop::SessionCore& core)
{
    (void)core;
    dragData = nullptr;
    dragSession = std::make_unique<AM_DragDrop::Session>(sessionCore);
    chooseDropReceiver(*dragSession);
}

void AM_AGG_ViewMan::addDroppedFiles(const AM_Clipboard::Paths& paths,
                                     AM_Clipboard::Clipboard& contents)
{
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    for (const boost::filesystem::path& path : paths)
        texts.push_back(path.string());
    collectFileGroups(texts, contents.items);
}

uint32_t AM_AGG_ViewMan::dragOver()
{
    if (!dragSession)
        dragSession = std::make_unique<AM_DragDrop::Session>(sessionCore);
    handleDragOver(*dragSession);
    if (sessionCore.feedbackChanged)
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kDropHint, 0, &sessionCore.response);
    return sessionCore.response.effect;
}

bool AM_AGG_ViewMan::dropOnReceiver()
{
    return dragSession && handleDrop(*dragSession);
}

void AM_AGG_ViewMan::endDrag()
{
    if (dragSession)
        handleDragEnd(*dragSession);
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kDropHint, 0, nullptr);
}

void AM_AGG_ViewMan::dragFailed(const std::string& text)
{
    // The box a folder dragged as a ZIP archive that could not be written
    // shows: the drag wrote nothing for its drop target either.
    queueModalBox(new AM_View_SimpleMessageBox(this, kFolderZipErrorTitle, text));
}
