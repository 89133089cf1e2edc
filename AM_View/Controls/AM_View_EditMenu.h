// The skin-editor menu as the controls of this folder build it: the title
// and the base's entries, a separator, the control's own entries under code
// 5, shown at the end when the menu was opened here.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Menu.h"
#include "AM_View/AM_SkinEditSteps.h"
#include "AM_View/AM_ViewControl.h"

namespace AM_View_EditMenu
{

inline uint32_t checkable(bool checked)
{
    return AM_Menu::Flag::kCheckable | (checked ? AM_Menu::Flag::kChecked : 0u);
}

// Begins the menu with the control's name as title when open. False
// without a view manager.
inline bool title(AM_ViewControl& control, const AM_Point& point, bool open)
{
    return control.beginEditMenu(point, open) != nullptr;
}

inline void separator(AM_ViewControl& control)
{
    control.getViewMan()->addMenuItem(0, 0, "-", &control, AM_MenuEntry::kSeparator, 0);
}

// The title, the base's entries and a separator. False without a view
// manager.
inline bool begin(AM_ViewControl& control, const AM_Point& point, bool open)
{
    if (!title(control, point, open))
        return false;
    control.AM_ViewControl::buildContextMenu(point, false);
    separator(control);
    return true;
}

// One entry of the control's own (command (value × 65536) + 5).
inline void item(AM_ViewControl& control, int32_t value, const char* text, uint32_t flags,
                 int32_t subMenu = 0, uint64_t data = 0)
{
    control.getViewMan()->addMenuItem(subMenu,
                                      AM_menuCommand(value, AM_EditMenuCmd_ControlSpecific), text,
                                      &control, flags, data);
}

// Shows the menu when it was opened by begin.
inline bool finish(AM_ViewControl& control, bool open)
{
    return control.endEditMenu(open);
}

// The skin editor's steps of the history (AM_View/AM_SkinEditSteps.h).
using AM_SkinEditSteps::changeLinks;
using AM_SkinEditSteps::changeSavedField;

} // namespace AM_View_EditMenu
