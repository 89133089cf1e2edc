// The base of every audio module, circuit and manager object: a tree node
// that takes part in the MIDI and gate event chains, describes its
// parameters, gets its state and parameter block carved out of one shared
// block, publishes modulation outputs and hands out its process function.
//
// Thread: construction, add, the set-up messages, memory assignment,
// prepareTree, resetTree and randomize run on the thread that engages or
// edits the instance; process functions and the event chains run on the
// audio thread, never allocate and never lock.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Text.h"
#include "AudioModulesFrame/framework/AM_MidiEventTypes.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_RelaxedValue.h"
#include "AudioModulesFrame/framework/ParamInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>

class AM_AudioObject;
class AM_AudioObjectMethod;
class AM_AudioOwner;
class AM_InObject;
struct AM_ProcessContext;
struct AM_RunRecord;
class AM_VoiceBatch;

// Every process function: chunk offset and length in units of 16 samples,
// the run record of the module and the process context. Thread: audio.
using AM_ProcessFunction = void (*)(uint32_t* chunkOffset, uint32_t* chunkLength,
                                    AM_RunRecord* record, AM_ProcessContext* context);

// One module instance in a circuit's run list.
struct AM_RunRecord
{
    float* state;      // the instance's state
    float* parameters; // the module's parameter block, or a modulated copy
    AM_AudioObject* module;
    AM_ProcessFunction process; // null: the module is not run
    uint8_t inputChannel;
    uint8_t outputChannel;
    uint8_t inherited; // copied from the circuit's own record before each run
    uint8_t flag;
    uint8_t modulation; // handed to the in-objects
    // Bit 0: the module's switch is on. A module run for a voice of the
    // voice circuit sets kVoiceFinished when that voice has ended (an
    // envelope at the end of its release). The editor's thread reads the
    // words of a circuit's own records (shouldRun, through the latency
    // query) while the audio thread writes them: the audio side writes those
    // with storeStateFlags, and other threads read with loadStateFlags.
    uint32_t stateFlags;
    uint8_t fading;     // 1 while a bypass cross-fade runs
    float fadeTime;     // seconds
    float fadePosition; // share of the dry signal: 0 fully on, 1 bypassed
    uint8_t fadeTowardBypass;
    uint64_t fadeStart; // block counter when the fade was requested
    // The voice the voice circuit runs the module for, and the offset in
    // floats of that voice's state from voice 0's (0 outside voice circuits).
    uint8_t voice;
    int32_t stateOffset;

    static constexpr uint32_t kVoiceFinished = 0x20;
    // Set by AM_VoiceBatch::deferThroughRecord: the voice's call waits for
    // its batch.
    static constexpr uint32_t kVoiceDeferred = 0x40;
    // Set by a circuit that put the chunk off (it runs later, in a row):
    // none of the circuit's modules ran, so its lanes hold nothing of the
    // chunk to publish.
    static constexpr uint32_t kChunkPutOff = 0x80;

    // Thread: audio (the records of a circuit's header).
    void storeStateFlags(uint32_t flags) { AM_Relaxed::store<uint32_t>(&stateFlags, flags); }
    // Thread: any.
    uint32_t loadStateFlags() const { return AM_Relaxed::load<uint32_t>(&stateFlags); }
};

// Entry of the module directory (AM_Msg::kFillDirectory).
struct AM_ModuleInfo
{
    char shortName[32];
    char displayName[24];
    int32_t moduleIndex;
    int32_t groupNumber;
    uint8_t directoryFlag;
};

// Entry of the parameter manager's table of modulation source names
// (AM_Msg::kModSourceNames), one per global modulation index.
struct AM_ModSourceInfo
{
    char name[24];
    uint32_t flags;
    uint32_t count;
};

// Memory shared by several audio objects; freed with its last holder.
struct AM_SharedMemoryRec
{
    void* data;
    int32_t size;
    AM_AudioObject* owner;
    int32_t holders;
};

// Link of the list of in-objects that modulate a module's parameters.
struct AM_InObjectLink
{
    AM_InObjectLink* next;
    AM_InObject* object;
};

// The sender of AM_Msg::kInterCom (the InterCom object) offers the message being
// delivered through this face.
class AM_InterComSender
{
public:
    virtual ~AM_InterComSender() = default;
    virtual const char* getCurrentSubject() const = 0;
    virtual const char* getCurrentBody() const = 0;
};

// Member of the MIDI event chain; type is one of AM_MidiEventType. Thread:
// audio.
class AM_MidiEventChain
{
public:
    virtual ~AM_MidiEventChain() = default;
    virtual void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                                  int32_t timestamp);
    // receiveMidiEvent, then passMidiEvent.
    virtual void handleMidiEvent(int32_t type, int32_t id, float field1, float field2,
                                 int32_t timestamp);
    virtual void passMidiEvent(int32_t type, int32_t id, float field1, float field2,
                               int32_t timestamp);
    AM_MidiEventChain* getNextMidi() const { return nextMidi; }
    void setNextMidi(AM_MidiEventChain* member) { nextMidi = member; }

protected:
    AM_MidiEventChain* nextMidi = nullptr;
};

// Member of the gate event chain; the five values pass unchanged.
// Thread: audio.
class AM_GateEventChain
{
public:
    virtual ~AM_GateEventChain() = default;
    virtual void receiveGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e);
    virtual void handleGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e);
    virtual void passGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e);
    AM_GateEventChain* getNextGate() const { return nextGate; }
    void setNextGate(AM_GateEventChain* member) { nextGate = member; }

protected:
    AM_GateEventChain* nextGate = nullptr;
};

class AM_AudioObject : public AM_Tree, public AM_MidiEventChain, public AM_GateEventChain
{
public:
    static constexpr int kNameBytes = 32;
    static constexpr int kShortNameMax = 7;
    // Global modulation indices 1 to 46 fit the two usage words.
    static constexpr int kMaxModIndex = 46;

    // name: by convention "Short: Long name"; null gives "untitled". Longer
    // names are cut to 31 characters.
    AM_AudioObject(AM_AudioOwner* owner, const char* name);
    // Releases this object's hold on shared memory, then deletes the
    // subtree and later siblings as every tree node does.
    ~AM_AudioObject() override;

    using AM_Tree::findByName;
    const char* getName() const override { return instanceName; }
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;

    // Adds module as the last child (logging a short-name conflict with any
    // object of the tree, and adding it all the same) and hands it this
    // object's group number. Returns whether the module joined; the tree
    // owns a module that joined, the caller one that was refused.
    virtual bool add(AM_AudioObject* module);
    virtual void trace(const char* label, AM_RunRecord* record);
    // Bytes of per-voice state of one instance.
    virtual int32_t getStateSize() = 0;
    // Bytes of the parameter block.
    virtual int32_t getParameterBlockSize() = 0;
    // Own latency while running, plus the later siblings' and, for a
    // circuit, the children's.
    virtual int32_t getLatency();
    virtual bool usesParameterCopy();
    // The module's face for computing several voices of a chunk together,
    // or null (the default): the voice circuit runs it voice by voice.
    virtual AM_VoiceBatch* getVoiceBatch();
    virtual void prepare();
    virtual void setRevision(uint32_t number);
    virtual uint32_t getRevision();
    virtual void voicesChanged();
    // Zeroed memory of at least size bytes shared with the objects that
    // take the same record; grows (losing its contents) when asked for more.
    virtual void* getSharedMemory(int32_t size);
    // Takes the record if this object holds none; otherwise refuses it.
    virtual void setSharedMemory(AM_SharedMemoryRec* record);
    // A shorter name matches as a prefix; a name of the same length matches
    // when all but its last character agree.
    virtual bool matchesShortName(const char* name);

    virtual ParamInfo* getParameterInfo(int32_t localIndex);
    // Points names at the value names of the parameter and returns their
    // number, or 0 when it has none.
    virtual int32_t getValueNames(int32_t localIndex, const AM_String32** names);
    virtual void* getParameterPointer(int32_t localIndex);
    virtual float getParameterValue(int32_t localIndex);
    virtual void* getParameterData(int32_t localIndex);
    // Thread: audio or user interface (where the parameter manager sets).
    virtual void setParameter(int32_t localIndex, float value, float sampleRate);
    virtual void setParameterComplex(int32_t localIndex, const void* data, uint32_t size);
    // Thread: the setting side (never audio). A set of a data block now waits
    // for the audio thread, which copies it into storage at the start of its
    // next callback; block is the whole block as it will then stand. A module
    // may prepare there what the block will need on the audio thread (the
    // base does nothing).
    virtual void onDataBlockQueued(int32_t localIndex, const void* block);
    // Thread: any. The default of a data-block parameter, for a full preset
    // that does not carry it, as bytes that the loader sets like a preset's
    // block (so that, while the instance plays, it waits for the audio
    // thread in order with the other sets), with their count in *bytes;
    // null when the module has no such default (the base).
    virtual const void* getParameterComplexDefault(int32_t localIndex, uint32_t* bytes);
    // Thread: wherever the parameter manager applies a set. How the parameter
    // manager tells the module of a change: the base calls setParameter with
    // *value. A module whose parameter names another parameter (a parameter
    // reference) may correct *value, which then becomes the current value.
    virtual void updateParameter(int32_t localIndex, float* value, float sampleRate);
    virtual void setParameterThroughOwner(int32_t localIndex, float value, bool notifyHost);
    virtual float getParameterThroughOwner(int32_t localIndex);
    virtual int32_t getParameterBase();

    // The function that circuits call for this object; the base gives one
    // that calls process of the record's module.
    virtual AM_ProcessFunction getProcessFunction(AM_ProcessContext* context);
    // Thread: audio.
    virtual void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                         AM_ProcessContext* context);
    virtual bool hasModulationOutputs();
    virtual void reset();
    // Names entry after the instance name's long part ("%s %d" with n when
    // the object has more than one output), source category 10, count 1.
    virtual void getModSourceName(int32_t n, AM_ModSourceInfo* entry);
    // The module's own list of source names (32-character entries) that its
    // selectors, and those of modules that keep their values in its
    // parameter block, choose from; the base has none (0 and null).
    virtual int32_t getSourceCount();
    virtual const AM_String32* getSourceNames();
    // Thread: audio. Answers a question asked as text (a module asking
    // another for a value) into answer; returns whether it answered. The
    // base answers nothing.
    virtual bool textRequest(const char* text, float* answer);
    // Thread: the preset reader's. Scripts reach a data block's named
    // members and methods through these: parts are the script path's parts
    // (module, parameter, member ...), count their number. The base answers
    // false: none of its blocks has members.
    virtual bool writeParameterPath(int32_t localIndex, const char (*parts)[32], int32_t count,
                                    float value);
    virtual bool readParameterPath(int32_t localIndex, const char (*parts)[32], int32_t count,
                                   float* out);
    virtual bool callParameterMethod(int32_t localIndex, const char (*parts)[32], int32_t count,
                                     intptr_t c, void* a, int32_t b);
    // Thread: the preset reader's. The method record (owned by the caller
    // from then on) of a method a script calls on this module, or null; the
    // base has no methods.
    virtual AM_AudioObjectMethod* getMethod(const char* name, int32_t depth);
    virtual void setGroupNumber(int32_t number, bool toChildren, bool toSiblings);
    virtual int32_t getGroupNumber();
    virtual void changeUseCount(bool up);
    virtual bool isUsed();
    // Thread: audio. Whether the module has work under way with another
    // thread (a build it asked for, or one handed over to it that its next
    // chunk takes): while it has, a circuit runs its chunks when they come
    // instead of putting them off. The base has none.
    virtual bool hasWorkWithOtherThreads() const { return false; }
    // Thread: any. Moves on whenever any module's use count changes or a
    // module is added, so that what was learnt of isUsed() can be kept until
    // it does.
    static uint32_t useEpoch();
    // Returns null when a new list starts under a new key, else the previous
    // last link, which the caller chains to the new one.
    virtual AM_InObjectLink* appendInObject(AM_InObjectLink* link, uint64_t key);
    virtual AM_InObjectLink* getFirstInObject();
    virtual AM_InObjectLink* getLastInObject();
    virtual void dumpDiagnostics(void* data);
    virtual void setTestValue(float* value);
    virtual void printTestValue(const char* label);
    // Moves every own integer and float parameter (except hidden, not
    // stored and locked ones) toward a random value by amount percent,
    // through the owner's parameter provider; the host callback is told of
    // each value that moved.
    virtual void randomize(float amount);
    // Modules whose switch follows this module's; returns their number.
    virtual int32_t getLinkedModules(AM_AudioObject*** list);
    // Appends the MIDI members of the subtree and the later siblings, in
    // pre-order, after tail; returns the new tail.
    virtual AM_MidiEventChain* linkMidiChain(AM_MidiEventChain* tail);
    virtual AM_GateEventChain* linkGateChain(AM_GateEventChain* tail);
    // Takes state and parameters at the two cursors and advances them, for
    // the subtree and the later siblings; the cursors must lie in a block
    // of the sizes computeStateSize and computeParamSize reported.
    virtual void assignMemory(uint8_t*& stateCursor, uint8_t*& paramCursor,
                              AM_ProcessContext* context);
    virtual void setup(AM_ProcessContext* context);
    virtual void prepareTree();
    // Copies voice 0 of the state into copies 1 to voices - 1, stride bytes
    // apart, for the subtree and the later siblings.
    virtual void setVoices(int32_t voiceCount, int32_t stride);
    virtual int32_t countTreeParameters(bool deep);
    // Parameters numbered in pre-order; null past the end. Asserts when an
    // object gives no descriptor for one of its declared parameters.
    virtual ParamInfo* getTreeParameterInfo(int32_t index);
    // Copies the descriptor and fills its module and local index; returns
    // false when the index lies past the end.
    virtual bool copyTreeParameterInfo(int32_t index, ParamInfo* out);
    virtual void* getTreeParameterPointer(int32_t index);
    virtual void setParameterBase(int32_t base);
    virtual float* getInstanceState(int32_t instance);
    virtual float* getParameterBlock();
    virtual void resetTree();
    virtual void randomizeTree(float amount);
    virtual int32_t getModuleIndex();
    virtual bool isActiveFor(AM_ProcessContext* context);
    virtual bool shouldRun(int32_t moduleIndexAsked);
    virtual bool isRunning();
    virtual void setAlwaysActive(bool on);
    virtual void receiveInterComMessage(const char* subject, const char* body);
    virtual int32_t getChannels();
    virtual void setIOSpec(int32_t first, int32_t second);
    virtual int32_t getIOFirst();
    virtual int32_t getIOSecond();
    virtual void setSideChainBuffer(int32_t sideChain, float* const* buffers);

    // Pre-order searches of root's subtree and later siblings.
    static AM_AudioObject* findByName(AM_AudioObject* root, const char* name);
    static AM_AudioObject* findByShortName(AM_AudioObject* root, const char* name);
    static AM_AudioObject* findModule(AM_AudioObject* root, int32_t moduleIndex);
    // Bytes of state (with voice copies) and of parameters of root's subtree
    // and later siblings; both also set each object's strides.
    static int64_t computeStateSize(AM_AudioObject* root);
    static int64_t computeParamSize(AM_AudioObject* root);
    // Sizes round up to 16 bytes.
    static int64_t roundUp16(int64_t bytes) { return (bytes + 15) & ~int64_t{15}; }
    // The audio object behind a tree node, or null for other nodes.
    static AM_AudioObject* asAudio(AM_Tree* node);
    AM_AudioObject* asAudioObject() override { return this; }

    AM_AudioOwner* getOwner() const { return owner; }
    const char* getShortName() const { return shortName; }
    bool isCircuit() const { return hasKind(AM_Kind::kAudioCircuit); }
    AM_AudioObject* getParentObject() const { return asAudio(parent); }
    AM_AudioObject* getFirstChildObject() const { return asAudio(firstChild); }
    AM_AudioObject* getNextObject() const { return asAudio(next); }
    int32_t getParameterCount() const { return parameterCount; }
    int32_t getStateStride() const { return stateStride; }
    int32_t getParamStride() const { return paramStride; }
    int32_t getVoices() const { return voices; }
    int32_t getVoiceStride() const { return voiceStride; }
    int32_t getChildVoices() const { return childVoices; }
    void setChildVoices(int32_t n) { childVoices = n; }
    int32_t getInstances() const { return instances; }
    void setInstances(int32_t n) { instances = n; }
    int32_t getModulationOutputs() const { return modOutputs; }
    void setModulationOutputs(int32_t n)
    {
        modOutputs = n;
        layoutChanged();
    }
    int32_t getFirstModulationOutput() const { return firstModOutput; }
    int32_t getSecondIndexCount() const { return secondIndexCount; }
    void setSecondIndexCount(int32_t n) { secondIndexCount = n; }
    int32_t getFirstSecondIndex() const { return firstSecondIndex; }
    uint32_t getModUsage(int word) const { return modUsage[word & 1]; }
    int32_t getCircuitIndex() const { return circuitIndex; }
    int32_t getUseCount() const { return useCount; }
    float* getState() const { return state; }
    void setLatencySamples(int32_t samples) { latency = samples; }
    uint8_t getDirectoryFlag() const { return directoryFlag; }
    const uint32_t* getConstants() const { return constants; }
    AM_SharedMemoryRec* getSharedMemoryRecord() const { return sharedMemory; }

protected:
    // The state of one voice of a per-voice module, voiceStride bytes
    // (rounded down to whole floats) after voice 0's; null outside
    // 0 .. voices - 1 or before the memory is laid out.
    template <class State>
    State* voiceStateAt(int32_t voice) const
    {
        if (!state || voice < 0 || voice >= voices)
            return nullptr;
        const size_t step = static_cast<size_t>(voiceStride) & ~size_t{3};
        return reinterpret_cast<State*>(reinterpret_cast<uint8_t*>(state) +
                                        static_cast<size_t>(voice) * step);
    }

    int32_t latency = 0;
    uint64_t inObjectKey = 0xFFFFFFFFu;
    AM_InObjectLink* firstInObject = nullptr;
    AM_InObjectLink* lastInObject = nullptr;
    float* testValue = nullptr;
    AM_AudioOwner* owner = nullptr;
    char instanceName[kNameBytes] = {};
    char shortName[kNameBytes] = {};
    uint8_t directoryFlag = 0;
    int32_t stateStride = 0; // floats, all instances together
    int32_t paramStride = 0; // floats
    int32_t flagWord = 0;
    int32_t childVoices = 1;
    int32_t voiceStride = 0; // bytes between voice copies
    int32_t voices = 1;
    int32_t parameterCount = 0;
    int32_t channels = 1;
    int32_t ioFirst = 0;
    int32_t ioSecond = 0;
    int32_t instances = 1;
    int32_t modOutputs = 0;
    int32_t firstModOutput = 0;
    int32_t secondIndexCount = 0;
    int32_t firstSecondIndex = 0;
    uint32_t modUsage[2] = {0, 0};
    int32_t parameterBase = 0;
    int32_t moduleIndex = 0;
    int32_t groupNumber = -1;
    int32_t circuitIndex = -1;
    int32_t useCount = 0;
    uint32_t revision = 0;
    float* state = nullptr;
    float* paramBlock = nullptr;
    AM_SharedMemoryRec* sharedMemory = nullptr;
    uint32_t constants[32] = {};

private:
    void takeModulationIndices(int32_t* counter);
    void fillDirectoryEntry(AM_ModuleInfo* directory);
};

// An object that modulates the parameters of the module it is attached to.
// No module of the system attaches one yet; the circuits walk the lists.
class AM_InObject : public AM_AudioObject
{
public:
    using AM_AudioObject::AM_AudioObject;
    // Thread: audio. Applies this object's modulation to parameters and
    // answers whether it changed anything.
    virtual bool applyModulation(AM_InObjectLink* link, uint8_t modulation, uint32_t lastIndex,
                                 AM_ProcessContext* context, float* parameters, int32_t flags) = 0;
    // Thread: audio. Takes the modulation back from module.
    virtual void takeBackModulation(AM_AudioObject* module) = 0;
    AM_InObject* getPreviousInObject() const { return previousInObject; }
    void setPreviousInObject(AM_InObject* object) { previousInObject = object; }

private:
    AM_InObject* previousInObject = nullptr;
};

// The process function a module class hands the circuits: its own process
// member, reached without virtual dispatch. Thread: audio.
template <class Module>
void AM_moduleProcess(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                      AM_ProcessContext* context)
{
    static_cast<Module*>(record->module)
        ->Module::process(chunkOffset, chunkLength, record, context);
}

// Row localIndex of a module's parameter table (a std::array) by address,
// const for a const table; null outside the table.
template <class Table>
auto AM_tableRow(Table& table, int32_t localIndex) -> decltype(table.data())
{
    if (localIndex < 0 || localIndex >= static_cast<int32_t>(table.size()))
        return nullptr;
    return table.data() + localIndex;
}

// Row localIndex of a module's parameter table, copied into the module's
// descriptor buffer (the next call overwrites it); null outside the table.
template <size_t N>
ParamInfo* AM_copyTableRow(const std::array<ParamInfo, N>& table, int32_t localIndex,
                           ParamInfo& buffer)
{
    const ParamInfo* row = AM_tableRow(table, localIndex);
    if (!row)
        return nullptr;
    buffer = *row;
    return &buffer;
}

// Hands out a value-name list: its entries through names (when given) and
// its length.
template <size_t N>
int32_t AM_giveValueNames(const std::array<AM_String32, N>& list, const AM_String32** names)
{
    if (names)
        *names = list.data();
    return static_cast<int32_t>(N);
}
