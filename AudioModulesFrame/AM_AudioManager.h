// The audio manager of a plug-in instance: the root of its audio side. It
// owns the object host, the main-loop circuit with every module in it, the
// engine block (process context, modulation bus, work buffers, route tables,
// module state and parameter blocks), the double-buffered event queue, the
// multichannel renderer and the render stopwatch, and it is the owner that
// the modules reach through AM_AudioOwner.
//
// Thread: construction, addToMainLoop, engage and destruction run on the
// thread that creates the instance; rendering and event dispatch on the
// host's audio thread; pushEvent and receiveMidiEvent on any thread.
#pragma once

#include "AudioModulesFrame/AM_AudioObject.h"
#include "AudioModulesFrame/AM_AudioOwner.h"
#include "AudioModulesFrame/AM_EventQueue.h"
#include "AudioModulesFrame/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/AM_Object.h"

#include <atomic>
#include <cstdint>
#include <filesystem>

class AM_MainLoopCircuit;
class AM_ObjectHost;
class AM_ParameterInterface;
class AM_StopWatch;
struct AM_ProcessContext;

class AM_AudioMan : public AM_Object,
                    public AM_MidiEventChain,
                    public AM_GateEventChain,
                    public AM_AudioOwner
{
public:
    enum State : int32_t
    {
        kConstructed = 0,
        kEngaging = 1,
        kEngaged = 2,
    };
    static constexpr int32_t kOwnHostCapacity = 256;
    // Channels of the instance's bus; the work buffer holds this many
    // channels more than the output channel count.
    static constexpr uint32_t kChannelsPerBus = 2;
    // Tempos below this are reported by advanceTransport.
    static constexpr double kSlowTempo = 10.0;

    // host: the object host to join, or null for an own host of capacity 256
    // named "AudioHost". outputChannels: the main loop's channel count (the
    // product passes 10). Resets the renderer.
    AM_AudioMan(AM_ObjectHost* host, uint32_t outputChannels);
    // Deletes the stopwatch, the main loop with every module, the engine
    // block and an own host.
    ~AM_AudioMan() override;

    const char* getName() const override { return "AudioMan"; }

    // ---------------------------------------------------- lifecycle

    // Builds the modules by addToMainLoop and by adding to the circuits it
    // creates. The base logs "void AM_AudioMan::createModules()".
    virtual void createModules();
    // Appends object to the main-loop circuit "main: Main Output", creating
    // the circuit on first use (null creates only the circuit). Returns
    // whether the object joined; a refused object stays the caller's.
    virtual bool addToMainLoop(AM_AudioObject* object);
    // Builds the engine once: the stand-alone parameters when set, the
    // modules, their lane and source indices, the engine block with the
    // process context and every module's blocks, the module table, the event
    // chains, the transport defaults and the stopwatch; ends with the check
    // of the module tree. A second call is logged and ignored.
    virtual void engage();
    // A non-zero value marks the instance as running in the stand-alone
    // host: engage then adds "StdAlne: StandAloneParams" and hands it the
    // value. Call before engage.
    virtual void setStandAlone(uint64_t value) { standAloneValue = value; }
    uint64_t getStandAlone() const { return standAloneValue; }
    int32_t getState() const { return state; }

    // ------------------------------------------------ owner of modules

    // Thread: any. Null before engage.
    AM_ProcessContext* getProcessContext() override { return context; }
    // The parameter lookups belong to the parameter manager; until one is
    // attached they answer -1, null and 0.
    int32_t findParameterIndex(int32_t moduleIndex, int32_t localIndex) override;
    ParamInfo* getParamInfo(int32_t index, bool published) override;
    float getParameterValue(int32_t index, bool published) override;
    // Thread: audio or user interface. Forwards to the parameter interface,
    // when one is attached, as a smoothed (not immediate) set.
    void setParameterValue(int32_t index, float value, bool published) override;
    // Reaches the host only through the host callback of the host glue;
    // without one it does nothing.
    void callHost(int32_t code, intptr_t value) override;
    AM_RandomGenerator& getRandomGenerator() override { return random; }
    void setParameterInterface(AM_ParameterInterface* parameters)
    {
        parameterInterface = parameters;
    }
    AM_ParameterInterface* getParameterInterface() const { return parameterInterface; }

    // ------------------------------------------------------ rendering

    // Thread: audio. Renders the block that the process context describes
    // through the multichannel renderer: swaps and sorts the event queue,
    // times the render with the stopwatch, and re-queues the events beyond
    // the rendered part. Returns the samples rendered in chunks. Before
    // engage nothing is rendered.
    virtual int32_t renderMultiChannel();
    // Thread: audio. The transport of one chunk of samples: end-of-chunk
    // quarter, bar crossing, clock step position and increment, from the
    // tempo, the seconds per sample and the current quarter (which it does
    // not move). A tempo below 10 is logged once per stretch of slow tempo
    // ("bpm < 10.0 - %f") and used unchanged.
    virtual void advanceTransport(int32_t samples);
    AM_MultiChannelRenderer* getMultiChannelRenderer() { return &renderer; }
    // Thread: any. True while renderMultiChannel runs.
    bool isRendering() const { return rendering.load(std::memory_order_relaxed); }

    // --------------------------------------------------------- events

    // Thread: any. Queues the event (type, id, field1, field2, sample offset
    // in the coming block) for the next render.
    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                          int32_t timestamp) override;
    // Thread: any. False (with two log lines) when the write half is full.
    bool pushEvent(const AM_MidiEvent& event) { return eventQueue.push(event); }
    // Thread: audio.
    void swapEventQueues() { eventQueue.swap(); }
    // Thread: audio. Stable, by unsigned time stamp.
    void sortEvents() { eventQueue.sort(); }
    // Thread: audio. Hands every event of the read half with start <= time
    // stamp < end to the first member of the MIDI event chain, at its offset
    // from start; the others stay queued.
    void dispatchEvents(uint32_t start, uint32_t end);
    // Thread: audio. Pushes every event of the read half stamped at or after
    // renderedTotal back for the next block, stamped renderedTotal earlier.
    void requeueEvents(uint32_t renderedTotal);
    AM_EventQueue& getEventQueue() { return eventQueue; }

    // The file name of the MIDI program snapshot cache.
    static std::filesystem::path midiBankCacheFileName();
    // Checks object, its subtree and its later siblings, depth first, with
    // checkModuleParameters. Only logs.
    void checkParameterNamesInTree(AM_AudioObject* object);
    // Logs a module's repeated parameter names ("ERROR! parameter name %s in
    // module %s is not unique ", "ERROR! parameter short name %s in module
    // %s is not unique"), a parameter block held by another module without
    // the proxy kind bit, and learnable float parameters whose storage lies
    // outside the parameter block they belong to.
    virtual void checkModuleParameters(AM_AudioObject* object);

    // ------------------------------------------------------- lookups

    AM_MainLoopCircuit* getMainLoop() const { return mainLoop; }
    AM_StopWatch* getStopWatch() const { return stopWatch; }
    uint32_t getOutputChannelCount() const { return outputChannels; }
    int32_t getModuleCount() const { return moduleCount; }
    int32_t getLaneCount() const { return laneCount; }
    int32_t getModSourceCount() const { return modSourceCount; }
    int32_t getCircuitCount() const { return circuitCount; }

protected:
    // Steps of engage, in their order.
    void assignIndices();
    void layoutEngineBlock();
    void numberModules();
    void linkEventChains();

    // Route slots of the modulation matrix; the engine block holds their
    // records and per-circuit lists.
    uint32_t matrixSlotCount = 0;

private:
    AM_ObjectHost* ownHost = nullptr;
    AM_MainLoopCircuit* mainLoop = nullptr;
    AM_StopWatch* stopWatch = nullptr;
    AM_ParameterInterface* parameterInterface = nullptr;
    AM_ProcessContext* context = nullptr;
    uint8_t* engineBlock = nullptr;
    AM_AudioObject** moduleTable = nullptr;
    int32_t state = kConstructed;
    uint32_t outputChannels = 0;
    int32_t moduleCount = 0;
    int32_t laneCount = 0;
    int32_t modSourceCount = 0;
    int32_t circuitCount = 0;
    uint64_t standAloneValue = 0;
    std::atomic<bool> rendering{false};
    // Set while the tempo stays below kSlowTempo, so it is logged once.
    bool slowTempoReported = false;
    AM_RandomGenerator random;
    AM_EventQueue eventQueue;
    AM_MultiChannelRenderer renderer;
};
