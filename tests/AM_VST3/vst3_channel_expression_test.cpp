// A player's expressive controller through the VST3 face and the real
// engine: every note comes on a channel of its own, with its bend, pressure
// and timbre controller sent on that channel just before the note-on, and a
// host passes the controllers as points of the plug-in's MIDI controller
// parameters.
#include "Vst3TestFixture.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace vst3test;

constexpr double kRateHz = 48000.0;
constexpr int32 kLongBlock = 4096;

// The patch's defaults play a key an octave below its equal-tempered
// frequency.
double fundamentalHz(double key)
{
    return 440.0 * std::pow(2.0, (key - 81.0) / 12.0);
}

double rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (const float v : x)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// The real product in long host blocks, with the voice mixer's level
// following the source under test when there is one.
struct Player
{
    explicit Player(int32_t levelSource)
    {
        instance.setup(kRateHz, kLongBlock);
        AM_AudioMan& engine = *instance.object->getAudioMan();
        const auto set = [&](const char* module, const char* name, float value)
        { engine.setParameterValue(engine.findParameterID(module, name), value, false); };
        set("PCore", "CtrlA", 74.0f);
        if (levelSource > 0)
        {
            set("VCA1", "ModSrc", static_cast<float>(levelSource));
            set("VCA1", "ModDpt", 100.0f);
        }
    }
    ParamID controllerID(int16 channel, int16 controller)
    {
        auto* mapping = vst3host::query<IMidiMapping>(instance.component, IID::IMidiMapping);
        ParamID id = 0;
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, channel, controller, id), kResultOk);
        mapping->release();
        return id;
    }
    // One block; its left channel.
    std::vector<float> block()
    {
        instance.process(kLongBlock);
        instance.inChanges.clear();
        instance.events.events.clear();
        return {instance.buffers.left.begin(), instance.buffers.left.begin() + kLongBlock};
    }
    void play(int32_t blocks)
    {
        for (int32_t b = 0; b < blocks; ++b)
            block();
    }
    // Key 60 played on channel 1 for three blocks, the channel's controller
    // at `value` from the note's start; gives the controller's parameter.
    ParamID holdNote(int16 controller, double value)
    {
        const ParamID id = controllerID(1, controller);
        instance.inChanges.set(id, value, 0);
        instance.events.noteOn(1, 60, 0.8f, 16);
        play(3);
        return id;
    }
    // Key 60 played again on channel 1 in the next block: the block's left
    // channel from sample `from` to before `to`.
    std::vector<float> playNoteAgain(size_t from, size_t to)
    {
        instance.events.noteOn(1, 60, 0.8f, 16);
        const std::vector<float> out = block();
        return std::vector<float>(out.begin() + static_cast<std::ptrdiff_t>(from),
                                  out.begin() + static_cast<std::ptrdiff_t>(to));
    }

    Instance instance{"vst3-testhost", true, false};
};

// A note of key 60 heard as its reference sounds (within 1 % of the
// reference's level), and for a bend, at the key's own pitch.
void expectSoundsAsReference(const std::vector<float>& heard, const std::vector<float>& reference,
                             bool bend)
{
    ASSERT_GT(rms(reference), 0.01);
    std::vector<float> difference(heard.size());
    for (size_t i = 0; i < heard.size(); ++i)
        difference[i] = heard[i] - reference[i];
    EXPECT_LT(rms(difference), 0.01 * rms(reference)) << rms(heard) << " " << rms(reference);
    if (bend)
    {
        const double hz = qxr_test::strongestHz(heard, 0, heard.size(), kRateHz,
                                                fundamentalHz(57.0), fundamentalHz(64.0));
        EXPECT_NEAR(1200.0 * std::log2(hz / fundamentalHz(60.0)), 0.0, 10.0);
    }
}

// A block's last point of a controller stands for the block, but a note
// that starts before it takes the value its channel was sent just before
// the note: it sounds as if the channel's previous note had ended there,
// not with what that note left (its bend two semitones up, its full
// pressure, its open timbre) until the block's last point.
TEST(Vst3ChannelExpression, ANoteStartsWithTheValueSentBeforeItInTheBlock)
{
    struct Case
    {
        const char* what;
        int16 controller;
        int32_t levelSource; // the patch's source index, 0: none
        double left;         // what the previous note left
        double reset;        // what the controller sends before the next note
        double later;        // the block's last point, after the note
    };
    const Case cases[] = {
        {"bend", kPitchBend, 0, 1.0, 0.5, 0.5 + 1.0 / 16384.0},
        {"channel pressure", kAfterTouch, 7, 1.0, 0.0, 1.0 / 127.0},
        {"timbre (Control A on controller 74)", 74, 3, 1.0, 0.0, 1.0 / 127.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The next note's block, after a previous note on the channel that
        // left `left` (or, as the reference, the reset value itself).
        const auto nextNote = [&](double left)
        {
            Player player(c.levelSource);
            const ParamID id = player.holdNote(c.controller, left);
            player.instance.events.noteOff(1, 60, 0);
            player.play(24);
            player.instance.inChanges.set(id, c.reset, 0);
            player.instance.inChanges.set(id, c.later, 4000);
            return player.playNoteAgain(512, 3584);
        };
        const std::vector<float> heard = nextNote(c.left);
        const std::vector<float> reference = nextNote(c.reset);
        expectSoundsAsReference(heard, reference, c.controller == kPitchBend);
    }
}

// The host's bypass drops its blocks' events: a bend let back to the
// centre, a pressure and a timbre controller let go while bypassed were
// lost, and the note after the bypass played with what the channel had
// before it (bent two semitones up, at full pressure, with its timbre open).
// It now plays as if the controller had been let go without the bypass.
TEST(Vst3ChannelExpression, AControllerLetGoWhileBypassedActsWhenTheBypassEnds)
{
    struct Case
    {
        const char* what;
        int16 controller;
        int32_t levelSource; // the patch's source index, 0: none
        double before;       // the controller before the bypass
        double letGo;        // where it is let go while bypassed
    };
    const Case cases[] = {
        {"bend", kPitchBend, 0, 1.0, 0.5},
        {"channel pressure", kAfterTouch, 7, 1.0, 0.0},
        {"timbre (Control A on controller 74)", 74, 3, 1.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first block of a note after the bypass, the controller at
        // `before` until the bypass (or, as the reference, at letGo).
        const auto afterBypass = [&](double before)
        {
            Player player(c.levelSource);
            const ParamID id = player.holdNote(c.controller, before);
            player.instance.inChanges.set(AM_VST3_Processor::kBypassID, 1.0, 0);
            player.play(1);
            player.instance.events.noteOff(1, 60, 0);
            player.instance.inChanges.set(id, c.letGo, 100);
            player.play(2);
            player.instance.inChanges.set(AM_VST3_Processor::kBypassID, 0.0, 0);
            return player.playNoteAgain(1024, 4096);
        };
        const std::vector<float> heard = afterBypass(c.before);
        const std::vector<float> reference = afterBypass(c.letGo);
        expectSoundsAsReference(heard, reference, c.controller == kPitchBend);
    }
}

} // namespace
