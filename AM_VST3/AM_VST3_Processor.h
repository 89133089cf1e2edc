// The VST3 plug-in instance: one reference-counted object that is the host's
// component, audio processor and edit controller at once. It owns the
// product's audio manager and turns the host's calls (life cycle, buses,
// setup, blocks with parameter changes, notes and transport, the state
// stream, the parameter list, MIDI mapping, units and programs) into calls
// on it, and the engine's callbacks into host notifications.
//
// Thread: the host's user-interface (main) thread for everything but
// process, which runs on its audio thread. Values shared by both sides
// (controller values, the current program, pending restart flags, pending
// editor updates, the marks of host values off their steps) are atomics.
// The host hears restarts on its user-interface thread only, never from
// inside a parameter or unit query and never while the plug-in holds its
// user-interface lock: from the host's run loop (offered by the host
// context or by the editor's frame) or, without one, at the end of the next
// host call that is neither (state, component handler, setup, latency,
// view). Every entry point but process holds the user-interface lock while
// it runs, so the engine's tick never runs beside it, and no entry point
// lets an exception reach the host.
#pragma once

#include "AM_VST/common/AM_VST_UiTick.h"
#include "AM_VST3/AM_VST3_AudioEffect.h"
#include "AM_VST3/AM_VST3_ViewSeam.h"
#include "AudioModulesFrame/foundation/AM_STD_Guard.h"
#include "AudioModulesFrame/framework/AM_ParaMan.h"
#include "AudioModulesFrame/framework/AM_ParamSetQueue.h"
#include "platform/AM_TimerService.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class AM_AudioMan;
class AM_InterComPoller;
struct ParamInfo;

class AM_VST3_Processor : public Steinberg::Vst::AudioEffect,
                          public Steinberg::Vst::IEditController,
                          public Steinberg::Vst::IMidiMapping,
                          public Steinberg::Vst::IUnitInfo,
                          public AM_ParameterChangeListener
{
public:
    using tresult = Steinberg::tresult;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    // Parameter identifiers.
    static constexpr ParamID kUnpublishedBase = 100000;
    static constexpr ParamID kControllerBase = 200000;
    static constexpr int32_t kControllerCount = Steinberg::Vst::kCountCtrlNumber;
    static constexpr int32_t kMidiChannels = 16;
    static constexpr int32_t kControllerParameters = kControllerCount * kMidiChannels;
    static constexpr ParamID kControllerEnd = kControllerBase + kControllerParameters;
    static constexpr ParamID kBypassID = 400000;
    static constexpr ParamID kProgramID = 400001;
    static constexpr int32_t kNoProgram = -1;
    static constexpr int32_t kProgramCount = 128;
    static constexpr int32_t kOutputQueueSize = 1024;
    // The largest state stream text accepted: far above any preset text.
    static constexpr int32_t kMaxStateBytes = 64 * 1024 * 1024;
    static constexpr int32_t kEditorWidth = 1200;
    static constexpr int32_t kEditorHeight = 600;
    // Interval of the user-interface timer that delivers what the audio
    // thread raised, and drives the engine's timers.
    static constexpr uint32_t kTimerIntervalMs = 50;

    // Milliseconds of a steady clock, which tells how long ago the engine
    // was created.
    using Clock = int64_t (*)();
    // Creates the instance's audio manager for the plug-in code.
    using AudioManFactory = AM_AudioMan* (*)(uint32_t pluginCode);

    explicit AM_VST3_Processor(uint32_t pluginCode);

    // The create function of the factory's class: a new processor for
    // 'vQXR' as its base interface, holding one reference.
    static Steinberg::FUnknown* createInstance(void* context);
    // Thread: the host's main thread, before instances are created. Null
    // restores the product's audio manager, the system clock and editor view.
    static void setAudioManFactory(AudioManFactory factory);
    static void setClock(Clock clock);
    static void setViewFactory(AM_VST3_ViewFactory factory);
    // Thread: any. The clock's milliseconds now.
    static int64_t clockMilliseconds();

    // ---------------------------------------------- FUnknown
    tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 addRef() override { return addRefCount(); }
    Steinberg::uint32 release() override { return releaseCount(); }
    const char* isA() const override { return "AM_VST3_Processor"; }

    // ---------------------------------------------- IPluginBase
    // kResultFalse when already initialized; otherwise takes the host's
    // name, creates and engages the engine and builds the buses.
    tresult initialize(Steinberg::FUnknown* context) override;
    // Releases the engine and the host context. Safe to call again.
    tresult terminate() override;

    // ---------------------------------------------- IComponent
    // Thread: user interface. Always kResultOk; a deactivation (state
    // false) ends the processing until the next activation, and the edits
    // waiting for a block apply at once. An activation starts the
    // processing afresh, as a set-up does: what sounded before (a held note
    // whose note-off the host dropped while the instance was inactive, the
    // echoes) does not sound on.
    tresult setActive(Steinberg::TBool state) override;
    tresult setState(Steinberg::IBStream* state) override;
    tresult getState(Steinberg::IBStream* state) override;

    // ---------------------------------------------- IAudioProcessor
    tresult setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                               Steinberg::Vst::SpeakerArrangement* outputs,
                               Steinberg::int32 numOuts) override;
    tresult canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 getLatencySamples() override;
    tresult setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // Thread: user interface or audio. Always kNotImplemented; a stop
    // (state false) on the user-interface thread applies the edits waiting
    // for a block, as a deactivation does.
    tresult setProcessing(Steinberg::TBool state) override;
    // The transport fields the engine reads: tempo, time signature, musical
    // position, bar position and the playing state.
    Steinberg::uint32 getProcessContextRequirements() override;
    // Thread: audio.
    tresult process(Steinberg::Vst::ProcessData& data) override;
    // Thread: audio. Renders one host block; always kResultOk.
    __attribute__((visibility("default"))) tresult process12185(Steinberg::Vst::ProcessData& data);

    // ---------------------------------------------- IEditController
    tresult setComponentState(Steinberg::IBStream* state) override;
    Steinberg::int32 getParameterCount() override;
    tresult getParameterInfo(Steinberg::int32 paramIndex,
                             Steinberg::Vst::ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                  Steinberg::Vst::String128 string) override;
    tresult getParamValueByString(ParamID id, Steinberg::char16* string,
                                  ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* createView(Steinberg::FIDString name) override;

    // ---------------------------------------------- IMidiMapping
    tresult getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                        Steinberg::Vst::CtrlNumber midiControllerNumber,
                                        ParamID& id) override;

    // ---------------------------------------------- IUnitInfo
    Steinberg::int32 getUnitCount() override;
    tresult getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 getProgramListCount() override;
    tresult getProgramListInfo(Steinberg::int32 listIndex,
                               Steinberg::Vst::ProgramListInfo& info) override;
    tresult getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                           Steinberg::Vst::String128 name) override;
    tresult getProgramInfo(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                           const char* attributeId,
                           Steinberg::Vst::String128 attributeValue) override;
    tresult hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                 Steinberg::int32 programIndex) override;
    tresult getProgramPitchName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                Steinberg::int16 midiPitch,
                                Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID getSelectedUnit() override { return 0; }
    tresult selectUnit(Steinberg::Vst::UnitID unitId) override;
    tresult getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                         Steinberg::int32 busIndex, Steinberg::int32 channel,
                         Steinberg::Vst::UnitID& unitId) override;
    tresult setUnitProgramData(Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                               Steinberg::IBStream* data) override;

    // ---------------------------------------------- engine side
    // Thread: audio. Queues a changed meter value for the host.
    void parameterChanged(int32_t id, float value) override;
    // The function the audio manager calls; context is the processor.
    // Thread: user interface (the engine's tick), the own tick thread, or
    // audio (a program change inside a block); from any thread but the
    // host's user-interface thread the notices wait for that thread.
    static intptr_t hostCallback(int32_t code, intptr_t value, void* context, intptr_t value2);
    // Thread: user interface (the host's run loop, every 50 ms). Runs the
    // engine's due timers, then sends the editor updates and, in at most
    // one restart, the flags that waited since the last timer.
    void onTimer();
    // Thread: user interface. An editor view tells of the frame the host
    // set on it in place of the one it had (null when it is taken away); a
    // host that offers its run loop there, as Linux hosts do, drives the
    // timer through it. The timer leaves with the frame it came from, for
    // the frame of another view when one has a frame.
    void setViewFrame(Steinberg::IPlugFrame* leaving, Steinberg::IPlugFrame* frame);
    // Thread: user interface. A view made beside the first one goes (the
    // host released it); the processor forgets it.
    void viewGone(AM_VST3_ViewSeam* gone);
    // Thread: user interface (an editor's timer). Hands every view each
    // message the audio side queued for the editor since the last call.
    void deliverInterCom();

    AM_AudioMan* getAudioMan() const { return audioMan; }
    // Thread: user interface. The host's handler, through which the editor
    // reports the begin and end of a gesture; null when the host set none.
    Steinberg::Vst::IComponentHandler* getComponentHandler() const
    {
        return componentHandler.load();
    }
    bool isHostCubase() const { return hostIsCubase; }
    int32_t getPendingRestartFlags() const { return pendingRestart.load(); }
    int32_t getCurrentProgram() const { return currentProgram.load(); }
    uint8_t getControllerValue(int32_t index) const;
    bool hasRunLoop() const { return runLoop != nullptr; }

protected:
    ~AM_VST3_Processor() override;
    const char* const* baseClassNames() const override;

private:
    class TimerHandler;
    struct OutputChange
    {
        uint32_t index;
        float value;
    };
    // A published or unpublished parameter changed off the user-interface
    // thread, waiting for the editor.
    struct ViewUpdate
    {
        int32_t index;
        float value;
        bool published;
        bool dataBlock;
    };
    // The bits of a parameter's view mark.
    static constexpr uint8_t kViewMarkValue = 1;
    static constexpr uint8_t kViewMarkBlock = 2;

    static AM_VST3_ViewFactory installedViewFactory();
    void createAudioMan();
    void detectHostName();
    void releaseAudioMan();
    // Thread: user interface, with the lock held. Closes the editor view,
    // which is bound to the engine it was created for, and drops the
    // processor's reference; a view the host still holds answers without an
    // owner, and the next createView makes one for the next engine.
    void releaseView();
    // Calls visit with the first view and each view made beside it that
    // is still there when its turn comes. Thread: user interface.
    void forEachView(const std::function<void(AM_VST3_ViewSeam&)>& visit);
    void createBuses();
    // Thread: user interface, with an engine, while the host does not
    // process. Resets the engine and the host's play, for a set-up or an
    // activation.
    void startProcessingAfresh();
    // Thread: user interface, with an engine, while the host does not
    // process. Ends every note and its voice, at the next block's start.
    void endEarlierSound();
    // Thread: user interface, at initialize. The new engine and buses take
    // nothing the host chose in an earlier life of the instance (a host may
    // terminate it and initialize it again): the arrangements are those the
    // buses report, no program is chosen and every controller stands at 0.
    void forgetHostChoices();
    // Whether the host's bus counts fit the product's (numIns and numOuts
    // against ins and outs).
    static bool busCountsFit(Steinberg::int32 numIns, Steinberg::int32 numOuts,
                             Steinberg::int32 ins, Steinberg::int32 outs);
    // Whether the output bus can take the proposed arrangement (a mono or
    // stereo bus takes mono or stereo only).
    bool outputBusTakes(Steinberg::Vst::SpeakerArrangement arrangement) const;
    // The output bus takes an accepted mono or stereo arrangement.
    void followOutputArrangement(Steinberg::Vst::SpeakerArrangement arrangement);
    void takeHostName(Steinberg::FUnknown* context);
    // Registers the timer with the run loop that source (the host context
    // or the view's frame) offers; false when it offers none.
    bool startTimer(Steinberg::FUnknown* source);
    void stopTimer();

    // What a host call hands the host once it has let the user-interface
    // lock go: the restart flags and the handler (with a reference) to tell.
    struct Delivery
    {
        bool active = false;
        int32_t flags = 0;
        Steinberg::Vst::IComponentHandler* handler = nullptr;
    };

    // A host call on the user-interface side that may deliver: holds the
    // user-interface lock while body runs, with an escaping exception
    // logged and answered with neutral. Without a run loop the outermost
    // such call on the host's user-interface thread then hands the host
    // what waits for it, after letting the lock go.
    template <typename R, typename F>
    R uiCall(const char* where, R neutral, F&& body)
    {
        return hostCall(where, neutral, std::forward<F>(body), true);
    }
    // The same for the parameter and unit queries, which never deliver:
    // hosts make them holding locks of their own (Ardour's parameter read
    // sets the value and locks in restartComponent) and from inside
    // restartComponent.
    template <typename R, typename F>
    R queryCall(const char* where, R neutral, F&& body)
    {
        return hostCall(where, neutral, std::forward<F>(body), false);
    }
    template <typename R, typename F>
    R hostCall(const char* where, R neutral, F&& body, bool delivers)
    {
        R result = neutral;
        Delivery delivery;
        {
            AM_VST_UiTick::Hold hold(AM_VST_UiTick::lock());
            ++uiCallDepth;
            result = AM_STD::callGuarded(where, neutral, std::forward<F>(body));
            // Calls nested in another (through the engine, or the host calling
            // back) leave the delivery to the outermost one; a query still
            // hands the editor what waits for it.
            if (--uiCallDepth == 0 && !runLoop && onUiThread())
            {
                if (delivers)
                    delivery = beginDelivery();
                else if (!delivering.load())
                    takeViewUpdates();
            }
        }
        finishDelivery(delivery);
        return result;
    }
    // Whether the calling thread is the host's user-interface thread (the
    // thread of initialize, of the run loop, or the process's main thread)
    // and not rendering.
    bool onUiThread() const;
    // Thread: user interface, with the lock held. Tells the editor what
    // waits for it and takes the restart flags for finishDelivery; inactive
    // while another delivery is under way.
    Delivery beginDelivery();
    // Thread: user interface, without the lock. Sends the flags taken.
    void finishDelivery(Delivery& delivery);
    // Thread: user interface, with the lock held. Tells the editor of the
    // changes and the preset change that wait for it.
    void takeViewUpdates();

    // Thread: any. Marks whether the value the host holds for a published
    // stepped parameter lies off the parameter's steps (the engine holds the
    // nearest step); reading the value back clears the mark.
    void noteHostValue(ParamID id, const ParamInfo& descriptor, ParamValue value);
    // Thread: user interface (a tick), with the lock held. When the host
    // holds a value the engine does not, one restart that the values
    // changed waits for the host; the marks are cleared, since the host
    // reads every value back.
    void hostValuesTick();
    // The process's tick that runs hostValuesTick without a run loop.
    void startHostValuesTimer();
    void stopHostValuesTimer();
    static void hostValuesTimerProc(AM_Platform::TimerId id);

    // Thread: audio. The offsets of a queue's points within a block.
    class PointOffsets;
    // Thread: audio. The steps of a block; samples is the block's length.
    void processParameterChanges(Steinberg::Vst::IParameterChanges* changes,
                                 Steinberg::int32 samples);
    // The block's program queue (its index in the changes, -1 without one),
    // the offset of its last point and whether that point was applied.
    struct ProgramPoint
    {
        Steinberg::int32 queue = -1;
        Steinberg::int32 offset = 0;
        bool applied = false;
    };
    // Thread: audio. Applies the last point of the block's program queue,
    // after the points of the bank selects that stand at or before it.
    ProgramPoint applyProgramAfterItsBankSelect(Steinberg::Vst::IParameterChanges& changes,
                                                Steinberg::int32 samples);
    // Thread: audio. Notes the channel and offset of the block's note-ons
    // (the first kNoteStartCapacity) for applyNoteStartPoints.
    void collectNoteStarts(Steinberg::Vst::IEventList* events, Steinberg::int32 samples);
    void applyParameterPoint(ParamID id, int32_t sampleOffset, ParamValue value);
    // Thread: audio. Hands the block's events to the engine in time order
    // (the first kEventOrderCapacity, then the rest as listed).
    void processEvents(Steinberg::Vst::IEventList* events, Steinberg::int32 samples);
    // Thread: audio. One event of the block at its offset in the block.
    void processEvent(const Steinberg::Vst::Event& e, int32_t offset);
    // Thread: audio. The key of a note-off or a pressure event for pitch on
    // channel: with no tuning of its own, that of the last note-on there.
    float startedKey(int32_t channel, int32_t pitch, float tuning) const;
    void processTransport(const Steinberg::Vst::ProcessData& data);
    void renderBlock(Steinberg::Vst::ProcessData& data);
    void setUpMultichannelBuffers(const Steinberg::Vst::ProcessData& data);
    void setUpStereoBuffers(const Steinberg::Vst::ProcessData& data);
    void sendMeterValues(Steinberg::Vst::IParameterChanges* changes);
    // Thread: audio. Marks the parameter (index published or internal) for
    // the editor, which is shown the engine's value at the next delivery.
    void queueViewUpdate(int32_t index, bool published, bool dataBlock = false);
    // Thread: user interface. Shows the editor the marked parameter
    // (internal index).
    void showViewMark(int32_t id, uint8_t mark);
    // Thread: any. Tells the editor at once on the user-interface thread,
    // else when that thread next delivers.
    void tellView(int32_t index, float value, bool published, bool dataBlock = false);
    // The host chose a state or program: the editor reconciles its list.
    void presentPresetChanged();
    void queueRestart(int32_t flags) { pendingRestart.fetch_or(flags); }
    // Thread: any. Queues the flags for the next delivery; dropped without
    // a handler.
    void sendRestart(int32_t flags);

    // The state stream's steps.
    bool stateIsInSong() const;
    void applyPresetPath(Steinberg::IBStream* state);
    std::string currentPresetFileText() const;

    // The controller side's lookups.
    const ParamInfo* publishedDescriptor(ParamID id) const;
    int32_t publishedCount() const;
    bool isProgramID(ParamID id) const { return id == kProgramID && !hostIsCubase; }
    static bool isControllerID(ParamID id) { return id >= kControllerBase && id < kControllerEnd; }
    // Controller 0 on any channel.
    static bool isBankSelectID(ParamID id)
    {
        return id >= kControllerBase && id < kControllerBase + static_cast<ParamID>(kMidiChannels);
    }
    void setPublishedValue(ParamID id, const ParamInfo& descriptor, ParamValue value);
    // Where a controller parameter's value comes from: a point of the
    // host's block, or the host setting the parameter itself
    // (setParamNormalized), which it then passes again through its next
    // block.
    enum class ControllerSource
    {
        kBlock,
        kHostSet
    };
    void applyControllerValue(int32_t k, ParamValue value, int32_t sampleOffset,
                              ControllerSource source = ControllerSource::kBlock);
    // Hands controller parameter k's event value (seven bits for a
    // controller, the pressure, the bend from -1 to 1) to the engine at the
    // offset. Audio thread.
    void sendControllerEvent(int32_t k, float eventValue, int32_t sampleOffset);
    // The host's own sets of the controller parameters, which reach the
    // engine at the start of the next block. Audio thread.
    void applyHostControllerSets();
    // The points before the last of a queue of a switch controller (a
    // pedal) that move it across its middle, each at its offset. Audio
    // thread.
    void applySwitchMoves(ParamID id, Steinberg::Vst::IParamValueQueue& queue,
                          const PointOffsets& offsets);
    // The points before the last of a queue of a bend, a pressure or a
    // continuous controller that a note-on of its channel in the block
    // starts with (the last point at or before the note), each at its
    // offset. Audio thread.
    void applyNoteStartPoints(ParamID id, Steinberg::Vst::IParamValueQueue& queue,
                              const PointOffsets& offsets);
    void selectProgram(int32_t program);
    // Takes the host's choice of a program; true when it names another
    // program than the last choice, or the same one after another sound was
    // loaded (a state, a preset file) or when the engine refused it, old set
    // to the last choice's number.
    bool takeProgramChoice(int32_t program, int32_t& old);
    // Applies the chosen program and notes the engine's load count that
    // it leaves, so that only a later load (or the engine's refusal of a
    // program its bank has) makes the same choice new.
    void playProgram(int32_t program);
    // After a state load: the program of the engine's current bank whose
    // name the loaded preset carries becomes the current program (none
    // when no program has that name), so that the host shows the program
    // that plays. User-interface thread.
    void adoptLoadedProgram();
    void onEngineCallback(int32_t code, intptr_t value);
    void engineParameterChanged(int32_t index);

    std::atomic<bool> latencyReported{false};
    AM_AudioMan* audioMan = nullptr;
    int32_t processMode = -1;
    uint32_t pluginCode;
    // The clock's milliseconds when the engine was created.
    int64_t creationTime = 0;
    std::array<OutputChange, kOutputQueueSize> outputChanges{};
    int32_t outputChangeCount = 0;
    AM_VST3_ViewSeam* view = nullptr;
    // Views made while every other one was attached in a host's window;
    // the host holds their references, and each tells viewGone as it goes.
    std::vector<AM_VST3_ViewSeam*> besideViews;
    // The reader of the engine's InterCom ring for the views; made on the
    // first read.
    std::unique_ptr<AM_InterComPoller> interComPoller;
    // Whether the view exists, for the audio thread.
    std::atomic<bool> viewOpen{false};
    // Set on the user-interface thread; read on the audio thread only when
    // the host offers no run loop.
    std::atomic<Steinberg::Vst::IComponentHandler*> componentHandler{nullptr};
    bool hostPlaying = false;
    // The tuning in cents of the last note-on of each channel and key
    // (index channel * 128 + pitch); audio thread only.
    static constexpr int32_t kNoteKeys = 128;
    std::array<float, static_cast<size_t>(kMidiChannels) * kNoteKeys> noteOnTuning{};
    // The sounding notes, those the host named by an identifier and those it
    // started without one: the key each started on, so that its note-off
    // and pressure reach that note even when another note on the same key
    // started with another tuning since; audio thread only. A ring: the
    // oldest entry gives way when it is full.
    struct NamedNote
    {
        int32_t noteId;  // -1: a note the host gave no identifier
        int32_t channel; // -1: a free entry
        int32_t pitch;
        float key;
        uint32_t started; // the count of note-ons at its start
    };
    static constexpr NamedNote kFreeNote{-1, -1, -1, 0.0f, 0};
    static constexpr int32_t kNamedNoteCapacity = 256;
    std::array<NamedNote, kNamedNoteCapacity> namedNotes{};
    int32_t namedNoteNext = 0;
    uint32_t noteOnCount = 0;
    // The channels whose notes a channel command (all notes off, all sound
    // off, the mode messages) ended, one bit each: the next block forgets
    // their notes without an identifier, whose note-offs may never come.
    // Set on any thread.
    std::atomic<uint32_t> notesEndedChannels{0};
    // Thread: audio. Notes the key a note-on started on; every note without
    // an identifier gets an entry of its own.
    void nameNote(int32_t noteId, int32_t channel, int32_t pitch, float key);
    // Thread: audio. The entry of the note the host named noteId on the
    // channel's pitch; null when there is none (a host that gives every
    // note the same identifier names none).
    NamedNote* findNamedNote(int32_t noteId, int32_t channel, int32_t pitch);
    // Thread: audio. The entry of the note started first (or, without
    // startedFirst, last) among those without an identifier on the channel's
    // pitch, on the key a note-off of this tuning names (on any key for a
    // note-off without a tuning); null when there is none.
    NamedNote* findUnnamedNote(int32_t channel, int32_t pitch, float tuning, bool startedFirst);
    // Thread: audio. Ends the note a note-off names (or a note-on of
    // velocity 0) on the key it started on.
    void endNote(int32_t channel, int32_t pitch, float tuning, int32_t noteId, int32_t offset);
    // The place of a channel's key in noteOnTuning (both in range).
    static size_t noteKeyIndex(int32_t channel, int32_t pitch)
    {
        return static_cast<size_t>(channel) * kNoteKeys + static_cast<size_t>(pitch);
    }
    // The program last chosen through the program parameter; none (-1)
    // until the host chooses one, so that its first choice applies whatever
    // program it is, the first included. The host reads none as program 0.
    std::atomic<int32_t> currentProgram{kNoProgram};
    // The engine's MIDI bank when that program was chosen: after a bank
    // select the same number names a program of another bank.
    std::atomic<int32_t> currentProgramBank{0};
    // The engine's state load count after that program was applied.
    std::atomic<uint32_t> currentProgramLoads{0};
    // Set when the engine refused to apply that program, which its bank
    // has: the same choice made again applies it.
    std::atomic<bool> currentProgramRefused{false};
    // The block's note-ons as collectNoteStarts found them; audio thread
    // only.
    struct NoteStart
    {
        int32_t channel;
        int32_t offset;
    };
    static constexpr int32_t kNoteStartCapacity = 256;
    std::array<NoteStart, kNoteStartCapacity> noteStarts{};
    int32_t noteStartCount = 0;
    // The block's events in time order, as processEvents reads them: each
    // one's offset in the block and its index in the host's list. Audio
    // thread only.
    struct EventPlace
    {
        int32_t offset;
        Steinberg::int32 index;
    };
    static constexpr int32_t kEventOrderCapacity = 4096;
    std::array<EventPlace, kEventOrderCapacity> eventOrder{};
    std::array<std::atomic<uint8_t>, kControllerParameters> controllerValues{};
    // The host's own value of each channel's pressure (first) and bend
    // parameter, which it reads back: seven bits of it would play off the
    // value set once the host writes them back. The bend rests at its
    // centre. Written by the user-interface and the audio thread.
    static constexpr int32_t kWheelParameters = 2 * kMidiChannels;
    static_assert(std::atomic<double>::is_always_lock_free);
    std::array<std::atomic<double>, kWheelParameters> wheelValues;
    // The pressure and bend parameters' index among wheelValues, or -1 for
    // another controller parameter k.
    static int32_t wheelIndex(int32_t k);
    // 0.5 for a bend parameter (its centre), 0 for the others.
    static double restingValue(int32_t k);
    void resetWheels();
    // The value of the last event sent for each controller parameter (NaN:
    // none yet, or none since a channel command on its channel), written by
    // the user-interface and the audio thread.
    std::array<std::atomic<float>, kControllerParameters> controllerEvents;
    // The event value of the host's own set of each controller parameter,
    // awaited once in its blocks (NaN: none awaited), written by the
    // user-interface and the audio thread.
    std::array<std::atomic<float>, kControllerParameters> controllerEchoes;
    // The events of the host's sets of controller parameters but the bank
    // selects, in their order, from the user-interface thread to the audio
    // thread: the engine's controller handling (its learn and its
    // assignments) belongs to the audio thread. A controller's sets each
    // keep their own place (a learnt encoder counts every one); a
    // pressure's or a bend's set replaces the one still waiting. Made again
    // by initialize.
    AM_ParamSetQueue hostControllerSets;
    std::atomic<int32_t> pendingRestart{0};
    // The arrangements of the last accepted proposal.
    Steinberg::Vst::SpeakerArrangement inputArrangement1 = Steinberg::Vst::SpeakerArr::kStereo;
    Steinberg::Vst::SpeakerArrangement inputArrangement2 = Steinberg::Vst::SpeakerArr::kStereo;
    Steinberg::Vst::SpeakerArrangement outputArrangement = Steinberg::Vst::SpeakerArr::kStereo;
    bool hostIsCubase = false;
    std::string hostApplicationName;

    // Editor updates from the audio thread: one mark per internal parameter
    // (audio sets, the delivery takes), whether any was set since the last
    // delivery, and a flag for a changed preset. Marks of one parameter
    // merge, so that however many blocks a host automates many parameters
    // in between, the editor is shown each one's last value; kept for the
    // life of the processor, since the audio thread may still set them.
    std::unique_ptr<std::atomic<uint8_t>[]> viewMarks;
    int32_t viewMarkCount = 0;
    std::atomic<bool> viewMarksRaised{false};
    std::atomic<bool> presetChangedPending{false};

    Steinberg::Linux::IRunLoop* runLoop = nullptr;
    TimerHandler* timerHandler = nullptr;
    // Whether the run loop came from a view's frame, and goes with it; the
    // frame it came from (compared only).
    bool runLoopFromFrame = false;
    Steinberg::IPlugFrame* timerFrame = nullptr;
    std::atomic<std::thread::id> uiThread{};
    bool tickAttached = false;
    // Set while a delivery runs, from its start under the lock to the end
    // of the host's restartComponent outside it.
    std::atomic<bool> delivering{false};
    int32_t uiCallDepth = 0;
    // One mark per published parameter: the host holds a value off the
    // parameter's steps (written by the user-interface and the audio
    // thread), and whether any mark was set since the last tick.
    std::unique_ptr<std::atomic<uint8_t>[]> hostOffStep;
    int32_t hostOffStepCount = 0;
    std::atomic<bool> hostOffStepRaised{false};
    AM_Platform::TimerId hostValuesTimer = 0;
    // Editor updates raised on a thread that is neither the audio thread
    // nor the user-interface thread (the own tick), under the lock.
    std::vector<ViewUpdate> deferredViewUpdates;
};

// The class the factory creates: the processor under the product's name.
class AM_VST3_Processor_vQXR final : public AM_VST3_Processor
{
public:
    AM_VST3_Processor_vQXR();
    const char* isA() const override { return "AM_VST3_Processor"; }
};
