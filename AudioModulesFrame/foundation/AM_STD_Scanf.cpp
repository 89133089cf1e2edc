// The scanning engine behind SScanf: one pass over format and text, with the
// destinations already collected and tagged by kind.
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

using Kind = AM_STD::ArgList::Kind;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accumulates decimal digits; unsigned arithmetic wraps instead of overflowing.
const char* readDigits(const char* p, uint32_t& value, bool& anyDigit)
{
    for (; isDigit(*p); ++p)
    {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        anyDigit = true;
    }
    return p;
}

// 10^n; exact in a double up to n = 22, so dividing by it rounds only once.
double powerOfTen(int n)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n < static_cast<int>(sizeof kPowers / sizeof kPowers[0]))
        return kPowers[n];
    return std::pow(10.0, n);
}

// "%f": sign, digits, "." or "," and digits. Fraction digits are taken only
// while the mantissa stays exact (below 2^53); later ones cannot change a
// float. Leading fraction zeros still count, so tiny values survive.
const char* readFloat(const char* p, float& out)
{
    const bool negative = *p == '-';
    if (negative)
        ++p;
    double mantissa = 0.0;
    for (; isDigit(*p); ++p)
        mantissa = mantissa * 10.0 + (*p - '0');
    int decimals = 0;
    if (*p == '.' || *p == ',')
    {
        for (++p; isDigit(*p); ++p)
        {
            if (mantissa < 1e14)
            {
                mantissa = mantissa * 10.0 + (*p - '0');
                ++decimals;
            }
        }
    }
    const double value = mantissa / powerOfTen(decimals);
    // A double outside the float range must not be narrowed directly.
    const float magnitude = value > FLT_MAX ? FLT_MAX : static_cast<float>(value);
    out = negative ? -magnitude : magnitude;
    return p;
}

// Copies the field up to the delimiter (or the text end) into text[size],
// always terminated when size > 0; returns the delimiter's position. fits is
// false when the field was cut or the destination has no room at all.
const char* copyField(const char* p, char delimiter, char* text, size_t size, bool& fits)
{
    size_t stored = 0;
    fits = size > 0;
    for (; *p && *p != delimiter; ++p)
    {
        if (stored + 1 < size)
            text[stored++] = *p;
        else
            fits = false;
    }
    if (size > 0)
        text[stored] = 0;
    return p;
}

const char* skipField(const char* p, char delimiter)
{
    while (*p && *p != delimiter)
        ++p;
    return p;
}

Kind destinationKind(char code)
{
    switch (code)
    {
        case 'f':
            return Kind::FloatDest;
        case 'c':
            return Kind::CharDest;
        case 's':
            return Kind::TextDest;
        default:
            return Kind::IntDest;
    }
}

void storeInt(void* destination, uint32_t value)
{
    // The destination is an int-sized integer of either signedness.
    std::memcpy(destination, &value, sizeof value);
}

// Runs one known conversion on its destination; returns the new text position
// and adds to count what counts.
const char* convert(char code, char delimiter, const char* text, const AM_STD::ArgList::Slot& slot,
                    int& count)
{
    void* destination = const_cast<void*>(slot.p);
    switch (code)
    {
        case 'd':
        {
            const bool negative = *text == '-';
            uint32_t value = 0;
            bool anyDigit = false;
            const char* end = readDigits(negative ? text + 1 : text, value, anyDigit);
            if (negative || anyDigit)
                storeInt(destination, negative ? 0u - value : value);
            ++count;
            return end;
        }
        case 'u':
        {
            uint32_t value = 0;
            bool anyDigit = false;
            const char* end = readDigits(text, value, anyDigit);
            if (anyDigit)
                storeInt(destination, value);
            ++count;
            return end;
        }
        case 'x':
        case 'X':
        {
            uint32_t value = 0;
            const char* end = text;
            for (int digit; (digit = hexDigit(*end)) >= 0; ++end)
                value = (value << 4) | static_cast<uint32_t>(digit);
            if (end != text)
                storeInt(destination, value);
            ++count;
            return end;
        }
        case 'f':
            text = readFloat(text, *static_cast<float*>(destination));
            ++count;
            return text;
        case 'c':
            *static_cast<char*>(destination) = *text;
            ++count;
            return text;
        default: // 's'
        {
            bool fits = false;
            text = copyField(text, delimiter, static_cast<char*>(destination), slot.size, fits);
            if (fits)
                ++count;
            return text;
        }
    }
}

bool isKnownCode(char code)
{
    return code && std::strchr("duxXfcs", code) != nullptr;
}

} // namespace

int SScanfEngine(const char* text, const char* format, AM_STD::ArgList& destinations)
{
    if (!text || !format)
    {
        AM_STD::log(text ? "SScanf format NULL" : "SScanf text NULL");
        return 0;
    }
    const char* const textStart = text;
    format = skipBlanks(format);
    text = skipBlanks(text);
    int count = 0;
    while (*format)
    {
        if (!*text)
            return count;
        if (*format != '%')
        {
            ++format;
            ++text;
            continue;
        }
        text = skipBlanks(text);
        const char code = format[1];
        if (!code)
            return count; // a lone "%" ends the format
        const char delimiter = format[2];
        if (code == 'S')
        {
            destinations.getNextSlot();
            AM_STD::log("percent-S not supported in SScanf!");
            text = skipField(text, delimiter);
        }
        else if (!isKnownCode(code))
        {
            AM_STD::log("SScanf: unknown conversion %%%c", code);
            if (text > textStart)
                --text;
        }
        else
        {
            const AM_STD::ArgList::Slot& slot = destinations.getNextSlot();
            if (slot.p && slot.kind == destinationKind(code))
                text = convert(code, delimiter, text, slot, count);
            else if (slot.p)
                AM_STD::log("SScanf: wrong destination type for %%%c", code);
        }
        if (!*text)
            return count;
        format += 2;
    }
    return count;
}
