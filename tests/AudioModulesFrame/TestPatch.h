// Test stand-ins for the object framework: a configurable module, an owner
// that plays the audio manager's part (object host, process context, a flat
// parameter table and the engage sequence), and the fixed demo patch whose
// description the patch test compares with its golden file.
//
// Header-only and free of GoogleTest, so that the patch probe program can
// use it too.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Memory.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_Circuit.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// What a TestModule looks like to the framework.
struct ModuleShape
{
    // Block sizes are in bytes. They are what getStateSize and getParameterBlockSize report, and
    // engage sizes the shared block from the totals computed over the tree.
    int32_t stateBytes = 16;
    // Needs 4 bytes for each descriptor: the default 16 gives storage to local indices 0 to 3, and
    // getParameterPointer answers null from index 4 on.
    int32_t paramBytes = 16;
    uint32_t kindBits = 0;
    int32_t modOutputs = 0;
    int32_t channels = 1;
    std::vector<ParamInfo> params;
    // Declared parameter count; -1: the number of descriptors.
    int32_t declaredParams = -1;
};

// The kFloat type makes TestOwner::setParameterValue copy the value into the module's storage as
// float bits.
inline ParamInfo floatParam(const char* shortName, const char* longName, float minValue,
                            float maxValue, float defaultValue)
{
    return ParamInfo(shortName, longName, AM_ParamType::kFloat, minValue, maxValue, defaultValue,
                     "");
}

// The range and default are still given as floats, but the kInteger type makes
// TestOwner::setParameterValue store the value as a truncated int32_t.
inline ParamInfo intParam(const char* shortName, const char* longName, float minValue,
                          float maxValue, float defaultValue)
{
    return ParamInfo(shortName, longName, AM_ParamType::kInteger, minValue, maxValue, defaultValue,
                     "");
}

// A module whose sizes, kind bits, outputs and descriptors come from a shape;
// its parameters are stored as floats at the start of its parameter block.
// It counts what the framework does to it.
class TestModule : public AM_AudioObject
{
public:
    TestModule(AM_AudioOwner* ownerManager, const char* name, ModuleShape moduleShape = {})
        : AM_AudioObject(ownerManager, name), shape(std::move(moduleShape))
    {
        // Reads the member shape, not the argument: moduleShape has been moved from by the time
        // the body runs.
        addKind(shape.kindBits);
        modOutputs = shape.modOutputs;
        channels = shape.channels;
        // Zero counts as a declared number; only a negative value falls back to the descriptors. A
        // shape that declares 5 with 2 descriptors reports 5 parameters, and getParameterInfo
        // answers null for indices 2 to 4.
        parameterCount = shape.declaredParams >= 0 ? shape.declaredParams
                                                   : static_cast<int32_t>(shape.params.size());
    }

    int32_t getStateSize() override { return shape.stateBytes; }
    int32_t getParameterBlockSize() override { return shape.paramBytes; }
    ParamInfo* getParameterInfo(int32_t localIndex) override
    {
        if (localIndex < 0 || localIndex >= static_cast<int32_t>(shape.params.size()))
            return nullptr;
        // Points into shape.params, so that vector must not grow or be replaced while a caller
        // still holds a descriptor.
        return &shape.params[static_cast<size_t>(localIndex)];
    }
    void* getParameterPointer(int32_t localIndex) override
    {
        // Null while the module has no parameter block, and for an index whose 4 bytes would end
        // beyond it. With paramBytes 8, index 1 ends at 8 and passes, while index 2 would end at
        // 12 and is refused.
        if (!paramBlock || localIndex < 0 || (localIndex + 1) * 4 > shape.paramBytes)
            return nullptr;
        return paramBlock + localIndex;
    }
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override
    {
        ++processCalls;
        // Keeps the pointer, not the values: what is read through it later is the block's content
        // at that moment, not at the time of the call.
        lastParameters = record->parameters;
        if (onProcess)
            onProcess(*chunkOffset, *chunkLength, record, context);
    }
    void reset() override { ++resets; }
    void receiveMidiEvent(int32_t type, int32_t, float, float, int32_t) override
    {
        // Several modules can share one log, which then shows the order in which the events
        // reached them. An entry is the short name, a colon and the event type.
        if (midiLog)
            midiLog->push_back(std::string(getShortName()) + ":" + std::to_string(type));
    }
    void receiveGateEvent(uint64_t a, uint64_t, uint64_t, uint64_t, uint64_t) override
    {
        // The "g" before the first argument keeps gate entries apart from MIDI entries when both
        // go to the same log.
        if (midiLog)
            midiLog->push_back(std::string(getShortName()) + ":g" + std::to_string(a));
    }
    // The list handed out is the storage of linked itself, so it holds only until linked is
    // changed. A caller that passes null gets just the count.
    int32_t getLinkedModules(AM_AudioObject*** list) override
    {
        if (list)
            *list = linked.empty() ? nullptr : linked.data();
        return static_cast<int32_t>(linked.size());
    }
    void setIOChannels(int32_t first, int32_t second) { setIOSpec(first, second); }

    ModuleShape shape;
    int processCalls = 0;
    int resets = 0;
    float* lastParameters = nullptr;
    // Not owned: the log must outlive the module's last event, or be set back to null before it
    // goes.
    std::vector<std::string>* midiLog = nullptr;
    std::vector<AM_AudioObject*> linked;
    std::function<void(uint32_t, uint32_t, AM_RunRecord*, AM_ProcessContext*)> onProcess;
};

// Plays the audio manager's part for one tree: owns the host (capacity 256,
// named "AudioHost"), the process context, the shared block and a flat
// parameter table filled from the tree.
class TestOwner : public AM_AudioOwner
{
public:
    TestOwner() { host.setName("AudioHost"); }
    ~TestOwner() override
    {
        // The tree goes first, while the host, the tables, the chain heads and the block its
        // modules were given memory in still exist. Left to the member destructors, it would
        // outlive the block and most of the tables.
        root.reset();
        if (block)
            AM_FREE(block);
    }

    AM_ProcessContext* getProcessContext() override { return &context; }
    // The position in params is the flat index that the other parameter methods take. The search
    // is linear and finds nothing until engage has filled the table.
    int32_t findParameterIndex(int32_t moduleIndex, int32_t localIndex) override
    {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].moduleIndex == moduleIndex && params[i].localIndex == localIndex)
                return static_cast<int32_t>(i);
        return -1;
    }
    // The pointer refers to an entry of params and is no longer valid once engage fills the table
    // again.
    ParamInfo* getParamInfo(int32_t index, bool) override
    {
        return index >= 0 && index < static_cast<int32_t>(params.size())
                   ? &params[static_cast<size_t>(index)]
                   : nullptr;
    }
    // An index out of range reads as 0, which a caller cannot tell from a stored 0.
    float getParameterValue(int32_t index, bool) override
    {
        return index >= 0 && index < static_cast<int32_t>(values.size())
                   ? values[static_cast<size_t>(index)]
                   : 0.0f;
    }
    // Stores the value, writes it into the module's storage and tells the
    // module, as the parameter manager does.
    void setParameterValue(int32_t index, float value, bool) override
    {
        // One check covers both tables, because engage sizes params and values with the same
        // count.
        if (index < 0 || index >= static_cast<int32_t>(values.size()))
            return;
        // The value is kept as given, without limiting it to the descriptor's range.
        values[static_cast<size_t>(index)] = value;
        const ParamInfo& info = params[static_cast<size_t>(index)];
        // A parameter without storage skips this step, yet its table entry is updated and its
        // module is still told.
        if (void* storage = root->getTreeParameterPointer(index))
        {
            if (info.type == AM_ParamType::kInteger)
            {
                // Integer parameters hold int32_t bits in their 4-byte slot. Setting 2.7 stores
                // the whole number 2 there, while the table and the setParameter call keep 2.7.
                const auto whole = static_cast<int32_t>(value);
                std::memcpy(storage, &whole, sizeof whole);
            }
            else
            {
                std::memcpy(storage, &value, sizeof value);
            }
        }
        if (info.moduleIndex >= 0 && info.moduleIndex < static_cast<int32_t>(modules.size()))
            modules[static_cast<size_t>(info.moduleIndex)]->setParameter(info.localIndex, value,
                                                                         context.sampleRate);
    }
    void callHost(int32_t code, intptr_t value) override { hostCalls.emplace_back(code, value); }
    AM_RandomGenerator& getRandomGenerator() override { return random; }

    // Takes ownership of the tree and runs the set-up of an engage: index
    // counters, circuit indices, the shared block and memory assignment,
    // module numbering and table, event chains, answer-back, directory,
    // circuit table, parameter table, source names, prepare and reset.
    void engage(AM_AudioObject* tree)
    {
        // Deletes the tree of an earlier engage, if there was one. From here on the caller must
        // not delete the tree or its modules.
        root.reset(tree);
        root->setHost(&host);
        secondIndices = 1;
        host.broadcast(nullptr, 0, AM_Msg::kSecondIndices, 0, &secondIndices);
        // Counting starts at 1 because slot 0 is kept for the source named "none" below. After the
        // broadcast the counter serves as the number of slots, that one included.
        modSources = 1;
        host.broadcast(nullptr, 0, AM_Msg::kModIndices, 0, &modSources);
        circuits = 0;
        host.broadcast(nullptr, 0, AM_Msg::kCircuitIndex, 0, &circuits);

        paramBytes = AM_AudioObject::computeParamSize(root.get());
        stateBytes = AM_AudioObject::computeStateSize(root.get());
        const auto total = static_cast<size_t>(paramBytes + stateBytes);
        // Asks for at least 16 bytes, so that a tree without parameters and state still gets a
        // real block.
        block = static_cast<uint8_t*>(AM_MALLOC(total > 0 ? total : 16));
        std::memset(block, 0, total > 0 ? total : 16);
        uint8_t* paramCursor = block;
        // Parameters fill the front of the block and states follow. With 64 parameter bytes and
        // 200 state bytes, the states begin at block + 64 and the block ends at block + 264.
        // describePatch relies on this layout for its offsets.
        uint8_t* stateCursor = block + paramBytes;
        // 16 work channels of 64 samples each. The context gets the buffers before assignMemory,
        // which is handed the context.
        workBuffer.assign(static_cast<size_t>(16) * 64, 0.0f);
        dryBuffer.assign(static_cast<size_t>(16) * 64, 0.0f);
        context.workBuffer = workBuffer.data();
        context.secondWorkBuffer = dryBuffer.data();
        root->assignMemory(stateCursor, paramCursor, &context);
        stateEnd = stateCursor;
        paramEnd = paramCursor;

        int32_t moduleCount = 0;
        host.broadcast(nullptr, 0, AM_Msg::kModuleIndex, 0, &moduleCount);
        // Numbering has to come before the table: the first broadcast yields the count that sizes
        // it, and the second hands its storage to the modules to fill. The directory below is
        // sized by the same count.
        modules.assign(static_cast<size_t>(moduleCount), nullptr);
        host.broadcast(nullptr, 0, AM_Msg::kModuleTable, 0, modules.data());
        root->linkMidiChain(&midiHead);
        root->linkGateChain(&gateHead);
        directory.assign(static_cast<size_t>(moduleCount), AM_ModuleInfo{});
        host.broadcast(nullptr, AM_Kind::kAudioObject, AM_Msg::kFillDirectory, 0, directory.data());
        // Sized by the circuit count from the third broadcast above; an entry that no circuit
        // fills stays -1.
        circuitTable.assign(static_cast<size_t>(circuits), -1);
        host.broadcast(nullptr, AM_Kind::kAudioObject, AM_Msg::kCircuitTable, 0,
                       circuitTable.data());

        const int32_t count = root->countTreeParameters(true);
        params.assign(static_cast<size_t>(count), ParamInfo());
        values.assign(static_cast<size_t>(count), 0.0f);
        for (int32_t i = 0; i < count; ++i)
        {
            root->copyTreeParameterInfo(i, &params[static_cast<size_t>(i)]);
            // The default goes into the table only. This loop does not write it into the module's
            // storage, which setParameterValue does.
            values[static_cast<size_t>(i)] = params[static_cast<size_t>(i)].defaultValue;
            const ParamInfo& info = params[static_cast<size_t>(i)];
            // A module's base is the flat index of its local parameter 0. If that one is entry 7,
            // the base is 7 and local parameter 2 is entry 9, as long as the module's parameters
            // follow one another. A module without parameters is given no base here.
            if (info.localIndex == 0 && info.moduleIndex >= 0 && info.moduleIndex < moduleCount)
                modules[static_cast<size_t>(info.moduleIndex)]->setParameterBase(i);
        }
        sourceNames.assign(static_cast<size_t>(modSources), AM_ModSourceInfo{});
        std::strcpy(sourceNames[0].name, "none");
        host.broadcast(nullptr, 0, AM_Msg::kModSourceNames, 1, sourceNames.data());

        // One row of kModValuesPerChunk values for each source slot, so the values of source s
        // start at s * kModValuesPerChunk.
        modValues.assign(static_cast<size_t>(modSources) * kModValuesPerChunk, 0.0f);
        modCurrent.assign(static_cast<size_t>(modSources), 0.0f);
        // The context borrows the vectors' storage, so these pointers are taken after the last
        // resize. Code that resizes one of the vectors later must set its pointer again.
        context.moduleTable = modules.data();
        context.moduleCount = static_cast<uint32_t>(moduleCount);
        context.modSourceCount = static_cast<uint32_t>(modSources);
        context.modValues = modValues.data();
        context.modCurrentValues = modCurrent.data();
        // Preparing and resetting come last, when memory, numbering, parameter table and context
        // are all in place.
        root->prepareTree();
        root->resetTree();
    }

    // A run record for the root circuit, as the render path fills it.
    AM_RunRecord rootRecord()
    {
        // Needs an engaged tree, as root is null before that. The braces clear the fields that are
        // not set below.
        AM_RunRecord record{};
        record.state = root->getInstanceState(0);
        record.parameters = root->getParameterBlock();
        record.module = root.get();
        record.process = root->getProcessFunction(&context);
        record.inherited = 2;
        record.stateFlags = 3;
        return record;
    }

    // Runs one chunk of the root circuit (offset and length in 16-sample
    // units) and advances the block counter.
    void render(uint32_t chunkOffset, uint32_t chunkLength)
    {
        AM_RunRecord record = rootRecord();
        // The process function gets the addresses of this method's own copies, so the caller's
        // numbers stay untouched. Work channels are 64 samples apart, so offset plus length should
        // stay within 4 units to keep a module inside its channel.
        record.process(&chunkOffset, &chunkLength, &record, &context);
        // Counts 16-sample units, not samples: render(0, 4) covers 64 samples and advances the
        // counter by 4.
        context.runningBlockCounter += chunkLength;
    }

    // Declared ahead of the other members, so it is destroyed after them.
    AM_ObjectHost host{256};
    AM_ProcessContext context;
    AM_RandomGenerator random;
    std::unique_ptr<AM_AudioObject> root;
    uint8_t* block = nullptr;
    uint8_t* stateEnd = nullptr;
    uint8_t* paramEnd = nullptr;
    int64_t paramBytes = 0;
    int64_t stateBytes = 0;
    int32_t secondIndices = 0;
    int32_t modSources = 0;
    int32_t circuits = 0;
    std::vector<AM_AudioObject*> modules;
    std::vector<AM_ModuleInfo> directory;
    std::vector<int32_t> circuitTable;
    std::vector<ParamInfo> params;
    std::vector<float> values;
    std::vector<AM_ModSourceInfo> sourceNames;
    std::vector<float> modValues;
    std::vector<float> modCurrent;
    std::vector<float> workBuffer;
    std::vector<float> dryBuffer;
    std::vector<std::pair<int32_t, intptr_t>> hostCalls;
    AM_MidiEventChain midiHead;
    AM_GateEventChain gateHead;
};

// The fixed demo patch: a main loop with a routing parameter, holding the
// voice circuit (envelope, two oscillators, filter), a sequencer and a delay.
struct DemoPatch
{
    // All pointers here are borrowed. The owner passed to buildDemoPatch owns the tree, and they
    // end with it or with its next engage.
    AM_MainLoopCircuit* main = nullptr;
    AM_VoiceCircuit* voice = nullptr;
    TestModule* env = nullptr;
    TestModule* osc1 = nullptr;
    TestModule* osc2 = nullptr;
    TestModule* filter = nullptr;
    TestModule* sequencer = nullptr;
    TestModule* delay = nullptr;
};

inline const AM_String32* demoRoutingNames()
{
    // Static, so the pointer handed to setRoutingNames stays valid for the rest of the program.
    // The three entries match the 3 choices given to addRoutingParameter.
    static const AM_String32 names[3] = {"serial", "parallel", "split"};
    return names;
}

// Builds the demo patch into owner and engages it.
inline DemoPatch buildDemoPatch(TestOwner& owner)
{
    DemoPatch patch;
    patch.main = new AM_MainLoopCircuit(&owner, 2);
    patch.main->setGroupNumber(0, false, false);
    const int32_t routing = patch.main->addRoutingParameter(3, "Order", 0);
    patch.main->setRoutingNames(routing, demoRoutingNames());
    patch.voice = new AM_VoiceCircuit(&owner, 2);

    ModuleShape env;
    env.stateBytes = 20;
    env.paramBytes = 8;
    env.kindBits = AM_Kind::kGateChain;
    env.modOutputs = 1;
    env.params = {floatParam("Att", "Attack", 0, 100, 10),
                  floatParam("Rel", "Release", 0, 100, 30)};
    patch.env = new TestModule(&owner, "Env1: Envelope1", env);

    ModuleShape osc;
    osc.stateBytes = 40;
    osc.paramBytes = 12;
    osc.kindBits = AM_Kind::kMidiChain | AM_Kind::kHasSwitch;
    osc.params = {intParam("Wave", "Waveform", 0, 3, 0), floatParam("Pitch", "Pitch", -24, 24, 0),
                  floatParam("Lvl", "Level", 0, 100, 80)};
    // The shape is passed by value, so each oscillator has its own copy and its own descriptors.
    patch.osc1 = new TestModule(&owner, "Osc1: Oscillator1", osc);
    patch.osc2 = new TestModule(&owner, "Osc2: Oscillator2", osc);

    ModuleShape filter;
    filter.stateBytes = 36;
    filter.paramBytes = 8;
    filter.channels = 2;
    filter.kindBits = AM_Kind::kHasSwitch | AM_Kind::kGateChain;
    filter.params = {floatParam("Cut", "Cutoff", 0, 127, 64),
                     floatParam("Res", "Resonance", 0, 100, 0)};
    patch.filter = new TestModule(&owner, "VCF: Filter", filter);

    ModuleShape sequencer;
    sequencer.stateBytes = 64;
    sequencer.paramBytes = 4;
    sequencer.kindBits = AM_Kind::kMidiChain;
    sequencer.modOutputs = 2;
    sequencer.params = {floatParam("Rate", "Rate", 0, 16, 4)};
    patch.sequencer = new TestModule(&owner, "Seq: Sequencer", sequencer);

    ModuleShape delay;
    delay.stateBytes = 1000;
    delay.paramBytes = 8;
    delay.channels = 2;
    delay.kindBits = AM_Kind::kHasSwitch;
    delay.params = {floatParam("Time", "Delay Time", 0, 2000, 250),
                    floatParam("Fb", "Feedback", 0, 100, 40)};
    patch.delay = new TestModule(&owner, "Dly: Delay", delay);
    patch.delay->setIOChannels(0, 0);

    patch.voice->add(patch.env);
    patch.voice->add(patch.osc1);
    patch.voice->add(patch.osc2);
    patch.voice->add(patch.filter);
    // The tree must be complete before engage, which sizes the memory, numbers the modules and
    // builds the tables from what it finds then. A module added later would have no place in them.
    patch.main->add(patch.voice);
    patch.main->add(patch.sequencer);
    patch.main->add(patch.delay);
    // Has to come before engage, which fills the directory from which describePatch prints the
    // group numbers.
    patch.voice->setGroupNumber(1, true, false);
    owner.engage(patch.main);
    return patch;
}

// The description that the patch test compares with its golden file.
inline std::string describePatch(TestOwner& owner)
{
    std::string out;
    // The result is compared as text, so a changed heading, separator or order of sections calls
    // for a new golden file.
    auto line = [&](const std::string& text) { out += text + "\n"; };
    line("module directory (short name | display name | index | group)");
    for (const AM_ModuleInfo& entry : owner.directory)
        line(std::string(entry.shortName) + " | " + entry.displayName + " | " +
             std::to_string(entry.moduleIndex) + " | " + std::to_string(entry.groupNumber));
    line("strides (module | state floats | parameter floats | voices | voice stride bytes | "
         "state offset | parameter offset)");
    // Addresses are printed as offsets, which makes the text the same on each run. State offsets
    // count from the end of the parameter area: a state at block + 84 with 64 parameter bytes
    // prints as 20. Parameter offsets count from the start of the block.
    for (AM_AudioObject* module : owner.modules)
        line(std::string(module->getShortName()) + " | " +
             std::to_string(module->getStateStride()) + " | " +
             std::to_string(module->getParamStride()) + " | " +
             std::to_string(module->getVoices()) + " | " +
             std::to_string(module->getVoiceStride()) + " | " +
             std::to_string(reinterpret_cast<uint8_t*>(module->getState()) - owner.block -
                            owner.paramBytes) +
             " | " +
             std::to_string(reinterpret_cast<uint8_t*>(module->getParameterBlock()) - owner.block));
    line("block (parameter bytes | state bytes)");
    line(std::to_string(owner.paramBytes) + " | " + std::to_string(owner.stateBytes));
    line("run order (circuit: module short names)");
    for (AM_AudioObject* module : owner.modules)
    {
        auto* circuit = dynamic_cast<AM_CircuitObject*>(module);
        if (!circuit)
            continue;
        AM_CircuitParams* header = circuit->getCircuitParams();
        std::string order = std::string(circuit->getShortName()) + ":";
        for (uint32_t i = 0; i < header->orderLength; ++i)
        {
            // runOrder holds indices into runs, so the line shows the order of execution, not of
            // storage: an order of 2, 0 prints runs[2] first.
            const AM_RunRecord& record = header->runs[header->runOrder[i]];
            order += " " + std::string(record.module->getShortName()) + "(in " +
                     std::to_string(record.inputChannel) + ", out " +
                     std::to_string(record.outputChannel) + ")";
        }
        line(order);
    }
    line("switch parameters (circuit | short name | long name | run index)");
    for (AM_AudioObject* module : owner.modules)
    {
        auto* circuit = dynamic_cast<AM_CircuitObject*>(module);
        if (!circuit)
            continue;
        // A circuit's switch parameters follow its routing parameters. In the main loop, with its
        // 3 own parameters and one routing parameter, the first switch is therefore at local index
        // 3 + 1 + 0 = 4.
        const int32_t first = circuit->getRoutingCount();
        for (int32_t k = 0; k < circuit->getSwitchCount(); ++k)
        {
            // The main loop's own parameters come before the circuit's.
            const int32_t offset = dynamic_cast<AM_MainLoopCircuit*>(circuit) ? 3 : 0;
            const ParamInfo* info = circuit->getParameterInfo(offset + first + k);
            line(std::string(circuit->getShortName()) + " | " + info->shortName + " | " +
                 info->longName + " | " + std::to_string(info->ParamID));
        }
    }
    line("modulation sources (index | name)");
    for (size_t i = 0; i < owner.sourceNames.size(); ++i)
        line(std::to_string(i) + " | " + owner.sourceNames[i].name);
    auto chain = [](const AM_MidiEventChain* member)
    {
        std::string text = "head";
        // The head is a plain link and not a module, so the walk starts at its successor; an empty
        // chain prints just "head". Each later member must also be an AM_AudioObject, because the
        // cast result is used at once to get the short name.
        for (member = member->getNextMidi(); member; member = member->getNextMidi())
            text +=
                " > " + std::string(dynamic_cast<const AM_AudioObject*>(member)->getShortName());
        return text;
    };
    // A separate walk, because the gate chain has its own link type and its own next pointer; a
    // module can be a member of both chains.
    auto gates = [](const AM_GateEventChain* member)
    {
        std::string text = "head";
        for (member = member->getNextGate(); member; member = member->getNextGate())
            text +=
                " > " + std::string(dynamic_cast<const AM_AudioObject*>(member)->getShortName());
        return text;
    };
    line("midi chain: " + chain(&owner.midiHead));
    line("gate chain: " + gates(&owner.gateHead));
    line("parameters (index | module | local | short name | long name)");
    // The printed position is the flat index that setParameterValue and getParameterValue take.
    for (size_t i = 0; i < owner.params.size(); ++i)
    {
        const ParamInfo& info = owner.params[i];
        line(std::to_string(i) + " | " + std::to_string(info.moduleIndex) + " | " +
             std::to_string(info.localIndex) + " | " + info.shortName + " | " + info.longName);
    }
    return out;
}

} // namespace qxr_test
