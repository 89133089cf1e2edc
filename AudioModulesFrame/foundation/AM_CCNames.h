// The names of the MIDI continuous controllers 1 to 119 that menus and
// options offer, built once per process.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>
#include <string>
#include <vector>

struct AM_CCNameEntry
{
    int32_t controller;
    std::string name; // "CC <number>", with a blank and a label for some
};

// Thread: any. Fills the process-wide list with the controllers 1 to 119 the
// first time it is called; later calls, also concurrent ones, leave it as it
// is.
void AM_buildCCNameList();

// Thread: any. The list, built if needed; it never changes afterwards.
const std::vector<AM_CCNameEntry>& AM_getCCNameList();

// Thread: any. A new vector of the names in controller order, each cut to 31
// characters.
std::vector<AM_String32> AM_getCCNames();
