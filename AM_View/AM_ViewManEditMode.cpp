// The view manager's part of the skin editor: the edit mode of the main
// pane, the selection chain and how presses and drags change it, the grid
// the root view snaps to, and cloning the selection by a Control press.
#include "AM_View/AM_RootView.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewMan.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 4;
constexpr uint32_t kAlt = 8;

constexpr uint32_t kNotSelectable = AM_ControlState::kLocked | AM_ControlState::kNoLockEntry;

int32_t depthOf(const AM_ViewControl* control)
{
    int32_t depth = 0;
    for (const AM_Tree* up = control ? control->getParent() : nullptr; up; up = up->getParent())
        ++depth;
    return depth;
}

bool isInSelection(const AM_ViewControl& control)
{
    return (control.getStateFlags() &
            (AM_ControlState::kSelected | AM_ControlState::kGroupMember)) != 0;
}

void setSelectedBit(AM_ViewControl& control, bool selected)
{
    const uint32_t state = control.getStateFlags();
    control.setStateFlags(selected ? (state | AM_ControlState::kSelected)
                                   : (state & ~AM_ControlState::kSelected));
    control.invalidate();
}

} // namespace

void AM_ViewMan::setEditMode(bool on)
{
    if (!rootView)
        return;
    AM_ViewControl* mainPane = rootView->getFirstChildControl();
    const bool inMode = mainPane && (mainPane->getStateFlags() & AM_ControlState::kEditMode) != 0;
    // The flag follows the call even when the main pane was in the mode
    // already (a skin read as editable is), so that it says what is shown.
    editMode = on ? 1 : 0;
    if (mainPane && inMode != on)
        mainPane->setEditMode(on);
    // The root view draws its edit-mode background and takes presses (which
    // reach the controls as message 77) by its own edit bit.
    const uint32_t rootState = rootView->getStateFlags();
    rootView->setStateFlags(on ? (rootState | AM_ControlState::kEditMode)
                               : (rootState & ~AM_ControlState::kEditMode));
    updateTimerChain();
    rootView->invalidate();
}

bool AM_ViewMan::hasMultipleSelection() const
{
    return firstSelected && firstSelected->getNextSelected();
}

void AM_ViewMan::rebuildSelection(AM_ViewControl* clicked, bool clear)
{
    firstSelected = nullptr;
    if (!rootView)
        return;
    AM_ViewControl** tail = &firstSelected;
    rootView->setSelection(tail, clicked, false, clear);
}

void AM_ViewMan::releaseDeletedFocus()
{
    for (AM_ViewControl** held : {&currentControl, &navigationAnchor})
        if (*held && ((*held)->getStateFlags() & AM_ControlState::kDeleted) != 0)
            *held = nullptr;
}

void AM_ViewMan::selectControl(AM_ViewControl* control, bool select)
{
    if (!control)
    {
        rebuildSelection(nullptr, true);
        return;
    }
    if (!control->isSavedToScript())
    {
        AM_STD::log("Can't select immutable control");
        return;
    }
    if ((control->getStateFlags() & kNotSelectable) != 0 || control == rootView)
        return;
    setSelectedBit(*control, select);
    rebuildSelection(nullptr, false);
}

bool AM_ViewMan::snapToGrid(const AM_Point& point, AM_Point& offset)
{
    auto* root = dynamic_cast<AM_RootView*>(rootView);
    return root && root->snapToGrid(point, offset);
}

bool AM_ViewMan::selectByPress(AM_ViewControl*& control, uint32_t modifiers, bool& answer)
{
    AM_ViewControl* c = control;
    if ((modifiers & kShift) != 0)
    {
        answer = c != rootView;
        if (c == rootView)
            return true;
        // Shift adds only what selectControl takes: a position-locked
        // control would otherwise move with the selection it joined. It may
        // still leave the selection (a press selected it alone).
        if (!c->isSelected() && (c->getStateFlags() & kNotSelectable) != 0)
            return true;
        setSelectedBit(*c, !c->isSelected());
        rebuildSelection(nullptr, false);
        if (c->isSelected())
            c->fillInspector();
        dragSelect = 1;
        dragSelectAdds = c->isSelected() ? 1 : 0;
        return true;
    }
    const bool wasSelected = isInSelection(*c);
    if (wasSelected)
    {
        while ((c->getStateFlags() & AM_ControlState::kGroupMember) != 0 && c->getParentControl())
            c = c->getParentControl();
    }
    else
    {
        // The writer would drop whatever the press did to such a control.
        if (c != rootView && !c->isSavedToScript())
        {
            AM_STD::log("Can't select immutable control");
            answer = false;
            return true;
        }
        rebuildSelection(c == rootView ? nullptr : c, true);
        if (AM_ViewControl* tree =
                rootPane ? dynamic_cast<AM_ViewControl*>(rootPane->findDescendant("*i*TreeView"))
                         : nullptr)
            if (c->getParentControl())
                tree->invalidate();
    }
    if (c != control)
        setCurrentControl(c);
    control = c;
    if ((modifiers & kControl) != 0 && firstSelected)
    {
        cloning = (modifiers & kAlt) != 0 ? 1 : 0;
        AM_ViewControl* copy = firstSelected->clone(false, nullptr, 0, 0);
        rebuildSelection(nullptr, false);
        AM_ViewControl_CloneUndo::recordSelection(*this, "clone control");
        // The copies are one step of the history and the drag that follows
        // ("move") the next: undo moves the copies back first, then takes
        // them away.
        endUndo();
        if (copy)
        {
            control = copy;
            setCurrentControl(copy);
            // The copy is the selection the drag moves, so the inspector
            // edits it, not the control it was copied from.
            copy->fillInspector();
        }
        cloning = 0;
        return false;
    }
    if (firstClick)
    {
        if (!wasSelected)
        {
            dragSelect = 1;
            dragSelectAdds = 1;
            answer = true;
            return true;
        }
        AM_STD::log("firstClickEnabled");
    }
    return false;
}

bool AM_ViewMan::dragSelectTo(const AM_Point& point)
{
    if (!dragSelect)
        return false;
    AM_ViewControl* under = rootPane ? rootPane->getControlInPoint(point, false, nullptr) : nullptr;
    if (!under || !currentControl || under == currentControl ||
        depthOf(under) != depthOf(currentControl) || under->isSelected() == (dragSelectAdds != 0))
        return true;
    if (!under->isSavedToScript() || (under->getStateFlags() & AM_ControlState::kEditMode) == 0)
        return true;
    // A position-locked control is passed over when the drag adds, as by
    // selectControl.
    if (dragSelectAdds && (under->getStateFlags() & kNotSelectable) != 0)
        return true;
    setSelectedBit(*under, dragSelectAdds != 0);
    rebuildSelection(nullptr, false);
    return true;
}
