// The real product while its VST3 host has processed and then stopped: the
// edits the editor makes meanwhile act at once, the state the host saves
// holds them, and processing again changes nothing of it.
#include "Vst3TestFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using namespace Steinberg;
using vst3test::Instance;
using vst3test::savedState;

// The ways a host stops: deactivating, or only stopping the processing on
// its user-interface thread.
struct Stop
{
    const char* name;
    bool deactivates;
};

TEST(Vst3Stopped, EditsActAtOnceAndTheSavedStateIsWhatPlaysAfterwards)
{
    for (const Stop& stop : {Stop{"setActive false", true}, Stop{"setProcessing false", false}})
    {
        SCOPED_TRACE(stop.name);
        Instance instance("vst3-testhost", true, false);
        instance.setup(48000.0, 64);
        ASSERT_EQ(instance.component->setActive(true), kResultOk);
        EXPECT_EQ(instance.processor->setProcessing(true), kNotImplemented);
        ASSERT_EQ(instance.process(64), kResultOk);
        EXPECT_EQ(instance.processor->setProcessing(false), kNotImplemented);
        if (stop.deactivates)
        {
            ASSERT_EQ(instance.component->setActive(false), kResultOk);
        }

        // The editor writes its edits to the engine as these calls do.
        AM_AudioMan& engine = *instance.object->getAudioMan();
        const ParamInfo* randomize = engine.findParameter("main", "RnDmB");
        const ParamInfo* voices = engine.findParameter("VCC", "Voices");
        ASSERT_TRUE(randomize && voices);
        const auto randomizeID = static_cast<int32_t>(randomize->ParamID);
        const auto voicesID = static_cast<int32_t>(voices->ParamID);
        const std::vector<char> before = savedState(instance);
        engine.setParameterValue(randomizeID, 1.0f, false);
        EXPECT_EQ(engine.getParameterValue(randomizeID, false), 0.0f) << "the press is over";
        EXPECT_FALSE(savedState(instance) == before) << "the press randomised the patch";

        qxr_test::LogCapture log;
        const auto steps = static_cast<int32_t>(voices->maxValue - voices->minValue) + 1;
        float last = voices->minValue;
        for (int32_t k = 0; k < 3000; ++k)
        {
            last = voices->minValue + static_cast<float>(k % steps);
            engine.setParameterValue(voicesID, last, false);
        }
        EXPECT_FALSE(log.contains("dropped"));
        const std::vector<char> saved = savedState(instance);

        if (stop.deactivates)
        {
            ASSERT_EQ(instance.component->setActive(true), kResultOk);
        }
        instance.processor->setProcessing(true);
        ASSERT_EQ(instance.process(64), kResultOk);
        ASSERT_EQ(instance.process(64), kResultOk);
        EXPECT_EQ(engine.getParameterValue(voicesID, false), last);
        EXPECT_TRUE(savedState(instance) == saved) << "processing again changed the patch";
    }
}

// A host that stops the processing on its audio thread: the edits wait for
// the next block there, and nothing runs on that thread but the answer.
TEST(Vst3Stopped, AStopOnTheAudioThreadLeavesTheEditsToTheNextBlock)
{
    Instance instance("vst3-testhost", true, false);
    instance.setup(48000.0, 64);
    ASSERT_EQ(instance.process(64), kResultOk);
    std::thread audio(
        [&]()
        {
            AM_STD::AudioThreadScope rendering;
            EXPECT_EQ(instance.processor->setProcessing(false), kNotImplemented);
        });
    audio.join();
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const ParamInfo* randomize = engine.findParameter("main", "RnDmB");
    ASSERT_NE(randomize, nullptr);
    const auto randomizeID = static_cast<int32_t>(randomize->ParamID);
    const std::vector<char> before = savedState(instance);
    engine.setParameterValue(randomizeID, 1.0f, false);
    EXPECT_TRUE(savedState(instance) == before) << "the press waits for the block";
    ASSERT_EQ(instance.process(64), kResultOk);
    EXPECT_FALSE(savedState(instance) == before);
}

// A note plays, the host stops: the output meters fall to silence at the
// stop instead of showing the last block's level while no block comes.
TEST(Vst3Stopped, TheOutputMetersFallToSilenceAtTheStop)
{
    for (const Stop& stop : {Stop{"setActive false", true}, Stop{"setProcessing false", false}})
    {
        SCOPED_TRACE(stop.name);
        Instance instance("vst3-testhost", true, false);
        instance.setup(48000.0, 512);
        ASSERT_EQ(instance.component->setActive(true), kResultOk);
        AM_AudioMan& engine = *instance.object->getAudioMan();
        const ParamInfo* level = engine.findParameter("PCore", "outVU");
        ASSERT_NE(level, nullptr);
        const auto reading = [&]()
        { return engine.getParameterValue(static_cast<int32_t>(level->ParamID), false); };
        engine.receiveMidiEvent(0, 0, 69, 127, 0);
        for (int block = 0; block < 20; ++block)
            ASSERT_EQ(instance.process(512), kResultOk);
        ASSERT_GT(reading(), level->minValue) << "the note shows";
        instance.processor->setProcessing(false);
        if (stop.deactivates)
        {
            ASSERT_EQ(instance.component->setActive(false), kResultOk);
        }
        EXPECT_LE(reading(), level->minValue);
    }
}

} // namespace
