// Two instances of the product in one process, each rendering notes on a
// thread of its own, as a host renders two tracks at once: they share only
// what the process keeps once (tables, generators, the filter's last
// values), and every sample of each stays finite and audible.
#include "ReferenceRenders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using qxr_test::reference::ProductPlayer;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 64;
constexpr int kBlocks = 600;

// Plays a chord through the filter (so that every voice call writes the
// filter's shared values) and returns its peak; -1 when a sample is not
// finite.
float playThroughTheFilter(ProductPlayer& player, std::atomic<int>& ready)
{
    const int32_t output = player.id("PhsIV", "OutSrc1");
    const int32_t input = player.id("Filt1", "FMSrc");
    // The filter takes oscillator 1 (source 8) and the voice plays the
    // filter's low-pass (source 12).
    player.manager->setParameterValue(input, 8.0f, false);
    player.manager->setParameterValue(output, 12.0f, false);
    ++ready;
    while (ready.load() < 2)
        std::this_thread::yield();
    float peak = 0.0f;
    for (int block = 0; block < kBlocks; ++block)
    {
        if (block % 100 == 0)
            for (const uint8_t key : {48, 55, 64})
            {
                const uint8_t on[3] = {0x90, key, 100};
                player.manager->receiveMidiBytes(on, 0);
            }
        player.context->numSamples = kBlock;
        player.manager->render();
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            if (!std::isfinite(player.left[i]))
                return -1.0f;
            peak = std::max(peak, std::fabs(player.left[i]));
        }
    }
    return peak;
}

TEST(InstancesRenderTogether, TwoInstancesPlayAtOnceOnTheirOwnThreads)
{
    ProductPlayer first(kRate);
    ProductPlayer second(kRate);
    ASSERT_NE(first.context, nullptr);
    ASSERT_NE(second.context, nullptr);
    std::atomic<int> ready{0};
    float peaks[2] = {};
    std::thread other([&]() { peaks[1] = playThroughTheFilter(second, ready); });
    peaks[0] = playThroughTheFilter(first, ready);
    other.join();
    for (const float peak : peaks)
    {
        EXPECT_GT(peak, 0.01f);
        EXPECT_LT(peak, 1.0f);
    }
}

} // namespace
