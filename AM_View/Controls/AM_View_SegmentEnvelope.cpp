// The segment envelope editor: usage profiles, the block and its sending,
// the shape buttons on the listener ports, the magnifier link, the cell
// layout, properties, script lines and menus.
#include "AM_View/Controls/AM_View_SegmentEnvelope.h"

#include "AM_View/AM_GraphicProperties.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/Controls/AM_View_DotShapes.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

// The third value of each port row is the length of the type list it points to, 1 for kBlockTypes
// and 2 for kButtonTypes, so a list and its count change together.
const uint32_t kBlockTypes[] = {AM_ParamType::kDataBlock};
const uint32_t kButtonTypes[] = {AM_ParamType::kInteger, AM_ParamType::kFloat};
const AM_ViewPortDefinition kPorts[] = {{0, "Envelope", 1, kBlockTypes}};
// The index of a listener is also the shape number: listenerValueChanged stores it in segmentType
// as it is. The names in openShapeMenu keep the same order.
const AM_ViewPortDefinition kListeners[] = {{0, "Saw Shape", 2, kButtonTypes},
                                            {1, "Square Shape", 2, kButtonTypes},
                                            {2, "Triangle Shape", 2, kButtonTypes}};
const AM_SlotName kColours[] = {"Background",   "Border", "SeglineLeft", "SeglineRight", "Line",
                                "LineSelected", "Fill",   "Tool",        "ToolSelected"};
const AM_SlotName kGraphics[] = {"Background"};
// A name's position is the stored value of the "usage profile" property, so reordering the names
// changes what a saved number means. The descriptor's default, 2, is "hover tools".
const AM_PropertyName kProfileNames[] = {"select only", "level+select", "hover tools",
                                         "mouse all",   "mouse+menu",   ""};
// Bounds the listener ports, the menu entries and the command numbers accepted from the shape
// menu.
constexpr int32_t kShapeCount = 3;

// The top of the view's control tree: the root view, or the root pane of an
// editor without one.
AM_ViewControl* viewRoot(AM_ViewMan* viewMan)
{
    if (!viewMan)
        return nullptr;
    return viewMan->getRootView() ? viewMan->getRootView() : viewMan->getRootPane();
}

} // namespace

// Turns a profile into separate switches, so that code such as partAt tests one behaviour
// (levelHandles, toolSquares) and need not know the profiles.
AM_View_SegmentEnvelope::Switches AM_View_SegmentEnvelope::switchesOf(int32_t profile)
{
    Switches s;
    switch (profile)
    {
        case kSelectOnly:
            s.hoverHighlight = true;
            break;
        case kLevelSelect:
            s.hoverHighlight = s.levelHandles = s.followPointer = true;
            break;
        // The two mouse profiles share level handles and bends but swap the other roles: here the
        // context press works on the ratchet and the wheel on the shape, while in kMouseMenu the
        // wheel takes the ratchet and the shape comes from a menu.
        case kMouseAll:
            s.levelHandles = s.pressBends = s.contextRatchet = s.wheelShape = true;
            break;
        case kMouseMenu:
            s.levelHandles = s.pressBends = s.contextShapeMenu = s.wheelRatchet = true;
            break;
        // Covers the hover tools profile and any number outside the known ones, so an unexpected
        // value still gives a usable editor.
        default:
            s.levelHandles = s.toolSquares = s.followPointer = true;
            break;
    }
    return s;
}

AM_View_SegmentEnvelope::AM_View_SegmentEnvelope(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect), own(SegmentEnvelopeBlock::makeDefault())
{
    char name[AM_GuiObject::kNameBytes];
    // The id keeps default names apart, for example "SegmentEnvelope 12" for id 12. The magnifier
    // link is saved and found again by name, so two controls with one name could not be told apart
    // there.
    AM_STD::sprintv(name, "%s %d", "SegmentEnvelope", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The literal counts 1, 3, 9 and 1 are the lengths of kPorts, kListeners, kColours and
    // kGraphics; adding an entry to a table means raising its count here.
    setupColoursAndGraphics(0, 1, kPorts, 3, kListeners, 9, kColours, 1, kGraphics, false);
}

// Takes this control out of the link from both sides, so that neither partner keeps a pointer to
// it or to its block.
AM_View_SegmentEnvelope::~AM_View_SegmentEnvelope()
{
    // Comes first because the gesture may be held on the source, which has to be reached while the
    // link still stands.
    releaseGesture();
    // A magnifier without a parameter holds its gestures on this control, so a drag still under
    // way there ends before its holder is gone.
    if (magnifier && magnifier->gestureHolder == this)
        magnifier->releaseGesture();
    // The magnifier's shown pointer may lead into this object's own block. It goes back to its own
    // block and, with step -1, to the view of all slots. The source test leaves alone a magnifier
    // that serves another envelope by now.
    if (magnifier && magnifier->source == this)
    {
        magnifier->source = nullptr;
        magnifier->shown = &magnifier->own;
        magnifier->magnifyStep = -1;
    }
    if (source && source->magnifier == this)
        source->magnifier = nullptr;
}

AM_ViewControl* AM_View_SegmentEnvelope::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_SegmentEnvelope(viewMan, rect);
}

// ---------------------------------------------------------------- block

void AM_View_SegmentEnvelope::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    // For a data block, maxValue is the size in bytes. setParameterValue copies
    // sizeof(SegmentEnvelopeBlock) bytes without a further check, so a block of another size is
    // refused here; a smaller one would be read past its end.
    if (i == kEnvelopePort && parameter && parameter->isDataBlock() &&
        static_cast<int32_t>(parameter->maxValue) !=
            static_cast<int32_t>(sizeof(SegmentEnvelopeBlock)))
    {
        AM_STD::log("AM_View_SegmentEnvelope: %s is a block of %d bytes, not %d; not connected",
                    parameter->shortName, static_cast<int32_t>(parameter->maxValue),
                    static_cast<int32_t>(sizeof(SegmentEnvelopeBlock)));
        return;
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_SegmentEnvelope::setParameterValue(int32_t i, const void* value)
{
    // When the value is the shown block itself there is nothing to copy, and memcpy must not be
    // given overlapping memory. The redraw and the button update below still run.
    if (i == kEnvelopePort && value && value != shown)
    {
        // In a magnifier, shown is the source's block, so a value that arrives here changes what
        // both controls display.
        std::memcpy(shown, value, sizeof(SegmentEnvelopeBlock));
        // A value out of its range (a preset's, a module's) would put a
        // handle where no press reaches it, and a drag or a wheel step
        // starting from a value that is not a number keeps it one.
        if (const int32_t fixed = AM_SegmentShape::bound(*shown))
            AM_STD::log("AM_View_SegmentEnvelope: %d values of the block kept within their ranges",
                        fixed);
    }
    AM_ViewControl::setParameterValue(i, value);
    // Runs before the buttons are updated, since they show the type of the selected segment and
    // the new block may have moved the selection.
    followActiveSegments();
    // A magnifier shows the same block, so it redraws with its source.
    redrawLinked();
    updateShapeButtons();
}

// A new block can join cells, leaving the selected or magnified slot inside another segment. Both
// then move to the segment that covers them: with slot 5 selected and a segment at 4 spanning two
// cells, the selection becomes 4.
void AM_View_SegmentEnvelope::followActiveSegments()
{
    // Leaves -1 (nothing selected) and active slots as they are; only an inactive slot is replaced
    // by its owner.
    const auto covering = [this](int32_t slot)
    {
        return slot >= 0 && !AM_SegmentShape::isActive(*shown, slot)
                   ? AM_SegmentShape::ownerOfCell(*shown, slot)
                   : slot;
    };
    selectedSegment = covering(selectedSegment);
    // The lens is this control when it has a source, otherwise the magnifier linked to it, so the
    // update works from whichever side received the block.
    AM_View_SegmentEnvelope* lens = source ? this : magnifier;
    if (!lens || !lens->source || lens->shown != shown || lens->magnifyStep < 0)
        return;
    // The lens is set only when its step really changes, because setMagnifyStep also overwrites
    // the lens's selection.
    const int32_t step = covering(lens->magnifyStep);
    if (step >= 0 && step != lens->magnifyStep)
        lens->setMagnifyStep(lens->source, step);
}

// Looks in the same order as sendingControl, own parameter first and then the source's, so that
// undo records the parameter the edit is sent through.
const ParamInfo* AM_View_SegmentEnvelope::editedParameter()
{
    if (const ParamInfo* own = getParamInfo(kEnvelopePort))
        return own;
    return source ? source->getParamInfo(kEnvelopePort) : nullptr;
}

AM_ViewControl* AM_View_SegmentEnvelope::sendingControl()
{
    // A magnifier without a parameter of its own edits its source's block,
    // which goes out through the source.
    if (getParamInfo(kEnvelopePort))
        return this;
    return source && source->getParamInfo(kEnvelopePort) ? source : nullptr;
}

// Sends the whole block, however small the edit. The cast only fits the signature: the port
// carries a data block, not a float. With no parameter on either side the edit stays local and is
// just redrawn.
void AM_View_SegmentEnvelope::send()
{
    if (AM_ViewControl* sender = sendingControl())
        sender->changeParameterValue(kEnvelopePort, reinterpret_cast<const float*>(shown));
    redrawLinked();
}

// Ends any earlier gesture first, so at most one is held. The holder is remembered because the
// link may change before the release, which must reach the control that was held.
void AM_View_SegmentEnvelope::holdGesture()
{
    releaseGesture();
    if (AM_ViewControl* holder = sendingControl())
    {
        gestureHolder = holder;
        gestures.hold(*holder, {kEnvelopePort});
    }
}

void AM_View_SegmentEnvelope::releaseGesture()
{
    // Cleared before the test, so the flag is reset even when no control was found to hold the
    // gesture.
    wheelHoldsGesture = false;
    if (!gestureHolder)
        return;
    gestures.release(*gestureHolder);
    gestureHolder = nullptr;
}

void AM_View_SegmentEnvelope::redrawLinked()
{
    invalidate();
    if (source)
        source->invalidate();
    if (magnifier)
        magnifier->invalidate();
}

// Called before the block is changed, as in listenerValueChanged and handleMenuCommand, so that
// the step can give back the old value. Does nothing when no parameter is connected on either
// side.
void AM_View_SegmentEnvelope::recordEditUndo()
{
    if (const ParamInfo* parameter = editedParameter())
        recordParameterUndo(parameter);
}

// Envelope and magnifier have their own listener links and their own selection, so each updates
// its own buttons. A partner is included only while the link holds in both directions.
void AM_View_SegmentEnvelope::updateShapeButtons()
{
    updateOwnShapeButtons();
    if (magnifier && magnifier->source == this)
        magnifier->updateOwnShapeButtons();
    if (source && source->magnifier == this)
        source->updateOwnShapeButtons();
}

void AM_View_SegmentEnvelope::updateOwnShapeButtons()
{
    // Setting a button can report back through listenerValueChanged. While this flag is up that
    // call returns at once; otherwise showing the state would count as an edit, with an undo step
    // and a send.
    feedback = true;
    const int32_t type = selectedSegment >= 0 && selectedSegment < SegmentEnvelopeBlock::kSlots
                             ? block().segmentType[selectedSegment]
                             : -1;
    // Makes the buttons act as one group: type 1 gives 0, 1, 0, and type -1 (no segment selected)
    // turns all three off.
    for (int32_t k = 0; k < kShapeCount; ++k)
    {
        Port* link = getListenerLink(k);
        if (!link || !link->owner || !link->definition)
            continue;
        const float v = k == type ? 1.0f : 0.0f;
        link->owner->setParameterValue(static_cast<int32_t>(link->definition->index), &v);
    }
    feedback = false;
}

void AM_View_SegmentEnvelope::listenerValueChanged(int32_t k, const void* value)
{
    if (feedback)
        return;
    const float v = value ? *static_cast<const float*>(value) : 0.0f;
    // Only a button going on changes the shape. One going off is ignored, and the update at the
    // end lights it again if its shape is still the current one.
    if (v != 0.0f && k >= 0 && k < kShapeCount)
    {
        if (selectedSegment >= 0 && selectedSegment < SegmentEnvelopeBlock::kSlots)
        {
            recordEditUndo();
            block().segmentType[selectedSegment] = k;
            send();
        }
        else
        {
            AM_STD::log("AM_View_SegmentEnvelope::listenerValueChanged but selectedSegment is -1");
        }
    }
    // Also runs after a refused change, so with no segment selected the button just pressed goes
    // off again.
    updateShapeButtons();
}

// ------------------------------------------------------------ magnifier

void AM_View_SegmentEnvelope::setMagnifyStep(AM_View_SegmentEnvelope* from, int32_t step)
{
    AM_STD::log("AM_View_SegmentEnvelope::setMagnifyStep %d", step);
    // Sets this side of the link only; the caller sets the magnifier pointer of the source. A null
    // source brings back the control's own block.
    source = from;
    shown = from ? from->shown : &own;
    magnifyStep = step;
    selectedSegment = step;
    // A negative step shows all slots and returns without a redraw, so a caller that unlinks
    // invalidates the control itself, as linkMagnifier does.
    if (step < 0)
        return;
    checkVisibleOrTellParent();
    invalidate();
    updateShapeButtons();
}

// Makes the link in both directions after loosening the old ones; null only unlinks. Linking the
// control to itself is refused, as it would be its own source.
void AM_View_SegmentEnvelope::linkMagnifier(AM_View_SegmentEnvelope* control)
{
    if (control == this)
        return;
    // The former magnifier returns to its own block. Linking the same control again skips this and
    // just refreshes its step.
    if (magnifier && magnifier != control && magnifier->source == this)
    {
        magnifier->setMagnifyStep(nullptr, -1);
        magnifier->invalidate();
    }
    magnifier = control;
    if (!control)
        return;
    // A magnifier serves one envelope: the one it served lets it go, so
    // that the saved skin names it once.
    if (control->source && control->source != this && control->source->magnifier == control)
        control->source->magnifier = nullptr;
    // With nothing selected (-1) the magnifier starts at slot 0, since a negative step would show
    // all slots. This comes last because it overwrites control->source, which the test above still
    // needs.
    control->setMagnifyStep(this, std::max(selectedSegment, 0));
}

// Selects the slot in the source and magnifies it here.
void AM_View_SegmentEnvelope::magnifySlot(int32_t slot)
{
    if (!source)
        return;
    // Set before setMagnifyStep, which updates the buttons of both controls and reads this
    // selection for the source's.
    source->selectedSegment = slot;
    setMagnifyStep(source, slot);
    source->invalidate();
    source->updateShapeButtons();
}

// ----------------------------------------------------------------- cells

float AM_View_SegmentEnvelope::cellWidth() const
{
    if (magnifyStep < 0)
        return bounds.w / static_cast<float>(SegmentEnvelopeBlock::kSlots);
    // Four cells fill the width less one inset at each side: for a width of 400 and an inset of
    // 40, a cell is 100 - 20 = 80, and 4 * 80 + 2 * 40 = 400. Capping the inset at a quarter of
    // the width keeps cells at least an eighth wide.
    const float inset = std::min(bounds.w / 4.0f, magnifyInset);
    return bounds.w / 4.0f - inset / 2.0f;
}

float AM_View_SegmentEnvelope::cellX(int32_t slot) const
{
    if (magnifyStep < 0)
        return bounds.x + static_cast<float>(slot) * cellWidth();
    const float inset = std::min(bounds.w / 4.0f, magnifyInset);
    // Integer division rounds down to the first slot of the group: with groups of 4, step 6 gives
    // 6 / 4 * 4 = 4. Slots of earlier groups get an x further left, possibly outside the bounds,
    // which segmentAt relies on.
    const int32_t first =
        magnifyStep / SegmentEnvelopeBlock::kGroupSize * SegmentEnvelopeBlock::kGroupSize;
    return bounds.x + inset + static_cast<float>(slot - first) * cellWidth();
}

bool AM_View_SegmentEnvelope::segmentRect(int32_t slot, AM_Rect& out) const
{
    // An extent of 0 means that no segment starts at this slot; out is then left untouched, so
    // callers must test the result.
    const int32_t cells = AM_SegmentShape::extent(*shown, slot);
    if (cells == 0)
    {
        AM_STD::log("!Envelope->segmentActive( inSegment ) %d", slot);
        return false;
    }
    out = {cellX(slot), bounds.y, cellWidth() * static_cast<float>(cells), bounds.h};
    return true;
}

int32_t AM_View_SegmentEnvelope::segmentAt(const AM_Point& point) const
{
    const float w = cellWidth();
    if (w <= 0.0f)
        return -1;
    const float first = cellX(0);
    // floor, not a plain cast, keeps a point just left of slot 0 out: -0.5 becomes -1, where a
    // cast would give 0. In a magnified view a point in the inset can fall on a slot of the
    // neighbouring group.
    const float cell = std::floor((point.x - first) / w);
    // Written as a negated range test so that a value that is not a number is rejected too, before
    // the cast to an integer.
    if (!(cell >= 0.0f && cell < static_cast<float>(SegmentEnvelopeBlock::kSlots)))
        return -1;
    return AM_SegmentShape::ownerOfCell(*shown, static_cast<int32_t>(cell));
}

AM_Rect AM_View_SegmentEnvelope::toolRect(const AM_Rect& r, int32_t k) const
{
    // Three squares with four equal gaps, centred across the segment: for a height of 110 and a
    // tool size of 10 the gap is 20, and the squares start 20, 50 and 80 below the top.
    const float q = (r.h - 3.0f * toolSize) / 4.0f;
    return {r.x + (r.w - toolSize) / 2.0f, r.y + q + static_cast<float>(k) * (q + toolSize),
            toolSize, toolSize};
}

// Tests the head, then the tail, then the squares, so where they overlap the earlier one takes the
// press. The handles are tested in x on their inner side only, so slot must already be the segment
// under the point.
int32_t AM_View_SegmentEnvelope::partAt(int32_t slot, const AM_Point& point) const
{
    AM_Rect r;
    if (slot < 0 || !AM_SegmentShape::isActive(*shown, slot) || !segmentRect(slot, r))
        return kNoPart;
    if (switches.levelHandles)
    {
        // Level 1 puts the handle at the top, level 0 at the bottom with its full height still
        // inside: for a height of 110 and a handle of 10, level 0.25 lies 75 below the top. The
        // tests below add 4 pixels above and below.
        const float head = (r.h - handleHeight) * (1.0f - shown->headLevel[slot]) + r.y;
        const float tail = (r.h - handleHeight) * (1.0f - shown->tailLevel[slot]) + r.y;
        if (point.x <= r.x + handleWidth && point.y >= head - 4.0f &&
            point.y <= head + handleHeight + 4.0f)
            return kHead;
        if (point.x >= r.x + r.w - handleWidth && point.y >= tail - 4.0f &&
            point.y <= tail + handleHeight + 4.0f)
            return kTail;
    }
    if (switches.toolSquares)
    {
        for (int32_t k = 0; k < 3; ++k)
        {
            const AM_Rect t = toolRect(r, k);
            if (point.x >= t.x && point.x <= t.x + t.w && point.y >= t.y && point.y <= t.y + t.h)
                return kShapeTool + k;
        }
    }
    return kNoPart;
}

// ------------------------------------------------------------ properties

int32_t AM_View_SegmentEnvelope::getPropertyDescriptors(AM_View_Property* descriptors)
{
    // The six entries follow those of the base class, so the caller's array needs room for both.
    // They point at the members themselves, which therefore must outlive the descriptors.
    int32_t count = AM_ViewControl::getPropertyDescriptors(descriptors);
    descriptors[count++] = integerDescriptor("usage profile", &profile, 0, 4, 2, kProfileNames);
    descriptors[count++] = floatDescriptor("handle width", &handleWidth, 8, 100, 20, 1);
    descriptors[count++] = floatDescriptor("handle height", &handleHeight, 4, 100, 10, 1);
    descriptors[count++] = floatDescriptor("tool size", &toolSize, 10, 100, 80, 1);
    descriptors[count++] = floatDescriptor("magnify inset", &magnifyInset, 0, 200, 40, 1);
    descriptors[count++] = floatDescriptor("hexagonClip", &hexagonClip, 0, 50, 0, 0.1f);
    return count;
}

void AM_View_SegmentEnvelope::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    // A control starts with tool squares of 10, not the descriptor's 80: a
    // size of 80 is written too, or the skin would read it back as 10.
    static constexpr AM_InitialValue kInitialValues[] = {{"tool size", 10.0f}};
    AM_View_Property::writeInitialValueLines(*out, *this, kInitialValues,
                                             static_cast<int32_t>(std::size(kInitialValues)),
                                             "PROPERTY", "control", getName(), 0);
    // A deleted magnifier is not in the script, so no line names it.
    if (!magnifier || (magnifier->getStateFlags() & AM_ControlState::kDeleted) != 0)
        return;
    // Both names as the CONTROL lines write them, so that the line names the
    // controls the skin reads back.
    AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='magnifier' id='%d' value='%s'",
                          AM_STD::quotableText(getName()).c_str(), 0,
                          AM_STD::quotableText(magnifier->getName()).c_str());
}

void AM_View_SegmentEnvelope::setProperty(const char* name, int32_t id, const char* value)
{
    if (name && value && std::strcmp(name, "magnifier") == 0)
    {
        AM_ViewMan* viewMan = getViewMan();
        AM_ViewControl* root = viewRoot(viewMan);
        // The partner is looked up by name in the view, so it must exist by the time this line is
        // read. A name that is not found, or is no segment envelope, leaves the link as it was.
        auto* found =
            root ? dynamic_cast<AM_View_SegmentEnvelope*>(root->findDescendant(value)) : nullptr;
        if (found && found != this)
        {
            magnifier = found;
            found->setMagnifyStep(this, magnifyStep);
        }
        return;
    }
    AM_ViewControl::setProperty(name, id, value);
    // Any of these properties may be the usage profile, so it is applied again after each one.
    applyProfile();
}

void AM_View_SegmentEnvelope::cloned(AM_ViewControl* made)
{
    AM_ViewControl::cloned(made);
    auto* copy = dynamic_cast<AM_View_SegmentEnvelope*>(made);
    AM_ViewControl* root = viewRoot(getViewMan());
    // The copy may come from an envelope, from a magnifier or from neither; only the first two
    // have a link to rebuild.
    const bool magnified = magnifier != nullptr;
    const bool magnifying = source && source->magnifier == this;
    if (!copy || !root || (!magnified && !magnifying))
        return;
    // The partner's copy made earlier in the same clone: this envelope's
    // magnifier's copy, or (for a magnifier) its envelope's copy.
    forEachViewControl(root,
                       [&](AM_ViewControl* control)
                       {
                           auto* other = dynamic_cast<AM_View_SegmentEnvelope*>(control);
                           if (!other || other == copy ||
                               (other->getStateFlags() & AM_ControlState::kDeleted) != 0 ||
                               !AM_ViewControl::copiedTogether(*copy, *other))
                               return;
                           // Whichever copy of the pair is made second finds the first, so both
                           // orders are handled, and the link is always made from the envelope's
                           // side. The tests for existing links let the first match win.
                           if (magnified && other->getPrototype() == magnifier && !other->source &&
                               !copy->magnifier)
                               copy->linkMagnifier(other);
                           else if (magnifying && other->getPrototype() == source &&
                                    !other->magnifier && !copy->source)
                               other->linkMagnifier(copy);
                       });
}

// ----------------------------------------------------------------- menus

void AM_View_SegmentEnvelope::openShapeMenu(const AM_Point& point, int32_t slot)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    static const char* const kNames[] = {"Saw", "Square", "Triangle"};
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    // Entries count from 1 and the shape is n - 1, so "Triangle" carries 3 and stores 2. The
    // command does not carry the slot: handleMenuCommand applies the choice to pressedSegment.
    for (int32_t n = 1; n <= kShapeCount; ++n)
        viewMan->addMenuItem(0, AM_menuCommand(n, AM_EditMenuCmd_ControlSpecific), kNames[n - 1],
                             this, AM_View_EditMenu::checkable(block().segmentType[slot] == n - 1),
                             0);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

void AM_View_SegmentEnvelope::addMagnifierMenu(AM_ViewMan& viewMan)
{
    const int32_t menu = viewMan.addSubMenu(0, "Magnified View", this, false);
    int32_t visited = 0;
    int32_t found = 0;
    if (AM_ViewControl* root = viewRoot(&viewMan))
        forEachViewControl(root,
                           [&](AM_ViewControl* control)
                           {
                               ++visited;
                               auto* other = dynamic_cast<AM_View_SegmentEnvelope*>(control);
                               if (!other || other == this)
                                   return;
                               ++found;
                               // The control's address travels as plain data. handleMenuCommand
                               // compares it with the controls in the view and does not use it as
                               // a pointer before one matches.
                               viewMan.addMenuItem(menu, AM_EditMenuCmd_Object, other->getName(),
                                                   this,
                                                   AM_View_EditMenu::checkable(other == magnifier),
                                                   reinterpret_cast<uintptr_t>(other));
                           });
    AM_STD::log("Palette_MenuMaker visitied %d controls, found %d Palettes", visited, found);
}

bool AM_View_SegmentEnvelope::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // Called with false so that the base class adds its entries to the menu begun above, which
    // endEditMenu then finishes.
    AM_ViewControl::buildContextMenu(point, false);
    // A control that is magnifying another is not offered a magnifier of its own, which keeps this
    // menu from building chains.
    if (!source)
        addMagnifierMenu(*viewMan);
    return endEditMenu(open);
}

bool AM_View_SegmentEnvelope::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                                int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entry && menuContext == AM_MenuType_ControlMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
    {
        // The upper 16 bits hold the entry number and the lower 16 the kind of command tested
        // above.
        const int32_t n = entry->command >> 16;
        if (n >= 1 && n <= kShapeCount)
        {
            // The block may have changed while the menu was open, so the pressed slot is checked
            // again. The command counts as handled even when the segment is no longer active.
            if (AM_SegmentShape::isActive(block(), pressedSegment))
            {
                // A step of its own: the press that opened the menu has
                // ended, and with it any step it made.
                AM_ViewMan* viewMan = getViewMan();
                // The step is ended below only if none was pending before the recording; a step
                // that was already open belongs to another edit and stays open.
                const bool ownStep = viewMan && viewMan->getPendingUndo() == nullptr;
                recordEditUndo();
                block().segmentType[pressedSegment] = n - 1;
                updateShapeButtons();
                send();
                if (ownStep)
                    viewMan->endUndo();
            }
            return true;
        }
    }
    if (entry && menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_Object && entry->target == this)
    {
        // Only a segment envelope that still lives in the view is linked.
        AM_View_SegmentEnvelope* chosen = nullptr;
        AM_ViewMan* viewMan = getViewMan();
        if (AM_ViewControl* root = viewRoot(viewMan))
            forEachViewControl(root,
                               [&](AM_ViewControl* control)
                               {
                                   if (reinterpret_cast<uintptr_t>(control) == entry->data)
                                       chosen = dynamic_cast<AM_View_SegmentEnvelope*>(control);
                               });
        if (chosen)
        {
            // One step of the skin editor's history: undo gives back this
            // envelope's magnifier and the chosen one to the envelope it
            // served. A deleted control (which the history may free) is
            // kept as none, as the saved skin has it.
            const auto live = [](AM_View_SegmentEnvelope* control)
            {
                return control && (control->getStateFlags() & AM_ControlState::kDeleted) == 0
                           ? control
                           : nullptr;
            };
            AM_View_EditMenu::changeLinks(
                *this, "Magnified View",
                [this, chosen, live]() -> AM_ViewControl_LinkUndo::Restore
                {
                    // Both old links are read before the new one is made. If chosen already served
                    // this envelope, served is this control and the first call is enough;
                    // otherwise the second gives chosen back to the envelope it came from.
                    return [this, chosen, kept = live(magnifier), served = live(chosen->source)]
                    {
                        linkMagnifier(kept);
                        if (served && served != this)
                            served->linkMagnifier(chosen);
                    };
                },
                [this, chosen] { linkMagnifier(chosen); });
            return true;
        }
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}
