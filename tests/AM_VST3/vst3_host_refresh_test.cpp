// What a host pays for the plug-in's restarts, and where they reach it: a
// host that re-reads every parameter when told that the values changed (as
// JUCE-based hosts do) sets stepped parameters between their steps, and a
// host without a run loop (Ardour without an open editor) is never told
// from inside its own parameter calls.
#include "Vst3TestFixture.h"

#include <cmath>
#include <random>
#include <thread>

using namespace vst3test;

namespace
{

// The published parameters that the host sees with steps.
std::vector<ParamID> steppedParameters(Instance& instance)
{
    std::vector<ParamID> stepped;
    IEditController* c = instance.controller;
    const int32 count = c->getParameterCount();
    for (int32 index = 0; index < count; ++index)
    {
        ParameterInfo info{};
        if (c->getParameterInfo(index, info) != kResultOk)
            continue;
        if (info.stepCount > 0 && info.id < AM_VST3_Processor::kUnpublishedBase &&
            (info.flags & ParameterInfo::kCanAutomate) && !(info.flags & ParameterInfo::kIsBypass))
            stepped.push_back(info.id);
    }
    return stepped;
}

// Every published value as the controller reports it.
std::vector<double> publishedValues(Instance& instance)
{
    std::vector<double> values;
    const int32_t published = instance.object->getAudioMan()->getNumParameters(true);
    values.reserve(published);
    for (int32_t id = 0; id < published; ++id)
        values.push_back(instance.controller->getParamNormalized(static_cast<ParamID>(id)));
    return values;
}

} // namespace

// The cost is counted in calls into the plug-in: the host that ignores
// restarts makes one call per set; the one that re-reads adds a call for
// every parameter on every restart. At one restart per user-interface tick
// (and with four ticks over the sets, far more than the 50 ms of a tick
// take in a real host, where 14,700 such sets take 2 ms) the re-reads stay
// below the sets, so the sets cost at most twice what they cost without.
TEST(Vst3HostRefresh, SetsBetweenTheStepsCostAHostThatRereadsEverythingOneRestartPerTickAtMost)
{
    struct Mode
    {
        const char* name;
        bool runLoop;
    };
    for (const Mode mode : {Mode{"with the host's run loop", true}, Mode{"without one", false}})
    {
        SCOPED_TRACE(mode.name);
        Instance instance("vst3-testhost", mode.runLoop, false);
        instance.setup(48000.0, 64);
        instance.rereadOnRestart();
        const std::vector<ParamID> stepped = steppedParameters(instance);
        ASSERT_GT(stepped.size(), 10u);

        constexpr int32_t kSets = 10000;
        constexpr int32_t kSetsPerTick = 2500;
        constexpr int32_t kSetsPerBlock = 64;
        std::mt19937 random(75);
        std::uniform_real_distribution<double> anyValue(0.0, 1.0);
        size_t ticks = 0;
        for (int32_t set = 1; set <= kSets; ++set)
        {
            // As JUCE-based hosts set a value: on the controller at once and
            // in the next block.
            const ParamID id = stepped[random() % stepped.size()];
            const double value = anyValue(random);
            ASSERT_EQ(instance.controller->setParamNormalized(id, value), kResultOk);
            instance.inChanges.set(id, value);
            if (set % kSetsPerBlock == 0)
            {
                ASSERT_EQ(instance.process(64), kResultOk);
                instance.inChanges.clear();
            }
            if (set % kSetsPerTick == 0)
            {
                ++ticks;
                if (mode.runLoop)
                    instance.host.loop.fire();
                else
                {
                    // The own tick, then the host's next call that is not a
                    // parameter call (a save, as hosts save for undo).
                    ownTick();
                    savedState(instance);
                }
            }
            ASSERT_LE(instance.handler.restarts.size(), ticks) << "after set " << set;
        }
        // The host held values the engine does not: it heard, and only from
        // its own thread outside any other call.
        ASSERT_GE(instance.handler.restarts.size(), 1u);
        for (size_t i = 0; i < instance.handler.restarts.size(); ++i)
        {
            EXPECT_EQ(instance.handler.restarts[i] & kParamValuesChanged, kParamValuesChanged);
            EXPECT_EQ(instance.handler.restartThreads[i], std::this_thread::get_id());
        }
        EXPECT_EQ(instance.handler.deepest, 1);
        EXPECT_LE(instance.handler.rereads, static_cast<size_t>(kSets))
            << instance.handler.restarts.size() << " restarts";

        // What the controller reports lies on a step, and a save and reload
        // changes no parameter.
        for (ParamID id : stepped)
        {
            const ParamInfo* info =
                instance.object->getAudioMan()->getParamInfo(static_cast<int32_t>(id), true);
            const double steps =
                instance.controller->getParamNormalized(id) * (info->maxValue - info->minValue);
            EXPECT_NEAR(steps, std::round(steps), 1e-4) << "parameter " << id;
        }
        const std::vector<double> before = publishedValues(instance);
        vst3host::MemoryStream stream;
        stream.bytes = savedState(instance);
        ASSERT_EQ(instance.component->setState(plug(&stream)), kResultOk);
        const std::vector<double> after = publishedValues(instance);
        ASSERT_EQ(after.size(), before.size());
        for (size_t id = 0; id < before.size(); ++id)
            EXPECT_NEAR(after[id], before[id], 1e-6) << "parameter " << id;
    }
}

// Ardour's parameter read sets the value and locks a mutex of its own in
// restartComponent: without a run loop a restart must come from a call that
// is not a parameter call. Each row raises restarts three ways (a program
// change in a block, a value between the steps with the own tick after it)
// and makes parameter calls, which carry nothing; then one other call.
TEST(Vst3HostRefresh, WithoutARunLoopRestartsComeWithTheNextCallThatIsNotAParameterCall)
{
    struct Carrier
    {
        const char* call;
        void (*make)(Instance&);
    };
    const Carrier carriers[] = {
        {"getState",
         [](Instance& instance)
         {
             vst3host::MemoryStream stream;
             instance.component->getState(plug(&stream));
         }},
        {"setComponentHandler", [](Instance& instance)
         { instance.controller->setComponentHandler(plug(&instance.handler)); }},
        {"getLatencySamples", [](Instance& instance) { instance.processor->getLatencySamples(); }},
        {"setupProcessing", [](Instance& instance) { instance.setup(); }},
    };
    for (const Carrier& carrier : carriers)
    {
        SCOPED_TRACE(carrier.call);
        Instance instance("vst3-testhost", false);
        instance.setup();
        ASSERT_FALSE(instance.object->hasRunLoop());
        bool inParameterCall = false;
        int restartsInside = 0;
        instance.handler.onRestart = [&](int32)
        {
            if (inParameterCall)
                ++restartsInside;
        };
        const std::vector<ParamID> stepped = steppedParameters(instance);
        ASSERT_FALSE(stepped.empty());
        const ParamID id = stepped.back();
        const ParamInfo* info =
            instance.object->getAudioMan()->getParamInfo(static_cast<int32_t>(id), true);
        // Half way between the first two steps.
        const double between = 0.5 / (info->maxValue - info->minValue);
        const auto parameterCalls = [&]()
        {
            inParameterCall = true;
            instance.controller->getParamNormalized(id);
            instance.controller->setParamNormalized(id, between);
            String128 text{};
            instance.controller->getParamStringByValue(id, between, text);
            ParameterInfo record{};
            instance.controller->getParameterInfo(0, record);
            inParameterCall = false;
        };

        instance.processProgramChangeOnAudioThread();
        parameterCalls();
        std::thread tick([]() { ownTick(); });
        tick.join();
        parameterCalls();
        EXPECT_TRUE(instance.handler.restarts.empty());

        carrier.make(instance);
        EXPECT_EQ(restartsInside, 0);
        ASSERT_EQ(instance.handler.restarts.size(), 1u);
        EXPECT_EQ(instance.handler.restarts[0], kParamValuesChanged | kParamTitlesChanged);
        EXPECT_EQ(instance.handler.restartThreads[0], std::this_thread::get_id());
        instance.handler.onRestart = nullptr;
    }
}
