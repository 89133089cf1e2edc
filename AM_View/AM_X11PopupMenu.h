// The editor's popup menus on X11: an override-redirect window at the
// pointer that the editor draws itself, with a modal loop of its own while
// it is open, as a system popup menu behaves. A submenu opens a popup of
// its own to the right of its row.
//
// Thread: user interface; choose returns once the menu is closed.
#pragma once

#include "AM_View/AM_PopupMenu.h"

#include <vector>

namespace AM_Platform
{
class X11ChildWindow;
}

class AM_X11PopupMenu : public AM_PopupMenuPresenter
{
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kMinWidth = 120;
    static constexpr int kMargin = 2;

    // Menus open on the display of the editor's window, at points of it.
    explicit AM_X11PopupMenu(AM_Platform::X11ChildWindow& editorWindow);

    // A release on an enabled row chooses it; a press outside the menu,
    // Escape, or a window that cannot be made answers 0. Return chooses the
    // row under the pointer (or picked with the arrow keys).
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at) override;

    // The row at a y of the popup (-1 above or below the rows).
    static int rowAt(const std::vector<AM_PopupMenuItem>& items, int y);

private:
    int32_t run(const std::vector<AM_PopupMenuItem>& items, int screenX, int screenY, int depth);

    AM_Platform::X11ChildWindow& owner;
};
