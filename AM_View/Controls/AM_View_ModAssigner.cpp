// The modulation assigner: its source, the routings it shows through its
// clients, the drag that routes the source to a control through a matrix
// slot, the removal menu, its skin-editor menu and its script lines.
#include "AM_View/Controls/AM_View_ModAssigner.h"

#include "AM_View/AM_ModMatrix.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_SkinEditSteps.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_Beam.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The position in this table is the slot number: ColourSlot counts in the same order, and the
// constructor passes the length as a plain 5. A new slot needs its entry here, its enumerator and
// the new count together.
const AM_SlotName kColourSlots[] = {"ModAssignerBackground", "Text", "Text Hilite", "ModColour",
                                    "BeamHighlight"};
// Tied in the same way to GraphicSlot and to the plain 3 in the constructor.
const AM_SlotName kGraphicSlots[] = {"Background", "Foreground", "Highlight"};

constexpr uint32_t kSecondaryButton = 2;
constexpr uint32_t kSignatureFactor = 0x79e460e9u;
constexpr uint32_t kDestinationFactor = 0xf7153u;
// The own entries of the skin-editor menu: (value << 16) + 5.
constexpr int32_t kChooseSource = 1;
constexpr int32_t kEditDisplayText = 2;
// Entry flags for the source list. kChecked contains the kCheckable bit (0x60000 = 0x20000 +
// 0x40000), so a ticked entry is still a checkable one.
constexpr uint32_t kCheckable = 0x20000;
constexpr uint32_t kChecked = 0x60000;
// Equals the size of the displayText field that is handed to the text input with it; the two must
// change together.
constexpr uint32_t kDisplayTextBytes = 32;

// The parameters of one matrix module that the assigner reads and writes.
struct MatrixModule
{
    // Borrowed from the module's info, not copied. In a module given to a visit, name and source
    // are set, while the other parameters may be null.
    const char* name = nullptr;
    ParamInfo* source = nullptr;
    ParamInfo* via = nullptr;
    ParamInfo* dest1 = nullptr;
    ParamInfo* dest2 = nullptr;
    ParamInfo* depth1 = nullptr;
    ParamInfo* depth2 = nullptr;
};

// A missing parameter reads as 0, which callers treat as "no source", "no via" or "no
// destination". The cast drops fractions, so this suits selector fields and not depths.
int32_t valueOf(AM_View_Interface& provider, const ParamInfo* parameter)
{
    return parameter ? static_cast<int32_t>(provider.getParameterValue(
                           static_cast<int32_t>(parameter->ParamID), false))
                     : 0;
}

// Null is skipped, so a list of writes may hold fields that a module does not have.
void write(AM_View_Interface& provider, const ParamInfo* parameter, float value)
{
    if (parameter)
        provider.view_setParameter(static_cast<int32_t>(parameter->ParamID), &value);
}

} // namespace

AM_View_ModAssigner::AM_View_ModAssigner(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_FontControl(viewMan, rect)
{
    setFactory(&create);
    char text[AM_GuiObject::kNameBytes];
    // The control's id in the name keeps the default names of several assigners apart.
    AM_STD::sprintv(text, "%s %d", "ModAssigner", static_cast<int32_t>(getId()));
    setName(text);
    setupColoursAndGraphics(0, 0, nullptr, 0, nullptr, 5, kColourSlots, 3, kGraphicSlots, true);
    // A text colour that the setup already found is kept; black is the fallback, and it needs a
    // view manager to look it up.
    if (!getColour(kText) && viewMan)
        setColour(viewMan->findColour("black"), kText);
}

AM_View_ModAssigner::~AM_View_ModAssigner()
{
    // The clients would keep a pointer to an assigner that is gone.
    if (active)
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModulationDisplay,
                    static_cast<uint32_t>(-1), nullptr);
}

AM_ViewControl* AM_View_ModAssigner::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_ModAssigner(viewMan, rect);
}

// Null without a view manager, so callers test the result before use.
AM_View_Interface* AM_View_ModAssigner::provider() const
{
    AM_ViewMan* viewMan = getViewMan();
    return viewMan ? viewMan->getViewInterface() : nullptr;
}

// ------------------------------------------------------------ the source

void AM_View_ModAssigner::setModSource(const char* name)
{
    AM_STD::sprintv(modSource, "%s", name ? name : "");
    // -1 makes the next sourceIndex() search again. Until then no request to show a source matches
    // either, since receiveMessage compares cachedSource with indices from 0 up.
    cachedSource = -1;
}

int32_t AM_View_ModAssigner::sourceIndex()
{
    // The position found holds while the source is the one it was found
    // for: an undo of the skin editor gives an earlier name back without
    // a call of setModSource.
    if (cachedSource > 0 && std::strcmp(cachedFor, modSource) == 0)
        return cachedSource;
    // Set before the search, so that an empty name, a missing provider or a name not in the table
    // all end as 0.
    cachedSource = 0;
    static_assert(sizeof cachedFor == sizeof modSource);
    std::memcpy(cachedFor, modSource, sizeof cachedFor);
    AM_View_Interface* face = provider();
    const AM_String32* names = face ? face->getModSourceNames() : nullptr;
    // The table ends at its first empty string. With the names "-", "A", "B" and modSource "B" the
    // loop stops at i = 2 and the result is 2.
    for (int32_t i = 0; names && modSource[0] && !names[i].empty(); ++i)
    {
        if (std::strcmp(names[i].c_str(), modSource) == 0)
        {
            cachedSource = i;
            break;
        }
    }
    return cachedSource;
}

// Visits in the order of the provider's module numbers. The signature and the choice of a slot
// both depend on that order, so it must be the same from call to call.
template <typename Visit>
void AM_View_ModAssigner::forEachMatrixModule(Visit visit)
{
    AM_View_Interface* face = provider();
    if (!face)
        return;
    const int32_t count = face->getNumModules();
    for (int32_t m = 0; m < count; ++m)
    {
        const AM_ModuleInfo* info = face->getModuleInfo(m);
        // Just the first two letters count: "MM", "MM1" and "MM12" all pass, and the test for a
        // "Source" parameter below drops those that are no matrix module.
        if (!info || std::strncmp(info->shortName, "MM", 2) != 0)
            continue;
        MatrixModule module;
        module.name = info->shortName;
        module.source = face->findParameter(module.name, "Source");
        if (!module.source)
            continue;
        module.via = face->findParameter(module.name, "Via");
        module.dest1 = face->findParameter(module.name, "Dest1");
        module.dest2 = face->findParameter(module.name, "Dest2");
        module.depth1 = face->findParameter(module.name, "Depth1");
        module.depth2 = face->findParameter(module.name, "Depth2");
        if (!visit(*face, module))
            return;
    }
}

void AM_View_ModAssigner::refresh()
{
    // Emptied before any message goes out, so that addClient fills the list from position 0 with
    // the clients of this round.
    clientCount = 0;
    clients.fill(nullptr);
    sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModulationDisplay, static_cast<uint32_t>(-1),
                nullptr);
    // The -1 message above does not undo this, because receiveMessage ignores display messages the
    // assigner sent itself.
    active = 1;
    const int32_t source = sourceIndex();
    forEachMatrixModule(
        [&](AM_View_Interface& face, const MatrixModule& module)
        {
            const int32_t dest1 = valueOf(face, module.dest1);
            const int32_t dest2 = valueOf(face, module.dest2);
            // Cheap tests first: a module with no destination set is passed over without reading
            // its source. With Source equal to the source, Dest1 = 120 and Dest2 = 0, one message
            // goes out, carrying 120 and Depth1.
            if ((dest1 < 1 && dest2 < 1) || valueOf(face, module.source) != source)
                return true;
            const std::pair<int32_t, ParamInfo*> shown[] = {{dest1, module.depth1},
                                                            {dest2, module.depth2}};
            for (const auto& [destination, depth] : shown)
            {
                // A destination without a depth must not be sent: an assigner reads a null pointer
                // with an index from 0 up as a request to show the source of that index.
                if (destination < 1 || !depth)
                    continue;
                AM_STD::log("sending %s to %s", modSource, depth->longName);
                sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModulationDisplay,
                            static_cast<uint32_t>(destination), depth);
            }
            return true;
        });
}

// Uses the same test for a routing as refresh(), so what changes the spots changes the hash.
// Depths are left out; the clients follow those themselves when timer() polls them.
int32_t AM_View_ModAssigner::routingSignature()
{
    // Unsigned, because the products below are meant to wrap and a signed overflow would be
    // undefined.
    uint32_t h = 0;
    const int32_t source = sourceIndex();
    forEachMatrixModule(
        [&](AM_View_Interface& face, const MatrixModule& module)
        {
            const auto dest1 = static_cast<uint32_t>(valueOf(face, module.dest1));
            const auto dest2 = static_cast<uint32_t>(valueOf(face, module.dest2));
            // Multiplying the earlier hash makes the order of modules count, and the factor on
            // dest1 keeps the two fields apart: a single module with destinations 5 and 7 gives 5
            // * 1012051 + 7 = 5060262, with 7 and 5 it gives 7084362.
            if ((static_cast<int32_t>(dest1) > 0 || static_cast<int32_t>(dest2) > 0) &&
                valueOf(face, module.source) == source)
                h = h * kSignatureFactor + dest1 * kDestinationFactor + dest2;
            return true;
        });
    return static_cast<int32_t>(h);
}

// One walk with two aims. A module that already carries the source, has no via and has an empty
// destination wins at once; failing that, the first unused module is taken over. If MM1 is unused
// and MM2 has the source with Dest1 = 120 and Dest2 = 0, the result is Dest2 of MM2, although MM1
// came first.
ParamInfo* AM_View_ModAssigner::chooseMatrixSlot(std::vector<SlotWrite>& writes)
{
    writes.clear();
    const int32_t source = sourceIndex();
    MatrixModule candidate;
    ParamInfo* found = nullptr;
    forEachMatrixModule(
        [&](AM_View_Interface& face, const MatrixModule& module)
        {
            if (!module.via)
                return true;
            const int32_t dest1 = valueOf(face, module.dest1);
            const int32_t dest2 = valueOf(face, module.dest2);
            // A module without a Dest2 counts as free when its Dest1 is empty.
            const bool free = dest1 < 1 && (!module.dest2 || dest2 < 1);
            const int32_t current = valueOf(face, module.source);
            // Either sign is enough: no source chosen, or nothing routed. Fields left over in such
            // a module are cleared by the writes at the end. The walk goes on, as a later module
            // may already have the source.
            if (current == 0 || free)
            {
                if (!candidate.name)
                    candidate = module;
            }
            else if (!candidate.name)
            {
                AM_STD::log("not free");
            }
            // Via belongs to the whole module, so a second destination placed beside one with a
            // via would share it; such a module is not joined.
            if (current != source || valueOf(face, module.via) != 0)
                return true;
            if (module.dest1 && dest1 < 1)
            {
                // The depth may still hold the amount of an earlier routing; 0 lets the new one
                // start without modulation.
                writes.push_back({module.depth1, 0});
                found = module.dest1;
                return false;
            }
            if (module.dest2 && dest2 < 1)
            {
                writes.push_back({module.depth2, 0});
                found = module.dest2;
                return false;
            }
            return true;
        });
    // With neither a shared nor an unused module, the result is null and writes is empty.
    if (found || !candidate.name)
        return found;
    // The order matters, as the list is written from front to back: via, destinations and depths
    // are cleared before the source goes in, so the module does not route the new source to its
    // old destinations in between.
    writes = {{candidate.via, 0},    {candidate.dest1, -1},
              {candidate.dest2, -1}, {candidate.depth1, 0},
              {candidate.depth2, 0}, {candidate.source, static_cast<float>(source)}};
    return candidate.dest1;
}

// Applies the writes directly, with no undo records, and leaves it to the caller to put a
// destination into the returned field. routeTo() walks the same list itself in order to record
// each change.
ParamInfo* AM_View_ModAssigner::findMatrixSlot()
{
    std::vector<SlotWrite> writes;
    ParamInfo* slot = chooseMatrixSlot(writes);
    if (AM_View_Interface* face = provider())
        for (const SlotWrite& w : writes)
            write(*face, w.parameter, w.value);
    return slot;
}

void AM_View_ModAssigner::addClient(AM_View_ModClient* client)
{
    // Clients beyond kMaxClients are dropped without a word: they get no polling from timer().
    if (client && clientCount < static_cast<int32_t>(kMaxClients))
        clients[static_cast<size_t>(clientCount++)] = client;
}

// Searches by slot name, case counting; null for a null or unknown name, and also for a slot that
// has no colour.
AM_Colour* AM_View_ModAssigner::getAssignerColour(const char* slotName)
{
    for (int32_t i = 0; slotName && i < getColourCount(); ++i)
        if (std::strcmp(getColourSlotName(i), slotName) == 0)
            return getColour(i);
    return nullptr;
}

// -------------------------------------------------------------- messages

void AM_View_ModAssigner::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                         void* pointer)
{
    // The sender test is needed because refresh() sends this same message; without it an assigner
    // would switch itself off while showing its routings.
    if (message == AM_ViewMsg::kModulationDisplay && sender != this)
    {
        const auto index = static_cast<int32_t>(argument);
        // Both forms mean that another assigner speaks: -1 tells the spots to go, and a pointer is
        // the depth of one of its routings. A spot on show now belongs to the other one, so this
        // one just goes inactive and sends nothing.
        if (index < 0 || pointer)
        {
            if (active)
            {
                active = 0;
                invalidate();
            }
        }
        else if (index == cachedSource)
        {
            // Here the pointer is null and the index is this assigner's source: a request to show
            // it.
            refresh();
            invalidate();
        }
    }
    else if (message == AM_ViewMsg::kTextInputDone)
    {
        // The text entered is one step of the skin editor's history.
        if (displayTextInput && pointer == displayText)
        {
            // Cleared first, so that one input gives one step even if its end is reported again.
            displayTextInput = 0;
            AM_SkinEditSteps::keepTextEntered(*this, "Display Text", displayText,
                                              displayTextBefore);
        }
        invalidate();
    }
    else if (message == AM_ViewMsg::kRootPressed && active)
    {
        // Stops the polling in timer(). It has to be done here, since the message sent next is
        // ignored when it comes from the assigner itself.
        active = 0;
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kModulationDisplay,
                    static_cast<uint32_t>(-1), nullptr);
        invalidate();
    }
    else if (message == AM_ViewMsg::kGoingAway)
    {
        // A client that goes is no longer polled.
        for (int32_t i = 0; i < clientCount; ++i)
            if (clients[static_cast<size_t>(i)] == sender)
                clients[static_cast<size_t>(i)] = nullptr;
    }
    // The base class gets every message, also those handled above.
    AM_FontControl::receiveMessage(sender, message, argument, pointer);
}

void AM_View_ModAssigner::timer()
{
    if (!active)
        return;
    // The signature is stored here and not in refresh(), so after a drop has changed the routings
    // the next tick refreshes once more.
    const int32_t now = routingSignature();
    if (now != signature)
    {
        signature = now;
        refresh();
    }
    // Runs after a possible refresh, so the list is the current one. Clients that went leave a
    // null in their place and clientCount stays as it was, hence the test of each pointer.
    for (int32_t i = 0; i < clientCount; ++i)
        if (AM_View_ModClient* client = clients[static_cast<size_t>(i)])
            client->checkMC_ModValueUpdate();
}

// ---------------------------------------------------------------- the drag

bool AM_View_ModAssigner::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    mousePoint = point;
    if ((modifiers & kSecondaryButton) != 0)
    {
        // Makes this assigner the active one, so the routings offered for removal are also marked
        // on their controls.
        refresh();
        openRemovalMenu(point, modifiers);
        return false;
    }
    AM_ViewMan* viewMan = getViewMan();
    // The beam starts at the field's centre, not at the press: x = 100 and w = 40 give 120.
    beamOrigin = {bounds.x + bounds.w / 2, bounds.y + bounds.h / 2};
    if (viewMan)
        viewMan->addToOverlayList(this, true);
    updateDragArea(true);
    if (viewMan)
        viewMan->invalidateRect(&dragArea);
    dropTarget = nullptr;
    acceptsKind0 = acceptsKind1 = 0;
    // Shows the existing routings for the length of the drag.
    refresh();
    // The press ends the hover look; mouseLeave then finds nothing to repaint.
    hover = 0;
    return true;
}

void AM_View_ModAssigner::mouseDrag(const AM_Point& point, uint32_t)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    hideOverlays(true);
    // Must come before mousePoint and dropTarget change: the area is begun anew from the old beam
    // and the old target's frame. The call with false further down adds the new ones, so a single
    // invalidation wipes the old picture and draws the new.
    updateDragArea(true);
    mousePoint = point;
    // Decided afresh at each move, so leaving a control also withdraws it as target.
    dropTarget = nullptr;
    acceptsKind0 = acceptsKind1 = 0;
    AM_ViewControl* root = viewMan->getRootPane();
    AM_ViewControl* under = root ? root->getControlInPoint(point, false, nullptr) : nullptr;
    if (under && under != this)
    {
        // An unknown source reads as index 0, "none": dropped on a selector
        // it would clear the source the selector has.
        if (sourceIndex() > 0 && under->canAcceptModSource(0, modSource, &cachedSource))
        {
            acceptsKind0 = 1;
            dropTarget = under;
        }
        // Asked even if kind 0 was accepted; both flags can be set, and mouseUp then prefers kind
        // 0. An unknown source is allowed through here, as routeTo() turns it away.
        if (under->canAcceptModSource1(1, modSource, &cachedSource))
        {
            acceptsKind1 = 1;
            dropTarget = under;
        }
    }
    updateDragArea(false);
    viewMan->invalidateRect(&dragArea);
}

void AM_View_ModAssigner::mouseUp(const AM_Point&, uint32_t)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = provider();
    if (!viewMan || !face)
        return;
    hideOverlays(false);
    // Uses the last dragged position, since the point of the release is ignored. It has to run
    // while dropTarget is still set, or the target's frame would not be in the repainted area.
    updateDragArea(true);
    viewMan->addToOverlayList(this, false);
    viewMan->invalidateRect(&dragArea);
    if (dropTarget && acceptsKind0)
    {
        dropTarget->assignModSource(0, modSource, &cachedSource);
    }
    else if (dropTarget && acceptsKind1)
    {
        // For this kind the target names the parameter to modulate and the routing is made here;
        // for kind 0 the target does the whole assignment itself.
        ParamInfo* p = dropTarget->assignModSourceKind1(1, modSource, &cachedSource);
        if (p && (p->flags & AM_ParamFlag::kLearnable) != 0)
            routeTo(*p);
    }
    acceptsKind0 = acceptsKind1 = 0;
    // The pointer is kept no longer than the drag, as the control may go afterwards.
    dropTarget = nullptr;
    // Puts a spot on the new destination at once instead of at the next tick of the timer.
    refresh();
}

void AM_View_ModAssigner::routeTo(const ParamInfo& destination)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = provider();
    const AM_ModuleInfo* module = face ? face->getModuleInfo(destination.moduleIndex) : nullptr;
    AM_STD::log("setting up Matrix for %s on %s:%s", modSource, module ? module->shortName : "",
                destination.longName);
    if (sourceIndex() < 1)
    {
        // A source the provider does not know routes nothing.
        AM_STD::log("no modulation source called '%s'", modSource);
        return;
    }
    std::vector<SlotWrite> writes;
    ParamInfo* slot = chooseMatrixSlot(writes);
    if (!slot)
    {
        AM_STD::log("MatrixTarget is nullptr :-(");
        return;
    }
    // One step: the slot's other fields, readied for the source, are
    // records inside the destination's, so that undo gives the slot back as
    // it was. The destination's own intermediate value is not kept: redo
    // would put it over the destination.
    viewMan->beginUndo(
        new AM_ViewControl_ParameterUndo(viewMan, "Change Modulation Dest", slot, this));
    for (const SlotWrite& w : writes)
    {
        // The slot has its own record and gets its final value below, so the -1 listed for a newly
        // taken module is left out here.
        if (!w.parameter || w.parameter == slot)
            continue;
        // The record is made before the write, while the parameter still has its old value.
        viewMan->beginUndo(
            new AM_ViewControl_ParameterUndo(viewMan, "Change Parameter", w.parameter, this));
        write(*face, w.parameter, w.value);
    }
    // A destination field holds the ParamID of its target: for ParamID 120 it becomes 120, the
    // same number refresh() later sends out to find the control.
    write(*face, slot, static_cast<float>(destination.ParamID));
    if (showMatrix)
        notifyControlsOf(slot);
}

void AM_View_ModAssigner::notifyControlsOf(const ParamInfo* parameter)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !parameter)
        return;
    forEachViewControl(viewMan->getRootPane(),
                       [parameter](AM_ViewControl* control)
                       {
                           // Tested port by port, so a control with two ports on the parameter
                           // notifies its parent twice.
                           for (int32_t i = 0; i < control->getPortCount(); ++i)
                               if (control->getPort(i)->parameter == parameter)
                                   control->notifyParent(control);
                       });
}

void AM_View_ModAssigner::openRemovalMenu(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_View_Interface* face = provider();
    if (!viewMan || !face)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    AM_Menu::Menu menu;
    AM_Menu::Menu removal("remove modulation");
    const std::vector<AM_ModMatrix::Row> rows =
        AM_ModMatrix::findRowsWithSource(face->getModulationSources(), sourceIndex());
    for (const AM_ModMatrix::Row& row : rows)
    {
        // Rows count from 0 inside and from 1 on screen: row 2 of module "MM" aimed at "Cutoff" of
        // "VCF" reads "VCF Cutoff (MM:3)". A missing module or destination leaves its part empty.
        const std::string label =
            std::string(row.destinationModule ? row.destinationModule->shortName : "") + " " +
            (row.destination ? row.destination->longName : "") + " (" + row.moduleName + ":" +
            std::to_string(row.row + 1) + ")";
        // Block and row number are captured by value, because the action runs when the entry is
        // chosen, not during this loop.
        const AM_ModMatrix::Block block{row.provider, row.moduleName, row.rowCount, true};
        const uint32_t number = row.row;
        removal.addActionCopy(label,
                              [this, block, number]
                              {
                                  // The row is cleared before the controls are told, so that they
                                  // find the new state.
                                  AM_ModMatrix::clearRow(block, number);
                                  if (showMatrix)
                                      notifyControlsOf(AM_ModMatrix::getRowFieldParameter(
                                          block, AM_ModMatrix::kDest, number));
                              });
    }
    // Without routings the submenu is left out altogether.
    if (removal.getCount() > 0)
        menu.addSubMenu(std::move(removal));
    viewMan->showMenuModel(menu, static_cast<int32_t>(modifiers));
}

// The overlay panes hide during a drag, so that they do not cover the
// controls the beam reaches, and come back after it.
void AM_View_ModAssigner::hideOverlays(bool hide)
{
    AM_View_OverlayState::hideOverlays(overlayPanes, hide, getViewMan());
}

void AM_View_ModAssigner::updateDragArea(bool reset)
{
    // Works from the fields as they stand, so mousePoint, beamOrigin and dropTarget must be set
    // before the call.
    AM_View_Beam::updateArea(dragArea, mousePoint, beamOrigin, bounds, dropTarget, reset);
}

void AM_View_ModAssigner::getBounds(AM_Rect& out) const
{
    // Gives the area of the drag and not the field's own rectangle, since the beam reaches far
    // outside it.
    out = dragArea;
}

// -------------------------------------------------------------- the hover

bool AM_View_ModAssigner::mouseEnter(const AM_Point&, const AM_Point&)
{
    hover = 1;
    invalidate();
    return true;
}

void AM_View_ModAssigner::mouseLeave(const AM_Point&, const AM_Point&)
{
    if (!hover)
        return;
    hover = 0;
    invalidate();
}

// --------------------------------------------------------- skin editor

bool AM_View_ModAssigner::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // Passed false because the entries below are still to come; endEditMenu gets the caller's
    // value once the list is complete.
    AM_FontControl::buildContextMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    viewMan->addMenuItem(0, AM_menuCommand(kEditDisplayText, AM_EditMenuCmd_ControlSpecific),
                         "Display Text", this, 0, 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    AM_View_Interface* face = provider();
    const AM_String32* names = face ? face->getModSourceNames() : nullptr;
    // All these entries share one command; handleMenuCommand tells them apart by their text.
    for (int32_t i = 0; names && !names[i].empty(); ++i)
        viewMan->addMenuItem(
            0, AM_menuCommand(kChooseSource, AM_EditMenuCmd_ControlSpecific), names[i].c_str(),
            this, std::strcmp(names[i].c_str(), modSource) == 0 ? kChecked : kCheckable, 0);
    return endEditMenu(open);
}

bool AM_View_ModAssigner::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                            int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entry && menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific)
    {
        // The low half of the command is the kind, the high half the value: 0x20005 gives kind 5
        // and value 2, the display text.
        const int32_t value = entry->command >> 16;
        if (value == kChooseSource)
        {
            // The assignment runs inside changeSavedField and goes through setModSource, so the
            // cached index is dropped along with the old name.
            AM_View_EditMenu::changeSavedField(*this, "ModSource", modSource,
                                               [this, entry] { setModSource(entry->text); });
            invalidate();
            return true;
        }
        if (value == kEditDisplayText)
        {
            if (AM_ViewMan* viewMan = getViewMan())
            {
                static_assert(sizeof displayTextBefore == sizeof displayText);
                // Copied before the input opens; receiveMessage hands this copy over as the
                // earlier text when the input ends.
                std::memcpy(displayTextBefore, displayText, sizeof displayText);
                displayTextInput = 1;
                viewMan->beginTextInput(this, kDisplayTextBytes, displayText, displayText, false);
            }
            return true;
        }
    }
    return AM_FontControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// ---------------------------------------------------------- script lines

int32_t AM_View_ModAssigner::getPropertyDescriptors(AM_View_Property* d)
{
    // Spelled out: the colour slots' names would hide the kinds' names.
    const int32_t n = AM_FontControl::getPropertyDescriptors(d);
    // The base class fills the first n entries and these three follow, so the caller's array needs
    // room for n + 3. The entries point at the fields themselves. A further property needs
    // kPropertyCount raised too.
    d[n] = {AM_PropertyType::kText, "Display Text", nullptr, displayText, 0, 32, 32, 1,
            sizeof displayText};
    d[n + 1] = {AM_PropertyType::kInteger, "mouseOverAlign", nullptr, &mouseOverAlign, 0, 2, 1, 1};
    d[n + 2] = {AM_PropertyType::kYesNo, "showMatrix", nullptr, &showMatrix, 0, 1, 1, 1};
    return n + kPropertyCount;
}

void AM_View_ModAssigner::outputControl(std::string* out)
{
    // ModSource is not among the property descriptors, so its line is written here by hand and
    // read back by setProperty. An empty source writes no line.
    AM_FontControl::outputControl(out);
    if (out && modSource[0])
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='ModSource' id='0' value='%s'",
                              AM_STD::quotableText(getName()).c_str(),
                              AM_STD::quotableText(modSource).c_str());
}

void AM_View_ModAssigner::cloned(AM_ViewControl* copy)
{
    AM_FontControl::cloned(copy);
    // For a copy of another type the cast gives null and no source is passed on.
    if (auto* assigner = dynamic_cast<AM_View_ModAssigner*>(copy))
        assigner->setModSource(modSource);
}

void AM_View_ModAssigner::setProperty(const char* name, int32_t id, const char* value)
{
    if (name && std::strcmp(name, "ModSource") == 0)
    {
        // The id is not looked at, and a null value empties the source.
        setModSource(value);
        return;
    }
    AM_FontControl::setProperty(name, id, value);
}
