// The graph mode's preference row, its read-back and its menu.
#include "AM_View/Controls/AM_View_GraphMode.h"

#include "AM_View/AM_Menu.h"
#include "AM_View/Controls/AM_View_DataGraph.h"

#include <cstring>

namespace
{

// The mode name table holds the names and an empty end.
constexpr int32_t kModeNameEntries = 6;

} // namespace

namespace AM_GraphMode
{

// Ties a graph control's mode to a stored preference and a menu through the mode names of
// AM_View_DataGraph. A mode is an index into those names, but the preference holds the name as
// text, so readPreference compares names to find the index again. Renaming a mode would therefore
// leave stored choices without a match.
AM_PrefDefault preferenceRow(const char* section, const char* key, int32_t optionCount)
{
    AM_PrefDefault r;
    r.section = section;
    r.key = key;
    r.defaultValue = "glow";
    r.kind = 1;
    r.options = AM_View_DataGraph::getModeNames();
    r.optionCount = optionCount;
    r.scope = 1;
    return r;
}

void readPreference(AM_ViewMan* viewMan, const char* section, const char* key, int32_t& mode)
{
    const char* text = viewMan ? viewMan->getPreference(section, key, 0) : nullptr;
    if (!text)
        return;
    const AM_String32* names = AM_View_DataGraph::getModeNames();
    // Stops at the empty end name or at the table's size, whichever comes first.
    for (int32_t i = 0; i < kModeNameEntries && !names[i].empty(); ++i)
    {
        if (std::strcmp(names[i].c_str(), text) == 0)
        {
            mode = i;
            return;
        }
    }
}

void showMenu(AM_ViewMan& viewMan, AM_ViewControl* owner, const AM_Point& point, int32_t count,
              int32_t current, int32_t firstCommand)
{
    const AM_String32* names = AM_View_DataGraph::getModeNames();
    viewMan.beginMenu(owner, point, AM_MenuType_ControlMenu);
    // The caller must keep count within the name table, as nothing here checks it.
    for (int32_t i = 0; i < count; ++i)
        viewMan.addMenuItem(
            0, AM_menuCommand(firstCommand + i, AM_EditMenuCmd_ControlSpecific), names[i].c_str(),
            owner, AM_Menu::Flag::kCheckable | (i == current ? AM_Menu::Flag::kChecked : 0u), 0);
    viewMan.showMenu(owner, AM_MenuType_ControlMenu);
}

} // namespace AM_GraphMode
