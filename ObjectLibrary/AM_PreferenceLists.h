// The process-wide tables of the preferences the system defines: the default
// rows, the preset browser rows and the option lists they offer.
//
// Thread: any. The tables are built while the library loads and are
// read-only afterwards, except the default-skin names (see below).
#pragma once

#include "ObjectLibrary/AM_Preferences.h"

#include <span>
#include <vector>

namespace AM_PreferenceLists
{

constexpr int kDefaultRows = 18;
constexpr int kPresetBrowserRows = 12;
constexpr int kMenuRows = 9;
constexpr int kDefaultSkinNames = 20;

// The option lists, in their order.
std::span<const AM_String32> noYes();            // "NO", "YES"
std::span<const AM_String32> standardInverted(); // "standard", "inverted"
std::span<const AM_String32> smoothing();        // "OFF", "LIGHT", "SMOOTH"
// "None", then the MIDI controller names "CC 1 Mod Wheel" to "CC 119".
std::span<const AM_String32> controllers();
std::span<const AM_String32> when();    // "never", "on load", "if empty"
std::span<const AM_String32> threads(); // "2" to "8"
std::span<const AM_String32> sizes();   // "70%" to "200%" in steps of 10
// "brighter" to "darker": five names; an empty sixth entry follows them in
// memory and is not counted.
std::span<const AM_String32> brightness();

// Thread: UI. The twenty names of the default-skin option list, empty until
// the editor fills them with the names of the skins it finds.
AM_String32* defaultSkinNames();

// The 18 rows of editor and audio preferences ("All", "AllViews",
// "AudioPrefs"); the defaults of "Control A Default" and "Control B Default"
// are entries 2 and 11 of the controller list.
std::span<const AM_PrefDefault> defaultRows();

// The 12 rows of section "PresetBrowser" (kind 1, options NO/YES), in table
// order, and whether each is listed in the preferences menu.
std::span<const AM_PrefDefault> presetBrowserRows();
bool isMenuRow(int presetBrowserRow);

// Appends the twelve preset browser rows in table order.
void buildSetupList(std::vector<const AM_PrefDefault*>& rows);
// A new list of the nine preset browser rows that the preferences menu shows.
std::vector<const AM_PrefDefault*> buildMenuList();

} // namespace AM_PreferenceLists
