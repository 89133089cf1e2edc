// Helpers of the skin-script writers and readers: formatted lines appended
// to a script text, and the placeholder parent of pane scripts.
//
// Thread: user interface.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <cstring>
#include <string>

namespace AM_ScriptText
{

// The longest line a writer appends; a script line reads at most 1,023.
constexpr size_t kLineBytes = 1200;

// Formats one line with the program's engine and appends it.
template <typename... A>
void append(std::string& out, const char* format, const A&... args)
{
    char line[kLineBytes];
    const int written = AM_STD::sprintvN(line, sizeof line, format, args...);
    out.append(line, static_cast<size_t>(written > 0 ? written : 0));
}

// The name pane scripts give the pane they are loaded into.
constexpr const char* kPlaceholder = "*placeholder*";

// Replaces every placeholder of the text with the name; false (and the text
// unchanged) when the text holds none.
inline bool replacePlaceholder(std::string& text, const char* name)
{
    const size_t nameLength = std::strlen(name);
    bool found = false;
    for (size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + nameLength))
    {
        text.replace(at, std::strlen(kPlaceholder), name);
        found = true;
    }
    return found;
}

} // namespace AM_ScriptText
