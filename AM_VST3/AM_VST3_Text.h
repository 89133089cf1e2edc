// Text conversions of the VST3 adapter: bounded, zero-filled copies into the
// fixed 8-bit and UTF-16 fields of the host records, and UTF-16 from hosts
// to UTF-8.
//
// Thread: any but audio (the conversions allocate).
#pragma once

#include "AM_VST3/abi/AM_VST3_Types.h"

#include <cstddef>
#include <string>

namespace AM_VST3_Text
{

// Copies at most width - 1 bytes of text (null: none) into field and
// zero-fills the rest of it.
void copy8(Steinberg::char8* field, size_t width, const char* text);
// Converts UTF-8 text (null: none; invalid sequences become U+FFFD) into
// field as UTF-16, at most width - 1 units without splitting a surrogate
// pair, and zero-fills the rest.
void copy16(Steinberg::char16* field, size_t width, const char* text);
// The UTF-8 form of at most maxUnits units of text, stopping at its zero
// unit; lone surrogates become U+FFFD. Null gives "".
std::string toUtf8(const Steinberg::char16* text, size_t maxUnits);

} // namespace AM_VST3_Text
