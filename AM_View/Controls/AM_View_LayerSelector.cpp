// The layer selector: its parameter binding, the panes it drives, presses,
// the wheel, its menus, the default view in the preferences and its
// script properties.
#include "AM_View/Controls/AM_View_LayerSelector.h"

#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Context.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/Controls/AM_View_ControlMenus.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ObjectMessages.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const uint32_t kIntegerTypes[] = {AM_ParamType::kInteger};
const AM_ViewPortDefinition kSelectorPorts[] = {{0, "integer", 1, kIntegerTypes}};
// A colour's place in this list is the index the drawing passes to getColour(): 1 paints the frame
// and cell lines, 2 the names, 3 the selected cell, 4 its name. Reordering the list means changing
// draw() and drawCells() too.
const AM_SlotName kSelectorColours[] = {"Background", "Border", "Text", "BackgroundHilite",
                                        "TextHilite"};
const AM_SlotName kSelectorGraphics[] = {"SelectorBackground", "SelectorForeGround"};
constexpr uint32_t kContextBit = 2;
// A range beyond this is no list of names (and would be a large table).
constexpr int32_t kMostValueNames = 100000;

} // namespace

// The name set here is also the key under which the default view is stored in and read from the
// preferences, so a renamed selector looks for its default under the new name.
AM_View_LayerSelector::AM_View_LayerSelector(AM_ViewMan* viewMan, const AM_Rect& rect)
    : AM_ViewControl(viewMan, rect)
{
    // "LayerSelector " takes 14 characters, the longest 32-bit number 11 with its sign, and the
    // zero one more: 26 of the 32 bytes.
    char name[32] = {};
    AM_STD::sprintv(name, "%s %d", "LayerSelector", static_cast<int32_t>(getId()));
    setName(name);
    setFactory(&create);
    // The 5 and the 2 are the lengths of the colour and graphic lists and must change with them.
    setupColoursAndGraphics(0, 1, kSelectorPorts, 0, nullptr, 5, kSelectorColours, 2,
                            kSelectorGraphics, false);
    setStateFlags(getStateFlags() | AM_ControlState::kEditPresses);
}

AM_ViewControl* AM_View_LayerSelector::create(AM_ViewMan* viewMan, const AM_Rect& rect)
{
    return new AM_View_LayerSelector(viewMan, rect);
}

// k counts entries from minValue, so with a range of 3 to 6 entry 0 names the value 3. Without a
// table, or outside it, the answer is an empty text and not null. The pointer lasts until a new
// connection rebuilds the table.
const char* AM_View_LayerSelector::getValueName(int32_t k) const
{
    return valueNames && k >= 0 && k < valueNameCount ? valueNames[static_cast<size_t>(k)].c_str()
                                                      : "";
}

// A pane flagged as deleted keeps its slot but neither leads nor follows; it counts again as soon
// as the flag is cleared.
bool AM_View_LayerSelector::isShownPane(const AM_ViewControl* pane)
{
    return pane && (pane->getStateFlags() & AM_ControlState::kDeleted) == 0;
}

// The first shown pane in slot order speaks for all: its layer count, names and current layer are
// what the selector draws and tests presses against. Null means the selector works from its
// parameter alone.
AM_ViewControl* AM_View_LayerSelector::leadingPane() const
{
    const auto found = std::find_if(clientPanes.begin(), clientPanes.end(), isShownPane);
    return found != clientPanes.end() ? *found : nullptr;
}

// True when the parameter's value by itself settles the layer. The stored default view is then
// neither offered in the menu nor restored.
bool AM_View_LayerSelector::boundWithoutDefault()
{
    return getParamInfo(kValuePort) && !hasDefaultEntry;
}

// Turns an entry into the parameter's value: entry 2 of a range starting at 1 is 3. With a default
// entry the entries start at 0, so entry 2 is simply 2 and no entry yields the reserved -1.
float AM_View_LayerSelector::valueOfEntry(int32_t entry) const
{
    return hasDefaultEntry ? static_cast<float>(entry) : static_cast<float>(entry) + minValue;
}

// ------------------------------------------------------------------ ports

void AM_View_LayerSelector::connectParameterPort(int32_t i, ParamInfo* parameter)
{
    if (i == kValuePort && parameter)
    {
        valueNames.reset();
        valueNameCount = 0;
        if (parameter->type == AM_ParamType::kInteger)
        {
            minValue = parameter->minValue;
            maxValue = parameter->maxValue;
            defaultValue = parameter->defaultValue;
            // A range and default that both start at -1 reserve that value for "use the stored
            // default view". The entries then begin at 0: a parameter from -1 to 3 shows the four
            // values 0 to 3.
            if (minValue == -1.0f && defaultValue == -1.0f)
            {
                minValue = 0.0f;
                hasDefaultEntry = 1;
            }
        }
        AM_ViewMan* viewMan = getViewMan();
        AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
        const float span = maxValue - minValue;
        // The span is checked as a float before the cast, so a reversed, huge or NaN range gives 0
        // names instead of an overflowing conversion. A range of 0 to 4 gives 5.
        const int32_t count = span >= 0.0f && span < static_cast<float>(kMostValueNames)
                                  ? static_cast<int32_t>(span) + 1
                                  : 0;
        if (provider && count > 0)
        {
            valueNames = std::make_unique<AM_String32[]>(static_cast<size_t>(count));
            valueNameCount = count;
            for (int32_t k = 0; k < count; ++k)
            {
                const float v = minValue + static_cast<float>(k);
                // Zeroed for each entry, so a provider that writes nothing leaves an empty name
                // and not the previous entry's.
                char text[AM_String32::kCapacity + 1] = {};
                provider->getValueString(static_cast<int32_t>(parameter->ParamID), &v, text,
                                         sizeof text);
                valueNames[static_cast<size_t>(k)] = text;
            }
        }
    }
    AM_ViewControl::connectParameterPort(i, parameter);
}

void AM_View_LayerSelector::setParameterValue(int32_t i, const void* newValue)
{
    if (newValue)
        value = *static_cast<const float*>(newValue);
    AM_ViewControl::setParameterValue(i, newValue);
    if (i != kValuePort)
        return;
    // The reserved value -1 names no layer; the stored name picks one and setLayerByName() sends
    // its real value to the parameter, so this call has nothing left to do. If no layer bears the
    // stored name, the code goes on, computes index -1 below and leaves the panes alone.
    if (getParamInfo(kValuePort) && hasDefaultEntry && value == -1.0f)
    {
        AM_ViewMan* viewMan = getViewMan();
        const char* stored = viewMan ? viewMan->getPreference(getName(), kDefaultKey, 0) : nullptr;
        if (stored)
        {
            // Copied, so that the name does not depend on the view manager's pointer while the
            // parameter changes.
            const std::string layerName = stored;
            AM_STD::log("AM_View_LayerSelector %s set to %s\n", getName(), layerName.c_str());
            if (setLayerByName(layerName.c_str()) && leadingPane())
                return;
        }
    }
    AM_ViewControl* lead = leadingPane();
    if (!lead)
        return;
    // Rounds to the nearest entry. floor matters below zero: for -1 with minValue 0 it takes -0.5
    // to -1, which is rejected, where a plain cast would give 0 and select the first layer.
    const auto index = static_cast<int32_t>(std::floor(value - minValue + 0.5f));
    // Stopping when the lead already shows the layer also ends the round trip of a choice made in
    // switchPanes(), which moves the panes before it changes the parameter.
    if (index < 0 || index >= lead->getLayerCount() || index == lead->getCurrentLayer())
        return;
    AM_STD::log("%s sets pane to layer %d\n", getName(), index);
    for (AM_ViewControl* pane : clientPanes)
        if (isShownPane(pane))
            pane->setCurrentLayer(index);
}

// Sends the value of the matching layer to the parameter and does not move the panes itself. The
// comparison heeds letter case, and of two layers with the same name the first wins. False means
// there was no lead, no layer or no match.
bool AM_View_LayerSelector::setLayerByName(const char* layerName)
{
    AM_ViewControl* lead = leadingPane();
    if (!lead || !layerName || lead->getLayerCount() < 1)
        return false;
    for (int32_t k = 0; k < lead->getLayerCount(); ++k)
    {
        const char* name = lead->getLayerName(k);
        if (!name || std::strcmp(name, layerName) != 0)
            continue;
        const float v = valueOfEntry(k);
        AM_STD::log("%s set by name to %s\n", getName(), layerName);
        changeParameterValue(kValuePort, &v);
        return true;
    }
    return false;
}

// Works in two ways. With an index from 1 up and a leading pane, the slot is simply overwritten,
// and a null empties it. Otherwise the call is a switch: null detaches all panes, an attached pane
// is detached, and a new one goes into the first free slot.
void AM_View_LayerSelector::setClientPane(AM_ViewControl* pane, int32_t index)
{
    // Index 0, index -1 and any index given while no pane leads fall through to the switching
    // behaviour below, where the slot number is not used.
    if (index >= 1 && index < kPanes && leadingPane())
    {
        clientPanes[static_cast<size_t>(index)] = pane;
        return;
    }
    if (!pane)
    {
        clientPanes.fill(nullptr);
        invalidate();
        return;
    }
    if (auto found = std::find(clientPanes.begin(), clientPanes.end(), pane);
        found != clientPanes.end())
    {
        *found = nullptr;
        invalidate();
        return;
    }
    // Looks for an empty slot, so a deleted pane still occupies its own. When all are taken the
    // new pane is left out.
    auto free = std::find(clientPanes.begin(), clientPanes.end(), nullptr);
    if (free == clientPanes.end())
    {
        invalidate();
        return;
    }
    *free = pane;
    // Asked after the pane has its slot, so that a first pane can lead itself and take over the
    // layer the parameter holds. Without a parameter the pane keeps the layer it shows.
    AM_ViewControl* lead = leadingPane();
    if (!lead || !getParamInfo(kValuePort))
        return;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the value is never negative here
    const auto layer = static_cast<int32_t>(value - minValue + 0.5f);
    if (layer >= 0 && layer < lead->getLayerCount() && layer != pane->getCurrentLayer())
        pane->setCurrentLayer(layer);
}

// ------------------------------------------------------------------ input

int32_t AM_View_LayerSelector::selectedEntry() const
{
    // The lead's layer takes precedence over the parameter, which may still hold another value or
    // none; the value is used only when no pane leads.
    AM_ViewControl* lead = leadingPane();
    return lead ? lead->getCurrentLayer() : static_cast<int32_t>(value - minValue);
}

// The selection is left out only if it lies inside the entries and at least one other remains.
// hitCell() and drawCells() both ask here, so that the cells pressed are counted like the cells
// drawn.
bool AM_View_LayerSelector::skipsEntry(int32_t entries) const
{
    const int32_t selected = selectedEntry();
    return skipSelected && entries >= 2 && selected >= 0 && selected < entries;
}

// The entry under a point, -1 when there are no cells. The result is not limited to the range: a
// point beyond the far end can give entries or more, so callers must clamp or check it.
int32_t AM_View_LayerSelector::hitCell(const AM_Point& point, int32_t entries) const
{
    const float start = (vertical ? bounds.y : bounds.x) + 1.0f;
    const float length = (vertical ? bounds.h : bounds.w) - 2.0f;
    const bool skipping = skipsEntry(entries);
    const int32_t cells = skipping ? entries - 1 : entries;
    // Written as a negation so that a NaN length is refused along with zero and negative ones,
    // before the division below.
    if (cells < 1 || !(length > 0.0f))
        return -1;
    const float p = vertical ? point.y : point.x;
    // With a width of 102 the usable length is 100; a press 60 in gives cell 2 of 4. If entry 1 is
    // skipped, three cells remain, 60 * 3 / 100 gives cell 1, and the step past the selection
    // makes it entry 2.
    auto c = static_cast<int32_t>((p - start) * static_cast<float>(cells) / length);
    if (skipping && c >= selectedEntry())
        ++c;
    return c;
}

// Expects a layer the callers have checked against the lead. The panes move first, so the lead
// already shows the layer when the parameter changes; without a parameter only the panes move.
void AM_View_LayerSelector::switchPanes(int32_t layer)
{
    for (AM_ViewControl* pane : clientPanes)
        if (isShownPane(pane))
            pane->setCurrentLayer(layer);
    // The choice goes to the parameter once, however many panes follow it:
    // sent for each pane, a wheel notch was one host gesture per pane.
    if (getParamInfo(kValuePort))
    {
        const float v = valueOfEntry(layer);
        changeParameterValue(kValuePort, &v);
    }
}

// Stores the layer's name and not its number, so the default survives a change in the order of
// layers but not a renamed layer. Without a lead or a name the stored default stays as it is.
void AM_View_LayerSelector::storeDefaultView()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* lead = leadingPane();
    const char* layerName = lead ? lead->getLayerName(lead->getCurrentLayer()) : nullptr;
    if (viewMan && layerName)
        viewMan->setUserPreference(getName(), kDefaultKey, layerName, 0, 0);
}

// A stored name that no layer of the lead bears any more has no effect, and the current layer
// stays.
void AM_View_LayerSelector::restoreDefaultView()
{
    AM_ViewMan* viewMan = getViewMan();
    const char* stored = viewMan ? viewMan->getPreference(getName(), kDefaultKey, 0) : nullptr;
    if (!stored)
        return;
    const std::string layerName = stored;
    setLayerByName(layerName.c_str());
}

void AM_View_LayerSelector::mouseDoubleClick(const AM_Point& point, uint32_t modifiers)
{
    // The second press may choose another layer (the cells move with a
    // skipped selection): a step of the history of its own.
    recordParameterUndo(getParamInfo(kValuePort));
    mouseDown(point, modifiers);
}

bool AM_View_LayerSelector::mouseDown(const AM_Point& point, uint32_t modifiers)
{
    AM_ViewControl* lead = leadingPane();
    if (!lead)
    {
        if (!getParamInfo(kValuePort))
            return false;
        // Without panes the entries come from the parameter's range: 1 to 4 makes four cells.
        const int32_t entries = static_cast<int32_t>(maxValue - minValue) + 1;
        const int32_t c = hitCell(point, entries);
        // The clamp takes care of results outside the cells: with a range of 1 to 4, a -1 from
        // hitCell() becomes 0 and is raised to 1.
        const float v = std::clamp(static_cast<float>(c) + minValue, minValue, maxValue);
        changeParameterValue(kValuePort, &v);
        return false;
    }
    // The menu appears only where a stored default has a use and is not already written by each
    // press. In the other cases a press with this bit selects a layer like any other.
    if ((modifiers & kContextBit) && !boundWithoutDefault() && !alwaysSyncToPrefs)
    {
        AM_ViewMan* viewMan = getViewMan();
        if (!viewMan)
            return false;
        viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
        viewMan->addMenuItem(0, AM_menuCommand(kSetDefaultItem, AM_EditMenuCmd_ControlSpecific),
                             "Set as Default View", this, 0, 0);
        return viewMan->showMenu(this, AM_MenuType_ControlMenu);
    }
    const int32_t c = hitCell(point, lead->getLayerCount());
    if (c >= 0 && c < lead->getLayerCount())
        switchPanes(c);
    // Must follow switchPanes(), because storeDefaultView() reads the layer the lead shows at that
    // moment.
    if (alwaysSyncToPrefs)
        storeDefaultView();
    return false;
}

void AM_View_LayerSelector::mouseWheel(int32_t delta, uint32_t)
{
    AM_ViewControl* lead = leadingPane();
    if (!scrolling || !lead || lead->getLayerCount() < 1)
        return;
    // Only the sign of delta counts, so a large turn still moves one layer. The ends are joined:
    // with four layers, up from 3 leads to 0 and down from 0 to 3.
    int32_t next = lead->getCurrentLayer() + (delta > 0 ? 1 : -1);
    if (next >= lead->getLayerCount())
        next = 0;
    else if (next < 0)
        next = lead->getLayerCount() - 1;
    // Not wheel-driven: each notch is a step of the history.
    recordParameterUndo(getParamInfo(kValuePort));
    switchPanes(next);
}

// ------------------------------------------------------------------ menus

bool AM_View_LayerSelector::buildContextMenu(const AM_Point& point, bool open)
{
    using AM_View_EditMenu::checkable;
    if (!AM_View_EditMenu::begin(*this, point, open))
        return false;
    // The panes picked from this list come back to handleMenuCommand() under the object code,
    // while the three switches below come back under the control's own code.
    AM_View_ControlMenus::addAttachPaneMenu(this, AM_ViewMsg::kPaneEntries, clientPanes.data());
    AM_View_EditMenu::separator(*this);
    AM_View_EditMenu::item(*this, kScrollingItem, "scrolling", checkable(scrolling != 0));
    AM_View_EditMenu::item(*this, kVerticalItem, "vertical", checkable(vertical != 0));
    AM_View_EditMenu::item(*this, kSkipSelectedItem, "skip selected", checkable(skipSelected != 0));
    return AM_View_EditMenu::finish(*this, open);
}

bool AM_View_LayerSelector::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                              int32_t entryIndex, const AM_MenuEntry* entry)
{
    // Reported as handled, so that a closed menu or an entry without a command goes no further.
    if (!entry || entry->command == 0)
        return true;
    // A command packs two numbers: the low 16 bits say which group it belongs to, the high bits
    // which item. 0x00020005 is item 2 of group 5.
    const int32_t code = entry->command & 0xFFFF;
    const int32_t sub = entry->command >> 16;
    if (menuContext == AM_MenuType_ControlMenu && code == AM_EditMenuCmd_ControlSpecific)
    {
        if (sub == kSetDefaultItem)
            storeDefaultView();
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && code == AM_EditMenuCmd_ControlSpecific)
    {
        // An unknown item gives a null flag and changes nothing; the name chosen below is then not
        // used, although it falls back to "scrolling".
        uint8_t* flag = sub == kSkipSelectedItem ? &skipSelected
                        : sub == kVerticalItem   ? &vertical
                        : sub == kScrollingItem  ? &scrolling
                                                 : nullptr;
        const char* name = sub == kSkipSelectedItem ? "skip selected"
                           : sub == kVerticalItem   ? "vertical"
                                                    : "scrolling";
        if (flag)
        {
            // The switch is flipped inside the function handed over, so that the edit helper
            // surrounds the change and can save the field.
            AM_View_EditMenu::changeSavedField(*this, name, *flag,
                                               [flag] { *flag = *flag ? 0 : 1; });
            invalidate();
        }
        return true;
    }
    if (menuContext == AM_MenuType_EditMenu && code == AM_EditMenuCmd_Object)
    {
        // The entry carries the pane's address as a number. Index -1 below asks setClientPane()
        // for its switching behaviour, so picking an attached pane detaches it.
        auto* pane = reinterpret_cast<AM_ViewControl*>(static_cast<uintptr_t>(entry->data));
        // An attached pane shows the selector's layer: the step gives back
        // the layer it showed as well as the panes.
        AM_View_ControlMenus::changeAttachedPanes(*this, clientPanes, clientPanes, pane,
                                                  [this, pane] { setClientPane(pane, -1); });
        invalidate();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}

// --------------------------------------------------------------- messages

void AM_View_LayerSelector::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                           void* pointer)
{
    AM_ViewControl* lead = leadingPane();
    // Only the lead's layer is drawn as the selection, so a change in a following pane needs no
    // redraw.
    if (message == AM_ViewMsg::kLayerChanged && lead && sender == lead)
        invalidate();
    else if (message == AM_ViewMsg::kGoingAway)
    {
        // A pane that goes is detached, so that no press reaches it later.
        for (AM_ViewControl*& pane : clientPanes)
            if (pane && pane == sender)
                pane = nullptr;
    }
    else if (message == AM_ViewMsg::kControlCloned && pointer)
        takeCopiesOfPanes(*static_cast<AM_ViewControl*>(pointer));
    else if (message == AM_ViewMsg::kViewInitialized && lead)
    {
        const auto* data = static_cast<const uint32_t*>(pointer);
        // A first word other than zero asks for the layers to stay as they are; no data at all
        // counts as zero. A selector that always follows the preferences ignores the request.
        const bool keepLayers = data && data[0] != 0 && !alwaysSyncToPrefs;
        if (!keepLayers && !boundWithoutDefault())
            restoreDefaultView();
    }
    // The base sees every message, including those handled above.
    AM_ViewControl::receiveMessage(sender, message, argument, pointer);
}

// ------------------------------------------------------- script properties

int32_t AM_View_LayerSelector::getPropertyDescriptors(AM_View_Property* d)
{
    using namespace AM_PropertyType;
    // The base fills the first n places and this class the next two, so the array needs room for
    // both. The records point straight at the members, and the total returned tells a caller where
    // to continue.
    const int32_t n = AM_ViewControl::getPropertyDescriptors(d);
    d[n] = {kYesNo, "throughMidiLearn", nullptr, &throughMidiLearn, 0, 1, 0, 1};
    d[n + 1] = {kYesNo, "alwaysSyncToPrefs", nullptr, &alwaysSyncToPrefs, 0, 1, 0, 1};
    return n + 2;
}

void AM_View_LayerSelector::cloned(AM_ViewControl* control)
{
    auto* copy = dynamic_cast<AM_View_LayerSelector*>(control);
    if (!copy)
        return;
    copy->skipSelected = skipSelected;
    copy->vertical = vertical;
    copy->scrolling = scrolling;
    // The attached panes, as the skin writes them for the copy too: it
    // selects their layers as its source does, or their copies' layers for
    // panes copied together with it.
    copy->clientPanes = clientPanes;
    // This walk finds copies that exist already; panes copied after the selector are announced by
    // kControlCloned, which leads to the same takeCopiesOfPanes().
    forEachControlOfEditor([copy](AM_ViewControl* made) { copy->takeCopiesOfPanes(*made); });
}

void AM_View_LayerSelector::takeCopiesOfPanes(AM_ViewControl& made)
{
    // A selector that is not a copy of another has no source, and the loop below does not run.
    // Otherwise slot i is compared with slot i of the source, so both lists must keep the same
    // order.
    const auto* source = dynamic_cast<const AM_View_LayerSelector*>(getPrototype());
    for (size_t i = 0; source && i < clientPanes.size(); ++i)
        takeCopyFor(clientPanes[i], source->clientPanes[i], made);
}

void AM_View_LayerSelector::outputProperties(std::string* out)
{
    AM_ViewControl::outputProperties(out);
    if (!out)
        return;
    // The name stands between single quotes in the script lines, so it is made quotable once for
    // all of them.
    const std::string name = AM_STD::quotableText(getName());
    for (int32_t i = 0; i < kPanes; ++i)
        if (const AM_ViewControl* pane = clientPanes[static_cast<size_t>(i)]; isShownPane(pane))
            AM_ScriptText::append(*out,
                                  "\nPROPERTY control='%s' name='clientpane' id='%d' value='%s'",
                                  name.c_str(), i, AM_STD::quotableText(pane->getName()).c_str());
    struct Flag
    {
        const char* name;
        uint8_t on;
        int32_t id;
    };
    // A switch that is off gets no line. setProperty() reads these by name alone and ignores their
    // id, whereas the id of a "clientpane" line is the slot.
    const Flag flags[] = {{"skipselected", skipSelected, 1},
                          {"vertical", vertical, 1},
                          {"scrolling", scrolling, 1},
                          {"throughMidiLearn", throughMidiLearn, 0}};
    for (const Flag& flag : flags)
        if (flag.on)
            AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='%s' id='%d' value='yes'",
                                  name.c_str(), flag.name, flag.id);
}

void AM_View_LayerSelector::setProperty(const char* name, int32_t id, const char* text)
{
    AM_ViewControl::setProperty(name, id, text);
    if (!name || !text)
        return;
    // "yes" in any letter case: the skin's own yes/no records are written
    // "YES" (throughMidiLearn is one), the selector's lines "yes".
    const uint8_t yes = AM_STD::equalsIgnoringCase(text, "yes") ? 1 : 0;
    if (std::strcmp(name, "clientpane") == 0 && id >= 0 && id < kPanes)
    {
        // Panes are found by name below the root, so a pane must exist by the time its line is
        // read. One that is missing is logged and the slot stays unchanged.
        AM_ViewMan* viewMan = getViewMan();
        AM_ViewControl* root = viewMan ? viewMan->getRootPane() : nullptr;
        auto* pane = root ? dynamic_cast<AM_ViewControl*>(root->findDescendant(text)) : nullptr;
        if (pane)
            setClientPane(pane, id);
        else
            AM_STD::log("WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(),
                        text);
    }
    else if (std::strcmp(name, "skipselected") == 0)
        skipSelected = yes;
    else if (std::strcmp(name, "vertical") == 0)
        vertical = yes;
    else if (std::strcmp(name, "scrolling") == 0)
        scrolling = yes;
    else if (std::strcmp(name, "throughMidiLearn") == 0)
        throughMidiLearn = yes;
}

// ----------------------------------------------------------------- drawing

void AM_View_LayerSelector::drawCells(AM_Context* context, const AM_Rect& frame)
{
    AM_ViewControl* lead = leadingPane();
    // With a lead the cells stand for its layers; without one they stand for the parameter's named
    // values.
    const int32_t entries = lead ? lead->getLayerCount() : valueNameCount;
    const int32_t selected = selectedEntry();
    const int32_t cells = skipsEntry(entries) ? entries - 1 : entries;
    if (cells < 1)
        return;
    AM_Colour* border = getColour(1);
    AM_Colour* textColour = getColour(2);
    AM_Colour* hilite = getColour(3);
    AM_Colour* textHilite = getColour(4);
    AM_Rect cell = frame;
    (vertical ? cell.h : cell.w) /= static_cast<float>(cells);
    for (int32_t k = 0; k < entries; ++k)
    {
        const bool isSelected = k == selected;
        // Leaves before the cell is moved on, so the next entry takes the place of the selected
        // one and no gap appears.
        if (isSelected && skipSelected)
            continue;
        if (isSelected)
        {
            if (hilite)
                context->setPaint(hilite);
            context->fillRect(cell);
        }
        if (textColour)
        {
            context->setPaint(isSelected && textHilite ? textHilite : textColour);
            const char* name = lead ? lead->getLayerName(k) : getValueName(k);
            context->drawText(name ? name : "", {cell.x, cell.y - 2.0f, cell.w, cell.h}, 1, 1);
            // The name was painted in a text colour; the border's paint is set again for the line
            // that follows. The border is not null here, since draw() calls this method only when
            // it has one.
            context->setPaint(border);
        }
        // Each line runs along the leading edge of its cell: the top in a vertical selector, the
        // left side in a horizontal one.
        const AM_Point to =
            vertical ? AM_Point{cell.x + cell.w, cell.y} : AM_Point{cell.x, cell.y + cell.h};
        context->drawLine({cell.x, cell.y}, to, 1.0f);
        (vertical ? cell.y : cell.x) += vertical ? cell.h : cell.w;
    }
}

// Paints from back to front: the plate, the frame with its cells, then the foreground graphic over
// them. Without a border colour neither frame nor cells nor names are drawn.
void AM_View_LayerSelector::draw(AM_Context* context)
{
    if (!context)
        return;
    paintPlate(context, getGraphic(0), getColour(0), nullptr, 1.0f);
    context->setFontSize(9.0f);
    if (AM_Colour* border = getColour(1))
    {
        const AM_Rect frame = {bounds.x + 1.5f, bounds.y + 1.5f, bounds.w - 3.0f, bounds.h - 3.0f};
        context->setPaint(border);
        context->frameRect(frame, 1.0f);
        drawCells(context, frame);
    }
    AM_Graphic* foreground = getGraphic(1);
    if (!foreground)
        return;
    AM_ViewControl* lead = leadingPane();
    // The middle position, used when neither a pane nor a parameter says what is selected.
    float shown = 0.5f;
    if (lead || getParamInfo(kValuePort))
    {
        // At least 2, so that the division by n - 1 never meets zero. Of five layers, layer 2
        // gives 2 / 4 = 0.5 and the last one 1.
        const int32_t n = std::max(2, lead ? lead->getLayerCount() : valueNameCount);
        const int32_t s = lead ? lead->getCurrentLayer() : static_cast<int32_t>(value - minValue);
        shown = static_cast<float>(s) / static_cast<float>(n - 1);
    }
    foreground->paintSimple(context, bounds, shown);
}
