// The default skin's preferences pane, the script "PreferencesMenu.txt" of
// the Scripts folder that the view manager loads into the main pane the
// first time the user opens the preferences: a title, the preferences list
// (every preference with its choices, by group), the label the list writes
// its advice into, and a button that closes the pane again. The pane brings
// its own colours, so it reads the same over any skin.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_ViewMan.h"

#include <string>

namespace AM_View_DefaultSkin
{

// The pane the view manager looks for and shows, the list in it and the
// button that hides it.
constexpr const char* kPreferencesPaneName = AM_ViewMan::kPreferencesPaneName;
constexpr const char* kPreferencesListName = "Preferences List";
constexpr const char* kPreferencesCloseName = "Preferences Close";

// The script, its top control a child of "*placeholder*" (the parent it
// is loaded into).
std::string writePreferencesMenu();

} // namespace AM_View_DefaultSkin
