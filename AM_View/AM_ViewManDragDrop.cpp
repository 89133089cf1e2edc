// Drags over the editor and drops onto it: the editor's own archive receiver
// takes soundset archives and soundset folders, any other drag goes to the
// receiver of the control under the pointer. Also the point query and the
// soundset archives' install entry points.
//
// Thread: user interface.
#include "AM_View/AM_ViewArchives.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"

namespace
{

AM_DragDrop::Receiver* receiverOf(AM_ViewControl* control)
{
    return dynamic_cast<AM_DragDrop::Receiver*>(control);
}

} // namespace

bool AM_ViewMan::queryControlAtPoint(AM_Point point, uint32_t modifiers)
{
    if (eventsBlocked)
        return false;
    const AM_Point p = convertPoint(point);
    AM_ViewControl* control = rootPane ? rootPane->getControlInPoint(p, false, nullptr) : nullptr;
    if (control && control->getStateFlags() == 0)
        return control->pointQuery(p, modifiers);
    return true;
}

AM_ViewArchives& AM_ViewMan::getArchives()
{
    if (!archives)
        archives = std::make_unique<AM_ViewArchives>(*this);
    return *archives;
}

AM_DragDrop::Receiver* AM_ViewMan::getDropReceiver() const
{
    return archives && archives->getTarget().receiver() ? archives.get() : nullptr;
}

bool AM_ViewMan::isArchiveInstallRunning()
{
    return archives && archives->isInstallRunning();
}

void AM_ViewMan::installSoundsetFromFileDialog()
{
    getArchives().installFromFileDialog();
}

void AM_ViewMan::chooseDropReceiver(AM_DragDrop::Session& session)
{
    // A drag of anything else releases the receiver held (its job goes on).
    getArchives().chooseFor(session);
}

void AM_ViewMan::handleDragOver(AM_DragDrop::Session& session)
{
    AM_DragDrop::SessionCore& core = session.getCore();
    // A dialog or text input over the editor takes its clicks, and its
    // drops too: nothing under it may load or copy what is dropped.
    if (eventsBlocked)
    {
        core.setNotAllowed();
        return;
    }
    AM_DragDrop::Receiver* receiver = getDropReceiver();
    if (!receiver)
    {
        const AM_Point point{static_cast<float>(core.x), static_cast<float>(core.y)};
        AM_ViewControl* under =
            rootPane ? rootPane->getControlInPoint(point, false, nullptr) : nullptr;
        AM_ViewControl* old = currentControl;
        if (under != old)
        {
            if (AM_DragDrop::Receiver* left = receiverOf(old))
            {
                left->dragLeft(session);
                core.setNotAllowed();
            }
            setCurrentControl(under);
            if (AM_DragDrop::Receiver* entered = receiverOf(under))
                entered->dragEntered(session);
        }
        receiver = receiverOf(under);
    }
    if (!receiver)
    {
        core.setNotAllowed();
        return;
    }
    AM_DragDrop::ReceiverResponse answer = receiver->getDropAction(session);
    core.updateTarget(answer);
    answer.number = core.response.number;
    core.response = std::move(answer);
}

bool AM_ViewMan::handleDrop(AM_DragDrop::Session& session)
{
    if (eventsBlocked)
        return false;
    AM_DragDrop::Receiver* receiver = getDropReceiver();
    if (!receiver)
    {
        const AM_DragDrop::SessionCore& core = session.getCore();
        const AM_Point point{static_cast<float>(core.x), static_cast<float>(core.y)};
        receiver =
            receiverOf(rootPane ? rootPane->getControlInPoint(point, false, nullptr) : nullptr);
    }
    const bool done = receiver && receiver->performDrop(session);
    // A drop is a step of the history of its own: the record of a preset it
    // loaded, left open, would take in the next edit, and one undo would
    // then take back both.
    endUndo();
    return done;
}

void AM_ViewMan::handleDragEnd(AM_DragDrop::Session& session)
{
    if (AM_DragDrop::Receiver* receiver = getDropReceiver())
        receiver->dragLeft(session);
    if (AM_DragDrop::Receiver* receiver = receiverOf(currentControl))
        receiver->dragLeft(session);
    AM_DragDrop::SessionCore& core = session.getCore();
    core.setNotAllowed();
    // An item of data counts one, a list of files its files.
    uint32_t count = 0;
    for (const AM_Clipboard::Item& item : core.contents.items)
    {
        const auto* paths = std::get_if<AM_Clipboard::Paths>(&item.content);
        count += paths ? static_cast<uint32_t>(paths->size()) : 1u;
    }
    core.response.number = count;
    tracking = 0;
}
