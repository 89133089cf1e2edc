// Many VST3 instances of the product in one process, as a big project holds
// them: each plays a chord, some have their editors open, and they close in
// another order than they were made. What a round of that leaves behind is
// counted: timers, run-loop handlers, threads, descriptors and tracked
// blocks must not grow from one round to the next.
#include "Vst3TestFixture.h"

#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "platform/AM_TimerService.h"
#include "platform/AM_X11Window.h"
#include "support/ProcessHoldings.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

using namespace vst3test;

namespace
{

constexpr int kInstances = 8;
constexpr int kEditors = 3;
constexpr int32 kBlock = 256;

// An instance and, while its editor is open, the editor's view and frame.
struct Track
{
    std::unique_ptr<Instance> instance;
    std::unique_ptr<vst3host::PlugFrame> frame;
    IPlugView* view = nullptr;
};

class ManyVst3Instances : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        std::filesystem::remove_all(dataFolder);
        std::filesystem::copy(QXR_FACTORY_DATA_DIR, dataFolder,
                              std::filesystem::copy_options::recursive);
    }

    // One round: kInstances instances each playing a chord, editors on the
    // first kEditors, every run loop turned, then the instances closed in
    // a shuffled order (an open editor first, as hosts do), the editors
    // still open ticking and rendering after each close.
    void round(void* parentWindow, std::mt19937& random)
    {
        std::vector<Track> tracks;
        for (int i = 0; i < kInstances; ++i)
        {
            Track track;
            track.instance = std::make_unique<Instance>("vst3-testhost", true, false);
            Instance& instance = *track.instance;
            instance.setup(48000.0, kBlock);
            instance.component->setActive(1);
            instance.processor->setProcessing(1);
            for (const int16 key : {60, 64, 67})
                instance.events.noteOn(0, key, 0.8f);
            ASSERT_EQ(instance.process(kBlock), kResultOk);
            instance.events.events.clear();
            if (i < kEditors)
            {
                track.frame = std::make_unique<vst3host::PlugFrame>();
                track.view = instance.controller->createView("editor");
                ASSERT_NE(track.view, nullptr);
                ASSERT_EQ(track.view->setFrame(plug(track.frame.get())), kResultOk);
                ASSERT_EQ(track.view->attached(parentWindow, "X11EmbedWindowID"), kResultOk);
            }
            tracks.push_back(std::move(track));
        }
        // Every instance's run loop is turned and a block rendered; with
        // editorsOnly, only those with an open editor.
        const auto turn = [&tracks](bool editorsOnly)
        {
            for (Track& track : tracks)
            {
                if (editorsOnly && !track.frame)
                    continue;
                if (track.frame)
                    runLoop(*track.frame, 1);
                track.instance->host.loop.fire();
                ASSERT_EQ(track.instance->process(kBlock), kResultOk);
            }
        };
        turn(false);
        std::shuffle(tracks.begin(), tracks.end(), random);
        while (!tracks.empty())
        {
            Track& last = tracks.back();
            if (last.view)
            {
                EXPECT_EQ(last.view->removed(), kResultOk);
                last.view->setFrame(nullptr);
                last.view->release();
                EXPECT_EQ(last.frame->loop.timerCount(), 0u);
                EXPECT_EQ(last.frame->loop.handlerCount(), 0u);
            }
            last.instance->processor->setProcessing(0);
            last.instance->component->setActive(0);
            tracks.pop_back();
            turn(true);
        }
        EXPECT_EQ(AM_Platform::runLoopTimers().runningTimers(), 0u);
    }
};

} // namespace

TEST_F(ManyVst3Instances, RoundsOfMakingAndClosingLeaveNothingBehind)
{
    qxr_test::expectRoundsLeaveNothingBehind("VST3 host", [this](void* window, std::mt19937& random)
                                             { round(window, random); });
}
