// Dense MIDI through the VST2 plug-in object and the real default patch: a
// host that hands one long block more events than the engine's queue holds
// (a bounce of a busy track, an expressive controller's pressure stream)
// leaves no note sounding for ever and loses no note that starts after the
// flood.
#include "ProductPlugin.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_EventQueue.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "support/VstEffectCalls.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

constexpr VstInt32 kBlock = 8192;
// More moves than the queue holds, spread over the block.
constexpr int kMoves = static_cast<int>(AM_EventQueue::kCapacity) + 1000;

// One host event list of raw messages {status, data 1, data 2, offset}.
struct HostEvents
{
    void add(int status, int first, int second, VstInt32 offset)
    {
        midi.push_back(qxr_test::midiMessage(status, first, second, offset));
    }
    // Moves of one message kind (status and first data byte) over the block.
    void addMoves(int status, int first)
    {
        for (int i = 0; i < kMoves; ++i)
            add(status, first, i % 128, 1 + i * (kBlock - 200) / kMoves);
    }
    VstEvents* list()
    {
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the bytes of the pointer itself
        storage.assign(sizeof(VstEvents) + sizeof(VstEvent*) * midi.size(), 0);
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = static_cast<VstInt32>(midi.size());
        for (size_t i = 0; i < midi.size(); ++i)
            events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        return events;
    }
    std::vector<VstMidiEvent> midi;
    std::vector<uint8_t> storage;
};

struct DensePlugin
{
    DensePlugin()
    {
        plugin.start(48000.0f, kBlock);
        plugin.host.recordCalls = false;
        AM_AudioMan* manager = static_cast<AM_VST_base*>(plugin.effect->object)->getAudioMan();
        circuit = static_cast<AM_VoiceCircuit*>(
            AM_AudioObject::findByShortName(manager->getMainLoop(), "VCC"));
    }
    void run(int blocks)
    {
        for (int block = 0; block < blocks; ++block)
            plugin.effect->processReplacing(plugin.effect, nullptr, outputs, kBlock);
    }
    int sounding() const
    {
        int n = 0;
        for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
            n += circuit->getVoice(v).playing >= 1 ? 1 : 0;
        return n;
    }

    vst_test::ProductPlugin plugin;
    AM_VoiceCircuit* circuit = nullptr;
    std::vector<float> left = std::vector<float>(kBlock);
    std::vector<float> right = std::vector<float>(kBlock);
    float* outputs[2] = {left.data(), right.data()};
};

// The end of a note (its note-off, the pedal's lift, all notes off) comes
// after more controller moves than the queue holds, in the same block; or a
// note-on does, which then sounds.
TEST(Vst2DenseMidi, NotesEndAndStartAfterMoreMovesThanTheQueueHolds)
{
    struct Row
    {
        const char* what;
        std::array<int, 2> moves; // status, first data byte
        std::vector<std::array<int, 4>> before;
        std::vector<std::array<int, 4>> after;
        int sounding;
    };
    const Row rows[] = {
        {"note-off after channel pressure",
         {0xD0, 0},
         {{0x90, 60, 100, 0}},
         {{0x80, 60, 0, 8100}},
         0},
        {"note-off after polyphonic pressure",
         {0xA0, 60},
         {{0x90, 60, 100, 0}},
         {{0x90, 60, 0, 8100}},
         0},
        {"pedal lift after a filter sweep",
         {0xB0, 74},
         {{0x90, 60, 100, 0}, {0xB0, 64, 127, 0}, {0x80, 60, 0, 1}},
         {{0xB0, 64, 0, 8100}},
         0},
        {"all notes off after bends",
         {0xE0, 0},
         {{0x90, 60, 100, 0}, {0x90, 64, 100, 0}},
         {{0xB0, 123, 0, 8100}},
         0},
        {"note-on after wheel moves", {0xB0, 1}, {}, {{0x90, 67, 100, 8100}}, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        DensePlugin dense;
        ASSERT_NE(dense.circuit, nullptr);
        dense.run(1);
        HostEvents events;
        for (const auto& m : row.before)
            events.add(m[0], m[1], m[2], m[3]);
        events.addMoves(row.moves[0], row.moves[1]);
        for (const auto& m : row.after)
            events.add(m[0], m[1], m[2], m[3]);
        dense.plugin.dispatch(effProcessEvents, 0, 0, events.list());
        // The release runs out within a few seconds.
        dense.run(40);
        EXPECT_EQ(dense.sounding(), row.sounding);
    }
}

// A bounce of a dense passage: every key of every channel starts, then all
// of them end, more note events in one block than the queue holds. Notes
// may be lost, none rings on.
TEST(Vst2DenseMidi, ABurstOfMoreNotesThanTheQueueHoldsLeavesNoneRinging)
{
    DensePlugin dense;
    ASSERT_NE(dense.circuit, nullptr);
    dense.run(1);
    HostEvents events;
    for (int channel = 0; channel < 16; ++channel)
        for (int key = 0; key < 128; ++key)
            events.add(0x90 | channel, key, 100, channel * 128 + key);
    for (int channel = 0; channel < 16; ++channel)
        for (int key = 0; key < 128; ++key)
            events.add(0x80 | channel, key, 0, 4000 + channel * 128 + key);
    dense.plugin.dispatch(effProcessEvents, 0, 0, events.list());
    dense.run(40);
    EXPECT_EQ(dense.sounding(), 0);
}

// A mono sound's chord let go by one event list whose note-offs share a
// sample (the end of a host's MIDI region): the note that sounds ends, and
// no other key of the chord starts again.
TEST(Vst2DenseMidi, AMonoChordLetGoAtOneSampleEndsOnTheNoteThatSounds)
{
    DensePlugin dense;
    ASSERT_NE(dense.circuit, nullptr);
    AM_AudioMan& engine = dense.plugin.engine();
    engine.setParameterValue(engine.findParameterID("VCC", "Mode"), 1.0f, false);
    dense.run(1);
    for (const int key : {60, 62, 64, 65})
    {
        dense.plugin.sendMidi(0x90, key, 100, 0);
        dense.run(1);
    }
    HostEvents events;
    for (const int key : {65, 64, 62, 60})
        events.add(0x80, key, 0, 100);
    dense.plugin.dispatch(effProcessEvents, 0, 0, events.list());
    dense.plugin.effect->processReplacing(dense.plugin.effect, nullptr, dense.outputs, 512);
    int ringing = 0;
    for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
    {
        const voiceData& d = dense.circuit->getVoice(v);
        if (d.state == voiceData::idle)
            continue;
        ++ringing;
        EXPECT_EQ(d.key1, 65) << "voice " << v << " state " << d.state;
        EXPECT_NE(d.state, voiceData::held) << "voice " << v;
    }
    EXPECT_EQ(ringing, 1);
}

} // namespace
