// The audio manager's other render paths: the direct path without latency
// (its chunks, the rounding of a block that is not a whole number of 16
// samples, the master gain without halving, the live input channels and the
// channel layout), the buffered path for more than two channels per bus
// (every channel 16 samples late, the dry channels through their ring), the
// multichannel path's bypass and routing rebuild through the render entry,
// and hosts without outputs, with odd inputs or with more channels per bus
// than the manager has outputs.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "BlockRig.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{

using qxr_test::BlockRig;
using qxr_test::ProbeModule;

// An audio manager with `outputs` output channels and `perBus` channels per
// bus, the probe alone in its main loop.
class WideManager : public AM_AudioMan
{
public:
    WideManager(uint32_t outputs, uint32_t perBus) : AM_AudioMan(nullptr, outputs)
    {
        descriptor.channelsPerBus = perBus;
    }
    void createModules() override
    {
        probe = new ProbeModule(this, "Prb: Probe");
        addToMainLoop(probe);
    }
    using AM_AudioMan::descriptor;
    ProbeModule* probe = nullptr;
};

// An engaged WideManager at 48 kHz, output level 100 percent, with host
// inputs, side chains and outputs 0 .. n - 1 as asked; the base latency
// switch on (buffered) or off (direct).
struct WideRig
{
    static constexpr size_t kMaxBlock = 4096;

    WideRig(uint32_t outputs, uint32_t perBus, int32_t hostIns, int32_t hostOuts, bool direct,
            int32_t hostSides = 0)
        : manager(std::make_unique<WideManager>(outputs, perBus))
    {
        manager->engage();
        context = manager->getProcessContext();
        context->setSampleRate(48000.0);
        manager->setOptionValue(AM_AudioMan::kOptionBaseLatency, direct ? 0 : 1);
        *static_cast<float*>(manager->getMainLoop()->getParameterPointer(0)) = 100.0f;
        manager->reset();
        for (int32_t c = 0; c < kHostChannels; ++c)
        {
            in[c].assign(kMaxBlock, 0.0f);
            side[c].assign(kMaxBlock, 0.0f);
            out[c].assign(kMaxBlock, -7.0f);
            context->hostInputs[c] = c < hostIns ? in[c].data() : nullptr;
            context->hostSideChains[c] = c < hostSides ? side[c].data() : nullptr;
            context->hostOutputs[c] = c < hostOuts ? out[c].data() : nullptr;
        }
    }
    void setLayout(int32_t layout, int32_t surround)
    {
        AM_CoreContextFields& fields = manager->getParaMan()->getCoreContextFields();
        fields.channelLayout = layout;
        fields.surroundOptions = surround;
    }
    // Host input c holds 1000 c + its running sample number + 1.
    void fill(uint32_t n)
    {
        for (int32_t c = 0; c < kHostChannels; ++c)
            for (uint32_t j = 0; j < n; ++j)
                in[c][j] = 1000.0f * static_cast<float>(c) + static_cast<float>(stream + j + 1);
        context->numSamples = n;
    }
    void render(uint32_t n)
    {
        fill(n);
        manager->render();
        stream += n;
    }
    float layoutMeter() { return *manager->getMeterValue(AM_OwnerMeter::ChannelMeter); }

    std::unique_ptr<WideManager> manager;
    AM_ProcessContext* context = nullptr;
    std::array<std::vector<float>, kHostChannels> in, side, out;
    int64_t stream = 0;
};

std::vector<uint32_t> lastCalls(const ProbeModule& probe, size_t from)
{
    return std::vector<uint32_t>(probe.blocks.begin() + static_cast<ptrdiff_t>(from),
                                 probe.blocks.begin() + static_cast<ptrdiff_t>(probe.calls));
}

// ------------------------------------------------------------ direct

TEST(DirectPath, RendersChunksOfAtMost64WithoutLatency)
{
    const struct
    {
        uint32_t samples;
        std::vector<uint32_t> calls;
    } rows[] = {{256, {4, 4, 4, 4}}, {48, {3}}, {16, {1}}, {80, {4, 1}}};
    for (const auto& row : rows)
    {
        WideRig rig(2, 2, 2, 2, true);
        const size_t before = rig.manager->probe->calls;
        rig.render(row.samples);
        EXPECT_EQ(lastCalls(*rig.manager->probe, before), row.calls) << row.samples;
        for (uint32_t j = 0; j < row.samples; ++j)
        {
            ASSERT_EQ(rig.out[0][j], static_cast<float>(j + 1)) << row.samples << " " << j;
            ASSERT_EQ(rig.out[1][j], 1000.0f + static_cast<float>(j + 1)) << j;
        }
    }
}

TEST(DirectPath, ACallWithAPartBlockRendersItRoundedDown)
{
    WideRig rig(2, 2, 2, 2, true);
    qxr_test::LogCapture log;
    rig.fill(100);
    rig.manager->renderDirect();
    EXPECT_TRUE(log.contains("ALERT! BUFFERSIZE 100 mod 16 = 4, but not zero"));
    EXPECT_TRUE(log.contains("Turning it into 96 frames"));
    EXPECT_EQ(rig.context->numSamples, 96u);
    EXPECT_EQ(rig.out[0][95], 96.0f);
    EXPECT_EQ(rig.out[0][96], -7.0f) << "the samples beyond are left as they are";
}

TEST(DirectPath, OneOutputTakesTheFirstChannelAtTheFullGain)
{
    // The mono layout at the full gain: both work channels take host input
    // 0, and the mean of the pair that the single output hears is that
    // input.
    WideRig rig(2, 2, 2, 1, true);
    rig.render(64);
    rig.render(64);
    EXPECT_EQ(rig.out[0][0], 65.0f);
    EXPECT_EQ(rig.out[0][63], 128.0f);
    EXPECT_EQ(rig.layoutMeter(), 7.0f);

    // With one channel a bus, work channel 1 is the side chain of input 0:
    // it stays out of the output.
    WideRig single(2, 1, 1, 1, true, 1);
    for (uint32_t j = 0; j < 64; ++j)
        single.side[0][j] = 500.0f;
    single.render(64);
    EXPECT_EQ(single.out[0][0], 1.0f);
    EXPECT_EQ(single.out[0][63], 64.0f);
}

TEST(DirectPath, TheLiveInputChannelsAreTheInputsAndSideChainsRoundedUpToEven)
{
    const struct
    {
        int32_t inputs, sides;
        uint8_t inherited;
    } rows[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 2}, {1, 1, 2}, {2, 1, 4}, {2, 2, 4}};
    for (const auto& row : rows)
    {
        WideRig rig(2, 2, row.inputs, 2, true, row.sides);
        rig.render(64);
        EXPECT_EQ(rig.manager->probe->inherited, row.inherited) << row.inputs << " " << row.sides;
    }
    // The side chain of the input that feeds work channel w is work channel
    // channelsPerBus + w.
    WideRig rig(2, 2, 2, 2, true, 2);
    for (int32_t c = 0; c < 2; ++c)
        for (uint32_t j = 0; j < 64; ++j)
            rig.side[c][j] = 50.0f + static_cast<float>(c);
    float seen[2] = {};
    rig.manager->probe->onProcess = [&seen](uint32_t, uint32_t, AM_ProcessContext* context)
    {
        seen[0] = context->workBuffer[static_cast<ptrdiff_t>(2) * 64];
        seen[1] = context->workBuffer[static_cast<ptrdiff_t>(3) * 64];
    };
    rig.context->numSamples = 64;
    rig.manager->render();
    EXPECT_EQ(seen[0], 50.0f);
    EXPECT_EQ(seen[1], 51.0f);
}

TEST(DirectPath, TheLayoutMapsTheHostChannelsOntoThePatchAndBack)
{
    // Six host outputs, no inputs, "dry c + lfe": outputs 2 and 3 are not
    // written, 4 and 5 take work channels 2 and 3. The probe marks work
    // channel w with w + 1.
    WideRig rig(10, 6, 0, 6, true);
    rig.setLayout(AM_ChannelLayout::kAutoSurround, AM_ChannelLayout::kSurroundDryCentreLfe);
    rig.manager->probe->onProcess = [](uint32_t first, uint32_t blocks, AM_ProcessContext* context)
    {
        for (int32_t w = 0; w < 6; ++w)
            for (uint32_t j = 16 * first; j < 16 * (first + blocks); ++j)
                context->workBuffer[64 * w + j] = static_cast<float>(w + 1);
    };
    rig.render(64);
    rig.render(64);
    const float expected[6] = {1, 2, -7, -7, 3, 4};
    for (int32_t h = 0; h < 6; ++h)
        EXPECT_EQ(rig.out[static_cast<size_t>(h)][10], expected[h]) << h;
    EXPECT_EQ(rig.layoutMeter(), 2.0f);
    ASSERT_NE(rig.context->channelPositions, nullptr);
    EXPECT_EQ(rig.context->channelPositions[4], -2.5f);
}

// ----------------------------------------------------------- buffered

TEST(BufferedPath, EveryChannelLeaves16SamplesLateThroughItsOwnBuffers)
{
    WideRig rig(10, 6, 6, 6, false);
    rig.setLayout(AM_ChannelLayout::kMultichannel, 0);
    std::array<std::vector<float>, 6> outs;
    for (uint32_t n : {100u, 100u, 8u, 17u, 1u, 64u, 333u, 16u, 0u, 47u})
    {
        rig.render(n);
        for (size_t c = 0; c < 6; ++c)
            outs[c].insert(outs[c].end(), rig.out[c].begin(), rig.out[c].begin() + n);
    }
    EXPECT_EQ(rig.layoutMeter(), 8.0f);
    for (size_t c = 0; c < 6; ++c)
        for (size_t j = 0; j < outs[c].size(); ++j)
        {
            const float expected =
                j < 16 ? 0.0f : 1000.0f * static_cast<float>(c) + static_cast<float>(j - 15);
            ASSERT_EQ(outs[c][j], expected) << c << " " << j;
        }
    EXPECT_EQ(rig.manager->getOutputLatencyCount() + rig.manager->getInputLatencyCount(), 16);
    EXPECT_EQ(rig.manager->probe->inherited, 6);
}

TEST(BufferedPath, DryChannelsPassTheirInput16SamplesLateOutsideThePatch)
{
    // "stereo 1+2" on six channels: 2 to 5 are dry; output 5 has no input.
    WideRig rig(10, 6, 5, 6, false);
    rig.setLayout(AM_ChannelLayout::kStereo12, 0);
    rig.manager->probe->onProcess = [](uint32_t first, uint32_t blocks, AM_ProcessContext* context)
    {
        // The patch would write its work channels 2 to 5: none reaches a dry
        // output.
        for (int32_t w = 2; w < 6; ++w)
            for (uint32_t j = 16 * first; j < 16 * (first + blocks); ++j)
                context->workBuffer[64 * w + j] = -1.0f;
    };
    std::array<std::vector<float>, 6> outs;
    for (uint32_t n : {7u, 100u, 16u, 1u, 64u, 200u})
    {
        rig.render(n);
        for (size_t c = 0; c < 6; ++c)
            outs[c].insert(outs[c].end(), rig.out[c].begin(), rig.out[c].begin() + n);
    }
    for (size_t c = 0; c < 6; ++c)
        for (size_t j = 0; j < outs[c].size(); ++j)
        {
            float expected = j < 16 ? 0.0f : 1000.0f * static_cast<float>(c) + float(j - 15);
            if (c == 5)
                expected = 0.0f;
            ASSERT_EQ(outs[c][j], expected) << c << " " << j;
        }
}

TEST(BufferedPath, OneOutputIsNeitherSummedNorHalved)
{
    WideRig rig(10, 4, 4, 1, false);
    rig.render(64);
    rig.render(64);
    EXPECT_EQ(rig.out[0][16], 65.0f);
    EXPECT_EQ(rig.out[1][16], -7.0f);
    EXPECT_EQ(rig.manager->getLastMasterGain(), 1.0f);
}

// ---------------------------------------------------------- bad hosts

TEST(RenderPaths, HostsWithoutOutputsOddInputsOrTooManyChannelsPerBusRenderSafely)
{
    const struct
    {
        uint32_t outputs, perBus;
        int32_t ins, outs, sides;
        bool direct;
        float code;
    } rows[] = {
        {10, 6, 6, 0, 0, true, 0},     {10, 6, 6, 0, 0, false, 0}, {10, 6, 5, 6, 0, false, 1},
        {2, 6, 6, 6, 6, false, 0},     {2, 6, 6, 6, 6, true, 0},   {2, 16, 16, 16, 16, true, 0},
        {2, 16, 16, 16, 16, false, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.outputs << " " << row.perBus << " " << row.ins
                                          << " " << row.outs << " " << row.direct);
        WideRig rig(row.outputs, row.perBus, row.ins, row.outs, row.direct, row.sides);
        rig.setLayout(AM_ChannelLayout::kAutoSurround, AM_ChannelLayout::kSurroundFull);
        for (uint32_t n : {64u, 48u, 128u})
            rig.render(n);
        EXPECT_EQ(rig.layoutMeter(), row.code);
        // Every full surround layout here maps each channel to itself: the
        // last block's sample 40 is stream sample 152 of input 0.
        if (row.outs > 0)
        {
            EXPECT_EQ(rig.out[0][40], row.direct ? 153.0f : 137.0f);
        }
    }
}

TEST(RenderPaths, TheOtherPathsAndTheBypassSwitchAllocateNothing)
{
    WideRig direct(10, 6, 6, 6, true, 6);
    WideRig buffered(10, 6, 6, 6, false, 6);
    buffered.setLayout(AM_ChannelLayout::kStereo12, 0);
    buffered.manager->createInputDelays();
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        for (uint32_t n : {64u, 48u, 4096u, 16u})
            direct.render(n);
        for (int32_t round = 0; round < 6; ++round)
            for (uint32_t n : {100u, 1u, 4096u, 17u})
            {
                buffered.fill(n);
                buffered.manager->renderOrBypass(round % 2 == 1);
            }
    }
    EXPECT_EQ(counter.count(), 0u);
}

// ------------------------------------------------- multichannel path

TEST(MultiChannelPath, TheRenderEntryStillRunsThePresetFadeWhileBypassed)
{
    BlockRig rig;
    rig.manager->descriptor.outputBusses = 2;
    rig.render(64);
    // A preset was applied: the fade starts over at stage 1.
    rig.manager->setPresetFade(0.0f, 1);
    rig.manager->setBypassed(true);
    rig.outL.assign(rig.outL.size(), 3.0f);
    const size_t calls = rig.probe()->calls;
    rig.render(64);
    EXPECT_EQ(rig.probe()->calls, calls) << "a bypassed block does not run the patch";
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 2);
    EXPECT_FALSE(rig.manager->isRendering());
}

TEST(MultiChannelPath, ARequestedRoutingRebuildRunsBeforeTheBlock)
{
    BlockRig rig(true, nullptr, true);
    rig.manager->descriptor.outputBusses = 2;
    rig.manager->requestMatrixUpdate();
    rig.render(64);
    EXPECT_FALSE(rig.manager->isMatrixUpdateRequested());
}

} // namespace
