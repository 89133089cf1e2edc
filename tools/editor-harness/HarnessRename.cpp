// The rename event of the editor harness's skin-edit scripts.
#include "tools/editor-harness/HarnessRename.h"

#include "AM_View/AM_AGG_EditorDialog.h"
#include "AM_View/AM_AGG_ViewMan.h"
#include "AM_View/AM_ViewControl.h"
#include "AM_View/AM_ViewControlMenuCommands.h"

namespace
{
constexpr int32_t kKeyReturn = 13;
} // namespace

bool playRename(AM_AGG_ViewMan& viewMan, const std::string& name)
{
    AM_ViewControl* control = viewMan.getCurrentControl();
    if (!control)
        return false;
    AM_MenuEntry entry;
    entry.command = AM_ControlEditCmd::kRename;
    entry.target = control;
    const AM_Rect& at = *control->getRect();
    // Runs the menu entry's command directly, with no menu shown; the dialog looked up next is the
    // one current after this call.
    control->handleMenuCommand({at.x, at.y}, AM_MenuType_EditMenu, 1, &entry);
    AM_AGG_EditorDialog* dialog = viewMan.getCurrentDialog();
    AM_AGG_EditorDialog::Item* field =
        dialog ? dialog->findItem(AM_AGG_EditorDialog::kNameItem) : nullptr;
    // False ends the skin-edit script at this line, and the skin is then not saved.
    if (!field)
        return false;
    // Replaces the field's whole text without key events; only Return goes through the view
    // manager's key handling.
    field->field.text = name;
    viewMan.handleKeyEvent(kKeyReturn, 0);
    // True means Return was sent; the control's name is not read back.
    return true;
}
