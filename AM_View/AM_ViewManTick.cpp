// The view manager's tick: the editor's heartbeat that pulls the audio
// side's messages, shows the modal boxes one after the other, runs delayed
// work, polls the timer clients and the control timers, paints the dirty
// region and starts the image loader; and the timer clients, the modal box
// queue and the blocker pane behind the boxes.
#include "AM_View/AM_EntryGuard.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_IModalMessageBox.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_TimerClient.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{

constexpr const char* kBlockerPaneName = "ModalMessageBlockerPane";
constexpr uint32_t kBlockerZLayer = 40;

} // namespace

void AM_ViewMan::timer()
{
    if (deleting)
        return;
    if (absolutelyNoDrawing)
    {
        AM_STD::log("absolutelyNoDrawing");
        return;
    }
    if (inTimer)
        return;
    if (!viewInterface || !viewInterface->isConnected())
    {
        AM_STD::log("Timer call when Interface is disconnected");
        return;
    }
    // Whatever a control or a message handler throws ends here: the tick is
    // the host window's timer call.
    try
    {
        forgetHistoryOfReplacedSound();
        if (refreshRequested)
        {
            refreshRequested = 0;
            viewInterface->refreshAllControls();
        }
        if (presetStepCount != 0)
        {
            const bool forward = presetStepCount > 0;
            presetStepCount += forward ? -1 : 1;
            viewInterface->selectAdjacentPreset("Presets", forward);
            // The presets a run steps through are one step of the history,
            // closed with the run's last (a gesture still open closes it
            // when it ends).
            if (presetStepCount == 0 && !tracking && !wheelGestureControl && !keyStepControl &&
                !moveUndoOpen)
                endUndo();
        }
        viewInterface->pollInterCom();
        tickModalBoxes();
        if (complexUpdateParameter > 0)
            showChangedBlocks();

        inTimer = 1;
        if (pendingThemeLoad >= 0)
        {
            const int32_t theme = pendingThemeLoad;
            pendingThemeLoad = -1;
            loadTheme(theme);
        }
        if (interfaceUpdateRequested)
        {
            viewInterface->updateModSourceUsage(interfaceUpdateArgument != 0);
            interfaceUpdateRequested = 0;
            interfaceUpdateArgument = 0;
        }
        if (wheelGestureControl && --wheelGestureTicks <= 0)
            endOpenWheelGesture();
        if (keyStepControl && --keyStepTicks <= 0)
            endKeyStep();
        if (timerChainDirty)
        {
            updateTimerChain();
            timerChainDirty = 0;
        }
        tickTimerClients();
        if (timerChainHead)
            AM_ViewControl::runTimerChain(timerChainHead);
        draw(nullptr);
        if (scaleReapplyTicks != 0 && --scaleReapplyTicks == 0)
            setScale(scale);
        tickImageLoader();
        inTimer = 0;
    }
    catch (...)
    {
        inTimer = 0;
        AM_EntryGuard::logCaught("the editor's tick");
    }
}

// Every data block the engine changed since this editor's last tick, each
// once, read with this editor's own cursor so that every open editor of the
// instance hears each change; changes this editor missed (more than the
// ring holds between two ticks) refresh every control.
void AM_ViewMan::showChangedBlocks()
{
    const auto* updates = static_cast<const AM_ComplexUpdates*>(
        viewInterface->getValuePointer(static_cast<int32_t>(complexUpdateParameter)));
    if (!updates)
        return;
    // A copy: a provider may read every block into one buffer (the AAX
    // editor's), which reading the changed blocks writes over.
    const AM_ComplexUpdates taken = *updates;
    // A block without a value to read back (an InterCom message delivered)
    // has nothing to show.
    auto show = [this](int32_t id)
    {
        if (const void* value = viewInterface->getValuePointer(id))
            viewInterface->extern_setParameter(id, value, false);
    };
    const bool whole = complexCursor.take(taken, show);
    if (!whole)
        viewInterface->refreshAllControls();
}

// A done box goes; then the next queued box is shown once it could build
// itself, or dropped. A box shown covers the editor: the wheel's open run
// ends with it.
void AM_ViewMan::tickModalBoxes()
{
    if (currentModalBox && currentModalBox->isDone())
        currentModalBox.reset();
    if (currentModalBox || modalBoxQueue.empty())
        return;
    std::unique_ptr<AM_View_IModalMessageBox> next = std::move(modalBoxQueue.front());
    modalBoxQueue.pop_front();
    if (!next->init())
        return;
    currentModalBox = std::move(next);
    currentModalBox->show();
    modalBoxPressCount = mouseDownCount;
    // A run of the wheel still open on a control (its gesture lasts a
    // moment after each notch) ends here: its next notches would go on to
    // that control, now behind the box, without asking what lies under the
    // pointer.
    endOpenWheelGesture();
}

// The clients are called by position over the count of the round's start,
// so that one registering meanwhile waits for the next tick and one removed
// meanwhile is still called in this round.
void AM_ViewMan::tickTimerClients()
{
    iteratingTimerClients = 1;
    const size_t count = timerClients.size();
    for (size_t i = 0; i < count && i < timerClients.size(); ++i)
    {
        AM_TimerClient* client = timerClients[i];
        if (!client->onTimer())
            pendingTimerRemovals.push_back(client);
    }
    iteratingTimerClients = 0;
    for (AM_TimerClient* client : pendingTimerRemovals)
        removeTimerTask(client);
    pendingTimerRemovals.clear();
}

void AM_ViewMan::tickImageLoader()
{
    serviceImageLoader();
    if (!imageLoaderEnabled || !imageLoaderRequested)
        return;
    uint8_t expected = 0;
    if (!imageLoaderStarted.compare_exchange_strong(expected, 1))
        return;
    if (colourProfileChanges > 0 && firstGraphic)
    {
        AM_STD::log(
            "%s", fmt::format("ColorProfileUpdated {} times: unload graphics", colourProfileChanges)
                      .c_str());
        firstGraphic->unload(true);
        colourProfileChanges = 0;
    }
    imageLoaderRequested = 0;
    startImageLoader();
}

void AM_ViewMan::addTimerClient(AM_TimerClient* client)
{
    if (client)
        timerClients.push_back(client);
}

void AM_ViewMan::removeTimerTask(AM_TimerClient* client)
{
    const auto found = std::find(timerClients.begin(), timerClients.end(), client);
    if (found == timerClients.end())
        return;
    if (iteratingTimerClients)
        pendingTimerRemovals.push_back(client);
    else
        timerClients.erase(found);
}

void AM_ViewMan::queueModalBox(AM_View_IModalMessageBox* box)
{
    if (box)
        modalBoxQueue.emplace_back(box);
}

void AM_ViewMan::startWheelGesture(AM_ViewControl* control)
{
    wheelGestureControl = control;
    wheelGestureTicks = kWheelGestureTicks;
}

void AM_ViewMan::endOpenWheelGesture()
{
    AM_ViewControl* open = wheelGestureControl;
    wheelGestureControl = nullptr;
    wheelGestureTicks = 0;
    if (open)
        open->endWheelGesture();
}

void AM_ViewMan::continueKeyStep(AM_ViewControl* control)
{
    keyStepControl = control;
    keyStepRecord = pendingUndo;
    keyStepTicks = kWheelGestureTicks;
}

void AM_ViewMan::endKeyStep()
{
    if (!keyStepControl)
        return;
    const bool ownRecord = pendingUndo && pendingUndo == keyStepRecord;
    keyStepControl = nullptr;
    keyStepRecord = nullptr;
    keyStepTicks = 0;
    if (ownRecord)
        endUndo();
}

// The blocker pane is searched in the whole tree and added to the root
// pane, so that the next call finds the pane the last one made.
AM_ViewControl* AM_ViewMan::getModalBlockerPane()
{
    if (!rootPane)
        return nullptr;
    auto* found = dynamic_cast<AM_ViewControl*>(rootPane->findDescendant(kBlockerPaneName));
    const AM_ViewControl* first = rootPane->getFirstChildControl();
    const AM_Rect bounds = first && first != found ? *first->getRect() : *rootPane->getRect();
    if (found)
    {
        // The editor's own pane (a skin's stays as the skin placed it)
        // covers the editor as it is at this box: a skin chosen since the
        // last box may be of another size, and the box is centred in it.
        if (found->getParent() == rootPane)
        {
            const AM_Rect now = *found->getRect();
            found->moveBy(bounds.x - now.x, bounds.y - now.y, false, false);
            found->resizeTo(bounds.w, bounds.h);
        }
        return found;
    }
    AM_ViewControl* pane = createControl("Pane", &bounds);
    if (!pane)
        return nullptr;
    pane->setProperty("hideOnInit", 0, "YES");
    if (pane->getColourCount() > 0)
        pane->setColour(findColour("trans black"), 0);
    pane->setZLayer(kBlockerZLayer);
    pane->setName(kBlockerPaneName);
    // The pane is the editor's own, made after the skin was read: like the
    // controls of a layout read as not editable it is left out of the skin
    // and out of edit mode, so that a press beside a box neither selects it
    // as the skin editor would nor shows its name and bounds in the header.
    pane->setScriptFlags(false, true, false);
    pane->setStateFlags(pane->getStateFlags() & ~AM_ControlState::kEditMode);
    rootPane->addChild(pane, kAllLayers, false);
    pane->showForLayer(false, kAllLayers, false);
    rootPane->invalidate();
    return pane;
}
