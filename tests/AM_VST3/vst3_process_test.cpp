// The processor's block: parameter changes, controllers, notes, transport,
// buffers, meters and the restart flags it raises.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "AudioModulesFrame/framework/ParamInfo.h"
#include "platform/AM_TimerService.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <xmmintrin.h>

using namespace vst3test;

namespace
{

// The first published float parameter with a real range.
int32_t publishedFloatParameter(AM_AudioMan* engine)
{
    for (int32_t i = 0; i < engine->getNumParameters(true); ++i)
    {
        const ParamInfo* info = engine->getParamInfo(i, true);
        if (info && (info->type & 0xFF) == AM_ParamType::kFloat && info->maxValue > info->minValue)
            return i;
    }
    return -1;
}

// Plays 400 blocks of 512 samples with the events queued so far in the
// first: the loudest sample of the last ten, long after any release ends.
float peakAfterTheRelease(Instance& instance)
{
    float peak = 0.0f;
    for (int block = 0; block < 400; ++block)
    {
        EXPECT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        for (int32 i = 0; block >= 390 && i < 512; ++i)
            peak = std::max(peak, std::fabs(instance.buffers.left[static_cast<size_t>(i)]));
    }
    return peak;
}

// Plays key 60 twice in one block from a host that names no notes, at
// +30 and +70 cents (keys 60.3 and 60.7 in the engine).
void playKey60WithTwoTunings(Instance& instance)
{
    instance.events.noteOn(0, 60, 1.0f, 0, 30.0f);
    instance.events.noteOn(0, 60, 1.0f, 100, 70.0f);
    ASSERT_EQ(instance.process(512), kResultOk);
    instance.events.events.clear();
}

// Queues a note-off without a note identifier on channel 0.
void addUnnamedNoteOff(Instance& instance, int16 pitch, float tuning)
{
    vst3host::Event off{};
    off.type = vst3host::Event::kNoteOffEvent;
    off.noteOff = vst3host::NoteOffEvent{0, pitch, 0.5f, -1, tuning};
    instance.events.addEvent(off);
}

} // namespace

TEST(Vst3Process, OnlyTheLastPointOfAQueueIsApplied)
{
    Instance instance;
    instance.setup();
    AM_AudioMan* engine = instance.object->getAudioMan();
    const int32_t id = publishedFloatParameter(engine);
    ASSERT_GE(id, 0);
    const ParamInfo* info = engine->getParamInfo(id, true);
    int32 index = 0;
    int32 point = 0;
    auto* queue = instance.inChanges.addParameterData(static_cast<ParamID>(id), index);
    queue->addPoint(0, 0.1, point);
    queue->addPoint(10, 0.9, point);
    queue->addPoint(20, 0.25, point);
    ASSERT_EQ(instance.process(64), kResultOk);
    const float expected = info->minValue + (info->maxValue - info->minValue) * 0.25f;
    EXPECT_NEAR(engine->getParameterValue(id, true), expected, 1e-4f);
    EXPECT_NEAR(instance.controller->getParamNormalized(static_cast<ParamID>(id)), 0.25, 1e-5);
}

TEST(Vst3Process, ControllerParametersBecomeControlChangesPressureAndBend)
{
    Instance instance;
    instance.setup();
    RecordingAudioMan* engine = instance.recorder();
    ASSERT_NE(engine, nullptr);
    instance.inChanges.set(200000 + 7 * 16 + 3, 0.5, 5);    // CC 7, channel 4
    instance.inChanges.set(200000 + 128 * 16 + 1, 0.75, 9); // pressure, channel 2
    instance.inChanges.set(200000 + 129 * 16 + 0, 1.0, 11); // bend up
    instance.inChanges.set(200000 + 129 * 16 + 2, 0.5, 12); // bend centre
    ASSERT_EQ(instance.process(64), kResultOk);
    ASSERT_EQ(engine->controllers.size(), 1u);
    EXPECT_EQ(engine->controllers[0].channel, 3);
    EXPECT_EQ(engine->controllers[0].controller, 7);
    EXPECT_EQ(engine->controllers[0].value, 64);
    EXPECT_EQ(engine->controllers[0].offset, 5);
    ASSERT_EQ(engine->events.size(), 3u);
    EXPECT_EQ(engine->events[0].type, 4);
    EXPECT_EQ(engine->events[0].channel, 1);
    EXPECT_EQ(engine->events[0].key, -1.0f);
    EXPECT_FLOAT_EQ(engine->events[0].value, 0.75f);
    EXPECT_EQ(engine->events[1].type, 2);
    EXPECT_FLOAT_EQ(engine->events[1].value, 1.0f);
    EXPECT_FLOAT_EQ(engine->events[2].value, 0.0f);
    EXPECT_EQ(instance.object->getControllerValue(7 * 16 + 3), 64);
    EXPECT_NEAR(instance.controller->getParamNormalized(200000 + 7 * 16 + 3), 64.0 / 127.0, 1e-9);
}

TEST(Vst3Process, AControllerChangeFromTheHostReachesTheEngineOnce)
{
    Instance instance;
    instance.setup();
    RecordingAudioMan* engine = instance.recorder();
    ASSERT_NE(engine, nullptr);
    // The host sets the proxy parameters and passes the same changes
    // through the next block.
    const ParamID cc = 200000 + 7 * 16 + 3;
    const ParamID bend = 200000 + 129 * 16 + 2;
    EXPECT_EQ(instance.controller->setParamNormalized(cc, 0.5), kResultOk);
    EXPECT_EQ(instance.controller->setParamNormalized(bend, 0.75), kResultOk);
    instance.inChanges.set(cc, 0.5);
    instance.inChanges.set(bend, 0.75);
    ASSERT_EQ(instance.process(64), kResultOk);
    ASSERT_EQ(engine->controllers.size(), 1u);
    EXPECT_EQ(engine->controllers[0].value, 64);
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_FLOAT_EQ(engine->events[0].value, 0.5f);
    // A new value is a new event; a bend finer than seven bits is one too.
    instance.inChanges.clear();
    instance.inChanges.set(cc, 1.0);
    instance.inChanges.set(bend, 0.7505);
    ASSERT_EQ(instance.process(64), kResultOk);
    ASSERT_EQ(engine->controllers.size(), 2u);
    EXPECT_EQ(engine->controllers[1].value, 127);
    EXPECT_EQ(engine->events.size(), 2u);
}

// All sound off, reset all controllers, all notes off and the omni and mono
// mode messages act each time the host sends them, though their value is the
// same; after one, the bend and the pedal the host sent last reach the
// engine again when it sends them.
TEST(Vst3Process, ChannelCommandsActEveryTimeAndWhatTheyResetActsAgain)
{
    for (const int32_t command : {120, 121, 123, 124, 125, 126, 127})
    {
        SCOPED_TRACE(command);
        Instance instance;
        instance.setup();
        RecordingAudioMan* engine = instance.recorder();
        ASSERT_NE(engine, nullptr);
        const ParamID bend = 200000 + 129 * 16 + 2;
        const ParamID pedal = 200000 + 64 * 16 + 2;
        const auto block = [&](std::initializer_list<std::pair<ParamID, double>> changes)
        {
            instance.inChanges.clear();
            for (const auto& [id, value] : changes)
                instance.inChanges.set(id, value);
            ASSERT_EQ(instance.process(64), kResultOk);
        };
        block({{bend, 1.0}, {pedal, 1.0}});
        ASSERT_EQ(engine->controllers.size(), 1u);
        ASSERT_EQ(engine->events.size(), 1u);
        const auto id = static_cast<ParamID>(200000 + command * 16 + 2);
        block({{id, 0.0}});
        block({{id, 0.0}});
        ASSERT_EQ(engine->controllers.size(), 3u);
        for (size_t i : {1u, 2u})
        {
            EXPECT_EQ(engine->controllers[i].controller, command);
            EXPECT_EQ(engine->controllers[i].channel, 2);
        }
        block({{bend, 1.0}, {pedal, 1.0}});
        ASSERT_EQ(engine->controllers.size(), 4u);
        EXPECT_EQ(engine->controllers[3].controller, 64);
        EXPECT_EQ(engine->controllers[3].value, 127);
        EXPECT_EQ(engine->events.size(), 2u);
        // A value in a later block is the controller sending it again.
        block({{bend, 1.0}, {pedal, 1.0}});
        EXPECT_EQ(engine->controllers.size(), 5u);
        EXPECT_EQ(engine->events.size(), 3u);
    }
}

// A pianist lifts the sustain pedal and presses it again between two
// chords; a host hands both moves as points of one block's queue. The lift
// ends the notes the pedal held, and the pedal holds what comes after it;
// an engine that took the last point alone kept the old chord ringing.
TEST(Vst3Process, APedalLiftedAndPressedAgainInOneBlockReleasesTheNotesItHeld)
{
    Instance instance;
    instance.setup();
    const ParamID pedal = 200000 + 64 * 16 + 0;
    float peak = 0.0f;
    const auto run = [&](int32 blocks)
    {
        for (int32 b = 0; b < blocks; ++b)
        {
            ASSERT_EQ(instance.process(256), kResultOk);
            instance.inChanges.clear();
            instance.events.events.clear();
            peak = 0.0f;
            for (int32 i = 0; i < 256; ++i)
                peak = std::max(peak, std::fabs(instance.buffers.left[static_cast<size_t>(i)]));
        }
    };
    instance.inChanges.set(pedal, 1.0);
    instance.events.noteOn(0, 57, 0.9f);
    run(20);
    instance.events.noteOff(0, 57);
    run(20);
    ASSERT_GT(peak, 0.01f) << "the pedal holds the note";
    int32 index = 0;
    int32 point = 0;
    auto* queue = instance.inChanges.addParameterData(pedal, index);
    ASSERT_NE(queue, nullptr);
    queue->addPoint(10, 0.0, point);
    queue->addPoint(100, 1.0, point);
    // Two seconds later, long past the release.
    run(375);
    EXPECT_LT(peak, 1.0e-4f);
    // The pedal is down again: it holds the next note.
    instance.events.noteOn(0, 60, 0.9f);
    run(20);
    instance.events.noteOff(0, 60);
    run(100);
    EXPECT_GT(peak, 0.01f);

    // A half-pedal ramp drawn up and down again, a point every sample:
    // the engine hears the crossings of the middle, not every point.
    RecordingAudioMan* engine = instance.recorder();
    ASSERT_NE(engine, nullptr);
    engine->controllers.clear();
    queue = instance.inChanges.addParameterData(pedal, index);
    for (int32 at = 0; at < 256; ++at)
        queue->addPoint(at, std::fabs(at - 128) / 128.0, point);
    run(1);
    ASSERT_EQ(engine->controllers.size(), 3u);
    EXPECT_LT(engine->controllers[0].value, 64);
    EXPECT_GE(engine->controllers[1].value, 64);
    EXPECT_GE(engine->controllers[2].value, 64) << "the last point";
    EXPECT_EQ(engine->controllers[2].offset, 255);
}

// A host that hands a queue's points out of time order (the pedal pressed
// at 400 handed before its lift at 100) had the engine sort the moves by
// time while the block ended, for the host and the adapter, with the last
// point handed: the pedal stayed down in the engine, the note it held rang
// on for good, and the host showed the pedal up. The points now reach the
// engine in the order handed, none before the one handed before it, so the
// block ends as its last point says; a queue in time order keeps its
// offsets.
TEST(Vst3Process, PointsHandedOutOfTimeOrderEndTheBlockWithTheLastOne)
{
    Instance instance;
    instance.setup();
    RecordingAudioMan* engine = instance.recorder();
    ASSERT_NE(engine, nullptr);
    const ParamID pedal = 200000 + 64 * 16 + 0;
    float peak = 0.0f;
    const auto run = [&](int32 blocks)
    {
        for (int32 b = 0; b < blocks; ++b)
        {
            ASSERT_EQ(instance.process(512), kResultOk);
            instance.inChanges.clear();
            instance.events.events.clear();
            peak = 0.0f;
            for (int32 i = 0; i < 512; ++i)
                peak = std::max(peak, std::fabs(instance.buffers.left[static_cast<size_t>(i)]));
        }
    };
    instance.events.noteOn(0, 57, 0.9f);
    run(10);
    engine->controllers.clear();
    int32 index = 0;
    int32 point = 0;
    auto* queue = instance.inChanges.addParameterData(pedal, index);
    ASSERT_NE(queue, nullptr);
    queue->addPoint(400, 1.0, point);
    queue->addPoint(100, 0.0, point);
    instance.events.noteOff(0, 57, 450);
    run(1);
    ASSERT_EQ(engine->controllers.size(), 2u);
    EXPECT_GE(engine->controllers[0].value, 64);
    EXPECT_EQ(engine->controllers[0].offset, 400);
    EXPECT_LT(engine->controllers[1].value, 64);
    EXPECT_EQ(engine->controllers[1].offset, 400);
    EXPECT_EQ(instance.controller->getParamNormalized(pedal), 0.0);
    // Two seconds later, long past the release.
    run(190);
    EXPECT_LT(peak, 1.0e-4f) << "the pedal is up, the note has ended";
}

TEST(Vst3Process, ABurstOfControllerSetsWithAudioStoppedLogsOneFullQueue)
{
    Instance instance;
    instance.setup();
    qxr_test::LogCapture log;
    // 3100 changes of controllers 0..127 on every channel, no block between.
    for (int32_t i = 0; i < 3100; ++i)
    {
        const ParamID id = 200000 + static_cast<ParamID>(i % 2048);
        const double value = i < 2048 ? 0.75 : 0.25;
        ASSERT_EQ(instance.controller->setParamNormalized(id, value), kResultOk);
    }
    // The bank selects choose the bank at once, the others wait for the
    // audio to go on.
    EXPECT_EQ(instance.recorder()->controllers.size(), 32u);
    ASSERT_EQ(instance.process(64), kResultOk);
    EXPECT_EQ(instance.recorder()->controllers.size(), 3100u);
    size_t reports = 0;
    for (const std::string& piece : log.pieces())
        reports +=
            piece.find("BAD! difference between write and after-write pointer") != std::string::npos
                ? 1
                : 0;
    EXPECT_EQ(reports, 1u);
}

TEST(Vst3Process, NotesArriveWithTuningVelocityAndChannelRules)
{
    Instance instance;
    instance.setup();
    RecordingAudioMan* engine = instance.recorder();
    instance.events.noteOn(20, 60, 1.0f, 3, 50.0f);
    instance.events.noteOff(2, 62, 7);
    // Events as the host declares them.
    vst3host::Event pressure{};
    pressure.type = vst3host::Event::kPolyPressureEvent;
    pressure.sampleOffset = 8;
    pressure.polyPressure = vst3host::PolyPressureEvent{5, 64, 0.5f, -1};
    instance.events.addEvent(pressure);
    vst3host::Event data{};
    data.type = vst3host::Event::kDataEvent;
    instance.events.addEvent(data);
    ASSERT_EQ(instance.process(64), kResultOk);
    ASSERT_EQ(engine->events.size(), 3u);
    EXPECT_EQ(engine->events[0].type, 0);
    EXPECT_EQ(engine->events[0].channel, 0);
    EXPECT_FLOAT_EQ(engine->events[0].key, 60.5f);
    EXPECT_FLOAT_EQ(engine->events[0].value, 127.0f);
    EXPECT_EQ(engine->events[0].offset, 3);
    EXPECT_EQ(engine->events[1].channel, 2);
    EXPECT_FLOAT_EQ(engine->events[1].key, 62.0f);
    EXPECT_EQ(engine->events[1].value, 0.0f);
    EXPECT_EQ(engine->events[2].type, 4);
    EXPECT_EQ(engine->events[2].channel, 5);
    EXPECT_FLOAT_EQ(engine->events[2].key, 64.0f);
    EXPECT_FLOAT_EQ(engine->events[2].value, 0.5f);
}

// A note on a channel beyond the bus's sixteen plays on the first channel,
// and so does its key pressure, tuned key and all: the engine refuses a
// channel it has not, and the note never felt its pressure.
TEST(Vst3Process, KeyPressureFollowsItsNoteOntoTheFirstChannel)
{
    Instance instance;
    instance.setup();
    RecordingAudioMan* engine = instance.recorder();
    instance.events.noteOn(20, 60, 1.0f, 3, 50.0f);
    for (const int16 channel : {20, -1})
    {
        vst3host::Event pressure{};
        pressure.type = vst3host::Event::kPolyPressureEvent;
        pressure.sampleOffset = 8;
        pressure.polyPressure = vst3host::PolyPressureEvent{channel, 60, 0.75f, -1};
        instance.events.addEvent(pressure);
    }
    ASSERT_EQ(instance.process(64), kResultOk);
    ASSERT_EQ(engine->events.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine->events[i].type, 4);
        EXPECT_EQ(engine->events[i].channel, 0);
        EXPECT_FLOAT_EQ(engine->events[i].key, 60.5f);
        EXPECT_FLOAT_EQ(engine->events[i].value, 0.75f);
    }
}

// The engine acts on the note whose key an event names. Hosts leave the
// note-off's tuning at zero, and a note tuned half a semitone or more rang
// on for ever; a pressure event, which has no tuning, missed it. Both reach
// the tuned note; a note-off that names a tuning of its own keeps it.
TEST(Vst3Process, NoteOffsAndPressureWithoutATuningReachTheTunedNote)
{
    struct Row
    {
        int16 pitch;
        float onTuning;
        float offTuning;
        float key;
    };
    const Row rows[] = {{60, 50.0f, 0.0f, 60.5f},
                        {60, 50.0f, 50.0f, 60.5f},
                        {60, 0.0f, 0.0f, 60.0f},
                        {64, -70.0f, 0.0f, 63.3f}};
    for (const Row& row : rows)
    {
        Instance instance;
        instance.setup(48000.0, 512);
        instance.events.noteOn(0, row.pitch, 1.0f, 0, row.onTuning);
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        vst3host::Event pressure{};
        pressure.type = vst3host::Event::kPolyPressureEvent;
        pressure.polyPressure = vst3host::PolyPressureEvent{0, row.pitch, 0.5f, -1};
        instance.events.addEvent(pressure);
        vst3host::Event off{};
        off.type = vst3host::Event::kNoteOffEvent;
        off.noteOff = vst3host::NoteOffEvent{0, row.pitch, 0.5f, -1, row.offTuning};
        instance.events.addEvent(off);
        const float peak = peakAfterTheRelease(instance);
        const std::vector<RecordedEvent>& events = instance.recorder()->events;
        ASSERT_EQ(events.size(), 3u);
        EXPECT_FLOAT_EQ(events[1].key, row.key) << row.onTuning << " " << row.offTuning;
        EXPECT_EQ(events[2].value, 0.0f);
        EXPECT_FLOAT_EQ(events[2].key, row.key) << row.onTuning << " " << row.offTuning;
        EXPECT_LT(peak, 1.0e-4f) << row.onTuning << " " << row.offTuning;
    }
}

// Two notes of one key with their own tunings (a quarter-tone piece: key 60
// plain and 60 a quarter-tone up), each named by the host: the note-off of
// the plain one ended the tuned one, whatever tuning the host gave it, and
// the second note-off then met no note, so the plain one rang for good. Each
// note-off and pressure of a named note now reaches the key it started on.
TEST(Vst3Process, TwoNotesOfOneKeyWithTheirOwnTuningsEachEnd)
{
    for (const float offTuning : {0.0f, 50.0f})
    {
        SCOPED_TRACE(offTuning);
        Instance instance;
        instance.setup(48000.0, 512);
        const auto event = [](int32 type, int32 noteId, float tuning, float value)
        {
            vst3host::Event e{};
            e.type = static_cast<uint16>(type);
            if (type == vst3host::Event::kNoteOnEvent)
                e.noteOn = vst3host::NoteOnEvent{0, 60, tuning, value, 0, noteId};
            else if (type == vst3host::Event::kNoteOffEvent)
                e.noteOff = vst3host::NoteOffEvent{0, 60, 0.5f, noteId, tuning};
            else
                e.polyPressure = vst3host::PolyPressureEvent{0, 60, value, noteId};
            return e;
        };
        float peak = 0.0f;
        const auto run = [&](int32 blocks)
        {
            for (int32 block = 0; block < blocks; ++block)
            {
                ASSERT_EQ(instance.process(512), kResultOk);
                instance.events.events.clear();
                peak = 0.0f;
                for (size_t i = 0; i < 512; ++i)
                    peak = std::max(peak, std::fabs(instance.buffers.left[i]));
            }
        };
        instance.events.events.push_back(event(vst3host::Event::kNoteOnEvent, 1, 0.0f, 1.0f));
        instance.events.events.push_back(event(vst3host::Event::kNoteOnEvent, 2, 50.0f, 1.0f));
        run(4);
        instance.events.events.push_back(event(vst3host::Event::kPolyPressureEvent, 1, 0.0f, 0.5f));
        // The host gives the plain note's note-off no tuning.
        instance.events.events.push_back(event(vst3host::Event::kNoteOffEvent, 1, 0.0f, 0.0f));
        run(4);
        instance.events.events.push_back(event(vst3host::Event::kNoteOffEvent, 2, offTuning, 0.0f));
        run(300);
        const std::vector<RecordedEvent>& events = instance.recorder()->events;
        ASSERT_EQ(events.size(), 5u);
        EXPECT_FLOAT_EQ(events[2].key, 60.0f) << "the pressure of the plain note";
        EXPECT_FLOAT_EQ(events[3].key, 60.0f) << "the note-off of the plain note";
        EXPECT_FLOAT_EQ(events[4].key, 60.5f) << "the note-off of the tuned note";
        EXPECT_LT(peak, 1.0e-4f) << "both notes have ended";
    }

    // A host that gives every note of a chord the same identifier names
    // none of them: each note-off ends its own key.
    Instance instance;
    instance.setup(48000.0, 512);
    for (const int16 pitch : {60, 64, 67})
    {
        instance.events.noteOn(0, pitch, 1.0f);
        instance.events.events.back().noteOn.noteId = 0;
    }
    ASSERT_EQ(instance.process(512), kResultOk);
    instance.events.events.clear();
    for (const int16 pitch : {60, 64, 67})
    {
        instance.events.noteOff(0, pitch);
        instance.events.events.back().noteOff.noteId = 0;
    }
    float peak = 0.0f;
    for (int32 block = 0; block < 300; ++block)
    {
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        peak = 0.0f;
        for (size_t i = 0; i < 512; ++i)
            peak = std::max(peak, std::fabs(instance.buffers.left[i]));
    }
    EXPECT_LT(peak, 1.0e-4f) << "the chord has ended";
}

// Two notes of one key with their own tunings from a host that names no
// note (every identifier -1), 60 a third of a semitone up and 60 two thirds
// up: the engine plays them on keys 60 and 61. Note-offs without a tuning
// both ended the note started last, so the other one rang for good. Each
// note-off now ends one of the notes, the one started first when it carries
// no tuning.
TEST(Vst3Process, TwoUnnamedNotesOfOneKeyWithTheirOwnTuningsEachEnd)
{
    struct Row
    {
        float firstOff; // the tunings of the two note-offs
        float secondOff;
        float firstKey; // the keys they reach
        float secondKey;
    };
    const Row rows[] = {{0.0f, 0.0f, 60.3f, 60.7f},
                        {70.0f, 0.0f, 60.7f, 60.3f},
                        {0.0f, 70.0f, 60.3f, 60.7f},
                        {30.0f, 70.0f, 60.3f, 60.7f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.firstOff << " " << row.secondOff);
        Instance instance;
        instance.setup(48000.0, 512);
        ASSERT_NO_FATAL_FAILURE(playKey60WithTwoTunings(instance));
        for (const float tuning : {row.firstOff, row.secondOff})
        {
            addUnnamedNoteOff(instance, 60, tuning);
        }
        const float peak = peakAfterTheRelease(instance);
        const std::vector<RecordedEvent>& events = instance.recorder()->events;
        ASSERT_EQ(events.size(), 4u);
        EXPECT_FLOAT_EQ(events[2].key, row.firstKey);
        EXPECT_FLOAT_EQ(events[3].key, row.secondKey);
        EXPECT_LT(peak, 1.0e-4f) << "both notes have ended";
    }

    // A note whose note-off the host never sent, ended by its all notes off
    // (controller 123) or by a note-on of velocity 0, is not the one a later
    // note-off of the key ends.
    for (const bool byVelocity : {false, true})
    {
        SCOPED_TRACE(byVelocity ? "ended by a note-on of velocity 0" : "ended by all notes off");
        Instance instance;
        instance.setup(48000.0, 512);
        instance.events.noteOn(0, 60, 1.0f, 0, 30.0f);
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        if (byVelocity)
            instance.events.noteOn(0, 60, 0.0f, 0, 30.0f);
        else
            instance.inChanges.set(200000 + 123 * 16 + 0, 0.0);
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        instance.inChanges.clear();
        instance.events.noteOn(0, 60, 1.0f, 0, 70.0f);
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        instance.events.noteOff(0, 60);
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        const std::vector<RecordedEvent>& events = instance.recorder()->events;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().value, 0.0f);
        EXPECT_FLOAT_EQ(events.back().key, 60.7f) << "the note-off of the sounding note";
    }
}

// A key's pressure from a host that names no note goes to the note of the
// key still sounding: of two notes of key 60 with their own tunings (keys
// 60 and 61), after the one started last ended, the pressure went to its
// key, and the note still held never felt it.
TEST(Vst3Process, PressureOfAnUnnamedKeyReachesTheNoteStillSounding)
{
    Instance instance;
    instance.setup(48000.0, 512);
    ASSERT_NO_FATAL_FAILURE(playKey60WithTwoTunings(instance));
    addUnnamedNoteOff(instance, 60, 70.0f);
    vst3host::Event pressure{};
    pressure.type = vst3host::Event::kPolyPressureEvent;
    pressure.polyPressure = vst3host::PolyPressureEvent{0, 60, 0.5f, -1};
    instance.events.addEvent(pressure);
    ASSERT_EQ(instance.process(512), kResultOk);
    const std::vector<RecordedEvent>& events = instance.recorder()->events;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FLOAT_EQ(events[2].key, 60.7f) << "the note-off of the note started last";
    EXPECT_EQ(events[3].type, AM_MidiEventType::kAftertouch);
    EXPECT_FLOAT_EQ(events[3].key, 60.3f) << "the pressure of the note still sounding";
}

// A host that lists a block's events out of time order (a note-off at 300
// before the note-on at 100 it ends) plays them in time order in the
// engine: the tuned note-on (key 60 a quarter-tone up) was not yet known
// when its note-off was read, so the note-off went to key 60 and the note
// at 60.5 rang on for good, named by the host or not. A pressure listed
// before its note-on reaches that note.
TEST(Vst3Process, EventsListedOutOfTimeOrderEndTheNotesTheyBelongTo)
{
    for (const int32 noteId : {-1, 7})
    {
        SCOPED_TRACE(::testing::Message() << "note identifier " << noteId);
        Instance instance;
        instance.setup(48000.0, 512);
        vst3host::Event off{};
        off.type = vst3host::Event::kNoteOffEvent;
        off.sampleOffset = 300;
        off.noteOff = vst3host::NoteOffEvent{0, 60, 0.5f, noteId, 0.0f};
        instance.events.addEvent(off);
        vst3host::Event pressure{};
        pressure.type = vst3host::Event::kPolyPressureEvent;
        pressure.sampleOffset = 200;
        pressure.polyPressure = vst3host::PolyPressureEvent{0, 60, 0.5f, noteId};
        instance.events.addEvent(pressure);
        vst3host::Event on{};
        on.type = vst3host::Event::kNoteOnEvent;
        on.sampleOffset = 100;
        on.noteOn = vst3host::NoteOnEvent{0, 60, 50.0f, 1.0f, 0, noteId};
        instance.events.addEvent(on);
        const float peak = peakAfterTheRelease(instance);
        const std::vector<RecordedEvent>& events = instance.recorder()->events;
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].offset, 100);
        EXPECT_FLOAT_EQ(events[0].key, 60.5f);
        EXPECT_EQ(events[1].type, AM_MidiEventType::kAftertouch);
        EXPECT_FLOAT_EQ(events[1].key, 60.5f);
        EXPECT_EQ(events[2].offset, 300);
        EXPECT_EQ(events[2].value, 0.0f);
        EXPECT_FLOAT_EQ(events[2].key, 60.5f);
        EXPECT_LT(peak, 1.0e-4f) << "the note has ended";
    }
}

// The engine keeps an event beyond its block for a later block, and every
// event after it waits as long: one point or event the host places outside
// the block (a negative offset reads as four billion samples) left the
// notes played after it silent. Each arrives inside its block.
TEST(Vst3Process, OffsetsOutsideTheBlockDoNotHoldBackTheNotesAfterThem)
{
    constexpr int32 kBlock = 512;
    struct Row
    {
        const char* what;
        ParamID point;
        int32 offset;
    };
    const Row rows[] = {{"bend point before the block", 200000 + 129 * 16, -1},
                        {"controller point past the block", 200000 + 1 * 16, 1 << 20},
                        {"note past the block", 0, 1 << 20}};
    for (const Row& row : rows)
    {
        Instance instance;
        instance.setup(48000.0, kBlock);
        if (row.point != 0)
            instance.inChanges.set(row.point, 0.6, row.offset);
        else
            instance.events.noteOn(0, 40, 1.0f, row.offset);
        ASSERT_EQ(instance.process(kBlock), kResultOk);
        instance.inChanges.clear();
        instance.events.events.clear();
        for (const RecordedEvent& event : instance.recorder()->events)
            EXPECT_LT(event.offset, kBlock) << row.what;
        for (const RecordedController& controller : instance.recorder()->controllers)
            EXPECT_LT(controller.offset, kBlock) << row.what;

        instance.events.noteOn(0, 60, 1.0f);
        float peak = 0.0f;
        for (int block = 0; block < 4; ++block)
        {
            ASSERT_EQ(instance.process(kBlock), kResultOk);
            instance.events.events.clear();
            for (int32 i = 0; i < kBlock; ++i)
                peak = std::max(peak, std::fabs(instance.buffers.left[static_cast<size_t>(i)]));
        }
        EXPECT_GT(peak, 0.01f) << row.what;
    }
}

// A host's velocity is 0..1: a note-on softer than 1/127 must still sound,
// at the lowest velocity, and its note-off end it; only a note-on of
// velocity 0 is taken as a note-off.
TEST(Vst3Process, ANoteOnSofterThanOneMidiStepSoundsAndItsNoteOffEndsIt)
{
    const struct
    {
        float velocity;
        bool sounds;
    } rows[] = {{0.001f, true}, {0.0035f, true}, {0.5f, true}, {0.0f, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.velocity);
        Instance instance("vst3-testhost", true, false);
        instance.setup(48000.0, 512);
        auto* circuit = static_cast<AM_VoiceCircuit*>(
            AM_AudioObject::findByShortName(instance.object->getAudioMan()->getMainLoop(), "VCC"));
        ASSERT_NE(circuit, nullptr);
        const auto sounding = [&]
        {
            int32_t n = 0;
            for (int32_t v = 0; v < AM_VoiceCircuit::kMaxVoices; ++v)
                n += circuit->getVoice(v).playing >= 1 ? 1 : 0;
            return n;
        };
        instance.events.noteOn(0, 60, row.velocity);
        ASSERT_EQ(instance.process(512), kResultOk);
        instance.events.events.clear();
        ASSERT_EQ(instance.process(512), kResultOk);
        EXPECT_EQ(sounding(), row.sounds ? 1 : 0);
        instance.events.noteOff(0, 60);
        for (int32_t block = 0; block < 200; ++block)
        {
            ASSERT_EQ(instance.process(512), kResultOk);
            instance.events.events.clear();
        }
        EXPECT_EQ(sounding(), 0);
    }
}

TEST(Vst3Process, RestartFlagsReachTheHostFromTheTimerNotTheAudioThread)
{
    Instance instance;
    instance.setup();
    instance.inChanges.set(200000 + 0 * 16 + 4, 0.1); // bank select
    ASSERT_EQ(instance.process(64), kResultOk);
    EXPECT_TRUE(instance.handler.restarts.empty());
    EXPECT_EQ(instance.object->getPendingRestartFlags(), kParamTitlesChanged);
    instance.host.loop.fire();
    ASSERT_EQ(instance.handler.restarts.size(), 1u);
    EXPECT_EQ(instance.handler.restarts[0], 16);

    qxr_test::LogCapture log;
    instance.inChanges.clear();
    instance.inChanges.set(400001, 5.0 / 127.0);
    ASSERT_EQ(instance.process(64), kResultOk);
    EXPECT_TRUE(log.contains("Program -1 -> 5")) << "none chosen before";
    EXPECT_EQ(instance.object->getCurrentProgram(), 5);
    EXPECT_EQ(instance.recorder()->programs, std::vector<int32_t>{5});
    instance.host.loop.fire();
    ASSERT_EQ(instance.handler.restarts.size(), 2u);
    EXPECT_EQ(instance.handler.restarts[1], 20);
    // The same program again changes nothing.
    ASSERT_EQ(instance.process(64), kResultOk);
    instance.host.loop.fire();
    EXPECT_EQ(instance.handler.restarts.size(), 2u);
}

TEST(Vst3Process, RestartsFromABlockReachTheHostOnItsUserInterfaceThreadOnly)
{
    // With the host context's run loop: at its next timer.
    {
        Instance instance;
        instance.setup();
        instance.processProgramChangeOnAudioThread();
        EXPECT_TRUE(instance.handler.restarts.empty());
        instance.host.loop.fire();
        EXPECT_EQ(instance.handler.restarts, std::vector<int32>{20});
        EXPECT_EQ(instance.handler.restartThreads,
                  std::vector<std::thread::id>{std::this_thread::get_id()});
    }
    // Without a run loop: at the next call the host makes on that thread
    // that is not a parameter call.
    {
        Instance instance("vst3-testhost", false);
        instance.setup();
        EXPECT_FALSE(instance.object->hasRunLoop());
        instance.processProgramChangeOnAudioThread();
        EXPECT_TRUE(instance.handler.restarts.empty());
        instance.processor->getLatencySamples();
        EXPECT_EQ(instance.handler.restarts, std::vector<int32>{20});
        EXPECT_EQ(instance.handler.restartThreads,
                  std::vector<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST(Vst3Process, AHostThatSetsValuesFromInsideARestartIsNeverReentered)
{
    // As Ardour does: inside restartComponent the host reads the parameters
    // back and sets its own value between the steps again.
    Instance instance("vst3-testhost", false);
    instance.setup();
    AM_AudioMan* engine = instance.object->getAudioMan();
    int32_t integer = -1;
    for (int32_t p = 0; p < engine->getNumParameters(true) && integer < 0; ++p)
    {
        const ParamInfo* info = engine->getParamInfo(p, true);
        if ((info->type & 0xFF) == AM_ParamType::kInteger && info->maxValue - info->minValue >= 3)
            integer = p;
    }
    ASSERT_GE(integer, 0);
    const ParamInfo* info = engine->getParamInfo(integer, true);
    const double between = 1.3 / (info->maxValue - info->minValue);
    const auto id = static_cast<ParamID>(integer);
    instance.handler.onRestart = [&](int32)
    {
        instance.controller->getParamNormalized(id);
        instance.controller->setParamNormalized(id, between);
    };
    instance.inChanges.set(id, between);
    std::thread audio([&]() { EXPECT_EQ(instance.process(64), kResultOk); });
    audio.join();
    EXPECT_EQ(instance.controller->setParamNormalized(id, between), kResultOk);
    // Told at the next tick, through the next call that is not a parameter
    // call; the host's value between the steps, set again from inside, is
    // told at the tick after.
    for (int round = 0; round < 2; ++round)
    {
        ownTick();
        instance.processor->getLatencySamples();
    }
    EXPECT_EQ(instance.handler.restarts.size(), 2u);
    EXPECT_EQ(instance.handler.deepest, 1);
    instance.handler.onRestart = nullptr;
}

TEST(Vst3Process, WithoutARunLoopTheOwnTickReportsALatencyChangeOnTheNextHostCall)
{
    Instance instance("vst3-testhost", false);
    instance.setup();
    // The base latency buffer switched off: a new latency for the next tick.
    instance.object->getAudioMan()->setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);
    // The own tick, on a thread of its own, long after the engine started.
    std::thread tick(
        []()
        { AM_VST_UiTick::runOwnTick(AM_Platform::monotonicNanoseconds() + 60'000'000'000ull); });
    tick.join();
    EXPECT_TRUE(instance.handler.restarts.empty());
    EXPECT_EQ(instance.processor->getLatencySamples(), 0u);
    EXPECT_EQ(instance.handler.restarts, std::vector<int32>{kLatencyChanged});
    EXPECT_EQ(instance.handler.restartThreads,
              std::vector<std::thread::id>{std::this_thread::get_id()});
}

// A host that takes latency reports only on request (as the host-name rule
// sets for Cubase and Nuendo): a latency change waits for a block, and the
// tick after the block tells the host.
TEST(Vst3Process, WithLatencyReportedOnRequestTheTickAfterABlockReportsIt)
{
    Instance instance("vst3-testhost", false);
    instance.setup();
    AM_AudioMan* engine = instance.object->getAudioMan();
    engine->setLatencyReportMask(AM_AudioMan::kReportOnReset | AM_AudioMan::kReportOnProcess);
    // The report that the set-up's reset asked for.
    ownTick();
    EXPECT_EQ(instance.processor->getLatencySamples(), 16u);
    instance.handler.restarts.clear();

    engine->setOptionValue(AM_AudioMan::kOptionBaseLatency, 0);
    ownTick();
    instance.processor->getLatencySamples();
    EXPECT_TRUE(instance.handler.restarts.empty());

    ASSERT_EQ(instance.process(64), kResultOk);
    ownTick();
    EXPECT_EQ(instance.processor->getLatencySamples(), 0u);
    EXPECT_EQ(instance.handler.restarts, std::vector<int32>{kLatencyChanged});
}

TEST(Vst3Process, UnknownIdentifiersAreLoggedAsBadParameters)
{
    struct Row
    {
        const char* host;
        ParamID id;
        bool bad;
    };
    const Row rows[] = {{"vst3-testhost", 202080, true}, {"vst3-testhost", 399999, true},
                        {"vst3-testhost", 400002, true}, {"vst3-testhost", 400001, false},
                        {"Cubase", 400001, true},        {"Cubase Pro", 400001, false},
                        {"vst3-testhost", 202079, false}};
    for (const Row& row : rows)
    {
        Instance instance(row.host);
        instance.setup();
        qxr_test::LogCapture log;
        instance.inChanges.set(row.id, 0.5);
        ASSERT_EQ(instance.process(16), kResultOk);
        EXPECT_EQ(log.contains("VST3 got bad parameter " + std::to_string(row.id)), row.bad)
            << row.host << " " << row.id;
    }
}

TEST(Vst3Process, BypassFollowsTheSwitchAboveOneHalf)
{
    Instance instance;
    instance.setup();
    AM_AudioMan* engine = instance.object->getAudioMan();
    for (const auto& [value, on] :
         {std::pair{0.6, true}, std::pair{0.5, false}, std::pair{1.0, true}, std::pair{0.0, false}})
    {
        instance.inChanges.clear();
        instance.inChanges.set(400000, value);
        ASSERT_EQ(instance.process(16), kResultOk);
        EXPECT_EQ(engine->isBypassed(), on) << value;
    }
}

// The host's bypass through the adapter, with an audio input (the product
// itself has none): the input delayed by exactly the latency the host was
// told, and no step at any switch. Without notes the product renders
// silence, the input is a sine, so a switch without the declick would jump
// by up to half.
TEST(Vst3Process, BypassDelaysTheInputByTheToldLatencyAndSwitchesWithoutAStep)
{
    Instance instance;
    instance.setup();
    AM_AudioMan* engine = instance.object->getAudioMan();
    engine->getProductDescriptor()->inputBusses = 1;
    const int64_t told = instance.processor->getLatencySamples();
    EXPECT_EQ(told, 16);
    auto sine = [](int64_t t) { return 0.5f * std::sin(0.011f * static_cast<float>(t)); };
    Buffers input;
    std::vector<float> left;
    int64_t stream = 0;
    auto run = [&](int32 n, bool on)
    {
        instance.inChanges.clear();
        instance.inChanges.set(400000, on ? 1.0 : 0.0);
        for (int32 i = 0; i < n; ++i)
            input.left[static_cast<size_t>(i)] = input.right[static_cast<size_t>(i)] =
                sine(stream + i);
        ASSERT_EQ(instance.process(n, nullptr, 1, nullptr, &input.bus), kResultOk);
        left.insert(left.end(), instance.buffers.left.begin(), instance.buffers.left.begin() + n);
        stream += n;
    };
    const struct
    {
        bool on;
        int32 blocks;
        int32 size;
    } script[] = {{false, 2, 256},  {true, 3, 1024}, {false, 30, 1}, {true, 2, 17},
                  {false, 1, 4096}, {true, 1, 64},   {false, 1, 15}, {true, 2, 2048}};
    int64_t lastSwitch = 0;
    for (const auto& part : script)
    {
        lastSwitch = stream;
        for (int32 b = 0; b < part.blocks; ++b)
            run(part.size, part.on);
    }
    EXPECT_TRUE(engine->isBypassed());
    float largestInputStep = 0.0f;
    for (int64_t t = 1; t < stream; ++t)
        largestInputStep = std::max(largestInputStep, std::fabs(sine(t) - sine(t - 1)));
    for (size_t t = 1; t < left.size(); ++t)
        ASSERT_LT(std::fabs(left[t] - left[t - 1]), largestInputStep + 0.01f) << t;
    // The last bypass, once its step has decayed.
    for (int64_t t = lastSwitch + 2048; t < stream; ++t)
        ASSERT_NEAR(left[static_cast<size_t>(t)], sine(t - told), 1e-6f) << t;
}

// A chord held into the bypass and let go while bypassed: the bypass drops
// the note-offs with the rest of its events, so the patch ends every note
// when it comes back. A note that starts in the block that ends the bypass
// still plays.
TEST(Vst3Process, NotesLetGoWhileBypassedDoNotHangOnAfterTheBypass)
{
    for (const bool newNote : {false, true})
    {
        Instance instance;
        instance.setup();
        float late = 0.0f;
        auto run = [&](int32 blocks, bool on)
        {
            for (int32 b = 0; b < blocks; ++b)
            {
                instance.inChanges.clear();
                instance.inChanges.set(400000, on ? 1.0 : 0.0);
                ASSERT_EQ(instance.process(256), kResultOk);
                instance.events.events.clear();
                late = 0.0f;
                for (int32 i = 0; i < 256; ++i)
                    late = std::max(late, std::fabs(instance.buffers.left[static_cast<size_t>(i)]));
            }
        };
        for (const int16 key : {60, 64, 67})
            instance.events.noteOn(0, key, 1.0f);
        run(40, false);
        run(1, true);
        for (const int16 key : {60, 64, 67})
            instance.events.noteOff(0, key);
        run(20, true);
        if (newNote)
            instance.events.noteOn(0, 72, 1.0f);
        // Two seconds after the bypass, long past any release.
        run(375, false);
        if (newNote)
            EXPECT_GT(late, 0.01f);
        else
            EXPECT_LT(late, 1.0e-4f);
    }
}

// An instance whose blocks the host bypasses or not, and one readout of
// the engine's core ("outVU", "CPU").
struct CoreReadout
{
    explicit CoreReadout(const char* name)
    {
        instance.setup(48000.0, 256);
        parameter = engine().findParameter("PCore", name);
    }
    AM_AudioMan& engine() { return *instance.object->getAudioMan(); }
    float reading()
    {
        return engine().getParameterValue(static_cast<int32_t>(parameter->ParamID), false);
    }
    void run(int32 blocks, bool bypassed)
    {
        for (int32 b = 0; b < blocks; ++b)
        {
            instance.inChanges.clear();
            instance.inChanges.set(AM_VST3_Processor::kBypassID, bypassed ? 1.0 : 0.0);
            ASSERT_EQ(instance.process(256), kResultOk);
            instance.events.events.clear();
        }
    }
    Instance instance;
    const ParamInfo* parameter = nullptr;
};

// A held note, then the host's bypass: the host plays its own signal, and
// the output meter falls to silence instead of standing at the note's
// level for as long as the bypass lasts; back from the bypass it measures
// again.
TEST(Vst3Process, TheOutputMeterFallsToSilenceWhileBypassed)
{
    CoreReadout level("outVU");
    ASSERT_NE(level.parameter, nullptr);
    const float silence = level.parameter->minValue;
    level.instance.events.noteOn(0, 57, 1.0f);
    level.run(40, false);
    ASSERT_GT(level.reading(), silence) << "the note shows";
    level.run(1, true);
    EXPECT_LE(level.reading(), silence);
    level.instance.events.noteOn(0, 60, 1.0f);
    level.run(40, false);
    EXPECT_GT(level.reading(), silence);
}

// The CPU readout while nothing of the patch renders: a bypass and a host
// that stops processing cost the patch nothing, so the readout shows 0
// instead of the load of the last rendered block; rendering again measures
// again.
TEST(Vst3Process, TheCpuLoadFallsToZeroWhileBypassedOrStopped)
{
    CoreReadout cpu("CPU");
    ASSERT_NE(cpu.parameter, nullptr);
    cpu.instance.events.noteOn(0, 57, 1.0f);
    cpu.run(10, false);
    ASSERT_GT(cpu.reading(), 0.0f) << "the rendered blocks show a load";
    cpu.run(1, true);
    EXPECT_EQ(cpu.reading(), 0.0f) << "bypassed";
    cpu.run(10, false);
    EXPECT_GT(cpu.reading(), 0.0f);
    ASSERT_EQ(cpu.instance.component->setActive(false), kResultOk);
    EXPECT_EQ(cpu.reading(), 0.0f) << "the host stopped processing";
}

// The host's floating-point mode (here rounding toward zero, denormals kept,
// a sticky exception flag raised) is its own again after every block: one
// that renders notes, one the host bypasses, a parameter flush of no samples
// and a block of a negative count that returns early.
TEST(Vst3Process, TheHostsFloatingPointModeIsItsOwnAfterEveryBlock)
{
    Instance instance;
    instance.setup(48000.0, 256);
    const unsigned saved = _mm_getcsr();
    const unsigned host = (saved & ~0x8040u & ~0x6000u) | 0x6000u | 0x0020u;
    const struct
    {
        int32 samples;
        bool bypassed;
    } blocks[] = {{256, false}, {256, true}, {0, false}, {-1, false}, {256, false}};
    instance.events.noteOn(0, 57, 1.0f);
    for (const auto& block : blocks)
    {
        instance.inChanges.clear();
        instance.inChanges.set(AM_VST3_Processor::kBypassID, block.bypassed ? 1.0 : 0.0);
        _mm_setcsr(host);
        const tresult result = instance.process(block.samples);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(result, kResultOk) << block.samples;
        EXPECT_EQ(after, host) << block.samples << (block.bypassed ? " bypassed" : "");
        instance.events.events.clear();
    }
}

TEST(Vst3Process, NotesRenderSoundWithoutAllocatingAtEveryBlockSizeAndRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        Instance instance;
        instance.setup(rate, 4096);
        instance.events.noteOn(0, 57, 0.9f);
        double energy = 0.0;
        qxr_test::RenderAllocationCounter allocations;
        for (int32 samples : {0, 1, 15, 16, 17, 64, 4096, 4096})
        {
            Buffers buffers;
            ASSERT_EQ(instance.process(samples, &buffers.bus), kResultOk);
            instance.events.events.clear();
            for (int32 i = 0; i < samples; ++i)
            {
                ASSERT_TRUE(std::isfinite(buffers.left[static_cast<size_t>(i)]));
                energy +=
                    buffers.left[static_cast<size_t>(i)] * buffers.left[static_cast<size_t>(i)];
            }
            // Nothing is written behind the block.
            EXPECT_EQ(buffers.left[static_cast<size_t>(samples)], Buffers::kUntouched);
        }
        EXPECT_EQ(allocations.count(), 0u) << rate;
        EXPECT_GT(energy, 1e-6) << rate;
    }
}

TEST(Vst3Process, MissingOrEmptyOutputBusesRenderNothing)
{
    Instance instance;
    instance.setup();
    instance.events.noteOn(0, 60, 1.0f);
    Buffers none(0);
    ASSERT_EQ(instance.process(64, &none.bus), kResultOk);
    EXPECT_EQ(none.left[0], Buffers::kUntouched);
    ASSERT_EQ(instance.process(64, &none.bus, 0), kResultOk);
    instance.data.outputs = nullptr;
    ProcessData bare{};
    bare.numSamples = 64;
    {
        AM_STD::AudioThreadScope audio;
        EXPECT_EQ(instance.processor->process(bare), kResultOk);
    }
    // A parameter flush of 0 samples with no buffers at all.
    instance.inChanges.set(0, 0.3);
    bare.numSamples = 0;
    bare.inputParameterChanges = plug(&instance.inChanges);
    {
        AM_STD::AudioThreadScope audio;
        EXPECT_EQ(instance.processor->process(bare), kResultOk);
    }
    EXPECT_NEAR(instance.controller->getParamNormalized(0), 0.3, 0.01);
}

// A host may hand the output flags of an earlier block (or the inputs')
// and skips a channel flagged silent: they were left as the host gave them,
// so a sounding note could be taken for silence.
TEST(Vst3Process, OutputSilenceFlagsAreSetForSilentChannelsOnlyInEveryBlock)
{
    Instance instance;
    instance.setup();
    Buffers stereo;
    stereo.bus.silenceFlags = 0;
    ASSERT_EQ(instance.process(512, &stereo.bus), kResultOk);
    EXPECT_EQ(stereo.bus.silenceFlags, 3u) << "no note yet";

    instance.events.noteOn(0, 60, 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        stereo.bus.silenceFlags = ~uint64{0};
        ASSERT_EQ(instance.process(512, &stereo.bus), kResultOk);
        instance.events.events.clear();
    }
    EXPECT_EQ(stereo.bus.silenceFlags, 0u);

    Buffers mono(1);
    mono.bus.silenceFlags = ~uint64{0};
    ASSERT_EQ(instance.process(512, &mono.bus), kResultOk);
    EXPECT_EQ(mono.bus.silenceFlags, 0u);
    // A parameter flush has no samples to judge: the flags stay the host's.
    mono.bus.silenceFlags = 1;
    ASSERT_EQ(instance.process(0, &mono.bus), kResultOk);
    EXPECT_EQ(mono.bus.silenceFlags, 1u);
}

TEST(Vst3Process, OneChannelOutputBusGetsTheLeftChannelTwice)
{
    Instance instance;
    instance.setup();
    instance.events.noteOn(0, 60, 1.0f);
    Buffers mono(1);
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_EQ(instance.process(512, &mono.bus), kResultOk);
        instance.events.events.clear();
    }
    EXPECT_NE(mono.left[0], Buffers::kUntouched);
    EXPECT_EQ(mono.right[0], Buffers::kUntouched);
}

TEST(Vst3Process, MeterQueueHolds1024ChangesAndEmptiesAfterTheBlock)
{
    Instance instance;
    instance.setup();
    AM_AudioMan* engine = instance.object->getAudioMan();
    // Any published parameter stands in for a meter here.
    const int32_t published = publishedFloatParameter(engine);
    const ParamInfo* info = engine->getParamInfo(published, true);
    for (int i = 0; i < 1025; ++i)
        instance.object->parameterChanged(static_cast<int32_t>(info->ParamID),
                                          i == 1024 ? info->minValue : info->maxValue * 2.0f);
    ASSERT_EQ(instance.process(16), kResultOk);
    ASSERT_EQ(instance.outChanges.queues.size(), 1u);
    const vst3host::ParamValueQueue& queue = instance.outChanges.queues[0];
    EXPECT_EQ(queue.id, static_cast<ParamID>(published));
    ASSERT_GE(queue.points.size(), 1024u);
    size_t fromUs = 0;
    for (const auto& [offset, value] : queue.points)
    {
        EXPECT_EQ(offset, 0);
        fromUs += value == 1.0 ? 1 : 0;
    }
    // 1024 clamped to 1; the 1025th (the minimum) was dropped.
    EXPECT_EQ(fromUs, 1024u);
    instance.outChanges.clear();
    ASSERT_EQ(instance.process(16), kResultOk);
    EXPECT_TRUE(instance.outChanges.queues.empty() ||
                instance.outChanges.queues[0].points.size() < 1024u);
}

TEST(Vst3Process, FourChannelInputBusTakesTheMultichannelPath)
{
    Instance instance;
    instance.setup();
    std::vector<std::vector<float>> inputs(4, std::vector<float>(512, 0.5f));
    float* inputPointers[4] = {inputs[0].data(), inputs[1].data(), inputs[2].data(),
                               inputs[3].data()};
    AudioBusBuffers input{};
    input.numChannels = 4;
    input.channelBuffers32 = inputPointers;
    instance.events.noteOn(0, 60, 1.0f);
    Buffers output;
    instance.data.inputs = &input;
    instance.data.numInputs = 1;
    instance.data.numSamples = 512;
    instance.data.symbolicSampleSize = kSample32;
    instance.data.outputs = &output.bus;
    instance.data.numOutputs = 1;
    instance.data.inputEvents = plug(&instance.events);
    {
        AM_STD::AudioThreadScope audio;
        ASSERT_EQ(instance.processor->process(instance.data), kResultOk);
    }
    AM_ProcessContext* context = instance.object->getAudioMan()->getProcessContext();
    // The product takes no audio input.
    EXPECT_EQ(context->hostInputs[0], nullptr);
    EXPECT_EQ(context->hostOutputs[0], output.left.data());
    EXPECT_EQ(context->hostOutputs[1], output.right.data());
    EXPECT_EQ(context->hostOutputs[2], nullptr);
    EXPECT_NE(output.left[0], Buffers::kUntouched);
    EXPECT_EQ(inputs[0][0], 0.5f);
}

// A value between the steps of an integer parameter is rounded by the
// engine; the host hears that its values changed, so that what it shows
// (and saves) is the value the plug-in holds.
TEST(Vst3Process, ARoundedIntegerValueTellsTheHostItsValuesChanged)
{
    Instance instance;
    instance.setup();
    AM_AudioMan* engine = instance.object->getAudioMan();
    int32_t integer = -1;
    for (int32_t p = 0; p < engine->getNumParameters(true) && integer < 0; ++p)
    {
        const ParamInfo* info = engine->getParamInfo(p, true);
        if ((info->type & 0xFF) == AM_ParamType::kInteger && info->maxValue - info->minValue >= 3)
            integer = p;
    }
    ASSERT_GE(integer, 0);
    const ParamInfo* info = engine->getParamInfo(integer, true);
    const double steps = info->maxValue - info->minValue;
    instance.inChanges.set(static_cast<ParamID>(integer), 1.0 / steps);
    ASSERT_EQ(instance.process(64), kResultOk);
    instance.host.loop.fire();
    EXPECT_TRUE(instance.handler.restarts.empty()) << "a step value needs no word";
    instance.inChanges.clear();
    instance.inChanges.set(static_cast<ParamID>(integer), 1.3 / steps);
    ASSERT_EQ(instance.process(64), kResultOk);
    instance.host.loop.fire();
    ASSERT_EQ(instance.handler.restarts.size(), 1u);
    EXPECT_EQ(instance.handler.restarts[0], kParamValuesChanged);
    EXPECT_NEAR(instance.controller->getParamNormalized(static_cast<ParamID>(integer)), 1.0 / steps,
                1e-6);

    EXPECT_EQ(instance.controller->setParamNormalized(static_cast<ParamID>(integer), 2.4 / steps),
              kResultOk);
    instance.host.loop.fire();
    ASSERT_EQ(instance.handler.restarts.size(), 2u);
    EXPECT_EQ(instance.handler.restarts[1], kParamValuesChanged);
}

// A mono track: the bus the host made mono carries both sides of the patch,
// so a voice panned either way is heard there at the mean of its two sides,
// with the base latency buffer on or off.
TEST(Vst3Process, AMonoBusHearsAVoicePannedEitherWay)
{
    constexpr int32 kBlock = 512;
    // The level of the blocks after the attack, on each channel of a bus.
    auto play = [](bool monoBus, bool baseLatency, float pan)
    {
        Instance instance;
        instance.setup(48000.0, kBlock);
        AM_AudioMan* engine = instance.object->getAudioMan();
        engine->setOptionValue(AM_AudioMan::kOptionBaseLatency, baseLatency ? 1 : 0);
        if (monoBus)
        {
            SpeakerArrangement mono = SpeakerArr::kMono;
            EXPECT_EQ(instance.processor->setBusArrangements(nullptr, 0, &mono, 1), kResultOk);
        }
        for (const char* mixer : {"VCA1", "VCA2"})
            engine->setParameterValue(engine->findParameterID(mixer, "PanDpt"), pan, false);
        Buffers buffers(monoBus ? 1 : 2);
        for (int block = 0; block < 16; ++block) // the pan's smoothing ends
            EXPECT_EQ(instance.process(kBlock, &buffers.bus), kResultOk);
        instance.events.noteOn(0, 60, 1.0f);
        double sums[2] = {};
        for (int block = 0; block < 16; ++block)
        {
            EXPECT_EQ(instance.process(kBlock, &buffers.bus), kResultOk);
            instance.events.events.clear();
            for (int32 j = 0; j < kBlock && block >= 4; ++j)
            {
                sums[0] += static_cast<double>(buffers.left[j]) * buffers.left[j];
                sums[1] += static_cast<double>(buffers.right[j]) * buffers.right[j];
            }
        }
        return std::pair<double, double>{std::sqrt(sums[0]), std::sqrt(sums[1])};
    };
    for (const bool baseLatency : {false, true})
        for (const float pan : {-100.0f, 100.0f})
        {
            SCOPED_TRACE(testing::Message()
                         << "pan " << pan << ", base latency " << (baseLatency ? "on" : "off"));
            const auto [left, right] = play(false, baseLatency, pan);
            ASSERT_GT(left + right, 1.0);
            EXPECT_NEAR(play(true, baseLatency, pan).first, 0.5 * (left + right),
                        0.01 * (left + right));
        }
}

// A host may hand more output channels than the bus has, or two to a bus
// it made mono. The engine writes only its own channels: the rest kept
// whatever the host's buffers held, heard as noise and flagged as sound.
TEST(Vst3Process, OutputChannelsBeyondTheBusAreClearedAndFlaggedSilent)
{
    struct Case
    {
        const char* name;
        int32 inputChannels;
        int32 outputChannels;
        bool monoBus;
        int32 firstCleared;
    };
    const Case cases[] = {
        {"stereo bus, four channels", 0, 4, false, 2},
        {"multichannel input, four channels", 4, 4, false, 2},
        {"mono bus, two channels", 0, 2, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance instance;
        instance.setup();
        if (c.monoBus)
        {
            SpeakerArrangement mono = SpeakerArr::kMono;
            ASSERT_EQ(instance.processor->setBusArrangements(nullptr, 0, &mono, 1), kResultOk);
        }
        std::vector<std::vector<float>> outs(4, std::vector<float>(512));
        std::vector<std::vector<float>> ins(4, std::vector<float>(512, 0.0f));
        float* outPointers[4] = {outs[0].data(), outs[1].data(), outs[2].data(), outs[3].data()};
        float* inPointers[4] = {ins[0].data(), ins[1].data(), ins[2].data(), ins[3].data()};
        AudioBusBuffers output{};
        output.numChannels = c.outputChannels;
        output.channelBuffers32 = outPointers;
        AudioBusBuffers input{};
        input.numChannels = c.inputChannels;
        input.channelBuffers32 = inPointers;
        instance.events.noteOn(0, 60, 1.0f);
        for (int block = 0; block < 4; ++block)
        {
            // Another track's samples left in the host's buffers.
            for (auto& channel : outs)
                std::fill(channel.begin(), channel.end(), 0.7f);
            output.silenceFlags = 0;
            ASSERT_EQ(
                instance.process(512, &output, 1, nullptr, c.inputChannels ? &input : nullptr),
                kResultOk);
            instance.events.events.clear();
        }
        EXPECT_TRUE(std::any_of(outs[0].begin(), outs[0].end(),
                                [](float v) { return v != 0.0f && v != 0.7f; }))
            << "the note sounds";
        EXPECT_EQ(output.silenceFlags & 1u, 0u);
        for (int32 ch = c.firstCleared; ch < c.outputChannels; ++ch)
        {
            EXPECT_TRUE(std::all_of(outs[static_cast<size_t>(ch)].begin(),
                                    outs[static_cast<size_t>(ch)].end(),
                                    [](float v) { return v == 0.0f; }))
                << "channel " << ch;
            EXPECT_NE(output.silenceFlags & (uint64{1} << ch), 0u) << "channel " << ch;
        }
    }
}
