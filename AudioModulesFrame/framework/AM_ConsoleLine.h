// The diagnostics that were once printed on standard output (the object
// host's capacity line, the audio objects' dumps, the circuits' set-up
// errors, PScript's parameter-keyword errors), formatted with the program's
// own engine and written to the log, which gives each its level by its text.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cstring>

// Thread: any. Lines longer than 511 characters are cut; the line end that
// ends the text is left to the log. On the audio thread the line goes
// through the log's queue of audio-thread messages.
template <typename... A>
void AM_printLine(const char* format, const A&... args)
{
    char line[512];
    AM_STD::sprintv(line, format, args...);
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[length - 1] = 0;
    AM_STD::log("%s", line);
}
