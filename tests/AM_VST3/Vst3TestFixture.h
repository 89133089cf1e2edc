// The adapter's test fixture: one processor created through the library's
// factory and connected as a Linux host connects it, with an audio manager
// that records what the adapter hands it, and helpers for blocks and
// streams.
#pragma once

#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_VST3/AM_VST3_Factory.h"
#include "AM_VST3/AM_VST3_Processor.h"
#include "AudioModulesFrame/foundation/AM_AudioThread.h"
#include "modules/QuintarXR_AudioMan.h"
#include "support/OwnTick.h"
#include "tools/vst3-testhost/Vst3HostObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vst3test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The host objects implement the host's own declarations of the interface;
// the plug-in takes them through its own, as from a real host
// (vst3_host_abi_test.cpp compares the two declarations).
inline FUnknown* plug(vst3host::HostApplication* host)
{
    return reinterpret_cast<FUnknown*>(static_cast<vst3host::FUnknown*>(host));
}
inline IBStream* plug(vst3host::MemoryStream* stream)
{
    return reinterpret_cast<IBStream*>(static_cast<vst3host::IBStream*>(stream));
}
inline IComponentHandler* plug(vst3host::ComponentHandler* handler)
{
    return reinterpret_cast<IComponentHandler*>(static_cast<vst3host::IComponentHandler*>(handler));
}
inline IParameterChanges* plug(vst3host::ParameterChanges* changes)
{
    return reinterpret_cast<IParameterChanges*>(static_cast<vst3host::IParameterChanges*>(changes));
}
inline IEventList* plug(vst3host::EventList* events)
{
    return reinterpret_cast<IEventList*>(static_cast<vst3host::IEventList*>(events));
}
inline IPlugFrame* plug(vst3host::PlugFrame* frame)
{
    return reinterpret_cast<IPlugFrame*>(static_cast<vst3host::IPlugFrame*>(frame));
}
// Rounds of the host's run loop: the descriptors that became readable,
// then the timers.
inline void runLoop(vst3host::PlugFrame& frame, int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        frame.loop.pollHandlers(5);
        frame.loop.fire();
    }
}

struct RecordedEvent
{
    int32_t type;
    int32_t channel;
    float key;
    float value;
    int32_t offset;
};

struct RecordedController
{
    int32_t channel;
    int32_t controller;
    int32_t value;
    int32_t offset;
};

// The product's audio manager, recording the events, controllers and
// programs it receives before handling them as usual.
class RecordingAudioMan : public QuintarXR_AudioMan
{
public:
    explicit RecordingAudioMan(uint32_t code) : QuintarXR_AudioMan(code)
    {
        events.reserve(4096);
        controllers.reserve(4096);
        programs.reserve(256);
    }
    // Only what the adapter hands over is recorded, not the events that the
    // engine passes on inside a render or a controller's handling.
    void render() override
    {
        inside = true;
        QuintarXR_AudioMan::render();
        inside = false;
    }
    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                          int32_t timestamp) override
    {
        if (!inside && events.size() < events.capacity())
            events.push_back(RecordedEvent{type, id, field1, field2, timestamp});
        const bool was = inside;
        inside = true;
        QuintarXR_AudioMan::receiveMidiEvent(type, id, field1, field2, timestamp);
        inside = was;
    }
    void handleMidiController(uint8_t channel, uint8_t controller, uint8_t value,
                              int32_t frameOffset) override
    {
        if (controllers.size() < controllers.capacity())
            controllers.push_back(RecordedController{channel, controller, value, frameOffset});
        const bool was = inside;
        inside = true;
        QuintarXR_AudioMan::handleMidiController(channel, controller, value, frameOffset);
        inside = was;
    }
    bool setMidiProgram(int32_t program, char* nameOut) override
    {
        if (programs.size() < programs.capacity())
            programs.push_back(program);
        return QuintarXR_AudioMan::setMidiProgram(program, nameOut);
    }

    std::vector<RecordedEvent> events;
    std::vector<RecordedController> controllers;
    std::vector<int32_t> programs;
    bool inside = false;
};

inline AM_AudioMan* makeRecordingAudioMan(uint32_t code)
{
    return new RecordingAudioMan(code);
}

// Stereo output buffers of up to 4096 samples (and one behind them), filled with a marker value so
// that untouched buffers show.
struct Buffers
{
    static constexpr float kUntouched = 12345.0f;
    explicit Buffers(int32 channels = 2) : left(4097, kUntouched), right(4097, kUntouched)
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        bus.numChannels = channels;
        bus.channelBuffers32 = pointers;
    }
    std::vector<float> left;
    std::vector<float> right;
    float* pointers[2];
    AudioBusBuffers bus{};
};

class Instance
{
public:
    // engineFactory, when given, makes the engine in place of the recording
    // one (or, without recording, the product's).
    explicit Instance(std::string hostName = "vst3-testhost", bool runLoop = true,
                      bool recording = true,
                      AM_VST3_Processor::AudioManFactory engineFactory = nullptr)
        : host(std::move(hostName), runLoop)
    {
        // The engine's own tick runs only when a test asks for it.
        AM_VST_UiTick::setOwnThreadEnabled(false);
        AM_VST3_Processor::setAudioManFactory(engineFactory ? engineFactory
                                              : recording   ? &makeRecordingAudioMan
                                                            : nullptr);
        factory = GetPluginFactory();
        void* out = nullptr;
        const tresult created =
            factory->createInstance(reinterpret_cast<FIDString>(AM_VST3_ClassID.toTUID()),
                                    reinterpret_cast<FIDString>(IID::IComponent.bytes), &out);
        EXPECT_EQ(created, kResultOk);
        component = static_cast<IComponent*>(out);
        object = static_cast<AM_VST3_Processor*>(component);
        EXPECT_EQ(component->initialize(plug(&host)), kResultOk);
        controller = vst3host::query<IEditController>(component, IID::IEditController);
        processor = vst3host::query<IAudioProcessor>(component, IID::IAudioProcessor);
        EXPECT_EQ(controller->setComponentHandler(plug(&handler)), kResultOk);
        AM_VST3_Processor::setAudioManFactory(nullptr);
    }
    ~Instance()
    {
        controller->setComponentHandler(nullptr);
        controller->release();
        processor->release();
        component->terminate();
        component->release();
        factory->release();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // The host re-reads every parameter when told that the values changed,
    // as JUCE-based hosts do.
    void rereadOnRestart()
    {
        handler.rereadFrom = reinterpret_cast<vst3host::IEditController*>(controller);
    }
    RecordingAudioMan* recorder() const
    {
        return dynamic_cast<RecordingAudioMan*>(object->getAudioMan());
    }
    void setup(double rate = 48000.0, int32 block = 4096, int32 mode = kRealtime)
    {
        ProcessSetup setup{mode, kSample32, block, rate};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        // What the engine sent itself while it was set up is not the
        // adapter's.
        if (RecordingAudioMan* engine = recorder())
        {
            engine->events.clear();
            engine->controllers.clear();
        }
    }
    // A block with a bank select and a change to program 5, processed on a
    // thread of its own as a host's audio thread would.
    void processProgramChangeOnAudioThread()
    {
        inChanges.clear();
        inChanges.set(200000 + 0 * 16 + 4, 0.1);
        inChanges.set(400001, 5.0 / 127.0);
        std::thread audio([this]() { EXPECT_EQ(process(64), kResultOk); });
        audio.join();
        inChanges.clear();
    }
    // One block on a thread marked as rendering.
    tresult process(int32 samples, AudioBusBuffers* outputs = nullptr, int32 numOutputs = 1,
                    ProcessContext* context = nullptr, AudioBusBuffers* inputs = nullptr)
    {
        data.numSamples = samples;
        data.symbolicSampleSize = kSample32;
        data.outputs = outputs ? outputs : &buffers.bus;
        data.numOutputs = numOutputs;
        data.inputs = inputs;
        data.numInputs = inputs ? 1 : 0;
        data.inputParameterChanges = plug(&inChanges);
        data.outputParameterChanges = plug(&outChanges);
        data.inputEvents = plug(&events);
        data.processContext = context;
        AM_STD::AudioThreadScope audio;
        return processor->process(data);
    }

    vst3host::HostApplication host;
    vst3host::ComponentHandler handler;
    vst3host::ParameterChanges inChanges;
    vst3host::ParameterChanges outChanges;
    vst3host::EventList events;
    Buffers buffers;
    ProcessData data{};
    IPluginFactory* factory = nullptr;
    IComponent* component = nullptr;
    IEditController* controller = nullptr;
    IAudioProcessor* processor = nullptr;
    AM_VST3_Processor* object = nullptr;
};

using qxr_test::ownTick;

// The component's state stream as a host saves it.
inline std::vector<char> savedState(Instance& instance)
{
    vst3host::MemoryStream stream;
    EXPECT_EQ(instance.component->getState(plug(&stream)), kResultOk);
    return stream.bytes;
}

inline std::string narrow(const char16* text)
{
    std::string out;
    for (size_t i = 0; i < 128 && text[i]; ++i)
        out += static_cast<char>(text[i]);
    return out;
}

inline std::u16string wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace vst3test
