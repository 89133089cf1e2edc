// The wide string: conversion from UTF-8, appending, copying and describe.
#include "AudioModulesFrame/foundation/AM_String.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using qxr_test::LogCapture;

// Copies by length(), which ends at the first zero, so zero fill behind the text is dropped. A
// string without text and one with empty text both give an empty result here, so tests that care
// about the difference check hasText() as well.
std::u16string wide(const AM_String& s)
{
    return s.hasText() ? std::u16string(s.text(), s.length()) : std::u16string();
}

TEST(AMString, AssignNarrowConvertsUtf8ToUtf16)
{
    struct Case
    {
        const char* narrow;
        bool hasText;
        std::u16string expected;
    };
    const Case cases[] = {
        {"abc", true, u"abc"},
        {"", true, u""},
        {"\xC3\xA9t\xC3\xA9", true, u"\u00E9t\u00E9"},
        {"\xF0\x9D\x84\x9E", true, u"\U0001D11E"}, // a surrogate pair
        {"a\xFFz", true, u"a\uFFFDz"},
        {nullptr, false, u""},
    };
    for (const Case& c : cases)
    {
        // Starting from existing text makes each row show that the old content is replaced, and
        // the null row that it is removed.
        AM_String s("old text");
        s.assignNarrow(c.narrow);
        EXPECT_EQ(s.hasText(), c.hasText) << (c.narrow ? c.narrow : "null");
        EXPECT_EQ(wide(s), c.expected) << (c.narrow ? c.narrow : "null");
    }
}

TEST(AMString, AppendWideWithNullSourceAsserts)
{
    LogCapture log;
    AM_String s("keep");
    try
    {
        s.appendWide(nullptr, 3);
        FAIL() << "no assertion";
    }
    catch (const char* text)
    {
        const std::string t = text;
        EXPECT_EQ(t.rfind("Assert failed at ", 0), 0u) << t;
        EXPECT_TRUE(t.ends_with(": \"parameter error\"")) << t;
        EXPECT_EQ(log.text(), t + "\n");
    }
    // The null source is refused before the string is touched, so the old text survives the throw.
    EXPECT_EQ(wide(s), u"keep");
}

TEST(AMString, AppendWideZeroFillsPastAShortSource)
{
    AM_String s("x");
    s.appendWide(u"ab", 5);
    const char16_t* t = s.text();
    ASSERT_NE(t, nullptr);
    // Reads 1 + 5 + 1 units: the old "x", the five appended units of which "ab" fills two and
    // zeros three, and the terminator.
    const std::u16string stored(t, 7);
    EXPECT_EQ(stored, std::u16string(u"xab\0\0\0\0", 7));
    EXPECT_EQ(s.length(), 3u);

    // The next append starts at the first zero.
    s.appendWide(u"cdef", 2);
    // The count 2 limits the source to "cd", which overwrites zeros left by the append before.
    EXPECT_EQ(wide(s), u"xabcd");
}

TEST(AMString, AppendWideStartsAStringWithoutText)
{
    AM_String s;
    EXPECT_FALSE(s.hasText());
    // Appending zero units still creates a text, so hasText() turns true while the length stays 0.
    s.appendWide(u"", 0);
    EXPECT_TRUE(s.hasText());
    EXPECT_EQ(s.length(), 0u);
    s.appendWide(u"hi there", 2);
    EXPECT_EQ(wide(s), u"hi");
}

TEST(AMString, CopiesOwnTheirText)
{
    AM_String a("first");
    AM_String b(a);
    AM_String c;
    c = a;
    // Changing the source after both copies would show through in b and c if they shared its
    // buffer.
    a.assignNarrow("changed");
    EXPECT_EQ(wide(b), u"first");
    EXPECT_EQ(wide(c), u"first");
    const AM_String& self = c;
    // A self-assignment: an operator that released its own text before copying would lose it here.
    c = self;
    EXPECT_EQ(wide(c), u"first");
    c = AM_String();
    EXPECT_FALSE(c.hasText());
}

TEST(AMString, DescribeShowsThePrefixAndTheFirst32Bytes)
{
    const AM_String empty;
    EXPECT_STREQ(empty.describe(), "AM_String:");
    const AM_String accent("caf\xC3\xA9");
    EXPECT_STREQ(accent.describe(), "AM_String:caf\xC3\xA9");
    const std::string longText = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    const AM_String longer(longText.c_str());
    // The source has 40 characters; the limit of 32 bytes applies to the text alone, with the
    // prefix on top.
    EXPECT_EQ(std::string(longer.describe()), "AM_String:" + longText.substr(0, 32));
    // A character that would cross byte 32 is left out whole.
    const std::string greek = std::string(31, 'x') + "\xCE\xA9mega";
    EXPECT_STREQ(AM_String(greek.c_str()).describe(),
                 ("AM_String:" + std::string(31, 'x')).c_str());

    // One shared buffer: each call overwrites the previous result.
    const char* first = accent.describe();
    const char* second = empty.describe();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "AM_String:");
}

} // namespace
