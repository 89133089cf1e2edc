// UTF-8 decoding, result-code texts and natural comparison.
#include "AM_Files/AM_TextHelpers.h"

#include <utf8proc.h>

#include <cstdio>

namespace
{

// One decoded code point, or -1 for an invalid or truncated sequence.
// Advances `at` past the bytes consumed.
int32_t decodeOne(std::string_view text, size_t& at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80)
        return lead;
    int extra;
    uint32_t value;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        extra = 1;
        value = lead & 0x1F;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return -1; // 0x80..0xC1 and 0xF5..0xFF
    }
    for (int i = 0; i < extra; ++i)
    {
        if (at >= text.size())
            return -1; // truncated
        const unsigned char next = byte(at++);
        if (next < 0x80 || next > 0xBF)
            return -1; // the bad byte is consumed with the sequence
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    return static_cast<int32_t>(value);
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The code point at `at` (a surrogate pair counts as one); advances past it.
int32_t codePointAt(std::u16string_view text, size_t& at)
{
    uint32_t c = text[at++];
    if (c >= 0xD800 && c <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
    return static_cast<int32_t>(c);
}

// How closely two names are compared: first by their letters alone (case,
// accents and combining marks aside), then, between names equal so, with
// their accents too, so that the order never depends on the sort's whim.
enum class Strength
{
    Letters,
    Accents
};

// A combining mark (such as the accent of a decomposed "e" + U+0301): no
// letter of its own at the letter strength.
bool isCombiningMark(std::u16string_view text, size_t at)
{
    if (text[at] < 0x300)
        return false;
    const utf8proc_int32_t c = codePointAt(text, at);
    const utf8proc_category_t category = utf8proc_category(c);
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
           category == UTF8PROC_CATEGORY_ME;
}

void skipMarks(std::u16string_view text, size_t& at, Strength strength)
{
    if (strength == Strength::Letters)
        while (at < text.size() && isCombiningMark(text, at))
            codePointAt(text, at);
}

// The lower-case key of the code point at `at`, advancing past it; at the
// letter strength an accented letter stands for its plain letter.
int32_t foldedAt(std::u16string_view text, size_t& at, Strength strength)
{
    const utf8proc_int32_t c = utf8proc_tolower(codePointAt(text, at));
    if (strength == Strength::Accents || c < 0x80)
        return c;
    utf8proc_int32_t parts[8];
    int boundary = 0;
    const utf8proc_ssize_t count =
        utf8proc_decompose_char(c, parts, 8, UTF8PROC_DECOMPOSE, &boundary);
    return count >= 1 && count <= 8 ? utf8proc_tolower(parts[0]) : c;
}

// One pass of the natural comparison at the strength.
int compareAt(std::u16string_view a, std::u16string_view b, Strength strength)
{
    size_t i = 0, j = 0;
    int zeroTieBreak = 0;
    for (;;)
    {
        skipMarks(a, i, strength);
        skipMarks(b, j, strength);
        if (i >= a.size() || j >= b.size())
            break;
        if (isDigit(a[i]) && isDigit(b[j]))
        {
            size_t zerosA = 0, zerosB = 0;
            while (i < a.size() && a[i] == u'0')
                ++i, ++zerosA;
            while (j < b.size() && b[j] == u'0')
                ++j, ++zerosB;
            size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            const size_t lengthA = endA - i, lengthB = endB - j;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (size_t k = 0; k < lengthA; ++k)
                if (a[i + k] != b[j + k])
                    return a[i + k] < b[j + k] ? -1 : 1;
            if (zeroTieBreak == 0 && zerosA != zerosB)
                zeroTieBreak = zerosA < zerosB ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const int32_t ca = foldedAt(a, i, strength);
        const int32_t cb = foldedAt(b, j, strength);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return zeroTieBreak;
}

} // namespace

std::u16string utf8ToWide(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size())
    {
        const int32_t c = decodeOne(utf8, at);
        if (c < 0)
            continue;
        if (c > 0xFFFF)
        {
            const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
        else
        {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string hresultToText(int32_t result)
{
    const uint32_t code = static_cast<uint32_t>(result);
    const uint32_t facility = (code >> 16) & 0x1FFF;
    std::string text;
    if (facility == 4)
    {
        text = "FACILITY_ITF - This error is interface specific.  No further information is "
               "available.";
    }
    else
    {
        struct Known
        {
            uint32_t code;
            const char* text;
        };
        static const Known known[] = {
            {0x00000000u, "The operation succeeded."},
            {0x00000001u, "The operation succeeded with a false result."},
            {0x80004001u, "Not implemented."},
            {0x80004002u, "The interface is not supported."},
            {0x80004003u, "Invalid pointer."},
            {0x80004004u, "The operation was aborted."},
            {0x80004005u, "Unspecified failure."},
            {0x8000FFFFu, "Unexpected failure."},
            {0x80070005u, "Access denied."},
            {0x80070006u, "Invalid handle."},
            {0x8007000Eu, "Out of memory."},
            {0x80070057u, "Invalid argument."},
        };
        for (const Known& k : known)
            if (k.code == code)
                text = k.text;
        if (text.empty())
        {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X.", code);
            text = buffer;
        }
    }
    std::string narrow;
    for (char16_t unit : utf8ToWide(text))
        narrow += static_cast<char>(unit & 0xFF);
    return narrow;
}

int compareNaturalWide(std::u16string_view a, std::u16string_view b)
{
    const int letters = compareAt(a, b, Strength::Letters);
    return letters != 0 ? letters : compareAt(a, b, Strength::Accents);
}

int compareNatural(std::string_view a, std::string_view b)
{
    return compareNaturalWide(utf8ToWide(a), utf8ToWide(b));
}
