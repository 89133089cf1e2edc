// Controller parameters that the host sets on its user-interface thread
// (setParamNormalized of a MIDI controller, a pressure or a bend) while its
// audio thread plays blocks with controller changes of its own: the
// engine's learnt assignments move and learn from both without losing a
// move.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/ProductDataFolder.h"
#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "support/BlockThread.h"
#include "support/LogCapture.h"

#include <thread>

using namespace vst3test;

namespace
{

constexpr int32 kBlock = 256;

ParamID controllerParam(int32 controller, int32 channel)
{
    return AM_VST3_Processor::kControllerBase + static_cast<ParamID>(controller * 16 + channel);
}

// The host's audio thread: a changing controller 21 on the first channel in
// every block.
class ControllerPlayer : public qxr_test::BlockThread
{
public:
    explicit ControllerPlayer(Instance& played) : instance(played) { start(); }
    ~ControllerPlayer() override { finish(); }
    ControllerPlayer(const ControllerPlayer&) = delete;
    ControllerPlayer& operator=(const ControllerPlayer&) = delete;

private:
    void renderBlock(int b) override
    {
        instance.inChanges.set(controllerParam(21, 0), (b % 120 + 1) / 127.0);
        instance.outChanges.clear();
        instance.process(kBlock);
        instance.inChanges.clear();
        take(instance.buffers.left.data(), static_cast<size_t>(kBlock));
    }

    Instance& instance;
};

class HostSetControllersBesideTheRender : public qxr_test::ProductDataFolder
{
};

// A block carrying one controller value, processed on the calling thread.
void playController(Instance& instance, int32 controller, int32 value)
{
    instance.inChanges.set(controllerParam(controller, 0), value / 127.0);
    ASSERT_EQ(instance.process(kBlock), kResultOk);
    instance.inChanges.clear();
}

TEST_F(HostSetControllersBesideTheRender, LearntParametersFollowEveryHostSetWhileBlocksPlay)
{
    Instance instance("vst3-testhost", true, false);
    instance.setup(48000.0, kBlock);
    ASSERT_EQ(instance.component->setActive(1), kResultOk);
    instance.processor->setProcessing(1);
    AM_AudioMan& engine = *instance.object->getAudioMan();
    const int32_t decay = engine.findParameterID("ENV1", "Dec");
    const int32_t attack = engine.findParameterID("ENV1", "Atk");
    const int32_t sustain = engine.findParameterID("ENV1", "Sus");
    ASSERT_GE(decay, 0);
    ASSERT_GE(attack, 0);
    ASSERT_GE(sustain, 0);
    ASSERT_NE(engine.getMidiAssignMap(), nullptr);

    // The decay learns controller 20, the attack controller 21; the decay's
    // values at the two controller values the host sets are noted first.
    engine.learnParameter(decay);
    playController(instance, 20, 100);
    engine.learnParameter(attack);
    playController(instance, 21, 5);
    const float decayAt100 = engine.getParameterValue(decay, false);
    playController(instance, 20, 27);
    const float decayAt27 = engine.getParameterValue(decay, false);
    ASSERT_NE(decayAt100, decayAt27);

    qxr_test::LogCapture log;
    int sets = 0;
    {
        ControllerPlayer player(instance);
        // The host's user-interface thread: controller 20 back and forth,
        // and now and then a learn of the sustain that the user starts in
        // the editor, with the host's controller 22 moved after it.
        while (sets < 3000 || player.blocks() < 200)
        {
            const int32 value = sets % 2 == 0 ? 100 : 27;
            ASSERT_EQ(
                instance.controller->setParamNormalized(controllerParam(20, 0), value / 127.0),
                kResultOk);
            if (sets % 50 == 25)
            {
                // The user presses learn once the moves made before have
                // played.
                const int played = player.blocks() + 2;
                while (player.blocks() < played)
                    std::this_thread::yield();
                engine.learnParameter(sustain);
                ASSERT_EQ(instance.controller->setParamNormalized(controllerParam(22, 0),
                                                                  (sets % 100 + 1) / 127.0),
                          kResultOk);
            }
            ++sets;
        }
        player.finish();
        EXPECT_FALSE(player.broken);
    }
    // The next block plays what the host set last.
    ASSERT_EQ(instance.process(kBlock), kResultOk);
    EXPECT_EQ(engine.getParameterValue(decay, false), sets % 2 == 1 ? decayAt100 : decayAt27);
    EXPECT_FALSE(log.contains("moves nothing")) << log.text();

    // Every assignment is one the user made: the decay on 20, the attack on
    // 21, the sustain on the controller that came after its learn.
    MidiAssignMap& map = *engine.getMidiAssignMap();
    const MidiAssign* records = map.getAssigns();
    for (uint32_t k = 0; k < map.getNumberOfMIDIassigns(); ++k)
    {
        const MidiAssign& a = records[k];
        EXPECT_EQ(a.channel, 1) << k;
        if (a.paramID == decay)
            EXPECT_EQ(a.controller, 20) << k;
        else if (a.paramID == attack)
            EXPECT_EQ(a.controller, 21) << k;
        else
        {
            EXPECT_EQ(a.paramID, sustain) << k;
            EXPECT_TRUE(a.controller == 21 || a.controller == 22) << k;
        }
    }
}

} // namespace
