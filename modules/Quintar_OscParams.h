// The oscillator voice's parameter block and per-voice state record. The
// block holds the voice's own parameters and those of its child modules
// (oscillators, multiples, filter, lag) and part of the sequencer's, as
// arrays of four entries indexed by the lane, i.e. the child's index; the
// voice process reads it at every call. The framework lays out one block per
// module and one state record per voice, zero-filled, 16-byte aligned.
#pragma once

#include "AudioModulesFrame/framework/AM_Polyphase.h"
#include "modules/Quintar_OscSourceList.h"

#include <cstddef>
#include <cstdint>

// The attack and release times (0 to 10) of one lag.
struct Quintar_LagTimes
{
    float Attack;
    float Release;
};

// The source indices of the two channels of one lag.
struct Quintar_LagInputs
{
    int32_t Input;
    int32_t Input2;
};

// One row of the filter's cutoff table: the cubic A, B, C, D of a 6-semitone
// segment.
struct Quintar_CutoffSegment
{
    float A;
    float B;
    float C;
    float D;
};

// Selectors, modes and indices are signed integers, the rest f32. A source
// index is an index of the voice's source list (Quintar_OscSourceList); a bus
// index is a lane of the voice circuit's modulation bus.
struct Quintar_OscParams
{
    static constexpr int32_t kLanes = 4;
    static constexpr int32_t kLags = 2;
    static constexpr int32_t kCutoffSegments = 30;
    static constexpr int32_t kSelectorFields = 82;

    // Oscillator lanes.
    int32_t TuneModus[kLanes]; // 0 .. 4
    float Tune[kLanes];
    int32_t FineTuneType[kLanes]; // 0 .. 3
    float FineTune[kLanes];
    float Phase[kLanes];        // percent of a cycle
    int32_t PhaseReset[kLanes]; // 0 random, 1 gate, 2 catch
    int32_t Map[kLanes];        // 0 cosine, 1 tap map 1, 2 tap map 2
    float PhaseModDepth[kLanes];
    int32_t PhaseModRes[kLanes]; // 0 .. 6
    float FreqModDepth[kLanes];
    int32_t FreqModRes[kLanes]; // 0 .. 2
    float Volume[kLanes];
    float VolumeModDepth[kLanes];
    int32_t PDWave1[kLanes]; // 0 .. 7
    int32_t PDWave2[kLanes]; // 0 .. 8, 0 the same as PDWave1
    float PDValue[kLanes];
    float PDModDepth[kLanes];
    int32_t FractalType[kLanes]; // 0 off, 1 saw, 2 tri, 3 max
    float FractalValue[kLanes];
    float FractalModDepth[kLanes];

    // Lags, multiples and filter lanes: values.
    Quintar_LagTimes LagTimes[kLags];
    float Gain12[kLanes];
    float Gain34[kLanes];
    float InputGain[kLanes]; // dB
    float Cutoff[kLanes];    // semitones
    float FreqModDepth1[kLanes];
    float FreqModDepth2[kLanes];
    float KeyFollow[kLanes];
    float Resonance[kLanes];
    float ResModDepth[kLanes];
    Quintar_CutoffSegment cutoffTable[kCutoffSegments];

    // The selector fields, PhaseModSrc[0] to SampleHoldTrg1, in this order.
    int32_t PhaseModSrc[kLanes];
    int32_t FreqModSrc[kLanes];
    int32_t PDModSrc[kLanes];
    int32_t VolumeModSrc[kLanes];
    int32_t FractalModSrc[kLanes];
    Quintar_LagInputs LagInputs[kLags];
    int32_t Input1[kLanes];
    int32_t Input2[kLanes];
    int32_t InputRM[kLanes]; // non-zero: ring modulation
    int32_t Input3[kLanes];
    int32_t Input4[kLanes];
    int32_t Input[kLanes];
    int32_t InputB[kLanes];
    int32_t FreqModSrc1[kLanes];
    int32_t FreqModSrc2[kLanes];
    int32_t ResCVSrc[kLanes];
    int32_t DCBlock[kLanes];
    int32_t OutputSource1;
    int32_t OutputSource2;
    int32_t OutputSource1B;
    int32_t OutputSource2B;
    int32_t CVSource1;
    int32_t CVSource2;
    int32_t InverterSource1;
    int32_t InverterSource2;
    int32_t RectifierSource1;
    int32_t RectifierSource2;
    int32_t SnapshotModSource;
    int32_t Quantiser1Src;
    int32_t SampleHoldSrc1;
    int32_t SampleHoldTrg1;

    // Bus indices and the voice's own settings.
    int32_t KeySource;   // bus of the key signal; the next bus carries the second
    int32_t VibratoSrc;  // first output bus of the LFO
    float Vibrato;       // 0 .. 100
    int32_t CVOutputBus; // "CV1"; "CV2" is the next bus
    int32_t EnvelopeBus;
    int32_t ModWheelBus;
    int32_t PitchWheelBus;
    int32_t VelocitySource;
    int32_t RandomSource;
    int32_t AlternateSource;
    int32_t StackSource;
    int32_t PressureBus;
    int32_t BreathBus;
    int32_t XPressBus;
    int32_t GateBus;
    int32_t ModMap1Source;
    int32_t ModMap2Source;
    int32_t Ramp1Source;
    int32_t Ramp2Source;
    int32_t Quality; // 0 Good (2x oversampling), 1 High (4x)
    int32_t FilterHP;
    int32_t FilterPreShape;
    float TempFilterTune;
    int32_t FilterLink;
    int32_t FilterSat;
    int32_t Uncalibrated; // 1 while the analytic cutoff is in use

    // Sequencer playback settings.
    int32_t SeqTime;
    float SeqDivide;
    int32_t SeqGateTrigger;
    int32_t SeqMultiply[4];
    float SeqSnapshotMorph;
    float SnapshotModDepth;

    float Quantiser1; // 1 .. 50
    const float* TapMapTable[2];
    float CalibratedSampleRate;
    int32_t CalibratedQuality;
};

// The circuits hand a module a modulated copy of its block of at most 8192
// bytes.
static_assert(sizeof(Quintar_OscParams) <= 8192, "the block fits the circuits' copy");

static_assert(offsetof(Quintar_OscParams, SampleHoldTrg1) -
                      offsetof(Quintar_OscParams, PhaseModSrc) ==
                  (Quintar_OscParams::kSelectorFields - 1) * sizeof(int32_t),
              "the voice checks 82 consecutive selector fields");

// The smoothed controls of the four lanes, each moved linearly over a call
// from its value of the previous call to its new value.
enum Quintar_OscRamp : int32_t
{
    kRampPhaseModDepth,
    kRampFreqModDepth,
    kRampPDModDepth,
    kRampVolumeModDepth,
    kRampFractalModDepth,
    kRampPDAmount,
    kRampVolume,
    kRampFractalValue,
    kRampGainX, // the multiple's first-pair gain
    kRampGainY, // the multiple's second-pair gain
    kRampCutoff,
    kRampCutoffDepth1,
    kRampCutoffDepth2,
    kRampResonance,
    kRampInputGain,
    kRampGainCompensation, // G^(-1/4) of the input gain
    kRampCount,
};

// The four-lane state of the oscillator, lag and filter cores, kept between
// the calls of one voice; one vector of four floats per quantity.
struct Quintar_OscLaneState
{
    alignas(16) float phase[4];       // accumulators, in [0, 1) between calls
    alignas(16) float increment[4];   // base increments of the last call, cycles per sample
    alignas(16) float filter[6][4];   // s1 .. s4 (stages), s5, s6 (feedback high-pass)
    alignas(16) float lag[4];         // Lag1A, Lag1B, Lag2A, Lag2B
    alignas(16) float lagResidual[4]; // the rounding error of each lag's last step
    alignas(16) float ramps[kRampCount][4];
    float dcInput[2]; // left, right
    float dcOutput[2];
    float highPass;    // feedback high-pass coefficient, taken at voice start
    float cutoffScale; // 1382.3008 / (rate x os), taken at voice start
};

// The per-voice state of the oscillator voice: noise, the oversampled output
// with its decimator states, the voice's source table, the sequencer
// playback and the reset request.
struct Quintar_OscVoiceState
{
    static constexpr int32_t kOversampledFrames = 256;

    // Noise.
    float pinkAccumulator;
    float previousWhite;
    float pinkRows[9];
    uint32_t whiteRowCounter;
    float whiteNoise[64];
    float pinkNoise[64];

    // The oversampled output, interleaved left/right, and the decimator
    // states (the second serves the 4x decimator only).
    alignas(16) float oversampled[2 * kOversampledFrames];
    AM_PolyphaseStageState decimator[2];

    // The sources of the voice by source index, and how many selectors name
    // each.
    alignas(16) float sourceTable[Quintar_OscSourceList::kEntries];
    uint8_t usageCounts[Quintar_OscSourceList::kEntries];

    Quintar_OscLaneState lanes;

    // Sequencer playback.
    double segmentPhase[4];
    double snapshotPhase;
    int32_t rememberedStep[4];
    float sequenceValues[4];  // latest value of each segment
    uint8_t sequenceGates[4]; // last gate state sent for each segment
    float stepDisplay[16];    // the morphed step values the editor last got

    float inverseQuantiser;
    float sampleHoldTrigger;
    float previousCV[2];

    // Non-zero: the next process call initialises the voice.
    uint32_t resetRequest;

    // The snapshot position the sequencer's morph was last worked out for
    // and that morph (snapshots a, b and the fraction): a voice whose
    // snapshots stand still meets the same position block after block.
    struct MorphMemo
    {
        double position;
        int32_t a;
        int32_t b;
        float f;
        uint32_t valid;
    } morphMemo;

    // Each lane's base increment for the inputs it was last worked out
    // from (the bits of tune mode, tune, fine-tune type, fine tune and note
    // by lane, and of tempo and rate): a held note meets them again chunk
    // after chunk, and the four lanes are checked at once.
    struct PitchMemo
    {
        alignas(16) uint32_t tuneModus[4];
        uint32_t tune[4];
        uint32_t fineTuneType[4];
        uint32_t fineTune[4];
        uint32_t note[4];
        float increment[4];
        uint64_t tempo;
        uint32_t rate;
        uint32_t valid; // bit L: lane L's entry holds
    } pitchMemo;

    // The mark the batch loop left when it last took back the state its
    // samples carry on (the source table, the decimators, the lag, filter
    // and DC state, the sample-and-hold trigger, the pink noise) while its
    // rows still hold that state; 0 once anything else writes it (the
    // voice's own loop, a voice start, the reset of a value out of range).
    uint64_t batchStamp;
};
