// The voice circuit "VCC: VoiceCircuit": the polyphonic circuit of the patch.
// It takes note, bend, wheel, pressure, pedal, all-notes-off and controller
// events, keeps the held notes and key counts, computes note pitches, gives
// notes to clusters of voices (stealing, fast release, the polyphony limit,
// the poly, mono, legato and duo modes with their note priorities), all
// scheduled at 16-sample blocks, and every chunk carries out what it
// scheduled, sends the gate events, writes its eight voice sources and runs
// its modules once per sounding voice.
//
// Thread: construction, add, the layout operations and setup on the engaging
// thread; setParameter where the parameter manager applies sets (the audio
// thread once rendering runs); the event entries and the process function on
// the audio thread, without allocating or locking.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_Circuit.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"
#include "AudioModulesFrame/framework/AM_VoiceBatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

enum class AM_VoiceCircuitConfig
{
    Full,              // 34 own parameters
    Reduced,           // 15 own parameters, four voice modes
    ReducedThreeModes, // 15 own parameters, three voice modes
};

struct AM_VoiceCircuitOptions
{
    AM_VoiceCircuitConfig configuration = AM_VoiceCircuitConfig::Full;
    // Parameter 0 counts voices as numbers ("2" ... "8") instead of words.
    bool countVoicesByNumber = true;
    // Mode names of its own (null: the voice modes of the table).
    const AM_String32* modeNames = nullptr;
    int32_t modeNameCount = 0;
    // Parameter 25 defaults to on.
    bool continuousEnvelopesOn = false;
};

// One voice's record: where it is in its life, what it sounds, what it will
// do at its next scheduled block, and its per-voice processing values.
struct voiceData
{
    enum State : int32_t
    {
        startScheduled = 0,      // a note-on waits for its block
        held = 1,                // playing, key held
        releaseScheduled = 3,    // a note-off waits for its block
        released = 4,            // the envelopes run out
        scheduleFastRelease = 5, // fades out quickly from the next chunk
        fastReleasing = 6,
        idle = 7,
    };
    // Values of chunksTillNextEvent from this one up mean "nothing
    // scheduled"; the circuit marks why with the values below.
    static constexpr int32_t kNothingScheduled = 0xffffff;
    static constexpr int32_t kAfterReset = 0x7ffffff1;
    static constexpr int32_t kCancelledStart = 0x7ffffffa;
    static constexpr int32_t kReusedReleasing = 0x7ffffffb;
    static constexpr int32_t kAfterFastRelease = 0x7ffffffc;
    static constexpr int32_t kAfterStart = 0x7ffffffd;
    static constexpr int32_t kAfterRelease = 0x7ffffffe;
    static constexpr int32_t kIdle = 0x7fffffff;
    static constexpr int32_t kNoFade = 1024;
    static constexpr int kLanes = 48; // every lane of the bus (at most 47)

    int32_t index;
    uint32_t age; // the event counter at the voice's last change
    int32_t state;
    int32_t playing; // 0 silent, 1 sounding, 2 fading out quickly
    // 16-sample blocks from the start of the coming chunk to the scheduled
    // change.
    int32_t chunksTillNextEvent;
    int32_t fullReset;
    int32_t soundingAtStart;
    int32_t silentBlocks;
    int32_t startBlock;
    uint8_t tie; // the next start continues the voice
    uint8_t wasFading;
    uint8_t laneReset;
    uint8_t releasePending; // a note-off came before the start
    int32_t releaseDelay;   // blocks after the start

    // The sounding note.
    int32_t channel;
    int32_t stackIndex;
    int32_t key1;
    int32_t key2;
    int32_t duoKeys[2];
    float pitch1;
    float pitch2;
    float velocity; // 0..1

    // The pending note.
    int32_t pendingChannel;
    int32_t pendingOrder; // 0 for the cluster head
    int32_t pendingKey1;
    int32_t pendingKey2;
    float pendingNote1;
    float pendingNote2;
    int32_t pendingVelocity; // 0..127, 0 for a note-off

    // Processing values.
    int32_t fadeLength; // blocks; kNoFade: none
    float alternate;
    float random;
    float stackSpread;
    float glideProgress[2];
    float glideStart[2];
    float gain;
    float fadeStep; // per modulation value
    float pressure;
    float controllers[4]; // ModWheel, PitchBend, A, B
    float controllerSteps[4];
    float savedLanes[kLanes];
};

// The parameter values and the other settings that the parameter pointers
// address; part of the circuit's parameter block.
struct AM_VoiceSettings
{
    int32_t voices;
    int32_t voiceStack;
    int32_t mode;
    int32_t glideMode;
    float glide;
    float glide2;
    float glideRange;
    int32_t bendUp;
    int32_t bendDown;
    int32_t drift;
    int32_t tuningMode;
    char tuningName[64];
    float tuningTable[128];
    int32_t transpose;
    float fineTuneCents;
    float stackDetune[8];
    int32_t priority;
    int32_t multiCore;
    int32_t continuousEnv;
    int32_t internalNote;
    int32_t internalVelocity;
    uint8_t keyPressed[16];
    float internalModWheel;
    float modWheelMeter;
    float internalPitchWheel;
    float pitchWheelMeter;
    int32_t quantizeKeys;

    int32_t internalMode; // poly 0, mono 1, legato 2, duo 4
    int32_t firstLane;
    int32_t maxVoices;
    int32_t childStateSize; // bytes between two voices' module states
    int32_t modWheelLane;
    const float* glideScale;
    int32_t glideScaleCount;
    int32_t lastPlaying;
};

class AM_VoiceCircuit : public AM_CircuitObject, public AM_PendingChunks
{
public:
    static constexpr const char* kName = "VCC: VoiceCircuit";
    static constexpr int32_t kChildVoices = 8;
    static constexpr int32_t kMaxVoices = 8;
    static constexpr int32_t kSources = 9;
    static constexpr int32_t kVoiceSources = 8; // the sources it writes
    static constexpr int32_t kRingSize = 256;
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kKeys = 128;

    enum InternalMode : int32_t
    {
        kPoly = 0,
        kMono = 1,
        kLegato = 2,
        kDuo = 4,
    };
    enum Priority : int32_t
    {
        kLast = 0,
        kLowest = 1,
        kHighest = 2,
    };
    static constexpr int32_t kLastRevisionWithHalfFineTune = 2405;

    // channels: its output channels (2 in this product).
    AM_VoiceCircuit(AM_AudioOwner* owner, int32_t channels = 2,
                    const AM_VoiceCircuitOptions& options = AM_VoiceCircuitOptions{});
    // Lets go of the context's pending chunks if they are this circuit's.
    ~AM_VoiceCircuit() override;

    // 82 and 83 from another voice circuit, 89 after a state was read (see
    // the implementation), then the circuit's handling.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    // Refuses (printing a line) a module that needs more channels than the
    // circuit has; the caller keeps a refused module.
    bool add(AM_AudioObject* module) override;
    // The circuit's data, then the settings and the eight voice records.
    int32_t getParameterBlockSize() override;
    // The circuit's routing, switch and sync parameters first, then the
    // voice circuit's own records. A circuit with mode names of its own
    // writes their number minus 1 into the shared "Mode" record's maximum
    // whenever it hands out one of its own descriptors.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // Own values live in the settings record, which exists once the circuit
    // is set up (null before).
    void* getParameterPointer(int32_t localIndex) override;
    // Stores an own value (clamped to its record, integers rounded) and acts
    // on it: the voice configuration, InternalVel, the internal wheels.
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    void setParameterComplex(int32_t localIndex, const void* data, uint32_t size) override;
    // The tuning table's default: the plain table 0 .. 127.
    const void* getParameterComplexDefault(int32_t localIndex, uint32_t* bytes) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Voices idle and silent (voices fading out keep fading), the ring and
    // the gated mask cleared, message 83 sent when 82 was, message 31 sent;
    // looks up the "ModWheel" lane.
    void reset() override;
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override;
    // The circuit's set-up, then the voice records, the tuning table, the
    // parameter defaults and the lanes.
    void setup(AM_ProcessContext* context) override;
    // Thread: audio. The event entry of the MIDI event chain.
    void receiveMidiEvent(int32_t type, int32_t id, float field1, float field2,
                          int32_t timestamp) override;
    // Thread: audio. The gate-event entry: starts (kinds 1 and 3) set the
    // voice's bit of the gated mask, the other kinds clear it.
    void receiveGateEvent(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e) override;

    // ------------------------------------------------------ configuration

    // The product's layout: 8 sources, 8 lanes, 34 parameters; the circuit
    // stays a member of the gate-event chain. Before engage.
    void setStandardLayout();
    // Voices counted as numbers ("2" ... "8") or words ("few" ... "many").
    void setVoiceCountList(bool byNumber) { options.countVoicesByNumber = byNumber; }
    // The product's glide-scale table (count entries, kept by the caller);
    // copied into the settings at the next reset.
    void setGlideScaleTable(const float* table, int32_t count);

    // ------------------------------------------------------------- events

    // Thread: audio. One event (type, channel, number, value, sample offset
    // in the chunk). Channels outside 0..15, keys outside 0..127 and values
    // that are not numbers are logged and ignored.
    void handleEvent(int32_t type, int32_t channel, float number, float value, int32_t offset);
    // Thread: audio. Messages 82 (on) and 83 (off) about voice activity.
    void reportVoiceActivity(bool on);

    // ------------------------------------------------------------- counts

    int32_t voiceCount();                 // V: 2, 3, 4, 5, 6 or 8
    int32_t voiceCountFor(int32_t value); // V for a value of "Voices"
    int32_t stackSize();                  // S = min(Voice Stack, V)
    int32_t clustersInUse();              // max(1, min(8, V) / Voice Stack)
    int32_t getMaxVoiceClusters();        // 8 / Voice Stack, or clustersInUse
    bool isMonoMode();                    // mono, legato or duo
    bool isPolyMode();                    // poly
    // Thread: audio. The pitch in semitones of a note for a voice: transpose,
    // key quantisation, tuning table or tuning master, the limits, the drift
    // of the voice and the final octave.
    float notePitch(int32_t voice, int32_t note, int32_t channel);
    // pitch(note + interval) - pitch(note) for a voice.
    float pitchInterval(int32_t voice, int32_t note, int32_t interval);

    // ---------------------------------------------------- inspection

    const voiceData& getVoice(int32_t voice) const { return data()->myVoiceData[voice & 7]; }
    const AM_VoiceSettings* getSettings() const { return data() ? &data()->settings : nullptr; }
    // Held-note count of a key on a channel, its deferred note-offs, and
    // whether the channel's pedal is down.
    int32_t keysDown(int32_t channel, int32_t key) const;
    int32_t deferredNoteOffs(int32_t channel, int32_t key) const;
    bool pedalDown(int32_t channel) const { return channels[channel & 15].sustain != 0; }
    // The held notes in the ring, newest first (at most count), as
    // (channel, note) pairs; returns how many were written.
    int32_t heldNotes(int32_t* channelsOut, float* notesOut, int32_t count) const;
    uint32_t getGatedVoices() const { return gatedVoices; }
    const uint32_t* getGatedVoicesAddress() const { return &gatedVoices; }
    int32_t getOwnParameterCount() const { return ownCount; }
    int32_t getCurrentVoice() const { return currentVoice; }

    // Thread: audio. The circuit's process function.
    static void processVoiceCircuit(uint32_t* chunkOffset, uint32_t* chunkLength,
                                    AM_RunRecord* record, AM_ProcessContext* context);
    // Thread: audio. The chunks put off while every voice rested, in
    // order, each with the transport and the outside lanes it had.
    void runPendingChunks(AM_ProcessContext* context) override;
    // How many chunks wait (tests).
    int32_t pendingChunkCount() const { return laterChunkCount; }

private:
    struct HeldNote
    {
        int32_t channel;
        float note;
        float velocity; // 0: released
    };
    struct ChannelData
    {
        uint8_t sustain;
        int16_t deferred[kKeys];
        int16_t keysDown[kKeys];
        int32_t keysDownTotal;
        float controllers[4]; // ModWheel, PitchBend, A, B
        float pressure[kKeys];
        int32_t lastVoice;
        float lastPitch[2];
    };
    // The settings and the voice records, behind the circuit's data.
    struct OwnData
    {
        AM_VoiceSettings settings;
        voiceData myVoiceData[kMaxVoices];
    };
    struct StateCensus
    {
        int32_t count;
        int32_t oldest; // head, or -1
        uint32_t oldestAge;
        int32_t newest;
        uint32_t newestAge;
    };
    // What takeVoiceCensus finds among the cluster heads, by state; the
    // slot of value 2 holds the holding candidate.
    struct Census
    {
        StateCensus states[8];
        int32_t holding() const { return states[2].oldest; }
    };

    // The circuit's own part of its parameter block, after the header's
    // tables; null before the block is laid out.
    OwnData* data() const
    {
        AM_CircuitParams* header = getCircuitParams();
        return header && header->dataEnd ? reinterpret_cast<OwnData*>(header->dataEnd) : nullptr;
    }
    AM_VoiceSettings& settings() { return data()->settings; }
    voiceData& voice(int32_t v) { return data()->myVoiceData[v]; }
    int32_t ownIndex(int32_t localIndex) const { return localIndex - getCircuitParameterCount(); }
    void* ownPointer(int32_t k);
    void setDefaults();
    void initVoices();
    void applyVoiceConfiguration();
    void refreshGlideScale();
    void setOwnThroughOwner(int32_t k, float value);
    void stamp(voiceData& d) { d.age = ++eventCounter; }
    void sendGate(int32_t voice, int32_t kind, float velocity, float pitch,
                  AM_ProcessContext* context);

    // Held notes: the keys down per channel, in the order they went down.
    void noteDown(int32_t channel, float note, float velocity);
    void releaseHeldEntry(int32_t entry);
    void noteUp(int32_t channel, float note);
    void keyUp(ChannelData& channel, int32_t key);
    void updateKeyPressed();
    void compactHeldNotes();
    void handleNoteEvent(int32_t channel, float note, float velocity, int32_t offset);
    // Channel pressure (key negative: every key of the channel) or the
    // pressure of one key, 0 .. 1.
    void handlePressure(ChannelData& channel, float key, float value);
    void releaseDeferred(int32_t channel, int32_t offset, bool throughEvents);
    void allNotesOff(int32_t channel, int32_t offset);
    // Fades every sounding voice of the channel out quickly (all sound off).
    void fadeChannel(int32_t channel);
    // Ends every voice of the channel at once, fading ones too, so that the
    // next chunk has nothing of them (kAllSoundCut); their next start is a
    // full one. The silence is reported when no voice holds a note then.
    void cutChannel(int32_t channel);
    // Makes the voice idle and silent at once, without a fade; why marks
    // its chunksTillNextEvent.
    static void silenceVoice(voiceData& d, int32_t why);
    // Sends the voice to its quick fade from the next chunk, or straight to
    // idle when it is silent, and restamps it.
    void fadeVoice(voiceData& d);

    // Voice allocation: which voice a note takes, stealing and the mono modes.
    void takeVoiceCensus(Census& census);
    int32_t nearestNoteVoice(float note);
    int32_t findVoiceToSteal(float note);
    int32_t monoVoiceFor(int32_t channel);
    int32_t bestHeldNote(int32_t channel);
    bool heldRange(int32_t channel, float* lowest, float* highest);
    bool keyRange(int32_t channel, int32_t* lowest, int32_t* highest);
    bool monoNoteOff(int32_t channel, float note, int32_t offset);
    int32_t fallBackEntry(int32_t channel, int32_t sounding);
    // The mono voices' moves that wait for the other note-offs of their
    // sample (below): made before any other event and before the chunk.
    void settleFallBacks();
    void settleFallBacksBefore(int32_t type, float value, int32_t offset);
    void fastReleaseOldest(float note);
    void handleNote(int32_t channel, float note, float velocity, int32_t offset);
    void fadeOutChannel(int32_t channel, int32_t block);
    void noteOn(int32_t channel, float note, float velocity, int32_t block);
    // At the first note after the host started playing, when no voice sounds
    // or waits to: the voices' ages, the current voice, the alternate value,
    // the random source, the owner's generator of the modules' random values
    // (the LFO's, which it draws at every cycle whether a note plays or not)
    // and the channels' last notes (where a glide starts) are as in a fresh
    // instance, so that a render from one transport position takes the same
    // voices (with their drift) in the same order, glides from the same pitch
    // and draws the same values whatever the instance played before.
    void startAllocationAfresh();
    // Each channel's last voice (none) and last pitch, as construction
    // leaves them.
    void startChannelNotesAfresh();
    void noteOff(int32_t channel, float note, int32_t offset, int32_t block);
    void checkStuckVoice(int32_t voice);
    bool headSounds(const voiceData& d, int32_t channel, int32_t key) const;
    // The key the stuck-voice guard looks at: a start waiting for the
    // voice's earlier sound to fade out belongs to the new note's key.
    static int32_t guardedKey(const voiceData& d, bool second = false)
    {
        if (d.state == voiceData::startScheduled)
            return second ? d.pendingKey2 : d.pendingKey1;
        return second ? d.key2 : d.key1;
    }

    // Voice processing: each chunk, the scheduled changes and the sounding
    // voices; a chunk in which every voice rests may wait (putChunkOff).
    void processChunk(uint32_t first, uint32_t blocks, AM_RunRecord* record,
                      AM_ProcessContext* context);
    // inRow: a chunk of a row of put-off chunks after the row's first. The
    // plan the first made (run entries, later lanes, batch, run steps) holds
    // for it, since nothing it reads changes between the chunks of a row,
    // and its only voice is the current one, since every voice rests.
    void runChunk(uint32_t first, uint32_t blocks, AM_RunRecord* record, AM_ProcessContext* context,
                  bool inRow = false);
    // Chunks put off (AM_VoiceCircuitLater.cpp). A chunk of n blocks may
    // wait when no voice sounds, starts or changes state in it, so that it
    // only runs the current voice's always-active modules, none of which
    // has work under way with another thread, and when no route applied
    // outside the circuit reads a lane from the circuit's first lane on
    // (nothing else outside reads them). Checked when the first chunk of a
    // row waits; the ones after it wait as long as there is room.
    bool restsWholeChunk(int32_t n, const AM_ProcessContext* context) const;
    bool outsideReadsCircuitLanes(const AM_ProcessContext* context) const;
    int32_t outsideLaneCount(const AM_ProcessContext* context) const;
    // Keeps the chunk, its transport and the lanes below the circuit's.
    void putChunkOff(uint32_t first, uint32_t blocks, AM_RunRecord* record,
                     AM_ProcessContext* context);
    void saveLaterSlot(int32_t slot, const AM_ProcessContext* context);
    void loadLaterSlot(int32_t slot, AM_ProcessContext* context) const;
    // Forgets the waiting chunks (the patch is laid out or reset anew).
    void dropPendingChunks();
    // Runs the waiting chunks, if any, before what changes what they read.
    void runWaitingChunks()
    {
        if (laterChunkCount > 0)
            runPendingChunks(laterContext);
    }
    // The voices a chunk of n blocks processes, in order (sounding ones and
    // the current voice, then those that start in it, the latest start
    // last) into list; their count. Ends the fast releases that faded out.
    int32_t chunkVoices(int32_t n, int32_t current, int32_t* list);
    // After a chunk of n blocks: the silent-block counts, and how many
    // voices sound.
    int32_t countSounding(int32_t n);
    void processVoiceInChunk(int32_t v, uint32_t first, uint32_t blocks, AM_RunRecord* record,
                             AM_ProcessContext* context);
    void runScheduledChange(int32_t v, int32_t blockInChunk, AM_ProcessContext* context);
    void startVoice(int32_t v, int32_t blockInChunk, AM_ProcessContext* context);
    void startGlide(voiceData& d, ChannelData& ch, float pitch1, float pitch2);
    void processVoice(int32_t v, uint32_t first, uint32_t blocks, AM_RunRecord* record,
                      AM_ProcessContext* context, bool idle, bool current);
    // Steps 12 to 15 of a voice's processing, after its modules ran.
    void endVoice(int32_t v, uint32_t first, uint32_t blocks, AM_ProcessContext* context,
                  bool finished);
    // The later lanes a voice gets back (laterLanes), once a chunk: the lanes
    // in use change only between chunks.
    void planLaterLanes(const AM_ProcessContext* context);
    // The lanes in use, as bits by lane index.
    static uint64_t lanesInUse(const AM_ProcessContext* context);
    void restoreLaterLanes(const voiceData& d, uint32_t first, uint32_t last,
                           AM_ProcessContext* context)
    {
        restoreLanes(d, laterLanes, first, last, context);
    }
    // The voice's values of the lanes set in `lanes` (later lanes) over the
    // stretch, and their current values.
    void restoreLanes(const voiceData& d, uint64_t lanes, uint32_t first, uint32_t last,
                      AM_ProcessContext* context);
    void followDuoKeys(int32_t v);
    void rampControllers(voiceData& d, uint32_t first, uint32_t blocks, AM_ProcessContext* context);
    bool holdControllers(voiceData& d, const ChannelData& ch, uint32_t first, uint32_t blocks,
                         AM_ProcessContext* context, int32_t wheelLane);
    void writeVoiceSources(voiceData& d, uint32_t first, uint32_t blocks,
                           AM_ProcessContext* context, const float* oldProgress);
    // The activity words of the voice's own source lanes for the voice about
    // to run its modules: 1 while it sounds (its gate fade not ended), else
    // 0, as an envelope marks its lane. A mixer whose VCA is the "Gate"
    // source ends the voice when its word is 0.
    void markOwnLanesActive(bool audible, AM_ProcessContext* context);
    // writeVoiceSources for a stretch of `values` values from `start` that
    // lies inside the chunk, where the key follow reads none of the voice's
    // own lanes (out[k]: the lane of source k, null for none): every value
    // goes straight into its lane.
    void writeSourcesInChunk(voiceData& d, float* const* out, uint32_t start, uint32_t values,
                             AM_ProcessContext* context, const float* oldProgress);
    // writeSourcesInChunk for a stretch from the chunk's start where every
    // source holds one value (no fade, the pressure's step 0, both glides
    // still, one bend value from bendFrom, null: the held bend): the eight
    // lanes from `to` on filled at once.
    void holdSourcesInChunk(voiceData& d, float* to, uint32_t values, AM_ProcessContext* context,
                            const float* oldProgress, const float* bendFrom, float pressureStep);
    // The voice's source values of the stretch into perValue[k] (by source,
    // those of sources 1, 5, 6 and 7 are constant and left out), the start
    // values before the stretch into the lanes; with `interleaved` each value
    // also goes into its lane as it is made. Returns the number of values.
    uint32_t voiceSourceValues(voiceData& d, uint32_t first, uint32_t blocks,
                               AM_ProcessContext* context, const float* oldProgress,
                               float* const* out, bool interleaved, float* const* perValue);
    void advanceGlide(voiceData& d, int32_t v, uint32_t blocks, AM_ProcessContext* context,
                      float* oldProgress);
    // What running a voice's modules left: whether one reported the voice
    // finished, and the run-order position of the batch module when the
    // voice now waits for the batch (-1 otherwise).
    struct ChildrenRun
    {
        bool finished;
        int32_t deferredAt;
    };
    ChildrenRun runChildren(int32_t v, uint32_t first, uint32_t blocks, AM_RunRecord* record,
                            AM_ProcessContext* context, bool idle, bool current, uint32_t from);
    // What the voices of a chunk look up of the module at a run-order
    // position: taken once when the chunk starts (none of it changes while
    // the chunk renders).
    struct RunEntry
    {
        uint32_t index; // of the run record; >= the run count: the order ends here
        AM_AudioObject* module;
        int32_t strideFloats;
        bool alwaysActive;
        bool throughCircuit; // runs through runModule: in use, not a circuit
        bool copiesAll;      // publishes every lane
        int32_t firstOutput;
        int32_t outputs; // modulation outputs to publish
        // The lanes of those outputs that can lie in a bus: from publishFrom
        // (firstOutput, at least 0) up to publishEnd (firstOutput + outputs).
        int32_t publishFrom;
        int32_t publishEnd;
        // What the entry was made of, to tell whether it still holds.
        uint32_t kind;
        int32_t voiceStride;
        int32_t modOutputs;
    };
    static constexpr uint32_t kRunEntries = 32;
    // How every voice of the chunk runs the module at a run-order position
    // the plain way (a module of its own, switched on, not fading, not the
    // batch module, publishing a range of its outputs): made once a chunk
    // from the entries, so that a voice's run does only its own part.
    struct RunStep
    {
        AM_RunRecord* shared; // null: the position runs the general way
        int32_t strideFloats;
        int32_t publishFrom;  // the outputs' lanes that lie in the bus
        int32_t publishCount; // (0: none)
        bool alwaysActive;
    };
    // The steps of the chunk's leading entries (runStepCount of them).
    void planRunSteps(const AM_CircuitParams& header, const AM_ProcessContext* context);
    // Runs a step's module for voice v over blocks from first (`last`: the
    // index of the stretch's last value) and publishes its outputs; whether
    // the module reported the voice finished.
    static bool runStep(const RunStep& step, int32_t v, uint32_t first, uint32_t blocks,
                        uint32_t last, uint8_t inherited, AM_ProcessContext* context, bool current);
    // The chunk's entries: kept from the last chunk while the run order, its
    // modules and their use counts are unchanged, else looked up again.
    void prepareRunEntries(const AM_CircuitParams& header);
    // Whether the entries still hold: the run order, its modules and each
    // module's kind, voice stride and modulation outputs compared with the
    // entries. prepareRunEntries skips the comparison for entries made or
    // checked since the last move of the layout epoch
    // (AM_Object::layoutEpoch, which moves with every change of those).
    bool runEntriesHold(const AM_CircuitParams& header, uint32_t count) const;
    // Entry i of the run order, from the chunk's table or looked up now.
    RunEntry runEntry(const AM_CircuitParams& header, uint32_t i) const;
    void publishEntry(AM_ProcessContext* context, const RunEntry& entry, uint32_t first,
                      uint32_t blocks);

    // Batches (AM_VoiceCircuitBatch.cpp): the voices of a chunk whose batch
    // module waits, with the bus as each left it.
    struct DeferredVoice
    {
        int32_t voice;
        uint32_t first;
        uint32_t blocks;
        bool idle;
        bool current;
        bool finished;
        uint32_t resumeAt;
    };
    static constexpr int32_t kMaxDeferred = AM_VoiceBatch::kMaxDeferred;
    void beginBatch(AM_RunRecord* record, AM_ProcessContext* context);
    // The batch module's run-order position (-1: no batch) and the lanes it
    // and the modules after it write, from the run order's entries.
    struct BatchPlan
    {
        int32_t position;
        uint64_t lanes;
    };
    BatchPlan planBatch(const AM_CircuitParams& header) const;
    bool mayRunInBatch(int32_t v, int32_t blocks) const;
    // Runs the batch module's deferring stand-in for the voice, as its process
    // function would run (through runModule when the module is in use);
    // false, with nothing done, when the voice cannot wait.
    bool tryDefer(const RunEntry& entry, AM_RunRecord& run, uint32_t* chunkOffset,
                  uint32_t* chunkLength, AM_ProcessContext* context);
    void deferVoice(int32_t v, uint32_t first, uint32_t blocks, bool idle, bool current,
                    const ChildrenRun& run, AM_ProcessContext* context);
    void finishDeferredVoices(AM_ProcessContext* context);
    // Finishes the waiting voices before voice v (over the stretch from
    // block `first`, `last` its last value) goes on, keeping that voice's bus.
    void joinDeferredVoices(int32_t v, uint32_t first, uint32_t last, AM_ProcessContext* context);
    // Voice v's own values of the batch lanes in use over its stretch, after
    // it took another voice's batch lanes (later lanes lie in the bus).
    void restoreBatchLanesInUse(int32_t v, uint32_t first, uint32_t last,
                                AM_ProcessContext* context)
    {
        if (const uint64_t used = batchLanes & laterLanes; used != 0)
            restoreLanes(voice(v), used, first, last, context);
    }
    void takeLaneSnapshot(int32_t slot, const AM_ProcessContext* context);
    // Before a voice writes the bus: the snapshot of the waiting voice whose
    // lanes the bus still holds, if there is one.
    void keepWaitingLanes(const AM_ProcessContext* context);
    // The snapshot's lanes outside the batch lanes back into the bus, with
    // its key and velocity.
    void restoreLaneSnapshot(int32_t slot, AM_ProcessContext* context);
    // A bus's lane values, current values and activity words (null: none).
    struct LaneBank
    {
        float* values;
        float* current;
        uint32_t* activity;
    };
    static LaneBank busBank(const AM_ProcessContext* context);
    LaneBank snapshotBank(int32_t slot, const LaneBank& bus);
    // The context's bus from now on.
    static void pointAt(AM_ProcessContext* context, const LaneBank& bank);
    // The lanes set in `lanes` (below 64) from one bank into another.
    static void copyLanes(uint64_t lanes, const LaneBank& from, const LaneBank& to);
    // The values of a lane of the bus, or null for a lane outside it.
    static float* lane(AM_ProcessContext* context, int32_t laneIndex)
    {
        // One unsigned comparison also turns away a negative index.
        const uint32_t lanes = context->modValues ? context->modSourceCount : 0u;
        return static_cast<uint32_t>(laneIndex) < lanes
                   ? context->modValues + static_cast<size_t>(laneIndex) * kModValuesPerChunk
                   : nullptr;
    }
    // How many of the voice sources have lanes.
    int32_t ownLaneCount() const
    {
        const int32_t count = secondIndexCount < modOutputs ? secondIndexCount : modOutputs;
        return count < kVoiceSources ? count : kVoiceSources;
    }
    // The first of the lanes after the voice's own sources: the lanes whose
    // values a voice keeps from chunk to chunk (savedLanes).
    int32_t laterLanesFrom() const
    {
        const OwnData* own = data();
        const int32_t from = own ? own->settings.firstLane + ownLaneCount() : 0;
        return from > 0 ? from : 0;
    }

    AM_VoiceCircuitOptions options;
    int32_t ownCount;

    // Cached copies of Voices, Voice Stack, Mode and Note Priority.
    int32_t cachedVoices = -1000;
    int32_t cachedStack = -1000;
    int32_t cachedMode = -1000;
    int32_t cachedPriority = -1000;

    HeldNote ring[kRingSize] = {};
    int32_t ringHead = 0;
    ChannelData channels[kChannels] = {};
    uint8_t keyCounter[kKeys] = {}; // held instances per key, all channels
    float keyPressure[kKeys] = {};
    float lastPressure = 0.0f;
    int32_t channelVoice[kChannels] = {}; // set during a chunk, -1: none
    // A note-off of a mono voice's key while other keys of its channel are
    // down: the voice moves to one of them only once every note-off of that
    // sample is in (the sounding note, per channel; the sample offset).
    float fallBackNote[kChannels] = {};
    bool fallBackWaits[kChannels] = {};
    bool fallBacksWaiting = false;
    bool settlingFallBacks = false;
    int32_t fallBackOffset = 0;
    uint32_t eventCounter = 0;
    int64_t blockTime = 0;
    float alternateValue = 1.0f;
    AM_NoiseGenerator noise;
    uint32_t playStartsSeen = 0;
    // The pitch a channel's first glide starts from.
    static constexpr float kFreshLastPitch = 60.0f;
    uint32_t gatedVoices = 0;
    bool activityReported = false;
    bool otherCircuitActive = false;
    bool modWheelLaneFound = false;
    bool settingUp = false;
    bool laneOverflowReported = false;
    int32_t currentVoice = 0;
    int32_t currentBlock = 0; // block of the event being handled
    const float* glideScaleTable = nullptr;
    int32_t glideScaleCount = 0;
    AM_ProcessContext* setupContext = nullptr;
    uint64_t laterLanes = 0; // planLaterLanes of the chunk, as bits by lane

    // The chunk's batch module (null: every voice runs its modules at once),
    // its run-order position, the lanes it and the modules after it write,
    // and the voices waiting for it with their bus, current values, lane
    // activity, key and velocity (one more slot for the voice that goes on
    // while they finish).
    RunEntry runEntries[kRunEntries] = {};
    uint32_t runEntryCount = 0;
    RunStep runSteps[kRunEntries] = {};
    uint32_t runStepCount = 0;
    // What the steps were made for: the entries (counted as they are made),
    // the run list, the batch position and the bus's lanes.
    uint32_t entriesMade = 0;
    uint32_t stepsEntries = ~0u;
    const AM_RunRecord* stepsRuns = nullptr;
    int32_t stepsBatchPosition = -1;
    int32_t stepsLanes = -1;
    // The header, run count and use epoch the entries were made for (null:
    // none made since the last set-up or reset).
    const AM_CircuitParams* entriesHeader = nullptr;
    uint32_t entriesRunCount = 0;
    uint32_t entriesUseEpoch = 0;
    uint32_t entriesLayoutEpoch = 0; // the layout epoch the entries were last checked in
    BatchPlan entriesPlan{-1, 0};    // planBatch of the entries
    AM_AudioObject* batchModule = nullptr;
    AM_VoiceBatch* batch = nullptr;
    int32_t batchPosition = -1;
    uint64_t batchLanes = 0;
    AM_RunRecord* chunkRecord = nullptr;
    DeferredVoice deferredVoices[kMaxDeferred] = {};
    int32_t deferredCount = 0;
    int32_t laneOwner = -1; // the waiting voice whose snapshot is the bus itself, or -1
    // The snapshot that holds the batch lanes as the last voice to go past
    // the batch module left them (-1: the bus holds them).
    int32_t carrySlot = -1;
    float laneSnapshots[kMaxDeferred + 1][voiceData::kLanes * kModValuesPerChunk] = {};
    float currentSnapshots[kMaxDeferred + 1][voiceData::kLanes] = {};
    uint32_t activitySnapshots[kMaxDeferred + 1][voiceData::kLanes] = {};
    int32_t keySnapshots[kMaxDeferred + 1][2] = {};
    // The chunks put off: where each lay, and its transport (the context
    // from the tempo up to the chunk's block count) and the values, current
    // values and activity of the lanes in laterOutsideMask (those in use
    // below the circuit's first lane). The last slot keeps the live ones
    // while the chunks run.
    static_assert(std::is_standard_layout_v<AM_ProcessContext>);
    static constexpr size_t kTransportFrom = offsetof(AM_ProcessContext, tempo);
    static constexpr size_t kTransportBytes =
        offsetof(AM_ProcessContext, patchVersion) - kTransportFrom;
    static constexpr int32_t kLaterChunks = 16;
    struct LaterChunk
    {
        uint32_t first;
        uint32_t blocks;
    };
    LaterChunk laterChunks[kLaterChunks] = {};
    int32_t laterChunkCount = 0;
    uint64_t laterOutsideMask = 0;
    AM_RunRecord* laterRecord = nullptr;
    AM_ProcessContext* laterContext = nullptr;
    alignas(8) unsigned char laterTransport[kLaterChunks + 1][kTransportBytes] = {};
    float laterValues[kLaterChunks + 1][voiceData::kLanes * kModValuesPerChunk] = {};
    float laterCurrent[kLaterChunks + 1][voiceData::kLanes] = {};
    uint32_t laterActivity[kLaterChunks + 1][voiceData::kLanes] = {};
};

// In the header, so that it inlines: it runs after every module with outputs
// for every voice of every chunk.
inline void AM_VoiceCircuit::publishEntry(AM_ProcessContext* context, const RunEntry& entry,
                                          uint32_t first, uint32_t blocks)
{
    if (entry.copiesAll)
    {
        publishModValues(context, entry.module, first, blocks);
        return;
    }
    const float* values = context->modValues;
    float* current = context->modCurrentValues;
    if (!values || !current)
        return;
    // The outputs that lie in the bus, lane after lane (a lane's last value
    // is kModValuesPerChunk floats after the one before).
    const auto lanes =
        static_cast<int32_t>(std::min(context->modSourceCount, static_cast<uint32_t>(INT32_MAX)));
    const int32_t end = std::min(entry.publishEnd, lanes);
    int32_t laneIndex = entry.publishFrom;
    if (laneIndex >= end)
        return;
    const float* from =
        values + static_cast<size_t>(laneIndex) * kModValuesPerChunk + lastModIndex(first, blocks);
    for (; laneIndex < end; ++laneIndex, from += kModValuesPerChunk)
    {
        const float value = *from;
        // A lane its source left unwritten is reported (and published as 0)
        // by the general form.
        if (value == kUnwrittenModValue)
            publishModOutputs(context, entry.module, laneIndex, 1, first, blocks);
        else
            current[laneIndex] = value;
    }
}
