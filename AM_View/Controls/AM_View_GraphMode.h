// The graph mode that the data graph and the multi data graph each keep
// for the process: its preference row, reading the stored choice back, and
// the control menu that offers the modes.
//
// Thread: user interface.
#pragma once

#include "AM_View/AM_FontControl.h"

#include <cstdint>

namespace AM_GraphMode
{

// The preference row of a mode: a choice among the first optionCount mode
// names, "glow" unless the user chose, for the whole process.
AM_PrefDefault preferenceRow(const char* section, const char* key, int32_t optionCount);
// Sets mode to the stored choice's index among the mode names; leaves it
// when nothing is stored or the text names no mode.
void readPreference(AM_ViewMan* viewMan, const char* section, const char* key, int32_t& mode);
// Shows the control menu of owner with the first count modes, current
// ticked; an entry's command carries firstCommand plus the mode.
void showMenu(AM_ViewMan& viewMan, AM_ViewControl* owner, const AM_Point& point, int32_t count,
              int32_t current, int32_t firstCommand);

} // namespace AM_GraphMode
