// The wide string: UTF-16 storage with UTF-8 conversion through utfcpp.
#include "AudioModulesFrame/foundation/AM_String.h"

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <utf8cpp/utf8.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

// The default member initializer has already set textBuffer to null, so the assignment can free it
// harmlessly before it copies.
AM_String::AM_String(const AM_String& other)
{
    *this = other;
}

AM_String& AM_String::operator=(const AM_String& other)
{
    // Without this test a self-assignment would free the very text it is about to copy.
    if (this == &other)
        return *this;
    std::free(textBuffer);
    textBuffer = nullptr;
    if (other.textBuffer)
    {
        const size_t n = other.length();
        // The extra unit carries the terminator, which the memcpy takes along from the source. If
        // malloc fails, this string ends up without text instead of keeping its old one.
        textBuffer = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
        if (textBuffer)
            std::memcpy(textBuffer, other.textBuffer, (n + 1) * sizeof(char16_t));
    }
    return *this;
}

AM_String::~AM_String()
{
    std::free(textBuffer);
}

// The length is counted anew on each call and stops at the first zero unit, so loops should keep
// the result. No text and empty text both give 0; hasText tells them apart.
size_t AM_String::length() const
{
    if (!textBuffer)
        return 0;
    size_t n = 0;
    while (textBuffer[n])
        ++n;
    return n;
}

void AM_String::assignNarrow(const char* narrow)
{
    std::free(textBuffer);
    // Nulled at once because the conversions below allocate and may throw; the destructor must not
    // free the old block a second time.
    textBuffer = nullptr;
    if (!narrow)
        return;
    // utf8to16 throws on malformed input, so the bytes are first copied with the bad sequences
    // replaced.
    std::string valid;
    const char* end = narrow + std::strlen(narrow);
    utf8::replace_invalid(narrow, end, std::back_inserter(valid));
    std::u16string wide;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
    textBuffer = static_cast<char16_t*>(std::malloc((wide.size() + 1) * sizeof(char16_t)));
    if (!textBuffer)
        return;
    std::memcpy(textBuffer, wide.data(), wide.size() * sizeof(char16_t));
    textBuffer[wide.size()] = 0;
}

void AM_String::appendWide(const char16_t* wide, int n)
{
    AM_ASSERT(wide != nullptr, "parameter error");
    if (n < 0)
        n = 0;
    // Measured before the buffer grows, since the new units go where the old terminator stands.
    // realloc acts as malloc on a null buffer, so a string without text can be appended to as
    // well. The source must not lie in this string's own buffer, which realloc may move.
    const size_t old = length();
    auto* grown = static_cast<char16_t*>(
        std::realloc(textBuffer, (old + static_cast<size_t>(n) + 1) * sizeof(char16_t)));
    if (!grown)
    {
        // A failed realloc leaves the old block allocated, so it has to be freed here.
        std::free(textBuffer);
        textBuffer = nullptr;
        return;
    }
    textBuffer = grown;
    int i = 0;
    for (; i < n && wide[i]; ++i)
        textBuffer[old + i] = wide[i];
    // With n = 5 and a source of "ab", units 2 to 4 become zero here and length() reports 2, so a
    // later append starts right after the "b".
    for (; i < n; ++i)
        textBuffer[old + i] = 0;
    textBuffer[old + n] = 0;
}

std::string AM_String::toNarrow() const
{
    std::string out;
    if (!textBuffer)
        return out;
    std::u16string clean(textBuffer, length());
    // Lone surrogates cannot be encoded; they become U+FFFD.
    for (size_t i = 0; i < clean.size(); ++i)
    {
        const char16_t c = clean[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF)
        {
            // A valid pair is stepped over whole; otherwise its low half would be taken for a lone
            // surrogate on the next round.
            ++i;
            continue;
        }
        if (high || low)
            clean[i] = 0xFFFD;
    }
    utf8::utf16to8(clean.begin(), clean.end(), std::back_inserter(out));
    return out;
}

const char* AM_String::describe() const
{
    thread_local char buffer[64];
    std::strcpy(buffer, "AM_String:");
    const std::string narrow = toNarrow();
    // At most 32 bytes, never the first bytes of a character alone.
    const size_t n = AM_STD::utf8PrefixLength(narrow.c_str(), 32);
    // The prefix is 10 characters long, so at most 10 + 32 + 1 = 43 of the 64 bytes are used.
    std::memcpy(buffer + 10, narrow.data(), n);
    buffer[10 + n] = 0;
    return buffer;
}

bool AM_STD::utf16Text(std::string_view bytes, std::string& utf8)
{
    const auto byte = [bytes](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const size_t length = bytes.size();
    if (length < 2)
        return false;
    const bool little = byte(0) == 0xFF && byte(1) == 0xFE;
    const bool big = byte(0) == 0xFE && byte(1) == 0xFF;
    if (!little && !big)
        return false;
    std::u16string units;
    units.reserve(length / 2);
    // Starts behind the byte-order mark and takes whole pairs, so an odd last byte is dropped. The
    // bytes FF FE 41 00 give the single unit 0x0041, "A".
    for (size_t at = 2; at + 1 < length; at += 2)
        units.push_back(static_cast<char16_t>(little ? byte(at) | byte(at + 1) << 8
                                                     : byte(at) << 8 | byte(at + 1)));
    AM_String wide;
    wide.appendWide(units.c_str(), static_cast<int>(units.size()));
    utf8 = wide.toNarrow();
    return true;
}
