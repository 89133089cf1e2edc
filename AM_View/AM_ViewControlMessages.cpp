// The object messages that every control answers: selection answers,
// prototype and listener links, script writing, menu entries, port values
// and rebases, and the preferences reload.
#include "AM_View/AM_ViewControl.h"

#include "AM_View/AM_Colour.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstring>

namespace
{

// Menu command codes of the entries the messages add.
constexpr int32_t kPaneCommand = 16;
constexpr int32_t kColourCommand = 18;
constexpr uint32_t kCheckable = 0x20000;
constexpr uint32_t kChecked = 0x60000;

// The record of message 42: a zero word, then the four deltas.
struct GrowRecord
{
    uint32_t zero;
    float deltas[4];
};

using ColourMenuRecord = AM_ColourMenuRecord;

// Menus 1 and 2 after a colour menu: the colours not saved to scripts and
// the skin's default colours.
constexpr uint32_t kUnsavedColours = 1;
constexpr uint32_t kDefaultColours = 2;

} // namespace

void AM_ViewControl::receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                                    void* pointer)
{
    const bool deleted = (state & AM_ControlState::kDeleted) != 0;
    const bool editing = (state & AM_ControlState::kEditMode) != 0;
    const bool fromPrototype = sender && sender == prototype;
    switch (message)
    {
        case AM_ViewMsg::kSelectedAnswer:
            if (isSelected() && sender)
                sender->receiveMessage(this, argument, AM_ViewMsg::kSelectedAnswer, pointer);
            return;
        case AM_ViewMsg::kPrepareSave:
            // A deleted control that undo may bring back keeps its
            // listeners and clones: the writer leaves out the lines that name
            // it, and the control tells them it goes when it is destroyed.
            return;
        case AM_ViewMsg::kGoingAway:
            if (sender && sender == prototype)
                prototype = static_cast<AM_ViewControl*>(sender)->getPrototype();
            for (int32_t k = 0; k < listenerCount; ++k)
            {
                Port* link = listenerLinks[static_cast<size_t>(k)];
                if (link && link->owner == sender)
                    setListener(k, nullptr);
            }
            return;
        case AM_ViewMsg::kWriteScript:
            if (!deleted && editing)
                outputControl(static_cast<std::string*>(pointer));
            return;
        case AM_ViewMsg::kWriteProperties:
            if (!deleted && editing)
                outputProperties(static_cast<std::string*>(pointer));
            return;
        case AM_ViewMsg::kPrototypeGrew:
            if (fromPrototype && !isSelected() && pointer)
            {
                const auto* record = static_cast<const GrowRecord*>(pointer);
                growBy(record->deltas[0], record->deltas[1], record->deltas[2], record->deltas[3],
                       false);
            }
            return;
        case AM_ViewMsg::kPrototypeGraphic:
            if (fromPrototype)
                setGraphic(static_cast<AM_Graphic*>(pointer), static_cast<int32_t>(argument));
            return;
        case AM_ViewMsg::kPrototypeColour:
            if (fromPrototype)
                setColour(static_cast<AM_Colour*>(pointer), static_cast<int32_t>(argument));
            return;
        case AM_ViewMsg::kPaneEntries:
        case AM_ViewMsg::kTypeEntries:
        case AM_ViewMsg::kContainerEntries:
            addMenuEntryForMessage(message, argument, pointer);
            return;
        case AM_ViewMsg::kColourEntry:
            addColourEntry(sender, pointer);
            return;
        case AM_ViewMsg::kOfferPorts:
            offerPortsTo(sender, argument, pointer);
            return;
        case AM_ViewMsg::kControlCloned:
            // A copy listening to a control copied together with it follows
            // that control's copy.
            if (pointer && prototype && listenerCount > 0)
                takeCopyOfProvider(*static_cast<AM_ViewControl*>(pointer));
            return;
        case AM_ViewMsg::kPortValue:
            // A control taken out of the tree (kept for undo) keeps its links
            // for the way back, but follows nothing meanwhile: a deleted
            // envelope would still reshape and send its segments.
            if (deleted)
                return;
            for (int32_t k = 0; k < listenerCount; ++k)
            {
                const Port* link = listenerLinks[static_cast<size_t>(k)];
                if (link && link->owner == sender && link->definition &&
                    link->definition->index == argument)
                    listenerValueChanged(k, pointer);
            }
            return;
        case AM_ViewMsg::kGraphicChanged:
            for (AM_Graphic* graphic : graphics)
                if (graphic && graphic == pointer)
                {
                    invalidate();
                    break;
                }
            return;
        case AM_ViewMsg::kColourChanged:
            for (AM_Colour* colour : colours)
                if (colour && colour == pointer)
                {
                    invalidate();
                    break;
                }
            return;
        case AM_ViewMsg::kRebase:
            if (pointer && acceptsRebase())
                rebasePorts(argument, *static_cast<const uint32_t*>(pointer));
            return;
        case AM_ViewMsg::kViewInitialized:
            reloadPreferences();
            return;
        case AM_ViewMsg::kScaleChanged:
            boundsChanged();
            return;
        case AM_ViewMsg::kMakeVisible:
            if (!isVisible(true))
                if (AM_ViewControl* up = getParentControl())
                    up->receiveMessage(this, AM_ViewMsg::kMakeVisible, 0, nullptr);
            return;
        case AM_ViewMsg::kInstanceSize:
            if (pointer && owner)
                *static_cast<int32_t*>(pointer) +=
                    static_cast<int32_t>(owner->getControlInstanceSize(factory));
            return;
        case AM_ViewMsg::kTextInputDone:
            if (!finishRename(argument, pointer))
                AM_GuiObject::receiveMessage(sender, message, argument, pointer);
            return;
        case AM_ViewMsg::kInspectorColour:
            // A swatch of the inspector may still answer a control taken out
            // of the tree (kept for undo): it is no longer shown there, and a
            // slot set now would be no step of the history.
            if (deleted)
                return;
            {
                // The slot's colour chosen in a colour view: a step of the
                // history, as the choice in the slot's own menu is.
                AM_MenuEntry choice;
                choice.command = AM_menuCommand(static_cast<int32_t>(argument), kColourCommand);
                choice.data = reinterpret_cast<uintptr_t>(pointer);
                AM_ViewControl::handleMenuCommand({}, AM_MenuType_EditMenu, 1, &choice);
            }
            return;
        default:
            AM_GuiObject::receiveMessage(sender, message, argument, pointer);
            return;
    }
}

// Messages 47, 49 and 50 list containers and controls of a type in a menu;
// 51 lists a colour that reported itself for a colour slot's menu.
void AM_ViewControl::addMenuEntryForMessage(uint32_t message, uint32_t argument, void* pointer)
{
    if ((state & AM_ControlState::kDeleted) != 0 || !owner)
        return;
    const auto menu = static_cast<int32_t>(argument);
    switch (message)
    {
        case AM_ViewMsg::kPaneEntries:
            if (!isContainer() || layerCount < 2)
                return;
            break;
        case AM_ViewMsg::kContainerEntries:
            if (!isContainer())
                return;
            break;
        case AM_ViewMsg::kTypeEntries:
        {
            // The root view has no type name.
            const auto* query = static_cast<const AM_TypeEntryQuery*>(pointer);
            const char* typeName = getTypeName();
            if (!query || !typeName || std::strcmp(typeName, query->typeName) != 0)
                return;
            owner->addMenuItem(menu, kPaneCommand, getName(), nullptr,
                               query->checked == this ? kChecked : 0,
                               reinterpret_cast<uint64_t>(this));
            return;
        }
        default:
            return;
    }
    owner->addMenuItem(menu, kPaneCommand, getName(), nullptr, pointer == this ? kChecked : 0,
                       reinterpret_cast<uint64_t>(this));
}

void AM_ViewControl::addColourEntry(AM_Object* sender, void* pointer)
{
    auto* colour = dynamic_cast<AM_Colour*>(sender);
    const auto* record = static_cast<const ColourMenuRecord*>(pointer);
    if (!colour || !record || !owner)
        return;
    uint32_t menu = record->menu;
    if (!colour->isSavedToScript())
        menu += kUnsavedColours;
    else if (std::strncmp(colour->getName(), "default", 7) == 0)
        menu += kDefaultColours;
    const auto slot = static_cast<int32_t>(record->slot);
    owner->addMenuItem(static_cast<int32_t>(menu), (slot << 16) + kColourCommand, colour->getName(),
                       nullptr, getColour(slot) == colour ? kChecked : kCheckable,
                       reinterpret_cast<uint64_t>(colour));
}
