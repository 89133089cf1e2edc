// The few diagnostics that go to standard output instead of the log (the
// object host's capacity line, the audio objects' dumps, the circuits'
// set-up errors), formatted with the program's own engine.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

// Thread: any. Lines longer than 511 characters are cut. On the audio thread
// the line is handed to the log's writer thread, which prints it.
template <typename... A>
void AM_printLine(const char* format, const A&... args)
{
    char line[512];
    AM_STD::sprintv(line, format, args...);
    AM_STD::printStandardOutput(line);
}
