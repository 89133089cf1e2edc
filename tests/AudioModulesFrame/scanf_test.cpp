// SScanf: literals, each conversion, bounded text fields, destinations and errors.
#include "AudioModulesFrame/foundation/AM_STD_Scanf.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>

namespace
{

// Checks SScanf by giving it a text, a format and typed destinations, then comparing the return
// value, the stored values and, for misuse, the log. The result counts conversions that were
// carried out, not values that were read, so a conversion that finds no number can still count.
// The format moves through the text by position, and a text field ends at the format character
// that follows its code. Destinations are used up from left to right, and their types decide what
// may be stored.
struct IntCase
{
    const char* format;
    const char* text;
    int32_t expected; // the destination starts at -99
    // Conversions counted, which is 1 even for "%d" on "abc", where nothing is stored; it is 0
    // when the text is empty or the format has no conversion.
    int returned;
};

// Found by GoogleTest through the argument type, so a failing case is shown as its format and
// text.
void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << '"' << c.format << "\" on \"" << c.text << '"';
}

class ScanInteger : public testing::TestWithParam<IntCase>
{
};

TEST_P(ScanInteger, StoresWhatItReadAndCountsEveryConversion)
{
    const IntCase& c = GetParam();
    // A start value that no case stores, so an untouched destination can be told from a stored 0,
    // as "%d" on "-" gives.
    int32_t value = -99;
    EXPECT_EQ(SScanf(c.text, c.format, &value), c.returned);
    EXPECT_EQ(value, c.expected);
}

// Literals step over the text without being compared: "X_%d" reads 7 from "Y_7". %u takes no minus
// sign, so "-5" stores nothing. Hex digits beyond eight push out the highest ones: 123456789
// leaves 0x23456789.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanInteger,
    testing::Values(IntCase{"%d", "  42", 42, 1}, IntCase{"%d", "\t-17x", -17, 1},
                    IntCase{"%d", "abc", -99, 1}, IntCase{"%d", "-", 0, 1},
                    IntCase{"%d", "-2147483648", INT_MIN, 1},
                    IntCase{"%d", "4294967297", 1, 1}, // wraps modulo 2^32
                    IntCase{"%u", "-5", -99, 1}, IntCase{"%u", "7", 7, 1},
                    IntCase{"%x", "ff", 255, 1}, IntCase{"%X", "1A", 26, 1},
                    IntCase{"%x", "123456789", 0x23456789, 1}, IntCase{"%x", "zz", -99, 1},
                    IntCase{"X_%d", "Y_7", 7, 1}, IntCase{"note %d", "NOTE 60", 60, 1},
                    IntCase{"#page%d", "#page12", 12, 1}, IntCase{"%d", "", -99, 0},
                    IntCase{"", "5", -99, 0}, IntCase{"   ", "5", -99, 0}));

TEST(SScanf, HexStoresAllThirtyTwoBitsIntoUnsigned)
{
    uint32_t value = 0;
    EXPECT_EQ(SScanf("FFFFFFFF", "%X", &value), 1);
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

struct FloatCase
{
    const char* text;
    float expected; // the destination starts at 9
};

class ScanFloat : public testing::TestWithParam<FloatCase>
{
};

TEST_P(ScanFloat, TakesDotOrCommaAndNoExponent)
{
    float value = 9.0f;
    EXPECT_EQ(SScanf(GetParam().text, "%f", &value), 1);
    EXPECT_FLOAT_EQ(value, GetParam().expected) << GetParam().text;
}

// Unlike the integer codes, %f stores 0 when it finds no number, as for "abc". Reading stops at
// the "e" of "1.5e3", and values too large for a float are held at FLT_MAX with their sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFloat,
    testing::Values(FloatCase{"1,25", 1.25f}, FloatCase{"1.5e3", 1.5f}, FloatCase{"2.000", 2.0f},
                    FloatCase{"-0.05", -0.05f}, FloatCase{" 600.00", 600.0f}, FloatCase{"7.", 7.0f},
                    FloatCase{".5", 0.5f}, FloatCase{"abc", 0.0f},
                    FloatCase{"0.0000000000000000000000000000012", 1.2e-30f},
                    FloatCase{"3.14159265358979323846264338327950288", 3.14159265f},
                    FloatCase{"99999999999999999999999999999999999999999", FLT_MAX},
                    FloatCase{"-99999999999999999999999999999999999999999", -FLT_MAX}));

TEST(SScanf, FourBlankSeparatedFloats)
{
    float v[4] = {};
    EXPECT_EQ(SScanf("0.00 0.00 600.00 400.00", "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]), 4);
    EXPECT_EQ(v[2], 600.0f);
    EXPECT_EQ(v[3], 400.0f);
}

TEST(SScanf, TextStopsAtTheFormatCharacterAfterTheCode)
{
    char name[64] = "old";
    EXPECT_EQ(SScanf("THEME name='dark'", "THEME name='%s'", name), 1);
    EXPECT_STREQ(name, "dark");

    // The blank inside the name is kept, because the quote after %s in the format is what ends the
    // field.
    EXPECT_EQ(SScanf("INCLUDE filename='a b.txt'", "INCLUDE filename='%s'", name), 1);
    EXPECT_STREQ(name, "a b.txt");

    // The field ends at the text end when the code closes the format.
    EXPECT_EQ(SScanf("  tail text", "%s", name), 1);
    EXPECT_STREQ(name, "tail text");
}

TEST(SScanf, MixedFieldsOfAMidiAssignmentLine)
{
    int page = 0, a = 0, b = 0, c = 0, d = 0;
    char module[32] = {};
    // Each %s or %d stops before the literal that follows it, so ":" parts the page from the
    // module and "," ends the module name.
    EXPECT_EQ(SScanf("Page3:Filter, 1, 2, -3, 4", "Page%d:%s, %d, %d, %d, %d", &page, module, &a,
                     &b, &c, &d),
              6);
    EXPECT_EQ(page, 3);
    EXPECT_STREQ(module, "Filter");
    EXPECT_EQ(a + b + d, 7);
    EXPECT_EQ(c, -3);

    int v = 0, m = 0;
    EXPECT_EQ(SScanf("GateOn V:5|M:12", "GateOn V:%d|M:%d", &v, &m), 2);
    // One number checks both fields: 5 * 100 + 12 = 512.
    EXPECT_EQ(v * 100 + m, 512);
}

TEST(SScanf, OverlongTextIsCutTerminatedAndNotCounted)
{
    char shortField[5];
    int after = 0;
    // The array brings its own size: 5 bytes hold "tool" and the terminator. The cut field is not
    // counted, which leaves 1 for the number.
    EXPECT_EQ(SScanf("toolong,7", "%s,%d", shortField, &after), 1);
    EXPECT_STREQ(shortField, "tool");
    EXPECT_EQ(after, 7); // the text was still skipped up to the delimiter

    // A pointer destination states its room; a field that exactly fits counts.
    char storage[8];
    std::memset(storage, '#', sizeof storage);
    EXPECT_EQ(SScanf("abcd", "%s", AM_STD::ScanText{storage, 5}), 1);
    EXPECT_STREQ(storage, "abcd");
    EXPECT_EQ(storage[5], '#');

    // The room includes the terminator, so five letters need 6 bytes; the text is cut to four and
    // the conversion does not count.
    EXPECT_EQ(SScanf("abcde", "%s", AM_STD::ScanText{storage, 5}), 0);
    EXPECT_STREQ(storage, "abcd");
    // With no room nothing is written, not even a terminator, so the first letter of the earlier
    // text remains.
    EXPECT_EQ(SScanf("a", "%s", AM_STD::ScanText{storage, 0}), 0);
    EXPECT_EQ(storage[0], 'a');
}

TEST(SScanf, CharLeavesTheTextForTheNextConversion)
{
    char letter = 0;
    int value = -1;
    // %c copies the letter but does not move on, so %d meets "a", reads no number and leaves -1,
    // yet both conversions count.
    EXPECT_EQ(SScanf("a5", "%c%d", &letter, &value), 2);
    EXPECT_EQ(letter, 'a');
    EXPECT_EQ(value, -1);

    // The "_" in the format steps over the letter, and %d then starts at the 5.
    EXPECT_EQ(SScanf("b5", "%c_%d", &letter, &value), 2);
    EXPECT_EQ(letter, 'b');
    EXPECT_EQ(value, 5);
}

TEST(SScanf, NullDestinationKeepsTheTextInPlace)
{
    int value = 0;
    // A null destination is neither counted nor moves the text, so the second %d reads the same
    // 42.
    EXPECT_EQ(SScanf("42", "%d%d", nullptr, &value), 1);
    EXPECT_EQ(value, 42);
    int* none = nullptr;
    EXPECT_EQ(SScanf("43", "%d%d", none, &value), 1);
    EXPECT_EQ(value, 43);
}

TEST(SScanf, PercentCapitalSIsLoggedAndItsFieldSkipped)
{
    qxr_test::LogCapture log;
    int value = 0;
    // The null stands for the destination that %S uses up; without it &value would be taken for %S
    // and %d would have none.
    EXPECT_EQ(SScanf("skipped,5", "%S,%d", nullptr, &value), 1);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(log.contains("percent-S not supported in SScanf!"));
}

TEST(SScanf, WrongDestinationTypeIsLoggedAndStoresNothing)
{
    qxr_test::LogCapture log;
    char letter = 'q';
    EXPECT_EQ(SScanf("word", "%s", &letter), 0); // a bare char* has no room for a text
    EXPECT_EQ(letter, 'q');

    float f = 1.0f;
    int i = 0;
    // A float does not fit %d, so that destination is used up, nothing is stored or counted, and
    // the second %d reads the 12.
    EXPECT_EQ(SScanf("12", "%d%d", &f, &i), 1); // the text stays for the next conversion
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(log.contains("SScanf: wrong destination type for %s"));
    EXPECT_TRUE(log.contains("SScanf: wrong destination type for %d"));
}

TEST(SScanf, MissingDestinationThrows)
{
    int value = 0;
    try
    {
        SScanf("1 2", "%d %d", &value);
        FAIL() << "no exception";
    }
    catch (const char* error)
    {
        // The thrown object is a plain C string and not a std::exception, so handlers must catch
        // const char*.
        EXPECT_STREQ(error, "Error in getNextPtr");
    }
    // Values stored before the throw stay stored.
    EXPECT_EQ(value, 1);
    EXPECT_THROW(SScanf("x", "%S"), const char*);
}

TEST(SScanf, UnknownCodeTakesNoArgumentAndStaysInsideTheText)
{
    qxr_test::LogCapture log;
    int value = 0;
    EXPECT_EQ(SScanf("5", "%q%d", &value), 1); // at the text start it cannot step back
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(log.contains("SScanf: unknown conversion %q"));

    value = 0;
    // The literal passes "_", %q steps back onto it, and %d then finds no digit there. It counts
    // but stores nothing.
    EXPECT_EQ(SScanf("_7", "_%q%d", &value), 1); // steps back onto the "_"
    EXPECT_EQ(value, 0);
}

TEST(SScanf, EndsAtALonePercentAndAtNullInput)
{
    qxr_test::LogCapture log;
    int value = 0;
    // A "%" without a code ends the scan before any destination is used.
    EXPECT_EQ(SScanf("1", "%", &value), 0);
    EXPECT_EQ(SScanf(nullptr, "%d", &value), 0);
    EXPECT_EQ(SScanf("1", nullptr, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(log.contains("SScanf text NULL"));
}

} // namespace
