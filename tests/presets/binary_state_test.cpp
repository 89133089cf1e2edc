// The compact program snapshot: its record layout, what it leaves out, and
// applying it back.
#include "LoaderRig.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

using qxr_test::LoaderRig;

namespace
{

// Header fields of one snapshot record, with the offset of that header from the start of the
// snapshot.
struct Record
{
    uint16_t size;
    uint16_t number;
    size_t offset;
};

// Walks the records until one of size zero. The snapshot must contain that end mark, since no
// length is passed in to bound the walk.
std::vector<Record> recordsOf(const void* snapshot)
{
    std::vector<Record> out;
    const auto* bytes = static_cast<const uint8_t*>(snapshot);
    size_t at = 0;
    for (;;)
    {
        Record r{};
        std::memcpy(&r.size, bytes + at, 2);
        std::memcpy(&r.number, bytes + at + 2, 2);
        r.offset = at;
        if (r.size == 0)
            break;
        out.push_back(r);
        // Four header bytes plus the data rounded up to a multiple of four: size 13 advances by 4
        // + 16 = 20.
        at += 4 + ((r.size + 3u) & ~3u);
    }
    // The end mark is added as a last entry with number 0, so the result is never empty and
    // back().offset tells where the records end.
    out.push_back({0, 0, at});
    return out;
}

} // namespace

TEST(BinaryState, LayoutStartsWithTheVersionAndPadsBlocks)
{
    LoaderRig rig;
    rig.owner.context.patchVersion = 0x10006;
    rig.changeEverything();
    int32_t size = 0;
    void* snapshot = rig.owner.paraMan->createBinaryState(&size);
    ASSERT_NE(snapshot, nullptr);
    const std::vector<Record> records = recordsOf(snapshot);
    // The version, at least one further record, and the end entry.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].size, 4);
    EXPECT_EQ(records[0].number, 0xFFFF);
    uint32_t version = 0;
    std::memcpy(&version, static_cast<uint8_t*>(snapshot) + 4, 4);
    EXPECT_EQ(version, 0x10006u);
    // The reported size covers 20 bytes from the start of the end mark onwards.
    EXPECT_EQ(static_cast<size_t>(size), records.back().offset + 20);

    // The end entry also lands here under number 0 and replaces a parameter record of that number,
    // so lookups by 0 would not show a real record.
    std::map<int32_t, Record> byNumber;
    for (const Record& r : records)
        byNumber[r.number] = r;
    const int32_t data = rig.id("Blk", "Data");
    ASSERT_EQ(byNumber.count(data), 1u);
    EXPECT_EQ(byNumber[data].size, 13);
    // 13 bytes and 3 of padding: the next record starts 20 bytes later.
    const auto next = std::find_if(records.begin(), records.end(),
                                   [&](const Record& r) { return r.number == data; }) +
                      1;
    EXPECT_EQ(next->offset, byNumber[data].offset + 20);
    EXPECT_EQ(byNumber.count(rig.id("Blk", "Mine")), 0u);
    EXPECT_EQ(byNumber.count(rig.id("Blk", "Kept")), 1u);
}

TEST(BinaryState, ApplyingRestoresValuesAndBlocksButNotLocks)
{
    LoaderRig rig;
    rig.owner.context.patchVersion = 0x10006;
    rig.changeEverything();
    rig.set("Blk", "Kept", 4);
    int32_t size = 0;
    const auto* made = static_cast<const uint8_t*>(rig.owner.paraMan->createBinaryState(&size));
    // The returned size bounds this copy, so the second rig is fed from bytes the test owns.
    const std::vector<uint8_t> snapshot(made, made + size);

    LoaderRig other;
    other.owner.paraMan->applyBinaryState(snapshot.data());
    EXPECT_EQ(other.value("Osc2", "Pitch"), -7.25f);
    EXPECT_EQ(other.value("Blk", "Mode"), 1.0f);
    // Index 12 is the last of the 13 block bytes, so the whole block arrived and not just its full
    // words.
    EXPECT_EQ(other.data[12], 13);
    // The snapshot was taken with Kept at 4, but applying it must not carry that value over.
    EXPECT_EQ(other.value("Blk", "Kept"), 1.0f);
    EXPECT_EQ(other.owner.context.patchVersion, 0x10006u);
    ASSERT_EQ(other.observer->told.size(), 2u);
    EXPECT_EQ(other.observer->told[1], 12185);
    EXPECT_EQ(other.observer->modes[1], -1);
}

TEST(BinaryState, BlocksOfTheWrongSizeAreRefused)
{
    LoaderRig rig;
    // The remaining ten bytes are zero; the first one, 7, tells the old block from the 0x55 fill.
    const uint8_t bytes[13] = {7, 7, 7};
    rig.setData(bytes, sizeof bytes);
    const int32_t data = rig.id("Blk", "Data");
    // Version, a block record that claims 8 bytes, then the end.
    uint8_t snapshot[64] = {};
    // The two zero halves are the version value, so the block record starts at offset 8.
    const uint16_t head[4] = {4, 0xFFFF, 0, 0};
    std::memcpy(snapshot, head, sizeof head);
    const uint16_t block[2] = {8, static_cast<uint16_t>(data)};
    std::memcpy(snapshot + 8, block, sizeof block);
    std::memset(snapshot + 12, 0x55, 8);
    // The block ends at 8 + 4 + 8 = 20. After this record the zeroed rest of the array supplies
    // the size of zero that ends the walk.
    const uint16_t reserved[2] = {4, 0xFFF3};
    std::memcpy(snapshot + 20, reserved, sizeof reserved);
    qxr_test::LogCapture log;
    rig.owner.paraMan->applyBinaryState(snapshot);
    EXPECT_EQ(rig.data[0], 7);
    EXPECT_TRUE(log.contains("snapshot block for Data has 8 bytes, not 13"));
}

TEST(BinaryState, ModulesNotInUseAreLeftOut)
{
    LoaderRig rig(true);
    int32_t size = 0;
    void* snapshot = rig.owner.paraMan->createBinaryState(&size);
    ASSERT_NE(snapshot, nullptr);
    // Any parameter of the module will do to get its index; Mode stands for all of Blk.
    const int32_t blocks = rig.owner.info(rig.id("Blk", "Mode")).moduleIndex;
    for (const Record& r : recordsOf(snapshot))
    {
        // Numbers such as the version's 0xFFFF are not parameters and have no info to look up.
        if (r.number < rig.owner.paraMan->getNumParams())
        {
            EXPECT_NE(rig.owner.info(r.number).moduleIndex, blocks) << r.number;
        }
    }
    // Without this check, a snapshot holding no parameters at all would pass the loop above.
    bool hasFilter = false;
    for (const Record& r : recordsOf(snapshot))
        hasFilter = hasFilter || r.number == rig.id("VCF", "Cut");
    EXPECT_TRUE(hasFilter);
}
