// The view manager's undo history: a pending record filled during a gesture
// (with the records of the same gesture as its children) and a chain of at
// most ten closed records, the undo position given by their done flags.
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_View_EditMenus.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

// Whether the record, or a record of its group, holds values of the sound:
// a parameter's or the whole state's.
bool holdsSound(const AM_UndoObject* record)
{
    if (dynamic_cast<const AM_ViewControl_ParameterUndo*>(record) ||
        dynamic_cast<const AM_ViewControl_StateUndo*>(record))
        return true;
    for (const AM_UndoObject* child = record->getFirstChildRecord(); child;
         child = child->getNextRecord())
        if (holdsSound(child))
            return true;
    return false;
}

// Whether the record and every record of its group change only what a
// sound does not hold.
bool outlivesSound(const AM_UndoObject* record)
{
    if (!record->outlivesSound())
        return false;
    for (const AM_UndoObject* child = record->getFirstChildRecord(); child;
         child = child->getNextRecord())
        if (!outlivesSound(child))
            return false;
    return true;
}

} // namespace

void AM_ViewMan::beginUndo(AM_UndoObject* record)
{
    if (!record)
        return;
    // A gesture that starts on a sound replaced since the last tick belongs
    // to the new sound: the history of the old one goes first.
    if (!pendingUndo)
        forgetHistoryOfReplacedSound();
    if (pendingUndo)
        pendingUndo->AM_Tree::addChild(record);
    else
        pendingUndo = record;
    record->beginWalk(true);
}

void AM_ViewMan::endUndo()
{
    moveUndoOpen = 0;
    keepUndoOpen = 0;
    if (!pendingUndo)
        return;
    AM_UndoObject* record = pendingUndo;
    if (discardPendingUndo)
    {
        // Its values before the gesture are those of the sound replaced
        // meanwhile: undoing it would put them into the new one.
        AM_STD::log("undoObject %s began on a sound replaced since: dropped\n", record->getName());
        discardPendingUndo = 0;
        pendingUndo = nullptr;
        delete record;
        updateUndoButtons();
        return;
    }
    if (!record->endWalk(true))
    {
        if (undoHistory == record)
            AM_STD::log("fix... need to NULL undoObjects");
        AM_STD::log("undoObject %s reports invalid!\n", record->getName());
        pendingUndo = nullptr;
        delete record;
        updateUndoButtons();
        return;
    }
    // A change after undo: the records that were undone cannot come back.
    for (AM_UndoObject* undone = undoHistory ? undoHistory->firstNotDone() : nullptr; undone;
         undone = undoHistory ? undoHistory->firstNotDone() : nullptr)
    {
        AM_UndoObject* last = undone;
        while (last->getNextRecord())
            last = last->getNextRecord();
        if (last == undoHistory)
            undoHistory = nullptr;
        last->unlink();
        delete last;
    }
    if (undoHistory)
        undoHistory->appendSibling(record);
    else
        undoHistory = record;
    int32_t count = 0;
    for (AM_UndoObject* r = undoHistory; r; r = r->getNextRecord())
        ++count;
    while (count-- > kUndoRecords)
    {
        AM_UndoObject* oldest = undoHistory;
        undoHistory = oldest->getNextRecord();
        oldest->unlink();
        delete oldest;
    }
    pendingUndo = nullptr;
    // A change recorded while the skin is edited is a change of the skin.
    record->setChangesSkin(editMode != 0);
    if (editMode)
        unsavedEdits = 1;
    updateUndoButtons();
}

// One step back (the last done record) or forward (the first undone one); a
// group is walked with the construction history off, so that clones do not
// follow the records' changes twice.
void AM_ViewMan::stepHistory(bool forward)
{
    AM_STD::log(forward ? "redo!\n" : "undo!\n");
    // A key pressed before the tick noticed a sound from outside.
    forgetHistoryOfReplacedSound();
    // A wheel turn still open (its gesture lasts a moment after the last
    // notch) is the last change: it is closed first, so that this step takes
    // it back rather than the change before it, which the wheel's later
    // close would then have dropped from the history.
    // A run of preset steps still going (Next or Previous with Alt) is the
    // last change in the same way: it stops, and its step closes to be the
    // one taken back, rather than the run stepping on from the sound this
    // step gives back and its close then dropping this step from the redo.
    const bool presetRun = presetStepCount != 0;
    presetStepCount = 0;
    endOpenWheelGesture();
    endKeyStep();
    if (moveUndoOpen || (presetRun && !tracking))
        endUndo();
    AM_UndoObject* record = nullptr;
    if (undoHistory)
        record = forward ? undoHistory->firstNotDone() : undoHistory->lastDone();
    if (record)
    {
        const uint8_t history = constructionHistory;
        if (record->getFirstChild())
            constructionHistory = 0;
        struct Walk
        {
            uint8_t& flag;
            ~Walk() { flag = 0; }
        } walk{walkingHistory};
        walkingHistory = 1;
        if (forward)
            record->redoWalk(true);
        else
            record->undoWalk(true);
        constructionHistory = history;
        // The mode the step is taken in does not matter: a skin step undone
        // in the play view changes the skin, a sound's step undone in the
        // skin editor does not.
        if (record->changesSkin())
            unsavedEdits = 1;
        // The inspector's rows read their slots on each tick, its swatches
        // only when told: the step may have changed a colour slot of the
        // control the inspector shows.
        if (auto* nameRow =
                rootPane ? dynamic_cast<AM_View_EditMenus*>(rootPane->findDescendant("*i*CtrlName"))
                         : nullptr)
            if (AM_ViewControl* shown = nameRow->getTargetControl())
                if ((shown->getStateFlags() & AM_ControlState::kDeleted) == 0)
                    shown->showColoursInInspector();
    }
    updateUndoButtons();
}

void AM_ViewMan::undo()
{
    stepHistory(false);
}

void AM_ViewMan::redo()
{
    stepHistory(true);
}

// Deletes the pending record and the closed ones.
void AM_ViewMan::dropUndoRecords()
{
    AM_UndoObject* pending = pendingUndo;
    AM_UndoObject* history = undoHistory;
    pendingUndo = nullptr;
    undoHistory = nullptr;
    discardPendingUndo = 0;
    delete pending;
    delete history;
}

void AM_ViewMan::dropPendingUndo(const AM_UndoObject* record)
{
    if (!record || pendingUndo != record)
        return;
    pendingUndo = nullptr;
    moveUndoOpen = 0;
    keepUndoOpen = 0;
    discardPendingUndo = 0;
    delete record;
}

// The count moves with every state the engine loads from the host (a
// chunk, a stream, a host's own undo), every MIDI program (on the audio
// thread, which only counts) and every preset file; the editor's own loads
// are taken out by noteOwnStateLoad. The pending record is kept alive (the
// control that opened it still adds to it and closes it) and dropped when
// it closes.
void AM_ViewMan::forgetHistoryOfReplacedSound()
{
    // The records stay while a step walks them; the next tick looks again.
    if (!viewInterface || walkingHistory)
        return;
    const uint32_t loads = viewInterface->getStateLoadCount();
    if (loads == seenStateLoads)
        return;
    seenStateLoads = loads;
    // A gesture of the skin editor (a move, a resize) changes no value.
    if (pendingUndo && (!editMode || holdsSound(pendingUndo)))
        discardPendingUndo = 1;
    dropClosedRecordsOfReplacedSound();
}

// The steps of the skin editor stay: the skin is the same over the new
// sound, and those steps hold none of the old sound's values. So do the
// steps of what no sound holds (a clearing of the controller assignments).
void AM_ViewMan::dropClosedRecordsOfReplacedSound()
{
    if (!undoHistory && !discardPendingUndo)
        return;
    AM_STD::log("the sound was replaced outside the editor: flushing Undo History");
    for (AM_UndoObject *record = undoHistory, *next = nullptr; record; record = next)
    {
        next = record->getNextRecord();
        if ((record->changesSkin() || outlivesSound(record)) && !holdsSound(record))
            continue;
        if (record == undoHistory)
            undoHistory = next;
        record->unlink();
        delete record;
    }
    updateUndoButtons();
}

void AM_ViewMan::noteOwnStateLoad(uint32_t loadsBefore, uint32_t loadsAfter)
{
    if (loadsAfter == loadsBefore)
        return;
    // Another load between the two counts: whose it was is unknown, so
    // the tick takes the whole count as a sound from outside.
    if (loadsAfter - loadsBefore != 1)
        return;
    if (loadsBefore != seenStateLoads && walkingHistory)
        return;
    if (loadsBefore != seenStateLoads)
    {
        // The pending record (this load's own) was taken on the sound the
        // outside load brought; the closed ones were not.
        dropClosedRecordsOfReplacedSound();
    }
    seenStateLoads = loadsAfter;
}

void AM_ViewMan::flushUndoHistory()
{
    AM_STD::log("flushing Undo History");
    dropUndoRecords();
    updateUndoButtons();
}

bool AM_ViewMan::canUndo() const
{
    return undoHistory && undoHistory->lastDone();
}

bool AM_ViewMan::canRedo() const
{
    return undoHistory && undoHistory->firstNotDone();
}

void AM_ViewMan::updateUndoButtons()
{
    if (!rootPane)
        return;
    struct Button
    {
        const char* name;
        const char* highlight;
        bool possible;
    };
    const Button buttons[] = {{"UndoButton", "UndoHighlight", canUndo()},
                              {"RedoButton", "RedoHighlight", canRedo()}};
    for (const Button& button : buttons)
    {
        auto* control = dynamic_cast<AM_ViewControl*>(rootPane->findDescendant(button.name));
        if (!control)
            continue;
        control->setGraphic(button.possible ? findGraphic(button.highlight) : nullptr, 0);
        control->invalidate();
    }
}
