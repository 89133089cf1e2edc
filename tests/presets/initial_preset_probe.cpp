// Prints the binary section of the product's built-in initial preset, one
// C string literal per line, for modules/QuintarXR_InitialPreset.cpp: the
// "$$$$" count line and the encoded records of InitialPresetRecords.h. The
// mapper's steps are drawn from the generator the modules share, so the
// section is what the first instance of a process holds: run it in a
// process of its own.
//
// Usage: initial_preset_probe [--text] (writes to standard output; --text
// writes the section as the preset text holds it; exit status 1 when a
// block of the list is missing from the patch).
#include "InitialPresetRecords.h"

#include "presets/AM_ChunkTextCodec.h"

#include <cstdio>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const bool asText = argc > 1 && std::string(argv[1]) == "--text";
    const std::vector<uint8_t> records = qxr_test::initialPresetRecords();
    if (records.empty())
    {
        std::fprintf(stderr, "a block of the initial preset is missing from the patch\n");
        return 1;
    }
    std::string section = "$$$$" + std::to_string(records.size()) + "\n";
    section += encodeBinaryText(records.data(), records.size()) + "\n";
    if (asText)
    {
        std::fputs(section.c_str(), stdout);
        return 0;
    }
    std::istringstream lines(section);
    std::string out;
    for (std::string line; std::getline(lines, line);)
    {
        out += "    \"";
        for (const char c : line)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += "\\n\"\n";
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}
