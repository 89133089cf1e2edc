// The calls fewer VST3 hosts make, answered by the real product: an
// instance terminated and initialized again, as some hosts and validators
// do, starts with the buses it reports and takes the host's choices anew.
#include "Vst3TestFixture.h"

#include "AM_VST3/AM_VST3_ViewInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using namespace vst3test;

float peakOf(const std::vector<float>& samples, size_t count)
{
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// A mono output accepted before terminate stayed the processor's own after
// initialize rebuilt a stereo bus: both engine channels went to the left
// buffer and the right one was silent.
TEST(Vst3HostCalls, AnInstanceInitializedAgainPlaysOnTheBusItReports)
{
    Instance instance("vst3-testhost", true, false);
    SpeakerArrangement mono = SpeakerArr::kMono;
    ASSERT_EQ(instance.processor->setBusArrangements(nullptr, 0, &mono, 1), kResultOk);
    ASSERT_EQ(instance.component->terminate(), kResultOk);
    ASSERT_EQ(instance.component->initialize(plug(&instance.host)), kResultOk);
    SpeakerArrangement reported = 0;
    ASSERT_EQ(instance.processor->getBusArrangement(kOutput, 0, reported), kResultOk);
    ASSERT_EQ(reported, SpeakerArr::kStereo);
    instance.setup(48000.0, 512);
    instance.events.noteOn(0, 60, 1.0f);
    float left = 0.0f;
    float right = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        left = std::max(left, peakOf(instance.buffers.left, 512));
        right = std::max(right, peakOf(instance.buffers.right, 512));
    }
    EXPECT_GT(left, 0.01f);
    EXPECT_GT(right, 0.01f);
}

// The program a host chose before terminate was taken as chosen already by
// the new engine, which had loaded its initial preset: the host's choice of
// it after initialize (as it restores its song) did nothing.
TEST(Vst3HostCalls, AnInstanceInitializedAgainTakesTheHostsProgramAndControllersAnew)
{
    Instance instance;
    const ParamValue five = 5.0 / 127.0;
    ASSERT_EQ(instance.controller->setParamNormalized(AM_VST3_Processor::kProgramID, five),
              kResultOk);
    const ParamID modWheel = AM_VST3_Processor::kControllerBase + 1 * 16 + 0;
    ASSERT_EQ(instance.controller->setParamNormalized(modWheel, 1.0), kResultOk);
    ASSERT_EQ(instance.component->terminate(), kResultOk);
    AM_VST3_Processor::setAudioManFactory(&makeRecordingAudioMan);
    ASSERT_EQ(instance.component->initialize(plug(&instance.host)), kResultOk);
    AM_VST3_Processor::setAudioManFactory(nullptr);
    RecordingAudioMan* engine = instance.recorder();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(instance.controller->getParamNormalized(AM_VST3_Processor::kProgramID), 0.0);
    EXPECT_EQ(instance.controller->getParamNormalized(modWheel), 0.0);
    ASSERT_EQ(instance.controller->setParamNormalized(AM_VST3_Processor::kProgramID, five),
              kResultOk);
    EXPECT_EQ(engine->programs, std::vector<int32_t>{5});
    EXPECT_EQ(instance.controller->getParamNormalized(AM_VST3_Processor::kProgramID), five);
}

// The editor view was bound to the engine terminate deleted, and the
// processor kept it: measured by a host that still held it, or handed to
// the host again after initialize, it read the deleted engine. A view asked
// for between terminate and initialize was bound to no engine, and was the
// one handed out after initialize.
TEST(Vst3HostCalls, AnInstanceInitializedAgainHasAnEditorOfItsNewEngine)
{
    Instance instance;
    IPlugView* first = instance.controller->createView("editor");
    ASSERT_NE(first, nullptr);
    ViewRect size{};
    EXPECT_EQ(first->getSize(&size), kResultOk);
    ASSERT_EQ(instance.component->terminate(), kResultOk);
    EXPECT_EQ(first->getSize(&size), kResultOk);
    first->release();
    EXPECT_EQ(instance.controller->createView("editor"), nullptr);
    ASSERT_EQ(instance.component->initialize(plug(&instance.host)), kResultOk);
    IPlugView* view = instance.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(static_cast<AM_VST3_ViewInterface*>(view)->getAudioMan(),
              instance.object->getAudioMan());
    size = ViewRect{};
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_GT(size.right - size.left, 0);
    view->release();
}

} // namespace
