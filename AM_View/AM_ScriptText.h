// Appending formatted lines to the text of a skin script being written.
//
// Thread: any.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <string>

// Formats one line with the program's printf engine (at most 511
// characters, cut beyond) and appends it.
template <typename... A>
void appendScriptLine(std::string& script, const char* format, const A&... args)
{
    char line[512];
    const int written = AM_STD::sprintvN(line, sizeof line, format, args...);
    script.append(line, static_cast<size_t>(written > 0 ? written : 0));
}
