// Dense MIDI through the VST3 processor and the real default patch: a host
// block with more note and pressure events than the engine's queue holds
// leaves no note sounding for ever and loses no note that starts after the
// pressure stream.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_EventQueue.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{

// The fixture's buffers hold a block of 4096 samples.
constexpr int32 kBlock = 4096;
constexpr int kMoves = static_cast<int>(AM_EventQueue::kCapacity) + 1000;

struct DenseInstance
{
    DenseInstance() : instance("vst3-testhost", true, false)
    {
        instance.setup(48000.0, kBlock, vst3host::kOffline);
        circuit = static_cast<AM_VoiceCircuit*>(
            AM_AudioObject::findByShortName(instance.object->getAudioMan()->getMainLoop(), "VCC"));
    }
    void run(int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            ASSERT_EQ(instance.process(kBlock), kResultOk);
            instance.events.events.clear();
        }
    }
    int sounding() const
    {
        int n = 0;
        for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
            n += circuit->getVoice(v).playing >= 1 ? 1 : 0;
        return n;
    }
    // A polyphonic pressure stream on one key over the block.
    void pressure(int16 pitch)
    {
        for (int i = 0; i < kMoves; ++i)
        {
            vst3host::Event e{};
            e.type = vst3host::Event::kPolyPressureEvent;
            e.sampleOffset = 1 + i * (kBlock - 200) / kMoves;
            e.polyPressure.channel = 0;
            e.polyPressure.pitch = pitch;
            e.polyPressure.pressure = static_cast<float>(i % 128) / 127.0f;
            e.polyPressure.noteId = -1;
            instance.events.events.push_back(e);
        }
    }

    Instance instance;
    AM_VoiceCircuit* circuit = nullptr;
};

TEST(Vst3DenseMidi, ANoteEndsAndANoteStartsAfterMorePressureThanTheQueueHolds)
{
    DenseInstance dense;
    ASSERT_NE(dense.circuit, nullptr);
    dense.run(1);
    dense.instance.events.noteOn(0, 60, 0.8f, 0);
    dense.pressure(60);
    dense.instance.events.noteOff(0, 60, 4000);
    dense.run(40);
    EXPECT_EQ(dense.sounding(), 0) << "the note-off after the pressure";

    dense.pressure(60);
    dense.instance.events.noteOn(0, 67, 0.8f, 4000);
    dense.run(1);
    EXPECT_EQ(dense.sounding(), 1) << "the note-on after the pressure";
}

// Every key of every channel starts, then ends, in one block.
TEST(Vst3DenseMidi, ABurstOfMoreNotesThanTheQueueHoldsLeavesNoneRinging)
{
    DenseInstance dense;
    ASSERT_NE(dense.circuit, nullptr);
    dense.run(1);
    for (int16 channel = 0; channel < 16; ++channel)
        for (int16 key = 0; key < 128; ++key)
            dense.instance.events.noteOn(channel, key, 0.8f, channel * 128 + key);
    for (int16 channel = 0; channel < 16; ++channel)
        for (int16 key = 0; key < 128; ++key)
            dense.instance.events.noteOff(channel, key, 2048 + channel * 128 + key);
    dense.run(40);
    EXPECT_EQ(dense.sounding(), 0);
}

} // namespace
