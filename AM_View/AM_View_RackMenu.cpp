// The rack's menus (its own select modes, the skin editor's entries), its
// script lines and its edit-mode caption.
#include "AM_View/AM_Menu.h"
#include "AM_View/AM_ScriptText.h"
#include "AM_View/AM_SkinEditSteps.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_Pane.h"
#include "AM_View/AM_View_Rack.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstring>

namespace
{

// Values of the menu entries (low half 5).
constexpr int32_t kAutoScrollItem = 1;
constexpr int32_t kSelectedOnTopItem = 2;
// These values overlap those of the select modes above; handleMenuCommand tells them apart by the
// menu they come from.
constexpr int32_t kMovableItem = 1;
constexpr int32_t kEmbedItem = 2;
constexpr int32_t kHideOnInitItem = 3;
constexpr int32_t kRenameItem = 4;

// Puts the value in the upper half and the control-specific code in the lower half;
// handleMenuCommand takes both apart again with a shift by 16 and a mask.
int32_t command(int32_t value)
{
    return AM_menuCommand(value, AM_EditMenuCmd_ControlSpecific);
}

uint32_t checked(bool on)
{
    return AM_Menu::Flag::kCheckable | (on ? AM_Menu::Flag::kChecked : 0u);
}

} // namespace

bool AM_View_Rack::buildViewMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    // The 0 is the menu type that comes back to handleMenuCommand as menuContext and separates
    // these entries from the edit menu's.
    viewMan->beginMenu(this, point, 0);
    viewMan->addMenuItem(0, command(kAutoScrollItem), "auto scroll", this,
                         checked(selectMode == kAutoScroll), 0);
    viewMan->addMenuItem(0, command(kSelectedOnTopItem), "selected on top", this,
                         checked(selectMode == kSelectedOnTop), 0);
    return viewMan->showMenu(this, 0);
}

bool AM_View_Rack::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan)
        return false;
    // Called with open false, so that the base only adds its entries; endEditMenu opens the menu
    // once the rack's own are in it.
    AM_ViewControl::buildContextMenu(point, false);
    // Embedding works on the selection, so without one the entry is left out.
    if (viewMan->getFirstSelected())
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        const int32_t selection = viewMan->addSubMenu(0, "Selection", this, false);
        viewMan->addMenuItem(selection, command(kEmbedItem), "embed to Layer", this, 0, 0);
    }
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    char rename[64];
    // currentLayer is a byte and can exceed 31; the remainder keeps the index inside unitNames.
    // The text needs at most 39 bytes: 7 for "rename ", 31 for the name and the zero.
    AM_STD::sprintv(rename, "rename %s", unitNames[currentLayer % kUnits]);
    viewMan->addMenuItem(0, command(kRenameItem), rename, this, 0, 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    viewMan->addMenuItem(0, command(kMovableItem), "movable", this, checked(movable != 0), 0);
    viewMan->addMenuItem(0, command(kHideOnInitItem), "hideOnInit", this, checked(hideOnInit != 0),
                         0);
    return endEditMenu(open);
}

bool AM_View_Rack::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                     const AM_MenuEntry* entry)
{
    // Nothing was chosen; the call still counts as handled.
    if (entryIndex == 0 || !entry)
        return true;
    const bool ownCode = (entry->command & 0xFFFF) == AM_EditMenuCmd_ControlSpecific;
    const int32_t value = entry->command >> 16;
    if (menuContext == 0)
    {
        // Choosing the active mode again turns it off, and choosing the other replaces it, so at
        // most one is checked. Unlike the edit menu's switches, this change is not recorded in the
        // history.
        if (ownCode && value == kAutoScrollItem)
            selectMode = selectMode == kAutoScroll ? kSelectNone : kAutoScroll;
        else if (ownCode && value == kSelectedOnTopItem)
            selectMode = selectMode == kSelectedOnTop ? kSelectNone : kSelectedOnTop;
        return true;
    }
    // Entries the base added to the edit menu carry other codes and go back to it, as do menus of
    // other types.
    if (menuContext != AM_MenuType_EditMenu || !ownCode)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    AM_ViewMan* viewMan = getViewMan();
    const int32_t unit = currentLayer % kUnits;
    // A switch the skin saves is one step of the skin editor's history.
    const auto toggle = [this](const char* name, uint8_t& flag)
    { AM_SkinEditSteps::changeSavedField(*this, name, flag, [&flag] { flag = flag ? 0 : 1; }); };
    switch (value)
    {
        case kMovableItem:
            toggle("movable", movable);
            break;
        case kEmbedItem:
            if (AM_ViewControl* first = viewMan ? viewMan->getFirstSelected() : nullptr)
            {
                // The move of the whole selection is one step of the history.
                AM_ViewControl_ParentUndo::recordSelection(*viewMan, "embed to Layer");
                // Each selected control answers through receiveMessage, where adoptSelected uses
                // the argument as the layer mask: unit 3 sends 8. A single bit is never the mask
                // of all ones, so no new unit is made. The recording must begin before this call,
                // while the controls still have their old parents, and endUndo closes it.
                first->selectionMessage(this, AM_ViewMsg::kPaneEmbedToLayerReply,
                                        1u << static_cast<uint32_t>(unit), nullptr);
                viewMan->endUndo();
            }
            break;
        case kHideOnInitItem:
            toggle("hideOnInit", hideOnInit);
            break;
        case kRenameItem:
            // Both are stored before the input starts, because it overwrites the name in place.
            // receiveMessage needs the unit to recognise the end of the input and the copy for the
            // history step.
            renamedUnit = unit;
            std::memcpy(renamedUnitBefore, unitNames[unit], kUnitNameBytes);
            if (viewMan)
                viewMan->beginTextInput(this, kUnitNameBytes, unitNames[unit], unitNames[unit],
                                        false);
            break;
        default:
            break;
    }
    return true;
}

void AM_View_Rack::drawDecorations(AM_Context* context)
{
    AM_ViewControl::drawDecorations(context);
    AM_View_Pane::drawLayerCaption(*this, context, currentLayer);
}

void AM_View_Rack::outputControl(std::string* out)
{
    // The base writes its lines first; the rack's properties refer to the control by name. A null
    // out is tested only after this call.
    AM_ViewControl::outputControl(out);
    if (!out)
        return;
    const std::string name = AM_STD::quotableText(getName());
    // Writes the names of the units in use, default names included. The switches below are written
    // only when they differ from their initial values, which is also all that setProperty accepts
    // for them.
    for (int32_t i = 0; i < layerCount && i < kUnits; ++i)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='layer' id='%d' value='%s'",
                              name.c_str(), i, AM_STD::quotableText(unitNames[i]).c_str());
    if (movable)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='movable' id='0' value='YES'",
                              name.c_str());
    if (hideOnInit)
        AM_ScriptText::append(*out, "\nPROPERTY control='%s' name='hideOnInit' id='0' value='YES'",
                              name.c_str());
    if (!allowSwapping)
        AM_ScriptText::append(
            *out, "\nPROPERTY control='%s' name='allowSwapping' id='0' value='NO'", name.c_str());
}

void AM_View_Rack::setProperty(const char* name, int32_t id, const char* value)
{
    // The base sees every property first, also the rack's own and those with a null name or value.
    AM_ViewControl::setProperty(name, id, value);
    if (!name || !value)
        return;
    if (std::strcmp(name, "layer") == 0)
    {
        // Script lines are outside input: a unit beyond the 32 is refused.
        if (id < 0 || id >= kUnits)
        {
            AM_STD::log("ERROR: %s: unit %d outside 0..%d ignored", getName(), id, kUnits - 1);
            return;
        }
        // The count only grows, so lines may come in any order. With 2 units, id 5 makes 6, and
        // units 2 to 4 keep the names they have. Without this, outputControl would not write the
        // name back.
        if (layerCount <= id)
            setLayerCount(id + 1);
        // The value is passed as an argument, not as the format, so a percent sign in a script
        // stays plain text.
        AM_STD::sprintv(unitNames[id], "%s", value);
    }
    else if (std::strcmp(name, "movable") == 0 && std::strcmp(value, "YES") == 0)
        movable = 1;
    else if (std::strcmp(name, "hideOnInit") == 0 && std::strcmp(value, "YES") == 0)
        hideOnInit = 1;
    else if (std::strcmp(name, "allowSwapping") == 0 && std::strcmp(value, "NO") == 0)
        allowSwapping = 0;
}
