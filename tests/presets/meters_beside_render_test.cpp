// The product's meters (the LFOs' value, the mapper's run, the sequencer's
// step values and lights, the wheels, the output levels), which the audio
// side writes as it renders, read on another thread through the parameter
// manager as an editor's meters read them. Under ThreadSanitizer (the
// threaded suites) a plain write on the audio side is a report.
#include "ReferenceRenders.h"

#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using qxr_test::reference::ProductPlayer;

TEST(MetersBesideTheRender, EveryMeterIsReadWhileNotesRender)
{
    ProductPlayer player(48000.0);
    ASSERT_NE(player.context, nullptr);
    AM_ParaMan& parameters = *player.manager->getParaMan();
    std::vector<int32_t> meters;
    for (int32_t id = 0; id < parameters.getNumParams(); ++id)
        if ((parameters.getParamsInfo()[id].type & 0xFF) == AM_ParamType::kMeter)
            meters.push_back(id);
    ASSERT_FALSE(meters.empty());
    // The sequencer feeds the filter and the mapper maps CV1, so that their
    // meters move with the notes too.
    namespace S = Quintar_OscSourceList;
    const struct
    {
        const char* module;
        const char* parameter;
        float value;
    } settings[] = {
        {"Filt1", "FMSrc2", float{S::kSeq8}}, {"Filt1", "FMDpt2", 20.0f}, {"MMap1", "Mode", 1.0f},
        {"MMap1", "MSrc", 20.0f /* CV1 */},   {"MMap1", "Num", 10.0f},
    };
    for (const auto& setting : settings)
    {
        const int32_t id = player.id(setting.module, setting.parameter);
        ASSERT_GE(id, 0) << setting.module << ":" << setting.parameter;
        player.manager->setParameterValue(id, setting.value, false);
    }

    // The output levels, a block of bytes the editor's level meters read.
    const int32_t levels = player.id("PCore", "Levels");
    ASSERT_GE(levels, 0);

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 400; ++block)
            {
                if (block % 50 == 0)
                    for (const uint8_t key : {48, 60, 67})
                    {
                        const uint8_t on[3] = {0x90, key, 100};
                        player.manager->receiveMidiBytes(on, 0);
                    }
                if (block % 50 == 40)
                    for (const uint8_t key : {48, 60, 67})
                    {
                        const uint8_t off[3] = {0x80, key, 0};
                        player.manager->receiveMidiBytes(off, 0);
                    }
                player.context->numSamples = 64;
                player.manager->render();
            }
            done = true;
        });
    int reads = 0;
    while (!done)
    {
        for (const int32_t id : meters)
            if (std::isnan(player.manager->getParameterValue(id, false)))
                ADD_FAILURE() << "meter " << id << " read NaN";
        EXPECT_NE(player.manager->getParameterValueComplex(levels), nullptr);
        ++reads;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(reads, 0);
}

} // namespace
