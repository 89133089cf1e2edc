// The AAX procedures with the real product following the host's transport:
// bounces of one region sound the same however the host came to them.
#include "AaxRig.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using aax_test::plug;

// The host plays a chord from the session's start, at 120 bpm in 4/4, and
// releases it; or stands, or plays on past the bounced blocks.
struct Bouncer
{
    static constexpr int32_t kFrames = 256;
    static constexpr int kBounceBlocks = 100; // past the first echoes
    static constexpr int kReleaseBlock = 60;
    static constexpr int64_t kTicksPerBlock = 960LL * 2 * kFrames / 48000; // 120 bpm

    Bouncer()
    {
        AM_VST_UiTick::setOwnThreadEnabled(false);
        AM_AAX_Parameters::setAudioManFactory(nullptr);
        EXPECT_EQ(parameters.Initialize(plug(&controller)), AAX_SUCCESS);
        reset();
        // Without the feedback every echo of an earlier bounce has died
        // away before the next one.
        AM_AudioMan& engine = *parameters.getAudioMan();
        engine.setParameterValue(engine.findParameterID("Delay1", "FeedB"), 0.0f, false);
    }
    ~Bouncer() { parameters.Uninitialize(); }

    // The host resets the instance's private data, as before a bounce.
    void reset()
    {
        EXPECT_EQ(parameters.ResetFieldData(AM_AAX_AlgorithmContext::kPrivateData,
                                            driven.privateDataBlock(), AM_AAX::kPrivateDataBytes),
                  AAX_SUCCESS);
    }
    // One block at the host's position; a playing host moves on after it.
    void run(std::vector<float>* played)
    {
        aax_host::SettableTransport& host = driven.transport;
        host.beat = static_cast<int32_t>(host.ticks / 960 % 4) + 1;
        host.ticksInBeat = host.ticks % 960;
        driven.process(&AM_AAX::processStereo, kFrames);
        for (int32_t i = 0; played && i < kFrames; ++i)
            for (const auto& channel : driven.outputs)
                played->push_back(channel[static_cast<size_t>(i)]);
        if (host.playing)
            host.ticks += kTicksPerBlock;
    }
    void stand(int blocks)
    {
        driven.transport.playing = false;
        driven.transport.ticks = 0;
        for (int block = 0; block < blocks; ++block)
            run(nullptr);
    }
    void playOn(int blocks)
    {
        driven.transport.playing = true;
        for (int block = 0; block < blocks; ++block)
            run(nullptr);
    }
    // The interleaved output of the bounced blocks.
    std::vector<float> bounceFromStart()
    {
        driven.transport.playing = true;
        driven.transport.ticks = 0;
        std::vector<float> played;
        for (int block = 0; block < kBounceBlocks; ++block)
        {
            for (const uint8_t key : {48, 55, 64})
            {
                if (block == 0)
                    driven.midiIn.addMessage(0, 0x90, key, 100);
                if (block == kReleaseBlock)
                    driven.midiIn.addMessage(0, 0x80, key, 0);
            }
            run(&played);
        }
        return played;
    }

    aax_host::RecordingController controller;
    AM_AAX_Parameters parameters{0};
    aax_host::DrivenInstance driven{2, kFrames};
};

// The frame at which two bounces part (their length: none).
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i / 2;
    return a.size() / 2;
}

// A host that bounces one region right after another resets the private
// data between them and plays on in the first block after the reset as it
// did in the last one before: that block starts the second bounce, which
// sounds as the first, and as one that followed a standing transport.
TEST(AaxTransport, ABounceRightAfterAResetSoundsAsTheFirstThoughTheHostNeverStood)
{
    Bouncer one;
    one.stand(3);
    const std::vector<float> first = one.bounceFromStart();
    double peak = 0.0;
    for (const float v : first)
        peak = std::max(peak, std::fabs(static_cast<double>(v)));
    EXPECT_GT(peak, 0.01);

    one.playOn(600);
    one.reset();
    EXPECT_EQ(firstDifference(first, one.bounceFromStart()), first.size() / 2);

    one.playOn(600);
    one.stand(3);
    EXPECT_EQ(firstDifference(first, one.bounceFromStart()), first.size() / 2);
}

} // namespace
