// The channel layouts of "ChLay" and "SurrO": which layout the host's
// channel counts choose, the maps, dry flags, positions and layout codes of
// each, and what a layout leaves from the block before.
#include "AudioModulesFrame/engine/AM_ChannelLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A buffer of its own for every host channel, as a host hands them.
float hostBuffers[kHostChannels][1];

// A context with host inputs 0 .. inputs - 1 and outputs 0 .. outputs - 1.
AM_ProcessContext contextWith(int32_t inputs, int32_t outputs)
{
    AM_ProcessContext context;
    for (int32_t c = 0; c < kHostChannels; ++c)
    {
        context.hostInputs[c] = c < inputs ? hostBuffers[c] : nullptr;
        context.hostOutputs[c] = c < outputs ? hostBuffers[c] : nullptr;
    }
    return context;
}

std::vector<float> positions(const AM_ChannelLayout& layout, int32_t count)
{
    return std::vector<float>(layout.positions, layout.positions + count);
}
std::vector<int32_t> ints(const int32_t* values, int32_t count)
{
    return std::vector<int32_t>(values, values + count);
}

TEST(ChannelLayout, TheHostsOutputsChooseTheLayoutAndItsCode)
{
    const struct
    {
        int32_t inputs, outputs, layout, surround;
        float code;
    } rows[] = {
        {2, 2, 0, 0, 3},  {2, 2, 1, 0, 3}, {2, 2, 6, 0, 7}, {2, 2, 8, 1, 9}, {2, 1, 3, 0, 7},
        {0, 6, 0, 0, 0},  {1, 6, 0, 0, 1}, {0, 6, 0, 1, 1}, {0, 6, 0, 2, 2}, {6, 6, 1, 0, 8},
        {6, 6, 2, 0, 3},  {6, 6, 3, 0, 4}, {6, 6, 4, 0, 5}, {8, 8, 5, 0, 6}, {6, 6, 6, 0, 7},
        {6, 6, 7, 0, 9},  {6, 6, 8, 2, 9}, {0, 0, 0, 0, 0}, {4, 0, 4, 0, 5}, {6, 6, 42, 0, 8},
        {6, 6, -1, 0, 8},
    };
    for (const auto& row : rows)
    {
        AM_ChannelLayout layout;
        layout.build(contextWith(row.inputs, row.outputs), row.layout, row.surround);
        EXPECT_EQ(layout.code, row.code) << row.inputs << " in " << row.outputs << " out L"
                                         << row.layout << " O" << row.surround;
        EXPECT_EQ(layout.hostInputs, row.inputs);
        EXPECT_EQ(layout.hostOutputs, row.outputs);
    }
}

TEST(ChannelLayout, StereoOneAndTwoTakesTheOtherChannelsOutOfThePatch)
{
    AM_ChannelLayout layout;
    layout.build(contextWith(2, 2), AM_ChannelLayout::kAutoSurround, 0);
    EXPECT_EQ(positions(layout, 2), (std::vector<float>{-1, 1}));
    EXPECT_EQ(ints(layout.inputMap, 3), (std::vector<int32_t>{0, 1, -1}));
    EXPECT_EQ(ints(layout.outputMap, 3), (std::vector<int32_t>{0, 1, -1}));
    for (int32_t c = 0; c < kHostChannels; ++c)
        EXPECT_EQ(layout.dry[c], c >= 2 ? 1 : 0) << c;
}

TEST(ChannelLayout, OneOutputIsMonoWhateverTheLayout)
{
    AM_ChannelLayout layout;
    layout.build(contextWith(3, 1), AM_ChannelLayout::kStereo34, 0);
    EXPECT_EQ(ints(layout.inputMap, 4), (std::vector<int32_t>{0, 0, 0, -1}));
    EXPECT_EQ(ints(layout.outputMap, 2), (std::vector<int32_t>{0, -1}));
    EXPECT_EQ(positions(layout, 16), std::vector<float>(16, 0.0f));
    EXPECT_TRUE(layout.mono);

    // A mono bus handed as the first buffer twice is one output, not a pair.
    AM_ProcessContext twice = contextWith(0, 1);
    twice.hostOutputs[1] = twice.hostOutputs[0];
    layout.build(twice, AM_ChannelLayout::kStereo12, 0);
    EXPECT_EQ(layout.hostOutputs, 1);
    EXPECT_EQ(layout.code, 7.0f);
    EXPECT_TRUE(layout.mono);
    layout.build(contextWith(0, 2), AM_ChannelLayout::kStereo12, 0);
    EXPECT_FALSE(layout.mono);
}

TEST(ChannelLayout, FullSurroundPairsStartAfterTheCentreAndLfe)
{
    AM_ChannelLayout even;
    even.build(contextWith(0, 6), AM_ChannelLayout::kAutoSurround, 0);
    EXPECT_EQ(positions(even, 16),
              (std::vector<float>{-1, 1, 0, 0, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7}));
    EXPECT_EQ(ints(even.outputMap, 7), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, -1}));
    // An odd number of inputs has no LFE: the pairs start on channel 3;
    // channel 15 keeps the position of the block before.
    AM_ChannelLayout odd = even;
    odd.build(contextWith(5, 6), AM_ChannelLayout::kAutoSurround, 0);
    EXPECT_EQ(positions(odd, 16),
              (std::vector<float>{-1, 1, 0, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7, 7}));
    EXPECT_EQ(odd.code, 1.0f);
}

TEST(ChannelLayout, SurroundOptionsTakeTheLfeOrTheCentreAndLfeOut)
{
    AM_ChannelLayout noLfe;
    noLfe.build(contextWith(6, 6), AM_ChannelLayout::kAutoSurround, 1);
    EXPECT_EQ(noLfe.dry[3], 1);
    EXPECT_EQ(noLfe.inputMap[3], 2);
    EXPECT_EQ(noLfe.outputMap[3], -1);

    // Six outputs, no inputs, "dry c + lfe": host outputs 2 and 3 are not
    // fed and are dry, outputs 4 and up take work channels 2 and up.
    AM_ChannelLayout dryCentre;
    dryCentre.build(contextWith(0, 6), AM_ChannelLayout::kAutoSurround, 2);
    EXPECT_EQ(positions(dryCentre, 8),
              (std::vector<float>{-0.5, 0.5, -1.5, 1.5, -2.5, 2.5, -3.5, 3.5}));
    EXPECT_EQ(ints(dryCentre.outputMap, 6), (std::vector<int32_t>{0, 1, -1, -1, 2, 3}));
    EXPECT_EQ(ints(dryCentre.inputMap, 4), (std::vector<int32_t>{-1, -1, 4, 5}));
    EXPECT_EQ(ints(dryCentre.dry, 5), (std::vector<int32_t>{0, 0, 1, 1, 0}));
    EXPECT_EQ(dryCentre.code, 2.0f);
    // With an odd number of inputs only the centre stays out.
    AM_ChannelLayout odd;
    odd.build(contextWith(5, 6), AM_ChannelLayout::kAutoSurround, 2);
    EXPECT_EQ(ints(odd.outputMap, 6), (std::vector<int32_t>{0, 1, -1, 2, 3, 4}));
    EXPECT_EQ(positions(odd, 5), (std::vector<float>{-0.5, 0.5, 0, -1.5, 1.5}));
}

TEST(ChannelLayout, AStereoPairOfTheHostFeedsThePatch)
{
    // "stereo 5+6": host channels 4 and 5 in and out; a missing right
    // channel takes the left one.
    AM_ChannelLayout layout;
    AM_ProcessContext context = contextWith(5, 6);
    layout.build(context, AM_ChannelLayout::kStereo56, 0);
    EXPECT_EQ(ints(layout.inputMap, 3), (std::vector<int32_t>{4, 4, -1}));
    EXPECT_EQ(ints(layout.outputMap, 6), (std::vector<int32_t>{-1, -1, -1, -1, 0, 1}));
    EXPECT_EQ(ints(layout.dry, 6), (std::vector<int32_t>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(layout.dry[15], 1);
    // A pair the host does not have feeds nothing.
    layout.build(contextWith(2, 3), AM_ChannelLayout::kStereo78, 0);
    EXPECT_EQ(ints(layout.inputMap, 2), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(ints(layout.outputMap, 8), std::vector<int32_t>(8, -1));
}

TEST(ChannelLayout, StereoSurroundSpreadsTheStereoInputOverTheOutputs)
{
    AM_ChannelLayout layout;
    layout.build(contextWith(2, 6), AM_ChannelLayout::kStereoSurround, 2);
    EXPECT_EQ(ints(layout.inputMap, 7), (std::vector<int32_t>{0, 1, 0, 1, 0, 1, -1}));
    EXPECT_EQ(ints(layout.outputMap, 6), (std::vector<int32_t>{0, 1, -1, -1, 4, 5}));
    EXPECT_EQ(ints(layout.dry, 5), (std::vector<int32_t>{0, 0, 1, 1, 0}));
    EXPECT_EQ(positions(layout, 6), (std::vector<float>{-1, 1, 0, 0, -2, 2}));
    // From a mono input: every further output takes input 0.
    layout.build(contextWith(2, 6), AM_ChannelLayout::kStereoSurroundMonoIn, 0);
    EXPECT_EQ(ints(layout.inputMap, 6), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ints(layout.dry, 4), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(ChannelLayout, MultichannelMapsEveryChannelToItself)
{
    AM_ChannelLayout layout;
    layout.build(contextWith(3, 16), AM_ChannelLayout::kMultichannel, 0);
    for (int32_t c = 0; c < kHostChannels; ++c)
    {
        EXPECT_EQ(layout.positions[c], static_cast<float>(c));
        EXPECT_EQ(layout.inputMap[c], c < 3 ? c : -1);
        EXPECT_EQ(layout.outputMap[c], c);
        EXPECT_EQ(layout.dry[c], 0);
    }
}

} // namespace
