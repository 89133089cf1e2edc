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

// Whether two copies came from one clone in the skin editor: both in the
// copied selection (the copies take the originals' selected mark while the
// selection's chain still runs through the originals), or both under a
// parent that is itself a new copy. A copy a former clone left selected is
// still in the chain: it is an original of this clone, not a copy. Controls
// linked to each other (an order row and its editor, an envelope and its
// magnifier, a control link and its knobs) use it to link their copies to
// each other.
inline bool copiedTogether(const AM_ViewControl& a, const AM_ViewControl& b)
{
    if (!a.getPrototype() || !b.getPrototype())
        return false;
    if (a.isSelected() && b.isSelected())
    {
        const AM_ViewMan* viewMan = a.getViewMan();
        for (const AM_ViewControl* s = viewMan ? viewMan->getFirstSelected() : nullptr; s;
             s = s->getNextSelected())
            if (s == &a || s == &b)
                return false;
        return true;
    }
    const AM_ViewControl* parent = a.getParentControl();
    return parent && parent == b.getParentControl() && parent->getPrototype() &&
           parent != a.getPrototype()->getParentControl();
}

// The skin editor's steps of the history (AM_View/AM_SkinEditSteps.h).
using AM_SkinEditSteps::changeLinks;
using AM_SkinEditSteps::changeSavedField;

} // namespace AM_View_EditMenu
