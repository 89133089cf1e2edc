// The audio manager's input delay lines: the latency-compensated bypass
// output, its continuity with the rendered blocks, shared output buffers and
// a manager without lines; and the end of a bypass met by a preset load.
#include "BlockRig.h"

#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

namespace
{

using qxr_test::BlockRig;
using qxr_test::LineStateCodec;
using qxr_test::ProbeModule;

void fillRamp(std::vector<float>& buffer, uint32_t n, float first)
{
    for (uint32_t i = 0; i < n; ++i)
        buffer[i] = first + static_cast<float>(i);
}

TEST(InputDelays, WithoutLinesTheBypassLeavesTheOutputsAlone)
{
    BlockRig rig(false);
    EXPECT_EQ(rig.manager->getInputDelay(0), nullptr);
    rig.context->numSamples = 8;
    rig.outL.assign(rig.outL.size(), 7.0f);
    rig.manager->writeInputDelays();
    rig.manager->readInputDelays();
    EXPECT_EQ(rig.outL[0], 7.0f);
    EXPECT_EQ(rig.outL[7], 7.0f);
}

TEST(InputDelays, TheBypassOutputIsTheInputDelayedByTheLatency)
{
    BlockRig rig(false);
    rig.manager->createInputDelays(4096);
    const AM_SampleDelay* first = rig.manager->getInputDelay(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rig.manager->getInputDelay(15)->getCapacity(), 4096);
    EXPECT_EQ(rig.manager->getInputDelay(16), nullptr);
    rig.manager->createInputDelays(16);
    EXPECT_EQ(rig.manager->getInputDelay(0), first) << "existing lines are kept";

    rig.manager->descriptor.latency = 3;
    // A rendered block's input goes into the lines...
    fillRamp(rig.inL, 4, 1.0f);
    fillRamp(rig.inR, 4, 101.0f);
    rig.context->numSamples = 4;
    rig.manager->writeInputDelays();
    // ... so the bypassed block after it continues that input.
    fillRamp(rig.inL, 4, 5.0f);
    fillRamp(rig.inR, 4, 105.0f);
    rig.manager->readInputDelays();
    EXPECT_EQ(rig.manager->getInputDelay(1)->getLength(), 3);
    EXPECT_EQ(std::vector<float>(rig.outL.begin(), rig.outL.begin() + 4),
              (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(std::vector<float>(rig.outR.begin(), rig.outR.begin() + 4),
              (std::vector<float>{102, 103, 104, 105}));
}

TEST(InputDelays, ALatencyOf16Delays16SamplesAndTheMetersShowTheBypass)
{
    BlockRig rig(false);
    rig.manager->createInputDelays(4096);
    rig.manager->descriptor.latency = 16;
    // Only the first channelsPerBus (2) channels are bypassed.
    std::vector<float> third(64, 9.0f);
    rig.context->hostOutputs[2] = third.data();
    rig.inL.assign(rig.inL.size(), 0.0f);
    rig.inL[0] = 1.0f;
    rig.context->numSamples = 64;
    rig.manager->readInputDelays();
    for (uint32_t j = 0; j < 64; ++j)
        ASSERT_EQ(rig.outL[j], j == 16 ? 1.0f : 0.0f) << j;
    EXPECT_EQ(third[0], 9.0f);
    for (int32_t which = 0; which < 2; ++which)
        for (int32_t c = 0; c < 16; ++c)
        {
            EXPECT_EQ(rig.manager->getLevels(which)[c], c < 2 ? 0.0f : -1.0f) << which << c;
            EXPECT_EQ(rig.manager->getPeaks(which)[c], 0.0f) << which << c;
        }
}

TEST(InputDelays, AMissingInputIsSilenceInTheLineAndOnTheOutput)
{
    BlockRig rig(false);
    rig.manager->createInputDelays(16);
    rig.manager->descriptor.latency = 2;
    fillRamp(rig.inR, 4, 1.0f);
    rig.context->numSamples = 4;
    rig.manager->writeInputDelays();
    rig.context->hostInputs[1] = nullptr;
    rig.outR.assign(rig.outR.size(), 7.0f);
    rig.manager->readInputDelays();
    EXPECT_EQ(std::vector<float>(rig.outR.begin(), rig.outR.begin() + 4),
              (std::vector<float>{3, 4, 0, 0}));
}

TEST(InputDelays, AnOutputBufferSharedByTwoChannelsIsWrittenOnce)
{
    BlockRig rig(false);
    rig.manager->createInputDelays();
    rig.manager->descriptor.latency = 0;
    rig.context->hostOutputs[1] = rig.outL.data();
    fillRamp(rig.inL, 4, 1.0f);
    fillRamp(rig.inR, 4, 50.0f);
    rig.context->numSamples = 4;
    rig.manager->readInputDelays();
    EXPECT_EQ(std::vector<float>(rig.outL.begin(), rig.outL.begin() + 4),
              (std::vector<float>{1, 2, 3, 4}));
}

// A preset loaded on the host's other thread while the host's bypass ends:
// the block that ends the bypass cannot run the patch, and the notes held
// before the bypass, whose note-offs went with the bypassed blocks, were
// not ended at all and sounded on for good after the load. They now end at
// the start of the first block that runs the patch, ahead of its events,
// so a note played as the bypass ended still sounds, and the bend let back
// while bypassed acts there too.
TEST(BypassEnd, ALoadMeetingTheEndOfABypassStillEndsTheNotesHeldBeforeIt)
{
    LineStateCodec codec;
    BlockRig rig(true, &codec, true);
    rig.manager->createInputDelays(64);
    const auto block = [&rig](bool bypass)
    {
        rig.probe()->blockStart = rig.probe()->rendered;
        rig.context->numSamples = 64;
        rig.manager->renderOrBypass(bypass);
    };
    AM_VoiceCircuit* voices = rig.manager->voice;
    rig.manager->pushEvent(AM_MidiEvent(AM_MidiEventType::kNote, 0, 60.0f, 100.0f, 0));
    block(false);
    ASSERT_EQ(voices->keysDown(0, 60), 1);
    block(true);
    rig.manager->pushEvent(AM_MidiEvent(AM_MidiEventType::kNote, 0, 60.0f, 0.0f, 5));
    rig.manager->pushEvent(AM_MidiEvent(AM_MidiEventType::kPitchBend, 0, 0.0f, 0.0f, 9));
    block(true);

    std::promise<void> inside;
    std::promise<void> release;
    codec.onLoad = [&]()
    {
        inside.set_value();
        release.get_future().wait();
    };
    std::thread loader([&]() { rig.manager->setStateInfo("0=0.5\n", 6, 0); });
    inside.get_future().wait();
    const size_t calls = rig.probe()->calls;
    rig.manager->pushEvent(AM_MidiEvent(AM_MidiEventType::kNote, 0, 64.0f, 100.0f, 0));
    block(false);
    EXPECT_EQ(rig.probe()->calls, calls) << "the block that ends the bypass meets the load";
    release.set_value();
    loader.join();

    rig.probe()->events.clear();
    block(false);
    const std::vector<ProbeModule::Event>& events = rig.probe()->events;
    const auto cut = [](const ProbeModule::Event& e)
    { return e.type == AM_MidiEventType::kAllNotesOff && e.key == AM_MidiEventType::kAllSoundCut; };
    const auto played =
        std::find_if(events.begin(), events.end(),
                     [](const ProbeModule::Event& e) { return e.type == AM_MidiEventType::kNote; });
    ASSERT_NE(played, events.end()) << "the note played as the bypass ended";
    EXPECT_EQ(played->key, 64.0f);
    EXPECT_EQ(std::count_if(events.begin(), played, cut), AM_MidiEventType::kChannels)
        << "every channel's notes end before the block's own events";
    EXPECT_EQ(std::count_if(events.begin(), played,
                            [](const ProbeModule::Event& e)
                            { return e.type == AM_MidiEventType::kPitchBend; }),
              1)
        << "the bend let back while bypassed";
    EXPECT_EQ(std::count_if(played, events.end(), cut), 0);
    EXPECT_EQ(voices->keysDown(0, 60), 0) << "the note held before the bypass ended";
    EXPECT_EQ(voices->keysDown(0, 64), 1) << "the note played after it sounds";
}

// A preset chosen while the host bypasses the instrument: the bypass ends in
// the preset's silent blocks, which must fade out of the bypass's own sound
// and not bring back the last sample the patch played before the bypass.
TEST(BypassEnd, APresetLoadedWhileBypassedBringsNoSoundFromBeforeTheBypass)
{
    BlockRig rig;
    rig.probe()->onProcess = [](uint32_t first, uint32_t blocks, AM_ProcessContext* context)
    {
        for (uint32_t j = first * 16; j < (first + blocks) * 16; ++j)
            context->workBuffer[j] = context->workBuffer[64 + j] = 0.5f;
    };
    rig.manager->createInputDelays(64);
    rig.manager->descriptor.latency = 16;
    const auto block = [&rig](bool bypass)
    {
        rig.probe()->blockStart = rig.probe()->rendered;
        rig.context->numSamples = 64;
        rig.manager->renderOrBypass(bypass);
    };
    for (int32_t k = 0; k < 3; ++k)
        block(false);
    ASSERT_EQ(rig.outL[63], 0.5f);
    // The bypass passes the silent input on; its step from 0.5 dies away.
    for (int32_t k = 0; k < 16; ++k)
        block(true);
    ASSERT_LT(std::fabs(rig.outL[63]), 1e-4f);
    rig.manager->setStateInfo("", 0, 0);
    float loudest = 0.0f;
    for (int32_t k = 0; k < 3; ++k)
    {
        block(false);
        for (uint32_t j = 0; j < 64; ++j)
            loudest = std::max({loudest, std::fabs(rig.outL[j]), std::fabs(rig.outR[j])});
    }
    EXPECT_LT(loudest, 1e-4f) << "the preset's silent blocks after the bypass";
}

} // namespace
