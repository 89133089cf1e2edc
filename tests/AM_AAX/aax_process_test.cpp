// The native process procedures: MIDI, buffers, transport, bypass and the
// floating-point control word, as they reach a fake audio manager.
#include "AaxRig.h"

#include "support/AllocationGuard.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <xmmintrin.h>

namespace
{

using aax_test::AaxFixture;

// Each test fills the fixture's driven instance (sample buffers, MIDI nodes, transport, side-chain
// index), runs a process procedure over it and then reads what the fake manager recorded: its MIDI
// events, render calls, resets and control word. A render call keeps the buffer pointers and
// musical time it was given, so routing is checked by pointer identity and timing by value.
// Parameter changes take a longer way, through the parameters object and its packets into the
// context, before the next block sees them. Recorded calls pile up over a test, so tests that loop
// over rows clear them between runs. The derived bypass fixture adds a continuous sample clock and
// a record of the output across blocks.
class AaxProcess : public AaxFixture
{
protected:
    void fillInputs()
    {
        for (size_t c = 0; c < instance.inputs.size(); ++c)
            for (size_t i = 0; i < instance.inputs[c].size(); ++i)
                instance.inputs[c][i] = static_cast<float>(c * 10000 + i + 1);
    }
    // Switches the bypass the way a host does, in a fixed order: set the parameter, generate the
    // coefficients, then deliver the packets to the context. The last assertion confirms that the
    // switch arrived, so a later failure points at the processing and not at the delivery. A fatal
    // assertion here leaves just this helper, not the calling test.
    void bypass(bool on)
    {
        ASSERT_EQ(parameters->UpdateParameterNormalizedValue("MasterBypassID", on ? 1.0 : 0.0, 0),
                  AAX_SUCCESS);
        ASSERT_EQ(parameters->GenerateCoefficients(), AAX_SUCCESS);
        applyPackets();
        ASSERT_EQ(instance.bypass, on ? 1 : 0);
    }
};

TEST_F(AaxProcess, PostsEveryPacketUnchangedAndHandsItToTheRawIntake)
{
    instance.midiIn.addMessage(3, 0x90, 60, 100);
    instance.midiIn.addMessage(10, 0xB0, 1, 64);
    instance.midiIn.addMessage(63, 0x80, 60, 0);
    // Copied before the call, so the comparison below is with what was sent, whatever the call
    // does to the input node.
    const std::vector<aax_host::AAX_CMidiPacket> sent = instance.midiIn.packets;
    instance.process(&AM_AAX::processStereo, 64);

    ASSERT_EQ(instance.midiOut.posted.size(), sent.size());
    // Comparing whole packets covers the timestamp and length as well as the MIDI bytes.
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(std::memcmp(&instance.midiOut.posted[i], &sent[i], sizeof sent[i]), 0) << i;
    ASSERT_EQ(fake->midi.size(), 3u);
    EXPECT_EQ(fake->midi[0].bytes[0], 0x90);
    EXPECT_EQ(fake->midi[0].bytes[1], 60);
    EXPECT_EQ(fake->midi[0].offset, 3);
    EXPECT_EQ(fake->midi[1].bytes[0], 0xB0);
    EXPECT_EQ(fake->midi[1].offset, 10);
    // Offset 63 is the last sample of the 64-sample block, the upper edge of the valid range.
    EXPECT_EQ(fake->midi[2].offset, 63);
    ASSERT_EQ(fake->renders.size(), 1u);
    EXPECT_EQ(fake->renders[0].samples, 64u);
}

TEST_F(AaxProcess, ABlockWithoutSamplesDeliversItsMidiButDoesNotRender)
{
    instance.midiIn.addMessage(0, 0x90, 60, 100);
    instance.process(&AM_AAX::processStereo, 0);
    EXPECT_EQ(fake->midi.size(), 1u);
    EXPECT_EQ(instance.midiOut.posted.size(), 1u);
    EXPECT_TRUE(fake->renders.empty());
    // A negative count must be treated like zero for rendering; render calls hold an unsigned
    // sample count, where -5 would turn into a huge length.
    instance.process(&AM_AAX::processStereo, -5);
    EXPECT_TRUE(fake->renders.empty());
}

TEST_F(AaxProcess, InstancesWithoutPrivateDataAreSkipped)
{
    aax_host::DrivenInstance empty(2, 16);
    empty.midiIn.addMessage(0, 0x90, 60, 100);
    empty.process(&AM_AAX::processStereo, 16);
    EXPECT_TRUE(fake->midi.empty());
    // A null entry ahead of a valid one: the procedure has to step over it and go on, not stop at
    // the first gap. The end pointer is one past the last entry.
    void* contexts[2] = {nullptr, &instance.context};
    // The procedure is called directly here, so the sample count that process() otherwise takes as
    // an argument is set by hand.
    instance.samples = 16;
    AM_AAX::processStereo(contexts, contexts + 2);
    EXPECT_EQ(fake->renders.size(), 1u);
}

TEST_F(AaxProcess, MonoUsesChannelZeroForBothEngineChannels)
{
    instance.process(&AM_AAX::processMono, 32);
    ASSERT_EQ(fake->renders.size(), 1u);
    const aax_test::RenderCall& mono = fake->renders[0];
    // Pointers are compared, not samples: the engine must work on the host's own buffers, with
    // both of its channels aliasing the single mono one.
    EXPECT_EQ(mono.inputs[0], instance.inputPointers[0]);
    EXPECT_EQ(mono.inputs[1], instance.inputPointers[0]);
    EXPECT_EQ(mono.outputs[0], instance.outputPointers[0]);
    EXPECT_EQ(mono.outputs[1], instance.outputPointers[0]);

    instance.process(&AM_AAX::processStereo, 32);
    ASSERT_EQ(fake->renders.size(), 2u);
    const aax_test::RenderCall& stereo = fake->renders[1];
    EXPECT_EQ(stereo.inputs[1], instance.inputPointers[1]);
    EXPECT_EQ(stereo.outputs[1], instance.outputPointers[1]);
    // The output list handed to the engine has a null entry right behind the two stereo channels.
    EXPECT_EQ(fake->context.hostOutputs[2], nullptr);
}

// The index counts in the table of input pointers, where the stem's own channels come first. With
// two buses, index 2 is thus the side chain of a stereo stem and index 1 that of a mono stem; 0
// means none, and 3 on stereo or 2 on mono lies beyond the channels there are. Both engine
// side-chain channels receive the same pointer.
TEST_F(AaxProcess, SideChainNeedsTwoInputBusesAndAnExistingChannel)
{
    struct Row
    {
        uint32_t busses;
        int32_t index;
        bool mono;
        int expectedChannel; // -1: none
    };
    const Row rows[] = {{0, 1, false, -1}, {2, 0, false, -1}, {2, 2, false, 2},
                        {2, 3, false, -1}, {2, 1, true, 1},   {2, 2, true, -1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.busses << " " << row.index << " " << row.mono);
        fake->setInputBusses(row.busses);
        instance.sideChain = row.index;
        fake->renders.clear();
        instance.process(row.mono ? &AM_AAX::processMono : &AM_AAX::processStereo, 16);
        ASSERT_EQ(fake->renders.size(), 1u);
        float* expected = row.expectedChannel < 0
                              ? nullptr
                              : instance.inputPointers[static_cast<size_t>(row.expectedChannel)];
        EXPECT_EQ(fake->renders[0].sideChains[0], expected);
        EXPECT_EQ(fake->renders[0].sideChains[1], expected);
    }
}

TEST_F(AaxProcess, TransportValuesReachTheContextWithTheirDefaults)
{
    struct Row
    {
        double tempo;
        uint32_t ticksPerQuarter;
        int32_t numerator, denominator, beat;
        int64_t ticks, ticksInBeat;
        bool playing;
        // The position is ticks / ticksPerQuarter. The bar start is the position less the whole
        // beats before the current one, (beat - 1) * 4 / denominator, and less ticksInBeat /
        // ticksPerQuarter; beats count from 1.
        double expectedTempo, expectedPosition, expectedBarStart;
        float expectedQuartersPerBar;
    };
    // First row: 9600 / 960 = 10 quarters, less 2 beats and 480 / 960 = 0.5, gives a bar start of
    // 7.5. The others cover the fallbacks: tempo 5 becomes 120, zero ticks per quarter count as
    // 192 (1920 / 192 = 10), and denominator 0 counts as 1, so 6 * 4 / 1 = 24 quarters per bar. In
    // 7/8 a beat is half a quarter: 20 - 3 * 0.5 - 0.25 = 18.25.
    const Row rows[] = {
        {140.0, 960, 4, 4, 3, 9600, 480, true, 140.0, 10.0, 7.5, 4.0f},
        {5.0, 960, 4, 4, 1, 960, 0, true, 120.0, 1.0, 1.0, 4.0f},
        {120.0, 0, 3, 4, 2, 1920, 0, true, 120.0, 10.0, 9.0, 3.0f},
        {120.0, 960, 6, 0, 1, 4800, 0, true, 120.0, 5.0, 5.0, 24.0f},
        {100.0, 960, 7, 8, 4, 19200, 240, true, 100.0, 20.0, 18.25, 3.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.tempo);
        instance.transport.tempo = row.tempo;
        instance.transport.ticksPerQuarter = row.ticksPerQuarter;
        instance.transport.numerator = row.numerator;
        instance.transport.denominator = row.denominator;
        instance.transport.beat = row.beat;
        instance.transport.ticks = row.ticks;
        instance.transport.ticksInBeat = row.ticksInBeat;
        instance.transport.playing = row.playing;
        fake->renders.clear();
        instance.process(&AM_AAX::processStereo, 16);
        ASSERT_EQ(fake->renders.size(), 1u);
        const aax_test::RenderCall& call = fake->renders[0];
        EXPECT_DOUBLE_EQ(call.tempo, row.expectedTempo);
        EXPECT_FLOAT_EQ(call.quartersPerBar, row.expectedQuartersPerBar);
        EXPECT_DOUBLE_EQ(call.currentQuarter, row.expectedPosition);
        EXPECT_DOUBLE_EQ(call.barStart, row.expectedBarStart);
        EXPECT_EQ(call.playing, 1u);
    }
}

TEST_F(AaxProcess, TheHostLoopBecomesTheCycleInQuarters)
{
    instance.transport.ticksPerQuarter = 960;
    instance.transport.loopActive = true;
    instance.transport.loopStartTicks = static_cast<int64_t>(4) * 960;
    // 12 * 960 + 480 ticks is 12.5 quarters, so a conversion that rounds to whole quarters would
    // show.
    instance.transport.loopEndTicks = 12 * 960 + 480;
    instance.process(&AM_AAX::processStereo, 16);
    // A loop that ends stops the cycle; its positions stay the host's.
    instance.transport.loopActive = false;
    instance.process(&AM_AAX::processStereo, 16);
    instance.transport.loopActive = true;
    instance.transport.ticksPerQuarter = 0; // counts as 192 ticks
    instance.transport.loopStartTicks = 192;
    instance.transport.loopEndTicks = 768;
    instance.process(&AM_AAX::processStereo, 16);
    ASSERT_EQ(fake->renders.size(), 3u);
    EXPECT_EQ(fake->renders[0].cycleActive, 1);
    EXPECT_DOUBLE_EQ(fake->renders[0].cycleStartQuarter, 4.0);
    EXPECT_DOUBLE_EQ(fake->renders[0].cycleEndQuarter, 12.5);
    EXPECT_EQ(fake->renders[1].cycleActive, 0);
    // The end position is still passed on with the cycle off; just the active flag changes.
    EXPECT_DOUBLE_EQ(fake->renders[1].cycleEndQuarter, 12.5);
    EXPECT_EQ(fake->renders[2].cycleActive, 1);
    // With 192 ticks to the quarter, 192 and 768 ticks become quarters 1 and 4.
    EXPECT_DOUBLE_EQ(fake->renders[2].cycleStartQuarter, 1.0);
    EXPECT_DOUBLE_EQ(fake->renders[2].cycleEndQuarter, 4.0);
}

TEST_F(AaxProcess, MissingTransportGivesTheDefaultsAndStillRenders)
{
    // Two different gaps are tried: first a transport node that holds no transport, then a context
    // without the node itself. Both must lead to the same defaults.
    instance.transportNode.transport = nullptr;
    instance.process(&AM_AAX::processStereo, 16);
    instance.context.midiTransport = nullptr;
    instance.process(&AM_AAX::processStereo, 16);
    ASSERT_EQ(fake->renders.size(), 2u);
    for (const aax_test::RenderCall& call : fake->renders)
    {
        EXPECT_DOUBLE_EQ(call.tempo, 120.0);
        EXPECT_FLOAT_EQ(call.quartersPerBar, 4.0f);
        EXPECT_DOUBLE_EQ(call.currentQuarter, 0.0);
        EXPECT_EQ(call.playing, 0u);
    }
}

// The bypass through the adapter: the input delayed by exactly the latency
// the host was told, no render while bypassed, and every switch continues
// the output without a step. The fake renders a constant 0.5; the input is
// a slow sine, so a switch without the declick would jump by up to 1.
class AaxBypass : public AaxProcess
{
protected:
    static float sine(int64_t t) { return 0.5f * std::sin(0.013f * static_cast<float>(t)); }
    // Renders n samples with the sine as input, appending the left output.
    void run(int32_t n)
    {
        // The sine is taken at the absolute time stream + i, so the input runs on smoothly over
        // block borders and a step in the output can't come from the input. n must fit the
        // instance's buffers.
        for (int32_t i = 0; i < n; ++i)
            for (size_t c = 0; c < 2; ++c)
                instance.inputs[c][static_cast<size_t>(i)] = sine(stream + i);
        instance.process(&AM_AAX::processStereo, n);
        for (int32_t i = 0; i < n; ++i)
        {
            left.push_back(instance.outputs[0][static_cast<size_t>(i)]);
            // Both channels get the same input, so the right output has to equal the left, and
            // recording the left one is enough.
            ASSERT_EQ(instance.outputs[1][static_cast<size_t>(i)], left.back()) << stream + i;
        }
        stream += n;
    }
    // Samples run so far. It equals left.size() between runs, which makes an index into left the
    // absolute time of that sample.
    int64_t stream = 0;
    std::vector<float> left;
};

TEST_F(AaxBypass, TheBypassedOutputIsTheInputDelayedByTheLatencyTheHostWasTold)
{
    ASSERT_FALSE(controller.latencies.empty());
    const int32_t told = controller.latencies.back();
    EXPECT_EQ(told, 64);
    run(128);
    ASSERT_EQ(fake->renders.size(), 1u);
    bypass(true);
    // The blocks are shorter and longer than the latency of 64 and mostly no multiple of it, so
    // the delay has to carry its position across calls.
    for (int32_t block : {128, 1, 15, 17, 4096, 64})
        run(block);
    // Still the one render from before the switch.
    EXPECT_EQ(fake->renders.size(), 1u) << "a bypassed block does not render";
    // Once the step of the switch has decayed: exactly the delayed input.
    for (int64_t t = 128 + 2048; t < stream; ++t)
        ASSERT_EQ(left[static_cast<size_t>(t)], sine(t - told)) << t;
    // Read before leaving the bypass, since the count may already hold earlier resets.
    const int32_t resets = fake->resets;
    bypass(false);
    run(128);
    EXPECT_EQ(fake->renders.size(), 2u);
    EXPECT_EQ(fake->resets, resets + 1) << "leaving the bypass resets the patch";
}

TEST_F(AaxBypass, SwitchingOnAndOffNeverSteps)
{
    // Switches at block starts of several sizes, some within the decay of
    // the switch before.
    const struct
    {
        bool on;
        int32_t blocks;
        int32_t size;
    } script[] = {{false, 3, 64}, {true, 2, 100},  {false, 40, 1},  {true, 3, 15},
                  {false, 1, 17}, {true, 1, 4096}, {false, 2, 512}, {true, 1, 33}};
    // The bound comes from the signal: the sine moves by at most about 0.5 * 0.013 = 0.0065 per
    // sample and the fake's constant not at all. With the 0.01 allowed for the decay, a step must
    // stay below roughly 0.0165, far under the jump of a bare switch.
    float largestInputStep = 0.0f;
    for (int64_t t = 1; t < 20000; ++t)
        largestInputStep = std::max(largestInputStep, std::fabs(sine(t) - sine(t - 1)));
    for (const auto& part : script)
    {
        bypass(part.on);
        for (int32_t b = 0; b < part.blocks; ++b)
            run(part.size);
    }
    for (size_t t = 1; t < left.size(); ++t)
        ASSERT_LT(std::fabs(left[t] - left[t - 1]), largestInputStep + 0.01f) << t;
}

// The host's meters: each tap holds the largest absolute sample since the
// host last took and cleared it, the stem's inputs first, then its outputs,
// also while bypassed (the output is then the delayed input).
TEST_F(AaxProcess, TheMetersHoldTheLargestSampleOfTheStemsInputsAndOutputs)
{
    // An independent reference for the bypassed blocks below, where the output is a mix still
    // settling and has no fixed peak to compare with.
    const auto peakOf = [](const std::vector<float>& buffer, int32_t n)
    {
        float peak = 0.0f;
        for (int32_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(buffer[static_cast<size_t>(i)]));
        return peak;
    };
    instance.inputs[0].assign(instance.inputs[0].size(), 0.0f);
    instance.inputs[1].assign(instance.inputs[1].size(), 0.0f);
    // The largest sample is negative, so a meter that forgot the absolute value would read 0 here.
    instance.inputs[0][3] = -0.75f;
    instance.inputs[1][60] = 0.25f;
    instance.inputs[1][64] = -0.9f; // past the block
    instance.process(&AM_AAX::processStereo, 64);
    EXPECT_FLOAT_EQ(instance.meterValues[0], 0.75f);
    EXPECT_FLOAT_EQ(instance.meterValues[1], 0.25f);
    EXPECT_FLOAT_EQ(instance.meterValues[2], 0.5f) << "the fake renders 0.5";
    EXPECT_FLOAT_EQ(instance.meterValues[3], 0.5f);

    // Quieter blocks leave the peak until the host clears the taps.
    instance.inputs[0][3] = 0.125f;
    instance.process(&AM_AAX::processStereo, 64);
    EXPECT_FLOAT_EQ(instance.meterValues[0], 0.75f);
    // Plays the host taking the values: zeroing the taps starts a new measurement.
    std::fill(std::begin(instance.meterValues), std::end(instance.meterValues), 0.0f);
    instance.process(&AM_AAX::processStereo, 64);
    EXPECT_FLOAT_EQ(instance.meterValues[0], 0.125f);
    EXPECT_FLOAT_EQ(instance.meterValues[2], 0.5f);

    // A block without samples measures nothing.
    std::fill(std::begin(instance.meterValues), std::end(instance.meterValues), 0.0f);
    instance.process(&AM_AAX::processStereo, 0);
    EXPECT_FLOAT_EQ(instance.meterValues[0], 0.0f);

    // Bypassed: the outputs carry the delayed inputs.
    ASSERT_EQ(parameters->UpdateParameterNormalizedValue("MasterBypassID", 1.0, 0), AAX_SUCCESS);
    ASSERT_EQ(parameters->GenerateCoefficients(), AAX_SUCCESS);
    applyPackets();
    ASSERT_EQ(instance.bypass, 1);
    // The signs alternate and the negative samples are the larger ones, so the peak of 0.6 again
    // depends on the absolute value.
    for (size_t i = 0; i < 256; ++i)
        instance.inputs[0][i] = instance.inputs[1][i] = i % 2 ? 0.3f : -0.6f;
    // The taps are cleared before each block, so each comparison concerns that block's output
    // alone, including the first, in which the switch is still decaying.
    for (int block = 0; block < 4; ++block)
    {
        std::fill(std::begin(instance.meterValues), std::end(instance.meterValues), 0.0f);
        instance.process(&AM_AAX::processStereo, 256);
        EXPECT_FLOAT_EQ(instance.meterValues[2], peakOf(instance.outputs[0], 256)) << block;
        EXPECT_FLOAT_EQ(instance.meterValues[3], peakOf(instance.outputs[1], 256)) << block;
    }
    // Read after the fourth block, 768 to 1024 samples past the switch. The tolerance leaves room
    // for what remains of its decay.
    EXPECT_NEAR(instance.meterValues[2], 0.6f, 0.01f) << "the delayed input has come through";
}

TEST_F(AaxProcess, TheMonoMetersAreTheOneInputAndTheOneOutput)
{
    aax_host::DrivenInstance mono(1, 64);
    // Sharing the fixture's private data lets this second instance reach the same fake manager;
    // without it the procedure would skip the instance.
    std::memcpy(mono.privateDataBlock(), instance.privateDataBlock(), 8);
    mono.inputs[0][10] = -0.4f;
    mono.inputs[1][10] = 0.95f; // the side-chain slot is no stem input
    // A peak of absolute values can't be negative, so a -1 that survives proves the tap was not
    // written.
    mono.meterValues[2] = mono.meterValues[3] = -1.0f;
    mono.process(&AM_AAX::processMono, 64);
    EXPECT_FLOAT_EQ(mono.meterValues[0], 0.4f);
    EXPECT_FLOAT_EQ(mono.meterValues[1], 0.5f);
    EXPECT_FLOAT_EQ(mono.meterValues[2], -1.0f) << "a mono stem has two taps";
    EXPECT_FLOAT_EQ(mono.meterValues[3], -1.0f);
}

TEST_F(AaxProcess, FlushesDenormalsDuringTheCallAndRestoresTheControlWord)
{
    const unsigned before = _mm_getcsr();
    // Clears flush-to-zero (0x8000) and denormals-are-zero (0x0040) first. Otherwise a thread that
    // already had them set would pass without the procedure doing anything.
    _mm_setcsr(before & ~0x8040u);
    instance.process(&AM_AAX::processStereo, 16);
    EXPECT_EQ(fake->csrDuringRender & 0x8040u, 0x8040u);
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0u);
    // Gives the thread its own control word back for the tests that follow. The checks above are
    // non-fatal, so this line is reached even when they fail.
    _mm_setcsr(before);
}

TEST_F(AaxProcess, RunsEveryInstanceOfTheRangeWithoutAllocating)
{
    aax_host::DrivenInstance second(2, 64);
    std::memcpy(second.privateDataBlock(), instance.privateDataBlock(), 8);
    // Different lengths show that each context is rendered with its own sample count and not with
    // that of the first.
    second.samples = 48;
    instance.samples = 32;
    instance.midiIn.addMessage(0, 0x90, 64, 90);
    void* contexts[2] = {&instance.context, &second.context};
    // Created after the setup, which allocates itself, so that the count covers just the procedure
    // call.
    qxr_test::RenderAllocationCounter allocations;
    AM_AAX::processStereo(contexts, contexts + 2);
    EXPECT_EQ(allocations.count(), 0u);
    ASSERT_EQ(fake->renders.size(), 2u);
    EXPECT_EQ(fake->renders[0].samples, 32u);
    EXPECT_EQ(fake->renders[1].samples, 48u);
    EXPECT_EQ(fake->renders[1].outputs[0], second.outputPointers[0]);
}

} // namespace
