// Blocks whose buffers the engine cannot write (no output bus, one without
// channels or without a first channel, 64-bit buffers after set-up refused
// them): what the host hears in them and after them.
#include "Vst3TestFixture.h"

#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vst3test;

// Blocks that hand the engine no buffer it could write (no output bus, one
// without channels or without a first channel, 64-bit buffers) rendered
// nothing, so their notes piled up: when the host handed buffers again they
// all sounded at once (32 short notes as one loud chord for two seconds).
// The notes of such blocks start and end in them; what comes after is
// silence.
TEST(Vst3Process, NotesOfBlocksWithoutAWritableOutputDoNotSoundLater)
{
    enum class Output
    {
        kNoBusArray,
        kNoBuses,
        kNoChannels,
        kNoFirstChannel,
        kSixtyFourBit
    };
    for (const Output kind : {Output::kNoBusArray, Output::kNoBuses, Output::kNoChannels,
                              Output::kNoFirstChannel, Output::kSixtyFourBit})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        Instance instance;
        instance.setup(48000.0, 512);
        Buffers buffers;
        float* firstMissing[] = {nullptr, buffers.right.data()};
        std::vector<double> wide(1024);
        double* wideChannels[] = {wide.data(), wide.data() + 512};
        AudioBusBuffers bus = buffers.bus;
        bus.numChannels = kind == Output::kNoChannels ? 0 : 2;
        if (kind == Output::kNoFirstChannel)
            bus.channelBuffers32 = firstMissing;
        if (kind == Output::kSixtyFourBit)
            bus.channelBuffers64 = wideChannels;
        ProcessData data{};
        data.numSamples = 512;
        data.symbolicSampleSize = kind == Output::kSixtyFourBit ? kSample64 : kSample32;
        data.outputs = kind == Output::kNoBusArray ? nullptr : &bus;
        data.numOutputs = kind == Output::kNoBuses ? 0 : 1;
        data.inputEvents = plug(&instance.events);
        // Short notes, then time enough for every release to end.
        qxr_test::RenderAllocationCounter allocations;
        for (int32 block = 0; block < 640; ++block)
        {
            instance.events.events.clear();
            if (block < 32)
            {
                instance.events.noteOn(0, static_cast<int16>(40 + block % 24), 1.0f, 10);
                instance.events.noteOff(0, static_cast<int16>(40 + block % 24), 300);
            }
            AM_STD::AudioThreadScope audio;
            ASSERT_EQ(instance.processor->process(data), kResultOk);
        }
        EXPECT_EQ(allocations.count(), 0u);
        instance.events.events.clear();
        float peak = 0.0f;
        for (int32 block = 0; block < 8; ++block)
        {
            ASSERT_EQ(instance.process(512), kResultOk);
            for (size_t i = 0; i < 512; ++i)
                peak = std::max(peak, std::fabs(instance.buffers.left[i]));
        }
        EXPECT_LT(peak, 1e-5f);
    }
}

// A host that sends 64-bit buffers though set-up refused them heard what
// its buffers held (another track's audio, or garbage): nothing was written
// into them. They now carry silence, flagged silent; a later 32-bit block
// plays the notes as usual.
TEST(Vst3Process, SixtyFourBitBuffersAfterTheRefusalCarrySilence)
{
    Instance instance;
    instance.setup();
    instance.events.noteOn(0, 60, 1.0f);
    std::vector<double> left(513, 7.0);
    std::vector<double> right(513, 7.0);
    double* channels[] = {left.data(), right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers64 = channels;
    ProcessData data{};
    data.numSamples = 512;
    data.symbolicSampleSize = kSample64;
    data.outputs = &bus;
    data.numOutputs = 1;
    data.inputEvents = plug(&instance.events);
    {
        AM_STD::AudioThreadScope audio;
        ASSERT_EQ(instance.processor->process(data), kResultOk);
    }
    EXPECT_TRUE(std::all_of(left.begin(), left.begin() + 512, [](double v) { return v == 0.0; }));
    EXPECT_TRUE(std::all_of(right.begin(), right.begin() + 512, [](double v) { return v == 0.0; }));
    EXPECT_EQ(left[512], 7.0);
    EXPECT_EQ(bus.silenceFlags, 3u);
    Buffers buffers;
    double peak = 0.0;
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_EQ(instance.process(512, &buffers.bus), kResultOk);
        for (size_t s = 0; s < 512; ++s)
            peak = std::max(peak, std::fabs(static_cast<double>(buffers.left[s])));
    }
    EXPECT_GT(peak, 0.01);
}

// A host that handed a stereo bus whose first channel was missing (a right
// channel alone) heard in that right channel whatever its buffer held, block
// after block, while the notes played on unheard. The channels it hands now
// carry silence, flagged silent, on every bus; a later block with both
// channels plays the notes as usual.
TEST(Vst3Process, ABusWithoutItsFirstChannelCarriesSilenceInTheOthers)
{
    Instance instance;
    instance.setup();
    instance.events.noteOn(0, 60, 1.0f);
    std::vector<float> right(513, 7.0f);
    float* channels[] = {nullptr, right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.silenceFlags = 0;
    bus.channelBuffers32 = channels;
    for (int32 block = 0; block < 2; ++block)
    {
        std::fill(right.begin(), right.begin() + 512, 7.0f);
        ASSERT_EQ(instance.process(512, &bus), kResultOk);
        EXPECT_TRUE(
            std::all_of(right.begin(), right.begin() + 512, [](float v) { return v == 0.0f; }))
            << block;
        EXPECT_EQ(right[512], 7.0f) << "nothing is written behind the block";
        EXPECT_EQ(bus.silenceFlags, 2u);
    }
    // A parameter flush touches no buffer.
    right[0] = 7.0f;
    ASSERT_EQ(instance.process(0, &bus), kResultOk);
    EXPECT_EQ(right[0], 7.0f);
    Buffers buffers;
    float peak = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_EQ(instance.process(512, &buffers.bus), kResultOk);
        for (size_t s = 0; s < 512; ++s)
            peak = std::max(peak, std::fabs(buffers.right[s]));
    }
    EXPECT_GT(peak, 0.01f);
}
