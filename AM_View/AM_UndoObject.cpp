// The undo record base with its group walks, and the four records of the
// control base.
#include "AM_View/AM_UndoObject.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_FontControl.h"
#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "presets/library/ModulePresetList.h"
#include "presets/library/PresetFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{

// Takes a null view manager, so records made without one get a null provider; callers test the
// result before they use it.
AM_View_Interface* providerOf(AM_ViewMan* viewMan)
{
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

// Puts the control right after the sibling, or first under the parent when
// there is none.
void placeAfter(AM_ViewControl& control, AM_ViewControl* parent, AM_ViewControl* previous)
{
    // Unlinked before the neighbours are read: if the control already followed `previous`,
    // previous->getNext() would be the control itself and it would be inserted before itself.
    control.unlink();
    if (previous)
    {
        // With siblings A, B, C and C going after A: C is unlinked, A's next is B, and C goes in
        // before B, which gives A, C, B. With nothing after `previous`, the control becomes the
        // last sibling.
        if (AM_Tree* after = previous->getNext())
            control.insertBefore(after);
        else
            previous->appendSibling(&control);
    }
    else if (parent)
    {
        // The qualified call below runs the plain tree insertion even if the control class
        // overrides addChild. With neither a sibling nor a parent the control stays unlinked.
        if (AM_Tree* first = parent->getFirstChild())
            control.insertBefore(first);
        else
            parent->AM_Tree::addChild(&control);
    }
}

// Null for a first child, and also when the node in front is no control; placeAfter then takes
// null as "first under the parent".
AM_ViewControl* previousControlOf(const AM_ViewControl* control)
{
    return control ? dynamic_cast<AM_ViewControl*>(control->getPrevious()) : nullptr;
}

} // namespace

// ------------------------------------------------------------- the base

AM_UndoObject::AM_UndoObject(const char* name, AM_ViewMan* viewMan)
    : AM_GuiObject(viewMan, 0), owner(viewMan)
{
    setName(name);
}

// The tree links are plain nodes. A sibling that is no undo record casts to null and so ends a
// walk just as the end of the chain does.
AM_UndoObject* AM_UndoObject::getNextRecord() const
{
    return dynamic_cast<AM_UndoObject*>(next);
}

AM_UndoObject* AM_UndoObject::getFirstChildRecord() const
{
    return dynamic_cast<AM_UndoObject*>(firstChild);
}

// Opens a record before its children. The children are walked with onlyThis false whatever the
// caller passed, because the flag limits the top level alone: all siblings below a record belong
// to its group.
void AM_UndoObject::beginWalk(bool onlyThis)
{
    for (AM_UndoObject* record = this; record;
         record = onlyThis ? nullptr : record->getNextRecord())
    {
        record->begin();
        if (AM_UndoObject* child = record->getFirstChildRecord())
            child->beginWalk(false);
    }
}

bool AM_UndoObject::endWalk(bool onlyThis)
{
    bool any = false;
    for (AM_UndoObject* record = this; record;
         record = onlyThis ? nullptr : record->getNextRecord())
    {
        // end() stands on the left of the || so that it runs even when an earlier record has
        // already answered true. The other way round, short-circuiting would leave later records
        // unclosed, and a deletion, which is carried out in end(), would not happen. The same
        // holds for the child walk below.
        any = record->end() || any;
        if (AM_UndoObject* child = record->getFirstChildRecord())
            any = child->endWalk(false) || any;
    }
    return any;
}

// For a record A with children A1 and A2 and a following sibling B the order is A, A1, A2, B, for
// undo as well as for redo: undo does not run backwards through a group. Records that share a
// group have to give the right result in that forward order.
void AM_UndoObject::walk(bool redoing, bool onlyThis)
{
    if (redoing)
        redo();
    else
        undo();
    if (AM_UndoObject* child = getFirstChildRecord())
        child->walk(redoing, false);
    if (!onlyThis)
        if (AM_UndoObject* sibling = getNextRecord())
            sibling->walk(redoing, false);
    // Set last, so isDone() still answers the old state while undo() or redo() and the records
    // that follow are running.
    done = redoing ? 1 : 0;
}

// Goes through done and undone records alike, since either kind may be applied again later and
// would then follow its link to the control.
void AM_UndoObject::controlGoesWalk(const AM_ViewControl* going)
{
    for (AM_UndoObject* record = this; record; record = record->getNextRecord())
    {
        record->controlGoes(going);
        if (AM_UndoObject* child = record->getFirstChildRecord())
            child->controlGoesWalk(going);
    }
}

AM_UndoObject* AM_UndoObject::lastDone()
{
    // With done flags 1, 1, 0, 1 the answer is the second record: the loop stops at the first
    // record that is not done, and later done ones are not looked at. firstNotDone answers the
    // third.
    AM_UndoObject* last = nullptr;
    for (AM_UndoObject* record = this; record && record->isDone(); record = record->getNextRecord())
        last = record;
    return last;
}

AM_UndoObject* AM_UndoObject::firstNotDone()
{
    for (AM_UndoObject* record = this; record; record = record->getNextRecord())
        if (!record->isDone())
            return record;
    return nullptr;
}

// ------------------------------------------------------------ parameters

AM_ViewControl_ParameterUndo::AM_ViewControl_ParameterUndo(AM_ViewMan* viewMan, const char* name,
                                                           const ParamInfo* changed,
                                                           AM_ViewControl* changing)
    : AM_UndoObject(name, viewMan), parameter(changed), control(changing)
{
    // Without a parameter or a provider `kept` stays Nothing, and end() and apply() then never
    // read the parameter's value.
    AM_View_Interface* provider = providerOf(viewMan);
    if (!parameter || !provider)
        return;
    // The old value is read here and not in begin(), so the record has to be constructed before
    // the new value is set.
    const void* current = provider->getValuePointer(static_cast<int32_t>(parameter->ParamID));
    // Every kind of data block (plain, steps, text, ...) keeps its bytes.
    switch (parameter->type & 0xFF)
    {
        case 0:
        case 1:
        case 2:
        case 5:
            kept = Kept::Scalar;
            oldValue = current ? *static_cast<const float*>(current) : 0.0f;
            break;
        case 4:
        {
            kept = Kept::Block;
            // For this type maxValue holds the block's size in bytes: a maxValue of 128 keeps 128
            // bytes. A size below 1 or a null pointer leaves oldBytes empty, which end() takes as
            // unchanged.
            const auto size = static_cast<int32_t>(parameter->maxValue);
            if (size >= 1 && current)
            {
                const auto* bytes = static_cast<const uint8_t*>(current);
                oldBytes.assign(bytes, bytes + size);
            }
            break;
        }
        default:
            break;
    }
}

// Searches depth first through the record and its children, but not its siblings. A null record
// answers false, since the cast and the child loop both accept null.
bool AM_ViewControl_ParameterUndo::heldIn(const AM_UndoObject* record, const ParamInfo* what,
                                          const AM_ViewControl* by)
{
    const auto* own = dynamic_cast<const AM_ViewControl_ParameterUndo*>(record);
    if (own && own->records(what, by))
        return true;
    for (const AM_UndoObject* child = record ? record->getFirstChildRecord() : nullptr; child;
         child = child->getNextRecord())
        if (heldIn(child, what, by))
            return true;
    return false;
}

bool AM_ViewControl_ParameterUndo::end()
{
    AM_View_Interface* provider = providerOf(getOwnerViewMan());
    // `changed` keeps its initial true on this path. For a record that keeps nothing, apply() then
    // sends no value but still brings the control into view.
    if (kept == Kept::Nothing || !provider)
        return true;
    const void* current = provider->getValuePointer(static_cast<int32_t>(parameter->ParamID));
    if (kept == Kept::Scalar)
    {
        newValue = current ? *static_cast<const float*>(current) : 0.0f;
        // The comparison is exact, without tolerance: a drag from 0.25 that comes back to 0.25 is
        // no step, while the smallest difference is one.
        changed = newValue != oldValue || std::isnan(newValue) || std::isnan(oldValue);
        return changed;
    }
    // The size taken at the opening is used for the comparison and the copy, so both byte vectors
    // have equal length whenever newBytes is filled.
    changed =
        !oldBytes.empty() && current && std::memcmp(current, oldBytes.data(), oldBytes.size()) != 0;
    if (!changed)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(current);
    newBytes.assign(bytes, bytes + oldBytes.size());
    return true;
}

void AM_ViewControl_ParameterUndo::apply(bool useOld)
{
    AM_View_Interface* provider = providerOf(getOwnerViewMan());
    // The -1 goes nowhere: the two branches that send a value need Scalar or Block, which the
    // constructor sets only when there is a parameter.
    const auto index = parameter ? static_cast<int32_t>(parameter->ParamID) : -1;
    if (!changed)
        return;
    if (provider && kept == Kept::Scalar)
    {
        // The provider gets a pointer to the value, here to the record's own member, as it gets a
        // pointer to the bytes for a block.
        const float* value = useOld ? &oldValue : &newValue;
        provider->view_setParameter(index, value);
        showValueOf(value);
    }
    // No length is passed with the bytes, so the vector has to hold the full block. It does when
    // end() found a change, and it is empty for the other kinds.
    const std::vector<uint8_t>& bytes = useOld ? oldBytes : newBytes;
    if (provider && kept == Kept::Block && !bytes.empty())
        provider->view_setParameter(index, bytes.data());
    if (control)
        control->checkVisibleOrTellParent();
}

// The header's value display shows the value the step gave back, as the
// control's own edit of that parameter shows it.
void AM_ViewControl_ParameterUndo::showValueOf(const float* value)
{
    // A null control ends the loop before its first pass. Only the first port bound to the
    // parameter is updated, even if several share it.
    for (int32_t i = 0; control && i < control->getPortCount(); ++i)
    {
        const AM_ViewControl::Port* port = control->getPort(i);
        if (port && port->parameter == parameter)
        {
            control->updateValueString(i, value);
            return;
        }
    }
}

void AM_ViewControl_ParameterUndo::undo()
{
    apply(true);
}

void AM_ViewControl_ParameterUndo::redo()
{
    apply(false);
}

// ----------------------------------------------------------------- state

AM_ViewControl_StateUndo::AM_ViewControl_StateUndo(AM_ViewMan* viewMan, void*,
                                                   AM_ViewControl* changing)
    : AM_UndoObject("preset", viewMan), control(changing)
{
    AM_STD::log("AM_ViewControl_StateUndo");
    // captureState is virtual, but during construction this class's own version runs, even for a
    // derived record. The calls from end() and undo() do reach an override.
    if (viewMan)
        captureState(before);
}

// Used on a whole group: a state record at any depth below `record` counts, the record's siblings
// do not.
bool AM_ViewControl_StateUndo::heldIn(const AM_UndoObject* record)
{
    if (dynamic_cast<const AM_ViewControl_StateUndo*>(record))
        return true;
    for (const AM_UndoObject* child = record ? record->getFirstChildRecord() : nullptr; child;
         child = child->getNextRecord())
        if (heldIn(child))
            return true;
    return false;
}

void AM_ViewControl_StateUndo::captureState(StateRecord& record)
{
    AM_View_Interface* provider = providerOf(getOwnerViewMan());
    record.state = provider ? provider->getStateInfo(ModulePresetList::kLibraryModule)
                            : std::vector<uint8_t>();
    const ModulePresetList* presets =
        provider ? provider->findModulePresetList(ModulePresetList::kLibraryModule) : nullptr;
    // Without a list the preset fields stay as they were, which is empty in a fresh record;
    // restore() then leaves the list alone.
    if (!presets)
        return;
    record.presetName = presets->currentName;
    record.presetExtension = presets->currentExtension;
    const PresetFolder* selected = presets->getSelectedFolder();
    record.folderPath = selected ? selected->getTreePath() : std::string();
}

bool AM_ViewControl_StateUndo::end()
{
    AM_STD::log("AM_ViewControl_StateUndo::end()");
    captureState(after);
    // The state is not compared with the one before: a change that the engine has yet to apply
    // would look like none here, and the step would be lost.
    return !after.state.empty();
}

void AM_ViewControl_StateUndo::restore(const StateRecord& record)
{
    AM_View_Interface* provider = providerOf(getOwnerViewMan());
    if (!provider)
        return;
    provider->setStateInfo(record.state.data(), static_cast<int32_t>(record.state.size()),
                           ModulePresetList::kLibraryModule);
    ModulePresetList* presets = provider->findModulePresetList(ModulePresetList::kLibraryModule);
    // An empty name means that no preset was recorded, so the list keeps what it shows now.
    if (presets && !record.presetName.empty())
        presets->setCurrentPreset(record.presetName, record.presetExtension, std::nullopt);
    // The view manager needs no test here, because a provider can only have come from one that is
    // not null.
    getOwnerViewMan()->requestRefresh();
}

void AM_ViewControl_StateUndo::undo()
{
    // The state the change led to is taken again here: one the engine
    // applies in its next audio block (a randomisation) had not arrived yet
    // when the record was closed. A state that is already the one before
    // (a record of the same group, undone first, gave it back) keeps what
    // the record took when it was closed, or redo would give back the state
    // before.
    StateRecord now;
    // Traced for a late change: before is S0, and at the close the engine still held S0, so after
    // is S0 too. By now it holds S1, which differs from before, so after becomes S1; the engine
    // gets S0 back and redo gives S1.
    captureState(now);
    if (now.state != before.state)
        after = std::move(now);
    restore(before);
}

void AM_ViewControl_StateUndo::redo()
{
    restore(after);
}

// ---------------------------------------------------------------- bounds

AM_ViewControl_BoundsUndo::AM_ViewControl_BoundsUndo(AM_ViewControl* moved, const char* name,
                                                     bool resize)
    : AM_UndoObject(name, moved ? moved->getViewMan() : nullptr), control(moved),
      isResize(resize ? 1 : 0)
{
    // The rectangle itself: some controls report a larger area through
    // getBounds (an assigner its beam), which a move does not change.
    if (control)
        before = *control->getRect();
}

bool AM_ViewControl_BoundsUndo::end()
{
    if (!control)
        return false;
    // Read through getRect, as in the constructor, so that the two rectangles can be compared.
    after = *control->getRect();
    return !(after == before);
}

void AM_ViewControl_BoundsUndo::restore(const AM_Rect& target)
{
    if (!control)
        return;
    // A copy, because the control's own rectangle changes during the call below. The steps are
    // differences from where the control is now, so it reaches the target from any place.
    const AM_Rect now = *control->getRect();
    const float dx = target.x - now.x;
    const float dy = target.y - now.y;
    // The first two values are the negated shifts of the left and top edges, the last two the
    // shifts of the right and bottom edges. From x 10, w 100 to x 20, w 90: dx is 10, so the left
    // value is -10 and the right one (90 - 100) + 10 = 0, as the right edge stays at 110.
    if (isResize)
        control->growBy(-dx, -dy, (target.w - now.w) + dx, (target.h - now.h) + dy, false);
    else
        control->moveBy(dx, dy, false, false);
}

void AM_ViewControl_BoundsUndo::undo()
{
    restore(before);
}

void AM_ViewControl_BoundsUndo::redo()
{
    restore(after);
}

// -------------------------------------------------------------- deletion

AM_ViewControl_DeleteUndo::AM_ViewControl_DeleteUndo(AM_ViewControl* deleted, const char* name)
    : AM_ViewControl_DeleteUndo(deleted, name, false)
{
}

// Parent and previous sibling are read here, so the record has to be made while the control still
// hangs in the tree. Read after an unlink, they would give putBack no place to return it to.
AM_ViewControl_DeleteUndo::AM_ViewControl_DeleteUndo(AM_ViewControl* control, const char* name,
                                                     bool added)
    : AM_UndoObject(name, control ? control->getViewMan() : nullptr), control(control),
      parent(control ? control->getParentControl() : nullptr), previous(previousControlOf(control)),
      added(added)
{
}

// Ownership follows from two flags. A deletion owns the control while done, an arrival while not
// done; in the other two cases the tree has it. The done flag alone decides, so undo and redo have
// to go through the walks, which keep it current: after a bare undo() of a deletion, this would
// delete a control that is back in the tree.
AM_ViewControl_DeleteUndo::~AM_ViewControl_DeleteUndo()
{
    // The control is out of the tree while a deletion is applied, or while
    // an arrival is undone; then the record owns it. It and its children
    // still listen to the preferences they registered for, which outlive
    // this editor when another one of the product is open: they stop
    // before they go (out of the tree the control has no siblings).
    if (isDone() != added)
    {
        if (control)
            control->unregisterPreferenceListeners(true);
        delete control;
    }
}

// Shared by a deletion's end() and redo() and by a clone's undo(), so each way out of the tree
// drops the same links to the control.
void AM_ViewControl_DeleteUndo::takeOut()
{
    if (!control)
        return;
    control->unlink();
    // True flags the control as deleted here, despite the method's name; putBack passes false to
    // clear that.
    control->setAttached(true, false);
    // A control out of the tree leaves the selection, which would otherwise
    // move, recolour or copy it along with the controls still shown.
    AM_ViewControl* detached = nullptr;
    // setSelection wants the tail of a list to work on. This local one serves for the call, and
    // nothing reads it afterwards.
    AM_ViewControl** tail = &detached;
    control->setSelection(tail, nullptr, false, true);
    if (AM_ViewMan* viewMan = control->getViewMan())
    {
        viewMan->rebuildSelection(nullptr, false);
        // Nor does a key typed next reach it (a '+' would step its
        // parameter).
        viewMan->releaseDeletedFocus();
    }
    // Nor does an edit in the inspector, which showed it.
    control->releaseInspector();
    // The parent is redrawn and not the control, which no longer hangs under it: the area it left
    // has to be painted again.
    if (parent)
        parent->invalidate();
}

bool AM_ViewControl_DeleteUndo::end()
{
    // Unlike the other records, which watch a change made elsewhere, this one makes the change
    // itself when it is closed.
    takeOut();
    return control != nullptr;
}

void AM_ViewControl_DeleteUndo::redo()
{
    takeOut();
}

void AM_ViewControl_DeleteUndo::undo()
{
    putBack();
}

void AM_ViewControl_DeleteUndo::putBack()
{
    if (!control)
        return;
    // The forward order of walk() matters here. With siblings X, A, B and records for A (after X)
    // and B (after A) opened before either closed, undo puts A after X and then B after A. In
    // reverse, B would be placed after an A that is still out of the tree.
    placeAfter(*control, parent, previous);
    control->setAttached(false, false);
    control->invalidate();
}

AM_ViewControl_CloneUndo::AM_ViewControl_CloneUndo(AM_ViewControl* copy, const char* name)
    : AM_ViewControl_DeleteUndo(copy, name, true)
{
}

void AM_ViewControl_CloneUndo::recordSelection(AM_ViewMan& viewMan, const char* name)
{
    // The next selected control is read after beginUndo has returned, so opening a record must not
    // alter the selection.
    for (AM_ViewControl* added = viewMan.getFirstSelected(); added;
         added = added->getNextSelected())
        viewMan.beginUndo(new AM_ViewControl_CloneUndo(added, name));
}

// ---------------------------------------------------------- sibling order

AM_ViewControl_OrderUndo::AM_ViewControl_OrderUndo(AM_ViewControl* moved, const char* name)
    : AM_UndoObject(name, moved ? moved->getViewMan() : nullptr), control(moved),
      parent(moved ? moved->getParentControl() : nullptr), previousBefore(previousControlOf(moved))
{
}

bool AM_ViewControl_OrderUndo::end()
{
    // Neighbours are compared, not positions. For A, B, C with C moved to the front, the sibling
    // before goes from B to none, which is a change.
    previousAfter = previousControlOf(control);
    return control && previousAfter != previousBefore;
}

void AM_ViewControl_OrderUndo::undo()
{
    if (!control)
        return;
    // The parent was read once, at construction, and serves for both directions: the move stays
    // among the same siblings. It matters only when there is no previous sibling.
    placeAfter(*control, parent, previousBefore);
    control->invalidate();
}

void AM_ViewControl_OrderUndo::redo()
{
    if (!control)
        return;
    placeAfter(*control, parent, previousAfter);
    control->invalidate();
}

// ------------------------------------------------------------ new parent

AM_ViewControl_ParentUndo::AM_ViewControl_ParentUndo(AM_ViewControl* moved, const char* name)
    : AM_UndoObject(name, moved ? moved->getViewMan() : nullptr), control(moved), before(capture())
{
}

void AM_ViewControl_ParentUndo::recordSelection(AM_ViewMan& viewMan, const char* name)
{
    // To be called before the move, since each record reads its control's present place as it is
    // constructed.
    for (AM_ViewControl* moved = viewMan.getFirstSelected(); moved;
         moved = moved->getNextSelected())
        viewMan.beginUndo(new AM_ViewControl_ParentUndo(moved, name));
}

// Also runs in the constructor's initialiser list, so `control` has to stay declared ahead of
// `before`. Without a control the place keeps a null parent, which apply() ignores.
AM_ViewControl_ParentUndo::Place AM_ViewControl_ParentUndo::capture() const
{
    Place place;
    if (!control)
        return place;
    place.parent = control->getParentControl();
    place.previous = previousControlOf(control);
    place.layerMask = control->getLayerMask();
    place.rect = *control->getRect();
    place.visible = control->isVisible(false);
    return place;
}

bool AM_ViewControl_ParentUndo::end()
{
    if (!control)
        return false;
    after = capture();
    // Visibility is kept and given back, but a change of visibility alone does not make a step.
    return after.parent != before.parent || after.previous != before.previous ||
           after.layerMask != before.layerMask || !(after.rect == before.rect);
}

void AM_ViewControl_ParentUndo::apply(const Place& place)
{
    if (!control || !place.parent)
        return;
    // Done before the control is moved, while it still covers its old area under its old parent;
    // afterwards that area could no longer be reached through it.
    control->invalidate();
    if (AM_ViewControl* parent = control->getParentControl())
        parent->invalidate();
    placeAfter(*control, place.parent, place.previous);
    control->setLayerMask(place.layerMask);
    // The children go along, as in a move of the skin editor.
    const AM_Rect now = *control->getRect();
    // The distance is measured after the control hangs under its new parent: a kept x of 40 and a
    // present x of 25 move it by 15.
    control->moveBy(place.rect.x - now.x, place.rect.y - now.y, false, false);
    control->showForLayer(place.visible, kAllLayers, false);
    place.parent->invalidate();
    // Whether the control counts as part of a selected parent's group
    // depends on where it hangs now.
    if (AM_ViewMan* viewMan = control->getViewMan())
        viewMan->rebuildSelection(nullptr, false);
}

void AM_ViewControl_ParentUndo::undo()
{
    apply(before);
}

void AM_ViewControl_ParentUndo::redo()
{
    apply(after);
}

// ------------------------------------------------------ skin-editor edits

AM_Colour_Undo::AM_Colour_Undo(AM_Colour* edited, AM_ViewMan* viewMan, const char* name)
    : AM_UndoObject(name, viewMan), colour(edited)
{
}

// A null colour gives zeros on both sides, so end() finds no difference.
void AM_Colour_Undo::capture(float (&fields)[kFields]) const
{
    for (uint32_t k = 0; k < kFields; ++k)
        fields[k] = colour ? *colour->componentField(k) : 0.0f;
}

void AM_Colour_Undo::restore(const float (&fields)[kFields], const std::string& name)
{
    if (!colour)
        return;
    for (uint32_t k = 0; k < kFields; ++k)
        *colour->componentField(k) = fields[k];
    AM_ViewMan* viewMan = getOwnerViewMan();
    // Skipped for an unchanged name, so undoing a mere channel edit does not start a search for a
    // free name.
    if (name != colour->getName())
    {
        colour->setName(name.c_str());
        colour->takeFreeNames(viewMan);
    }
    if (viewMan)
    {
        // Sent after the fields and the name are written, so that receivers read the restored
        // colour.
        viewMan->sendMessage(0, AM_ViewMsg::kColourChanged, 0, colour);
        // Any control may paint with the colour.
        viewMan->invalidateRect(nullptr);
    }
}

void AM_Colour_Undo::begin()
{
    // The fields before are taken here and not in the constructor, so the edit has to come after
    // the record is opened.
    capture(before);
    nameBefore = colour ? colour->getName() : "";
}

bool AM_Colour_Undo::end()
{
    capture(after);
    nameAfter = colour ? colour->getName() : "";
    return !std::equal(std::begin(before), std::end(before), std::begin(after)) ||
           nameBefore != nameAfter;
}

void AM_Colour_Undo::undo()
{
    restore(before, nameBefore);
}

void AM_Colour_Undo::redo()
{
    restore(after, nameAfter);
}

AM_ViewControl_FieldUndo::AM_ViewControl_FieldUndo(AM_ViewControl* changed, const char* name,
                                                   void* changedField, size_t size)
    : AM_UndoObject(name, changed ? changed->getViewMan() : nullptr), control(changed),
      field(static_cast<uint8_t*>(changedField)), before(size), after(size)
{
}

// The buffer got its size in the constructor. The field is copied as raw bytes, so it must be of a
// type that can be copied that way, such as numbers, flags or plain pointers, and not a string or
// a vector.
void AM_ViewControl_FieldUndo::begin()
{
    if (field)
        std::memcpy(before.data(), field, before.size());
}

bool AM_ViewControl_FieldUndo::end()
{
    if (!field)
        return false;
    std::memcpy(after.data(), field, after.size());
    return after != before;
}

void AM_ViewControl_FieldUndo::controlGoes(const AM_ViewControl* going)
{
    if (!namedControl)
        return;
    // Both sides are checked, as either may name the control. The whole buffer is zeroed, not part
    // of it, so the field then reads as a null pointer.
    for (std::vector<uint8_t>* bytes : {&before, &after})
        if (!bytes->empty() && namedControl(bytes->data()) == going)
            std::fill(bytes->begin(), bytes->end(), uint8_t{0});
}

void AM_ViewControl_FieldUndo::restore(const std::vector<uint8_t>& bytes)
{
    if (!field || !control)
        return;
    // Written straight into the control's memory; no setter runs, so the redraw below is what
    // makes the change show.
    std::memcpy(field, bytes.data(), bytes.size());
    control->invalidate();
}

void AM_ViewControl_FieldUndo::undo()
{
    restore(before);
}

void AM_ViewControl_FieldUndo::redo()
{
    restore(after);
}

AM_ViewControl_SkinUndo::AM_ViewControl_SkinUndo(AM_ViewControl* changed, const char* name)
    : AM_UndoObject(name, changed ? changed->getViewMan() : nullptr), control(changed)
{
}

// Colours, graphics, ports, listeners and the font are compared as pointers: another colour in a
// slot is a difference, new channels in the same colour are not.
bool AM_ViewControl_SkinUndo::Snapshot::operator==(const Snapshot& other) const
{
    return colours == other.colours && graphics == other.graphics &&
           unfoundColours == other.unfoundColours && unfoundGraphics == other.unfoundGraphics &&
           unfoundParameters == other.unfoundParameters &&
           unfoundListeners == other.unfoundListeners && ports == other.ports &&
           listeners == other.listeners && name == other.name && layerMask == other.layerMask &&
           positionLocked == other.positionLocked && properties == other.properties &&
           font == other.font;
}

void AM_ViewControl_SkinUndo::capture(Snapshot& snapshot) const
{
    snapshot = {};
    if (!control)
        return;
    for (int32_t i = 0; i < control->getColourCount(); ++i)
        snapshot.colours.push_back(control->getColour(i));
    for (int32_t i = 0; i < control->getGraphicCount(); ++i)
        snapshot.graphics.push_back(control->getGraphic(i));
    snapshot.unfoundColours = control->unfoundColours;
    snapshot.unfoundGraphics = control->unfoundGraphics;
    snapshot.unfoundParameters = control->unfoundParameters;
    snapshot.unfoundListeners = control->unfoundListeners;
    for (int32_t i = 0; i < control->getPortCount(); ++i)
        snapshot.ports.push_back(control->getParamInfo(i));
    for (int32_t k = 0; k < control->getListenerPortCount(); ++k)
        snapshot.listeners.push_back(control->getListenerLink(k));
    snapshot.name = control->getName();
    snapshot.layerMask = control->getLayerMask();
    snapshot.positionLocked = (control->getStateFlags() & AM_ControlState::kLocked) != 0;
    // A fixed table on the stack, so the loop is bounded by its size as well as by the count that
    // was answered.
    AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
    const int32_t count = control->getPropertyDescriptors(records);
    for (int32_t i = 0; i < count && i < iView_PropertyInterface::kMaxDescriptors; ++i)
    {
        const auto* bytes = static_cast<const uint8_t*>(records[i].value);
        // A property without a value is kept as empty bytes, not left out, so that index i means
        // the same property in restore().
        const size_t size = bytes ? propertyValueBytes(records[i]) : 0;
        snapshot.properties.emplace_back(bytes, bytes + size);
    }
    if (const auto* text = dynamic_cast<const AM_FontControl*>(control))
        snapshot.font = text->getFont();
}

void AM_ViewControl_SkinUndo::restore(const Snapshot& snapshot)
{
    if (!control)
        return;
    for (size_t i = 0; i < snapshot.colours.size() && i < control->colours.size(); ++i)
        control->colours[i] = snapshot.colours[i];
    for (size_t i = 0; i < snapshot.graphics.size() && i < control->graphics.size(); ++i)
        control->storeGraphic(snapshot.graphics[i], static_cast<int32_t>(i));
    control->unfoundColours = snapshot.unfoundColours;
    control->unfoundGraphics = snapshot.unfoundGraphics;
    // Ports that already have the right parameter are not connected again.
    for (size_t i = 0; i < snapshot.ports.size(); ++i)
        if (control->getParamInfo(static_cast<int32_t>(i)) != snapshot.ports[i])
            control->connectParameterPort(static_cast<int32_t>(i), snapshot.ports[i]);
    // Written after the ports are connected, so that the kept names stand whatever connecting does
    // to this list. The listeners' names below follow their links for the same reason.
    control->unfoundParameters = snapshot.unfoundParameters;
    for (size_t k = 0; k < snapshot.listeners.size(); ++k)
    {
        const auto index = static_cast<int32_t>(k);
        if (control->getListenerLink(index) != snapshot.listeners[k])
            control->setListener(index, static_cast<AM_ViewControl::Port*>(snapshot.listeners[k]));
    }
    control->unfoundListeners = snapshot.unfoundListeners;
    control->setName(snapshot.name.c_str());
    if (control->getLayerMask() != snapshot.layerMask)
        control->setLayerMask(snapshot.layerMask);
    // Only the lock: the selection and the edit mode stay as they are now.
    const uint32_t state = control->getStateFlags();
    // The xor runs only when the lock differs, so it always flips that bit to the kept value and
    // leaves the other bits alone.
    if (((state & AM_ControlState::kLocked) != 0) != snapshot.positionLocked)
        control->setStateFlags(state ^ AM_ControlState::kLocked);
    AM_View_Property records[iView_PropertyInterface::kMaxDescriptors];
    // The descriptors are asked for again, since a snapshot holds bytes and no addresses. A
    // property whose size no longer matches is passed over, and propertyChanged is called only for
    // those whose bytes differ.
    const int32_t count = control->getPropertyDescriptors(records);
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < snapshot.properties.size(); ++i)
    {
        const std::vector<uint8_t>& bytes = snapshot.properties[static_cast<size_t>(i)];
        if (!records[i].value || bytes.size() != propertyValueBytes(records[i]) ||
            std::memcmp(records[i].value, bytes.data(), bytes.size()) == 0)
            continue;
        std::memcpy(records[i].value, bytes.data(), bytes.size());
        control->propertyChanged(records[i].name);
    }
    if (auto* text = dynamic_cast<AM_FontControl*>(control);
        text && text->getFont() != snapshot.font)
        text->setFont(snapshot.font);
    control->invalidate();
}

void AM_ViewControl_SkinUndo::controlGoes(const AM_ViewControl* going)
{
    // The owner is read through the link itself, so this has to run while the going control's
    // ports still exist.
    for (Snapshot* snapshot : {&before, &after})
        for (void*& link : snapshot->listeners)
            if (link && static_cast<const AM_ViewControl::Port*>(link)->owner == going)
                link = nullptr;
}

void AM_ViewControl_SkinUndo::begin()
{
    capture(before);
}

bool AM_ViewControl_SkinUndo::end()
{
    capture(after);
    return !(after == before);
}

void AM_ViewControl_SkinUndo::undo()
{
    restore(before);
}

void AM_ViewControl_SkinUndo::redo()
{
    restore(after);
}

AM_ViewControl_LinkUndo::AM_ViewControl_LinkUndo(AM_ViewControl* changed, const char* name,
                                                 Capture linksNow)
    : AM_UndoObject(name, changed ? changed->getViewMan() : nullptr), control(changed),
      capture(std::move(linksNow))
{
}

// Without a control the lines are empty at the opening and at the close, so end() answers false.
std::string AM_ViewControl_LinkUndo::savedLines() const
{
    std::string lines;
    if (control)
        control->outputProperties(&lines);
    return lines;
}

void AM_ViewControl_LinkUndo::begin()
{
    if (capture)
        before = capture();
    linesBefore = savedLines();
}

bool AM_ViewControl_LinkUndo::end()
{
    // Taken even when the lines turn out equal. An empty capture leaves an empty call, which
    // restore() skips.
    if (capture)
        after = capture();
    return savedLines() != linesBefore;
}

void AM_ViewControl_LinkUndo::restore(const Restore& links)
{
    // An empty function is tested for because calling one throws.
    if (!control || !links)
        return;
    links();
    control->invalidate();
}

void AM_ViewControl_LinkUndo::undo()
{
    restore(before);
}

void AM_ViewControl_LinkUndo::redo()
{
    restore(after);
}

// ------------------------------------------------------------------ lock

namespace
{

bool isLocked(const ParamInfo& parameter)
{
    return (parameter.flags & AM_ParamFlag::kLocked) != 0;
}

} // namespace

AM_ViewControl_LockUndo::AM_ViewControl_LockUndo(AM_ViewControl* changed, const char* name)
    : AM_UndoObject(name, changed ? changed->getViewMan() : nullptr), control(changed)
{
}

void AM_ViewControl_LockUndo::add(ParamInfo* parameter)
{
    // The after value is a placeholder until end() reads the real one.
    if (parameter)
        entries.push_back({parameter, isLocked(*parameter), false});
}

bool AM_ViewControl_LockUndo::end()
{
    bool changed = false;
    for (Entry& entry : entries)
    {
        // Read in a statement of its own, so every entry gets its after value even once a change
        // has been found.
        entry.after = isLocked(*entry.parameter);
        changed = changed || entry.after != entry.before;
    }
    return changed;
}

void AM_ViewControl_LockUndo::apply(bool redoing)
{
    AM_ViewMan* viewMan = getOwnerViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    // Entries whose lock did not change are sent too. With two parameters, the first already
    // locked, a "Lock" of both keeps before as true, false and after as true, true; undo sends
    // true, false.
    for (const Entry& entry : entries)
        if (provider)
            provider->lockParameter(entry.parameter, redoing ? entry.after : entry.before);
    if (control)
        control->invalidate();
}
