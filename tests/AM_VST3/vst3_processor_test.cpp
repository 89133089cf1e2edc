// The processor's life cycle, interfaces, buses and processing set-up.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/engine/AM_AudioManager.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "support/LogCapture.h"

using namespace vst3test;

// All the interfaces sit on one object with one reference count, so the count read through the
// component also shows what a query for another interface took.
TEST(Vst3Processor, AnswersItsInterfacesWithOneReferenceEachAndNoConnectionPoint)
{
    Instance instance;
    struct Row
    {
        InterfaceID iid;
        bool answered;
    };
    const Row rows[] = {
        {IID::IEditController, true},
        {IID::IMidiMapping, true},
        {IID::IUnitInfo, true},
        {IID::IAudioProcessor, true},
        {IID::IProcessContextRequirements, true},
        {IID::IComponent, true},
        {IID::IPluginBase, true},
        {IID::FUnknown, true},
        {IID::IConnectionPoint, false},
        {IID::IPlugView, false},
    };
    for (const Row& row : rows)
    {
        // addRef answers the new count, so taking 1 off gives the count before the call, and the
        // release puts it back. A count of 1 reads as 2 - 1 = 1.
        const uint32 before = instance.component->addRef() - 1;
        instance.component->release();
        // A pointer that is not null to begin with, so that the null check for a refused interface
        // shows that queryInterface itself cleared it.
        void* out = reinterpret_cast<void*>(1);
        const tresult result = instance.component->queryInterface(row.iid.tuid(), &out);
        EXPECT_EQ(result == kResultOk, row.answered);
        if (!row.answered)
        {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        const uint32 after = instance.component->addRef() - 1;
        instance.component->release();
        // Exactly one more reference than before the query: none would let the object die under
        // its caller, two would leak it.
        EXPECT_EQ(after, before + 1);
        // The reference belongs to the caller. Without this release the count would climb by one
        // with each answered row and the instance would outlive the test.
        static_cast<FUnknown*>(out)->release();
    }
    auto* requirements = vst3host::query<IProcessContextRequirements>(
        instance.component, IID::IProcessContextRequirements);
    // The fields the engine reads from the host's transport.
    EXPECT_EQ(requirements->getProcessContextRequirements(),
              (1u << 2) | (1u << 3) | (1u << 6) | (1u << 7) | (1u << 10));
    requirements->release();
    EXPECT_TRUE(instance.object->isTypeOf("AudioEffect"));
    EXPECT_TRUE(instance.object->isTypeOf("FObject"));
    // With false as its second argument isTypeOf compares the class itself and leaves its bases
    // out, so the name accepted one line earlier is refused here.
    EXPECT_FALSE(instance.object->isTypeOf("FObject", false));
    EXPECT_STREQ(instance.object->isA(), "AM_VST3_Processor");
}

TEST(Vst3Processor, SecondInitializeIsRefusedAndTerminateIsSafeTwice)
{
    Instance instance;
    AM_AudioMan* engine = instance.object->getAudioMan();
    ASSERT_NE(engine, nullptr);
    // The fixture has initialized the object already, through its component side. Asking through
    // the controller shows that both sides share that one initialization.
    EXPECT_EQ(instance.controller->initialize(plug(&instance.host)), kResultFalse);
    // The same pointer as before: the refused call must not build a second engine, as pointers
    // handed out earlier would dangle.
    EXPECT_EQ(instance.object->getAudioMan(), engine);
    EXPECT_STREQ(engine->getPluginAPI(), "VST3");
    EXPECT_TRUE(instance.object->hasRunLoop());
    // One timer on the host's loop. A refused initialize that had registered again would make it
    // two.
    EXPECT_EQ(instance.host.loop.timerCount(), 1u);

    // A host may end the controller and the component separately. Here both calls reach the same
    // object: the first takes the engine, the timer and the buses away, the second finds nothing
    // left and still answers ok.
    EXPECT_EQ(instance.controller->terminate(), kResultOk);
    EXPECT_EQ(instance.component->terminate(), kResultOk);
    EXPECT_EQ(instance.object->getAudioMan(), nullptr);
    EXPECT_EQ(instance.host.loop.timerCount(), 0u);
    EXPECT_EQ(instance.component->getBusCount(kAudio, kOutput), 0);
    // A host may initialize again after terminate.
    EXPECT_EQ(instance.component->initialize(plug(&instance.host)), kResultOk);
    EXPECT_NE(instance.object->getAudioMan(), nullptr);
    // One bus and not two: terminate emptied the bus list, so a new initialize does not append to
    // the old one.
    EXPECT_EQ(instance.component->getBusCount(kAudio, kOutput), 1);
}

TEST(Vst3Processor, InitializeWithoutContextRunsOnceAsUnknownHost)
{
    // The object is made by hand through the factory, since the test needs to pass initialize a
    // null context itself.
    IPluginFactory* factory = GetPluginFactory();
    void* out = nullptr;
    // The factory takes both ids as the raw 16 bytes of a TUID behind the FIDString type, not as
    // text. The pointer that comes back carries a reference for the caller.
    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(AM_VST3_ClassID.toTUID()),
                                      reinterpret_cast<FIDString>(IID::IComponent.bytes), &out),
              kResultOk);
    // The void pointer came from a query for IComponent, so it must be cast to that type first.
    // The second cast can then adjust the address to the whole object.
    auto* component = static_cast<IComponent*>(out);
    auto* object = static_cast<AM_VST3_Processor*>(component);
    EXPECT_EQ(component->initialize(nullptr), kResultOk);
    AM_AudioMan* engine = object->getAudioMan();
    // Refused as with a context: what counts is that an engine exists, not whether the first call
    // brought a host.
    EXPECT_EQ(component->initialize(nullptr), kResultFalse);
    EXPECT_EQ(object->getAudioMan(), engine);
    EXPECT_FALSE(object->isHostCubase());
    EXPECT_FALSE(object->hasRunLoop());
    // terminate comes before the last release of the component, the order in which a host takes a
    // plug-in down.
    component->terminate();
    component->release();
    factory->release();
}

TEST(Vst3Processor, CreatingTheEngineLogsAndReplacesTheDefaultPresetName)
{
    // The capture must stand before the instance is built, as the lines it looks for are logged
    // while the engine is created.
    qxr_test::LogCapture log;
    Instance instance("vst3-testhost", true, false);
    EXPECT_TRUE(log.contains("INIT AudioProcessor"));
    EXPECT_TRUE(log.contains("/ INIT AudioProcessor"));
    char name[64] = {};
    instance.object->getAudioMan()->getCurrentPresetName(name, sizeof name);
    EXPECT_STREQ(name, "initialize");
}

TEST(Vst3Processor, BusesAreStereoAudioAndSixteenChannelMidi)
{
    Instance instance;
    IComponent* c = instance.component;
    ASSERT_EQ(c->getBusCount(kAudio, kInput), 1);
    ASSERT_EQ(c->getBusCount(kAudio, kOutput), 1);
    ASSERT_EQ(c->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
    struct Row
    {
        MediaType type;
        BusDirection dir;
        const char* name;
        int32 channels;
    };
    const Row rows[] = {{kAudio, kInput, "Audio Input", 2},
                        {kAudio, kOutput, "Audio Output", 2},
                        {kEvent, kInput, "Midi In", 16}};
    for (const Row& row : rows)
    {
        BusInfo info;
        // Filled with a pattern, so that a field getBusInfo leaves unwritten fails the comparisons
        // instead of passing by a lucky zero.
        std::memset(&info, 0xAB, sizeof info);
        ASSERT_EQ(c->getBusInfo(row.type, row.dir, 0, info), kResultOk);
        EXPECT_EQ(narrow(info.name), row.name);
        EXPECT_EQ(info.channelCount, row.channels);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
        // The last of the name's 128 characters. It held the fill pattern, so a zero here shows
        // that the name is written to its end and not just up to its text.
        EXPECT_EQ(info.name[127], 0);
        EXPECT_EQ(c->activateBus(row.type, row.dir, 0, 1), kResultOk);
    }
    BusInfo info{};
    // Index 1 is one past the single bus and -1 lies before it. For event outputs even index 0 is
    // out of range, as there are none.
    EXPECT_EQ(c->getBusInfo(kAudio, kInput, 1, info), kInvalidArgument);
    EXPECT_EQ(c->getBusInfo(kAudio, kOutput, -1, info), kInvalidArgument);
    EXPECT_EQ(c->activateBus(kEvent, kOutput, 0, 1), kInvalidArgument);
    // Starts at 0, which is no stereo layout, so the value compared must have come from the call.
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(instance.processor->getBusArrangement(kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, SpeakerArr::kStereo);
    EXPECT_EQ(instance.processor->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
    TUID cid = {};
    // No separate controller class to name: the component itself answers IEditController, and a
    // host that gets kResultFalse queries it for that.
    EXPECT_EQ(c->getControllerClassId(cid), kResultFalse);
    EXPECT_EQ(c->setIoMode(0), kNotImplemented);
    EXPECT_EQ(c->setActive(1), kResultOk);
}

TEST(Vst3Processor, BusArrangementsFollowTheProductsBusCounts)
{
    Instance instance;
    // The product: no audio input buses, one output bus.
    struct Row
    {
        int32 ins;
        int32 outs;
        tresult result;
    };
    // The counts of the proposal decide, not those of getBusCount: one input is refused although
    // the component lists an audio input bus.
    const Row rows[] = {{0, 1, kResultOk},    {0, 2, kResultOk},    {1, 1, kResultFalse},
                        {0, 0, kResultFalse}, {0, 3, kResultFalse}, {2, 1, kResultFalse}};
    // As long as the largest counts in the rows, 2 inputs and 3 outputs. A row with more needs
    // longer arrays, or the processor may read past them.
    SpeakerArrangement ins[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    SpeakerArrangement outs[3] = {SpeakerArr::kStereo, SpeakerArr::kStereo, SpeakerArr::kStereo};
    qxr_test::LogCapture log;
    for (const Row& row : rows)
        EXPECT_EQ(instance.processor->setBusArrangements(ins, row.ins, outs, row.outs), row.result)
            << row.ins << " " << row.outs;
    EXPECT_TRUE(log.contains("AM_VST3_Processor::setBusArrangements 0 1 vs 0 1"));
    // Counts of 0 with null arrays are never read.
    EXPECT_EQ(instance.processor->setBusArrangements(nullptr, 0, nullptr, 0), kResultFalse);
}

// The host goes on with the output bus as getBusArrangement reports it
// after each proposal: a refused mono proposal leaves it stereo and both of
// its channels are written; an accepted one makes it mono, and stereo again
// when that is accepted. A layout of other than one or two channels is
// refused, as the bus could not report it and the host's further channels
// would keep whatever its buffers held.
TEST(Vst3Processor, TheOutputBusFollowsOnlyTheProposalsItAccepts)
{
    Instance instance;
    // process needs the sample rate and block size that setup hands over, so this comes before the
    // first row.
    instance.setup();
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement surround = 0x3F; // 5.1
    SpeakerArrangement none = SpeakerArr::kEmpty;
    struct Row
    {
        int32 ins;
        SpeakerArrangement* out;
        tresult result;
        SpeakerArrangement bus;
    };
    // The rows build on each other, as the bus keeps its layout from one to the next: the third
    // expects mono because the second was accepted. Moving a row changes what the following ones
    // must expect.
    const Row rows[] = {{1, &mono, kResultFalse, SpeakerArr::kStereo},
                        {0, &mono, kResultOk, SpeakerArr::kMono},
                        {1, &stereo, kResultFalse, SpeakerArr::kMono},
                        {0, &stereo, kResultOk, SpeakerArr::kStereo},
                        {0, &surround, kResultFalse, SpeakerArr::kStereo},
                        {0, &mono, kResultOk, SpeakerArr::kMono},
                        {0, &none, kResultFalse, SpeakerArr::kMono}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(instance.processor->setBusArrangements(row.ins > 0 ? &stereo : nullptr, row.ins,
                                                         row.out, 1),
                  row.result);
        SpeakerArrangement arrangement = 0;
        EXPECT_EQ(instance.processor->getBusArrangement(kOutput, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, row.bus) << row.ins << " " << *row.out;
        BusInfo info{};
        EXPECT_EQ(instance.component->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
        instance.events.noteOn(0, 60, 1.0f);
        // As many channels as the bus reports at this point, which is what a host would allocate
        // after the proposal.
        Buffers buffers(info.channelCount);
        ASSERT_EQ(instance.process(512, &buffers.bus), kResultOk);
        // Left in the list, this row's note would be sent again with the next row's block.
        instance.events.events.clear();
        EXPECT_NE(buffers.left[100], Buffers::kUntouched);
        // With one channel the right buffer must keep its fill value, with two it must be written.
        // Frame 100 lies well within the block of 512.
        EXPECT_EQ(buffers.right[100] != Buffers::kUntouched, info.channelCount == 2)
            << row.ins << " " << *row.out;
    }
}

TEST(Vst3Processor, SetupAcceptsOnly32BitSamplesAndSetsTheRenderMode)
{
    Instance instance;
    AM_AudioMan* engine = instance.object->getAudioMan();
    EXPECT_EQ(instance.processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(instance.processor->canProcessSampleSize(kSample64), kResultFalse);
    ProcessSetup wide{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(instance.processor->setupProcessing(wide), kResultFalse);
    struct Row
    {
        int32 mode;
        int32 renderMode;
    };
    // Realtime comes last, so the render mode has to go back from 1 to 0 and cannot pass by having
    // stayed at its first value.
    for (const Row& row : {Row{kOffline, 1}, Row{kPrefetch, 1}, Row{kRealtime, 0}})
    {
        ProcessSetup setup{row.mode, kSample32, 256, 96000.0};
        EXPECT_EQ(instance.processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(engine->getRenderMode(), row.renderMode);
    }
    // Fetched once and read again after later set-ups, so the refused rates further down are
    // checked against the same context.
    AM_ProcessContext* context = engine->getProcessContext();
    EXPECT_EQ(context->sampleRateDouble, 96000.0);
    EXPECT_FLOAT_EQ(context->sampleRateInverse, 1.0f / 96000.0f);
    // Zero, a negative rate, rates far below any audio rate, and 3.0e9, which is more than a
    // signed 32-bit integer holds.
    for (const double rate : {0.0, 1.0, 100.0, 3.0e9, -48000.0})
    {
        ProcessSetup broken{kRealtime, kSample32, 256, rate};
        EXPECT_EQ(instance.processor->setupProcessing(broken), kInvalidArgument) << rate;
        // A refused set-up must leave the last good rate in place, as the engine goes on rendering
        // with it.
        EXPECT_EQ(context->sampleRateDouble, 96000.0) << rate;
    }
    EXPECT_EQ(instance.processor->setProcessing(1), kNotImplemented);
    EXPECT_EQ(instance.processor->getTailSamples(), 0u);
}

TEST(Vst3Processor, InstancesSurviveManyCreateAndDestroyCycles)
{
    for (int i = 0; i < 12; ++i)
    {
        // The two flags repeat after six rounds, so the twelve cover their four combinations:
        // round 0 sets both, 1 neither, 2 the first alone and 3 the second alone.
        Instance instance("vst3-testhost", i % 2 == 0, i % 3 == 0);
        instance.setup();
        // No note-off follows, so the instance is destroyed at the end of the round while its
        // voice may still sound.
        instance.events.noteOn(0, static_cast<int16_t>(60 + i), 0.8f);
        EXPECT_EQ(instance.process(64), kResultOk);
    }
}
