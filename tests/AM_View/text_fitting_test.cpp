// Fitting text into boxes: truncation with an ellipsis, abbreviation from
// the left and word wrapping, measured by a context in which every
// character is ten pixels wide.
#include "TestContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class FixedWidthContext : public qxr_test::TestContext
{
public:
    using AM_Context::textWidth;
    using TestContext::TestContext;
    float textWidth(const char* text) override
    {
        int characters = 0;
        for (const char* p = text; *p; ++p)
            characters += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        return 10.0f * static_cast<float>(characters) * getScale();
    }
    void drawText(const char* text, const AM_Rect& r, int, int) override
    {
        lines.emplace_back(text);
        rows.push_back(r.y);
    }
    std::vector<std::string> lines;
    std::vector<float> rows;
};

TEST(TruncateText, TheMiddleGivesWayToAnEllipsis)
{
    FixedWidthContext context;
    const std::string text = "abcdefghijklmnopqrst"; // 200 pixels
    struct Case
    {
        float width;
        std::string expected;
    };
    const Case cases[] = {
        {192, text},            // 8 pixels over still fits
        {96, "abcde...st"},     // n = 20 × 96 / 192 = 10
        {48, "abcde"},          // n = 5: no ellipsis
        {130, "abcdef...qrst"}, // n = 13, h = 6
        {5, ""},                // n = 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(context.truncateText(text.c_str(), c.width), c.expected) << c.width;
    EXPECT_STREQ(context.truncateText(nullptr, 10), "");
}

TEST(TruncateText, LongTextsAreBoundedAndCutBetweenCharacters)
{
    FixedWidthContext context;
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "\xC3\xA4"; // 600 bytes, 300 characters
    const std::string fitting = context.truncateText(umlauts.c_str(), 1e9f);
    EXPECT_EQ(fitting.size(), 254u); // 255 bytes would split a character
    const std::string cut = context.truncateText(umlauts.c_str(), 1000);
    EXPECT_EQ(cut.find("..."), 2u * 50u); // n = 100, h = 50
    EXPECT_EQ(cut.size() % 2, 1u);        // whole two-byte characters around "..."
}

TEST(TruncateText, BytesThatAreNoUtf8AreOneCharacterEachInCutsAndWraps)
{
    // A Latin-1 "\xE9" swallowed the two characters after it as if it began
    // a three-byte sequence, so cuts and line breaks missed them.
    FixedWidthContext context;
    EXPECT_EQ(context.truncateText("abcdefghijklmnopq\xE9st", 96), std::string("abcde...st"));
    FixedWidthContext wrap(200, 200);
    wrap.drawTextInRect("ab\xE9 cd", {0, 0, 40, 100}, 0, 10);
    EXPECT_EQ(wrap.lines, (std::vector<std::string>{"ab\xE9", "cd"}));
}

TEST(TruncateText, ALetterAndItsCombiningMarksStayTogether)
{
    // Saved preset names are decomposed: an accent is a mark of its own
    // after its letter. A cut between them left the accent on the
    // ellipsis's last dot, or the letter without its accent.
    FixedWidthContext context;
    struct Case
    {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"abcdefghijklmnopqre\xCC\x81t", "abcd...e\xCC\x81t"},
        {"abce\xCC\x81"
         "fghijklmnopqrstu",
         "abce\xCC\x81...tu"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(context.truncateText(c.text.c_str(), 96), c.expected) << c.text;
    std::string result;
    EXPECT_EQ(context.abbreviateLeft(result,
                                     "abcde\xCC\x81"
                                     "fg",
                                     52),
              "...fg");
    FixedWidthContext wrap(200, 200);
    wrap.drawTextInRect("ae\xCC\x81"
                        "b",
                        {0, 0, 10, 100}, 0, 10);
    EXPECT_EQ(wrap.lines, (std::vector<std::string>{"a", "e\xCC\x81", "b"}));
}

TEST(AbbreviateLeft, KeepsTheEndOfTheText)
{
    FixedWidthContext context;
    std::string result;
    EXPECT_EQ(context.abbreviateLeft(result, "/presets/Bass/Sub", 100), "...ass/Sub");
    EXPECT_EQ(context.abbreviateLeft(result, "short", 100), "short");
    EXPECT_EQ(context.abbreviateLeft(result, "anything", -50), "...");
}

TEST(TextInRect, LinesBreakAtSpacesAndLineEnds)
{
    FixedWidthContext context(200, 200);
    const float total = context.drawTextInRect("a\r\nb", {0, 0, 100, 100}, 0, 10);
    EXPECT_EQ(context.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_FLOAT_EQ(total, 20.0f);

    FixedWidthContext wrap(200, 200);
    wrap.drawTextInRect("one two three four\n\rx", {0, 0, 90, 100}, 0, 10);
    EXPECT_EQ(wrap.lines, (std::vector<std::string>{"one two", "three", "four", "x"}));
    EXPECT_EQ(wrap.rows, (std::vector<float>{0, 10, 20, 30}));

    FixedWidthContext word(200, 200);
    word.drawTextInRect("abcdefghijkl", {0, 0, 50, 100}, 0, 10);
    EXPECT_EQ(word.lines, (std::vector<std::string>{"abcde", "fghij", "kl"}));

    FixedWidthContext empty(10, 10);
    EXPECT_FLOAT_EQ(empty.drawTextInRect("", {0, 0, 100, 100}, 0, 10), 0.0f);
    EXPECT_TRUE(empty.lines.empty());
}

TEST(TextInRect, LinesStopAtTheBottomAndTheClipIsRestored)
{
    FixedWidthContext context(200, 200);
    const AM_Rect before = context.getClipRect();
    const float total = context.drawTextInRect("a\nb\nc\nd\ne", {0, 0, 100, 25}, 0, 10);
    // Bottom at 25 - 5 = 20: lines at 0 and 10 are drawn, then the pen
    // has passed it.
    EXPECT_EQ(context.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_FLOAT_EQ(total, 20.0f);
    EXPECT_EQ(context.getClipRect(), before);
    EXPECT_EQ(context.getClipDepth(), 0);
}

TEST(TextInRect, RunAwayTextsEndAfterTwoThousandLinesAndLinesAfter127Characters)
{
    FixedWidthContext context(10, 10);
    std::string many;
    for (int i = 0; i < 2100; ++i)
        many += "x\n";
    qxr_test::LogCapture log;
    const float total = context.drawTextInRect(many.c_str(), {0, 0, 100, 1e9f}, 0, 1);
    EXPECT_TRUE(log.contains("lots of iterations..."));
    EXPECT_FLOAT_EQ(total, 2000.0f);

    FixedWidthContext wide(10, 10);
    wide.drawTextInRect(std::string(200, 'w').c_str(), {0, 0, 1e6f, 100}, 0, 10);
    ASSERT_EQ(wide.lines.size(), 2u);
    EXPECT_EQ(wide.lines[0].size(), 127u);
    EXPECT_EQ(wide.lines[1].size(), 73u);
}

// A word that runs past the 127 characters of a line (a long file name in
// a message) still breaks at the box's width: the line cut at the limit was
// drawn as it was, far wider than the box, and so shortened in its middle,
// which left out most of the name.
TEST(TextInRect, ALineCutAtTheCharacterLimitStillBreaksAtTheBoxWidth)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> expected;
    };
    const std::string word(130, 'w');
    const Case cases[] = {
        {"one " + word, {"one", word.substr(0, 50), word.substr(50, 50), word.substr(100)}},
        {word, {word.substr(0, 50), word.substr(50, 50), word.substr(100)}},
        {"a b " + std::string(125, 'x') + " c",
         {"a b", std::string(50, 'x'), std::string(50, 'x'), std::string(25, 'x') + " c"}},
    };
    for (const Case& c : cases)
    {
        FixedWidthContext context(600, 600);
        context.drawTextInRect(c.text.c_str(), {0, 0, 500, 600}, 0, 10);
        EXPECT_EQ(context.lines, c.expected) << c.text;
    }
}

} // namespace
