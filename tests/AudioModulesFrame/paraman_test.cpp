// The parameter manager's set path: refusals, clamping and rounding, the
// smoothing ramps and when sets are immediate, data-block sets, name
// lookups, its messages, metadata buffers, the state codec seam and the
// complex-update queue.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/foundation/AM_STD_Log.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "ParamTestPatch.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::flagged;
using qxr_test::floatParam;
using qxr_test::intParam;
using qxr_test::LogCapture;
using qxr_test::ModuleShape;
using qxr_test::ParamTestOwner;
using qxr_test::RecorderPatch;
using qxr_test::RecordingModule;
using enum qxr_test::RecorderLocal;
using qxr_test::RecorderLocal;

// ------------------------------------------------------------ refusals

TEST(ParaManSetPath, UnknownIdsAndMetersAreRefusedWithTheirLogLines)
{
    // Each refusal is made with the immediate flag set, so no running ramp could hide a value that
    // had been taken.
    RecorderPatch patch;
    // Valid ids run from 0 to n - 1, so -1 and n are the nearest misses on either side.
    const int32_t n = patch.manager().getNumParams();
    const int32_t cpu = patch.owner.coreId(AM_Core::kCpuLoad);
    LogCapture log;
    patch.manager().setParam(-1, 1.0f, 44100.0f, true);
    patch.manager().setParam(n, 1.0f, 44100.0f, true);
    // A meter has a valid id but can't be set from outside. The refusal names it in the log, and
    // its value still reads 0 afterwards.
    patch.manager().setParam(cpu, 50.0f, 44100.0f, true);
    EXPECT_TRUE(log.contains("Can't set Parmeter with ID -1\n"));
    EXPECT_TRUE(log.contains("Can't set Parmeter with ID " + std::to_string(n) + "\n"));
    EXPECT_TRUE(
        log.contains("AM_ParaMan::setParam k_meter " + std::to_string(cpu) + " CPU Load\n"));
    EXPECT_EQ(patch.owner.value(cpu), 0.0f);
}

TEST(ParaManSetPath, ValuesOutsideTheRangeAreClampedAndOnlyLowValuesLogged)
{
    RecorderPatch patch;
    const int32_t revision = patch.owner.coreId(AM_Core::kRevision);
    LogCapture log;
    // A value above the maximum is lowered to 10 without a log line, which is why the log must
    // still be empty here.
    patch.set(kFlt, 20.0f, true);
    EXPECT_EQ(patch.stored(kFlt), 10.0f);
    EXPECT_EQ(log.text(), "");
    // Infinity is treated as any other value that is too high and ends at the maximum. NaN, in
    // contrast, is refused outright.
    patch.set(kFlt, std::numeric_limits<float>::infinity(), true);
    EXPECT_EQ(patch.stored(kFlt), 10.0f);
    patch.set(kFlt, -20.0f, true);
    EXPECT_EQ(patch.stored(kFlt), -10.0f);
    EXPECT_TRUE(log.contains("value < params_Info[ id ].minValue Float -20.00 < -10.00"));
    // A revision below the minimum gets its own message instead of the general one for low values.
    // The 100 is raised to 12185, so the stored revision doesn't go back to that of an older
    // preset.
    patch.manager().setParam(revision, 100.0f, 44100.0f, true);
    EXPECT_TRUE(log.contains("Preset for rev 100 loaded into rev 12185, Revision"));
    EXPECT_EQ(patch.owner.value(revision), 12185.0f);
}

TEST(ParaManSetPath, IntegerParametersRoundHalfUp)
{
    RecorderPatch patch;
    // The expected values are those of floor(value + 0.5): -2.5 gives floor(-2.0) = -2 and -2.51
    // gives floor(-2.01) = -3. Rounding halves away from zero would turn -2.5 into -3, and
    // truncating after adding 0.5 would turn -2.51 into -2.
    const struct
    {
        float value;
        int32_t expected;
    } cases[] = {{5.5f, 6}, {-0.5f, 0}, {2.49f, 2}, {2.5f, 3}, {-2.5f, -2}, {-2.51f, -3}};
    for (const auto& c : cases)
    {
        patch.set(kInt, c.value, true);
        EXPECT_EQ(patch.storedInt(kInt), c.expected) << c.value;
        // The value read back through the owner is the rounded one as well, not the fraction that
        // was passed in.
        EXPECT_EQ(patch.owner.value(patch.id(kInt)), static_cast<float>(c.expected)) << c.value;
    }
}

TEST(ParaManSetPath, NanIsRefusedAndKeepsTheValue)
{
    RecorderPatch patch;
    patch.set(kFlt, 3.0f, true);
    LogCapture log;
    // NaN compares false with both bounds, so a clamp made of comparisons alone would let it
    // through. The earlier 3 has to survive.
    patch.set(kFlt, std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::setParam refused NaN for"));
    EXPECT_EQ(patch.stored(kFlt), 3.0f);
}

TEST(ParaManSetPath, ModuleIsToldOfAlwaysSetAndStoragelessParametersAndAnnouncements)
{
    RecorderPatch patch;
    // Calls recorded while the patch was being set up would upset the exact counts below.
    patch.rec->sets.clear();
    patch.observer->announcements.clear();
    // A plain parameter with storage is written without a call to the module, so the module must
    // read its stored value.
    patch.set(kFlt, 1.0f, true);
    EXPECT_TRUE(patch.rec->sets.empty());
    patch.set(kAll, 0.75f, true);
    patch.set(kNoSt, 0.25f, true);
    ASSERT_EQ(patch.rec->sets.size(), 2u);
    EXPECT_EQ(patch.rec->sets[0], std::make_pair(static_cast<int32_t>(kAll), 0.75f));
    EXPECT_EQ(patch.rec->sets[1], std::make_pair(static_cast<int32_t>(kNoSt), 0.25f));
    // A parameter without storage can still be read back through the owner, although the module
    // was the one told of it.
    EXPECT_EQ(patch.owner.value(patch.id(kNoSt)), 0.25f);
    patch.set(kAnn, 1.0f, true);
    ASSERT_EQ(patch.observer->announcements.size(), 1u);
    // The observer is given the index of the module that owns the parameter, not the parameter's
    // id.
    EXPECT_EQ(patch.observer->announcements[0], patch.rec->getModuleIndex());
}

// --------------------------------------------------------------- ramps

TEST(ParaManSmoothing, RampRunsFiftyStepsOfTwoPercentAndReportsItsTargetAtOnce)
{
    RecorderPatch patch;
    AM_STD::AudioThreadScope audio;
    // Leaving out the last argument asks for a smoothed set, in contrast to the immediate sets
    // above.
    patch.set(kSmo, 100.0f);
    // Two values exist while a ramp runs: the owner reports the target at once, while the stored
    // value, which the module works with, moves there block by block.
    EXPECT_EQ(patch.owner.value(patch.id(kSmo)), 100.0f);
    EXPECT_EQ(patch.stored(kSmo), 0.0f);
    patch.blocks(1);
    EXPECT_FLOAT_EQ(patch.stored(kSmo), 2.0f);
    // With the first block this makes 49 steps, so 49 x 2 = 98 is stored and the ramp still counts
    // as active.
    patch.blocks(48);
    EXPECT_FLOAT_EQ(patch.stored(kSmo), 98.0f);
    EXPECT_EQ(patch.manager().getState()->activeRampCount, 1);
    patch.blocks(1);
    // The comparison is exact because the last step must land on the target itself. Fifty added
    // steps of 2% could miss it by a rounding error.
    EXPECT_EQ(patch.stored(kSmo), 100.0f);
    EXPECT_EQ(patch.manager().getState()->activeRampCount, 0);
}

TEST(ParaManSmoothing, SameTargetKeepsTheRampAndANewTargetRestartsIt)
{
    RecorderPatch patch;
    AM_STD::AudioThreadScope audio;
    patch.set(kSmo, 100.0f);
    patch.blocks(10);
    // Repeating the target must not start the fifty steps again. After 10 + 40 blocks the ramp is
    // done; a restart at 20 would have reached only 20 + 80 x 0.8 = 84 by then.
    patch.set(kSmo, 100.0f);
    patch.blocks(40);
    EXPECT_EQ(patch.stored(kSmo), 100.0f);

    patch.set(kSmo, 0.0f);
    // Twenty of the fifty steps from 100 down to 0 leave about 60. The new ramp starts from that
    // stored value and not from the old target, so its first step goes to about 59.8.
    patch.blocks(20);
    const float halfway = patch.stored(kSmo);
    patch.set(kSmo, 50.0f);
    patch.blocks(1);
    EXPECT_FLOAT_EQ(patch.stored(kSmo), halfway + (50.0f - halfway) * 0.02f);
    // This is step 49 of the restarted ramp, at about 50.2. The new target gets a full fifty steps
    // of its own, whatever the old ramp had already used up.
    patch.blocks(48);
    EXPECT_NE(patch.stored(kSmo), 50.0f);
    patch.blocks(1);
    EXPECT_EQ(patch.stored(kSmo), 50.0f);
}

TEST(ParaManSmoothing, SetsAreImmediateWhenAskedWhileLoadingOrNested)
{
    // Each row turns on just one of the three conditions, so each is shown to be enough by itself.
    // A level of -1 means that no state text is being read.
    const struct
    {
        const char* name;
        bool immediate;
        bool loading;
        int32_t level;
    } cases[] = {
        {"asked", true, false, -1},
        {"loading", false, true, -1},
        {"nested state text", false, false, 1},
    };
    for (const auto& c : cases)
    {
        // A new patch for each row keeps ramps and stored values of one case out of the next.
        RecorderPatch patch;
        AM_STD::AudioThreadScope audio;
        patch.manager().setLoading(c.loading);
        patch.manager().setStateInfoLevel(c.level);
        patch.set(kSmo, 40.0f, c.immediate);
        EXPECT_EQ(patch.stored(kSmo), 40.0f) << c.name;
        patch.manager().setLoading(false);
        patch.manager().setStateInfoLevel(-1);
        // With the conditions lifted the same parameter ramps again. No block has run since this
        // set, so the stored value stays at 40.
        patch.set(kSmo, 60.0f);
        EXPECT_EQ(patch.stored(kSmo), 40.0f) << c.name;
    }
}

TEST(ParaManSmoothing, AfterAWholeStateSetsAreImmediateUntilTheNextCallback)
{
    RecorderPatch patch;
    AM_STD::AudioThreadScope audio;
    patch.set(kSmo, 100.0f);
    patch.set(kWrp, 100.0f);
    patch.blocks(5);
    const float stalled = patch.stored(kWrp);
    // From here to the next block even a set without the immediate flag takes effect at once, also
    // on a parameter whose ramp is running.
    patch.manager().holdRampsUntilNextBlock();
    patch.set(kSmo, 30.0f);
    EXPECT_EQ(patch.stored(kSmo), 30.0f);
    // The block that ends the hold also drops the ramps that were running. The other parameter
    // stays where its first five steps had brought it and doesn't go on to 100.
    patch.blocks(1);
    EXPECT_EQ(patch.manager().getState()->activeRampCount, 0);
    EXPECT_EQ(patch.stored(kWrp), stalled);
    // Further blocks show that the ramp was dropped and not just held up for one callback.
    patch.blocks(3);
    EXPECT_EQ(patch.stored(kWrp), stalled);
    // The ramp left behind is stopped: its next set takes the new value at
    // once, and the set after that ramps from there.
    patch.set(kWrp, 50.0f);
    EXPECT_EQ(patch.stored(kWrp), 50.0f);
    patch.set(kWrp, 100.0f);
    patch.blocks(1);
    // One step of 2% over the distance from 50 to 100 adds 1.
    EXPECT_FLOAT_EQ(patch.stored(kWrp), 51.0f);
}

TEST(ParaManSmoothing, IdleParameterSetToItsCurrentValueIsImmediateAndMarksDirty)
{
    RecorderPatch patch;
    AM_STD::AudioThreadScope audio;
    // A block clears the dirty flag, so this one gives a known start for the checks that follow.
    patch.blocks(1);
    EXPECT_FALSE(patch.manager().isDirty());
    // The parameter already holds 0, so there is nothing to ramp. The set must still mark the
    // manager dirty, as code that waits for the flag would otherwise miss it.
    patch.set(kSmo, 0.0f);
    EXPECT_TRUE(patch.manager().isDirty());
    EXPECT_EQ(patch.manager().getState()->activeRampCount, 0);
    patch.blocks(1);
    EXPECT_FALSE(patch.manager().isDirty());
}

TEST(ParaManSmoothing, WrappingRampTakesTheShortWayAndFoldsIntoItsRange)
{
    // The last column is the signed short distance. From 350 to 10 the plain difference is -340;
    // adding the span of 360 gives 20, so the ramp goes up through the end of the range.
    const struct
    {
        RecorderLocal local;
        float from;
        float to;
        float way;
    } cases[] = {{kWrp, 350.0f, 10.0f, 20.0f},
                 {kWrp, 10.0f, 350.0f, -20.0f},
                 {kAng, 170.0f, -170.0f, 20.0f}};
    for (const auto& c : cases)
    {
        RecorderPatch patch;
        AM_STD::AudioThreadScope audio;
        const ParamInfo& info = patch.owner.info(patch.id(c.local));
        patch.set(c.local, c.from, true);
        patch.set(c.local, c.to);
        // The expected path runs on past the end of the range and is folded only for the
        // comparison. In the first row step 49 reaches 350 + 49 x 0.4 = 369.6, which folds to 9.6.
        float unwrapped = c.from;
        for (int step = 1; step < 50; ++step)
        {
            patch.blocks(1);
            unwrapped += c.way * 0.02f;
            const float value = patch.stored(c.local);
            // Intermediate values count too: a step outside the range would reach the module even
            // if the ramp ended correctly.
            ASSERT_GE(value, info.minValue) << step;
            ASSERT_LE(value, info.maxValue) << step;
            float expected = unwrapped;
            if (expected > info.maxValue)
                expected -= info.maxValue - info.minValue;
            if (expected < info.minValue)
                expected += info.maxValue - info.minValue;
            // A small tolerance is needed because the test adds up its own rounding errors over
            // the steps.
            ASSERT_NEAR(value, expected, 1e-3f) << step;
        }
        // Step 50 is kept out of the loop because it must hit the target exactly, without
        // tolerance.
        patch.blocks(1);
        EXPECT_EQ(patch.stored(c.local), c.to);
    }
}

TEST(ParaManSmoothing, ImmediateSetToARunningRampsTargetEndsTheRampThere)
{
    RecorderPatch patch;
    AM_STD::AudioThreadScope audio;
    patch.set(kSmo, 100.0f);
    patch.blocks(10);
    // The reported value is already 100 while the stored one is about 20, so the set must not be
    // skipped as a repeat. Without the flag, the same call would leave the ramp running.
    patch.set(kSmo, 100.0f, true);
    EXPECT_EQ(patch.stored(kSmo), 100.0f);
    // A ramp left active would write its own next value, about 22, over the 100 in the first of
    // these blocks.
    for (int k = 0; k < 5; ++k)
    {
        patch.blocks(1);
        EXPECT_EQ(patch.stored(kSmo), 100.0f);
    }
    EXPECT_EQ(patch.manager().getState()->activeRampCount, 0);
}

// --------------------------------------------------------- data blocks

TEST(ParaManComplexSets, RefusalsAreLoggedAndLeaveTheBlockAlone)
{
    RecorderPatch patch;
    // The known pattern fills all eight bytes, so even a partial write by a refused call would
    // show. There is no terminator, hence the explicit length when it is compared.
    std::memcpy(patch.blob, "keepkeep", 8);
    const char nine[] = "123456789";
    // Sixteen characters and the terminator make 17 bytes, one more than the text parameter holds.
    // The nine bytes given to the blob are likewise one over its limit of 8.
    const char longText[17] = "0123456789abcdef";
    const struct
    {
        int32_t id;
        const void* data;
        uint32_t size;
        const char* line;
    } cases[] = {
        {patch.id(kBlob), nullptr, 4, "AM_ParaMan::setParameterValueComplex with NULL data"},
        {-1, "x", 1, "WTF? AM_ParaMan::setParameterValueComplex Param -1 is NULL"},
        {patch.id(kBlob), nine, 9,
         "ALERT! PARAMAN COMPLEX PARAM TOO BIG (9 - 8) - Rec: Recorder Blob"},
        {patch.id(kText), longText, 17,
         "ALERT! AM_AudioMan::setParameterValueComplex text too long for Text (16)"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case makes sure that the line comes from this call and not from
        // an earlier one.
        LogCapture log;
        patch.manager().setParameterValueComplex(c.id, c.data, c.size);
        EXPECT_TRUE(log.contains(c.line)) << c.line << " / " << log.text();
    }
    EXPECT_EQ(std::string(patch.blob, 8), "keepkeep");
    EXPECT_EQ(patch.text[0], 0);
    // Data sent to an ordinary float parameter must not be written over its value as raw bytes.
    patch.manager().setParameterValueComplex(patch.id(kFlt), "abcd", 4);
    EXPECT_EQ(patch.stored(kFlt), 0.0f);
}

TEST(ParaManComplexSets, BlocksAreCopiedAndTextsUpToTheirTerminator)
{
    RecorderPatch patch;
    // For a plain block, size 0 stands for the parameter's full size, so the source must hold at
    // least eight bytes.
    patch.manager().setParameterValueComplex(patch.id(kBlob), "ABCDEFGH", 0);
    EXPECT_EQ(std::string(patch.blob, 8), "ABCDEFGH");
    // A shorter size replaces only the leading bytes and keeps the rest. Texts differ: what
    // follows a new text is cleared, as checked further down.
    patch.manager().setParameterValueComplex(patch.id(kBlob), "xy", 2);
    EXPECT_EQ(std::string(patch.blob, 8), "xyCDEFGH");

    const char fifteen[] = "0123456789abcde";
    // The size includes the terminator, so these 16 bytes are the longest text that fits.
    patch.manager().setParameterValueComplex(patch.id(kText), fifteen, sizeof fifteen);
    EXPECT_STREQ(patch.text, fifteen);
    // A short text given with size 0 is read only up to its terminator (the
    // heap copy lets the address sanitizer see an over-read).
    auto shortText = std::make_unique<char[]>(4);
    std::memcpy(shortText.get(), "abc", 4);
    patch.manager().setParameterValueComplex(patch.id(kText), shortText.get(), 0);
    EXPECT_STREQ(patch.text, "abc");
    // The longer text was stored just before, so its tail would still be here if only the four new
    // bytes had been copied.
    for (size_t i = 3; i < sizeof patch.text; ++i)
        EXPECT_EQ(patch.text[i], 0) << i;
    // Neither parameter is flagged to be passed on, so the module hears of none of these sets.
    EXPECT_TRUE(patch.rec->complexSets.empty());
}

TEST(ParaManComplexSets, AlwaysSetBlocksAlsoReachTheModule)
{
    RecorderPatch patch;
    patch.rec->sets.clear();
    const int32_t words[2] = {7, 3};
    patch.manager().setParameterValueComplex(patch.id(kCmd), words, sizeof words);
    // The data is stored in the block as well as handed to the module, so both routes hold the
    // same bytes.
    EXPECT_EQ(std::memcmp(patch.command, words, sizeof words), 0);
    ASSERT_EQ(patch.rec->complexSets.size(), 1u);
    EXPECT_EQ(patch.rec->complexSets[0].first, kCmd);
    EXPECT_EQ(patch.rec->complexSets[0].second.size(), 8u);
    // Besides the data, the module gets an ordinary set call for the same parameter. A block has
    // no single number to pass, so its value is 0.
    ASSERT_EQ(patch.rec->sets.size(), 1u);
    EXPECT_EQ(patch.rec->sets[0], std::make_pair(static_cast<int32_t>(kCmd), 0.0f));
}

// ------------------------------------------------------------ lookups

TEST(ParaManLookups, ModulesAreFoundExactlyThenLoosely)
{
    ParamTestOwner owner;
    const qxr_test::ParamTestPatch patch = qxr_test::buildParamTestPatch(owner);
    owner.engage();
    AM_ParaMan& manager = *owner.paraMan;
    const int32_t lfo = patch.lfo->getModuleIndex();
    // A space in a name may be written as an underscore or left out, and extra text after the full
    // name is tolerated. A hyphen isn't taken for a space, so that query finds nothing.
    const struct
    {
        const char* query;
        int32_t expected;
    } cases[] = {
        {"LFO Main", lfo},
        {"LFO_Main", lfo},
        {"LFOMain", lfo},
        {"LFO Main plus", lfo},
        {"Delay", patch.delay->getModuleIndex()},
        {"Filter", patch.filter->getModuleIndex()},
        {"LFO-Main", -1},
        {"Nothing", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.findModule(c.query), c.expected) << c.query;

    manager.setCurrentModule(patch.osc1->getModuleIndex());
    EXPECT_EQ(manager.findModule("Current"), patch.osc1->getModuleIndex());
    // With 0 selected, "Selected" gives the same module as "Current". Once the delay is selected,
    // the two words give different modules.
    manager.selectModule(0, true);
    EXPECT_EQ(manager.findModule("Selected"), patch.osc1->getModuleIndex());
    manager.selectModule(patch.delay->getModuleIndex(), true);
    EXPECT_EQ(manager.findModule("Selected"), patch.delay->getModuleIndex());
}

TEST(ParaManLookups, ParametersAreFoundByLongNameInTheirModule)
{
    ParamTestOwner owner;
    const qxr_test::ParamTestPatch patch = qxr_test::buildParamTestPatch(owner);
    owner.engage();
    AM_ParaMan& manager = *owner.paraMan;
    const int32_t delay = patch.delay->getModuleIndex();
    // The expected ids are looked up by short names, so they don't depend on the long-name search
    // being tested.
    const int32_t time = owner.idOf("Dly", "Time");
    const int32_t feedback = owner.idOf("Dly", "Fb");
    EXPECT_EQ(manager.findParameterInModule(delay, "Feedback"), feedback);
    EXPECT_EQ(manager.findParameterInModule(delay, "Delay Time"), time);
    EXPECT_EQ(manager.findParameterInModule(delay, "Delay_Time"), time);
    EXPECT_EQ(manager.findParameterInModule(delay, "DelayTime"), time);
    EXPECT_EQ(manager.findParameterInModule(delay, "Delay Time 2"), time);
    // The envelope has a parameter of this name, so -1 shows that the search stays inside the
    // given module.
    EXPECT_EQ(manager.findParameterInModule(delay, "Attack"), -1);
    EXPECT_EQ(manager.findParameterInModule(-1, "Feedback"), -1);
    EXPECT_EQ(manager.findParameterInModule(patch.env->getModuleIndex(), "Attack"),
              owner.idOf("Env1", "Att"));
}

// ----------------------------------------------------------- messages

TEST(ParaManMessages, LockSubjectsToggleTheLockFlag)
{
    RecorderPatch patch;
    const int32_t id = patch.id(kFlt);
    const std::string body = std::to_string(id);
    LogCapture log;
    patch.manager().receiveInterComMessage("lock Parameter", body.c_str());
    EXPECT_TRUE(patch.owner.info(id).flags & AM_ParamFlag::kLocked);
    // This has to be checked before the unlock message is sent, since "unlocked Float" contains
    // the same words and would satisfy it too.
    EXPECT_TRUE(log.contains("locked Float"));
    patch.manager().receiveInterComMessage("unlock Parameter", body.c_str());
    EXPECT_FALSE(patch.owner.info(id).flags & AM_ParamFlag::kLocked);
    EXPECT_TRUE(log.contains("unlocked Float"));
    log.clear();
    // A negative id, a body that isn't a number, an id past the end and a subject that is nearly
    // right are all ignored without a log line. If "twelve" were read as 0, parameter 0 would be
    // locked, and the empty log guards against that.
    patch.manager().receiveInterComMessage("lock Parameter", "-1");
    patch.manager().receiveInterComMessage("lock Parameter", "twelve");
    patch.manager().receiveInterComMessage("lock Parameter", "99999");
    patch.manager().receiveInterComMessage("lock Parameters", body.c_str());
    EXPECT_FALSE(patch.owner.info(id).flags & AM_ParamFlag::kLocked);
    EXPECT_EQ(log.text(), "");
}

TEST(ParaManMessages, SelectionPresetParseFlagAndTheFirstResetBroadcast)
{
    RecorderPatch patch;
    AM_ParaMan& manager = patch.manager();
    manager.receiveMessage(nullptr, 98, 4, nullptr);
    EXPECT_EQ(manager.getSelectedModule(), 4);
    // The selection is also kept in the core context fields, and the two must agree.
    EXPECT_EQ(manager.getCoreContextFields().selectedModule, 4);
    manager.receiveMessage(nullptr, 106, 0, nullptr);
    EXPECT_TRUE(manager.getPresetParseFlag());

    const int32_t project = patch.owner.coreId(AM_Core::kPatchProject);
    manager.reset();
    manager.setParam(project, 6.0f, 44100.0f, true);
    // The listener keeps the message numbers in order of arrival and then passes each message on
    // to its base class. The two size functions return 0 because it has neither state nor
    // parameters.
    struct Listener : AM_AudioObject
    {
        using AM_AudioObject::AM_AudioObject;
        int32_t getStateSize() override { return 0; }
        int32_t getParameterBlockSize() override { return 0; }
        void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                            void* pointer) override
        {
            messages.push_back(message);
            AM_AudioObject::receiveMessage(sender, message, argument, pointer);
        }
        std::vector<uint32_t> messages;
    } listener(&patch.owner, "Lst: Listener");
    listener.setHost(&patch.owner.host);
    // Two resets and two selections of the same module must reach the listener as one message
    // each, 65 and then 98. The repeats change nothing and aren't broadcast.
    manager.reset();
    manager.reset();
    manager.selectModule(2, false);
    manager.selectModule(2, false);
    // The listener is a local object, so it leaves the host before it is destroyed; otherwise the
    // host could still send to it.
    listener.setHost(nullptr);
    EXPECT_EQ(listener.messages, (std::vector<uint32_t>{65, 98}));
}

// ----------------------------------------------------- metadata, codec

TEST(ParaManMetadata, BuffersGrowToTheirMinimumsAndKeepLargeEnoughContents)
{
    RecorderPatch patch;
    AM_ParaMan& manager = patch.manager();
    // The table follows the order of the Metadata enum, because the loop uses its index as the
    // enum value.
    const int32_t minimums[] = {128, 512, 512, 512, 512, 512, 128};
    for (int32_t i = 0; i < AM_ParaMan::kMetadataCount; ++i)
        EXPECT_EQ(manager.getMetadataCapacity(static_cast<AM_ParaMan::Metadata>(i)), minimums[i]);
    std::strcpy(manager.getMetadata(AM_ParaMan::kAuthor), "someone");
    std::strcpy(manager.getMetadata(AM_ParaMan::kDescription), "a pad");
    // A request of 100 is below the minimum of 128, so the author buffer and its text stay as they
    // are. The 2000 exceeds the 512 in place, so the description gets a new, empty buffer and
    // loses its text.
    manager.setMetadataSizes(100, 2000, 0, 0, 0, 0, 4000);
    EXPECT_STREQ(manager.getMetadata(AM_ParaMan::kAuthor), "someone");
    EXPECT_EQ(manager.getMetadataCapacity(AM_ParaMan::kAuthor), 128);
    EXPECT_EQ(manager.getMetadataCapacity(AM_ParaMan::kDescription), 2000);
    EXPECT_EQ(manager.getMetadata(AM_ParaMan::kDescription)[0], 0);
    EXPECT_EQ(manager.getMetadataCapacity(AM_ParaMan::kBank), 128);
    // The core parameters write through the new buffer.
    const int32_t description = patch.owner.coreId(AM_Core::kMetaDescription);
    manager.setParameterValueComplex(description, "warm", 0);
    EXPECT_STREQ(manager.getMetadata(AM_ParaMan::kDescription), "warm");
}

// Codec that notes each call with its arguments in one list, so a test can compare the calls and
// their order at once. Its answers are fixed, and it does no real encoding.
struct CountingCodec : AM_ParaManStateCodec
{
    const char* getStateInfo(AM_ParaMan&, int32_t* size, int32_t flag, const char*) override
    {
        calls.push_back("get " + std::to_string(flag));
        *size = 5;
        return "state";
    }
    void setStateInfo(AM_ParaMan&, const char* text, int32_t length, int32_t mode) override
    {
        // The text is read by its length, so the codec doesn't rely on a terminator.
        calls.push_back("set " + std::string(text, static_cast<size_t>(length)) + " " +
                        std::to_string(mode));
    }
    void* createBinaryState(AM_ParaMan&, int32_t* size) override
    {
        calls.push_back("create");
        *size = 0;
        // A null state of size 0 leaves the caller with nothing to release.
        return nullptr;
    }
    bool applyBinaryState(AM_ParaMan&, const void*) override
    {
        calls.push_back("apply");
        return true;
    }
    void collectBinaryChunks(AM_ParaMan&) override { calls.push_back("collect"); }
    void createSetting(AM_ParaMan&, AM_SettingReport, void*) override
    {
        calls.push_back("setting");
    }
    std::vector<std::string> calls;
};

TEST(ParaManStateCodec, StateOperationsGoToTheCodecOrAreRefused)
{
    RecorderPatch patch;
    AM_ParaMan& manager = patch.manager();
    // The odd starting value shows that a refused call writes 0 to the size and doesn't leave it
    // untouched.
    int32_t size = 99;
    {
        LogCapture log;
        EXPECT_EQ(manager.getStateInfo(&size, 1, nullptr), nullptr);
        EXPECT_EQ(size, 0);
        manager.setStateInfo("x=1", 3, 0);
        EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::getStateInfo without a state codec"));
        EXPECT_TRUE(log.contains("ALERT! AM_ParaMan::setStateInfo without a state codec"));
    }
    CountingCodec codec;
    manager.setStateCodec(&codec);
    EXPECT_STREQ(manager.getStateInfo(&size, 1, nullptr), "state");
    EXPECT_EQ(size, 5);
    manager.setStateInfo("x=1", 3, 0);
    // The message route ends in the same codec call: its argument is the text length, 3, and the
    // manager supplies mode 2. The cast is needed because messages carry a non-const pointer.
    manager.receiveMessage(nullptr, 91, 3, const_cast<char*>("m=2"));
    manager.createBinaryState(&size);
    // Any address will do here, as the codec never reads what it points to.
    const int32_t snapshot = 0;
    manager.applyBinaryState(&snapshot);
    manager.collectBinaryChunks();
    manager.createSetting([](void*, const char*) {}, nullptr);
    EXPECT_EQ(codec.calls, (std::vector<std::string>{"get 1", "set x=1 0", "set m=2 2", "create",
                                                     "apply", "collect", "setting"}));
    // The manager keeps a pointer to the codec, which is destroyed before the patch. Clearing it
    // leaves no dangling pointer for the patch's own teardown.
    manager.setStateCodec(nullptr);
}

// Every reader (an open editor) takes each change once with its own cursor,
// in the order of first change, repeats within a read folded; one that
// opened later starts after the changes before it; one that fell more than
// the ring behind is told to show everything again and then follows.
TEST(ParaManComplexUpdates, EachCursorTakesEachChangeOnce)
{
    RecorderPatch patch;
    AM_ParaMan& manager = patch.manager();
    const int32_t local = manager.getCoreLayout().firstFixed() + AM_Core::kUpdateComplex;
    // The queue is copied on each read, so a cursor works on a snapshot that later changes can't
    // alter.
    auto read = [&]() { return *static_cast<AM_ComplexUpdates*>(manager.getParameterData(local)); };
    auto take = [&](AM_ComplexUpdateCursor& cursor, bool* whole = nullptr)
    {
        std::vector<int32_t> ids;
        const bool all = cursor.take(read(), [&](int32_t id) { ids.push_back(id); });
        if (whole)
            *whole = all;
        return ids;
    };
    AM_ComplexUpdateCursor first;
    AM_ComplexUpdateCursor second;
    // A cursor starts at the current end of the queue, so changes made before this point aren't
    // reported to it.
    first.startAt(read());
    second.startAt(read());
    EXPECT_TRUE(take(first).empty());
    // The second 30 is folded into the first, and 0 and -4 never reach a reader. What remains is
    // 30, 10, 20, in the order of first appearance.
    for (int32_t id : {30, 10, 30, 0, -4, 20})
        manager.queueComplexUpdate(id);
    AM_ComplexUpdateCursor later;
    later.startAt(read());
    manager.queueComplexUpdate(40);
    EXPECT_EQ(take(first), (std::vector<int32_t>{30, 10, 20, 40}));
    EXPECT_EQ(take(second), (std::vector<int32_t>{30, 10, 20, 40}));
    EXPECT_EQ(take(later), std::vector<int32_t>{40});
    EXPECT_TRUE(take(first).empty());
    EXPECT_TRUE(take(second).empty());

    // The first reader falls a lap behind while the second keeps up.
    for (uint32_t i = 0; i <= AM_ComplexUpdates::kRoom; ++i)
    {
        // The loop queues kRoom + 1 changes, one more than the ring holds, so the oldest one the
        // first reader still needs is overwritten.
        manager.queueComplexUpdate(100 + static_cast<int32_t>(i));
        EXPECT_EQ(take(second).size(), 1u);
    }
    // Starting from true shows that the take itself reports the loss. It hands out no ids then,
    // since an incomplete list could pass for the full one.
    bool whole = true;
    EXPECT_TRUE(take(first, &whole).empty());
    EXPECT_FALSE(whole);
    // The failed take moved the cursor to the end, so the reader gets only this new change and is
    // whole again.
    manager.queueComplexUpdate(7);
    EXPECT_EQ(take(first, &whole), std::vector<int32_t>{7});
    EXPECT_TRUE(whole);
    EXPECT_EQ(take(second), std::vector<int32_t>{7});
}

// A change counted but whose entry is not yet written (a reader between the
// writer's two steps) is taken at the next read, not lost nor taken twice.
TEST(ParaManComplexUpdates, AnEntryNotYetWrittenIsTakenAtTheNextRead)
{
    // The queue is filled by hand, without a manager, so that the test can stop between counting a
    // change and writing its entry.
    AM_ComplexUpdates updates;
    AM_ComplexUpdateCursor cursor;
    cursor.startAt(updates);
    std::vector<int32_t> ids;
    auto show = [&](int32_t id) { ids.push_back(id); };
    // Two changes are counted but only entry 0 is written. An entry carries its change number
    // along with the id, which lets the cursor see that entry 1 isn't there yet and wait in front
    // of it.
    updates.count = 2;
    updates.entries[0] = AM_ComplexUpdates::entry(0, 5);
    EXPECT_TRUE(cursor.take(updates, show));
    EXPECT_EQ(ids, std::vector<int32_t>{5});
    updates.entries[1] = AM_ComplexUpdates::entry(1, 6);
    EXPECT_TRUE(cursor.take(updates, show));
    EXPECT_EQ(ids, (std::vector<int32_t>{5, 6}));
    // A lap on: entry 1 still holds change 1 while change 1 + kRoom is counted.
    updates.count = 2 + AM_ComplexUpdates::kRoom;
    // All changes up to the count are written except number kRoom + 1, whose place is entry 1. The
    // cursor stands at change 2, exactly kRoom behind, which is still within reach.
    for (uint32_t s = 2; s < updates.count; ++s)
        if (s % AM_ComplexUpdates::kRoom != 1)
            updates.entries[s % AM_ComplexUpdates::kRoom] = AM_ComplexUpdates::entry(s, 9);
    ids.clear();
    EXPECT_TRUE(cursor.take(updates, show));
    // The many 9s fold into one. The old 6 in entry 1 isn't taken again, because its change number
    // belongs to the lap before.
    EXPECT_EQ(ids, std::vector<int32_t>{9});
    updates.entries[1] = AM_ComplexUpdates::entry(1 + AM_ComplexUpdates::kRoom, 8);
    EXPECT_TRUE(cursor.take(updates, show));
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 8}));
}

} // namespace
