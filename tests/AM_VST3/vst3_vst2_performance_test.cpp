// One performance from a musician's controller played through the VST2 face
// (MIDI events) and through the VST3 face (notes as events; controllers,
// pressure and bend as the controller parameters the plug-in maps them to;
// the program change as the program parameter), both in this process: the
// two sound the same, sample for sample.
#include "Vst3TestFixture.h"

#include "AM_VST/ControllerPerformance.h"
#include "AudioModulesFrame/ProductDataFolder.h"
#include "support/FactoryBank.h"
#include "support/SampleCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using namespace vst3test;

using vst_test::kBlocks;
using vst_test::kFrames;
using vst_test::kRateHz;
using vst_test::Played;

// What a face handed the engine.
struct Recorded
{
    std::vector<RecordedEvent> events;
    std::vector<RecordedController> controllers;
};

// The point a VST3 host adds to the queue of the parameter a MIDI
// controller message is mapped to.
void addMappedPoint(Instance& instance, const Played& p)
{
    const int32 channel = p.status & 0x0F;
    int16 controller = 0;
    double value = 0.0;
    switch (p.status & 0xF0)
    {
        case 0xB0:
            controller = p.first;
            value = p.second / 127.0;
            break;
        case 0xD0:
            controller = kAfterTouch;
            value = p.first / 127.0;
            break;
        default:
            controller = kPitchBend;
            value = (p.second * 128 + p.first) / 16384.0;
            break;
    }
    ParamID id = 0;
    IMidiMapping* mapping = vst3host::query<IMidiMapping>(instance.component, IID::IMidiMapping);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, static_cast<int16>(channel), controller, id),
              kResultOk);
    mapping->release();
    int32 index = 0;
    int32 point = 0;
    vst3host::IParamValueQueue* queue = instance.inChanges.addParameterData(id, index);
    ASSERT_NE(queue, nullptr);
    queue->addPoint(p.offset, value, point);
}

// The interleaved stereo output of the VST3 face.
// After the last block, playedThrough sees the engine.
std::vector<float> playThroughVst3(const std::filesystem::path& preset,
                                   const std::vector<Played>& played, Recorded* record = nullptr,
                                   const std::function<void(AM_AudioMan&)>& playedThrough = {})
{
    Instance instance("vst3-testhost", true, record != nullptr);
    instance.setup(kRateHz, kFrames, kOffline);
    if (!preset.empty() && !instance.object->getAudioMan()->loadPreset(preset))
    {
        ADD_FAILURE() << "the VST3 instance did not load the preset";
        return {};
    }
    Buffers buffers;
    std::vector<float> out;
    for (int block = 0; block < kBlocks; ++block)
    {
        instance.inChanges.clear();
        instance.events.events.clear();
        for (const Played& p : played)
        {
            if (p.block != block)
                continue;
            const int16 channel = p.status & 0x0F;
            switch (p.status & 0xF0)
            {
                case 0x90:
                    instance.events.noteOn(channel, p.first, p.second / 127.0f, p.offset);
                    break;
                case 0x80:
                    instance.events.noteOff(channel, p.first, p.offset);
                    break;
                case 0xA0:
                {
                    vst3host::Event e{};
                    e.type = vst3host::Event::kPolyPressureEvent;
                    e.sampleOffset = p.offset;
                    e.polyPressure.channel = channel;
                    e.polyPressure.pitch = p.first;
                    e.polyPressure.pressure = p.second / 127.0f;
                    e.polyPressure.noteId = -1;
                    instance.events.events.push_back(e);
                    break;
                }
                case 0xC0:
                    instance.inChanges.set(AM_VST3_Processor::kProgramID, p.first / 127.0,
                                           p.offset);
                    break;
                default:
                    addMappedPoint(instance, p);
                    break;
            }
        }
        EXPECT_EQ(instance.process(kFrames, &buffers.bus), kResultOk);
        for (int32 i = 0; i < kFrames; ++i)
        {
            out.push_back(buffers.left[static_cast<size_t>(i)]);
            out.push_back(buffers.right[static_cast<size_t>(i)]);
        }
    }
    if (playedThrough)
        playedThrough(*instance.object->getAudioMan());
    if (record && instance.recorder())
    {
        record->events = instance.recorder()->events;
        record->controllers = instance.recorder()->controllers;
    }
    return out;
}

class Vst3Vst2Performance : public qxr_test::ProductDataFolder
{
};

// From every preset of the factory bank, the program change selecting
// another of the bank.
TEST_F(Vst3Vst2Performance, AControllersPerformanceSoundsTheSameThroughBothFaces)
{
    qxr_test::installFactoryBank(dataFolder);
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"), vst_test::kLearnedAssignment);
    const std::vector<Played> played = vst_test::performance();
    for (const std::filesystem::path& file : qxr_test::factoryPresetFiles())
    {
        SCOPED_TRACE(file.stem().string());
        const std::vector<float> vst2 = vst_test::playThroughVst2(file, played);
        const std::vector<float> vst3 = playThroughVst3(file, played);
        ASSERT_EQ(vst2.size(), vst3.size());
        EXPECT_GT(qxr_test::peakOf(vst2), 1e-4f) << "the performance sounds";
        const size_t frame = qxr_test::firstPartingSample(vst2, vst3);
        EXPECT_EQ(frame, vst2.size())
            << "the faces part at frame " << frame / 2 << " (block " << frame / 2 / kFrames << ")";
    }
}

// Every kind of message on the channels' edges, each controller's value a
// new one: the engine is handed the same events and controllers, at the
// same offsets, through either face.
TEST_F(Vst3Vst2Performance, EveryKindOfMessageReachesTheEngineAlikeThroughBothFaces)
{
    std::vector<Played> played;
    int block = 0;
    for (const uint8_t channel : {0, 9, 15})
    {
        const auto at = [&](uint8_t kind) { return static_cast<uint8_t>(kind | channel); };
        played.insert(played.end(), {
                                        {block, 0, at(0x90), 60, 127},
                                        {block, 3, at(0x90), 67, 1},
                                        {block, 10, at(0xA0), 60, 127},
                                        {block, 11, at(0xA0), 67, 1},
                                        {block, 20, at(0xD0), 127, 0},
                                        {block, 30, at(0xE0), 0x00, 0x00},
                                        {block, 31, at(0xB0), 1, 127},
                                        {block, 32, at(0xB0), 33, 5},
                                        {block, 40, at(0xB0), 64, 127},
                                        {block, 41, at(0xB0), 7, 100},
                                        {block + 1, 0, at(0xE0), 0x00, 0x60},
                                        {block + 1, 1, at(0xD0), 0, 0},
                                        {block + 1, 5, at(0xB0), 64, 0},
                                        {block + 1, 9, at(0x80), 60, 0},
                                        {block + 1, 12, at(0xB0), 123, 0},
                                        {block + 2, 2, at(0xB0), 121, 0},
                                        {block + 2, 200, at(0xB0), 1, 0},
                                    });
        block += 3;
    }
    Recorded vst2;
    Recorded vst3;
    // What the engine sent itself while it was set up is not the face's.
    const auto forget = [](AM_AudioMan& engine)
    {
        auto& recorder = dynamic_cast<RecordingAudioMan&>(engine);
        recorder.events.clear();
        recorder.controllers.clear();
    };
    vst_test::playThroughVst2({}, played, &makeRecordingAudioMan, forget,
                              [&](AM_AudioMan& engine)
                              {
                                  auto& recorder = dynamic_cast<RecordingAudioMan&>(engine);
                                  vst2.events = recorder.events;
                                  vst2.controllers = recorder.controllers;
                              });
    playThroughVst3({}, played, &vst3);
    // The faces hand a block's controllers and its notes in their own order;
    // the engine plays them in the order of their offsets, and none of this
    // performance share one.
    for (Recorded* engine : {&vst2, &vst3})
    {
        std::sort(engine->events.begin(), engine->events.end(),
                  [](const RecordedEvent& a, const RecordedEvent& b)
                  {
                      return std::tie(a.offset, a.type, a.channel, a.key, a.value) <
                             std::tie(b.offset, b.type, b.channel, b.key, b.value);
                  });
        std::sort(engine->controllers.begin(), engine->controllers.end(),
                  [](const RecordedController& a, const RecordedController& b)
                  {
                      return std::tie(a.offset, a.channel, a.controller, a.value) <
                             std::tie(b.offset, b.channel, b.controller, b.value);
                  });
    }
    EXPECT_GE(vst2.events.size(), played.size() / 2) << "the notes, pressure and bends arrive";
    ASSERT_EQ(vst2.events.size(), vst3.events.size());
    for (size_t i = 0; i < vst2.events.size(); ++i)
    {
        const RecordedEvent& a = vst2.events[i];
        const RecordedEvent& b = vst3.events[i];
        SCOPED_TRACE("event " + std::to_string(i) + " of type " + std::to_string(a.type));
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.channel, b.channel);
        EXPECT_FLOAT_EQ(a.key, b.key);
        EXPECT_FLOAT_EQ(a.value, b.value);
        EXPECT_EQ(a.offset, b.offset);
    }
    EXPECT_GE(vst2.controllers.size(), 21u) << "the controllers of three channels arrive";
    ASSERT_EQ(vst2.controllers.size(), vst3.controllers.size());
    for (size_t i = 0; i < vst2.controllers.size(); ++i)
    {
        const RecordedController& a = vst2.controllers[i];
        const RecordedController& b = vst3.controllers[i];
        SCOPED_TRACE("controller " + std::to_string(i) + ": " + std::to_string(a.controller));
        EXPECT_EQ(a.channel, b.channel);
        EXPECT_EQ(a.controller, b.controller);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.offset, b.offset);
    }
}

// An endless encoder learned to a parameter sends one value for each step
// it turns: turned on, it sends that value again and again, and each one
// is a step through every face.
TEST_F(Vst3Vst2Performance, ALearnedEncoderStepsItsParameterAtEachMessageThroughBothFaces)
{
    qxr_test::writeFile(support("com.vexo.QuintarXR.midiassign.txt"),
                        "1:20=ENV1:Dec, normal, 0, Encoder64, No\n");
    constexpr int kSteps = 6;
    std::vector<Played> played;
    for (int block = 0; block < kSteps; ++block)
        played.push_back({block, 10, 0xB0, 20, 65});
    const auto decayOf = [](float& decay)
    {
        return [&decay](AM_AudioMan& engine)
        { decay = engine.getParameterValue(engine.findParameterID("ENV1", "Dec"), false); };
    };
    float before = 0.0f;
    vst_test::playThroughVst2({}, {}, nullptr, {}, decayOf(before));
    float vst2 = 0.0f;
    float vst3 = 0.0f;
    vst_test::playThroughVst2({}, played, nullptr, {}, decayOf(vst2));
    playThroughVst3({}, played, nullptr, decayOf(vst3));
    EXPECT_GT(vst2, before) << "the encoder turned the decay up";
    EXPECT_EQ(vst3, vst2);
}

} // namespace
