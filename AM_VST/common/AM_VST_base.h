// The VST2 plug-in object: it owns one product audio manager and turns the
// host's calls (identity, pins, speaker arrangements, suspend and resume,
// processing, MIDI, parameters, the program and the state chunks) into
// calls on it, and the engine's callbacks into host calls.
//
// Thread: construction, destruction, names, pins, arrangements, chunks and
// programs on the host's main thread; processReplacing and processEvents on
// its audio thread; parameters on any host thread; the engine callback on
// the thread on which the engine raises it (the engine's tick among them,
// which runs from effEditIdle or from the plug-in's own tick thread). The
// dispatcher's user-interface calls, construction and destruction hold the
// user-interface lock of the tick; a parameter change shown in the open
// editor only tries it, and waits for the next dispatcher call while
// another thread holds it; nothing else locks.
//
// The host is called only on the threads it calls the plug-in on (inside a
// block only for the time info and the process level) and never while the
// user-interface lock is held: the notices (display, I/O, the NKS
// messages) raised anywhere wait for the end of the next dispatcher call
// outside a block, and the editor's edits made inside a dispatcher call go
// to the host at its end, in order, once the lock is let go. A program name
// set inside a block waits for that call too.
#pragma once

#include "AM_VST/common/AM_VST_Editor.h"
#include "AM_VST/common/AM_VST_NameMailbox.h"
#include "AM_VST/common/AudioEffectX.h"
#include "AudioModulesFrame/foundation/AM_STD_Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class AM_AudioMan;
struct AM_ProcessContext;
struct ParamInfo;

class AM_VST_base : public AudioEffectX
{
public:
    static constexpr int32_t kUnpublishedBase = 10000;
    static constexpr int32_t kProgramNameChars = 63;
    static constexpr int32_t kReportedNameChars = 23;
    static constexpr int32_t kFolderBytes = 256;
    static constexpr int32_t kConnectionSlots = 16;
    static constexpr int32_t kKeyStateBytes = 16;
    // The in-song window after construction, in seconds.
    static constexpr uint32_t kInSongSeconds = 2;
    // The fields of the host's time record that the engine reads: the song
    // position, tempo, bar start and time signature (the transport flags
    // come with every answer).
    static constexpr VstInt32 kTimeInfoFilter =
        kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    // The filter of the block's own request: the sample position and the
    // transport flags alone, which hosts answer without looking up their
    // tempo map.
    static constexpr VstInt32 kTransportStateFilter = 0;
    // Samples after which the full record is asked for again although the
    // transport went on as foreseen, so that a change of tempo or meter
    // that the host neither reports nor marks in the block's answer (a
    // marked tempo is compared at once) reaches the engine within that many
    // samples (21 ms at 48 kHz), as it does in hosts with blocks of this
    // common size. A host's full answer can cost more than a small block's
    // whole render (in Ardour 12.7 k instructions, against about 8 k for an
    // idle 16-sample block).
    static constexpr int32_t kTransportRefreshSamples = 1024;

    // Creates the instance's audio manager for the plug-in code.
    using AudioManFactory = AM_AudioMan* (*)(uint32_t pluginCode);
    // Milliseconds of a monotonic clock.
    using TickSource = uint32_t (*)();

    // host: may be null (then no buses are set up and no host is asked).
    AM_VST_base(audioMasterCallback host, uint32_t pluginCode);
    ~AM_VST_base() override;

    // The factory and the clock of the objects created afterwards; null
    // restores the product's audio manager and the steady clock. Thread:
    // the host's main thread, before any instance is created.
    static void setAudioManFactory(AudioManFactory factory);
    static void setTickSource(TickSource source);
    // The clock's milliseconds now.
    static uint32_t currentTick();

    // ------------------------------------------------------ identity
    // Thread: the host's main thread, while it calls no process. Sets the
    // resumed flag and applies the edits that wait for a block.
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    VstInt32 startProcess() override;
    // Sets the resumed flag; on any other thread than the rendering one it
    // also applies the edits that wait for a block.
    VstInt32 stopProcess() override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstInt32 getPlugCategory() override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                               VstSpeakerArrangement* pluginOutput) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
                               VstSpeakerArrangement** pluginOutput) override;

    // Thread: the host's. User-interface calls hold the user-interface lock,
    // so that the engine's tick never runs beside them; the calls a host
    // makes on the thread that processes audio (and effProcessEvents on any
    // thread) never wait for it.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // ---------------------------------------------------- processing
    // Thread: audio. Jumps to processReplacing12185.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // Thread: audio. Renders one host block.
    __attribute__((visibility("default"))) void
    processReplacing12185(float** inputs, float** outputs, VstInt32 sampleFrames);
    // Thread: audio. Translates the MIDI events; other kinds are ignored.
    VstInt32 processEvents(VstEvents* events) override;

    // ---------------------------------------------------- parameters
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    // A value typed in the host: a named value of a list, or a number of the
    // parameter's own range (limited to it, units after it ignored). False,
    // with the value unchanged, for text that names no value.
    bool string2parameter(VstInt32 index, char* text) override;

    // ------------------------------------------- program and chunks
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    // text: at least 24 bytes.
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    // ------------------------------------------ own virtual operations
    // Thread: as the engine raises it. Codes 1 parameter changed, 2 preset
    // name changed, 3 latency changed.
    virtual void onHostCallback(int32_t code, int32_t value);
    // The accumulating process call: logs once per process, then renders
    // through processReplacing.
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
    // Stores at most 63 characters and asks the host to update its display.
    virtual void putProgramName(const char* name);
    virtual void inputConnected(int32_t index, bool connected);
    virtual void outputConnected(int32_t index, bool connected);
    virtual int32_t getEditorWidth() { return editorWidth; }
    virtual int32_t getEditorHeight() { return editorHeight; }
    virtual int32_t getSizedWidth();
    virtual int32_t getSizedHeight();
    // The editor scale factor the parameter "PCore":"GScale" stores (1.0
    // for 0, which leaves the scale to the editor's preference).
    float getEditorScale() const;
    // text: at least 256 bytes.
    virtual void getDllPath(char* text);
    // Determines the library folder into text (256 bytes).
    virtual void findDllPath(char* text);
    virtual char* getTextBuffer() { return textBuffer; }

    // The editor's edits: inside a dispatcher call they wait for its end,
    // when the lock is let go; elsewhere they go to the host at once.
    void setParameterAutomated(VstInt32 index, float value) override;
    bool beginEdit(VstInt32 index) override;
    bool endEdit(VstInt32 index) override;

    // Host notices, raised on any thread and sent at the end of the next
    // dispatcher call on a user-interface thread.
    static constexpr uint32_t kNoticeDisplay = 1;
    static constexpr uint32_t kNoticeIoChanged = 2;
    // Thread: any. The notices wait for the next delivery.
    void raiseNotice(uint32_t notices);
    // Thread: any. Asks the host to update its display at the next delivery.
    void requestDisplayUpdate() { raiseNotice(kNoticeDisplay); }

    // The function the audio manager calls; context is the plug-in object.
    static intptr_t hostCallback(int32_t code, intptr_t value, void* context, intptr_t value2);

    // The folder (with its trailing '/') of a library path into folder (256
    // bytes) and whether the file name asks for stereo buses ("_2io"). Only
    // the first 256 bytes of path are read.
    static void splitLibraryPath(const char* path, char* folder, bool* forceStereo);

    AM_AudioMan* getAudioMan() const { return audioMan; }
    AM_VST_Editor* getVstEditor() const;
    AM_VST_ViewInterface* getViewInterface() const;
    uint64_t getBlockCounter() const { return blockCounter.load(std::memory_order_relaxed); }
    bool isArrangementNegotiated() const { return arrangementNegotiated; }
    int32_t getKeyStateParameter() const { return keyStateParameter; }
    const char* getStoredProgramName() const { return programName; }

protected:
    // What a program name left by the audio thread goes with.
    enum NameKind : uint8_t
    {
        kNameOnly,
        kNameOfMidiProgram,
        kNameOfPreset
    };
    // Thread: the host's user-interface thread, without the lock, one
    // delivery at a time. Sends the notices to the host.
    virtual void sendNotices(uint32_t notices);
    // The descriptor and internal index of a host index, or null.
    const ParamInfo* hostParameter(VstInt32 index, int32_t* internal) const;
    // The host index of an internal one.
    int32_t hostIndexOf(int32_t internal) const;
    // Whether a chunk restored now counts as loaded with a song; seconds
    // receives the whole seconds since construction (0 in Cakewalk).
    bool chunkIsInSong(uint32_t* seconds) const;
    void setUpBuses(bool forceStereo);
    void setUpHostName();
    // The steps of a block, thread audio: the host's buffers into the
    // context, as plain stereo or after a negotiated speaker arrangement;
    // then the host's transport.
    void connectStereoBuffers(AM_ProcessContext* context, float** inputs, float** outputs,
                              int32_t busses);
    void connectArrangedBuffers(AM_ProcessContext* context, float** inputs, float** outputs,
                                int32_t inputChannels, int32_t busses);
    void readTransport(AM_ProcessContext* context, int32_t frames);
    // Whether the block's transport answer differs from what the last full
    // record foresaw.
    bool transportNeedsFullRecord(const VstTimeInfo* state) const;
    // The engine's transport from the host's full record (null: the
    // defaults) and its sample position; the record's values are kept.
    void takeFullTransport(AM_ProcessContext* context, const VstTimeInfo* time,
                           double samplePosition);

    int32_t currentProgram = 0;
    // Written and read under nameLock: the host may ask for it on the thread
    // that renders, whose dispatcher calls go unlocked while another thread
    // holds the user-interface lock, and that thread may be storing a name
    // (one a program change in a block left, a chunk's, the host's own).
    char programName[kProgramNameChars + 1] = "initialize";
    mutable AM_STD::Mutex nameLock;
    VstSpeakerArrangement* inputArrangement = nullptr;
    VstSpeakerArrangement* outputArrangement = nullptr;
    int32_t editorWidth = AM_VST_Editor::kInitialWidth;
    int32_t editorHeight = AM_VST_Editor::kInitialHeight;
    bool arrangementNegotiated = false;
    int32_t resumed = 1;
    int32_t inputConnections[kConnectionSlots] = {};
    int32_t outputConnections[kConnectionSlots] = {};
    bool synth = true;
    // Counted on the audio thread, read by a state load on the host's
    // user-interface thread.
    std::atomic<uint64_t> blockCounter{0};
    char libraryFolder[kFolderBytes] = {};
    uint32_t creationTick = 0;
    AM_AudioMan* audioMan = nullptr;
    int32_t keyStateParameter = 0;
    uint8_t lastKeyState[kKeyStateBytes] = {};
    char textBuffer[256] = {};
    // The host's transport as its last full record gave it, and where the
    // blocks since then have taken it. Thread: audio.
    struct TransportFollow
    {
        bool known = false;
        bool playing = false;
        // Whether the record marked its song position and tempo valid (a
        // tempo above 0): only such a position moves on with the sample
        // position between records.
        bool positionValid = false;
        // Whether the record marked its song position valid at all.
        bool positionMarked = false;
        double position = 0.0;
        double tempo = 120.0;
        double barStart = 0.0;
        int32_t numerator = 4;
        int32_t denominator = 4;
        // The sample position of the full record, and the position and
        // frames of the last block.
        double recordSample = 0.0;
        double lastSample = 0.0;
        int32_t lastFrames = 0;
        double sampleRate = 0.0;
        int32_t samplesSinceRecord = 0;
    };
    TransportFollow transport;
    // The thread of the last processReplacing call.
    std::atomic<std::thread::id> processingThread{};

private:
    struct QueuedEdit
    {
        VstInt32 opcode;
        VstInt32 index;
        float value;
    };
    // Thread: user interface, with the lock held. Takes the program name
    // the audio thread left.
    void takeAudioThreadName();
    // Writes whole (a name of up to 63 characters) as the host is shown a
    // program name into name (at least 24 bytes): cut to 20 characters and
    // "..." when longer than 23, with the host's own character rules.
    void reportName(const char* whole, char* name) const;
    // The stored program name with its terminator, into name (at least
    // kProgramNameChars + 1 bytes).
    void copyProgramName(char* name) const;
    // Whether the calling thread renders: inside a block, or the thread of
    // the blocks.
    bool onRenderThread() const;
    // Thread: any. Shows the parameter's value (internal index) in the open
    // editor: at once on a user-interface thread that gets the lock without
    // waiting, at the next dispatcher call from a rendering thread or while
    // another thread holds the lock.
    void tellView(int32_t id);
    // Thread: user interface, with the lock held. Shows what the rendering
    // threads changed.
    void takeViewMarks();
    // Thread: user interface, without the lock. Sends the edits, then the
    // notices, until none waits; a delivery already under way on this
    // thread (the host calling back from a notice) leaves the notices to it.
    void deliver(std::vector<QueuedEdit>& edits);

    // One mark per internal parameter that a rendering thread changed for
    // the editor, and whether any is set.
    std::unique_ptr<std::atomic<uint8_t>[]> viewMarks;
    int32_t viewMarkCount = 0;
    std::atomic<bool> viewMarksRaised{false};
    std::atomic<uint32_t> pendingNotices{0};
    std::atomic<bool> deliveringNotices{false};
    AM_VST_NameMailbox audioThreadName;
    // Dispatcher calls under way on the thread that holds the lock for
    // them, and the edits they made; with the lock.
    int32_t dispatchDepth = 0;
    std::atomic<std::thread::id> dispatchThread{};
    std::vector<QueuedEdit> queuedEdits;
};
