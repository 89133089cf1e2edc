// Long seeded sessions of a musician and a host through the VST3 face: keys
// on three channels, the pedal and the mod wheel as controller parameters,
// programs, the transport and tempo of the process context, in blocks of
// odd sizes, across deactivations and sample-rate changes; once every key is
// up and the pedal lifted, no voice may go on sounding.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace
{

using namespace vst3test;

constexpr ParamID kPedal = AM_VST3_Processor::kControllerBase + 64 * 16;
constexpr ParamID kModWheel = AM_VST3_Processor::kControllerBase + 1 * 16;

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

// One session of the product's processor: before each block the musician
// or the host does one thing drawn from the seed. Keys held are kept by
// channel and key, as a multiset: a key struck again before its release
// takes two releases. What was done is kept for the failure message.
struct Session
{
    explicit Session(uint32_t seed) : instance("vst3-testhost", false, false), random(seed)
    {
        activate();
        context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                        ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        context.sampleRate = rateHz;
    }
    ~Session()
    {
        instance.processor->setProcessing(false);
        instance.component->setActive(false);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void activate()
    {
        instance.setup(rateHz, 1024);
        instance.component->setActive(true);
        instance.processor->setProcessing(true);
    }
    int draw(int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); }

    void act(int32 frames)
    {
        instance.events.events.clear();
        instance.inChanges.clear();
        const int32 offset = frames > 0 ? draw(frames) : 0;
        switch (draw(22))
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
                const int channel = draw(3);
                instance.events.noteOn(static_cast<int16>(channel), static_cast<int16>(key),
                                       static_cast<float>(1 + draw(126)) / 127.0f, offset);
                held.insert({channel, key});
                done += "on" + std::to_string(key) + "/" + std::to_string(channel) + " ";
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
                    const auto [channel, key] = *it;
                    held.erase(it);
                    instance.events.noteOff(static_cast<int16>(channel), static_cast<int16>(key),
                                            offset);
                    done += "off" + std::to_string(key) + "/" + std::to_string(channel) + " ";
                }
                break;
            case 13:
                pedal = !pedal;
                instance.inChanges.set(kPedal, pedal ? 1.0 : 0.0);
                done += pedal ? "pedal-down " : "pedal-up ";
                break;
            case 14:
                context.tempo = 60.0 + draw(140);
                done += "tempo ";
                break;
            case 15:
                context.state ^= ProcessContext::kPlaying;
                done += (context.state & ProcessContext::kPlaying) ? "play " : "stop ";
                break;
            case 16:
                context.projectTimeMusic = draw(32);
                done += "locate ";
                break;
            case 17:
                instance.inChanges.set(AM_VST3_Processor::kProgramID, draw(8) / 127.0);
                done += "program ";
                break;
            case 18:
            {
                const double rates[] = {44100.0, 48000.0, 96000.0};
                rateHz = rates[draw(3)];
                instance.processor->setProcessing(false);
                instance.component->setActive(false);
                activate();
                context.sampleRate = rateHz;
                done += "rate" + std::to_string(static_cast<int>(rateHz)) + " ";
                break;
            }
            case 19:
                instance.inChanges.set(kModWheel, draw(128) / 127.0);
                done += "wheel ";
                break;
            default:
                break;
        }
    }
    void run(int32 frames)
    {
        context.barPositionMusic = std::floor(context.projectTimeMusic / 4.0) * 4.0;
        instance.process(frames, nullptr, 1, &context);
        instance.events.events.clear();
        instance.inChanges.clear();
        for (int32 i = 0; i < frames; ++i)
            loudest = std::max(loudest, std::fabs(instance.buffers.left[static_cast<size_t>(i)]));
        if (context.state & ProcessContext::kPlaying)
            context.projectTimeMusic += frames / rateHz * context.tempo / 60.0;
    }
    // Every key up (one a block) and the pedal lifted.
    void letGo()
    {
        for (const auto& [channel, key] : held)
        {
            instance.events.noteOff(static_cast<int16>(channel), static_cast<int16>(key), 0);
            run(256);
        }
        held.clear();
        instance.inChanges.set(kPedal, 0.0);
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
                peak = std::max(peak, std::fabs(instance.buffers.left[i]));
        }
        return peak;
    }

    Instance instance;
    std::mt19937 random;
    ProcessContext context{};
    double rateHz = 48000.0;
    std::multiset<std::pair<int, int>> held;
    bool pedal = false;
    // The peak of every block so far: the session is to have sounded.
    float loudest = 0.0f;
    std::string done;
};

TEST(Vst3Session, EveryVoiceEndsOnceTheKeysAndThePedalAreUpWhateverCameBefore)
{
    // Host blocks of odd sizes, an empty one among them.
    const int32 frames[] = {0, 1, 7, 16, 37, 48, 64, 100, 128, 256, 333, 512, 1024};
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        Session session(seed);
        for (int step = 0; step < 250; ++step)
        {
            const int32 n = frames[session.draw(static_cast<int>(std::size(frames)))];
            session.act(n);
            session.run(n);
        }
        EXPECT_GT(session.loudest, 0.01f) << "seed " << seed;
        session.letGo();
        const float peak = session.peakAfter(8.0);
        AM_AudioMan* engine = session.instance.object->getAudioMan();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(soundingVoices(*engine), 0) << "seed " << seed << ": " << session.done;
        EXPECT_LT(peak, 1e-4f) << "seed " << seed << ": " << session.done;
    }
}

} // namespace
