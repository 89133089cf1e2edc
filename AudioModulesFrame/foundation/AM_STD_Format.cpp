// The formatting engine: argument access, number writers and sprintv.
#include "AudioModulesFrame/foundation/AM_STD_Format.h"

#include "AudioModulesFrame/foundation/AM_STD_FormatEngine.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/foundation/AM_String.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace AM_STD
{

// Turns a format and its collected arguments into text. Both sprintv engines go through
// runBuffered, which gives detail::runFormat a BufferOutput to write to and ends the text with a
// zero, even when an exception passes through. ArgList hands out its values in call order through
// one cursor, so each read uses up a slot. The number writers add no terminating zero; they return
// the count of characters written, and the caller must provide the room.
const char* const noteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

int32_t ArgList::getNextInt()
{
    if (cursor >= count)
        throw "Error in getNextInt";
    const Slot& s = slots[cursor++];
    switch (s.kind)
    {
        case Kind::Int:
            return s.i;
        case Kind::Double:
            // The negated comparison also catches NaN, which fails every ordering test. Converting
            // NaN or a value beyond 32 bits to an integer would be undefined, so these give 0.
            if (!(std::fabs(s.d) < 2147483648.0))
                return 0;
            return static_cast<int32_t>(s.d);
        default:
            // A pointer read as an integer keeps only its low 32 bits.
            return static_cast<int32_t>(reinterpret_cast<uintptr_t>(s.p));
    }
}

double ArgList::getNextDouble()
{
    if (cursor >= count)
        throw "Error in getNextDouble";
    const Slot& s = slots[cursor++];
    switch (s.kind)
    {
        case Kind::Double:
            return s.d;
        case Kind::Int:
            return s.i;
        default:
            return 0.0;
    }
}

const void* ArgList::getNextPtr()
{
    return getNextSlot().p;
}

const ArgList::Slot& ArgList::getNextSlot()
{
    if (cursor >= count)
        throw "Error in getNextPtr";
    Slot& s = slots[cursor++];
    if (s.kind == Kind::Int || s.kind == Kind::Double)
    {
        // A number where a pointer belongs is never dereferenced.
        s.p = nullptr;
        // The kind changes along with the value, so the caller sees a plain null pointer and not
        // an AM_String or a sized text.
        s.kind = Kind::Ptr;
    }
    return s;
}

namespace detail
{

void printFormatMismatch()
{
    log("format mismatch error");
}

const char* readPrecision(const char* p, int& value, bool& negative)
{
    negative = false;
    value = 0;
    if (*p == '-')
    {
        negative = true;
        ++p;
    }
    while (*p >= '0' && *p <= '9')
    {
        // Growth stops at kMaxDecimals, so a long run of digits cannot overflow the value. The
        // digits are still consumed, which leaves p on the conversion character.
        if (value < kMaxDecimals)
            value = value * 10 + (*p - '0');
        if (value > kMaxDecimals)
            value = kMaxDecimals;
        ++p;
    }
    return p;
}

std::string amStringText(const void* string, bool isString)
{
    // The flag must be tested before the cast, since a pointer of another kind does not point to
    // an AM_String.
    if (!isString || !string)
        return {};
    const auto* s = static_cast<const AM_String*>(string);
    AM_ASSERT(s->hasText(), "string not valid");
    const size_t n = s->length();
    // A text of more than 10000 characters gives an empty result; it is not shortened.
    if (n == 0 || n > 10000)
        return {};
    return s->toNarrow();
}

} // namespace detail

void checkFormatPrecisions(const char* format)
{
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        // Without this stop, a format ending in "%" would let the loop step past the terminating
        // zero.
        if (*p == 0)
            break;
        if (*p != '.')
            continue;
        int decimals = 0;
        bool negative = false;
        const char* after = detail::readPrecision(p + 1, decimals, negative);
        // "%.3f" passes, and so does "%.f" with no digits; "%.-3f" and "%.3d" are reported.
        if (*after == 'f' && !negative)
        {
            p = after;
            continue;
        }
        detail::printFormatMismatch();
        p = after - 1; // the walk goes on with the character after the digits
    }
}

int formatUnsigned(char* at, uint32_t value)
{
    char reversed[10];
    int n = 0;
    // The body runs at least once so that 0 gives "0". The largest value, 4294967295, fills all
    // ten places.
    do
    {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    for (int i = 0; i < n; ++i)
        at[i] = reversed[n - 1 - i];
    return n;
}

int formatInt(char* at, int32_t value, int minDigits)
{
    int n = 0;
    // The magnitude of the most negative value still fits an unsigned.
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0)
    {
        at[n++] = '-';
        // Unsigned negation wraps, so -2147483648 becomes 2147483648 without signed overflow.
        magnitude = 0u - magnitude;
    }
    char digits[10];
    const int count = formatUnsigned(digits, magnitude);
    // The sign is not counted in minDigits: -5 with three digits gives "-005".
    for (int i = count; i < minDigits; ++i)
        at[n++] = '0';
    for (int i = 0; i < count; ++i)
        at[n++] = digits[i];
    return n;
}

namespace
{

constexpr double kPowers[8] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7};

// Writes the integer part of a non-negative, finite value.
int formatIntegerPart(char* at, double integer)
{
    if (integer < 4294967296.0)
        return formatUnsigned(at, static_cast<uint32_t>(integer));
    if (integer < 18446744073709551616.0)
    {
        uint64_t v = static_cast<uint64_t>(integer);
        char reversed[20];
        int n = 0;
        while (v)
        {
            reversed[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        for (int i = 0; i < n; ++i)
            at[i] = reversed[n - 1 - i];
        return n;
    }
    // Beyond 64 bits the value is its 53-bit mantissa times a power of two,
    // multiplied out exactly in limbs of nine decimal digits.
    constexpr uint32_t kLimb = 1000000000u;
    int exponent = 0;
    // frexp gives a fraction from 0.5 up to 1; scaling it by 2^53 makes it a whole number without
    // loss, so the value equals mantissa * 2^(exponent - 53).
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(std::frexp(integer, &exponent), 53));
    // 36 limbs hold 324 digits, enough for the 309 digits of the largest double.
    uint32_t limbs[36];
    int used = 0;
    for (; mantissa; mantissa /= kLimb)
        limbs[used++] = static_cast<uint32_t>(mantissa % kLimb);
    for (int shift = exponent - 53; shift > 0;)
    {
        // A limb is below 2^30, so a shift of at most 32 bits plus the carry still fits 64 bits.
        const int step = shift < 32 ? shift : 32;
        uint64_t carry = 0;
        for (int l = 0; l < used; ++l)
        {
            const uint64_t v = (static_cast<uint64_t>(limbs[l]) << step) + carry;
            limbs[l] = static_cast<uint32_t>(v % kLimb);
            carry = v / kLimb;
        }
        for (; carry; carry /= kLimb)
            limbs[used++] = static_cast<uint32_t>(carry % kLimb);
        shift -= step;
    }
    int n = formatUnsigned(at, limbs[used - 1]);
    // Lower limbs need their leading zeros: limbs 5 and 1, lowest first, print as "1000000005".
    for (int l = used - 2; l >= 0; --l)
        n += formatInt(at + n, static_cast<int32_t>(limbs[l]), 9);
    return n;
}

int copyWord(char* at, const char* word)
{
    int n = 0;
    while (word[n])
    {
        at[n] = word[n];
        ++n;
    }
    return n;
}

} // namespace

int formatDouble(char* at, double value, int decimals)
{
    if (std::isnan(value))
        return copyWord(at, "NaN");
    if (std::isinf(value))
        return copyWord(at, value < 0 ? "-inf" : "inf");
    if (decimals > kMaxDecimals)
        decimals = kMaxDecimals;
    int n = 0;
    if (value < 0)
    {
        at[n++] = '-';
        value = -value;
    }
    double r = value;
    double i = std::trunc(r);
    const int integerStart = n;
    n += formatIntegerPart(at + n, i);
    // With no decimals the fraction is dropped without rounding, so 2.9 gives "2".
    if (decimals <= 0)
        return n;

    at[n++] = '.';
    int left = decimals;
    while (left > 0)
    {
        // Decimals come in blocks of at most seven, which matches the last entry of kPowers and
        // keeps each block within 32 bits.
        const int k = left < 7 ? left : 7;
        r = (r - i) * kPowers[k];
        i = std::trunc(r);
        // Guard against a product that rounds up to the next power.
        if (i >= kPowers[k])
            i = kPowers[k] - 1;
        char digits[10];
        const int count = formatUnsigned(digits, static_cast<uint32_t>(i));
        // Restores zeros at the front of a block: 1.0625 with four decimals yields 625, written as
        // "0625".
        for (int z = count; z < k; ++z)
            at[n++] = '0';
        for (int d = 0; d < count; ++d)
            at[n++] = digits[d];
        left -= k;
    }

    const double rest = r - i;
    const int lastDigit = at[n - 1] - '0';
    // Ties go to the even digit: with two decimals 0.125 leaves 12 and a rest of 0.5 and stays
    // "0.12", while 0.375 becomes "0.38".
    if (rest > 0.5 || (rest == 0.5 && (lastDigit & 1)))
    {
        int pos = n - 1;
        // The carry runs left through nines and over the point: 9.96875 with one decimal is first
        // "9.9", then "0.0", and the new leading 1 makes it "10.0". That takes one character more
        // than the digits first written.
        while (pos >= integerStart)
        {
            if (at[pos] == '.')
            {
                --pos;
                continue;
            }
            if (at[pos] == '9')
            {
                at[pos--] = '0';
                continue;
            }
            ++at[pos];
            break;
        }
        if (pos < integerStart)
        {
            // Carry out of the first digit: a new leading 1.
            for (int m = n; m > integerStart; --m)
                at[m] = at[m - 1];
            at[integerStart] = '1';
            ++n;
        }
    }
    return n;
}

namespace
{

// Output into a caller's buffer of `size` bytes (unbounded for SIZE_MAX).
struct BufferOutput
{
    char* target;
    size_t size;
    size_t written = 0;
    bool cut = false;
    char firstDropped = 0;

    void put(char c)
    {
        // One byte stays reserved for the terminating zero. After the first character that does
        // not fit, the rest are swallowed, so formatting runs on to its end.
        if (written + 1 < size)
            target[written++] = c;
        else if (!cut)
        {
            cut = true;
            firstDropped = c;
        }
    }
    void putText(char c) { put(c); }
    void terminate()
    {
        if (size == 0)
            return;
        // A result cut to the buffer ends before a character it could not
        // hold whole: names and labels never carry a broken UTF-8 sequence.
        // The first byte that did not fit shows whether the cut split one.
        if (cut && firstDropped != 0)
        {
            // After a cut, written is size - 1, so the dropped byte fits into the place reserved
            // for the zero.
            target[written] = firstDropped;
            written = utf8PrefixLength(target, written);
        }
        target[written] = 0;
    }
};

int runBuffered(char* target, size_t size, const char* format, ArgList& args)
{
    if (!target)
    {
        log("AM_STD::sprintv target NULL");
        return 0;
    }
    if (!format)
    {
        log("AM_STD::sprintv format NULL");
        return 0;
    }
    BufferOutput out{target, size};
    try
    {
        detail::runFormat(out, format, args, detail::Dialect::Format);
    }
    catch (...)
    {
        // An exhausted argument list throws in mid-format; the text written so far is terminated
        // before the exception goes on.
        out.terminate();
        throw;
    }
    out.terminate();
    // This counts the characters kept, without the zero, so a cut result reports its shortened
    // length and not the length it needed.
    return static_cast<int>(out.written);
}

} // namespace

int sprintvEngineN(char* target, size_t size, const char* format, ArgList& args)
{
    return runBuffered(target, size, format, args);
}

int sprintvEngine(char* target, const char* format, ArgList& args)
{
    // No limit applies here, so the target must have room for the whole result and its zero.
    return runBuffered(target, std::numeric_limits<size_t>::max(), format, args);
}

} // namespace AM_STD
