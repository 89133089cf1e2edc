// The voice circuit object: its counts, the pitch of a note, the pedal, the
// held-note ring, the events it refuses, its internal parameters, meters,
// messages, set-up and reset, and the storage of its own parameters.
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuitParams.h"
#include "ParamTestPatch.h"
#include "VoiceRig.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::VoiceRig;

// Own parameter numbers used below.
enum : int32_t
{
    kVoices = 0,
    kVoiceStack = 1,
    kMode = 2,
    kDrift = 9,
    kTuningMode = 10,
    kTranspose = 13,
    kFineTune = 14,
    kPriority = 23,
    kContinuousEnv = 25,
    kInternalNote = 26,
    kInternalVelocity = 27,
    kInternalModWheel = 29,
    kModWheelMeter = 30,
    kInternalPitchWheel = 31,
    kPitchWheelMeter = 32,
    kQuantizeKeys = 33,
};

float ownValue(VoiceRig& rig, int32_t own)
{
    return rig.circuit->getParameterValue(rig.circuit->getCircuitParameterCount() + own);
}

// An object of the instance's host that notes the messages it receives.
class MessageRecorder : public AM_Object
{
public:
    // Room for every message of a test, so that recording during a render
    // does not allocate.
    MessageRecorder() { messages.reserve(1024); }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        messages.push_back(message);
        AM_Object::receiveMessage(sender, message, argument, pointer);
    }
    int count(uint32_t message) const
    {
        int n = 0;
        for (const uint32_t m : messages)
            n += m == message ? 1 : 0;
        return n;
    }
    std::vector<uint32_t> messages;
};

TEST(VoiceCircuitCounts, VoicesStackAndContinuousEnvelopesGiveTheClusterCounts)
{
    const struct
    {
        int32_t voices, stack, continuous;
        int32_t voiceCount, stackSize, inUse, maximum;
    } rows[] = {
        {4, 2, 0, 6, 2, 3, 4}, {4, 2, 1, 6, 2, 3, 3}, {0, 8, 0, 2, 2, 1, 1}, {5, 1, 0, 8, 1, 8, 8},
        {2, 3, 0, 4, 3, 1, 2}, {0, 1, 0, 2, 1, 2, 8}, {3, 2, 1, 5, 2, 2, 2},
    };
    VoiceRig rig;
    for (const auto& row : rows)
    {
        rig.set(kVoices, static_cast<float>(row.voices));
        rig.set(kVoiceStack, static_cast<float>(row.stack));
        rig.set(kContinuousEnv, static_cast<float>(row.continuous));
        EXPECT_EQ(rig.circuit->voiceCount(), row.voiceCount) << row.voices << "/" << row.stack;
        EXPECT_EQ(rig.circuit->stackSize(), row.stackSize) << row.voices << "/" << row.stack;
        EXPECT_EQ(rig.circuit->clustersInUse(), row.inUse) << row.voices << "/" << row.stack;
        EXPECT_EQ(rig.circuit->getMaxVoiceClusters(), row.maximum)
            << row.voices << "/" << row.stack << "/" << row.continuous;
    }
}

TEST(VoiceCircuitCounts, AStackWiderThanTheVoicesIsReportedAndCountsOneCluster)
{
    VoiceRig rig;
    LogCapture log;
    *static_cast<int32_t*>(rig.circuit->getParameterPointer(
        rig.circuit->getCircuitParameterCount() + kVoiceStack)) = 9;
    EXPECT_EQ(rig.circuit->getMaxVoiceClusters(), 1);
    EXPECT_TRUE(log.contains("ALERT: AM_VoiceCircuit::getMaxVoiceClusters() k < 1 - 8 / 9"));
}

TEST(VoiceCircuitPitch, TransposeQuantisationTableDriftAndLimits)
{
    const struct
    {
        int32_t transpose, quantize, drift, voice, note;
        float expected;
    } rows[] = {
        {-12, 0, 0, 0, 60, 60.0f},
        {0, 0, 0, 0, 60, 72.0f},
        {-12, 0x0AB5, 0, 0, 61, 60.0f}, // C major: C sharp plays C
        {-12, 0x0AB5, 0, 0, 66, 65.0f}, // F sharp plays F
        {-12, 0x0AB5, 0, 0, 64, 64.0f},
        {-12, 0, 1, 3, 60, 60.03f},
        {-12, 0, 1, 4, 60, 59.968f},
        {-24, 0x0AB5, 0, 0, 1, -12.0f}, // key -23 is C sharp below C -24
        {24, 0, 0, 0, 127, 163.0f},
        {-24, 0, 0, 0, 2, -10.0f},
    };
    VoiceRig rig;
    for (const auto& row : rows)
    {
        rig.set(kTranspose, static_cast<float>(row.transpose));
        rig.set(kQuantizeKeys, static_cast<float>(row.quantize));
        rig.set(kDrift, static_cast<float>(row.drift));
        EXPECT_NEAR(rig.circuit->notePitch(row.voice, row.note, 0), row.expected, 1e-4)
            << row.transpose << " " << row.quantize << " " << row.note;
    }
}

TEST(VoiceCircuitPitch, TheTuningTableGivesThePitchesWithinTheLimits)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.set(kTuningMode, 1.0f);
    float table[128];
    for (int k = 0; k < 128; ++k)
        table[k] = static_cast<float>(k);
    // Entry n is the pitch of MIDI note n: it retunes that note alone, not
    // the one an octave above.
    table[60] = 60.5f;
    table[62] = 500.0f;
    table[64] = std::nanf("");
    const int32_t local = rig.circuit->getCircuitParameterCount() + 12;
    std::memcpy(rig.circuit->getParameterPointer(local), table, sizeof table);
    EXPECT_NEAR(rig.circuit->notePitch(0, 60, 0), 60.5f, 1e-5);
    EXPECT_EQ(rig.circuit->notePitch(0, 72, 0), 72.0f);
    EXPECT_EQ(rig.circuit->notePitch(0, 48, 0), 48.0f);
    EXPECT_EQ(rig.circuit->notePitch(0, 62, 0), 172.0f);
    // A damaged entry plays the key itself.
    EXPECT_EQ(rig.circuit->notePitch(0, 64, 0), 64.0f);
    rig.circuit->setParameterComplex(local, table, sizeof table);
    EXPECT_EQ(rig.circuit->getSettings()->tuningTable[64], 64.0f);
    // Transposing plays the entry of the note that sounds; notes beyond the
    // table take its last entry.
    rig.set(kTranspose, -11.0f);
    EXPECT_NEAR(rig.circuit->notePitch(0, 59, 0), 60.5f, 1e-5);
    rig.set(kTranspose, 24.0f);
    EXPECT_EQ(rig.circuit->notePitch(0, 120, 0), 127.0f);
}

TEST(VoiceCircuitPitch, ATuningMasterRetunesByTheRatioOfItsFrequency)
{
    VoiceRig rig;
    rig.set(kDrift, 0.0f);
    rig.tuning.connected = true;
    // The master is asked for the MIDI note that sounds.
    rig.tuning.global[60] = rig.tuning.standardFrequency(60) * 2.0;
    EXPECT_NEAR(rig.circuit->notePitch(0, 60, 0), 72.0f, 1e-4);
    EXPECT_NEAR(rig.circuit->notePitch(0, 72, 0), 72.0f, 1e-4);
    rig.tuning.global[61] = rig.tuning.standardFrequency(61) * std::pow(2.0, 0.5 / 12.0);
    EXPECT_NEAR(rig.circuit->notePitch(0, 61, 0), 61.5f, 1e-4);

    // A channel with a table of its own, unless the master filters the note.
    rig.tuning.ownTable[3] = true;
    rig.tuning.channelTables[3][62] = rig.tuning.standardFrequency(63);
    EXPECT_NEAR(rig.circuit->notePitch(0, 62, 3), 63.0f, 1e-4);
    EXPECT_NEAR(rig.circuit->notePitch(0, 62, 4), 62.0f, 1e-4);
    rig.tuning.filtered[3][62] = true;
    EXPECT_NEAR(rig.circuit->notePitch(0, 62, 3), 62.0f, 1e-4);

    // No answer (0 Hz, no number, a key the master has no entry for) leaves
    // the key as it is.
    rig.tuning.global[64] = 0.0;
    rig.tuning.global[65] = std::nan("");
    rig.tuning.global[66] = -440.0;
    EXPECT_EQ(rig.circuit->notePitch(0, 64, 0), 64.0f);
    EXPECT_EQ(rig.circuit->notePitch(0, 65, 0), 65.0f);
    EXPECT_EQ(rig.circuit->notePitch(0, 66, 0), 66.0f);
    rig.set(kTranspose, 24.0f);
    EXPECT_EQ(rig.circuit->notePitch(0, 120, 0), 156.0f);

    rig.tuning.connected = false;
    rig.set(kTranspose, -12.0f);
    EXPECT_EQ(rig.circuit->notePitch(0, 60, 0), 60.0f);
}

TEST(VoiceCircuitPitch, TheAudioManagerAsksTheProcessWideClientUnlessGivenAMaster)
{
    AM_AudioMan manager(nullptr, 2);
    EXPECT_EQ(manager.getTuningMaster(), &AM_Platform::MTSClient::shared());
    qxr_test::ScriptedTuning tuning;
    manager.setTuningMaster(&tuning);
    EXPECT_EQ(manager.getTuningMaster(), &tuning);
    manager.setTuningMaster(nullptr);
    EXPECT_EQ(manager.getTuningMaster(), &AM_Platform::MTSClient::shared());
}

TEST(VoiceCircuitPedal, NoteOffsUnderThePedalWaitForPedalUp)
{
    VoiceRig rig;
    rig.noteOn(60);
    rig.render();
    rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 63.0f);
    rig.render();
    EXPECT_FALSE(rig.circuit->pedalDown(0));
    rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 64.0f);
    rig.noteOff(60, 16);
    rig.render();
    EXPECT_TRUE(rig.circuit->pedalDown(0));
    EXPECT_EQ(rig.circuit->deferredNoteOffs(0, 60), 1);
    EXPECT_EQ(rig.voice(0).state, voiceData::held);
    const size_t gates = rig.module->gateCount;
    rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 0.0f, 32);
    rig.render();
    EXPECT_EQ(rig.circuit->deferredNoteOffs(0, 60), 0);
    EXPECT_EQ(rig.voice(0).state, voiceData::released);
    EXPECT_EQ(rig.gatesSince(gates), "0:0");
}

TEST(VoiceCircuitPedal, InMonoASecondKeyDownLetsTheNoteOffThrough)
{
    VoiceRig rig;
    rig.set(kMode, 1.0f);
    rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 127.0f);
    rig.noteOn(60);
    rig.render();
    rig.noteOn(64);
    rig.render();
    rig.noteOff(64);
    rig.render();
    EXPECT_EQ(rig.circuit->deferredNoteOffs(0, 64), 0);
    EXPECT_EQ(rig.circuit->keysDown(0, 64), 0);
    rig.noteOff(60);
    rig.render();
    EXPECT_EQ(rig.circuit->deferredNoteOffs(0, 60), 1);
    EXPECT_EQ(rig.circuit->keysDown(0, 60), 1);
}

TEST(VoiceCircuitHeldNotes, AFullRingOverwritesItsOldestEntries)
{
    VoiceRig rig;
    int32_t sent = 0;
    for (int32_t channel = 0; channel < 3; ++channel)
        for (int32_t key = 1; key <= 100; ++key, ++sent)
            rig.circuit->handleEvent(AM_MidiEventType::kNote, channel, static_cast<float>(key),
                                     100.0f, 0);
    ASSERT_EQ(sent, 300);
    int32_t channels[300];
    float notes[300];
    const int32_t held = rig.circuit->heldNotes(channels, notes, 300);
    EXPECT_EQ(held, 256);
    EXPECT_EQ(channels[0], 2);
    EXPECT_EQ(notes[0], 100.0f);
    // The 44 oldest (channel 0, keys 1 to 44) are gone.
    EXPECT_EQ(channels[255], 0);
    EXPECT_EQ(notes[255], 45.0f);
    EXPECT_EQ(rig.circuit->keysDown(0, 1), 1);
}

TEST(VoiceCircuitHeldNotes, ReleasedNotesLeaveTheRingAndTheKeyBitmap)
{
    VoiceRig rig;
    for (const float key : {60.0f, 62.0f, 64.0f})
        rig.noteOn(key);
    rig.noteOff(62);
    rig.render();
    int32_t channels[8];
    float notes[8];
    ASSERT_EQ(rig.circuit->heldNotes(channels, notes, 8), 2);
    EXPECT_EQ(notes[0], 64.0f);
    EXPECT_EQ(notes[1], 60.0f);
    const uint8_t* bits = rig.circuit->getSettings()->keyPressed;
    EXPECT_EQ(bits[7], 1u << 4); // key 60; key 62 (bit 6) is clear
    EXPECT_EQ(bits[8], 1u);      // key 64
}

// A key held on one channel stays down, and its note sounds on, whatever
// another channel releases: a note-off for a key that channel never held,
// the same key released there, or its pedal and an all notes off releasing
// it twice.
TEST(VoiceCircuitHeldNotes, AKeyHeldOnOneChannelOutlastsAnotherChannelsNoteOffs)
{
    enum Case
    {
        kStray,
        kSameKey,
        kPedalAndAllNotesOff,
    };
    for (const Case c : {kStray, kSameKey, kPedalAndAllNotesOff})
    {
        SCOPED_TRACE(c);
        VoiceRig rig;
        rig.noteOn(60, 100.0f, 0, 1);
        if (c != kStray)
            rig.noteOn(60);
        rig.render();
        if (c == kPedalAndAllNotesOff)
        {
            rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 127.0f);
            rig.event(AM_MidiEventType::kAllNotesOff, 0, 123.0f, 0.0f);
        }
        else
        {
            rig.noteOff(60);
        }
        rig.renderSamples(64 * 16);
        EXPECT_EQ(rig.circuit->keysDown(1, 60), 1);
        EXPECT_EQ(rig.circuit->getSettings()->keyPressed[7], 1u << 4);
        EXPECT_EQ(rig.voice(0).state, voiceData::held);
        EXPECT_EQ(rig.voice(0).channel, 1);
    }
}

TEST(VoiceCircuitEvents, EventsOutsideTheTablesAreLoggedAndIgnored)
{
    VoiceRig rig;
    const struct
    {
        int32_t type, channel;
        float number, value;
        const char* logged;
    } rows[] = {
        {0, 16, 60.0f, 100.0f, "ignores event 0 on channel 16"},
        {0, -1, 60.0f, 100.0f, "ignores event 0 on channel -1"},
        {2, 300, 0.0f, 0.5f, "ignores event 2 on channel 300"},
        {0, 0, 128.0f, 100.0f, "ignores note 128"},
        {0, 0, -1.0f, 100.0f, "ignores note -1"},
        {0, 0, 1e9f, 100.0f, "ignores note"},
        {0, 0, std::nanf(""), 100.0f, "without a finite value"},
        {0, 0, 60.0f, std::nanf(""), "without a finite value"},
        {3, 0, 1.0f, std::nanf(""), "without a finite value"},
    };
    for (const auto& row : rows)
    {
        LogCapture log;
        rig.circuit->handleEvent(row.type, row.channel, row.number, row.value, 0);
        EXPECT_TRUE(log.contains(row.logged)) << row.logged;
        EXPECT_EQ(rig.voice(0).state, voiceData::idle);
        EXPECT_EQ(rig.circuit->keysDown(0, 60), 0);
    }
    EXPECT_EQ(rig.circuit->getSettings()->modWheelMeter, 0.0f);
    // Key 0 is never played.
    rig.circuit->handleEvent(0, 0, 0.0f, 100.0f, 0);
    rig.circuit->handleEvent(0, 0, 0.4f, 100.0f, 0);
    EXPECT_EQ(rig.circuit->keysDown(0, 0), 0);
    EXPECT_EQ(rig.voice(0).state, voiceData::idle);
    // Unknown types are ignored silently.
    LogCapture log;
    rig.circuit->handleEvent(9, 40, 1.0f, 1.0f, 0);
    EXPECT_EQ(log.text(), "");
}

TEST(VoiceCircuitEvents, ValuesAreLimitedToTheirRanges)
{
    VoiceRig rig;
    rig.circuit->handleEvent(AM_MidiEventType::kNote, 0, 59.6f, 300.0f, 0);
    EXPECT_EQ(rig.voice(0).pendingKey1, 60);
    EXPECT_EQ(rig.voice(0).pendingVelocity, 127);
    rig.circuit->handleEvent(AM_MidiEventType::kPitchBend, 0, 0.0f, 5.0f, 0);
    EXPECT_EQ(rig.circuit->getSettings()->pitchWheelMeter, 100.0f);
    rig.circuit->handleEvent(AM_MidiEventType::kPitchBend, 0, 0.0f, 0.5f, 0);
    EXPECT_EQ(rig.circuit->getSettings()->pitchWheelMeter, 50.0f);
    rig.circuit->handleEvent(AM_MidiEventType::kModWheel, 0, 1.0f, 0.25f, 0);
    EXPECT_EQ(rig.circuit->getSettings()->modWheelMeter, 25.0f);
}

TEST(VoiceCircuitEvents, AllNotesOffReleasesTheChannelsNotesAndClearsTheKeys)
{
    VoiceRig rig;
    rig.noteOn(60);
    rig.noteOn(64);
    rig.noteOn(67, 100.0f, 0, 1);
    rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 127.0f);
    rig.render();
    const size_t gates = rig.module->gateCount;
    rig.event(AM_MidiEventType::kAllNotesOff, 0, 123.0f, 0.0f);
    rig.render();
    EXPECT_EQ(rig.gatesSince(gates), "0:0 1:0");
    EXPECT_FALSE(rig.circuit->pedalDown(0));
    EXPECT_EQ(rig.circuit->keysDown(0, 60), 0);
    // Another channel's key and pedal still hold its note.
    EXPECT_EQ(rig.circuit->keysDown(1, 67), 1);
    rig.renderSamples(64 * 16);
    EXPECT_EQ(rig.voice(2).state, voiceData::held);
}

// All notes off just after a key held on one voice was struck again on a
// voice before it: the note-off sent for the new start releases the held
// voice (a held voice goes before a start), and the start too must end,
// also when the key is struck once more right after.
TEST(VoiceCircuitEvents, AllNotesOffEndsEveryVoiceOfAKeyStruckAgain)
{
    VoiceRig rig;
    for (const float key : {48.0f, 50.0f, 52.0f, 54.0f, 56.0f, 58.0f, 62.0f, 60.0f})
    {
        rig.noteOn(key);
        rig.render();
    }
    ASSERT_EQ(rig.voice(7).key1, 60);
    rig.noteOff(48);
    rig.renderSamples(64 * 8);
    ASSERT_EQ(rig.voice(0).state, voiceData::idle);
    rig.noteOn(60); // voice 0, the oldest idle one
    rig.event(AM_MidiEventType::kAllNotesOff, 0, 123.0f, 0.0f, 32);
    rig.render();
    for (int32_t v = 0; v < 8; ++v)
    {
        const voiceData& d = rig.voice(v);
        EXPECT_TRUE(d.state != voiceData::held &&
                    (d.state != voiceData::startScheduled || d.releasePending))
            << "voice " << v;
    }
    rig.noteOn(60);
    rig.renderSamples(64 * 12);
    int32_t holding = 0;
    for (int32_t v = 0; v < 8; ++v)
        holding += rig.voice(v).state == voiceData::held && rig.voice(v).key1 == 60 ? 1 : 0;
    EXPECT_EQ(holding, 1);
}

// All notes off in a one-voice mode with several keys down releases the
// voice on the note it sounds: no held key takes the voice over (a panic
// started a short new note in mono, and moved a legato voice to the other
// key), and a duo voice goes with the keys between its two.
TEST(VoiceCircuitEvents, AllNotesOffInTheMonoModesReleasesTheSoundingNote)
{
    const struct
    {
        int32_t mode;
        int32_t priority;
        bool pedal;
        std::vector<float> keys;
        int32_t key1, key2; // what the releasing voice sounds
    } rows[] = {
        {1, 0, false, {60, 64}, 64, 64}, {1, 0, true, {60, 64}, 64, 64},
        {1, 2, false, {60, 67}, 67, 67}, {2, 0, false, {60, 64}, 64, 64},
        {2, 1, true, {64, 60}, 60, 60},  {3, 0, false, {60, 64, 67}, 60, 67},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " priority " << row.priority
                                        << " pedal " << row.pedal);
        VoiceRig rig;
        rig.set(kMode, static_cast<float>(row.mode));
        rig.set(kPriority, static_cast<float>(row.priority));
        if (row.pedal)
            rig.event(AM_MidiEventType::kSustain, 0, 64.0f, 127.0f);
        for (const float key : row.keys)
        {
            rig.noteOn(key);
            rig.render();
        }
        int32_t sounding = -1;
        for (int32_t v = 0; v < 8; ++v)
            if (rig.voice(v).state == voiceData::held)
                sounding = v;
        ASSERT_GE(sounding, 0);
        const size_t gates = rig.module->gateCount;
        rig.event(AM_MidiEventType::kAllNotesOff, 0, 123.0f, 0.0f);
        rig.render();
        EXPECT_EQ(rig.gatesSince(gates), std::to_string(sounding) + ":0");
        EXPECT_EQ(rig.voice(sounding).key1, row.key1);
        EXPECT_EQ(rig.voice(sounding).key2, row.key2);
        rig.renderSamples(64 * 40);
        EXPECT_EQ(rig.sounding(), 0);
        EXPECT_EQ(rig.gatesSince(gates), std::to_string(sounding) + ":0");
    }
}

// All notes off on one channel leaves another channel's notes, those its
// pedal holds too, and its pedal up still releases them.
TEST(VoiceCircuitEvents, AllNotesOffLeavesTheOtherChannelsKeysAndPedal)
{
    for (const float controller : {123.0f, 120.0f})
    {
        VoiceRig rig;
        rig.noteOn(60);
        rig.noteOn(64, 100.0f, 0, 1);
        rig.noteOn(67, 100.0f, 0, 1);
        rig.event(AM_MidiEventType::kSustain, 1, 64.0f, 127.0f);
        rig.render();
        rig.noteOff(64, 0, 1);
        rig.event(AM_MidiEventType::kAllNotesOff, 0, controller, 0.0f);
        rig.renderSamples(64 * 16);
        EXPECT_GE(rig.voice(0).state, voiceData::released) << controller;
        for (int32_t v : {1, 2})
            EXPECT_EQ(rig.voice(v).state, voiceData::held) << controller << " voice " << v;
        EXPECT_TRUE(rig.circuit->pedalDown(1));
        EXPECT_EQ(rig.circuit->deferredNoteOffs(1, 64), 1);
        rig.event(AM_MidiEventType::kSustain, 1, 64.0f, 0.0f);
        rig.render();
        EXPECT_GE(rig.voice(1).state, voiceData::releaseScheduled) << controller;
        EXPECT_EQ(rig.voice(2).state, voiceData::held) << controller;
    }
}

// All sound off ends the channel's notes as all notes off does, and fades
// its voices at once, a voice already in its release too; another channel's
// voice plays on.
TEST(VoiceCircuitEvents, AllSoundOffFadesTheChannelsVoicesAtOnce)
{
    VoiceRig rig;
    rig.noteOn(60);
    rig.noteOn(64);
    rig.noteOn(67, 100.0f, 0, 1);
    rig.render();
    rig.noteOff(64);
    rig.render();
    ASSERT_EQ(rig.voice(1).state, voiceData::released);
    rig.event(AM_MidiEventType::kAllNotesOff, 0, 120.0f, 0.0f);
    rig.render();
    for (int32_t v : {0, 1})
        EXPECT_GE(rig.voice(v).state, voiceData::scheduleFastRelease) << v;
    EXPECT_LT(rig.voice(2).state, voiceData::scheduleFastRelease);
    EXPECT_EQ(rig.circuit->keysDown(0, 60), 0);
    rig.renderSamples(64 * 16);
    for (int32_t v : {0, 1})
        EXPECT_EQ(rig.voice(v).state, voiceData::idle) << v;
    EXPECT_EQ(rig.voice(2).state, voiceData::held);
}

// The cut of a host's resume or of a bypass's end (all notes off with
// kAllSoundCut, channel by channel) ends the voices without a gate event:
// the silence is reported once no channel's voice holds a note.
TEST(VoiceCircuitEvents, AllSoundCutReportsTheSilenceOnceNoChannelHoldsANote)
{
    VoiceRig rig;
    MessageRecorder recorder;
    recorder.setHost(rig.manager->getHost());
    rig.noteOn(60);
    rig.noteOn(67, 100.0f, 0, 1);
    rig.render();
    rig.event(AM_MidiEventType::kAllNotesOff, 0, AM_MidiEventType::kAllSoundCut, 0.0f);
    rig.render();
    EXPECT_EQ(rig.voice(0).playing, 0);
    EXPECT_EQ(rig.voice(1).state, voiceData::held);
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesSilent), 0);
    rig.event(AM_MidiEventType::kAllNotesOff, 1, AM_MidiEventType::kAllSoundCut, 0.0f);
    rig.render();
    EXPECT_EQ(rig.sounding(), 0);
    EXPECT_EQ(rig.circuit->getGatedVoices(), 0u);
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesSilent), 1);
    rig.noteOn(64);
    rig.render();
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesActive), 2);
    recorder.setHost(nullptr);
}

TEST(VoiceCircuitInternal, InternalVelocityPlaysTheInternalNoteThroughTheQueue)
{
    VoiceRig rig;
    rig.set(kInternalNote, 60.0f);
    rig.set(kInternalVelocity, 100.0f);
    EXPECT_EQ(rig.voice(0).state, voiceData::idle);
    rig.render();
    EXPECT_EQ(rig.voice(0).state, voiceData::held);
    EXPECT_EQ(rig.voice(0).key1, 60);
    EXPECT_NEAR(rig.voice(0).velocity, 100.0f / 127.0f, 1e-6);
    rig.set(kInternalVelocity, 0.0f);
    rig.render();
    EXPECT_EQ(rig.voice(0).state, voiceData::released);
}

TEST(VoiceCircuitInternal, InternalWheelsSendHundredthsAndTheMetersShowPercent)
{
    VoiceRig rig;
    rig.set(kInternalModWheel, 50.0f);
    rig.set(kInternalPitchWheel, -25.0f);
    rig.render();
    EXPECT_EQ(ownValue(rig, kModWheelMeter), 50.0f);
    EXPECT_EQ(ownValue(rig, kPitchWheelMeter), -25.0f);
    // The main loop's global controllers hear the same events.
    EXPECT_EQ(rig.manager->getMainLoop()->getController(0).target, 0.5f);
    EXPECT_EQ(rig.manager->getMainLoop()->getController(1).target, -0.25f);
}

TEST(VoiceCircuitMessages, ActivityIsReportedOnceUnlessAnotherCircuitIsActive)
{
    VoiceRig rig;
    MessageRecorder recorder;
    recorder.setHost(rig.manager->getHost());
    rig.noteOn(60);
    rig.noteOn(64);
    rig.render();
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesActive), 1);
    rig.noteOff(60);
    rig.render();
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesSilent), 0);
    rig.noteOff(64);
    rig.render();
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesSilent), 1);
    rig.renderSamples(640);
    EXPECT_EQ(recorder.count(AM_Msg::kNoVoiceSounds), 1);

    recorder.sendMessage(0, AM_Msg::kVoicesActive, 0, nullptr);
    rig.noteOn(62);
    rig.render();
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesActive), 1);
    recorder.setHost(nullptr);
}

// The last keys let go while a voice that lost its note fades out quickly
// (to the next note in mono, to the polyphony limit in poly): the silence is
// reported, and the next note reports activity again.
TEST(VoiceCircuitMessages, SilenceIsReportedWhileAVoiceThatLostItsNoteFades)
{
    const struct
    {
        float mode;
        std::vector<float> keys;
    } cases[] = {{1.0f, {60.0f, 64.0f}}, {0.0f, {60.0f, 62.0f, 64.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        VoiceRig rig;
        MessageRecorder recorder;
        recorder.setHost(rig.manager->getHost());
        rig.set(kMode, c.mode);
        rig.set(kVoices, 0.0f); // two voices: the third key takes one
        for (const float key : c.keys)
        {
            rig.noteOn(key);
            rig.render();
        }
        for (const float key : c.keys)
            rig.noteOff(key);
        rig.render();
        EXPECT_EQ(recorder.count(AM_Msg::kVoicesSilent), 1);
        rig.renderSamples(4096);
        ASSERT_EQ(rig.sounding(), 0);
        rig.noteOn(72.0f);
        rig.render();
        EXPECT_EQ(recorder.count(AM_Msg::kVoicesActive), 2);
        recorder.setHost(nullptr);
    }
}

TEST(VoiceCircuitMessages, OldPresetsGetTheirFineTuneDoubledAndEnoughVoices)
{
    qxr_test::ParamTestOwner owner;
    auto* circuit = new AM_VoiceCircuit(&owner, 2);
    owner.addToMainLoop(circuit);
    owner.engage();
    const int32_t fine = owner.idOf("VCC", "FTun");
    const int32_t voices = owner.idOf("VCC", "Voices");
    const int32_t stack = owner.idOf("VCC", "Voicing");
    ASSERT_GE(fine, 0);
    owner.paraMan->setParam(fine, 10.0f, 48000.0f, true);
    owner.paraMan->setParam(voices, 0.0f, 48000.0f, true);
    owner.paraMan->setParam(stack, 4.0f, 48000.0f, true);

    owner.host.broadcast(nullptr, 0, AM_Msg::kStateRead, 2406, nullptr);
    EXPECT_EQ(owner.value(fine), 10.0f);
    owner.host.broadcast(nullptr, 0, AM_Msg::kStateRead, 0, nullptr);
    EXPECT_EQ(owner.value(fine), 10.0f);
    owner.host.broadcast(nullptr, 0, AM_Msg::kStateRead, 2405, nullptr);
    EXPECT_EQ(owner.value(fine), 20.0f);
    EXPECT_EQ(owner.value(voices), 2.0f); // "4" voices hold a stack of 4
    EXPECT_EQ(circuit->voiceCount(), 4);

    owner.paraMan->getParamsInfo()[fine].flags |= AM_ParamFlag::kLocked;
    owner.host.broadcast(nullptr, 0, AM_Msg::kStateRead, 100, nullptr);
    EXPECT_EQ(owner.value(fine), 20.0f);
}

TEST(VoiceCircuitSetup, VoicesStartAtNote69AndResetMarksThemUnscheduled)
{
    VoiceRig rig;
    MessageRecorder recorder;
    recorder.setHost(rig.manager->getHost());
    for (int32_t v = 0; v < 8; ++v)
    {
        EXPECT_EQ(rig.voice(v).key1, 69);
        EXPECT_EQ(rig.voice(v).pitch1, 69.0f);
        EXPECT_EQ(rig.voice(v).state, voiceData::idle);
        EXPECT_EQ(rig.voice(v).chunksTillNextEvent, voiceData::kAfterReset);
    }
    const AM_VoiceSettings* s = rig.circuit->getSettings();
    EXPECT_EQ(s->tuningTable[100], 100.0f);
    EXPECT_EQ(s->maxVoices, 8);
    EXPECT_EQ(s->firstLane, rig.circuit->getFirstSecondIndex());
    EXPECT_EQ(s->modWheelLane, 1);
    EXPECT_EQ(s->childStateSize, rig.module->getVoiceStride());
    // The defaults of the table, without a parameter manager.
    EXPECT_EQ(s->voices, 5);
    EXPECT_EQ(s->transpose, -12);
    EXPECT_EQ(s->glideRange, 100.0f);
    EXPECT_EQ(s->bendUp, 2);
    EXPECT_EQ(s->drift, 1);
    rig.circuit->reset();
    EXPECT_EQ(recorder.count(AM_Msg::kVoicesReset), 1);
    recorder.setHost(nullptr);
}

TEST(VoiceCircuitSetup, TheSmoothedGlideParametersHaveStorage)
{
    qxr_test::ParamTestOwner owner;
    qxr_test::buildParamTestPatch(owner);
    LogCapture log;
    owner.engage();
    EXPECT_FALSE(log.contains("Can't smooth")) << log.text();
    const int32_t glide = owner.idOf("VCC", "Porta");
    ASSERT_GE(glide, 0);
    EXPECT_TRUE(owner.info(glide).flags & AM_ParamFlag::kSmoothed);
    owner.paraMan->setParam(glide, 40.0f, 48000.0f, false);
    for (int block = 0; block < 60; ++block)
        owner.paraMan->processBlock();
    const AM_VoiceCircuit* voice = nullptr;
    for (AM_AudioObject* m : owner.modules)
        if (auto* v = dynamic_cast<AM_VoiceCircuit*>(m))
            voice = v;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getSettings()->glide, 40.0f);
}

TEST(VoiceCircuitSetup, AModuleWithMoreChannelsThanTheCircuitIsRefused)
{
    AM_VoiceCircuit circuit(nullptr, 2);
    qxr_test::ModuleShape shape;
    shape.channels = 3;
    qxr_test::TestModule wide(nullptr, "Wide: Wide", shape);
    LogCapture log;
    EXPECT_FALSE(circuit.add(&wide));
    EXPECT_EQ(log.text(),
              "CIRCUIT ERROR: AudioObject Wide: Wide needs more Channels than available!\n");
    EXPECT_EQ(circuit.getRunCount(), 0);
}

TEST(VoiceCircuitSetup, SourcesAndTheProductsLayout)
{
    const struct
    {
        int32_t n;
        const char* name;
        uint32_t flags;
    } rows[] = {
        {0, "Gate", 0x410002},     {1, "Velocity", 0x30000}, {2, "Pressure", 0x40002},
        {3, "KeyFollow", 0x20001}, {4, "KeyFollow2", 0x1},   {5, "Alternate", 0x1},
        {6, "Random", 0xa0003},    {7, "StackVoice", 0x1},   {8, "VoiceCircuit 8", 0xa0000},
    };
    AM_VoiceCircuit circuit(nullptr, 2);
    EXPECT_EQ(circuit.getModulationOutputs(), 9);
    EXPECT_EQ(circuit.getSecondIndexCount(), 9);
    EXPECT_EQ(circuit.getKind() & 0x60004u, 0x60004u);
    for (const auto& row : rows)
    {
        AM_ModSourceInfo entry{};
        circuit.getModSourceName(row.n, &entry);
        EXPECT_STREQ(entry.name, row.name);
        EXPECT_EQ(entry.flags, row.flags) << row.name;
        EXPECT_EQ(entry.count, 1u);
    }
    AM_VoiceCircuitOptions reduced;
    reduced.configuration = AM_VoiceCircuitConfig::Reduced;
    AM_VoiceCircuit product(nullptr, 2, reduced);
    product.setStandardLayout();
    EXPECT_EQ(product.getModulationOutputs(), 8);
    EXPECT_EQ(product.getSecondIndexCount(), 8);
    EXPECT_EQ(product.getOwnParameterCount(), 34);
    EXPECT_EQ(product.getParameterCount(), 34);
    // It hears its own note starts and releases, for its activity report.
    EXPECT_TRUE(product.hasKind(AM_Kind::kGateChain));
    EXPECT_TRUE(product.hasKind(AM_Kind::kMidiChain));
}

} // namespace
