// A popup menu as the editor shows it: the entries of the view manager's
// menu table that are not hidden, with their nesting, and the presenter that
// shows them and answers the chosen entry.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct AM_PopupMenuItem
{
    std::string text;    // "&" doubled, so that it shows as itself
    int32_t command = 0; // the index of the entry in the menu table
    bool separator = false;
    bool disabled = false;
    bool checked = false;
    std::vector<AM_PopupMenuItem> children; // a submenu's entries
    bool isSubMenu = false;
};

class AM_PopupMenuPresenter
{
public:
    virtual ~AM_PopupMenuPresenter() = default;
    // Shows the menu at the point (window pixels) and answers the command
    // of the chosen item, 0 when it was closed without a choice.
    virtual int32_t choose(const std::vector<AM_PopupMenuItem>& items, const AM_Point& at) = 0;
};
