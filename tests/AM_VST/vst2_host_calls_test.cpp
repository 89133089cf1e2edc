// The calls fewer VST2 hosts make, answered through the binary interface by
// the real product: negotiated speaker arrangements with fewer outputs than
// the record has, and arrangements handed back as they were given.
#include "ProductPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

// A heap arrangement of channels speakers, sized exactly.
std::vector<uint8_t> arrangement(VstInt32 channels, VstInt32 type)
{
    std::vector<uint8_t> memory(8 + sizeof(VstSpeakerProperties) *
                                        static_cast<size_t>(channels > 0 ? channels : 0));
    auto* a = reinterpret_cast<VstSpeakerArrangement*>(memory.data());
    a->type = type;
    a->numChannels = channels;
    return memory;
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float v : samples)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// The host still hands the record's two output buffers after it negotiated
// a mono or an empty output: a buffer the engine has no channel for is
// silent, not whatever the host's buffer held (it kept the previous
// track's samples); a mono output carries the note.
TEST(Vst2HostCalls, OutputsBeyondANegotiatedArrangementAreSilent)
{
    struct Row
    {
        VstInt32 channels;
        VstInt32 type;
        bool leftSounds;
    };
    const Row rows[] = {
        {1, kSpeakerArrMono, true},
        {0, kSpeakerArrEmpty, false},
    };
    constexpr float kHeld = 0.5f;
    constexpr VstInt32 kFrames = 512;
    for (const Row& row : rows)
    {
        ProductPlugin plugin;
        plugin.start(48000.0f, kFrames);
        std::vector<uint8_t> input = arrangement(0, kSpeakerArrEmpty);
        std::vector<uint8_t> output = arrangement(row.channels, row.type);
        ASSERT_EQ(plugin.dispatch(effSetSpeakerArrangement, 0,
                                  reinterpret_cast<VstIntPtr>(input.data()), output.data()),
                  1);
        ASSERT_EQ(plugin.effect->numOutputs, 2);
        std::vector<float> left(kFrames);
        std::vector<float> right(kFrames);
        float* outputs[] = {left.data(), right.data()};
        plugin.sendMidi(0x90, 60, 100);
        float leftPeak = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            std::fill(left.begin(), left.end(), kHeld);
            std::fill(right.begin(), right.end(), kHeld);
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
            EXPECT_EQ(peakOf(right), 0.0f) << row.channels << " channels, block " << block;
            leftPeak = std::max(leftPeak, peakOf(left));
            if (!row.leftSounds)
            {
                EXPECT_EQ(peakOf(left), 0.0f) << row.channels << " channels, block " << block;
            }
        }
        if (row.leftSounds)
        {
            EXPECT_GT(leftPeak, 0.01f);
            EXPECT_NE(leftPeak, kHeld);
        }
    }
}

// Some hosts read the arrangements and hand the same records back to
// confirm them; they were freed before they were copied from, and the
// copy read freed memory.
TEST(Vst2HostCalls, ArrangementsHandedBackAsGivenAreKept)
{
    ProductPlugin plugin;
    plugin.start(48000.0f, 64);
    std::vector<uint8_t> input = arrangement(0, kSpeakerArrEmpty);
    std::vector<uint8_t> output = arrangement(2, kSpeakerArrStereo);
    ASSERT_EQ(plugin.dispatch(effSetSpeakerArrangement, 0,
                              reinterpret_cast<VstIntPtr>(input.data()), output.data()),
              1);
    VstSpeakerArrangement* givenIn = nullptr;
    VstSpeakerArrangement* givenOut = nullptr;
    ASSERT_EQ(plugin.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&givenIn),
                              &givenOut),
              1);
    ASSERT_NE(givenIn, nullptr);
    ASSERT_NE(givenOut, nullptr);
    EXPECT_EQ(plugin.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(givenIn),
                              givenOut),
              1);
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    plugin.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->numChannels, 0);
    EXPECT_EQ(out->numChannels, 2);
    EXPECT_EQ(out->type, kSpeakerArrStereo);
}

} // namespace
