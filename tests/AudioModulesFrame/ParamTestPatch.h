// Test stand-ins for the parameter manager: an owner that plays the audio
// manager's part of engage (the parameter manager first in the main loop,
// the InterCom object as its child, the modules, the index passes, one
// engine block, the module table and directory, set-up), records what the
// manager asks of it, and renders chunks through the main loop; and the
// fixed test patch whose parameter table the params test compares with its
// golden file.
//
// Header-only and free of GoogleTest, so that the probes can use it too.
#pragma once

#include "AudioModulesFrame/framework/AM_InterCom.h"
#include "AudioModulesFrame/framework/AM_MainLoopCircuit.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceCircuit.h"
#include "TestPatch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qxr_test
{

// A descriptor with its flags and revision set, checked as table builders
// check theirs.
inline ParamInfo flagged(ParamInfo info, uint32_t flags, uint32_t revision = 0)
{
    // Both setters are chained on the value passed in, so the caller's own row stays as it was and
    // the result carries flags and revision together; a revision of 0 is set explicitly when none
    // is given.
    return info.withFlags(flags).withRevision(revision);
}

// Use it in this order: construct, add modules with addToMainLoop(), call engage() once, then
// render() or query. Construction builds just the object tree; indices, memory, directory and
// parameter table come from engage(). The members are public so that tests can read the records
// and change the answers given to the manager.
class ParamTestOwner : public AM_ParaManOwner
{
public:
    // The manager's construction counts; the matrix slots also size the
    // process context's matrix.
    explicit ParamTestOwner(int32_t metas = 0, int32_t slots = 0, int32_t matrix = 0)
    {
        host.setName("AudioHost");
        // mainLoop and root refer to the same object: root owns it, mainLoop keeps the derived
        // type that add() and render() need. The pointer is dead once root has been reset.
        mainLoop = new AM_MainLoopCircuit(this, 2);
        root.reset(mainLoop);
        paraMan = new AM_ParaMan(this, metas, slots, matrix);
        mainLoop->add(paraMan);
        interCom = new AM_InterComObject(this, "iCom");
        paraMan->add(interCom);
        // Kept because engage() sizes the slots and the apply and restore lists from it; a later
        // change has an effect only if it comes before engage().
        matrixSlots = matrix;
    }
    ~ParamTestOwner() override
    {
        // The tree goes first, while everything it was given still exists: the block its modules
        // were assigned, and the vectors the context points into. Left to the implicit member
        // destruction, those vectors would go before root, because they are declared after it.
        root.reset();
        if (block)
            AM_FREE(block);
    }

    // Adds a module to the main loop (before engage).
    void addToMainLoop(AM_AudioObject* module) { mainLoop->add(module); }

    // The engage sequence: indices, engine block, module numbering and
    // table, event chains, directory, circuit table, the manager's set-up,
    // prepare and reset.
    void engage()
    {
        // Comes before the first broadcast, since each index pass below travels through the host.
        root->setHost(&host);
        // Each counter goes out by address and is read back after its broadcast, so it ends as a
        // total. Lanes and modulation sources start at 1, circuits at 0.
        int32_t lanes = 1;
        host.broadcast(nullptr, 0, AM_Msg::kSecondIndices, 0, &lanes);
        modSources = 1;
        host.broadcast(nullptr, 0, AM_Msg::kModIndices, 0, &modSources);
        int32_t circuits = 0;
        host.broadcast(nullptr, 0, AM_Msg::kCircuitIndex, 0, &circuits);

        // The larger of the two totals, so that the per-lane arrays can be indexed by a lane or by
        // a modulation source. With 3 lanes and 5 sources it is 5.
        const size_t laneCount = static_cast<size_t>(lanes > modSources ? lanes : modSources);
        modValues.assign(laneCount * kModValuesPerChunk, 0.0f);
        modCurrent.assign(laneCount, 0.0f);
        laneActivity.assign(laneCount, 0);
        // Sixteen channels of 64 floats. The 16 has to agree with workChannelCount below, and 64
        // samples are what one default render() chunk of 4 units of 16 needs per channel.
        workBuffer.assign(size_t{16} * 64, 0.0f);
        dryBuffer.assign(size_t{16} * 256, 0.0f);
        slots.assign(static_cast<size_t>(matrixSlots), AM_MatrixSlot{});
        // A fresh slot gets -1, which is no valid index, so that it does not seem to aim at entry
        // 0.
        for (AM_MatrixSlot& slot : slots)
            slot.target = -1;
        // At least one entry, so that the tables below have an address to hand out even without
        // circuits. The context is still told the real count, which may be 0.
        const size_t circuitEntries = static_cast<size_t>(circuits > 0 ? circuits : 1);
        applyCounts.assign(circuitEntries, 0);
        restoreCounts.assign(circuitEntries, 0);
        // Every circuit entry gets room for all slots plus one: 3 circuits and 8 slots give 3 * 9
        // = 27 entries. The extra one also keeps the lists from being empty when there are no
        // slots.
        applyLists.assign(circuitEntries * (slots.size() + 1), 0);
        restoreLists.assign(circuitEntries * (slots.size() + 1), 0);
        circuitTable.assign(circuitEntries, -1);
        context.modSourceCount = static_cast<uint32_t>(laneCount);
        // From here on the context holds raw pointers into this owner's vectors. Growing or
        // reassigning one of them after engage() would leave the context with a stale address.
        context.modValues = modValues.data();
        context.modCurrentValues = modCurrent.data();
        context.laneActivity = laneActivity.data();
        context.workBuffer = workBuffer.data();
        context.workChannelCount = 16;
        context.secondWorkBuffer = dryBuffer.data();
        context.matrixSlotCount = static_cast<uint32_t>(slots.size());
        // data() of an empty vector may be null or not, so the case without slots is made a
        // definite null.
        context.matrixSlots = slots.empty() ? nullptr : slots.data();
        context.circuitCount = static_cast<uint32_t>(circuits);
        context.applyCounts = applyCounts.data();
        context.restoreCounts = restoreCounts.data();
        context.applyLists = applyLists.data();
        context.restoreLists = restoreLists.data();
        context.circuitTable = circuitTable.data();

        // The sizes are taken from the finished tree, which is why modules have to be added before
        // engage().
        paramBytes = AM_AudioObject::computeParamSize(root.get());
        stateBytes = AM_AudioObject::computeStateSize(root.get());
        const auto total = static_cast<size_t>(paramBytes + stateBytes);
        // One allocation serves both kinds of memory. An empty tree still gets 16 bytes, so the
        // cursors start from a real address.
        block = static_cast<uint8_t*>(AM_MALLOC(total > 0 ? total : 16));
        std::memset(block, 0, total > 0 ? total : 16);
        uint8_t* paramCursor = block;
        // Parameters lie first and state follows: with 100 parameter bytes the state starts at
        // block + 100. The call below takes the two cursors the other way round, state before
        // parameters.
        uint8_t* stateCursor = block + paramBytes;
        root->assignMemory(stateCursor, paramCursor, &context);

        // Numbering has to come before the table: the table broadcast carries a bare pointer
        // without a length, so the vector must already have its final size.
        int32_t moduleCount = 0;
        host.broadcast(nullptr, 0, AM_Msg::kModuleIndex, 0, &moduleCount);
        modules.assign(static_cast<size_t>(moduleCount), nullptr);
        host.broadcast(nullptr, 0, AM_Msg::kModuleTable, 0, modules.data());
        context.moduleTable = modules.data();
        context.moduleCount = static_cast<uint32_t>(moduleCount);
        root->linkMidiChain(&midiHead);
        root->linkGateChain(&gateHead);
        // Sized by the same count, so a module index selects the same module in modules and in
        // directory.
        directory.assign(static_cast<size_t>(moduleCount), AM_ModuleInfo{});
        host.broadcast(nullptr, AM_Kind::kAudioObject, AM_Msg::kFillDirectory, 0, directory.data());
        // The context has pointed at this table since above; its entries hold -1 until this pass.
        host.broadcast(nullptr, AM_Kind::kAudioObject, AM_Msg::kCircuitTable, 0,
                       circuitTable.data());
        // Must follow the directory pass: the manager can ask its owner for modules through
        // getNumModules() and getModuleInfo(), which answer from directory and would report none
        // before it is sized.
        paraMan->setupParameters(&context);
        root->prepareTree();
        root->resetTree();
    }

    // Runs one chunk (16-sample units) of the main loop, which runs the
    // manager's processing callback first.
    void render(uint32_t chunkLength = 4)
    {
        // Builds by hand the record for instance 0 of the main loop. Fields not set here stay
        // zero.
        AM_RunRecord record{};
        record.state = mainLoop->getInstanceState(0);
        record.parameters = mainLoop->getParameterBlock();
        record.module = mainLoop;
        record.process = mainLoop->getProcessFunction(&context);
        record.inherited = 2;
        record.stateFlags = 3;
        uint32_t offset = 0;
        record.process(&offset, &chunkLength, &record, &context);
        // Advanced after the call, so the processing function sees the count as it stood at the
        // start of the chunk. The unit is 16 samples: a default chunk adds 4, not 64. As the
        // length was passed by address, the value it holds after the call is what counts.
        context.runningBlockCounter += chunkLength;
    }

    // Internal ID of a module's parameter by the module's and the
    // parameter's short names, or -1.
    int32_t idOf(const char* module, const char* parameter) const
    {
        // Walks the internal table in ID order and returns the first match. Names are compared
        // exactly, including case.
        const ParamInfo* table = paraMan->getParamsInfo();
        for (int32_t id = 0; id < paraMan->getNumParams(); ++id)
        {
            // A row's module index is checked before it selects a directory entry, so rows that
            // belong to no listed module are skipped.
            const int32_t m = table[id].moduleIndex;
            if (m >= 0 && m < static_cast<int32_t>(directory.size()) &&
                std::strcmp(directory[static_cast<size_t>(m)].shortName, module) == 0 &&
                std::strcmp(table[id].shortName, parameter) == 0)
                return id;
        }
        return -1;
    }
    // Internal ID of one of the manager's own fixed parameters, the sum of three offsets: with a
    // parameter base of 0, a first fixed index of 12 and a fixed value of 3 the ID is 15.
    int32_t coreId(AM_Core::Fixed fixed) const
    {
        return paraMan->getParameterBase() + paraMan->getCoreLayout().firstFixed() + fixed;
    }
    // Takes a valid internal ID and does no range check, so test the result of idOf() for -1
    // before passing it on.
    const ParamInfo& info(int32_t id) const { return paraMan->getParamsInfo()[id]; }
    // The false selects internal IDs, the numbering that idOf() and coreId() return.
    float value(int32_t id) const { return paraMan->getParameterValue(id, false); }

    // ------------------------------------------------ AM_AudioOwner
    AM_ProcessContext* getProcessContext() override { return &context; }
    int32_t findParameterIndex(int32_t moduleIndex, int32_t localIndex) override
    {
        const ParamInfo* table = paraMan->getParamsInfo();
        // The check of table lets the question come before the manager has a parameter table; the
        // answer is then -1.
        for (int32_t id = 0; table && id < paraMan->getNumParams(); ++id)
            if (table[id].moduleIndex == moduleIndex && table[id].localIndex == localIndex)
                return id;
        return -1;
    }
    ParamInfo* getParamInfo(int32_t index, bool published) override
    {
        // Published numbers are first turned into internal IDs. With the published table {4, 7,
        // 9}, index 1 becomes 7 and index 3 becomes -1, which the range check below turns into a
        // null result.
        if (published)
            index = index >= 0 && index < paraMan->getNumPublished()
                        ? paraMan->getPublishedIDTable()[index]
                        : -1;
        return index >= 0 && index < paraMan->getNumParams() ? &paraMan->getParamsInfo()[index]
                                                             : nullptr;
    }
    float getParameterValue(int32_t index, bool published) override
    {
        // Here the manager does the translation itself, so the published flag is passed through.
        return paraMan->getParameterValue(index, published);
    }
    void setParameterValue(int32_t index, float value, bool published) override
    {
        // Counts calls, not successful changes: a call with an index out of range is counted too.
        ++ownerSets;
        if (published)
            index = index >= 0 && index < paraMan->getNumPublished()
                        ? paraMan->getPublishedIDTable()[index]
                        : -1;
        // The index is internal by now, hence the false, whichever numbering the caller used.
        paraMan->setParameterValue(index, value, context.sampleRate, false);
    }
    void callHost(int32_t code, intptr_t value) override { hostCalls.emplace_back(code, value); }
    AM_RandomGenerator& getRandomGenerator() override { return random; }

    // ---------------------------------------------- AM_ParaManOwner
    AM_AudioObject* getRootCircuit() override { return root.get(); }
    // extraSources raises only the number reported to the manager; the arrays that engage() sized
    // by lane do not grow with it.
    int32_t getModulationSourceCount() override { return modSources + extraSources; }
    int32_t getNumModules() override { return static_cast<int32_t>(directory.size()); }
    const AM_ModuleInfo* getModuleInfo(int32_t index) override
    {
        return index >= 0 && index < static_cast<int32_t>(directory.size())
                   ? &directory[static_cast<size_t>(index)]
                   : nullptr;
    }
    AM_AudioObject* findModuleObject(const char* name) override
    {
        // Either name of an entry will do, and the first entry that matches decides. The directory
        // holds no object pointers, so the object is then looked up in the tree by its module
        // index.
        for (const AM_ModuleInfo& entry : directory)
            if (std::strcmp(entry.displayName, name) == 0 ||
                std::strcmp(entry.shortName, name) == 0)
                return AM_AudioObject::findModule(root.get(), entry.moduleIndex);
        return nullptr;
    }
    bool hasModSources() override { return modSourcesFlag; }
    uint32_t getChannelsPerBus() override { return channelsPerBus; }
    const char* getProductName() override { return "QuintarXR"; }
    const char* getHostName() override { return hostName.c_str(); }
    const char* getPluginAPI() override { return pluginApi.c_str(); }
    bool getMultichannelLayout() override { return multichannelLayout; }
    void adjustParameters() override
    {
        // The hook is optional; calling an empty std::function would throw.
        if (onAdjust)
            onAdjust(*this);
    }
    // The mask folds any argument onto the two entries: 0 and 2 give the first default, 1 and 3
    // the second.
    int32_t getControllerDefault(int32_t which) override { return controllerDefaults[which & 1]; }
    void requestMatrixUpdate() override { ++matrixUpdates; }
    void unlearnParameter(int32_t id) override
    {
        learnCalls.push_back("unlearn " + std::to_string(id));
    }
    void learnParameter(int32_t id) override
    {
        learnCalls.push_back("learn " + std::to_string(id));
    }
    void addLearnParameter(int32_t id) override
    {
        learnCalls.push_back("add " + std::to_string(id));
    }
    void clearMidiAssignments() override { learnCalls.push_back("clear"); }
    const float* getLevels(int32_t which) override { return levels[which & 1]; }
    // Assigned, not counted: any number of requests leaves 2000. A test that wants to see a
    // further request has to clear the field first.
    void requestLevels() override { levelRequests = 2000; }
    float* getMeterValue(AM_OwnerMeter meter) override
    {
        // The enum value is the index as it stands, so it must stay below the six entries of
        // meters.
        return &meters[static_cast<size_t>(meter)];
    }
    void setOverride(int32_t which, uint32_t value) override
    {
        // A number outside 0 to 7 is dropped here and reads as 0 in getOverride(), the same as an
        // override that was never set.
        if (which >= 0 && which < kOverrides)
            overrides[which] = value;
    }
    uint32_t getOverride(int32_t which) override
    {
        return which >= 0 && which < kOverrides ? overrides[which] : 0;
    }
    bool receivePreferencesMessage(const char* subject, const char* body,
                                   AM_InterComObject*) override
    {
        // Stored as "subject|body", whatever the answer below is. Both strings must be non-null,
        // unlike in RecordingModule's InterCom records.
        preferenceMessages.push_back(std::string(subject) + "|" + body);
        return hasPreferences;
    }

    // Declared before root, as are the context and the random generator, so these three outlive
    // the tree.
    AM_ObjectHost host{256};
    AM_ProcessContext context;
    AM_RandomGenerator random;
    std::unique_ptr<AM_AudioObject> root;
    AM_MainLoopCircuit* mainLoop = nullptr;
    AM_ParaMan* paraMan = nullptr;
    AM_InterComObject* interCom = nullptr;
    uint8_t* block = nullptr;
    int64_t paramBytes = 0;
    int64_t stateBytes = 0;
    // Set to 1 again and counted anew by engage(); a test that wants another number reported uses
    // extraSources.
    int32_t modSources = 1;
    // Sources the owner reports beyond those the modules took.
    int32_t extraSources = 0;
    int32_t matrixSlots = 0;
    std::vector<AM_AudioObject*> modules;
    std::vector<AM_ModuleInfo> directory;
    std::vector<float> modValues;
    std::vector<float> modCurrent;
    std::vector<uint32_t> laneActivity;
    std::vector<float> workBuffer;
    std::vector<float> dryBuffer;
    std::vector<AM_MatrixSlot> slots;
    std::vector<uint32_t> applyCounts;
    std::vector<uint32_t> restoreCounts;
    std::vector<uint32_t> applyLists;
    std::vector<uint32_t> restoreLists;
    std::vector<int32_t> circuitTable;
    AM_MidiEventChain midiHead;
    AM_GateEventChain gateHead;

    // What the manager is told and asks.
    bool modSourcesFlag = true;
    uint32_t channelsPerBus = 2;
    std::string hostName = "unknown";
    std::string pluginApi = "VST3";
    bool multichannelLayout = true;
    bool hasPreferences = true;
    int32_t controllerDefaults[2] = {2, 11};
    static constexpr int32_t kOverrides = 8;
    uint32_t overrides[kOverrides] = {};
    // Receives the owner itself, so a test can change parameters from inside the manager's adjust
    // request.
    std::function<void(ParamTestOwner&)> onAdjust;
    int32_t matrixUpdates = 0;
    int32_t ownerSets = 0;
    int32_t levelRequests = 0;
    float levels[2][16] = {};
    float meters[6] = {};
    std::vector<std::pair<int32_t, intptr_t>> hostCalls;
    std::vector<std::string> learnCalls;
    std::vector<std::string> preferenceMessages;
};

// A TestModule that records what the parameter manager tells it: sets,
// data-block sets, message 16 from other modules and InterCom messages. Its
// storage can be replaced per parameter (a null entry: no storage), and its
// modulation sources can carry flags of their own.
class RecordingModule : public TestModule
{
public:
    using TestModule::TestModule;

    void* getParameterPointer(int32_t localIndex) override
    {
        // Uses find() because a null entry and a missing entry mean different things: null is
        // returned as "no storage", missing falls back to TestModule's storage. The subscript
        // operator would insert null entries and blur the two.
        const auto found = storageFor.find(localIndex);
        if (found != storageFor.end())
            return found->second;
        return TestModule::getParameterPointer(localIndex);
    }
    void setParameter(int32_t localIndex, float value, float) override
    {
        // The set is only recorded; TestModule's own setParameter is not called. The record is
        // made before the hook runs, so onSet already finds its own call at the end of sets.
        sets.emplace_back(localIndex, value);
        if (onSet)
            onSet(localIndex, value);
    }
    void setParameterComplex(int32_t localIndex, const void* data, uint32_t size) override
    {
        // Copies exactly size bytes, so zero bytes inside the data are kept and the sender may
        // reuse its buffer afterwards.
        complexSets.emplace_back(localIndex, std::string(static_cast<const char*>(data), size));
    }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override
    {
        if (message == AM_Msg::kProcessChanged)
            announcements.push_back(static_cast<int32_t>(argument));
        // Every message is passed on, the recorded one included, because the index, table and
        // directory broadcasts of engage() arrive through this same method.
        TestModule::receiveMessage(sender, message, argument, pointer);
    }
    void receiveInterComMessage(const char* subject, const char* body) override
    {
        // A null subject or body is written as "(null)", which keeps it distinct from an empty
        // string in the record.
        interComMessages.push_back(std::string(subject ? subject : "(null)") + "|" +
                                   (body ? body : "(null)"));
    }
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override
    {
        // TestModule fills the entry first and the flags are replaced afterwards; in the other
        // order its fill could overwrite them. Sources beyond the end of sourceFlags keep what
        // TestModule wrote.
        TestModule::getModSourceName(n, entry);
        if (n >= 0 && n < static_cast<int32_t>(sourceFlags.size()))
            entry->flags = sourceFlags[static_cast<size_t>(n)];
    }

    // Holds borrowed pointers: the storage belongs to the test and has to live as long as the
    // module can be asked for it.
    std::map<int32_t, void*> storageFor;
    std::vector<uint32_t> sourceFlags;
    std::vector<std::pair<int32_t, float>> sets;
    std::vector<std::pair<int32_t, std::string>> complexSets;
    std::vector<int32_t> announcements;
    std::vector<std::string> interComMessages;
    std::function<void(int32_t, float)> onSet;
};

// The parameters of RecorderPatch's recording module.
enum RecorderLocal : int32_t
{
    // The values are local indices, so their order must match the rows of shape.params in
    // RecorderPatch. A row inserted in one place only would shift every later ID; kWrp, for
    // example, is 3 and has to stay the fourth row.
    kInt,
    kFlt,
    kSmo,
    kWrp,
    kAng,
    kAll,
    kNoSt,
    kAnn,
    kBlob,
    kText,
    kCmd,
    kRef,
};

// A main loop with the manager, a recording module whose parameters cover
// the kinds the set path tells apart, and a second one that observes
// message 16.
struct RecorderPatch
{
    RecorderPatch()
    {
        ModuleShape shape;
        shape.paramBytes = 64;
        shape.params = {
            intParam("Int", "Integer", -10, 10, 0),
            floatParam("Flt", "Float", -10, 10, 0),
            floatParam("Smo", "Smooth", 0, 100, 0).withFlags(0x2),
            floatParam("Wrp", "Wrap", 0, 360, 0).withFlags(0x202),
            floatParam("Ang", "Angle", -180, 180, 0).withFlags(0x202),
            floatParam("All", "Always", 0, 1, 0).withFlags(0x80),
            floatParam("NoSt", "No Storage", 0, 1, 0),
            intParam("Ann", "Announce", 0, 1, 0).withFlags(0x20),
            AM_paramRow("Blob", "Blob", AM_ParamType::kDataBlock, 0, 8, 0),
            AM_paramRow("Text", "Text", AM_ParamType::kTextBlock, 0, 16, 0),
            AM_paramRow("Cmd", "Command", AM_ParamType::kDataBlock, 0, 8, 0).withFlags(0x80),
            AM_paramRow("Ref", "Reference", AM_ParamType::kReference, -1, 0, -1),
        };
        rec = new RecordingModule(&owner, "Rec: Recorder", shape);
        // The replacements are in place before engage(), so the manager's set-up already meets
        // them. The data and text rows get buffers of this patch as large as their maximum of 8 or
        // 16; "NoSt" and "Ref" are left without storage on purpose.
        rec->storageFor[kNoSt] = nullptr;
        rec->storageFor[kBlob] = blob;
        rec->storageFor[kText] = text;
        rec->storageFor[kCmd] = command;
        rec->storageFor[kRef] = nullptr;
        owner.addToMainLoop(rec);
        ModuleShape observerShape;
        observer = new RecordingModule(&owner, "Obs: Observer", observerShape);
        owner.addToMainLoop(observer);
        owner.engage();
        // Read after engage(), which runs the manager's set-up. id() adds the local index to it:
        // with a base of 40, kWrp has the ID 43.
        base = rec->getParameterBase();
    }

    int32_t id(RecorderLocal local) const { return base + local; }
    // Reads the module's storage directly, past the manager, so it shows what a set really wrote.
    // Not for kNoSt and kRef, whose pointer is null.
    float stored(RecorderLocal local) const
    {
        return *static_cast<float*>(rec->getParameterPointer(local));
    }
    int32_t storedInt(RecorderLocal local) const
    {
        int32_t value;
        // Copies the bytes instead of converting, for parameters whose storage holds an integer;
        // stored() would read the same bits as a float.
        std::memcpy(&value, rec->getParameterPointer(local), sizeof value);
        return value;
    }
    AM_ParaMan& manager() const { return *owner.paraMan; }
    void set(RecorderLocal local, float value, bool immediate = false)
    {
        owner.paraMan->setParam(id(local), value, 44100.0f, immediate);
    }
    void blocks(int n)
    {
        // Calls the manager's processing alone. The other modules do not run and this helper does
        // not advance the context's block counter, in contrast to owner.render().
        for (int k = 0; k < n; ++k)
            owner.paraMan->processBlock();
    }

    ParamTestOwner owner;
    RecordingModule* rec = nullptr;
    RecordingModule* observer = nullptr;
    int32_t base = 0;
    char blob[8] = {};
    char text[16] = {};
    char command[8] = {};
};

// The modules of the test patch.
struct ParamTestPatch
{
    // Plain pointers for access only; the modules are handed to the owner's tree and must not be
    // deleted through them.
    AM_VoiceCircuit* voice = nullptr;
    TestModule* env = nullptr;
    TestModule* osc1 = nullptr;
    TestModule* osc2 = nullptr;
    TestModule* filter = nullptr;
    TestModule* lfo = nullptr;
    TestModule* delay = nullptr;
};

// Builds the test patch into owner (before engage): a voice circuit with an
// envelope, two oscillators and a filter, then an LFO and a delay in the
// main loop. Published, smoothed, wrapping, meta-targetable, selector and
// revision flags are spread over the modules so that the table shows them.
inline ParamTestPatch buildParamTestPatch(ParamTestOwner& owner)
{
    ParamTestPatch patch;
    patch.voice = new AM_VoiceCircuit(&owner, 2);

    ModuleShape env;
    env.stateBytes = 20;
    env.paramBytes = 12;
    env.kindBits = AM_Kind::kGateChain;
    env.modOutputs = 1;
    // Flags are bit sets: 0xE is 0x2, 0x4 and 0x8 together, so "Rel" has the bits of "Att" plus
    // 0x8.
    env.params = {floatParam("Att", "Attack", 0, 100, 10).withFlags(0x6),
                  floatParam("Rel", "Release", 0, 100, 30).withFlags(0xE),
                  intParam("Src", "Env Source", 0, 0, 0).withFlags(0x14)};
    patch.env = new TestModule(&owner, "Env1: Envelope1", env);

    ModuleShape osc;
    osc.stateBytes = 40;
    osc.paramBytes = 16;
    osc.kindBits = AM_Kind::kMidiChain | AM_Kind::kHasSwitch;
    osc.params = {intParam("Wave", "Waveform", 0, 3, 0).withFlags(0x4),
                  floatParam("Pitch", "Pitch", -24, 24, 0).withFlags(0x6).withRevision(8200),
                  floatParam("Lvl", "Level", 0, 100, 80).withFlags(0xC),
                  floatParam("Phase", "Phase", 0, 360, 0).withFlags(0x206)};
    patch.osc1 = new TestModule(&owner, "Osc1: Oscillator1", osc);
    // Both oscillators share one shape, so each of their short parameter names occurs twice in the
    // table. idOf() needs the module name to tell them apart.
    patch.osc2 = new TestModule(&owner, "Osc2: Oscillator2", osc);

    ModuleShape filter;
    filter.stateBytes = 36;
    filter.paramBytes = 8;
    filter.channels = 2;
    filter.kindBits = AM_Kind::kHasSwitch | AM_Kind::kGateChain;
    filter.params = {floatParam("Cut", "Cutoff", 0, 127, 64).withFlags(0xE),
                     floatParam("Res", "Resonance", 0, 100, 0).withFlags(0x4)};
    patch.filter = new TestModule(&owner, "VCF: Filter", filter);

    ModuleShape lfo;
    lfo.stateBytes = 32;
    lfo.paramBytes = 8;
    lfo.modOutputs = 2;
    lfo.params = {floatParam("Rate", "LFO Rate", 0, 20, 2).withFlags(0x6),
                  intParam("MSrc", "Mod Source", 0, 0, 0).withFlags(0x14)};
    patch.lfo = new TestModule(&owner, "Lfo: LFO Main", lfo);

    ModuleShape delay;
    delay.stateBytes = 1000;
    delay.paramBytes = 8;
    delay.channels = 2;
    delay.kindBits = AM_Kind::kHasSwitch;
    delay.params = {floatParam("Time", "Delay Time", 0, 2000, 250).withFlags(0x4),
                    floatParam("Fb", "Feedback", 0, 100, 40).withFlags(0x4).withRevision(9000)};
    patch.delay = new TestModule(&owner, "Dly: Delay", delay);
    patch.delay->setIOChannels(0, 0);

    // The order of these calls and of the three below is part of the fixed patch. The table is
    // printed by ID, so a different order can move rows and break the comparison with the golden
    // file.
    patch.voice->add(patch.env);
    patch.voice->add(patch.osc1);
    patch.voice->add(patch.osc2);
    patch.voice->add(patch.filter);
    owner.addToMainLoop(patch.voice);
    owner.addToMainLoop(patch.lfo);
    owner.addToMainLoop(patch.delay);
    patch.voice->setGroupNumber(1, true, false);
    return patch;
}

// One line per parameter: ID, short name, long name, type, minimum,
// maximum, default, published ID.
inline std::string describeParameterTable(const AM_ParaMan& manager)
{
    std::string out = "ID | short | long | type | min | max | default | published\n";
    const ParamInfo* table = manager.getParamsInfo();
    for (int32_t id = 0; id < manager.getNumParams(); ++id)
    {
        const ParamInfo& info = table[id];
        // Longer lines would be cut to 255 characters and lose their line break, so names in the
        // patch have to stay short.
        char line[256];
        // %g prints at most six significant digits and no trailing zeros: a maximum of 127 appears
        // as "127". The last column, the published ID, is taken from the row's spare field.
        std::snprintf(line, sizeof line, "%d | %s | %s | 0x%X | %g | %g | %g | %d\n", id,
                      info.shortName, info.longName, info.type, static_cast<double>(info.minValue),
                      static_cast<double>(info.maxValue), static_cast<double>(info.defaultValue),
                      static_cast<int32_t>(info.spare));
        out += line;
    }
    return out;
}

} // namespace qxr_test
