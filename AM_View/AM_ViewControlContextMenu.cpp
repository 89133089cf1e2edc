// The control base's skin-editor menu: the control types and modules a
// container can be filled with, the parameters, listeners, graphics and
// colours of the control's slots, its layer mask and a pane's layers, and
// the editing actions (size to fit, front and back, lock, rename, select
// children).
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AM_View/AM_View_Interface.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <array>
#include <cstdint>

namespace
{

using namespace AM_ControlEditCmd;

constexpr uint32_t kCheckable = AM_Menu::Flag::kCheckable;
// An entry that is on carries the checkable bit as well, so the two constants differ in the mark
// alone.
constexpr uint32_t kChecked = AM_Menu::Flag::kCheckable | AM_Menu::Flag::kChecked;
// The parameter menus list every module's parameters per port below this
// many combinations of ports and modules, else one module at a time.
constexpr int32_t kFullParameterMenu = 101;
// Width of layerMask. As an index it lies one past the last bit, which the "all layers" entry
// takes as its number.
constexpr int32_t kLayerBits = 32;

uint32_t checkedIf(bool on)
{
    return on ? kChecked : kCheckable;
}

// The names are formatted once, on the first call, into a static table, so the returned pointer
// outlives the menu that shows it. Bit 0 gives "Layer 1", bit 31 "Layer 32"; callers must keep the
// index in that range.
const char* fixedLayerName(int32_t bit)
{
    static const auto names = []
    {
        std::array<AM_String32, kLayerBits> table{};
        char name[AM_String32::kCapacity + 1];
        for (int32_t i = 0; i < kLayerBits; ++i)
        {
            AM_STD::sprintv(name, "Layer %d", i + 1);
            table[static_cast<size_t>(i)] = name;
        }
        return table;
    }();
    return names[static_cast<size_t>(bit)].c_str();
}

void separator(AM_ViewMan& viewMan, AM_ViewControl* control, int32_t menu = 0)
{
    viewMan.addMenuItem(menu, 0, "-", control, AM_MenuEntry::kSeparator, 0);
}

} // namespace

// Entries are added between beginEditMenu and endEditMenu, and both ways out end in endEditMenu,
// whose result is returned. Outside edit mode, or without a view manager, nothing is added in
// between.
bool AM_ViewControl::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = beginEditMenu(point, open);
    if (!viewMan || !viewMan->isEditMode())
        return endEditMenu(open);
    if (isContainer())
        addCreateMenus(*viewMan);
    if (portCount > 0)
        addParameterMenus(*viewMan);
    if (listenerCount > 0)
    {
        const int32_t listeners = viewMan->addSubMenu(0, "Listeners", this, false);
        for (int32_t k = 0; k < listenerCount; ++k)
        {
            const PortDefinition* definition = getListenerPort(k);
            // The submenu's number goes by address along with the listener's index, so the handler
            // of kOfferPorts knows which listener it serves and where. The variable lasts for one
            // pass of the loop.
            uint32_t subMenu = static_cast<uint32_t>(
                viewMan->addSubMenu(listeners, definition ? definition->name : "", this, false));
            sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kOfferPorts, static_cast<uint32_t>(k),
                        &subMenu);
        }
    }
    addSlotMenus(*viewMan);
    addLayerMenus(*viewMan);
    addEditingEntries(*viewMan);
    return endEditMenu(open);
}

void AM_ViewControl::addCreateMenus(AM_ViewMan& viewMan)
{
    const int32_t create = viewMan.addSubMenu(0, "create control", this, false);
    // The loop variable has to stay a reference: the entry carries the record's address as its
    // data, and the address of a copy would dangle after the pass.
    if (AM_View_ControlsRegistrar::exists())
        for (const AM_ControlTypeRecord& type : AM_View_ControlsRegistrar::instance().getTypes())
            viewMan.addMenuItem(create, kCreateControl, type.name, this, 0,
                                reinterpret_cast<uintptr_t>(&type));
    separator(viewMan, this, create);
    // No provider counts as no modules, so the loops below do not run and do not dereference it;
    // their submenus stay empty.
    AM_View_Interface* provider = viewMan.getViewInterface();
    const int32_t modules = provider ? provider->getNumModules() : 0;
    const int32_t forModule = viewMan.addSubMenu(create, "module", this, false);
    // A module without info is skipped, but m keeps the provider's numbering, so the command still
    // carries the right index.
    for (int32_t m = 0; m < modules; ++m)
        if (const AM_ModuleInfo* module = provider->getModuleInfo(m))
            viewMan.addMenuItem(forModule, AM_menuCommand(m, kCreateForModule), module->shortName,
                                this, 0, 0);
    separator(viewMan, this, create);
    const int32_t reassign = viewMan.addSubMenu(create, "reassign children", this, false);
    for (int32_t m = 0; m < modules; ++m)
        if (const AM_ModuleInfo* module = provider->getModuleInfo(m))
            viewMan.addMenuItem(reassign, AM_menuCommand(m, kReassignChildren), module->shortName,
                                this, 0, 0);
}

// Scans the provider's whole parameter list on each call and keeps what belongs to one module and
// suits the port. The full menu calls it once per port and module, so the cost grows with their
// product.
void AM_ViewControl::addModuleParameters(AM_ViewMan& viewMan, int32_t menu, int32_t port,
                                         int32_t moduleIndex)
{
    AM_View_Interface* provider = viewMan.getViewInterface();
    const PortDefinition* definition = getPortDefinition(port);
    const ParamInfo* current = getParamInfo(port);
    const int32_t count = provider ? provider->getNumParameters(false) : 0;
    for (int32_t i = 0; definition && i < count; ++i)
    {
        ParamInfo* parameter = provider->getParamInfo(i, false);
        if (!parameter || parameter->moduleIndex != moduleIndex ||
            (parameter->flags & AM_ParamFlag::kInternal) != 0 ||
            !definition->accepts(parameter->type))
            continue;
        // The command holds the port and the data the parameter's address, so one choice names
        // both ends of the assignment. The mark compares addresses; a null current matches
        // nothing.
        viewMan.addMenuItem(menu, AM_menuCommand(port, kParameter), parameter->longName, this,
                            checkedIf(parameter == current),
                            reinterpret_cast<uintptr_t>(parameter));
    }
}

void AM_ViewControl::addParameterMenus(AM_ViewMan& viewMan)
{
    AM_View_Interface* provider = viewMan.getViewInterface();
    const int32_t modules = provider ? provider->getNumModules() : 0;
    const int32_t parameters = viewMan.addSubMenu(0, "Parameters", this, false);
    // Ten ports and ten modules make 100 and get the full menu; one more combination gets the
    // short one. Without modules the product is 0, so the code after this branch can count on a
    // provider with at least one module.
    if (portCount * modules < kFullParameterMenu)
    {
        for (int32_t p = 0; p < portCount; ++p)
        {
            const PortDefinition* definition = getPortDefinition(p);
            const int32_t portMenu =
                viewMan.addSubMenu(parameters, definition ? definition->name : "", this, false);
            for (int32_t m = 0; m < modules; ++m)
                if (const AM_ModuleInfo* module = provider->getModuleInfo(m))
                    addModuleParameters(
                        viewMan, viewMan.addSubMenu(portMenu, module->shortName, this, false), p,
                        m);
        }
        return;
    }
    // A remembered index outside the provider's range falls back to 0 and is stored again: with 5
    // modules, 7 becomes 0.
    int32_t chosen = getMenuModule();
    if (chosen < 0 || chosen >= modules)
        chosen = 0;
    setMenuModule(chosen);
    const AM_ModuleInfo* module = provider->getModuleInfo(chosen);
    // The title is a local buffer that ends with this method, hence the kOwnedText flag on its
    // entry.
    char title[AM_MenuEntry::kTextBytes];
    AM_STD::sprintv(title, "Module: %s", module ? module->shortName : "");
    viewMan.addMenuItem(parameters, 0, title, this, AM_MenuEntry::kOwnedText, 0);
    for (int32_t p = 0; p < portCount; ++p)
    {
        const PortDefinition* definition = getPortDefinition(p);
        addModuleParameters(
            viewMan,
            viewMan.addSubMenu(parameters, definition ? definition->name : "", this, false), p,
            chosen);
    }
    const int32_t select = viewMan.addSubMenu(parameters, "Select Module", this, false);
    for (int32_t m = 0; m < modules; ++m)
        if (const AM_ModuleInfo* each = provider->getModuleInfo(m))
            viewMan.addMenuItem(select, AM_menuCommand(m, kMenuModule), each->shortName, this,
                                checkedIf(m == chosen), 0);
}

void AM_ViewControl::addSlotMenus(AM_ViewMan& viewMan)
{
    if (graphicCount > 0)
    {
        const int32_t menu = viewMan.addSubMenu(0, "Graphics", this, false);
        for (int32_t slot = 0; slot < graphicCount; ++slot)
        {
            const int32_t slotMenu =
                viewMan.addSubMenu(menu, getGraphicSlotName(slot), this, false);
            viewMan.addMenuItem(slotMenu, AM_menuCommand(slot, kGraphic), "none", this, 0, 0);
            viewMan.addGraphicsMenu(slotMenu, AM_menuCommand(slot, kGraphic));
        }
    }
    if (colourCount > 0)
    {
        const int32_t menu = viewMan.addSubMenu(0, "Colours", this, false);
        for (int32_t slot = 0; slot < colourCount; ++slot)
        {
            // The colours answer into the slot's menu and the two after it.
            const int32_t slotMenu = viewMan.addSubMenu(menu, getColourSlotName(slot), this, false);
            // These two submenus must follow the slot's own directly, since the record names the
            // slot's menu alone. For a slot menu numbered 7 they are 8 and 9; another submenu
            // added in between would take one of these numbers.
            viewMan.addSubMenu(slotMenu, "standard", this, false);
            viewMan.addSubMenu(slotMenu, "default", this, false);
            viewMan.addMenuItem(slotMenu, AM_menuCommand(slot, kColour), "none", this, 0, 0);
            AM_ColourMenuRecord record;
            record.menu = static_cast<uint32_t>(slotMenu);
            record.slot = static_cast<uint32_t>(slot);
            sendMessage(AM_ViewKind::kColour, AM_Msg::kAnswerBack, AM_ViewMsg::kColourEntry,
                        &record);
        }
    }
}

// Two sets of layers are listed. The bits of the mask are named after the parent's layers, while
// the "Layers" menu shows this control's own and appears only if it has some.
void AM_ViewControl::addLayerMenus(AM_ViewMan& viewMan)
{
    const int32_t mask = viewMan.addSubMenu(0, "LayerMask", this, false);
    const AM_ViewControl* parent = getParentControl();
    for (int32_t bit = 0; bit < kLayerBits; ++bit)
    {
        const char* name = parent ? parent->getLayerName(bit) : nullptr;
        // A layerMask of 5 checks the entries of bits 0 and 2, shown as "Layer 1" and "Layer 3"
        // unless the parent names them.
        viewMan.addMenuItem(mask, AM_menuCommand(bit, kLayerMask),
                            name ? name : fixedLayerName(bit), this,
                            checkedIf((layerMask >> bit) & 1u), 0);
    }
    separator(viewMan, this, mask);
    viewMan.addMenuItem(mask, AM_menuCommand(kLayerBits, kLayerMask), "all layers", this, 0, 0);
    if (getLayerCount() > 0)
    {
        separator(viewMan, this);
        const int32_t layers = viewMan.addSubMenu(0, "Layers", this, false);
        viewMan.addMenuItem(layers, kNewLayer, "Create New", this, 0, 0);
        separator(viewMan, this, layers);
        for (int32_t layer = 0; layer < getLayerCount(); ++layer)
        {
            // The layer count may exceed the table of fixed names, so the index wraps: layer 33
            // without a name shows "Layer 2", while its command keeps 33.
            const char* name = getLayerName(layer);
            viewMan.addMenuItem(layers, AM_menuCommand(layer, kLayer),
                                name ? name : fixedLayerName(layer % kLayerBits), this, 0, 0);
        }
    }
}

void AM_ViewControl::addEditingEntries(AM_ViewMan& viewMan)
{
    // 0 is the top-level menu, so here it can mean that the submenu is not made yet. The first
    // slot that holds a graphic makes it, so a control without graphics gets no empty submenu.
    int32_t fit = 0;
    for (int32_t slot = 0; slot < graphicCount; ++slot)
        if (AM_Graphic* graphic = getGraphic(slot))
        {
            if (fit == 0)
                fit = viewMan.addSubMenu(0, "size to fit", this, false);
            viewMan.addMenuItem(fit, kSizeToFit, graphic->getName(), this, 0,
                                reinterpret_cast<uintptr_t>(graphic));
        }
    separator(viewMan, this);
    viewMan.addMenuItem(0, AM_menuCommand(0, kFrontBack), "bring to front", this, 0, 0);
    viewMan.addMenuItem(0, AM_menuCommand(1, kFrontBack), "send to back", this, 0, 0);
    // The kLocked bit behind this mark is the one beginDrag tests before it starts a move or
    // resize in edit mode.
    if ((state & AM_ControlState::kNoLockEntry) == 0)
        viewMan.addMenuItem(0, kLocked, "locked", this,
                            checkedIf((state & AM_ControlState::kLocked) != 0), 0);
    viewMan.addMenuItem(0, kRename, "Rename Control", this, 0, 0);
    if (getFirstChildControl())
        viewMan.addMenuItem(0, kSelectChildren, "Select Children", this, 0, 0);
}
