// The preset fade around a state load (silent blocks, the patch reset, the
// fade-in and the declick tail) and the rebuild of the modulation routing.
#include "BlockRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using qxr_test::BlockRig;

// A rig whose probe writes a constant 0.5 on both channels, reset and
// rendered until its output count is 0, so host sample j is rendered
// sample j of the block.
struct FadeRig : BlockRig
{
    FadeRig()
    {
        probe()->onProcess = [](uint32_t first, uint32_t blocks, AM_ProcessContext* context)
        {
            for (uint32_t j = first * 16; j < (first + blocks) * 16; ++j)
                context->workBuffer[j] = context->workBuffer[64 + j] = 0.5f;
        };
        manager->reset();
        render(64);
        render(64);
    }
};

TEST(PresetFade, ALoadMutesThreeBlocksResetsOnceAndFadesIn)
{
    FadeRig rig;
    ASSERT_EQ(rig.outL[63], 0.5f);
    rig.manager->resets.clear();
    rig.manager->setStateInfo("", 0, 0);
    EXPECT_EQ(rig.manager->getPresetFadeGain(), 0.0f);
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 1);
    for (int32_t block = 0; block < 3; ++block)
    {
        rig.render(512);
        EXPECT_EQ(rig.manager->getPresetFadeStage(), block + 2);
        EXPECT_EQ(rig.manager->getPresetFadeGain(), 0.0f);
        EXPECT_LT(std::fabs(rig.outL[511]), 0.01f) << block;
    }
    // The first silent block reset the patch, for the preset.
    EXPECT_EQ(rig.manager->resets, (std::vector<bool>{true}));
    EXPECT_FALSE(rig.manager->isPresetResetting());
    rig.render(512);
    for (uint32_t j : {0u, 100u, 511u})
        EXPECT_NEAR(rig.outL[j], 0.5f * 0.0005f * static_cast<float>(j + 1), 1e-5f) << j;
    EXPECT_NEAR(rig.manager->getPresetFadeGain(), 512 * 0.0005f, 1e-4f);
}

// A face hands a mono bus or stem as its one buffer for both outputs: the
// fade takes that output once, along the same line as a host's single
// output, not its square.
TEST(PresetFade, AMonoOutputHandedTwiceFadesInOnce)
{
    for (const bool twice : {false, true})
    {
        SCOPED_TRACE(twice ? "first output twice" : "first output only");
        FadeRig rig;
        rig.context->hostOutputs[1] = twice ? rig.context->hostOutputs[0] : nullptr;
        rig.render(64);
        rig.manager->setStateInfo("", 0, 0);
        for (int32_t block = 0; block < 3; ++block)
            rig.render(512);
        rig.render(512);
        for (uint32_t j : {0u, 100u, 511u})
            EXPECT_NEAR(rig.outL[j], 0.5f * 0.0005f * static_cast<float>(j + 1), 1e-5f) << j;
        EXPECT_NEAR(rig.manager->getPresetFadeGain(), 512 * 0.0005f, 1e-4f);
    }
}

TEST(PresetFade, ALongBlockFadesInWithinItself)
{
    FadeRig rig;
    rig.manager->setStateInfo("", 0, 0);
    for (int32_t block = 0; block < 3; ++block)
        rig.render(64);
    rig.render(4096); // d = 1/4096, smaller than 0.0005
    EXPECT_NEAR(rig.outL[2047], 0.5f * 2048.0f / 4096.0f, 1e-4f);
    EXPECT_EQ(rig.manager->getPresetFadeGain(), 1.0f);
    rig.render(64);
    EXPECT_EQ(rig.outL[10], 0.5f);
}

// The fade in ends at unity whatever the host's block: at blocks such as 375,
// 500 or 3000 samples the last faded block's small steps were lost in the
// rounding of a gain just below 1, which then stood at 0.99998 for good.
TEST(PresetFade, TheFadeInReachesUnityAtEveryBlockLength)
{
    for (const uint32_t n : {1u, 16u, 17u, 64u, 375u, 500u, 3000u, 4096u})
    {
        SCOPED_TRACE(n);
        FadeRig rig;
        rig.manager->setStateInfo("", 0, 0);
        for (int32_t block = 0; block < 3; ++block)
            rig.render(n);
        ASSERT_EQ(rig.manager->getPresetFadeStage(), 4);
        // 2000 samples of ramp, the last block's rest included.
        for (uint32_t rendered = 0; rendered < 2000 + n; rendered += n)
            rig.render(n);
        EXPECT_EQ(rig.manager->getPresetFadeGain(), 1.0f);
        rig.render(n);
        EXPECT_EQ(rig.outL[n - 1], 0.5f);
    }
}

TEST(PresetFade, TheMuteContinuesTheLastSampleWithADecayingTail)
{
    FadeRig rig;
    rig.manager->setStateInfo("", 0, 0);
    rig.render(256);
    float expected = 0.5f;
    for (uint32_t j = 0; j < 256; ++j)
    {
        expected *= 0.99f;
        ASSERT_NEAR(rig.outL[j], expected, 1e-6f) << j;
        ASSERT_NEAR(rig.outR[j], expected, 1e-6f) << j;
    }
}

TEST(PresetFade, FullGainOutsideTheFadeInIsLoggedAndRests)
{
    qxr_test::LogCapture log;
    FadeRig rig;
    rig.manager->setPresetFade(1.0f, 2);
    rig.render(64);
    EXPECT_TRUE(log.contains("PresetFadeStage != presetFade_FadeIn: 2"));
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 4);
    EXPECT_EQ(rig.outL[10], 0.5f);
}

TEST(PresetFade, TheFirstBlockAfterConstructionHasNoFade)
{
    BlockRig rig;
    rig.manager->setStateInfo("", 0, 0); // as the initial state does
    rig.manager->reset();
    std::fill(rig.inL.begin(), rig.inL.begin() + 64, 0.25f);
    rig.render(64);
    EXPECT_EQ(rig.manager->getPresetFadeStage(), 4);
    EXPECT_EQ(rig.manager->getPresetFadeGain(), 1.0f);
    EXPECT_EQ(rig.outL[20], 0.25f);
}

// ---------------------------------------------------------- routing

ParamInfo* findProbe(BlockRig& rig, const char* module, const char* parameter)
{
    return rig.manager->findParameter(module, parameter);
}

TEST(ModulationRouting, FloatTargetsAreListedUnderTheirCircuit)
{
    BlockRig rig(true, nullptr, true);
    AM_ProcessContext* context = rig.context;
    ASSERT_EQ(context->matrixSlotCount, 4u);
    const ParamInfo* mainLevel = findProbe(rig, "Prb", "Level");
    const ParamInfo* voiceLevel = findProbe(rig, "VPrb", "Level");
    const ParamInfo* steps = findProbe(rig, "VPrb", "Steps");
    ASSERT_TRUE(mainLevel && voiceLevel && steps);
    context->matrixSlots[0].target = static_cast<int32_t>(voiceLevel->ParamID);
    context->matrixSlots[1].target = static_cast<int32_t>(steps->ParamID); // not a float
    context->matrixSlots[2].target = static_cast<int32_t>(mainLevel->ParamID);
    context->matrixSlots[3].target = -1;
    rig.manager->requestMatrixUpdate();
    rig.render(64);
    EXPECT_FALSE(rig.manager->isMatrixUpdateRequested());

    const uint32_t voice = rig.manager->voice->getCircuitIndex();
    const uint32_t main = rig.mainLoop()->getCircuitIndex();
    ASSERT_NE(voice, main);
    EXPECT_EQ(context->applyCounts[voice], 1u);
    EXPECT_EQ(context->applyLists[static_cast<size_t>(voice) * 4], 0u);
    EXPECT_EQ(context->restoreCounts[voice], 1u);
    EXPECT_EQ(context->restoreLists[static_cast<size_t>(voice) * 4], 0u);
    EXPECT_EQ(context->applyCounts[main], 1u);
    EXPECT_EQ(context->applyLists[static_cast<size_t>(main) * 4], 2u);
    EXPECT_EQ(context->restoreCounts[main], 1u);

    const AM_MatrixSlot& slot = context->matrixSlots[0];
    EXPECT_EQ(slot.targetValue, rig.manager->getParaMan()->getValuePointer(voiceLevel->ParamID));
    EXPECT_EQ(slot.minValue, -1.0f);
    EXPECT_EQ(slot.maxValue, 1.0f);
    EXPECT_FLOAT_EQ(slot.depthScale, 0.02f);
    EXPECT_EQ(context->matrixSlots[1].targetValue, nullptr);
}

TEST(ModulationRouting, ARebuildStartsFromEmptyLists)
{
    BlockRig rig(true, nullptr, true);
    AM_ProcessContext* context = rig.context;
    const ParamInfo* voiceLevel = findProbe(rig, "VPrb", "Level");
    ASSERT_TRUE(voiceLevel);
    context->matrixSlots[0].target = static_cast<int32_t>(voiceLevel->ParamID);
    rig.manager->rebuildModulationRouting();
    rig.manager->rebuildModulationRouting();
    const uint32_t voice = rig.manager->voice->getCircuitIndex();
    EXPECT_EQ(context->applyCounts[voice], 1u);
    context->matrixSlots[0].target = -1;
    rig.manager->rebuildModulationRouting();
    EXPECT_EQ(context->applyCounts[voice], 0u);
    EXPECT_EQ(context->restoreCounts[voice], 0u);
}

TEST(ModulationRouting, ATargetOutsideTheTableIsSkipped)
{
    BlockRig rig(true, nullptr, true);
    rig.context->matrixSlots[0].target = rig.manager->getNumAllParameters();
    rig.manager->rebuildModulationRouting();
    for (uint32_t c = 0; c < rig.context->circuitCount; ++c)
        EXPECT_EQ(rig.context->applyCounts[c], 0u);
}

} // namespace
