// The circuit: an audio object that owns modules as its children, turns
// them into a run list kept in its parameter block, and runs them chunk by
// chunk with the modulation matrix applied and bypass cross-fades while a
// module is switched on or off.
//
// Thread: add, setup, addRoutingParameter and setModule run on the engaging
// thread; setParameter where the parameter manager sets parameters; the
// process function, runModule and runModuleFading on the audio thread,
// without allocating or locking.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstddef>
#include <cstdint>

// A routing parameter of a circuit.
struct AM_RoutingRecord
{
    uint32_t choices;
    const AM_String32* valueNames; // null: no names
    ParamInfo info;
};

// Header of a circuit's parameter block; the switch values, the run records
// and the run order follow it.
struct AM_CircuitParams
{
    static constexpr int kMaxRoutings = 8;
    static constexpr int kActiveListBytes = 64;

    uint32_t runCount;
    uint32_t orderLength; // entries of the run order that the process executes
    AM_RunRecord* runs;
    uint32_t* runOrder;
    uint32_t circuitIndex;
    int32_t routingValues[kMaxRoutings];
    uint32_t switchCount;
    uint8_t activeList[kActiveListBytes]; // run indices ended by 0xFF
    uint8_t usedFlags[kActiveListBytes];
    uint32_t* switchValues; // pairs (value, run index)
    uint8_t* dataEnd;       // first byte after the circuit's data, 16-byte aligned
};

// A circuit's own state: the chunk being processed.
struct AM_CircuitState
{
    uint32_t chunkLength;
    uint32_t chunkOffset;
    uint8_t* afterState;
};

// The answer to AM_Msg::kSampleTable: a built-in table of 8-bit audio samples whose
// zero line is 127.
struct AM_SampleTableRef
{
    int32_t size;
    const uint8_t* data;
};

class AM_CircuitObject : public AM_AudioObject
{
public:
    static constexpr int kMaxRoutings = AM_CircuitParams::kMaxRoutings;
    static constexpr size_t kTempParamBytes = 8192;
    static constexpr float kFadeTimeSeconds = 0.1854f;
    static constexpr int32_t kSampleTableSize = 33254;
    // What the main loop writes into a lane before the chunk: a lane that
    // still holds it at the end of the chunk was not written by its source.
    static constexpr float kUnwrittenModValue = -5.0f;

    AM_CircuitObject(AM_AudioOwner* owner, const char* name, int32_t channels,
                     int32_t channelOffset);
    ~AM_CircuitObject() override;

    // 6: hands out the sample table; 16: asks the modules of the records
    // whose parameter block is the pointer (all when null) for their process
    // function again; 28: a sender circuit without switch and added
    // parameters becomes the partner circuit. Then the audio object's
    // handling.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Refuses (with a log line) a module that needs more channels than the
    // circuit has; otherwise adds it and counts its run records and switch.
    bool add(AM_AudioObject* module) override;
    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    void prepare() override;
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Builds the descriptor table and the run list in the parameter block.
    void setup(AM_ProcessContext* context) override;
    bool shouldRun(int32_t moduleIndexAsked) override;

    virtual void setExpandChannels(int32_t on);
    virtual void setSyncTrigger(bool on);
    // Adds a routing parameter before engage; returns its index, or -1
    // (with a log line) when the 8 routing parameters are taken.
    virtual int32_t addRoutingParameter(uint32_t choices, const char* name, int32_t defaultValue);
    virtual void setRoutingNames(int32_t index, const AM_String32* names);
    virtual int32_t getRoutingValue(int32_t index);
    // Sets how many run-order entries execute, at most the run count.
    virtual void setOrderLength(uint32_t length);
    // Appends the first run record of the child with that instance name to
    // the run order and sets its channels. Refused with a log line for an
    // unknown name or a full run order.
    virtual bool setModule(const char* name, int32_t inputChannel, int32_t outputChannel);
    virtual int32_t getChannelOffset();
    virtual void setChannelOffset(int32_t offset);
    // Thread: audio. Lists the runs that execute (switched on or fading, with
    // a process function) in the active list of the circuit the record
    // describes, and in its sub-circuits'.
    virtual void collectRunList(AM_RunRecord* record, int32_t argument);
    // Thread: audio. Lets the in-objects of module modulate parameters; the
    // token names the last in-object when any changed something.
    virtual AM_InObject* applyInObjects(AM_AudioObject* module, float* parameters,
                                        uint8_t modulation, AM_ProcessContext* context);
    virtual void undoInObjects(AM_AudioObject* module, AM_InObject* token);

    // Thread: audio. The circuit's process function: applies the matrix
    // slots listed for its circuit index, runs its run order and takes the
    // modulation back.
    static void processCircuit(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                               AM_ProcessContext* context);
    // Thread: audio. Runs one record: parameter copy and in-objects, the
    // process function or the bypass cross-fade, then the modulation values.
    static void runModule(AM_CircuitObject* circuit, uint32_t* chunkOffset, uint32_t* chunkLength,
                          AM_RunRecord* record, AM_ProcessContext* context);
    // Thread: audio. Runs a record whose switch is fading, mixing its output
    // with the dry input.
    static void runModuleFading(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                                AM_ProcessContext* context);
    // Thread: audio. The circuit process steps that derived circuits with
    // process functions of their own share: applying the matrix slots listed
    // for a circuit index (source values read at the last step of the chunk),
    // taking them back, and copying a module's lane values at the end of the
    // chunk into the context's current values.
    static void applyMatrixSlots(AM_ProcessContext* context, uint32_t circuitIndex,
                                 uint32_t chunkOffset, uint32_t chunkLength);
    static void restoreMatrixSlots(AM_ProcessContext* context, uint32_t circuitIndex);
    static void publishModValues(AM_ProcessContext* context, AM_AudioObject* module,
                                 uint32_t chunkOffset, uint32_t chunkLength);
    // As publishModValues for a module that does not copy every source,
    // with its modulation outputs (outputs of them from firstOutput) given.
    static void publishModOutputs(AM_ProcessContext* context, AM_AudioObject* module,
                                  int32_t firstOutput, int32_t outputs, uint32_t chunkOffset,
                                  uint32_t chunkLength);
    // Index of the value at the end of the chunk among a lane's 16 values.
    static uint32_t lastModIndex(uint32_t chunkOffset, uint32_t chunkLength)
    {
        const uint32_t end = 4 * (chunkOffset + chunkLength);
        if (end == 0)
            return 0;
        return end - 1 < kModValuesPerChunk ? end - 1 : kModValuesPerChunk - 1;
    }
    // Fade length in whole samples for a fade time and sample rate.
    static int32_t fadeLengthSamples(float fadeTimeSeconds, float sampleRate);
    static const uint8_t* sampleTable();
    static ParamInfo* switchTemplate();
    static ParamInfo* syncTriggerDescriptor();
    static const AM_String32* offOnNames();

    int32_t getRunCount() const { return runCount; }
    int32_t getCircuitChannels() const { return circuitChannels; }
    int32_t getSwitchCount() const { return switchCount; }
    int32_t getAddedParameterCount() const { return addedParameterCount; }
    int32_t getRoutingCount() const { return routingCount; }
    bool getSyncTrigger() const { return syncTrigger != 0; }
    // Routing, switch and sync-trigger parameters, before a derived
    // circuit's own.
    int32_t getCircuitParameterCount() const
    {
        return routingCount + switchCount + (syncTrigger ? 1 : 0);
    }
    AM_CircuitParams* getCircuitParams() const
    {
        return reinterpret_cast<AM_CircuitParams*>(paramBlock);
    }
    AM_CircuitObject* getPartnerCircuit() const { return partnerCircuit; }
    AM_ProcessContext* getProcessMode() const { return processMode; }

protected:
    // Sets a record's switch bit to value with the fade it starts; see
    // setParameter.
    void applySwitch(AM_RunRecord* record, uint32_t value, bool resetModule);
    void buildDescriptorTable(int32_t switchSlots);
    int32_t buildRunRecords(AM_CircuitParams* header, AM_ProcessContext* context,
                            int32_t switchSlots);
    int32_t buildExpandedRunRecords(AM_CircuitParams* header, AM_ProcessContext* context);

    int32_t runCount = 0;
    int32_t circuitChannels = 0;
    int32_t switchCount = 0;
    int32_t addedParameterCount = 0;
    AM_RoutingRecord routings[kMaxRoutings] = {};
    int32_t routingCount = 0;
    int32_t channelOffset = 0;
    ParamInfo* descriptors = nullptr;
    int32_t descriptorCount = 0;
    int32_t expandChannels = 0;
    AM_ProcessContext* processMode = nullptr;
    AM_CircuitObject* partnerCircuit = nullptr;
    uint8_t syncTrigger = 0;
    // Set once a module's parameter block was too large to copy, so that the
    // audio thread reports it once instead of every chunk.
    bool oversizeReported = false;
};
