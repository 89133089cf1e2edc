// The formatting engine: conversions, rounding, non-conversions and errors.
#include "AudioModulesFrame/foundation/AM_STD_Format.h"
#include "AudioModulesFrame/foundation/AM_String.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Returns the text up to the first zero, so the count that sprintv returns is lost here; tests
// that need it call sprintv directly.
template <typename... A>
std::string fmt(const char* format, const A&... args)
{
    char buffer[1024];
    AM_STD::sprintv(buffer, format, args...);
    return buffer;
}

struct DoubleCase
{
    double value;
    int decimals;
    const char* expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DoubleCase to appear in failure messages.
void PrintTo(const DoubleCase& c, std::ostream* os)
{
    *os << c.value << " with " << c.decimals << " decimals";
}

class FormatDouble : public testing::TestWithParam<DoubleCase>
{
};

TEST_P(FormatDouble, WritesDecimalsWithHalfToEvenOnTheLastDigit)
{
    const DoubleCase& c = GetParam();
    char buffer[512] = {};
    const int n = AM_STD::formatDouble(buffer, c.value, c.decimals);
    // Building the string from the returned length checks count and text together and does not
    // rely on a terminating zero.
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDouble,
    testing::Values(
        DoubleCase{0.125, 2, "0.12"}, DoubleCase{0.375, 2, "0.38"}, DoubleCase{9.999, 2, "10.00"},
        DoubleCase{-9.999, 2, "-10.00"}, DoubleCase{0.4, 0, "0"}, DoubleCase{2.7, 0, "2"},
        DoubleCase{-2.7, 0, "-2"}, DoubleCase{0.5, 10, "0.5000000000"}, DoubleCase{1.5, 1, "1.5"},
        DoubleCase{123.456, 3, "123.456"}, DoubleCase{0.05, 1, "0.0"}, DoubleCase{0.15, 1, "0.2"},
        DoubleCase{99.995, 2, "100.00"}, DoubleCase{1.0 / 3.0, 9, "0.333333333"},
        DoubleCase{4294967296.5, 1, "4294967296.5"}, DoubleCase{1e20, 0, "100000000000000000000"},
        // Beyond 64 bits every digit is still the value's own.
        DoubleCase{18446744073709551616.0, 0, "18446744073709551616"},
        DoubleCase{static_cast<double>(1e38f), 2, "99999996802856924650656260769173209088.00"},
        DoubleCase{-static_cast<double>(FLT_MAX), 0, "-340282346638528859811704183484516925440"},
        DoubleCase{NAN, 2, "NaN"}, DoubleCase{INFINITY, 2, "inf"},
        DoubleCase{-INFINITY, 2, "-inf"}),
    [](const testing::TestParamInfo<DoubleCase>& info)
    { return "Case" + std::to_string(info.index); });

TEST(Sprintv, ConvertsEveryCode)
{
    EXPECT_EQ(fmt("%d%%", 50), "50%");
    char buffer[16];
    // The returned count leaves out the terminating zero: two digits and the percent sign make 3.
    EXPECT_EQ(AM_STD::sprintv(buffer, "%d%%", 50), 3);
    EXPECT_EQ(fmt("%x %X %X %c", 255, 0, 0xABCDu, 65), "ff 0 ABCD A");
    // INT_MIN has no positive counterpart in int, so a conversion that simply negated its argument
    // would overflow here.
    EXPECT_EQ(fmt("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(fmt("%u", 4294967295u), "4294967295");
    EXPECT_EQ(fmt("[%s]%s", static_cast<const char*>(nullptr), "after"), "[NULL]after");
    // Without a precision %f writes two decimals. A note number splits into octave and semitone by
    // twelve: 61 is 5 * 12 + 1, so C#5, and 127 is 10 * 12 + 7, so G10.
    EXPECT_EQ(fmt("%.2f %.2f %f %m %M", 0.125, 0.375, 9.999, 61, 127), "0.12 0.38 10.00 C#5 G10");
    // The division rounds down for negative notes: -1 is -1 * 12 + 11, which is B-1, and INT_MIN
    // is -178956971 * 12 + 4, which is an E. Division towards zero would give wrong octaves below
    // C0.
    EXPECT_EQ(fmt("%m %m %M", 0, 60, 69), "C0 C5 A5");
    // Below C0 the octave goes on downwards, down to the smallest integer.
    EXPECT_EQ(fmt("%m %m %M", -1, INT_MIN, INT_MAX), "B-1 E-178956971 G178956970");
    EXPECT_EQ(fmt("%.0f", 0.4), "0");
}

TEST(Sprintv, NonConversionDropsThePercentAndTakesNoArgument)
{
    // Just the percent sign of %5d vanishes; "5d" is copied as text and the 7 is still there for
    // the %d that follows.
    EXPECT_EQ(fmt("%5d=%d", 7), "5d=7");
    EXPECT_EQ(fmt("%l%#% x"), "l# x");
    EXPECT_EQ(fmt("end%"), "end");
}

TEST(Sprintv, MissingArgumentThrowsAfterTerminatingTheBuffer)
{
    struct Case
    {
        const char* format;
        const char* error;
    };
    for (const Case& c :
         {Case{"ab%d", "Error in getNextInt"}, Case{"ab%f", "Error in getNextDouble"},
          Case{"ab%.3f", "Error in getNextDouble"}, Case{"ab%s", "Error in getNextPtr"},
          Case{"ab%S", "Error in getNextPtr"}})
    {
        char buffer[16];
        // The fill leaves no zero in the buffer, so the later comparison with "ab" passes only if
        // sprintv wrote the terminator itself before throwing.
        std::memset(buffer, 'Z', sizeof buffer);
        try
        {
            AM_STD::sprintv(buffer, c.format);
            // A non-fatal failure lets the loop go on to the remaining formats.
            ADD_FAILURE() << c.format << " did not throw";
        }
        catch (const char* text)
        {
            EXPECT_STREQ(text, c.error) << c.format;
        }
        EXPECT_STREQ(buffer, "ab") << c.format;
    }
}

TEST(Sprintv, PrecisionWithoutFIsReportedInTheLogTwice)
{
    // Two bad precisions give four log lines, two for each. The precision is dropped from the
    // output, even the "-2", while the letter after it stays as text.
    qxr_test::LogCapture log;
    const std::string out = fmt("%.3x|%.-2f|", 1.0);
    const std::string printed = log.text();
    EXPECT_EQ(out, "x|f|");
    EXPECT_EQ(printed, "format mismatch error\nformat mismatch error\n"
                       "format mismatch error\nformat mismatch error\n");
}

TEST(Sprintv, NullTargetOrFormatLogsAndReturnsZero)
{
    qxr_test::LogCapture log;
    // The casts pass plain pointers, which carry no array size.
    EXPECT_EQ(AM_STD::sprintv(static_cast<char*>(nullptr), "%d", 1), 0);
    char buffer[8] = "keep";
    EXPECT_EQ(AM_STD::sprintv(static_cast<char*>(buffer), nullptr), 0);
    // A null format leaves the target untouched; not even a terminator is written.
    EXPECT_STREQ(buffer, "keep");
    EXPECT_TRUE(log.contains("AM_STD::sprintv target NULL"));
    EXPECT_TRUE(log.contains("AM_STD::sprintv format NULL"));
}

TEST(Sprintv, BoundedEntryCutsAndTerminates)
{
    char buffer[8];
    // The size includes the terminator, so 8 bytes hold 7 characters. The result is the number of
    // bytes written, not the length the whole text would have had, as snprintf would return.
    EXPECT_EQ(AM_STD::sprintvN(buffer, sizeof buffer, "%s-%d", "abcdef", 12345), 7);
    EXPECT_STREQ(buffer, "abcdef-");
    // With a size of 1 there is room for the terminator alone.
    EXPECT_EQ(AM_STD::sprintvN(buffer, 1, "%s", "abc"), 0);
    EXPECT_STREQ(buffer, "");

    // An array target is bounded by its own size.
    char small[5];
    EXPECT_EQ(AM_STD::sprintv(small, "%s", "outside text"), 4);
    EXPECT_STREQ(small, "outs");
}

TEST(Sprintv, BoundedEntryNeverSplitsACharacter)
{
    // "ö" and "ß" take two bytes each, the emoji four.
    struct Case
    {
        size_t size;
        const char* text;
        const char* expected;
    };
    // "Größe" is 7 bytes long. A size of 4 leaves 3 for text, and the third would be the first
    // half of "ö", so the result falls back to "Gr". A size of 5 takes the whole "ö".
    for (const Case& c : {Case{3, "Größe", "Gr"}, Case{4, "Größe", "Gr"}, Case{5, "Größe", "Grö"},
                          Case{6, "Größe", "Grö"}, Case{7, "Größe", "Größ"}, Case{4, "🎹", ""},
                          Case{6, "a🎹b", "a🎹"}})
    {
        char buffer[16];
        const int n = AM_STD::sprintvN(buffer, c.size, "%s", c.text);
        EXPECT_STREQ(buffer, c.expected) << c.size << " bytes of " << c.text;
        // The count is in bytes, not characters, and shrinks along with the text when a partial
        // character is dropped.
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.size;
    }
}

TEST(Sprintv, BoundedEntryKeepsWhatFitsBeforeBytesOfNoCharacter)
{
    // Names from old Latin-1 files carry bytes such as 0xB0 (a degree sign)
    // that begin no UTF-8 character. A cut there keeps every byte that fits.
    struct Case
    {
        size_t size;
        const char* text;
        const char* expected;
    };
    // Bytes such as 0xB0 and 0xA9 look like the continuation of a character. Stepping back over
    // them without checking for a lead byte whose character really crosses the cut would lose good
    // text, such as the "2" of "Pad 2". The last case does cross it: 3 bytes end on a lone 0xC3,
    // which is dropped.
    for (const Case& c :
         {Case{6, "Pad 2\xB0 warm", "Pad 2"}, Case{7, "Pad 2\xB0\xB0 warm", "Pad 2\xB0"},
          Case{3, "\xC3\xA9\xA9 x", "\xC3\xA9"}, Case{4, "\xA9\xA9\xA9\xA9", "\xA9\xA9\xA9"},
          Case{5, "ab\xC3\xA9\xA9", "ab\xC3\xA9"}, Case{4, "ab\xC3\xA9", "ab"}})
    {
        char buffer[16];
        const int n = AM_STD::sprintvN(buffer, c.size, "%s", c.text);
        EXPECT_STREQ(buffer, c.expected) << c.size << " bytes of " << c.text;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.size << " bytes of " << c.text;
    }
}

TEST(Sprintv, LongestDoubleFitsTheConversion)
{
    static char buffer[1024];
    const int n = AM_STD::sprintv(buffer, "%.400f", -DBL_MAX);
    // Sign, 309 integer digits, point and 400 decimals make 711 characters, so the decimals start
    // at index 311. DBL_MAX is a whole number, which makes them all zeros.
    EXPECT_EQ(n, 1 + 309 + 1 + 400);
    EXPECT_EQ(std::string(buffer, 8), "-1797693");
    EXPECT_EQ(std::string(buffer + 311, 400), std::string(400, '0'));
}

TEST(Sprintv, WideStringConversion)
{
    // %S takes the address of an AM_String, not its characters.
    AM_String name("Größe \xF0\x9F\x8E\xB9");
    EXPECT_EQ(fmt("<%S>", &name), "<Größe \xF0\x9F\x8E\xB9>");

    AM_String empty("");
    EXPECT_EQ(fmt("<%S>", &empty), "<>");

    // A text of 10001 characters is left out completely instead of being cut.
    std::string longText(10001, 'a');
    AM_String tooLong(longText.c_str());
    EXPECT_EQ(fmt("<%S>", &tooLong), "<>");

    qxr_test::LogCapture log;
    // A string constructed without text is not the same as one built from "": it raises an
    // assertion, thrown as a character pointer and also written to the log.
    AM_String noText;
    char buffer[32];
    try
    {
        AM_STD::sprintv(buffer, "%S", &noText);
        FAIL() << "no assertion";
    }
    catch (const char* text)
    {
        const std::string t = text;
        EXPECT_EQ(t.rfind("Assert failed at ", 0), 0u);
        EXPECT_NE(t.find(" line "), std::string::npos);
        EXPECT_TRUE(t.ends_with(": \"string not valid\""));
        EXPECT_TRUE(log.contains(t));
    }
}

TEST(Sprintv, MismatchedArgumentKindsAreConvertedNotReinterpreted)
{
    // The double is truncated to 2 for %d, and the integer becomes 3.00 for %f.
    EXPECT_EQ(fmt("%d %f", 2.9, 3), "2 3.00");
    // An integer given to %s is treated as a null text, never as an address to read from.
    EXPECT_EQ(fmt("%s", 42), "NULL");
}

} // namespace
