// The editor's popup menus on X11: an override-redirect window at the
// pointer that the editor draws itself, with a modal loop of its own while
// it is open, as a system popup menu behaves. A submenu opens a popup of
// its own to the right of its row. Every popup stays on the monitor of the
// editor's window: moved left or up as far as it must, a submenu that does
// not fit on the right opens on the left of its row, a menu taller than
// the monitor lays its rows out in columns, and columns wider than the
// monitor are narrowed to share its width, their texts cut. The menus are
// drawn at the editor's scale: text, rows, marks and widths grow with it.
//
// Thread: user interface; choose returns once the menu is closed.
#pragma once

#include "AM_View/AM_PopupMenu.h"
#include "platform/AM_EditorWindow.h"

#include <vector>

namespace AM_Platform
{
class X11ChildWindow;
struct WindowEvent;
} // namespace AM_Platform

class AM_X11PopupMenu : public AM_PopupMenuPresenter
{
public:
    // Sizes in pixels at the editor's scale 1.
    static constexpr int kRowHeight = 20;
    static constexpr int kMinWidth = 120;
    static constexpr int kMargin = 2;

    // Menus open on the display of the editor's window, at points of it.
    explicit AM_X11PopupMenu(AM_Platform::X11ChildWindow& editorWindow);

    // A release on an enabled row chooses it; a press outside the menus,
    // Escape, or a window that cannot be made answers 0. Return chooses the
    // row under the pointer (or lit with the arrow keys or a typed letter);
    // Right opens a lit submenu, Left and Escape close a submenu.
    int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at) override;
    // The editor's scale the menus opened next are drawn at (1 for 100 %);
    // a scale that is not a positive number keeps 1.
    void setScale(float editorScale);
    // A size given at scale 1 in whole pixels at the present scale.
    int scaled(float pixelsAtOne) const;

    // Where a popup's rows lie: in columns of at most perColumn rows, row i
    // in column i / perColumn.
    struct Layout
    {
        int count = 0;
        int perColumn = 1;
        int columnWidth = kMinWidth;
        int rowHeight = kRowHeight;

        int columns() const { return (count + perColumn - 1) / perColumn; }
        int width() const { return columns() * columnWidth; }
        int height() const { return perColumn * rowHeight + 2 * kMargin; }
        int rowLeft(int row) const { return row / perColumn * columnWidth; }
        int rowTop(int row) const { return kMargin + row % perColumn * rowHeight; }
        // The row at a point of the popup (-1 off the rows).
        int rowAt(int x, int y) const;
    };
    // Count rows of rowHeight pixels in one column, or in as few columns of
    // equal length as fit in availableHeight pixels (0: no limit).
    static Layout layoutFor(int count, int columnWidth, int availableHeight,
                            int rowHeight = kRowHeight);
    // The top left corner of a width x height popup asked for at (x, y),
    // moved inside the area (an invalid area keeps it). A submenu gives the
    // left edge of its parent's column (a negative parentLeft: no parent):
    // where it does not fit on the right it opens on that edge's left.
    static void placeInside(const AM_Platform::ScreenRect& area, int width, int height,
                            int parentLeft, int& x, int& y);

private:
    // How a popup closed: the command chosen (0 for none), whether the
    // menus it opened from close with it (a press outside all of them), and
    // the input that reached it after it closed, at points of the screen
    // (its parent takes it: keys pressed in quick succession).
    struct Outcome
    {
        int32_t chosen = 0;
        bool closeAll = false;
        std::vector<AM_Platform::WindowEvent> leftover;
    };
    // Shows one popup of the menu at (screenX, screenY) and runs it until it
    // closes; `open` holds where its parents lie, the outermost first. A
    // submenu opened by a key (byKey) opens with its first row lit.
    Outcome run(const std::vector<AM_PopupMenuItem>& items, int screenX, int screenY,
                int parentLeft, std::vector<AM_Platform::ScreenRect>& open, bool byKey);

    AM_Platform::X11ChildWindow& owner;
    float scale = 1.0f;
};
