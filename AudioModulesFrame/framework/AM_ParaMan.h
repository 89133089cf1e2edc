// The parameter manager of one plug-in instance: the table of every
// parameter of every module, the one set path through which values change
// (clamping, integer rounding, 50-step smoothing, wrapping), the published
// IDs, the metaparameters, the modulation usage words, the meter watch, the
// name lookups, and the core module "PCore: Core" whose own parameters hold
// the instance's non-synthesis state.
//
// Threads. The processing callback runs on the audio thread. Sets arrive
// from the audio thread and from the user-interface side. Until the audio
// thread first runs the callback, every set applies at once on its caller's
// thread; from then on a set made off the audio thread (any thread outside
// AM_STD::AudioThreadScope) is validated on its caller's thread and handed
// to the audio thread through a lock-free queue, which the callback applies
// at its start in the order the parameters were queued; only the audio
// thread then touches ramps, current values and module storage.
// getParameterValue off the audio thread answers a queued value at once.
// Data-block sets (setParameterValueComplex) of the modules' blocks are
// handed over the same way: copied on the setting thread, applied to the
// module at the start of the callback, and read back at once off the audio
// thread. Blocks without module storage (InterCom delivery) and the
// manager's own texts, which only the user-interface side reads, are set on
// their caller's thread.
#pragma once

#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/framework/AM_ComplexUpdates.h"
#include "AudioModulesFrame/framework/AM_CoreModule.h"
#include "AudioModulesFrame/framework/AM_ParaManStateCodec.h"
#include "AudioModulesFrame/framework/AM_ParamBlockQueue.h"
#include "AudioModulesFrame/framework/AM_ParamSetQueue.h"
#include "AudioModulesFrame/framework/AM_ParameterInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class AM_ParaManOwner;
class ParamKeyWords;

// Told of changed meter parameters after rendered blocks. Not owned.
class AM_ParameterChangeListener
{
public:
    virtual ~AM_ParameterChangeListener() = default;
    // Thread: audio.
    virtual void parameterChanged(int32_t id, float value) = 0;
};

// A smoothing ramp of one parameter, 16 bytes.
struct AM_RampRecord
{
    int32_t paramID;
    float increment;
    int32_t remaining; // -1 (or 0 after an immediate set) when not running
    float target;
};

// One target slot of a metaparameter, 16 bytes.
struct AM_MetaTargetRecord
{
    int32_t target; // parameter ID, -1 none
    float negativeDepth;
    float positiveDepth;
    float offset; // last offset applied
};

// The fields of the process context that the core parameters keep. The
// transport reads the swing fields and writes the swing light.
struct AM_CoreContextFields
{
    int32_t swingBase = 0;
    float swing = 0.0f;
    float swingLight = 0.0f;
    int32_t swingTrigger = 0;
    int32_t channelLayout = 0;
    int32_t surroundOptions = 0;
    uint8_t slice[4] = {};
    int32_t selectedModule = 0;
};

// The header of the manager's state block; the arrays follow it.
struct AM_ParaManState
{
    static constexpr int32_t kTouchedRoom = 64;

    ParamInfo* paramsInfo;
    int32_t count;
    int32_t activeRampCount; // -1: every set immediate until the next callback
    float* values;
    void** storage;
    int32_t* smootherIndex;
    int32_t* activeList;
    AM_RampRecord* ramps;
    int32_t metaCount;
    int32_t slotsPerMeta;
    AM_MetaTargetRecord* targets;
    int32_t dirty;
    int32_t metaTargetableCount;
    int32_t* tags;
    int32_t* updated;
    int32_t* metaTargetable;
    int32_t* published;
    int32_t* metaIDs;
    int32_t touchedCount;
    int32_t touched[kTouchedRoom];
    uint8_t resync;
};
static_assert(sizeof(AM_ParaManState) <= 400, "the state header takes 400 bytes");

// The published IDs that a custom published table assigns. The parameter
// manager asks only for published IDs below getCount().
class AM_CustomPublishedTable
{
public:
    virtual ~AM_CustomPublishedTable() = default;
    virtual int32_t getCount() const = 0;
    // The internal ID placed at the published ID, or -1 when none is.
    virtual int32_t getInternalIDFromPublished(int32_t published) const = 0;
    // The display name for the published ID; empty or null keeps the name.
    virtual const char* getDisplayName(int32_t published) const = 0;
};

class AM_ParaMan : public AM_ParameterInterface
{
public:
    static constexpr int32_t kRampSteps = 50;
    static constexpr float kRampStep = 0.02f;
    static constexpr int32_t kDefaultMeterInterval = 2048;
    static constexpr int32_t kMaxModSource = 64;
    static constexpr int32_t kMetadataCount = 7;
    static constexpr int32_t kInitialPresetRevision = 6001;
    static constexpr int32_t kStateHeaderBytes = 400;

    // Metadata buffers, in the order of setMetadataSizes.
    enum Metadata : int32_t
    {
        kAuthor,
        kDescription,
        kUsage,
        kCategories,
        kFeatures,
        kCharacter,
        kBank
    };

    // Thread: the engaging thread. More than 8 metaparameters, or more than
    // 64 target slots in all, are cut to those limits with a log line.
    AM_ParaMan(AM_ParaManOwner* owner, int32_t metaParameters, int32_t slotsPerMeta,
               int32_t matrixSlots);
    ~AM_ParaMan() override;

    using AM_AudioObject::findModule;
    using AM_AudioObject::getParameterValue;

    // ------------------------------------------------ audio object face
    // 91: applies the state text at pointer in mode 2 with the argument as
    // selected module; 98: selectModule(argument, quiet); 106: sets the
    // preset-parse flag. Then the audio object's handling.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // The state block's size for the tree the owner's root circuit holds.
    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    bool usesParameterCopy() override;
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
    // Serves "Levels" and "updCplx"; logs for any other core parameter.
    void* getParameterData(int32_t localIndex) override;
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    void updateParameter(int32_t localIndex, float* value, float sampleRate) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    void reset() override;
    // "lock Parameter" and "unlock Parameter" with a decimal ID as body.
    void receiveInterComMessage(const char* subject, const char* body) override;

    // ------------------------------------------ parameter interface face
    // Thread: any. Forwards to setParam.
    void setParameterValue(int32_t id, float value, float sampleRate, bool immediate) override;
    // Thread: any (see the file comment). Copies a data block into its
    // module; a text block copies its text and terminator only.
    void setParameterValueComplex(int32_t id, const void* data, uint32_t size) override;
    // Thread: the setting side. The bytes of a data-block set that waits for
    // the next callback, or null.
    const void* getPendingBlock(int32_t id) const;
    // The state operations go to the installed state codec; without one they
    // log and answer null or nothing.
    const char* getStateInfo(int32_t* size, int32_t flag, const char* prefix) override;
    void setStateInfo(const char* text, int32_t length, int32_t mode) override;
    std::string checkStateInfo(const char* text, int32_t length, AM_StateOrigin origin) override;
    void* createBinaryState(int32_t* size) override;
    bool applyBinaryState(const void* snapshot) override;
    virtual void collectBinaryChunks();
    virtual void createSetting(AM_SettingReport report, void* context);

    // ------------------------------------------------------ set path
    // Thread: any (see the file comment). Out-of-range IDs, meters and NaN
    // values are logged and change nothing; data blocks are ignored.
    virtual void setParam(int32_t id, float value, float sampleRate, bool immediate);
    // Thread: any; lock-free. Reports a data-block change to every open
    // editor ("updCplx", read with an AM_ComplexUpdateCursor each).
    virtual void queueComplexUpdate(int32_t id);
    // Thread: any. The value last set (a ramp's target), or 0 for an
    // unknown ID; published IDs are mapped first.
    virtual float getParameterValue(int32_t id, bool published);
    virtual void* getValuePointer(int32_t id);
    virtual void setValuePointer(int32_t id, void* pointer);
    // Thread: the engaging thread. Builds the table and the state block.
    virtual void setupParameters(AM_ProcessContext* context);
    virtual void resetPresetName();

    // ---------------------------------------------------- metaparameters
    // Thread: audio, or any thread before the first processing callback.
    virtual void clearMetaTargets();
    virtual void syncMetaTargets();
    virtual void setMetaTarget(int32_t meta, int32_t slot, int32_t parameter);
    virtual AM_MetaTargetRecord* getMetaTargetRecord(int32_t meta, int32_t slot);

    // ------------------------------------------------- published IDs
    virtual const int32_t* getPublishedIDTable();
    // Thread: the engaging thread.
    virtual void setCustomParamTable(const AM_CustomPublishedTable* table);

    // -------------------------------------------------- modulation usage
    // Thread: audio, or any thread before the first processing callback.
    // Sources run from 1 to 64; others are ignored.
    virtual void holdModSource(int32_t source);
    virtual void countModSource(int32_t source, bool add);
    virtual void updateModUsage(bool resetInactive);

    // -------------------------------------------------------- lookups
    // Thread: any. Sends AM_Msg::kModuleSelected unless quiet or unchanged.
    virtual void selectModule(int32_t module, bool quiet);
    // Thread: any (the last hit is remembered without a lock).
    virtual int32_t findModule(const char* name);
    virtual int32_t findParameterInModule(int32_t module, const char* name);

    // --------------------------------------------------- preset reader
    virtual int32_t getParsePosition();
    virtual void setParsePosition(int32_t position);
    virtual void setMetadataSizes(int32_t author, int32_t description, int32_t usage,
                                  int32_t categories, int32_t features, int32_t character,
                                  int32_t bank);
    virtual void allowDeveloperLines(bool allow);

    // --------------------------------------------------- meter watch
    virtual void prepareMeters();
    // Frees the meter watch lists.
    void releaseMeters();
    // Thread: audio.
    virtual void checkMeters(int32_t samples);
    // Refuses intervals below 1 with a log line and keeps the interval.
    virtual void setMeterInterval(int32_t samples);
    // Thread: audio.
    virtual void setCpuLoad(float load);

    // --------------------------------------------- processing callback
    // Thread: audio. Applies the queued sets, then advances the ramps and
    // applies the metaparameters. Allocates nothing.
    void processBlock();
    // Thread: audio. Applies what the other side handed over and still
    // waits (the sets, the data blocks and a whole state's hold on the
    // ramps), so that a set made on the audio thread before its callback
    // lands after them, as it came. Nothing while the callback runs or this
    // is applying them already. Allocates nothing.
    void takeWaitingSets();
    // Thread: not audio, and only while no processing callback can run (the
    // host stopped processing): applies the queued sets on the calling
    // thread, and sets apply at once again until the next callback.
    void returnToDirectSets();

    // ------------------------------------------ the preset reader's flags
    void setLoading(bool on) { loading.store(on, std::memory_order_relaxed); }
    bool isLoading() const { return loading.load(std::memory_order_relaxed); }
    void setParsing(bool on) { parsing = on; }
    bool isParsing() const { return parsing; }
    int32_t getStateInfoLevel() const { return stateInfoLevel.load(std::memory_order_relaxed); }
    void setStateInfoLevel(int32_t level)
    {
        stateInfoLevel.store(level, std::memory_order_relaxed);
    }
    bool getPresetParseFlag() const { return presetParseFlag; }
    bool developerLinesAllowed() const { return developerLines; }
    int32_t getPresetRevision() const { return presetRevision; }
    void setPresetRevision(int32_t revision) { presetRevision = revision; }
    // Every set is immediate until the next processing callback (the end of
    // a whole state); ramps that are not set again stay where they were.
    void holdRampsUntilNextBlock();
    void setStateCodec(AM_ParaManStateCodec* codec) { stateCodec = codec; }
    // Thread: the engaging thread. Installs a codec that the manager owns from
    // then on; it replaces an earlier one and lives until the manager goes.
    void adoptStateCodec(std::unique_ptr<AM_ParaManStateCodec> codec)
    {
        stateCodec = codec.get();
        ownedCodec = std::move(codec);
    }
    AM_ParaManStateCodec* getStateCodec() const { return stateCodec; }
    // The metadata buffer and its capacity in bytes.
    char* getMetadata(Metadata which) const { return metadata[which]; }
    int32_t getMetadataCapacity(Metadata which) const { return metadataCapacity[which]; }

    // --------------------------------------------------------- access
    ParamInfo* getParamsInfo() const { return header ? header->paramsInfo : nullptr; }
    int32_t getNumParams() const { return header ? header->count : 0; }
    int32_t getNumPublished() const { return publishedCount; }
    int32_t getNumModSources() const { return sourceCount; }
    const AM_ModSourceInfo* getModSourceNames() const { return sources; }
    const AM_ModSourceInfo* getReducedSourceNames() const { return reducedSources; }
    int32_t getReducedSourceCount() const { return reducedCount; }
    // Per source: its first output offset, its output count; and the
    // reduced list of source indices.
    const int32_t* getSourceFirstOutputs() const { return sourceFirstOutput; }
    const int32_t* getSourceOutputCounts() const { return sourceOutputCount; }
    const int32_t* getReducedSourceList() const { return reducedList; }
    uint32_t getSourceMaskWord(int32_t which) const { return sourceMask[which & 1]; }
    // Thread: any. The value strings of any parameter by global ID (the
    // source names for a modulation-source selector), or 0.
    int32_t getParameterComplex(int32_t id, const AM_String32** list);
    const AM_ParaManState* getState() const { return header; }
    bool isDirty() const { return header && header->dirty != 0; }
    int32_t getSmoothedCount() const { return smoothedCount; }
    int32_t getFirstIDAfterMetas() const { return firstAfterMetas; }
    int32_t getMeterCount() const { return meterCount; }
    int32_t getMeterInterval() const { return meterInterval; }
    int32_t getMeterCounter() const { return meterCounter; }
    int32_t getSourceUseCount(int32_t source) const;
    void setParameterChangeListener(AM_ParameterChangeListener* newListener)
    {
        listener = newListener;
    }
    AM_CoreContextFields& getCoreContextFields() { return contextFields; }
    const AM_Core::Layout& getCoreLayout() const { return layout; }
    int32_t getCurrentModule() const { return currentModule; }
    void setCurrentModule(int32_t module) { currentModule = module; }
    int32_t getSelectedModule() const { return selectedModule; }
    const std::vector<AM_String32>& getControllerNames() const { return controllerNames; }
    const char* getPluginApiName() const { return pluginApi; }
    // Whether sets made off the audio thread now go through the queue.
    bool setsAreQueued() const { return route.load(std::memory_order_acquire) == kRouteLive; }
    AM_ParaManOwner* getManager() const { return manager; }
    // The module with that index in the module table taken at set-up.
    AM_AudioObject* getModule(int32_t index) const { return moduleOf(index); }
    // The keyword manager that the preset reader gives its script machines.
    ParamKeyWords* getKeyWords() const { return keyWords.get(); }

private:
    enum Route : int32_t
    {
        kRouteIdle = 0,   // no callback yet: sets apply at once
        kRouteDirect = 1, // a set is being applied off the audio thread
        kRouteLive = 2    // sets off the audio thread are queued
    };
    static constexpr int32_t kDeferredRoom = 256;

    struct DeferredSet
    {
        int32_t id;
        float value;
        bool immediate;
    };

    // The set path proper, on the thread that owns the state.
    void applySet(int32_t id, float value, float sampleRate, bool immediate);
    bool rampSet(int32_t id, float value, bool immediate);
    // Checks an ID and a value as the set path does (with its log lines);
    // false when the set stops. The value comes back clamped.
    bool checkSet(int32_t id, float* value);
    // checkSet for a set that waits for the callback. A depth of a
    // metaparameter target is only refused there, not clamped: its range
    // follows the target, which a set waiting before it may still change.
    bool checkWaitingSet(int32_t id, float* value);
    bool setIsImmediate(bool immediate) const;
    void writeStorage(int32_t id, float value);
    void tellModule(int32_t id, float* value, float sampleRate);
    void applyRamps();
    // Whatever changes what the chunks a circuit put off would read runs
    // them first.
    void runPendingChunks() const;
    void applyMetaOffsets();
    void clampTouchedTargets();
    // The hold, the deferred sets, the queued sets and the data blocks, in
    // that order.
    void applyWaitingSets();
    void drainQueuedSets();
    // The data-block sets on the thread that owns the modules' storage.
    void writeBlock(int32_t id, const void* data, uint32_t count);
    void drainQueuedBlocks();
    void prepareBlockHandOver();
    bool becomeLive();
    // Off the audio thread, with the producer lock held: runs apply at once
    // and returns true unless the sets already go through the queue.
    template <typename Apply>
    bool runDirect(Apply&& apply)
    {
        int32_t current = route.load(std::memory_order_acquire);
        if (current == kRouteIdle &&
            route.compare_exchange_strong(current, kRouteDirect, std::memory_order_acq_rel))
        {
            apply();
            route.store(kRouteIdle, std::memory_order_release);
            return true;
        }
        // Only the holder of the producer lock marks a direct set, so this
        // is a set made while applying one on this thread.
        if (current == kRouteDirect)
        {
            apply();
            return true;
        }
        return false;
    }
    AM_AudioObject* moduleOf(int32_t moduleIndex) const;
    float metaOffset(float x, const AM_MetaTargetRecord& record) const;
    int32_t metaID(int32_t meta) const;

    // Core module (AM_CoreModule.cpp).
    ParamInfo* coreParameterInfo(int32_t localIndex);
    void* coreParameterPointer(int32_t localIndex);
    void* fixedParameterPointer(int32_t fixed);
    void coreSideEffect(int32_t localIndex, float* value);
    void metaTargetChanged(int32_t localIndex, float* value);
    bool isMetaDepth(int32_t id);
    void matrixTargetChanged(int32_t localIndex, float* value);
    void runMidiLearnCommand();
    void* levelBytes();
    void* nextComplexUpdate();

    // Set-up (AM_ParaManSetup.cpp).
    struct Counts
    {
        int32_t parameters = 0;
        int32_t smoothed = 0;
        int32_t metaTargetable = 0;
        int32_t metas = 0;
        int32_t sources = 0;
    };
    Counts countTree();
    int64_t stateBytesFor(const Counts& counts) const;
    bool layOutState(const Counts& counts);
    void collectSources();
    void collectDescriptors();
    void placeDescriptor(int32_t id, ParamInfo& info, int32_t* metas, int32_t* metaTargetable);
    void reportSharedStorage(std::vector<std::pair<void*, int32_t>>& pointers);
    void applySelectorRules(ParamInfo& info);
    void buildPublishedIDs();
    void setDefaults();
    void applyControllerDefaults();
    void freeTables();

    AM_ParaManOwner* manager = nullptr;
    std::unique_ptr<ParamKeyWords> keyWords;
    AM_ParaManStateCodec* stateCodec = nullptr;
    std::unique_ptr<AM_ParaManStateCodec> ownedCodec;
    AM_Core::Layout layout;
    AM_ParaManState* header = nullptr;
    Counts reserved;
    ParamInfo* table = nullptr;
    ParamInfo descriptorBuffer;
    AM_AudioObject** moduleTable = nullptr;
    int32_t moduleCount = 0;

    int32_t publishedCount = 0;
    int32_t smoothedCount = 0;
    int32_t firstAfterMetas = 0;

    // Modulation sources.
    int32_t sourceCount = 0;
    AM_ModSourceInfo* sources = nullptr;
    AM_ModSourceInfo* reducedSources = nullptr;
    int32_t reducedCount = 0;
    AM_String32* sourceNameList = nullptr;
    AM_String32* reducedNameList = nullptr;
    int32_t* sourceFirstOutput = nullptr;
    int32_t* sourceOutputCount = nullptr;
    int32_t* reducedList = nullptr;
    uint32_t sourceMask[2] = {0, 0};
    int32_t categoryFirst[16] = {};
    int32_t firstBit23Source = 0;
    int32_t reducedBit20Position = 0;
    std::vector<int32_t> selectorIDs;
    uint8_t sourceUse[kMaxModSource + 1] = {};
    uint32_t usageBits[2] = {0, 0};

    // Core parameter storage.
    AM_CoreContextFields contextFields;
    int32_t selectedModule = 0;
    int32_t currentModule = -1;
    int32_t patchFormat = 1;
    int32_t patchCompression = 0;
    int32_t patchNamed = 1;
    int32_t patchProject = 0;
    char patchFolder[512] = {};
    char presetFile[128] = {};
    char guiFile[256] = {};
    int32_t guiScale = 0;
    float ledColour = 0.0f;
    int32_t page = 0;
    int32_t displayPages = 0;
    int32_t midiLearnMode = 1;
    int32_t midiType = 2;
    int32_t midiLearnCommand[2] = {0, 0}; // argument, command
    char midiAParam[256] = {};
    char midiPParam[128] = {};
    int32_t guiOpens = 0;
    int32_t doNotSaveInstance = 0;
    float outdated = 0.0f;
    char displayFolder[512] = {};
    int32_t controlA = 2;
    int32_t controlB = 11;
    float metaValues[AM_Core::kMaxMetaParameters] = {};
    uint8_t levels[16] = {};
    float cpuLoad = 0.0f;
    int32_t presetRevision = kInitialPresetRevision;
    char pluginApi[32] = {};
    std::vector<AM_String32> controllerNames;
    AM_String32 apiName[1];
    AM_String32 architectureName[1];
    char* metadata[kMetadataCount] = {};
    int32_t metadataCapacity[kMetadataCount] = {};

    // Flags.
    std::atomic<bool> loading{false};
    bool parsing = false;
    std::atomic<int32_t> stateInfoLevel{-1};
    bool developerLines = false;
    bool presetParseFlag = false;
    bool resetMessageSent = false;
    int32_t parsePosition = 0;

    // Lookups.
    int32_t lastModuleHit = 0;
    int32_t lastParameterHit = 0;

    // Meter watch.
    int32_t meterCount = 0;
    int32_t* meterIDs = nullptr;
    float* meterValues = nullptr;
    int32_t meterInterval = 0;
    int32_t meterCounter = 0;
    AM_ParameterChangeListener* listener = nullptr;

    // Complex updates.
    std::atomic<uint32_t> complexCount{0};
    std::atomic<uint64_t> complexRing[AM_ComplexUpdates::kRoom] = {};
    AM_ComplexUpdates complexOut;

    // The hand-over of sets to the audio thread.
    AM_ParamSetQueue setQueue;
    AM_ParamBlockQueue blockQueue;
    AM_STD::RecursiveMutex producerLock;
    std::atomic<int32_t> route{kRouteIdle};
    std::atomic<bool> holdRequested{false};
    DeferredSet deferred[kDeferredRoom] = {};
    int32_t deferredCount = 0;
    // Audio thread only: the callback or takeWaitingSets is running.
    bool handOverBusy = false;
};
