// The host side of our own AAX layer for tests, built on the host's own
// declarations of the layer: a collection, effect and component descriptors
// and property maps that record everything they are told, a controller, MIDI
// nodes and a transport with settable answers, and one driven instance
// (context record, buffers, private data). The test host program and the
// adapter's tests share it.
#pragma once

#include "tools/aax-testhost/AaxHostInterfaces.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aax_host
{

// Stands in for the host on both sides of a plug-in's life: it takes down what the plug-in
// declares, then runs one instance of it. The collection hands out effects, an effect hands out
// components, and both effects and components hand out property maps. Each object owns what it
// handed out, so the raw pointers stay good as long as their giver lives. Finished parts move
// upwards by different means: property maps and component records are copied when they are
// registered, while an effect is kept by pointer. The controller, automation, view container,
// transport and MIDI nodes answer from public fields that a test sets, and DrivenInstance ties
// nodes, transport and buffers into one context for the process procedure.
class RecordingPropertyMap : public AAX_IPropertyMap
{
public:
    AAX_Result AddProperty(uint32_t property, AAX_CPropertyValue value) override
    {
        // A property added twice keeps the later value; the map does not show that there were two
        // calls.
        values[property] = value;
        return AAX_SUCCESS;
    }
    bool GetProperty(uint32_t property, AAX_CPropertyValue* value) const override
    {
        auto found = values.find(property);
        if (found == values.end())
            return false;
        // A null value pointer is allowed and turns the call into a plain test of whether the
        // property is set.
        if (value)
            *value = found->second;
        return true;
    }
    // The value, or fallback when it is not set.
    AAX_CPropertyValue get(uint32_t property, AAX_CPropertyValue fallback = -1) const
    {
        // GetProperty leaves value alone when the property is missing, so the fallback survives.
        // With the default fallback, a stored -1 and a missing property look the same; pass
        // another fallback or look in values to tell them apart.
        AAX_CPropertyValue value = fallback;
        GetProperty(property, &value);
        return value;
    }
    std::map<uint32_t, AAX_CPropertyValue> values;
};

// One AddMIDINode call as it was made; a null name is stored as an empty string.
struct MidiNodeRecord
{
    AAX_CFieldIndex field;
    int32_t type;
    std::string name;
    uint32_t mask;
};

// One registered process procedure. Of the init and background procedures it keeps just whether
// they were given, not their addresses.
struct ProcRecord
{
    AAX_CProcessProc proc;
    RecordingPropertyMap properties; // a copy at registration
    bool hasInitProc;
    bool hasBackgroundProc;
};

// What one component declared.
struct ComponentRecord
{
    std::vector<AAX_CFieldIndex> audioIns, audioOuts, bufferLengths, sideChains;
    // Stays -1 until AddMeters is called, which tells "no meters declared" from a declaration with
    // field 0.
    AAX_CFieldIndex meterField = -1;
    std::vector<AAX_CTypeID> meters;
    struct Port
    {
        AAX_CFieldIndex field;
        uint32_t size;
        int32_t type;
    };
    std::vector<Port> dataInPorts;
    std::vector<MidiNodeRecord> midiNodes;
    struct PrivateData
    {
        AAX_CFieldIndex field;
        int32_t size;
        uint32_t options;
    };
    std::vector<PrivateData> privateData;
    std::vector<ProcRecord> procs;
};

// Collects one component's declarations in record, in call order. The record counts for the effect
// once the component is passed to RecordingEffect::AddComponent, which copies it.
class RecordingComponent : public AAX_IComponentDescriptor
{
public:
    AAX_Result Clear() override
    {
        // Empties the declarations alone: property maps already handed out stay alive, and
        // failPropertyMaps keeps its setting.
        record = ComponentRecord();
        return AAX_SUCCESS;
    }
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override { return add(record.audioIns, field); }
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override { return add(record.audioOuts, field); }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override
    {
        return add(record.bufferLengths, field);
    }
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override
    {
        return add(record.sideChains, field);
    }
    AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* ids, uint32_t count) override
    {
        record.meterField = field;
        // A second call replaces the field and the identifiers of the first, unlike the other
        // declarations here, which append. ids must point to at least count entries.
        record.meters.assign(ids, ids + count);
        return AAX_SUCCESS;
    }
    AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t size, int32_t type) override
    {
        record.dataInPorts.push_back({field, size, type});
        return AAX_SUCCESS;
    }
    AAX_Result AddMIDINode(AAX_CFieldIndex field, int32_t type, const char* name,
                           uint32_t mask) override
    {
        record.midiNodes.push_back({field, type, name ? name : "", mask});
        return AAX_SUCCESS;
    }
    AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t size, uint32_t options) override
    {
        record.privateData.push_back({field, size, options});
        return AAX_SUCCESS;
    }
    AAX_IPropertyMap* NewPropertyMap() override
    {
        // Lets a test play a host that cannot give a map, so that the plug-in's handling of null
        // is exercised.
        if (failPropertyMaps)
            return nullptr;
        // The vector holds pointers rather than maps, so growing it moves no map and the addresses
        // given out earlier stay valid.
        maps.push_back(std::make_unique<RecordingPropertyMap>());
        return maps.back().get();
    }
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                     AAX_CInstanceInitProc init,
                                     AAX_CBackgroundProc background) override
    {
        // Properties start out empty and are filled below when the argument is one of our own
        // maps; a null or foreign map leaves them empty and the procedure is still recorded.
        ProcRecord entry{proc, {}, init != nullptr, background != nullptr};
        if (auto* map = dynamic_cast<RecordingPropertyMap*>(properties))
            entry.properties = *map;
        record.procs.push_back(entry);
        return AAX_SUCCESS;
    }

    ComponentRecord record;
    bool failPropertyMaps = false;

private:
    // Shared by the declarations that consist of a field index alone. Duplicates are kept, so a
    // test can see a field declared twice.
    static AAX_Result add(std::vector<AAX_CFieldIndex>& list, AAX_CFieldIndex field)
    {
        list.push_back(field);
        return AAX_SUCCESS;
    }
    std::vector<std::unique_ptr<RecordingPropertyMap>> maps;
};

// One meter description of an effect, with its properties copied at the time of the call; later
// additions to the plug-in's map do not reach it.
struct MeterRecord
{
    AAX_CTypeID id;
    std::string name;
    RecordingPropertyMap properties;
};

// Collects one effect's names, categories, components, procedures and meters, and gives tests the
// plug-in's creation procedures back in callable form.
class RecordingEffect : public AAX_IEffectDescriptor
{
public:
    AAX_IComponentDescriptor* NewComponentDescriptor() override
    {
        if (failComponents)
            return nullptr;
        componentDescriptors.push_back(std::make_unique<RecordingComponent>());
        // The flag is handed down at creation, so changing it on the effect later does not alter
        // components already handed out.
        componentDescriptors.back()->failPropertyMaps = failPropertyMaps;
        return componentDescriptors.back().get();
    }
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override
    {
        // The cast gives null for a null pointer as well as for a descriptor of another class, and
        // both are refused with the same error.
        auto* recording = dynamic_cast<RecordingComponent*>(component);
        if (!recording)
            return AAX_ERROR_NULL_OBJECT;
        // This is a snapshot: what the plug-in declares on the component after this call is not
        // seen in components. A component that was created but not added does not appear there at
        // all.
        components.push_back(recording->record);
        return AAX_SUCCESS;
    }
    AAX_Result AddName(const char* name) override
    {
        names.push_back(name ? name : "");
        return AAX_SUCCESS;
    }
    AAX_Result AddCategory(uint32_t category) override
    {
        categories.push_back(category);
        return AAX_SUCCESS;
    }
    AAX_Result AddProcPtr(void* proc, int32_t procID) override
    {
        // Keyed by identifier, so registering the same one again replaces the earlier procedure.
        procs[procID] = proc;
        return AAX_SUCCESS;
    }
    AAX_IPropertyMap* NewPropertyMap() override
    {
        if (failPropertyMaps)
            return nullptr;
        maps.push_back(std::make_unique<RecordingPropertyMap>());
        return maps.back().get();
    }
    AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name,
                                   AAX_IPropertyMap* properties) override
    {
        MeterRecord meter{id, name ? name : "", {}};
        if (auto* map = dynamic_cast<RecordingPropertyMap*>(properties))
            meter.properties = *map;
        meters.push_back(meter);
        return AAX_SUCCESS;
    }

    // Turns the stored untyped address back into the function type it is called with. Null when
    // the plug-in registered no such procedure, so check before calling.
    AAX_CreateEffectParametersProc parametersCreator() const
    {
        auto found = procs.find(kAAX_ProcPtrID_Create_EffectParameters);
        return found == procs.end()
                   ? nullptr
                   : reinterpret_cast<AAX_CreateEffectParametersProc>(found->second);
    }
    AAX_CreateEffectGUIProc guiCreator() const
    {
        auto found = procs.find(kAAX_ProcPtrID_Create_EffectGUI);
        return found == procs.end() ? nullptr
                                    : reinterpret_cast<AAX_CreateEffectGUIProc>(found->second);
    }

    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<ComponentRecord> components;
    std::map<int32_t, void*> procs;
    std::vector<MeterRecord> meters;
    // Set these before the plug-in describes itself; each makes the matching New call return null.
    // failPropertyMaps applies to the effect's own maps and to those of components created
    // afterwards.
    bool failComponents = false;
    bool failPropertyMaps = false;

private:
    std::vector<std::unique_ptr<RecordingComponent>> componentDescriptors;
    std::vector<std::unique_ptr<RecordingPropertyMap>> maps;
};

// The root of the description: a test passes it to the plug-in's describe code and then reads
// effects and the package fields. It must outlive every use of the effects it created, since it
// owns them.
class RecordingCollection : public AAX_ICollection
{
public:
    AAX_IEffectDescriptor* NewDescriptor() override
    {
        if (failDescriptors)
            return nullptr;
        descriptors.push_back(std::make_unique<RecordingEffect>());
        // Both flags are copied into the new effect, which passes failPropertyMaps on to its
        // components; set them on the collection before the plug-in asks for a descriptor.
        descriptors.back()->failComponents = failComponents;
        descriptors.back()->failPropertyMaps = failPropertyMaps;
        return descriptors.back().get();
    }
    AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) override
    {
        auto* recording = dynamic_cast<RecordingEffect*>(effect);
        if (!recording)
            return AAX_ERROR_NULL_OBJECT;
        // Holds the pointer, not a copy, so changes made to the effect after this call still show
        // in the entry.
        effects.push_back({effectID ? effectID : "", recording});
        return AAX_SUCCESS;
    }
    AAX_Result SetManufacturerName(const char* name) override
    {
        manufacturer = name ? name : "";
        return AAX_SUCCESS;
    }
    AAX_Result AddPackageName(const char* name) override
    {
        packages.push_back(name ? name : "");
        return AAX_SUCCESS;
    }
    AAX_Result SetPackageVersion(uint32_t newVersion) override
    {
        version = newVersion;
        return AAX_SUCCESS;
    }

    struct Entry
    {
        std::string id;
        RecordingEffect* effect;
    };
    std::vector<Entry> effects;
    std::string manufacturer;
    std::vector<std::string> packages;
    uint32_t version = 0;
    bool failDescriptors = false;
    bool failComponents = false;
    bool failPropertyMaps = false;

private:
    std::vector<std::unique_ptr<RecordingEffect>> descriptors;
};

// The host's automation: every request the plug-in's editor sends, a line
// each ("SetParameterNormalizedValue 1f 0.5", "TouchParameter 1f",
// "ReleaseParameter 1f").
class RecordingAutomation : public AAX_IAutomationDelegate
{
public:
    AAX_Result PostSetValueRequest(const char* parameterID, double normalized) override
    {
        // The line is cut to 95 characters if it would be longer. The %g format keeps six
        // significant digits, so 0.123456789 is recorded as 0.123457 and 1.0 as 1; compare against
        // text in that form.
        char line[96];
        std::snprintf(line, sizeof line, "SetParameterNormalizedValue %s %g", parameterID,
                      normalized);
        calls.push_back(line);
        return AAX_SUCCESS;
    }
    AAX_Result PostTouchRequest(const char* parameterID) override
    {
        calls.push_back(std::string("TouchParameter ") + parameterID);
        return AAX_SUCCESS;
    }
    AAX_Result PostReleaseRequest(const char* parameterID) override
    {
        calls.push_back(std::string("ReleaseParameter ") + parameterID);
        return AAX_SUCCESS;
    }
    std::vector<std::string> calls;
};

// The container the host lends the plug-in's editor: a window id (0 lets
// the editor make a top-level window), the modifier keys it reports, and
// the sizes and parameter clicks it is told of.
class RecordingViewContainer : public AAX_IViewContainer
{
public:
    void* GetPtr() override { return reinterpret_cast<void*>(window); }
    AAX_Result GetModifiers(std::uint32_t* out) override
    {
        if (!out)
            return AAX_ERROR_NULL_OBJECT;
        *out = modifiers;
        return AAX_SUCCESS;
    }
    AAX_Result SetViewSize(const AAX_Point& size) override
    {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    AAX_Result HandleParameterMouseDown(const char* parameterID, std::uint32_t held) override
    {
        // Recorded as the identifier, a space and the modifiers in decimal: "1f" with 4 held gives
        // "1f 4".
        mouseDowns.push_back(std::string(parameterID) + " " + std::to_string(held));
        return AAX_SUCCESS;
    }
    std::uintptr_t window = 0;
    std::uint32_t modifiers = 0;
    std::vector<AAX_Point> sizes;
    std::vector<std::string> mouseDowns;
};

// What the plug-in sees of its host. Latency reports are guarded by latencyMutex because they can
// come from another thread; packets and automation calls have no lock of their own.
class RecordingController : public AAX_IController
{
public:
    AAX_IAutomationDelegate* GetAutomationDelegate() const override
    {
        // The interface asks for a non-const delegate from a const method, hence the cast. With
        // automates false the plug-in gets null, the answer of a host without automation.
        return automates ? const_cast<RecordingAutomation*>(&automation) : nullptr;
    }
    RecordingAutomation automation;
    bool automates = true;
    AAX_Result GetSampleRate(float* rate) const override
    {
        // On failure the caller's rate is left unchanged.
        if (!hasSampleRate || !rate)
            return AAX_ERROR_NULL_OBJECT;
        *rate = sampleRate;
        return AAX_SUCCESS;
    }
    // Thread: any (the plug-in reports from its own tick too).
    AAX_Result SetSignalLatency(int32_t samples) override
    {
        std::lock_guard<std::mutex> hold(latencyMutex);
        latencies.push_back(samples);
        latencyReported.notify_all();
        return AAX_SUCCESS;
    }
    // Waits at most seconds for a report of latency samples; false when
    // none came.
    bool waitForLatency(int32_t samples, double seconds)
    {
        // The wait gives the mutex up while it sleeps, so SetSignalLatency can add its report and
        // wake it.
        std::unique_lock<std::mutex> hold(latencyMutex);
        // The condition searches the whole history, not just new reports. If latencies already
        // holds 0 and 256, waiting for 256 returns true at once; to wait for a fresh report of a
        // value seen before, clear the list first, under the mutex.
        return latencyReported.wait_for(
            hold, std::chrono::duration<double>(seconds),
            [&]()
            { return std::find(latencies.begin(), latencies.end(), samples) != latencies.end(); });
    }
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override
    {
        // A refused packet is not recorded, so packets lists just the ones the host accepted.
        if (postResult != AAX_SUCCESS)
            return postResult;
        // The bytes are copied, so the plug-in may reuse its buffer after the call. An empty
        // packet skips the copy, as neither pointer need be valid then.
        Packet packet{field, std::vector<uint8_t>(size)};
        if (size)
            std::memcpy(packet.bytes.data(), data, size);
        packets.push_back(packet);
        return AAX_SUCCESS;
    }

    struct Packet
    {
        AAX_CFieldIndex field;
        std::vector<uint8_t> bytes;
    };
    bool hasSampleRate = true;
    float sampleRate = 48000.0f;
    AAX_Result postResult = AAX_SUCCESS;
    std::vector<int32_t> latencies;
    std::mutex latencyMutex;
    std::condition_variable latencyReported;
    std::vector<Packet> packets;
};

// A transport whose answers are plain fields. Nothing advances or is derived from anything else: a
// test that moves ticks must also set sampleLocation, bar, beat and ticksInBeat if they are to
// agree.
class SettableTransport : public AAX_ITransport
{
public:
    AAX_Result GetCurrentTempo(double* out) const override { return give(out, tempo); }
    AAX_Result GetCurrentMeter(int32_t* num, int32_t* den) const override
    {
        *num = numerator;
        *den = denominator;
        return AAX_SUCCESS;
    }
    AAX_Result IsTransportPlaying(bool* out) const override { return give(out, playing); }
    AAX_Result GetCurrentTickPosition(int64_t* out) const override { return give(out, ticks); }
    AAX_Result GetCurrentLoopPosition(bool* looping, int64_t* start, int64_t* end) const override
    {
        *looping = loopActive;
        *start = loopStartTicks;
        *end = loopEndTicks;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentNativeSampleLocation(int64_t* out) const override
    {
        return give(out, sampleLocation);
    }
    // The sample location asked about is ignored; the answer is the same set position for any of
    // them.
    AAX_Result GetBarBeatPosition(int32_t* bars, int32_t* beats, int64_t* displayTicks,
                                  int64_t) const override
    {
        *bars = bar;
        *beats = beat;
        *displayTicks = ticksInBeat;
        return AAX_SUCCESS;
    }
    AAX_Result GetTicksPerQuarter(uint32_t* out) const override
    {
        return give(out, ticksPerQuarter);
    }

    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    int64_t ticks = 0;
    int64_t sampleLocation = 0;
    int32_t bar = 1;
    int32_t beat = 1;
    int64_t ticksInBeat = 0;
    // The unit of the tick fields. At 960, a 4/4 bar is 4 x 960 = 3840 ticks, so a loop over the
    // first bar runs from 0 to 3840.
    uint32_t ticksPerQuarter = 960;
    bool loopActive = false;
    int64_t loopStartTicks = 0;
    int64_t loopEndTicks = 0;

private:
    // T is deduced from both arguments, so a field must have exactly the type its getter writes.
    template <typename T>
    static AAX_Result give(T* out, T value)
    {
        if (!out)
            return AAX_ERROR_NULL_OBJECT;
        *out = value;
        return AAX_SUCCESS;
    }
};

// A MIDI node: its block's packets (input), the packets posted to it
// (output; room is reserved so posting on the audio thread does not
// allocate) and an optional transport.
class BufferMidiNode : public AAX_IMIDINode
{
public:
    BufferMidiNode() { posted.reserve(4096); }
    AAX_CMidiStream* GetNodeBuffer() override
    {
        // Rebuilt on each call from packets. The returned stream points into that vector, so
        // adding or clearing packets makes an earlier answer stale.
        stream.mBufferSize = static_cast<uint32_t>(packets.size());
        stream.mBuffer = packets.empty() ? nullptr : packets.data();
        return &stream;
    }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* packet) override
    {
        if (!packet)
            return AAX_ERROR_NULL_OBJECT;
        // Stops at the reserved capacity instead of growing, which would allocate. Packets beyond
        // it are dropped while the call still reports success, so a test that posts thousands
        // should clear posted between checks; clearing keeps the room.
        if (posted.size() < posted.capacity())
            posted.push_back(*packet);
        return AAX_SUCCESS;
    }
    AAX_ITransport* GetTransport() override { return transport; }

    // Queues a three-byte message for the next block, in call order with no sorting by time. For
    // example, (64, 0x90, 60, 100) is a note-on for key 60 at velocity 100, 64 samples into the
    // block.
    void addMessage(uint32_t timestamp, uint8_t status, uint8_t data1, uint8_t data2)
    {
        AAX_CMidiPacket packet{};
        packet.mTimestamp = timestamp;
        packet.mLength = 3;
        packet.mData[0] = status;
        packet.mData[1] = data1;
        packet.mData[2] = data2;
        packets.push_back(packet);
    }

    std::vector<AAX_CMidiPacket> packets;
    std::vector<AAX_CMidiPacket> posted;
    AAX_ITransport* transport = nullptr;

private:
    AAX_CMidiStream stream{0, nullptr};
};

// One instance as the host drives it: its algorithm context with the
// buffers and ports the context points to.
class DrivenInstance
{
public:
    // Makes zeroed buffers of maxSamples each, with one more input than outputs: 2 channels give
    // three inputs and two outputs.
    DrivenInstance(int32_t channels, int32_t maxSamples)
        : inputs(static_cast<size_t>(channels) + 1, std::vector<float>(maxSamples)),
          outputs(static_cast<size_t>(channels), std::vector<float>(maxSamples))
    {
        // The context keeps addresses of these buffers and of this object's own members. So the
        // buffers must not be resized, and the object must not be copied or moved, once it is
        // built.
        for (auto& buffer : inputs)
            inputPointers.push_back(buffer.data());
        for (auto& buffer : outputs)
            outputPointers.push_back(buffer.data());
        transportNode.transport = &transport;
        context.bypass = &bypass;
        context.midiIn = &midiIn;
        context.midiOut = &midiOut;
        context.midiTransport = &transportNode;
        // The procedure reads the raw bytes as one address. They are zero until the plug-in's
        // ResetFieldData has written to privateDataBlock(), so do that before the first process
        // call.
        context.privateData = reinterpret_cast<void* const*>(privateData);
        context.inputs = inputPointers.data();
        context.outputs = outputPointers.data();
        context.bufferLength = &samples;
        context.meters = meterPointers;
        context.sideChainIndex = &sideChain;
    }

    // Runs the procedure over this context alone for a block of n samples;
    // the input packets are consumed.
    void process(AAX_CProcessProc proc, int32_t n)
    {
        // The context holds the address of samples, so setting it here is how the procedure learns
        // the block length. n must not exceed the maxSamples given at construction.
        samples = n;
        void* instances[1] = {&context};
        // The end is one past the last instance pointer, so this range holds exactly one instance.
        proc(instances, instances + 1);
        // Cleared after the call because the procedure reads these packets through the node.
        // Packets posted to midiOut are kept and pile up from block to block until the test clears
        // them.
        midiIn.packets.clear();
    }
    // The field data of the private-data field, as ResetFieldData fills it.
    void* privateDataBlock() { return privateData; }

    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    // Written by the procedure through meterPointers; process does not reset them between blocks.
    float meterValues[4] = {};
    float* meterPointers[4] = {&meterValues[0], &meterValues[1], &meterValues[2], &meterValues[3]};
    int32_t bypass = 0;
    int32_t samples = 0;
    int32_t sideChain = 0;
    BufferMidiNode midiIn;
    BufferMidiNode midiOut;
    BufferMidiNode transportNode;
    SettableTransport transport;
    // Aligned to 8 because the context reads it as a pointer, not as bytes.
    alignas(8) unsigned char privateData[kPrivateDataBytes] = {};
    AlgorithmContext context{};
};

} // namespace aax_host
