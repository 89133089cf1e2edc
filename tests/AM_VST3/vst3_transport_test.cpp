// The VST3 processor with the real product following the host's transport:
// exports of one region sound the same however the host came to them.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using namespace vst3test;

// The host plays a chord from the song's start, at 120 bpm in 4/4, and
// releases it; or stands, or plays on past the exported blocks.
struct Exporter
{
    static constexpr int32 kFrames = 256;
    static constexpr double kRate = 48000.0;
    static constexpr int kExportBlocks = 100; // past the first echoes
    static constexpr int kReleaseBlock = 60;

    Exporter()
    {
        instance.setup(kRate, kFrames, kOffline);
        // Without the feedback every echo of an earlier export has died
        // away before the next one.
        AM_AudioMan& engine = *instance.object->getAudioMan();
        engine.setParameterValue(engine.findParameterID("Delay1", "FeedB"), 0.0f, false);
        host.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                     ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
        host.sampleRate = kRate;
        host.tempo = 120.0;
        host.timeSigNumerator = 4;
        host.timeSigDenominator = 4;
    }
    // One block at the host's position; a playing host moves on after it.
    void run(std::vector<float>* played)
    {
        host.barPositionMusic = std::floor(host.projectTimeMusic / 4.0) * 4.0;
        ASSERT_EQ(instance.process(kFrames, &buffers.bus, 1, &host), kResultOk);
        instance.events.events.clear();
        for (int32 i = 0; played && i < kFrames; ++i)
        {
            played->push_back(buffers.left[static_cast<size_t>(i)]);
            played->push_back(buffers.right[static_cast<size_t>(i)]);
        }
        if ((host.state & ProcessContext::kPlaying) != 0)
            host.projectTimeMusic += kFrames / kRate * 2.0;
    }
    void stand(int blocks)
    {
        host.state &= ~uint32(ProcessContext::kPlaying);
        host.projectTimeMusic = 0.0;
        for (int block = 0; block < blocks; ++block)
            run(nullptr);
    }
    void playOn(int blocks)
    {
        host.state |= ProcessContext::kPlaying;
        for (int block = 0; block < blocks; ++block)
            run(nullptr);
    }
    // The interleaved output of the exported blocks.
    std::vector<float> exportFromStart()
    {
        host.state |= ProcessContext::kPlaying;
        host.projectTimeMusic = 0.0;
        std::vector<float> played;
        for (int block = 0; block < kExportBlocks; ++block)
        {
            for (const int16 key : {48, 55, 64})
            {
                if (block == 0)
                    instance.events.noteOn(0, key, 0.8f);
                if (block == kReleaseBlock)
                    instance.events.noteOff(0, key);
            }
            run(&played);
        }
        return played;
    }

    Instance instance{"vst3-testhost", true, false};
    ProcessContext host{};
    Buffers buffers;
};

// The frame at which two exports part (their length: none).
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit equality is what is compared
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i / 2;
    return a.size() / 2;
}

// A host that exports one region right after another sets the processing
// up again between them and plays on in the first block after it as it did
// in the last one before: that block starts the second export, which
// sounds as the first, and as one that followed a standing transport.
TEST(Vst3Transport, AnExportRightAfterASetUpSoundsAsTheFirstThoughTheHostNeverStood)
{
    Exporter one;
    one.stand(3);
    const std::vector<float> first = one.exportFromStart();
    double peak = 0.0;
    for (const float v : first)
        peak = std::max(peak, std::fabs(static_cast<double>(v)));
    EXPECT_GT(peak, 0.01);

    one.playOn(600);
    ProcessSetup setup{kOffline, kSample32, Exporter::kFrames, Exporter::kRate};
    ASSERT_EQ(one.instance.processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(firstDifference(first, one.exportFromStart()), first.size() / 2);

    one.playOn(600);
    one.stand(3);
    EXPECT_EQ(firstDifference(first, one.exportFromStart()), first.size() / 2);
}

} // namespace
