// The real product while its VST3 host has processed and then stopped: the
// edits the editor makes meanwhile act at once, the state the host saves
// holds them, and processing again changes nothing of it.
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "Vst3TestFixture.h"
#include "support/DelayEchoes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The filter's cutoff turned down while the host does not process, and the
// volume turned at the moment the host stopped: when the host processes
// again (a note arrives) they play as they were left, with no sweep from
// the values before over the first blocks.
TEST(Vst3Stopped, SmoothedValuesSetWhileStoppedPlayAtOnceWhenTheHostProcessesAgain)
{
    for (const Stop& stop : {Stop{"setActive false", true}, Stop{"setProcessing false", false}})
    {
        SCOPED_TRACE(stop.name);
        Instance instance("vst3-testhost", true, false);
        instance.setup(48000.0, 64);
        ASSERT_EQ(instance.component->setActive(true), kResultOk);
        ASSERT_EQ(instance.process(64), kResultOk);
        AM_AudioMan& engine = *instance.object->getAudioMan();
        const auto cutoff = engine.findParameterID("Filt1", "Cutoff");
        const auto volume = engine.findParameterID("VCA1", "Vol");
        ASSERT_TRUE(cutoff >= 0 && volume >= 0);
        const auto played = [&](int32_t id)
        { return *static_cast<const float*>(engine.getParaMan()->getValuePointer(id)); };
        ASSERT_EQ(played(cutoff), 150.0f);

        engine.setParameterValue(volume, 10.0f, false);
        ASSERT_EQ(instance.process(64), kResultOk);
        ASSERT_EQ(instance.process(64), kResultOk);
        ASSERT_GT(played(volume), 10.0f) << "the volume is on its way when the host stops";
        instance.processor->setProcessing(false);
        if (stop.deactivates)
        {
            ASSERT_EQ(instance.component->setActive(false), kResultOk);
        }
        engine.setParameterValue(cutoff, 20.0f, false);
        EXPECT_EQ(played(volume), 10.0f);
        EXPECT_EQ(played(cutoff), 20.0f);

        if (stop.deactivates)
        {
            ASSERT_EQ(instance.component->setActive(true), kResultOk);
        }
        instance.processor->setProcessing(true);
        instance.events.noteOn(0, 60, 1.0f);
        ASSERT_EQ(instance.process(64), kResultOk);
        EXPECT_EQ(played(cutoff), 20.0f);
        EXPECT_EQ(played(volume), 10.0f);
        EXPECT_EQ(engine.getParameterValue(cutoff, false), 20.0f);

        // Playing again, a turn is smoothed as before.
        engine.setParameterValue(cutoff, 120.0f, false);
        ASSERT_EQ(instance.process(64), kResultOk);
        EXPECT_GT(played(cutoff), 20.0f);
        EXPECT_LT(played(cutoff), 120.0f);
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

// A host that deactivates an instance while a chord is held drops the
// note-offs that come while it is inactive: after the activation the chord
// rang on for good, as did the echoes of what played before. An activation
// starts afresh, whether the host processes at once or sets up first, and
// from its first sample: the chord's quick fade-out in the first block was
// heard as a click of the old chord out of the silence. The notes played
// after it sound as usual.
TEST(Vst3Stopped, AnActivationEndsWhatSoundedBeforeTheDeactivation)
{
    for (const bool setsUp : {false, true})
    {
        SCOPED_TRACE(setsUp ? "set up in between" : "activated at once");
        Instance instance("vst3-testhost", true, false);
        instance.setup(48000.0, 512);
        ASSERT_EQ(instance.component->setActive(true), kResultOk);
        // The last block's peak, and the largest since the run began.
        float peak = 0.0f;
        float loudest = 0.0f;
        const auto run = [&](int32 blocks)
        {
            loudest = 0.0f;
            for (int32 block = 0; block < blocks; ++block)
            {
                ASSERT_EQ(instance.process(512), kResultOk);
                instance.events.events.clear();
                peak = 0.0f;
                for (size_t i = 0; i < 512; ++i)
                    peak = std::max(peak, std::fabs(instance.buffers.left[i]));
                loudest = std::max(loudest, peak);
            }
        };
        for (const int16 pitch : {60, 64, 67})
            instance.events.noteOn(0, pitch, 1.0f);
        run(20);
        ASSERT_GT(peak, 0.01f);
        ASSERT_EQ(instance.component->setActive(false), kResultOk);
        if (setsUp)
            instance.setup(48000.0, 512);
        ASSERT_EQ(instance.component->setActive(true), kResultOk);
        run(300);
        EXPECT_LT(loudest, 1.0e-4f) << "nothing of the chord sounds after the activation";
        instance.events.noteOn(0, 72, 1.0f);
        run(10);
        EXPECT_GT(peak, 0.01f) << "a new note sounds";
    }

    // A short note has ended and its echo is still a second away (its taps
    // at 3 and 4.5 seconds at 40 bpm) when the host deactivates: the echo
    // does not come after the activation.
    Instance instance("vst3-testhost", true, false);
    instance.setup(48000.0, 512);
    ASSERT_EQ(instance.component->setActive(true), kResultOk);
    qxr_test::setEchoesOnly(*instance.object->getAudioMan());
    Steinberg::Vst::ProcessContext slow{};
    slow.state = Steinberg::Vst::ProcessContext::kTempoValid;
    slow.tempo = 40.0;
    instance.events.noteOn(0, 60, 1.0f);
    instance.events.noteOff(0, 60, 256);
    for (int32 block = 0; block < 188; ++block)
    {
        ASSERT_EQ(instance.process(512, nullptr, 1, &slow), kResultOk);
        instance.events.events.clear();
    }
    ASSERT_EQ(instance.component->setActive(false), kResultOk);
    ASSERT_EQ(instance.component->setActive(true), kResultOk);
    for (int32 block = 0; block < 470; ++block)
    {
        ASSERT_EQ(instance.process(512, nullptr, 1, &slow), kResultOk);
        ASSERT_EQ(qxr_test::firstSound(instance.buffers.left.data(), 512), -1) << block;
    }
}

} // namespace
