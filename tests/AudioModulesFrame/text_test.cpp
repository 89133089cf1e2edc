// The text helpers: line reader, escapes, UTF-8 decoding and normalisation,
// code pages, extensions, splitting, trimming and the fixed 32-byte text.
#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using Lines = std::vector<std::pair<int, std::string>>;
using Strings = std::vector<std::string>;

// One text and what reading it to the end must give. Each pair in lines holds the return value and
// the stored text; the return value is the text's length plus one, so an empty line gives 1 and 0
// is left to mean the end. lineCounter is the value expected after the last read.
struct ReadCase
{
    const char* name;
    const char* text;
    bool script;
    int maxLength;
    Lines lines;
    int lineCounter;
};

// Calls the reader until it returns 0 and collects each result with its text. The buffer has one
// byte more than maxLength for the terminator, and the '#' fill keeps a missing terminator from
// passing as one.
Lines readAll(AM_TextCursor& cursor, int maxLength)
{
    Lines lines;
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 1, '#');
    // The bound ends the test if the reader never returns 0; no row here needs more than four
    // lines.
    for (int guard = 0; guard < 100; ++guard)
    {
        const int result = AM_STD::readLine(cursor, buffer.data(), maxLength);
        if (result == 0)
            break;
        lines.emplace_back(result, buffer.data());
    }
    return lines;
}

TEST(ReadLine, SplitsLinesAndRemovesScriptComments)
{
    const ReadCase cases[] = {
        {"crlf gives an empty line",
         "ab\r\ncd\r\n",
         false,
         100,
         {{3, "ab"}, {1, ""}, {3, "cd"}, {1, ""}},
         4},
        {"lf and last line", "ab\ncd", false, 100, {{3, "ab"}, {3, "cd"}}, 2},
        {"long line cut", "abcdef\nxy", false, 3, {{4, "abc"}, {3, "xy"}}, 2},
        {"no room", "abc\n", false, 0, {{1, ""}}, 1},
        {"empty text", "", false, 10, {}, 0},
        {"comments kept without flag",
         "a // b\n/* c */",
         false,
         100,
         {{7, "a // b"}, {8, "/* c */"}},
         2},
        {"blanks skipped", " \t key\n\tv", true, 100, {{4, "key"}, {2, "v"}}, 2},
        {"comment-only line", "  // note\n\tvalue\n", true, 100, {{1, ""}, {6, "value"}}, 2},
        {"trailing comment", "key=1 // c\nnext", true, 100, {{7, "key=1 "}, {5, "next"}}, 2},
        {"text after block comment", "a /* x */ b\n", true, 100, {{3, "a "}, {2, "b"}}, 2},
        {"block over three lines",
         "/* one\ntwo\nthree */\nafter",
         true,
         100,
         {{1, ""}, {6, "after"}},
         4},
        {"line feed right after opener", "/*\nx\n*/y", true, 100, {{1, ""}, {2, "y"}}, 4},
        {"slash after opener does not close", "/*/ still */z", true, 100, {{1, ""}, {2, "z"}}, 2},
        {"empty block comment", "/**/q", true, 100, {{1, ""}, {2, "q"}}, 2},
        {"unclosed block comment", "x /* never\nends", true, 100, {{3, "x "}}, 2},
        {"blank-only last line", "a\n   ", true, 100, {{2, "a"}}, 1},
    };
    for (const ReadCase& c : cases)
    {
        AM_TextCursor cursor;
        cursor.text = c.text;
        cursor.scriptFlag = c.script;
        EXPECT_EQ(readAll(cursor, c.maxLength), c.lines) << c.name;
        EXPECT_EQ(cursor.lineCounter, c.lineCounter) << c.name;
        // The cursor must reach the end of the text even where the tail gives no line, as with
        // trailing blanks, an unclosed comment or the cut part of a long line.
        EXPECT_EQ(cursor.position, static_cast<int32_t>(std::strlen(c.text))) << c.name;
    }
}

TEST(ReadLine, BlockCommentOverThreeLinesCountsItsLineFeeds)
{
    AM_TextCursor cursor;
    cursor.text = "/* one\ntwo\nthree */\nafter";
    cursor.scriptFlag = true;
    // A start value other than 0 shows that the reader adds to the counter: 10, plus two line
    // feeds inside the comment, plus one for the line returned, makes 13.
    cursor.lineCounter = 10;
    char buffer[32];
    EXPECT_EQ(AM_STD::readLine(cursor, buffer, 31), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(cursor.lineCounter, 13);
}

TEST(ReadLine, NullTextOrBufferReadsNothing)
{
    AM_TextCursor cursor;
    char buffer[4];
    // A fresh cursor has no text, so this call covers the null text and the one below the null
    // buffer.
    EXPECT_EQ(AM_STD::readLine(cursor, buffer, 3), 0);
    cursor.text = "abc";
    EXPECT_EQ(AM_STD::readLine(cursor, nullptr, 3), 0);
    // A refused read consumes nothing, so the same cursor can still be read from the start.
    EXPECT_EQ(cursor.position, 0);
}

// The in-place and the string version agree on known escapes but not on unknown ones, hence two
// expected results. For "\q" the first keeps both characters, while the second keeps the backslash
// and drops the character after it, all its bytes included when it is a multi-byte one.
TEST(Escapes, UnescapeResolvesLineEscapePairsAndUnknownEscapes)
{
    struct Case
    {
        const char* text;
        const char* inPlace;
        const char* viaString;
    };
    // An escaped CR and LF next to each other, in either order, make one CR LF, and one standing
    // alone also becomes CR LF. So "\r\n\r" gives two line ends, a pair and a single, and "\n\n"
    // gives two as well because equal escapes do not pair up.
    const Case cases[] = {
        {"\\r\\n", "\r\n", "\r\n"},
        {"\\n\\r", "\r\n", "\r\n"},
        {"\\n\\n", "\r\n\r\n", "\r\n\r\n"},
        {"\\r\\n\\r\\n", "\r\n\r\n", "\r\n\r\n"},
        {"\\r\\n\\r", "\r\n\r\n", "\r\n\r\n"},
        {"\\rx\\n", "\r\nx\r\n", "\r\nx\r\n"},
        {"\\r\\q\\n", "\r\n\\q\r\n", "\r\n\\\r\n"},
        {"\\q", "\\q", "\\"},
        {"\\\xC3\xA9t\xC3\xA9", "\\\xC3\xA9t\xC3\xA9", "\\t\xC3\xA9"},
        {"\\\xF0\x9F\x8E\xB9!", "\\\xF0\x9F\x8E\xB9!", "\\!"},
        {"a\\tb\\\"c\\'d\\\\e", "a\tb\"c'd\\e", "a\tb\"c'd\\e"},
        {"\\\\n", "\\n", "\\n"},
        {"a*\\/b", "a*/b", "a*/b"},
        {"end\\", "end\\", "end\\"},
        {"plain", "plain", "plain"},
    };
    for (const Case& c : cases)
    {
        // The function writes into its argument, so it gets a copy. The copy needs no spare room:
        // a lone line escape has two characters and becomes the two bytes CR LF.
        std::string buffer = c.text;
        EXPECT_EQ(std::string(AM_STD::unescapeInPlace(buffer.data())), c.inPlace) << c.text;
        EXPECT_EQ(AM_STD::unescapeString(c.text), c.viaString) << c.text;
    }
    EXPECT_EQ(AM_STD::unescapeInPlace(nullptr), nullptr);
}

TEST(Escapes, UnescapeStringStopsAtZeroAndAtTheEndOfTheView)
{
    EXPECT_EQ(AM_STD::unescapeString(std::string_view("ab\0cd", 5)), "ab");
    // The view ends after the backslash although an 'n' follows in memory; reading on would turn
    // the pair into a line end.
    EXPECT_EQ(AM_STD::unescapeString(std::string_view("x\\ny", 2)), "x\\");
    EXPECT_EQ(AM_STD::unescapeString(std::string_view("a\\\0n", 4)), "a\\");
    EXPECT_EQ(AM_STD::unescapeString(std::string_view()), "");
}

TEST(Escapes, EscapeWritesCEscapesThatUnescapeReads)
{
    EXPECT_EQ(AM_STD::escapeString("\t\n\r\"'\\x"), "\\t\\n\\r\\\"\\'\\\\x");
    // The line end is a full CR LF because only that survives the round trip: a lone LF would be
    // escaped as "\n" and come back as CR LF.
    const std::string text = "tab\there \"q\" 'a' back\\slash\r\nend";
    EXPECT_EQ(AM_STD::unescapeString(AM_STD::escapeString(text)), text);
}

// One byte sequence with the expected code point, the number of bytes consumed and the exact log
// text, where an empty text means that nothing may be logged.
struct DecodeCase
{
    std::string bytes;
    int readable; // bytes before `end`; -1: the bytes are zero-terminated
    uint32_t codePoint;
    int length;
    const char* logged;
};

TEST(DecodeUTF8, DecodesAndReportsInvalidSequences)
{
    // Bad input still gives a value, built from the payload bits read so far. For C3 41 that is 3
    // shifted left by 6, plus the low six bits of 0x41, which are 1: 0xC1. For F0 9F 8E cut short
    // it is 0x1F shifted left by 6, plus 0x0E: 0x7CE. F8 and FF come back as themselves without a
    // message.
    const DecodeCase cases[] = {
        {"A", -1, 0x41, 1, ""},
        {"\xC3\xA9", -1, 0xE9, 2, ""},
        {"\xE2\x82\xAC", -1, 0x20AC, 3, ""},
        {"\xF0\x9F\x8E\xB9", -1, 0x1F3B9, 4, ""},
        {"\x80", -1, 0x80, 1, "not a UTF-8 character\n"},
        {"\xBF", -1, 0xBF, 1, "not a UTF-8 character\n"},
        {"\xF8", -1, 0xF8, 1, ""},
        {"\xFF", -1, 0xFF, 1, ""},
        // A bad follower is reported and decoded all the same.
        {"\xC3\x41", -1, 0xC1, 2, "not a UTF-8 string\n"},
        {"\xED\xA0\x80", -1, 0xD800, 3, "not a UTF-8 string\n"},
        {"\xF4\x90\x80\x80", -1, 0x110000, 4, "not a UTF-8 string\n"},
        // Cut short by the terminator or by the end of the view.
        {"\xC3", -1, 0x03, 1, "not a UTF-8 string\n"},
        {"\xE2\x82", -1, 0x82, 2, "not a UTF-8 string\n"},
        {"\xF0\x9F\x8E", -1, 0x7CE, 3, "not a UTF-8 string\n"},
        {"\xC3\xA9", 1, 0x03, 1, "not a UTF-8 string\n"},
        {"\xF0\x9F\x8E\xB9", 3, 0x7CE, 3, "not a UTF-8 string\n"},
        {"\xC3\xA9", 2, 0xE9, 2, ""},
        {"A", 0, 0, 0, ""},
    };
    for (const DecodeCase& c : cases)
    {
        // An exact heap copy, so that the sanitizer sees any read past the
        // terminator or the view.
        const size_t size = c.readable < 0 ? c.bytes.size() + 1 : static_cast<size_t>(c.readable);
        // For the view of 0 bytes one byte is allocated but never written, and end equals the
        // start.
        std::unique_ptr<char[]> copy(new char[size > 0 ? size : 1]);
        std::memcpy(copy.get(), c.bytes.data(), c.readable < 0 ? c.bytes.size() + 1 : size);
        const char* end = c.readable < 0 ? nullptr : copy.get() + size;

        LogCapture log;
        // No row expects -1, so a call that leaves the length unset is caught.
        int length = -1;
        EXPECT_EQ(AM_STD::decodeUTF8(copy.get(), &length, end), c.codePoint) << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
        EXPECT_EQ(log.text(), c.logged) << c.bytes;
    }
}

TEST(DecodeUTF8, WalksATextCharacterByCharacter)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9";
    std::vector<uint32_t> codePoints;
    for (const char* p = text.c_str(); *p;)
    {
        int length = 0;
        codePoints.push_back(AM_STD::decodeUTF8(p, &length));
        // A length of 0 would keep the loop on the same character for ever, so the test stops here
        // instead of going on.
        ASSERT_GT(length, 0);
        p += length;
    }
    EXPECT_EQ(codePoints, (std::vector<uint32_t>{0x61, 0xE9, 0x20AC, 0x1F3B9}));
}

TEST(NormalizeName, ReturnsNfdCutAtAClusterBoundaryBelowTheLimit)
{
    struct Case
    {
        const char* text;
        size_t limit;
        std::string expected;
    };
    const std::string eAcute = "e\xCC\x81";
    const std::string hangul = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"; // one cluster of 3 jamo
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman ZWJ girl
    const std::string aFamily = "a" + family;
    // A cluster that does not fit is dropped whole. The Hangul syllable becomes three jamo of 3
    // bytes, 9 in all, and needs a limit of 10; "a" with the family is 1 + 4 + 3 + 4 = 12 bytes
    // and needs 13. A byte that is no UTF-8 gives an empty result, as null does.
    const Case cases[] = {
        {"\xC3\xA9", 3, ""},        {"\xC3\xA9", 4, eAcute},
        {"Caf\xC3\xA9", 6, "Caf"},  {"Caf\xC3\xA9", 7, "Caf" + eAcute},
        {"abc", 3, "ab"},           {"abc", 0, ""},
        {"\xED\x95\x9C", 9, ""},    {"\xED\x95\x9C", 10, hangul},
        {aFamily.c_str(), 12, "a"}, {aFamily.c_str(), 13, aFamily},
        {"\xFF", 10, ""},           {nullptr, 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AM_STD::normalizeName(c.text, c.limit), c.expected)
            << (c.text ? c.text : "null") << " " << c.limit;
}

// For valid UTF-8 the result is the decomposed form. For a name that is not UTF-8, where
// normalizeName gives nothing for a lone FF, the raw bytes are kept and cut below the limit: a
// limit of 5 leaves four bytes.
TEST(NormalizeName, FitNameKeepsTheBytesOfANameThatIsNoUtf8)
{
    EXPECT_EQ(AM_STD::fitName("Caf\xC3\xA9", 7), "Cafe\xCC\x81");
    EXPECT_EQ(AM_STD::fitName("Caf\xE9 Pad", 20), "Caf\xE9 Pad");
    EXPECT_EQ(AM_STD::fitName("Caf\xE9 Pad", 5), "Caf\xE9");
    EXPECT_EQ(AM_STD::fitName("\xFF", 0), "");
}

TEST(CodePages, ConvertsMacRomanAndWindows1252ToUtf8)
{
    struct Case
    {
        std::string text;
        int encoding;
        std::string expected;
    };
    // Encoding 1 reads the bytes as Mac Roman and 2 as Windows-1252, so the same 0x80 becomes
    // U+00C4 or U+20AC. With 0 and 3 the bytes pass through unchanged, even where they are not
    // valid UTF-8.
    const Case cases[] = {
        {"\x80", 1, "\xC3\x84"},     // U+00C4
        {"\x80", 2, "\xE2\x82\xAC"}, // U+20AC
        {"\xDB", 1, "\xE2\x82\xAC"}, // U+20AC
        {"\xF0", 1, "\xEF\xA3\xBF"}, // U+F8FF
        {"\xCA\xA5\xFF", 1, "\xC2\xA0\xE2\x80\xA2\xCB\x87"},
        {"a\xE9z", 2, "a\xC3\xA9z"},             // Latin-1 half
        {"\x9F\x8A", 2, "\xC5\xB8\xC5\xA0"},     // U+0178 U+0160
        {"<\x81\x8D\x8F\x90\x9D>", 2, "<    >"}, // four blanks, 0x8D dropped
        {"\x80\xE9 plain", 0, "\x80\xE9 plain"},
        {"\x80\xE9 plain", 3, "\x80\xE9 plain"},
        {"ascii only", 1, "ascii only"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AM_STD::codePageToUTF8(c.text, c.encoding), c.expected) << c.encoding;
}

TEST(CodePages, MacRomanMapsEveryHighByteToItsOwnCharacter)
{
    std::set<uint32_t> seen;
    for (int b = 0x80; b <= 0xFF; ++b)
    {
        const std::string out = AM_STD::codePageToUTF8(std::string(1, static_cast<char>(b)), 1);
        int length = 0;
        const uint32_t codePoint = AM_STD::decodeUTF8(out.c_str(), &length);
        // The decoded length must cover the whole output, which proves that one byte became
        // exactly one character.
        EXPECT_EQ(static_cast<size_t>(length), out.size()) << b;
        // Nothing may land in ASCII or among the control codes below U+00A0; the no-break space
        // from byte 0xCA sits right on that bound.
        EXPECT_GE(codePoint, 0xA0u) << b;
        seen.insert(codePoint);
    }
    // The range 0x80 to 0xFF has 128 bytes and a set drops duplicates, so a smaller count would
    // mean that two bytes share a character.
    EXPECT_EQ(seen.size(), 128u);
}

TEST(StripExtension, CutsTheFirstListedExtensionThatEndsTheName)
{
    // "nksf" stands before "nksfx", so the shorter entry is tried first on "Bass.nksfx" and must
    // not match inside the longer extension.
    const char* presets = "qxp,aupreset,vstpreset,fxp,fxb,nksf,nksfx";
    const std::string e30(30, 'e');
    // An entry counts with its first 30 characters only: this one of 35 cuts an extension of 30
    // letters and leaves one of 31 alone.
    const std::string e35(35, 'e');
    struct Case
    {
        std::string name;
        const char* list;
        std::string expected;
    };
    // Matching is case-sensitive and cuts one extension at most, so "Pad.fxp.qxp" keeps its
    // ".fxp". After an empty item the rest of the list is taken as one extension: in "a,,b,c" that
    // is "b,c", so "x.b,c" is cut while "x.c" stays.
    const Case cases[] = {
        {"Bass.nksfx", presets, "Bass"}, {"Bass.nksf", presets, "Bass"},
        {"Lead.qxp", presets, "Lead"},   {"Pad.QXP", presets, "Pad.QXP"},
        {"nodot", presets, "nodot"},     {"Pad.fxp.qxp", "vstpreset,fxp,fxb,qxp", "Pad.fxp"},
        {".qxp", presets, ""},           {"x.b,c", "a,,b,c", "x"},
        {"x.c", "a,,b,c", "x.c"},        {"x.a", "a,,b,c", "x"},
        {"n." + e30, e35.c_str(), "n"},  {"n.e" + e30, e35.c_str(), "n.e" + e30},
        {"trail.x", "y,", "trail.x"},    {"", presets, ""},
    };
    for (const Case& c : cases)
    {
        std::string buffer = c.name;
        const int length = AM_STD::stripExtension(buffer.data(), c.list);
        // The cut is made in the character buffer, which leaves the size of the std::string as it
        // was; going through c_str() reads up to the new terminator.
        EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.name << " / " << c.list;
        EXPECT_EQ(length, static_cast<int>(c.expected.size())) << c.name;
    }
}

TEST(SmallHelpers, FindSubstringToUpperStrDiffersAndStringLength)
{
    // The text to look for comes first and the text to search second. The result is the index of
    // the first match, and -1 also stands for an empty search text or a null on either side.
    EXPECT_EQ(AM_STD::findSubstring("", "abc"), -1);
    EXPECT_EQ(AM_STD::findSubstring("b", "abc"), 1);
    EXPECT_EQ(AM_STD::findSubstring("abc", "abc"), 0);
    EXPECT_EQ(AM_STD::findSubstring("bc", "abcbc"), 1);
    EXPECT_EQ(AM_STD::findSubstring("x", "abc"), -1);
    EXPECT_EQ(AM_STD::findSubstring(nullptr, "abc"), -1);
    EXPECT_EQ(AM_STD::findSubstring("a", nullptr), -1);

    // Only a to z change. The backquote and the brace are the neighbours of that range and catch a
    // bound that is off by one; the byte E9 shows that Latin-1 letters stay as they are.
    const std::string from = "azAZ09`{\xE9";
    const std::string to = "AZAZ09`{\xE9";
    for (size_t i = 0; i < from.size(); ++i)
        EXPECT_EQ(AM_STD::toUpper(from[i]), to[i]) << i;

    EXPECT_EQ(AM_STD::strDiffers("a", "a"), 0);
    EXPECT_EQ(AM_STD::strDiffers("a", "b"), 1);
    EXPECT_EQ(AM_STD::strDiffers("a", "ab"), 1);
    EXPECT_EQ(AM_STD::strDiffers(nullptr, nullptr), 0);
    // Null equals only null here; it is not treated as an empty text.
    EXPECT_EQ(AM_STD::strDiffers(nullptr, ""), 1);

    EXPECT_EQ(stringLength("abc"), 3);
    EXPECT_EQ(stringLength(""), 0);
    EXPECT_EQ(stringLength(nullptr), 0);
}

TEST(Split, CutsAtUnescapedSeparatorsAndDropsEmptyPieces)
{
    struct Case
    {
        std::string text;
        Strings pieces;
    };
    // A separator cuts only after an even number of backslashes: two are an escaped backslash and
    // the piece ends, three leave the separator escaped. The pieces keep their backslashes, so the
    // escapes are still unresolved in the result.
    const Case cases[] = {
        {"a;b\\;c;;d", {"a", "b\\;c", "d"}},
        {"\\\\;x", {"\\\\", "x"}},
        {"a\\\\\\;b", {"a\\\\\\;b"}},
        {";;", {}},
        {"", {}},
        {"abc", {"abc"}},
        {";lead;trail;", {"lead", "trail"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AM_STD::split(c.text, ';'), c.pieces) << c.text;
}

TEST(TrimAll, TrimsBlanksAndOptionallyDropsEmptyItems)
{
    const Strings items = {" a ", "\t\r\n", "b\n", "", " in ner "};
    // Without the flag an item that trims to nothing stays as an empty one, so the five items keep
    // their positions. Blanks inside an item are never touched.
    EXPECT_EQ(AM_STD::trimAll(items, false), (Strings{"a", "", "b", "", "in ner"}));
    EXPECT_EQ(AM_STD::trimAll(items, true), (Strings{"a", "b", "in ner"}));
}

TEST(Utf8Prefix, ReadsNoFurtherThanTheByteAfterTheCut)
{
    // Fixed fields of hosts and files need not end in a zero.
    const char field[4] = {'a', 'b', '\xC3', '\xA9'};
    // A cut at 3 would part C3 from A9. The byte at index 3 is a follower, so the cut moves back
    // to the lead byte at 2; nothing beyond that index exists to be read.
    EXPECT_EQ(AM_STD::utf8PrefixLength(field, 3), 2u);
    const char stray[4] = {'a', 'b', '\xB0', '\xB0'};
    // These followers have no lead byte to move back to, so the cut stays at the limit.
    EXPECT_EQ(AM_STD::utf8PrefixLength(stray, 3), 3u);
    const char emoji[4] = {'\xF0', '\x9F', '\x8E', '\xB9'};
    // The only character needs four bytes, so with a limit of 3 nothing is left.
    EXPECT_EQ(AM_STD::utf8PrefixLength(emoji, 3), 0u);
}

TEST(Utf8Prefix, AClusterPrefixKeepsLettersWithTheirMarksAndEmojiSequencesWhole)
{
    // Here the cut moves back over whole clusters: of "abcde" with an accent, 7 bytes in all, a
    // limit of 6 keeps "abcd". When even the first cluster is too long the cut falls back to whole
    // characters, so the 11-byte emoji sequence at a limit of 5 keeps the 4 bytes of its first
    // character instead of nothing.
    const struct
    {
        const char* text;
        size_t maxBytes, kept;
    } rows[] = {
        {"abcde\xCC\x81", 6, 4},                       // e + combining acute
        {"abcde\xCC\x81x", 7, 7},                      // the mark fits with its letter
        {"ab\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 9, 2},  // a flag is two regional letters
        {"ab\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", 9, 2}, // a thumb and its skin tone
        {"Caf\xE9\xE9\xE9", 5, 5},                     // Latin-1 bytes are letters of their own
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x8E\xA4x", 5, 4}, // no whole cluster fits
        {"short", 20, 5},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AM_STD::clusterPrefixLength(row.text, row.maxBytes), row.kept) << row.text;
    EXPECT_EQ(AM_STD::clusterPrefixLength(nullptr, 4), 0u);
}

TEST(String32, KeepsAtMost31Characters)
{
    AM_String32 name;
    EXPECT_TRUE(name.empty());
    EXPECT_STREQ(name.c_str(), "");
    name = "Filter";
    EXPECT_STREQ(name.c_str(), "Filter");
    EXPECT_EQ(name.length(), 6u);
    const std::string longText(40, 'x');
    name = longText.c_str();
    // Of the 32 bytes one is the terminator, which leaves 31 for the text.
    EXPECT_EQ(std::string(name.c_str()), longText.substr(0, 31));
    name = std::string(31, 'y').c_str();
    // Exactly 31 characters fit uncut. The source string is gone by now, so the name must have
    // copied the characters.
    EXPECT_EQ(name.length(), 31u);
    name = nullptr;
    EXPECT_TRUE(name.empty());
    // A character that would cross the 31st byte is left out whole.
    name = (std::string(30, 'z') + "\xC3\xA9").c_str();
    // The two-byte letter would end at byte 32, so 30 bytes remain.
    EXPECT_EQ(std::string(name.c_str()), std::string(30, 'z'));
    name = (std::string(28, 'z') + "\xF0\x9F\x8E\xB9").c_str();
    // The four-byte character would also end at byte 32, and all four of its bytes go.
    EXPECT_EQ(std::string(name.c_str()), std::string(28, 'z'));

    const AM_String32 table[] = {"poly", "mono"};
    AM_String32 copy = table[1];
    // Writing to the copy must leave the table entry alone, which holds only if each object has
    // its own characters.
    copy = "legato";
    EXPECT_STREQ(table[1].c_str(), "mono");
    EXPECT_STREQ(copy.c_str(), "legato");
}

} // namespace
