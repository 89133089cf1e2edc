// Text helpers that go with the dialogs: strict UTF-8 to UTF-16 decoding,
// the text of an HRESULT-style result code, and natural ordering of names.
//
// Thread: any. Nothing here keeps state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decodes UTF-8 into UTF-16, code points above U+FFFF as surrogate pairs.
// Invalid and truncated sequences are dropped and decoding goes on after
// them; a sequence that meets a bad continuation byte consumes it. Overlong
// forms, surrogate code points and values above U+10FFFF are invalid.
std::u16string utf8ToWide(std::string_view utf8);

// The text of a result code: "FACILITY_ITF - ..." for facility 4, else a
// text of our own for the common generic codes, else "Unknown error
// 0xXXXXXXXX.". Each UTF-16 unit of the text keeps only its low 8 bits.
std::string hresultToText(int32_t result);

// Natural ordering of names: runs of decimal digits compare by their value
// (so "x2" comes before "x10"), letters compare without regard to case, and
// an accented letter, composed or decomposed, sorts as its plain letter
// ("Élan" between "Echo" and "Elan 2"); only names equal in that way are
// then told apart by their accents. Negative, zero or positive. Names that
// differ only in leading zeros order the one with fewer zeros first and are
// not equal.
int compareNatural(std::string_view a, std::string_view b);
int compareNaturalWide(std::u16string_view a, std::u16string_view b);
