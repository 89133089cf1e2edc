// Reads arbitrary bytes as a cable colour map text (as a preset's data
// block holds it) into a map of at most 128 entries and checks the result:
// never more entries than the limit, no empty key or value, and a text
// written from the map reads back to the same map unless a key or value
// ends in a backslash (whose following separator then counts as escaped).
#include "AM_View/Controls/AM_View_WireColourMap.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A data block holds at most 2047 characters and its terminator.
    if (size > 4096)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    WireColourMap map(128);
    map.parse(text);
    if (map.size() > 128)
        std::abort();
    bool endsInBackslash = false;
    for (const std::string& key : map.keys())
    {
        const std::string value = *map.get(key);
        if (key.empty() || value.empty())
            std::abort();
        endsInBackslash = endsInBackslash || key.back() == '\\' || value.back() == '\\';
    }
    const std::string written = map.toString();
    WireColourMap again(128);
    again.parse(written);
    if (!endsInBackslash && again.toString() != written)
        std::abort();
    return 0;
}
