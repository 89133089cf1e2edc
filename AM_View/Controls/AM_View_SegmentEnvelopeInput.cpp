// The segment envelope editor's pointer and wheel: hovering, the press
// rules (magnifier slots, context ratchet or shape menu, parts and their
// start values), the drags of levels, shape, curve and ratchet, choosing
// the magnified segment, the double click and the wheel.
#include "AM_View/Controls/AM_View_SegmentEnvelope.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr uint32_t kShift = 1;
constexpr uint32_t kContext = 2;
constexpr float kShapeStep = 20.0f;

} // namespace

bool AM_View_SegmentEnvelope::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    applyProfile();
    mouseMove(previous, point);
    return true;
}

void AM_View_SegmentEnvelope::mouseMove(const AM_Point&, const AM_Point& point)
{
    const int32_t slot = segmentAt(point);
    const int32_t part =
        switches.levelHandles || switches.toolSquares ? partAt(slot, point) : kNoPart;
    if (slot == hoveredSegment && part == hoveredPart)
        return;
    hoveredSegment = slot;
    hoveredPart = part;
    invalidate();
}

void AM_View_SegmentEnvelope::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    hoveredSegment = -1;
    hoveredPart = kNoPart;
    invalidate();
    AM_ViewControl::mouseLeave(previous, point);
}

bool AM_View_SegmentEnvelope::beginDrag(const AM_Point& point, uint32_t modifiers)
{
    // The base opens the press's undo step for the control's own ports; a
    // magnifier's edits go to its source's parameter, which the step records
    // here.
    if ((getStateFlags() & AM_ControlState::kEditMode) == 0 && !getParamInfo(kEnvelopePort))
        recordEditUndo();
    return AM_ViewControl::beginDrag(point, modifiers);
}

bool AM_View_SegmentEnvelope::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A press that came while another was held ends that one's gesture.
    releaseGesture();
    hoveredSegment = -1;
    pressPosition = point;
    dragPart = kNoPart;
    const int32_t slot = segmentAt(point);
    if (source && slot >= 0 && slot != magnifyStep)
    {
        magnifySlot(slot);
        invalidate();
        return false;
    }
    pressedSegment = slot;
    dragPart = partAt(slot, point);
    if ((modifiers & kContext) != 0)
    {
        if (switches.contextRatchet)
        {
            dragPart = kRatchetTool;
        }
        else if (switches.contextShapeMenu && slot >= 0)
        {
            // The press ends with the menu: its release drags no part.
            dragPart = kNoPart;
            openShapeMenu(point, slot);
            return true;
        }
    }
    if (dragPart == kNoPart && switches.pressBends && slot >= 0)
        dragPart = kCurveTool;
    const float h = bounds.h;
    followsPointer = false;
    upsideDown = false;
    if (slot >= 0)
    {
        const SegmentEnvelopeBlock& b = block();
        switch (dragPart)
        {
            case kHead:
            case kTail:
                startValue = h * (dragPart == kHead ? b.headLevel[slot] : b.tailLevel[slot]);
                followsPointer = switches.followPointer;
                break;
            case kShapeTool:
                startValue = kShapeStep * static_cast<float>(b.segmentType[slot]) + 10.0f;
                break;
            case kCurveTool:
                startValue = h * b.curve[slot];
                upsideDown = b.tailLevel[slot] > b.headLevel[slot];
                break;
            case kRatchetTool:
                startValue = h * b.ratchet[slot];
                break;
            default:
                break;
        }
    }
    if (slot >= 0 && dragPart >= kHead && dragPart <= kRatchetTool)
        holdGesture();
    if (dragPart == kNoPart)
    {
        if (!magnifier)
            return false;
        dragPart = kChooseMagnified;
        followsPointer = true;
        mouseDrag(point, modifiers);
        return true;
    }
    hoveredSegment = -1;
    invalidate();
    if (source)
        source->invalidate();
    return true;
}

void AM_View_SegmentEnvelope::mouseDrag(const AM_Point& point, uint32_t)
{
    const float dy = pressPosition.y - point.y;
    const int32_t slot = followsPointer ? segmentAt(point) : pressedSegment;
    if (slot < 0 || !AM_SegmentShape::isActive(block(), slot) || bounds.h <= 0.0f)
        return;
    SegmentEnvelopeBlock& b = block();
    const float v = (dy + startValue) / bounds.h;
    switch (dragPart)
    {
        case kHead:
            b.headLevel[slot] = std::clamp(v, 0.0f, 1.0f);
            break;
        case kTail:
            b.tailLevel[slot] = std::clamp(v, 0.0f, 1.0f);
            break;
        case kShapeTool:
            b.segmentType[slot] = static_cast<int32_t>(
                std::trunc(std::clamp((dy + startValue) / kShapeStep, 0.0f, 2.999f)));
            updateShapeButtons();
            break;
        case kCurveTool:
            b.curve[slot] = std::clamp(upsideDown ? (startValue - dy) / bounds.h : v, -1.0f, 1.0f);
            break;
        case kRatchetTool:
            b.ratchet[slot] = std::clamp(v, 1.0f, 4.0f);
            AM_STD::log("ratchet: %f", b.ratchet[slot]);
            break;
        case kChooseMagnified:
            if (magnifier)
            {
                selectedSegment = slot;
                hoveredSegment = -1;
                magnifier->setMagnifyStep(this, slot);
                updateShapeButtons();
                invalidate();
            }
            return;
        default:
            return;
    }
    send();
}

void AM_View_SegmentEnvelope::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
    releaseGesture();
}

void AM_View_SegmentEnvelope::mouseDoubleClick(const AM_Point& point, uint32_t)
{
    const int32_t slot = segmentAt(point);
    if (slot < 0)
        return;
    SegmentEnvelopeBlock& b = block();
    // The view manager closes the step after the double click.
    if (!source)
    {
        recordEditUndo();
        std::swap(b.headLevel[slot], b.tailLevel[slot]);
        send();
    }
    else if (slot == magnifyStep)
    {
        recordEditUndo();
        b.curve[slot] = 0.0f;
        send();
    }
    else
    {
        magnifySlot(slot);
    }
}

void AM_View_SegmentEnvelope::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (!switches.wheelShape && !switches.wheelRatchet)
        return;
    if (const ParamInfo* parameter = editedParameter())
        recordParameterUndo(parameter, true);
    AM_ViewMan* viewMan = getViewMan();
    const int32_t slot = viewMan ? segmentAt(viewMan->getLastMousePoint()) : -1;
    if (slot < 0)
        return;
    // The base begins the gesture of the control's own port with the run's
    // first value; a magnifier's values go out on its source's port, whose
    // gesture the run holds here until it ends (endWheelGesture).
    if (!gestureHolder && sendingControl() != this)
    {
        holdGesture();
        wheelHoldsGesture = true;
    }
    SegmentEnvelopeBlock& b = block();
    const int32_t direction = delta > 0 ? 1 : -1;
    if (switches.wheelShape)
    {
        b.segmentType[slot] = ((std::clamp(b.segmentType[slot], 0, 2) + direction) % 3 + 3) % 3;
        send();
        updateShapeButtons();
        return;
    }
    const float step = (modifiers & kShift) != 0 ? 0.01f : 0.1f;
    b.ratchet[slot] =
        std::clamp(b.ratchet[slot] + static_cast<float>(direction) * step, 1.0f, 4.0f);
    send();
}

void AM_View_SegmentEnvelope::endWheelGesture()
{
    AM_ViewControl::endWheelGesture();
    if (wheelHoldsGesture)
        releaseGesture();
}
