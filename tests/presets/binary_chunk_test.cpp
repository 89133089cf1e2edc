// The binary records of a state: their layout, the lookup by number, the
// in-place byte-order swap, and the bounds of the record walk.
#include "presets/AM_BinaryChunk.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;

// Records of the given sizes; record r holds the bytes 16 r + k.
std::vector<uint8_t> makeRecords(const std::vector<uint32_t>& sizes)
{
    // Records sit back to back with no padding, so sizes {4, 6} put the second header at offset 20
    // and its data, starting with byte 16, at offset 36.
    std::vector<uint8_t> area;
    for (size_t r = 0; r < sizes.size(); ++r)
    {
        std::vector<uint8_t> data(sizes[r]);
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = static_cast<uint8_t>(16 * r + k);
        const size_t at = area.size();
        // The area has to grow before the write, because the record goes straight into its
        // storage. The offset is taken first, and the pointer is formed only after the resize,
        // which may move the buffer.
        area.resize(at + AM_BinaryChunk::kHeaderBytes + sizes[r]);
        writeBinaryChunk(area.data() + at, sizes[r], -1.5f, 0.25f, data.data());
    }
    return area;
}

// One record as a machine of the other byte order writes it.
std::vector<uint8_t> foreignRecord(const std::vector<uint8_t>& data)
{
    // Pushes the highest byte first, so 0x414D6263 becomes 41 4D 62 63. That is the foreign order
    // only on a little-endian host, which the "cbMA" check below also presumes.
    auto word = [](std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    };
    std::vector<uint8_t> record;
    word(record, AM_BinaryChunk::kMagic);
    word(record, static_cast<uint32_t>(data.size()));
    word(record, std::bit_cast<uint32_t>(2.0f));
    word(record, std::bit_cast<uint32_t>(0.5f));
    // Data bytes go in as given; only the four header words are written in the other order.
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

TEST(BinaryChunk, RecordsHoldMagicSizeRangeBitsAndData)
{
    auto area = makeRecords({6});
    // 16 header bytes plus 6 data bytes.
    ASSERT_EQ(area.size(), 22u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(area.data()), 4), "cbMA");
    uint32_t words[4];
    std::memcpy(words, area.data(), sizeof words);
    EXPECT_EQ(words[0], 0x414D6263u);
    EXPECT_EQ(words[1], 6u);
    EXPECT_EQ(words[2], std::bit_cast<uint32_t>(-1.5f));
    EXPECT_EQ(words[3], std::bit_cast<uint32_t>(0.25f));
    EXPECT_EQ(area[16], 0);
    EXPECT_EQ(area[21], 5);
}

TEST(BinaryChunk, FindsEveryRecordByItsNumber)
{
    // The sizes are deliberately uneven: 6 and 9 are no multiples of four, so a walk that rounded
    // sizes up would miss the next header. The empty record must still be counted and found.
    auto area = makeRecords({4, 6, 0, 9});
    for (int32_t n = 0; n < 4; ++n)
    {
        int32_t size = -1;
        const uint8_t* data = findBinaryChunk(area.data(), area.size(), n, &size, false);
        const int32_t expected[] = {4, 6, 0, 9};
        ASSERT_NE(data, nullptr) << n;
        EXPECT_EQ(size, expected[n]);
        // An empty record yields a non-null pointer but has no byte of its own; here data[0] would
        // already belong to the header of record 3.
        if (size > 0)
        {
            EXPECT_EQ(data[0], 16 * n);
        }
    }
}

TEST(BinaryChunk, RecordsOfTheOtherByteOrderAreSwappedInPlaceOnce)
{
    // Ten bytes make two whole words and a rest of two, which shows what happens to a tail shorter
    // than a word.
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (bool keepOrder : {false, true})
    {
        auto area = foreignRecord(data);
        // A record in host order follows the foreign one, so the walk has to judge the byte order
        // of each record by itself.
        const auto tail = makeRecords({2});
        area.insert(area.end(), tail.begin(), tail.end());
        // The second pass meets a header already in host order. Swapping the data again would turn
        // 4, 3, 2, 1 back into 1, 2, 3, 4, so the same result twice proves that the swap happens
        // once.
        for (int pass = 0; pass < 2; ++pass)
        {
            int32_t size = 0;
            const uint8_t* found = findBinaryChunk(area.data(), area.size(), 0, &size, keepOrder);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(size, 10);
            // Whole words are reversed and the last two bytes, 9 and 10, stay as they are. With
            // keepOrder the data is untouched, yet the header checks below still expect host
            // order.
            const std::vector<uint8_t> expected =
                keepOrder ? data : std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5, 9, 10};
            EXPECT_EQ(std::vector<uint8_t>(found, found + size), expected) << pass;
            uint32_t header[4];
            std::memcpy(header, area.data(), sizeof header);
            EXPECT_EQ(header[0], AM_BinaryChunk::kMagic);
            EXPECT_EQ(header[2], std::bit_cast<uint32_t>(2.0f));
            EXPECT_EQ(header[3], std::bit_cast<uint32_t>(0.5f));
        }
        // Reaching record 1 needs the swapped size of record 0: 16 + 10 puts the next header at
        // offset 26.
        int32_t size = 0;
        EXPECT_NE(findBinaryChunk(area.data(), area.size(), 1, &size, keepOrder), nullptr);
        EXPECT_EQ(size, 2);
    }
}

// One failing lookup: the area to walk, the record asked for, the limit on its data size, and text
// that the log must contain.
struct BadArea
{
    const char* what;
    std::vector<uint8_t> area;
    int32_t number;
    uint32_t maxDataBytes;
    const char* logged;
};

TEST(BinaryChunk, WalkStopsAtTheEndOfTheAreaBeforeTouchingAnything)
{
    auto two = makeRecords({4, 4});
    auto cutHeader = makeRecords({4});
    // Leaves 10 bytes after the first record, too few for a 16-byte header.
    cutHeader.resize(cutHeader.size() + 10, 0x41);
    auto cutData = makeRecords({4, 8});
    cutData.resize(cutData.size() - 1);
    auto badMagic = makeRecords({4, 4});
    // The first record takes 20 bytes, so index 20 is the first magic byte of record 1.
    badMagic[20] = 'X';
    auto foreignTooLong = foreignRecord({1, 2, 3, 4, 5, 6, 7, 8});
    // The header still claims 8 data bytes but only 4 remain. The size can only be judged after
    // reading it in the other order, while the area must stay unswapped.
    foreignTooLong.resize(foreignTooLong.size() - 4);
    // The logged number is that of the record where the walk stopped, not the one asked for:
    // looking for record 3 among two reports #2.
    const std::vector<BadArea> cases = {
        {"record 3 of 2", two, 3, UINT32_MAX, "FOUND INVALID BINARY CHUNK #2\n"},
        {"a header cut short", cutHeader, 1, UINT32_MAX, "FOUND INVALID BINARY CHUNK #1\n"},
        {"data past the end", cutData, 1, UINT32_MAX, "FOUND INVALID BINARY CHUNK #1\n"},
        {"a wrong magic", badMagic, 1, UINT32_MAX, "FOUND INVALID BINARY CHUNK #1\n"},
        {"foreign data past the end", foreignTooLong, 0, UINT32_MAX,
         "FOUND INVALID BINARY CHUNK #0\n"},
        {"larger than the parameter's block", two, 1, 3, "holds 4 bytes, its parameter takes 3"},
        {"less than a header",
         {0x63, 0x62, 0x4D, 0x41},
         0,
         UINT32_MAX,
         "FOUND INVALID BINARY CHUNK #0\n"},
    };
    for (const BadArea& bad : cases)
    {
        // The lookup may write to the area, so it gets a copy and the original remains for the
        // comparison at the end.
        auto area = bad.area;
        LogCapture log;
        // Starts at a value that is not a valid answer, so the zero below must have been written
        // by the failed lookup.
        int32_t size = 99;
        EXPECT_EQ(
            findBinaryChunk(area.data(), area.size(), bad.number, &size, false, bad.maxDataBytes),
            nullptr)
            << bad.what;
        EXPECT_EQ(size, 0) << bad.what;
        EXPECT_TRUE(log.contains(bad.logged)) << bad.what << ": " << log.text();
        EXPECT_EQ(area, bad.area) << bad.what << " changed the area";
    }
}

TEST(BinaryChunk, NullRecordsAndNegativeNumbersFindNothing)
{
    int32_t size = 7;
    {
        LogCapture log;
        EXPECT_EQ(findBinaryChunk(nullptr, 100, 0, &size, false), nullptr);
        EXPECT_TRUE(log.contains("Binary Chunks are NULL!\n"));
    }
    // The size is cleared even when there are no records to walk.
    EXPECT_EQ(size, 0);
    auto area = makeRecords({4});
    size = 7;
    EXPECT_EQ(findBinaryChunk(area.data(), area.size(), -1, &size, false), nullptr);
    EXPECT_EQ(size, 0);
}

} // namespace
