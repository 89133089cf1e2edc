// What the editor harness's commands share.
#include "tools/editor-harness/HarnessCommon.h"

#include <cstdio>

namespace EditorHarness
{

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

bool modifierWord(const std::string& letters, uint32_t& modifiers)
{
    modifiers = 0;
    for (const char c : letters)
    {
        const size_t at = std::string("srca").find(c);
        if (at == std::string::npos)
            return false;
        modifiers |= 1u << at;
    }
    return true;
}

} // namespace EditorHarness
