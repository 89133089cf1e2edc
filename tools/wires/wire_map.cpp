// Reads a cable colour map text and writes it back in its own form:
//   wire_map --parse TEXT [--max N] [--print]
// The log of the parser goes to standard error; --print writes the text form
// of the map read to standard output. A text with entries that cannot be read
// (malformed, or more than N) is a failure: exit status 1, with a line on
// standard error and nothing printed.
#include "AM_View/Controls/AM_View_WireColourMap.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

int usage()
{
    std::fputs("usage: wire_map --parse TEXT [--max N] [--print]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const char* text = nullptr;
    bool print = false;
    uint32_t maxEntries = 128;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--parse") == 0 && i + 1 < argc)
            text = argv[++i];
        else if (std::strcmp(argv[i], "--print") == 0)
            print = true;
        else if (std::strcmp(argv[i], "--max") == 0 && i + 1 < argc)
        {
            const char* n = argv[++i];
            const auto [end, error] = std::from_chars(n, n + std::strlen(n), maxEntries);
            if (error != std::errc() || *end != 0)
                return usage();
        }
        else
            return usage();
    }
    if (!text)
        return usage();
    WireColourMap map(maxEntries);
    if (const uint32_t skipped = map.parse(text); skipped != 0)
    {
        std::fprintf(stderr, "wire_map: %u of the entries could not be read\n",
                     static_cast<unsigned>(skipped));
        return 1;
    }
    if (print)
        std::printf("%s\n", map.toString().c_str());
    return 0;
}
