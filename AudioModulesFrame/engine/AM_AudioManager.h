// The audio manager of a plug-in instance: the root of its audio side. It
// owns the object host, the main-loop circuit with every module in it (the
// parameter manager and the InterCom object among them), the engine block
// (process context, modulation bus, work buffers, route tables, module state
// and parameter blocks), the module directory, the double-buffered event
// queue, the multichannel renderer and the render stopwatch, and a 50 ms
// timer. It is the owner that the modules reach through AM_AudioOwner, the
// owner of the parameter manager (AM_ParaManOwner), the parameter provider
// of the instance, and the object the plug-in adapters talk to.
//
// Thread: construction, addToMainLoop, engage, the host glue, the timer, the
// preferences, the instance data and destruction run on the thread that
// creates the instance (the host's user-interface thread); rendering and
// event dispatch on the host's audio thread; MIDI input on the thread that
// delivers it.
#pragma once

#include "AudioModulesFrame/engine/AM_AudioManDescriptor.h"
#include "AudioModulesFrame/engine/AM_BypassedControllers.h"
#include "AudioModulesFrame/engine/AM_ChannelLayout.h"
#include "AudioModulesFrame/engine/AM_ControllerLayout.h"
#include "AudioModulesFrame/engine/AM_LatencyBuffers.h"
#include "AudioModulesFrame/engine/AM_MultiChannelRenderer.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"
#include "AudioModulesFrame/foundation/AM_math.h"
#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_EventQueue.h"
#include "AudioModulesFrame/framework/AM_FFT.h"
#include "AudioModulesFrame/framework/AM_MenuRegistry.h"
#include "AudioModulesFrame/framework/AM_Object.h"
#include "AudioModulesFrame/framework/AM_ParaManOwner.h"
#include "ObjectLibrary/AM_IParameterProvider.h"
#include "ObjectLibrary/AM_SampleDelay.h"
#include "ObjectLibrary/MidiAssignMap.h"
#include "platform/AM_TimerService.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AM_String32;
struct AM_BufferedBlock;

class AM_InterComObject;
class AM_MainLoopCircuit;
class AM_ObjectHost;
class AM_ParaMan;
class AM_ParaManParameterProvider;
class AM_ParameterInterface;
enum class AM_StateOrigin;
class AM_PreferencesAudio;
class AM_StopWatch;
class AudioPrefEnum;
struct AM_InstanceRecs;
struct AM_ProcessContext;
struct AM_MidiProgram;

namespace AM_Platform
{
class ITuningMaster;
}

class AM_AudioMan : public AM_Object,
                    public AM_MidiEventChain,
                    public AM_GateEventChain,
                    public AM_ParaManOwner,
                    public AM_IParameterProvider,
                    public AM_FFT
{
public:
    enum State : int32_t
    {
        kConstructed = 0,
        kEngaging = 1,
        kEngaged = 2,
    };
    // The host's function (code, value, context, value) -> result.
    using HostCallback = intptr_t (*)(int32_t code, intptr_t value, void* context, intptr_t value2);
    // The host function's codes are AM_HostCode's.

    static constexpr int32_t kOwnHostCapacity = 256;
    // Channels of the instance's bus before the product's definition row
    // says otherwise; the work buffer holds the bus channels besides the
    // output channels.
    static constexpr uint32_t kChannelsPerBus = 2;
    // Tempos below this are reported by advanceTransport.
    static constexpr double kSlowTempo = 10.0;
    // The base latency buffer's samples.
    static constexpr uint32_t kBaseLatencySamples = 16;
    static constexpr uint32_t kTimerIntervalMs = 50;
    // Ticks between two reports of latency report mask bit 0x2.
    static constexpr int32_t kTicksPerPeriodicReport = 20;
    // A render running longer than this is reported by the timer tick.
    static constexpr uint64_t kRenderWatchdogNs = 2000000000u;
    static constexpr int32_t kOptionCount = 8;
    static constexpr int32_t kAttachedPlaces = 16;
    // Characters kept of a host name and of a plug-in interface name.
    static constexpr size_t kHostTextChars = 127;
    // The longest key and value of a "COM_SET_AUDIO_PREF" body.
    static constexpr size_t kPreferenceKeyChars = 63;
    static constexpr size_t kPreferenceValueChars = 127;
    static constexpr int32_t kLearnListSize = 8;

    // Latency report mask bits (which tick events report a latency change).
    enum LatencyReport : uint32_t
    {
        kReportEveryTick = 0x1,
        kReportPeriodically = 0x2,
        kReportOnResetNow = 0x4,
        kReportOnReset = 0x8,
        kReportOnProcess = 0x10,
        // A transport change the host reported repeats the latency report.
        kReportOnTransportChange = 0x20,
    };
    // Option indices; the developer overrides of a preset are options of the
    // same numbers.
    enum Option : int32_t
    {
        kOptionEditor = 0,
        kOptionBaseLatency = 1,
        kOptionPrintPublished = 2,
        kOptionPrintBinaryState = 3,
        kOptionMidiSmoothing = 4,
        kOptionDebugNoteCases = 5,
    };

    // host: the object host to join, or null for an own host of capacity 256
    // named "AudioHost". outputChannels: the main loop's channel count (the
    // product passes 10). Logs the platform ("Linux64"), resets the renderer
    // and sets the FFT table to a unit impulse.
    AM_AudioMan(AM_ObjectHost* host, uint32_t outputChannels);
    // Disengages if not yet done, deletes the stopwatch, the main loop with
    // every module, the directory, the engine block and the attached objects,
    // gives up the instance's record and leaves an own host.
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
    // Builds the engine once: the parameter manager with the InterCom object
    // and the stand-alone parameters when set, the modules, their indices,
    // the engine block with the process context and every module's blocks,
    // the module table, the event chains, the module count and directory,
    // the transport defaults, the audio preferences, the parameter table,
    // the instance data, the stopwatch and the 50 ms timer; ends with the
    // check of the module tree. A second call is logged and ignored.
    virtual void engage();
    // Stops the timer (the identifier is kept). Safe to call more than once.
    virtual void disengage();
    // Empty hook, called by engage after the parameter table and the tree
    // are set up and before the instance data are loaded.
    virtual void postSetup() {}
    // The instance data after engage: MIDI programs, published table and
    // MIDI assignments for the first instance of the plug-in identifier; the
    // stored preferences, the initial state and "default.qxp" for every one.
    virtual void loadInstanceData();
    // The base sets the current state text again (mode 1).
    virtual void loadInitialState();
    // A non-zero value marks the instance as running in the stand-alone
    // host: engage then adds "StdAlne: StandAloneParams" to the parameter
    // manager and hands it the value. Call before engage.
    virtual void setStandAlone(uint64_t value) { standAloneValue = value; }
    uint64_t getStandAlone() const { return standAloneValue; }
    // Sizes for the parameter manager's constructor. Call before engage.
    virtual void setParaManSizes(int32_t metaParameters, int32_t slotsPerMetaparameter);
    int32_t getState() const { return state.load(std::memory_order_acquire); }
    bool isDisengaged() const { return disengaged; }
    // The service that runs the 50 ms timer; the process's run-loop timers
    // unless set. Call before engage; the service outlives the manager.
    void setTimerService(AM_Platform::TimerService* service);
    AM_Platform::TimerService* getTimerService() const { return timerService; }
    AM_Platform::TimerId getTimerID() const { return timerId; }
    // Developer lines ('!' lines) of "default.qxp" are obeyed only with this
    // switch on: the file lies in a folder that installed content can write.
    // Off unless the environment variable QXR_DEVELOPER_PRESET_LINES is "1".
    void setDeveloperPresetLines(bool allow) { developerPresetLines = allow; }
    bool getDeveloperPresetLines() const { return developerPresetLines; }

    // ------------------------------------------------------ host glue

    // Thread: user interface. Stores the host's callback and its context.
    virtual void setHostCallback(HostCallback callback, void* context);
    // Thread: any. Calls the host callback with (code, value, context,
    // value) while engaged; otherwise, or without a callback, nothing.
    void callHost(int32_t code, intptr_t value) override;
    // Logs "Hostname: '%s'" and keeps at most 127 characters, then applies
    // the rules of AM_HostRules that the name decides for the manager:
    // latency reports on request only (mask 0x18), no multichannel layout,
    // events at the block start.
    virtual void setHostName(const char* name);
    const char* getHostName() override { return hostName; }
    // Logs "Plugin API: '%s'" and keeps at most 127 characters.
    virtual void setPluginAPI(const char* name);
    const char* getPluginAPI() override { return pluginAPI; }
    // Registers the instance under the identifier (its record counts one
    // more instance; a manager holds one registration) and takes the bus
    // counts of its definition row; without a row logs "ALERT! No plug-in
    // definition for Plug-In ID %X" and keeps them.
    virtual void setPluginID(uint32_t pluginID);
    uint32_t getPluginID() const { return descriptor.pluginID; }
    // The descriptor's latency becomes samples plus the base latency buffer
    // (16) while option 1 is set; a change is reported at the next tick
    // event that the report mask allows.
    virtual void setLatencySamples(uint32_t samples);
    // Calls the host with code 3 and the latency when the latency changed
    // and the report mask is not 0.
    virtual void reportLatencyChange();
    // A changed mode is stored, logged ("AM_Message_RenderModeChanged! %d")
    // and broadcast as AM_Msg::kRenderModeChanged to every object of the host.
    virtual void setRenderMode(int32_t mode);
    int32_t getRenderMode() const { return renderMode; }
    bool isPresetResetting() const { return presetResetting; }
    // Empty hook for "SET_PLUGIN_INIT_STATE" (AM_Msg::kPluginInitState).
    virtual void setPluginInitState(const char* text) { (void)text; }
    // Empty hook of the timer tick; elapsedMs since the previous tick.
    virtual void onTimerElapsed(double elapsedMs) { (void)elapsedMs; }
    // Thread: audio. The adapters' process calls ask for a latency report at
    // the next tick (report mask bit 0x10).
    void requestLatencyReport() { latencyRequest[1].store(1, std::memory_order_relaxed); }
    // Thread: audio. The host reported a transport change (a jump, a loop
    // restart); the next tick clears the flag and, with report mask bit
    // 0x20, reports the latency again.
    void raiseTransportChanged() { transportChanged.store(1, std::memory_order_relaxed); }
    bool isTransportChanged() const
    {
        return transportChanged.load(std::memory_order_relaxed) != 0;
    }
    // Thread: the thread that (re)starts processing, or the audio thread
    // (the preset fade). Asks for a latency report at the next tick (bit
    // 0x8, or at once with a mask of exactly 4) and logs
    // "AM_AudioMan::reset()". Only the first reset after a rendered block
    // does the work (the others are counted), and again one at another
    // sample rate than that one's: it clears the latency buffers
    // (output count 0, input count 16) and the first 128 floats of the
    // second work buffer, sets the multichannel renderer's bus layout and
    // resets it, resets the main loop and takes its volume as the last
    // master gain, so the next block does not ramp. Called on another thread
    // while a block runs the patch, it first waits for the block to leave
    // the patch (a log line says so), and blocks that begin before it is done
    // render without the patch, as while a preset loads.
    virtual void reset();
    // Thread: user interface, when the host has stopped calling the render
    // (a suspend, a deactivation) and calls it no more until it starts
    // again. The edits that wait for the next block are applied here, and
    // later edits apply at once until the render runs again: a host that
    // stays stopped would otherwise leave them waiting, so that a button
    // whose module acts on the press (randomize) did nothing until the
    // host played again, and the queue could fill and drop edits. Nothing
    // happens while a render is under way. The level meters fall to
    // silence: no block measures them until the host starts again, and the
    // editor would go on showing the last block's level.
    void hostStoppedProcessing();
    // Thread: audio. The reset of a host that starts its transport in the
    // middle of its processing: reset, with isPlayStartReset true for the
    // modules while it runs.
    void resetForPlayStart();
    bool isPlayStartReset() override { return playStartResetting; }
    // Thread: any. Resets requested since the last rendered block.
    int32_t getResetCount() const { return resetCounter.load(std::memory_order_relaxed); }
    uint32_t getLatencyReportMask() const { return latencyReportMask; }
    // Thread: user interface. Which tick events report a latency change
    // (LatencyReport bits); the host-name rules set it too.
    void setLatencyReportMask(uint32_t mask) { latencyReportMask = mask; }
    uint32_t getBaseLatency() const { return baseLatency; }
    bool getMultichannelLayout() override { return multichannelLayout != 0; }

    // --------------------------------------- instance data and options

    // The record of the plug-in identifier, or null.
    AM_InstanceRecs* getInstanceRecord() const;
    // Live instances of the plug-in identifier; 0 without a record.
    int32_t getInstanceCount() const;
    // Index 0 with the value 1 offers the skin editor (the descriptor's
    // skinEditorAvailable), index 1 also sets the base latency buffer
    // (setLatencySamples), index 2 prints the published parameters to
    // standard output (and logs "WRONG! %d != %d" for one whose published ID
    // is not its position), index 4 sets the process context's MIDI control
    // smoothing; the state writer reads index 3. An index outside 0 to 7 is
    // logged and ignored.
    virtual void setOptionValue(int32_t index, uint32_t value);
    virtual uint32_t getOptionValue(int32_t index) const;
    // Chooses the value named value for the preference key of the product's
    // audio preferences and applies it; unknown keys and values are logged.
    // The instances of a product share its audio preferences: a value that
    // changes the product's choice is applied to the other engaged
    // instances as well, so that each plays what its editor shows.
    virtual void setPreference(const char* key, const char* value);
    // The chosen value of the preference key, or null.
    virtual const AudioPrefEnum* getPreference(const char* key);
    // Empty hook after setPreference applied a value.
    virtual void onPreferenceChanged(const AudioPrefEnum* option) { (void)option; }
    // The product's audio preferences (through the instance record), or null.
    AM_PreferencesAudio* getAudioPreferences() const;
    ProcessDescription* getProductDescriptor() { return &descriptor; }
    const ProcessDescription* getProductDescriptor() const { return &descriptor; }
    // The text compared with the descriptor's name: a product of this name
    // has no audio preferences and no MIDI assignment file.
    static const char* builtInProductName();

    // ------------------------------------------------------- messages

    // AM_Msg::kInterCom: the InterCom requests to the manager (see
    // receiveInterComRequest); kCountModule counts a module; kDiagnostics,
    // kRouting and kProjectReset: the empty hooks; kVoicesActive (on the
    // audio thread): with the swing trigger set the swing clock restarts at
    // the current position; kMidiAssignChanged: the host hears of it;
    // kPluginInitState: setPluginInitState. The rest goes to the object base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Thread: any. Sends through the InterCom object; without one logs
    // "AM_AudioMan::messageToInterCom can't send InterCom is NULL".
    virtual void messageToInterCom(const char* addressees, const char* subject, const char* body);
    AM_InterComObject* getInterCom() const { return interCom; }
    // Empty hooks for AM_Msg::kDiagnostics and kProjectReset (pointer null
    // for kProjectReset) and kRouting.
    virtual void onProgramMessage(void* pointer, uint32_t message, uint32_t argument);
    virtual void onRoutingMessage(uint32_t argument, void* pointer);

    // ---------------------------------------------------------- timer

    // The procedure of every manager's timer: runs the tick of the manager
    // entered under the identifier; an unknown identifier does nothing.
    static void timerProc(AM_Platform::TimerId id);
    // One 50 ms tick: latency reports by the report mask, the render
    // watchdog, onTimerElapsed, the main loop's latency, and the work that a
    // latency emergency of the render path left for this thread (the
    // preference "BaseLatencyBuffer16" stored as "YES" and
    // "COM_LATENCY_EMERGENCY" sent to the editor), and the saves that MIDI
    // learn left for it. Thread: the user-interface side (the adapters'
    // tick), never the audio thread.
    virtual void timerTick();
    // Engaged managers with a running timer.
    static size_t timerMapSize();
    // Logs "ALERT: Render longer than 2 sec. Crash?" when a timing render
    // runs over kRenderWatchdogNs, once per process; true when it logged.
    static bool renderWatchdog(bool timing, uint64_t elapsedNs);

    // ------------------------------------------------------- attached

    // Stores the object (owned from then on) in the first free of 16 places;
    // with all taken nothing is stored and false returned.
    virtual bool attachObject(AM_Object* object);
    // The first attached object named name, or null.
    virtual AM_Object* findAttachedObject(const char* name);

    // ------------------------------------------------ input delay lines

    static constexpr int32_t kInputDelayLines = 16;
    // Thread: the host's main thread, before a block uses them. Creates the
    // 16 input delay lines (one per host channel, capacity samples each) of
    // the latency-compensated bypass and the buffer of its crossfade; lines
    // that exist already are kept.
    void createInputDelays(int32_t capacity = AM_SampleDelay::kDefaultCapacity);
    // Thread: audio. Feeds the block's host inputs of the first
    // channelsPerBus channels into the lines (a missing input as silence,
    // so every line stays in step with the host); does nothing before
    // createInputDelays or engage.
    void writeInputDelays();
    // Thread: audio. The bypass output of the first channelsPerBus channels:
    // each line's length becomes the latency the host was told, and its host
    // output gets the host input that many samples earlier (a missing input
    // is silence; an output buffer that repeats an earlier channel's is
    // written once). The meters of these channels with a host output show
    // level 0 and peak 0, the others level -1 and peak 0. Does nothing
    // without lines or context.
    void readInputDelays();
    // Thread: audio. The adapters' block with the host's bypass switch: not
    // bypassed, the lines are written and the block renders; bypassed, the
    // block is readInputDelays and its events never reach the patch (the
    // last value of each channel's controllers among them acts when the
    // bypass ends).
    // Switching never clicks: into the bypass the output continues from the
    // last sample out and the step decays by 0.99 per sample; out of it the
    // bypass output crossfades into the rendered one over 512 samples, and
    // the patch, whose note-offs the bypass dropped, is reset first and its
    // notes end.
    // Without lines a bypassed block is silence.
    void renderOrBypass(bool bypass);
    // The input delay line of index 0 to 15, or null before
    // createInputDelays.
    const AM_SampleDelay* getInputDelay(int32_t index) const;

    // ------------------------------------------------ owner of modules

    // Thread: any. Null before engage.
    AM_ProcessContext* getProcessContext() override { return context; }
    // The internal ID of the module's local parameter, or -1.
    int32_t findParameterIndex(int32_t moduleIndex, int32_t localIndex) override;
    // Thread: any (the adapters read values on the audio and the user
    // interface thread). The provider face (through the parameter manager;
    // before engage null, 0 and nothing). Unknown indices are logged ("ALERT! Something is
    // requesting unknown ParamInfo %d (773)" and the like) and never read.
    ParamInfo* getParamInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override;
    int32_t getNumModules() override { return moduleDirectory ? moduleCount : 0; }
    const AM_ModuleInfo* getModuleInfoByName(const char* name) override;
    const AM_ModuleInfo* getModuleInfo(int32_t moduleIndex) override;
    bool hasBypassParameter() override { return false; }
    float getParameterValue(int32_t index, bool published) override;
    // Thread: audio or user interface. The path of every host automation
    // value: maps a published index, refuses meters ("type = k_meter!"),
    // rounds integer and reference parameters (halves upward; the main loop
    // then refreshes its running modules at the next block), remembers the
    // parameter as the last set one and passes only a changed value on, to
    // be smoothed.
    void setParameterValue(int32_t index, float value, bool published) override;
    AM_RandomGenerator& getRandomGenerator() override { return random; }
    // Thread: any. The instance's tuning master: the process-wide MTS-ESP
    // client (standard tuning while no master is there) unless one was set.
    AM_Platform::ITuningMaster* getTuningMaster() override { return tuningMaster; }
    // Thread: the thread that creates the instance, before rendering. Null
    // goes back to the process-wide client.
    void setTuningMaster(AM_Platform::ITuningMaster* master);
    // Thread: any. Queues the event as receiveMidiEvent does.
    void queueMidiEvent(int32_t type, int32_t channel, float number, float value,
                        int32_t offset) override
    {
        receiveMidiEvent(type, channel, number, value, offset);
    }
    // Thread: any. The modulation source of that name (or of its other
    // name), 0 when none; before the table is built logs "can't not find
    // modSource %s yet".
    int32_t findModSource(const char* name) override;
    void setParameterInterface(AM_ParameterInterface* parameters)
    {
        parameterInterface = parameters;
    }
    AM_ParameterInterface* getParameterInterface() const { return parameterInterface; }
    AM_ParaMan* getParaMan() const { return paraMan; }

    // ---------------------------------------------- parameter access
    // Thread: any, except where said. Before engage they answer as the
    // provider face does; the value-string and index operations answer 0,
    // "n/a" or -1 without a parameter manager.

    // Thread: audio or user interface. (maximum - minimum) x normalized +
    // minimum, or normalized itself when maximum equals minimum, then
    // setParameterValue.
    virtual void setParameterValueNormalized(int32_t index, float normalized, bool published);
    // The value string of a list parameter's current value, or "n/a".
    virtual const char* getParameterValueText(int32_t index, bool published);
    // The number of value strings of the parameter and the list (null when
    // there is none).
    virtual int32_t getParameterValueStrings(int32_t index, const AM_String32** list,
                                             bool published);
    // The value whose value string equals text: minimum + its position. 0
    // with an ALERT line when the parameter has no strings or none matches.
    virtual float getValueForValueString(int32_t index, const char* text, bool published);
    // The position of the value string that a person typed as text (blanks
    // around it and ASCII letter case aside) in the list of an integer
    // parameter, else of the one name it matches but for blanks; for a list
    // whose names are all numbers, a typed number that names none gives the
    // nearest. -1 when no entry has that name or the parameter has none.
    int32_t findTypedValueString(int32_t index, const char* text, bool published);
    // The storage (or else the data) of a data-block parameter by internal
    // index; null for other kinds, and with an ALERT line out of range.
    virtual void* getParameterValueComplex(int32_t index);
    // Thread: not audio. Sets a data-block parameter through the parameter
    // interface; the main loop refreshes its running modules at the next
    // block.
    virtual void setParameterValueComplex(int32_t index, const void* data, uint32_t size);
    // The published ID of an internal one and the internal ID of a
    // published one; -1 when there is none.
    virtual int32_t getPublishedIndex(int32_t index);
    virtual int32_t getInternalIndex(int32_t published);
    // The internal ID of a fixed core parameter (AM_Core::Fixed), or -1
    // before the parameter table is built.
    int32_t findCoreParameter(int32_t fixed) const;
    // The internal ID set last through setParameterValue, or -1.
    int32_t getLastSetParameter() const { return lastSetParameter.load(std::memory_order_relaxed); }

    // Name lookups; names compare exactly, and a name field holding several
    // names matches any of them. findParameter by module name: an unknown
    // module gives null silently, a known one without the parameter logs
    // "ALERT! AM_AudioMan::findParameter can't find %s:%s".
    virtual ParamInfo* findParameter(const char* moduleName, const char* parameterName);
    // A negative module index gives null silently; no such parameter logs
    // "ALERT! AM_AudioMan::findParameter can't find Module ID %d:%s".
    virtual ParamInfo* findParameter(int32_t moduleIndex, const char* parameterName);
    // The first parameter of any module with that short name, or null.
    virtual ParamInfo* findParameterByName(const char* parameterName);
    // The internal ID, or -1 after "ALERT: can't find param %s %s".
    virtual int32_t findParameterID(const char* moduleName, const char* parameterName);
    // The directory position of the module with that short name, or -1.
    virtual int32_t findModule(const char* moduleName);
    // The name of the module object with that module index, or null.
    virtual const char* getModuleName(int32_t moduleIndex);
    // The module object of the directory entry with that index, or null.
    virtual AM_AudioObject* getModuleObject(int32_t moduleIndex);

    // The current preset file name ("PCore"/"PFile") without a known
    // extension, cut to size - 1 characters; "initialize" for an empty
    // name, one that begins with "..", or "." with fewer than 3 characters.
    // Without the parameter, or with a size below 1, out is left untouched.
    virtual void getCurrentPresetName(char* out, int32_t size);
    // Thread: not audio. Stores the name (at most 255 bytes) without a known
    // extension as the current preset file name, cut between characters to
    // what the name's parameter holds.
    virtual void setCurrentPresetName(const char* name);
    // The current preset folder ("PCore"/"PFold"), cut to size - 1.
    virtual void getPresetFolder(char* out, int32_t size);

    // Thread: the engaging thread (the product's adjustParameters). Edits of
    // the parameter manager's copy of a descriptor, found by module and
    // parameter short name; an unknown one is logged and nothing changes.
    virtual void makeParameterPresetOnly(const char* moduleName, const char* parameterName);
    virtual void hideParameter(const char* moduleName, const char* parameterName);
    virtual void hideParameterFromMIDILearn(const char* moduleName, const char* parameterName);
    virtual void makeParameterInternal(const char* moduleName, const char* parameterName,
                                       bool keepLearnable);
    // Every parameter of the module; an unknown module changes nothing.
    virtual void hideModuleParameters(const char* moduleName);
    virtual void setParameterRevision(const char* moduleName, const char* parameterName,
                                      uint32_t revision);
    virtual void setParameterRange(const char* moduleName, const char* parameterName,
                                   float minValue, float maxValue, float defaultValue);
    // Publishes the parameter with the revision; revision 0 is warned about
    // ("DANGER: ..." when it replaces another revision, else "WARNING: ...").
    virtual void makeAutomatable(const char* moduleName, const char* parameterName,
                                 uint32_t revision);
    // The default becomes the index of the named modulation source.
    virtual void setDefaultModulation(const char* moduleName, const char* parameterName,
                                      const char* sourceName);
    virtual void increaseMaxValue(const char* moduleName, const char* parameterName, float amount);
    virtual void setParameterDefault(const char* moduleName, const char* parameterName,
                                     float value);
    // As above with the object's short name; a null object does nothing.
    virtual void setParameterDefault(AM_AudioObject* module, const char* parameterName,
                                     float value);
    virtual void setParameterMaximum(const char* moduleName, const char* parameterName,
                                     float value);

    // ------------------------------------------ parameter manager owner

    AM_AudioObject* getRootCircuit() override;
    int32_t getModulationSourceCount() override { return modSourceCount; }
    AM_AudioObject* findModuleObject(const char* name) override;
    bool hasModSources() override { return descriptor.hasModSources != 0; }
    uint32_t getChannelsPerBus() override { return descriptor.channelsPerBus; }
    const char* getProductName() override { return descriptor.productName; }
    // Empty hook: the product's edits of the parameter table.
    void adjustParameters() override {}
    int32_t getControllerDefault(int32_t which) override;
    void requestMatrixUpdate() override
    {
        matrixUpdateRequested.store(true, std::memory_order_relaxed);
    }
    bool isMatrixUpdateRequested() const
    {
        return matrixUpdateRequested.load(std::memory_order_relaxed);
    }
    const float* getLevels(int32_t which) override;
    void requestLevels() override { levelRequests.store(2000, std::memory_order_relaxed); }
    float* getMeterValue(AM_OwnerMeter meter) override;
    bool receivePreferencesMessage(const char* subject, const char* body,
                                   AM_InterComObject* sender) override;
    // The option values of the same numbers.
    void setOverride(int32_t which, uint32_t value) override { setOptionValue(which, value); }
    uint32_t getOverride(int32_t which) override { return getOptionValue(which); }

    // ---------------------------------------- MIDI controllers and learn

    // Thread: the thread that delivers MIDI (usually audio). Queues the events of
    // the fixed controllers (Control A and B, bank select, wheel, sustain, all
    // notes off, every other controller), binds the waiting learn requests to the
    // controller, turns the last learn into a 14-bit pair when its partner
    // follows within 0.01 s of rendered audio, and moves every parameter that an
    // assignment binds to the controller. The assignment map is only try-locked:
    // while the editor holds it, learning waits for the next controller and the
    // message moves no parameter. A learn asks the timer tick to save.
    virtual void handleMidiController(uint8_t channel, uint8_t controller, uint8_t value,
                                      int32_t frameOffset);
    // Thread: user interface. The learn list: one ID (negative: empty), or one
    // ID more while fewer than 8 wait.
    void learnParameter(int32_t id) override;
    void addLearnParameter(int32_t id) override;
    virtual void cancelMidiLearn() { learnParameter(-1); }
    // Thread: user interface. Remove every assignment of the parameter, or all,
    // and save the assignment file (merged with what other processes saved)
    // and the bank cache.
    void unlearnParameter(int32_t id) override;
    void clearMidiAssignments() override;
    virtual int32_t getPage() { return page.load(std::memory_order_relaxed); }
    // Thread: any. A new page becomes current and is set as "PAGE" of
    // "PCore"; with a host callback, code 1 with that parameter's ID and code
    // 0 with the page follow.
    virtual void setPage(int32_t newPage);
    // Thread: any; a caller off the MIDI thread holds the map's lock. The
    // page record of that number, or null after "can't find page %d".
    virtual const MidiAssignPage* findPage(int32_t pageNumber);
    int32_t getLearnCount() const { return learnCount.load(std::memory_order_relaxed); }
    int32_t getLearnID(int32_t slot) const;
    int32_t getMidiBank() const { return midiBank.load(std::memory_order_relaxed); }
    // The assignment map of the plug-in identifier (made at engage), or null.
    MidiAssignMap* getMidiAssignMap() const;
    // Seconds of rendered audio at the last learn; -1 while no 14-bit partner
    // is awaited.
    float getLearnTime() const { return learnTime; }
    // Thread: user interface (the timer tick). Saves the assignments and the
    // bank cache when a learn asked for it, and has the editor show a
    // warning ("COM_WARNING_DIALOG") when a learn found the map full.
    void serveMidiAssignSave();
    bool isMidiAssignSavePending() const
    {
        return assignSavePending.load(std::memory_order_acquire);
    }

    // ----------------------------------------------- programs, presets

    // Reads the state text of an NKS preset file made for pluginID: throws a
    // std::exception with the reason ("Not a NKS file" for another RIFF form).
    using NksChunkReader = std::string (*)(const std::string& path, uint32_t pluginID);
    // Thread: the engaging thread, before engage loads the instance data.
    void setNksChunkReader(NksChunkReader reader) { nksChunkReader = reader; }
    // Thread: where the program change arrives (audio for MIDI). Applies the
    // snapshot of the program of the current bank (name into nameOut, 64
    // bytes, when given) behind a restarted preset fade; false, with nothing
    // changed, when the bank has no such program, its preset did not load,
    // or a state is being applied. Allocates nothing. The caller that handles
    // a MIDI program change calls the host with code 2 on true.
    virtual bool setMidiProgram(int32_t program, char* nameOut);
    // Thread: any but audio. The name of the program of the current bank
    // ("bank:program name", at most 63 characters) into nameOut (64 bytes);
    // false, with nameOut untouched, when the bank has no such program.
    bool getMidiProgramName(int32_t program, char* nameOut) const;
    // Thread: user interface (engage of the first instance). Loads every
    // preset of the "MIDI Programs" folder (the files at its top are bank 0,
    // each sub-folder the next bank) and keeps their snapshots in the instance
    // record; the instance ends with the state it had before.
    virtual void createMidiPrograms();
    // Thread: user interface. Appends the programs of one bank: the ".qxp" and
    // ".fxp" files of paths, numbered from 0 in list order.
    virtual void createMidiBank(const std::vector<std::filesystem::path>& paths, uint32_t bank,
                                std::vector<AM_MidiProgram>& programs);
    // Thread: not audio. Loads one preset file by its extension: ".qxp" whole
    // (or, when it is a program file, as ".fxp" is), ".fxp" the chunk behind
    // its program header (AM_ProgramFileChunk), ".nksf" and ".nksfx" the state
    // of the NKS file. False, after "ERROR: Could not load preset at '{}' -
    // {}", when the file is missing or broken or its state is refused (as
    // setPresetFileState refuses it); false without a line for any other
    // extension.
    virtual bool loadPreset(const std::filesystem::path& path);
    // Thread: the caller's (not audio). Appends the instance's controller
    // layout (layout kind, knobs per page) for NKS controller pages. This
    // manager has none, so the list stays as it is.
    virtual void getControllerLayout(int32_t kind, int32_t knobsPerPage,
                                     std::vector<AM_ControllerLayoutPage>& pages)
    {
        (void)kind;
        (void)knobsPerPage;
        (void)pages;
    }
    // Thread: user interface. Saves the assignment file (and announces it)
    // and writes "Midi.Bank.Cache.txt" of the MIDI Programs folder; nothing
    // for a manager still named "AM_Plugin".
    virtual void writeMidiBankCache();

    // ------------------------------------------------------ state text

    // Thread: not audio (a host thread). The parameter interface's state
    // text and size (flag and prefix belong to the text format); the text
    // stays the parameter manager's. Logs "ALERT getStateInfo INTERRUPTS
    // RENDER" when a render runs. Waits for a state being applied on
    // another thread, so it never writes a half-applied state.
    virtual const char* getStateInfo(int32_t* size, int32_t flag, const char* prefix);
    // Thread: not audio. Builds the state text once (flag 1) and keeps a
    // zero-terminated copy for fetchStateInfo; returns its size. A call
    // while a copy waits logs "stateInfoCachePhase not 0 during prepare" and
    // replaces it.
    virtual int32_t prepareStateInfo(const char* prefix);
    // Thread: not audio. The prepared copy and its size; it stays owned by
    // the manager until the next prepare or the manager's end. Without one:
    // "stateInfoCache was empty during fetchStateInfo", size 0 and null. A
    // call without a prepare first also logs "stateInfoCachePhase not 1
    // during fetch".
    virtual const char* fetchStateInfo(int32_t* size);
    // Thread: not audio (may be called while the audio thread renders).
    // Mutes the output (preset fade gain and stage 0), hands a
    // zero-terminated copy of length bytes (length 0 included) to the
    // parameter interface and restarts the preset fade (stage 1). While it
    // runs the audio thread renders silence without running the patch or
    // touching parameter state: it first waits for a render that is already
    // running the patch. Overlaps are logged ("ALERT: setStateInfo
    // interrupts setStateInfo", "ALERT PRESET INTERRUPTS RENDER"); a second
    // loader on another thread waits for the first.
    virtual void setStateInfo(const char* text, int32_t length, int32_t mode);
    // Thread: not audio. Loads a state the host hands back (VST2 chunks, the
    // VST3 stream's text, the AAX chunk) only when the parameter interface
    // finds the whole of it sound; otherwise logs why, changes nothing and
    // answers false.
    virtual bool setHostState(const char* text, int32_t length, int32_t mode);
    // Thread: not audio. Loads the bytes of a preset file as setHostState
    // loads a host's state, except that a file ends where its bytes end: a
    // text without a terminating zero is read to the end of the file (a
    // state from a host must carry its zero, and its binary section).
    // Answers why the state was refused (logged as setHostState logs it),
    // empty when it was loaded.
    virtual std::string setPresetFileState(const char* text, int32_t length, int32_t mode);
    // Logs "Call to deprecated method AM_AudioMan::importStateInfo()".
    virtual void importStateInfo();
    // Thread: any. True while a state text is being applied.
    bool isPresetLoading() const { return presetLoading.load(std::memory_order_acquire) > 0; }
    // Thread: any. How many states setHostState and setPresetFileState and
    // MIDI programs have loaded: a change tells a reader that the sound was
    // replaced meanwhile.
    uint32_t getStateLoadCount() const { return stateLoads.load(std::memory_order_acquire); }

    // ------------------------------------------------------ rendering

    // The render entry, called once per host block; the process context
    // describes the block (samples, host buffers, transport). A product with
    // more than one output bus renders through renderMultiChannel; otherwise
    // the event queue is swapped and sorted, duplicate notes are removed
    // and, unless bypassed, the block renders with a latency of exactly 16
    // samples in chunks of at most 64 (renderDirect without latency when the
    // base latency buffer is off and the block is a whole number of 16
    // samples). Then the preset fade. Before engage nothing is rendered.
    // While a state text is applied the block is silence (the patch does
    // not run) and its events wait for the next block. An exception from a
    // module is logged and the block's output is silence. The path
    // allocates nothing and takes no lock beyond the event queue's spin
    // flag.
    // Thread: audio.
    virtual void render();
    // Thread: audio. The multichannel path: swaps and sorts the event queue
    // itself and renders through the multichannel renderer. Returns the
    // samples rendered in chunks (0 when bypassed or silent). Callable on its
    // own as a render entry.
    virtual int32_t renderMultiChannel();
    // Thread: audio. The path without latency for blocks of a whole number
    // of 16 samples; a block that is not is logged and rounded down. The
    // channel layout maps the host channels onto the patch's first
    // channelsPerBus work channels (side chains from channelsPerBus on) and
    // back; a host output the layout does not feed is not written.
    virtual void renderDirect();
    // Thread: audio. The buffered path for more than two channels per bus:
    // as the stereo path, over channelsPerBus channels mapped by the channel
    // layout, without the single-output sum and halving; the dry channels'
    // host outputs get their host input 16 samples later.
    virtual void renderBuffered();
    // The channel layout of the last block of renderDirect or
    // renderBuffered.
    const AM_ChannelLayout& getChannelLayout() const { return channelLayout; }
    // Thread: audio. The chunk transport as the multichannel renderer calls
    // it: end-of-chunk quarter, bar crossing and the swing clock, from the
    // tempo, the seconds per sample and the current quarter (which it does
    // not move). The bar ends at quarters per bar + bar start while the host
    // plays, else 16 quarters ahead. A tempo below 10 is logged once per
    // stretch of slow tempo ("bpm < 10.0 - %f") and used unchanged.
    virtual void advanceTransport(int32_t samples);
    // Thread: audio. The chunk transport of the manager's own paths: as
    // advanceTransport without the tempo line, with the bar end at quarters
    // per bar + bar start (16 quarters ahead when that lies behind), and
    // the chunk's 16-sample blocks taken from the blocks left.
    static void chunkTransport(AM_ProcessContext* context, int32_t samples);
    // Thread: audio. After a chunk: the position becomes the chunk's end,
    // the swing count grows by the chunk's advance, the running block
    // counter by blocks, and the first-chunk flag is cleared.
    static void endChunk(AM_ProcessContext* context, int32_t blocks);
    // The swing curve: (c x phase + 1 - c) x phase with c = swing x 0.01.
    static double swingCurve(double phase, double swingPercent);
    AM_MultiChannelRenderer* getMultiChannelRenderer() { return &renderer; }
    // Thread: any. True while a render call runs.
    bool isRendering() const { return rendering.load(std::memory_order_relaxed); }
    // Thread: the adapter's (VST3), between blocks. While set, render leaves
    // the host's buffers untouched and drops the block's events.
    void setBypassed(bool on) { bypassed.store(on, std::memory_order_relaxed); }
    bool isBypassed() const { return bypassed.load(std::memory_order_relaxed); }
    // The buffered paths' latency counts (they add up to 16 between blocks).
    int32_t getOutputLatencyCount() const { return outputLatencyCount; }
    int32_t getInputLatencyCount() const { return inputLatencyCount; }
    float getLastMasterGain() const { return lastMasterGain; }
    int32_t getActiveModuleCountdown() const
    {
        return activeModuleCountdown.load(std::memory_order_relaxed);
    }

    // ------------------------------------- meters, preset fade, routing

    // Thread: audio. Measures the host inputs (which 0) or outputs (1) of
    // the block over channels channels and samples samples into the level
    // and peak arrays and the decibel summaries. A product without audio
    // inputs shows its inputs at -100 dB. A block of 0 samples changes
    // nothing.
    virtual void updateMeters(int32_t which, int32_t channels, int32_t samples);
    // Thread: audio (a bypassed block), or the user interface while no
    // render runs. Every measured level and peak falls to 0 and the decibel
    // summaries to silence, and the CPU load to 0; channels that are no
    // channel (level -1) and the resting inputs of a product without any
    // stay as they are.
    void silenceMeters();
    // Thread: audio. After every rendered block: mutes the host outputs
    // while the fade gain is 0 (continuing the last output sample with a
    // tail that decays by 0.99 per sample), advances the stage 1 -> 2 -> 3
    // -> 4 (the step to 2 resets the patch with the preset-reset flag set),
    // and fades in at stage 4 by min(0.0005, (1 - gain) / samples) per
    // sample. Finding the gain at 1.0 outside stage 4 logs
    // "PresetFadeStage != presetFade_FadeIn: %d" and puts the fade to rest.
    virtual void presetFade();
    // Thread: audio. Rebuilds the per-circuit apply and restore lists of the
    // modulation matrix from the slots' targets (float parameters only,
    // listed under the circuit that holds the target's module) and clears
    // the rebuild request.
    virtual void rebuildModulationRouting();
    // The peak arrays beside getLevels (which 0 inputs, 1 outputs).
    const float* getPeaks(int32_t which) const;
    float getPresetFadeGain() const { return presetFadeGain.load(std::memory_order_relaxed); }
    int32_t getPresetFadeStage() const { return presetFadeStage.load(std::memory_order_relaxed); }

    // --------------------------------------------------------- events

    // How decodeMidiMessage reports a program change that switched the
    // sound. The intakes differ here on purpose: an intake of raw bytes
    // (receiveMidiBytes, the AAX adapter's) leaves telling the host to the
    // manager, while the VST2 adapter names its program and refreshes its
    // editor itself.
    enum class ProgramChangeReport : uint8_t
    {
        // The manager calls the host with AM_HostCode::kProgramChanged.
        kHostCallback,
        // The program's name goes to the caller; the host is not called.
        kNameToCaller,
    };
    // The program name buffer of kNameToCaller.
    static constexpr size_t kProgramNameBytes = 64;
    struct MidiDecoded
    {
        int32_t bytes = 0;           // consumed: 2 or 3; 0 for a message not handled
        bool programChanged = false; // a program change switched the sound
    };
    // Thread: the thread that delivers MIDI. The one decoder of short
    // messages of every intake: decodes the message at bytes with its sample
    // offset in the block into events, controller handling and program
    // changes. Not handled (0 bytes): system messages, a data byte in the
    // status position, and a message whose data bytes are not all below 0x80
    // (only the bytes of the message are read). With kNameToCaller,
    // programName (kProgramNameBytes, or null) is cleared and receives the
    // name of a program that was switched to.
    MidiDecoded decodeMidiMessage(const uint8_t* bytes, int32_t frameOffset,
                                  ProgramChangeReport report, char* programName = nullptr);
    // Thread: the thread that delivers MIDI. decodeMidiMessage with
    // kHostCallback; returns the bytes it consumed.
    virtual int32_t receiveMidiBytes(const uint8_t* bytes, int32_t frameOffset);
    // Thread: the thread that delivers MIDI. Type 7 sets parameter id to
    // field1 at once; types 0 to 4, 6, 8, 16 and 17 are queued while the
    // patch is engaged and set the activity level to 1.0 in any case; other
    // types are dropped. The host "AULab" has every stamp replaced by 0.
    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                          int32_t timestamp) override;
    // Thread: any. False (with two log lines) when the write half is full.
    bool pushEvent(const AM_MidiEvent& event) { return eventQueue.push(event); }
    // Thread: audio. Then placeFreshEvents.
    void swapEventQueues()
    {
        eventQueue.swap();
        placeFreshEvents();
    }
    // Thread: audio. The events of the next block that the host delivered
    // for it, stamped at or after samples, play at its last sample. A host
    // that hands the events before the block's length (VST2) cannot have
    // them bounded on their way in: a block longer than any before would
    // have its notes moved early, one past it would hold back every event
    // after it. The events carried over from the last block are kept.
    void boundNextBlockEvents(uint32_t samples) { nextBlockEventBound = samples; }
    // Thread: audio. Places the read half's events after the ones the last
    // block carried over (requeueEvents), which came before every event of
    // the host's next block: an event of the new block stamped earlier than
    // the latest carried one moves up to it, so that a note-off just after
    // its note-on does not go ahead of it; and within the block that
    // boundNextBlockEvents named, never ahead of the carried ones. Clears
    // the carried count and the bound.
    void placeFreshEvents();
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
    // Thread: any. The MIDI activity level: 1.0 after an input event.
    float getMidiActivity() const;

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
    // The audio objects that answered the count at engage.
    int32_t getModuleCount() const { return moduleCount; }
    int32_t getLaneCount() const { return laneCount; }
    int32_t getModSourceCount() const { return modSourceCount; }
    int32_t getCircuitCount() const { return circuitCount; }

protected:
    // Thread: audio. Zeroes the block's samples of every host output.
    void zeroHostOutputs();
    // Thread: audio. Zeroes the block's host outputs and resets the renderer.
    void silenceBlock();
    // Thread: audio. The block while a state text is applied: zero output
    // through the held preset fade, the events kept for the next block.
    void renderWhileLoading();
    // Thread: audio. Pushes the events of the read half stamped at or after
    // consumed back for the next block, stamped consumed earlier, and with
    // keepEarlier the earlier ones too, at stamp 0; they count as carried
    // over, first in the next block (placeFreshEvents).
    void carryEvents(uint32_t consumed, bool keepEarlier);
    // Thread: audio. The buffered stereo path of render.
    void renderBufferedStereo();
    // Thread: audio. The chunks of a buffered path over the block's
    // channels (the work channels from firstFree on are zeroed before each
    // chunk), with the master gain ramping to targetGain; afterwards the
    // latency counts and the gain reached.
    int32_t renderBufferedChunks(AM_BufferedBlock& block, uint8_t inputChannels, int32_t firstFree,
                                 float targetGain);
    // Thread: audio. Starts a block of a buffered or the direct path: the
    // stop watch and the input meters over channels channels.
    void startBlock(int32_t samples, int32_t channels);
    // Thread: audio. Rebuilds the channel layout from the block's host
    // channels, "ChLay" and "SurrO", for "ChanMet" and the patch.
    void buildChannelLayout();
    // Thread: audio. The host outputs of the dry channels: their host input
    // 16 samples later.
    void writeDryChannels(int32_t samples);
    // The input delay line of a channel with its length set to the latency
    // the host was told; null before createInputDelays.
    AM_SampleDelay* bypassLine(int32_t channel);
    // Thread: audio. The bypass switch's steps (renderOrBypass): the bypass
    // output of the first fade samples into the crossfade's buffer (the
    // lines take the rest of the block's input), the decaying step into the
    // bypass, and the crossfade out of it.
    void takeFadeSource(int32_t fade);
    void declickBypass(int32_t channel, float* out, int32_t samples, bool switched);
    void crossfadeFromBypass(int32_t channel, float* out, int32_t fade);
    // Thread: audio. At the end of a bypass: endNotesHeldThroughBypass, or,
    // while a preset loads, the same at the start of the first block that
    // runs the patch (bypassEndWaiting).
    void endBypassedNotes();
    // Thread: audio, in the patch. Ends every note of every channel in the
    // patch at once (cut without a fade, ahead of the block's events): the
    // notes a bypass held and the ones whose note-offs it dropped. Then the
    // controllers the bypass kept act, ahead of the block's events too.
    void endNotesHeldThroughBypass();
    // Thread: audio. A bypassed block's events: dropped, but the last value
    // of each channel's controllers among them is kept for the bypass's end.
    void dropBypassedEvents();
    // Thread: audio. Fills the main loop's run record; the input channel
    // count is the record's inherited byte.
    AM_ProcessFunction prepareMainLoopRun(uint8_t inputChannels);
    // Thread: audio. Dispatches a chunk's events and runs the main loop over it.
    void runMainLoopChunk(AM_ProcessFunction process, int32_t position, int32_t chunk);
    // Thread: audio. Copies the block's settings of the core parameters
    // into the process context (swing, channel layout).
    void loadBlockSettings();
    // Thread: audio. Subtracts samples from the active-module countdown and
    // refreshes the main loop's running modules when it runs out.
    void countDownActiveModules(int32_t samples);
    // Thread: audio. Turns the read half's duplicate note-ons and note-offs
    // of one key within 128 samples into type 18 ("Removing %d duplicate
    // NoteOn/Offs").
    void removeDuplicateNotes();
    // Thread: audio. Rests the preset fade: gain 1.0, stage 4, nothing held.
    void restPresetFade();
    // Thread: audio. A block the host's bypass took: the patch was not
    // heard, so the fade's mute has no output of it to continue (its tail
    // and last samples go).
    void forgetPresetFadeOutput();
    // Thread: a loader's (the product's program and bank loaders). Writes
    // the preset fade's gain and stage as the loaders do around a preset:
    // gain and stage 0 before it is applied, stage 1 afterwards.
    void setPresetFade(float gain, int32_t stage)
    {
        presetFadeGain.store(gain, std::memory_order_relaxed);
        presetFadeStage.store(stage, std::memory_order_relaxed);
    }
    // The preset fade; advance false holds the stage (no reset).
    void runPresetFade(bool advance);
    // Its steps: at unity gain a stage other than fade-in is set back to it
    // (returns the stage now held); below unity the outputs ramp towards
    // unity with the declick tail (fading in) or hold their gain; a stage
    // between the first and fade-in moves on, the second one resetting the
    // patch.
    int32_t settleFadeAtUnity(int32_t stage);
    void rampPresetFade(float gain, int32_t stage, int32_t n, uint32_t samples);
    void advancePresetFade(int32_t stage);
    // Thread: the timer's. Stores "BaseLatencyBuffer16" as "YES" and tells
    // the editor, when a render asked for it.
    void serveLatencyEmergency();
    // A chosen value of the product's audio preferences into this instance's
    // options, then the onPreferenceChanged hook.
    void applyPreferenceValue(const AudioPrefEnum* chosen);
    // Thread: user interface (the timer map's). applyPreferenceValue on every
    // other engaged manager whose audio preferences are these; with
    // tellEditors each of them also reports the choice to its editor
    // ("key:value"), for a choice its editor did not make (one read from
    // the file that another host saved).
    void applyToOtherInstances(const AM_PreferencesAudio* preferences, const AudioPrefEnum* chosen,
                               bool tellEditors = false);
    // Option 2: one line per published parameter on standard output.
    void printPublishedParameters();
    // The multichannel path; withFade runs the preset fade after a block
    // that ran the patch or was bypassed (the render entry's order).
    int32_t renderMultiChannelBlock(bool withFade);
    // Thread: audio. After the chunks of a path: the MIDI activity level
    // decays, the events beyond rendered wait for the next block, the
    // output meters (over meterChannels), the meter watch, the swing light
    // and the stop watch.
    void finishBlock(int32_t rendered, int32_t samples, int32_t meterChannels = 2);
    // Thread: audio. The patch's block inside the render's exception
    // barrier: the routing and block settings, the direct path when the
    // base latency is off and the block a multiple of 16 samples, else a
    // buffered path (switching the base latency on when it was off), then
    // the preset fade.
    void renderPatch();
    // Thread: audio. Before the first buffered block after direct ones: the
    // latency buffers cleared, nothing rendered waiting, 16 input samples.
    void startBufferedAfterDirect();
    // Thread: audio. Marks the patch as running on this thread; false (and
    // nothing marked) while a state text is being applied. Nests.
    bool enterPatch();
    void leavePatch();
    // Thread: a loader's. Waits until no render runs the patch, unless the
    // patch runs on the calling thread.
    void waitForPatch();
    // The internal ID of an index of its kind (published or internal), or
    // -1 when it names no parameter.
    int32_t internalIndex(int32_t index, bool published);
    // The descriptor of a definition edit, or null after its failure line
    // (format with the module name and then the parameter name).
    ParamInfo* editedParameter(const char* moduleName, const char* parameterName,
                               const char* failureLine);
    // The steps of engage, in their order.
    void engageSteps();
    void createParameterManager();
    void assignIndices();
    void layoutEngineBlock();
    void numberModules();
    void linkEventChains();
    void countModules();
    void fillDirectory();
    void readAudioPreferences();
    void startTimer();
    // The instance registration of setPluginID and of the products'
    // constructors.
    void registerPluginID(uint32_t pluginID);
    // The InterCom requests (AM_Msg::kInterCom).
    void receiveInterComRequest(const char* subject, const char* body);
    // Whether the descriptor names a product with instance preferences.
    bool usesInstancePreferences() const;
    // Loads "default.qxp" of the product's preset folder when it exists.
    void loadDefaultPreset();
    // Thread: user interface. Writes "Midi.Bank.Cache.txt" from the record's
    // bank folders.
    void writeBankCacheFile();
    // The steps of controller handling, in their file.
    friend struct AM_MidiLearnSteps;

    // Route slots of the modulation matrix; the engine block holds their
    // records and per-circuit lists.
    uint32_t matrixSlotCount = 0;
    ProcessDescription descriptor;

private:
    // The checked load of setHostState and setPresetFileState: why the
    // parameter interface refused the state, empty when it was loaded.
    std::string loadCheckedState(const char* text, int32_t length, int32_t mode,
                                 AM_StateOrigin origin);
    // The program change of decodeMidiMessage: true when it switched the
    // sound, reported as report says.
    bool changeProgram(int32_t program, ProgramChangeReport report, char* programName);

    AM_ObjectHost* ownHost = nullptr;
    AM_MainLoopCircuit* mainLoop = nullptr;
    AM_StopWatch* stopWatch = nullptr;
    AM_ParameterInterface* parameterInterface = nullptr;
    AM_ParaMan* paraMan = nullptr;
    AM_InterComObject* interCom = nullptr;
    std::unique_ptr<AM_ParaManParameterProvider> parameterProvider;
    std::unique_ptr<AM_SampleDelay> inputDelays[kInputDelayLines];
    AM_BypassSwitch bypassSwitch;
    AM_BypassedControllers bypassedControllers;
    // Thread: audio. A bypass ended while a preset loaded: its notes and
    // controllers wait for the first block that runs the patch.
    bool bypassEndWaiting = false;
    AM_ProcessContext* context = nullptr;
    uint8_t* engineBlock = nullptr;
    AM_AudioObject** moduleTable = nullptr;
    AM_ModuleInfo* moduleDirectory = nullptr;
    std::atomic<int32_t> state{kConstructed};
    uint32_t outputChannels = 0;
    int32_t moduleCount = 0;
    int32_t laneCount = 0;
    int32_t modSourceCount = 0;
    int32_t circuitCount = 0;
    int32_t metaParameters = 0;
    int32_t slotsPerMetaparameter = 0;
    uint64_t standAloneValue = 0;
    std::atomic<bool> rendering{false};
    // Set while a render runs the patch (or may, until it has seen that no
    // state is being applied); a loader waits for it to clear.
    std::atomic<bool> patchRunning{false};
    std::atomic<std::thread::id> patchThread{};
    int32_t patchDepth = 0;
    // The resets under way: while one is, no render enters the patch.
    std::atomic<int32_t> patchResets{0};
    std::atomic<bool> bypassed{false};
    // Set while the tempo stays below kSlowTempo, so it is logged once.
    bool slowTempoReported = false;
    AM_RandomGenerator random;
    AM_Platform::ITuningMaster* tuningMaster = nullptr;

    // Host glue.
    AM_Platform::TimerService* timerService = nullptr;
    AM_Platform::TimerId timerId = 0;
    AM_STD::RecursiveMutex timerLock;
    bool disengaged = false;
    int32_t tickCountdown = 0;
    std::atomic<uint8_t> latencyRequest[2]{};
    std::atomic<uint8_t> transportChanged{0};
    int64_t lastTickNs = 0;
    HostCallback hostCallback = nullptr;
    void* hostContext = nullptr;
    bool latencyChanged = false;
    uint32_t baseLatency = 0;
    uint32_t latencyReportMask = kReportEveryTick;
    uint32_t lastLatency = 0;
    int32_t renderMode = -1;
    bool presetResetting = false;
    bool playStartResetting = false;
    char hostName[kHostTextChars + 1] = "unknown";
    char pluginAPI[kHostTextChars + 1] = "unknown";
    uint32_t optionValues[kOptionCount] = {};
    uint8_t multichannelLayout = 1;
    // Set for a host whose event time stamps are not used ("AULab").
    bool eventsAtBlockStart = false;
    // The identifier this manager counts in the instance records, 0 when
    // none.
    uint32_t registeredID = 0;
    bool developerPresetLines = false;
    AM_Object* attached[kAttachedPlaces] = {};

    // Meters (by AM_OwnerMeter; the MIDI activity level is the first),
    // levels and peaks (inputs, outputs) and the parameter routing request.
    // The meters and levels are written and read through std::atomic_ref.
    // Until the first block is rendered the levels stand at silence: an
    // instance the host has not played yet shows no output.
    static constexpr float kQuietDb = AM_math::kSilenceDb;
    float meters[6] = {0.0f, 0.0f, kQuietDb, kQuietDb, kQuietDb, kQuietDb};
    float levels[2][16] = {};
    float peaks[2][16] = {};
    // What updateMeters wrote last and has not changed since (audio thread):
    // the channels from meterRestFrom[which] on stand at "no channel"
    // (level -1, peak 0), and the inputs of a product without any stand at
    // their silent values.
    int32_t meterRestFrom[2] = {16, 16};
    bool inputMetersAtRest = false;
    std::atomic<int32_t> levelRequests{0};
    std::atomic<bool> matrixUpdateRequested{false};

    // MIDI controllers and learn. The editor writes the learn list, the MIDI
    // thread empties it; the rest belongs to the MIDI thread.
    std::atomic<int32_t> learnList[kLearnListSize] = {};
    std::atomic<int32_t> learnCount{0};
    // The assignments the last learn made, one for each parameter it took
    // (all on one controller); a partner controller arriving in time makes
    // every one of them a 14-bit pair.
    MidiAssign lastLearned[kLearnListSize] = {};
    int32_t lastLearnedCount = 0;
    float learnTime = -1.0f;
    // The rendered block count at the learn: the partner's wait is counted
    // from it at the current rate, which a host may change in between.
    int64_t learnBlock = 0;
    int32_t lastAssigned = 0;
    // This instance's clicks of the relative controllers that make no whole
    // step yet, by the place of their assignment in the shared map (whose
    // records all instances of the plug-in read), with the assignment they
    // were counted for: another assignment at that place starts from none.
    struct RelativeSteps
    {
        uint64_t assignment = 0;
        int32_t accumulator = 0;
    };
    RelativeSteps relativeSteps[MidiAssignMap::kAssignRecords] = {};
    std::atomic<int32_t> page{0};
    std::atomic<int32_t> midiBank{0};
    std::atomic<bool> assignSavePending{false};
    // A learn found the map full; the next tick tells the editor.
    std::atomic<bool> learnRefusedFull{false};
    const AM_MenuRegistry::Record* modulationMenu = nullptr;
    AM_InstanceRecs* registeredRecord = nullptr;
    NksChunkReader nksChunkReader = nullptr;

    // State text and its cache. presetLoading counts the setStateInfo calls
    // in progress (nested ones on one thread included); loaderLock lets one
    // thread at a time apply or write a state.
    std::atomic<int32_t> presetLoading{0};
    std::atomic<uint32_t> stateLoads{0};
    AM_STD::RecursiveMutex loaderLock;
    char* stateCache = nullptr;
    int32_t stateCacheSize = 0;
    int32_t stateCachePhase = 0;
    std::atomic<int32_t> lastSetParameter{-1};

    // Preset fade: the loaders write gain and stage, the audio thread the
    // rest.
    std::atomic<float> presetFadeGain{0.0f};
    std::atomic<int32_t> presetFadeStage{0};
    bool presetFadeHold = false;
    bool fadeResetRequest = true;
    static constexpr int32_t kFadeChannels = 16;
    float declick[kFadeChannels] = {};
    float lastOutput[kFadeChannels] = {};

    // The buffered paths: latency buffers with their counts, the master
    // gain reached, the active-module countdown (samples), the reset counter
    // and the main loop's run record; the channel layout of the last block.
    AM_LatencyBuffers latencyBuffers;
    AM_ChannelLayout channelLayout;
    int32_t outputLatencyCount = 0;
    int32_t inputLatencyCount = 0;
    float lastMasterGain = 0.0f;
    std::atomic<int32_t> activeModuleCountdown{0};
    // Written by the render and by resets, which may come on another thread.
    std::atomic<int32_t> resetCounter{0};
    // The context's sample rate at the last reset that did the work.
    float resetRateHz = 0.0f;
    // Set by a block of the direct path; the next buffered block starts its
    // latency buffers afresh (startBufferedAfterDirect).
    bool renderedDirect = false;
    AM_RunRecord mainRecord = {};
    // A block that switched the base latency on asks the timer to store the
    // preference and tell the editor.
    std::atomic<bool> latencyEmergency{false};

    AM_EventQueue eventQueue;
    // The events requeueEvents pushed back, the first of the next read
    // half, and the latest of their stamps.
    uint32_t carriedEvents = 0;
    uint32_t carriedLatest = 0;
    // The samples of the next block for placeFreshEvents; 0 for none.
    uint32_t nextBlockEventBound = 0;
    AM_MultiChannelRenderer renderer;
};
