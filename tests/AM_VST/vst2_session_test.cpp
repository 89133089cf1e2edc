// Long seeded sessions of a musician and a host through the VST2 face: keys,
// the pedal, the mod wheel, programs, the transport, tempo and the voice
// settings changed while notes sound, in blocks of odd sizes, across
// suspends and sample-rate changes; once every key is up and the pedal
// lifted, no voice may go on sounding.
#include "ProductPlugin.h"
#include "SeededSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

// The session through the VST2 face: MIDI by the effect's events, the host's
// time record given with every block, and the voice settings of the engine
// changed as an editor or automation changes them.
class Vst2FaceSession : public qxr_test::SeededSession
{
public:
    explicit Vst2FaceSession(uint32_t seed) : SeededSession(seed)
    {
        plugin.start(48000.0f, kMaxFrames);
        plugin.host.recordCalls = false;
        plugin.host.giveTime = true;
        VstTimeInfo& time = plugin.host.time;
        time.sampleRate = rateHz;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;

        add(7, [this](int32_t offset) { strikeKey(offset); });
        add(6, [this](int32_t offset) { releaseKey(offset); });
        add([this](int32_t offset) { togglePedal(offset); });
        add([this](int32_t) { changeTempo(); });
        add([this](int32_t) { playOrStop(); });
        add([this](int32_t) { locateDrawn(); });
        add([this](int32_t) { programDrawn(); });
        add([this](int32_t offset) { wheelDrawn(offset); });
        add([this](int32_t) { rateDrawn(); });
        add(
            [this](int32_t)
            {
                const int mode = draw(4);
                setEngine("VCC", "Mode", mode);
                done += "mode" + std::to_string(mode) + " ";
            });
        add(
            [this](int32_t)
            {
                const int stack = 1 + draw(3);
                setEngine("VCC", "Voicing", stack);
                done += "stack" + std::to_string(stack) + " ";
            });
        add(
            [this](int32_t)
            {
                setEngine("Seq1", "gate", draw(3));
                setEngine("ENV1", "Trig", draw(5));
                done += "sequencer ";
            });
        add(
            [this](int32_t)
            {
                plugin.dispatch(effMainsChanged, 0, 0);
                plugin.dispatch(effMainsChanged, 0, 1);
                done += "suspend ";
            });
    }

    AM_AudioMan* engine() override { return &plugin.engine(); }

protected:
    void keyDown(int, int key, int velocity, int32_t offset) override
    {
        plugin.sendMidi(0x90, key, velocity, offset);
    }
    void keyUp(int, int key, int32_t offset) override { plugin.sendMidi(0x80, key, 0, offset); }
    // A note-off, or a note-on of velocity 0.
    void releaseInSession(int, int key, int32_t offset) override
    {
        plugin.sendMidi(draw(2) ? 0x80 : 0x90, key, 0, offset);
    }
    void movePedal(bool down, int32_t offset) override
    {
        plugin.sendMidi(0xB0, 64, down ? 127 : 0, offset);
    }
    void moveWheel(int value, int32_t offset) override { plugin.sendMidi(0xB0, 1, value, offset); }
    void setTempo(double bpm) override { plugin.host.time.tempo = bpm; }
    void locate(double quarters) override
    {
        VstTimeInfo& time = plugin.host.time;
        time.ppqPos = quarters;
        time.samplePos = time.ppqPos * 60.0 / time.tempo * rateHz;
        time.flags |= kVstTransportChanged;
    }
    void chooseProgram(int program) override { plugin.dispatch(effSetProgram, 0, program); }
    void changeRate() override
    {
        plugin.dispatch(effMainsChanged, 0, 0);
        plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rateHz));
        plugin.dispatch(effMainsChanged, 0, 1);
        plugin.host.time.sampleRate = rateHz;
    }
    const float* play(int32_t frames) override
    {
        VstTimeInfo& time = plugin.host.time;
        time.barStartPos = std::floor(time.ppqPos / 4.0) * 4.0;
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, frames);
        time.flags &= ~kVstTransportChanged;
        if (time.flags & kVstTransportPlaying)
        {
            time.samplePos += frames;
            time.ppqPos += frames / rateHz * time.tempo / 60.0;
        }
        return left.data();
    }

private:
    void setEngine(const char* module, const char* parameter, int value)
    {
        AM_AudioMan& engine = plugin.engine();
        engine.setParameterValue(engine.findParameterID(module, parameter),
                                 static_cast<float>(value), false);
    }
    void playOrStop()
    {
        VstTimeInfo& time = plugin.host.time;
        time.flags ^= kVstTransportPlaying;
        time.flags |= kVstTransportChanged;
        done += (time.flags & kVstTransportPlaying) ? "play " : "stop ";
        // At a stop a host may send all notes off, which lets go of the keys
        // and the pedal.
        if (!(time.flags & kVstTransportPlaying) && draw(2))
        {
            plugin.sendMidi(0xB0, 123, 0);
            allLetGo();
            done += "all-notes-off ";
        }
    }

    ProductPlugin plugin;
    std::vector<float> left = std::vector<float>(kMaxFrames);
    std::vector<float> right = std::vector<float>(kMaxFrames);
    float* outputs[2] = {left.data(), right.data()};
};

TEST(Vst2Session, EveryVoiceEndsOnceTheKeysAndThePedalAreUpWhateverCameBefore)
{
    qxr_test::expectEveryVoiceEndsAfterSeededSessions<Vst2FaceSession>();
}

} // namespace
