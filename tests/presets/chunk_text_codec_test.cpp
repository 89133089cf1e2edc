// The binary chunk text codec: its tables and items, line breaks, the
// round trip of any block, and the decoder's refusals of broken texts.
#include "presets/AM_BinaryChunk.h"
#include "presets/AM_ChunkTextCodec.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// The C++ standard fixes the output of mt19937 for a given seed, so a block that fails here is the
// same block on another machine. Each byte is the low eight bits of one draw.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The text without its line feeds.
std::string unbroken(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\n')
            out += c;
    return out;
}

// A hand-made text with its correct checksum appended.
std::string withChecksum(const std::string& body)
{
    // The sum covers the characters with codes above 32, so blanks and line feeds in a body leave
    // it unchanged, and the "=" stays out of it. For "?!A" it is 63 + 33 + 65, which gives
    // "?!A=161". The casts keep codes from 128 up positive where char is signed.
    int64_t sum = 0;
    for (char c : body)
        if (static_cast<unsigned char>(c) > 32)
            sum += static_cast<unsigned char>(c);
    return body + "=" + std::to_string(sum);
}

// Tables for hand-made texts: ten unused words and the bytes 0 to 25.
std::string plainTables()
{
    // Each word ends with a colon, so the tenth colon also divides the words from the bytes.
    std::string text = "?";
    for (int k = 0; k < 10; ++k)
        text += "aaaaaaaa:";
    for (int b = 0; b < 26; ++b)
    {
        // The colon goes between bytes only, since "!" follows the last one directly.
        if (b > 0)
            text += ':';
        // A byte is two letters from 'a' to 'p', high half first: 25 is 0x19 and becomes "bj".
        text += static_cast<char>('a' + (b >> 4));
        text += static_cast<char>('a' + (b & 15));
    }
    return text + "!";
}

std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& block)
{
    const std::string text = encodeBinaryText(block.data(), block.size());
    // The eight spare bytes lie past the limit given to the decoder and are cut off before the
    // return, so a caller compares just the block.
    std::vector<uint8_t> back(block.size() + 8, 0x5A);
    // No count can be -1, so a decoder that leaves the value untouched fails the comparison below.
    int32_t produced = -1;
    // An ASSERT returns without a value and would not compile in a function that returns a vector.
    EXPECT_TRUE(decodeBinaryText(back.data(), text, static_cast<int32_t>(block.size()), &produced));
    EXPECT_EQ(produced, static_cast<int32_t>(block.size()));
    back.resize(block.size());
    return back;
}

TEST(ChunkTextCodec, ThousandAndOneZerosAreOneByteCodeWithRepeatNumber)
{
    const std::vector<uint8_t> zeros(1001, 0);
    const std::string text = encodeBinaryText(zeros.data(), zeros.size());
    EXPECT_EQ(text, qxr_test::readFile(QXR_TEST_DATA_DIR "/presets/zeros1001.txt"));
    char buffer[512];
    ASSERT_LE(text.size(), encodedBinaryTextBound(zeros.size()));
    // This overload fills the caller's buffer and returns the length, which has to include the
    // line feeds to match the string's size.
    EXPECT_EQ(encodeBinaryText(buffer, zeros.data(), 1001), static_cast<int32_t>(text.size()));
    EXPECT_EQ(std::string(buffer, text.size()), text);
}

TEST(ChunkTextCodec, RoundTripsBlocksOfEveryShape)
{
    std::vector<std::vector<uint8_t>> blocks;
    // The sizes sit on and around multiples of 4, so many blocks end in one to three bytes that
    // fill no word. The size is also the seed.
    for (size_t n : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 63, 64, 65, 255, 1000, 4097})
        blocks.push_back(randomBytes(n, static_cast<uint32_t>(n)));
    // The tables name at most 26 bytes and ten words of four bytes, 66 values together, so at
    // least 190 of these 256 have to be spelled out as letters.
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b)
        all[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
    blocks.push_back(all);
    blocks.emplace_back(4000, 0x00);                  // runs of zero words
    blocks.emplace_back(4001, 0x7F);                  // one long run, odd size
    blocks.push_back({0xAB, 0xAB, 0xAB, 0xAB, 0x01}); // a run then a change
    // Twelve is two more than the word table holds, so some repeated words must do without a
    // reference. Their bytes start 7 apart (0 to 3, 7 to 10, up to 77 to 80) and do not overlap.
    std::vector<uint8_t> words;                       // twelve distinct words repeated
    for (int k = 0; k < 600; ++k)
        for (int j = 0; j < 4; ++j)
            words.push_back(static_cast<uint8_t>((k % 12) * 7 + j));
    blocks.push_back(words);
    // Dropping one byte in front and three behind leaves 2396, still whole words, but each now
    // straddles two of the old ones: the first is 1, 2, 3, 7.
    std::vector<uint8_t> shifted(words.begin() + 1, words.end() - 3); // unaligned words
    blocks.push_back(shifted);
    for (const auto& block : blocks)
        EXPECT_EQ(roundTrip(block), block) << "block of " << block.size() << " bytes";
}

TEST(ChunkTextCodec, RecordMagicBecomesAReferenceWordAtEveryRecordStart)
{
    // Each record is 16 bytes of header and 8 of data.
    std::vector<uint8_t> block(static_cast<size_t>(3) * (16 + 8));
    size_t at = 0;
    for (int r = 0; r < 3; ++r)
    {
        const uint8_t data[8] = {static_cast<uint8_t>(r), 9, 9, 9, 1, 2, 3, 4};
        at += writeBinaryChunk(block.data() + at, 8, 0.0f, 1.0f, data);
    }
    // Line feeds are taken out first, as one could fall inside a part compared below. The first
    // table entry follows the "?": 0x63 is "gd", 0x62 "gc", 0x4D "en" and 0x41 "eb".
    const std::string text = unbroken(encodeBinaryText(block.data(), block.size()));
    // "AMbc" lies as the bytes 63 62 4D 41 on this machine.
    EXPECT_EQ(text.substr(1, 9), "gdgceneb:");
    const std::string data = text.substr(text.find('!') + 1);
    EXPECT_EQ(data[0], 'q');
    // Spelled-out bytes use the letters 'a' to 'p', so a 'q' in the data can only refer to the
    // first word of the table.
    size_t starts = 0;
    for (char c : data.substr(0, data.find('=')))
        starts += c == 'q' ? 1 : 0;
    EXPECT_EQ(starts, 3u);
    EXPECT_EQ(roundTrip(block), block);
}

TEST(ChunkTextCodec, LinesHoldSixtyFourCharactersAndBreaksAnywhereAreSkipped)
{
    const auto block = randomBytes(700, 11);
    const std::string text = encodeBinaryText(block.data(), block.size());
    size_t line = 0;
    for (char c : text)
    {
        if (c == '\n')
        {
            EXPECT_EQ(line, 64u);
            line = 0;
        }
        else
        {
            ++line;
        }
    }
    // A count of zero here would mean that the text ends with a line feed.
    EXPECT_GT(line, 0u);
    EXPECT_LE(text.size(), encodedBinaryTextBound(block.size()));

    // Blanks, tabs and line feeds between any two characters, the
    // checksum's digits included.
    std::string spread;
    // None of the three added characters has a code above 32, so the checksum still holds.
    for (char c : unbroken(text))
    {
        spread += c;
        spread += " \n\t";
    }
    std::vector<uint8_t> back(block.size());
    EXPECT_TRUE(decodeBinaryText(back.data(), spread, static_cast<int32_t>(back.size())));
    EXPECT_EQ(back, block);
}

TEST(ChunkTextCodec, CheckingWithoutOutputCountsTheBytes)
{
    const auto block = randomBytes(333, 5);
    const std::string text = encodeBinaryText(block.data(), block.size());
    int32_t produced = 0;
    // The limit of 1000 is well above the block's size, so 333 can only come from the text itself.
    EXPECT_TRUE(decodeBinaryText(nullptr, text.c_str(), 1000, &produced));
    EXPECT_EQ(produced, 333);
}

TEST(ChunkTextCodec, SuccessIsLoggedAndAnEmptyBlockIsAccepted)
{
    // The "EEEK!" line belongs to a text that was accepted, so it does not signal a failure.
    LogCapture log;
    const std::string text = encodeBinaryText(nullptr, 0);
    int32_t produced = -1;
    EXPECT_TRUE(decodeBinaryText(nullptr, text, 0, &produced));
    EXPECT_EQ(produced, 0);
    EXPECT_TRUE(log.contains("EEEK! - We've read '?' at "));
}

TEST(ChunkTextCodec, ChangedLetterFailsTheChecksum)
{
    const auto block = randomBytes(100, 3);
    std::string text = encodeBinaryText(block.data(), block.size());
    const size_t at = text.find('!') + 5;
    // An 'a' turns into 'b' and anything else into 'a', so the character is sure to change, and
    // the sum with it.
    text[at] = text[at] == 'a' ? 'b' : 'a';
    LogCapture log;
    std::vector<uint8_t> back(block.size());
    EXPECT_FALSE(decodeBinaryText(back.data(), text, 100));
    EXPECT_TRUE(log.contains("Checksum mismatch: "));
}

struct BrokenText
{
    const char* what;
    std::string text;
    int32_t maxBytes;
    const char* logged;
};

TEST(ChunkTextCodec, BrokenTextsAreRefusedWithTheirLogLines)
{
    std::string elevenWords = "?";
    for (int k = 0; k < 11; ++k)
        elevenWords += "abababab:";
    std::string twentySevenBytes = "?";
    for (int k = 0; k < 27; ++k)
        twentySevenBytes += "ab:";
    // Apart from the first three cases, the texts carry a correct checksum, so another rule has to
    // refuse them. A number counts repeats after the first byte: "A10" is eleven bytes against a
    // limit of ten, and "A9" fills all ten, leaving no room for "B". Seventeen digits are refused
    // for their count although the value is 1; sixteen nines pass that rule and fail on size.
    const std::vector<BrokenText> cases = {
        {"no start sign", "aaaa=12", 10, "no '?' starts the text"},
        {"no checksum", plainTables() + "A", 10, "no checksum"},
        {"wrong checksum", plainTables() + "A=1", 10, "Checksum mismatch: "},
        {"eleven words", withChecksum(elevenWords + "!A"), 10, "more than 10 reference longs!\n"},
        {"27 bytes", withChecksum(twentySevenBytes + "!A"), 10, "more than 26 reference bytes!\n"},
        {"cut before the end of the tables", withChecksum("?aaaaaaaa:aa"), 10,
         "reached EOF too early!\n"},
        {"more than fits", withChecksum(plainTables() + "A10"), 10,
         "BUG! - bytesExpanded > maxBytes "},
        {"a code after the last byte", withChecksum(plainTables() + "A9B"), 10,
         "BUG! - bytesExpanded > maxBytes "},
        {"a number without a code", withChecksum(plainTables() + "A:3"), 10,
         "BUG! - Number identifier omitted by previous action/n"},
        {"seventeen digits", withChecksum(plainTables() + "A00000000000000001"), 10,
         "BUG! - Number identifier omitted by previous action/n"},
        {"sixteen digits, far too many", withChecksum(plainTables() + "A9999999999999999"), 10,
         "BUG! - bytesExpanded > maxBytes "},
        {"a byte code without its second letter", withChecksum(plainTables() + "aA"), 10,
         "without its second letter"},
    };
    for (const BrokenText& broken : cases)
    {
        // A fresh capture for each case keeps an earlier message from satisfying a later check.
        LogCapture log;
        std::vector<uint8_t> out(static_cast<size_t>(broken.maxBytes));
        EXPECT_FALSE(decodeBinaryText(out.data(), broken.text, broken.maxBytes)) << broken.what;
        EXPECT_TRUE(log.contains(broken.logged)) << broken.what << ": " << log.text();
    }
}

TEST(ChunkTextCodec, HandMadeTextsWithRepeatsAndUnknownSignsDecode)
{
    // "A" is byte 0, "B3" four bytes 1, "ff" a literal 0x55, "q" the unused
    // word (four zeros); "[" and "~" are skipped.
    const std::string text = withChecksum(plainTables() + "AB3[ff~q");
    // The text yields 1 + 4 + 1 + 4 = 10 bytes, fewer than the limit of 12, and the last two must
    // keep their 0xEE.
    std::vector<uint8_t> out(12, 0xEE);
    int32_t produced = 0;
    ASSERT_TRUE(decodeBinaryText(out.data(), text, 12, &produced));
    EXPECT_EQ(produced, 10);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 1, 1, 1, 1, 0x55, 0, 0, 0, 0, 0xEE, 0xEE}));
}

} // namespace
