// The characters of the texts the editor measures, cuts and draws: UTF-8,
// where a byte that begins a sequence but is followed by a byte that cannot
// continue it (a Latin-1 name from an older file) is one character of its
// own, the Latin-1 character of that byte. A broken sequence so never
// swallows the letters after it, and measuring, cutting and drawing step
// through the same characters. A sequence cut short by the end of the text
// (a text cut inside its last character) stays what UTF-8 decoding makes of
// it, which has no glyph.
//
// Thread: any.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"

#include <cstdint>

namespace AM_TextCharacters
{

// The code point at p and its length in bytes (at least 1), up to end (one
// past the last byte; null for a zero-terminated text). At the end or at
// the terminator: 0 with length 0. Invalid bytes are logged as UTF-8
// decoding logs them.
inline uint32_t next(const char* p, const char* end, int* length)
{
    *length = 0;
    if (!p || (end && p >= end) || *p == 0)
        return 0;
    const auto lead = static_cast<uint8_t>(*p);
    const int following = lead >= 0xF0 && lead <= 0xF7   ? 3
                          : lead >= 0xE0 && lead <= 0xEF ? 2
                          : lead >= 0xC0 && lead <= 0xDF ? 1
                                                         : 0;
    for (int i = 1; i <= following; ++i)
    {
        if ((end && p + i >= end) || p[i] == 0)
            break;
        if ((static_cast<uint8_t>(p[i]) & 0xC0) != 0x80)
        {
            AM_STD::log("not a UTF-8 string");
            *length = 1;
            return lead;
        }
    }
    return AM_STD::decodeUTF8(p, length, end);
}

} // namespace AM_TextCharacters
