// The script-line tokenizer: tokens, quotes, comments, limits and attribute lookups.
#include "AudioModulesFrame/foundation/AM_ScriptLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Feeds script text to AM_ScriptLine and checks how it is split into tokens and how attributes are
// looked up. read starts at a cursor, stores one line with its comments removed and leaves the
// cursor behind the line end, so repeated calls walk through a script. getAttribute then finds a
// value by its row in AM_ScriptAttributeTable and also parses it into the number array that fits
// the row's kind. Those arrays belong to the line and are shared by later lookups, so the numbers
// of one lookup must be used before the next one overwrites them.
class ScriptLine : public testing::Test
{
protected:
    // Reads the first line of a zero-terminated script.
    void readLine(const std::string& script)
    {
        // Drops what an earlier call in the same test left behind, number arrays included.
        line.clear();
        int32_t cursor = 0;
        line.read(cursor, script.c_str(), static_cast<int32_t>(script.size()));
    }

    std::vector<std::string> tokens() const
    {
        std::vector<std::string> all;
        // There is one token more than there are separators, so the bound is inclusive and an
        // empty line still yields one empty token.
        for (int32_t i = 0; i <= line.separatorCount; ++i)
            all.emplace_back(line.tokens[i]);
        return all;
    }

    AM_ScriptLine line;
};

using Tokens = std::vector<std::string>;

const char* const kControlLine = "CONTROL type='Pane' name='MsgPane' bounds='0.00 0.00 600.00 "
                                 "400.00' parent='root' layerMask='ffffffff'";

TEST_F(ScriptLine, SplitsAControlLineAndParsesItsNumberLists)
{
    readLine(kControlLine);
    // The quotes keep the four bounds together as one token, although blanks separate tokens
    // elsewhere.
    EXPECT_EQ(tokens(),
              (Tokens{"CONTROL", "type", "Pane", "name", "MsgPane", "bounds",
                      "0.00 0.00 600.00 400.00", "parent", "root", "layerMask", "ffffffff"}));

    int32_t count = -1;
    // The token comes back whole, while its four numbers go into floats and their number into
    // count.
    const char* bounds = line.getAttribute(2, count);
    ASSERT_NE(bounds, nullptr);
    EXPECT_STREQ(bounds, "0.00 0.00 600.00 400.00");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(line.floats[0], 0.0f);
    EXPECT_EQ(line.floats[1], 0.0f);
    EXPECT_EQ(line.floats[2], 600.0f);
    EXPECT_EQ(line.floats[3], 400.0f);

    EXPECT_STREQ(line.getAttribute(5, count), "ffffffff");
    EXPECT_EQ(count, 1);
    // The mask needs all 32 bits, so it is read as unsigned hex.
    EXPECT_EQ(line.hexValues[0], 0xFFFFFFFFu);

    // A plain text value has no numbers to count and reports 1, which tells it from a missing
    // attribute with 0.
    EXPECT_STREQ(line.getAttribute(4, count), "root");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(line.getAttribute(15, count), nullptr); // graphic: not on this line
    EXPECT_EQ(count, 0);
}

struct TokenCase
{
    const char* line;
    Tokens expected;
};

void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.line;
}

// Inherits the fixture's helpers and adds the parameter, so the same readLine and tokens serve the
// table of cases.
class ScriptLineTokens : public ScriptLine, public testing::WithParamInterface<TokenCase>
{
};

TEST_P(ScriptLineTokens, SplitsAtSeparatorsOutsideQuotes)
{
    readLine(GetParam().line);
    EXPECT_EQ(tokens(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptLineTokens,
    testing::Values(
        TokenCase{"name = 'x'", {"name", "x"}}, TokenCase{"  \t=K  a=b\t\tc", {"K", "a", "b", "c"}},
        TokenCase{"v='a=b c\td'", {"v", "a b c d"}}, TokenCase{"v='x//y' w='z'", {"v", "x"}},
        TokenCase{"v='x/*c*/y' w", {"v", "xy", "w"}},
        TokenCase{"A /* across\nlines */ B\nC", {"A", "B"}},
        TokenCase{"A b='1'\r\nC", {"A", "b", "1"}},
        // Bytes of 0x80 and above are text, in and out of comments.
        TokenCase{"a='Gr\xC3\xBC\xC3\x9F' /* \xC3\xA4 */ b", {"a", "Gr\xC3\xBC\xC3\x9F", "b"}},
        TokenCase{"// only a note", {""}}, TokenCase{"", {""}}));

TEST_F(ScriptLine, EmptyQuotedValueIsATokenWhereverItStands)
{
    readLine("V_PROPERTY name='Author' id='0' value=''");
    int32_t count = -1;
    EXPECT_STREQ(line.getAttribute(18, count), "");
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(line.getAttribute(17, count), "0");
    EXPECT_EQ(count, 1);

    // If the empty value gave no token, the tokens after it would move up and the lookup of name
    // would return "id".
    readLine("V_PROPERTY name='' id='3' value='x'");
    EXPECT_STREQ(line.getAttribute(16, count), "");
    EXPECT_STREQ(line.getAttribute(17, count), "3");
    EXPECT_EQ(line.integers[0], 3);
}

// A value that reads as an attribute's name is passed by: the attribute
// itself is found. A line with a bare word among its pairs is searched token
// by token.
TEST_F(ScriptLine, AValueNamedLikeAnAttributeIsNotTakenForIt)
{
    // Values such as 'value' or 'id' equal a keyword, so the search has to look at the name
    // positions of the pairs. In the last case the bare word shifts the pairs to (bare, name) and
    // (x, value), and a search by pairs would miss "value".
    const struct
    {
        const char* text;
        int32_t row;
        const char* expected;
    } cases[] = {
        {"PROPERTY control='c' name='value' id='0' value='-0.26'", 14, "-0.26"},
        {"PROPERTY control='c' name='value' id='0' value='-0.26'", 12, "value"},
        {"PROPERTY control='id' name='id' id='7' value='1'", 13, "7"},
        {"CONTROL type='Pane' name='bounds' bounds='1 2 3 4' parent='root'", 2, "1 2 3 4"},
        {"PROPERTY graphic='g' name='value' id='0' value='0.5'", 18, "0.5"},
        {"K bare name='x' value='3'", 18, "3"},
    };
    for (const auto& c : cases)
    {
        // Adds the script text to a failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.text);
        readLine(c.text);
        int32_t count = -1;
        const char* value = line.getAttribute(c.row, count);
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.expected);
    }
}

TEST_F(ScriptLine, CommentOnlyLineHasNoAttributes)
{
    readLine("// type='Pane'");
    EXPECT_EQ(line.separatorCount, 0);
    EXPECT_STREQ(line.text, "");
    int32_t count = -1;
    // The pair stands inside the comment, so it must not be found; a missing attribute also sets
    // count from -1 to 0.
    EXPECT_EQ(line.getAttribute(0, count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ScriptLine, CursorMovesLineByLineAndAcrossBlockComments)
{
    const std::string script = "A x='1'\r\n/* one\ntwo */B\nC";
    const int32_t end = static_cast<int32_t>(script.size());
    int32_t cursor = 0;
    std::vector<std::string> lines;
    // Ends because each read moves the cursor, even for an empty line.
    while (cursor < end)
    {
        line.clear();
        line.read(cursor, script.c_str(), end);
        lines.emplace_back(line.tokens[0]);
    }
    // The "\r" ends the first line and the "\n" ends an empty second one. The line break inside
    // the comment ends nothing, so B belongs to the third line.
    EXPECT_EQ(lines, (Tokens{"A", "", "B", "C"})); // "\r\n" ends two lines
    EXPECT_EQ(cursor, end);
}

TEST_F(ScriptLine, UnclosedBlockCommentEndsAtTheTextEnd)
{
    // The end position cuts the text before the "*/" that follows in memory.
    const char script[] = "A/* open */ B";
    int32_t cursor = 0;
    line.read(cursor, script, 7);
    EXPECT_EQ(tokens(), (Tokens{"A"}));
    EXPECT_EQ(cursor, 7);

    // A zero byte ends the text too, and is consumed as the line end.
    const char zeroInside[] = "A/* open\0 */ B";
    cursor = 0;
    // The size leaves out just the final terminator, so the inner zero at index 8 is part of the
    // text; consuming it puts the cursor at 9.
    line.read(cursor, zeroInside, static_cast<int32_t>(sizeof zeroInside - 1));
    EXPECT_EQ(tokens(), (Tokens{"A"}));
    EXPECT_EQ(cursor, 9);

    // "/" as the last character of the text is stored, not read past.
    cursor = 0;
    // A "/" could begin a comment, but looking at the next character here would go beyond the
    // given length.
    line.read(cursor, "A /", 3);
    EXPECT_EQ(tokens(), (Tokens{"A", "/"}));
}

TEST_F(ScriptLine, LongLinesAreCutAndExtraTokensStayInTheLast)
{
    std::string words;
    // 40 words are more than the line has token slots, and the double blanks show how separators
    // in the overflow are treated.
    for (int i = 0; i < 40; ++i)
        words += "w" + std::to_string(i) + "  ";
    readLine(words);
    ASSERT_EQ(line.separatorCount, AM_ScriptLine::kMaxTokens - 1);
    EXPECT_STREQ(line.tokens[30], "w30");
    std::string rest = "w31";
    for (int i = 32; i < 40; ++i)
        rest += " w" + std::to_string(i);
    // The last slot takes everything from w31 on as one text, with each run of blanks cut down to
    // one, including the run at the end.
    EXPECT_EQ(line.tokens[31], rest + " ");

    readLine(std::string(2000, 'a') + " b");
    // 1023 characters and the terminator fill the buffer. What follows the cut is dropped, so "b"
    // does not become a token.
    EXPECT_EQ(std::strlen(line.text), 1023u);
    EXPECT_EQ(line.separatorCount, 0);

    // A new line does not inherit the tokens of the last one, even without clear.
    int32_t cursor = 0;
    line.read(cursor, "K v", 3);
    EXPECT_EQ(tokens(), (Tokens{"K", "v"}));
}

// A "/*" that nothing closes takes the rest of the text, and the line says
// so; one that is closed, on this line or a later one, does not.
TEST_F(ScriptLine, TellsOfABlockCommentThatIsNeverClosed)
{
    const struct
    {
        const char* script;
        bool open;
    } cases[] = {{"K /* open", true},        {"K /*/", true},         {"K /**/ x", false},
                 {"K /* a\n b */ c", false}, {"K // /* line", false}, {"K v='/*' w", true}};
    for (const auto& c : cases)
    {
        readLine(c.script);
        EXPECT_EQ(line.commentLeftOpen, c.open) << c.script;
    }
    // The length is given because the string constructor would otherwise stop at the zero byte.
    readLine(std::string("K /* a\0b", 8));
    EXPECT_FALSE(line.commentLeftOpen) << "a zero byte ends it, and reading goes on";
    readLine("K /* open");
    int32_t cursor = 0;
    // Read without clear on purpose: read itself has to reset the flag.
    line.read(cursor, "K v", 3);
    EXPECT_FALSE(line.commentLeftOpen) << "the next line starts afresh";
}

struct NumberCase
{
    int32_t row;
    std::string value;
    // Words found in the list, capped at 16; a word that is not a number counts as well.
    int32_t count;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << "row " << c.row << " = '" << c.value << "'";
}

class ScriptLineNumbers : public ScriptLine, public testing::WithParamInterface<NumberCase>
{
};

TEST_P(ScriptLineNumbers, CountsTheNumbersOfAList)
{
    const NumberCase& c = GetParam();
    // The keyword comes from the table, so a case needs just its row. The x behind the value makes
    // an odd number of tokens after K, so the line is not made of clean pairs.
    readLine("K " + std::string(AM_ScriptAttributeTable[c.row].name) + "='" + c.value + "' x");
    int32_t count = -1;
    ASSERT_NE(line.getAttribute(c.row, count), nullptr);
    EXPECT_EQ(count, c.count);
}

std::string repeated(const std::string& item, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += item;
    return all;
}

// An empty number list counts 0, while an empty text value counts 1. Eleven items of 11 characters
// take 121 of the 127, so 6 characters of the twelfth are left.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptLineNumbers,
                         testing::Values(NumberCase{24, "1 2 3", 3}, NumberCase{24, "  1   2 ", 2},
                                         NumberCase{8, "", 0}, NumberCase{13, "x", 1},
                                         NumberCase{23, "ff 0", 2},
                                         NumberCase{3, repeated("1 ", 20), 16},
                                         // 11 numbers fit the 127 characters; the cut
                                         // falls inside the 12th.
                                         NumberCase{8, repeated("1234567890 ", 12), 11}));

TEST_F(ScriptLine, NumberArraysKeepOnlyWhatEachListRead)
{
    readLine("K path='" + repeated("1234567890 ", 12) + "' id='x'");
    int32_t count = 0;
    line.getAttribute(8, count);
    // 1234567890 still fits a signed 32-bit integer, so the last whole number of the list can be
    // checked exactly.
    EXPECT_EQ(line.integers[10], 1234567890);
    EXPECT_EQ(line.integers[11], 0); // the cut number is not read as 123456

    line.getAttribute(13, count); // "x" is counted but leaves the element as it was
    EXPECT_EQ(count, 1);
    // The value is left over from the path lookup: a lookup does not clear the array first, so
    // count does not prove that an element was newly read.
    EXPECT_EQ(line.integers[0], 1234567890);

    readLine("K bounds='1 oops 3'");
    line.getAttribute(2, count);
    EXPECT_EQ(count, 3);
    // The unreadable word keeps its place with 0, so the 3 stays at index 2 and does not move up.
    EXPECT_EQ(line.floats[1], 0.0f);
    EXPECT_EQ(line.floats[2], 3.0f);
}

TEST(ScriptAttributeTable, RowsMatchTheirKeywords)
{
    // Lookups pass plain row numbers, so a row inserted or moved in the table would silently
    // change which attribute they read; these samples pin some of them.
    EXPECT_STREQ(AM_ScriptAttributeTable[2].name, "bounds");
    EXPECT_EQ(AM_ScriptAttributeTable[2].kind, kScriptFloatList);
    EXPECT_STREQ(AM_ScriptAttributeTable[5].name, "layerMask");
    EXPECT_EQ(AM_ScriptAttributeTable[5].kind, kScriptHexList);
    EXPECT_STREQ(AM_ScriptAttributeTable[37].name, "valuestring");
    EXPECT_EQ(AM_ScriptAttributeTable[44].kind, kScriptIntegerList);
    EXPECT_STREQ(AM_ScriptAttributeTable[45].name, "value");

    AM_ScriptLine line;
    int32_t count = -1;
    // The first row past the end and a negative row are both refused like a missing attribute,
    // without reading outside the table.
    EXPECT_EQ(line.getAttribute(kScriptAttributeRows, count), nullptr);
    EXPECT_EQ(line.getAttribute(-1, count), nullptr);
    EXPECT_EQ(count, 0);
}

} // namespace
