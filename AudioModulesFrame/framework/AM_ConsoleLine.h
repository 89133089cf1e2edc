// The few diagnostics that go to standard output instead of the log (the
// object host's capacity line, the audio objects' dumps, the circuits'
// set-up errors), formatted with the program's own engine.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <cstdio>

// Thread: any but audio. Lines longer than 511 characters are cut.
template <typename... A>
void AM_printLine(const char* format, const A&... args)
{
    char line[512];
    AM_STD::sprintv(line, format, args...);
    std::fputs(line, stdout);
    std::fflush(stdout);
}
