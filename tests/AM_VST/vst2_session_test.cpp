// Long seeded sessions of a musician and a host through the VST2 face: keys,
// the pedal, the mod wheel, programs, the transport, tempo and the voice
// settings changed while notes sound, in blocks of odd sizes, across
// suspends and sample-rate changes; once every key is up and the pedal
// lifted, no voice may go on sounding.
#include "ProductPlugin.h"

#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using vst_test::ProductPlugin;

constexpr VstInt32 kMaxFrames = 1024;

// The voices of the product's voice circuit that sound now.
int32_t soundingVoices(AM_AudioMan& engine)
{
    auto* circuit =
        dynamic_cast<AM_VoiceCircuit*>(engine.getModuleObject(engine.findModule("VCC")));
    if (!circuit)
        return -1;
    int32_t sounding = 0;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
        sounding += circuit->getVoice(v).playing != 0 ? 1 : 0;
    return sounding;
}

// One session: the host plays its blocks with a time record, and before each
// block the musician or the host does one thing drawn from the seed. The
// keys held are a multiset, so a key struck again before its release takes
// two releases, as a host sends overlapping notes of one key. What was done
// is kept for the failure message.
struct Session
{
    explicit Session(uint32_t seed) : random(seed)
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
    }

    int draw(int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); }
    void setEngine(const char* module, const char* parameter, int value)
    {
        AM_AudioMan& engine = plugin.engine();
        engine.setParameterValue(engine.findParameterID(module, parameter),
                                 static_cast<float>(value), false);
    }
    void note(const char* what, int key)
    {
        done += what;
        done += std::to_string(key) + " ";
    }

    void act(VstInt32 frames)
    {
        VstTimeInfo& time = plugin.host.time;
        const VstInt32 offset = frames > 0 ? draw(frames) : 0;
        switch (draw(24))
        {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            {
                const int key = 48 + draw(25);
                plugin.sendMidi(0x90, key, 1 + draw(126), offset);
                held.insert(key);
                note("on", key);
                break;
            }
            case 7:
            case 8:
            case 9:
            case 10:
            case 11:
            case 12:
                if (!held.empty())
                {
                    auto it = held.begin();
                    std::advance(it, draw(static_cast<int>(held.size())));
                    const int key = *it;
                    held.erase(it);
                    // A note-off, or a note-on of velocity 0.
                    plugin.sendMidi(draw(2) ? 0x80 : 0x90, key, 0, offset);
                    note("off", key);
                }
                break;
            case 13:
                pedal = !pedal;
                plugin.sendMidi(0xB0, 64, pedal ? 127 : 0, offset);
                done += pedal ? "pedal-down " : "pedal-up ";
                break;
            case 14:
                time.tempo = 60.0 + draw(140);
                done += "tempo ";
                break;
            case 15:
                time.flags ^= kVstTransportPlaying;
                time.flags |= kVstTransportChanged;
                done += (time.flags & kVstTransportPlaying) ? "play " : "stop ";
                // At a stop a host may send all notes off, which lets go of
                // the keys and the pedal.
                if (!(time.flags & kVstTransportPlaying) && draw(2))
                {
                    plugin.sendMidi(0xB0, 123, 0);
                    held.clear();
                    pedal = false;
                    done += "all-notes-off ";
                }
                break;
            case 16:
                time.ppqPos = draw(32);
                time.samplePos = time.ppqPos * 60.0 / time.tempo * rateHz;
                time.flags |= kVstTransportChanged;
                done += "locate ";
                break;
            case 17:
            {
                const int program = draw(8);
                plugin.dispatch(effSetProgram, 0, program);
                note("program", program);
                break;
            }
            case 18:
                plugin.sendMidi(0xB0, 1, draw(128), offset);
                done += "wheel ";
                break;
            case 19:
            {
                const double rates[] = {44100.0, 48000.0, 96000.0};
                rateHz = rates[draw(3)];
                plugin.dispatch(effMainsChanged, 0, 0);
                plugin.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rateHz));
                plugin.dispatch(effMainsChanged, 0, 1);
                time.sampleRate = rateHz;
                note("rate", static_cast<int>(rateHz));
                break;
            }
            case 20:
            {
                const int mode = draw(4);
                setEngine("VCC", "Mode", mode);
                note("mode", mode);
                break;
            }
            case 21:
            {
                const int stack = 1 + draw(3);
                setEngine("VCC", "Voicing", stack);
                note("stack", stack);
                break;
            }
            case 22:
                setEngine("Seq1", "gate", draw(3));
                setEngine("ENV1", "Trig", draw(5));
                done += "sequencer ";
                break;
            default:
                plugin.dispatch(effMainsChanged, 0, 0);
                plugin.dispatch(effMainsChanged, 0, 1);
                done += "suspend ";
                break;
        }
    }
    void run(VstInt32 frames)
    {
        VstTimeInfo& time = plugin.host.time;
        time.barStartPos = std::floor(time.ppqPos / 4.0) * 4.0;
        plugin.effect->processReplacing(plugin.effect, nullptr, outputs, frames);
        for (VstInt32 i = 0; i < frames; ++i)
            loudest = std::max(loudest, std::fabs(left[static_cast<size_t>(i)]));
        time.flags &= ~kVstTransportChanged;
        if (time.flags & kVstTransportPlaying)
        {
            time.samplePos += frames;
            time.ppqPos += frames / rateHz * time.tempo / 60.0;
        }
    }
    // Every key up (one a block, as a host sends them) and the pedal lifted.
    void letGo()
    {
        for (const int key : held)
        {
            plugin.sendMidi(0x80, key, 0);
            run(256);
        }
        held.clear();
        plugin.sendMidi(0xB0, 64, 0);
        run(256);
    }
    // The peak of blocks of 512 after seconds have passed.
    float peakAfter(double seconds)
    {
        const int blocks = static_cast<int>(seconds * rateHz / 512.0);
        for (int block = 0; block < blocks; ++block)
            run(512);
        float peak = 0.0f;
        for (int block = 0; block < 10; ++block)
        {
            run(512);
            for (size_t i = 0; i < 512; ++i)
                peak = std::max(peak, std::fabs(left[i]));
        }
        return peak;
    }

    ProductPlugin plugin;
    std::mt19937 random;
    double rateHz = 48000.0;
    std::multiset<int> held;
    bool pedal = false;
    // The peak of every block so far: the session is to have sounded.
    float loudest = 0.0f;
    std::string done;
    std::vector<float> left = std::vector<float>(kMaxFrames);
    std::vector<float> right = std::vector<float>(kMaxFrames);
    float* outputs[2] = {left.data(), right.data()};
};

TEST(Vst2Session, EveryVoiceEndsOnceTheKeysAndThePedalAreUpWhateverCameBefore)
{
    // Host blocks of odd sizes, an empty one among them.
    const VstInt32 frames[] = {0, 1, 7, 16, 37, 48, 64, 100, 128, 256, 333, 512, kMaxFrames};
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        Session session(seed);
        for (int step = 0; step < 250; ++step)
        {
            const VstInt32 n = frames[session.draw(static_cast<int>(std::size(frames)))];
            session.act(n);
            session.run(n);
        }
        EXPECT_GT(session.loudest, 0.01f) << "seed " << seed;
        session.letGo();
        const float peak = session.peakAfter(8.0);
        EXPECT_EQ(soundingVoices(session.plugin.engine()), 0)
            << "seed " << seed << ": " << session.done;
        EXPECT_LT(peak, 1e-4f) << "seed " << seed << ": " << session.done;
    }
}

} // namespace
