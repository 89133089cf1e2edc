// The low-frequency oscillator of the voice circuit ("LFO1: LFO1"): one phase
// per voice (or one shared by all voices in the Restart mode "single") drives
// four modulation outputs at once (Tri, Sqr, Rnd, Sine), free-running or
// synced to the host tempo, with swing, symmetry, phase offset, fade-in and
// depth modulation. It is also a gate source: messages 80 and 81 tell the
// envelopes that trigger on it when a cycle enters its rising and its
// falling part.
//
// Constructed with the four-output flag clear, the same class is the
// single-output LFO: one output whose shape the "Wave" parameter picks among
// eight waveforms, computed by one of three process functions (per tick in
// double precision, four ticks at a time, or once per call through a
// smoother). With the extended flag clear as well, its Restart parameter
// counts bars of the host's song position instead of reacting to notes.
//
// Thread: construction, the configuration setters, setup and the parameter
// tables on the engaging thread; reset where the framework resets modules;
// receiveMessage, the gate-event hook, setGate and the process function on
// the audio thread, without allocating or locking.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_AudioOwner.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstdint>

// The parameter block, one per module. Selectors hold modulation bus lanes
// (lanes and source indices share one numbering).
struct AM_LfoParams
{
    int32_t Sync; // -3 .. 23
    int32_t Restart;
    int32_t Wave; // single-output configuration: 0 .. 7
    float Symmetry;
    float Phase;
    int32_t FirstLane; // set-up
    int32_t Polarity;
    uint8_t Extended;    // set-up: the construction flags
    uint8_t FourOutputs; // set-up
    float Delay;
    float DepthModDpt1;
    int32_t DepthModSrc1;
    float Rate;
    float FreqModDpt;
    int32_t FreqModSrc1;
    int32_t FadeShape;     // set-up
    float FadeTimeScale;   // set-up
    float StartDelayScale; // set-up
    int32_t Reserve;       // set-up, truncated
    float Swing;
};

// The state of one voice.
struct AM_LfoVoiceState
{
    static constexpr int32_t kOutputs = 4;

    double phase; // 0 .. 2: two cycles per turn
    float fadeLevel;
    uint32_t blocksSinceStart;
    float random[4]; // r0 glided from, r1 glided to, r2 and r3 next
    uint32_t resyncRequest;
    double previousCyclePosition;
    float outputs[kOutputs]; // Tri, Sqr, Rnd, Sine after polarity, before level
    // Restart mode "single": the chunk's control values of each output, kept
    // in voice 0's state for the voices that copy them.
    float sharedOutputs[kOutputs][kModValuesPerChunk];
    double latchedSwingSplit; // not positive: none latched
    float latchedSymmetry;    // negative: none latched
    uint8_t gateFlag;

    // Single-output configuration only. The phase then runs 0 .. 1 (one
    // cycle per turn), random[0] and random[1] are the pair that the random
    // waveforms hold and glide between, previousCyclePosition is the cycle
    // position of the last tick and sharedOutputs[0] the shared values.
    int32_t barCounter; // chunks with the new-bar flag since the last bar restart
    // The chunk whose new-bar flag was counted last, as its block number + 1
    // (0: none), so that a chunk split into several calls counts once.
    uint64_t barChunk;
    // The smoothed function: the waveform value where the next ramp starts,
    // the smoother's velocity and its output.
    float previousOutput;
    float smootherVelocity;
    float smoothedOutput;
    uint32_t halfCycleFlag; // 1: the last random update was above q = 0.5
};

class AM_Lfo : public AM_AudioObject
{
public:
    static constexpr int32_t kParameterCount = 13;
    static constexpr int32_t kOutputs = AM_LfoVoiceState::kOutputs;
    static constexpr uint32_t kObjectKind = 0x40020;
    static constexpr int32_t kStateBytes = 384;
    static constexpr int32_t kParamBlockBytes = 80;
    static constexpr int32_t kSyncMin = -3;
    static constexpr int32_t kSyncMax = 23;
    static constexpr int32_t kSyncValues = kSyncMax - kSyncMin + 1;
    static constexpr double kMaxIncrement = 0.1; // cycles per tick
    // The four-output phase turns once a pair of cycles (0 .. 2).
    static constexpr double kCyclesPerTurn = 2.0;

    enum Parameter : int32_t
    {
        kSync = 0,
        kRestart = 1,
        kSymmetry = 2,
        kPhase = 3,
        kValueMeter = 4,
        kPolarity = 5,
        kSwing = 6,
        kDelay = 7,
        kDepthModSrc1 = 8,
        kDepthModDpt1 = 9,
        kRate = 10,
        kFreqModSrc1 = 11,
        kFreqModDpt = 12,
    };

    enum RestartMode : int32_t
    {
        kRestartSync = 0,
        kRestartGate = 1,
        kRestartSingle = 2,
        kRestartRandom = 3,
    };

    enum Output : int32_t
    {
        kTri = 0,
        kSqr = 1,
        kRnd = 2,
        kSine = 3,
    };

    // The single-output configuration's parameter 2 (in place of Symmetry),
    // its values, and the process variants that pick its process function.
    static constexpr int32_t kWave = 2;
    static constexpr int32_t kSingleParameterCount = 7;
    static constexpr int32_t kBarRestartMax = 32;
    enum Waveform : int32_t
    {
        kWaveSine = 0,
        kWaveTriangle = 1,
        kWaveSawUp = 2,
        kWaveSawDown = 3,
        kWaveSquareHighLow = 4,
        kWaveSquareLowHigh = 5,
        kWaveRandomHold = 6,
        kWaveRandomGlide = 7,
    };
    enum ProcessVariant : uint32_t
    {
        kProcessPerTick = 1,
        kProcessVector = 2, // any other value: the smoothed function
    };

    // Kind bits 0x40020, not bypassable. With the four-output flag set (the
    // product's LFO): 13 parameters, four sources and four bus lanes, and the
    // extended flag is set whatever the argument. With it clear: the single-output
    // configuration, one source and one lane, 13 parameters with the
    // extended flag set or 7 without. The flags never change afterwards; the
    // builder then sets the process variant, always-active, the fade shape
    // and the fade time scale.
    AM_Lfo(AM_AudioOwner* owner, const char* name, bool fourOutputs = true, bool extended = true);
    ~AM_Lfo() override;

    // Messages 82 (arms the first-note flag) and 83 (swallowed); the rest go
    // to the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // A copy of row localIndex of the configuration's table in the object's
    // descriptor buffer (the next call overwrites it); null outside the
    // table. With the extended flag set, the defaults of Sync and DMD1
    // follow the instance name: 2 and 100 when it holds a "1" after its
    // first character, else 6 and 0.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // Sync (27 names), Restart (4, or the 33 bar counts of the 7-row table),
    // Wave (8, single-output only) and Polarity (2); 0, with names left
    // alone, for the other rows.
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // The field of the parameter block (row 2: Wave in the single-output
    // configuration, Symmetry in the other), or the meter value for row 4;
    // null outside 0 .. 12 and, for block fields, while no block is
    // assigned.
    void* getParameterPointer(int32_t localIndex) override;
    // Four outputs: the four-output process. One output, by the process
    // variant: 1 per tick, 2 four ticks at a time, any other smoothed.
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Every voice: phase 0, r0 and r1 drawn afresh (r0 first), gate flag 0,
    // bar counter 0, no symmetry or swing split latched.
    void reset() override;
    // Four outputs: "%s Tri", "%s Sqr", "%s Rnd", "%s Sine" (and "%s Tri" for
    // other n) with the short name; the flags of a maskable source of
    // category 10 counted in the context masks, output 0 also the default
    // source (AM_ModSourceFlag::kDefault); count 1. One output: the
    // framework's name with the same flags, the default bit on output 0 only
    // when extended.
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override;
    // Copies the first lane, the construction flags and the configuration
    // fields into the block.
    void setup(AM_ProcessContext* context) override;
    // Thread: audio. The gate-event chain (the words of AM_GateEvent).
    void receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                          uint64_t context) override;

    // Configuration, before engage.
    virtual void setProcessVariant(uint32_t variant) { processVariant = variant; }
    virtual void setFadeShape(uint32_t shape) { fadeShape = shape; }
    virtual void setSquareStartsHigh(uint8_t high) { squareStartsHigh = high != 0; }
    virtual void setFadeTimeScale(float scale) { fadeTimeScale = scale; }
    virtual void setStartDelayScale(float scale) { startDelayScale = scale; }
    virtual void setReserveValue(float value) { reserveValue = value; }
    virtual void setFreeRunRestart(uint32_t on) { freeRunRestart = on != 0; }
    // Whether the four-output process computes the waveforms of a call at
    // full level four ticks at a time (the default) or tick by tick; both
    // give the same bits (tests compare them).
    void setVectorTicks(bool on) { vectorTicks = on; }
    // Thread: audio. The gate output of a voice (of voice 0 in the mode
    // "single", addressed to all voices with argument -1): message 80 or 81
    // when the state differs from the voice's gate flag, or always with
    // force. A gate-on without force stamps the last gate-on block. Nothing
    // happens for a voice outside 0 .. voices - 1.
    virtual void setGate(bool on, int32_t voice, bool force);

    // Thread: audio. A note start (kinds 1 and 3) of a voice, by Restart;
    // with the extended flag clear it only restarts the fade. In the mode
    // "single" the shared LFO restarts at the first note after silence, the
    // one that message 82 announced.
    void onGateEvent(int32_t voice, int32_t kind, AM_ProcessContext* context);
    // Thread: audio. At the first note start (kind 1) after the host started
    // playing: the state of every voice that is not heard (and of the one
    // starting) as after engage, with r0 and r1 drawn afresh, voice by
    // voice. The free-running phases and random values then owe nothing to
    // what played before, so that a render from one transport position
    // gives the same values whatever the instance played or how long it
    // stood (the voice circuit restarts the owner's generator at that note).
    void startRunAfresh(int32_t voice, const AM_ProcessContext& context);
    // Thread: audio. Phase 0, latched symmetry cleared, r0 and r1 drawn (and,
    // with four outputs, r2 and a cycle started afresh), fade, smoother and
    // half-cycle flag restarted, then the gate forced to (Symmetry > Phase).
    void restartVoice(AM_LfoVoiceState* voiceState, const AM_LfoParams* params, int32_t voice);

    // Flags the output lanes in the context's bipolar words by the polarity:
    // "bipolar" (-1 .. 1) sets them, "positive" (0 .. 1) clears them.
    // Thread: audio, at the start of each process call.
    void markPolarity(const AM_LfoParams* params, AM_ProcessContext* context) const;
    // The four-output process function (getProcessFunction gives a
    // forwarder to it; a single-output object hands the call on to its own).
    // Thread: audio. Writes 4 x blocks control values into each of the four
    // lanes from tick 4 x first.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;
    // The single-output process functions. Thread: audio. Each writes
    // 4 x blocks control values into the first lane from tick 4 x first and
    // broadcasts messages 80 (the cycle wrapped) and 81 (it passed its
    // middle; not the smoothed function) itself.
    // Every tick in double precision.
    void processSinglePerTick(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                              AM_ProcessContext* context);
    // Waveforms 0 .. 5 four ticks at a time in single precision; the random
    // ones as processSinglePerTick.
    void processSingleVector(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                             AM_ProcessContext* context);
    // One waveform value per call, reached through a ramp and a two-pole
    // smoother; the phase moves at most a tenth of a cycle per call.
    void processSingleSmoothed(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                               AM_ProcessContext* context);

    // Phase increment per step of stepSamples samples (cycles per step,
    // 0 .. 0.1) for the exponent (octaves) and the block's Sync, tempo and
    // sample time. A tempo that is not positive and finite gives 0 for
    // synced values.
    static double rateIncrement(const AM_LfoParams* params, float exponent,
                                const AM_ProcessContext* context, double stepSamples = 4.0);
    // (The phase the LFO has reached at the song position when it ran from
    // position 0 at increment inc per step of stepSamples samples) + offset,
    // wrapped into 0 .. cyclesPerTurn: the fractional part for the phase of
    // one cycle a turn, 0 .. 2 for the four-output phase, whose turn is a
    // pair of cycles (the long and the short one under swing). A tempo that
    // is not positive and finite, a sample time that is not, or a position
    // that gives no finite phase contribute nothing: the result is then
    // offset alone, wrapped. The context's position is that of the chunk's
    // start; stepsIntoChunk steps of the chunk (a part of one when a step is
    // longer than what lies before) lie before the position asked about.
    static double songPhase(double inc, double offset, const AM_ProcessContext* context,
                            double stepSamples = 4.0, double stepsIntoChunk = 0.0,
                            double cyclesPerTurn = 1.0);
    // Cycles per second of the free Sync values (-3 .. -1, *free set) and
    // cycles per quarter note of the synced ones (0 .. 23); Sync is clamped
    // to -3 .. 23.
    static double rateOfSync(int32_t sync, bool* free);

    AM_LfoParams* getLfoParams() const;
    // The state of a voice, or null before memory or outside 0 .. voices - 1.
    AM_LfoVoiceState* getVoiceState(int32_t voice) const;

    float getMeterValue() const { return meterValue; }
    uint64_t getLastGateOnBlock() const { return lastGateOnBlock; }
    int32_t getPendingRestartVoice() const { return pendingRestartVoice; }
    uint32_t getFirstNoteFlag() const { return firstNoteFlag; }
    uint32_t getProcessVariant() const { return processVariant; }
    uint32_t getFadeShape() const { return fadeShape; }
    float getFadeTimeScale() const { return fadeTimeScale; }
    float getSmoothingCoefficient() const { return smoothingCoefficient; }
    // The construction flags: both set for the product's LFO (one phase,
    // four outputs, the 13-row table); the single-output variants of the
    // module are built by clearing them.
    bool hasFourOutputs() const { return fourOutputs; }
    bool isExtended() const { return extended; }

private:
    // The level stage of one call: fade-in after the start delay, by the
    // fade shape, and depth modulation.
    struct Level
    {
        float depthFactor;   // (1 - DMD) + DMD x the depth source's value
        float fadeStep;      // added to the fade level per update
        uint32_t startDelay; // blocks before the fade starts
        int32_t fadeShape;
    };
    // fadeSeconds is the T of a fade-in that lasts (4 T + seconds per
    // sample) / blocks seconds when the fade updates once per tick. The
    // functions that update it per tick pass kFadeBlocksPerTick, whatever
    // the call covers, so that the fade lasts as long at every host block;
    // the one that updates it once per call passes the call's blocks.
    static constexpr uint32_t kFadeBlocksPerTick = 4;
    static Level levelOf(const AM_LfoParams* params, const AM_ProcessContext* context,
                         uint32_t lastTick, uint32_t blocks, float fadeSeconds);
    // The level of a voice whose fade is done: depth and shape alone (no
    // step, no delay).
    static Level fadedLevelOf(const AM_LfoParams* params, const AM_ProcessContext* context,
                              uint32_t lastTick);
    // Moves the voice's fade level on by one update and returns its gain.
    static float advanceFade(AM_LfoVoiceState* voiceState, const Level& level);
    // The same on a fade level of its own, blocksSinceStart blocks after the
    // voice's start.
    static float advanceFade(float& fadeLevel, uint32_t blocksSinceStart, const Level& level);
    // What a call of a process function works on.
    struct CallSpan
    {
        const AM_LfoParams* params;
        AM_LfoVoiceState* state; // the voice's, or voice 0's in the mode "single"
        uint32_t count;          // blocks
        uint32_t begin;          // ticks of the chunk
        uint32_t end;
        uint64_t pos; // block number of the call's first block
        int32_t voice;
        bool single; // the mode "single" is in force
    };
    // The span's blocks, ticks, block number, voice and the voice's state
    // from the call's chunk and run record.
    static void openSpan(const uint32_t* chunkOffset, const uint32_t* chunkLength,
                         const AM_RunRecord* record, const AM_ProcessContext* context,
                         CallSpan& span);
    // One call of the four-output process function.
    struct FourCall : CallSpan
    {
        float* lanes[kOutputs]; // null where the bus has no such lane
    };
    // What the ticks of a four-output call share: the increment per tick,
    // the symmetry and swing split in force (both latched for the rest of a
    // cycle once reached), the square's first level and the phase offset.
    struct FourTicks
    {
        double inc;
        double currentSplit;
        double split;
        double phaseOffset;
        float symmetry;
        float squareStart;
    };
    // The mode "single" plays voice 0's LFO for every voice: a voice that
    // does not restart it copies the values voice 0 computed for the chunk;
    // the restarting voice starts it afresh. False when nothing more is to
    // do (copied, or no memory).
    bool openSharedFour(FourCall& call);
    // The call's increment (with the frequency modulation of the last tick),
    // a pending resync to the song position and the start counter.
    FourTicks openFourTicks(const FourCall& call, uint32_t lastTick,
                            const AM_ProcessContext* context);
    // The ticks of the call into the lanes; returns the gate of the last.
    bool runFourTicks(const FourCall& call, FourTicks& ticks, const Level& stage);
    // What the ticks of a four-output call change of the voice's state,
    // kept apart from it while they run (the lanes they write cannot alias
    // it, so it stays in registers).
    struct FourTickState
    {
        double phase;
        double previousCyclePosition;
        double latchedSwingSplit;
        float random[4];
        float latchedSymmetry;
        float fadeLevel;
        float outputs[kOutputs];

        void load(const AM_LfoVoiceState& s);
        void store(AM_LfoVoiceState& s) const;
    };
    // Moves the phase (two cycles per turn) on by one tick and returns the
    // cycle position q in [0, 1) under the swing split. A new turn draws the
    // next random values; a new cycle shifts them on and releases the
    // latched symmetry.
    double advanceCycle(FourTickState& state, const AM_LfoParams* params, FourTicks& ticks);
    // The four waveforms at q by symmetry and polarity (unipolar: 0 to 1)
    // into the state's outputs; true while q lies in the first part of the
    // cycle (gate open).
    static bool fourWaves(FourTickState& state, bool unipolar, const FourTicks& ticks, double q);
    // The cycle positions of the call's n ticks (n even) into q when none
    // of them ends a turn, wraps the phase offset or starts a cycle: the
    // phase steps tick by tick, the positions follow two at a time with
    // advanceCycle's operations, and the state moves on as advanceCycle and
    // fourWaves move it (gate: the last tick's). False, nothing changed,
    // when a tick does any of these.
    static bool steadyTicks(FourTickState& state, const FourTicks& ticks, double* q, uint32_t n,
                            bool& gate);
    // The ticks of a call whose fade is done, at one level, in two passes:
    // the cycle positions with the symmetry and random pair of each tick,
    // tick by tick as advanceCycle and fourWaves move them, then the
    // waveforms four ticks at a time with the operations of fourWaves.
    // Returns the gate of the last tick.
    bool fullLevelTicks(const FourCall& call, FourTickState& state, FourTicks& ticks, bool unipolar,
                        float level, float* const* lanes);
    // The meter, the shared values of the mode "single" and its end block.
    void closeFour(const FourCall& call);
    // Whether a gate-on without force was stamped in the window of blocks
    // from block on ((last gate-on block - block) below window as an
    // unsigned difference). A last gate-on block of 0 is the LFO's initial
    // value, stamped by no gate-on: a fresh LFO's first note in block 0
    // keeps the gate of its own place.
    bool gateOnStampedNear(uint64_t block, uint64_t window) const;
    // Whether a voice other than except may be heard now (except -1: any
    // voice).
    bool voiceHeardBut(int32_t except, const AM_ProcessContext& context) const;
    // What restartVoice restarts of the state, without the gate.
    void restartState(AM_LfoVoiceState* voiceState);
    // A restarted voice starts a new pair of cycles: neither the symmetry of
    // its earlier falling part nor the swing split of its earlier pair holds
    // it, so a note plays the settings made before it.
    static void releaseLatches(AM_LfoVoiceState* voiceState);
    // A restarted four-output voice is in a cycle of its own, which its
    // first tick continues: after r0 and r1 it draws r2 for the next cycle,
    // and the cycle position left from its earlier sound no longer shifts
    // them on at once (the next cycle would glide to a value of that sound,
    // or to 0 after a start afresh).
    void startCycleAfresh(AM_LfoVoiceState* voiceState);
    // Whether a four-output voice at this phase (0 .. 2) lies in the rising
    // part of its cycle, by the symmetry, phase offset and swing split its
    // first tick after a restart works with.
    static bool risesAt(const AM_LfoParams* params, double phase);
    // One call of a single-output process function.
    struct SingleCall : CallSpan
    {
        float* lane;    // null when the bus has no such lane
        bool restarted; // its shared state restarted in this call
    };
    // The first steps of a single-output call: the free-run check (logging
    // freeRunText once), the voice state, the shared LFO of the mode
    // "single" (false when it was copied into the lane, or on missing
    // memory: nothing more to do) and the bar restart.
    bool openSingle(const char* freeRunText, uint32_t* chunkOffset, uint32_t* chunkLength,
                    AM_RunRecord* record, AM_ProcessContext* context, SingleCall* call);
    // The per-tick and vector functions' opening after openSingle: the
    // increment per tick, the resync, the start flag F, the gate-on request
    // G, H (the last tick lay below the cycle's middle) and p_start.
    struct TickOpening
    {
        double inc;
        bool start;
        bool gateOnRequest;
        bool belowMiddle;
        double startPosition;
    };
    TickOpening openTicks(SingleCall& call, const AM_ProcessContext* context);
    // Computes the ticks of the call one by one in double precision (the
    // per-tick function, and the random waveforms of the vector one);
    // returns the last value.
    float runTicks(SingleCall& call, double inc, const Level& level);
    // The gate messages of the per-tick and vector functions.
    void closeTicks(const SingleCall& call, const TickOpening& opening,
                    const AM_ProcessContext* context);
    // The last steps of a single-output call: the meter (when the call had
    // ticks), the shared values and the shared end block.
    void closeSingle(const SingleCall& call, float lastValue);
    // The random waveforms (6 hold, 7 glide) at cycle position q, after the
    // half-cycle update of the random pair; 0 for other waves.
    float randomValue(AM_LfoVoiceState* voiceState, int32_t wave, double q);
    // The polarity and, with the extended flag, the level of a value.
    static float shapeLevel(float value, const SingleCall& call, const Level& level);
    // Broadcasts message 80 or 81 of the single-output configuration
    // (argument -1 unless extended outside the mode "single").
    void sendSingleGate(uint32_t message, const SingleCall& call);

    // A fresh random value 2u - 1 in [-1, 1) from the owner's generator.
    float drawBipolar();
    // A fresh u in [0, 1).
    float drawUnit();
    AM_RandomGenerator& generator();
    AM_ProcessContext* ownerContext() const;

    float meterValue = 0.0f;
    uint64_t lastGateOnBlock = 0;
    int32_t pendingRestartVoice = -1;
    uint64_t sharedEndBlock = 0;
    uint32_t firstNoteFlag = 0;
    // The context's count of the host's starts at the last note start.
    uint32_t playStartsSeen = 0;
    bool squareStartsHigh = false;
    bool freeRunRestart = false;
    bool vectorTicks = true;
    bool fourOutputs = true;
    bool extended = true;
    uint32_t processVariant = 0;
    uint32_t fadeShape = 0;
    float reserveValue = 0.0f;
    float fadeTimeScale = 1.0f;
    float startDelayScale = 0.0f;
    // The smoothed function's coefficient, computed on its first call.
    float smoothingCoefficient = 0.0f;
    // The free-run restart flag is reported once per object.
    bool freeRunReported = false;
    ParamInfo descriptor;
    // Draws when the module has no owner (tests of the tables).
    AM_RandomGenerator ownGenerator;
};
