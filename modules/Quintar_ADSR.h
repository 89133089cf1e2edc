// The polyphonic envelope of the voice circuit ("ENV1: Env1", "ENV2: Env2"):
// per voice an attack, decay, sustain / fall-rise and release at control rate
// into its own lane, with velocity amount, rate and level modulation, a
// constant-rate and a snappy switch and an Attract amount. It starts on the
// voice circuit's gate events, loops by itself while the key is held, or,
// by its Trigger parameter, follows the gate messages (80, 81) of the LFO or
// of the oscillator voice's modulation sequencers.
//
// Thread: construction, setTriggerSourceNames, setup and the tables on the
// engaging thread; setParameter where the parameter manager applies sets;
// receiveMessage, the gate hook and the process function on the audio
// thread, without allocating or locking.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <cstdint>

// The parameter block. Selectors hold modulation bus lanes.
struct Quintar_ADSRParams
{
    float Attack;
    float Decay;
    float Sustain;
    float FallRise;
    float Release;
    float Velocity;
    int32_t VelocitySource;
    float RateMod;
    int32_t RateModSource;
    float LevelMod;
    int32_t LevelModSource;
    int32_t OutputLane; // set-up
    int32_t ConstantRate;
    int32_t SnappyMode;
    float FallRiseRange;
    float Attract;
    float Lag;
    int32_t Trigger;
    int32_t TriggerMode; // 0 gate, 2 loop, 3 module trigger, 4 channel trigger
};

// The state of one voice.
struct Quintar_ADSRVoice
{
    float level;  // 0 .. 100
    float output; // last output value (level x gain)
    int32_t stage;
    int32_t gate; // 1 while the key is held
    float velocity;
    float gain;
    int32_t externalGate;
    float externalVelocity; // of the last external gate-on, 0 when none
    int32_t externalTrigger;
    uint8_t gainReset;
    uint8_t restartAfterReset;
    // The segment coefficient last worked out and the time and sample rate
    // it came from (a rate of 0 matches no time that needs one).
    float coefficientTime;
    float coefficientRate;
    float coefficient;
};

class Quintar_ADSR : public AM_AudioObject
{
public:
    static constexpr int32_t kParameterCount = 18;
    static constexpr uint32_t kObjectKind = 0x40020;
    static constexpr uint32_t kSourceFlags =
        AM_ModSourceFlag::kReduced | AM_ModSourceFlag::kPreferred | AM_ModSourceFlag::category(9);
    static constexpr int32_t kLabelBytes = 32;
    // A queried trigger velocity above 0 and below 1/127 is no gate-on.
    static constexpr float kMinimumVelocity = 0.007874016f;

    enum Parameter : int32_t
    {
        kAttack = 0,
        kDecay = 1,
        kSustain = 2,
        kFallRise = 3,
        kRelease = 4,
        kVelocity = 5,
        kVelocitySource = 6,
        kRateMod = 7,
        kRateModSource = 8,
        kLevelMod = 9,
        kLevelModSource = 10,
        kConstantRate = 11,
        kSnappyMode = 12,
        kFallRiseRange = 13,
        kLabel = 14,
        kAttract = 15,
        kLag = 16,
        kTrigger = 17,
    };

    enum Stage : int32_t
    {
        kAttackStage = 0,
        kDecayStage = 1,
        kSustainStage = 2, // sustain or fall-rise
        kReleaseStage = 3,
        kIdle = 4,
    };

    enum TriggerMode : int32_t
    {
        kGateMode = 0,
        kLoopMode = 2,
        kModuleTrigger = 3,
        kChannelTrigger = 4,
    };

    // Counts 18 parameters, no audio channel, one source and one bus lane,
    // kind bits 0x20 and 0x40000; the label "ADSR %d" takes the last decimal
    // digit of the name (0 when it has none).
    Quintar_ADSR(AM_AudioOwner* owner, const char* name);
    ~Quintar_ADSR() override;

    // Messages 80 and 81 from the trigger source; the rest go to the base.
    void receiveMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                        void* pointer) override;
    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // A copy of the row (null outside 0 .. 17); the maximum of Trigger is
    // the installed name count minus 1.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // Only Trigger has names: the installed list.
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // The block field, the label for 14; null above 17 and, for block
    // fields, while no block is assigned.
    void* getParameterPointer(int32_t localIndex) override;
    // Trigger selects the trigger mode and source; the other parameters are
    // read by the process function. Thread: wherever the parameter manager
    // applies a set (no lock: the mode, mask and source are plain fields).
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Sets every voice's restart-after-reset byte; a voice never started goes idle.
    void reset() override;
    // The base name ("Env1") with kSourceFlags (the preferred source of the
    // reduced list, category 9) and count 1.
    void getModSourceName(int32_t n, AM_ModSourceInfo* entry) override;
    // Writes the output lane into the block; a voice never started goes idle.
    void setup(AM_ProcessContext* context) override;
    // Thread: audio. The gate-event chain (the words of AM_GateEvent).
    void receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                          uint64_t context) override;

    // The trigger-source names: count entries of 32 characters, not owned
    // (the builder's process-wide list). Thread: the engaging thread.
    virtual void setTriggerSourceNames(const AM_String32* names, int32_t count);

    // Thread: audio. A gate event of a voice: 0 release, 1 start, 3 start of
    // a stolen voice whose envelope continues; other kinds and voices
    // outside 0 .. voices - 1 are ignored.
    void onGateEvent(int32_t voice, int32_t kind, float velocity);

    // The module's process function (getProcessFunction gives a forwarder
    // to it). Thread: audio. Writes 4 x blocks control values into the
    // output lane from tick 4 x first.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;
    // The time parameter of the fall-rise phase for a Fall-Rise value F:
    // 300 - 2.1 F^2 while |F| < 10, else 100 - |F|.
    static float fallRiseTime(float fallRise);

    Quintar_ADSRParams* getEnvelopeParams() const;
    Quintar_ADSRVoice* getVoiceState(int32_t voice) const;
    AM_AudioObject* getTriggerSource() const { return triggerSource; }
    uint32_t getChannelMask() const { return channelMask; }
    const char* getLabel() const { return label; }

private:
    // Puts every voice that was never started to the idle stage.
    void idleUnstartedVoices();
    void handleGateMessage(AM_Object* sender, uint32_t message, uint32_t argument,
                           const void* pointer);
    // The module the audio manager knows under the name (after the colon,
    // short name or alias), or null.
    AM_AudioObject* findModuleByName(const char* name);

    char label[kLabelBytes] = {};
    AM_AudioObject* triggerSource = nullptr;
    int32_t triggerNameCount = 0;
    uint32_t channelMask = 0;
    const AM_String32* triggerNames = nullptr;
    ParamInfo descriptor;
};
