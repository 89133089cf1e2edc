// Long seeded sessions of a musician and a host through the VST3 face: keys
// on three channels, the pedal and the mod wheel as controller parameters,
// programs, the transport and tempo of the process context, in blocks of
// odd sizes, across deactivations and sample-rate changes; once every key is
// up and the pedal lifted, no voice may go on sounding.
#include "AM_VST/SeededSession.h"
#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

using namespace vst3test;

constexpr ParamID kPedal = AM_VST3_Processor::kControllerBase + 64 * 16;
constexpr ParamID kModWheel = AM_VST3_Processor::kControllerBase + 1 * 16;

// The session of the product's processor: notes by its event list, the
// pedal, the wheel and programs by its parameter changes, and the host's
// time in the process context of every block.
class Vst3FaceSession : public qxr_test::SeededSession
{
public:
    explicit Vst3FaceSession(uint32_t seed)
        : SeededSession(seed, 3), instance("vst3-testhost", false, false)
    {
        activate();
        context.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                        ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        context.sampleRate = rateHz;

        add(7, [this](int32_t offset) { strikeKey(offset); });
        add(6, [this](int32_t offset) { releaseKey(offset); });
        add([this](int32_t offset) { togglePedal(offset); });
        add([this](int32_t) { changeTempo(); });
        add(
            [this](int32_t)
            {
                context.state ^= ProcessContext::kPlaying;
                done += (context.state & ProcessContext::kPlaying) ? "play " : "stop ";
            });
        add([this](int32_t) { locateDrawn(); });
        add([this](int32_t) { programDrawn(); });
        add([this](int32_t) { rateDrawn(); });
        add([this](int32_t offset) { wheelDrawn(offset); });
        // Blocks in which nobody does anything.
        add(2, [](int32_t) {});
    }
    ~Vst3FaceSession() override
    {
        instance.processor->setProcessing(false);
        instance.component->setActive(false);
    }

    AM_AudioMan* engine() override { return instance.object->getAudioMan(); }

protected:
    void keyDown(int channel, int key, int velocity, int32_t offset) override
    {
        instance.events.noteOn(static_cast<int16>(channel), static_cast<int16>(key),
                               static_cast<float>(velocity) / 127.0f, offset);
    }
    void keyUp(int channel, int key, int32_t offset) override
    {
        instance.events.noteOff(static_cast<int16>(channel), static_cast<int16>(key), offset);
    }
    void movePedal(bool down, int32_t) override
    {
        instance.inChanges.set(kPedal, down ? 1.0 : 0.0);
    }
    void moveWheel(int value, int32_t) override
    {
        instance.inChanges.set(kModWheel, value / 127.0);
    }
    void setTempo(double bpm) override { context.tempo = bpm; }
    void locate(double quarters) override { context.projectTimeMusic = quarters; }
    void chooseProgram(int program) override
    {
        instance.inChanges.set(AM_VST3_Processor::kProgramID, program / 127.0);
    }
    void changeRate() override
    {
        instance.processor->setProcessing(false);
        instance.component->setActive(false);
        activate();
        context.sampleRate = rateHz;
    }
    const float* play(int32_t frames) override
    {
        context.barPositionMusic = std::floor(context.projectTimeMusic / 4.0) * 4.0;
        instance.process(frames, nullptr, 1, &context);
        instance.events.events.clear();
        instance.inChanges.clear();
        if (context.state & ProcessContext::kPlaying)
            context.projectTimeMusic += frames / rateHz * context.tempo / 60.0;
        return instance.buffers.left.data();
    }

private:
    void activate()
    {
        instance.setup(rateHz, kMaxFrames);
        instance.component->setActive(true);
        instance.processor->setProcessing(true);
    }

    Instance instance;
    ProcessContext context{};
};

TEST(Vst3Session, EveryVoiceEndsOnceTheKeysAndThePedalAreUpWhateverCameBefore)
{
    qxr_test::expectEveryVoiceEndsAfterSeededSessions<Vst3FaceSession>();
}

} // namespace
