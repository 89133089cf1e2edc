// The VST2 plug-in object's block processing (render mode, control word,
// transport, buffer mapping) and MIDI event translation.
#include "VstRig.h"

#include "AudioModulesFrame/framework/AM_FastPaths.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace
{

using vst_test::FakeAudioMan;
using vst_test::PluginRig;

// Two channels of 64 samples and the pointer array a host would pass. The array points at the
// object's own members, so a copied Block would still write into the original, and no call may ask
// for more than 64 frames.
struct Block
{
    float left[64] = {};
    float right[64] = {};
    float* outputs[2] = {left, right};
};

// Calls through the function pointer in the effect record, as a host does, and passes no inputs at
// all.
void process(PluginRig& rig, Block& block, VstInt32 frames)
{
    AEffect* e = rig.plugin->getAeffect();
    e->processReplacing(e, nullptr, block.outputs, frames);
}

TEST(Vst2Process, EveryCallCountsAndShortBlocksRenderNothing)
{
    PluginRig rig;
    rig.make();
    Block block;
    // Counts of zero and below must return without rendering but still raise the block counter,
    // which is why it stands at 3 after a single render.
    process(rig, block, 0);
    process(rig, block, -5);
    EXPECT_EQ(rig.fake->renders, 0);
    process(rig, block, 16);
    EXPECT_EQ(rig.fake->renders, 1);
    EXPECT_EQ(rig.plugin->getBlockCounter(), 3u);
    EXPECT_EQ(rig.fake->rendered.back().numSamples, 16u);
    EXPECT_EQ(rig.fake->rendered.back().hostOutputs[0], block.left);
    EXPECT_EQ(rig.fake->rendered.back().hostOutputs[1], block.right);
    EXPECT_EQ(rig.fake->rendered.back().hostInputs[0], nullptr);
}

TEST(Vst2Process, TheProcessLevelSetsTheRenderModeAfterEveryResume)
{
    // Levels 1 to 3 give mode 0 and level 4, offline in the VST2 interface, gives mode 1. The
    // remaining levels, including the out-of-range 5 and -1, leave the mode at -1.
    const std::pair<VstIntPtr, int32_t> cases[] = {{0, -1}, {1, 0},  {2, 0},  {3, 0},
                                                   {4, 1},  {5, -1}, {-1, -1}};
    for (const auto& [level, mode] : cases)
    {
        PluginRig rig;
        rig.make();
        rig.host.processLevel = level;
        Block block;
        process(rig, block, 16);
        EXPECT_EQ(rig.fake->getRenderMode(), mode) << level;
    }
    PluginRig rig;
    rig.make();
    Block block;
    process(rig, block, 16);
    // The level is asked for in the first block and then kept: the second block adds no request,
    // and only switching the mains on again makes the next block ask once more.
    const size_t asked = rig.host.count(audioMasterGetCurrentProcessLevel);
    process(rig, block, 16);
    EXPECT_EQ(rig.host.count(audioMasterGetCurrentProcessLevel), asked);
    rig.dispatch(effMainsChanged, 0, 1);
    process(rig, block, 16);
    EXPECT_EQ(rig.host.count(audioMasterGetCurrentProcessLevel), asked + 1);
}

TEST(Vst2Process, DenormalsAreFlushedForTheBlockAndTheControlWordRestored)
{
    PluginRig rig;
    rig.make();
    const unsigned before = _mm_getcsr();
    // Both denormal bits are cleared first. Otherwise a thread that already had them set would
    // pass the check inside the render without the plug-in doing anything.
    _mm_setcsr(before & ~0x8040u);
    Block block;
    process(rig, block, 16);
    EXPECT_EQ(rig.fake->csrInRender & 0x8040u, 0x8040u);
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0u);
    // The control word belongs to the thread, so the value found at the start is put back for
    // whatever runs next.
    _mm_setcsr(before);
}

// One row of the table: the first five fields are what the host answers, the last three what the
// engine should see.
struct TransportCase
{
    bool giveTime;
    VstInt32 flags;
    VstInt32 numerator;
    VstInt32 denominator;
    double tempo;
    float quartersPerBar;
    double expectedTempo;
    uint32_t playing;
};

TEST(Vst2Process, TransportComesFromTheHostWithSafeDefaults)
{
    const VstInt32 valid = kVstTimeSigValid | kVstTempoValid | kVstPpqPosValid;
    // The bar length is numerator * 4 / denominator: 6/8 gives 3.0 and 7/8 gives 3.5. A zero in
    // either part falls back to 4.0, and a tempo of 0 or NaN falls back to 120. The row with only
    // the tempo bit carries 3/4 as well, but without its valid bit the signature is ignored and
    // 4.0 results. The first row has a host that gives no time record at all.
    const TransportCase cases[] = {
        {false, 0, 0, 0, 0.0, 4.0f, 120.0, 0},
        {true, valid | kVstTransportPlaying, 3, 4, 90.0, 3.0f, 90.0, 1},
        {true, valid, 6, 8, 140.0, 3.0f, 140.0, 0},
        {true, valid, 4, 0, 100.0, 4.0f, 100.0, 0},
        {true, valid, 0, 4, 100.0, 4.0f, 100.0, 0},
        {true, kVstTempoValid, 3, 4, 0.0, 4.0f, 120.0, 0},
        {true, valid, 7, 8, std::nan(""), 3.5f, 120.0, 0},
    };
    for (const TransportCase& c : cases)
    {
        PluginRig rig;
        rig.host.giveTime = c.giveTime;
        rig.host.time.flags = c.flags;
        rig.host.time.timeSigNumerator = c.numerator;
        rig.host.time.timeSigDenominator = c.denominator;
        rig.host.time.tempo = c.tempo;
        rig.host.time.ppqPos = 8.0;
        rig.host.time.barStartPos = 8.0;
        rig.make();
        Block block;
        process(rig, block, 32);
        const AM_ProcessContext& seen = rig.fake->rendered.back();
        EXPECT_FLOAT_EQ(seen.quartersPerBar, c.quartersPerBar)
            << c.numerator << "/" << c.denominator;
        EXPECT_TRUE(std::isfinite(seen.quartersPerBar));
        EXPECT_DOUBLE_EQ(seen.tempo, c.expectedTempo);
        EXPECT_EQ(seen.hostPlaying, c.playing);
    }
    PluginRig rig;
    rig.make();
    Block block;
    process(rig, block, 16);
    // Looks through all recorded calls for a time request carrying the complete filter, since the
    // request need not be the last call made.
    bool asked = false;
    for (const auto& call : rig.host.calls)
        asked = asked ||
                (call.opcode == audioMasterGetTime && call.value == AM_VST_base::kTimeInfoFilter);
    EXPECT_TRUE(asked);
}

// A field of the host's time record that its flags do not mark valid is
// one the host does not have: the engine takes the default for it, as it
// does through the VST3 face, rather than whatever the host left there.
TEST(Vst2Process, EveryTransportFieldCountsOnlyWithItsValidBit)
{
    // The valid bits given by the host, followed by the values the engine should then see.
    struct Row
    {
        VstInt32 valid;
        double tempo;
        float quartersPerBar;
        double position;
        double barStart;
    };
    // The host's record is the same for every row: tempo 90, signature 3/8, position 9.0 and bar
    // start 8.0. Only the valid bits differ, so a field without its bit must show its default of
    // 120, 4.0, 0.0 or 0.0. The signature 3/8 gives 3 * 4 / 8 = 1.5 quarters per bar.
    const Row rows[] = {
        {0, 120.0, 4.0f, 0.0, 0.0},
        {kVstTempoValid, 90.0, 4.0f, 0.0, 0.0},
        {kVstTimeSigValid, 120.0, 1.5f, 0.0, 0.0},
        {kVstPpqPosValid | kVstBarsValid, 120.0, 4.0f, 9.0, 8.0},
        {kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid | kVstBarsValid, 90.0, 1.5f, 9.0, 8.0},
    };
    for (const Row& row : rows)
    {
        PluginRig rig;
        rig.host.giveTime = true;
        // The playing flag is itself the information and has no valid bit, so every row expects it
        // to arrive.
        rig.host.time.flags = kVstTransportPlaying | row.valid;
        rig.host.time.tempo = 90.0;
        rig.host.time.timeSigNumerator = 3;
        rig.host.time.timeSigDenominator = 8;
        rig.host.time.ppqPos = 9.0;
        rig.host.time.barStartPos = 8.0;
        rig.make();
        Block block;
        process(rig, block, 32);
        const AM_ProcessContext& seen = rig.fake->rendered.back();
        EXPECT_EQ(seen.tempo, row.tempo) << row.valid;
        EXPECT_FLOAT_EQ(seen.quartersPerBar, row.quartersPerBar) << row.valid;
        EXPECT_EQ(seen.lastHostQuarter, row.position) << row.valid;
        EXPECT_EQ(seen.barStartQuarter, row.barStart) << row.valid;
        EXPECT_EQ(seen.hostPlaying, 1u) << row.valid;
    }
}

TEST(Vst2Process, TheHostsLoopAndTransportChangeReachTheEngine)
{
    PluginRig rig;
    rig.host.giveTime = true;
    rig.host.time.flags = kVstTempoValid | kVstTransportCycleActive | kVstTransportChanged;
    rig.host.time.tempo = 100.0;
    rig.host.time.cycleStartPos = 4.0;
    rig.host.time.cycleEndPos = 12.0;
    rig.make();
    Block block;
    process(rig, block, 16);
    const AM_ProcessContext& seen = rig.fake->rendered.back();
    EXPECT_EQ(seen.cycleActive, 1);
    EXPECT_DOUBLE_EQ(seen.cycleStartQuarter, 4.0);
    EXPECT_DOUBLE_EQ(seen.cycleEndQuarter, 12.0);
    EXPECT_TRUE(rig.fake->isTransportChanged());

    // A loop switched off keeps its positions; no change is reported.
    rig.host.time.flags = kVstTempoValid;
    // With the loop off, its positions must not be copied. The NaN makes a stray copy visible,
    // because the earlier start of 4.0 has to survive.
    rig.host.time.cycleStartPos = std::nan("");
    process(rig, block, 16);
    EXPECT_EQ(rig.fake->rendered.back().cycleActive, 0);
    EXPECT_DOUBLE_EQ(rig.fake->rendered.back().cycleStartQuarter, 4.0);
}

// A host's transport: the song position follows its sample position at the
// tempo from the last tempo change; bars of three quarters start one
// quarter after the song's start (an upbeat), so that a bar start worked
// out from the position alone would be wrong.
struct HostTransport
{
    // Only a starting value; followTheHost replaces it with the engine's own rate.
    double rate = 44100.0;
    double sample = 0.0;
    bool playing = false;
    double tempo = 120.0;
    // The sample and the song position at the last tempo change, from which the position runs on
    // in a straight line.
    double baseSample = 0.0;
    double basePpq = 0.0;
    static constexpr double kPerBar = 3.0;
    static constexpr double kBarOrigin = 1.0;

    // With both bases at 0, a rate of 44100 and a tempo of 120, sample 44100 is at 44100 * 120 /
    // 60 / 44100 = 2 quarters.
    double ppq() const { return basePpq + (sample - baseSample) * tempo / 60.0 / rate; }
    // Rounds down to the last bar line at or before the position. At 2.0 that is 1 + floor(1 / 3)
    // * 3 = 1, and at 0.0, inside the upbeat, it is 1 + floor(-1 / 3) * 3 = -2. Cutting towards
    // zero would give 1 there, a bar start that still lies ahead.
    double barStart() const
    {
        return kBarOrigin + std::floor((ppq() - kBarOrigin) / kPerBar) * kPerBar;
    }
    // The order matters: ppq() has to be read while the old tempo and both old bases are in force.
    // Changing the tempo or the base sample first would make the song position jump.
    void changeTempo(double bpm)
    {
        basePpq = ppq();
        baseSample = sample;
        tempo = bpm;
    }
    // Writes the whole record for the block about to start. The flags are assigned, not merged, so
    // a changed flag or a cleared tempo bit from the previous block does not linger.
    void fill(VstTimeInfo& t, VstInt32 extraFlags) const
    {
        t.samplePos = sample;
        t.sampleRate = rate;
        t.ppqPos = ppq();
        t.tempo = tempo;
        t.barStartPos = barStart();
        t.timeSigNumerator = 3;
        t.timeSigDenominator = 4;
        t.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid |
                  (playing ? kVstTransportPlaying : 0) | extraFlags;
    }
};

// What the host does in the first block of a stretch of the script. The creep is the exception: it
// moves the position in each of its blocks.
enum class HostStep
{
    kNone,
    kPlay,
    kLocate,
    kTempo,
    kReportChange,
    kStop,
    kCreepWhileStopped,
};

// marksTempo: the host marks its tempo in the answer to the block's own
// request, or only when asked for it (in the full record). A marked tempo
// that differs from the record's is a change the full record is asked for
// at once; an unmarked one waits for the next full record.
void followTheHost(bool marksTempo)
{
    constexpr VstInt32 kFrames = 16;
    // The number of blocks after which a full record is due again even if nothing seems to have
    // moved.
    constexpr int kRefreshBlocks = AM_VST_base::kTransportRefreshSamples / kFrames;
    // Each entry is a step and the number of blocks it lasts. The tempo step is longer than one
    // refresh interval, so that a regular full record falls inside it and delivers even an
    // unmarked tempo. The locate step starts 40 samples before two seconds, which at 120 is
    // position 4.0, a bar line; blocks of 16 samples pass it after the third.
    const std::pair<HostStep, int> script[] = {
        {HostStep::kNone, 4},
        {HostStep::kPlay, 20},
        {HostStep::kLocate, 6},
        {HostStep::kTempo, kRefreshBlocks + 2},
        {HostStep::kReportChange, 2},
        {HostStep::kStop, 3},
        {HostStep::kCreepWhileStopped, 3},
    };
    PluginRig rig;
    rig.host.giveTime = true;
    // The hook adjusts the tempo bit to the filter of the request being answered, which it reads
    // from the last recorded call. The flag thus appears only when the plug-in asks for the tempo.
    if (!marksTempo)
        rig.host.onCall = [&rig](VstInt32 opcode)
        {
            if (opcode != audioMasterGetTime)
                return;
            if ((rig.host.calls.back().value & kVstTempoValid) != 0)
                rig.host.time.flags |= kVstTempoValid;
            else
                rig.host.time.flags &= ~kVstTempoValid;
        };
    rig.make();
    HostTransport host;
    // The simulated host must run at the engine's rate, or the position the plug-in works out
    // between full records would drift from the host's.
    host.rate = rig.fake->getProcessContext()->sampleRateDouble;
    Block block;
    bool first = true;
    // Counts blocks including the one that read the full record, hence the restart at 1 below. A
    // full record in block 0 makes the next one due in block kRefreshBlocks.
    int sinceFull = 0;
    // True from an unmarked tempo change until the next full record, the time in which the engine
    // may still run at the old tempo.
    bool tempoPending = false;
    for (const auto& [step, blocks] : script)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const bool starts = b == 0;
            VstInt32 extra = 0;
            if (starts && step == HostStep::kPlay)
                host.playing = true;
            if (starts && step == HostStep::kStop)
                host.playing = false;
            // Just before a bar line, which the blocks after cross.
            if (starts && step == HostStep::kLocate)
                host.sample = 2.0 * host.rate - 40.0;
            // An unmarked tempo cannot be noticed at once, so the expectations below are relaxed
            // until a full record arrives.
            if (starts && step == HostStep::kTempo)
            {
                host.changeTempo(90.0);
                tempoPending = !marksTempo;
            }
            if (starts && step == HostStep::kReportChange)
                extra = kVstTransportChanged;
            // The position moves although the host is not playing, which the plug-in cannot
            // predict, so a full record is expected in each of these blocks.
            if (step == HostStep::kCreepWhileStopped)
                host.sample += kFrames;
            host.fill(rig.host.time, extra);

            // Remembers where this block's calls begin, so that requests from earlier blocks are
            // not counted.
            const size_t before = rig.host.calls.size();
            process(rig, block, kFrames);
            size_t full = 0;
            size_t asks = 0;
            for (size_t i = before; i < rig.host.calls.size(); ++i)
            {
                const auto& call = rig.host.calls[i];
                if (call.opcode != audioMasterGetTime)
                    continue;
                ++asks;
                full += call.value == AM_VST_base::kTimeInfoFilter ? 1 : 0;
            }
            // The changes the plug-in should notice from its own request in the very block where
            // they happen. A tempo change belongs to them only if the host marks its tempo.
            const bool moved =
                starts && step != HostStep::kNone && (step != HostStep::kTempo || marksTempo);
            // There are three patterns. A due block sends the full request alone, a block that
            // finds a change sends its own request and then the full one, and a quiet block sends
            // only its own.
            const bool due = first || sinceFull >= kRefreshBlocks;
            const bool expectFull = due || moved || step == HostStep::kCreepWhileStopped;
            const std::string where =
                "step " + std::to_string(static_cast<int>(step)) + " block " + std::to_string(b);
            EXPECT_EQ(full, expectFull ? 1u : 0u) << where;
            // A due record comes without the block's own request.
            EXPECT_EQ(asks, expectFull && !due ? 2u : 1u) << where;

            const AM_ProcessContext& seen = rig.fake->rendered.back();
            EXPECT_EQ(seen.hostPlaying, host.playing ? 1u : 0u) << where;
            EXPECT_FLOAT_EQ(seen.quartersPerBar, 3.0f) << where;
            // A full record is taken over as it stands, so the position must match exactly. In the
            // other blocks it may be calculated, and the check below allows 1e-9.
            if (expectFull)
            {
                tempoPending = false;
                EXPECT_EQ(seen.currentQuarter, host.ppq()) << where;
            }
            // While a tempo is pending the position runs on at the old tempo and drifts from the
            // host's, so it is not compared.
            if (!tempoPending)
            {
                EXPECT_EQ(seen.tempo, host.tempo) << where;
                EXPECT_NEAR(seen.currentQuarter, host.ppq(), 1e-9) << where;
                if (host.playing)
                {
                    EXPECT_NEAR(seen.barStartQuarter, host.barStart(), 1e-9) << where;
                }
            }
            else
            {
                // The new tempo waits at most for the next full record.
                EXPECT_EQ(seen.tempo, 120.0) << where;
            }
            if (step == HostStep::kReportChange && starts)
            {
                EXPECT_TRUE(rig.fake->isTransportChanged());
            }
            sinceFull = expectFull ? 1 : sinceFull + 1;
            first = false;
            // The position moves on after the block, so the next record describes the start of the
            // next block.
            if (host.playing)
                host.sample += kFrames;
        }
    }

    // After a resume the first block reads the full record again.
    rig.dispatch(effMainsChanged, 0, 0);
    // Switching the mains off and on drops what was learned of the transport, so the next block
    // must not rely on its own short request.
    rig.dispatch(effMainsChanged, 0, 1);
    host.fill(rig.host.time, 0);
    process(rig, block, kFrames);
    EXPECT_EQ(rig.host.calls.back().opcode, audioMasterGetTime);
    EXPECT_EQ(rig.host.calls.back().value, AM_VST_base::kTimeInfoFilter);

    // The plain path asks for the full record in every block, and only
    // for it.
    AM_FastPaths::setReference(true);
    // One call per block and nothing else, even though the host's position stands still.
    for (int b = 0; b < 3; ++b)
    {
        const size_t before = rig.host.calls.size();
        process(rig, block, kFrames);
        ASSERT_EQ(rig.host.calls.size(), before + 1);
        EXPECT_EQ(rig.host.calls.back().value, AM_VST_base::kTimeInfoFilter);
    }
    // The switch is static and would otherwise stay on for the tests that follow.
    AM_FastPaths::setReference(false);
}

TEST(Vst2Process, TheTransportFollowsTheHostWithTheFullRecordOnlyWhereItMayHaveMoved)
{
    for (const bool marksTempo : {false, true})
    {
        SCOPED_TRACE(marksTempo ? "a host that marks its tempo in every answer"
                                : "a host that marks its tempo only when asked");
        followTheHost(marksTempo);
    }
}

// A host that marks its song position but has no tempo (it answers none, or
// 0) moves the position as only it knows: while it plays, every block asks
// for its full record, once, and takes the position from it; standing, the
// block's own request does.
TEST(Vst2Process, APositionWithoutATempoIsAskedForInEveryPlayingBlock)
{
    PluginRig rig;
    rig.host.giveTime = true;
    rig.host.time.flags = kVstPpqPosValid | kVstTransportPlaying;
    rig.make();
    Block block;
    // Eight playing blocks, then four standing ones. The position moves by 0.75 quarters per block
    // of 16 samples, which follows from no tempo in the record. The standing values, sample 128
    // and position 6.0, are where block 8 would have begun, so stopping adds no jump.
    for (int b = 0; b < 12; ++b)
    {
        const bool playing = b < 8;
        rig.host.time.flags = kVstPpqPosValid | (playing ? kVstTransportPlaying : 0);
        rig.host.time.samplePos = playing ? 16.0 * b : 128.0;
        rig.host.time.ppqPos = playing ? 0.75 * b : 6.0;
        const size_t before = rig.host.calls.size();
        process(rig, block, 16);
        std::vector<VstIntPtr> asked;
        for (size_t i = before; i < rig.host.calls.size(); ++i)
            if (rig.host.calls[i].opcode == audioMasterGetTime)
                asked.push_back(rig.host.calls[i].value);
        const std::vector<VstIntPtr> full = {AM_VST_base::kTimeInfoFilter};
        // Block 8 is the first one standing and still gets the full record, because the playing
        // flag has just changed. From block 9 on, one request of either kind is enough.
        if (playing || b == 8)
        {
            EXPECT_EQ(asked, full) << "block " << b;
        }
        else
        {
            EXPECT_EQ(asked.size(), 1u) << "block " << b;
        }
        if (playing)
        {
            EXPECT_EQ(rig.fake->rendered.back().lastHostQuarter, 0.75 * b) << "block " << b;
        }
    }
}

TEST(Vst2Process, OneNegotiatedOutputChannelFeedsBothOutputs)
{
    // The bus is set to one channel during the rig's set-up, so that a mono arrangement can be
    // agreed on afterwards.
    PluginRig rig([](FakeAudioMan& fake) { fake.getProductDescriptor()->channelsPerBus = 1; });
    rig.make();
    // Raw zeroed storage for an arrangement with a single speaker: 8 bytes for type and channel
    // count, then 112 bytes for one speaker record.
    std::unique_ptr<uint8_t[]> in(new uint8_t[8 + 112]());
    std::unique_ptr<uint8_t[]> out(new uint8_t[8 + 112]());
    reinterpret_cast<VstSpeakerArrangement*>(out.get())->numChannels = 1;
    ASSERT_EQ(
        rig.dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(in.get()), out.get()),
        1);
    // The host passes just one output pointer, so a second one must not be read from the array.
    // The engine sees the mono buffer twice, and the entry after that is null.
    float mono[16] = {};
    float* outputs[] = {mono};
    qxr_test::LogCapture log;
    AEffect* e = rig.plugin->getAeffect();
    e->processReplacing(e, nullptr, outputs, 16);
    const AM_ProcessContext& seen = rig.fake->rendered.back();
    EXPECT_EQ(seen.hostOutputs[0], mono);
    EXPECT_EQ(seen.hostOutputs[1], mono);
    EXPECT_EQ(seen.hostOutputs[2], nullptr);
}

TEST(Vst2Process, TheAccumulatingCallOfTheRecordAddsNothing)
{
    PluginRig rig;
    rig.make();
    Block block;
    block.left[0] = 0.25f;
    AEffect* e = rig.plugin->getAeffect();
    // The record's accumulating entry must leave the host's buffer as it is and not reach the
    // engine, so the 0.25 stays.
    e->process(e, nullptr, block.outputs, 16);
    EXPECT_EQ(rig.fake->renders, 0);
    EXPECT_FLOAT_EQ(block.left[0], 0.25f);
    qxr_test::LogCapture log;
    // The object's own method of that name does render, unlike the entry in the record.
    rig.plugin->process(nullptr, block.outputs, 16);
    EXPECT_EQ(rig.fake->renders, 1);
}

// One MIDI event of three bytes at offset.
struct MidiBlock
{
    // Each message is status, first data byte, second data byte and frame offset. All events are
    // stored before any address is taken, because a growing vector would move the earlier ones and
    // leave dangling pointers. The list of pointers is then laid out in raw bytes, since its
    // length is known only at run time.
    explicit MidiBlock(std::initializer_list<std::array<int, 4>> messages)
    {
        for (const auto& m : messages)
        {
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            event.deltaFrames = m[3];
            event.midiData[0] = static_cast<char>(m[0]);
            event.midiData[1] = static_cast<char>(m[1]);
            event.midiData[2] = static_cast<char>(m[2]);
            midi.push_back(event);
        }
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
        storage.resize(sizeof(VstEvents) + sizeof(VstEvent*) * midi.size());
        events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = static_cast<VstInt32>(midi.size());
        for (size_t i = 0; i < midi.size(); ++i)
            events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    std::vector<VstMidiEvent> midi;
    // Holds the event list whose entries point into midi, while events points into this storage.
    // Resizing the storage means setting events again, and a plain copy of the object would still
    // point into the original.
    std::vector<uint8_t> storage;
    VstEvents* events = nullptr;
};

TEST(Vst2Midi, MessagesBecomeEngineEvents)
{
    struct Case
    {
        std::array<int, 4> message;
        vst_test::MidiCall expected;
    };
    // The expected fields are type, channel, key, value and offset. A note-on keeps its velocity
    // unscaled, and a note-off gives 0 whatever its release velocity, just like a note-on with
    // velocity 0. Pressure is divided by 127, with key -1 when it applies to the whole channel.
    // Pitch bend joins two 7-bit halves, low one first, and gives (value - 8192) / 8192: bytes 0
    // and 64 make 8192 and thus 0.0, while 127 and 127 make 16383 and thus 8191 / 8192.
    const Case cases[] = {
        {{0x90, 60, 100, 5}, {0, 0, 60.0f, 100.0f, 5}},
        {{0x93, 61, 0, 0}, {0, 3, 61.0f, 0.0f, 0}},
        {{0x80, 62, 64, 7}, {0, 0, 62.0f, 0.0f, 7}},
        {{0xA1, 63, 127, 0}, {4, 1, 63.0f, 1.0f, 0}},
        {{0xD2, 127, 0, 3}, {4, 2, -1.0f, 1.0f, 3}},
        {{0xE0, 0, 64, 0}, {2, 0, 0.0f, 0.0f, 0}},
        {{0xE0, 0, 0, 0}, {2, 0, 0.0f, -1.0f, 0}},
        {{0xE0, 127, 127, 0}, {2, 0, 0.0f, 8191.0f / 8192.0f, 0}},
    };
    for (const Case& c : cases)
    {
        PluginRig rig;
        rig.make();
        MidiBlock block{c.message};
        EXPECT_EQ(rig.dispatch(effProcessEvents, 0, 0, block.events), 1);
        ASSERT_EQ(rig.fake->midi.size(), 1u) << std::hex << c.message[0];
        const vst_test::MidiCall& got = rig.fake->midi[0];
        EXPECT_EQ(got.type, c.expected.type);
        EXPECT_EQ(got.channel, c.expected.channel);
        EXPECT_FLOAT_EQ(got.key, c.expected.key);
        EXPECT_FLOAT_EQ(got.value, c.expected.value);
        EXPECT_EQ(got.offset, c.expected.offset);
    }
}

TEST(Vst2Midi, ControllersProgramsAndOtherEventsTakeTheirOwnPaths)
{
    PluginRig rig;
    rig.make();
    rig.openView();
    rig.fake->programName = "Bright Lead";
    // A controller, a program change, a system message and a note with key 200, which is above the
    // MIDI limit of 127. The last two must leave no trace, nor may the system exclusive event
    // added below.
    MidiBlock block{{0xB4, 1, 99, 2}, {0xC0, 5, 0, 0}, {0xF0, 1, 2, 0}, {0x90, 200, 1, 0}};
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
    block.storage.resize(block.storage.size() + sizeof(VstEvent*));
    // The resize may have moved the storage, so the pointer is taken anew before the extra entry
    // is written behind the four existing ones and the count raised to five.
    block.events = reinterpret_cast<VstEvents*>(block.storage.data());
    block.events->events[block.midi.size()] = reinterpret_cast<VstEvent*>(&sysex);
    block.events->numEvents += 1;
    rig.dispatch(effProcessEvents, 0, 0, block.events);
    ASSERT_EQ(rig.fake->controllers.size(), 1u);
    // The recorder reuses its note fields for controllers: type holds the MIDI channel 4, channel
    // the controller number 1, and key the raw value 99.
    EXPECT_EQ(rig.fake->controllers[0].type, 4);
    EXPECT_EQ(rig.fake->controllers[0].channel, 1);
    EXPECT_FLOAT_EQ(rig.fake->controllers[0].key, 99.0f);
    EXPECT_EQ(rig.fake->controllers[0].offset, 2);
    // The engine gets the program change at once, within the event call; only its visible effects
    // are put off.
    EXPECT_EQ(rig.fake->programs, std::vector<int32_t>{5});
    // The name, the editor and the host's display wait for the host's next
    // user-interface call.
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "initialize");
    EXPECT_EQ(rig.view.presetChanges, 0);
    EXPECT_EQ(rig.host.count(audioMasterUpdateDisplay), 0u);
    rig.nextCall();
    EXPECT_STREQ(rig.plugin->getStoredProgramName(), "Bright Lead");
    EXPECT_EQ(rig.view.presetChanges, 1);
    EXPECT_EQ(rig.host.count(audioMasterUpdateDisplay), 1u);
    EXPECT_TRUE(rig.fake->midi.empty());
    // Without a name for the program the editor is not told of a new preset, so the count stays at
    // 1 even after the next host call.
    rig.fake->programName.clear();
    MidiBlock unknownProgram{{0xC0, 9, 0, 0}};
    rig.dispatch(effProcessEvents, 0, 0, unknownProgram.events);
    rig.nextCall();
    EXPECT_EQ(rig.view.presetChanges, 1);
    // A null event list is refused with 0.
    EXPECT_EQ(rig.dispatch(effProcessEvents, 0, 0, nullptr), 0);
}

} // namespace
