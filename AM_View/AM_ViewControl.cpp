// The control base: construction and destruction, slots, the tree and its
// layers, state and selection, the chains and preference registration.
#include "AM_View/AM_ViewControl.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_EntryGuard.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstdio>
#include <cstring>

namespace
{

// The shared buffer of the "default%s" names (one user-interface thread).
char g_defaultName[64];

} // namespace

// The object's number makes the default name distinct: number 12 gives "Control 12". It stands
// until another name is set.
AM_ViewControl::AM_ViewControl(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_GuiObject(viewMan), bounds(rect), owner(viewMan)
{
    addKind(AM_ViewKind::kControl);
    char text[AM_GuiObject::kNameBytes];
    AM_STD::sprintv(text, "%s %d", "Control", static_cast<int32_t>(getNumber()));
    setName(text);
    endTypedEntry();
}

AM_ViewControl::~AM_ViewControl()
{
    forgetRename(this);
    AM_View_Interface* provider = owner ? owner->getViewInterface() : nullptr;
    // Connected ports are reported to the interface while their records still exist, since it is
    // given the port's address and ports.clear() below ends it. The parameter pointer is dropped
    // even when there is no interface.
    for (Port& port : ports)
    {
        if (port.parameter && provider)
            provider->connect(&port, -1, false);
        port.parameter = nullptr;
    }
    const bool deleted = (state & AM_ControlState::kDeleted) != 0;
    // Edit mode, selection and the other state bits go, and only the deleted bit stays for the
    // rest of the destruction.
    state &= AM_ControlState::kDeleted;
    if (deleted && hasKind(AM_ViewKind::kTimer))
        AM_STD::log("%s ViewMan->updateTimerChain();", getName());
    if (deleted && hasKind(AM_ViewKind::kDisplay))
        AM_STD::log("%s ViewMan->updateDisplayChain();", getName());
    clearKind(AM_ViewKind::kTimer | AM_ViewKind::kDisplay);
    leaveViewMan();
    // Clones and listeners of this control forget it, however it goes.
    if (host)
        sendMessage(0, AM_ViewMsg::kGoingAway, 0, nullptr);
    graphics.clear();
    colours.clear();
    ports.clear();
    listenerLinks.clear();
}

// The view manager's chains, selection and records let this control out.
void AM_ViewControl::leaveViewMan()
{
    if (!owner)
        return;
    // The selection is a single linked list that starts at the view manager and runs through
    // nextSelected. Taking B out of A, B, C makes A point to C, and a control that is not in the
    // list changes nothing.
    owner->controlDestroyed(this);
    AM_ViewControl* link = owner->getFirstSelected();
    if (link == this)
    {
        owner->setFirstSelected(nextSelected);
        return;
    }
    for (; link; link = link->nextSelected)
    {
        if (link->nextSelected == this)
        {
            link->nextSelected = nextSelected;
            return;
        }
    }
}

// Fills the slots from the tables of a control type. The tables are kept by pointer, not copied,
// so they must outlive the control. The port records are replaced here, so this has to run before
// a port is connected.
void AM_ViewControl::setupColoursAndGraphics(uint32_t kindBits, int32_t portTotal,
                                             const PortDefinition* portDefinitions,
                                             int32_t listenerTotal,
                                             const PortDefinition* listenerTable,
                                             int32_t colourTotal, const AM_SlotName* colourNames,
                                             int32_t graphicTotal, const AM_SlotName* graphicNames,
                                             bool joinTimerChain)
{
    addKind(kindBits | (joinTimerChain ? AM_ViewKind::kTimer : 0u));
    // Counts are kept in 8 bits: a missing table or a total of 0 or less gives 0, and a total of
    // 300 gives 255.
    auto count = [](int32_t total, const void* table)
    { return static_cast<uint8_t>(table && total > 0 ? (total < 255 ? total : 255) : 0); };

    colourCount = count(colourTotal, colourNames);
    colourSlotNames = colourNames;
    colours.assign(colourCount, nullptr);
    for (int32_t i = 0; i < colourCount && owner; ++i)
    {
        // A slot named "Back" looks for "defaultBack". The buffer is shared and written again for
        // the next slot, so the name is good only during the lookup. Without an owner the slots
        // stay null.
        AM_STD::sprintv(g_defaultName, "default%s", colourNames[i]);
        colours[static_cast<size_t>(i)] = owner->findColour(g_defaultName);
    }

    graphicCount = count(graphicTotal, graphicNames);
    graphicSlotNames = graphicNames;
    graphics.assign(graphicCount, nullptr);
    // Containers, and controls whose view manager has no graphics, keep the slot count but hold
    // null in each slot. Users of getGraphic must therefore expect null for a valid index too.
    if (!isContainer() && owner && owner->hasGraphics())
    {
        for (int32_t i = 0; i < graphicCount; ++i)
        {
            AM_STD::sprintv(g_defaultName, "default%s", graphicNames[i]);
            AM_Graphic* graphic = owner->findGraphic(g_defaultName);
            graphics[static_cast<size_t>(i)] = graphic;
            if (graphic)
                graphic->use(this);
        }
    }

    portCount = count(portTotal, portDefinitions);
    ports.assign(portCount, Port{});
    for (int32_t i = 0; i < portCount; ++i)
    {
        ports[static_cast<size_t>(i)].definition = &portDefinitions[i];
        ports[static_cast<size_t>(i)].owner = this;
    }

    listenerCount = count(listenerTotal, listenerTable);
    listenerDefinitions = listenerTable;
    listenerLinks.assign(listenerCount, nullptr);
}

// ------------------------------------------------ colours and graphics

void AM_ViewControl::setColour(AM_Colour* colour, int32_t index)
{
    if (index < 0 || index >= colourCount)
    {
        AM_STD::log("Error! Index out of bounds in AM_ViewControl::setColour(colour*, index). "
                    "Call will be ignored. Still, please fix this!");
        return;
    }
    // A selected control passes the change to the whole selection, itself included. The slot's
    // name is sent instead of its index, because other types may hold the same name at another
    // place: "Text" can be slot 2 here and slot 0 there.
    if (isSelected())
    {
        if (AM_ViewControl* first = owner ? owner->getFirstSelected() : nullptr)
            first->setColourByName(colour, colourSlotNames[index]);
        return;
    }
    // A null name erases the kept one: the slot now has a colour that was set on purpose, so the
    // name that was not found no longer counts.
    keepUnfoundName(true, index, nullptr);
    colours[static_cast<size_t>(index)] = colour;
    invalidate();
    if (owner && owner->isConstructionHistoryOn())
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kPrototypeColour,
                    static_cast<uint32_t>(index), colour);
}

void AM_ViewControl::setColourByName(AM_Colour* colour, const char* slotName)
{
    // The loop does not stop at a match, so several slots of the same name all get the colour. A
    // null name skips the slots but still travels down the selection.
    for (int32_t i = 0; slotName && i < colourCount; ++i)
    {
        if (std::strcmp(colourSlotNames[i], slotName) == 0)
        {
            keepUnfoundName(true, i, nullptr);
            colours[static_cast<size_t>(i)] = colour;
            invalidate();
        }
    }
    if (nextSelected)
        nextSelected->setColourByName(colour, slotName);
}

void AM_ViewControl::keepText(KeptTexts& kept, int32_t number, const char* text)
{
    // Erasing before adding keeps at most one text per number. Setting 3 to "a" and then to "b"
    // leaves only "b", and a null text just removes the entry.
    std::erase_if(kept, [number](const auto& entry) { return entry.first == number; });
    if (text)
        kept.emplace_back(number, text);
}

// The pointer leads into the kept list, so it may not be used after the next keepText on the same
// list. Null means that nothing is kept for the number.
const std::string* AM_ViewControl::keptText(const KeptTexts& kept, int32_t number)
{
    for (const auto& entry : kept)
        if (entry.first == number)
            return &entry.second;
    return nullptr;
}

void AM_ViewControl::keepUnfoundName(bool colour, int32_t slot, const char* name)
{
    keepText(colour ? unfoundColours : unfoundGraphics, slot, name);
}

const std::string* AM_ViewControl::unfoundName(bool colour, int32_t slot) const
{
    return keptText(colour ? unfoundColours : unfoundGraphics, slot);
}

// The index is not checked here. setGraphic tests the range first, and setGraphicByName passes
// only indices from its own loop.
void AM_ViewControl::storeGraphic(AM_Graphic* graphic, int32_t index)
{
    keepUnfoundName(false, index, nullptr);
    graphics[static_cast<size_t>(index)] = graphic;
    if (graphic)
        graphic->use(this);
    invalidate();
    if (owner && owner->isConstructionHistoryOn())
        sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kPrototypeGraphic,
                    static_cast<uint32_t>(index), graphic);
}

void AM_ViewControl::setGraphic(AM_Graphic* graphic, int32_t index)
{
    if (index < 0 || index >= graphicCount)
    {
        AM_STD::log("Error! Index out of bounds in AM_ViewControl::setGraphic(graphic*, index). "
                    "Call will be ignored.");
        return;
    }
    if (isSelected())
    {
        if (AM_ViewControl* first = owner ? owner->getFirstSelected() : nullptr)
            first->setGraphicByName(graphic, graphicSlotNames[index]);
        return;
    }
    storeGraphic(graphic, index);
}

// Stores through storeGraphic and not setGraphic: on a selected control setGraphic would start the
// walk over the selection again from its first control, without end.
void AM_ViewControl::setGraphicByName(AM_Graphic* graphic, const char* slotName)
{
    for (int32_t i = 0; slotName && i < graphicCount; ++i)
        if (std::strcmp(graphicSlotNames[i], slotName) == 0)
            storeGraphic(graphic, i);
    if (nextSelected)
        nextSelected->setGraphicByName(graphic, slotName);
}

const char* AM_ViewControl::getGraphicSlotName(int32_t index) const
{
    return index >= 0 && index < graphicCount ? graphicSlotNames[index] : nullptr;
}

// Null means an index out of range or an empty slot, and the caller cannot tell which.
AM_Graphic* AM_ViewControl::getGraphic(int32_t index) const
{
    return index >= 0 && index < graphicCount ? graphics[static_cast<size_t>(index)] : nullptr;
}

const char* AM_ViewControl::getColourSlotName(int32_t index) const
{
    return index >= 0 && index < colourCount ? colourSlotNames[index] : nullptr;
}

AM_Colour* AM_ViewControl::getColour(int32_t index) const
{
    return index >= 0 && index < colourCount ? colours[static_cast<size_t>(index)] : nullptr;
}

// ------------------------------------------------------------- timer

void AM_ViewControl::setTimer(bool on)
{
    // An unchanged setting returns early and does not mark the chain. A real change only marks it:
    // the links between controls stay as they are here, until the chain is collected again.
    if (on == hasKind(AM_ViewKind::kTimer))
        return;
    if (on)
        addKind(AM_ViewKind::kTimer);
    else
        clearKind(AM_ViewKind::kTimer);
    if (owner)
        owner->setTimerChainDirty();
}

// Walks the tree with parents before children and links the timer controls in that order. The tail
// is the address of the link to fill next: A with child B, followed by sibling C, gives A, B, C.
// When nothing matches nothing is written, so the caller must set the head to null first.
void AM_ViewControl::collectTimerChain(AM_ViewControl* node, AM_ViewControl**& tail)
{
    for (; node; node = node->getNextControl())
    {
        // A control in edit mode gets no tick, but its children are still visited and judged by
        // their own state.
        if ((node->state & AM_ControlState::kEditMode) == 0 && node->hasKind(AM_ViewKind::kTimer))
        {
            node->nextInTimerChain = nullptr;
            *tail = node;
            tail = &node->nextInTimerChain;
        }
        collectTimerChain(node->getFirstChildControl(), tail);
    }
}

// Works like collectTimerChain, but without the test for edit mode, so controls stay in the
// display chain while they are edited.
void AM_ViewControl::collectDisplayChain(AM_ViewControl* node, AM_ViewControl**& tail)
{
    for (; node; node = node->getNextControl())
    {
        if (node->hasKind(AM_ViewKind::kDisplay))
        {
            node->nextInDisplayChain = nullptr;
            *tail = node;
            tail = &node->nextInDisplayChain;
        }
        collectDisplayChain(node->getFirstChildControl(), tail);
    }
}

void AM_ViewControl::runTimerChain(AM_ViewControl* control)
{
    // Every control keeps its guard until the whole chain has run, so that a
    // chain that comes back to a control stops there.
    for (AM_ViewControl* running = control; running; running = running->nextInTimerChain)
    {
        // With links A, B and back to A, both tick once, and the second visit to A finds its guard
        // set and stops the loop.
        if (running->inTimer)
        {
            AM_STD::log("circular timer!");
            break;
        }
        running->inTimer = 1;
        // One control's failure (an assertion throws its text) costs only its
        // own tick: the rest of the chain still runs, and the guards are
        // cleared below.
        try
        {
            running->timer();
        }
        catch (...)
        {
            // The 16 extra bytes leave room for the 13 characters before the name, and snprintf
            // cuts whatever would not fit.
            char entry[AM_GuiObject::kNameBytes + 16];
            std::snprintf(entry, sizeof entry, "the timer of %s", running->getName());
            AM_EntryGuard::logCaught(entry);
        }
    }
    // Stops at the first control whose guard is already clear. That ends the walk in a circle too:
    // A and B are cleared, then A is met again with 0.
    for (AM_ViewControl* done = control; done && done->inTimer; done = done->nextInTimerChain)
        done->inTimer = 0;
}

// ------------------------------------------ tree, layers and geometry

AM_ViewControl* AM_ViewControl::getParentControl() const
{
    return dynamic_cast<AM_ViewControl*>(parent);
}

AM_ViewControl* AM_ViewControl::getFirstChildControl() const
{
    return dynamic_cast<AM_ViewControl*>(firstChild);
}

// Null means the end of the siblings, or a next object that is not a control. The walks over
// siblings in this class stop there in both cases.
AM_ViewControl* AM_ViewControl::getNextControl() const
{
    return dynamic_cast<AM_ViewControl*>(next);
}

void AM_ViewControl::addChild(AM_ViewControl* child, uint32_t mask, bool offsetToParent)
{
    if (!child)
        return;
    AM_Tree::addChild(child);
    // Turns a position relative to the parent into the coordinates of the parent's own bounds: a
    // child at (10, 5) in a parent at (100, 50) moves to (110, 55).
    if (offsetToParent)
        child->offsetBy({bounds.x, bounds.y});
    // The mask must be set before showForLayer below, which tests it. That call gives the child
    // its parent's visibility and leaves the siblings alone.
    child->setLayerMask(mask);
    if (owner)
        owner->addControl(child, this);
    child->showForLayer(visible != 0, kAllLayers, false);
}

void AM_ViewControl::showForLayer(bool show, uint32_t layerBits, bool siblings)
{
    // One common bit is enough: mask 2 answers to layer bits 3. Below a matching control the
    // children are called with all layers, so they follow their parent whatever layer they are on.
    // Without a match the whole branch keeps its visibility.
    if ((layerMask & layerBits) != 0)
    {
        if (visible && !show)
            invalidate();
        state &= ~AM_ControlState::kSelected;
        visible = show ? 1 : 0;
        if (AM_ViewControl* child = getFirstChildControl())
            child->showForLayer(show, kAllLayers, true);
    }
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->showForLayer(show, layerBits, true);
    invalidate();
}

bool AM_ViewControl::isVisible(bool considerHidden) const
{
    // Two separate marks decide: visible follows the layers and the parent, and the hidden state
    // bit is set apart from them. Passing false asks for the first alone.
    if (considerHidden && (state & AM_ControlState::kHidden) != 0)
        return false;
    return visible != 0;
}

bool AM_ViewControl::checkVisibleOrTellParent()
{
    if (isVisible(true))
        return true;
    AM_ViewControl* up = getParentControl();
    if (!up)
        return false;
    // The parent may react by showing this control or itself, so both are tested again after the
    // message. Only the direct parent is asked, and a control without one simply stays invisible.
    up->receiveMessage(this, AM_ViewMsg::kMakeVisible, 0, nullptr);
    return up->isVisible(true) && isVisible(true);
}

// ---------------------------------------------------- state and selection

void AM_ViewControl::setEditMode(bool on)
{
    // Besides the children, the siblings that follow are switched as well, so a call on the first
    // of a row covers the row and everything below it.
    state = on ? (state | AM_ControlState::kEditMode) : (state & ~AM_ControlState::kEditMode);
    if (AM_ViewControl* child = getFirstChildControl())
        child->setEditMode(on);
    if (AM_ViewControl* sibling = getNextControl())
        sibling->setEditMode(on);
    invalidate();
}

// True sets the deleted bit and holds the port connections, and false undoes both. The siblings
// flag matters only for the control called first: below it siblings are always included, so the
// whole branch is reached without touching its neighbours.
void AM_ViewControl::setAttached(bool on, bool siblings)
{
    state = on ? (state | AM_ControlState::kDeleted) : (state & ~AM_ControlState::kDeleted);
    holdPortConnections(on);
    if (AM_ViewControl* child = getFirstChildControl())
        child->setAttached(on, true);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->setAttached(on, true);
}

// Sets the marks and rebuilds the selection list in one walk through the tree, parents first. The
// tail works as in collectTimerChain. Clicking a parent P with children A and B, with clear set,
// lists P alone and marks A and B as group members.
void AM_ViewControl::setSelection(AM_ViewControl**& tail, AM_ViewControl* clicked, bool group,
                                  bool clear)
{
    constexpr uint32_t kBoth = AM_ControlState::kSelected | AM_ControlState::kGroupMember;
    // Clearing comes before the test for the clicked control, so a click on a control that was
    // already selected leaves it selected.
    if (clear)
    {
        if (state & kBoth)
            invalidate();
        state &= ~kBoth;
    }
    if (this == clicked)
    {
        state |= AM_ControlState::kSelected;
        invalidate();
        fillInspector();
    }
    const bool wasGroup = (state & AM_ControlState::kGroupMember) != 0;
    if (group != wasGroup)
    {
        state = group ? (state | AM_ControlState::kGroupMember)
                      : (state & ~AM_ControlState::kGroupMember);
        invalidate();
    }
    // Each visited control loses its old link, or one that left the selection would still lead
    // into the list.
    nextSelected = nullptr;
    const bool selected = (state & AM_ControlState::kSelected) != 0;
    // A control below a selected one is not listed even if its own selected bit is set, since it
    // already belongs to the group of its parent.
    if (selected && !group)
    {
        *tail = this;
        tail = &nextSelected;
    }
    // Children become group members when this control is selected. Siblings get the group flag as
    // it came in, because a selection reaches down and not sideways.
    if (AM_ViewControl* child = getFirstChildControl())
        child->setSelection(tail, clicked, group || selected, clear);
    if (AM_ViewControl* sibling = getNextControl())
        sibling->setSelection(tail, clicked, group, clear);
}

void AM_ViewControl::selectionMessage(AM_Object* target, uint32_t message, uint32_t argument,
                                      void* pointer)
{
    // Starts at this control, so it must be called on the first selected one to cover the whole
    // selection. The next link is read after the message, so the target must not delete the
    // control it hears from.
    for (AM_ViewControl* control = this; control; control = control->nextSelected)
    {
        AM_STD::log("AM_ViewControl::selectionMessage %s", control->getName());
        if (target)
            target->receiveMessage(control, message, argument, pointer);
    }
}

void AM_ViewControl::printSelection()
{
    for (AM_ViewControl* control = this; control; control = control->nextSelected)
        AM_STD::log("selected: %s", control->getName());
}

// The control is repainted only when the setting changes: owners set it
// again whenever they bind or hear of their source's state.
void AM_ViewControl::setValueEntryEnabled(bool enabled)
{
    if (valueEntryEnabled == (enabled ? 1 : 0))
        return;
    valueEntryEnabled = enabled ? 1 : 0;
    invalidate();
}

// -------------------------------------------------------- preferences

// The section a row of the given scope lives in for this control; false for
// scopes without one.
bool AM_ViewControl::preferenceSection(int32_t scope, const char*& section) const
{
    // Scope 0 addresses this one control by name, scope 1 all controls that share the type name,
    // and scope 4 one section for everything. A type without a name has no section of its own and
    // its rows are passed over.
    switch (scope)
    {
        case 0:
            section = getName();
            return true;
        case 1:
            section = getTypeName();
            return section && section[0] != 0;
        case 4:
            section = "All";
            return true;
        default:
            return false;
    }
}

void AM_ViewControl::registerPreferenceListeners(bool siblings,
                                                 std::vector<const AM_PrefDefault*>& list)
{
    std::vector<const AM_PrefDefault*> rows;
    collectPreferences(rows);
    for (const AM_PrefDefault* row : rows)
    {
        const char* section = nullptr;
        if (!row || !owner || !preferenceSection(row->scope, section))
            continue;
        const char* key = row->key.c_str();
        // The default is written only where no record exists, so a value already stored is kept.
        if (!owner->getPreference(section, key, row->id))
            owner->setPreference(section, key, row->defaultValue.c_str(), row->id,
                                 row->scope == 0 ? 0 : 1, false);
        // Rows are compared by address: two controls that hand in the same row list it once, while
        // equal rows at different addresses are both listed. The record's details and the listener
        // are still set for each control.
        bool known = false;
        for (const AM_PrefDefault* listed : list)
            known = known || listed == row;
        if (!known)
            list.push_back(row);
        owner->setPreferenceGUIInfo(section, key, row->id, *row);
        if (listensToPreference(key))
            owner->addPreferenceListener(section, key, row->id, this);
    }
    if (AM_ViewControl* child = getFirstChildControl())
        child->registerPreferenceListeners(siblings, list);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->registerPreferenceListeners(true, list);
}

void AM_ViewControl::unregisterPreferenceListeners(bool siblings)
{
    std::vector<const AM_PrefDefault*> rows;
    collectPreferences(rows);
    for (const AM_PrefDefault* row : rows)
    {
        // listensToPreference must answer for a key as it did at registration. If it turned false
        // in between, the listener would stay on the record.
        if (!row || !owner || !listensToPreference(row->key.c_str()))
            continue;
        AM_STD::log("unregister %s from prefs", getName());
        // All three scopes are tried, whatever scope the row names.
        for (int32_t scope : {0, 1, 4})
        {
            // Only the scopes whose record exists: the others hold no
            // listener.
            const char* section = nullptr;
            if (preferenceSection(scope, section) &&
                owner->getPreference(section, row->key.c_str(), row->id))
                owner->removePreferenceListener(section, row->key.c_str(), row->id, this);
        }
    }
    if (AM_ViewControl* child = getFirstChildControl())
        child->unregisterPreferenceListeners(siblings);
    if (siblings)
        if (AM_ViewControl* sibling = getNextControl())
            sibling->unregisterPreferenceListeners(true);
}

void AM_ViewControl::reloadPreferences()
{
    std::vector<const AM_PrefDefault*> rows;
    collectPreferences(rows);
    for (const AM_PrefDefault* row : rows)
    {
        const char* section = nullptr;
        if (!row || !owner || !preferenceSection(row->scope, section))
            continue;
        // Rows without a record are skipped, so the control keeps what it has for them. Children
        // are not visited.
        if (const char* value = owner->getPreference(section, row->key.c_str(), row->id))
            notifyPreferenceChanged(row->key.c_str(), value);
    }
    // Called once after all rows, even when none had a value, so work that depends on several
    // preferences can be done here a single time.
    preferencesReloaded();
}
