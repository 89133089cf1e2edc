// Text conversions between the host records and UTF-8.
#include "AM_VST3/AM_VST3_Text.h"

#include "AudioModulesFrame/foundation/AM_String.h"

#include <cstring>

namespace AM_VST3_Text
{

// Fills fixed-width host fields with zero-terminated text and turns host UTF-16 into UTF-8, with
// AM_String doing the conversions between encodings.
void copy8(Steinberg::char8* field, size_t width, const char* text)
{
    if (!field || width == 0)
        return;
    std::memset(field, 0, width);
    if (!text)
        return;
    const size_t n = strnlen(text, width - 1);
    std::memcpy(field, text, n);
}

void copy16(Steinberg::char16* field, size_t width, const char* text)
{
    if (!field || width == 0)
        return;
    std::memset(field, 0, width * sizeof(Steinberg::char16));
    if (!text)
        return;
    AM_String wide(text);
    const char16_t* units = wide.text();
    if (!units)
        return;
    size_t n = 0;
    // Stops one unit early for the terminator. With width 4 and "ab" plus a surrogate pair, n
    // reaches 3 with the low half still waiting, so the check below lowers it to 2.
    while (units[n] != 0 && n < width - 1)
        ++n;
    // A high surrogate whose partner did not fit is dropped.
    if (n > 0 && n == width - 1 && units[n] != 0 && units[n - 1] >= 0xD800 &&
        units[n - 1] <= 0xDBFF)
        --n;
    std::memcpy(field, units, n * sizeof(Steinberg::char16));
}

std::string toUtf8(const Steinberg::char16* text, size_t maxUnits)
{
    if (!text || maxUnits == 0)
        return {};
    size_t n = 0;
    // The bound is tested before the unit is read, so text without a zero is not read past
    // maxUnits.
    while (n < maxUnits && text[n] != 0)
        ++n;
    AM_String wide;
    wide.appendWide(text, static_cast<int>(n));
    return wide.toNarrow();
}

} // namespace AM_VST3_Text
