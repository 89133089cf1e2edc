// The NKS data holder: its bank chain limits, types, modes and raw state.
#include "presets/NKS_Data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Chain = std::vector<std::string>;

// The two ways in treat a full chain differently: addBankChainEntry drops the fourth entry
// silently, while setBankChainEntry throws.
TEST(NksData, TheBankChainKeepsAtMostThreeEntries)
{
    NKS_Data data;
    for (const char* entry : {"a", "b", "c", "d"})
        data.addBankChainEntry(entry);
    EXPECT_EQ(data.soundInfo.bankChain, (Chain{"a", "b", "c"}));

    struct Case
    {
        Chain before;
        int32_t index;
        Chain after;
    };
    // An index inside the chain replaces that entry. One past the end, or a negative one, appends,
    // without filling a gap: index 1 on an empty chain puts x at position 0.
    const Case cases[] = {
        {{}, 1, {"x"}},
        {{"a", "b"}, 0, {"x", "b"}},
        {{"a", "b"}, 2, {"a", "b", "x"}},
        {{"a", "b", "c"}, 2, {"a", "b", "x"}},
        {{"a"}, -1, {"a", "x"}},
    };
    for (const Case& c : cases)
    {
        NKS_Data one;
        one.soundInfo.bankChain = c.before;
        one.setBankChainEntry("x", c.index);
        EXPECT_EQ(one.soundInfo.bankChain, c.after) << c.index;
    }
    NKS_Data full;
    full.soundInfo.bankChain = {"a", "b", "c"};
    try
    {
        full.setBankChainEntry("x", 3);
        // Reached just when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE();
    }
    catch (const IndexOutOfBoundsException& error)
    {
        EXPECT_STREQ(error.what(), "max index is 2");
    }
    // The index is refused before anything changes.
    EXPECT_EQ(full.soundInfo.bankChain, (Chain{"a", "b", "c"}));
}

TEST(NksData, TypesModesAndStringsGoToTheSoundInfo)
{
    NKS_Data data;
    data.addType("Bass");
    data.addType("Synth Pad", "Basic Pad");
    data.addMode("Dry");
    data.addMode("Dry");
    data.setSoundInfoString(&SoundInfoChunkProperty::name(), "N");
    EXPECT_EQ(data.soundInfo.types,
              (std::vector<std::vector<std::string>>{{"Bass"}, {"Synth Pad", "Basic Pad"}}));
    // The holder keeps duplicates; whoever fills it has to merge them.
    EXPECT_EQ(data.soundInfo.modes, (Chain{"Dry", "Dry"}));
    EXPECT_EQ(data.soundInfo.getStringValue(&SoundInfoChunkProperty::name()), "N");
    // A string is refused for a property that holds a list, and below for one of another chunk.
    EXPECT_THROW(data.setSoundInfoString(&SoundInfoChunkProperty::types(), "x"),
                 ValueTypeException);
    EXPECT_THROW(data.setSoundInfoString(&PluginInfoChunkProperty::vstMagic(), "x"),
                 ValueTypeException);
}

TEST(NksData, RawDataIsReplacedByEachCopy)
{
    NKS_Data data;
    EXPECT_EQ(data.rawStateSize, 0u);
    data.setRawData("first", 5);
    data.setRawData("second", 6);
    ASSERT_EQ(data.rawStateSize, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.rawState.get()), 6), "second");
    // Gives a buffer of the new size to write into, in place of the old state.
    uint8_t* buffer = data.allocRawData(3);
    buffer[0] = 'x';
    EXPECT_EQ(data.rawStateSize, 3u);
    EXPECT_EQ(data.rawState[0], 'x');
    // Null with length 0 clears the state.
    data.setRawData(nullptr, 0);
    EXPECT_EQ(data.rawStateSize, 0u);
}

} // namespace
