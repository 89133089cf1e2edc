// The lines of a saved state text that hold the sound: a host face's chunk
// compared before and after its editor was opened and closed.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qxr_test
{

// The lines of the state text but the blank ones and the count of editor
// openings ("UI_op"): the state keeps that count, which is no change of the
// sound, and the width of its number moves the text's padding.
inline std::vector<std::string> soundStateLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.rfind("UI_op=", 0) != 0)
            lines.push_back(line);
    return lines;
}

} // namespace qxr_test
