// The voice mixer ("VCA1: VoiceMix1", "VCA2: VoiceMix2"): takes one mono
// audio output of each voice, shapes it with a VCA source and an optional
// amplitude modulation, pans it into the stereo output with an equal-power
// law, clears the voice's audio for the next block and tells the voice
// circuit when the voice has fallen silent. The second mixer is linked to
// the first and follows its attack smoothing and its silence decision.
//
// Thread: construction, the configuration operations, setup and the tables
// on the engaging thread; reset where the framework resets modules; the gate
// hook and the process function on the audio thread, without allocating or
// locking.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"
#include "AudioModulesFrame/framework/AM_ProcessContext.h"

#include <cstdint>

// The parameter block. Selectors hold modulation bus lanes, except VCA,
// which indexes the second source list (see setSecondSourceList).
struct AM_SimpleVoiceMixerParams
{
    float Pan;
    float Vol;
    int32_t Gate;
    int32_t VCA;
    int32_t ModSrc;
    float ModDpt;
    int32_t PanSrc;
    float PanDpt;
    int32_t OutputChannel; // set-up
    int32_t ChannelCount;  // set-up
    int32_t LinkMode;      // set-up
    int32_t AttS;
    uint32_t PanSwitch; // set-up
};

// The state of one voice.
struct AM_SimpleVoiceMixerVoice
{
    uint32_t newNote;
    float leftGain; // the gains reached
    float rightGain;
    float amplitude;
    int32_t fadeCount; // 16-sample blocks
    float fadeGain;
    float attackRamp; // 0 .. 1
    float vca[kModValuesPerChunk];
    // 1 + the block (running counter + first block of the call) in which the
    // mixer reported this voice finished; 0 when it has not. The linked
    // mixer reads it from its partner for its own silence decision.
    uint64_t finishedStamp;
};

class AM_SimpleVoiceMixer : public AM_AudioObject
{
public:
    static constexpr int32_t kParameterCount = 9;
    static constexpr uint32_t kObjectKind = 0x40010;
    // A fast release fades the voice out over this many 16-sample blocks.
    static constexpr int32_t kFadeBlocks = 28;
    // New notes with attack smoothing fade in over this many samples.
    static constexpr int32_t kAttackSamples = 64;

    enum Parameter : int32_t
    {
        kPan = 0,
        kVol = 1,
        kGate = 2,
        kVCA = 3,
        kModSrc = 4,
        kModDpt = 5,
        kPanSrc = 6,
        kPanDpt = 7,
        kAttS = 8,
    };

    // 9 parameters, one audio channel, no source or lane, kind bits 0x40010,
    // link mode 0, no partner, pan switch off.
    AM_SimpleVoiceMixer(AM_AudioOwner* owner, const char* name);
    ~AM_SimpleVoiceMixer() override;

    // Link mode and partner: the second mixer gets (1, the first). The link
    // mode also selects the voice's audio output the mixer takes (the
    // record's input channel + link mode).
    virtual void setPartner(int32_t linkMode, AM_SimpleVoiceMixer* partner);
    virtual bool isPrimary() const;
    // The partner's parameter block when linked, else null.
    virtual const AM_SimpleVoiceMixerParams* getActiveParameterBlock() const;
    // The AttS value of the partner when linked, else its own.
    virtual int32_t getAttackSmooth() const;
    virtual void setPanSwitch(bool on);

    int32_t getStateSize() override;
    int32_t getParameterBlockSize() override;
    // A copy of the row; null outside 0 .. 8.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // AttS: "off", "on".
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    void* getParameterPointer(int32_t localIndex) override;
    // Gate, VCA and ModSrc are stored rounded to the nearest integer.
    // Thread: wherever the parameter manager applies a set.
    void setParameter(int32_t localIndex, float value, float sampleRate) override;
    AM_ProcessFunction getProcessFunction(AM_ProcessContext* context) override;
    // Every voice starts as a new note with no fade; the second source list
    // is taken from the instance's parameter manager when it has one.
    void reset() override;
    // Copies the output channel, channel count, link mode and pan switch into
    // the block and marks voice 0 as a new note.
    void setup(AM_ProcessContext* context) override;
    // Thread: audio. The gate-event chain (the words of AM_GateEvent).
    void receiveGateEvent(uint64_t voice, uint64_t kind, uint64_t velocity, uint64_t pitch,
                          uint64_t context) override;

    // Thread: audio. Kind 1 makes the voice a new note; kind 2 starts a
    // fade-out of 28 blocks; other kinds and voices outside the voice count
    // change nothing.
    void onGateEvent(int32_t voice, int32_t kind);

    // The lanes of the second source list, by the VCA selector's value. Null
    // (the default): the selector value is the lane itself. The list must
    // outlive the mixer's use of it. Thread: the thread that resets.
    void setSecondSourceList(const int32_t* lanes, int32_t count);
    // The lane the VCA selector names (0 for a value outside the list).
    int32_t vcaLane(int32_t selector) const;

    // The module's process function (getProcessFunction gives a forwarder
    // to it). Thread: audio. Adds 16 x blocks samples into the two output
    // channels and clears the voice's input samples.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;

    AM_SimpleVoiceMixerParams* getMixerParams() const;
    AM_SimpleVoiceMixerVoice* getVoiceState(int32_t voice) const;
    AM_SimpleVoiceMixer* getPartner() const { return partner; }
    int32_t getLinkMode() const { return linkMode; }
    bool getPanSwitch() const { return panSwitch; }

private:
    // Whether the linked partner reported the voice finished in this block
    // (true without a link); a linked mixer's record starts the block
    // unfinished.
    bool partnerAgrees(const AM_SimpleVoiceMixerParams* p, AM_RunRecord* record,
                       uint64_t blockStamp) const;

    int32_t linkMode = 0;
    AM_SimpleVoiceMixer* partner = nullptr;
    bool panSwitch = false;
    const int32_t* secondSourceLanes = nullptr;
    int32_t secondSourceCount = 0;
    ParamInfo descriptor;
};
