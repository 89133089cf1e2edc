// The jack: dragging new cables out of it, move-all drags and its drawing.
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Label.h"
#include "AM_View/Controls/AM_View_Wires.h"
#include "AM_View/Controls/AM_View_WiresParts.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"

#include <cstring>

using namespace AM_Wires;
using namespace AM_WiresParts;

// Carries a cable gesture that starts on a jack. A press records the start and joins the overlay
// list, each drag moves the free end and invalidates the old and new areas, and the release looks
// up the control under the pointer and clears the gesture. The flag moveAll, set at the press,
// picks the mode for the whole gesture: a new cable offered to a socket, or one message that moves
// the cables already plugged. Changes of name, attachment or bounds are passed on to
// AM_View_WireIn, which looks up its jacks again or follows the move.
AM_View_WireOut::AM_View_WireOut(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    char name[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(name, "%s %d", "Wire Out", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 3, kJackColours, 1, kWireGraphics, false);
}

AM_View_WireOut::~AM_View_WireOut()
{
    // A jack can be destroyed in mid-drag, between the overlay entry made by mouseDown and its
    // removal in mouseUp; the entry must not outlive it.
    if (getViewMan())
        getViewMan()->removeFromOverlayList(this);
    forgetWireDrag(getViewMan());
    AM_View_WireIn::forgetJack(this);
}

AM_ViewControl* AM_View_WireOut::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_WireOut(viewMan, rect);
}

void AM_View_WireOut::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                     void* pointer)
{
    switch (message)
    {
        case AM_ViewMsg::kViewInitialized:
        case AM_WireMsg::kCountWires:
        case AM_WireMsg::kFindBoss:
        case AM_WireMsg::kRegister:
        case AM_WireMsg::kMoveAll:
        case AM_WireMsg::kWireMoved:
        case AM_WireMsg::kStyleChanged:
        case AM_WireMsg::kStopWorker:
            return;
        default:
            AM_ViewControl::receiveMessage(sender, message, argument, pointer);
    }
}

void AM_View_WireOut::boundsChanged()
{
    AM_View_WireIn::jackMoved(this);
}

void AM_View_WireOut::setAttached(bool on, bool siblings)
{
    // The base class goes first, so that the search for jacks already sees the new attachment.
    AM_ViewControl::setAttached(on, siblings);
    AM_View_WireIn::findJacksAgain(this);
}

void AM_View_WireOut::setName(const char* newName)
{
    // Compared before the base class replaces the name, since afterwards both would be equal. A
    // null name counts as a change.
    const bool same = newName && std::strcmp(newName, getName()) == 0;
    AM_ViewControl::setName(newName);
    if (!same)
        AM_View_WireIn::findJacksAgain(this);
}

AM_Point AM_View_WireOut::centre() const
{
    return centreOf(bounds);
}

// Renames a jack that has a prototype after the module it now belongs to; a jack without one keeps
// its name.
void AM_View_WireOut::reconnectPorts(uint32_t moduleIndex, bool siblings)
{
    AM_ViewControl::reconnectPorts(moduleIndex, siblings);
    AM_ViewControl* prototypeControl = getPrototype();
    if (!prototypeControl)
        return;
    AM_STD::log("reassigning %s", prototypeControl->getName());
    // One byte longer than the field and zeroed, so the copy stays terminated even when
    // displayName fills all its bytes. Without a module the text stays empty.
    char moduleName[sizeof(AM_ModuleInfo::displayName) + 1] = {};
    AM_View_Interface* provider = getViewMan() ? getViewMan()->getViewInterface() : nullptr;
    if (const AM_ModuleInfo* module =
            provider ? provider->getModuleInfo(static_cast<int32_t>(moduleIndex)) : nullptr)
        std::memcpy(moduleName, module->displayName, sizeof(module->displayName));
    char composed[kNameBytes];
    composeJackName(prototypeControl->getName(), moduleName, composed);
    AM_STD::log("to %s", composed);
    setName(composed);
    for (AM_ViewControl* child = getFirstChildControl(); child; child = child->getNextControl())
        if (auto* label = dynamic_cast<AM_View_Label*>(child))
        {
            // Skips the five characters of "Wire@": "Wire@Env 2" is labelled "Env 2". A name of
            // five characters or fewer gives an empty label.
            label->setText(std::strlen(composed) > 5 ? composed + 5 : "");
            break;
        }
}

void AM_View_WireOut::setWireColour(AM_Colour* colour)
{
    setColour(colour, kJackWire);
}

AM_Colour* AM_View_WireOut::getWireColour() const
{
    return getColour(kJackWire);
}

// Without recompute this invalidates the path as it was last computed, which is how a drag erases
// the old cable.
void AM_View_WireOut::updateDragWire(bool recompute)
{
    if (recompute)
        computeWirePath(path, start, end, pathCount);
    AM_Rect box;
    pathBounds(box, path, pathCount);
    box = grown(box, 8.0f);
    if (getViewMan())
        getViewMan()->invalidateRect(&box);
}

void AM_View_WireOut::invalidateLine()
{
    const AM_Rect box = lineBox(start, end);
    if (getViewMan())
        getViewMan()->invalidateRect(&box);
}

bool AM_View_WireOut::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    start = centre();
    end = point;
    wireDragState().cableDrag = true;
    wireDragState().editor = getViewMan();
    // Bit 2 selects the move-all drag: modifiers 3 sets it, modifiers 1 pulls a new cable.
    if (modifiers & 2u)
    {
        int32_t plugged = 0;
        sendMessage(0, AM_WireMsg::kCountWires, 0, &plugged);
        AM_STD::log("numWires: %d", plugged);
        moveAll = true;
    }
    else
    {
        moveAll = false;
        // Chosen at the press, so the cable is dragged in the same colour that plugNewCable
        // receives at the release.
        colourIndex = nextColourIndex();
        setWireColour(paletteColour(getViewMan(), colourIndex));
        updateDragWire(true);
        invalidate();
    }
    if (getViewMan())
        getViewMan()->addToOverlayList(this, true);
    return true;
}

void AM_View_WireOut::mouseDrag(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    if (!moveAll)
    {
        // The old path is invalidated before the end moves and the new one after it; without the
        // first call the previous cable would stay on screen.
        updateDragWire(false);
        end = point;
        updateDragWire(true);
        return;
    }
    // Move-all shows a straight line, so the line's own box is invalidated on both sides of the
    // change. The path is still kept current because getBounds reports it.
    invalidateLine();
    end = point;
    updateDragWire(true);
    invalidateLine();
}

void AM_View_WireOut::mouseUp(const AM_Point& point, uint32_t modifiers)
{
    (void)modifiers;
    AM_ViewControl* pane = getViewMan() ? getViewMan()->getRootPane() : nullptr;
    AM_ViewControl* under = pane ? pane->getControlInPoint(point, false, nullptr) : nullptr;
    if (moveAll)
    {
        invalidateLine();
        auto* jack = dynamic_cast<AM_View_WireOut*>(under);
        // Released anywhere but on a jack, the message carries a null pointer instead of a jack's
        // name.
        sendMessage(0, AM_WireMsg::kMoveAll, 0,
                    jack ? const_cast<char*>(jack->getName()) : nullptr);
    }
    else
    {
        updateDragWire(true);
        if (auto* socket = dynamic_cast<AM_View_WireIn*>(under))
            socket->plugNewCable(getName(), colourIndex);
    }
    wireDragState().cableDrag = false;
    if (getViewMan())
        getViewMan()->removeFromOverlayList(this);
    moveAll = false;
    // With no path left, getBounds returns the control's own rectangle again and paintOverlay has
    // no cable to paint.
    pathCount = 0;
}

void AM_View_WireOut::draw(AM_Context* context)
{
    drawPlug(*this, context, bounds);
}

void AM_View_WireOut::paintOverlay(AM_Context* context, const AM_Rect& clip)
{
    if (!context)
        return;
    AM_Colour* colour = getWireColour();
    if (colour)
        context->setPaint(colour);
    if (!moveAll && pathCount > 0)
        paintWire(clip, context, path, pathCount, colour);
    else if (moveAll)
        context->drawLine(start, end, 5.0f);
}

void AM_View_WireOut::getBounds(AM_Rect& out) const
{
    if (pathCount > 0)
        pathBounds(out, path, pathCount);
    else
        out = bounds;
}
