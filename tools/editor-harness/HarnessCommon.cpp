// What the editor harness's commands share.
#include "tools/editor-harness/HarnessCommon.h"

#include <charconv>
#include <cstdio>

namespace EditorHarness
{

// Writes each host edit as one line to the output file, and parses the sizes and modifier letters
// that the commands read as text.
void RecordingHost::beginEdit(int32_t published)
{
    out << "beginEdit " << published << "\n";
}

void RecordingHost::performEdit(int32_t published, double normalised)
{
    if (vst2)
    {
        char line[64];
        std::snprintf(line, sizeof line, "setParameterAutomated %d %f\n", published, normalised);
        out << line;
        return;
    }
    out << "performEdit " << published << " " << normalised << "\n";
}

void RecordingHost::endEdit(int32_t published)
{
    out << "endEdit " << published << "\n";
}

bool readSize(const std::string& text, int most, int& width, int& height)
{
    const char* const end = text.data() + text.size();
    // from_chars stops at the first character that is no digit, so 320x160 leaves cross on the x;
    // width is already written if the height then fails.
    const auto [cross, widthError] = std::from_chars(text.data(), end, width);
    if (widthError != std::errc() || cross == end || *cross != 'x')
        return false;
    const auto [stop, heightError] = std::from_chars(cross + 1, end, height);
    return heightError == std::errc() && stop == end && width >= 1 && width <= most &&
           height >= 1 && height <= most;
}

bool modifierWord(const std::string& letters, uint32_t& modifiers)
{
    modifiers = 0;
    for (const char c : letters)
    {
        // The letter's place in srca is its bit, so sc gives 1 + 4 = 5; no letters give 0 and
        // true.
        const size_t at = std::string("srca").find(c);
        if (at == std::string::npos)
            return false;
        modifiers |= 1u << at;
    }
    return true;
}

} // namespace EditorHarness
