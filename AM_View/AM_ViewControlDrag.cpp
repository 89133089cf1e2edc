// The control base's drags: the value drag with its undo record and the
// host's edit gesture, and the skin editor's move and resize drags with grid
// snapping and the bounds read-out.
#include "AM_View/AM_PathGeometry.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

namespace
{

// The drag bits of the resize handles, numbered clockwise from the top-left
// corner.
constexpr uint32_t kHandleDragBits[8] = {
    AM_ControlState::kDragLeft | AM_ControlState::kDragTop,     AM_ControlState::kDragTop,
    AM_ControlState::kDragTop | AM_ControlState::kDragRight,    AM_ControlState::kDragRight,
    AM_ControlState::kDragRight | AM_ControlState::kDragBottom, AM_ControlState::kDragBottom,
    AM_ControlState::kDragLeft | AM_ControlState::kDragBottom,  AM_ControlState::kDragLeft,
};
constexpr uint32_t kAllDragBits = AM_ControlState::kDragMoves | AM_ControlState::kDragLeft |
                                  AM_ControlState::kDragTop | AM_ControlState::kDragRight |
                                  AM_ControlState::kDragBottom;
constexpr uint32_t kLowStateBits = 0xFFFF;
constexpr int32_t kBoundsHint = 1;
// A press with it asks for the control's menu.
constexpr uint32_t kSecondaryButton = 2;

// The value types whose changes a parameter record keeps.
bool recordsParameterUndo(uint32_t type)
{
    return type == 0 || type == 1 || type == 2 || type == 4 || type == 5 ||
           type == AM_ParamType::kStepBlock;
}

// The point, moved onto the root view's grid when it lies near a line.
AM_Point snapped(AM_ViewMan* viewMan, AM_Point point)
{
    AM_Point offset;
    if (viewMan)
        viewMan->snapToGrid(point, offset);
    return {point.x + offset.x, point.y + offset.y};
}

void writeBounds(AM_ValueHint& hint, const AM_Rect& r)
{
    AM_STD::sprintv(hint.longName, "%s", "Bounds");
    AM_STD::sprintv(hint.valueText, "x/y %.0f/%.0f w/h %.0fx%.0f", static_cast<double>(r.x),
                    static_cast<double>(r.y), static_cast<double>(r.w), static_cast<double>(r.h));
}

} // namespace

void AM_ViewControl::mouseLeave(const AM_Point&, const AM_Point&) {}

bool AM_ViewControl::beginDrag(const AM_Point& point, uint32_t modifiers)
{
    dropTypedEntry();
    dragStart = point;
    dragModifiers = modifiers;
    if ((state & AM_ControlState::kEditMode) == 0)
    {
        // A drag that never saw its release (a press that interrupted it)
        // ends its gesture before the next one begins.
        endDragGesture();
        dragging = 1;
        AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
        // A press for the menu is no edit: no gesture stays open while the
        // menu is shown, and a value its choice sends goes inside a gesture
        // of its own.
        dragGestureOpen = provider && pressEditsParameters(point) &&
                                  (modifiers & kSecondaryButton) == 0 && !pressOpensMenu(modifiers)
                              ? 1
                              : 0;
        for (const Port& port : ports)
        {
            const ParamInfo* info = port.parameter;
            if (!info)
                continue;
            if (dragGestureOpen && (info->flags & AM_ParamFlag::kPublished) != 0)
                provider->parameterGesture(static_cast<int32_t>(info->ParamID), true);
            if (!pressRecordsUndo())
                continue;
            // A parameter whose change changes others (the randomise
            // trigger) is undone as a whole state too.
            if ((info->flags & (AM_ParamFlag::kDragRecordsState | AM_ParamFlag::kPresetName)) != 0)
            {
                if (owner)
                    owner->beginUndo(new AM_ViewControl_StateUndo(owner, nullptr, this));
                break;
            }
            if ((info->flags & AM_ParamFlag::kNoDragUndo) == 0 && recordsParameterUndo(info->type))
                recordParameterUndo(info);
        }
        if (!valueEntryEnabled || mouseDown(point, modifiers))
            return true;
        if (owner)
            owner->endUndo();
        endDragGesture();
        dragging = 0;
        return false;
    }

    state &= ~kLowStateBits;
    if ((modifiers & 2) != 0)
    {
        buildContextMenu(point, true);
        return false;
    }
    if ((state & AM_ControlState::kEditPresses) != 0)
        mouseDown(point, modifiers);
    showBoundsInfo();
    if ((state & AM_ControlState::kLocked) != 0)
        return false;
    dragOrigin = bounds;
    AM_ViewControl* first = owner ? owner->getFirstSelected() : nullptr;
    if ((state & AM_ControlState::kNotResizable) == 0 && owner && owner->isLiveScale())
    {
        const int handle = hitResizeHandle(bounds, point);
        if (handle >= 0 && handle < 8)
        {
            if (first)
                first->recordUndo("resize", 0, false, false);
            state |= kHandleDragBits[handle];
            return true;
        }
    }
    if (first)
        first->recordUndo("move", 1, false, false);
    state |= AM_ControlState::kDragMoves;
    return true;
}

void AM_ViewControl::dragTo(const AM_Point& point, uint32_t modifiers)
{
    if ((state & AM_ControlState::kEditMode) == 0)
    {
        if (valueEntryEnabled)
            mouseDrag(point, modifiers);
        return;
    }
    if ((state & kAllDragBits) == 0)
        return;
    AM_ViewControl* first = owner ? owner->getFirstSelected() : nullptr;
    AM_ViewControl* target = first ? first : this;
    const AM_Point d{point.x - dragStart.x, point.y - dragStart.y};
    const AM_Point origin = snapped(owner, {dragOrigin.x + d.x, dragOrigin.y + d.y});
    const AM_Point corner =
        snapped(owner, {dragOrigin.x + dragOrigin.w + d.x, dragOrigin.y + dragOrigin.h + d.y});
    if (state & AM_ControlState::kDragMoves)
        target->moveBy(origin.x - bounds.x, origin.y - bounds.y, false, true);
    if (state & AM_ControlState::kDragLeft)
        target->growBy(-(origin.x - bounds.x), 0, 0, 0, true);
    if (state & AM_ControlState::kDragTop)
        target->growBy(0, -(origin.y - bounds.y), 0, 0, true);
    if (state & AM_ControlState::kDragRight)
        target->growBy(0, 0, corner.x - (bounds.x + bounds.w), 0, true);
    if (state & AM_ControlState::kDragBottom)
        target->growBy(0, 0, 0, corner.y - (bounds.y + bounds.h), true);
    if (AM_ValueHint* hint = owner ? owner->getValueHint(kBoundsHint) : nullptr)
    {
        writeBounds(*hint, bounds);
        owner->setValueHintShown(kBoundsHint, true);
    }
}

void AM_ViewControl::endDrag(const AM_Point& point, uint32_t modifiers)
{
    if ((state & AM_ControlState::kEditMode) != 0)
    {
        state &= ~kAllDragBits;
        return;
    }
    if (valueEntryEnabled)
        mouseUp(point, modifiers);
    endDragGesture();
    dragging = 0;
    if (owner)
        owner->endUndo();
}

void AM_ViewControl::endDragGesture()
{
    if (!dragGestureOpen)
        return;
    dragGestureOpen = 0;
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    if (!provider)
        return;
    for (const Port& port : ports)
        if (port.parameter && (port.parameter->flags & AM_ParamFlag::kPublished) != 0)
            provider->parameterGesture(static_cast<int32_t>(port.parameter->ParamID), false);
}

void AM_ViewControl::portGesture(int32_t i, bool begin)
{
    const Port* port = getPort(i);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    // As the press's own gestures: only a published parameter has a host's.
    if (port && port->parameter && provider &&
        (port->parameter->flags & AM_ParamFlag::kPublished) != 0)
        provider->parameterGesture(static_cast<int32_t>(port->parameter->ParamID), begin);
}

void AM_ViewControl::showBoundsInfo()
{
    if ((state & AM_ControlState::kEditMode) == 0 || !owner)
        return;
    AM_ValueHint* hint = owner->getValueHint(kBoundsHint);
    if (!hint)
        return;
    hint->module = nullptr;
    hint->owner = this;
    writeBounds(*hint, bounds);
    owner->setValueHintShown(kBoundsHint, false);
}
