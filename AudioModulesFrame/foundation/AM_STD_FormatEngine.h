// The conversion walk shared by sprintv and the log writer (private to the
// foundation). The output decides where characters go; the dialect adds the
// log's own conversions.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Args.h"
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include <cstdint>
#include <string>

namespace AM_STD::detail
{

enum class Dialect
{
    Format, // sprintv
    Log,    // the log: "%f" checked as float, "%v", "%R"
};

// Reads an optional "-" and decimal digits after the "." of a precision.
// Returns the position after them; `value` is negative for a "-".
const char* readPrecision(const char* p, int& value, bool& negative);

// The text of an AM_String for "%S" in the active 8-bit code page (UTF-8).
// Asserts "string not valid" for a string without text; gives nothing for 0
// or more than 10,000 characters, or for an argument that is no AM_String.
std::string amStringText(const void* string, bool isString);

template <typename Out>
void putAMString(Out& out, const void* string, bool isString)
{
    const std::string text = amStringText(string, isString);
    for (char c : text)
        out.putText(c);
}

// The log's checked float conversion: writes "inf" or "NaN" for those values
// (after the float check and its messages) and the number otherwise.
int formatLogDouble(char* at, double value, int decimals, const char* context);

void printFormatMismatch();

// The steps of the walk, one per conversion. Out is runFormat's.

template <typename Out>
void putChars(Out& out, const char* chars, int count)
{
    for (int i = 0; i < count; ++i)
        out.put(chars[i]);
}

// "%f" and "%.Nf": the log checks its floats, sprintv does not.
template <typename Out>
void putDouble(Out& out, double value, int decimals, Dialect dialect)
{
    char number[kMaxDoubleChars];
    putChars(out, number,
             dialect == Dialect::Log ? formatLogDouble(number, value, decimals, "printfdouble")
                                     : formatDouble(number, value, decimals));
}

// "%d", and the octave of "%m".
template <typename Out>
void putInt(Out& out, int32_t value)
{
    char number[kMaxDecimals + 32];
    putChars(out, number, formatInt(number, value, 1));
}

// "%x" and "%X": at least one digit, no leading zeros.
template <typename Out>
void putHex(Out& out, uint32_t value, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[8];
    int n = 0;
    do
    {
        reversed[n++] = digits[value & 15];
        value >>= 4;
    } while (value);
    while (n)
        out.put(reversed[--n]);
}

// "%m" and "%M": the note name and its octave.
template <typename Out>
void putNote(Out& out, int32_t note)
{
    const int32_t index = ((note % 12) + 12) % 12;
    // In 64 bits: the note less its index leaves 32 bits near the smallest
    // integer; the octave itself always fits.
    const auto octave = static_cast<int32_t>((static_cast<int64_t>(note) - index) / 12);
    for (const char* n = noteNames[index]; *n; ++n)
        out.put(*n);
    putInt(out, octave);
}

// "%s": a C text ("NULL" for none), or an AM_String passed as one.
template <typename Out>
void putTextArgument(Out& out, const ArgList::Slot& slot)
{
    if (slot.kind == ArgList::Kind::StringPtr)
    {
        putAMString(out, slot.p, true);
        return;
    }
    const char* text = slot.kind == ArgList::Kind::Ptr ? static_cast<const char*>(slot.p) : nullptr;
    if (!text)
        text = "NULL";
    while (*text)
        out.putText(*text++);
}

// "%." at p (after the "."): a precision and "f" take a double; anything
// else reports the mismatch. Returns where the walk goes on.
template <typename Out>
const char* putPrecisionDouble(Out& out, const char* p, ArgList& args, Dialect dialect)
{
    int decimals = 0;
    bool negative = false;
    const char* after = readPrecision(p, decimals, negative);
    if (*after != 'f' || negative)
    {
        printFormatMismatch();
        return after;
    }
    // ".f" without digits means 2 decimals.
    putDouble(out, args.getNextDouble(), after == p ? 2 : decimals, dialect);
    return after + 1;
}

// The log's "%v": four floats (zeros for none), blank-separated.
template <typename Out>
void putLogVector(Out& out, const float* v)
{
    char number[kMaxDecimals + 32];
    for (int i = 0; i < 4; ++i)
    {
        if (i)
            out.put(' ');
        const double value = v ? v[i] : 0.0;
        putChars(out, number, formatLogDouble(number, value, 2, "logging"));
    }
}

// The log's "%R": a rectangle of four floats, "[left, top, right, bottom]".
template <typename Out>
void putLogRectangle(Out& out, const float* r)
{
    if (!r)
    {
        for (const char* t = "[NULL]"; *t; ++t)
            out.put(*t);
        return;
    }
    char number[kMaxDecimals + 32];
    out.put('[');
    for (int i = 0; i < 4; ++i)
    {
        if (i)
        {
            out.put(',');
            out.put(' ');
        }
        putChars(out, number, formatLogDouble(number, r[i], 2, "logging"));
    }
    out.put(']');
}

// One formatting walk over `format`, taking values from `args`.
// Out needs put(char) for generated characters and putText(char) for
// characters that come from text (format text, "%s", "%S").
template <typename Out>
void runFormat(Out& out, const char* format, ArgList& args, Dialect dialect)
{
    const bool log = dialect == Dialect::Log;
    for (const char* p = format; *p;)
    {
        if (*p != '%')
        {
            out.putText(*p++);
            continue;
        }
        ++p;
        const char code = *p;
        if (code == 0)
            break; // a "%" at the very end is dropped
        ++p;
        switch (code)
        {
            case '%':
                out.put('%');
                break;
            case 'd':
                putInt(out, args.getNextInt());
                break;
            case 'u':
            {
                char number[kMaxDecimals + 32];
                putChars(out, number,
                         formatUnsigned(number, static_cast<uint32_t>(args.getNextInt())));
                break;
            }
            case 'x':
            case 'X':
                putHex(out, static_cast<uint32_t>(args.getNextInt()), code == 'X');
                break;
            case 'c':
                out.put(static_cast<char>(args.getNextInt() & 0xFF));
                break;
            case 'm':
            case 'M':
                putNote(out, args.getNextInt());
                break;
            case 's':
                putTextArgument(out, args.getNextSlot());
                break;
            case 'S':
            {
                const ArgList::Slot& slot = args.getNextSlot();
                putAMString(out, slot.p, slot.kind == ArgList::Kind::StringPtr);
                break;
            }
            case 'f':
                putDouble(out, args.getNextDouble(), 2, dialect);
                break;
            case '.':
                p = putPrecisionDouble(out, p, args, dialect);
                break;
            case 'v':
            case 'R':
                if (!log)
                    out.putText(code);
                else if (code == 'v')
                    putLogVector(out, static_cast<const float*>(args.getNextPtr()));
                else
                    putLogRectangle(out, static_cast<const float*>(args.getNextPtr()));
                break;
            default:
                // Not a conversion: the "%" is dropped, the character stays.
                out.putText(code);
                break;
        }
    }
}

} // namespace AM_STD::detail
