// Preset files for the "MIDI Programs" folder: VST 2 program files around a
// chunk, and the folder of three programs that differ in "PCore" "Swing"
// which the product and host tests play.
//
// Header-only and free of GoogleTest.
#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <string>

namespace qxr_test
{

// A VST 2 program file ("CcnK", "FPCh", big-endian words) around chunk; the
// stated chunk size and the format magic may lie.
inline std::string programFile(const std::string& chunk, int64_t statedSize = -1,
                               const char* magic = "FPCh")
{
    const auto word = [](uint32_t v)
    {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    const auto size = static_cast<uint32_t>(statedSize < 0 ? chunk.size() : statedSize);
    return "CcnK" + word(static_cast<uint32_t>(52 + chunk.size())) + magic + word(1) + "vQXR" +
           word(1) + word(1) + std::string(28, '\0') + word(size) + chunk;
}

// A preset that sets "Swing" of "PCore".
inline std::string swingPreset(int swing)
{
    return "#AM=Quintar\n#cm=PCore\nSwing=" + std::to_string(swing) + "\n";
}

// one.qxp (Swing 10) and two.fxp (20) form bank 0, Sub/three.qxp (30) bank
// 1, in the MIDI Programs folder given.
inline void writeSwingPrograms(const std::string& folder)
{
    writeFile(folder + "/one.qxp", swingPreset(10));
    writeFile(folder + "/two.fxp", programFile(swingPreset(20)));
    writeFile(folder + "/Sub/three.qxp", swingPreset(30));
}

// The bank cache of that folder.
inline const char* swingProgramsCache()
{
    return "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\n"
           "Bank 0: Sub (1)\n";
}

} // namespace qxr_test
