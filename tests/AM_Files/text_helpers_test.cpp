// UTF-8 decoding, result-code texts and natural ordering.
#include "AM_Files/AM_TextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

TEST(Utf8ToWide, DecodesValidAndDropsInvalidSequences)
{
    struct Case
    {
        std::string bytes;
        std::u16string wide;
    };
    // For the first case, U+1F3B9 less 0x10000 is 0xF3B9; its upper ten bits give D83C and its
    // lower ten DFB9. The bytes are held as std::string so that the last case can carry a zero
    // inside.
    const Case cases[] = {
        {"\xF0\x9F\x8E\xB9", u"\xD83C\xDFB9"}, // above U+FFFF: a surrogate pair
        {"\xC0\xAF", u""},                     // overlong "/"
        {"\xE2\x28\xA1", u""}, // bad continuation consumed with its sequence, A1 alone
        {"a\xC3\xA9z", u"a\u00E9z"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xED\xA0\x80x", u"x"},     // a surrogate code point
        {"\xF4\x90\x80\x80y", u"y"}, // above U+10FFFF
        {"\xE0\x80\xAF", u""},       // overlong three-byte form
        {"ab\xE2\x82", u"ab"},       // truncated at the end
        {"\x80\xFFok", u"ok"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToWide(c.bytes), c.wide) << c.bytes;
}

TEST(HresultToText, InterfaceFacilityHasItsFixedText)
{
    // The upper half 0x8004 carries facility 4, the interface facility, which decides the text
    // here.
    EXPECT_EQ(hresultToText(static_cast<int32_t>(0x80040154u)),
              "FACILITY_ITF - This error is interface specific.  No further information is "
              "available.");
    EXPECT_EQ(hresultToText(static_cast<int32_t>(0x80004005u)), "Unspecified failure.");
    EXPECT_EQ(hresultToText(static_cast<int32_t>(0x8badf00du)), "Unknown error 0x8BADF00D.");
}

TEST(CompareNatural, NumbersByValueLettersWithoutCase)
{
    // As plain text x10 would come first, because 1 sorts before 2.
    EXPECT_LT(compareNatural("x2", "x10"), 0);
    EXPECT_GT(compareNatural("x10", "x2"), 0);
    EXPECT_EQ(compareNatural("Lead", "lEAD"), 0);
    EXPECT_LT(compareNatural("bass", "Lead"), 0);
    // 9 against 10 decides before soft and hard are reached.
    EXPECT_LT(compareNatural("Pad 9 soft", "pad 10 hard"), 0);
    EXPECT_LT(compareNatural("Pad", "Pad 1"), 0);
    // The accented letters must match without regard to case, so that the extra number alone puts
    // the second name later.
    EXPECT_LT(compareNatural("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89 2"), 0);
    EXPECT_LT(compareNatural("a1", "a01"), 0) << "leading zeros order, never equal";
    EXPECT_EQ(compareNaturalWide(u"Z99", u"z99"), 0);

    // No two of these names compare equal, so the result is fixed although std::sort does not keep
    // the order of equal elements.
    std::vector<std::string> names{"Lead 10", "lead 2", "Bass", "Lead 1", "bass 03"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return compareNatural(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"Bass", "bass 03", "Lead 1", "lead 2", "Lead 10"}));
}

} // namespace
