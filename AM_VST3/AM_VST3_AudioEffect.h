// The component base of the VST3 adapter: a reference-counted object with
// class-name queries, the host context of the plug-in base, the bus lists of
// the component and the stored process setup of the audio processor. The
// processor of the instance derives from AudioEffect and answers the
// interface queries and the reference counting itself.
//
// Thread: the host's main thread, except where said.
#pragma once

#include "AM_VST3/abi/AM_VST3_Interfaces.h"

#include <atomic>
#include <string>
#include <vector>

namespace Steinberg
{

// The reference count and class identity of the adapter's objects. A new
// object holds one reference.
class FObject
{
public:
    FObject() = default;
    virtual ~FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    // Thread: any.
    uint32 addRefCount() { return refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Thread: any. Deletes the object when the count reaches 0.
    uint32 releaseCount();
    uint32 getRefCount() const { return refCount.load(std::memory_order_relaxed); }
    // No effect.
    virtual void update() {}
    // The class name of the most derived class.
    virtual const char* isA() const { return "FObject"; }
    // Whether name is this object's class name or, with askBaseClass, the
    // name of one of its base classes.
    virtual bool isTypeOf(const char* name, bool askBaseClass = true) const;

protected:
    // The base class names after the most derived one, nearest first.
    virtual const char* const* baseClassNames() const;

private:
    std::atomic<uint32> refCount{1};
};

namespace Vst
{

// One bus of a component: audio buses carry an arrangement, event buses a
// channel count.
struct Bus
{
    std::string name;
    MediaType mediaType = kAudio;
    int32 busType = kMain;
    uint32 flags = 0;
    SpeakerArrangement arrangement = SpeakerArr::kEmpty;
    int32 eventChannels = 0;
    bool active = false;

    int32 channelCount() const;
};

// The component's part of the plug-in object: host context and buses.
class Component : public FObject, public IComponent
{
public:
    // kResultFalse when a context is already stored; stores it with one
    // reference otherwise.
    tresult initialize(FUnknown* context) override;
    // Drops the context and every bus. Safe to call again.
    tresult terminate() override;
    // There is no separate controller class: kResultFalse.
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(int32 mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    // kInvalidArgument for a bus that does not exist.
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    // kInvalidArgument for a bus that does not exist.
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;

    FUnknown* getHostContext() const { return hostContext; }
    const char* isA() const override { return "Component"; }
    // Null for a bus that does not exist.
    const Bus* findBus(MediaType type, BusDirection dir, int32 index) const;

protected:
    ~Component() override;
    void addAudioInput(const char* name, SpeakerArrangement arrangement, int32 busType,
                       uint32 flags);
    void addAudioOutput(const char* name, SpeakerArrangement arrangement, int32 busType,
                        uint32 flags);
    void addEventInput(const char* name, int32 channels);
    void removeAllBusses();
    std::vector<Bus>* busList(MediaType type, BusDirection dir);
    const std::vector<Bus>* busList(MediaType type, BusDirection dir) const;

private:
    FUnknown* hostContext = nullptr;
    std::vector<Bus> audioInputs;
    std::vector<Bus> audioOutputs;
    std::vector<Bus> eventInputs;
    std::vector<Bus> eventOutputs;
};

// The audio processor's part: the process setup, starting at real time,
// 32-bit samples, 1024 samples per block and 44100 Hz.
class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements
{
public:
    AudioEffect();

    // The arrangement of an audio bus; kInvalidArgument for one that does
    // not exist.
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    uint32 getLatencySamples() override { return 0; }
    uint32 getTailSamples() override { return 0; }
    // None here; a processor that reads the transport says which fields.
    uint32 getProcessContextRequirements() override { return 0; }

    const ProcessSetup& getProcessSetup() const { return processSetup; }
    const char* isA() const override { return "AudioEffect"; }

protected:
    ~AudioEffect() override = default;
    void storeProcessSetup(const ProcessSetup& setup) { processSetup = setup; }

private:
    ProcessSetup processSetup{};
};

} // namespace Vst
} // namespace Steinberg
