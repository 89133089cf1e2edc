// The control base's painting: the tree walk over a dirty rectangle, the
// skin editor's frames and handles, the key-focus frame, the lock state and
// the MIDI-learn frame.
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "ObjectLibrary/AM_PreferencesView.h"
#include "ObjectLibrary/MidiAssignMap.h"

#include <mutex>

namespace
{

// The skin editor's frame colours (0xRRGGBBAA) by the selection bits: none,
// selected, group member, both.
using FrameColours = uint32_t[4];
constexpr FrameColours kOrdinaryFrames = {0x8080ff40, 0xff0000ff, 0x8080ffa0, 0xff0000a0};
constexpr FrameColours kSurfaceFrames = {0x80ffff40, 0x00ffffff, 0x8080ffa0, 0x00ffffa0};
constexpr FrameColours kPrimitiveFrames = {0x80ff8040, 0x00ff00ff, 0x80ff80a0, 0x00ff00a0};
constexpr uint32_t kFocusFrame = 0xff800080;
constexpr uint32_t kLockedText = 0xff8800ff;
constexpr float kLabelFontSize = 10.0f;
constexpr float kHandle = 5.0f;
// Position locked, no lock entry, not resizable: no handles.
constexpr uint32_t kNoHandles =
    AM_ControlState::kLocked | AM_ControlState::kNoLockEntry | AM_ControlState::kNotResizable;

// Whether the map holds an assignment of the parameter that is not a mere
// selection of the learn overlay.
bool isAssigned(MidiAssignMap& map, uint32_t parameter)
{
    // The guard holds the lock for the whole walk and lets it go on either return, so the array
    // and its count are read as one state.
    std::lock_guard<AM_STD::SharedMutex> guard(map.getLock());
    const MidiAssign* assigns = map.getAssigns();
    for (uint32_t i = 0; i < map.getNumberOfMIDIassigns(); ++i)
        if (assigns[i].paramID == static_cast<int32_t>(parameter) &&
            assigns[i].mode != MidiAssignMode::kSelected &&
            assigns[i].mode != MidiAssignMode::kFineSelected)
            return true;
    return false;
}

} // namespace

// Paints in a fixed order: the control itself, its decorations, its children, then what goes over
// the children. Later siblings are painted after earlier ones and so lie on top of them. Both
// flags go down the tree unchanged; with decorations off, neither frames nor lock states appear.
void AM_ViewControl::paintTree(AM_Context* context, const AM_Rect& dirty, bool drawControls,
                               bool decorations, bool siblings)
{
    // Each sibling paints through its own paintTree, so that a type can do
    // its work before it is painted (layout containers lay themselves out).
    if (siblings)
    {
        // The calls must pass false for siblings: with true, the first of them, on this control
        // itself, would come straight back to this loop without end.
        for (AM_ViewControl* control = this; control; control = control->getNextControl())
            control->paintTree(context, dirty, drawControls, decorations, false);
        return;
    }
    // A hidden control hides its whole subtree, since the children are reached from here; its
    // siblings go on in the caller's loop.
    if (!isVisible(true))
        return;
    context->setFont(nullptr);
    AM_ViewControl* first = getFirstChildControl();
    if (bounds.meets(dirty))
    {
        context->setFont(nullptr);
        if (drawControls)
            draw(context);
        if (decorations)
            drawDecorations(context);
        if (first)
            first->paintTree(context, dirty, drawControls, decorations, true);
        // The children may have left a font of their own set.
        context->setFont(nullptr);
        if (decorations)
            drawAfterChildren(context);
    }
    else if (first && ((state & AM_ControlState::kEditMode) != 0 || !isContainer()))
    {
        // Children may stick out of a plain control, never out of a
        // container.
        first->paintTree(context, dirty, drawControls, decorations, true);
    }
}

// Draws the subtree with no test of visibility or of a dirty rectangle and with no decorations. It
// calls draw directly, so work that a type does in its paintTree does not happen on this path.
void AM_ViewControl::drawTreeSimple(AM_Context* context, bool siblings)
{
    // With siblings false the step yields null and the loop ends after this control; its children
    // are still drawn with all their siblings.
    for (AM_ViewControl* control = this; control;
         control = siblings ? control->getNextControl() : nullptr)
    {
        control->draw(context);
        if (AM_ViewControl* first = control->getFirstChildControl())
            first->drawTreeSimple(context, true);
    }
}

// Outside edit mode this draws at most the frame of the control that has the keys; in edit mode it
// draws the skin editor's frame, with handles and name where they apply. It runs before the
// children are painted, so they may cover it.
void AM_ViewControl::drawDecorations(AM_Context* context)
{
    if ((state & AM_ControlState::kEditMode) == 0)
    {
        if (owner && owner->isKeyControlEnabled() && owner->getCurrentControl() == this &&
            acceptsKeyControl())
        {
            context->setColour(kFocusFrame);
            // The null colours leave the colour set just above in force, because drawEditFrame
            // changes the paint only for a colour it is given.
            drawEditFrame(context, false, nullptr, nullptr);
            focusFrameShown = 1;
        }
        return;
    }
    const bool surfaceKind = hasKind(AM_ViewKind::kSurface | AM_ViewKind::kFilter);
    const bool primitiveKind = hasKind(AM_ViewKind::kPrimitive);
    // A control of both kinds gets the primitive colours.
    const uint32_t* frames =
        primitiveKind ? kPrimitiveFrames : (surfaceKind ? kSurfaceFrames : kOrdinaryFrames);
    const bool selected = (state & AM_ControlState::kSelected) != 0;
    const bool group = (state & AM_ControlState::kGroupMember) != 0;
    // Selection counts 1 and group membership 2: a selected group member has index 3, which for an
    // ordinary control is 0xff0000a0.
    context->setColour(frames[(selected ? 1 : 0) + (group ? 2 : 0)]);
    // The inset of half a unit keeps a line of width 1 inside the bounds: with x = 10 and w = 100
    // the frame runs from 10.5 to 109.5, and the line centred on it covers 10 to 110.
    const AM_Rect frame{bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1, bounds.h - 1};
    context->frameRect(frame, 1.0f);
    // Any one of the three state bits is enough to take the handles away, and a group member gets
    // none even when it is selected.
    if (selected && !group && (state & kNoHandles) == 0 && owner && owner->isLiveScale())
    {
        const float x = bounds.x;
        const float y = bounds.y;
        // The 2 is about half a handle. With x = 0 and w = 100 the middle handle covers 48 to 53
        // and the right one 95 to 100, so the outer handles stay within the bounds.
        const float midX = x + bounds.w / 2 - 2;
        const float midY = y + bounds.h / 2 - 2;
        const float right = x + bounds.w - kHandle;
        const float bottom = y + bounds.h - kHandle;
        const AM_Point corners[8] = {{x, y},        {midX, y},   {right, y},     {x, midY},
                                     {right, midY}, {x, bottom}, {midX, bottom}, {right, bottom}};
        for (const AM_Point& corner : corners)
            context->fillRect({corner.x, corner.y, kHandle, kHandle});
    }
    if (surfaceKind || primitiveKind)
    {
        context->setFontSize(kLabelFontSize);
        context->drawText(getName(), frame, 1, 0);
    }
}

void AM_ViewControl::drawAfterChildren(AM_Context* context)
{
    if (visible)
        paintLockState(context, bounds);
}

// The fill comes first so that the outline lies over its edge. A null colour means "keep the
// current paint", so a caller that passes null has to set a colour beforehand.
void AM_ViewControl::drawEditFrame(AM_Context* context, bool fill, AM_Colour* outline,
                                   AM_Colour* fillColour)
{
    // Inset by half the line width of 2, so that the line ends at the bounds and does not spill
    // over them.
    const AM_Rect frame{bounds.x + 1, bounds.y + 1, bounds.w - 2, bounds.h - 2};
    if (isRound())
    {
        const AM_Point centre{frame.x + frame.w / 2, frame.y + frame.h / 2};
        // The shorter side decides, and 1 is taken off for half the line: bounds of 30 by 20 give
        // a frame of 28 by 18 and a radius of 8, and the line reaches out to 9.
        const float radius = (frame.w < frame.h ? frame.w : frame.h) / 2 - 1;
        if (fill)
        {
            if (fillColour)
                context->setPaint(fillColour);
            context->drawArc(centre, 0.0f, radius, 0.0f, 360.0f);
        }
        if (outline)
            context->setPaint(outline);
        context->drawCircle(centre, radius, 2.0f);
        return;
    }
    if (fill)
    {
        if (fillColour)
            context->setPaint(fillColour);
        context->fillRect(frame);
    }
    if (outline)
        context->setPaint(outline);
    context->frameRect(frame, 2.0f);
}

void AM_ViewControl::paintLockState(AM_Context* context, const AM_Rect& rect)
{
    if (isContainer())
        return;
    bool locked = false;
    // One locked parameter among the ports is enough; ports without a parameter do not count.
    for (const Port& port : ports)
        locked = locked || (port.parameter && (port.parameter->flags & AM_ParamFlag::kLocked) != 0);
    if (!locked)
        return;
    if (AM_Graphic* lock = owner ? owner->findGraphic("Lock") : nullptr)
    {
        // The graphic is taken into use when it differs from the one noted last, not at each
        // paint.
        if (lockGraphicUsed != lock)
        {
            lock->use(this);
            lockGraphicUsed = lock;
        }
        // Fitted into the rectangle keeping its proportions, centred and on
        // the rectangle's bottom edge.
        float w = lock->getWidth();
        float h = lock->getHeight();
        // Height first, then width; the second step can only shrink further, so both fit in the
        // end. A graphic of 100 by 20 in a rectangle of 30 by 10 becomes 50 by 10, then 30 by 6. A
        // smaller graphic is not enlarged.
        if (h > rect.h && h > 0.0f)
        {
            w *= rect.h / h;
            h = rect.h;
        }
        if (w > rect.w && w > 0.0f)
        {
            h *= rect.w / w;
            w = rect.w;
        }
        lock->paintSimple(context, {rect.x + (rect.w - w) / 2, rect.y + rect.h - h, w, h}, 1.0f);
        return;
    }
    context->setColour(kLockedText);
    context->setFontSize(kLabelFontSize);
    context->drawText("locked", bounds, 1, 1);
}

// Sums up all learnable parameters of the control in one frame: a single assigned one fills it,
// and a single selected one changes the colour of its outline.
void AM_ViewControl::paintMidiLearnState(AM_Context* context)
{
    std::vector<ParamInfo*> learnable;
    collectLearnablePorts(learnable);
    if (learnable.empty() || !owner)
        return;
    AM_PreferencesView* preferences = owner->getPreferencesView();
    bool assigned = false;
    bool selected = false;
    for (const ParamInfo* parameter : learnable)
    {
        // Once one assignment is found, the map is not locked and searched again for the remaining
        // parameters. Without a preferences view nothing counts as assigned.
        assigned = assigned ||
                   (preferences && isAssigned(preferences->getMidiAssignMap(), parameter->ParamID));
        selected =
            selected || owner->isInMidiLearnSelection(static_cast<int32_t>(parameter->ParamID));
    }
    drawEditFrame(context, assigned, owner->findColour(selected ? "CC select" : "CC unset"),
                  owner->findColour("CC set"));
}

// Paints from back to front: graphic, fill, border. Each part is left out when its pointer is
// null, and an opaque fill covers the graphic.
void AM_ViewControl::paintPlate(AM_Context* context, AM_Graphic* graphic, AM_Colour* fill,
                                AM_Colour* border, float lineWidth)
{
    if (!context)
        return;
    if (graphic)
        graphic->paintSimple(context, bounds, 1.0f);
    if (fill)
    {
        context->setPaint(fill);
        context->fillRect(bounds);
    }
    if (border)
    {
        context->setPaint(border);
        context->frameRect({bounds.x + 0.5f, bounds.y + 0.5f, bounds.w - 1.0f, bounds.h - 1.0f},
                           lineWidth);
    }
}
