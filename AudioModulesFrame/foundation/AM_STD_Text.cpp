// The text helpers: line reader, escapes, UTF-8 decoding and normalisation,
// code pages, extensions, splitting and trimming.
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"

#include <utf8cpp/utf8.h>
#include <utf8proc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

void AM_String32::assign(const char* text)
{
    // A longer text is cut before a character that would not fit whole.
    const size_t n = AM_STD::utf8PrefixLength(text, kCapacity);
    if (n)
        std::memcpy(chars, text, n);
    chars[n] = 0;
}

size_t AM_String32::length() const
{
    return std::strlen(chars);
}

int stringLength(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

namespace
{

// Moves past a "/*" comment that starts at p, counting its line feeds.
// Returns the position after the closing "*/", or of the terminator when the
// comment is not closed.
int32_t skipBlockComment(const char* t, int32_t p, int32_t& lineCounter)
{
    p += 2;
    // The character after "/*" is never the start of "*/", so "/*/" opens
    // a comment and does not close it.
    if (t[p])
    {
        if (t[p] == '\n')
            ++lineCounter;
        ++p;
    }
    while (t[p] && !(t[p - 1] == '*' && t[p] == '/'))
    {
        if (t[p] == '\n')
            ++lineCounter;
        ++p;
    }
    if (t[p])
        ++p;
    return p;
}

// The last line escape resolved, for pairing \r\n and \n\r.
enum class LineEscape
{
    None,
    CarriageReturn,
    LineFeed,
};

// Resolves the escape character c of a known escape into out and returns the
// number of characters (0 to 2), or -1 when c starts no known escape.
int resolveEscape(char c, LineEscape& last, char out[2])
{
    switch (c)
    {
        case '"':
        case '\'':
        case '\\':
        // "*\/" is how a metadata text holds "*/" without closing its block.
        case '/':
            out[0] = c;
            last = LineEscape::None;
            return 1;
        case 't':
            out[0] = '\t';
            last = LineEscape::None;
            return 1;
        case 'n':
        case 'r':
        {
            const LineEscape self = c == 'n' ? LineEscape::LineFeed : LineEscape::CarriageReturn;
            const LineEscape partner = c == 'n' ? LineEscape::CarriageReturn : LineEscape::LineFeed;
            if (last == partner)
            {
                last = LineEscape::None;
                return 0;
            }
            out[0] = '\r';
            out[1] = '\n';
            last = self;
            return 2;
        }
        default:
            return -1;
    }
}

// Mac OS Roman, bytes 0x80 to 0xFF.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7, // 0xF8
};

// Windows-1252, bytes 0x80 to 0x9F (0xA0 to 0xFF equal their code points).
// The undefined positions 0x81, 0x8F, 0x90 and 0x9D become a blank; 0x8D,
// marked 0, is dropped.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0020, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0020, // 0x88
    0x0020, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0020, 0x017E, 0x0178, // 0x98
};

} // namespace

namespace AM_STD
{

int readLine(AM_TextCursor& cursor, char* buffer, int maxLength)
{
    if (!cursor.text || !buffer)
        return 0;
    if (maxLength < 0)
        maxLength = 0;
    const char* t = cursor.text;
    int32_t p = cursor.position;
    if (cursor.scriptFlag)
        while (t[p] == ' ' || t[p] == '\t')
            ++p;
    if (t[p] == 0)
    {
        cursor.position = p;
        return 0;
    }

    int stored = 0;
    while (t[p] && t[p] != '\n' && t[p] != '\r')
    {
        if (cursor.scriptFlag && t[p] == '/' && (t[p + 1] == '/' || t[p + 1] == '*'))
        {
            if (t[p + 1] == '/')
            {
                while (t[p] && t[p] != '\n' && t[p] != '\r')
                    ++p;
            }
            else
            {
                p = skipBlockComment(t, p, cursor.lineCounter);
            }
            break;
        }
        if (stored < maxLength)
            buffer[stored++] = t[p];
        ++p;
    }

    ++cursor.lineCounter;
    if (t[p] == '\n' || t[p] == '\r')
        ++p;
    buffer[stored] = 0;
    cursor.position = p;
    return stored + 1;
}

std::string escapeString(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
            case '\'':
            case '\\':
                out += '\\';
                out += c;
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

char* unescapeInPlace(char* text)
{
    if (!text)
        return text;
    // Every escape is two characters and gives at most two, so the writer
    // never overtakes the reader.
    char* w = text;
    const char* r = text;
    LineEscape last = LineEscape::None;
    while (*r)
    {
        if (r[0] == '\\' && r[1])
        {
            char out[2];
            const int n = resolveEscape(r[1], last, out);
            if (n >= 0)
            {
                for (int i = 0; i < n; ++i)
                    *w++ = out[i];
                r += 2;
                continue;
            }
        }
        *w++ = *r++;
        last = LineEscape::None;
    }
    *w = 0;
    return text;
}

std::string unescapeString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    LineEscape last = LineEscape::None;
    size_t i = 0;
    while (i < text.size() && text[i])
    {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1])
        {
            char resolved[2];
            const int n = resolveEscape(text[i + 1], last, resolved);
            if (n >= 0)
            {
                out.append(resolved, static_cast<size_t>(n));
            }
            else
            {
                out += '\\';
                last = LineEscape::None;
            }
            // The character dropped after an unknown escape goes whole: a
            // letter of several bytes leaves none of them behind.
            const size_t dropped = n >= 0 ? 1 : utf8SequenceLength(text, i + 1);
            i += 1 + (dropped > 0 ? dropped : 1);
            continue;
        }
        out += text[i++];
        last = LineEscape::None;
    }
    return out;
}

std::string normalizeName(const char* utf8, size_t limitBytes)
{
    if (!utf8)
        return {};
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t mappedLength = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(utf8), 0, &mapped,
        static_cast<utf8proc_option_t>(UTF8PROC_NULLTERM | UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
    if (mappedLength < 0)
        return {};
    const std::unique_ptr<utf8proc_uint8_t, void (*)(void*)> owner(mapped, &std::free);

    std::string result;
    utf8proc_int32_t state = 0;
    utf8proc_ssize_t clusterStart = 0;
    utf8proc_ssize_t pos = 0;
    utf8proc_int32_t current = 0;
    utf8proc_ssize_t step = utf8proc_iterate(mapped, mappedLength, &current);
    while (step > 0)
    {
        const utf8proc_ssize_t next = pos + step;
        utf8proc_int32_t following = -1;
        const utf8proc_ssize_t nextStep =
            next < mappedLength ? utf8proc_iterate(mapped + next, mappedLength - next, &following)
                                : 0;
        if (nextStep <= 0 || utf8proc_grapheme_break_stateful(current, following, &state))
        {
            const auto clusterBytes = static_cast<size_t>(next - clusterStart);
            if (result.size() + clusterBytes >= limitBytes)
                break;
            result.append(reinterpret_cast<const char*>(mapped + clusterStart), clusterBytes);
            clusterStart = next;
        }
        pos = next;
        current = following;
        step = nextStep;
    }
    return result;
}

std::string fitName(const std::string& name, size_t limitBytes)
{
    std::string fitted = normalizeName(name.c_str(), limitBytes);
    if (fitted.empty() && limitBytes > 0)
        fitted = name.substr(0, utf8PrefixLength(name.c_str(), limitBytes - 1));
    return fitted;
}

uint32_t decodeUTF8(const char* p, int* length, const char* end)
{
    int used = 0;
    uint32_t value = 0;
    if (p && (!end || p < end))
    {
        const auto b = static_cast<uint8_t>(p[0]);
        used = 1;
        value = b;
        int following = 0;
        if (b >= 0x80 && b <= 0xBF)
            log("not a UTF-8 character");
        else if (b >= 0xC0 && b <= 0xDF)
            following = 1, value = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            following = 2, value = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF7)
            following = 3, value = b & 0x07;

        for (int i = 0; i < following; ++i)
        {
            const char* at = p + used;
            if ((end && at >= end) || *at == 0)
            {
                log("not a UTF-8 string");
                break;
            }
            const auto c = static_cast<uint8_t>(*at);
            if (c < 0x80 || c > 0xBF)
                log("not a UTF-8 string");
            value = (value << 6) | (c & 0x3F);
            ++used;
        }
        if (following && ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF))
            log("not a UTF-8 string");
    }
    if (length)
        *length = used;
    return value;
}

std::string codePageToUTF8(std::string_view text, int encoding)
{
    if (encoding != 1 && encoding != 2)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    auto sink = std::back_inserter(out);
    for (const char c : text)
    {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80)
        {
            out += c;
            continue;
        }
        uint32_t codePoint = b;
        if (encoding == 1)
            codePoint = kMacRoman[b - 0x80];
        else if (b < 0xA0)
            codePoint = kWindows1252[b - 0x80];
        if (codePoint == 0)
            continue;
        sink = utf8::append(codePoint, sink);
    }
    return out;
}

int findSubstring(const char* needle, const char* haystack)
{
    if (!needle || !haystack || !*needle)
        return -1;
    const char* found = std::strstr(haystack, needle);
    return found ? static_cast<int>(found - haystack) : -1;
}

char toUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (toUpper(*a) != toUpper(*b))
            return false;
    return *a == *b;
}

namespace
{

// The number a person typed at the start of text, as readTypedNumber reads
// it but without its thousands; typed is the text from the number on, with
// its comma made the decimal point, and stop where the number ends in it.
bool readTypedNumberStart(const char* text, std::string& typed, double& number, size_t& stop)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    typed = text;
    if (typed.find('.') == std::string::npos)
        if (const size_t comma = typed.find(','); comma != std::string::npos)
            typed[comma] = '.';
    const char* begin = typed.c_str();
    const char* end = begin + typed.size();
    const auto [at, error] = std::from_chars(begin, end, number);
    if (error != std::errc() || at == begin || !std::isfinite(number))
        return false;
    stop = static_cast<size_t>(at - begin);
    return true;
}

} // namespace

bool readTypedNumber(const char* text, double& number)
{
    std::string typed;
    size_t stop = 0;
    if (!readTypedNumberStart(text, typed, number, stop))
        return false;
    // "1k", "2.5k" and "1.2 kHz" are thousands, as the values are shown: a
    // k (or K) after the number, blanks between allowed, that ends the text
    // or a unit ("kHz") or is followed by a blank.
    const char* end = typed.c_str() + typed.size();
    const char* after = typed.c_str() + stop;
    while (after < end && (*after == ' ' || *after == '\t'))
        ++after;
    if (after < end && (*after == 'k' || *after == 'K'))
    {
        const char next = after + 1 < end ? after[1] : '\0';
        if (next == 0 || next == ' ' || next == '\t' || next == 'H' || next == 'h')
            number *= 1000.0;
    }
    return std::isfinite(number);
}

bool readTypedNumber(const char* text, double& number, std::string& after)
{
    std::string typed;
    size_t stop = 0;
    if (!readTypedNumberStart(text, typed, number, stop))
        return false;
    after = typed.substr(stop);
    return true;
}

int stripExtension(char* name, const char* extensions)
{
    if (!name)
        return 0;
    const size_t nameLength = std::strlen(name);
    if (!extensions)
        return static_cast<int>(nameLength);
    constexpr size_t kMaxItem = 30;
    const char* item = extensions;
    bool lastItem = false;
    for (;;)
    {
        const char* comma = lastItem ? nullptr : std::strchr(item, ',');
        const size_t itemLength = comma ? static_cast<size_t>(comma - item) : std::strlen(item);
        if (itemLength == 0)
        {
            if (!comma)
                break;
            item = comma + 1;
            lastItem = true;
            continue;
        }
        char suffix[kMaxItem + 2];
        const size_t used = itemLength < kMaxItem ? itemLength : kMaxItem;
        suffix[0] = '.';
        std::memcpy(suffix + 1, item, used);
        suffix[used + 1] = 0;
        const size_t suffixLength = used + 1;
        if (nameLength >= suffixLength &&
            std::memcmp(name + nameLength - suffixLength, suffix, suffixLength) == 0)
        {
            name[nameLength - suffixLength] = 0;
            return static_cast<int>(nameLength - suffixLength);
        }
        if (!comma)
            break;
        item = comma + 1;
    }
    return static_cast<int>(nameLength);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    int backslashes = 0;
    for (const char c : text)
    {
        if (c == separator && backslashes % 2 == 0)
        {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
            backslashes = 0;
            continue;
        }
        piece += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::vector<std::string> trimAll(const std::vector<std::string>& items, bool dropEmpty)
{
    static constexpr const char* kBlanks = " \t\n\r";
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const auto& item : items)
    {
        const size_t first = item.find_first_not_of(kBlanks);
        if (first == std::string::npos)
        {
            if (!dropEmpty)
                out.emplace_back();
            continue;
        }
        const size_t last = item.find_last_not_of(kBlanks);
        out.push_back(item.substr(first, last - first + 1));
    }
    return out;
}

size_t byteOrderMarkLength(std::string_view text)
{
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.substr(0, kMark.size()) == kMark ? kMark.size() : 0;
}

size_t utf8SequenceLength(std::string_view text, size_t at)
{
    if (at >= text.size())
        return 0;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || length > text.size() - at)
        return 0;
    for (size_t i = at + 1; i < at + length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = byte(at + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return 0; // overlong, a surrogate or beyond U+10FFFF
    return length;
}

size_t utf8PrefixLength(const char* text, size_t maxBytes)
{
    if (!text)
        return 0;
    const size_t length = strnlen(text, maxBytes + 1);
    if (length <= maxBytes)
        return length;
    // The byte at maxBytes is the first left out, and the last one read (a
    // field may end there unterminated). When it continues a sequence whose
    // lead byte stands before it, the cut moves to that lead byte; bytes that
    // belong to no sequence (Latin-1 text, stray continuation bytes) are kept
    // like any other byte that fits.
    const auto byte = [text](size_t at) { return static_cast<unsigned char>(text[at]); };
    size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 && (byte(lead) & 0xC0) == 0x80)
        --lead;
    const unsigned char first = byte(lead);
    const size_t sequence = first >= 0xC2 && first <= 0xDF   ? 2
                            : first >= 0xE0 && first <= 0xEF ? 3
                            : first >= 0xF0 && first <= 0xF4 ? 4
                                                             : 0;
    return lead < maxBytes && lead + sequence > maxBytes ? lead : maxBytes;
}

size_t utf8PrefixLength(const char* text, size_t maxBytes, size_t maxCharacters)
{
    if (!text)
        return 0;
    // Room for the whole sequence that may straddle the last byte allowed.
    const std::string_view view(text, strnlen(text, maxBytes + 4));
    size_t at = 0;
    for (size_t characters = 0; at < view.size() && characters < maxCharacters; ++characters)
    {
        const size_t length = std::max<size_t>(1, utf8SequenceLength(view, at));
        if (at + length > maxBytes)
            break;
        at += length;
    }
    return at;
}

size_t clusterPrefixLength(const char* text, size_t maxBytes)
{
    if (!text)
        return 0;
    // Enough of the text to read the character that begins at maxBytes.
    const std::string_view view(text, strnlen(text, maxBytes + 4));
    if (view.size() <= maxBytes)
        return view.size();
    size_t at = 0;
    size_t boundary = 0;
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    while (at < view.size())
    {
        const size_t length = utf8SequenceLength(view, at);
        utf8proc_int32_t code = -1;
        if (length > 0)
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(view.data() + at),
                             static_cast<utf8proc_ssize_t>(length), &code);
        // A character begins at the start, at and after a byte of no
        // sequence, and where the cluster rules break.
        if (previous < 0 || code < 0 || utf8proc_grapheme_break_stateful(previous, code, &state))
        {
            if (at > maxBytes)
                break;
            boundary = at;
        }
        if (code < 0)
            state = 0;
        previous = code;
        at += length > 0 ? length : 1;
    }
    return boundary > 0 ? boundary : utf8PrefixLength(text, maxBytes);
}

void copyUtf8Prefix(char* target, size_t size, const char* text)
{
    if (!target || size == 0)
        return;
    const size_t n = utf8PrefixLength(text, size - 1);
    if (n > 0)
        std::memmove(target, text, n);
    target[n] = 0;
}

int strDiffers(const char* a, const char* b)
{
    if (!a || !b)
        return a == b ? 0 : 1;
    return std::strcmp(a, b) == 0 ? 0 : 1;
}

std::string quotableText(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p)
    {
        const char c = *p;
        if (c == '\'')
            continue;
        if ((c == '/' || c == '*') && !out.empty() && out.back() == '/')
            continue;
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

} // namespace AM_STD
