// Many VST2 instances of the product in one process, as a big project holds
// them: each plays a chord, some have their editors open, and they close in
// another order than they were made. What a round of that leaves behind is
// counted: timers, threads, descriptors and tracked blocks must not grow
// from one round to the next.
#include "AM_VST/common/AM_VST_Edit.h"
#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "platform/AM_TimerService.h"
#include "platform/AM_X11Window.h"
#include "support/ProcessHoldings.h"
#include "support/VstEffectCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kInstances = 8;
constexpr int kEditors = 3;
constexpr VstInt32 kBlock = 256;

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

struct Plugin : qxr_test::OpenedEffect
{
    Plugin() : OpenedEffect(AM_VST_createPlugin(&hostCallback)) {}

    void render()
    {
        float* outputs[] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, kBlock);
    }

    bool editing = false;
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
};

class ManyVst2Instances : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        std::filesystem::remove_all(dataFolder);
        std::filesystem::copy(QXR_FACTORY_DATA_DIR, dataFolder,
                              std::filesystem::copy_options::recursive);
        // The engine's tick runs from the editors' idle calls.
        AM_VST_UiTick::setOwnThreadEnabled(false);
    }

    // One round: kInstances instances each playing a chord, editors on the
    // first kEditors, every editor idled and every instance rendered, then
    // the instances closed in a shuffled order (an open editor first), the
    // editors still open idling and rendering after each close.
    static void round(void* parentWindow, std::mt19937& random)
    {
        std::vector<std::unique_ptr<Plugin>> plugins;
        for (int i = 0; i < kInstances; ++i)
        {
            auto plugin = std::make_unique<Plugin>();
            ASSERT_NE(plugin->effect, nullptr);
            plugin->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
            plugin->dispatch(effSetBlockSize, 0, kBlock);
            plugin->dispatch(effMainsChanged, 0, 1);
            for (const int key : {60, 64, 67})
                plugin->sendMidi(0x90, key, 100);
            plugin->render();
            if (i < kEditors)
            {
                ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parentWindow), 1);
                plugin->editing = true;
            }
            plugins.push_back(std::move(plugin));
        }
        const auto turn = [&plugins](bool editorsOnly)
        {
            for (auto& plugin : plugins)
            {
                if (editorsOnly && !plugin->editing)
                    continue;
                if (plugin->editing)
                    plugin->dispatch(effEditIdle);
                plugin->render();
            }
        };
        turn(false);
        std::shuffle(plugins.begin(), plugins.end(), random);
        while (!plugins.empty())
        {
            if (plugins.back()->editing)
                plugins.back()->dispatch(effEditClose);
            plugins.back()->dispatch(effMainsChanged, 0, 0);
            plugins.pop_back();
            turn(true);
        }
        EXPECT_EQ(AM_Platform::runLoopTimers().runningTimers(), 0u);
    }
};

} // namespace

TEST_F(ManyVst2Instances, RoundsOfMakingAndClosingLeaveNothingBehind)
{
    qxr_test::expectRoundsLeaveNothingBehind("VST2 host", [](void* window, std::mt19937& random)
                                             { round(window, random); });
}
