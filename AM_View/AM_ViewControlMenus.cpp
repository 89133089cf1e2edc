// The commands of the control base's skin-editor menu: the slot and
// parameter entries (which the inspector's fields open in the control's name
// too), new children, front and back, the layer mask and the listeners, each recorded for
// undo, and the lock, layers and the size of a graphic.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewControlMenuCommands.h"
#include "AM_View/AM_View_ControlsRegistrar.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

namespace
{

namespace Command = AM_ControlEditCmd;

// The module of the parameter menus, shared by every control and editor.
int32_t g_menuModule = 0;

// Records the change of the control, or of every selected control when the
// change goes to the selection, as one group.
void recordSkinChange(AM_ViewControl& control, const char* name)
{
    AM_ViewMan* viewMan = control.getViewMan();
    if (!viewMan)
        return;
    AM_ViewControl* first = control.isSelected() ? viewMan->getFirstSelected() : nullptr;
    if (!first)
        viewMan->beginUndo(new AM_ViewControl_SkinUndo(&control, name));
    for (AM_ViewControl* selected = first; selected; selected = selected->getNextSelected())
        viewMan->beginUndo(new AM_ViewControl_SkinUndo(selected, name));
}

// Opens a record of the looks and bindings of the control, its following
// siblings and everything inside them.
void recordDescendants(AM_ViewMan& viewMan, AM_ViewControl& first, const char* name)
{
    for (AM_ViewControl* control = &first; control; control = control->getNextControl())
    {
        viewMan.beginUndo(new AM_ViewControl_SkinUndo(control, name));
        if (AM_ViewControl* child = control->getFirstChildControl())
            recordDescendants(viewMan, *child, name);
    }
}

} // namespace

int32_t AM_ViewControl::getMenuModule()
{
    return g_menuModule;
}

void AM_ViewControl::setMenuModule(int32_t index)
{
    g_menuModule = index;
}

bool AM_ViewControl::handleMenuCommand(const AM_Point& point, int32_t menuContext,
                                       int32_t entryIndex, const AM_MenuEntry* entry)
{
    if (entryIndex == 0 || !entry)
        return true;
    if (menuContext == AM_MenuType_ControlMenu)
        return handleControlMenuCommand(*entry);
    if (menuContext != AM_MenuType_EditMenu)
        return false;
    const int32_t command = entry->command & 0xFFFF;
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(entry->command) >> 16);
    void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(entry->data));
    switch (command)
    {
        case Command::kGraphic:
            recordSkinChange(*this, "set graphic");
            setGraphic(static_cast<AM_Graphic*>(data), index);
            break;
        case Command::kParameter:
            recordSkinChange(*this, "connect parameter");
            connectParameterPort(index, static_cast<ParamInfo*>(data));
            break;
        case Command::kColour:
            recordSkinChange(*this, "set colour");
            setColour(static_cast<AM_Colour*>(data), index);
            fillInspector();
            break;
        case Command::kSizeToFit:
            sizeToFit(static_cast<AM_Graphic*>(data));
            return false;
        default:
            return handleEditCommand(point, command, index, data);
    }
    if (owner)
        owner->endUndo();
    return true;
}

bool AM_ViewControl::handleEditCommand(const AM_Point& point, int32_t command, int32_t index,
                                       void* data)
{
    switch (command)
    {
        case Command::kCreateControl:
            createChildOfType(point, static_cast<const AM_ControlTypeRecord*>(data));
            return true;
        case Command::kRename:
            startRename();
            return true;
        case Command::kCreateForModule:
            if (owner)
                owner->createControlsForModule(this, index);
            return true;
        case Command::kMenuModule:
            setMenuModule(index);
            return true;
        case Command::kSelectChildren:
            for (AM_ViewControl* child = getFirstChildControl(); child && owner;
                 child = child->getNextControl())
                if (child->isVisible(false))
                    owner->selectControl(child, true);
            return true;
        case Command::kLocked:
            // A change of the skin (the lock is saved): one step of its history.
            if (owner)
                owner->beginUndo(new AM_ViewControl_SkinUndo(this, "locked"));
            state ^= AM_ControlState::kLocked;
            if (owner)
                owner->endUndo();
            return true;
        case Command::kFrontBack:
            if (owner)
                owner->beginUndo(new AM_ViewControl_OrderUndo(this, "front or back"));
            moveInSiblingOrder(index == 1);
            if (owner)
                owner->endUndo();
            return true;
        case Command::kLayer:
            setCurrentLayer(index);
            return true;
        case Command::kNewLayer:
            addLayer();
            return true;
        case Command::kLayerMask:
            if (owner)
                owner->beginUndo(new AM_ViewControl_SkinUndo(this, "layer mask"));
            toggleLayerBit(index);
            if (owner)
                owner->endUndo();
            return true;
        case Command::kListener:
            if (owner)
                owner->beginUndo(new AM_ViewControl_SkinUndo(this, "listener"));
            setListener(index, static_cast<Port*>(data));
            if (owner)
                owner->endUndo();
            return true;
        case Command::kReassignChildren:
            if (AM_ViewControl* child = getFirstChildControl())
            {
                // The bindings of every control inside are one step.
                if (owner)
                    recordDescendants(*owner, *child, "reassign children");
                child->reconnectPorts(static_cast<uint32_t>(index), true);
                if (owner)
                    owner->endUndo();
            }
            return true;
        default:
            return false;
    }
}

void AM_ViewControl::createChildOfType(const AM_Point& point, const AM_ControlTypeRecord* type)
{
    if (!type || !type->factory)
        return;
    const AM_Rect rect{point.x - bounds.x, point.y - bounds.y, type->defaultWidth,
                       type->defaultHeight};
    AM_ViewControl* child = type->factory(owner, rect);
    if (!child)
        return;
    addChild(child, kAllLayers, true);
    child->setEditMode(true);
    child->showForLayer(true, kAllLayers, true);
    child->invalidate();
    if ((type->captionFlags & AM_ControlTypeRecord::kCaptionMask) != 0)
        child->createParentLabel(type->captionFlags & AM_ControlTypeRecord::kCaptionMask);
    // The new control (with its caption label) is one step of the history:
    // undo takes it away again.
    if (owner)
    {
        owner->beginUndo(new AM_ViewControl_CloneUndo(child, "create control"));
        owner->endUndo();
    }
}

void AM_ViewControl::moveInSiblingOrder(bool toBack)
{
    if (toBack)
        moveToFront();
    else
        while (AM_Tree* after = getNext())
            after->insertBefore(this);
    invalidate();
}

void AM_ViewControl::toggleLayerBit(int32_t index)
{
    if (index >= 32)
    {
        setLayerMask(kAllLayers);
        return;
    }
    if (index < 0)
        return;
    const uint32_t bit = 1u << index;
    const uint32_t mask = getLayerMask() ^ bit;
    // A control on no layer could never be shown again.
    setLayerMask(mask != 0 ? mask : bit);
}

void AM_ViewControl::sizeToFit(AM_Graphic* graphic)
{
    if (!graphic || !owner)
        return;
    // The size goes to the selected controls after this one too: each of
    // them is recorded (a resize record), so that undo gives every one back.
    constexpr int32_t kResizeRecord = 0;
    recordUndo("size to fit", kResizeRecord, false, false);
    growBy(0, 0, graphic->getWidth() - bounds.w, graphic->getHeight() - bounds.h, true);
    owner->endUndo();
}
