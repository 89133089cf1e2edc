// Several VST3 instances of the product in one process, each rendering
// chords on an audio thread of its own under the render guard (no heap use
// and no blocking lock while a block renders), while the main thread saves
// and loads their states, sets one up again at another rate between a
// deactivation and an activation, and makes and destroys further instances.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/framework/AM_FastPaths.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>

using namespace vst3test;

namespace
{

constexpr int32 kBlock = 256;
const int16 kChord[] = {48, 55, 64, 67};

// One instance and its thread: chords, automation, controllers and program
// changes, block after block, until asked to stop. The main thread may hold
// it between two blocks to set the instance up again.
class GuardedPlayer
{
public:
    explicit GuardedPlayer(double rate) : instance("vst3-testhost", true, false)
    {
        instance.setup(rate, kBlock);
        instance.component->setActive(1);
        instance.processor->setProcessing(1);
        thread = std::thread([this] { play(); });
    }
    ~GuardedPlayer() { finish(); }
    GuardedPlayer(const GuardedPlayer&) = delete;
    GuardedPlayer& operator=(const GuardedPlayer&) = delete;

    void finish()
    {
        stopAsked.store(true);
        if (thread.joinable())
            thread.join();
    }
    // Runs what between two blocks of the thread.
    template <typename Work>
    void between(Work work)
    {
        holdAsked.store(true);
        while (!held.load())
            std::this_thread::yield();
        work();
        holdAsked.store(false);
        while (held.load())
            std::this_thread::yield();
    }
    int blocks() const { return rendered.load(); }

    Instance instance;
    float peak = 0.0f;
    bool broken = false;

private:
    void play()
    {
        for (int b = 0; !stopAsked.load(); ++b)
        {
            if (holdAsked.load())
            {
                held.store(true);
                while (holdAsked.load())
                    std::this_thread::yield();
                held.store(false);
            }
            for (const int16 key : kChord)
            {
                if (b % 40 == 0)
                    instance.events.noteOn(0, key, 0.8f);
                if (b % 40 == 30)
                    instance.events.noteOff(0, key);
            }
            const int step = b % 40;
            instance.inChanges.set(141, 0.3 + 0.01 * step);
            instance.inChanges.set(AM_VST3_Processor::kControllerBase + 1 * 16, step / 40.0);
            if (step == 20)
                instance.inChanges.set(AM_VST3_Processor::kProgramID, (b / 40 % 3) / 127.0);
            instance.outChanges.clear();
            instance.process(kBlock);
            instance.events.events.clear();
            instance.inChanges.clear();
            for (int32 i = 0; i < kBlock; ++i)
            {
                const float v = instance.buffers.left[static_cast<size_t>(i)];
                if (!std::isfinite(v))
                    broken = true;
                else
                    peak = std::max(peak, std::fabs(v));
            }
            rendered.fetch_add(1);
        }
    }

    std::atomic<bool> stopAsked{false};
    std::atomic<bool> holdAsked{false};
    std::atomic<bool> held{false};
    std::atomic<int> rendered{0};
    std::thread thread;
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
