// The pane's skin-editor menu and its commands: the flags, the blend mode,
// renaming the current layer, adopting the selection, the pane script,
// renaming and aligning all descendants, and a rack member's reassignment
// to a module's unit; the commands of the editor's view menu.
#include "AM_View/AM_BlendModes.h"
#include "AM_View/AM_SkinEditSteps.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_View_AppearanceMenu.h"
#include "AM_View/AM_View_Interface.h"
#include "AM_View/AM_View_Pane.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{

// Goes in the low 16 bits of every command this pane's menu creates. handleMenuCommand compares
// that half first and leaves entries with another code to the base class, so the numbers in
// PaneCommand need to be unique only within this pane.
constexpr int32_t kCommandCode = 5;
constexpr uint32_t kCheckable = 0x20000;
constexpr uint32_t kChecked = 0x40000;
// Blend entries carry 100 plus the mode index in the high half, so mode 1 travels as 101. New
// PaneCommand values have to stay below this base, or they would be mistaken for a blend mode.
constexpr int32_t kBlendCommands = 100;
// The base edit menu's "reassign children" entries (high half: a module).
constexpr int32_t kReassignChildren = 22;

enum PaneCommand : int32_t
{
    kMovable = 1,
    kEmbedToLayer = 2,
    kHideOnInit = 3,
    kRenameLayer = 4,
    kRackMember = 5,
    kCollapsible = 6,
    kSaveToFile = 7,
    kEditScript = 8,
    kEnumerateChildren = 9,
    kKeepCached = 10,
    kIntegerizeChildren = 11,
    kFiltersOnBackground = 12,
    kResize = 13,
    kUncache = 14,
    kInjectFile = 16,
};

// Packs the pane's number above the shared code: kRenameLayer gives 4 * 65536 + 5 = 262149, from
// which the handler gets 4 back with >> 16 and 5 with & 0xFFFF.
int32_t command(int32_t high)
{
    return high * 65536 + kCommandCode;
}

// The checkable bit is set in both states and the checked bit joins it for any non-zero value:
// 0x20000 when off, 0x60000 when on.
uint32_t checkFlags(uint8_t on)
{
    return kCheckable | (on ? kChecked : 0u);
}

// The node, its later siblings, then its children: the order in which the
// pane renames and aligns its descendants.
void walkDescendants(AM_ViewControl* node, const std::function<void(AM_ViewControl*)>& visit)
{
    // Ends both recursions, and makes a pane without children a walk of no steps.
    if (!node)
        return;
    // The visitor runs before the node's links are read, so it must not detach or delete the node.
    // For siblings A and B with one child each, the order is A, B, B's child, A's child. Recursion
    // also runs along siblings, so the depth grows with their number.
    visit(node);
    walkDescendants(node->getNextControl(), visit);
    walkDescendants(node->getFirstChildControl(), visit);
}

} // namespace

namespace
{

// A rack member given a module: its first layer takes the module's name and
// its rack gives it the unit of that name (message 99).
void reassignRackMember(AM_View_Pane& pane, int32_t moduleIndex)
{
    AM_STD::log("reassigning Rackmember!");
    AM_ViewMan* viewMan = pane.getViewMan();
    AM_View_Interface* provider = viewMan ? viewMan->getViewInterface() : nullptr;
    const AM_ModuleInfo* module = provider ? provider->getModuleInfo(moduleIndex) : nullptr;
    // Without a view manager, an interface or a module at this index, neither the layer name nor
    // the unit is touched.
    if (!module)
        return;
    AM_STD::log("setting first layer name to %s", module->shortName);
    pane.setLayerName(0, module->shortName);
    AM_STD::log("asking parent to set us straight from %X", pane.getLayerMask());
    // The message takes a non-const pointer while the module record is const, so the parent gets a
    // local copy. It is as large as the module's own field, so the lookup works with the whole
    // name even where the layer name was cut to 31 characters.
    char unitName[sizeof module->shortName];
    AM_STD::sprintv(unitName, "%s", module->shortName);
    // The unit is assigned by the parent alone; a pane without one only gets the new layer name.
    // The layer mask is logged before and after because the parent may change it while handling
    // this message.
    if (AM_ViewControl* parent = pane.getParentControl())
        parent->receiveMessage(&pane, AM_ViewMsg::kRackUnitLookup, 0, unitName);
    AM_STD::log("to %X", pane.getLayerMask());
}

} // namespace

bool AM_View_Pane::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return false;
    // With open false the entries are only appended, and beginning and showing the menu is left to
    // the caller. The same flag guards showMenu below, so the two calls stay paired.
    if (open)
        viewMan->beginMenu(this, point, AM_MenuType_EditMenu);
    viewMan->addMenuItem(0, 0, getName(), this, AM_MenuEntry::kOwnedText, 0);
    // Embedding acts on the selected controls, so its submenu appears only while something is
    // selected.
    if (viewMan->getFirstSelected())
    {
        viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
        const int32_t selection = viewMan->addSubMenu(0, "Selection", this, false);
        viewMan->addMenuItem(selection, command(kEmbedToLayer), "embed to Layer", this, 0, 0);
    }
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    // Large enough for the longest label: 7 characters of "rename ", 31 of the layer name and the
    // zero make 39 bytes.
    char rename[64];
    AM_STD::sprintv(rename, "rename %s", layerNames[currentLayer]);
    viewMan->addMenuItem(0, command(kRenameLayer), rename, this, AM_MenuEntry::kOwnedText, 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    // The flags are read while the menu is built, so the check marks show the state at that
    // moment. A new switch needs a row here and a case in handleMenuCommand.
    const struct
    {
        int32_t id;
        const char* text;
        uint8_t on;
    } checks[] = {{kMovable, "movable", movable},
                  {kHideOnInit, "hideOnInit", hideOnInit},
                  {kRackMember, "RackMember", rackMember},
                  {kCollapsible, "collapsible", collapsible},
                  {kKeepCached, "keepOffscreenCached", keepOffscreenCached},
                  {kFiltersOnBackground, "filtersOnBackground", filtersOnBackground}};
    for (const auto& check : checks)
        viewMan->addMenuItem(0, command(check.id), check.text, this, checkFlags(check.on), 0);
    const int32_t blend = viewMan->addSubMenu(0, "Blendmode", this, false);
    for (int32_t i = 0; i < AM_BlendMode::kCount; ++i)
        viewMan->addMenuItem(blend, command(kBlendCommands + i),
                             blendModeNames[static_cast<size_t>(i)].c_str(), this,
                             checkFlags(i == blendMode ? 1 : 0), 0);
    viewMan->addMenuItem(0, 0, "-", this, AM_MenuEntry::kSeparator, 0);
    const struct
    {
        int32_t id;
        const char* text;
    } actions[] = {{kSaveToFile, "save to file"},
                   {kEditScript, "edit script"},
                   {kEnumerateChildren, "enumerate children"},
                   {kIntegerizeChildren, "integerize children"},
                   {kResize, "resize"},
                   {kUncache, "un-cache"},
                   {kInjectFile, "inject file"}};
    for (const auto& action : actions)
        viewMan->addMenuItem(0, command(action.id), action.text, this, 0, 0);
    if (open)
        viewMan->showMenu(this, AM_MenuType_EditMenu);
    return true;
}

bool AM_View_Pane::handleMenuCommand(const AM_Point& point, int32_t menuContext, int32_t entryIndex,
                                     const AM_MenuEntry* entry)
{
    // Tested ahead of the pane's own commands because this entry carries the base menu's code, 22
    // instead of 5, with the module index in the high half. For a pane that is no rack member the
    // entry goes straight to the base handler.
    if (rackMember && entry && menuContext == AM_MenuType_EditMenu &&
        (entry->command & 0xFFFF) == kReassignChildren)
    {
        // The first layer's name and the unit taken, with the bindings of the
        // children that the base handler records, are one step of the history.
        AM_ViewMan* viewMan = getViewMan();
        if (viewMan)
        {
            // Both records have to exist before reassignRackMember runs, since the field record is
            // given the first layer's name as it stands now.
            viewMan->beginUndo(new AM_ViewControl_SkinUndo(this, "reassign children"));
            viewMan->beginUndo(
                new AM_ViewControl_FieldUndo(this, "layer", layerNames[0], kLayerNameBytes));
        }
        reassignRackMember(*this, entry->command >> 16);
        // The base handler still gets the entry, because the pane's part covers only its own name
        // and unit, not the bindings of its children.
        const bool handled =
            AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
        // Closes the step when the base handler had no children to record.
        if (viewMan)
            viewMan->endUndo();
        return handled;
    }
    if (menuContext == 0 && getViewMan())
    {
        // The editor's view menu (AM_ViewMan::showViewMenu).
        AM_AppearanceMenu::ProviderStore store(*getViewMan());
        const AM_AppearanceMenu::Handled done =
            AM_AppearanceMenu::handleCommand(*getViewMan(), entry, store);
        // An entry the appearance menu does not recognise falls through to the check below, which
        // passes context 0 on to the base class.
        if (done.handled)
            return done.result;
    }
    if (!entry || menuContext != AM_MenuType_EditMenu || (entry->command & 0xFFFF) != kCommandCode)
        return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
    AM_ViewMan* viewMan = getViewMan();
    const int32_t high = entry->command >> 16;
    // A switch the skin saves is one step of the skin editor's history.
    const auto toggle = [this](const char* name, uint8_t& flag)
    { AM_SkinEditSteps::changeSavedField(*this, name, flag, [&flag] { flag = flag ? 0 : 1; }); };
    switch (high)
    {
        case kMovable:
            toggle("movable", movable);
            break;
        case kHideOnInit:
            toggle("hideOnInit", hideOnInit);
            break;
        case kRackMember:
            toggle("RackMember", rackMember);
            break;
        case kCollapsible:
            toggle("collapsible", collapsible);
            break;
        case kKeepCached:
            toggle("keepOffscreenCached", keepOffscreenCached);
            break;
        case kFiltersOnBackground:
            toggle("filtersOnBackground", filtersOnBackground);
            break;
        case kEmbedToLayer:
            AM_STD::log("wanna send AM_Message_PaneEmbedToLayerReply");
            if (AM_ViewControl* first = viewMan ? viewMan->getFirstSelected() : nullptr)
            {
                AM_STD::log("sending!");
                // The move of the whole selection is one step of the history.
                AM_ViewControl_ParentUndo::recordSelection(*viewMan, "embed to Layer");
                // This pane is the sender and the mask names its current layer: layer index 3
                // gives 1 << 3 = 8. The unsigned 1 matters for index 31, whose bit would not fit a
                // signed int.
                first->selectionMessage(this, AM_ViewMsg::kPaneEmbedToLayerReply,
                                        1u << currentLayer, nullptr);
                viewMan->endUndo();
            }
            break;
        case kRenameLayer:
            // The index is stored because the current layer may change before the input ends. The
            // old name is copied first, as the input then writes directly into layerNames.
            renamedLayer = currentLayer;
            std::memcpy(renamedLayerBefore, layerNames[currentLayer], kLayerNameBytes);
            if (viewMan)
                viewMan->beginTextInput(this, kLayerNameBytes, layerNames[currentLayer],
                                        layerNames[currentLayer], false);
            break;
        case kSaveToFile:
            if (viewMan)
                viewMan->savePaneScript(this);
            break;
        case kEnumerateChildren:
            enumerateChildren();
            break;
        case kIntegerizeChildren:
            integerizeChildren();
            break;
        case kResize:
            // Runs the pane's reaction to a size change without changing the size, then logs if
            // there is still no buffer afterwards.
            boundsChanged();
            if (!offscreen)
                AM_STD::log("getOffScreenContext() == NULL");
            break;
        case kUncache:
            // Only marks the buffer's content as outdated; the buffer itself stays allocated.
            offscreenValid = 0;
            break;
        case kInjectFile:
            if (viewMan)
                viewMan->injectSetup(true, this);
            break;
        default:
            if (high > kBlendCommands && high < kBlendCommands + AM_BlendMode::kCount)
            {
                AM_SkinEditSteps::changeSavedField(*this, "BlendMode", blendMode,
                                                   [this, high]
                                                   { blendMode = high - kBlendCommands; });
                // The new mode affects how the pane looks, so it asks for a repaint.
                invalidate();
            }
            break;
    }
    // Reached for every entry with the pane's code, so the base class does not see these commands.
    return true;
}

void AM_View_Pane::enumerateChildren()
{
    AM_ViewMan* viewMan = getViewMan();
    // Counts through the whole subtree and not per parent, which keeps the numbers distinct. In a
    // pane named "Mix", a first child of type "Pane" becomes "MixPa0" and a following "Surface"
    // becomes "MixSu1".
    int32_t counter = 0;
    walkDescendants(getFirstChildControl(),
                    [&](AM_ViewControl* node)
                    {
                        // A missing type name counts as empty, and each missing letter becomes an
                        // underscore.
                        const char* type = node->getTypeName() ? node->getTypeName() : "";
                        const char first = type[0] ? type[0] : '_';
                        const char second = type[0] && type[1] ? type[1] : '_';
                        char fresh[64];
                        AM_STD::sprintv(fresh, "%s%c%c%d", getName(), first, second, counter);
                        // A name has room for 31 characters. When the result is longer, type
                        // letters and number move to the front so that the cut below takes the end
                        // of the pane's name and not the number. A pane name of 30 characters with
                        // "Pa0" makes 33, and the last two characters of the pane's name are lost.
                        if (std::strlen(fresh) >= 32)
                            AM_STD::sprintv(fresh, "%c%c%d%s", first, second, counter, getName());
                        fresh[31] = 0;
                        // The new names together are one step of the history.
                        if (viewMan)
                            viewMan->beginUndo(new AM_ViewControl_SkinUndo(node, "enumerate"));
                        // Follows the record, which must be made while the node still has its old
                        // name.
                        node->setName(fresh);
                        ++counter;
                    });
    if (viewMan)
        viewMan->endUndo();
}

void AM_View_Pane::integerizeChildren()
{
    // The rectangles of all descendants before the change are one step of
    // the history; each record gives back its own rectangle only (a resize
    // record), whatever order undo walks them in.
    constexpr int32_t kResizeRecord = 0;
    AM_ViewMan* viewMan = getViewMan();
    AM_ViewControl* first = getFirstChildControl();
    // The same condition guards endUndo at the end, so a step is closed only if one was opened
    // here.
    if (viewMan && first)
        first->recordUndo("integerize children", kResizeRecord, true, true);
    walkDescendants(first,
                    [](AM_ViewControl* node)
                    {
                        // Copied by value, because getRect points at the control's own rectangle,
                        // which the move changes before the size is read.
                        const AM_Rect r = *node->getRect();
                        // Moves by the difference to the whole number nearer zero: x = 10.7 moves
                        // by -0.7 to 10, and x = -3.4 moves by 0.4 to -3.
                        node->moveBy(std::trunc(r.x) - r.x, std::trunc(r.y) - r.y, false, false);
                        const float h = std::trunc(r.h);
                        float w = std::trunc(r.w);
                        // Truncation can pull a nearly square control apart, so a width within one
                        // unit of the height takes the height: 24.9 by 25.2 truncates to 24 by 25
                        // and becomes 25 by 25.
                        if (std::fabs(w - h) <= 1.0f)
                            w = h;
                        node->resizeTo(w, h);
                    });
    if (viewMan && first)
        viewMan->endUndo();
}
