// The product's "Randomize" trigger played through the render entry: what it
// changes, what it leaves alone, how it returns and what the host hears.
#include "AudioModulesFrame/framework/AM_HostCodes.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParamFlags.h"
#include "ProductPatchRig.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace
{

using qxr_test::ProductRig;

// The values of every parameter of the instance by internal ID, meters
// (which move as the instance plays) as 0.
std::vector<float> values(ProductRig& rig)
{
    std::vector<float> out;
    const ParamInfo* table = rig.manager->getParaMan()->getParamsInfo();
    for (int32_t id = 0; id < rig.manager->getNumParameters(false); ++id)
        out.push_back(table[id].type == AM_ParamType::kMeter
                          ? 0.0f
                          : rig.manager->getParameterValue(id, false));
    return out;
}

// The IDs whose values differ between two snapshots.
std::set<int32_t> changed(const std::vector<float>& before, const std::vector<float>& after)
{
    std::set<int32_t> out;
    for (size_t id = 0; id < before.size() && id < after.size(); ++id)
        if (before[id] != after[id])
            out.insert(static_cast<int32_t>(id));
    return out;
}

// An instance that renders (so sets made off the audio thread reach the
// engine in the next block, as in a host), with the Random amount set.
struct RandomizeRig : ProductRig
{
    explicit RandomizeRig(float amountPercent)
    {
        told.assign(static_cast<size_t>(manager->getNumParameters(false)), 0);
        manager->setHostCallback(&RandomizeRig::hostCall, this);
        play(512);
        set("main", "RnDm", amountPercent);
        play(8192);
    }

    // Presses "RnDmB" as the editor does and renders the next block.
    std::set<int32_t> press()
    {
        const std::vector<float> before = values(*this);
        std::fill(told.begin(), told.end(), 0);
        set("main", "RnDmB", 1.0f);
        play(512);
        return changed(before, values(*this));
    }

    // Runs on the rendering thread, so it only marks the IDs it hears of.
    static intptr_t hostCall(int32_t code, intptr_t value, void* context, intptr_t)
    {
        std::vector<uint8_t>& heard = static_cast<RandomizeRig*>(context)->told;
        if (code == AM_HostCode::kParameterChanged && value >= 0 &&
            static_cast<size_t>(value) < heard.size())
            heard[static_cast<size_t>(value)] = 1;
        return 0;
    }

    std::vector<uint8_t> told;
};

TEST(RandomizeTrigger, EveryPressRandomisesAndTheTriggerReturnsToOff)
{
    RandomizeRig rig(50.0f);
    const qxr_test::RenderAllocationCounter allocations;
    const std::set<int32_t> first = rig.press();
    EXPECT_GT(first.size(), 10u) << "the first press changes the patch";
    EXPECT_EQ(rig.get("main", "RnDmB"), 0.0f) << "the switch goes back to Off";
    EXPECT_TRUE(rig.told[static_cast<size_t>(rig.id("main", "RnDmB"))])
        << "and the editor hears of it";
    const std::set<int32_t> second = rig.press();
    EXPECT_GT(second.size(), 10u) << "a second press randomises again";
    EXPECT_EQ(rig.get("main", "RnDmB"), 0.0f);
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(RandomizeTrigger, LeavesHiddenNotStoredAndLockedParametersAlone)
{
    RandomizeRig rig(100.0f);
    AM_ParaMan* paraMan = rig.manager->getParaMan();
    ASSERT_NE(paraMan, nullptr);
    const int32_t locked = rig.id("Filt1", "Cutoff");
    ASSERT_GE(locked, 0);
    paraMan->getParamsInfo()[locked].flags |= AM_ParamFlag::kLocked;
    const float lockedValue = rig.get("Filt1", "Cutoff");
    for (int press = 0; press < 4; ++press)
    {
        for (const int32_t id : rig.press())
        {
            const ParamInfo& info = paraMan->getParamsInfo()[id];
            EXPECT_EQ(info.flags & (AM_ParamFlag::kNeverStored | AM_ParamFlag::kLocked), 0u)
                << info.longName << " (" << info.flags << ") was randomised";
        }
    }
    EXPECT_EQ(rig.get("Filt1", "Cutoff"), lockedValue);
}

// Published values reach the host and every value the editor, both through
// the host callback.
TEST(RandomizeTrigger, TheHostCallbackHearsOfEveryChangedParameter)
{
    RandomizeRig rig(100.0f);
    AM_ParaMan* paraMan = rig.manager->getParaMan();
    ASSERT_NE(paraMan, nullptr);
    const std::set<int32_t> changedIDs = rig.press();
    size_t published = 0;
    for (const int32_t id : changedIDs)
    {
        const ParamInfo& info = paraMan->getParamsInfo()[id];
        published += (info.flags & AM_ParamFlag::kPublished) != 0;
        EXPECT_TRUE(rig.told[static_cast<size_t>(id)]) << info.longName;
    }
    EXPECT_GT(published, 0u);
    EXPECT_LT(published, changedIDs.size()) << "unpublished values changed too";
}

TEST(RandomizeTrigger, NotesStillSoundAndStayFiniteAfterFullRandomisation)
{
    RandomizeRig rig(100.0f);
    for (int press = 0; press < 8; ++press)
    {
        rig.press();
        rig.recordedLeft.clear();
        rig.recordedRight.clear();
        rig.noteOn(60.0f);
        rig.play(24000);
        rig.noteOff(60.0f);
        rig.play(24000);
        for (size_t i = 0; i < rig.recordedLeft.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(rig.recordedLeft[i]) && std::isfinite(rig.recordedRight[i]))
                << "press " << press << " sample " << i;
        }
    }
}

} // namespace
