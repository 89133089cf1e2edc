// The batch loop of the oscillator voice: the samples of several voices'
// calls computed together, one voice in each lane of a vector, with the
// same single-precision operations in the same order as the voice's own
// loop (Quintar_OscSamples.cpp), so every voice comes out bit for bit as
// that loop makes it. Only the lanes of the voice that a selector can read
// are computed: oscillators 1 and 2, multiples 1 and 2, lag 1 and filter 1
// (the other lanes' outputs are not among the sources a selector may name,
// so nothing can hear them).
//
// The loop is built for several instruction sets (Highway's SSSE3, SSE4 and
// AVX2 targets) and the best one the processor offers is chosen when the
// program runs; AVX-512 is left out, its reciprocal estimates differ from
// those of SSE. Without SSSE3 there is no batch loop and every call takes
// the voice's own loop.
//
// The loop also decimates each voice's samples to the host rate, by the
// operations of the engine's polyphase decimators lane by lane.
//
// Thread: audio. Nothing here allocates or locks.
#pragma once

#include "modules/Quintar_OscCall.h"
#include "modules/Quintar_OscSourceList.h"

#include <cstddef>
#include <cstdint>

namespace Quintar_OscBatchKernel
{

// Lanes of the widest vector the loop is built for.
constexpr int32_t kMaxWidth = 8;
using Row = float[kMaxWidth];
// The oversampled frames of the longest call at the highest oversampling.
constexpr int32_t kMaxFrames = Quintar_OscVoice::kBlockSamples * Quintar_OscVoice::kMaxBlocks * 4;

// The live lanes: oscillators 1 and 2, multiples 1 and 2, lag channels 1A
// and 1B; the filter's lane 1.
constexpr int32_t kLiveLanes = 2;

// One oscillator lane of the voices, lane v of each row being voice v.
struct alignas(32) OscillatorRows
{
    Row increment;
    Row phaseScale;
    Row linearScale;
    Row relativeScale;
    Row fmScale;
    Row phaseOffset;
    Row windowA;
    Row windowB;
    Row windowC;
    Row shape[Quintar_OscCores::kShapeCoefficients];
    Row shapeDelta[Quintar_OscCores::kShapeCoefficients];
    Row accumulator;
    const float* tables[kMaxWidth];

    // Terms that stay the same through a call (their inputs do), worked
    // out once; for the shape terms one set per shape (0 the first, 1 the
    // second).
    Row pm;                // phase-modulation amount
    Row phaseTerm;         // P x pm
    Row relativeIncrement; // (1 + Q pm) x increment
    Row linearTerm;        // Lh term x pm
    Row fm;                // 2^fm
    Row increment2;        // relative increment x 2^fm + linear term
    Row multiplier;        // 2^(fractal exponent)
    Row level;             // max(volume + modulation, 0)
    Row coefficient5[2];
    Row b0[2];
    Row b1[2];
    Row b2[2];
    Row recipD[2];
    Row recipSlope[2];
    Row window1[2];
    Row window2;
};

// Terms of filter lane 1 that stay the same through a call.
struct alignas(32) FilterRows
{
    Row x; // source[Input] + source[InputB]
    Row g;
    Row G1;
    Row halfG1; // G1 x 0.5
    Row gG1;
    Row fourG;
    Row threeG;
    Row twoG;
    Row R;
    Row k;
    Row onePlusR;
    Row den;
    Row highPassScale; // 1 - R / 4
};

// A decimator stage of the voices: for the left and right samples of the
// even branch and of the odd branch (lane sets 0 .. 3), the previous input
// and the previous outputs of the six allpass sections.
struct alignas(32) DecimatorRows
{
    Row lanes[7][4];
};

// Everything the loop works with, voice by voice in the lanes of its rows;
// kept by the batch so that the audio thread's stack stays small.
struct alignas(32) Workspace
{
    Row sources[Quintar_OscSourceList::kEntries];
    OscillatorRows oscillator[kLiveLanes];
    // All four lanes of the ramps, as the calls hold them (only the live
    // lanes are used).
    Row ramp[kRampCount][Quintar_OscVoice::kLanes];
    Row rampStep[kRampCount][Quintar_OscVoice::kLanes];
    Row fedTarget[Quintar_OscVoice::kMaxBlocks][Quintar_OscVoice::kFedSources];
    Row fedStep[Quintar_OscVoice::kFedSources];
    // The LFO and mapper sources a selector may name (see namedLfo).
    Row lfo[Quintar_OscVoice::kTicks][Quintar_OscVoice::kNamedLfoSources];
    Row map[Quintar_OscVoice::kTicks][Quintar_OscVoice::kNamedMapSources];
    Row seq[Quintar_OscVoice::kMaxBlocks][4];
    Row white[Quintar_OscVoice::kBlockSamples * Quintar_OscVoice::kMaxBlocks];
    Row pink[Quintar_OscVoice::kBlockSamples * Quintar_OscVoice::kMaxBlocks];
    Row lagAttack[kLiveLanes];
    Row lagRelease[kLiveLanes];
    Row lag[kLiveLanes];
    Row lagResidual[kLiveLanes];
    Row filter[6];
    Row highPass;
    Row cutoffScale;
    Row resonanceDepth;
    Row dcInput[2];
    Row dcOutput[2];
    Row dcCoefficient;
    Row holdTrigger;
    Row quantiser;
    Row inverseQuantiser;
    Row init; // all bits set for a voice whose call initialised it
    Row lastCutoff;
    Row lastG;
    // The decimators (the 2x one, or the 4x one's first and second stage)
    // and the call's DC-blocked oversampled frames they decimate in place.
    DecimatorRows decimator[2];
    // The table positions of the oscillator lanes' frames, for the frame
    // loop that works them out ahead of the frames' other work.
    Row tablePosition[kLiveLanes][kMaxFrames];
    Row oversampledLeft[kMaxFrames];
    Row oversampledRight[kMaxFrames];
    Row outputLeft[kWorkChannelSamples];
    Row outputRight[kWorkChannelSamples];
    // Where the lanes past a group's calls go when the rows are turned over
    // for a whole vector: room for the longest run a call takes back (its
    // output samples or its sources).
    alignas(32) float discard[kWorkChannelSamples > Quintar_OscSourceList::kEntries
                                  ? kWorkChannelSamples
                                  : Quintar_OscSourceList::kEntries];
    // What the stages of a frame hand on (filter lane 1 runs a frame behind
    // the sources, the output two frames, see Render): per frame the
    // filter's terms (those fixed for the call set in both), its input
    // gain, gain compensation and noise term, and the four output sources.
    FilterRows filterFrames[2];
    Row filterGain[2];
    Row filterCompensation[2];
    Row filterWhite[2];
    Row outputFrames[4][4];
    // Room for the calls' oscillator settings turned into rows.
    Row scratch[4 * (9 + 2 * Quintar_OscCores::kShapeCoefficients)];
    // The settings of the oscillator rows other than the increment (the
    // four lanes' phaseScale .. shapeDelta of one call) when the rows were
    // last filled with them for every voice alike; a group whose voices
    // share settings equal to these finds its rows filled already.
    static constexpr int32_t kKeptSettingsFloats =
        4 * (8 + 2 * Quintar_OscCores::kShapeCoefficients);
    alignas(16) float keptSettings[kKeptSettingsFloats];
    bool settingsKept = false;
    // The voices, lane by lane, whose carried state the rows hold as the
    // last group took it back, and the mark the first of them got with it
    // (lane v's is keptStamp + v): a group of the same voices in the same
    // lanes whose states still carry their marks finds that state in the
    // rows already.
    const Quintar_OscVoiceState* keptVoices[kMaxWidth] = {};
    uint64_t keptStamp = 0;
    int32_t keptCount = 0;
    int32_t keptOs = 0;
    size_t keptLanes = 0;
    // The pink-noise state of the voices (rows, accumulator, last white
    // value) as the last group that made its noise together left it.
    static constexpr int32_t kPinkRows = 9;
    alignas(32) Row pinkRows[kPinkRows];
    alignas(32) Row pinkAccumulator;
    alignas(32) Row previousWhite;
    bool noiseKept = false;
};

// The voices one vector of the loop holds on this processor (4 or 8), or 0
// when the processor lacks the instructions the loop needs.
int32_t width();

// Computes the samples of count calls (1 .. width()) that share quality,
// process function, stretch of the chunk, cutoff table and selectors;
// leaves in each call and its voice state what the voice's own loop leaves
// for the live lanes.
void render(Quintar_OscVoice::Call* const* calls, int32_t count, Workspace& workspace);

} // namespace Quintar_OscBatchKernel
