// The VST3 processor with the real product following the host's transport:
// the context's fields from the host's, the engine's reset at a start, and
// exports of one region that sound the same however the host came to them.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "modules/Quintar_OscSourceList.h"
#include "support/FactoryBank.h"
#include "support/LogCapture.h"
#include "support/SampleCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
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
    // One block of an export, interleaved into played: the first starts
    // the host at the song's start.
    void exportBlock(int block, std::vector<float>& played)
    {
        if (block == 0)
        {
            host.state |= ProcessContext::kPlaying;
            host.projectTimeMusic = 0.0;
        }
        for (const int16 key : {48, 55, 64})
        {
            if (block == 0)
                instance.events.noteOn(0, key, 0.8f);
            if (block == kReleaseBlock)
                instance.events.noteOff(0, key);
        }
        run(&played);
    }
    // The interleaved output of the exported blocks.
    std::vector<float> exportFromStart()
    {
        std::vector<float> played;
        for (int block = 0; block < kExportBlocks; ++block)
            exportBlock(block, played);
        return played;
    }

    Instance instance{"vst3-testhost", true, false};
    ProcessContext host{};
    Buffers buffers;
};

// The frame at which two stereo exports part (the shorter one's length:
// none).
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    return qxr_test::firstPartingSample(a, b) / 2;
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

// Two instances of one session export together, the host calling one and
// then the other for every block, with white noise on the output and the
// oscillators starting at random phases: each draws from its own
// generators, so each exports what it exports alone.
TEST(Vst3Transport, TwoInstancesExportingTogetherEachSoundAsAlone)
{
    const auto noisy = [](Exporter& exporter)
    {
        AM_AudioMan& engine = *exporter.instance.object->getAudioMan();
        engine.setParameterValue(engine.findParameterID("PhsIV", "OutSrc2"),
                                 static_cast<float>(Quintar_OscSourceList::kWhite), false);
        engine.setParameterValue(engine.findParameterID("Osc1", "Reset"), 0.0f, false);
    };
    Exporter alone;
    noisy(alone);
    alone.stand(3);
    const std::vector<float> first = alone.exportFromStart();

    Exporter a;
    Exporter b;
    noisy(a);
    noisy(b);
    a.stand(3);
    b.stand(3);
    std::vector<float> playedA;
    std::vector<float> playedB;
    for (int block = 0; block < Exporter::kExportBlocks; ++block)
    {
        a.exportBlock(block, playedA);
        b.exportBlock(block, playedB);
    }
    EXPECT_EQ(firstDifference(first, playedA), first.size() / 2);
    EXPECT_EQ(firstDifference(first, playedB), first.size() / 2);
}

// A realtime host at 48 kHz with 512-sample blocks, its transport standing
// until the test starts it, recording the left output.
struct LivePlayer
{
    static constexpr int32 kFrames = 512;
    static constexpr double kRate = 48000.0;

    LivePlayer()
    {
        instance.setup(kRate, kFrames, kRealtime);
        host.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                     ProcessContext::kProjectTimeMusicValid;
        host.sampleRate = kRate;
        host.tempo = 120.0;
        host.timeSigNumerator = 4;
        host.timeSigDenominator = 4;
    }
    AM_AudioMan& engine() { return *instance.object->getAudioMan(); }
    void set(const char* module, const char* parameter, float value)
    {
        engine().setParameterValue(engine().findParameterID(module, parameter), value, false);
    }
    void run(int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            ASSERT_EQ(instance.process(kFrames, &buffers.bus, 1, &host), kResultOk);
            instance.events.events.clear();
            played.insert(played.end(), buffers.left.begin(), buffers.left.begin() + kFrames);
            if ((host.state & ProcessContext::kPlaying) != 0)
                host.projectTimeMusic += kFrames / kRate * 2.0;
        }
    }
    void startTransport() { host.state |= ProcessContext::kPlaying; }
    // The largest step between neighbouring samples, and the largest value,
    // of played[from, to).
    float largestStep(size_t from, size_t to) const
    {
        float step = 0.0f;
        for (size_t i = std::max<size_t>(from, 1); i < to && i < played.size(); ++i)
            step = std::max(step, std::fabs(played[i] - played[i - 1]));
        return step;
    }
    float peak(size_t from) const
    {
        float p = 0.0f;
        for (size_t i = from; i < played.size(); ++i)
            p = std::max(p, std::fabs(played[i]));
        return p;
    }

    Instance instance{"vst3-testhost", true, false};
    ProcessContext host{};
    Buffers buffers;
    std::vector<float> played;
};

} // namespace

using namespace vst3test;

TEST(Vst3Process, WithoutAContextTheEngineRunsAt120In44NotPlaying)
{
    Instance instance;
    instance.setup();
    AM_ProcessContext* context = instance.object->getAudioMan()->getProcessContext();
    ASSERT_EQ(instance.process(64), kResultOk);
    EXPECT_EQ(context->tempo, 120.0);
    EXPECT_EQ(context->quartersPerBar, 4.0f);
    EXPECT_EQ(context->hostPlaying, 0u);

    ProcessContext host{};
    host.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    host.tempo = 0.0;
    host.timeSigNumerator = 3;
    host.timeSigDenominator = 8;
    ASSERT_EQ(instance.process(64, nullptr, 1, &host), kResultOk);
    EXPECT_EQ(context->tempo, 120.0);
    EXPECT_FLOAT_EQ(context->quartersPerBar, 1.5f);
    host.tempo = 90.0;
    host.timeSigDenominator = 0;
    ASSERT_EQ(instance.process(64, nullptr, 1, &host), kResultOk);
    EXPECT_EQ(context->tempo, 90.0);
    EXPECT_EQ(context->quartersPerBar, 4.0f);
}

TEST(Vst3Process, EveryTransportFieldCountsOnlyWithItsValidBit)
{
    struct Row
    {
        uint32 valid;
        double tempo;
        float quartersPerBar;
        double position;
        double barStart;
    };
    const Row rows[] = {
        {0, 120.0, 4.0f, 0.0, 0.0},
        {ProcessContext::kTempoValid, 90.0, 4.0f, 0.0, 0.0},
        {ProcessContext::kTimeSigValid, 120.0, 1.5f, 0.0, 0.0},
        {ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid, 120.0, 4.0f,
         9.0, 8.0},
        {ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
             ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid,
         90.0, 1.5f, 9.0, 8.0},
    };
    for (const Row& row : rows)
    {
        Instance instance;
        instance.setup();
        ProcessContext host{};
        host.state = ProcessContext::kPlaying | row.valid;
        host.tempo = 90.0;
        host.timeSigNumerator = 3;
        host.timeSigDenominator = 8;
        host.projectTimeMusic = 9.0;
        host.barPositionMusic = 8.0;
        ASSERT_EQ(instance.process(64, nullptr, 1, &host), kResultOk);
        const AM_ProcessContext* context = instance.object->getAudioMan()->getProcessContext();
        EXPECT_EQ(context->tempo, row.tempo) << row.valid;
        EXPECT_FLOAT_EQ(context->quartersPerBar, row.quartersPerBar) << row.valid;
        EXPECT_EQ(context->lastHostQuarter, row.position) << row.valid;
        EXPECT_EQ(context->barStartQuarter, row.barStart) << row.valid;
        EXPECT_EQ(context->hostPlaying, 1u) << row.valid;
    }
}

TEST(Vst3Process, TransportStartResetsTheEngineOnceAndRaisesTheTransportChange)
{
    Instance instance;
    instance.setup();
    ProcessContext host{};
    host.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    host.tempo = 128.0;
    host.timeSigNumerator = 4;
    host.timeSigDenominator = 4;
    // Blocks without a host context or with the transport standing change
    // nothing.
    ASSERT_EQ(instance.process(64), kResultOk);
    ASSERT_EQ(instance.process(64, nullptr, 1, &host), kResultOk);
    EXPECT_FALSE(instance.object->getAudioMan()->isTransportChanged());
    qxr_test::LogCapture log;
    host.state |= ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid;
    for (int i = 0; i < 3; ++i)
    {
        host.projectTimeMusic = i * 0.1;
        ASSERT_EQ(instance.process(64, nullptr, 1, &host), kResultOk);
    }
    size_t resets = 0;
    for (const std::string& piece : log.pieces())
        resets += piece.find("AM_AudioMan::reset()") != std::string::npos ? 1 : 0;
    EXPECT_EQ(resets, 1u);
    EXPECT_EQ(instance.object->getAudioMan()->getProcessContext()->hostPlaying, 1u);
    EXPECT_TRUE(instance.object->getAudioMan()->isTransportChanged());
}

// The transport lines the engine logs, with whether the thread that wrote
// them out was rendering.
struct PrintedLines
{
    static void record(const char* text)
    {
        if (std::string_view(text).rfind("HostPlaying", 0) != 0)
            return;
        std::lock_guard<AM_STD::Mutex> guard(lock);
        lines.emplace_back(text, AM_STD::onAudioThread());
    }
    static AM_STD::Mutex lock;
    static std::vector<std::pair<std::string, bool>> lines;
};
AM_STD::Mutex PrintedLines::lock;
std::vector<std::pair<std::string, bool>> PrintedLines::lines;

TEST(Vst3Process, TheTransportStartLineIsWrittenByTheLogWriterNotTheAudioThread)
{
    Instance instance;
    instance.setup();
    PrintedLines::lines.clear();
    AM_STD::setDebugOutput(&PrintedLines::record);
    ProcessContext host{};
    host.state = ProcessContext::kPlaying;
    ASSERT_EQ(instance.process(64, nullptr, 1, &host), kResultOk);
    AM_STD::drainLogQueue();
    AM_STD::setDebugOutput(nullptr);
    ASSERT_EQ(PrintedLines::lines.size(), 1u);
    EXPECT_EQ(PrintedLines::lines[0].first.rfind("HostPlaying changed: inQuarter: 0.000000, ", 0),
              0u)
        << PrintedLines::lines[0].first;
    EXPECT_FALSE(PrintedLines::lines[0].second);
}

// A musician holds a sub bass note and presses play: the engine's restart at
// the host's start clears the delay's echoes, but the dry note runs on
// through the delay's resampling as before, with no step larger than the
// note's own.
TEST(Vst3Transport, APlayStartUnderAHeldNoteStepsNoMoreThanTheNote)
{
    LivePlayer player;
    ASSERT_TRUE(player.engine().loadPreset(
        qxr_test::factoryProgramsFolder(qxr_test::factoryDataFolder()) / "Round Sub.qxp"));
    player.run(8);
    player.instance.events.noteOn(0, 36, 0.8f);
    player.run(40);
    const size_t start = player.played.size();
    const float own = player.largestStep(start - 8 * LivePlayer::kFrames, start);
    ASSERT_GT(own, 0.0005f) << "the note should sound";
    player.startTransport();
    player.run(4);
    EXPECT_LE(player.largestStep(start - 64, start + 256), 1.25f * own);
}

// The echoes still start again from silence at a play start: of a note's
// echoes that ring on (only the wet signal, strong feedback) only the
// resampling's own short decay follows it, below -60 dB of them within
// 256 samples and silence before 8192, while the line stays clear.
TEST(Vst3Transport, APlayStartSilencesTheRingingEchoes)
{
    LivePlayer player;
    player.set("Delay1", "Dry", 0.0f);
    player.set("Delay1", "FeedB", 80.0f);
    player.set("Delay1", "CVol", 80.0f);
    player.set("Delay1", "Wow", 0.0f);
    player.run(16);
    player.instance.events.noteOn(0, 60, 1.0f);
    player.run(48);
    player.instance.events.noteOff(0, 60);
    player.run(96);
    const float ringing = player.peak(player.played.size() - 4096);
    ASSERT_GT(ringing, 0.005f) << "the echoes should ring";
    const size_t start = player.played.size();
    player.startTransport();
    player.run(48);
    EXPECT_LT(player.peak(start + 256), 1e-3f * ringing);
    EXPECT_EQ(player.peak(start + 8192), 0.0f);
}
