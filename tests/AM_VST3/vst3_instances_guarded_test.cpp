// Several VST3 instances of the product in one process, each rendering
// chords on an audio thread of its own under the render guard (no heap use
// and no blocking lock while a block renders), while the main thread saves
// and loads their states, sets one up again at another rate between a
// deactivation and an activation, makes and destroys further instances
// (also on two threads at once), opens and closes an editor on one, and
// makes one that reads changed audio preferences and hands them to one
// that plays.
#include "Vst3TestFixture.h"

#include "AM_View/XvfbServer.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "platform/AM_X11Window.h"
#include "support/BlockThread.h"

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using namespace vst3test;

namespace
{

constexpr int32 kBlock = 256;
const int16 kChord[] = {48, 55, 64, 67};
// The published "Delay1: Feedback", which the players automate.
constexpr ParamID kDelayFeedback = 141;

// One instance and its thread: chords, automation, controllers and program
// changes, block after block, until asked to stop. The main thread may hold
// it between two blocks to set the instance up again.
class GuardedPlayer : public qxr_test::BlockThread
{
public:
    // programChanges: whether every 40th block changes the MIDI program.
    explicit GuardedPlayer(double rate, bool programChanges = true)
        : instance("vst3-testhost", true, false), programs(programChanges)
    {
        instance.setup(rate, kBlock);
        instance.component->setActive(1);
        instance.processor->setProcessing(1);
        start();
    }
    ~GuardedPlayer() override { finish(); }
    GuardedPlayer(const GuardedPlayer&) = delete;
    GuardedPlayer& operator=(const GuardedPlayer&) = delete;

    Instance instance;

private:
    void renderBlock(int b) override
    {
        for (const int16 key : kChord)
        {
            if (b % 40 == 0)
                instance.events.noteOn(0, key, 0.8f);
            if (b % 40 == 30)
                instance.events.noteOff(0, key);
        }
        const int step = b % 40;
        instance.inChanges.set(kDelayFeedback, 0.3 + 0.01 * step);
        instance.inChanges.set(AM_VST3_Processor::kControllerBase + 1 * 16, step / 40.0);
        if (step == 20 && programs)
            instance.inChanges.set(AM_VST3_Processor::kProgramID, (b / 40 % 3) / 127.0);
        instance.outChanges.clear();
        instance.process(kBlock);
        instance.events.events.clear();
        instance.inChanges.clear();
        take(instance.buffers.left.data(), static_cast<size_t>(kBlock));
    }

    const bool programs;
};

class InstancesUnderTheRenderGuard : public qxr_test::ProductDataFolder
{
protected:
    void SetUp() override
    {
        ProductDataFolder::SetUp();
        std::filesystem::remove_all(dataFolder);
        std::filesystem::copy(QXR_FACTORY_DATA_DIR, dataFolder,
                              std::filesystem::copy_options::recursive);
    }
};

TEST_F(InstancesUnderTheRenderGuard, ThreeRenderWhileTheMainThreadLoadsAndSetsUp)
{
    std::vector<std::unique_ptr<GuardedPlayer>> players;
    for (const double rate : {48000.0, 44100.0, 48000.0})
        players.push_back(std::make_unique<GuardedPlayer>(rate));
    for (int round = 0; round < 4; ++round)
    {
        {
            Instance extra("vst3-testhost", true, false);
            extra.setup(44100.0, 64);
        }
        vst3host::MemoryStream saved;
        ASSERT_EQ(players[0]->instance.component->getState(plug(&saved)), kResultOk);
        saved.position = 0;
        EXPECT_EQ(players[1]->instance.component->setState(plug(&saved)), kResultOk);
        players[2]->between(
            [&]
            {
                Instance& instance = players[2]->instance;
                instance.processor->setProcessing(0);
                instance.component->setActive(0);
                instance.setup(round % 2 ? 48000.0 : 96000.0, kBlock);
                instance.component->setActive(1);
                instance.processor->setProcessing(1);
            });
        const int until = players[0]->blocks() + 20;
        while (players[0]->blocks() < until)
            std::this_thread::yield();
    }
    for (auto& player : players)
    {
        player->finish();
        EXPECT_FALSE(player->broken);
        EXPECT_GT(player->peak, 0.01f);
    }
}

} // namespace

namespace
{

// A host that loads a project makes its instances on several threads at
// once (and closes them so), while instances made before render.
TEST_F(InstancesUnderTheRenderGuard, InstancesAreMadeOnTwoThreadsAtOnceBesideARender)
{
    writePreferences({"AudioPrefs:SmoothMidiCtrls:OFF", "AudioPrefs:BaseLatencyBuffer16:NO"});
    GuardedPlayer player(48000.0);
    std::vector<std::thread> makers;
    for (int t = 0; t < 2; ++t)
        makers.emplace_back(
            []
            {
                for (int round = 0; round < 3; ++round)
                {
                    Instance made("vst3-testhost", true, false);
                    made.setup(48000.0, 128);
                    made.component->setActive(1);
                    made.component->setActive(0);
                }
            });
    for (std::thread& maker : makers)
        maker.join();
    player.finish();
    EXPECT_FALSE(player.broken);
}

} // namespace

namespace
{

// The editor of one instance open in a window of the host's (on an X
// server of the test's own, with the host's run loop) beside two instances
// that render, one automated and one whose program changes load presets,
// and the host loading that one's state into the edited instance: what
// the audio threads do reaches no other instance's editor, and takes no
// heap and no lock there. (The edited instance does not render: its own
// render beside its editor is another matter.)
TEST_F(InstancesUnderTheRenderGuard, AnOpenEditorBesideTwoInstancesThatRender)
{
    qxr_test::Xvfb server{"1400x1000x24"};
    if (!server.running())
        GTEST_SKIP() << "Xvfb did not start: no X server to open windows on";
    server.useAsDisplay();
    std::string error;
    auto parent =
        AM_Platform::X11ChildWindow::create(server.display(), 0, 1300, 900, error, "VST3 host");
    ASSERT_NE(parent, nullptr) << error;
    vst3host::PlugFrame frame;
    Instance edited("vst3-testhost", true, false);
    edited.setup(48000.0, kBlock);
    edited.component->setActive(1);
    GuardedPlayer automated(48000.0, false);
    GuardedPlayer other(44100.0);
    for (int round = 0; round < 2; ++round)
    {
        IPlugView* view = edited.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->setFrame(plug(&frame)), kResultOk);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent->windowId()), "X11EmbedWindowID"),
                  kResultOk);
        // The other player changes programs every 40 blocks.
        for (const int until = other.blocks() + 50; other.blocks() < until;)
        {
            frame.loop.pollHandlers(5);
            frame.loop.fire();
            if (other.blocks() > until - 30 && other.blocks() < until - 25)
            {
                vst3host::MemoryStream saved;
                ASSERT_EQ(other.instance.component->getState(plug(&saved)), kResultOk);
                EXPECT_EQ(edited.component->setState(plug(&saved)), kResultOk);
            }
        }
        EXPECT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        view->release();
    }
    edited.component->setActive(0);
    for (GuardedPlayer* player : {&automated, &other})
    {
        player->finish();
        EXPECT_FALSE(player->broken);
    }
}

} // namespace

namespace
{

// Another host process saves other audio preferences in the preferences
// file while an instance plays: the next instance made reads the file and
// hands the new choices to the playing one, whose audio thread reads them
// at every block (the MIDI smoothing as the controller ramp, the latency
// buffer as the render's delay). The playing instance takes each choice,
// and the hand-over beside its render is no data race.
TEST_F(InstancesUnderTheRenderGuard, APreferenceReadByANewInstanceReachesOneThatPlays)
{
    writePreferences({"AudioPrefs:SmoothMidiCtrls:SMOOTH", "AudioPrefs:BaseLatencyBuffer16:NO"});
    GuardedPlayer player(48000.0);
    AM_AudioMan* playing = player.instance.object->getAudioMan();
    ASSERT_NE(playing, nullptr);
    ASSERT_EQ(playing->getOptionValue(AM_AudioMan::kOptionMidiSmoothing), 2u);
    const struct
    {
        const char* smoothing;
        const char* latencyBuffer;
        uint32_t smoothingOption;
        uint32_t latencyOption;
    } rounds[] = {{"OFF", "NO", 0, 0},
                  {"LIGHT", "YES", 1, 1},
                  {"LIGHT", "NO", 1, 0},
                  {"SMOOTH", "NO", 2, 0},
                  {"OFF", "YES", 0, 1}};
    for (const auto& round : rounds)
    {
        SCOPED_TRACE(std::string(round.smoothing) + " " + round.latencyBuffer);
        writePreferences({std::string("AudioPrefs:SmoothMidiCtrls:") + round.smoothing,
                          std::string("AudioPrefs:BaseLatencyBuffer16:") + round.latencyBuffer});
        {
            Instance made("vst3-testhost", true, false);
            made.setup(48000.0, 128);
        }
        EXPECT_EQ(playing->getOptionValue(AM_AudioMan::kOptionMidiSmoothing),
                  round.smoothingOption);
        EXPECT_EQ(playing->getOptionValue(AM_AudioMan::kOptionBaseLatency), round.latencyOption);
        const int until = player.blocks() + 10;
        while (player.blocks() < until)
            std::this_thread::yield();
    }
    player.finish();
    EXPECT_FALSE(player.broken);
    EXPECT_GT(player.peak, 0.01f);
}

} // namespace
