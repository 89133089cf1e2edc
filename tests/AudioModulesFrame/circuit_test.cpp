// The circuit: adding modules, switch, routing and sync-trigger parameters,
// the run list and run order, processing with the modulation matrix and
// modulation values, parameter copies, bypass fades and the active list.
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "AudioModulesFrame/framework/AM_Circuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "TestPatch.h"
#include "support/AllocationGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using qxr_test::floatParam;
using qxr_test::LogCapture;
using qxr_test::ModuleShape;
using qxr_test::TestModule;
using qxr_test::TestOwner;

// Asks the circuit for an on/off switch. The default single channel fits the rigs below; passing 4
// makes the module too wide for the usual two-channel circuit.
ModuleShape switched(int32_t channels = 1)
{
    ModuleShape shape;
    shape.kindBits = AM_Kind::kHasSwitch;
    shape.channels = channels;
    return shape;
}

// A two-channel circuit engaged in its own owner.
struct Rig
{
    explicit Rig(int32_t channels = 2)
    {
        circuit = new AM_CircuitObject(&owner, "Crc: Circuit", channels, 0);
    }
    // Records are created in the order of these calls, so the first module added is record 0. The
    // module is returned even when the circuit refuses it, because EXPECT_TRUE reports the failure
    // and carries on. The rig keeps no list of modules and does not delete them itself.
    TestModule* add(const char* name, ModuleShape shape = {})
    {
        auto* module = new TestModule(&owner, name, std::move(shape));
        EXPECT_TRUE(circuit->add(module));
        return module;
    }
    // The owner takes the circuit over when it engages.
    ~Rig()
    {
        // A null root means the test ended without calling engage, so the circuit still belongs to
        // the rig. The destructor body runs before the members are destroyed, so the owner is
        // still alive while the circuit goes.
        if (!owner.root)
            delete circuit;
    }
    // Tests add their modules first: engaging is the step that sets up the records and fills the
    // module names into the switch parameters.
    void engage() { owner.engage(circuit); }
    AM_CircuitParams* header() { return circuit->getCircuitParams(); }
    // Indexed by the order in which modules were added, not by the order in which they run. After
    // a reordering, run(2) is still the third module added.
    AM_RunRecord& run(int i) { return header()->runs[i]; }
    // The work buffer holds 64 samples per channel, one channel after another, so channel 1 starts
    // at sample 64. A full render(0, 4) covers those 64 samples as four chunks of 16.
    float* channel(int c) { return owner.workBuffer.data() + 64 * static_cast<ptrdiff_t>(c); }

    TestOwner owner;
    AM_CircuitObject* circuit;
};

TEST(CircuitAdd, RefusesAModuleThatNeedsMoreChannels)
{
    Rig rig;
    // Held by a unique_ptr because a refused module stays with the caller; the modules that
    // Rig::add hands over are raw pointers.
    auto big = std::make_unique<TestModule>(&rig.owner, "Big: Wide", switched(4));
    LogCapture log;
    EXPECT_FALSE(rig.circuit->add(big.get()));
    EXPECT_TRUE(
        log.contains("CIRCUIT ERROR: AudioObject Big: Wide needs more Channels than available! "
                     "4 vs 2"));
    // A refusal has to leave no trace: no child, no parent link, no record, and no switch
    // parameter either, although the module asked for one.
    EXPECT_EQ(rig.circuit->numChildren(), 0);
    EXPECT_EQ(big->getParent(), nullptr);
    EXPECT_EQ(rig.circuit->getRunCount(), 0);
    EXPECT_EQ(rig.circuit->getSwitchCount(), 0);
    EXPECT_EQ(rig.circuit->getParameterCount(), 0);
}

TEST(CircuitSwitches, ChildAskingForASwitchGetsAnActiveParameter)
{
    Rig rig;
    rig.add("A: First");
    rig.add("Oscillator: Main", switched());
    rig.add("C: Third");
    EXPECT_EQ(rig.circuit->getRunCount(), 3);
    EXPECT_EQ(rig.circuit->getSwitchCount(), 1);
    EXPECT_EQ(rig.circuit->getAddedParameterCount(), 1);
    EXPECT_EQ(rig.circuit->getParameterCount(), 1);
    // Until the circuit is engaged, the switch carries placeholder names. Engaging replaces them
    // with a name built from the module's short name, as checked further down.
    EXPECT_STREQ(rig.circuit->getParameterInfo(0)->shortName, "#short");
    EXPECT_STREQ(rig.circuit->getParameterInfo(0)->longName, "Active %s");
    rig.engage();

    AM_CircuitParams* header = rig.header();
    EXPECT_EQ(header->switchCount, 1u);
    // The stored switch value is 0 right after engaging, although the parameter's default is 1 and
    // the record itself is on. That is why later tests write 1 before they switch a module off.
    EXPECT_EQ(header->switchValues[0], 0u);
    EXPECT_EQ(header->switchValues[1], 1u);
    const ParamInfo* info = rig.circuit->getParameterInfo(0);
    ASSERT_NE(info, nullptr);
    // The short name is a '#' followed by the first six letters of the module's short name, so
    // "Oscillator" becomes "#Oscill". The long name puts that same text into "Active %s".
    EXPECT_STREQ(info->shortName, "#Oscill");
    EXPECT_STREQ(info->longName, "Active #Oscill");
    EXPECT_EQ(info->flags, 0x84u);
    EXPECT_EQ(info->ParamID, 1u);
    EXPECT_EQ(info->localIndex, 1);
    EXPECT_EQ(info->defaultValue, 1.0f);
    // One past the last parameter gives null rather than the entry of a neighbour.
    EXPECT_EQ(rig.circuit->getParameterInfo(1), nullptr);
    const AM_String32* names = nullptr;
    ASSERT_EQ(rig.circuit->getValueNames(0, &names), 2);
    EXPECT_STREQ(names[0].c_str(), "Off");
    EXPECT_STREQ(names[1].c_str(), "On");
    EXPECT_EQ(rig.circuit->getParameterPointer(0), &header->switchValues[0]);
    // Every record starts switched on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.run(i).stateFlags, 3u);
}

// The first routing parameter has no number, and later ones count from 2. The highest value is the
// number of choices minus one: three choices with default 1 give a range of 0 to 2.
TEST(CircuitRouting, ParametersAreNumberedCrcRCrcR2CrcR3)
{
    Rig rig;
    EXPECT_EQ(rig.circuit->addRoutingParameter(3, "Order", 1), 0);
    EXPECT_EQ(rig.circuit->addRoutingParameter(2, "Mix", 0), 1);
    // The number and the given name are joined without a space, so "Mix" yields "Routing 2Mix". A
    // caller who wants a gap has to pass it, as the leading space here does.
    EXPECT_EQ(rig.circuit->addRoutingParameter(4, " Split", 2), 2);
    const struct
    {
        const char* shortName;
        const char* longName;
        float maxValue;
        float defaultValue;
    } expected[] = {{"CrcR", "Circuit Routing Order", 2, 1},
                    {"CrcR2", "Circuit Routing 2Mix", 1, 0},
                    {"CrcR3", "Circuit Routing 3 Split", 3, 2}};
    for (int i = 0; i < 3; ++i)
    {
        const ParamInfo* info = rig.circuit->getParameterInfo(i);
        EXPECT_STREQ(info->shortName, expected[i].shortName);
        EXPECT_STREQ(info->longName, expected[i].longName);
        EXPECT_EQ(info->minValue, 0.0f);
        EXPECT_EQ(info->maxValue, expected[i].maxValue);
        EXPECT_EQ(info->defaultValue, expected[i].defaultValue);
        EXPECT_EQ(info->flags, 0x84u);
        EXPECT_STREQ(info->unitText, "");
    }
    EXPECT_EQ(rig.circuit->getParameterCount(), 3);
    EXPECT_EQ(rig.circuit->getAddedParameterCount(), 3);

    const AM_String32 orders[3] = {"serial", "parallel", "split"};
    rig.circuit->setRoutingNames(0, orders);
    const AM_String32* names = nullptr;
    EXPECT_EQ(rig.circuit->getValueNames(0, &names), 3);
    // The very same pointer comes back, so the names are not copied and the array has to live as
    // long as the circuit may hand it out.
    EXPECT_EQ(names, orders);
    // A routing parameter whose names were not set reports a count of 0.
    EXPECT_EQ(rig.circuit->getValueNames(1, &names), 0);

    rig.add("M: Module");
    rig.engage();
    // The circuit has no switches here, so parameter 1 is also routing entry 1. The float 1.0 is
    // read back as the integer 1.
    rig.owner.setParameterValue(1, 1.0f, false);
    EXPECT_EQ(rig.circuit->getRoutingValue(1), 1);
    EXPECT_EQ(rig.circuit->getParameterPointer(1), &rig.header()->routingValues[1]);
}

TEST(CircuitRouting, ANinthRoutingParameterIsRefused)
{
    Rig rig;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rig.circuit->addRoutingParameter(2, "R", 0), i);
    LogCapture log;
    // Eight routing parameters are the limit. The ninth call returns -1 instead of an index, logs
    // the refused name, and leaves both counts at 8.
    EXPECT_EQ(rig.circuit->addRoutingParameter(2, "Ninth", 0), -1);
    EXPECT_TRUE(log.contains("\"Ninth\" refused"));
    EXPECT_EQ(rig.circuit->getRoutingCount(), 8);
    EXPECT_EQ(rig.circuit->getParameterCount(), 8);
    EXPECT_STREQ(rig.circuit->getParameterInfo(7)->shortName, "CrcR8");
}

TEST(CircuitSyncTrigger, PublishedAfterTheSwitches)
{
    Rig rig;
    rig.add("Osc: Osc", switched());
    // The module's switch already holds index 0, so the trigger becomes parameter 1.
    rig.circuit->setSyncTrigger(true);
    EXPECT_EQ(rig.circuit->getParameterCount(), 2);
    const ParamInfo* sync = rig.circuit->getParameterInfo(1);
    EXPECT_STREQ(sync->shortName, "CiTr");
    EXPECT_STREQ(sync->longName, "Sync Trigger");
    EXPECT_EQ(sync->flags, 0x104u);
    EXPECT_EQ(sync->defaultValue, 1.0f);
    rig.engage();
    EXPECT_STREQ(rig.circuit->getParameterInfo(1)->shortName, "CiTr");
    // The trigger has no stored value behind it, so a caller of getParameterPointer has to expect
    // null even for an index that is published.
    EXPECT_EQ(rig.circuit->getParameterPointer(1), nullptr);

    LogCapture log;
    rig.circuit->setParameter(1, 1.0f, 44100.0f);
    EXPECT_EQ(log.text(), "");
    // With the trigger turned off, index 1 belongs to nothing, and the same call that was silent
    // before now ends in the alert.
    rig.circuit->setSyncTrigger(false);
    rig.circuit->setParameter(1, 1.0f, 44100.0f);
    EXPECT_TRUE(log.contains("ALERT: AM_CircuitObject got bypass info for non-existing Module"));
}

TEST(CircuitRunOrder, SetModuleRebuildsTheOrderAndRefusesBadCalls)
{
    Rig rig;
    std::vector<std::string> ran;
    std::vector<TestModule*> modules = {rig.add("A: A"), rig.add("B: B"), rig.add("C: C")};
    // The module pointer is captured by value because the loop variable changes with each pass,
    // while the list is captured by reference so that all three modules write to the same one.
    for (TestModule* m : modules)
        m->onProcess = [&ran, m](uint32_t, uint32_t, AM_RunRecord*, AM_ProcessContext*)
        { ran.push_back(m->getShortName()); };
    rig.engage();
    rig.owner.render(0, 4);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));

    LogCapture log;
    EXPECT_FALSE(rig.circuit->setModule("Nope", 0, 0));
    EXPECT_TRUE(log.contains("AM_CircuitObject::setModule( 'Nope' ) failed\n"));
    EXPECT_EQ(rig.header()->orderLength, 3u);
    // A known name is refused as well here, because engaging has already filled the order with all
    // three records and setModule appends to it.
    EXPECT_FALSE(rig.circuit->setModule("A: A", 0, 0));
    EXPECT_TRUE(log.contains("the run order of Crc: Circuit is full (3 entries)"));

    // Emptying the order makes room for the two calls that follow. B is not named again, so it
    // keeps its record but no longer runs.
    rig.circuit->setOrderLength(0);
    EXPECT_TRUE(rig.circuit->setModule("C: C", 1, 0));
    EXPECT_TRUE(rig.circuit->setModule("A: A", 0, 1));
    // The second argument of setModule is the input channel and the third the output channel. They
    // land in the module's own record: C is still record 2 although it now runs first.
    EXPECT_EQ(rig.run(2).inputChannel, 1);
    EXPECT_EQ(rig.run(0).outputChannel, 1);
    ran.clear();
    rig.owner.render(0, 4);
    EXPECT_EQ(ran, (std::vector<std::string>{"C", "A"}));

    rig.circuit->setOrderLength(7);
    // The order held two entries before this call. A length of 7 is cut to the three existing
    // records and logged, so the result is 3 and not the old 2.
    EXPECT_EQ(rig.header()->orderLength, 3u);
    EXPECT_TRUE(log.contains("setOrderLength( 7 )"));
}

TEST(CircuitProcess, RenderingTheDemoPatchDoesNotAllocate)
{
    TestOwner owner;
    qxr_test::DemoPatch patch = qxr_test::buildDemoPatch(owner);
    // Marks the oscillator as used, which makes the circuit run it on a copy of its parameters, so
    // that path is covered by the allocation count too.
    patch.osc1->changeUseCount(true);
    owner.setParameterValue(4, 0.0f, false); // the delay's switch: starts a fade
    int processed = 0;
    {
        AM_STD::AudioThreadScope rendering;
        // Counting starts before the note event, so starting the voice has to manage without
        // allocating just as the rendering does.
        qxr_test::RenderAllocationCounter counter;
        // The voice circuit runs its modules for sounding voices only.
        patch.voice->handleEvent(AM_MidiEventType::kNote, 0, 60.0f, 100.0f, 0);
        for (int chunk = 0; chunk < 4; ++chunk)
            owner.render(0, 4);
        EXPECT_EQ(counter.count(), 0u);
        processed = patch.delay->processCalls + patch.osc1->processCalls;
    }
    // Two modules times four renders. The delay is included although it was switched off, because
    // a module goes on being processed while it fades out.
    EXPECT_EQ(processed, 8);
    // Four renders advance a fade by 256 samples, while a whole one takes 8176 samples at 44.1
    // kHz, for example, so the delay is still on its way out.
    EXPECT_EQ(patch.main->getCircuitParams()->runs[2].fading, 1);
}

TEST(CircuitProcess, RecordsGetTheChunkAndTheInheritedByte)
{
    Rig rig;
    TestModule* module = rig.add("M: Module");
    // The starting values differ from every expected result, so a callback that was not called
    // cannot pass the checks.
    uint32_t seenOffset = 99, seenLength = 99;
    uint8_t seenInherited = 0;
    module->onProcess =
        [&](uint32_t offset, uint32_t length, AM_RunRecord* record, AM_ProcessContext*)
    {
        seenOffset = offset;
        seenLength = length;
        seenInherited = record->inherited;
    };
    rig.engage();
    rig.owner.render(1, 2);
    EXPECT_EQ(seenOffset, 1u);
    EXPECT_EQ(seenLength, 2u);
    EXPECT_EQ(seenInherited, 2);
    const auto* state = reinterpret_cast<const AM_CircuitState*>(rig.circuit->getState());
    EXPECT_EQ(state->chunkOffset, 1u);
    EXPECT_EQ(state->chunkLength, 2u);
    // The pointer leads to the first byte behind the circuit's own state header.
    EXPECT_EQ(state->afterState, reinterpret_cast<const uint8_t*>(state) + sizeof *state);
}

TEST(CircuitSwitches, OffStartsAFadeAndOnReversesItResettingOnlyABypassedModule)
{
    Rig rig;
    TestModule* module = rig.add("Osc: Osc", switched());
    rig.engage();
    // The record is already on, so this write only brings the stored value into line with it and
    // must not start a fade.
    rig.owner.setParameterValue(0, 1.0f, false);
    EXPECT_EQ(rig.run(0).fading, 0);
    const int resetsBefore = module->resets;

    rig.owner.context.runningBlockCounter = 40;
    rig.owner.setParameterValue(0, 0.0f, false);
    AM_RunRecord& record = rig.run(0);
    EXPECT_EQ(record.stateFlags & 1u, 0u);
    EXPECT_EQ(record.fading, 1);
    // Position 0 means that only the module is heard and 1 that only the dry signal is. Switching
    // off therefore starts at 0 and moves up, with fadeTowardBypass giving the direction.
    EXPECT_EQ(record.fadePosition, 0.0f);
    EXPECT_EQ(record.fadeTowardBypass, 1);
    // The block counter at the time of the request is kept with the fade. Rendering uses it to
    // recognise a fade that was requested in an earlier block.
    EXPECT_EQ(record.fadeStart, 40u);
    EXPECT_EQ(module->resets, resetsBefore);

    record.fadePosition = 0.3f;
    rig.owner.context.runningBlockCounter = 44;
    rig.owner.setParameterValue(0, 1.0f, false);
    EXPECT_EQ(record.stateFlags & 1u, 1u);
    EXPECT_EQ(record.fading, 1);
    // Reversing keeps the position and turns only the direction, so the level goes on from 0.3
    // without a jump. The start block is renewed to 44.
    EXPECT_EQ(record.fadePosition, 0.3f);
    EXPECT_EQ(record.fadeTowardBypass, 0);
    EXPECT_EQ(record.fadeStart, 44u);
    // Still heard while it faded out: its state goes on.
    EXPECT_EQ(module->resets, resetsBefore);

    // A fade that has already arrived where the switch now points stops.
    record.stateFlags &= ~1u;
    // The stored parameter value is still 1 at this point, yet writing 1 again takes effect
    // because the on bit was cleared by hand. A change is judged by the record's on bit, not by
    // the stored value.
    record.fading = 1;
    record.fadePosition = 0.0f;
    rig.owner.setParameterValue(0, 1.0f, false);
    EXPECT_EQ(record.fading, 0);
    EXPECT_EQ(record.fadeTowardBypass, 0);
    EXPECT_EQ(module->resets, resetsBefore);
    record.fading = 1;
    record.fadePosition = 1.0f;
    rig.owner.setParameterValue(0, 0.0f, false);
    EXPECT_EQ(record.fading, 0);
    EXPECT_EQ(record.fadeTowardBypass, 1);

    // Switching on a fully bypassed module resets it and fades in from 1.
    rig.owner.setParameterValue(0, 1.0f, false);
    // The previous step left the module off with its position at 1, so nothing of it was being
    // heard. That position, rather than the off state alone, decides whether switching on resets
    // it.
    EXPECT_EQ(record.fading, 1);
    EXPECT_EQ(record.fadePosition, 1.0f);
    EXPECT_EQ(record.fadeTowardBypass, 0);
    EXPECT_EQ(module->resets, resetsBefore + 1);

    // The same value again changes nothing.
    const int resets = module->resets;
    rig.owner.setParameterValue(0, 1.0f, false);
    EXPECT_EQ(module->resets, resets);
}

TEST(CircuitSwitches, LinkedModulesFollowWithoutReset)
{
    Rig rig;
    // Added first on purpose, so that it occupies record 0. The lead is therefore record 1,
    // although its switch is parameter 0.
    TestModule* first = rig.add("Fst: First");
    TestModule* lead = rig.add("Osc: Lead", switched());
    TestModule* follower = rig.add("Sub: Follower");
    // A linked module in the first record is left alone; the circuit itself
    // has no record.
    lead->linked = {first, follower, rig.circuit};
    rig.engage();
    rig.owner.setParameterValue(0, 1.0f, false);
    const int resets = follower->resets;
    rig.owner.setParameterValue(0, 0.0f, false);
    EXPECT_EQ(rig.run(1).stateFlags & 1u, 0u);
    EXPECT_EQ(rig.run(2).stateFlags & 1u, 0u);
    // The follower has no switch of its own and takes on both the cleared on bit and the fade of
    // its lead, so the two leave the signal together.
    EXPECT_EQ(rig.run(2).fading, 1);
    EXPECT_EQ(rig.run(2).fadeTowardBypass, 1);
    EXPECT_EQ(follower->resets, resets);
    EXPECT_EQ(rig.run(0).stateFlags & 1u, 1u);
    EXPECT_EQ(rig.run(0).fading, 0);
}

// The results correspond to a fade time of about 0.1854 seconds: 48000 * 0.1854 is 8899.2, 44100 *
// 0.1854 is 8176.1 and 96000 * 0.1854 is 17798.4, each given as a whole number of samples.
TEST(CircuitFade, LengthIsWholeSamplesOfTheFadeTime)
{
    const struct
    {
        float rate;
        int32_t samples;
    } cases[] = {{48000.0f, 8899}, {44100.0f, 8176}, {96000.0f, 17798}};
    for (const auto& c : cases)
        EXPECT_EQ(AM_CircuitObject::fadeLengthSamples(AM_CircuitObject::kFadeTimeSeconds, c.rate),
                  c.samples)
            << c.rate;
}

// A module writing 1.0 on its channel over a dry input of 0.5, in a rig at
// 48 kHz.
struct FadeRig : Rig
{
    FadeRig()
    {
        module = add("Osc: Osc", switched());
        module->onProcess = [this](uint32_t offset, uint32_t length, AM_RunRecord* record,
                                   AM_ProcessContext* context)
        {
            // Channels lie 64 samples apart and a chunk is 16 samples long. Channel 1 at chunk
            // offset 2, for example, starts at 64 + 32 = 96.
            float* out = context->workBuffer + 64 * static_cast<ptrdiff_t>(record->outputChannel) +
                         static_cast<size_t>(offset) * 16;
            std::fill(out, out + static_cast<size_t>(length) * 16, 1.0f);
        };
        engage();
        // Fixes the fade at 8899 samples, the number from which the fade tests below work out
        // their positions.
        owner.context.sampleRate = 48000.0f;
        owner.setParameterValue(0, 1.0f, false);
    }
    void renderOverDry()
    {
        // The module writes over its own input, so the dry signal has to be filled in again before
        // each render. Otherwise the last output would pass for the dry input.
        std::fill(channel(0), channel(0) + 64, 0.5f);
        owner.render(0, 4);
    }
    TestModule* module;
};

TEST(CircuitFade, CrossFadesTowardTheDrySignalInDoublePrecision)
{
    FadeRig rig;
    rig.owner.setParameterValue(0, 0.0f, false);
    rig.renderOverDry();
    const double step = 1.0 / 8899.0;
    for (int t : {0, 1, 31, 63})
    {
        // At sample 31 the position is 31 / 8899, about 0.00348, and the mix is 1 - 0.5 * 0.00348,
        // about 0.99826. Sample 0 is still the pure module output.
        const double p = t * step;
        EXPECT_FLOAT_EQ(rig.channel(0)[t], static_cast<float>((1.0 - p) * 1.0 + p * 0.5)) << t;
    }
    // The position is carried over in the record, so the next block resumes at 64 / 8899, about
    // 0.0072, and the fade stays unbroken across blocks.
    EXPECT_FLOAT_EQ(rig.run(0).fadePosition, static_cast<float>(64.0 / 8899.0));
    EXPECT_EQ(rig.run(0).fading, 1);
    EXPECT_EQ(rig.module->processCalls, 1);
}

TEST(CircuitFade, EndOfAFadeOutTakesTheDrySignal)
{
    FadeRig rig;
    rig.owner.setParameterValue(0, 0.0f, false);
    AM_RunRecord& record = rig.run(0);
    // Starts ten and a half steps before the end. Sample 10 is half a step short of 1 and sample
    // 11 is past it; the half step keeps float rounding from moving the crossing to another
    // sample.
    record.fadePosition = static_cast<float>(1.0 - 10.5 / 8899.0);
    rig.renderOverDry();
    EXPECT_LT(rig.channel(0)[0], 0.51f);
    EXPECT_GT(rig.channel(0)[0], 0.5f);
    for (int t = 11; t < 64; ++t)
        EXPECT_EQ(rig.channel(0)[t], 0.5f) << t;
    EXPECT_EQ(record.fadePosition, 1.0f);
    EXPECT_EQ(record.fading, 0);

    // Fully bypassed and not fading, the module is not run at all.
    rig.renderOverDry();
    EXPECT_EQ(rig.module->processCalls, 1);
    EXPECT_EQ(rig.channel(0)[5], 0.5f);
}

TEST(CircuitFade, FadeInKeepsTheModuleOutputOnceAtZero)
{
    FadeRig rig;
    AM_RunRecord& record = rig.run(0);
    record.fading = 1;
    record.fadeTowardBypass = 0;
    // Five and a half steps above 0, so sample 5 is still mixed and sample 6 is the first to hold
    // the module's output exactly.
    record.fadePosition = static_cast<float>(5.5 / 8899.0);
    rig.owner.context.runningBlockCounter = 10;
    // Equal to the block counter, which marks the fade as requested in this very block. An older
    // start could make the circuit jump to the end instead of fading.
    record.fadeStart = 10;
    rig.renderOverDry();
    for (int t = 6; t < 64; ++t)
        EXPECT_EQ(rig.channel(0)[t], 1.0f) << t;
    EXPECT_EQ(record.fading, 0);
    EXPECT_EQ(record.fadePosition, 0.0f);
}

TEST(CircuitFade, FadeRequestedInAnEarlierBlockJumpsToItsEnd)
{
    {
        // Switched on while the circuit was not running: the module is on
        // at once, its output kept, and it is reset on the way.
        FadeRig rig;
        rig.owner.setParameterValue(0, 0.0f, false);
        AM_RunRecord& record = rig.run(0);
        record.fading = 0;
        record.fadePosition = 1.0f;
        rig.owner.context.runningBlockCounter = 100;
        rig.owner.setParameterValue(0, 1.0f, false);
        rig.owner.context.runningBlockCounter = 108;
        // Read after the switch was turned on, because that already reset the module once. The
        // check below counts the further reset made while rendering.
        const int resets = rig.module->resets;
        rig.renderOverDry();
        EXPECT_EQ(rig.module->resets, resets + 1);
        for (int t = 0; t < 64; ++t)
            EXPECT_EQ(rig.channel(0)[t], 1.0f) << t;
        EXPECT_EQ(record.fading, 0);
        EXPECT_EQ(record.fadePosition, 0.0f);
    }
    {
        // Switched off a block ago without moving: bypassed at once.
        FadeRig rig;
        rig.owner.context.runningBlockCounter = 100;
        rig.owner.setParameterValue(0, 0.0f, false);
        // The counter has moved on from 100 to 104 while the position is still at its start of 0,
        // so the render skips the fade: the output is dry from the first sample.
        rig.owner.context.runningBlockCounter = 104;
        rig.renderOverDry();
        for (int t = 0; t < 64; ++t)
            EXPECT_EQ(rig.channel(0)[t], 0.5f) << t;
        EXPECT_EQ(rig.run(0).fading, 0);
        EXPECT_EQ(rig.run(0).fadePosition, 1.0f);
    }
}

// A rig whose module has a float parameter that matrix slot 0 targets.
struct MatrixRig : Rig
{
    MatrixRig()
    {
        ModuleShape shape;
        shape.params = {floatParam("Cut", "Cutoff", 0, 100, 40)};
        module = add("Flt: Filter", shape);
        module->onProcess = [this](uint32_t, uint32_t, AM_RunRecord* record, AM_ProcessContext*)
        { seen = record->parameters[0]; };
        engage();
        owner.setParameterValue(0, 40.0f, false);
        // The context receives plain pointers into these vectors, so all of them are sized before
        // the pointers are taken and must not grow afterwards.
        slots.assign(2, AM_MatrixSlot{});
        // There is one count for each circuit, and this rig has one. A count of 1 means that only
        // the first list entry is used, and it names slot 0.
        applyCounts = {1};
        restoreCounts = {1};
        applyLists = {0, 0};
        restoreLists = {0, 0};
        AM_ProcessContext& context = owner.context;
        context.matrixSlotCount = 2;
        context.circuitCount = 1;
        context.matrixSlots = slots.data();
        context.applyCounts = applyCounts.data();
        context.applyLists = applyLists.data();
        context.restoreCounts = restoreCounts.data();
        context.restoreLists = restoreLists.data();
        // Each source has a row of its own. There are four values per chunk, so a render ends at
        // index (offset + length) * 4 - 1: 15 for render(0, 4) and 11 for render(1, 2).
        modValues.assign(static_cast<size_t>(4) * kModValuesPerChunk, 0.0f);
        context.modValues = modValues.data();
        context.modSourceCount = 4;
        AM_MatrixSlot& slot = slots[0];
        slot.source = 1;
        slot.target = 0;
        slot.depth = 50.0f;
        slot.depthScale = 1.0f;
        slot.minValue = 0.0f;
        slot.maxValue = 100.0f;
        // The slot writes straight into the module's parameter block, so the base value of 40 has
        // to be put back after the chunk.
        slot.targetValue = module->getParameterBlock();
    }
    void setSource(int source, int index, float value)
    {
        modValues[static_cast<size_t>(source) * kModValuesPerChunk + index] = value;
    }
    TestModule* module;
    float seen = 0.0f;
    std::vector<AM_MatrixSlot> slots;
    std::vector<uint32_t> applyCounts, restoreCounts, applyLists, restoreLists;
    std::vector<float> modValues;
};

TEST(CircuitMatrix, AppliesSlotsForTheChunkAndTakesThemBack)
{
    // With a second source, the depth is scaled by a * m + (1 - a), where a is viaDepth / 100 and
    // m is that source's value. The three cases give 65, 58.75 and 52.5.
    const struct
    {
        int32_t viaSource;
        float viaDepth;
        float expected;
    } cases[] = {
        {0, 80.0f, 40.0f + 50.0f * 0.5f},                        // via 0: unscaled
        {2, 50.0f, 40.0f + (0.5f * 0.5f + 0.5f) * 50.0f * 0.5f}, // a = 0.5, m(v) = 0.5
        {2, 100.0f, 40.0f + 0.5f * 50.0f * 0.5f},                // a = 1
    };
    for (const auto& c : cases)
    {
        MatrixRig rig;
        rig.setSource(1, 15, 0.5f);
        rig.setSource(1, 11, -1.0f); // not the end of a full chunk
        rig.setSource(2, 15, 0.5f);
        rig.slots[0].viaSource = c.viaSource;
        rig.slots[0].viaDepth = c.viaDepth;
        rig.owner.render(0, 4);
        EXPECT_FLOAT_EQ(rig.seen, c.expected) << c.viaSource << " " << c.viaDepth;
        // The module saw the modulated value during the render, but the block holds the base again
        // afterwards. Without that, modulation would add up from one render to the next.
        EXPECT_EQ(rig.module->getParameterBlock()[0], 40.0f);
        EXPECT_EQ(rig.slots[0].applied, 0);
    }
}

TEST(CircuitMatrix, ReadsTheValueAtTheEndOfTheChunkAndClamps)
{
    MatrixRig rig;
    rig.setSource(1, 11, -0.5f);
    rig.setSource(1, 15, 0.9f);
    rig.owner.render(1, 2);
    // Chunks 1 and 2 end at index 11, so the source is -0.5 and the result 40 - 25 = 15. Reading
    // index 15 instead would give 85.
    EXPECT_FLOAT_EQ(rig.seen, 40.0f - 25.0f);

    rig.setSource(1, 15, 1.0f);
    rig.slots[0].depth = 100.0f;
    rig.owner.render(0, 4);
    // 40 + 100 * 1.0 would be 140, and the slot's maximum holds it at 100.
    EXPECT_FLOAT_EQ(rig.seen, 100.0f);
}

TEST(CircuitMatrix, ATargetChangedDuringTheChunkIsNotRestored)
{
    MatrixRig rig;
    rig.setSource(1, 15, 0.5f);
    rig.module->onProcess = [&rig](uint32_t, uint32_t, AM_RunRecord*, AM_ProcessContext*)
    { rig.module->getParameterBlock()[0] = 12.0f; };
    rig.owner.render(0, 4);
    // The slot had raised the value to 65 before the module wrote 12. Putting 40 back would lose
    // that newer value, so it stays, while the slot is still marked as no longer applied.
    EXPECT_EQ(rig.module->getParameterBlock()[0], 12.0f);
    EXPECT_EQ(rig.slots[0].applied, 0);
}

TEST(CircuitModValues, CopiedAtTheEndOfTheChunkAndUnwrittenOnesReported)
{
    Rig rig;
    ModuleShape lfoShape;
    lfoShape.modOutputs = 2;
    TestModule* lfo = rig.add("Lfo: Lfo", lfoShape);
    rig.engage();
    ASSERT_EQ(lfo->getFirstModulationOutput(), 1);
    rig.owner.modValues[1 * kModValuesPerChunk + 15] = 0.75f;
    rig.owner.modValues[2 * kModValuesPerChunk + 15] = -5.0f;
    // A value that differs from the expected 0 shows that the circuit really writes the entry when
    // it rejects the source, rather than leaving it alone.
    rig.owner.modCurrent[2] = 9.0f;
    LogCapture log;
    rig.owner.render(0, 4);
    EXPECT_EQ(rig.owner.modCurrent[1], 0.75f);
    EXPECT_EQ(rig.owner.modCurrent[2], 0.0f);
    EXPECT_TRUE(log.contains("ALERT! ModSource value <-> buffer section mismatch Lfo: Lfo 2"));
}

TEST(CircuitModValues, AllSourcesModuleCopiesEverySource)
{
    Rig rig;
    ModuleShape shape;
    shape.kindBits = AM_Kind::kCopiesAllModSources;
    rig.add("All: All", shape);
    ModuleShape lfoShape;
    lfoShape.modOutputs = 2;
    rig.add("Lfo: Lfo", lfoShape);
    rig.engage();
    // Index 7 is the end of a render of two chunks. Source 0 is filled as well, although the Lfo's
    // outputs in the test above start at 1, because this module kind copies every source.
    for (int s = 0; s < 3; ++s)
        rig.owner.modValues[static_cast<size_t>(s) * kModValuesPerChunk + 7] = 0.1f * (s + 1);
    rig.owner.render(0, 2);
    for (int s = 0; s < 3; ++s)
        EXPECT_FLOAT_EQ(rig.owner.modCurrent[static_cast<size_t>(s)], 0.1f * (s + 1));
}

TEST(CircuitParameterCopy, UsedModulesRunOnACopyOfTheirParameters)
{
    Rig rig;
    ModuleShape shape;
    shape.paramBytes = 64;
    TestModule* used = rig.add("U: Used", shape);
    TestModule* idle = rig.add("I: Idle", shape);
    rig.engage();
    used->changeUseCount(true);
    used->getParameterBlock()[3] = 7.0f;
    float seenValue = 0.0f;
    used->onProcess = [&](uint32_t, uint32_t, AM_RunRecord* record, AM_ProcessContext*)
    { seenValue = record->parameters[3]; };
    rig.owner.render(0, 4);
    EXPECT_NE(used->lastParameters, used->getParameterBlock());
    EXPECT_EQ(seenValue, 7.0f);
    // The record points to the copy only while the module runs. Afterwards it leads back to the
    // module's own block, where changes from outside arrive.
    EXPECT_EQ(rig.run(0).parameters, used->getParameterBlock());
    EXPECT_EQ(idle->lastParameters, idle->getParameterBlock());
}

TEST(CircuitParameterCopy, OverLargeBlocksRunOnTheirOwnBlockAndAreReportedOnce)
{
    Rig rig;
    ModuleShape shape;
    // More than the circuit's copy buffer holds. The module is still processed, directly on its
    // own block.
    shape.paramBytes = 8200;
    TestModule* big = rig.add("Big: Big", shape);
    rig.engage();
    big->changeUseCount(true);
    LogCapture log;
    rig.owner.render(0, 4);
    rig.owner.render(0, 4);
    EXPECT_EQ(big->processCalls, 2);
    EXPECT_EQ(big->lastParameters, big->getParameterBlock());
    const std::string text = log.text();
    const std::string line =
        "ALERT! AM_CircuitObject::runModule param size of Big: Big larger than sizeof tmpParams: "
        "8200";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    // Searching again from just behind the first hit shows that the second render stayed silent.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos);
}

TEST(CircuitRunList, ListsRunsThatAreOnOrFadingIncludingSubCircuits)
{
    Rig rig;
    rig.add("A: A", switched());
    TestModule* b = rig.add("B: B", switched());
    auto* sub = new AM_CircuitObject(&rig.owner, "Sub: Sub", 2, 0);
    auto* inner = new TestModule(&rig.owner, "In: Inner");
    sub->add(inner);
    ASSERT_TRUE(rig.circuit->add(sub));
    rig.engage();
    inner->changeUseCount(true);
    rig.owner.setParameterValue(0, 1.0f, false);
    rig.owner.setParameterValue(1, 1.0f, false);
    rig.owner.setParameterValue(0, 0.0f, false); // fading out: still listed
    // Cleared directly in the record, because going through the parameter would start a fade and
    // keep B on the list.
    rig.run(1).stateFlags &= ~1u;                // B off and not fading
    (void)b;
    AM_RunRecord record = rig.owner.rootRecord();
    rig.circuit->collectRunList(&record, 0);
    const AM_CircuitParams* header = rig.header();
    EXPECT_EQ(header->activeList[0], 0);
    EXPECT_EQ(header->activeList[1], 2);
    // 0xFF ends the list, so readers stop there and not at a count.
    EXPECT_EQ(header->activeList[2], 0xFF);
    // The flags go with positions in the active list, not with record numbers. Entry 1 therefore
    // describes the sub-circuit, which is record 2, and not module B.
    EXPECT_EQ(header->usedFlags[0], 0);
    EXPECT_EQ(header->usedFlags[1], 0); // a circuit is never flagged
    const AM_CircuitParams* inside = sub->getCircuitParams();
    EXPECT_EQ(inside->activeList[0], 0);
    EXPECT_EQ(inside->usedFlags[0], 1);
    EXPECT_EQ(inside->activeList[1], 0xFF);
}

TEST(CircuitExpand, ExpandingModulesGetOneRecordPerChannelGroup)
{
    Rig rig(4);
    // Has to come before the modules are added, since adding fixes how many instances a module
    // gets. Four channels and a stereo module make two.
    rig.circuit->setExpandChannels(1);
    ModuleShape stereo;
    stereo.channels = 2;
    stereo.stateBytes = 16;
    stereo.kindBits = AM_Kind::kModulator | AM_Kind::kHasSwitch;
    TestModule* expanding = rig.add("Eq: Eq", stereo);
    rig.add("Mtr: Meter");
    EXPECT_EQ(expanding->getInstances(), 2);
    EXPECT_EQ(rig.circuit->getRunCount(), 3);
    rig.engage();
    EXPECT_EQ(expanding->getStateStride(), 8);
    EXPECT_EQ(rig.run(0).state, expanding->getState());
    EXPECT_EQ(rig.run(1).state, expanding->getState() + 4);
    EXPECT_EQ(rig.run(0).inputChannel, 0);
    // The second instance works on the next channel pair, 2 and 3, for both input and output.
    EXPECT_EQ(rig.run(1).inputChannel, 2);
    EXPECT_EQ(rig.run(1).outputChannel, 2);
    EXPECT_EQ(rig.run(2).inputChannel, 0);
    // The module asks for a switch, but a module that expands into several records does not get
    // one.
    EXPECT_EQ(rig.header()->switchCount, 0u);
}

TEST(CircuitExpand, TooFewChildrenForTheRunCountIsReported)
{
    Rig rig(4);
    rig.circuit->setExpandChannels(1);
    ModuleShape stereo;
    stereo.channels = 2;
    stereo.kindBits = AM_Kind::kModulator;
    rig.add("Eq: Eq", stereo);
    // Adding has already counted two records, and turning expansion off now makes engaging set up
    // only one. The run order is shortened to that one, so rendering still works.
    rig.circuit->setExpandChannels(0);
    LogCapture log;
    rig.engage();
    EXPECT_TRUE(log.contains("ERROR: 1 CircuitModules set up, 2 expected\n")) << log.text();
    EXPECT_EQ(rig.header()->orderLength, 1u);
    rig.owner.render(0, 4);
}

// A module whose process function depends on a setting.
class SwitchingModule : public TestModule
{
public:
    using TestModule::TestModule;
    // Returns null while offline. The circuit stores the result in the record, so a later change
    // of the setting goes unnoticed until the circuit asks again.
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override
    {
        return offline ? nullptr : TestModule::getProcessFunction(context);
    }
    bool offline = true;
};

TEST(CircuitMessages, SampleTableProcessChangesAndPartner)
{
    Rig rig;
    auto* module = new SwitchingModule(&rig.owner, "Sw: Switching");
    rig.circuit->add(module);
    rig.engage();
    EXPECT_EQ(rig.run(0).process, nullptr);
    module->offline = false;
    // The message names a module by the address of its parameter block. Any other address matches
    // nothing and leaves the record alone.
    rig.circuit->receiveMessage(nullptr, AM_Msg::kProcessChanged, 0, &module->shape);
    EXPECT_EQ(rig.run(0).process, nullptr); // another block
    rig.circuit->receiveMessage(nullptr, AM_Msg::kProcessChanged, 0, module->getParameterBlock());
    EXPECT_NE(rig.run(0).process, nullptr);
    module->offline = true;
    // A null address names no particular module, and the record is refreshed without a match.
    rig.circuit->receiveMessage(nullptr, AM_Msg::kProcessChanged, 0, nullptr);
    EXPECT_EQ(rig.run(0).process, nullptr);
    module->offline = false;
    rig.circuit->prepare();
    EXPECT_NE(rig.run(0).process, nullptr);

    // The caller passes an empty reference, which the circuit fills with the size and a pointer to
    // the table.
    AM_SampleTableRef table{0, nullptr};
    rig.circuit->receiveMessage(nullptr, AM_Msg::kSampleTable, 0, &table);
    ASSERT_EQ(table.size, 33254);
    EXPECT_EQ(table.data[0], 127);
    EXPECT_EQ(*std::min_element(table.data, table.data + table.size), 33);
    EXPECT_EQ(*std::max_element(table.data, table.data + table.size), 220);

    AM_CircuitObject plain(&rig.owner, "P: Plain", 2, 0);
    AM_CircuitObject withRouting(&rig.owner, "R: Routed", 2, 0);
    withRouting.addRoutingParameter(2, "x", 0);
    rig.circuit->receiveMessage(&withRouting, AM_Msg::kPartnerCircuit, 0, nullptr);
    // The sender of the message is the proposed partner. One with routing parameters is refused,
    // and the partner stays null.
    EXPECT_EQ(rig.circuit->getPartnerCircuit(), nullptr);
    rig.circuit->receiveMessage(&plain, AM_Msg::kPartnerCircuit, 0, nullptr);
    EXPECT_EQ(rig.circuit->getPartnerCircuit(), &plain);
}

TEST(CircuitActivity, ModulesRunWhileTheirSwitchIsOn)
{
    Rig rig;
    TestModule* osc = rig.add("Osc: Osc", switched());
    TestModule* other = rig.add("Oth: Other");
    osc->setLatencySamples(64);
    other->setLatencySamples(16);
    rig.circuit->setLatencySamples(1);
    rig.engage();
    rig.owner.setParameterValue(0, 1.0f, false);
    EXPECT_TRUE(osc->isRunning());
    EXPECT_TRUE(rig.circuit->isRunning());
    // The circuit's own latency is added to that of its running modules: 1 + 64 + 16 = 81.
    EXPECT_EQ(rig.circuit->getLatency(), 81);
    rig.owner.setParameterValue(0, 0.0f, false);
    // The module stops counting as running as soon as its switch goes off, even though a fade-out
    // begins at that moment. The latency falls at once to 1 + 16 = 17.
    EXPECT_FALSE(osc->isRunning());
    EXPECT_TRUE(other->isRunning());
    EXPECT_EQ(rig.circuit->getLatency(), 17);
    // An index that no module has gives false.
    EXPECT_FALSE(rig.circuit->shouldRun(99));
}

} // namespace
