// The meta range: ports and the target change, the hit test, the drags of
// the handles and the scale, the double-click cycle, the typed slot number
// and the drawing.
#include "AM_View/Controls/AM_View_MetaRange.h"

#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewMan.h"
#include "AM_View/AM_ViewMessages.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// What each port takes: the two offset ports bind plain float parameters, while the third binds a
// reference, a parameter whose value is the index of another one. That index still arrives as a
// float in setParameterValue.
const uint32_t kOffsetTypes[] = {AM_ParamType::kFloat};
const uint32_t kTargetTypes[] = {AM_ParamType::kReference};
// The ids are the values of kUpperPort, kLowerPort and kParamPort. readSlotNumber connects by
// these names, so a renamed port has to be renamed there too.
const AM_ViewPortDefinition kRangePorts[] = {
    {0, "Upper", 1, kOffsetTypes}, {1, "Lower", 1, kOffsetTypes}, {2, "Param", 1, kTargetTypes}};
// The order is that of the enum Colour below, whose values index this table; a new entry also
// changes the count passed in the constructor.
const AM_SlotName kRangeColours[] = {"Background", "Border", "Value", "MetaLine"};
// Indexed by the enum Graphic. Entries 1 and 2 have no enumerator, because draw paints the two
// handles as polygons and asks for slots 0, 3 and 4 only; they still hold their places, so the
// scales must stay at 3 and 4.
const AM_SlotName kRangeGraphics[] = {"MetaRangeBackground", "MetaRangeUpper", "MetaRangeLower",
                                      "MetaUniPolar", "MetaBiPolar"};
enum Colour : int32_t
{
    kBackgroundColour = 0,
    kBorderColour = 1,
    kValueColour = 2,
    kMetaLineColour = 3,
};
enum Graphic : int32_t
{
    kBackgroundGraphic = 0,
    kUniPolarGraphic = 3,
    kBiPolarGraphic = 4,
};
constexpr uint32_t kShift = 1;
// The square of the 10 unit grab radius, so that hitTest can compare squared distances without a
// root. The test is strict: a point exactly 10 units away misses.
constexpr float kGrabDistanceSquared = 100.0f;

// Maps a value to its share of the range: 50 in -100 to 100 gives 0.75. An empty range gives 0
// instead of a division by zero. The result is not clamped, so a value outside the range lands
// outside 0 to 1.
float normalised(float v, float minimum, float maximum)
{
    return maximum != minimum ? (v - minimum) / (maximum - minimum) : 0.0f;
}

float distanceSquared(const AM_Point& a, const AM_Point& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

} // namespace

// Static, so all meta ranges share one cycle position: a double click on one control advances the
// step that the next double click on another one takes.
int32_t AM_View_MetaRange::cycle = 0;
// Static because the text input works on it after mouseDoubleClick has returned; receiveMessage
// recognises its own input by this address.
char AM_View_MetaRange::slotText[kSlotTextBytes] = {};

// The id makes the default name distinct. The counts passed to setupColoursAndGraphics are the
// lengths of the three tables above and must change with them.
AM_View_MetaRange::AM_View_MetaRange(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "MetaRange", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 3, kRangePorts, 0, nullptr, 4, kRangeColours, 5, kRangeGraphics,
                            true);
}

AM_ViewControl* AM_View_MetaRange::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_MetaRange(viewMan, rect);
}

// Takes over the range of a newly bound offset and finds the pad axis that drives the slot. The
// base class is called in every case, also when a parameter is unbound or its type is refused; the
// cached range then stays as it was.
void AM_View_MetaRange::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    const PortDefinition* definition = getPortDefinition(i);
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (parameter && definition && definition->accepts(parameter->type))
    {
        if (i == kUpperPort)
        {
            upperMinimum = parameter->minValue;
            upperMaximum = parameter->maxValue;
            upperDefault = parameter->defaultValue;
            int32_t number = 0;
            // The tens digit of the upper offset's short name is the meta number: "ML23" scans as
            // 23 and gives meta 2. A name of another form gives 0, which fails the range test
            // below.
            const int32_t meta =
                SScanf(parameter->shortName, "ML%d", &number) == 1 ? number / 10 : 0;
            if (meta >= 1 && meta <= 8 && face)
            {
                char padName[8];
                // Two metas share one pad, the odd one on X and the even one on Y: meta 1 is
                // "X_1", meta 2 "Y_1", meta 3 "X_2" and meta 8 "Y_4".
                AM_STD::sprintv(padName, "%s_%d", meta % 2 == 1 ? "X" : "Y", (meta + 1) / 2);
                padParameter = face->findParameter("PCore", padName);
            }
        }
        else if (i == kLowerPort)
        {
            lowerMinimum = parameter->minValue;
            lowerMaximum = parameter->maxValue;
            lowerDefault = parameter->defaultValue;
        }
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

// Stores a value that arrives from outside. A null value only repaints. The offsets are also
// passed to the base class, whereas a value at the parameter port is an index and goes to
// changeTarget, which hands on the offsets it has refitted.
void AM_View_MetaRange::setParameterValue(int32_t i, const void* value)
{
    invalidate();
    if (!value)
        return;
    const float v = *static_cast<const float*>(value);
    if (i == kUpperPort || i == kLowerPort)
    {
        (i == kUpperPort ? upper : lower) = v;
        AM_ViewControl::setParameterValue(i, value);
    }
    else if (i == kParamPort)
    {
        changeTarget(v);
    }
}

// Points the slot at the parameter with index t and fits both offsets to it; a negative t means no
// target. The offsets span the full width of the target's range in both directions, so that from
// any present value either end can be reached: a target from -50 to 50 gives offsets from -100 to
// 100.
void AM_View_MetaRange::changeTarget(float t)
{
    if (t < 0.0f)
    {
        // Without a target the strip returns to the neutral range it has at construction, with
        // both handles in the centre.
        upperMinimum = lowerMinimum = -100.0f;
        upperMaximum = lowerMaximum = 100.0f;
        upperDefault = lowerDefault = 0.0f;
        upper = lower = 0.0f;
        target = nullptr;
        // The slot keeps no range of a target it no longer has, in the
        // engine either.
        spanOffsetDescriptors(upperMaximum);
        return;
    }
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    target = face ? face->getParamInfo(static_cast<int32_t>(t), false) : nullptr;
    // An index that names no parameter leaves the target null, so the scale and the pad line are
    // not drawn, and the offsets keep the range they had.
    if (!target)
        return;
    const float r = target->maxValue - target->minValue;
    // Bipolar means exactly symmetric about zero: -50 to 50 is, -64 to 63 is not. It selects the
    // scale graphic.
    bipolar = target->maxValue == -target->minValue ? 1 : 0;
    upperMinimum = lowerMinimum = -r;
    upperMaximum = lowerMaximum = r;
    upperDefault = lowerDefault = 0.0f;
    // The offsets are edited in the target's units.
    spanOffsetDescriptors(r);
    // The default is set on the descriptors as well, since spanOffsetDescriptors changes only
    // their limits.
    for (int32_t port : {kUpperPort, kLowerPort})
        if (ParamInfo* offset = getParamInfo(port))
            offset->defaultValue = 0.0f;
    // Offsets kept from a wider target are cut to the new range: with r = 100 an upper offset of
    // 150 becomes 100. This has to come after the descriptors are spanned and before the values
    // are handed on.
    upper = std::clamp(upper, -r, r);
    lower = std::clamp(lower, -r, r);
    // The base class is called directly, as this class's own override would only store the same
    // value again.
    AM_ViewControl::setParameterValue(kUpperPort, &upper);
    AM_ViewControl::setParameterValue(kLowerPort, &lower);
    // Reads the value at once, so that the scale stands right before the first timer call. The
    // interface cannot be null here, because the target was obtained from it.
    if (const auto* v =
            static_cast<const float*>(face->getValuePointer(static_cast<int32_t>(target->ParamID))))
        targetValue = *v;
}

void AM_View_MetaRange::spanOffsetDescriptors(float span)
{
    for (int32_t port : {kUpperPort, kLowerPort})
        if (ParamInfo* offset = getParamInfo(port))
        {
            offset->minValue = -span;
            offset->maxValue = span;
        }
}

// The tip of the upper triangle on the top edge. The 3.5 units at either end are half a triangle's
// width, so at the limits the triangle ends flush with the strip. In a strip 107 wide at x = 0, an
// offset of 0 in -100 to 100 lies at 3.5 + 100 * 0.5 = 53.5, the centre.
AM_Point AM_View_MetaRange::upperHandle() const
{
    return {bounds.x + 3.5f + (bounds.w - 7.0f) * normalised(upper, upperMinimum, upperMaximum),
            bounds.y};
}

AM_Point AM_View_MetaRange::lowerHandle() const
{
    return {bounds.x + 3.5f + (bounds.w - 7.0f) * normalised(lower, lowerMinimum, lowerMaximum),
            bounds.y + bounds.h};
}

// Places the scale so that the target's present value lies under the centre line. With the centre
// at 53.5, a graphic 200 wide and the target at a quarter of its range, the left edge is 53.5 -
// 200 * 0.25 = 3.5. Gives false, with out untouched, when there is no target or no graphic for it.
bool AM_View_MetaRange::scaleRect(AM_Rect& out)
{
    AM_Graphic* scale = target ? getGraphic(bipolar ? kBiPolarGraphic : kUniPolarGraphic) : nullptr;
    if (!scale)
        return false;
    const float gw = scale->getWidth();
    const float gh = scale->getHeight();
    const float tN = normalised(targetValue, target->minValue, target->maxValue);
    out = {bounds.x + bounds.w * 0.5f - gw * tN, bounds.y + (bounds.h - gh) * 0.5f, gw, gh};
    return true;
}

// The handles are tested before the scale, so they can be grabbed where they lie over it. When the
// nearer handle is out of reach the other one is too, and only the scale is left to test.
int32_t AM_View_MetaRange::hitTest(const AM_Point& point)
{
    const float du = distanceSquared(point, upperHandle());
    const float dl = distanceSquared(point, lowerHandle());
    if (dl > du)
    {
        if (du < kGrabDistanceSquared)
            return kUpper;
    }
    else if (dl < kGrabDistanceSquared)
    {
        return kLower;
    }
    AM_Rect r;
    if (scaleRect(r) && point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y &&
        point.y <= r.y + r.h)
        return kTarget;
    return kNone;
}

int32_t AM_View_MetaRange::portAtPoint(const AM_Point& point)
{
    const int32_t part = hitTest(point);
    // Relies on kUpper and kLower having the same values as kUpperPort and kLowerPort, so the part
    // is returned as the port.
    return part == kUpper || part == kLower ? part : -1;
}

// Fixes everything the drag needs: the part, the value at the press and its limits. Returns false
// where the press hits no part, and then no gesture is open.
bool AM_View_MetaRange::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    // A press whose release never came ends its gestures first.
    endTargetGesture();
    gestures.release(*this);
    // Read at the press only; mouseDrag ignores its modifiers, so pressing or releasing Shift
    // during a drag does not switch the mode and make the value jump.
    fine = (modifiers & kShift) != 0 ? 1 : 0;
    pressPoint = point;
    dragPart = hitTest(point);
    if (dragPart == kUpper || dragPart == kLower)
    {
        // Survives the release, so typed keys go to this offset afterwards. A press on the scale
        // leaves it alone.
        keyedPort = dragPart == kUpper ? kUpperPort : kLowerPort;
        gestures.hold(*this, {keyedPort});
    }
    switch (dragPart)
    {
        case kUpper:
            pressValue = upper;
            dragMinimum = upperMinimum;
            dragMaximum = upperMaximum;
            return true;
        case kLower:
            pressValue = lower;
            dragMinimum = lowerMinimum;
            dragMaximum = lowerMaximum;
            return true;
        // The target cannot be null here: hitTest returns kTarget only when scaleRect succeeded,
        // and that needs a target.
        case kTarget:
            // The target is no port of the control: its record joins the
            // press's, so that an undo takes the drag back.
            recordParameterUndo(target);
            beginTargetGesture();
            pressValue = targetValue;
            dragMinimum = target->minValue;
            dragMaximum = target->maxValue;
            return true;
        default:
            return false;
    }
}

int32_t AM_View_MetaRange::keyPort(float& minimum, float& maximum)
{
    // Each offset's descriptor spans its own range: nothing to narrow.
    (void)minimum;
    (void)maximum;
    return keyedPort;
}

// Both calls can be made whatever part was pressed; endTargetGesture returns at once when no touch
// is open.
void AM_View_MetaRange::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    gestures.release(*this);
    endTargetGesture();
}

// Opens a touch only for a target with the published flag. For any other target touchedTarget
// stays -1, so no closing call is sent either.
void AM_View_MetaRange::beginTargetGesture()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!face || !target || (target->flags & AM_ParamFlag::kPublished) == 0)
        return;
    // The index is remembered apart from the target, because changeTarget may replace or clear the
    // target before the release; the closing call must name the parameter that was opened.
    touchedTarget = static_cast<int32_t>(target->ParamID);
    face->parameterGesture(touchedTarget, true);
}

void AM_View_MetaRange::endTargetGesture()
{
    if (touchedTarget < 0)
        return;
    const int32_t touched = touchedTarget;
    // Cleared before the interface is called, so the end is sent once even if that call leads back
    // here.
    touchedTarget = -1;
    AM_ViewMan* viewMan = getViewMan();
    if (AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr)
        face->parameterGesture(touched, false);
}

// The target is no port, so changeParameterValue cannot carry it and the value goes to the
// interface directly. targetValue is set at the same time: drawing and the next drag step see it
// without waiting for the timer, which then finds no difference.
void AM_View_MetaRange::writeTarget(float v)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!face || !target)
        return;
    const auto index = static_cast<int32_t>(target->ParamID);
    face->view_setParameter(index, &v);
    face->extern_setParameter(index, &v, false);
    targetValue = v;
    invalidate();
}

// Three ways of moving: a fine drag adds to the value at the press, a normal drag of a handle
// places it under the pointer, and a normal drag of the scale is relative again.
void AM_View_MetaRange::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (fine)
    {
        // Rounded to whole pixels, each worth 0.01 whatever the range. From 20, a move of 30.4
        // pixels to the right counts as 30 and gives 20.30 for a handle, but 19.70 for the scale,
        // which runs the other way.
        const float d = std::floor(point.x - pressPoint.x + 0.5f);
        const float v = std::clamp(pressValue + (dragPart == kTarget ? -d : d) * 0.01f, dragMinimum,
                                   dragMaximum);
        if (dragPart == kUpper || dragPart == kLower)
            changeParameterValue(dragPart == kUpper ? kUpperPort : kLowerPort, &v);
        else if (dragPart == kTarget)
            writeTarget(v);
        return;
    }
    // The handles travel between 3.5 pixels in from either end; a range no
    // wider than that has no travel to follow the pointer along.
    const float travel = bounds.w - 7.0f;
    // Written as a negation so that a width that is not a number is turned away too. The divisions
    // by travel below depend on it.
    if (!(travel > 0.0f))
        return;
    // The pointer's share of the travel, held within 0 to 1 so that the offset stays in range when
    // the pointer leaves the strip. In a strip 107 wide at x = 0, a pointer at 53 gives 0.5, which
    // is 0 in -100 to 100.
    const float u = std::clamp((point.x - (bounds.x + 3.0f)) / travel, 0.0f, 1.0f);
    if (dragPart == kUpper || dragPart == kLower)
    {
        const bool up = dragPart == kUpper;
        const float low = up ? upperMinimum : lowerMinimum;
        const float high = up ? upperMaximum : lowerMaximum;
        const float v = low + u * (high - low);
        // Only a changed value is sent, so purely vertical movement edits nothing.
        if (v != (up ? upper : lower))
            changeParameterValue(up ? kUpperPort : kLowerPort, &v);
    }
    else if (dragPart == kTarget && target && point.x != pressPoint.x)
    {
        // The scale follows the pointer, so a drag to the right lowers the
        // value.
        const float range = target->maxValue - target->minValue;
        // Dragging across the whole travel passes through the whole range. With a range of 100 and
        // a travel of 100, moving 10 to the right takes a value of 50 to 40.
        const float v = std::clamp(pressValue - range / travel * (point.x - pressPoint.x),
                                   target->minValue, target->maxValue);
        if (v != targetValue)
            writeTarget(v);
    }
}

// Acts only when the part under the pointer changes, so the display is not rewritten with each
// movement inside one part.
void AM_View_MetaRange::mouseMove(const AM_Point& previous, const AM_Point& point)
{
    (void)previous;
    const int32_t part = hitTest(point);
    if (part == hoverPart)
        return;
    hoverPart = part;
    // The value display shows the offset under the pointer; nothing is
    // sent, since a value sent to the engine is an edit the host records.
    if (part == kUpper)
        updateValueString(kUpperPort, &upper);
    else if (part == kLower)
        updateValueString(kLowerPort, &lower);
}

bool AM_View_MetaRange::mouseEnter(const AM_Point& previous, const AM_Point& point)
{
    mouseMove(previous, point);
    return true;
}

// Forgetting the part makes mouseMove see a change when the pointer returns to the same handle, so
// its offset is shown again.
void AM_View_MetaRange::mouseLeave(const AM_Point& previous, const AM_Point& point)
{
    hoverPart = kNone;
    AM_ViewControl::mouseLeave(previous, point);
}

// In edit mode this opens the input of a slot number, which ends in receiveMessage. Otherwise it
// takes the next of three steps: both offsets to their defaults, the full range one way round, the
// full range the other way round.
void AM_View_MetaRange::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    (void)point;
    (void)modifiers;
    AM_ViewMan* viewMan = getViewMan();
    if ((getStateFlags() & AM_ControlState::kEditMode) != 0)
    {
        std::memset(slotText, 0, sizeof slotText);
        if (viewMan)
            viewMan->beginTextInput(this, kSlotTextBytes, slotText, slotText, false);
        return;
    }
    // Both offsets are recorded, so that the view manager's close of the
    // double click makes the step of the cycle one undo step.
    recordParameterUndo(getParamInfo(kUpperPort));
    recordParameterUndo(getParamInfo(kLowerPort));
    // Without a target there is no range to span, so each double click sets the defaults.
    if (!target)
        cycle = 0;
    const float c = targetValue;
    const float low = target ? target->minValue : 0.0f;
    const float high = target ? target->maxValue : 0.0f;
    float first = 0.0f;
    float second = 0.0f;
    if (cycle == 0)
    {
        first = upperDefault;
        second = lowerDefault;
        changeParameterValue(kUpperPort, &first);
        changeParameterValue(kLowerPort, &second);
    }
    else if (cycle == 1)
    {
        // Distances from the present value to the two ends of the target. For a target from 0 to
        // 100 standing at 30 the upper offset becomes -30 and the lower one 70, so the upper side
        // leads to the minimum.
        first = low - c;
        second = high - c;
        changeParameterValue(kUpperPort, &first);
        changeParameterValue(kLowerPort, &second);
    }
    else
    {
        // The same distances with the sides exchanged: in the example the lower offset becomes -30
        // and the upper one 70.
        first = low - c;
        second = high - c;
        changeParameterValue(kLowerPort, &first);
        changeParameterValue(kUpperPort, &second);
    }
    cycle = (cycle + 1) % 3;
}

// Connects the three ports to one slot. The text "23" gives meta 2 and slot 3, and with them ML23,
// MR23 and MT23. Text without a leading number, or a number outside 11 to 88, connects nothing and
// makes no undo step.
void AM_View_MetaRange::readSlotNumber()
{
    int32_t n = -1;
    if (SScanf(slotText, "%d", &n) != 1)
        n = -1;
    if (n < 11 || n > 88)
        return;
    const int32_t meta = n / 10;
    const int32_t slot = n % 10;
    // The three ports change together: one step of the skin's history, as
    // a parameter chosen from the menu is.
    AM_ViewMan* viewMan = getViewMan();
    if (viewMan)
        viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, "connect parameter"));
    char name[16];
    AM_STD::sprintv(name, "ML%d%d", meta, slot);
    connectParameter("Upper", "PCore", name, "generic");
    AM_STD::sprintv(name, "MR%d%d", meta, slot);
    connectParameter("Lower", "PCore", name, "generic");
    AM_STD::sprintv(name, "MT%d%d", meta, slot);
    connectParameter("Param", "PCore", name, "generic");
    if (viewMan)
        viewMan->endUndo();
}

// The address comparison keeps out the end of inputs that work on another buffer, and the edit
// mode is asked again because it may have ended while the text was typed. The base class gets
// every message, handled here or not.
void AM_View_MetaRange::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                       void* pointer)
{
    // An aborted input connects nothing.
    if (message == AM_ViewMsg::kTextInputDone && pointer == slotText && argument == 0 &&
        (getStateFlags() & AM_ControlState::kEditMode) != 0)
        readSlotNumber();
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

bool AM_View_MetaRange::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                          int32_t entryIndex, const AM_MenuEntry* entry)
{
    // These commands are reported as handled without any action and never reach the base class.
    if (menuContext == 0 || entryIndex == 0)
        return true;
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// Whatever the caller passes, children are placed relative to this control.
void AM_View_MetaRange::addChild(AM_ViewControl* child, uint32_t layerMask, bool offsetToParent)
{
    (void)offsetToParent;
    AM_ViewControl::addChild(child, layerMask, true);
}

// Polls the target and the pad, neither of which is a port and so does not arrive through
// setParameterValue. A repaint is asked for only if one of the two values differs from the stored
// one; a missing parameter is skipped.
void AM_View_MetaRange::timer()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = viewMan ? viewMan->getViewInterface() : nullptr;
    if (!face)
        return;
    bool changed = false;
    for (auto [parameter, stored] : {std::pair{target, &targetValue}, {padParameter, &padValue}})
    {
        const auto* v = parameter ? static_cast<const float*>(face->getValuePointer(
                                        static_cast<int32_t>(parameter->ParamID)))
                                  : nullptr;
        if (v && *v != *stored)
        {
            *stored = *v;
            changed = true;
        }
    }
    if (changed)
        invalidate();
}

// The order is the stacking: background, scale, pad line, border with the centre line, and the
// handles last so that nothing covers them. A colour or graphic that is not set leaves out its own
// layer only.
void AM_View_MetaRange::draw(AM_Context* context)
{
    if (!context)
        return;
    const float cx = bounds.x + bounds.w * 0.5f;
    const float cy = bounds.y + bounds.h * 0.5f;
    if (AM_Colour* background = getColour(kBackgroundColour))
    {
        context->setPaint(background);
        context->fillRect(bounds);
    }
    if (AM_Graphic* background = getGraphic(kBackgroundGraphic))
        background->paintSimple(context, bounds, 1.0f);
    AM_Rect r;
    if (target && scaleRect(r))
    {
        // The edges are rounded down to whole device pixels so that the sliding graphic stays
        // sharp: at scale 2 a left edge of 10.3 becomes floor(20.6) / 2 = 10. A scale of zero or
        // less counts as 1, as it is divided by.
        const float s = context->getScale() > 0.0f ? context->getScale() : 1.0f;
        const float left = std::floor(r.x * s) / s;
        const float top = std::floor(r.y * s) / s;
        const float right = std::floor((r.x + r.w) * s) / s;
        const float bottom = std::floor((r.y + r.h) * s) / s;
        // Makes the same choice as scaleRect, whose success shows that this graphic exists.
        getGraphic(bipolar ? kBiPolarGraphic : kUniPolarGraphic)
            ->paintSimple(context, {left, top, right - left, bottom - top}, 1.0f);
    }
    AM_Colour* metaLine = getColour(kMetaLineColour);
    if (target && padParameter && metaLine)
    {
        // The sign of the pad value picks the offset: negative applies the lower one, otherwise
        // the upper one. Each is taken as a share of its own limit, so a lower offset of -50 with
        // a minimum of -100 gives 0.5.
        const float p = padValue;
        float f = 0.0f;
        if (p < 0.0f)
            f = lowerMinimum != 0.0f ? lower / lowerMinimum : 0.0f;
        else
            f = upperMaximum != 0.0f ? upper / upperMaximum : 0.0f;
        context->setPaint(metaLine);
        // The factor 0.005 makes a pad value of 100 with a full offset reach half the travel, the
        // end of the strip. With a width of 107, a share of 0.5 and a pad value of 100 the line is
        // 0.5 * 100 * 0.005 * 100 = 25 long; a negative pad value turns it round.
        context->drawLine({cx, cy}, {cx + f * p * 0.005f * (bounds.w - 7.0f), cy}, 0.8f);
    }
    if (AM_Colour* border = getColour(kBorderColour))
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           0.8f);
        context->drawLine({cx, bounds.y + 0.5f}, {cx, bounds.y + bounds.h - 0.5f}, 0.8f);
    }
    if (AM_Colour* value = getColour(kValueColour))
    {
        const float ux = upperHandle().x;
        const float lx = lowerHandle().x;
        // Both triangles point at the middle line, the upper from the top edge and the lower from
        // the bottom, so they stay distinguishable when the offsets are equal.
        const AM_Point up[] = {{ux - 3.5f, bounds.y}, {ux, cy}, {ux + 3.5f, bounds.y}};
        const AM_Point down[] = {
            {lx + 3.5f, bounds.y + bounds.h}, {lx, cy}, {lx - 3.5f, bounds.y + bounds.h}};
        context->fillPolygon(up, 3, value);
        context->fillPolygon(down, 3, value);
    }
}
