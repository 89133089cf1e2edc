// One host transport handed to the VST2 face (as the time record it answers
// with) and to the VST3 face (as the block's ProcessContext), both in this
// process: the engine follows both alike, block for block, and the product
// sounds the same, sample for sample.
#include "Vst3TestFixture.h"

#include "AM_VST/ProductPlugin.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "support/FactoryBank.h"
#include "support/SampleCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using namespace vst3test;

constexpr int32 kFrames = 256;
constexpr double kRate = 48000.0;
constexpr int kNoteBlock = 2;

// The host's transport in one block: what a VST2 host puts in its time
// record and a VST3 host in its process context, each field with its
// valid mark.
struct HostBlock
{
    bool playing = true;
    double quarter = 0.0;
    double sample = 0.0;
    double tempo = 120.0;
    double barStart = 0.0;
    int32 numerator = 4;
    int32 denominator = 4;
    bool tempoValid = true;
    bool quarterValid = true;
    bool barValid = true;
    bool signatureValid = true;
};

// What the engine took from the host after a block.
struct Followed
{
    double quarter;
    double lastHostQuarter;
    double tempo;
    double barStart;
    float quartersPerBar;
    uint32_t playing;
};

struct Take
{
    std::vector<Followed> followed;
    std::vector<float> left;
};

Followed followedOf(const AM_ProcessContext& c)
{
    return {c.currentQuarter,  c.lastHostQuarter, c.tempo,
            c.barStartQuarter, c.quartersPerBar,  c.hostPlaying};
}

// The product as a producer set it up: "Echo Pluck" (the tempo delay's
// echoes ringing), its sequencer synced to the song position.
void setUp(AM_AudioMan& engine)
{
    EXPECT_TRUE(engine.loadPreset(qxr_test::factoryProgramsFolder(qxr_test::factoryDataFolder()) /
                                  "Echo Pluck.qxp"));
    engine.setParameterValue(engine.findParameterID("Seq1", "gate"), 1.0f, false);
}

Take throughVst2(const std::vector<HostBlock>& blocks)
{
    Take take;
    vst_test::ProductPlugin plugin;
    plugin.start(static_cast<float>(kRate), kFrames);
    plugin.host.recordCalls = false;
    plugin.host.giveTime = true;
    setUp(plugin.engine());
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    float* outputs[] = {left.data(), right.data()};
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const HostBlock& h = blocks[b];
        VstTimeInfo& time = plugin.host.time;
        time = {};
        time.sampleRate = kRate;
        time.samplePos = h.sample;
        time.ppqPos = h.quarter;
        time.tempo = h.tempo;
        time.barStartPos = h.barStart;
        time.timeSigNumerator = h.numerator;
        time.timeSigDenominator = h.denominator;
        time.flags = (h.playing ? kVstTransportPlaying : 0) | (h.tempoValid ? kVstTempoValid : 0) |
                     (h.quarterValid ? kVstPpqPosValid : 0) | (h.barValid ? kVstBarsValid : 0) |
                     (h.signatureValid ? kVstTimeSigValid : 0);
        if (b == kNoteBlock)
            plugin.sendMidi(0x90, 60, 100);
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
        take.followed.push_back(followedOf(*plugin.engine().getProcessContext()));
        take.left.insert(take.left.end(), left.begin(), left.end());
    }
    return take;
}

uint32 mark(bool valid, uint32 bit)
{
    return valid ? bit : 0u;
}

Take throughVst3(const std::vector<HostBlock>& blocks)
{
    Take take;
    Instance instance{"vst3-testhost", true, false};
    instance.setup(kRate, kFrames, kRealtime);
    AM_AudioMan& engine = *instance.object->getAudioMan();
    setUp(engine);
    Buffers buffers;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const HostBlock& h = blocks[b];
        ProcessContext host{};
        host.sampleRate = kRate;
        host.state = mark(h.playing, ProcessContext::kPlaying) |
                     mark(h.tempoValid, ProcessContext::kTempoValid) |
                     mark(h.quarterValid, ProcessContext::kProjectTimeMusicValid) |
                     mark(h.barValid, ProcessContext::kBarPositionValid) |
                     mark(h.signatureValid, ProcessContext::kTimeSigValid);
        host.projectTimeSamples = static_cast<int64>(h.sample);
        host.projectTimeMusic = h.quarter;
        host.tempo = h.tempo;
        host.barPositionMusic = h.barStart;
        host.timeSigNumerator = h.numerator;
        host.timeSigDenominator = h.denominator;
        instance.events.events.clear();
        if (b == kNoteBlock)
            instance.events.noteOn(0, 60, 100 / 127.0f);
        EXPECT_EQ(instance.process(kFrames, &buffers.bus, 1, &host), kResultOk);
        take.followed.push_back(followedOf(*engine.getProcessContext()));
        take.left.insert(take.left.end(), buffers.left.begin(), buffers.left.begin() + kFrames);
    }
    return take;
}

// A host playing from the quarter start for a number of blocks at the
// tempo of each block, jumping to the quarter jumpTo at the block jumpAt
// (none: -1), in the time signature given; change edits every block.
std::vector<HostBlock> playing(int count, double start, const std::function<double(int)>& tempoAt,
                               int32 numerator = 4, int32 denominator = 4, int jumpAt = -1,
                               double jumpTo = 0.0,
                               const std::function<void(HostBlock&)>& change = {})
{
    std::vector<HostBlock> blocks;
    double quarter = start;
    double sample = 0.0;
    const double perBar = numerator * 4.0 / denominator;
    for (int b = 0; b < count; ++b)
    {
        if (b == jumpAt)
            quarter = jumpTo;
        HostBlock h;
        h.quarter = quarter;
        h.sample = sample;
        h.tempo = tempoAt(b);
        h.barStart = std::floor(quarter / perBar) * perBar;
        h.numerator = numerator;
        h.denominator = denominator;
        if (change)
            change(h);
        blocks.push_back(h);
        quarter += kFrames / kRate * h.tempo / 60.0;
        sample = b + 1 == jumpAt ? jumpTo * 24000.0 : sample + kFrames;
    }
    return blocks;
}

double at120(int)
{
    return 120.0;
}

TEST(Vst3Vst2Transport, TheEngineFollowsOneTransportAlikeThroughBothFaces)
{
    struct Row
    {
        const char* transport;
        std::vector<HostBlock> blocks;
    };
    const Row rows[] = {
        {"120 to 140 to 60",
         playing(120, 0.0, [](int b) { return b < 40   ? 120.0
                                              : b < 80 ? 140.0
                                                       : 60.0; })},
        {"a tempo ramp", playing(120, 0.0, [](int b) { return 60.0 + b * 0.75; })},
        {"a start in the middle of a bar", playing(60, 2.5, at120)},
        {"a count-in", playing(60, -2.0, at120)},
        {"a loop back by a bar", playing(100, 8.0, at120, 4, 4, 50, 4.0)},
        {"7/8", playing(80, 1.75, at120, 7, 8)},
        {"3/4", playing(80, 0.0, at120, 3, 4)},
        {"a tempo of 0, the position standing", playing(60, 0.0, at120, 4, 4, -1, 0.0,
                                                        [](HostBlock& h)
                                                        {
                                                            h.tempo = 0.0;
                                                            h.quarter = 0.0;
                                                        })},
        {"a tempo of a million", playing(24, 0.0, [](int) { return 1e6; })},
        {"no tempo", playing(60, 0.0, at120, 4, 4, -1, 0.0,
                             [](HostBlock& h)
                             {
                                 h.tempo = 140.0;
                                 h.tempoValid = false;
                             })},
        {"no song position",
         playing(60, 3.0, at120, 4, 4, -1, 0.0, [](HostBlock& h) { h.quarterValid = false; })},
        {"no time signature or bar", playing(60, 3.0, at120, 7, 8, -1, 0.0,
                                             [](HostBlock& h)
                                             {
                                                 h.signatureValid = false;
                                                 h.barValid = false;
                                             })},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.transport);
        const Take vst2 = throughVst2(row.blocks);
        const Take vst3 = throughVst3(row.blocks);
        ASSERT_EQ(vst2.followed.size(), vst3.followed.size());
        for (size_t b = 0; b < vst2.followed.size(); ++b)
        {
            const Followed& two = vst2.followed[b];
            const Followed& three = vst3.followed[b];
            // The VST2 face moves the song position on from its last full
            // record between them, by a sum of its own.
            ASSERT_NEAR(two.quarter, three.quarter, 1e-9) << "block " << b;
            ASSERT_NEAR(two.lastHostQuarter, three.lastHostQuarter, 1e-9) << "block " << b;
            ASSERT_EQ(two.tempo, three.tempo) << "block " << b;
            ASSERT_EQ(two.quartersPerBar, three.quartersPerBar) << "block " << b;
            ASSERT_EQ(two.playing, three.playing) << "block " << b;
            // At a million quarters a minute a block ends 89 quarters on,
            // where that sum may land a bit past a bar's start that the
            // host's own sum has not reached yet.
            if (row.blocks[b].tempo < 1e3)
            {
                ASSERT_NEAR(two.barStart, three.barStart, 1e-9) << "block " << b;
            }
        }
        EXPECT_GT(qxr_test::peakOf(vst2.left), 1e-3f) << "the note sounds";
        for (const float v : vst2.left)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_EQ(qxr_test::firstPartingSample(vst2.left, vst3.left), vst2.left.size());
    }
}

} // namespace
