// The text conversions of the host records.
#include "AM_VST3/AM_VST3_Text.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks fixed-size text fields and UTF-8/UTF-16 conversion at their limits: text too long, null
// or malformed. Each field is reused between copies, so leftovers from the previous text would
// show.
TEST(Vst3Text, EightBitFieldsAreCutAndZeroFilled)
{
    char field[8];
    std::memset(field, 'x', sizeof field);
    AM_VST3_Text::copy8(field, sizeof field, "QuintarXR");
    EXPECT_STREQ(field, "Quintar");
    AM_VST3_Text::copy8(field, sizeof field, "ab");
    // The field held "Quintar" before, so zeros from index 2 on prove the whole tail is cleared,
    // not just terminated.
    for (size_t i = 2; i < sizeof field; ++i)
        EXPECT_EQ(field[i], 0);
    AM_VST3_Text::copy8(field, sizeof field, nullptr);
    EXPECT_EQ(field[0], 0);
}

TEST(Vst3Text, Utf16FieldsConvertUtf8AndNeverSplitASurrogatePair)
{
    char16_t field[4];
    AM_VST3_Text::copy16(field, 4, "\xC3\x9C\xE2\x82\xAC"); // U+00DC U+20AC
    EXPECT_EQ(field[0], u'\u00DC');
    EXPECT_EQ(field[1], u'\u20AC');
    EXPECT_EQ(field[2], 0);
    // "ab" and U+1F3B9 (two units) do not fit in three units.
    AM_VST3_Text::copy16(field, 4, "ab\xF0\x9F\x8E\xB9");
    EXPECT_EQ(field[1], u'b');
    EXPECT_EQ(field[2], 0);
    // The byte 0xFF never occurs in UTF-8, so it becomes the replacement character U+FFFD.
    AM_VST3_Text::copy16(field, 4, "\xFF");
    EXPECT_EQ(field[0], 0xFFFD);
}

TEST(Vst3Text, Utf16FromHostsBecomesUtf8)
{
    const char16_t text[] = u"Pad \u00FC\U0001F3B9";
    EXPECT_EQ(AM_VST3_Text::toUtf8(text, 128), "Pad \xC3\xBC\xF0\x9F\x8E\xB9");
    EXPECT_EQ(AM_VST3_Text::toUtf8(text, 3), "Pad");
    // 0xD800 is a high surrogate without its low half: it alone is replaced, and the x after it
    // survives.
    const char16_t lone[] = {0xD800, u'x', 0};
    EXPECT_EQ(AM_VST3_Text::toUtf8(lone, 128), "\xEF\xBF\xBDx");
    EXPECT_EQ(AM_VST3_Text::toUtf8(nullptr, 128), "");
}
