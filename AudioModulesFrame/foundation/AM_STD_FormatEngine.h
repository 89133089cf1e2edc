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

// One formatting walk over `format`, taking values from `args`.
// Out needs put(char) for generated characters and putText(char) for
// characters that come from text (format text, "%s", "%S").
template <typename Out>
void runFormat(Out& out, const char* format, ArgList& args, Dialect dialect)
{
    char number[kMaxDecimals + 32];
    auto putNumber = [&](int n)
    {
        for (int i = 0; i < n; ++i)
            out.put(number[i]);
    };
    auto putDouble = [&](double v, int decimals)
    {
        if (dialect == Dialect::Log)
            putNumber(formatLogDouble(number, v, decimals, "printfdouble"));
        else
            putNumber(formatDouble(number, v, decimals));
    };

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
                putNumber(formatInt(number, args.getNextInt(), 1));
                break;
            case 'u':
                putNumber(formatUnsigned(number, static_cast<uint32_t>(args.getNextInt())));
                break;
            case 'x':
            case 'X':
            {
                const char* digits = code == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
                uint32_t v = static_cast<uint32_t>(args.getNextInt());
                char reversed[8];
                int n = 0;
                do
                {
                    reversed[n++] = digits[v & 15];
                    v >>= 4;
                } while (v);
                while (n)
                    out.put(reversed[--n]);
                break;
            }
            case 'c':
                out.put(static_cast<char>(args.getNextInt() & 0xFF));
                break;
            case 'm':
            case 'M':
            {
                const int32_t note = args.getNextInt();
                const int32_t index = ((note % 12) + 12) % 12;
                const int32_t octave = (note - index) / 12;
                for (const char* n = noteNames[index]; *n; ++n)
                    out.put(*n);
                putNumber(formatInt(number, octave, 1));
                break;
            }
            case 's':
            {
                const ArgList::Slot& slot = args.getNextSlot();
                if (slot.kind == ArgList::Kind::StringPtr)
                {
                    putAMString(out, slot.p, true);
                    break;
                }
                const char* text =
                    slot.kind == ArgList::Kind::Ptr ? static_cast<const char*>(slot.p) : nullptr;
                if (!text)
                    text = "NULL";
                while (*text)
                    out.putText(*text++);
                break;
            }
            case 'S':
            {
                const ArgList::Slot& slot = args.getNextSlot();
                putAMString(out, slot.p, slot.kind == ArgList::Kind::StringPtr);
                break;
            }
            case 'f':
                putDouble(args.getNextDouble(), 2);
                break;
            case '.':
            {
                int decimals = 0;
                bool negative = false;
                const char* after = readPrecision(p, decimals, negative);
                if (*after == 'f' && !negative)
                {
                    // ".f" without digits means 2 decimals.
                    putDouble(args.getNextDouble(), after == p ? 2 : decimals);
                    p = after + 1;
                }
                else
                {
                    printFormatMismatch();
                    p = after;
                }
                break;
            }
            case 'v':
                if (dialect == Dialect::Log)
                {
                    const float* v = static_cast<const float*>(args.getNextPtr());
                    for (int i = 0; i < 4; ++i)
                    {
                        if (i)
                            out.put(' ');
                        const double value = v ? v[i] : 0.0;
                        putNumber(formatLogDouble(number, value, 2, "logging"));
                    }
                    break;
                }
                out.putText(code);
                break;
            case 'R':
                if (dialect == Dialect::Log)
                {
                    // A rectangle of four floats: [left, top, right, bottom].
                    const float* r = static_cast<const float*>(args.getNextPtr());
                    if (!r)
                    {
                        for (const char* t = "[NULL]"; *t; ++t)
                            out.put(*t);
                        break;
                    }
                    out.put('[');
                    for (int i = 0; i < 4; ++i)
                    {
                        if (i)
                        {
                            out.put(',');
                            out.put(' ');
                        }
                        putNumber(formatLogDouble(number, r[i], 2, "logging"));
                    }
                    out.put(']');
                    break;
                }
                out.putText(code);
                break;
            default:
                // Not a conversion: the "%" is dropped, the character stays.
                out.putText(code);
                break;
        }
    }
}

} // namespace AM_STD::detail
