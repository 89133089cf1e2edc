// The control base's skin-editor menu commands: those of the slot and
// parameter menus that the inspector's fields open in the
// control's name, each recorded for undo.
#include "AM_View/AM_Colour.h"
#include "AM_View/AM_Graphic.h"
#include "AM_View/AM_UndoObject.h"
#include "AM_View/AM_ViewControl.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

namespace
{

// The skin-editor commands of the low 16 bits of an entry's command word.
namespace Command
{
constexpr int32_t kGraphic = 4;
constexpr int32_t kParameter = 6;
constexpr int32_t kMenuModule = 7;
constexpr int32_t kLayer = 13;
constexpr int32_t kColour = 18;
} // namespace Command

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

} // namespace

int32_t AM_ViewControl::getMenuModule()
{
    return g_menuModule;
}

void AM_ViewControl::setMenuModule(int32_t index)
{
    g_menuModule = index;
}

bool AM_ViewControl::handleMenuCommand(const AM_Point&, int32_t menuContext, int32_t entryIndex,
                                       const AM_MenuEntry* entry)
{
    if (entryIndex == 0 || !entry)
        return true;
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
        case Command::kMenuModule:
            setMenuModule(index);
            return true;
        case Command::kLayer:
            setCurrentLayer(index);
            return true;
        case Command::kColour:
            recordSkinChange(*this, "set colour");
            setColour(static_cast<AM_Colour*>(data), index);
            fillInspector();
            break;
        default:
            return false;
    }
    if (owner)
        owner->endUndo();
    return true;
}
