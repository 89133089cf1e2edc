// SScanf: reads numbers and words out of short texts by position (script
// attribute lists, skin property lines, the MIDI assignment file, preset texts).
//
// Rules, in the order the engine applies them:
// - Blanks and tabs at the start of the format and of the text are skipped.
//   The call ends when the text or the format ends.
// - A format character other than "%" is a literal: it consumes exactly one
//   text character without comparing it ("X_%d" reads 7 out of "Y_7").
// - At "%" the blanks and tabs of the text are skipped, then the conversion
//   code takes the next destination:
//     %d         an optional "-" and decimal digits; stored when a sign or a
//                digit was read (a lone "-" stores 0)
//     %u         decimal digits; stored when a digit was read
//     %x %X      hexadecimal digits without prefix; only the last 8 count
//     %f         an optional "-", digits, an optional "." or "," and more
//                digits; no exponent. Always stored (0 without digits); a
//                magnitude past the float range stores the largest float.
//     %c         the current character; the text does not advance, so the
//                next literal consumes it
//     %s         the text up to the format character after the code (the
//                delimiter) or the text end; the text stays at the delimiter
//     %S         not supported: logs "percent-S not supported in SScanf!",
//                takes its argument and skips the field as %s would
//   Decimal values wrap modulo 2^32. Each of these conversions counts one,
//   whether or not the field held a number; a caller that must know compares
//   the text itself.
// - "%s" is bounded: a field that does not fit its destination is stored cut
//   to size - 1 characters (terminated), the text is still skipped up to the
//   delimiter, and the conversion is NOT counted, so the caller sees a smaller
//   count and can reject the over-long field.
// - A null destination takes its argument but reads nothing: the text stays,
//   the count does not change. So does a destination of the wrong type for its
//   code (a char* for "%s", a float* for "%d"), which is also logged.
// - Any other code takes no argument, is logged, and moves the text back by
//   one character, never before the start of the text.
// - A conversion without a destination throws the C string "Error in
//   getNextPtr".
//
// Destinations: int-sized integer pointers, float*, char* (for "%c"), char
// arrays or AM_STD::ScanText (for "%s"), nullptr. At most 100 per call.
//
// Returns the number of counted conversions; a null text or format logs and
// returns 0.
// Thread: any; allocates nothing and takes no lock (messages go to the log).
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Args.h"

#include <utility>

// Runs a format over a text with collected destinations; see SScanf.
int SScanfEngine(const char* text, const char* format, AM_STD::ArgList& destinations);

template <typename... A>
int SScanf(const char* text, const char* format, A&&... destinations)
{
    AM_STD::ArgList list;
    AM_STD::collectScanArgs(list, format, std::forward<A>(destinations)...);
    return SScanfEngine(text, format, list);
}
