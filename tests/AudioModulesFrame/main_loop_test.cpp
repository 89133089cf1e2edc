// The main-loop circuit inside an engaged audio manager: controller ramps in
// the three modes, controller events, modulation routes, how it runs and
// publishes its children, its sources and its message forwarding.
#include "RenderRig.h"

#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using qxr_test::SampleSource;

// Each constant serves twice: as the index for getController() and as the offset from
// getFirstLane() to that controller's lane. The other two controllers appear as plain 2 and 3.
constexpr int kModWheel = 0;
constexpr int kPitchWheel = 1;

// An audio manager with room for modulation routes, which records the
// messages it receives.
class RoutedManager : public AM_AudioMan
{
public:
    // The slot count is set before engage() runs. The route tests compute their list offsets as
    // circuit x 4, so changing the 4 here means changing it there too.
    RoutedManager() : AM_AudioMan(nullptr, 2) { matrixSlotCount = 4; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        // Recorded before the base class acts on the message, so an entry shows the arguments just
        // as they were sent.
        received.push_back({message, argument, pointer});
        AM_AudioMan::receiveMessage(sender, message, argument, pointer);
    }
    struct Received
    {
        uint32_t message;
        uint32_t argument;
        void* pointer;
    };
    std::vector<Received> received;
};

// Runs the main loop's process function one chunk at a time, as the
// renderer does.
struct MainLoopRig
{
    // The source has to join the main loop before engage(). The context, the main loop and its
    // process function are fetched only afterwards, and the run record is filled in by hand from
    // them.
    explicit MainLoopRig(int32_t sourceLanes = 0)
    {
        source =
            new SampleSource(&manager, "Src: Source", SampleSource::Signal::Constant, sourceLanes);
        manager.addToMainLoop(source);
        manager.engage();
        context = manager.getProcessContext();
        context->setSampleRate(48000.0);
        main = manager.getMainLoop();
        record.state = main->getInstanceState(0);
        record.parameters = main->getParameterBlock();
        record.module = main;
        record.process = main->getProcessFunction(context);
        // Two tests rely on this record: the children's records are expected to carry the same
        // inherited value of 2.
        record.inherited = 2;
        record.stateFlags = 3;
        record.flag = 1;
    }

    // A chunk is four blocks of four lane values, and the defaults cover all 16. run(2, 1) starts
    // at the second block and covers values 4 to 11. Both numbers are passed by address, so the
    // process function works on the local copies.
    void run(uint32_t blocks = 4, uint32_t first = 0)
    {
        record.process(&first, &blocks, &record, context);
    }
    // Goes straight to the main loop and not through the manager, so the target is set before the
    // next run(). The controller's value is the fourth argument.
    void controller(int32_t type, float value) { main->receiveMidiEvent(type, 0, 0.0f, value, 0); }
    float lane(int c, int j) const
    {
        // The lanes lie one after another in a flat array. With the first lane at 1, value 15 of
        // the pitch wheel is at 2 x kModValuesPerChunk + 15.
        return context->modValues[(main->getFirstLane() + c) * kModValuesPerChunk + j];
    }

    // Declared first and therefore destroyed last; the context and main loop pointers below are
    // borrowed from it.
    RoutedManager manager;
    SampleSource* source = nullptr;
    AM_ProcessContext* context = nullptr;
    AM_MainLoopCircuit* main = nullptr;
    AM_RunRecord record{};
};

TEST(MainLoop, ModeZeroReachesTheTargetAtTheEndOfTheChunk)
{
    MainLoopRig rig;
    rig.context->midiControlSmoothing = 0;
    rig.controller(AM_MidiEventType::kModWheel, 0.5f);
    rig.run();
    // The step is 0.5 / 16 = 0.03125, which binary floats hold exactly, as they do its multiples,
    // so exact comparison works here. The first value is already one step along and the sixteenth
    // is the target.
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(rig.lane(kModWheel, j), 0.5f / 16.0f * static_cast<float>(j + 1)) << j;
    EXPECT_EQ(rig.context->modCurrentValues[rig.main->getFirstLane()], 0.5f);
    rig.run();
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(rig.lane(kModWheel, j), 0.5f);
    // With the target reached the step has to fall to zero; a leftover step would carry the lane
    // past 0.5 in the following chunk.
    EXPECT_EQ(rig.main->getController(kModWheel).step, 0.0f);
}

TEST(MainLoop, ModeOneCoversThirtyPercentOfTheDistancePerChunk)
{
    MainLoopRig rig;
    rig.context->midiControlSmoothing = 1;
    rig.controller(AM_MidiEventType::kModWheel, 0.5f);
    rig.run();
    // 30% of 0.5 is 0.15, spread evenly over the 16 values. The second chunk takes 30% of the
    // remaining 0.35, which is 0.105, and so ends at 0.255.
    EXPECT_NEAR(rig.lane(kModWheel, 15), 0.15f, 1e-6f);
    EXPECT_NEAR(rig.lane(kModWheel, 0), 0.15f / 16.0f, 1e-7f);
    rig.run();
    EXPECT_NEAR(rig.lane(kModWheel, 15), 0.255f, 1e-6f);
}

TEST(MainLoop, ModeTwoArrivesAtOnceWhenTheRampWouldPassTheTarget)
{
    MainLoopRig rig;
    // No mode is set here, so the test also relies on mode 2 being the context's default. For a
    // jump of 1 the scale is (1.05 - 1) x 0.5 = 0.025 and the step 12 / 48000 / 0.025² = 0.4 per
    // value. Sixteen of those would pass the target, so the whole chunk holds it.
    rig.controller(AM_MidiEventType::kPitchBend, 1.0f);
    rig.run();
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(rig.lane(kPitchWheel, j), 1.0f);
    EXPECT_EQ(rig.main->getController(kPitchWheel).current, 1.0f);
    // A later change ramps from there.
    rig.controller(AM_MidiEventType::kPitchBend, 0.5f);
    rig.run();
    // Smaller changes ramp more slowly. A difference of 0.5 gives a scale of 0.275 and a step of
    // about -0.00165, so the chunk ends near 0.974 and the ramp goes on in later chunks.
    const float scale = (1.05f - 0.5f) * 0.5f;
    const float step = -0.5f * 12.0f * rig.context->sampleRateInverse / (scale * scale);
    EXPECT_FLOAT_EQ(rig.lane(kPitchWheel, 0), 1.0f + step);
    EXPECT_NEAR(rig.lane(kPitchWheel, 15), 1.0f + 16.0f * step, 1e-5f);
}

// The bend spans -1 to 1: a swing from one end to the other is the
// largest jump a controller makes and arrives at once, as a jump from the
// centre to an end does; it crept over some 75 ms instead.
TEST(MainLoop, ModeTwoTakesAWholeBendSwingAtOnce)
{
    MainLoopRig rig;
    rig.controller(AM_MidiEventType::kPitchBend, -1.0f);
    rig.run();
    ASSERT_EQ(rig.main->getController(kPitchWheel).current, -1.0f);
    // A difference of 2 lies beyond the 1.05 in the step formula. Used as it is, it gives a scale
    // of -0.475, whose square of about 0.226 makes a step of only 0.0022, slower than for a jump
    // of 1.
    rig.controller(AM_MidiEventType::kPitchBend, 1.0f);
    rig.run();
    EXPECT_EQ(rig.lane(kPitchWheel, 15), 1.0f);
    EXPECT_EQ(rig.main->getController(kPitchWheel).current, 1.0f);
}

TEST(MainLoop, ModeTwoNeverSlowsARunningRamp)
{
    MainLoopRig rig;
    rig.controller(AM_MidiEventType::kModWheel, 0.9f);
    rig.run();
    // 0.9 x 12 / 48000 / (0.075 x 0.075) = 0.04 per value.
    EXPECT_NEAR(rig.lane(kModWheel, 15), 0.64f, 1e-5f);
    // The fresh step of the remaining 0.26 would be far smaller; the kept
    // one passes the target, so the chunk holds the target.
    rig.run();
    // A fresh step for 0.26 would be about 0.0004 against the kept 0.04. Sixteen kept steps make
    // 0.64, more than the distance left, so even the first value is the target.
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(rig.lane(kModWheel, j), 0.9f);
}

TEST(MainLoop, TinyDifferencesAreTakenAtOnceInEveryMode)
{
    for (uint32_t mode : {0u, 1u, 2u})
    {
        MainLoopRig rig;
        rig.context->midiControlSmoothing = mode;
        // Without the shortcut, mode 0 would start at a sixteenth of this value and mode 1 would
        // end at 30% of it, so a flat lane shows that neither ramp ran.
        rig.controller(AM_MidiEventType::kControlA, 0.00005f);
        rig.run();
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ(rig.lane(2, j), 0.00005f) << mode;
    }
}

TEST(MainLoop, ControllerEventsSetTheirOwnTargets)
{
    // The event types are written as plain numbers to pin their values. Types 3 and 2 map to
    // controllers 0 and 1, in the opposite order.
    const struct
    {
        int32_t type;
        int controller;
    } rows[] = {{3, 0}, {2, 1}, {16, 2}, {17, 3}};
    for (const auto& row : rows)
    {
        MainLoopRig rig;
        rig.context->midiControlSmoothing = 0;
        rig.controller(row.type, 0.25f);
        rig.controller(0, 0.75f); // notes are not controllers
        rig.run();
        // All four controllers are checked for each event, so a value that also reached a
        // neighbour would show. The lanes count as active even for controllers resting at zero.
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(rig.main->getController(c).target, c == row.controller ? 0.25f : 0.0f)
                << row.type;
            EXPECT_EQ(rig.lane(c, 15), c == row.controller ? 0.25f : 0.0f) << row.type;
            EXPECT_EQ(rig.context->laneActivity[rig.main->getFirstLane() + c], 1u);
        }
    }
}

TEST(MainLoop, ANonFiniteControllerValueIsIgnored)
{
    MainLoopRig rig;
    rig.context->midiControlSmoothing = 0;
    rig.controller(AM_MidiEventType::kModWheel, 0.25f);
    qxr_test::LogCapture log;
    rig.controller(AM_MidiEventType::kModWheel, std::nanf(""));
    rig.controller(AM_MidiEventType::kControlA, INFINITY);
    EXPECT_TRUE(log.contains("ALERT! AM_MainLoopCircuit ignores controller event 3"));
    EXPECT_TRUE(log.contains("ALERT! AM_MainLoopCircuit ignores controller event 16"));
    rig.run();
    // The earlier target survives the rejected event. A NaN taken as the target would spread
    // through the ramp arithmetic into the lane and everything routed from it.
    EXPECT_EQ(rig.lane(kModWheel, 15), 0.25f);
    EXPECT_EQ(rig.lane(2, 15), 0.0f);
}

TEST(MainLoop, ControllersArriveThroughTheEventQueue)
{
    qxr_test::RenderRig rig;
    rig.context->midiControlSmoothing = 0;
    rig.manager->receiveMidiEvent(AM_MidiEventType::kControlB, 0, 17.0f, 0.5f, 3);
    // 64 frames make one whole chunk, so in mode 0 the ramp ends on the target and the current
    // value can be compared exactly.
    rig.render(64);
    EXPECT_EQ(rig.mainLoop()->getController(3).current, 0.5f);
}

TEST(MainLoop, SourcesAndLanesAreTheFourControllers)
{
    MainLoopRig rig;
    const struct
    {
        const char* name;
        uint32_t flags;
    } rows[] = {{"ModWhl", 0x60002}, {"PitchW", 0x50003}, {"CtrlA", 0x70002}, {"CtrlB", 0x70002}};
    for (int i = 0; i < 4; ++i)
    {
        AM_ModSourceInfo entry{};
        rig.main->getModSourceName(i, &entry);
        EXPECT_STREQ(entry.name, rows[i].name);
        EXPECT_EQ(entry.flags, rows[i].flags);
        EXPECT_EQ(entry.count, 1u);
    }
    AM_ModSourceInfo other{};
    // An index past the four controllers still gets an entry: a general name ending in the index,
    // and flags of its own.
    rig.main->getModSourceName(5, &other);
    EXPECT_STREQ(other.name, "main: Main Output 5");
    EXPECT_EQ(other.flags, 0xA0000u);
    EXPECT_EQ(rig.main->getModulationOutputs(), 4);
    EXPECT_EQ(rig.main->getSecondIndexCount(), 4);
    // Lanes start at 1, which leaves 0 free to mean "no via source" in a matrix slot.
    EXPECT_EQ(rig.main->getFirstLane(), 1);
    EXPECT_EQ(rig.main->getKind() & 0x20004u, 0x20004u);
    EXPECT_EQ(rig.main->getParameterCount(), 3);
}

// A route from ModWhl (held at its target) onto the source's "Gain" (range
// 0..100, scale 1), seen by the source while it runs.
struct RouteCase
{
    float wheel;
    float amount;
    int32_t via; // 0: none; 1: PitchW
    // In percent. With v = viaAmount / 100 the amount is multiplied by (1 - v) + v x pitch: 0
    // leaves it whole, 100 lets the pitch wheel scale all of it.
    float viaAmount;
    float pitch;
    // What the source reads during the chunk, not what is left in the parameter afterwards.
    float expected;
};

TEST(MainLoop, RoutesApplyForTheChunkAndComeOffAfterwards)
{
    const RouteCase cases[] = {
        {1.0f, 50.0f, 0, 0.0f, 0.0f, 70.0f},   // 20 + 50 x 1 x 1
        {2.0f, 50.0f, 0, 0.0f, 0.0f, 100.0f},  // clamped to the maximum
        {-1.0f, 50.0f, 0, 0.0f, 0.0f, 0.0f},   // clamped to the minimum
        {1.0f, 40.0f, 1, 50.0f, 0.5f, 50.0f},  // via factor 0.5 x 0.5 + 0.5
        {1.0f, 40.0f, 1, 100.0f, 0.0f, 20.0f}, // a closed via gate
        {0.5f, -20.0f, 0, 0.0f, 0.0f, 10.0f},  // negative amount
    };
    for (const RouteCase& c : cases)
    {
        MainLoopRig rig;
        rig.context->midiControlSmoothing = 0;
        float* gain = static_cast<float*>(rig.source->getParameterPointer(0));
        *gain = 20.0f;
        AM_MatrixSlot& slot = rig.context->matrixSlots[0];
        slot.source = rig.main->getFirstLane() + kModWheel;
        slot.target = 0;
        slot.depth = c.amount;
        slot.viaSource = c.via ? rig.main->getFirstLane() + kPitchWheel : 0;
        slot.viaDepth = c.viaAmount;
        slot.depthScale = 1.0f;
        slot.minValue = 0.0f;
        slot.maxValue = 100.0f;
        // The slot points at the live parameter that the source reads, so applying a route
        // overwrites the user's value and has to be undone after the chunk.
        slot.targetValue = gain;
        const uint32_t circuit = rig.main->getCircuitIndex();
        // The lists hold slot numbers, with room for four per circuit, and the counts say how many
        // entries are valid. This circuit applies slot 0 before its children run and restores it
        // after them.
        rig.context->applyCounts[circuit] = 1;
        rig.context->applyLists[static_cast<size_t>(circuit) * 4] = 0;
        rig.context->restoreCounts[circuit] = 1;
        rig.context->restoreLists[static_cast<size_t>(circuit) * 4] = 0;
        rig.controller(AM_MidiEventType::kModWheel, c.wheel);
        rig.controller(AM_MidiEventType::kPitchBend, c.pitch);
        rig.run();
        // The route uses the value the wheel reaches at the end of the chunk. The first value of
        // the ramp, 1/16, would give 23.125 in the first case instead of 70.
        EXPECT_FLOAT_EQ(rig.source->seenParameter, c.expected) << c.wheel << " " << c.amount;
        EXPECT_EQ(*gain, 20.0f);
        EXPECT_EQ(slot.applied, 0u);
    }
}

TEST(MainLoop, ATargetChangedDuringTheChunkKeepsItsNewValue)
{
    MainLoopRig rig;
    float* gain = static_cast<float*>(rig.source->getParameterPointer(0));
    *gain = 20.0f;
    AM_MatrixSlot& slot = rig.context->matrixSlots[0];
    slot = AM_MatrixSlot{};
    slot.source = rig.main->getFirstLane();
    slot.depth = 50.0f;
    slot.depthScale = 1.0f;
    slot.maxValue = 100.0f;
    slot.targetValue = gain;
    const uint32_t circuit = rig.main->getCircuitIndex();
    rig.context->applyCounts[circuit] = 1;
    rig.context->restoreCounts[circuit] = 1;
    rig.context->applyLists[static_cast<size_t>(circuit) * 4] = 0;
    rig.context->restoreLists[static_cast<size_t>(circuit) * 4] = 0;
    rig.context->midiControlSmoothing = 0;
    rig.controller(AM_MidiEventType::kModWheel, 1.0f);
    const float hostValue = 33.0f;
    // The source writes this value into its gain while it processes, like a host changing the
    // parameter in the middle of a chunk. The pointer refers to a local, which has to outlive the
    // run.
    rig.source->onProcessValue = &hostValue;
    rig.run();
    EXPECT_EQ(rig.source->seenParameter, 70.0f);
    // The source first saw 20 + 50 = 70 and then stored 33. Putting the saved 20 back regardless
    // would lose the change, so the restore has to leave a value alone that is no longer the one
    // the route wrote.
    EXPECT_EQ(*gain, 33.0f);
}

TEST(MainLoop, ChildrenRunInOrderAndPublishTheirLastLaneValue)
{
    MainLoopRig rig(1);
    rig.source->laneValue = 0.5f;
    rig.run(2, 1);
    const int32_t lane = rig.source->getFirstModulationOutput();
    // Values 4 to 11 were written; the last of the chunk is published.
    EXPECT_FLOAT_EQ(rig.context->modCurrentValues[lane], 0.5f + 0.01f * 11.0f);
    EXPECT_EQ(rig.source->chunkCount, 1u);
    // Two blocks of 16 frames each: the child gets just the part of the chunk that the main loop
    // was asked to run.
    EXPECT_EQ(rig.source->chunks[0], 32);
    AM_CircuitParams* header = rig.main->getCircuitParams();
    EXPECT_EQ(header->runs[0].inherited, 2);
    // A switched-off record does not run.
    header->runs[0].stateFlags = 0;
    rig.run();
    EXPECT_EQ(rig.source->chunkCount, 1u);
}

TEST(MainLoop, AnUnwrittenLaneIsReportedAndReadAsZero)
{
    MainLoopRig rig(1);
    // With the slope at zero the lane has nothing but -5 to offer, which the test expects the main
    // loop to treat as unwritten. Any slope would move the last value away from it.
    rig.source->laneValue = -5.0f;
    rig.source->laneSlope = 0.0f;
    qxr_test::LogCapture log;
    rig.run();
    const int32_t lane = rig.source->getFirstModulationOutput();
    EXPECT_TRUE(log.contains("ALERT! ModSource value <-> buffer section mismatch Src: Source " +
                             std::to_string(lane)));
    // Zero is published instead, so that routes reading this lane don't take the -5 for a real
    // modulation value.
    EXPECT_EQ(rig.context->modCurrentValues[lane], 0.0f);
}

TEST(MainLoop, OutputLevelIsTheParameterOrFullWhileBypassed)
{
    MainLoopRig rig;
    // The parameter manager's set-up gave the level its default.
    EXPECT_EQ(rig.main->getOutputLevel(), rig.main->getParameterInfo(0)->defaultValue);
    *static_cast<float*>(rig.main->getParameterPointer(0)) = 40.0f;
    EXPECT_EQ(rig.main->getOutputLevel(), 40.0f);
    // The bypass changes what is reported and leaves the parameter alone, which is why 40 comes
    // back once it is lifted.
    rig.main->setOutputLevelBypass(true);
    EXPECT_EQ(rig.main->getOutputLevel(), 100.0f);
    rig.main->setOutputLevelBypass(false);
    EXPECT_EQ(rig.main->getOutputLevel(), 40.0f);
}

TEST(MainLoop, MessageFiftyFiveIsForwardedToTheAudioManager)
{
    MainLoopRig rig;
    int payload = 0;
    // Two arguments with the same payload: only one of the calls may get through, and it has to
    // arrive with the argument replaced by 69 and the pointer unchanged.
    rig.main->receiveMessage(nullptr, 55, 1, &payload);
    rig.main->receiveMessage(nullptr, 55, 2, &payload);
    int forwarded = 0;
    for (const auto& r : rig.manager.received)
        if (r.message == 55)
        {
            ++forwarded;
            EXPECT_EQ(r.argument, 69u);
            EXPECT_EQ(r.pointer, &payload);
        }
    EXPECT_EQ(forwarded, 1);
}

} // namespace
