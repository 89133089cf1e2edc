// The audio manager shell of the render frame: construction and engage, the
// event queue wrappers, the per-chunk transport, the bar start from the
// host's song position, and the check of the module tree.
#include "RenderRig.h"
#include "TestPatch.h"

#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

TEST(AudioManager, ConstructionJoinsAnOwnHostAndResetsTheRenderer)
{
    // Passing a null host still leaves the manager joined to a host, here one named AudioHost with
    // room for 256 members.
    AM_AudioMan manager(nullptr, 10);
    EXPECT_STREQ(manager.getName(), "AudioMan");
    EXPECT_EQ(manager.getKind(), AM_Kind::kAudioMan);
    ASSERT_NE(manager.getHost(), nullptr);
    EXPECT_STREQ(manager.getHost()->getName(), "AudioHost");
    EXPECT_EQ(manager.getHost()->getCapacity(), 256);
    EXPECT_EQ(manager.getState(), AM_AudioMan::kConstructed);
    const AM_MultiChannelRenderer& renderer = *manager.getMultiChannelRenderer();
    EXPECT_EQ(renderer.busChannels[0], 2);
    EXPECT_EQ(renderer.busChannels[1], 0);
    EXPECT_EQ(renderer.outputMap[15], 15u);
    EXPECT_EQ(renderer.mainLoopRecord.flag, 1);
    EXPECT_FLOAT_EQ(renderer.mainLoopRecord.fadeTime, 0.1854f);
    AM_RandomGenerator& random = manager.getRandomGenerator();
    EXPECT_EQ(random.s1, 0x56CA39);
    EXPECT_EQ(random.s2, 0x3E174BE);
    // The range is half open, 1 included and 2 excluded, so subtracting 1 from a draw gives a
    // fraction from 0 up to but not including 1.
    const float first = random.next();
    EXPECT_GE(first, 1.0f);
    EXPECT_LT(first, 2.0f);
}

TEST(AudioManager, AGivenHostIsJoinedAndKept)
{
    // The host sits outside the inner block so that it outlives the manager and its count can
    // still be read after the manager's destructor has run.
    AM_ObjectHost host(16);
    {
        AM_AudioMan manager(&host, 2);
        EXPECT_EQ(manager.getHost(), &host);
        manager.addToMainLoop(nullptr);
        EXPECT_EQ(manager.getMainLoop()->getHost(), &host);
        // The count of 2 fits the manager plus its main loop. Both are gone once the manager is
        // destroyed, which brings the count back to 0 below.
        EXPECT_EQ(host.getCount(), 2);
    }
    EXPECT_EQ(host.getCount(), 0);
}

TEST(AudioManager, EngageBuildsTheMainLoopAndTheEngineOnce)
{
    // The capture has to exist before engage() runs, because the text looked for is printed during
    // that call.
    qxr_test::LogCapture log;
    AM_AudioMan manager(nullptr, 10);
    manager.engage();
    EXPECT_TRUE(log.contains("void AM_AudioMan::createModules()"));
    EXPECT_EQ(manager.getState(), AM_AudioMan::kEngaged);
    AM_MainLoopCircuit* main = manager.getMainLoop();
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->getName(), "main: Main Output");
    EXPECT_EQ(main->getChannels(), 10);
    AM_ProcessContext* context = manager.getProcessContext();
    ASSERT_NE(context, nullptr);
    // Aligned access to a 128-bit vector needs an address that is a multiple of 16. The same is
    // asked of the main loop's parameter block below.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(context) % 16, 0u);
    EXPECT_EQ(context->midiControlSmoothing, 2u);
    EXPECT_EQ(context->tempo, 120.0);
    EXPECT_EQ(context->quartersPerBar, 4.0f);
    EXPECT_EQ(context->workChannelCount, 12u);
    // The main loop, the parameter manager and its InterCom object.
    EXPECT_EQ(context->moduleCount, 3u);
    EXPECT_EQ(manager.getModuleCount(), 3);
    EXPECT_EQ(context->moduleTable[0], main);
    EXPECT_EQ(manager.getLaneCount(), 5);
    EXPECT_EQ(manager.getModSourceCount(), 5);
    EXPECT_EQ(manager.getNextMidi(), main);
    EXPECT_EQ(context->circuitTable[0], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(main->getParameterBlock()) % 16, 0u);

    log.clear();
    manager.engage();
    // A second engage() logs and leaves the context where it was, so a context pointer taken after
    // the first call stays valid.
    EXPECT_TRUE(log.contains("ALERT! AM_AudioMan::engage called again in state 2"));
    EXPECT_EQ(manager.getProcessContext(), context);
}

TEST(AudioManager, EventsAreQueuedUntilTheNextSwap)
{
    qxr_test::RenderRig rig;
    AM_AudioMan& manager = *rig.manager;
    manager.receiveMidiEvent(0, 3, 64.0f, 90.0f, 12);
    EXPECT_TRUE(manager.pushEvent(AM_MidiEvent(2, 0, 0.0f, -1.0f, 4)));
    // Both ways of adding an event write to the side that is not being read, so the read side
    // stays empty until swapEventQueues().
    EXPECT_EQ(manager.getEventQueue().readSize(), 0u);
    manager.swapEventQueues();
    // The events went in with timestamps 12 and 4. After sorting, the one at 4 (type 2) comes
    // first and the one at 12 (id 3) second. The swap comes before the sort because the sorted
    // order is read from the read side.
    manager.sortEvents();
    ASSERT_EQ(manager.getEventQueue().readSize(), 2u);
    const AM_MidiEvent* events = manager.getEventQueue().readBegin();
    EXPECT_EQ(events[0].type, 2u);
    EXPECT_EQ(events[1].id, 3u);
    EXPECT_EQ(events[1].timestamp, 12u);
}

TEST(AudioManager, RequeueCarriesOnlyTheLateEventsShiftedByTheRenderedTotal)
{
    AM_AudioMan manager(nullptr, 2);
    for (uint32_t t : {95u, 96u, 100u, 4000u})
        manager.pushEvent(AM_MidiEvent(0, 0, static_cast<float>(t), 1.0f, t));
    manager.swapEventQueues();
    // With 96 frames rendered, the event at 95 belongs to the past and is dropped, while one at
    // exactly 96 is kept. The rest lose 96 from their timestamps: 96 becomes 0, 100 becomes 4 and
    // 4000 becomes 3904.
    manager.requeueEvents(96);
    // Requeued events land on the write side, so they need another swap before they can be read.
    manager.swapEventQueues();
    ASSERT_EQ(manager.getEventQueue().readSize(), 3u);
    const AM_MidiEvent* events = manager.getEventQueue().readBegin();
    EXPECT_EQ(events[0].timestamp, 0u);
    EXPECT_EQ(events[1].timestamp, 4u);
    EXPECT_EQ(events[2].timestamp, 3904u);
    // The shift touches the timestamp alone: field1 still holds the 4000 it was pushed with.
    EXPECT_EQ(events[2].field1, 4000.0f);
}

TEST(AudioManager, DispatchHandsOnlyTheChunksEventsDownTheChain)
{
    qxr_test::RenderRig rig;
    for (uint32_t t : {0u, 63u, 64u, 127u, 128u})
        rig.manager->pushEvent(AM_MidiEvent(0, 0, static_cast<float>(t), 1.0f, t));
    rig.manager->swapEventQueues();
    // The range is half open: 64 and 127 are inside, 63 and 128 are not. Offsets count from the
    // start of the chunk, so 64 - 64 = 0 and 127 - 64 = 63.
    rig.manager->dispatchEvents(64, 128);
    ASSERT_EQ(rig.source->eventCount, 2u);
    EXPECT_EQ(rig.source->events[0].offset, 0);
    EXPECT_EQ(rig.source->events[1].offset, 63);
    // Dispatching does not consume events: all five remain on the read side, including the two
    // just delivered.
    EXPECT_EQ(rig.manager->getEventQueue().readSize(), 5u);
}

TEST(AudioManager, AdvanceTransportComputesTheChunkWithoutMovingThePosition)
{
    qxr_test::RenderRig rig;
    AM_ProcessContext* context = rig.context;
    context->tempo = 90.0;
    context->currentQuarter = 3.5;
    context->hostPlaying = 1;
    context->barStartQuarter = 0.0;
    context->quartersPerBar = 4.0f;
    rig.manager->advanceTransport(64);
    // 90 bpm is 1.5 quarters per second, and 64 frames at 48000 Hz give 1.5 * 64 / 48000 = 0.002
    // quarters. The chunk therefore ends at 3.502, short of the bar end at 4.
    const double quarters = 90.0 / 60.0 * 64.0 / 48000.0;
    EXPECT_DOUBLE_EQ(context->endQuarter, 3.5 + quarters);
    EXPECT_DOUBLE_EQ(context->clockStepPosition, 3.5);
    EXPECT_DOUBLE_EQ(context->clockStepIncrement, quarters);
    EXPECT_EQ(context->currentQuarter, 3.5);
    EXPECT_EQ(context->barCrossed, 0u);
    // The chunk now runs from 3.999 to 4.001 and passes the bar end at 0 + 4, which sets the flag.
    context->currentQuarter = 3.999;
    rig.manager->advanceTransport(64);
    EXPECT_EQ(context->barCrossed, 1u);
    // A stopped host measures against 16 quarters ahead.
    context->hostPlaying = 0;
    // Position and tempo are the same as in the call that reported a crossing, and hostPlaying
    // alone differs. The flag is written anew and falls back to 0, because an end at 4.001 is well
    // short of the farther limit.
    rig.manager->advanceTransport(64);
    EXPECT_EQ(context->barCrossed, 0u);
}

TEST(AudioManager, ASlowTempoIsLoggedOncePerStretch)
{
    qxr_test::RenderRig rig;
    // Created after the rig, so nothing printed while the rig was set up is in the captured text.
    qxr_test::LogCapture log;
    rig.context->tempo = 0.0;
    for (int i = 0; i < 20; ++i)
        rig.manager->advanceTransport(64);
    // One chunk at a normal tempo separates the two slow stretches. The 9.5 bpm calls then form a
    // second stretch and are expected to log again.
    rig.context->tempo = 120.0;
    rig.manager->advanceTransport(64);
    rig.context->tempo = 9.5;
    rig.manager->advanceTransport(64);
    rig.manager->advanceTransport(64);
    const std::string text = log.text();
    size_t count = 0;
    for (size_t at = text.find("bpm < 10.0 - "); at != std::string::npos;
         at = text.find("bpm < 10.0 - ", at + 1))
        ++count;
    // 22 slow chunks, 20 at 0 bpm and 2 at 9.5 bpm, leave two lines, one for each stretch.
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(log.contains("bpm < 10.0 - 0.00"));
    EXPECT_TRUE(log.contains("bpm < 10.0 - 9.50"));
}

TEST(AudioManager, MidiBankCacheFileName)
{
    EXPECT_EQ(AM_AudioMan::midiBankCacheFileName(), std::filesystem::path("Midi.Bank.Cache.txt"));
}

// ------------------------------------------------------ setCurrentQuarter

TEST(CurrentQuarter, AMovingPositionStepsTheBarStartBack)
{
    AM_ProcessContext context;
    context.quartersPerBar = 4.0f;
    // A fresh context has 0 as its last host position, so 5 counts as a move. The given bar start
    // 8 lies after the position, so one bar is taken off: 8 - 4 = 4.
    setCurrentQuarter(&context, 5.0, 8.0, 0);
    EXPECT_EQ(context.barStartQuarter, 4.0);
    EXPECT_EQ(context.currentQuarter, 5.0);
    EXPECT_EQ(context.lastHostQuarter, 5.0);
}

TEST(CurrentQuarter, UnusableQuartersPerBarBecomeFour)
{
    // None of these could serve as a step back. Subtracting 0 stays in place, -3 moves forward,
    // NaN turns the bar start into NaN and infinity jumps to minus infinity.
    const float bad[] = {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float perBar : bad)
    {
        // Moving position.
        AM_ProcessContext moving;
        moving.quartersPerBar = perBar;
        // The replacement 4 is written back to the context and used at once: 9 - 4 = 5, which is
        // no longer after position 6.
        setCurrentQuarter(&moving, 6.0, 9.0, 0);
        EXPECT_EQ(moving.quartersPerBar, 4.0f) << perBar;
        EXPECT_EQ(moving.barStartQuarter, 5.0) << perBar;
        // A standing host must not divide by zero.
        AM_ProcessContext standing;
        standing.quartersPerBar = perBar;
        standing.currentQuarter = 9.5;
        // The host position 0 equals the last one in a fresh context, so the host counts as
        // standing. The bar start then comes from currentQuarter: two whole bars of 4 fit in 9.5,
        // which gives 8.
        setCurrentQuarter(&standing, 0.0, 0.0, 0);
        EXPECT_EQ(standing.quartersPerBar, 4.0f) << perBar;
        EXPECT_EQ(standing.barStartQuarter, 8.0) << perBar;
    }
}

TEST(CurrentQuarter, AStandingHostDerivesTheBarStartFromTheRenderedPosition)
{
    AM_ProcessContext context;
    context.quartersPerBar = 3.0f;
    // This first call stores 2.0 as the last host position, so the second call with the same 2.0
    // is seen as standing.
    setCurrentQuarter(&context, 2.0, 0.0, 0);
    context.currentQuarter = 7.25; // the renderer moved on
    setCurrentQuarter(&context, 2.0, 0.0, 0);
    // Two whole bars of 3 fit in 7.25, so the bar starts at 6. The rendered position is kept and
    // not pulled back to the host's 2.0.
    EXPECT_EQ(context.barStartQuarter, 6.0);
    EXPECT_EQ(context.currentQuarter, 7.25);
}

TEST(CurrentQuarter, StartingPlaybackPrintsAndCountsAsAMove)
{
    AM_ProcessContext context;
    context.currentQuarter = 1.5;
    // Equal to the position passed in, so that the playing flag is the one thing that changes in
    // the first call. That is enough to replace the rendered 1.5 with the host's 2.0.
    context.lastHostQuarter = 2.0;
    qxr_test::LogCapture log;
    setCurrentQuarter(&context, 2.0, 0.0, 1);
    EXPECT_EQ(log.text(), "HostPlaying changed: inQuarter: 2.000000, lastQuarter 2.000000 "
                          "currentQuarter 1.500000 \n");
    EXPECT_EQ(context.hostPlaying, 1u);
    EXPECT_EQ(context.currentQuarter, 2.0);
    log.clear();
    // The flag now matches the stored one, so nothing is printed.
    setCurrentQuarter(&context, 2.0, 0.0, 1);
    EXPECT_EQ(log.text(), "");
}

TEST(CurrentQuarter, AnEndlessStepBackStopsAfterOneHundredThousandSteps)
{
    AM_ProcessContext context;
    context.quartersPerBar = 1.0f;
    qxr_test::LogCapture log;
    // Reaching position 1 from 1000000 would take 999999 steps of 1. The loop gives up after
    // 100000, and the bar start stays at 1000000 - 100000 = 900000, still after the position.
    setCurrentQuarter(&context, 1.0, 1.0e6, 0);
    EXPECT_EQ(log.text(), "setCurrentQuarter - this must be endless\nUpBeatQuarter 900000.00\n"
                          "inQuarter 1.00\nQuartersPerBar 1.00\n");
    EXPECT_EQ(context.barStartQuarter, 900000.0);
}

// ---------------------------------------------------- module tree check

TEST(ModuleTreeCheck, RepeatedNamesAreReportedAndEngageCompletes)
{
    qxr_test::LogCapture log;
    AM_AudioMan manager(nullptr, 2);
    qxr_test::ModuleShape shape;
    shape.paramBytes = 16;
    shape.params = {qxr_test::floatParam("Lvl", "Level", 0, 1, 0),
                    qxr_test::floatParam("Lvl", "Level", 0, 1, 0),
                    qxr_test::floatParam("Pan", "Level", 0, 1, 0)};
    manager.addToMainLoop(new qxr_test::TestModule(&manager, "Dup: Duplicates", shape));
    manager.engage();
    // Repeated names are logged but do not stop the set-up.
    EXPECT_EQ(manager.getState(), AM_AudioMan::kEngaged);
    const std::string text = log.text();
    EXPECT_NE(text.find("ERROR! parameter name Level in module Dup: Duplicates is not unique "),
              std::string::npos);
    EXPECT_NE(text.find("ERROR! parameter short name Lvl in module Dup: Duplicates is not unique"),
              std::string::npos);
    size_t names = 0;
    for (size_t at = text.find("ERROR! parameter name"); at != std::string::npos;
         at = text.find("ERROR! parameter name", at + 1))
        ++names;
    // Level occurs three times and is reported twice, not once for each of the three pairs. The
    // short name message is not counted, since its text goes on differently after "parameter".
    EXPECT_EQ(names, 2u);
}

// A module whose parameters live in its parent's block.
class BorrowingModule : public qxr_test::TestModule
{
public:
    using TestModule::TestModule;
    void* getParameterPointer(int32_t localIndex) override
    {
        AM_AudioObject* up = getParentObject();
        // The pointer is null as long as there is no parent or the parent has no block yet.
        if (!up || !up->getParameterBlock())
            return nullptr;
        // The block is counted in floats, so index 0 is its start and any other index lies 64
        // floats, or 256 bytes, further on. The parent in the test below asks for 16 bytes, which
        // puts that address past its end.
        return up->getParameterBlock() + (localIndex == 0 ? 0 : 64);
    }
};

TEST(ModuleTreeCheck, ParametersInAnotherBlockNeedTheProxyBit)
{
    for (bool proxy : {false, true})
    {
        qxr_test::LogCapture log;
        AM_AudioMan manager(nullptr, 2);
        qxr_test::ModuleShape parentShape;
        parentShape.paramBytes = 16;
        auto* parent = new qxr_test::TestModule(&manager, "Osc: Oscillator", parentShape);
        qxr_test::ModuleShape childShape;
        // Without bytes of its own, the child depends on the parent's block for both parameters.
        childShape.paramBytes = 0;
        childShape.kindBits = proxy ? 0x100u : 0u;
        ParamInfo inside = qxr_test::floatParam("Cut", "Cutoff", 0, 1, 0);
        inside.flags = 0x8;
        ParamInfo outside = qxr_test::floatParam("Res", "Resonance", 0, 1, 0);
        outside.flags = 0x8;
        childShape.params = {inside, outside};
        parent->add(new BorrowingModule(&manager, "Flt: Filter", childShape));
        manager.addToMainLoop(parent);
        manager.engage();
        // The kind bit silences this message alone. The range check below is expected to report
        // Res in both passes, and Cut, at the start of the block, in neither.
        EXPECT_EQ(log.contains("ALERT! Object Flt: Filter has parameter struct in Osc: Oscillator "
                               "but isn't a AM_TYPE_AudioProxy"),
                  !proxy);
        EXPECT_TRUE(log.contains("ALERT! Parameter Flt:Res points beyond Param Struct"));
        EXPECT_FALSE(log.contains("Flt:Cut"));
    }
}

TEST(ModuleTreeCheck, AModuleWithoutAParentIsReported)
{
    qxr_test::LogCapture log;
    AM_AudioMan manager(nullptr, 2);
    qxr_test::TestModule loose(&manager, "Lse: Loose");
    // The module is in no tree, so the check is called on it directly instead of through engage().
    manager.checkModuleParameters(&loose);
    EXPECT_TRUE(log.contains("ALERT! Object Lse: Loose is not a circuit and has no parent"));
}

} // namespace
