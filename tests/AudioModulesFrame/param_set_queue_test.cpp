// The hand-over of parameter sets between the user-interface side and the
// audio thread: the queue itself, sets that wait for the next callback,
// their order and immediacy, concurrent sets while ramps run, and the audio
// path allocating nothing.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParamSetQueue.h"
#include "ParamTestPatch.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using qxr_test::RecorderPatch;
using enum qxr_test::RecorderLocal;

// Runs one callback as the audio thread does.
void audioBlock(RecorderPatch& patch, int n = 1)
{
    AM_STD::AudioThreadScope audio;
    patch.blocks(n);
}

// What one drain applied: each set as (id, value), and its immediacy.
struct Drained
{
    std::vector<std::pair<int32_t, float>> applied;
    std::vector<bool> immediate;
};

Drained drainAll(AM_ParamSetQueue& queue)
{
    Drained drained;
    queue.drain(
        [&](int32_t id, float value, bool now)
        {
            drained.applied.emplace_back(id, value);
            drained.immediate.push_back(now);
        });
    return drained;
}

TEST(ParamSetQueue, WaitingSetsCoalesceAndDrainInFirstQueuedOrder)
{
    AM_ParamSetQueue queue;
    ASSERT_TRUE(queue.init(8));
    queue.push(3, 1.0f, false);
    queue.push(1, 2.0f, true);
    queue.push(3, 5.0f, true);
    queue.push(3, 6.0f, false);
    queue.push(8, 9.0f, false);
    queue.push(-1, 9.0f, false);
    float pending = 0.0f;
    EXPECT_TRUE(queue.pendingValue(3, &pending));
    EXPECT_EQ(pending, 6.0f);
    EXPECT_FALSE(queue.pendingValue(2, &pending));
    const auto [applied, immediate] = drainAll(queue);
    EXPECT_EQ(applied, (std::vector<std::pair<int32_t, float>>{{3, 6.0f}, {1, 2.0f}}));
    EXPECT_EQ(immediate, (std::vector<bool>{true, true}));
    EXPECT_FALSE(queue.hasPending());
    EXPECT_FALSE(queue.pendingValue(3, &pending));
}

// A note from the editor's keyboard is a key and a velocity: the end of one
// note and the start of the next, queued before the audio thread runs, reach
// it in their order. A plain set merges only into a set queued after the
// last ordered one.
TEST(ParamSetQueue, OrderedSetsKeepTheirPlaceAndNothingMergesAcrossThem)
{
    AM_ParamSetQueue queue;
    ASSERT_TRUE(queue.init(8));
    constexpr int32_t kKey = 1, kVelocity = 2, kKnob = 3;
    queue.push(kKey, 60.0f, false);
    queue.push(kKnob, 0.1f, false);
    queue.push(kVelocity, 0.0f, false, true);
    queue.push(kKey, 64.0f, false);
    queue.push(kVelocity, 100.0f, false, true);
    queue.push(kKnob, 0.2f, false);
    queue.push(kKnob, 0.3f, true);
    float pending = 0.0f;
    ASSERT_TRUE(queue.pendingValue(kKey, &pending));
    EXPECT_EQ(pending, 64.0f);
    const auto [applied, immediate] = drainAll(queue);
    EXPECT_EQ(applied, (std::vector<std::pair<int32_t, float>>{{kKey, 60.0f},
                                                               {kKnob, 0.1f},
                                                               {kVelocity, 0.0f},
                                                               {kKey, 64.0f},
                                                               {kVelocity, 100.0f},
                                                               {kKnob, 0.3f}}));
    EXPECT_EQ(immediate.back(), true);
    EXPECT_FALSE(queue.pendingValue(kKey, &pending));
    EXPECT_FALSE(queue.hasPending());
}

// With every slot taken, a plain set still merges into its newest waiting
// set (out of order rather than lost); an ordered one is dropped and logged.
TEST(ParamSetQueue, AFullQueueMergesPlainSetsAndDropsOrderedOnes)
{
    AM_ParamSetQueue queue;
    ASSERT_TRUE(queue.init(2));
    qxr_test::LogCapture log;
    queue.push(0, 1.0f, false);
    for (uint32_t k = 1; k < AM_ParamSetQueue::kOrderedRoom + 2; ++k)
        queue.push(1, static_cast<float>(k), false, true);
    EXPECT_FALSE(log.contains("full"));
    queue.push(0, 2.0f, false);
    queue.push(1, -1.0f, false, true);
    EXPECT_TRUE(log.contains("ALERT! AM_ParamSetQueue full, set of parameter 1 dropped"));
    const auto applied = drainAll(queue).applied;
    ASSERT_EQ(applied.size(), AM_ParamSetQueue::kOrderedRoom + 2);
    EXPECT_EQ(applied.front(), (std::pair<int32_t, float>{0, 2.0f}));
    EXPECT_EQ(applied.back().second, static_cast<float>(AM_ParamSetQueue::kOrderedRoom + 1));
}

TEST(ParamSetQueue, EveryParameterCanWaitAtOnce)
{
    AM_ParamSetQueue queue;
    ASSERT_TRUE(queue.init(5));
    for (int round = 0; round < 3; ++round)
        for (int32_t id = 0; id < 5; ++id)
            queue.push(id, static_cast<float>(round * 10 + id), false);
    int32_t count = 0;
    queue.drain(
        [&](int32_t id, float value, bool)
        {
            EXPECT_EQ(id, count);
            EXPECT_EQ(value, static_cast<float>(20 + id));
            ++count;
        });
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(queue.init(0));
    EXPECT_FALSE(queue.isReady());
}

// A set the audio thread has taken from the queue but not yet applied still
// reads as pending: a read in that moment sees the new value, not the old.
TEST(ParamSetQueue, ASetBeingAppliedStillReadsAsPending)
{
    AM_ParamSetQueue queue;
    ASSERT_TRUE(queue.init(4));
    queue.push(2, 7.0f, false);
    std::vector<float> seen;
    queue.drain(
        [&](int32_t id, float, bool)
        {
            float pending = -1.0f;
            seen.push_back(queue.pendingValue(id, &pending) ? pending : -1.0f);
            // A newer set while the older one is applied waits for the next drain.
            queue.push(id, 8.0f, false);
            seen.push_back(queue.pendingValue(id, &pending) ? pending : -1.0f);
        });
    EXPECT_EQ(seen, (std::vector<float>{7.0f, 8.0f}));
    float pending = 0.0f;
    ASSERT_TRUE(queue.pendingValue(2, &pending));
    EXPECT_EQ(pending, 8.0f);
    std::vector<float> applied;
    queue.drain([&](int32_t, float value, bool) { applied.push_back(value); });
    EXPECT_EQ(applied, (std::vector<float>{8.0f}));
    EXPECT_FALSE(queue.pendingValue(2, &pending));
}

TEST(ParaManHandOver, SetsBeforeTheFirstCallbackApplyAtOnce)
{
    RecorderPatch patch;
    EXPECT_FALSE(patch.manager().setsAreQueued());
    patch.set(kFlt, 4.0f, true);
    EXPECT_EQ(patch.stored(kFlt), 4.0f);
}

TEST(ParaManHandOver, SetsOffTheAudioThreadWaitForTheNextCallback)
{
    RecorderPatch patch;
    audioBlock(patch);
    ASSERT_TRUE(patch.manager().setsAreQueued());
    patch.set(kFlt, 4.0f, true);
    patch.set(kInt, 2.6f, true);
    EXPECT_EQ(patch.stored(kFlt), 0.0f);
    EXPECT_EQ(patch.storedInt(kInt), 0);
    EXPECT_EQ(patch.owner.value(patch.id(kFlt)), 4.0f);
    EXPECT_EQ(patch.owner.value(patch.id(kInt)), 3.0f);
    audioBlock(patch);
    EXPECT_EQ(patch.stored(kFlt), 4.0f);
    EXPECT_EQ(patch.storedInt(kInt), 3);
}

// Sets the module acts on (always set, or without storage) reach it each in
// its place, as direct sets would; a plain set waits once, with its newest
// value.
TEST(ParaManHandOver, QueuedSetsTheModuleActsOnKeepTheirPlaceAndPlainOnesTheNewestValue)
{
    RecorderPatch patch;
    audioBlock(patch);
    patch.rec->sets.clear();
    patch.set(kAll, 0.5f, true);
    patch.set(kNoSt, 0.25f, true);
    patch.set(kAll, 0.75f, true);
    patch.set(kFlt, 1.0f, true);
    patch.set(kFlt, 2.0f, true);
    EXPECT_TRUE(patch.rec->sets.empty());
    audioBlock(patch);
    EXPECT_EQ(patch.rec->sets,
              (std::vector<std::pair<int32_t, float>>{{static_cast<int32_t>(kAll), 0.5f},
                                                      {static_cast<int32_t>(kNoSt), 0.25f},
                                                      {static_cast<int32_t>(kAll), 0.75f}}));
    EXPECT_EQ(patch.stored(kFlt), 2.0f);
}

TEST(ParaManHandOver, ChecksAndLogsHappenOnTheSettingThread)
{
    RecorderPatch patch;
    audioBlock(patch);
    qxr_test::LogCapture log;
    patch.set(kFlt, -50.0f, true);
    EXPECT_TRUE(log.contains("value < params_Info[ id ].minValue Float -50.00 < -10.00"));
    EXPECT_EQ(patch.owner.value(patch.id(kFlt)), -10.0f);
    audioBlock(patch);
    EXPECT_EQ(patch.stored(kFlt), -10.0f);
}

TEST(ParaManHandOver, LoadingSetsStayImmediateAndAWholeStateHoldsTheRamps)
{
    RecorderPatch patch;
    audioBlock(patch);
    patch.manager().setLoading(true);
    patch.set(kSmo, 80.0f);
    patch.manager().setLoading(false);
    audioBlock(patch);
    EXPECT_EQ(patch.stored(kSmo), 80.0f);

    patch.manager().holdRampsUntilNextBlock();
    patch.set(kWrp, 90.0f);
    audioBlock(patch);
    EXPECT_EQ(patch.stored(kWrp), 90.0f);
    patch.set(kWrp, 100.0f);
    audioBlock(patch);
    EXPECT_FLOAT_EQ(patch.stored(kWrp), 90.2f);
}

// A set the audio thread makes before its callback (host automation at the
// start of a block) came later than the sets still waiting from the other
// side (a preset the host loaded just before): it is the one that stays,
// and after a whole state it applies at once.
TEST(ParaManHandOver, AnAudioSetAfterQueuedSetsIsTheOneThatStays)
{
    RecorderPatch patch;
    audioBlock(patch);
    patch.set(kFlt, 7.0f, true);
    patch.manager().holdRampsUntilNextBlock();
    patch.set(kSmo, 80.0f, true);
    {
        AM_STD::AudioThreadScope audio;
        patch.set(kFlt, 3.0f);
        patch.set(kSmo, 20.0f);
    }
    EXPECT_EQ(patch.stored(kFlt), 3.0f);
    EXPECT_EQ(patch.stored(kSmo), 20.0f);
    audioBlock(patch);
    EXPECT_EQ(patch.stored(kFlt), 3.0f);
    EXPECT_EQ(patch.stored(kSmo), 20.0f);
    EXPECT_EQ(patch.manager().getState()->activeRampCount, 0);
}

TEST(ParaManHandOver, ReturningToDirectSetsAppliesWhatWaits)
{
    RecorderPatch patch;
    audioBlock(patch);
    patch.set(kFlt, 7.0f, true);
    patch.manager().returnToDirectSets();
    EXPECT_EQ(patch.stored(kFlt), 7.0f);
    EXPECT_FALSE(patch.manager().setsAreQueued());
    patch.set(kFlt, 8.0f, true);
    EXPECT_EQ(patch.stored(kFlt), 8.0f);
}

TEST(ParaManHandOver, AnAudioSetDuringADirectSetWaitsForTheCallback)
{
    RecorderPatch patch;
    // While the user-interface side applies a set before the first
    // callback, the audio thread must not touch the state.
    patch.rec->onSet = [&](int32_t local, float)
    {
        if (local != kAll)
            return;
        AM_STD::AudioThreadScope audio;
        patch.set(kFlt, 6.0f, true);
    };
    patch.set(kAll, 1.0f, true);
    patch.rec->onSet = nullptr;
    EXPECT_EQ(patch.stored(kFlt), 0.0f);
    audioBlock(patch);
    EXPECT_EQ(patch.stored(kFlt), 6.0f);
}

TEST(ParaManHandOver, UiSetsWhileTheAudioThreadRampsEndOnTheLastValues)
{
    RecorderPatch patch;
    audioBlock(patch);
    constexpr int kSets = 20000;
    std::atomic<bool> done{false};
    std::thread audio(
        [&]()
        {
            AM_STD::AudioThreadScope scope;
            while (!done.load(std::memory_order_acquire))
                patch.manager().processBlock();
        });
    const qxr_test::RecorderLocal smoothed[] = {kSmo, kWrp, kAng};
    for (int k = 0; k < kSets; ++k)
    {
        const qxr_test::RecorderLocal local = smoothed[k % 3];
        patch.set(local, static_cast<float>((k * 7) % 90), k % 5 == 0);
        if (k % 1000 == 0)
            patch.set(kFlt, static_cast<float>(k % 10), true);
    }
    patch.set(kSmo, 11.0f);
    patch.set(kWrp, 22.0f);
    patch.set(kAng, -33.0f);
    done.store(true, std::memory_order_release);
    audio.join();
    audioBlock(patch, 60);
    EXPECT_EQ(patch.stored(kSmo), 11.0f);
    EXPECT_EQ(patch.stored(kWrp), 22.0f);
    EXPECT_EQ(patch.stored(kAng), -33.0f);
    const AM_ParaManState* state = patch.manager().getState();
    EXPECT_EQ(state->activeRampCount, 0);
    for (int32_t r = 0; r < patch.manager().getSmoothedCount(); ++r)
        EXPECT_LE(state->ramps[r].remaining, 0) << r;
}

TEST(ParaManHandOver, DataBlockSetsWaitForTheCallbackAndReadBackAtOnce)
{
    RecorderPatch patch;
    // The recorders' own logs must not be what allocates on the audio thread.
    patch.rec->complexSets.reserve(8);
    patch.rec->sets.reserve(8);
    audioBlock(patch);
    AM_ParaMan& manager = patch.manager();
    manager.setParameterValueComplex(patch.id(kBlob), "ABCDEFGH", 8);
    manager.setParameterValueComplex(patch.id(kBlob), "xy", 2);
    EXPECT_EQ(std::string(patch.blob, 8), std::string(8, '\0'));
    EXPECT_EQ(std::string(static_cast<const char*>(manager.getValuePointer(patch.id(kBlob))), 8),
              "xyCDEFGH");
    manager.setParameterValueComplex(patch.id(kText), "some text", 0);
    EXPECT_STREQ(static_cast<const char*>(manager.getValuePointer(patch.id(kText))), "some text");
    EXPECT_EQ(patch.text[0], 0);
    const int32_t words[2] = {7, 3};
    manager.setParameterValueComplex(patch.id(kCmd), words, sizeof words);
    EXPECT_TRUE(patch.rec->complexSets.empty());
    audioBlock(patch);
    // Both sets of the block, the newer over the older.
    EXPECT_EQ(std::string(patch.blob, 8), "xyCDEFGH");
    EXPECT_STREQ(patch.text, "some text");
    EXPECT_EQ(std::memcmp(patch.command, words, sizeof words), 0);
    ASSERT_EQ(patch.rec->complexSets.size(), 1u);
    EXPECT_EQ(patch.rec->complexSets[0].first, kCmd);
    // A shorter text clears the rest of the longer one.
    manager.setParameterValueComplex(patch.id(kText), "abc", 0);
    audioBlock(patch);
    EXPECT_EQ(std::string(patch.text, 16), std::string("abc") + std::string(13, '\0'));
}

TEST(ParaManHandOver, ABlockWithoutStorageIsSetOnTheCallersThread)
{
    RecorderPatch patch;
    patch.rec->storageFor[kBlob] = nullptr;
    audioBlock(patch);
    patch.manager().setParameterValueComplex(patch.id(kBlob), "message!", 8);
    ASSERT_EQ(patch.rec->complexSets.size(), 1u);
    EXPECT_EQ(patch.rec->complexSets[0].second, "message!");
}

// A mapper-like module that counts what it is told of its table.
class StepTableModule : public qxr_test::RecordingModule
{
public:
    using RecordingModule::RecordingModule;
    void setParameter(int32_t, float, float) override { ++told; }
    void setParameterComplex(int32_t, const void*, uint32_t) override { ++told; }
    int told = 0;
};

// A module whose 512-byte table (128 steps) the audio thread reads while the
// user-interface side sets whole tables of one value each.
struct StepTablePatch
{
    StepTablePatch()
    {
        qxr_test::ModuleShape shape;
        shape.params = {AM_paramRow("Stps", "Steps", AM_ParamType::kDataBlock, 0, sizeof steps, 0)
                            .withFlags(AM_ParamFlag::kAlwaysSet)};
        module = new StepTableModule(&owner, "Map: Mapper", shape);
        module->storageFor[0] = steps;
        owner.addToMainLoop(module);
        owner.engage();
    }
    // Whether every step holds the same value, as every set table does.
    bool whole() const
    {
        for (float step : steps)
            if (step != steps[0])
                return false;
        return true;
    }

    qxr_test::ParamTestOwner owner;
    StepTableModule* module = nullptr;
    float steps[128] = {};
};

TEST(ParaManHandOver, UiTableSetsWhileTheAudioThreadReadsAreNeverSeenHalfWritten)
{
    StepTablePatch patch;
    AM_ParaMan& manager = *patch.owner.paraMan;
    const int32_t id = patch.module->getParameterBase();
    {
        AM_STD::AudioThreadScope audio;
        manager.processBlock();
    }
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread audio(
        [&]()
        {
            AM_STD::AudioThreadScope scope;
            while (!done.load(std::memory_order_acquire))
            {
                manager.processBlock();
                if (!patch.whole())
                    torn.fetch_add(1, std::memory_order_relaxed);
            }
        });
    float table[128];
    for (int k = 1; k <= 2000; ++k)
    {
        std::fill(std::begin(table), std::end(table), static_cast<float>(k));
        manager.setParameterValueComplex(id, table, sizeof table);
    }
    done.store(true, std::memory_order_release);
    audio.join();
    {
        AM_STD::AudioThreadScope scope;
        manager.processBlock();
    }
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(patch.whole());
    EXPECT_EQ(patch.steps[0], 2000.0f);
}

TEST(ParaManHandOver, AudioThreadSetsAndCallbacksAllocateNothing)
{
    RecorderPatch patch;
    audioBlock(patch);
    patch.set(kFlt, 3.0f, true);
    patch.set(kSmo, 60.0f);
    // The recorders' own logs must not be what allocates.
    patch.rec->sets.reserve(64);
    patch.observer->announcements.reserve(64);
    qxr_test::RenderAllocationCounter counter;
    {
        AM_STD::AudioThreadScope audio;
        patch.blocks(1);
        patch.set(kSmo, 20.0f);
        patch.set(kInt, 4.0f);
        patch.set(kAll, 1.0f);
        patch.set(kAnn, 1.0f);
        patch.set(kRef, 2.0f);
        patch.blocks(60);
        patch.manager().checkMeters(4096);
        patch.manager().setCpuLoad(12.5f);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(patch.stored(kSmo), 20.0f);
    EXPECT_EQ(patch.stored(kFlt), 3.0f);
}

} // namespace
