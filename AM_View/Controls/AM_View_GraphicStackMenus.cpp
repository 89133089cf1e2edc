// The graphic stack control's menus: the popup that creates stacks,
// folders, filter and image elements, and the skin editor's menu that
// attaches the node view.
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_View_StackFilters.h"
#include "AM_View/AM_View_StackGraphic.h"
#include "AM_View/Controls/AM_View_EditMenu.h"
#include "AM_View/Controls/AM_View_GraphicStack.h"
#include "AM_View/Controls/AM_View_NodeView.h"
#include "AM_View/Controls/AM_View_StackUndo.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <atomic>
#include <cstring>

namespace
{

constexpr uint32_t kCheckedChoice = 0x60000;
// Numbers the filter graphics the menu makes, process-wide.
std::atomic<int32_t> g_filterCounter{0};

// Calls visit for every graphic of the tree from first on (children and
// later siblings), depth first.
template <typename Visit>
void forEachGraphic(AM_Tree* first, Visit& visit, int depth = 0)
{
    // Frames and folders of graphics nest a few levels; the bound keeps a
    // malformed tree from running the stack out.
    constexpr int kMaxGraphicDepth = 64;
    if (depth > kMaxGraphicDepth)
        return;
    for (AM_Tree* node = first; node; node = node->getNext())
    {
        if (auto* graphic = dynamic_cast<AM_Graphic*>(node))
            visit(*graphic);
        forEachGraphic(node->getFirstChild(), visit, depth + 1);
    }
}

} // namespace

void AM_ViewGraphicControl::buildPopupMenu(const AM_Point& point)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan)
        return;
    viewMan->beginMenu(this, point, AM_MenuType_ControlMenu);
    if (editedStack)
    {
        const int32_t addNew = viewMan->addSubMenu(0, "Add New...", this, false);
        for (const AM_PropertyName& kind : stackFilterKinds)
            if (kind[0] != 0)
                viewMan->addMenuItem(addNew,
                                     AM_menuCommand(kAddNewItem, AM_EditMenuCmd_ControlSpecific),
                                     kind, this, 0, 0);
        viewMan->addMenuItem(0, AM_menuCommand(kNewFolderItem, AM_EditMenuCmd_ControlSpecific),
                             "New Folder", this, 0, 0);
        const int32_t graphics = viewMan->addSubMenu(0, "Add Graphic", this, false);
        viewMan->addGraphicsMenu(graphics, AM_menuCommand(1, kAddGraphicCode));
    }
    viewMan->addMenuItem(0, AM_menuCommand(kNewStackItem, AM_EditMenuCmd_ControlSpecific),
                         "New Stack", this, 0, 0);
    auto offer = [&](AM_Graphic& graphic)
    {
        if (std::strcmp(graphic.getTypeName(), "stack") != 0)
            return;
        viewMan->addMenuItem(0, AM_menuCommand(kStackItem, AM_EditMenuCmd_ControlSpecific),
                             graphic.getName(), this,
                             &graphic == static_cast<AM_Graphic*>(editedStack) ? kCheckedChoice : 0,
                             reinterpret_cast<uintptr_t>(&graphic));
    };
    forEachGraphic(viewMan->getGraphics(), offer);
    viewMan->showMenu(this, AM_MenuType_ControlMenu);
}

bool AM_ViewGraphicControl::buildContextMenu(const AM_Point& point, bool open)
{
    AM_ViewMan* viewMan = getViewMan();
    if (!viewMan || !AM_View_EditMenu::begin(*this, point, open))
        return false;
    const int32_t views = viewMan->addSubMenu(0, "Attach NodeView", this, false);
    AM_TypeEntryQuery query;
    AM_STD::sprintv(query.typeName, "%s", "NodeView");
    query.checked = clientNodeView;
    viewMan->sendMessage(AM_ViewKind::kControl, AM_ViewMsg::kTypeEntries,
                         static_cast<uint32_t>(views), &query);
    return AM_View_EditMenu::finish(*this, open);
}

void AM_ViewGraphicControl::insertElement(AM_View_StackElement* element)
{
    // A stack that a skin names without elements first gets the open root
    // folder a new stack starts with: a stack paints only through a root
    // folder, and the node view lists the root's layers.
    if (!editedStack->getRoot())
    {
        auto* root = new AM_View_StackFolder();
        root->setOpen(true);
        root->setController(this);
        editedStack->insertElement(root);
        editedStack->prepareLayers(bounds);
        if (clientNodeView)
            clientNodeView->setRootNode(root);
    }
    // One step of the history: undo takes the element out again.
    AM_View_StackUndo::open(*this, "add layer", editedStack->getRoot());
    editedStack->insertElement(element);
    if (clientNodeView)
        clientNodeView->invalidate();
    element->setController(this);
    if (AM_View_StackElement* root = editedStack->getRoot())
        root->deselectTree();
    element->setSelected(true);
    if (AM_ViewMan* viewMan = getViewMan())
        viewMan->endUndo();
    invalidate();
}

void AM_ViewGraphicControl::createStack()
{
    AM_ViewMan* viewMan = getViewMan();
    AM_STD::log("creating new StackGraphic");
    auto* stack = new AM_View_StackGraphic(viewMan, 0);
    auto* root = new AM_View_StackFolder();
    root->setOpen(true);
    stack->insertElement(root);
    viewMan->addGraphic(stack);
    // A graphic of the skin the history cannot take back: the skin is
    // edited all the same.
    viewMan->setUnsavedEdits(true);
    editStack(stack);
}

void AM_ViewGraphicControl::addFilter(const char* kind)
{
    AM_ViewMan* viewMan = getViewMan();
    AM_Graphic* filter = nullptr;
    const char* prefix = nullptr;
    if (std::strcmp(kind, "blur") == 0)
    {
        filter = new AM_View_StackBlur(viewMan, 0);
        prefix = "Blur";
    }
    else if (std::strcmp(kind, "hsv") == 0)
    {
        filter = new AM_View_StackHSV(viewMan, 0);
        prefix = "HSV";
    }
    else
    {
        AM_STD::log("%s: no filter of kind %s is made", getName(), kind);
        return;
    }
    char name[32] = {};
    AM_STD::sprintv(name, "%s %d", prefix, g_filterCounter.fetch_add(1) + 1);
    filter->setName(name);
    viewMan->addGraphic(filter);
    addGraphicElement(filter);
}

void AM_ViewGraphicControl::addGraphicElement(AM_Graphic* graphic)
{
    auto* element = new AM_View_StackImage();
    element->setGraphic(graphic, &bounds);
    insertElement(element);
}

bool AM_ViewGraphicControl::hasRoomForLayer()
{
    if (editedStack->hasRoomFor(nullptr))
        return true;
    // A skin reads back no more: the layer would be lost at the next load.
    AM_STD::log("%s: stack %s has no room for another layer here (a skin keeps %d layers, %d "
                "levels deep)",
                getName(), editedStack->getName(), AM_View_StackGraphic::kMaxElements,
                AM_View_StackGraphic::kMaxDepth);
    return false;
}

bool AM_ViewGraphicControl::handlePopupCommand(int32_t low, int32_t high, const AM_MenuEntry& entry)
{
    if (low == kAddGraphicCode)
    {
        auto* graphic = reinterpret_cast<AM_Graphic*>(static_cast<uintptr_t>(entry.data));
        if (!graphic)
            return true;
        AM_STD::log("setting EditGraphic: %s", graphic->getName());
        if (editedStack)
        {
            // A stack that paints the edited one would paint itself
            // without end.
            auto* stack = dynamic_cast<AM_View_StackGraphic*>(graphic);
            if (stack && stack->paints(editedStack))
                AM_STD::log("%s: %s is not added to stack %s, which it shows", getName(),
                            graphic->getName(), editedStack->getName());
            else if (hasRoomForLayer())
                addGraphicElement(graphic);
        }
        else
            setGraphic(graphic, kEditImageGraphic);
        return true;
    }
    switch (high)
    {
        case kNewStackItem:
            createStack();
            return true;
        case kNewFolderItem:
            AM_STD::log("creating new Folder");
            if (editedStack && hasRoomForLayer())
            {
                auto* folder = new AM_View_StackFolder();
                folder->prepareLayers(*getViewMan(), bounds);
                insertElement(folder);
            }
            return true;
        case kStackItem:
        {
            auto* graphic = reinterpret_cast<AM_Graphic*>(static_cast<uintptr_t>(entry.data));
            // Only a stack is edited here; the entry's data names one.
            if (auto* stack = dynamic_cast<AM_View_StackGraphic*>(graphic))
                editStack(stack);
            return true;
        }
        case kAddNewItem:
            if (editedStack && entry.text && hasRoomForLayer())
                addFilter(entry.text);
            return true;
        default:
            return false;
    }
}

bool AM_ViewGraphicControl::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                              int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (!entry || entryIndex == 0)
        return true;
    const int32_t low = entry->command & 0xFFFF;
    const int32_t high = (entry->command >> 16) & 0xFFFF;
    AM_STD::log("command %d %d", low, high);
    if (menuContext == AM_MenuType_ControlMenu && getViewMan() &&
        (low == AM_EditMenuCmd_ControlSpecific || low == kAddGraphicCode) &&
        handlePopupCommand(low, high, *entry))
        return true;
    if (menuContext == AM_MenuType_EditMenu && low == AM_EditMenuCmd_ControlSpecific)
        return true;
    if (menuContext == AM_MenuType_EditMenu && low == AM_EditMenuCmd_Object)
    {
        if (high == 0)
        {
            auto* control = reinterpret_cast<AM_ViewControl*>(static_cast<uintptr_t>(entry->data));
            if (auto* view = dynamic_cast<AM_View_NodeView*>(control))
            {
                AM_STD::log("Yay! clientNodeView = (AM_View_NodeView*) inAM_MenuItem->data;");
                // The skin saves the link: one step of the history.
                AM_View_EditMenu::changeLinks(
                    *this, "Attach NodeView",
                    [this]
                    {
                        AM_View_NodeView* was = clientNodeView;
                        return [this, was] { setClientNodeView(was); };
                    },
                    [this, view] { setClientNodeView(view); });
            }
        }
        invalidate();
        return true;
    }
    return AM_ViewControl::handleMenuCommand(point, menuContext, entryIndex, entry);
}
