// The step sequencer module "Seq1: Sequencer1" of the main loop: it owns the
// sequencer's 171 parameters (playback settings, 8 snapshots of 16 step
// values, display meters) and keeps none of them itself. Each lives in the
// oscillator voice, its controller: in the voice's parameter block or in the
// voice object's sequencer storage. The voice process plays the sequence;
// this module's own process only keeps the step and snapshot displays
// current while no voice is playing.
//
// Thread: construction and the tables on the engaging thread; reset where
// the framework resets; process on the audio thread, without allocating.
// getParameterInfo fills one descriptor buffer, so one caller at a time.
#pragma once

#include "AudioModulesFrame/framework/AM_AudioObject.h"

#include <atomic>
#include <cstdint>

class Quintar_Osc;

class Quintar_Sequencer : public AM_AudioObject
{
public:
    static constexpr int32_t kParameterCount = 171;
    static constexpr int32_t kLabelBytes = 32;

    // Local parameter indices.
    enum Parameter : int32_t
    {
        kTime = 0,
        kDivide = 1,
        kGateTrigger = 2,
        kMultiply1 = 3, // .. kMultiply1 + 3
        kSnapshotMorph = 7,
        kSnapshotSource = 8,
        kSnapshotDepth = 9,
        kSnapshotMeter = 10,
        kFirstValueMeter = 11, // SVM1 .. SVM16
        kFirstStepLight = 27,  // SRL1 .. SRL16
        kFirstStepValue = 43,  // V1_1 .. V8_16
    };

    // controller: the oscillator voice that stores the parameters (not
    // owned); index: the module's index, formatted into the label "Sequencer
    // %d" with index + 1. Counts the live sequencers of the process.
    Quintar_Sequencer(AM_AudioOwner* owner, const char* name, Quintar_Osc* controller,
                      int32_t index);
    ~Quintar_Sequencer() override;

    int32_t getStateSize() override { return 0; }
    // The block holds the controller reference only.
    int32_t getParameterBlockSize() override;
    // The row of i in the descriptor buffer (ParamID i), valid until the next
    // call; null outside 0 .. 170.
    ParamInfo* getParameterInfo(int32_t localIndex) override;
    // Time and Gate/Trigger: their three names; Mod: Snapshot S: the
    // controller's source names.
    int32_t getValueNames(int32_t localIndex, const AM_String32** names) override;
    // The controller's storage of the parameter; null outside 0 .. 170 or
    // without a controller (or, for 0 .. 9, without its parameter block).
    void* getParameterPointer(int32_t localIndex) override;
    // Writes the controller reference into the parameter block, where the
    // process finds it.
    void reset() override;
    // Thread: audio. The display fallback: while no voice has updated the
    // display within the last 8 blocks, the step value meters and the
    // snapshot meter show Snapshot Morph (without its modulation). Without a
    // controller in the block it logs "no controller..." and does nothing.
    void process(uint32_t* chunkOffset, uint32_t* chunkLength, AM_RunRecord* record,
                 AM_ProcessContext* context) override;

    Quintar_Osc* getController() const { return controller; }
    int32_t getIndex() const { return index; }
    const char* getLabel() const { return label; }
    static int32_t liveCount();

private:
    static std::atomic<int32_t> s_liveCount;

    Quintar_Osc* controller = nullptr;
    int32_t index = 0;
    char label[kLabelBytes] = {};
    ParamInfo descriptor;
};
