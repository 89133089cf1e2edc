// The program's own printf-style formatting engine.
//
// Conversions: %% %d %u %x %X %c %s %S %f %.Nf %m %M. There are no widths,
// flags or length modifiers; any other character after "%" is copied as text
// and takes no argument. Thread: any; nothing here holds state.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Args.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace AM_STD
{

extern const char* const noteNames[12];

// Highest precision of "%.Nf"; larger precisions are written with this many
// decimals (a double holds no more significant digits anyway).
constexpr int kMaxDecimals = 400;
// The longest text of formatDouble: a sign, the 309 integer digits of the
// largest double, a carry digit, the point and kMaxDecimals decimals.
constexpr int kMaxDoubleChars = kMaxDecimals + 312;

// Number writers: write at `at`, no terminating zero, return the count.
int formatInt(char* at, int32_t value, int minDigits);
int formatUnsigned(char* at, uint32_t value);
// Writes `decimals` decimals, rounding the last one half to even; with no
// decimals the value is truncated toward zero. NaN and infinities are written
// as "NaN", "inf" and "-inf". Needs room for kMaxDoubleChars characters.
int formatDouble(char* at, double value, int decimals);

// Formats into a buffer of `size` bytes; the result is cut to fit (before a
// UTF-8 character that would not fit whole) and always zero-terminated (when
// size > 0). Returns the characters written.
int sprintvEngineN(char* target, size_t size, const char* format, ArgList& args);
// Unbounded form: the caller's buffer must hold the whole result.
int sprintvEngine(char* target, const char* format, ArgList& args);

// Formats into `target`. Returns the characters written without the zero, 0
// (with a log line) for a null target or format. Throws "Error in getNextInt",
// "Error in getNextDouble" or "Error in getNextPtr" when an argument is
// missing; the buffer is terminated first.
//
// A char array target is bounded by its own size. A pointer target must be
// large enough for the result: use sprintvN with a pointer whenever an
// argument is text from outside.
template <typename Target, typename... A>
int sprintv(Target&& target, const char* format, const A&... args)
{
    ArgList list;
    collectArgs(list, format, args...);
    using T = std::remove_reference_t<Target>;
    if constexpr (std::is_array_v<T>)
    {
        static_assert(std::is_same_v<std::remove_extent_t<T>, char>, "target must be char");
        return sprintvEngineN(target, std::extent_v<T>, format, list);
    }
    else
    {
        static_assert(std::is_convertible_v<T, char*>, "target must be a char buffer");
        return sprintvEngine(target, format, list);
    }
}

// Bounded entry: cuts the result to size - 1 characters and terminates it.
template <typename... A>
int sprintvN(char* target, size_t size, const char* format, const A&... args)
{
    ArgList list;
    collectArgs(list, format, args...);
    return sprintvEngineN(target, size, format, list);
}

} // namespace AM_STD
