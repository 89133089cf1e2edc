// The real product while its VST2 host has played and then suspended the
// plug-in or stopped its processing: edits the editor makes meanwhile act at
// once, the state the host saves holds what the editor shows, resuming
// changes nothing of it, and what sounded at the suspend does not sound on
// after the resume.
#include "AM_VST/common/AM_VST_View_Interface.h"
#include "AM_View/AM_ViewMan.h"
#include "ProductPlugin.h"
#include "support/DelayEchoes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

class Vst2Suspended : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(rig.effect, nullptr);
        plugin = static_cast<AM_VST_base*>(rig.effect->object);
        rig.start(48000.0f, kBlock);
        provider = std::make_unique<AM_VST_View_Interface>(plugin);
        viewMan = std::make_unique<AM_ViewMan>(provider.get());
        // The host has played: edits from now on wait for its blocks.
        block();
        rig.dispatch(effMainsChanged, 0, 0);
    }
    void TearDown() override
    {
        viewMan->beforeDelete();
        viewMan.reset();
        provider.reset();
    }
    void block()
    {
        float left[kBlock] = {};
        float right[kBlock] = {};
        float* outputs[] = {left, right};
        plugin->processReplacing(nullptr, outputs, kBlock);
    }
    void resume()
    {
        rig.dispatch(effMainsChanged, 0, 1);
        block();
        block();
    }
    int32_t idOf(const char* module, const char* name)
    {
        const ParamInfo* info = provider->findParameter(module, name);
        return info ? static_cast<int32_t>(info->ParamID) : -1;
    }

    static constexpr int kBlock = 64;
    ProductPlugin rig;
    AM_VST_base* plugin = nullptr;
    std::unique_ptr<AM_VST_View_Interface> provider;
    std::unique_ptr<AM_ViewMan> viewMan;
};

// The Randomize button acts on the press: the patch changes while the host
// is suspended, the host saves the new patch, and an undo made before the
// host resumes is what plays afterwards.
TEST_F(Vst2Suspended, RandomizeActsAtOnceAndAnUndoBeforeTheResumeStays)
{
    const int32_t randomize = idOf("main", "RnDmB");
    ASSERT_GE(randomize, 0);
    const std::vector<uint8_t> before = provider->getStateInfo(nullptr);
    const float press = 1.0f;
    provider->view_setParameter(randomize, &press);
    viewMan->timer();

    const std::vector<uint8_t> randomized = provider->getStateInfo(nullptr);
    const std::string saved = rig.chunk(false);
    EXPECT_FALSE(randomized == before) << "the press randomised the patch";
    EXPECT_EQ(provider->getParameterValue(randomize, false), 0.0f) << "the button is up again";
    resume();
    EXPECT_TRUE(rig.chunk(false) == saved) << "resuming randomised nothing more";

    // Again while suspended, and undone before the host plays.
    rig.dispatch(effMainsChanged, 0, 0);
    provider->view_setParameter(randomize, &press);
    provider->setStateInfo(randomized.data(), static_cast<int32_t>(randomized.size()), nullptr);
    const std::string undone = rig.chunk(false);
    resume();
    EXPECT_TRUE(rig.chunk(false) == undone) << "the undone press does not come back";
}

// A selector turned back and forth for long while suspended: every step
// counts, none is dropped, and the last one is what the host saves and plays.
TEST_F(Vst2Suspended, ALongRunOfStepsEndsOnTheLastStepShownAndPlayed)
{
    const int32_t voices = idOf("VCC", "Voices");
    ASSERT_GE(voices, 0);
    const ParamInfo& info = *provider->getParamInfo(voices, false);
    const auto steps = static_cast<int32_t>(info.maxValue - info.minValue) + 1;
    ASSERT_GT(steps, 2);
    qxr_test::LogCapture log;
    float value = info.minValue;
    for (int32_t k = 0; k < 3000; ++k)
    {
        value = info.minValue + static_cast<float>(k % steps);
        provider->view_setParameter(voices, &value);
    }
    EXPECT_FALSE(log.contains("dropped")) << log.text().substr(0, 400);
    EXPECT_EQ(provider->getParameterValue(voices, false), value);
    const std::string saved = rig.chunk(false);
    resume();
    EXPECT_EQ(rig.engine().getParameterValue(voices, false), value);
    EXPECT_TRUE(rig.chunk(false) == saved);
}

// A host that stops its processing with effStopProcess and leaves the
// instance resumed calls no block until its effStartProcess: the Randomize
// button waited for that block, so the press changed nothing on screen or
// in the saved state until the host played again. Such a stop now applies
// what waits, as a suspend does, and starting again changes nothing of it.
TEST(Vst2StopProcess, RandomizeActsAtOnceWhileTheHostStandsStopped)
{
    constexpr VstInt32 kFrames = 64;
    ProductPlugin rig;
    ASSERT_NE(rig.effect, nullptr);
    auto* plugin = static_cast<AM_VST_base*>(rig.effect->object);
    rig.start(48000.0f, kFrames);
    AM_VST_View_Interface provider(plugin);
    AM_ViewMan viewMan(&provider);
    // The host renders on its audio thread, and starts and stops on this one.
    const auto render = [plugin](int blocks)
    {
        std::thread audio(
            [plugin, blocks]()
            {
                float left[kFrames] = {};
                float right[kFrames] = {};
                float* outputs[] = {left, right};
                for (int block = 0; block < blocks; ++block)
                    plugin->processReplacing(nullptr, outputs, kFrames);
            });
        audio.join();
    };
    rig.dispatch(effStartProcess);
    render(1);
    rig.dispatch(effStopProcess);

    const ParamInfo* randomize = provider.findParameter("main", "RnDmB");
    ASSERT_NE(randomize, nullptr);
    const std::vector<uint8_t> before = provider.getStateInfo(nullptr);
    const float press = 1.0f;
    provider.view_setParameter(static_cast<int32_t>(randomize->ParamID), &press);
    viewMan.timer();
    EXPECT_FALSE(provider.getStateInfo(nullptr) == before) << "the press randomised the patch";
    const std::string saved = rig.chunk(false);

    rig.dispatch(effStartProcess);
    render(2);
    EXPECT_TRUE(rig.chunk(false) == saved) << "starting again randomised nothing more";
    viewMan.beforeDelete();
}

// A suspended instance gets no events, so a host that suspends it while a
// chord is held never sends the chord's note-offs: after the resume the
// chord rang on for good. The resume ends it, whether the host resumes at
// once or sets another rate in between, and from the resume's first sample:
// the chord's quick fade-out in the first block after the resume was heard
// as a click of the old chord (at full level for a few milliseconds) out of
// the silence. A note handed in the first block after the resume sounds as
// usual.
TEST(Vst2Resume, AResumeEndsTheNotesHeldAtTheSuspend)
{
    constexpr VstInt32 kFrames = 512;
    for (const bool newRate : {false, true})
    {
        SCOPED_TRACE(newRate ? "another rate in between" : "resumed at once");
        ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, kFrames);
        plugin.host.recordCalls = false;
        std::vector<float> left(kFrames);
        std::vector<float> right(kFrames);
        float* outputs[] = {left.data(), right.data()};
        // The last block's peak, and the largest since the run began.
        float peak = 0.0f;
        float loudest = 0.0f;
        const auto run = [&](int blocks)
        {
            loudest = 0.0f;
            for (int block = 0; block < blocks; ++block)
            {
                plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
                peak = 0.0f;
                for (const float sample : left)
                    peak = std::max(peak, std::fabs(sample));
                loudest = std::max(loudest, peak);
            }
        };
        for (const int key : {60, 64, 67})
            plugin.sendMidi(0x90, key, 100);
        run(20);
        ASSERT_GT(peak, 0.01f);
        plugin.dispatch(effMainsChanged, 0, 0);
        if (newRate)
            plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        plugin.dispatch(effMainsChanged, 0, 1);
        run(300);
        EXPECT_LT(loudest, 1.0e-4f) << "nothing of the chord sounds after the resume";
        plugin.dispatch(effMainsChanged, 0, 0);
        plugin.dispatch(effMainsChanged, 0, 1);
        plugin.sendMidi(0x90, 72, 100);
        run(10);
        EXPECT_GT(peak, 0.01f) << "a note of the first block after a resume sounds";
    }
}

// A short note has ended and its echo is still a second away (its taps at
// 3 and 4.5 seconds at 40 bpm) when the host suspends the instance: the
// echo does not come after the resume, while without the suspend it does.
TEST(Vst2Resume, AResumeDropsTheEchoesStillToCome)
{
    constexpr VstInt32 kFrames = 512;
    for (const bool suspends : {false, true})
    {
        SCOPED_TRACE(suspends ? "suspended and resumed" : "played on");
        ProductPlugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        plugin.start(48000.0f, kFrames);
        plugin.host.recordCalls = false;
        plugin.host.giveTime = true;
        plugin.host.time.tempo = 40.0;
        plugin.host.time.flags = kVstTempoValid;
        qxr_test::setEchoesOnly(plugin.engine());
        std::vector<float> left(kFrames);
        std::vector<float> right(kFrames);
        float* outputs[] = {left.data(), right.data()};
        plugin.sendMidi(0x90, 60, 127);
        plugin.sendMidi(0x80, 60, 0, 256);
        for (int block = 0; block < 188; ++block)
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
        if (suspends)
        {
            plugin.dispatch(effMainsChanged, 0, 0);
            plugin.dispatch(effMainsChanged, 0, 1);
        }
        bool echoed = false;
        for (int block = 0; block < 470 && !echoed; ++block)
        {
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kFrames);
            echoed = qxr_test::firstSound(left.data(), left.size()) >= 0;
        }
        EXPECT_EQ(echoed, !suspends);
    }
}

} // namespace
