// A long seeded session of a musician and a host for any plug-in face: keys,
// the pedal, the mod wheel, programs, the transport, tempo and sample rates
// drawn from the seed before each host block of odd size, and the check
// that once every key is up and the pedal lifted no voice goes on sounding.
#pragma once

#include "modules/ProductPatchRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// The session's bookkeeping and the acts every face shares; a face says how
// each reaches its plug-in and lists its acts, the shared ones among its
// own, in the order and weight it draws them. The keys held are a multiset
// of channel and key, so a key struck again before its release takes two
// releases, as a host sends overlapping notes of one key. What was done is
// kept for the failure message.
class SeededSession
{
public:
    using Act = std::function<void(int32_t offset)>;
    static constexpr int32_t kMaxFrames = 1024;

    explicit SeededSession(uint32_t seed, int channels = 1) : channels(channels), random(seed) {}
    virtual ~SeededSession() = default;
    SeededSession(const SeededSession&) = delete;
    SeededSession& operator=(const SeededSession&) = delete;

    int draw(int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); }

    // One act drawn from the face's list, at an offset drawn in the block.
    void act(int32_t frames)
    {
        const int32_t offset = frames > 0 ? draw(frames) : 0;
        acts[static_cast<size_t>(draw(static_cast<int>(acts.size())))](offset);
    }
    // One host block; the peak of its left channel joins the session's.
    void run(int32_t frames)
    {
        const float* left = play(frames);
        for (int32_t i = 0; i < frames; ++i)
            loudest = std::max(loudest, std::fabs(left[static_cast<size_t>(i)]));
    }
    // Every key up (one a block, as a host sends them) and the pedal lifted.
    void letGo()
    {
        for (const auto& [channel, key] : held)
        {
            keyUp(channel, key, 0);
            run(256);
        }
        held.clear();
        movePedal(false, 0);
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
            const float* left = play(512);
            for (size_t i = 0; i < 512; ++i)
                peak = std::max(peak, std::fabs(left[i]));
        }
        return peak;
    }

    // The engine of the face's instance, or null.
    virtual AM_AudioMan* engine() = 0;

    // The peak of every block so far: the session is to have sounded.
    float loudest = 0.0f;
    std::string done;

protected:
    // How the shared acts reach the face's plug-in.
    virtual void keyDown(int channel, int key, int velocity, int32_t offset) = 0;
    virtual void keyUp(int channel, int key, int32_t offset) = 0;
    // A release drawn in the session: by default the key's plain release.
    virtual void releaseInSession(int channel, int key, int32_t offset)
    {
        keyUp(channel, key, offset);
    }
    virtual void movePedal(bool down, int32_t offset) = 0;
    virtual void moveWheel(int value, int32_t offset) = 0;
    virtual void setTempo(double bpm) = 0;
    virtual void locate(double quarters) = 0;
    virtual void chooseProgram(int program) = 0;
    // The host stops the instance, sets rateHz and starts it again.
    virtual void changeRate() = 0;
    // Renders one host block with its time and advances the transport;
    // answers the block's left channel.
    virtual const float* play(int32_t frames) = 0;

    // The shared acts, for the face's list.
    void strikeKey(int32_t offset)
    {
        const int key = 48 + draw(25);
        const int channel = channels > 1 ? draw(channels) : 0;
        keyDown(channel, key, 1 + draw(126), offset);
        held.insert({channel, key});
        noteKey("on", channel, key);
    }
    void releaseKey(int32_t offset)
    {
        if (held.empty())
            return;
        auto it = held.begin();
        std::advance(it, draw(static_cast<int>(held.size())));
        const auto [channel, key] = *it;
        held.erase(it);
        releaseInSession(channel, key, offset);
        noteKey("off", channel, key);
    }
    void togglePedal(int32_t offset)
    {
        pedal = !pedal;
        movePedal(pedal, offset);
        done += pedal ? "pedal-down " : "pedal-up ";
    }
    void changeTempo()
    {
        setTempo(60.0 + draw(140));
        done += "tempo ";
    }
    void locateDrawn()
    {
        locate(draw(32));
        done += "locate ";
    }
    void programDrawn()
    {
        const int program = draw(8);
        chooseProgram(program);
        done += "program" + std::to_string(program) + " ";
    }
    void wheelDrawn(int32_t offset)
    {
        moveWheel(draw(128), offset);
        done += "wheel ";
    }
    void rateDrawn()
    {
        const double rates[] = {44100.0, 48000.0, 96000.0};
        rateHz = rates[draw(3)];
        changeRate();
        done += "rate" + std::to_string(static_cast<int>(rateHz)) + " ";
    }
    // count copies of an act, for its weight in the draw.
    void add(int count, const Act& what)
    {
        acts.insert(acts.end(), static_cast<size_t>(count), what);
    }
    void add(const Act& what) { acts.push_back(what); }

    // The keys and the pedal the host let go of itself (all notes off).
    void allLetGo()
    {
        held.clear();
        pedal = false;
    }

    double rateHz = 48000.0;

private:
    void noteKey(const char* what, int channel, int key)
    {
        done += what + std::to_string(key);
        if (channels > 1)
            done += "/" + std::to_string(channel);
        done += " ";
    }

    int channels;
    std::mt19937 random;
    std::vector<Act> acts;
    std::multiset<std::pair<int, int>> held;
    bool pedal = false;
};

// Six seeded sessions of 250 acts, each followed by a host block of a size
// drawn from odd ones (an empty one among them), on a new session of the
// face each: each has sounded, and once every key is up and the pedal
// lifted, no voice sounds and the output is silent eight seconds on.
template <class FaceSession>
void expectEveryVoiceEndsAfterSeededSessions()
{
    const int32_t frames[] = {
        0, 1, 7, 16, 37, 48, 64, 100, 128, 256, 333, 512, SeededSession::kMaxFrames};
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        FaceSession session(seed);
        for (int step = 0; step < 250; ++step)
        {
            const int32_t n = frames[session.draw(static_cast<int>(std::size(frames)))];
            session.act(n);
            session.run(n);
        }
        EXPECT_GT(session.loudest, 0.01f) << "seed " << seed;
        session.letGo();
        const float peak = session.peakAfter(8.0);
        AM_AudioMan* engine = session.engine();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(soundingVoices(*engine), 0) << "seed " << seed << ": " << session.done;
        EXPECT_LT(peak, 1e-4f) << "seed " << seed << ": " << session.done;
    }
}

} // namespace qxr_test
