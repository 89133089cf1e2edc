// Metaparameters moving their targets, the modulation usage words and the
// meter watch of the parameter manager.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "ParamTestPatch.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using qxr_test::LogCapture;
using qxr_test::ParamTestOwner;

// The test patch with two metaparameters of two target slots each.
struct MetaPatch
{
    MetaPatch()
    {
        // The patch is built first, then the owner is engaged, and the base and the ids are looked
        // up last.
        patch = qxr_test::buildParamTestPatch(owner);
        owner.engage();
        base = owner.paraMan->getParameterBase();
        cutoff = owner.idOf("VCF", "Cut");
        release = owner.idOf("Env1", "Rel");
    }
    // Local numbers: X_1 0, Y_1 1, then per slot target, positive, negative.
    int32_t targetId(int32_t meta, int32_t slot, int32_t part) const
    {
        // The 2 skips the values of the two metaparameters; each slot then takes three numbers,
        // and each metaparameter has two slots. Metaparameter 1, slot 1, part 0 gives base + 2 + 3
        // * 3 + 0 = base + 11. The factor 2 has to match the slot count given to the owner below.
        return base + 2 + (meta * 2 + slot) * 3 + part;
    }
    void set(int32_t id, float value) { owner.paraMan->setParam(id, value, 44100.0f, true); }
    float stored(int32_t id) const
    {
        // This is the value with the metaparameter offsets in it, while owner.value() gives the
        // parameter's own value without them. The tests compare both to show that an offset does
        // not overwrite the setting.
        return *static_cast<const float*>(owner.paraMan->getValuePointer(id));
    }
    void block() { owner.paraMan->processBlock(); }

    ParamTestOwner owner{2, 2, 0};
    qxr_test::ParamTestPatch patch;
    int32_t base = 0;
    int32_t cutoff = -1;
    int32_t release = -1;
};

float usageWord(const ParamTestOwner& owner, int word)
{
    return owner.context.modUsage[word];
}

uint32_t usageBits(const ParamTestOwner& owner, int word)
{
    // Keeps the 23 mantissa bits of the float, which carry the source flags. 1.0f has none of them
    // set, so a word without sources gives 0.
    return std::bit_cast<uint32_t>(owner.context.modUsage[word]) & 0x7FFFFFu;
}

TEST(Metaparameters, OffsetFollowsTheDirectionOfTheMetaparameter)
{
    const struct
    {
        float x;
        float positive;
        float negative;
        // The offset is |x| / 100 times the depth of the side x lies on: 50 with depth 50 gives
        // 25, and -40 with negative depth 25 gives +10. The sign of the depth decides the
        // direction.
        float offset;
    } cases[] = {
        {50, 50, -50, 25}, {-100, 50, -50, -50}, {100, 20, -50, 20},
        {-40, 50, 25, 10}, {0, 50, -50, 0},
    };
    for (const auto& c : cases)
    {
        MetaPatch meta;
        AM_STD::AudioThreadScope audio;
        meta.set(meta.targetId(0, 0, 0), static_cast<float>(meta.cutoff));
        // The depths are set after the target because the target's range limits them.
        meta.set(meta.targetId(0, 0, 1), c.positive);
        meta.set(meta.targetId(0, 0, 2), c.negative);
        meta.set(meta.base, c.x);
        // The offset reaches the target's stored value when the block is processed.
        meta.block();
        EXPECT_FLOAT_EQ(meta.stored(meta.cutoff), 64.0f + c.offset) << c.x;
        EXPECT_FLOAT_EQ(meta.owner.paraMan->getMetaTargetRecord(0, 0)->offset, c.offset) << c.x;
        // The target's own value is untouched.
        EXPECT_EQ(meta.owner.value(meta.cutoff), 64.0f);
    }
}

TEST(Metaparameters, TwoMetaparametersOnOneTargetAddAndAreClampedOnce)
{
    const struct
    {
        float x;
        float y;
        float expected;
    } cases[] = {{100, 100, 127}, {50, -100, 39}, {-100, -100, 0}, {20, 20, 84}};
    // The depths are left at their defaults of 50 and -50. For 50 and -100 the cutoff becomes 64 +
    // 25 - 50 = 39; for 100 and 100 the sum 164 is cut to 127, and for -100 and -100 the sum -36
    // is raised to 0.
    for (const auto& c : cases)
    {
        MetaPatch meta;
        AM_STD::AudioThreadScope audio;
        meta.set(meta.targetId(0, 0, 0), static_cast<float>(meta.cutoff));
        meta.set(meta.targetId(1, 1, 0), static_cast<float>(meta.cutoff));
        meta.set(meta.base, c.x);
        meta.set(meta.base + 1, c.y);
        meta.block();
        EXPECT_FLOAT_EQ(meta.stored(meta.cutoff), c.expected) << c.x << " " << c.y;
        // A second block with unchanged metaparameters must give the same value. If the offsets
        // were added to the result of the previous block, 84 would become 104.
        meta.block();
        EXPECT_FLOAT_EQ(meta.stored(meta.cutoff), c.expected) << c.x << " " << c.y;
    }
}

TEST(Metaparameters, AttachingATargetSizesTheDepthsToItsRange)
{
    MetaPatch meta;
    AM_STD::AudioThreadScope audio;
    const int32_t rate = meta.owner.idOf("Lfo", "Rate");
    meta.set(meta.targetId(0, 1, 0), static_cast<float>(rate));
    const ParamInfo& positive = meta.owner.info(meta.targetId(0, 1, 1));
    // The limits become plus and minus the width of the target's range, 20 for the rate. The
    // default depths of 50 and -50 no longer fit and are cut to 20 and -20, both in the record and
    // in the parameter.
    EXPECT_EQ(positive.minValue, -20.0f);
    EXPECT_EQ(positive.maxValue, 20.0f);
    EXPECT_EQ(meta.owner.paraMan->getMetaTargetRecord(0, 1)->positiveDepth, 20.0f);
    EXPECT_EQ(meta.owner.paraMan->getMetaTargetRecord(0, 1)->negativeDepth, -20.0f);
    EXPECT_EQ(meta.owner.value(meta.targetId(0, 1, 1)), 20.0f);
}

// While the callback runs, the editor's and a preset's sets wait for it: a
// depth set after a new target takes the range of that target, not of the
// one the slot had when the set was made.
TEST(Metaparameters, DepthsWaitingBehindANewTargetTakeItsRange)
{
    struct Target
    {
        const char* module;
        const char* parameter;
    };
    const Target rate{"Lfo", "Rate"};  // 0 to 20
    const Target cutoff{"VCF", "Cut"}; // 0 to 127
    const struct
    {
        Target from;
        Target to;
        float positive;
        float negative;
        float expectedPositive;
        float expectedNegative;
    } cases[] = {
        {rate, cutoff, 60, -90, 60, -90},
        {cutoff, rate, 15, -5, 15, -5},
        {cutoff, rate, 60, -90, 20, -20},
    };
    for (const auto& c : cases)
    {
        MetaPatch meta;
        const int32_t from = meta.owner.idOf(c.from.module, c.from.parameter);
        const int32_t to = meta.owner.idOf(c.to.module, c.to.parameter);
        // The audio scope ends with each call, so the sets between two calls are made from outside
        // the audio thread.
        auto callback = [&]()
        {
            AM_STD::AudioThreadScope audio;
            meta.block();
        };
        meta.set(meta.targetId(0, 0, 0), static_cast<float>(from));
        callback();
        AM_ParaMan& manager = *meta.owner.paraMan;
        manager.setParam(meta.targetId(0, 0, 0), static_cast<float>(to), 44100.0f, false);
        // The three sets are applied in the order they were made, so the target is in place before
        // its depths are limited. From rate to cutoff, 60 must survive although the old range
        // allowed 20 at most; from cutoff to rate, the same 60 must end as 20.
        manager.setParam(meta.targetId(0, 0, 1), c.positive, 44100.0f, false);
        manager.setParam(meta.targetId(0, 0, 2), c.negative, 44100.0f, false);
        callback();
        const AM_MetaTargetRecord* record = manager.getMetaTargetRecord(0, 0);
        EXPECT_EQ(record->target, to) << c.from.parameter << " -> " << c.to.parameter;
        EXPECT_EQ(record->positiveDepth, c.expectedPositive)
            << c.from.parameter << " -> " << c.to.parameter;
        EXPECT_EQ(record->negativeDepth, c.expectedNegative)
            << c.from.parameter << " -> " << c.to.parameter;
        // The record the callback works with and the parameter value the editor shows have to
        // agree after the depth was limited.
        EXPECT_EQ(meta.owner.value(meta.targetId(0, 0, 1)), c.expectedPositive)
            << c.from.parameter << " -> " << c.to.parameter;
    }
}

TEST(Metaparameters, DetachingResetsTheTargetAndResyncsTheOthers)
{
    MetaPatch meta;
    LogCapture log;
    {
        AM_STD::AudioThreadScope audio;
        meta.set(meta.targetId(0, 0, 0), static_cast<float>(meta.cutoff));
        meta.set(meta.targetId(1, 0, 0), static_cast<float>(meta.release));
        meta.set(meta.base, 50.0f);
        meta.set(meta.base + 1, 20.0f);
        meta.block();
        // Cutoff is 64 + 50 % of 50 = 89, and release is its own 30 + 20 % of 50 = 40.
        EXPECT_FLOAT_EQ(meta.stored(meta.cutoff), 89.0f);
        EXPECT_FLOAT_EQ(meta.stored(meta.release), 40.0f);
        meta.set(meta.targetId(0, 0, 0), -1.0f);
        // Detaching puts the target back to its own value at once, without waiting for a block. It
        // also raises the resync flag, which the next block acts on and clears.
        EXPECT_EQ(meta.stored(meta.cutoff), 64.0f);
        EXPECT_EQ(meta.owner.paraMan->getState()->resync, 1);
        meta.block();
        EXPECT_EQ(meta.owner.paraMan->getState()->resync, 0);
        EXPECT_EQ(meta.stored(meta.cutoff), 64.0f);
        EXPECT_FLOAT_EQ(meta.stored(meta.release), 40.0f);
    }
    // The messages written on the audio thread wait in a queue, so they have to be drained before
    // the capture can see them; the audio scope has ended by then.
    AM_STD::drainLogQueue();
    // The release reads 40 before and after the resync, so the log is what shows that it was taken
    // back to its own 30 in between, before the offset was added again.
    EXPECT_TRUE(log.contains("Updating Release 40.00 -> 30.00"));
}

TEST(Metaparameters, ClearingDetachesEverySlot)
{
    MetaPatch meta;
    AM_STD::AudioThreadScope audio;
    meta.set(meta.targetId(0, 0, 0), static_cast<float>(meta.cutoff));
    meta.set(meta.targetId(1, 1, 0), static_cast<float>(meta.release));
    meta.owner.paraMan->clearMetaTargets();
    for (int32_t g = 0; g < 2; ++g)
        for (int32_t t = 0; t < 2; ++t)
            EXPECT_EQ(meta.owner.paraMan->getMetaTargetRecord(g, t)->target, -1);
    // There are two metaparameters, 0 and 1, so index 2 gives a null pointer and not a record.
    EXPECT_EQ(meta.owner.paraMan->getMetaTargetRecord(2, 0), nullptr);
}

// --------------------------------------------------------- usage words

TEST(ModulationUsage, WordsAreFloatsBetweenOneAndTwoWithTheSourceBits)
{
    auto owner = std::make_unique<ParamTestOwner>();
    owner->engage();
    AM_ParaMan& manager = *owner->paraMan;
    manager.updateModUsage(false);
    EXPECT_EQ(usageWord(*owner, 0), 1.0f);
    EXPECT_EQ(usageWord(*owner, 1), 1.0f);
    const struct
    {
        int32_t source;
        int word;
        uint32_t bit;
    } cases[] = {{1, 0, 0x1}, {23, 0, 0x400000}, {24, 1, 0x1}, {46, 1, 0x400000}};
    // Each word holds 23 sources, one per mantissa bit: source n up to 23 is bit n - 1 of the
    // first word, and 24 to 46 are bit n - 24 of the second. Source 46 thus lands on bit 22,
    // 0x400000. Since the exponent is never touched, the word stays a normal float from 1 up to,
    // but not including, 2.
    for (const auto& c : cases)
    {
        manager.holdModSource(c.source);
        EXPECT_TRUE(usageBits(*owner, c.word) & c.bit) << c.source;
        EXPECT_EQ(manager.getSourceUseCount(c.source), 255) << c.source;
    }
    const float first = usageWord(*owner, 0);
    const float second = usageWord(*owner, 1);
    EXPECT_GE(first, 1.0f);
    EXPECT_LT(first, 2.0f);
    // None of these numbers has a bit in the words. Source 64 still gets its use count, while 65
    // is out of range and leaves no trace.
    for (int32_t hidden : {47, 55, 64, 65, 0, -3})
        manager.holdModSource(hidden);
    EXPECT_EQ(usageWord(*owner, 0), first);
    EXPECT_EQ(usageWord(*owner, 1), second);
    EXPECT_EQ(manager.getSourceUseCount(64), 255);
    EXPECT_EQ(manager.getSourceUseCount(65), 0);
}

TEST(ModulationUsage, CountedSourceKeepsItsBitUntilEveryUserLeft)
{
    auto owner = std::make_unique<ParamTestOwner>();
    owner->engage();
    AM_ParaMan& manager = *owner->paraMan;
    manager.countModSource(10, true);
    manager.countModSource(10, true);
    manager.countModSource(10, false);
    // Two users came and one left, so the count is 1 and the bit for source 10, bit 9, has to
    // stay.
    EXPECT_TRUE(usageBits(*owner, 0) & (1u << 9));
    manager.countModSource(10, false);
    EXPECT_FALSE(usageBits(*owner, 0) & (1u << 9));
    // One removal too many must leave the count at 0 and not wrap it around.
    manager.countModSource(10, false);
    EXPECT_EQ(manager.getSourceUseCount(10), 0);
    manager.holdModSource(11);
    // A held source has the count 255, and a user leaving does not lower it, so the source stays
    // in use for good.
    manager.countModSource(11, false);
    EXPECT_TRUE(usageBits(*owner, 0) & (1u << 10));
    EXPECT_EQ(manager.getSourceUseCount(11), 255);
}

TEST(ModulationUsage, SelectorsCountTheirSourcesAndInactiveOnesAreReset)
{
    ParamTestOwner owner;
    qxr_test::ModuleShape shape;
    // The module needs a switch because the test turns it off through "#Sel" of the main module
    // further down.
    shape.kindBits = AM_Kind::kHasSwitch;
    shape.params = {qxr_test::flagged(qxr_test::intParam("Sel", "Selector", 0, 0, 0), 0x14),
                    qxr_test::flagged(qxr_test::intParam("Sel2", "Selector2", 0, 0, 2), 0x14)};
    auto* module = new qxr_test::RecordingModule(&owner, "Sel: Selecting", shape);
    owner.addToMainLoop(module);
    owner.engage();
    AM_ParaMan& manager = *owner.paraMan;
    const int32_t selector = owner.idOf("Sel", "Sel");
    const int32_t second = owner.idOf("Sel", "Sel2");
    EXPECT_TRUE(usageBits(owner, 0) & (1u << 1)); // the default of the second selector
    manager.setParam(selector, 3.0f, 44100.0f, true);
    EXPECT_TRUE(usageBits(owner, 0) & (1u << 2));
    EXPECT_EQ(manager.getSourceUseCount(3), 1);
    manager.setParam(selector, 0.0f, 44100.0f, true);
    EXPECT_FALSE(usageBits(owner, 0) & (1u << 2));

    manager.setParam(selector, 4.0f, 44100.0f, true);
    manager.setParam(owner.idOf("main", "#Sel"), 0.0f, 44100.0f, true);
    ASSERT_FALSE(module->isRunning());
    manager.updateModUsage(false);
    EXPECT_EQ(owner.value(selector), 4.0f);
    // With true, the selectors of a module that is not running go back to their defaults: the
    // first from 4 to 0, the second stays at 2. Source 2 still does not appear in the usage word,
    // because a stopped module uses no sources.
    manager.updateModUsage(true);
    EXPECT_EQ(owner.value(selector), 0.0f);
    EXPECT_EQ(owner.value(second), 2.0f);
    EXPECT_EQ(usageBits(owner, 0), 0u);
}

// An editor reads the usage words (to show which source modules are in use)
// on its own thread while the callback applies a selector's change and
// writes them. Under ThreadSanitizer (the threaded suites) a plain write on
// the audio side is a report.
TEST(ModulationUsageBesideRender, UsageWordsAreReadWhileTheCallbackChangesThem)
{
    ParamTestOwner owner;
    qxr_test::ModuleShape shape;
    shape.kindBits = AM_Kind::kHasSwitch;
    shape.params = {qxr_test::flagged(qxr_test::intParam("Sel", "Selector", 0, 0, 0), 0x14)};
    owner.addToMainLoop(new qxr_test::RecordingModule(&owner, "Sel: Selecting", shape));
    owner.engage();
    AM_ParaMan& manager = *owner.paraMan;
    const int32_t selector = owner.idOf("Sel", "Sel");
    const int32_t usage = owner.idOf("PCore", "ModU1");
    {
        AM_STD::AudioThreadScope audio;
        // One block is processed before the threads start, and the assertion below makes sure that
        // sets are queued from then on; otherwise the test would not exercise the path it is
        // about.
        manager.processBlock();
    }
    ASSERT_TRUE(manager.setsAreQueued());
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            AM_STD::AudioThreadScope scope;
            while (!done.load(std::memory_order_acquire))
                manager.processBlock();
            // A set may be queued after the loop's last block but before "done" is seen. This
            // extra block applies it, so the final check can rely on the last value.
            manager.processBlock();
        });
    int reads = 0;
    for (int k = 0; k < 2000; ++k)
    {
        manager.setParam(selector, static_cast<float>(1 + k % 4), 44100.0f, true);
        const float word = manager.getParameterValue(usage, false);
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // reported too.
        if (!(word >= 1.0f && word < 2.0f))
            ADD_FAILURE() << "usage word " << word;
        ++reads;
    }
    done.store(true, std::memory_order_release);
    // The check below reads the word directly from the context, which is allowed only once the
    // audio thread has ended. The last round, k = 1999, set 1 + 1999 % 4 = 4, hence bit 3.
    audio.join();
    EXPECT_EQ(reads, 2000);
    // The last selector value, source 4, is the one in use.
    EXPECT_EQ(usageBits(owner, 0), 1u << 3);
}

// --------------------------------------------------------- meter watch

struct RecordingListener : AM_ParameterChangeListener
{
    void parameterChanged(int32_t id, float value) override { changes.emplace_back(id, value); }
    std::vector<std::pair<int32_t, float>> changes;
};

TEST(MeterWatch, ChangedMetersAreReportedOncePerInterval)
{
    auto owner = std::make_unique<ParamTestOwner>();
    owner->engage();
    AM_ParaMan& manager = *owner->paraMan;
    RecordingListener listener;
    manager.setParameterChangeListener(&listener);
    EXPECT_EQ(manager.getMeterInterval(), 2048);
    const int32_t inputVU = owner->coreId(AM_Core::kInputVU);
    owner->meters[static_cast<size_t>(AM_OwnerMeter::InputVU)] = -6.0f;
    manager.checkMeters(1000);
    EXPECT_TRUE(listener.changes.empty());
    // 1000 + 1048 reaches the interval of 2048 exactly, which is enough to trigger the check and
    // leaves the counter at 0.
    manager.checkMeters(1048);
    EXPECT_EQ(listener.changes, (std::vector<std::pair<int32_t, float>>{{inputVU, -6.0f}}));
    EXPECT_EQ(manager.getMeterCounter(), 0);
    manager.checkMeters(2048);
    EXPECT_EQ(listener.changes.size(), 1u);
    manager.checkMeters(5000);
    // A long stretch is folded into one check: of 5000 the remainder 904 is kept, so the next 2048
    // are enough to trigger again.
    EXPECT_EQ(manager.getMeterCounter(), 5000 % 2048);
    manager.setCpuLoad(12.5f);
    manager.checkMeters(2048);
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[1], std::make_pair(owner->coreId(AM_Core::kCpuLoad), 12.5f));
    EXPECT_EQ(owner->value(owner->coreId(AM_Core::kCpuLoad)), 12.5f);
}

TEST(MeterWatch, NanMetersAreReportedOnEveryCheck)
{
    auto owner = std::make_unique<ParamTestOwner>();
    owner->engage();
    AM_ParaMan& manager = *owner->paraMan;
    RecordingListener listener;
    manager.setParameterChangeListener(&listener);
    owner->meters[static_cast<size_t>(AM_OwnerMeter::OutputPeak)] =
        std::numeric_limits<float>::quiet_NaN();
    // A NaN compares unequal even to itself, so the meter looks changed on each check and is
    // reported three times.
    for (int k = 0; k < 3; ++k)
        manager.checkMeters(2048);
    ASSERT_EQ(listener.changes.size(), 3u);
    for (const auto& change : listener.changes)
    {
        EXPECT_EQ(change.first, owner->coreId(AM_Core::kOutputPeak));
        EXPECT_TRUE(std::isnan(change.second));
    }
}

TEST(MeterWatch, AnIntervalBelowOneIsRefused)
{
    auto owner = std::make_unique<ParamTestOwner>();
    owner->engage();
    AM_ParaMan& manager = *owner->paraMan;
    LogCapture log;
    manager.setMeterInterval(0);
    manager.setMeterInterval(-5);
    // Refusing the values keeps the old interval in force; the counter is reduced by the interval,
    // and an interval of 0 would leave no valid remainder.
    EXPECT_EQ(manager.getMeterInterval(), 2048);
    EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::setMeterInterval 0 refused, keeping 2048"));
    manager.setMeterInterval(512);
    EXPECT_EQ(manager.getMeterInterval(), 512);
    manager.checkMeters(1300);
    // 1300 holds two intervals of 512 and leaves 276. The counts of 0 and -100 that follow must
    // not move the counter, least of all backwards.
    EXPECT_EQ(manager.getMeterCounter(), 1300 % 512);
    manager.checkMeters(0);
    manager.checkMeters(-100);
    EXPECT_EQ(manager.getMeterCounter(), 1300 % 512);
}

} // namespace
