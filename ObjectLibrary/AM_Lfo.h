// The low-frequency oscillator of the voice circuit ("LFO1: LFO1"): one phase
// per voice (or one shared by all voices in the Restart mode "single") drives
// four modulation outputs at once (Tri, Sqr, Rnd, Sine), free-running or
// synced to the host tempo, with swing, symmetry, phase offset, fade-in and
// depth modulation. It is also a gate source: messages 80 and 81 tell the
// envelopes that trigger on it when a cycle enters its rising and its
// falling part.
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
    float Symmetry;
    float Phase;
    int32_t FirstLane; // set-up
    int32_t Polarity;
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

    static constexpr uint32_t kGateOnMessage = 80;
    static constexpr uint32_t kGateOffMessage = 81;
    static constexpr uint32_t kFirstNoteMessage = 82;
    static constexpr uint32_t kSilenceMessage = 83;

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

    // The four-output configuration with 13 parameters, four sources and four
    // bus lanes, kind bits 0x40020, not bypassable; the builder then sets the
    // process variant, always-active, the fade shape and the fade time scale.
    AM_Lfo(AM_AudioOwner* owner, const char* name);
    ~AM_Lfo() override;

    // Messages 82 (arms the first-note flag) and 83 (swallowed); the rest go
    // to the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // A copy of row localIndex in the object's descriptor buffer (the next
    // call overwrites it); null outside 0 .. 12.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // Sync (27 names), Restart (4) and Polarity (2); 0, with names left
    // alone, for the other rows.
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // The field of the parameter block, or the meter value for row 4; null
    // outside 0 .. 12 and, for block fields, while no block is assigned.
    void* getParameterPointer(int32_t localIndex) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Every voice: phase 0, r0 and r1 drawn afresh (r0 first), gate flag 0,
    // no symmetry or swing split latched.
    void reset() override;
    // "%s Tri", "%s Sqr", "%s Rnd", "%s Sine" (and "%s Tri" for other n) with
    // the short name; flags 0xA0003, plus 0x800000 on output 0; count 1.
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override;
    // Copies the first lane and the configuration fields into the block.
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
    // Thread: audio. The gate output of a voice (of voice 0 in the mode
    // "single", addressed to all voices with argument -1): message 80 or 81
    // when the state differs from the voice's gate flag, or always with
    // force. A gate-on without force stamps the last gate-on block. Nothing
    // happens for a voice outside 0 .. voices - 1.
    virtual void setGate(bool on, int32_t voice, bool force);

    // Thread: audio. A note start (kinds 1 and 3) of a voice, by Restart.
    void onGateEvent(int32_t voice, int32_t kind, AM_ProcessContext* context);
    // Thread: audio. Phase 0, latched symmetry cleared, r0 and r1 drawn,
    // fade restarted, then the gate forced to (Symmetry > Phase).
    void restartVoice(AM_LfoVoiceState* voiceState, const AM_LfoParams* params, int32_t voice);

    // The module's process function (getProcessFunction gives a forwarder
    // to it). Thread: audio. Writes 4 x blocks control values into each of
    // the four lanes from tick 4 x first.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;

    // Phase increment per control tick (cycles per tick, 0 .. 0.1) for the
    // exponent (octaves) and the block's Sync, tempo and sample time. A tempo
    // that is not positive and finite gives 0 for synced values.
    static double rateIncrement(const AM_LfoParams* params, float exponent,
                                const AM_ProcessContext* context);
    // The fractional part of (the phase the LFO has reached at the song
    // position when it ran from position 0 at increment inc) + offset. A
    // tempo that is not positive and finite, a sample time that is not, or a
    // position that gives no finite phase contribute nothing: the result is
    // then the fractional part of offset alone.
    static double songPhase(double inc, double offset, const AM_ProcessContext* context);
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
    // The construction flags: both set for this configuration (one phase,
    // four outputs, the 13-row table); the single-output variants of the
    // module are built by clearing them.
    bool hasFourOutputs() const { return fourOutputs; }
    bool isExtended() const { return extended; }

private:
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
    bool squareStartsHigh = false;
    bool freeRunRestart = false;
    bool fourOutputs = true;
    bool extended = true;
    uint32_t processVariant = 0;
    uint32_t fadeShape = 0;
    float reserveValue = 0.0f;
    float fadeTimeScale = 1.0f;
    float startDelayScale = 0.0f;
    ParamInfo descriptor;
    // Draws when the module has no owner (tests of the tables).
    AM_RandomGenerator ownGenerator;
};
